// Block pools: blocks of one size from slabs, given back to a free list, and
// the class-scope allocation functions that use them.

#include "QVBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct Pooled {
    explicit Pooled(int value)
        : first(value)
    {
    }
    virtual ~Pooled() = default;
    QV_BLOCK_POOL_ALLOCATION(Pooled)
    int first;
    double second { 0 };
};

struct LargerPooled : Pooled {
    LargerPooled()
        : Pooled(2)
    {
    }
    char more[40] {};
};

struct Throwing {
    explicit Throwing(bool fail)
    {
        if (fail) throw 1;
    }
    QV_BLOCK_POOL_ALLOCATION(Throwing)
    void* payload { nullptr };
};

} // namespace

// Many live blocks are distinct, aligned and writable over several slabs;
// blocks given back are handed out again before a new slab is taken.
TEST(QVBlockPool, BlocksAreDistinctAlignedAndReused)
{
    using Pool = QVBlockPool<72>;
    std::vector<void*> blocks;
    std::set<void*> distinct;
    for (int i = 0; i < 2000; i++) {
        void* block = Pool::Allocate();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::memset(block, 0xA5, 72);
        blocks.push_back(block);
        distinct.insert(block);
    }
    EXPECT_EQ(distinct.size(), blocks.size());
    for (void* block : blocks)
        Pool::Deallocate(block);
#ifndef QV_BLOCK_POOL_DIRECT
    std::set<void*> again;
    for (size_t i = 0; i < blocks.size(); i++)
        again.insert(Pool::Allocate());
    EXPECT_EQ(again, distinct) << "every block comes back before a new slab";
    for (void* block : again)
        Pool::Deallocate(block);
#endif
    Pool::Deallocate(nullptr);
}

// Blocks of whole cache lines start on line boundaries and follow one
// another with no gap; other sizes keep the allocator's alignment and step
// by their size rounded to it; a block too small for the free list's link
// holds one all the same.
TEST(QVBlockPool, WholeLineBlocksAreLineAligned)
{
    struct Case {
        size_t alignment, block, expected_alignment, expected_block;
    };
    const Case cases[] = {
        { QVBlockPool<320>::kAlignment, QVBlockPool<320>::kBlockSize, kQVCacheLineBytes, 320 },
        { QVBlockPool<64>::kAlignment, QVBlockPool<64>::kBlockSize, kQVCacheLineBytes, 64 },
        { QVBlockPool<368>::kAlignment, QVBlockPool<368>::kBlockSize, alignof(std::max_align_t),
            368 },
        { QVBlockPool<72>::kAlignment, QVBlockPool<72>::kBlockSize, alignof(std::max_align_t), 80 },
        { QVBlockPool<4>::kAlignment, QVBlockPool<4>::kBlockSize, alignof(std::max_align_t), 16 },
    };
    for (const Case& item : cases) {
        EXPECT_EQ(item.alignment, item.expected_alignment);
        EXPECT_EQ(item.block, item.expected_block);
    }
    using Pool = QVBlockPool<320>;
    std::vector<void*> blocks;
    for (int i = 0; i < 500; i++) {
        void* block = Pool::Allocate();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kQVCacheLineBytes, 0u);
        std::memset(block, 0x5A, 320);
        blocks.push_back(block);
    }
#ifndef QV_BLOCK_POOL_DIRECT
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 320);
#endif
    for (void* block : blocks)
        Pool::Deallocate(block);
}

// Objects of the class come from its pool and go back to it through a
// virtual destructor; a derived class of another size uses the allocator.
TEST(QVBlockPool, ClassAllocationFollowsTheDynamicSize)
{
    Pooled* small = new Pooled(1);
    Pooled* nothrow = new (std::nothrow) Pooled(3);
    Pooled* larger = new LargerPooled;
    ASSERT_NE(nothrow, nullptr);
    EXPECT_EQ(small->first + nothrow->first + larger->first, 6);
    static_cast<LargerPooled*>(larger)->more[39] = 'x';
    delete larger;
    delete nothrow;
#ifndef QV_BLOCK_POOL_DIRECT
    void* freed = small;
    delete small;
    Pooled* reused = new Pooled(4);
    EXPECT_EQ(static_cast<void*>(reused), freed);
    delete reused;
#else
    delete small;
#endif
}

// A constructor that throws gives its block back, in both forms.
TEST(QVBlockPool, AThrowingConstructorGivesTheBlockBack)
{
    EXPECT_ANY_THROW(new Throwing(true));
    EXPECT_ANY_THROW(new (std::nothrow) Throwing(true));
    Throwing* kept = new Throwing(false);
    delete kept;
}
