// The three factories that turn a keyword's id into a syntax node:
// statements by statement id, built-in functions by function id and
// operators by operator id. Each answers null only when memory runs out (and
// the function factory for the ids that have no function node).
#pragma once

#include "QVFunctionIds.h"
#include "QVScriptForward.h"
#include "QVStatementIds.h"

#include <stdint.h>

QVStatement* QVStatementCreate(uint32_t statement_id);
QVExpression* QVFunctionCreate(uint32_t function_id);
// The operator node with its precedence set; an unknown id gives a bare
// expression node.
QVExpression* QVOperatorCreate(uint32_t operator_id);
