// The print spooler of the Windows stand-in over the print system's
// destinations, and printer device contexts that draw onto PDF pages.

#include "QVWin32PrintTesting.h"
#include "Win32Internal.h"
#include "Win32PrintContext.h"
#include "winspool.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace win32 {

namespace {

// Device units of a printer context.
constexpr int kPrinterDpi = 300;
// The driver bytes of a settings record: the paper's media name.
constexpr WORD kDriverExtra = 64;
// FindPrinter takes the first match and this entry is appended last, so a system queue of the same
// name would be found instead.
constexpr const char* kVirtualPrinter = "PDF File";

// The lengths use two scales: sizes in tenths of a millimetre divide by 254 to give inches,
// margins in hundredths divide by 2540. The code is what a settings record carries in dmPaperSize,
// the media name is what the print system understands, and FillRecord translates between them.
struct Paper {
    WORD code;
    std::string media;
    // Tenths of a millimetre.
    LONG width;
    LONG length;
    // Hundredths of a millimetre.
    int left, top, right, bottom;
};

struct PrinterInfo {
    std::string name;
    bool is_virtual { false };
    bool accepting { true };
    bool duplex { false };
    bool color { true };
    std::vector<Paper> papers;
    // An index into papers. FillRecord uses it without a check, so whoever fills a PrinterInfo
    // must leave at least one paper in the list, as SystemPrinters and AllPrinters do.
    size_t default_paper { 0 };
};

// Guards the failing call's name, the last document's bytes and the set of open printer handles.
// It is not recursive, so a function that takes it, such as Fails, must not be called while it is
// held. The mutex is never deleted and therefore stays usable while static objects are destroyed
// at exit.
std::mutex& SpoolerLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::string& FailingCall()
{
    static auto* call = new std::string;
    return *call;
}

// Deliver replaces these bytes before it tries to write or queue anything, so they survive a
// failed delivery. A document that EndDoc stops earlier leaves the previous bytes in place.
std::string& LastDocument()
{
    static auto* bytes = new std::string;
    return *bytes;
}

bool Fails(const char* call)
{
    // The name has to match exactly, and it stays set after a hit, so the same call goes on
    // failing until the test control changes it.
    std::lock_guard<std::mutex> hold(SpoolerLock());
    return FailingCall() == call;
}

const std::vector<Paper>& StandardPapers()
{
    // The order counts: a printer that lists no papers of its own gets this list with
    // default_paper 0, which is Letter. The zero margins make the whole sheet printable, 2159
    // tenths of a millimetre being 8.5 inches.
    static const auto* papers = new std::vector<Paper> {
        { DMPAPER_LETTER, "na_letter_8.5x11in", 2159, 2794, 0, 0, 0, 0 },
        { DMPAPER_LEGAL, "na_legal_8.5x14in", 2159, 3556, 0, 0, 0, 0 },
        { DMPAPER_A4, "iso_a4_210x297mm", 2100, 2970, 0, 0, 0, 0 },
    };
    return *papers;
}

WORD CodeOfMedia(const std::string& media, WORD fallback)
{
    // Only the exact media name matches: "iso_a4_210x297mm" gives DMPAPER_A4, while a name with
    // anything added to it gets the fallback code.
    for (const Paper& paper : StandardPapers())
        if (paper.media == media) return paper.code;
    return fallback;
}

// The print system's functions the spooler calls.
#define QV_CUPS_FUNCTIONS(F)                                                                      \
    F(cupsSetServer)                                                                              \
    F(cupsGetDests2)                                                                              \
    F(cupsGetOption)                                                                              \
    F(cupsCopyDestInfo)                                                                           \
    F(cupsCheckDestSupported)                                                                     \
    F(cupsGetDestMediaCount)                                                                      \
    F(cupsGetDestMediaByIndex)                                                                    \
    F(cupsGetDestMediaDefault)                                                                    \
    F(cupsFindDestDefault)                                                                        \
    F(ippGetString)                                                                               \
    F(cupsFreeDestInfo)                                                                           \
    F(cupsFreeDests)                                                                              \
    F(cupsAddOption)                                                                              \
    F(cupsPrintFile2)                                                                             \
    F(cupsFreeOptions)

// One pointer for each entry of the list above, typed from the declaration in cups.h. decltype
// does not evaluate its operand, so naming the functions here creates no link-time need for the
// library. A function added to the list gets its slot and its binding together.
struct CupsLibrary {
#define QV_CUPS_SLOT(name) decltype(&::name) name = nullptr;
    QV_CUPS_FUNCTIONS(QV_CUPS_SLOT)
#undef QV_CUPS_SLOT
};

// The print system's library, loaded the first time a printer is asked
// for: it brings some thirty libraries of its own (encryption, name
// services, the message bus), which every start of a program that never
// prints would load and bind for nothing. Null when the library or one of
// its functions is missing; the spooler then knows no printer.
const CupsLibrary* Cups()
{
    // The initialiser runs once, even when several threads arrive together, and its result is kept
    // either way: a library that could not be loaded is not tried again while the process lives.
    static const CupsLibrary* library = []() -> const CupsLibrary* {
        // RTLD_NOW makes unresolved symbols show up here rather than at a later call, and
        // RTLD_LOCAL keeps the library's symbols out of the lookup for other libraries.
        void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static CupsLibrary functions;
        bool complete = true;
// The macro turns each listed name into the symbol string for dlsym. One missing symbol makes the
// whole table unusable, so callers need to test only the table's pointer, not each function.
#define QV_CUPS_BIND(name)                                                                        \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                   \
    complete = complete && functions.name != nullptr;
        QV_CUPS_FUNCTIONS(QV_CUPS_BIND)
#undef QV_CUPS_BIND
        return complete ? &functions : nullptr;
    }();
    return library;
}

// The print system's destinations, read afresh so that a server named in
// the environment after start-up is the one asked.
std::vector<PrinterInfo> SystemPrinters(std::string& r_default)
{
    std::vector<PrinterInfo> printers;
    r_default.clear();
    const CupsLibrary* cups = Cups();
    if (cups == nullptr) return printers;
    // A null name drops a server chosen earlier and goes back to the default choice, which takes
    // the environment into account.
    cups->cupsSetServer(nullptr);
    cups_dest_t* dests = nullptr;
    const int count = cups->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int index = 0; index < count; index++) {
        cups_dest_t* dest = &dests[index];
        // An instance is a saved set of options for a queue that is also listed without one, so
        // skipping instances lists the queue once.
        if (dest->instance != nullptr) continue;
        PrinterInfo info;
        info.name = dest->name;
        const char* accepting
            = cups->cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const char* state = cups->cupsGetOption("printer-state", dest->num_options, dest->options);
        // The option values are strings, and an option that is not reported counts in the
        // printer's favour: only an explicit "false" or the state "5" makes the queue refuse jobs.
        info.accepting = (accepting == nullptr || std::strcmp(accepting, "false") != 0)
            && (state == nullptr || std::strcmp(state, "5") != 0);
        if (dest->is_default) r_default = info.name;
        cups_dinfo_t* dinfo = cups->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
        // When the print system gives no details for a queue, the printer is still listed, with
        // the defaults of PrinterInfo (colour, no duplex) and the standard papers set below.
        if (dinfo != nullptr) {
            info.duplex = cups->cupsCheckDestSupported(
                CUPS_HTTP_DEFAULT, dest, dinfo, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT);
            info.color = cups->cupsCheckDestSupported(
                CUPS_HTTP_DEFAULT, dest, dinfo, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR);
            const int media_count = cups->cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, dinfo, 0);
            for (int media = 0; media < media_count; media++) {
                cups_size_t size {};
                if (!cups->cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, dinfo, media, 0, &size))
                    continue;
                // The print system measures in hundredths of a millimetre: a width of 21000
                // becomes 2100 tenths, while the margins keep their scale. A paper without a
                // standard code gets DMPAPER_USER plus its position in this queue's list, so such
                // a code means nothing to another printer; FillRecord falls back on the media name
                // for that reason.
                info.papers.push_back({ CodeOfMedia(size.media, WORD(DMPAPER_USER + media)),
                    size.media, size.width / 10, size.length / 10, size.left, size.top, size.right,
                    size.bottom });
            }
            // The queue's own default paper, as its driver states it; else
            // the one the print system picks for it.
            std::string chosen;
            if (ipp_attribute_t* stated
                = cups->cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, CUPS_MEDIA)) {
                // The name is copied into a string here because the attribute it points into
                // belongs to the destination's details, which are freed below.
                if (const char* media = cups->ippGetString(stated, 0, nullptr)) chosen = media;
            }
            cups_size_t picked {};
            if (chosen.empty()
                && cups->cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, dinfo, 0, &picked))
                chosen = picked.media;
            // If no paper carries the chosen name, default_paper keeps its 0 and the first paper
            // of the list is the default.
            for (size_t paper = 0; paper < info.papers.size(); paper++)
                if (info.papers[paper].media == chosen) info.default_paper = paper;
            cups->cupsFreeDestInfo(dinfo);
        }
        // Keeps the list from being empty, which FillRecord depends on when it reads the default
        // paper.
        if (info.papers.empty()) {
            info.papers = StandardPapers();
            info.default_paper = 0;
        }
        printers.push_back(std::move(info));
    }
    cups->cupsFreeDests(count, dests);
    return printers;
}

// Every printer: the system's, then the virtual file printer, which is the
// default when the system names none.
std::vector<PrinterInfo> AllPrinters(std::string& r_default)
{
    // Nothing is cached: each call asks the print system again, and so does each FindPrinter, even
    // when the virtual printer is the one wanted. Callers should therefore not hold a lock that
    // others need for long.
    std::vector<PrinterInfo> printers = SystemPrinters(r_default);
    PrinterInfo file;
    file.name = kVirtualPrinter;
    file.is_virtual = true;
    file.papers = StandardPapers();
    printers.push_back(file);
    if (r_default.empty()) r_default = kVirtualPrinter;
    return printers;
}

bool FindPrinter(const std::string& name, PrinterInfo& r_info)
{
    // The comparison is exact, including case. r_info is written only on a match, and the match
    // can be moved out because the list is a temporary of this loop.
    std::string default_name;
    for (PrinterInfo& info : AllPrinters(default_name))
        if (info.name == name) {
            r_info = std::move(info);
            return true;
        }
    return false;
}

const Paper* PaperOfCode(const PrinterInfo& printer, short code)
{
    // dmPaperSize is a signed short while codes are unsigned words, so the cast lets codes above
    // 32767 compare equal. The pointer returned leads into the printer's own list and is good only
    // while that list is unchanged.
    for (const Paper& paper : printer.papers)
        if (paper.code == WORD(code)) return &paper;
    return nullptr;
}

std::string MediaOf(const DEVMODEW& mode)
{
    // The driver bytes start right after the dmSize bytes of the record. strnlen stops at their
    // end, so a name that fills them without a terminator is still read within bounds. The caller
    // must know that the bytes are really there, which UsableRecord checks for a caller's record.
    const char* bytes = reinterpret_cast<const char*>(&mode) + mode.dmSize;
    return std::string(bytes, strnlen(bytes, mode.dmDriverExtra));
}

void SetMedia(DEVMODEW& mode, const std::string& media)
{
    // dmSize and dmDriverExtra must be set before this is called, and dmDriverExtra must not be 0,
    // as 1 is subtracted from it. Clearing first removes the rest of a longer old name, and the
    // copy stops one byte short so that a terminator remains: with 64 driver bytes, at most 63 are
    // name.
    char* bytes = reinterpret_cast<char*>(&mode) + mode.dmSize;
    std::memset(bytes, 0, mode.dmDriverExtra);
    std::memcpy(bytes, media.data(), std::min<size_t>(media.size(), mode.dmDriverExtra - 1u));
}

// A record the stand-in's driver reads: its own size, its driver bytes.
bool UsableRecord(const DEVMODEW* mode)
{
    return mode != nullptr && mode->dmSize == sizeof(DEVMODEW)
        && mode->dmDriverExtra == kDriverExtra;
}

// An open handle remembers only the name. Each use looks the printer up again, so a queue that has
// disappeared since OpenPrinterW is noticed then.
struct PrinterHandle {
    std::string name;
};

// Owns the open handles, under SpoolerLock. A caller's pointer is looked up here before it is
// dereferenced or deleted, which is how stale or foreign handles are turned away.
std::set<PrinterHandle*>& PrinterHandles()
{
    static auto* handles = new std::set<PrinterHandle*>;
    return *handles;
}

// Pens and the two stock objects of printer contexts.
struct PenObject {
    bool null { false };
    DWORD style { PS_SOLID };
    DWORD width { 1 };
    COLORREF color { 0 };
    // Logical lengths, filled only for a PS_USERSTYLE pen. When empty, the line is drawn unbroken.
    std::vector<DWORD> dashes;
};

// Only the address of the single object matters; nothing reads the field.
struct StockBrush {
    int unused;
};

// The register of live pens. An object handle is a bare pointer, so it is treated as a PenObject
// only after it has been found here.
std::set<void*>& PenObjects()
{
    static auto* pens = new std::set<void*>;
    return *pens;
}

PenObject* NullPen()
{
    static auto* pen = [] {
        auto* made = new PenObject;
        made->null = true;
        // Registered like a created pen, so that selecting and describing it need no special case.
        // DeletePrinterObject does treat it specially and leaves it alive.
        PenObjects().insert(made);
        return made;
    }();
    return pen;
}

StockBrush* NullBrush()
{
    static auto* brush = new StockBrush {};
    return brush;
}

// What a printer context holds beyond GDI's state.
struct Document {
    // A copy made when the context was created. Deliver looks the queue up again by name, because
    // whether it accepts jobs may have changed since.
    PrinterInfo printer;
    // Held as raw bytes because a settings record is a DEVMODEW followed by its driver bytes,
    // which the type itself does not cover. ModeOf gives the typed view.
    std::vector<uint8_t> mode;
    bool information_only { false };
    double paper_width { 612 }; // points
    double paper_height { 792 };
    int offset_x { 0 }; // device units
    int offset_y { 0 };
    int printable_width { 0 };
    int printable_height { 0 };
    // Null until a pen is selected, and again once the selected pen is deleted; lines are then not
    // drawn.
    void* pen { nullptr };
    // In logical coordinates, so a change of mapping between MoveToEx and LineTo affects where the
    // line starts.
    POINT current { 0, 0 };
    int fill_mode { ALTERNATE };
    // The output path as the caller gave it, in Windows form and UTF-8. Empty means that the
    // document goes to the printer's queue.
    std::string output;
    std::string title;
    // The PDF as it is being written. The surface keeps the address of this string as its stream
    // target, so a Document must stay where it is while a surface is open; it lives on the heap
    // and is reached through pointers.
    std::string bytes;
    cairo_surface_t* surface { nullptr };
    // Set from StartDocW until EndDoc or AbortDoc, and the test the drawing calls use for an open
    // document.
    cairo_t* cairo { nullptr };
    bool page_started { false };
};

// Owns the documents: MakePrinterContext adds one, PrinterContextDeleted removes and deletes it. A
// context that is not in the map is not a printer's, which is what a null from DocumentOf tells
// the callers.
std::map<HDC, Document*>& Documents()
{
    static auto* documents = new std::map<HDC, Document*>;
    return *documents;
}

Document* DocumentOf(HDC context)
{
    auto found = Documents().find(context);
    return found != Documents().end() ? found->second : nullptr;
}

const DEVMODEW* ModeOf(const Document& document)
{
    return reinterpret_cast<const DEVMODEW*>(document.mode.data());
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...)
{
    // A longer line is cut to 255 characters and still terminated. The format attribute on the
    // declaration lets the compiler check the arguments against the format.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    RecordGdiLine(line);
}

void CloseSurface(Document& document)
{
    // The drawing context goes first because it holds a reference to the surface. Finishing the
    // surface writes the end of the PDF through AppendBytes, so document.bytes is complete only
    // after this returns, and whoever wants to discard the bytes must clear them afterwards. A
    // second call finds null pointers and does nothing.
    if (document.cairo != nullptr) cairo_destroy(document.cairo);
    document.cairo = nullptr;
    if (document.surface != nullptr) {
        cairo_surface_finish(document.surface);
        cairo_surface_destroy(document.surface);
    }
    document.surface = nullptr;
    document.page_started = false;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The page's Cairo context in device units, clipped to the context's clip,
// or null outside a page.
cairo_t* BeginDrawing(HDC context, Document*& r_document)
{
    r_document = DocumentOf(context);
    if (r_document == nullptr || r_document->cairo == nullptr) return nullptr;
    cairo_t* cairo = r_document->cairo;
    // Each non-null return leaves one saved state behind, so the caller must call cairo_restore on
    // each way out, error paths included.
    cairo_save(cairo);
    // A PDF surface counts in points. With 300 device units to the inch, x = 150 lands at 36
    // points, half an inch.
    cairo_scale(cairo, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
    Region clip;
    // A clip region without rectangles gives an empty path, and clipping to that hides everything
    // drawn until the restore. Cairo's save and restore do not cover the current path, so drawing
    // code has to leave no shape behind or it would become part of this clip.
    if (PrinterContextClip(context, clip)) {
        for (const RECT& rect : clip.rects)
            cairo_rectangle(
                cairo, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_clip(cairo);
    }
    return cairo;
}

void SetColor(cairo_t* cairo, COLORREF color)
{
    // A COLORREF holds red in its lowest byte and blue in its third: 0x0000FF is pure red and
    // gives 1.0, 0, 0.
    cairo_set_source_rgb(
        cairo, GetRValue(color) / 255.0, GetGValue(color) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

// The pen's width in device units: its logical width through the mapping.
double DeviceWidth(HDC context, DWORD width)
{
    const POINT origin = PrinterContextToDevice(context, 0, 0);
    const POINT across = PrinterContextToDevice(context, LONG(width), 0);
    return std::max(1.0, std::fabs(double(across.x - origin.x)));
}

// Strokes the current path with the selected pen; false for the null pen.
bool ApplyPen(HDC context, Document& document, cairo_t* cairo)
{
    // This sets only Cairo's width, caps, joins, dashes and colour; the caller does the stroking
    // when the answer is true. The settings last until the cairo_restore that pairs with
    // BeginDrawing.
    auto* pen = static_cast<PenObject*>(document.pen);
    if (pen == nullptr || pen->null || (pen->style & PS_STYLE_MASK) == PS_NULL) return false;
    const double width = DeviceWidth(context, pen->width);
    cairo_set_line_width(cairo, width);
    switch (pen->style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_FLAT:
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
        break;
    case PS_ENDCAP_SQUARE:
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_SQUARE);
        break;
    // The round cap, like the round join below, has the value 0 in a pen's style, so a style that
    // names neither ends up in these default cases.
    default:
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        break;
    }
    switch (pen->style & PS_JOIN_MASK) {
    case PS_JOIN_MITER:
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
        break;
    case PS_JOIN_BEVEL:
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_BEVEL);
        break;
    default:
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        break;
    }
    if (!pen->dashes.empty()) {
        // A geometric pen's style entries are logical lengths; the first
        // is drawn.
        const POINT origin = PrinterContextToDevice(context, 0, 0);
        std::vector<double> dashes;
        for (DWORD length : pen->dashes) {
            const POINT end = PrinterContextToDevice(context, LONG(length), 0);
            // Cairo rejects a dash list made up of zeros and then stays in an error state, which
            // would make EndDoc fail. The small minimum avoids that for lengths the mapping
            // shrinks to nothing.
            dashes.push_back(std::max(0.01, std::fabs(double(end.x - origin.x))));
        }
        cairo_set_dash(cairo, dashes.data(), int(dashes.size()), 0);
    }
    SetColor(cairo, pen->color);
    return true;
}

bool ApplyBrush(HDC context, cairo_t* cairo)
{
    COLORREF color = 0;
    if (!PrinterContextBrush(context, color)) return false;
    SetColor(cairo, color);
    return true;
}

void PathOfPoints(HDC context, cairo_t* cairo, const POINT* points, int count, bool closed)
{
    // Each point goes through the mapping on its own and the first only starts the path. Closing
    // adds the last edge and gives the starting corner a join instead of two line ends.
    for (int index = 0; index < count; index++) {
        const POINT at = PrinterContextToDevice(context, points[index].x, points[index].y);
        (index == 0 ? cairo_move_to : cairo_line_to)(cairo, at.x, at.y);
    }
    if (closed) cairo_close_path(cairo);
}

// Fills, then strokes, the current path with the selected brush and pen.
void FillAndStroke(HDC context, Document& document, cairo_t* cairo, bool fill)
{
    // The fill comes first so that the inner half of the outline lies over it. Both calls keep the
    // path, since the stroke needs what the fill used, and the path is then cleared by hand
    // because cairo_restore would not do it.
    if (fill && ApplyBrush(context, cairo)) {
        // The modes differ where an outline crosses itself: the middle of a five-pointed star
        // drawn in one line stays empty with ALTERNATE and is filled with WINDING.
        cairo_set_fill_rule(cairo,
            document.fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill_preserve(cairo);
    }
    if (ApplyPen(context, document, cairo)) cairo_stroke_preserve(cairo);
    cairo_new_path(cairo);
}

// Writes the finished document where it goes: the output file (through a
// temporary beside it), else one job on the printer's queue.
bool Deliver(Document& document)
{
    {
        // Kept in a block of its own so that the lock is released before the slow work below.
        std::lock_guard<std::mutex> hold(SpoolerLock());
        LastDocument() = document.bytes;
    }
    if (!document.output.empty()) {
        // The path is mapped like a file path of the Windows side: with drive C at the default
        // root, C:\out\a.pdf becomes /out/a.pdf.
        const std::string target
            = PosixPath(Utf8ToUtf16(document.output.data(), document.output.size()).c_str());
        // Being in the target's folder, the temporary is on the same file system, so the rename
        // replaces the target in one step. A failure before that leaves an existing file
        // untouched, and a short write counts as a failure.
        std::string temporary = target + ".XXXXXX";
        const int descriptor = mkstemp(temporary.data());
        if (descriptor < 0) return false;
        const bool written = write(descriptor, document.bytes.data(), document.bytes.size())
            == ssize_t(document.bytes.size());
        close(descriptor);
        if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
            std::remove(temporary.c_str());
            return false;
        }
        // mkstemp creates its file for the owner alone, so the usual permissions are put back. The
        // mask can be read only by setting it, hence the two calls: a mask of 022 gives 0666 &
        // ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        chmod(target.c_str(), 0666 & ~mask);
        return true;
    }
    PrinterInfo current;
    // The virtual printer has no queue, so without an output file its document cannot be
    // delivered. For the others the state is asked for again now, as the queue may have stopped or
    // vanished since the context was made.
    if (document.printer.is_virtual || !FindPrinter(document.printer.name, current)
        || !current.accepting)
        return false;
    // The print call takes a file name, so the bytes pass through a temporary file that is removed
    // whether or not the job was accepted.
    char temporary[] = "/tmp/qv-print-XXXXXX";
    const int descriptor = mkstemp(temporary);
    if (descriptor < 0) return false;
    const bool written = write(descriptor, document.bytes.data(), document.bytes.size())
        == ssize_t(document.bytes.size());
    close(descriptor);
    int job = 0;
    const CupsLibrary* cups = Cups();
    if (written && cups != nullptr) {
        const DEVMODEW* mode = ModeOf(document);
        cups_option_t* options = nullptr;
        // cupsAddOption may move the array and returns its new length, so options and count have
        // to be passed on from call to call and freed together. Values equal to the record's plain
        // defaults (one copy, simplex, colour) are not sent, which leaves them to the queue.
        int count = cups->cupsAddOption("document-format", CUPS_FORMAT_PDF, 0, &options);
        if ((mode->dmFields & DM_COPIES) && mode->dmCopies > 1)
            count = cups->cupsAddOption(
                CUPS_COPIES, std::to_string(mode->dmCopies).c_str(), count, &options);
        if ((mode->dmFields & DM_DUPLEX) && mode->dmDuplex != DMDUP_SIMPLEX)
            count = cups->cupsAddOption(CUPS_SIDES,
                mode->dmDuplex == DMDUP_HORIZONTAL ? CUPS_SIDES_TWO_SIDED_LANDSCAPE
                                                   : CUPS_SIDES_TWO_SIDED_PORTRAIT,
                count, &options);
        if ((mode->dmFields & DM_COLOR) && mode->dmColor == DMCOLOR_MONOCHROME)
            count = cups->cupsAddOption(
                CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_MONOCHROME, count, &options);
        const std::string media = MediaOf(*mode);
        if (!media.empty()) count = cups->cupsAddOption(CUPS_MEDIA, media.c_str(), count, &options);
        cups->cupsSetServer(nullptr);
        job = cups->cupsPrintFile2(CUPS_HTTP_DEFAULT, document.printer.name.c_str(), temporary,
            document.title.c_str(), count, options);
        cups->cupsFreeOptions(count, options);
    }
    std::remove(temporary);
    // A job number of 0 is the print call's failure answer, and job also still holds 0 when the
    // write failed or the library is missing.
    return job > 0;
}

} // namespace

void PrinterContextDeleted(HDC context)
{
    Document* document = DocumentOf(context);
    if (document == nullptr) return;
    // A document still open at this point is dropped: closing the surface completes its bytes, but
    // they go away with the Document and nothing is delivered.
    CloseSurface(*document);
    Documents().erase(context);
    delete document;
}

int PrinterDeviceCaps(HDC context, int index)
{
    Document* document = DocumentOf(context);
    if (document == nullptr) return 0;
    // Back from points to device units: a Letter width of 612 points gives 612 * 300 / 72 = 2550,
    // and A4's 595.28 points round to 2480.
    const int width = int(std::lround(document->paper_width * kPrinterDpi / 72));
    const int height = int(std::lround(document->paper_height * kPrinterDpi / 72));
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kPrinterDpi;
    case PHYSICALWIDTH:
        return width;
    case PHYSICALHEIGHT:
        return height;
    case PHYSICALOFFSETX:
        return document->offset_x;
    case PHYSICALOFFSETY:
        return document->offset_y;
    case HORZRES:
        return document->printable_width;
    case VERTRES:
        return document->printable_height;
    case HORZSIZE:
        // Whole millimetres of the full paper, cut rather than rounded: 612 points are 215.9 mm
        // and answer 215.
        return int(document->paper_width * 254 / 720);
    case VERTSIZE:
        return int(document->paper_height * 254 / 720);
    case BITSPIXEL:
        return 24;
    default:
        return 0;
    }
}

bool PrinterSelectObject(HDC context, HGDIOBJ object, HGDIOBJ& r_previous)
{
    Document* document = DocumentOf(context);
    if (document == nullptr) return false;
    // GDI's side stores the stock null brush as no brush at all, so it is translated in both
    // directions here. The caller gets a real handle as the previous object and can select it
    // again later.
    if (object == NullBrush()) {
        r_previous = PrinterContextGetBrush(context);
        PrinterContextSetBrush(context, nullptr);
        if (r_previous == nullptr) r_previous = NullBrush();
        return true;
    }
    // A false answer means the object is neither the null brush nor a pen of this file, and the
    // previous object is left unset.
    if (PenObjects().count(object) == 0) return false;
    r_previous = document->pen != nullptr ? document->pen : NullPen();
    document->pen = object;
    return true;
}

bool PrinterDrawShape(
    HDC context, int kind, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    Document* document = nullptr;
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr) return false;
    // Sorting the corners first makes a rectangle given from right to left or bottom to top draw
    // the same shape.
    const POINT a = PrinterContextToDevice(context, std::min(left, right), std::min(top, bottom));
    const POINT b = PrinterContextToDevice(context, std::max(left, right), std::max(top, bottom));
    const POINT p1 = PrinterContextToDevice(context, x1, y1);
    const POINT p2 = PrinterContextToDevice(context, x2, y2);
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
    const double rx = (b.x - a.x) / 2.0, ry = (b.y - a.y) / 2.0;
    // A shape without extent in device units draws nothing but still counts as drawn. The test
    // also keeps the divisions by rx and ry below from dividing by zero.
    if (rx > 0 && ry > 0) {
        // The unit circle scaled to the ellipse; GDI's arcs run
        // counter-clockwise on the page, against Cairo's angles.
        const double start = std::atan2((p1.y - cy) / ry, (p1.x - cx) / rx);
        const double end = std::atan2((p2.y - cy) / ry, (p2.x - cx) / rx);
        cairo_save(cairo);
        cairo_translate(cairo, cx, cy);
        cairo_scale(cairo, rx, ry);
        if (kind == 0) {
            cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
        } else {
            // A pie starts at the centre, so the arc is joined to it by one radius and closing the
            // path adds the other. An arc has neither and is not filled below.
            if (kind == 1) cairo_move_to(cairo, 0, 0);
            cairo_arc_negative(cairo, 0, 0, 1, start, end);
            if (kind == 1) cairo_close_path(cairo);
        }
        // The path keeps its points when the scale is undone. Stroking before this would stretch
        // the pen along with the ellipse.
        cairo_restore(cairo);
        FillAndStroke(context, *document, cairo, kind != 2);
    }
    cairo_restore(cairo);
    return true;
}

// Paints an image surface's source rectangle over the logical destination
// rectangle of the page.
bool PaintSurface(HDC context, cairo_surface_t* image, int x, int y, int width, int height, int sx,
    int sy, int source_width, int source_height)
{
    Document* document = nullptr;
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr) return false;
    const POINT from = PrinterContextToDevice(context, x, y);
    const POINT to = PrinterContextToDevice(context, x + width, y + height);
    // A filled rectangle, not a paint, which would make the surface drop
    // what came before it on the page.
    cairo_translate(cairo, from.x, from.y);
    // One source pixel becomes one unit here: 100 source pixels over 300 device units give a scale
    // of 3. The source sizes are divisors, and both callers refuse values below 1 beforehand.
    cairo_scale(cairo, double(to.x - from.x) / source_width, double(to.y - from.y) / source_height);
    // Shifting the image back by sx and sy puts the wanted source pixel at the origin, so the
    // rectangle from 0, 0 covers exactly the source rectangle. The filter belongs to the source
    // pattern and must be set after it.
    cairo_set_source_surface(cairo, image, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_rectangle(cairo, 0, 0, source_width, source_height);
    cairo_fill(cairo);
    cairo_restore(cairo);
    return true;
}

// Paints 32-bit pixel rows (stride in pixels, negative for bottom-up) as
// opaque ones: the top byte of a bitmap's pixel is not alpha.
bool PaintOpaquePixels(HDC context, int x, int y, int width, int height, const uint32_t* pixels,
    int pixels_width, int pixels_height, ptrdiff_t stride, int sx, int sy, int source_width,
    int source_height)
{
    if (pixels == nullptr || pixels_width <= 0 || pixels_height <= 0 || source_width <= 0
        || source_height <= 0)
        return false;
    // Opaque pixels: the top byte of a bitmap's pixel is not alpha.
    std::vector<uint32_t> copy(size_t(pixels_width) * pixels_height);
    for (int row = 0; row < pixels_height; row++)
        for (int column = 0; column < pixels_width; column++)
            copy[size_t(row) * pixels_width + column]
                = pixels[ptrdiff_t(row) * stride + column] | 0xFF000000u;
    cairo_surface_t* image
        = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
            CAIRO_FORMAT_ARGB32, pixels_width, pixels_height, pixels_width * 4);
    const bool painted
        = PaintSurface(context, image, x, y, width, height, sx, sy, source_width, source_height);
    cairo_surface_destroy(image);
    return painted;
}

bool PrinterStretchPixels(HDC context, int x, int y, int width, int height, const uint32_t* pixels,
    int pixels_width, int pixels_height, ptrdiff_t stride, int sx, int sy, int source_width,
    int source_height)
{
    // Recorded before the painting is tried, so the call log also shows calls that painted
    // nothing.
    Record("StretchBlt(%d, %d, %d, %d, %d x %d)", x, y, width, height, source_width, source_height);
    return PaintOpaquePixels(context, x, y, width, height, pixels, pixels_width, pixels_height,
        stride, sx, sy, source_width, source_height);
}

bool IsNullBrush(HGDIOBJ object)
{
    return object != nullptr && object == NullBrush();
}

bool DescribePen(HGDIOBJ object, bool& r_drawn, COLORREF& r_color)
{
    // The lock is recursive, so code that already holds it may ask. For an object that is not a
    // pen the two results stay untouched.
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (object == nullptr || PenObjects().count(object) == 0) return false;
    auto* pen = static_cast<PenObject*>(object);
    r_drawn = !pen->null && (pen->style & PS_STYLE_MASK) != PS_NULL;
    r_color = pen->color;
    return true;
}

bool DeletePrinterObject(HGDIOBJ object)
{
    // The stock objects are shared and live for the whole process, so deleting them reports
    // success and does nothing.
    if (object == NullPen() || object == NullBrush()) return true;
    // Removing the pointer from the register is also the check that it is a pen; a second delete
    // of the same handle finds nothing and answers false.
    if (PenObjects().erase(object) == 0) return false;
    // A deleted pen may still be selected. Clearing it in each document first keeps later drawing
    // from following a freed pointer.
    for (auto& entry : Documents())
        if (entry.second->pen == object) entry.second->pen = nullptr;
    delete static_cast<PenObject*>(object);
    return true;
}

} // namespace win32

using namespace win32;

namespace {

// A settings record of the printer's defaults, merged with a record.
bool FillRecord(const PrinterInfo& printer, DEVMODEW& r_mode, const DEVMODEW* input)
{
    // r_mode must have kDriverExtra bytes of room behind the structure, since both are cleared
    // here and the media name is written into the second part.
    std::memset(&r_mode, 0, sizeof(DEVMODEW) + kDriverExtra);
    const std::u16string name = Utf8ToUtf16(printer.name.data(), printer.name.size());
    // Leaves at least one zero unit at the end, so a long printer name is cut but still
    // terminated.
    std::copy_n(
        name.begin(), std::min<size_t>(name.size(), CCHDEVICENAME - 1), r_mode.dmDeviceName);
    r_mode.dmSpecVersion = DM_SPECVERSION;
    r_mode.dmSize = sizeof(DEVMODEW);
    r_mode.dmDriverExtra = kDriverExtra;
    r_mode.dmFields
        = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    r_mode.dmOrientation = DMORIENT_PORTRAIT;
    const Paper& first = printer.papers[printer.default_paper];
    r_mode.dmPaperSize = short(first.code);
    r_mode.dmScale = 100;
    r_mode.dmCopies = 1;
    r_mode.dmColor = printer.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    r_mode.dmDuplex = DMDUP_SIMPLEX;
    SetMedia(r_mode, first.media);
    if (input == nullptr) return true;
    // By now r_mode already holds the defaults, so a caller that gets false must discard the
    // record. The defaults are written before the input is read, which also means that input and
    // r_mode must not be the same memory.
    if (!UsableRecord(input)) return false;
    const DWORD fields = input->dmFields;
    if (fields & DM_ORIENTATION) r_mode.dmOrientation = input->dmOrientation;
    if (fields & DM_SCALE) r_mode.dmScale = input->dmScale > 0 ? input->dmScale : 100;
    if (fields & DM_COPIES) r_mode.dmCopies = std::max<short>(1, input->dmCopies);
    // A wish the printer cannot meet is dropped without an error: a monochrome printer stays
    // monochrome, and one without duplex stays simplex.
    if ((fields & DM_COLOR) && printer.color) r_mode.dmColor = input->dmColor;
    if ((fields & DM_DUPLEX) && printer.duplex) r_mode.dmDuplex = input->dmDuplex;
    if (fields & DM_COLLATE) r_mode.dmCollate = input->dmCollate;
    const bool coded = (fields & DM_PAPERSIZE) && input->dmPaperSize != 0;
    const Paper* paper = coded ? PaperOfCode(printer, input->dmPaperSize) : nullptr;
    if (coded && paper == nullptr) {
        // A code of another printer: its media name may still be one of
        // this printer's papers.
        const std::string media = MediaOf(*input);
        for (const Paper& known : printer.papers)
            if (!media.empty() && known.media == media) paper = &known;
    }
    // The paper is settled in this order: a code this printer knows, the media name of an unknown
    // code, a custom size with both sides above 0, and otherwise the default paper set above.
    if (paper != nullptr) {
        r_mode.dmPaperSize = short(paper->code);
        SetMedia(r_mode, paper->media);
    } else if ((fields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) == (DM_PAPERWIDTH | DM_PAPERLENGTH)
        && input->dmPaperWidth > 0 && input->dmPaperLength > 0) {
        r_mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // Code 0 marks a custom size. MakePrinterContext then finds no paper for the code and
        // takes the two lengths from the record.
        r_mode.dmPaperSize = 0;
        r_mode.dmPaperWidth = input->dmPaperWidth;
        r_mode.dmPaperLength = input->dmPaperLength;
        char media[64];
        // Tenths of a millimetre become the print system's name for a custom size: 2000 by 1500
        // gives "custom_200.0x150.0mm".
        std::snprintf(media, sizeof media, "custom_%.1fx%.1fmm", input->dmPaperWidth / 10.0,
            input->dmPaperLength / 10.0);
        SetMedia(r_mode, media);
    }
    return true;
}

HDC MakePrinterContext(LPCWSTR device, const DEVMODEW* mode, bool information_only)
{
    if (device == nullptr) return nullptr;
    auto document = std::make_unique<Document>();
    if (!FindPrinter(Utf16ToUtf8(device), document->printer)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // The size FillRecord needs: the structure and its driver bytes. The Document is still owned
    // locally, so the failure returns before the release below free it.
    document->mode.resize(sizeof(DEVMODEW) + kDriverExtra);
    auto* record = reinterpret_cast<DEVMODEW*>(document->mode.data());
    if (!FillRecord(document->printer, *record, mode)) return nullptr;
    document->information_only = information_only;
    // The paper in points, its margins from the printer's media.
    const Paper* paper = PaperOfCode(document->printer, record->dmPaperSize);
    double width = 612, length = 792;
    int margins[4] = { 0, 0, 0, 0 };
    if (paper != nullptr) {
        // Tenths of a millimetre to points: A4's 2100 gives 2100 * 72 / 254 = 595.28. A known
        // paper brings its margins along, a custom size has none.
        width = paper->width * 72.0 / 254;
        length = paper->length * 72.0 / 254;
        margins[0] = paper->left, margins[1] = paper->top, margins[2] = paper->right,
        margins[3] = paper->bottom;
    } else if (record->dmPaperWidth > 0 && record->dmPaperLength > 0) {
        width = record->dmPaperWidth * 72.0 / 254;
        length = record->dmPaperLength * 72.0 / 254;
    }
    if (record->dmOrientation == DMORIENT_LANDSCAPE) {
        std::swap(width, length);
        margins[0] = std::exchange(margins[1], margins[2]);
        std::swap(margins[2], margins[3]);
        std::swap(margins[0], margins[3]);
    }
    document->paper_width = width;
    document->paper_height = length;
    // Margins are in hundredths of a millimetre: 635 gives 635 * 300 / 2540 = 75 device units.
    // Fractions are cut.
    const auto device_units
        = [](double hundredths_mm) { return int(hundredths_mm * kPrinterDpi / 2540); };
    document->offset_x = device_units(margins[0]);
    document->offset_y = device_units(margins[1]);
    document->printable_width = int(std::lround(width * kPrinterDpi / 72)) - document->offset_x
        - device_units(margins[2]);
    document->printable_height = int(std::lround(length * kPrinterDpi / 72)) - document->offset_y
        - device_units(margins[3]);
    // Taken only now, after the print system has been asked, so that other desktop calls do not
    // wait for it. It covers both making the context and entering its document.
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    HDC context = NewPrinterContext();
    if (context == nullptr) return nullptr;
    // From here the map owns the document, until PrinterContextDeleted.
    Documents()[context] = document.release();
    return context;
}

} // namespace

extern "C" {

void QVWin32SetPrinterFailure(const char* call)
{
    std::lock_guard<std::mutex> hold(SpoolerLock());
    // The names that have an effect are the ones passed to Fails: StartDocW, StartPage, EndPage,
    // EndDoc and CHECKJPEGFORMAT. Null or an empty name ends the failures.
    FailingCall() = call != nullptr ? call : "";
}

size_t QVWin32TakePrintedDocument(void* r_bytes, size_t size)
{
    std::lock_guard<std::mutex> hold(SpoolerLock());
    const std::string& bytes = LastDocument();
    // Copies no more than the caller has room for but returns the full length, so a first call
    // with null tells the size to allocate. Reading does not clear the bytes.
    if (r_bytes != nullptr) std::memcpy(r_bytes, bytes.data(), std::min(size, bytes.size()));
    return bytes.size();
}

BOOL WINAPI EnumPrintersW(DWORD flags, LPWSTR, DWORD level, LPBYTE buffer, DWORD size,
    LPDWORD r_needed, LPDWORD r_returned)
{
    if (r_needed != nullptr) *r_needed = 0;
    if (r_returned != nullptr) *r_returned = 0;
    if (level != 4 || (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string default_name;
    const std::vector<PrinterInfo> printers = AllPrinters(default_name);
    std::vector<std::u16string> names;
    // The buffer holds the array of entries first and the names behind it. "PDF File" adds 9 units
    // with its terminator, 18 bytes.
    size_t needed = printers.size() * sizeof(PRINTER_INFO_4W);
    for (const PrinterInfo& printer : printers) {
        names.push_back(Utf8ToUtf16(printer.name.data(), printer.name.size()));
        needed += (names.back().size() + 1) * sizeof(WCHAR);
    }
    // Stored before the size check, because a caller usually asks once with no buffer to learn the
    // size and then calls again.
    if (r_needed != nullptr) *r_needed = DWORD(needed);
    if (buffer == nullptr || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* entries = reinterpret_cast<PRINTER_INFO_4W*>(buffer);
    auto* text = reinterpret_cast<WCHAR*>(buffer + printers.size() * sizeof(PRINTER_INFO_4W));
    for (size_t index = 0; index < names.size(); index++) {
        // The names point into the caller's own buffer, so the entries are valid only as long as
        // it is, and not after being copied elsewhere.
        entries[index].pPrinterName = text;
        entries[index].pServerName = nullptr;
        entries[index].Attributes = 0;
        text = std::copy(names[index].begin(), names[index].end(), text);
        *text++ = 0;
    }
    if (r_returned != nullptr) *r_returned = DWORD(printers.size());
    return TRUE;
}

BOOL WINAPI GetDefaultPrinterW(LPWSTR buffer, LPDWORD x_size)
{
    if (x_size == nullptr) return FALSE;
    std::string default_name;
    AllPrinters(default_name);
    const std::u16string name = Utf8ToUtf16(default_name.data(), default_name.size());
    // Counted in characters with the terminator: "PDF File" needs 9. The caller's size is set to
    // this number on success as well as when the buffer is too small.
    const DWORD needed = DWORD(name.size() + 1);
    if (buffer == nullptr || *x_size < needed) {
        *x_size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *std::copy(name.begin(), name.end(), buffer) = 0;
    *x_size = needed;
    return TRUE;
}

BOOL WINAPI OpenPrinterW(LPWSTR name, HANDLE* r_printer, LPPRINTER_DEFAULTSW)
{
    if (r_printer != nullptr) *r_printer = nullptr;
    PrinterInfo info;
    if (name == nullptr || r_printer == nullptr || !FindPrinter(Utf16ToUtf8(name), info)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    auto* handle = new (std::nothrow) PrinterHandle { info.name };
    if (handle == nullptr) return FALSE;
    std::lock_guard<std::mutex> hold(SpoolerLock());
    PrinterHandles().insert(handle);
    *r_printer = handle;
    return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE printer)
{
    std::lock_guard<std::mutex> hold(SpoolerLock());
    auto* handle = static_cast<PrinterHandle*>(printer);
    // Erasing is also the validity check, so closing a handle twice answers FALSE instead of
    // deleting it again.
    if (PrinterHandles().erase(handle) == 0) return FALSE;
    delete handle;
    return TRUE;
}

LONG WINAPI DocumentPropertiesW(
    HWND, HANDLE printer, LPWSTR, PDEVMODEW r_output, PDEVMODEW input, DWORD mode)
{
    std::string name;
    {
        std::lock_guard<std::mutex> hold(SpoolerLock());
        auto* handle = static_cast<PrinterHandle*>(printer);
        if (PrinterHandles().count(handle) == 0) return -1;
        // The name is copied so that the lock can be released before the print system is asked;
        // the handle may be closed by another thread in the meantime.
        name = handle->name;
    }
    // The size a caller must allocate for the output record, driver bytes included; the copy at
    // the end writes that many bytes.
    if (mode == 0) return LONG(sizeof(DEVMODEW) + kDriverExtra);
    PrinterInfo info;
    if (!FindPrinter(name, info) || (mode & DM_OUT_BUFFER) == 0 || r_output == nullptr) return -1;
    // The record is built aside and copied only when complete. This lets input and output be the
    // same buffer, although FillRecord clears its target first, and leaves the output untouched on
    // failure.
    std::vector<uint8_t> record(sizeof(DEVMODEW) + kDriverExtra);
    if (!FillRecord(info, *reinterpret_cast<DEVMODEW*>(record.data()),
            (mode & DM_IN_BUFFER) != 0 ? input : nullptr))
        return -1;
    std::memcpy(r_output, record.data(), record.size());
    return IDOK;
}

int WINAPI DeviceCapabilitiesW(
    LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW* mode)
{
    PrinterInfo info;
    if (device == nullptr || !FindPrinter(Utf16ToUtf8(device), info)) return -1;
    switch (capability) {
    case DC_PAPERS:
        // Without an output buffer only the count is returned; with one, the caller must have made
        // room for that many entries. DC_PAPERSIZE uses the same order, so entry n of both answers
        // describes the same paper.
        if (output != nullptr)
            for (size_t index = 0; index < info.papers.size(); index++)
                reinterpret_cast<WORD*>(output)[index] = info.papers[index].code;
        return int(info.papers.size());
    case DC_PAPERSIZE:
        if (output != nullptr)
            for (size_t index = 0; index < info.papers.size(); index++)
                reinterpret_cast<POINT*>(output)[index]
                    = { info.papers[index].width, info.papers[index].length };
        return int(info.papers.size());
    case DC_COPIES:
        return info.is_virtual ? 1 : 999;
    case DC_COLLATE:
        return info.is_virtual ? 0 : 1;
    case DC_DUPLEX:
        return info.duplex ? 1 : 0;
    case DC_COLORDEVICE:
        return (mode == nullptr || UsableRecord(mode)) && info.color ? 1 : 0;
    default:
        return -1;
    }
}

HDC WINAPI CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* mode)
{
    return MakePrinterContext(device, mode, false);
}

HDC WINAPI CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* mode)
{
    // Such a context answers questions about the device, but StartDocW refuses it, so it never has
    // a page to draw on.
    return MakePrinterContext(device, mode, true);
}

int WINAPI StartDocW(HDC context, const DOCINFOW* info)
{
    Document* document = DocumentOf(context);
    Record("StartDocW");
    // An existing surface means a document is already open. The call is recorded before these
    // checks, so refused calls show in the log too.
    if (document == nullptr || document->information_only || document->surface != nullptr
        || Fails("StartDocW"))
        return SP_ERROR;
    document->output = info != nullptr && info->lpszOutput != nullptr
        ? Utf16ToUtf8(info->lpszOutput)
        : std::string();
    // Has to come before the surface is created, since the surface appends to these bytes from
    // then on.
    document->bytes.clear();
    document->surface = cairo_pdf_surface_create_for_stream(
        AppendBytes, &document->bytes, document->paper_width, document->paper_height);
    document->title = info != nullptr && info->lpszDocName != nullptr
        ? Utf16ToUtf8(info->lpszDocName)
        : std::string();
    if (!document->title.empty())
        cairo_pdf_surface_set_metadata(
            document->surface, CAIRO_PDF_METADATA_TITLE, document->title.c_str());
    document->cairo = cairo_create(document->surface);
    // cairo_create does not return null on failure but a context in an error state, so the status
    // is what has to be tested.
    if (cairo_status(document->cairo) != CAIRO_STATUS_SUCCESS) {
        CloseSurface(*document);
        return SP_ERROR;
    }
    return 1;
}

int WINAPI StartPage(HDC context)
{
    Document* document = DocumentOf(context);
    Record("StartPage");
    if (document == nullptr || document->cairo == nullptr || document->page_started
        || Fails("StartPage"))
        return SP_ERROR;
    // Only a mark that pairs StartPage with EndPage. The PDF surface has its first page from the
    // start and gets the next one from cairo_show_page.
    document->page_started = true;
    return 1;
}

int WINAPI EndPage(HDC context)
{
    Document* document = DocumentOf(context);
    Record("EndPage");
    // A failure asked for by a test leaves the page open, so a later EndPage can still finish it.
    if (document == nullptr || !document->page_started || Fails("EndPage")) return SP_ERROR;
    cairo_show_page(document->cairo);
    document->page_started = false;
    return cairo_status(document->cairo) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC context)
{
    Document* document = DocumentOf(context);
    Record("EndDoc");
    if (document == nullptr || document->cairo == nullptr) return SP_ERROR;
    // Read before CloseSurface destroys the context. Cairo keeps its first error, so one failed
    // drawing call anywhere in the document shows up here and stops the delivery.
    const bool drawn = cairo_status(document->cairo) == CAIRO_STATUS_SUCCESS;
    CloseSurface(*document);
    const bool delivered = drawn && !Fails("EndDoc") && Deliver(*document);
    document->bytes.clear();
    return delivered ? 1 : SP_ERROR;
}

int WINAPI AbortDoc(HDC context)
{
    Document* document = DocumentOf(context);
    Record("AbortDoc");
    if (document == nullptr || document->cairo == nullptr) return SP_ERROR;
    CloseSurface(*document);
    // Cleared after the surface is closed, because closing still appends the end of the PDF.
    document->bytes.clear();
    return 1;
}

HPEN WINAPI ExtCreatePen(
    DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* styles)
{
    auto* pen = new (std::nothrow) PenObject;
    if (pen == nullptr) return nullptr;
    pen->style = style;
    pen->width = width;
    pen->color = brush != nullptr ? brush->lbColor : 0;
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE && styles != nullptr)
        pen->dashes.assign(styles, styles + style_count);
    std::string dashes;
    for (DWORD length : pen->dashes)
        dashes += (dashes.empty() ? "" : ",") + std::to_string(length);
    Record("ExtCreatePen(0x%05X, %u, %06X, [%s])", unsigned(style), unsigned(width),
        unsigned(pen->color), dashes.c_str());
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    PenObjects().insert(pen);
    return pen;
}

HGDIOBJ WINAPI GetStockObject(int object)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    switch (object) {
    case NULL_PEN:
        // Both objects are made on first use, and each later call returns the same pointer; other
        // stock objects answer null here.
        return NullPen();
    case NULL_BRUSH:
        return NullBrush();
    default:
        return nullptr;
    }
}

BOOL WINAPI MoveToEx(HDC context, int x, int y, LPPOINT r_previous)
{
    Document* document = DocumentOf(context);
    if (document == nullptr) return FALSE;
    Record("MoveToEx(%d, %d)", x, y);
    // Handed out before it is overwritten. Moving needs a printer context but no open document, so
    // a position may be set before StartDocW.
    if (r_previous != nullptr) *r_previous = document->current;
    document->current = { x, y };
    return TRUE;
}

BOOL WINAPI LineTo(HDC context, int x, int y)
{
    Document* document = nullptr;
    Record("LineTo(%d, %d)", x, y);
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr) return FALSE;
    // The start is the position left by MoveToEx or the previous LineTo. It moves on only after
    // the line is drawn, so a failed call leaves it alone.
    const POINT points[2] = { document->current, { x, y } };
    PathOfPoints(context, cairo, points, 2, false);
    FillAndStroke(context, *document, cairo, false);
    cairo_restore(cairo);
    document->current = { x, y };
    return TRUE;
}

BOOL WINAPI Polyline(HDC context, const POINT* points, int count)
{
    Document* document = nullptr;
    Record("Polyline(%d)", count);
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr || points == nullptr || count < 2) {
        // BeginDrawing has already saved a state by the time the points are checked, so this
        // return has to undo it. Polygon does the same.
        if (cairo != nullptr) cairo_restore(cairo);
        return FALSE;
    }
    PathOfPoints(context, cairo, points, count, false);
    FillAndStroke(context, *document, cairo, false);
    cairo_restore(cairo);
    return TRUE;
}

BOOL WINAPI Polygon(HDC context, const POINT* points, int count)
{
    Document* document = nullptr;
    Record("Polygon(%d)", count);
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr || points == nullptr || count < 2) {
        if (cairo != nullptr) cairo_restore(cairo);
        return FALSE;
    }
    PathOfPoints(context, cairo, points, count, true);
    FillAndStroke(context, *document, cairo, true);
    cairo_restore(cairo);
    return TRUE;
}

// An inside-frame pen draws within the rectangle; the brush fills the
// rectangle less its right and bottom edges, as GDI does.
BOOL WINAPI Rectangle(HDC context, int left, int top, int right, int bottom)
{
    if (!IsPrinterContext(context)) return PixelRectangle(context, left, top, right, bottom);
    Document* document = nullptr;
    Record("Rectangle(%d, %d, %d, %d)", left, top, right, bottom);
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr) return FALSE;
    const POINT from = PrinterContextToDevice(context, left, top);
    const POINT to = PrinterContextToDevice(context, right, bottom);
    auto* pen = static_cast<PenObject*>(document->pen);
    // The same test ApplyPen makes, needed here earlier because the outline's path depends on the
    // pen's width.
    const bool stroked = pen != nullptr && !pen->null && (pen->style & PS_STYLE_MASK) != PS_NULL;
    // The fill uses up its path, so the outline below builds its own rectangle, which may be a
    // smaller one.
    if (ApplyBrush(context, cairo)) {
        cairo_rectangle(cairo, from.x, from.y, to.x - from.x, to.y - from.y);
        cairo_fill(cairo);
    }
    if (stroked) {
        const double width = DeviceWidth(context, pen->width);
        // Cairo centres a stroke on its path. For a pen 10 wide on a rectangle from 100 to 200,
        // the inset of 5 puts the path at 105 to 195 and the ink at exactly 100 to 200. With other
        // styles half the line lies outside.
        const double inset = (pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME
                || (pen->style & PS_STYLE_MASK) == PS_USERSTYLE
            ? width / 2
            : 0;
        cairo_rectangle(cairo, from.x + inset, from.y + inset, to.x - from.x - 2 * inset,
            to.y - from.y - 2 * inset);
        ApplyPen(context, *document, cairo);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
    return TRUE;
}

BOOL WINAPI RoundRect(
    HDC context, int left, int top, int right, int bottom, int ellipse_width, int ellipse_height)
{
    Document* document = nullptr;
    Record("RoundRect(%d, %d, %d, %d, %d, %d)", left, top, right, bottom, ellipse_width,
        ellipse_height);
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr) return FALSE;
    const POINT from = PrinterContextToDevice(context, left, top);
    const POINT to = PrinterContextToDevice(context, right, bottom);
    // Mapping the point one ellipse away from the top left corner and subtracting that corner
    // gives the ellipse's size in device units. The radii are half of it, limited to half the
    // rectangle so that opposite corners do not overlap.
    const POINT corner
        = PrinterContextToDevice(context, left + ellipse_width, top + ellipse_height);
    const double rx = std::min((corner.x - from.x) / 2.0, (to.x - from.x) / 2.0);
    const double ry = std::min((corner.y - from.y) / 2.0, (to.y - from.y) / 2.0);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cairo, from.x, from.y, to.x - from.x, to.y - from.y);
    } else {
        // The centre and starting angle of each quarter circle, clockwise from the top right.
        // Cairo's angles grow clockwise on the page, with -90 degrees at the top.
        const double corners[4][3]
            = { { to.x - rx, from.y + ry, -M_PI / 2 }, { to.x - rx, to.y - ry, 0 },
                  { from.x + rx, to.y - ry, M_PI / 2 }, { from.x + rx, from.y + ry, M_PI } };
        // cairo_arc draws a line from the current point if there is one. That line makes the
        // straight sides between the corners, and it is also why the path has to start empty.
        cairo_new_path(cairo);
        for (const auto& at : corners) {
            cairo_save(cairo);
            cairo_translate(cairo, at[0], at[1]);
            cairo_scale(cairo, rx, ry);
            cairo_arc(cairo, 0, 0, 1, at[2], at[2] + M_PI / 2);
            // Undoes the scale but keeps the arc's points, so the pen is not stretched later.
            cairo_restore(cairo);
        }
        cairo_close_path(cairo);
    }
    FillAndStroke(context, *document, cairo, true);
    cairo_restore(cairo);
    return TRUE;
}

BOOL WINAPI TextOutW(HDC context, int x, int y, LPCWSTR text, int count)
{
    Document* document = nullptr;
    Record("TextOutW(%d, %d, %d)", x, y, count);
    cairo_t* cairo = BeginDrawing(context, document);
    if (cairo == nullptr) return FALSE;
    LOGFONTW logical {};
    const HGDIOBJ font = PrinterContextFont(context);
    // A font is accepted only if GetObjectW fills a whole LOGFONTW. The count is the number of
    // UTF-16 units and has no special value for terminated text: negative counts are refused.
    if (text == nullptr || count < 0 || font == nullptr
        || GetObjectW(font, sizeof logical, &logical) != int(sizeof logical)) {
        cairo_restore(cairo);
        return FALSE;
    }
    const std::string face = Utf16ToUtf8(logical.lfFaceName);
    const std::string utf8 = Utf16ToUtf8(text, size_t(count));
    const POINT origin = PrinterContextToDevice(context, x, y);
    // Mapping two points and taking their distance leaves out the mapping's offset, as in
    // DeviceWidth. The sign of lfHeight is dropped here and looked at next.
    const POINT below = PrinterContextToDevice(context, x, y + std::abs(logical.lfHeight));
    double size = std::fabs(double(below.y - origin.y));
    // A positive lfHeight is the height of the character cell, a negative one that of the
    // characters themselves, which is what Cairo expects. A cell of 90 device units gives a font
    // size of 80.
    if (logical.lfHeight > 0) size = size * 8 / 9; // the cell less the internal leading
    cairo_select_font_face(cairo, face.c_str(),
        logical.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        logical.lfWeight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, size);
    COLORREF foreground = 0, background = 0;
    int mode = OPAQUE;
    PrinterContextColors(context, foreground, background, mode);
    if (mode == OPAQUE) {
        cairo_text_extents_t extents {};
        cairo_font_extents_t font_extents {};
        cairo_text_extents(cairo, utf8.c_str(), &extents);
        cairo_font_extents(cairo, &font_extents);
        SetColor(cairo, background);
        // Cairo places text by its baseline, so the box reaches from the ascent above the origin
        // to the descent below it. The width is the advance, which includes trailing spaces.
        cairo_rectangle(cairo, origin.x, origin.y - font_extents.ascent, extents.x_advance,
            font_extents.ascent + font_extents.descent);
        cairo_fill(cairo);
    }
    SetColor(cairo, foreground);
    cairo_move_to(cairo, origin.x, origin.y);
    cairo_show_text(cairo, utf8.c_str());
    cairo_restore(cairo);
    return TRUE;
}

int WINAPI SetPolyFillMode(HDC context, int mode)
{
    Document* document = DocumentOf(context);
    if (document == nullptr || (mode != ALTERNATE && mode != WINDING)) return 0;
    // Returns the mode that was in force. Neither mode has the value 0, so 0 clearly means a
    // refused call.
    return std::exchange(document->fill_mode, mode);
}

int WINAPI StretchDIBits(HDC context, int x, int y, int width, int height, int sx, int sy,
    int source_width, int source_height, const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    const bool jpeg = info != nullptr && info->bmiHeader.biCompression == BI_JPEG;
    if (jpeg)
        Record("StretchDIBits(%d, %d, %d, %d, %d x %d, jpeg %lu bytes)", x, y, width, height,
            source_width, source_height, static_cast<unsigned long>(info->bmiHeader.biSizeImage));
    else
        Record("StretchDIBits(%d, %d, %d, %d, %d x %d)", x, y, width, height, source_width,
            source_height);
    if (bits == nullptr || info == nullptr || rop != SRCCOPY) return 0;
    const int image_width = info->bmiHeader.biWidth;
    const bool top_down = info->bmiHeader.biHeight < 0;
    const int image_height = std::abs(info->bmiHeader.biHeight);
    if (image_width <= 0 || image_height <= 0 || source_width <= 0 || source_height <= 0) return 0;
    if (jpeg) {
        // The page keeps the JPEG data; the surface under it is only its
        // size.
        const DWORD size = info->bmiHeader.biSizeImage;
        const auto* bytes = static_cast<const unsigned char*>(bits);
        // The bytes have to begin like a JPEG, the same three that ExtEscape checks, before they
        // are attached to the page.
        if (size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return 0;
        cairo_surface_t* image
            = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image_width, image_height);
        // The surface refers to the JPEG data beyond this call, so it needs a copy of its own.
        // Once it is attached, std::free runs as the surface's clean-up; only when attaching fails
        // is the copy freed here.
        auto* copy = static_cast<unsigned char*>(std::malloc(size));
        if (copy == nullptr) {
            cairo_surface_destroy(image);
            return 0;
        }
        std::memcpy(copy, bytes, size);
        if (cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG, copy, size, std::free, copy)
            != CAIRO_STATUS_SUCCESS) {
            std::free(copy);
            cairo_surface_destroy(image);
            return 0;
        }
        const bool painted = PaintSurface(
            context, image, x, y, width, height, sx, sy, source_width, source_height);
        cairo_surface_destroy(image);
        return painted ? height : 0;
    }
    if (info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB) return 0;
    const auto* source = static_cast<const uint32_t*>(bits);
    // A bottom-up bitmap stores its lowest row first, so reading starts at the last stored row
    // with a negative stride. With width 4 and height 3 the rows are read from offsets 8, 4 and 0.
    // Pixels of 32 bits need no padding at a row's end.
    const uint32_t* first = top_down ? source : source + size_t(image_height - 1) * image_width;
    const ptrdiff_t stride = top_down ? image_width : -ptrdiff_t(image_width);
    return PaintOpaquePixels(context, x, y, width, height, first, image_width, image_height, stride,
               sx, sy, source_width, source_height)
        ? height
        : 0;
}

int WINAPI ExtEscape(HDC context, int escape, int input_size, LPCSTR input, int output_size,
    LPSTR output)
{
    if (!IsPrinterContext(context)) return 0;
    if (escape == QUERYESCSUPPORT) {
        int asked = 0;
        if (input == nullptr || input_size < int(sizeof asked)) return 0;
        std::memcpy(&asked, input, sizeof asked);
        // A test that makes "CHECKJPEGFORMAT" fail gets a printer that says it does not know the
        // escape, so a caller's path without JPEG can be tried.
        const int answer = asked == CHECKJPEGFORMAT && !Fails("CHECKJPEGFORMAT") ? 1 : 0;
        Record("ExtEscape(QUERYESCSUPPORT, %d) = %d", asked, answer);
        return answer;
    }
    if (escape == CHECKJPEGFORMAT) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(input);
        const DWORD usable = input != nullptr && input_size >= 3 && bytes[0] == 0xFF
                && bytes[1] == 0xD8 && bytes[2] == 0xFF
            ? 1
            : 0;
        Record("ExtEscape(CHECKJPEGFORMAT, %d bytes) = %lu", input_size,
            static_cast<unsigned long>(usable));
        if (output == nullptr || output_size < int(sizeof usable)) return 0;
        std::memcpy(output, &usable, sizeof usable);
        // The return value says only that the question was answered; the verdict is in the output,
        // 0 for data that does not start like a JPEG. It is copied bytewise because a char buffer
        // need not be aligned for a DWORD.
        return 1;
    }
    return 0;
}

} // extern "C"
