// Finding a handler by name and kind: every lookup, repeated in any order and
// in any case, answers what a plain search of the handlers answers, and a
// recompile or a new handler is seen at once.

#include "QVExecTestSupport.h"

#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kCommand = QVScriptHandler::kCommand;
constexpr uint32_t kFunction = QVScriptHandler::kFunction;

std::string Upper(std::string text)
{
    for (char& character : text)
        character = char(toupper(static_cast<unsigned char>(character)));
    return text;
}

// The handler a plain walk of the kind's handlers finds, or null.
QVScriptHandler* Searched(const QVScriptHandlerList& list, uint32_t kind, QVNameRef name)
{
    for (uint32_t index = 0; index < list.GetHandlerCount(kind); index++) {
        QVScriptHandler* handler = list.GetHandler(kind, index);
        if (QVNameIsEqualToCaseless(handler->GetName(), name)) return handler;
    }
    return nullptr;
}

QVScriptHandler* Found(const QVScriptHandlerList& list, uint32_t kind, QVNameRef name)
{
    QVScriptHandler* handler = nullptr;
    QVExecStatus status = list.FindHandler(kind, name, handler);
    EXPECT_EQ(status == kQVExecStatusNormal, handler != nullptr);
    return handler;
}

std::string FoundName(const QVScriptHandlerList& list, uint32_t kind, const char* name)
{
    QVScriptHandler* handler = Found(list, kind, QVNAME(name));
    return handler == nullptr ? "none" : QVStringGetCString(QVNameGetString(handler->GetName()));
}

} // namespace

// Many names, commands and functions sharing some of them: each asked in its
// own case and in capitals, three rounds in changing orders, so that the
// lookups made earlier are answered again from what was kept of them.
TEST(QVHandlerLookup, EveryLookupAnswersAsAPlainSearch)
{
    std::string text;
    std::vector<std::string> names;
    for (int index = 0; index < 40; index++) {
        std::string name = "handler" + std::to_string(index);
        names.push_back(name);
        text += "on " + name + "\nend " + name + "\n";
        if (index % 3 == 0) text += "function " + name + "\nend " + name + "\n";
    }
    // Names no handler has.
    for (int index = 40; index < 80; index++)
        names.push_back("handler" + std::to_string(index));
    TestScript script;
    ASSERT_TRUE(script.Compile(text.c_str()));
    const QVScriptHandlerList& list = script.GetList();

    for (int round = 0; round < 3; round++) {
        for (size_t step = 0; step < names.size(); step++) {
            // The rounds walk the names forwards, backwards and by sevens.
            size_t at = round == 0 ? step
                : round == 1       ? names.size() - 1 - step
                                   : step * 7 % names.size();
            for (const std::string& spelling : { names[at], Upper(names[at]) }) {
                QVNameRef name = QVNAME(spelling.c_str());
                for (uint32_t kind : { kCommand, kFunction }) {
                    SCOPED_TRACE(spelling + " kind " + std::to_string(kind));
                    QVScriptHandler* expected = Searched(list, kind, name);
                    EXPECT_EQ(Found(list, kind, name), expected);
                    EXPECT_EQ(list.HasHandler(kind, name), expected != nullptr);
                }
            }
        }
    }
    EXPECT_EQ(FoundName(list, kFunction, "HANDLER3"), "handler3");
    EXPECT_EQ(FoundName(list, kFunction, "handler4"), "none");
    EXPECT_EQ(FoundName(list, kCommand, "handler4"), "handler4");
}

// A recompile replaces the handlers: a name found before is not found once its
// handler is gone, and a kept name answers the new handler.
TEST(QVHandlerLookup, ARecompileIsSeenAtOnce)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on closeCard\nend closeCard\non openCard\nend openCard\n"));
    QVScriptHandlerList& list = script.GetList();
    QVScriptHandler* old_open = Found(list, kCommand, QVNAME("openCard"));
    ASSERT_NE(old_open, nullptr);
    ASSERT_NE(Found(list, kCommand, QVNAME("closeCard")), nullptr);
    EXPECT_EQ(Found(list, kCommand, QVNAME("preOpenCard")), nullptr);

    ASSERT_TRUE(script.Compile(
        "on preOpenCard\nend preOpenCard\n\n\non openCard\n  put 1 into x\nend openCard\n"));
    EXPECT_EQ(Found(list, kCommand, QVNAME("closeCard")), nullptr);
    EXPECT_FALSE(list.HasHandler(kCommand, QVNAME("closeCard")));
    QVScriptHandler* new_open = Found(list, kCommand, QVNAME("OPENCARD"));
    ASSERT_NE(new_open, nullptr);
    EXPECT_EQ(new_open, Searched(list, kCommand, QVNAME("openCard")));
    EXPECT_EQ(new_open->GetFirstLine(), 5);
    EXPECT_EQ(FoundName(list, kCommand, "preopencard"), "preOpenCard");
}

// A handler added to the list after a lookup missed its name is found.
TEST(QVHandlerLookup, AnAddedHandlerIsFound)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on first\nend first\n"));
    QVScriptHandlerList& list = script.GetList();
    EXPECT_EQ(Found(list, kCommand, QVNAME("second")), nullptr);
    EXPECT_FALSE(list.HasHandler(kCommand, QVNAME("second")));
    ASSERT_NE(Found(list, kCommand, QVNAME("first")), nullptr);

    auto* handler = new QVScriptHandler(QVScriptHandler::kCommand, false);
    handler->SetName(QVNAME("second"));
    ASSERT_TRUE(list.AddHandler(kCommand, handler));
    EXPECT_EQ(Found(list, kCommand, QVNAME("Second")), handler);
    EXPECT_TRUE(list.HasHandler(kCommand, QVNAME("SECOND")));
    EXPECT_EQ(FoundName(list, kCommand, "first"), "first");
}
