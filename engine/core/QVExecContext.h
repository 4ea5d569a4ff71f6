// The execution context: the small record passed first to every exec, eval,
// get and set operation. It carries the status through which operations
// report normal completion, an error or a control-flow event, the position of
// the statement being run, and the settings that scripts change for the
// duration of a handler. Also the engine's result variable and its kind, and
// the conversions between typed values.
#pragma once

#include "QVDirectGlobal.h"
#include "QVExecStatus.h"
#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVArray.h"
#include "QVBase.h"
#include "QVString.h"

#include <stdint.h>


// The kind of "the result" that "return" left.
enum QVExecResultKind : int32_t {
    kQVExecResultPlain = 0,
    kQVExecResultForValue = 1,
    kQVExecResultForError = 2,
};

// Option flags of a context.
enum : uint8_t {
    kQVExecFlagConvertOctals = 1,
    kQVExecFlagWholeMatches = 2,
    kQVExecFlagUseSystemDate = 4,
    kQVExecFlagUseUnicode = 8,
};

// Comparison options: form-insensitive and caseless.
enum : uint32_t {
    kQVExecStringFormInsensitive = 1,
    kQVExecStringCaseless = 2,
};

// One name of an enumeration and the value it stands for.
// FIXME: the enumeration descriptors of the property types take this over
// once they exist.
struct QVExecEnumEntry {
    const char* name;
    int32_t value;
};

// The kind of "the result", process-wide.
extern QV_DIRECT_GLOBAL int32_t QVExecResultKindValue;
// The context of the handler call in progress, or null.
extern QV_DIRECT_GLOBAL QVExecContext* QVExecCurrentCallContext;

class QVExecContext {
public:
    // Every handler call makes a context, so these stay inline.
    QVExecContext() = default;
    QVExecContext(QVObject* object, QVScriptHandlerList* handler_list, QVScriptHandler* handler)
        : m_object(object)
        , m_handlerList(handler_list)
        , m_handler(handler)
    {
    }
    QVExecContext(const QVExecContext&) = delete;
    QVExecContext& operator=(const QVExecContext&) = delete;
    // Releases the four delimiters, nothing else. Most contexts never set a
    // delimiter of their own, which one flag tells.
    ~QVExecContext()
    {
        if (m_mayHoldDelimiters) ReleaseDelimiters();
    }

    // Makes a context kept for reuse what a fresh one of the handler's
    // call is, for the object and parent script: status normal, position
    // 0, and the settings at their defaults again when the last use
    // changed any. A handler's frame keeps its context so, which spares
    // every call the whole construction.
    void Restart(QVObject* object, QVScriptHandlerList* handler_list, QVScriptHandler* handler,
        void* parent_script)
    {
        m_status = kQVExecStatusNormal;
        m_object = object;
        m_parentScript = parent_script;
        m_handlerList = handler_list;
        m_handler = handler;
        m_line = 0;
        m_column = 0;
        if (m_settingsChanged) ResetSettings();
    }

    // Copies the settings of another context. The delimiters are copied
    // without new references: the caller retains them (RetainDelimiters)
    // and releases them when the copy dies.
    void CopySettings(const QVExecContext& source);
    void RetainDelimiters();

    QVExecStatus GetStatus() const { return m_status; }
    void SetStatus(QVExecStatus status) { m_status = status; }
    // True for the failure codes: error, not handled and handler not found.
    bool HasError() const
    {
        // Normal completion, by far the commonest answer, is one compare;
        // the rest is one test of a bit set of the three codes (0, 10 and
        // 11).
        if (m_status == kQVExecStatusNormal) return false;
        constexpr uint32_t kFailures = (1u << kQVExecStatusError)
            | (1u << kQVExecStatusNotHandled) | (1u << kQVExecStatusHandlerNotFound);
        auto status = static_cast<uint32_t>(m_status);
        return status < 32 && ((kFailures >> status) & 1) != 0;
    }

    QVObject* GetObject() const { return m_object; }
    void SetObject(QVObject* object) { m_object = object; }
    uint32_t GetPartId() const { return m_partId; }
    void SetPartId(uint32_t part_id)
    {
        m_partId = part_id;
        m_settingsChanged = true;
    }
    void* GetParentScript() const { return m_parentScript; }
    void SetParentScript(void* use) { m_parentScript = use; }
    QVScriptHandlerList* GetHandlerList() const { return m_handlerList; }
    QVScriptHandler* GetHandler() const { return m_handler; }
    uint16_t GetLine() const { return m_line; }
    uint16_t GetColumn() const { return m_column; }
    void SetPosition(uint16_t line, uint16_t column)
    {
        m_line = line;
        m_column = column;
    }

    // Settings.
    uint32_t GetStringOptions() const { return m_stringOptions; }
    void SetStringOptions(uint32_t options)
    {
        m_stringOptions = options;
        m_settingsChanged = true;
    }
    bool IsCaseSensitive() const { return (m_stringOptions & kQVExecStringCaseless) == 0; }
    bool IsFormSensitive() const { return (m_stringOptions & kQVExecStringFormInsensitive) == 0; }
    uint8_t GetExecFlags() const { return m_execFlags; }
    void SetExecFlags(uint8_t flags)
    {
        m_execFlags = flags;
        m_settingsChanged = true;
    }
    bool GetConvertOctals() const { return (m_execFlags & kQVExecFlagConvertOctals) != 0; }
    uint16_t GetCenturyCutoff() const { return m_centuryCutoff; }
    void SetCenturyCutoff(uint16_t cutoff)
    {
        m_centuryCutoff = cutoff;
        m_settingsChanged = true;
    }
    void GetNumberFormat(uint16_t& r_width, uint16_t& r_trailing, uint16_t& r_force) const
    {
        r_width = m_numberFormatWidth;
        r_trailing = m_numberFormatTrailing;
        r_force = m_numberFormatForce;
    }
    void SetNumberFormat(uint16_t width, uint16_t trailing, uint16_t force)
    {
        m_numberFormatWidth = width;
        m_numberFormatTrailing = trailing;
        m_numberFormatForce = force;
        m_settingsChanged = true;
    }
    // The delimiters (borrowed); the setters retain the new string. A slot
    // left null stands for the default, a constant that needs no reference,
    // so that a handler call does not pay for four.
    QVStringRef GetItemDelimiter() const { return Or(m_itemDelimiter, kQVCommaString); }
    QVStringRef GetColumnDelimiter() const { return Or(m_columnDelimiter, kQVTabString); }
    QVStringRef GetLineDelimiter() const { return Or(m_lineDelimiter, kQVLineEndString); }
    QVStringRef GetRowDelimiter() const { return Or(m_rowDelimiter, kQVLineEndString); }
    void SetItemDelimiter(QVStringRef delimiter) { Replace(m_itemDelimiter, delimiter); }
    void SetColumnDelimiter(QVStringRef delimiter) { Replace(m_columnDelimiter, delimiter); }
    void SetLineDelimiter(QVStringRef delimiter) { Replace(m_lineDelimiter, delimiter); }
    void SetRowDelimiter(QVStringRef delimiter) { Replace(m_rowDelimiter, delimiter); }

    // Recording errors: each sets the status to error. The hint's first line
    // goes with the code.
    void Throw(uint32_t code, QVValueRef hint = nullptr);
    void ThrowWithNumber(uint32_t code, uint32_t number);
    // Replaces the whole error text and freezes the list until it is cleared.
    void ThrowUserError(QVStringRef text);
    // Memory ran out: the execution error of that, with the foundation's
    // out-of-memory message as hint; any pending foundation error is cleared.
    void ThrowOutOfMemory();

    // Evaluates the node into a value of whatever type it yields; on failure
    // records the code without hint and answers false.
    bool EvalExpr(QVExpression& expression, uint32_t code, QVExecValue& r_value);

    // "It": the handler's variable reference, or null.
    QVVarRef* GetItVariable() const;
    bool SetItToEmpty();
    bool SetItToValue(QVValueRef value);
    // Consumes the typed value.
    bool SetItToExecValue(QVExecValue& x_value);

    // "The result": each resets the kind to plain unless it says otherwise.
    void ClearResult();
    void SetResult(QVValueRef value);
    void SetResultToCString(const char* cstring);
    void SetResultForValue(QVValueRef value);
    void SetResultForError(QVValueRef value);
    // Moves the message the system services left ("can't open file") into
    // "the result", which is cleared when they left none.
    void TakeServicesResult();
    // Takes the value over as "the result" of the kind.
    void TakeResult(QVValueRef x_value, QVExecResultKind kind);
    // Takes the typed value over as it is (a scalar stays unboxed).
    void TakeResultExecValue(QVExecValue& x_value, QVExecResultKind kind);

    // A variable by name: the handler's lookup, else the handler list's.
    // The reference is new.
    bool FindVariable(QVNameRef name, QVVarRef*& r_reference);

    // Script text given at run time: one expression (converted to a value,
    // or left raw), or a list of statements ("do").
    bool EvaluateExpressionText(QVStringRef text, QVValueRef& r_value);
    bool EvaluateExpressionTextTyped(QVStringRef text, QVExecValue& r_value);
    void DoScriptText(QVStringRef text, uint16_t line, uint16_t column);

    // Conversions between codes. Each consumes its source and, on failure,
    // sets the status to error without recording anything.
    bool ConvertExecValue(QVExecValue& x_source, QVExecValueType target, QVExecValue& r_target);
    bool ExecValueToValue(QVExecValue& x_source, QVValueRef& r_value);
    bool ValueToExecValue(QVValueRef x_value, QVExecValueType target, QVExecValue& r_target);
    // Arithmetic on arrays: numbers become doubles, other values arrays.
    bool ConvertToNumberOrArray(QVExecValue& x_value);

    // Conversions of foundation values: success or failure, nothing recorded.
    // The outputs are new references.
    bool ConvertToString(QVValueRef value, QVStringRef& r_string);
    bool ConvertValueToString(QVValueRef value, QVStringRef& r_string)
    {
        return ConvertToString(value, r_string);
    }
    bool ConvertToMutableString(QVValueRef value, QVStringRef& r_string);
    bool ConvertToNumber(QVValueRef value, QVNumberRef& r_number);
    bool ConvertToReal(QVValueRef value, double& r_real);
    bool ConvertToInteger(QVValueRef value, int32_t& r_integer);
    bool ConvertToUnsignedInteger(QVValueRef value, uint32_t& r_integer);
    bool ConvertToBoolean(QVValueRef value, QVBooleanRef& r_boolean);
    bool ConvertToBool(QVValueRef value, bool& r_bool);
    bool ConvertToName(QVValueRef value, QVNameRef& r_name);
    bool ConvertToData(QVValueRef value, QVDataRef& r_data);
    bool ConvertToArray(QVValueRef value, bool strict, QVArrayRef& r_array);
    bool ConvertToChar(QVValueRef value, char& r_char);
    bool ConvertToPoint(QVValueRef value, QVExecPoint& r_point);
    bool ConvertToRectangle(QVValueRef value, QVExecRectangle& r_rectangle);
    bool ConvertToColor(QVValueRef value, QVExecColor& r_color);

    // Try conversions: they never touch the status.
    bool TryConvertToUnsignedInteger(QVValueRef value, uint32_t& r_integer, bool& r_converted);
    bool TryConvertToReal(QVValueRef value, double& r_real, bool& r_converted);
    bool TryConvertToPoint(QVValueRef value, QVExecPoint& r_point, bool& r_converted);
    bool TryConvertToRectangle(QVValueRef value, QVExecRectangle& r_rectangle, bool& r_converted);
    bool TryConvertToColor(QVValueRef value, QVExecColor& r_color, bool& r_converted);

    // Array elements under a key, converted; the plain forms fail when the
    // key is absent, the optional forms give their default instead. The
    // outputs are new references.
    bool FetchElementAsBoolean(QVArrayRef array, QVNameRef key, bool case_sensitive, bool& r_value);
    bool FetchOptionalElementAsBoolean(
        QVArrayRef array, QVNameRef key, bool case_sensitive, bool& r_value);
    bool FetchElementAsString(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value);
    bool FetchOptionalElementAsString(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value);
    bool FetchElementAsNumber(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVNumberRef& r_value);
    bool FetchElementAsInteger(
        QVArrayRef array, QVNameRef key, bool case_sensitive, int32_t& r_value);
    bool FetchElementAsUnsignedInteger(
        QVArrayRef array, QVNameRef key, bool case_sensitive, uint32_t& r_value);
    bool FetchElementAsReal(QVArrayRef array, QVNameRef key, bool case_sensitive, double& r_value);
    bool FetchElementAsArray(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value);
    bool FetchOptionalElementAsArray(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value);
    // The element's text split at line feeds into an array, element 1 first.
    bool FetchElementAsLines(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value);
    bool FetchOptionalElementAsLines(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value);

    // The element's text resolved as a path; the lines form resolves each
    // line and keeps the lines' indexes.
    bool FetchElementAsPath(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value);
    bool FetchOptionalElementAsPath(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVStringRef& r_value);
    bool FetchElementAsPathLines(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value);
    bool FetchOptionalElementAsPathLines(
        QVArrayRef array, QVNameRef key, bool case_sensitive, QVArrayRef& r_value);
    // The element's text as one of the enumeration's names (caseless); an
    // unknown name is error 855.
    bool FetchElementAsEnum(QVArrayRef array, QVNameRef key, bool case_sensitive,
        const QVExecEnumEntry* entries, uint32_t count, int32_t& r_value);

    // Security checks for the library: true when the category is permitted,
    // otherwise its error at line 0, column 0 and status error.
    bool EnsureDiskAccessIsAllowed();
    bool EnsureNetworkIsAllowed();
    bool EnsureProcessIsAllowed();
    bool EnsurePrintingIsAllowed();
    bool EnsurePrivacyIsAllowed();

    // A double under the context's number format.
    bool FormatReal(double number, QVStringRef& r_string);

    // Typed evaluation: evaluate the node as the type; on failure record the
    // caller's error number at the context's position (no hint), set the
    // status to error and answer false. The optional forms give their
    // default for a missing node.
    bool EvalExprAsValue(QVExpression* expression, uint32_t error, QVValueRef& r_value);
    bool EvalOptionalExprAsValue(
        QVExpression* expression, QVValueRef fallback, uint32_t error, QVValueRef& r_value);
    bool EvalExprAsBooleanValue(QVExpression* expression, uint32_t error, QVBooleanRef& r_value);
    bool EvalExprAsString(QVExpression* expression, uint32_t error, QVStringRef& r_value);
    bool EvalOptionalExprAsString(
        QVExpression* expression, QVStringRef fallback, uint32_t error, QVStringRef& r_value);
    bool EvalOptionalExprAsStringOrNull(
        QVExpression* expression, uint32_t error, QVStringRef& r_value);
    bool EvalExprAsMutableString(QVExpression* expression, uint32_t error, QVStringRef& r_value);
    bool EvalExprAsName(QVExpression* expression, uint32_t error, QVNameRef& r_value);
    // Evaluates an array key: a number that has a whole-number text, or a
    // text that is an integer's canonical form, gives its key in r_key (a new
    // reference, with r_value null) without a value or a name made for an
    // integer key; anything else gives the value in r_value (with r_key null).
    bool EvalExprAsKey(
        QVExpression* expression, uint32_t error, QVValueRef& r_value, QVArrayKey& r_key);
    bool EvalOptionalExprAsNameOrNull(QVExpression* expression, uint32_t error, QVNameRef& r_value);
    bool EvalExprAsData(QVExpression* expression, uint32_t error, QVDataRef& r_value);
    bool EvalExprAsArray(QVExpression* expression, uint32_t error, QVArrayRef& r_value);
    bool EvalExprAsArrayOrEmpty(QVExpression* expression, QVArrayRef& r_value);
    bool EvalExprAsNumber(QVExpression* expression, uint32_t error, QVNumberRef& r_value);
    bool EvalExprAsUnsignedInteger(QVExpression* expression, uint32_t error, uint32_t& r_value);
    bool EvalOptionalExprAsUnsignedInteger(
        QVExpression* expression, uint32_t fallback, uint32_t error, uint32_t& r_value);
    // Evaluates the expression, fails (with the error) when it is empty, and
    // converts it to the value type.
    bool EvalExprAsNonEmpty(
        QVExpression* expression, uint32_t error, QVExecValueType type, QVExecValue& r_converted);
    bool EvalExprAsNonEmptyUnsignedInteger(
        QVExpression* expression, uint32_t error, uint32_t& r_value);
    bool EvalExprAsInteger(QVExpression* expression, uint32_t error, int32_t& r_value);
    bool EvalOptionalExprAsInteger(
        QVExpression* expression, int32_t fallback, uint32_t error, int32_t& r_value);
    bool EvalExprAsNonEmptyInteger(QVExpression* expression, uint32_t error, int32_t& r_value);
    bool EvalExprAsBool(QVExpression* expression, uint32_t error, bool& r_value);
    bool EvalOptionalExprAsBool(
        QVExpression* expression, bool fallback, uint32_t error, bool& r_value);
    bool EvalExprAsReal(QVExpression* expression, uint32_t error, double& r_value);
    bool EvalOptionalExprAsReal(
        QVExpression* expression, double fallback, uint32_t error, double& r_value);
    bool EvalExprAsChar(QVExpression* expression, uint32_t error, char& r_value);
    bool EvalExprAsPoint(QVExpression* expression, uint32_t error, QVExecPoint& r_value);
    bool EvalExprAsColor(QVExpression* expression, uint32_t error, QVExecColor& r_value);
    bool EvalExprAsRectangle(QVExpression* expression, uint32_t error, QVExecRectangle& r_value);
    bool EvalExprAsTrueString(QVExpression* expression, uint32_t error, bool& r_value);
    // Optional forms of the reference codes (the fallback is retained) and
    // of the scalars; the point, colour and rectangle forms point the out
    // pointer at the storage, or at the fallback when there is no node.
    bool EvalOptionalExprAsBooleanValue(
        QVExpression* expression, QVBooleanRef fallback, uint32_t error, QVBooleanRef& r_value);
    bool EvalOptionalExprAsName(
        QVExpression* expression, QVNameRef fallback, uint32_t error, QVNameRef& r_value);
    bool EvalOptionalExprAsData(
        QVExpression* expression, QVDataRef fallback, uint32_t error, QVDataRef& r_value);
    bool EvalOptionalExprAsDataOrNull(QVExpression* expression, uint32_t error, QVDataRef& r_value);
    bool EvalOptionalExprAsArray(
        QVExpression* expression, QVArrayRef fallback, uint32_t error, QVArrayRef& r_value);
    bool EvalOptionalExprAsArrayOrNull(
        QVExpression* expression, uint32_t error, QVArrayRef& r_value);
    bool EvalOptionalExprAsNumber(
        QVExpression* expression, QVNumberRef fallback, uint32_t error, QVNumberRef& r_value);
    bool EvalOptionalExprAsChar(
        QVExpression* expression, char fallback, uint32_t error, char& r_value);
    bool EvalOptionalExprAsPoint(QVExpression* expression, QVExecPoint* fallback, uint32_t error,
        QVExecPoint& r_storage, QVExecPoint*& r_value);
    bool EvalOptionalExprAsColor(QVExpression* expression, QVExecColor* fallback, uint32_t error,
        QVExecColor& r_storage, QVExecColor*& r_value);
    bool EvalOptionalExprAsRectangle(QVExpression* expression, QVExecRectangle* fallback,
        uint32_t error, QVExecRectangle& r_storage, QVExecRectangle*& r_value);
    // The answer dialog's colour: a failure leaves its error line but the
    // status goes back to normal and there is no colour.
    bool EvalOptionalExprAsColorLenient(QVExpression* expression, QVExecColor* fallback,
        uint32_t error, QVExecColor& r_storage, QVExecColor*& r_value);

    // The forms with a debugger retry: a failure goes to the debugger when
    // it takes errors, which may ask for another try; otherwise, or when it
    // does not, the error number is recorded.
    bool EvalExprAsValueWithRetry(QVExpression* expression, uint16_t line, uint16_t column,
        uint32_t error, QVValueRef& r_value);
    bool EvalParameterWithRetry(QVParameter& parameter, uint16_t line, uint16_t column,
        uint32_t error, QVExecValue& r_value);
    // The same after a first evaluation of the parameter failed (its error
    // already recorded): the debugger's retries, or the error number.
    bool RetryParameterAfterFailure(QVParameter& parameter, uint16_t line, uint16_t column,
        uint32_t error, QVExecValue& r_value);
    bool EvalExprAsRealWithRetry(QVExpression* expression, uint16_t line, uint16_t column,
        uint32_t error, double& r_value);
    bool EvalExprAsTrueStringWithRetry(QVExpression* expression, uint16_t line, uint16_t column,
        uint32_t error, bool& r_value);
    // Sets the reference ("into") from a copy of the value.
    bool SetVarRefWithRetry(QVVarRef& reference, const QVExecValue& value, uint16_t line,
        uint16_t column, uint32_t error);

private:
    void ReleaseDelimiters();
    // Restart's rare part: every setting back to its default.
    void ResetSettings();
    void Replace(QVStringRef& x_slot, QVStringRef value);
    static QVStringRef Or(QVStringRef slot, QVStringRef fallback)
    {
        return slot != nullptr ? slot : fallback;
    }
    bool NumberToString(double number, QVStringRef& r_string);
    bool StringToNumeric(QVStringRef string, QVExecValueType target, QVExecValue& r_target);
    // Evaluates as the code, recording the error number on failure.
    bool EvalTyped(
        QVExpression* expression, QVExecValueType type, uint32_t error, QVExecValue& r_value);
    bool Fail(uint32_t error);

    QVExecStatus m_status { kQVExecStatusNormal };
    QVObject* m_object { nullptr };
    uint32_t m_partId { 0 };
    void* m_parentScript { nullptr };
    QVScriptHandlerList* m_handlerList { nullptr };
    QVScriptHandler* m_handler { nullptr };
    QVStringRef m_itemDelimiter { nullptr };
    QVStringRef m_columnDelimiter { nullptr };
    QVStringRef m_lineDelimiter { nullptr };
    QVStringRef m_rowDelimiter { nullptr };
    uint16_t m_numberFormatWidth { 8 };
    uint16_t m_numberFormatTrailing { 6 };
    uint16_t m_numberFormatForce { 0 };
    uint16_t m_centuryCutoff { 35 };
    uint16_t m_line { 0 };
    uint16_t m_column { 0 };
    uint32_t m_stringOptions { kQVExecStringFormInsensitive | kQVExecStringCaseless };
    uint8_t m_execFlags { 0 };
    // Set once a delimiter slot may be other than null (a setter or a copy
    // of settings that had one), cleared only when Restart resets the
    // settings: the destructor's one test.
    bool m_mayHoldDelimiters { false };
    // Set by every setter of a setting (part id, delimiters, number format,
    // century, string options, flags) and by a copy of settings: Restart's
    // one test.
    bool m_settingsChanged { false };
};

// Without a context: the result becomes the C string's text, the C string
// that the caller allocated (which is then freed), a double, or "true" or
// "false".
void QVExecSetResultToCString(const char* cstring);
void QVExecSetResultToCStringAndFree(char* cstring);
void QVExecSetResultToReal(double number);
void QVExecSetResultToBoolean(bool value);

// "%u", "%d" and the colour form "%d,%d,%d" (high bytes of the channels).
bool QVExecFormatUnsigned(uint32_t number, QVStringRef& r_string);
bool QVExecFormatInteger(int32_t number, QVStringRef& r_string);
bool QVExecFormatColor(const QVExecColor& color, QVStringRef& r_string);

// Numeric to numeric: doubles round half away from zero to integers;
// negative values give unsigned 0.
void QVExecConvertNumeric(QVExecValue& x_source, QVExecValueType target, QVExecValue& r_target);
// Lends the foundation value a held value stands for, boxing a scalar typed
// value in place first (with the default number format); the empty string
// when boxing fails, which leaves the value empty.
QVValueRef QVExecValueBoxScalarInPlace(QVExecValue& x_value);
inline QVValueRef QVExecValueBoxInPlace(QVExecValue& x_value)
{
    return QVExecValueTypeIsValueRef(x_value.type) ? x_value.valueRef
                                                   : QVExecValueBoxScalarInPlace(x_value);
}

// True when a failure should go to the debugger: it is active, no "try" is
// running, error dialogs are not locked, the context has an object to
// receive "traceError" and nothing asked to exit to top.
bool QVExecDebuggerTakesErrors(const QVExecContext& context);

// Deletes a chain of statement nodes, first to last.
void QVExecStatementListDelete(QVStatement* first);
