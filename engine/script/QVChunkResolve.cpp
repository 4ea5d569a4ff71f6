// Resolving the object a chunk names: the starting object, then the stack,
// clip, background, card, group and control parts, outermost first, one
// step of QVObjectRefSteps.h each.

#include "QVChunk.h"
#include "QVErrorNumbers.h"

#include "QVAutoValue.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVLiteral.h"
#include "QVNativeStack.h"
#include "QVObjectRefSteps.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"

#include "QVObject.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// The form classes of QVChunkPartFormClass.
enum : uint32_t {
    kClassPlainForm = 8,
    kClassOrdinal = 26,
    kClassId = kQVChunkFormId,
    kClassName = kQVChunkFormExpression,
};

constexpr uint32_t kUnitMenu = 51;

// One table shared by every chunk, empty until QVObjectRefStepsInstall fills it. ResolveObject
// tests default_stack to learn whether a table is there; of the other steps only engine_object and
// function_object are tested before use.
QVObjectRefSteps s_steps {};

// Leans on the numeric order of the object types: a group itself does not count, a field, the
// upper end, does.
bool IsPlainControl(const QVObject& object)
{
    uint32_t type = object.GetType();
    return type > kQVObjectTypeGroup && type <= kQVObjectTypeField;
}

// A literal start is evaluated once; an error already raised or a stack past
// its floor fails as the evaluation would.
bool CanUseLiteralStart(QVExecContext& context)
{
    return !context.HasError() && !QVScriptNativeStackExhausted();
}

// The operand of an id or name part, evaluated with the part's error. A
// number literal's text carries the number it converts to, so its id is
// the same at every run and is kept from the first.
bool EvalId(QVExecContext& context, const QVChunkPart& part, uint32_t error, uint32_t& r_id)
{
    using StartId = QVChunkPart::StartId;
    // From the second run on, a literal's kept id is returned without evaluating. When the
    // evaluation would fail, the call below still runs, so that its error is raised.
    if (part.start_id_kind == StartId::Literal && CanUseLiteralStart(context)) {
        r_id = part.start_id;
        return true;
    }
    if (!context.EvalExprAsNonEmptyUnsignedInteger(part.start, error, r_id)) return false;
    // Classified only after an evaluation that worked: a first run that fails leaves the kind
    // Unknown, and the next run tries again. Both other kinds are final. For Evaluated the id is
    // stored but not used, since a variable may hold another one next time.
    if (part.start_id_kind == StartId::Unknown) {
        bool literal = part.start != nullptr && part.start->IsNumberLiteral();
        part.start_id_kind = literal ? StartId::Literal : StartId::Evaluated;
        part.start_id = r_id;
    }
    return true;
}

// Whether the part's start is a literal name or quoted string, found once:
// such a start (card "2", button "OK", stack "S") is named once, not at
// every run.
bool IsLiteralNameStart(const QVChunkPart& part)
{
    using StartName = QVChunkPart::StartName;
    if (part.start_name_kind == StartName::Unknown) {
        auto* literal = dynamic_cast<const QVLiteral*>(part.start);
        QVValueRef value = literal != nullptr ? literal->GetValue() : nullptr;
        // No literal, or a literal without a value, takes the null type code and so matches
        // neither branch below.
        uint32_t code = value != nullptr ? uint32_t(QVValueGetTypeCode(value)) : uint32_t(kQVValueTypeCodeNull);
        // Set before the tests, so a literal of another type, or a string no name can be made
        // from, stays Evaluated and goes through EvalName's evaluation at each run.
        part.start_name_kind = StartName::Evaluated;
        if (code == kQVValueTypeCodeName) {
            // The part takes a reference of its own, beside the one the literal holds.
            part.start_name = static_cast<QVNameRef>(QVValueRetain(value));
            part.start_name_kind = StartName::Literal;
        } else if (code == kQVValueTypeCodeString
            && QVNameCreate(static_cast<QVStringRef>(value), &part.start_name)) {
            part.start_name_kind = StartName::Literal;
        }
    }
    return part.start_name_kind == StartName::Literal;
}

bool EvalName(QVExecContext& context, const QVChunkPart& part, uint32_t error, QVAutoName& r_name)
{
    if (IsLiteralNameStart(part) && CanUseLiteralStart(context)) {
        // The caller gets its own reference; letting go of it leaves the part's kept name in place
        // for the next run.
        r_name = QVAutoName::Retained(part.start_name);
        return true;
    }
    return context.EvalExprAsName(part.start, error, r_name.Out());
}

// One stack part: the stack itself ("this"), by id or by name.
bool ResolveStackPart(QVExecContext& context, const QVChunkPart& part, bool substack, QVObjectRef& x_ref)
{
    // Nothing to look up: x_ref already holds the stack that ResolveParts put there before the
    // call.
    if (part.form == kQVEngineChunkThis) return true;
    if (part.form == kQVChunkFormId) {
        uint32_t id = 0;
        if (!EvalId(context, part, kQVExecErrorStackReference, id)) return false;
        // The substack steps start from x_ref, which the stack part before this one has set, so
        // the two parts must be resolved in that order.
        return substack ? s_steps.substack_by_id(context, x_ref, id)
                        : s_steps.stack_by_id(context, x_ref, id);
    }
    if (part.form == kQVChunkFormExpression) {
        // "stack url x": the URL's address is the stack data itself, and
        // nothing is fetched.
        // A literal start is no url chunk.
        auto* url = IsLiteralNameStart(part) ? nullptr : dynamic_cast<QVChunk*>(part.start);
        if (!substack && url != nullptr && url->GetUrlAddress() != nullptr) {
            QVStringRef data = nullptr;
            if (!context.EvalExprAsString(url->GetUrlAddress(), kQVExecErrorStackReference, data))
                return false;
            // The answer is held back until the evaluated text is released, which is due whether
            // or not a stack was built.
            bool built = s_steps.stack_from_text(context, data, x_ref);
            QVValueRelease(data);
            return built;
        }
        QVAutoName name;
        if (!EvalName(context, part, kQVExecErrorStackReference, name)) return false;
        return substack ? s_steps.substack_by_name(context, x_ref, name)
                        : s_steps.stack_by_name(context, x_ref, name);
    }
    // Forms other than "this", id and expression have no lookup for a stack and end in the
    // reference error.
    context.Throw(kQVExecErrorStackReference);
    return false;
}

// Clips are looked up from the stack, so x_ref first moves from whatever object it names to that
// object's stack. The part's unit tells the steps whether an audio or a video clip is wanted.
bool ResolveClipPart(QVExecContext& context, const QVChunkPart& part, QVObjectRef& x_ref)
{
    if (!s_steps.stack_of(context, x_ref)) return false;
    switch (QVChunkPartFormClass(part.form)) {
    case kClassOrdinal: return s_steps.clip_by_ordinal(context, x_ref, part.unit, part.form);
    case kClassId: {
        uint32_t id = 0;
        return EvalId(context, part, kQVExecErrorControlReference, id)
            && s_steps.clip_by_id(context, x_ref, part.unit, id);
    }
    case kClassName: {
        QVAutoName name;
        return EvalName(context, part, kQVExecErrorControlReference, name)
            && s_steps.clip_by_name(context, x_ref, part.unit, name);
    }
    default:
        context.Throw(kQVExecErrorControlReference);
        return false;
    }
}

// A background part has two uses. With a card part after it, as in "card 2 of background 1", it
// only narrows x_filter for the card steps and x_ref stays on the stack. Without one, the
// background itself becomes the object.
bool ResolveBackgroundPart(QVExecContext& context, const QVChunkPart& part, bool as_filter,
    QVObjectRef& x_ref, QVObjectRefCardFilter& x_filter)
{
    if (!s_steps.stack_of(context, x_ref)) return false;
    switch (QVChunkPartFormClass(part.form)) {
    case kClassOrdinal:
        if (as_filter) {
            // This step gives no answer, so the part counts as resolved; an error it raised is
            // still caught by the HasError test in ResolveObject.
            s_steps.background_filter_by_ordinal(context, x_ref, part.form, x_filter);
            return true;
        }
        return s_steps.background_by_ordinal(context, x_ref, part.form);
    case kClassId: {
        uint32_t id = 0;
        if (!EvalId(context, part, kQVExecErrorGroupAddress, id)) return false;
        return as_filter ? s_steps.background_filter_by_id(context, x_ref, id, x_filter)
                         : s_steps.background_by_id(context, x_ref, id);
    }
    case kClassName: {
        QVAutoName name;
        if (!EvalName(context, part, kQVExecErrorGroupAddress, name)) return false;
        return as_filter ? s_steps.background_filter_by_name(context, x_ref, name, x_filter)
                         : s_steps.background_by_name(context, x_ref, name);
    }
    default:
        context.Throw(kQVExecErrorGroupAddress);
        return false;
    }
}

// The filter brings the marked flag and the background's restriction to whichever card step runs.
// card_container adjusts x_ref before the form is looked at, so the lookups that follow start from
// its result.
bool ResolveCardPart(QVExecContext& context, const QVChunkPart& part, QVObjectRefCardFilter filter,
    QVObjectRef& x_ref)
{
    s_steps.card_container(context, x_ref, filter);
    switch (QVChunkPartFormClass(part.form)) {
    case kClassOrdinal: return s_steps.card_by_ordinal(context, x_ref, part.form, filter);
    case kClassId: {
        uint32_t id = 0;
        return EvalId(context, part, kQVExecErrorCardAddress, id)
            && s_steps.card_by_id(context, x_ref, id, filter);
    }
    case kClassName: {
        QVAutoName name;
        return EvalName(context, part, kQVExecErrorCardAddress, name)
            && s_steps.card_by_name(context, x_ref, name, filter);
    }
    // No lookup is needed: what card_container left in x_ref is the answer.
    case kClassPlainForm: return true;
    default:
        context.Throw(kQVExecErrorCardAddress);
        return false;
    }
}

// Resolves one group level inside x_ref and leaves the group there for the next part. whole_stack
// matters to the id lookup alone; ordinal and name lookups go by the part's layer instead.
bool ResolveGroupPart(
    QVExecContext& context, const QVChunkPart& part, bool whole_stack, QVObjectRef& x_ref)
{
    switch (QVChunkPartFormClass(part.form)) {
    case kClassOrdinal: return s_steps.group_by_ordinal(context, x_ref, part.form, part.layer);
    case kClassId: {
        uint32_t id = 0;
        return EvalId(context, part, kQVExecErrorGroupAddress, id)
            && s_steps.group_by_id(context, x_ref, id, whole_stack);
    }
    case kClassName: {
        QVAutoName name;
        return EvalName(context, part, kQVExecErrorGroupAddress, name)
            && s_steps.group_by_name(context, x_ref, name, part.layer);
    }
    default:
        context.Throw(kQVExecErrorGroupAddress);
        return false;
    }
}

bool ResolveControlPart(
    QVExecContext& context, const QVChunkPart& part, bool fallback, QVObjectRef& x_ref)
{
    // A menu is reached in two moves: x_ref goes to the menubar here, then the search below looks
    // for a button inside it.
    if (part.unit == kUnitMenu && !s_steps.menubar(context, x_ref)) return false;
    // A missing object counts as type 0 and so raises the same error as an object that holds no
    // controls, such as a button left by the control part before.
    uint32_t type = x_ref.object != nullptr ? x_ref.object->GetType() : 0;
    if (type != kQVObjectTypeCard && type != kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorNotAContainer);
        return false;
    }
    // A part's unit serves directly as the object type to search for; a menu is the one exception.
    QVObjectRefControlSearch search { part.unit == kUnitMenu ? kQVObjectTypeButton : part.unit,
        part.layer };
    switch (QVChunkPartFormClass(part.form)) {
    case kClassOrdinal: return s_steps.control_by_ordinal(context, x_ref, search, part.form);
    case kClassId: {
        uint32_t id = 0;
        return EvalId(context, part, kQVExecErrorControlReference, id)
            && s_steps.control_by_id(context, x_ref, search, id, fallback);
    }
    case kClassName: {
        QVAutoName name;
        return EvalName(context, part, kQVExecErrorControlReference, name)
            && s_steps.control_by_name(context, x_ref, search, name);
    }
    default:
        context.Throw(kQVExecErrorControlReference);
        return false;
    }
}

} // namespace

// Copies the whole table, so the caller's need not outlive the call. The change applies to every
// chunk from its next step on, and a table without default_stack brings back the mode in which
// only "me" resolves.
void QVObjectRefStepsInstall(const QVObjectRefSteps& steps)
{
    s_steps = steps;
}

// Refers to the shared table itself, so a later install shows through a reference already held.
const QVObjectRefSteps& QVObjectRefStepsGet()
{
    return s_steps;
}

// Gives x for a chunk that is just "url x", and null as soon as an object part, a text part, an
// element or another source is present. The expression still belongs to the chunk.
QVExpression* QVChunk::GetUrlAddress() const
{
    bool only_url = m_url != nullptr && m_url->unit == kQVEngineChunkUrl && HasNoObjectParts()
        && !HasAnyTextPart() && m_elements == nullptr && m_sourceExpression == nullptr
        && m_sourceVariable == nullptr;
    return only_url ? m_url->start : nullptr;
}

// Moves the text parts found by a reparse into this chunk. A unit the other chunk has replaces
// this chunk's list for that unit; a unit it lacks is left alone. Relies on the units from line to
// byte having consecutive values.
void QVChunk::TakeTextParts(QVChunk& other)
{
    for (uint32_t unit = kQVEngineChunkLine; unit <= kQVEngineChunkByte; unit++) {
        QVChunkPart*& theirs = other.TextPart(unit);
        if (theirs == nullptr) continue;
        QVChunkPartListDelete(TextPart(unit));
        TextPart(unit) = theirs;
        // Cleared so that the list has one owner; otherwise both chunks would delete it.
        theirs = nullptr;
    }
    m_flags |= kFlagReparsed;
}

bool QVChunk::ResolveObject(QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id)
{
    return ResolveObject(context, r_object, r_part_id, true);
}

bool QVChunk::ResolveObject(
    QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id, bool reparse)
{
    // Both results are cleared first and set again only on success, so a failed call leaves null
    // and 0, never a half-resolved object.
    r_object = nullptr;
    r_part_id = 0;
    if (s_steps.default_stack == nullptr) {
        // Without the object tree only the script's own object resolves.
        if ((m_source == kQVChunkSourceMe || m_source == kQVChunkSourceThisMe)
            && HasNoObjectParts() && m_url == nullptr) {
            // The script's own object comes before the context's. If both are null, control falls
            // through to the error below.
            r_object = m_scriptObject != nullptr ? m_scriptObject : context.GetObject();
            r_part_id = context.GetPartId();
            if (r_object != nullptr) return true;
        }
        context.Throw(kQVExecErrorNoObject);
        return false;
    }
    QVObjectRef ref;
    // Set by ResolveSource when its answer is final, good or bad; the chunk's parts are then
    // skipped.
    bool done = false;
    bool resolved = ResolveSource(context, ref, reparse, done);
    if (resolved && !done) resolved = ResolveParts(context, ref);
    // A step can fail in three ways: by answering false, by raising an error while answering true,
    // or by leaving no object.
    if (!resolved || context.HasError() || ref.object == nullptr) {
        // Naming no object is the chunk's "no object", except inside a
        // reparse, whose caller reports the text instead.
        if (!context.HasError() && reparse) context.Throw(kQVExecErrorNoObject);
        return false;
    }
    r_object = ref.object;
    r_part_id = ref.partId;
    return true;
}

// The text must be one whole object chunk: anything left over, as in "card 2 xyz", fails it.
// Resolving with reparse off stops a text that names a variable from being read as text again,
// which for a variable holding its own name would never end. The parsed chunk belongs to the
// caller, who still needs its text parts.
bool QVChunk::ResolveObjectText(
    QVExecContext& context, QVStringRef text, QVChunk& r_parsed, QVObject*& r_object, uint32_t& r_part_id)
{
    QVSpeculativeParse quiet;
    QVScriptPoint point(context, text);
    QVTokenType next;
    return r_parsed.Parse(point, kQVParseFormPlain) == kQVParseNormal
        && point.NextToken(next) == kQVParseEndOfScript
        && r_parsed.ResolveObject(context, r_object, r_part_id, false);
}

bool QVChunk::ResolveReparsed(QVExecContext& context, QVObjectRef& x_ref)
{
    QVStringRef text = nullptr;
    QVExpression* source = m_sourceVariable != nullptr ? static_cast<QVExpression*>(m_sourceVariable)
                                                       : m_sourceExpression;
    // An evaluation error stays as raised. A missing source raises none here, and ResolveObject
    // reports "no object" for it.
    if (source == nullptr || !context.EvalExprAsString(source, kQVExecErrorControlReference, text))
        return false;
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    QVChunk reparsed;
    bool found = ResolveObjectText(context, text, reparsed, object, part_id);
    // Must happen before this function returns, as the local chunk and the parts still in it go
    // away then.
    if (found && reparsed.HasAnyTextPart()) TakeTextParts(reparsed);
    if (!found) {
        // Resolving the text may have raised an error of its own. The status is put back to normal
        // so that the one reported is the control reference error, which carries the text; the
        // text is therefore released only after Throw.
        context.SetStatus(kQVExecStatusNormal);
        context.Throw(kQVExecErrorControlReference, text);
        QVValueRelease(text);
        return false;
    }
    QVValueRelease(text);
    x_ref = { object, part_id };
    return true;
}

// Puts the starting object in x_ref. r_done tells the caller to skip the parts: together with true
// the object is final, together with false there is nothing to resolve.
bool QVChunk::ResolveSource(QVExecContext& context, QVObjectRef& x_ref, bool reparse, bool& r_done)
{
    r_done = false;
    // The template words ("the templateButton" to "the templateStack") are
    // the engine's own objects, found by the same step as the menu object.
    const bool names_template
        = m_source >= kQVChunkSourceTemplateButton && m_source <= kQVChunkSourceTemplateStack;
    // The template words only borrow the menu object's case; m_source itself is passed on, so
    // engine_object can still tell them apart. The range test needs their values to stay
    // consecutive.
    switch (names_template ? kQVChunkSourceMenuObject : m_source) {
    case kQVChunkSourceNone:
    case kQVChunkSourceUnbound:
        // With neither a source nor an object part the chunk names no object at all, which
        // ResolveObject turns into its error.
        if (HasNoObjectParts()) {
            r_done = true;
            return false;
        }
        if (m_url == nullptr) return s_steps.default_stack(context, x_ref);
        // The url's address is evaluated as stack data, as in ResolveStackPart. The stack part is
        // still to come: ResolveParts looks it up starting from the stack built here.
        if (m_stacks != nullptr && m_stacks->form == kQVChunkFormExpression) {
            QVStringRef data = nullptr;
            if (!context.EvalExprAsString(m_url->start, kQVExecErrorStackReference, data))
                return false;
            bool built = s_steps.stack_from_text(context, data, x_ref);
            QVValueRelease(data);
            return built;
        }
        context.Throw(kQVExecErrorNoStack);
        return false;
    case kQVChunkSourceVariable:
    case kQVChunkSourceExpression:
        // Already inside a reparsed text: stops without raising an error, so that ResolveReparsed
        // can report the text.
        if (!reparse) {
            r_done = true;
            return false;
        }
        if (!ResolveReparsed(context, x_ref)) return false;
        break;
    case kQVChunkSourceMe:
        // While a parent script runs, "me" is the object the context runs for, with its part id.
        // Otherwise it is the script's own object with part id 0. The next case prefers the
        // script's object even under a parent script.
        if (context.GetParentScript() != nullptr)
            x_ref = { context.GetObject(), context.GetPartId() };
        else
            x_ref = { m_scriptObject != nullptr ? m_scriptObject : context.GetObject(), 0 };
        break;
    case kQVChunkSourceThisMe:
        x_ref = { m_scriptObject != nullptr ? m_scriptObject : context.GetObject(), 0 };
        break;
    case kQVChunkSourceTarget:
        if (!s_steps.target(context, x_ref)) return false;
        break;
    case kQVChunkSourceMenuObject:
    case kQVChunkSourceSelectedObject:
    case kQVChunkSourceTopStack:
    case kQVChunkSourceClickStack:
    case kQVChunkSourceMouseStack:
        // Unlike the other steps, this one and function_object may be absent from an installed
        // table.
        if (s_steps.engine_object == nullptr)
            return context.Throw(kQVExecErrorObjectNotFound), false;
        if (!s_steps.engine_object(context, m_source, x_ref)) return false;
        break;
    case kQVChunkSourceFunction:
        if (s_steps.function_object == nullptr)
            return context.Throw(kQVExecErrorObjectNotFound), false;
        if (!s_steps.function_object(context, m_functionId, x_ref)) return false;
        break;
    case kQVChunkSourceOwner: {
        // The cast is unchecked: an owner source must have been given a chunk as its expression.
        auto* inner = static_cast<QVChunk*>(m_sourceExpression.Get());
        QVObject* object = nullptr;
        uint32_t part_id = 0;
        if (inner == nullptr || !inner->ResolveObject(context, object, part_id, true)) {
            // Whatever went wrong in the inner chunk is replaced by one control reference error.
            context.SetStatus(kQVExecStatusNormal);
            context.Throw(kQVExecErrorControlReference);
            return false;
        }
        x_ref = { object, part_id };
        if (!s_steps.owner(context, x_ref)) return false;
        break;
    }
    default:
        context.Throw(kQVExecErrorObjectNotFound);
        return false;
    }
    if (x_ref.object == nullptr) {
        // "me" outside any object is the chunk's "no object"; the engine's
        // special objects have their own error.
        bool me = m_source == kQVChunkSourceMe || m_source == kQVChunkSourceThisMe;
        context.Throw(me ? kQVExecErrorNoObject : kQVExecErrorObjectNotFound);
        return false;
    }
    if (IsPlainControl(*x_ref.object)) {
        // A control source ends the walk: parts written before it do not
        // apply to it.
        QVObject* card = x_ref.object->GetCard(x_ref.partId);
        // Set before the card test, so a control without a card also ends the walk. It is then
        // cleared from x_ref, and the failure becomes "no object".
        r_done = true;
        if (card == nullptr) {
            x_ref = {};
            return false;
        }
        // A control goes out with the id of its card, so the part id 0 that "me" starts with is
        // replaced here.
        x_ref.partId = card->GetId();
    }
    return true;
}

// Narrows x_ref from the outside in: for "field 1 of group 2 of card 3" it becomes the card, then
// the group, then the field. Each step starts from what the one before left, so the order of the
// blocks matters.
bool QVChunk::ResolveParts(QVExecContext& context, QVObjectRef& x_ref)
{
    if (m_stacks != nullptr) {
        if (!s_steps.stack_of(context, x_ref)) return false;
        if (!ResolveStackPart(context, *m_stacks, false, x_ref)) return false;
        if (m_stacks->next != nullptr && !ResolveStackPart(context, *m_stacks->next, true, x_ref))
            return false;
    }
    // A clip is looked up in the stack alone, so background, card and group parts are passed over
    // and the walk ends here.
    if (m_controls != nullptr
        && (m_controls->unit == kQVEngineChunkAudioClip
            || m_controls->unit == kQVEngineChunkVideoClip))
        return ResolveClipPart(context, *m_controls, x_ref);

    QVObjectRefCardFilter filter;
    filter.marked = IsMarked();
    // A card part turns the background into a filter, which must be complete before the card is
    // looked up.
    if (m_background != nullptr
        && !ResolveBackgroundPart(context, *m_background, m_card != nullptr, x_ref, filter))
        return false;
    if (m_card != nullptr) {
        if (!ResolveCardPart(context, *m_card, filter, x_ref)) return false;
    } else if (m_groups != nullptr || m_controls != nullptr) {
        // Groups and controls need a card to be searched in, so without a card part the current
        // one is used. With no such parts either, x_ref stays on the stack or background.
        if (!s_steps.current_card(context, x_ref)) return false;
        // The step may succeed and still leave no card, which is an error of its own here.
        if (x_ref.object == nullptr) {
            context.Throw(kQVExecErrorCardAddress);
            return false;
        }
    }
    // True for "group id 5 of stack S", false once "of card 2" is added or no stack is named.
    bool whole_stack = m_stacks != nullptr && m_card == nullptr;
    for (const QVChunkPart* part = m_groups; part != nullptr; part = part->next)
        if (!ResolveGroupPart(context, *part, whole_stack, x_ref)) return false;
    // Comes out true exactly when there is no card part, whether or not a stack is named.
    bool fallback = whole_stack || m_card == nullptr;
    for (const QVChunkPart* part = m_controls; part != nullptr; part = part->next)
        if (!ResolveControlPart(context, *part, fallback, x_ref)) return false;
    return true;
}
