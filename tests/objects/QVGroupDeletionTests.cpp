// A group's deletion takes every object inside it, nested groups as deep as
// they go, each group's children before the group and in ring order.

#include "EngineTestSupport.h"

#include "QVGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A child that notes its name as it goes, and whether its group was still
// there to see it go.
class NotingChild : public TestControl {
public:
    NotingChild(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    ~NotingChild() override { m_log.push_back(GetParent() != nullptr ? m_name : m_name + " orphaned"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

void Adopt(QVGroup& group, QVControl* child)
{
    child->SetParent(&group);
    child->AppendTo(group.ChildrenRing());
}

} // namespace

TEST(QVGroupDeletion, NestedGroupsGoChildrenFirstAtAnyDepth)
{
    // Deeper than the loop keeps its open groups, so that the deepest levels
    // go by the recursion of a group's own deletion. Each level holds a child,
    // the next group and a child after it, and every tenth an empty group.
    for (int depth : { 1, 3, 64, 65, 200 }) {
        std::vector<std::string> log;
        std::vector<std::string> expected;
        std::vector<QVObjectHandle> groups;
        auto* outer = new QVGroup;
        QVGroup* group = outer;
        for (int level = 0; level < depth; level++) {
            groups.emplace_back(group);
            Adopt(*group, new NotingChild(log, "a" + std::to_string(level)));
            expected.push_back("a" + std::to_string(level));
            if (level % 10 == 0) Adopt(*group, new QVGroup);
            if (level + 1 < depth) {
                auto* inner = new QVGroup;
                Adopt(*group, inner);
                Adopt(*group, new NotingChild(log, "b" + std::to_string(level)));
                group = inner;
            }
        }
        for (int level = depth - 2; level >= 0; level--)
            expected.push_back("b" + std::to_string(level));
        delete outer;
        EXPECT_EQ(log, expected) << "depth " << depth;
        for (const QVObjectHandle& handle : groups) EXPECT_EQ(handle.GetObject(), nullptr);
    }
}

// A chain of groups each alone in its group, as loaded stack files nest
// them, goes whole at any depth, the innermost child still seeing its group.
TEST(QVGroupDeletion, AChainOfLoneGroupsGoesWhole)
{
    for (int depth : { 1, 2, 64, 65, 200 }) {
        std::vector<std::string> log;
        std::vector<QVObjectHandle> groups;
        auto* outer = new QVGroup;
        QVGroup* group = outer;
        groups.emplace_back(group);
        for (int level = 1; level < depth; level++) {
            auto* inner = new QVGroup;
            Adopt(*group, inner);
            group = inner;
            groups.emplace_back(group);
        }
        Adopt(*group, new NotingChild(log, "leaf"));
        delete outer;
        EXPECT_EQ(log, std::vector<std::string> { "leaf" }) << "depth " << depth;
        for (const QVObjectHandle& handle : groups) EXPECT_EQ(handle.GetObject(), nullptr);
    }
}
