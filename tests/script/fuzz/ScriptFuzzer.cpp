// Feeds arbitrary bytes to the tokenizer and the parsers: every token of the
// text, then each line parsed as a statement (or a command call) and as an
// expression. Nothing may crash, hang or leak, whatever the text.
//
// The first byte chooses the reading: bit 0 reads the rest as UTF-16 code
// units (zeros and lone surrogates included) rather than native bytes, bit 1
// turns on server-script mode, bit 2 escape mode, bit 3 "explicitvariables",
// bit 4 parses expressions as single factors and bit 5 lets commas join.

#include "QVPlatform.h"
#include "QVCommandCall.h"
#include "QVExpression.h"
#include "QVKeywordTables.h"
#include "QVNodeFactories.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"

#include "QVEngineGlobals.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <vector>

namespace {

QVStringRef MakeText(const uint8_t* bytes, size_t size, bool wide)
{
    std::vector<QVChar> units;
    if (wide) {
        for (size_t index = 0; index + 1 < size; index += 2)
            units.push_back(static_cast<QVChar>(bytes[index] | (bytes[index + 1] << 8)));
    } else {
        for (size_t index = 0; index < size; index++)
            units.push_back(QVUnicodeCharMapFromNative(static_cast<QVNativeChar>(bytes[index])));
    }
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), &text))
        return nullptr;
    return text;
}

void Configure(QVScriptPoint& point, uint8_t flags)
{
    point.SetServerScript((flags & 2) != 0);
    point.SetEscapes((flags & 4) != 0);
}

// Every token, moving over line ends; the point always advances, but the
// loop is bounded anyway.
void TokenizeAll(QVStringRef text, uint8_t flags)
{
    QVScriptPoint point(nullptr, nullptr, text);
    Configure(point, flags);
    uint32_t limit = 2 * point.GetTextLength() + 16;
    for (uint32_t step = 0; step < limit; step++) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseNormal) {
            const QVKeywordEntry* entry = nullptr;
            point.LookupKeyword(kQVKeywordTableFactor, entry);
            if ((step & 7) == 0) point.GetTokenName();
            if ((step & 15) == 3) {
                point.Backup();
                point.Backup();
            }
            continue;
        }
        if (result != kQVParseEndOfLine || point.NextLine() == kQVParseEndOfScript) break;
    }
}

// A point inside a handler of a script, so that words become variables.
class HandlerPoint {
public:
    HandlerPoint(QVStringRef text, uint8_t flags, QVScriptHandler::Kind kind)
        : m_handler(kind, false)
        , m_point(nullptr, &m_list, text)
    {
        m_handler.SetHandlerList(&m_list);
        Configure(m_point, flags);
        m_point.SetHandler(&m_handler);
    }
    QVScriptPoint& Get() { return m_point; }

private:
    QVScriptHandlerList m_list;
    QVScriptHandler m_handler;
    QVScriptPoint m_point;
};

// Each line as a statement: a statement word makes its node, any other word a
// command call.
void ParseStatements(QVStringRef text, uint8_t flags)
{
    HandlerPoint handler_point(text, flags, QVScriptHandler::kCommand);
    QVScriptPoint& point = handler_point.Get();
    uint32_t limit = point.GetTextLength() + 16;
    for (uint32_t step = 0; step < limit; step++) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseEndOfScript) break;
        if (result == kQVParseNormal && type == kQVTokenTypeWord) {
            const QVKeywordEntry* entry = nullptr;
            QVStatement* statement = nullptr;
            if (point.LookupKeyword(kQVKeywordTableStatement, entry) == kQVParseNormal
                && entry->type == kQVStatementTypeStatement)
                statement = QVStatementCreate(entry->id);
            else
                statement = new (std::nothrow) QVCommandCall(point.GetTokenName());
            if (statement != nullptr) statement->Parse(point);
            delete statement;
        }
        if (point.NextLine() == kQVParseEndOfScript) break;
    }
}

// Each line as an expression.
void ParseExpressions(QVStringRef text, uint8_t flags)
{
    HandlerPoint handler_point(text, flags, QVScriptHandler::kFunction);
    QVScriptPoint& point = handler_point.Get();
    uint32_t limit = point.GetTextLength() + 16;
    for (uint32_t step = 0; step < limit; step++) {
        QVExpression* root = nullptr;
        uint8_t options = ((flags & 16) != 0 ? kQVExpressionSingleFactor : 0)
            | ((flags & 32) != 0 ? kQVExpressionCommaList : 0);
        point.ParseExpression(static_cast<QVExpressionOptions>(options), root);
        QVExpressionDelete(root);
        if (point.NextLine() == kQVParseEndOfScript) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    QVPlatformInstall();
    return QVFoundationInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    uint8_t flags = data[0];
    QVStringRef text = MakeText(data + 1, size - 1, (flags & 1) != 0);
    if (text == nullptr) return 0;
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    QVExplicitVariablesFlag = (flags & 8) != 0;
    TokenizeAll(text, flags);
    ParseStatements(text, flags);
    ParseExpressions(text, flags);
    QVExplicitVariablesFlag = 0;
    QVValueRelease(text);
    if (QVSpeculativeParseCount != 0) __builtin_trap();
    QVErrorReset();
    return 0;
}
