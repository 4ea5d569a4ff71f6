// Runs the graphics tests with the foundation and the graphics layer (its
// hooks, platform text and measurement cache) started once around them.

#include <QVGPlatformText.h>
#include <QVGraphicsLayer.h>
#include <QVValue.h>

#include <gtest/gtest.h>

namespace {

class GraphicsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVGInitialize());
    }
    void TearDown() override
    {
        QVGFinalize();
        QVFoundationFinalize();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GraphicsEnvironment);
    return RUN_ALL_TESTS();
}
