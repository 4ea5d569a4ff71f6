// The printer's jobs against a recording device: the layout of cards on
// pages, page ranges, nested opens, cancelling, failures folded into the
// status and the result, and the settings' changed flag.

#include "MessageTestSupport.h"

#include "QVPrinter.h"

#include "QVGraphicsContext.h"

#include "QVGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace message_test;

// Gives the four edges as "left,top,right,bottom". The casts drop any fraction, so the expected
// logs hold whole numbers and a shift of less than a unit may not show.
std::string Edges(const QVPrintRect& rect)
{
    return std::to_string(int(rect.left)) + "," + std::to_string(int(rect.top)) + ","
        + std::to_string(int(rect.right)) + "," + std::to_string(int(rect.bottom));
}

// A device that logs each step; a step can be told to answer otherwise.
class LogDevice : public QVPrintDevice {
public:
    // Holds a reference to the printer's log, not a copy: the device is deleted when the job ends,
    // but its entries must still be there for the test to read, so the log has to outlive the
    // device.
    explicit LogDevice(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    const char* GetErrorText() override { return "device text"; }
    QVPrintDeviceResult Abort() override
    {
        m_log.push_back("abort");
        return kQVPrintDeviceResultCancelled;
    }
    QVPrintDeviceResult NextPage() override
    {
        m_log.push_back("page");
        return Answer("page");
    }
    // Logs the card's source rectangle and its place on the page, which is where the layout tests
    // see their result. On success the caller gets a context it must hand back to EndArea. The
    // raster is 8 x 8 whatever the area's size, since the tests compare the log and not pixels.
    QVPrintDeviceResult BeginArea(
        const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context) override
    {
        m_log.push_back("area " + Edges(source) + " > " + Edges(page));
        // A failed area hands out no context.
        const QVPrintDeviceResult result = Answer("area");
        // release() gives up the unique_ptr's ownership, so the context lives until EndArea
        // deletes it.
        r_context = result == kQVPrintDeviceResultDone
            ? QVGraphicsContext::CreateWithRaster(8, 8, kQVGHasAlpha).release()
            : nullptr;
        return result;
    }
    // Frees what BeginArea handed out and logs nothing, so an "area" entry in a log marks the
    // start of an area, not its completion.
    QVPrintDeviceResult EndArea(QVContext* context) override
    {
        delete context;
        return kQVPrintDeviceResultDone;
    }
    QVPrintDeviceResult AddAnchor(const char* name, double x, double y) override
    {
        m_log.push_back(std::string("anchor ") + name + " " + std::to_string(int(x)) + ","
            + std::to_string(int(y)));
        return kQVPrintDeviceResultDone;
    }
    QVPrintDeviceResult AddLink(const char* target, const QVPrintRect& area, int32_t kind) override
    {
        m_log.push_back(
            std::string("link ") + target + " " + Edges(area) + " " + std::to_string(kind));
        return kQVPrintDeviceResultDone;
    }
    QVPrintDeviceResult AddBookmark(
        const char* title, double, double, int32_t level, bool closed) override
    {
        m_log.push_back(std::string("bookmark ") + title + " " + std::to_string(level)
            + (closed ? " closed" : " open"));
        return kQVPrintDeviceResultDone;
    }
    // Names the step that is to fail, "page" or "area", the two that ask Answer. While it is
    // empty, both succeed.
    std::string failing;
    QVPrintDeviceResult failure { kQVPrintDeviceResultFailed };

private:
    // Answers with the chosen failure when the step is the one named in failing, and with done
    // otherwise. The caller logs before asking, so a failed step still appears in the log.
    QVPrintDeviceResult Answer(const char* step)
    {
        return failing == step ? failure : kQVPrintDeviceResultDone;
    }
    std::vector<std::string>& m_log;
};

// A printer whose one known device name is "Office" and whose jobs run on a LogDevice. Printer and
// device write to the same log, so create, the device's steps and destroy appear in the order they
// happened.
class LogPrinter : public QVPrinter {
public:
    std::vector<std::string> log;
    // The device of the open job, null between jobs. DestroyDevice deletes it, so the pointer must
    // not be kept beyond the job.
    LogDevice* device { nullptr };
    // Copied into the device when it is created, so a test must set this and failure before the
    // job opens.
    std::string failing;
    QVPrintDeviceResult failure { kQVPrintDeviceResultFailed };
    QVPrintDeviceResult createResult { kQVPrintDeviceResultDone };
    uint32_t syncs { 0 };

protected:
    // Leaves the base class's own defaults in place, such as the margins of 72 that the expected
    // logs build on.
    void ResetSettings() override { }
    void ReleaseSettings() override { }
    bool ChooseDeviceByName(QVStringRef name) override
    {
        return QVStringIsEqualToCString(name, "Office", kQVStringCompareExact);
    }
    bool ChooseDeviceBySettings(QVDataRef) override { return false; }
    bool QueryDeviceName(std::string& r_name) override
    {
        r_name = "Office";
        return true;
    }
    void QueryDeviceSettings(void*& r_bytes, uint32_t& r_length) override
    {
        r_bytes = nullptr;
        r_length = 0;
    }
    void SyncSettings() override
    {
        syncs += 1;
        // The flag has to be lowered here, or the settings would still count as changed after the
        // sync.
        ClearSettingsChanged();
    }
    int32_t ShowPrinterDialog(bool, void*) override { return 1; }
    int32_t ShowPageSetupDialog(bool, void*) override { return 7; }
    QVPrintDeviceResult CreateDevice(const std::string& name, QVPrintDevice*& r_device) override
    {
        log.push_back("create " + name);
        if (createResult != kQVPrintDeviceResultDone) return createResult;
        device = new LogDevice(log);
        device->failing = failing;
        device->failure = failure;
        r_device = device;
        return kQVPrintDeviceResultDone;
    }
    QVPrintDeviceResult DestroyDevice(QVPrintDevice* gone) override
    {
        log.push_back("destroy");
        delete gone;
        device = nullptr;
        return kQVPrintDeviceResultDone;
    }
};

// A stack "Main" of cards of one size, the first current.
struct CardStack {
    explicit CardStack(uint32_t count, uint16_t width, uint16_t height)
        : tree("")
    {
        // The tree's own card is the first of the stack and gets the same size as those added
        // below.
        tree.card->SetSize(width, height);
        // Appends the tree's card only where the stack has no ring of cards yet, so that it is not
        // entered a second time.
        if (tree.stack->CardsRing() == nullptr) tree.stack->AppendCard(tree.card);
        cards.push_back(tree.card);
        for (uint32_t index = 1; index < count; index++) {
            auto* card = new QVCard();
            card->SetIdValue(2000 + index);
            card->SetSize(width, height);
            tree.stack->AppendCard(card);
            cards.push_back(card);
        }
        printer.Initialize();
    }
    // Takes the fixture apart in order: the printer is finalized while the cards still exist, the
    // current card goes back to the tree's own before the others leave the ring, and the added
    // cards are destroyed last, when the stack no longer refers to them.
    ~CardStack()
    {
        printer.Finalize();
        tree.stack->SetCurrentCard(tree.card);
        for (QVCard* card : cards)
            card->RemoveFrom(tree.stack->CardsRing());
        // Starts at 1 because card 0 belongs to the tree and was not created here.
        for (size_t index = 1; index < cards.size(); index++)
            Destroy(cards[index]);
    }
    std::string Log() const
    {
        std::string text;
        for (const std::string& line : printer.log)
            text += (text.empty() ? "" : "; ") + line;
        return text;
    }
    MessageTree tree;
    std::vector<QVCard*> cards;
    LogPrinter printer;
};

// Checks the default layout, which fills a row before starting the next. With margins of 72 and
// gaps of 36, a 200-wide card spans 72 to 272 and its neighbour starts at 272 + 36 = 308. A third
// would span 544 to 744 and no longer fits, so two rows of two fill a page and the fifth card
// follows a page break.
TEST(PrinterLayoutTest, CardsFillRowsThenPagesAndComeBackToTheirCard)
{
    struct Case {
        uint16_t width, height;
        uint32_t count;
        const char* log;
    } cases[] = {
        { 200, 200, 5,
            "create Main; area 0,0,200,200 > 72,72,272,272; area 0,0,200,200 > 308,72,508,272; "
            "area 0,0,200,200 > 72,308,272,508; area 0,0,200,200 > 308,308,508,508; page; "
            "area 0,0,200,200 > 72,72,272,272; destroy" },
        { 300, 400, 3,
            "create Main; area 0,0,300,400 > 72,72,372,472; page; area 0,0,300,400 > "
            "72,72,372,472; "
            "page; area 0,0,300,400 > 72,72,372,472; destroy" },
        // Too large for the printable area: placed at the margin, not scaled.
        { 900, 900, 1, "create Main; area 0,0,900,900 > 72,72,972,972; destroy" },
    };
    // Each case gets a fixture of its own, so its log starts empty and its stack holds just the
    // cards it asks for.
    for (const Case& item : cases) {
        CardStack fixture(item.count, item.width, item.height);
        fixture.printer.PrintCards(*fixture.tree.stack, item.count, nullptr);
        EXPECT_EQ(fixture.Log(), item.log) << item.width;
        EXPECT_EQ(fixture.tree.stack->GetCurrentCard(), fixture.tree.card);
        EXPECT_FALSE(fixture.printer.IsJobOpen());
        EXPECT_EQ(ResultText(), "");
    }
}

// Cards go down the column first. At half scale a 200 x 300 card takes 100 x 150, so the first
// spans 72 to 222 vertically. The next starts at 232, which shows that the first spacing value,
// 10, is the gap between rows; the 20 plays no part, as the three cards fit in one column.
TEST(PrinterLayoutTest, ColumnsFirstScaleAndGutters)
{
    CardStack fixture(3, 200, 300);
    fixture.printer.SetLayoutRowsFirst(false);
    fixture.printer.SetLayoutScale(0.5);
    // A negative scale is ignored: the areas in the log are still half size.
    fixture.printer.SetLayoutScale(-1);
    fixture.printer.SetLayoutSpacing(10, 20);
    fixture.printer.PrintCards(*fixture.tree.stack, 3, nullptr);
    EXPECT_EQ(fixture.Log(),
        "create Main; area 0,0,200,300 > 72,72,172,222; area 0,0,200,300 > 72,232,172,382; "
        "area 0,0,200,300 > 72,392,172,542; destroy");
}

TEST(PrinterLayoutTest, PagesOutsideTheRangesAreCountedButNotDrawn)
{
    CardStack fixture(4, 300, 400);
    // Both ends of a range are included, so this prints pages 2 and 3. Cards of 300 x 400 fit one
    // to a page, which makes card and page numbers the same.
    const QVRangeListEntry ranges[] = { { 2, 3 } };
    fixture.printer.SetJobRanges(1, ranges);
    fixture.printer.OpenJob(false);
    fixture.printer.PrintAllCards(*fixture.tree.stack, false, nullptr);
    // The job is opened by hand so that the page number can still be read after the cards are
    // printed. It counts skipped pages too.
    EXPECT_EQ(fixture.printer.GetJobPageNumber(), 4);
    // The current page is 4, outside the range, so the anchor never reaches the device and leaves
    // no entry in the log.
    fixture.printer.MakeAnchor(QVSTR("end"), { 5, 6 });
    fixture.printer.CloseJob();
    // The break into page 2 is not emitted (page 1 is not printed); those
    // into 3 and 4 end printed pages.
    EXPECT_EQ(fixture.Log(),
        "create Main; area 0,0,300,400 > 72,72,372,472; page; area 0,0,300,400 > 72,72,372,472; "
        "page; destroy");
}

TEST(PrinterLayoutTest, MarkedCardsOnlyAndNoCards)
{
    CardStack fixture(4, 100, 100);
    // Cards 1 and 3 are marked and come out side by side, at 72 and at 172 + 36 = 208: unmarked
    // cards leave no gap in the layout.
    fixture.cards[1]->SetFlag(true, kQVCardFlagMarked);
    fixture.cards[3]->SetFlag(true, kQVCardFlagMarked);
    // Makes an unmarked card other than the first current, so the check below can tell restoring
    // the card from merely going to the first.
    fixture.tree.stack->SetCurrentCard(fixture.cards[2]);
    fixture.printer.PrintAllCards(*fixture.tree.stack, true, nullptr);
    EXPECT_EQ(fixture.Log(),
        "create Main; area 0,0,100,100 > 72,72,172,172; area 0,0,100,100 > 208,72,308,172; "
        "destroy");
    EXPECT_EQ(fixture.tree.stack->GetCurrentCard(), fixture.cards[2]);

    fixture.printer.log.clear();
    // Printing no cards still opens and closes a job, so the device is created and destroyed with
    // nothing between.
    fixture.printer.PrintCards(*fixture.tree.stack, 0, nullptr);
    EXPECT_EQ(fixture.Log(), "create Main; destroy");
    EXPECT_EQ(fixture.tree.stack->GetCurrentCard(), fixture.cards[2]);
}

// Opens are counted: the second creates no device, and the first close leaves the job open. The
// device is destroyed by the close that matches the first open.
TEST(PrinterJobTest, NestedOpensMakeOneJob)
{
    CardStack fixture(1, 100, 100);
    fixture.printer.SetJobName("Report");
    fixture.printer.OpenJob(false);
    fixture.printer.OpenJob(false);
    fixture.printer.PrintBreak();
    // The rectangle is given as x, y, width and height but reaches the device as edges: 1 + 10 =
    // 11 and 2 + 20 = 22.
    fixture.printer.MakeLink(QVSTR("http://x"), { 1, 2, 10, 20 }, kQVPrintLinkUrl);
    fixture.printer.MakeBookmark(QVSTR("Top"), { 0, 0 }, 2, true);
    fixture.printer.CloseJob();
    EXPECT_TRUE(fixture.printer.IsJobOpen());
    EXPECT_EQ(fixture.printer.GetJobPageNumber(), 2);
    fixture.printer.CloseJob();
    EXPECT_FALSE(fixture.printer.IsJobOpen());
    EXPECT_EQ(fixture.Log(),
        "create Report; page; link http://x 1,2,11,22 2; bookmark Top 2 closed; destroy");
}

// Cancelling aborts the device at once but leaves the job open. Until the outer close, further
// printing draws nothing and reports "Cancel" again. That close destroys the device and returns
// the status to normal, while the result keeps "Cancel" for the script to read.
TEST(PrinterJobTest, CancelReportsCancelUntilTheOutermostClose)
{
    CardStack fixture(2, 100, 100);
    fixture.printer.OpenJob(false);
    fixture.printer.CancelJob();
    EXPECT_EQ(ResultText(), "Cancel");
    fixture.printer.PrintCards(*fixture.tree.stack, 2, nullptr);
    EXPECT_EQ(ResultText(), "Cancel");
    EXPECT_EQ(fixture.printer.GetStatus(), kQVPrinterStatusCancelled);
    fixture.printer.CloseJob();
    EXPECT_EQ(ResultText(), "Cancel");
    EXPECT_EQ(fixture.printer.GetStatus(), kQVPrinterStatusNormal);
    EXPECT_EQ(fixture.Log(), "create Main; abort; destroy");
}

// The first failing step stops the job: no later area is tried, and the device is destroyed
// without an abort. A failure gives the fixed text "printing failed" rather than the device's own
// error text, and a cancelled step gives "Cancel".
TEST(PrinterJobTest, FailedStepsFailTheJobWithOneText)
{
    struct Case {
        const char* failing;
        QVPrintDeviceResult failure;
        const char* result;
        const char* log;
    } cases[] = {
        { "area", kQVPrintDeviceResultFailed, "printing failed",
            "create Main; area 0,0,100,100 > 72,72,172,172; destroy" },
        { "page", kQVPrintDeviceResultCancelled, "Cancel",
            "create Main; area 0,0,300,400 > 72,72,372,472; page; destroy" },
    };
    for (const Case& item : cases) {
        // A page break comes up only if the cards need a second page. Three cards of 100 x 100
        // share one page, so the "page" case uses 300 x 400, which fit one to a page.
        const bool tall = std::string(item.failing) == "page";
        CardStack fixture(3, tall ? 300 : 100, tall ? 400 : 100);
        fixture.printer.failing = item.failing;
        fixture.printer.failure = item.failure;
        fixture.printer.PrintCards(*fixture.tree.stack, 3, nullptr);
        EXPECT_EQ(ResultText(), item.result) << item.failing;
        EXPECT_EQ(fixture.Log(), item.log) << item.failing;
        EXPECT_EQ(fixture.printer.GetStatus(), kQVPrinterStatusNormal);
    }
}

// A reset ends both nested opens in one call, aborting the device before destroying it. The
// margins return from 10 to 72, and unlike a cancel it leaves the result empty.
TEST(PrinterJobTest, ResetEndsEveryLevelAndRestoresTheDefaults)
{
    CardStack fixture(1, 100, 100);
    fixture.printer.SetPageMargins(10, 10, 10, 10);
    fixture.printer.OpenJob(false);
    fixture.printer.OpenJob(false);
    fixture.printer.ResetJob();
    EXPECT_FALSE(fixture.printer.IsJobOpen());
    EXPECT_EQ(fixture.Log(), "create Main; abort; destroy");
    int32_t left, top, right, bottom;
    fixture.printer.GetPageMargins(left, top, right, bottom);
    EXPECT_EQ(left, 72);
    EXPECT_EQ(ResultText(), "");
}

TEST(PrinterSettingsTest, ChangedFlagDevicesAndDialogs)
{
    CardStack fixture(1, 100, 100);
    LogPrinter& printer = fixture.printer;
    // Asking about the device syncs the settings first, which lowers the flag, so the checks below
    // see just what the setters after it do.
    printer.GetDeviceRectangle();
    EXPECT_FALSE(printer.SettingsChanged());
    printer.SetPageSize(612, 792);
    printer.SetPageMargins(1, 2, 3, 4);
    printer.SetJobColor(false);
    EXPECT_FALSE(printer.SettingsChanged());
    printer.SetJobCopies(3);
    EXPECT_TRUE(printer.SettingsChanged());
    printer.GetDeviceFeatures();
    // One sync came with the first device query and one with this query, after the number of
    // copies had changed.
    EXPECT_EQ(printer.syncs, 2u);

    printer.SetPageOrientation(3);
    printer.SetPageScale(2.0);
    // Orientation 3 turns the 612 x 792 page on its side, and a scale of 2 halves what fits on it:
    // 792 / 2 = 396 wide and 612 / 2 = 306 high.
    const QVRectangle page = printer.GetPageRectangle();
    EXPECT_EQ(page.width, 396);
    EXPECT_EQ(page.height, 306);

    // Clears the result first, so that an empty one afterwards speaks for SetDeviceName alone.
    QVExecSetResultToCString("");
    printer.SetDeviceName(QVSTR("Office"));
    EXPECT_EQ(ResultText(), "");
    printer.SetDeviceName(QVSTR("Nowhere"));
    EXPECT_EQ(ResultText(), "unknown printer");

    // The property is global and shared with other tests, so it is put back at the end. The EXPECT
    // checks between do not leave the function when they fail, so the restoring line is still
    // reached.
    const bool saved = g_properties.system_print_selector;
    std::string text;
    g_properties.system_print_selector = false;
    EXPECT_TRUE(printer.PrinterSetupDialog(false, text));
    EXPECT_EQ(text, "non-system page setup dialogs not supported");
    g_properties.system_print_selector = saved;
}

// A platform printer whose own settings are an A4 page and two copies, and
// that counts how often it is asked for them.
class ChoosingPrinter : public LogPrinter {
public:
    uint32_t resets { 0 };

protected:
    // Uses the ordinary setters, which are themselves a first use when a test calls them. Called
    // from here they must not ask the platform again; the count of 1 after a first SetPageSize
    // shows that they do not.
    void ResetSettings() override
    {
        resets += 1;
        SetPageSize(595, 842);
        SetJobCopies(2);
        SetDeviceOutput(kQVPrintDeviceOutputDevice, nullptr);
    }
};

TEST(PrinterSettingsTest, ThePlatformChoosesWhenASettingIsFirstUsed)
{
    // Nothing asked: the platform is not asked either, not even to let go.
    ChoosingPrinter idle;
    idle.Initialize();
    idle.Finalize();
    EXPECT_EQ(idle.resets, 0u);

    // Read first: the platform's settings, taken once.
    ChoosingPrinter read;
    read.Initialize();
    EXPECT_EQ(read.resets, 0u);
    EXPECT_EQ(read.GetPageWidth(), 595);
    EXPECT_EQ(read.GetJobCopies(), 2);
    EXPECT_EQ(read.resets, 1u);
    // Reading a setting does not sync it, so what the platform chose still counts as changed.
    EXPECT_TRUE(read.SettingsChanged());
    read.Finalize();

    // Changed first: the platform's choice comes before the change, which
    // is kept, as when the choice was made at start-up.
    ChoosingPrinter changed;
    changed.Initialize();
    changed.SetPageSize(300, 400);
    changed.SetDeviceOutput(kQVPrintDeviceOutputFile, "/tmp/out.pdf");
    EXPECT_EQ(changed.resets, 1u);
    EXPECT_EQ(changed.GetPageWidth(), 300);
    EXPECT_EQ(changed.GetPageHeight(), 400);
    // The copies were never set by the test, so the 2 shows that the platform's choice was taken
    // before the new page size was laid over it.
    EXPECT_EQ(changed.GetJobCopies(), 2);
    EXPECT_EQ(changed.GetDeviceOutputType(), kQVPrintDeviceOutputFile);
    EXPECT_EQ(changed.GetDeviceOutputLocation(), "/tmp/out.pdf");

    // A reset job starts over: the platform is asked again when next used.
    changed.ResetJob();
    // The reset only marks the settings as not yet chosen. The count stays at 1 until the page
    // width is read, which brings back 595 in place of 300.
    EXPECT_EQ(changed.resets, 1u);
    EXPECT_EQ(changed.GetPageWidth(), 595);
    EXPECT_EQ(changed.resets, 2u);
    changed.Finalize();

    // A job is a use.
    ChoosingPrinter job;
    job.Initialize();
    job.OpenJob(false);
    EXPECT_EQ(job.resets, 1u);
    job.CloseJob();
    job.Finalize();
}

} // namespace
