// The Java and Objective-C bridges, which this platform does not support.

#include "QVValueInternal.h"

bool QVJavaInitialize()
{
    return true;
}

void QVJavaFinalize() { }

bool QVObjcInitialize()
{
    return true;
}

void QVObjcFinalize() { }

