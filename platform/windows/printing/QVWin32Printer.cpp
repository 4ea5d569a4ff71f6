// The system printer over the spooler: the chosen printer's name and
// settings record, the generic settings kept in step with the record, the
// printer-settings data, and jobs whose card areas are recorded and then
// drawn through the printer device context: shapes in plain colours as GDI
// calls, everything else rasterized and copied onto the page.

#include "QVWin32Printer.h"

#include "QVWin32Gdi.h"

#include "QVPrintMetaContext.h"
#include "QVPrinter.h"
#include "QVWin32Screen.h"

#include "QVFont.h"
#include "QVGraphics.h"
#include "QVGraphicsContext.h"
#include "QVGraphicsLayer.h"
#include "QVStackList.h"

#include "QVData.h"
#include "QVDialogReplies.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include "windows.h"
#include "wingdi.h"
#include "winspool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Settings-record lengths (tenths of a millimetre) and points.
int32_t PointsOfTenths(int32_t tenths)
{
    // An inch is 254 tenths of a millimetre or 72 points, and adding 127, half the divisor, rounds
    // positive lengths to the nearest point: 2100 gives 151327 / 254 = 595, and 2970 gives 842.
    return (tenths * 72 + 127) / 254;
}

// The inverse of PointsOfTenths, rounded the same way by half of 72. A round trip can lose a
// tenth, since a point is the coarser unit: 2100 becomes 595 points, and 595 points become 2099.
int32_t TenthsOfPoints(int32_t points)
{
    return (points * 254 + 36) / 72;
}

// Turns UTF-8 into UTF-16 for the wide system calls. The lead byte tells how many continuation
// bytes follow. The input is expected to be well formed, as the bytes are not validated, but a
// sequence cut off at the end stops there and reads nothing beyond it.
std::u16string Wide(const std::string& text)
{
    std::u16string wide;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = at + text.size();
    while (at < end) {
        uint32_t code = *at++;
        int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        // Keeps the payload bits of the lead byte: five for one following byte, four for two,
        // three for three.
        if (more != 0) code &= 0x3F >> more;
        for (; more > 0 && at < end; more--)
            code = code << 6 | (*at++ & 0x3F);
        if (code >= 0x10000) {
            // Codes above the 16-bit range become a surrogate pair: 0x1F600 less 0x10000 is
            // 0xF600, which gives 0xD83D and 0xDE00.
            code -= 0x10000;
            wide += char16_t(0xD800 + (code >> 10));
            wide += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            wide += char16_t(code);
        }
    }
    return wide;
}

// The text must not be null and must end in a zero, which the length count looks for. The
// conversion goes through a temporary string value that is released here; if it can't be created
// the result is empty.
std::string Narrow(const char16_t* text)
{
    QVStringRef string = nullptr;
    size_t length = 0;
    while (text[length] != 0)
        length++;
    if (!QVStringCreateWithChars(text, uint32_t(length), &string)) return {};
    std::string utf8 = QVPrinterUtf8(string);
    QVValueRelease(string);
    return utf8;
}

// Gives a view into the vector's own bytes, not a copy, so it must be fetched again after the
// vector is resized or replaced. Null when the bytes are too few for the fixed part of the record.
DEVMODEW* Record(std::vector<uint8_t>& bytes)
{
    return bytes.size() >= sizeof(DEVMODEW) ? reinterpret_cast<DEVMODEW*>(bytes.data()) : nullptr;
}

// The driver's settings record for the printer, merged with a record.
std::vector<uint8_t> CreateSettings(const std::string& name, const std::vector<uint8_t>* merge)
{
    std::u16string wide = Wide(name);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults { nullptr, nullptr, PRINTER_ACCESS_USE };
    if (!OpenPrinterW(wide.data(), &printer, &defaults)) return {};
    std::vector<uint8_t> record;
    // With no buffers and mode 0 the call returns the bytes needed, which include the driver's
    // private data after the DEVMODEW. A negative result means failure and leaves the record
    // empty.
    const LONG size = DocumentPropertiesW(nullptr, printer, wide.data(), nullptr, nullptr, 0);
    if (size >= LONG(sizeof(DEVMODEW))) {
        record.resize(size_t(size));
        std::vector<uint8_t> input;
        // The driver takes its input through a non-const pointer, so it gets a copy and the
        // caller's record, which may be the printer's current one, stays as it was.
        if (merge != nullptr) input = *merge;
        const DWORD mode = DM_OUT_BUFFER | (merge != nullptr ? DM_IN_BUFFER : 0);
        if (DocumentPropertiesW(nullptr, printer, wide.data(),
                reinterpret_cast<DEVMODEW*>(record.data()),
                merge != nullptr ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr, mode)
            < 0)
            record.clear();
    }
    ClosePrinter(printer);
    // A record that names no paper is given the paper code 0. AdoptPlatformSettings reads 0 as no
    // code and goes by the record's width and length instead.
    if (DEVMODEW* made = Record(record); made != nullptr && (made->dmFields & DM_PAPERSIZE) == 0) {
        made->dmFields |= DM_PAPERSIZE;
        made->dmPaperSize = 0;
    }
    return record;
}

// The driver's paper codes and their sizes in tenths of a millimetre.
void DriverPapers(const std::string& name, const DEVMODEW* record, std::vector<WORD>& r_codes,
    std::vector<POINT>& r_sizes)
{
    const std::u16string wide = Wide(name);
    // With no output buffer the call returns the number of papers, or -1 on failure, which the max
    // below turns into empty lists.
    const int count = DeviceCapabilitiesW(wide.c_str(), nullptr, DC_PAPERS, nullptr, record);
    r_codes.assign(size_t(std::max(count, 0)), 0);
    r_sizes.assign(size_t(std::max(count, 0)), POINT { 0, 0 });
    if (count <= 0) return;
    // Both queries list the papers in the same order, so one index gives a paper's code and its
    // size.
    DeviceCapabilitiesW(
        wide.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(r_codes.data()), record);
    DeviceCapabilitiesW(
        wide.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(r_sizes.data()), record);
}

// Leaves the width and height untouched when the driver doesn't list the code;
// AdoptPlatformSettings relies on this to keep the values it set beforehand.
bool PaperSizeOfCode(const std::string& name, const DEVMODEW* record, short code, int32_t& r_width,
    int32_t& r_height)
{
    std::vector<WORD> codes;
    std::vector<POINT> sizes;
    DriverPapers(name, record, codes, sizes);
    for (size_t index = 0; index < codes.size(); index++)
        if (codes[index] == WORD(code)) {
            r_width = PointsOfTenths(sizes[index].x);
            r_height = PointsOfTenths(sizes[index].y);
            return true;
        }
    return false;
}

// Compares in whole points because the page size is kept in points; 595 by 842 thus finds a paper
// of 2100 by 2970 tenths. Width and height are not swapped to find a match. The first match wins,
// and 0 means that the driver lists none.
short PaperCodeOfSize(
    const std::string& name, const DEVMODEW* record, int32_t width, int32_t height)
{
    std::vector<WORD> codes;
    std::vector<POINT> sizes;
    DriverPapers(name, record, codes, sizes);
    for (size_t index = 0; index < codes.size(); index++)
        if (PointsOfTenths(sizes[index].x) == width && PointsOfTenths(sizes[index].y) == height)
            return short(codes[index]);
    return 0;
}

// Asks the driver about its abilities one by one. A failed query returns -1, so the comparisons
// count it as a missing feature. Copies is compared with 1 because that query returns the largest
// number of copies, which is 1 for a printer that can't repeat pages itself.
uint32_t GetFeatures(const std::string& name, const DEVMODEW* record)
{
    const std::u16string wide = Wide(name);
    uint32_t features = 0;
    if (DeviceCapabilitiesW(wide.c_str(), nullptr, DC_COPIES, nullptr, record) > 1)
        features |= kQVPrinterFeatureCopies;
    if (DeviceCapabilitiesW(wide.c_str(), nullptr, DC_COLLATE, nullptr, record) > 0)
        features |= kQVPrinterFeatureCollate;
    if (DeviceCapabilitiesW(wide.c_str(), nullptr, DC_DUPLEX, nullptr, record) > 0)
        features |= kQVPrinterFeatureDuplex;
    if (DeviceCapabilitiesW(wide.c_str(), nullptr, DC_COLORDEVICE, nullptr, record) > 0)
        features |= kQVPrinterFeatureColor;
    return features;
}

// The printable area in points, at the record's scale.
QVRectangle GetPrintableRect(const std::string& name, const DEVMODEW* record)
{
    const std::u16string wide = Wide(name);
    // An information context is enough here: it answers questions about the device and can't be
    // drawn on.
    HDC context = CreateICW(nullptr, wide.c_str(), nullptr, record);
    if (context == nullptr) return { 0, 0, 0, 0 };
    // The scale is a percentage and part of the divisor below, so a missing or zero scale becomes
    // 100.
    const int64_t scale = record != nullptr && record->dmScale != 0 ? record->dmScale : 100;
    const int64_t dpi_x = GetDeviceCaps(context, LOGPIXELSX);
    const int64_t dpi_y = GetDeviceCaps(context, LOGPIXELSY);
    QVRectangle rect { 0, 0, 0, 0 };
    if (dpi_x != 0 && dpi_y != 0) {
        // Pixels become points by 72 / dpi, and the division by scale / 100 turns 72 into 7200. At
        // 600 dpi, 4800 pixels are 576 points at scale 100 and 1152 at scale 50, where the page
        // holds twice as much.
        rect.x = int16_t(GetDeviceCaps(context, PHYSICALOFFSETX) * 7200 / (dpi_x * scale));
        rect.y = int16_t(GetDeviceCaps(context, PHYSICALOFFSETY) * 7200 / (dpi_y * scale));
        rect.width = uint16_t(GetDeviceCaps(context, HORZRES) * 7200 / (dpi_x * scale));
        rect.height = uint16_t(GetDeviceCaps(context, VERTRES) * 7200 / (dpi_y * scale));
    }
    DeleteDC(context);
    return rect;
}

std::string DefaultPrinterName()
{
    DWORD size = 0;
    // The first call fails by design and reports the length needed, counting the closing zero. A
    // length of 0 means there is no default printer. Narrow then stops at that zero, so it doesn't
    // end up in the name.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::u16string name(size, u'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return {};
    return Narrow(name.c_str());
}

// Succeeds only when the handle yields a complete LOGFONTW. CanRenderMark and RenderText both ask
// here, so a font refused by one is refused by the other.
bool LogicalFont(QVFont* font, LOGFONTW& r_logical)
{
    void* handle = font != nullptr ? QVFontGetPlatformHandle(font) : nullptr;
    return handle != nullptr
        && GetObjectW(handle, sizeof r_logical, &r_logical) == int(sizeof r_logical);
}

// Keeps the high byte of the 16-bit components: 0xFFFF becomes 255 and 0x80FF becomes 128.
COLORREF ColorOf(const QVColor& color)
{
    return RGB(color.red >> 8, color.green >> 8, color.blue >> 8);
}

// One printed area: the marks a card records, drawn through the printer
// device context with the area's card rectangle mapped onto its page
// rectangle.
class Win32AreaContext final : public QVPrintMetaContext {
public:
    // The device context is borrowed: it belongs to the printer, outlives the area and is not
    // deleted here.
    Win32AreaContext(HDC context, const QVRectangle& clip)
        : QVPrintMetaContext(clip)
        , m_context(context)
    {
    }

    // Sets up the mapping from card coordinates to printer pixels, then plays the recorded marks.
    // The drawing methods below pass card coordinates straight to GDI and depend on this mapping.
    // An area is mapped afresh, so nothing carries over from the one before.
    void Render(const QVPrintRect& source, const QVPrintRect& page)
    {
        const int dpi_x = GetDeviceCaps(m_context, LOGPIXELSX);
        const int dpi_y = GetDeviceCaps(m_context, LOGPIXELSY);
        const int offset_x = GetDeviceCaps(m_context, PHYSICALOFFSETX);
        const int offset_y = GetDeviceCaps(m_context, PHYSICALOFFSETY);
        // The edges are rounded down one by one, not as a position plus a size, so two areas that
        // share an edge on the page meet at the same pixel with no gap or overlap.
        const int left = int(std::floor(page.left * dpi_x / 72));
        const int top = int(std::floor(page.top * dpi_y / 72));
        const int right = int(std::floor(page.right * dpi_x / 72));
        const int bottom = int(std::floor(page.bottom * dpi_y / 72));
        const int l = int(std::floor(source.left)), t = int(std::floor(source.top));
        const int r = int(std::floor(source.right)), b = int(std::floor(source.bottom));
        // The extents have effect only in a mapping mode that lets them be set, so the mode comes
        // first.
        SetMapMode(m_context, MM_ANISOTROPIC);
        SetWindowOrgEx(m_context, l, t, nullptr);
        SetWindowExtEx(m_context, r - l, b - t, nullptr);
        // Page positions count from the paper's corner, but device pixel 0 is the corner of the
        // printable area. At 600 dpi a left edge of 72 points is pixel 600, and with a physical
        // offset of 100 it goes to 500.
        SetViewportOrgEx(m_context, left - offset_x, top - offset_y, nullptr);
        SetViewportExtEx(m_context, right - left, bottom - top, nullptr);
        Execute();
    }

    // Lines, polygons, rectangles, round rectangles and arcs in plain
    // colours, and images that are only moved and scaled, go to GDI.
    bool CanRenderMark(const QVPrintMark* mark) override
    {
        switch (mark->kind) {
        // Accepted so that it counts as handled; RenderMark then returns without drawing anything
        // for it.
        case kQVPrintMarkLink:
            return true;
        case kQVPrintMarkImage: {
            // A nine-slice image is cut into pieces by the screen's drawing.
            const QVImageDescriptor& descriptor
                = static_cast<const QVPrintImageMark*>(mark)->descriptor;
            // A non-zero b or c rotates or shears the image, while the GDI stretch calls fill
            // upright rectangles only.
            const bool skewed = (descriptor.flags & kQVImageDescriptorHasTransform) != 0
                && (descriptor.transform.b != 0 || descriptor.transform.c != 0);
            return !skewed && (descriptor.flags & kQVImageDescriptorHasCentre) == 0;
        }
        case kQVPrintMarkText: {
            // RenderText makes one plain TextOutW call with a transparent background, so text with
            // a background of its own, text that isn't plain, or a font without a GDI description
            // can't go that way.
            const auto* text = static_cast<const QVPrintTextMark*>(mark);
            LOGFONTW logical {};
            if (text->background != nullptr || !QVPrintTextIsPlain(text->characters, text->length)
                || !LogicalFont(text->font, logical))
                return false;
            break;
        }
        case kQVPrintMarkLine:
        case kQVPrintMarkRectangle:
        case kQVPrintMarkRoundRectangle:
        case kQVPrintMarkArc:
            break;
        case kQVPrintMarkPolygon:
            // A single point makes no line, and RenderMark takes the first point of a closed
            // polygon without checking that there is one.
            if (static_cast<const QVPrintPolygonMark*>(mark)->count < 2) return false;
            break;
        default:
            return false;
        }
        // Reached by the kinds that left the switch with a break: RenderMark draws them in the one
        // colour of the fill, so the fill must be solid. Links and images have returned already.
        return QVPrintFillIsSolid(mark->fill);
    }

    void RenderMark(const QVPrintMark* mark) override
    {
        if (mark->kind == kQVPrintMarkLink) return;
        if (mark->kind == kQVPrintMarkText) {
            RenderText(*static_cast<const QVPrintTextMark*>(mark));
            return;
        }
        // The clip is set for one mark and removed again on each way out below, so that it can't
        // cut off the next mark. Text has returned by now, as RenderText does its own clipping.
        ClipTo(mark->clip);
        if (mark->kind == kQVPrintMarkImage) {
            RenderImage(*static_cast<const QVPrintImageMark*>(mark));
            SelectClipRgn(m_context, nullptr);
            return;
        }

        // With a stroke the shape is outlined, without one it is filled. The colour comes from the
        // fill in both cases.
        const QVPrintStrokeRecord* stroke = mark->stroke;
        const COLORREF color = ColorOf(mark->fill->color);
        HPEN pen = nullptr;
        HBRUSH brush = nullptr;
        HGDIOBJ old_pen = nullptr, old_brush = nullptr;
        // Tells whether the rectangle has to be shrunk by hand further down. It stays true for
        // fills and dashed outlines; for an undashed outline the pen's inside-frame style is what
        // keeps the line within the bounds.
        bool inset_adjusted = true;
        if (stroke != nullptr) {
            // Joins, end caps, widths in card units and dash arrays are features of geometric
            // pens; a cosmetic pen has none of them.
            DWORD style = PS_GEOMETRIC;
            DWORD width = stroke->width;
            const uint16_t inset = InsetWidth(mark);
            // Width 0 still has to show, so it is drawn one card unit wide with flat caps and
            // mitred corners, whatever the stroke's own cap and join.
            if (width == 0) {
                style |= PS_ENDCAP_FLAT | PS_JOIN_MITER | PS_INSIDEFRAME;
                width = 1;
            } else {
                style |= stroke->join == 1 ? PS_JOIN_MITER
                    : stroke->join == 2    ? PS_JOIN_BEVEL
                                           : PS_JOIN_ROUND;
                // Bits 2 and 3 are masked out before the comparison, so a cap of 5 counts as 1 and
                // gives a flat end, and 7 counts as 3 and gives a square one.
                const uint16_t cap = stroke->cap & ~uint16_t(0x0C);
                style |= cap == 1 ? PS_ENDCAP_FLAT : cap == 3 ? PS_ENDCAP_SQUARE : PS_ENDCAP_ROUND;
                if (width < 2 || inset != 0) style |= PS_INSIDEFRAME;
            }
            inset_adjusted = false;
            std::vector<uint32_t> dashes;
            if (stroke->style == kQVLineStyleDashed && stroke->dash_count != 0)
                dashes = QVWin32PrintDashPattern(
                    stroke->dash_offset, stroke->dashes, stroke->dash_count);
            std::vector<DWORD> styles(dashes.begin(), dashes.end());
            if (!styles.empty()) {
                // The pen styles are numbers in the same low bits, not separate flags:
                // PS_INSIDEFRAME is 6 and PS_USERSTYLE 7, so the OR yields a user style whether or
                // not the other was set. The pen then no longer keeps itself inside the frame,
                // hence the adjustment by hand.
                style |= PS_USERSTYLE;
                inset_adjusted = true;
            }
            const LOGBRUSH pen_brush { BS_SOLID, color, 0 };
            // ExtCreatePen takes a style array only with PS_USERSTYLE; otherwise the count must be
            // 0 and the pointer null.
            pen = ExtCreatePen(style, width, &pen_brush, DWORD(styles.size()),
                styles.empty() ? nullptr : styles.data());
            old_pen = SelectObject(m_context, pen);
            // Rectangle, RoundRect and the like fill as well as outline. The null brush leaves
            // only the outline here, as the null pen leaves only the inside in the other branch.
            // Stock objects are not to be deleted, so they are kept out of brush and pen.
            old_brush = SelectObject(m_context, GetStockObject(NULL_BRUSH));
        } else {
            brush = CreateSolidBrush(color);
            old_brush = SelectObject(m_context, brush);
            old_pen = SelectObject(m_context, GetStockObject(NULL_PEN));
        }

        switch (mark->kind) {
        case kQVPrintMarkLine: {
            const auto* line = static_cast<const QVPrintLineMark*>(mark);
            MoveToEx(m_context, line->x1, line->y1, nullptr);
            LineTo(m_context, line->x2, line->y2);
            break;
        }
        case kQVPrintMarkPolygon: {
            const auto* polygon = static_cast<const QVPrintPolygonMark*>(mark);
            std::vector<POINT> points(polygon->count);
            for (uint16_t index = 0; index < polygon->count; index++)
                points[index] = { polygon->points[index].x, polygon->points[index].y };
            if (stroke != nullptr) {
                // Polyline leaves the figure open, so a closed outline repeats its first point at
                // the end. Polygon joins the last point to the first by itself.
                if (polygon->closed) points.push_back(points.front());
                Polyline(m_context, points.data(), int(points.size()));
            } else {
                Polygon(m_context, points.data(), int(points.size()));
            }
            break;
        }
        case kQVPrintMarkRectangle:
        case kQVPrintMarkRoundRectangle:
        case kQVPrintMarkArc: {
            QVRectangle shape = mark->kind == kQVPrintMarkRectangle
                ? static_cast<const QVPrintRectangleMark*>(mark)->rect
                : mark->kind == kQVPrintMarkRoundRectangle
                ? static_cast<const QVPrintRoundRectangleMark*>(mark)->rect
                : static_cast<const QVPrintArcMark*>(mark)->rect;
            LONG x = shape.x, y = shape.y, width = shape.width, height = shape.height;
            if (inset_adjusted) {
                // An even inset (none included) grows to the odd one the
                // frame is centred on.
                const LONG inset = InsetWidth(mark) | 1;
                // With no inset, 100 by 50 at 10, 10 stays at 10, 10 and becomes 99 by 49. With an
                // inset of 4, taken as 5, it moves to 12, 12 and becomes 95 by 45.
                x += inset / 2, y += inset / 2;
                width -= inset, height -= inset;
            }
            if (mark->kind == kQVPrintMarkRectangle) {
                Rectangle(m_context, x, y, x + width, y + height);
            } else if (mark->kind == kQVPrintMarkRoundRectangle) {
                // RoundRect takes the full width and height of the corner ellipse, so corner_size
                // acts as a diameter: 20 rounds the corners with a radius of 10.
                const int corner = static_cast<const QVPrintRoundRectangleMark*>(mark)->corner_size;
                RoundRect(m_context, x, y, x + width, y + height, corner, corner);
            } else {
                RenderArc(*static_cast<const QVPrintArcMark*>(mark), stroke != nullptr, x, y, width,
                    height);
            }
            break;
        }
        default:
            break;
        }

        // The former objects go back in first, because GDI doesn't properly delete a pen or brush
        // that is still selected into a device context.
        SelectObject(m_context, old_pen);
        SelectObject(m_context, old_brush);
        if (pen != nullptr) DeleteObject(pen);
        if (brush != nullptr) DeleteObject(brush);
        SelectClipRgn(m_context, nullptr);
    }

    // The card rectangle, in device units, as the clip region.
    void ClipTo(const QVRectangle& rect)
    {
        POINT corners[2]
            = { { rect.x, rect.y }, { rect.x + rect.width, rect.y + rect.height } };
        // Clip regions are in device units and ignore the mapping, so the corners are converted
        // first.
        LPtoDP(m_context, corners, 2);
        HRGN clip = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        SelectClipRgn(m_context, clip);
        // Selecting a clip region copies it, so the handle can go at once.
        DeleteObject(clip);
    }

    // The image with its origin at the destination less the source offset
    // (the clip keeps it to the destination), at its size through its
    // transform and pixel density. JPEG data the printer says it can use
    // goes out as it is; otherwise the decoded bitmap is stretched there.
    void RenderImage(const QVPrintImageMark& mark)
    {
        const QVImageDescriptor& descriptor = mark.descriptor;
        if (descriptor.image == nullptr) return;
        const int image_width = int(QVGImageGetWidth(descriptor.image));
        const int image_height = int(QVGImageGetHeight(descriptor.image));
        const float origin_x = float(mark.dx - mark.sx), origin_y = float(mark.dy - mark.sy);
        // A density of 0 stands for one that was not given. Pixels are divided by the density, so
        // an image 200 pixels wide at density 2 covers 100 card units.
        const float scale_x = descriptor.scale_x == 0 ? 1.0f : descriptor.scale_x;
        const float scale_y = descriptor.scale_y == 0 ? 1.0f : descriptor.scale_y;
        QVGPoint near { 0, 0 };
        QVGPoint far { image_width / scale_x, image_height / scale_y };
        // Two opposite corners describe the result fully, since CanRenderMark has refused
        // transforms that rotate or shear. A transform that flips an axis makes the width or
        // height negative, and the stretch calls then mirror the image.
        if ((descriptor.flags & kQVImageDescriptorHasTransform) != 0) {
            near = QVGPointApplyAffineTransform(near, descriptor.transform);
            far = QVGPointApplyAffineTransform(far, descriptor.transform);
        }
        const int x = int(origin_x + near.x), y = int(origin_y + near.y);
        const int width = int(far.x - near.x), height = int(far.y - near.y);
        if (descriptor.compressed_kind == kQVImageCompressedJPEG
            && descriptor.compressed_data != nullptr && descriptor.compressed_size != 0
            && JpegUsable(descriptor.compressed_data, descriptor.compressed_size)) {
            BITMAPINFO info {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = image_width;
            info.bmiHeader.biHeight = -image_height;
            info.bmiHeader.biPlanes = 1;
            // The bit count stays 0 from the initialisation, as BI_JPEG requires: the depth is
            // given by the JPEG data itself.
            info.bmiHeader.biCompression = BI_JPEG;
            info.bmiHeader.biSizeImage = descriptor.compressed_size;
            // A result of 0 or less means that the printer drew nothing, and the decoded bitmap
            // below is used after all.
            if (StretchDIBits(m_context, x, y, width, height, 0, 0, image_width, image_height,
                    descriptor.compressed_data, &info, DIB_RGB_COLORS, SRCCOPY)
                > 0)
                return;
        }
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP color = nullptr, mask = nullptr;
        if (memory != nullptr && QVWin32ImageToDIBSections(memory, descriptor.image, color, mask)) {
            HGDIOBJ previous = SelectObject(memory, color);
            StretchBlt(m_context, x, y, width, height, memory, 0, 0, image_width, image_height,
                SRCCOPY);
            // The bitmap must leave the memory context before it can be deleted.
            SelectObject(memory, previous);
        }
        // The handles are tested one by one, so whatever was made is freed even when a step above
        // failed.
        if (color != nullptr) DeleteObject(color);
        if (mask != nullptr) DeleteObject(mask);
        if (memory != nullptr) DeleteDC(memory);
    }

    // Whether the printer takes the JPEG data as it is.
    bool JpegUsable(const void* data, uint32_t size)
    {
        const int escape = CHECKJPEGFORMAT;
        // Asks first whether the driver knows the JPEG check at all, since an unsupported escape
        // can't give an answer about the data.
        if (ExtEscape(m_context, QUERYESCSUPPORT, sizeof escape,
                reinterpret_cast<LPCSTR>(&escape), 0, nullptr)
            <= 0)
            return false;
        DWORD usable = 0;
        return ExtEscape(m_context, CHECKJPEGFORMAT, int(size), static_cast<LPCSTR>(data),
                   sizeof usable, reinterpret_cast<LPSTR>(&usable))
            > 0
            && usable == 1;
    }

    // The text at its baseline in a printer font of its size: the platform
    // font's description with the card's size as the em height.
    void RenderText(const QVPrintTextMark& text)
    {
        LOGFONTW logical {};
        if (!LogicalFont(text.font, logical)) return;
        ClipTo(text.clip);
        // A negative height asks GDI to match the em height; a positive one would be the cell
        // height with the internal leading, and the letters would come out smaller. The value is
        // in card units and scaled by the area's mapping.
        logical.lfHeight = -LONG(QVFontGetSize(text.font));
        HFONT font = CreateFontIndirectW(&logical);
        HGDIOBJ old_font = SelectObject(m_context, font);
        SetTextColor(m_context, ColorOf(text.fill->color));
        // In the default opaque mode GDI would paint a box in the background colour behind the
        // letters.
        SetBkMode(m_context, TRANSPARENT);
        TextOutW(
            m_context, text.x, text.y, reinterpret_cast<LPCWSTR>(text.characters), text.length);
        SelectObject(m_context, old_font);
        DeleteObject(font);
        SelectClipRgn(m_context, nullptr);
    }

    // The three framed kinds each hold the inset in a field of their own. Lines and polygons have
    // none and report 0, which lets RenderMark ask before it knows the kind.
    static uint16_t InsetWidth(const QVPrintMark* mark)
    {
        switch (mark->kind) {
        case kQVPrintMarkRectangle:
            return static_cast<const QVPrintRectangleMark*>(mark)->inset_width;
        case kQVPrintMarkRoundRectangle:
            return static_cast<const QVPrintRoundRectangleMark*>(mark)->inset_width;
        case kQVPrintMarkArc:
            return static_cast<const QVPrintArcMark*>(mark)->inset_width;
        default:
            return 0;
        }
    }

    // A pie when filled, an arc when stroked; a closed stroked arc gets its
    // two radii.
    void RenderArc(const QVPrintArcMark& arc, bool stroked, LONG x, LONG y, LONG width, LONG height)
    {
        const int32_t start = arc.start, end = int32_t(arc.start) + arc.angle;
        QVWin32DrawArc(m_context, !stroked, x, y, x + width, y + height, start, end);
        // A pie already has its two sides, an open arc wants none, and a sweep of 0 has no sides
        // to draw.
        if (!stroked || (arc.flags & kQVPrintArcClosed) == 0 || start == end) return;
        const double cx = x + width / 2.0, cy = y + height / 2.0;
        const auto point = [&](int32_t degrees) {
            const double radians = degrees * M_PI / 180;
            // The sine is subtracted because y grows downwards while the angles run
            // counter-clockwise: 0 degrees is the right end of the oval and 90 degrees the top.
            return POINT { LONG(cx + std::cos(radians) * width / 2),
                LONG(cy - std::sin(radians) * height / 2) };
        };
        const POINT from = point(start), to = point(end);
        // One line runs from the arc's start through the centre to its end, using the pen that
        // RenderMark has selected.
        MoveToEx(m_context, from.x, from.y, nullptr);
        LineTo(m_context, LONG(cx), LONG(cy));
        LineTo(m_context, to.x, to.y);
    }

    // Rasterized at four times the card's resolution (less for a raster too
    // large for that), on white, as the page under it is.
    bool BeginRaster(const QVRectangle& bounds, QVContext*& r_context) override
    {
        r_context = nullptr;
        m_rasterBounds = bounds;
        m_rasterScale = QVPrintRasterScale(bounds);
        // A scale of 0 means that no raster can be made for these bounds. r_context was cleared at
        // the start, so it is null on this and the other failures.
        if (m_rasterScale == 0) return false;
        const uint32_t width = uint32_t(bounds.width) * m_rasterScale;
        const uint32_t height = uint32_t(bounds.height) * m_rasterScale;
        m_pixels.assign(size_t(width) * height, 0xFFFFFFFFu);
        QVGContext* gcontext = nullptr;
        if (!QVGContextCreateWithPixels(
                width, height, width * 4, m_pixels.data(), kQVGHasAlpha, gcontext))
            return false;
        // Scaling before translating puts the bounds' corner at pixel 0. With bounds starting at
        // 10 and a scale of 4, card position 12 lands at (12 - 10) * 4 = pixel 8.
        QVGContextScale(gcontext, float(m_rasterScale), float(m_rasterScale));
        QVGContextTranslate(gcontext, -bounds.x, -bounds.y);
        m_raster = QVGraphicsContext::Create(gcontext);
        QVGContextRelease(gcontext);
        if (m_raster == nullptr) return false;
        // The caller gets a plain pointer, while m_raster stays the owner. It must not be used
        // after EndRaster, which destroys the context.
        r_context = m_raster.get();
        return true;
    }

    void EndRaster() override
    {
        if (m_raster == nullptr) return;
        // The context draws into m_pixels, so it is finished with before the pixels are read and
        // then cleared.
        m_raster.reset();
        const int width = int(m_rasterBounds.width * m_rasterScale);
        const int height = int(m_rasterBounds.height * m_rasterScale);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height marks the rows as running from top to bottom, the order in which the
        // raster holds them; a positive one would print it upside down.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The target is the bounds in card units, the source the enlarged raster: at scale 4,
        // bounds of 100 by 50 receive 400 by 200 pixels. The mapping set by Render takes them to
        // printer pixels.
        StretchDIBits(m_context, m_rasterBounds.x, m_rasterBounds.y, m_rasterBounds.width,
            m_rasterBounds.height, 0, 0, width, height, m_pixels.data(), &info, DIB_RGB_COLORS,
            SRCCOPY);
        m_pixels.clear();
    }

private:
    HDC m_context;
    QVRectangle m_rasterBounds {};
    uint32_t m_rasterScale = 4;
    // Declared before m_raster on purpose or not, the order matters: members are destroyed in
    // reverse, so the context goes before the pixels it draws into.
    std::vector<uint32_t> m_pixels;
    std::unique_ptr<QVGraphicsContext> m_raster;
};

// One print job on the printer's device context. Start opens the document, BeginArea and EndArea
// draw on the current page, NextPage closes it and Finish ends the job. A null m_context marks a
// job that is over: the page and area calls then do nothing and report success, and Finish tells a
// recorded error from a cancelled job.
class Win32PrintDevice final : public QVPrintDevice {
public:
    explicit Win32PrintDevice(HDC context)
        : m_context(context)
    {
    }

    QVPrintDeviceResult Start(const std::string& job_name, const std::string& output)
    {
        const std::u16string name = Wide(job_name);
        const std::u16string location = Wide(output);
        DOCINFOW info { sizeof(DOCINFOW), name.c_str(), location.c_str(), nullptr, 0 };
        if (StartDocW(m_context, &info) > 0) {
            m_pageStarted = false;
            return kQVPrintDeviceResultDone;
        }
        // Without a document there is nothing to end or abort, and the null context keeps the
        // later calls from trying.
        m_context = nullptr;
        m_error = "unable to start document";
        return kQVPrintDeviceResultFailed;
    }

    const char* GetErrorText() override { return m_error.c_str(); }

    // Leaves m_error alone, so that Finish after a plain cancel finds no error and returns done. A
    // second call has no context left and aborts nothing.
    QVPrintDeviceResult Abort() override
    {
        if (m_context != nullptr) AbortDoc(m_context);
        m_context = nullptr;
        return kQVPrintDeviceResultCancelled;
    }

    QVPrintDeviceResult NextPage() override
    {
        if (m_context == nullptr) return kQVPrintDeviceResultDone;
        // Pages are begun by their first area. A page without one is begun here, so that it comes
        // out blank instead of being dropped.
        if (!m_pageStarted && StartPage(m_context) <= 0) return Failed("unable to begin page");
        if (EndPage(m_context) <= 0) return Failed("Unable to end page");
        m_pageStarted = false;
        return kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult BeginArea(
        const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context) override
    {
        r_context = nullptr;
        // The job is over: the result is done but r_context stays null, and the caller has to be
        // ready for that. EndArea accepts the null.
        if (m_context == nullptr) return kQVPrintDeviceResultDone;
        if (!m_pageStarted) {
            if (StartPage(m_context) <= 0) return Failed("unable to begin page");
            m_pageStarted = true;
        }
        // The clip grows outwards to whole units so that partly covered ones are kept: 10.5 to
        // 20.2 becomes a start of 10 and a width of 11. A reversed rectangle gets size 0.
        const double left = std::floor(source.left), top = std::floor(source.top);
        QVRectangle clip {};
        clip.x = int16_t(left);
        clip.y = int16_t(top);
        clip.width = uint16_t(std::max(0.0, std::ceil(source.right) - left));
        clip.height = uint16_t(std::max(0.0, std::ceil(source.bottom) - top));
        r_context = new (std::nothrow) Win32AreaContext(m_context, clip);
        if (r_context == nullptr) return Failed("unable to begin page");
        // Drawing waits until EndArea, so the two rectangles are remembered here. There is one
        // pair, so an area has to end before the next begins.
        m_source = source;
        m_page = page;
        return kQVPrintDeviceResultDone;
    }

    // Takes back the context that BeginArea made and deletes it on each way out. It must be one
    // from this device, as the cast isn't checked.
    QVPrintDeviceResult EndArea(QVContext* context) override
    {
        // An area whose drawing could not all be recorded abandons the
        // document rather than print without what it lost.
        std::unique_ptr<Win32AreaContext> area(static_cast<Win32AreaContext*>(context));
        if (area != nullptr && area->RecordingFailed()) return Failed("out of memory");
        if (area != nullptr && m_context != nullptr) area->Render(m_source, m_page);
        return kQVPrintDeviceResultDone;
    }

    // Anchors, links and bookmarks have no counterpart on paper. They report success so that a
    // document containing them prints on.
    QVPrintDeviceResult AddAnchor(const char*, double, double) override
    {
        return kQVPrintDeviceResultDone;
    }
    QVPrintDeviceResult AddLink(const char*, const QVPrintRect&, int32_t) override
    {
        return kQVPrintDeviceResultDone;
    }
    QVPrintDeviceResult AddBookmark(const char*, double, double, int32_t, bool) override
    {
        return kQVPrintDeviceResultDone;
    }

    // Closes a page that is still open and then the document. A job that ended with NextPage has
    // no open page, so no blank sheet is added. The context is set to null afterwards, which keeps
    // the document from being ended twice.
    QVPrintDeviceResult Finish()
    {
        if (m_pageStarted && m_context != nullptr) {
            m_pageStarted = false;
            if (EndPage(m_context) <= 0) return Failed("unable to end page");
        }
        // The job was given up earlier: a stored error makes it a failure, while a cancelled job
        // has none and counts as done.
        if (m_context == nullptr)
            return m_error.empty() ? kQVPrintDeviceResultDone : kQVPrintDeviceResultFailed;
        const bool ended = EndDoc(m_context) > 0;
        m_context = nullptr;
        if (!ended) {
            m_error = "unable to finish document";
            return kQVPrintDeviceResultFailed;
        }
        return kQVPrintDeviceResultDone;
    }

private:
    // A page failure abandons the document first.
    QVPrintDeviceResult Failed(const char* text)
    {
        if (m_context != nullptr) AbortDoc(m_context);
        m_context = nullptr;
        m_error = text;
        return kQVPrintDeviceResultFailed;
    }

    // Borrowed from Win32Printer, which deletes it; null once the document has ended, failed or
    // been aborted.
    HDC m_context;
    std::string m_error;
    // True from the StartPage in BeginArea until the page is ended.
    bool m_pageStarted { false };
    QVPrintRect m_source {};
    QVPrintRect m_page {};
};

// Holds the chosen printer as a name and a driver record, and the base class holds the generic
// settings. AdoptPlatformSettings copies from the record to the settings, SyncToPlatform the other
// way, and both go by what the driver reports. GetDC makes the device context from the result.
// While a job runs, m_held keeps a change of printer from deleting the context under it.
class Win32Printer final : public QVPrinter {
public:
    ~Win32Printer() override { DropContext(); }

protected:
    void ResetSettings() override
    {
        m_valid = false;
        m_name.clear();
        m_record.clear();
        DropContext();
        m_held = false;
        m_rebuild = false;
        // The result is ignored: without a default printer m_valid stays false, and CreateDevice
        // then refuses to start a job.
        ChooseDeviceByName(kQVEmptyString);
    }

    void ReleaseSettings() override
    {
        DropContext();
        m_held = false;
        m_rebuild = false;
        m_name.clear();
        m_record.clear();
        m_valid = false;
    }

    bool ChooseDeviceByName(QVStringRef name) override
    {
        std::string chosen = QVPrinterUtf8(name);
        if (chosen.empty()) chosen = DefaultPrinterName();
        if (chosen.empty()) return false;
        // The record is made before anything is changed, so a printer that can't be opened leaves
        // the former choice in place.
        std::vector<uint8_t> record = CreateSettings(chosen, nullptr);
        if (record.empty()) return false;
        AdoptPlatformSettings(chosen, std::move(record));
        return true;
    }

    bool ChooseDeviceBySettings(QVDataRef settings) override
    {
        const uint32_t length = QVDataGetLength(settings);
        if (length == 0) return ChooseDeviceByName(kQVEmptyString);
        std::string name;
        std::vector<uint8_t> stored;
        if (!QVWin32PrinterDecodeSettings(QVDataGetBytePtr(settings), length, name, stored))
            return false;
        // The stored record is merged by the driver into a record of its own rather than used
        // directly, so that the driver can adjust values it no longer accepts.
        std::vector<uint8_t> record = CreateSettings(name, &stored);
        if (record.empty()) return false;
        AdoptPlatformSettings(name, std::move(record));
        return true;
    }

    bool QueryDeviceName(std::string& r_name) override
    {
        r_name = m_name;
        return true;
    }

    void QueryDeviceSettings(void*& r_bytes, uint32_t& r_length) override
    {
        r_bytes = nullptr;
        r_length = 0;
        // Brings the record up to date first, so that the data includes generic settings changed
        // since the last sync.
        SyncToPlatform();
        const std::string data
            = QVWin32PrinterEncodeSettings(m_name, m_record.data(), m_record.size());
        // On failure the length stays 0. Otherwise the block comes from QVMemoryAllocate and is
        // left to the caller.
        if (data.empty() || !QVMemoryAllocate(data.size(), &r_bytes)) return;
        std::memcpy(r_bytes, data.data(), data.size());
        r_length = uint32_t(data.size());
    }

    void SyncSettings() override
    {
        SyncToPlatform();
        // SyncToPlatform returns early when no printer is chosen and then doesn't clear the mark,
        // so it is cleared here as well.
        ClearSettingsChanged();
    }

    // The headless desktop shows no dialog: the next queued reply is the
    // choice. "print" prints on the chosen printer, "print:NAME" on that
    // printer, "apply:NAME" takes the printer and cancels, "FILE:" prints
    // to a file; anything else, or no reply, cancels.
    int32_t ShowPrinterDialog(bool, void*) override
    {
        std::string reply;
        // The results are 0 to go ahead, 1 for a cancel and 2 when the named printer gives no
        // settings.
        if (!TakeReply("printer dialog", reply)) return 1;
        if (reply == "FILE:") {
            SetDeviceOutput(kQVPrintDeviceOutputFile, "");
            return 0;
        }
        // A search that may start only at position 0 is a test for the prefix.
        const bool apply = reply.rfind("apply:", 0) == 0;
        if (reply != "print" && reply.rfind("print:", 0) != 0 && !apply) return 1;
        const size_t colon = reply.find(':');
        // Plain "print" has no colon and keeps the current printer. The name is what follows the
        // first colon, so it may itself contain colons.
        if (colon != std::string::npos) {
            const std::string name = reply.substr(colon + 1);
            std::vector<uint8_t> record = CreateSettings(name, nullptr);
            if (record.empty()) return 2;
            AdoptPlatformSettings(name, std::move(record));
        }
        return apply ? 1 : 0;
    }

    // The next queued reply as "width,height" of the paper in points, else
    // a cancel.
    int32_t ShowPageSetupDialog(bool, void*) override
    {
        std::string reply;
        if (!TakeReply("page setup dialog", reply)) return 1;
        int width = 0, height = 0;
        char rest = 0;
        // The extra %c catches anything after the height: "612,792" reads two values and passes,
        // "612,792x" reads three and cancels.
        if (std::sscanf(reply.c_str(), "%d,%d%c", &width, &height, &rest) != 2 || width <= 0
            || height <= 0 || width > 32767 || height > 32767)
            return 1;
        SetPageSize(width, height);
        SyncToPlatform();
        return 0;
    }

    QVPrintDeviceResult CreateDevice(const std::string& job_name, QVPrintDevice*& r_device) override
    {
        r_device = nullptr;
        if (!m_valid) return kQVPrintDeviceResultFailed;
        // Set before the context is handed to a job and cleared on each failure below; otherwise
        // later changes of printer would wait for a job that doesn't exist.
        m_held = true;
        // Asks for a rebuild so that the job starts on a fresh context made from the current
        // settings.
        HDC context = GetDC(true);
        if (context == nullptr) {
            m_held = false;
            return kQVPrintDeviceResultFailed;
        }
        auto* device = new (std::nothrow) Win32PrintDevice(context);
        if (device == nullptr) {
            m_held = false;
            return kQVPrintDeviceResultFailed;
        }
        const QVPrintDeviceResult result
            = device->Start(job_name, HasDeviceOutputLocation() ? GetDeviceOutputLocation() : "");
        // A job that did not start has no device to finish later.
        if (result != kQVPrintDeviceResultDone) {
            delete device;
            m_held = false;
            return result;
        }
        r_device = device;
        return result;
    }

    QVPrintDeviceResult DestroyDevice(QVPrintDevice* device) override
    {
        auto* win32 = static_cast<Win32PrintDevice*>(device);
        // Finish still needs the context, so it comes before the hold is released and the context
        // dropped.
        const QVPrintDeviceResult result = win32->Finish();
        m_held = false;
        // A printer adopted during the job left the old context in place; the replacement put off
        // then is made up for here.
        if (m_rebuild) {
            m_rebuild = false;
            DropContext();
            QVOpenStacks().RecomputeFontsAll();
        }
        delete win32;
        return result;
    }

private:
    static bool TakeReply(const char* dialog, std::string& r_reply)
    {
        QVStringRef reply = nullptr;
        if (!QVDialogRepliesTake(reply)) {
            std::fprintf(stderr, "%s: no reply queued, cancelled\n", dialog);
            return false;
        }
        r_reply = QVPrinterUtf8(reply);
        QVValueRelease(reply);
        return true;
    }

    void DropContext()
    {
        if (m_context != nullptr) DeleteDC(m_context);
        m_context = nullptr;
    }

    void SyncToPlatform()
    {
        DEVMODEW* record = Record(m_record);
        if (!m_valid || record == nullptr) return;
        // The generic settings are the newer side here and are written over the record, starting
        // with the paper.
        const int32_t width = GetPageWidth(), height = GetPageHeight();
        const short code = PaperCodeOfSize(m_name, record, width, height);
        if (code != 0) {
            record->dmPaperSize = code;
            // A paper code and explicit measures would compete, so the flags of the latter are
            // cleared.
            record->dmFields
                = (record->dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        } else {
            // No listed paper has this size, so it is given as measures in tenths: 612 by 792
            // points become 2159 by 2794.
            record->dmPaperSize = 0;
            record->dmPaperWidth = short(TenthsOfPoints(width));
            record->dmPaperLength = short(TenthsOfPoints(height));
            record->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        }
        const int32_t orientation = GetPageOrientation();
        // Orientations 0 and 1 count as portrait, other values as landscape. The record has no
        // place for the finer distinction.
        record->dmOrientation
            = orientation == 0 || orientation == 1 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
        // The record holds a whole percentage, rounded down: a scale of 0.755 becomes 75.
        record->dmScale = short(std::floor(GetPageScale() * 100));
        record->dmCopies = short(GetJobCopies());
        const int32_t duplex = GetJobDuplex();
        record->dmDuplex = duplex == 1 ? DMDUP_HORIZONTAL
            : duplex == 2              ? DMDUP_VERTICAL
                                       : DMDUP_SIMPLEX;
        record->dmCollate = GetJobCollate() ? 1 : 0;
        record->dmFields |= DM_ORIENTATION | DM_SCALE | DM_COPIES | DM_DUPLEX | DM_COLLATE;
        // The driver checks the edited record and returns a complete one, which may differ from
        // what was asked. If that fails, the edited record is kept.
        std::vector<uint8_t> normalized = CreateSettings(m_name, &m_record);
        if (!normalized.empty()) {
            // The pointer taken at the start refers to the replaced bytes from here on, so the
            // record is fetched anew below.
            m_record = std::move(normalized);
            SetDeviceFeatures(GetFeatures(m_name, Record(m_record)));
            // Paper, orientation and scale all affect the printable area, so it is measured again
            // from the new record.
            SetDeviceRectangle(GetPrintableRect(m_name, Record(m_record)));
        }
        ClearSettingsChanged();
    }

    // The bytes must hold at least a DEVMODEW, since the record is read without a null test; a
    // non-empty result of CreateSettings does. Fields whose flag is missing from dmFields get a
    // default: portrait, full scale, one copy, colour, one-sided, not collated.
    void AdoptPlatformSettings(const std::string& name, std::vector<uint8_t> bytes)
    {
        const DEVMODEW* record = Record(bytes);
        SetDeviceOutput(kQVPrintDeviceOutputDevice, nullptr);
        int32_t width = PointsOfTenths(record->dmPaperWidth);
        int32_t height = PointsOfTenths(record->dmPaperLength);
        // The driver's listed size for the paper code takes precedence over the measures in the
        // record, which remain if the code isn't listed.
        if ((record->dmFields & DM_PAPERSIZE) && record->dmPaperSize != 0)
            PaperSizeOfCode(name, record, record->dmPaperSize, width, height);
        // With no size from either source the page becomes US Letter, 612 by 792 points.
        if (width == 0 && height == 0) width = 612, height = 792;
        const bool portrait = (record->dmFields & DM_ORIENTATION) == 0
            || record->dmOrientation == DMORIENT_PORTRAIT;
        const double scale = (record->dmFields & DM_SCALE) ? record->dmScale / 100.0 : 1.0;
        const int32_t copies = (record->dmFields & DM_COPIES) ? record->dmCopies : 1;
        const bool color = (record->dmFields & DM_COLOR) ? record->dmColor == DMCOLOR_COLOR : true;
        int32_t duplex = 0;
        if (record->dmFields & DM_DUPLEX)
            duplex = record->dmDuplex == DMDUP_HORIZONTAL ? 1
                : record->dmDuplex == DMDUP_VERTICAL      ? 2
                                                          : 0;
        const bool collate = (record->dmFields & DM_COLLATE) && record->dmCollate == 1;
        SetDeviceFeatures(GetFeatures(name, record));
        SetDeviceRectangle(GetPrintableRect(name, record));
        SetPageSize(width, height);
        // Landscape is stored as 2, which SyncToPlatform turns back into landscape.
        SetPageOrientation(portrait ? 0 : 2);
        SetPageScale(scale);
        SetJobCopies(copies);
        SetJobColor(color);
        SetJobDuplex(duplex);
        SetJobCollate(collate);
        m_name = name;
        m_record = std::move(bytes);
        m_valid = true;
        if (m_context != nullptr) {
            // A job is drawing on the old context, so it must live until DestroyDevice; the flag
            // leaves the replacement to that method.
            if (m_held) {
                m_rebuild = true;
            } else {
                DropContext();
                QVOpenStacks().RecomputeFontsAll();
            }
        }
    }

    // The printer context, one logical unit a point.
    HDC GetDC(bool rebuild)
    {
        // Read before SyncToPlatform, which clears the mark.
        const bool changed = SettingsChanged();
        if (rebuild || changed) DropContext();
        if (m_context == nullptr) {
            // A context made for the first time with unchanged settings can use the record as it
            // is.
            if (rebuild || changed) SyncToPlatform();
            const std::u16string name = Wide(m_name);
            m_context = CreateDCW(nullptr, name.c_str(), nullptr, Record(m_record));
            if (m_context == nullptr) return nullptr;
            SetMapMode(m_context, MM_ANISOTROPIC);
            // 72 units cover as many pixels as an inch has, so at 600 dpi a point is 8.33 pixels.
            // Win32AreaContext replaces this mapping when it draws an area.
            SetWindowExtEx(m_context, 72, 72, nullptr);
            SetViewportExtEx(m_context, GetDeviceCaps(m_context, LOGPIXELSX),
                GetDeviceCaps(m_context, LOGPIXELSY), nullptr);
        }
        return m_context;
    }

    // True once a printer has been adopted: m_name and m_record then belong together.
    bool m_valid { false };
    std::string m_name;
    // The DEVMODEW followed by the driver's private bytes, kept whole because the driver needs
    // both.
    std::vector<uint8_t> m_record;
    // Owned here and lent to the print device; made by GetDC and deleted by DropContext.
    HDC m_context { nullptr };
    bool m_held { false };
    bool m_rebuild { false };
};

} // namespace

QVPrinter* QVWin32PrinterCreate()
{
    // No printer is chosen yet, and CreateDevice fails until one has been adopted.
    return new (std::nothrow) Win32Printer();
}

bool QVWin32ListPrinters(std::string& r_list)
{
    r_list.clear();
    DWORD needed = 0, returned = 0;
    // The first call has no buffer and is expected to fail for lack of room, reporting the size
    // needed. Another error gives an empty list, which still counts as success.
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0,
            &needed, &returned)
        && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return true;
    std::vector<uint8_t> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(),
            needed, &needed, &returned))
        return true;
    // The buffer holds the entries and also the names they point to, so the names are copied out
    // while it exists.
    const auto* entries = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD index = 0; index < returned; index++) {
        // The line break goes between names, so there is none after the last, and no printers give
        // an empty string.
        if (index != 0) r_list += '\n';
        r_list += Narrow(entries[index].pPrinterName);
    }
    return true;
}

QVPrinter* QVWin32Screen::CreatePrinter()
{
    return QVWin32PrinterCreate();
}

bool QVWin32Screen::ListPrinters(QVStringRef& r_list)
{
    std::string list;
    if (!QVWin32ListPrinters(list)) return false;
    return QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(list.data()),
        uint32_t(list.size()), kQVStringEncodingUTF8, false, &r_list);
}
