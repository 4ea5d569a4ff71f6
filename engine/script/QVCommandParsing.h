// Small readers shared by the container and value commands: a word that
// names a visible variable (with its bracketed keys), and one error at the
// point as a one-line failure.
#pragma once

#include "QVKeywordEntry.h"
#include "QVScriptForward.h"

#include <stdint.h>

// Records the parse error at the point and answers the parse error.
QVParseResult QVCommandParseFail(QVScriptPoint& point, uint32_t error);

// A word naming a variable visible to the parser, then its keys; the error
// when the next token is no such word or the keys fail. The reference is new.
QVParseResult QVCommandParseVisibleVariable(
    QVScriptPoint& point, uint32_t error, QVVarRef*& r_reference);

// The same without recording anything and with the point left where it was
// when the tokens are no visible variable: NotFound then.
QVParseResult QVCommandTryVisibleVariable(QVScriptPoint& point, QVVarRef*& r_reference);

// Whether the current token is a word of the "to" class: "to", "rel",
// "relative".
bool QVCommandTokenIsTo(QVScriptPoint& point);
