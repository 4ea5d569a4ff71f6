// Blocks of one size for objects made and destroyed by the thousand (a stack
// file's cards and their handles' cells): they come from slabs of many
// blocks, handed out in order from the newest slab (a new slab costs its
// one allocation, nothing a block), and a block given back waits on a free
// list for the next object of its size instead of going back to the
// allocator. Slabs are kept for the life of the process, so the pool holds
// at most as many blocks as were ever alive at once, and the slab it last
// took. Objects are made on the engine's thread only.
//
// Blocks of a whole number of cache lines start on line boundaries, so that
// each spans only its own lines (an object made in a block given back
// misses no line it does not fill); other sizes have the allocator's
// alignment, since padding them to whole lines would make a slab's run of
// new objects touch more lines, not fewer.
//
// Under the address sanitizer every block is its own allocation, so that a
// use after free is still caught.
#pragma once

#include "QVDirectGlobal.h"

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

// The cache line of the processors the engine is built for.
constexpr size_t kQVCacheLineBytes = 64;

template<size_t kSize> class QVBlockPool {
public:
    // Null when memory runs out.
    static void* Allocate() noexcept
    {
#ifdef QV_BLOCK_POOL_DIRECT
        return std::aligned_alloc(kAlignment, kBlockSize);
#else
        if (FreeBlock* block = s_free) {
            s_free = block->next;
            return block;
        }
        if (s_next == s_end && !AddSlab()) return nullptr;
        void* block = s_next;
        s_next += kBlockSize;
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

    // The blocks' alignment and the step between them (a block given back
    // holds the free list's link).
    static constexpr size_t kAlignment
        = kSize % kQVCacheLineBytes == 0 ? kQVCacheLineBytes : alignof(std::max_align_t);
    static constexpr size_t kBlockSize
        = ((kSize < sizeof(void*) ? sizeof(void*) : kSize) + kAlignment - 1) / kAlignment
        * kAlignment;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // Below the allocator's own threshold for mapping a request apart, so a
    // slab's pages are touched only as its blocks are handed out.
    static constexpr size_t kSlabBytes = 65536;
    static constexpr size_t kBlocksPerSlab = kSlabBytes / kBlockSize > 8 ? kSlabBytes / kBlockSize : 8;

    // Out of line: the common allocation is a pop from the free list or a
    // step through the slab.
    [[gnu::noinline, gnu::cold]] static bool AddSlab() noexcept
    {
        auto* slab = static_cast<unsigned char*>(
            std::aligned_alloc(kAlignment, kBlockSize * kBlocksPerSlab));
        if (slab == nullptr) return false;
        s_next = slab;
        s_end = slab + kBlockSize * kBlocksPerSlab;
        return true;
    }

    // Read and written at their addresses: every object a loader makes
    // takes its block here.
    QV_DIRECT_GLOBAL static inline FreeBlock* s_free = nullptr;
    // The newest slab's blocks not yet handed out.
    QV_DIRECT_GLOBAL static inline unsigned char* s_next = nullptr;
    QV_DIRECT_GLOBAL static inline unsigned char* s_end = nullptr;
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
