// The printer's settings and jobs: nested opens, the layout of cards on
// pages, page ranges and the status a job reports in the result.

#include "QVPrinter.h"

#include "QVCard.h"
#include "QVObjectDrawing.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Keeps the print settings and runs print jobs by placing cards on pages and passing drawing, page
// breaks and document marks to a device made by the derived platform printer. Public calls settle
// the platform's settings lazily before they touch a value. A print operation brackets itself with
// an open and a close, and a nesting count lets only the outermost pair create and finish the
// device. A device answer other than done is stored as a status, which stops later steps until the
// outermost close reports it and clears it. Card placement moves a shared page position, and the
// page number decides whether output reaches the device.
QVPrinter* SystemPrinter()
{
    return static_cast<QVPrinter*>(g_systemPrinter);
}

// Widens to double before adding, so the right and bottom edges are not held to the rectangle's
// small integer fields. A rectangle at 72, 258 that is 200 wide and 150 high gives the edges 72,
// 258, 272, 408.
QVPrintRect Edges(const QVRectangle& rect)
{
    return { double(rect.x), double(rect.y), double(rect.x) + rect.width,
        double(rect.y) + rect.height };
}

// Moves the stack to the card without sending messages.
void GoQuietly(QVStack& stack, QVCard* card)
{
    // The old lock is put back rather than cleared, so a caller that already holds the lock still
    // holds it afterwards.
    const uint8_t locked = g_messageLock;
    g_messageLock = 1;
    stack.SetCurrentCard(card, kQVCardMovePlain);
    g_messageLock = locked;
}

QVStack* StackOf(const QVCard& card)
{
    // Null when the card's stack handle no longer leads to a stack; callers then print nothing.
    return dynamic_cast<QVStack*>(card.GetStack().GetObject());
}

} // namespace

QVPrintDevice::~QVPrintDevice() = default;

QVPrinter::~QVPrinter()
{
    // Frees only what this class owns. The platform's settings must have been released through
    // Finalize before this, because the derived part is already gone here and ReleaseSettings can
    // no longer be reached.
    QVMemoryDeallocate(m_ranges);
}

QVPrinter* QVPrinterGetCurrent()
{
    return static_cast<QVPrinter*>(g_currentPrinter);
}

QVPrinter* QVPrinterGetSystem()
{
    return SystemPrinter();
}

std::string QVPrinterUtf8(QVStringRef text)
{
    std::string converted;
    char* bytes = nullptr;
    // The text is copied up to its first zero byte, and must be copied before the converted bytes
    // are freed on the next line.
    if (text != nullptr && QVStringConvertToUTF8String(text, &bytes)) converted = bytes;
    QVMemoryDeallocate(bytes);
    return converted;
}

void QVPrinter::Initialize()
{
    m_outputKind = kQVPrintDeviceOutputDevice;
    m_outputLocation.clear();
    m_hasOutputLocation = false;
    m_printCommand.clear();
    m_printFontTable.clear();
    m_deviceRectangle = { 0, 0, 612, 792 };
    m_deviceFeatures = 0;
    m_paperWidth = 612;
    m_paperHeight = 792;
    m_orientation = 0;
    std::fill(std::begin(m_margins), std::end(m_margins), 72);
    m_paperScale = 1.0;
    m_copies = 1;
    m_collate = false;
    m_jobName.clear();
    m_duplex = 0;
    m_color = true;
    m_rangeCount = 0;
    // The list is freed here too, so calling this again after settings were made does not leak it.
    QVMemoryDeallocate(m_ranges);
    m_ranges = nullptr;
    m_cardBorders = false;
    m_rowGap = m_columnGap = 36;
    m_layoutScale = 1.0;
    m_rowsFirst = true;
    m_jobNesting = 0;
    m_layoutX = m_layoutY = m_layoutExtent = 0;
    m_errorText.clear();
    m_status = kQVPrinterStatusNormal;
    m_pageNumber = 0;
    // The pointer is dropped without destroying a device, so no job may be open when this runs.
    // ResetJob closes its jobs first for that reason.
    m_device = nullptr;
    m_settingsChanged = true;
    // Defers the platform's settings to the first Settle call. The values above therefore stand
    // only until a setting is read or changed or a job starts.
    m_platformPending = true;
}

void QVPrinter::TakePlatformSettings()
{
    // Cleared first: the platform's choice goes through the setters.
    m_platformPending = false;
    ResetSettings();
}

void QVPrinter::Finalize()
{
    // Cleared first so that a setting touched during the release does not fetch the platform's
    // settings just to drop them. ReleaseSettings runs even if those settings were never taken, so
    // a platform printer has to cope with that.
    m_platformPending = false;
    ReleaseSettings();
    ReleaseAll();
}

void QVPrinter::ReleaseAll()
{
    m_outputLocation.clear();
    m_hasOutputLocation = false;
    m_printCommand.clear();
    m_printFontTable.clear();
    m_jobName.clear();
    QVMemoryDeallocate(m_ranges);
    m_ranges = nullptr;
    m_rangeCount = 0;
    m_errorText.clear();
}

// Settings.

void QVPrinter::SetPageSize(int32_t width, int32_t height)
{
    Settle();
    // An unchanged value leaves the flag alone and so spares a SyncSettings call when the device's
    // features or rectangle are next read.
    if (width == m_paperWidth && height == m_paperHeight) return;
    m_paperWidth = width;
    m_paperHeight = height;
    m_settingsChanged = true;
}

void QVPrinter::SetPageOrientation(int32_t orientation)
{
    Settle();
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    m_settingsChanged = true;
}

void QVPrinter::SetPageScale(double scale)
{
    Settle();
    if (scale == m_paperScale) return;
    m_paperScale = scale;
    m_settingsChanged = true;
}

void QVPrinter::SetPageMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Settle();
    // Margins serve only the layout here, so they do not mark the platform's settings as changed.
    // Set during a job, they count from the next card placed, while the page position already
    // reached stays where it is.
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
}

void QVPrinter::GetPageMargins(
    int32_t& r_left, int32_t& r_top, int32_t& r_right, int32_t& r_bottom) const
{
    Settle();
    r_left = m_margins[0];
    r_top = m_margins[1];
    r_right = m_margins[2];
    r_bottom = m_margins[3];
}

void QVPrinter::SetJobCopies(int32_t copies)
{
    Settle();
    if (copies == m_copies) return;
    m_copies = copies;
    m_settingsChanged = true;
}

void QVPrinter::SetJobCollate(bool collate)
{
    Settle();
    if (collate == m_collate) return;
    m_collate = collate;
    m_settingsChanged = true;
}

void QVPrinter::SetJobDuplex(int32_t duplex)
{
    Settle();
    if (duplex == m_duplex) return;
    m_duplex = duplex;
    m_settingsChanged = true;
}

void QVPrinter::SetJobColor(bool color)
{
    Settle();
    m_color = color;
}

void QVPrinter::SetJobName(const char* name)
{
    Settle();
    m_jobName = name != nullptr ? name : "";
}

void QVPrinter::SetJobRanges(int32_t count, const QVRangeListEntry* ranges)
{
    Settle();
    // The old list is freed before the new one is copied, so the caller must not pass the pointer
    // that GetJobRanges returned.
    QVMemoryDeallocate(m_ranges);
    m_ranges = nullptr;
    m_rangeCount = count;
    // Zero and the negative special counts are kept with no list behind them; a count of -1 stays
    // readable as -1 and PagePrintable lets all pages through.
    if (count < 1 || ranges == nullptr) return;
    void* copy = nullptr;
    if (!QVMemoryAllocate(sizeof(QVRangeListEntry) * count, &copy)) {
        // Without memory for the copy the setting falls back to all pages, so the count never
        // promises entries that were not stored.
        m_rangeCount = 0;
        return;
    }
    m_ranges = static_cast<QVRangeListEntry*>(copy);
    std::memcpy(m_ranges, ranges, sizeof(QVRangeListEntry) * count);
}

void QVPrinter::SetLayoutShowBorders(bool show)
{
    Settle();
    m_cardBorders = show;
}

void QVPrinter::SetLayoutSpacing(int32_t row_gap, int32_t column_gap)
{
    Settle();
    m_rowGap = row_gap;
    m_columnGap = column_gap;
}

void QVPrinter::SetLayoutRowsFirst(bool rows_first)
{
    Settle();
    m_rowsFirst = rows_first;
}

void QVPrinter::SetLayoutScale(double scale)
{
    Settle();
    // Zero passes this test and is stored; only values below it leave the old scale in place.
    if (scale < 0) return;
    m_layoutScale = scale;
}

void QVPrinter::SetDeviceOutput(int32_t kind, const char* location)
{
    Settle();
    m_outputKind = kind;
    // Kept apart from the text because null and an empty location both store an empty string, and
    // this flag is what tells them apart.
    m_hasOutputLocation = location != nullptr;
    m_outputLocation = location != nullptr ? location : "";
}

void QVPrinter::SetDeviceCommand(const char* command)
{
    Settle();
    m_printCommand = command != nullptr ? command : "";
}

void QVPrinter::SetDeviceFontTable(const char* table)
{
    Settle();
    m_printFontTable = table != nullptr ? table : "";
}

uint32_t QVPrinter::GetDeviceFeatures()
{
    Settle();
    // SyncSettings is expected to clear the flag; if it did not, each read would synchronise
    // again.
    if (m_settingsChanged) SyncSettings();
    return m_deviceFeatures;
}

QVRectangle QVPrinter::GetDeviceRectangle()
{
    Settle();
    if (m_settingsChanged) SyncSettings();
    return m_deviceRectangle;
}

QVRectangle QVPrinter::GetPageRectangle() const
{
    Settle();
    int32_t width = m_paperWidth;
    int32_t height = m_paperHeight;
    // The sides are swapped before scaling. Paper of 612 by 792 at scale 0.7 gives 875 by 1132
    // upright, and 1132 by 875 with orientation 2 or 3.
    if (m_orientation == 2 || m_orientation == 3) std::swap(width, height);
    const double scale = m_paperScale;
    return { 0, 0, uint16_t(std::ceil(width / scale)), uint16_t(std::ceil(height / scale)) };
}

// Devices.

void QVPrinter::SetDeviceName(QVStringRef name)
{
    Settle();
    // The result is written only on failure; a successful choice leaves what it held.
    if (!ChooseDeviceByName(name)) QVExecSetResultToCString("unknown printer");
}

void QVPrinter::SetDeviceSettings(QVDataRef settings)
{
    Settle();
    bool chosen;
    if (settings == nullptr || QVDataGetLength(settings) == 0) {
        chosen = ChooseDeviceByName(kQVEmptyString);
    } else {
        chosen = ChooseDeviceBySettings(settings);
    }
    if (!chosen) QVExecSetResultToCString("unknown printer");
}

bool QVPrinter::GetDeviceName(QVStringRef& r_name)
{
    Settle();
    std::string name;
    // A failed query answers an empty name, whatever it may have left in the string. The return
    // value tells only whether the string could be created.
    if (!QueryDeviceName(name)) name.clear();
    return QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(name.data()),
        uint32_t(name.size()), kQVStringEncodingUTF8, false, &r_name);
}

bool QVPrinter::GetDeviceSettings(QVDataRef& r_settings)
{
    Settle();
    void* bytes = nullptr;
    uint32_t length = 0;
    QueryDeviceSettings(bytes, length);
    if (bytes == nullptr) return QVDataCreateWithBytes(nullptr, 0, &r_settings);
    // The new data object takes over the bytes from the platform printer, so they are not freed
    // here.
    return QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(bytes), length, &r_settings);
}

// Dialogs.

bool QVPrinter::DialogText(int32_t outcome, std::string& r_text)
{
    switch (outcome) {
    case 0:
        r_text.clear();
        return true;
    case 1:
        r_text = "cancel";
        return true;
    case 2:
        r_text = "unable to open dialog";
        return true;
    default:
        // An outcome outside 0 to 2 leaves the caller's text untouched.
        return false;
    }
}

namespace {

bool SystemDialogs()
{
    QVScreen* screen = QVScreenGet();
    // System dialogs need both the script-level property and a screen that offers them, so the
    // property alone is not enough.
    return g_properties.system_print_selector && screen != nullptr && screen->HasFeature(3);
}

} // namespace

bool QVPrinter::PrinterSetupDialog(bool as_sheet, std::string& r_text)
{
    Settle();
    if (!SystemDialogs()) {
        r_text = "non-system page setup dialogs not supported";
        return true;
    }
    return DialogText(ShowPrinterDialog(as_sheet, nullptr), r_text);
}

bool QVPrinter::PageSetupDialog(bool as_sheet, std::string& r_text)
{
    Settle();
    if (!SystemDialogs()) {
        r_text = "non-system page setup dialogs not supported";
        return true;
    }
    return DialogText(ShowPageSetupDialog(as_sheet, nullptr), r_text);
}

// Status.

void QVPrinter::SetStatusFromResult(QVPrintDeviceResult result)
{
    // Done changes nothing, so it never clears an earlier cancel or failure; the outermost
    // CloseJob does that.
    if (result == kQVPrintDeviceResultDone) return;
    if (result == kQVPrintDeviceResultCancelled) {
        m_status = kQVPrinterStatusCancelled;
        m_errorText.clear();
    } else if (result == kQVPrintDeviceResultFailed) {
        m_status = kQVPrinterStatusFailed;
        m_errorText = "printing failed";
    }
    // The device is gone whatever it answers now: later steps do nothing.
    QVPrintDevice* device = m_device;
    // The member is cleared before the device is destroyed, so nothing can reach it through the
    // printer meanwhile. The answer of DestroyDevice is ignored because the status is already
    // decided.
    m_device = nullptr;
    if (device != nullptr) DestroyDevice(device);
}

void QVPrinter::ReportStatus()
{
    switch (m_status) {
    case kQVPrinterStatusNormal:
        // Success also writes the result, emptying it, so a script does not mistake older text for
        // an error of this job.
        QVExecSetResultToCString("");
        break;
    case kQVPrinterStatusCancelled:
        QVExecSetResultToCString("Cancel");
        break;
    default:
        QVExecSetResultToCString(m_errorText.c_str());
        break;
    }
}

bool QVPrinter::PagePrintable() const
{
    // Counts of zero or below, including the special ones, print all pages. With a single range of
    // pages 2 to 3, page 1 is still laid out and counted but sends nothing to the device.
    return m_rangeCount <= 0
        || QVUtilRangeListContains(m_ranges, uint32_t(m_rangeCount), m_pageNumber);
}

// Jobs.

void QVPrinter::OpenJob(bool cancelled)
{
    Settle();
    // An inner open only counts. It keeps the device, page number and position of the outer job,
    // and its own cancelled argument is not looked at.
    if (m_jobNesting > 0) {
        m_jobNesting += 1;
        ReportStatus();
        return;
    }
    if (cancelled) {
        m_status = kQVPrinterStatusCancelled;
        m_errorText.clear();
        QVPrintDevice* device = m_device;
        m_device = nullptr;
        if (device != nullptr) DestroyDevice(device);
        // A cancelled job still counts as open, so its print operations run through without output
        // and the script's matching close clears the status.
        m_jobNesting = 1;
        ReportStatus();
        return;
    }
    if (m_status == kQVPrinterStatusNormal) {
        // The name is taken from the job name, then the default stack's title, then the stack's
        // name. With no default stack it stays empty.
        std::string name = m_jobName;
        if (name.empty()) {
            auto* stack = dynamic_cast<QVStack*>(g_defaultStack.GetObject());
            if (stack != nullptr) {
                QVStringRef title = stack->GetTitle();
                name = title != nullptr && !QVStringIsEmpty(title)
                    ? QVPrinterUtf8(title)
                    : QVPrinterUtf8(QVNameGetString(stack->GetName()));
            }
        }
        QVPrintDevice* device = nullptr;
        const QVPrintDeviceResult result = CreateDevice(name, device);
        // The pointer is used only when the answer is done, so a failed start leaves no device for
        // SetStatusFromResult to destroy.
        m_device = result == kQVPrintDeviceResultDone ? device : nullptr;
        SetStatusFromResult(result);
    }
    m_layoutX = m_margins[0];
    m_layoutY = m_margins[1];
    m_layoutExtent = 0;
    m_pageNumber = 1;
    // The job is open even when the device could not be made, so each OpenJob needs its CloseJob
    // whatever the result says.
    m_jobNesting = 1;
    ReportStatus();
}

void QVPrinter::CloseJob()
{
    // A close without an open job does nothing and leaves the result as it was.
    if (m_jobNesting == 0) return;
    m_jobNesting -= 1;
    if (m_jobNesting > 0) {
        ReportStatus();
        return;
    }
    if (m_status == kQVPrinterStatusNormal) {
        QVPrintDevice* device = m_device;
        // DestroyDevice deletes the device, so the member is cleared first; otherwise a failed
        // finish would make SetStatusFromResult destroy it a second time.
        m_device = nullptr;
        SetStatusFromResult(device != nullptr ? DestroyDevice(device) : kQVPrintDeviceResultDone);
    }
    // The report has to come before the reset below, which lets the next job start with a normal
    // status.
    ReportStatus();
    m_status = kQVPrinterStatusNormal;
    m_errorText.clear();
}

void QVPrinter::CancelJob()
{
    // The nesting count stays as it is, so the open jobs must still be closed. Until then
    // RunsNormally is false and print operations draw nothing.
    if (RunsNormally() && m_device != nullptr) SetStatusFromResult(m_device->Abort());
    ReportStatus();
}

void QVPrinter::ResetJob()
{
    if (m_jobNesting > 0) {
        // Aborting before the closes keeps CloseJob from finishing the document as a normal one.
        if (RunsNormally() && m_device != nullptr) SetStatusFromResult(m_device->Abort());
        while (m_jobNesting > 0)
            CloseJob();
    }
    // Only now, with no device left, can the settings be dropped and rebuilt. The report that
    // follows finds a normal status and empties the result, replacing the cancel reported by the
    // closes.
    Finalize();
    Initialize();
    ReportStatus();
}

void QVPrinter::CountPage()
{
    // The test uses the page being left, so it must precede the increment. With pages 2 to 3
    // chosen, leaving page 1 tells the device nothing, while leaving page 2 ends a device page.
    if (PagePrintable() && m_device != nullptr) SetStatusFromResult(m_device->NextPage());
    m_pageNumber += 1;
}

void QVPrinter::PrintBreak()
{
    Settle();
    OpenJob(false);
    if (RunsNormally()) {
        CountPage();
        // Back at the top-left margin, the next card is placed without asking for a new page, so
        // an explicit break is not followed by an automatic one.
        m_layoutX = m_margins[0];
        m_layoutY = m_margins[1];
        m_layoutExtent = 0;
    }
    CloseJob();
}

void QVPrinter::PrintAllCards(QVStack& stack, bool marked_only, const QVRectangle* area)
{
    Settle();
    OpenJob(false);
    QVCard* card = stack.EnsureCard();
    if (card != nullptr) {
        // A count as the 16-bit number it is kept as.
        uint16_t count = 0;
        bool any_marked = false;
        if (marked_only) {
            QVCard* walk = card;
            do {
                // The cards form a ring, so the walk ends when it is back at its start, having
                // tested each card once.
                if (walk->MatchesFilter(0, true)) count += 1;
                walk = static_cast<QVCard*>(walk->GetNext());
            } while (walk != card);
            any_marked = count != 0;
            if (any_marked) {
                // This loop ends because the count above found at least one marked card. Printing
                // then starts at the first marked card, counted from the starting one.
                while (!card->MatchesFilter(0, true))
                    card = static_cast<QVCard*>(card->GetNext());
            }
        }
        if (!any_marked) count = uint16_t(stack.CountCards());
        // One rectangle serves the whole run: without a given area, the first printed card's size
        // is used for the cards after it too.
        const QVRectangle whole = area != nullptr ? *area : card->GetRect();
        PrintCardRange(*card, count, whole, marked_only);
    }
    CloseJob();
}

namespace {

// The card's rectangle below the default stack's vertical scroll.
QVRectangle VisibleCardRect(const QVCard& card)
{
    QVRectangle rect = card.GetRect();
    auto* stack = dynamic_cast<QVStack*>(g_defaultStack.GetObject());
    const int32_t scroll = stack != nullptr ? stack->GetVerticalScroll() : 0;
    // Moves the top down by the scroll and shortens the height by as much, so the bottom edge
    // stays. A card at 0 with height 400 and a scroll of 30 becomes top 30, height 370.
    rect.y = int16_t(rect.y + scroll);
    rect.height = uint16_t(int32_t(rect.height) - scroll);
    return rect;
}

} // namespace

void QVPrinter::PrintCards(QVStack& stack, uint32_t count, const QVRectangle* area)
{
    Settle();
    OpenJob(false);
    if (QVCard* card = stack.EnsureCard())
        PrintCardRange(*card, count, area != nullptr ? *area : VisibleCardRect(*card), false);
    CloseJob();
}

void QVPrinter::PrintCard(QVCard& card, const QVRectangle* area)
{
    Settle();
    OpenJob(false);
    PrintCardRange(card, 1, area != nullptr ? *area : VisibleCardRect(card), false);
    CloseJob();
}

void QVPrinter::PrintCardIntoRect(QVCard& card, const QVRectangle& source, const QVRectangle& page)
{
    Settle();
    OpenJob(false);
    // Goes past LayoutNextCard, so the layout position and page number do not move and the next
    // laid-out card lands where it would have anyway.
    PrintCardArea(card, source, page);
    CloseJob();
}

void QVPrinter::PrintCardRange(
    QVCard& first, uint32_t count, const QVRectangle& area, bool marked_only)
{
    if (!RunsNormally()) return;
    QVStack* stack = StackOf(first);
    if (stack == nullptr) return;
    // Remembered so that the stack shows the same card after printing as before it.
    QVCard* remembered = stack->GetCurrentCard();
    const uint8_t locked = g_messageLock;
    g_messageLock = 1;
    QVCard* card = &first;
    // The status is tested on each pass, so a cancel or device failure during one card ends the
    // run before the next.
    for (uint32_t index = 0; index < count && m_status == kQVPrinterStatusNormal; index++) {
        stack->SetCurrentCard(card, kQVCardMovePlain);
        QVRectangle placed {};
        // The layout runs before the drawing and the page is turned between them, so a card that
        // did not fit is drawn on the new page. Layout goes on for pages outside the ranges as
        // well, which keeps page numbers true.
        if (LayoutNextCard(area, placed) && RunsNormally()) CountPage();
        PrintCardArea(*card, area, placed);
        QVCard* next = static_cast<QVCard*>(card->GetNext());
        // Looks for the next card that passes the filter and stops when the ring leads back to the
        // current card, so it ends even if no other card passes.
        while (next != card && !next->MatchesFilter(0, marked_only))
            next = static_cast<QVCard*>(next->GetNext());
        card = next;
    }
    // Done while messages are still locked, so going back to the remembered card is as quiet as
    // the moves before it.
    if (remembered != nullptr) stack->SetCurrentCard(remembered, kQVCardMovePlain);
    g_messageLock = locked;
}

bool QVPrinter::LayoutNextCard(const QVRectangle& area, QVRectangle& r_placed)
{
    // Rounded up so that a scaled card never gets less room than it needs: a width of 201 at scale
    // 0.75 takes 151.
    const int32_t width = int32_t(std::ceil(area.width * m_layoutScale));
    const int32_t height = int32_t(std::ceil(area.height * m_layoutScale));
    const int32_t right = m_paperWidth - m_margins[2];
    const int32_t bottom = m_paperHeight - m_margins[3];
    bool new_page = false;
    // A card at the top-left margin stays there, however large it is.
    if (m_layoutX != m_margins[0] || m_layoutY != m_margins[1]) {
        if (m_rowsFirst) {
            // With the default paper, margins and gaps, right is 540 and bottom 720. Cards of 200
            // by 150 go to 72, 72 and then 308, 72; the third would start at 544, so it wraps to
            // 72, 72 + 36 + 150 = 258.
            if (m_layoutX + width > right) {
                m_layoutX = m_margins[0];
                m_layoutY += m_rowGap + m_layoutExtent;
                m_layoutExtent = height;
            }
            // Tested after the wrap, since that is what moves a card down. In the same example
            // rows start at 72, 258 and 444; a fourth at 630 would end at 780, so the seventh card
            // asks for a new page.
            new_page = m_layoutY + height > bottom;
        } else {
            // The same scheme with the axes exchanged. Those cards go down to 72, 258 and 444, and
            // the fourth starts a column at 72 + 36 + 200 = 308.
            if (m_layoutY + height > bottom) {
                m_layoutY = m_margins[1];
                m_layoutX += m_columnGap + m_layoutExtent;
                m_layoutExtent = width;
            }
            new_page = m_layoutX + width > right;
        }
        if (new_page) {
            m_layoutX = m_margins[0];
            m_layoutY = m_margins[1];
        }
    }
    r_placed = { int16_t(m_layoutX), int16_t(m_layoutY), uint16_t(width), uint16_t(height) };
    if (m_rowsFirst) {
        // Holds the tallest card of the row so far, so the next row clears all of them and not
        // just the last.
        m_layoutExtent = std::max(m_layoutExtent, height);
        m_layoutX += width + m_columnGap;
    } else {
        m_layoutExtent = std::max(m_layoutExtent, width);
        m_layoutY += height + m_rowGap;
    }
    return new_page;
}

void QVPrinter::PrintCardArea(QVCard& card, const QVRectangle& source, const QVRectangle& page)
{
    // On a page outside the ranges the card is skipped before the stack is moved or the device
    // asked for an area.
    if (!RunsNormally() || !PagePrintable() || m_device == nullptr) return;
    QVStack* stack = StackOf(card);
    if (stack == nullptr) return;
    QVCard* previous = stack->GetCurrentCard();
    const bool switched = previous != &card;
    if (switched) GoQuietly(*stack, &card);
    QVContext* context = nullptr;
    QVPrintDeviceResult begun = m_device->BeginArea(Edges(source), Edges(page), context);
    // A context counts only when the area was begun; this keeps the drawing and EndArea below from
    // running on one that was not.
    if (begun != kQVPrintDeviceResultDone) context = nullptr;
    SetStatusFromResult(begun);
    // Players would be handed the context here; then one pass of the event
    // wait lets what is pending settle before the card is drawn.
    if (QVScreen* screen = QVScreenGet())
        screen->Wait(0, QVWaitDispatch::No, QVWaitEnd::AfterDuration);
    // Checked again because a failed BeginArea has already destroyed the device, and because the
    // wait above may let other work run.
    if (m_status == kQVPrinterStatusNormal && m_device != nullptr && context != nullptr) {
        card.Draw(*context, source);
        if (m_cardBorders) QVObjectDrawBorderRect(*context, card, source, 1);
        // EndArea deletes the context, so the card and its border must be drawn before it and the
        // context not used after it.
        SetStatusFromResult(m_device->EndArea(context));
    }
    if (switched && previous != nullptr) GoQuietly(*stack, previous);
}

void QVPrinter::MakeAnchor(QVStringRef name, QVPoint point)
{
    Settle();
    OpenJob(false);
    // On a page outside the ranges the anchor is dropped without an error. A failure here ends
    // output for the whole surrounding job, not just for the anchor.
    if (RunsNormally() && PagePrintable() && m_device != nullptr)
        SetStatusFromResult(m_device->AddAnchor(QVPrinterUtf8(name).c_str(), point.x, point.y));
    CloseJob();
}

void QVPrinter::MakeLink(QVStringRef target, const QVRectangle& area, int32_t kind)
{
    Settle();
    OpenJob(false);
    if (RunsNormally() && PagePrintable() && m_device != nullptr)
        SetStatusFromResult(m_device->AddLink(QVPrinterUtf8(target).c_str(), Edges(area), kind));
    CloseJob();
}

void QVPrinter::MakeBookmark(QVStringRef title, QVPoint point, int32_t level, bool closed)
{
    Settle();
    OpenJob(false);
    if (RunsNormally() && PagePrintable() && m_device != nullptr)
        SetStatusFromResult(
            m_device->AddBookmark(QVPrinterUtf8(title).c_str(), point.x, point.y, level, closed));
    CloseJob();
}
