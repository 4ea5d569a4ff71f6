// The execution context: the small record passed first to every exec, eval,
// get and set operation. It carries the status through which operations
// report normal completion, an error or a control-flow event, the position of
// the statement being run, and the settings that scripts change for the
// duration of a handler.
//
// FIXME: only what the node bases, the literals and the comma operator use is
// here: the status, the position, the compile-time links, the number format,
// the string options and a conversion to strings. The delimiters, "it", the
// result variable and the full set of conversions come with the execution
// engine.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

enum QVExecStatus : int32_t {
    kQVExecStatusError = 0,
    kQVExecStatusNormal = 1,
    kQVExecStatusNextRepeat = 2,
    kQVExecStatusExitRepeat = 3,
    kQVExecStatusExitHandler = 4,
    kQVExecStatusExitSwitch = 5,
    kQVExecStatusExitToTop = 6,
    kQVExecStatusReturn = 7,
    kQVExecStatusPass = 8,
    kQVExecStatusPassToTop = 9,
    kQVExecStatusNotHandled = 10,
    kQVExecStatusHandlerNotFound = 11,
};

class QVExecContext {
public:
    QVExecContext() = default;
    QVExecContext(QVObject* object, QVScriptHandlerList* handler_list, QVScriptHandler* handler)
        : m_object(object)
        , m_handlerList(handler_list)
        , m_handler(handler)
    {
    }
    QVExecContext(const QVExecContext&) = delete;
    QVExecContext& operator=(const QVExecContext&) = delete;

    QVExecStatus GetStatus() const { return m_status; }
    void SetStatus(QVExecStatus status) { m_status = status; }
    // True for the failure codes: error, not handled and handler not found.
    bool HasError() const
    {
        return m_status == kQVExecStatusError || m_status == kQVExecStatusNotHandled
            || m_status == kQVExecStatusHandlerNotFound;
    }

    QVObject* GetObject() const { return m_object; }
    QVScriptHandlerList* GetHandlerList() const { return m_handlerList; }
    QVScriptHandler* GetHandler() const { return m_handler; }
    uint16_t GetLine() const { return m_line; }
    uint16_t GetColumn() const { return m_column; }
    void SetPosition(uint16_t line, uint16_t column)
    {
        m_line = line;
        m_column = column;
    }
    uint32_t GetStringOptions() const { return m_stringOptions; }

    // Records the code in the execution error list at the context's position,
    // with the first line of the hint's text when there is one, and sets the
    // status to error.
    void Throw(uint32_t code, QVValueRef hint = nullptr);
    void ThrowWithNumber(uint32_t code, uint32_t number);

    // Converts a typed value to another code, consuming the source. False
    // (status error, nothing recorded) when the conversion fails.
    bool ConvertExecValue(QVExecValue& x_source, QVExecValueType target, QVExecValue& r_target);
    // The text of a foundation value; false for values that have none.
    bool ConvertToString(QVValueRef value, QVStringRef& r_string);

    // Evaluates the node into a value of whatever type it yields; on failure
    // records the code without hint and answers false.
    bool EvalExpr(QVExpression& expression, uint32_t code, QVExecValue& r_value);

private:
    bool NumberToString(double number, QVStringRef& r_string);

    QVExecStatus m_status { kQVExecStatusNormal };
    QVObject* m_object { nullptr };
    QVScriptHandlerList* m_handlerList { nullptr };
    QVScriptHandler* m_handler { nullptr };
    uint16_t m_numberFormatWidth { 8 };
    uint16_t m_numberFormatTrailing { 6 };
    uint16_t m_numberFormatForce { 0 };
    uint16_t m_line { 0 };
    uint16_t m_column { 0 };
    uint32_t m_stringOptions { 3 };
};
