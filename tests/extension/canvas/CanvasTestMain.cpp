// Runs the canvas tests with the foundation, the graphics layer and the
// canvas module started once around them.

#include "QVCanvas.h"

#include "QVError.h"
#include "QVGraphicsLayer.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

class CanvasEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVGInitialize());
        ASSERT_TRUE(QVCanvasModuleInitialize());
    }
    void TearDown() override
    {
        QVCanvasModuleFinalize();
        QVGFinalize();
        QVFoundationFinalize();
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new CanvasEnvironment);
    return RUN_ALL_TESTS();
}
