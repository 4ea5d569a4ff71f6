/* The foundation library's whole exported interface, for C and C++ callers. */
#pragma once

#include "QVBase.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"
