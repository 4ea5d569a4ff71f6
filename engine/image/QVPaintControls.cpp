/*
 * Implements two controls of the paint tools. The magnifier holds no picture: it looks up the
 * image being magnified at each event and passes mouse and drawing on to it, doing nothing when
 * there is none. The palette derives its grid from the screen's depth, and both hit testing and
 * drawing number the cells row by row, so a press picks the colour drawn under that number. In the
 * palette a press sets the held flag and the release needs it, so the two have to come in pairs.
 * Both controls save a tag byte followed by the common object record, and differ in how they treat
 * property sets.
 */
#include "QVPaintControls.h"

#include "QVImage.h"

#include "QVInputEvents.h"
#include "QVObjectDrawing.h"
#include "QVObjectVisitor.h"
#include "QVOpaqueControl.h"
#include "QVPredefinedNames.h"
#include "QVRecordReader.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackFileEncoding.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The magnifier opened last, not owned. Open sets it; Close and the destructor clear it, but only
// while it still points to the object concerned.
QVMagnifier* s_magnifier = nullptr;

// Multiplying by 0x101 repeats the byte in both halves of the 16-bit channel: 0x80 becomes 0x8080
// and 0xFF becomes 0xFFFF, so full stays full. The top byte of the pixel is ignored.
QVColor ColorOfPixel(uint32_t pixel)
{
    QVColor color {};
    color.red = uint16_t(((pixel >> 16) & 0xFF) * 0x101);
    color.green = uint16_t(((pixel >> 8) & 0xFF) * 0x101);
    color.blue = uint16_t((pixel & 0xFF) * 0x101);
    return color;
}

// Keeps the high byte of each 16-bit channel and sets the top byte to 0xFF. A palette colour is
// therefore nonzero even when black, which keeps it apart from the 0 that stands for no pick.
uint32_t PixelOfPaletteEntry(uint32_t index)
{
    QVColor color {};
    QVColorFromSystemPalette(index, color);
    return 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8
        | uint32_t(color.blue >> 8);
}

uint32_t ScreenDepth()
{
    QVScreen* screen = QVScreenGet();
    // Without a screen the depth counts as 32, which gives the palette its 16 by 16 grid.
    return screen != nullptr ? screen->GetDepth() : 32;
}

} // namespace

// ---- the magnifier -----------------------------------------------------------

QVMagnifier::QVMagnifier(const QVMagnifier& other)
    : QVControl(other)
{
}

QVMagnifier::~QVMagnifier()
{
    // Covers a magnifier destroyed without Close, which would otherwise leave Current returning a
    // dangling pointer.
    if (s_magnifier == this) s_magnifier = nullptr;
}

uint32_t QVMagnifier::GetType() const
{
    return kQVObjectTypeMagnifier;
}

bool QVMagnifier::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnControl(*this);
}

QVMagnifier* QVMagnifier::Current()
{
    return s_magnifier;
}

QVImage* QVMagnifier::MagnifiedImage()
{
    return QVImageGetMagnified();
}

// The record holds no custom properties.
QVStreamStatus QVMagnifier::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    // Once the tail of the record is written there is nothing to add, and the call counts as a
    // success.
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagMagnifier, stream));
    if (version < kQVStackFileVersion7000)
        return QVObject::Save(stream, part, force_extended, version);
    // From 7000 the sets are records after the common one, and a magnifier
    // writes none: its record claims none either, so that it reads back and
    // saves again as the same bytes. The sets stay with the object.
    QVPropertySet* sets = std::exchange(m_propertySets, nullptr);
    // The status is kept and not returned at once, so that the property sets are put back after a
    // failed write too.
    QVStreamStatus status = QVObject::Save(stream, part, force_extended, version);
    m_propertySets = sets;
    return status;
}

QVStreamStatus QVMagnifier::SaveExtended(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

// Reads the common record alone and no property sets after it, matching what Save writes from
// version 7000 on.
QVStreamStatus QVMagnifier::Load(QVRecordReader& reader, uint32_t version)
{
    return QVObject::Load(reader, version);
}

QVStreamStatus QVMagnifier::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

void QVMagnifier::Open()
{
    QVControl::Open();
    s_magnifier = this;
    m_cursorSet = false;
}

void QVMagnifier::Close()
{
    // The image stops magnifying while this control is still open and still the current magnifier.
    if (QVImage* image = MagnifiedImage()) image->StopMagnify(false);
    // If another magnifier was opened in the meantime, it stays the current one.
    if (s_magnifier == this) s_magnifier = nullptr;
    QVControl::Close();
}

bool QVMagnifier::FocusNext()
{
    return false;
}

bool QVMagnifier::FocusPrevious()
{
    return false;
}

// On the first move after the mouse came in, the magnifier's stack shows
// the cursor of the magnified image's stack.
bool QVMagnifier::MouseMove(int32_t x, int32_t y)
{
    QVImage* image = MagnifiedImage();
    // Returning before the cursor step leaves m_cursorSet false, so the cursor is set on the first
    // move that does find an image.
    if (image == nullptr) return false;
    if (!m_cursorSet) {
        QVStack* own = QVStackOf(*this);
        QVStack* shown = QVStackOf(*image);
        if (own != nullptr && shown != nullptr) own->SetCursor(shown->GetToolCursor(), true);
        // Set even if one of the stacks was missing: the attempt is made once per visit of the
        // mouse, and MouseLeave or Open allows the next.
        m_cursorSet = true;
    }
    return image->MagnifierMouseMove(x, y);
}

void QVMagnifier::MouseLeave()
{
    m_cursorSet = false;
    QVControl::MouseLeave();
}

bool QVMagnifier::MouseDown(uint32_t button)
{
    QVImage* image = MagnifiedImage();
    return image != nullptr && image->MagnifierMouseDown(button);
}

bool QVMagnifier::MouseUp(uint32_t button, bool)
{
    QVImage* image = MagnifiedImage();
    return image != nullptr && image->MagnifierMouseUp(button);
}

bool QVMagnifier::MouseDoubleDown(uint32_t button)
{
    QVImage* image = MagnifiedImage();
    return image != nullptr && image->MagnifierMouseDoubleDown(button);
}

bool QVMagnifier::MouseDoubleUp(uint32_t button)
{
    QVImage* image = MagnifiedImage();
    return image != nullptr && image->MagnifierMouseDoubleUp(button);
}

void QVMagnifier::Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation, QVDrawSprite)
{
    if (QVImage* image = MagnifiedImage()) image->DrawMagnified(context, dirty);
}

QVControl* QVMagnifier::Clone()
{
    // The copy constructor hands only the QVControl part on, so the copy starts with m_cursorSet
    // false. Null when memory runs out.
    return new (std::nothrow) QVMagnifier(*this);
}

// ---- the colour palette ------------------------------------------------------

QVColorPalette::QVColorPalette(const QVColorPalette& other)
    : QVControl(other)
{
}

uint32_t QVColorPalette::GetType() const
{
    return kQVObjectTypeColorPalette;
}

const char* QVColorPalette::GetTypeString() const
{
    return "colorPalette";
}

bool QVColorPalette::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnControl(*this);
}

// Depths 1, 2, 4 and 6 give 2, 4, 16 and 64 cells, one for each value of that many bits. Any other
// depth, 8 and 32 among them, gives 256.
void QVColorPalette::GetGrid(uint32_t depth, uint32_t& r_columns, uint32_t& r_rows)
{
    switch (depth) {
    case 1:
        r_columns = 2, r_rows = 1;
        break;
    case 2:
        r_columns = r_rows = 2;
        break;
    case 4:
        r_columns = r_rows = 4;
        break;
    case 6:
        r_columns = r_rows = 8;
        break;
    default:
        r_columns = r_rows = 16;
        break;
    }
}

QVStreamStatus QVColorPalette::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagColorPalette, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    // The property sets follow the common record, and Load reads the two in the same order.
    return SavePropertySets(stream, version);
}

QVStreamStatus QVColorPalette::SaveExtended(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

QVStreamStatus QVColorPalette::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(QVObject::Load(reader, version));
    return LoadPropertySets(reader, version);
}

QVStreamStatus QVColorPalette::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

// The cell under a point of the control, row by row.
uint32_t QVColorPalette::CellAt(int32_t x, int32_t y) const
{
    uint32_t columns = 0, rows = 0;
    GetGrid(ScreenDepth(), columns, rows);
    // A control without area answers cell 0, which also keeps the divisions below from dividing by
    // zero.
    if (m_rect.width == 0 || m_rect.height == 0) return 0;
    // Multiplying before dividing keeps the fraction. In a control 160 wide and 80 high with a 16
    // by 16 grid, a point 45 across and 25 down gives column 45 * 16 / 160 = 4 and row 25 * 16 /
    // 80 = 5, so cell 84. The clamp puts points at or past an edge into the outermost cell.
    const int32_t down
        = std::clamp<int32_t>((y - m_rect.y) * int32_t(rows) / m_rect.height, 0, int32_t(rows) - 1);
    const int32_t across = std::clamp<int32_t>(
        (x - m_rect.x) * int32_t(columns) / m_rect.width, 0, int32_t(columns) - 1);
    return columns * uint32_t(down) + uint32_t(across);
}

bool QVColorPalette::MouseDown(uint32_t button)
{
    // While one button is held a press of another is refused, so one release ends the press.
    if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
    m_stateFlags |= kQVControlStateHeld;
    // Buttons other than the first only send their message, whichever tool is chosen, and pick no
    // colour.
    if (button != 1) {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return true;
    }
    switch (QVCurrentTool()) {
    case QVTool::Browse:
        // The colour is stored before the message goes out, so a handler of mouseDown already
        // finds the new pick.
        m_selected = PixelOfPaletteEntry(CellAt(g_mousePoint.x, g_mousePoint.y));
        InvalidateAll();
        QVSendWithNumber(*this, kQVNameMouseDown, 1);
        return true;
    case QVTool::Pointer:
        EditMouseDown(EditStart::Click);
        return true;
    default:
        // Other tools leave the press unhandled. The flag is taken back, or the next press would
        // be refused.
        m_stateFlags &= ~kQVControlStateHeld;
        return false;
    }
}

bool QVColorPalette::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
    // Cleared before the tool is looked at, so the press ends even if the tool changed since and
    // the release goes unhandled.
    m_stateFlags &= ~kQVControlStateHeld;
    if (button != 1) {
        QVSendWithNumber(*this, kQVNameMouseUp, int32_t(button));
        return true;
    }
    switch (QVCurrentTool()) {
    case QVTool::Browse:
        QVSendWithNumber(*this, kQVNameMouseUp, 1);
        return true;
    case QVTool::Pointer:
        EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    default:
        return false;
    }
}

void QVColorPalette::Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite)
{
    const uint16_t border = GetBorderWidthValue();
    const QVRectangle inner = QVUtilRectangleInset(m_rect, border);
    uint32_t columns = 0, rows = 0;
    GetGrid(ScreenDepth(), columns, rows);
    context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
    for (uint32_t row = 0; row < rows; row++) {
        // Each cell edge is computed from the whole side and not by adding up a rounded cell size.
        // With a width of 100 and 16 columns the edges fall at 0, 6, 12, 18, 25 and so on to 100:
        // cells differ by a pixel, but they meet without gaps and fill the area exactly.
        const int32_t top = inner.y + int32_t(row * inner.height / rows);
        const int32_t bottom = inner.y + int32_t((row + 1) * inner.height / rows);
        for (uint32_t column = 0; column < columns; column++) {
            const int32_t left = inner.x + int32_t(column * inner.width / columns);
            const int32_t right = inner.x + int32_t((column + 1) * inner.width / columns);
            const QVRectangle cell { int16_t(left), int16_t(top), uint16_t(right - left),
                uint16_t(bottom - top) };
            const uint32_t pixel = PixelOfPaletteEntry(row * columns + column);
            context.SetForeground(ColorOfPixel(pixel));
            context.FillRect(cell, QVShapeInset::kOnEdge);
            // The pick is matched by colour and not by cell, so equal colours in the palette are
            // all marked. Before any pick m_selected is 0, which no entry equals.
            if (pixel == m_selected) QVObjectDrawThreeDBorder(context, *this, cell, 2, border);
        }
    }
    // The control's own border is drawn after the cells, so that they cannot cover it.
    if ((m_flags & kQVObjectFlagShowBorder) != 0) {
        if ((m_flags & kQVObjectFlagThreeD) != 0)
            QVObjectDrawThreeDBorder(context, *this, m_rect, 2, border);
        else
            QVObjectDrawBorderRect(context, *this, m_rect, border);
    }
}

QVControl* QVColorPalette::Clone()
{
    // The picked colour is not copied: the copy constructor passes on only the QVControl part, and
    // m_selected starts at 0 in the clone.
    return new (std::nothrow) QVColorPalette(*this);
}
