// Chunk expressions, as far as the parser needs them so far.

#include "QVChunk.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

QVParseResult QVChunk::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    return QVParseNotImplementedAtNextToken(point);
}

void QVChunk::Dump(std::string& r_out) const
{
    r_out += "(chunk)";
}
