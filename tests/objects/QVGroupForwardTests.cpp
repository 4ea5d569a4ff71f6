// A group passes what reaches it on to its children, nested groups
// included: tools, owner properties, windows, view transforms, and the
// viewport its new rectangle leaves them.

#include "EngineTestSupport.h"

#include "QVGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

// A child that notes each notice it hears.
class ListeningChild : public TestControl {
public:
    explicit ListeningChild(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    void ToolChanged(uint32_t tool) override { m_log.push_back("tool " + std::to_string(tool)); }
    void ParentPropertyChanged() override { m_log.push_back("parent"); }
    void ViewportGeometryChanged(const QVRectangle& rect) override { m_log.push_back("viewport " + Rect(rect)); }
    void ViewTransformChanged() override { m_log.push_back("transform"); }
    void AttachWindow() override { m_log.push_back("attach"); }
    void DetachWindow() override { m_log.push_back("detach"); }
    bool ResolveBehavior() override
    {
        m_log.push_back("behavior");
        return true;
    }

private:
    std::vector<std::string>& m_log;
};

} // namespace

TEST(QVGroupForwards, NoticesReachTheChildrenOfNestedGroups)
{
    std::vector<std::string> log;
    QVGroup outer;
    outer.SetRectValue({ 0, 0, 100, 100 });
    auto* inner = new QVGroup;
    inner->SetRectValue({ 10, 10, 50, 50 });
    inner->SetParent(&outer);
    inner->AppendTo(outer.ChildrenRing());
    auto* child = new ListeningChild(log);
    child->SetParent(inner);
    child->AppendTo(inner->ChildrenRing());

    outer.ToolChanged(3);
    outer.ParentPropertyChanged();
    outer.ViewTransformChanged();
    outer.AttachWindow();
    outer.DetachWindow();
    EXPECT_TRUE(outer.ResolveBehavior());
    // The viewport narrows through each group's rectangle.
    outer.GeometryChanged({ 0, 0, 100, 100 });
    outer.ViewportGeometryChanged({ 40, 40, 100, 100 });
    const std::vector<std::string> expected = { "tool 3", "parent", "transform", "attach", "detach",
        "behavior", "viewport 10,10,50,50", "viewport 40,40,20,20" };
    EXPECT_EQ(log, expected);
}
