// The dispatcher: the last step of the message path with real scripts, the
// top-level stack ring and the searches over it, deleting the default stack,
// the library mapping, and images named by URLs (fetched only when the
// "network" category allows it, and only once).

#include "PathTestSupport.h"

#include "QVDispatcher.h"
#include "QVGlobals.h"

#include "QVMessageCommands.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"
#include "QVSecurity.h"
#include "QVSystemServices.h"

#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

using path_test::Output;
using path_test::SetScript;
using path_test::Text;

// A stack with one card, attached to the dispatcher.
QVStack* MakeStack(QVDispatcher& dispatcher, const char* name, uint32_t id = 0)
{
    auto* stack = new QVStack;
    stack->SetNameFromCString(name);
    stack->SetIdValue(id);
    auto* card = new QVCard;
    card->SetParent(stack);
    card->SetIdValue(1002);
    stack->AppendCard(card);
    dispatcher.AppendStack(stack);
    return stack;
}

// Installs a dispatcher as g_dispatcher for one test and takes it down.
class DispatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedDispatcher = g_dispatcher;
        m_savedUserInterface = g_noUserInterface;
        g_noUserInterface = 1;
        g_dispatcher = m_dispatcher;
    }
    void TearDown() override
    {
        QVMessageListsFinalize();
        g_defaultStack.SetObject(nullptr);
        g_staticDefaultStack.SetObject(nullptr);
        g_dispatcher = m_savedDispatcher;
        g_noUserInterface = m_savedUserInterface;
        delete m_dispatcher;
        QVDeletedObjectPoolDrain();
        QVExecutionErrors().Clear();
    }
    QVDispatcher* m_dispatcher = new QVDispatcher;
    QVObject* m_savedDispatcher { nullptr };
    uint8_t m_savedUserInterface { 0 };
};

} // namespace

TEST_F(DispatcherTest, UnhandledMessagesEndAtTheDispatcherWithTheirStatus)
{
    QVStack* main = MakeStack(*m_dispatcher, "Main");
    QVStack* library = MakeStack(*m_dispatcher, "Library");
    EXPECT_EQ(main->GetParent(), m_dispatcher);
    EXPECT_EQ(main->GetCurrentCard()->Message(QVNAME("nobody"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNotHandled);

    // A library stack that passes the message: the path answers 8; one that
    // handles it answers 1.
    SetScript(library,
        "on m\n  put \"library\"\n  pass m\nend m\n"
        "on h\n  put \"handled\"\nend h\n");
    QVExecContext context(main, nullptr, nullptr);
    QVEngineStartUsingStack(context, library);
    Output output;
    EXPECT_EQ(main->GetCurrentCard()->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusPass);
    EXPECT_EQ(main->GetCurrentCard()->Message(QVNAME("h"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Event, QVMessageDelivery::Normal),
        kQVExecStatusNormal);
    EXPECT_EQ(output.Text(), "library|handled");
}

TEST_F(DispatcherTest, StackRingListsAndFindsStacks)
{
    QVStack* first = MakeStack(*m_dispatcher, "First", 1);
    QVStack* second = MakeStack(*m_dispatcher, "Second", 2);
    auto* substack = new QVStack;
    substack->SetNameFromCString("Inner");
    substack->SetIdValue(3);
    substack->SetParent(second);
    substack->AppendTo(second->SubstacksRing());

    QVStringRef names = nullptr;
    ASSERT_TRUE(m_dispatcher->ListStackNames(names));
    EXPECT_EQ(Text(names), "First\nSecond");
    QVValueRelease(names);

    EXPECT_EQ(m_dispatcher->GetFirstStack(), first);
    EXPECT_TRUE(m_dispatcher->IsTopLevelStack(second));
    EXPECT_FALSE(m_dispatcher->IsTopLevelStack(substack));
    EXPECT_EQ(m_dispatcher->FindStackByName(QVNAME("inner")), substack);
    EXPECT_EQ(m_dispatcher->FindStackById(2), second);
    EXPECT_EQ(m_dispatcher->FindStackById(0), nullptr);

    uint32_t visited = 0;
    EXPECT_TRUE(m_dispatcher->ForEachStackAndSubstack(
        [](QVStack*, void* count) {
            ++*static_cast<uint32_t*>(count);
            return true;
        },
        &visited));
    EXPECT_EQ(visited, 3u);

    m_dispatcher->RemoveStack(first);
    EXPECT_FALSE(m_dispatcher->IsTopLevelStack(first));
    EXPECT_EQ(m_dispatcher->GetFirstStack(), second);
    substack->RemoveFrom(second->SubstacksRing());
    Destroy(substack);
    Destroy(first);
}

TEST_F(DispatcherTest, DestroyingTheDefaultStackFallsBackToTheStaticDefault)
{
    QVStack* home = MakeStack(*m_dispatcher, "Home");
    QVStack* doomed = MakeStack(*m_dispatcher, "Doomed");
    SetScript(doomed, "on deleteStack\n  put \"bye\"\nend deleteStack\n");
    g_staticDefaultStack.SetObject(home);
    g_defaultStack.SetObject(doomed);
    Output output;
    m_dispatcher->DestroyStack(doomed, true);
    QVDeletedObjectPoolDrain();
    EXPECT_EQ(output.Text(), "bye");
    EXPECT_EQ(g_defaultStack.GetObject(), home);
    EXPECT_FALSE(m_dispatcher->IsTopLevelStack(doomed));

    // The static default stack itself gives way to the first stack.
    QVStack* other = MakeStack(*m_dispatcher, "Other");
    m_dispatcher->DestroyStack(home, false);
    QVDeletedObjectPoolDrain();
    EXPECT_EQ(g_staticDefaultStack.GetObject(), other);
}

TEST_F(DispatcherTest, LibraryMappingSplitsAtTheFirstColon)
{
    EXPECT_TRUE(m_dispatcher->SetLibraryMapping(QVSTR("ext:/opt/lib:x/ext.so")));
    EXPECT_TRUE(m_dispatcher->SetLibraryMapping(QVSTR("blank:")));
    EXPECT_FALSE(m_dispatcher->SetLibraryMapping(QVSTR("no colon")));
    QVStringRef path = nullptr;
    ASSERT_TRUE(m_dispatcher->LookupLibraryMapping(QVSTR("EXT"), path));
    EXPECT_EQ(Text(path), "/opt/lib:x/ext.so");
    QVValueRelease(path);
    EXPECT_FALSE(m_dispatcher->HasLibraryMapping(QVSTR("blank")));
    EXPECT_FALSE(m_dispatcher->HasLibraryMapping(QVSTR("missing")));
}

TEST_F(DispatcherTest, DefaultColorNames)
{
    struct Case {
        uint32_t property;
        const char* name;
    } cases[] = { { 238, "black" }, { 239, "white" }, { 240, "white" }, { 241, "black" },
        { 245, "black" }, { 246, "" }, { 0, "" } };
    for (const Case& test : cases)
        EXPECT_EQ(Text(QVDispatcher::GetDefaultColorName(test.property)), test.name)
            << test.property;
}

TEST_F(DispatcherTest, UrlImageIsFetchedOnceAndOnlyWithNetworkAccess)
{
    QVStack* main = MakeStack(*m_dispatcher, "Main");
    SetScript(main, "on getURL pUrl\n  put \"fetch\" && pUrl\nend getURL\n");
    g_defaultStack.SetObject(main);
    Output output;

    // An image name without ":" is looked up only among the stacks.
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeImage, QVNAME("logo")), nullptr);

    QVNameRef url = QVNAME("http://example.invalid/a.png");
    QVObject* image = m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeImage, url);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), kQVObjectTypeImage);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeImage, url), image);
    EXPECT_EQ(m_dispatcher->CountUrlImages(), 1u);
    EXPECT_EQ(output.Text(), "fetch http://example.invalid/a.png");

    // Once the network category is restricted, no URL reaches the handler.
    uint32_t saved = QVSecurityRestrictions;
    QVSecurityRestrict(1u << kQVSecurityNetwork);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndName(
                  kQVObjectTypeImage, QVNAME("http://example.invalid/b.png")),
        nullptr);
    QVSecurityRestrictions = saved;
    EXPECT_EQ(output.Text(), "fetch http://example.invalid/a.png");
    // A name that is no http, https or ftp URL reads no file.
    EXPECT_EQ(
        m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeImage, QVNAME("binfile:/etc/hosts")),
        nullptr);
    EXPECT_EQ(m_dispatcher->CountUrlImages(), 1u);
}

TEST_F(DispatcherTest, RecursionLimitInTheDispatcherIsErrorTwo)
{
    QVStack* main = MakeStack(*m_dispatcher, "Main");
    uint32_t saved = g_properties.recursion_limit;
    g_properties.recursion_limit = 1;
    // Measured from the outermost message, whose frame lies above this one.
    EXPECT_EQ(main->GetCurrentCard()->Message(QVNAME("nobody"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    g_properties.recursion_limit = saved;
    QVStringRef errors = nullptr;
    ASSERT_TRUE(QVExecutionErrors().CopyText(&errors));
    EXPECT_EQ(Text(errors), "2,0,0");
    QVValueRelease(errors);
    EXPECT_EQ(QVErrorObject.GetObject(), main);
}

TEST_F(DispatcherTest, ObjectsAreFoundByTypeWithIdOrName)
{
    QVStack* first = MakeStack(*m_dispatcher, "First");
    QVStack* second = MakeStack(*m_dispatcher, "Second");
    auto* button = new TestControl;
    button->SetParent(second->GetCard(0));
    button->SetIdValue(1010);
    button->SetNameFromCString("Go");
    second->AddControl(button);
    auto* field = new TestControl(kQVObjectTypeField, "field");
    field->SetParent(first->GetCard(0));
    field->SetIdValue(1010);
    field->SetNameFromCString("Go");
    first->AddControl(field);

    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndId(kQVObjectTypeButton, 1010), button);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndId(kQVObjectTypeField, 1010), field);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndId(kQVObjectTypeButton, 1011), nullptr);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeButton, QVNAME("go")), button);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeField, QVNAME("GO")), field);
    EXPECT_EQ(m_dispatcher->FindObjectByTypeAndName(kQVObjectTypeGraphic, QVNAME("Go")), nullptr);
}

// The dispatcher's stack-file operations are the stack-file functions: a
// stack saved through it loads back through it, and its search by name
// answers an open stack first, then one from a file.
TEST_F(DispatcherTest, StackFileOperationsRoundTripThroughTheDispatcher)
{
    QVServicesCreate();
    QVStack* installer = MakeStack(*m_dispatcher, "Main");
    QVStack* saved = MakeStack(*m_dispatcher, "Saved");
    QVStringRef name = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("saved", &name));
    EXPECT_EQ(m_dispatcher->FindStackByName(name), saved);
    QVValueRelease(name);

    char folder[] = "/tmp/qvdispatcherXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/saved.kes";
    QVStringRef file = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString(path.c_str(), &file));
    // The installer's own main stack is never written.
    EXPECT_EQ(m_dispatcher->SaveStack(installer, file, 8100), kQVStreamStatusError);
    ASSERT_EQ(m_dispatcher->SaveStack(saved, file, 8100), kQVStreamStatusNormal);

    // Reading the file back finds the stack of that name and file open
    // already, which wins over the copy just read.
    QVStack* loaded = nullptr;
    EXPECT_EQ(m_dispatcher->FindStackFile(file, loaded), kQVStreamStatusNormal);
    EXPECT_EQ(loaded, saved);
    QVValueRelease(file);
    remove(path.c_str());
    rmdir(folder);
}
