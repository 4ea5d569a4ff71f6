// Typed lists and dictionaries: arrays of value cells grown one cell at a
// time through the library's memory hooks.
#include "QVBrowserInternal.h"

#include <cstring>
#include <limits>
#include <new>

// Implements lists and dictionaries as arrays of typed cells that own what they hold. A setter
// wraps its argument in a temporary cell that merely borrows the pointer, and QVBrowserValueCopy
// makes an owned cell from it by duplicating a string or retaining a container.
// QVBrowserValueClear gives that ownership back, and the destructors run it over the cells in use.
// Spare cells are kept zero-filled, since a copy clears its target before storing. The typed
// getters want the exact stored type and convert nothing.
void QVBrowserValueClear(QVBrowserValue& cell)
{
    switch (cell.type) {
    case kQVBrowserValueTypeUTF8String:
        QVBrowserStringFree(cell.string);
        break;
    case kQVBrowserValueTypeList:
        cell.list->Release();
        break;
    case kQVBrowserValueTypeDictionary:
        cell.dictionary->Release();
        break;
    default:
        break;
    }
    std::memset(&cell, 0, sizeof cell);
}

bool QVBrowserValueCopy(const QVBrowserValue& source, QVBrowserValue& target)
{
    // The copy is completed in a local cell before the target is touched. That keeps the target
    // unchanged on the failure paths, and it lets source and target be the same cell: the string
    // is duplicated or the container retained before the old content is let go.
    QVBrowserValue copy;
    std::memset(&copy, 0, sizeof copy);
    copy.type = source.type;
    switch (source.type) {
    case kQVBrowserValueTypeNone:
        break;
    case kQVBrowserValueTypeBoolean:
        copy.boolean = source.boolean;
        break;
    case kQVBrowserValueTypeInteger:
        copy.integer = source.integer;
        break;
    case kQVBrowserValueTypeDouble:
        copy.real = source.real;
        break;
    case kQVBrowserValueTypeUTF8String:
        // Null strings, lists and dictionaries are refused, so a stored cell of these types always
        // has something to point at. QVBrowserValueClear depends on this when it calls Release
        // without a check.
        if (source.string == nullptr)
            return false;
        copy.string = QVBrowserStringDuplicate(source.string);
        if (copy.string == nullptr)
            return false;
        break;
    case kQVBrowserValueTypeList:
        if (source.list == nullptr)
            return false;
        source.list->Retain();
        copy.list = source.list;
        break;
    case kQVBrowserValueTypeDictionary:
        if (source.dictionary == nullptr)
            return false;
        source.dictionary->Retain();
        copy.dictionary = source.dictionary;
        break;
    default:
        return false;
    }
    // The target must already be a valid cell, zero-filled at the least. With stray bytes in its
    // type field, this would free or release a garbage pointer.
    QVBrowserValueClear(target);
    target = copy;
    return true;
}

// Cells go before the array that holds them. Releasing a nested list or dictionary here can
// destroy it in turn, if this was its last reference.
QVBrowserList::~QVBrowserList()
{
    for (uint32_t index = 0; index < count; ++index)
        QVBrowserValueClear(cells[index]);
    QVBrowserMemoryDeallocate(cells);
}

// Only the first count slots have a key and a value; the rest up to capacity are zero. Key strings
// are freed as strings, while the two arrays go back through the memory hook that supplied them.
QVBrowserDictionary::~QVBrowserDictionary()
{
    for (uint32_t index = 0; index < count; ++index) {
        QVBrowserValueClear(cells[index]);
        QVBrowserStringFree(keys[index]);
    }
    QVBrowserMemoryDeallocate(cells);
    QVBrowserMemoryDeallocate(keys);
}

namespace {

// A count of zero succeeds with a null block, so an empty container has no array at all. Resize
// takes null to mean that nothing was allocated yet. The element size must not be zero, because it
// is used as a divisor.
bool AllocateZeroed(size_t count, size_t size, void** r_block)
{
    if (count == 0) {
        *r_block = nullptr;
        return true;
    }
    // Checks by division, since the product itself could wrap. With a 32-bit size_t and 16-byte
    // cells, 268435456 cells would multiply to exactly 0; the limit works out at 268435455, so
    // that count is refused.
    if (count > std::numeric_limits<size_t>::max() / size)
        return false;
    void* block;
    if (!QVBrowserMemoryAllocate(count * size, &block))
        return false;
    std::memset(block, 0, count * size);
    *r_block = block;
    return true;
}

// Resizes an array of cells (or key pointers) to exactly new_count,
// zero-filling what is new.
template <typename T> bool Resize(T*& array, uint32_t old_count, uint32_t new_count)
{
    void* block;
    if (array == nullptr) {
        if (!AllocateZeroed(new_count, sizeof(T), &block))
            return false;
    } else {
        // On failure the array pointer is left alone and the old block remains in use. Moving
        // cells as raw bytes is fine, because no cell points into its own storage.
        if (!QVBrowserMemoryReallocate(array, size_t(new_count) * sizeof(T), &block))
            return false;
        if (new_count > old_count)
            std::memset(static_cast<T*>(block) + old_count, 0,
                size_t(new_count - old_count) * sizeof(T));
    }
    array = static_cast<T*>(block);
    return true;
}

// The bounds check shared by the list functions: null for a null list or an index at or past
// count.
QVBrowserValue* ListCell(QVBrowserListRef list, uint32_t index)
{
    if (list == nullptr || index >= list->count)
        return nullptr;
    return &list->cells[index];
}

// Replaces an existing cell and never grows the list. Index 3 in a list of three fails; adding
// there takes an append.
bool ListSet(QVBrowserListRef list, uint32_t index, const QVBrowserValue& value)
{
    QVBrowserValue* cell = ListCell(list, index);
    return cell != nullptr && QVBrowserValueCopy(value, *cell);
}

// Grows the array by one and fills the new cell, raising count last. Until then the new cell lies
// outside the list, so the destructor and the getters never meet a half-made one.
bool ListAppend(QVBrowserListRef list, const QVBrowserValue& value)
{
    // At the largest count, adding one would wrap to zero and shrink the array instead of growing
    // it.
    if (list == nullptr || list->count == std::numeric_limits<uint32_t>::max())
        return false;
    if (!Resize(list->cells, list->count, list->count + 1))
        return false;
    if (!QVBrowserValueCopy(value, list->cells[list->count])) {
        // A failed copy gives the cell back, so no None cell is left behind.
        void* block;
        // With no cells left the block is freed outright and the pointer set to null, matching the
        // state of an empty list. Otherwise the block is shrunk; if that fails, the larger block
        // is simply kept, and the next append resizes from count again.
        if (list->count == 0) {
            QVBrowserMemoryDeallocate(list->cells);
            list->cells = nullptr;
        } else if (QVBrowserMemoryReallocate(
                       list->cells, size_t(list->count) * sizeof(QVBrowserValue), &block)) {
            list->cells = static_cast<QVBrowserValue*>(block);
        }
        return false;
    }
    ++list->count;
    return true;
}

// Null covers a bad index as well as a type mismatch. An integer cell is not readable as a double,
// for example.
const QVBrowserValue* ListGet(QVBrowserListRef list, uint32_t index, QVBrowserValueType type)
{
    QVBrowserValue* cell = ListCell(list, index);
    if (cell == nullptr || cell->type != type)
        return nullptr;
    return cell;
}

// Folds only A to Z, by adding 32 ('A' is 65, 'a' is 97). Other bytes, including those of
// multi-byte UTF-8 characters, have to match exactly, and the locale plays no part.
bool CaselessEqual(const char* left, const char* right)
{
    for (;; ++left, ++right) {
        unsigned char a = static_cast<unsigned char>(*left);
        unsigned char b = static_cast<unsigned char>(*right);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + 32);
        // Testing for a difference before testing for the end stops at the shorter string: "ab"
        // against "abc" compares 0 with 'c' and returns false without reading further.
        if (a != b)
            return false;
        if (a == 0)
            return true;
    }
}

// The exact key's index, or else the first caseless match's; -1 for none.
int64_t FindKey(QVBrowserDictionaryRef dictionary, const char* key)
{
    // The whole dictionary is searched for an exact match first, so an earlier key that differs
    // only in case can't hide it. With "URL" at 0 and "url" at 1, looking up "url" gives 1, while
    // "Url" matches neither exactly and gives 0.
    for (uint32_t index = 0; index < dictionary->count; ++index)
        if (std::strcmp(dictionary->keys[index], key) == 0)
            return index;
    for (uint32_t index = 0; index < dictionary->count; ++index)
        if (CaselessEqual(dictionary->keys[index], key))
            return index;
    return -1;
}

// Replaces the value of an exact key in place, or appends a new entry. Entries thus keep the order
// in which their keys were first set. A failure leaves the existing entries as they were.
bool DictionarySet(QVBrowserDictionaryRef dictionary, const char* key, const QVBrowserValue& value)
{
    if (dictionary == nullptr || key == nullptr)
        return false;
    // Setting replaces only the exact key: "a" and "A" are two entries.
    for (uint32_t index = 0; index < dictionary->count; ++index)
        if (std::strcmp(dictionary->keys[index], key) == 0)
            return QVBrowserValueCopy(value, dictionary->cells[index]);
    if (dictionary->count == std::numeric_limits<uint32_t>::max())
        return false;
    if (dictionary->count == dictionary->capacity) {
        // Grows by a single slot, so room reserved at creation is what saves reallocations.
        // Capacity is raised only once both arrays have grown. If the keys fail after the cells
        // succeeded, the next attempt resizes the cells to that same size again and clears the
        // last slot.
        uint32_t capacity = dictionary->count + 1;
        if (!Resize(dictionary->cells, dictionary->capacity, capacity))
            return false;
        if (!Resize(dictionary->keys, dictionary->capacity, capacity))
            return false;
        dictionary->capacity = capacity;
    }
    QVBrowserValue& cell = dictionary->cells[dictionary->count];
    if (!QVBrowserValueCopy(value, cell))
        return false;
    char* copy = QVBrowserStringDuplicate(key);
    if (copy == nullptr) {
        // Without its key the entry can't exist, so the value just stored is given back. That also
        // returns the slot to None, as the next copy into it expects.
        QVBrowserValueClear(cell);
        return false;
    }
    // Count goes up only when both key and value are in place, so each index below it has both.
    dictionary->keys[dictionary->count++] = copy;
    return true;
}

// The type is checked on the one entry that FindKey chose. If "a" holds a string and "A" an
// integer, asking for the integer "a" fails rather than moving on to "A".
const QVBrowserValue* DictionaryGet(
    QVBrowserDictionaryRef dictionary, const char* key, QVBrowserValueType type)
{
    if (dictionary == nullptr || key == nullptr)
        return nullptr;
    int64_t index = FindKey(dictionary, key);
    if (index < 0 || dictionary->cells[index].type != type)
        return nullptr;
    return &dictionary->cells[index];
}

// Starts a temporary cell with the unused bytes zeroed. The cells built from it are sources for
// QVBrowserValueCopy and own nothing.
QVBrowserValue Cell(QVBrowserValueType type)
{
    QVBrowserValue cell;
    std::memset(&cell, 0, sizeof cell);
    cell.type = type;
    return cell;
}

QVBrowserValue BooleanCell(bool value)
{
    QVBrowserValue cell = Cell(kQVBrowserValueTypeBoolean);
    cell.boolean = value;
    return cell;
}

QVBrowserValue IntegerCell(int32_t value)
{
    QVBrowserValue cell = Cell(kQVBrowserValueTypeInteger);
    cell.integer = value;
    return cell;
}

QVBrowserValue DoubleCell(double value)
{
    QVBrowserValue cell = Cell(kQVBrowserValueTypeDouble);
    cell.real = value;
    return cell;
}

// Borrows the caller's string; the const_cast only fits it into the union. Such a cell must not go
// to QVBrowserValueClear, which would free memory the caller owns. A null string is accepted here
// and refused later by the copy.
QVBrowserValue StringCell(const char* value)
{
    QVBrowserValue cell = Cell(kQVBrowserValueTypeUTF8String);
    cell.string = const_cast<char*>(value);
    return cell;
}

// Borrows the list without retaining it. The reference that the container keeps is taken in
// QVBrowserValueCopy, so the caller still has its own to release.
QVBrowserValue ListCellOf(QVBrowserListRef value)
{
    QVBrowserValue cell = Cell(kQVBrowserValueTypeList);
    cell.list = value;
    return cell;
}

QVBrowserValue DictionaryCellOf(QVBrowserDictionaryRef value)
{
    QVBrowserValue cell = Cell(kQVBrowserValueTypeDictionary);
    cell.dictionary = value;
    return cell;
}

// Accepts the null that a failed lookup returns, so a getter can pass its result straight in. The
// caller owns the copy and frees it with QVBrowserStringFree.
bool CopyString(const QVBrowserValue* cell, char** r_value)
{
    if (cell == nullptr)
        return false;
    char* copy = QVBrowserStringDuplicate(cell->string);
    if (copy == nullptr)
        return false;
    *r_value = copy;
    return true;
}

} // namespace

bool QVBrowserListSetValue(QVBrowserList* list, uint32_t index, const QVBrowserValue& value)
{
    return ListSet(list, index, value);
}

// The result is an owned copy that the caller clears with QVBrowserValueClear. Since r_value is
// cleared before it is filled, it has to be a valid or zero-filled cell on entry.
bool QVBrowserListGetValue(QVBrowserList* list, uint32_t index, QVBrowserValue& r_value)
{
    QVBrowserValue* cell = ListCell(list, index);
    return cell != nullptr && QVBrowserValueCopy(*cell, r_value);
}

bool QVBrowserListAppendValue(QVBrowserList* list, const QVBrowserValue& value)
{
    return ListAppend(list, value);
}

bool QVBrowserDictionarySetValue(
    QVBrowserDictionary* dictionary, const char* key, const QVBrowserValue& value)
{
    return DictionarySet(dictionary, key, value);
}

// Reads with the caseless fallback of FindKey, whereas setting matches the exact key only. As with
// lists, r_value must hold a valid cell on entry.
bool QVBrowserDictionaryGetValue(
    QVBrowserDictionary* dictionary, const char* key, QVBrowserValue& r_value)
{
    if (dictionary == nullptr || key == nullptr)
        return false;
    int64_t index = FindKey(dictionary, key);
    return index >= 0 && QVBrowserValueCopy(dictionary->cells[index], r_value);
}

extern "C" {

// The size is a number of actual cells, not reserved room: a list made with 3 starts with three
// None cells, and the first append lands at index 3. The caller owns the one reference that a new
// list starts with.
bool QVBrowserListCreate(QVBrowserListRef* rList, uint32_t pSize)
{
    if (rList == nullptr)
        return false;
    void* cells;
    if (!AllocateZeroed(pSize, sizeof(QVBrowserValue), &cells))
        return false;
    auto* list = new (std::nothrow) QVBrowserList;
    if (list == nullptr) {
        QVBrowserMemoryDeallocate(cells);
        return false;
    }
    list->cells = static_cast<QVBrowserValue*>(cells);
    list->count = pSize;
    *rList = list;
    return true;
}

QVBrowserListRef QVBrowserListRetain(QVBrowserListRef pList)
{
    if (pList != nullptr)
        pList->Retain();
    return pList;
}

void QVBrowserListRelease(QVBrowserListRef pList)
{
    if (pList != nullptr)
        pList->Release();
}

bool QVBrowserListGetSize(QVBrowserListRef pList, uint32_t* rSize)
{
    if (pList == nullptr || rSize == nullptr)
        return false;
    *rSize = pList->count;
    return true;
}

bool QVBrowserListGetType(QVBrowserListRef pList, uint32_t pIndex, QVBrowserValueType* rType)
{
    QVBrowserValue* cell = ListCell(pList, pIndex);
    if (cell == nullptr || rType == nullptr)
        return false;
    *rType = cell->type;
    return true;
}

bool QVBrowserListSetBoolean(QVBrowserListRef pList, uint32_t pIndex, bool pValue)
{
    return ListSet(pList, pIndex, BooleanCell(pValue));
}

bool QVBrowserListSetInteger(QVBrowserListRef pList, uint32_t pIndex, int32_t pValue)
{
    return ListSet(pList, pIndex, IntegerCell(pValue));
}

bool QVBrowserListSetDouble(QVBrowserListRef pList, uint32_t pIndex, double pValue)
{
    return ListSet(pList, pIndex, DoubleCell(pValue));
}

bool QVBrowserListSetUTF8String(QVBrowserListRef pList, uint32_t pIndex, const char* pValue)
{
    return ListSet(pList, pIndex, StringCell(pValue));
}

bool QVBrowserListSetList(QVBrowserListRef pList, uint32_t pIndex, QVBrowserListRef pValue)
{
    return ListSet(pList, pIndex, ListCellOf(pValue));
}

bool QVBrowserListSetDictionary(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserDictionaryRef pValue)
{
    return ListSet(pList, pIndex, DictionaryCellOf(pValue));
}

bool QVBrowserListAppendBoolean(QVBrowserListRef pList, bool pValue)
{
    return ListAppend(pList, BooleanCell(pValue));
}

bool QVBrowserListAppendInteger(QVBrowserListRef pList, int32_t pValue)
{
    return ListAppend(pList, IntegerCell(pValue));
}

bool QVBrowserListAppendDouble(QVBrowserListRef pList, double pValue)
{
    return ListAppend(pList, DoubleCell(pValue));
}

bool QVBrowserListAppendUTF8String(QVBrowserListRef pList, const char* pValue)
{
    return ListAppend(pList, StringCell(pValue));
}

bool QVBrowserListAppendList(QVBrowserListRef pList, QVBrowserListRef pValue)
{
    return ListAppend(pList, ListCellOf(pValue));
}

bool QVBrowserListAppendDictionary(QVBrowserListRef pList, QVBrowserDictionaryRef pValue)
{
    return ListAppend(pList, DictionaryCellOf(pValue));
}

bool QVBrowserListGetBoolean(QVBrowserListRef pList, uint32_t pIndex, bool* rValue)
{
    const QVBrowserValue* cell = ListGet(pList, pIndex, kQVBrowserValueTypeBoolean);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->boolean;
    return true;
}

bool QVBrowserListGetInteger(QVBrowserListRef pList, uint32_t pIndex, int32_t* rValue)
{
    const QVBrowserValue* cell = ListGet(pList, pIndex, kQVBrowserValueTypeInteger);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->integer;
    return true;
}

bool QVBrowserListGetDouble(QVBrowserListRef pList, uint32_t pIndex, double* rValue)
{
    const QVBrowserValue* cell = ListGet(pList, pIndex, kQVBrowserValueTypeDouble);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->real;
    return true;
}

bool QVBrowserListGetUTF8String(QVBrowserListRef pList, uint32_t pIndex, char** rValue)
{
    return rValue != nullptr && CopyString(ListGet(pList, pIndex, kQVBrowserValueTypeUTF8String), rValue);
}

// Hands out the stored pointer without retaining it. It is good only while something still holds
// the nested list, so a caller that keeps it calls QVBrowserListRetain. QVBrowserListGetValue, by
// contrast, returns a retained one.
bool QVBrowserListGetList(QVBrowserListRef pList, uint32_t pIndex, QVBrowserListRef* rValue)
{
    const QVBrowserValue* cell = ListGet(pList, pIndex, kQVBrowserValueTypeList);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->list;
    return true;
}

bool QVBrowserListGetDictionary(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserDictionaryRef* rValue)
{
    const QVBrowserValue* cell = ListGet(pList, pIndex, kQVBrowserValueTypeDictionary);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->dictionary;
    return true;
}

// The capacity only reserves room, so the new dictionary has a count of zero whatever is passed.
// The arrays are allocated before the object, and each failure frees what was obtained up to that
// point.
bool QVBrowserDictionaryCreate(QVBrowserDictionaryRef* rDictionary, uint32_t pCapacity)
{
    if (rDictionary == nullptr)
        return false;
    void* cells;
    void* keys;
    if (!AllocateZeroed(pCapacity, sizeof(QVBrowserValue), &cells))
        return false;
    if (!AllocateZeroed(pCapacity, sizeof(char*), &keys)) {
        QVBrowserMemoryDeallocate(cells);
        return false;
    }
    auto* dictionary = new (std::nothrow) QVBrowserDictionary;
    if (dictionary == nullptr) {
        QVBrowserMemoryDeallocate(cells);
        QVBrowserMemoryDeallocate(keys);
        return false;
    }
    dictionary->cells = static_cast<QVBrowserValue*>(cells);
    dictionary->keys = static_cast<char**>(keys);
    dictionary->capacity = pCapacity;
    *rDictionary = dictionary;
    return true;
}

QVBrowserDictionaryRef QVBrowserDictionaryRetain(QVBrowserDictionaryRef pDictionary)
{
    if (pDictionary != nullptr)
        pDictionary->Retain();
    return pDictionary;
}

void QVBrowserDictionaryRelease(QVBrowserDictionaryRef pDictionary)
{
    if (pDictionary != nullptr)
        pDictionary->Release();
}

// Exposes the dictionary's own key array without copying. The array can move when a new key is set
// and goes away with the dictionary, so it should be used up before either. For a dictionary that
// has no slots yet, the array is null and the count 0.
bool QVBrowserDictionaryGetKeys(
    QVBrowserDictionaryRef pDictionary, const char* const** rKeys, uint32_t* rCount)
{
    if (pDictionary == nullptr || rKeys == nullptr || rCount == nullptr)
        return false;
    *rKeys = pDictionary->keys;
    *rCount = pDictionary->count;
    return true;
}

bool QVBrowserDictionaryGetKeyCount(QVBrowserDictionaryRef pDictionary, uint32_t* rCount)
{
    if (pDictionary == nullptr || rCount == nullptr)
        return false;
    *rCount = pDictionary->count;
    return true;
}

// Unlike QVBrowserDictionaryGetKeys, this returns a copy that outlives the dictionary and is freed
// with QVBrowserStringFree.
bool QVBrowserDictionaryGetKey(QVBrowserDictionaryRef pDictionary, uint32_t pIndex, char** rKey)
{
    if (pDictionary == nullptr || rKey == nullptr || pIndex >= pDictionary->count)
        return false;
    char* copy = QVBrowserStringDuplicate(pDictionary->keys[pIndex]);
    if (copy == nullptr)
        return false;
    *rKey = copy;
    return true;
}

// Uses the same lookup as the typed getters, so the type reported for a key is the one with which
// they succeed.
bool QVBrowserDictionaryGetType(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserValueType* rType)
{
    if (pDictionary == nullptr || pKey == nullptr || rType == nullptr)
        return false;
    int64_t index = FindKey(pDictionary, pKey);
    if (index < 0)
        return false;
    *rType = pDictionary->cells[index].type;
    return true;
}

bool QVBrowserDictionarySetBoolean(QVBrowserDictionaryRef pDictionary, const char* pKey, bool pValue)
{
    return DictionarySet(pDictionary, pKey, BooleanCell(pValue));
}

bool QVBrowserDictionarySetInteger(
    QVBrowserDictionaryRef pDictionary, const char* pKey, int32_t pValue)
{
    return DictionarySet(pDictionary, pKey, IntegerCell(pValue));
}

bool QVBrowserDictionarySetDouble(
    QVBrowserDictionaryRef pDictionary, const char* pKey, double pValue)
{
    return DictionarySet(pDictionary, pKey, DoubleCell(pValue));
}

// Both strings are duplicated, so the caller may free its own as soon as this returns. A null
// value is refused and does not remove the entry.
bool QVBrowserDictionarySetUTF8String(
    QVBrowserDictionaryRef pDictionary, const char* pKey, const char* pValue)
{
    return DictionarySet(pDictionary, pKey, StringCell(pValue));
}

bool QVBrowserDictionarySetList(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserListRef pValue)
{
    return DictionarySet(pDictionary, pKey, ListCellOf(pValue));
}

bool QVBrowserDictionarySetDictionary(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserDictionaryRef pValue)
{
    return DictionarySet(pDictionary, pKey, DictionaryCellOf(pValue));
}

bool QVBrowserDictionaryGetBoolean(QVBrowserDictionaryRef pDictionary, const char* pKey, bool* rValue)
{
    const QVBrowserValue* cell = DictionaryGet(pDictionary, pKey, kQVBrowserValueTypeBoolean);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->boolean;
    return true;
}

bool QVBrowserDictionaryGetInteger(
    QVBrowserDictionaryRef pDictionary, const char* pKey, int32_t* rValue)
{
    const QVBrowserValue* cell = DictionaryGet(pDictionary, pKey, kQVBrowserValueTypeInteger);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->integer;
    return true;
}

bool QVBrowserDictionaryGetDouble(
    QVBrowserDictionaryRef pDictionary, const char* pKey, double* rValue)
{
    const QVBrowserValue* cell = DictionaryGet(pDictionary, pKey, kQVBrowserValueTypeDouble);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->real;
    return true;
}

// A missing key, another type and a failed copy all come back as false, with *rValue left as it
// was.
bool QVBrowserDictionaryGetUTF8String(
    QVBrowserDictionaryRef pDictionary, const char* pKey, char** rValue)
{
    return rValue != nullptr
        && CopyString(DictionaryGet(pDictionary, pKey, kQVBrowserValueTypeUTF8String), rValue);
}

// Borrowed like the result of QVBrowserListGetList: replacing this entry or releasing the
// dictionary may destroy the list unless the caller has retained it.
bool QVBrowserDictionaryGetList(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserListRef* rValue)
{
    const QVBrowserValue* cell = DictionaryGet(pDictionary, pKey, kQVBrowserValueTypeList);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->list;
    return true;
}

bool QVBrowserDictionaryGetDictionary(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserDictionaryRef* rValue)
{
    const QVBrowserValue* cell = DictionaryGet(pDictionary, pKey, kQVBrowserValueTypeDictionary);
    if (cell == nullptr || rValue == nullptr)
        return false;
    *rValue = cell->dictionary;
    return true;
}

} // extern "C"
