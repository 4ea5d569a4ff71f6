// The script layer reads its error numbers from the engine's one table of
// them.
#pragma once

#include "QVErrorNumbers.h"
