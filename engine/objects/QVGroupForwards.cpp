// The notices a group passes down to its children: tools, owner properties,
// windows, view transforms and geometry, behaviours and deletion.

#include "QVGroup.h"

#include "QVObjectRing.h"

namespace {

template <typename Function> void ForEachChild(QVListNode* ring, Function visit)
{
    QVRingForEach<QVControl>(ring, [&](QVControl& child) {
        visit(child);
        return true;
    });
}

} // namespace

void QVGroup::ToolChanged(uint32_t tool)
{
    ForEachChild(m_children, [&](QVControl& child) { child.ToolChanged(tool); });
    QVControl::ToolChanged(tool);
}

void QVGroup::ParentPropertyChanged()
{
    ForEachChild(m_children, [](QVControl& child) { child.ParentPropertyChanged(); });
    QVControl::ParentPropertyChanged();
}

void QVGroup::GeometryChanged(const QVRectangle& rect)
{
    QVControl::GeometryChanged(rect);
    // The children show through the group's rectangle.
    ViewportGeometryChanged(rect);
}

void QVGroup::ViewportGeometryChanged(const QVRectangle& rect)
{
    QVControl::ViewportGeometryChanged(rect);
    const QVRectangle viewport = QVUtilRectangleIntersect(rect, m_rect);
    ForEachChild(m_children, [&](QVControl& child) { child.ViewportGeometryChanged(viewport); });
}

void QVGroup::ViewTransformChanged()
{
    ForEachChild(m_children, [](QVControl& child) { child.ViewTransformChanged(); });
    QVControl::ViewTransformChanged();
}

void QVGroup::AttachWindow()
{
    ForEachChild(m_children, [](QVControl& child) { child.AttachWindow(); });
    QVControl::AttachWindow();
}

void QVGroup::DetachWindow()
{
    ForEachChild(m_children, [](QVControl& child) { child.DetachWindow(); });
    QVControl::DetachWindow();
}

bool QVGroup::ResolveBehavior()
{
    if (!QVControl::ResolveBehavior()) return false;
    return QVRingForEach<QVControl>(m_children, [](QVControl& child) { return child.ResolveBehavior(); });
}

void QVGroup::ScheduleDeletionUnlessKept(bool keep)
{
    QVControl::ScheduleDeletionUnlessKept(keep);
    // The children go with the group, which deletes them itself.
    ForEachChild(m_children, [](QVControl& child) { child.ScheduleDeletionUnlessKept(true); });
}
