// The card's property table: its number, flags, content bounds and the
// lists of its controls; the object properties that mean nothing for a card
// are shut off and its geometry is read only.

#include "QVObjectProperties.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVPropertyIds.h"
#include "QVStack.h"

#include "QVExecContext.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <algorithm>
#include <string>

namespace {

// Getters and setters for a card's properties, gathered at the end into a table of rows linked to
// the general object table. Each function receives the target, takes the card or object from it,
// and writes its answer through the value reference. The number properties work on the stack's
// ring of cards; content bounds and group lists are built afresh on each read by passing a
// callback and a state struct to the card's control walk. List failures are reported through the
// context's status rather than a return value.
QVCard& CardOf(const QVPropertyTarget& target)
{
    return *static_cast<QVCard*>(target.object);
}

// -- Number.

void GetNumber(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    // Positions count from 1. The answer stays 0 when the card has no stack or is not in the
    // stack's ring, and since 0 also means not found yet, the walk goes on exactly until the card
    // is met.
    QVCard& card = CardOf(target);
    QVStack* stack = QVStackOf(card);
    uint32_t number = 0;
    if (stack != nullptr) {
        uint32_t position = 0;
        QVRingForEach<QVCard>(stack->CardsRing(), [&](QVCard& each) {
            position++;
            if (&each == &card) number = position;
            return number == 0;
        });
    }
    *static_cast<uint32_t*>(r_value) = number;
}

void SetNumber(QVExecContext&, const QVPropertyTarget& target, const void* value)
{
    QVCard& card = CardOf(target);
    QVStack* stack = QVStackOf(card);
    if (stack == nullptr) return;
    uint32_t number = *static_cast<const uint32_t*>(value);
    // Taken by reference because removing or inserting a card can change the ring's head, and the
    // stack has to see the new one.
    QVListNode*& ring = stack->CardsRing();
    // The card leaves the ring first, so the positions below count only the other cards. With A B
    // C D and A sent to 3, the ring is B C D, the loop stops at C, and A goes in before D, giving
    // B C A D.
    card.RemoveFrom(ring);
    // 0 or 1 puts the card first; n after the card that is then (n - 1)th,
    // or last when there are fewer.
    if (ring == nullptr || number <= 1) {
        card.InsertFront(ring);
        return;
    }
    QVListNode* after = ring;
    for (uint32_t index = 2; index < number && after->GetNext() != ring; index++)
        after = after->GetNext();
    // The last card's next is the head again. Inserting before the head would confuse last place
    // with first, so the end of the ring is appended to explicitly.
    if (after->GetNext() == ring)
        card.AppendTo(ring);
    else
        card.InsertBefore(after->GetNext());
}

// -- Flags.

template <uint32_t Bits> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // Bits is a template argument, so each flag property gets its own getter and setter without a
    // descriptor in its row.
    r_value = (target.object->GetFlags() & Bits) != 0;
}

template <uint32_t Bits> void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    target.object->ChangeFlag(value, Bits);
}

// Paired with SetIgnored for a property that reads true whatever was written to it; a script may
// set it without an error and without effect.
void GetTrue(QVExecContext&, const QVPropertyTarget&, bool& r_value)
{
    r_value = true;
}

void SetIgnored(QVExecContext&, const QVPropertyTarget&, bool) { }

// -- Content bounds: the union of the visible top-level controls, from a
// zero-size rectangle at the card's centre.

struct Bounds {
    // Edges are kept in 32 bits because a 16-bit position plus a 16-bit size can pass the 16-bit
    // range: 32767 plus 65535 is 98302. Right and bottom lie one past the last pixel.
    int32_t left, top, right, bottom;
};

bool UniteVisible(QVControl& control, void* context)
{
    if (!control.IsVisible(true)) return true;
    auto& bounds = *static_cast<Bounds*>(context);
    QVRectangle rect = control.GetRect();
    int32_t right = int32_t(rect.x) + rect.width;
    int32_t bottom = int32_t(rect.y) + rect.height;
    // Zero width stands for nothing united yet, so the first visible control replaces the centre
    // point instead of stretching from it. On a 400 by 300 card the start is 200,150; a control at
    // 10,20 of 100 by 50 gives 10,20,110,70, and a second at 50,0 of 200 by 30 widens that to
    // 10,0,250,70.
    if (bounds.right == bounds.left) {
        bounds = { rect.x, rect.y, right, bottom };
    } else {
        bounds.left = std::min(bounds.left, int32_t(rect.x));
        bounds.top = std::min(bounds.top, int32_t(rect.y));
        bounds.right = std::max(bounds.right, right);
        bounds.bottom = std::max(bounds.bottom, bottom);
    }
    return true;
}

QVRectangle ContentBounds(const QVPropertyTarget& target)
{
    QVCard& card = CardOf(target);
    QVRectangle rect = card.GetRect();
    // With no visible control this start is the answer: a 400 by 300 card reports 200,150 with no
    // width or height. The centre is taken from the card's size alone, in the card's own
    // coordinates.
    Bounds bounds { rect.width / 2, rect.height / 2, rect.width / 2, rect.height / 2 };
    card.ForEachControl(UniteVisible, &bounds);
    // The edges go back into a 16-bit rectangle, so positions and sizes are held at the limits
    // rather than wrapping round. A union 98302 wide reports 65535.
    auto clamp16 = [](int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); };
    auto size = [](int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX)); };
    return { clamp16(bounds.left), clamp16(bounds.top), size(bounds.right - bounds.left),
        size(bounds.bottom - bounds.top) };
}

void GetFormattedLeft(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ContentBounds(target).x;
}

void GetFormattedTop(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ContentBounds(target).y;
}

void GetFormattedWidth(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ContentBounds(target).width;
}

void GetFormattedHeight(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ContentBounds(target).height;
}

void GetFormattedRect(QVExecContext&, const QVPropertyTarget& target, QVExecRectangle& r_value)
{
    QVRectangle bounds = ContentBounds(target);
    r_value = { bounds.x, bounds.y, bounds.width, bounds.height };
}

// -- Lists of the card's groups.

enum class Groups { Backgrounds, Shared, All };

// What AppendGroup carries from control to control: the filter and form asked for, the UTF-8 text
// so far, and whether a name could not be had. The caller must look at failed before using the
// text, which may then be only part of the list.
struct ListState {
    Groups which;
    bool names;
    std::string text;
    bool failed;
};

// Controls that are not groups, or that the filter leaves out, return true just as appended ones
// do; false comes only from a failed name. The backgrounds filter rejects groups with the
// no-background flag, while the shared filter requires the shared flag.
bool AppendGroup(QVControl& control, void* context)
{
    auto& state = *static_cast<ListState*>(context);
    if (control.GetType() != kQVObjectTypeGroup) return true;
    uint32_t flags = control.GetFlags();
    if (state.which == Groups::Backgrounds && (flags & kQVGroupFlagNoBackgroundBehavior) != 0)
        return true;
    if (state.which == Groups::Shared && (flags & kQVObjectFlagSharedGroup) == 0) return true;
    // The separator goes in front of an entry, so the list has no trailing newline: ids 5 and 9
    // give 5, newline, 9.
    if (!state.text.empty()) state.text += '\n';
    if (!state.names) {
        state.text += std::to_string(control.GetId());
        return true;
    }
    // Both start null because the second call is skipped when the first fails. The clean-up below
    // runs on success and failure alike, so neither the name nor its UTF-8 copy outlives this
    // call.
    QVStringRef name = nullptr;
    char* utf8 = nullptr;
    bool done = control.GetNameProperty(kQVNameFormShortName, 0, name)
        && QVStringConvertToUTF8String(name, &utf8);
    // Only a finished conversion may be appended; after a failure the pointer can still be null,
    // which a std::string cannot take.
    if (done) state.text += utf8;
    QVMemoryDeallocate(utf8);
    if (name != nullptr) QVValueRelease(name);
    state.failed = !done;
    return done;
}

// One instance serves each pair of group filter and name or id form. No string is created once a
// name has failed, so the script gets an error and not a shortened list. An empty list is a
// success and yields an empty string.
template <Groups Which, bool Names>
void GetGroupList(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    ListState state { Which, Names, {}, false };
    CardOf(target).ForEachControl(AppendGroup, &state);
    if (state.failed
        || !QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(state.text.data()),
            uint32_t(state.text.size()), kQVStringEncodingUTF8, false, &r_value))
        context.SetStatus(kQVExecStatusError);
}

// Nested and Names are passed straight to the card, which builds the list; only its failure is
// turned into an error status here.
template <bool Nested, bool Names>
void GetControlList(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    if (!CardOf(target).CopyControlList(Nested, Names, r_value)) context.SetStatus(kQVExecStatusError);
}

void GetDefaultButton(QVExecContext&, const QVPropertyTarget&, QVStringRef*& r_value)
{
    // Buttons are the only controls that can be the default one.
    r_value = nullptr;
}

// -- Geometry, read only.

template <bool Effective>
void GetRect(QVExecContext&, const QVPropertyTarget& target, QVExecRectangle& r_value)
{
    QVRectangle rect = target.object->GetRectangle(Effective);
    r_value = { rect.x, rect.y, rect.width, rect.height };
}

template <bool Effective, bool Width>
void GetSize(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    QVRectangle rect = target.object->GetRectangle(Effective);
    r_value = Width ? rect.width : rect.height;
}

enum class Edge { Left, Right, Bottom, Top };

// Right and bottom are position plus size, one past the last pixel: x 10 with width 100 has its
// right edge at 110. The sum is made in int and then narrowed to the 16-bit type the row declares.
template <bool Effective, Edge Which>
void GetEdge(QVExecContext&, const QVPropertyTarget& target, int16_t& r_value)
{
    QVRectangle rect = target.object->GetRectangle(Effective);
    switch (Which) {
    case Edge::Left: r_value = rect.x; break;
    case Edge::Right: r_value = int16_t(rect.x + rect.width); break;
    case Edge::Bottom: r_value = int16_t(rect.y + rect.height); break;
    case Edge::Top: r_value = rect.y; break;
    }
}

// The two flags pick the far edge on each axis. A rectangle at 10,20 of 100 by 50 has its top
// right corner at 110,20 and its bottom left at 10,70.
template <bool Effective, bool Right, bool Bottom>
void GetCorner(QVExecContext&, const QVPropertyTarget& target, QVExecPoint& r_value)
{
    QVRectangle rect = target.object->GetRectangle(Effective);
    r_value.x = Right ? rect.x + rect.width : rect.x;
    r_value.y = Bottom ? rect.y + rect.height : rect.y;
}

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kHasEffective = QVPropertyEffectiveForm::Yes;
constexpr auto kPlain = QVPropertyArrayForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

// For a property without an effective form. The type must agree with the getter's value parameter,
// as Int32 does with int32_t and UInt16 with uint16_t; Custom goes with an untyped pointer and
// needs the descriptor. A null setter makes the row read only.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, kPlain, kLevel };
}

// For a property with an effective form, which takes two rows told apart by the effective value.
// No setter can be given, which is what keeps the card's geometry read only.
constexpr QVPropertyEntry RowE(
    uint32_t id, uint32_t effective, QVPropertyType type, QVPropertyGetter getter)
{
    return { id, effective, type, nullptr, getter, nullptr, kHasEffective, kPlain, kLevel };
}

// An object property a card does not have: no getter, no setter.
constexpr QVPropertyEntry Off(uint32_t id)
{
    return Row(id, kQVPropertyTypeAny, nullptr, nullptr);
}

// The one argument fills both the row's effective value and the getters' template argument, so a
// row cannot be paired with the getter of the other form. A geometry property added here gets both
// forms at once.
#define QV_CARD_GEOMETRY_ROWS(Effective)                                                           \
    RowE(kQVPropertyRectangle, Effective, kQVPropertyTypeRectangle, GetRect<Effective>),           \
        RowE(kQVPropertyWidth, Effective, kQVPropertyTypeUInt16, GetSize<Effective, true>),        \
        RowE(kQVPropertyHeight, Effective, kQVPropertyTypeUInt16, GetSize<Effective, false>),      \
        RowE(kQVPropertyLeft, Effective, kQVPropertyTypeInt16, GetEdge<Effective, Edge::Left>),    \
        RowE(kQVPropertyRight, Effective, kQVPropertyTypeInt16, GetEdge<Effective, Edge::Right>),  \
        RowE(                                                                                      \
            kQVPropertyBottom, Effective, kQVPropertyTypeInt16, GetEdge<Effective, Edge::Bottom>), \
        RowE(kQVPropertyTop, Effective, kQVPropertyTypeInt16, GetEdge<Effective, Edge::Top>),      \
        RowE(kQVPropertyTopLeft, Effective, kQVPropertyTypePoint,                                  \
            GetCorner<Effective, false, false>),                                                   \
        RowE(kQVPropertyTopRight, Effective, kQVPropertyTypePoint,                                 \
            GetCorner<Effective, true, false>),                                                    \
        RowE(kQVPropertyBottomLeft, Effective, kQVPropertyTypePoint,                               \
            GetCorner<Effective, false, true>),                                                    \
        RowE(kQVPropertyBottomRight, Effective, kQVPropertyTypePoint,                              \
            GetCorner<Effective, true, true>)

// Layer and number share one getter and setter, so setting a card's layer moves the card within
// its stack.
const QVPropertyEntry kCardRows[] = {
    Row(kQVPropertyLayer, kQVPropertyTypeCustom, GetNumber, SetNumber, &kQVLayerType),
    Row(kQVPropertyNumber, kQVPropertyTypeCustom, GetNumber, SetNumber, &kQVLayerType),
    Row(kQVPropertyCantDelete, kQVPropertyTypeBool, GetFlag<kQVCardFlagCantDelete>,
        SetFlag<kQVCardFlagCantDelete>),
    Row(kQVPropertyDontSearch, kQVPropertyTypeBool, GetFlag<kQVCardFlagDontSearch>,
        SetFlag<kQVCardFlagDontSearch>),
    Row(kQVPropertyMark, kQVPropertyTypeBool, GetFlag<kQVCardFlagMarked>,
        SetFlag<kQVCardFlagMarked>),
    Row(kQVPropertyShowPict, kQVPropertyTypeBool, GetTrue, SetIgnored),
    Row(kQVPropertyFormattedLeft, kQVPropertyTypeInt32, GetFormattedLeft, nullptr),
    Row(kQVPropertyFormattedTop, kQVPropertyTypeInt32, GetFormattedTop, nullptr),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormattedHeight, nullptr),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormattedWidth, nullptr),
    Row(kQVPropertyFormattedRect, kQVPropertyTypeRectangle, GetFormattedRect, nullptr),
    Row(kQVPropertyBackgroundNames, kQVPropertyTypeString, GetGroupList<Groups::Backgrounds, true>,
        nullptr),
    Row(kQVPropertyBackgroundIds, kQVPropertyTypeString, GetGroupList<Groups::Backgrounds, false>,
        nullptr),
    Row(kQVPropertySharedGroupNames, kQVPropertyTypeString, GetGroupList<Groups::Shared, true>,
        nullptr),
    Row(kQVPropertySharedGroupIds, kQVPropertyTypeString, GetGroupList<Groups::Shared, false>,
        nullptr),
    Row(kQVPropertyGroupIds, kQVPropertyTypeString, GetGroupList<Groups::All, false>, nullptr),
    Row(kQVPropertyGroupNames, kQVPropertyTypeString, GetGroupList<Groups::All, true>, nullptr),
    Row(kQVPropertyControlIds, kQVPropertyTypeString, GetControlList<true, false>, nullptr),
    Row(kQVPropertyControlNames, kQVPropertyTypeString, GetControlList<true, true>, nullptr),
    Row(kQVPropertyChildControlIds, kQVPropertyTypeString, GetControlList<false, false>, nullptr),
    Row(kQVPropertyChildControlNames, kQVPropertyTypeString, GetControlList<false, true>, nullptr),
    Row(kQVPropertyDefaultButton, kQVPropertyTypeOptionalString, GetDefaultButton, nullptr),
    Off(kQVPropertyVisible),
    Off(kQVPropertyInvisible),
    Off(kQVPropertyEnabled),
    Off(kQVPropertyDisabled),
    Off(kQVPropertyTraversalOn),
    Off(kQVPropertyShadow),
    Off(kQVPropertyLockLocation),
    Off(kQVPropertyTooltip),
    Off(kQVPropertyUnicodeTooltip),
    QV_CARD_GEOMETRY_ROWS(0),
    QV_CARD_GEOMETRY_ROWS(1),
};

#undef QV_CARD_GEOMETRY_ROWS

} // namespace

// The row count is taken from the array, so a new row needs no change here. The general object
// table is linked in, which is why properties a card lacks have explicit Off rows instead of being
// left out.
const QVPropertyTable kQVCardPropertyTable
    = { &kQVObjectPropertyTable, sizeof kCardRows / sizeof kCardRows[0], kCardRows };
