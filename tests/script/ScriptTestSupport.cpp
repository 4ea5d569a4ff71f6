// Helpers shared by the script engine's tests.

#include "ScriptTestSupport.h"

#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVStatement.h"

#include "QVEngineGlobals.h"

#include "QVString.h"
#include "QVValue.h"

namespace {

// Decodes test text up to its terminating zero and expects well-formed UTF-8. Text with zeros
// inside must come in as UTF-16 units instead.
std::u16string Utf8ToUtf16(const char* utf8)
{
    std::u16string units;
    // Plain char may be signed; 0xC3 would then widen to 0xFFFFFFC3 and be taken for a four-byte
    // lead.
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    while (*bytes != 0) {
        uint32_t codepoint = *bytes++;
        int extra = 0;
        // The tests run from the highest lead byte down, as a four-byte lead would pass the lower
        // ones too. For C3 A9 the lead leaves 3 with one byte to follow, and (3 << 6) | 0x29 gives
        // 0xE9.
        if (codepoint >= 0xF0) {
            codepoint &= 0x07;
            extra = 3;
        } else if (codepoint >= 0xE0) {
            codepoint &= 0x0F;
            extra = 2;
        } else if (codepoint >= 0xC0) {
            codepoint &= 0x1F;
            extra = 1;
        }
        // Checking for zero keeps a sequence cut short from reading past the end of the text.
        for (; extra > 0 && *bytes != 0; extra--)
            codepoint = (codepoint << 6) | (*bytes++ & 0x3F);
        // Code points past 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // splits into 0xD83D and 0xDE00.
        if (codepoint >= 0x10000) {
            codepoint -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (codepoint >> 10));
            units += static_cast<char16_t>(0xDC00 + (codepoint & 0x3FF));
        } else {
            units += static_cast<char16_t>(codepoint);
        }
    }
    return units;
}

// Goes by the count and not by a terminator, so zero units are kept.
std::string Utf16ToUtf8(const QVChar* units, uint32_t count)
{
    std::string text;
    for (uint32_t index = 0; index < count; index++) {
        uint32_t codepoint = units[index];
        // A pair is joined and its second unit skipped: 0xD83D 0xDE00 gives 0x1F600. A lead unit
        // at the very end has no partner and is written as three bytes.
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF && index + 1 < count) {
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (units[index + 1] - 0xDC00);
            index++;
        }
        if (codepoint < 0x80) {
            text += static_cast<char>(codepoint);
        } else if (codepoint < 0x800) {
            text += static_cast<char>(0xC0 | (codepoint >> 6));
            text += static_cast<char>(0x80 | (codepoint & 0x3F));
        } else if (codepoint < 0x10000) {
            text += static_cast<char>(0xE0 | (codepoint >> 12));
            text += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (codepoint & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (codepoint >> 18));
            text += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (codepoint & 0x3F));
        }
    }
    return text;
}

// A failed copy gives a marker text, so it shows up in the comparison instead of passing for an
// empty list.
std::string ListText(const QVScriptErrorList& list)
{
    QVStringRef text = nullptr;
    if (!list.CopyText(&text)) return "<out of memory>";
    std::string result = StringToUtf8(text);
    // CopyText hands over a reference; it is dropped once the text has been copied out.
    QVValueRelease(text);
    return result;
}

} // namespace

TestString::TestString(const char* utf8)
    : TestString(Utf8ToUtf16(utf8))
{
}

TestString::TestString(const std::u16string& units)
{
    EXPECT_TRUE(
        QVStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), &m_string));
}

// Gives back the one reference held, so what Get returned must not be used later without a
// reference of its own.
TestString::~TestString()
{
    QVValueRelease(m_string);
}

std::string StringToUtf8(QVStringRef string)
{
    uint32_t length = QVStringGetLength(string);
    std::u16string units(length, u'\0');
    QVStringGetChars(string, 0, length, units.data());
    return Utf16ToUtf8(units.data(), length);
}

std::string ParseErrorText()
{
    return ListText(QVParseErrors());
}

std::string ExecutionErrorText()
{
    return ListText(QVExecutionErrors());
}

// Each token is stored before its result is acted on, so line ends and the final end or error are
// in the list too.
std::vector<TokenResult> Tokenize(const char* utf8, bool handler_form)
{
    TestString text(utf8);
    QVScriptHandlerList list;
    QVScriptPoint point
        = handler_form ? QVScriptPoint(nullptr, &list, text.Get()) : QVScriptPoint(text.Get());
    std::vector<TokenResult> tokens;
    for (;;) {
        QVTokenType type = kQVTokenTypeNone;
        QVParseResult result = point.NextToken(type);
        std::string token_text
            = Utf16ToUtf8(point.GetTokenText(), static_cast<uint32_t>(point.GetTokenLength()));
        // The type counts only for a normal token; otherwise none is stored, whatever the call
        // left there.
        tokens.push_back({ result, result == kQVParseNormal ? type : kQVTokenTypeNone, token_text,
            point.GetLine(), point.GetColumn() });
        if (result == kQVParseEndOfLine) {
            // The point does not pass a line end by itself; without this call the loop would not
            // move on.
            point.NextLine();
            continue;
        }
        if (result != kQVParseNormal) break;
    }
    return tokens;
}

std::string TokenTexts(const char* utf8)
{
    std::string texts;
    for (const TokenResult& token : Tokenize(utf8)) {
        // Empty tokens are written as two quotes, so the text is empty only before the first token
        // and no separator gets lost.
        if (!texts.empty()) texts += " ";
        if (token.result == kQVParseEndOfLine)
            texts += "|";
        else if (token.result == kQVParseEndOfScript)
            texts += "<end>";
        else if (token.result == kQVParseError)
            texts += "<error>";
        else if (token.text.empty())
            texts += "\"\"";
        else
            texts += token.text;
    }
    return texts;
}

TestHandlerPoint::TestHandlerPoint(QVStringRef text)
    : m_handler(QVScriptHandler::kCommand, false)
    , m_point(nullptr, &m_list, text)
{
    // The handler and the point are tied to the list held in this same object, which is why it
    // cannot be copied.
    m_handler.SetHandlerList(&m_list);
    m_point.SetHandler(&m_handler);
}

// The error list is not cleared here, so errors from before the call would show in the outcome as
// well.
ExpressionResult ParseExpressionAt(QVScriptPoint& point, QVExpressionOptions options)
{
    QVExpression* root = nullptr;
    ExpressionResult outcome;
    outcome.parsed = point.ParseExpression(options, root) == kQVParseNormal;
    // The tree is dumped and deleted after a failure too, since a partial one may remain.
    QVExpressionDump(root, outcome.dump);
    QVExpressionDelete(root);
    // Taken before the next token is read, so an error from that token is not blamed on the
    // expression.
    outcome.errors = ParseErrorText();
    QVTokenType type;
    // This moves the point past the token after the expression. If reading it fails, the rest
    // stays empty.
    QVParseResult next = point.NextToken(type);
    if (next == kQVParseNormal)
        outcome.rest
            = Utf16ToUtf8(point.GetTokenText(), static_cast<uint32_t>(point.GetTokenLength()));
    else if (next == kQVParseEndOfLine)
        outcome.rest = "|";
    else if (next == kQVParseEndOfScript)
        outcome.rest = "<end>";
    return outcome;
}

ExpressionResult ParseExpressionText(const char* utf8, QVExpressionOptions options)
{
    TestString text(utf8);
    TestHandlerPoint point(text.Get());
    return ParseExpressionAt(point.Point(), options);
}

std::string Dump(const QVStatement& statement)
{
    std::string text;
    statement.Dump(text);
    return text;
}

// The lists and flags are global to the process, so what one test leaves behind would reach the
// next.
void ScriptTest::SetUp()
{
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    QVSpeculativeParseCount = 0;
    QVExplicitVariablesFlag = 0;
}

void ScriptTest::TearDown()
{
    // Each speculative parse must lower the count again; SetUp zeroes it, so a leak fails only the
    // test that caused it.
    EXPECT_EQ(QVSpeculativeParseCount, 0) << "a speculative parse was left raised";
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
}
