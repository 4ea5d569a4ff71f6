// The expression parser: one left-to-right pass over the tokens that links
// operands and operators into a tree by precedence, without recursion.
// Parentheses are nodes of the tree; an expression ends at the first token
// that cannot continue it, which is left for the caller.

#include "QVScriptPoint.h"

#include "QVChunk.h"
#include "QVCommaOperator.h"
#include "QVFunctionCall.h"
#include "QVKeywordTables.h"
#include "QVLiteral.h"
#include "QVNativeStack.h"
#include "QVNodeFactories.h"
#include "QVOperator.h"
#include "QVProperty.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVVarRef.h"

#include "QVAutoValue.h"
#include "QVEngineGlobals.h"

#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

constexpr int32_t kOpenParenthesisPrecedence = 1;
constexpr int32_t kUnaryPrecedence = 13;
constexpr int32_t kPowerPrecedence = 12;
constexpr uint32_t kChunkUrl = 30;

// The state of one ParseExpression call and its steps.
class ExpressionParser {
public:
    ExpressionParser(QVScriptPoint& point, QVExpressionOptions options, QVExpression*& r_root)
        : m_point(point)
        , m_root(r_root)
        , m_singleFactor((options & kQVExpressionSingleFactor) != 0)
        , m_callerComma((options & kQVExpressionCommaList) != 0)
        , m_comma(m_callerComma)
    {
    }

    QVParseResult Run();

private:
    enum class Step { Continue, End, Fail };

    Step Fail(uint32_t error);
    Step OperandStep(QVTokenType type);
    Step OperatorStep(QVTokenType type);
    Step NotFoundStep(QVTokenType type);
    Step WordStep();
    Step EntryStep(const QVKeywordEntry& entry, uint32_t entry_type);
    Step FunctionStep(const QVKeywordEntry& entry);
    Step PropertyStep();
    Step PlaceUnary(uint32_t id, bool unary_plus_minus);
    Step PlaceBinary(uint32_t id);
    Step CloseParenthesis();
    bool IsUnaryPosition() const;
    void Attach(QVExpression* node);
    Step AttachOperand(QVExpression* node);
    Step AttachLiteral(QVValueRef value);
    QVExpression* TryProperty(QVParseForm the_form);

    QVScriptPoint& m_point;
    QVExpression*& m_root;
    QVExpression* m_current { nullptr };
    bool m_expectOperand { true };
    QVParseForm m_theFlag { kQVParseFormPlain };
    uint16_t m_depth { 0 };
    bool m_singleFactor;
    bool m_callerComma;
    bool m_comma;
};

QVParseResult ExpressionParser::Run()
{
    for (;;) {
        QVTokenType type;
        QVParseResult result = m_point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) break;
        Step step;
        if (m_expectOperand || type == kQVTokenTypeOperator || type == kQVTokenTypeMinus
            || type == kQVTokenTypeCloseParenthesis)
            step = OperandStep(type);
        else
            step = OperatorStep(type);
        if (step == Step::Fail) return kQVParseError;
        if (step == Step::End) return kQVParseNormal;
        if (m_singleFactor && !m_expectOperand && m_depth == 0) return kQVParseNormal;
    }
    if (m_expectOperand) {
        Fail(kQVParseErrorMissingOperand);
        return kQVParseError;
    }
    if (m_depth > 0) {
        Fail(kQVParseErrorUnclosedParenthesis);
        return kQVParseError;
    }
    return kQVParseNormal;
}

ExpressionParser::Step ExpressionParser::Fail(uint32_t error)
{
    QVParseErrors().AddAtPoint(error, m_point);
    return Step::Fail;
}

void ExpressionParser::Attach(QVExpression* node)
{
    m_point.AttachFactor(node, m_current, m_root);
}

// Attaches a finished operand; an operator is expected after it.
ExpressionParser::Step ExpressionParser::AttachOperand(QVExpression* node)
{
    if (node == nullptr) return Fail(kQVParseErrorBadOperand);
    Attach(node);
    m_expectOperand = false;
    return Step::Continue;
}

// A literal operand of the value, at the point's position.
ExpressionParser::Step ExpressionParser::AttachLiteral(QVValueRef value)
{
    auto* literal = new (std::nothrow) QVLiteral(value);
    if (literal != nullptr) literal->InitPoint(m_point);
    return AttachOperand(literal);
}

// A property parsed speculatively from the word just read (the point backs
// up so that the property reads it); null, with the point after the word
// again, when it is no property.
QVExpression* ExpressionParser::TryProperty(QVParseForm the_form)
{
    QVScriptPoint::Mark after_word = m_point.SaveMark();
    m_point.Backup();
    auto* property = new (std::nothrow) QVProperty;
    bool parsed = false;
    if (property != nullptr) {
        QVSpeculativeParse speculative;
        parsed = property->Parse(m_point, the_form) == kQVParseNormal;
    }
    if (parsed) return property;
    QVExpressionDelete(property);
    m_point.RestoreMark(after_word);
    return nullptr;
}

ExpressionParser::Step ExpressionParser::OperandStep(QVTokenType type)
{
    switch (type) {
    case kQVTokenTypeNumber: {
        QVStringRef text = m_point.GetTokenString();
        double number = 0;
        if (!QVTypeConvertStringToReal(text, &number, false)) return Fail(kQVParseErrorBadNumber);
        // The literal keeps the script's own text; the cached number spares
        // converting it again when it is evaluated.
        bool cached = QVStringSetNumericValue(text, number);
        auto* literal = new (std::nothrow) QVLiteral(m_point.GetTokenName());
        if (literal != nullptr) {
            literal->InitPoint(m_point);
            // With the number cached, every conversion of the text gives it.
            if (cached) literal->SetNumber(number);
        }
        return AttachOperand(literal);
    }
    case kQVTokenTypeComma: {
        if (m_comma) return Fail(kQVParseErrorOperatorWithoutOperand);
        // An empty operand before a comma that does not join is empty.
        auto* literal = new (std::nothrow) QVLiteral(kQVEmptyName);
        if (literal == nullptr) return Fail(kQVParseErrorBadOperand);
        literal->InitPoint(m_point);
        Attach(literal);
        m_expectOperand = false;
        m_point.Backup();
        return Step::End;
    }
    case kQVTokenTypeQuote: {
        QVStringRef text = nullptr;
        if (!QVStringCreateWithChars(
                m_point.GetTokenText(), static_cast<uint32_t>(m_point.GetTokenLength()), &text)) {
            QVErrorReset();
            return Fail(kQVParseErrorBadOperand);
        }
        Step step = AttachLiteral(text);
        QVValueRelease(text);
        return step;
    }
    default:
        break;
    }
    const QVKeywordEntry* entry = nullptr;
    if (m_point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal)
        return NotFoundStep(type);
    uint32_t entry_type = entry->type;
    // After "the", "url" names a property of its own (id 661) rather than a
    // chunk; the property parse tells the two apart.
    if (m_theFlag && entry_type == kQVFactorTypeChunk && entry->id == kChunkUrl)
        entry_type = kQVFactorTypeProperty;
    return EntryStep(*entry, entry_type);
}

ExpressionParser::Step ExpressionParser::OperatorStep(QVTokenType type)
{
    if (type == kQVTokenTypeComma) {
        if (m_comma) {
            auto* comma = new (std::nothrow) QVCommaOperator;
            if (comma == nullptr) return Fail(kQVParseErrorBadOperand);
            comma->InitPoint(m_point);
            if (m_point.InsertOperator(comma, m_current, m_root) != kQVParseNormal)
                return Step::Fail;
            m_expectOperand = true;
            return Step::Continue;
        }
    } else if (type != kQVTokenTypeQuote) {
        // Word operators ("and", "is", "contains", "not", ...) and the native
        // operator bytes continue an expression.
        const QVKeywordEntry* entry = nullptr;
        if (m_point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && (entry->type == kQVFactorTypeUnaryOperator
                || entry->type == kQVFactorTypeBinaryOperator))
            return EntryStep(*entry, entry->type);
    }
    if (m_depth == 0) {
        m_point.Backup();
        return Step::End;
    }
    return Fail(kQVParseErrorBadContinuation);
}

ExpressionParser::Step ExpressionParser::NotFoundStep(QVTokenType type)
{
    // An operator run that is no operator cannot continue an expression.
    if (!m_expectOperand) return Fail(kQVParseErrorBadOperand);
    if (m_theFlag) {
        // "the" and a word that is no keyword: perhaps a property.
        QVExpression* property = TryProperty(kQVParseFormThe);
        if (property == nullptr) return Fail(kQVParseErrorBadOperand);
        m_theFlag = kQVParseFormPlain;
        return AttachOperand(property);
    }
    if (type != kQVTokenTypeWord) return Fail(kQVParseErrorBadOperand);
    return WordStep();
}

// A word that is no keyword: a constant, a handler function call, or a
// variable (found, or made on first use).
ExpressionParser::Step ExpressionParser::WordStep()
{
    QVExpression* constant = nullptr;
    if (m_point.ParseConstant(constant) == kQVParseNormal) {
        m_theFlag = kQVParseFormPlain;
        return AttachOperand(constant);
    }
    QVAutoName name = QVAutoName::Retained(m_point.GetTokenName());
    QVTokenType next_type = kQVTokenTypeNone;
    bool next_is_token = m_point.PeekToken(next_type) == kQVParseNormal;
    m_theFlag = kQVParseFormPlain;

    if (next_is_token && next_type == kQVTokenTypeOpenParenthesis) {
        auto* call = new (std::nothrow) QVFunctionCall(name.Get());
        if (call == nullptr) return Fail(kQVParseErrorBadOperand);
        if (call->Parse(m_point, kQVParseFormPlain) != kQVParseNormal) {
            QVExpressionDelete(call);
            return Fail(kQVParseErrorBadOperand);
        }
        return AttachOperand(call);
    }

    QVVarRef* reference = nullptr;
    QVParseResult found = m_point.FindVariable(name.Get(), reference);
    if (found != kQVParseNormal) {
        if (QVExplicitVariablesFlag) return Fail(kQVParseErrorBadNumber);
        if (next_is_token && next_type == kQVTokenTypeOpenBracket)
            found = m_point.FindOrCreateVariable(name.Get(), kQVEmptyString, reference);
        else
            found = m_point.FindOrCreateUnsetVariable(name.Get(), reference);
    }
    if (found != kQVParseNormal) {
        // With neither a handler nor a script to hold a variable, the word
        // reads as itself, as an unassigned variable would.
        return AttachLiteral(name.Get());
    }
    reference->InitPoint(m_point);
    if (reference->ParseKeys(m_point) != kQVParseNormal) {
        QVExpressionDelete(reference);
        return Step::Fail;
    }
    return AttachOperand(reference);
}

ExpressionParser::Step ExpressionParser::EntryStep(const QVKeywordEntry& entry, uint32_t entry_type)
{
    switch (entry_type) {
    case kQVFactorTypeThe:
        m_theFlag = kQVParseFormThe;
        return Step::Continue;
    case kQVFactorTypeChunk: {
        auto* chunk = new (std::nothrow) QVChunk;
        if (chunk == nullptr) return Fail(kQVParseErrorChunk);
        m_point.Backup();
        if (chunk->Parse(m_point, m_theFlag) != kQVParseNormal) {
            QVExpressionDelete(chunk);
            return Fail(kQVParseErrorChunk);
        }
        m_theFlag = kQVParseFormPlain;
        return AttachOperand(chunk);
    }
    case kQVFactorTypeFunction:
        return FunctionStep(entry);
    case kQVFactorTypeUnaryOperator:
    case kQVFactorTypeOpenParenthesis:
        return PlaceUnary(entry.id, false);
    case kQVFactorTypeBinaryOperator:
        return PlaceBinary(entry.id);
    case kQVFactorTypePlusMinus:
        if (IsUnaryPosition()) return PlaceUnary(entry.id, true);
        return PlaceBinary(entry.id);
    case kQVFactorTypeCloseParenthesis:
        return CloseParenthesis();
    case kQVFactorTypeProperty:
        return PropertyStep();
    default:
        // Prepositions, "of", "in", "to", "from" and plurals begin no operand.
        m_point.Backup();
        return Fail(kQVParseErrorBadOperand);
    }
}

ExpressionParser::Step ExpressionParser::FunctionStep(const QVKeywordEntry& entry)
{
    QVExpression* function = QVFunctionCreate(entry.id);
    if (function == nullptr) return Fail(kQVParseErrorFunction);
    QVAutoName word = QVAutoName::Retained(m_point.GetTokenName());
    QVScriptPoint::Mark after_word = m_point.SaveMark();
    uint32_t additions = QVParseErrors().GetAdditionCount();
    if (function->Parse(m_point, m_theFlag) == kQVParseNormal) {
        m_theFlag = kQVParseFormPlain;
        return AttachOperand(function);
    }
    QVExpressionDelete(function);
    if (m_theFlag || QVParseErrors().GetAdditionCount() != additions)
        return Fail(kQVParseErrorFunction);
    // The parse failed without reporting anything, which happens only while a
    // speculative parse drops errors: the word reads as an unquoted literal
    // and the expression goes on after it.
    m_point.RestoreMark(after_word);
    return AttachLiteral(word.Get());
}

ExpressionParser::Step ExpressionParser::PropertyStep()
{
    QVAutoName word = QVAutoName::Retained(m_point.GetTokenName());
    if (QVExpression* property = TryProperty(m_theFlag)) {
        m_theFlag = kQVParseFormPlain;
        return AttachOperand(property);
    }
    if (m_theFlag || QVExplicitVariablesFlag) return Fail(kQVParseErrorBadProperty);
    // Without "the", a property word that is no property reads as itself.
    return AttachLiteral(word.Get());
}

// "+" and "-" are unary at the start, right after "(", and right after an
// operator that still waits for its right operand.
bool ExpressionParser::IsUnaryPosition() const
{
    if (m_current == nullptr) return true;
    if (m_current->GetPrecedence() == kOpenParenthesisPrecedence
        && m_current->GetRight() == nullptr)
        return true;
    return m_current->GetLeft() != nullptr && m_current->GetRight() == nullptr;
}

// A prefix operator or "(": placed like an operand, it becomes the current
// node and waits for its own operand.
ExpressionParser::Step ExpressionParser::PlaceUnary(uint32_t id, bool unary_plus_minus)
{
    bool grouping = id == kQVOperatorGrouping;
    if (grouping && m_point.GetNesting() >= QVScriptPoint::kMaximumNesting) {
        QVParseErrors().AddAtPoint(kQVParseErrorTooDeep, m_point);
        return Fail(kQVParseErrorBadOperand);
    }
    QVExpression* node = QVOperatorCreate(id);
    if (node == nullptr) return Fail(kQVParseErrorBadOperand);
    if (unary_plus_minus) node->SetPrecedence(kUnaryPrecedence);
    QVParseResult result = node->Parse(m_point, kQVParseFormPlain);
    if (result == kQVParseError) {
        QVExpressionDelete(node);
        return Step::Fail;
    }
    if (m_current == nullptr) {
        m_root = node;
    } else if (m_current->GetRight() != nullptr
        || m_current->GetPrecedence() == QVExpression::kFactorPrecedence) {
        // After a complete operand (a closed parenthesis, an operator's right
        // operand, or a lone operand) an operator must come.
        QVExpressionDelete(node);
        return Fail(kQVParseErrorMisplacedUnaryOperator);
    } else {
        m_current->SetRight(node);
        node->SetParent(m_current);
    }
    m_current = node;
    if (grouping) {
        m_depth = static_cast<uint16_t>(m_depth + 1);
        m_point.SetNesting(static_cast<uint16_t>(m_point.GetNesting() + 1));
        m_comma = true;
    }
    m_expectOperand = result != kQVParsePostfix;
    return Step::Continue;
}

ExpressionParser::Step ExpressionParser::PlaceBinary(uint32_t id)
{
    if (m_expectOperand) return Fail(kQVParseErrorOperatorWithoutOperand);
    QVExpression* node = QVOperatorCreate(id);
    if (node == nullptr) return Fail(kQVParseErrorBadOperand);
    QVParseResult result = node->Parse(m_point, kQVParseFormPlain);
    if (result == kQVParseError) {
        QVExpressionDelete(node);
        return Step::Fail;
    }
    if (m_point.InsertOperator(node, m_current, m_root) != kQVParseNormal) return Step::Fail;
    if (result == kQVParsePostfix) {
        // A form such as "is a number" read its own right side: its one
        // operand is the right one.
        node->SetRight(node->GetLeft());
        node->SetLeft(nullptr);
        m_expectOperand = false;
    } else {
        m_expectOperand = true;
    }
    return Step::Continue;
}

ExpressionParser::Step ExpressionParser::CloseParenthesis()
{
    if (m_depth == 0) {
        if (m_expectOperand) return Fail(kQVParseErrorMissingOperand);
        // The ")" belongs to the caller.
        m_point.Backup();
        return Step::End;
    }
    // A node that read its whole operand itself ("there is a card 1") is
    // complete without a right operand.
    if (m_current->GetRight() == nullptr && m_expectOperand)
        return Fail(kQVParseErrorMissingOperand);
    QVExpression* open = m_current;
    while (open != nullptr && open->GetPrecedence() != kOpenParenthesisPrecedence)
        open = open->GetParent();
    if (open == nullptr) return Fail(kQVParseErrorMissingOperand);
    m_depth = static_cast<uint16_t>(m_depth - 1);
    m_point.SetNesting(static_cast<uint16_t>(m_point.GetNesting() - 1));
    if (m_depth == 0) m_comma = m_callerComma;
    // From now on the parenthesis behaves as one operand.
    open->SetPrecedence(QVExpression::kFactorPrecedence);
    m_current = open->GetParent() != nullptr ? open->GetParent() : open;
    m_expectOperand = false;
    return Step::Continue;
}

// Restores the point's nesting when a parse ends, however it ends.
class NestingScope {
public:
    explicit NestingScope(QVScriptPoint& point)
        : m_point(point)
        , m_saved(point.GetNesting())
    {
        m_point.SetNesting(static_cast<uint16_t>(m_saved + 1));
    }
    ~NestingScope() { m_point.SetNesting(m_saved); }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

private:
    QVScriptPoint& m_point;
    uint16_t m_saved;
};

} // namespace

QVParseResult QVScriptPoint::ParseExpression(QVExpressionOptions options, QVExpression*& r_root)
{
    r_root = nullptr;
    if (m_nesting >= kMaximumNesting) {
        QVParseErrors().AddAtPoint(kQVParseErrorTooDeep, *this);
        QVParseErrors().AddAtPoint(kQVParseErrorBadOperand, *this);
        return kQVParseError;
    }
    if (QVScriptNativeStackExhausted()) {
        QVParseErrors().AddAtPoint(kQVParseErrorTooDeep, *this);
        return kQVParseError;
    }
    NestingScope nesting(*this);
    ExpressionParser parser(*this, options, r_root);
    return parser.Run();
}

void QVScriptPoint::AttachFactor(
    QVExpression* node, QVExpression*& x_current, QVExpression*& x_root)
{
    if (x_current != nullptr) {
        x_current->SetRight(node);
        node->SetParent(x_current);
    } else {
        x_root = node;
        x_current = node;
    }
}

// Precedence climbing: a tighter operator takes the current node's right
// operand; otherwise it climbs while the parent binds at least as tightly and
// takes the node it reached as its left operand. Equal precedences group from
// the left, except "^", which groups from the right.
QVParseResult QVScriptPoint::InsertOperator(
    QVExpression* node, QVExpression*& x_current, QVExpression*& x_root)
{
    if (x_current == nullptr) {
        QVExpressionDelete(node);
        QVParseErrors().AddAtPoint(kQVParseErrorNothingBeforeOperator, *this);
        return kQVParseError;
    }
    int32_t precedence = node->GetPrecedence();
    QVExpression* reached = x_current;
    if (precedence <= x_current->GetPrecedence()) {
        while (
            reached->GetParent() != nullptr && reached->GetParent()->GetPrecedence() >= precedence)
            reached = reached->GetParent();
    }
    if (precedence > x_current->GetPrecedence()
        || (precedence == kPowerPrecedence && reached->GetPrecedence() == kPowerPrecedence)) {
        QVExpression* right = reached->GetRight();
        node->SetLeft(right);
        if (right != nullptr) right->SetParent(node);
        reached->SetRight(node);
        node->SetParent(reached);
    } else {
        QVExpression* parent = reached->GetParent();
        node->SetLeft(reached);
        reached->SetParent(node);
        node->SetParent(parent);
        if (parent != nullptr)
            parent->SetRight(node);
        else
            x_root = node;
    }
    x_current = node;
    return kQVParseNormal;
}
