// Object references of chunk expressions resolved against a stack built in
// memory: every form of reference reaches the expected object and card, and
// every failing form gives its error.

#include "EngineTestSupport.h"
#include "MessageTestSupport.h"

#include "QVBitmapEffects.h"
#include "QVCardObjectRef.h"
#include "QVObjectRefs.h"
#include "QVOpaqueControl.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"

#include <gtest/gtest.h>
#include <cstring>

#include <string>

namespace {

using message_test::ExecutionErrors;
using message_test::MessageOutput;
using message_test::SetObjectScript;

// Appends at the end of the stack, so the order of calls fixes the card numbers: the three calls
// for the main stack make ids 1002, 1003 and 1004 cards 1, 2 and 3. The tree has no delete for a
// card; once appended it is left to its stack.
QVCard* AddCard(QVStack& stack, uint32_t id, const char* name)
{
    auto* card = new QVCard;
    card->SetIdValue(id);
    card->SetNameFromCString(name);
    card->SetParent(&stack);
    stack.AppendCard(card);
    return card;
}

// Hands the control back with its own type, so a group can be built, numbered and named in one
// expression and still be used as a group. A null name leaves the name the constructor gave.
template<typename Control> Control* Place(Control* control, uint32_t id, const char* name)
{
    control->SetIdValue(id);
    if (name != nullptr) control->SetNameFromCString(name);
    return control;
}

// Stack "x" (current card 1) with cards "one" (1002), "two" (1003) and
// "three" (1004, marked); the background group "g" (1010) on cards 2 and 3
// holds the group "inner" (1011) with button "b" (1012) and field "f"
// (1013); the card group "local" (1020) on card 1 holds button "lb" (1021)
// and a kept button record (1030) lies above it; a substack "sub" has a card.
struct ReferenceTree {
    // Builds from the globals inwards: screen and dispatcher first, then the stack and its cards,
    // then the groups, whose ids the cards refer to. The order in which children and references
    // are added is their layer order, which the numbered lookups and the id lists in the tests
    // depend on.
    ReferenceTree()
    {
        // A screen may already exist from elsewhere in the test program. It is then shared, and
        // ownsScreen stays false so that the destructor leaves it alone.
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            ownsScreen = true;
        }
        // The dispatcher is a global, so the previous one is kept and put back when the tree goes;
        // other tests would otherwise be left pointing at a destroyed object.
        savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetParent(dispatcher);
        stack->SetNameFromCString("x");
        stack->SetIdValue(1);
        QVCard* one = AddCard(*stack, 1002, "one");
        QVCard* two = AddCard(*stack, 1003, "two");
        QVCard* three = AddCard(*stack, 1004, "three");
        // The one marked card, and deliberately not the first: "marked card 1" has to give 1004,
        // which plain counting would not.
        three->SetMark(true);
        // References without a card part start here: "group 1" is looked up on card 1002, and
        // "next card" gives 1003.
        stack->SetCurrentCard(one);

        QVGroup* g = Place(new QVGroup, 1010, "g");
        QVGroup* inner = Place(new QVGroup, 1011, "inner");
        // Without background behaviour the group is a plain nested one. Group "g" does not get
        // this flag, which is why "background 1" finds 1010.
        inner->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        // The button goes in before the field. Counting a group before its contents, card 2 then
        // has g as control 1, inner 2, the button 3 and the field 4.
        for (QVControl* child : { static_cast<QVControl*>(Place(new TestControl, 1012, "b")),
                 static_cast<QVControl*>(
                     Place(new TestControl(kQVObjectTypeField, "field"), 1013, "f")) }) {
            child->SetParent(inner);
            child->AppendTo(inner->ChildrenRing());
        }
        inner->SetParent(g);
        inner->AppendTo(g->ChildrenRing());
        // The group's parent is the stack, not a card. Cards hold its id alone, and that lets one
        // group appear on two cards.
        g->SetParent(stack);
        stack->AddControl(g);
        // The same id on two cards makes the group shared, so a resolved reference must also say
        // through which card it was seen: 1010 comes back with 1003 or with 1004.
        two->AppendReference(1010);
        three->AppendReference(1010);

        QVGroup* local = Place(new QVGroup, 1020, "local");
        // Background lookups pass this group over, so "background \"local\"" fails with 87
        // although the group itself exists.
        local->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        TestControl* lb = Place(new TestControl, 1021, "lb");
        lb->SetParent(local);
        lb->AppendTo(local->ChildrenRing());
        local->SetParent(stack);
        stack->AddControl(local);
        one->AppendReference(1020);

        // It has the button record tag and an id of its own, yet "button 2" and "button id 1030"
        // must both fail, and the controlIds of card 1 must leave it out.
        auto* kept = Place(new QVOpaqueControl(kQVRecordTagButton), 1030, "kept");
        kept->SetParent(stack);
        stack->AddControl(kept);
        one->AppendReference(1030);

        substack->SetNameFromCString("sub");
        substack->SetIdValue(2);
        substack->SetParent(stack);
        // The id repeats that of card "one" in the main stack, so an id identifies a card within
        // one stack and not across both.
        AddCard(*substack, 1002, "subcard");
        stack->AppendSubstack(substack);
        g_defaultStack = QVObjectHandle(stack);
    }
    // The global handle and dispatcher are reset before the objects they refer to are destroyed,
    // and the stack goes before the dispatcher that is its parent. The substack has no call of its
    // own here because it was handed to the stack.
    ~ReferenceTree()
    {
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        g_dispatcher = savedDispatcher;
        if (ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
        Destroy(stack);
        Destroy(dispatcher);
    }
    // A copy would hold the same raw pointers, and the second destructor would destroy the stack
    // and dispatcher again.
    ReferenceTree(const ReferenceTree&) = delete;
    ReferenceTree& operator=(const ReferenceTree&) = delete;

    // Resolves the chunk text in the stack's context: "id part" of the
    // object reached, or "error N" with the first execution error.
    std::string Resolve(const char* text)
    {
        // The result quotes the first recorded error, so one left over from earlier work would be
        // taken for the failure of this reference.
        QVExecutionErrors().Clear();
        QVStringRef source = nullptr;
        EXPECT_TRUE(QVStringCreateWithCString(text, &source));
        QVExecContext context(stack, nullptr, nullptr);
        QVScriptPoint point(context, source);
        QVChunk chunk;
        std::string result;
        // "no parse" matches no expected value in the tables, so a reference that fails to parse
        // shows up as a mismatch instead of passing for a resolve error.
        if (chunk.Parse(point, kQVParseFormPlain) != kQVParseNormal) {
            result = "no parse";
        } else {
            QVObject* object = nullptr;
            uint32_t part = 0;
            // Both conditions count: a success that leaves the object null is reported as an error
            // as well.
            if (chunk.ResolveObject(context, object, part) && object != nullptr) {
                result = std::to_string(object->GetId()) + " " + std::to_string(part);
            } else {
                // The text starts with the number of the first error, so everything up to the
                // first comma is kept: a text starting "88," becomes "error 88". If nothing was
                // recorded the result is "error " with no number, which no table expects.
                std::string errors = ExecutionErrors();
                result = "error " + errors.substr(0, errors.find(','));
            }
        }
        QVValueRelease(source);
        // Both lists are shared by the whole program, so they are emptied here too, for code that
        // looks at them after this call.
        QVExecutionErrors().Clear();
        QVParseErrors().Clear();
        return result;
    }

    // Runs the body as the stack's handler "m": what it put, one put a line
    // joined with "|".
    std::string Run(const std::string& body)
    {
        // Has to exist before the message is sent, since it gathers what the handler puts.
        MessageOutput output;
        // The stack's script is replaced on each call, but whatever the body did to the objects
        // stays. Tests that call Run several times on one tree therefore build on the earlier
        // calls.
        SetObjectScript(stack, "on m\n" + body + "\nend m\n");
        QVExecStatus status = stack->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
        std::string text = output.Text();
        // Appended to the output rather than replacing it, so lines put before the failure are
        // still seen. A body that fails before any put gives exactly "<failed>".
        if (status != kQVExecStatusNormal) text += "<failed>";
        QVExecutionErrors().Clear();
        QVParseErrors().Clear();
        return text;
    }

    // The three objects are made by these initialisers, so they exist before the constructor body
    // starts linking them.
    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVStack* substack = new QVStack;
    QVObject* savedDispatcher = nullptr;
    bool ownsScreen = false;
};

// One table row: the text to resolve or run, and the exact string it must give. Some tables leave
// the second empty to mean no output or no error.
struct Case {
    const char* reference;
    const char* expected;
};

} // namespace

// Every form reaches the object and card it names: the part id is the card
// a control is seen through, 0 when the walk passes no card.
TEST(QVObjectRef, FormsReachTheirObjectAndCard)
{
    ReferenceTree tree;
    // Numbers count nested groups too: "group 2 of card 2" is 1011, because g is 1 and inner is 2.
    // Under a background only the cards holding it count, so "card 2 of background \"g\"" is the
    // stack's third card, 1004. "card \"window\"" gives the current card, though no card has that
    // name. "bkgnd button 1" looks inside g, while "card button 1" finds the one in "local", which
    // has no background behaviour.
    const Case kCases[] = {
        { "card 2", "1003 1003" },
        { "card \"three\"", "1004 1004" },
        { "card id 1004", "1004 1004" },
        { "last card", "1004 1004" },
        { "this card", "1002 1002" },
        { "next card", "1003 1003" },
        { "card \"window\"", "1002 1002" },
        { "marked card 1", "1004 1004" },
        { "card 2 of stack \"x\"", "1003 1003" },
        { "card 1 of stack \"sub\"", "1002 1002" },
        { "card 1 of stack \"sub\" of stack \"x\"", "1002 1002" },
        { "stack \"x\"", "1 0" },
        { "stack id 2", "2 0" },
        { "this stack", "1 0" },
        { "group 1", "1020 1002" },
        { "group \"local\"", "1020 1002" },
        { "group \"g\" of card 2", "1010 1003" },
        { "group 1 of card \"three\"", "1010 1004" },
        { "group \"inner\" of group \"g\" of card 2", "1011 1003" },
        { "group 2 of card 2", "1011 1003" },
        { "group id 1011 of card 2", "1011 1003" },
        { "button \"b\" of card 2", "1012 1003" },
        { "button 1 of group \"inner\" of group 1 of card 2", "1012 1003" },
        { "field 1 of card 2", "1013 1003" },
        { "control 3 of card 2", "1012 1003" },
        { "last control of card 2", "1013 1003" },
        { "button 1", "1021 1002" },
        { "button \"lb\" of group \"local\"", "1021 1002" },
        // By id through the stack when the card does not hold it.
        { "button id 1012 of stack \"x\"", "1012 0" },
        { "group id 1010 of stack \"x\"", "1010 0" },
        // A background is found through the stack.
        { "background 1", "1010 0" },
        { "background \"g\"", "1010 0" },
        { "card 2 of background \"g\"", "1004 1004" },
        { "card 1 of background 1", "1003 1003" },
        { "bkgnd button 1 of card 2", "1012 1003" },
        { "card button 1", "1021 1002" },
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed reference tells which row it
    // was.
    for (const Case& test : kCases)
        EXPECT_EQ(tree.Resolve(test.reference), test.expected) << test.reference;
}

// Each failing form gives the error of the step that failed; kept records
// answer no lookup.
TEST(QVObjectRef, FailingFormsGiveTheirStepsError)
{
    ReferenceTree tree;
    // The number depends on the kind of object missed: 88 for cards, 91 for stacks, 87 for groups
    // and 89 for other controls. "group \"inner\"" fails because the current card does not hold g.
    // An empty id is an error of its own, distinct from an id that is not found: "card id 77"
    // gives 88, but "card id \"\"" gives 63.
    const Case kCases[] = {
        { "card 9", "error 88" },
        { "card \"nine\"", "error 88" },
        { "card id 77", "error 88" },
        { "marked card 2", "error 88" },
        { "recent card", "error 88" },
        { "card 2 of stack \"nope\"", "error 91" },
        { "stack id 99", "error 91" },
        { "group 9", "error 87" },
        { "group \"inner\"", "error 87" },
        { "group id 1011", "error 87" },
        // Without a stack part the id is searched on the current card only.
        { "group id 1010", "error 87" },
        { "background \"local\"", "error 87" },
        { "button 2", "error 89" },
        { "button \"b\"", "error 89" },
        { "button id 1030", "error 89" },
        { "button id 1030 of stack \"x\"", "error 89" },
        { "field 1 of group \"local\"", "error 89" },
        { "button id \"\" of card 1", "error 69" },
        { "group id \"\"", "error 62" },
        { "card id \"\"", "error 63" },
        { "stack id \"\"", "error 72" },
        { "the owner of stack \"x\"", "error 92" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(tree.Resolve(test.reference), test.expected) << test.reference;
}

// A card filter lives only for the one search, whether it found a card or
// not.
TEST(QVObjectRef, CardFiltersEndWithTheirSearch)
{
    // A single tree serves all the lines, since a filter left behind by one lookup could only be
    // noticed by the next one in the same stack.
    ReferenceTree tree;
    EXPECT_EQ(tree.Resolve("marked card 2"), "error 88");
    // With the marked filter still on, a single card would count and this would fail with 88, as
    // the line before did.
    EXPECT_EQ(tree.Resolve("card 2"), "1003 1003");
    EXPECT_EQ(tree.Resolve("card 3 of background \"g\""), "error 88");
    // Group "g" is on two cards, so the filtered search for a third fails. Unfiltered counting
    // reaches 1004 again.
    EXPECT_EQ(tree.Resolve("card 3"), "1004 1004");
    EXPECT_EQ(tree.Resolve("marked card 1"), "1004 1004");
    EXPECT_EQ(tree.Resolve("last card"), "1004 1004");
}

// Going to the owner keeps the card the object was seen through: button 1012 on card 1003 leads to
// group 1011, still with 1003. The substack's owner is the main stack, where no card is involved
// and the part is 0.
TEST(QVObjectRef, OwnersWalkUpTheTree)
{
    ReferenceTree tree;
    const Case kCases[] = {
        { "the owner of group \"inner\" of card 2", "1010 1003" },
        { "the owner of button \"b\" of card 2", "1011 1003" },
        { "the owner of stack \"sub\"", "1 0" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(tree.Resolve(test.reference), test.expected) << test.reference;
}

// Scripts see the same objects: properties through references, a
// reference held in a variable read as one, and exists() quiet on failure.
TEST(QVObjectRef, ScriptsUseReferences)
{
    ReferenceTree tree;
    // An error caught in e begins with its number, so "item 1 of e" picks it out. Text in a
    // variable must be a whole reference: "card 2" in tRef works even as the end of a longer one,
    // while the trailing word in "card 2 foo" gives 69.
    const Case kCases[] = {
        { "put the name of group 1 of card 2", "bkgnd \"g\"" },
        { "put the short name of card 3", "three" },
        { "put the id of button \"b\" of card 2", "1012" },
        { "put exists(group 9)", "false" },
        { "put exists(group \"g\" of card 2)", "true" },
        { "put exists(button id 1030)", "false" },
        { "put \"card 2\" into tRef\nput the short name of tRef", "two" },
        { "put \"group id 1011 of card 2\" into tRef\nput the short name of tRef", "inner" },
        { "put \"card 2\" into tRef\nput the id of group 1 of tRef", "1010" },
        { "put \"card 2 foo\" into tRef\ntry\nput the name of tRef\ncatch e\nput item 1 of e\nend try",
            "69" },
        { "put the short name of the owner of group \"inner\" of card 2", "g" },
        { "put the short name of group 1 of card 2 of stack \"x\"", "g" },
        { "try\nput the name of button 2\ncatch e\nput item 1 of e\nend try", "89" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(tree.Run(test.reference), test.expected) << test.reference;
}

// Checks the test that decides whether a text is itself stack data; the answer is written as "1"
// or "0" so that the common table type can be used.
TEST(QVObjectRef, StackTextIsRecognised)
{
    // The binary form needs more than its first eight characters: nine are accepted, eight are
    // not. In the script form the first line may hold nothing after the quoted name, though more
    // lines may follow. A leading UTF-8 byte order mark is skipped, and a name without its closing
    // quote still counts.
    const Case kCases[] = {
        { "KEST12345", "1" },
        { "KEST1234", "0" },
        { "abc # Quorvane 2.7", "1" },
        { "script \"x\"", "1" },
        { "script \"x\"\non m\nend m", "1" },
        { "script \"x\" more", "0" },
        { "scripts \"x\"", "0" },
        { "\xEF\xBB\xBFscript \"ab", "1" },
        { "button 1", "0" },
        { "", "0" },
    };
    for (const Case& test : kCases) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(test.reference, &text));
        // One side is made a std::string so that the characters are compared and not two pointers.
        EXPECT_EQ(QVStackTextLooksLikeStack(text) ? "1" : "0", std::string(test.expected))
            << test.reference;
        QVValueRelease(text);
    }
}

// The property tables of controls, groups and cards, read and set through
// references.
TEST(QVObjectRef, ControlGroupAndCardProperties)
{
    // All rows share one tree and change it, so their order matters and a new row can disturb
    // those below it.
    ReferenceTree tree;
    // Turns a failing statement into its error number: the error is caught and the first item of
    // its text is put. A statement that unexpectedly succeeds puts nothing and so fails the
    // comparison.
    auto caught = [](const std::string& statement) {
        return "try\n" + statement + "\ncatch e\nput item 1 of e\nend try";
    };
    // Four equal margins read back as one number, so "4,4,4,4" gives "4"; the next row starts from
    // that and gets "4,4,9,4". Setting backSize keeps the top left corner: from 5,6 a size of
    // 30,40 ends at 35,46. Setting one key of an absent shadow creates it with defaults for the
    // rest, and the size 7 set there is still read several rows later. An angle wraps at 360, so
    // 450 reads 90.
    const Case kCases[] = {
        { "put the controlIds of card 2", "1010|1011|1012|1013" },
        { "put the childControlIds of card 2", "1010" },
        { "put the controlIds of card 1", "1020|1021" },
        { "put the controlNames of group \"g\" of card 2", "inner|b|f" },
        { "put the childControlIds of group \"g\" of card 2", "1011" },
        { "put the groupIds of card 2", "1010" },
        { "put the backgroundIds of card 1", "" },
        { "put the backgroundNames of card 3", "g" },
        { "put the cardIds of group \"g\" of card 2", "1003|1004" },
        { "put the margins of group 1", "4" },
        { "set the margins of group 1 to 8\nput the margins of group 1", "8" },
        { "set the margins of group 1 to \"1,2,3,4\"\nput the margins of group 1\n"
          "put the leftMargin of group 1 & the topMargin of group 1 & "
          "the rightMargin of group 1 & the bottomMargin of group 1",
            "1,2,3,4|1234" },
        { "set the margins of group 1 to \"4,4,4,4\"\nput the margins of group 1", "4" },
        { "set the rightMargin of group 1 to 9\nput the margins of group 1", "4,4,9,4" },
        { "put the layerMode of group 1", "static" },
        { "set the layerMode of group 1 to \"dynamic\"\nput the layerMode of group 1", "dynamic" },
        { "set the label of group 1 to \"L\"\nput the label of group 1", "L" },
        { "set the radioBehavior of group 1 to true\nput the tabGroupBehavior of group 1", "true" },
        { "put the backgroundBehavior of group \"g\" of card 2", "true" },
        { "set the rect of group id 1020 to \"5,6,15,26\"\nset the backSize of group id 1020 to \"30,40\"\n"
          "put the backSize of group id 1020 & \"/\" & the rect of group id 1020",
            "30,40/5,6,35,46" },
        { "put the mark of card 3 & the mark of card 1", "truefalse" },
        { "mark card 1\nunmark card 3\nput the mark of card 1 & the mark of card 3", "truefalse" },
        { "unmark card 1\nmark card 3\nput the mark of card 1 & the mark of card 3", "falsetrue" },
        { "put the number of card \"three\"", "3" },
        { "put the showPict of card 1", "true" },
        { "put the defaultButton of card 1", "" },
        { "put the dropShadow[\"size\"] of group 1", "" },
        { "set the dropShadow[\"size\"] of group 1 to 7\nput the dropShadow[\"size\"] of group 1 "
          "& \",\" & the dropShadow[\"distance\"] of group 1 & \",\" & the dropShadow[\"ANGLE\"] of group 1",
            "7,5,60" },
        { "set the dropShadow[\"angle\"] of group 1 to 450\nput the dropShadow[\"angle\"] of group 1",
            "90" },
        { "set the dropShadow[\"color\"] of group 1 to \"10,20,30\"\n"
          "put the dropShadow[\"color\"] of group 1 & \"/\" & the dropShadow[\"opacity\"] of group 1",
            "10,20,30/191" },
        { "put the dropShadow of group 1 into tShadow\nput tShadow[\"size\"] & tShadow[\"blendmode\"]",
            "7normal" },
        { "set the dropShadow of group 1 to empty\nput the dropShadow[\"size\"] of group 1", "" },
        { "put \"9\" into tGlow[\"size\"]\nput \"3\" into tGlow[\"distance\"]\n"
          "set the innerGlow of group 1 to tGlow\nput the innerGlow[\"size\"] of group 1 & "
          "the innerGlow[\"range\"] of group 1",
            "9255" },
        // Last: it reorders the cards.
        { "set the number of card 3 to 1\nput the short name of card 1", "three" },
        { "set the number of card 1 to \"top\"\nput the short name of card 3", "three" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(tree.Run(test.reference), test.expected) << test.reference;
    // Objects are mostly named by id, so the rows do not lean on the card order the table above
    // leaves. Three margins are refused, as the property takes one or four. An effect key that
    // exists but does not belong to the effect (687) is told apart from an unknown key (686).
    const Case kErrors[] = {
        { "set the margins of group id 1020 to \"1,2,3\"", "351" },
        { "set the layerMode of group id 1020 to \"container\"", "743" },
        { "put the outerGlow[\"angle\"] of group id 1020", "687" },
        { "put the outerGlow[\"bogus\"] of group id 1020", "686" },
        { "set the dropShadow[\"blendmode\"] of group id 1020 to \"sideways\"", "855" },
        { "set the backgroundBehavior of group \"inner\" of card id 1003 to true", "721" },
        { "set the sharedBehavior of group \"g\" of card id 1003 to false", "722" },
        { "set the formattedRect of group id 1020 to \"1,1,2,2\"", "361" },
        { "put the visible of card id 1002", "348" },
        { "mark group id 1020", "297" },
        { "set the rect of card id 1002 to \"1,1,2,2\"", "361" },
    };
    for (const Case& test : kErrors)
        EXPECT_EQ(tree.Run(caught(test.reference)), test.expected) << test.reference;
    // Errors are listed one to a line: the first is the reference's, the second the statement's
    // that used it. This reads the number from the second.
    auto second = [](const std::string& statement) {
        return "try\n" + statement + "\ncatch e\nput item 1 of line 2 of e\nend try";
    };
    // The same missing button gives 769 as the control to move and 768 as the target.
    EXPECT_EQ(tree.Run(second("relayer button 9 before group 1")), "769");
    EXPECT_EQ(tree.Run(second("relayer group 1 before button 9")), "768");
}

// The bounds of a group: the union of its visible children grown by the
// margins; of a card, of its visible top-level controls.
TEST(QVObjectRef, ContentBounds)
{
    ReferenceTree tree;
    // Found by its bare id as any kind of control; the cast below is sound because the tree made
    // 1010 as a group.
    QVObject* b = tree.stack->FindControlById(kQVObjectTypeAnyControl, 1010);
    ASSERT_NE(b, nullptr);
    auto* g = static_cast<QVGroup*>(b);
    auto* inner = static_cast<QVGroup*>(QVControlOf(g->FindChildById(kQVObjectTypeGroup, 1011)));
    ASSERT_NE(inner, nullptr);
    QVControl* button = inner->FindChildById(kQVObjectTypeButton, 1012);
    QVControl* field = inner->FindChildById(kQVObjectTypeField, 1013);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(field, nullptr);
    // Rectangles here are x, y, width, height, while scripts show left, top, right, bottom. This
    // button reads as 10,10,60,60.
    button->SetRectValue({ 10, 10, 50, 50 });
    button->SetFlagOn(kQVObjectFlagVisible);
    field->SetRectValue({ 100, 100, 20, 20 });
    field->SetFlagOn(kQVObjectFlagVisible);
    inner->SetFlagOn(kQVObjectFlagVisible);
    inner->SetRectValue({ 10, 10, 110, 110 });
    g->SetFlagOn(kQVObjectFlagVisible);
    g->SetRectValue({ 10, 10, 110, 110 });
    // The button ends at 60 and the field at 120, so the union is 10,10,120,120. The default
    // margin of 4 on each side makes it 6,6,124,124.
    EXPECT_EQ(tree.Run("put the formattedRect of group \"inner\" of card 2"), "6,6,124,124");
    // A hidden child drops out, leaving the button's 10,10,60,60, which the margins grow to
    // 6,6,64,64.
    field->SetFlagOff(kQVObjectFlagVisible);
    EXPECT_EQ(tree.Run("put the formattedRect of group \"inner\" of card 2"), "6,6,64,64");
    // The card uses the rectangle set on g, 10,10 with 110 by 110, and adds no margin. The field
    // being hidden inside makes no difference.
    EXPECT_EQ(tree.Run("put the formattedRect of card 2"), "10,10,120,120");
    QVCard* one = tree.stack->FindCardById(1002);
    ASSERT_NE(one, nullptr);
    // Hiding the group leaves card 1 with nothing that counts towards its bounds; the kept record
    // does not count either.
    tree.stack->FindControlById(kQVObjectTypeGroup, 1020)->SetFlagOff(kQVObjectFlagVisible);
    one->SetRectValue({ 0, 0, 400, 300 });
    // With no content the result is an empty rectangle at the middle of the card: half of 400 by
    // 300 is 200,150.
    EXPECT_EQ(tree.Run("put the formattedRect of card 1"), "200,150,200,150");
}

// A resize keeps height over width; a width of 0 counts as 1.
TEST(QVObjectRef, AspectRatioOfAZeroWidthIsFinite)
{
    // The result is height divided by width, 30 / 1 here; dividing by the real width of 0 would
    // give no finite number to scale by.
    EXPECT_DOUBLE_EQ(QVControl::AspectRatioOf({ 0, 0, 0, 30 }), 30.0);
    EXPECT_DOUBLE_EQ(QVControl::AspectRatioOf({ 0, 0, 40, 20 }), 0.5);
}


// Stack data given as a URL's address, or as a stack's name, builds the
// stack and only loads it: its open handler does not run.
TEST(QVObjectRef, StackDataIsLoadedNotOpened)
{
    ReferenceTree tree;
    // Evaluates to a four-line script stack named "made" whose openStack handler puts 99. The
    // quotes and line ends are joined in by the script itself, since the text is inside a quoted
    // literal.
    const std::string data = "put \"script\" && quote & \"made\" & quote & return & \"on openStack\" "
                             "& return & \"put 99\" & return & \"end openStack\" into tData\n";
    // If the handler ran, 99 would be in the output as well, so the bare name shows both that the
    // stack was built and that it was not opened.
    EXPECT_EQ(tree.Run(data + "put the short name of stack url tData"), "made");
    EXPECT_EQ(tree.Run(data + "put the short name of stack tData"), "made");
    // Eight characters are too few to be taken for stack data, as StackTextIsRecognised also
    // shows, so the lookup ends as a stack not found.
    EXPECT_EQ(tree.Run("try\nput the short name of stack url \"KEST1234\"\ncatch e\nput item 1 of e\nend try"),
        "91");
}

// relayer moves a control within its owner's layers, between a card and its
// groups, and refuses moves that break the tree.
TEST(QVObjectRef, RelayerMovesControlsAndRefusesBadMoves)
{
    // Ids are listed from back to front. Moving the button to the front of the card takes it out
    // of "inner": the card's direct children become 1010|1012 and its owner becomes the stack,
    // "x". Moving "lb" out and back again restores 1020|1021. A group cannot go into itself, and
    // as that error is not caught the run gives "<failed>".
    const Case kMoves[] = {
        { "relayer field \"f\" of card 2 before button \"b\" of card 2\n"
          "put the controlIds of card 2",
            "1010|1011|1013|1012" },
        { "relayer button \"b\" of card 2 after field \"f\" of card 2\n"
          "put the controlIds of card 2",
            "1010|1011|1013|1012" },
        { "relayer button \"b\" of card 2 to front of card 2\n"
          "put the childControlIds of card 2 & \"/\" & the controlIds of card 2 & \"/\" & "
          "the short name of the owner of button \"b\" of card 2",
            "1010|1012/1010|1011|1013|1012/x" },
        { "relayer group \"inner\" of card 2 to back of card 2\nput the childControlIds of card 2",
            "1011|1010" },
        { "relayer group \"local\" to back of group \"local\"", "<failed>" },
        { "relayer button \"lb\" to front of card 1\nrelayer button \"lb\" to back of group \"local\"\n"
          "put the controlIds of card 1",
            "1020|1021" },
    };
    for (const Case& test : kMoves) {
        // A fresh tree for each move, because a successful one changes the layers the next row
        // would count.
        ReferenceTree tree;
        EXPECT_EQ(tree.Run(test.reference), test.expected) << test.reference;
    }
    // The rows below are all refusals, which should leave the layers as they were, so one tree
    // does for all of them.
    ReferenceTree tree;
    auto caught = [](const std::string& statement) {
        return "try\n" + statement + "\ncatch e\nput item 1 of e\nend try";
    };
    // On card 1, layer 1 is "local" and layer 2 the button inside it. "after layer 2" would
    // therefore put the group into itself and gives 775, just like moving g into its own child.
    // Layer 9 does not exist and gives 768, the number for a missing target.
    const Case kErrors[] = {
        { "relayer group \"g\" of card 2 to front of group \"inner\" of card 2", "775" },
        { "relayer button \"lb\" before group \"g\" of card 2", "771" },
        { "relayer card 1 before group 1", "770" },
        { "relayer group 1 to front of button \"lb\"", "767" },
        { "relayer group 1 before card 1", "774" },
        { "relayer group 1 before layer 9", "768" },
        { "relayer group \"local\" after layer 2", "775" },
        // The statement's error follows the reference's own.
        { "relayer button 9 before group 1", "89" },
        { "relayer group 1 before button 9", "89" },
    };
    for (const Case& test : kErrors)
        EXPECT_EQ(tree.Run(caught(test.reference)), test.expected) << test.reference;
    auto second = [](const std::string& statement) {
        return "try\n" + statement + "\ncatch e\nput item 1 of line 2 of e\nend try";
    };
    // The table above saw 89 for these two statements because it reads the first error; the second
    // tells which side of the move was missing.
    EXPECT_EQ(tree.Run(second("relayer button 9 before group 1")), "769");
    EXPECT_EQ(tree.Run(second("relayer group 1 before button 9")), "768");
}

TEST(QVObjectRef, RelayerParseErrors)
{
    ReferenceTree tree;
    // An empty expectation means the script must parse. A word other than front or back gives 520;
    // a missing "of" or a missing target gives 521.
    const Case kCases[] = {
        { "relayer group 1 to middle of card 1", "520" },
        { "relayer group 1 to front card 1", "521" },
        { "relayer group 1 before", "521" },
        { "relayer group 1 to back of owner", "" },
        { "relayer group 1 before layer 2", "" },
    };
    for (const Case& test : kCases) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(
            (std::string("on m\n") + test.reference + "\nend m\n").c_str(), &text));
        QVScriptHandlerList list;
        // Parsing alone is tested, no handler is run, so the objects named need not exist.
        bool parsed = list.Parse(tree.stack, text);
        QVValueRelease(text);
        // Copied out before the shared list is cleared, since the checks below still need the
        // text.
        std::string errors = message_test::ParseErrors();
        QVParseErrors().Clear();
        // The statement's error is among those the parse recorded.
        std::string expected = test.expected;
        // The bar in front and the comma behind make the number match as a whole at the start of
        // an entry: "|521," is found in "|521,2" but not in "|1521,2". The bar added before the
        // errors lets the first entry match too.
        if (expected.empty())
            EXPECT_TRUE(parsed) << test.reference << ": " << errors;
        else
            EXPECT_NE(("|" + errors).find("|" + expected + ","), std::string::npos)
                << test.reference << ": " << errors;
    }
}

// A group's rectangle follows its children's bounds; an open group scrolls
// within its content, a closed one keeps its scroll.
TEST(QVObjectRef, GroupBoundsAndScrolling)
{
    ReferenceTree tree;
    auto* g = static_cast<QVGroup*>(tree.stack->FindControlById(kQVObjectTypeGroup, 1010));
    ASSERT_NE(g, nullptr);
    auto* inner = static_cast<QVGroup*>(g->FindChildById(kQVObjectTypeGroup, 1011));
    ASSERT_NE(inner, nullptr);
    QVControl* button = inner->FindChildById(kQVObjectTypeButton, 1012);
    QVControl* field = inner->FindChildById(kQVObjectTypeField, 1013);
    button->SetRectValue({ 10, 10, 50, 50 });
    field->SetRectValue({ 100, 100, 20, 20 });
    // The result tells whether the rectangle changed: true here as it is fitted to the children,
    // false on the second call, when it already fits.
    EXPECT_TRUE(inner->ComputeChildBounds());
    EXPECT_EQ(tree.Run("put the rect of group \"inner\" of card 2"), "6,6,124,124");
    EXPECT_FALSE(inner->ComputeChildBounds());

    // 300 wide content in a 100 wide group held by lockLocation.
    field->SetFlagOff(kQVObjectFlagVisible);
    // With the margins of 4 the content runs from 0 to 300 across and from 0 to 58 down.
    button->SetRectValue({ 4, 4, 292, 50 });
    // The lock keeps ComputeChildBounds from growing the group to its content, so the 100 by 100
    // set next stays and there is something to scroll.
    inner->SetFlagOn(kQVObjectFlagLockLocation);
    inner->SetRectValue({ 0, 0, 100, 100 });
    EXPECT_FALSE(inner->ComputeChildBounds());
    // The group has not been opened yet, so the request is accepted without an error but the
    // scroll stays 0.
    EXPECT_EQ(tree.Run("set the hScroll of group \"inner\" of card 2 to 500\n"
                       "put the hScroll of group \"inner\" of card 2"),
        "0");
    inner->Open();
    // The furthest scroll is content less visible width, 300 - 100 = 200, so 500 is cut to that.
    // The children are really moved: the button's left goes from 4 to 4 - 200 = -196.
    EXPECT_EQ(tree.Run("set the hScroll of group \"inner\" of card 2 to 500\n"
                       "put the hScroll of group \"inner\" of card 2 & \",\" & "
                       "the left of button \"b\" of card 2"),
        "200,-196");
    EXPECT_EQ(tree.Run("set the hScroll of group \"inner\" of card 2 to -5\n"
                       "put the hScroll of group \"inner\" of card 2"),
        "0");
    // Unbounded, the scroll keeps 900. Turning the property off brings it back within range at
    // once, to 200, without the scroll being set again.
    EXPECT_EQ(tree.Run("set the unboundedHScroll of group \"inner\" of card 2 to true\n"
                       "set the hScroll of group \"inner\" of card 2 to 900\n"
                       "put the hScroll of group \"inner\" of card 2\n"
                       "set the unboundedHScroll of group \"inner\" of card 2 to false\n"
                       "put the hScroll of group \"inner\" of card 2"),
        "900|200");
    // The content is shorter than the visible height: no vertical scroll.
    EXPECT_EQ(tree.Run("set the vScroll of group \"inner\" of card 2 to 30\n"
                       "put the vScroll of group \"inner\" of card 2"),
        "0");
    // Balances the Open above before the tree is destroyed.
    inner->Close();
}

// The control base: space, return and enter click a control, focus sends
// its messages once, and the rectangle tests.
TEST(QVControlBase, KeysFocusAndRectangles)
{
    MessageOutput output;
    // Each handler puts a short word, so the output shows which messages came, how often and in
    // what order.
    message_test::MessageTree tree("on mouseUp p\nput \"up\" && p\nend mouseUp\n"
                                   "on focusIn\nput \"in\"\nend focusIn\n"
                                   "on focusOut\nput \"out\"\nend focusOut\n");
    QVControl& button = *tree.button;
    for (uint32_t key : { 32u, 0xff0du, 0xff8du })
        EXPECT_TRUE(button.ClickByKey(key)) << key;
    // A key that does not click returns false and sends nothing, so the output below holds three
    // "up" lines and not four.
    EXPECT_FALSE(button.ClickByKey('a'));
    // Set before FocusIn, as the flag decides whether the control takes part in keyboard focus.
    button.SetFlagOn(kQVObjectFlagTraversalOn);
    button.FocusIn();
    EXPECT_TRUE(button.IsFocused());
    button.FocusOut();
    // The control has already lost the focus, so this second call must send no further focusOut.
    button.FocusOut();
    EXPECT_FALSE(button.IsFocused());
    // The 1 is the parameter p that mouseUp receives from a key click, as from the first mouse
    // button.
    EXPECT_EQ(output.Text(), "up 1|up 1|up 1|in|out");

    button.SetRectValue({ 10, 10, 20, 20 });
    button.SetFlagOn(kQVObjectFlagVisible);
    // The left and top edges belong to the control, the right and bottom ones do not: from 10 with
    // size 20, points 10 to 29 hit and 30 misses.
    EXPECT_EQ(button.HitTestPoint(10, 10), &button);
    EXPECT_EQ(button.HitTestPoint(30, 30), nullptr);
    // Sharing an edge is not an overlap: this rectangle starts at 30, where the button ends. The
    // next one starts at 29 and overlaps by a single pixel.
    EXPECT_FALSE(button.IntersectsRect({ 30, 10, 5, 5 }));
    EXPECT_TRUE(button.IntersectsRect({ 29, 29, 5, 5 }));
    button.SetFlagOff(kQVObjectFlagVisible);
    EXPECT_EQ(button.HitTestPoint(10, 10), nullptr);

    // A default drop shadow reaches past the rectangle.
    TestControl shadowed;
    shadowed.SetRectValue({ 0, 0, 100, 50 });
    ASSERT_TRUE(QVBitmapEffectsPut(shadowed.BitmapEffectsHolder(), kQVBitmapEffectDropShadow,
        QVBitmapEffectMakeDefault(kQVBitmapEffectDropShadow)));
    QVRectangle effective = shadowed.GetEffectiveRect();
    // The shadow reaches 2 left, 1 up, 8 right and 9 down, hence a width of 2 + 100 + 8 = 110 and
    // a height of 1 + 50 + 9 = 60.
    EXPECT_EQ(effective.x, -2);
    EXPECT_EQ(effective.y, -1);
    EXPECT_EQ(effective.width, 110);
    EXPECT_EQ(effective.height, 60);
    EXPECT_EQ(shadowed.Clone(), nullptr);
}

// A name made only of digits reads as a number (leading zeros and all); any
// other character, a sign or an empty name makes it a name. Ten digits and
// more take the number reading's own limits.
TEST(QVObjectNameIsNumber, ReadsDigitNamesAsNumbers)
{
    struct Case {
        const char* text;
        bool is_number;
        uint32_t number;
    };
    // "007" gives 7, so different names can read as the same number. A space or a decimal point is
    // enough to make the text a name. The ten-digit case still fits in 32 bits.
    const Case cases[] = {
        { "2", true, 2 },
        { "007", true, 7 },
        { "123456789", true, 123456789 },
        { "1234567890", true, 1234567890 },
        { "", false, 0 },
        { "12a", false, 0 },
        { "-1", false, 0 },
        { " 3", false, 0 },
        { "4.0", false, 0 },
    };
    for (const Case& c : cases) {
        QVNameRef name = nullptr;
        // The length is passed explicitly, so the empty text makes a real, empty name rather than
        // being skipped.
        ASSERT_TRUE(QVNameCreateWithNativeChars(c.text, uint32_t(std::strlen(c.text)), &name));
        uint32_t number = 0;
        EXPECT_EQ(QVObjectNameIsNumber(name, number), c.is_number) << c.text;
        // The number is compared only when the name reads as one; for the other rows its value is
        // left open.
        if (c.is_number) {
            EXPECT_EQ(number, c.number) << c.text;
        }
        QVValueRelease(name);
    }
}
