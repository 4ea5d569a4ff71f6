// The printing operations: the security test, the stack to print, the
// printer dialogs through the printer or the dialog stacks, and the job
// operations of the current printer.

#include "QVPrinting.h"

#include "QVPrinter.h"

#include "QVDialogs.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVData.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <string>

namespace {

// Runs the print statements against one shared printer, g_currentPrinter. A card statement first
// passes its permission tests, then finds its stack or card, and last calls one operation of the
// current printer; a check that fails ends the statement early. Opening to a device puts a printer
// made by the installed factory into g_currentPrinter, and closing, cancelling or resetting
// deletes that printer once its job is no longer open and puts the system printer back. Because of
// that swap each statement fetches the pointer anew. The two answer operations share one helper
// that fills "it" and the result.
QVDocumentPrinterFactory s_documentPrinterFactory = nullptr;

QVStack* DefaultStack()
{
    // Null when the object is something other than a stack, as well as when there is no object;
    // StackToPrint turns both into the "not open" error.
    return dynamic_cast<QVStack*>(g_defaultStack.GetObject());
}

QVRectangle Between(QVExecPoint from, QVExecPoint to)
{
    // The size is the difference of the two corners: from (10, 20) to (110, 70) gives a rectangle
    // at 10, 20 that is 100 wide and 50 high.
    return { from.x, from.y, uint16_t(to.x - from.x), uint16_t(to.y - from.y) };
}

QVRectangle Plain(const QVExecRectangle& rect)
{
    return { rect.left, rect.top, rect.width, rect.height };
}

// The busy cursor over the running object's stack while cards print.
class Busy {
public:
    explicit Busy(QVExecContext& context)
    {
        QVObject* object = context.GetObject();
        // With no running object, or one without a stack, m_stack is null and both the constructor
        // and the destructor leave the cursor alone.
        m_stack = object != nullptr ? object->GetStack().GetObject() : nullptr;
        if (m_stack != nullptr) QVUtilBusyCursorSet(m_stack, false);
    }
    ~Busy()
    {
        // Runs on each way out of the printing function, so the set is matched by one clear on the
        // same stack.
        if (m_stack != nullptr) QVUtilBusyCursorClear(m_stack, false);
    }
    // A copy would clear the cursor a second time for a single set, so copying is ruled out.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    QVObject* m_stack;
};

// Printing allowed and, when the current printer's jobs go to a file, disk
// access too: tested before a statement starts or adds to a job, so that a
// refused one changes nothing.
bool EnsureJobIsAllowed(QVExecContext& context)
{
    // When printing is refused, disk access is not asked for at all.
    if (!context.EnsurePrintingIsAllowed()) return false;
    // Without a current printer there is no output type to test and the answer is true; callers
    // look for the missing printer themselves, through StartJob or StackToPrint.
    const QVPrinter* printer = QVPrinterGetCurrent();
    if (printer != nullptr && printer->GetDeviceOutputType() == kQVPrintDeviceOutputFile)
        return context.EnsureDiskAccessIsAllowed();
    return true;
}

// What every card statement does first: printing allowed (and the disk,
// for a job to a file), the stack open, the result cleared. Null when the
// statement stops.
QVStack* StackToPrint(QVExecContext& context, QVObject* given)
{
    if (!EnsureJobIsAllowed(context)) return nullptr;
    // A given object that is not a stack becomes null and meets the same error as a closed stack;
    // it does not fall back to the default one.
    QVStack* stack = given != nullptr ? dynamic_cast<QVStack*>(given) : DefaultStack();
    QVPrinter* printer = QVPrinterGetCurrent();
    if (stack == nullptr || !stack->IsOpen() || printer == nullptr) {
        context.Throw(kQVExecErrorPrintStackNotOpen);
        return nullptr;
    }
    context.ClearResult();
    return stack;
}

// Resolves a card and its stack together. A given card brings its own stack, a null one takes the
// card that the default stack supplies. StackToPrint runs in between, so its permission,
// open-stack and printer checks hold for both. On null the caller has nothing left to report and
// just returns.
QVCard* CardToPrint(QVExecContext& context, QVObject* given, QVStack*& r_stack)
{
    QVCard* card = given != nullptr ? dynamic_cast<QVCard*>(given) : nullptr;
    QVObject* owner = card != nullptr ? card->GetStack().GetObject() : nullptr;
    r_stack = StackToPrint(context, owner);
    if (r_stack == nullptr) return nullptr;
    // Asked only after StackToPrint has found the stack open.
    if (card == nullptr) card = r_stack->EnsureCard();
    if (card == nullptr) context.Throw(kQVExecErrorPrintStackNotOpen);
    return card;
}

// Closing, cancelling or resetting a job on a document printer gives the
// system printer back.
void RestoreSystemPrinter()
{
    QVPrinter* current = QVPrinterGetCurrent();
    QVPrinter* system = QVPrinterGetSystem();
    // A printer whose job is still open stays current, since deleting it would take the job away.
    if (current == system || current == nullptr || current->IsJobOpen()) return;
    current->Finalize();
    // The global still points at the deleted printer until the next line replaces it, so nothing
    // may ask for the current printer in between.
    delete current;
    g_currentPrinter = system;
}

// Opens nothing itself: it checks that there is a current printer and raises the device error if
// not. After true, callers use QVPrinterGetCurrent() without testing it again.
bool StartJob(QVExecContext& context)
{
    QVPrinter* printer = QVPrinterGetCurrent();
    if (printer == nullptr) {
        context.Throw(kQVExecErrorPrintingDevice);
        return false;
    }
    return true;
}

// The settings a document printer takes over from the printer it replaces.
void CopyLayout(const QVPrinter& from, QVPrinter& to)
{
    // Only page and layout settings are carried over; job settings such as copies, duplex and page
    // ranges stay as the new printer has them.
    to.SetPageSize(from.GetPageWidth(), from.GetPageHeight());
    to.SetPageOrientation(from.GetPageOrientation());
    int32_t left, top, right, bottom;
    from.GetPageMargins(left, top, right, bottom);
    to.SetPageMargins(left, top, right, bottom);
    to.SetPageScale(from.GetPageScale());
    to.SetLayoutShowBorders(from.GetLayoutShowBorders());
    to.SetLayoutSpacing(from.GetLayoutRowSpacing(), from.GetLayoutColumnSpacing());
    to.SetLayoutRowsFirst(from.GetLayoutRowsFirst());
    to.SetLayoutScale(from.GetLayoutScale());
}

} // namespace

void QVPrintingSetDocumentPrinterFactory(QVDocumentPrinterFactory factory)
{
    // The last factory installed is the one used; after a null one, each open to a device ends in
    // the device error.
    s_documentPrinterFactory = factory;
}

void QVPrintingExecOpenPrinting(QVExecContext& context)
{
    if (!EnsureJobIsAllowed(context) || !StartJob(context)) return;
    QVPrinterGetCurrent()->OpenJob(false);
}

// The dialog has three outcomes: a false return sets the error status, a non-empty answer sets the
// result to Cancel, and an empty answer goes on to open the job.
void QVPrintingExecOpenPrintingWithDialog(QVExecContext& context, bool as_sheet)
{
    if (!StartJob(context)) return;
    std::string answer;
    if (!QVPrinterGetCurrent()->PrinterSetupDialog(as_sheet, answer)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    if (!answer.empty()) {
        context.SetResult(kQVNameCancel);
        return;
    }
    context.ClearResult();
    // Tested after the dialog, so the output type it reads is the one in force when the job opens.
    if (!EnsureJobIsAllowed(context)) return;
    QVPrinterGetCurrent()->OpenJob(false);
}

// Makes a document printer current and opens its job. The new printer is made, initialised, given
// the old layout and pointed at the path before the old one is retired, so a failure up to the
// factory call leaves the current printer in place. The device name is compared without regard to
// case: "PDF" does as well as "pdf".
void QVPrintingExecOpenPrintingToDevice(
    QVExecContext& context, QVStringRef device, QVStringRef path, QVArrayRef options)
{
    if (!QVStringIsEqualToCString(device, "pdf", kQVStringCompareCaseless)) {
        context.Throw(kQVExecErrorPrintingDevice, device);
        return;
    }
    // The document printer writes a file: both categories are tested before
    // anything changes, so a refused open leaves the current printer as it
    // was.
    if (!context.EnsurePrintingIsAllowed() || !context.EnsureDiskAccessIsAllowed()) return;
    QVPrinter* current = QVPrinterGetCurrent();
    QVPrinter* printer = s_documentPrinterFactory != nullptr ? s_documentPrinterFactory(options) : nullptr;
    if (printer == nullptr || current == nullptr) {
        // The factory may have made a printer although there is no current one to replace, so it
        // is deleted here; deleting null does nothing.
        delete printer;
        context.Throw(kQVExecErrorPrintingDevice, device);
        return;
    }
    printer->Initialize();
    // Must come before the old printer is deleted below, since the layout is read from it.
    CopyLayout(*current, *printer);
    printer->SetDeviceOutput(kQVPrintDeviceOutputFile, QVPrinterUtf8(path).c_str());
    // A job still open on another document printer ends with it.
    if (current != QVPrinterGetSystem()) {
        // The system printer does not come this way: it stays alive so that RestoreSystemPrinter
        // can put it back later.
        current->ResetJob();
        current->Finalize();
        delete current;
    }
    g_currentPrinter = printer;
    printer->OpenJob(false);
}

// Makes no permission test, and without a printer does nothing and raises no error; cancelling and
// resetting behave alike in this.
void QVPrintingExecClosePrinting(QVExecContext&)
{
    QVPrinter* printer = QVPrinterGetCurrent();
    if (printer == nullptr) return;
    printer->CloseJob();
    RestoreSystemPrinter();
}

void QVPrintingExecCancelPrinting(QVExecContext&)
{
    QVPrinter* printer = QVPrinterGetCurrent();
    if (printer == nullptr) return;
    // The job has to end first, because RestoreSystemPrinter leaves a printer alone while its job
    // is open.
    printer->CancelJob();
    RestoreSystemPrinter();
}

void QVPrintingExecResetPrinting(QVExecContext&)
{
    QVPrinter* printer = QVPrinterGetCurrent();
    if (printer == nullptr) return;
    printer->ResetJob();
    RestoreSystemPrinter();
}

void QVPrintingExecPrintBreak(QVExecContext& context)
{
    if (!context.EnsurePrintingIsAllowed() || !StartJob(context)) return;
    QVPrinterGetCurrent()->PrintBreak();
}

void QVPrintingExecPrintAllCards(QVExecContext& context, QVObject* given, bool marked)
{
    QVStack* stack = StackToPrint(context, given);
    if (stack == nullptr) return;
    // Made after the checks, so a statement that stops does not touch the cursor, and destroyed on
    // return, after the printer's call is over.
    Busy busy(context);
    QVPrinterGetCurrent()->PrintAllCards(*stack, marked, nullptr);
}

void QVPrintingExecPrintRectOfAllCards(
    QVExecContext& context, QVObject* given, bool marked, QVExecPoint from, QVExecPoint to)
{
    QVStack* stack = StackToPrint(context, given);
    if (stack == nullptr) return;
    Busy busy(context);
    // Passed by address from this frame, so the pointer is good only for the length of the call.
    const QVRectangle area = Between(from, to);
    QVPrinterGetCurrent()->PrintAllCards(*stack, marked, &area);
}

void QVPrintingExecPrintSomeCards(QVExecContext& context, int32_t count)
{
    QVStack* stack = StackToPrint(context, nullptr);
    if (stack == nullptr) return;
    Busy busy(context);
    // The statement's count is signed, the printer's is not: 5 stays 5, while -3 becomes 0 instead
    // of wrapping round to 4294967293.
    QVPrinterGetCurrent()->PrintCards(*stack, count > 0 ? uint32_t(count) : 0, nullptr);
}

void QVPrintingExecPrintRectOfSomeCards(
    QVExecContext& context, int32_t count, QVExecPoint from, QVExecPoint to)
{
    QVStack* stack = StackToPrint(context, nullptr);
    if (stack == nullptr) return;
    Busy busy(context);
    const QVRectangle area = Between(from, to);
    QVPrinterGetCurrent()->PrintCards(*stack, count > 0 ? uint32_t(count) : 0, &area);
}

void QVPrintingExecPrintCard(QVExecContext& context, QVObject* given)
{
    QVStack* stack = nullptr;
    QVCard* card = CardToPrint(context, given, stack);
    if (card == nullptr) return;
    Busy busy(context);
    QVPrinterGetCurrent()->PrintCard(*card, nullptr);
}

void QVPrintingExecPrintRectOfCard(
    QVExecContext& context, QVObject* given, QVExecPoint from, QVExecPoint to)
{
    QVStack* stack = nullptr;
    QVCard* card = CardToPrint(context, given, stack);
    if (card == nullptr) return;
    Busy busy(context);
    const QVRectangle area = Between(from, to);
    QVPrinterGetCurrent()->PrintCard(*card, &area);
}

void QVPrintingExecPrintCardIntoRect(
    QVExecContext& context, QVObject* given, const QVExecRectangle& destination)
{
    QVStack* stack = nullptr;
    QVCard* card = CardToPrint(context, given, stack);
    if (card == nullptr) return;
    Busy busy(context);
    // The card's own rectangle is the source, so the whole card goes into the destination.
    QVPrinterGetCurrent()->PrintCardIntoRect(*card, card->GetRect(), Plain(destination));
}

void QVPrintingExecPrintRectOfCardIntoRect(QVExecContext& context, QVObject* given,
    QVExecPoint from, QVExecPoint to, const QVExecRectangle& destination)
{
    QVStack* stack = nullptr;
    QVCard* card = CardToPrint(context, given, stack);
    if (card == nullptr) return;
    Busy busy(context);
    // The first rectangle is the part taken from the card, the second the place it is printed in.
    QVPrinterGetCurrent()->PrintCardIntoRect(*card, Between(from, to), Plain(destination));
}

void QVPrintingExecPrintAnchor(QVExecContext& context, QVStringRef name, QVExecPoint point)
{
    if (!context.EnsurePrintingIsAllowed() || !StartJob(context)) return;
    QVPrinterGetCurrent()->MakeAnchor(name, { point.x, point.y });
}

void QVPrintingExecPrintLink(
    QVExecContext& context, int32_t kind, QVStringRef target, const QVExecRectangle& area)
{
    if (!context.EnsurePrintingIsAllowed() || !StartJob(context)) return;
    // The printer takes the kind last, whereas this function takes it before the target.
    QVPrinterGetCurrent()->MakeLink(target, Plain(area), kind);
}

void QVPrintingExecPrintBookmark(QVExecContext& context, QVStringRef title,
    const QVExecPoint* point, uint32_t level, bool closed)
{
    if (!context.EnsurePrintingIsAllowed() || !StartJob(context)) return;
    const QVPoint at = point != nullptr ? QVPoint { point->x, point->y } : QVPoint { 0, 0 };
    QVPrinterGetCurrent()->MakeBookmark(title, at, int32_t(level), closed);
}

// Turns the bytes into a string and leaves the rest to QVPrintingExecPrintBookmark, which makes
// the permission and printer checks; the conversion therefore happens before them.
void QVPrintingExecPrintUnicodeBookmark(
    QVExecContext& context, QVDataRef title, const QVExecPoint* point, uint32_t level, bool closed)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateWithBytes(QVDataGetBytePtr(title), QVDataGetLength(title),
            kQVStringEncodingUTF16, false, &text)) {
        context.ThrowOutOfMemory();
        return;
    }
    QVPrintingExecPrintBookmark(context, text, point, level, closed);
    // The temporary string belongs to this function and is released whether or not the bookmark
    // was made.
    QVValueRelease(text);
}

namespace {

// The printer's own dialog when system dialogs are on, else the dialog
// stack of that kind.
void AnswerPrinting(QVExecContext& context, bool as_sheet, bool page_setup)
{
    if (!context.EnsurePrintingIsAllowed()) return;
    QVStringRef answer = nullptr;
    QVScreen* screen = QVScreenGet();
    QVPrinter* printer = QVPrinterGetCurrent();
    // Each of these conditions is needed for the printer's own dialog; if one fails, the dialog
    // stack is run instead.
    if (g_properties.system_print_selector && screen != nullptr && screen->HasFeature(3)
        && printer != nullptr) {
        std::string text;
        const bool shown = page_setup ? printer->PageSetupDialog(as_sheet, text)
                                      : printer->PrinterSetupDialog(as_sheet, text);
        // The text is converted only if the dialog was shown. Either failure sets the error status
        // and returns before "it" and the result are touched below.
        if (!shown
            || !QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                uint32_t(text.size()), kQVStringEncodingUTF8, false, &answer)) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
    } else {
        bool cancelled = false;
        if (!QVDialogRun(context, QVDialogVerb::Answer,
                page_setup ? "Page Setup Dialog" : "Print Dialog",
                page_setup ? "pagesetup" : "printer", as_sheet, nullptr, 0, answer, cancelled))
            return;
    }
    // Both ways of asking meet here. The answer may be null, so it is tested before its length is
    // read and before it is released.
    context.SetItToValue(answer);
    if (answer != nullptr && QVStringGetLength(answer) != 0)
        context.SetResult(kQVNameCancel);
    else
        context.ClearResult();
    if (answer != nullptr) QVValueRelease(answer);
}

} // namespace

void QVPrintingExecAnswerPrinter(QVExecContext& context, bool as_sheet)
{
    AnswerPrinting(context, as_sheet, false);
}

void QVPrintingExecAnswerPageSetup(QVExecContext& context, bool as_sheet)
{
    AnswerPrinting(context, as_sheet, true);
}
