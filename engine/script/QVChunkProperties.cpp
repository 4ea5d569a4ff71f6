// The property operations of a chunk: the built-in properties of the object
// it names go to the object's own operations (its tables), custom
// properties to the object's property sets through "getprop" and "setprop".

#include "QVChunk.h"

#include "QVExecContext.h"
#include "QVLayerServices.h"
#include "QVPropertyTypes.h"
#include "QVPropertyValues.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorNumbers.h"

#include "QVObject.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

// Property reads and writes start by resolving the chunk to an object and a card id, then split on
// whether the chunk has a text part. With one, the object's plain text is read and marked, a table
// entry is chosen by the finest unit, and its accessor runs on the marked range; without one, the
// object's own property calls do the work. Custom properties take a separate path that refuses
// text parts. The setters own the incoming value: they release it on each exit before the store
// call and leave it alone afterwards.
bool QVChunk::ResolvePropertyObject(
    QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id)
{
    if (!ResolveObject(context, r_object, r_part_id)) return false;
    // The type test applies only to text parts, so a property of a card passes here while one of a
    // word of a card is refused.
    if (!HasAnyTextPart()) return true;
    uint32_t type = r_object->GetType();
    if (type != kQVObjectTypeField && type != kQVObjectTypeButton) {
        context.Throw(kQVExecErrorNoTextObject);
        return false;
    }
    return true;
}

// Reads the whole text just to measure it. A failed read gives 0, the same answer as an empty
// text.
uint32_t QVObjectTextRanges::GetLength(uint32_t part_id)
{
    auto read = QVObjectTreeServicesGet().read_object_text;
    QVStringRef text = nullptr;
    if (read == nullptr || !read(m_object, part_id, text)) return 0;
    uint32_t length = QVStringGetLength(text);
    QVValueRelease(text);
    return length;
}

bool QVObjectTextRanges::ReplaceParagraphs(
    uint32_t part_id, uint32_t start, uint32_t finish, QVStringRef text)
{
    auto replace = QVObjectTreeServicesGet().replace_object_text_range;
    return replace != nullptr && replace(m_object, part_id, start, finish, text, true);
}

// Fills r_ref in a fixed order: object and card, then the text, then the range over that text. On
// false the reference may be half filled and must not be used.
bool QVChunk::MarkObjectText(QVExecContext& context, uint32_t options, QVObjectChunkRef& r_ref)
{
    if (!ResolvePropertyObject(context, r_ref.object, r_ref.part_id)) return false;
    auto read = QVObjectTreeServicesGet().read_object_text;
    QVStringRef text = nullptr;
    if (read == nullptr || !read(*r_ref.object, r_ref.part_id, text)) {
        context.Throw(kQVExecErrorNotAContainer);
        return false;
    }
    // The mark takes over the reference to the text, so no exit below releases it.
    r_ref.mark.Reset(text);
    // Plain marking, used for reading a property, goes the evaluating way and asks for no filling;
    // any other option goes through MarkText, which gets the options.
    bool marked = options != kQVChunkMarkPlain ? MarkText(context, options, r_ref.mark)
                                               : MarkTextForEval(context, r_ref.mark);
    if (!marked || context.HasError()) {
        // An error already recorded by the marking is kept; the general one is thrown only when
        // there is none.
        if (!context.HasError()) context.Throw(kQVExecErrorChunkMarking);
        return false;
    }
    // An inverted range becomes an empty one at start, so finish minus start cannot wrap around in
    // unsigned arithmetic.
    if (r_ref.mark.finish < r_ref.mark.start) r_ref.mark.finish = r_ref.mark.start;
    // The lines or items the marking added past the end are added to the
    // object's text first, so that the range exists there.
    QVObjectTextRanges ranges(*r_ref.object);
    uint32_t start = 0;
    uint32_t finish = 0;
    if (!QVChunkApplyFieldMark(context, ranges, r_ref.part_id, r_ref.mark, start, finish))
        return false;
    r_ref.mark.added = 0;
    return true;
}

namespace {

// The entry of a text-level property: a chunk whose finest unit is a line
// or paragraph asks the paragraph level first, any other the run level
// first; either falls back to the other.
const QVPropertyEntry* FindChunkEntry(
    const QVObject& object, uint32_t unit, uint32_t property, QVNameRef key, bool effective)
{
    // An empty key counts as no key, so the plain entry is searched for.
    const bool array_form = key != nullptr && !QVNameIsEmpty(key);
    const bool paragraph_first = unit == kQVEngineChunkLine || unit == kQVEngineChunkParagraph;
    const QVPropertyChunkLevel first
        = paragraph_first ? kQVPropertyLevelParagraph : kQVPropertyLevelTextRun;
    const QVPropertyChunkLevel second
        = paragraph_first ? kQVPropertyLevelTextRun : kQVPropertyLevelParagraph;
    const QVPropertyTable* table = object.GetPropertyTable();
    const QVPropertyEntry* entry = QVPropertyTableFind(table, property, effective, array_form, first);
    // Only the level differs in the second search. For a word the run level is asked first and
    // then the paragraph level; null comes back when neither has the property.
    if (entry == nullptr) entry = QVPropertyTableFind(table, property, effective, array_form, second);
    return entry;
}

// The entry and the target its accessor is called with: the chunk's object
// and card, and the chunk itself.
const QVPropertyEntry* ChunkEntry(QVObjectChunkRef& x_ref, uint32_t unit, uint32_t property,
    QVNameRef key, bool effective, QVPropertyTarget& r_target)
{
    const QVPropertyEntry* entry = FindChunkEntry(*x_ref.object, unit, property, key, effective);
    r_target.object = x_ref.object;
    r_target.partId = x_ref.part_id;
    // The target only points at the caller's reference, which therefore has to outlive the
    // accessor call.
    r_target.chunk = &x_ref;
    // The key reaches the accessor only through an array-form entry; it is borrowed from the
    // caller, not retained here.
    if (entry != nullptr && entry->arrayForm == QVPropertyArrayForm::Yes)
        r_target.key = x_ref.key = key;
    return entry;
}

} // namespace

bool QVChunk::GetTextProperty(QVExecContext& context, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& r_value)
{
    if (HasAnyTextPart()) {
        QVObjectChunkRef ref;
        if (!MarkObjectText(context, kQVChunkMarkPlain, ref)) return false;
        QVPropertyTarget target;
        const QVPropertyEntry* entry
            = ChunkEntry(ref, GetFinestUnit(), property, key, effective, target);
        if (entry == nullptr || !entry->getter) {
            context.Throw(kQVExecErrorNoPropertyGetter);
            return false;
        }
        // Success needs both a true result and no recorded error, since an accessor may report
        // failure either way.
        if (QVExecGetProperty(context, *entry, target, r_value) && !context.HasError())
            return true;
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        return false;
    }
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolvePropertyObject(context, object, part_id)) return false;
    if (object->GetProp(context, part_id, property, key, effective, r_value)) return true;
    context.SetStatus(kQVExecStatusError);
    return false;
}

// Works like the read, but marks with filling, so that setting a property of a line past the end
// first creates that line.
bool QVChunk::SetTextProperty(QVExecContext& context, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& x_value)
{
    if (HasAnyTextPart()) {
        QVObjectChunkRef ref;
        if (!MarkObjectText(context, kQVChunkMarkFill, ref)) {
            QVExecValueRelease(x_value);
            return false;
        }
        QVPropertyTarget target;
        const QVPropertyEntry* entry
            = ChunkEntry(ref, GetFinestUnit(), property, key, effective, target);
        if (entry == nullptr || !entry->setter) {
            QVExecValueRelease(x_value);
            context.Throw(kQVExecErrorNoPropertySetter);
            return false;
        }
        // The setter may leave the object deleted, so a handle is taken before the call and asked
        // before the raw pointer is used again.
        QVObjectHandle held(ref.object);
        QVPropertySetOutcome outcome = QVExecSetProperty(context, *entry, target, x_value);
        if (outcome != QVPropertySetOutcome::Done || context.HasError()) {
            if (!context.HasError()) context.SetStatus(kQVExecStatusError);
            return false;
        }
        if (held.IsValid()) ref.object->MarkStackEdited(property);
        return true;
    }
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolvePropertyObject(context, object, part_id)) {
        QVExecValueRelease(x_value);
        return false;
    }
    // Taken before SetProp for the same reason as in the text branch: the object may be gone when
    // the call returns.
    QVObjectHandle held(object);
    if (!object->SetProp(context, part_id, property, key, effective, x_value)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    if (held.IsValid()) object->MarkStackEdited(property);
    return !context.HasError();
}

// The object is resolved before the text part is refused, so a chunk naming no object fails with
// the error of that step.
bool QVChunk::ResolveCustomPropertyObject(
    QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id)
{
    if (!ResolveObject(context, r_object, r_part_id)) return false;
    if (!HasAnyTextPart()) return true;
    context.Throw(kQVExecErrorCustomPropertyOfText);
    return false;
}

bool QVChunk::GetCustomProperty(
    QVExecContext& context, QVNameRef name, QVNameRef key, QVExecValue& r_value)
{
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolveCustomPropertyObject(context, object, part_id)) return false;
    bool keyed = key != nullptr && !QVNameIsEmpty(key);
    // With a key, the name is the set and the key the property: name "uColors" with key "3" means
    // property "3" of set "uColors". Without one, "uColors" is a property of the object's current
    // set.
    QVNameRef set = keyed ? name : object->GetPropertySetName();
    QVNameRef property = keyed ? key : name;
    if (object->GetCustomProp(context, part_id, set, property, r_value)) return true;
    if (!context.HasError()) context.SetStatus(kQVExecStatusError);
    return false;
}

bool QVChunk::SetCustomProperty(
    QVExecContext& context, QVNameRef name, QVNameRef key, QVExecValue& x_value)
{
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolveCustomPropertyObject(context, object, part_id)) {
        QVExecValueRelease(x_value);
        return false;
    }
    bool keyed = key != nullptr && !QVNameIsEmpty(key);
    // The current set's name is held across the message: a setprop handler
    // may change the sets.
    QVNameRef set = static_cast<QVNameRef>(
        QVValueRetain(keyed ? name : object->GetPropertySetName()));
    QVNameRef property = keyed ? key : name;
    QVObjectHandle held(object);
    bool stored = object->SetCustomProp(context, part_id, set, property, x_value);
    // The retain above was made for the keyed and the unkeyed form alike, so this release is
    // unconditional and comes before the result is tested.
    QVValueRelease(set);
    if (!stored) {
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        return false;
    }
    // A custom property has a name but no id, so one id reports the edit for them all.
    if (held.IsValid()) object->MarkStackEdited(kQVPropertyCustom);
    return true;
}
