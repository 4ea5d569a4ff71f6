// Runs the graphics tests with the foundation and the layer's platform text
// set up once around them.

#include <QVGPlatformText.h>
#include <QVValue.h>

#include <gtest/gtest.h>

namespace {

class GraphicsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        QVGPlatformTextInitialize();
    }
    void TearDown() override
    {
        QVGPlatformTextFinalize();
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
