// The custom printer against a backend that records its calls: documents
// and pages around the job, groups replayed or wrapped by their blend and
// opacity, anchors in the coordinates given, failures of the backend failing
// the job, options checked at the start, and the library that cannot be
// loaded.

#include "QVCustomPrinter.h"
#include "QVCustomPrinterBackend.h"

#include "QVPrintMetaContext.h"
#include "QVPrinter.h"

#include "QVCard.h"
#include "QVContext.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVPattern.h"

#include "QVGraphics.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVInk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs whole print jobs with a backend that turns each document, page, group and drawing call into
// text, and compares those texts with expected lists. A `Job` ties together the log, the backend
// and the printer, while a `DrawnCard` supplies a card whose control runs the drawing function a
// test hands it. Tests set the backend's flags first, then print, close and finalize, and read the
// results while the printer still exists, because the backend deletes itself when the printer lets
// it go. The short log shows the order of calls; the detail strings show paints, path codes and
// image placement.
class RecordingBackend final : public QVCustomPrinterBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    // The entry is written before `delete this`, and into a vector the backend only refers to, so
    // it can still be read afterwards. No member may be touched after the delete, and a test must
    // not use its backend pointer once the printer is gone.
    void Destroy() override
    {
        m_log.push_back("destroy");
        delete this;
    }
    // Solid colours, tiled images and linear gradients that run once; JPEG
    // data unless told not to.
    bool CanFill(const QVCustomPrinterPaint& paint) override
    {
        // A mark turned down here is expected to come back through `DrawImage` as a raster. The
        // mirrored gradient in the marks test has an accepted kind but a nonzero mirror, so it
        // ends as an image entry instead of a fill.
        return paint.kind == kQVCustomPrinterPaintSolid || paint.kind == kQVCustomPrinterPaintPattern
            || (paint.kind == kQVCustomPrinterPaintGradient && paint.gradient_kind == 1
                && paint.mirror == 0 && paint.repeat <= 1);
    }
    bool CanDrawImage(const QVCustomPrinterImage& image) override
    {
        // Only the compressed format depends on the flag. With `m_takeJpeg` false, the 24x16
        // picture arrives decoded as format 1 with 24 * 16 * 4 = 1536 bytes.
        return image.format != kQVCustomPrinterImageCompressed5 || m_takeJpeg;
    }
    bool CanGroup(const QVCustomPrinterGroup&) override { return true; }
    // Null means no error. `m_failed` is set in `Log` and never cleared, so the error stays for
    // the rest of the backend's life.
    const char* GetError() override { return m_failed ? "refused" : nullptr; }
    bool BeginDocument(const QVCustomPrinterDocumentInfo& info) override
    {
        // Without options the entry is exactly "begin document"; one option gives "begin document
        // author=Ann". Code that looks for this entry therefore has to match its beginning, not
        // the whole string.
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
        // The opacity arrives as a fraction and is scaled back to 0 to 255 for the log: 254/255
        // prints as 254, since `Number` rounds to six significant digits.
        return Log("begin group " + std::to_string(group.blend_mode) + " "
            + Number(group.opacity * 255) + " over " + Number(group.region.left) + ","
            + Number(group.region.top) + "," + Number(group.region.right) + ","
            + Number(group.region.bottom));
    }
    bool EndGroup() override { return Log("end group"); }
    bool FillPath(const QVCustomPrinterPath& path, uint8_t, const QVCustomPrinterPaint& paint,
        const QVCustomPrinterTransform&, const QVCustomPrinterRect&) override
    {
        // The details and bounds are stored before the result is worked out, so a refused fill
        // leaves them too.
        Describe("fill", path, paint);
        m_lastFillBounds = Bounds(path);
        // `Log` returns true in every case, so the result is simply whether drawing is allowed. It
        // has to stand on the left of the `&&`: the call must be logged and `m_failed` set before
        // false goes back to the printer.
        return Log("fill") && !m_refuseDrawing;
    }
    bool StrokePath(const QVCustomPrinterPath& path, const QVCustomPrinterStroke&,
        const QVCustomPrinterPaint& paint, const QVCustomPrinterTransform&,
        const QVCustomPrinterRect&) override
    {
        Describe("stroke", path, paint);
        return Log("stroke");
    }
    bool DrawImage(const QVCustomPrinterImage& image, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect&) override
    {
        // Pixels are copied so that a test can read them after the job. The size is in bytes, so
        // 640000 / 4 gives the 160000 pixels of a 400x400 raster. Each such image replaces the one
        // before, and images of other formats leave the stored pixels alone.
        if (image.format == kQVCustomPrinterImageAlpha && image.data != nullptr)
            m_lastPixels.assign(static_cast<const uint32_t*>(image.data),
                static_cast<const uint32_t*>(image.data) + image.data_size / 4);
        // The entry holds format, size, byte count, translation and scale. In "image 3 400x400
        // 640000 at 72,72 scale 0.25,0.25" the raster covers 400 * 0.25 = 100 units a side, which
        // is the card's own size.
        m_details.push_back("image " + std::to_string(image.format) + " "
            + std::to_string(image.width) + "x" + std::to_string(image.height) + " "
            + std::to_string(image.data_size) + " at " + Number(transform.tx) + ","
            + Number(transform.ty) + " scale " + Number(transform.a) + "," + Number(transform.d));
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

    // Affects fills only; strokes, images and glyphs still succeed. Set it before printing starts.
    bool m_refuseDrawing = false;
    bool m_takeJpeg = true;
    // The drawing calls with their paints and path codes, and images with
    // their formats, sizes and placements.
    std::vector<std::string> m_details;
    std::vector<uint32_t> m_lastPixels; // of the last image with partial transparency
    std::string m_lastFillBounds; // "left,top,right,bottom" of the last filled path

private:
    static std::string Bounds(const QVCustomPrinterPath& path)
    {
        // Number of points each path command uses, indexed by the command's code: none for a
        // close, one for a move or line, three for a cubic. A wrong count would shift the reading
        // of every later point in the path.
        static const int kPoints[] = { 0, 0, 1, 1, 3, 2 };
        // Starting from reversed extremes lets the first point set all four sides. A path without
        // points would keep them and give a box whose left lies beyond its right.
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        const double* point = path.points;
        // Commands and coordinates are separate arrays walked side by side, with two doubles to a
        // point. The control points of a cubic count as well, so the box encloses the control
        // polygon and not just the curve.
        for (const int32_t* command = path.commands; *command != kQVCustomPrinterPathEnd; command++)
            for (int index = 0; index < kPoints[*command]; index++, point += 2) {
                left = std::min(left, point[0]);
                top = std::min(top, point[1]);
                right = std::max(right, point[0]);
                bottom = std::max(bottom, point[1]);
            }
        return Number(left) + "," + Number(top) + "," + Number(right) + "," + Number(bottom);
    }

    void Describe(const char* call, const QVCustomPrinterPath& path, const QVCustomPrinterPaint& paint)
    {
        // Indexed directly by the paint's kind, so the order must follow the kind constants, and a
        // new kind needs an entry here.
        static const char* const kPaints[] = { "none", "solid", "pattern", "gradient" };
        std::string entry = std::string(call) + " " + kPaints[paint.kind];
        if (paint.kind == kQVCustomPrinterPaintGradient)
            entry += " " + std::to_string(paint.gradient_kind) + " stops "
                + std::to_string(paint.stop_count);
        if (paint.kind == kQVCustomPrinterPaintPattern)
            entry += " " + std::to_string(paint.pattern.width) + "x"
                + std::to_string(paint.pattern.height);
        entry += " ";
        // Each command becomes one digit, which works while the codes stay below ten. A rectangle
        // reads "23331": move, three lines, close. The end marker is not written.
        for (const int32_t* command = path.commands; *command != kQVCustomPrinterPathEnd; command++)
            entry += char('0' + *command);
        m_details.push_back(entry);
    }

    static std::string Number(double value)
    {
        char text[32];
        // `%g` drops trailing zeros, so 72.0 becomes "72" and 0.25 stays "0.25". The expected
        // strings in the tests depend on this form.
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    bool Log(const std::string& entry)
    {
        m_log.push_back(entry);
        // The failure is tied to the exact entry "fill", so page and document calls before the
        // first fill report no error.
        if (m_refuseDrawing && entry == "fill") m_failed = true;
        return true;
    }

    // Belongs to the `Job` and has to outlive the backend, which still writes to it in `Destroy`.
    std::vector<std::string>& m_log;
    bool m_failed = false;
};

// A card of 100 × 100 whose one control draws what the test says.
class DrawnControl : public QVControl {
public:
    explicit DrawnControl(std::function<void(QVContext&)> draw)
        : m_draw(std::move(draw))
    {
    }
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    // Runs the test's function in full whatever rectangle, isolation or sprite it is asked for, so
    // the function should set the context state it depends on itself.
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        m_draw(context);
    }

private:
    std::function<void(QVContext&)> m_draw;
};

// Builds an open card on a stack of its own. Only the stack is deleted at the end; the card and
// the control are attached to it by `AppendCard` and `AddControl` and must not be deleted
// separately.
struct DrawnCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

    explicit DrawnCard(std::function<void(QVContext&)> draw)
    {
        stack->SetRectValue({ 0, 0, 100, 100 });
        card->SetParent(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetSize(100, 100);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        auto* control = new DrawnControl(std::move(draw));
        control->SetIdValue(stack->NewObjectId());
        control->SetRectValue({ 0, 0, 100, 100 });
        stack->AddControl(control);
        card->AddObject(control);
        // Opened last, once the control is in place. The destructor goes the other way: close the
        // card, clear the current card, then delete the stack.
        card->Open();
    }
    ~DrawnCard()
    {
        card->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
};

// A card whose one filled square lies inside a layer of the given
// opacity, in a solid or a stippled fill.
struct LayerCard : DrawnCard {
    explicit LayerCard(uint8_t opacity, uint16_t fill_style = kQVFillStyleSolid)
        : DrawnCard([opacity, fill_style](QVContext& context) {
            context.SetFillStyle(fill_style, nullptr, 0, 0);
            // The opacity set before `BeginLayer` belongs to the layer. Going back to 255 inside
            // it keeps the square itself opaque, so the fade is applied once, by the group.
            context.SetOpacity(opacity);
            context.BeginLayer(kQVGLayerForced);
            context.SetOpacity(255);
            context.FillRect({ 10, 10, 20, 20 }, QVShapeInset::kOnEdge);
            context.EndLayer();
        })
    {
    }
};

// A width × height image of one 32-bit pixel value.
QVGImage* SolidImage(uint32_t width, uint32_t height, uint32_t pixel, QVGRasterFormat format)
{
    // Widening to `size_t` before multiplying keeps the pixel count from wrapping at 32 bits.
    std::vector<uint32_t> pixels(size_t(width) * height, pixel);
    const QVGRaster raster { format, width, height, width * 4, pixels.data() };
    QVGImage* image = nullptr;
    // Gives null when the image cannot be made. Otherwise the caller owns the reference, which
    // `DrawImageOf` releases after drawing.
    return QVGImageCreateWithRaster(raster, image) ? image : nullptr;
}

// Member order matters: the log is built before the backend that refers to it, and the printer,
// declared last, is destroyed first, so the "destroy" entry still finds a living vector. The `Job`
// never deletes the backend, which does that itself.
struct Job {
    std::vector<std::string> log;
    RecordingBackend* backend = new RecordingBackend(log);
    std::unique_ptr<QVPrinter> printer;

    explicit Job(QVArrayRef options = nullptr)
        : printer(QVCustomPrinterCreateWithBackend(backend, options))
    {
        printer->Initialize();
        // The recording backend writes no file, so the path does not have to exist.
        printer->SetDeviceOutput(kQVPrintDeviceOutputFile, "/nonexistent/unused.pdf");
    }

    // The calls between the document's start and end.
    std::vector<std::string> Inside() const
    {
        // The start is matched by prefix because options may follow it. "abort document" is not
        // filtered out, so an unexpected abort makes the comparison fail.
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
    // An opaque layer adds no group, while one step less does. The group's region is the whole
    // card at the page margin, 72 to 72 + 100 = 172, not the 20x20 square drawn in it.
    const struct {
        uint8_t opacity;
        std::vector<std::string> calls;
    } cases[] = {
        // The card's background, then the square.
        { 255, { "begin page 612x792", "fill", "fill", "end page" } },
        { 254,
            { "begin page 612x792", "fill", "begin group 2 254 over 72,72,172,172", "fill",
                "end group", "end page" } },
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

// The JPEG bytes an image was decoded from: the printer passes them on
// untouched, not the decoded pixels.
const uint8_t kJpegBytes[] = { 0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 0xFF, 0xD9 };

QVGradientRampEntry s_ramp[2] = { { 0, 0xFFFF0000, {} }, { 65535, 0xFF0000FF, {} } };

QVGradientFill Gradient(uint8_t kind_and_flags)
{
    QVGradientFill gradient {};
    gradient.kind_and_flags = kind_and_flags;
    gradient.ramp_length = 2;
    // The axes run from (10,10): 50 units across to `to` and 30 down to `via`. They must not be
    // parallel if the gradient is to cover an area.
    gradient.from = { 10, 10 };
    gradient.to = { 60, 10 };
    gradient.via = { 10, 40 };
    gradient.ramp = s_ramp;
    return gradient;
}

// Takes over the caller's reference to the image and releases it after drawing. For a JPEG the
// descriptor carries both the encoded bytes and the decoded image, so the printer can fall back to
// pixels when the bytes are refused.
void DrawImageOf(QVContext& context, QVGImage* image, bool jpeg)
{
    QVImageDescriptor descriptor {};
    descriptor.image = image;
    if (jpeg) {
        descriptor.compressed_kind = kQVImageCompressedJPEG;
        descriptor.compressed_data = kJpegBytes;
        descriptor.compressed_size = sizeof kJpegBytes;
    }
    const QVGSize size = QVGImageGetSize(image);
    context.DrawImage(descriptor, 0, 0, uint16_t(size.width), uint16_t(size.height), 20, 30);
    QVGImageRelease(image);
}

// Path codes: 1 close, 2 move, 3 line, 4 cubic. Rasters are four times the
// card's resolution, placed at a quarter of the scale; the card stands at
// the page's top-left margin (72, 72).
TEST(CustomPrinter, EachMarkGoesToTheBackendAsAShapeAPaintOrAnImage)
{
    static QVGradientFill linear = Gradient(kQVGradientKindLinear);
    static QVGradientFill mirrored = Gradient(kQVGradientKindLinear | kQVGradientMirrorBit);
    static QVGradientFill flat = [] {
        QVGradientFill gradient = Gradient(kQVGradientKindLinear);
        // Moving `via` onto `to` makes both axes the same, so the gradient has no area. `CanFill`
        // looks only at kind, mirror and repeat and would accept it, so the raster expected for
        // this case is not due to a refusal.
        gradient.via = { 60, 10 };
        return gradient;
    }();
    // The returned function captures only the pointer, so the gradient must live until the card
    // has been printed.
    const auto filled = [](const QVGradientFill* gradient) {
        return [gradient](QVContext& c) {
            c.SetGradientFill(gradient);
            c.FillRect({ 10, 10, 50, 30 }, QVShapeInset::kOnEdge);
        };
    };
    const struct {
        const char* name;
        bool take_jpeg;
        std::function<void(QVContext&)> draw;
        // The last detail entry, since the card's background is filled before the control's mark.
        // In "243434341" four cubics form the corners and three lines the sides between them; the
        // close draws the fourth side.
        const char* last;
    } cases[] = {
        { "filled round rectangle", true,
            [](QVContext& c) { c.FillRoundRect({ 10, 10, 40, 20 }, 8, QVShapeInset::kOnEdge); },
            "fill solid 243434341" },
        { "stroked round rectangle", true,
            [](QVContext& c) {
                c.SetLineAttributes(3, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
                c.DrawRoundRect({ 10, 10, 40, 20 }, 8, QVShapeInset::kOnEdge);
            },
            "stroke solid 243434341" },
        { "open arc", true,
            [](QVContext& c) { c.DrawArc({ 10, 10, 40, 40 }, 0, 90, QVShapeInset::kOnEdge); },
            "stroke solid 24" },
        { "pie", true,
            [](QVContext& c) { c.FillArc({ 10, 10, 40, 40 }, 0, 270, QVShapeInset::kOnEdge); },
            "fill solid 244431" },
        { "stroked pie", true,
            [](QVContext& c) {
                // From 45 the arc passes a quarter boundary and takes two cubics, where the open
                // arc from 0 to 90 takes one. The line and close after them complete the pie.
                c.DrawSegmentArc({ 10, 10, 40, 40 }, 45, 90, QVShapeInset::kOnEdge);
            },
            "stroke solid 24431" },
        { "linear gradient", true, filled(&linear), "fill gradient 1 stops 2 23331" },
        { "mirrored gradient the backend refuses", true, filled(&mirrored),
            "image 3 400x400 640000 at 72,72 scale 0.25,0.25" },
        { "gradient squashed to a line", true, filled(&flat),
            "image 3 400x400 640000 at 72,72 scale 0.25,0.25" },
        { "tiled pattern", true,
            [](QVContext& c) {
                std::vector<uint32_t> pixels(8 * 6, 0xFF00FF00u);
                const QVGRaster raster { kQVGRasterFormatNoAlpha, 8, 6, 32, pixels.data() };
                QVPattern* pattern = nullptr;
                // A failed ASSERT leaves only this drawing function, not the test; the comparison
                // of the last detail then still runs.
                ASSERT_TRUE(QVPatternCreateWithRaster(raster, 1.0f, 0, pattern));
                c.SetFillStyle(kQVFillStyleTiled, pattern, 3, 4);
                // The test's reference is dropped before the fill, so the context has to keep the
                // pattern alive by itself until it draws.
                QVPatternRelease(pattern);
                c.FillRect({ 10, 10, 50, 30 }, QVShapeInset::kOnEdge);
            },
            "fill pattern 8x6 23331" },
        { "stipple", true,
            [](QVContext& c) {
                c.SetFillStyle(kQVFillStyleStippled, nullptr, 0, 0);
                c.FillRect({ 10, 10, 50, 30 }, QVShapeInset::kOnEdge);
            },
            "image 3 400x400 640000 at 72,72 scale 0.25,0.25" },
        { "JPEG kept", true,
            [](QVContext& c) {
                DrawImageOf(c, SolidImage(24, 16, 0xFF808080u, kQVGRasterFormatNoAlpha), true);
            },
            "image 5 24x16 10 at 92,102 scale 1,1" },
        { "JPEG the backend refuses goes decoded", false,
            [](QVContext& c) {
                DrawImageOf(c, SolidImage(24, 16, 0xFF808080u, kQVGRasterFormatNoAlpha), true);
            },
            "image 1 24x16 1536 at 92,102 scale 1,1" },
        { "translucent image", true,
            [](QVContext& c) {
                // Premultiplied, so no colour channel may exceed the alpha: 0x40 lies under 0x80.
                // The data is 4 * 4 * 4 = 64 bytes.
                DrawImageOf(c, SolidImage(4, 4, 0x80400000u, kQVGRasterFormatPremultiplied), false);
            },
            "image 3 4x4 64 at 92,102 scale 1,1" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Job job;
        job.backend->m_takeJpeg = test.take_jpeg;
        DrawnCard card(test.draw);
        job.printer->OpenJob(false);
        job.printer->PrintCard(*card.card, nullptr);
        EXPECT_EQ(job.printer->GetStatus(), kQVPrinterStatusNormal);
        job.printer->CloseJob();
        job.printer->Finalize();
        // Calling `back()` on an empty vector is undefined, so a job that drew nothing must stop
        // the test here.
        ASSERT_FALSE(job.backend->m_details.empty());
        EXPECT_EQ(job.backend->m_details.back(), test.last);
    }
}

// A mark rasterized inside a group the backend composites holds the
// group's own marks only: the card beneath is not multiplied by itself.
TEST(CustomPrinter, ARasterInsideABlendingGroupLeavesTheCardBeneathOut)
{
    Job job;
    DrawnCard card([](QVContext& c) {
        // The ink set before `BeginLayer` goes to the group and makes one necessary even at full
        // opacity. The copy ink set inside applies to the square alone.
        c.SetInk(kQVInkBlendMultiply);
        c.BeginLayer(kQVGLayerForced);
        c.SetInk(kQVInkSrcCopy);
        c.SetFillStyle(kQVFillStyleStippled, nullptr, 0, 0);
        c.FillRect({ 50, 50, 20, 20 }, QVShapeInset::kOnEdge);
        c.EndLayer();
    });
    job.printer->OpenJob(false);
    job.printer->PrintCard(*card.card, nullptr);
    job.printer->CloseJob();
    job.printer->Finalize();
    EXPECT_EQ(job.Inside(),
        (std::vector<std::string> { "begin page 612x792", "fill",
            "begin group 12 255 over 72,72,172,172", "image", "end group", "end page" }));
    // Checked before indexing. At four pixels a unit, the square at 50 to 70 covers pixels 200 to
    // 280, so row and column 240 fall inside it, and row and column 40 outside.
    ASSERT_EQ(job.backend->m_lastPixels.size(), 400u * 400u);
    // Outside the square the raster is clear; inside, the stipple is black
    // where it is set and clear between.
    EXPECT_EQ(job.backend->m_lastPixels[40 * 400 + 40], 0u);
    const uint32_t set = job.backend->m_lastPixels[240 * 400 + 240];
    const uint32_t between = job.backend->m_lastPixels[240 * 400 + 241];
    // Two neighbouring stipple pixels hold one set and one clear, but which comes first is left
    // open; taking the minimum and maximum accepts either order.
    EXPECT_EQ(std::min(set, between), 0u);
    EXPECT_EQ(std::max(set, between), 0xFF000000u);
}

TEST(CustomPrinter, AFillWithoutAPaintIsRasterizedNotDroppedFromThePage)
{
    // The layer is opaque, so no group appears, and `CanFill` accepts no stipple, so an image
    // stands where the second fill would be.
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
    // The anchor follows two breaks and so lands on a third page. It keeps 30,40 with no page
    // margin added, unlike a card's marks, which are shifted by 72.
    job.printer->MakeAnchor(name, { 30, 40 });
    QVValueRelease(name);
    job.printer->CloseJob();
    job.printer->Finalize();
    EXPECT_EQ(job.Inside(),
        (std::vector<std::string> { "begin page 612x792", "end page", "begin page 612x792",
            "end page", "begin page 612x792", "anchor start 30,40", "end page" }));
    EXPECT_EQ(job.log.front(), "begin document");
    EXPECT_EQ(job.log.back(), "end document");
    // Destroyed by hand while the log is still there to read. Until this point the last entry is
    // "end document", so `Finalize` alone does not let the backend go.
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
    // The job reports the printer's own general message, not the "refused" text that the backend's
    // `GetError` returns.
    EXPECT_EQ(job.printer->GetErrorText(), "printing failed");
    job.printer->CloseJob();
    job.printer->Finalize();
    // The failed document is never ended.
    EXPECT_EQ(std::count(job.log.begin(), job.log.end(), "end document"), 0);
}

// A filled shape covers its rectangle whatever inset it is drawn with and
// whatever line width is set: only strokes move inside.
TEST(CustomPrinter, FilledShapesKeepTheirRectangleAtAnyInset)
{
    const struct {
        const char* name;
        std::function<void(QVContext&, QVShapeInset)> fill;
    } shapes[] = {
        { "rectangle",
            [](QVContext& c, QVShapeInset inset) { c.FillRect({ 10, 10, 40, 20 }, inset); } },
        { "round rectangle",
            [](QVContext& c, QVShapeInset inset) { c.FillRoundRect({ 10, 10, 40, 20 }, 8, inset); } },
    };
    for (const auto& shape : shapes)
        for (const QVShapeInset inset : { QVShapeInset::kOnEdge, QVShapeInset::kInside }) {
            Job job;
            DrawnCard card([&](QVContext& c) {
                c.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
                // The wide line makes a wrongly applied inset visible: it would move the bounds
                // away from 10,10,50,30, which is the rectangle at 10,10 with its 40 by 20 size
                // added.
                c.SetLineAttributes(4, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
                shape.fill(c, inset);
            });
            job.printer->PrintCard(*card.card, nullptr);
            job.printer->Finalize();
            EXPECT_EQ(job.backend->m_lastFillBounds, "10,10,50,30")
                << shape.name << (inset == QVShapeInset::kInside ? " inside" : " on edge");
        }
}

// Marks that find no room in the recording fail the area and the job: the
// page never gets the marks that were kept either.
TEST(CustomPrinter, AMarkThatCannotBeRecordedFailsTheJob)
{
    const auto many_marks = [](QVContext& context) {
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        // The remainder and the division keep all 400 squares on the card: the furthest edges are
        // 89 + 5 = 94 across and 79 + 5 = 84 down. With the background this makes 401 fills.
        for (int16_t index = 0; index < 400; index++)
            context.FillRect({ int16_t(index % 90), int16_t(index / 5), 5, 5 }, QVShapeInset::kOnEdge);
    };
    for (const uint32_t limit : { 0u, 1u }) {
        Job job;
        DrawnCard card(many_marks);
        // Zero lifts the limit and one allows a single block, too little for all the marks. The
        // setting is shared and not part of the job, so it is put back to zero right after
        // printing, before a check or a later test can run under it.
        QVPrintMarkArena::SetBlockLimit(limit);
        job.printer->OpenJob(false);
        job.printer->PrintCard(*card.card, nullptr);
        QVPrintMarkArena::SetBlockLimit(0);
        const bool failed = limit != 0;
        EXPECT_EQ(job.printer->GetStatus(), failed ? kQVPrinterStatusFailed : kQVPrinterStatusNormal)
            << limit;
        EXPECT_EQ(job.printer->GetErrorText(), failed ? "printing failed" : "") << limit;
        job.printer->CloseJob();
        job.printer->Finalize();
        // The squares and the card's own background.
        EXPECT_EQ(std::count(job.log.begin(), job.log.end(), "fill"), failed ? 0 : 401) << limit;
    }
}

TEST(CustomPrinter, OptionsReachTheDocumentAndOtherValuesRefuseIt)
{
    // Takes over the reference to `value` and returns an array the caller must release. It uses
    // EXPECT throughout because an ASSERT returns without a value, which a function that returns
    // an array cannot do.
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
    // Released before the job opens, so the printer has to hold on to the options it was created
    // with.
    QVValueRelease(good);
    accepted.printer->OpenJob(false);
    accepted.printer->PrintBreak();
    EXPECT_EQ(accepted.printer->GetStatus(), kQVPrinterStatusNormal);
    accepted.printer->CloseJob();
    EXPECT_EQ(accepted.log.front(), "begin document author=Ann");
    accepted.printer->Finalize();

    QVNumberRef number = nullptr;
    // A number instead of a string. The job must fail before the backend sees any start of a
    // document, not merely leave the option out.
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
    // Null brings back the default location. The override outlasts a single call, so without this
    // the next creation would fail as well; the check after it needs the real library to be
    // present where the tests run.
    QVCustomPrinterSetLibraryPathForTesting(nullptr);
    std::unique_ptr<QVPrinter> printer(QVCustomPrinterCreateFor(nullptr));
    EXPECT_NE(printer, nullptr);
}

} // namespace
