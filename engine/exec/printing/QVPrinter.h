// The engine's printer: the print settings scripts read and write, and the
// jobs that lay cards out on pages and send them to a device. The platform
// printers derive from it and fill its device operations; each job draws
// through a print device that the platform printer makes for it.
#pragma once

#include "QVCharset.h"
#include "QVRectangle.h"
#include "QVValue.h"

#include <stdint.h>
#include <string>

class QVCard;
class QVContext;
class QVStack;

// What a device step answers.
enum QVPrintDeviceResult : int32_t {
    kQVPrintDeviceResultDone = 0,
    kQVPrintDeviceResultCancelled = 2,
    kQVPrintDeviceResultFailed = 3,
};

enum QVPrinterStatus : int32_t {
    kQVPrinterStatusNormal = 0,
    kQVPrinterStatusCancelled = 1,
    kQVPrinterStatusFailed = 2,
};

// Where the printer's output goes.
enum QVPrintDeviceOutputType : int32_t {
    kQVPrintDeviceOutputPreview = 0,
    kQVPrintDeviceOutputDevice = 1,
    kQVPrintDeviceOutputFile = 2,
    kQVPrintDeviceOutputSystem = 4,
};

// The range count's special values; a positive count is that many ranges.
enum : int32_t {
    kQVPrintRangesAll = 0,
    kQVPrintRangesCurrent = -1,
    kQVPrintRangesSelection = -2,
};

enum QVPrinterFeature : uint32_t {
    kQVPrinterFeatureCollate = 1u << 0,
    kQVPrinterFeatureCopies = 1u << 1,
    kQVPrinterFeatureColor = 1u << 2,
    kQVPrinterFeatureDuplex = 1u << 3,
};

// The kinds of link a printed document holds.
enum QVPrintLinkKind : int32_t {
    kQVPrintLinkUnspecified = 0,
    kQVPrintLinkAnchor = 1,
    kQVPrintLinkUrl = 2,
};

// A rectangle as its edges, in card coordinates for a source and in points
// for a page.
struct QVPrintRect {
    double left;
    double top;
    double right;
    double bottom;
};

// The output device of one job.
class QVPrintDevice {
public:
    virtual ~QVPrintDevice();
    // The device's last error text; owned by the device.
    virtual const char* GetErrorText() = 0;
    // Abandons the document; answers cancelled.
    virtual QVPrintDeviceResult Abort() = 0;
    // Ends the current page: a page on which nothing was drawn is still
    // emitted.
    virtual QVPrintDeviceResult NextPage() = 0;
    // Starts an area: what is drawn into the context from the source
    // rectangle lands in the page rectangle.
    virtual QVPrintDeviceResult BeginArea(
        const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context)
        = 0;
    // Renders what was drawn and deletes the context.
    virtual QVPrintDeviceResult EndArea(QVContext* context) = 0;
    virtual QVPrintDeviceResult AddAnchor(const char* name, double x, double y) = 0;
    virtual QVPrintDeviceResult AddLink(const char* target, const QVPrintRect& area, int32_t kind)
        = 0;
    virtual QVPrintDeviceResult AddBookmark(
        const char* title, double x, double y, int32_t level, bool closed)
        = 0;
};

class QVPrinter {
public:
    QVPrinter() = default;
    virtual ~QVPrinter();
    QVPrinter(const QVPrinter&) = delete;
    QVPrinter& operator=(const QVPrinter&) = delete;

    // The defaults, then the platform's own settings; Finalize releases both.
    // The platform's settings are taken the first time anything reads or
    // changes a setting or starts a job: looking up the system's default
    // printer loads the print system, which a run that never prints need
    // not pay for.
    void Initialize();
    void Finalize();

    // Settings. The page and job setters that reach the platform's settings
    // mark them changed when the value differs.
    void SetPageSize(int32_t width, int32_t height);
    void SetPageOrientation(int32_t orientation);
    void SetPageScale(double scale);
    void SetPageMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetJobCopies(int32_t copies);
    void SetJobCollate(bool collate);
    void SetJobDuplex(int32_t duplex);
    void SetJobColor(bool color);
    // Null or empty for none: the default stack's title or name is used.
    void SetJobName(const char* name);
    // Count 0 all pages, -1 the current card, -2 the selection, else that
    // many ranges, sorted and apart.
    void SetJobRanges(int32_t count, const QVRangeListEntry* ranges);
    void SetLayoutShowBorders(bool show);
    void SetLayoutSpacing(int32_t row_gap, int32_t column_gap);
    void SetLayoutRowsFirst(bool rows_first);
    // A negative scale is ignored.
    void SetLayoutScale(double scale);
    // The location is UTF-8, null for none.
    void SetDeviceOutput(int32_t kind, const char* location);
    // An empty command is stored as none.
    void SetDeviceCommand(const char* command);
    void SetDeviceFontTable(const char* table);
    // Written by the platform printers.
    void SetDeviceFeatures(uint32_t features)
    {
        Settle();
        m_deviceFeatures = features;
    }
    void SetDeviceRectangle(const QVRectangle& rect)
    {
        Settle();
        m_deviceRectangle = rect;
    }

    int32_t GetPageWidth() const { return Settled().m_paperWidth; }
    int32_t GetPageHeight() const { return Settled().m_paperHeight; }
    int32_t GetPageOrientation() const { return Settled().m_orientation; }
    double GetPageScale() const { return Settled().m_paperScale; }
    void GetPageMargins(int32_t& r_left, int32_t& r_top, int32_t& r_right, int32_t& r_bottom) const;
    int32_t GetJobCopies() const { return Settled().m_copies; }
    bool GetJobCollate() const { return Settled().m_collate; }
    int32_t GetJobDuplex() const { return Settled().m_duplex; }
    bool GetJobColor() const { return Settled().m_color; }
    const std::string& GetJobName() const { return Settled().m_jobName; }
    int32_t GetJobRangeCount() const { return Settled().m_rangeCount; }
    const QVRangeListEntry* GetJobRanges() const { return Settled().m_ranges; }
    bool GetLayoutShowBorders() const { return Settled().m_cardBorders; }
    int32_t GetLayoutRowSpacing() const { return Settled().m_rowGap; }
    int32_t GetLayoutColumnSpacing() const { return Settled().m_columnGap; }
    bool GetLayoutRowsFirst() const { return Settled().m_rowsFirst; }
    double GetLayoutScale() const { return Settled().m_layoutScale; }
    int32_t GetDeviceOutputType() const { return Settled().m_outputKind; }
    const std::string& GetDeviceOutputLocation() const { return Settled().m_outputLocation; }
    bool HasDeviceOutputLocation() const { return Settled().m_hasOutputLocation; }
    const std::string& GetDeviceCommand() const { return Settled().m_printCommand; }
    const std::string& GetDeviceFontTable() const { return Settled().m_printFontTable; }
    bool SettingsChanged() const { return Settled().m_settingsChanged; }
    // The features and the printable area, brought up to date first when
    // the settings changed.
    uint32_t GetDeviceFeatures();
    QVRectangle GetDeviceRectangle();
    // The paper in device units: its width and height divided by the paper
    // scale, rounded up, swapped when the page is turned.
    QVRectangle GetPageRectangle() const;

    // Chooses a printer by name (empty: the system default) or by its
    // settings block (empty: the default); a failure keeps the old one and
    // puts "unknown printer" into the result.
    void SetDeviceName(QVStringRef name);
    void SetDeviceSettings(QVDataRef settings);
    // The chosen printer's name and its settings block.
    bool GetDeviceName(QVStringRef& r_name);
    bool GetDeviceSettings(QVDataRef& r_settings);

    // The printer and page-setup dialogs: r_text is empty when done,
    // "cancel" when cancelled and "unable to open dialog" when the dialog
    // failed; without system dialogs "non-system page setup dialogs not
    // supported". False for an outcome the platform does not define.
    bool PrinterSetupDialog(bool as_sheet, std::string& r_text);
    bool PageSetupDialog(bool as_sheet, std::string& r_text);

    // Jobs. Every print operation opens and closes a job around itself, so
    // one outside an open job is a job of its own.
    void OpenJob(bool cancelled);
    void CloseJob();
    void CancelJob();
    void ResetJob();
    void PrintBreak();
    void PrintAllCards(QVStack& stack, bool marked_only, const QVRectangle* area);
    void PrintCards(QVStack& stack, uint32_t count, const QVRectangle* area);
    void PrintCard(QVCard& card, const QVRectangle* area);
    void PrintCardIntoRect(QVCard& card, const QVRectangle& source, const QVRectangle& page);
    void MakeAnchor(QVStringRef name, QVPoint point);
    void MakeLink(QVStringRef target, const QVRectangle& area, int32_t kind);
    void MakeBookmark(QVStringRef title, QVPoint point, int32_t level, bool closed);

    bool IsJobOpen() const { return m_jobNesting > 0; }
    uint32_t GetJobNesting() const { return m_jobNesting; }
    int32_t GetStatus() const { return m_status; }
    const std::string& GetErrorText() const { return m_errorText; }
    // The page number of an open job.
    int32_t GetJobPageNumber() const { return m_pageNumber; }

protected:
    // The platform printer's operations.
    virtual void ResetSettings() = 0;
    virtual void ReleaseSettings() = 0;
    virtual bool ChooseDeviceByName(QVStringRef name) = 0;
    virtual bool ChooseDeviceBySettings(QVDataRef settings) = 0;
    // The caller takes the name (UTF-8) and the bytes (QVMemoryDeallocate).
    virtual bool QueryDeviceName(std::string& r_name) = 0;
    virtual void QueryDeviceSettings(void*& r_bytes, uint32_t& r_length) = 0;
    // Must clear the settings-changed flag (ClearSettingsChanged).
    virtual void SyncSettings() = 0;
    // 0 done, 1 cancelled, 2 failed.
    virtual int32_t ShowPrinterDialog(bool as_sheet, void* owner) = 0;
    virtual int32_t ShowPageSetupDialog(bool as_sheet, void* owner) = 0;
    virtual QVPrintDeviceResult CreateDevice(const std::string& job_name, QVPrintDevice*& r_device)
        = 0;
    // Finishes the output and deletes the device.
    virtual QVPrintDeviceResult DestroyDevice(QVPrintDevice* device) = 0;

    void ClearSettingsChanged() { m_settingsChanged = false; }
    void MarkSettingsChanged() { m_settingsChanged = true; }

private:
    // Takes the platform's settings when Initialize left them to be taken.
    void Settle() const
    {
        if (m_platformPending) const_cast<QVPrinter*>(this)->TakePlatformSettings();
    }
    const QVPrinter& Settled() const
    {
        Settle();
        return *this;
    }
    void TakePlatformSettings();
    bool RunsNormally() const { return m_jobNesting > 0 && m_status == kQVPrinterStatusNormal; }
    bool PagePrintable() const;
    void SetStatusFromResult(QVPrintDeviceResult result);
    void ReportStatus();
    bool DialogText(int32_t outcome, std::string& r_text);
    void PrintCardRange(QVCard& card, uint32_t count, const QVRectangle& area, bool marked_only);
    bool LayoutNextCard(const QVRectangle& area, QVRectangle& r_placed);
    void PrintCardArea(QVCard& card, const QVRectangle& source, const QVRectangle& page);
    void CountPage();
    void ReleaseAll();

    bool m_platformPending { false };
    bool m_settingsChanged { true };
    int32_t m_outputKind { kQVPrintDeviceOutputDevice };
    std::string m_outputLocation;
    bool m_hasOutputLocation { false };
    std::string m_printCommand;
    std::string m_printFontTable;
    QVRectangle m_deviceRectangle { 0, 0, 612, 792 };
    uint32_t m_deviceFeatures { 0 };
    int32_t m_paperWidth { 612 };
    int32_t m_paperHeight { 792 };
    int32_t m_orientation { 0 };
    int32_t m_margins[4] { 72, 72, 72, 72 };
    double m_paperScale { 1.0 };
    int32_t m_copies { 1 };
    bool m_collate { false };
    std::string m_jobName;
    int32_t m_duplex { 0 };
    bool m_color { true };
    int32_t m_rangeCount { 0 };
    QVRangeListEntry* m_ranges { nullptr };
    bool m_cardBorders { false };
    int32_t m_rowGap { 36 };
    int32_t m_columnGap { 36 };
    double m_layoutScale { 1.0 };
    bool m_rowsFirst { true };
    uint32_t m_jobNesting { 0 };
    int32_t m_layoutX { 0 };
    int32_t m_layoutY { 0 };
    int32_t m_layoutExtent { 0 };
    std::string m_errorText;
    int32_t m_status { kQVPrinterStatusNormal };
    int32_t m_pageNumber { 0 };
    QVPrintDevice* m_device { nullptr };
};

// The printer of the screen that does nothing: no devices to choose, no
// dialogs, and every job fails when it starts.
class QVNullPrinter : public QVPrinter {
protected:
    void ResetSettings() override { }
    void ReleaseSettings() override { }
    bool ChooseDeviceByName(QVStringRef) override { return false; }
    bool ChooseDeviceBySettings(QVDataRef) override { return false; }
    bool QueryDeviceName(std::string& r_name) override
    {
        r_name.clear();
        return true;
    }
    void QueryDeviceSettings(void*& r_bytes, uint32_t& r_length) override
    {
        r_bytes = nullptr;
        r_length = 0;
    }
    void SyncSettings() override { ClearSettingsChanged(); }
    int32_t ShowPrinterDialog(bool, void*) override { return 2; }
    int32_t ShowPageSetupDialog(bool, void*) override { return 2; }
    QVPrintDeviceResult CreateDevice(const std::string&, QVPrintDevice*& r_device) override
    {
        r_device = nullptr;
        return kQVPrintDeviceResultFailed;
    }
    QVPrintDeviceResult DestroyDevice(QVPrintDevice*) override
    {
        return kQVPrintDeviceResultFailed;
    }
};

// The printer scripts print to (the system printer unless a job runs on a
// document printer) and the screen's own printer; null before start-up.
QVPrinter* QVPrinterGetCurrent();
QVPrinter* QVPrinterGetSystem();

// The text as UTF-8, empty for null or when memory runs out: the form the
// printer keeps its texts in and hands to its devices.
std::string QVPrinterUtf8(QVStringRef text);
