// The system printer over the spooler: the printer-settings data both ways
// and its rejections, dash arrays as pen styles, the pen, brush and page
// calls a printed card makes on the printer context, paper sizes through
// the settings record, and jobs that reach a private print server's queue.

#include "QVWin32Printer.h"

#include "MessageTestSupport.h"

#include "QVPrintMetaContext.h"
#include "QVPrinter.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVContext.h"
#include "QVGraphics.h"
#include "QVData.h"
#include "QVGlobals.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <QVWin32PrintTesting.h>
#include <QVWin32Testing.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using message_test::ResultText;

// The record's length is dmSize plus dmDriverExtra, the agreement that decoding checks. Code that
// resizes the vector must change those two fields as well, unless it wants a rejected record.
std::vector<uint8_t> SampleRecord()
{
    std::vector<uint8_t> bytes(sizeof(DEVMODEW) + 64, 0);
    auto* record = reinterpret_cast<DEVMODEW*>(bytes.data());
    record->dmSize = sizeof(DEVMODEW);
    record->dmDriverExtra = 64;
    record->dmFields = DM_PAPERSIZE | DM_COPIES;
    record->dmPaperSize = DMPAPER_A4;
    record->dmCopies = 3;
    // The text is exactly 16 bytes, so its terminator is not copied; the zero-filled vector
    // supplies the zero that follows it.
    std::memcpy(bytes.data() + sizeof(DEVMODEW), "iso_a4_210x297mm", 16);
    return bytes;
}

// Each char goes through uint8_t first, because a signed char such as 0xE9 would otherwise widen
// with ones and spoil the higher bytes. The bytes 00 00 01 2C read as 300. Nothing checks the
// range, so four bytes must exist at the offset.
uint32_t ReadBig(const std::string& data, size_t at)
{
    return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16
        | uint32_t(uint8_t(data[at + 2])) << 8 | uint8_t(data[at + 3]);
}

// Overwrites four bytes in place, highest first, with shifts of 24, 16, 8 and 0. It never grows
// the string, so the field must already be there.
void WriteBig(std::string& data, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; index++)
        data[at + size_t(index)] = char(value >> (24 - 8 * index));
}

// An Adler-32 sum worked out apart from the printer code, so that the tests do not check the
// encoder against itself. It starts at byte 12 and so leaves out the magic, the length and the
// checksum field. A body of the single byte 0x57 gives 88 in both halves, 0x00580058; an empty
// body gives 1.
uint32_t Adler(const std::string& data)
{
    uint32_t low = 1, high = 0;
    for (size_t index = 12; index < data.size(); index++) {
        low = (low + uint8_t(data[index])) % 65521;
        high = (high + low) % 65521;
    }
    return high << 16 | low;
}

// The checksum made right again after an edit, so that the check after it
// is the one a case meets.
std::string Resealed(std::string data)
{
    // Both fields lie in the first 12 bytes, which the sum skips, so writing them does not disturb
    // the checksum. The data must be at least 12 bytes long. The argument is a copy, so the
    // caller's string stays as it was.
    WriteBig(data, 4, uint32_t(data.size()));
    WriteBig(data, 8, Adler(data));
    return data;
}

// Walks the encoded bytes by offset before decoding them, so a mistake made alike in the encoder
// and the decoder still shows. After the 12-byte header, each entry is a four-byte tag, a
// four-byte length and its bytes padded to a multiple of four.
TEST(Win32PrinterSettings, DataHoldsTheRecordThenTheNameAndReadsBack)
{
    const std::vector<uint8_t> record = SampleRecord();
    // The accented letter takes two bytes in UTF-8, so the name has 12 characters but 13 bytes. A
    // length counted in characters would need no padding and would fail the checks below.
    const std::string name = "Office \xC3\xA9tage"; // odd length: padded
    const std::string data = QVWin32PrinterEncodeSettings(name, record.data(), record.size());
    ASSERT_GE(data.size(), 12u);
    EXPECT_EQ(data.substr(0, 4), "QDCT");
    // The stated length covers the whole data, header and padding included, while an entry's own
    // length leaves its padding out.
    EXPECT_EQ(ReadBig(data, 4), data.size());
    EXPECT_EQ(ReadBig(data, 8), Adler(data));
    EXPECT_EQ(data.substr(12, 4), "W32A");
    EXPECT_EQ(ReadBig(data, 16), record.size());
    // 20 is the 12-byte header plus the record's tag and length. The mask rounds the record up to
    // a multiple of four: 285 would become 288, and 284 stays 284.
    const size_t name_entry = 20 + ((record.size() + 3) & ~size_t(3));
    EXPECT_EQ(data.substr(name_entry, 4), "NMEA");
    EXPECT_EQ(ReadBig(data, name_entry + 4), name.size());
    EXPECT_EQ(data.size() % 4, 0u);

    std::string read_name;
    std::vector<uint8_t> read_record;
    ASSERT_TRUE(QVWin32PrinterDecodeSettings(data.data(), data.size(), read_name, read_record));
    EXPECT_EQ(read_name, name);
    EXPECT_EQ(read_record, record);

    // Without a name or without a record there is nothing to restore later, and the encoder
    // answers an empty string rather than half a dictionary.
    EXPECT_TRUE(QVWin32PrinterEncodeSettings("", record.data(), record.size()).empty());
    EXPECT_TRUE(QVWin32PrinterEncodeSettings(name, nullptr, 0).empty());
}

// Each case starts from data that decodes and breaks one thing in it. Decoding must then refuse
// the whole and leave neither a name nor a record behind.
TEST(Win32PrinterSettings, DataFailingAnyCheckIsRejectedWhole)
{
    const std::vector<uint8_t> record = SampleRecord();
    const std::string good = QVWin32PrinterEncodeSettings("P", record.data(), record.size());
    // The record's length field follows the 12-byte header and the four-byte tag. The name entry's
    // offset below is not rounded up, which holds only while the sample record's size is a
    // multiple of four.
    const size_t record_length_at = 16;
    const size_t name_at = 20 + record.size();

    // A record whose stated driver bytes do not match its length, or of a
    // size this system does not write, never reaches the driver.
    std::vector<uint8_t> short_record = record;
    // Four bytes go, so the length stays a multiple of four and padding plays no part;
    // dmDriverExtra still states 64.
    short_record.resize(record.size() - 4);
    std::vector<uint8_t> foreign = record;
    // Eight bytes move from dmSize to dmDriverExtra, 64 becoming 72, so their sum still matches
    // the record's length. Only a check of dmSize itself can refuse this record.
    reinterpret_cast<DEVMODEW*>(foreign.data())->dmSize = sizeof(DEVMODEW) - 8;
    reinterpret_cast<DEVMODEW*>(foreign.data())->dmDriverExtra = 72;

    std::string bad_magic = good;
    bad_magic[0] = 'X';
    std::string no_name = good.substr(0, name_at);
    std::string overrun = good;
    // Only 12 bytes follow the record, the name entry with its padded one-letter name, so 400 more
    // reaches well past the end.
    WriteBig(overrun, record_length_at, uint32_t(record.size() + 400));
    // The count is needed because a plain literal would end at its first zero. Three bytes are too
    // few for another entry's tag and length.
    std::string tail = good + std::string("\0\0\0", 3);
    std::string unnamed = good;
    // The name's length becomes zero and its padded bytes are cut off, so the entry ends exactly
    // with the data and only the empty name is left to object to.
    WriteBig(unnamed, name_at + 4, 0);
    unnamed.resize(name_at + 8);

    // The edits behind the header are resealed so that the length and checksum pass and the check
    // named by the case is reached. The magic, length and checksum cases stay unsealed, since the
    // stale or wrong header is what they test.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        { "shorter than the header", good.substr(0, 11) },
        { "empty dictionary", Resealed(good.substr(0, 12)) },
        { "wrong magic", bad_magic },
        { "length differs", good.substr(0, good.size() - 4) },
        { "checksum",
            [&] {
                std::string changed = good;
                // Byte 30 lies inside the record, which starts at 20. Flipping one bit there
                // changes neither a length nor a tag, so only the checksum can notice.
                changed[30] ^= 1;
                return changed;
            }() },
        { "entry past the end", Resealed(overrun) },
        { "bytes left over", Resealed(tail) },
        { "no name", Resealed(no_name) },
        { "empty name", Resealed(unnamed) },
        { "record length",
            QVWin32PrinterEncodeSettings("P", short_record.data(), short_record.size()) },
        { "record size", QVWin32PrinterEncodeSettings("P", foreign.data(), foreign.size()) },
    };
    for (const auto& entry : cases) {
        // The outputs start out filled, so finding them empty shows that a refusal clears them and
        // does not merely leave them alone.
        std::string name = "old";
        std::vector<uint8_t> read(3, 1);
        EXPECT_FALSE(QVWin32PrinterDecodeSettings(entry.data.data(), entry.data.size(), name, read))
            << entry.what;
        EXPECT_TRUE(name.empty() && read.empty()) << entry.what;
    }
}

// Lengths alternate drawn and gap, and the offset says how far into the cycle the line starts.
// With 3, 2 and offset 4, the dash and one unit of the gap are used up: the result opens with a
// drawn length of 0, then the gap's last unit, the dash of 3, and the used unit at the end, giving
// 0, 1, 3, 1. Offset 9 is one cycle of 5 further and gives the same.
TEST(Win32PrintDashes, OffsetsBecomeStyleArraysStartingOnADrawnEntry)
{
    const struct {
        std::vector<uint8_t> lengths;
        uint16_t offset;
        std::vector<uint32_t> styles;
    } cases[] = {
        { { 3, 2 }, 0, { 3, 2 } },
        { { 3, 2 }, 4, { 0, 1, 3, 1 } }, // starts in a gap
        { { 3, 2 }, 3, { 0, 2, 3 } }, // exactly at the gap
        { { 3, 2 }, 1, { 2, 2, 1 } },
        { { 3, 2 }, 9, { 0, 1, 3, 1 } }, // whole cycles change nothing
        { { 4 }, 1, { 3, 1 } },
        { { 0, 0 }, 5, {} }, // lengths of nothing: solid, and no endless walk
        { {}, 0, {} },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(QVWin32PrintDashPattern(
                      entry.offset, entry.lengths.data(), uint16_t(entry.lengths.size())),
            entry.styles)
            << "offset " << entry.offset;
}

// A card drawing a filled rectangle, a framed one and a dashed line.
class MarkedControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    // The printing test looks for these marks by their numbers in the recorded calls, so changing
    // a coordinate, width or dash here means changing the expected text there.
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        // Components are 16 bits wide and the other two start at zero. The pen text shows this
        // colour as 0000FF, because a COLORREF keeps red in its lowest byte.
        QVColor red {};
        red.red = 0xFFFF;
        context.SetForeground(red);
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        // Expected as Rectangle(10, 10, 49, 39): 10 + 40 - 1 and 10 + 30 - 1. The framed rectangle
        // below keeps its full extent, 60 + 40 and 10 + 30.
        context.FillRect({ 10, 10, 40, 30 }, QVShapeInset::kOnEdge);
        context.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        context.DrawRect({ 60, 10, 40, 30 }, QVShapeInset::kOnEdge);
        const uint8_t dashes[] = { 3, 2 };
        context.SetLineAttributes(4, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
        // Offset 4 into 3, 2 starts inside the gap, the case that needs the leading zero entry,
        // and so the pen shows [0,1,3,1].
        context.SetDashes(4, dashes, 2);
        context.DrawLine(10, 80, 150, 80);
    }
};

// The least a card needs to be printed: a stack with a rectangle, the card as its current one, and
// a control that is known to the stack and placed on the card.
struct PrintedCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

    PrintedCard()
    {
        stack->SetRectValue({ 0, 0, 200, 200 });
        card->SetParent(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetSize(200, 200);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        auto* control = new MarkedControl;
        control->SetIdValue(stack->NewObjectId());
        control->SetRectValue({ 0, 0, 200, 200 });
        stack->AddControl(control);
        card->AddObject(control);
        card->Open();
    }
    ~PrintedCard()
    {
        // Goes back through the set-up in reverse, so the stack is not deleted while its card is
        // open or still the current one.
        card->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
};

// The buffer starts as zeros and is cut at the first one, which leaves just the text. It has room
// for 65536 bytes; if they were all used, the string's own terminator would still stop the search.
std::string TakeCalls()
{
    std::string text(1 << 16, '\0');
    QVWin32TakeGdiCalls(text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Recording lasts as long as this object does. Its users take the text while it is still alive.
struct RecordedCalls {
    RecordedCalls()
    {
        QVWin32RecordGdiCalls(TRUE);
        // Drops calls left over from earlier printing, so that the next take holds only this
        // scope's.
        TakeCalls();
    }
    ~RecordedCalls() { QVWin32RecordGdiCalls(FALSE); }
};

// The calls of printing the card while the named spooler call fails (none
// when null).
std::string PrintFailing(QVPrinter& printer, QVCard& card, const char* failing)
{
    RecordedCalls recorded;
    // The failure is set for this one print and cleared before returning, so it cannot reach the
    // next case or a printer's clean-up.
    QVWin32SetPrinterFailure(failing);
    printer.PrintCard(card, nullptr);
    QVWin32SetPrinterFailure(nullptr);
    // The result is built before the recorder's destructor runs, so recording is still on when the
    // text is taken.
    return TakeCalls();
}

// A scratch folder, removed with what is in it at the end of the test.
class Scratch {
public:
    Scratch()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. If it fails, the folder stays empty and the destructor has nothing
        // to remove.
        char folder[] = "/tmp/qv-win32-print-XXXXXX";
        if (mkdtemp(folder) != nullptr) m_folder = folder;
    }
    ~Scratch()
    {
        if (m_folder.empty()) return;
        if (DIR* listing = opendir(m_folder.c_str())) {
            // Skipping names that begin with a dot passes over the folder itself and its parent.
            // The files must go first, because rmdir takes only an empty folder.
            while (dirent* entry = readdir(listing))
                if (entry->d_name[0] != '.') std::remove((m_folder + "/" + entry->d_name).c_str());
            closedir(listing);
        }
        rmdir(m_folder.c_str());
    }
    // A copy would remove the folder in its destructor while the other object still used it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string Path(const char* name) const { return m_folder + "/" + name; }

private:
    std::string m_folder;
};

// A file that cannot be opened reads as an empty string, so callers check the size or compare the
// contents. Binary mode keeps every byte of a PDF.
std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Answers only what the command writes to standard output; the exit status is dropped, so callers
// judge success by the text. A missing tool gives an empty answer. Paths are pasted in unquoted,
// which works because the scratch names hold no spaces.
std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t count;
        // Appends by count rather than as text, since the output can be image data with zero bytes
        // in it.
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

// The caller owns the string and gives it back with QVValueRelease.
QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)),
        kQVStringEncodingUTF8, false, &string);
    return string;
}

// The printer over whatever print system the environment names; with none
// reachable the file printer is the default.
struct SystemPrinter {
    std::unique_ptr<QVPrinter> printer { QVWin32PrinterCreate() };
    SystemPrinter() { printer->Initialize(); }
    // Finalize runs in the destructor's body, before the unique_ptr member deletes the printer.
    // The object that sets CUPS_SERVER must be declared before this one, so that the variable
    // still stands while the printer finishes.
    ~SystemPrinter() { printer->Finalize(); }
};

// A server of no printers at all: the default is the file printer.
struct NoPrintServer {
    // The CUPS client library takes its server from this variable, and a value starting with a
    // slash is a socket path. It overrides a server that the environment already names, so the
    // machine's own queues stay out of the test.
    NoPrintServer() { setenv("CUPS_SERVER", "/nonexistent/qv-no-server.sock", 1); }
    ~NoPrintServer() { unsetenv("CUPS_SERVER"); }
};

// Checks one print at three levels: the GDI calls made, the bytes the spooler finished, and what
// other tools see in the PDF.
TEST(Win32Printer, ACardPrintsThroughPenBrushAndPageCalls)
{
    NoPrintServer none;
    SystemPrinter system;
    QVPrinter& printer = *system.printer;
    std::string name;
    std::string list;
    ASSERT_TRUE(QVWin32ListPrinters(list));
    EXPECT_EQ(list, "PDF File");
    Scratch scratch;
    const std::string path = scratch.Path("card.pdf");
    printer.SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
    PrintedCard printed;
    std::string calls;
    {
        // The inner block ends the recording as soon as the print is done, with the text already
        // taken.
        RecordedCalls recorded;
        printer.PrintCard(*printed.card, nullptr);
        calls = TakeCalls();
    }
    EXPECT_EQ(ResultText(), "");
    // The filled rectangle: a null pen and the rectangle less one unit; the
    // frame: an inside-frame pen over the whole rectangle; the line: a
    // dashed pen starting in a gap.
    EXPECT_NE(calls.find("Rectangle(10, 10, 49, 39)"), std::string::npos) << calls;
    // The style joins the Win32 pen bits for geometric (0x10000), miter join (0x2000), flat cap
    // (0x200) and inside frame (6), matching the attributes the control sets.
    EXPECT_NE(calls.find("ExtCreatePen(0x12206, 1, 0000FF, [])"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Rectangle(60, 10, 100, 40)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("[0,1,3,1]"), std::string::npos) << calls;
    // Calls are recorded one to a line, so the newline also shows that nothing came between the
    // move and the line.
    EXPECT_NE(calls.find("MoveToEx(10, 80)\nLineTo(150, 80)"), std::string::npos) << calls;
    const size_t start = calls.find("StartDocW"), page = calls.find("StartPage"),
                 end = calls.find("EndPage"), finished = calls.find("EndDoc");
    EXPECT_TRUE(start < page && page < end && end < finished) << calls;
    // One card fills one page, so a second StartPage would be a page too many.
    EXPECT_EQ(calls.find("StartPage", page + 1), std::string::npos) << calls;

    // The document went to the file, as the spooler finished it.
    const std::string written = Slurp(path);
    ASSERT_GT(written.size(), 100u);
    // The buffer is as long as the file, so first the count and then the bytes have to agree.
    std::string taken(written.size(), '\0');
    EXPECT_EQ(QVWin32TakePrintedDocument(taken.data(), taken.size()), written.size());
    EXPECT_EQ(taken, written);
    const std::string info = Shell("/usr/bin/pdfinfo " + path);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    // The red rectangle is on the page: a sample in its middle at 72 dpi.
    const std::string pixels = Shell("/usr/bin/pdftoppm -r 72 -f 1 -l 1 -x 102 -y 102 -W 1 -H 1 "
                                     ""
        + path);
    // With no output name, pdftoppm writes a binary PPM to standard output: a header, then three
    // bytes for each pixel. For a single pixel the last three bytes are its red, green and blue.
    ASSERT_GE(pixels.size(), 3u);
    EXPECT_EQ(pixels.substr(pixels.size() - 3), std::string("\xFF\0\0", 3));
}

// A card showing a picture decoded from JPEG data, at its size or scaled
// by its descriptor.
class JpegControl : public QVControl {
public:
    JpegControl(std::vector<uint8_t> jpeg, float scale)
        : m_jpeg(std::move(jpeg))
        , m_scale(scale)
    {
    }
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        // The pixels are one flat colour rather than the decoded JPEG, because the test looks at
        // which call goes out and not at what the picture shows. The 96 in the raster is the row
        // length, 24 pixels of four bytes.
        std::vector<uint32_t> pixels(24 * 16, 0xFF20A040u);
        const QVGRaster raster { kQVGRasterFormatNoAlpha, 24, 16, 96, pixels.data() };
        QVImageDescriptor descriptor {};
        // Without an image nothing is drawn, and the test then fails for want of the expected
        // call.
        if (!QVGImageCreateWithRaster(raster, descriptor.image)) return;
        if (m_scale != 1) {
            descriptor.flags = kQVImageDescriptorHasTransform;
            descriptor.transform = QVGAffineTransformMakeScale(m_scale, m_scale);
        }
        descriptor.compressed_kind = kQVImageCompressedJPEG;
        // The descriptor only points at the control's own bytes, which outlast the call to
        // DrawImage.
        descriptor.compressed_data = m_jpeg.data();
        descriptor.compressed_size = uint32_t(m_jpeg.size());
        // At scale 2 the drawn size becomes 48 by 32, the size the expected calls name, while the
        // source there stays 24 x 16.
        context.DrawImage(descriptor, 0, 0, uint16_t(24 * m_scale), uint16_t(16 * m_scale), 20, 30);
        QVGImageRelease(descriptor.image);
    }

private:
    std::vector<uint8_t> m_jpeg;
    float m_scale;
};

// The printer asks whether the JPEG check is supported, has the data checked, and then sends the
// compressed bytes unchanged. When the check is made to fail, the decoded pixels go out through
// StretchBlt instead. Both ways are tried at scale 1 and 2.
TEST(Win32Printer, JpegDataGoesOutAsItIsWhereThePrinterTakesItElseDecoded)
{
    NoPrintServer none;
    std::ifstream file(std::string(QV_PRINT_GOLDEN_DIR) + "/../../imaging/fuzz/jpeg-corpus/colour.jpg",
        std::ios::binary);
    const std::vector<uint8_t> jpeg(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A corpus file that could not be opened gives an empty vector, and the test stops here.
    ASSERT_FALSE(jpeg.empty());
    const std::string size = std::to_string(jpeg.size());
    // 4119 is the Win32 number of the CHECKJPEGFORMAT escape. With that name failing, already the
    // support query answers 0, so no check of the data is expected.
    const struct {
        const char* failing;
        float scale;
        std::vector<std::string> calls;
        bool kept;
    } cases[] = {
        { nullptr, 1,
            { "ExtEscape(QUERYESCSUPPORT, 4119) = 1",
                "ExtEscape(CHECKJPEGFORMAT, " + size + " bytes) = 1",
                "StretchDIBits(20, 30, 24, 16, 24 x 16, jpeg " + size + " bytes)" },
            true },
        { nullptr, 2, { "StretchDIBits(20, 30, 48, 32, 24 x 16, jpeg " + size + " bytes)" }, true },
        { "CHECKJPEGFORMAT", 1,
            { "ExtEscape(QUERYESCSUPPORT, 4119) = 0", "StretchBlt(20, 30, 24, 16, 24 x 16)" },
            false },
        { "CHECKJPEGFORMAT", 2, { "StretchBlt(20, 30, 48, 32, 24 x 16)" }, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.failing != nullptr ? test.failing : "JPEG taken") + " at "
            + std::to_string(test.scale));
        // Printer, folder and card are new for each case, so no earlier answer about JPEG support
        // can carry over.
        SystemPrinter system;
        Scratch scratch;
        const std::string path = scratch.Path("picture.pdf");
        system.printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
        PrintedCard printed;
        auto* picture = new JpegControl(jpeg, test.scale);
        picture->SetIdValue(printed.stack->NewObjectId());
        picture->SetRectValue({ 0, 0, 200, 200 });
        printed.stack->AddControl(picture);
        printed.card->AddObject(picture);
        const std::string calls = PrintFailing(*system.printer, *printed.card, test.failing);
        EXPECT_EQ(ResultText(), "");
        for (const std::string& call : test.calls)
            EXPECT_NE(calls.find(call + "\n"), std::string::npos) << call << "\n" << calls;
        // The listing names the encoding of each image in the PDF; jpeg there means the data went
        // in compressed and was not decoded on the way.
        const std::string images = Shell("/usr/bin/pdfimages -list " + path);
        EXPECT_EQ(images.find(" jpeg ") != std::string::npos, test.kept) << images;
    }
}

TEST(Win32Printer, SpoolerFailuresFailTheJobAndLeaveNoFile)
{
    NoPrintServer none;
    // A failed page abandons the document; a failed start or end has none
    // left to abandon.
    const struct {
        const char* call;
        bool aborted;
    } cases[] = {
        { "StartDocW", false },
        { "StartPage", true },
        { "EndPage", true },
        { "EndDoc", false },
    };
    PrintedCard printed;
    for (const auto& entry : cases) {
        SystemPrinter system;
        Scratch scratch;
        const std::string path = scratch.Path("failed.pdf");
        system.printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
        const std::string calls = PrintFailing(*system.printer, *printed.card, entry.call);
        // The user sees the same result whichever spooler call failed; only the AbortDoc below
        // tells the cases apart.
        EXPECT_EQ(ResultText(), "printing failed") << entry.call;
        EXPECT_EQ(calls.find("AbortDoc") != std::string::npos, entry.aborted) << entry.call;
        struct stat info;
        // The path lies in a new folder, so any file found there would have come from the failed
        // job.
        EXPECT_NE(stat(path.c_str(), &info), 0) << entry.call;
    }
}

// Four hundred squares: more marks than one block of the recording holds.
class ManySquaresControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        // The horizontal place wraps at 190 and the vertical one moves every second square, so no
        // two squares share a position: index 191 lands at 1, 95. The casts are needed because the
        // arithmetic yields int, which braces will not narrow.
        for (int16_t index = 0; index < 400; index++)
            context.FillRect({ int16_t(index % 190), int16_t(index / 2), 5, 5 }, QVShapeInset::kOnEdge);
    }
};

// Marks that find no room in the recording fail the job, which leaves no
// file, rather than print a page without them.
TEST(Win32Printer, AMarkThatCannotBeRecordedFailsTheJob)
{
    NoPrintServer none;
    PrintedCard printed;
    auto* squares = new ManySquaresControl;
    squares->SetIdValue(printed.stack->NewObjectId());
    squares->SetRectValue({ 0, 0, 200, 200 });
    printed.stack->AddControl(squares);
    printed.card->AddObject(squares);
    // 0 means no limit and runs first, which shows that the card prints when there is room; with
    // one block the same card must fail.
    for (const uint32_t limit : { 0u, 1u }) {
        SystemPrinter system;
        Scratch scratch;
        const std::string path = scratch.Path("squares.pdf");
        system.printer->SetDeviceOutput(kQVPrintDeviceOutputFile, path.c_str());
        QVPrintMarkArena::SetBlockLimit(limit);
        system.printer->PrintCard(*printed.card, nullptr);
        // The limit is set on the class and not on one printer, so it must be lifted here or later
        // printing would meet it too.
        QVPrintMarkArena::SetBlockLimit(0);
        EXPECT_EQ(ResultText(), limit != 0 ? "printing failed" : "") << limit;
        struct stat info;
        EXPECT_EQ(stat(path.c_str(), &info) == 0, limit == 0) << limit;
    }
}

// Goes through the public settings data rather than the printer's inside, and so covers encoding
// as well. Only the fixed part is copied out; a record too short for it comes back as zeros, which
// the callers' checks then refuse.
DEVMODEW StoredRecord(QVPrinter& printer)
{
    QVDataRef data = nullptr;
    EXPECT_TRUE(printer.GetDeviceSettings(data));
    std::string name;
    std::vector<uint8_t> record;
    EXPECT_TRUE(
        QVWin32PrinterDecodeSettings(QVDataGetBytePtr(data), QVDataGetLength(data), name, record));
    // The data can go now, because decoding has filled vectors of its own.
    QVValueRelease(data);
    DEVMODEW mode {};
    if (record.size() >= sizeof mode) std::memcpy(&mode, record.data(), sizeof mode);
    return mode;
}

TEST(Win32Printer, PaperSizesGoThroughTheSettingsRecord)
{
    NoPrintServer none;
    SystemPrinter system;
    QVPrinter& printer = *system.printer;
    // The default record names letter paper.
    EXPECT_EQ(printer.GetPageWidth(), 612);
    EXPECT_EQ(printer.GetPageHeight(), 792);
    DEVMODEW mode = StoredRecord(printer);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_LETTER);

    // A size no paper of the driver has goes as a custom width and length.
    printer.SetPageSize(600, 800);
    mode = StoredRecord(printer);
    EXPECT_EQ(mode.dmPaperSize, 0);
    // Custom sizes are in tenths of a millimetre: 600 points / 72 * 254 = 2116.7, rounded to 2117,
    // and 800 points give 2822.
    EXPECT_EQ(mode.dmPaperWidth, 2117);
    EXPECT_EQ(mode.dmPaperLength, 2822);
    // A driver heeds only the members whose bits are set in dmFields, so the width alone would
    // mean nothing.
    EXPECT_TRUE(mode.dmFields & DM_PAPERWIDTH);

    // A4 is the driver's own code, and the settings data brings it back.
    printer.SetPageSize(595, 842);
    printer.SetJobCopies(2);
    mode = StoredRecord(printer);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_A4);
    QVDataRef saved = nullptr;
    ASSERT_TRUE(printer.GetDeviceSettings(saved));
    // Paper and copies are changed before the restore, so that the A4 size and the two copies can
    // only come from the saved data.
    printer.SetPageSize(612, 792);
    printer.SetJobCopies(1);
    printer.SetDeviceSettings(saved);
    EXPECT_EQ(printer.GetPageWidth(), 595);
    EXPECT_EQ(printer.GetPageHeight(), 842);
    EXPECT_EQ(printer.GetJobCopies(), 2);
    QVValueRelease(saved);

    // Settings of a printer that is not there leave the current one.
    std::vector<uint8_t> record(sizeof(DEVMODEW) + 64, 0);
    // The sizes agree with the record's length, so the data decodes and only the unknown printer
    // name stands in its way.
    reinterpret_cast<DEVMODEW*>(record.data())->dmSize = sizeof(DEVMODEW);
    reinterpret_cast<DEVMODEW*>(record.data())->dmDriverExtra = 64;
    const std::string absent = QVWin32PrinterEncodeSettings("Gone", record.data(), record.size());
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVDataCreateWithBytes(
        reinterpret_cast<const uint8_t*>(absent.data()), uint32_t(absent.size()), &data));
    printer.SetDeviceSettings(data);
    QVValueRelease(data);
    QVStringRef chosen = nullptr;
    ASSERT_TRUE(printer.GetDeviceName(chosen));
    EXPECT_EQ(QVPrinterUtf8(chosen), "PDF File");
    QVValueRelease(chosen);
    // Still the A4 width restored above: the refused settings changed neither the printer nor its
    // paper.
    EXPECT_EQ(printer.GetPageWidth(), 595);
}

// A print server of its own in a scratch folder, on a socket there, with
// one queue whose back end copies each job to a file. It is stopped at the
// end, and ends by itself after two minutes whatever happens.
class PrivatePrintServer {
public:
    PrivatePrintServer()
    {
        // Each early return leaves the server not ready, and the destructor then clears up only
        // what was made.
        if (access("/usr/sbin/cupsd", X_OK) != 0 || access("/usr/sbin/lpadmin", X_OK) != 0) return;
        char folder[] = "/tmp/qv-cupsd-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        m_folder = folder;
        // mkdir makes one level at a time, so /bin has to come before the folders inside it.
        for (const char* sub : { "/root", "/spool", "/cache", "/state", "/log", "/bin",
                 "/bin/backend", "/bin/daemon", "/bin/filter", "/out" })
            mkdir((m_folder + sub).c_str(), 0755);
        // The mode given to mkdir is cut down by the umask, so it is set again here. The folder
        // must be open to all because the server runs its back end as another user, lp.
        chmod((m_folder + "/out").c_str(), 0777);
        // mkdtemp makes the folder for its owner alone, and lp could not pass through it to the
        // files below.
        chmod(m_folder.c_str(), 0755);
        // Called without arguments, a CUPS back end lists its devices; otherwise the first
        // argument is the job's number and the sixth, if given, its file. The copy is written
        // under a hidden name and then renamed, so whoever waits for job-1.pdf never sees half a
        // file.
        Write("/bin/backend/qvjobs",
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'file qvjobs \"Unknown\" \"Job files\"'; exit 0; fi\n"
            "dir=${DEVICE_URI#qvjobs:}\n"
            "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/.job-$1\"; else cat > \"$dir/.job-$1\"; "
            "fi\n"
            "chmod 644 \"$dir/.job-$1\" && mv \"$dir/.job-$1\" \"$dir/job-$1.pdf\"\n");
        // Write leaves every file at 0644, and the server has to be able to run this one.
        chmod((m_folder + "/bin/backend/qvjobs").c_str(), 0755);
        // ServerBin points into the scratch folder, so the system's helper programs are linked in
        // beside the test's own back end.
        Shell("ln -s /usr/lib/cups/daemon/* " + m_folder + "/bin/daemon/ 2>/dev/null");
        Write("/cups-files.conf",
            "ServerRoot " + m_folder + "/root\nRequestRoot " + m_folder + "/spool\nCacheDir "
                + m_folder + "/cache\nStateDir " + m_folder + "/state\nTempDir " + m_folder
                + "/spool\nServerBin " + m_folder + "/bin\nDataDir /usr/share/cups\nAccessLog "
                + m_folder + "/log/access_log\nErrorLog " + m_folder + "/log/error_log\nPageLog "
                + m_folder + "/log/page_log\nUser lp\nGroup lp\nFileDevice No\n");
        // The server listens on the socket alone and asks for no login, so lpadmin can add the
        // queue without a password.
        Write("/root/cupsd.conf",
            "Listen " + m_folder
                + "/cups.sock\nBrowsing Off\nWebInterface No\n"
                  "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                  "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
        // The cupsFilter2 line names no filter program, the dash, so a PDF reaches the back end
        // unchanged, as the byte comparison needs. The letter margins, 18 36 594 756, are what the
        // queue test expects as the printable area.
        Write("/queue.ppd",
            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
            "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"QVJOBS.PPD\"\n"
            "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \"Job Files\"\n"
            "*ShortNickName: \"Job Files\"\n*NickName: \"Job Files\"\n*PSVersion: \"(3010.000) "
            "0\"\n"
            "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
            "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n"
            "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
            "*DefaultPageSize: Letter\n"
            "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
            "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
            "*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"18 36 594 756\"\n"
            "*ImageableArea A4/A4: \"18 36 577 806\"\n*DefaultPaperDimension: Letter\n"
            "*PaperDimension Letter/US Letter: \"612 792\"\n*PaperDimension A4/A4: \"595 842\"\n");
        m_pid = fork();
        if (m_pid == 0) {
            // In a process group of its own, the server does not get signals sent to the test's
            // group, such as an interrupt from the terminal.
            setpgid(0, 0);
            // A pending alarm survives exec, so it still ends the server if the test dies before
            // its destructor runs.
            alarm(120);
            // With -f the server stays in the foreground and keeps this process number, which the
            // destructor needs for kill and waitpid.
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (m_folder + "/root/cupsd.conf").c_str(),
                "-s", (m_folder + "/cups-files.conf").c_str(), nullptr);
            // Reached only if exec fails. _exit skips the exit handlers and buffered output that
            // the child copied from the test process.
            _exit(127);
        }
        const std::string socket = m_folder + "/cups.sock";
        // Waits up to five seconds, 100 times 50 ms, for the socket, since lpadmin would find no
        // server before it exists.
        for (int tries = 0; tries < 100 && access(socket.c_str(), F_OK) != 0; tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Must come before lpadmin and lpstat: they inherit the variable and would otherwise talk
        // to the system's server.
        setenv("CUPS_SERVER", socket.c_str(), 1);
        Shell("/usr/sbin/lpadmin -p qvjobs -E -v qvjobs:" + m_folder + "/out -P " + m_folder
            + "/queue.ppd 2>&1");
        m_ready = Shell("/usr/bin/lpstat -p qvjobs 2>&1").find("qvjobs") != std::string::npos;
    }
    ~PrivatePrintServer()
    {
        unsetenv("CUPS_SERVER");
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Waits until the server is really gone, so that it no longer writes into the folder
            // being removed and leaves no zombie.
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty()) Shell("rm -rf " + m_folder);
    }

    bool Ready() const { return m_ready; }
    // The first job's bytes, waited for at most twenty seconds.
    std::string JobBytes() const
    {
        // A new server with an empty spool numbers its first job 1. If the file never comes, Slurp
        // answers an empty string and the comparison fails.
        const std::string path = m_folder + "/out/job-1.pdf";
        for (int tries = 0; tries < 400 && access(path.c_str(), F_OK) != 0; tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Slurp(path);
    }
    // The queue stays listed but turns new jobs away, so the failure appears on printing and not
    // on choosing the printer.
    void Refuse() const { Shell("/usr/sbin/cupsreject qvjobs 2>&1"); }

private:
    void Write(const char* name, const std::string& text)
    {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the mode changes. The name brings its own leading slash.
        std::ofstream(m_folder + name) << text;
        chmod((m_folder + name).c_str(), 0644);
    }

    std::string m_folder;
    pid_t m_pid { -1 };
    bool m_ready { false };
};

TEST(Win32PrinterQueue, AJobReachesThePrintServersQueueByteForByte)
{
    // Declared before the printer, so the server and its CUPS_SERVER setting outlive it.
    PrivatePrintServer server;
    if (!server.Ready()) GTEST_SKIP() << "no print server could be started";
    std::string list;
    ASSERT_TRUE(QVWin32ListPrinters(list));
    EXPECT_EQ(list, "qvjobs\nPDF File");

    SystemPrinter system;
    QVPrinter& printer = *system.printer;
    QVStringRef name = Text("qvjobs");
    printer.SetDeviceName(name);
    QVValueRelease(name);
    QVStringRef chosen = nullptr;
    ASSERT_TRUE(printer.GetDeviceName(chosen));
    EXPECT_EQ(QVPrinterUtf8(chosen), "qvjobs");
    QVValueRelease(chosen);
    // The queue's papers: letter first, its margins the printable area.
    EXPECT_EQ(printer.GetPageWidth(), 612);
    // PPD margins count from the bottom of the page and this rectangle from the top, so y is 792 -
    // 756 = 36.
    const QVRectangle printable = printer.GetDeviceRectangle();
    EXPECT_EQ(printable.x, 18);
    EXPECT_EQ(printable.y, 36);

    PrintedCard printed;
    printer.PrintCard(*printed.card, nullptr);
    ASSERT_EQ(ResultText(), "");
    const std::string arrived = server.JobBytes();
    // The document has to fit in this one mebibyte; the string is then cut to the count that was
    // taken.
    std::string sent(1 << 20, '\0');
    sent.resize(QVWin32TakePrintedDocument(sent.data(), sent.size()));
    // Rules out two empty strings passing as equal.
    ASSERT_GT(sent.size(), 100u);
    EXPECT_EQ(arrived, sent);

    // A queue that takes no jobs fails the end of the document.
    server.Refuse();
    printer.PrintCard(*printed.card, nullptr);
    EXPECT_EQ(ResultText(), "printing failed");
}

} // namespace
