// The on-object handles of a graphic: those of its polygon's points, or the
// from, to and via points of its fill or stroke gradient, dragged with the
// mouse. The graphic owns the active tool and offers it its mouse first.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

class QVContext;
class QVGraphic;
struct QVControlGradient;

class QVGraphicEditTool {
public:
    virtual ~QVGraphicEditTool() = default;
    // True when the press hit a handle and a drag starts.
    virtual bool MouseDown(int32_t x, int32_t y, uint32_t button) = 0;
    // True when the tool took the move: a drag, or the mouse over a handle.
    virtual bool MouseMove(int32_t x, int32_t y) = 0;
    // True when a drag ended.
    virtual bool MouseUp(int32_t x, int32_t y, uint32_t button) = 0;
    virtual void Draw(QVContext& context) = 0;
    // The handle under the point, -1 for none.
    virtual int32_t HitTestHandle(int32_t x, int32_t y) const = 0;
    // The rectangle covering every handle.
    virtual QVRectangle GetBounds() const = 0;
    virtual uint32_t GetMode() const = 0;
};

// The square of the selection handle size centred on the point.
QVRectangle QVGraphicHandleRect(QVPoint point);

// A tool for the gradient (fill when 'fill') of the graphic; null when it
// has none or memory runs out.
QVGraphicEditTool* QVGradientEditToolCreate(QVGraphic& graphic, bool fill);
QVGraphicEditTool* QVPolygonEditToolCreate(QVGraphic& graphic);
