// A stack's place in its family: moving it under another main stack or
// making it a main stack (the mainStack property), and replacing a main
// stack's substacks from a list of names (the substacks property).

#include "QVStack.h"

#include "QVErrorNumbers.h"
#include "QVLayerServices.h"
#include "QVObjectRing.h"
#include "QVStackFileVersion.h"

#include "QVByteStream.h"
#include "QVStackFileEncoding.h"
#include "QVExecContext.h"
#include "QVParameter.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <vector>

namespace {

QVStack* FindStackNamed(QVStringRef name)
{
    auto find = QVRuntimeServicesGet().find_stack_by_name;
    if (find == nullptr) return nullptr;
    QVAutoName key;
    if (!QVNameCreate(name, key.Out())) return nullptr;
    QVObject* found = find(key);
    return found != nullptr && found->GetType() == kQVObjectTypeStack ? static_cast<QVStack*>(found)
                                                                      : nullptr;
}

QVStack& MainStackOf(QVStack& stack)
{
    QVStack* owner = stack.GetOwnerStack();
    return owner != nullptr ? *owner : stack;
}

// "mainStackChanged" to the stack with the old and the new main stack's
// short names.
void SendMainStackChanged(QVStack& stack, QVStack& old_main, QVStack& new_main)
{
    QVAutoString names[2];
    if (!old_main.GetNameProperty(kQVNameFormShortName, 0, names[0].Out())
        || !new_main.GetNameProperty(kQVNameFormShortName, 0, names[1].Out()))
        return;
    QVParameter parameters[2];
    parameters[0].SetValue(names[0]);
    parameters[0].SetNext(&parameters[1]);
    parameters[1].SetValue(names[1]);
    stack.Message(QVNAME("mainStackChanged"), &parameters[0], QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    parameters[0].SetNext(nullptr);
}

// A copy of the stack's own record (cards, controls, clips; not its
// substacks) made by writing it to memory and reading it back; null when
// either fails.
QVStack* CopyStackRecord(QVStack& source)
{
    QVByteStream* out = QVByteStreamCreateMemory();
    if (out == nullptr) return nullptr;
    // The end byte closes the object list as it does in a file.
    QVStreamStatus written = source.Save(out, 0, false, kQVStackFileVersion8100);
    if (written == kQVStreamStatusNormal) written = QVByteStreamWriteUInt8(kQVRecordTagEnd, out);
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(out, buffer, length);
    if (written != kQVStreamStatusNormal) {
        QVMemoryDeallocate(buffer);
        return nullptr;
    }
    QVByteStream* in
        = QVByteStreamCreateMemoryFixed(static_cast<const uint8_t*>(buffer), uint32_t(length));
    auto* copy = new QVStack;
    uint8_t tag = 0;
    QVStreamStatus read = in != nullptr ? QVByteStreamReadUInt8(tag, in) : kQVStreamStatusError;
    if (read == kQVStreamStatusNormal) read = copy->ReadRecord(in, kQVStackFileVersion8100, tag);
    if (in != nullptr) QVByteStreamClose(&in);
    QVMemoryDeallocate(buffer);
    if (read != kQVStreamStatusNormal) {
        delete copy;
        return nullptr;
    }
    copy->MarkSharedGroups();
    return copy;
}

} // namespace

bool QVStack::SetMainStack(QVExecContext& context, QVStringRef name)
{
    QVStack* target = FindStackNamed(name);
    if (target == nullptr) return context.Throw(kQVExecErrorNoSuchMainStack), false;
    if (target != this && !target->IsTopLevel())
        return context.Throw(kQVExecErrorNotMainStack), false;
    if (GetParent() == nullptr || (target != this && HasSubstacks()))
        return context.Throw(kQVExecErrorCannotChangeMainStack), false;

    QVStack& old_main = MainStackOf(*this);
    const QVRuntimeServices& runtime = QVRuntimeServicesGet();
    // 1. Out of where it is: the dispatcher's main stacks or the old main
    // stack's substacks.
    QVObject* top_owner = old_main.GetParent();
    if (IsTopLevel()) {
        if (runtime.detach_main_stack != nullptr) runtime.detach_main_stack(*this);
    } else {
        RemoveFrom(old_main.m_substacks);
        if (old_main.m_substacks == nullptr) old_main.EndSubstackOpenCount(true);
    }
    // 2. Into its new place.
    if (target == this) {
        if (runtime.append_stack != nullptr)
            runtime.append_stack(*this);
        else
            SetParent(top_owner);
    } else {
        target->AppendSubstack(this);
        target->BeginSubstackOpenCount(false);
    }
    DirtyAll();
    SendMainStackChanged(*this, old_main, *target);
    return true;
}

bool QVStack::SetSubstacksFromText(QVExecContext& context, QVStringRef lines)
{
    if (!IsTopLevel()) return context.Throw(kQVExecErrorNotMainStack), false;
    // 1. The names, one a non-empty line; each must be a substack of this
    // stack or a stack the dispatcher finds, else nothing changes.
    std::vector<QVAutoName> names;
    uint32_t length = QVStringGetLength(lines);
    for (uint32_t start = 0; start < length;) {
        uint32_t end = start;
        while (end < length && QVStringGetCharAtIndex(lines, end) != '\n') end++;
        QVRange range { start, end - start };
        start = end + 1;
        if (range.length == 0) continue;
        QVAutoString line;
        QVAutoName key;
        if (!QVStringCopySubstring(lines, range, line.Out()) || !QVNameCreate(line, key.Out()))
            return context.ThrowOutOfMemory(), false;
        names.push_back(std::move(key));
    }
    auto own_substack = [&](QVNameRef key) {
        QVStack* found = nullptr;
        QVRingForEach<QVStack>(m_substacks, [&](QVStack& candidate) {
            if (candidate.HasName(key)) found = &candidate;
            return found == nullptr;
        });
        return found;
    };
    for (const QVAutoName& key : names)
        if (own_substack(key) == nullptr && FindStackNamed(QVNameGetString(key)) == nullptr)
            return context.Throw(kQVExecErrorNoSuchSubstack), false;

    // 2. The new ring in the order given: a substack named moves over,
    // another stack is copied in.
    struct Copied {
        QVStack* copy;
        QVObjectHandle old_main;
    };
    QVListNode* kept = nullptr;
    std::vector<Copied> copied;
    for (const QVAutoName& key : names) {
        QVStack* substack = own_substack(key);
        if (substack != nullptr) {
            substack->RemoveFrom(m_substacks);
            substack->AppendTo(kept);
            continue;
        }
        QVStack* source = FindStackNamed(QVNameGetString(key));
        QVStack* copy = source != nullptr ? CopyStackRecord(*source) : nullptr;
        if (copy == nullptr) continue;
        copy->SetParent(this);
        copy->AppendTo(kept);
        copied.push_back({ copy, QVObjectHandle(&MainStackOf(*source)) });
    }
    // 3. The substacks not named are deleted.
    while (m_substacks != nullptr) {
        auto* dropped = static_cast<QVStack*>(m_substacks);
        dropped->RemoveFrom(m_substacks);
        dropped->RemoveReferences();
        dropped->ScheduleDeletion();
    }
    m_substacks = kept;
    if (m_substacks != nullptr)
        BeginSubstackOpenCount(false);
    else
        EndSubstackOpenCount(true);
    for (Copied& entry : copied) {
        auto* old_main = static_cast<QVStack*>(entry.old_main.GetObject());
        if (old_main != nullptr) SendMainStackChanged(*entry.copy, *old_main, *this);
    }
    DirtyAll();
    return true;
}
