// Controls that only tests use: an allocator that fails on demand or above a
// size, the largest size asked, and counts of the blocks currently allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// Makes the n-th allocation from now fail (1 is the next one); 0 turns the
// failure off. Allocations count every QVMemory call that takes new memory
// once the out-of-memory error exists to report the failure.
void QVMemoryTestFailAllocation(uint64_t nth);
// True when the failure set by QVMemoryTestFailAllocation has happened.
bool QVMemoryTestAllocationFailed();
// Makes every request for more than limit bytes fail as out of memory (0
// lifts the limit), and starts counting the largest request anew.
void QVMemoryTestLimitRequests(size_t limit);
// Makes a request fail as out of memory when the bytes held by the blocks
// live at that moment and the request together would pass limit (0 lifts the
// budget). Blocks count from the call on: the budget is set before the
// memory it is to bound is taken.
void QVMemoryTestLimitLiveBytes(size_t limit);
// The largest size asked of QVMemory since QVMemoryTestLimitRequests, the
// failed requests included.
size_t QVMemoryTestLargestRequest();
// The number of blocks allocated through QVMemory and not yet freed, not
// counting the blocks the value core keeps on its free lists.
int64_t QVMemoryTestLiveBlocks();
