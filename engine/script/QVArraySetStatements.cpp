// The array set commands: union, intersect, difference and symmetric
// difference combine two arrays by their keys.

#include "QVAutoExecValue.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVError.h"
#include "QVValue.h"

namespace {

// Parses, runs and dumps the statement that combines two arrays by key. Parse stores the first
// operand in m_target when it is a variable and in m_left otherwise, then fills m_right and
// perhaps m_into. Exec evaluates the right operand before the left, passes both values to
// ArraySetOperation and stores the result in m_into, or in m_target when there is no m_into.
// ArraySetOperation edits a mutable copy of the left array, so the operands keep their contents;
// Apply settles the cases where an operand is no array, and recursion comes back to it through
// StoreApplied.
bool IsArray(QVValueRef value)
{
    return value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeArray;
}

// The verbs on two values; the result is a new reference, or null when
// memory runs out.
class ArraySetOperation {
public:
    // The verb, the recursion flag and the case rule are fixed for the whole run, so nested levels
    // follow the same rules as the top one.
    ArraySetOperation(uint32_t operation, bool recursive, bool case_sensitive)
        : m_operation(operation)
        , m_recursive(recursive)
        , m_caseSensitive(case_sensitive)
    {
    }

    QVValueRef Apply(QVValueRef left, QVValueRef right) const
    {
        switch (m_operation) {
        case QVArraySetStatement::kUnion:
        case QVArraySetStatement::kSymmetric:
            // The right operand is tested first, so when neither side is an array the left wins: a
            // recursive union of 5 and 7 under a shared key keeps 5.
            if (!IsArray(right)) return QVValueRetain(left);
            if (!IsArray(left)) return QVValueRetain(right);
            return Merge(static_cast<QVArrayRef>(left), static_cast<QVArrayRef>(right));
        case QVArraySetStatement::kIntersect:
            if (!IsArray(left)) return QVValueRetain(left);
            // An array intersected with a non-array gives an empty array, not the left one; in a
            // recursive intersection the shared key therefore stays and holds an empty array.
            if (!IsArray(right)) return QVValueRetain(kQVEmptyArray);
            return Filter(static_cast<QVArrayRef>(left), static_cast<QVArrayRef>(right));
        // Difference lands here: unless both sides are arrays, the left comes back unchanged.
        default:
            if (!IsArray(left) || !IsArray(right)) return QVValueRetain(left);
            return Filter(static_cast<QVArrayRef>(left), static_cast<QVArrayRef>(right));
        }
    }

private:
    // A copy of the left array, changed key by key while the walked array is
    // iterated: the step sees each key, its element in the walked array and
    // the element the other array holds under it (null when none).
    template<typename Step>
    QVValueRef Rebuild(QVArrayRef left, QVArrayRef walked, QVArrayRef other, Step step) const
    {
        QVArrayRef result = nullptr;
        // Edits go to this copy while the loop walks the original, so adding or removing keys
        // cannot disturb the iteration.
        if (!QVArrayMutableCopy(left, &result)) return nullptr;
        uintptr_t iterator = 0;
        QVArrayKey key {};
        QVValueRef element = nullptr;
        bool ok = true;
        while (ok && QVArrayIterateKeys(walked, &iterator, &key, &element)) {
            QVValueRef counterpart = nullptr;
            // A failed fetch means that the key is absent, which the steps recognise by a null
            // counterpart.
            if (!QVArrayFetchValueWithKey(other, m_caseSensitive, key, &counterpart))
                counterpart = nullptr;
            // A false step ends the loop, and Finish then drops the half-changed copy.
            ok = step(result, key, element, counterpart);
        }
        return Finish(ok, result);
    }

    // The key's element becomes the verb applied to the two elements.
    bool StoreApplied(QVArrayRef result, QVArrayKey key, QVValueRef left, QVValueRef right) const
    {
        // Going back through Apply lets nested arrays recurse, while nested plain values fall
        // under the non-array rules. The reference made here is released whether or not the store
        // succeeds.
        QVValueRef applied = Apply(left, right);
        bool ok
            = applied != nullptr && QVArrayStoreValueWithKey(result, m_caseSensitive, key, applied);
        QVValueRelease(applied);
        return ok;
    }

    // Union and symmetric difference: the right's keys that the left lacks
    // are added; keys in both are kept, united or removed.
    QVValueRef Merge(QVArrayRef left, QVArrayRef right) const
    {
        // Walks the right array and looks its keys up in the left; keys found only in the left are
        // not visited and stay from the copy. With left {a:1, b:2} and right {b:3, c:4}, union
        // gives {a:1, b:2, c:4} and symmetric difference gives {a:1, c:4}.
        return Rebuild(left, right, left,
            [this](QVArrayRef result, QVArrayKey key, QVValueRef element, QVValueRef existing) {
                if (existing == nullptr)
                    return QVArrayStoreValueWithKey(result, m_caseSensitive, key, element);
                if (m_operation == QVArraySetStatement::kSymmetric)
                    return QVArrayRemoveValueWithKey(result, m_caseSensitive, key);
                // The existing element is passed as the left operand, so the left still wins
                // between plain values; {x:1} and {y:2} under one key become {x:1, y:2}.
                return !m_recursive || StoreApplied(result, key, existing, element);
            });
    }

    // Intersect and difference: keys of the left are removed by whether the
    // right has them; recursive intersection intersects the shared elements.
    QVValueRef Filter(QVArrayRef left, QVArrayRef right) const
    {
        bool keep_shared = m_operation == QVArraySetStatement::kIntersect;
        // The left array is both the source of the copy and the array walked; the right one is
        // just looked into.
        return Rebuild(left, left, right,
            [this, keep_shared](
                QVArrayRef result, QVArrayKey key, QVValueRef element, QVValueRef other) {
                bool shared = other != nullptr;
                // With left keys a, b and right keys b, c, intersect removes a and keeps b, while
                // difference removes b and keeps a.
                if (shared != keep_shared)
                    return QVArrayRemoveValueWithKey(result, m_caseSensitive, key);
                // A shared key reaches this line only in an intersection, since difference has
                // removed it above.
                return !(shared && m_recursive) || StoreApplied(result, key, element, other);
            });
    }

    static QVValueRef Finish(bool ok, QVArrayRef result)
    {
        // Ownership of the copy passes to the caller on success; on failure it is released here
        // and null reports it.
        if (ok) return result;
        QVValueRelease(result);
        return nullptr;
    }

    uint32_t m_operation;
    bool m_recursive;
    // Used by the lookups, stores and removals alike, so two keys that differ in case are treated
    // the same way throughout one statement.
    bool m_caseSensitive;
};

} // namespace

QVArraySetStatement::~QVArraySetStatement()
{
    // These two are plain pointers that the statement owns, and either may be null; the operands
    // filled through Out() free themselves.
    QVExpressionDelete(m_target);
    QVExpressionDelete(m_into);
}

// ("union" | "intersect" | "difference" | "symmetric" "difference") left
// ["with"] right ["recursively"] [("into" | "onto") variable]
QVParseResult QVArraySetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (m_operation == kSymmetric
        && (point.NextToken(type) != kQVParseNormal || !point.TokenIs("difference")))
        return QVCommandParseFail(point, kQVParseErrorArraySetSymmetric);
    // A variable is tried first because it can also receive the result; another expression goes to
    // m_left and then needs an "into" variable.
    if (QVCommandTryVisibleVariable(point, m_target) != kQVParseNormal
        && point.ParseExpression(kQVExpressionWhole, m_left.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCombineVariable);
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return QVCommandParseFail(point, kQVParseErrorCombineWith);
    // "with" is optional, so another token goes back to be read as the start of the right operand.
    if (result == kQVParseNormal && !point.TokenIs("with")) point.Backup();
    // A single factor is read, so an operator after the right operand is not drawn into it.
    if (point.ParseExpression(kQVExpressionSingleFactor, m_right.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCombineDelimiter);
    result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result == kQVParseNormal && point.TokenIs("recursively")) {
        if (m_operation != kUnion && m_operation != kIntersect)
            return QVCommandParseFail(point, kQVParseErrorArraySetRecursively);
        m_recursive = true;
        // Moves on to the token after "recursively", so the test for "into" below works the same
        // with or without that word.
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
    }
    if (result == kQVParseNormal) {
        if (point.TokenIs("into") || point.TokenIs("onto")) {
            if (QVCommandParseVisibleVariable(point, kQVParseErrorCombineVariable, m_into)
                != kQVParseNormal)
                return kQVParseError;
        } else {
            // The token belongs to whatever follows the statement.
            point.Backup();
        }
    }
    // Without a variable on the left or after "into", the result would have nowhere to go.
    if (m_target == nullptr && m_into == nullptr)
        return QVCommandParseFail(point, kQVParseErrorArraySetNoTarget);
    return kQVParseNormal;
}

void QVArraySetStatement::Exec(QVExecContext& context)
{
    QVAutoValueRef right;
    QV_TRY_EXEC(context.EvalExprAsValue(m_right, kQVExecErrorCombineValue, right.Out()));
    QVAutoValueRef left;
    QVExpression* left_operand = m_target != nullptr ? m_target : m_left;
    QV_TRY_EXEC(context.EvalExprAsValue(left_operand, kQVExecErrorCombineValue, left.Out()));
    ArraySetOperation operation(m_operation, m_recursive, context.IsCaseSensitive());
    QVValueRef combined = operation.Apply(left, right);
    // The combined value holds its own reference, so the operands can be let go before the store.
    left.Reset();
    right.Reset();
    // Apply gives null when memory runs out; the library's error is cleared and reported as a
    // script error instead.
    if (combined == nullptr) {
        QVErrorReset();
        context.Throw(kQVExecErrorCombineValue);
        return;
    }
    QVAutoExecValue result(QVExecValueFromValue(combined));
    // With "into", the left variable is just read and keeps its old value.
    QVVarRef* destination = m_into != nullptr ? m_into : m_target;
    if (!destination->SetExecValue(context, result.InOut(), kQVVariableModeInto))
        context.SetStatus(kQVExecStatusError);
}

void QVArraySetStatement::Dump(std::string& r_out) const
{
    r_out += "(";
    r_out += GetKeyword();
    r_out += " ";
    // Shows whichever first operand Parse filled. An optional "with" leaves no trace, and "onto"
    // is shown as "into".
    QVExpressionDump(m_target != nullptr ? m_target : m_left, r_out);
    r_out += " ";
    QVExpressionDump(m_right, r_out);
    if (m_recursive) r_out += " recursively";
    if (m_into != nullptr) {
        r_out += " into ";
        QVExpressionDump(m_into, r_out);
    }
    r_out += ")";
}
