// The three factories that turn a keyword's id into a syntax node:
// statements by statement id, built-in functions by function id and
// operators by operator id. Each answers null only when memory runs out (and
// the function factory for the ids that have no function node).
//
// The statement and function nodes are classes of the script engine and of
// the built-in library above it, so their factories live with the library;
// the library installs them here at start-up and the parser reaches them
// through this table. The operator factory is the script engine's own.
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

// The factories a layer above installs; until then every statement and
// function id gives null, which the parser reports as a failed parse.
struct QVNodeFactoryTable {
    QVStatement* (*create_statement)(uint32_t statement_id);
    QVExpression* (*create_function)(uint32_t function_id);
};
void QVNodeFactoriesInstall(const QVNodeFactoryTable& table);
