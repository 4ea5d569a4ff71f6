// The engine's answers to the foreign handlers: the "external" security
// category before any C binding, and the engine's native stack floor.

#include "QVExtensionForeign.h"

#include "QVLayerServices.h"
#include "QVSecurity.h"

#include "QVForeignHandler.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <gtest/gtest.h>

namespace {

// Gives each test the engine's foreign hooks and a handler type without parameters that returns a
// pointer, which suits the type constructor Bind looks up.
class QVExtensionForeignTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVExtensionInstallForeignHooks();
        // C++ has no arrays of length zero, so one unused entry stands here and the count passed
        // is 0.
        QVHandlerTypeInfoParameter none[] = { { nullptr, kQVHandlerTypeFieldModeIn } };
        ASSERT_TRUE(QVForeignHandlerTypeInfoCreate(none, 0, kQVPointerTypeInfo, &m_type));
    }
    void TearDown() override
    {
        QVValueRelease(m_type);
        QVExtensionRemoveForeignHooks();
    }

    // Binds a foreign type constructor that the program exports.
    bool Bind(QVForeignHandlerRef* r_handler)
    {
        QVForeignHandlerSite site { nullptr, QVNAME("m"), QVNAME("h"), nullptr, nullptr };
        return QVForeignHandlerBind(
            &site, m_type, QVSTR("QVForeignSInt32TypeInfo"), nullptr, r_handler);
    }

    QVTypeInfoRef m_type = nullptr;
};

TEST_F(QVExtensionForeignTest, RestrictedExternalCodeBindsNothing)
{
    QVForeignHandlerRef handler = nullptr;
    // Binding works before the restriction, so the failure after it can come from the restriction
    // alone.
    ASSERT_TRUE(Bind(&handler));
    QVForeignHandlerRelease(handler);

    // The mask has one bit for each category, hence the shift.
    QVSecurityRestrict(1u << kQVSecurityExternal);
    EXPECT_FALSE(Bind(&handler));
    QVErrorRef error = nullptr;
    ASSERT_TRUE(QVErrorCatch(&error));
    // A refused category gives the ordinary load failure message.
    EXPECT_TRUE(QVStringIsEqualToCString(
        QVErrorGetMessage(error), "unable to load foreign library", kQVStringCompareExact));
    QVValueRelease(error);
}

TEST_F(QVExtensionForeignTest, CallsStopAtTheEnginesStackFloor)
{
    QVForeignHandlerRef handler = nullptr;
    ASSERT_TRUE(Bind(&handler));
    QVValueRef result = nullptr;
    ASSERT_TRUE(QVForeignHandlerCall(handler, nullptr, 0, &result, nullptr));
    QVValueRelease(result);

    // A floor above this frame: every call is past it.
    uintptr_t kept = g_nativeStackFloor;
    // The address of a local stands in for the current stack position.
    char here = 0;
    // The stack grows towards lower addresses, so a floor 4096 bytes above this frame already lies
    // above any call made from here.
    g_nativeStackFloor = reinterpret_cast<uintptr_t>(&here) + 4096;
    EXPECT_FALSE(QVForeignHandlerCall(handler, nullptr, 0, &result, nullptr));
    // Restored before any assertion that could leave the test early.
    g_nativeStackFloor = kept;
    QVErrorRef error = nullptr;
    ASSERT_TRUE(QVErrorCatch(&error));
    EXPECT_TRUE(QVStringIsEqualToCString(
        QVErrorGetMessage(error), "native stack exhausted", kQVStringCompareExact));
    QVValueRelease(error);
    QVForeignHandlerRelease(handler);
}

} // namespace
