// Helpers shared by the script engine's tests: strings from test text,
// tokenizing and parsing a text into comparable results, and reading the
// error lists back.
#pragma once

#include "QVKeywordEntry.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVSecurity.h"

#include "QVGlobals.h"

#include "QVBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Saves the security restrictions for the length of a test, which may lift
// them (a property test that sets secureMode restricts the engine for real),
// and puts them back.
class SecurityRestrictionsSaved {
public:
    SecurityRestrictionsSaved()
        : m_restrictions(QVSecurityRestrictions)
    {
    }
    ~SecurityRestrictionsSaved()
    {
        QVSecurityRestrictions = m_restrictions;
    }
    SecurityRestrictionsSaved(const SecurityRestrictionsSaved&) = delete;
    SecurityRestrictionsSaved& operator=(const SecurityRestrictionsSaved&) = delete;

    void Lift() { QVSecurityReset(); }

private:
    uint32_t m_restrictions;
};

// The global properties that scripts may set but whose value read cannot be
// set back here, by their first word. This platform refuses every
// pixel-scale set (803, 804); the error mode reads as its hidden empty name,
// which a set never matches (855); the beep sound needs a screen to take it,
// and a refusal sets the error status without a number (error 0 here).
struct RefusedGlobalRow {
    bool refused;
    uint32_t error;
};

inline RefusedGlobalRow GlobalRowRefusedHere(const std::string& first_word)
{
    if (first_word == "pixelscale") return { true, 803 };
    if (first_word == "usepixelscaling") return { true, 804 };
    if (first_word == "errormode") return { true, 855 };
    if (first_word == "beepsound") return { true, 0 };
    // No stack is loaded in these tests, so the default stack reads empty
    // and no stack has that name (454).
    if (first_word == "defaultstack") return { true, 454 };
    // Nor a group to be the default menu bar (455).
    if (first_word == "defaultmenubar") return { true, 455 };
    // Nor the images of the brush shapes (445).
    if (first_word == "brush" || first_word == "eraser" || first_word == "spray")
        return { true, 445 };
    return { false, 0 };
}

// The named colours, whose text only the screen parses: these tests have
// none, so a colour read back cannot be set again.
inline bool GlobalRowNeedsScreenToSet(const std::string& first_word)
{
    for (const char* word : { "pencolor", "brushcolor", "accentcolor", "hilitecolor",
             "selectionhandlecolor", "linkcolor", "linkhilitecolor", "linkvisitedcolor" })
        if (first_word == word) return true;
    return false;
}

// The global properties built to refuse a read of the whole value: the full
// arrays of the clipboard and the drag board and the drag board's raw array
// (874), and the clipboard's raw array, which first wants the clipboard
// locked (876), as its whole set does; the drag board is always locked.
struct ReadRefusedGlobalRow {
    bool refused;
    uint32_t readError;
    uint32_t setError; // 0: the set of an empty value is done
};

inline ReadRefusedGlobalRow GlobalRowReadRefused(const std::string& first_word)
{
    if (first_word == "fullclipboarddata" || first_word == "fulldragdata" || first_word == "rawdragdata")
        return { true, 874, 0 };
    if (first_word == "rawclipboarddata") return { true, 876, 876 };
    return { false, 0, 0 };
}

// Holds one reference to a string for the length of a test.
class TestString {
public:
    // From UTF-8 test text.
    explicit TestString(const char* utf8);
    // From UTF-16 code units, which may include zeros.
    explicit TestString(const std::u16string& units);
    ~TestString();
    TestString(const TestString&) = delete;
    TestString& operator=(const TestString&) = delete;

    QVStringRef Get() const { return m_string; }

private:
    QVStringRef m_string { nullptr };
};

// The text of a string as UTF-8, for comparisons.
std::string StringToUtf8(QVStringRef string);

// The parse and execution error lists' texts.
std::string ParseErrorText();
std::string ExecutionErrorText();

struct TokenResult {
    QVParseResult result;
    QVTokenType type;
    std::string text;
    uint16_t line;
    uint16_t column;
};

// Every token of a text, moving to the next line at each line end, up to
// the end of the script or a tokenizer error (which ends the list).
std::vector<TokenResult> Tokenize(const char* utf8, bool handler_form = true);

// Only the texts of the tokens, with "|" for each line end and "" for an
// empty token.
std::string TokenTexts(const char* utf8);

struct ExpressionResult {
    bool parsed;
    std::string dump; // the tree, also of a partial tree after a failure
    std::string errors; // the parse error list afterwards
    std::string rest; // the text of the token that follows the expression
};

// A script point inside a command handler of a script, over a text, so that
// words can become variables.
class TestHandlerPoint {
public:
    explicit TestHandlerPoint(QVStringRef text);
    TestHandlerPoint(const TestHandlerPoint&) = delete;
    TestHandlerPoint& operator=(const TestHandlerPoint&) = delete;

    QVScriptPoint& Point() { return m_point; }
    QVScriptHandler& Handler() { return m_handler; }
    QVScriptHandlerList& List() { return m_list; }

private:
    QVScriptHandlerList m_list;
    QVScriptHandler m_handler;
    QVScriptPoint m_point;
};

// Parses one expression at the point: the outcome, the dump of the tree and
// what follows it. The tree is deleted.
ExpressionResult ParseExpressionAt(
    QVScriptPoint& point, QVExpressionOptions options = kQVExpressionWhole);

// The same over a text, inside a handler of a script.
ExpressionResult ParseExpressionText(
    const char* utf8, QVExpressionOptions options = kQVExpressionWhole);

// The one-line dump of a statement.
class QVStatement;
std::string Dump(const QVStatement& statement);

// Every test starts with empty error lists and default flags.
class ScriptTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
