// The text forms of a field and of a chunk of it: RTF, HTML and styled
// arrays read and set, plain text with list labels or list tabs, where the
// chunk starts (its character and line index) and whether its text needs
// Unicode. A whole field answers for its whole text; a chunk for its range.

#include "QVFieldRichText.h"

#include "QVField.h"
#include "QVFieldChunk.h"
#include "QVHtmlReader.h"
#include "QVHtmlWriter.h"
#include "QVParagraph.h"
#include "QVRtfReader.h"
#include "QVRtfWriter.h"
#include "QVStyledArray.h"
#include "QVTextExport.h"

#include "QVObjectProperties.h"

#include "QVChunkMark.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVArray.h"
#include "QVErrorNumbers.h"
#include "QVMemory.h"
#include "QVStringEncoding.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The fields whose text a rich-text form is replacing now.
std::vector<QVField*> s_replacing;

// The part of a field's text that a property call works on. An end of INT32_MAX stands for the end
// of the text, so the defaults cover a whole field.
struct Range {
    QVField* field { nullptr };
    QVListNode* ring { nullptr };
    int32_t start { 0 };
    int32_t end { INT32_MAX };
};

// On false the error has already been thrown into the context, so the callers just return.
bool RangeOf(QVExecContext& context, const QVPropertyTarget& target, Range& r_range)
{
    return QVFieldTargetRange(context, target, r_range.field, r_range.ring, r_range.start, r_range.end);
}

void GetRtf(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    if (!QVRtfExportParagraphs(range.ring, range.start, range.end, r_value)) context.ThrowOutOfMemory();
}

// The writer fills a byte string, which then becomes an engine string. Either step failing is
// reported as out of memory, and r_value is assigned only when both have worked.
void GetHtml(QVExecContext& context, const QVPropertyTarget& target, bool effective, QVValueRef& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    std::string html;
    QVStringRef text = nullptr;
    if (!QVHtmlWriteParagraphs(range.ring, range.start, range.end, effective, html)
        || !QVStringCreateWithNativeChars(html.data(), uint32_t(html.size()), &text)) {
        context.ThrowOutOfMemory();
        return;
    }
    r_value = text;
}

// Fixes the effective choice at compile time, because a property row holds a plain function
// pointer with no room for an extra argument. The styled-text getter does the same with two
// choices.
template<bool Effective> void GetHtmlText(QVExecContext& context, const QVPropertyTarget& target, QVValueRef& r_value)
{
    GetHtml(context, target, Effective, r_value);
}

template<bool Formatted, bool Effective>
void GetStyledText(QVExecContext& context, const QVPropertyTarget& target, QVArrayRef& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    if (!QVStyledArrayWrite(range.ring, range.start, range.end, Formatted, Effective, r_value))
        context.ThrowOutOfMemory();
}

// Replaces the range by the paragraphs while the field's rich-text flag is
// set; an absent ring (a form that gave nothing) empties the range.
void Replace(QVExecContext& context, const QVPropertyTarget& target, QVListNode* paragraphs)
{
    // The ring passed in belongs to this function from here on: it is destroyed if the target has
    // no usable range, and otherwise handed to QVFieldReplaceRange, which uses it up or destroys
    // it.
    Range range;
    if (!RangeOf(context, target, range)) {
        if (paragraphs != nullptr) QVParagraphRingDestroy(paragraphs);
        return;
    }
    // QVFieldReplaceRange needs at least one paragraph to join to the text around it, so an empty
    // result is turned into a ring made from empty text.
    if (paragraphs == nullptr) paragraphs = QVTextImportPlainText(range.field, kQVEmptyString);
    if (paragraphs == nullptr) return context.ThrowOutOfMemory();
    // Pushed and popped around the replacement alone, so a call that arrives while it runs can
    // find the field here. A list rather than a single pointer lets replacements in different
    // fields nest.
    s_replacing.push_back(range.field);
    const bool replaced = QVFieldReplaceRange(*range.field, target.partId, range.start, range.end, paragraphs);
    s_replacing.pop_back();
    if (!replaced) context.ThrowOutOfMemory();
}

bool IsReplacing(const QVField* field)
{
    for (const QVField* replacing : s_replacing)
        if (replacing == field) return true;
    return false;
}

// The reader takes bytes, so the string is first converted to the native encoding. The buffer is
// freed before the result is tested, which covers the failing path too.
void SetRtf(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVField* field = QVFieldOf(target.object);
    if (field == nullptr) return context.Throw(kQVExecErrorNoTextObject);
    QVNativeChar* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToNative(value, &bytes, &count)) return context.ThrowOutOfMemory();
    QVListNode* paragraphs = QVRtfReadParagraphs(field, reinterpret_cast<const uint8_t*>(bytes), count);
    QVMemoryDeleteArray(bytes);
    if (paragraphs == nullptr) return context.ThrowOutOfMemory();
    Replace(context, target, paragraphs);
}

void SetHtml(QVExecContext& context, const QVPropertyTarget& target, QVValueRef value)
{
    QVField* field = QVFieldOf(target.object);
    if (field == nullptr) return context.Throw(kQVExecErrorNoTextObject);
    // Asked before the value is parsed, so a refused call builds no paragraphs. It leaves a
    // message in the result rather than throwing, and the field keeps its text. Of the setters
    // here, this one alone makes the test.
    if (IsReplacing(field)) {
        context.SetResultToCString("can't set HTMLtext while images are loading");
        return;
    }
    QVListNode* paragraphs = QVHtmlReadValue(field, value);
    if (paragraphs == nullptr) return context.ThrowOutOfMemory();
    Replace(context, target, paragraphs);
}

void SetStyled(QVExecContext& context, const QVPropertyTarget& target, QVArrayRef value)
{
    QVField* field = QVFieldOf(target.object);
    if (field == nullptr) return context.Throw(kQVExecErrorNoTextObject);
    // A null ring is not an error here, unlike in the RTF and HTML setters: Replace takes it as
    // empty text and clears the range.
    Replace(context, target, QVStyledArrayRead(field, value));
}

// Which export a text getter uses. As a template argument it gives each property row its own
// function while the range and error handling stay in one place.
enum class Labels : uint8_t { None, Labels, Tabs };

template<Labels Kind> bool ExportText(const Range& range, QVStringRef& r_text)
{
    if constexpr (Kind == Labels::None) return QVTextExportPlainText(range.ring, range.start, range.end, r_text);
    if constexpr (Kind == Labels::Labels)
        return QVTextExportWithListLabels(range.ring, range.start, range.end, r_text);
    return QVTextExportWithListTabs(range.ring, range.start, range.end, r_text);
}

template<Labels Kind> void GetText(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    if (!ExportText<Kind>(range, r_value)) context.ThrowOutOfMemory();
}

// The same as UTF-16 in the machine's byte order.
template<Labels Kind> void GetUnicodeText(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    QVStringRef text = nullptr;
    // The encoder takes over the exported string, so there is no release here as there is in
    // GetEncoding. If the export fails, the encoder is not called.
    if (!ExportText<Kind>(range, text)
        || !QVStringEncodeAndRelease(text, kQVStringEncodingUTF16LE, false, &r_value))
        context.ThrowOutOfMemory();
}

void SetText(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    // Without a chunk the whole text is set in one call. With one, only the paragraphs' text
    // between the chunk's start and end is replaced.
    const bool set = target.chunk == nullptr
        ? range.field->SetPlainText(target.partId, value)
        : range.field->ReplaceParagraphs(target.partId, range.start, range.end, value, false, QVDeleteStyle::Deleted);
    if (!set) context.ThrowOutOfMemory();
}

void SetUnicodeText(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    QVStringRef text = nullptr;
    // The decoded string is owned here and released after SetText, which reports its own errors.
    if (!QVStringDecode(value, kQVStringEncodingUTF16LE, false, &text)) return context.ThrowOutOfMemory();
    SetText(context, target, text);
    QVValueRelease(text);
}

void GetCharIndex(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    // Scripts count characters from 1, so the characters ahead of the chunk are counted and one is
    // added: with four before it the answer is 5, and at the very start it is 1.
    r_value = uint32_t(range.field->CountChars(target.partId, 0, range.start)) + 1;
}

void GetLineIndex(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    // IndexToParagraph rewrites the positions it is given, so it gets copies, both set to the
    // chunk's start. The ordinal begins at 1, which is the answer for a chunk in the first
    // paragraph.
    int32_t start = range.start;
    int32_t end = range.start;
    int32_t ordinal = 1;
    QVField::IndexToParagraph(range.ring, start, end, &ordinal);
    r_value = uint32_t(ordinal);
}

void GetEncoding(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value)
{
    Range range;
    if (!RangeOf(context, target, range)) return;
    QVStringRef text = nullptr;
    if (!QVTextExportPlainText(range.ring, range.start, range.end, text)) return context.ThrowOutOfMemory();
    // The numbers are the values in kEncodingNames: 0 when the whole range fits the native
    // encoding, 1 when at least one character does not. An empty chunk therefore depends on what
    // the string test says of empty text.
    r_value = QVStringCanBeNative(text) ? 0 : 1;
    QVValueRelease(text);
}

// GetEncoding returns these values as bare numbers, so the two must change together.
const QVEnumEntry kEncodingNames[] = { { "native", 0, 0 }, { "unicode", 1, 0 } };
const QVEnumDescriptor kEncodingType = { "Interface.Encoding", 2, kEncodingNames };

using T = QVPropertyType;
constexpr auto kYes = QVPropertyEffectiveForm::Yes;
constexpr auto kNo = QVPropertyEffectiveForm::No;
constexpr auto kPlain = QVPropertyArrayForm::No;

// Each form twice: for the whole field and for a chunk's run level.
#define QV_TEXT_FORM_ROWS(level)                                                                  \
    { kQVPropertyText, 0, T::kQVPropertyTypeString, nullptr, GetText<Labels::None>, SetText, kNo,    \
        kPlain, level },                                                                          \
    { kQVPropertyUnicodeText, 0, T::kQVPropertyTypeData, nullptr, GetUnicodeText<Labels::None>,    \
        SetUnicodeText, kNo, kPlain, level },                                                     \
    { kQVPropertyRtfText, 0, T::kQVPropertyTypeString, nullptr, GetRtf, SetRtf, kNo, kPlain, level }, \
    { kQVPropertyHtmlText, 0, T::kQVPropertyTypeAny, nullptr, GetHtmlText<false>, SetHtml, kYes,     \
        kPlain, level },                                                                          \
    { kQVPropertyHtmlText, 1, T::kQVPropertyTypeAny, nullptr, GetHtmlText<true>, nullptr, kYes,      \
        kPlain, level },                                                                          \
    { kQVPropertyStyledText, 0, T::kQVPropertyTypeArray, nullptr, GetStyledText<false, false>,       \
        SetStyled, kYes, kPlain, level },                                                         \
    { kQVPropertyStyledText, 1, T::kQVPropertyTypeArray, nullptr, GetStyledText<false, true>,        \
        nullptr, kYes, kPlain, level },                                                           \
    { kQVPropertyFormattedStyledText, 0, T::kQVPropertyTypeArray, nullptr,                        \
        GetStyledText<true, false>, nullptr, kYes, kPlain, level },                               \
    { kQVPropertyFormattedStyledText, 1, T::kQVPropertyTypeArray, nullptr,                        \
        GetStyledText<true, true>, nullptr, kYes, kPlain, level },                                \
    { kQVPropertyPlainText, 0, T::kQVPropertyTypeString, nullptr, GetText<Labels::Labels>, nullptr,  \
        kNo, kPlain, level },                                                                     \
    { kQVPropertyUnicodePlainText, 0, T::kQVPropertyTypeData, nullptr,                            \
        GetUnicodeText<Labels::Labels>, nullptr, kNo, kPlain, level },                            \
    { kQVPropertyFormattedText, 0, T::kQVPropertyTypeString, nullptr, GetText<Labels::Tabs>,       \
        nullptr, kNo, kPlain, level },                                                            \
    { kQVPropertyUnicodeFormattedText, 0, T::kQVPropertyTypeData, nullptr,                        \
        GetUnicodeText<Labels::Tabs>, nullptr, kNo, kPlain, level },                              \
    { kQVPropertyEncoding, 0, T::kQVPropertyTypeEnum, &kEncodingType, GetEncoding, nullptr, kNo,   \
        kPlain, level }

// The second column tells the plain form (0) from the effective one (1). The effective rows have
// no setter, so they can only be read. The character and line index exist at the run level alone,
// since they describe where a chunk starts.
const QVPropertyEntry kTextFormRows[] = {
    QV_TEXT_FORM_ROWS(kQVPropertyLevelObject),
    QV_TEXT_FORM_ROWS(kQVPropertyLevelTextRun),
    { kQVPropertyCharIndex, 0, T::kQVPropertyTypeUInt32, nullptr, GetCharIndex, nullptr, kNo, kPlain,
        kQVPropertyLevelTextRun },
    { kQVPropertyLineIndex, 0, T::kQVPropertyTypeUInt32, nullptr, GetLineIndex, nullptr, kNo, kPlain,
        kQVPropertyLevelTextRun },
};
#undef QV_TEXT_FORM_ROWS

} // namespace

// The row count comes from the array itself, so a row added above needs no change here.
const QVPropertyTable kQVFieldTextFormPropertyTable
    = { &kQVFieldGeometryPropertyTable, sizeof kTextFormRows / sizeof kTextFormRows[0], kTextFormRows };

// Every output is given a value before the first test, so a failing call leaves no stale range
// behind. The ring stays the field's own: callers read or edit it but do not destroy it.
bool QVFieldTargetRange(QVExecContext& context, const QVPropertyTarget& target, QVField*& r_field,
    QVListNode*& r_ring, int32_t& r_start, int32_t& r_end)
{
    r_field = QVFieldOf(target.object);
    r_ring = nullptr;
    r_start = 0;
    r_end = INT32_MAX;
    if (r_field == nullptr) {
        context.Throw(kQVExecErrorNoTextObject);
        return false;
    }
    if (const auto* ref = static_cast<const QVObjectChunkRef*>(target.chunk)) {
        // Marks are unsigned while ranges are signed. Clamping keeps a very large mark, such as
        // 0xFFFFFFFF, at INT32_MAX instead of letting it turn negative.
        r_start = int32_t(std::min<uint32_t>(ref->mark.start, INT32_MAX));
        r_end = int32_t(std::min<uint32_t>(ref->mark.finish, INT32_MAX));
    }
    r_ring = r_field->ResolveParagraphs(target.partId);
    if (r_ring == nullptr) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

// Takes ownership of the paragraphs on every path, so the caller must not touch them afterwards,
// even when this returns false. The ring must hold at least one paragraph, because the last one is
// joined to the text that follows.
bool QVFieldReplaceRange(QVField& field, uint32_t card_id, int32_t start, int32_t end, QVListNode* paragraphs)
{
    // 1. the range goes, the paragraph it was in cut where it was
    if (!field.ReplaceParagraphs(card_id, start, end, kQVEmptyString, false, QVDeleteStyle::Deleted)) {
        QVParagraphRingDestroy(paragraphs);
        return false;
    }
    QVListNode* ring = field.ResolveParagraphs(card_id);
    if (ring == nullptr) {
        QVParagraphRingDestroy(paragraphs);
        return false;
    }
    // INT32_MAX means the end of the text, and Split needs a real position, so it is replaced by
    // the length of what is left after the removal.
    if (start == INT32_MAX) start = QVField::GetTextLength(ring);
    int32_t at = start < 0 ? 0 : start;
    int32_t ignored = at;
    // Turns the position in the whole text into one inside the paragraph found: if the second
    // paragraph begins at 4, a start of 5 leaves at as 1. The end position is required by the call
    // but not used.
    QVParagraph* first = QVField::IndexToParagraph(ring, at, ignored, nullptr);
    const bool shown = field.IsOpen() && ring == field.GetShownParagraphs();
    while (first->GetOpenCount() > 0) first->Close();
    QVParagraph* tail = first->Split(at);
    if (tail == nullptr) {
        QVParagraphRingDestroy(paragraphs);
        return false;
    }
    // 2. the new paragraphs between the two halves
    const bool at_start = at == 0;
    QVParagraph* last_new = nullptr;
    while (paragraphs != nullptr) {
        // Taken from the front and put before the tail each time, so the order holds: A and B end
        // up as first, A, B, tail. The loop ends when the ring has been emptied.
        auto* paragraph = static_cast<QVParagraph*>(paragraphs->RemoveFrom(paragraphs));
        paragraph->SetOwner(&field);
        paragraph->InsertBefore(tail);
        last_new = paragraph;
    }
    QVParagraphNoteEdit();
    // 3. joined to the text around them: an empty start takes the first new
    // paragraph's attributes, the end keeps the last one's
    const bool joined_end = last_new->JoinNext(true);
    // Kept apart from the other result so that this join is tried even if the end join failed. The
    // display and the edited mark are then updated in either case.
    const bool joined_start = first->JoinNext(!at_start);
    if (shown) field.ShowEditedText();
    field.MarkStackEdited(kQVPropertyText);
    return joined_end && joined_start;
}
