// Internals of the Unicode layer shared by the string files: the filter chains
// that walk native or UTF-16 text as code points (optionally case-folded and
// NFC-normalised, forwards or backwards), the code-point primitives of
// comparison, search and hashing built on them, and the string search
// building blocks that the index mapping, editing and splitting code use.
#pragma once

#include "QVUnicode.h"

#include "QVValueInternal.h"

// The encoding selector of QVUnicodeFilterCreateForChars that means UTF-16;
// every other value means native bytes.
constexpr uint32_t kQVUnicodeFilterEncodingUTF16 = 9;

// The capacity, in code units, of the normalising stage's run buffer.
constexpr uint32_t kQVUnicodeFilterRunCapacity = 256;

// One stage of a filter chain. A consumer reads the last stage: HasData, then
// GetCodepoint (once per step), then AdvanceCursor. Deleting any stage deletes
// the whole chain, so callers delete only the stage they read from.
class QVUnicodeFilter {
public:
    virtual QVCodepoint GetCodepoint() = 0;
    virtual bool AdvanceCursor() = 0;
    virtual bool HasData() = 0;
    // Records the current position.
    virtual void MarkText();
    // The source units from where the walk started (the end for a reverse
    // walk) up to and including the first unit of the code point that was
    // current at MarkText; one more than the length when the walk had ended.
    virtual uint32_t GetMarkedLength();
    virtual ~QVUnicodeFilter();
    // Makes this filter the upstream of the given one.
    virtual bool PlaceBefore(QVUnicodeFilter* filter);
    // Makes the given filter the upstream of this one; sources refuse.
    virtual bool PlaceAfter(QVUnicodeFilter* filter);

    static void operator delete(void* block);

    // Unlinks the chain without deleting anything (for chains whose stages
    // are not on the heap).
    void Detach();

    // The number of source units before the current code point.
    uint32_t SourceOffset()
    {
        MarkText();
        return GetMarkedLength() - 1;
    }

protected:
    QVUnicodeFilter* m_downstream = nullptr;
    QVUnicodeFilter* m_upstream = nullptr;
};

// What both sources share: a cursor over a buffer they do not own, counted
// from the walk's start, and a mark.
class QVUnicodeFilterSource : public QVUnicodeFilter {
public:
    QVUnicodeFilterSource(uint32_t length, bool reverse)
        : m_length(length)
        , m_reverse(reverse)
    {
    }
    bool HasData() override;
    void MarkText() override;
    uint32_t GetMarkedLength() override;
    bool PlaceAfter(QVUnicodeFilter* filter) override;

protected:
    // The buffer index of the unit at the cursor.
    uint32_t Index() const { return m_reverse ? m_length - 1 - m_cursor : m_cursor; }

    int64_t m_mark = -1;
    uint32_t m_cursor = 0;
    uint32_t m_length;
    bool m_reverse;
};

class QVUnicodeFilterUTF16 final : public QVUnicodeFilterSource {
public:
    QVUnicodeFilterUTF16(const QVChar* units, uint32_t length, bool reverse);
    QVCodepoint GetCodepoint() override;
    bool AdvanceCursor() override;

private:
    bool m_surrogate = false;
    const QVChar* m_units;
};

class QVUnicodeFilterNative final : public QVUnicodeFilterSource {
public:
    QVUnicodeFilterNative(const QVNativeChar* bytes, uint32_t length, bool reverse);
    QVCodepoint GetCodepoint() override;
    bool AdvanceCursor() override;

private:
    const uint8_t* m_bytes;
};

class QVUnicodeFilterFold final : public QVUnicodeFilter {
public:
    QVCodepoint GetCodepoint() override;
    bool AdvanceCursor() override;
    bool HasData() override;
};

// Rewrites its upstream's code points into NFC, one run at a time. A run is a
// code point and the ones after it up to the next with Grapheme_Base or
// White_Space (forwards), so runs never split a combining sequence.
class QVUnicodeFilterNormalize final : public QVUnicodeFilter {
public:
    explicit QVUnicodeFilterNormalize(bool reverse);
    QVCodepoint GetCodepoint() override;
    bool AdvanceCursor() override;
    bool HasData() override;
    void MarkText() override;
    uint32_t GetMarkedLength() override;

private:
    void Refill();
    uint32_t CurrentSourceOffset();

    // The normalised run as UTF-16 (text order), then as code points in walk
    // order, each with the source offset where it starts: its own when
    // normalisation kept the number of code points, else the run's start.
    QVChar m_buffer[kQVUnicodeFilterRunCapacity];
    QVCodepoint m_output[kQVUnicodeFilterRunCapacity];
    uint32_t m_starts[kQVUnicodeFilterRunCapacity];
    uint32_t m_count = 0;
    uint32_t m_index = 0;
    uint32_t m_mark = 0;
    bool m_reverse;
};

// Factories. Each returns the last stage of a new chain, or null (out of
// memory pending) after deleting what it built.
QVUnicodeFilter* QVUnicodeFilterCreateForChars(const void* chars, uint32_t length,
    uint32_t encoding, QVStringCompareOption options, bool reverse);
QVUnicodeFilter* QVUnicodeFilterCreateForString(QVStringRef string, QVStringCompareOption options);
QVUnicodeFilter* QVUnicodeFilterCreateForData(
    QVDataRef data, uint32_t encoding, QVStringCompareOption options);

// A chain whose stages live inside this object: the code-point paths build
// one per walk without touching the heap.
class QVUnicodeFilterChain {
public:
    QVUnicodeFilterChain(const void* chars, uint32_t length, bool native,
        QVStringCompareOption options, bool reverse);
    ~QVUnicodeFilterChain();
    QVUnicodeFilterChain(const QVUnicodeFilterChain&) = delete;
    QVUnicodeFilterChain& operator=(const QVUnicodeFilterChain&) = delete;

    QVUnicodeFilter& Last() { return *m_last; }

private:
    QVUnicodeFilterUTF16 m_utf16;
    QVUnicodeFilterNative m_native;
    QVUnicodeFilterFold m_fold;
    QVUnicodeFilterNormalize m_normalize;
    QVUnicodeFilter* m_source;
    QVUnicodeFilter* m_last;
};

// Code-point primitives. Each text is a (pointer, length in code units,
// native-storage flag) triple; positions and lengths are in that text's units.
int32_t QVUnicodeCompare(const void* a, uint32_t a_length, bool a_native, const void* b,
    uint32_t b_length, bool b_native, QVStringCompareOption options);
void QVUnicodeSharedPrefix(const void* a, uint32_t a_length, bool a_native, const void* b,
    uint32_t b_length, bool b_native, QVStringCompareOption options, uint32_t* r_a_length,
    uint32_t* r_b_length);
void QVUnicodeSharedSuffix(const void* a, uint32_t a_length, bool a_native, const void* b,
    uint32_t b_length, bool b_native, QVStringCompareOption options, uint32_t* r_a_length,
    uint32_t* r_b_length);
bool QVUnicodeFirstIndexOf(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, uint32_t* r_offset);
bool QVUnicodeLastIndexOf(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, uint32_t* r_offset);
bool QVUnicodeFirstIndexOfChar(const void* text, uint32_t length, bool native,
    QVCodepoint codepoint, QVStringCompareOption options, uint32_t* r_offset);
bool QVUnicodeLastIndexOfChar(const void* text, uint32_t length, bool native, QVCodepoint codepoint,
    QVStringCompareOption options, uint32_t* r_offset);
// The first occurrence as (offset, text units it covers).
bool QVUnicodeFind(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, QVRange* r_found);
// Non-overlapping occurrences; r_last (may be null) gets the last one.
uint32_t QVUnicodeCount(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, QVRange* r_last);
uint32_t QVUnicodeHash(
    const void* text, uint32_t length, bool native, QVStringCompareOption options);

// The simple case folding of a native byte as a code unit. It agrees with the
// folding of the UTF-16 paths for every byte, including 0xB5 (micro sign),
// which folds to U+03BC.
QVChar QVUnicodeNativeFoldUnit(uint8_t byte);

// Simple case folding of each code point of a buffer into a new one.
bool QVUnicodeFoldCodepoints(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
// Whether a boundary lies between two Hangul syllable classes.
bool QVUnicodeHangulPairBreaks(int32_t before, int32_t after);

// String search building blocks. Ranges are clamped; found ranges are
// absolute. FindNth counts from 1.
bool QVStringFindInRange(QVStringRef string, uint32_t start, uint32_t length, QVStringRef needle,
    QVStringCompareOption options, QVRange* r_found);
bool QVStringFindNth(QVStringRef string, QVRange range, QVStringRef needle, uint32_t n,
    QVStringCompareOption options, QVRange* r_found);
uint32_t QVStringCountInRange(QVStringRef string, QVRange range, QVStringRef needle,
    QVStringCompareOption options, QVRange* r_last);
