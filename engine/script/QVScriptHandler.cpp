// Handlers: parsing a handler's text, the lookups of its names, and running
// it for one call.

#include "QVScriptHandler.h"

#include "QVAbortKey.h"
#include "QVCommandCall.h"
#include "QVCommandParsing.h"
#include "QVCompiledExpression.h"
#include "QVContainer.h"
#include "QVDebugger.h"
#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVHandlerCallSite.h"
#include "QVKeywordTables.h"
#include "QVNodeFactories.h"
#include "QVParameter.h"
#include "QVReturnQuickly.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVEngineGlobals.h"

#include "QVError.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <string>

namespace {

// Turns a handler's text into a chain of statements, resolves the names in it to slot indexes, and
// runs the chain once per call. Parse reads the name and parameters, provides "it", and lets
// ParseStatements build the chain. A call takes a Frame from the spare list, fills its argument
// slots, makes it m_frame while RunStatements walks the chain, then cleans it and gives it back.
// Exec binds a parameter chain; PrepareFrame and RunDirect evaluate arguments straight into the
// slots. RunFrame saves and restores m_frame, which is what lets a handler call itself.
QVParseResult ParseFail(uint32_t code, QVScriptPoint& point)
{
    return QVCommandParseFail(point, code);
}

} // namespace

QVScriptHandler::QVScriptHandler(Kind kind, bool is_private)
    : m_kind(kind)
    , m_isPrivate(is_private)
{
}

QVScriptHandler::~QVScriptHandler()
{
    // The handler owns its whole chain; m_openingReturn only points into it and needs no deletion
    // of its own.
    QVStatementChainDelete(m_statements);
    for (Declaration& local : m_locals) {
        QVValueRelease(local.name);
        QVValueRelease(local.value);
    }
    for (Parameter& parameter : m_parameters)
        QVValueRelease(parameter.name);
    delete m_itVariable;
    QVValueRelease(m_name);
    // The link is read before DeleteFrame frees the frame that stores it.
    while (Frame* frame = m_sparedFrames) {
        m_sparedFrames = frame->nextSpared;
        DeleteFrame(frame);
    }
    // A kept frame is on no list: KeepOrReleaseFrame sets it aside instead of sparing it, so the
    // loop above does not reach it.
    if (m_keptFrame != nullptr) DeleteFrame(m_keptFrame);
}

void QVScriptHandler::SetName(QVNameRef name)
{
    // The new name is retained before the old one is released, so setting the name the handler
    // already has cannot free it in between.
    QVValueRetain(name);
    QVValueRelease(m_name);
    m_name = name;
}

void QVScriptHandler::SetHandlerList(QVScriptHandlerList* handler_list)
{
    // The list is kept for running and also becomes the outer scope, so both must change together.
    m_handlerList = handler_list;
    SetOuterScope(handler_list);
}

// Lookups.

QVParseResult QVScriptHandler::FindOwnVariable(
    QVNameRef name, QVScopeView /* view */, QVVarRef*& r_reference)
{
    // The order of the lookups decides which meaning wins: a local hides a parameter of the same
    // name, a parameter hides a declared global, and an environment global comes last.
    QVVarRef* reference = nullptr;
    uint32_t index = FindLocal(name);
    // A mark of 1 in m_firstLocalToRestore lets ResetLocals skip slot 0, where Parse put "it". The
    // first reference to that slot sets the mark back to 0, because from then on statements can
    // change it.
    if (index != QVNameIndex::kNotFound) {
        // A reference to "it" reaches it.
        if (index == 0 && m_firstLocalToRestore != 0) m_firstLocalToRestore = 0;
        reference
            = new (std::nothrow) QVVarRef(this, static_cast<uint16_t>(index), m_locals[index].name);
    }
    // The final true marks the index as one into the parameters; references to locals are made
    // without it.
    if (reference == nullptr && (index = FindParameter(name)) != QVNameIndex::kNotFound)
        reference = new (std::nothrow)
            QVVarRef(this, static_cast<uint16_t>(index), m_parameters[index].name, true);
    if (reference == nullptr) reference = FindDeclaredGlobal(name);
    if (reference == nullptr) reference = FindEnvironmentGlobal(name);
    if (reference == nullptr) return kQVParseNotFound;
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandler::DeclareVariable(
    QVNameRef name, QVValueRef initial_value, QVVariableOrigin /* origin */, QVVarRef*& r_reference)
{
    // The origin makes no difference here: a variable declared in a handler becomes a local of it.
    return AddLocal(name, initial_value, r_reference);
}

QVParseResult QVScriptHandler::AddLocal(
    QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference)
{
    // The local takes the next free index: with "it" at 0 and one other local at 1, the new one
    // gets 2. The same index must serve m_locals and the locals of a frame, so entries are only
    // added or dropped at the end.
    auto index = static_cast<uint16_t>(m_locals.size());
    auto* reference = new (std::nothrow) QVVarRef(this, index, name);
    if (reference == nullptr) return kQVParseNotFound;
    // A current frame means that the declaration is made while the handler runs. The frame then
    // needs its variable at once, and WillDeclare notes the earlier counts so that the declaration
    // can be dropped when the execution ends.
    if (m_frame != nullptr) {
        WillDeclare();
        QVVariable* variable = QVVariable::Create(name);
        if (variable == nullptr) {
            delete reference;
            return kQVParseNotFound;
        }
        // Without an initial value the variable becomes a literal, the same state RestoreLocal
        // gives it before later executions.
        if (initial_value != nullptr)
            variable->SetValue(initial_value);
        else
            variable->MakeLiteral();
        m_frame->locals.push_back(variable);
        m_frame->localCount = static_cast<uint32_t>(m_frame->locals.size());
    }
    // The type is worked out once and stored beside the value, so that HoldsInitialValue can
    // compare it and RestoreLocal can rebuild the value from it.
    QVExecValueType type = kQVExecValueTypeNone;
    if (initial_value != nullptr) type = QVExecValueFromValue(initial_value).type;
    // The declaration holds references of its own, released by the destructor or by
    // DropRunTimeDeclarations.
    m_locals.push_back({ QVValueRetain(name),
        initial_value != nullptr ? QVValueRetain(initial_value) : nullptr, type });
    m_localCount = static_cast<uint32_t>(m_locals.size());
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandler::AddParameter(QVScriptPoint& point)
{
    QVStringRef text = point.GetTokenString();
    // The sign may be part of the token itself: "@total" has length 6, and the range from 1 with
    // length 5 gives the name "total". A sign read as a separate operator is dealt with in Parse.
    bool by_reference = QVStringGetLength(text) > 0 && QVStringGetCharAtIndex(text, 0) == '@';
    QVNameRef name = nullptr;
    if (by_reference) {
        QVStringRef rest = nullptr;
        if (!QVStringCopySubstring(text, QVRange { 1, QVStringGetLength(text) - 1 }, &rest)
            || !QVNameCreateAndRelease(rest, &name)) {
            // The library's error is cleared because the failure is reported as a parse error
            // instead.
            QVErrorReset();
            return ParseFail(kQVParseErrorHandlerParameter, point);
        }
    } else {
        // Retained so that both branches leave one owned reference, which is either stored below
        // or released when the name is refused.
        name = QVValueRetain(point.GetTokenName());
    }
    // The sign is already gone here, so "a" and "@a" in one list count as the same name repeated.
    if (FindParameter(name) != QVNameIndex::kNotFound) {
        QVValueRelease(name);
        return ParseFail(kQVParseErrorRepeatedParameter, point);
    }
    m_parameters.push_back({ name, by_reference });
    m_parameterCount = static_cast<uint32_t>(m_parameters.size());
    // Parse reads this after the list to decide whether calls may use prepared frames.
    if (by_reference) m_hasReferenceParameter = true;
    return kQVParseNormal;
}

uint32_t QVScriptHandler::FindLocal(QVNameRef name) const
{
    // The index is told the current count and how to read a name by position. When locals are
    // dropped it must be truncated as well, or it could answer with a slot that is gone.
    return m_localIndex.Find(name, static_cast<uint32_t>(m_locals.size()),
        [this](uint32_t index) { return m_locals[index].name; });
}

uint32_t QVScriptHandler::FindParameter(QVNameRef name) const
{
    return m_parameterIndex.Find(name, static_cast<uint32_t>(m_parameters.size()),
        [this](uint32_t index) { return m_parameters[index].name; });
}

// Run-time access.

QVValueRef QVScriptHandler::GetParameter(QVExecContext& context, uint32_t index) const
{
    // Index 0 is the handler's name and arguments count from 1. With two bound slots, index 2
    // reads ownContainers[1] and index 3 gives empty text, as does any argument index while
    // nothing runs.
    if (index == 0) return m_name;
    if (m_frame == nullptr || index > m_frame->boundCount) return kQVEmptyString;
    // Reading through the container covers both kinds of slot: a value slot's container is bound
    // to the frame's own variable, a by-reference slot's to what the caller passed.
    return m_frame->ownContainers[index - 1]->GetValueRef(context);
}

bool QVScriptJoinNames(const std::vector<QVNameRef>& names, QVStringRef& r_list)
{
    // The list is built apart and handed over only when complete: on failure the partial string is
    // released and r_list is not touched. No names at all give an empty string, which is a
    // success.
    QVStringRef list = nullptr;
    if (!QVStringCreateMutable(0, &list)) return false;
    for (size_t index = 0; index < names.size(); index++) {
        if ((index > 0 && !QVStringAppend(list, kQVCommaString))
            || !QVStringAppend(list, QVNameGetString(names[index]))) {
            QVValueRelease(list);
            return false;
        }
    }
    r_list = list;
    return true;
}

bool QVScriptMakeNameList(const std::vector<QVNameRef>& names, QVProperListRef& r_list)
{
    // The shared empty list is retained, so the caller owns one reference whichever way the list
    // came about.
    if (names.empty()) {
        r_list = static_cast<QVProperListRef>(QVValueRetain(kQVEmptyProperList));
        return true;
    }
    std::vector<QVValueRef> values(names.begin(), names.end());
    return QVProperListCreate(values.data(), static_cast<uint32_t>(values.size()), &r_list);
}

std::vector<QVNameRef> QVScriptNamesOf(const std::vector<QVVariable*>& variables)
{
    // The names are borrowed from the variables and hold only as long as those do.
    std::vector<QVNameRef> names;
    names.reserve(variables.size());
    for (QVVariable* variable : variables)
        names.push_back(variable->GetName());
    return names;
}

bool QVScriptAppendLine(QVStringRef lines, QVStringRef line, bool first)
{
    // The line end goes before each line but the first, so the text neither starts nor ends with a
    // break of its own.
    return (first || QVStringAppend(lines, kQVLineEndString)) && QVStringAppend(lines, line);
}

std::vector<QVNameRef> QVScriptHandler::CollectParameterNames() const
{
    // Nothing is retained: the names belong to m_parameters, and the vector is meant for immediate
    // use.
    std::vector<QVNameRef> names;
    for (const Parameter& parameter : m_parameters)
        names.push_back(parameter.name);
    return names;
}

std::vector<QVNameRef> QVScriptHandler::CollectLocalNames() const
{
    // This includes "it" when Parse declared it as a local and, while the handler runs, the locals
    // its execution has declared so far.
    std::vector<QVNameRef> names;
    for (const Declaration& local : m_locals)
        names.push_back(local.name);
    return names;
}

bool QVScriptHandler::ListParameterNames(QVStringRef& r_list) const
{
    return QVScriptJoinNames(CollectParameterNames(), r_list);
}

bool QVScriptHandler::ListLocalNames(QVStringRef& r_list) const
{
    return QVScriptJoinNames(CollectLocalNames(), r_list);
}

bool QVScriptHandler::ListGlobalNames(QVStringRef& r_list) const
{
    return QVScriptJoinNames(CollectGlobalNames(), r_list);
}

bool QVScriptHandler::ListVariableNames(bool with_globals, QVStringRef& r_lines) const
{
    std::vector<QVNameRef> script_locals;
    // A handler that belongs to no list has no script locals, but their line still appears.
    if (m_handlerList != nullptr)
        for (uint16_t index = 0; index < m_handlerList->GetVariableCount(); index++)
            script_locals.push_back(m_handlerList->GetVariableName(index));
    // The position of a line tells what it lists, so an empty group gives an empty line.
    // Parameters a and b, the local "it" and no script locals give "a,b", "it" and an empty line;
    // the globals, when asked for, come fourth.
    std::vector<QVNameRef> groups[4] = { CollectParameterNames(), CollectLocalNames(),
        script_locals, with_globals ? CollectGlobalNames() : std::vector<QVNameRef>() };
    QVStringRef lines = nullptr;
    if (!QVStringCreateMutable(0, &lines)) return false;
    for (size_t group = 0; group < (with_globals ? 4u : 3u); group++) {
        QVStringRef line = nullptr;
        bool joined
            = QVScriptJoinNames(groups[group], line) && QVScriptAppendLine(lines, line, group == 0);
        // The line is null when joining failed and set when only the appending did, so both
        // endings pass through here.
        if (line != nullptr) QVValueRelease(line);
        if (!joined) {
            QVValueRelease(lines);
            return false;
        }
    }
    r_lines = lines;
    return true;
}

bool QVScriptHandler::GetParameterNames(QVProperListRef& r_list) const
{
    return QVScriptMakeNameList(CollectParameterNames(), r_list);
}

bool QVScriptHandler::GetLocalNames(QVProperListRef& r_list) const
{
    return QVScriptMakeNameList(CollectLocalNames(), r_list);
}

bool QVScriptHandler::GetGlobalNames(QVProperListRef& r_list) const
{
    return QVScriptMakeNameList(CollectGlobalNames(), r_list);
}

bool QVScriptHandler::GetConstantNames(QVProperListRef& r_list) const
{
    return QVScriptMakeNameList(CollectConstantNames(), r_list);
}

// Parsing.

QVParseResult QVScriptHandler::Parse(QVScriptPoint& point, bool is_property_handler)
{
    // Kept for the debugger's stop on entering the handler and for placing a binding error.
    m_firstLine = point.GetLine();
    SetHandlerList(point.GetHandlerList());
    m_isPropertyHandler = is_property_handler;

    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return ParseFail(kQVParseErrorHandlerNoName, point);
    const QVKeywordEntry* entry = nullptr;
    // A statement keyword or the name of a built-in function cannot name a handler. Other factor
    // keywords are let through, which is why the entry's type is tested after the second lookup.
    if (type != kQVTokenTypeWord
        || point.LookupKeyword(kQVKeywordTableStatement, entry) == kQVParseNormal
        || (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeFunction))
        return ParseFail(kQVParseErrorHandlerName, point);
    SetName(point.GetTokenName());

    if (is_property_handler) {
        QVParseResult result = point.NextToken(type);
        // The key parameter is one word in brackets right after the name. In "shade[pKey] pValue",
        // pKey becomes parameter 0 and pValue is read by the common loop as parameter 1.
        if (result == kQVParseNormal && type == kQVTokenTypeOpenBracket) {
            if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord
                || AddParameter(point) != kQVParseNormal || point.NextToken(type) != kQVParseNormal
                || type != kQVTokenTypeCloseBracket)
                return ParseFail(kQVParseErrorHandlerParameter, point);
            // BindArguments reads this flag: without a key parameter it skips the key that leads
            // the arguments.
            m_hasKeyParameter = true;
        } else if (result == kQVParseNormal) {
            // Only a token read past can be given back: at the end of the
            // line a backup would read the handler's name again, as its
            // first parameter.
            point.Backup();
        }
    }

    for (;;) {
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return ParseFail(kQVParseErrorHandlerParameter, point);
        if (result != kQVParseNormal) break;
        if (type == kQVTokenTypeComma) continue;
        if (type == kQVTokenTypeOperator && point.TokenIs("@")) {
            // "@" read as an operator: the word after it is the name.
            if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord)
                return ParseFail(kQVParseErrorHandlerParameter, point);
            // AddParameter sees only the bare word here and stores it as a plain parameter, so the
            // by-reference marks are set afterwards, on the entry just added.
            size_t before = m_parameters.size();
            QV_TRY_PARSE(AddParameter(point));
            if (m_parameters.size() > before) {
                m_parameters.back().byReference = true;
                m_hasReferenceParameter = true;
            }
            continue;
        }
        const char* constant = nullptr;
        uint32_t constant_length = 0;
        QVExpression* user_constant = nullptr;
        // Words that already mean something in an expression are refused: a parameter named like a
        // factor keyword or a constant, built in or declared, would make its uses ambiguous.
        if (type != kQVTokenTypeWord
            || point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            || point.LookupConstantValue(constant, constant_length)
            || FindConstant(point.GetTokenName(), user_constant) == kQVParseNormal) {
            // The constant lookup can hand back an expression. Only the fact that the name is
            // taken matters here, so the expression is deleted.
            QVExpressionDelete(user_constant);
            return ParseFail(kQVParseErrorHandlerParameter, point);
        }
        QV_TRY_PARSE(AddParameter(point));
    }

    // A prepared frame has a variable of its own in each slot. By-reference parameters need the
    // caller's container instead, and property handlers may have to skip a leading key; only
    // BindArguments does either.
    m_takesPreparedFrames = !m_isPropertyHandler && !m_hasReferenceParameter;

    // A parameter named "it" serves as the handler's "it". Otherwise a local is declared for it
    // with empty text as its initial value.
    QVNameRef it = QVNAME("it");
    uint32_t it_index = FindParameter(it);
    if (it_index != QVNameIndex::kNotFound)
        m_itVariable = new (std::nothrow)
            QVVarRef(this, static_cast<uint16_t>(it_index), m_parameters[it_index].name, true);
    if (m_itVariable == nullptr) {
        QVVarRef* reference = nullptr;
        // Asked before AddLocal, because only a local at index 0 can be left out by moving the
        // first index to restore to 1.
        bool first = m_locals.empty();
        if (AddLocal(it, kQVEmptyString, reference) != kQVParseNormal)
            return ParseFail(kQVParseErrorHandlerFirstLine, point);
        m_itVariable = reference;
        // Nothing has reached it yet.
        if (first) m_firstLocalToRestore = 1;
    }

    if (point.NextLine() != kQVParseNormal) return ParseFail(kQVParseErrorHandlerFirstLine, point);
    // Names in the statements must be looked up in this handler first. The previous handler is put
    // back before the result is looked at, so a failed parse restores it too.
    QVScriptHandler* outer = point.GetHandler();
    point.SetHandler(this);
    QVParseResult result = ParseStatements(point);
    point.SetHandler(outer);
    return result;
}

QVParseResult QVScriptHandler::ParseStatements(QVScriptPoint& point)
{
    // The tail is remembered so that each statement is appended without walking the chain.
    QVStatement* last = nullptr;
    for (;;) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return ParseFail(kQVParseErrorHandlerToken, point);
        if (result == kQVParseEndOfScript) return ParseFail(kQVParseErrorHandlerEndOfScript, point);
        // A line end between statements is no statement, so blank lines cost nothing but the step
        // to the next line. Running out of lines here means that the handler's "end" never came.
        if (result == kQVParseEndOfLine) {
            if (point.NextLine() != kQVParseNormal)
                return ParseFail(kQVParseErrorHandlerEndOfScript, point);
            continue;
        }
        QVStatement* statement = nullptr;
        if (type == kQVTokenTypeServerText) {
            statement = QVStatementCreate(kQVStatementServerText);
        } else if (type == kQVTokenTypeWord) {
            const QVKeywordEntry* entry = nullptr;
            if (point.LookupKeyword(kQVKeywordTableStatement, entry) == kQVParseNormal) {
                // Leaves the point just after "end", where the code below the loop expects the
                // handler's name.
                if (entry->type == kQVStatementTypeEnd) break;
                if (entry->type != kQVStatementTypeStatement)
                    return ParseFail(kQVParseErrorHandlerStructureWord, point);
                statement = QVStatementCreate(entry->id);
            } else {
                // Any word that is no statement keyword begins a command call of that name, so an
                // unknown command is not refused at this point.
                statement = new (std::nothrow) QVCommandCall(point.GetTokenName());
            }
        } else {
            return ParseFail(kQVParseErrorHandlerToken, point);
        }
        if (statement == nullptr) return ParseFail(kQVParseErrorHandlerStatement, point);
        if (statement->Parse(point) != kQVParseNormal) {
            // The statement is not linked in yet, so it is deleted here. Those before it belong to
            // m_statements and go with the handler.
            delete statement;
            return ParseFail(kQVParseErrorHandlerStatement, point);
        }
        if (last == nullptr)
            m_statements = statement;
        else
            last->SetNext(statement);
        last = statement;
    }
    // A plain pointer into the chain for RunFrame, which can carry out such an opening return
    // without starting the statement loop. The cast gives null for an empty handler as well as for
    // another kind of statement.
    auto* opening = dynamic_cast<QVReturnStatement*>(m_statements);
    if (opening != nullptr && opening->ReturnsFrameVariable()) m_openingReturn = opening;

    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return ParseFail(kQVParseErrorHandlerNothingAfterEnd, point);
    // Case is ignored: a handler begun as "Foo" may close with "end foo".
    if (!QVNameIsEqualToCaseless(point.GetTokenName(), m_name))
        return ParseFail(kQVParseErrorHandlerEndName, point);
    m_lastLine = point.GetLine();
    // The result is not tested: the handler is complete, and the script may well end on this line.
    point.NextLine();
    return kQVParseNormal;
}

// Running.

inline QVScriptHandler::Frame* QVScriptHandler::AcquireFrame()
{
    // A spared frame comes back with its slots cleared and the locals it has at their initial
    // values, so the variables made for earlier calls are used again. Null means that a new frame
    // could not be allocated.
    if (Frame* frame = m_sparedFrames) {
        m_sparedFrames = frame->nextSpared;
        return frame;
    }
    return new (std::nothrow) Frame;
}

inline void QVScriptHandler::SpareFrame(Frame* frame)
{
    // The last frame spared is the first taken. RunBoundDirect relies on this when it looks for
    // the frame that has just finished at the head of the list.
    frame->nextSpared = m_sparedFrames;
    m_sparedFrames = frame;
}

void QVScriptHandler::DeleteFrame(Frame* frame)
{
    // Containers go before the variables they may be bound to. Entries can be null, for instance
    // the variable of a by-reference slot, and deleting null does nothing.
    for (QVContainer* container : frame->ownContainers)
        delete container;
    for (QVVariable* variable : frame->ownVariables)
        delete variable;
    for (QVVariable* variable : frame->locals)
        delete variable;
    delete frame;
}

inline bool QVScriptHandler::HoldsInitialValue(const QVVariable& variable, const Declaration& local)
{
    // The reference is compared, not the content. The declaration holds the initial value for as
    // long as it exists, so no other value can turn up at the same address; equal text in another
    // object is merely restored without need. A local without an initial value never passes.
    const QVExecValue& value = variable.GetExecValue();
    return local.value != nullptr && value.valueRef == local.value && value.type == local.type
        && !variable.IsLiteral();
}

inline void QVScriptHandler::ResetLocal(QVVariable& variable, const Declaration& local)
{
    // Most locals that were not written to pass the test, which keeps the call to RestoreLocal out
    // of the usual path.
    if (!HoldsInitialValue(variable, local)) RestoreLocal(variable, local);
}

__attribute__((noinline)) void QVScriptHandler::RestoreLocal(
    QVVariable& variable, const Declaration& local)
{
    if (local.value != nullptr) {
        QVExecValue initial;
        // TakeExecValue takes a reference over, so the declaration's own has to be kept by a
        // retain.
        initial.valueRef = QVValueRetain(local.value);
        initial.type = local.type;
        variable.TakeExecValue(initial);
    } else {
        variable.MakeLiteral();
    }
}

// Empties the frame's slots, gives its declared locals their initial values
// again and keeps it for the next execution. Only the slots of the execution
// hold anything. Locals declared during the execution stay on the frame
// here: whoever declared them drops them (RunFrame), and a frame taken up
// again with more locals than its handler declares loses them (MakeLocals).
// The declared locals a frame that has not run holds already: a spared
// frame may lack some, or hold more of an execution that declared them.
inline size_t QVScriptHandler::ReadyLocals(const Frame& frame) const
{
    // The smaller count bounds the reset to entries that exist on both sides: a frame with 2
    // locals for a handler with 3 gives 2, and a frame with 4 gives 3.
    return frame.localCount < m_localCount ? frame.localCount : m_localCount;
}

template<QVScriptHandler::Slots slots>
__attribute__((always_inline)) inline void QVScriptHandler::ReleaseFrame(
    Frame* frame, size_t declared_locals)
{
    // The frame is spared last because the list promises clean frames: the next call writes its
    // arguments into the slots without looking for old values.
    ClearSlots<slots>(frame);
    ResetLocals(frame, declared_locals);
    SpareFrame(frame);
}

template<QVScriptHandler::Slots slots>
__attribute__((always_inline)) inline void QVScriptHandler::ClearSlots(Frame* frame)
{
    // The bound count tells how many slots this execution filled. It is read before being zeroed,
    // and zero is what a spared frame must show.
    size_t bound = frame->boundCount;
    frame->boundCount = 0;
    QVVariable* const* variables = frame->ownVariables.data();
    // When each bound slot is known to have its own variable, the loop needs no null tests. In the
    // mixed case a missing variable means a by-reference slot, whose container is unbound so that
    // it does not go on pointing at the caller's variable.
    if constexpr (slots == Slots::kOwnVariables) {
        for (QVVariable* const* end = variables + bound; variables != end; variables++)
            (*variables)->Clear();
    } else {
        QVContainer* const* containers = frame->ownContainers.data();
        for (size_t index = 0; index < bound; index++) {
            if (QVVariable* variable = variables[index])
                variable->Clear();
            else if (QVContainer* reference = containers[index])
                reference->Bind(nullptr);
        }
    }
}

__attribute__((always_inline)) inline void QVScriptHandler::ResetLocals(
    Frame* frame, size_t declared_locals)
{
    // Locals before the first to restore hold their initial value still.
    size_t first = m_firstLocalToRestore;
    // With the mark at 1 and "it" as the only local, 1 < 1 is false and nothing is done, which is
    // the quick path for handlers that never mention "it".
    if (first < declared_locals) {
        QVVariable* const* local = frame->locals.data() + first;
        const Declaration* declaration = m_locals.data() + first;
        for (const Declaration* end = m_locals.data() + declared_locals; declaration != end;
             declaration++, local++) {
            if (QVVariable* variable = *local) ResetLocal(*variable, *declaration);
        }
    }
}

// Tells whether each slot still holds the very literal the site passed, compared by reference. A
// parameter the handler has changed fails the test, and the frame is then cleaned in the ordinary
// way.
inline bool QVScriptHandler::HoldsLiteralArguments(
    const Frame& frame, const QVHandlerCallSite& site)
{
    // A declared parameter past the arguments is bound too, and must be
    // empty when the next call starts.
    if (frame.boundCount != site.GetArgumentCount()) return false;
    QVVariable* const* variable = frame.ownVariables.data();
    for (const QVParameter* argument = site.GetParameters(); argument != nullptr;
         argument = argument->GetNext(), variable++) {
        const QVExecValue& held = (*variable)->GetExecValue();
        if (held.valueRef != argument->GetPlainLiteralValue() || held.type != kQVExecValueTypeValue)
            return false;
    }
    return true;
}

__attribute__((always_inline)) inline void QVScriptHandler::KeepOrReleaseFrame(
    Frame* frame, const QVHandlerCallSite& site)
{
    // One frame at most is kept. In a recursion the innermost call to finish may keep its frame;
    // the outer ones find the place taken and release theirs.
    if (m_keptFrame != nullptr || !HoldsLiteralArguments(*frame, site)) {
        ReleaseFrame<Slots::kOwnVariables>(frame, m_localCount);
        return;
    }
    // The slots stay bound, with the counts of the site's arguments.
    ResetLocals(frame, m_localCount);
    // The serial is what RunDirect compares before using the frame again, so that a different
    // site, with other literals, does not get these arguments.
    m_keptFrame = frame;
    m_keptSerial = site.GetKeptArgumentsSerial();
}

inline bool QVScriptHandler::BindArguments(
    QVExecContext& context, QVParameter* arguments, ArgumentUse use, Frame& frame)
{
    // A property handler is passed the key first. If it declares no key parameter, the key is
    // skipped and its first declared parameter gets the value that follows.
    QVParameter* argument = arguments;
    if (m_isPropertyHandler && !m_hasKeyParameter && argument != nullptr)
        argument = argument->GetNext();
    size_t declared = m_parameters.size();
    // Missing arguments need slots as much as extra ones do: with 2 declared parameters, 1
    // argument still binds 2 slots, the second empty, and 3 arguments bind 3, the last reachable
    // only by its number.
    size_t count = declared > frame.argumentCount ? declared : frame.argumentCount;
    if (frame.ownVariables.size() < count) {
        frame.ownVariables.resize(count, nullptr);
        frame.ownContainers.resize(count, nullptr);
    }
    // Set for the whole binding at first; each failure below lowers it to the slots really made,
    // so that the cleanup touches no others.
    frame.boundCount = count;
    QVVariable** variables = frame.ownVariables.data();
    QVContainer** containers = frame.ownContainers.data();
    const Parameter* parameters = m_parameters.data();
    for (size_t index = 0; index < count; index++) {
        const Parameter* parameter = index < declared ? &parameters[index] : nullptr;
        if (parameter != nullptr && parameter->byReference) {
            // A by-reference parameter needs something that can be written to. A missing argument,
            // or one without a container such as a computed value, fails the whole call.
            QVContainer* container = argument != nullptr ? argument->GetContainer() : nullptr;
            if (container == nullptr) {
                frame.boundCount = index;
                return false;
            }
            // The frame keeps its own copy of the caller's container: the
            // argument's is replaced when its call site runs again inside
            // this execution (recursion through the same call).
            QVContainer* own = containers[index];
            if (own == nullptr) {
                own = new (std::nothrow) QVContainer;
                if (own == nullptr) {
                    frame.boundCount = index;
                    return false;
                }
                containers[index] = own;
            }
            own->CopyFrom(*container);
            argument = argument->GetNext();
            continue;
        }
        // The frame's own variable of this slot, named after the parameter
        // (the empty name beyond the declared ones).
        QVVariable* variable = variables[index];
        if (variable == nullptr) {
            variable = QVVariable::Create(parameter != nullptr ? parameter->name : kQVEmptyName);
            // The variable and its container are stored together or not at all, so a slot found
            // with a variable can be relied on to have its container too.
            auto* container = variable != nullptr ? new (std::nothrow) QVContainer : nullptr;
            if (container == nullptr) {
                delete variable;
                frame.boundCount = index;
                return false;
            }
            // This binding is what lets GetParameter read value slots through ownContainers.
            container->Bind(variable);
            variables[index] = variable;
            containers[index] = container;
        }
        if (argument != nullptr) {
            QVExecValue value = QVExecValueMakeNone();
            // A value may be moved out of the chain only when the argument has no container;
            // behind a container the value belongs to a variable of the caller, which must keep
            // it.
            if (use == ArgumentUse::kTake && argument->GetContainer() == nullptr)
                argument->TakeExecValue(value);
            else if (!argument->GetExecValue(context, value)) {
                // The slot of this argument exists already, so it is counted in and gets cleared
                // with the ones before it.
                frame.boundCount = index + 1;
                return false;
            }
            variable->TakeExecValue(value);
            argument = argument->GetNext();
        }
    }
    return true;
}

// While an execution runs, the counts now are those it started with: an
// inner execution that declared anything has dropped it again.
void QVScriptHandler::WillDeclare()
{
    // Only the first declaration of an execution records the counts, since later ones would
    // include what was declared before them. Without a frame the handler is being parsed, and its
    // declarations are permanent.
    if (m_frame == nullptr || m_frame->declaredAtRunTime) return;
    m_frame->declaredAtRunTime = true;
    m_frame->localsBeforeRunTime = m_localCount;
    m_frame->constantsBeforeRunTime = m_constants.GetCount();
}

// Locals declared during the execution (by "do" text) go with it, and so do
// constants.
__attribute__((noinline)) void QVScriptHandler::DropRunTimeDeclarations(Frame& frame)
{
    frame.declaredAtRunTime = false;
    size_t declared_locals = frame.localsBeforeRunTime;
    // A handler that started with 2 locals and declared a third goes back to 2: first the frame's
    // variable goes, then the declaration, so that both lists keep the same length.
    if (m_localCount > declared_locals) {
        while (frame.locals.size() > declared_locals) {
            delete frame.locals.back();
            frame.locals.pop_back();
        }
        frame.localCount = static_cast<uint32_t>(frame.locals.size());
        while (m_locals.size() > declared_locals) {
            QVValueRelease(m_locals.back().name);
            QVValueRelease(m_locals.back().value);
            m_locals.pop_back();
        }
        m_localCount = static_cast<uint32_t>(m_locals.size());
        // Without this the index could still answer a dropped name with its old position, which
        // may not exist or may later belong to another local.
        m_localIndex.Truncate(m_localCount);
    }
    if (m_constants.GetCount() > frame.constantsBeforeRunTime)
        TruncateConstants(frame.constantsBeforeRunTime);
}

// Drops the constants declared after the first `count` (by "do" text during
// an execution): they lived for that execution only.
void QVScriptHandler::TruncateConstants(uint16_t count)
{
    uint16_t total = m_constants.GetCount();
    if (total <= count) return;
    struct Kept {
        QVNameRef name;
        QVValueRef value;
    };
    // The entries to keep are retained before the list is destroyed, because the list may hold the
    // last reference to them.
    std::vector<Kept> kept;
    kept.reserve(count);
    for (uint16_t index = 0; index < count; index++)
        kept.push_back({ QVValueRetain(m_constants.GetName(index)),
            m_constants.GetValue(index) != nullptr ? QVValueRetain(m_constants.GetValue(index))
                                                   : nullptr });
    // The list is destroyed and constructed again in the same storage, so the member stays where
    // it was and starts empty.
    m_constants.~QVNamedValueList();
    new (&m_constants) QVNamedValueList;
    for (Kept& entry : kept) {
        m_constants.Add(entry.name, entry.value);
        // The temporary references end here, once the new list has been given the entry.
        QVValueRelease(entry.name);
        if (entry.value != nullptr) QVValueRelease(entry.value);
    }
}

// The locals of the declarations: a spared frame's hold their initial
// values already, so only those the frame lacks are made, from the last
// declaration to the first. Locals a frame kept beyond the declarations (of
// text run in a deeper execution) go.
void QVScriptHandler::MakeLocals(Frame& frame)
{
    size_t declared = m_localCount;
    // Taken before the list changes: slots below this number were already in the frame and are
    // left alone by the last loop.
    size_t ready = frame.locals.size();
    while (frame.locals.size() > declared) {
        delete frame.locals.back();
        frame.locals.pop_back();
    }
    while (frame.locals.size() < declared) {
        QVVariable* variable = QVVariable::Create(m_locals[frame.locals.size()].name);
        // Pushed even when it is null, so that later locals keep their index; users of the list
        // test for null.
        frame.locals.push_back(variable);
    }
    frame.localCount = static_cast<uint32_t>(frame.locals.size());
    QVVariable* const* locals = frame.locals.data();
    const Declaration* declarations = m_locals.data();
    // With 1 local ready and 3 declared, this visits 2 and then 1 and stops. A frame that had too
    // many locals leaves nothing to visit.
    for (size_t index = declared; index-- > ready;) {
        if (QVVariable* variable = locals[index]) ResetLocal(*variable, declarations[index]);
    }
}

// Runs a failed statement again for as long as the debugger asks for it; true
// when it then completed normally.
bool QVScriptHandler::RetryStatement(QVExecContext& context, QVStatement* statement)
{
    do {
        QVDebuggerBreakOnError(
            context, statement->GetLine(), statement->GetColumn(), kQVExecErrorStatementFailed);
        // The failure is wiped and the position set again before each attempt, so the status read
        // afterwards comes from this attempt alone.
        context.SetStatus(kQVExecStatusNormal);
        context.SetPosition(statement->GetLine(), statement->GetColumn());
        statement->Exec(context);
    } while (QVDebuggerTraceMode && context.GetStatus() != kQVExecStatusNormal
        && QVExecDebuggerTakesErrors(context));
    return context.GetStatus() == kQVExecStatusNormal;
}

__attribute__((always_inline)) inline QVExecStatus QVScriptHandler::RunStatements(
    QVExecContext& context)
{
    // A handler without statements completes at once, without a stop in the debugger at its first
    // line.
    QVStatement* statement = m_statements;
    if (statement == nullptr) return kQVExecStatusNormal;
    if (QVDebuggerIsActive()) {
        // The debugger may stop twice before anything runs: on the handler's own line and on its
        // first statement. Both tests are repeated after the first stop because it can turn the
        // debugger off or start an exit to top.
        QVDebuggerCheckLine(context, m_firstLine, 0);
        if (QVExitToTopFlag) return kQVExecStatusNormal;
        if (QVDebuggerIsActive()) {
            QVDebuggerCheckLine(context, statement->GetLine(), statement->GetColumn());
            if (QVExitToTopFlag) return kQVExecStatusNormal;
        }
    }
    for (;;) {
        context.SetPosition(statement->GetLine(), statement->GetColumn());
        statement->Exec(context);
        QVExecStatus status = context.GetStatus();
        // The two commonest endings, a statement that completed and a
        // return, are tested first, each with one compare.
        if (status == kQVExecStatusNormal) {
            statement = statement->GetNext();
            if (statement == nullptr) return kQVExecStatusNormal;
            // One test between statements for the rare cases: an exit to
            // top under way, or the debugger's line check.
            if ((QVExitToTopFlag | QVDebuggerTraceMode | QVDebuggerHasBreakpoints) != 0) {
                if (QVExitToTopFlag) return kQVExecStatusNormal;
                if (QVDebuggerIsActive()) {
                    QVDebuggerCheckLine(context, statement->GetLine(), statement->GetColumn());
                    if (QVExitToTopFlag) return kQVExecStatusNormal;
                }
            }
            continue;
        }
        // A return ends the handler normally as far as the caller is concerned; the caller finds
        // the value in the result.
        if (status == kQVExecStatusReturn) return kQVExecStatusNormal;
        switch (status) {
        // The two repeat statuses join the error case because one that gets this far has no loop
        // around it to act on it.
        case kQVExecStatusError:
        case kQVExecStatusNextRepeat:
        case kQVExecStatusExitRepeat:
            // A statement that succeeds when run again is treated as completed. The debugger's
            // line check is repeated here because this path goes round the common one above.
            if (QVExecDebuggerTakesErrors(context) && RetryStatement(context, statement)) {
                if (QVExitToTopFlag) return kQVExecStatusNormal;
                statement = statement->GetNext();
                if (statement == nullptr) return kQVExecStatusNormal;
                if (QVDebuggerIsActive()) {
                    QVDebuggerCheckLine(context, statement->GetLine(), statement->GetColumn());
                    if (QVExitToTopFlag) return kQVExecStatusNormal;
                }
                continue;
            }
            // The entry names the handler and the place of the statement, so nested failures add
            // one entry per handler on the way out.
            QVExecutionErrors().Add(
                kQVExecErrorStatementFailed, statement->GetLine(), statement->GetColumn(), m_name);
            QVExecutionErrorsNoteFailingHandler(
                m_name, m_handlerList != nullptr ? m_handlerList->GetObject() : nullptr);
            // While an exit to top is under way the callers unwind by the flag, so the failure is
            // not passed on as an error as well.
            return QVExitToTopFlag ? kQVExecStatusNormal : kQVExecStatusError;
        // Leaving the handler early, or leaving a switch with none around the statement, is an
        // ordinary end.
        case kQVExecStatusExitHandler:
        case kQVExecStatusExitSwitch:
            return kQVExecStatusNormal;
        // Other statuses, such as a pass, are for the caller to act on.
        default:
            return status;
        }
    }
}

QVExecStatus QVScriptHandler::Exec(QVExecContext& context, QVParameter* arguments, ArgumentUse use)
{
    uint16_t argument_count = 0;
    // Each argument counts, including a property's key that BindArguments may skip, so the slot
    // count allows for the full chain.
    for (QVParameter* argument = arguments; argument != nullptr; argument = argument->GetNext())
        argument_count++;

    Frame* frame = AcquireFrame();
    if (frame != nullptr) frame->argumentCount = argument_count;
    if (frame == nullptr || !BindArguments(context, arguments, use, *frame)) {
        // The frame has not been through MakeLocals yet and may have fewer or more locals than are
        // declared now, hence the bounded reset.
        if (frame != nullptr) ReleaseFrame(frame, ReadyLocals(*frame));
        QVExecutionErrors().Add(
            kQVExecErrorHandlerBinding, static_cast<uint16_t>(m_firstLine - 1), 1, m_name);
        context.SetStatus(kQVExecStatusError);
        return kQVExecStatusError;
    }
    // The binding may have produced by-reference slots, so the release has to look at each slot's
    // kind.
    return RunFrame<Slots::kMixed>(context, frame);
}

inline QVScriptHandler::Frame* QVScriptHandler::AcquirePreparableFrame(
    QVParameter* arguments, uint16_t& r_argument_count)
{
    if (!m_takesPreparedFrames) return nullptr;
    size_t argument_count = 0;
    for (QVParameter* argument = arguments; argument != nullptr; argument = argument->GetNext()) {
        // Such an argument refers to a variable, not just to a value, and is left to the binding
        // in Exec. Nothing has been evaluated yet, so refusing here has no effect on the script.
        if (argument->NamesVariable() || argument->GetContainer() != nullptr) return nullptr;
        argument_count++;
    }
    Frame* frame = AcquireValueFrame(static_cast<uint16_t>(argument_count));
    if (frame != nullptr) r_argument_count = static_cast<uint16_t>(argument_count);
    return frame;
}

__attribute__((always_inline)) inline QVScriptHandler::Frame* QVScriptHandler::AcquireValueFrame(
    uint16_t argument_count)
{
    size_t declared = m_parameterCount;
    size_t count = declared > argument_count ? declared : argument_count;
    Frame* frame = AcquireFrame();
    if (frame == nullptr) return nullptr;
    // valueSlots remembers how many slots are known to be complete, so repeated calls with the
    // same number of arguments skip the creation altogether.
    if (frame->valueSlots < count && !MakeValueSlots(*frame, count)) {
        // Its slots are empty and its locals as they were: it goes back as
        // it is, and Exec meets the failure again.
        SpareFrame(frame);
        return nullptr;
    }
    // Slots past the arguments are counted too, because the handler can write to a parameter that
    // received nothing and the slot must then be cleared.
    frame->boundCount = count;
    return frame;
}

// The call path's PrepareParameters, with each value going to its slot as
// the binding would take it over. On failure the frame goes back. The slots
// are unset: a frame's execution leaves its slots cleared.
__attribute__((always_inline)) inline bool QVScriptHandler::EvaluateArguments(
    QVExecContext& caller, QVParameter* arguments, uint32_t error, Frame* frame)
{
    // One slot after another: the pointer is the only count the loop keeps.
    QVVariable* const* variable = frame->ownVariables.data();
    // m_frame is not switched until RunFrame. In a recursive call the arguments therefore still
    // read the calling execution's variables, while their values go to the new frame. The routes
    // below run from cheapest to fullest, and one that cannot give the value falls through to the
    // next.
    for (QVParameter* argument = arguments; argument != nullptr;
         argument = argument->GetNext(), variable++) {
        // Each value is made in its slot itself, with nothing moved after.
        QVExecValue& slot = (*variable)->UnsetValue();
        if (QVValueRef value = argument->GetPlainLiteralValue()) [[likely]] {
            // What the literal's evaluation gives, with no call.
            slot.valueRef = QVValueRetainInline(value);
            slot.type = kQVExecValueTypeValue;
            continue;
        }
        // A plain read of a parameter or local of the running execution, as
        // the reference's evaluation makes it first.
        if (const QVVarRef* read = argument->GetVariableRead()) {
            // A null source means that the reference is no plain read of a frame's slot at this
            // moment, and the full evaluation decides.
            if (const QVVariable* source = read->GetFrameVariable()) {
                QVExecValueCopyInline(source->GetExecValue(), slot);
                continue;
            }
        }
        // An operator tree whose compiled form gives its value at once, as
        // its evaluation would give it first.
        if (const QVCompiledExpression* compiled = argument->GetCompiledForm()) {
            // The status is cleared first so that the evaluation does not start from an earlier
            // statement's outcome. A false answer is no error; the expression is then evaluated in
            // full.
            caller.SetStatus(kQVExecStatusNormal);
            if (compiled->EvalQuicklyInto(slot)) continue;
        }
        QVExpression* expression = argument->GetExpression();
        if (expression == nullptr) {
            // A value set on the chain by whoever built it.
            argument->TakeExecValue(slot);
            continue;
        }
        caller.SetStatus(kQVExecStatusNormal);
        expression->Eval(caller, slot);
        // After a full evaluation the argument gets the chance to note a compiled form, which
        // later calls can find in the branch above.
        if (argument->AwaitsCompiledForm()) argument->NoteCompiledForm();
        if (caller.HasError()) {
            // The slot is emptied before the retry, which writes its own value into the same
            // place.
            QVExecValueRelease(slot);
            caller.Throw(kQVExecErrorParameterValue);
            if (!caller.RetryParameterAfterFailure(
                    *argument, argument->GetLine(), argument->GetColumn(), error, slot)) {
                // If the third argument fails, the pointer is 2 past the start and the count
                // becomes 3: the two values already made and the failed slot are cleared, and
                // later slots were never filled.
                frame->boundCount = static_cast<size_t>(variable - frame->ownVariables.data()) + 1;
                // The frame is back on the list after this, so a caller that gets false must not
                // use it again.
                ReleaseFrame(frame, ReadyLocals(*frame));
                return false;
            }
        }
    }
    return true;
}

QVScriptHandler::Preparation QVScriptHandler::PrepareFrame(
    QVExecContext& caller, QVParameter* arguments, uint32_t error, Frame*& r_frame)
{
    uint16_t argument_count = 0;
    Frame* frame = AcquirePreparableFrame(arguments, argument_count);
    // Not prepared means that no argument was evaluated, so the caller can still go through Exec
    // without evaluating any twice. Failed means that they were evaluated and the error is
    // recorded, so trying the other route would repeat their effects.
    if (frame == nullptr) return Preparation::kNotPrepared;
    if (!EvaluateArguments(caller, arguments, error, frame)) return Preparation::kFailed;
    frame->argumentCount = argument_count;
    r_frame = frame;
    return Preparation::kReady;
}

// The abort of a direct call before its handler runs: the frame goes back
// with its slots empty, and the call fails where it stands.
__attribute__((noinline)) void QVScriptHandler::AbortDirect(
    QVExecContext& caller, const QVHandlerCallSite& site, Frame* frame)
{
    // Only slots are cleared. The locals need nothing: a kept frame had them reset when it was
    // kept, and a frame fresh from the list has not run.
    ClearSlots<Slots::kOwnVariables>(frame);
    SpareFrame(frame);
    caller.SetPosition(site.GetCallLine(), site.GetCallColumn());
    caller.Throw(kQVExecErrorAborted);
}

// The answer tells whether the call was dealt with, not whether it succeeded. False comes only
// when no frame could be had, before any argument is evaluated, and lets the caller go through the
// engine instead; aborts and failed arguments give true with the error on the caller.
template<QVCallKind kind, QVScriptHandler::ArgumentKeeping keeping>
__attribute__((always_inline)) inline bool QVScriptHandler::RunDirect(
    QVExecContext& caller, const QVHandlerCallSite& site)
{
    constexpr bool is_function = kind == QVCallKind::kFunction;
    // The frame kept by the last call of the site holds its arguments
    // already, bound as they are, with their counts: it has a path of its
    // own, with no test of that on the other.
    if constexpr (keeping == ArgumentKeeping::kLiterals) {
        if (m_keptFrame != nullptr && m_keptSerial == site.GetKeptArgumentsSerial()) {
            Frame* frame = m_keptFrame;
            // Taken out of the member before the handler runs, so that a call from inside it
            // through the same site cannot pick up the frame in use.
            m_keptFrame = nullptr;
            // From here on as QVEngineCallHandler calls a handler it found.
            if (QVExecCheckAbortKey()) {
                AbortDirect(caller, site, frame);
                return true;
            }
            if (is_function) QVExitToTopFlag = 0;
            RunBoundDirect<kind, keeping>(caller, site, frame);
            return true;
        }
    }
    uint16_t argument_count = site.GetArgumentCount();
    Frame* frame = AcquireValueFrame(argument_count);
    if (frame == nullptr) return false;
    // Nothing reads the count before the frame runs; stored now, it need
    // not be kept across the arguments' evaluation.
    frame->argumentCount = argument_count;
    // The abort is tested before the arguments are evaluated, so an aborted call has none of their
    // effects.
    if (QVExecCheckAbortKey()) {
        AbortDirect(caller, site, frame);
        return true;
    }
    if (is_function) QVExitToTopFlag = 0;
    constexpr uint32_t argument_error
        = is_function ? kQVExecErrorFunctionArgument : kQVExecErrorCommandArgument;
    QVParameter* arguments = site.GetParameters();
    if (!EvaluateArguments(caller, arguments, argument_error, frame)) {
        // EvaluateArguments has already given the frame back. What remains is to clear the chain
        // and report from the call's position, as evaluating an argument may have moved it.
        QVParameterChainClear(arguments);
        caller.SetPosition(site.GetCallLine(), site.GetCallColumn());
        return true;
    }
    if constexpr (keeping == ArgumentKeeping::kPassedOnPath) {
        // The values as evaluated, before the handler can change its
        // parameters, for a call it passes on.
        QVPassedArguments passed;
        QVVariable* const* variables = frame->ownVariables.data();
        // The count serves as the index and ends as the number of values copied. The copies belong
        // to passed, so changes to the slots during the run do not reach them.
        for (; passed.count < argument_count; passed.count++)
            QVExecValueCopy(variables[passed.count]->GetExecValue(), passed.values[passed.count]);
        RunBoundDirect<kind, keeping>(caller, site, frame, &passed);
        return true;
    }
    RunBoundDirect<kind, keeping>(caller, site, frame);
    return true;
}

template<QVCallKind kind, QVScriptHandler::ArgumentKeeping keeping>
__attribute__((always_inline)) inline void QVScriptHandler::RunBoundDirect(QVExecContext& caller,
    const QVHandlerCallSite& site, Frame* frame, const QVPassedArguments* passed)
{
    (void)passed;
    constexpr bool is_function = kind == QVCallKind::kFunction;
    // The context push and the current call context are set as a pair and undone in reverse order
    // at the end. There is no return in between, and a new one would leave both wrong for the rest
    // of the script.
    caller.SetPosition(site.GetCallLine(), site.GetCallColumn());
    QVEngineContextPush(caller);
    QVExecContext* outer = QVExecCurrentCallContext;
    QVExecCurrentCallContext = &caller;
    constexpr bool on_path
        = keeping == ArgumentKeeping::kNoneOnPath || keeping == ArgumentKeeping::kPassedOnPath;
    // A function call with plain arguments reads its site back from the
    // frame: held in a register across the run, it would make the call
    // spill others around its loops. The rest hold it as they are.
    constexpr bool site_in_frame = is_function && keeping == ArgumentKeeping::kNoneOnPath;
    // Written before the run and read after it from the frame, which is spared by then but not
    // freed.
    if constexpr (site_in_frame) frame->pathSite = &site;
    QVExecStatus status = RunPreparedFrame<keeping>(caller, frame, &site);
    // A handler that completed, the commonest ending, is one compare.
    if constexpr (site_in_frame) {
        if (status != kQVExecStatusNormal) {
            // The run ended by sparing its frame, which is now the first.
            assert(m_sparedFrames == frame);
            status = m_sparedFrames->pathSite->FinishOnPath(caller, status, is_function, passed);
        }
    } else if constexpr (on_path) {
        if (status != kQVExecStatusNormal)
            status = site.FinishOnPath(caller, status, is_function, passed);
    } else if (status != kQVExecStatusNormal) {
        // Without a message path there is nowhere to pass the call on to, so a pass counts as a
        // failure like an error, and both are recorded under the handler's name.
        if (status == kQVExecStatusError || status == kQVExecStatusPass) {
            caller.Throw(
                is_function ? kQVExecErrorFunctionCall : kQVExecErrorCommandFailed, m_name);
            status = kQVExecStatusError;
        } else if (status == kQVExecStatusExitHandler) {
            status = kQVExecStatusNormal;
        }
    }
    QVExecCurrentCallContext = outer;
    QVEngineContextPop();
    // Set last, so that the statement containing the call sees the call's outcome and not a status
    // left by the steps above.
    caller.SetStatus(status);
}

template<QVScriptHandler::ArgumentKeeping keeping>
void QVScriptHandler::CallCommandDirect(const QVHandlerCallSite& site, QVExecContext& caller)
{
    QVScriptHandler& handler = *site.GetDirectHandler();
    // False guarantees that no argument was evaluated, so the engine can do the whole call from
    // the start.
    if (!handler.RunDirect<QVCallKind::kCommand, keeping>(caller, site))
        site.CallThroughEngine(caller, false);
    // Taken whichever route ran the handler, since both leave their result in the same place.
    QVHandlerCallSite::TakeCommandResult(caller);
}

// For callers that read the function's result where the handler left it: unlike
// CallFunctionDirect, nothing is moved into a value of theirs.
template<QVScriptHandler::ArgumentKeeping keeping>
void QVScriptHandler::CallFunctionLeavingResult(
    const QVHandlerCallSite& site, QVExecContext& caller)
{
    QVScriptHandler& handler = *site.GetDirectHandler();
    if (!handler.RunDirect<QVCallKind::kFunction, keeping>(caller, site))
        site.CallThroughEngine(caller, true);
}

template<QVScriptHandler::ArgumentKeeping keeping>
void QVScriptHandler::CallFunctionDirect(
    const QVHandlerCallSite& site, QVExecContext& caller, QVExecValue& r_value)
{
    QVScriptHandler& handler = *site.GetDirectHandler();
    if (!handler.RunDirect<QVCallKind::kFunction, keeping>(caller, site))
        site.CallThroughEngine(caller, true);
    // The site's lookup made the result variable.
    using Variable = QVHandlerCallSite::ResultVariable;
    QVHandlerCallSite::TakeFunctionResultFrom<Variable::kMade>(caller, r_value);
}

// The template bodies are visible only in this source, so other sources can link just the
// combinations instantiated here. A new way of keeping arguments needs its own lines for each call
// function it is used with.
template void QVScriptHandler::CallCommandDirect<QVScriptHandler::ArgumentKeeping::kNone>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallCommandDirect<QVScriptHandler::ArgumentKeeping::kLiterals>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallFunctionDirect<QVScriptHandler::ArgumentKeeping::kNone>(
    const QVHandlerCallSite& site, QVExecContext& caller, QVExecValue& r_value);
template void QVScriptHandler::CallFunctionLeavingResult<QVScriptHandler::ArgumentKeeping::kNone>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallFunctionDirect<QVScriptHandler::ArgumentKeeping::kLiterals>(
    const QVHandlerCallSite& site, QVExecContext& caller, QVExecValue& r_value);
template void QVScriptHandler::CallFunctionLeavingResult<QVScriptHandler::ArgumentKeeping::kLiterals>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallCommandDirect<QVScriptHandler::ArgumentKeeping::kNoneOnPath>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallFunctionDirect<QVScriptHandler::ArgumentKeeping::kNoneOnPath>(
    const QVHandlerCallSite& site, QVExecContext& caller, QVExecValue& r_value);
template void QVScriptHandler::CallFunctionLeavingResult<QVScriptHandler::ArgumentKeeping::kNoneOnPath>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallCommandDirect<QVScriptHandler::ArgumentKeeping::kPassedOnPath>(
    const QVHandlerCallSite& site, QVExecContext& caller);
template void QVScriptHandler::CallFunctionDirect<QVScriptHandler::ArgumentKeeping::kPassedOnPath>(
    const QVHandlerCallSite& site, QVExecContext& caller, QVExecValue& r_value);
template void QVScriptHandler::CallFunctionLeavingResult<QVScriptHandler::ArgumentKeeping::kPassedOnPath>(
    const QVHandlerCallSite& site, QVExecContext& caller);

// The frame must be one that PrepareFrame reported ready. It is spent by the run, which gives it
// back to the list, so it cannot be run twice.
QVExecStatus QVScriptHandler::RunPrepared(QVExecContext& caller, Frame* frame)
{
    return RunPreparedFrame(caller, frame);
}

template<QVScriptHandler::ArgumentKeeping keeping>
__attribute__((always_inline)) inline QVExecStatus QVScriptHandler::RunPreparedFrame(
    QVExecContext& caller, Frame* frame, const QVHandlerCallSite* site)
{
    // The context lives in the frame and is restarted rather than built for each call. The object
    // and parent script come from the caller, the handler list and handler from here.
    QVExecContext& context = frame->context;
    context.Restart(caller.GetObject(), m_handlerList, this, caller.GetParentScript());
    return RunFrame<Slots::kOwnVariables, keeping>(context, frame, site);
}

bool QVScriptHandler::MakeValueSlots(Frame& frame, size_t count)
{
    if (frame.ownVariables.size() < count) {
        frame.ownVariables.resize(count, nullptr);
        frame.ownContainers.resize(count, nullptr);
    }
    QVVariable** variables = frame.ownVariables.data();
    QVContainer** containers = frame.ownContainers.data();
    const Parameter* parameters = m_parameters.data();
    size_t declared = m_parameters.size();
    for (size_t index = 0; index < count; index++) {
        // Slots may exist from an earlier binding or from an attempt that failed halfway; only the
        // gaps are filled, which also covers by-reference slots that have no variable.
        if (variables[index] != nullptr) continue;
        QVVariable* variable
            = QVVariable::Create(index < declared ? parameters[index].name : kQVEmptyName);
        auto* container = variable != nullptr ? new (std::nothrow) QVContainer : nullptr;
        if (container == nullptr) {
            delete variable;
            return false;
        }
        container->Bind(variable);
        variables[index] = variable;
        containers[index] = container;
    }
    // Recorded only when each slot up to the count is complete. After a failure the old number
    // stands, so the next call comes back here and continues where this one stopped.
    frame.valueSlots = count;
    return true;
}

// The execution proper, once the frame's slots are bound: the interrupted
// execution's frame comes back at the end.
template<QVScriptHandler::Slots slots, QVScriptHandler::ArgumentKeeping keeping>
__attribute__((always_inline)) inline QVExecStatus QVScriptHandler::RunFrame(
    QVExecContext& context, Frame* frame, const QVHandlerCallSite* site)
{
    Frame* saved_frame = m_frame;
    // Done before the frame becomes current, so that no statement can reach a local slot that does
    // not exist. Equal counts, the usual case for a frame used before, skip it.
    if (frame->localCount != m_localCount) MakeLocals(*frame);
    m_frame = frame;

    // A direct call of a handler that opens with the return of a variable
    // leaves the result for that return to replace: nothing can read it in
    // between, but the debugger at the handler's first line. The return
    // made in place is the whole run, as the statement loop would end it.
    const QVReturnStatement* opening = site != nullptr ? m_openingReturn : nullptr;
    if (opening == nullptr) [[likely]] {
        if (site != nullptr)
            StartMadeResult();
        else
            StartResult();
    } else if (QVDebuggerIsActive() || !opening->ReturnOpeningQuickly(context)) {
        // The quick return did not take place, so the result is started as for other handlers and
        // the statement loop runs from the beginning.
        StartMadeResult();
        opening = nullptr;
    }
    QVExecStatus result = kQVExecStatusNormal;
    if (opening != nullptr)
        context.SetPosition(opening->GetLine(), opening->GetColumn());
    else
        result = RunStatements(context);
    // The debugger can also stop on the handler's last line, even after an early return or an
    // error, but not during an exit to top.
    if (!QVExitToTopFlag && QVDebuggerIsActive()) QVDebuggerCheckLine(context, m_lastLine, 0);

    // The interrupted execution becomes current again before this frame is cleaned, so m_frame
    // never points at a spared frame.
    m_frame = saved_frame;
    // What the execution declared goes first: the release then resets the
    // locals the execution started with.
    if (frame->declaredAtRunTime) DropRunTimeDeclarations(*frame);
    // Only sites with plain literals try to keep the frame with its arguments bound; the others
    // clear it, and the next call fills it anew.
    if constexpr (keeping == ArgumentKeeping::kLiterals)
        KeepOrReleaseFrame(frame, *site);
    else
        ReleaseFrame<slots>(frame, m_localCount);
    return result;
}
