// Blocks of one size for objects made and destroyed by the thousand (a stack
// file's cards and their handles' cells): they come from slabs of many
// blocks, and a block given back waits on a free list for the next object of
// its size instead of going back to the allocator. Slabs are kept for the
// life of the process, so the pool holds at most as many blocks as were ever
// alive at once. Objects are made on the engine's thread only.
//
// Under the address sanitizer every block is its own allocation, so that a
// use after free is still caught.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_BLOCK_POOL_DIRECT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_BLOCK_POOL_DIRECT 1
#endif
#endif

template<size_t kSize> class QVBlockPool {
public:
    // Null when memory runs out.
    static void* Allocate() noexcept
    {
#ifdef QV_BLOCK_POOL_DIRECT
        return std::malloc(kBlockSize);
#else
        if (s_free == nullptr && !AddSlab()) return nullptr;
        FreeBlock* block = s_free;
        s_free = block->next;
        return block;
#endif
    }

    static void Deallocate(void* block) noexcept
    {
        if (block == nullptr) return;
#ifdef QV_BLOCK_POOL_DIRECT
        std::free(block);
#else
        auto* free_block = static_cast<FreeBlock*>(block);
        free_block->next = s_free;
        s_free = free_block;
#endif
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr size_t kAlignment = alignof(std::max_align_t);
    static constexpr size_t kBlockSize
        = (kSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : kSize + kAlignment - 1) / kAlignment
        * kAlignment;
    static constexpr size_t kSlabBytes = 16384;
    static constexpr size_t kBlocksPerSlab = kSlabBytes / kBlockSize > 8 ? kSlabBytes / kBlockSize : 8;

    // Out of line: the common allocation is a pop from the free list, and
    // the refill's loop would otherwise take registers from every caller.
    [[gnu::noinline, gnu::cold]] static bool AddSlab() noexcept
    {
        auto* slab = static_cast<unsigned char*>(std::malloc(kBlockSize * kBlocksPerSlab));
        if (slab == nullptr) return false;
        for (size_t index = kBlocksPerSlab; index > 0; index--)
            Deallocate(slab + (index - 1) * kBlockSize);
        return true;
    }

    static inline FreeBlock* s_free = nullptr;
};

// The class-scope allocation functions of a class whose objects come from a
// block pool: the plain form throws as the global one does, the nothrow form
// answers null.
#define QV_BLOCK_POOL_ALLOCATION(Class)                                                            \
    static void* operator new(size_t size)                                                         \
    {                                                                                              \
        void* block = size == sizeof(Class) ? QVBlockPool<sizeof(Class)>::Allocate()              \
                                            : std::malloc(size);                                   \
        if (block == nullptr) throw std::bad_alloc();                                              \
        return block;                                                                              \
    }                                                                                              \
    static void* operator new(size_t size, const std::nothrow_t&) noexcept                        \
    {                                                                                              \
        return size == sizeof(Class) ? QVBlockPool<sizeof(Class)>::Allocate() : std::malloc(size); \
    }                                                                                              \
    static void operator delete(void* block, size_t size) noexcept                                 \
    {                                                                                              \
        if (size == sizeof(Class))                                                                 \
            QVBlockPool<sizeof(Class)>::Deallocate(block);                                         \
        else                                                                                       \
            std::free(block);                                                                      \
    }                                                                                              \
    /* A constructor that throws after the nothrow form gives the block to the */                  \
    /* pool: a larger block of a derived class is as good a block of the pool. */                  \
    static void operator delete(void* block, const std::nothrow_t&) noexcept                       \
    {                                                                                              \
        QVBlockPool<sizeof(Class)>::Deallocate(block);                                             \
    }
