// The steps that resolve the object parts of a chunk (button 2 of group "g"
// of card id 1003 of stack "s"). The chunk walks its parts from the outside
// in and calls one step per part; the built-in library fills the table,
// since the steps search stacks, cards and groups of the object tree. Each
// step takes the object found so far with its part id (the id of the card a
// control is seen through) and the evaluated operand, writes the next object
// and part id, or throws its error (87 no such background or group, 88 no
// such card, 89 no such control or clip, 91 no such stack, 92 no object) and
// answers false. Until the table is filled every object chunk but "me"
// fails with error 77.
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

struct QVObjectRef {
    QVObject* object { nullptr };
    uint32_t partId { 0 };
};

// What a card search is restricted to: marked cards, and the cards that hold
// a group (0 for none). The restriction lives only for the one search.
struct QVObjectRefCardFilter {
    bool marked { false };
    uint32_t groupId { 0 };
};

// How the controls of a card are addressed: 0 all, 45 those of background
// groups, 46 those of the card itself.
struct QVObjectRefControlSearch {
    uint32_t unit { 0 };
    uint32_t layer { 0 };
};

struct QVObjectRefSteps {
    // Starting objects.
    bool (*default_stack)(QVExecContext& context, QVObjectRef& r_ref);
    bool (*stack_from_text)(QVExecContext& context, QVStringRef text, QVObjectRef& r_ref);
    bool (*owner)(QVExecContext& context, QVObjectRef& x_ref);
    bool (*target)(QVExecContext& context, QVObjectRef& r_ref);
    // The engine's objects a chunk may start from: by chunk source (the
    // menu object, the selected object, the top, click and mouse stacks) and
    // by function id (the focused object, the mouse control ...). Error 92
    // when the object is gone or the source names none.
    bool (*engine_object)(QVExecContext& context, uint32_t source, QVObjectRef& r_ref);
    bool (*function_object)(QVExecContext& context, uint32_t function, QVObjectRef& r_ref);
    // The card a control's part id names (the stack's current card for 0),
    // or null.
    QVObject* (*card_of_control)(QVObject& control, uint32_t part_id);
    // Stacks.
    bool (*stack_of)(QVExecContext& context, QVObjectRef& x_ref);
    bool (*stack_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t id);
    bool (*stack_by_name)(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name);
    bool (*substack_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t id);
    bool (*substack_by_name)(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name);
    // Clips of a stack (unit 43 audio, 44 video).
    bool (*clip_by_ordinal)(QVExecContext& context, QVObjectRef& x_ref, uint32_t unit, uint32_t ordinal);
    bool (*clip_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t unit, uint32_t id);
    bool (*clip_by_name)(QVExecContext& context, QVObjectRef& x_ref, uint32_t unit, QVNameRef name);
    // Backgrounds, as the object or (with a card part) as a card filter.
    bool (*background_by_ordinal)(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal);
    bool (*background_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t id);
    bool (*background_by_name)(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name);
    void (*background_filter_by_ordinal)(QVExecContext& context, QVObjectRef& x_ref,
        uint32_t ordinal, QVObjectRefCardFilter& x_filter);
    bool (*background_filter_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t id,
        QVObjectRefCardFilter& x_filter);
    bool (*background_filter_by_name)(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name,
        QVObjectRefCardFilter& x_filter);
    // Counting ("the number of cards of stack s"): the object's objects of
    // the unit under the layer qualifier (45 background, 46 card, 47 marked
    // cards, 48 groups, 49 controls, or a control type); 0 for an object
    // that holds none.
    uint32_t (*count)(QVObject& object, uint32_t unit, uint32_t layer);
    // Cards.
    bool (*current_card)(QVExecContext& context, QVObjectRef& x_ref);
    void (*card_container)(QVExecContext& context, QVObjectRef& x_ref, QVObjectRefCardFilter& x_filter);
    bool (*card_by_ordinal)(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal,
        const QVObjectRefCardFilter& filter);
    bool (*card_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t id,
        const QVObjectRefCardFilter& filter);
    bool (*card_by_name)(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name,
        const QVObjectRefCardFilter& filter);
    // Groups and controls of a card or a group; the id forms fall back to
    // every control of the stack when asked.
    bool (*group_by_ordinal)(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal, uint32_t layer);
    bool (*group_by_id)(QVExecContext& context, QVObjectRef& x_ref, uint32_t id, bool fallback);
    bool (*group_by_name)(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name, uint32_t layer);
    bool (*control_by_ordinal)(QVExecContext& context, QVObjectRef& x_ref,
        const QVObjectRefControlSearch& search, uint32_t ordinal);
    bool (*control_by_id)(QVExecContext& context, QVObjectRef& x_ref,
        const QVObjectRefControlSearch& search, uint32_t id, bool fallback);
    bool (*control_by_name)(QVExecContext& context, QVObjectRef& x_ref,
        const QVObjectRefControlSearch& search, QVNameRef name);
    bool (*menubar)(QVExecContext& context, QVObjectRef& x_ref);
};

void QVObjectRefStepsInstall(const QVObjectRefSteps& steps);
const QVObjectRefSteps& QVObjectRefStepsGet();
