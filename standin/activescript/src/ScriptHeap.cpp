// The interpreter's heap: an allocator that counts the bytes in use and
// refuses what would pass the limit (the interpreter then throws a
// RangeError the script cannot outgrow), and the time-out check the
// interpreter calls between instructions, which keeps answering "stop" once
// the deadline has passed, so that no catch can go on running.

#include "ScriptInternal.h"
#include "QVActiveScriptTesting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kDefaultHeapLimit = 16u * 1024 * 1024;
constexpr uint32_t kDefaultMilliseconds = 2000;
// Each block starts with its size, kept aligned for any value.
constexpr size_t kHeader = 16;

uint64_t s_heapLimit = kDefaultHeapLimit;
uint32_t s_milliseconds = kDefaultMilliseconds;

void* Allocate(void* data, duk_size_t size)
{
    auto& heap = *static_cast<qvjs::HeapData*>(data);
    if (heap.limit != 0 && heap.used + size > heap.limit) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    heap.used += size;
    return block + kHeader;
}

void Free(void* data, void* pointer)
{
    if (pointer == nullptr) return;
    auto& heap = *static_cast<qvjs::HeapData*>(data);
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    duk_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    heap.used -= size;
    std::free(block);
}

void* Reallocate(void* data, void* pointer, duk_size_t size)
{
    if (pointer == nullptr) return Allocate(data, size);
    if (size == 0) {
        Free(data, pointer);
        return nullptr;
    }
    auto& heap = *static_cast<qvjs::HeapData*>(data);
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    duk_size_t old_size = 0;
    std::memcpy(&old_size, block, sizeof old_size);
    if (heap.limit != 0 && size > old_size && heap.used + (size - old_size) > heap.limit)
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    heap.used = heap.used - old_size + size;
    return grown + kHeader;
}

// Reached only by an error outside every protected call, which the engine
// never makes: say so and stop rather than run on in a broken heap.
void Fatal(void*, const char* message)
{
    std::fprintf(stderr, "script engine: fatal error: %s\n", message != nullptr ? message : "");
    std::abort();
}

} // namespace

extern "C" int QVDuktapeTimedOut(void* data)
{
    auto& heap = *static_cast<qvjs::HeapData*>(data);
    if (!heap.timed) return 0;
    if (!heap.timedOut && std::chrono::steady_clock::now() >= heap.deadline) heap.timedOut = true;
    return heap.timedOut ? 1 : 0;
}

extern "C" void QVActiveScriptSetUntrustedLimits(uint64_t heap_bytes, uint32_t milliseconds)
{
    s_heapLimit = heap_bytes != 0 ? heap_bytes : kDefaultHeapLimit;
    s_milliseconds = milliseconds != 0 ? milliseconds : kDefaultMilliseconds;
}

namespace qvjs {

duk_context* CreateHeap(HeapData& data)
{
    return duk_create_heap(Allocate, Reallocate, Free, &data, Fatal);
}

HeapData& HeapDataOf(duk_context* context)
{
    duk_memory_functions functions;
    duk_get_memory_functions(context, &functions);
    return *static_cast<HeapData*>(functions.udata);
}

uint64_t UntrustedHeapLimit()
{
    return s_heapLimit;
}

uint32_t UntrustedMilliseconds()
{
    return s_milliseconds;
}

} // namespace qvjs
