// Custom property sets, the object's set list, and their stack-file
// layouts.

#include "QVPropertySet.h"

#include "QVAutoValue.h"
#include "QVObject.h"
#include "QVObjectStream.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"
#include "QVValueUtil.h"

#include "QVExecContext.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <new>
#include <unordered_map>

namespace {

// The options carry a caseless bit, so case sensitivity is the absence of that bit.
bool IsCaseSensitive(QVExecContext& context)
{
    return (context.GetStringOptions() & kQVStringCompareCaseless) == 0;
}

// Gives null only for an empty list, which callers must treat as "link at the head".
QVPropertySet* LastOf(QVPropertySet* list)
{
    while (list != nullptr && list->GetNext() != nullptr)
        list = list->GetNext();
    return list;
}

// The set with the empty name; null when there is none.
const QVPropertySet* FindDefault(const QVPropertySet* list)
{
    for (; list != nullptr; list = list->GetNext())
        if (QVNameIsEmpty(list->GetName())) return list;
    return nullptr;
}

} // namespace

namespace {

// Objects' indexes of their sets by the caseless hash of the set's name:
// the first set of each name in the object's list.
// Never destroyed: a set may go after static destruction has begun.
using SetIndexes
    = std::unordered_map<const QVObject*, std::unordered_multimap<uint32_t, QVPropertySet*>>;
// The outer key is the object's address, so an index must be dropped before its object goes;
// otherwise a later object at the same address would find the old object's sets. The inner map is
// a multimap because different names can share a hash, so every hit still needs a name comparison.
SetIndexes& s_setIndexes = *new SetIndexes;

// Told whenever an object's index is made or dropped.
void CountIndexedObjects()
{
    // The published count and the deletion watch both follow the map's size, so this has to run
    // after each insertion or removal of an object's index. The watch is on only while at least
    // one object is indexed.
    g_propertySetIndexedObjects = s_setIndexes.size();
    QVObjectSetDeletionWatch(
        kQVObjectDeletionWatchPropertySetIndexes, g_propertySetIndexedObjects != 0);
}
// Shorter lists are walked.
constexpr uint32_t kIndexedListLength = 32;

// Hashing without case matches the caseless name comparison used in look-ups: "Prefs" and "prefs"
// must land under the same hash or the index would miss one of them.
uint32_t NameHash(QVNameRef name)
{
    return QVStringHash(QVNameGetString(name), kQVStringCompareCaseless);
}

// Takes the set out of its owner's index.
void Unindex(QVPropertySet& set)
{
    // The back pointer makes this cheap for a set that is in no index, and it is cleared first so
    // that the set counts as unindexed however the search below ends.
    const QVObject* owner = set.GetIndexOwner();
    if (owner == nullptr) return;
    set.SetIndexOwner(nullptr);
    auto index = s_setIndexes.find(owner);
    if (index == s_setIndexes.end()) return;
    // The set is found by identity within its hash range, since other names may share the hash.
    // The hash comes from the set's present name, so the name must still be the one it was indexed
    // under.
    auto range = index->second.equal_range(NameHash(set.GetName()));
    for (auto at = range.first; at != range.second; ++at)
        if (at->second == &set) {
            index->second.erase(at);
            break;
        }
    // An index left without sets is removed whole, which keeps the count of indexed objects exact.
    if (!index->second.empty()) return;
    s_setIndexes.erase(index);
    CountIndexedObjects();
}

} // namespace

size_t g_propertySetIndexedObjects = 0;

// Does nothing when the object has no index yet: the index is made by a look-up, which then picks
// up this set by walking the list. The caller makes sure no earlier set has the same name.
void QVPropertySetIndexAdd(const QVObject* owner, QVPropertySet* set)
{
    if (set == nullptr || set->GetIndexOwner() != nullptr) return;
    auto index = s_setIndexes.find(owner);
    if (index == s_setIndexes.end()) return;
    index->second.emplace(NameHash(set->GetName()), set);
    set->SetIndexOwner(owner);
}

void QVPropertySetIndexDrop(const QVObject* owner)
{
    // Every object's deletion comes here, and few objects are indexed.
    if (s_setIndexes.empty()) return;
    auto index = s_setIndexes.find(owner);
    if (index == s_setIndexes.end()) return;
    // The back pointers must be cleared along with the index. A set that kept its owner would be
    // passed over when the index is made again, and look-ups by name would then miss it.
    for (auto& entry : index->second)
        entry.second->SetIndexOwner(nullptr);
    s_setIndexes.erase(index);
    CountIndexedObjects();
}

bool QVPropertySetCreate(QVNameRef name, QVPropertySet*& r_set)
{
    // The creator below consumes one reference on success and on failure alike, so this retain
    // leaves the caller's own reference untouched.
    QVValueRetain(name);
    return QVPropertySetCreateTakingName(name, r_set);
}

bool QVPropertySetCreateTakingName(QVNameRef name, QVPropertySet*& r_set)
{
    auto* set = new (std::nothrow) QVPropertySet;
    if (set == nullptr) {
        // The reference is given up here too, so the caller must not release the name after a
        // failure.
        QVValueRelease(name);
        return false;
    }
    set->m_name = name;
    r_set = set;
    return true;
}

void QVPropertySetFreeList(QVPropertySet* list)
{
    while (list != nullptr) {
        // The next pointer is read before the delete, which destroys the entry holding it.
        QVPropertySet* next = list->GetNext();
        delete list;
        list = next;
    }
}

QVPropertySet::~QVPropertySet()
{
    // This comes before the name is released, because finding the index entry hashes the name.
    Unindex(*this);
    if (m_name != nullptr) QVValueRelease(m_name);
    if (m_properties != nullptr) QVValueRelease(m_properties);
}

void QVPropertySet::SetNameValue(QVNameRef name)
{
    // Under another name the set is in another place of the index: the
    // whole index goes, and is made again when next used.
    if (m_indexOwner != nullptr) QVPropertySetIndexDrop(m_indexOwner);
    // Retaining the new name before releasing the old one keeps it alive when both are the same
    // name.
    QVValueRetain(name);
    if (m_name != nullptr) QVValueRelease(m_name);
    m_name = name;
}

// The array is made on first need; until then a null array stands for an empty one.
bool QVPropertySet::EnsureProperties()
{
    if (m_properties != nullptr) return true;
    return QVArrayCreateMutable(&m_properties);
}

// The copy has its own array, and is neither linked into a list nor entered in an index. On
// failure r_set is left unset and the half-made copy is deleted, name included.
bool QVPropertySet::Clone(QVPropertySet*& r_set) const
{
    QVPropertySet* set;
    if (!QVPropertySetCreate(m_name, set)) return false;
    if (m_properties != nullptr && !QVArrayMutableCopy(m_properties, &set->m_properties)) {
        delete set;
        return false;
    }
    r_set = set;
    return true;
}

bool QVPropertySet::ListKeys(QVStringRef& r_string) const
{
    QVStringRef keys;
    if (!QVStringCreateMutable(0, &keys)) return false;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    bool first = true;
    // A missing array skips the loop and gives an empty string. The line feed goes before every
    // key but the first, so keys a and b give "a", line feed, "b" with none at the end.
    while (m_properties != nullptr && QVArrayIterate(m_properties, &iterator, &key, &value)) {
        if ((!first && !QVStringAppendChar(keys, u'\n'))
            || !QVStringAppend(keys, QVNameGetString(key))) {
            QVValueRelease(keys);
            return false;
        }
        first = false;
    }
    r_string = keys;
    return true;
}

void QVPropertySet::Clear()
{
    if (m_properties != nullptr) QVValueRelease(m_properties);
    m_properties = nullptr;
}

// Builds the new array beside the old one and swaps at the end, so a failure on the way leaves the
// properties as they were. With a = 1 and b = 2, the lines "b", "" and "c" give b = 2 and c =
// empty: the blank line is skipped and a is dropped.
bool QVPropertySet::SetKeys(QVStringRef text)
{
    QVAutoProperList lines;
    if (!QVStringSplitByDelimiter(text, QVSTR("\n"), kQVStringCompareExact, lines.Out()))
        return false;
    QVAutoArray properties;
    if (!QVArrayCreateMutable(properties.Out())) return false;
    uint32_t count = QVProperListGetLength(lines);
    for (uint32_t index = 0; index < count; index++) {
        auto line = static_cast<QVStringRef>(QVProperListFetchElementAtIndex(lines, index));
        if (QVStringGetLength(line) == 0) continue;
        QVAutoName key;
        if (!QVNameCreate(line, key.Out())) return false;
        QVValueRef value = nullptr;
        // Old values are looked up without regard to case, whatever the script's setting, so a
        // line "B" keeps the value stored under "b". A repeated line stores the same value again.
        if (m_properties == nullptr || !QVArrayFetchValue(m_properties, false, key, &value))
            value = kQVEmptyString;
        if (!QVArrayStoreValue(properties, false, key, value)) return false;
    }
    // The old array can go only now, since the loop above fetches values from it.
    Clear();
    m_properties = properties.Take();
    return true;
}

bool QVPropertySet::CopyProperties(QVArrayRef& r_array) const
{
    if (m_properties == nullptr) {
        // The shared empty array is retained, so the caller releases the result the same way in
        // both cases.
        r_array = static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray));
        return true;
    }
    return QVArrayCopy(m_properties, &r_array);
}

bool QVPropertySet::SetProperties(QVArrayRef array)
{
    QVArrayRef copy;
    // Copying before clearing keeps the old properties when the copy fails, and also allows the
    // set's own array to be passed in.
    if (!QVArrayMutableCopy(array, &copy)) return false;
    Clear();
    m_properties = copy;
    return true;
}

bool QVPropertySet::Fetch(QVExecContext& context, QVNameRef key, QVValueRef& r_value) const
{
    // With no array there is nothing to find, and r_value is left untouched.
    if (m_properties == nullptr) return false;
    return QVArrayFetchValue(m_properties, IsCaseSensitive(context), key, &r_value);
}

// Creates the array if needed, so a failed store can still leave the set with an empty array in
// place of null.
bool QVPropertySet::Store(QVExecContext& context, QVNameRef key, QVValueRef value)
{
    if (!EnsureProperties()) return false;
    return QVArrayStoreValue(m_properties, IsCaseSensitive(context), key, value);
}

QVArrayRef QVPropertySet::PeekProperties() const
{
    // No reference is added, so the result is good only while the set keeps this array; Clear and
    // the functions that replace the array end that.
    return m_properties != nullptr ? m_properties : kQVEmptyArray;
}

bool QVPropertySet::CopyOrCreateProperties(QVArrayRef& r_array)
{
    if (!EnsureProperties()) return false;
    // This is the set's own mutable array and not a copy: changes made through it show in the set
    // until the set's array is cleared or replaced.
    r_array = static_cast<QVArrayRef>(QVValueRetain(m_properties));
    return true;
}

QVStreamStatus QVPropertySet::WriteTagged(QVByteStream* stream) const
{
    return QVByteStreamWriteValue(PeekProperties(), stream);
}

QVStreamStatus QVPropertySet::ReadTagged(QVByteStream* stream)
{
    QVValueRef value;
    QV_TRY_STREAM(QVByteStreamReadValue(value, stream));
    QVArrayRef array = nullptr;
    // Any value other than an array fails the read. The old properties are replaced only once the
    // new mutable array is in hand.
    bool done = QVValueIsArray(value)
        && QVArrayMutableCopyAndRelease(static_cast<QVArrayRef>(value), &array);
    if (!done) {
        if (!QVValueIsArray(value)) QVValueRelease(value);
        return kQVStreamStatusError;
    }
    Clear();
    m_properties = array;
    return kQVStreamStatusNormal;
}

QVStreamStatus QVPropertySet::WriteLegacy(QVByteStream* stream) const
{
    return QVUtilArrayWriteLegacy(PeekProperties(), stream);
}

QVStreamStatus QVPropertySet::ReadLegacy(QVByteStream* stream)
{
    // The reader fills an existing array, so one must be there first. The array is not cleared
    // here, unlike in ReadTagged, which replaces it.
    if (!EnsureProperties()) return kQVStreamStatusError;
    return QVUtilArrayReadLegacy(m_properties, stream);
}

QVStreamStatus QVPropertySet::WriteNested(QVObjectOutputStream& stream) const
{
    return QVUtilArrayWriteNested(PeekProperties(), true, stream);
}

QVStreamStatus QVPropertySet::ReadNested(QVObjectInputStream& stream)
{
    if (!EnsureProperties()) return kQVStreamStatusError;
    return QVUtilArrayReadNested(m_properties, stream);
}

uint32_t QVPropertySet::MeasureNested() const
{
    // The flag must be the one WriteNested passes, or the measured size and the written bytes
    // could differ.
    return QVUtilArrayMeasureNested(PeekProperties(), true);
}

bool QVPropertySet::HasNestedArray() const
{
    return m_properties != nullptr && QVUtilArrayHasNestedArray(m_properties);
}

// The sets that the nested section numbers: 1 the default set, then 2, 3,
// ... the named sets in list order.
namespace {

// Named sets start at 2 even when there is no default set. For a list of A, the default set and B,
// the calls are 1 for the default, 2 for A and 3 for B, so the numbers are not list positions
// here.
template<typename Function> void ForEachNumbered(const QVPropertySet* list, Function function)
{
    const QVPropertySet* default_set = FindDefault(list);
    if (default_set != nullptr) function(1u, default_set);
    uint32_t number = 2;
    for (const QVPropertySet* set = list; set != nullptr; set = set->GetNext())
        if (!QVNameIsEmpty(set->GetName())) function(number++, set);
}

} // namespace

bool QVPropertySetsNeedNestedSection(const QVPropertySet* list)
{
    for (; list != nullptr; list = list->GetNext())
        if (list->HasNestedArray()) return true;
    return false;
}

uint32_t QVPropertySetsMeasureNestedSection(const QVPropertySet* list)
{
    // The first 4 bytes are the closing zero; each set written adds 4 for its number. Two sets
    // whose arrays measure 20 and 30 give 4 + 24 + 34 = 62. The condition must stay the same as in
    // the writer.
    uint32_t size = 4;
    ForEachNumbered(list, [&](uint32_t, const QVPropertySet* set) {
        if (set->HasNestedArray()) size += 4 + set->MeasureNested();
    });
    return size;
}

QVStreamStatus QVPropertySetsWriteNestedSection(
    const QVPropertySet* list, QVObjectOutputStream& stream)
{
    QVStreamStatus status = kQVStreamStatusNormal;
    ForEachNumbered(list, [&](uint32_t number, const QVPropertySet* set) {
        // The walk cannot be stopped from inside, so after a failure the remaining calls do
        // nothing and the first bad status is kept. A set without nested arrays is skipped but
        // still uses up its number, so gaps are normal.
        if (status != kQVStreamStatusNormal || !set->HasNestedArray()) return;
        status = stream.WriteUInt32(number);
        if (status == kQVStreamStatusNormal) status = set->WriteNested(stream);
    });
    if (status != kQVStreamStatusNormal) return status;
    // No set is numbered 0, so a zero can mark the end of the section.
    return stream.WriteUInt32(0);
}

QVStreamStatus QVPropertySetsReadNestedSection(QVPropertySet*& x_list, QVObjectInputStream& stream)
{
    // Each set a number names beyond those the list has is made empty here
    // and given its name and properties by a set record later in the file,
    // so every set the section made so far needs at least a record's tag and
    // name length still to come: damaged numbers asking for more, alone or
    // together, fail the record instead of making that many sets. A stream
    // whose length is only declared (an inflating one) cannot vouch for it,
    // so the sets one section makes are also bounded outright, far beyond
    // what any object holds.
    constexpr uint64_t kMinimalSetRecord = 3;
    // This cap also keeps the arithmetic in bounds: the product with the record size is worked out
    // only when the running total is no more than 2^20.
    constexpr uint64_t kMostSetsMade = uint64_t { 1 } << 20;
    uint64_t made = 0;
    uint64_t length = 0;
    QVPropertySet** tail = &x_list;
    // Afterwards tail points at the empty link at the end of the list, or at x_list itself when
    // the list is empty, so appending needs no special case.
    while (*tail != nullptr) {
        tail = &(*tail)->NextSlot();
        length++;
    }
    // Where the last number's walk ended: numbers come in ascending order,
    // so each walk goes on from the last instead of from the first entry.
    QVPropertySet* cursor = nullptr;
    uint32_t cursor_position = 0;
    for (;;) {
        uint32_t number;
        QV_TRY_STREAM(stream.ReadUInt32(number));
        if (number == 0) return kQVStreamStatusNormal;
        if (number > length) {
            // Entries with the empty name are appended until the number is
            // reached.
            made += number - length;
            // With one set in the list, number 4 asks for three more, so at least 3 * 3 = 9 bytes
            // must remain. The total runs over the whole section, and the check comes before
            // anything is made.
            if (made > kMostSetsMade || made * kMinimalSetRecord > stream.CountRemaining(true))
                return kQVStreamStatusError;
            while (length < number) {
                QVPropertySet* empty;
                // Sets appended before a failure stay linked in x_list, so whoever owns the list
                // frees them.
                if (!QVPropertySetCreate(kQVEmptyName, empty)) return kQVStreamStatusError;
                *tail = empty;
                tail = &empty->NextSlot();
                length++;
                cursor = empty;
                cursor_position = uint32_t(length);
            }
        } else {
            // A number below the cursor breaks the ascending order; the links go one way only, so
            // the walk starts again at the first entry. An equal number reuses the cursor as it
            // is.
            if (cursor == nullptr || number < cursor_position) {
                cursor = x_list;
                cursor_position = 1;
            }
            while (cursor_position < number) {
                cursor = cursor->GetNext();
                cursor_position++;
            }
        }
        // The cursor cannot be null here: the number is at least 1, and the list now has at least
        // that many entries.
        QV_TRY_STREAM(cursor->ReadNested(stream));
    }
}

QVStreamStatus QVPropertySetsWriteDefaultLegacy(const QVPropertySet* list, QVByteStream* stream)
{
    // The default set may sit anywhere in the list. When there is none an empty array is written,
    // so the record still has its default-set part.
    const QVPropertySet* set = FindDefault(list);
    return QVUtilArrayWriteLegacy(set != nullptr ? set->PeekProperties() : kQVEmptyArray, stream);
}

QVStreamStatus QVPropertySetsReadDefaultLegacy(QVPropertySet*& x_list, QVByteStream* stream)
{
    if (x_list == nullptr && !QVPropertySetCreate(kQVEmptyName, x_list))
        return kQVStreamStatusError;
    // The properties go to the first entry whatever its name, since in these versions the default
    // set is read first and the named ones follow it.
    return x_list->ReadLegacy(stream);
}

// The object's list of sets.

QVNameRef QVObject::GetPropertySetName() const
{
    // The first entry is the current set; an object without sets reports the default set's empty
    // name.
    return m_propertySets != nullptr ? m_propertySets->GetName() : kQVEmptyName;
}

bool QVObject::FindPropertySet(
    QVNameRef name, bool empty_means_current, QVPropertySet*& r_set) const
{
    // With the flag, an empty name picks the head of the list, which may well be a named set.
    // Without it, an empty name is searched for like any other and finds the default set.
    if (empty_means_current && QVNameIsEmpty(name)) {
        r_set = m_propertySets;
        return r_set != nullptr;
    }
    // Few objects hold enough sets to be indexed: while none is, a lookup
    // pays no hash-table search.
    auto index = s_setIndexes.empty() ? s_setIndexes.end() : s_setIndexes.find(this);
    if (index != s_setIndexes.end()) {
        auto range = index->second.equal_range(NameHash(name));
        for (auto at = range.first; at != range.second; ++at)
            if (QVNameIsEqualToCaseless(at->second->GetName(), name)) {
                r_set = at->second;
                return true;
            }
        // The index holds the first set of each name, so a miss here is final and the list need
        // not be walked.
        return false;
    }
    uint32_t length = 0;
    for (QVPropertySet* set = m_propertySets; set != nullptr; set = set->GetNext(), ++length)
        if (QVNameIsEqualToCaseless(set->GetName(), name)) {
            r_set = set;
            return true;
        }
    // A long list is indexed once: the first set of each name.
    if (length >= kIndexedListLength) {
        try {
            auto& made = s_setIndexes[this];
            CountIndexedObjects();
            for (QVPropertySet* set = m_propertySets; set != nullptr; set = set->GetNext()) {
                uint32_t hash = NameHash(set->GetName());
                bool seen = false;
                auto range = made.equal_range(hash);
                for (auto at = range.first; at != range.second && !seen; ++at)
                    seen = QVNameIsEqualToCaseless(at->second->GetName(), set->GetName());
                // Of several sets with one name only the first is entered, which is the one a walk
                // of the list would find.
                if (seen || set->GetIndexOwner() != nullptr) continue;
                made.emplace(hash, set);
                set->SetIndexOwner(this);
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory costs only the speed: the partial index is removed, since a
            // miss in it would wrongly be taken as final, and the walk has already settled the
            // answer.
            QVPropertySetIndexDrop(this);
        }
    }
    return false;
}

bool QVObject::EnsurePropertySet(QVNameRef name, bool empty_means_current, QVPropertySet*& r_set)
{
    // With a head entry guaranteed, the new set can be linked after it. This default set stays
    // even if creating the named set fails later.
    if (m_propertySets == nullptr && !QVPropertySetCreate(kQVEmptyName, m_propertySets))
        return false;
    if (FindPropertySet(name, empty_means_current, r_set)) return true;
    QVPropertySet* set;
    if (!QVPropertySetCreate(name, set)) return false;
    // The new set goes second so that the current set stays current: adding C to A, B gives A, C,
    // B.
    set->NextSlot() = m_propertySets->GetNext();
    m_propertySets->NextSlot() = set;
    // The look-up has just shown that no set has this name, so the new one is rightly the first of
    // its name in the index.
    QVPropertySetIndexAdd(this, set);
    r_set = set;
    return true;
}

bool QVObject::CopyPropertySets(QVPropertySet*& r_list) const
{
    QVPropertySet* list = nullptr;
    // Link is the slot the next copy goes into, which keeps the order and so the current set. A
    // failed clone leaves that slot null, so the partial list can be freed as it stands.
    QVPropertySet** link = &list;
    for (QVPropertySet* set = m_propertySets; set != nullptr; set = set->GetNext()) {
        if (!set->Clone(*link)) {
            QVPropertySetFreeList(list);
            r_list = nullptr;
            return false;
        }
        link = &(*link)->NextSlot();
    }
    r_list = list;
    return true;
}

void QVObject::FreePropertySets()
{
    // Dropping the index first clears every back pointer at once, so the deletes that follow have
    // no index entries to search for.
    QVPropertySetIndexDrop(this);
    QVPropertySetFreeList(m_propertySets);
    m_propertySets = nullptr;
}

QVStreamStatus QVObject::SavePropertySets(QVByteStream* stream, uint32_t version) const
{
    bool is_7000 = version >= kQVStackFileVersion7000;
    for (QVPropertySet* set = m_propertySets; set != nullptr; set = set->GetNext()) {
        // Before 7000 the default set lives inside the record.
        if (!is_7000 && QVNameIsEmpty(set->GetName())) continue;
        QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVPropertySetRecordTag, stream));
        QV_TRY_STREAM(QVByteStreamWriteName(set->GetName(), stream, is_7000));
        // Name and array both follow the version, and loading must make the same choice. From 7000
        // the default set gets a record like the others, so the list order, and with it the
        // current set, is kept.
        QV_TRY_STREAM(is_7000 ? set->WriteTagged(stream) : set->WriteLegacy(stream));
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVObject::LoadPropertySets(QVRecordReader& reader, uint32_t version)
{
    if (reader.NextIsNotTag(kQVPropertySetRecordTag)) return kQVStreamStatusNormal;
    return reader.WithStream([&](QVByteStream* from) { return LoadPropertySets(from, version); });
}

QVStreamStatus QVObject::LoadPropertySets(QVByteStream* stream, uint32_t version)
{
    // Loading links and renames sets directly, which the index would not notice.
    QVPropertySetIndexDrop(this);
    // Most objects have no set.
    if (QVRecordReader::NextIsNot(stream, kQVPropertySetRecordTag)) return kQVStreamStatusNormal;
    bool is_7000 = version >= kQVStackFileVersion7000;
    QVPropertySet* last = is_7000 ? LastOf(m_propertySets) : nullptr;
    // Before 7000 the records after the object reuse the entries after the
    // current position (the default set read from the record comes first).
    QVPropertySet* position = is_7000 ? nullptr : m_propertySets;
    // Each set is linked into the list before its properties are read, so when that read fails the
    // set still has an owner and is not lost.
    auto read_set = [&](QVByteStream* stream) -> QVStreamStatus {
        QVNameRef name;
        QV_TRY_STREAM(QVByteStreamReadName(name, stream, is_7000));
        QVPropertySet* set;
        if (is_7000) {
            if (!QVPropertySetCreateTakingName(name, set)) return kQVStreamStatusError;
            if (last == nullptr)
                m_propertySets = set;
            else
                last->NextSlot() = set;
            last = set;
            QV_TRY_STREAM(set->ReadTagged(stream));
        } else {
            // If the nested section left the default set and two empty entries, the first record
            // names and fills the second entry and the next record the third. Only when the
            // entries run out is a new set made.
            QVPropertySet* next = position != nullptr ? position->GetNext() : m_propertySets;
            if (next != nullptr) {
                next->SetNameValue(name);
                // SetNameValue takes a reference of its own, so the one from reading the name is
                // released here; the other branches hand theirs to the new set.
                QVValueRelease(name);
                set = next;
            } else {
                if (!QVPropertySetCreateTakingName(name, set)) return kQVStreamStatusError;
                if (position == nullptr)
                    m_propertySets = set;
                else
                    position->NextSlot() = set;
            }
            position = set;
            QV_TRY_STREAM(set->ReadLegacy(stream));
        }
        return kQVStreamStatusNormal;
    };
    QVRecordReader reader(stream);
    for (;;) {
        uint8_t tag;
        QV_TRY_STREAM(reader.ReadUInt8(tag));
        // The first other tag ends the run of property sets and is stepped back over, so that the
        // caller can read it again.
        if (tag != kQVPropertySetRecordTag) return reader.StepBack();
        QV_TRY_STREAM(reader.WithStream(read_set));
    }
}
