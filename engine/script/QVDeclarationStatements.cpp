// The declarations "global", "local" and "constant": all their work is done
// while the script is parsed, in the handler being parsed or, outside any
// handler, in the script's handler list.

#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVEngineGlobals.h"
#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVScriptScope.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

namespace {

// A constant of that name in the current scope or one enclosing it.
bool ConstantIsVisible(QVScriptPoint& point, QVNameRef name)
{
    // The lookup hands back an expression through its out parameter, but only the yes or no is
    // wanted. The pointer starts as null and is deleted on every path, so nothing leaks whether or
    // not a constant was found. With no scope the answer is false.
    QVExpression* constant = nullptr;
    QVScriptScope* scope = point.GetScope();
    bool found = scope != nullptr && scope->FindConstant(name, constant) == kQVParseNormal;
    QVExpressionDelete(constant);
    return found;
}

// A word that names neither a keyword of the expression table nor a
// constant of the handler, the script or the language.
bool IsDeclarableName(QVScriptPoint& point, QVTokenType type)
{
    // Numbers, quoted text and operators fail here, before any table is searched.
    if (type != kQVTokenTypeWord) return false;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal) return false;
    const char* text = nullptr;
    uint32_t length = 0;
    if (point.LookupConstantValue(text, length)) return false;
    return !ConstantIsVisible(point, point.GetTokenName());
}

// Answers whether the scope's variable lookup succeeds for the name. As in the constant lookup,
// the reference handed back belongs to this function and is deleted at once.
bool VariableIsVisible(QVScriptPoint& point, QVNameRef name)
{
    QVVarRef* reference = nullptr;
    QVScriptScope* scope = point.GetScope();
    bool found = scope != nullptr && scope->FindVariable(name, reference) == kQVParseNormal;
    QVExpressionDelete(reference);
    return found;
}

// After a declaration: a comma goes on (also at the end of a line), a line
// end or the end of the script stops.
QVParseResult NextDeclaration(QVScriptPoint& point, bool& r_more)
{
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    r_more = false;
    if (result == kQVParseError) return kQVParseError;
    // Any result other than an error or a token ends the list successfully, with r_more still
    // false.
    if (result != kQVParseNormal) return kQVParseNormal;
    // Two names must have a comma between them: in "local a b" the word b arrives here and fails
    // the parse.
    if (type != kQVTokenTypeComma) return QVCommandParseFail(point, kQVParseErrorParameterToken);
    r_more = true;
    return kQVParseNormal;
}

// The initial value after "=": the token's own text, unevaluated.
QVParseResult ReadInitialValue(QVScriptPoint& point, uint32_t error, QVStringRef& r_value)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return QVCommandParseFail(point, error);
    bool negative = false;
    // A sign counts only directly before a number token. A plus is dropped and a minus is put back
    // in front of the text, so "+5" gives "5" and "-5" gives "-5"; a sign before a word fails.
    if (type == kQVTokenTypeMinus || (type == kQVTokenTypeOperator && point.TokenIs("+"))) {
        negative = type == kQVTokenTypeMinus;
        if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeNumber)
            return QVCommandParseFail(point, error);
    }
    // With explicit variables on, a bare word passes only if it is a language constant whose value
    // is exactly its own spelling, because the token's text is what gets stored. A constant
    // written Abc with the value abc has the right length but fails the exact comparison. With the
    // flag off, an unquoted word simply stands for its own text.
    if (QVExplicitVariablesFlag && type != kQVTokenTypeQuote && type != kQVTokenTypeNumber) {
        const char* text = nullptr;
        uint32_t length = 0;
        QVStringRef token = point.GetTokenString();
        if (type != kQVTokenTypeWord || !point.LookupConstantValue(text, length)
            || length != QVStringGetLength(token)
            || !QVStringSubstringIsEqualToCString(token, QVRange { 0, length },
                std::string(text, length).c_str(), kQVStringCompareExact))
            return QVCommandParseFail(point, error);
    }
    QVStringRef token = point.GetTokenString();
    QVStringRef value = nullptr;
    if (negative) {
        // The minus goes into a mutable copy, which leaves the token's own string unchanged.
        if (!QVStringMutableCopy(token, &value) || !QVStringPrependChar(value, u'-')) {
            QVValueRelease(value);
            return QVCommandParseFail(point, error);
        }
    } else {
        // Retained so that both branches leave the caller a reference it must release.
        value = static_cast<QVStringRef>(QVValueRetain(token));
    }
    r_value = value;
    return kQVParseNormal;
}

} // namespace

QVParseResult QVGlobalStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    for (;;) {
        // Names are added as they are read: in "global a, 5" the name a is already in the scope
        // when 5 is rejected.
        if (!IsDeclarableName(point, type))
            return QVCommandParseFail(point, kQVParseErrorGlobalName);
        QVNameRef name = point.GetTokenName();
        // Only explicit variables make an already visible name an error; otherwise the decision is
        // left to AddGlobal.
        if (QVExplicitVariablesFlag && VariableIsVisible(point, name))
            return QVCommandParseFail(point, kQVParseErrorGlobalVisible);
        QVScriptScope* scope = point.GetScope();
        if (scope == nullptr || !scope->AddGlobal(name))
            return QVCommandParseFail(point, kQVParseErrorGlobalName);
        bool more = false;
        QV_TRY_PARSE(NextDeclaration(point, more));
        if (!more) return kQVParseNormal;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        // Reached after a comma with no further token, so a trailing comma is accepted.
        if (result != kQVParseNormal) return kQVParseNormal;
    }
}

void QVGlobalStatement::Exec(QVExecContext& context)
{
    context.SetStatus(kQVExecStatusNormal);
}

QVParseResult QVLocalStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Both kinds of declaration share this parser; a bad initial value is reported with a
    // different error for each.
    uint32_t value_error = m_constant ? kQVExecErrorConstantValue : kQVExecErrorFormat;
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    for (;;) {
        if (!IsDeclarableName(point, type))
            return QVCommandParseFail(point, kQVParseErrorVariableName);
        // The name is held by its own reference because reading "=" and the value moves the point
        // to other tokens before the name is used for the declaration.
        QVAutoName name = QVAutoName::Retained(point.GetTokenName());
        QVScriptScope* scope = point.GetScope();
        // The variable "it", in any letter case, skips the test for an earlier declaration, so
        // declaring it while it is already visible is no error.
        bool is_it
            = QVStringIsEqualToCString(QVNameGetString(name), "it", kQVStringCompareCaseless);
        if (!is_it) {
            bool declared
                = m_constant ? ConstantIsVisible(point, name) : VariableIsVisible(point, name);
            if (declared) return QVCommandParseFail(point, kQVParseErrorLocalDeclared);
        }
        // Created anew for each name, so a value never carries over: in "local a = 1, b" the
        // variable b is declared with a null initial value.
        QVAutoString initial;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result == kQVParseNormal && point.TokenIs("=")) {
            if (ReadInitialValue(point, value_error, initial.Out()) != kQVParseNormal)
                return kQVParseError;
        } else {
            // The token after the name was read only to look for "=". Anything else, such as the
            // comma in "local a, b", is put back for NextDeclaration to read; at a line end there
            // is no token to put back.
            if (result == kQVParseNormal) point.Backup();
            if (m_constant) return QVCommandParseFail(point, kQVParseErrorConstantEquals);
        }
        bool accepted = true;
        if (m_constant) {
            if (scope != nullptr) scope->AddConstant(name, initial);
        } else {
            // Declaring also hands back a reference to the variable, which is not needed here and
            // is deleted whether or not the declaration succeeded.
            QVVarRef* reference = nullptr;
            accepted = scope != nullptr
                && scope->DeclareVariable(name, initial, QVVariableOrigin::kDeclared, reference)
                    == kQVParseNormal;
            QVExpressionDelete(reference);
        }
        if (!accepted) return QVCommandParseFail(point, kQVParseErrorVariableName);
        bool more = false;
        QV_TRY_PARSE(NextDeclaration(point, more));
        if (!more) return kQVParseNormal;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) return kQVParseNormal;
    }
}

void QVLocalStatement::Exec(QVExecContext& context)
{
    // The initial value was given to the scope during parsing and is not assigned here, so running
    // "local x = 1" again, as in a loop, does not set x back to 1.
    context.SetStatus(kQVExecStatusNormal);
}
