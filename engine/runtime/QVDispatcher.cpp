// The dispatcher: the rings of top-level, button-menu and menu stacks, the
// finding of stacks and objects across them, the library mapping, the
// images made from URLs, and the last step of the message path.

#include "QVDispatcher.h"

#include "QVExternals.h"

#include "QVExtensionRegistry.h"

#include "QVAutoValue.h"
#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVMessagePath.h"
#include "QVObjectVisitor.h"
#include "QVStackFile.h"
#include "QVUrlForms.h"
#include "QVValueUtil.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVData.h"
#include "QVImage.h"
#include "QVImageReps.h"

#include "QVMessageCommands.h"

#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVSecurity.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// Keeps the loaded stacks in circular lists and answers searches by walking them: each top-level
// stack, then its substacks, until a callback returns false. Stacks enter through
// AttachLoadedStack or AppendStack, which makes the dispatcher their parent, and leave through
// DestroyStack, which tells scripts and listeners first and mends the default stacks. A message
// that reaches Handle is offered to library stacks, back scripts, externals and extensions in
// turn. Stack file work is handed to the QVStackFile functions. Images fetched from URLs and the
// library mapping are owned here until the dispatcher is destroyed.
enum : uint32_t {
    kDispatcherFlagAllowsImport = 0x4000,
};

// The casts are unchecked, so this is only for nodes of rings that hold nothing but stacks.
QVStack* StackOf(QVListNode* node)
{
    return static_cast<QVStack*>(static_cast<QVObject*>(node));
}

// Calls the function on every object of a ring, head first, as the given
// class; false at the first false.
template<typename Node, typename Function> bool EachOfRing(QVListNode* head, Function function)
{
    if (head == nullptr) return true;
    QVListNode* node = head;
    do {
        // Read before the call, so the function may unlink or delete the node it is given. The
        // head is the exception: the walk ends on reaching it again, so it has to stay in the
        // ring.
        QVListNode* next = node->GetNext();
        if (!function(static_cast<Node*>(static_cast<QVObject*>(node)))) return false;
        node = next;
    } while (node != head);
    return true;
}

// The same over a ring of stacks.
template<typename Function> bool EachInRing(QVListNode* head, Function function)
{
    return EachOfRing<QVStack>(head, function);
}

// The stack and then each of its substacks.
template<typename Function> bool EachStackAndSubstack(QVStack* stack, Function function)
{
    // The stack itself comes before its substacks, so a search prefers it to a substack that also
    // matches.
    if (!function(stack)) return false;
    return EachInRing(stack->SubstacksRing(), function);
}

// The first object of a ring of the stack's controls or clips that matches.
template<typename Match> QVObject* FindInRing(QVListNode* head, Match match)
{
    QVObject* found = nullptr;
    EachOfRing<QVObject>(head, [&](QVObject* object) {
        if (match(object)) found = object;
        // Returning false at the first match ends the walk, so a later match cannot replace it.
        return found == nullptr;
    });
    return found;
}

// Every type other than the two clip types gets the controls ring. That ring mixes types, so
// callers still compare each object's type.
QVListNode* RingOfType(QVStack* stack, uint32_t type)
{
    if (type == kQVObjectTypeAudioClip) return stack->AudioClipsRing();
    if (type == kQVObjectTypeVideoClip) return stack->VideoClipsRing();
    return stack->ControlsRing();
}

bool IsInRing(QVListNode* head, const QVStack* stack)
{
    // The callback returns false on meeting the stack, so a walk that was cut short means it was
    // found. An empty ring is walked to its end and gives false.
    return !EachInRing(head, [stack](QVStack* node) { return node != stack; });
}

// The combined status of a step that offers the message to several
// receivers: a pass followed by "not handled" stays a pass.
struct PathStatus {
    QVExecStatus status { kQVExecStatusNotHandled };
    bool passed { false };
    // False when the step's answer ends the walk.
    bool Take(QVExecStatus answer)
    {
        // Only remembered: status stays "not handled" while the walk goes on, and the caller
        // combines the two at the end.
        if (answer == kQVExecStatusPass) passed = true;
        if (!QVMessageStatusGoesOn(answer)) {
            status = answer;
            return false;
        }
        return true;
    }
};

bool RecursionLimitExceeded()
{
    return QVNativeStackPastRecursionLimit();
}

} // namespace

const QVDispatcherDefaults kQVDispatcherDefaults = {
    "Helvetica",
    14,
    0,
    85,
    18,
    0x000000,
    0xC0C0C0,
    0x000000,
    0x000000,
    0xFFFFFF,
    0x000000,
    0x000000,
    0x000000,
};

QVDispatcher::QVDispatcher()
{
    // The root's font is mapped when first asked for: a run that lays out
    // no text never starts the system's font machinery.
    m_miscFlags |= kQVMiscFlagFontOnDemand;
    SetNameFromCString("dispatch");
    if (!QVArrayCreateMutable(&m_libraryMapping)) {
        QVErrorReset();
        // The dispatcher works without the array: the mapping methods test for null and report
        // failure or no mapping. The error is reset so that it does not surface in a later,
        // unrelated call.
        m_libraryMapping = nullptr;
    }
}

QVDispatcher::~QVDispatcher()
{
    delete m_externals;
    while (m_stacks != nullptr) {
        // RemoveFrom moves the head on and returns the unlinked node, so the ring never holds a
        // deleted stack and the loop ends when it is empty.
        QVStack* stack = StackOf(m_stacks->RemoveFrom(m_stacks));
        delete stack;
    }
    // Deleted after the stacks, whose icons and patterns may still point at these images.
    for (QVObject* image : m_urlImages)
        delete image;
    m_urlImages.clear();
    if (m_libraryMapping != nullptr) QVValueRelease(m_libraryMapping);
}

bool QVDispatcher::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnObject(*this);
}

QVExecStatus QVDispatcher::Timer(QVNameRef message, QVParameter* parameters)
{
    // "internal" belongs to the build mode's timer hook, which does nothing
    // here.
    if (QVNameIsEqualToCaseless(message, QVNAME("internal"))) return kQVExecStatusNormal;
    return QVObject::Timer(message, parameters);
}

// Offers the message to each group of receivers until one gives an answer other than "passed" or
// "not handled". If the library stacks pass it and nobody after them handles it, the result is a
// pass, not "not handled".
QVExecStatus QVDispatcher::Handle(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject*)
{
    // Handlers can send messages that end up here again, so the depth is tested before anything
    // else runs. Past the limit the message becomes a script error, reported against the first
    // stack.
    if (RecursionLimitExceeded()) {
        QVExecutionErrors().AddAt(kQVExecErrorRecursionLimit, 0, 0);
        QVErrorObject.SetObject(GetFirstStack());
        return kQVExecStatusError;
    }
    PathStatus path;
    if (!path.Take(QVUtilSendToLibraryStacks(kind, message, parameters))) return path.status;
    if (!path.Take(QVUtilSendToBackScripts(kind, message, parameters))) return path.status;
    // The engine-wide externals: any answer but "passed" or "not handled"
    // ends the message.
    if (m_externals != nullptr) {
        QVExecStatus external = m_externals->Handle(nullptr, kind, message, parameters);
        if (!path.Take(external)) return path.status;
    }
    // The loaded extensions' public handlers come last.
    QVExecStatus extension = QVExtensionCallHandler(message, parameters);
    // Unlike the steps before, a pass from an extension is returned at once, as nobody is left to
    // ask.
    if (extension != kQVExecStatusNotHandled) return extension;
    return path.passed ? kQVExecStatusPass : path.status;
}

// The list is made at the first load and deleted again if it ends up empty, so Handle can skip the
// step with a null test. A failed load leaves externals loaded earlier in place.
bool QVDispatcher::LoadExternal(QVStringRef name)
{
    if (m_externals == nullptr) m_externals = new (std::nothrow) QVExternalHandlerList;
    if (m_externals == nullptr) return false;
    bool loaded = m_externals->Load(name);
    if (m_externals->IsEmpty()) {
        delete m_externals;
        m_externals = nullptr;
    }
    return loaded;
}

bool QVDispatcher::RecomputeFonts(QVFont* parent_font, bool force)
{
    // A font still to be mapped is mapped first (see QVStack::RecomputeFonts).
    GetFont();
    // The dispatcher's own font comes first, because the stacks below are given GetFont() as their
    // parent font.
    bool changed = QVObject::RecomputeFonts(parent_font, force);
    EachInRing(m_stacks, [&](QVStack* stack) {
        // The call stands to the left of the ||, so it is made for every stack; the other way
        // round, the first change would skip the rest.
        changed = stack->RecomputeFonts(GetFont(), force) || changed;
        return true;
    });
    return changed;
}

bool QVDispatcher::AllowsImport(bool asked) const
{
    return asked || g_noUserInterface != 0 || (GetFlags() & kDispatcherFlagAllowsImport) != 0;
}

void QVDispatcher::AppendStack(QVStack* stack)
{
    stack->AppendTo(m_stacks);
    // With the dispatcher as parent, the stack's unhandled messages can come here at the end of
    // their path.
    stack->SetParent(this);
}

void QVDispatcher::RemoveStack(QVStack* stack)
{
    // A substack sits in its owner's ring, not in this one. Unlinking a node by way of a ring it
    // is not in would damage both, so such a call does nothing.
    if (!IsInRing(m_stacks, stack)) return;
    stack->RemoveFrom(m_stacks);
}

QVStack* QVDispatcher::GetFirstStack() const
{
    return m_stacks != nullptr ? StackOf(m_stacks) : nullptr;
}

// False for a substack, even when its owner is a top-level stack.
bool QVDispatcher::IsTopLevelStack(const QVStack* stack) const
{
    return stack != nullptr && IsInRing(m_stacks, stack);
}

bool QVDispatcher::ListStackNames(QVStringRef& r_names) const
{
    QVAutoString names;
    if (!QVStringCreateMutable(0, names.Out())) return false;
    bool first = true;
    bool listed = EachInRing(m_stacks, [&](QVStack* stack) {
        QVAutoString name;
        if (!stack->GetNameProperty(kQVNameFormShortName, 0, name.Out())) return false;
        // The newline goes before every name but the first, so two stacks give "A\nB" with none at
        // the end.
        bool appended = (first || QVStringAppendChar(names, '\n')) && QVStringAppend(names, name);
        first = false;
        return appended;
    });
    // Take hands the mutable string over, so it is released by the copy and not a second time by
    // names.
    return listed && QVStringCopyAndRelease(names.Take(), &r_names);
}

void QVDispatcher::AppendMenuStack(QVStack* stack)
{
    // Only linked into the ring: unlike AppendStack, this does not change the stack's parent.
    stack->AppendTo(m_menuStacks);
}

void QVDispatcher::RemoveMenuStack(QVStack* stack)
{
    if (IsInRing(m_menuStacks, stack)) stack->RemoveFrom(m_menuStacks);
}

bool QVDispatcher::IsMenuStack(const QVStack* stack) const
{
    return stack != nullptr && IsInRing(m_menuStacks, stack);
}

void QVDispatcher::AppendButtonMenuStack(QVStack* stack)
{
    stack->AppendTo(m_buttonMenuStacks);
}

void QVDispatcher::RemoveButtonMenuStack(QVStack* stack)
{
    if (IsInRing(m_buttonMenuStacks, stack)) stack->RemoveFrom(m_buttonMenuStacks);
}

namespace {

// Closes a stack and tells its scripts and its listeners it is going away.
void PrepareForDeletion(QVStack* stack)
{
    // One Close may not be enough for a stack opened more than once, so it repeats until the stack
    // says it is closed.
    while (stack->IsOpen())
        stack->Close();
    // Sent while the stack is still in its ring, so the handler can find it by name.
    stack->Message(QVNAME("deleteStack"), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    stack->NotifyListeners(QVStackEvent::Deleting);
}

} // namespace

// Closes the stack, tells its scripts and listeners, unlinks it, mends the default stacks and only
// then schedules the deletion. With with_substacks its substacks are closed and told first;
// otherwise they get no notice here.
void QVDispatcher::DestroyStack(QVStack* stack, bool with_substacks)
{
    if (with_substacks)
        EachInRing(stack->SubstacksRing(), [](QVStack* substack) {
            PrepareForDeletion(substack);
            return true;
        });
    PrepareForDeletion(stack);
    RemoveStack(stack);
    // The stack has already left the ring, so GetFirstStack cannot answer it. The static default
    // is mended first, because the default stack falls back to it on the next line.
    if (g_staticDefaultStack.GetObject() == stack) g_staticDefaultStack.SetObject(GetFirstStack());
    if (g_defaultStack.GetObject() == stack)
        g_defaultStack.SetObject(g_staticDefaultStack.GetObject());
    uint8_t saved_lock = g_messageLock;
    // Messages are locked while the deletion is scheduled, so no script runs on a stack that is
    // already unlinked. The old value is put back rather than 0, since the caller may hold a lock
    // of its own.
    g_messageLock = 1;
    stack->ScheduleDeletion();
    g_messageLock = saved_lock;
}

// Adds a freshly read stack unless one of the same name is loaded. In that case the new one is
// scheduled for deletion, and the result is the loaded stack if it came from the same file, or
// else whatever "reloadStack" leaves under that name. Callers must go on with the returned stack,
// which may be null, and not with the one they passed.
QVStack* QVDispatcher::AttachLoadedStack(QVStringRef path, QVStack* stack)
{
    QVStack* existing = FindStackByName(stack->GetName());
    if (existing != nullptr) {
        stack->ScheduleDeletion();
        QVStringRef file = existing->GetFileName();
        if (file != nullptr && path != nullptr
            && QVStringIsEqualTo(file, path, kQVStringCompareCaselessNormalized))
            return existing;
        // Retained because the handler may delete the existing stack, and its name is needed for
        // the second search.
        QVNameRef name = static_cast<QVNameRef>(QVValueRetain(existing->GetName()));
        QVObject* target = g_defaultStack.GetObject() != nullptr
            ? g_defaultStack.GetObject()->GetCard(0)
            : nullptr;
        if (target != nullptr) {
            QVParameter* first = new QVParameter;
            QVParameter* second = new QVParameter;
            first->SetValue(QVNameGetString(name));
            second->SetValue(path != nullptr ? path : kQVEmptyString);
            first->SetNext(second);
            target->Message(QVNAME("reloadStack"), first, QVMessageDefaults::Change,
                QVMessageOrigin::Event, QVMessageDelivery::Normal);
            // The parameters are only linked to each other, so both are deleted here once the
            // message has returned.
            delete second;
            delete first;
        }
        // Searched again, because the handler may have closed, renamed or replaced the stack.
        QVStack* now = FindStackByName(name);
        QVValueRelease(name);
        return now;
    }
    AppendStack(stack);
    stack->BeginSubstackOpenCount(false);
    if (g_behaviorsDeferred != 0) {
        stack->ResolveBehaviors();
        // Noted for ResolvePendingBehaviors as well, since a behavior may live in a stack that is
        // loaded later.
        m_pendingBehaviorStacks.emplace_back(stack);
    }
    return stack;
}

void QVDispatcher::ResolvePendingBehaviors()
{
    for (QVObjectHandle& handle : m_pendingBehaviorStacks) {
        QVObject* stack = handle.GetObject();
        // The handle gives null for a stack deleted in the meantime, and one that has left the
        // top-level ring is passed over.
        if (stack != nullptr && IsTopLevelStack(static_cast<QVStack*>(stack)))
            static_cast<QVStack*>(stack)->ResolveBehaviors();
    }
}

// Looks only at stacks already in the rings, in walk order, so the first of two equal names wins.
// The overload for strings goes to the stack file functions instead.
QVStack* QVDispatcher::FindStackByName(QVNameRef name) const
{
    QVStack* found = nullptr;
    EachInRing(m_stacks, [&](QVStack* top) {
        return EachStackAndSubstack(top, [&](QVStack* stack) {
            if (stack->HasName(name)) found = stack;
            return found == nullptr;
        });
    });
    return found;
}

QVStack* QVDispatcher::FindStackByName(QVStringRef name)
{
    return QVStackFileFindStackByName(name);
}

QVStreamStatus QVDispatcher::ReadStackFile(QVStringRef file_name, QVStringRef path,
    QVByteStream* stream, QVObject* owner, QVStack*& r_stack, const char*& r_error)
{
    return QVStackFileRead(file_name, path, stream, owner, r_stack, r_error);
}

QVStreamStatus QVDispatcher::ReadScriptOnlyStack(QVStringRef path, QVByteStream* stream,
    uint32_t length, QVObject* owner, QVStack*& r_stack, const char*& r_error)
{
    return QVStackFileReadScriptOnly(path, stream, length, owner, r_stack, r_error);
}

QVStack* QVDispatcher::ParseScriptOnlyHeader(
    const uint8_t* bytes, uint32_t length, uint32_t encoding)
{
    return QVStackFileParseScriptOnlyHeader(bytes, length, encoding);
}

QVStreamStatus QVDispatcher::LoadStackFile(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack)
{
    return QVStackFileLoad(path, file_name, stream, r_stack);
}

QVStreamStatus QVDispatcher::LoadFile(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack)
{
    return QVStackFileLoadFile(path, file_name, stream, r_stack);
}

QVStreamStatus QVDispatcher::WriteStackFile(QVStack* stack, QVStringRef path, uint32_t version)
{
    return QVStackFileWrite(stack, path, version);
}

QVStreamStatus QVDispatcher::WriteScriptOnlyStack(QVStack* stack, QVStringRef path)
{
    return QVStackFileWriteScriptOnly(stack, path);
}

QVStreamStatus QVDispatcher::SaveStack(QVStack* stack, QVStringRef path, uint32_t version)
{
    return QVStackFileSave(stack, path, version);
}

QVStreamStatus QVDispatcher::FindStackFile(QVStringRef name, QVStack*& r_stack)
{
    return QVStackFileFind(name, r_stack);
}

QVStack* QVDispatcher::FindStackById(uint32_t id) const
{
    // 0 is treated as no id, so a stack whose id is still 0 is never returned by accident.
    if (id == 0) return nullptr;
    QVStack* found = nullptr;
    EachInRing(m_stacks, [&](QVStack* top) {
        return EachStackAndSubstack(top, [&](QVStack* stack) {
            if (stack->GetId() == id) found = stack;
            return found == nullptr;
        });
    });
    return found;
}

QVObject* QVDispatcher::FindObjectByTypeAndId(uint32_t type, uint32_t id) const
{
    QVObject* found = nullptr;
    EachInRing(m_stacks, [&](QVStack* top) {
        return EachStackAndSubstack(top, [&](QVStack* stack) {
            found = FindInRing(RingOfType(stack, type), [&](QVObject* object) {
                // The type is part of the test because the controls ring holds several types.
                return object->GetType() == type && object->GetId() == id;
            });
            return found == nullptr;
        });
    });
    return found;
}

QVObject* QVDispatcher::FindObjectByTypeAndName(uint32_t type, QVNameRef name)
{
    QVObject* found = nullptr;
    EachInRing(m_stacks, [&](QVStack* top) {
        return EachStackAndSubstack(top, [&](QVStack* stack) {
            found = FindInRing(RingOfType(stack, type), [&](QVObject* object) {
                return object->GetType() == type && object->HasName(name);
            });
            return found == nullptr;
        });
    });
    // Only an image can still be found past this point, by reading its name as a URL.
    if (found != nullptr || type != kQVObjectTypeImage) return found;

    QVStringRef url = QVNameGetString(name);
    uint32_t colon = 0;
    // A name without a colon cannot be a URL, so ordinary image names stop here without a fetch.
    if (!QVStringFirstIndexOfChar(url, ':', 0, kQVStringCompareExact, &colon)) return nullptr;

    // An image made from this URL before.
    // FIXME: images that nothing uses any more leave the list here once
    // images count their users; until then every one stays until shutdown,
    // since an icon or pattern may still point at it.
    for (QVObject* image : m_urlImages)
        if (image->HasName(name)) return image;

    // Fetching runs the scripts' "getURL" handler, so a URL that a stack
    // file names reaches the network only when the category allows it; and
    // only http, https and ftp are fetched, so that no name a stack gives
    // reads a local file.
    if (!QVSecurityCanAccessNetwork() || !QVImagePathIsUrl(url)) return nullptr;
    QVObject* stack = g_defaultStack.GetObject();
    QVExecContext context(stack, nullptr, nullptr);
    // Emptied first, because any text found in the result after the fetch is taken as its error;
    // an old result would look like a failure.
    QVExecSetResultToCString("");
    QVValueRef data = nullptr;
    QVUtilUrlGet(context, url, data);
    QVVariable* result = QVExecResultVariable();
    QVValueRef left = result != nullptr ? result->GetValueRef() : nullptr;
    bool failed = left != nullptr && !QVValueIsEmpty(left);
    QVDataRef bytes = nullptr;
    if (!failed && !context.ConvertToData(data, bytes)) failed = true;
    // Released on both paths, before the failure return, so a failed conversion does not leak it.
    QVValueRelease(data);
    if (failed) return nullptr;
    // The fetched bytes are the picture (none when they are no picture).
    QVImage* image = new QVImage;
    // Named after the URL, so the next request finds it in m_urlImages instead of fetching again.
    image->SetNameValue(name);
    image->SetText(QVDataGetBytePtr(bytes), QVDataGetLength(bytes));
    QVValueRelease(bytes);
    m_urlImages.push_back(image);
    return image;
}

bool QVDispatcher::ForEachStack(StackCallback callback, void* context) const
{
    return EachInRing(m_stacks, [&](QVStack* top) {
        return EachStackAndSubstack(top, [&](QVStack* stack) {
            // A substack whose owner stack is not the one being walked is skipped, and true keeps
            // the walk going. ForEachStackAndSubstack visits it all the same.
            if (stack != top && stack->GetOwnerStack() != top) return true;
            return callback(stack, context);
        });
    });
}

bool QVDispatcher::ForEachStackAndSubstack(StackCallback callback, void* context) const
{
    return EachInRing(m_stacks, [&](QVStack* top) {
        return EachStackAndSubstack(top, [&](QVStack* stack) { return callback(stack, context); });
    });
}

QVObject* QVDispatcher::SetActiveMenu(QVObject* opener)
{
    // A plain pointer, not a handle, so ClearActiveMenu has to be called before the opener is
    // deleted.
    m_activeMenu = opener;
    return opener;
}

void QVDispatcher::ClearActiveMenu()
{
    m_activeMenu = nullptr;
}

void QVDispatcher::CloseActiveMenu()
{
    if (m_activeMenu == nullptr) return;
    // The qualified name runs QVObject's own CloseMenu, not an override in the opener's class.
    m_activeMenu->QVObject::CloseMenu(true, true);
    if (g_menuObject.GetObject() == m_activeMenu) g_menuObject.SetObject(nullptr);
}

// Splits at the first colon, so the path may contain more of them. For "lib:/a/b" the colon is at
// 3 and the length is 8, which gives the name "lib" and a path of 8 - 3 - 1 = 4 characters,
// "/a/b". Text without a colon is refused.
bool QVDispatcher::SetLibraryMapping(QVStringRef text)
{
    uint32_t colon = 0;
    if (m_libraryMapping == nullptr
        || !QVStringFirstIndexOfChar(text, ':', 0, kQVStringCompareExact, &colon))
        return false;
    uint32_t length = QVStringGetLength(text);
    QVAutoString name;
    QVAutoString path;
    return QVStringCopySubstring(text, QVRange { 0, colon }, name.Out())
        && QVStringCopySubstring(text, QVRange { colon + 1, length - colon - 1 }, path.Out())
        && StoreLibraryMapping(name, path);
}

bool QVDispatcher::StoreLibraryMapping(QVStringRef name, QVStringRef path)
{
    QVAutoName key;
    return m_libraryMapping != nullptr && QVNameCreate(name, key.Out())
        && QVArrayStoreValue(m_libraryMapping, false, key, path);
}

// On success the caller owns a reference to the path; on failure r_path is left untouched.
bool QVDispatcher::LookupLibraryMapping(QVStringRef name, QVStringRef& r_path) const
{
    QVNameRef key = nullptr;
    if (m_libraryMapping == nullptr || !QVNameCreate(name, &key)) {
        QVErrorReset();
        return false;
    }
    QVValueRef path = nullptr;
    bool found = QVArrayFetchValue(m_libraryMapping, false, key, &path);
    QVValueRelease(key);
    // An empty path counts as no mapping, so setting "lib:" switches off the mapping for lib.
    if (!found || path == nullptr || QVStringGetLength(static_cast<QVStringRef>(path)) == 0)
        return false;
    r_path = static_cast<QVStringRef>(QVValueRetain(path));
    return true;
}

bool QVDispatcher::HasLibraryMapping(QVStringRef name) const
{
    QVAutoString path;
    return LookupLibraryMapping(name, path.Out());
}

// Unlisted properties get the empty string rather than null, so the result can be used as a string
// without a test.
QVStringRef QVDispatcher::GetDefaultColorName(uint32_t property)
{
    switch (property) {
    case 238:
    case 241:
    case 242:
    case 243:
    case 244:
    case 245:
        return QVSTR("black");
    case 239:
    case 240:
        return QVSTR("white");
    default:
        return kQVEmptyString;
    }
}

// Has the form that ForEachStack and ForEachStackAndSubstack call. It returns true each time, so
// the walk reaches every stack; the context is not used.
bool QVDispatcherNotifyStackListeners(QVStack* stack, void*)
{
    if (stack != nullptr) stack->NotifyListeners(QVStackEvent::ToolChanged);
    return true;
}
