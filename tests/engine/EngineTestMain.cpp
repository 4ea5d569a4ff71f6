// Runs the engine tests of a layer with the foundation, the predefined
// names, the global defaults, the engine utilities and the deletion pools set
// up once around them, and the engine globals that a test changes put back
// after it (EngineTestFixture.h).

#include "EngineTestFixture.h"

#include "QVDeletedObjectPool.h"
#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVEventQueue.h"
#include "QVGlobals.h"
#include "QVParentScript.h"
#include "QVPattern.h"
#include "QVPlatform.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVVariable.h"

#include "QVSystem.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        QVPlatformInstall();
        // The engine tests make the headless screen; a test of the windowed
        // one makes it itself.
        QVScreenSetFactory(nullptr);
        ASSERT_TRUE(QVFoundationInitialize());
        ASSERT_TRUE(QVSInitialize());
        ASSERT_TRUE(QVNamesInitialize());
        ASSERT_TRUE(QVGlobalsInitializeDefaults());
        QVUtilInitialize();
        ASSERT_TRUE(QVDeletedObjectPoolsInitialize());
    }
    void TearDown() override
    {
        QVDeletedObjectPoolsFinalize();
        QVScriptVariablesFinalize();
        QVScriptErrorListsFinalize();
        g_patternCache.Clear();
        QVParentScriptFinalize();
        QVGlobalsFinalizeDefaults();
        QVNamesFinalize();
        QVSFinalize();
        QVFoundationFinalize();
    }
};

// The global properties that hold a foundation value, one reference each.
std::vector<QVValueRef*> HeldValues(QVGlobalProperties& p)
{
    return { &p.dashes, &p.window_bounding_rect, &p.color_dialog_colors, &p.drag_image,
        &p.ssl_certificates, &p.default_network_interface, &p.hc_import_stat, &p.dialog_data,
        reinterpret_cast<QVValueRef*>(&p.shell_command),
        reinterpret_cast<QVValueRef*>(&p.http_proxy), reinterpret_cast<QVValueRef*>(&p.ftp_proxy),
        reinterpret_cast<QVValueRef*>(&p.http_headers),
        reinterpret_cast<QVValueRef*>(&p.script_text_font),
        reinterpret_cast<QVValueRef*>(&p.vc_player),
        reinterpret_cast<QVValueRef*>(&p.serial_control_string),
        reinterpret_cast<QVValueRef*>(&p.file_type),
        reinterpret_cast<QVValueRef*>(&p.stack_file_type),
        reinterpret_cast<QVValueRef*>(&p.tooltip_font) };
}

} // namespace

template<typename T> void EngineGlobalsKept::Keep(T& global)
{
    auto saved = std::make_shared<T>();
    m_kept.push_back({ [&global, saved] { *saved = global; }, [&global, saved] { global = *saved; } });
}

EngineGlobalsKept::EngineGlobalsKept()
{
    Keep(g_commandName);
    Keep(g_noUserInterface);
    Keep(g_quitFlag);
    Keep(g_exitCode);
    Keep(QVExitToTopFlag);
    Keep(QVSecurityRestrictions);
    Keep(g_clickCount);
    Keep(g_lastReleaseTime);
    Keep(g_clickPoint);
    Keep(g_mousePoint);
    Keep(g_modifierState);
    Keep(g_mouseButtonState);
}

void EngineGlobalsKept::OnTestStart(const testing::TestInfo&)
{
    for (Kept& kept : m_kept)
        kept.save();
    m_properties = g_properties;
    for (QVValueRef* value : HeldValues(m_properties))
        if (*value != nullptr) QVValueRetain(*value);
}

void EngineGlobalsKept::OnTestEnd(const testing::TestInfo&)
{
    for (Kept& kept : m_kept)
        kept.restore();
    // The saved references become the table's again.
    for (QVValueRef* value : HeldValues(g_properties))
        if (*value != nullptr) QVValueRelease(*value);
    g_properties = m_properties;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new EngineEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new EngineGlobalsKept);
    return RUN_ALL_TESTS();
}
