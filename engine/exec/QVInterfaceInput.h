// Simulated input and focus: what "beep", "click", "drag", "type", "focus",
// "grab" and "move" do. Clicks, drags and keystrokes reach the default
// stack through the same stack entry points as the window's events (mouse
// move, down and up, key down and up), with the modifier state, the
// mouse-button state and the mouse location set as a real event sets them
// and restored afterwards. Their pauses are the screen's event wait.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include "QVBase.h"
#include "QVRectangle.h"

#include <stdint.h>

#include <vector>

class QVObject;

// Whether a timed drag runs (its steps are synthetic moves).
bool QVInterfaceIsDragging();

// Beeps count times, half a second apart (error 624 when a pause aborts).
void QVInterfaceBeep(QVExecContext& context, uint32_t count);
// Presses and releases the button (1 the first) at the point of the default
// stack, with the modifier bits (1 shift, 2 command or control, 4 option).
// The default stack must have a window (error 102); an aborted pause is
// error 98 once the release is done.
void QVInterfaceClick(
    QVExecContext& context, uint32_t button, const QVPoint& point, uint16_t modifiers);
// Presses the button at the start, moves to the end at "dragspeed" pixels a
// second (0: in one jump) in steps "syncrate" milliseconds apart, and
// releases it there. An aborted step is error 171 once the release is done.
void QVInterfaceDrag(QVExecContext& context, uint32_t button, const QVPoint& start,
    const QVPoint& end, uint16_t modifiers);
// Gives the default stack the key focus and sends each character of the
// text as a key press and release, "typingrate" milliseconds apart. An
// aborted pause is error 604; the characters sent stay sent.
void QVInterfaceType(QVExecContext& context, QVStringRef text, uint16_t modifiers);
// The key code of a code point as a typed key: control characters (below
// 32, and 255) are keys of their own at 0xFF00 up, a line feed the return
// key 0xFF0D; characters of the native code page are their native code;
// any other character is 0x1000000 plus its code point.
uint32_t QVInterfaceKeyCodeOf(uint32_t codepoint);
// The object (a control with traversalOn, else error 213) takes the key
// focus of its stack; "focus on nothing" takes it from the focused stack's
// current card.
void QVInterfaceFocusOn(QVExecContext& context, QVObject* object);
void QVInterfaceFocusNothing(QVExecContext& context);
// The control follows the mouse while the button stays down in it.
void QVInterfaceGrab(QVExecContext& context, QVObject* control);

// Moves the object's centre from the start to the end, or along the points
// (a single point: from where the object is to there, or by that much with
// the relative flag; fewer than one, nothing), for the duration in its unit
// (0: at "movespeed" pixels a second). Without waiting the move goes on in
// the background; waiting (while dispatching messages or not) ends with the
// object at the end, or error 324 when aborted. Moving an object again
// replaces its running move.
enum : uint32_t {
    kQVMoveUnitMilliseconds = 129,
    kQVMoveUnitSeconds = 192,
    kQVMoveUnitTicks = 237,
};
enum class QVMoveWait : uint8_t { No, Yes };
enum class QVMoveMessages : uint8_t { Held, Dispatched };
void QVInterfaceMoveObject(QVExecContext& context, QVObject* object, const QVPoint& start,
    const QVPoint& end, double duration, uint32_t unit, QVMoveWait wait, QVMoveMessages messages);
void QVInterfaceMoveObjectAlong(QVExecContext& context, QVObject* object, const QVPoint* points,
    uint32_t count, bool relative, double duration, uint32_t unit, QVMoveWait wait,
    QVMoveMessages messages);
// Stops the object's move where it is.
void QVInterfaceStopMoving(QVExecContext& context, QVObject* object);
// Reads a list of points: numbers separated by commas or line ends, taken
// two by two; false for anything else.
bool QVInterfaceParsePointList(QVStringRef text, std::vector<QVPoint>& r_points);

// "beep" [count].
class QVBeepStatement final : public QVKeywordStatement {
public:
    QVBeepStatement()
        : QVKeywordStatement("beep")
    {
    }
    ~QVBeepStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_count;
};

// "click" ["with"] ["button" number] "at" point ["with" keys].
class QVClickStatement final : public QVKeywordStatement {
public:
    QVClickStatement()
        : QVKeywordStatement("click")
    {
    }
    ~QVClickStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_button;
    QVAutoExpression m_point;
    uint16_t m_modifiers { 0 };
    // The last button a click pressed: the default of the next click.
    static uint16_t s_buttonNumber;
};

// "drag" ["with"] ["button" number] "from" point "to" point ["with" keys].
class QVDragStatement final : public QVKeywordStatement {
public:
    QVDragStatement()
        : QVKeywordStatement("drag")
    {
    }
    ~QVDragStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_button;
    QVAutoExpression m_start;
    QVAutoExpression m_end;
    uint16_t m_modifiers { 0 };
    // The last button a drag pressed: the default of the next drag.
    static uint16_t s_buttonNumber;
};

// "type" text ["with" keys].
class QVTypeStatement final : public QVKeywordStatement {
public:
    QVTypeStatement()
        : QVKeywordStatement("type")
    {
    }
    ~QVTypeStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_text;
    uint16_t m_modifiers { 0 };
};

// "focus" ["on"] ("nothing" | object).
class QVFocusStatement final : public QVKeywordStatement {
public:
    QVFocusStatement()
        : QVKeywordStatement("focus")
    {
    }
    ~QVFocusStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_object { nullptr };
};

// "grab" object list (the first object is grabbed).
class QVGrabStatement final : public QVKeywordStatement {
public:
    QVGrabStatement()
        : QVKeywordStatement("grab")
    {
    }
    ~QVGrabStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_objects { nullptr };
};

// "move" object ["from" point] ("to" | "rel" | "relative") destination
// ["in" time [unit]] ["without" ("messages" | "waiting")].
class QVMoveStatement final : public QVKeywordStatement {
public:
    QVMoveStatement()
        : QVKeywordStatement("move")
    {
    }
    ~QVMoveStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVChunk* m_object { nullptr };
    QVAutoExpression m_start;
    QVAutoExpression m_destination;
    QVAutoExpression m_duration;
    uint32_t m_unit { kQVMoveUnitTicks };
    bool m_relative { false };
    QVMoveMessages m_messages { QVMoveMessages::Dispatched };
    QVMoveWait m_waiting { QVMoveWait::Yes };
};
