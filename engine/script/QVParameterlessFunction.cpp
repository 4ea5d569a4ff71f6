// Functions without operands.

#include "QVParameterlessFunction.h"

#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

QVParseResult QVParameterlessFunction::Parse(QVScriptPoint& point, bool the_form)
{
    InitPoint(point);
    if (ParseOperands(point, the_form, 0, 0, nullptr) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorParameterlessOperands, point);
        return kQVParseError;
    }
    return kQVParseNormal;
}
