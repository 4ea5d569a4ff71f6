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

#include <cstdint>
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

struct WildcardRules {
    bool sets; // "?" and "[" are special
    bool starStopsAtNul; // a "*" before more pattern takes no NUL
    bool nulEndsPattern; // a NUL in the pattern ends the match: it holds when the text has a NUL
                         // there
    bool rangeStartIsMember; // x of x-y is a member of its own, so that it counts even when y is
                             // below it
};

enum class SetAnswer { In, Out, Unclosed };

// The set at pattern[at] (just after "["): whether the unit is in it, and
// where the pattern goes on after its "]".
template<typename Unit>
SetAnswer MatchSet(const Unit* pattern, size_t length, size_t at, Unit unit,
    bool range_start_is_member, size_t& r_after)
{
    bool negated = at < length && pattern[at] == '!';
    if (negated) at += 1;
    bool found = false;
    bool first = true;
    for (;;) {
        if (at >= length) return SetAnswer::Unclosed;
        Unit member = pattern[at];
        if (member == ']' && !first) break;
        first = false;
        // x-y: a "-" after a member and before anything but "]".
        if (at + 2 < length && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
            if ((unit >= member && unit <= pattern[at + 2])
                || (range_start_is_member && unit == member))
                found = true;
            at += 3;
            continue;
        }
        if (unit == member) found = true;
        at += 1;
    }
    r_after = at + 1;
    return found != negated ? SetAnswer::In : SetAnswer::Out;
}

// The wildcard match of every matcher in the system, over units of any
// width. It runs once along the subject; on a mismatch it goes back to the
// last "*" seen and lets that star take one more unit. Each subject unit is
// passed over at most once for each star, so the time is at most the product
// of the two lengths, where trying every position at every star afresh took
// exponential time.
template<typename Unit, typename Equal>
bool MatchWildcard(const Unit* subject, size_t subject_length, const Unit* pattern,
    size_t pattern_length, const WildcardRules& rules, Equal equal)
{
    constexpr size_t kNone = SIZE_MAX;
    size_t s = 0;
    size_t p = 0;
    size_t star_pattern = kNone; // the pattern after the last star
    size_t star_subject = 0; // where the text after that star starts now
    for (;;) {
        if (p < pattern_length && pattern[p] == '*') {
            while (p < pattern_length && pattern[p] == '*')
                p += 1;
            // A star ending the pattern takes the rest.
            if (p == pattern_length) return true;
            if (rules.starStopsAtNul && s < subject_length && subject[s] == 0) return false;
            star_pattern = p;
            star_subject = s;
            continue;
        }
        if (s == subject_length) return p == pattern_length;
        bool matched = false;
        size_t next = p + 1;
        if (p < pattern_length) {
            Unit symbol = pattern[p];
            if (rules.nulEndsPattern && symbol == 0) {
                if (subject[s] == 0) return true;
            } else if (rules.sets && symbol == '?') {
                matched = true;
            } else if (rules.sets && symbol == '[') {
                SetAnswer answer = MatchSet(
                    pattern, pattern_length, p + 1, subject[s], rules.rangeStartIsMember, next);
                // No alignment gets past an unclosed set.
                if (answer == SetAnswer::Unclosed) return false;
                matched = answer == SetAnswer::In;
            } else {
                matched = equal(subject[s], symbol);
            }
        }
        if (matched) {
            s += 1;
            p = next;
            continue;
        }
        if (star_pattern == kNone) return false;
        // The star takes one more unit (never a NUL where it stops at one:
        // the text after it never starts at one).
        star_subject += 1;
        if (star_subject >= subject_length || (rules.starStopsAtNul && subject[star_subject] == 0))
            return false;
        s = star_subject;
        p = star_pattern;
    }
}

uint8_t LowerAscii(uint8_t byte)
{
    return byte >= 'A' && byte <= 'Z' ? uint8_t(byte - 'A' + 'a') : byte;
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
    // The options have folded and normalised both sides already.
    WildcardRules rules { true, false, true, false };
    return MatchWildcard(text.data(), text.size(), wildcard.data(), wildcard.size(), rules,
        [](QVCodepoint a, QVCodepoint b) { return a == b; });
}

bool QVWildcardMatchBytes(const uint8_t* subject, uint32_t subject_length, const uint8_t* pattern,
    uint32_t pattern_length, uint32_t flags)
{
    WildcardRules rules { (flags & kQVWildcardStarsOnly) == 0,
        (flags & kQVWildcardStarStopsAtNul) != 0, false, true };
    if ((flags & kQVWildcardCaseless) != 0)
        return MatchWildcard(subject, subject_length, pattern, pattern_length, rules,
            [](uint8_t a, uint8_t b) { return LowerAscii(a) == LowerAscii(b); });
    return MatchWildcard(subject, subject_length, pattern, pattern_length, rules,
        [](uint8_t a, uint8_t b) { return a == b; });
}
