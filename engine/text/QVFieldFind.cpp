// Finding a string in a field's text by the find command's modes, and the
// found range as offsets and as a chunk description.

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVExecContext.h"

#include "QVCard.h"
#include "QVObject.h"
#include "QVStack.h"

#include "QVString.h"
#include "QVStringIndex.h"
#include "QVUnicode.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool IsSpace(QVCodepoint codepoint)
{
    return QVUnicodeIsWhitespace(codepoint);
}

bool IsBreak(QVCodepoint codepoint)
{
    return QVUnicodeIsWhitespace(codepoint) || QVUnicodeIsPunctuation(codepoint);
}

// Whether a hit of the mode at [hit, hit + length) of the text stands, and
// the length the find then covers. The text is a field's searchable copy,
// where a line feed stands between paragraphs: a break, as the start and
// end of a paragraph are.
bool AcceptHit(QVStringRef text, uint32_t mode, int32_t hit, int32_t length, int32_t& r_found_length)
{
    const int32_t size = int32_t(QVStringGetLength(text));
    auto at = [text](int32_t index) { return QVCodepoint(QVStringGetCharAtIndex(text, uint32_t(index))); };
    const bool at_start = hit == 0;
    const QVCodepoint before = at_start ? 0 : at(hit - 1);
    switch (mode) {
    case kQVFindModeNormal: {
        if (!at_start && !IsBreak(before)) return false;
        // The found text runs on to the end of the word.
        int32_t end = hit + length;
        while (end < size && !IsBreak(at(end)))
            end++;
        r_found_length = end - hit;
        return true;
    }
    case kQVFindModeWhole:
    case kQVFindModeWords: {
        if (!at_start && !IsSpace(before)) return false;
        const int32_t end = hit + length;
        if (end < size && !IsBreak(at(end))) return false;
        r_found_length = length;
        return true;
    }
    default:
        r_found_length = length;
        return true;
    }
}

// Whether descriptions name the field a card field: one on a card (not in
// a group) of a stack with HyperCard-style addressing.
bool UsesCardAddressing(const QVField& field)
{
    QVStack* stack = QVStackOf(field);
    const QVObject* owner = field.GetParent();
    return stack != nullptr && stack->IsHCAddressing() && owner != nullptr
        && owner->GetType() == kQVObjectTypeCard;
}

// The field's number on the current card, counted in its layer under
// HyperCard-style addressing.
int32_t NumberOf(QVField& field)
{
    QVStack* stack = QVStackOf(field);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card == nullptr) return 0;
    uint32_t layer = 0;
    if (stack->IsHCAddressing())
        layer = UsesCardAddressing(field) ? kQVCardLayerCard : kQVCardLayerBackground;
    return int32_t(card->GetControlPosition(field, kQVObjectTypeField, layer));
}

// The exact search of a native needle in native text by the library's
// memmem, else nothing (the string search then applies).
class NativeExactSearch {
public:
    NativeExactSearch(QVStringRef needle, uint32_t options)
    {
        if (QVStringCompareOption(options) != kQVStringCompareExact) return;
        const QVNativeChar* bytes = QVStringGetNativeCharPtr(needle);
        if (bytes == nullptr) return;
        m_needle = bytes;
        m_length = QVStringGetLength(needle);
    }

    // Whether the search applies to the text.
    bool Applies(QVStringRef chars) const
    {
        return m_needle != nullptr && m_length != 0 && QVStringGetNativeCharPtr(chars) != nullptr;
    }

    // The first hit inside [from, to), or false. The library's memmem sets
    // up tables on every call, which costs more than the search itself in
    // a paragraph of a line or two: a short range finds the needle's first
    // byte by memchr and compares the rest.
    bool Find(QVStringRef chars, uint32_t from, uint32_t to, QVRange& r_hit) const
    {
        if (to <= from || to - from < m_length) return false;
        const auto* text = reinterpret_cast<const char*>(QVStringGetNativeCharPtr(chars));
        const auto* needle = reinterpret_cast<const char*>(m_needle);
        if (to - from >= kLongRange) {
            const void* at = memmem(text + from, to - from, needle, m_length);
            if (at == nullptr) return false;
            r_hit = QVRangeMake(uint32_t(static_cast<const char*>(at) - text), m_length);
            return true;
        }
        const uint32_t last_start = to - m_length;
        while (from <= last_start) {
            const void* at = memchr(text + from, needle[0], last_start - from + 1);
            if (at == nullptr) return false;
            const auto offset = uint32_t(static_cast<const char*>(at) - text);
            if (memcmp(text + offset + 1, needle + 1, m_length - 1) == 0) {
                r_hit = QVRangeMake(offset, m_length);
                return true;
            }
            from = offset + 1;
        }
        return false;
    }

private:
    static constexpr uint32_t kLongRange = 4096;
    const QVNativeChar* m_needle { nullptr };
    uint32_t m_length { 0 };
};

// The text a find copies from the paragraphs before searching it: a region
// ends at a paragraph's end once it holds this many code units, or as many
// as were copied before it (so that the copy grows by doubling): a hit near
// the start copies little, and a long text is appended to the copy only a
// few times.
constexpr uint32_t kSearchRegionUnits = 64 * 1024;

} // namespace

bool QVField::ExtendSearchCopy(QVListNode* ring)
{
    SearchCopy& copy = m_searchCopy;
    if (copy.complete) return false;
    const uint32_t before = QVStringGetLength(copy.text);
    uint32_t size = before;
    // Native text gathers in one buffer appended once for the region; a
    // paragraph of other text is appended by itself.
    const uint32_t region = std::max(kSearchRegionUnits, before);
    std::string pending;
    pending.reserve(region + 1024);
    bool ok = true;
    auto flush = [&]() {
        if (pending.empty()) return;
        ok = ok
            && QVStringAppendNativeChars(copy.text,
                reinterpret_cast<const QVNativeChar*>(pending.data()), uint32_t(pending.size()));
        pending.clear();
    };
    QVParagraph* paragraph = copy.next;
    do {
        copy.starts.push_back(int32_t(size));
        QVStringRef chars = paragraph->GetText();
        const uint32_t length = QVStringGetLength(chars);
        if (const QVNativeChar* native = QVStringGetNativeCharPtr(chars)) {
            pending.append(reinterpret_cast<const char*>(native), length);
        } else {
            flush();
            ok = ok && QVStringAppend(copy.text, chars);
        }
        pending.push_back('\n');
        size += length + 1;
        paragraph = paragraph->GetNextParagraph();
    } while (paragraph != ring && size - before < region);
    flush();
    if (!ok) {
        copy = {};
        return false;
    }
    copy.next = paragraph;
    copy.complete = paragraph == ring;
    return true;
}

bool QVField::Find(QVExecContext& context, uint32_t card_id, uint32_t mode, QVStringRef text,
    bool continuing, bool mark_found)
{
    if ((m_flags & kQVFieldFlagDontSearch) != 0 || QVStringGetLength(text) == 0) return false;
    QVListNode* ring = ResolveParagraphs(card_id);
    if (ring == nullptr) return false;
    int32_t start = 0;
    if (continuing && QVFieldGetFound() == this) start = m_foundOffset + m_foundLength;
    if (start < 0) start = 0;
    const uint32_t options = context.GetStringOptions();
    const NativeExactSearch native(text, options);
    SearchCopy& copy = m_searchCopy;
    // The first hit of [from, end of chars) that stands; starts (the
    // copy's paragraph offsets) rejects a hit that crosses a paragraph
    // break, which a find never does.
    auto search = [&](QVStringRef chars, uint32_t from, const std::vector<int32_t>* starts,
                      int32_t& r_offset, int32_t& r_length) {
        const uint32_t size = QVStringGetLength(chars);
        const bool fast = native.Applies(chars);
        QVRange hit {};
        while (from < size
            && (fast ? native.Find(chars, from, size, hit)
                     : QVStringFind(chars, QVRangeMake(from, size - from), text,
                         QVStringCompareOption(options), &hit))) {
            bool inside = true;
            if (starts != nullptr) {
                const auto after
                    = std::upper_bound(starts->begin(), starts->end(), int32_t(hit.offset));
                const uint32_t paragraph_end
                    = after == starts->end() ? size - 1 : uint32_t(*after) - 1;
                inside = hit.offset + hit.length <= paragraph_end;
            }
            if (inside
                && AcceptHit(chars, mode, int32_t(hit.offset), int32_t(hit.length), r_length)) {
                r_offset = int32_t(hit.offset);
                return true;
            }
            // A rejected hit: the search goes on one character later.
            from = hit.offset + (QVStringIsValidSurrogatePair(chars, hit.offset) ? 2 : 1);
        }
        return false;
    };
    auto found = [&](int32_t offset, int32_t length) {
        if (mark_found) {
            QVField* previous = QVFieldGetFound();
            if (previous != nullptr && previous != this) {
                previous->ForgetFound();
                previous->Redraw();
            }
            m_foundOffset = offset;
            m_foundLength = length;
            QVFieldSetFound(this);
            if (IsOpen()) Redraw();
        }
        return true;
    };
    int32_t offset = 0;
    int32_t length = 0;
    const uint64_t stamp = QVParagraphGetEditStamp();
    const bool copied = copy.ring == ring && copy.stamp == stamp && copy.text.Get() != nullptr;
    if (!copied && (m_searchedRing != ring || m_searchedStamp != stamp)) {
        // The first find in this text since it changed searches the
        // paragraphs where they are; a second one copies the text, which
        // later finds search at the speed of contiguous text.
        m_searchedRing = ring;
        m_searchedStamp = stamp;
        const TextPlace place = PlaceOffsetNear(ring, start);
        QVParagraph* paragraph = place.paragraph;
        int64_t base = place.start;
        uint32_t from = uint32_t(place.index);
        for (;;) {
            QVStringRef chars = paragraph->GetText();
            if (search(chars, from, nullptr, offset, length))
                return found(int32_t(base + offset), length);
            base += int64_t(QVStringGetLength(chars)) + 1;
            paragraph = paragraph->GetNextParagraph();
            if (paragraph == ring) return false;
            from = 0;
        }
    }
    if (!copied) {
        copy = {};
        if (!QVStringCreateMutable(0, copy.text.Out())) return false;
        copy.ring = ring;
        copy.stamp = stamp;
        copy.next = static_cast<QVParagraph*>(ring);
    }
    // Regions already copied are searched first, then each new one as it
    // is copied.
    uint32_t from = uint32_t(start);
    for (;;) {
        if (search(copy.text, from, &copy.starts, offset, length)) return found(offset, length);
        // A region ends with a paragraph's break, which no hit crosses: the
        // next one is searched from its start.
        from = std::max(from, QVStringGetLength(copy.text));
        if (!ExtendSearchCopy(ring)) return false;
    }
}

void QVField::ClearFound()
{
    if (QVFieldGetFound() != this) return;
    ForgetFound();
    if (IsOpen()) Redraw();
}

bool QVField::GetFoundRange(bool line_mode, int32_t& r_start, int32_t& r_end)
{
    if (QVFieldGetFound() != this) return false;
    r_start = m_foundOffset;
    r_end = m_foundOffset + m_foundLength;
    if (!line_mode) return true;
    QVListNode* ring = ResolveParagraphs(0);
    int32_t start = r_start;
    int32_t end = r_start;
    QVParagraph* paragraph = LocateParagraph(ring, start, end, nullptr);
    if (paragraph == nullptr) return false;
    r_start -= start;
    r_end = r_start + paragraph->GetLength();
    return true;
}

int32_t QVField::CountChars(uint32_t card_id, int32_t from, int32_t to)
{
    QVListNode* ring = ResolveParagraphs(card_id);
    if (ring == nullptr || to <= from) return 0;
    int32_t count = 0;
    int32_t offset = 0;
    QVParagraph* paragraph = static_cast<QVParagraph*>(ring);
    do {
        const int32_t length = paragraph->GetLength();
        // The characters of this paragraph inside [from, to).
        int32_t index = from > offset ? from - offset : 0;
        const int32_t stop = to - offset < length ? to - offset : length;
        while (index < stop) {
            index = paragraph->NextGrapheme(index);
            count++;
        }
        // The break after the paragraph counts one.
        if (offset + length >= from && offset + length < to) count++;
        offset += length + 1;
        paragraph = paragraph->GetNextParagraph();
    } while (paragraph != ring && offset < to);
    return count;
}

void QVField::CodeUnitsToChars(uint32_t card_id, int32_t& x_start, int32_t& x_end)
{
    const int32_t start = x_start;
    x_start = CountChars(card_id, 0, start);
    x_end = x_end > start ? x_start + CountChars(card_id, start, x_end) : x_start + (x_end - start);
}

bool QVField::DescribeCharRange(int32_t start, int32_t end, QVStringRef& r_text)
{
    CodeUnitsToChars(0, start, end);
    return QVStringFormat(&r_text, "char %d to %d of %sfield %d", start + 1, end,
        UsesCardAddressing(*this) ? "card " : "", NumberOf(*this));
}

bool QVField::DescribeLineRange(int32_t start, int32_t end, QVStringRef& r_text)
{
    QVListNode* ring = ResolveParagraphs(0);
    if (ring == nullptr) return false;
    int32_t first = 0;
    int32_t relative_start = start;
    int32_t relative_end = start;
    LocateParagraph(ring, relative_start, relative_end, &first);
    // The last line is the one where the running sum of the lengths, each
    // plus 1, first reaches end.
    int32_t last = 0;
    int32_t sum = 0;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        last++;
        sum += paragraph.GetLength() + 1;
        return sum < end;
    });
    if (last < first) last = first;
    const char* card = UsesCardAddressing(*this) ? "card " : "";
    if (first == last)
        return QVStringFormat(&r_text, "line %d of %sfield %d", first, card, NumberOf(*this));
    return QVStringFormat(
        &r_text, "line %d to %d of %sfield %d", first, last, card, NumberOf(*this));
}

bool QVField::GetSelectionRange(bool line_mode, int32_t& r_start, int32_t& r_end)
{
    QVListNode* ring = IsOpen() ? m_paragraphs : ResolveParagraphs(0);
    if (ring == nullptr) return false;
    bool any = false;
    int32_t offset = 0;
    int32_t focused_offset = -1;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        const int32_t length = paragraph.GetLength();
        const bool last = paragraph.GetNextParagraph() == ring;
        if (&paragraph == m_focusedParagraph) focused_offset = offset;
        if (paragraph.HasSelection()) {
            int32_t start = 0;
            int32_t end = 0;
            paragraph.GetSelection(start, end);
            if (!any) r_start = line_mode ? offset : offset + start;
            r_end = line_mode ? offset + length + (last ? 0 : 1) : offset + end;
            any = true;
        }
        offset += length + 1;
        return true;
    });
    if (any) return true;
    // No selection: the insertion point (in line mode its line).
    auto* focused = m_focusedParagraph != nullptr ? m_focusedParagraph : static_cast<QVParagraph*>(ring);
    if (focused_offset < 0) focused_offset = 0;
    const int32_t index = focused->GetFocusedIndex();
    if (line_mode) {
        r_start = focused_offset;
        r_end = focused_offset + focused->GetLength() + (focused->GetNextParagraph() == ring ? 0 : 1);
    } else {
        r_start = r_end = focused_offset + (index == kQVParagraphNoIndex ? 0 : index);
    }
    return true;
}
