// Editing of mutable strings.

#include "QVValueInternal.h"
