// Tests of the list node and the object base: defaults, the table of
// virtual operations, copying, open and close, flags, slots and name forms.

#include "EngineTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVGlobals.h"
#include "QVNativeLayer.h"
#include "QVObject.h"
#include "QVObjectProxy.h"
#include "QVParentScript.h"

#include "QVName.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The vtable slot that a pointer to a virtual member names (the Itanium C++
// ABI stores 1 plus the slot's byte offset; the destructor takes slots 0
// and 1).
template<typename Member> size_t SlotOf(Member member)
{
    struct {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    // The copy below is sound only if a member pointer is exactly these two words, so a build
    // whose member pointers have another size stops here instead of reading garbage.
    static_assert(sizeof(Member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof(raw));
    // With 8-byte pointers, slot 3 is stored as 1 + 3 * 8 = 25, and (25 - 1) / 8 gives 3 back.
    return (raw.pointer - 1) / sizeof(void*);
}

// Takes over the caller's reference: the text is copied out before the release, so the result does
// not depend on the string living on. The caller must not use or release the string afterwards.
std::string Text(QVStringRef string)
{
    std::string text = QVStringGetCString(string);
    QVValueRelease(string);
    return text;
}

// A refused form comes back as the text "<false>", so that refusals can stand in the same table of
// expected strings as real names. On that path the string was never set, so it is neither read nor
// released.
std::string NameForm(const QVObject& object, uint32_t form)
{
    QVStringRef string;
    if (!object.GetNamePropertyDefault(form, string)) return "<false>";
    return Text(string);
}

} // namespace

TEST(QVListNode, RingOperations)
{
    QVListNode a, b, c;
    QVListNode* head = nullptr;
    // On an empty list the node becomes the head; later nodes go in at the end, just before the
    // head, which gives the ring a, b, c and back to a.
    a.AppendTo(head);
    b.AppendTo(head);
    c.AppendTo(head);
    EXPECT_EQ(head, &a);
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(b.GetNext(), &c);
    EXPECT_EQ(c.GetNext(), &a);
    EXPECT_EQ(a.GetPrev(), &c);

    // Moving the head to the front changes nothing.
    EXPECT_EQ(a.MoveToFront(head), nullptr);
    EXPECT_EQ(head, &a);
    // The result tells whether the node moved: the node itself here, null above for a node that
    // was already the head. The order is now c, a, b.
    EXPECT_EQ(c.MoveToFront(head), &c);
    EXPECT_EQ(head, &c);
    EXPECT_EQ(c.GetNext(), &a);
    EXPECT_EQ(b.GetNext(), &c);

    // Removing the head moves it on; removing the last node empties it.
    EXPECT_EQ(c.RemoveFrom(head), &c);
    EXPECT_EQ(head, &a);
    EXPECT_TRUE(c.IsAlone());
    // Two nodes are left, a and b, so the head passes to b. Removing b as well leaves no
    // successor, and the head becomes null.
    a.RemoveFrom(head);
    EXPECT_EQ(head, &b);
    b.RemoveFrom(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_TRUE(b.IsAlone());
}

TEST(QVListNode, InsertFrontAndSpliceJoinRings)
{
    QVListNode a, b, c, d;
    QVListNode* head = nullptr;
    a.InsertFront(head);
    // Unlike AppendTo, this moves the head to the new node, so the ring reads b, a.
    b.InsertFront(head);
    EXPECT_EQ(head, &b);
    EXPECT_EQ(b.GetNext(), &a);
    // c-d is a ring of two; InsertBefore places it directly before a.
    c.Splice(&d);
    // The whole ring moves, not c alone. It is opened after c, so c ends up next to a and d comes
    // in first: b, d, c, a and back to b.
    c.InsertBefore(&a);
    EXPECT_EQ(b.GetNext(), &d);
    EXPECT_EQ(d.GetNext(), &c);
    EXPECT_EQ(c.GetNext(), &a);
    EXPECT_EQ(a.GetNext(), &b);
}

TEST(QVListNode, DestructorUnlinks)
{
    // These two are declared outside the block so that they outlive b. Since c is appended after
    // b, b sits between them and its destructor has to join both neighbours.
    QVListNode a, c;
    QVListNode* head = nullptr;
    a.AppendTo(head);
    {
        QVListNode b;
        b.AppendTo(head);
        c.AppendTo(head);
    }
    EXPECT_EQ(a.GetNext(), &c);
    EXPECT_EQ(c.GetPrev(), &a);
}

TEST(QVObject, VirtualTableHas123Operations)
{
    // Slots 0 and 1 hold the destructor, so operation n sits in slot n.
    EXPECT_EQ(SlotOf(&QVObject::ForgetObject), 2u);
    // The operations checked here are samples spread over the table. Adding, removing or moving a
    // virtual function shifts the slots behind it, so the first sample that fails shows roughly
    // where the order changed.
    EXPECT_EQ(SlotOf(&QVObject::GetType), 3u);
    EXPECT_EQ(SlotOf(&QVObject::Accept), 8u);
    EXPECT_EQ(SlotOf(&QVObject::Open), 14u);
    EXPECT_EQ(SlotOf(&QVObject::Timer), 30u);
    EXPECT_EQ(SlotOf(&QVObject::GetStack), 40u);
    EXPECT_EQ(SlotOf(&QVObject::DetachWindow), 53u);
    EXPECT_EQ(SlotOf(&QVObject::SetCustomProp), 60u);
    EXPECT_EQ(SlotOf(&QVObject::GetMinimumFileVersion), 70u);
    EXPECT_EQ(SlotOf(&QVObject::SetId), 71u);
    EXPECT_EQ(SlotOf(&QVObject::SetFocusPattern), 96u);
    EXPECT_EQ(SlotOf(&QVObject::SetTheme), 120u);
    // The destructor counts as operation 1 although it fills two slots, which is why number and
    // slot agree from 2 up to this one.
    EXPECT_EQ(SlotOf(&QVObject::GetThemeState), 123u);
}

TEST(QVObject, FreshObjectHasItsDefaults)
{
    auto* object = new TestControl;
    // Bits 5, 6, 8 and 11 are set. The visible flag is among them: FlagOperationsReportChanges
    // relies on a fresh object being visible already.
    EXPECT_EQ(object->GetFlags(), 0x960u);
    EXPECT_EQ(object->GetBorderWidthValue(), 2);
    EXPECT_EQ(object->GetShadowOffset(), 4);
    EXPECT_EQ(object->GetInkValue(), 3);
    EXPECT_EQ(object->GetBlendLevelByte(), 100);
    EXPECT_TRUE(QVNameIsEmpty(object->GetName()));
    EXPECT_EQ(QVStringGetLength(object->GetScript()), 0u);
    EXPECT_EQ(object->GetId(), 0u);
    EXPECT_EQ(object->GetOpenCount(), 0);
    ASSERT_NE(object->GetProxy(), nullptr);
    // The proxy exists from construction with a single reference and points back to its object,
    // before anything else has asked for it.
    EXPECT_EQ(object->GetProxy()->GetCount(), 1);
    EXPECT_EQ(object->GetProxy()->GetObject(), object);
    EXPECT_EQ(object->GetDeletedObjectPool(), g_currentDeletedObjectPool);
    EXPECT_TRUE(object->IsAlone());
    Destroy(object);
}

TEST(QVObject, FreshObjectsAndTheirCopiesLeaveTheEmptyConstantsCounts)
{
    // Both counts are read before the first object exists, so that construction, copying and
    // destruction are all measured against the same starting point.
    const uint32_t strings = QVValueGetRetainCount(kQVEmptyString);
    const uint32_t names = QVValueGetRetainCount(kQVEmptyName);
    std::vector<QVObject*> objects;
    objects.push_back(new TestControl);
    objects.push_back(new QVCard);
    objects.push_back(new TestControl(*static_cast<TestControl*>(objects[0])));
    EXPECT_EQ(QVValueGetRetainCount(kQVEmptyString), strings);
    EXPECT_EQ(QVValueGetRetainCount(kQVEmptyName), names);
    for (QVObject* object : objects) {
        // These compare pointers, not text: an object without a name, script or tooltip must hand
        // out the shared constant itself, while the counts above show that it holds no reference
        // to it.
        EXPECT_EQ(object->GetName(), kQVEmptyName);
        EXPECT_EQ(object->GetScript(), kQVEmptyString);
        EXPECT_EQ(object->GetTooltip(), kQVEmptyString);
    }
    // A script set and cleared again reads back empty.
    objects[0]->SetScriptValue(QVSTR("on m\nend m"));
    objects[0]->SetScriptValue(kQVEmptyString);
    // Only the length is checked here, since a cleared script need not be the shared constant
    // again.
    EXPECT_EQ(QVStringGetLength(objects[0]->GetScript()), 0u);
    for (QVObject* object : objects)
        Destroy(object);
    // Checked again after destruction, because an object that released a constant it had never
    // retained would leave the count too low.
    EXPECT_EQ(QVValueGetRetainCount(kQVEmptyString), strings);
    EXPECT_EQ(QVValueGetRetainCount(kQVEmptyName), names);
}

TEST(QVObject, CopyOfSelectedObjectIsUnselectedWithoutIdOrHandlers)
{
    auto* stack = new QVStack;
    auto* original = new TestControl;
    original->SetParent(stack);
    original->SetNameFromCString("Go");
    // Opening under a live stack is what hands out the id. Without it the original's id would be
    // 0, and the copy's 0 below would prove nothing.
    original->Open();
    EXPECT_EQ(original->GetId(), 1002u); // the counter starts at 1001
    original->Select();
    uint32_t position;
    ASSERT_TRUE(original->AddColorSlot(kQVColorSlotHilite, position));

    auto* copy = new TestControl(*original);
    EXPECT_EQ(copy->GetStateFlags() & kQVObjectStateSelected, 0u);
    EXPECT_EQ(copy->GetId(), 0u);
    EXPECT_EQ(copy->GetHandlerList(), nullptr);
    EXPECT_EQ(copy->GetOpenCount(), 0);
    EXPECT_EQ(copy->GetParent(), stack);
    // The name was set as "Go", so this also shows that HasName ignores case.
    EXPECT_TRUE(copy->HasName(QVNAME("go")));
    // The colour slot added to the original is copied too; the mask has one bit per slot, at the
    // slot's number.
    EXPECT_EQ(copy->GetColorMask(), 1u << kQVColorSlotHilite);
    // A shared proxy would lead references to the copy back to the original, so the copy must get
    // its own.
    EXPECT_NE(copy->GetProxy(), original->GetProxy());

    original->Deselect();
    original->Close();
    Destroy(copy);
    Destroy(original);
    Destroy(stack);
}

TEST(QVObject, CopyOfOrphanTakesTheDefaultStack)
{
    auto* stack = new QVStack;
    auto* other = new QVStack;
    g_defaultStack.SetObject(stack);
    auto* original = new TestControl;
    original->SetParent(other);
    // The original outlives its parent here. Its parent reference no longer leads to a live
    // object, so the copy has to look elsewhere for an owner.
    Destroy(other);
    auto* copy = new TestControl(*original);
    EXPECT_EQ(copy->GetParent(), stack);
    // A parentless object's stack is the default stack too.
    EXPECT_EQ(original->GetStack().GetObject(), stack);
    // The default stack is global state. It is cleared before the stack goes, so that later tests
    // do not start with this one.
    g_defaultStack.SetObject(nullptr);
    Destroy(copy);
    Destroy(original);
    Destroy(stack);
}

namespace {

// A new object of the type, owned by the owner.
template <typename Object> Object* MadeIn(QVObject* owner)
{
    auto* object = new Object;
    object->SetParent(owner);
    return object;
}

} // namespace

// Builds a main stack with a substack and controls at several depths. The search starts at the
// object itself and stops at the first stack: nested goes through inner to the substack and never
// reaches the main stack, and the substack answers with itself although it has an owner.
TEST(QVObject, StackIsTheNearestStackUpTheOwners)
{
    auto* main_stack = new QVStack;
    auto* substack = MadeIn<QVStack>(main_stack);
    auto* outer = MadeIn<TestControl>(main_stack);
    auto* inner = MadeIn<TestControl>(substack);
    auto* nested = MadeIn<TestControl>(inner);
    EXPECT_EQ(main_stack->GetStack().GetObject(), main_stack);
    EXPECT_EQ(substack->GetStack().GetObject(), substack);
    EXPECT_EQ(outer->GetStack().GetObject(), main_stack);
    EXPECT_EQ(inner->GetStack().GetObject(), substack);
    EXPECT_EQ(nested->GetStack().GetObject(), substack);
    // Destroyed from the innermost outwards, so that no object loses its owner while it is still
    // in use.
    Destroy(nested);
    Destroy(inner);
    Destroy(outer);
    Destroy(substack);
    Destroy(main_stack);
}

// The open count runs 1, 2, 1, 0 and stays at 0 on the extra close. If it went below zero, the
// next open would not leave the object open.
TEST(QVObject, OpenAndCloseNestByCount)
{
    auto* object = new TestControl;
    object->Open();
    object->Open();
    object->Close();
    EXPECT_TRUE(object->IsOpen());
    object->Close();
    EXPECT_FALSE(object->IsOpen());
    object->Close();
    EXPECT_EQ(object->GetOpenCount(), 0);
    // Without a live parent the first open leaves the id at 0.
    EXPECT_EQ(object->GetId(), 0u);
    Destroy(object);
}

// The Change functions return whether the bit really changed, not its new value. A fresh object is
// visible, so switching the flag on reports false and switching it off reports true.
TEST(QVObject, FlagOperationsReportChanges)
{
    auto* object = new TestControl;
    EXPECT_FALSE(object->ChangeFlag(true, kQVObjectFlagVisible));
    EXPECT_TRUE(object->ChangeFlag(false, kQVObjectFlagVisible));
    EXPECT_FALSE(object->IsVisible(false));
    // This flag has a negative sense: setting it makes the object unselectable.
    EXPECT_TRUE(object->ChangeStateFlag(true, kQVLookFlagCantSelect));
    EXPECT_FALSE(object->IsSelectable(true));
    EXPECT_TRUE(object->ChangeExtraFlag(true, kQVObjectStateKeyFocus));
    // The argument and the stored bit are opposites: allowing messages clears the blocked bit, and
    // refusing them sets it.
    object->AllowMessages(false);
    EXPECT_NE(object->GetStateFlags() & kQVObjectStateMessagesBlocked, 0u);
    object->AllowMessages(true);
    EXPECT_EQ(object->GetStateFlags() & kQVObjectStateMessagesBlocked, 0u);
    Destroy(object);
}

// The two queries read their argument in opposite ways. IsVisible(true) takes the enclosing groups
// into account and IsVisible(false) looks at the object's own flag; for IsSelectable, true means
// the object alone and false includes the groups.
TEST(QVObject, EffectiveVisibilityFollowsEnclosingGroups)
{
    auto* group = new QVGroup;
    auto* child = new TestControl;
    child->SetParent(group);
    EXPECT_TRUE(child->IsVisible(true));
    group->SetFlagOff(kQVObjectFlagVisible);
    EXPECT_TRUE(child->IsVisible(false));
    EXPECT_FALSE(child->IsVisible(true));
    group->SetStateFlag(true, kQVLookFlagCantSelect);
    EXPECT_TRUE(child->IsSelectable(true));
    EXPECT_FALSE(child->IsSelectable(false));
    Destroy(child);
    Destroy(group);
}

// Positions follow slot order, not the order of adding. Border goes in at 0, foreground then takes
// 0 and pushes border to 1, and focus lands at 2. A position kept from an earlier call is
// therefore stale once another slot is added or removed.
TEST(QVObject, ColorAndPatternSlotsStayCompact)
{
    auto* object = new TestControl;
    uint32_t position;
    ASSERT_TRUE(object->AddColorSlot(kQVColorSlotBorder, position));
    EXPECT_EQ(position, 0u);
    ASSERT_TRUE(object->AddColorSlot(kQVColorSlotForeground, position));
    EXPECT_EQ(position, 0u);
    ASSERT_TRUE(object->AddColorSlot(kQVColorSlotFocus, position));
    EXPECT_EQ(position, 2u);
    EXPECT_TRUE(object->GetColorSlot(kQVColorSlotBorder, position));
    EXPECT_EQ(position, 1u);
    // A failed lookup still sets the position, to the place where the slot would go: 1, after
    // foreground and before border.
    EXPECT_FALSE(object->GetColorSlot(kQVColorSlotHilite, position));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(object->GetColorCount(), 3u);
    // The second argument is the slot's current position. With foreground gone from 0, border
    // moves back down from 1 to 0.
    object->RemoveColorSlot(kQVColorSlotForeground, 0);
    EXPECT_TRUE(object->GetColorSlot(kQVColorSlotBorder, position));
    EXPECT_EQ(position, 0u);

    // Pattern slots use the upper half of the mask.
    ASSERT_TRUE(object->AddPatternSlot(kQVColorSlotBackground, position));
    // Patterns are numbered on their own: the position is 0 although two colours are already
    // present.
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(object->GetPatternSlot(kQVColorSlotBackground, position));
    EXPECT_FALSE(object->GetColorSlot(kQVColorSlotBackground, position));
    // Bit 9 is the background's pattern bit. Its colour bit stays clear, which is why the colour
    // lookup just above fails for the same slot.
    EXPECT_EQ(
        object->GetColorMask(), (1u << 9) | (1u << kQVColorSlotBorder) | (1u << kQVColorSlotFocus));
    object->RemovePatternSlot(kQVColorSlotBackground, 0);
    EXPECT_EQ(object->GetPatternCount(), 0u);
    Destroy(object);
}

TEST(QVObject, NameForms)
{
    auto* stack = new QVStack;
    stack->SetNameFromCString("Main");
    auto* card = new QVCard;
    card->SetParent(stack);
    card->SetIdValue(1002);
    auto* button = new TestControl;
    button->SetParent(card);
    button->SetIdValue(1005);
    button->SetNameFromCString("OK");
    // This control has no name, so the name forms in the table have to fall back on its id.
    auto* unnamed = new TestControl;
    unnamed->SetParent(card);
    unnamed->SetIdValue(1006);

    // Each row pairs an object and a form with the exact text. The last row uses a number that is
    // no valid form and expects the refusal that NameForm turns into "<false>".
    struct Case {
        QVObject* object;
        uint32_t form;
        const char* expected;
    } cases[] = {
        { button, kQVNameFormName, "button \"OK\"" },
        { button, kQVNameFormShortName, "OK" },
        { button, kQVNameFormAbbreviatedName, "button \"OK\"" },
        { button, kQVNameFormId, "1005" },
        { button, kQVNameFormShortId, "1005" },
        { button, kQVNameFormAbbreviatedId, "button id 1005" },
        { button, kQVNameFormLongName, "button \"OK\" of card id 1002 of stack \"Main\"" },
        { button, kQVNameFormLongId, "button id 1005 of card id 1002 of stack \"Main\"" },
        { unnamed, kQVNameFormName, "button id 1006" },
        { unnamed, kQVNameFormShortName, "button id 1006" },
        { unnamed, kQVNameFormLongName, "button id 1006 of card id 1002 of stack \"Main\"" },
        { stack, kQVNameFormLongName, "stack \"Main\"" },
        { button, 4, "<false>" },
    };
    // The form is streamed into the message because the same check runs for all rows, and a
    // failure would otherwise not say which form broke.
    for (const Case& test : cases)
        EXPECT_EQ(NameForm(*test.object, test.form), test.expected) << test.form;

    // A stack with a file answers with its file, except in form 742.
    stack->SetFileNameValue(QVSTR("/tmp/main.stack"));
    EXPECT_EQ(NameForm(*button, kQVNameFormLongId),
        "button id 1005 of card id 1002 of stack \"/tmp/main.stack\"");
    EXPECT_EQ(NameForm(*button, kQVNameFormLongNameWithoutFile),
        "button \"OK\" of card id 1002 of stack \"Main\"");

    // HyperCard addressing prefixes controls with their layer.
    stack->SetFlagOn(kQVStackFlagHCAddressing);
    // The same form gave "button id 1005" in the table; the flag on the stack alone adds the word
    // "card", although the button itself has not changed.
    EXPECT_EQ(NameForm(*button, kQVNameFormAbbreviatedId), "card button id 1005");
    stack->SetFlagOff(kQVStackFlagHCAddressing);

    // With no owner there is no chain to describe, so the long name refers to the template object
    // instead of giving an id.
    auto* orphan = new TestControl;
    EXPECT_EQ(NameForm(*orphan, kQVNameFormLongName), "the templateButton");
    Destroy(orphan);
    Destroy(unnamed);
    Destroy(button);
    Destroy(card);
    Destroy(stack);
}

namespace {

// Writes the notifications it gets to a log as short strings, so that a test can compare their
// order at once. Attaching, view transform and layer changes are left out of the log. The log is
// not owned and has no default, so it must be set before the first notification.
struct RecordingLayer : QVNativeLayer {
    std::vector<std::string>* log;
    void OnOpen() override { log->push_back("open"); }
    void OnClose() override { log->push_back("close"); }
    void OnAttach(bool) override { }
    void OnGeometryChanged(const QVRectangle& rect) override
    {
        // The width alone is enough to tell which rectangle arrived; the viewport entry does the
        // same with x.
        log->push_back("geometry " + std::to_string(rect.width));
    }
    void OnViewTransformChanged() override { }
    void OnViewportGeometryChanged(const QVRectangle& rect) override
    {
        log->push_back("viewport " + std::to_string(rect.x));
    }
    void OnVisibilityChanged(bool visible) override
    {
        log->push_back(visible ? "visible" : "hidden");
    }
    void OnToolChanged(uint32_t tool) override { log->push_back("tool " + std::to_string(tool)); }
    void OnLayerChanged() override { }
    bool GetNativeView(void*& r_view) override
    {
        // The layer stands in for a platform view, as the tests need no more than a pointer that
        // is not null.
        r_view = this;
        return true;
    }
};

// Shared by all layers that MakeLayer creates, so a test must clear it before the step it wants to
// check.
std::vector<std::string> s_layerLog;

QVNativeLayer* MakeLayer(QVObject*, void*)
{
    // The log is attached before the layer is returned, because the object may send notifications
    // as soon as it has the layer.
    auto* layer = new RecordingLayer;
    layer->log = &s_layerLog;
    return layer;
}

} // namespace

TEST(QVObject, NativeLayerIsToldItsStateInOrder)
{
    auto* object = new TestControl;
    // The factory is global, so it is cleared first; the refusal below then does not depend on
    // what ran earlier.
    QVNativeLayerSetFactory(nullptr);
    EXPECT_FALSE(object->SetNativeLayer(true)); // no platform factory
    QVNativeLayerSetFactory(MakeLayer);
    object->SetRect({ 0, 0, 40, 20 });
    // The object is opened before it gets a layer, so the new layer has to be brought up to date
    // with a state it never saw arise. The log is cleared after this to hold just that catching
    // up.
    object->Open();
    s_layerLog.clear();
    ASSERT_TRUE(object->SetNativeLayer(true));
    EXPECT_EQ(s_layerLog,
        (std::vector<std::string> {
            "open", "geometry 40", "viewport -32768", "tool 1", "visible" }));
    void* view = nullptr;
    EXPECT_TRUE(object->GetNativeView(view));
    EXPECT_NE(view, nullptr);
    s_layerLog.clear();
    // Closing sends a single notification; the layer is not told that it is hidden as well.
    object->Close();
    EXPECT_EQ(s_layerLog, (std::vector<std::string> { "close" }));
    QVNativeLayerSetFactory(nullptr);
    Destroy(object);
}

// The tooltip, the theme and the native layer live apart from the object:
// each reads as none until it is set, a copy takes the tooltip and the
// theme but not the layer, and each object lets go of its own.
TEST(QVObject, TooltipThemeAndNativeLayerAreEachObjectsOwn)
{
    auto* object = new TestControl;
    EXPECT_EQ(object->GetTooltip(), kQVEmptyString);
    EXPECT_EQ(object->GetThemeValue(), 0u);
    EXPECT_EQ(object->GetThemeClassValue(), 0u);
    EXPECT_EQ(object->GetNativeLayer(), nullptr);
    // Clearing what was never set changes nothing.
    EXPECT_TRUE(object->SetTooltipValue(nullptr));
    EXPECT_TRUE(object->SetThemeValues(0, 0));
    EXPECT_TRUE(object->SetNativeLayer(false));

    QVStringRef tip = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("Tip", &tip));
    // The count includes the test's own reference, so later checks can be written as this value
    // plus the number of objects holding the tooltip.
    const uint32_t tip_count = QVValueGetRetainCount(tip);
    ASSERT_TRUE(object->SetTooltipValue(tip));
    ASSERT_TRUE(object->SetThemeValues(kQVObjectThemeLegacy, 3));
    QVNativeLayerSetFactory(MakeLayer);
    ASSERT_TRUE(object->SetNativeLayer(true));
    // The factory is still installed here, so the copy's missing layer is a result of copying and
    // not of having no way to make one.
    auto* copy = new TestControl(*object);
    // One reference for the object and one for the copy: both share the same string rather than
    // duplicating its text.
    EXPECT_EQ(QVValueGetRetainCount(tip), tip_count + 2);
    EXPECT_EQ(copy->GetTooltip(), tip);
    EXPECT_EQ(copy->GetThemeValue(), uint32_t(kQVObjectThemeLegacy));
    EXPECT_EQ(copy->GetThemeClassValue(), 3u);
    EXPECT_EQ(copy->GetNativeLayer(), nullptr);

    // Changes to one leave the other as it was.
    ASSERT_TRUE(object->SetTooltipValue(kQVEmptyString));
    EXPECT_EQ(QVValueGetRetainCount(tip), tip_count + 1);
    EXPECT_TRUE(object->SetNativeLayer(false));
    EXPECT_EQ(object->GetNativeLayer(), nullptr);
    EXPECT_EQ(object->GetThemeValue(), uint32_t(kQVObjectThemeLegacy));
    EXPECT_STREQ(QVStringGetCString(copy->GetTooltip()), "Tip");
    // The object gets a layer again so that it still has one to let go of when it is destroyed.
    // The factory is removed right after, since it is needed for making layers and not for
    // releasing them.
    ASSERT_TRUE(object->SetNativeLayer(true));
    QVNativeLayerSetFactory(nullptr);
    Destroy(copy);
    // Destroying the copy gives back the last reference held by an object; what remains is the
    // test's own, released at the end.
    EXPECT_EQ(QVValueGetRetainCount(tip), tip_count);
    Destroy(object);
    QVValueRelease(tip);
}

TEST(QVObject, CheckDeletableNeedsALiveParentAndNoRunningScript)
{
    auto* stack = new QVStack;
    auto* object = new TestControl;
    EXPECT_FALSE(object->CheckDeletable());
    object->SetParent(stack);
    EXPECT_TRUE(object->CheckDeletable());
    // A depth of 1 makes the object look as if one of its scripts were running, without having to
    // run one. It is set back to 0 before the object is destroyed.
    object->SetScriptDepth(1);
    EXPECT_FALSE(object->CheckDeletable());
    object->SetScriptDepth(0);
    Destroy(object);
    Destroy(stack);
}
