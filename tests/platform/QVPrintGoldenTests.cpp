// The pages the printers write, rasterized by the PDF tools at 72 dots per
// inch and compared with golden PNGs in tests/platform/golden: strokes,
// dashes, frames, round rectangles, pies and arcs, through the system
// printer's device context and through the document printer; gradients,
// tiled patterns, a JPEG picture and a translucent layer through the
// document printer; a group the page blends natively, one in an ink it
// must rasterize, and right-to-left text whose letters its face lacks
// through both printers. On a
// mismatch the actual page and a difference image are written beside the
// test binary; with QV_UPDATE_GOLDEN set the golden is (re)written instead,
// to be reviewed by eye before it is committed.

#include "QVCustomPrinter.h"
#include "QVWin32Printer.h"

#include "QVPrinter.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVContext.h"
#include "QVFont.h"
#include "QVImage.h"
#include "QVInk.h"
#include "QVName.h"
#include "QVPattern.h"

#include "QVGraphics.h"

#include "../graphics/TestPng.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

QVColor Colour(uint16_t red, uint16_t green, uint16_t blue)
{
    QVColor color {};
    color.red = red;
    color.green = green;
    color.blue = blue;
    return color;
}

// Every shape the printers draw as vectors, in a few widths and colours.
class ShapesControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.SetForeground(Colour(0xFFFF, 0, 0));
        context.FillRect({ 10, 10, 60, 40 }, QVShapeInset::kOnEdge);
        context.SetForeground(Colour(0, 0, 0xFFFF));
        context.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        context.DrawRect({ 80, 10, 60, 40 }, QVShapeInset::kOnEdge);
        context.SetLineAttributes(5, kQVLineStyleSolid, kQVLineCapRound, kQVLineJoinRound);
        context.DrawLine(150, 15, 190, 45);
        const uint8_t dashes[] = { 3, 2 };
        context.SetForeground(Colour(0, 0x8000, 0));
        context.SetLineAttributes(4, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
        context.SetDashes(4, dashes, 2);
        context.DrawLine(10, 70, 190, 70);
        context.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        context.SetForeground(Colour(0x8000, 0, 0x8000));
        context.FillRoundRect({ 10, 90, 60, 40 }, 16, QVShapeInset::kOnEdge);
        context.SetLineAttributes(3, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        context.DrawRoundRect({ 80, 90, 60, 40 }, 20, QVShapeInset::kOnEdge);
        context.SetForeground(Colour(0xFFFF, 0x8000, 0));
        context.FillArc({ 10, 140, 50, 50 }, 0, 270, QVShapeInset::kOnEdge);
        context.SetLineAttributes(2, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        context.DrawSegmentArc({ 70, 140, 50, 50 }, 0, 90, QVShapeInset::kOnEdge);
        context.SetForeground(Colour(0, 0, 0));
        const QVPoint triangle[] = { { 140, 190 }, { 165, 140 }, { 190, 190 } };
        context.FillPolygon(triangle, 3);
    }
};

// Fills the document printer writes as paints: a linear and a radial
// gradient, a tiled pattern, and a half-transparent layer over a frame.
class PaintsControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        static QVGradientRampEntry ramp[3]
            = { { 0, 0xFFFF0000, {} }, { 32768, 0xFFFFFF00, {} }, { 65535, 0xFF0000FF, {} } };
        static QVGradientFill linear { kQVGradientKindLinear, 0, 3, { 10, 10 }, { 90, 10 },
            { 10, 50 }, ramp };
        static QVGradientFill radial { kQVGradientKindRadial, 0, 3, { 145, 35 }, { 185, 35 },
            { 145, 75 }, ramp };
        context.SetGradientFill(&linear);
        context.FillRect({ 10, 10, 80, 40 }, QVShapeInset::kOnEdge);
        context.SetGradientFill(&radial);
        context.FillArc({ 105, 5, 80, 60 }, 0, 360, QVShapeInset::kOnEdge);
        context.SetGradientFill(nullptr);

        // A 4 × 4 checker of green and white.
        std::vector<uint32_t> pixels(16);
        for (uint32_t index = 0; index < 16; index++)
            pixels[index] = (index / 8 + index % 4 / 2) % 2 == 0 ? 0xFF00A000u : 0xFFFFFFFFu;
        const QVGRaster raster { kQVGRasterFormatNoAlpha, 4, 4, 16, pixels.data() };
        QVPattern* pattern = nullptr;
        if (QVPatternCreateWithRaster(raster, 2.0f, 0, pattern)) {
            context.SetFillStyle(kQVFillStyleTiled, pattern, 0, 0);
            QVPatternRelease(pattern);
            context.FillRoundRect({ 10, 70, 80, 50 }, 20, QVShapeInset::kOnEdge);
            context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        }

        context.SetForeground(Colour(0, 0, 0));
        context.SetLineAttributes(2, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        context.DrawRect({ 110, 80, 70, 40 }, QVShapeInset::kOnEdge);
        context.SetOpacity(128);
        context.BeginLayer(kQVGLayerForced);
        context.SetOpacity(255);
        context.SetForeground(Colour(0, 0, 0xFFFF));
        context.FillRect({ 130, 90, 60, 40 }, QVShapeInset::kOnEdge);
        context.EndLayer();
    }
};

// A multiplying group over two bars (which a page may blend as it
// stands), a group in an ink of no page blend (drawn as a picture of its
// area, with the bar beneath it), then a Latin word in the serif face and
// an Arabic word right to left in the given face. The control holds its
// fonts, as a field does, for as long as the printer keeps what it drew.
class GroupsAndTextControl : public QVControl {
public:
    explicit GroupsAndTextControl(const char* right_to_left_face)
    {
        QVFontCreate(QVNAME("DejaVu Serif"), 0, 18, m_latin);
        QVFontCreate(QVNAME(right_to_left_face), 0, 18, m_arabic);
    }
    ~GroupsAndTextControl() override
    {
        QVFontRelease(m_latin);
        QVFontRelease(m_arabic);
    }
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.SetForeground(Colour(0, 0x8000, 0xFFFF));
        context.FillRect({ 10, 10, 30, 60 }, QVShapeInset::kOnEdge);
        context.FillRect({ 110, 10, 30, 60 }, QVShapeInset::kOnEdge);

        context.SetInk(kQVInkBlendMultiply);
        context.BeginLayer(kQVGLayerForced);
        context.SetInk(kQVInkSrcCopy);
        context.SetForeground(Colour(0xFFFF, 0xFFFF, 0));
        context.FillRect({ 20, 20, 60, 40 }, QVShapeInset::kOnEdge);
        context.EndLayer();

        // Atop: the ellipse shows only where the card beneath it is drawn.
        context.SetInk(kQVInkBlendSrcAtop);
        context.BeginLayer(kQVGLayerForced);
        context.SetInk(kQVInkSrcCopy);
        context.SetForeground(Colour(0xFFFF, 0, 0));
        context.FillArc({ 120, 20, 60, 40 }, 0, 360, QVShapeInset::kOnEdge);
        context.EndLayer();
        context.SetInk(kQVInkSrcCopy);

        if (m_latin == nullptr || m_arabic == nullptr) return;
        context.SetForeground(Colour(0, 0, 0));
        const std::u16string latin = u"Marhaba";
        const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627";
        for (const auto& [text, y, font, direction] :
            { std::tuple { latin, int16_t(110), m_latin, QVTextDirection::kLeftToRight },
                std::tuple { arabic, int16_t(150), m_arabic, QVTextDirection::kRightToLeft } }) {
            QVStringRef string = nullptr;
            if (QVStringCreateWithChars(
                    reinterpret_cast<const QVChar*>(text.data()), uint32_t(text.size()), &string)) {
                context.DrawText(
                    20, y, string, font, QVTextBackdrop::kNone, QVTextBreaking::kWhole, direction);
                QVValueRelease(string);
            }
        }
    }

private:
    QVFont* m_latin = nullptr;
    QVFont* m_arabic = nullptr;
};

struct ShapesCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

    explicit ShapesCard(QVControl* control = new ShapesControl)
    {
        stack->SetRectValue({ 0, 0, 200, 200 });
        card->SetParent(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetSize(200, 200);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        Add(control, { 0, 0, 200, 200 });
        card->Open();
    }
    void Add(QVControl* control, const QVRectangle& rect)
    {
        control->SetIdValue(stack->NewObjectId());
        control->SetRectValue(rect);
        stack->AddControl(control);
        card->AddObject(control);
    }
    ~ShapesCard()
    {
        card->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
};

std::string OutputPath(const std::string& name)
{
    return std::string(QV_PRINT_OUTPUT_DIR) + "/" + name;
}

// The page against its golden: no channel further off than the tolerance
// but for a few pixels (the edges of anti-aliased shapes).
::testing::AssertionResult PageMatchesGolden(const std::string& pdf, const std::string& name)
{
    const std::string root = OutputPath(name + "-actual");
    const std::string command
        = "/usr/bin/pdftoppm -r 72 -png -singlefile -f 1 -l 1 " + pdf + " " + root;
    if (std::system(command.c_str()) != 0)
        return ::testing::AssertionFailure() << "pdftoppm failed on " << pdf;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> actual;
    if (!QVTestReadPng(root + ".png", width, height, actual))
        return ::testing::AssertionFailure() << "cannot read " << root << ".png";
    const std::string golden = std::string(QV_PRINT_GOLDEN_DIR) + "/" + name + ".png";
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        if (!QVTestWritePng(golden, width, height, actual))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        std::remove((root + ".png").c_str());
        return ::testing::AssertionSuccess();
    }
    uint32_t golden_width = 0, golden_height = 0;
    std::vector<uint8_t> expected;
    if (!QVTestReadPng(golden, golden_width, golden_height, expected))
        return ::testing::AssertionFailure() << "no golden " << golden;
    if (golden_width != width || golden_height != height)
        return ::testing::AssertionFailure() << "page " << width << " x " << height << ", golden "
                                             << golden_width << " x " << golden_height;
    constexpr int kChannel = 48;
    constexpr size_t kPixels = 120;
    std::vector<uint8_t> difference(actual.size(), 255);
    size_t off = 0;
    for (size_t pixel = 0; pixel < actual.size() / 4; pixel++) {
        int worst = 0;
        for (size_t channel = 0; channel < 3; channel++)
            worst = std::max(worst,
                std::abs(int(actual[pixel * 4 + channel]) - int(expected[pixel * 4 + channel])));
        if (worst > kChannel) {
            off++;
            difference[pixel * 4 + 1] = difference[pixel * 4 + 2] = 0;
        }
    }
    if (off > kPixels) {
        QVTestWritePng(OutputPath(name + "-difference.png"), width, height, difference);
        return ::testing::AssertionFailure()
            << off << " pixels differ from " << golden << "; actual " << root << ".png, difference "
            << OutputPath(name + "-difference.png");
    }
    std::remove((root + ".png").c_str());
    return ::testing::AssertionSuccess();
}

std::string ToolOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

struct NoPrintServer {
    NoPrintServer() { setenv("CUPS_SERVER", "/nonexistent/qv-no-server.sock", 1); }
    ~NoPrintServer() { unsetenv("CUPS_SERVER"); }
};

TEST(PrintGolden, TheSystemPrintersPageOfShapes)
{
    NoPrintServer none;
    std::unique_ptr<QVPrinter> printer(QVWin32PrinterCreate());
    printer->Initialize();
    const std::string path = OutputPath("print-golden-system.pdf");
    printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
    ShapesCard shapes;
    printer->PrintCard(*shapes.card, nullptr);
    printer->Finalize();
    EXPECT_TRUE(PageMatchesGolden(path, "print-system-shapes"));
    std::remove(path.c_str());
}

TEST(PrintGolden, TheDocumentPrintersPageOfShapes)
{
    std::unique_ptr<QVPrinter> printer(QVCustomPrinterCreateFor(nullptr));
    printer->Initialize();
    const std::string path = OutputPath("print-golden-document.pdf");
    printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
    ShapesCard shapes;
    printer->PrintCard(*shapes.card, nullptr);
    printer->Finalize();
    EXPECT_TRUE(PageMatchesGolden(path, "print-document-shapes"));
    std::remove(path.c_str());
}

// The groups and the text through each printer. The system printer's page
// is a picture of both groups and of the right-to-left word, which it
// cannot write as text; so that picture shows letters, the word is in a
// face that has them. The document printer blends the multiplying group
// itself, writes both words as text in reading order, and takes the
// Arabic letters the serif face lacks from a face that has them.
TEST(PrintGolden, EachPrintersPageOfGroupsAndRightToLeftText)
{
    NoPrintServer none;
    const struct {
        const char* name;
        QVPrinter* (*make)();
        const char* right_to_left_face;
        bool right_to_left_as_text;
        const char* faces;
        int pictures;
    } printers[] = {
        { "print-system-groups", [] { return QVWin32PrinterCreate(); }, "DejaVu Sans", false,
            "DejaVuSerif", 2 },
        { "print-document-groups", [] { return QVCustomPrinterCreateFor(nullptr); },
            "DejaVu Serif", true, "DejaVuSerif DejaVuSans", 1 },
    };
    for (const auto& entry : printers) {
        std::unique_ptr<QVPrinter> printer(entry.make());
        printer->Initialize();
        const std::string path = OutputPath(std::string(entry.name) + ".pdf");
        printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
        ShapesCard card(new GroupsAndTextControl(entry.right_to_left_face));
        printer->PrintCard(*card.card, nullptr);
        printer->Finalize();
        EXPECT_TRUE(PageMatchesGolden(path, entry.name)) << entry.name;
        const std::string text = ToolOutput("/usr/bin/pdftotext -enc UTF-8 " + path + " -");
        EXPECT_NE(text.find("Marhaba"), std::string::npos) << entry.name << ": " << text;
        // The Arabic letters in reading order, whatever marks the tool sets
        // around a right-to-left run.
        std::string letters;
        for (size_t at = 0; at + 1 < text.size(); at++)
            if (uint8_t(text[at]) == 0xD9 || uint8_t(text[at]) == 0xD8)
                letters += text.substr(at++, 2);
        EXPECT_EQ(letters, entry.right_to_left_as_text ? "\u0645\u0631\u062D\u0628\u0627" : "")
            << entry.name << ": " << text;
        // The embedded faces, subset prefixes dropped, in the tool's order.
        std::string faces;
        std::istringstream listed(ToolOutput("/usr/bin/pdffonts " + path));
        std::string line;
        for (int row = 0; std::getline(listed, line); row++) {
            if (row < 2 || line.empty()) continue;
            std::string face = line.substr(0, line.find(' '));
            face = face.substr(face.find('+') + 1);
            faces += (faces.empty() ? "" : " ") + face;
        }
        EXPECT_EQ(faces, entry.faces) << entry.name;
        // Pictures on the page: the system printer's of the groups and of
        // the right-to-left word (marks it cannot draw in a row share one);
        // the document printer's of the atop group alone.
        std::istringstream images(ToolOutput("/usr/bin/pdfimages -list " + path));
        int pictures = 0;
        for (int row = 0; std::getline(images, line); row++)
            if (row >= 2 && line.find(" image ") != std::string::npos) pictures++;
        EXPECT_EQ(pictures, entry.pictures) << entry.name;
        std::remove(path.c_str());
    }
}

// The JPEG picture goes into the document as the file's own data, drawn at
// twice its size.
TEST(PrintGolden, TheDocumentPrintersPageOfPaints)
{
    std::ifstream file(std::string(QV_PRINT_GOLDEN_DIR) + "/../../imaging/fuzz/jpeg-corpus/colour.jpg",
        std::ios::binary);
    const std::vector<uint8_t> jpeg(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(jpeg.empty());
    std::unique_ptr<QVPrinter> printer(QVCustomPrinterCreateFor(nullptr));
    printer->Initialize();
    const std::string path = OutputPath("print-golden-paints.pdf");
    printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
    ShapesCard paints(new PaintsControl);
    auto* picture = new QVImage;
    ASSERT_TRUE(picture->SetText(jpeg.data(), uint32_t(jpeg.size())));
    paints.Add(picture, { 110, 140, 48, 32 });
    printer->PrintCard(*paints.card, nullptr);
    printer->Finalize();
    EXPECT_TRUE(PageMatchesGolden(path, "print-document-paints"));
    const std::string list = OutputPath("print-golden-paints.txt");
    ASSERT_EQ(std::system(("/usr/bin/pdfimages -list " + path + " > " + list).c_str()), 0);
    std::ifstream listed(list);
    const std::string images(
        (std::istreambuf_iterator<char>(listed)), std::istreambuf_iterator<char>());
    EXPECT_NE(images.find(" jpeg "), std::string::npos) << images;
    std::remove(list.c_str());
    std::remove(path.c_str());
}

} // namespace
