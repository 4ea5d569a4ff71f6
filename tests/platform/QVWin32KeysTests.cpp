// Key translation, AltGr and the keyboard queries, over keys pressed on the
// stand-in's headless desktop.

#include "QVWin32Keys.h"
#include "QVWin32MessageState.h"

#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window that takes the keys, and the key messages it was sent, each
// translated when it is taken (as the pump translates them).
class Win32Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWin32ResetDesktop();
        QVWin32ResetAltGr();
        m_modifiers = g_modifierState;
        WNDCLASSW info = {};
        info.lpfnWndProc = DefWindowProcW;
        info.lpszClassName = u"KeysTestClass";
        ASSERT_NE(RegisterClassW(&info), 0);
        m_window = CreateWindowExW(0, u"KeysTestClass", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
            nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        QVWin32ResetDesktop();
        QVWin32ResetAltGr();
        g_modifierState = m_modifiers;
    }

    // Presses or releases the keys and answers the codes of the key
    // messages as they are taken.
    std::vector<uint32_t> Codes(
        const std::vector<std::pair<unsigned, bool>>& keys, bool extended = false)
    {
        for (const auto& [key, down] : keys)
            QVWin32InjectKey(key, extended, down, 0);
        std::vector<uint32_t> codes;
        MSG message;
        while (PeekMessageW(&message, m_window, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE))
            if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
                codes.push_back(QVWin32TranslateKey(uint32_t(message.wParam), message.lParam));
        return codes;
    }

    HWND m_window { nullptr };
    uint16_t m_modifiers { 0 };
};

TEST_F(Win32Keys, TheTableCodesKeysWithAndWithoutShift)
{
    struct Case {
        uint32_t key;
        uint32_t unshifted;
        uint32_t shifted;
    };
    const Case cases[] = {
        { 0x08, 0xFF08, 0xFF08 },
        { 0x0C, 0xFFBD, 0xFFB5 },
        { 0x13, 0xFF13, 0xFF6B },
        { 0x21, 0xFF55, 0xFF55 },
        { 0x25, 0xFF51, 0xFF51 },
        { 0x2C, 0xFF61, 0xFF61 },
        { 0x2E, 0xFFFF, 0xFFFF },
        { 0x31, 0x31, 0x21 },
        { 0x36, 0x36, 0x5E },
        { 0x41, 0x61, 0x41 },
        { 0x5B, 0xFF6C, 0xFF6C },
        { 0x60, 0xFFB0, 0xFF9E },
        { 0x69, 0xFFB9, 0xFF9A },
        { 0x6B, 0xFFAB, 0xFFAB },
        { 0x70, 0xFFBE, 0xFFBE },
        { 0x87, 0xFFD5, 0xFFD5 },
        { 0x91, 0xFF14, 0xFF20 },
        { 0xBB, 0x3D, 0x2B },
        { 0xC0, 0x60, 0x7E },
        { 0xDC, 0x5C, 0x7C },
        { 0xDE, 0x27, 0x22 },
        // Keys up to 222 without an entry have no code; larger keys are
        // their own number.
        { 0x07, 0, 0 },
        { 0xA0, 0, 0 },
        { 0xE2, 0xE2, 0xE2 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.key);
        EXPECT_EQ(QVWin32KeyTableCode(each.key, false), each.unshifted);
        EXPECT_EQ(QVWin32KeyTableCode(each.key, true), each.shifted);
    }
}

TEST_F(Win32Keys, KeypadEnterAndCapsLock)
{
    EXPECT_EQ(Codes({ { VK_RETURN, true } }, true), std::vector<uint32_t>({ 0xFF8D }));
    EXPECT_EQ(Codes({ { VK_RETURN, false } }), std::vector<uint32_t>());
    EXPECT_EQ(Codes({ { VK_RETURN, true } }), std::vector<uint32_t>({ 0xFF0D }));
    QVWin32SetToggle(VK_CAPITAL, TRUE);
    EXPECT_EQ(Codes({ { '1', true }, { 'A', true } }), std::vector<uint32_t>({ 0x21, 0x41 }));
    EXPECT_EQ(g_modifierState & kQVWin32ModifierCapsLock, kQVWin32ModifierCapsLock);
}

TEST_F(Win32Keys, AltGrTakesControlAndAltAway)
{
    // A left Control, a right Alt, then a letter with both held.
    Codes({ { VK_CONTROL, true } });
    Codes({ { VK_MENU, true } }, true);
    std::vector<uint32_t> codes = Codes({ { 'Q', true } });
    EXPECT_EQ(codes, std::vector<uint32_t>({ 0x71 }));
    EXPECT_EQ(g_modifierState & (kQVWin32ModifierControl | kQVWin32ModifierAlt), 0);
}

TEST_F(Win32Keys, ControlThenAnotherKeyKeepsControlAndAlt)
{
    // A left Control followed by a key other than a right Alt ends the
    // sequence, so Control with a left Alt keeps both modifiers.
    Codes({ { VK_CONTROL, true } });
    Codes({ { VK_SHIFT, true } });
    Codes({ { VK_SHIFT, false } });
    Codes({ { VK_MENU, true } });
    std::vector<uint32_t> codes = Codes({ { 'Q', true } });
    EXPECT_EQ(codes, std::vector<uint32_t>({ 0x71 }));
    EXPECT_EQ(g_modifierState & (kQVWin32ModifierControl | kQVWin32ModifierAlt),
        kQVWin32ModifierControl | kQVWin32ModifierAlt);
}

TEST_F(Win32Keys, ReplayedMessagesKeepTheRecordedModifiers)
{
    QVWin32MessageState replay;
    replay.live = false;
    QVWin32MessageState* previous = QVWin32SetMessageState(&replay);
    g_modifierState = kQVWin32ModifierShift;
    // The key is not held now, but the recorded Shift selects the shifted
    // column.
    EXPECT_EQ(QVWin32TranslateKey('A', 0), 0x41u);
    EXPECT_EQ(g_modifierState, kQVWin32ModifierShift);
    QVWin32SetMessageState(previous);
}

TEST_F(Win32Keys, KeysDownListsHeldKeysInOrder)
{
    Codes({ { VK_SHIFT, true }, { 'A', true } });
    QVStringRef keys = nullptr;
    ASSERT_TRUE(QVWin32GetKeysDown(keys));
    EXPECT_TRUE(QVStringIsEqualTo(keys, QVSTR("65505,65"), kQVStringCompareExact));
    QVValueRelease(keys);
    EXPECT_EQ(QVWin32QueryModifiers(false), kQVWin32ModifierShift);
    g_modifierState = kQVWin32ModifierAlt;
    EXPECT_EQ(QVWin32QueryModifiers(true), kQVWin32ModifierAlt);
}

} // namespace
