// The standard dialogs: filters from pattern lists and type entries, the
// chosen type's description, the file and folder dialogs over the shell's
// item dialogs, and the colour chooser with its custom
// colours, answered on the headless desktop from the dialog replies.

#include "QVWin32Dialogs.h"

#include "QVDialogReplies.h"
#include "QVNativeText.h"
#include "QVSystemServices.h"
#include "QVWindowsSystemInterface.h"

#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Tests the text of dialog filters, then shows the colour, file and folder dialogs with an
// answerer standing in for the user. A filter is a run of description and pattern pairs, each
// string ended by a NUL and the list by one more, which is the form Fields builds. File dialogs
// are answered either by RecordingAnswerer, which keeps the setup in s_seen and returns a prepared
// answer, or by the headless answerer, which takes queued replies. Answerers, replies, custom
// colours and the drive mapping outlive a single test, so the fixtures set them up and put them
// back.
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
    // The lengths are given because the literals contain NULs, at which a plain constructor would
    // stop. The 22 characters are 15 of description, a NUL, 3 of pattern and three NULs, the last
    // being the literal's own. A pattern without a description serves as both.
    const Case cases[] = {
        { nullptr, std::u16string(u"All Files (*.*)\0*.*\0\0", 22) },
        { u"", std::u16string(u"All Files (*.*)\0*.*\0\0", 22) },
        { u"*.txt", Fields({ u"*.txt", u"*.txt" }) },
        { u"Text,*.txt", Fields({ u"Text", u"*.txt" }) },
        { u"Text,*.txt;*.text\nImages,*.png", Fields({ u"Text", u"*.txt;*.text", u"Images", u"*.png" }) },
    };
    for (const Case& each : cases) {
        std::u16string list = each.list != nullptr ? each.list : u"";
        // A null list and an empty one are separate cases, and both must give the filter for all
        // files.
        EXPECT_EQ(QVWin32FilterFromTypes(each.list != nullptr ? &list : nullptr), each.filter);
    }
}

TEST(Win32Dialogs, TypeEntriesBecomeFilters)
{
    struct Case {
        std::vector<std::u16string> entries;
        std::u16string filter;
    };
    // An entry is a description, a bar and extensions parted by commas, so "txt,text" becomes
    // "*.txt;*.text". An entry without extensions matches everything, one without a description is
    // dropped, and text after a second bar is ignored. If no entry is left, the filter for all
    // files is used, here with 15 characters and so just two closing NULs.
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
    // Types are counted from 1, so 0 and 3 lie outside this list of two and give an empty text.
    EXPECT_EQ(QVWin32FilterDescription(filter, 2), u"Pictures");
    EXPECT_EQ(QVWin32FilterDescription(filter, 1), u"Text");
    EXPECT_EQ(QVWin32FilterDescription(filter, 0), u"");
    EXPECT_EQ(QVWin32FilterDescription(filter, 3), u"");
}

// The headless answerer as runs install it, and an empty reply queue.
struct HeadlessColors {
    HeadlessColors()
    {
        // Drops replies left by an earlier test, which would otherwise answer this test's first
        // dialog.
        QVDialogRepliesClear();
        QVWin32DialogsInstall();
        QVWin32TakeColorDialogRecord();
    }
    // Runs even when a failed ASSERT leaves the test early, so the next test does not inherit the
    // replies, the answerer or the custom colours.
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
        // The test gives up its own reference here, so the queue has to hold one for as long as
        // the reply waits.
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
    // A byte is widened by repeating it: 128 * 257 is 0x8080, and 255 * 257 is 0xFFFF.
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
        // A cancel is still a successful call, and only was_chosen tells it from a choice.
        EXPECT_TRUE(QVWin32ShowColorDialog(u"Pick", initial, was_chosen, chosen));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(was_chosen);
        // Only the missing reply is reported on stderr, while a queued empty one is a deliberate
        // cancel and stays silent.
        EXPECT_EQ(said.empty(), reply != nullptr) << said;
    }
}

TEST(Win32Dialogs, CustomColorsKeepTheHighBytesAndAnswerThemUnscaled)
{
    HeadlessColors headless;
    QVColor colors[16] = {};
    for (int index = 0; index < 16; index++) {
        // Multiplying by 257 puts the index in both bytes, so 15 becomes 0x0F0F and its high byte
        // is 15 again.
        colors[index].red = uint16_t(index * 257);
        colors[index].green = 0x80FF;
        colors[index].blue = 0xFFFF;
    }
    QVWin32SetCustomColors(colors);
    QVColor read[16];
    uint32_t count = 0;
    QVWin32GetCustomColors(read, count);
    // The array is not initialised, so the count has to be confirmed before any entry is read.
    ASSERT_EQ(count, 16u);
    for (int index = 0; index < 16; index++) {
        EXPECT_EQ(read[index].red, index);
        // 0x80FF comes back as 0x80: the low byte is cut off and the result is not widened again,
        // so colours read back are not on the scale they were set on.
        EXPECT_EQ(read[index].green, 0x80);
        EXPECT_EQ(read[index].blue, 0xFF);
    }
}

} // namespace

namespace {

// What the last shown item dialog was set up with, and what it answers.
struct FileDialogSeen {
    bool shown { false };
    // A plain copy, whose pointers still refer to the dialog's own data. The texts and types are
    // therefore copied into the strings below, and tests should read those.
    QVWin32FileDialogRecord record {};
    std::u16string folder, name, title;
    std::vector<std::pair<std::u16string, std::u16string>> types;
    std::u16string answer; // NUL-separated paths, or empty for a cancel
    UINT answer_index { 0 };
};
// Static because the answerer returns a pointer into its answer, which must stay valid after the
// answerer has returned.
FileDialogSeen s_seen;

// Keeps everything the dialog was set up with before deciding on the answer, so a cancelled dialog
// can be examined too. An empty answer returns FALSE and leaves both outputs untouched.
BOOL RecordingAnswerer(const QVWin32FileDialogRecord* record, LPCWSTR* r_paths, UINT* r_type_index)
{
    s_seen.shown = true;
    s_seen.record = *record;
    s_seen.folder = record->folder;
    s_seen.name = record->file_name;
    s_seen.title = record->title;
    s_seen.types.clear();
    for (UINT index = 0; index < record->type_count; index++)
        s_seen.types.emplace_back(record->types[index].pszName, record->types[index].pszSpec);
    if (s_seen.answer.empty()) return FALSE;
    *r_paths = s_seen.answer.c_str();
    *r_type_index = s_seen.answer_index;
    return TRUE;
}

std::string Text(QVStringRef string)
{
    // A marker of its own lets the tests tell a null string from an empty one.
    if (string == nullptr) return "(none)";
    std::string text;
    QVUtilNativeText(string, text);
    return text;
}

// The caller owns the returned string and has to release it.
QVStringRef String(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// Drive C: is a scratch folder holding "Docs/report.txt".
struct FileDialogs : testing::Test {
    std::string root;
    QVWindowsSystemInterface windows;
    QVSystemInterface* saved { nullptr };
    void SetUp() override
    {
        char pattern[] = "/tmp/qv-file-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(mkdir((root + "/Docs").c_str(), 0755), 0);
        FILE* file = fopen((root + "/Docs/report.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        fclose(file);
        // Makes C:/Docs/report.txt lead to Docs/report.txt in the scratch folder, so the dialogs
        // find a real folder and file.
        QVWin32SetDriveRoot('C', root.c_str());
        // The services now point at a member of this fixture, so TearDown must put the saved ones
        // back before the fixture is destroyed.
        saved = QVServicesReplace(&windows);
        s_seen = FileDialogSeen();
        QVWin32SetFileDialogAnswerer(RecordingAnswerer);
    }
    void TearDown() override
    {
        QVWin32SetFileDialogAnswerer(nullptr);
        QVServicesReplace(saved);
        QVWin32SetDriveRoot('C', nullptr);
        std::system(("rm -rf '" + root + "'").c_str());
    }
};

TEST_F(FileDialogs, TheInitialPathPicksTheFolderAndASaveDialogsName)
{
    struct Case {
        const char* initial;
        bool save;
        const char16_t* folder;
        const char16_t* name;
    };
    // Only a save dialog takes the last part of the path as its name, and that file need not
    // exist, as new.txt shows. A path that is itself a folder is used whole. Dots are resolved, so
    // "C:/Docs/./x/../" ends up as "C:\Docs\" although there is no x.
    const Case cases[] = {
        { "C:/Docs/report.txt", false, u"C:\\Docs", u"" },
        { "C:/Docs/report.txt", true, u"C:\\Docs", u"report.txt" },
        { "C:\\Docs\\new.txt", true, u"C:\\Docs", u"new.txt" },
        { "C:/Docs", false, u"C:\\Docs", u"" },
        { "C:/Docs/./x/../", true, u"C:\\Docs\\", u"" },
        { "", true, u"", u"" },
    };
    for (const Case& each : cases) {
        // The path has 18 characters and the 19th is its NUL. The string's own terminator then
        // closes the list.
        s_seen.answer = std::u16string(u"C:\\Docs\\report.txt\0", 19);
        QVStringRef initial = String(each.initial);
        QVStringRef paths = nullptr, result = nullptr;
        uint32_t failure = (each.save ? QVWin32ShowSaveFileDialog : QVWin32ShowFileDialog)(
            nullptr, nullptr, nullptr, initial, 0, paths, result);
        EXPECT_EQ(failure, 0u) << each.initial;
        EXPECT_EQ(s_seen.folder, each.folder) << each.initial;
        EXPECT_EQ(s_seen.name, each.name) << each.initial;
        EXPECT_EQ(Text(paths), "C:/Docs/report.txt");
        // No types were given, so there is no description to return.
        EXPECT_EQ(result, nullptr);
        for (QVStringRef value : { initial, paths, result })
            if (value != nullptr) QVValueRelease(value);
    }
}

TEST_F(FileDialogs, OptionsTypesAndTheChosenTypesDescription)
{
    QVStringRef prompt = String("Pick one");
    QVStringRef types[] = { String("Text|txt,text"), String("Pictures|png") };
    QVStringRef paths = nullptr, result = nullptr;
    // Two paths of 13 characters, each with its NUL, make 28.
    s_seen.answer = std::u16string(u"C:\\Docs\\a.png\0C:\\Docs\\b.png\0", 28);
    s_seen.answer_index = 2;
    // The plural option is what adds FOS_ALLOWMULTISELECT to the options checked below.
    EXPECT_EQ(QVWin32ShowFileDialogWithTypes(nullptr, prompt, types, 2, nullptr, kQVWin32FileDialogPlural, paths, result), 0u);
    EXPECT_EQ(s_seen.record.options, DWORD(FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST
                                         | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST));
    EXPECT_FALSE(s_seen.record.save);
    EXPECT_EQ(s_seen.title, u"Pick one");
    ASSERT_EQ(s_seen.types.size(), 2u);
    EXPECT_EQ(s_seen.types[0], std::make_pair(std::u16string(u"Text"), std::u16string(u"*.txt;*.text")));
    EXPECT_EQ(s_seen.record.type_index, 1u);
    // Several paths come back as one string, a line for each, with the backslashes turned into
    // slashes.
    EXPECT_EQ(Text(paths), "C:/Docs/a.png\nC:/Docs/b.png");
    EXPECT_EQ(Text(result), "Pictures");
    QVValueRelease(paths);
    QVValueRelease(result);

    // A save dialog asks before overwriting and answers one path even when
    // more come back.
    EXPECT_EQ(QVWin32ShowSaveFileDialogWithTypes(nullptr, prompt, types, 2, nullptr, 0, paths, result), 0u);
    EXPECT_TRUE(s_seen.record.save);
    // Masking with both flags checks two things at once: the overwrite prompt is on and multiple
    // selection is off.
    EXPECT_EQ(s_seen.record.options & (FOS_OVERWRITEPROMPT | FOS_ALLOWMULTISELECT), DWORD(FOS_OVERWRITEPROMPT));
    EXPECT_EQ(Text(paths), "C:/Docs/a.png");
    QVValueRelease(paths);
    QVValueRelease(result);

    // Folders: no types, folders only; the result text is empty.
    EXPECT_EQ(QVWin32ShowFolderDialog(nullptr, prompt, nullptr, 0, paths, result), 0u);
    EXPECT_EQ(s_seen.record.options, DWORD(FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_PICKFOLDERS));
    EXPECT_TRUE(s_seen.types.empty());
    EXPECT_EQ(result, nullptr);
    QVValueRelease(paths);

    // A cancel: no paths, "Cancel" and the cancel's number.
    s_seen.answer.clear();
    // The number is the Windows error for a cancelled operation, 1223 or 0x4C7, in the form of an
    // HRESULT.
    EXPECT_EQ(QVWin32ShowFileDialog(nullptr, prompt, nullptr, nullptr, 0, paths, result), 0x800704C7u);
    EXPECT_EQ(paths, nullptr);
    EXPECT_EQ(Text(result), "Cancel");
    QVValueRelease(result);
    // A folder that is not there opens the dialog in the current one.
    QVStringRef initial = String("C:/Missing/report.txt");
    s_seen.answer = std::u16string(u"C:\\Docs\\report.txt\0", 19);
    EXPECT_EQ(QVWin32ShowFileDialog(nullptr, prompt, nullptr, initial, 0, paths, result), 0u);
    // The current folder differs from run to run, so the test asks only for some folder written
    // with backslashes.
    EXPECT_FALSE(s_seen.folder.empty());
    EXPECT_NE(s_seen.folder.find(u"\\"), std::u16string::npos);
    QVValueRelease(paths);
    for (QVStringRef value : { prompt, types[0], types[1], initial }) QVValueRelease(value);
}

TEST_F(FileDialogs, HeadlessDialogsAnswerFromTheReplies)
{
    QVDialogRepliesClear();
    // Replaces the RecordingAnswerer that SetUp installed, so these dialogs are answered from the
    // queue and s_seen is not filled.
    QVWin32DialogsInstall();
    struct Case {
        const char* reply; // null: none queued
        const char* paths;
        const char* result;
    };
    // A number on a line of its own before the path picks the type, so "2" gives "Pictures";
    // without it the first type is reported. An empty reply and a missing one both cancel.
    const Case cases[] = {
        { "C:\\Docs\\report.txt", "C:/Docs/report.txt", "Text" },
        { "2\nC:\\Docs\\a.png", "C:/Docs/a.png", "Pictures" },
        { "new.txt", "C:/Docs/new.txt", "Text" }, // a name alone is in the dialog's folder
        { "", "(none)", "Cancel" },
        { nullptr, "(none)", "Cancel" },
    };
    QVStringRef types[] = { String("Text|txt"), String("Pictures|png") };
    // Gives the dialog the folder to which the bare name "new.txt" is added.
    QVStringRef initial = String("C:/Docs/");
    for (const Case& each : cases) {
        if (each.reply != nullptr) {
            QVStringRef reply = String(each.reply);
            QVDialogRepliesPush(reply);
            QVValueRelease(reply);
        }
        QVStringRef paths = nullptr, result = nullptr;
        testing::internal::CaptureStderr();
        QVWin32ShowSaveFileDialogWithTypes(nullptr, nullptr, types, 2, initial, 0, paths, result);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Text(paths), each.paths) << each.reply;
        EXPECT_EQ(Text(result), each.result) << each.reply;
        EXPECT_EQ(said.empty(), each.reply != nullptr) << said;
        for (QVStringRef value : { paths, result })
            if (value != nullptr) QVValueRelease(value);
    }
    for (QVStringRef value : { types[0], types[1], initial }) QVValueRelease(value);
    // The installation also sets a colour answerer, which this fixture's TearDown does not remove.
    QVWin32SetColorAnswerer(nullptr);
}

} // namespace
