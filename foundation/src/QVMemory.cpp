// The foundation's allocation primitives. Every failure becomes the pending
// out-of-memory error, so callers never see a null block without an error.

#include "QVMemory.h"

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVValueInternal.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace {

// Test controls: the countdown to an injected failure and the live-block count.
uint64_t s_fail_countdown = 0;
bool s_failure_happened = false;
int64_t s_live_blocks = 0;
size_t s_request_limit = 0;
size_t s_largest_request = 0;
// The live-byte budget: the bytes of the blocks taken since it was set, less
// those given back. A block taken before the budget gives back what it held,
// so the count may run below zero; that only leaves more room.
size_t s_live_byte_limit = 0;
int64_t s_live_bytes = 0;

bool PassesLiveByteLimit(size_t size)
{
    return s_live_byte_limit != 0 && size != 0 && s_live_bytes + int64_t(size) > int64_t(s_live_byte_limit)
        && QVErrorCanReportOutOfMemory();
}

// What the heap holds for a block, counted only while a budget is set.
void CountLiveBlock(void* block, int64_t sign)
{
    if (s_live_byte_limit != 0 && block != nullptr)
        s_live_bytes += sign * int64_t(malloc_usable_size(block));
}

// held is what the block being resized already holds, which a budget has
// counted.
bool ShouldFail(size_t size, size_t held = 0)
{
    if (size > s_largest_request)
        s_largest_request = size;
    if (s_request_limit != 0 && size > s_request_limit && QVErrorCanReportOutOfMemory())
        return true;
    if (PassesLiveByteLimit(size > held ? size - held : 0))
        return true;
    // Injected failures count only allocations that can be reported: before
    // the error family exists a failure can only end the process.
    if (s_fail_countdown == 0 || !QVErrorCanReportOutOfMemory())
        return false;
    if (--s_fail_countdown != 0)
        return false;
    s_failure_happened = true;
    return true;
}

void* HeapAllocate(size_t size, bool zero)
{
    if (size == 0)
        size = 4;
    if (ShouldFail(size))
        return nullptr;
    void* block = zero ? std::calloc(1, size) : std::malloc(size);
    if (block != nullptr)
        s_live_blocks += 1;
    CountLiveBlock(block, 1);
    return block;
}

void HeapFree(void* block)
{
    if (block == nullptr)
        return;
    s_live_blocks -= 1;
    CountLiveBlock(block, -1);
    std::free(block);
}

bool CheckedMultiply(size_t count, size_t element_size, size_t* r_size)
{
    return !__builtin_mul_overflow(count, element_size, r_size);
}

} // namespace

void QVMemoryTestFailAllocation(uint64_t nth)
{
    s_fail_countdown = nth;
    s_failure_happened = false;
}

void QVMemoryTestLimitRequests(size_t limit)
{
    s_request_limit = limit;
    s_largest_request = 0;
}

void QVMemoryTestLimitLiveBytes(size_t limit)
{
    s_live_byte_limit = limit;
    s_live_bytes = 0;
}

size_t QVMemoryTestLargestRequest()
{
    return s_largest_request;
}

bool QVMemoryTestAllocationFailed()
{
    return s_failure_happened;
}

int64_t QVMemoryTestLiveBlocks()
{
    // Blocks that the value core keeps on its free lists for reuse are not
    // live: whether a release pools or frees a block depends on the lists.
    return s_live_blocks - int64_t(QVValueFreeListTotal());
}

bool QVMemoryAllocate(size_t size, void** r_block)
{
    void* block = HeapAllocate(size, false);
    if (block == nullptr)
        return QVErrorThrowOutOfMemory();
    *r_block = block;
    return true;
}

bool QVMemoryAllocateCopy(const void* source, size_t size, void** r_block)
{
    void* block = nullptr;
    if (!QVMemoryAllocate(size, &block))
        return false;
    if (size != 0)
        std::memcpy(block, source, size);
    *r_block = block;
    return true;
}

bool QVMemoryReallocate(void* block, size_t new_size, void** r_block)
{
    if (block == nullptr)
        return QVMemoryAllocate(new_size, r_block);
    if (new_size == 0)
        new_size = 4;
    if (ShouldFail(new_size, s_live_byte_limit != 0 ? malloc_usable_size(block) : 0))
        return QVErrorThrowOutOfMemory();
    // The block is counted out before the call and back in after it, as
    // it stands then: moved, grown, or (on failure) left as it was.
    CountLiveBlock(block, -1);
    void* resized = std::realloc(block, new_size);
    CountLiveBlock(resized != nullptr ? resized : block, 1);
    if (resized == nullptr)
        return QVErrorThrowOutOfMemory();
    *r_block = resized;
    return true;
}

void QVMemoryDeallocate(void* block)
{
    HeapFree(block);
}

bool QVMemoryNew(size_t size, void** r_block)
{
    void* block = HeapAllocate(size, true);
    if (block == nullptr)
        return QVErrorThrowOutOfMemory();
    *r_block = block;
    return true;
}

void QVMemoryDelete(void* block)
{
    HeapFree(block);
}

bool QVMemoryNewArrayWithCount(size_t count, size_t element_size, void** r_block, size_t* r_count)
{
    size_t size;
    if (!CheckedMultiply(count, element_size, &size))
        return QVErrorThrowOutOfMemory();
    if (!QVMemoryNew(size, r_block))
        return false;
    *r_count = count;
    return true;
}

bool QVMemoryNewArray(size_t count, size_t element_size, void** r_block)
{
    size_t ignored;
    return QVMemoryNewArrayWithCount(count, element_size, r_block, &ignored);
}

bool QVMemoryResizeArray(size_t new_count, size_t element_size, void** x_block, size_t* x_count)
{
    size_t size;
    if (!CheckedMultiply(new_count, element_size, &size))
        return QVErrorThrowOutOfMemory();
    void* block;
    if (!QVMemoryReallocate(*x_block, size, &block))
        return false;
    if (new_count > *x_count) {
        size_t old_size = *x_count * element_size;
        std::memset(static_cast<unsigned char*>(block) + old_size, 0, size - old_size);
    }
    *x_block = block;
    *x_count = new_count;
    return true;
}

void QVMemoryDeleteArray(void* block)
{
    HeapFree(block);
}

bool QVMemoryNewPointerArray(size_t count, void** r_block)
{
    return QVMemoryNewArray(count, sizeof(void*), r_block);
}

void QVMemoryClearSecure(void* block, size_t size)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}
