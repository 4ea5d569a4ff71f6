// Storage of the process-wide object handles.

#include "QVObjectHandle.h"

QVObjectHandle QVErrorObject;
