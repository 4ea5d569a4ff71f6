// The property operations of a chunk: the built-in properties of the object
// it names go to the object's own operations (its tables), custom
// properties to the object's property sets through "getprop" and "setprop".

#include "QVChunk.h"

#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorNumbers.h"

#include "QVObject.h"

#include "QVName.h"
#include "QVValue.h"

bool QVChunk::ResolvePropertyObject(
    QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id)
{
    if (!ResolveObject(context, r_object, r_part_id)) return false;
    if (!HasAnyTextPart()) return true;
    uint32_t type = r_object->GetType();
    if (type != kQVObjectTypeField && type != kQVObjectTypeButton) {
        context.Throw(kQVExecErrorNoTextObject);
        return false;
    }
    // FIXME: the properties of a range of text come with the fields.
    context.Throw(kQVScriptErrorNotImplemented);
    return false;
}

bool QVChunk::GetTextProperty(QVExecContext& context, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& r_value)
{
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolvePropertyObject(context, object, part_id)) return false;
    if (object->GetProp(context, part_id, property, key, effective, r_value)) return true;
    context.SetStatus(kQVExecStatusError);
    return false;
}

bool QVChunk::SetTextProperty(QVExecContext& context, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& x_value)
{
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolvePropertyObject(context, object, part_id)) {
        QVExecValueRelease(x_value);
        return false;
    }
    QVObjectHandle held(object);
    if (!object->SetProp(context, part_id, property, key, effective, x_value)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    if (held.IsValid()) object->MarkStackEdited(property);
    return !context.HasError();
}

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
    QVValueRelease(set);
    if (!stored) {
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        return false;
    }
    if (held.IsValid()) object->MarkStackEdited(kQVPropertyCustom);
    return true;
}
