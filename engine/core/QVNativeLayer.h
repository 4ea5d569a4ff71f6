// The interface of an object's native layer: a platform view that follows
// the object (opened and closed with it, told its geometry, viewport, tool,
// layer and visibility). The platform layer supplies the implementation
// through a factory; without one no object gets a native layer.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

class QVObject;
struct QVGContext;

class QVNativeLayer {
public:
    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;
    virtual void OnAttach(bool attached) = 0;
    virtual void OnGeometryChanged(const QVRectangle& rect) = 0;
    virtual void OnViewTransformChanged() = 0;
    virtual void OnViewportGeometryChanged(const QVRectangle& rect) = 0;
    virtual void OnVisibilityChanged(bool visible) = 0;
    virtual void OnToolChanged(uint32_t tool) = 0;
    virtual void OnLayerChanged() = 0;
    virtual ~QVNativeLayer() = default;
    virtual bool GetNativeView(void*& r_view) = 0;
    // Whether the layer can paint what its view shows into a drawing
    // context (for the edit tools and off-screen drawing), and that
    // painting; a layer that cannot leaves the drawing to its object.
    virtual bool GetCanRenderToContext() const { return false; }
    virtual void SetCanRenderToContext(bool) { }
    virtual bool RenderToContext(QVGContext*) { return false; }
};

// The platform's layer for an object showing the native view (which stays
// the object's: the layer never destroys it).
typedef QVNativeLayer* (*QVNativeLayerFactory)(QVObject* object, void* view);

// The platform's native layer for an object and its view, or null.
QVNativeLayer* QVNativeLayerCreate(QVObject* object, void* view);
// Installs the platform's factory (null removes it).
void QVNativeLayerSetFactory(QVNativeLayerFactory factory);

// A layer over a view that extension code made itself (a platform view
// handed over by pointer), from the view factory when one is installed,
// else from the platform's factory; null without either.
typedef QVNativeLayer* (*QVNativeLayerViewFactory)(QVObject* object, void* view);
QVNativeLayer* QVNativeLayerCreateForView(QVObject* object, void* view);
void QVNativeLayerSetViewFactory(QVNativeLayerViewFactory factory);
