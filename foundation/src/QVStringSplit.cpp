// Splitting strings at delimiters into arrays, lists and ranges, and wildcard
// matching.

#include "QVStringSplit.h"

#include "QVStringInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <vector>

namespace {

// Calls element(start, end) for each element of the string in order; false
// when a call fails.
template<typename Element>
bool ForEachElement(QVStringRef string, QVStringRef delimiter, QVStringCompareOption options, Element element)
{
    uint32_t length = QVStringGetLength(string);
    uint32_t position = 0;
    while (position < length) {
        QVRange found;
        uint32_t element_end = length;
        uint32_t next = length;
        if (!QVStringIsEmpty(delimiter)
            && QVStringFind(string, QVRangeMake(position, length - position), delimiter, options, &found)) {
            element_end = found.offset;
            next = found.offset + found.length;
        }
        if (!element(position, element_end))
            return false;
        // A delimiter at the very end starts no trailing empty element.
        if (next >= length)
            break;
        position = next;
    }
    return true;
}

bool Substring(QVStringRef string, uint32_t start, uint32_t end, QVStringRef* r_part)
{
    return QVStringCopySubstring(string, QVRangeMake(start, end - start), r_part);
}

// The code points of a text, folded and normalised as the options say, so
// that the text and the pattern compare alike.
bool CodepointsFor(QVStringRef string, QVRange range, QVStringCompareOption options, std::vector<QVCodepoint>& r_out)
{
    QVStringRef part = nullptr;
    if (!QVStringMutableCopySubstring(string, range, &part))
        return false;
    bool ok = true;
    if ((options & kQVStringCompareCaseless) != 0)
        ok = QVStringFold(part, options);
    QVStringRef text = nullptr;
    if (ok && (options & kQVStringCompareNormalized) != 0)
        ok = QVStringNormalizedCopyNFC(part, &text);
    else if (ok)
        ok = QVStringCopy(part, &text);
    QVValueRelease(part);
    if (!ok)
        return false;
    uint32_t* codepoints = nullptr;
    uint32_t count = 0;
    ok = QVStringConvertToUTF32(text, &codepoints, &count);
    QVValueRelease(text);
    if (!ok) {
        // An unpaired high surrogate: read the text unit by unit instead.
        QVRange clamped = QVRangeClamp(range, QVStringGetLength(string));
        for (uint32_t i = 0; i < clamped.length; ++i)
            r_out.push_back(QVStringGetCharAtIndex(string, clamped.offset + i));
        return true;
    }
    r_out.assign(codepoints, codepoints + count);
    QVMemoryDeallocate(codepoints);
    return true;
}

using Codepoints = std::vector<QVCodepoint>;

bool MatchFrom(const Codepoints& text, size_t t, const Codepoints& pattern, size_t p);

// A bracketed class at pattern[p] == '['; answers whether the whole rest matches.
bool MatchClass(const Codepoints& text, size_t t, const Codepoints& pattern, size_t p)
{
    QVCodepoint c = text[t];
    size_t q = p + 1;
    bool negated = q < pattern.size() && pattern[q] == '!';
    if (negated)
        q += 1;
    bool matched = false;
    bool first_member = true;
    for (;;) {
        if (q >= pattern.size())
            return false; // the pattern ends before "]"
        QVCodepoint member = pattern[q];
        if (member == ']' && !first_member)
            break;
        first_member = false;
        if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
            if (c >= member && c <= pattern[q + 2])
                matched = true;
            q += 3;
        } else {
            if (c == member)
                matched = true;
            q += 1;
        }
    }
    if (matched == negated)
        return false;
    return MatchFrom(text, t + 1, pattern, q + 1);
}

bool MatchFrom(const Codepoints& text, size_t t, const Codepoints& pattern, size_t p)
{
    while (t < text.size() && p < pattern.size()) {
        QVCodepoint c = pattern[p];
        QVCodepoint current = text[t];
        if (c == 0)
            return current == 0;
        if (c == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                p += 1;
            if (p == pattern.size())
                return true;
            QVCodepoint next = pattern[p];
            for (; t < text.size(); ++t) {
                if ((text[t] == next || next == '?' || next == '[') && MatchFrom(text, t, pattern, p))
                    return true;
            }
            return false;
        }
        if (c == '[')
            return MatchClass(text, t, pattern, p);
        if (c != '?' && c != current)
            return false;
        t += 1;
        p += 1;
    }
    while (p < pattern.size() && pattern[p] == '*')
        p += 1;
    return p == pattern.size() && t == text.size();
}

} // namespace

bool QVStringSplit(QVStringRef string, QVStringRef element_delimiter, QVStringRef key_delimiter,
                   QVStringCompareOption options, QVArrayRef* r_array)
{
    if (QVStringIsEmpty(string)) {
        *r_array = QVValueRetain(kQVEmptyArray);
        return true;
    }
    QVArrayRef array;
    if (!QVArrayCreateMutable(&array))
        return false;
    uint32_t index = 0;
    bool ok = ForEachElement(string, element_delimiter, options, [&](uint32_t start, uint32_t end) {
        QVStringRef key = nullptr;
        QVStringRef value = nullptr;
        bool stored;
        if (key_delimiter == nullptr) {
            stored = Substring(string, start, end, &value) && QVArrayStoreValueAtIndex(array, ++index, value);
        } else {
            QVRange found;
            uint32_t key_end = end;
            uint32_t value_start = end;
            if (!QVStringIsEmpty(key_delimiter)
                && QVStringFind(string, QVRangeMake(start, end - start), key_delimiter, options, &found)) {
                key_end = found.offset;
                value_start = found.offset + found.length < end ? found.offset + found.length : end;
            }
            QVNameRef name = nullptr;
            stored = Substring(string, start, key_end, &key) && QVNameCreate(key, &name)
                && Substring(string, value_start, end, &value) && QVArrayStoreValue(array, true, name, value);
            QVValueRelease(name);
        }
        QVValueRelease(key);
        QVValueRelease(value);
        return stored;
    });
    if (!ok) {
        QVValueRelease(array);
        return false;
    }
    return QVArrayCopyAndRelease(array, r_array);
}

bool QVStringSplitByDelimiter(QVStringRef string, QVStringRef delimiter, QVStringCompareOption options,
                              QVProperListRef* r_list)
{
    if (QVStringIsEmpty(string)) {
        *r_list = QVValueRetain(kQVEmptyProperList);
        return true;
    }
    std::vector<QVValueRef> elements;
    bool ok = ForEachElement(string, delimiter, options, [&](uint32_t start, uint32_t end) {
        QVStringRef element;
        if (!Substring(string, start, end, &element))
            return false;
        elements.push_back(element);
        return true;
    });
    if (ok)
        ok = QVProperListCreate(elements.data(), uint32_t(elements.size()), r_list);
    for (QVValueRef element : elements)
        QVValueRelease(element);
    return ok;
}

bool QVStringDivideAtChar(QVStringRef string, QVCodepoint codepoint, QVStringCompareOption options,
                          QVStringRef* r_head, QVStringRef* r_tail)
{
    uint32_t length = QVStringGetLength(string);
    uint32_t found;
    if (!QVStringFirstIndexOfCharInRange(string, codepoint, QVRangeMake(0, length), options, &found)) {
        if (!QVStringCopy(string, r_head))
            return false;
        *r_tail = QVValueRetain(kQVEmptyString);
        return true;
    }
    uint32_t width = codepoint > 0xFFFF && !QVStringIsNative(string) ? 2 : 1;
    QVStringRef head;
    if (!Substring(string, 0, found, &head))
        return false;
    if (!Substring(string, found + width < length ? found + width : length, length, r_tail)) {
        QVValueRelease(head);
        return false;
    }
    *r_head = head;
    return true;
}

bool QVStringDivideAtIndex(QVStringRef string, uint32_t index, QVStringRef* r_head, QVStringRef* r_tail)
{
    QVStringRef head;
    if (!QVStringCopySubstring(string, QVRangeMake(0, index), &head))
        return false;
    uint32_t length = QVStringGetLength(string);
    uint32_t after = index < length ? index + 1 : length;
    if (!QVStringCopySubstring(string, QVRangeMake(after, length - after), r_tail)) {
        QVValueRelease(head);
        return false;
    }
    *r_head = head;
    return true;
}

bool QVStringBreakIntoChunks(QVStringRef string, QVChar delimiter, QVStringCompareOption options,
                             QVRange** r_ranges, uint32_t* r_count)
{
    uint32_t length = QVStringGetLength(string);
    uint32_t count = 1;
    if (length != 0) {
        count = QVStringCountChar(string, QVRangeMake(0, length), delimiter, options) + 1;
        if (QVStringGetCharAtIndex(string, length - 1) == delimiter)
            count -= 1;
    }
    void* block;
    if (!QVMemoryNewArray(count, sizeof(QVRange), &block))
        return false;
    QVRange* ranges = static_cast<QVRange*>(block);
    uint32_t index = 0;
    uint32_t offset = 0;
    while (offset != length && index < count) {
        uint32_t found;
        if (QVStringFirstIndexOfCharInRange(string, delimiter, QVRangeMake(offset, length - offset), options, &found)) {
            ranges[index++] = QVRangeMake(offset, found - offset);
            offset = found + 1;
        } else {
            ranges[index++] = QVRangeMake(offset, length - offset);
            break;
        }
    }
    *r_ranges = ranges;
    *r_count = count;
    return true;
}

bool QVStringWildcardMatch(QVStringRef string, QVRange range, QVStringRef pattern, QVStringCompareOption options)
{
    Codepoints text;
    Codepoints wildcard;
    if (!CodepointsFor(string, range, options, text)
        || !CodepointsFor(pattern, QVRangeMake(0, QVStringGetLength(pattern)), options, wildcard)) {
        QVErrorReset();
        return false;
    }
    return MatchFrom(text, 0, wildcard, 0);
}
