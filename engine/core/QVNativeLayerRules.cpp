// The platform-independent rules of native layers.

#include "QVNativeLayerRules.h"

#include "QVObject.h"

namespace {

// The tools under which a native view shows.
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;

} // namespace

QVNativeLayerRules::QVNativeLayerRules(QVObject* owner)
    : m_owner(owner)
{
}

void QVNativeLayerRules::OnAttach(bool attached)
{
    if (attached)
        Attach();
    else
        Detach();
}

void QVNativeLayerRules::Attach()
{
    m_attached = true;
    PlatformAttach();
}

void QVNativeLayerRules::Detach()
{
    m_attached = false;
    PlatformDetach();
}

void QVNativeLayerRules::ApplyPendingGeometry()
{
    if (!m_geometryDeferred) return;
    PlatformSetViewport(m_pendingViewport);
    PlatformSetGeometry(m_pendingRect);
    m_viewport = m_pendingViewport;
    m_rect = m_pendingRect;
    m_geometryDeferred = false;
}

bool QVNativeLayerRules::Paint(QVContext& context)
{
    if (m_canRenderToContext) ApplyPendingGeometry();
    return PlatformPaint(context);
}

void QVNativeLayerRules::SetRect(const QVRectangle& rect)
{
    if (m_geometryDeferred) {
        m_pendingRect = rect;
        return;
    }
    PlatformSetGeometry(rect);
    m_rect = rect;
}

void QVNativeLayerRules::RefreshGeometry()
{
    PlatformSetGeometry(m_rect);
}

void QVNativeLayerRules::SetViewport(const QVRectangle& rect)
{
    if (m_geometryDeferred) {
        m_pendingViewport = rect;
        return;
    }
    PlatformSetViewport(rect);
    m_viewport = rect;
}

void QVNativeLayerRules::SyncVisibility()
{
    if (IsShown() || m_canRenderToContext) {
        ApplyPendingGeometry();
    } else if (!m_geometryDeferred) {
        m_pendingRect = m_rect;
        m_pendingViewport = m_viewport;
        m_geometryDeferred = true;
    }
    PlatformSetVisible(IsShown());
}

void QVNativeLayerRules::SetVisible(bool visible)
{
    const bool was_shown = IsShown();
    m_visible = visible;
    if (IsShown() != was_shown) SyncVisibility();
}

void QVNativeLayerRules::UpdateForTool(uint32_t tool)
{
    const bool was_shown = IsShown();
    m_toolAllowsShowing = tool == kToolBrowse || tool == kToolHelp;
    if (IsShown() != was_shown) SyncVisibility();
    if (m_owner != nullptr) m_owner->RedrawIfOpen();
}

void QVNativeLayerRules::SetCanRenderToContext(bool flag)
{
    if (flag == m_canRenderToContext) return;
    m_canRenderToContext = flag;
    SyncVisibility();
}
