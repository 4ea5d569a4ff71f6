// Script state that belongs to objects, on real scripts: each object that
// uses a behaviour keeps its own copies of the behaviour's script locals, a
// recompile of the behaviour's script with "preservevariables" keeps each
// object's values, and the handler listing names the object.

#include "PathTestSupport.h"

#include "QVGlobals.h"
#include "QVParentScript.h"
#include "QVScriptHandlerList.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using path_test::Output;
using path_test::SetScript;

constexpr const char* kCounting = "local sCount = 0\n"
                                  "on m\n"
                                  "  add 1 to sCount\n"
                                  "  put sCount\n"
                                  "end m\n";

struct TwoUsers {
    TwoUsers()
    {
        stack->SetNameFromCString("Main");
        card->SetParent(stack);
        card->SetIdValue(1002);
        for (TestControl* user : { first, second }) {
            user->SetParent(card);
            SetScript(user, "");
        }
        first->SetIdValue(1005);
        second->SetIdValue(1006);
        behaviour->SetParent(card);
        behaviour->SetIdValue(1010);
        SetScript(behaviour, kCounting);
        for (TestControl* user : { first, second }) {
            EXPECT_TRUE(user->SetBehaviorReference(1010, QVNAME("Main")));
            user->GetBehaviorParentScript()->SetObject(behaviour);
        }
    }
    ~TwoUsers()
    {
        Destroy(first);
        Destroy(second);
        Destroy(behaviour);
        Destroy(card);
        Destroy(stack);
    }
    std::string Send(TestControl* user)
    {
        Output output;
        user->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
            QVMessageDelivery::Normal);
        return output.Text();
    }

    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    TestControl* first = new TestControl;
    TestControl* second = new TestControl;
    TestControl* behaviour = new TestControl;
};

} // namespace

TEST(QVBehaviourLocals, EachUserKeepsItsOwnScriptLocals)
{
    TwoUsers users;
    EXPECT_EQ(users.Send(users.first), "1");
    EXPECT_EQ(users.Send(users.first), "2");
    EXPECT_EQ(users.Send(users.second), "1");
    EXPECT_EQ(users.Send(users.first), "3");
}

TEST(QVBehaviourLocals, RecompileKeepsEachUsersValuesOnlyWhenPreserving)
{
    for (bool preserve : { true, false }) {
        SCOPED_TRACE(preserve);
        bool saved = g_properties.preserve_variables;
        g_properties.preserve_variables = preserve;
        TwoUsers users;
        users.Send(users.first);
        users.Send(users.first);
        users.Send(users.second);
        // The new script declares the local without an initial value, so a
        // kept variable keeps its value; another local comes first, so the
        // index of sCount changes.
        SetScript(users.behaviour,
            "local sOther\nlocal sCount\non m\n  add 1 to sCount\n  put sCount\nend m\n");
        users.behaviour->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
        if (preserve) {
            EXPECT_EQ(users.Send(users.first), "3");
            EXPECT_EQ(users.Send(users.second), "2");
        } else {
            // Each user starts over from the new declarations, and the
            // script local then counts on.
            EXPECT_EQ(users.Send(users.first), "1");
            EXPECT_EQ(users.Send(users.first), "2");
            EXPECT_EQ(users.Send(users.second), "1");
        }
        g_properties.preserve_variables = saved;
    }
}

TEST(QVScriptHandlerList, ListingWithTheObjectNamesItOnTheFirstLineOnly)
{
    TwoUsers users;
    SetScript(users.first, "on a\nend a\non b\nend b\n");
    users.first->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
    QVScriptHandlerList* list = users.first->GetHandlerList();
    ASSERT_NE(list, nullptr);
    QVStringRef long_id = nullptr;
    ASSERT_TRUE(users.first->GetNameProperty(kQVNameFormLongId, 0, long_id));
    std::string id = QVStringGetCString(long_id);
    QVValueRelease(long_id);
    QVStringRef lines = nullptr;
    ASSERT_TRUE(
        list->ListHandlers(QVPrivateHandlers::Include, QVHandlerListObject::OnFirstLine, lines));
    std::string text = QVStringGetCString(lines);
    QVValueRelease(lines);
    size_t end = text.find('\n');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(0, end).substr(end - id.size()), id);
    EXPECT_EQ(text.find(id, end), std::string::npos);
}
