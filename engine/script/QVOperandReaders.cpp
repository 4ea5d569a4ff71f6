// The operand readers shared by function nodes and some statements: operand
// lists in parentheses, the of-form of "the" functions, parameter lists, and
// the readers that check how many operands were given.

#include "QVExpression.h"

#include "QVCommandParsing.h"
#include "QVKeywordTables.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include <new>

namespace {

// True when the current token is the factor-table entry of that type.
bool TokenIsFactor(QVScriptPoint& point, uint32_t type)
{
    // The lookup's result is tested before the entry is read, since the pointer starts null and
    // need not be set when no keyword matches.
    const QVKeywordEntry* entry = nullptr;
    return point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
        && entry->type == type;
}

// Reads the next token and keeps it when it is the factor-table entry of that
// type; anything else is put back (a line end is left where it is).
bool SkipFactor(QVScriptPoint& point, uint32_t type)
{
    QVTokenType token_type;
    QVParseResult result = point.NextToken(token_type);
    if (result != kQVParseNormal) return false;
    if (TokenIsFactor(point, type)) return true;
    point.Backup();
    return false;
}

// Nulls the entries as it deletes them, so a caller's array keeps no dangling pointers after a
// failed parse.
void DeleteOperands(QVExpression** operands, uint32_t count)
{
    for (uint32_t index = 0; index < count; index++) {
        QVExpressionDelete(operands[index]);
        operands[index] = nullptr;
    }
}

// Reads "(" or records error 124.
bool ReadOpenParenthesis(QVScriptPoint& point)
{
    QVTokenType token_type;
    QVParseResult result = point.NextToken(token_type);
    // A tokenizer error returns without error 124 being added; a wrong token and the end of the
    // line or script do add it.
    if (result == kQVParseError) return false;
    if (result == kQVParseNormal && TokenIsFactor(point, kQVFactorTypeOpenParenthesis)) return true;
    QVParseErrors().AddAtPoint(kQVParseErrorMissingOpenParenthesis, point);
    return false;
}

} // namespace

// "(" [expression {"," expression}] ")"
QVParseResult QVExpression::ParseOperandList(
    QVScriptPoint& point, QVExpression** r_operands, uint32_t& r_count)
{
    // Cleared first, so that a failure at the parenthesis already tells the caller it owns
    // nothing. The array must have room for kMaximumOperands entries; on the later failures the
    // operands read so far are deleted and the count goes back to 0.
    r_count = 0;
    QV_TRY_PARSE(ReadOpenParenthesis(point));
    // "()" succeeds with a count of 0; whether that is too few is for the caller to judge.
    if (SkipFactor(point, kQVFactorTypeCloseParenthesis)) return kQVParseNormal;
    for (;;) {
        QVExpression* operand = nullptr;
        if (point.ParseExpression(kQVExpressionWhole, operand) != kQVParseNormal) {
            // The failed operand is not in the array yet, so DeleteOperands would miss it.
            QVExpressionDelete(operand);
            QVParseErrors().AddAtPoint(kQVParseErrorBadOperandExpression, point);
            DeleteOperands(r_operands, r_count);
            r_count = 0;
            return kQVParseError;
        }
        // This cannot run past the array: the loop comes round again only after a comma with
        // r_count still below kMaximumOperands.
        r_operands[r_count++] = operand;
        QVTokenType token_type;
        QVParseResult result = point.NextToken(token_type);
        if (result == kQVParseNormal && TokenIsFactor(point, kQVFactorTypeCloseParenthesis))
            return kQVParseNormal;
        uint32_t error = 0;
        // Tested after the closing parenthesis, so a list of exactly kMaximumOperands operands is
        // accepted and only a further one fails.
        if (r_count == kMaximumOperands || result != kQVParseNormal)
            error = kQVParseErrorOperandListEnd;
        else if (token_type != kQVTokenTypeComma)
            error = kQVParseErrorMissingComma;
        if (error != 0) {
            QVParseErrors().AddAtPoint(error, point);
            DeleteOperands(r_operands, r_count);
            r_count = 0;
            return kQVParseError;
        }
    }
}

// ("of" | "on") factor
QVParseResult QVExpression::ParseOfFactor(
    QVScriptPoint& point, bool of_required, QVExpression*& r_operand)
{
    // SkipFactor puts a token that does not match back, so when "of" is optional the factor is
    // read from the same place.
    if (!SkipFactor(point, kQVFactorTypeOf) && of_required)
        return QVCommandParseFail(point, kQVParseErrorMissingOf);
    QVExpression* operand = nullptr;
    if (point.ParseExpression(kQVExpressionSingleFactor, operand) != kQVParseNormal) {
        QVExpressionDelete(operand);
        return QVCommandParseFail(point, kQVParseErrorBadOperandExpression);
    }
    r_operand = operand;
    return kQVParseNormal;
}

// "(" [parameter {"," [parameter]}] ")"
QVParseResult QVExpression::ParseParameterList(QVScriptPoint& point, QVParameter*& r_head)
{
    // The chain grows in locals and reaches r_head only at the end, so a failure can delete it
    // whole and leave the caller's pointer untouched.
    QVParameter* head = nullptr;
    QVParameter* tail = nullptr;
    auto append = [&head, &tail](QVParameter* parameter) {
        if (tail == nullptr)
            head = parameter;
        else
            tail->SetNext(parameter);
        tail = parameter;
    };
    // An error of 0 records nothing, which is how running out of memory is passed on. The head is
    // captured by reference, so the chain is deleted as it stands at the failure.
    auto fail = [&head](uint32_t error, QVScriptPoint& at) {
        if (error != 0) QVParseErrors().AddAtPoint(error, at);
        QVParameterChainDelete(head);
        return kQVParseError;
    };

    QV_TRY_PARSE(ReadOpenParenthesis(point));
    if (!SkipFactor(point, kQVFactorTypeCloseParenthesis)) {
        for (;;) {
            auto* parameter = new (std::nothrow) QVParameter;
            if (parameter == nullptr) return fail(0, point);
            if (parameter->Parse(point) != kQVParseNormal) {
                // Not appended yet, so deleting the chain would not reach it.
                delete parameter;
                return fail(kQVParseErrorBadOperandExpression, point);
            }
            // Appended before the separator is read, so that a missing comma or parenthesis frees
            // it with the rest of the chain.
            append(parameter);
            QVTokenType token_type;
            QVParseResult result = point.NextToken(token_type);
            if (result == kQVParseNormal && TokenIsFactor(point, kQVFactorTypeCloseParenthesis))
                break;
            if (result != kQVParseNormal) return fail(kQVParseErrorOperandListEnd, point);
            if (token_type != kQVTokenTypeComma) return fail(kQVParseErrorMissingComma, point);
            // A comma just before ")" stands for one more, empty, parameter.
            if (SkipFactor(point, kQVFactorTypeCloseParenthesis)) {
                // Thus "(a,)" gives two parameters, the second one never parsed, while "()" gives
                // none and a null head.
                auto* empty = new (std::nothrow) QVParameter;
                if (empty == nullptr) return fail(0, point);
                append(empty);
                break;
            }
        }
    }
    r_head = head;
    return kQVParseNormal;
}

QVParseResult QVExpression::ParseOperands(QVScriptPoint& point, bool the_form, uint32_t minimum,
    uint32_t maximum, QVExpression** r_operands)
{
    // Cleared up to the maximum, so that an optional operand that was not given reads as null.
    for (uint32_t index = 0; index < maximum; index++)
        r_operands[index] = nullptr;
    // The of-form gives at most one operand: a function that could take two in parentheses gets
    // just the first here, and the second stays null.
    if (the_form && minimum == 0 && maximum <= 2) {
        // Nothing more, or "of" and a full expression.
        if (maximum == 0 || !SkipFactor(point, kQVFactorTypeOf)) return kQVParseNormal;
        QVExpression* operand = nullptr;
        if (point.ParseExpression(kQVExpressionWhole, operand) != kQVParseNormal) {
            QVExpressionDelete(operand);
            return QVCommandParseFail(point, kQVParseErrorBadOperandExpression);
        }
        r_operands[0] = operand;
        return kQVParseNormal;
    }
    // Here "of" is required and a single factor is read, not a whole expression as above, so in
    // "the f of x + 1" the "+ 1" applies to the function's result.
    if (the_form && minimum == 1 && maximum <= 2) return ParseOfFactor(point, true, r_operands[0]);

    // ParseOperandList may write up to kMaximumOperands entries, while the caller's array need
    // hold only the maximum. With a maximum of 1, reading "(a, b)" straight into it would write
    // past its end.
    QVExpression* operands[kMaximumOperands] = {};
    uint32_t count = 0;
    QV_TRY_PARSE(ParseOperandList(point, operands, count));
    if (count < minimum || count > maximum) {
        // The list itself was well formed, so a wrong count records no error here; the caller gets
        // the failure and can add its own number.
        DeleteOperands(operands, count);
        return kQVParseError;
    }
    for (uint32_t index = 0; index < count; index++)
        r_operands[index] = operands[index];
    return kQVParseNormal;
}
