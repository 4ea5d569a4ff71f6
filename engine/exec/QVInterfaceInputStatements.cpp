// The statements of simulated input and focus: beep, click, drag, type,
// focus and grab. Each parses its operands and runs the interface's input
// operations.

#include "QVInterfaceInput.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVObject.h"

#include "QVValue.h"

namespace {

// The inclusive range of object type numbers that IsControl accepts. Focus and grab turn down an
// object whose type falls outside it, so a control type numbered beyond either end needs these
// bounds widened.
constexpr uint32_t kFirstControlType = 48;
constexpr uint32_t kLastControlType = 60;

// On failure the partly built expression is deleted and the output cleared, so a statement whose
// parse fails is not left holding a pointer to a freed expression.
bool ParseExpression(QVScriptPoint& point, QVExpression*& r_expression,
    QVExpressionOptions options = kQVExpressionWhole)
{
    if (point.ParseExpression(options, r_expression) == kQVParseNormal) return true;
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    return false;
}

// A point: two numbers joined by a comma.
bool ParsePoint(QVScriptPoint& point, QVExpression*& r_expression)
{
    return ParseExpression(point, r_expression, kQVExpressionCommaList);
}

// ["with" modifier keys] at the end of the statement.
QVParseResult ParseModifiers(QVScriptPoint& point, uint16_t& r_modifiers)
{
    // Without the word the modifiers keep the value they had, and the statement still parses
    // normally.
    if (!point.SkipWord({ "with" })) return kQVParseNormal;
    return QVStatementParseModifierKeys(point, r_modifiers);
}

// ["with"] ["button" number]: the button's expression, or none.
bool ParseButton(QVScriptPoint& point, QVExpression*& r_button)
{
    // The leading word is optional and its result is ignored, so "click button 2 at 5,5" and
    // "click with button 2 at 5,5" read alike. Returning true with r_button unset is what later
    // makes EvalButton fall back on the stored number.
    point.SkipWord({ "with" });
    if (!point.SkipWord({ "button" })) return true;
    return ParseExpression(point, r_button);
}

// The button the statement presses: the evaluated number, which becomes the
// default of the next run, or the stored one.
bool EvalButton(
    QVExecContext& context, QVExpression* expression, uint32_t error, uint16_t& x_button)
{
    // The stored number serves as the default for a missing expression. After "click button 3 at
    // 5,5", a plain "click at 5,5" therefore evaluates to 3 and stores 3 again. When evaluation
    // fails, x_button keeps its earlier value.
    uint32_t button = x_button;
    if (!context.EvalOptionalExprAsUnsignedInteger(expression, x_button, error, button))
        return false;
    x_button = uint16_t(button);
    return true;
}

// Evaluates into the wider QVExecPoint first and then converts to the 16-bit coordinates of
// QVPoint. On failure r_point is left as the caller set it.
bool EvalPoint(QVExecContext& context, QVExpression* expression, uint32_t error, QVPoint& r_point)
{
    QVExecPoint point {};
    if (!context.EvalExprAsPoint(expression, error, point)) return false;
    r_point = QVPoint { int16_t(point.x), int16_t(point.y) };
    return true;
}

// The modifiers appear as the decimal value of their bit mask, and a mask of 0 adds nothing to the
// dump.
void DumpModifiers(std::string& r_out, uint16_t modifiers)
{
    if (modifiers != 0) r_out += " with " + std::to_string(modifiers);
}

// Resolves the chunk to an object; false with the error when it names none.
bool ResolveObject(QVExecContext& context, QVChunk* chunk, uint32_t error, QVObject*& r_object)
{
    uint32_t part = 0;
    r_object = nullptr;
    // A resolution that reports success but yields no object counts as a failure too, so callers
    // may use r_object without a null test. The part number is discarded.
    if (chunk->ResolveObject(context, r_object, part) && r_object != nullptr) return true;
    context.Throw(error);
    return false;
}

// Reads the object's type without a null test, so it has to follow a successful ResolveObject.
bool IsControl(const QVObject* object)
{
    return object->GetType() >= kFirstControlType && object->GetType() <= kLastControlType;
}

} // namespace

// Shared by all click statements and kept between runs, starting at button 1. Drag has its own, so
// choosing a button for a click does not change the one a later drag uses.
uint16_t QVClickStatement::s_buttonNumber = 1;
uint16_t QVDragStatement::s_buttonNumber = 1;

// beep

QVBeepStatement::~QVBeepStatement() { }

// [count]: read speculatively; what does not parse is no count.
QVParseResult QVBeepStatement::Parse(QVScriptPoint& point)
{
    // A bare "beep" ends here with no count, and Exec then supplies 1. The guard below covers the
    // attempt to read a count, and a failed attempt drops the expression, so this parse returns
    // normal on each path.
    InitPoint(point);
    if (point.AtStatementEnd()) return kQVParseNormal;
    QVSpeculativeParse quiet;
    if (!ParseExpression(point, m_count.Out())) m_count.Reset();
    return kQVParseNormal;
}

void QVBeepStatement::Exec(QVExecContext& context)
{
    uint32_t count = 1;
    QV_TRY_EXEC(
        context.EvalOptionalExprAsUnsignedInteger(m_count, 1, kQVExecErrorBeepCount, count));
    QVInterfaceBeep(context, count);
}

// click

QVClickStatement::~QVClickStatement() { }

QVParseResult QVClickStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!ParseButton(point, m_button.Out()))
        return QVCommandParseFail(point, kQVParseErrorClickButton);
    if (!point.SkipWord({ "at" })) return QVCommandParseFail(point, kQVParseErrorClickAt);
    if (!ParsePoint(point, m_point.Out()))
        return QVCommandParseFail(point, kQVParseErrorClickPoint);
    return ParseModifiers(point, m_modifiers);
}

void QVClickStatement::Exec(QVExecContext& context)
{
    // This has to come before the click, which reads s_buttonNumber back as the button to press.
    // The number is stored before the point is evaluated, so a click that fails on its point has
    // already changed the default.
    QV_TRY_EXEC(EvalButton(context, m_button, kQVExecErrorClickButton, s_buttonNumber));
    QVPoint at { 0, 0 };
    QV_TRY_EXEC(EvalPoint(context, m_point, kQVExecErrorClickPoint, at));
    QVInterfaceClick(context, s_buttonNumber, at, m_modifiers);
}

// Writes the operands in the order the statement is spoken, in parentheses. The button shows just
// when the script gave one; the stored default is not printed.
void QVClickStatement::Dump(std::string& r_out) const
{
    r_out += "(click";
    if (m_button != nullptr) {
        r_out += " button ";
        QVExpressionDump(m_button, r_out);
    }
    r_out += " at ";
    QVExpressionDump(m_point, r_out);
    DumpModifiers(r_out, m_modifiers);
    r_out += ")";
}

// drag

QVDragStatement::~QVDragStatement() { }

// The words "from" and "to" are both required, in that order, and each missing word or unreadable
// operand has its own error. The modifiers come last because their "with" would otherwise be taken
// by ParseButton.
QVParseResult QVDragStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!ParseButton(point, m_button.Out()))
        return QVCommandParseFail(point, kQVParseErrorDragButton);
    if (!point.SkipWord({ "from" })) return QVCommandParseFail(point, kQVParseErrorDragFrom);
    if (!ParsePoint(point, m_start.Out())) return QVCommandParseFail(point, kQVParseErrorDragStart);
    if (!point.SkipWord({ "to" })) return QVCommandParseFail(point, kQVParseErrorDragTo);
    if (!ParsePoint(point, m_end.Out())) return QVCommandParseFail(point, kQVParseErrorDragEnd);
    return ParseModifiers(point, m_modifiers);
}

void QVDragStatement::Exec(QVExecContext& context)
{
    QV_TRY_EXEC(EvalButton(context, m_button, kQVExecErrorDragButton, s_buttonNumber));
    QVPoint start { 0, 0 };
    QVPoint end { 0, 0 };
    // Both ends are evaluated before the drag begins, so a bad end point stops the statement with
    // no input simulated.
    QV_TRY_EXEC(EvalPoint(context, m_start, kQVExecErrorDragStart, start));
    QV_TRY_EXEC(EvalPoint(context, m_end, kQVExecErrorDragEnd, end));
    QVInterfaceDrag(context, s_buttonNumber, start, end, m_modifiers);
}

void QVDragStatement::Dump(std::string& r_out) const
{
    r_out += "(drag";
    if (m_button != nullptr) {
        r_out += " button ";
        QVExpressionDump(m_button, r_out);
    }
    r_out += " from ";
    QVExpressionDump(m_start, r_out);
    r_out += " to ";
    QVExpressionDump(m_end, r_out);
    DumpModifiers(r_out, m_modifiers);
    r_out += ")";
}

// type

QVTypeStatement::~QVTypeStatement() { }

QVParseResult QVTypeStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!ParseExpression(point, m_text.Out()))
        return QVCommandParseFail(point, kQVParseErrorTypeText);
    return ParseModifiers(point, m_modifiers);
}

void QVTypeStatement::Exec(QVExecContext& context)
{
    // The evaluated string belongs to this method and is released once the typing call returns. If
    // evaluation fails, the macro leaves before either step.
    QVStringRef text = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_text, kQVExecErrorTypeText, text));
    QVInterfaceType(context, text, m_modifiers);
    QVValueRelease(text);
}

void QVTypeStatement::Dump(std::string& r_out) const
{
    r_out += "(type ";
    QVExpressionDump(m_text, r_out);
    DumpModifiers(r_out, m_modifiers);
    r_out += ")";
}

// focus

QVFocusStatement::~QVFocusStatement()
{
    // m_object is a plain pointer that Parse hands over once its chunk has parsed, so the
    // statement has to delete it itself.
    QVExpressionDelete(m_object);
}

// ["on"] ("nothing" | object)
QVParseResult QVFocusStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "on" });
    // "focus on nothing" returns with m_object still null, and that null is how Exec tells this
    // form from one that names an object.
    if (point.SkipWord({ "nothing" })) return kQVParseNormal;
    auto* chunk = new QVChunk();
    // The chunk is not yet in m_object here, so the destructor would not reach it; a failed parse
    // has to delete it on the spot.
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        return QVCommandParseFail(point, kQVParseErrorFocusObject);
    }
    m_object = chunk;
    return kQVParseNormal;
}

void QVFocusStatement::Exec(QVExecContext& context)
{
    if (m_object == nullptr) return QVInterfaceFocusNothing(context);
    QVObject* object = nullptr;
    QV_TRY_EXEC(ResolveObject(context, m_object, kQVExecErrorFocusObject, object));
    // An object that resolves but is not a control, such as one with a type number of 47 or 61,
    // gets the same error as one that could not be found.
    if (!IsControl(object)) return context.Throw(kQVExecErrorFocusObject);
    QVInterfaceFocusOn(context, object);
}

// grab

QVGrabStatement::~QVGrabStatement()
{
    // The parsed operand is a chain of chunks, so it is freed with the chain call where focus and
    // move delete a single expression.
    QVChunkChainDelete(m_objects);
}

QVParseResult QVGrabStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // A list that parses but comes back empty is refused as well, so Exec can count on having a
    // chunk to resolve.
    if (QVStatementParseObjectList(point, 0, m_objects) != kQVParseNormal || m_objects == nullptr)
        return QVCommandParseFail(point, kQVParseErrorGrabObjects);
    return kQVParseNormal;
}

void QVGrabStatement::Exec(QVExecContext& context)
{
    QVObject* object = nullptr;
    // The chunk at the head of the chain is the one resolved and grabbed.
    QV_TRY_EXEC(ResolveObject(context, m_objects, kQVExecErrorGrabObject, object));
    if (!IsControl(object)) return context.Throw(kQVExecErrorGrabObject);
    QVInterfaceGrab(context, object);
}

// move

QVMoveStatement::~QVMoveStatement()
{
    QVExpressionDelete(m_object);
}

QVParseResult QVMoveStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    auto* chunk = new QVChunk();
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        return QVCommandParseFail(point, kQVParseErrorMoveObject);
    }
    m_object = chunk;
    // The start is optional, and its presence decides which of the two movement calls Exec makes.
    // Once "from" has been read, a point must follow.
    if (point.SkipWord({ "from" }) && !ParsePoint(point, m_start.Out()))
        return QVCommandParseFail(point, kQVParseErrorMoveStart);
    // Either relative word stands in place of "to"; with neither of them, "to" is required.
    if (point.SkipWord({ "rel", "relative" }))
        m_relative = true;
    else if (!point.SkipWord({ "to" }))
        return QVCommandParseFail(point, kQVParseErrorMoveTo);
    if (!ParsePoint(point, m_destination.Out()))
        return QVCommandParseFail(point, kQVParseErrorMoveDestination);
    QV_TRY_PARSE(QVStatementParseDelay(point, m_duration.Out(), m_unit));
    // The loop lets both options appear, in either order, as in "without waiting without
    // messages". Repeating one just sets the same value again, and a "without" followed by another
    // word is an error.
    while (point.SkipWord({ "without" })) {
        if (point.SkipWord({ "messages" }))
            m_messages = QVMoveMessages::Held;
        else if (point.SkipWord({ "waiting" }))
            m_waiting = QVMoveWait::No;
        else
            return QVCommandParseFail(point, kQVParseErrorMoveWithout);
    }
    return kQVParseNormal;
}

void QVMoveStatement::Exec(QVExecContext& context)
{
    QVObject* object = nullptr;
    QV_TRY_EXEC(ResolveObject(context, m_object, kQVExecErrorMoveObject, object));
    // A move that names no duration runs with 0.0.
    double duration = 0.0;
    QV_TRY_EXEC(
        context.EvalOptionalExprAsReal(m_duration, 0.0, kQVExecErrorMoveDuration, duration));
    if (m_start != nullptr) {
        QVPoint end { 0, 0 };
        QVPoint start { 0, 0 };
        // With a start given, the destination is read as a single point. It is evaluated before
        // the start, so if both are bad the destination's error is the one reported.
        QV_TRY_EXEC(EvalPoint(context, m_destination, kQVExecErrorMoveDestination, end));
        QV_TRY_EXEC(EvalPoint(context, m_start, kQVExecErrorMoveStart, start));
        return QVInterfaceMoveObject(
            context, object, start, end, duration, m_unit, m_waiting, m_messages);
    }
    QVStringRef text = nullptr;
    // Without a start the destination is evaluated as text, which lets one expression supply a
    // whole list of points to move along.
    QV_TRY_EXEC(context.EvalExprAsString(m_destination, kQVExecErrorMoveDestination, text));
    std::vector<QVPoint> points;
    bool read = QVInterfaceParsePointList(text, points);
    // Released before the outcome is tested, so the text is freed whether or not the list could be
    // read.
    QVValueRelease(text);
    if (!read) return context.Throw(kQVExecErrorMovePoints);
    QVInterfaceMoveObjectAlong(context, object, points.data(), uint32_t(points.size()), m_relative,
        duration, m_unit, m_waiting, m_messages);
}

void QVMoveStatement::Dump(std::string& r_out) const
{
    r_out += "(move ";
    QVExpressionDump(m_object, r_out);
    if (m_start != nullptr) {
        r_out += " from ";
        QVExpressionDump(m_start, r_out);
    }
    r_out += m_relative ? " rel " : " to ";
    QVExpressionDump(m_destination, r_out);
    if (m_duration != nullptr) {
        r_out += " in ";
        QVExpressionDump(m_duration, r_out);
        r_out += " " + std::to_string(m_unit);
    }
    // The options come out in this fixed order whatever order the script used, and the default
    // settings are not printed.
    if (m_messages == QVMoveMessages::Held) r_out += " without messages";
    if (m_waiting == QVMoveWait::No) r_out += " without waiting";
    r_out += ")";
}
