// The control base's visiting.

#include "QVControl.h"

#include "QVObjectVisitor.h"

bool QVControl::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnControl(*this);
}
