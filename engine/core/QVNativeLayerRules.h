// The rules every platform's native layer follows, over the platform's own
// operations: the layer is attached while its object is open in a window,
// shown while the object is visible and the tool is browse or help, and a
// hidden layer that cannot be painted into a drawing context receives no
// geometry until it is shown again, when it jumps to the last values given.
#pragma once

#include "QVNativeLayer.h"

class QVContext;

class QVNativeLayerRules : public QVNativeLayer {
public:
    explicit QVNativeLayerRules(QVObject* owner);

    void OnOpen() override { Attach(); }
    void OnClose() override { Detach(); }
    void OnAttach(bool attached) override;
    void OnGeometryChanged(const QVRectangle& rect) override { SetRect(rect); }
    void OnViewTransformChanged() override { RefreshGeometry(); }
    void OnViewportGeometryChanged(const QVRectangle& rect) override { SetViewport(rect); }
    void OnVisibilityChanged(bool visible) override { SetVisible(visible); }
    void OnToolChanged(uint32_t tool) override { UpdateForTool(tool); }
    void OnLayerChanged() override { PlatformRestack(); }

    void Attach();
    void Detach();
    // Draws a picture of the view into the context (the deferred geometry
    // applied first when the layer can be painted); false when it cannot.
    bool Paint(QVContext& context);
    void SetRect(const QVRectangle& rect);
    void RefreshGeometry();
    void SetViewport(const QVRectangle& rect);
    void SetVisible(bool visible);
    // The browse and help tools show the layer; any other hides it.
    void UpdateForTool(uint32_t tool);
    void SetCanRenderToContext(bool flag) override;

    bool IsAttached() const { return m_attached; }
    bool IsShown() const { return m_visible && m_toolAllowsShowing; }
    bool GetCanRenderToContext() const override { return m_canRenderToContext; }
    bool IsGeometryDeferred() const { return m_geometryDeferred; }
    const QVRectangle& GetRect() const { return m_rect; }
    const QVRectangle& GetViewport() const { return m_viewport; }

protected:
    virtual void PlatformAttach() = 0;
    virtual void PlatformDetach() = 0;
    virtual bool PlatformPaint(QVContext& context) = 0;
    virtual void PlatformSetVisible(bool show) = 0;
    virtual void PlatformSetGeometry(const QVRectangle& rect) = 0;
    virtual void PlatformSetViewport(const QVRectangle& rect) = 0;
    virtual void PlatformRestack() = 0;

    QVObject* GetOwner() const { return m_owner; }

private:
    void SyncVisibility();
    void ApplyPendingGeometry();

    QVObject* m_owner;
    bool m_attached { false };
    bool m_visible { false };
    bool m_toolAllowsShowing { false };
    bool m_canRenderToContext { true };
    QVRectangle m_rect { 0, 0, 0, 0 };
    QVRectangle m_viewport { 0, 0, 0, 0 };
    bool m_geometryDeferred { true };
    QVRectangle m_pendingRect { 0, 0, 0, 0 };
    QVRectangle m_pendingViewport { 0, 0, 0, 0 };
};
