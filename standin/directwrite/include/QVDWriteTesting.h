/* Test controls of the text stand-in. */
#pragma once

#include "dwrite.h"

/* While set, DWriteCreateFactory fails with E_FAIL. */
void QVDWriteTestingFailFactoryCreation(bool fail);
/* How many custom collections have been built since the process started. */
UINT32 QVDWriteTestingGetCustomCollectionBuildCount();
/* The path of the font file a face was read from (UTF-8). */
const char* QVDWriteTestingGetFacePath(IDWriteFontFace* face);
