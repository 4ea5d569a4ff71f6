// Custom property sets: named arrays of script-defined properties attached
// to an object, in a list whose first entry is the current set (the empty
// name is the default set). Also their stack-file layouts: tag-24 records
// after the object from version 7000, and the older flat and nested forms.
#pragma once

#include "QVByteStream.h"

#include "QVBase.h"

#include <stddef.h>
#include <stdint.h>

class QVExecContext;
class QVObject;
class QVObjectInputStream;
class QVObjectOutputStream;

// The tag of the record that holds one property set after an object's record.
constexpr uint8_t kQVPropertySetRecordTag = 24;

class QVPropertySet {
public:
    ~QVPropertySet();

    QVPropertySet* GetNext() const { return m_next; }
    QVPropertySet*& NextSlot() { return m_next; }
    QVNameRef GetName() const { return m_name; }
    void SetNameValue(QVNameRef name);
    // The array, or null (which reads as the empty array).
    QVArrayRef GetProperties() const { return m_properties; }

    bool Clone(QVPropertySet*& r_set) const;
    // The property names joined by line feeds ("customkeys").
    bool ListKeys(QVStringRef& r_string) const;
    void Clear();
    // One entry per line of the text: the old value where there was one,
    // else the empty string.
    bool SetKeys(QVStringRef text);
    // A copy of the array ("customproperties").
    bool CopyProperties(QVArrayRef& r_array) const;
    bool SetProperties(QVArrayRef array);
    // Keys compare caselessly unless the context compares case-sensitively.
    bool Fetch(QVExecContext& context, QVNameRef key, QVValueRef& r_value) const;
    bool Store(QVExecContext& context, QVNameRef key, QVValueRef value);

    // Serialisation: the array as a tagged value, in the flat legacy form,
    // or in the nested form.
    QVStreamStatus WriteTagged(QVByteStream* stream) const;
    QVStreamStatus ReadTagged(QVByteStream* stream);
    QVStreamStatus WriteLegacy(QVByteStream* stream) const;
    QVStreamStatus ReadLegacy(QVByteStream* stream);
    QVStreamStatus WriteNested(QVObjectOutputStream& stream) const;
    QVStreamStatus ReadNested(QVObjectInputStream& stream);
    uint32_t MeasureNested() const;
    bool HasNestedArray() const;
    // The array, or the empty array.
    QVArrayRef PeekProperties() const;
    // The array retained, created when needed; false when memory runs out.
    bool CopyOrCreateProperties(QVArrayRef& r_array);

    // The object whose index of sets by name holds this set, or null.
    const QVObject* GetIndexOwner() const { return m_indexOwner; }
    void SetIndexOwner(const QVObject* owner) { m_indexOwner = owner; }

private:
    friend bool QVPropertySetCreate(QVNameRef, QVPropertySet*&);
    friend bool QVPropertySetCreateTakingName(QVNameRef, QVPropertySet*&);
    QVPropertySet() = default;
    bool EnsureProperties();

    QVPropertySet* m_next { nullptr };
    QVNameRef m_name { nullptr };
    QVArrayRef m_properties { nullptr };
    const QVObject* m_indexOwner { nullptr };
};

// An object with many sets finds them by name through an index of its own
// (kept beside the object): the sets leave it as they go or are renamed,
// and code that adds sets to the object's list other than by name drops
// the index, which the next look-up by name makes again.
void QVPropertySetIndexAdd(const QVObject* owner, QVPropertySet* set);
void QVPropertySetIndexDrop(const QVObject* owner);
// How many objects have an index now: while none has, an object's deletion
// has none to drop.
extern size_t g_propertySetIndexedObjects;
inline bool QVPropertySetIndexesExist()
{
    return g_propertySetIndexedObjects != 0;
}

// A new set with the name retained.
bool QVPropertySetCreate(QVNameRef name, QVPropertySet*& r_set);
// A new set that takes over the name's reference (released on failure).
bool QVPropertySetCreateTakingName(QVNameRef name, QVPropertySet*& r_set);
// Releases the set and every set after it.
void QVPropertySetFreeList(QVPropertySet* list);

// Sizes and layout of the sets in a record before version 7000: the
// extension-block section holding the sets' array values.
uint32_t QVPropertySetsMeasureNestedSection(const QVPropertySet* list);
bool QVPropertySetsNeedNestedSection(const QVPropertySet* list);
QVStreamStatus QVPropertySetsWriteNestedSection(
    const QVPropertySet* list, QVObjectOutputStream& stream);
QVStreamStatus QVPropertySetsReadNestedSection(QVPropertySet*& x_list, QVObjectInputStream& stream);
// The default set's properties in the flat form inside the record.
QVStreamStatus QVPropertySetsWriteDefaultLegacy(const QVPropertySet* list, QVByteStream* stream);
QVStreamStatus QVPropertySetsReadDefaultLegacy(QVPropertySet*& x_list, QVByteStream* stream);
