// The EPS object: its record, its header reading, its size and scales, how
// it draws and how it takes the mouse.

#include "QVEps.h"

#include "QVImage.h"
#include "QVInputEvents.h"
#include "QVObjectDrawing.h"
#include "QVObjectVisitor.h"
#include "QVOpaqueControl.h"

#include "QVPredefinedNames.h"
#include "QVRecordReader.h"
#include "QVScreen.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Keeps an EPS object's PostScript text together with what is derived from it: the bounding box,
// the page offsets, and the scales that tie the box to the rectangle on screen. Import stores the
// text, lets ParseHeader strip and read it, and then sizes the object; later a resize works the
// other way and sets the scales from the rectangle. Save and Load carry the parsed values along
// with the text, so loading does not parse again. Drawing covers the background, the border and a
// crossed outline during a move or resize, and the mouse methods share one held flag.
constexpr int32_t kLargestSide = 32767;
// The points a pixel of a 96 dpi screen, for a screen that tells no size.
constexpr double kDefaultPointsPerPixel = 0.75;

double PointsPerPixel(uint32_t millimetres, uint32_t pixels)
{
    // A screen of a millimetre or less tells nothing of its size.
    if (millimetres <= 1 || pixels == 0) return kDefaultPointsPerPixel;
    // There are 72 points and 25.4 millimetres to the inch: 508 mm across 1920 pixels gives 36576
    // / 48768 = 0.75.
    return millimetres * 72.0 / (pixels * 25.4);
}

// A real as its stored word: the integer part of value x 65535. A value
// read from a word (word / 65535) gives that word back: the millionth added
// covers the rounding of the division, which is far smaller.
uint32_t StoredReal(double value)
{
    // A scale of 1 is stored as 65535 and 0.5 as 32767. Zero and below give 0, and from 65537 up
    // the word stays at its maximum, as converting a larger double would be undefined.
    const double scaled = value * 65535 + 1e-6;
    return scaled <= 0 ? 0 : scaled >= 4294967295.0 ? UINT32_MAX : uint32_t(scaled);
}

// The first place of the needle in the text from 'from' on, ignoring case;
// npos when none.
size_t FindNoCase(const std::string& text, const char* needle, size_t from)
{
    const size_t length = std::strlen(needle);
    // The bound keeps each comparison inside the text, so a start too near the end simply finds
    // nothing.
    for (size_t at = from; at + length <= text.size(); at++)
        if (strncasecmp(text.data() + at, needle, length) == 0) return at;
    return std::string::npos;
}

// The caller must make sure that four bytes are there. The casts to uint8_t stop a byte such as
// 0x80 from spreading its sign over the higher bits.
uint32_t LittleEndianAt(const std::string& text, size_t at)
{
    return uint32_t(uint8_t(text[at])) | uint32_t(uint8_t(text[at + 1])) << 8
        | uint32_t(uint8_t(text[at + 2])) << 16 | uint32_t(uint8_t(text[at + 3])) << 24;
}

} // namespace

double QVEps::PointsPerPixelX()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? PointsPerPixel(screen->GetWidthMM(), screen->GetWidth())
                             : kDefaultPointsPerPixel;
}

double QVEps::PointsPerPixelY()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr ? PointsPerPixel(screen->GetHeightMM(), screen->GetHeight())
                             : kDefaultPointsPerPixel;
}

// Starts without the opaque flag and takes its first size from the default box and scales.
QVEps::QVEps()
    : QVControl((kQVObjectFlagsDefault & ~kQVObjectFlagOpaque) | kQVEpsFlagConstructed)
{
    SizeFromScales();
}

// The preview is left out here because its owning pointer cannot be copied; Clone makes one for
// the copy.
QVEps::QVEps(const QVEps& other)
    : QVControl(other)
    , m_text(other.m_text)
    , m_prolog(other.m_prolog)
    , m_xScale(other.m_xScale)
    , m_yScale(other.m_yScale)
    , m_angle(other.m_angle)
    , m_box(other.m_box)
    , m_currentPage(other.m_currentPage)
    , m_pages(other.m_pages)
{
}

QVEps::~QVEps() = default;

uint32_t QVEps::GetType() const
{
    return kQVObjectTypeEps;
}

const char* QVEps::GetTypeString() const
{
    return "EPS";
}

bool QVEps::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnEps(*this);
}

// Gives a copy with its own preview or none at all: if the preview cannot be allocated, the
// half-made copy is deleted and null returned.
QVControl* QVEps::Clone()
{
    auto* copy = new (std::nothrow) QVEps(*this);
    if (copy == nullptr || m_preview == nullptr) return copy;
    copy->m_preview.reset(new (std::nothrow) QVImage(*m_preview));
    if (copy->m_preview == nullptr) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// -- Size and scales.

void QVEps::SizeFromScales()
{
    // The border lies on both sides. With a box 612 wide, a scale of 1, 0.75 points a pixel and a
    // border of 2, the width is 816 + 4 = 820. The clamps come before the conversions, since a
    // double outside the range of int32_t has no defined result.
    const int32_t border = (m_flags & kQVObjectFlagShowBorder) != 0 ? 2 * GetBorderWidthValue() : 0;
    const int32_t width = int32_t(
        std::clamp(m_box.width * m_xScale / PointsPerPixelX(), 0.0, double(kLargestSide)));
    const int32_t height = int32_t(
        std::clamp(m_box.height * m_yScale / PointsPerPixelY(), 0.0, double(kLargestSide)));
    m_rect.width = uint16_t(std::min(width + border, kLargestSide));
    m_rect.height = uint16_t(std::min(height + border, kLargestSide));
}

// The reverse of SizeFromScales: the border is taken off before the rectangle is compared with the
// box.
void QVEps::ScalesFromSize()
{
    QVRectangle rect = m_rect;
    if ((m_flags & kQVObjectFlagShowBorder) != 0)
        rect = QVUtilRectangleInset(rect, GetBorderWidthValue());
    const double w = rect.width, h = rect.height;
    // A box without width or height would mean dividing by zero, so the scales stay as they were.
    if (m_box.width == 0 || m_box.height == 0) return;
    if ((m_flags & kQVEpsFlagSeparateScales) != 0) {
        m_xScale = w * PointsPerPixelX() / m_box.width;
        m_yScale = h * PointsPerPixelY() / m_box.height;
        return;
    }
    // The side with the smaller ratio of rectangle to box sets the shared scale; the cross
    // products compare the ratios without dividing. A 200 by 100 rectangle and a 100 by 100 box
    // give 20000 against 10000, so the height decides: 100 x 0.75 / 100 = 0.75.
    const double scale = w * m_box.height >= h * m_box.width ? h * PointsPerPixelX() / m_box.height
                                                             : w * PointsPerPixelX() / m_box.width;
    m_xScale = m_yScale = scale;
}

void QVEps::SetRect(const QVRectangle& rect)
{
    // A plain move leaves the scales exactly as they are, instead of working them out again from
    // rounded pixels.
    const bool resized = rect.width != m_rect.width || rect.height != m_rect.height;
    m_rect = rect;
    if (resized) ScalesFromSize();
}

// -- The header.

bool QVEps::ParseHeader()
{
    // Set first, so that a missing or unusable bounding box comment leaves a usable page.
    m_box = { 0, 0, kQVEpsDefaultBoxWidth, kQVEpsDefaultBoxHeight };
    // A DOS file's binary header names its PostScript section.
    if (!m_text.empty() && uint8_t(m_text[0]) == 0xC5) {
        // The offset sits in bytes 4 to 7 and the length in bytes 8 to 11, so both need twelve
        // bytes. They are added in 64 bits, where the sum cannot wrap past the size check.
        if (m_text.size() < 12) return false;
        const uint64_t offset = LittleEndianAt(m_text, 4), length = LittleEndianAt(m_text, 8);
        if (offset + length > m_text.size()) return false;
        m_text = m_text.substr(size_t(offset), size_t(length));
    }
    const size_t preview = FindNoCase(m_text, "\n%%BeginPreview:", 0);
    // The cut runs from the newline before the begin comment through the 13 characters of the end
    // marker and leaves the newline after it, so the next comment can still be found. It must
    // happen before the page offsets are collected, as they count in the shortened text.
    const size_t preview_end
        = preview == std::string::npos ? preview : FindNoCase(m_text, "\n%%EndPreview", preview);
    if (preview != std::string::npos && preview_end != std::string::npos)
        m_text.erase(preview, preview_end + 13 - preview);
    // A box given as "(atend)" stands further on in the file, so the search goes on behind that
    // word. The marker is 15 characters long and one more is skipped for the space, which puts the
    // word at 16 to 22.
    size_t box = FindNoCase(m_text, "\n%%BoundingBox:", 0);
    if (box != std::string::npos && box + 23 <= m_text.size()
        && strncasecmp(m_text.data() + box + 16, "(atend)", 7) == 0)
        box = box + 24 <= m_text.size() ? FindNoCase(m_text, "\n%%BoundingBox:", box + 24)
                                        : std::string::npos;
    if (box != std::string::npos) {
        // The numbers are read from a copy of the rest of the line, so
        // that reading stays within the text.
        const size_t start = box + 15;
        // When no newline follows, find returns the largest size_t, and the minimum turns that
        // into the end of the text.
        const size_t end = std::min(m_text.find('\n', start), m_text.size());
        const std::string line = m_text.substr(start, end - start);
        const char* at = line.c_str();
        double values[4];
        bool parsed = true;
        // Four numbers are needed; where strtod does not move forward, one is missing and the box
        // is not used. "10.5 20 110.9 220" gives left 10, bottom 20, width 100 and height 200,
        // with the fractions cut off.
        for (double& value : values) {
            char* next = nullptr;
            value = std::strtod(at, &next);
            if (next == at) parsed = false;
            at = next;
        }
        const double width = values[2] - values[0], height = values[3] - values[1];
        // An inverted box, or one past 16 bits, keeps the default page.
        if (parsed && width >= 0 && height >= 0 && width <= 65535 && height <= 65535
            && values[0] >= INT16_MIN && values[0] <= INT16_MAX && values[1] >= INT16_MIN
            && values[1] <= INT16_MAX)
            m_box = { int16_t(values[0]), int16_t(values[1]), uint16_t(width), uint16_t(height) };
    }
    // Each offset points at the first "%" of a page comment, past the newline that was matched.
    // The colon in the marker keeps "%%Pages:" from counting as a page.
    m_pages.clear();
    for (size_t at = FindNoCase(m_text, "\n%%Page:", 0); at != std::string::npos;
         at = FindNoCase(m_text, "\n%%Page:", at + 1))
        m_pages.push_back(uint32_t(at + 1));
    return true;
}

// The text and the name are already replaced when a bad header makes this return false. The size
// comes last because it needs the box just parsed.
bool QVEps::Import(const uint8_t* bytes, uint32_t length, const char* path)
{
    m_text.assign(reinterpret_cast<const char*>(bytes), length);
    if (path != nullptr) {
        const char* slash = std::strrchr(path, '/');
        SetNameFromCString(slash != nullptr ? slash + 1 : path);
    }
    if (!ParseHeader()) return false;
    SizeFromScales();
    return true;
}

// -- The record.

QVStreamStatus QVEps::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagEps, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    // The text goes out with its length in front, so it may hold zero bytes; the prolog is a C
    // string, and an empty one is written as null.
    QV_TRY_STREAM(QVByteStreamWriteUInt32(uint32_t(m_text.size()), stream));
    QV_TRY_STREAM(QVByteStreamWriteBytes(m_text.data(), uint32_t(m_text.size()), stream));
    QV_TRY_STREAM(
        QVByteStreamWriteCString(m_prolog.empty() ? nullptr : m_prolog.c_str(), stream, 2));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(StoredReal(m_xScale), stream));
    // The second scale is in the record only when the flag says the two differ; otherwise Load
    // uses the first for both.
    if ((m_flags & kQVEpsFlagSeparateScales) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt32(StoredReal(m_yScale), stream));
    QV_TRY_STREAM(QVByteStreamWriteInt16(m_angle, stream));
    QV_TRY_STREAM(QVByteStreamWriteInt16(m_box.left, stream));
    QV_TRY_STREAM(QVByteStreamWriteInt16(m_box.bottom, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_box.width, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_box.height, stream));
    // The preview's own save begins with the image's tag.
    if ((m_flags & kQVEpsFlagPreview) != 0 && m_preview != nullptr)
        QV_TRY_STREAM(m_preview->Save(stream, part, force_extended, version));
    if (version > kQVStackFileVersion1300) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_currentPage, stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(m_pages.size()), stream));
        for (uint32_t offset : m_pages)
            QV_TRY_STREAM(QVByteStreamWriteUInt32(offset, stream));
    }
    return SavePropertySets(stream, version);
}

QVStreamStatus QVEps::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

QVStreamStatus QVEps::LoadExtended(QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

QVStreamStatus QVEps::Load(QVRecordReader& reader, uint32_t version)
{
    // The fields are read in the order Save writes them, and the flags from the object part decide
    // which optional ones are there.
    return reader.WithStream([&](QVByteStream* stream) -> QVStreamStatus {
        {
            // The inner reader has its own block so that it is gone before the raw stream is read
            // again.
            QVRecordReader record(stream);
            QV_TRY_STREAM(LoadRecord(record, version, QVObjectNameReading::Deferred));
        }
        uint32_t size = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt32(size, stream));
        // Read in pieces, so that a damaged size cannot reserve more than
        // the stream holds.
        std::string text;
        char piece[4096];
        for (uint32_t left = size; left > 0;) {
            const uint32_t count = std::min<uint32_t>(left, sizeof piece);
            QV_TRY_STREAM(QVByteStreamRead(piece, count, stream));
            text.append(piece, count);
            left -= count;
        }
        m_text = std::move(text);
        char* prolog = nullptr;
        QV_TRY_STREAM(QVByteStreamReadCString(prolog, stream, 2));
        m_prolog = prolog != nullptr ? prolog : "";
        // The text was copied into m_prolog on the line before, so the buffer can go; a null
        // prolog became an empty string.
        QVMemoryDeallocate(prolog);
        uint32_t scale = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt32(scale, stream));
        m_xScale = m_yScale = scale / 65535.0;
        if ((m_flags & kQVEpsFlagSeparateScales) != 0) {
            QV_TRY_STREAM(QVByteStreamReadUInt32(scale, stream));
            m_yScale = scale / 65535.0;
        }
        QV_TRY_STREAM(QVByteStreamReadInt16(m_angle, stream));
        QV_TRY_STREAM(QVByteStreamReadInt16(m_box.left, stream));
        QV_TRY_STREAM(QVByteStreamReadInt16(m_box.bottom, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_box.width, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_box.height, stream));
        if ((m_flags & kQVEpsFlagPreview) != 0) QV_TRY_STREAM(LoadPreview(stream, version));
        if (version > kQVStackFileVersion1300) {
            uint16_t count = 0;
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_currentPage, stream));
            QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
            // Gathered aside, so a read error part of the way leaves the old page list in place.
            std::vector<uint32_t> pages;
            for (uint32_t index = 0; index < count; index++) {
                uint32_t offset = 0;
                QV_TRY_STREAM(QVByteStreamReadUInt32(offset, stream));
                pages.push_back(offset);
            }
            m_pages = std::move(pages);
        }
        return LoadPropertySets(stream, version);
    });
}

// The preview's image record. Saves write the image's tag before it and
// older writers did not: the tag is taken when it is there (an image record
// itself begins with an id, never so large that its first byte is 14).
QVStreamStatus QVEps::LoadPreview(QVByteStream* stream, uint32_t version)
{
    // The position is taken before the tag is tried, since an untagged record has to be read again
    // from its first byte. If the stream cannot tell its position, such a record is an error.
    const int64_t at = QVByteStreamTell(stream);
    uint8_t tag = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
    if (tag != kQVRecordTagImage) {
        if (at < 0) return kQVStreamStatusError;
        QV_TRY_STREAM(QVByteStreamSeekAbsolute(stream, at));
    }
    // The owning pointer frees the image when the load fails, and the object's preview is replaced
    // only after a full load.
    std::unique_ptr<QVImage> image(new (std::nothrow) QVImage);
    if (image == nullptr) return kQVStreamStatusError;
    QVRecordReader record(stream);
    QV_TRY_STREAM(image->Load(record, version));
    m_preview = std::move(image);
    return kQVStreamStatusNormal;
}

// -- Drawing and the mouse.

void QVEps::Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite)
{
    // The background and the diagonals stay inside the border, while the border itself is drawn
    // last and from the full rectangle.
    QVRectangle rect = m_rect;
    const bool border = (m_flags & kQVObjectFlagShowBorder) != 0;
    if (border) rect = QVUtilRectangleInset(rect, GetBorderWidthValue());
    if ((m_flags & kQVObjectFlagOpaque) != 0) {
        QVObjectSetForeground(context, *this, kQVDrawBackground, false, false, false);
        context.FillRect(rect, QVShapeInset::kOnEdge);
    }
    if ((m_stateFlags & (kQVControlStateMoving | kQVControlStateResizing)) != 0) {
        context.SetLineAttributes(0, 2, 1, 2);
        context.SetForeground(context.GetBlackColor());
        context.SetBackground(context.GetWhiteColor());
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        const uint8_t dashes[2] = { 4, 4 };
        context.SetDashes(0, dashes, 2);
        const int16_t right = int16_t(rect.x + rect.width), bottom = int16_t(rect.y + rect.height);
        const QVPathSegment diagonals[2]
            = { { rect.x, rect.y, right, bottom }, { rect.x, bottom, right, rect.y } };
        context.DrawSegments(diagonals, 2);
        // The line attributes and the background are put back, so that the border does not take on
        // the dashed settings.
        context.SetLineAttributes(0, 0, 1, 2);
        context.SetBackground(context.GetBackgroundColor());
    }
    if (border) {
        if ((m_flags & kQVObjectFlagThreeD) != 0)
            QVObjectDrawThreeDBorder(context, *this, m_rect, 2, GetBorderWidthValue());
        else
            QVObjectDrawBorderRect(context, *this, m_rect, GetBorderWidthValue());
    }
}

// The first button down holds the object until it comes up, and a second press meanwhile is
// refused. Buttons other than 1 send their message whatever the tool.
bool QVEps::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
    m_stateFlags |= kQVControlStateHeld;
    if (button != 1) {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return true;
    }
    switch (QVCurrentTool()) {
    case QVTool::Browse:
        QVSendWithNumber(*this, kQVNameMouseDown, 1);
        return true;
    case QVTool::Pointer:
        EditMouseDown(EditStart::Click);
        return true;
    // The press is taken without a message, and the flag stays set so that MouseUp takes the
    // release as well.
    case QVTool::Help:
        return true;
    default:
        // The press was not used, so the hold is dropped; otherwise the next press would be
        // refused.
        m_stateFlags &= ~kQVControlStateHeld;
        return false;
    }
}

// Acts only on a press that MouseDown kept. The tool is asked for afresh, so the release follows
// the tool in use now.
bool QVEps::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
    m_stateFlags &= ~kQVControlStateHeld;
    // With 'release' set the pointer counts as outside wherever it is, so the object gets a mouse
    // release message and not a mouse up.
    const bool inside
        = QVUtilRectangleContainsPoint(m_rect, g_mousePoint.x, g_mousePoint.y) && !release;
    const QVTool tool = QVCurrentTool();
    if (button != 1 || tool == QVTool::Browse) {
        QVSendWithNumber(*this, inside ? kQVNameMouseUp : kQVNameMouseRelease, int32_t(button));
        return true;
    }
    if (tool == QVTool::Pointer) {
        EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
    return tool == QVTool::Help;
}
