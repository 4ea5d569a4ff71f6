/* The stand-in's table of COM classes: what the system's class registration
 * holds on the platform. A stand-in that provides an in-process server adds
 * its class here (usually from a static initialiser of an object library
 * that the program links), and CoCreateInstance, the ProgID look-ups and the
 * component categories manager answer from the table. */
#pragma once

#include "objbase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef HRESULT (*QVWin32ComCreate)(REFIID interface_id, void** r_object);

typedef struct QVWin32ComClass {
    CLSID class_id;
    const WCHAR* prog_id; /* NUL-terminated, compared exactly */
    CATID category;       /* the one category the class implements */
    QVWin32ComCreate create;
} QVWin32ComClass;

/* Adds the class (kept by pointer: it must outlive the process's COM use);
 * false when its class id is registered already. */
BOOL QVWin32ComRegisterClass(const QVWin32ComClass* entry);
/* Takes the entry out again (a test's class, once the test is done). */
void QVWin32ComUnregisterClass(const QVWin32ComClass* entry);

#ifdef __cplusplus
}
#endif
