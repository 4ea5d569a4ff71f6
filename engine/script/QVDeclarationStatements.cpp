// The declarations "global", "local" and "constant": all their work is done
// while the script is parsed, in the handler being parsed or, outside any
// handler, in the script's handler list.

#include "QVEngineGlobals.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

namespace {

enum : uint32_t {
    kErrorConstantValue = 56,
    kErrorConstantEquals = 57,
    kErrorGlobalName = 148,
    kErrorLocalValue = 218,
    kErrorLocalName = 219,
    kErrorLocalDeclared = 220,
    kErrorSeparator = 399,
    kErrorGlobalVisible = 555,
};

QVParseResult Fail(QVScriptPoint& point, uint32_t code)
{
    QVParseErrors().AddAtPoint(code, point);
    return kQVParseError;
}

// A word that names neither a keyword of the expression table nor a
// constant of the handler, the script or the language.
bool IsDeclarableName(QVScriptPoint& point, QVTokenType type)
{
    if (type != kQVTokenTypeWord) return false;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal) return false;
    const char* text = nullptr;
    uint32_t length = 0;
    if (point.LookupConstantValue(text, length)) return false;
    QVExpression* constant = nullptr;
    QVNameRef name = point.GetTokenName();
    QVScriptHandler* handler = point.GetHandler();
    QVScriptHandlerList* list = point.GetHandlerList();
    bool found = (handler != nullptr && handler->FindConstant(name, constant) == kQVParseNormal)
        || (handler == nullptr && list != nullptr
            && list->FindConstant(name, constant) == kQVParseNormal);
    QVExpressionDelete(constant);
    return !found;
}

bool VariableIsVisible(QVScriptPoint& point, QVNameRef name)
{
    QVVarRef* reference = nullptr;
    QVScriptHandler* handler = point.GetHandler();
    QVScriptHandlerList* list = point.GetHandlerList();
    bool found = false;
    if (handler != nullptr)
        found = handler->FindVariable(name, reference) == kQVParseNormal;
    else if (list != nullptr)
        found = list->FindVariable(name, reference) == kQVParseNormal;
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
    if (result != kQVParseNormal) return kQVParseNormal;
    if (type != kQVTokenTypeComma) return Fail(point, kErrorSeparator);
    r_more = true;
    return kQVParseNormal;
}

// The initial value after "=": the token's own text, unevaluated.
QVParseResult ReadInitialValue(QVScriptPoint& point, uint32_t error, QVStringRef& r_value)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return Fail(point, error);
    bool negative = false;
    if (type == kQVTokenTypeMinus || (type == kQVTokenTypeOperator && point.TokenIs("+"))) {
        negative = type == kQVTokenTypeMinus;
        if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeNumber)
            return Fail(point, error);
    }
    if (QVExplicitVariablesFlag && type != kQVTokenTypeQuote && type != kQVTokenTypeNumber) {
        const char* text = nullptr;
        uint32_t length = 0;
        QVStringRef token = point.GetTokenString();
        if (type != kQVTokenTypeWord || !point.LookupConstantValue(text, length)
            || length != QVStringGetLength(token)
            || !QVStringSubstringIsEqualToCString(token, QVRange { 0, length },
                std::string(text, length).c_str(), kQVStringCompareExact))
            return Fail(point, error);
    }
    QVStringRef token = point.GetTokenString();
    QVStringRef value = nullptr;
    if (negative) {
        if (!QVStringMutableCopy(token, &value) || !QVStringPrependChar(value, u'-')) {
            QVValueRelease(value);
            return Fail(point, error);
        }
    } else {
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
        if (!IsDeclarableName(point, type)) return Fail(point, kErrorGlobalName);
        QVNameRef name = point.GetTokenName();
        if (QVExplicitVariablesFlag && VariableIsVisible(point, name))
            return Fail(point, kErrorGlobalVisible);
        QVScriptHandler* handler = point.GetHandler();
        QVScriptHandlerList* list = point.GetHandlerList();
        bool added = handler != nullptr ? handler->AddGlobal(name)
            : list != nullptr           ? list->AddGlobal(name)
                                        : false;
        if (!added) return Fail(point, kErrorGlobalName);
        bool more = false;
        if (NextDeclaration(point, more) != kQVParseNormal) return kQVParseError;
        if (!more) return kQVParseNormal;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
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
    uint32_t value_error = m_constant ? kErrorConstantValue : kErrorLocalValue;
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    for (;;) {
        if (!IsDeclarableName(point, type)) return Fail(point, kErrorLocalName);
        QVNameRef name = static_cast<QVNameRef>(QVValueRetain(point.GetTokenName()));
        QVScriptHandler* handler = point.GetHandler();
        QVScriptHandlerList* list = point.GetHandlerList();
        bool is_it
            = QVStringIsEqualToCString(QVNameGetString(name), "it", kQVStringCompareCaseless);
        if (!is_it) {
            bool declared = false;
            if (m_constant) {
                QVExpression* constant = nullptr;
                declared = (handler != nullptr
                               && handler->FindConstant(name, constant) == kQVParseNormal)
                    || (handler == nullptr && list != nullptr
                        && list->FindConstant(name, constant) == kQVParseNormal);
                QVExpressionDelete(constant);
            } else {
                declared = VariableIsVisible(point, name);
            }
            if (declared) {
                QVValueRelease(name);
                return Fail(point, kErrorLocalDeclared);
            }
        }
        QVStringRef initial = nullptr;
        result = point.NextToken(type);
        if (result == kQVParseError) {
            QVValueRelease(name);
            return kQVParseError;
        }
        if (result == kQVParseNormal && point.TokenIs("=")) {
            if (ReadInitialValue(point, value_error, initial) != kQVParseNormal) {
                QVValueRelease(name);
                return kQVParseError;
            }
        } else {
            if (result == kQVParseNormal) point.Backup();
            if (m_constant) {
                QVValueRelease(name);
                return Fail(point, kErrorConstantEquals);
            }
        }
        bool accepted = true;
        if (m_constant) {
            if (handler != nullptr)
                handler->AddConstant(name, initial);
            else if (list != nullptr)
                list->AddConstant(name, initial);
        } else {
            QVVarRef* reference = nullptr;
            if (handler != nullptr)
                accepted = handler->AddLocal(name, initial, reference) == kQVParseNormal;
            else if (list != nullptr)
                accepted = list->AddScriptLocal(name, initial, reference, initial != nullptr)
                    == kQVParseNormal;
            else
                accepted = false;
            QVExpressionDelete(reference);
        }
        QVValueRelease(initial);
        QVValueRelease(name);
        if (!accepted) return Fail(point, kErrorLocalName);
        bool more = false;
        if (NextDeclaration(point, more) != kQVParseNormal) return kQVParseError;
        if (!more) return kQVParseNormal;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) return kQVParseNormal;
    }
}

void QVLocalStatement::Exec(QVExecContext& context)
{
    context.SetStatus(kQVExecStatusNormal);
}
