// Forward declarations of the script engine's classes, so that headers need
// not include one another.
#pragma once

#include "QVExecStatus.h"

#include <stdint.h>

class QVChunk;
class QVCommandCall;
class QVContainer;
class QVExecContext;
class QVExpression;
class QVFunctionCall;
class QVObject;
class QVParameter;
class QVProperty;
class QVReturnStatement;
class QVScriptHandler;
class QVScriptHandlerList;
class QVScriptPoint;
class QVScriptScope;
class QVStatement;
class QVVarRef;
class QVVariable;
struct QVExecValue;
struct QVKeywordEntry;

