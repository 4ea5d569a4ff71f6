// Shared helpers of the message-path, dispatcher, URL and start-up tests:
// what handlers "put" collected as one string, a script setter, and the text
// of any value.
#pragma once

#include "EngineTestSupport.h"

#include "QVGlobals.h"

#include "QVScreen.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"

#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace path_test {

// Collects what the handlers write, one line per "put", joined without the
// line ends. Without a user interface "put" writes to the output stream, so
// the collector turns the user interface off while it lives.
class Output {
public:
    Output()
    {
        m_stream = open_memstream(&m_buffer, &m_size);
        QVEngineSetOutputStream(m_stream);
        m_savedUserInterface = g_noUserInterface;
        g_noUserInterface = 1;
    }
    ~Output()
    {
        g_noUserInterface = m_savedUserInterface;
        QVEngineSetOutputStream(nullptr);
        fclose(m_stream);
        free(m_buffer);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    std::string Text()
    {
        fflush(m_stream);
        std::string text(m_buffer, m_size);
        std::erase(text, '\n');
        return text;
    }

private:
    FILE* m_stream { nullptr };
    char* m_buffer { nullptr };
    size_t m_size { 0 };
    uint8_t m_savedUserInterface { 0 };
};

inline void SetScript(QVObject* object, const std::string& script)
{
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString(script.c_str(), &text));
    object->SetScriptValue(text);
    QVValueRelease(text);
}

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
