/* Locales and the break iterators of sentence and true-word chunks. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
