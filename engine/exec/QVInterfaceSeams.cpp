// Interface operations that end with their errors until the controls'
// families and the importer exist.

#include "QVInterfaceSeams.h"

#include "QVExecContext.h"

namespace {

void Import(QVExecContext& context)
{
    if (!context.EnsureDiskAccessIsAllowed()) return context.Throw(kQVExecErrorDiskRestricted);
    context.Throw(kQVExecErrorImportFailed);
}

} // namespace

void QVInterfaceEvalSelectedButton(QVExecContext& context, bool, int32_t, QVStringRef& r_button)
{
    r_button = nullptr;
    context.Throw(kQVExecErrorSelectedButtonObject);
}

void QVInterfaceEvalSelectedButtonOf(
    QVExecContext& context, bool, int32_t, QVObject*, uint32_t, QVStringRef& r_button)
{
    r_button = nullptr;
    context.Throw(kQVExecErrorSelectedButtonObject);
}

void QVInterfaceExecImportEps(QVExecContext& context, QVStringRef)
{
    Import(context);
}

void QVInterfaceExecImportStack(QVExecContext& context, QVStringRef)
{
    Import(context);
}
