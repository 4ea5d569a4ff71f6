// The standard dialogs: filters from pattern lists and type entries, the
// chosen type's description, and the colour chooser with its custom
// colours, answered on the headless desktop from the dialog replies.

#include "QVWin32Dialogs.h"

#include "QVDialogReplies.h"

#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <commdlg.h>

#include <gtest/gtest.h>

namespace {

std::u16string Fields(std::initializer_list<const char16_t*> fields)
{
    std::u16string text;
    for (const char16_t* field : fields) {
        text += field;
        text += u'\0';
    }
    return text + u'\0';
}

TEST(Win32Dialogs, PatternListsBecomeFilters)
{
    struct Case {
        const char16_t* list;
        std::u16string filter;
    };
    const Case cases[] = {
        { nullptr, std::u16string(u"All Files (*.*)\0*.*\0\0", 22) },
        { u"", std::u16string(u"All Files (*.*)\0*.*\0\0", 22) },
        { u"*.txt", Fields({ u"*.txt", u"*.txt" }) },
        { u"Text,*.txt", Fields({ u"Text", u"*.txt" }) },
        { u"Text,*.txt;*.text\nImages,*.png", Fields({ u"Text", u"*.txt;*.text", u"Images", u"*.png" }) },
    };
    for (const Case& each : cases) {
        std::u16string list = each.list != nullptr ? each.list : u"";
        EXPECT_EQ(QVWin32FilterFromTypes(each.list != nullptr ? &list : nullptr), each.filter);
    }
}

TEST(Win32Dialogs, TypeEntriesBecomeFilters)
{
    struct Case {
        std::vector<std::u16string> entries;
        std::u16string filter;
    };
    const Case cases[] = {
        { { u"Text|txt,text", u"Pictures|png" }, Fields({ u"Text", u"*.txt;*.text", u"Pictures", u"*.png" }) },
        { { u"Anything" }, Fields({ u"Anything", u"*.*" }) },
        { { u"Anything|" }, Fields({ u"Anything", u"*.*" }) },
        { { u"", u"Pictures|png|ignored" }, Fields({ u"Pictures", u"*.png" }) },
        { {}, std::u16string(u"All Files\0*.*\0\0", 15) },
        { { u"", u"" }, std::u16string(u"All Files\0*.*\0\0", 15) },
    };
    for (const Case& each : cases) EXPECT_EQ(QVWin32FilterFromTypeList(each.entries), each.filter);
    std::u16string filter = QVWin32FilterFromTypeList({ u"Text|txt", u"Pictures|png" });
    EXPECT_EQ(QVWin32FilterDescription(filter, 2), u"Pictures");
    EXPECT_EQ(QVWin32FilterDescription(filter, 1), u"Text");
    EXPECT_EQ(QVWin32FilterDescription(filter, 0), u"");
    EXPECT_EQ(QVWin32FilterDescription(filter, 3), u"");
}

// The headless answerer as runs install it, and an empty reply queue.
struct HeadlessColors {
    HeadlessColors()
    {
        QVDialogRepliesClear();
        QVWin32DialogsInstall();
        QVWin32TakeColorDialogRecord();
    }
    ~HeadlessColors()
    {
        QVDialogRepliesClear();
        QVWin32SetColorAnswerer(nullptr);
        QVColor none[16] = {};
        QVWin32SetCustomColors(none);
    }
    void Queue(const char* text)
    {
        QVStringRef reply = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(text, &reply));
        QVDialogRepliesPush(reply);
        QVValueRelease(reply);
    }
};

TEST(Win32Dialogs, TheColorChooserTakesTheNextReplyWidenedTo16Bits)
{
    HeadlessColors headless;
    headless.Queue("128,0,255");
    QVColor initial = {};
    initial.red = 0x1234;
    initial.green = 0xFF00;
    QVColor chosen = {};
    bool was_chosen = false;
    EXPECT_TRUE(QVWin32ShowColorDialog(u"Pick", initial, was_chosen, chosen));
    EXPECT_TRUE(was_chosen);
    EXPECT_EQ(chosen.red, 0x8080);
    EXPECT_EQ(chosen.green, 0);
    EXPECT_EQ(chosen.blue, 0xFFFF);
    QVWin32ColorDialogRecord record = QVWin32TakeColorDialogRecord();
    EXPECT_TRUE(record.shown);
    EXPECT_EQ(record.initial, RGB(0x12, 0xFF, 0)); // the high bytes
    EXPECT_EQ(record.flags, DWORD(CC_RGBINIT));

    // An empty reply, and no reply at all, cancel.
    for (const char* reply : { static_cast<const char*>(""), static_cast<const char*>(nullptr) }) {
        if (reply != nullptr) headless.Queue(reply);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(QVWin32ShowColorDialog(u"Pick", initial, was_chosen, chosen));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(was_chosen);
        EXPECT_EQ(said.empty(), reply != nullptr) << said;
    }
}

TEST(Win32Dialogs, CustomColorsKeepTheHighBytesAndAnswerThemUnscaled)
{
    HeadlessColors headless;
    QVColor colors[16] = {};
    for (int index = 0; index < 16; index++) {
        colors[index].red = uint16_t(index * 257);
        colors[index].green = 0x80FF;
        colors[index].blue = 0xFFFF;
    }
    QVWin32SetCustomColors(colors);
    QVColor read[16];
    uint32_t count = 0;
    QVWin32GetCustomColors(read, count);
    ASSERT_EQ(count, 16u);
    for (int index = 0; index < 16; index++) {
        EXPECT_EQ(read[index].red, index);
        EXPECT_EQ(read[index].green, 0x80);
        EXPECT_EQ(read[index].blue, 0xFF);
    }
}

} // namespace
