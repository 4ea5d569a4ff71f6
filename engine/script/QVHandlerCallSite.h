// What a command call and a handler function call share: the name of the
// handler they call, their parameters and the call flags set at parse time.
#pragma once

#include "QVScriptForward.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVVariable.h"

#include "QVExecContext.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

// Call flags, set at parse time when an engine hook recognises the name.
enum : uint8_t {
    kQVCallFlagSkipPrivateLookup = 1, // do not look for a private handler of the script
    kQVCallFlagOfferToHooks = 2, // offer an unhandled call to the message hooks
};

// The values a call evaluated for its arguments, kept while its handler
// runs on the caller object's path, so that a call the handler passes goes on
// with those same values (arguments that are not plain reads cannot be
// evaluated again to give them). Released when it goes.
struct QVPassedArguments {
    static constexpr uint16_t kMaximum = 8;
    QVExecValue values[kMaximum];
    uint16_t count { 0 };

    QVPassedArguments() = default;
    QVPassedArguments(const QVPassedArguments&) = delete;
    QVPassedArguments& operator=(const QVPassedArguments&) = delete;
    ~QVPassedArguments()
    {
        for (uint16_t index = 0; index < count; index++)
            QVExecValueRelease(values[index]);
    }
};

class QVHandlerCallSite {
public:
    // Holds a new reference to the handler's name.
    explicit QVHandlerCallSite(QVNameRef name);
    // Releases the name and deletes the parameters.
    ~QVHandlerCallSite();
    QVHandlerCallSite(const QVHandlerCallSite&) = delete;
    QVHandlerCallSite& operator=(const QVHandlerCallSite&) = delete;

    QVNameRef GetName() const { return m_name; }
    QVParameter* GetParameters() const { return m_parameters; }
    uint8_t GetFlags() const { return m_flags; }
    // The chain's length, as the parse left it.
    uint16_t GetArgumentCount() const { return m_argumentCount; }
    // Unique to the call site when it has arguments, every one a plain
    // literal, which a direct call's frame may then keep in its slots for
    // the site's next call; else kQVNoKeptArguments.
    uint64_t GetKeptArgumentsSerial() const { return m_keptArgumentsSerial; }
    // The handler CallsFoundAt allows to be called directly.
    QVScriptHandler* GetDirectHandler() const { return m_directHandler; }
    // Where the call stands in the script.
    uint16_t GetCallLine() const { return m_callLine; }
    uint16_t GetCallColumn() const { return m_callColumn; }

    // Calls the handler through QVEngineCallHandler with what the call
    // site's lookup found (the handler, or none for the message path).
    void CallThroughEngine(QVExecContext& context, bool is_function) const;

    // True when the direct handler is a public handler of the running
    // object's own script, which the object's message path would reach
    // first: its call ends as the path's would (FinishOnPath).
    bool RunsOnPath() const { return m_directOnPath; }
    // Whether every argument is a literal or a plain read of a whole
    // variable: a call passed on along the path prepares them again. A call
    // on the path with other arguments keeps their values for it
    // (QVPassedArguments).
    bool ArgumentsPlain() const { return m_argumentsPlain; }
    // The end of such a call whose handler did not simply complete, as the
    // path and QVEngineCallHandler end it: a failed handler noted against
    // the object, a call passed or left unhandled going on to the object's
    // owners with its arguments prepared as the path prepares them, and the
    // call's own errors. Answers the caller's status.
    // `passed` holds the arguments' values when they are not plain.
    QVExecStatus FinishOnPath(QVExecContext& caller, QVExecStatus status, bool is_function,
        const QVPassedArguments* passed = nullptr) const;
    // Whether front scripts are inserted, which the front-script list tells
    // whenever it changes: every call site looks its handler up again.
    static void NoteFrontScripts(bool listed);

    // What a command call does once its handler returned: a value returned
    // "for value" moves into "it", and one returned "for error" empties
    // "it" and stays the result.
    static void TakeCommandResult(QVExecContext& context)
    {
        if (context.HasError()) return;
        if (QVExecResultKindValue == kQVExecResultForValue) {
            QVVariable* result = QVExecResultVariable();
            QVExecValue value = QVExecValueMakeNone();
            if (result != nullptr) QVExecValueCopy(result->GetExecValue(), value);
            context.SetItToExecValue(value);
            context.ClearResult();
        } else if (QVExecResultKindValue == kQVExecResultForError) {
            context.SetItToEmpty();
            QVExecResultKindValue = kQVExecResultPlain;
        }
    }
    // What a function call gives once its handler returned: "the result" it
    // left (cleared when it was returned "for value"), or empty when it was
    // returned "for error", which stays the result.
    static void TakeFunctionResult(QVExecContext& context, QVExecValue& r_value)
    {
        TakeFunctionResultFrom<ResultVariable::kMayBeMissing>(context, r_value);
    }
    // Whether the result variable is known to exist, as it does for a
    // direct call (FindDirect made it).
    enum class ResultVariable : uint8_t {
        kMayBeMissing,
        kMade,
    };
    template<ResultVariable variable>
    static void TakeFunctionResultFrom(QVExecContext& context, QVExecValue& r_value)
    {
        if (context.HasError()) return;
        // The kind is read once: the copy cannot change it. A plain result,
        // the commonest, is one compare.
        int32_t kind = QVExecResultKindValue;
        if (kind == kQVExecResultPlain) {
            CopyResult<variable>(r_value);
            return;
        }
        if (kind == kQVExecResultForError) {
            r_value.valueRef = QVValueRetainInline(kQVEmptyString);
            r_value.type = kQVExecValueTypeString;
            QVExecResultKindValue = kQVExecResultPlain;
            return;
        }
        CopyResult<variable>(r_value);
        if (kind == kQVExecResultForValue) context.ClearResult();
    }
    // A copy of the result variable's value, which stays.
    template<ResultVariable variable> static void CopyResult(QVExecValue& r_value)
    {
        if constexpr (variable == ResultVariable::kMade) {
            QVExecValueCopyInline(g_execResultVariable->GetExecValue(), r_value);
        } else {
            QVVariable* result = QVExecResultVariable();
            if (result != nullptr) QVExecValueCopyInline(result->GetExecValue(), r_value);
        }
    }

protected:
    // The direct call of a handler CallsFoundAt allows, off the object's
    // path, with the frame
    // keeping the arguments for the next call when they are all literals.
    void CallCommandDirect(QVExecContext& context) const
    {
        using Keeping = QVScriptHandler::ArgumentKeeping;
        if (m_keptArgumentsSerial != kQVNoKeptArguments)
            QVScriptHandler::CallCommandDirect<Keeping::kLiterals>(*this, context);
        else
            QVScriptHandler::CallCommandDirect<Keeping::kNone>(*this, context);
    }
    void CallFunctionDirect(QVExecContext& context, QVExecValue& r_value) const
    {
        using Keeping = QVScriptHandler::ArgumentKeeping;
        if (m_keptArgumentsSerial != kQVNoKeptArguments)
            QVScriptHandler::CallFunctionDirect<Keeping::kLiterals>(*this, context, r_value);
        else
            QVScriptHandler::CallFunctionDirect<Keeping::kNone>(*this, context, r_value);
    }
    void CallFunctionDirectLeavingResult(QVExecContext& context) const
    {
        using Keeping = QVScriptHandler::ArgumentKeeping;
        if (m_keptArgumentsSerial != kQVNoKeptArguments)
            QVScriptHandler::CallFunctionLeavingResult<Keeping::kLiterals>(*this, context);
        else
            QVScriptHandler::CallFunctionLeavingResult<Keeping::kNone>(*this, context);
    }
    // The direct call FindDirect allowed: for a handler on the object's path
    // one that ends as the path ends.
    void CallCommandFound(QVExecContext& context) const
    {
        using Keeping = QVScriptHandler::ArgumentKeeping;
        if (m_directOnPath && m_argumentsPlain)
            QVScriptHandler::CallCommandDirect<Keeping::kNoneOnPath>(*this, context);
        else if (m_directOnPath)
            QVScriptHandler::CallCommandDirect<Keeping::kPassedOnPath>(*this, context);
        else
            CallCommandDirect(context);
    }
    void CallFunctionFound(QVExecContext& context, QVExecValue& r_value) const
    {
        using Keeping = QVScriptHandler::ArgumentKeeping;
        if (m_directOnPath && m_argumentsPlain)
            QVScriptHandler::CallFunctionDirect<Keeping::kNoneOnPath>(*this, context, r_value);
        else if (m_directOnPath)
            QVScriptHandler::CallFunctionDirect<Keeping::kPassedOnPath>(*this, context, r_value);
        else
            CallFunctionDirect(context, r_value);
    }
    void CallFunctionFoundLeavingResult(QVExecContext& context) const
    {
        using Keeping = QVScriptHandler::ArgumentKeeping;
        if (m_directOnPath && m_argumentsPlain)
            QVScriptHandler::CallFunctionLeavingResult<Keeping::kNoneOnPath>(*this, context);
        else if (m_directOnPath)
            QVScriptHandler::CallFunctionLeavingResult<Keeping::kPassedOnPath>(*this, context);
        else
            CallFunctionDirectLeavingResult(context);
    }
    // True when the handler found last time was found for the same script,
    // with or without an object as now, and may be called directly while
    // the generation has not changed since (CallsFoundAt).
    bool FoundForContext(const QVExecContext& context) const
    {
        return context.GetHandlerList() == m_directList
            && (context.GetObject() != nullptr) == m_foundWithObject;
    }
    // At the generation, once FoundForContext: the handler found last time
    // is called directly when no handler list or front script has changed
    // since. Never a handler on the object's path, whose found generation
    // is marked, so that its calls test OnPathAt (arguments all plain) or
    // OnPathPassingAt (their values kept for a call passed on), and then
    // that the path stays quiet as well.
    bool CallsFoundAt(uint64_t generation) const { return generation == m_foundGeneration; }
    // Both read the one difference of the generations.
    bool OnPathAt(uint64_t generation) const
    {
        return (generation ^ m_foundGeneration) == kOnPathGeneration;
    }
    bool OnPathPassingAt(uint64_t generation) const
    {
        return (generation ^ m_foundGeneration) == kOnPathPassingGeneration;
    }
    // For a handler on the object's path: nothing that could come before
    // the object's own script or change what it answers (a behaviour, a
    // script waiting for its compile, the dynamic path, the recursion
    // limit, whose error the path reports) is there now; a tracing
    // debugger the lookup rules out. Inline in the call sites
    // (QVHandlerCallSitePath.h).
    static bool PathStaysQuiet(const QVExecContext& context);
    // Looks up the running script's own handler as QVEngineCallHandler
    // would (a private one, or without an object any), or a public one of
    // the object's own script that its path would reach first, into the
    // call site's memory; true when it can be called directly.
    bool FindDirect(const QVExecContext& context, bool is_function);
    // Once the parameters are parsed, with the call's position: counts
    // them, notes whether any must be passed as a container, and sets both
    // flags when an engine hook recognises the name.
    void CompleteParse(uint16_t line, uint16_t column);
    // Appends "(kind name parameters)".
    void DumpCall(const char* kind, std::string& r_out) const;

    QVNameRef m_name;
    QVParameter* m_parameters { nullptr };
    // The handler to call directly: the one found, when it takes its
    // arguments into prepared frames and none need be a container.
    QVScriptHandler* m_directHandler { nullptr };
    uint8_t m_flags { 0 };

private:
    // The handler found (null: the message path) in the list for a context
    // with or without an object at the generation.
    const QVScriptHandlerList* m_foundList { nullptr };
    // The list found in while there is a direct handler, else one no
    // context has (kNoDirectList), so that FoundForContext tests the
    // handler and the list with one compare.
    static const QVScriptHandlerList* const kNoDirectList;
    const QVScriptHandlerList* m_directList { kNoDirectList };
    QVScriptHandler* m_foundHandler { nullptr };
    uint64_t m_foundGeneration { 0 };
    bool m_foundWithObject { false };
    // Whether evaluating the arguments can change nothing the path depends
    // on: each is a literal, a plain read of a variable, or an operator tree
    // with a compiled form (which reads variables and computes, calling
    // nothing). False with r_decided false while an operator tree has not
    // been evaluated yet, so its compiled form is not known.
    bool ArgumentsOnlyCompute(bool& r_decided) const;
    // Set in the found generation of a handler on the object's path, the
    // one for a site with plain arguments, the other for the rest: no
    // generation counts so far.
    static constexpr uint64_t kOnPathGeneration = uint64_t { 1 } << 63;
    static constexpr uint64_t kOnPathPassingGeneration = uint64_t { 1 } << 62;
    uint64_t OnPathMark() const
    {
        return m_argumentsPlain ? kOnPathGeneration : kOnPathPassingGeneration;
    }
    bool m_directOnPath { false };
    // Whether every argument is a literal or a plain read of a whole
    // variable, so that preparing them again after the handler ran gives
    // what preparing them before would have given.
    bool m_argumentsPlain { true };
    // Whether no argument need be passed as a container (none names a
    // variable, or each that does is a plain read beside literals), so
    // that a direct call may evaluate them all into a frame.
    bool m_argumentsByValue { true };
    uint16_t m_argumentCount { 0 };
    uint64_t m_keptArgumentsSerial { kQVNoKeptArguments };
    uint16_t m_callLine { 0 };
    uint16_t m_callColumn { 0 };
};
