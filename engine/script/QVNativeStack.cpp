// The native stack guards: the runtime measures the depth (it records the
// marker), the script engine compares it with its budget and the limit.

#include "QVNativeStack.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"

namespace {

// The recursion limit's value while "recursionlimit" was never set.
constexpr uint64_t kDefaultRecursionLimit = 400000;

uint64_t NativeStackDepth()
{
    auto depth = QVRuntimeServicesGet().native_stack_depth;
    return depth != nullptr ? depth() : 0;
}

} // namespace

bool QVScriptRecursionLimitReached()
{
    if (g_recursionCheckEnabled == 0) return false;
    uint64_t limit
        = g_properties.recursion_limit != 0 ? g_properties.recursion_limit : kDefaultRecursionLimit;
    return NativeStackDepth() > limit;
}
