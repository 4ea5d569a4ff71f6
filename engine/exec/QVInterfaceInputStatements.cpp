// The statements of simulated input and focus: beep, click, drag, type,
// focus and grab. Each parses its operands and runs the interface's input
// operations.

#include "QVInterfaceInput.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVObject.h"

#include "QVValue.h"

namespace {

enum : uint32_t {
    // Parse errors.
    kParseClickButton = 45,
    kParseClickPoint = 46,
    kParseClickAt = 47,
    kParseDragButton = 86,
    kParseDragEnd = 87,
    kParseDragStart = 88,
    kParseDragFrom = 89,
    kParseDragTo = 90,
    kParseFocusObject = 136,
    kParseGrabObjects = 162,
    kParseTypeText = 429,
    kParseMoveObject = 247,
    kParseMoveDestination = 248,
    kParseMoveStart = 249,
    kParseMoveWithout = 250,
    kParseMoveTo = 251,
    // Execution errors.
    kErrorBeepCount = 44,
    kErrorClickButton = 99,
    kErrorClickPoint = 100,
    kErrorDragButton = 172,
    kErrorDragEnd = 173,
    kErrorDragStart = 175,
    kErrorFocusObject = 213,
    kErrorGrabObject = 232,
    kErrorTypeText = 605,
    kErrorMoveObject = 325,
    kErrorMoveDestination = 326,
    kErrorMoveDuration = 327,
    kErrorMovePoints = 329,
    kErrorMoveStart = 330,
};

constexpr uint32_t kFirstControlType = 48;
constexpr uint32_t kLastControlType = 60;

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
    if (!point.SkipWord({ "with" })) return kQVParseNormal;
    return QVStatementParseModifierKeys(point, r_modifiers);
}

// ["with"] ["button" number]: the button's expression, or none.
bool ParseButton(QVScriptPoint& point, QVExpression*& r_button)
{
    point.SkipWord({ "with" });
    if (!point.SkipWord({ "button" })) return true;
    return ParseExpression(point, r_button);
}

// The button the statement presses: the evaluated number, which becomes the
// default of the next run, or the stored one.
bool EvalButton(
    QVExecContext& context, QVExpression* expression, uint32_t error, uint16_t& x_button)
{
    uint32_t button = x_button;
    if (!context.EvalOptionalExprAsUnsignedInteger(expression, x_button, error, button))
        return false;
    x_button = uint16_t(button);
    return true;
}

bool EvalPoint(QVExecContext& context, QVExpression* expression, uint32_t error, QVPoint& r_point)
{
    QVExecPoint point {};
    if (!context.EvalExprAsPoint(expression, error, point)) return false;
    r_point = QVPoint { int16_t(point.x), int16_t(point.y) };
    return true;
}

void DumpModifiers(std::string& r_out, uint16_t modifiers)
{
    if (modifiers != 0) r_out += " with " + std::to_string(modifiers);
}

// Resolves the chunk to an object; false with the error when it names none.
bool ResolveObject(QVExecContext& context, QVChunk* chunk, uint32_t error, QVObject*& r_object)
{
    uint32_t part = 0;
    r_object = nullptr;
    if (chunk->ResolveObject(context, r_object, part) && r_object != nullptr) return true;
    context.Throw(error);
    return false;
}

bool IsControl(const QVObject* object)
{
    return object->GetType() >= kFirstControlType && object->GetType() <= kLastControlType;
}

} // namespace

uint16_t QVClickStatement::s_buttonNumber = 1;
uint16_t QVDragStatement::s_buttonNumber = 1;

// beep

QVBeepStatement::~QVBeepStatement() { }

// [count]: read speculatively; what does not parse is no count.
QVParseResult QVBeepStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.AtStatementEnd()) return kQVParseNormal;
    QVSpeculativeParse quiet;
    if (!ParseExpression(point, m_count.Out())) m_count.Reset();
    return kQVParseNormal;
}

void QVBeepStatement::Exec(QVExecContext& context)
{
    uint32_t count = 1;
    QV_TRY_EXEC(context.EvalOptionalExprAsUnsignedInteger(m_count, 1, kErrorBeepCount, count));
    QVInterfaceBeep(context, count);
}

// click

QVClickStatement::~QVClickStatement() { }

QVParseResult QVClickStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!ParseButton(point, m_button.Out())) return QVCommandParseFail(point, kParseClickButton);
    if (!point.SkipWord({ "at" })) return QVCommandParseFail(point, kParseClickAt);
    if (!ParsePoint(point, m_point.Out())) return QVCommandParseFail(point, kParseClickPoint);
    return ParseModifiers(point, m_modifiers);
}

void QVClickStatement::Exec(QVExecContext& context)
{
    QV_TRY_EXEC(EvalButton(context, m_button, kErrorClickButton, s_buttonNumber));
    QVPoint at { 0, 0 };
    QV_TRY_EXEC(EvalPoint(context, m_point, kErrorClickPoint, at));
    QVInterfaceClick(context, s_buttonNumber, at, m_modifiers);
}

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

QVParseResult QVDragStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!ParseButton(point, m_button.Out())) return QVCommandParseFail(point, kParseDragButton);
    if (!point.SkipWord({ "from" })) return QVCommandParseFail(point, kParseDragFrom);
    if (!ParsePoint(point, m_start.Out())) return QVCommandParseFail(point, kParseDragStart);
    if (!point.SkipWord({ "to" })) return QVCommandParseFail(point, kParseDragTo);
    if (!ParsePoint(point, m_end.Out())) return QVCommandParseFail(point, kParseDragEnd);
    return ParseModifiers(point, m_modifiers);
}

void QVDragStatement::Exec(QVExecContext& context)
{
    QV_TRY_EXEC(EvalButton(context, m_button, kErrorDragButton, s_buttonNumber));
    QVPoint start { 0, 0 };
    QVPoint end { 0, 0 };
    QV_TRY_EXEC(EvalPoint(context, m_start, kErrorDragStart, start));
    QV_TRY_EXEC(EvalPoint(context, m_end, kErrorDragEnd, end));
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
    if (!ParseExpression(point, m_text.Out())) return QVCommandParseFail(point, kParseTypeText);
    return ParseModifiers(point, m_modifiers);
}

void QVTypeStatement::Exec(QVExecContext& context)
{
    QVStringRef text = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_text, kErrorTypeText, text));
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
    QVExpressionDelete(m_object);
}

// ["on"] ("nothing" | object)
QVParseResult QVFocusStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "on" });
    if (point.SkipWord({ "nothing" })) return kQVParseNormal;
    auto* chunk = new QVChunk();
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        return QVCommandParseFail(point, kParseFocusObject);
    }
    m_object = chunk;
    return kQVParseNormal;
}

void QVFocusStatement::Exec(QVExecContext& context)
{
    if (m_object == nullptr) return QVInterfaceFocusNothing(context);
    QVObject* object = nullptr;
    QV_TRY_EXEC(ResolveObject(context, m_object, kErrorFocusObject, object));
    if (!IsControl(object)) return context.Throw(kErrorFocusObject);
    QVInterfaceFocusOn(context, object);
}

// grab

QVGrabStatement::~QVGrabStatement()
{
    QVChunkChainDelete(m_objects);
}

QVParseResult QVGrabStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (QVStatementParseObjectList(point, 0, m_objects) != kQVParseNormal || m_objects == nullptr)
        return QVCommandParseFail(point, kParseGrabObjects);
    return kQVParseNormal;
}

void QVGrabStatement::Exec(QVExecContext& context)
{
    QVObject* object = nullptr;
    QV_TRY_EXEC(ResolveObject(context, m_objects, kErrorGrabObject, object));
    if (!IsControl(object)) return context.Throw(kErrorGrabObject);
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
        return QVCommandParseFail(point, kParseMoveObject);
    }
    m_object = chunk;
    if (point.SkipWord({ "from" }) && !ParsePoint(point, m_start.Out()))
        return QVCommandParseFail(point, kParseMoveStart);
    if (point.SkipWord({ "rel", "relative" }))
        m_relative = true;
    else if (!point.SkipWord({ "to" }))
        return QVCommandParseFail(point, kParseMoveTo);
    if (!ParsePoint(point, m_destination.Out()))
        return QVCommandParseFail(point, kParseMoveDestination);
    QV_TRY_PARSE(QVStatementParseDelay(point, m_duration.Out(), m_unit));
    while (point.SkipWord({ "without" })) {
        if (point.SkipWord({ "messages" }))
            m_messages = QVMoveMessages::Held;
        else if (point.SkipWord({ "waiting" }))
            m_waiting = QVMoveWait::No;
        else
            return QVCommandParseFail(point, kParseMoveWithout);
    }
    return kQVParseNormal;
}

void QVMoveStatement::Exec(QVExecContext& context)
{
    QVObject* object = nullptr;
    QV_TRY_EXEC(ResolveObject(context, m_object, kErrorMoveObject, object));
    double duration = 0.0;
    QV_TRY_EXEC(context.EvalOptionalExprAsReal(m_duration, 0.0, kErrorMoveDuration, duration));
    if (m_start != nullptr) {
        QVPoint end { 0, 0 };
        QVPoint start { 0, 0 };
        QV_TRY_EXEC(EvalPoint(context, m_destination, kErrorMoveDestination, end));
        QV_TRY_EXEC(EvalPoint(context, m_start, kErrorMoveStart, start));
        return QVInterfaceMoveObject(
            context, object, start, end, duration, m_unit, m_waiting, m_messages);
    }
    QVStringRef text = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_destination, kErrorMoveDestination, text));
    std::vector<QVPoint> points;
    bool read = QVInterfaceParsePointList(text, points);
    QVValueRelease(text);
    if (!read) return context.Throw(kErrorMovePoints);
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
    if (m_messages == QVMoveMessages::Held) r_out += " without messages";
    if (m_waiting == QVMoveWait::No) r_out += " without waiting";
    r_out += ")";
}
