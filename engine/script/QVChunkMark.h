// Chunk units and the extents of text units: where line 3, the last word or
// item 2 to 4 of a text begin and end, the delimiters a whole unit takes
// with it when it is deleted, and the delimiters put in front of a unit that
// lies past the end of the text.
#pragma once

#include "QVChunkIndex.h"
#include "QVTextChunkIterator.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVObject;
class QVScriptPoint;

// The unit and ordinal ids of the chunk words.
enum QVEngineChunkType : uint32_t {
    kQVEngineChunkNone = 0,
    kQVEngineChunkRecent = 9,
    kQVEngineChunkThis = 10,
    kQVEngineChunkFirst = 11, // 11 to 20: first to tenth
    kQVEngineChunkTenth = 20,
    kQVEngineChunkLast = 21,
    kQVEngineChunkNext = 22,
    kQVEngineChunkPrevious = 23,
    kQVEngineChunkMiddle = 24,
    kQVEngineChunkAny = 25,
    kQVEngineChunkUrl = 30,
    kQVEngineChunkUrlHeader = 31,
    kQVEngineChunkAlias = 32,
    kQVEngineChunkDocument = 33,
    kQVEngineChunkStack = 41,
    kQVEngineChunkAudioClip = 43,
    kQVEngineChunkVideoClip = 44,
    kQVEngineChunkBackground = 45,
    kQVEngineChunkCard = 46,
    kQVEngineChunkMarked = 47,
    kQVEngineChunkGroup = 48,
    kQVEngineChunkControl = 49,
    kQVEngineChunkButton = 50,
    kQVEngineChunkField = 60,
    kQVEngineChunkLine = 61,
    kQVEngineChunkParagraph = 62,
    kQVEngineChunkSentence = 63,
    kQVEngineChunkItem = 64,
    kQVEngineChunkWord = 65,
    kQVEngineChunkTrueWord = 66,
    kQVEngineChunkToken = 67,
    kQVEngineChunkCharacter = 68,
    kQVEngineChunkCodepoint = 69,
    kQVEngineChunkCodeunit = 70,
    kQVEngineChunkByte = 71,
    kQVEngineChunkElement = 72,
};

inline bool QVEngineChunkIsOrdinal(uint32_t unit)
{
    return unit >= 8 && unit <= kQVEngineChunkAny;
}
inline bool QVEngineChunkIsTextUnit(uint32_t unit)
{
    return unit >= kQVEngineChunkLine && unit <= kQVEngineChunkByte;
}

// The foundation's chunk type of a text unit (0 for any other id).
QVChunkType QVEngineChunkToChunkType(uint32_t unit);

// A text with a marked range, narrowed part by part. The value is a string,
// or data for byte chunks; added counts the code units that filling put in.
struct QVMarkedText {
    QVMarkedText() = default;
    QVMarkedText(const QVMarkedText&) = delete;
    QVMarkedText& operator=(const QVMarkedText&) = delete;
    ~QVMarkedText();
    // Takes the value's reference and marks all of it.
    void Reset(QVValueRef value);

    QVValueRef value { nullptr };
    uint32_t start { 0 };
    uint32_t finish { 0 };
    int32_t added { 0 };
};

// How a text part is marked. Fill creates the missing lines or items in
// front of a chunk past the end; whole takes a line's, paragraph's or
// item's delimiter or a word's white space with the unit, as deleting does,
// unless a finer part follows.
enum QVChunkMarkOption : uint32_t {
    kQVChunkMarkPlain = 0,
    kQVChunkMarkFill = 1,
    kQVChunkMarkWhole = 2,
    kQVChunkMarkFiner = 4,
};

// The extents of count units after skipping first units of the range, and
// how many of the skipped units were not there.
struct QVChunkExtents {
    uint32_t start;
    uint32_t finish;
    uint32_t missing;
};

void QVChunkGetExtents(QVExecContext& context, QVStringRef text, QVRange range, uint32_t unit,
    uint32_t first, uint32_t count, uint32_t options, QVChunkExtents& r_extents);

// The units of the range (of all the text without one).
uint32_t QVChunkCountUnits(
    QVExecContext& context, uint32_t unit, QVStringRef text, const QVRange* range);

// A 1-based first and last (negative from the end) as a 0-based first and a
// count over the range.
void QVChunkResolveRangeForUnit(QVExecContext& context, uint32_t unit, int32_t first,
    int32_t last, QVStringRef text, QVRange range, uint32_t& r_first, uint32_t& r_count);
// An ordinal as a 0-based first and a count; error 810 for an ordinal that
// addresses no unit.
bool QVChunkGetOrdinalExtents(QVExecContext& context, uint32_t unit, uint32_t ordinal,
    QVValueRef value, QVRange range, uint32_t& r_first, uint32_t& r_count);

// Narrowing a marked text by one text part.
bool QVChunkMarkRange(QVExecContext& context, uint32_t unit, int32_t first, int32_t last,
    uint32_t options, QVMarkedText& x_mark);
bool QVChunkMarkOrdinal(QVExecContext& context, uint32_t unit, uint32_t ordinal, uint32_t options,
    QVMarkedText& x_mark);
bool QVChunkMarkBytesRange(QVExecContext& context, int32_t first, int32_t last, QVMarkedText& x_mark);
bool QVChunkMarkBytesOrdinal(QVExecContext& context, uint32_t ordinal, QVMarkedText& x_mark);
// Lines and items by non-negative positions: a forward search for the
// delimiter, without counting the units.
bool QVChunkMarkDelimitedForEval(
    QVExecContext& context, uint32_t unit, int32_t first, int32_t last, QVMarkedText& x_mark);
// Inserts the missing line or item delimiters at the marked finish.
bool QVChunkPadDelimiters(
    QVExecContext& context, uint32_t unit, uint32_t missing, QVMarkedText& x_mark);

// The interface a field offers for the text of one of its cards.
class QVChunkFieldText {
public:
    virtual ~QVChunkFieldText() = default;
    virtual uint32_t GetLength(uint32_t part_id) = 0;
    // Replaces [start, finish) of that card's text; offsets beyond the text
    // append at its end.
    virtual bool ReplaceParagraphs(
        uint32_t part_id, uint32_t start, uint32_t finish, QVStringRef text) = 0;
};

// The start and finish of a field chunk; when marking put filling
// delimiters into the marked text, they are first appended to the field's
// text so that the chunk exists. Status 0 when the text cannot be made.
bool QVChunkApplyFieldMark(QVExecContext& context, QVChunkFieldText& field, uint32_t part_id,
    const QVMarkedText& mark, uint32_t& r_start, uint32_t& r_finish);

// What a chunk of a field's or button's text names: the object, the card
// whose contents are meant (0 for the shared or current ones), the marked
// text of the object's plain text (paragraphs joined by line feeds), so that
// its start and finish are code-unit offsets over the object's text with
// each paragraph break counting one, and the array form's key.
struct QVObjectChunkRef {
    QVObject* object { nullptr };
    uint32_t part_id { 0 };
    QVMarkedText mark;
    QVNameRef key { nullptr };
};

// The object's text through the object tree's services, as the field mark
// needs it.
class QVObjectTextRanges : public QVChunkFieldText {
public:
    explicit QVObjectTextRanges(QVObject& object)
        : m_object(object)
    {
    }
    uint32_t GetLength(uint32_t part_id) override;
    bool ReplaceParagraphs(
        uint32_t part_id, uint32_t start, uint32_t finish, QVStringRef text) override;

private:
    QVObject& m_object;
};

// Walks the script tokens of a text (or of a range of it) as chunks: each
// chunk is a token's text, at its offset in the text. Tokenising never
// records an error.
class QVTokenChunkIterator : public QVTextChunkIterator {
public:
    QVTokenChunkIterator(QVStringRef string, const QVRange* sub_range);
    ~QVTokenChunkIterator() override;
    QVTokenChunkIterator(const QVTokenChunkIterator&) = delete;
    QVTokenChunkIterator& operator=(const QVTokenChunkIterator&) = delete;
    bool Next() override;

private:
    QVScriptPoint* m_point { nullptr };
    QVStringRef m_text { nullptr }; // what the point reads
    uint32_t m_base { 0 }; // where that text starts in the string
};

// A new iterator over the text's units under the context's delimiters and
// options (null when it cannot be made); the range form walks only the range.
QVTextChunkIterator* QVExecCreateChunkIterator(QVExecContext& context, QVStringRef text, uint32_t unit);
QVTextChunkIterator* QVExecCreateChunkIteratorForRange(
    QVExecContext& context, QVStringRef text, QVRange range, uint32_t unit);
// Takes up the context's current options (and line or item delimiter) and
// moves to the next chunk; false when the walk is over.
bool QVExecRefreshChunkIterator(QVExecContext& context, QVTextChunkIterator& x_iterator);

// The prepositions of putting text into a unit range of a string.
enum : uint32_t {
    kQVChunkPutAfter = 1,
    kQVChunkPutBefore = 4,
    kQVChunkPutInto = 7,
};

// The text of units first to last (1-based, negative from the end) of a
// string; the empty string for a range without units.
bool QVChunkCopyText(QVExecContext& context, QVStringRef text, uint32_t unit, int32_t first,
    int32_t last, QVStringRef& r_text);
// Puts the value into, before or after units first to last of a mutable
// string, filling missing lines or items first. Any other preposition
// leaves the string as it is, apart from the filling.
bool QVChunkInsertText(QVExecContext& context, QVStringRef x_text, uint32_t unit, int32_t first,
    int32_t last, uint32_t preposition, QVStringRef value);
