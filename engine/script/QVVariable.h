// Script variables: one typed value under a name, with the write modes, the
// change hook that mirrors "$" globals into the environment, and the global
// variable list. Also the engine's own variables ("the result", "msg",
// "each").
#pragma once

#include "QVDebugger.h"
#include "QVDirectGlobal.h"
#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVArray.h"
#include "QVBase.h"

#include <assert.h>
#include <cstring>
#include <stdint.h>

// Write modes of the setters.
enum QVVariableMode : uint32_t {
    kQVVariableModeInto = 0,
    kQVVariableModeAfter = 1,
    kQVVariableModeBefore = 2,
};

class QVVariable {
public:
    // A variable with the name (retained; null for the engine's own slots)
    // and no value. Null when memory runs out.
    static QVVariable* Create(QVNameRef name);
    ~QVVariable();
    QVVariable(const QVVariable&) = delete;
    QVVariable& operator=(const QVVariable&) = delete;

    QVNameRef GetName() const { return m_name; }
    const QVExecValue& GetExecValue() const { return m_value; }
    QVVariable* GetNext() const { return m_next; }
    void SetNext(QVVariable* next) { m_next = next; }

    bool IsUnset() const { return m_value.type == kQVExecValueTypeNone; }
    // True when the variable holds nothing at all, as Clear leaves it: no
    // value, no payload, no literal flag. One test of the three together.
    bool HoldsNothing() const
    {
        uint64_t payload;
        std::memcpy(&payload, &m_value, sizeof payload);
        return (payload | m_value.type | static_cast<uint32_t>(m_isLiteral)) == 0;
    }
    // True when the variable holds what a copy of the value would give: the
    // same foundation value (its type read from the value, as
    // QVExecValueFromValue reads it), or the same number of the same type.
    bool HoldsShareOf(const QVExecValue& value) const
    {
        if (m_isLiteral) return false;
        if (QVExecValueTypeIsValueRef(value.type))
            return value.valueRef != nullptr && m_value.valueRef == value.valueRef
                && QVExecValueTypeIsValueRef(m_value.type);
        if (value.type != kQVExecValueTypeDouble && !QVExecValueTypeIsNumeric(value.type))
            return false;
        uint64_t held;
        uint64_t given;
        std::memcpy(&held, &m_value, sizeof held);
        std::memcpy(&given, &value, sizeof given);
        return held == given && m_value.type == value.type;
    }
    bool IsArray() const { return m_value.type == kQVExecValueTypeArray; }
    bool IsLiteral() const { return m_isLiteral; }
    bool IsGlobal() const { return m_isGlobal; }
    bool IsEnvironment() const { return (m_mirrors & kMirrorsEnvironment) != 0; }
    bool IsMessageBox() const { return (m_mirrors & kMirrorsMessageBox) != 0; }
    void SetMessageBox() { m_mirrors |= kMirrorsMessageBox; }

    // The value as a foundation value, borrowed. A scalar is boxed in place
    // first; a variable without a value gives the empty string.
    QVValueRef GetValueRef();
    // A copy of the value, or of the element at the path (the empty string
    // when absent or when the variable holds no array).
    void EvalAtPath(
        QVExecContext& context, const QVArrayKey* path, uint32_t count, QVExecValue& r_value);
    // The element at the path, borrowed, or null.
    QVValueRef GetValueAtPath(const QVArrayKey* path, uint32_t count, bool case_sensitive);

    // Direct setters: no change hook.
    bool SetValue(QVValueRef value);
    bool StoreAtPath(QVValueRef value, const QVArrayKey* path, uint32_t count, bool case_sensitive);
    bool SetCString(const char* cstring);
    void SetReal(double number);
    void Clear()
    {
        QVExecValueReleaseInline(m_value);
        m_isLiteral = false;
    }
    // Takes the typed value over as it is (a direct setter: no change hook).
    void TakeExecValue(QVExecValue& x_value)
    {
        AdoptExecValue(x_value);
        x_value = QVExecValueMakeNone();
    }
    // The same for a value the caller forgets at once, which is left as it
    // was.
    void AdoptExecValue(const QVExecValue& value)
    {
        // Every store of a variable comes here: the old value's release
        // that only moves its count stays inline.
        QVExecValueReleaseInline(m_value);
        QVExecValueAssign(value, m_value);
        m_isLiteral = false;
    }
    // Replaces the double the variable holds by another, in place: a
    // variable holding a double has nothing to release and is no literal.
    // A direct setter: no change hook.
    void ReplaceDouble(double number)
    {
        assert(m_value.type == kQVExecValueTypeDouble && !m_isLiteral);
        m_value.doubleValue = number;
    }
    // The value of a variable that holds nothing, for an evaluation to store
    // into in place: a frame's slot while its call evaluates the argument.
    QVExecValue& UnsetValue()
    {
        assert(IsUnset() && !m_isLiteral);
        return m_value;
    }
    // Holds its own name with the literal flag: an undeclared local used as
    // an unquoted word.
    void MakeLiteral();
    void ClearLiteral();

    // The setters with a context run the change hook after a change.
    bool SetWithContext(QVExecContext& context, QVValueRef value, QVVariableMode mode);
    bool SetAtPathWithMode(QVExecContext& context, QVValueRef value, const QVArrayKey* path,
        uint32_t count, QVVariableMode mode);
    // Consumes the typed value. Scalars are stored unboxed without a path.
    bool SetExecValue(QVExecContext& context, QVExecValue& x_value, const QVArrayKey* path,
        uint32_t count, QVVariableMode mode)
    {
        if (count != 0 || mode != kQVVariableModeInto)
            return SetExecValueWithMode(context, x_value, path, count, mode);
        TakeExecValue(x_value);
        return Synchronize(context, true);
    }
    // Adds the number to the element under the key, with one search of the
    // array, where the variable holds an array and the element is a number
    // held in its entry or absent (counted as 0); the change hook runs after.
    // r_done is false, the element unchanged, for any other variable or
    // element and for a sum of finite numbers that overflows: the general
    // way then does the change.
    bool AddToElement(QVExecContext& context, QVArrayKey key, double number, bool& r_done);
    // Without a path the value goes (and, for a "$" global, the environment
    // variable too); with one, the element.
    bool Remove(QVExecContext& context, const QVArrayKey* path, uint32_t count);

    // Replaces a range of the text (or, when the value is data and the
    // target takes bytes, of the bytes) of the variable or its element by
    // the value's; the delete forms replace it by nothing of the kind the
    // target holds. The change hook runs after a change.
    bool ReplaceRange(QVExecContext& context, QVValueRef value, QVRange range,
        const QVArrayKey* path, uint32_t count);
    bool DeleteRange(QVExecContext& context, QVRange range);
    bool DeleteRangeAtPath(
        QVExecContext& context, QVRange range, const QVArrayKey* path, uint32_t count);
    // Makes the value a mutable string (or data) converted from the current
    // value; one that has no such form becomes empty, leaving the status 1.
    bool EnsureMutableString(QVExecContext& context);
    bool EnsureMutableData(QVExecContext& context);

    // The change hook: a "$" global writes its environment variable, the
    // message box shows its whole new text (the debugger's message-box
    // path), and with watch checking on a watched variable reaches the
    // debugger. False when the message box's text could not be shown for
    // want of memory, which is then the context's execution error.
    bool Synchronize(QVExecContext& context, bool check_watches)
    {
        bool shown = true;
        if (m_mirrors != 0) {
            if (IsEnvironment()) WriteEnvironment(context);
            if (IsMessageBox()) shown = ShowMessageBox(context);
        }
        if (check_watches && QVDebuggerHasWatches()) CheckWatches(context);
        return shown;
    }

    // Deferred variables: the initialiser runs once, on first use through a
    // reference, and false from it fails the evaluation.
    using Initializer = bool (*)(void* user_data, QVVariable& variable);
    static QVVariable* CreateDeferred(QVNameRef name, Initializer initializer, void* user_data);
    bool IsDeferred() const { return m_isDeferred; }
    // Clears the flag, then runs the initialiser; true when there was none
    // to run or it succeeded.
    bool RunInitializer();

    // A reference expression naming this variable.
    QVVarRef* CreateVarRef();

private:
    friend QVVariable* QVGlobalVariableFind(QVNameRef name);
    explicit QVVariable(QVNameRef name);
    bool EnsureMutableArray();
    template<typename Ref>
    bool EnsureMutable(QVExecContext& context, bool (QVExecContext::*convert)(QVValueRef, Ref&),
        bool (*copy_and_release)(Ref, Ref*), bool (*create_empty)(uint32_t, Ref*));
    bool AppendText(QVExecContext& context, QVValueRef value, const QVArrayKey* path, uint32_t count,
        QVVariableMode mode);
    bool CanAppendBinary(QVValueRef target) const;
    bool MirrorsEnvironment() const;
    void WriteEnvironment(QVExecContext& context);
    bool ShowMessageBox(QVExecContext& context);
    void CheckWatches(QVExecContext& context);
    bool SetExecValueWithMode(QVExecContext& context, QVExecValue& x_value, const QVArrayKey* path,
        uint32_t count, QVVariableMode mode);

    QVNameRef m_name;
    QVExecValue m_value { QVExecValueMakeNone() };
    QVVariable* m_next { nullptr };
    // What a change of the variable shows elsewhere, one bit each, so that
    // every store tests them at once.
    enum : uint8_t {
        kMirrorsMessageBox = 1,
        kMirrorsEnvironment = 2,
    };
    uint8_t m_mirrors { 0 };
    bool m_isGlobal { false };
    bool m_isDeferred { false };
    bool m_isLiteral { false };
    Initializer m_initializer { nullptr };
    void* m_initializerData { nullptr };
};

// The global list: lookup by name (caseless), and find-or-create. A new
// global whose name begins with "$" starts with the value of the environment
// variable of the rest of the name.
QVVariable* QVGlobalVariableLookup(QVNameRef name);
QVVariable* QVGlobalVariableLookupCString(const char* name);
QVVariable* QVGlobalVariableFind(QVNameRef name);
// Every global (newest first), for lists of names.
QVVariable* QVGlobalVariableFirst();

// The engine's own variables, made on first use: the result variable (not in
// the global list), and the globals "msg" and "each".
// The result variable is read on every handler call, so the lookup of one
// already made stays inline.
extern QV_DIRECT_GLOBAL QVVariable* g_execResultVariable;
QVVariable* QVExecMakeResultVariable();
inline QVVariable* QVExecResultVariable()
{
    return g_execResultVariable != nullptr ? g_execResultVariable : QVExecMakeResultVariable();
}
QVVariable* QVExecMessageBoxVariable();
QVVariable* QVExecEachVariable();
// Deletes every global and the engine's own variables (engine shutdown).
void QVScriptVariablesFinalize();

// Makes the "$" globals from the process environment: for each NAME=value
// entry whose NAME does not begin with "#" or a digit and reads as one word
// of the language, the global "$NAME" holds the value. The first occurrence
// of a name wins. Records whether "QVNOFILES" asks for secure mode.
bool QVScriptImportEnvironment(char** environment);
