// An open stack of one card for the controls' input tests: the screen on the
// test clock, a dispatcher of its own, the look asked for, and the controls
// placed on the card with scripts that record their messages.
#pragma once

#include "EngineTestSupport.h"
#include "ScreenTestSupport.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVDispatcher.h"
#include "QVInputEvents.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include <gtest/gtest.h>

#include <string>

struct ControlCardScene {
    explicit ControlCardScene(uint32_t look)
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        m_savedLook = g_properties.look_and_feel;
        if (look != 0) g_properties.look_and_feel = look;
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, 400, 300 });
        dispatcher->AppendStack(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetRectValue({ 0, 0, 400, 300 });
        stack->AppendCard(card);
        g_defaultStack = QVObjectHandle(stack);
        g_properties.tool = uint32_t(QVTool::Browse);
    }
    ~ControlCardScene()
    {
        g_mouseButtonState = 0;
        g_modifierState = 0;
        if (stack->IsOpen()) stack->Close();
        g_defaultStack.SetObject(nullptr);
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        g_properties.look_and_feel = m_savedLook;
        g_properties.tool = uint32_t(QVTool::Browse);
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    ControlCardScene(const ControlCardScene&) = delete;
    ControlCardScene& operator=(const ControlCardScene&) = delete;

    // Puts the control on the card at the rectangle, with the script.
    void Place(QVControl& control, QVRectangle rect, const std::string& script)
    {
        control.SetIdValue(stack->NewObjectId());
        control.SetRectValue(rect);
        control.SetParent(stack);
        stack->AddControl(&control);
        card->AppendReference(control.GetId());
        screen_test::SetScript(&control, script);
    }
    void Open()
    {
        EXPECT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0), 1u);
    }

    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

private:
    QVObject* m_savedDispatcher { nullptr };
    uint32_t m_savedLook { 0 };
    bool m_ownsScreen { false };
};
