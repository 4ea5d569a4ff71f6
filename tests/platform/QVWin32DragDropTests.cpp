// Drag and drop through OLE: effects and actions both ways, the drop source's
// answers, a stack window's target taking another program's drag (the
// effects it answers, the drag board's data), and the drag loop following
// injected input to a registered target, dropped or cancelled.

#include "MessageTestSupport.h"

#include "QVWin32DataObject.h"
#include "QVWin32DragDrop.h"
#include "QVWin32Screen.h"

#include "QVAutoValue.h"
#include "QVClipboard.h"
#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVRawClipboard.h"
#include "QVRedraw.h"
#include "QVStack.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include "QVData.h"
#include "QVImage.h"
#include "QVImageBitmap.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Puts a freshly opened Win32 screen behind g_screen for the length of one test. Declare it before
// anything that uses the screen, since locals are destroyed in reverse order and this must go
// last.
struct WindowedScreen {
    WindowedScreen()
    {
        QVWin32ResetDesktop();
        saved = g_screen;
        // The result is kept instead of asserted, because gtest's fatal assertions cannot be used
        // in a constructor. A test using this must check opened itself before it goes on.
        opened = screen.Open();
        g_screen = &screen;
    }
    ~WindowedScreen()
    {
        // The old pointer goes back before the screen closes, so g_screen never points at a closed
        // one.
        g_screen = saved;
        screen.Close(true);
        QVWin32ResetDesktop();
    }
    QVWin32Screen screen;
    void* saved { nullptr };
    bool opened { false };
};

// The length comes from the string and not from a terminator, so UTF-16 text with its zero bytes
// passes through whole.
QVAutoValue<QVDataRef> Bytes(const std::string& bytes)
{
    QVAutoValue<QVDataRef> data;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), data.Out()));
    return data;
}

// A target that records its calls and answers the effect it was given.
class RecordingTarget final : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    // The count is copied to a local because the member is gone once the object deletes itself.
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // Entering answers no effect whatever the answer field says, so an effect the drag ends with
    // must come from DragOver or Drop.
    HRESULT DragEnter(IDataObject*, DWORD, POINTL point, DWORD* x_effect) override
    {
        calls += "enter " + std::to_string(point.x) + "," + std::to_string(point.y) + ";";
        *x_effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // The effect comes in as what the source offers and goes out masked by the answer: offered
    // move and copy (3) with the answer move (2) gives 2, and with the answer none gives 0.
    HRESULT DragOver(DWORD, POINTL point, DWORD* x_effect) override
    {
        calls += "over " + std::to_string(point.x) + "," + std::to_string(point.y) + ";";
        *x_effect &= answer;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        calls += "leave;";
        return S_OK;
    }
    HRESULT Drop(IDataObject* data_object, DWORD, POINTL, DWORD* x_effect) override
    {
        // QueryGetData only asks whether Unicode text can be had in global memory. No medium is
        // handed over, so there is nothing to free.
        FORMATETC format { CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        calls += std::string("drop ") + (data_object->QueryGetData(&format) == S_OK ? "text" : "nothing") + ";";
        *x_effect &= answer;
        return S_OK;
    }
    std::string calls;
    DWORD answer { DROPEFFECT_MOVE };

private:
    // Private, so that only Release can destroy the target; a local variable or a plain delete
    // will not compile.
    ~RecordingTarget() = default;
    // Starts at one for the creator, who must call Release once when done.
    ULONG m_references { 1 };
};

} // namespace

TEST(QVWin32DragDrop, EffectsAndActionsBothWays)
{
    // Copy is 1 and move is 2, so the pair makes 3.
    EXPECT_EQ(QVWin32DropEffectsOfActions(kQVDragActionMove | kQVDragActionCopy), DWORD(3));
    EXPECT_EQ(QVWin32DropEffectsOfActions(kQVDragActionLink), DWORD(DROPEFFECT_LINK));
    // An effect with several bits gives a single action: move wins over copy, and copy over link.
    EXPECT_EQ(QVWin32ActionOfDragResult(DRAGDROP_S_DROP, DROPEFFECT_MOVE | DROPEFFECT_COPY), kQVDragActionMove);
    EXPECT_EQ(QVWin32ActionOfDragResult(DRAGDROP_S_DROP, DROPEFFECT_COPY | DROPEFFECT_LINK), kQVDragActionCopy);
    // A drop that ended with no effect counts as no action, and a cancelled drag does too, even
    // with an effect left over.
    EXPECT_EQ(QVWin32ActionOfDragResult(DRAGDROP_S_DROP, DROPEFFECT_NONE), kQVDragActionNone);
    EXPECT_EQ(QVWin32ActionOfDragResult(DRAGDROP_S_CANCEL, DROPEFFECT_COPY), kQVDragActionNone);
    // Each row gives the action the engine chose, the effects the source offers, and the one
    // effect to answer. Offered 7 is copy, move and link together, and no action still answers
    // none. A move or link that is not offered turns into a copy, and a copy stays a copy even
    // when only a move is offered.
    struct Case {
        uint32_t action;
        DWORD offered;
        DWORD answered;
    } cases[] = {
        { kQVDragActionNone, 7, DROPEFFECT_NONE },
        { kQVDragActionMove, DROPEFFECT_COPY, DROPEFFECT_COPY },
        { kQVDragActionMove, DROPEFFECT_MOVE | DROPEFFECT_COPY, DROPEFFECT_MOVE },
        { kQVDragActionCopy, DROPEFFECT_MOVE, DROPEFFECT_COPY },
        { kQVDragActionLink, DROPEFFECT_COPY, DROPEFFECT_COPY },
        { kQVDragActionLink, DROPEFFECT_LINK, DROPEFFECT_LINK },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVWin32DropEffectOfAction(c.action, c.offered), c.answered) << c.action << " " << c.offered;
}

TEST(QVWin32DropSource, EscapeCancelsAndAReleasedButtonDrops)
{
    QVWin32DropSource* source = QVWin32DropSource::Create();
    // Escape is looked at before the button: the drag is cancelled although the left button is
    // still down.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    // With no mouse button in the key state the drag ends in a drop; Shift alone does not keep it
    // going.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_SHIFT), DRAGDROP_S_DROP);
    // While the left button is held the drag goes on, with or without Control.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_CONTROL), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    void* object = nullptr;
    // A successful query adds a reference to the one from Create, so the first Release below
    // leaves 1 and the second leaves 0. The source must not be touched after that.
    ASSERT_EQ(source->QueryInterface(&IID_IDropSource, &object), S_OK);
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);
}

TEST(QVWin32DropTarget, AStackWindowTakesAnotherProgramsDrag)
{
    // Opened before the tree is built, so the stack's window is made on this screen and the screen
    // outlives the tree.
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    message_test::MessageTree tree { "", "" };
    tree.stack->SetRectValue({ 100, 100, 200, 100 });
    tree.card->SetRectValue({ 0, 0, 200, 100 });
    tree.stack->AppendCard(tree.card);
    tree.dispatcher->AppendStack(tree.stack);
    ASSERT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
    QVStackWindowRecord* record = tree.stack->GetWindow();
    ASSERT_NE(record, nullptr);
    // The target finds its stack through the window record, so the dispatcher has to know this
    // record before a drag can reach the stack.
    ASSERT_EQ(tree.dispatcher->FindStackByWindow(record), tree.stack);
    HWND window = reinterpret_cast<HWND>(record->native);
    // The drag settings are global. They are reset here and again at the end, so that the action
    // set below does not reach another test.
    QVDragSettingsReset();

    QVWin32DataObject* theirs = QVWin32DataObject::Create();
    // Four UTF-16 characters, low byte first. The length of 8 is spelled out because the string
    // constructor would otherwise stop at the first zero byte.
    ASSERT_TRUE(theirs->SetRepresentation("CF_UNICODETEXT", Bytes(std::string("d\0r\0o\0p\0", 8))));
    // The test makes a target of its own and calls it directly in the order OLE would, so no drag
    // loop or injected input is involved.
    QVWin32DropTarget* target = QVWin32DropTarget::Create(window);
    target->SetOwner(record);
    POINT origin { 0, 0 };
    // OLE passes points in screen coordinates, so the client origin is converted first; the point
    // then lies 20 across and 10 down inside the 200 by 100 window.
    ClientToScreen(window, &origin);
    const POINTL inside { origin.x + 20, origin.y + 10 };

    // Entering answers no effect and puts the outside data on the drag board.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragEnter(theirs, MK_LBUTTON, inside, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    // This pointer is used again after the drop and the second drag below, so it relies on the
    // drag board keeping the same raw clipboard throughout.
    QVRawClipboard* raw = g_dragBoard->GetRawClipboard();
    EXPECT_TRUE(raw->HoldsExternalData());
    ASSERT_NE(raw->PeekFirstItem(), nullptr);
    EXPECT_TRUE(raw->PeekFirstItem()->HasRepresentation("CF_UNICODETEXT"));

    // The engine accepts a move: offered, it is a move; from a copy-only
    // source, a copy, over the window and at the drop alike.
    g_dragSettings.action = kQVDragActionMove;
    // The effect is read as the offer and overwritten with the answer, so it must be set again
    // before each call.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, inside, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE));
    // The action is still move here. With only copy on offer the answer falls back to copy, as in
    // the table of effects above.
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(MK_LBUTTON | MK_SHIFT, inside, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    // Shift was in the key state of the last call; it must not stay behind in the global modifier
    // state once the call returns.
    EXPECT_EQ(g_modifierState, 0u);
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->Drop(theirs, 0, inside, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    // The drop is the end of the drag, so the outside data leaves the board and the next drag has
    // to enter again.
    EXPECT_TRUE(g_dragBoard->IsEmpty());

    // A drag that leaves takes its data with it.
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragEnter(theirs, MK_LBUTTON, inside, &effect), S_OK);
    EXPECT_FALSE(g_dragBoard->IsEmpty());
    ASSERT_EQ(target->DragLeave(), S_OK);
    EXPECT_FALSE(raw->HoldsExternalData());
    EXPECT_TRUE(g_dragBoard->IsEmpty());

    // Without an owner nothing is taken.
    target->SetOwner(nullptr);
    // Copy is offered and the engine's action was set to move above, so the missing owner decides
    // the answer.
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, inside, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    target->Release();
    theirs->Release();
    QVDragSettingsReset();
    QVRedrawForceUnlockScreen();
    // The set-up is undone in reverse: close the stack, take it off the dispatcher, then take the
    // card out of the stack's ring.
    tree.stack->Close();
    tree.dispatcher->RemoveStack(tree.stack);
    tree.card->RemoveFrom(tree.stack->CardsRing());
}

// The shell's drop-target helper, made once when a drag first enters a
// target, is told each call with the window, the screen point and the
// effect the source offered; it goes with the last target, and the next
// drag makes a new one. A helper that cannot be made leaves the targets
// answering as before, and is not tried again.
TEST(QVWin32DropTarget, TheShellsHelperSeesEachCallAndGoesWithTheLastTarget)
{
    QVWin32DropTargetHelperRecord record {};
    // Taking hands over the calls and the number made since the last take and starts both afresh.
    // The live count is not reset, so it must be zero before the test can count helpers.
    QVWin32TakeDropTargetHelperCalls(&record);
    ASSERT_EQ(record.live, 0);
    QVWin32DataObject* theirs = QVWin32DataObject::Create();
    ASSERT_TRUE(theirs->SetRepresentation("CF_UNICODETEXT", Bytes(std::string("d\0", 2))));
    // No window is created: the handle only has to arrive unchanged in the helper's record, where
    // it is compared below.
    const HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
    QVWin32DropTarget* first = QVWin32DropTarget::Create(window);
    // Two targets at once show that they share one helper, which lives until both are released.
    QVWin32DropTarget* second = QVWin32DropTarget::Create(window);
    const POINTL at { 30, 40 };

    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(first->DragEnter(theirs, MK_LBUTTON, at, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY;
    first->DragOver(MK_LBUTTON, at, &effect);
    first->DragLeave();
    effect = DROPEFFECT_LINK;
    second->DragEnter(theirs, MK_LBUTTON, { 1, 2 }, &effect);
    effect = DROPEFFECT_LINK;
    second->Drop(theirs, 0, { 1, 2 }, &effect);
    QVWin32TakeDropTargetHelperCalls(&record);
    // The last number of each call is the effect as offered, not as answered: copy and move give
    // 3, copy 1, link 4. The first enter is recorded with 3 although its caller got none back.
    EXPECT_STREQ(record.calls, "enter 30,40 3;over 30,40 1;leave;enter 1,2 4;drop 1,2 4;");
    EXPECT_EQ(record.window, window);
    EXPECT_EQ(record.made, 1);
    EXPECT_EQ(record.live, 1);

    // The second target still holds the helper, so releasing the first leaves one alive.
    first->Release();
    QVWin32TakeDropTargetHelperCalls(&record);
    EXPECT_EQ(record.live, 1);
    second->Release();
    QVWin32TakeDropTargetHelperCalls(&record);
    EXPECT_EQ(record.live, 0);

    // The next drag makes a new helper.
    QVWin32DropTarget* again = QVWin32DropTarget::Create(window);
    effect = DROPEFFECT_COPY;
    again->DragEnter(theirs, MK_LBUTTON, at, &effect);
    QVWin32TakeDropTargetHelperCalls(&record);
    EXPECT_STREQ(record.calls, "enter 30,40 1;");
    EXPECT_EQ(record.made, 1);
    again->Release();

    // One that cannot be made is not tried again.
    QVWin32FailDropTargetHelpers(TRUE);
    QVWin32DropTarget* third = QVWin32DropTarget::Create(window);
    // The first pass meets the failure, then helpers are allowed again. A target that tried once
    // more in the second pass would succeed and show up in the calls and the made count.
    for (int pass = 0; pass < 2; pass++) {
        effect = DROPEFFECT_COPY;
        ASSERT_EQ(third->DragEnter(theirs, MK_LBUTTON, at, &effect), S_OK);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
        QVWin32FailDropTargetHelpers(FALSE);
    }
    third->DragLeave();
    QVWin32TakeDropTargetHelperCalls(&record);
    EXPECT_STREQ(record.calls, "");
    EXPECT_EQ(record.made, 0);
    third->Release();
    // The failure is remembered beyond the target that met it, so it is cleared here or later
    // drags would go without a helper.
    QVWin32DropTargetForgetHelperFailure();
    theirs->Release();
}

TEST(QVWin32DoDragDrop, TheLoopFollowsInputToARegisteredTarget)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    QVWin32SetIdleLimit(2000);
    WNDCLASSW window_class {};
    // The default procedure is enough, since drag calls reach the window through its registered
    // target and not through messages.
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"DropHere";
    RegisterClassW(&window_class);
    // A popup without a frame, covering 300 to 400 both ways, so the injected points 320 and 330
    // fall inside it.
    HWND window = CreateWindowExW(0, u"DropHere", u"drop here", WS_POPUP, 300, 300, 100, 100, nullptr, nullptr,
        nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    auto* target = new RecordingTarget;
    // Registering takes a reference of its own, which revoking gives back. The test's Release near
    // the end is then the last one and deletes the target.
    ASSERT_EQ(RegisterDragDrop(window, target), S_OK);
    EXPECT_EQ(RegisterDragDrop(window, target), DRAGDROP_E_ALREADYREGISTERED);

    // With the answer none, the last DragOver leaves effect 0, so letting go of the button gives a
    // leave instead of a drop. In the Escape case the second move is not injected, so 330 never
    // appears.
    struct Case {
        const char* what;
        bool escape;
        DWORD answer;
        uint32_t action;
        const char* calls;
    } cases[] = {
        { "dropped as a move", false, DROPEFFECT_MOVE, kQVDragActionMove,
            "enter 320,320;over 320,320;over 330,330;drop text;" },
        { "a target taking nothing", false, DROPEFFECT_NONE, kQVDragActionNone,
            "enter 320,320;over 320,320;over 330,330;leave;" },
        { "cancelled by Escape", true, DROPEFFECT_MOVE, kQVDragActionNone, "enter 320,320;over 320,320;leave;" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->calls.clear();
        target->answer = c.answer;
        // The drag takes its data from the drag board, so each case fills it anew.
        g_dragBoard->Clear();
        ASSERT_TRUE(g_dragBoard->AddText(QVSTR("dragged")));
        // The press that started the drag, taken before the loop runs.
        QVWin32InjectMouseMove(310, 310, 0);
        QVWin32InjectButton(1, TRUE, 0);
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // The drag call does not return until the drag is over, so all the input it will follow
        // has to be queued before it starts.
        QVWin32InjectMouseMove(320, 320, 0);
        if (c.escape) {
            QVWin32InjectKey(VK_ESCAPE, FALSE, TRUE, 0);
        } else {
            QVWin32InjectMouseMove(330, 330, 0);
            QVWin32InjectButton(1, FALSE, 0);
        }
        EXPECT_EQ(QVWin32DoDragDrop(kQVDragActionMove | kQVDragActionCopy, nullptr, nullptr, true), c.action);
        EXPECT_EQ(target->calls, c.calls);
        // Both are let go so that the next case starts with nothing held: after Escape the button
        // is still down.
        if (c.escape) QVWin32InjectKey(VK_ESCAPE, FALSE, FALSE, 0);
        QVWin32InjectButton(1, FALSE, 0);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    g_dragBoard->Clear();
    // With an empty drag board there is nothing to drag, so the answer is no action.
    EXPECT_EQ(QVWin32DoDragDrop(kQVDragActionCopy, nullptr, nullptr, true), kQVDragActionNone);
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    target->Release();
    DestroyWindow(window);
    UnregisterClassW(u"DropHere", nullptr);
    QVWin32SetIdleLimit(30000);
}

// The engine's drag hands an image control's picture to the shell's helper
// as a device bitmap at the offset; the key colour marks clear pixels where
// the system's images have no alpha.
TEST(QVWin32DoDragDrop, AnImageControlBecomesTheDragImageAtItsOffset)
{
    WindowedScreen windowed;
    ASSERT_TRUE(windowed.opened);
    auto* image = new QVImage;
    image->SetRectValue({ 0, 0, 3, 2 });
    QVImageBitmap* picture = nullptr;
    ASSERT_TRUE(QVImageBitmapCreate(3, 2, picture));
    // Alpha is the top byte. The first row is red, clear, blue and the second green, blue, clear,
    // so the two rows and their ends can be told apart.
    const uint32_t pixels[6] = { 0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0x00000000 };
    std::copy(pixels, pixels + 6, picture->pixels);
    ASSERT_TRUE(image->SetRepFromBitmap(picture));
    // The test lets go of its bitmap before any drag, so the colours checked below come from what
    // the image control kept.
    QVImageBitmapDestroy(picture);

    struct Case {
        unsigned major, minor;
        uint32_t red, clear, green;
    } cases[] = {
        { 6, 1, 0xFFFF0000, 0x00000000, 0xFF00FF00 }, // alpha kept
        { 5, 0, 0x00FF0000, 0x00010101, 0x0000FF00 }, // no alpha, clear keyed out
    };
    // A negative part shows that the offset is passed on with its sign and not clamped to the
    // picture.
    const QVPoint offset { 5, -4 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major);
        // The version decides between alpha and key colour, so it is set before the drag builds
        // its image.
        QVWin32SetVersion(c.major, c.minor);
        g_dragBoard->Clear();
        ASSERT_TRUE(g_dragBoard->AddText(QVSTR("dragged")));
        windowed.screen.DoDragDrop(nullptr, kQVDragActionCopy, image, &offset);
        QVWin32DragImageRecord record {};
        uint32_t taken[6] {};
        ASSERT_TRUE(QVWin32TakeDragImage(&record, taken, 6));
        EXPECT_EQ(record.width, 3);
        EXPECT_EQ(record.height, 2);
        EXPECT_EQ(record.offset_x, 5);
        EXPECT_EQ(record.offset_y, -4);
        EXPECT_EQ(record.key, COLORREF(0x010101));
        // Rows stay top first.
        EXPECT_EQ(taken[0], c.red);
        // Index 1 is a clear pixel: zero where alpha is kept, and the key colour 0x010101 where it
        // is not. Index 3 starts the second row, so its green would turn up at index 0 if the rows
        // were flipped.
        EXPECT_EQ(taken[1], c.clear);
        EXPECT_EQ(taken[3], c.green);
        // The first take used the image up, so a second finds none.
        EXPECT_FALSE(QVWin32TakeDragImage(&record, nullptr, 0));
        EXPECT_FALSE(record.shown);
    }
    QVWin32SetVersion(6, 1);

    // No image, or an image without a picture: the drag runs without one.
    auto* empty = new QVImage;
    // The casts give both entries one type, which the braced list needs for its elements.
    for (QVObject* none : { static_cast<QVObject*>(nullptr), static_cast<QVObject*>(empty) }) {
        g_dragBoard->Clear();
        ASSERT_TRUE(g_dragBoard->AddText(QVSTR("dragged")));
        windowed.screen.DoDragDrop(nullptr, kQVDragActionCopy, none, &offset);
        EXPECT_FALSE(QVWin32TakeDragImage(nullptr, nullptr, 0));
    }
    g_dragBoard->Clear();
    delete empty;
    delete image;
}

// The stand-in's device bitmaps from DIB rows, either way up.
TEST(QVWin32DoDragDrop, DeviceBitmapsFromDIBsKeepTheirRowsTopFirst)
{
    const uint32_t rows[4] = { 1, 2, 3, 4 };
    // A negative height means the first row in memory is the top one. With height 2 the rows 1 2
    // and 3 4 are stored bottom first, so the top left pixel is 3 and the bottom right is 2.
    for (LONG height : { -2, 2 }) {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 2;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HBITMAP bitmap = CreateDIBitmap(nullptr, &info.bmiHeader, CBM_INIT, rows, &info, DIB_RGB_COLORS);
        ASSERT_NE(bitmap, nullptr);
        BITMAP described {};
        ASSERT_EQ(GetObjectW(bitmap, sizeof described, &described), int(sizeof described));
        const auto* bits = static_cast<const uint32_t*>(described.bmBits);
        EXPECT_EQ(bits[0], height < 0 ? 1u : 3u) << height;
        EXPECT_EQ(bits[3], height < 0 ? 4u : 2u) << height;
        DeleteObject(bitmap);
        // Bits of another depth are refused.
        info.bmiHeader.biBitCount = 24;
        EXPECT_EQ(CreateDIBitmap(nullptr, &info.bmiHeader, CBM_INIT, rows, &info, DIB_RGB_COLORS), nullptr);
    }
}
