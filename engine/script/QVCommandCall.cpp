// Command calls and the reader of command parameters.

#include "QVCommandCall.h"

#include "QVExpression.h"
#include "QVKeywordTables.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVHooks.h"

#include "QVName.h"
#include "QVValue.h"

#include <new>

namespace {

bool TokenIsElse(QVScriptPoint& point)
{
    const QVKeywordEntry* entry = nullptr;
    return point.LookupKeyword(kQVKeywordTableStatement, entry) == kQVParseNormal
        && entry->type == kQVStatementTypeElse;
}

} // namespace

uint8_t QVCallFlagsForName(QVNameRef name)
{
    if (QVHookRecognizesHandler(name))
        return kQVCallFlagSkipPrivateLookup | kQVCallFlagOfferToHooks;
    return 0;
}

QVCommandCall::QVCommandCall(QVNameRef name)
    : m_name(QVValueRetain(name))
{
}

QVCommandCall::~QVCommandCall()
{
    QVParameterChainDelete(m_parameters);
    QVValueRelease(m_name);
}

// [parameter {"," parameter}]
QVParseResult QVCommandCall::ParseParameters(QVScriptPoint& point, QVParameter*& r_head)
{
    QVParameter* head = nullptr;
    QVParameter* tail = nullptr;
    auto fail = [&head](uint32_t error, QVScriptPoint& at) {
        if (error != 0)
            QVParseErrors().AddAtPoint(error, at);
        QVParameterChainDelete(head);
        return kQVParseError;
    };

    QVTokenType token_type;
    QVParseResult result = point.NextToken(token_type);
    if (result == kQVParseError)
        return fail(kQVParseErrorParameterToken, point);
    if (result != kQVParseNormal) {
        r_head = nullptr;
        return kQVParseNormal;
    }
    if (TokenIsElse(point)) {
        point.Backup();
        r_head = nullptr;
        return kQVParseNormal;
    }
    for (;;) {
        point.Backup();
        auto* parameter = new (std::nothrow) QVParameter;
        if (parameter == nullptr)
            return fail(kQVParseErrorCommandParameter, point);
        if (parameter->Parse(point) != kQVParseNormal) {
            delete parameter;
            return fail(kQVParseErrorCommandParameter, point);
        }
        if (tail == nullptr)
            head = parameter;
        else
            tail->SetNext(parameter);
        tail = parameter;

        result = point.NextToken(token_type);
        if (result == kQVParseError)
            return fail(kQVParseErrorParameterToken, point);
        if (result != kQVParseNormal)
            break;
        if (TokenIsElse(point)) {
            point.Backup();
            break;
        }
        if (token_type != kQVTokenTypeComma)
            return fail(kQVParseErrorParameterSeparator, point);
        // A comma must be followed by another parameter.
        result = point.NextToken(token_type);
        if (result == kQVParseError)
            return fail(kQVParseErrorParameterToken, point);
        if (result != kQVParseNormal || TokenIsElse(point))
            return fail(kQVParseErrorCommandParameter, point);
    }
    r_head = head;
    return kQVParseNormal;
}

QVParseResult QVCommandCall::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (ParseParameters(point, m_parameters) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorCommandParameters, point);
        return kQVParseError;
    }
    m_flags = QVCallFlagsForName(m_name);
    return kQVParseNormal;
}

void QVCommandCall::Dump(std::string& r_out) const
{
    r_out += "(command ";
    QVDumpText(QVNameGetString(m_name), r_out);
    if (m_parameters != nullptr) {
        r_out += " ";
        QVParameterChainDump(m_parameters, r_out);
    }
    r_out += ")";
}
