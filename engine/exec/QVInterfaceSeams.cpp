// Interface operations that end with their errors until the importer exists,
// and the selected button of a family, which the buttons answer.

#include "QVInterfaceSeams.h"

#include "QVButton.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

namespace {

void Import(QVExecContext& context)
{
    if (!context.EnsureDiskAccessIsAllowed()) return context.Throw(kQVExecErrorDiskRestricted);
    context.Throw(kQVExecErrorImportFailed);
}

} // namespace

void QVInterfaceEvalSelectedButton(
    QVExecContext& context, bool background, int32_t family, QVStringRef& r_button)
{
    QVObject* stack = g_defaultStack.GetObject();
    QVInterfaceEvalSelectedButtonOf(context, background, family, stack, 0, r_button);
}

void QVInterfaceEvalSelectedButtonOf(QVExecContext& context, bool background, int32_t family,
    QVObject* object, uint32_t, QVStringRef& r_button)
{
    r_button = nullptr;
    // A card, or a stack's current card.
    QVCard* card = object != nullptr && object->GetType() == kQVObjectTypeCard
        ? static_cast<QVCard*>(object)
        : nullptr;
    if (card == nullptr && object != nullptr && object->GetType() == kQVObjectTypeStack)
        card = static_cast<QVStack*>(object)->GetCurrentCard();
    if (card == nullptr) return context.Throw(kQVExecErrorSelectedButtonObject);
    r_button = QVButtonCopySelectedInFamily(*card, background, uint32_t(family));
    if (r_button == nullptr) context.ThrowOutOfMemory();
}

void QVInterfaceExecImportEps(QVExecContext& context, QVStringRef)
{
    Import(context);
}

void QVInterfaceExecImportStack(QVExecContext& context, QVStringRef)
{
    Import(context);
}
