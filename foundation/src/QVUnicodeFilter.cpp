// Unicode filters: chains that decode native or UTF-16 text into code points,
// fold their case and normalise them to NFC run by run, forwards or
// backwards, without making a filtered copy of the text.

#include "QVUnicodeInternal.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringInternal.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <new>
#include <utility>

// The base: links, chain deletion and the forwarded marks.

void QVUnicodeFilter::MarkText()
{
    if (m_upstream != nullptr) m_upstream->MarkText();
}

// Yields 0 when no upstream stage keeps a mark, since each base implementation only passes the
// question one link up.
uint32_t QVUnicodeFilter::GetMarkedLength()
{
    return m_upstream != nullptr ? m_upstream->GetMarkedLength() : 0;
}

// Deleting any one link deletes the whole chain. Each link is cleared on both sides before the
// neighbour is deleted; otherwise the neighbour's destructor would follow its pointer back and
// delete this filter a second time.
QVUnicodeFilter::~QVUnicodeFilter()
{
    if (QVUnicodeFilter* downstream = std::exchange(m_downstream, nullptr)) {
        downstream->m_upstream = nullptr;
        delete downstream;
    }
    if (QVUnicodeFilter* upstream = std::exchange(m_upstream, nullptr)) {
        upstream->m_downstream = nullptr;
        delete upstream;
    }
}

// Sets both directions of the link together, which the destructor relies on. Links already held in
// these two fields are overwritten, not freed.
bool QVUnicodeFilter::PlaceBefore(QVUnicodeFilter* filter)
{
    filter->m_upstream = this;
    m_downstream = filter;
    return true;
}

bool QVUnicodeFilter::PlaceAfter(QVUnicodeFilter* filter)
{
    return filter->PlaceBefore(this);
}

// Heap stages are built by placement new in blocks from QVMemoryNew, so they must go back through
// the matching release call.
void QVUnicodeFilter::operator delete(void* block)
{
    QVMemoryDelete(block);
}

// Clears this filter's own links only; neighbours still point here until they are detached too.
void QVUnicodeFilter::Detach()
{
    m_downstream = nullptr;
    m_upstream = nullptr;
}

// Sources.

bool QVUnicodeFilterSource::HasData()
{
    return m_cursor < m_length;
}

void QVUnicodeFilterSource::MarkText()
{
    m_mark = m_cursor;
}

uint32_t QVUnicodeFilterSource::GetMarkedLength()
{
    // The mark is a zero-based cursor, so the length includes the marked position: a mark at
    // cursor 4 gives 5.
    return uint32_t(m_mark + 1);
}

// A source reads the text itself, so it refuses to have anything upstream.
bool QVUnicodeFilterSource::PlaceAfter(QVUnicodeFilter*)
{
    return false;
}

QVUnicodeFilterUTF16::QVUnicodeFilterUTF16(const QVChar* units, uint32_t length, bool reverse)
    : QVUnicodeFilterSource(length, reverse)
    , m_units(units)
{
}

// Peeks without moving: repeated calls give the same code point. It also records whether a
// surrogate pair was read, so AdvanceCursor must follow a GetCodepoint at the same position, or it
// would step one unit and land inside the pair.
QVCodepoint QVUnicodeFilterUTF16::GetCodepoint()
{
    // Text may itself contain U+FFFF, so HasData, not this value, tells the end reliably.
    if (m_cursor >= m_length) return 0xFFFF;
    uint32_t index = Index();
    QVChar unit = m_units[index];
    // Walking forwards the lead comes first: D83D then DE00 gives U+1F600. Walking backwards the
    // trail comes first, and its lead is the unit before it in the text. The bounds checks keep
    // the look-around inside the text.
    if (!m_reverse) {
        if (U16_IS_LEAD(unit) && index + 1 < m_length && U16_IS_TRAIL(m_units[index + 1])) {
            m_surrogate = true;
            return U16_GET_SUPPLEMENTARY(unit, m_units[index + 1]);
        }
    } else if (U16_IS_TRAIL(unit) && index > 0 && U16_IS_LEAD(m_units[index - 1])) {
        m_surrogate = true;
        return U16_GET_SUPPLEMENTARY(m_units[index - 1], unit);
    }
    // A surrogate without its partner is passed on as a single code point.
    return unit;
}

bool QVUnicodeFilterUTF16::AdvanceCursor()
{
    m_cursor += m_surrogate ? 2 : 1;
    m_surrogate = false;
    return m_cursor < m_length;
}

QVUnicodeFilterNative::QVUnicodeFilterNative(
    const QVNativeChar* bytes, uint32_t length, bool reverse)
    : QVUnicodeFilterSource(length, reverse)
    , m_bytes(reinterpret_cast<const uint8_t*>(bytes))
{
}

QVCodepoint QVUnicodeFilterNative::GetCodepoint()
{
    if (m_cursor >= m_length) return 0;
    uint8_t byte = m_bytes[Index()];
    // Only 0x80 to 0x9F need the map; every other byte equals its code point.
    if (byte >= 0x80 && byte <= 0x9F) return QVUnicodeCharMapFromNative(QVNativeChar(byte));
    return byte;
}

bool QVUnicodeFilterNative::AdvanceCursor()
{
    m_cursor++;
    return m_cursor < m_length;
}

// Folding stage.

QVCodepoint QVUnicodeFilterFold::GetCodepoint()
{
    QVCodepoint codepoint = m_upstream->GetCodepoint();
    // ASCII skips the ICU lookup: 'A' (0x41) plus 0x20 is 'a' (0x61).
    if (codepoint < 0x80)
        return codepoint >= 'A' && codepoint <= 'Z' ? codepoint + 0x20 : codepoint;
    // Simple folding maps one code point to one code point, so this stage needs no buffer and
    // stays in step with its upstream.
    return QVCodepoint(u_foldCase(UChar32(codepoint), U_FOLD_CASE_DEFAULT));
}

bool QVUnicodeFilterFold::AdvanceCursor()
{
    return m_upstream->AdvanceCursor();
}

bool QVUnicodeFilterFold::HasData()
{
    return m_upstream->HasData();
}

// Normalising stage.

namespace {

// The longest run gathered: NFC expands text at most threefold, so the
// normalised run always fits the buffer.
constexpr uint32_t kRunInputCapacity = kQVUnicodeFilterRunCapacity / 3;

// Combining marks answer false and so stay in the run of the character they follow.
bool StartsRun(QVCodepoint codepoint)
{
    if (codepoint >= 0x20 && codepoint < 0x7F) return true;
    // Tabs and line breaks are not grapheme bases; the white space test lets them start runs as
    // well.
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_GRAPHEME_BASE)
        || u_hasBinaryProperty(UChar32(codepoint), UCHAR_WHITE_SPACE);
}

const UNormalizer2* NFC()
{
    // Looked up once. A failure is remembered as null, and Refill then passes runs through
    // unnormalised.
    static const UNormalizer2* s_nfc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? nfc : nullptr;
    }();
    return s_nfc;
}

} // namespace

QVUnicodeFilterNormalize::QVUnicodeFilterNormalize(bool reverse)
    : m_reverse(reverse)
{
}

// Replaces the finished run with the next one. Forwards, "e" U+0301 "x" gathers "e" and the mark,
// then stops at "x". With no upstream data left, the count becomes 0.
void QVUnicodeFilterNormalize::Refill()
{
    // Gather one run with the source offset of each code point, in walk order.
    QVCodepoint input[kRunInputCapacity];
    uint32_t input_starts[kRunInputCapacity];
    uint32_t input_count = 0;
    uint32_t units = 0;
    bool composable = false;
    while (m_upstream->HasData()) {
        QVCodepoint codepoint = m_upstream->GetCodepoint();
        bool starts_run = StartsRun(codepoint);
        // The next run's first code point stays unread for the following refill; the count test
        // lets this run's own first one in.
        if (!m_reverse && input_count > 0 && starts_run) break;
        // An overlong run is split here and continues in the next refill. This check also keeps
        // the unchecked append below within its array.
        if (units + U16_LENGTH(codepoint) > kRunInputCapacity) break;
        // Must be read before AdvanceCursor moves the source on.
        input_starts[input_count] = m_upstream->SourceOffset();
        input[input_count++] = codepoint;
        units += U16_LENGTH(codepoint);
        composable |= codepoint >= 0x300;
        m_upstream->AdvanceCursor();
        // Backwards, marks arrive before their base, so the base belongs to this run and ends it.
        if (m_reverse && starts_run) break;
    }

    // The run in text order, as UTF-16.
    QVChar text[kRunInputCapacity];
    uint32_t text_length = 0;
    for (uint32_t i = 0; i < input_count; i++) {
        QVCodepoint codepoint = input[m_reverse ? input_count - 1 - i : i];
        U16_APPEND_UNSAFE(text, text_length, codepoint);
    }

    // Below U+0300 nothing composes or decomposes, so such runs are NFC.
    int32_t length = int32_t(text_length);
    const UNormalizer2* nfc = composable ? NFC() : nullptr;
    if (nfc != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        length = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(text), int32_t(text_length),
            reinterpret_cast<UChar*>(m_buffer), int32_t(kQVUnicodeFilterRunCapacity), &status);
        // If ICU fails, the run is delivered as gathered.
        if (U_FAILURE(status)) {
            std::copy(text, text + text_length, m_buffer);
            length = int32_t(text_length);
        }
    } else {
        std::copy(text, text + text_length, m_buffer);
    }

    // Decode into code points, then put them in walk order.
    m_count = 0;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(m_buffer, i, length, c);
        m_output[m_count++] = QVCodepoint(c);
    }
    if (m_reverse) std::reverse(m_output, m_output + m_count);
    // Offsets carry over one to one only if the count is unchanged. When "e" and U+0301 at offsets
    // 4 and 5 compose into one code point, it takes 4, the first offset gathered.
    for (uint32_t i = 0; i < m_count; i++)
        m_starts[i] = m_count == input_count ? input_starts[i] : input_starts[0];
    m_index = 0;
}

QVCodepoint QVUnicodeFilterNormalize::GetCodepoint()
{
    // Runs are fetched lazily, only once the previous one is used up.
    if (m_index >= m_count) Refill();
    return m_index < m_count ? m_output[m_index] : 0xFFFF;
}

bool QVUnicodeFilterNormalize::AdvanceCursor()
{
    // Refill resets the index, so a step taken before GetCodepoint has loaded a run would be lost.
    m_index++;
    return HasData();
}

bool QVUnicodeFilterNormalize::HasData()
{
    return m_index < m_count || m_upstream->HasData();
}

uint32_t QVUnicodeFilterNormalize::CurrentSourceOffset()
{
    // The upstream has already read past the whole run, so the position inside it must come from
    // the saved offsets. Once the run is used up, the upstream stands at the start of the next
    // one.
    if (m_index < m_count) return m_starts[m_index];
    return m_upstream->SourceOffset();
}

void QVUnicodeFilterNormalize::MarkText()
{
    // Kept here instead of being forwarded, because a source marking its own cursor would mark the
    // end of the run. One is added now, so GetMarkedLength returns it as it is.
    m_mark = CurrentSourceOffset() + 1;
}

uint32_t QVUnicodeFilterNormalize::GetMarkedLength()
{
    return m_mark;
}

// Chains.

namespace {

template<typename Filter, typename... Arguments> Filter* NewFilter(Arguments&&... arguments)
{
    void* block;
    if (!QVMemoryNew(sizeof(Filter), &block)) return nullptr;
    return new (block) Filter(std::forward<Arguments>(arguments)...);
}

// Appends a stage to the chain that ends at *x_last; on failure the whole
// chain is deleted and *x_last becomes null.
template<typename Filter, typename... Arguments>
void AppendStage(QVUnicodeFilter** x_last, Arguments&&... arguments)
{
    // Null means an earlier allocation failed, which lets the caller append stages without
    // checking between them.
    if (*x_last == nullptr) return;
    Filter* stage = NewFilter<Filter>(std::forward<Arguments>(arguments)...);
    if (stage == nullptr) {
        delete *x_last;
        *x_last = nullptr;
        return;
    }
    (*x_last)->PlaceBefore(stage);
    *x_last = stage;
}

} // namespace

// Returns the last stage, from which the caller pulls code points, or null if memory ran out.
// Deleting it frees the whole chain. The text is not copied and must outlive the filter.
QVUnicodeFilter* QVUnicodeFilterCreateForChars(const void* chars, uint32_t length,
    uint32_t encoding, QVStringCompareOption options, bool reverse)
{
    bool utf16 = encoding == kQVUnicodeFilterEncodingUTF16;
    QVUnicodeFilter* last;
    if (utf16)
        last = NewFilter<QVUnicodeFilterUTF16>(static_cast<const QVChar*>(chars), length, reverse);
    else
        last = NewFilter<QVUnicodeFilterNative>(
            static_cast<const QVNativeChar*>(chars), length, reverse);
    // Folding goes first, so that normalisation sees the folded text. Native text gets no
    // normalising stage even if the option is set.
    if (options & kQVStringCompareCaseless) AppendStage<QVUnicodeFilterFold>(&last);
    if (utf16 && (options & kQVStringCompareNormalized))
        AppendStage<QVUnicodeFilterNormalize>(&last, reverse);
    return last;
}

QVUnicodeFilter* QVUnicodeFilterCreateForString(QVStringRef string, QVStringCompareOption options)
{
    const QVString* text = QVStringResolve(reinterpret_cast<const QVString*>(string));
    bool utf16 = (text->header.flags & kQVStringFlagUnicode) != 0;
    return QVUnicodeFilterCreateForChars(
        text->buffer, text->length, utf16 ? kQVUnicodeFilterEncodingUTF16 : 0, options, false);
}

QVUnicodeFilter* QVUnicodeFilterCreateForData(
    QVDataRef data, uint32_t encoding, QVStringCompareOption options)
{
    uint32_t size = QVDataGetLength(data);
    // The length is counted in UTF-16 units, so an odd last byte is dropped: 7 bytes give 3 units.
    if (encoding == kQVUnicodeFilterEncodingUTF16) size /= 2;
    return QVUnicodeFilterCreateForChars(QVDataGetBytePtr(data), size, encoding, options, false);
}

// Builds the same chain from members, without heap allocation. Both sources are constructed, but
// the one not chosen gets length 0 and is never linked.
QVUnicodeFilterChain::QVUnicodeFilterChain(
    const void* chars, uint32_t length, bool native, QVStringCompareOption options, bool reverse)
    : m_utf16(static_cast<const QVChar*>(chars), native ? 0 : length, reverse)
    , m_native(static_cast<const QVNativeChar*>(chars), native ? length : 0, reverse)
    , m_normalize(reverse)
{
    m_source = native ? static_cast<QVUnicodeFilter*>(&m_native) : &m_utf16;
    m_last = m_source;
    if (options & kQVStringCompareCaseless) {
        m_last->PlaceBefore(&m_fold);
        m_last = &m_fold;
    }
    if (!native && (options & kQVStringCompareNormalized)) {
        m_last->PlaceBefore(&m_normalize);
        m_last = &m_normalize;
    }
}

QVUnicodeFilterChain::~QVUnicodeFilterChain()
{
    // The stages are members, not heap blocks: unlink them so that no stage's
    // destructor deletes a neighbour.
    m_utf16.Detach();
    m_native.Detach();
    m_fold.Detach();
    m_normalize.Detach();
}
