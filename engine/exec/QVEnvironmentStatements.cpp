// assert, choose, edit and reset: parse and run.

#include "QVEnvironmentStatements.h"
#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVPaintSettings.h"
#include "QVPrinting.h"
#include "QVToolChoice.h"

#include "QVCard.h"
#include "QVControls.h"
#include "QVGroup.h"
#include "QVImage.h"
#include "QVModeHooks.h"
#include "QVStack.h"

#include "QVChunk.h"
#include "QVExpression.h"
#include "QVKeywordEntry.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <iterator>
#include <new>

namespace {

// The reset table's words.
enum : uint32_t {
    // QVResetStatement::Parse stores the matched keyword entry's id in m_what, and Exec switches
    // on these values, so they must agree with the ids in the reset keyword table. The template
    // ids must stay contiguous from 4 to 15, because Exec recognises them by comparing with the
    // two ends of that range.
    kResetCursors = 1,
    kResetPaint = 2,
    kResetPrinting = 3,
    kResetTemplateAudioClip = 4,
    kResetTemplateButton = 5,
    kResetTemplateCard = 6,
    kResetTemplateEps = 7,
    kResetTemplateField = 8,
    kResetTemplateGraphic = 9,
    kResetTemplateGroup = 10,
    kResetTemplateImage = 11,
    kResetTemplatePlayer = 12,
    kResetTemplateScrollbar = 13,
    kResetTemplateStack = 14,
    kResetTemplateVideoClip = 15,
};

// The token types of the tool table: a tool's word and the word "tool".
constexpr uint32_t kToolWordType = 16;
constexpr uint32_t kToolSuffixType = 10;

struct KindWord {
    const char* word;
    QVAssertKind kind;
};

// Plain has no entry, being the kind that stays when none of these words follows "assert".
constexpr KindWord kAssertKinds[] = {
    { "true", QVAssertKind::True },
    { "false", QVAssertKind::False },
    { "success", QVAssertKind::Success },
    { "failure", QVAssertKind::Failure },
};

// Parses one whole expression. On failure whatever was built is deleted and the pointer set to
// null, so a caller may test it for null and parse into the same place again, as
// QVAssertStatement::Parse does.
bool ParseExpression(QVScriptPoint& point, QVExpression*& r_expression)
{
    if (point.ParseExpression(kQVExpressionWhole, r_expression) == kQVParseNormal) return true;
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    return false;
}

// The expression's value as a condition: true exactly when its text is
// "true" in any case. False when it could not be evaluated; the error it
// met stays in the context.
bool EvalCondition(QVExecContext& context, QVExpression* expression, bool& r_value)
{
    QVExecValue value = QVExecValueMakeNone();
    expression->Eval(context, value);
    // Eval returns nothing, so the context's error state is what tells a failed evaluation from a
    // good one.
    if (context.HasError()) {
        QVExecValueRelease(value);
        return false;
    }
    if (value.type == kQVExecValueTypeBool) {
        r_value = value.boolValue;
        return true;
    }
    // A string is compared as it stands and any other type is converted first. The text "TRUE"
    // gives true, while "yes", "1" and an empty text give false without being errors.
    QVExecValue text = value;
    if (value.type != kQVExecValueTypeString
        && !context.ConvertExecValue(value, kQVExecValueTypeString, text))
        return false;
    r_value = QVStringIsEqualToCString(
        static_cast<QVStringRef>(text.valueRef), "true", kQVStringCompareCaseless);
    QVExecValueRelease(text);
    return true;
}

// Puts a fresh template of the kind in place of the old one; the kinds
// whose classes are not built yet have none to replace.
void ResetTemplate(uint32_t what)
{
    // The old template is deleted only once its successor exists, so when creation fails the
    // previous template stays in use.
    auto replace = [](QVObject*& x_template, QVObject* fresh) {
        if (fresh == nullptr) return;
        delete x_template;
        x_template = fresh;
    };
    switch (what) {
    case kResetTemplateCard:
        replace(g_templates.card, new (std::nothrow) QVCard);
        break;
    case kResetTemplateGroup:
        replace(g_templates.group, new (std::nothrow) QVGroup);
        break;
    case kResetTemplateImage:
        replace(g_templates.image, new (std::nothrow) QVImage);
        break;
    case kResetTemplateButton:
        replace(g_templates.button, QVControlsMakeTemplate(kQVObjectTypeButton));
        break;
    case kResetTemplateGraphic:
        replace(g_templates.graphic, QVControlsMakeTemplate(kQVObjectTypeGraphic));
        break;
    case kResetTemplateEps:
        replace(g_templates.eps, QVControlsMakeTemplate(kQVObjectTypeEps));
        break;
    case kResetTemplateField:
        replace(g_templates.field, QVControlsMakeTemplate(kQVObjectTypeField));
        break;
    case kResetTemplateScrollbar:
        replace(g_templates.scrollbar, QVControlsMakeTemplate(kQVObjectTypeScrollbar));
        break;
    case kResetTemplatePlayer:
        replace(g_templates.player, QVControlsMakeTemplate(kQVObjectTypePlayer));
        break;
    case kResetTemplateAudioClip:
        replace(g_templates.audio_clip, QVControlsMakeTemplate(kQVObjectTypeAudioClip));
        break;
    case kResetTemplateVideoClip:
        replace(g_templates.video_clip, QVControlsMakeTemplate(kQVObjectTypeVideoClip));
        break;
    case kResetTemplateStack: {
        QVStack* stack = nullptr;
        if (QVModeCreateStack(stack)) replace(g_templates.stack, stack);
        break;
    }
    default:
        // FIXME: the templates of clips, fields and players are reset here
        // once their classes exist.
        break;
    }
}

} // namespace

// The result alone is not enough for a caller: when a plain, true or false assertion could not be
// evaluated, this returns true with r_statement_failed set, so the flag has to be tested first.
// For kind False, an evaluated value of false holds and a value of true does not.
bool QVEngineAssertionHolds(QVAssertKind kind, bool evaluated, bool value, bool& r_statement_failed)
{
    r_statement_failed = false;
    switch (kind) {
    case QVAssertKind::Plain:
    case QVAssertKind::True:
        r_statement_failed = !evaluated;
        return !evaluated || value;
    case QVAssertKind::False:
        r_statement_failed = !evaluated;
        return !evaluated || !value;
    // The last two kinds ignore the value. An expression that evaluates to false still satisfies
    // "success" and still breaks "failure", since it was evaluated.
    case QVAssertKind::Success:
        return evaluated;
    case QVAssertKind::Failure:
        return !evaluated;
    }
    return true;
}

// The message carries four parameters, chained from stack variables and sent before this returns.
// Without an object in the context there is nobody to tell, and only the clearing of the errors
// takes place.
void QVEngineExecAssertError(QVExecContext& context, uint16_t line, uint16_t column)
{
    QVExecutionErrors().Clear();
    QVObject* object = context.GetObject();
    if (object == nullptr) return;
    QVObjectHandle held(object);
    QVStringRef long_id = nullptr;
    if (!object->GetNameProperty(kQVNameFormLongId, 0, long_id)) return context.ThrowOutOfMemory();
    QVScriptHandler* handler = context.GetHandler();
    QVParameter name;
    QVParameter line_number;
    QVParameter column_number;
    QVParameter id;
    // An assertion that runs outside a handler reports an empty handler name, so the other
    // parameters keep their positions.
    name.SetValue(handler != nullptr ? QVNameGetString(handler->GetName()) : kQVEmptyString);
    line_number.SetReal(line);
    column_number.SetReal(column);
    id.SetValue(long_id);
    QVValueRelease(long_id);
    name.SetNext(&line_number);
    line_number.SetNext(&column_number);
    column_number.SetNext(&id);
    object->Message(kQVNameAssertError, &name, QVMessageDefaults::Change, QVMessageOrigin::Sent,
        QVMessageDelivery::Normal);
    // Locals are destroyed in reverse order, so id goes first while column_number would still
    // point at it. Cutting the links beforehand leaves no parameter pointing at a destroyed one.
    name.SetNext(nullptr);
    line_number.SetNext(nullptr);
    column_number.SetNext(nullptr);
}

// assert

QVAssertStatement::~QVAssertStatement() { }

// A kind word followed by what does not parse is read again as a plain
// assertion of an expression beginning with that word ("assert true").
QVParseResult QVAssertStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // The position is saved before a kind word is skipped, so that the second reading can begin at
    // that word.
    QVScriptPoint start(point);
    start.CopyState(point);
    m_kind = QVAssertKind::Plain;
    for (const KindWord& entry : kAssertKinds)
        if (point.SkipWord({ entry.word })) {
            m_kind = entry.kind;
            break;
        }
    if (m_kind != QVAssertKind::Plain && !ParseExpression(point, m_expression.Out())) {
        // The first reading's errors are dropped because the statement may yet parse well. In
        // "assert true and b" the word "true" is taken as the kind, "and b" does not parse, and
        // the point goes back to read "true and b" as a plain assertion.
        QVParseErrors().Clear();
        point.CopyState(start);
        m_kind = QVAssertKind::Plain;
    }
    // The expression is null here when no kind word matched or when the reading after one failed.
    // Failure of this reading is the one that is reported.
    if (m_expression == nullptr && !ParseExpression(point, m_expression.Out()))
        return QVCommandParseFail(point, kQVParseErrorEnvironmentAssert);
    return kQVParseNormal;
}

// There are three outcomes: the assertion holds and nothing happens, it does not hold and
// "assertError" is sent, or the statement itself ends in error.
void QVAssertStatement::Exec(QVExecContext& context)
{
    bool value = false;
    bool evaluated = EvalCondition(context, m_expression, value);
    // For "success" and "failure" a failed evaluation is an answer and not an error, so the status
    // returns to normal before the kind is judged. The other kinds get the error status back just
    // below.
    if (!evaluated) context.SetStatus(kQVExecStatusNormal);
    bool statement_failed = false;
    bool holds = QVEngineAssertionHolds(m_kind, evaluated, value, statement_failed);
    if (statement_failed) return context.SetStatus(kQVExecStatusError);
    if (holds) return;
    QVEngineExecAssertError(context, m_line, m_column);
    // Whatever status the message left is replaced by normal, so a broken assertion does not by
    // itself end the script with an error.
    context.SetStatus(kQVExecStatusNormal);
}

// The kind is written as its number, so an "assert false" statement starts with "(assert 2 ".
void QVAssertStatement::Dump(std::string& r_out) const
{
    r_out += "(assert " + std::to_string(uint32_t(m_kind)) + " ";
    QVExpressionDump(m_expression, r_out);
    r_out += ")";
}

// choose

QVChooseStatement::~QVChooseStatement() { }

// A tool word keeps its number; the words after it (as in "round rect" or
// "spray can") are skipped.
QVParseResult QVChooseStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "the" });
    QVTokenType type;
    // Looking ahead first gives a "choose" with nothing after it an error of its own, apart from
    // the one for a tool that does not parse.
    if (point.PeekToken(type) != kQVParseNormal) {
        point.NextToken(type);
        return QVCommandParseFail(point, kQVParseErrorChooseResetNothing);
    }
    point.NextToken(type);
    const QVKeywordEntry* entry = nullptr;
    // The type is tested as well as the match, because the same table also holds the word "tool",
    // which names no tool by itself.
    if (point.LookupKeyword(kQVKeywordTableTool, entry) == kQVParseNormal
        && entry->type == kToolWordType) {
        m_toolNumber = entry->id;
        while (point.SkipKeyword(kQVKeywordTableTool, kToolWordType, 0) == kQVParseNormal) { }
    } else {
        // The token taken above is given back, so that the expression is read from its first word.
        point.Backup();
        if (!ParseExpression(point, m_tool.Out()))
            return QVCommandParseFail(point, kQVParseErrorChooseTool);
    }
    // The result is ignored because the closing word "tool" may be left out.
    point.SkipKeyword(kQVKeywordTableTool, kToolSuffixType, 0);
    return kQVParseNormal;
}

void QVChooseStatement::Exec(QVExecContext& context)
{
    QVStringRef name = nullptr;
    // The number decides where the name comes from: a parsed tool word has its name looked up,
    // while Undefined means the expression is evaluated for it. Either way this method releases
    // the name after the choice.
    if (m_toolNumber != uint32_t(QVTool::Undefined)) {
        if (!QVStringCreateWithCString(QVToolName(m_toolNumber), &name))
            return context.ThrowOutOfMemory();
    } else if (!context.EvalExprAsString(m_tool, kQVExecErrorChooseTool, name)) {
        return;
    }
    QVUtilChooseTool(context, name, m_toolNumber);
    QVValueRelease(name);
}

void QVChooseStatement::Dump(std::string& r_out) const
{
    r_out += "(choose ";
    if (m_tool != nullptr)
        QVExpressionDump(m_tool, r_out);
    else
        r_out += std::to_string(m_toolNumber);
    r_out += ")";
}

// edit

QVEditStatement::~QVEditStatement()
{
    // m_object is a raw pointer whose chunk belongs to this statement once Parse has stored it.
    QVExpressionDelete(m_object);
}

// The word after "edit" must be a property, but which one is not kept, so Exec sends the same
// message for each.
QVParseResult QVEditStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "the" });
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    if (point.NextToken(type) != kQVParseNormal
        || point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
        || entry->type != kQVFactorTypeProperty)
        return QVCommandParseFail(point, kQVParseErrorEditProperty);
    if (!point.SkipWord({ "of", "on" })) return QVCommandParseFail(point, kQVParseErrorEditOf);
    // The chunk is stored in m_object only after it has parsed. Until then a failure deletes it
    // here, so the destructor cannot delete it a second time.
    auto* chunk = new QVChunk();
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        return QVCommandParseFail(point, kQVParseErrorEditObject);
    }
    m_object = chunk;
    if (point.SkipWord({ "at" }) && !ParseExpression(point, m_at.Out()))
        return QVCommandParseFail(point, kQVParseErrorEditAt);
    return kQVParseNormal;
}

void QVEditStatement::Exec(QVExecContext& context)
{
    QVObject* object = nullptr;
    uint32_t part = 0;
    if (!m_object->ResolveObject(context, object, part) || object == nullptr)
        return context.Throw(kQVExecErrorEditObject);
    QVAutoString at;
    // A missing "at" clause leaves this null, and the message then carries an empty string as its
    // second parameter.
    if (m_at != nullptr && !context.EvalExprAsString(m_at, kQVExecErrorEditAt, at.Out())) return;
    QVAutoString long_id;
    if (!object->GetNameProperty(kQVNameFormLongId, 0, long_id.Out()))
        return context.ThrowOutOfMemory();
    // The script editor is asked for whatever the messages lock says.
    uint8_t saved_lock = g_messageLock;
    // The early returns all lie above this line, so none of them can leave the lock at 0. The
    // saved value, not a fixed one, is put back after the message.
    g_messageLock = 0;
    QVParameter id;
    QVParameter position;
    id.SetValue(long_id);
    position.SetValue(at != nullptr ? at.Get() : kQVEmptyString);
    id.SetNext(&position);
    object->Message(kQVNameEditScript, &id, QVMessageDefaults::Change, QVMessageOrigin::Sent,
        QVMessageDelivery::Normal);
    id.SetNext(nullptr);
    g_messageLock = saved_lock;
}

// reset

QVParseResult QVResetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "the" });
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorChooseResetNothing);
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableReset, entry) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorResetWord);
    m_what = entry->id;
    return kQVParseNormal;
}

void QVResetStatement::Exec(QVExecContext& context)
{
    switch (m_what) {
    case kResetCursors:
        QVModeResetCursors();
        break;
    case kResetPaint:
        QVInterfaceResetPaint(context);
        break;
    case kResetPrinting:
        QVPrintingExecResetPrinting(context);
        break;
    default:
        // Ids outside the template range do nothing, which includes the 0 that m_what holds before
        // a successful Parse.
        if (m_what >= kResetTemplateAudioClip && m_what <= kResetTemplateVideoClip)
            ResetTemplate(m_what);
        break;
    }
}

void QVResetStatement::Dump(std::string& r_out) const
{
    r_out += "(reset " + std::to_string(m_what) + ")";
}
