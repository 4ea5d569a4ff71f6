// Touches through the widget event manager: a sequence goes to the widget
// its first touch started on, touch numbers count from 1 within a sequence
// and start again once every finger is up, the active numbers are listed in
// order, touches that do not fit the sequence are refused, and unplacing
// the touched widget or hiding its control cancels its touches.

#include "QVWidgetObjects.h"

#include "QVWidget.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

extern "C" const uint8_t kTouchPadImage[];
extern "C" const uint32_t kTouchPadImage_length;
extern "C" const uint8_t kTouchChildImage[];
extern "C" const uint32_t kTouchChildImage_length;

namespace {

enum : uint32_t { kStart = 0, kMove = 1, kFinish = 2, kCancel = 3 };

std::string Utf8(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    std::string text;
    if (string != nullptr && QVStringConvertToUTF8(string, &bytes, &length)) {
        text.assign(bytes, length);
        QVMemoryDeallocate(bytes);
    }
    return text;
}

bool LoadModule(const uint8_t* bytes, uint32_t length, QVScriptModuleRef* r_module)
{
    QVDataRef data = nullptr;
    const bool made = QVDataCreateWithBytes(bytes, length, &data)
        && QVScriptCreateModuleFromData(data, r_module) && QVScriptEnsureModuleIsUsable(*r_module);
    QVValueRelease(data);
    QVErrorRef error = nullptr;
    if (!made && QVErrorCatch(&error)) {
        ADD_FAILURE() << Utf8(QVErrorGetMessage(error));
        QVValueRelease(error);
    }
    return made;
}

// A touch pad widget (0, 0, 100, 50) on the card of a stack of its own; its
// child covers the right half.
class WidgetTouches : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QVScriptInitialize());
        ASSERT_TRUE(LoadModule(kTouchChildImage, kTouchChildImage_length, &s_child_module));
        ASSERT_TRUE(LoadModule(kTouchPadImage, kTouchPadImage_length, &s_pad_module));
    }
    static void TearDownTestSuite()
    {
        QVScriptReleaseModule(s_pad_module);
        QVScriptReleaseModule(s_child_module);
        s_pad_module = s_child_module = nullptr;
        QVScriptFinalize();
    }

    void SetUp() override
    {
        m_card = m_stack.EnsureCard();
        ASSERT_NE(m_card, nullptr);
        m_stack.SetCurrentCard(m_card);
        m_card->SetParent(&m_stack);
        m_widget = new QVWidget();
        m_widget->SetParent(m_card);
        m_widget->SetRectValue({ 0, 0, 100, 50 });
        m_widget->Bind(QVNAME("com.example.touchpad"), nullptr);
        ASSERT_TRUE(m_widget->IsBound());
    }
    void TearDown() override
    {
        QVWidgetEventsReset();
        delete m_widget;
        QVErrorReset();
    }

    bool Touch(int32_t id, uint32_t phase, float x, float y = 10)
    {
        return QVWidgetEventsTouch(*m_widget, id, phase, x, y);
    }

    QVValueRef Property(const char* name)
    {
        QVValueRef value = nullptr;
        EXPECT_TRUE(QVWidgetGetProperty(m_widget->GetRoot(), QVNAME(name), &value));
        return value;
    }

    std::string Log()
    {
        QVValueRef log = Property("log");
        std::string text = Utf8(static_cast<QVStringRef>(log));
        QVValueRelease(log);
        // The notes are joined with spaces from an empty start.
        return text.empty() || text[0] != ' ' ? text : text.substr(1);
    }

    // The active numbers the pad saw last, "none" when it saw nothing.
    std::string Ids()
    {
        QVValueRef ids = Property("ids");
        std::string text = "none";
        if (ids != nullptr && QVValueGetTypeInfo(ids) == kQVProperListTypeInfo) {
            text.clear();
            auto* list = static_cast<QVProperListRef>(ids);
            for (uint32_t i = 0; i < QVProperListGetLength(list); i++)
                text += (i == 0 ? "" : ",")
                    + std::to_string(int(QVNumberFetchAsReal(
                        static_cast<QVNumberRef>(QVProperListFetchElementAtIndex(list, i)))));
        }
        QVValueRelease(ids);
        return text;
    }

    static QVScriptModuleRef s_pad_module;
    static QVScriptModuleRef s_child_module;
    QVStack m_stack;
    QVCard* m_card = nullptr;
    QVWidget* m_widget = nullptr;
};

QVScriptModuleRef WidgetTouches::s_pad_module = nullptr;
QVScriptModuleRef WidgetTouches::s_child_module = nullptr;

TEST_F(WidgetTouches, ASequenceNumbersItsTouchesAndListsTheActiveOnes)
{
    EXPECT_TRUE(Touch(71, kStart, 10));
    EXPECT_TRUE(Touch(72, kStart, 20));
    EXPECT_EQ(Ids(), "1,2");
    EXPECT_TRUE(Touch(71, kMove, 15));
    EXPECT_TRUE(Touch(71, kFinish, 16));
    // The finish still counts its own touch; afterwards only the second is
    // down.
    EXPECT_EQ(Ids(), "1,2");
    EXPECT_TRUE(Touch(72, kMove, 25));
    EXPECT_EQ(Ids(), "2");
    EXPECT_TRUE(Touch(72, kFinish, 25));
    EXPECT_EQ(Log(), "start1@10/1 start2@20/2 move1@15/2 finish1@16/2 move2@25/1 finish2@25/1");
    // Every finger is up: the next touch is number 1 again.
    EXPECT_TRUE(Touch(80, kStart, 30));
    EXPECT_TRUE(Touch(80, kCancel, 30));
    EXPECT_EQ(Log().substr(Log().rfind(" start")), " start1@30/1 cancel1@30/1");
}

TEST_F(WidgetTouches, TouchesThatDoNotFitTheSequenceAreRefused)
{
    // Nothing down: only a start begins; outside the widget nothing is hit.
    EXPECT_FALSE(Touch(5, kMove, 10));
    EXPECT_FALSE(Touch(5, kFinish, 10));
    EXPECT_FALSE(Touch(5, kStart, 150));
    EXPECT_TRUE(Touch(5, kStart, 10));
    // A second start of the same finger, and a finger never started.
    EXPECT_FALSE(Touch(5, kStart, 10));
    EXPECT_FALSE(Touch(6, kMove, 10));
    EXPECT_FALSE(Touch(5, 4, 10));
    EXPECT_EQ(Log(), "start1@10/1");
}

TEST_F(WidgetTouches, ASecondFingerElsewhereGoesToTheFirstTouchWidget)
{
    // The child has no touch handlers, so a touch on it reaches the pad;
    // a finger landing outside every widget joins the sequence too.
    EXPECT_TRUE(Touch(1, kStart, 60));
    EXPECT_TRUE(Touch(2, kStart, 300, 300));
    EXPECT_EQ(Log(), "start1@60/1 start2@300/2");
}

TEST_F(WidgetTouches, UnplacingTheTouchedWidgetCancelsItsTouches)
{
    EXPECT_TRUE(Touch(1, kStart, 60));
    EXPECT_TRUE(Touch(2, kStart, 70));
    QVValueRef yes = QVValueRetain(kQVTrue);
    EXPECT_TRUE(QVWidgetSetProperty(m_widget->GetRoot(), QVNAME("dropChild"), yes));
    QVValueRelease(yes);
    // Both fingers landed on the child: they are cancelled while it still
    // has its owner, who hears the cancels, and the sequence is over.
    EXPECT_EQ(Log(), "start1@60/1 start2@70/2 cancel1@60/2 cancel2@70/1");
    EXPECT_FALSE(Touch(1, kMove, 61));
    EXPECT_EQ(QVWidgetEventsGetTouchCount(), 0u);
}

TEST_F(WidgetTouches, TheManagersCloseCancelsTheTouchesOfTheTree)
{
    EXPECT_TRUE(Touch(1, kStart, 10));
    EXPECT_TRUE(Touch(2, kStart, 20));
    QVWidgetEventsClose(*m_widget);
    EXPECT_EQ(Log(), "start1@10/1 start2@20/2 cancel1@10/2 cancel2@20/1");
    EXPECT_EQ(QVWidgetEventsGetTouchCount(), 0u);
    // A new sequence numbers from 1.
    EXPECT_TRUE(Touch(3, kStart, 30));
    EXPECT_EQ(Ids(), "1");
}

} // namespace

TEST_F(WidgetTouches, HidingTheControlCancelsItsTouchesBeforeTellingTheWidget)
{
    EXPECT_TRUE(Touch(1, kStart, 10));
    m_widget->VisibilityChanged(false);
    m_widget->VisibilityChanged(true);
    EXPECT_EQ(Log(), "start1@10/1 cancel1@10/1 hidden shown");
    EXPECT_EQ(QVWidgetEventsGetTouchCount(), 0u);
}
