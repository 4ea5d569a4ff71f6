// The mode hooks that the node factories ask about ids they do not know. This
// engine adds no statements or functions of its own, so both give no node.
#pragma once

#include <stdint.h>

class QVStatement;
class QVExpression;

// A statement node for an id the statement factory does not know, or null.
QVStatement* QVModeNewStatement(uint32_t statement_id);

// A function node for an id the function factory does not know, or null.
QVExpression* QVModeNewFunction(uint32_t function_id);
