/* Text chunk iteration (C++ only): walking a string chunk by chunk for one
 * chunk type, and the counting, membership and offset questions asked on top
 * of that walk. Positions are UTF-16 code units of the string. */
#pragma once

#ifdef __cplusplus

#include "QVChunkIndex.h"

class QV_API QVTextChunkIterator {
public:
    virtual ~QVTextChunkIterator();

    // Moves to the following chunk; false when the walk is over.
    virtual bool Next() = 0;
    // The 1-based number of the first chunk after the skipped ones that
    // matches the needle (whole chunks when whole is set), 0 when none.
    virtual uint32_t ChunkOffset(QVStringRef needle, uint32_t skip, const uint32_t* limit, bool whole);
    // The number of chunks still to come; consumes the walk.
    virtual uint32_t CountChunks();
    // Whether the needle equals one of the chunks.
    virtual bool IsAmong(QVStringRef needle);

    QVStringRef string; // retained
    QVRange range; // the current chunk
    bool last = false; // the current chunk is known to be the last
    uint32_t end = 0; // where the walk stops
    QVStringCompareOption options = kQVStringCompareCaselessNormalized;
    QVChunkType type;

protected:
    QVTextChunkIterator(QVStringRef string, const QVRange* sub_range, QVChunkType type);
    // Whether the current chunk equals (or, without whole, contains) the needle.
    bool CurrentChunkMatches(QVStringRef needle, bool whole);
};

class QV_API QVTextChunkIteratorGrapheme : public QVTextChunkIterator {
public:
    QVTextChunkIteratorGrapheme(QVStringRef string, const QVRange* sub_range);
    bool Next() override;
};

class QV_API QVTextChunkIteratorCodepoint : public QVTextChunkIterator {
public:
    QVTextChunkIteratorCodepoint(QVStringRef string, const QVRange* sub_range);
    bool Next() override;
};

class QV_API QVTextChunkIteratorCodeunit : public QVTextChunkIterator {
public:
    QVTextChunkIteratorCodeunit(QVStringRef string, const QVRange* sub_range, QVChunkType type);
    bool Next() override;
    uint32_t ChunkOffset(QVStringRef needle, uint32_t skip, const uint32_t* limit, bool whole) override;
    uint32_t CountChunks() override;
    bool IsAmong(QVStringRef needle) override;
};

class QV_API QVTextChunkIteratorDelimited : public QVTextChunkIterator {
public:
    QVTextChunkIteratorDelimited(QVStringRef string, const QVRange* sub_range, QVChunkType type,
                                 QVStringRef delimiter);
    ~QVTextChunkIteratorDelimited() override;
    bool Next() override;
    uint32_t ChunkOffset(QVStringRef needle, uint32_t skip, const uint32_t* limit, bool whole) override;
    bool IsAmong(QVStringRef needle) override;
    // Replaces the delimiter between steps (retains the new one).
    void SetDelimiter(QVStringRef delimiter);

    uint32_t delimiter_length;
    QVStringRef delimiter; // retained
    bool first = true;

private:
    bool IsWholeChunkAt(uint32_t offset, uint32_t length);
    // Next's step from the given start for every case but the common one
    // (a kept plain unit); out of line.
    __attribute__((noinline)) bool NextFrom(uint32_t start);
    // Makes the chunk from start up to the next plain delimiter unit.
    void StepOverPlainUnit(QVChar unit, uint32_t start);
    // Whether the delimiter is one plain unit that a simple scan finds, with
    // the answer kept for the immutable delimiter it was worked out for.
    bool PlainDelimiterUnit(QVChar& r_unit);

    QVStringRef m_plain_for = nullptr; // not retained; compared by identity
    QVChar m_plain_unit = 0;
    bool m_plain = false;
};

class QV_API QVTextChunkIteratorWord : public QVTextChunkIterator {
public:
    QVTextChunkIteratorWord(QVStringRef string, const QVRange* sub_range, QVStringRef line_delimiter);
    ~QVTextChunkIteratorWord() override;
    bool Next() override;

    QVStringRef line_delimiter; // retained
};

class QV_API QVTextChunkIteratorBreak : public QVTextChunkIterator {
public:
    QVTextChunkIteratorBreak(QVStringRef string, const QVRange* sub_range, QVChunkType type);
    ~QVTextChunkIteratorBreak() override;
    bool Next() override;

    QVRange* ranges = nullptr;
    uint32_t range_count = 0;
    uint32_t next_index = 0;
};

// A new iterator for the chunk type, or null (tokens, bytes, unknown types and
// allocation failure). A sub-range length of 0xFFFFFFFF runs to the end.
QV_API QVTextChunkIterator* QVTextChunkIteratorCreate(QVStringRef string, const QVRange* sub_range,
                                                      QVChunkType type, QVStringRef line_delimiter,
                                                      QVStringRef item_delimiter,
                                                      QVStringCompareOption options);

#endif
