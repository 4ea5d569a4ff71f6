// Helpers of the message-command and debugger tests: a button on a card of
// a stack, each with a script, under the dispatcher, and the error lists and
// "the result" read back as text.
#pragma once

#include "EngineTestSupport.h"
#include "ScreenTestSupport.h"

#include "QVDispatcher.h"
#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVMessageCommands.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace message_test {

// What the handlers write with "put", one put a line, joined with "|".
using MessageOutput = screen_test::Output;

inline void SetObjectScript(QVObject* object, const std::string& script)
{
    screen_test::SetScript(object, script);
    // A script set after the first message replaces the compiled one.
    object->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
}

inline std::string ErrorsOf(QVScriptErrorList& list)
{
    QVStringRef text = nullptr;
    if (!list.CopyText(&text)) return "";
    std::string result = QVStringGetCString(text) != nullptr ? QVStringGetCString(text) : "";
    QVValueRelease(text);
    for (char& character : result)
        if (character == '\n') character = '|';
    return result;
}

inline std::string ExecutionErrors()
{
    return ErrorsOf(QVExecutionErrors());
}

inline std::string ParseErrors()
{
    return ErrorsOf(QVParseErrors());
}

inline std::string TextOf(QVStringRef text)
{
    std::string result = text != nullptr && QVStringGetCString(text) != nullptr
        ? QVStringGetCString(text)
        : "";
    if (text != nullptr) QVValueRelease(text);
    for (char& character : result)
        if (character == '\n') character = '|';
    return result;
}

// "The result" as text.
inline std::string ResultText()
{
    QVValueRef value = QVExecResultVariable()->GetValueRef();
    QVExecContext context;
    QVStringRef text = nullptr;
    if (value == nullptr || !context.ConvertToString(value, text)) return "";
    return TextOf(text);
}

// The dispatcher, a stack "Main" with a card and a button "OK"; the stack is
// the default stack, the card its current card, and the screen runs on the
// test clock.
struct MessageTree {
    explicit MessageTree(const std::string& button_script, const std::string& card_script = "",
        const std::string& stack_script = "")
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetParent(dispatcher);
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        card->SetParent(stack);
        card->SetIdValue(1002);
        stack->SetCurrentCard(card);
        button->SetParent(card);
        button->SetIdValue(1005);
        button->SetNameFromCString("OK");
        SetObjectScript(stack, stack_script);
        SetObjectScript(card, card_script);
        SetObjectScript(button, button_script);
        g_defaultStack = QVObjectHandle(stack);
    }
    ~MessageTree()
    {
        QVMessageListsFinalize();
        QVExitToTopFlag = 0;
        g_messageLock = 0;
        g_properties.lock_error_dialogs = false;
        g_quitFlag = 0;
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        stack->SetCurrentCard(nullptr);
        g_dispatcher = m_savedDispatcher;
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
        Destroy(button);
        Destroy(card);
        Destroy(stack);
        Destroy(dispatcher);
    }
    MessageTree(const MessageTree&) = delete;
    MessageTree& operator=(const MessageTree&) = delete;

    // Sends the message to the button as an event would.
    QVExecStatus Send(const char* message, QVObject* to = nullptr)
    {
        return (to != nullptr ? to : button)
            ->Message(QVNAME(message), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
                QVMessageDelivery::Normal);
    }

    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    TestControl* button = new TestControl;

private:
    QVObject* m_savedDispatcher { nullptr };
    bool m_ownsScreen { false };
};

} // namespace message_test
