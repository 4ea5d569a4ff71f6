// The controls a card shows: searching them by ordinal, id and name for
// object references, counting them and listing them.

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <string>

namespace {

// Walks the controls a card shows, bottom first, and answers counts, positions, lookups and lists
// from that one walk. ForEachTopControl visits top-level controls only; what lies inside a group
// is reached through the group's own methods or the recursion in AppendLines. A callback returns
// true to go on and false to stop, so the searches stop at the first hit and leave their result in
// a captured variable. Layer 0 means no restriction, unless EffectiveLayer narrows it by type.
constexpr uint32_t kLayerBackground = kQVCardLayerBackground;
constexpr uint32_t kLayerCard = kQVCardLayerCard;

bool IsBackgroundGroup(const QVControl& control)
{
    return control.GetType() == kQVObjectTypeGroup
        && (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0;
}

// The layer the search of a type is restricted to.
uint32_t EffectiveLayer(const QVCard& card, uint32_t type, uint32_t layer)
{
    // A layer asked for explicitly wins. Only with layer 0 in a stack using HC addressing does the
    // type decide: buttons are sought on the card, fields in the background.
    if (layer != 0) return layer;
    QVStack* stack = QVStackOf(card);
    if (stack == nullptr || !stack->IsHCAddressing()) return 0;
    if (type == kQVObjectTypeButton) return kLayerCard;
    if (type == kQVObjectTypeField) return kLayerBackground;
    return 0;
}

// A group that has its background behavior switched off counts as part of the card layer, like any
// control that is not a group.
bool InLayer(const QVControl& control, uint32_t layer)
{
    if (layer == kLayerBackground) return IsBackgroundGroup(control);
    if (layer == kLayerCard) return !IsBackgroundGroup(control);
    return true;
}

// Every top-level control the card shows, bottom first: those of the
// in-memory ring, then those the references resolve to.
template<typename Function> bool ForEachTopControl(QVCard& card, Function function)
{
    bool going = QVRingForEach<QVObject>(card.ObjectsRing(), [&](QVObject& object) {
        QVControl* control = QVControlOf(&object);
        return control == nullptr || control->IsKeptRecord() || function(*control);
    });
    // A stop in the first ring has to end the whole walk; going on to the references could
    // overwrite the result a search has just found.
    if (!going) return false;
    return QVRingForEach<QVCardObjectRef>(card.References(), [&](QVCardObjectRef& reference) {
        QVControl* control = QVControlOf(reference.GetControl());
        return control == nullptr || control->IsKeptRecord() || function(*control);
    });
}

bool AppendLines(QVControl& control, bool nested, bool names, std::string& x_text)
{
    if (!x_text.empty()) x_text += '\n';
    if (names) {
        QVStringRef name = nullptr;
        char* utf8 = nullptr;
        bool done = control.GetNameProperty(kQVNameFormShortName, 0, name)
            && QVStringConvertToUTF8String(name, &utf8);
        if (done) x_text += utf8;
        // Reached on success and failure alike, so both the buffer and the name are released
        // before the failure return.
        QVMemoryDeallocate(utf8);
        if (name != nullptr) QVValueRelease(name);
        if (!done) return false;
    } else {
        x_text += std::to_string(control.GetId());
    }
    // A group's own line comes before those of its children, and deeper groups expand in place, so
    // the list is depth first.
    if (!nested || control.GetType() != kQVObjectTypeGroup) return true;
    return QVRingForEach<QVControl>(static_cast<QVGroup&>(control).ChildrenRing(),
        [&](QVControl& child) { return AppendLines(child, true, names, x_text); });
}

} // namespace

bool QVCard::ForEachControl(bool (*visit)(QVControl&, void*), void* context)
{
    return ForEachTopControl(*this, [&](QVControl& control) { return visit(control, context); });
}

uint32_t QVCard::CountControls(uint32_t type, uint32_t layer)
{
    layer = EffectiveLayer(*this, type, layer);
    uint32_t count = 0;
    // The layer test looks at the top-level control alone: whatever CountUpTo counts within a
    // group goes by the group's layer. The null target means there is no control to stop at.
    ForEachTopControl(*this, [&](QVControl& control) {
        if (InLayer(control, layer)) control.CountUpTo(type, nullptr, count);
        return true;
    });
    return count;
}

// Returns 0 when the target is not met. The layer is used as given here, without the narrowing by
// type that CountControls applies.
uint32_t QVCard::GetControlPosition(const QVControl& target, uint32_t type, uint32_t layer)
{
    uint32_t count = 0;
    bool met = false;
    ForEachTopControl(*this, [&](QVControl& control) {
        if (InLayer(control, layer)) met = control.CountUpTo(type, &target, count);
        return !met;
    });
    return met ? count : 0;
}

// The index is zero based: the third match has index 2.
QVControl* QVCard::FindControlByIndex(uint32_t type, uint32_t index, uint32_t layer)
{
    layer = EffectiveLayer(*this, type, layer);
    QVControl* found = nullptr;
    ForEachTopControl(*this, [&](QVControl& control) {
        if (InLayer(control, layer)) found = control.FindByOrdinal(type, index);
        return found == nullptr;
    });
    return found;
}

// Counting and finding get the same type and layer, so both narrow the layer alike and the index
// refers to the set that was counted.
QVControl* QVCard::FindControlByOrdinal(uint32_t type, uint32_t ordinal, uint32_t layer)
{
    uint32_t index = 0;
    if (!QVObjectOrdinalToIndex(ordinal, CountControls(type, layer), index)) return nullptr;
    return FindControlByIndex(type, index, layer);
}

// Two full walks make a match from the first win over one inside a group, even when that group
// lies further down.
QVControl* QVCard::FindControlById(uint32_t type, uint32_t id)
{
    // The card's own layers first, then inside its groups.
    QVControl* found = nullptr;
    ForEachTopControl(*this, [&](QVControl& control) {
        found = control.FindById(type, id, false);
        return found == nullptr;
    });
    if (found != nullptr) return found;
    ForEachTopControl(*this, [&](QVControl& control) {
        if (control.GetType() == kQVObjectTypeGroup)
            found = static_cast<QVGroup&>(control).FindControlById(type, id);
        return found == nullptr;
    });
    return found;
}

QVControl* QVCard::FindControlByNameOrNumber(uint32_t type, QVNameRef name, uint32_t layer)
{
    // A name that reads as a number is only ever a position: "3" looks up index 2, and a control
    // named "3" is not searched for. The test for 1 keeps 0 from wrapping round to the largest
    // uint32_t.
    uint32_t number = 0;
    if (QVObjectNameIsNumber(name, number))
        return number >= 1 ? FindControlByIndex(type, number - 1, layer) : nullptr;
    layer = EffectiveLayer(*this, type, layer);
    QVControl* found = nullptr;
    ForEachTopControl(*this, [&](QVControl& control) {
        if (InLayer(control, layer)) found = control.FindByName(type, name);
        return found == nullptr;
    });
    return found;
}

// One control whose name cannot be had fails the whole list, and r_list is then left untouched.
bool QVCard::CopyControlList(bool nested, bool names, QVStringRef& r_list)
{
    std::string text;
    if (!ForEachTopControl(*this,
            [&](QVControl& control) { return AppendLines(control, nested, names, text); }))
        return false;
    return QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        uint32_t(text.size()), kQVStringEncodingUTF8, false, &r_list);
}
