/* Lists (delimited string builders) and sets of small integers. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
