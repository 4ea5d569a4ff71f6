// The custom printer against a backend that records its calls: documents
// and pages around the job, groups replayed or wrapped by their blend and
// opacity, anchors in the coordinates given, failures of the backend failing
// the job, options checked at the start, and the library that cannot be
// loaded.

#include "QVCustomPrinter.h"
#include "QVCustomPrinterBackend.h"

#include "QVPrinter.h"

#include "QVCard.h"
#include "QVContext.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingBackend final : public QVCustomPrinterBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    void Destroy() override
    {
        m_log.push_back("destroy");
        delete this;
    }
    bool CanFill(const QVCustomPrinterPaint& paint) override
    {
        return paint.kind == kQVCustomPrinterPaintSolid;
    }
    bool CanDrawImage(const QVCustomPrinterImage&) override { return true; }
    bool CanGroup(const QVCustomPrinterGroup&) override { return true; }
    const char* GetError() override { return m_failed ? "refused" : nullptr; }
    bool BeginDocument(const QVCustomPrinterDocumentInfo& info) override
    {
        std::string entry = "begin document";
        for (uint32_t index = 0; index < info.option_count; index++)
            entry += std::string(" ") + info.option_keys[index] + "=" + info.option_values[index];
        return Log(entry);
    }
    bool AbortDocument() override { return Log("abort document"); }
    bool EndDocument() override { return Log("end document"); }
    bool BeginPage(const QVCustomPrinterPageInfo& info) override
    {
        return Log("begin page " + Number(info.width) + "x" + Number(info.height));
    }
    bool EndPage() override { return Log("end page"); }
    bool BeginGroup(const QVCustomPrinterGroup& group) override
    {
        return Log(
            "begin group " + std::to_string(group.blend_mode) + " " + Number(group.opacity * 255));
    }
    bool EndGroup() override { return Log("end group"); }
    bool FillPath(const QVCustomPrinterPath&, uint8_t, const QVCustomPrinterPaint&,
        const QVCustomPrinterTransform&, const QVCustomPrinterRect&) override
    {
        return Log("fill") && !m_refuseDrawing;
    }
    bool StrokePath(const QVCustomPrinterPath&, const QVCustomPrinterStroke&,
        const QVCustomPrinterPaint&, const QVCustomPrinterTransform&,
        const QVCustomPrinterRect&) override
    {
        return Log("stroke");
    }
    bool DrawImage(const QVCustomPrinterImage&, const QVCustomPrinterTransform&,
        const QVCustomPrinterRect&) override
    {
        return Log("image");
    }
    bool DrawGlyphs(const QVCustomPrinterGlyph*, uint32_t, const char* text, uint32_t,
        const uint32_t*, const QVCustomPrinterFont&, const QVCustomPrinterPaint&,
        const QVCustomPrinterTransform&, const QVCustomPrinterRect&) override
    {
        return Log(std::string("glyphs ") + text);
    }
    bool MakeAnchor(double x, double y, const char* name) override
    {
        return Log(std::string("anchor ") + name + " " + Number(x) + "," + Number(y));
    }
    bool MakeLink(const QVCustomPrinterRect&, const char* target, int32_t kind) override
    {
        return Log(std::string("link ") + target + " " + std::to_string(kind));
    }
    bool MakeBookmark(double, double, const char* title, int32_t level, int32_t) override
    {
        return Log(std::string("bookmark ") + title + " " + std::to_string(level));
    }

    bool m_refuseDrawing = false;

private:
    static std::string Number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    bool Log(const std::string& entry)
    {
        m_log.push_back(entry);
        if (m_refuseDrawing && entry == "fill") m_failed = true;
        return true;
    }

    std::vector<std::string>& m_log;
    bool m_failed = false;
};

// One filled square inside a layer of the given opacity, in a solid or a
// stippled fill.
class LayerControl : public QVControl {
public:
    LayerControl(uint8_t opacity, uint16_t fill_style)
        : m_opacity(opacity)
        , m_fillStyle(fill_style)
    {
    }
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        context.SetFillStyle(m_fillStyle, nullptr, 0, 0);
        context.SetOpacity(m_opacity);
        context.BeginLayer(kQVGLayerForced);
        context.SetOpacity(255);
        context.FillRect({ 10, 10, 20, 20 }, QVShapeInset::kOnEdge);
        context.EndLayer();
    }

private:
    uint8_t m_opacity;
    uint16_t m_fillStyle;
};

struct LayerCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

    explicit LayerCard(uint8_t opacity, uint16_t fill_style = kQVFillStyleSolid)
    {
        stack->SetRectValue({ 0, 0, 100, 100 });
        card->SetParent(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetSize(100, 100);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        auto* control = new LayerControl(opacity, fill_style);
        control->SetIdValue(stack->NewObjectId());
        control->SetRectValue({ 0, 0, 100, 100 });
        stack->AddControl(control);
        card->AddObject(control);
        card->Open();
    }
    ~LayerCard()
    {
        card->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
};

struct Job {
    std::vector<std::string> log;
    RecordingBackend* backend = new RecordingBackend(log);
    std::unique_ptr<QVPrinter> printer;

    explicit Job(QVArrayRef options = nullptr)
        : printer(QVCustomPrinterCreateWithBackend(backend, options))
    {
        printer->Initialize();
        printer->SetDeviceOutput(kQVPrintDeviceOutputFile, "/nonexistent/unused.pdf");
    }

    // The calls between the document's start and end.
    std::vector<std::string> Inside() const
    {
        std::vector<std::string> inside;
        for (const std::string& entry : log)
            if (entry.rfind("begin document", 0) != 0 && entry != "end document"
                && entry != "destroy")
                inside.push_back(entry);
        return inside;
    }
};

TEST(CustomPrinter, GroupsAreWrappedOnlyWhenTheyBlendOrFade)
{
    const struct {
        uint8_t opacity;
        std::vector<std::string> calls;
    } cases[] = {
        // The card's background, then the square.
        { 255, { "begin page 612x792", "fill", "fill", "end page" } },
        { 254,
            { "begin page 612x792", "fill", "begin group 2 254", "fill", "end group",
                "end page" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(int(test.opacity));
        Job job;
        LayerCard card(test.opacity);
        job.printer->OpenJob(false);
        job.printer->PrintCard(*card.card, nullptr);
        EXPECT_EQ(job.printer->GetStatus(), kQVPrinterStatusNormal);
        job.printer->CloseJob();
        job.printer->Finalize();
        EXPECT_EQ(job.Inside(), test.calls);
    }
}

TEST(CustomPrinter, AFillWithoutAPaintIsRasterizedNotDroppedFromThePage)
{
    Job job;
    LayerCard card(255, kQVFillStyleStippled);
    job.printer->OpenJob(false);
    job.printer->PrintCard(*card.card, nullptr);
    job.printer->CloseJob();
    job.printer->Finalize();
    EXPECT_EQ(job.Inside(),
        (std::vector<std::string> { "begin page 612x792", "fill", "image", "end page" }));
}

TEST(CustomPrinter, BreaksWithoutDrawingMakeEmptyPagesAndMarksKeepTheirCoordinates)
{
    Job job;
    job.printer->OpenJob(false);
    job.printer->PrintBreak();
    job.printer->PrintBreak();
    QVStringRef name = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("start", &name));
    job.printer->MakeAnchor(name, { 30, 40 });
    QVValueRelease(name);
    job.printer->CloseJob();
    job.printer->Finalize();
    EXPECT_EQ(job.Inside(),
        (std::vector<std::string> { "begin page 612x792", "end page", "begin page 612x792",
            "end page", "begin page 612x792", "anchor start 30,40", "end page" }));
    EXPECT_EQ(job.log.front(), "begin document");
    EXPECT_EQ(job.log.back(), "end document");
    job.printer.reset();
    EXPECT_EQ(job.log.back(), "destroy");
}

TEST(CustomPrinter, ABackendThatFailsInAnAreaFailsTheJob)
{
    Job job;
    job.backend->m_refuseDrawing = true;
    LayerCard card(255);
    job.printer->OpenJob(false);
    job.printer->PrintCard(*card.card, nullptr);
    EXPECT_EQ(job.printer->GetStatus(), kQVPrinterStatusFailed);
    EXPECT_EQ(job.printer->GetErrorText(), "printing failed");
    job.printer->CloseJob();
    job.printer->Finalize();
    // The failed document is never ended.
    EXPECT_EQ(std::count(job.log.begin(), job.log.end(), "end document"), 0);
}

TEST(CustomPrinter, OptionsReachTheDocumentAndOtherValuesRefuseIt)
{
    const auto options = [](QVValueRef value) {
        QVArrayRef array = nullptr;
        QVNameRef key = nullptr;
        EXPECT_TRUE(QVArrayCreateMutable(&array));
        QVStringRef key_text = nullptr;
        EXPECT_TRUE(QVStringCreateWithCString("author", &key_text));
        EXPECT_TRUE(QVNameCreate(key_text, &key));
        QVValueRelease(key_text);
        EXPECT_TRUE(QVArrayStoreValue(array, false, key, value));
        QVValueRelease(key);
        QVValueRelease(value);
        return array;
    };
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("Ann", &text));
    QVArrayRef good = options(text);
    Job accepted(good);
    QVValueRelease(good);
    accepted.printer->OpenJob(false);
    accepted.printer->PrintBreak();
    EXPECT_EQ(accepted.printer->GetStatus(), kQVPrinterStatusNormal);
    accepted.printer->CloseJob();
    EXPECT_EQ(accepted.log.front(), "begin document author=Ann");
    accepted.printer->Finalize();

    QVNumberRef number = nullptr;
    ASSERT_TRUE(QVNumberCreateWithReal(3, &number));
    QVArrayRef bad = options(number);
    Job refused(bad);
    QVValueRelease(bad);
    refused.printer->OpenJob(false);
    refused.printer->PrintBreak();
    EXPECT_EQ(refused.printer->GetStatus(), kQVPrinterStatusFailed);
    refused.printer->CloseJob();
    EXPECT_EQ(std::count_if(refused.log.begin(), refused.log.end(),
                  [](const std::string& entry) { return entry.rfind("begin document", 0) == 0; }),
        0);
    refused.printer->Finalize();
}

TEST(CustomPrinter, NoLibraryMakesNoPrinterAndTheLibraryBesideTheEngineDoes)
{
    QVCustomPrinterSetLibraryPathForTesting("/nonexistent/kespdfprinter.so");
    EXPECT_EQ(QVCustomPrinterCreateFor(nullptr), nullptr);
    QVCustomPrinterSetLibraryPathForTesting(nullptr);
    std::unique_ptr<QVPrinter> printer(QVCustomPrinterCreateFor(nullptr));
    EXPECT_NE(printer, nullptr);
}

} // namespace
