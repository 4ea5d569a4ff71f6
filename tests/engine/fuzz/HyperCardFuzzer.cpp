// Arbitrary bytes as an older card-based stack file: the container, the
// block chain, the records, the resource fork and the picture planes are
// read, and what reads is made into an engine stack and deleted again.
// Nothing may crash or leak, whatever the bytes.

#include "FuzzEngineSetup.h"

#include "QVHyperCardImport.h"

#include "QVStack.h"

#include "QVDeletedObjectPool.h"
#include "QVError.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVHyperCardImporter importer("fuzz");
    if (importer.ParseBytes(data, size)) delete importer.Convert();
    QVHyperCardClearReport();
    QVDeletedObjectPoolDrain();
    QVErrorReset();
    return 0;
}
