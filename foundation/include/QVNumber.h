/* Number values: a 32-bit integer or a double in one value type, and text-to-number conversions. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
