// The expression base: deletion of trees in constant stack, the default
// operations, typed evaluation and the helpers that tree dumps share.

#include "QVExpression.h"

#include "QVExecContext.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

namespace {

// Nodes waiting to be deleted, linked through their parent field, and
// whether a deletion is already draining the list.
QVExpression* s_pendingDeletions = nullptr;
bool s_draining = false;

} // namespace

// Only the outermost call runs the loop; calls made by destructors during it just push. Deleting a
// node with operands L and R queues L, then R, and frees R first, because the list is last in,
// first out.
void QVExpressionDelete(QVExpression* expression)
{
    if (expression == nullptr) return;
    // This overwrites the tree's parent link, so the caller must already have given up the node,
    // and it must not be queued twice.
    expression->m_parent = s_pendingDeletions;
    s_pendingDeletions = expression;
    if (s_draining) return;
    s_draining = true;
    while (s_pendingDeletions != nullptr) {
        QVExpression* next = s_pendingDeletions;
        // The link lives inside the node, so it has to be read before the delete.
        s_pendingDeletions = next->m_parent;
        delete next;
    }
    s_draining = false;
}

QVExpression::~QVExpression()
{
    // While the list is draining, these calls return at once, which keeps the stack flat.
    QVExpressionDelete(m_left);
    QVExpressionDelete(m_right);
}

QVParseResult QVExpression::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    return kQVParseNormal;
}

void QVExpression::Eval(QVExecContext& context, QVExecValue& r_value)
{
    (void)r_value;
    // The result is left unwritten, so callers need to pass in a value that is already valid.
    context.Throw(kQVScriptErrorNotImplemented);
}

bool QVExpression::EvalContainer(QVExecContext& context, QVContainer*& r_container)
{
    (void)context;
    (void)r_container;
    // Returns false without recording an error, and r_container stays as the caller set it.
    return false;
}

QVVarRef* QVExpression::GetVariableRef()
{
    return nullptr;
}

void QVExpression::Dump(std::string& r_out) const
{
    r_out += "(expression";
    DumpOperands(r_out);
    r_out += ")";
}

void QVExpression::DumpOperands(std::string& r_out) const
{
    if (m_left != nullptr) {
        r_out += " ";
        m_left->Dump(r_out);
    }
    if (m_right != nullptr) {
        r_out += " ";
        m_right->Dump(r_out);
    }
}

bool QVExpression::EvalAs(QVExecContext& context, QVExecValueType type, QVExecValue& r_value)
{
    // Starting from none keeps the release below valid when Eval fails before writing a result.
    QVExecValue value = QVExecValueMakeNone();
    Eval(context, value);
    if (context.HasError()) {
        QVExecValueRelease(value);
        return false;
    }
    return context.ConvertExecValue(value, type, r_value);
}

void QVExpression::InitPoint(QVScriptPoint& point)
{
    point.GetErrorPosition(&m_line, &m_column);
}

void QVExpressionDump(const QVExpression* expression, std::string& r_out)
{
    if (expression == nullptr)
        r_out += "-";
    else
        expression->Dump(r_out);
}

void QVDumpText(QVStringRef string, std::string& r_out)
{
    uint32_t length = QVStringGetLength(string);
    for (uint32_t index = 0; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(string, index);
        // Escaping the quote and backslash keeps quoted dumps unambiguous: a quote becomes \x22.
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            r_out += static_cast<char>(unit);
        } else {
            char escape[8];
            // Two digits is a minimum, not a limit: 0x20AC gives \x20AC, which takes seven of the
            // eight bytes with its terminator.
            snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(unit));
            r_out += escape;
        }
    }
}

void QVDumpValue(QVValueRef value, std::string& r_out)
{
    if (value == nullptr) {
        r_out += "nothing";
        return;
    }
    // Set only for names and strings; the other cases return before the quoting below.
    QVStringRef string = nullptr;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeName:
        string = QVNameGetString(static_cast<QVNameRef>(value));
        break;
    case kQVValueTypeCodeString:
        string = static_cast<QVStringRef>(value);
        break;
    case kQVValueTypeCodeNumber: {
        char text[32];
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0.3.
        snprintf(text, sizeof text, "%.15g", QVNumberFetchAsReal(static_cast<QVNumberRef>(value)));
        r_out += text;
        return;
    }
    default:
        r_out += "value";
        return;
    }
    r_out += '"';
    QVDumpText(string, r_out);
    r_out += '"';
}
