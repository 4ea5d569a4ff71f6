// The parse and execution error lists: numbered lines with positions, capped,
// silent while a speculative parse runs or while a thrown text is frozen in.

#include "QVScriptErrorList.h"

#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVNativeText.h"
#include "QVObject.h"
#include "QVObjectHandle.h"
#include "QVScreen.h"
#include "QVUtil.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

namespace {

// Goes with g_executionFailingHandler: both are set in QVExecutionErrorsNoteFailingHandler and
// dropped in ForgetFailingHandler. Changing one without the other would pair a handler with the
// wrong object.
QVObjectHandle s_failingObject;

void ForgetFailingHandler()
{
    if (g_executionFailingHandler == nullptr) return;
    QVValueRelease(g_executionFailingHandler);
    g_executionFailingHandler = nullptr;
    s_failingObject.SetProxy(nullptr);
}

// The length of the hint's first line.
uint32_t FirstLineLength(QVStringRef hint)
{
    uint32_t length = QVStringGetLength(hint);
    for (uint32_t index = 0; index < length; index++) {
        if (QVStringGetCharAtIndex(hint, index) == '\n') return index;
    }
    return length;
}

} // namespace

QVNameRef g_executionFailingHandler = nullptr;
QVScriptErrorList g_parseErrorList(QVScriptErrorList::Kind::Parse);
QVScriptErrorList g_executionErrorList(QVScriptErrorList::Kind::Execution);

void QVScriptErrorListsFinalize()
{
    g_parseErrorList.Finalize();
    g_executionErrorList.Finalize();
    // Finalizing the lists does not drop the failing handler, as clearing the execution list does,
    // so its retained name is released here.
    ForgetFailingHandler();
}

void QVExecutionErrorsNoteFailingHandler(QVNameRef name, QVObject* holder)
{
    // The first failure wins: as an error passes outwards through calling handlers, their later
    // notes are ignored until ForgetFailingHandler runs.
    if (g_executionFailingHandler != nullptr || name == nullptr) return;
    g_executionFailingHandler = static_cast<QVNameRef>(QVValueRetain(name));
    s_failingObject.SetObject(holder);
}

QVNameRef QVExecutionErrorsGetFailingHandler()
{
    return g_executionFailingHandler;
}

QVObject* QVExecutionErrorsGetFailingObject()
{
    return s_failingObject.GetObject();
}

void QVParseErrorsReportFailedCompile(
    const QVObject* object, QVCompiledText text, uint16_t wrapper_lines, uint16_t file_lines_before)
{
    // Where a user sees the windows the script editor shows the failure;
    // a run that no one watches says it on its standard error.
    if (g_noUserInterface == 0) {
        QVScreen* screen = QVScreenGet();
        // With a user interface, the message is written only when there is a screen whose user
        // cannot answer.
        if (screen == nullptr || screen->UserCanAnswer()) return;
    }
    uint16_t line = 0;
    uint16_t column = 0;
    g_parseErrorList.GetFirstPosition(&line, &column);
    if (line > wrapper_lines) line = static_cast<uint16_t>(line - wrapper_lines);
    std::string name
        = object != nullptr ? QVUtilObjectNameText(*object, kQVNameFormLongNameWithoutFile) : "";
    std::string in_file = file_lines_before != 0
        ? " (line " + std::to_string(unsigned { line } + file_lines_before) + " of its file)"
        : std::string();
    fprintf(stderr, "%s: Script parsing error %u at line %u, column %u in %s%s%s\n",
        QVMessagePathGetCommandName(), g_parseErrorList.GetFirstCode(), unsigned { line },
        unsigned { column }, text == QVCompiledText::TextRunInObject ? "text run in " : "",
        name.c_str(), in_file.c_str());
}

QVParseResult QVParseNotImplemented(QVScriptPoint& point)
{
    QVParseErrors().AddAtPoint(kQVScriptErrorNotImplemented, point);
    return kQVParseError;
}

QVParseResult QVParseNotImplementedAtNextToken(QVScriptPoint& point)
{
    QVTokenType token_type;
    // A token that cannot be read returns at once, without the not-implemented line. The end of a
    // line or of the script is still recorded.
    if (point.NextToken(token_type) == kQVParseError) return kQVParseError;
    return QVParseNotImplemented(point);
}

bool QVScriptErrorList::Accepts() const
{
    // The speculative count is shared by both lists, while the freeze belongs to one list. Every
    // addition passes this test, directly or in AppendLine.
    return QVSpeculativeParseCount <= 0 && !m_frozen;
}

bool QVScriptErrorList::TextIsEmpty() const
{
    return m_text == nullptr || QVStringIsEmpty(m_text);
}

void QVScriptErrorList::NoteFirstPosition(uint16_t line, uint16_t column)
{
    if (line != 0 && m_firstLine == 0) {
        m_firstLine = line;
        m_firstColumn = column;
    }
}

void QVScriptErrorList::AddAtPoint(uint32_t code, QVScriptPoint& point)
{
    if (!Accepts()) return;
    uint16_t line = 0;
    uint16_t column = 0;
    point.GetErrorPosition(&line, &column);
    AppendLine(code, line, column, point.GetTokenString());
}

void QVScriptErrorList::AddAt(uint32_t code, uint16_t line, uint16_t column, QVStringRef hint)
{
    AppendLine(code, line, column, hint);
}

void QVScriptErrorList::AddAtWithNumber(
    uint32_t code, uint16_t line, uint16_t column, uint32_t number)
{
    // AppendLine tests this again; asking here first saves making a hint that would be dropped.
    if (!Accepts()) return;
    QVStringRef hint = nullptr;
    bool made = QVStringFormat(&hint, "%u", number);
    AppendLineAndRelease(code, line, column, made, hint);
}

void QVScriptErrorList::AddAtWithCString(
    uint32_t code, uint16_t line, uint16_t column, const char* hint)
{
    if (!Accepts()) return;
    QVStringRef hint_string = nullptr;
    // A null hint counts as made, so the line is still added, just without a hint.
    bool made = hint == nullptr || QVStringCreateWithCString(hint, &hint_string);
    AppendLineAndRelease(code, line, column, made, hint_string);
}

void QVScriptErrorList::Add(uint32_t code, uint16_t line, uint16_t column, QVValueRef hint)
{
    if (!Accepts()) return;
    QVStringRef hint_string = nullptr;
    bool made = QVUtilValueToString(hint, &hint_string);
    AppendLineAndRelease(code, line, column, made, hint_string);
}

// The end of the additions whose hint had to be made first: nothing is
// added when making it ran out of memory.
void QVScriptErrorList::AppendLineAndRelease(
    uint32_t code, uint16_t line, uint16_t column, bool made, QVStringRef hint)
{
    if (made)
        AppendLine(code, line, column, hint);
    else
        QVErrorReset();
    QVValueRelease(hint);
}

void QVScriptErrorList::AppendLine(uint32_t code, uint16_t line, uint16_t column, QVStringRef hint)
{
    if (!Accepts()) return;
    // The bookkeeping from here to NoteFirstPosition comes before the cap and the allocations. An
    // error whose line finds no room is therefore still counted in m_additions, and the next Clear
    // does its work.
    m_clear = false;
    m_additions += 1;
    if (m_firstCode == 0) m_firstCode = code;
    NoteFirstPosition(line, column);
    if (m_count > kCapacity) return;
    if (m_text == nullptr && !QVStringCreateMutable(0, &m_text)) {
        m_text = nullptr;
        QVErrorReset();
        return;
    }
    // The line is formatted whole first, so that running out of memory leaves
    // the list as it was.
    QVStringRef formatted = nullptr;
    bool made;
    if (hint != nullptr && !QVStringIsEmpty(hint)) {
        QVRange first_line = QVRangeMake(0, FirstLineLength(hint));
        made = QVStringFormat(&formatted, "%u,%u,%u,%*@", code, unsigned { line },
            unsigned { column }, &first_line, hint);
    } else {
        made = QVStringFormat(&formatted, "%u,%u,%u", code, unsigned { line }, unsigned { column });
    }
    // The separator goes in front of each line but the first, so the text does not end in a line
    // feed. The test looks at the text and not at m_count, because SetText and AppendText add text
    // without counting it.
    if (!made || !QVStringAppendFormat(m_text, TextIsEmpty() ? "%@" : "\n%@", formatted)) {
        QVValueRelease(formatted);
        QVErrorReset();
        return;
    }
    QVValueRelease(formatted);
    m_count += 1;
}

void QVScriptErrorList::AppendText(QVValueRef value)
{
    // The value goes in whole, line feeds included. The cap does not apply, and neither the count,
    // the additions nor the first code change.
    if (!Accepts()) return;
    QVStringRef text = nullptr;
    if (!QVUtilValueToString(value, &text)) {
        QVErrorReset();
        return;
    }
    m_clear = false;
    if ((m_text == nullptr && !QVStringCreateMutable(0, &m_text))
        || !QVStringAppendFormat(m_text, TextIsEmpty() ? "%@" : "\n%@", text))
        QVErrorReset();
    QVValueRelease(text);
}

void QVScriptErrorList::SetText(QVStringRef text, bool frozen)
{
    QVStringRef copy = nullptr;
    // Copying before the release keeps the old text and freeze when memory runs out, and lets the
    // list's own text be passed in. The copy must be mutable because AppendLine appends to it in
    // place.
    if (!QVStringMutableCopy(text, &copy)) {
        QVErrorReset();
        return;
    }
    QVValueRelease(m_text);
    m_text = copy;
    m_frozen = frozen;
    m_clear = false;
}

bool QVScriptErrorList::CopyText(QVStringRef* r_text) const
{
    if (m_text == nullptr) {
        *r_text = QVValueRetain(kQVEmptyString);
        return true;
    }
    return QVStringCopy(m_text, r_text);
}

void QVScriptErrorList::GetFirstPosition(uint16_t* r_line, uint16_t* r_column) const
{
    *r_line = m_firstLine;
    *r_column = m_firstColumn;
}

void QVScriptErrorList::ClearLines()
{
    // m_additions is left out on purpose of this reset: it is a running count to compare before
    // and after a piece of work, and a clear must not turn it back.
    m_firstCode = 0;
    m_firstLine = 0;
    m_firstColumn = 0;
    m_count = 0;
    m_frozen = false;
    // An empty text is kept: every outermost message clears the list, and
    // most find it empty.
    if (m_text == nullptr || !QVStringIsEmpty(m_text)) {
        QVStringRef text = nullptr;
        if (!QVStringCreateMutable(0, &text)) {
            text = nullptr;
            QVErrorReset();
        }
        QVValueRelease(m_text);
        m_text = text;
    }
    if (m_kind == Kind::Execution) {
        QVErrorObject.SetProxy(nullptr);
        ForgetFailingHandler();
    }
    // Without memory for the empty text the next clear tries again.
    m_clear = m_text != nullptr;
}

void QVScriptErrorList::Finalize()
{
    QVValueRelease(m_text);
    m_text = nullptr;
    m_firstCode = 0;
    m_firstLine = 0;
    m_firstColumn = 0;
    m_count = 0;
    m_frozen = false;
    // Not marked clear, because there is no text: a later Clear makes an empty one again.
    m_clear = false;
}
