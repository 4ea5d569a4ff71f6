// The mode hooks of this engine: it defines no extra statements or functions.

#include "QVModeHooks.h"

QVStatement* QVModeNewStatement(uint32_t statement_id)
{
    (void)statement_id;
    return nullptr;
}

QVExpression* QVModeNewFunction(uint32_t function_id)
{
    (void)function_id;
    return nullptr;
}
