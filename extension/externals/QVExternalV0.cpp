// Externals of the older interface: a handler table of C strings, and the
// engine's table of callbacks through which handlers read and write
// variables and globals, run and evaluate script text and convert text.

#include "QVExternals.h"

#include "QVExternalInterface.h"
#include "QVExternalText.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVErrorNumbers.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackWindow.h"

#include "QVChunk.h"
#include "QVChunkMark.h"
#include "QVExecContext.h"
#include "QVNativeStack.h"
#include "QVParameter.h"
#include "QVScreen.h"
#include "QVSecurity.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVError.h"
#include "QVGraphics.h"
#include "QVName.h"
#include "QVString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Runs a native library's handlers for scripts and answers the calls they make back into the
// engine. Prepare hands the library the shared callback table and receives its handler table;
// Handle then turns a script's parameters into C strings, calls one entry and turns its answer
// into a result, an error or a pass. While the entry runs, its callbacks reach script state
// through the innermost script context or the default stack, and most report through a result
// code. Strings lent to the handler gather in s_temporaries, which Handle sets and restores; other
// returned strings are the library's to free.
enum : int {
    kCodeOk = 0,
    kCodeFailed = 1,
};

// The strings the engine made for the running handler, freed when it
// returns; a handler that runs another keeps its own list aside.
std::vector<char*>* s_temporaries = nullptr;

// Lends a malloc string to the running handler: Handle frees it once the handler returns, so the
// library must not. Null passes through unlisted, so a failed conversion can be handed straight
// in.
char* Temporary(char* text)
{
    if (text != nullptr && s_temporaries != nullptr) s_temporaries->push_back(text);
    return text;
}

QVExecContext* Calling()
{
    return QVExternalCallingContext();
}

bool TextOf(const char* cstring, bool utf8, QVStringRef& r_text)
{
    return QVExternalStringFromCString(cstring, utf8, r_text);
}

// A new C string of the text, UTF-8 or native, allocated with malloc.
char* CStringOf(QVStringRef text, bool utf8)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    return QVExternalBytesOf(text, utf8, bytes, count) ? bytes : nullptr;
}

char* Fail(int* r_code)
{
    if (r_code != nullptr) *r_code = kCodeFailed;
    return nullptr;
}

// Text is null by default, for callbacks that just act. A null with code 0 is therefore success,
// and a library has to read the code, not the pointer.
char* Succeed(int* r_code, char* text = nullptr)
{
    if (r_code != nullptr) *r_code = kCodeOk;
    return text;
}

// ---- the callbacks --------------------------------------------------------

QVObject* DefaultCard()
{
    // The cast relies on the default stack's handle naming a stack or nothing. A missing stack and
    // a stack without a current card both end as null.
    auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    return stack != nullptr ? static_cast<QVObject*>(stack->GetCurrentCard()) : nullptr;
}

// The statements go to the default stack's current card, where Evaluate uses the calling context;
// so this needs a card but works with no script handler running.
char* Execute(const void* text, bool utf8, int* r_code)
{
    QVObject* card = DefaultCard();
    QVAutoString statements;
    if (card == nullptr || !TextOf(static_cast<const char*>(text), utf8, statements.Out()))
        return Fail(r_code);
    // The native stack's recursion check stays on while the text runs.
    bool done = card->ExecuteScriptText(statements, nullptr, true);
    return done ? Succeed(r_code) : Fail(r_code);
}

// Works in the innermost script handler's context and fails when none runs. The answer is a fresh
// malloc string that the library gives back to EngineFree; it is not among the temporaries.
char* Evaluate(const void* text, bool utf8, int* r_code)
{
    QVExecContext* context = Calling();
    QVAutoString expression;
    if (context == nullptr || !TextOf(static_cast<const char*>(text), utf8, expression.Out()))
        return Fail(r_code);
    QVValueRef value = nullptr;
    bool done = context->EvaluateExpressionText(expression, value);
    // Held before the status is looked at, so that each early return below also lets go of the
    // value.
    QVAutoValueRef held(value);
    QVExecStatus status = context->GetStatus();
    // The returned flag alone does not decide: the status can still say that the expression failed
    // or named something nobody handled.
    if (!done || status == kQVExecStatusError || status == kQVExecStatusNotHandled
        || status == kQVExecStatusHandlerNotFound)
        return Fail(r_code);
    QVAutoString result;
    // An expression without a value answers the empty string, not a failure.
    if (!context->ConvertToString(value != nullptr ? value : kQVEmptyString, result.Out())) {
        QVErrorReset();
        return Fail(r_code);
    }
    char* answer = CStringOf(result, utf8);
    return answer != nullptr ? Succeed(r_code, answer) : Fail(r_code);
}

// The flag decides what an unknown name means: SetGlobal passes true to get a variable it can
// write to, GetGlobal passes false and fails on null. The variable stays the engine's; callers do
// not release it.
QVVariable* Global(const void* name, bool utf8, bool create)
{
    QVAutoString text;
    QVAutoName key;
    if (!TextOf(static_cast<const char*>(name), utf8, text.Out())
        || !QVNameCreate(text, key.Out())) {
        QVErrorReset();
        return nullptr;
    }
    return create ? QVGlobalVariableFind(key) : QVGlobalVariableLookup(key);
}

char* GetGlobal(const void* name, bool utf8, int* r_code)
{
    QVVariable* variable = Global(name, utf8, false);
    if (variable == nullptr) return Fail(r_code);
    QVAutoString text;
    // Conversion to text needs a context, but a global can be read with no script handler running;
    // this empty one serves then.
    QVExecContext plain(nullptr, nullptr, nullptr);
    QVExecContext& context = Calling() != nullptr ? *Calling() : plain;
    if (!context.ConvertToString(variable->GetValueRef(), text.Out())) {
        QVErrorReset();
        return Fail(r_code);
    }
    char* answer = CStringOf(text, utf8);
    return answer != nullptr ? Succeed(r_code, answer) : Fail(r_code);
}

char* SetGlobal(const void* name, const void* value, bool utf8, int* r_code)
{
    QVVariable* variable = Global(name, utf8, true);
    QVAutoString text;
    if (variable == nullptr || !TextOf(static_cast<const char*>(value), utf8, text.Out())
        || !variable->SetValue(text)) {
        QVErrorReset();
        return Fail(r_code);
    }
    return Succeed(r_code);
}

// Finds a variable by name as the innermost script handler sees it. A non-null answer also proves
// that a context exists, and the callers rely on that when they use Calling() without a test. No
// handler, an undecodable name and an unknown variable all give null with the error cleared.
QVVariable* CallingVariable(const void* name, bool utf8)
{
    QVExecContext* context = Calling();
    QVAutoString text;
    QVAutoName key;
    if (context == nullptr || !TextOf(static_cast<const char*>(name), utf8, text.Out())
        || !QVNameCreate(text, key.Out())) {
        QVErrorReset();
        return nullptr;
    }
    QVVarRef* reference = nullptr;
    if (!context->FindVariable(key, reference) || reference == nullptr) {
        QVErrorReset();
        return nullptr;
    }
    // The reference is just the way to the variable and is owned here, so it is deleted after
    // resolving. The variable itself is not the caller's to delete.
    QVVariable* variable = reference->ResolveVariable(*context);
    delete reference;
    return variable;
}

char* GetVariable(const void* name, bool utf8, int* r_code)
{
    QVVariable* variable = CallingVariable(name, utf8);
    QVAutoString text;
    if (variable == nullptr || !Calling()->ConvertToString(variable->GetValueRef(), text.Out())) {
        QVErrorReset();
        return Fail(r_code);
    }
    char* answer = CStringOf(text, utf8);
    return answer != nullptr ? Succeed(r_code, answer) : Fail(r_code);
}

char* SetVariable(const void* name, const void* value, bool utf8, int* r_code)
{
    QVVariable* variable = CallingVariable(name, utf8);
    QVAutoString text;
    if (variable == nullptr || !TextOf(static_cast<const char*>(value), utf8, text.Out())
        || !variable->SetValue(text)) {
        QVErrorReset();
        return Fail(r_code);
    }
    return Succeed(r_code);
}

// The text of a value, or empty when it has none (an array).
bool TextOfValue(QVExecContext& context, QVValueRef value, QVStringRef& r_text)
{
    // The array test comes before the conversion, and null covers an element that is not there.
    // Both, like a value that does not convert, count as empty text, so the slot still reports
    // success; false is left for a failed copy of the empty string.
    if (value == nullptr || QVValueGetTypeCode(value) == kQVValueTypeCodeArray
        || !context.ConvertToString(value, r_text)) {
        QVErrorReset();
        return QVStringCopy(kQVEmptyString, &r_text);
    }
    return true;
}

// A name made from a C string of either encoding; false when none is given.
bool NameOf(const void* text, bool utf8, QVNameRef& r_name)
{
    QVAutoString string;
    if (!TextOf(static_cast<const char*>(text), utf8, string.Out())
        || !QVNameCreate(string, &r_name)) {
        QVErrorReset();
        return false;
    }
    return true;
}

// Null and the empty string both mean no key, and GetElement and SetElement then work on the whole
// variable. An element stored under an empty key can therefore not be named through them.
bool HasKey(const void* key)
{
    return key != nullptr && static_cast<const char*>(key)[0] != '\0';
}

// Slots 19, 43 and 44: an element (or the whole value) into a new buffer
// the library owns, with its length.
char* GetElement(const void* name, const void* key, const void* record, bool utf8_names,
    bool utf8_value, int* r_code)
{
    QVVariable* variable = CallingVariable(name, utf8_names);
    // The record is an output although the shared slot signature makes it const, hence the cast.
    // It is written after the last step that can fail, so a failure leaves it as it was.
    auto* out = static_cast<QVExternalV0String*>(const_cast<void*>(record));
    if (variable == nullptr || out == nullptr) return Fail(r_code);
    QVValueRef value = variable->GetValueRef();
    if (HasKey(key)) {
        QVAutoName element;
        if (!NameOf(key, utf8_names, element.Out())) return Fail(r_code);
        QVArrayKey path = QVArrayKeyFromName(element);
        // The path has one key, so just the top level of the array is reached; an element that is
        // itself an array comes out as empty text. Whether case matters follows the calling
        // handler's setting.
        value = variable->GetValueAtPath(&path, 1, Calling()->IsCaseSensitive());
    }
    QVAutoString text;
    if (!TextOfValue(*Calling(), value, text.Out())) return Fail(r_code);
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!QVExternalBytesOf(text, utf8_value, bytes, count)) return Fail(r_code);
    // The buffer is not put among the temporaries: the library may keep it after the handler
    // returns and has to free it.
    out->buffer = bytes;
    out->length = int32_t(count);
    return Succeed(r_code);
}

// Slots 20, 45 and 46: an element (or the whole variable) set from bytes.
char* SetElement(const void* name, const void* key, const void* record, bool utf8_names,
    bool utf8_value, int* r_code)
{
    QVVariable* variable = CallingVariable(name, utf8_names);
    auto* in = static_cast<const QVExternalV0String*>(record);
    // The length counts here, not an ending zero. A null buffer is accepted with length 0 alone,
    // and a negative length is refused because the cast below would turn -1 into 4294967295.
    if (variable == nullptr || in == nullptr || in->length < 0
        || (in->buffer == nullptr && in->length != 0))
        return Fail(r_code);
    QVAutoString text;
    if (!QVExternalStringFromBytes(in->buffer, uint32_t(in->length), utf8_value, text.Out()))
        return Fail(r_code);
    bool done = false;
    if (HasKey(key)) {
        QVAutoName element;
        if (!NameOf(key, utf8_names, element.Out())) return Fail(r_code);
        QVArrayKey path = QVArrayKeyFromName(element);
        done = variable->StoreAtPath(text, &path, 1, Calling()->IsCaseSensitive());
    } else {
        done = variable->SetValue(text);
    }
    if (!done) {
        QVErrorReset();
        return Fail(r_code);
    }
    return Succeed(r_code);
}

// Slots 21, 47 and 48: a count of an array's elements, or up to the
// record's count of its keys and values, in the array's order; all the
// strings are temporary.
char* GetArray(const void* name, const void* record, bool utf8_names, bool utf8_values, int* r_code)
{
    QVVariable* variable = CallingVariable(name, utf8_names);
    auto* out = static_cast<QVExternalV0Array*>(const_cast<void*>(record));
    if (variable == nullptr || out == nullptr) return Fail(r_code);
    QVValueRef value = variable->GetValueRef();
    // A variable that holds no array is answered as success with count 0, and no key or value is
    // written.
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeArray) {
        out->count = 0;
        return Succeed(r_code);
    }
    auto array = static_cast<QVArrayRef>(value);
    uint32_t total = QVArrayGetCount(array);
    // A count of 0 or less asks for the size. A library can call with 0, learn that there are 5
    // elements, make room for 5 keys and values and call again.
    if (out->count <= 0) {
        out->count = int32_t(total);
        return Succeed(r_code);
    }
    if (out->keys == nullptr) return Fail(r_code);
    // The library's room is the limit: with 5 elements, a count of 3 fills 3 entries and a count
    // of 8 fills 5. The count written back says how many entries to read.
    uint32_t wanted = std::min<uint32_t>(uint32_t(out->count), total);
    out->count = int32_t(wanted);
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    for (uint32_t i = 0; i < wanted && QVArrayIterate(array, &iterator, &key, &element); ++i) {
        out->keys[i] = Temporary(CStringOf(QVNameGetString(key), utf8_names));
        // A library that wants the keys alone gives no values array.
        if (out->values == nullptr) continue;
        QVAutoString text;
        // A failure here needs no undoing: the strings already placed in the record are temporary
        // and go when the handler returns.
        if (!TextOfValue(*Calling(), element, text.Out())) return Fail(r_code);
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!QVExternalBytesOf(text, utf8_values, bytes, count)) return Fail(r_code);
        out->values[i].buffer = Temporary(bytes);
        out->values[i].length = int32_t(count);
    }
    QVErrorReset();
    return Succeed(r_code);
}

// Slots 22, 49 and 50: the variable emptied, then the record's values
// stored under its keys (or "1", "2" ... where a key is missing).
char* SetArray(const void* name, const void* record, bool utf8_names, bool utf8_values, int* r_code)
{
    QVVariable* variable = CallingVariable(name, utf8_names);
    auto* in = static_cast<const QVExternalV0Array*>(record);
    if (variable == nullptr || in == nullptr || (in->values == nullptr && in->count > 0))
        return Fail(r_code);
    // The new array is built apart and given to the variable once all entries are in, so a failure
    // on the way leaves the old value in place. A count of 0 or less stores an empty array.
    QVAutoArray array;
    if (!QVArrayCreateMutable(array.Out())) {
        QVErrorReset();
        return Fail(r_code);
    }
    bool case_sensitive = Calling()->IsCaseSensitive();
    for (int32_t i = 0; i < in->count; ++i) {
        const QVExternalV0String& element = in->values[i];
        QVAutoString text;
        QVAutoName key;
        bool done = element.length >= 0 && (element.buffer != nullptr || element.length == 0)
            && QVExternalStringFromBytes(
                element.buffer, uint32_t(element.length), utf8_values, text.Out());
        // Keys may be missing as a whole or one by one. With the keys "a", null and "c" the
        // entries are stored under "a", "2" and "c", since a missing key takes the entry's place
        // counted from 1.
        if (done && in->keys != nullptr && in->keys[i] != nullptr) {
            done = NameOf(in->keys[i], utf8_names, key.Out());
        } else if (done) {
            QVAutoString number;
            done = QVStringFormat(number.Out(), "%d", i + 1) && QVNameCreate(number, key.Out());
        }
        if (!done || !QVArrayStoreValue(array, case_sensitive, key, text)) {
            QVErrorReset();
            return Fail(r_code);
        }
    }
    if (!variable->SetValue(array)) {
        QVErrorReset();
        return Fail(r_code);
    }
    return Succeed(r_code);
}

// Slots 8-13 and 32-37: a field of the default stack's current card by
// name or number, or by id; "true" looks among the card's own controls,
// "false" among the background's, anything else among both.
QVControl* FindControl(uint32_t type, const void* which, const void* layer, bool by_id, bool utf8)
{
    auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    const char* text = static_cast<const char*>(which);
    if (card == nullptr || text == nullptr) return nullptr;
    // The words are compared exactly, so "TRUE" or a null layer leaves this at 0, which stands for
    // both parts.
    uint32_t part = 0;
    if (layer != nullptr && strcmp(static_cast<const char*>(layer), "true") == 0)
        part = kQVEngineChunkCard;
    else if (layer != nullptr && strcmp(static_cast<const char*>(layer), "false") == 0)
        part = kQVEngineChunkBackground;
    // An id leads to the control whatever the layer says; the part is used for names and numbers
    // alone.
    if (by_id) {
        char* end = nullptr;
        unsigned long id = strtoul(text, &end, 10);
        // The whole text has to be a number: "12" gives 12, "12a" stops before its end and "abc"
        // yields no digits, so both of these give null. Where unsigned long is wider than 32 bits,
        // the limit keeps the cast from cutting a large id down to some other control's.
        if (end == text || *end != '\0' || id > 0xFFFFFFFFul) return nullptr;
        return card->FindControlById(type, uint32_t(id));
    }
    // Numbers are not parsed here: "3" becomes a name like any other text, and the card's lookup
    // takes either.
    QVAutoName name;
    if (!NameOf(text, utf8, name.Out())) return nullptr;
    return card->FindControlByNameOrNumber(type, name, part);
}

QVControl* FindField(const void* which, const void* layer, bool by_id, bool utf8)
{
    return FindControl(kQVObjectTypeField, which, layer, by_id, utf8);
}

// Slots 14-16 and 38-40: an image of the current card redrawn; slot 16
// takes an id, or any chunk naming an image.
char* RedrawImage(const void* which, const void* layer, bool by_chunk, bool utf8, int* r_code)
{
    const char* text = static_cast<const char*>(which);
    QVControl* image = nullptr;
    // With by_chunk set, text that begins with a digit, such as "1042", goes to FindControl as an
    // id, and other text is resolved as a chunk. Without it the text is a name or number in the
    // given layer.
    if (!by_chunk || (text != nullptr && text[0] >= '0' && text[0] <= '9')) {
        image = FindControl(kQVObjectTypeImage, which, layer, by_chunk, utf8);
    } else if (QVExecContext* context = Calling()) {
        QVAutoString chunk;
        QVChunk reference;
        QVObject* object = nullptr;
        uint32_t part_id = 0;
        // The chunk has to name an image. The type test refuses other objects, and the cast to a
        // control depends on it.
        if (TextOf(text, utf8, chunk.Out())
            && QVChunk::ResolveObjectText(*context, chunk, reference, object, part_id)
            && object != nullptr && object->GetType() == kQVObjectTypeImage)
            image = static_cast<QVControl*>(object);
        // Resolving can leave an error status in the calling handler's context. It is put back to
        // normal so that a chunk naming nothing fails this callback and not the script around it.
        context->SetStatus(kQVExecStatusNormal);
        QVErrorReset();
    }
    if (image == nullptr) return Fail(r_code);
    image->InvalidateAll();
    return Succeed(r_code);
}

char* GetFieldText(const void* which, const void* layer, bool by_id, bool utf8, int* r_code)
{
    QVControl* field = FindField(which, layer, by_id, utf8);
    QVAutoString text;
    if (field == nullptr || !QVObjectTreeServicesGet().read_object_text(*field, 0, text.Out())) {
        QVErrorReset();
        return Fail(r_code);
    }
    // As with variables, the string is the library's to free.
    char* answer = CStringOf(text, utf8);
    return answer != nullptr ? Succeed(r_code, answer) : Fail(r_code);
}

char* SetFieldText(
    const void* which, const void* layer, const void* value, bool by_id, bool utf8, int* r_code)
{
    QVControl* field = FindField(which, layer, by_id, utf8);
    QVAutoString text;
    if (field == nullptr || !TextOf(static_cast<const char*>(value), utf8, text.Out())
        || !QVObjectTreeServicesGet().set_object_text(*field, 0, text)) {
        QVErrorReset();
        return Fail(r_code);
    }
    return Succeed(r_code);
}

// Slots 55 and 56: text converted between native and UTF-8, temporary.
char* Convert(const void* text, bool from_utf8, int* r_code)
{
    // The flag names the encoding of the input, and the output takes the other one. Unlike the
    // strings of the variable and field slots, the answer is lent, so a library that needs it
    // after the handler returns has to copy it.
    QVAutoString string;
    if (!TextOf(static_cast<const char*>(text), from_utf8, string.Out())) return Fail(r_code);
    char* answer = CStringOf(string, !from_utf8);
    return answer != nullptr ? Succeed(r_code, Temporary(answer)) : Fail(r_code);
}

// The handle written back is the engine's library object, not the platform's. LookupSymbol and
// LibraryPath take it, and the library keeps its reference until it passes the handle to
// ReleaseLibrary.
char* LoadNativeLibrary(const void* path, const void* r_handle, int* r_code)
{
    QVAutoString text;
    if (r_handle == nullptr || !TextOf(static_cast<const char*>(path), true, text.Out()))
        return Fail(r_code);
    QVSLibraryRef library = nullptr;
    // The path is tried as given, then with "./" before it, so "tools.so" is tried again as
    // "./tools.so". The first error is cleared so that it does not outlast a second try that
    // works.
    if (!QVSLibraryCreateWithPath(text, &library)) {
        QVErrorReset();
        QVAutoString relative;
        if (!QVStringFormat(relative.Out(), "./%@", text.Get())
            || !QVSLibraryCreateWithPath(relative, &library)) {
            QVErrorReset();
            return Fail(r_code);
        }
    }
    *static_cast<void**>(const_cast<void*>(r_handle)) = library;
    return Succeed(r_code);
}

// Slot 0: the default stack's external idle callback, called from each
// "idle" of that stack; a later call replaces it. The functions by stack.
struct IdleFunction {
    // A handle and not a pointer, so that a stack that is gone reads as null and its entry can be
    // recognized and dropped.
    QVObjectHandle stack;
    void (*function)(void);
};
// Holds at most one entry for a stack, since Slot0 removes the old one before it adds the new.
std::vector<IdleFunction> s_idleFunctions;

// Slot0 sets this as the stack's idle callback. A stack with no entry is passed over quietly, as
// happens once QVExternalV0Finalize has emptied the list.
void CallIdleFunction(QVStack& stack)
{
    for (const IdleFunction& entry : s_idleFunctions)
        if (entry.stack.GetObject() == &stack) {
            // The function may itself call slot 0 and change the list; returning at once keeps the
            // loop from touching an entry that has moved.
            entry.function();
            return;
        }
}

// There is no result code in this slot's signature, so a missing default stack or a null function
// is ignored without word to the library. A null function does not remove the one already set.
char* Slot0(void (*function)(void))
{
    auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    if (stack == nullptr || function == nullptr) return nullptr;
    // Entries of stacks that went are dropped as a new one comes.
    std::erase_if(s_idleFunctions, [stack](const IdleFunction& entry) {
        return entry.stack.GetObject() == nullptr || entry.stack.GetObject() == stack;
    });
    s_idleFunctions.push_back({ QVObjectHandle(stack), function });
    stack->SetIdleCallback(CallIdleFunction);
    return nullptr;
}

// Slot 2: the engine's idle interval in milliseconds.
char* Slot2(int milliseconds)
{
    // A negative interval becomes 0 before the cast, which would turn -1 into 4294967295
    // milliseconds.
    g_properties.idle_rate = uint32_t(milliseconds < 0 ? 0 : milliseconds);
    return nullptr;
}

// Stands in the table where a slot has no operation, so that a library calling it gets code 1 and
// null instead of jumping to an invalid address.
char* Unsupported(const void*, const void*, const void*, int* r_code)
{
    return Fail(r_code);
}

// Gives the operations one signature, three addresses and a result code, whatever they need; the
// void casts keep compilers quiet about unused arguments. The body is a single macro argument, so
// a comma in it has to stand inside parentheses: braces do not shield it, and a declaration like
// "int x, y;" would not compile.
#define QV_SLOT(name, body)                                                                        \
    char* name(const void* a, const void* b, const void* c, int* r_code)                           \
    {                                                                                              \
        (void)a;                                                                                   \
        (void)b;                                                                                   \
        (void)c;                                                                                   \
        body                                                                                       \
    }

// These adapters fix the flags for encoding and lookup, so that slots differing in nothing else
// share one function. UTF8Native means names and keys in UTF-8 but values in native text. The
// array adapters take their record from the third argument and ignore the second.
QV_SLOT(ExecuteNative, return Execute(a, false, r_code);)
QV_SLOT(ExecuteUTF8, return Execute(a, true, r_code);)
QV_SLOT(EvaluateNative, return Evaluate(a, false, r_code);)
QV_SLOT(EvaluateUTF8, return Evaluate(a, true, r_code);)
QV_SLOT(GetGlobalNative, return GetGlobal(a, false, r_code);)
QV_SLOT(GetGlobalUTF8, return GetGlobal(a, true, r_code);)
QV_SLOT(SetGlobalNative, return SetGlobal(a, b, false, r_code);)
QV_SLOT(SetGlobalUTF8, return SetGlobal(a, b, true, r_code);)
QV_SLOT(GetVariableNative, return GetVariable(a, false, r_code);)
QV_SLOT(GetVariableUTF8, return GetVariable(a, true, r_code);)
QV_SLOT(SetVariableNative, return SetVariable(a, b, false, r_code);)
QV_SLOT(SetVariableUTF8, return SetVariable(a, b, true, r_code);)
QV_SLOT(GetFieldByNameNative, return GetFieldText(a, b, false, false, r_code);)
QV_SLOT(GetFieldByIdNative, return GetFieldText(a, b, true, false, r_code);)
QV_SLOT(SetFieldByNameNative, return SetFieldText(a, b, c, false, false, r_code);)
QV_SLOT(SetFieldByIdNative, return SetFieldText(a, b, c, true, false, r_code);)
QV_SLOT(GetFieldByNameUTF8, return GetFieldText(a, b, false, true, r_code);)
QV_SLOT(GetFieldByIdUTF8, return GetFieldText(a, b, true, true, r_code);)
QV_SLOT(SetFieldByNameUTF8, return SetFieldText(a, b, c, false, true, r_code);)
QV_SLOT(SetFieldByIdUTF8, return SetFieldText(a, b, c, true, true, r_code);)
QV_SLOT(RedrawImageNative, return RedrawImage(a, b, false, false, r_code);)
QV_SLOT(RedrawImageByChunkNative, return RedrawImage(a, b, true, false, r_code);)
QV_SLOT(RedrawImageUTF8, return RedrawImage(a, b, false, true, r_code);)
QV_SLOT(RedrawImageByChunkUTF8, return RedrawImage(a, b, true, true, r_code);)
QV_SLOT(GetElementNative, return GetElement(a, b, c, false, false, r_code);)
QV_SLOT(GetElementUTF8, return GetElement(a, b, c, true, true, r_code);)
QV_SLOT(GetElementUTF8Native, return GetElement(a, b, c, true, false, r_code);)
QV_SLOT(SetElementNative, return SetElement(a, b, c, false, false, r_code);)
QV_SLOT(SetElementUTF8, return SetElement(a, b, c, true, true, r_code);)
QV_SLOT(SetElementUTF8Native, return SetElement(a, b, c, true, false, r_code);)
QV_SLOT(GetArrayNative, return GetArray(a, c, false, false, r_code);)
QV_SLOT(GetArrayUTF8, return GetArray(a, c, true, true, r_code);)
QV_SLOT(GetArrayUTF8Native, return GetArray(a, c, true, false, r_code);)
QV_SLOT(SetArrayNative, return SetArray(a, c, false, false, r_code);)
QV_SLOT(SetArrayUTF8, return SetArray(a, c, true, true, r_code);)
QV_SLOT(SetArrayUTF8Native, return SetArray(a, c, true, false, r_code);)
QV_SLOT(NativeToUTF8, return Convert(a, false, r_code);)
QV_SLOT(UTF8ToNative, return Convert(a, true, r_code);)
QV_SLOT(LoadLibrarySlot, return LoadNativeLibrary(a, b, r_code);)
QV_SLOT(ReleaseLibrary, {
    QVValueRelease(static_cast<QVValueRef>(const_cast<void*>(a)));
    return Succeed(r_code);
})
QV_SLOT(LookupSymbol, {
    QVAutoString name;
    if (a == nullptr || c == nullptr || !TextOf(static_cast<const char*>(b), true, name.Out()))
        return Fail(r_code);
    void* symbol = QVSLibraryLookupSymbol(static_cast<QVSLibraryRef>(const_cast<void*>(a)), name);
    if (symbol == nullptr) return Fail(r_code);
    *static_cast<void**>(const_cast<void*>(c)) = symbol;
    return Succeed(r_code);
})
QV_SLOT(LibraryPath, {
    QVAutoString path;
    if (a == nullptr
        || !QVSLibraryCopyNativePath(
            static_cast<QVSLibraryRef>(const_cast<void*>(a)), path.Out())) {
        QVErrorReset();
        return Fail(r_code);
    }
    char* answer = CStringOf(path, true);
    return answer != nullptr ? Succeed(r_code, answer) : Fail(r_code);
})

// Slots 23-25: run-loop actions the library adds and drops (the same
// callback and context counted again), and one pass of the event wait.
QV_SLOT(AddAction, {
    QVScreen* screen = QVScreenGet();
    QVRunloopAction* action = nullptr;
    if (screen == nullptr || a == nullptr || c == nullptr
        || !screen->AddRunloopAction(reinterpret_cast<QVRunloopCallback>(const_cast<void*>(a)),
            const_cast<void*>(b), action))
        return Fail(r_code);
    *static_cast<void**>(const_cast<void*>(c)) = action;
    return Succeed(r_code);
})
QV_SLOT(RemoveAction, {
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || a == nullptr) return Fail(r_code);
    screen->RemoveRunloopAction(static_cast<QVRunloopAction*>(const_cast<void*>(a)));
    return Succeed(r_code);
})
QV_SLOT(WaitForEvent, {
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return Fail(r_code);
    screen->Wait(60.0, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent);
    return Succeed(r_code);
})

// Slots 26 and 27: a rectangle (x, y, width, height as 32-bit integers,
// written back in place) between a stack's card coordinates and the screen's
// pixels, for the window a handle names: the platform's handle or the
// stack's windowId.
QVStack* StackOfWindow(uintptr_t handle)
{
    QVStackList& stacks = QVOpenStacks();
    // Stacks are counted from 1, and the first null ends the search.
    for (uint32_t number = 1;; ++number) {
        QVStack* stack = stacks.GetNthStack(number);
        if (stack == nullptr)
            return nullptr;
        const QVStackWindowRecord* window = stack->GetWindow();
        // Stacks without a window record are passed over. A zero handle is refused so that it
        // cannot match a field that is zero.
        if (window != nullptr && handle != 0 && (window->native == handle || window->id == handle))
            return stack;
    }
}

// QVRectangle holds 16-bit parts, so values are held to the range instead of wrapping: an x of
// 40000 becomes 32767 and a width of 70000 becomes 65535. The comparisons use 64 bits, where
// signed and unsigned 32-bit values both fit.
QVRectangle ClampedRectangle(const QVGIntegerRectangle& bounds)
{
    auto clamp = [](int64_t value, int64_t low, int64_t high) {
        return value < low ? low : (value > high ? high : value);
    };
    return { int16_t(clamp(bounds.x, INT16_MIN, INT16_MAX)),
        int16_t(clamp(bounds.y, INT16_MIN, INT16_MAX)),
        uint16_t(clamp(bounds.width, 0, UINT16_MAX)), uint16_t(clamp(bounds.height, 0, UINT16_MAX)) };
}

// Works through three spaces: card coordinates, the window's logical coordinates and the screen's
// pixels. The view transform links the first two and QVScreen the last two, so the directions take
// the same steps in opposite order. The rectangle is overwritten at the very end, so a failure
// leaves it unchanged.
char* MapWindowRect(const void* handle, const void* rect_address, bool to_screen, int* r_code)
{
    QVStack* stack = StackOfWindow(reinterpret_cast<uintptr_t>(handle));
    auto* rect = static_cast<int32_t*>(const_cast<void*>(rect_address));
    if (stack == nullptr || rect == nullptr)
        return Fail(r_code);
    QVScreen* screen = QVScreenGet();
    QVGAffineTransform transform = stack->GetViewTransform();
    QVRectangle mapped;
    if (to_screen) {
        QVGRectangle card { float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3]) };
        // With a view transform that doubles, the card rectangle 10, 20, 30, 40 becomes 20, 40,
        // 60, 80 here.
        QVRectangle logical = ClampedRectangle(
            QVGRectangleGetIntegerBounds(QVGAffineTransformMapRect(transform, card)));
        // Remains the answer when there is no screen to convert with.
        mapped = logical;
        if (screen != nullptr)
            screen->LogicalToScreenRect(mapped, logical);
    } else {
        // A negative width or height becomes 0 before the cast to unsigned, which would make a
        // huge size of it.
        QVGIntegerRectangle given { rect[0], rect[1], uint32_t(std::max(rect[2], 0)),
            uint32_t(std::max(rect[3], 0)) };
        QVRectangle logical = ClampedRectangle(given);
        if (screen != nullptr)
            screen->ScreenToLogicalRect(logical, ClampedRectangle(given));
        QVGAffineTransform inverse;
        // A transform that flattens the card, such as a scale of 0, has no inverse, and no card
        // rectangle can be given.
        if (!QVGAffineTransformInvert(transform, inverse))
            return Fail(r_code);
        QVGRectangle view { float(logical.x), float(logical.y), float(logical.width),
            float(logical.height) };
        mapped = ClampedRectangle(
            QVGRectangleGetIntegerBounds(QVGAffineTransformMapRect(inverse, view)));
    }
    rect[0] = mapped.x;
    rect[1] = mapped.y;
    rect[2] = mapped.width;
    rect[3] = mapped.height;
    return Succeed(r_code);
}

// The first argument is the window handle itself, passed in the place of an address; it is not
// dereferenced.
QV_SLOT(CardRectToScreen, return MapWindowRect(a, b, true, r_code);)
QV_SLOT(ScreenRectToCard, return MapWindowRect(a, b, false, r_code);)

// The callback table: slot by slot, the operations built; the others
// answer failure.
void* s_callbacks[QV_EXTERNAL_V0_SLOT_COUNT + 1];

// The loop gives each slot an answer first, so a slot left out below, such as 54, reports failure.
// Slot 1 is null, and so is index 58, which ends the table. The table is shared by the libraries,
// and filling it again writes the same values.
void FillCallbacks()
{
    for (void*& slot : s_callbacks)
        slot = reinterpret_cast<void*>(&Unsupported);
    s_callbacks[0] = reinterpret_cast<void*>(&Slot0);
    s_callbacks[1] = nullptr;
    s_callbacks[2] = reinterpret_cast<void*>(&Slot2);
    s_callbacks[3] = reinterpret_cast<void*>(&ExecuteNative);
    s_callbacks[4] = reinterpret_cast<void*>(&ExecuteNative);
    s_callbacks[5] = reinterpret_cast<void*>(&EvaluateNative);
    s_callbacks[6] = reinterpret_cast<void*>(&GetGlobalNative);
    s_callbacks[7] = reinterpret_cast<void*>(&SetGlobalNative);
    // Slots 8 and 9 share one function, as do 11 and 12, 14 and 15 and their UTF-8 forms, because
    // the lookup takes a name or a number in the same text.
    s_callbacks[8] = reinterpret_cast<void*>(&GetFieldByNameNative);
    s_callbacks[9] = reinterpret_cast<void*>(&GetFieldByNameNative);
    s_callbacks[10] = reinterpret_cast<void*>(&GetFieldByIdNative);
    s_callbacks[11] = reinterpret_cast<void*>(&SetFieldByNameNative);
    s_callbacks[12] = reinterpret_cast<void*>(&SetFieldByNameNative);
    s_callbacks[13] = reinterpret_cast<void*>(&SetFieldByIdNative);
    s_callbacks[14] = reinterpret_cast<void*>(&RedrawImageNative);
    s_callbacks[15] = reinterpret_cast<void*>(&RedrawImageNative);
    s_callbacks[16] = reinterpret_cast<void*>(&RedrawImageByChunkNative);
    s_callbacks[17] = reinterpret_cast<void*>(&GetVariableNative);
    s_callbacks[18] = reinterpret_cast<void*>(&SetVariableNative);
    s_callbacks[19] = reinterpret_cast<void*>(&GetElementNative);
    s_callbacks[20] = reinterpret_cast<void*>(&SetElementNative);
    s_callbacks[21] = reinterpret_cast<void*>(&GetArrayNative);
    s_callbacks[22] = reinterpret_cast<void*>(&SetArrayNative);
    s_callbacks[23] = reinterpret_cast<void*>(&AddAction);
    s_callbacks[24] = reinterpret_cast<void*>(&RemoveAction);
    s_callbacks[25] = reinterpret_cast<void*>(&WaitForEvent);
    s_callbacks[26] = reinterpret_cast<void*>(&CardRectToScreen);
    s_callbacks[27] = reinterpret_cast<void*>(&ScreenRectToCard);
    // Slots 28 to 42 are the UTF-8 forms of 4 to 18, each 24 higher: field text by id is slot 10
    // for native text and slot 34 for UTF-8. Slots 43 to 50 then come in pairs, the first with
    // UTF-8 values and the second with native ones.
    s_callbacks[28] = reinterpret_cast<void*>(&ExecuteUTF8);
    s_callbacks[29] = reinterpret_cast<void*>(&EvaluateUTF8);
    s_callbacks[30] = reinterpret_cast<void*>(&GetGlobalUTF8);
    s_callbacks[31] = reinterpret_cast<void*>(&SetGlobalUTF8);
    s_callbacks[32] = reinterpret_cast<void*>(&GetFieldByNameUTF8);
    s_callbacks[33] = reinterpret_cast<void*>(&GetFieldByNameUTF8);
    s_callbacks[34] = reinterpret_cast<void*>(&GetFieldByIdUTF8);
    s_callbacks[35] = reinterpret_cast<void*>(&SetFieldByNameUTF8);
    s_callbacks[36] = reinterpret_cast<void*>(&SetFieldByNameUTF8);
    s_callbacks[37] = reinterpret_cast<void*>(&SetFieldByIdUTF8);
    s_callbacks[38] = reinterpret_cast<void*>(&RedrawImageUTF8);
    s_callbacks[39] = reinterpret_cast<void*>(&RedrawImageUTF8);
    s_callbacks[40] = reinterpret_cast<void*>(&RedrawImageByChunkUTF8);
    s_callbacks[41] = reinterpret_cast<void*>(&GetVariableUTF8);
    s_callbacks[42] = reinterpret_cast<void*>(&SetVariableUTF8);
    s_callbacks[43] = reinterpret_cast<void*>(&GetElementUTF8);
    s_callbacks[44] = reinterpret_cast<void*>(&GetElementUTF8Native);
    s_callbacks[45] = reinterpret_cast<void*>(&SetElementUTF8);
    s_callbacks[46] = reinterpret_cast<void*>(&SetElementUTF8Native);
    s_callbacks[47] = reinterpret_cast<void*>(&GetArrayUTF8);
    s_callbacks[48] = reinterpret_cast<void*>(&GetArrayUTF8Native);
    s_callbacks[49] = reinterpret_cast<void*>(&SetArrayUTF8);
    s_callbacks[50] = reinterpret_cast<void*>(&SetArrayUTF8Native);
    s_callbacks[51] = reinterpret_cast<void*>(&LoadLibrarySlot);
    s_callbacks[52] = reinterpret_cast<void*>(&ReleaseLibrary);
    s_callbacks[53] = reinterpret_cast<void*>(&LookupSymbol);
    s_callbacks[55] = reinterpret_cast<void*>(&NativeToUTF8);
    s_callbacks[56] = reinterpret_cast<void*>(&UTF8ToNative);
    s_callbacks[57] = reinterpret_cast<void*>(&LibraryPath);
    s_callbacks[QV_EXTERNAL_V0_SLOT_COUNT] = nullptr;
}

// The security queries: disk, network, and the process category where the
// interface would answer yes to anything.
int QueryDisk(const char*)
{
    return QVSecurityCanAccessDisk() ? 1 : 0;
}

int QueryNetwork(const char*)
{
    // The host is not looked at: the network is allowed or refused as a whole, so the answer is
    // the same for each host.
    return QVSecurityCanAccessNetwork() ? 1 : 0;
}

int QueryProcess(const char*)
{
    // The mask holds what is forbidden, one bit to a category, so a clear bit means yes. A
    // category numbered 2 would be tested with 1 shifted left by 2, which is 4.
    return (QVSecurityRestrictions & (1u << kQVSecurityProcess)) == 0 ? 1 : 0;
}

// A library picks a query by its position, so the order is fixed. As the queries ignore the host,
// the same three functions serve native and UTF-8 hosts.
QVExternalV0SecurityQuery s_security[6]
    = { QueryDisk, QueryNetwork, QueryProcess, QueryDisk, QueryNetwork, QueryProcess };

// Handed to the library so that memory the engine took with malloc returns to the same C runtime.
// Strings lent through Temporary must not come here, since Handle frees those.
void EngineFree(void* memory)
{
    free(memory);
}

// ---- the external ---------------------------------------------------------

class QVExternalV0 : public QVExternal {
public:
    // Keeps the library and nothing more. Prepare or Adopt has to supply the table before Handle
    // is called, as Handle uses it without a test.
    explicit QVExternalV0(QVSLibraryRef library)
        : QVExternal(library)
    {
    }

    const char* GetName() const override { return m_name != nullptr ? m_name : ""; }

    QVExternalHandlerType GetHandlerType(uint32_t index) const override
    {
        return Letter(index) == 'C' ? kQVExternalCommand : kQVExternalFunction;
    }

    bool ListHandlers(ListCallback callback, void* context) const override
    {
        // No table counts as an empty list, not as a failure; false means that the callback
        // stopped the listing. The index passed along is the entry's place in the table, the same
        // that Handle takes.
        if (m_table == nullptr) return true;
        for (uint32_t i = 0; !IsEnd(i); ++i) {
            // An uppercase entry gives way to a lowercase one of the same name.
            if (!IsUTF8(i) && HasUTF8Twin(i)) continue;
            if (!callback(context, GetHandlerType(i), m_table[i].name, i)) return false;
        }
        return true;
    }

    QVExecStatus Handle(
        QVObject* target, QVHandlerKind kind, uint32_t index, QVParameter* parameters) override;

    bool Prepare() override
    {
        // The version goes first, so the library can know it when it fills in its table. This
        // function, configureSecurity and shutdownXtable are optional; a library without getXtable
        // is refused.
        if (auto set_version
            = reinterpret_cast<QVExternalV0SetVersion>(Symbol("setExternalInterfaceVersion")))
            set_version(QV_EXTERNAL_V0_VERSION);
        auto get_table = reinterpret_cast<QVExternalV0GetTable>(Symbol("getXtable"));
        if (get_table == nullptr) return false;
        // Has to come before the next call, as the library gets the table's address there and may
        // copy from it at once.
        FillCallbacks();
        get_table(s_callbacks, EngineFree, &m_name, &m_table, &m_free);
        if (auto configure
            = reinterpret_cast<QVExternalV0ConfigureSecurity>(Symbol("configureSecurity")))
            configure(s_security);
        m_shutdown = reinterpret_cast<QVExternalV0Shutdown>(Symbol("shutdownXtable"));
        return true;
    }

    bool Initialize() override { return true; }

    // Does Prepare's part for a handler table that comes without a library. The free and shutdown
    // functions stay null, so Handle leaves results of such a table unfreed and Finalize calls
    // nothing.
    void Adopt(const char* name, QVExternalV0Entry* table)
    {
        m_name = name;
        m_table = table;
        m_useCount = 1;
    }

    void Finalize() override
    {
        if (m_shutdown != nullptr) m_shutdown();
    }

private:
    bool IsEnd(uint32_t index) const
    {
        // A null name ends the table as well as an empty one.
        return m_table[index].name == nullptr || m_table[index].name[0] == '\0';
    }
    char Letter(uint32_t index) const
    {
        const char* type = m_table[index].type;
        // An entry without a type counts as a function, and IsUTF8 has it exchange native text.
        char letter = type != nullptr ? type[0] : 'F';
        // Brings both encodings to one letter for comparing: "c" is 99, and 99 - 97 + 65 gives 67,
        // which is "C".
        return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
    }
    bool IsUTF8(uint32_t index) const
    {
        const char* type = m_table[index].type;
        return type != nullptr && type[0] >= 'a' && type[0] <= 'z';
    }
    bool HasUTF8Twin(uint32_t index) const
    {
        // The whole table is searched, since the twin may stand before or after the entry. Names
        // have to match exactly: "open" and "Open" are no twins, and both are listed.
        for (uint32_t i = 0; !IsEnd(i); ++i)
            if (i != index && IsUTF8(i) && strcmp(m_table[i].name, m_table[index].name) == 0)
                return true;
        return false;
    }

    // This and the table are the pointers the library gave, not copies, so the library has to stay
    // loaded while they are used.
    const char* m_name { nullptr };
    QVExternalV0Entry* m_table { nullptr };
    QVExternalFreeFunction m_free { nullptr };
    QVExternalV0Shutdown m_shutdown { nullptr };
};

QVExecStatus QVExternalV0::Handle(
    QVObject* target, QVHandlerKind kind, uint32_t index, QVParameter* parameters)
{
    char wanted = kind == kQVHandlerKindFunction ? 'F' : 'C';
    // An entry of the other kind is turned away before any parameter is evaluated, so the refusal
    // has no side effects.
    if (Letter(index) != wanted) return kQVExecStatusNotHandled;
    bool utf8 = IsUTF8(index);
    // Parameters and the result need a context even when no script handler runs; this one, made
    // for the target, serves then.
    QVExecContext own(target, nullptr, nullptr);
    QVExecContext& context = Calling() != nullptr ? *Calling() : own;

    std::vector<char*> arguments;
    auto free_arguments = [&arguments]() {
        for (char* argument : arguments)
            free(argument);
    };
    for (QVParameter* parameter = parameters; parameter != nullptr;
         parameter = parameter->GetNext()) {
        QVValueRef value = nullptr;
        if (!parameter->GetValue(context, value)) {
            free_arguments();
            return kQVExecStatusError;
        }
        QVAutoValueRef held(value);
        QVAutoString text;
        // An array has no text of its own and arrives as the empty string. A handler that wants
        // its elements asks for them through the array slots by the variable's name.
        bool is_array = QVValueGetTypeCode(value) == kQVValueTypeCodeArray;
        if (!is_array && !context.ConvertToString(value, text.Out())) {
            QVErrorReset();
            free_arguments();
            return kQVExecStatusError;
        }
        char* argument = CStringOf(is_array ? kQVEmptyString : text.Get(), utf8);
        if (argument == nullptr) {
            free_arguments();
            context.ThrowOutOfMemory();
            return kQVExecStatusError;
        }
        arguments.push_back(argument);
    }

    std::vector<char*> temporaries;
    // A handler can run script text that calls another external and so comes back here. The outer
    // list is put aside and restored after the call, so the inner call frees its own strings and
    // the outer handler's stay valid.
    std::vector<char*>* saved = s_temporaries;
    s_temporaries = &temporaries;
    char* result = nullptr;
    int pass = 0;
    int error = 0;
    m_table[index].handler(arguments.data(), int(arguments.size()), &result, &pass, &error);
    s_temporaries = saved;
    // Lent strings end here, before the result is read, so a handler must return memory of its own
    // as the result.
    for (char* text : temporaries)
        free(text);
    free_arguments();

    QVAutoString text;
    if (result != nullptr) {
        // The text is copied before the library frees its buffer. A result that does not decode
        // becomes the empty string and still counts as given; a null pointer is the sign for none.
        if (!TextOf(result, utf8, text.Out())) QVStringCopy(kQVEmptyString, text.Out());
        if (m_free != nullptr) m_free(result);
    }
    // The error flag is looked at before the pass flag and wins over it. The result text then goes
    // into the error instead of becoming the script's result.
    if (error != 0) {
        context.Throw(kQVExecErrorExternalHandlerFailed,
            text.Get() != nullptr ? static_cast<QVValueRef>(text.Get()) : kQVEmptyString);
        return kQVExecStatusError;
    }
    // Without a result the old one is cleared, so that a script does not take an earlier result
    // for this handler's.
    if (text.Get() != nullptr)
        context.SetResult(text);
    else
        context.ClearResult();
    // A handler that passes the message on has still set or cleared the result by now.
    return pass != 0 ? kQVExecStatusPass : kQVExecStatusNormal;
}

} // namespace

void QVExternalV0Finalize()
{
    // Drops the pointers into library code. Stacks may still have CallIdleFunction set; it then
    // finds no entry and does nothing.
    s_idleFunctions.clear();
}

// Makes the object alone; Prepare has to succeed before it can handle anything. When memory runs
// out the answer is null, as this form of new does not throw.
QVExternal* QVExternalV0Create(QVSLibraryRef library)
{
    return new (std::nothrow) QVExternalV0(library);
}

// The base class gets no library here. The name and table are not copied, so they have to outlive
// the external.
QVExternal* QVExternalV0CreateWithTable(const char* name, QVExternalV0Entry* table)
{
    auto* external = new (std::nothrow) QVExternalV0(nullptr);
    if (external != nullptr) external->Adopt(name, table);
    return external;
}
