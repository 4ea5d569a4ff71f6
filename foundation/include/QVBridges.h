/* The Java and Objective-C bridges; this platform supports neither run time. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_EXTERN_C_END
