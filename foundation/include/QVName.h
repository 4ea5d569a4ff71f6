/* Names: uniqued strings that compare caselessly through a shared key. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
