// Native layers on Windows: a control's native view sits in a child
// container window of its stack's window, which clips the view to the
// control's visible part while the view keeps its full size and place; the
// view follows the control's rectangle, visibility and layer order, and a
// picture of it can be painted into a drawing context. Main thread only.
#pragma once

#include "QVNativeLayerRules.h"

#include <windows.h>

class QVWin32NativeLayer : public QVNativeLayerRules {
public:
    QVWin32NativeLayer(QVObject* owner, HWND view);
    ~QVWin32NativeLayer() override;
    QVWin32NativeLayer(const QVWin32NativeLayer&) = delete;
    QVWin32NativeLayer& operator=(const QVWin32NativeLayer&) = delete;

    bool GetNativeView(void*& r_view) override;

    HWND GetContainer() const { return m_container; }
    HBITMAP GetSnapshot() const { return m_snapshot; }
    // The layer rectangle within its viewport, as last placed.
    const QVRectangle& GetClip() const { return m_clip; }

protected:
    void PlatformAttach() override;
    void PlatformDetach() override;
    bool PlatformPaint(QVContext& context) override;
    void PlatformSetVisible(bool show) override;
    void PlatformSetGeometry(const QVRectangle& rect) override;
    void PlatformSetViewport(const QVRectangle& rect) override;
    void PlatformRestack() override;

private:
    void UpdateWindowFrames();
    void DropSnapshot();

    HWND m_view;
    HBITMAP m_snapshot { nullptr };
    HWND m_container { nullptr };
    QVRectangle m_clip { 0, 0, 0, 0 };
    // What the platform was last given (the rules store theirs after).
    QVRectangle m_placedRect { 0, 0, 0, 0 };
    QVRectangle m_placedViewport { 0, 0, 0, 0 };
};

// The factory the platform installs: a layer over the view (an HWND).
QVNativeLayer* QVWin32NativeLayerCreate(QVObject* owner, void* view);
// A hidden container window in the object's stack window (a plain child of
// no style of its own); false when its class cannot be registered or the
// window not made. Groups use one as their own native view.
bool QVWin32CreateContainerWindow(QVObject* object, HWND& r_window);
void QVWin32DestroyContainerWindow(HWND window);
// The object before this one in its parent's layer order that has a native
// layer, or null.
QVObject* QVNativeLayerFindBelow(QVObject* object);
