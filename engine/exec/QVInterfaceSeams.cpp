// Interface operations that end with their errors until the importer exists,
// the import of EPS files, and the selected button of a family, which the
// buttons answer.

#include "QVInterfaceSeams.h"

#include "QVButton.h"
#include "QVEps.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <new>

namespace {

// Always ends in an error. The disk permission is asked first, so a script without it is told of
// the restriction and not of a failed import.
void Import(QVExecContext& context)
{
    if (!context.EnsureDiskAccessIsAllowed()) return context.Throw(kQVExecErrorDiskRestricted);
    context.Throw(kQVExecErrorImportFailed);
}

} // namespace

void QVInterfaceEvalSelectedButton(
    QVExecContext& context, bool background, int32_t family, QVStringRef& r_button)
{
    // Without a default stack this is null, which the call below turns into its error for an
    // unsuitable object.
    QVObject* stack = g_defaultStack.GetObject();
    QVInterfaceEvalSelectedButtonOf(context, background, family, stack, 0, r_button);
}

void QVInterfaceEvalSelectedButtonOf(QVExecContext& context, bool background, int32_t family,
    QVObject* object, uint32_t, QVStringRef& r_button)
{
    // Cleared first, so the error exit leaves no stale string with the caller.
    r_button = nullptr;
    // A card, or a stack's current card.
    QVCard* card = object != nullptr && object->GetType() == kQVObjectTypeCard
        ? static_cast<QVCard*>(object)
        : nullptr;
    if (card == nullptr && object != nullptr && object->GetType() == kQVObjectTypeStack)
        card = static_cast<QVStack*>(object)->GetCurrentCard();
    // Reached by a null object, by one that is neither card nor stack, and by a stack with no
    // current card.
    if (card == nullptr) return context.Throw(kQVExecErrorSelectedButtonObject);
    r_button = QVButtonCopySelectedInFamily(*card, background, uint32_t(family));
    // Null is taken as a failed allocation, so a family with no selected button has to answer with
    // a string.
    if (r_button == nullptr) context.ThrowOutOfMemory();
}

void QVInterfaceExecImportEps(QVExecContext& context, QVStringRef path)
{
    if (!context.EnsureDiskAccessIsAllowed()) return context.Throw(kQVExecErrorDiskRestricted);
    QVObject* target = g_defaultStack.GetObject();
    QVStack* stack = target != nullptr ? QVStackOf(*target) : nullptr;
    // Checked before the file is read, so a stack that cannot be modified costs no loading.
    if (stack == nullptr || stack->IsCantModify())
        return context.Throw(kQVExecErrorImportCantModify);
    QVAutoValue<QVDataRef> data;
    if (path == nullptr || !QVServicesLoadBinaryFile(path, data.Out()))
        return context.Throw(kQVExecErrorImportOpenFile);
    // This function owns the object until AttachToOwner succeeds; each failing exit after this one
    // must delete it.
    auto* eps = new (std::nothrow) QVEps;
    if (eps == nullptr) return context.ThrowOutOfMemory();
    char* name = nullptr;
    const bool converted = QVStringConvertToUTF8String(path, &name);
    // An unconvertible path skips the import and counts as a failed one. The name is freed only
    // after Import has used it.
    const bool imported
        = converted && eps->Import(QVDataGetBytePtr(data), QVDataGetLength(data), name);
    QVMemoryDeallocate(name);
    QVObject* card = stack->EnsureCard();
    if (!imported || card == nullptr) {
        delete eps;
        return context.Throw(kQVExecErrorImportFailed);
    }
    // A file's EPS has no place of its own yet: it goes to the card's middle.
    eps->SetRectValue({ -1, -1, eps->GetRect().width, eps->GetRect().height });
    // On success the object belongs to the card and must not be deleted here.
    if (!eps->AttachToOwner(*card, QVPlacement::Center, QVAttachVisibility::Keep)) {
        delete eps;
        context.ThrowOutOfMemory();
    }
}

void QVInterfaceExecImportStack(QVExecContext& context, QVStringRef)
{
    Import(context);
}
