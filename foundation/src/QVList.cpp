// Lists: string builders that join the texts of appended values with a
// delimiter, for line- and item-delimited output and value descriptions.

#include "QVValueInternal.h"

#include "QVList.h"
#include "QVName.h"
#include "QVString.h"

#include <cassert>

// Null until QVListInitialize has succeeded and again after QVListFinalize. The list is immutable,
// so QVListCopy hands out further references to this one object.
QVListRef kQVEmptyList = nullptr;

// Flags: bit 0 mutable.
struct QVList {
    // Has to stay the first member, because the block from QVValueAllocate is cast straight to
    // QVList.
    QVValue header;
    // Retained by Create and released by ListDestroy, so the caller's own reference stays the
    // caller's.
    QVStringRef delimiter;
    // Null and an empty string mean different things. After appending "" the text is empty but not
    // null, so with the delimiter "," a following "a" gives ",a".
    QVStringRef text; // a mutable string, or null while nothing was appended
};

namespace {

constexpr uint32_t kFlagMutable = 1u << 0;

QVList* Unwrap(QVListRef list)
{
    return static_cast<QVList*>(list);
}

bool IsMutable(const QVList* list)
{
    return (list->header.flags & kFlagMutable) != 0;
}

QVStringRef TextOrEmpty(const QVList* list)
{
    return list->text != nullptr ? list->text : kQVEmptyString;
}

// Takes over the caller's reference to text, but only on success; after a failure the caller still
// has to release it. The delimiter gets a reference of its own.
bool Create(uint32_t flags, QVStringRef delimiter, QVStringRef text, QVList** r_list)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeList, sizeof(QVList), &block)) return false;
    QVList* list = static_cast<QVList*>(block);
    list->header.flags |= flags;
    list->delimiter = QVValueRetain(delimiter);
    list->text = text;
    *r_list = list;
    return true;
}

// Appends one element: the delimiter when something came before, then what
// append_element adds to the text. A failure leaves the text as it was.
template<typename Append> bool AppendElement(QVListRef list, Append append_element)
{
    QVList* target = Unwrap(list);
    assert(IsMutable(target));
    bool had_text = target->text != nullptr;
    if (!had_text && !QVStringCreateMutable(0, &target->text)) return false;
    // Measured before the delimiter goes in, so undoing removes the delimiter as well. If "a,b"
    // grows to "a,b," and the element then fails, everything from 3 on is cut and "a,b" remains.
    uint32_t length = QVStringGetLength(target->text);
    if ((!had_text || QVStringAppend(target->text, target->delimiter))
        && append_element(target->text))
        return true;
    if (!had_text) {
        // Going back to null, not to an empty string, keeps QVListIsEmpty true and stops the next
        // append from starting with a delimiter.
        QVValueRelease(target->text);
        target->text = nullptr;
    } else {
        // Removing never allocates, so the text is back as it was.
        QVStringRemove(target->text, QVRangeMake(length, UINT32_MAX));
    }
    return false;
}

void ListDestroy(QVValueRef value)
{
    QVList* list = static_cast<QVList*>(value);
    QVValueRelease(list->delimiter);
    QVValueRelease(list->text);
}

bool ListCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVListRef copy;
    // With release set, a successful copy uses up the caller's reference; after a failure the
    // caller still holds it.
    bool copied = release ? QVListCopyAndRelease(static_cast<QVListRef>(value), &copy)
                          : QVListCopy(static_cast<QVListRef>(value), &copy);
    if (copied) *r_copy = copy;
    return copied;
}

// Only the joined text counts, not the delimiter or the mutable flag. A list of "a" and "b" joined
// by "," equals a list holding the single element "a,b", and a list nothing was appended to equals
// one holding "".
bool ListEqual(QVValueRef value, QVValueRef other)
{
    return QVStringIsEqualTo(TextOrEmpty(static_cast<QVList*>(value)),
        TextOrEmpty(static_cast<QVList*>(other)), kQVStringCompareExact);
}

uint32_t ListHash(QVValueRef value)
{
    // Uses the same text and the same compare option as ListEqual, so that equal lists hash
    // equally; change the two together.
    return QVStringHash(TextOrEmpty(static_cast<QVList*>(value)), kQVStringCompareExact);
}

bool ListDescribe(QVValueRef value, QVStringRef* r_description)
{
    return QVValueCopyDescription(TextOrEmpty(static_cast<QVList*>(value)), r_description);
}

const QVValueTypeOperations kListOperations = {
    ListDestroy,
    ListCopy,
    ListEqual,
    ListHash,
    ListDescribe,
};

} // namespace

bool QVListInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeList, &kListOperations);
    QVList* empty;
    // Reads kQVLineEndString, so the string constants must be set up before this runs.
    if (!Create(0, kQVLineEndString, nullptr, &empty)) return false;
    kQVEmptyList = empty;
    return true;
}

void QVListFinalize()
{
    QVValueRelease(kQVEmptyList);
    kQVEmptyList = nullptr;
}

bool QVListCreateMutable(QVNativeChar delimiter, QVListRef* r_list)
{
    QVStringRef string;
    if (!QVStringCreateWithNativeChars(&delimiter, 1, &string)) return false;
    bool created = QVListCreateMutableWithDelimiter(string, r_list);
    // The list holds its own reference to the delimiter by now, so this one is dropped whether or
    // not the creation succeeded.
    QVValueRelease(string);
    return created;
}

bool QVListCreateMutableWithDelimiter(QVStringRef delimiter, QVListRef* r_list)
{
    QVList* list;
    if (!Create(kFlagMutable, delimiter, nullptr, &list)) return false;
    *r_list = list;
    return true;
}

bool QVListAppend(QVListRef list, QVValueRef value)
{
    // Each case leaves one reference in element, borrowed texts being retained and descriptions
    // newly made, so a single release at the end serves them all.
    QVStringRef element = nullptr;
    switch (QVValueTypeCodeOf(value)) {
    case kQVValueTypeCodeBoolean:
        // Compares identity: a boolean that is not the kQVTrue object is appended as the false
        // string.
        element = QVValueRetain(value == kQVTrue ? kQVTrueString : kQVFalseString);
        break;
    case kQVValueTypeCodeString:
        element = QVValueRetain(static_cast<QVStringRef>(value));
        break;
    case kQVValueTypeCodeName:
        element = QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value)));
        break;
    case kQVValueTypeCodeList:
        // A nested list goes in as one element, its text already joined with its own delimiter.
        element = QVValueRetain(TextOrEmpty(static_cast<QVList*>(value)));
        break;
    default:
        if (!QVValueCopyDescription(value, &element)) return false;
        break;
    }
    // Appending a list to itself appends a copy of its text as it was.
    if (element == Unwrap(list)->text && !QVStringCopyAndRelease(element, &element)) {
        QVValueRelease(element);
        return false;
    }
    // The lambda captures a bare pointer, so the reference in element has to last until
    // AppendElement returns.
    bool appended = AppendElement(
        list, [element](QVStringRef text) { return QVStringAppend(text, element); });
    QVValueRelease(element);
    return appended;
}

bool QVListAppendSubstring(QVListRef list, QVStringRef string, QVRange range)
{
    return AppendElement(list,
        [string, range](QVStringRef text) { return QVStringAppendSubstring(text, string, range); });
}

bool QVListAppendNativeChars(QVListRef list, const QVNativeChar* chars, uint32_t count)
{
    return AppendElement(list,
        [chars, count](QVStringRef text) { return QVStringAppendNativeChars(text, chars, count); });
}

bool QVListAppendFormat(QVListRef list, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QVStringRef element;
    bool formatted = QVStringFormatV(&element, format, args);
    va_end(args);
    if (!formatted) return false;
    bool appended = QVListAppend(list, element);
    QVValueRelease(element);
    return appended;
}

bool QVListCopy(QVListRef list, QVListRef* r_copy)
{
    QVList* source = Unwrap(list);
    // An immutable list can't change under its holders, so a second reference serves as the copy.
    if (!IsMutable(source)) {
        *r_copy = QVValueRetain(list);
        return true;
    }
    QVStringRef text = nullptr;
    // A null text stays null in the copy, so a list nothing was appended to remains empty by
    // QVListIsEmpty.
    if (source->text != nullptr && !QVStringCopy(source->text, &text)) return false;
    QVList* copy;
    if (!Create(0, source->delimiter, text, &copy)) {
        QVValueRelease(text);
        return false;
    }
    *r_copy = copy;
    return true;
}

bool QVListCopyAndRelease(QVListRef list, QVListRef* r_copy)
{
    QVList* source = Unwrap(list);
    // With a single reference nobody else can see the list change, so it is frozen in place and
    // the caller's reference becomes the result.
    if (QVValueGetRetainCount(list) == 1) {
        source->header.flags &= ~kFlagMutable;
        *r_copy = list;
        return true;
    }
    // The copy is made before the release, so a failure leaves the caller's reference intact.
    if (!QVListCopy(list, r_copy)) return false;
    QVValueRelease(list);
    return true;
}

bool QVListCopyAsString(QVListRef list, QVStringRef* r_string)
{
    QVList* source = Unwrap(list);
    if (source->text == nullptr) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    return QVStringCopy(source->text, r_string);
}

bool QVListCopyAsStringAndRelease(QVListRef list, QVStringRef* r_string)
{
    QVList* source = Unwrap(list);
    if (QVValueGetRetainCount(list) == 1 && source->text != nullptr) {
        // The list's text is held nowhere else, so it becomes the result.
        if (!QVStringCopyAndRelease(source->text, r_string)) return false;
        // Cleared before the list is released; otherwise ListDestroy would release a text that now
        // belongs to the result.
        source->text = nullptr;
        QVValueRelease(list);
        return true;
    }
    if (!QVListCopyAsString(list, r_string)) return false;
    QVValueRelease(list);
    return true;
}

bool QVListIsEmpty(QVListRef list)
{
    // Tests whether anything was appended, not the length: a list holding one empty string is not
    // empty.
    return Unwrap(list)->text == nullptr;
}
