// The dispatcher's paste of objects onto the default stack, the drag
// settings a press resets, a drag and a close request over a stack's
// window, and the script library's raw clipboard access with its errors.

#include "PathTestSupport.h"
#include "QVErrorNumbers.h"

#include "QVDispatcher.h"
#include "QVObjectPickle.h"

#include "QVClipboardCommands.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVImage.h"
#include "QVStack.h"

#include "QVAutoValue.h"
#include "QVClipboard.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVRawClipboard.h"
#include "QVScreen.h"
#include "QVScriptErrorList.h"

#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The one value of g_properties.tool under which an unforced paste goes through; the paste test
// uses this value plus one as a tool that must refuse.
constexpr uint32_t kPointerTool = 16;

// The caller owns the result and deletes the stack alone, not the card. The card takes its id from
// the stack's own counter, so controls added later with NewObjectId do not collide with it. The
// stack is not known to the dispatcher: tests that need a window call AppendStack and EnsureWindow
// themselves.
QVStack* MakeStack()
{
    auto* stack = new QVStack;
    stack->SetNameFromCString("Board");
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    stack->AppendCard(card);
    return stack;
}

// The group lives only inside this function; what leaves it is the pickled bytes. Its fixed id 7
// lets the paste test tell whether the pasted copy was renumbered.
QVAutoData GroupPickle(const char* name)
{
    QVGroup group;
    group.SetIdValue(7);
    group.SetNameFromCString(name);
    QVAutoData pickle;
    EXPECT_TRUE(QVObjectPickleToData(&group, 0, pickle.Out()));
    return pickle;
}

// A null C string becomes an empty one, because building a std::string from a null pointer is
// undefined.
std::string NameOf(QVObject* object)
{
    const char* text = QVStringGetCString(QVNameGetString(object->GetName()));
    return text != nullptr ? text : "";
}

// Gives each test its own dispatcher, installed as g_dispatcher, and newly initialized clipboards.
// Stacks stay the tests' own business: whoever calls MakeStack also deletes the result. The tool,
// the drag source and target, the headless drag reply and the screen are not restored here, so a
// test that changes one puts it back itself.
class ClipboardCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVPlatformClipboard::TestReset();
        ASSERT_TRUE(QVClipboardsInitialize());
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = m_dispatcher;
        QVExecutionErrors().Clear();
    }
    void TearDown() override
    {
        g_defaultStack.SetObject(nullptr);
        // The global goes back to the earlier dispatcher before this one is deleted, so it does
        // not point at a destroyed object.
        g_dispatcher = m_savedDispatcher;
        delete m_dispatcher;
        QVClipboardsFinalize();
        QVPlatformClipboard::TestReset();
        QVExecutionErrors().Clear();
    }
    QVDispatcher* m_dispatcher = new QVDispatcher;
    QVObject* m_savedDispatcher { nullptr };
};

} // namespace

TEST_F(ClipboardCommandTest, PasteDropsTheObjectsOntoTheDefaultStacksCard)
{
    QVStack* stack = MakeStack();
    g_defaultStack.SetObject(stack);
    QVObject* pasted = nullptr;
    // An empty clipboard pastes nothing.
    EXPECT_FALSE(m_dispatcher->PasteClipboard(pasted, true));
    ASSERT_TRUE(g_systemClipboard->AddObjects(GroupPickle("Pasted")));
    // Unforced, only the pointer tool pastes.
    uint32_t tool = g_properties.tool;
    g_properties.tool = kPointerTool + 1;
    EXPECT_FALSE(m_dispatcher->PasteClipboard(pasted, false));
    g_properties.tool = kPointerTool;
    ASSERT_TRUE(m_dispatcher->PasteClipboard(pasted, false));
    // TearDown does not restore the tool, and a changed one would decide unforced pastes in later
    // tests.
    g_properties.tool = tool;
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(NameOf(pasted), "Pasted");
    // A pasted control belongs to the stack, not to the card; the card only holds a reference to
    // its id, which the FindControlById check below follows.
    EXPECT_EQ(pasted->GetParent(), stack);
    // A new id of the stack's, and the card shows it by that id.
    EXPECT_NE(pasted->GetId(), 7u);
    EXPECT_EQ(stack->GetCurrentCard()->FindControlById(kQVObjectTypeAnyControl, pasted->GetId()), pasted);
    // Damaged objects paste nothing and leave the card as it was.
    const uint8_t damaged[] = { 'K', 'E', 'S', 'T', '8', '1', '0', '0', 0, 0, 0, 9, 1 };
    QVAutoData bad;
    ASSERT_TRUE(QVDataCreateWithBytes(damaged, sizeof damaged, bad.Out()));
    // AddObjects has to accept the damaged bytes, so that the refusal tested next comes from the
    // paste and not from filling the clipboard.
    ASSERT_TRUE(g_systemClipboard->AddObjects(bad));
    EXPECT_FALSE(m_dispatcher->PasteClipboard(pasted, true));
    // The single reference is the group pasted earlier: the card starts with none, the good paste
    // adds one, and the damaged one must not make it two.
    EXPECT_EQ(stack->GetCurrentCard()->CountReferences(), 1u);
    delete stack;
}

// Every setting first gets a value unlike its reset value, and the drag board gets private data,
// so a press that resets nothing fails each check. The reset values differ: the action becomes
// none, while the allowable actions become copy.
TEST_F(ClipboardCommandTest, APressOutsideADragResetsTheDragSettings)
{
    g_dragSettings.action = kQVDragActionMove;
    g_dragSettings.allowable = kQVDragActionLink;
    g_dragSettings.image = 1003;
    g_dragBoard->SetPrivateData(QVValueRef(kQVTrueString));
    QVStack* stack = MakeStack();
    m_dispatcher->StackMouseDown(stack, 1);
    EXPECT_EQ(g_dragSettings.action, uint32_t(kQVDragActionNone));
    EXPECT_EQ(g_dragSettings.allowable, uint32_t(kQVDragActionCopy));
    EXPECT_EQ(g_dragSettings.image, 0u);
    EXPECT_TRUE(g_dragBoard->IsEmpty());
    delete stack;
}

TEST_F(ClipboardCommandTest, RawAccessWantsALockAndTheEnginesOwnContents)
{
    QVAutoName type;
    ASSERT_TRUE(QVNameCreate(QVSTR("x-test/raw"), type.Out()));
    QVAutoData bytes;
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("raw"), 3, bytes.Out()));
    // One write and one read per step. The error is the exact code the write must leave, with 0
    // matching an empty error list.
    struct Step {
        const char* what;
        bool locked;
        bool external;
        uint32_t error; // 0: none
    } steps[] = {
        { "unlocked", false, false, kQVExecErrorClipboardNotLocked },
        { "locked", true, false, 0 },
        { "another program's contents", true, true, kQVExecErrorClipboardExternalData },
    };
    for (const Step& step : steps) {
        QVExecutionErrors().Clear();
        if (step.external) {
            // The other program's item is put in place before the lock is taken, so the script
            // locks a clipboard that already holds foreign contents. The test drops its own
            // reference once the clipboard has been given the item.
            QVRawClipboardItem* item = QVRawClipboardItem::Create();
            item->AddRepresentation("CF_TEXT", bytes);
            QVPlatformClipboard::TestPutExternal(item);
            item->Release();
        }
        if (step.locked) QVClipboardScriptLock();
        QVExecContext context;
        QVClipboardSetRawData(context, *g_systemClipboard, type, QVValueRef(bytes.Get()));
        EXPECT_EQ(QVExecutionErrors().GetFirstCode(), step.error) << step.what;
        QVAutoValueRef read;
        // A second context and a cleared error list keep a failed write from being counted as the
        // read's error.
        QVExecContext reading;
        QVExecutionErrors().Clear();
        QVClipboardGetRawData(reading, *g_systemClipboard, type, read.Out());
        if (step.error == 0) {
            ASSERT_NE(read.Get(), nullptr) << step.what;
            EXPECT_TRUE(QVDataIsEqualTo(QVDataRef(read.Get()), bytes)) << step.what;
        } else {
            // Only the write's code is fixed; a refused read may report any error.
            EXPECT_NE(QVExecutionErrors().GetFirstCode(), 0u) << step.what;
        }
        // Each step must start without a lock, or the outcome would depend on the step before it.
        // The call also runs after the unlocked step, where no lock was taken.
        QVClipboardReleaseScriptLocks();
    }
    // A representation the item lacks is 874 even when locked.
    QVClipboardScriptLock();
    QVAutoName missing;
    // This type is neither the one written above nor the CF_TEXT of the foreign item, so the
    // lookup cannot succeed.
    ASSERT_TRUE(QVNameCreate(QVSTR("x-test/none"), missing.Out()));
    QVExecContext context;
    QVAutoValueRef read;
    QVExecutionErrors().Clear();
    QVClipboardGetRawData(context, *g_systemClipboard, missing, read.Out());
    EXPECT_EQ(QVExecutionErrors().GetFirstCode(), kQVExecErrorClipboardRepresentation);
    QVClipboardReleaseScriptLocks();
}

// First a foreign drag enters, moves over and leaves the window, which must set and then clear the
// dragging state, the drag board and the mouse stack. Then drops are made with source and target
// set by hand. Each script puts its own message's name, so the output shows which messages were
// sent and in what order.
TEST_F(ClipboardCommandTest, ADropSendsDragDropToTheTargetAndDragEndToTheSource)
{
    QVStack* stack = MakeStack();
    m_dispatcher->AppendStack(stack);
    ASSERT_TRUE(stack->EnsureWindow());
    auto* source = new QVGroup;
    source->SetIdValue(stack->NewObjectId());
    source->SetParent(stack);
    stack->AddControl(source);
    // The stack owns the group, and the card shows it through this reference to its id.
    stack->GetCurrentCard()->AppendReference(source->GetId());
    path_test::SetScript(source, "on dragEnd\n  put \"dragEnd\"\nend dragEnd\n");
    path_test::SetScript(stack->GetCurrentCard(), "on dragDrop\n  put \"dragDrop\"\nend dragDrop\n");
    const QVStackWindowRecord* window = stack->GetWindow();
    EXPECT_EQ(m_dispatcher->FindStackByWindow(window), stack);
    EXPECT_EQ(m_dispatcher->FindStackByWindow(nullptr), nullptr);

    // Another program's data over the window, then gone with the drag.
    QVRawClipboardItem* item = QVRawClipboardItem::Create();
    item->AddRepresentation("CF_TEXT", QVDataRef(kQVEmptyData));
    g_dragBoard->GetRawClipboard()->TestSetExternalItem(item);
    item->Release();
    m_dispatcher->WindowDragEnter(window);
    EXPECT_TRUE(m_dispatcher->IsDragging());
    EXPECT_EQ(g_mouseStack.GetObject(), stack);
    g_dragSettings.action = kQVDragActionMove;
    EXPECT_EQ(m_dispatcher->WindowDragMove(window, 5, 5), uint32_t(kQVDragActionMove));
    m_dispatcher->WindowDragLeave(window);
    EXPECT_FALSE(m_dispatcher->IsDragging());
    EXPECT_TRUE(g_dragBoard->IsEmpty());
    EXPECT_EQ(g_mouseStack.GetObject(), nullptr);

    // An accepted drop tells the target first and the source second. With action none the drop
    // returns none and sends nothing, not even dragEnd.
    struct Case {
        const char* what;
        uint32_t action;
        bool target;
        const char* messages;
    } cases[] = {
        { "accepted", kQVDragActionCopy, true, "dragDrop|dragEnd" },
        { "refused", kQVDragActionNone, true, "" },
    };
    for (const Case& c : cases) {
        path_test::Output output;
        g_dragSource.SetObject(source);
        g_dropTarget.SetObject(c.target ? stack->GetCurrentCard() : nullptr);
        g_dragSettings.action = c.action;
        EXPECT_EQ(m_dispatcher->WindowDragDrop(window), c.action) << c.what;
        EXPECT_EQ(output.Text(), c.messages) << c.what;
    }
    // A new drag released outside any engine window ends at its source
    // once.
    {
        path_test::Output output;
        // The source is still the one the refused case left in g_dragSource. The first EndDrop
        // sends dragEnd to it; if the second did too, the text would be "dragEnd|dragEnd".
        QVDispatcher fresh;
        g_dropTarget.SetObject(nullptr);
        fresh.EndDrop(true);
        fresh.EndDrop(true);
        EXPECT_EQ(output.Text(), "dragEnd");
    }
    // Both globals let go of the group and the card while these still exist, before the stack is
    // deleted.
    g_dragSource.SetObject(nullptr);
    g_dropTarget.SetObject(nullptr);
    m_dispatcher->RemoveStack(stack);
    delete stack;
}

// A handler that does not pass the message keeps the stack open. Passing it on, or having no
// handler, lets the stack close.
TEST_F(ClipboardCommandTest, ACloseRequestClosesTheStackUnlessItsCardHandlesIt)
{
    path_test::ScopedScreen screen(0);
    struct Case {
        const char* script;
        bool stays_open;
    } cases[] = {
        { "on closeStackRequest\nend closeStackRequest\n", true },
        { "on closeStackRequest\n  pass closeStackRequest\nend closeStackRequest\n", false },
        { "", false },
    };
    for (const Case& c : cases) {
        QVStack* stack = MakeStack();
        m_dispatcher->AppendStack(stack);
        ASSERT_TRUE(stack->EnsureWindow());
        path_test::SetScript(stack->GetCurrentCard(), c.script);
        stack->Open();
        ASSERT_TRUE(stack->IsOpen()) << c.script;
        m_dispatcher->WindowCloseRequest(stack->GetWindow());
        EXPECT_EQ(stack->IsOpen(), c.stays_open) << c.script;
        // A stack whose script refused the request is still open here and is closed before it
        // leaves the dispatcher and is deleted.
        if (stack->IsOpen()) stack->Close();
        m_dispatcher->RemoveStack(stack);
        delete stack;
    }
}

// WindowDragStart runs the whole drag before it returns, so the headless reply is set beforehand
// and the results are checked right after. Without data or without a start object no message is
// sent, yet the drag board must end up empty in those cases too.
TEST_F(ClipboardCommandTest, TheEnginesDragRunsOnlyWithDataAndASourceAndEndsAtIt)
{
    QVStack* stack = MakeStack();
    m_dispatcher->AppendStack(stack);
    ASSERT_TRUE(stack->EnsureWindow());
    auto* source = new QVGroup;
    source->SetIdValue(stack->NewObjectId());
    source->SetParent(stack);
    stack->AddControl(source);
    stack->GetCurrentCard()->AppendReference(source->GetId());
    // Reading the dragAction inside the handler shows that the final action is already in place
    // when dragEnd arrives. A reply of copy and move together must read as "copy".
    path_test::SetScript(source, "on dragEnd\n  put \"dragEnd\" && the dragAction\nend dragEnd\n");
    struct Case {
        const char* what;
        bool data;
        bool started;
        uint32_t reply;
        const char* messages;
    } cases[] = {
        { "nothing on the drag board", false, true, kQVDragActionCopy, "" },
        { "no object took dragStart", true, false, kQVDragActionCopy, "" },
        { "dropped nowhere", true, true, kQVDragActionNone, "dragEnd none" },
        // No engine window takes the drop, so the drag ends at its source.
        { "copied outside", true, true, kQVDragActionCopy | kQVDragActionMove, "dragEnd copy" },
    };
    for (const Case& c : cases) {
        path_test::Output output;
        QVDragSettingsReset();
        if (c.data) g_dragBoard->AddText(QVSTR("dragged"));
        g_dragStartObject.SetObject(c.started ? source : nullptr);
        QVHeadlessDragSetReply(c.reply);
        m_dispatcher->WindowDragStart(stack->GetWindow());
        EXPECT_EQ(output.Text(), c.messages) << c.what;
        EXPECT_TRUE(g_dragBoard->IsEmpty()) << c.what;
        EXPECT_FALSE(m_dispatcher->IsEngineDragRunning()) << c.what;
        EXPECT_EQ(g_dragSource.GetObject(), nullptr) << c.what;
    }
    // The reply outlasts the test, and the fixture does not reset it.
    QVHeadlessDragSetReply(kQVDragActionNone);
    m_dispatcher->RemoveStack(stack);
    delete stack;
}

namespace {

// Records the image and offset each drag is started with, and drops nowhere.
class DragImageScreen : public QVScreen {
public:
    uint32_t DoDragDrop(void*, uint32_t, void* image, const QVPoint* offset) override
    {
        drags++;
        // The image arrives as a void pointer, so this cast holds only if the caller converted it
        // from a QVObject pointer.
        dragged = static_cast<QVObject*>(image);
        has_offset = offset != nullptr;
        // The offset is copied because the pointer need not outlive the call. Without an offset
        // the old value stays, so it means something only when has_offset is true.
        if (offset != nullptr) at = *offset;
        return kQVDragActionNone;
    }
    int drags { 0 };
    QVObject* dragged { nullptr };
    bool has_offset { false };
    QVPoint at { 0, 0 };
};

} // namespace

TEST_F(ClipboardCommandTest, TheEnginesDragShowsTheImageControlOfTheDragImageIdAtItsOffset)
{
    QVStack* stack = MakeStack();
    m_dispatcher->AppendStack(stack);
    ASSERT_TRUE(stack->EnsureWindow());
    auto* source = new QVGroup;
    source->SetIdValue(stack->NewObjectId());
    source->SetParent(stack);
    stack->AddControl(source);
    auto* image = new QVImage;
    image->SetIdValue(stack->NewObjectId());
    image->SetParent(stack);
    // No card refers to this image; belonging to the stack must be enough for the drag to find it.
    stack->AddControl(image);
    DragImageScreen screen;
    // The replacement screen is a local object, so g_screen has to get its old value back before
    // the test ends.
    void* saved = g_screen;
    g_screen = &screen;
    // An id of 0 or one without an image must not stop the drag: it still starts once, with
    // neither image nor offset.
    struct Case {
        const char* what;
        uint32_t id;
        QVObject* image;
    } cases[] = {
        { "no drag image", 0, nullptr },
        { "an image of the stack", image->GetId(), image },
        { "an id no image has", image->GetId() + 100, nullptr },
    };
    for (const Case& c : cases) {
        QVDragSettingsReset();
        g_dragSettings.image = c.id;
        // Two different values, one negative, would expose swapped axes or a lost sign. They are
        // set in every pass, so a missing offset is due to the missing image.
        g_dragSettings.image_offset_x = 7;
        g_dragSettings.image_offset_y = -3;
        g_dragBoard->AddText(QVSTR("dragged"));
        g_dragStartObject.SetObject(source);
        screen.drags = 0;
        m_dispatcher->WindowDragStart(stack->GetWindow());
        EXPECT_EQ(screen.drags, 1) << c.what;
        EXPECT_EQ(screen.dragged, c.image) << c.what;
        EXPECT_EQ(screen.has_offset, c.image != nullptr) << c.what;
        if (c.image != nullptr) {
            EXPECT_EQ(screen.at.x, 7) << c.what;
            EXPECT_EQ(screen.at.y, -3) << c.what;
        }
    }
    g_screen = saved;
    QVDragSettingsReset();
    m_dispatcher->RemoveStack(stack);
    delete stack;
}
