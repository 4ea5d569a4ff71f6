// The image control's mouse: the browse tool's messages, the image and
// pointer tools' editing clicks, a resize with the Control key down, which
// keeps the picture at its size and crops or pads it when it ends, and the
// hit test of a point against the picture's clear pixels.

#include "QVImage.h"

#include "QVImageEditor.h"
#include "QVImageRep.h"
#include "QVInputEvents.h"

#include "QVPredefinedNames.h"
#include "QVRectangle.h"
#include "QVScreen.h"

#include <algorithm>
#include <cmath>

namespace {

// The tools that place and resize controls rather than paint.
bool EditsControls(QVTool tool)
{
    return tool == QVTool::Image || tool == QVTool::Pointer;
}

// The tools that neither edit the image nor act on it.
bool IgnoresImages(QVTool tool)
{
    switch (tool) {
    case QVTool::Button:
    case QVTool::Dropper:
    case QVTool::Field:
    case QVTool::Graphic:
    case QVTool::Scrollbar:
    case QVTool::Player:
    case QVTool::Browser:
        return true;
    default:
        return false;
    }
}

} // namespace

bool QVImage::MouseMove(int32_t x, int32_t y)
{
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    const QVTool tool = QVCurrentTool();
    if ((m_flags & kQVObjectFlagDisabled) != 0 && tool == QVTool::Browse) return false;
    if (IsDraggingMagnified()) {
        DragMagnified(x, y);
        return true;
    }
    if (IgnoresImages(tool)) return false;
    if (QVImageEditor* editor = GetEditor()) {
        if (!EditsControls(tool) && editor->MouseMove(x, y)) return true;
    }
    if (tool == QVTool::Browse || tool == QVTool::Help || EditsControls(tool))
        return QVControl::MouseMove(x, y);
    // The paint tools take a move over a picture of the image's own.
    if (m_fileName != nullptr || !QVUtilRectangleContainsPoint(m_rect, x, y)) return false;
    QVSendWithPoint(*this, kQVNameMouseMove, x, y);
    return true;
}

bool QVImage::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
    m_stateFlags |= kQVControlStateHeld;
    const QVTool tool = QVCurrentTool();
    if (button == 2 || tool == QVTool::Browse) {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return true;
    }
    if (tool == QVTool::Help) return true;
    if (EditsControls(tool)) {
        if (button != 1) {
            QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
            return true;
        }
        StopMagnifying();
        EndEditing();
        EditMouseDown(EditStart::Click);
        // A resize with the Control key down keeps the picture's size.
        if ((m_stateFlags & kQVControlStateResizing) != 0
            && (g_modifierState & kQVModifierControl) != 0)
            BeginNaturalResize();
        return true;
    }
    // Near the magnified region's edge a press drags the region; a
    // Control-press of a brush, eraser, pencil or spray starts or stops the
    // magnified view there.
    if (PressDragsMagnified(g_mousePoint.x, g_mousePoint.y)) return true;
    if ((g_modifierState & kQVModifierControl) != 0
        && (tool == QVTool::Brush || tool == QVTool::Eraser || tool == QVTool::Pencil
            || tool == QVTool::Spray)) {
        if (IsMagnifying())
            StopMagnify(true);
        else
            StartMagnify(g_mousePoint.x - m_rect.x, g_mousePoint.y - m_rect.y);
        return true;
    }
    if (IgnoresImages(tool) || !BeginEditing()) {
        m_stateFlags &= ~kQVControlStateHeld;
        return false;
    }
    // The editor takes the move to the press point, then the press.
    QVImageEditor* editor = GetEditor();
    editor->MouseMove(g_mousePoint.x, g_mousePoint.y);
    editor->MouseDown(button);
    return true;
}

bool QVImage::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
    m_stateFlags &= ~kQVControlStateHeld;
    if (IsDraggingMagnified()) {
        m_stateFlags &= ~kQVImageStateDraggingMagnified;
        return true;
    }
    const QVTool tool = QVCurrentTool();
    auto send_release = [&](int32_t number) {
        const bool inside = QVUtilRectangleContainsPoint(m_rect, g_mousePoint.x, g_mousePoint.y);
        QVSendWithNumber(*this, inside && !release ? kQVNameMouseUp : kQVNameMouseRelease, number);
    };
    if (tool == QVTool::Browse || (EditsControls(tool) && button != 1)) {
        send_release(int32_t(button));
        return true;
    }
    if (tool == QVTool::Help) return true;
    if (EditsControls(tool)) {
        if (IsNaturalResizing()) {
            uint32_t width, height;
            GetNaturalSize(width, height);
            if (width != m_rect.width || height != m_rect.height) Crop(nullptr);
            EndNaturalResize();
        }
        EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
    if (QVImageEditor* editor = GetEditor()) editor->MouseUp();
    return true;
}

bool QVImage::MouseDoubleDown(uint32_t button)
{
    if (QVImageEditor* editor = GetEditor(); editor != nullptr && editor->MouseDoubleDown(button))
        return true;
    return QVControl::MouseDoubleDown(button);
}

bool QVImage::MouseDoubleUp(uint32_t button)
{
    if (QVImageEditor* editor = GetEditor(); editor != nullptr && editor->MouseDoubleUp(button))
        return true;
    return QVControl::MouseDoubleUp(button);
}

bool QVImage::ShapeTouches(const QVRectangle& probe) const
{
    // Larger probes, pictureless and selected images touch all their area.
    if (probe.width != 1 || probe.height != 1 || m_rep == nullptr
        || (m_stateFlags & kQVObjectStateSelected) != 0)
        return true;
    const uint32_t index = uint32_t(std::max<int16_t>(m_currentFrame, 0));
    QVImageFrame frame {};
    if (!m_rep->LockFrame(index, 1.0f, frame)) return true;
    QVGPoint point { float(probe.x - m_rect.x) + 0.5f, float(probe.y - m_rect.y) + 0.5f };
    QVGAffineTransform inverse;
    if (m_transformValid && QVGAffineTransformInvert(m_transform, inverse))
        point = { inverse.a * point.x + inverse.c * point.y + inverse.tx,
            inverse.b * point.x + inverse.d * point.y + inverse.ty };
    const float fx = std::floor(point.x * frame.x_scale);
    const float fy = std::floor(point.y * frame.y_scale);
    bool touches = false;
    QVGRaster raster;
    if (QVGImageGetRaster(frame.image, raster) && fx >= 0 && fy >= 0 && fx < float(raster.width)
        && fy < float(raster.height)) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(raster.pixels) + size_t(fy) * raster.stride);
        touches = (row[size_t(fx)] >> 24) != 0;
    }
    m_rep->UnlockFrame(index, frame);
    return touches;
}
