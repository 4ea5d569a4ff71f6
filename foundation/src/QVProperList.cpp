// Proper lists: sequences of values in one element array, copied on write
// like arrays, with searching, sorting and conversions to arrays and to C
// arrays of foreign values.

#include "QVValueInternal.h"

#include "QVCopyOnWriteInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

// Keeps reference-counted values in one array and lets mutable lists share the storage of
// immutable ones until they change. A mutable list is either direct, owning its elements, or
// indirect, showing those of an immutable target. Functions that read elements go through Resolve
// to find the real array, and functions that change a list go through MakeDirect to get an array
// of their own first. Copying is left to the copy-on-write templates, which reach back through
// ProperListTraits to freeze a list or create a view. Inserted values gain a reference, while
// fetched ones are lent.
QVProperListRef kQVEmptyProperList = nullptr;

// Flags: bit 0 mutable, bit 1 indirect (this mutable list shows the elements
// of another, immutable list).
struct QVProperList {
    QVValue header;
    // The indirect flag tells which member is valid. They share storage, so writing one destroys
    // the other, and a pointer still needed has to be saved first.
    union {
        QVValueRef* elements;
        QVProperList* target;
    };
    uint32_t length; // kept, unchanged, while indirect
};

namespace {

constexpr uint32_t kFlagMutable = 1u << 0;
constexpr uint32_t kFlagIndirect = 1u << 1;

using List = QVProperList;

bool IsMutable(const List* list)
{
    return (list->header.flags & kFlagMutable) != 0;
}

bool IsIndirect(const List* list)
{
    return (list->header.flags & kFlagIndirect) != 0;
}

// Follows a single step, so a target must itself be direct. The result is for reading, as other
// lists may show the same elements.
const List* Resolve(const List* list)
{
    return IsIndirect(list) ? list->target : list;
}

List* Unwrap(QVProperListRef list)
{
    return static_cast<List*>(list);
}

struct ElementRange {
    uint32_t start;
    uint32_t count;
};

// The end is computed in 64 bits, so a count of UINT32_MAX can stand for the rest of the list:
// with length 5 and start 2 it gives start 2, count 3. A start past the end gives an empty range.
ElementRange Clamp(uint32_t length, uint32_t start, uint32_t count)
{
    start = std::min(start, length);
    uint64_t end = std::min<uint64_t>(uint64_t(start) + count, length);
    return { start, uint32_t(end - start) };
}

// Sets neither the elements nor the length, and QVProperListCreateMutable does not either, so an
// empty list relies on QVValueAllocate handing out cleared fields.
bool Allocate(uint32_t flags, List** r_list)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeProperList, sizeof(List), &block)) return false;
    List* list = static_cast<List*>(block);
    list->header.flags |= flags;
    *r_list = list;
    return true;
}

// Sets the element array to exactly length entries; new entries are zero.
bool ResizeElements(List* list, uint32_t length)
{
    if (length == 0) {
        QVMemoryDeleteArray(list->elements);
        list->elements = nullptr;
        list->length = 0;
        return true;
    }
    void* block = list->elements;
    size_t count = list->elements == nullptr ? 0 : list->length;
    // On failure the list keeps its old array and length.
    if (!QVMemoryResizeArray(length, sizeof(QVValueRef), &block, &count)) return false;
    list->elements = static_cast<QVValueRef*>(block);
    list->length = length;
    return true;
}

// Gives an indirect list an element array of its own before it changes.
bool MakeDirect(List* list)
{
    if (!IsIndirect(list)) return true;
    // Saved in a local, because storing the elements below overwrites the target in the union.
    List* target = list->target;
    uint32_t length = target->length;
    QVValueRef* elements = nullptr;
    // The array moves over without a change to the elements' reference counts. The target is
    // emptied so that destroying it does not release elements that now belong to this list.
    if (QVCopyOnWriteCanTakeOver(target)) {
        elements = target->elements;
        target->elements = nullptr;
        target->length = 0;
    } else if (length != 0) {
        void* block;
        // Nothing has changed yet, so after a failure the list is still a valid view.
        if (!QVMemoryNewPointerArray(length, &block)) return false;
        elements = static_cast<QVValueRef*>(block);
        for (uint32_t i = 0; i < length; ++i)
            elements[i] = QVValueRetain(target->elements[i]);
    }
    list->header.flags &= ~kFlagIndirect;
    list->elements = elements;
    list->length = length;
    // Comes last, since dropping the target may destroy it, and its elements are read and retained
    // above.
    QVValueRelease(target);
    return true;
}

// Replaces every element of a direct list by its immutable copy.
bool MakeElementsImmutable(List* list)
{
    for (uint32_t i = 0; i < list->length; ++i) {
        // The element's reference passes to the copy; a failed copy leaves it.
        QVValueRef copy;
        // A failure midway leaves a valid list in which the earlier elements are already
        // immutable.
        if (!QVValueCopyDispatch(list->elements[i], true, &copy)) return false;
        list->elements[i] = copy;
    }
    return true;
}

// Moves the elements of a direct mutable list into a new immutable list and
// makes the mutable list an indirect view of it. The result is lent.
bool Freeze(List* list, List** r_frozen)
{
    // Both steps that can fail come before the array is handed over, so after a failure the list
    // is still direct and owns its elements.
    if (!MakeElementsImmutable(list)) return false;
    List* frozen;
    if (!Allocate(0, &frozen)) return false;
    frozen->elements = list->elements;
    frozen->length = list->length;
    // Overwrites the elements pointer, which frozen owns by now. The list takes the one reference
    // to frozen, and its own length stays as it is.
    list->target = frozen;
    list->header.flags |= kFlagIndirect;
    *r_frozen = frozen;
    return true;
}

// The target must be direct and immutable, because Resolve goes no further than one step and
// MakeDirect reads the target's elements directly.
bool CreateIndirect(List* target, List** r_copy)
{
    List* copy;
    if (!Allocate(kFlagMutable | kFlagIndirect, &copy)) return false;
    copy->target = static_cast<List*>(QVValueRetain(target));
    copy->length = target->length;
    *r_copy = copy;
    return true;
}

// Gives the copy-on-write templates access to this list type. Several members share their names
// with the functions outside; the leading :: keeps them from calling themselves.
struct ProperListTraits {
    static constexpr uint32_t kFlagMutable = ::kFlagMutable;
    static bool IsIndirect(const List* list) { return ::IsIndirect(list); }
    static List* Target(const List* list) { return list->target; }
    static bool Freeze(List* list, List** r_frozen) { return ::Freeze(list, r_frozen); }
    static bool MakeImmutableInPlace(List* list) { return MakeElementsImmutable(list); }
    static bool CreateIndirect(List* target, List** r_copy)
    {
        return ::CreateIndirect(target, r_copy);
    }
};

// With release true, a successful copy uses up the caller's reference to list; after a failure the
// caller still holds it and must release it, as BuildImmutable does.
bool CopyList(List* list, bool release, List** r_copy)
{
    return QVCopyOnWriteCopy<ProperListTraits>(list, release, r_copy);
}

bool MutableCopyList(List* list, bool release, List** r_copy)
{
    return QVCopyOnWriteMutableCopy<ProperListTraits>(list, release, r_copy);
}

// Inserts new references to count values at index of a mutable list.
bool InsertValues(List* list, const QVValueRef* values, uint32_t count, uint32_t index)
{
    // The values must not lie in the list's own array, since resizing may move it before they are
    // read.
    if (!MakeDirect(list)) return false;
    assert(index <= list->length);
    if (count == 0) return true;
    uint32_t old_length = list->length;
    // The sum is formed in 64 bits, as it would wrap in the 32-bit length.
    if (uint64_t(old_length) + count > UINT32_MAX) return QVErrorThrowOutOfMemory();
    if (!ResizeElements(list, old_length + count)) return false;
    // Opens the gap: inserting 2 values at index 1 of a list of 4 moves 3 pointers from index 1 to
    // index 3. The ranges can overlap, which rules out memcpy.
    std::memmove(list->elements + index + count, list->elements + index,
        (old_length - index) * sizeof(QVValueRef));
    for (uint32_t i = 0; i < count; ++i)
        list->elements[index + i] = QVValueRetain(values[i]);
    return true;
}

// Takes count elements out of a mutable list; their references go to
// r_removed when given, else they are released.
bool RemoveValues(List* list, uint32_t start, uint32_t count, QVValueRef* r_removed)
{
    if (!MakeDirect(list)) return false;
    assert(uint64_t(start) + count <= list->length);
    if (count == 0) return true;
    // One removed value fits here, so no temporary array is needed for it.
    QVValueRef single;
    QVValueRef* removed = r_removed != nullptr ? r_removed : &single;
    if (r_removed == nullptr && count > 1) {
        void* block;
        // Allocated before the elements are touched, so that a failure leaves them in place.
        if (!QVMemoryNewPointerArray(count, &block)) return false;
        removed = static_cast<QVValueRef*>(block);
    }
    // The pointers move without a change to the reference counts; from here on the references
    // belong to 'removed'.
    std::memcpy(removed, list->elements + start, count * sizeof(QVValueRef));
    uint32_t old_length = list->length;
    // Closes the gap: taking 2 elements from index 1 of a list of 5 moves the last 2 pointers from
    // index 3 to index 1.
    std::memmove(list->elements + start, list->elements + start + count,
        (old_length - start - count) * sizeof(QVValueRef));
    list->length = old_length - count;
    if (list->length == 0) {
        QVMemoryDeleteArray(list->elements);
        list->elements = nullptr;
    } else {
        // Shrinking can only fail to give memory back; the list stays valid.
        void* block = list->elements;
        // The block still has its old size, so the old length is passed although list->length is
        // already reduced.
        size_t capacity = old_length;
        if (QVMemoryResizeArray(list->length, sizeof(QVValueRef), &block, &capacity))
            list->elements = static_cast<QVValueRef*>(block);
        else
            QVErrorReset();
    }
    // Released after the list has its final array and length, so it no longer holds a pointer to a
    // value being released.
    if (r_removed == nullptr) {
        for (uint32_t i = 0; i < count; ++i)
            QVValueRelease(removed[i]);
        if (removed != &single) QVMemoryDeleteArray(removed);
    }
    return true;
}

// Expects direct lists, and offset plus the needle's length must not pass the end of the list; the
// callers check that first.
bool ElementsMatch(const List* list, uint32_t offset, const List* needle)
{
    for (uint32_t i = 0; i < needle->length; ++i) {
        if (!QVValueIsEqualTo(list->elements[offset + i], needle->elements[i])) return false;
    }
    return true;
}

// Searches the clamped range for the element (or for the needle list when
// needle is given), from the front or from the back.
bool Find(const List* list, QVValueRef value, const List* needle, uint32_t start, uint32_t count,
    bool backwards, uint32_t* r_offset)
{
    // The reported offset counts from the clamped start, not from the front of the list.
    ElementRange range = Clamp(list->length, start, count);
    uint32_t width = needle != nullptr ? needle->length : 1;
    // An empty needle is not found anywhere. The second test keeps the subtraction below from
    // wrapping.
    if (width == 0 || width > range.count) return false;
    // A range of 6 and a needle of 2 leave 5 positions, offsets 0 to 4; searching backwards visits
    // them from 4 down to 0.
    uint32_t positions = range.count - width + 1;
    for (uint32_t step = 0; step < positions; ++step) {
        uint32_t offset = backwards ? positions - 1 - step : step;
        uint32_t at = range.start + offset;
        bool match = needle != nullptr ? ElementsMatch(list, at, needle)
                                       : QVValueIsEqualTo(list->elements[at], value);
        if (match) {
            *r_offset = offset;
            return true;
        }
    }
    return false;
}

// A recursive merge sort. One scratch array serves all levels, because both halves are finished
// before the merge above them writes to it.
struct MergeSort {
    QVValueRef* scratch;
    bool descending;
    QVProperListStableCompareCallback compare;
    void* context;

    // Sorts elements[0, count) in place, using scratch[0, count).
    void Sort(QVValueRef* elements, uint32_t count)
    {
        if (count < 2) return;
        uint32_t half = count / 2;
        Sort(elements, half);
        Sort(elements + half, count - half);
        // The sorted halves are copied out so that the merge can write into elements without
        // losing values still to be read. Ascending, [3, 1, 2] splits into [3] and [1, 2], and the
        // merge takes 1, 2 and then 3.
        std::memcpy(scratch, elements, count * sizeof(QVValueRef));
        uint32_t left = 0;
        uint32_t right = half;
        for (uint32_t out = 0; out < count; ++out) {
            bool take_right;
            // Used-up halves are handled before the comparison, so compare does not see an entry
            // beyond its half.
            if (left == half)
                take_right = true;
            else if (right == count)
                take_right = false;
            else {
                int order = compare(context, scratch[left], scratch[right]);
                // Equal elements keep their order in both directions.
                take_right = descending ? order < 0 : order > 0;
            }
            elements[out] = take_right ? scratch[right++] : scratch[left++];
        }
    }
};

void ProperListDestroy(QVValueRef value)
{
    List* list = static_cast<List*>(value);
    // The elements belong to the target, and the union holds no array to free here.
    if (IsIndirect(list)) {
        QVValueRelease(list->target);
        return;
    }
    // Releasing only queues nested values, so deep nesting does not recurse.
    for (uint32_t i = 0; i < list->length; ++i)
        QVValueRelease(list->elements[i]);
    QVMemoryDeleteArray(list->elements);
}

bool ProperListCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    List* copy;
    if (!CopyList(static_cast<List*>(value), release, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool ProperListEqual(QVValueRef value, QVValueRef other)
{
    return QVProperListIsEqualTo(
        static_cast<QVProperListRef>(value), static_cast<QVProperListRef>(other));
}

// Equal lists have equal lengths, so this agrees with equality and needs no look at the elements.
// Lists of the same length share one hash.
uint32_t ProperListHash(QVValueRef value)
{
    return static_cast<List*>(value)->length;
}

bool ProperListDescribe(QVValueRef value, QVStringRef* r_description)
{
    const List* list = Resolve(static_cast<List*>(value));
    if (list->length == 0) return QVStringCreateWithCString("[]", r_description);
    QVListRef elements;
    if (!QVListCreateMutableWithDelimiter(QVSTR(", "), &elements)) return false;
    for (uint32_t i = 0; i < list->length; ++i) {
        QVStringRef description;
        if (!QVValueCopyDescription(list->elements[i], &description)) {
            QVValueRelease(elements);
            return false;
        }
        bool appended = QVListAppend(elements, description);
        QVValueRelease(description);
        if (!appended) {
            QVValueRelease(elements);
            return false;
        }
    }
    QVStringRef text;
    // Success uses up the elements list; after a failure it still has to be released here.
    if (!QVListCopyAsStringAndRelease(elements, &text)) {
        QVValueRelease(elements);
        return false;
    }
    bool formatted = QVStringFormat(r_description, "[%@]", text);
    QVValueRelease(text);
    return formatted;
}

const QVValueTypeOperations kProperListOperations = {
    ProperListDestroy,
    ProperListCopy,
    ProperListEqual,
    ProperListHash,
    ProperListDescribe,
};

// Creates a mutable list, lets fill build it and makes it immutable.
template<typename Fill> bool BuildImmutable(QVProperListRef* r_list, Fill fill)
{
    QVProperListRef list;
    if (!QVProperListCreateMutable(&list)) return false;
    // A successful copy takes over the mutable list, so it is released here just when fill or the
    // copy fails.
    if (!fill(list) || !QVProperListCopyAndRelease(list, r_list)) {
        QVValueRelease(list);
        return false;
    }
    return true;
}

} // namespace

bool QVProperListInitialize()
{
    // Registered first, so that the shared empty list is created with its operations in place.
    QVValueSetTypeOperations(kQVValueTypeCodeProperList, &kProperListOperations);
    return QVProperListCreate(nullptr, 0, &kQVEmptyProperList);
}

void QVProperListFinalize()
{
    QVValueRelease(kQVEmptyProperList);
    kQVEmptyProperList = nullptr;
}

// The list retains the values and does not make immutable copies of them. With a count of 0,
// values is not read and may be null.
bool QVProperListCreate(const QVValueRef* values, uint32_t count, QVProperListRef* r_list)
{
    List* list;
    if (!Allocate(0, &list)) return false;
    if (count != 0) {
        void* block;
        if (!QVMemoryNewPointerArray(count, &block)) {
            QVValueRelease(list);
            return false;
        }
        list->elements = static_cast<QVValueRef*>(block);
        list->length = count;
        for (uint32_t i = 0; i < count; ++i)
            list->elements[i] = QVValueRetain(values[i]);
    }
    *r_list = list;
    return true;
}

// Takes over the array together with the references in it, so it must be an array that
// QVMemoryDeleteArray can free. On failure both stay with the caller, which QVProperListMap relies
// on.
bool QVProperListCreateWithBuffer(QVValueRef* values, uint32_t count, QVProperListRef* r_list)
{
    List* list;
    if (!Allocate(0, &list)) return false;
    // An empty list keeps a null array, so the buffer taken over is freed at once.
    if (count == 0)
        QVMemoryDeleteArray(values);
    else {
        list->elements = values;
        list->length = count;
    }
    *r_list = list;
    return true;
}

bool QVProperListCreateMutable(QVProperListRef* r_list)
{
    List* list;
    if (!Allocate(kFlagMutable, &list)) return false;
    *r_list = list;
    return true;
}

bool QVProperListCreateWithForeignValues(
    QVTypeInfoRef type, const void* elements, uint32_t count, QVProperListRef* r_list)
{
    const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(type);
    const uint8_t* contents = static_cast<const uint8_t*>(elements);
    return BuildImmutable(r_list, [&](QVProperListRef list) {
        for (uint32_t i = 0; i < count; ++i, contents += descriptor->size) {
            void* element = const_cast<uint8_t*>(contents);
            QVValueRef value;
            // A type with an import function gets the value that function makes; one without is
            // wrapped in a foreign value.
            bool made = descriptor->import_value != nullptr
                ? descriptor->import_value(descriptor, element, false, &value)
                : QVForeignValueCreate(type, element, reinterpret_cast<QVForeignValueRef*>(&value));
            if (!made) return false;
            bool pushed = QVProperListPushElementOntoBack(list, value);
            // The push retained the value for the list, so the reference from its creation is
            // dropped whether or not the push worked.
            QVValueRelease(value);
            if (!pushed) return false;
        }
        return true;
    });
}

// Fills one contiguous array with descriptor->size bytes per element, which the caller owns on
// success. A single element that does not convert fails the whole call and leaves the results
// unset.
bool QVProperListConvertToForeignValues(
    QVProperListRef list, QVTypeInfoRef type, void** r_elements, uint32_t* r_count)
{
    const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(type);
    const List* source = Resolve(Unwrap(list));
    void* block;
    if (!QVMemoryNewArray(source->length, descriptor->size, &block)) return false;
    uint8_t* contents = static_cast<uint8_t*>(block);
    for (uint32_t i = 0; i < source->length; ++i) {
        QVValueRef element = source->elements[i];
        QVTypeInfoRef element_type = QVValueGetTypeInfo(element);
        uint8_t* target = contents + size_t(i) * descriptor->size;
        bool converted;
        // An element converts if it already wraps a foreign value of this type, or if it has the
        // bridge type and export_value can turn it into one.
        if (QVValueTypeCodeOf(element) == kQVValueTypeCodeForeignValue
            && QVValueIsEqualTo(element_type, type)) {
            std::memcpy(target,
                QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(element)),
                descriptor->size);
            converted = true;
        } else if (descriptor->export_value != nullptr && descriptor->bridge != nullptr
            && QVValueIsEqualTo(element_type, descriptor->bridge)) {
            converted = descriptor->export_value(descriptor, element, false, target);
        } else {
            converted = false;
        }
        if (!converted) {
            QVMemoryDeleteArray(block);
            return false;
        }
    }
    *r_elements = block;
    *r_count = source->length;
    return true;
}

bool QVProperListCopy(QVProperListRef list, QVProperListRef* r_copy)
{
    return CopyList(list, false, r_copy);
}

bool QVProperListCopyAndRelease(QVProperListRef list, QVProperListRef* r_copy)
{
    return CopyList(list, true, r_copy);
}

bool QVProperListMutableCopy(QVProperListRef list, QVProperListRef* r_copy)
{
    return MutableCopyList(list, false, r_copy);
}

bool QVProperListMutableCopyAndRelease(QVProperListRef list, QVProperListRef* r_copy)
{
    return MutableCopyList(list, true, r_copy);
}

bool QVProperListIsMutable(QVProperListRef list)
{
    return IsMutable(Unwrap(list));
}

// The range is clamped, so one beyond the end gives a shorter or empty list. The result is
// immutable even when the source is mutable.
bool QVProperListCopySublist(
    QVProperListRef list, uint32_t start, uint32_t count, QVProperListRef* r_sublist)
{
    const List* source = Resolve(Unwrap(list));
    ElementRange range = Clamp(source->length, start, count);
    return QVProperListCreate(source->elements + range.start, range.count, r_sublist);
}

bool QVProperListConvertToArray(QVProperListRef list, QVArrayRef* r_array)
{
    QVArrayRef array;
    if (!QVArrayCreateMutable(&array)) return false;
    const List* source = Resolve(Unwrap(list));
    for (uint32_t i = 0; i < source->length; ++i) {
        // Array indices start at 1 here, so list element 0 goes to index 1.
        if (!QVArrayStoreValueAtIndex(array, i + 1, source->elements[i])) {
            QVValueRelease(array);
            return false;
        }
    }
    // After a failed copy the mutable array still belongs to this function.
    if (!QVArrayCopyAndRelease(array, r_array)) {
        QVValueRelease(array);
        return false;
    }
    return true;
}

// Needs no Resolve, because an indirect list carries the length of its target.
uint32_t QVProperListGetLength(QVProperListRef list)
{
    return Unwrap(list)->length;
}

bool QVProperListIsEmpty(QVProperListRef list)
{
    return QVProperListGetLength(list) == 0;
}

// Lends the element without a new reference, so a caller that keeps it beyond the next change to
// the list has to retain it. The list must not be empty.
QVValueRef QVProperListFetchHead(QVProperListRef list)
{
    const List* source = Resolve(Unwrap(list));
    assert(source->length != 0);
    return source->elements[0];
}

QVValueRef QVProperListFetchTail(QVProperListRef list)
{
    const List* source = Resolve(Unwrap(list));
    assert(source->length != 0);
    return source->elements[source->length - 1];
}

// An index past the end gives kQVNull, unlike the head and tail functions, which assert that there
// is an element.
QVValueRef QVProperListFetchElementAtIndex(QVProperListRef list, uint32_t index)
{
    const List* source = Resolve(Unwrap(list));
    return index < source->length ? source->elements[index] : kQVNull;
}

// The iterator is the index of the next element and has to start at 0. False marks the end and
// leaves r_element untouched.
bool QVProperListIterate(QVProperListRef list, uintptr_t* x_iterator, QVValueRef* r_element)
{
    const List* source = Resolve(Unwrap(list));
    if (*x_iterator >= source->length) return false;
    *r_element = source->elements[(*x_iterator)++];
    return true;
}

// The first callback to return false ends the walk and makes the result false, so a caller cannot
// tell from it how far the walk got.
bool QVProperListApply(QVProperListRef list, QVProperListApplyCallback callback, void* context)
{
    uintptr_t iterator = 0;
    QVValueRef element;
    while (QVProperListIterate(list, &iterator, &element)) {
        if (!callback(context, element)) return false;
    }
    return true;
}

// Resolving first makes a view and the list it shows the same object, so they compare equal
// without a look at their elements.
bool QVProperListIsEqualTo(QVProperListRef list, QVProperListRef other)
{
    const List* left = Resolve(Unwrap(list));
    const List* right = Resolve(Unwrap(other));
    return left->length == right->length && (left == right || ElementsMatch(left, 0, right));
}

// An empty needle matches the start of any list, whereas the offset searches do not find one.
bool QVProperListBeginsWithList(QVProperListRef list, QVProperListRef needle)
{
    const List* source = Resolve(Unwrap(list));
    const List* prefix = Resolve(Unwrap(needle));
    return prefix->length <= source->length && ElementsMatch(source, 0, prefix);
}

bool QVProperListEndsWithList(QVProperListRef list, QVProperListRef needle)
{
    const List* source = Resolve(Unwrap(list));
    const List* suffix = Resolve(Unwrap(needle));
    // The length test comes first and keeps the subtraction from wrapping when the suffix is the
    // longer list.
    return suffix->length <= source->length
        && ElementsMatch(source, source->length - suffix->length, suffix);
}

// True for an empty list, since no element disagrees.
bool QVProperListIsListOfType(QVProperListRef list, QVValueTypeCode code)
{
    const List* source = Resolve(Unwrap(list));
    for (uint32_t i = 0; i < source->length; ++i) {
        if (QVValueTypeCodeOf(source->elements[i]) != code) return false;
    }
    return true;
}

bool QVProperListIsHomogeneous(QVProperListRef list, QVValueTypeCode* r_code)
{
    const List* source = Resolve(Unwrap(list));
    // An empty list counts as homogeneous but has no element to take a code from, so it reports 0.
    if (source->length == 0) {
        *r_code = 0;
        return true;
    }
    QVValueTypeCode code = QVValueTypeCodeOf(source->elements[0]);
    if (!QVProperListIsListOfType(list, code)) return false;
    *r_code = code;
    return true;
}

// Searches to the end of the list, as Find clamps the count. The offset counts from start: a match
// at index 7 with start 5 gives 2.
bool QVProperListFirstIndexOfElement(
    QVProperListRef list, QVValueRef value, uint32_t start, uint32_t* r_offset)
{
    return Find(Resolve(Unwrap(list)), value, nullptr, start, UINT32_MAX, false, r_offset);
}

bool QVProperListFirstIndexOfElementInRange(
    QVProperListRef list, QVValueRef value, uint32_t start, uint32_t count, uint32_t* r_offset)
{
    return Find(Resolve(Unwrap(list)), value, nullptr, start, count, false, r_offset);
}

// Searches from the back, but the offset still counts from start.
bool QVProperListLastIndexOfElementInRange(
    QVProperListRef list, QVValueRef value, uint32_t start, uint32_t count, uint32_t* r_offset)
{
    return Find(Resolve(Unwrap(list)), value, nullptr, start, count, true, r_offset);
}

bool QVProperListFirstOffsetOfList(
    QVProperListRef list, QVProperListRef needle, uint32_t start, uint32_t* r_offset)
{
    return Find(Resolve(Unwrap(list)), nullptr, Resolve(Unwrap(needle)), start, UINT32_MAX, false,
        r_offset);
}

bool QVProperListFirstOffsetOfListInRange(QVProperListRef list, QVProperListRef needle,
    uint32_t start, uint32_t count, uint32_t* r_offset)
{
    return Find(
        Resolve(Unwrap(list)), nullptr, Resolve(Unwrap(needle)), start, count, false, r_offset);
}

// Finds the last place where the whole needle fits inside the range; a match that runs past the
// range's end does not count.
bool QVProperListLastOffsetOfListInRange(QVProperListRef list, QVProperListRef needle,
    uint32_t start, uint32_t count, uint32_t* r_offset)
{
    return Find(
        Resolve(Unwrap(list)), nullptr, Resolve(Unwrap(needle)), start, count, true, r_offset);
}

bool QVProperListPushElementOntoFront(QVProperListRef list, QVValueRef value)
{
    return QVProperListInsertElements(list, &value, 1, 0);
}

// Using the length as the index inserts behind the last element.
bool QVProperListPushElementOntoBack(QVProperListRef list, QVValueRef value)
{
    return QVProperListInsertElements(list, &value, 1, QVProperListGetLength(list));
}

bool QVProperListPushElementsOntoFront(
    QVProperListRef list, const QVValueRef* values, uint32_t count)
{
    return QVProperListInsertElements(list, values, count, 0);
}

bool QVProperListPushElementsOntoBack(
    QVProperListRef list, const QVValueRef* values, uint32_t count)
{
    return QVProperListInsertElements(list, values, count, QVProperListGetLength(list));
}

bool QVProperListInsertElement(QVProperListRef list, QVValueRef value, uint32_t index)
{
    return QVProperListInsertElements(list, &value, 1, index);
}

// The functions that push or insert plain values end up here. Mutability is tested by an assert,
// which is absent in builds with NDEBUG, so callers have to ensure it themselves.
bool QVProperListInsertElements(
    QVProperListRef list, const QVValueRef* values, uint32_t count, uint32_t index)
{
    assert(QVProperListIsMutable(list));
    return InsertValues(Unwrap(list), values, count, index);
}

bool QVProperListInsertList(QVProperListRef list, QVProperListRef other, uint32_t index)
{
    assert(QVProperListIsMutable(list));
    // Inserting a list into itself inserts an immutable copy: the elements
    // would otherwise move under the insertion.
    List* source;
    if (!CopyList(Unwrap(other), false, &source)) return false;
    bool inserted = InsertValues(Unwrap(list), source->elements, source->length, index);
    // InsertValues retained the elements for the list, so the copy can go whether or not the
    // insertion worked.
    QVValueRelease(source);
    return inserted;
}

// Appending a list to itself doubles it: [a, b] becomes [a, b, a, b].
bool QVProperListAppendList(QVProperListRef list, QVProperListRef other)
{
    return QVProperListInsertList(list, other, QVProperListGetLength(list));
}

// The element's reference passes to the caller, or is released when r_element is null.
bool QVProperListPopFront(QVProperListRef list, QVValueRef* r_element)
{
    assert(QVProperListIsMutable(list) && !QVProperListIsEmpty(list));
    return RemoveValues(Unwrap(list), 0, 1, r_element);
}

bool QVProperListPopBack(QVProperListRef list, QVValueRef* r_element)
{
    assert(QVProperListIsMutable(list) && !QVProperListIsEmpty(list));
    // The list must not be empty, as length - 1 would wrap.
    return RemoveValues(Unwrap(list), QVProperListGetLength(list) - 1, 1, r_element);
}

bool QVProperListRemoveElement(QVProperListRef list, uint32_t index)
{
    return QVProperListRemoveElements(list, index, 1);
}

// The range is not clamped as in the searches: start plus count has to lie within the list.
bool QVProperListRemoveElements(QVProperListRef list, uint32_t start, uint32_t count)
{
    assert(QVProperListIsMutable(list));
    return RemoveValues(Unwrap(list), start, count, nullptr);
}

bool QVProperListReverse(QVProperListRef list)
{
    assert(QVProperListIsMutable(list));
    List* target = Unwrap(list);
    // Has to come first: while the list is indirect, the union holds a list pointer and not an
    // element array.
    if (!MakeDirect(target)) return false;
    std::reverse(target->elements, target->elements + target->length);
    return true;
}

bool QVProperListSort(QVProperListRef list, bool, QVProperListCompareCallback compare)
{
    assert(QVProperListIsMutable(list));
    List* target = Unwrap(list);
    // Fewer than 2 elements are in order already, so a view can stay indirect.
    if (target->length < 2) return true;
    if (!MakeDirect(target)) return false;
    // qsort hands compare the addresses of two array slots, not the values themselves as
    // QVProperListStableSort does, and it promises no order among equal elements.
    std::qsort(target->elements, target->length, sizeof(QVValueRef), compare);
    return true;
}

bool QVProperListStableSort(
    QVProperListRef list, bool descending, QVProperListStableCompareCallback compare, void* context)
{
    assert(QVProperListIsMutable(list));
    List* target = Unwrap(list);
    if (target->length < 2) return true;
    if (!MakeDirect(target)) return false;
    void* block;
    // Scratch space as long as the list, which the top merge needs in full. If it cannot be
    // allocated, the order is unchanged.
    if (!QVMemoryNewPointerArray(target->length, &block)) return false;
    MergeSort sort { static_cast<QVValueRef*>(block), descending, compare, context };
    sort.Sort(target->elements, target->length);
    QVMemoryDeleteArray(block);
    return true;
}

bool QVProperListMap(
    QVProperListRef list, QVProperListMapCallback callback, QVProperListRef* r_list, void* context)
{
    const List* source = Resolve(Unwrap(list));
    uint32_t length = source->length;
    if (length == 0) return QVProperListCreate(nullptr, 0, r_list);
    void* block;
    if (!QVMemoryNewPointerArray(length, &block)) return false;
    QVValueRef* results = static_cast<QVValueRef*>(block);
    for (uint32_t i = 0; i < length; ++i) {
        // The callback's reference in results[i] goes to the new list without another retain. When
        // a callback fails, its own entry is not touched, and the results before it are released.
        if (!callback(context, source->elements[i], &results[i])) {
            for (uint32_t j = 0; j < i; ++j)
                QVValueRelease(results[j]);
            QVMemoryDeleteArray(results);
            return false;
        }
    }
    // On success the new list owns the array and the references in it; on failure both still have
    // to be given up here.
    if (!QVProperListCreateWithBuffer(results, length, r_list)) {
        for (uint32_t i = 0; i < length; ++i)
            QVValueRelease(results[i]);
        QVMemoryDeleteArray(results);
        return false;
    }
    return true;
}
