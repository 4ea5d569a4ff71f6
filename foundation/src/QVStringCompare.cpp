// String comparison, hashing and search.

#include "QVValueInternal.h"
