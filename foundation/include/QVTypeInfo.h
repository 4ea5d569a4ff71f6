/* Type information values: the kinds of types, binding of named types and conformance. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
