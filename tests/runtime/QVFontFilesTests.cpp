// The font-file list over the screen's font seam: a second load of the same
// path and scope does not reach the screen, a load with the other scope
// unloads first, a path that is not loaded stops at once, refusals give their
// words in "the result", and shut-down empties the list whatever the screen
// says.

#include "QVFontFiles.h"

#include "EngineTestSupport.h"
#include "MessageTestSupport.h"

#include "QVExecContext.h"
#include "QVFont.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using message_test::ResultText;

// Records every load and unload; loads of paths ending in "bad" fail.
class FontScreen : public QVScreen {
public:
    bool LoadFontFile(QVStringRef path, bool globally, void*& r_handle) override
    {
        std::string text = Text(path);
        calls.push_back(std::string(globally ? "load global " : "load ") + text);
        r_handle = this;
        return text.size() < 3 || text.compare(text.size() - 3, 3, "bad") != 0;
    }
    bool UnloadFontFile(QVStringRef path, bool globally, void* handle) override
    {
        calls.push_back(std::string(globally ? "unload global " : "unload ") + Text(path));
        return handle == this && refuseUnload == false;
    }
    static std::string Text(QVStringRef string)
    {
        char* text = nullptr;
        QVStringConvertToUTF8String(string, &text);
        std::string copy = text != nullptr ? text : "";
        QVMemoryDeallocate(text);
        return copy;
    }
    std::vector<std::string> calls;
    bool refuseUnload { false };
};

class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVServicesCreate();
        m_saved = g_screen;
        g_screen = &screen;
    }
    void TearDown() override { g_screen = m_saved; }

    void Start(const char* path, bool globally)
    {
        QVStringRef string = nullptr;
        QVStringCreateWithCString(path, &string);
        QVEngineStartUsingFont(context, string, globally);
        QVValueRelease(string);
    }
    void Stop(const char* path)
    {
        QVStringRef string = nullptr;
        QVStringCreateWithCString(path, &string);
        QVEngineStopUsingFont(context, string);
        QVValueRelease(string);
    }
    std::string InUse()
    {
        uint32_t count = 0;
        QVStringRef* paths = nullptr;
        if (!QVEngineListFontFilesInUse(count, paths)) return "<failed>";
        std::string text;
        for (uint32_t index = 0; index < count; index++) {
            if (index != 0) text += "\n";
            text += FontScreen::Text(paths[index]);
            QVValueRelease(paths[index]);
        }
        QVMemoryDeleteArray(paths);
        return text;
    }

    FontScreen screen;
    QVExecContext context;

private:
    void* m_saved { nullptr };
};

TEST_F(FontFilesTest, LoadsOnceByScopeAndStopsWhatIsLoaded)
{
    Start("/fonts/a.ttf", false);
    EXPECT_EQ(ResultText(), "");
    Start("/fonts/a.ttf", false);
    Start("/fonts/b.ttf", true);
    EXPECT_EQ(InUse(), "/fonts/b.ttf\n/fonts/a.ttf");
    // The other scope: unloaded, then loaded again (newest first); paths
    // compare without case.
    Start("/FONTS/A.ttf", true);
    EXPECT_EQ(InUse(), "/FONTS/A.ttf\n/fonts/b.ttf");
    Stop("/fonts/b.ttf");
    EXPECT_EQ(ResultText(), "");
    Stop("/fonts/never.ttf");
    EXPECT_EQ(ResultText(), "");
    Stop("/fonts/a.ttf");
    EXPECT_EQ(InUse(), "");
    const std::vector<std::string> expected = { "load /fonts/a.ttf", "load global /fonts/b.ttf",
        "unload /fonts/a.ttf", "load global /FONTS/A.ttf", "unload global /fonts/b.ttf",
        "unload global /FONTS/A.ttf" };
    EXPECT_EQ(screen.calls, expected);
}

TEST_F(FontFilesTest, RefusalsGiveTheirWords)
{
    Start("/fonts/bad", false);
    EXPECT_EQ(ResultText(), "can't load font file");
    EXPECT_EQ(InUse(), "");
    Start("/fonts/c.ttf", false);
    screen.refuseUnload = true;
    Stop("/fonts/c.ttf");
    EXPECT_EQ(ResultText(), "can't unload font file");
    EXPECT_EQ(InUse(), "/fonts/c.ttf");
    screen.refuseUnload = false;
    Stop("/fonts/c.ttf");
    EXPECT_EQ(InUse(), "");
}

} // namespace

namespace {

// At shut-down every loaded file is unloaded once; one the screen will not
// unload goes from the list all the same, so the pass ends.
TEST_F(FontFilesTest, ShutDownUnloadsEachFileOnceEvenWhenRefused)
{
    Start("/fonts/d.ttf", false);
    Start("/fonts/e.ttf", true);
    screen.refuseUnload = true;
    screen.calls.clear();
    QVFontFinalize();
    EXPECT_EQ(InUse(), "");
    const std::vector<std::string> expected
        = { "unload global /fonts/e.ttf", "unload /fonts/d.ttf" };
    EXPECT_EQ(screen.calls, expected);
}

} // namespace
