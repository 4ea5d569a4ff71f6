// The built-in library as a layer: the statement and function factories it
// installs into the script engine, and its start-up step.
#pragma once

#include "QVScriptForward.h"

#include <stdint.h>

// The node of each statement id and of each built-in function id (null for
// an unknown id, or when memory runs out).
QVStatement* QVLibraryStatementCreate(uint32_t statement_id);
QVExpression* QVLibraryFunctionCreate(uint32_t function_id);

// Installs what the layers below reach through their interfaces: the node
// factories of the script engine, and the library's place on the list of
// those told when an object is forgotten. Also installs the object tree and
// the script engine below it. Calling it again changes nothing.
void QVBuiltinLibraryInstall();
