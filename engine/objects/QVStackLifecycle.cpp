// A stack's life as an object: deleting it with its substacks (every one
// asked first, so that a refusal deletes nothing), the id and name setters,
// the free name a pasted stack takes, and the stack's step of a message's
// path (dynamic paths, then the main stack or the dispatcher).

#include "QVStack.h"

#include "QVCard.h"
#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVExternalServices.h"
#include "QVLayerServices.h"
#include "QVObjectRing.h"
#include "QVPredefinedNames.h"

#include "QVExecContext.h"
#include "QVMessageStatus.h"
#include "QVParameter.h"
#include "QVSecurity.h"

#include "QVAutoValue.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// A stack id below the stack's id counter.
// The object may not be deleted.
// The object's extra flag while it is being deleted.
constexpr uint32_t kExtraFlagBeingDeleted = 1u << 24;

void ReportNotDeletable(QVObject& object)
{
    QVStringRef long_name = nullptr;
    if (!object.GetNamePropertyDefault(kQVNameFormLongName, long_name)) long_name = nullptr;
    auto add_error = QVScriptServicesGet().add_execution_error;
    if (add_error != nullptr) add_error(kQVExecErrorNotDeletable, long_name);
    if (long_name != nullptr) QVValueRelease(long_name);
}

bool IsKnownStackName(QVNameRef name)
{
    auto find = QVRuntimeServicesGet().find_stack_by_name;
    return find != nullptr && find(name) != nullptr;
}

} // namespace

bool QVStack::CheckDeletable()
{
    if (!QVObject::CheckDeletable()) return false;
    if ((m_flags & kQVStackFlagCantDelete) != 0 || IsEditingGroup()) {
        ReportNotDeletable(*this);
        return false;
    }
    // Every substack is asked before anything goes.
    return QVRingForEach<QVStack>(
        m_substacks, [](QVStack& substack) { return substack.CheckDeletable(); });
}

bool QVStack::Delete()
{
    if (!CheckDeletable()) return false;
    while (m_substacks != nullptr) {
        auto* substack = static_cast<QVStack*>(m_substacks);
        substack->DeleteStack();
    }
    DeleteStack();
    return true;
}

void QVStack::DeleteStack()
{
    SetExtraFlag(true, kExtraFlagBeingDeleted);
    if (IsOpen()) {
        m_flags |= kQVStackFlagDestroyWindow;
        Close();
    }
    QVCard* card = m_currentCard != nullptr ? m_currentCard : static_cast<QVCard*>(m_cards);
    if (card != nullptr) QVCardSendMessage(*card, kQVNameDeleteStack, 0);
    DestroyWindow();
    QVStack* owner = GetOwnerStack();
    if (owner != nullptr) {
        RemoveFrom(owner->m_substacks);
        if (owner->m_substacks == nullptr) owner->EndSubstackOpenCount(true);
        RemoveReferences();
        ScheduleDeletion();
        return;
    }
    // A main stack leaves the dispatcher, which deletes it.
    auto destroy = QVRuntimeServicesGet().destroy_stack;
    RemoveReferences();
    if (destroy != nullptr)
        destroy(*this);
    else
        ScheduleDeletion();
}

void QVStack::SetId(QVExecContext& context, uint32_t part, uint32_t id)
{
    if (id == GetId()) return;
    if (id < m_idCounter) {
        context.ThrowWithNumber(kQVExecErrorIdBelowCounter, id);
        return;
    }
    m_idCounter = id;
    QVObject::SetId(context, part, id);
}

void QVStack::SetName(QVExecContext& context, uint32_t part, QVNameRef name)
{
    QVAutoString text;
    QVAutoName cleaned;
    bool made = QVStringMutableCopy(QVNameGetString(name), text.Out())
        && QVStringFindAndReplaceChar(text, ',', '_', kQVStringCompareExact);
    if (made && QVStringGetLength(text) == 0)
        made = QVStringCreateWithCString("Untitled", text.Out());
    if (!made || !QVNameCreateAndRelease(text.Take(), cleaned.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    QVObject::SetName(context, part, cleaned);
    cleaned.Reset();
    MarkTitleDirty();
    UpdateWindowTitle();
}

bool QVStack::TakeFreeName()
{
    if (!IsKnownStackName(GetName())) return true;
    QVStringRef base = QVNameIsEmpty(GetName()) ? nullptr : QVNameGetString(GetName());
    QVAutoString unnamed;
    if (base == nullptr) {
        if (!QVStringCreateWithCString("Unnamed", unnamed.Out())) return false;
        base = unnamed;
    }
    for (uint32_t copy = 1;; copy++) {
        QVStringRef text = nullptr;
        bool made = copy == 1 ? QVStringFormat(&text, "Copy of %@", base)
                              : QVStringFormat(&text, "Copy (%d) of %@", copy, base);
        QVAutoName name;
        if (!made || !QVNameCreateAndRelease(text, name.Out())) return false;
        if (!IsKnownStackName(name)) {
            SetNameValue(name);
            return true;
        }
    }
}

namespace {

// A message on the dynamic path that reaches a stack other than its card's
// goes to that card when it is passing along the path, and is not handled
// otherwise; a stack of the card handles it as usual.
__attribute__((noinline)) QVExecStatus HandleOnDynamicPath(QVStack& stack, QVHandlerKind kind,
    QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    QVObject::ReadyMessage();
    QVObject* dynamic_card = QVUtilDynamicPathCard();
    if (dynamic_card == nullptr || dynamic_card->GetParent() == &stack)
        return stack.HandleOnPath(kind, message, parameters, passing_object);
    if (passing_object == nullptr) return kQVExecStatusNotHandled;
    g_dynamicPath = 0;
    return dynamic_card->Handle(kind, message, parameters, &stack);
}

} // namespace

QVExecStatus QVStack::Handle(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    // A stack whose externals text is set loads them and offers them the
    // message out of line. The other ways on are tail calls: the common
    // one, off the dynamic path, saves no registers.
    if (m_externals != nullptr && (m_externalList != nullptr || !m_externalsRealised))
        return HandleWithExternals(kind, message, parameters, passing_object);
    if (g_dynamicPath != 0)
        return HandleOnDynamicPath(*this, kind, message, parameters, passing_object);
    return HandleOnPath(kind, message, parameters, passing_object);
}

__attribute__((noinline)) QVExecStatus QVStack::HandleWithExternals(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    // Realising a stack loads its externals: any message but "startUp"
    // does it for a stack not yet realised.
    if (!m_externalsRealised && !QVNameIsEqualToCaseless(message, QVNAME("startUp")))
        LoadExternals();
    const QVExternalServices* services = QVExternalServicesGet();
    if (g_dynamicPath != 0)
        return HandleOnDynamicPath(*this, kind, message, parameters, passing_object);
    if (m_externalList == nullptr || services == nullptr)
        return HandleOnPath(kind, message, parameters, passing_object);
    ReadyMessage();
    QVExecStatus status = HandleSelf(kind, message, parameters);
    if (QVMessageStatusGoesOn(status)) {
        // Any answer of the externals but "passed" and "not handled" ends
        // the message here; a message the script passed stays passed.
        QVExecStatus external = services->handle(m_externalList, this, kind, message, parameters);
        if (external != kQVExecStatusPass && external != kQVExecStatusNotHandled) return external;
        status = QVMessageStatusKeepPass(status, external);
    }
    // On to the owner (the main stack of a substack) or the dispatcher, as
    // the message path passes a message on; an error names the stack where
    // nothing below named one.
    if (passing_object != nullptr) return PassCallOn(kind, message, parameters, status);
    if (status == kQVExecStatusError && QVErrorObject.GetObject() == nullptr)
        QVErrorObject.SetObject(this);
    return status;
}

void QVStack::SetExternals(QVStringRef externals)
{
    if (externals != nullptr && QVStringGetLength(externals) == 0) externals = nullptr;
    if (externals != nullptr) QVValueRetain(externals);
    if (m_externals != nullptr) QVValueRelease(m_externals);
    m_externals = externals;
    // The new text loads at the next message, unless a list is held.
    if (m_externalList == nullptr) m_externalsRealised = false;
}

void QVStack::LoadExternals()
{
    m_externalsRealised = true;
    const QVExternalServices* services = QVExternalServicesGet();
    if (m_externalList != nullptr || m_externals == nullptr || services == nullptr) return;
    if (QVStringGetLength(m_externals) == 0 || !QVSecurityCanLoadExternals()) return;
    m_externalList = services->create(m_externals);
}

void QVStack::TakeDynamicPath(QVCard& card)
{
    if ((m_flags & kQVStackFlagDynamicPaths) != 0) QVUtilSetDynamicPathCard(&card);
}
