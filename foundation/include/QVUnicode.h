/* The Unicode layer over ICU: normalisation, case mapping, character properties and grapheme boundaries. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
