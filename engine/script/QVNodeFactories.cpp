// The installed statement and function factories.

#include "QVNodeFactories.h"

namespace {

// Holds the one copy of the factory table, which installing replaces as a whole and both creators
// read on each call. While an entry is null, its creator answers null instead of calling through
// it.
QVNodeFactoryTable s_factories = { nullptr, nullptr };

} // namespace

void QVNodeFactoriesInstall(const QVNodeFactoryTable& table)
{
    s_factories = table;
}

QVStatement* QVStatementCreate(uint32_t statement_id)
{
    return s_factories.create_statement != nullptr ? s_factories.create_statement(statement_id)
                                                   : nullptr;
}

QVExpression* QVFunctionCreate(uint32_t function_id)
{
    return s_factories.create_function != nullptr ? s_factories.create_function(function_id)
                                                  : nullptr;
}
