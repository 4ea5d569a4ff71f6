// String formatting with the %@ conversion.

#include "QVValueInternal.h"
