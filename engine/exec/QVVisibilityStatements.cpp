// The statements of visibility, saving and selection, and the enable
// family. Each parses its operands and runs the visibility commands.

#include "QVVisibilityStatements.h"
#include "QVAutoValue.h"
#include "QVErrorNumbers.h"
#include "QVStackRevert.h"
#include "QVVisibilityCommands.h"
#include "QVVisualStatement.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVImageRep.h"
#include "QVObject.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <vector>

namespace {

// Turns parsed script operands into actions on objects, stacks and images. Parse reads words and
// chunks from the script point into members the statement owns, and Exec later resolves those
// chunks to objects, evaluates the expressions and passes the results to interface commands or,
// for images, straight to the image. A member left null by Parse is how Exec learns that an
// optional clause was absent, so the two methods of a class must change together. The local
// helpers hold the common steps: optional words, owned chunks, and resolving with an error thrown
// on failure. The flip and rotate statements also depend on the shared paint state, and flip on
// the tool in force.
enum : uint32_t {
    kPrepositionAfter = 1,
    kPrepositionBefore = 4,
};

// The table entry of the next token; null (the token put back) when the
// line ends or the token is no word of the table. r_ended tells whether
// nothing followed.
const QVKeywordEntry* NextEntry(QVScriptPoint& point, uint32_t table, bool& r_ended)
{
    QVTokenType type;
    // Failure to read a token counts as the end of the line, and nothing is put back in that case.
    // Callers use r_ended to tell a missing operand, which is an error, from a word outside the
    // table, which may begin an object.
    r_ended = point.NextToken(type) != kQVParseNormal;
    if (r_ended) return nullptr;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(table, entry) != kQVParseNormal) {
        point.Backup();
        return nullptr;
    }
    return entry;
}

// Whether the next token is one of the words; a different token is put
// back.
bool NextIs(QVScriptPoint& point, std::initializer_list<const char*> words)
{
    // The result may be ignored: a bare call is how the parsers here pass over an optional word
    // such as "of" or "to".
    return point.SkipWord(words);
}

// Skips the words of the show and hide table that follow ("message box").
void SkipTableWords(QVScriptPoint& point)
{
    bool ended = false;
    // NextEntry gives null both at the end of the line and at a word outside the table, so the
    // loop ends either way. The word outside the table has been put back, which lets ParseAt still
    // find "at" after "message box".
    while (NextEntry(point, kQVKeywordTableShow, ended) != nullptr) { }
}

// The caller owns the chunk returned and must release it with QVExpressionDelete. Null stands both
// for failed allocation and for a parse failure, and a half-parsed chunk is deleted here, so
// callers have nothing to free when they report their own error.
QVChunk* ParseChunk(QVScriptPoint& point, uint32_t destination_type = 0)
{
    auto* chunk = new (std::nothrow) QVChunk(destination_type);
    if (chunk == nullptr) return nullptr;
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        return nullptr;
    }
    return chunk;
}

// The chunk's object; the error (after the chunk's own) when it names none.
bool Resolve(
    QVExecContext& context, QVChunk* chunk, uint32_t error, QVObject*& r_object, uint32_t& r_part)
{
    // Both outputs are cleared first, so that the null test after ResolveObject doesn't depend on
    // what the caller's variables held.
    r_object = nullptr;
    r_part = 0;
    // A resolve that succeeds but yields no object is treated as a failure too; callers may
    // therefore use r_object without a null test once this returns true.
    if (chunk->ResolveObject(context, r_object, r_part) && r_object != nullptr) return true;
    context.Throw(error);
    return false;
}

// Takes two error codes so that a script can tell a chunk that names nothing from one that names
// an object of another type. On a type mismatch r_stack still holds that object, so it must not be
// used after a false result.
bool ResolveStack(
    QVExecContext& context, QVChunk* chunk, uint32_t error, uint32_t type_error, QVObject*& r_stack)
{
    uint32_t part = 0;
    if (!Resolve(context, chunk, error, r_stack, part)) return false;
    if (r_stack->GetType() == kQVObjectTypeStack) return true;
    context.Throw(type_error);
    return false;
}

// Writes the kind as its number, so renumbering QVShowKind changes the dumped text as well as the
// match with the keyword table.
void DumpKind(std::string& r_out, QVShowKind kind)
{
    r_out += std::to_string(static_cast<uint32_t>(kind));
}

void DumpOperand(std::string& r_out, const QVExpression* expression)
{
    // An absent operand adds nothing, not even the space, which lets the Dump methods pass
    // optional members without testing them.
    if (expression == nullptr) return;
    r_out += " ";
    QVExpressionDump(expression, r_out);
}

void DumpList(std::string& r_out, const QVChunk* list)
{
    // Follows the chain from its head, so the operands appear in list order; an empty list writes
    // nothing.
    for (const QVChunk* chunk = list; chunk != nullptr; chunk = chunk->GetNext())
        DumpOperand(r_out, chunk);
}

} // namespace

// show

QVShowStatement::~QVShowStatement()
{
    // The chunk is held by a plain pointer and must be deleted here, while the point and the
    // effect are freed by their own holders.
    QVExpressionDelete(m_object);
}

QVParseResult QVShowStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    bool ended = false;
    const QVKeywordEntry* entry = NextEntry(point, kQVKeywordTableShow, ended);
    if (ended) return QVCommandParseFail(point, kQVParseErrorShowObject);
    // A word outside the table has been put back by NextEntry, so the object is parsed from its
    // first token. m_kind keeps its default, Object, unless ParseObject finds a count of cards.
    if (entry == nullptr) return ParseObject(point);
    // The table's ids are used directly as QVShowKind values, so the enum and the show and hide
    // table must agree number for number.
    auto kind = static_cast<QVShowKind>(entry->id);
    switch (kind) {
    case QVShowKind::AllCards:
    case QVShowKind::MarkedCards:
        // "all" and "marked" mean something only before "cards" here, so a line that stops after
        // either word, or goes on with another, fails to parse.
        if (!NextIs(point, { "cards", "cds" }))
            return QVCommandParseFail(point, kQVParseErrorShowObject);
        m_kind = kind;
        return kQVParseNormal;
    case QVShowKind::Background:
    case QVShowKind::Cards:
        // "card picture" and "card window"; otherwise the word begins an
        // object.
        if (NextIs(point, { "picture" })) {
            m_kind = QVShowKind::Picture;
            return kQVParseNormal;
        }
        if (NextIs(point, { "window" })) {
            m_kind = QVShowKind::Tool;
            return kQVParseNormal;
        }
        // NextIs has put back the word it rejected, and this puts back "card" or "background" as
        // well, because the chunk parser needs that word to know the object's type.
        point.Backup();
        return ParseObject(point);
    case QVShowKind::Window:
        point.Backup();
        return ParseObject(point);
    case QVShowKind::Groups:
        m_kind = kind;
        return kQVParseNormal;
    case QVShowKind::Picture:
        // The kind is set before ParseObject runs, since ParseObject tests it to stop after the
        // chunk and leave out the "at" and effect clauses.
        m_kind = kind;
        NextIs(point, { "of", "on" });
        return ParseObject(point);
    default:
        m_kind = kind;
        SkipTableWords(point);
        return ParseAt(point);
    }
}

// object ["at" point | "card" | "cards"] [effect]
QVParseResult QVShowStatement::ParseObject(QVScriptPoint& point)
{
    // A count is read as a chunk as well, because the word that tells it from an object comes
    // after it. In "show 5 cards" the 5 becomes m_object, the word "cards" then changes m_kind to
    // Cards, and Exec evaluates m_object to the number 5 instead of resolving it.
    m_object = ParseChunk(point);
    if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorShowObject);
    if (m_kind == QVShowKind::Picture) return kQVParseNormal;
    if (NextIs(point, { "at" })) {
        // The comma list form is needed for a point written as two numbers, as in "at 10,20",
        // where the comma belongs to the operand.
        if (point.ParseExpression(kQVExpressionCommaList, m_at.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorShowAt);
    } else if (NextIs(point, { "card", "cards", "cd", "cds" })) {
        m_kind = QVShowKind::Cards;
    }
    if (!QVVisualEffectClauseFollows(point)) return kQVParseNormal;
    return QVVisualEffectClauseParse(point, kQVParseErrorShowEffect, m_effect);
}

// ["at" point]
QVParseResult QVShowStatement::ParseAt(QVScriptPoint& point)
{
    if (!NextIs(point, { "at" })) return kQVParseNormal;
    if (point.ParseExpression(kQVExpressionCommaList, m_at.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorShowAt);
    return kQVParseNormal;
}

void QVShowStatement::Exec(QVExecContext& context)
{
    // The position is recorded before any step that can throw.
    context.SetPosition(GetLine(), GetColumn());
    switch (m_kind) {
    case QVShowKind::AllCards:
        QVInterfaceExecShowAllCards(context);
        break;
    case QVShowKind::MarkedCards:
        QVInterfaceExecShowMarkedCards(context);
        break;
    case QVShowKind::Cards: {
        uint32_t count = 0;
        // Parse sets Cards only after a chunk has been read, so this guards a statement whose
        // operand was never filled in.
        if (m_object == nullptr) {
            context.Throw(kQVExecErrorShowCount);
            return;
        }
        QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_object, kQVExecErrorShowCount, count));
        QVInterfaceExecShowCards(context, count);
        break;
    }
    case QVShowKind::Object: {
        QVObject* object = nullptr;
        uint32_t part = 0;
        QV_TRY_EXEC(Resolve(context, m_object, kQVExecErrorShowObject, object, part));
        QVPoint at { 0, 0 };
        // The point is evaluated after the object is resolved, so when both are bad the object's
        // error is the one thrown.
        if (m_at != nullptr) {
            QVExecPoint value { 0, 0 };
            QV_TRY_EXEC(context.EvalExprAsPoint(m_at, kQVExecErrorShowAt, value));
            at = { value.x, value.y };
        }
        if (m_effect != nullptr) {
            // Its failures (543, 240) are its own.
            QVInterfaceExecShowObjectWithEffect(
                context, object, part, m_at != nullptr ? &at : nullptr, *m_effect);
            if (context.HasError()) return;
            break;
        }
        // A null pointer tells the command that no place was given, which differs from the point
        // 0,0 that "at" is initialised with.
        QVInterfaceExecShowObject(context, object, part, m_at != nullptr ? &at : nullptr);
        // The plain form adds the statement's own error after the command's, unlike the effect
        // form above. Control still reaches the end of the method, where the error test keeps the
        // status from being set to normal.
        if (context.HasError()) context.Throw(kQVExecErrorShowObject);
        break;
    }
    case QVShowKind::Groups:
        QVInterfaceExecShowGroups(context);
        break;
    case QVShowKind::MenuBar:
        QVInterfaceExecShowMenuBar(context);
        break;
    case QVShowKind::TaskBar:
        QVInterfaceExecShowTaskBar(context);
        break;
    case QVShowKind::MessageBox:
        QVInterfaceExecShowMessageBox(context);
        break;
    default:
        // Pictures, windows, tools, breaks and title bars show nothing here.
        break;
    }
    // Several cases above break without looking at the command's outcome, so the test here keeps
    // an error they left from being covered by a normal status.
    if (!context.HasError()) context.SetStatus(kQVExecStatusNormal);
}

// The result is a bracketed form with the kind's number first: "show menubar" has kind 8 and no
// operand, and gives "(show 8)".
void QVShowStatement::Dump(std::string& r_out) const
{
    r_out += "(show ";
    DumpKind(r_out, m_kind);
    DumpOperand(r_out, m_object);
    if (m_at != nullptr) r_out += " at";
    DumpOperand(r_out, m_at);
    if (m_effect != nullptr) r_out += " with effect";
    r_out += ")";
}

// hide

QVHideStatement::~QVHideStatement()
{
    QVExpressionDelete(m_object);
}

// Uses the same keyword table as "show" but takes no "at" clause and no count of cards. Words
// without a case of their own, "all" and "marked" among them, go to the default branch.
QVParseResult QVHideStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    bool ended = false;
    const QVKeywordEntry* entry = NextEntry(point, kQVKeywordTableShow, ended);
    if (ended) return QVCommandParseFail(point, kQVParseErrorHideObject);
    if (entry == nullptr) return ParseObject(point);
    auto kind = static_cast<QVShowKind>(entry->id);
    switch (kind) {
    case QVShowKind::Background:
    case QVShowKind::Cards:
        // "card cards" as the old scripts wrote it, or "card picture".
        if (NextIs(point, { "cards", "cds", "picture" })) {
            // These forms are accepted so that the script parses; Exec has no case for Picture or
            // Tool, so they end with a normal status and hide nothing.
            m_kind = QVShowKind::Picture;
            return kQVParseNormal;
        }
        if (NextIs(point, { "window" })) {
            m_kind = QVShowKind::Tool;
            return kQVParseNormal;
        }
        // Puts the type word back, after NextIs has put back the one that followed it, so that the
        // chunk parser sees the whole object.
        point.Backup();
        return ParseObject(point);
    case QVShowKind::Window:
        point.Backup();
        return ParseObject(point);
    case QVShowKind::Groups:
        m_kind = kind;
        return kQVParseNormal;
    case QVShowKind::Picture:
        m_kind = kind;
        NextIs(point, { "of", "on" });
        return ParseObject(point);
    default:
        m_kind = kind;
        SkipTableWords(point);
        return kQVParseNormal;
    }
}

// object [effect]
QVParseResult QVHideStatement::ParseObject(QVScriptPoint& point)
{
    // With the "picture of" form m_kind is already Picture, and parsing stops after the chunk: an
    // effect is read only when an object is to be hidden.
    m_object = ParseChunk(point);
    if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorHideObject);
    if (m_kind == QVShowKind::Picture || !QVVisualEffectClauseFollows(point)) return kQVParseNormal;
    return QVVisualEffectClauseParse(point, kQVParseErrorHideEffect, m_effect);
}

void QVHideStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    switch (m_kind) {
    case QVShowKind::Object: {
        QVObject* object = nullptr;
        uint32_t part = 0;
        // The object is resolved before the effect is considered, so a missing object gives the
        // same error with or without an effect.
        QV_TRY_EXEC(Resolve(context, m_object, kQVExecErrorHideObject, object, part));
        if (m_effect != nullptr) {
            // Its failures (245, 240) are its own.
            QVInterfaceExecHideObjectWithEffect(context, object, part, *m_effect);
            if (context.HasError()) return;
            break;
        }
        QVInterfaceExecHideObject(context, object, part);
        if (context.HasError()) {
            // Adds the statement's error after the command's, and returns at once because the end
            // of the method sets a normal status without a test.
            context.Throw(kQVExecErrorHideObject);
            return;
        }
        break;
    }
    case QVShowKind::Groups:
        QVInterfaceExecHideGroups(context);
        break;
    case QVShowKind::MenuBar:
        QVInterfaceExecHideMenuBar(context);
        break;
    case QVShowKind::TaskBar:
        QVInterfaceExecHideTaskBar(context);
        break;
    case QVShowKind::MessageBox:
        QVInterfaceExecHideMessageBox(context);
        break;
    default:
        break;
    }
    context.SetStatus(kQVExecStatusNormal);
}

void QVHideStatement::Dump(std::string& r_out) const
{
    r_out += "(hide ";
    DumpKind(r_out, m_kind);
    DumpOperand(r_out, m_object);
    if (m_effect != nullptr) r_out += " with effect";
    r_out += ")";
}

// save

QVSaveStatement::~QVSaveStatement()
{
    // Only the stack chunk needs deleting by hand; the file and format expressions sit in
    // QVAutoExpression members.
    QVExpressionDelete(m_stack);
}

// stack ["as" file] ["with" ("newest" "format" | "format" text)]
QVParseResult QVSaveStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    m_stack = ParseChunk(point);
    if (m_stack == nullptr) return QVCommandParseFail(point, kQVParseErrorSaveStack);
    // The "as" test comes first in the condition, so without that word no expression is parsed and
    // m_file stays null.
    if (NextIs(point, { "as" })
        && point.ParseExpression(kQVExpressionWhole, m_file.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSaveFile);
    if (!NextIs(point, { "with" })) return kQVParseNormal;
    // "newest" must be tried before "format", since it takes "format" as its second word and has
    // no expression after it. A parsed statement therefore never has both m_newestFormat and
    // m_format set.
    if (NextIs(point, { "newest" })) {
        if (!NextIs(point, { "format" })) return QVCommandParseFail(point, kQVParseErrorSaveWith);
        m_newestFormat = true;
        return kQVParseNormal;
    }
    if (!NextIs(point, { "format" })
        || point.ParseExpression(kQVExpressionWhole, m_format.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSaveWith);
    return kQVParseNormal;
}

void QVSaveStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* stack = nullptr;
    // Nothing is evaluated or saved until the operand has proved to be a stack; the two codes
    // separate a missing object from one of the wrong type.
    QV_TRY_EXEC(
        ResolveStack(context, m_stack, kQVExecErrorSaveObject, kQVExecErrorSaveNotStack, stack));
    // The string stays unset when there is no "as" clause, and the save command receives it in
    // that state. The format below works the same way.
    QVAutoString file;
    if (m_file != nullptr && !context.EvalExprAsString(m_file, kQVExecErrorSaveFile, file.Out()))
        return;
    QVAutoString format;
    if (m_format != nullptr
        && !context.EvalExprAsString(m_format, kQVExecErrorSaveFormat, format.Out()))
        return;
    QVInterfaceExecSaveStack(context, stack, file, format, m_newestFormat);
    // The save command reports failure through the context, so the status is set to normal only
    // when no error was left there.
    if (!context.HasError()) context.SetStatus(kQVExecStatusNormal);
}

void QVSaveStatement::Dump(std::string& r_out) const
{
    r_out += "(save";
    DumpOperand(r_out, m_stack);
    if (m_file != nullptr) r_out += " as";
    DumpOperand(r_out, m_file);
    if (m_newestFormat) r_out += " newest";
    if (m_format != nullptr) r_out += " format";
    DumpOperand(r_out, m_format);
    r_out += ")";
}

// compact

QVCompactStatement::~QVCompactStatement()
{
    QVExpressionDelete(m_stack);
}

// The stack is required: an empty operand makes ParseChunk fail, and the statement with it.
QVParseResult QVCompactStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    m_stack = ParseChunk(point);
    if (m_stack == nullptr) return QVCommandParseFail(point, kQVParseErrorCompactStack);
    return kQVParseNormal;
}

void QVCompactStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* stack = nullptr;
    // The type check must come before the command, which is handed the object as a stack.
    QV_TRY_EXEC(ResolveStack(
        context, m_stack, kQVExecErrorCompactObject, kQVExecErrorCompactNotStack, stack));
    QVEngineExecCompactStack(context, stack);
    context.SetStatus(kQVExecStatusNormal);
}

void QVCompactStatement::Dump(std::string& r_out) const
{
    r_out += "(compact";
    DumpOperand(r_out, m_stack);
    r_out += ")";
}

// select

QVSelectStatement::~QVSelectStatement()
{
    // The list is a chain of chunks linked through GetNext, so it needs the chain delete and not
    // the single one used for lone operands.
    QVChunkChainDelete(m_list);
}

QVParseResult QVSelectStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // "the" is optional and is skipped before the first token is examined, so "select the text of"
    // and "select text of" take the same path.
    point.SkipWord({ "the" });
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSelectOperand);
    if (point.TokenIs("text")) {
        m_text = true;
    } else if (point.TokenIs("empty")) {
        // Returning with m_list null is what marks "select empty" for Exec and Dump. The other
        // forms can't be mistaken for it, because Parse fails when they leave the list null.
        return kQVParseNormal;
    } else if (point.TokenIs("before") || point.TokenIs("after")) {
        m_preposition = point.TokenIs("before") ? kPrepositionBefore : kPrepositionAfter;
        // "text" after the preposition is optional and isn't recorded in m_text; the preposition
        // alone is enough to choose the text form in Exec.
        NextIs(point, { "text" });
    } else {
        // The token belongs to the object list, so it goes back before the list is parsed.
        point.Backup();
    }
    NextIs(point, { "of", "on" });
    if (QVStatementParseObjectList(point, kQVChunkDestination, m_list) != kQVParseNormal
        || m_list == nullptr)
        return QVCommandParseFail(point, kQVParseErrorSelectList);
    return kQVParseNormal;
}

void QVSelectStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    if (m_list == nullptr) {
        QVInterfaceExecSelectEmpty(context);
        context.SetStatus(kQVExecStatusNormal);
        return;
    }
    // Text is selected when the words ask for it or when the chunk itself reaches into text.
    // "select before text of field 1" qualifies by its preposition, 4, and "select word 2 of field
    // 1" by its text parts, with the preposition still 3, for none. A text form works on the first
    // chunk of the list.
    bool text_form = m_text || m_preposition != kNoPreposition || m_list->HasTextParts();
    if (text_form || m_list->GetNext() == nullptr) {
        QVObject* object = nullptr;
        uint32_t part = 0;
        QV_TRY_EXEC(Resolve(context, m_list, kQVExecErrorSelectObject, object, part));
        if (text_form) {
            if (!m_list->HasTextParts()) {
                // With no text parts the flag true asks for the object's whole text, and the two
                // zeros are only placeholders for a range.
                QVInterfaceExecSelectText(context, object, m_preposition, true, 0, 0);
            } else {
                QVObjectChunkRef ref;
                if (!m_list->MarkObjectText(context, kQVChunkMarkPlain, ref)) {
                    // Marking can fail without throwing, so an error is supplied here only when
                    // none is present; one already thrown is kept as it is.
                    if (!context.HasError()) context.Throw(kQVExecErrorSelectObject);
                    return;
                }
                // The range goes with ref.object, the object the mark was made in, so that one is
                // passed on and not the object resolved above.
                QVInterfaceExecSelectText(
                    context, ref.object, m_preposition, false, ref.mark.start, ref.mark.finish);
            }
            if (!context.HasError()) context.SetStatus(kQVExecStatusNormal);
            return;
        }
        QVInterfaceExecSelectObjects(context, &object, 1);
    } else {
        // The objects are gathered first and selected in one call. If a later chunk doesn't
        // resolve, Exec returns before the selection is touched.
        std::vector<QVObject*> objects;
        for (QVChunk* chunk = m_list; chunk != nullptr; chunk = chunk->GetNext()) {
            QVObject* object = nullptr;
            uint32_t part = 0;
            QV_TRY_EXEC(Resolve(context, chunk, kQVExecErrorSelectObject, object, part));
            objects.push_back(object);
        }
        QVInterfaceExecSelectObjects(context, objects.data(), uint32_t(objects.size()));
    }
    if (!context.HasError()) context.SetStatus(kQVExecStatusNormal);
}

// For the form with a preposition and no "text" operand, only " before" or " after" is written,
// since m_text is false then.
void QVSelectStatement::Dump(std::string& r_out) const
{
    r_out += "(select";
    if (m_text) r_out += " text";
    if (m_preposition != kNoPreposition)
        r_out += m_preposition == kPrepositionBefore ? " before" : " after";
    if (m_list == nullptr) r_out += " empty";
    DumpList(r_out, m_list);
    r_out += ")";
}

// enable, disable, hilite and unhilite

QVEnableStatement::~QVEnableStatement()
{
    QVChunkChainDelete(m_list);
}

// All the statements of the family parse alike; what sets them apart at run time is the keyword,
// m_propertyId and m_value.
QVParseResult QVEnableStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (QVStatementParseObjectList(point, 0, m_list) != kQVParseNormal || m_list == nullptr)
        return QVCommandParseFail(point, kQVParseErrorEnableList);
    return kQVParseNormal;
}

// Every chunk of the list: all of them are resolved before any is changed,
// so that a list naming a missing object changes nothing.
void QVEnableStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    struct Target {
        QVObject* object;
        uint32_t part;
        // A menu item: where its line starts in the button's menu text.
        bool item;
        uint32_t line_start;
    };
    std::vector<Target> targets;
    for (QVChunk* chunk = m_list; chunk != nullptr; chunk = chunk->GetNext()) {
        Target target { nullptr, 0, false, 0 };
        QV_TRY_EXEC(Resolve(context, chunk, kQVExecErrorEnableObject, target.object, target.part));
        if (chunk->IsTextChunk()) {
            // A chunk of a button's text names one of its menu items; a
            // chunk of any other object's text names nothing to set.
            QVObjectChunkRef ref;
            // The type is tested first, so text is marked only in a button; either failure gives
            // the same error, and no target has been changed yet.
            if (target.object->GetType() != kQVObjectTypeButton
                || !chunk->MarkObjectText(context, kQVChunkMarkPlain, ref)) {
                context.Throw(kQVExecErrorEnableObject);
                return;
            }
            target.item = true;
            // The chunk may start in the middle of a menu line, so its start is turned into the
            // start of that line, which is how the menu command finds the item.
            target.line_start = QVInterfaceMenuLineStart(*ref.object, ref.mark.start);
        }
        targets.push_back(target);
    }
    for (const Target& target : targets) {
        if (target.item) {
            QVInterfaceExecEditMenuItem(
                context, target.object, target.line_start, m_propertyId, m_value);
            // A menu item is changed through the button's text, so the object flag must be left
            // alone; going on would set the property on the whole button.
            continue;
        }
        // A refusal ends the loop at this target. The targets before it have been set by then,
        // since only resolving is done ahead for the whole list.
        if (!QVInterfaceExecSetObjectFlag(
                context, target.object, target.part, m_propertyId, m_value)) {
            context.Throw(kQVExecErrorEnableObject);
            return;
        }
    }
    context.SetStatus(kQVExecStatusNormal);
}

void QVEnableStatement::Dump(std::string& r_out) const
{
    r_out += "(";
    r_out += GetKeyword();
    DumpList(r_out, m_list);
    r_out += ")";
}

// define and undefine

QVDefineStatement::~QVDefineStatement()
{
    QVExpressionDelete(m_object);
}

// name ["of" | "on"] object: the name a plain word that no expression
// keyword takes.
QVParseResult QVDefineStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord)
        return QVCommandParseFail(point, kQVParseErrorDefineName);
    const QVKeywordEntry* entry = nullptr;
    // A successful lookup is the failure here: a name that is also a word of the factor table
    // would be read as that word in an expression.
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorDefineName);
    NextIs(point, { "of", "on" });
    m_object = ParseChunk(point);
    if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorDefineObject);
    return kQVParseNormal;
}

// The object chunk is not resolved when the statement runs, so one that names nothing raises no
// error.
void QVDefineStatement::Exec(QVExecContext& context)
{
    context.SetStatus(kQVExecStatusNormal);
}

// The image commands. No image is active for editing until images can be
// edited, so the forms without an image change nothing.

namespace {

// ["image" | "img" chunk]: read only when the next word names an image.
bool ParseImageChunk(QVScriptPoint& point, QVChunk*& r_image, uint32_t error)
{
    QVTokenType type;
    // Finding no image is a success with r_image left null, even at the end of the line; the
    // caller's next expression then reports the missing operand. False means that an image was
    // begun and couldn't be parsed, and that the error has already been reported.
    if (point.NextToken(type) != kQVParseNormal) return true;
    bool image = point.TokenIs("image") || point.TokenIs("img");
    // Goes back in both cases: the chunk parser needs the word "image", and without an image the
    // token begins the next operand.
    point.Backup();
    if (!image) return true;
    r_image = ParseChunk(point);
    if (r_image != nullptr) return true;
    QVCommandParseFail(point, error);
    return false;
}

// Success guarantees an image, which is what lets the callers cast the object to QVImage without
// another test.
bool ResolveImage(
    QVExecContext& context, QVChunk* chunk, uint32_t error, uint32_t type_error, QVObject*& r_image)
{
    uint32_t part = 0;
    if (!Resolve(context, chunk, error, r_image, part)) return false;
    if (r_image->GetType() == kQVObjectTypeImage) return true;
    context.Throw(type_error);
    return false;
}

// The direction word of "flip", or 0.
uint32_t FlipDirection(QVScriptPoint& point)
{
    const QVKeywordEntry* entry = nullptr;
    // Looks up the token already read and neither advances nor puts it back. The caller must have
    // called NextToken first, and must back up itself if the word may be something else.
    if (point.LookupKeyword(kQVKeywordTableFlip, entry) != kQVParseNormal) return 0;
    return entry->id;
}

constexpr int32_t kDegreesInTurn = 360;

// The image painted on last while it is still being edited; null.
QVImage* PaintedImage()
{
    QVObject* object = QVImagePaintStateGet().painted_image.GetObject();
    // The type is checked before the cast, since the paint state gives a plain object that may be
    // null or of another type.
    auto* image = object != nullptr && object->GetType() == kQVObjectTypeImage
        ? static_cast<QVImage*>(object)
        : nullptr;
    return image != nullptr && image->IsBeingEdited() ? image : nullptr;
}

} // namespace

QVCropStatement::~QVCropStatement()
{
    QVExpressionDelete(m_image);
}

QVParseResult QVCropStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Leaves the method if an image chunk was begun and failed to parse; its error has been
    // reported by then.
    QV_TRY_PARSE(ParseImageChunk(point, m_image, kQVParseErrorCropImage));
    NextIs(point, { "to" });
    if (point.ParseExpression(kQVExpressionCommaList, m_rect.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCropRect);
    return kQVParseNormal;
}

void QVCropStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* image = nullptr;
    if (m_image != nullptr
        && !ResolveImage(context, m_image, kQVExecErrorCropImage, kQVExecErrorCropImage, image))
        return;
    QVExecRectangle rect { 0, 0, 0, 0 };
    // The rectangle is evaluated even when no image was named, so a bad one is an error in both
    // forms.
    QV_TRY_EXEC(context.EvalExprAsRectangle(m_rect, kQVExecErrorCropRect, rect));
    if (image != nullptr) {
        auto* target = static_cast<QVImage*>(image);
        // An image that shows a file has no pixels of its own to cut.
        QVStringRef file = target->GetFileName();
        if (file != nullptr && !QVStringIsEmpty(file)) {
            context.Throw(kQVExecErrorCropImage);
            return;
        }
        const QVRectangle area { rect.left, rect.top, rect.width, rect.height };
        target->Crop(&area);
    }
    context.SetStatus(kQVExecStatusNormal);
}

QVFlipStatement::~QVFlipStatement()
{
    QVExpressionDelete(m_image);
}

// direction | image direction
QVParseResult QVFlipStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFlipImage);
    // The first word is tried as a direction before anything else. "flip vertical" gives 2 here
    // and leaves m_image null; in "flip image 1 vertical" the word "image" gives 0, goes back and
    // is parsed as a chunk, and the direction is read after it.
    m_direction = FlipDirection(point);
    if (m_direction != 0) return kQVParseNormal;
    point.Backup();
    m_image = ParseChunk(point);
    if (m_image == nullptr) return QVCommandParseFail(point, kQVParseErrorFlipImage);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFlipDirection);
    m_direction = FlipDirection(point);
    // Zero is no direction, so Parse never succeeds with m_direction 0, and Exec can treat
    // whatever isn't 1 as vertical.
    if (m_direction == 0) return QVCommandParseFail(point, kQVParseErrorFlipDirection);
    return kQVParseNormal;
}

void QVFlipStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* image = nullptr;
    if (m_image != nullptr
        && !ResolveImage(context, m_image, kQVExecErrorFlipObject, kQVExecErrorFlipImage, image))
        return;
    const bool horizontal = m_direction == 1;
    if (image != nullptr) {
        auto* target = static_cast<QVImage*>(image);
        QVImageRep* rep = target->GetRep();
        // The representation is tested for null before its type is read; an image with none takes
        // this path with the files and drawings.
        if ((target->GetFlags() & kQVImageFlagFile) != 0 || rep == nullptr
            || rep->GetType() == kQVImageRepTypeDrawing) {
            // An image that shows a file (or a drawing) flips as it is drawn.
            if (!target->Flip(horizontal)) {
                context.ThrowOutOfMemory();
                return;
            }
        } else {
            // Its pixels flip as a selection of the whole picture, the tool
            // in force staying.
            const uint32_t tool = g_properties.tool;
            // The order matters: the selection must exist before it is flipped, the saved tool
            // goes back before the commit, and the commit ends the edit.
            target->SelectAll();
            target->FlipSelection(horizontal);
            g_properties.tool = tool;
            target->CommitSelection();
        }
    }
    // The image being painted flips too (once, when it is the one named).
    QVImage* active = PaintedImage();
    // Flipping the same image twice would undo the flip, so the named image is left out. The
    // painted image is looked up only now, after the edit above, which may have changed the paint
    // state.
    if (active != nullptr && active != image) {
        if ((active->GetFlags() & kQVImageFlagFile) != 0) {
            context.Throw(kQVExecErrorFlipImage);
            return;
        }
        active->FlipSelection(horizontal);
    }
    context.SetStatus(kQVExecStatusNormal);
}

QVRotateStatement::~QVRotateStatement()
{
    QVExpressionDelete(m_image);
}

QVParseResult QVRotateStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QV_TRY_PARSE(ParseImageChunk(point, m_image, kQVParseErrorRotateImage));
    NextIs(point, { "by" });
    if (point.ParseExpression(kQVExpressionWhole, m_angle.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRotateAngle);
    return kQVParseNormal;
}

void QVRotateStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* image = nullptr;
    if (m_image != nullptr
        && !ResolveImage(context, m_image, kQVExecErrorRotateImage, kQVExecErrorRotateImage, image))
        return;
    int32_t angle = 0;
    QV_TRY_EXEC(context.EvalExprAsInteger(m_angle, kQVExecErrorRotateAngle, angle));
    // Brings the angle into 0 to 359. The remainder keeps the sign of the dividend, so -90 stays
    // -90 and becomes 270 by the addition below, while 450 becomes 90 and 720 becomes 0, which
    // rotates nothing.
    angle %= kDegreesInTurn;
    if (angle < 0) angle += kDegreesInTurn;
    if (angle != 0) {
        // A named image takes precedence over the one being painted. Target can be null only when
        // no image was named, so the file test checks image first, and the rotation checks target
        // again.
        auto* target = image != nullptr ? static_cast<QVImage*>(image) : PaintedImage();
        if (image != nullptr && (target->GetFlags() & kQVImageFlagFile) != 0) {
            context.Throw(kQVExecErrorRotateImage);
            return;
        }
        if (target != nullptr) target->RotateSelection(angle);
    }
    context.SetStatus(kQVExecStatusNormal);
}

QVRevertStatement::~QVRevertStatement()
{
    QVExpressionDelete(m_stack);
}

QVParseResult QVRevertStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // A bare "revert" is valid and leaves m_stack null, so the end of the statement must be tested
    // before ParseChunk, which would fail on it.
    if (point.AtStatementEnd()) return kQVParseNormal;
    m_stack = ParseChunk(point);
    if (m_stack == nullptr) return QVCommandParseFail(point, kQVParseErrorRevertStack);
    return kQVParseNormal;
}

void QVRevertStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* stack = nullptr;
    // An operand that names no object throws the same code as in "save"; one that is no stack has
    // a code of its own.
    if (m_stack != nullptr
        && !ResolveStack(
            context, m_stack, kQVExecErrorSaveObject, kQVExecErrorRevertNotStack, stack))
        return;
    // Stack is null when none was named, which leaves the choice of stack to the command. The
    // status is not set here either, so the command's own outcome stands.
    QVInterfaceRevertStack(context, stack);
}
