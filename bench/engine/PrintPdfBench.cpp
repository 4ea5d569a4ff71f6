// Printing 100 cards of 200 by 200 points, each with ten filled controls,
// to a PDF file through the PDF printer and through the system printer
// (laid out four to a page, each card recorded and its solid rectangles
// replayed as vectors), the first also as a script's "open printing to
// pdf", "print all cards" and "close printing", beside the same pages
// drawn as rectangles on Cairo's PDF surface directly.

#include "QVCustomPrinter.h"
#include "QVPrinter.h"
#include "QVWin32Printer.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVContext.h"

#include "QVGlobals.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kSide = 200;
constexpr uint32_t kCards = 100;
constexpr uint32_t kControls = 10;

QVColor ColourOf(uint32_t id)
{
    QVColor color {};
    color.red = uint16_t(id * 2654435761u);
    color.blue = 0x8000;
    return color;
}

class FilledControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        context.SetForeground(ColourOf(GetId()));
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.FillRect(GetRect(), QVShapeInset::kOnEdge);
    }
};

QVRectangle ControlRect(uint32_t index)
{
    return { int16_t(index % 5 * 40), int16_t(index / 5 * 100), 36, 90 };
}

// The stack's owner: a script is compiled only for an object that has one.
class OwnerControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
};

// An open stack of the cards, so that each card printed opens and draws
// its controls as it does on the screen.
struct PrintedStack {
    std::unique_ptr<OwnerControl> owner { new OwnerControl };
    QVStack* stack = new QVStack;
    std::vector<QVCard*> cards;
    bool open = false;

    PrintedStack()
    {
        stack->SetParent(owner.get());
        stack->SetRectValue({ 0, 0, kSide, kSide });
        for (uint32_t number = 0; number < kCards; number++) {
            auto* card = new QVCard;
            card->SetParent(stack);
            card->SetIdValue(stack->NewObjectId());
            card->SetSize(kSide, kSide);
            stack->AppendCard(card);
            cards.push_back(card);
        }
        stack->SetCurrentCard(cards[0]);
        // Each card its own ten controls, so that every printed card draws
        // as many rectangles as the direct pages do.
        for (QVCard* card : cards)
            for (uint32_t index = 0; index < kControls; index++) {
                auto* control = new FilledControl;
                control->SetIdValue(stack->NewObjectId());
                control->SetRectValue(ControlRect(index));
                stack->AddControl(control);
                card->AddObject(control);
            }
        open = stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0) == 1;
    }
    ~PrintedStack()
    {
        if (open) stack->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
};

std::string BenchPath(const char* name)
{
    return std::string("/tmp/qv-print-bench-") + name + ".pdf";
}

void BM_PrintCardsToPdf(benchmark::State& state)
{
    PrintedStack printed;
    const std::string path = BenchPath("printer");
    std::unique_ptr<QVPrinter> printer(QVCustomPrinterCreateFor(nullptr));
    printer->Initialize();
    printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
    for (auto _ : state) printer->PrintAllCards(*printed.stack, false, nullptr);
    printer->Finalize();
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCards);
}
BENCHMARK(BM_PrintCardsToPdf)->Unit(benchmark::kMillisecond);

// The same cards printed by a handler of the open stack: the statements
// make the PDF printer current, print the cards and give the system
// printer back, once an iteration.
void BM_PrintStatementsToPdf(benchmark::State& state)
{
    PrintedStack printed;
    const std::string path = BenchPath("statements");
    const std::string script = "on printAll\nopen printing to pdf \"" + path
        + "\"\nprint all cards of me\nclose printing\nget the result\nend printAll\n";
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(script.c_str(), &text)) return;
    printed.stack->SetScriptValue(text);
    QVValueRelease(text);
    printed.stack->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
    setenv("CUPS_SERVER", "/nonexistent/qv-no-server.sock", 1);
    std::unique_ptr<QVPrinter> system(QVWin32PrinterCreate());
    system->Initialize();
    g_systemPrinter = g_currentPrinter = system.get();
    if (!printed.open) {
        state.SkipWithError("the stack did not open");
    } else {
        const QVNameRef name = QVNAME("printAll");
        for (auto _ : state)
            if (printed.stack->Message(name, nullptr, QVMessageDefaults::Change,
                    QVMessageOrigin::Sent, QVMessageDelivery::Normal)
                != kQVExecStatusNormal) {
                state.SkipWithError("the handler failed");
                break;
            }
    }
    g_systemPrinter = g_currentPrinter = nullptr;
    system->Finalize();
    unsetenv("CUPS_SERVER");
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCards);
}
BENCHMARK(BM_PrintStatementsToPdf)->Unit(benchmark::kMillisecond);

// The same cards through the system printer's device context to its file
// output: the rectangles as brush calls on PDF pages of 300 dots per inch.
void BM_PrintCardsToSystemPrinter(benchmark::State& state)
{
    PrintedStack printed;
    const std::string path = BenchPath("system");
    setenv("CUPS_SERVER", "/nonexistent/qv-no-server.sock", 1);
    std::unique_ptr<QVPrinter> printer(QVWin32PrinterCreate());
    printer->Initialize();
    printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
    for (auto _ : state) printer->PrintAllCards(*printed.stack, false, nullptr);
    printer->Finalize();
    unsetenv("CUPS_SERVER");
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCards);
}
BENCHMARK(BM_PrintCardsToSystemPrinter)->Unit(benchmark::kMillisecond);

// The same layout: four cards a page at the margins and gutters of the
// printer's defaults, each card its background and its controls.
void BM_CairoPdfDirect(benchmark::State& state)
{
    const std::string path = BenchPath("cairo");
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
        cairo_t* cr = cairo_create(surface);
        for (uint32_t number = 0; number < kCards; number++) {
            if (number > 0 && number % 4 == 0) cairo_show_page(cr);
            const double x = 72 + (number % 2) * (kSide + 36);
            const double y = 72 + (number % 4 / 2) * (kSide + 36);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rectangle(cr, 0, 0, kSide, kSide);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
            cairo_paint(cr);
            for (uint32_t index = 0; index < kControls; index++) {
                const QVRectangle rect = ControlRect(index);
                const QVColor color = ColourOf(index + 1);
                cairo_set_source_rgb(cr, color.red / 65535.0, color.green / 65535.0,
                    color.blue / 65535.0);
                cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
                cairo_fill(cr);
            }
            cairo_restore(cr);
        }
        cairo_show_page(cr);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCards);
}
BENCHMARK(BM_CairoPdfDirect)->Unit(benchmark::kMillisecond);

} // namespace
