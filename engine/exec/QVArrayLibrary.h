// The array functions: keys, extents, the matrix functions and the array
// encoders. Each takes the context first and leaves its result in the last
// parameter; a failure records its error (or only sets the status error) and
// answers false. Key lookups follow the context's case rule, except in the
// matrix functions, whose generated "row,column" keys are case-sensitive.
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"
#include "QVExecValue.h"

#include "QVBase.h"

#include <stdint.h>

// The keys joined by line feeds, in the array's own order.
bool QVArrayLibKeys(QVExecContext& context, QVArrayRef array, QVStringRef& r_keys);
// One line "min,max" per key dimension (keys are integers joined by commas);
// empty text when a key has a part that is no integer or a different number
// of parts than the first.
bool QVArrayLibExtents(QVExecContext& context, QVArrayRef array, QVStringRef& r_extents);
// The matrix product; error 305 when either is no matrix, the sizes do not
// fit or the first row and column numbers differ.
bool QVArrayLibMatrixMultiply(
    QVExecContext& context, QVArrayRef left, QVArrayRef right, QVArrayRef& r_product);
// Rows and columns exchanged; error 601 when the array is no matrix.
bool QVArrayLibTranspose(QVExecContext& context, QVArrayRef array, QVArrayRef& r_transposed);
// The sum of the products of the elements under the left's keys; error 891
// for a key the right lacks or an element that is no number.
bool QVArrayLibDotProduct(
    QVExecContext& context, QVArrayRef left, QVArrayRef right, double& r_product);
// Byte 6 and the array as one tagged value, or, for a version text of 6999
// or less ("%d.%d[.%d]", error 632 when it is none), byte 5 and the legacy
// nested form. A null version is the current form.
bool QVArrayLibEncode(
    QVExecContext& context, QVArrayRef array, QVStringRef version, QVDataRef& r_data);
// The inverse of the encoder: 2 alone is the empty array, below 6 the legacy
// form, 6 and above a tagged value. Bytes that do not decode set the status
// error.
bool QVArrayLibDecode(QVExecContext& context, QVDataRef data, QVArrayRef& r_array);

// A filter matcher: whether the text matches, under the context's settings.
// The wildcard matcher is below; a regular-expression matcher comes with the
// same shape.
struct QVArrayLibMatcher {
    bool (*matches)(const void* state, QVExecContext& context, QVStringRef text);
    const void* state;
};
// The wildcard matcher of a pattern ("*", "?", "[...]"), which the matcher
// lends: the pattern must outlive it.
QVArrayLibMatcher QVArrayLibWildcardMatcher(const QVStringRef& pattern);

// Which part of each element the filter tests.
enum class QVArrayLibFilterPart : uint8_t { Keys, Elements };
// Which elements stay: those that match, or those that do not.
enum class QVArrayLibFilterKeep : uint8_t { Matching, NotMatching };

// A copy of the array keeping the elements whose key (or value as text)
// matches, or does not; an element whose value has no text does not match.
bool QVArrayLibFilter(QVExecContext& context, QVArrayRef array, const QVArrayLibMatcher& matcher,
    QVArrayLibFilterPart part, QVArrayLibFilterKeep keep, QVArrayRef& r_filtered);

// The function nodes' library operations.
void QVArrayLibEvalExtents(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVArrayLibEvalTranspose(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVArrayLibEvalDecode(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVArrayLibEvalMatrixMultiply(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVArrayLibEvalDotProduct(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);
void QVArrayLibEvalEncode(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result);

// "keys": "the keys of" factor, "keys(" factor [")"], or the keys of one of
// the clipboard and drag data properties.
class QVKeysFunction final : public QVBuiltinFunction {
public:
    QVKeysFunction()
        : QVBuiltinFunction(kQVFunctionKeys, "keys")
    {
    }
    ~QVKeysFunction() override;

    // Error 123 without "of" or "("; 209 for an operand that does not parse
    // or a "the" that names none of the data properties.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // An operand that is no array has no keys: empty text, no error.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVAutoExpression m_operand;
    // The data property named after "the", or null for an operand.
    const char* m_property { nullptr };
};
