// The dialog requests a dialog stack receives, and the headless screen's
// reply queue with its escapes.

#include "QVDialogReplies.h"
#include "QVDialogs.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Checks the text built for a dialog request, the name that belongs to each dialog kind index, and
// the order and unescaping of queued replies. Strings from the engine are turned into UTF-8 with
// an explicit length before they are compared, so NUL characters inside them count. Each request
// or reply that a call hands out is released by the test, while the values passed in stay owned by
// a Strings object for one turn of the loop. The reply queue outlives a single call and is
// therefore emptied before it is loaded.
std::string Utf8(QVStringRef string)
{
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToBytes(string, kQVStringEncodingUTF8, false, &bytes, &count)) return "?";
    std::string text(reinterpret_cast<char*>(bytes), count);
    QVMemoryDeallocate(bytes);
    return text;
}

// Owns one string for each C text and keeps a null entry as null, so that an absent value stays at
// its position. It must not be copied, since both copies would release the same strings.
struct Strings {
    explicit Strings(std::vector<const char*> texts)
    {
        for (const char* text : texts) {
            QVStringRef value = nullptr;
            if (text != nullptr) QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text),
                uint32_t(strlen(text)), kQVStringEncodingUTF8, false, &value);
            values.push_back(value);
        }
    }
    ~Strings()
    {
        for (QVStringRef value : values)
            if (value != nullptr) QVValueRelease(value);
    }
    std::vector<QVStringRef> values;
};

// A request is the verb, a space and the kind, then a NUL before each value. An empty title thus
// shows as two NULs in a row, as in "answer warning", NUL, NUL, "Go on?", and a request without
// values ends right after the kind.
TEST(QVDialogs, RequestTexts)
{
    using namespace std::string_literals;
    struct Row {
        QVDialogVerb verb;
        const char* kind;
        std::vector<const char*> values;
        std::string expected;
    } rows[] = {
        { QVDialogVerb::Answer, QVDialogKindName(14), { "", "Go on?", "Yes\nNo", "false" },
            "answer warning\0\0Go on?\0Yes\nNo\0false"s },
        { QVDialogVerb::Answer, QVDialogKindName(7), { "T", "Done", "", "false" }, "answer information\0T\0Done\0\0false"s },
        { QVDialogVerb::Ask, "clear", { "", "Key:", "abc" }, "ask clear\0\0Key:\0abc"s },
        // An ask value is cut at its first NUL; an absent value leaves only its NUL.
        { QVDialogVerb::Ask, QVDialogKindName(11), { "", "Name?", "ab\0cd", nullptr }, "ask question\0\0Name?\0ab\0"s },
        { QVDialogVerb::Answer, "folder", { "", "Where?", nullptr, "/tmp" }, "answer folder\0\0Where?\0\0/tmp"s },
        { QVDialogVerb::Answer, "color", {}, "answer color"s },
    };
    // The ask value "ab\0cd" is built with its NUL.
    for (Row& row : rows) {
        Strings values(row.values);
        // True only for the row whose text starts with "ask question". Its C text stopped at the
        // NUL, so the third value is replaced by one of five characters; the old one is released
        // first, or it would leak.
        if (row.expected.rfind("ask question", 0) == 0) {
            QVValueRelease(values.values[2]);
            const char text[] = "ab\0cd";
            QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(text), 5, &values.values[2]);
        }
        QVStringRef request = nullptr;
        ASSERT_TRUE(QVDialogBuildRequest(row.verb, row.kind, values.values.data(), uint32_t(values.values.size()), request));
        EXPECT_EQ(Utf8(request), row.expected) << row.kind;
        QVValueRelease(request);
    }
}

// The position is what counts: the rows above use 7, 11 and 14 for information, question and
// warning.
TEST(QVDialogs, KindNames)
{
    const char* names[] = { "plain", "clear", "color", "effect", "error", "file", "folder", "information",
        "password", "printer", "program", "question", "record", "titled", "warning" };
    // names has 15 entries, so a kind added to the engine needs its name here too, or the loop
    // reads past the table.
    for (uint32_t index = 0; index < kQVDialogKindCount; ++index) EXPECT_STREQ(QVDialogKindName(index), names[index]);
}

TEST(QVDialogReplies, LinesAndEscapes)
{
    using namespace std::string_literals;
    QVDialogRepliesClear();
    // One reply for each line. The carriage return before a line feed is dropped, an empty line is
    // an empty reply, and the last line needs no ending. Backslash n, backslash 0 and a doubled
    // backslash become a line feed, a NUL and one backslash.
    std::string text = "OK\r\nline one\\nline two\n\\0\nback\\\\slash\n\nlast without a line end"s;
    ASSERT_TRUE(QVDialogRepliesLoadText(text.data(), uint32_t(text.size())));
    std::vector<std::string> expected
        = { "OK", "line one\nline two", "\0"s, "back\\slash", "", "last without a line end" };
    for (const std::string& reply : expected) {
        QVStringRef taken = nullptr;
        ASSERT_TRUE(QVDialogRepliesTake(taken));
        EXPECT_EQ(Utf8(taken), reply);
        QVValueRelease(taken);
    }
    // All six replies are taken by now, so a seventh request must report failure.
    QVStringRef none = nullptr;
    EXPECT_FALSE(QVDialogRepliesTake(none));
}

} // namespace
