// Installing the canvas: its entries of the built-in foreign table.
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Fills the canvas's entries of the built-in foreign table; false when the
 * table refuses a range. */
QV_API bool QVCanvasInstall(void);

QV_EXTERN_C_END
