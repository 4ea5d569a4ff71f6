// A handler: one named block of an object's script with its parameters,
// locals, globals and constants. It parses itself from the script text and
// runs itself for one call: it binds the arguments to parameter slots,
// creates fresh locals, runs its statements and maps the final status for
// the caller. Each execution saves and restores the variables of the one it
// interrupts, so handlers may recurse.
#pragma once

#include "QVExecContext.h"
#include "QVExecValue.h"
#include "QVKeywordEntry.h"
#include "QVNameIndex.h"
#include "QVNamedValueList.h"
#include "QVScriptForward.h"
#include "QVScriptScope.h"
#include "QVVariable.h"

#include "QVBase.h"

#include <assert.h>
#include <stdint.h>

#include <vector>

// The names joined by commas, and the names as a proper list (new
// references); shared by the name lists of handlers and handler lists.
bool QVScriptJoinNames(const std::vector<QVNameRef>& names, QVStringRef& r_list);
bool QVScriptMakeNameList(const std::vector<QVNameRef>& names, QVProperListRef& r_list);
// The names of the variables, in order.
std::vector<QVNameRef> QVScriptNamesOf(const std::vector<QVVariable*>& variables);
// Appends the line to the lines, after a line end unless it is the first.
bool QVScriptAppendLine(QVStringRef lines, QVStringRef line, bool first);

class QVHandlerCallSite;
struct QVPassedArguments;

// The serial of a call site whose arguments a frame may not keep.
constexpr uint64_t kQVNoKeptArguments = 0;

// What a call site calls: a command handler or a handler function.
enum class QVCallKind : uint8_t {
    kCommand,
    kFunction,
};

class QVScriptHandler final : public QVScriptScope {
public:
    enum Kind : uint8_t {
        kCommand = 1,
        kFunction = 2,
        kGetProp = 3,
        kSetProp = 4,
        kBefore = 5,
        kAfter = 6,
    };

    QVScriptHandler(Kind kind, bool is_private);
    QVScriptHandler(const QVScriptHandler&) = delete;
    QVScriptHandler& operator=(const QVScriptHandler&) = delete;
    ~QVScriptHandler() override;

    Kind GetKind() const { return m_kind; }
    bool IsPrivate() const { return m_isPrivate; }
    bool IsPropertyHandler() const { return m_isPropertyHandler; }
    QVNameRef GetName() const { return m_name; }
    // Takes a new reference to the name.
    void SetName(QVNameRef name);
    QVScriptHandlerList* GetHandlerList() const { return m_handlerList; }
    // The handler's scope encloses in the list's.
    void SetHandlerList(QVScriptHandlerList* handler_list);
    uint16_t GetFirstLine() const { return m_firstLine; }
    uint16_t GetLastLine() const { return m_lastLine; }
    // The handler's line mark, which the message path reports in place of
    // the object when a failed handler carries one. Nothing in this engine
    // marks a handler, so it is always 0.
    uint16_t GetLineMark() const { return 0; }

    // The point has just read the handler word. Normal, or Error after
    // recording the parse error.
    QVParseResult Parse(QVScriptPoint& point, bool is_property_handler);
    // What the execution may do with the arguments' values: copy them into
    // the parameter slots (the chain may be offered to further handlers, as
    // on the message path), or take them over (a direct call that clears the
    // chain afterwards anyway).
    enum class ArgumentUse : uint8_t {
        kCopy,
        kTake,
    };
    // Runs the handler with the argument chain: 0 error, 1 done, 6 exit to
    // top, 8 or 9 passed, 10 or 11 when a call inside ended so.
    QVExecStatus Exec(
        QVExecContext& context, QVParameter* arguments, ArgumentUse use = ArgumentUse::kCopy);
    // True when the handler has no statements and binds nothing that could
    // fail without arguments: run for a message with none, with the debugger
    // idle, it has only "the result" to empty, which RunWithoutStatements
    // does without a frame.
    bool RunsWithoutFrame() const { return m_statements == nullptr && m_takesPreparedFrames; }
    // Exec of a handler RunsWithoutFrame allows, for no arguments while the
    // debugger is idle: "the result" starts empty and the handler is done.
    static QVExecStatus RunWithoutStatements()
    {
        StartResult();
        return kQVExecStatusNormal;
    }
    // As ClearResult, inline: every execution starts with "the result"
    // plain and its variable, when it is made at all, empty.
    static void StartResult()
    {
        QVExecResultKindValue = kQVExecResultPlain;
        if (g_execResultVariable != nullptr) g_execResultVariable->Clear();
    }
    // StartResult once the variable is known to exist (a direct call's).
    static void StartMadeResult()
    {
        QVExecResultKindValue = kQVExecResultPlain;
        g_execResultVariable->Clear();
    }

    // The variables of one execution. Frames are kept for reuse once their
    // execution ends, so that a call allocates nothing once the handler has
    // run at its deepest recursion: the slot variables keep their parameter
    // names, and the locals their declarations and initial values, ready for
    // the next execution.
    struct Frame {
        size_t boundCount = 0; // the slots of the running execution
        uint16_t argumentCount = 0; // the arguments of the execution
        size_t valueSlots = 0; // the first slots known to have their own variables
        // Parameter slots: the frame's own containers, bound to its own
        // variables (null for a reference parameter) or, for arguments
        // passed by reference, copied from the caller's containers.
        std::vector<QVContainer*> ownContainers;
        std::vector<QVVariable*> ownVariables;
        std::vector<QVVariable*> locals;
        // locals.size(), which every call and every read of a local
        // compares.
        uint32_t localCount = 0;
        Frame* nextSpared = nullptr; // the next frame kept for reuse
        // The call site of a direct function call on the caller object's
        // path, read back once the execution ended (the frame is then the
        // first one spared), so that the call need not hold it while the
        // handler runs.
        const QVHandlerCallSite* pathSite = nullptr;
        // Set when the execution declared a local or a constant of the
        // handler (by "do" text), with the counts the handler had before,
        // which the end of the execution goes back to.
        bool declaredAtRunTime = false;
        uint32_t localsBeforeRunTime = 0;
        uint16_t constantsBeforeRunTime = 0;
        // The context of a prepared frame's execution, restarted for each.
        QVExecContext context;
    };
    // What PrepareFrame did with a call's arguments.
    enum class Preparation : uint8_t {
        kReady, // evaluated into the frame, which RunPrepared runs
        kNotPrepared, // nothing evaluated: the call binds the chain through Exec
        kFailed, // an argument failed, its error recorded as the call path records it
    };
    // A direct call of the handler evaluates its arguments in the caller's
    // context straight into a frame's slots, in order, as the call path
    // would evaluate and then bind them: when the handler takes every
    // argument by value and no argument names a variable (which the call
    // path passes as a container). `error` is the call's argument error.
    Preparation PrepareFrame(
        QVExecContext& caller, QVParameter* arguments, uint32_t error, Frame*& r_frame);
    // Runs the handler on a frame PrepareFrame made ready, as Exec runs it,
    // in a fresh context of its own for the caller's object and parent
    // script.
    QVExecStatus RunPrepared(QVExecContext& caller, Frame* frame);
    // True when the handler is no property handler and takes every
    // parameter by value, so a call may evaluate its arguments straight
    // into a frame's slots.
    bool TakesPreparedFrames() const { return m_takesPreparedFrames; }
    // Whether a direct call's frame may keep its arguments' values for the
    // next call of its site: kLiterals for a site whose arguments are all
    // literals (QVHandlerCallSite::GetKeptArgumentsSerial). Each is a
    // function of its own, so that neither pays for the other.
    enum class ArgumentKeeping : uint8_t {
        kNone,
        kLiterals,
        // As kNone, for a handler on the caller object's path, whose call
        // ends as the path ends it (QVHandlerCallSite::FinishOnPath).
        kNoneOnPath,
        // As kNoneOnPath, for a site whose arguments are not all plain:
        // their values are kept for a call the handler passes on.
        kPassedOnPath,
    };
    // A call site's call of the handler it found (its direct handler),
    // whole: what QVEngineCallHandler does for a bound handler whose
    // arguments PrepareFrame takes, with the caller's status set as it sets
    // it, then what the site does with the handler's result
    // (TakeCommandResult, or TakeFunctionResult into the value). An
    // argument of the site that names a variable is a plain read of it,
    // beside literals only. The site comes first, so that a call site passes
    // its own arguments on where they are.
    template<ArgumentKeeping keeping>
    static void CallCommandDirect(const QVHandlerCallSite& site, QVExecContext& caller);
    template<ArgumentKeeping keeping>
    static void CallFunctionDirect(
        const QVHandlerCallSite& site, QVExecContext& caller, QVExecValue& r_value);
    // CallFunctionDirect up to the handler's result, which stays in "the
    // result" for the caller to take: a "put" into a local takes it there.
    template<ArgumentKeeping keeping>
    static void CallFunctionLeavingResult(const QVHandlerCallSite& site, QVExecContext& caller);

    // The parse-time lookups FindVariable and FindConstant, and AddConstant
    // and AddGlobal, come with the scope: they look in the handler's locals,
    // parameters, globals and constants, then in the script's.

    // Declares a local with an initial value (none: the variable starts out
    // holding its own name) and gives a reference to it.
    QVParseResult AddLocal(QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference);
    // A local, however the variable comes into being.
    QVParseResult DeclareVariable(QVNameRef name, QVValueRef initial_value,
        QVVariableOrigin origin, QVVarRef*& r_reference) override;
    // The current token names a parameter; "@" before it passes by reference.
    // Error 493 for a name the handler already has.
    QVParseResult AddParameter(QVScriptPoint& point);

    // Run-time access.
    QVVariable* GetLocalVariable(uint16_t index) const
    {
        if (m_frame == nullptr || index >= m_frame->localCount) return nullptr;
        return m_frame->locals[index];
    }
    // The slot of a declared parameter (`index` below the parameter count)
    // in the running execution, or null between executions. A running
    // execution binds at least the declared parameters' slots, so the index
    // needs no test against them.
    QVContainer* GetParameterContainer(uint16_t index) const
    {
        assert(m_frame == nullptr || index < m_frame->boundCount);
        if (m_frame == nullptr) return nullptr;
        return m_frame->ownContainers[index];
    }
    // The frame's own variable of a declared parameter's slot passed by
    // value, which a plain read of the parameter reads with no container;
    // null for a slot passed by reference (read through its container) or
    // between executions.
    QVVariable* GetOwnParameterVariable(uint16_t index) const
    {
        assert(m_frame == nullptr || index < m_frame->boundCount);
        if (m_frame == nullptr) return nullptr;
        return m_frame->ownVariables[index];
    }
    // The arguments of the running execution (0 between executions).
    uint16_t GetArgumentCount() const { return m_frame != nullptr ? m_frame->argumentCount : 0; }
    // "param": the handler's name for 0, the slot's value, or empty (all
    // borrowed).
    QVValueRef GetParameter(QVExecContext& context, uint32_t index) const;
    // "It" for a context of the handler to read or set: from then on every
    // finished execution gives the variable its initial value again.
    QVVarRef* ReachItVariable()
    {
        m_firstLocalToRestore = 0;
        return m_itVariable;
    }

    uint16_t GetLocalCount() const { return static_cast<uint16_t>(m_localCount); }
    QVNameRef GetLocalName(uint16_t index) const { return m_locals[index].name; }
    // The initial value of a local (borrowed), or null when it has none.
    QVValueRef GetLocalInitialValue(uint16_t index) const { return m_locals[index].value; }
    uint16_t GetParameterCount() const { return static_cast<uint16_t>(m_parameters.size()); }
    QVNameRef GetParameterName(uint16_t index) const { return m_parameters[index].name; }
    bool IsReferenceParameter(uint16_t index) const { return m_parameters[index].byReference; }
    QVStatement* GetStatements() const { return m_statements; }

    // Comma-separated names: parameters, locals, and globals (the handler's,
    // then the script's that the handler does not declare).
    bool ListParameterNames(QVStringRef& r_list) const;
    bool ListLocalNames(QVStringRef& r_list) const;
    bool ListGlobalNames(QVStringRef& r_list) const;
    // Line-feed separated lines of comma-separated names: the parameters,
    // the locals, the script locals and, when asked, the globals.
    bool ListVariableNames(bool with_globals, QVStringRef& r_lines) const;
    // The same names as proper lists (new references).
    bool GetParameterNames(QVProperListRef& r_list) const;
    bool GetLocalNames(QVProperListRef& r_list) const;
    bool GetGlobalNames(QVProperListRef& r_list) const;
    bool GetConstantNames(QVProperListRef& r_list) const;

protected:
    // Notes the counts before an execution's first declaration.
    void WillDeclare() override;
    // Locals, then parameters, then globals, then a "$" environment global.
    QVParseResult FindOwnVariable(
        QVNameRef name, QVScopeView view, QVVarRef*& r_reference) override;

private:
    struct Declaration {
        QVNameRef name;
        QVValueRef value;
        QVExecValueType type; // the typed code of the value, kept for fresh locals
    };
    struct Parameter {
        QVNameRef name;
        bool byReference;
    };
    QVParseResult ParseStatements(QVScriptPoint& point);
    // The first local or parameter caselessly named so, or kNotFound.
    uint32_t FindLocal(QVNameRef name) const;
    uint32_t FindParameter(QVNameRef name) const;
    std::vector<QVNameRef> CollectParameterNames() const;
    std::vector<QVNameRef> CollectLocalNames() const;
    Frame* AcquireFrame();
    // Keeps the frame, its slots empty, for the next execution.
    void SpareFrame(Frame* frame);
    // What the slots of a frame may be: any mix of the frame's own
    // variables and containers of reference parameters, or only its own
    // variables (a frame of a handler that takes prepared frames).
    enum class Slots : uint8_t {
        kMixed,
        kOwnVariables,
    };
    // Resets the first `declared_locals` locals, which the frame holds.
    template<Slots slots = Slots::kMixed> void ReleaseFrame(Frame* frame, size_t declared_locals);
    // The two parts of ReleaseFrame: the bound slots emptied (none bound
    // after), and the locals given their initial values again.
    template<Slots slots> __attribute__((always_inline)) void ClearSlots(Frame* frame);
    __attribute__((always_inline)) void ResetLocals(Frame* frame, size_t declared_locals);
    // True when the frame's slots are the site's arguments and hold still
    // the values of the site's literals as the call bound them.
    static bool HoldsLiteralArguments(const Frame& frame, const QVHandlerCallSite& site);
    // The end of a direct call of a site with literal arguments: the frame
    // keeps them for the site's next call when it still holds them and no
    // other frame is kept; else it is released.
    __attribute__((always_inline)) void KeepOrReleaseFrame(
        Frame* frame, const QVHandlerCallSite& site);
    size_t ReadyLocals(const Frame& frame) const;
    // A frame with value slots for the arguments (bound, not yet filled),
    // or null when the handler must bind the chain itself.
    Frame* AcquirePreparableFrame(QVParameter* arguments, uint16_t& r_argument_count);
    // A frame with value slots for the count of arguments, none naming a
    // variable, or null; for a handler that takes prepared frames (which a
    // call site's direct handler does).
    Frame* AcquireValueFrame(uint16_t argument_count);
    // The direct call up to the caller's status; false, with nothing done,
    // when no frame could be had, so the call goes through the engine.
    template<QVCallKind kind, ArgumentKeeping keeping>
    bool RunDirect(QVExecContext& caller, const QVHandlerCallSite& site);
    // The direct call from its bound frame on: the run, and the caller's
    // status set as QVEngineCallHandler sets it.
    // `passed` holds the arguments' values for a call on the path whose
    // arguments are not plain (kPassedOnPath only).
    template<QVCallKind kind, ArgumentKeeping keeping>
    __attribute__((always_inline)) void RunBoundDirect(QVExecContext& caller,
        const QVHandlerCallSite& site, Frame* frame, const QVPassedArguments* passed = nullptr);
    void AbortDirect(QVExecContext& caller, const QVHandlerCallSite& site, Frame* frame);
    bool EvaluateArguments(
        QVExecContext& caller, QVParameter* arguments, uint32_t error, Frame* frame);
    // `site` is the direct call's, which RunFrame needs for kLiterals only.
    template<ArgumentKeeping keeping = ArgumentKeeping::kNone>
    __attribute__((always_inline)) QVExecStatus RunPreparedFrame(
        QVExecContext& caller, Frame* frame, const QVHandlerCallSite* site = nullptr);
    static void DeleteFrame(Frame* frame);
    bool BindArguments(
        QVExecContext& context, QVParameter* arguments, ArgumentUse use, Frame& frame);
    // True when the local still holds its declaration's initial value, so a
    // spared frame can keep it for the next execution.
    static bool HoldsInitialValue(const QVVariable& variable, const Declaration& local);
    // Gives the local its declaration's initial value again.
    static void ResetLocal(QVVariable& variable, const Declaration& local);
    // ResetLocal for a local that no longer holds its initial value.
    static void RestoreLocal(QVVariable& variable, const Declaration& local);
    void MakeLocals(Frame& frame);
    // Gives every slot up to `count` its own variable.
    bool MakeValueSlots(Frame& frame, size_t count);
    // Runs the statements on the bound frame and gives it back (or keeps
    // it with the arguments of the site, for kLiterals). A site is given
    // for a direct call only, whose lookup made the result variable.
    template<Slots slots, ArgumentKeeping keeping = ArgumentKeeping::kNone>
    __attribute__((always_inline)) QVExecStatus RunFrame(
        QVExecContext& context, Frame* frame, const QVHandlerCallSite* site = nullptr);
    void TruncateConstants(uint16_t count);
    // Drops the locals and constants the frame's execution declared.
    void DropRunTimeDeclarations(Frame& frame);
    QVExecStatus RunStatements(QVExecContext& context);
    bool RetryStatement(QVExecContext& context, QVStatement* statement);

    QVScriptHandlerList* m_handlerList { nullptr };
    QVStatement* m_statements { nullptr };
    // The running execution's frame (null between executions), and the
    // frames kept for reuse.
    Frame* m_frame { nullptr };
    Frame* m_sparedFrames { nullptr };
    // A frame that holds the argument values of the call site of the
    // serial, all literals, for that site's next call (or null). Its slots
    // stay bound, with the counts of the site's arguments.
    Frame* m_keptFrame { nullptr };
    uint64_t m_keptSerial { kQVNoKeptArguments };
    std::vector<Declaration> m_locals;
    // m_locals.size(), which every call reads several times.
    uint32_t m_localCount { 0 };
    std::vector<Parameter> m_parameters;
    // m_parameters.size(), read by every direct call.
    uint32_t m_parameterCount { 0 };
    // The first local and the first parameter of each name.
    QVNameIndex m_localIndex;
    QVNameIndex m_parameterIndex;
    uint16_t m_firstLine { 0 };
    uint16_t m_lastLine { 0 };
    QVNameRef m_name { nullptr };
    bool m_isPropertyHandler { false };
    bool m_hasKeyParameter { false };
    bool m_hasReferenceParameter { false };
    // Set once the parameters are parsed, when a direct call may evaluate
    // its arguments straight into a frame's slots: the handler is no
    // property handler and takes every parameter by value.
    bool m_takesPreparedFrames { false };
    // The first statement when it is a return of a parameter or local
    // (QVReturnStatement::MarkOpensHandler), else null.
    QVReturnStatement* m_openingReturn { nullptr };
    Kind m_kind;
    bool m_isPrivate;
    QVVarRef* m_itVariable { nullptr };
    // The first declared local that a finished execution gives its initial
    // value again: 1 while "it" is the first local and nothing has reached
    // it (no reference names it, no context has asked for it), so that it
    // still holds its initial value in every frame; else 0.
    uint32_t m_firstLocalToRestore { 0 };
};
