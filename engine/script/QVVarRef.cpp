// Variable references as the parser builds them.

#include "QVVarRef.h"

#include "QVCommandParsing.h"
#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"
#include "QVVariable.h"

#include "QVUtil.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVParentScript.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <utility>

// This form stores no variable, only the handler and an index; the parameter flag decides whether
// later calls go through the handler's parameter container or through ResolveVariable.
QVVarRef::QVVarRef(QVScriptHandler* handler, uint16_t index, QVNameRef name, bool is_parameter)
    : m_handler(handler)
    , m_index(index)
    , m_isParameter(is_parameter)
    , m_name(QVAutoName::Retained(name))
{
}

QVVarRef::QVVarRef(QVVariable* variable, uint16_t index, QVNameRef name)
    : m_variable(variable)
    , m_index(index)
    , m_behaviourLocal(true)
    , m_name(QVAutoName::Retained(name))
{
}

// The deferred flag is a snapshot taken when the reference is built. It only tells later calls to
// look; RunDeferredInitializer asks the variable again for its present state.
QVVarRef::QVVarRef(QVVariable* variable, QVNameRef name)
    : m_variable(variable)
    , m_plain(!variable->IsMessageBox() && !variable->IsEnvironment())
    , m_deferred(variable->IsDeferred())
    , m_name(QVAutoName::Retained(name))
{
}

// Keys after the first are raw pointers owned by this object, with key n stored in slot n - 1, so
// the loop starts at 1 and does nothing for a reference with one key or none. The array goes after
// the expressions it points to.
QVVarRef::~QVVarRef()
{
    for (uint32_t index = 1; index < m_keyCount; index++)
        QVExpressionDelete(m_moreKeys[index - 1]);
    QVMemoryDeleteArray(m_moreKeys);
}

// The first key has a member of its own and the others sit in the array, so a reference with a
// single key needs no array. An index past the last key gives null.
QVExpression* QVVarRef::GetKey(uint32_t index) const
{
    if (index >= m_keyCount) return nullptr;
    return index == 0 ? m_key : m_moreKeys[index - 1];
}

// Ownership moves out of x_key only once there is room for it. If the array cannot grow, x_key
// still owns its expression and the count is unchanged. For a second key the count is 1, so the
// array grows from 0 slots to 1 and the key lands in slot 0.
bool QVVarRef::AddKey(QVAutoExpression& x_key)
{
    if (m_keyCount == 0) {
        m_key = std::move(x_key);
    } else {
        size_t slots = m_keyCount - 1u;
        void* keys = m_moreKeys;
        if (!QVMemoryResizeArray(m_keyCount, sizeof(QVExpression*), &keys, &slots)) {
            QVErrorReset();
            return false;
        }
        m_moreKeys = static_cast<QVExpression**>(keys);
        m_moreKeys[m_keyCount - 1] = x_key.Take();
    }
    m_keyCount += 1;
    return true;
}

// {"[" expression "]"}
QVParseResult QVVarRef::ParseKeys(QVScriptPoint& point)
{
    for (;;) {
        QVTokenType token_type;
        QVParseResult result = point.NextToken(token_type);
        if (result == kQVParseError) return kQVParseError;
        // Running out of tokens is a normal end, since keys are optional.
        if (result != kQVParseNormal) return kQVParseNormal;
        if (token_type != kQVTokenTypeOpenBracket) {
            // The token belongs to whatever follows the reference, so it is handed back for the
            // caller to read.
            point.Backup();
            return kQVParseNormal;
        }
        QVAutoExpression key;
        // The limit is tested before the expression is parsed, and going over it reports the same
        // error as a malformed key.
        if (m_keyCount >= kMaximumKeys
            || point.ParseExpression(kQVExpressionWhole, key.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorBadKey);
        if (point.NextToken(token_type) != kQVParseNormal || token_type != kQVTokenTypeCloseBracket)
            return QVCommandParseFail(point, kQVParseErrorMissingKeyBracket);
        if (!AddKey(key)) return QVCommandParseFail(point, kQVParseErrorBadKey);
    }
}

// Keys are written in source order, each in its own brackets after the name.
void QVVarRef::Dump(std::string& r_out) const
{
    r_out += "(var ";
    QVDumpText(QVNameGetString(m_name), r_out);
    for (uint32_t index = 0; index < m_keyCount; index++) {
        r_out += " [";
        GetKey(index)->Dump(r_out);
        r_out += "]";
    }
    r_out += ")";
}

// Running.

namespace {

// Thrown when a key cannot be evaluated or made into a name, and also when a container cannot be
// allocated.
constexpr uint32_t kBadKeyError = 620;

// Whether an evaluated key stands for a path of keys: a sequence array gives
// its elements in order; a number or any other value is one key.
bool IsKeySequence(QVValueRef value)
{
    // An empty array is excluded because it has no elements to form a path; EvalSingleKey then
    // tries to turn it into a single name.
    return value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeArray
        && !QVArrayIsEmpty(static_cast<QVArrayRef>(value));
}

// Appends the key path of an evaluated key expression, taking over the value
// and the number key that EvalExprAsKey gave.
bool AppendEvaluatedKeys(
    QVExecContext& context, QVValueRef value, QVArrayKey number_key, QVContainer& container)
{
    if (number_key.bits != 0) {
        // A number is one key, never a sequence of them.
        container.AddKey(number_key);
        QVArrayKeyRelease(number_key);
        return true;
    }
    // From here the value is released on every exit, so callers must not release it again.
    QVAutoValueRef held(value);
    QVAutoArray array;
    bool added = true;
    // An array's elements become successive keys: a key holding "a" then "b" adds the same path as
    // writing ["a"]["b"]. When the value gives no array, or an empty one, it is converted whole to
    // one name.
    if (context.ConvertToArray(value, false, array.Out()) && !QVArrayIsEmpty(array)) {
        uint32_t count = QVArrayGetCount(array);
        for (uint32_t index = 1; added && index <= count; index++) {
            QVValueRef element = nullptr;
            QVAutoName name;
            added = QVArrayFetchValueAtIndex(array, index, &element)
                && context.ConvertToName(element, name.Out());
            if (added) container.AddKey(name.Get());
        }
    } else {
        QVAutoName name;
        added = context.ConvertToName(value, name.Out());
        if (added) container.AddKey(name.Get());
    }
    array.Reset();
    held.Reset();
    // A failure part of the way leaves the earlier elements' keys in the container, so the callers
    // delete it instead of using it. The conversion's own error is dropped in favour of the key
    // error.
    if (!added) {
        QVErrorReset();
        context.Throw(kBadKeyError);
    }
    return added;
}

// The key of a key written as a plain variable that holds a number, a string
// or a name, read where the variable holds it: the key EvalExprAsKey and
// ConvertToName give, with no copy of the value and no retain and release of
// it. Integer keys for whole numbers and integers' canonical texts, names for
// other texts. False for any other key, which is then evaluated as usual
// (reading a plain variable has no effect to repeat). True with no key (zero
// bits) when the name could not be made, the error thrown.
bool PlainVariableKey(QVExecContext& context, QVExpression* key, QVArrayKey& r_key)
{
    QVVarRef* reference = key->GetVariableRef();
    QVVariable* variable = reference != nullptr ? reference->ResolvePlainVariable(context) : nullptr;
    if (variable == nullptr) return false;
    // The value is only looked at in place; it still belongs to the variable, so anything put into
    // r_key needs a reference of its own.
    const QVExecValue& held = variable->GetExecValue();
    int64_t integer = 0;
    switch (held.type) {
    case kQVExecValueTypeInt:
        integer = held.intValue;
        break;
    // Whether a whole double stands for a plain integer key depends on the number format in force,
    // so the format is passed to the check. When it says no, the general evaluation handles the
    // key.
    case kQVExecValueTypeDouble: {
        uint16_t width = 0;
        uint16_t trailing = 0;
        uint16_t force = 0;
        context.GetNumberFormat(width, trailing, force);
        if (!QVUtilRealIsPlainWholeNumber(held.doubleValue, width, trailing, force, integer))
            return false;
        break;
    }
    case kQVExecValueTypeString: {
        if (held.valueRef == nullptr
            || QVValueGetTypeCode(held.valueRef) != kQVValueTypeCodeString)
            return false;
        auto string = static_cast<QVStringRef>(held.valueRef);
        uint32_t length = QVStringGetLength(string);
        const QVNativeChar* native = QVStringGetNativeCharPtr(string);
        // Texts of other characters may still be an integer's digits: the
        // general path reads them.
        if (native == nullptr) return false;
        // Only a digit or a minus sign can start an integer's text.
        QVNativeChar first = length != 0 ? native[0] : 0;
        // The first character rules out most words without a parse. "12" parses and leaves the
        // switch with integer 12, while "12a" passes this test, fails the parse and becomes a
        // name.
        bool may_be_integer = first == '-' || (first >= '0' && first <= '9');
        if (may_be_integer && length <= kQVArrayKeyIntegerTextLimit
            && QVArrayKeyParseNativeChars(native, length, &integer))
            break;
        QVNameRef name = nullptr;
        if (!QVNameCreate(string, &name)) {
            QVErrorReset();
            context.Throw(kBadKeyError);
            return true;
        }
        // The key takes over the reference that QVNameCreate gave, so the name is not released
        // here.
        r_key = QVArrayKeyFromName(name);
        return true;
    }
    case kQVExecValueTypeName: {
        if (held.valueRef == nullptr || QVValueGetTypeCode(held.valueRef) != kQVValueTypeCodeName)
            return false;
        auto name = static_cast<QVNameRef>(held.valueRef);
        // A name that spells an integer gives the integer key, so the name 5, the string "5" and
        // the number 5 reach the same element.
        if (QVNameGetInteger(name, &integer)) break;
        // The variable keeps its own reference to the name, so the key must be given another one
        // to release later.
        r_key = QVArrayKeyFromName(QVValueRetain(name));
        return true;
    }
    default:
        return false;
    }
    // Each break in the switch arrives here with integer set; name keys have already returned.
    r_key = QVArrayKeyFromInteger(integer);
    return true;
}

// Appends the key path one key expression stands for.
bool AppendKeys(QVExecContext& context, QVExpression* key, QVContainer& container)
{
    // EvalExprAsKey gives either a number key or a value, and both are passed on along with the
    // duty to release them.
    QVValueRef value = nullptr;
    QVArrayKey number_key {};
    if (!context.EvalExprAsKey(key, kBadKeyError, value, number_key)) return false;
    return AppendEvaluatedKeys(context, value, number_key, container);
}

} // namespace

bool QVVarRef::RunDeferredInitializer(QVExecContext& context)
{
    // An earlier run may already have initialised the variable since this reference was built, in
    // which case there is nothing to do.
    if (!m_variable->IsDeferred()) return true;
    if (m_variable->RunInitializer()) return true;
    context.SetStatus(kQVExecStatusError);
    return false;
}

// Success gives exactly one of two results, both owned by the caller: a key in r_key, or a
// container holding a whole path when the key evaluates to a non-empty array. The unused one stays
// zero or null, and ReadElement and WriteElement choose by testing the container.
bool QVVarRef::EvalSingleKey(
    QVExecContext& context, QVVariable* variable, QVArrayKey& r_key, QVContainer*& r_container)
{
    r_key.bits = 0;
    r_container = nullptr;
    // True with zero bits means that the name could not be made and the error is already thrown,
    // so it must become a failure here and not fall through to a second evaluation.
    if (PlainVariableKey(context, m_key, r_key)) return r_key.bits != 0;
    QVValueRef value = nullptr;
    QVArrayKey number_key {};
    if (!context.EvalExprAsKey(m_key, kBadKeyError, value, number_key)) return false;
    if (number_key.bits != 0) {
        r_key = number_key;
        return true;
    }
    if (!IsKeySequence(value)) {
        QVNameRef name = nullptr;
        bool converted = context.ConvertToName(value, name);
        QVValueRelease(value);
        if (!converted) {
            QVErrorReset();
            context.Throw(kBadKeyError);
            return false;
        }
        r_key = QVArrayKeyFromName(name);
        return true;
    }
    auto* container = new (std::nothrow) QVContainer;
    if (container == nullptr) {
        // The value has not been handed on yet, so this exit releases it; after
        // AppendEvaluatedKeys below, that is no longer this method's task.
        QVValueRelease(value);
        context.Throw(kBadKeyError);
        return false;
    }
    container->Bind(variable);
    if (!AppendEvaluatedKeys(context, value, number_key, *container)) {
        delete container;
        return false;
    }
    r_container = container;
    return true;
}

// The new container belongs to the caller, which deletes it after use. On failure nothing is
// handed out, and r_container is not written.
bool QVVarRef::EvalContainer(QVExecContext& context, QVContainer*& r_container)
{
    if (m_deferred && !RunDeferredInitializer(context)) return false;
    auto* container = new (std::nothrow) QVContainer;
    if (container == nullptr) {
        context.Throw(kBadKeyError);
        return false;
    }
    if (m_isParameter) {
        // A parameter's slot may carry keys of its own, when it stands for an element instead of a
        // whole variable. Starting from a copy leaves the slot unchanged while this reference's
        // keys are added after those.
        QVContainer* slot = m_handler->GetParameterContainer(m_index);
        if (slot != nullptr) container->CopyFrom(*slot);
    } else {
        container->Bind(ResolveVariable(context));
    }
    // One test covers both branches: a parameter with no slot and a variable that does not resolve
    // each leave the container unbound.
    if (container->GetVariable() == nullptr) {
        delete container;
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // Keys are evaluated from left to right, and the first failure discards the partly built path.
    for (uint32_t index = 0; index < m_keyCount; index++) {
        if (!AppendKeys(context, GetKey(index), *container)) {
            delete container;
            return false;
        }
    }
    r_container = container;
    return true;
}

void QVVarRef::Eval(QVExecContext& context, QVExecValue& r_value)
{
    // The commonest read, a parameter or local of the running execution
    // with no keys, copies the value with no further call.
    if (const QVVariable* variable = GetPlainReadVariable()) {
        QVExecValueCopyInline(variable->GetExecValue(), r_value);
        return;
    }
    EvalOther(context, r_value);
}

// Kept out of line so that the short path in Eval stays small. The cases run from cheapest to most
// general: a bare variable, a bare parameter, one key on a variable, then any longer path through
// a container.
__attribute__((noinline)) void QVVarRef::EvalOther(QVExecContext& context, QVExecValue& r_value)
{
    if (m_deferred && !RunDeferredInitializer(context)) return;
    if (m_keyCount == 0 && !m_isParameter) {
        QVVariable* variable = ResolveVariable(context);
        if (variable == nullptr) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
        QVExecValueCopyInline(variable->GetExecValue(), r_value);
        return;
    }
    if (m_keyCount == 0) {
        QVContainer* slot = m_handler->GetParameterContainer(m_index);
        if (slot == nullptr) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
        // A slot without keys is a whole variable and can be copied directly; one with keys has to
        // be looked up along its path.
        if (slot->GetKeyCount() == 0)
            QVExecValueCopyInline(slot->GetVariable()->GetExecValue(), r_value);
        else
            slot->EvalExecValue(context, r_value);
        return;
    }
    if (NamesOneElement()) {
        // One key after a variable: the element is read with the key alone.
        Element element;
        QV_TRY_EXEC(EvalElement(context, element));
        ReadElement(context, element, r_value);
        ReleaseElement(element);
        return;
    }
    // What remains is a reference with several keys, or a parameter with at least one.
    QVContainer* container = nullptr;
    QV_TRY_EXEC(EvalContainer(context, container));
    container->EvalExecValue(context, r_value);
    delete container;
}

bool QVVarRef::SetExecValue(QVExecContext& context, QVExecValue& x_value, uint32_t mode)
{
    auto write_mode = static_cast<QVVariableMode>(mode);
    // The value is consumed on every path: a failure before the store
    // releases it here.
    auto fail = [&x_value] {
        QVExecValueRelease(x_value);
        return false;
    };
    if (m_keyCount == 0 && !m_isParameter) {
        // Only this branch runs the initialiser itself; EvalElement and EvalContainer do so for
        // the branches below.
        if (m_deferred && !RunDeferredInitializer(context)) return fail();
        QVVariable* variable = ResolveVariable(context);
        if (variable == nullptr) return fail();
        return variable->SetExecValue(context, x_value, nullptr, 0, write_mode);
    }
    if (NamesOneElement()) {
        Element element;
        if (!EvalElement(context, element)) return fail();
        // The store consumes x_value whether or not it succeeds, so only the element is left to
        // release here.
        bool done = WriteElement(context, element, x_value, mode);
        ReleaseElement(element);
        return done;
    }
    QVContainer* container = nullptr;
    if (!EvalContainer(context, container)) return fail();
    bool done = container->SetExecValue(context, x_value, write_mode);
    delete container;
    return done;
}

// The variable is resolved before the key is evaluated, because a path container is bound to it.
// On failure the element holds neither a key nor a path, so callers may return without
// ReleaseElement.
bool QVVarRef::EvalElement(QVExecContext& context, Element& r_element)
{
    r_element = Element {};
    // The deferred test comes first: the initialiser's failure sets the
    // status itself.
    if (m_deferred && !RunDeferredInitializer(context)) return false;
    QVVariable* variable = ResolveVariable(context);
    if (variable == nullptr) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    if (!EvalSingleKey(context, variable, r_element.key, r_element.path)) return false;
    r_element.variable = variable;
    return true;
}

// A path container already includes the variable and its keys; without one, the single key is
// passed as a path of length 1.
void QVVarRef::ReadElement(QVExecContext& context, const Element& element, QVExecValue& r_value)
{
    if (element.path != nullptr)
        element.path->EvalExecValue(context, r_value);
    else
        element.variable->EvalAtPath(context, &element.key, 1, r_value);
}

bool QVVarRef::WriteElement(
    QVExecContext& context, const Element& element, QVExecValue& x_value, uint32_t mode)
{
    auto write_mode = static_cast<QVVariableMode>(mode);
    if (element.path != nullptr) return element.path->SetExecValue(context, x_value, write_mode);
    return element.variable->SetExecValue(context, x_value, &element.key, 1, write_mode);
}

// No test of which form is in use is needed: with a path the key has zero bits, and without one
// the delete gets null. Clearing the element afterwards leaves no stale pointers in it.
void QVVarRef::ReleaseElement(Element& x_element)
{
    QVArrayKeyRelease(x_element.key);
    delete x_element.path;
    x_element = Element {};
}

// Building the container first lets one call serve bare variables, parameters and keyed elements
// alike.
bool QVVarRef::Remove(QVExecContext& context)
{
    QVContainer* container = nullptr;
    if (!EvalContainer(context, container)) return false;
    bool done = container->Remove(context);
    delete container;
    return done;
}

bool QVVarRef::ReplaceRange(QVExecContext& context, QVValueRef value, QVRange range)
{
    QVContainer* container = nullptr;
    if (!EvalContainer(context, container)) return false;
    // The keys are lent from the container for the call, so it is deleted only afterwards. A
    // reference without keys passes a count of 0.
    bool done = container->GetVariable()->ReplaceRange(
        context, value, range, container->GetKeys(), container->GetKeyCount());
    delete container;
    return done;
}

bool QVVarRef::DeleteRange(QVExecContext& context, QVRange range)
{
    QVContainer* container = nullptr;
    if (!EvalContainer(context, container)) return false;
    // As in ReplaceRange, the path stays owned by the container until the variable has finished
    // with it.
    bool done = container->GetVariable()->DeleteRangeAtPath(
        context, range, container->GetKeys(), container->GetKeyCount());
    delete container;
    return done;
}

void QVVarRef::ClearLiteral(QVExecContext& context)
{
    // A reference that does not resolve is passed over without setting an error status, and any
    // keys are ignored.
    if (QVVariable* variable = ResolveVariable(context)) variable->ClearLiteral();
}
