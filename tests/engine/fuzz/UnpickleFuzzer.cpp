// Feeds arbitrary bytes to the object unpickler, as a paste of outside
// clipboard data would. A damaged pickle must make no object and leak
// nothing; the objects of one that reads are deleted again.

#include "FuzzEngineSetup.h"
#include "QVObjectPickle.h"

#include "QVObjectPlacement.h"

#include "QVListNode.h"
#include "QVObject.h"

#include "QVData.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    QVDataRef pickle = nullptr;
    if (!QVDataCreateWithBytes(data, uint32_t(size), &pickle)) return 0;
    QVListNode* ring = QVObjectUnpickleData(pickle, nullptr);
    while (ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
    QVValueRelease(pickle);
    return 0;
}
