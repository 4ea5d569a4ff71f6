// Script variables, containers, the global list and the engine's own
// variables.

#include "QVVariable.h"

#include "QVAutoValue.h"
#include "QVContainer.h"
#include "QVDebugger.h"
#include "QVExecContext.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVSecurity.h"
#include "QVVarRef.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Head of the linked list that owns the globals, newest first. The map below holds the same
// pointers without owning them, so a global has to be entered in both and freed only through the
// list.
QVVariable* s_globals = nullptr;
// The global of each name by its caseless key: globals are made and found
// by name whenever a script declares one, so a lookup must not walk them.
std::unordered_map<QVNameRef, QVVariable*> s_globalsByName;
// Neither this nor the next pointer owns its variable: both are made as globals, so the global
// list frees them and finalising only forgets them here.
QVVariable* s_messageBox = nullptr;
QVVariable* s_each = nullptr;

// A change that failed has left the value as it was; memory that ran out is
// the statement's execution error, so that a script sees it (and "try"
// catches it).
bool FailChange(QVExecContext& context)
{
    // Peeking leaves the error pending so that its type can be tested. Running out of memory is
    // passed on to the context and other errors are dropped, and the reset clears the pending
    // error in both cases. The result is false throughout, so callers can return it directly.
    QVErrorRef pending = QVErrorPeek();
    if (pending != nullptr && QVValueGetTypeInfo(pending) == kQVOutOfMemoryErrorTypeInfo)
        context.ThrowOutOfMemory();
    QVErrorReset();
    return false;
}

// The name's text as UTF-8, for the environment.
std::string NameToUtf8(QVStringRef string, uint32_t skip)
{
    // Skip counts bytes dropped from the front: with 1, "$HOME" gives "HOME". A text no longer
    // than the skip gives an empty string, and so does a failed conversion, whose error is cleared
    // here; callers cannot tell the two apart.
    std::string out;
    char* cstring = nullptr;
    if (!QVStringConvertToUTF8String(string, &cstring)) {
        QVErrorReset();
        return out;
    }
    size_t length = strlen(cstring);
    if (skip < length) out.assign(cstring + skip, length - skip);
    QVMemoryDeallocate(cstring);
    return out;
}

bool IsDigit(QVChar c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QVVariable::QVVariable(QVNameRef name)
    : m_name(name == nullptr ? nullptr : QVValueRetain(name))
{
}

QVVariable* QVVariable::Create(QVNameRef name)
{
    return new (std::nothrow) QVVariable(name);
}

QVVariable::~QVVariable()
{
    QVExecValueRelease(m_value);
    QVValueRelease(m_name);
}

// The reference returned is borrowed: the variable keeps it, and it holds only until the value
// changes. An unset variable reads as the empty string, so callers that must tell unset from empty
// test for that first.
QVValueRef QVVariable::GetValueRef()
{
    if (m_value.type == kQVExecValueTypeNone)
        return m_value.valueRef != nullptr ? m_value.valueRef : kQVEmptyString;
    return QVExecValueBoxInPlace(m_value);
}

// Gives a borrowed element, or null when the value is not an array or the path leads nowhere.
// Callers depend on that null to tell an absent element from an empty one; with no keys the result
// is the whole value instead.
QVValueRef QVVariable::GetValueAtPath(const QVArrayKey* path, uint32_t count, bool case_sensitive)
{
    if (count == 0) return GetValueRef();
    if (!QVExecValueTypeIsValueRef(m_value.type) || m_value.valueRef == nullptr
        || QVValueGetTypeCode(m_value.valueRef) != kQVValueTypeCodeArray)
        return nullptr;
    QVValueRef element = nullptr;
    if (!QVArrayFetchValueOnKeyPath(
            static_cast<QVArrayRef>(m_value.valueRef), case_sensitive, path, count, &element))
        return nullptr;
    return element;
}

// The reading counterpart of GetValueAtPath, but the result belongs to the caller. For an element,
// r_value is overwritten without being released, so it must not hold a reference on entry.
void QVVariable::EvalAtPath(
    QVExecContext& context, const QVArrayKey* path, uint32_t count, QVExecValue& r_value)
{
    if (count == 0) {
        QVExecValueCopy(m_value, r_value);
        return;
    }
    // A number the array holds in its entry comes out as the number itself.
    QVValueRef element = nullptr;
    double real = 0;
    if (QVExecValueTypeIsValueRef(m_value.type) && m_value.valueRef != nullptr
        && QVValueGetTypeCode(m_value.valueRef) == kQVValueTypeCodeArray
        && QVArrayFetchElementOnKeyPath(static_cast<QVArrayRef>(m_value.valueRef),
            context.IsCaseSensitive(), path, count, &element, &real)
        && element == nullptr) {
        r_value.doubleValue = real;
        r_value.type = kQVExecValueTypeDouble;
        return;
    }
    // An absent element, or a value that is no array, reads as the empty string and not as an
    // error. The extra reference is the caller's to release.
    r_value.valueRef = QVValueRetain(element != nullptr ? element : kQVEmptyString);
    r_value.type = element != nullptr ? kQVExecValueTypeValue : kQVExecValueTypeString;
}

bool QVVariable::SetValue(QVValueRef value)
{
    // The new reference is taken before the old value is given up, so setting a variable to the
    // value it already holds cannot free that value halfway. Nothing is synchronised here; the
    // callers that take a context do that afterwards.
    QVExecValue copy = QVExecValueFromValue(QVValueRetain(value));
    QVExecValueMove(copy, m_value);
    m_isLiteral = false;
    return true;
}

// Must run before any change to an array in place. An array is used as it stands only when it is
// mutable and held once: if two variables share one array, its count is 2, and the one being
// changed gets its own copy while the other keeps the old contents.
bool QVVariable::EnsureMutableArray()
{
    if (m_value.type != kQVExecValueTypeNone && QVExecValueTypeIsValueRef(m_value.type)
        && QVValueGetTypeCode(m_value.valueRef) == kQVValueTypeCodeArray) {
        auto array = static_cast<QVArrayRef>(m_value.valueRef);
        if (QVArrayIsMutable(array) && QVValueGetRetainCount(array) == 1) return true;
        QVArrayRef copy = nullptr;
        if (!QVArrayMutableCopy(array, &copy)) return false;
        QVValueRelease(array);
        m_value.valueRef = copy;
        m_value.type = kQVExecValueTypeArray;
        return true;
    }
    // Any other value is replaced by an empty array, so putting something into x["a"] while x
    // holds "hi" loses the "hi". The array is made before the old value is released, so a failure
    // to make it leaves the variable unchanged.
    QVArrayRef array = nullptr;
    if (!QVArrayCreateMutable(&array)) return false;
    QVExecValueRelease(m_value);
    m_value.valueRef = array;
    m_value.type = kQVExecValueTypeArray;
    m_isLiteral = false;
    return true;
}

bool QVVariable::StoreAtPath(
    QVValueRef value, const QVArrayKey* path, uint32_t count, bool case_sensitive)
{
    if (count == 0) return SetValue(value);
    if (!EnsureMutableArray()) return false;
    // An element gets a copy of the value, whereas a put without keys shares the caller's
    // reference. The local reference to the copy is released whether or not the store succeeded.
    QVValueRef copy = nullptr;
    if (!QVValueCopy(value, &copy)) return false;
    bool stored = QVArrayStoreValueOnKeyPath(
        static_cast<QVArrayRef>(m_value.valueRef), case_sensitive, path, count, copy);
    QVValueRelease(copy);
    return stored;
}

// There are three outcomes. False means the change failed; true with r_done set means the number
// was added; true with r_done clear means this shortcut did not apply, as when the value is no
// array, and the caller has to do the addition the general way.
bool QVVariable::AddToElement(QVExecContext& context, QVArrayKey key, double number, bool& r_done)
{
    r_done = false;
    if (!QVExecValueTypeIsValueRef(m_value.type) || m_value.valueRef == nullptr
        || QVValueGetTypeCode(m_value.valueRef) != kQVValueTypeCodeArray)
        return true;
    if (!EnsureMutableArray()
        || !QVArrayAddRealWithKey(static_cast<QVArrayRef>(m_value.valueRef),
            context.IsCaseSensitive(), key, number, &r_done))
        return FailChange(context);
    return !r_done || Synchronize(context, true);
}

// The new string's only reference passes into the value, so it is not released here. Nothing is
// synchronised, which lets text read from the environment be stored without being written back to
// it.
bool QVVariable::SetCString(const char* cstring)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(cstring, &string)) return false;
    QVExecValue value = QVExecValueFromValue(string);
    QVExecValueMove(value, m_value);
    m_isLiteral = false;
    return true;
}

void QVVariable::SetReal(double number)
{
    // The old value is released while its type still describes it; setting the number or the type
    // first would lose the reference.
    QVExecValueRelease(m_value);
    m_value.doubleValue = number;
    m_value.type = kQVExecValueTypeDouble;
    m_isLiteral = false;
}

// A literal variable stands for its own name: x reads as "x" until something is put into it. The
// flag sets this apart from a variable into which a script really put the name, and it is set even
// when there is no name to hold.
void QVVariable::MakeLiteral()
{
    QVExecValueRelease(m_value);
    if (m_name != nullptr) {
        m_value.valueRef = QVValueRetain(m_name);
        m_value.type = kQVExecValueTypeName;
    }
    m_isLiteral = true;
}

void QVVariable::ClearLiteral()
{
    if (!m_isLiteral) return;
    m_isLiteral = false;
    // The value is dropped only if it is still the very name object MakeLiteral stored; anything
    // else that has taken its place is kept and just the flag goes.
    if (m_value.type == kQVExecValueTypeName && m_value.valueRef == m_name)
        QVExecValueRelease(m_value);
}

// Decides whether bytes may be joined to the target as bytes. Only a text or name that is not in
// native form refuses, and the bytes are then turned into text instead. A null target, meaning
// nothing there yet, accepts them.
bool QVVariable::CanAppendBinary(QVValueRef target) const
{
    if (target == nullptr) return true;
    switch (QVValueGetTypeCode(target)) {
    case kQVValueTypeCodeData:
        return true;
    case kQVValueTypeCodeString:
        return QVStringIsNative(static_cast<QVStringRef>(target));
    case kQVValueTypeCodeName:
        return QVStringIsNative(QVNameGetString(static_cast<QVNameRef>(target)));
    default:
        return true;
    }
}

// Modes after and before: bytes join bytes when the target takes them, text
// joins text otherwise.
bool QVVariable::AppendText(QVExecContext& context, QVValueRef value, const QVArrayKey* path,
    uint32_t count, QVVariableMode mode)
{
    QVValueRef target = nullptr;
    if (count != 0)
        target = GetValueAtPath(path, count, context.IsCaseSensitive());
    else if (m_value.type != kQVExecValueTypeNone)
        target = GetValueRef();
    // A literal's name is not content: putting "a" after a literal x must give "a" and not "xa".
    // An element is never affected, since the flag concerns the whole value.
    if (m_isLiteral && count == 0) target = nullptr;
    // A mutable text that only this variable holds grows in place, so that
    // building a text piece by piece does not copy it at every step.
    if (count == 0 && target != nullptr && m_value.type == kQVExecValueTypeString
        && target == m_value.valueRef && QVValueGetRetainCount(target) == 1
        && QVStringIsMutable(static_cast<QVStringRef>(target)) && value != nullptr
        && QVValueGetTypeCode(value) != kQVValueTypeCodeData) {
        // The conversion comes before the base is touched, so a value that cannot become text
        // leaves the variable unchanged.
        QVAutoString text;
        if (!context.ConvertToString(value, text.Out())) return false;
        QVStringRef base = static_cast<QVStringRef>(target);
        return mode == kQVVariableModeAfter ? QVStringAppend(base, text)
                                            : QVStringPrepend(base, text);
    }

    // Both sides have to agree: the value must be data and the target must accept bytes. Otherwise
    // the value is converted to text and joined as text.
    bool binary = value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeData
        && CanAppendBinary(target);
    QVValueRef joined = nullptr;
    if (binary) {
        QVAutoData target_data;
        if (target != nullptr) {
            if (!context.ConvertToData(target, target_data.Out())) return false;
        } else {
            target_data.Reset(QVValueRetain(kQVEmptyData));
        }
        QVDataRef result = nullptr;
        bool made = mode == kQVVariableModeAfter
            ? QVDataCreateWithData(&result, target_data, static_cast<QVDataRef>(value))
            : QVDataCreateWithData(&result, static_cast<QVDataRef>(value), target_data);
        if (!made) return false;
        joined = result;
    } else {
        QVAutoString text;
        if (!context.ConvertToString(value, text.Out())) return false;
        QVStringRef base = nullptr;
        if (target != nullptr) {
            if (!context.ConvertToString(target, base)) return false;
        } else {
            // The mutable copy below consumes its source, so the shared empty string is retained
            // first to give it a reference to consume.
            base = QVValueRetain(kQVEmptyString);
        }
        QVAutoString result;
        // The joined text is made mutable on purpose. Without keys it is stored by reference, and
        // once the local reference is released the variable is its only holder, which is what the
        // in-place branch above requires. With keys that branch is not taken, so the text is
        // rebuilt at each step.
        bool made = QVStringMutableCopyAndRelease(base, result.Out())
            && (mode == kQVVariableModeAfter ? QVStringAppend(result, text)
                                             : QVStringPrepend(result, text));
        if (!made) return false;
        joined = result.Take();
    }
    bool stored = StoreAtPath(joined, path, count, context.IsCaseSensitive());
    QVValueRelease(joined);
    return stored;
}

// The common path for puts of a finished value, with or without keys. Synchronize runs only after
// the store has succeeded; on failure FailChange settles the pending error first.
bool QVVariable::SetAtPathWithMode(QVExecContext& context, QVValueRef value, const QVArrayKey* path,
    uint32_t count, QVVariableMode mode)
{
    bool done = mode == kQVVariableModeInto
        ? StoreAtPath(value, path, count, context.IsCaseSensitive())
        : AppendText(context, value, path, count, mode);
    if (!done) return FailChange(context);
    return Synchronize(context, true);
}

bool QVVariable::SetWithContext(QVExecContext& context, QVValueRef value, QVVariableMode mode)
{
    return SetAtPathWithMode(context, value, nullptr, 0, mode);
}

// Consumes x_value on each path, so the caller must not use or release it afterwards, even when
// the result is false.
bool QVVariable::SetExecValueWithMode(QVExecContext& context, QVExecValue& x_value,
    const QVArrayKey* path, uint32_t count, QVVariableMode mode)
{
    // Text joined to a mutable text that only this variable holds: the
    // common step of building a text piece by piece, done in place.
    if (count == 0 && mode != kQVVariableModeInto && !m_isLiteral
        && m_value.type == kQVExecValueTypeString
        && (x_value.type == kQVExecValueTypeString
            || (x_value.type == kQVExecValueTypeValue
                && QVValueGetTypeCode(x_value.valueRef) == kQVValueTypeCodeString))
        && QVValueGetRetainCount(m_value.valueRef) == 1
        && QVStringIsMutable(static_cast<QVStringRef>(m_value.valueRef))) {
        auto base = static_cast<QVStringRef>(m_value.valueRef);
        auto text = static_cast<QVStringRef>(x_value.valueRef);
        bool joined = mode == kQVVariableModeAfter ? QVStringAppend(base, text)
                                                   : QVStringPrepend(base, text);
        // The text is borrowed from x_value, so x_value can be released only after the join, and
        // it is released whether or not the join worked.
        QVExecValueRelease(x_value);
        if (!joined) return FailChange(context);
        return Synchronize(context, true);
    }
    // A number put into an element is held by the array itself, with no
    // number value made for it.
    if (count != 0 && mode == kQVVariableModeInto && x_value.type == kQVExecValueTypeDouble) {
        double real = x_value.doubleValue;
        // A number owns no reference, so marking x_value as none is enough to consume it.
        x_value = QVExecValueMakeNone();
        if (!EnsureMutableArray()
            || !QVArrayStoreRealOnKeyPath(static_cast<QVArrayRef>(m_value.valueRef),
                context.IsCaseSensitive(), path, count, real))
            return FailChange(context);
        return Synchronize(context, true);
    }
    // Everything else becomes an ordinary value that this method owns and releases after the put.
    // If that conversion fails, the status is set back to normal and the caller learns of it only
    // from the false result.
    QVValueRef value = nullptr;
    if (!context.ExecValueToValue(x_value, value)) {
        context.SetStatus(kQVExecStatusNormal);
        return false;
    }
    bool done = SetAtPathWithMode(context, value, path, count, mode);
    QVValueRelease(value);
    return done;
}

bool QVVariable::ReplaceRange(
    QVExecContext& context, QVValueRef value, QVRange range, const QVArrayKey* path, uint32_t count)
{
    // The target is borrowed, and null when the element is absent or the variable unset. The
    // change is made on a mutable copy that is then stored back, so other holders of the old value
    // do not see it.
    QVValueRef target = count != 0 ? GetValueAtPath(path, count, context.IsCaseSensitive())
                                   : (IsUnset() ? nullptr : GetValueRef());
    bool binary = value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeData
        && CanAppendBinary(target);
    QVValueRef replaced = nullptr;
    bool done = false;
    if (binary) {
        QVDataRef bytes = nullptr;
        QVDataRef copy = nullptr;
        done = context.ConvertToData(target, bytes) && QVDataMutableCopyAndRelease(bytes, &copy);
        if (done) {
            uint32_t length = QVDataGetLength(copy);
            // The range is clamped to the bytes there are. With 10 bytes, offset 8 and length 5
            // give start 8 and span 2; offset 12 gives start 10 and span 0, which appends.
            // Comparing with length - start avoids adding offset and length, a sum that could
            // overflow.
            uint32_t start = range.offset < length ? range.offset : length;
            uint32_t span = range.length < length - start ? range.length : length - start;
            done = QVDataReplace(copy, start, span, static_cast<QVDataRef>(value));
        }
        replaced = copy;
    } else {
        QVStringRef insert = nullptr;
        QVStringRef copy = nullptr;
        done = context.ConvertToString(value, insert)
            && context.ConvertToMutableString(target, copy) && QVStringReplace(copy, range, insert);
        QVValueRelease(insert);
        replaced = copy;
    }
    done = done && StoreAtPath(replaced, path, count, context.IsCaseSensitive());
    QVValueRelease(replaced);
    if (!done) return FailChange(context);
    return Synchronize(context, true);
}

bool QVVariable::DeleteRangeAtPath(
    QVExecContext& context, QVRange range, const QVArrayKey* path, uint32_t count)
{
    QVValueRef target = count != 0 ? GetValueAtPath(path, count, context.IsCaseSensitive())
                                   : (IsUnset() ? nullptr : GetValueRef());
    // Deleting is replacing by nothing, and the kind of nothing picks the branch in ReplaceRange:
    // empty data keeps bytes as bytes, while an empty string would turn them into text.
    bool holds_data = target != nullptr && QVValueGetTypeCode(target) == kQVValueTypeCodeData;
    QVValueRef nothing = holds_data ? static_cast<QVValueRef>(kQVEmptyData) : kQVEmptyString;
    return ReplaceRange(context, nothing, range, path, count);
}

bool QVVariable::DeleteRange(QVExecContext& context, QVRange range)
{
    return DeleteRangeAtPath(context, range, nullptr, 0);
}

// Replaces the value by a mutable copy of its text or bytes, or by an empty
// mutable one when it has none.
template<typename Ref>
bool QVVariable::EnsureMutable(QVExecContext& context,
    bool (QVExecContext::*convert)(QVValueRef, Ref&), bool (*copy_and_release)(Ref, Ref*),
    bool (*create_empty)(uint32_t, Ref*))
{
    Ref converted = nullptr;
    Ref copy = nullptr;
    // An unset or literal variable skips the conversion and starts empty, so a literal's name
    // never ends up in the buffer. A value that cannot be converted is treated the same way, with
    // its error and status cleared; false is left for the case where even the empty buffer cannot
    // be made.
    if (IsUnset() || m_isLiteral || !(context.*convert)(GetValueRef(), converted)
        || !copy_and_release(converted, &copy)) {
        QVErrorReset();
        context.SetStatus(kQVExecStatusNormal);
        if (!create_empty(0, &copy)) return false;
    }
    QVExecValue value = QVExecValueFromValue(copy);
    QVExecValueMove(value, m_value);
    m_isLiteral = false;
    return true;
}

bool QVVariable::EnsureMutableString(QVExecContext& context)
{
    return EnsureMutable<QVStringRef>(context, &QVExecContext::ConvertToString,
        QVStringMutableCopyAndRelease, QVStringCreateMutable);
}

bool QVVariable::EnsureMutableData(QVExecContext& context)
{
    return EnsureMutable<QVDataRef>(
        context, &QVExecContext::ConvertToData, QVDataMutableCopyAndRelease, QVDataCreateMutable);
}

// The environment flag is set for any global starting with "$", so the second character decides
// here: "$HOME" is mirrored, while "$1", "$#" and a bare "$" are not and must not reach setenv or
// unsetenv.
bool QVVariable::MirrorsEnvironment() const
{
    if (!IsEnvironment() || m_name == nullptr) return false;
    QVStringRef name = QVNameGetString(m_name);
    if (QVStringGetLength(name) < 2) return false;
    QVChar second = QVStringGetCharAtIndex(name, 1);
    return !IsDigit(second) && second != '#';
}

bool QVVariable::Remove(QVExecContext& context, const QVArrayKey* path, uint32_t count)
{
    // Without keys the variable itself stays and only its value goes. A mirrored one also leaves
    // the process environment, under its name without the "$".
    if (count == 0) {
        QVExecValueRelease(m_value);
        m_isLiteral = false;
        if (MirrorsEnvironment()) {
            std::string name = NameToUtf8(QVNameGetString(m_name), 1);
            unsetenv(name.c_str());
        }
        return true;
    }
    // A value that is not an array has no element to remove, which counts as success. The array
    // test has to come first, because EnsureMutableArray would replace such a value with an empty
    // array.
    if (!IsArray() || !EnsureMutableArray()) return true;
    if (!QVArrayRemoveValueOnKeyPath(
            static_cast<QVArrayRef>(m_value.valueRef), context.IsCaseSensitive(), path, count)) {
        QVErrorReset();
        return false;
    }
    return true;
}

void QVVariable::WriteEnvironment(QVExecContext& context)
{
    if (!MirrorsEnvironment()) return;
    // A value with no text form, or one whose conversion fails, leaves the environment entry as it
    // was.
    QVStringRef text = nullptr;
    if (!context.ConvertToString(GetValueRef(), text)) {
        QVErrorReset();
        return;
    }
    std::string name = NameToUtf8(QVNameGetString(m_name), 1);
    std::string value = NameToUtf8(text, 0);
    QVValueRelease(text);
    setenv(name.c_str(), value.c_str(), 1);
}

bool QVVariable::ShowMessageBox(QVExecContext& context)
{
    QVAutoString text;
    if (!context.ConvertToString(GetValueRef(), text.Out())
        || !QVDebuggerPutMessageBox(context, text))
        return FailChange(context);
    return true;
}

void QVVariable::CheckWatches(QVExecContext& context)
{
    if (m_name == nullptr) return;
    QVDebuggerCheckWatches(context, m_name, m_isGlobal, m_value);
}

// The variable counts as deferred only when an initialiser is given. The user data is just stored
// and passed on; the destructor does not free it, so it must remain valid until the initialiser
// has run.
QVVariable* QVVariable::CreateDeferred(QVNameRef name, Initializer initializer, void* user_data)
{
    QVVariable* variable = Create(name);
    if (variable == nullptr) return nullptr;
    variable->m_isDeferred = initializer != nullptr;
    variable->m_initializer = initializer;
    variable->m_initializerData = user_data;
    return variable;
}

bool QVVariable::RunInitializer()
{
    if (!m_isDeferred) return true;
    m_isDeferred = false; // a failing or re-entering initialiser runs only once
    // The initialiser receives the variable and sets the value itself. Its failure is reported
    // once: later calls find nothing pending and return true.
    return m_initializer(m_initializerData, *this);
}

// The caller owns the new reference node, which is null when memory runs out. A variable without a
// name is given the empty name, so the node does not receive a null one.
QVVarRef* QVVariable::CreateVarRef()
{
    return new (std::nothrow) QVVarRef(this, m_name != nullptr ? m_name : kQVEmptyName);
}

// Containers.

namespace {

// Freed container blocks kept for reuse; a handful covers nested accesses.
constexpr uint32_t kContainerCacheLimit = 8;
// A stack of raw blocks whose destructors have already run. No lock guards it or its count, so
// containers must not be made or freed on several threads at once.
void* s_container_cache[kContainerCacheLimit];
uint32_t s_container_cache_count = 0;

} // namespace

void* QVContainer::operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Only a request of exactly this size may take a cached block; a larger derived object would
    // not be sure to fit and goes to the heap.
    if (size == sizeof(QVContainer) && s_container_cache_count > 0)
        return s_container_cache[--s_container_cache_count];
    return ::operator new(size, std::nothrow);
}

void* QVContainer::operator new(size_t size)
{
    void* block = operator new(size, std::nothrow);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void QVContainer::operator delete(void* block) noexcept
{
    if (block == nullptr) return;
    // Up to eight blocks are kept; when the cache is full, the next one freed goes back to the
    // heap.
    if (s_container_cache_count < kContainerCacheLimit) {
        s_container_cache[s_container_cache_count++] = block;
        return;
    }
    ::operator delete(block);
}

void QVContainer::Clear()
{
    // The keys are fetched and released while the count still stands, because the count tells how
    // many are held and whether they have spilled into the vector.
    const QVArrayKey* keys = GetKeys();
    for (uint32_t index = 0; index < m_keyCount; index++)
        QVArrayKeyRelease(keys[index]);
    m_keyCount = 0;
    m_spilledKeys.clear();
}

// The keys are owned but the variable is only pointed to, so it must outlive the container's use
// of it.
void QVContainer::Bind(QVVariable* variable)
{
    Clear();
    m_variable = variable;
}

// Takes its own reference to the key; the caller still has to release the one it passed in.
bool QVContainer::AddKey(QVArrayKey key)
{
    if (m_keyCount < kInlineKeyCount) {
        m_inlineKeys[m_keyCount++] = QVArrayKeyRetain(key);
        return true;
    }
    // On the first key past the inline limit, all the inline keys are copied to the vector, so
    // that the path is one contiguous run. Their references move along without another retain, and
    // Clear therefore releases each key once.
    if (m_keyCount == kInlineKeyCount)
        m_spilledKeys.assign(m_inlineKeys, m_inlineKeys + kInlineKeyCount);
    m_spilledKeys.push_back(QVArrayKeyRetain(key));
    m_keyCount += 1;
    return true;
}

bool QVContainer::CopyFrom(const QVContainer& other)
{
    Bind(other.m_variable);
    const QVArrayKey* keys = other.GetKeys();
    for (uint32_t index = 0; index < other.m_keyCount; index++)
        AddKey(keys[index]);
    return true;
}

void QVContainer::EvalExecValue(QVExecContext& context, QVExecValue& r_value)
{
    m_variable->EvalAtPath(context, GetKeys(), GetKeyCount(), r_value);
}

// Unlike GetValueAtPath on the variable, this never gives null: an absent element reads as the
// empty string. The reference is borrowed.
QVValueRef QVContainer::GetValueRef(QVExecContext& context)
{
    QVValueRef value
        = m_variable->GetValueAtPath(GetKeys(), GetKeyCount(), context.IsCaseSensitive());
    return value != nullptr ? value : kQVEmptyString;
}

bool QVContainer::Set(QVExecContext& context, QVValueRef value, QVVariableMode mode)
{
    return m_variable->SetAtPathWithMode(context, value, GetKeys(), GetKeyCount(), mode);
}

bool QVContainer::SetExecValue(QVExecContext& context, QVExecValue& x_value, QVVariableMode mode)
{
    return m_variable->SetExecValue(context, x_value, GetKeys(), GetKeyCount(), mode);
}

bool QVContainer::SetToEmpty(QVExecContext& context)
{
    // The element stays in its array with an empty value; Remove is what takes the key itself
    // away.
    return Set(context, kQVEmptyString, kQVVariableModeInto);
}

bool QVContainer::Remove(QVExecContext& context)
{
    return m_variable->Remove(context, GetKeys(), GetKeyCount());
}

// Joins the container's path and the extra keys: [a, b] with [c] gives [a, b, c]. The keys are not
// retained, so the result may be used only while the container and the caller's keys are alive.
// Reserving first lets the insertion proceed without another allocation.
void QVContainer::ConcatKeys(
    const QVArrayKey* keys, uint32_t count, std::vector<QVArrayKey>& r_path) const
{
    r_path.reserve(m_keyCount + count);
    r_path.assign(GetKeys(), GetKeys() + m_keyCount);
    r_path.insert(r_path.end(), keys, keys + count);
}

void QVContainer::EvalWithKeys(
    QVExecContext& context, const QVArrayKey* keys, uint32_t count, QVExecValue& r_value)
{
    std::vector<QVArrayKey> path;
    ConcatKeys(keys, count, path);
    m_variable->EvalAtPath(
        context, path.data(), static_cast<uint32_t>(path.size()), r_value);
}

bool QVContainer::SetWithKeys(QVExecContext& context, const QVArrayKey* keys, uint32_t count,
    QVValueRef value, QVVariableMode mode)
{
    std::vector<QVArrayKey> path;
    ConcatKeys(keys, count, path);
    return m_variable->SetAtPathWithMode(
        context, value, path.data(), static_cast<uint32_t>(path.size()), mode);
}

// The global list.

QVVariable* QVGlobalVariableLookup(QVNameRef name)
{
    // The caseless key makes differently cased spellings find the same global. A miss gives null
    // and creates nothing; QVGlobalVariableFind is the one that creates.
    auto found = s_globalsByName.find(QVNameGetCaselessSearchKey(name));
    return found != s_globalsByName.end() ? found->second : nullptr;
}

QVVariable* QVGlobalVariableLookupCString(const char* name)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(name, &string)) {
        QVErrorReset();
        return nullptr;
    }
    // Looks the name up without making one. If no such name exists, no global can have it, so null
    // is the answer without a search of the map.
    QVNameRef key = QVNameLookupCaseless(string);
    QVValueRelease(string);
    return key != nullptr ? QVGlobalVariableLookup(key) : nullptr;
}

QVVariable* QVGlobalVariableFirst()
{
    return s_globals;
}

QVVariable* QVGlobalVariableFind(QVNameRef name)
{
    QVVariable* found = QVGlobalVariableLookup(name);
    if (found != nullptr) return found;
    QVVariable* variable = QVVariable::Create(name);
    if (variable == nullptr) return nullptr;
    variable->m_isGlobal = true;
    QVStringRef text = QVNameGetString(name);
    if (QVStringGetLength(text) > 0 && QVStringGetCharAtIndex(text, 0) == '$') {
        // A "$" global starts with the environment's value, so "$HOME" reads HOME. The spelling
        // that first creates the global decides which entry is read. When there is no entry, or
        // its text cannot be stored, the variable simply starts unset.
        variable->m_mirrors |= QVVariable::kMirrorsEnvironment;
        std::string key = NameToUtf8(text, 1);
        const char* value = key.empty() ? nullptr : getenv(key.c_str());
        if (value != nullptr && !variable->SetCString(value)) QVErrorReset();
    }
    try {
        // The map entry is made before the variable joins the list, so if memory runs out here the
        // variable can be deleted with nothing pointing to it. The key comes from the name the
        // variable itself retains, since the map takes no reference.
        s_globalsByName.emplace(QVNameGetCaselessSearchKey(variable->GetName()), variable);
    } catch (const std::bad_alloc&) {
        delete variable;
        QVErrorThrowOutOfMemory();
        return nullptr;
    }
    variable->SetNext(s_globals);
    s_globals = variable;
    return variable;
}

namespace {

// Makes the variable on first use and remembers it in the slot. A global belongs to the global
// list, any other to the slot, and finalising has to follow that difference. A failed attempt
// leaves the slot null, so the next call tries again.
QVVariable* MakeEngineVariable(QVVariable*& slot, const char* name, bool global)
{
    if (slot != nullptr) return slot;
    QVNameRef key = QVNAME(name);
    slot = global ? QVGlobalVariableFind(key) : QVVariable::Create(key);
    return slot;
}

} // namespace

QVVariable* g_execResultVariable = nullptr;

QVVariable* QVExecMakeResultVariable()
{
    return MakeEngineVariable(g_execResultVariable, "QVresult", false);
}

QVVariable* QVExecMessageBoxVariable()
{
    QVVariable* variable = MakeEngineVariable(s_messageBox, "msg", true);
    if (variable != nullptr) variable->SetMessageBox();
    return variable;
}

QVVariable* QVExecEachVariable()
{
    return MakeEngineVariable(s_each, "each", true);
}

void QVScriptVariablesFinalize()
{
    // The map goes first, as its bare pointers would dangle once the variables are deleted.
    s_globalsByName.clear();
    while (s_globals != nullptr) {
        QVVariable* next = s_globals->GetNext();
        delete s_globals;
        s_globals = next;
    }
    // The result variable is not on the global list, so it is deleted separately; the message box
    // and "each" variables went with the list and are only forgotten below.
    delete g_execResultVariable;
    g_execResultVariable = nullptr;
    // A call site calls its handler directly only once the result variable
    // exists: each looks again, and makes it again.
    QVScriptHandlerList::NewGeneration();
    s_messageBox = nullptr;
    s_each = nullptr;
}

namespace {

// True when the text reads as exactly one word of the language.
bool IsOneWord(const char* text, size_t length)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithNativeChars(text, static_cast<uint32_t>(length), &string)) {
        QVErrorReset();
        return false;
    }
    QVScriptPoint point(string);
    QVValueRelease(string);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord) return false;
    // The second read must fail: if another token follows, as in "MY VAR", the text is not one
    // word.
    return point.NextToken(type) != kQVParseNormal;
}

} // namespace

// Makes a "$" global for each environment entry whose name a script could write as a word. Entries
// without "=" or with an unsuitable name are skipped, while failing to make or set a variable ends
// the import with false.
bool QVScriptImportEnvironment(char** environment)
{
    std::vector<std::string> seen;
    bool secure = false;
    for (char** entry = environment; entry != nullptr && *entry != nullptr; entry++) {
        // The first "=" ends the name and later ones belong to the value: "A=b=c" gives the name A
        // and the value "b=c".
        const char* equals = strchr(*entry, '=');
        if (equals == nullptr) continue;
        std::string name(*entry, static_cast<size_t>(equals - *entry));
        // The first entry of a name wins. The comparison is by exact case, and the name is
        // recorded before the other checks, so a repeat is passed over whatever became of the
        // first.
        bool repeated = false;
        for (const std::string& other : seen)
            repeated = repeated || other == name;
        if (repeated) continue;
        seen.push_back(name);
        // Any value whose first character is not "0" sets the flag, an empty value included, since
        // its first character is then the terminator.
        if (name == "QVNOFILES" && equals[1] != '0') secure = true;
        // Names that are empty or begin with "#" or a digit would clash with "$", "$#" and "$1",
        // which are not mirrored environment names.
        if (name.empty() || name[0] == '#' || (name[0] >= '0' && name[0] <= '9')) continue;
        if (!IsOneWord(name.data(), name.size())) continue;
        std::string global = "$" + name;
        QVNameRef key = nullptr;
        if (!QVNameCreateWithNativeChars(
                global.data(), static_cast<uint32_t>(global.size()), &key)) {
            QVErrorReset();
            return false;
        }
        // Finding the global may already have filled it from the process environment; the entry's
        // own text then replaces that. Neither step writes anything back.
        QVVariable* variable = QVGlobalVariableFind(key);
        QVValueRelease(key);
        if (variable == nullptr || !variable->SetCString(equals + 1)) {
            QVErrorReset();
            return false;
        }
    }
    if (secure) QVSecurityRestrictAll();
    return true;
}
