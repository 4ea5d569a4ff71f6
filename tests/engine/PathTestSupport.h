// Shared helpers of the message-path, dispatcher, URL and start-up tests:
// the output collector and script setter of the screen tests, the text of
// any value, and a screen on the test clock.
#pragma once

#include "EngineTestSupport.h"
#include "ScreenTestSupport.h"

#include "QVGlobals.h"

#include "QVScreen.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace path_test {

// What the handlers write, one "put" a line, joined with "|", and the
// script setter.
using Output = screen_test::Output;
using screen_test::SetScript;

// The value as the scripts see it as text; "<null>" for none.
inline std::string Text(QVValueRef value)
{
    if (value == nullptr) return "<null>";
    QVExecContext context;
    QVStringRef string = nullptr;
    char* text = nullptr;
    if (!context.ConvertToString(value, string)) return "<?>";
    bool converted = QVStringConvertToCString(string, &text);
    QVValueRelease(string);
    if (!converted) return "<?>";
    std::string copy = text;
    free(text);
    return copy;
}

// Installs a screen (the headless one unless given) as the engine's screen
// on the test clock for one scope, then deletes it.
class ScopedScreen {
public:
    explicit ScopedScreen(double now, QVScreen* screen = QVScreenCreate())
        : m_screen(screen)
        , m_saved(g_screen)
    {
        g_screen = m_screen;
        QVScreenSetTestClock(now);
    }
    ~ScopedScreen()
    {
        QVScreenClearTestClock();
        g_screen = m_saved;
        delete m_screen;
    }
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;
    QVScreen* operator->() const { return m_screen; }

private:
    QVScreen* m_screen;
    void* m_saved;
};

} // namespace path_test
