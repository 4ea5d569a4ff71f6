// The engine module's functions: script objects, their properties, sends
// and posts to objects or to the default target, script text run in an
// object, and the log that reaches scripts as one "logChanged" a turn of
// the event loop.

#include "QVEngineModule.h"

#include "QVExtensionRegistry.h"
#include "QVExtensionValues.h"
#include "QVModulesTable.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVKeywordTables.h"
#include "QVObject.h"
#include "QVObjectVisitor.h"
#include "QVEngineExec.h"
#include "QVParameter.h"
#include "QVScreen.h"
#include "QVVariable.h"

#include "QVError.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVScript.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// What a script object value carries in its payload: a handle that gives null once the object is
// gone, and the part number handed on to property and child lookups. Identity is the pair, so the
// same object with part 1 and with part 2 makes two unequal values.
struct ScriptObjectRecord {
    QVObjectHandle object;
    uint32_t part;
};

// The type and the two error types below are made in QVEngineModuleInitialize and released in
// QVEngineModuleFinalize. Script objects can be created, and these errors thrown, only between the
// two.
QVTypeInfoRef s_script_object_type = nullptr;
QVTypeInfoRef s_does_not_exist_error = nullptr;
QVTypeInfoRef s_no_context_error = nullptr;
// Null until a widget host registers its services. Without them access is not refused, and default
// sends go to the current card.
const QVEngineWidgetServices* s_widgets = nullptr;
// The outcome of the last send that ended without a script error, read by the two "message was
// handled" queries. Posts and executed scripts leave it alone.
bool s_handled = false;
// Lines logged since the last flush, joined by a newline.
std::string s_log;
// True from the queueing of a flush message until FlushLog runs, so that further lines join the
// buffer instead of queueing a message each.
bool s_log_pending = false;

// The log's flush comes as a pending message to an object of its own, so
// every line logged before the event loop's next turn arrives at once.
class LogFlusher : public QVObject {
public:
    // The flusher stands for nothing a visitor could look at, so it reports success without
    // calling the visitor.
    bool Accept(QVObjectVisitor&) override { return true; }
    QVExecStatus Timer(QVNameRef, QVParameter*) override;
};

// Made by the first log call that finds a screen, reused by later ones and deleted in
// QVEngineModuleFinalize.
LogFlusher* s_flusher = nullptr;

// The payload is read without a type check or a null check: callers must pass a non-null value
// made by QVEngineScriptObjectCreate.
ScriptObjectRecord& RecordOf(QVValueRef object)
{
    return *static_cast<ScriptObjectRecord*>(QVCustomValueGetPayload(object));
}

// The record was built with placement new in the value's payload, so its destructor is run by hand
// to end the handle. The payload's memory belongs to the value and is not freed here.
void DestroyScriptObject(QVValueRef value)
{
    RecordOf(value).~ScriptObjectRecord();
}

// Nothing in this module changes a record after creation, so a copy can share the value. With
// release set the caller's reference passes to the result; otherwise a new one is taken.
bool CopyScriptObject(QVValueRef value, bool release, QVValueRef* r_value)
{
    *r_value = release ? value : QVValueRetain(value);
    return true;
}

// Compares the objects the handles give now, not the handles themselves. Two values whose objects
// are both gone are equal when their parts match.
bool ScriptObjectsEqual(QVValueRef value, QVValueRef other)
{
    const ScriptObjectRecord& a = RecordOf(value);
    const ScriptObjectRecord& b = RecordOf(other);
    return a.object.GetObject() == b.object.GetObject() && a.part == b.part;
}

// Built from the same two things ScriptObjectsEqual compares, so equal values hash alike. The
// upper half of the pointer is folded into the lower before the part is mixed in.
uint32_t HashScriptObject(QVValueRef value)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(RecordOf(value).object.GetObject());
    return RecordOf(value).part ^ uint32_t(bits ^ (bits >> 32));
}

// A deleted object still gets a description, since logging one must not fail. A live one is shown
// by its long name without the file; the name is released here once the text has been made.
bool DescribeScriptObject(QVValueRef value, QVStringRef* r_description)
{
    QVObject* object = RecordOf(value).object.GetObject();
    if (object == nullptr) return QVStringCreateWithCString("<deleted script object>", r_description);
    QVStringRef name = nullptr;
    if (!object->GetNameProperty(kQVNameFormLongNameWithoutFile, 0, name)) return false;
    const bool made = QVStringFormat(r_description, "<script object %@>", name);
    QVValueRelease(name);
    return made;
}

// The entries are positional: destroy, copy, equal, hash and describe must stay in this order.
const QVCustomValueCallbacks kScriptObjectCallbacks = { 0, DestroyScriptObject, CopyScriptObject,
    ScriptObjectsEqual, HashScriptObject, DescribeScriptObject, nullptr, nullptr };

bool AccessRefused()
{
    return s_widgets != nullptr && s_widgets->script_access_refused();
}

bool ThrowRefused()
{
    return QVErrorCreateAndThrow(s_no_context_error, nullptr);
}

// The object of a script object, or null with an error pending.
QVObject* LiveObject(QVValueRef script_object)
{
    // Refusal is tested before the record is read, so a refused caller gets the access error
    // whether or not the object still exists.
    if (AccessRefused()) {
        ThrowRefused();
        return nullptr;
    }
    // A null value and a deleted object end in the same "does not exist" error.
    QVObject* object = script_object != nullptr ? RecordOf(script_object).object.GetObject() : nullptr;
    if (object == nullptr) QVErrorCreateAndThrow(s_does_not_exist_error, nullptr);
    return object;
}

QVObject* DefaultStack()
{
    return g_defaultStack.GetObject();
}

QVObject* CurrentCardOfDefaultStack()
{
    QVObject* stack = DefaultStack();
    return stack != nullptr ? stack->GetCard(0) : nullptr;
}

// The default target of a send: the host of the running widget, else the
// current card of the default stack.
QVObject* DefaultTarget(bool& r_child)
{
    r_child = false;
    if (DefaultStack() == nullptr) return nullptr;
    QVObject* host = s_widgets != nullptr ? s_widgets->current_host(r_child) : nullptr;
    return host != nullptr ? host : CurrentCardOfDefaultStack();
}

// A chain of parameters from the list's values in their script form; null
// with an error pending when one does not convert (r_ok false).
QVParameter* MakeParameters(QVExecContext& context, QVProperListRef arguments, bool& r_ok)
{
    r_ok = true;
    if (arguments == nullptr) return nullptr;
    QVParameter* first = nullptr;
    QVParameter* last = nullptr;
    const uint32_t count = QVProperListGetLength(arguments);
    for (uint32_t i = 0; i < count; i++) {
        // The loop holds its own reference because the conversion works on this variable; the list
        // keeps its element. Each way out of the loop body drops that reference once.
        QVValueRef value = QVValueRetain(QVProperListFetchElementAtIndex(arguments, i));
        if (!QVExtensionValueToScript(context, value)) {
            QVValueRelease(value);
            r_ok = false;
            break;
        }
        auto* parameter = new (std::nothrow) QVParameter;
        if (parameter == nullptr) {
            QVValueRelease(value);
            QVErrorThrowOutOfMemory();
            r_ok = false;
            break;
        }
        parameter->SetValue(value);
        QVValueRelease(value);
        if (last != nullptr)
            last->SetNext(parameter);
        else
            first = parameter;
        last = parameter;
    }
    // A failure part way, say at the third of five values, leaves two parameters already linked.
    // They are deleted here so that the caller gets null and has nothing to free.
    if (!r_ok) {
        while (first != nullptr) {
            QVParameter* next = first->GetNext();
            delete first;
            first = next;
        }
    }
    return first;
}

// The next pointer is read before the delete, since the parameter that holds it is gone
// afterwards. A null chain is accepted.
void DeleteParameters(QVParameter* parameters)
{
    while (parameters != nullptr) {
        QVParameter* next = parameters->GetNext();
        delete parameters;
        parameters = next;
    }
}

// "the result" after a send or a run: nothing when unset, else its value
// for extension code.
QVValueRef TakeResult(QVExecContext& context)
{
    if (g_execResultVariable == nullptr || g_execResultVariable->IsUnset()) return nullptr;
    // The conversion is given a copy, so that the result variable keeps its own value for scripts
    // that read it later.
    QVExecValue copy = QVExecValueMakeNone();
    QVExecValueCopy(g_execResultVariable->GetExecValue(), copy);
    QVValueRef value = nullptr;
    if (!context.ExecValueToValue(copy, value)) {
        QVErrorThrowGeneric(QVSTR("script error"));
        return nullptr;
    }
    if (!QVExtensionValueFromScript(context, kQVAnyTypeInfo, value)) {
        QVValueRelease(value);
        return nullptr;
    }
    return value;
}

// Calls the handler at once and returns its result. The steps are ordered so that a bad name or
// argument ends the send before any script runs, leaving the result and s_handled as they were.
QVValueRef Send(QVObject* target, bool is_function, QVStringRef message, QVProperListRef arguments)
{
    QVNameRef name = nullptr;
    if (!QVNameCreate(message, &name)) return nullptr;
    QVExecContext context(DefaultStack(), nullptr, nullptr);
    bool ok = true;
    QVParameter* parameters = MakeParameters(context, arguments, ok);
    if (!ok) {
        QVValueRelease(name);
        return nullptr;
    }
    // TakeResult reads a shared variable, so a result from an earlier call must go first.
    // Otherwise a handler that sets none would seem to return the old one.
    context.ClearResult();
    QVObjectHandle held(target);
    const QVExecStatus status = target->CallHandler(
        is_function ? kQVHandlerKindFunction : kQVHandlerKindMessage, name, parameters);
    // The call is over, so the chain still belongs to this function and is deleted whatever the
    // status was.
    DeleteParameters(parameters);
    QVValueRelease(name);
    if (status == kQVExecStatusError) {
        QVErrorThrowGeneric(QVSTR("script error"));
        return nullptr;
    }
    // Only a normal finish counts as handled. A message that no handler took is not an error: it
    // sets false here and the function still returns the result, if there is one. After a script
    // error the earlier answer stays.
    s_handled = status == kQVExecStatusNormal;
    return TakeResult(context);
}

// Queues the message with no delay and returns without running script, so there is no result and
// s_handled does not change.
void Post(QVObject* target, QVStringRef message, QVProperListRef arguments)
{
    QVNameRef name = nullptr;
    if (!QVNameCreate(message, &name)) return;
    QVExecContext context(DefaultStack(), nullptr, nullptr);
    bool ok = true;
    QVParameter* parameters = MakeParameters(context, arguments, ok);
    if (ok && QVScreenGet() != nullptr) {
        // Once queued, the parameters are no longer deleted here; only the branch without a queued
        // message frees them. The ping wakes the event loop so that the message need not wait for
        // some other event.
        QVScreenGet()->AddMessage(target, name, 0, parameters);
        QVScreenGet()->PingWait();
    } else {
        DeleteParameters(parameters);
    }
    QVValueRelease(name);
}

// With no target the post is dropped without an error.
void PostDefault(QVStringRef message, QVProperListRef arguments)
{
    bool child = false;
    QVObject* target = DefaultTarget(child);
    if (target == nullptr) return;
    // For a child widget the message goes through the services to its owner instead of to the host
    // object. The arguments are passed on as they came, not turned into parameters. The services
    // cannot be null here, as only they set child.
    if (child) {
        QVNameRef name = nullptr;
        if (!QVNameCreate(message, &name)) return;
        s_widgets->post_to_owner(name, arguments);
        QVValueRelease(name);
        return;
    }
    Post(target, message, arguments);
}

// Runs script text in the given object, or in the current card of the default stack when the
// object is null or kQVNull. Access is tested first so that both routes are covered, since only
// the first goes through LiveObject.
QVValueRef Execute(QVStringRef script, QVValueRef object, QVProperListRef arguments)
{
    if (AccessRefused()) {
        ThrowRefused();
        return nullptr;
    }
    QVObject* target = nullptr;
    if (object != nullptr && object != kQVNull) {
        target = LiveObject(object);
        if (target == nullptr) return nullptr;
    } else {
        if (DefaultStack() == nullptr) {
            QVErrorThrowGeneric(QVSTR("no default stack"));
            return nullptr;
        }
        target = CurrentCardOfDefaultStack();
        if (target == nullptr) {
            QVErrorThrowGeneric(QVSTR("no default stack"));
            return nullptr;
        }
    }
    QVExecContext context(DefaultStack(), nullptr, nullptr);
    bool ok = true;
    QVParameter* parameters = MakeParameters(context, arguments, ok);
    if (!ok) return nullptr;
    const bool ran = target->ExecuteScriptText(script, parameters, false);
    DeleteParameters(parameters);
    if (!ran) {
        QVErrorThrowGeneric(QVSTR("script error"));
        return nullptr;
    }
    return TakeResult(context);
}

// The property id a name gives: a property keyword, an adjective with
// name, id or owner, or 0 for a custom property.
uint32_t ClassifyProperty(const std::string& text)
{
    // The factor table also holds words that are not properties. Such a word gives 0, so it is
    // treated as a custom property, just like an unknown word.
    auto keyword = [](const std::string& word) -> uint32_t {
        const QVKeywordEntry* entry = QVKeywordTableLookup(
            kQVKeywordTableFactor, word.data(), uint32_t(word.size()));
        return entry != nullptr && entry->type == kQVFactorTypeProperty ? entry->id : 0;
    };
    const size_t space = text.find(' ');
    if (space == std::string::npos) return keyword(text);
    std::string first = text.substr(0, space);
    std::string second = text.substr(space + 1);
    for (char& c : first)
        c = char(tolower(static_cast<unsigned char>(c)));
    // The adjective is added to the base id. "Long" is lowercased and gives 3, so a second word
    // with id 216 yields 219. The bases 216 and 220 leave room for exactly these three variants,
    // 217 to 219, between them.
    uint32_t adjective = 0;
    if (first == "short")
        adjective = 1;
    else if (first == "abbreviated" || first == "abbrev" || first == "abbr")
        adjective = 2;
    else if (first == "long")
        adjective = 3;
    // An unknown first word, or a third word, makes the whole text a custom property name. Text
    // such as "my colour" therefore reaches GetCustomProp or SetCustomProp unsplit.
    if (adjective == 0 || second.find(' ') != std::string::npos) return 0;
    const uint32_t base = keyword(second);
    // Only these three ids have adjective forms. Any other property with an adjective falls back
    // to a custom property, not to the plain property.
    if (base == 216 || base == 220 || base == 356) return base + adjective;
    return 0;
}

// Copies by length and not up to a terminator. When the string gives no native characters the
// result is empty.
std::string TextOf(QVStringRef string)
{
    uint32_t length = 0;
    const QVNativeChar* chars = QVStringGetNativeCharPtrAndLength(string, &length);
    return chars != nullptr ? std::string(reinterpret_cast<const char*>(chars), length) : std::string();
}

void FlushLog()
{
    // The flag and the buffer are reset before the message is sent. A "logChanged" handler that
    // logs something itself then starts a new buffer and queues a new flush, instead of having its
    // line lost.
    s_log_pending = false;
    std::string text;
    text.swap(s_log);
    QVObject* card = CurrentCardOfDefaultStack();
    // With no default stack or card, the text just taken is discarded, not kept for a later flush.
    if (card == nullptr) return;
    QVStringRef value = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(text.data()), uint32_t(text.size()), &value)) {
        // The flush runs from the event loop with no extension call to report to, so the error is
        // caught and released rather than left pending for unrelated code.
        QVErrorRef error = nullptr;
        if (QVErrorCatch(&error)) QVValueRelease(error);
        return;
    }
    card->MessageWithValue(QVNAME("logChanged"), value);
    QVValueRelease(value);
}

QVExecStatus LogFlusher::Timer(QVNameRef, QVParameter*)
{
    FlushLog();
    return kQVExecStatusNormal;
}

// The message text is needed only while the type is made, so it is released on success and failure
// alike.
bool CreateErrorType(const char* name, const char* message, QVTypeInfoRef* r_type)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(message, &text)) return false;
    const bool made = QVNamedErrorTypeInfoCreate(QVNAME(name), QVNAME("engine"), text, r_type);
    QVValueRelease(text);
    return made;
}

} // namespace

// The pointer is kept, not the table's contents, so the table must live until it is replaced. Null
// returns the module to its behaviour outside a widget.
void QVEngineSetWidgetServices(const QVEngineWidgetServices* services)
{
    s_widgets = services;
}

// A null object is allowed and makes a script object that does not exist; r_object is written only
// on success. The caller owns the new value.
bool QVEngineScriptObjectCreate(QVObject* object, uint32_t part, QVValueRef* r_object)
{
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(s_script_object_type, sizeof(ScriptObjectRecord), &value)) return false;
    // The payload is raw storage, so the record is constructed in place. DestroyScriptObject is
    // the matching end.
    new (QVCustomValueGetPayload(value)) ScriptObjectRecord { QVObjectHandle(object), part };
    *r_object = value;
    return true;
}

QVTypeInfoRef QVEngineScriptObjectTypeInfo(void)
{
    return s_script_object_type;
}

void QVEngineExecResolveScriptObject(QVStringRef description, QVValueRef* r_object)
{
    if (AccessRefused()) {
        ThrowRefused();
        return;
    }
    QVExecContext context(DefaultStack(), nullptr, nullptr);
    QVChunk chunk;
    QVObject* object = nullptr;
    uint32_t part = 0;
    // The lock is a counter, so it may already be held by outer code. It must go down once for
    // each time it goes up, so nothing may return between the two lines.
    g_messageLock++;
    // A description that matches nothing is not an error: the script gets an object for which
    // "exists" is false. Object and part are reset in case the failed lookup had partly filled
    // them.
    if (!QVChunk::ResolveObjectText(context, description, chunk, object, part)) {
        object = nullptr;
        part = 0;
    }
    g_messageLock--;
    QVEngineScriptObjectCreate(object, part, r_object);
}

void QVEngineEvalOwnerOfScriptObject(QVValueRef script_object, QVValueRef* r_owner)
{
    QVObject* object = LiveObject(script_object);
    if (object == nullptr) return;
    QVObject* parent = object->GetParent();
    // A stack's parent is the dispatcher, which scripts never see.
    if (object->GetType() == kQVObjectTypeStack && parent != nullptr
        && parent->GetType() != kQVObjectTypeStack)
        parent = nullptr;
    // An object without a visible parent yields a script object that does not exist, not an error.
    // The part number of the child is carried over to the owner.
    QVEngineScriptObjectCreate(parent, RecordOf(script_object).part, r_owner);
}

void QVEngineEvalChildrenOfScriptObject(QVValueRef script_object, QVProperListRef* r_children)
{
    QVObject* object = LiveObject(script_object);
    if (object == nullptr) return;
    QVProperListRef list = nullptr;
    if (!QVProperListCreateMutable(&list)) return;
    // The direct children, as the object reports them; styled text is
    // not an object a script can name.
    class Children final : public QVObjectVisitor {
    public:
        explicit Children(QVProperListRef into)
            : m_list(into)
        {
        }
        // Each child is added with part 0. The value is released after the push whether or not it
        // worked, as it balances the creation above. False tells the visit that adding failed.
        bool OnObject(QVObject& child) override
        {
            QVValueRef value = nullptr;
            if (!QVEngineScriptObjectCreate(&child, 0, &value)) return m_ok = false;
            m_ok = QVProperListPushElementOntoBack(m_list, value);
            QVValueRelease(value);
            return m_ok;
        }
        bool OnStyledText(QVObject&) override { return true; }
        // Kept in the visitor because the result of VisitChildren is not used; it is what tells
        // the function below that the list is incomplete.
        bool m_ok { true };

    private:
        QVProperListRef m_list;
    };
    Children children(list);
    object->VisitChildren(4, RecordOf(script_object).part, children);
    // An incomplete list is not handed out. On success the mutable list is consumed by the copy,
    // so it is released here only when a child or the copy failed.
    if (!children.m_ok || !QVProperListCopyAndRelease(list, r_children)) QVValueRelease(list);
}

// Reads the record directly and not through LiveObject, so asking about a null or deleted object
// gives false and throws nothing.
void QVEngineEvalScriptObjectExists(QVValueRef object, bool* r_exists)
{
    *r_exists = object != nullptr && RecordOf(object).object.GetObject() != nullptr;
}

void QVEngineEvalScriptObjectDoesNotExist(QVValueRef object, bool* r_missing)
{
    bool exists = false;
    QVEngineEvalScriptObjectExists(object, &exists);
    *r_missing = !exists;
}

// Writes r_value only on success. On failure it stays untouched with an error pending, so the
// caller must check for the error first.
void QVEngineExecGetPropertyOfScriptObject(
    QVStringRef property, QVValueRef script_object, QVValueRef* r_value)
{
    QVObject* object = LiveObject(script_object);
    if (object == nullptr) return;
    QVExecContext context(DefaultStack(), nullptr, nullptr);
    const uint32_t id = ClassifyProperty(TextOf(property));
    QVExecValue value = QVExecValueMakeNone();
    bool got;
    if (id == 0) {
        QVNameRef name = nullptr;
        if (!QVNameCreate(property, &name)) return;
        // Custom properties are looked up in the set the object has selected at this moment, so
        // the same name can give another value after the set changes.
        got = object->GetCustomProp(context, RecordOf(script_object).part,
            object->GetPropertySetName(), name, value);
        QVValueRelease(name);
    } else {
        got = object->GetProp(context, RecordOf(script_object).part, id, nullptr, false, value);
    }
    const QVExecStatus status = context.GetStatus();
    QVValueRef result = nullptr;
    // A getter may return true and still leave a failure in the context, so both are tested. The
    // conversion comes last and runs only when the earlier tests passed.
    if (!got || status == kQVExecStatusError || status == kQVExecStatusNotHandled
        || status == kQVExecStatusHandlerNotFound || !context.ExecValueToValue(value, result)) {
        QVExecValueRelease(value);
        QVErrorThrowGeneric(QVSTR("script error"));
        return;
    }
    *r_value = result;
}

void QVEngineExecSetPropertyOfScriptObject(
    QVValueRef value, QVStringRef property, QVValueRef script_object)
{
    QVObject* object = LiveObject(script_object);
    if (object == nullptr) return;
    QVExecContext context(DefaultStack(), nullptr, nullptr);
    // A missing value is stored as null. The extra reference is for the conversion, which works on
    // this variable and must leave the caller's value alone.
    QVValueRef converted = value != nullptr ? QVValueRetain(value) : QVValueRetain(kQVNull);
    if (!QVExtensionValueToScript(context, converted)) {
        QVValueRelease(converted);
        return;
    }
    QVExecValue exec = QVExecValueFromValue(converted);
    const uint32_t id = ClassifyProperty(TextOf(property));
    bool set;
    if (id == 0) {
        QVNameRef name = nullptr;
        if (!QVNameCreate(property, &name)) {
            QVExecValueRelease(exec);
            return;
        }
        set = object->SetCustomProp(context, RecordOf(script_object).part,
            object->GetPropertySetName(), name, exec);
        QVValueRelease(name);
    } else {
        set = object->SetProp(context, RecordOf(script_object).part, id, nullptr, false, exec);
    }
    const QVExecStatus status = context.GetStatus();
    // As in the getter, the setter's own result and the context status must both be good. All
    // failures are reported as one generic script error.
    if (!set || status == kQVExecStatusError || status == kQVExecStatusNotHandled
        || status == kQVExecStatusHandlerNotFound)
        QVErrorThrowGeneric(QVSTR("script error"));
}

QVValueRef QVEngineExecSendToScriptObject(bool is_function, QVStringRef message, QVValueRef object)
{
    return QVEngineExecSendToScriptObjectWithArguments(is_function, message, object, nullptr);
}

QVValueRef QVEngineExecSendToScriptObjectWithArguments(
    bool is_function, QVStringRef message, QVValueRef object, QVProperListRef arguments)
{
    QVObject* target = LiveObject(object);
    if (target == nullptr) return nullptr;
    return Send(target, is_function, message, arguments);
}

void QVEngineExecPostToScriptObject(QVStringRef message, QVValueRef object)
{
    QVEngineExecPostToScriptObjectWithArguments(message, object, nullptr);
}

void QVEngineExecPostToScriptObjectWithArguments(
    QVStringRef message, QVValueRef object, QVProperListRef arguments)
{
    QVObject* target = LiveObject(object);
    if (target != nullptr) Post(target, message, arguments);
}

QVValueRef QVEngineExecSend(bool is_function, QVStringRef message)
{
    return QVEngineExecSendWithArguments(is_function, message, nullptr);
}

// The child flag is ignored: a send is delivered directly to the target object even for a child
// widget, where a post would go to the owner. With no target it returns null without an error.
QVValueRef QVEngineExecSendWithArguments(
    bool is_function, QVStringRef message, QVProperListRef arguments)
{
    bool child = false;
    QVObject* target = DefaultTarget(child);
    if (target == nullptr) return nullptr;
    return Send(target, is_function, message, arguments);
}

void QVEngineExecPost(QVStringRef message)
{
    PostDefault(message, nullptr);
}

void QVEngineExecPostWithArguments(QVStringRef message, QVProperListRef arguments)
{
    PostDefault(message, arguments);
}

namespace {

// The context the engine runs script in now, or null.
QVExecContext* CurrentContext()
{
    const uint16_t depth = QVEngineContextDepth();
    return depth != 0 ? QVEngineContextAt(uint16_t(depth - 1)) : nullptr;
}

// Shared by the four delimiter queries, which differ only in the getter and the default. The text
// is retained in both cases, so the caller must release what it gets.
void Delimiter(QVStringRef (QVExecContext::*get)() const, QVStringRef fallback, QVStringRef* r_text)
{
    QVExecContext* context = CurrentContext();
    *r_text = QVValueRetain(context != nullptr ? (context->*get)() : fallback);
}

} // namespace

// When no script is running, the result is a script object that does not exist.
void QVEngineEvalCaller(QVValueRef* r_object)
{
    QVExecContext* context = CurrentContext();
    QVEngineScriptObjectCreate(context != nullptr ? context->GetObject() : nullptr, 0, r_object);
}

void QVEngineEvalMessageWasHandled(bool* r_handled)
{
    *r_handled = s_handled;
}

void QVEngineEvalMessageWasNotHandled(bool* r_not_handled)
{
    *r_not_handled = !s_handled;
}

QVValueRef QVEngineExecExecuteScript(QVStringRef script)
{
    return Execute(script, nullptr, nullptr);
}

QVValueRef QVEngineExecExecuteScriptWithArguments(QVStringRef script, QVProperListRef arguments)
{
    return Execute(script, nullptr, arguments);
}

QVValueRef QVEngineExecExecuteScriptInScriptObject(QVStringRef script, QVValueRef object)
{
    return Execute(script, object, nullptr);
}

QVValueRef QVEngineExecExecuteScriptInScriptObjectWithArguments(
    QVStringRef script, QVValueRef object, QVProperListRef arguments)
{
    return Execute(script, object, arguments);
}

// Adds one line to the buffer and makes sure one flush is queued. Three calls in a turn give a
// single message with three lines.
void QVEngineExecLog(QVValueRef value)
{
    QVStringRef description = nullptr;
    if (!QVValueCopyDescription(value != nullptr ? value : kQVNull, &description)) return;
    if (!s_log.empty()) s_log += '\n';
    s_log += TextOf(description);
    QVValueRelease(description);
    // With no screen the line stays in the buffer, and the first later call that finds a screen
    // queues a flush for all of it.
    if (s_log_pending || QVScreenGet() == nullptr) return;
    if (s_flusher == nullptr) s_flusher = new (std::nothrow) LogFlusher;
    if (s_flusher == nullptr) return;
    // Set only once a flusher exists. Set earlier, a failed allocation would stop all later calls
    // from queueing a flush.
    s_log_pending = true;
    QVScreenGet()->AddMessage(s_flusher, QVNAME("logChanged"), 0, nullptr);
    QVScreenGet()->PingWait();
}

// Each "%@" takes the next value's description. "a %@ b %@" with one value described as x gives "a
// x b <overflow>". Values left over are ignored, and a percent sign not followed by "@" is copied
// as it is.
void QVEngineExecLogWithValues(QVStringRef format, QVProperListRef values)
{
    const std::string text = TextOf(format);
    std::string out;
    uint32_t next = 0;
    const uint32_t count = values != nullptr ? QVProperListGetLength(values) : 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '@') {
            i++;
            if (next >= count) {
                out += "<overflow>";
                continue;
            }
            QVStringRef description = nullptr;
            if (QVValueCopyDescription(QVProperListFetchElementAtIndex(values, next), &description)) {
                out += TextOf(description);
                QVValueRelease(description);
            } else {
                // One value that cannot be described must not cost the whole line, so its error is
                // cleared and a marker is written. The value still counts as used, which keeps
                // later ones in their places.
                QVErrorRef error = nullptr;
                if (QVErrorCatch(&error)) QVValueRelease(error);
                out += "<unknown>";
            }
            next++;
            continue;
        }
        out += text[i];
    }
    QVStringRef line = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(out.data()), uint32_t(out.size()), &line))
        return;
    QVEngineExecLog(line);
    QVValueRelease(line);
}

namespace {

// Atomic because the break-wait reads it from other threads while the main thread may set it. Each
// user loads it once, so the null test and the call see the same table.
std::atomic<const QVEngineRunloopServices*> s_runloop_services { nullptr };

// The break-wait's notification: running it is what ends the wait.
void WakeWait(void*) { }

} // namespace

void QVEngineSetRunloopServices(const QVEngineRunloopServices* services)
{
    s_runloop_services.store(services);
}

// r_action is optional, but without it the caller has nothing to pass to
// QVEngineRemoveRunloopAction. It is set to null when adding fails, including when no services or
// no callback are given.
bool QVEngineAddRunloopAction(void* callback, void* context, void** r_action)
{
    const QVEngineRunloopServices* services = s_runloop_services.load();
    void* action = nullptr;
    const bool added = services != nullptr && callback != nullptr
        && services->add_action(callback, context, &action);
    if (r_action != nullptr) *r_action = added ? action : nullptr;
    return added;
}

void QVEngineRemoveRunloopAction(void* action)
{
    const QVEngineRunloopServices* services = s_runloop_services.load();
    if (services != nullptr && action != nullptr) services->remove_action(action);
}

// One pass of the event loop: it ends after the first event, message or
// notification handled, or after a minute with none.
bool QVEngineRunloopWait()
{
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->Wait(60.0, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent);
    return true;
}

// Touches nothing but the notification queue, so that other threads (a
// browser kit's) may wake the main thread's wait.
void QVEngineRunloopBreakWait()
{
    const QVEngineRunloopServices* services = s_runloop_services.load();
    if (services != nullptr) services->post_notification(WakeWait, nullptr);
}

void QVEngineEvalTheColumnDelimiter(QVStringRef* r_delimiter)
{
    Delimiter(&QVExecContext::GetColumnDelimiter, kQVTabString, r_delimiter);
}

void QVEngineEvalTheRowDelimiter(QVStringRef* r_delimiter)
{
    Delimiter(&QVExecContext::GetRowDelimiter, kQVLineEndString, r_delimiter);
}

void QVEngineEvalTheLineDelimiter(QVStringRef* r_delimiter)
{
    Delimiter(&QVExecContext::GetLineDelimiter, kQVLineEndString, r_delimiter);
}

void QVEngineEvalTheItemDelimiter(QVStringRef* r_delimiter)
{
    Delimiter(&QVExecContext::GetItemDelimiter, kQVCommaString, r_delimiter);
}

// r_folder is left unwritten when the lookup fails. The path is handed on without a retain, so the
// caller takes over its reference; the fallback string is shared and is retained to match.
void QVEngineEvalMyResourcesFolder(QVStringRef* r_folder)
{
    QVStringRef path = nullptr;
    if (QVExtensionGetResourcePath(QVScriptGetCurrentModule(), &path))
        *r_folder = path != nullptr ? path : QVValueRetain(kQVEmptyString);
}

namespace {

// clang-format off
const QVModulesForeignEntryRow kEntries289[] = {
    QVForeignTypeRow<&QVEngineScriptObjectTypeInfo>,
    QVForeignEntryRow<&QVEngineExecResolveScriptObject>,
    QVForeignEntryRow<&QVEngineEvalScriptObjectExists>,
    QVForeignEntryRow<&QVEngineEvalScriptObjectDoesNotExist>,
    QVForeignEntryRow<&QVEngineExecGetPropertyOfScriptObject>,
    QVForeignEntryRow<&QVEngineExecSetPropertyOfScriptObject>,
    QVForeignEntryRow<&QVEngineEvalOwnerOfScriptObject>,
    QVForeignEntryRow<&QVEngineEvalChildrenOfScriptObject>,
};
// Rows are found by position, so their order is part of the table's layout. The first block fills
// 289 to 296, and this one 297 to 305.
const QVModulesForeignEntryRow kEntries297[] = {
    QVForeignEntryRow<&QVEngineExecSendToScriptObject>,
    QVForeignEntryRow<&QVEngineExecSendToScriptObjectWithArguments>,
    QVForeignEntryRow<&QVEngineExecPostToScriptObject>,
    QVForeignEntryRow<&QVEngineExecPostToScriptObjectWithArguments>,
    QVForeignEntryRow<&QVEngineExecSend>,
    QVForeignEntryRow<&QVEngineExecSendWithArguments>,
    QVForeignEntryRow<&QVEngineExecPost>,
    QVForeignEntryRow<&QVEngineExecPostWithArguments>,
    QVForeignEntryRow<&QVEngineEvalCaller>,
};
// Fills 306 to 322. A row added or moved in any of the three blocks shifts those after it, and
// must be matched by the start numbers and counts in QVEngineModuleInstall.
const QVModulesForeignEntryRow kEntries306[] = {
    QVForeignEntryRow<&QVEngineEvalMessageWasHandled>,
    QVForeignEntryRow<&QVEngineEvalMessageWasNotHandled>,
    QVForeignEntryRow<&QVEngineExecExecuteScript>,
    QVForeignEntryRow<&QVEngineExecExecuteScriptWithArguments>,
    QVForeignEntryRow<&QVEngineExecExecuteScriptInScriptObject>,
    QVForeignEntryRow<&QVEngineExecExecuteScriptInScriptObjectWithArguments>,
    QVForeignEntryRow<&QVEngineExecLog>,
    QVForeignEntryRow<&QVEngineExecLogWithValues>,
    QVForeignEntryRow<&QVEngineAddRunloopAction>,
    QVForeignEntryRow<&QVEngineRemoveRunloopAction>,
    QVForeignEntryRow<&QVEngineRunloopWait>,
    QVForeignEntryRow<&QVEngineRunloopBreakWait>,
    QVForeignEntryRow<&QVEngineEvalTheColumnDelimiter>,
    QVForeignEntryRow<&QVEngineEvalTheRowDelimiter>,
    QVForeignEntryRow<&QVEngineEvalTheLineDelimiter>,
    QVForeignEntryRow<&QVEngineEvalTheItemDelimiter>,
    QVForeignEntryRow<&QVEngineEvalMyResourcesFolder>,
};
// clang-format on

} // namespace

// Each count must equal the number of rows in its array, and each start the previous start plus
// count: 289 + 8 = 297, 297 + 9 = 306. The first block that fails stops the rest.
bool QVEngineModuleInstall()
{
    return QVModulesInstallForeignRows(289, kEntries289, 8)
        && QVModulesInstallForeignRows(297, kEntries297, 9)
        && QVModulesInstallForeignRows(306, kEntries306, 17);
}

// Clears the log state so that text from an earlier run is not sent in this one. The types are
// made in turn, and the first failure stops the rest and returns false.
bool QVEngineModuleInitialize()
{
    s_log.clear();
    s_log_pending = false;
    return QVNamedCustomTypeInfoCreate(QVNAME("com.tarnwick.engine.ScriptObject"),
               kQVNullTypeInfo, &kScriptObjectCallbacks, &s_script_object_type)
        && CreateErrorType("com.tarnwick.engine.ScriptObjectDoesNotExistError",
            "object does not exist", &s_does_not_exist_error)
        && CreateErrorType("com.tarnwick.engine.ScriptObjectNoContextError",
            "script access not allowed", &s_no_context_error);
}

// The pointers are set back to null so that a later initialize starts afresh and the next log call
// makes a new flusher. Text not yet flushed is dropped.
void QVEngineModuleFinalize()
{
    delete s_flusher;
    s_flusher = nullptr;
    s_log_pending = false;
    s_log.clear();
    QVValueRelease(s_script_object_type);
    s_script_object_type = nullptr;
    QVValueRelease(s_does_not_exist_error);
    s_does_not_exist_error = nullptr;
    QVValueRelease(s_no_context_error);
    s_no_context_error = nullptr;
}
