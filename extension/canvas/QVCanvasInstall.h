// Installing the canvas: its entries of the built-in foreign table.
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Fills the canvas's entries of the built-in foreign table; false when the
 * table refuses a range. */
QV_API bool QVCanvasInstall(void);

/* The C signature of the function a canvas handler entry calls (the
 * table's letters: the result, a colon, one letter an argument), or null
 * for an index the canvas does not fill with a handler. */
QV_API const char* QVCanvasGetForeignEntrySignature(uint32_t index);

QV_EXTERN_C_END
