// "answer" and "ask": the forms each takes, the evaluation of their operands
// and the dialog they run. The printer and page-setup forms go to the
// printing operations; the effect and record forms are not read.

#include "QVDialogStatements.h"

#include "QVCommandParsing.h"
#include "QVDialogs.h"
#include "QVPrinting.h"
#include "QVErrorNumbers.h"

#include "QVExpression.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVExecContext.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

namespace {

// Parses one operand into the caller's pointer. On failure the partly built expression is deleted
// and the pointer cleared, so the member or local that owns it does not delete it a second time.
bool ParseOperand(QVScriptPoint& point, QVExpressionOptions options, QVExpression*& r_expression)
{
    if (point.ParseExpression(options, r_expression) == kQVParseNormal) return true;
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    return false;
}

// The dialog word the next token is, or null (the token is then put back).
const QVKeywordEntry* NextDialogWord(QVScriptPoint& point)
{
    QVTokenType type;
    // When no token can be read there is nothing to put back, so this path returns without Backup.
    if (point.NextToken(type) != kQVParseNormal) return nullptr;
    const QVKeywordEntry* entry = nullptr;
    // The table is consulted for word tokens alone; a quoted string or other token goes straight
    // to Backup and is left for the prompt.
    if (type == kQVTokenTypeWord && point.LookupKeyword(kQVKeywordTableDialog, entry) == kQVParseNormal)
        return entry;
    point.Backup();
    return nullptr;
}

// The strings of an evaluation, released when it goes.
struct Held {
    // One owned reference for each entry. Null entries are allowed, so callers can hand over the
    // results of an evaluation that stopped half way. The many early returns in the Exec methods
    // rely on this for their cleanup.
    std::vector<QVStringRef> values;
    ~Held()
    {
        for (QVStringRef value : values)
            if (value != nullptr) QVValueRelease(value);
    }
    // Hands the value back so that a caller can store and hold it in one expression, as
    // ResolveDefault does.
    QVStringRef Take(QVStringRef value)
    {
        values.push_back(value);
        return value;
    }
};

// Evaluates an optional operand as a string; null when absent.
bool Eval(QVExecContext& context, QVExpression* expression, uint32_t error, Held& held, QVStringRef& r_value)
{
    r_value = nullptr;
    // An absent operand is a success with a null value, so callers must test the value itself to
    // tell absent from empty.
    if (expression == nullptr) return true;
    if (!context.EvalExprAsString(expression, error, r_value)) return false;
    held.Take(r_value);
    return true;
}

// A default path naming a folder ("/" in it) is resolved to a full path.
bool ResolveDefault(QVExecContext& context, Held& held, QVStringRef& x_path)
{
    // A missing path, or one without a slash, passes unchanged: "notes.txt" stays as it is, while
    // "docs/notes.txt" is resolved.
    if (x_path == nullptr) return true;
    bool has_slash = false;
    for (uint32_t index = 0; index < QVStringGetLength(x_path) && !has_slash; ++index)
        has_slash = QVStringGetCharAtIndex(x_path, index) == '/';
    if (!has_slash) return true;
    QVStringRef resolved = nullptr;
    if (!QVServicesResolvePath(x_path, resolved)) {
        context.Throw(kQVExecErrorFailed);
        return false;
    }
    // The old path is not released here: it is already in held, and the resolved one joins it, so
    // both go when the statement ends.
    x_path = held.Take(resolved);
    return true;
}

} // namespace

QVDialogStatement::~QVDialogStatement()
{
    // The types are raw pointers, unlike the title, prompt, default and filter, so they must be
    // deleted by hand.
    for (QVExpression* type : m_types) QVExpressionDelete(type);
}

// Reads the ending that the forms share. The order is fixed, title first and then sheet, and both
// parts are optional; words after "as sheet" are left unread.
QVParseResult QVDialogStatement::ParseEnding(QVScriptPoint& point)
{
    if (point.SkipWord("titled") && !ParseOperand(point, kQVExpressionWhole, m_title.Out()))
        return QVCommandParseFail(point, kQVParseErrorDialogTitle);
    if (point.SkipWord("as")) {
        // Once "as" has been read, "sheet" must follow; there is no going back to treat "as" as
        // something else.
        if (!point.SkipWord("sheet")) return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
        m_sheet = true;
    }
    return kQVParseNormal;
}

// Reads at most two "with" clauses. The first may be a default path, a filter or a list of types;
// a second is looked for just when the first gave a default. So a script can write: with "/tmp"
// with type "Text". A filter or type list ends the clauses at once.
QVParseResult QVDialogStatement::ParseFileClauses(QVScriptPoint& point, bool allow_of_type, uint32_t error)
{
    auto types = [&]() {
        do {
            QVExpression* type = nullptr;
            // A single factor stops before "or", which leaves that word for the loop to read as
            // the separator between types.
            if (!ParseOperand(point, kQVExpressionSingleFactor, type))
                return QVCommandParseFail(point, error);
            // Added after a successful parse, so the list holds complete expressions, and those
            // read before a later failure are deleted by the destructor.
            m_types.push_back(type);
        } while (point.SkipWord("or") && point.SkipWord({ "type", "types" }));
        return kQVParseNormal;
    };
    // The "of type" operand goes into the filter, the same place as "with filter", and not into
    // the list of types.
    auto of_type = [&]() {
        if (!point.SkipWord("type")) return QVCommandParseFail(point, error);
        return ParseOperand(point, kQVExpressionWhole, m_filter.Out())
            ? kQVParseNormal
            : QVCommandParseFail(point, error);
    };
    if (point.SkipWord("with")) {
        if (point.SkipWord("filter"))
            return ParseOperand(point, kQVExpressionWhole, m_filter.Out())
                ? kQVParseNormal
                : QVCommandParseFail(point, error);
        if (point.SkipWord("type")) return types();
        // Neither "filter" nor "type" followed, so what comes after "with" is the default path.
        if (!ParseOperand(point, kQVExpressionWhole, m_default.Out()))
            return QVCommandParseFail(point, error);
    }
    if (point.SkipWord("with")) {
        if (point.SkipWord("filter"))
            return ParseOperand(point, kQVExpressionWhole, m_filter.Out())
                ? kQVParseNormal
                : QVCommandParseFail(point, error);
        if (point.SkipWord("type")) return types();
        // The default has been given by now, so a second "with" that brings neither a filter nor
        // types is an error.
        return QVCommandParseFail(point, error);
    }
    // Reached when there was no clause or just a default. Callers that do not allow "of type"
    // leave the "of" unread.
    if (allow_of_type && point.SkipWord("of")) return of_type();
    return kQVParseNormal;
}

bool QVDialogStatement::EvalTitle(QVExecContext& context, QVStringRef& r_title)
{
    r_title = nullptr;
    if (m_title == nullptr) {
        // The shared empty string is retained so that the caller owns one reference in either case
        // and can release the title without asking where it came from.
        r_title = QVValueRetain(kQVEmptyString);
        return true;
    }
    return context.EvalExprAsString(m_title, kQVExecErrorDialogTitle, r_title);
}

bool QVDialogStatement::EvalFileOperands(QVExecContext& context, QVStringRef (&r_values)[4])
{
    // The slots are cleared before anything can fail, because the callers put all four into their
    // Held even when this returns false.
    for (QVStringRef& value : r_values) value = nullptr;
    // The order here fixes the slots: 0 the prompt, 1 the default, 2 the filter. Slot 3 is for the
    // types. An absent operand leaves its slot null.
    QVExpression* operands[] = { m_prompt, m_default, m_filter };
    for (uint32_t index = 0; index < 3; ++index)
        if (operands[index] != nullptr
            && !context.EvalExprAsString(operands[index], kQVExecErrorFileOperand, r_values[index]))
            return false;
    // Without types, slot 3 stays null rather than becoming an empty string.
    if (m_types.empty()) return true;
    if (!QVStringCreateMutable(0, &r_values[3])) return false;
    for (size_t index = 0; index < m_types.size(); ++index) {
        QVStringRef type = nullptr;
        if (!context.EvalExprAsString(m_types[index], kQVExecErrorFileOperand, type)) return false;
        // The line feed goes before each type but the first, so the types "a" and "b" give "a", a
        // line feed and "b", with none at the end.
        bool appended = (index == 0 || QVStringAppendNativeChar(r_values[3], '\n')) && QVStringAppend(r_values[3], type);
        // Released before the append is checked, so the failing path does not leak the type.
        QVValueRelease(type);
        if (!appended) return false;
    }
    return true;
}

QVAnswerStatement::~QVAnswerStatement()
{
    // The buttons are raw pointers of this class, so the base destructor does not cover them.
    for (QVExpression* button : m_buttons) QVExpressionDelete(button);
}

// Picks the form by the first dialog word. The special forms read their own operands and return
// from the switch; everything else falls through to the message form, which needs a prompt and may
// list buttons.
QVParseResult QVAnswerStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    const QVKeywordEntry* word = NextDialogWord(point);
    uint32_t id = word != nullptr ? word->id : kQVDialogTypePlain;
    switch (word != nullptr ? id : kQVDialogTypePlain) {
    case kQVDialogTypePage:
        if (!point.SkipWord("setup")) return QVCommandParseFail(point, kQVParseErrorSetupMissing);
        // The stored type is the page-setup one and not the id of the word "page", as Exec
        // switches on it.
        m_type = kQVDialogTypePageSetup;
        return ParseEnding(point);
    case kQVDialogTypePrinter:
        m_type = id;
        return ParseEnding(point);
    case kQVDialogTypeEffect:
    case kQVDialogTypeRecord:
        // These two forms are refused at parse time, before any operand is read.
        return QVParseNotImplemented(point);
    case kQVDialogTypeColor:
        m_type = id;
        if (point.SkipWord("with") && !ParseOperand(point, kQVExpressionWhole, m_default.Out()))
            return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
        return ParseEnding(point);
    case kQVDialogTypeFile:
    case kQVDialogTypeFiles:
        m_type = id;
        if (!ParseOperand(point, kQVExpressionWhole, m_prompt.Out()))
            return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
        // The true lets "answer file" take an "of type" clause, which "ask file" does not.
        QV_TRY_PARSE(ParseFileClauses(point, true, kQVParseErrorAnswerOperand));
        return ParseEnding(point);
    case kQVDialogTypeFolder:
        m_type = id;
        if (!ParseOperand(point, kQVExpressionWhole, m_prompt.Out()))
            return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
        // A folder takes just a default path here; the filter and type clauses belong to the file
        // forms.
        if (point.SkipWord("with") && !ParseOperand(point, kQVExpressionWhole, m_default.Out()))
            return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
        return ParseEnding(point);
    default:
        break;
    }
    // A kind word such as "error" or "warning" sets the type and is used up. "titled" and ids from
    // kQVDialogKindCount up are put back, and the prompt is read from that word on.
    if (word != nullptr && id < kQVDialogKindCount && id != kQVDialogTypeTitled) m_type = id;
    else if (word != nullptr) point.Backup();
    if (!ParseOperand(point, kQVExpressionWhole, m_prompt.Out()))
        return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
    if (point.SkipWord("with")) {
        do {
            QVExpression* button = nullptr;
            // As with the types, a single factor leaves the "or" or "and" between two buttons for
            // the loop.
            if (!ParseOperand(point, kQVExpressionSingleFactor, button))
                return QVCommandParseFail(point, kQVParseErrorAnswerOperand);
            m_buttons.push_back(button);
        } while (point.SkipWord({ "or", "and" }));
    }
    return ParseEnding(point);
}

void QVAnswerStatement::Exec(QVExecContext& context)
{
    Held held;
    QVStringRef title = nullptr;
    // The title is evaluated for each form, so an error in it stops the statement before a dialog
    // opens, even for the printer forms that do not show it.
    QV_TRY_EXEC(EvalTitle(context, title));
    held.Take(title);
    context.SetPosition(m_line, m_column);
    switch (m_type) {
    case kQVDialogTypePrinter:
        return QVPrintingExecAnswerPrinter(context, m_sheet);
    case kQVDialogTypePageSetup:
        return QVPrintingExecAnswerPageSetup(context, m_sheet);
    case kQVDialogTypeColor: {
        QVStringRef initial = nullptr;
        // Without a "with" clause this is null, which makes the colour dialog start from its own
        // default.
        QV_TRY_EXEC(Eval(context, m_default, kQVExecErrorFileOperand, held, initial));
        return QVDialogAnswerColor(context, initial, title, m_sheet);
    }
    case kQVDialogTypeFile:
    case kQVDialogTypeFiles: {
        QVStringRef values[4];
        bool evaluated = EvalFileOperands(context, values);
        // All four slots are held before the outcome is tested; otherwise the strings made before
        // a failure would leak.
        for (QVStringRef value : values) held.Take(value);
        // Slot 1 is the default path, the one operand that can name a folder to resolve.
        if (!evaluated || !ResolveDefault(context, held, values[1])) return;
        // An absent filter is passed as the empty string, which needs no release as no reference
        // was taken. Absent types stay null.
        return QVDialogAnswerFile(context, m_type == kQVDialogTypeFiles, values[0], values[1],
            values[2] != nullptr ? values[2] : kQVEmptyString, values[3], title, m_sheet);
    }
    case kQVDialogTypeFolder: {
        QVStringRef prompt = nullptr;
        QVStringRef initial = nullptr;
        if (!Eval(context, m_prompt, kQVExecErrorFileOperand, held, prompt)
            || !Eval(context, m_default, kQVExecErrorFileOperand, held, initial)
            || !ResolveDefault(context, held, initial))
            return;
        return QVDialogAnswerFolder(context, false, prompt, initial, title, m_sheet);
    }
    default:
        break;
    }
    QVStringRef prompt = nullptr;
    QV_TRY_EXEC(Eval(context, m_prompt, kQVExecErrorAnswerOperand, held, prompt));
    // These pointers are borrowed: held owns the strings and keeps them until the dialog has
    // returned, so they must not be released here.
    std::vector<QVStringRef> buttons;
    for (QVExpression* expression : m_buttons) {
        QVStringRef button = nullptr;
        QV_TRY_EXEC(Eval(context, expression, kQVExecErrorAnswerOperand, held, button));
        buttons.push_back(button);
    }
    QVDialogAnswerMessage(context, m_type, prompt, buttons.data(), uint32_t(buttons.size()), title, m_sheet);
}

// Unlike "answer", the type starts as a question, so a bare prompt asks a question rather than
// showing a plain message.
QVParseResult QVAskStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    m_type = kQVDialogTypeQuestion;
    const QVKeywordEntry* word = NextDialogWord(point);
    uint32_t id = word != nullptr ? word->id : kQVDialogTypeQuestion;
    if (word != nullptr && id == kQVDialogTypePassword) {
        // "clear" counts just after "password"; on its own it is put back below and starts the
        // prompt.
        m_type = point.SkipWord("clear") ? kQVDialogTypeClear : kQVDialogTypePassword;
    } else if (word != nullptr && id == kQVDialogTypeFile) {
        m_type = kQVDialogTypeFile;
        if (!ParseOperand(point, kQVExpressionWhole, m_prompt.Out()))
            return QVCommandParseFail(point, kQVParseErrorAskPrompt);
        // A missing prompt and a bad clause report different parse errors here, where "answer"
        // uses one for both.
        QV_TRY_PARSE(ParseFileClauses(point, false, kQVParseErrorAskOperand));
        return ParseEnding(point);
    } else if (word != nullptr
        && (id == kQVDialogTypePlain || id == kQVDialogTypeError || id == kQVDialogTypeInformation
            || id == kQVDialogTypeQuestion || id == kQVDialogTypeWarning)) {
        m_type = id;
    } else if (word != nullptr) {
        // Any other dialog word starts the prompt.
        point.Backup();
    }
    if (!ParseOperand(point, kQVExpressionWhole, m_prompt.Out()))
        return QVCommandParseFail(point, kQVParseErrorAskPrompt);
    if (point.SkipWord("with")) {
        m_hint = point.SkipWord("hint");
        if (!ParseOperand(point, kQVExpressionWhole, m_default.Out()))
            return QVCommandParseFail(point, kQVParseErrorAskOperand);
    }
    return ParseEnding(point);
}

void QVAskStatement::Exec(QVExecContext& context)
{
    Held held;
    QVStringRef title = nullptr;
    QV_TRY_EXEC(EvalTitle(context, title));
    held.Take(title);
    context.SetPosition(m_line, m_column);
    // The file form is dealt with first, as it evaluates the prompt itself together with its other
    // operands.
    if (m_type == kQVDialogTypeFile) {
        QVStringRef values[4];
        bool evaluated = EvalFileOperands(context, values);
        for (QVStringRef value : values) held.Take(value);
        if (!evaluated || !ResolveDefault(context, held, values[1])) return;
        return QVDialogAskFile(context, values[0], values[1], values[2] != nullptr ? values[2] : kQVEmptyString,
            values[3], title, m_sheet);
    }
    QVStringRef prompt = nullptr;
    QVStringRef answer = nullptr;
    // An absent default leaves the answer null, which becomes an empty field in the request.
    if (!Eval(context, m_prompt, kQVExecErrorAskOperand, held, prompt)
        || !Eval(context, m_default, kQVExecErrorAskOperand, held, answer))
        return;
    // The hint is read and kept; the dialogs of this build show none.
    if (m_type == kQVDialogTypePassword || m_type == kQVDialogTypeClear)
        return QVDialogAskPassword(context, m_type == kQVDialogTypeClear, prompt, answer, title, m_sheet);
    QVDialogAskQuestion(context, m_type, prompt, answer, title, m_sheet);
}
