// "value", "me", "target", "exists" and "owner".

#include "QVScriptFunctions.h"

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// Parses and evaluates script functions whose operands need their own grammar, each as a node that
// keeps its parsed operands beside a pointer to the library operation that does the work. Parse
// stores operand expressions or a form flag on the node; Eval later resolves those operands, calls
// the operation and replaces the caller's value last. An operation reports failure through the
// context, so Eval tests HasError before storing, and a failed evaluation leaves r_value as it
// was. Text results go through StoreText, which takes the reference over.
bool SkipFactorWord(QVScriptPoint& point, uint32_t type)
{
    return point.SkipKeyword(kQVKeywordTableFactor, type, 0) == kQVParseNormal;
}

// An object chunk, or null with the error recorded.
QVChunk* ParseObjectChunk(QVScriptPoint& point, uint32_t error)
{
    // Running out of memory is reported with the caller's own error code, so a caller has one
    // failure to handle: null with the error already recorded.
    auto* chunk = new (std::nothrow) QVChunk();
    if (chunk == nullptr) {
        QVCommandParseFail(point, error);
        return nullptr;
    }
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        // The chunk has not been handed to a node yet, so nobody else would delete it.
        QVExpressionDelete(chunk);
        QVCommandParseFail(point, error);
        return nullptr;
    }
    return chunk;
}

// Stores a text result; an operation that gave none gives empty text.
void StoreText(QVStringRef text, QVExecValue& r_value)
{
    // The old content goes first, since the assignments overwrite the fields that say what it is.
    // The value then owns text without a further retain, so a caller must not release it; the
    // shared empty string is retained because the value will release it like any other.
    QVExecValueRelease(r_value);
    r_value.valueRef = text != nullptr ? text : QVValueRetain(kQVEmptyString);
    r_value.type = kQVExecValueTypeString;
}

// ("of" | "on") object chunk | "(" object chunk ")", with or without "the"
// before the word: error 142 for the chunk, 124 and 125.
QVParseResult ParseRequiredObject(QVScriptPoint& point, QVChunk*& r_object)
{
    // This form ends with the chunk, so no closing parenthesis is looked for and one that follows
    // is left to the surrounding expression.
    if (SkipFactorWord(point, kQVFactorTypeOf)) {
        r_object = ParseObjectChunk(point, kQVParseErrorChunkOperand);
        return r_object != nullptr ? kQVParseNormal : kQVParseError;
    }
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis))
        return QVCommandParseFail(point, kQVParseErrorMissingOpenParenthesis);
    r_object = ParseObjectChunk(point, kQVParseErrorChunkOperand);
    if (r_object == nullptr) return kQVParseError;
    // r_object is set before this test, so when the parenthesis is missing the node already owns
    // the chunk and its destructor deletes it.
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

} // namespace

// "value".

QVValueFunction::QVValueFunction(QVValueOperation evaluate, QVValueInOperation evaluate_in)
    : QVBuiltinFunction(kQVFunctionValue, "value")
    , m_evaluate(evaluate)
    , m_evaluateIn(evaluate_in)
{
}

QVValueFunction::~QVValueFunction()
{
    // m_object is a raw pointer that the node owns; m_text is an auto expression and needs no line
    // here.
    QVExpressionDelete(m_object);
}

QVParseResult QVValueFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // The form with "the" takes one factor and has no place for an object, so m_object stays null
    // and Eval uses the running context.
    if (the_form) {
        if (ParseOfFactor(point, true, m_text.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorValue);
        return kQVParseNormal;
    }
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis))
        return QVCommandParseFail(point, kQVParseErrorMissingOpenParenthesis);
    if (point.ParseExpression(kQVExpressionWhole, m_text.Out()) != kQVParseNormal) {
        m_text.Reset();
        return QVCommandParseFail(point, kQVParseErrorValue);
    }
    if (point.SkipToken(kQVTokenTypeComma)) {
        m_object = ParseObjectChunk(point, kQVParseErrorValueObject);
        if (m_object == nullptr) return kQVParseError;
        // A comma may stand in place of the closing parenthesis.
        if (point.SkipToken(kQVTokenTypeComma)) return kQVParseNormal;
    }
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

void QVValueFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString text;
    if (!context.EvalOptionalExprAsString(
            m_text, kQVEmptyString, kQVExecErrorValueText, text.Out()))
        return;
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    // Empty text skips the resolution: value("", object) never asks whether the object is there
    // and goes to m_evaluate with a null object.
    if (m_object != nullptr && !QVStringIsEmpty(text)) {
        if (!m_object->ResolveObject(context, object, part_id) || object == nullptr) {
            // The position is set again so that the error points at this function, whatever
            // position resolving the chunk left behind.
            context.SetPosition(GetLine(), GetColumn());
            context.Throw(kQVExecErrorValueObject);
            return;
        }
    }
    context.SetPosition(GetLine(), GetColumn());
    // m_evaluate is required in both cases, m_evaluateIn only once an object has been resolved.
    if (m_evaluate == nullptr || (object != nullptr && m_evaluateIn == nullptr)) {
        ThrowNotImplemented(context);
        return;
    }
    // The auto reference releases a value made by an operation that then failed; on success Take
    // passes the ownership to r_value.
    QVAutoValueRef value;
    if (object != nullptr)
        m_evaluateIn(context, text, object, part_id, value.Out());
    else
        m_evaluate(context, text, value.Out());
    if (context.HasError()) return;
    QVExecValueRelease(r_value);
    r_value.valueRef = value != nullptr ? value.Take() : QVValueRetain(kQVEmptyString);
    r_value.type = kQVExecValueTypeValue;
}

void QVValueFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    QVExpressionDump(m_text, r_out);
    if (m_object != nullptr) {
        r_out += " ";
        QVExpressionDump(m_object, r_out);
    }
}

// "me".

QVMeFunction::QVMeFunction(QVContextTextOperation operation)
    : QVBuiltinFunction(kQVFunctionMe, "me")
    , m_operation(operation)
{
}

QVParseResult QVMeFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    if (the_form) return QVCommandParseFail(point, kQVParseErrorTheMe);
    return kQVParseNormal;
}

void QVMeFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    QVStringRef text = nullptr;
    m_operation(context, text);
    // A failing operation may still have produced a text. StoreText does not take it over on this
    // path, so it is released here.
    if (context.HasError()) {
        if (text != nullptr) QVValueRelease(text);
        return;
    }
    StoreText(text, r_value);
}

// "target".

QVTargetFunction::QVTargetFunction(QVContextTextOperation name, QVContextTextOperation contents)
    : QVBuiltinFunction(kQVFunctionTarget, "target")
    , m_name(name)
    , m_contents(contents)
{
}

QVParseResult QVTargetFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // Nothing more is read after "the target", so a parenthesis that follows belongs to the
    // surrounding expression.
    if (the_form) return kQVParseNormal;
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis)) {
        // Marks the one spelling with neither "the" nor parentheses; Eval reads the flag to choose
        // between the two operations.
        m_bare = true;
        return kQVParseNormal;
    }
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

void QVTargetFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVContextTextOperation operation = m_bare ? m_contents : m_name;
    // Only the chosen operation has to be present: a node without m_contents still answers
    // "target()".
    if (operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    QVStringRef text = nullptr;
    operation(context, text);
    if (context.HasError()) {
        if (text != nullptr) QVValueRelease(text);
        return;
    }
    StoreText(text, r_value);
}

// "exists".

QVExistsFunction::QVExistsFunction(QVObjectTestOperation operation)
    : QVBuiltinFunction(kQVFunctionExists, "exists")
    , m_operation(operation)
{
}

QVExistsFunction::~QVExistsFunction()
{
    QVExpressionDelete(m_object);
}

QVParseResult QVExistsFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    return ParseRequiredObject(point, m_object);
}

void QVExistsFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    // The resolution runs with the error lists quiet: a chunk that names no
    // object answers false, and its failure is no error of the script's.
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    {
        // The guard lives for this block only, so errors from the operation called below are
        // recorded as usual.
        QVSpeculativeParse quiet;
        if (!m_object->ResolveObject(context, object, part_id)) object = nullptr;
    }
    // Quiet lists do not undo the status a failed resolution set on the context. Left standing, it
    // would make the test after the operation take the old failure for a new one.
    if (context.HasError()) context.SetStatus(kQVExecStatusNormal);
    context.SetPosition(GetLine(), GetColumn());
    bool exists = false;
    // The operation is called with a null object too, so it must accept null and give the answer
    // for it.
    m_operation(context, object, exists);
    if (context.HasError()) return;
    QVExecValueRelease(r_value);
    r_value.boolValue = exists;
    r_value.type = kQVExecValueTypeBool;
}

void QVExistsFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    QVExpressionDump(m_object, r_out);
}

// "owner".

QVOwnerFunction::QVOwnerFunction(QVObjectTextOperation operation)
    : QVBuiltinFunction(kQVFunctionOwner, "owner")
    , m_operation(operation)
{
}

QVOwnerFunction::~QVOwnerFunction()
{
    QVExpressionDelete(m_object);
}

QVParseResult QVOwnerFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    return ParseRequiredObject(point, m_object);
}

void QVOwnerFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    // Unlike in QVExistsFunction, a failed resolution ends the evaluation here with its own error,
    // before the test for a missing operation.
    QV_TRY_EXEC(m_object->ResolveObject(context, object, part_id));
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    QVStringRef text = nullptr;
    m_operation(context, object, text);
    if (context.HasError()) {
        if (text != nullptr) QVValueRelease(text);
        return;
    }
    StoreText(text, r_value);
}

void QVOwnerFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    QVExpressionDump(m_object, r_out);
}
