// Unicode filters: code point and character streams over text.

#include "QVValueInternal.h"
