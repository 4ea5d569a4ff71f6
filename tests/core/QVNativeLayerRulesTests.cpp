// The rules of native layers: when a layer's view is shown, and how a
// hidden layer that cannot be painted off screen holds its geometry back
// until it is shown again.

#include "QVNativeLayerRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width) + ","
        + std::to_string(rect.height);
}

// Records what the platform is told, a call a word.
class RecordingLayer : public QVNativeLayerRules {
public:
    RecordingLayer()
        : QVNativeLayerRules(nullptr)
    {
    }
    bool GetNativeView(void*& r_view) override
    {
        r_view = nullptr;
        return false;
    }
    std::string Take()
    {
        std::string calls = m_calls;
        m_calls.clear();
        return calls;
    }

protected:
    void PlatformAttach() override { Note("attach"); }
    void PlatformDetach() override { Note("detach"); }
    bool PlatformPaint(QVContext&) override
    {
        Note("paint");
        return true;
    }
    void PlatformSetVisible(bool show) override { Note(show ? "show" : "hide"); }
    void PlatformSetGeometry(const QVRectangle& rect) override { Note("rect " + Rect(rect)); }
    void PlatformSetViewport(const QVRectangle& rect) override { Note("viewport " + Rect(rect)); }
    void PlatformRestack() override { Note("restack"); }

private:
    void Note(const std::string& call) { m_calls += (m_calls.empty() ? "" : "; ") + call; }
    std::string m_calls;
};

constexpr uint32_t kBrowse = 1;
constexpr uint32_t kPointer = 2;
constexpr uint32_t kHelp = 10;

} // namespace

TEST(QVNativeLayerRules, ALayerOfAClosedObjectWaitsWithItsGeometry)
{
    RecordingLayer layer;
    layer.OnGeometryChanged({ 10, 20, 100, 50 });
    layer.OnViewportGeometryChanged({ 0, 0, 60, 60 });
    EXPECT_FALSE(layer.IsAttached());
    EXPECT_TRUE(layer.IsGeometryDeferred());
    EXPECT_EQ(layer.Take(), "");
    // Shown for the first time: the viewport, then the rectangle, at once.
    layer.OnToolChanged(kBrowse);
    EXPECT_EQ(layer.Take(), "");
    layer.OnVisibilityChanged(true);
    EXPECT_EQ(layer.Take(), "viewport 0,0,60,60; rect 10,20,100,50; show");
    EXPECT_EQ(Rect(layer.GetRect()), "10,20,100,50");
    layer.OnOpen();
    layer.OnLayerChanged();
    layer.OnClose();
    EXPECT_EQ(layer.Take(), "attach; restack; detach");
}

TEST(QVNativeLayerRules, HiddenLayersMoveOnlyWhenTheyCanBePaintedOffScreen)
{
    RecordingLayer layer;
    layer.OnToolChanged(kBrowse);
    layer.OnVisibilityChanged(true);
    layer.OnGeometryChanged({ 0, 0, 10, 10 });
    layer.Take();

    // Painted off screen, a hidden layer still follows its rectangle.
    layer.OnVisibilityChanged(false);
    layer.OnGeometryChanged({ 5, 5, 10, 10 });
    EXPECT_EQ(layer.Take(), "hide; rect 5,5,10,10");

    // One that cannot be painted holds the changes back and applies the
    // last of them when shown.
    layer.SetCanRenderToContext(false);
    EXPECT_EQ(layer.Take(), "hide");
    layer.OnGeometryChanged({ 6, 6, 10, 10 });
    layer.OnViewportGeometryChanged({ 0, 0, 8, 8 });
    layer.OnGeometryChanged({ 7, 7, 10, 10 });
    EXPECT_EQ(layer.Take(), "");
    EXPECT_EQ(Rect(layer.GetRect()), "5,5,10,10");
    layer.OnVisibilityChanged(true);
    EXPECT_EQ(layer.Take(), "viewport 0,0,8,8; rect 7,7,10,10; show");

    // Hidden again, the changes wait until the layer can be painted.
    layer.OnVisibilityChanged(false);
    layer.OnGeometryChanged({ 9, 9, 10, 10 });
    EXPECT_EQ(layer.Take(), "hide");
    layer.SetCanRenderToContext(true);
    EXPECT_EQ(layer.Take(), "viewport 0,0,8,8; rect 9,9,10,10; hide");
}

TEST(QVNativeLayerRules, OnlyTheBrowseAndHelpToolsShowTheView)
{
    struct Case {
        uint32_t tool;
        const char* calls;
    };
    RecordingLayer layer;
    layer.OnVisibilityChanged(true);
    layer.Take();
    for (const Case& c : { Case { kBrowse, "viewport 0,0,0,0; rect 0,0,0,0; show" }, { kPointer, "hide" }, { kPointer, "" }, { kHelp, "show" },
             { kBrowse, "" } }) {
        layer.OnToolChanged(c.tool);
        EXPECT_EQ(layer.Take(), c.calls) << c.tool;
    }
}
