// Shared helpers of the screen, event-queue and key tests: an output
// collector for what handlers "put", a script setter, and a small tree
// (stack, current card, button) with scripts of its own.
#pragma once

#include "EngineTestSupport.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"

#include "QVEngineExec.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace screen_test {

// Whether the handlers run as with "-u" (no window is made for a stack
// opened or made again meanwhile) or with the headless windows.
enum class Windows { None, Made };

// Collects what the handlers write, one "put" a line, joined with "|".
class Output {
public:
    explicit Output(Windows windows = Windows::None)
    {
        m_stream = open_memstream(&m_buffer, &m_size);
        QVEngineSetOutputStream(m_stream);
        m_savedUserInterface = g_noUserInterface;
        g_noUserInterface = windows == Windows::None ? 1 : 0;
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
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        for (char& character : text)
            if (character == '\n') character = '|';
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

// Handlers that write "<message> <parameter>" and pass the message on.
inline std::string Recording(std::initializer_list<const char*> messages)
{
    std::string script;
    for (const char* message : messages)
        script += std::string("on ") + message + " p\n  put \"" + message + "\" && p\n  pass "
            + message + "\nend " + message + "\n";
    return script;
}

// A stack below a root object, with a current card holding one button; the
// stack is the default stack while the tree lives.
template<typename StackType = QVStack, typename CardType = QVCard> struct Tree {
    explicit Tree(const std::string& button_script = "", const std::string& card_script = "")
    {
        root->SetNameFromCString("root");
        stack->SetParent(root);
        stack->SetNameFromCString("Main");
        card->SetParent(stack);
        card->SetIdValue(1002);
        stack->SetCurrentCard(card);
        button->SetParent(card);
        button->SetIdValue(1005);
        button->SetNameFromCString("OK");
        SetScript(card, card_script);
        SetScript(button, button_script);
        g_defaultStack.SetObject(stack);
    }
    ~Tree()
    {
        g_defaultStack.SetObject(nullptr);
        stack->SetCurrentCard(nullptr);
        Destroy(button);
        Destroy(card);
        Destroy(stack);
        Destroy(root);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    // Stands for the dispatcher: objects without an owner get no messages.
    TestControl* root = new TestControl;
    StackType* stack = new StackType;
    CardType* card = new CardType;
    TestControl* button = new TestControl;
};

} // namespace screen_test
