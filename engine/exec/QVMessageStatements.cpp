// The statements that send messages and change the message path: send,
// call, dispatch, cancel, insert, remove, start, stop, quit, lock, unlock
// and breakpoint. Each parses its operands and runs the message commands.

#include "QVClipboardCommands.h"
#include "QVWidget.h"
#include "QVCommandParsing.h"
#include "QVFontFiles.h"
#include "QVMessageCommands.h"
#include "QVAudioClip.h"
#include "QVPlayer.h"
#include "QVPrinting.h"
#include "QVStackNavigation.h"
#include "QVVisibilityCommands.h"
#include "QVVisualStatement.h"

#include "QVChunk.h"
#include "QVCommandCall.h"
#include "QVContainer.h"
#include "QVDebugger.h"
#include "QVEngineExec.h"
#include "QVExpression.h"
#include "QVLiteral.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <memory>
#include <utility>

namespace {

// Lock and unlock kinds.
enum : uint32_t {
    // The lock statement copies ids from kQVKeywordTableLock straight into m_kind, so these values
    // have to stay equal to the ids in that table. Renumbering one side alone would send a word to
    // the wrong case in Exec.
    kLockColormap = 1,
    kLockCursor = 2,
    kLockErrorDialogs = 3,
    kLockMenus = 4,
    kLockMessages = 5,
    kLockMoves = 6,
    kLockRecent = 7,
    kLockScreen = 8,
    // Parse switches to this kind itself once it has read "lock screen for visual"; a bare "lock
    // screen" stays with kLockScreen.
    kLockScreenForEffect = 9,
    kLockClipboard = 10,
};

// Compared with the id that kQVKeywordTableDialog gives the word after "to", "of" or "on" in a
// send statement, so it has to match that table.
constexpr uint32_t kProgramWord = 10;

// Records the error at the point's current position and returns false, which lets a parser report
// and leave in a single return expression.
bool Fail(QVScriptPoint& point, uint32_t error)
{
    QVParseErrors().AddAtPoint(error, point);
    return false;
}

// Reads the next token; true when it is a word (or quoted text) and not
// the end of the line.
bool NextWord(QVScriptPoint& point)
{
    // The type is dropped, but the token stays current in the point, where CurrentEntry looks it
    // up and Backup can hand it back.
    QVTokenType type;
    return point.NextToken(type) == kQVParseNormal;
}

// The entry of the current token in a keyword table, or null.
const QVKeywordEntry* CurrentEntry(QVScriptPoint& point, uint32_t table)
{
    // Works on the token already read, so NextWord has to succeed first. A word that is not in the
    // table gives null without raising an error here; the caller either steps back or reports one
    // of its own.
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(table, entry) != kQVParseNormal) return nullptr;
    return entry;
}

// target: "me" | object chunk
bool ParseTarget(QVScriptPoint& point, QVMessageTarget& r_target, uint32_t error)
{
    // "me" is kept as a flag instead of a chunk, because the object it stands for is known only at
    // run time, when ResolveTarget asks the context for it.
    if (point.SkipWord({ "me" })) {
        r_target.is_me = true;
        return true;
    }
    // The target receives the chunk only after a successful parse, and the owning statement's
    // destructor later frees it through Delete. On failure the chunk is deleted here and the
    // target stays as it was. The assignment frees nothing, so pass a target that holds no chunk
    // yet.
    QVChunk* chunk = new QVChunk();
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        return Fail(point, error);
    }
    r_target.chunk = chunk;
    return true;
}

// Parses a whole expression into the caller's holder. After a failure the partial tree is freed
// and the pointer set to null, because callers pass the Out() of an owning member, which would
// otherwise delete the same tree a second time.
bool ParseExpression(QVScriptPoint& point, QVExpression*& r_expression, uint32_t error)
{
    if (point.ParseExpression(kQVExpressionWhole, r_expression) == kQVParseNormal) return true;
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    return Fail(point, error);
}

// The addressed object: none when no target was given.
bool ResolveTarget(
    QVExecContext& context, const QVMessageTarget& target, uint32_t error, QVObject*& r_object)
{
    // A null object with a true result means that no target was given, so callers with an optional
    // target must cope with null. Null with false means the error has been thrown. "me" without a
    // current object also ends in the throw.
    r_object = nullptr;
    if (target.is_me) {
        r_object = context.GetObject();
        if (r_object != nullptr) return true;
    } else if (target.chunk == nullptr) {
        return true;
    } else {
        uint32_t part_id = 0;
        if (target.chunk->ResolveObject(context, r_object, part_id) && r_object != nullptr)
            return true;
        r_object = nullptr;
    }
    context.Throw(error);
    return false;
}

// The object and the id of the card it is seen through.
bool ResolveTargetWithPart(QVExecContext& context, const QVMessageTarget& target, uint32_t error,
    QVObject*& r_object, uint32_t& r_part_id)
{
    r_part_id = 0;
    // "me" and an absent target both lack a chunk, so ResolveTarget settles them and the part id
    // stays 0. Only a chunk can tell through which card the object is reached.
    if (target.chunk == nullptr) return ResolveTarget(context, target, error, r_object);
    if (target.chunk->ResolveObject(context, r_object, r_part_id) && r_object != nullptr)
        return true;
    r_object = nullptr;
    context.Throw(error);
    return false;
}

// Empties the whole chain after a dispatch, so that the values and containers gathered for one run
// are not still attached to the statement at the next.
void ClearParameters(QVParameter* parameters)
{
    for (QVParameter* parameter = parameters; parameter != nullptr;
         parameter = parameter->GetNext())
        parameter->Clear();
}

// Each parameter that names a container is passed by reference, any other
// is evaluated (with the debugger's retry).
bool EvaluateParameters(QVExecContext& context, QVParameter* parameters)
{
    for (QVParameter* parameter = parameters; parameter != nullptr;
         parameter = parameter->GetNext()) {
        parameter->Clear();
        QVContainer* container = nullptr;
        if (parameter->GetExpression() != nullptr && parameter->EvalContainer(context, container)) {
            parameter->SetContainer(container);
            continue;
        }
        // The failed container attempt may have left another status behind, yet it is no fault of
        // the script: 2 + 3 names no container but is a good argument. Evaluation as a value must
        // start from the normal status.
        context.SetStatus(kQVExecStatusNormal);
        QVExecValue value = QVExecValueMakeNone();
        // A failure stops the walk midway, with earlier parameters filled and later ones not yet
        // visited. The caller therefore has to clear the whole chain whatever this function
        // returns.
        if (!context.EvalParameterWithRetry(*parameter, parameter->GetLine(),
                parameter->GetColumn(), kQVExecErrorCommandArgument, value))
            return false;
        parameter->SetExecValue(value);
    }
    return true;
}

void DumpFlag(std::string& r_out, bool flag, const char* text)
{
    if (flag) r_out += text;
}

// " word target" and " word expression", when given.
void DumpTarget(std::string& r_out, const char* word, const QVMessageTarget& target)
{
    if (!target.IsGiven()) return;
    r_out += word;
    target.Dump(r_out);
}

// The word is written only when the expression exists, so an optional clause that was not given
// leaves no trace in the dump. The word brings its own spaces, as in " in ".
void DumpExpression(std::string& r_out, const char* word, const QVExpression* expression)
{
    if (expression == nullptr) return;
    r_out += word;
    QVExpressionDump(expression, r_out);
}

} // namespace

// Expects a target that was given. DumpTarget tests for that first; insert and remove call this
// directly for operands their grammar demands.
void QVMessageTarget::Dump(std::string& r_out) const
{
    if (is_me)
        r_out += "me";
    else
        QVExpressionDump(chunk, r_out);
}

// Frees the chunk and puts the target back to "not given", so a second call finds no stale
// pointer.
void QVMessageTarget::Delete()
{
    QVExpressionDelete(chunk);
    chunk = nullptr;
    is_me = false;
}

// send and call

QVSendStatement::~QVSendStatement()
{
    m_target.Delete();
}

// "send" "script" text ("to" | "of" | "on") target, or
// ("send" | "call") message [("to" | "of" | "on") (target | program-form)]
// ["in" delay [unit]]
QVParseResult QVSendStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (m_send && point.SkipWord({ "script" })) {
        // The mark is taken with "script" already consumed, which is why going back takes a Backup
        // in addition to RestoreMark.
        QVScriptPoint::Mark mark = point.SaveMark();
        QVAutoExpression text;
        bool parsed;
        {
            // Errors of this attempt must stay out of the error list, since the words may still
            // form an ordinary message. The inner block ends the suppression before the target is
            // parsed, so that a bad target is reported.
            QVSpeculativeParse quiet;
            parsed = point.ParseExpression(kQVExpressionWhole, text.Out()) == kQVParseNormal;
        }
        if (parsed && point.SkipWord({ "to", "of", "on" })) {
            m_script = true;
            m_message = std::move(text);
            // Past this point the script form is settled and a bad target is a real error. No
            // delay is read here, so Exec cannot meet a delay together with m_script.
            QV_TRY_PARSE(ParseTarget(point, m_target, kQVParseErrorSendTarget));
            return kQVParseNormal;
        }
        // Undoes the attempt so that "script" is read again as the start of the message. In a bare
        // "send script" no text follows, the attempt fails, and the word itself goes to the
        // message expression below.
        text.Reset();
        point.RestoreMark(mark);
        point.Backup();
    }
    QV_TRY_PARSE(ParseExpression(point, m_message.Out(), kQVParseErrorSendMessage));
    // A message without a target ends here, so a delay is looked for only after a target has been
    // read.
    if (!point.SkipWord({ "to", "of", "on" })) return kQVParseNormal;
    if (NextWord(point)) {
        const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableDialog);
        if (entry != nullptr && entry->id == kProgramWord) return ParseProgram(point);
        // The word was read only to look for the program form. Any other word begins the object
        // and has to be handed back before ParseTarget.
        point.Backup();
    }
    QV_TRY_PARSE(ParseTarget(point, m_target, kQVParseErrorSendTarget));
    return QVStatementParseDelay(point, m_delay.Out(), m_unit);
}

// program-name ["with" ("reply" | event)] ["without" ["reply"] ["waiting"]]
QVParseResult QVSendStatement::ParseProgram(QVScriptPoint& point)
{
    m_programForm = true;
    QV_TRY_PARSE(ParseExpression(point, m_program.Out(), kQVParseErrorSendTarget));
    // "with reply" stores nothing and leaves m_reply as it is; whatever else follows "with" is
    // taken as the event expression.
    if (point.SkipWord({ "with" }) && !point.SkipWord({ "reply" })) {
        QV_TRY_PARSE(ParseExpression(point, m_event.Out(), kQVParseErrorSendEvent));
    }
    // "without" alone turns the reply off. The two words after it are optional and change nothing
    // more.
    if (point.SkipWord({ "without" })) {
        m_reply = false;
        point.SkipWord({ "reply" });
        point.SkipWord({ "waiting" });
    }
    return kQVParseNormal;
}

void QVSendStatement::Exec(QVExecContext& context)
{
    QVStringRef message = nullptr;
    if (m_programForm) {
        QVStringRef program = nullptr;
        QVStringRef event = nullptr;
        // The chain stops at the first operand that fails, leaving the later strings null. The
        // loop below therefore tests each one and releases only what was really created.
        if (context.EvalExprAsString(m_message, kQVExecErrorSendMessage, message)
            && context.EvalExprAsString(m_program, kQVExecErrorMessageProgram, program)
            && context.EvalOptionalExprAsStringOrNull(m_event, kQVExecErrorSendMessage, event))
            QVEngineSendToProgram(context, message, program, event, m_reply);
        for (QVStringRef value : { message, program, event })
            if (value != nullptr) QVValueRelease(value);
        return;
    }
    QV_TRY_EXEC(context.EvalExprAsString(m_message, kQVExecErrorSendMessage, message));
    QVObject* target = nullptr;
    // From here on no path returns early: a failed target or delay only skips the send, so the
    // message string is released at the end in every case.
    if (ResolveTarget(context, m_target, kQVExecErrorMessageTarget, target)) {
        if (m_delay != nullptr) {
            double delay = 0.0;
            if (context.EvalExprAsReal(m_delay, kQVExecErrorMessageDelay, delay))
                QVEngineSendInTime(context, message, target, delay, m_unit);
        } else {
            // The position is set after the operands have been evaluated and right before the
            // engine call, so the send runs with this statement's own line and column.
            context.SetPosition(m_line, m_column);
            if (m_script)
                QVEngineSendScript(context, message, target);
            else if (m_send)
                QVEngineSendMessage(context, message, target);
            else
                QVEngineCallMessage(context, message, target);
        }
    }
    QVValueRelease(message);
}

void QVSendStatement::Dump(std::string& r_out) const
{
    r_out += m_send ? "(send " : "(call ";
    DumpFlag(r_out, m_script, "script ");
    QVExpressionDump(m_message, r_out);
    DumpTarget(r_out, " to ", m_target);
    DumpExpression(r_out, " to program ", m_program);
    DumpExpression(r_out, " in ", m_delay);
    // The unit means something only beside a delay, so it is written, as its number, only then.
    if (m_delay != nullptr) r_out += " unit " + std::to_string(m_unit);
    r_out += ")";
}

// dispatch

QVDispatchStatement::~QVDispatchStatement()
{
    // An owned reference made by Parse; it is null when the message has to be evaluated at run
    // time.
    if (m_messageName != nullptr) QVValueRelease(m_messageName);
    m_target.Delete();
    QVParameterChainDelete(m_parameters);
}

// ["function" | "command" | "on"] message ["to" target] ["with" parameters]
QVParseResult QVDispatchStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord({ "function" }))
        m_function = true;
    else
        point.SkipWord({ "command", "on" });
    QV_TRY_PARSE(ParseExpression(point, m_message.Out(), kQVParseErrorDispatchMessage));
    // A message written as a literal is named once, not at every run.
    auto* literal = dynamic_cast<QVLiteral*>(m_message.Get());
    // Any message that is not a string literal, or whose name cannot be created, leaves
    // m_messageName null. That is not a parse error: Exec then evaluates m_message at each run.
    if (literal != nullptr && literal->GetValue() != nullptr
        && QVValueGetTypeCode(literal->GetValue()) == kQVValueTypeCodeString
        && !QVNameCreate(static_cast<QVStringRef>(literal->GetValue()), &m_messageName))
        m_messageName = nullptr;
    if (point.SkipWord({ "to" }) && !ParseTarget(point, m_target, kQVParseErrorDispatchTarget))
        return kQVParseError;
    if (!point.SkipWord({ "with" })) return kQVParseNormal;
    // "with" promises at least one parameter, so a statement that stops right after it is an error
    // and not an empty list.
    if (point.AtStatementEnd()) return QVCommandParseFail(point, kQVParseErrorDispatchParameters);
    if (QVCommandCall::ParseParameters(point, m_parameters) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorDispatchParameters);
    return kQVParseNormal;
}

void QVDispatchStatement::Exec(QVExecContext& context)
{
    // The stored name is retained for this run so that the one release at the end fits both
    // sources: this extra reference, or the new name that EvalExprAsName hands over.
    QVNameRef name = m_messageName != nullptr ? static_cast<QVNameRef>(QVValueRetain(m_messageName))
                                              : nullptr;
    if (name == nullptr && !context.EvalExprAsName(m_message, kQVExecErrorDispatchName, name))
        return;
    QVObject* target = nullptr;
    // The target comes first, so no parameter is evaluated for an object that cannot be found.
    // Without a "to" clause, target is null here and is passed on as such.
    if (ResolveTarget(context, m_target, kQVExecErrorDispatchTarget, target)
        && EvaluateParameters(context, m_parameters)) {
        context.SetPosition(m_line, m_column);
        // The number tells the engine what kind of handler is wanted: 2 for "dispatch function", 1
        // otherwise.
        QVEngineDispatchMessage(context, m_function ? 2 : 1, name, target, m_parameters);
    }
    // Runs after failures too, because EvaluateParameters may have stopped with part of the chain
    // filled.
    ClearParameters(m_parameters);
    QVValueRelease(name);
}

void QVDispatchStatement::Dump(std::string& r_out) const
{
    r_out += m_function ? "(dispatch function " : "(dispatch ";
    QVExpressionDump(m_message, r_out);
    DumpTarget(r_out, " to ", m_target);
    if (m_parameters != nullptr) {
        r_out += " with ";
        QVParameterChainDump(m_parameters, r_out);
    }
    r_out += ")";
}

// cancel

// id | "printing"
QVParseResult QVCancelStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // The word is tested before any expression is tried, so "cancel printing" is never read as an
    // id held in a variable called printing.
    if (point.SkipWord("printing")) {
        m_printing = true;
        return kQVParseNormal;
    }
    return ParseExpression(point, m_id.Out(), kQVParseErrorCancelId) ? kQVParseNormal
                                                                     : kQVParseError;
}

void QVCancelStatement::Exec(QVExecContext& context)
{
    if (m_printing) return QVPrintingExecCancelPrinting(context);
    uint32_t id = 0;
    QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_id, kQVParseErrorCancelId, id));
    QVEngineCancelMessage(context, id);
}

// insert

QVInsertStatement::~QVInsertStatement()
{
    m_object.Delete();
}

// ["the"] "script" ("of" | "on") object ("into" | "onto") ("front" | "back")
QVParseResult QVInsertStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "the" });
    if (!point.SkipWord({ "script" }) || !point.SkipWord({ "of", "on" }))
        return QVCommandParseFail(point, kQVParseErrorInsertScriptOf);
    QV_TRY_PARSE(ParseTarget(point, m_object, kQVParseErrorInsertObject));
    if (!point.SkipWord({ "into", "onto" }))
        return QVCommandParseFail(point, kQVParseErrorInsertInto);
    const QVKeywordEntry* entry = NextWord(point) ? CurrentEntry(point, kQVKeywordTableLayer) : nullptr;
    if (entry == nullptr) return QVCommandParseFail(point, kQVParseErrorInsertList);
    // Only id 1 of the layer table means front; any other entry the table yields counts as back.
    m_front = entry->id == 1;
    return kQVParseNormal;
}

void QVInsertStatement::Exec(QVExecContext& context)
{
    QVObject* object = nullptr;
    QV_TRY_EXEC(ResolveTarget(context, m_object, kQVExecErrorInsertScript, object));
    QVEngineInsertScript(context, object, m_front);
}

void QVInsertStatement::Dump(std::string& r_out) const
{
    r_out += "(insert script of ";
    m_object.Dump(r_out);
    r_out += m_front ? " into front)" : " into back)";
}

// remove

QVRemoveStatement::~QVRemoveStatement()
{
    m_first.Delete();
    m_second.Delete();
}

// ["the"] "script" ["of" | "on"] object "from" list | "all" word "from" list |
// group "from" {"from"} card
QVParseResult QVRemoveStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "the" });
    if (point.SkipWord({ "script" })) {
        m_script = true;
        // The preposition is optional here, unlike in insert: both "remove script of me from
        // front" and "remove script me from front" parse.
        point.SkipWord({ "of", "on" });
        QV_TRY_PARSE(ParseTarget(point, m_first, kQVParseErrorRemoveObject));
        return ParseList(point);
    }
    if (point.SkipWord({ "all" })) {
        m_all = true;
        // The word after "all" ("scripts") is not checked.
        if (!point.SkipWord({ "from" }) && !NextWord(point))
            return QVCommandParseFail(point, kQVParseErrorRemoveFrom);
        // In "remove all from back" the word "from" is already consumed and has to be handed back,
        // because ParseList insists on reading it. In "remove all scripts from back" the current
        // token is "scripts", so nothing is handed back and ParseList goes on to "from".
        if (point.TokenIs("from")) point.Backup();
        return ParseList(point);
    }
    QV_TRY_PARSE(ParseTarget(point, m_first, kQVParseErrorRemoveObject));
    if (!point.SkipWord({ "from" })) return QVCommandParseFail(point, kQVParseErrorRemoveFrom);
    // Further "from" words are swallowed, so "from from card 1" reads like "from card 1".
    while (point.SkipWord({ "from" })) {
    }
    QV_TRY_PARSE(ParseTarget(point, m_second, kQVParseErrorRemoveObject));
    return kQVParseNormal;
}

// "from" ("front" | "back")
QVParseResult QVRemoveStatement::ParseList(QVScriptPoint& point)
{
    if (!point.SkipWord({ "from" })) return QVCommandParseFail(point, kQVParseErrorRemoveFrom);
    const QVKeywordEntry* entry = NextWord(point) ? CurrentEntry(point, kQVKeywordTableLayer) : nullptr;
    if (entry == nullptr) return QVCommandParseFail(point, kQVParseErrorRemoveList);
    m_front = entry->id == 1;
    return kQVParseNormal;
}

void QVRemoveStatement::Exec(QVExecContext& context)
{
    // This form must come first: Parse left m_first without a target, and there is no object to
    // resolve.
    if (m_all) {
        QVEngineRemoveAllScripts(context, m_front);
        return;
    }
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    QV_TRY_EXEC(ResolveTargetWithPart(context, m_first, kQVExecErrorRemoveObject, object, part_id));
    // The script form takes an object of any type; the type checks further down apply only to
    // taking a group off a card.
    if (m_script) {
        QVEngineRemoveScript(context, object, m_front);
        return;
    }
    if (object->GetType() != kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorRemoveNotGroup);
        return;
    }
    QVObject* card = nullptr;
    uint32_t card_part = 0;
    QV_TRY_EXEC(
        ResolveTargetWithPart(context, m_second, kQVExecErrorRemoveObject, card, card_part));
    if (card->GetType() != kQVObjectTypeCard) {
        context.Throw(kQVExecErrorRemoveNotCard);
        return;
    }
    // part_id comes from resolving the group and tells through which card it was addressed, or 0
    // when no chunk said so. The part id of the card operand is needed only to make the call above
    // and is not used.
    QVInterfaceRemoveGroupFromCard(context, object, part_id, card);
}

void QVRemoveStatement::Dump(std::string& r_out) const
{
    // The text closes the parenthesis itself, so the two list forms return right after it, while
    // the group form writes its own.
    const char* list = m_front ? " from front)" : " from back)";
    if (m_all) {
        r_out += "(remove all";
        r_out += list;
        return;
    }
    r_out += m_script ? "(remove script of " : "(remove ";
    m_first.Dump(r_out);
    if (m_script) {
        r_out += list;
        return;
    }
    r_out += " from ";
    m_second.Dump(r_out);
    r_out += ")";
}

// start and stop

QVStartStopStatement::~QVStartStopStatement()
{
    m_object.Delete();
}

// target-word ...; "library" reads no target word.
QVParseResult QVStartStopStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // For "start using" the target can already be set before parsing begins, and then no word is
    // read for it. All other forms, "stop using" included, take the target from the next word.
    if (!(m_start && m_target == kStartUsing)) {
        if (!NextWord(point))
            return QVCommandParseFail(
                point, m_start ? kQVParseErrorStartWord : kQVParseErrorStopWord);
        const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableStart);
        if (entry == nullptr)
            return QVCommandParseFail(
                point, m_start ? kQVParseErrorStartTable : kQVParseErrorStopTable);
        m_target = entry->id;
        // "me" and "player" are part of the object they name.
        if (entry->id == kStartPlayer) point.Backup();
    }
    if (m_target == kStartUsing) return ParseUsing(point);
    // These forms take no operand, so m_object stays without a target and the statement ends after
    // its word.
    if (m_target == kStartSession || (!m_start && m_target == kStartRecording))
        return kQVParseNormal;
    if (m_start)
        return ParseTarget(point, m_object, kQVParseErrorStartOperand) ? kQVParseNormal
                                                                       : kQVParseError;
    // For stop the object is optional, so it is tried with errors suppressed. "stop playing" on
    // its own fails the attempt, is found at its end and parses without a target, while unreadable
    // words after "playing" are reported below.
    QVScriptPoint::Mark mark = point.SaveMark();
    bool parsed;
    {
        QVSpeculativeParse quiet;
        parsed = ParseTarget(point, m_object, kQVParseErrorStopObject);
    }
    if (parsed) return kQVParseNormal;
    point.RestoreMark(mark);
    if (m_target == kStartEditing || point.AtStatementEnd()) return kQVParseNormal;
    return QVCommandParseFail(point, kQVParseErrorStopObject);
}

// "font" "file" path ["globally"] | stack object | "me" | name
QVParseResult QVStartStopStatement::ParseUsing(QVScriptPoint& point)
{
    if (point.SkipWord({ "font" })) {
        if (!point.SkipWord({ "file" }))
            return QVCommandParseFail(point, kQVParseErrorStartOperand);
        QV_TRY_PARSE(ParseExpression(point, m_fontFile.Out(), kQVParseErrorStartOperand));
        // The test of m_start comes first, so after "stop using font file" the word "globally" is
        // not consumed.
        if (m_start && point.SkipWord({ "globally" })) m_globally = true;
        return kQVParseNormal;
    }
    if (point.SkipWord({ "me" })) {
        m_object.is_me = true;
        return kQVParseNormal;
    }
    // These words open a stack chunk, so the one just read is handed back for the chunk parser.
    // Other text becomes a name: "start using stack x" goes through m_object, "start using x"
    // through m_name.
    if (point.SkipWord({ "this", "current", "stack" })) {
        point.Backup();
        return ParseTarget(point, m_object, kQVParseErrorStartOperand) ? kQVParseNormal
                                                                       : kQVParseError;
    }
    return ParseExpression(point, m_name.Out(), kQVParseErrorStartOperand) ? kQVParseNormal
                                                                           : kQVParseError;
}

void QVStartStopStatement::Exec(QVExecContext& context)
{
    if (m_target == kStartUsing) {
        ExecUsing(context);
        return;
    }
    if (m_target == kStartSession) {
        context.Throw(kQVExecErrorMessageSession);
        return;
    }
    QVObject* object = nullptr;
    if (!ResolveTarget(context, m_object,
            m_start ? kQVExecErrorStackNotFound : kQVExecErrorStopObject, object))
        return;
    // Once using and session are out of the way, the type of the object decides what start does,
    // not the word that was written: a group opens for editing and a player plays.
    if (m_start) {
        if (object != nullptr && object->GetType() == kQVObjectTypeGroup)
            QVInterfaceStartEditingGroup(context, object);
        else if (QVPlayer* player = QVPlayerOf(object))
            player->Play();
        else
            context.Throw(kQVExecErrorStartObject);
        return;
    }
    // Without an object, editing stops for the default stack. An object that is given has to be a
    // group.
    if (m_target == kStartEditing) {
        if (object == nullptr)
            QVInterfaceStopEditingDefaultStack(context);
        else if (object->GetType() == kQVObjectTypeGroup)
            QVInterfaceStopEditingGroup(context, object);
        else
            context.Throw(kQVExecErrorStopEditingObject);
        return;
    }
    if (m_target == kStartMoving && object != nullptr && QVScreenGet() != nullptr)
        QVScreenGet()->StopMove(object, false);
    // A player named by "stop player" or "stop playing" pauses; "stop
    // playing" of anything else stops the sound clip playing.
    if (m_target == kStartPlayer || m_target == kStartPlaying) {
        if (QVPlayer* player = QVPlayerOf(object))
            player->SetPaused(true);
        else if (m_target == kStartPlaying)
            QVAudioStopPlaying();
    }
    // Dragging and recording have nothing to stop here.
}

void QVStartStopStatement::ExecUsing(QVExecContext& context)
{
    if (m_fontFile != nullptr) {
        // Tested before the path is evaluated, so a restricted script fails without running the
        // path expression.
        if (!context.EnsureDiskAccessIsAllowed()) {
            context.Throw(kQVExecErrorDiskRestricted);
            return;
        }
        QVStringRef path = nullptr;
        QV_TRY_EXEC(context.EvalExprAsString(m_fontFile, kQVExecErrorMessageFontFile, path));
        if (m_start)
            QVEngineStartUsingFont(context, path, m_globally);
        else
            QVEngineStopUsingFont(context, path);
        QVValueRelease(path);
        return;
    }
    // Both the lookup by name and the lookup by object report this same error, so the script sees
    // one failure for a stack that cannot be used.
    uint32_t error = m_start ? kQVExecErrorStackNotFound : kQVExecErrorStopObject;
    if (m_name != nullptr) {
        QVStringRef name = nullptr;
        QV_TRY_EXEC(context.EvalExprAsString(m_name, error, name));
        if (m_start)
            QVEngineStartUsingStackByName(context, name);
        else
            QVEngineStopUsingStackByName(context, name);
        QVValueRelease(name);
        return;
    }
    QVObject* stack = nullptr;
    QV_TRY_EXEC(ResolveTarget(context, m_object, error, stack));
    // An object that resolves is not enough, since "start using me" from a button yields a button.
    // Only a stack may reach the engine calls below.
    if (stack == nullptr || stack->GetType() != kQVObjectTypeStack) {
        context.Throw(error);
        return;
    }
    if (m_start)
        QVEngineStartUsingStack(context, stack);
    else
        QVEngineStopUsingStack(context, stack);
}

void QVStartStopStatement::Dump(std::string& r_out) const
{
    r_out += m_start ? "(start " : "(stop ";
    r_out += std::to_string(m_target);
    DumpTarget(r_out, " ", m_object);
    DumpExpression(r_out, " name ", m_name);
    DumpExpression(r_out, " font file ", m_fontFile);
    DumpFlag(r_out, m_globally, " globally");
    r_out += ")";
}

// quit

// [exit code]: read with errors suppressed; the statement always parses.
QVParseResult QVQuitStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.AtStatementEnd()) return kQVParseNormal;
    QVSpeculativeParse quiet;
    // The holder is emptied after a failure so that Exec finds no code and quits with 0.
    if (point.ParseExpression(kQVExpressionWhole, m_code.Out()) != kQVParseNormal) m_code.Reset();
    return kQVParseNormal;
}

void QVQuitStatement::Exec(QVExecContext& context)
{
    // An exit code that does not evaluate ends the statement with status 0
    // and nothing else.
    int32_t code = 0;
    if (m_code != nullptr) {
        // Suppresses the errors of evaluating the code. A failure returns from inside this block,
        // before QVEngineQuit is reached.
        QVSpeculativeParse quiet;
        QV_TRY_EXEC(context.EvalExprAsInteger(m_code, 0, code));
    }
    QVEngineQuit(context, code);
    context.SetStatus(kQVExecStatusNormal);
}

// lock and unlock

// ["the"] word ["dialogs"]; "screen" ["for" "visual" ["effect"] ["in"
// ("rect" | "rectangle") rectangle]]; "unlock" "screen" [["with"]
// ["visual"] effect]
QVParseResult QVLockUnlockStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "the" });
    if (!NextWord(point))
        return QVCommandParseFail(point, m_lock ? kQVParseErrorLockWord : kQVParseErrorUnlockWord);
    const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableLock);
    if (entry == nullptr)
        return QVCommandParseFail(
            point, m_lock ? kQVParseErrorLockTable : kQVParseErrorUnlockTable);
    m_kind = entry->id;
    if (m_kind == kLockErrorDialogs) point.SkipWord({ "dialogs", "dialog" });
    // Only the screen takes further clauses. For other kinds, or a bare "lock screen", parsing
    // ends here.
    if (m_kind != kLockScreen || point.AtStatementEnd()) return kQVParseNormal;
    if (!m_lock) {
        // Parsed into a local first, so a clause that fails is freed on return and m_effect stays
        // empty.
        std::unique_ptr<QVVisualStatement> effect;
        QV_TRY_PARSE(QVVisualEffectClauseParse(point, kQVParseErrorUnlockEffect, effect));
        m_effect = std::move(effect);
        return kQVParseNormal;
    }
    if (!point.SkipWord({ "for" }) || !point.SkipWord({ "visual" }))
        return QVCommandParseFail(point, kQVParseErrorLockTable);
    point.SkipWord({ "effect" });
    // Set before the optional rectangle is looked for, so the effect form holds even when no "in"
    // follows. Exec then finds m_rect null.
    m_kind = kLockScreenForEffect;
    if (!point.SkipWord({ "in" })) return kQVParseNormal;
    if (!point.SkipWord({ "rect", "rectangle" }))
        return QVCommandParseFail(point, kQVParseErrorLockIn);
    if (point.ParseExpression(kQVExpressionCommaList, m_rect.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorLockRect);
    return kQVParseNormal;
}

void QVLockUnlockStatement::Exec(QVExecContext& context)
{
    switch (m_kind) {
    case kLockColormap:
        if (m_lock)
            QVEngineExecLockColormap(context);
        else
            QVEngineExecUnlockColormap(context);
        break;
    case kLockCursor:
        if (m_lock)
            QVInterfaceExecLockCursor(context);
        else
            QVInterfaceExecUnlockCursor(context);
        break;
    case kLockErrorDialogs:
        if (m_lock)
            QVEngineLockErrorDialogs(context);
        else
            QVEngineUnlockErrorDialogs(context);
        break;
    case kLockMenus:
        if (m_lock)
            QVInterfaceExecLockMenus(context);
        else
            QVInterfaceExecUnlockMenus(context);
        break;
    case kLockMessages:
        if (m_lock)
            QVEngineLockMessages(context);
        else
            QVEngineUnlockMessages(context);
        break;
    case kLockMoves:
        if (m_lock)
            QVInterfaceExecLockMoves(context);
        else
            QVInterfaceExecUnlockMoves(context);
        break;
    case kLockRecent:
        if (m_lock)
            QVInterfaceExecLockRecent(context);
        else
            QVInterfaceExecUnlockRecent(context);
        break;
    case kLockScreen:
        if (m_lock) {
            QVInterfaceExecLockScreen(context);
        } else if (m_effect != nullptr) {
            // A failing effect (613) keeps the lock.
            QVInterfaceExecUnlockScreenWithEffect(context, *m_effect);
            // Leaving here preserves the error status; going on to the end of the method would
            // overwrite it with normal.
            if (context.HasError()) return;
        } else {
            QVInterfaceExecUnlockScreen(context);
        }
        break;
    case kLockClipboard:
        if (m_lock)
            QVClipboardExecLock(context);
        else
            QVClipboardExecUnlock(context);
        break;
    case kLockScreenForEffect: {
        QVExecRectangle value { 0, 0, 0, 0 };
        if (m_rect != nullptr && !context.EvalExprAsRectangle(m_rect, kQVExecErrorLockRect, value))
            return;
        QVRectangle rect { value.left, value.top, value.width, value.height };
        // Null says that no area was given, which differs from a rectangle of zeros. The pointer
        // refers to a local and is good only for the length of this call.
        QVInterfaceExecLockScreenForEffect(context, m_rect != nullptr ? &rect : nullptr);
        break;
    }
    default:
        break;
    }
    context.SetStatus(kQVExecStatusNormal);
}

void QVLockUnlockStatement::Dump(std::string& r_out) const
{
    r_out += m_lock ? "(lock " : "(unlock ";
    r_out += std::to_string(m_kind);
    DumpExpression(r_out, " in rect ", m_rect);
    if (m_effect != nullptr) r_out += " with effect";
    r_out += ")";
}

// do and debugdo

QVDoStatement::~QVDoStatement()
{
    m_target.Delete();
}

// script ["in" ("browser" | "caller" | object) | "as" language]
QVParseResult QVDoStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QV_TRY_PARSE(ParseExpression(point, m_script.Out(), kQVParseErrorDoScript));
    // "in" and "as" exclude each other, so at most one of browser, caller, target and language is
    // set, and Exec can test them in turn.
    if (point.SkipWord({ "in" })) {
        if (point.SkipWord({ "browser" }))
            m_browser = true;
        else if (point.SkipWord({ "caller" }))
            m_caller = true;
        else if (!ParseTarget(point, m_target, kQVParseErrorDoTarget))
            return kQVParseError;
    } else if (point.SkipWord({ "as" })) {
        QV_TRY_PARSE(ParseExpression(point, m_language.Out(), kQVParseErrorDoLanguage));
    }
    return kQVParseNormal;
}

void QVDoStatement::Exec(QVExecContext& context)
{
    QVStringRef script = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_script, kQVExecErrorDoScript, script));
    QVObject* target = nullptr;
    // The script text is already evaluated and owned at this point. The branches below report
    // failures without returning, so the release at the end is reached whichever one runs.
    if (m_target.IsGiven()) {
        // Only a widget takes script text of its own.
        if (ResolveTarget(context, m_target, kQVExecErrorDoTarget, target)) {
            if (target->GetType() == kQVObjectTypeWidget)
                static_cast<QVWidget*>(target)->CallKindHandler(QVNAME("OnDo"), script);
            else
                context.Throw(kQVExecErrorDoTarget);
        }
    } else if (m_browser) {
        // The error is added directly at position 0, 0 and not through Throw, so the error status
        // has to be set by hand.
        QVExecutionErrors().AddAt(kQVExecErrorDoInBrowser, 0, 0);
        context.SetStatus(kQVExecStatusError);
    } else if (m_language != nullptr) {
        QVStringRef language = nullptr;
        if (context.EvalExprAsString(m_language, kQVExecErrorDoLanguage, language)) {
            QVEngineRunAlternateScript(context, script, language);
            QVValueRelease(language);
        }
    } else if (m_debug && !QVEngineCallerScriptsAccessible(context)) {
        context.SetPosition(m_line, m_column);
        context.Throw(kQVExecErrorStackProtected);
    } else if (m_debug || m_caller) {
        QVEngineRunScriptInCaller(context, script, m_line, m_column);
    } else {
        QVEngineRunScriptText(context, script, m_line, m_column);
    }
    QVValueRelease(script);
}

void QVDoStatement::Dump(std::string& r_out) const
{
    r_out += m_debug ? "(debugdo " : "(do ";
    QVExpressionDump(m_script, r_out);
    DumpFlag(r_out, m_browser, " in browser");
    DumpFlag(r_out, m_caller, " in caller");
    DumpTarget(r_out, " in ", m_target);
    DumpExpression(r_out, " as ", m_language);
    r_out += ")";
}

void QVBreakpointStatement::Exec(QVExecContext& context)
{
    QVEngineBreakpoint(context, m_line, m_column);
}
