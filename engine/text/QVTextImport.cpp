// The builder of paragraphs from what a reader hands it, and plain text as
// paragraphs.

#include "QVTextExport.h"

#include "QVParagraph.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// Builds a ring of paragraphs from runs and breaks, or from plain text cut at line feeds. Runs are
// appended to the ring's last paragraph, and a break closes that paragraph and adds a new one
// behind it. The caller's list pointer is the only state between calls, null until the first
// paragraph exists. Strings made along the way are released here once the paragraph has been given
// them.
constexpr QVChar kLineFeed = 0x0A;

QVParagraph* LastOf(QVListNode* list)
{
    // In the ring the head's predecessor is the last paragraph, and a lone paragraph is its own.
    // The list must not be null.
    return static_cast<QVParagraph*>(list->GetPrev());
}

bool NewParagraph(QVListNode*& x_list, QVParagraphOwner* owner)
{
    auto* paragraph = new QVParagraph;
    paragraph->SetOwner(owner);
    // Callers read the last paragraph straight afterwards, so they rely on this setting a null
    // list to the new paragraph.
    paragraph->AppendTo(x_list);
    return true;
}

// The characters as a string: native bytes or UTF-16 units.
QVStringRef MakeString(const void* text, uint32_t length, bool native)
{
    // The caller owns the string returned and must release it; null means it could not be made.
    QVStringRef string = nullptr;
    const bool made = native
        ? QVStringCreateWithNativeChars(static_cast<const QVNativeChar*>(text), length, &string)
        : QVStringCreateWithChars(static_cast<const QVChar*>(text), length, &string);
    return made ? string : nullptr;
}

// Multiplying by 257 maps 0 to 0 and 255 to 65535. So 0x00FF8000 gives 0, 128 * 257 = 32896 and
// 65535.
QVBlockColor FromPacked(uint32_t packed)
{
    // 0x00BBGGRR, each channel widened to 16 bits.
    return { uint16_t((packed & 0xFF) * 257), uint16_t(((packed >> 8) & 0xFF) * 257),
        uint16_t(((packed >> 16) & 0xFF) * 257) };
}

// Works on a block already in its paragraph, so after a failure the text stays there with the
// attributes set so far.
bool ApplyRun(QVBlock& block, const QVTextImportRun& run)
{
    if (run.text_color != 0xFFFFFFFF) {
        const QVBlockColor color = FromPacked(run.text_color);
        block.SetTextColor(&color);
    }
    if (run.background_color != 0xFFFFFFFF) {
        const QVBlockColor color = FromPacked(run.background_color);
        block.SetBackgroundColor(&color);
    }
    if (run.shift != 0) block.SetShift(int16_t(run.shift));
    if (run.link_text != nullptr && !block.SetLinkText(QVNameGetString(run.link_text)))
        return false;
    if (run.metadata != nullptr && !block.SetMetadata(run.metadata)) return false;
    if (run.font_name != nullptr && !block.SetFontName(QVNAME(run.font_name))) return false;
    if (run.size != 0) block.SetTextSize(uint16_t(run.size), true);
    // Only the low 16 bits count, in the test as in the value passed on.
    if ((run.style & 0xFFFF) != 0) block.SetTextStyle(uint16_t(run.style), true);
    return true;
}

} // namespace

bool QVTextImportCallback(QVListNode*& x_list, QVParagraphOwner* owner,
    const QVTextImportParagraph* paragraph, const QVTextImportRun* run)
{
    // The first break of an empty list starts its first paragraph.
    const bool starting = x_list == nullptr;
    if (starting) NewParagraph(x_list, owner);
    QVParagraph* last = LastOf(x_list);
    if (run != nullptr) {
        // An empty run, or one for a paragraph already at the limit, is dropped and reported as
        // success, so the reader carries on.
        if (run->length == 0 || uint32_t(last->GetLength()) >= kQVParagraphMaxLength) return true;
        QVStringRef string = MakeString(run->text, run->length, run->native);
        if (string == nullptr) return false;
        QVBlock* block = last->AppendRun(string);
        QVValueRelease(string);
        return block != nullptr && ApplyRun(*block, *run);
    }
    if (!starting) {
        // The paragraph is complete once a break follows it, so its blocks are merged now rather
        // than after each run.
        last->MergeBlocks();
        NewParagraph(x_list, owner);
    }
    if (paragraph == nullptr) return true;
    QVParagraphStyle style;
    auto set = [&](int byte, uint8_t bit) { style.present[byte] |= bit; };
    if (paragraph->alignment != 0) {
        set(0, kQVParagraphStyleTextAlign);
        style.text_align = uint8_t(paragraph->alignment & 0x3);
    }
    if (paragraph->list_style != 0) {
        set(0, kQVParagraphStyleListStyle);
        style.list_style = uint8_t(paragraph->list_style);
        style.list_depth = uint8_t(paragraph->list_depth);
    }
    if (paragraph->border_width != 0) {
        set(1, kQVParagraphStyleBorderWidth);
        style.border_width = uint8_t(paragraph->border_width);
    }
    if (paragraph->padding != 0) {
        set(2, kQVParagraphStylePadding);
        style.padding = uint8_t(paragraph->padding);
    }
    // All five fields have their presence bit in byte 0, which the loop below takes for granted; a
    // field from another byte cannot join this table. Negative values pass, since only 0 means
    // none.
    const struct {
        int32_t value;
        uint8_t bit;
        int16_t QVParagraphStyle::*member;
    } indents[] = {
        { paragraph->first_indent, kQVParagraphStyleFirstIndent, &QVParagraphStyle::first_indent },
        { paragraph->left_indent, kQVParagraphStyleLeftIndent, &QVParagraphStyle::left_indent },
        { paragraph->right_indent, kQVParagraphStyleRightIndent, &QVParagraphStyle::right_indent },
        { paragraph->space_above, kQVParagraphStyleSpaceAbove, &QVParagraphStyle::space_above },
        { paragraph->space_below, kQVParagraphStyleSpaceBelow, &QVParagraphStyle::space_below },
    };
    for (const auto& indent : indents) {
        if (indent.value == 0) continue;
        set(0, indent.bit);
        style.*indent.member = int16_t(indent.value);
    }
    if (paragraph->background_color != 0xFFFFFFFF) {
        set(1, kQVParagraphStyleBackgroundColor);
        style.background_color = paragraph->background_color;
    }
    if (paragraph->border_color != 0xFFFFFFFF) {
        set(1, kQVParagraphStyleBorderColor);
        style.border_color = paragraph->border_color;
    }
    if (!QVStringIsEmpty(paragraph->metadata)) {
        set(2, kQVParagraphStyleMetadata);
        style.metadata = paragraph->metadata;
    }
    // With nothing set, the new paragraph is left without a style import.
    if ((style.present[0] | style.present[1] | style.present[2]) == 0) return true;
    return LastOf(x_list)->ImportStyle(style);
}

bool QVTextImportAppendParagraph(
    QVListNode*& x_list, QVParagraphOwner* owner, const QVParagraphStyle* style)
{
    NewParagraph(x_list, owner);
    // If the import fails, the new paragraph is still in the list.
    return style == nullptr || LastOf(x_list)->ImportStyle(*style);
}

bool QVTextImportAppendRun(
    QVListNode*& x_list, const void* text, uint32_t length, bool native, const QVBlockStyle& style)
{
    if (length == 0) return true;
    if (x_list == nullptr) NewParagraph(x_list, nullptr);
    QVStringRef string = MakeString(text, length, native);
    if (string == nullptr) return false;
    QVBlock* block = LastOf(x_list)->AppendRun(string);
    // Released before the result is checked, so a failed append does not leak the string.
    QVValueRelease(string);
    return block != nullptr && block->ImportStyle(style);
}

QVListNode* QVTextImportPlainText(QVParagraphOwner* owner, QVStringRef text)
{
    QVListNode* list = nullptr;
    NewParagraph(list, owner);
    const uint32_t length = text != nullptr ? QVStringGetLength(text) : 0;
    uint32_t start = 0;
    bool ok = true;
    // Each stretch without line feeds is a run; each line feed a break, and
    // one more at the end, whose empty paragraph then goes again.
    for (uint32_t index = 0; ok && index <= length; index++) {
        // The pass at index equal to length acts as a final line feed, which flushes the last
        // stretch. "a" and a line feed give "a" and two empty paragraphs, one of which goes below;
        // a null or empty text ends as one empty paragraph.
        if (index < length && QVStringGetCharAtIndex(text, index) != kLineFeed) continue;
        if (index > start) {
            QVStringRef piece = nullptr;
            ok = QVStringCopySubstring(text, QVRangeMake(start, index - start), &piece);
            if (ok) ok = LastOf(list)->AppendRun(piece) != nullptr;
            if (piece != nullptr) QVValueRelease(piece);
        }
        // Even the last paragraph of the text gets its blocks merged, because this break follows
        // it as well.
        if (ok) ok = QVTextImportCallback(list, owner, nullptr, nullptr);
        start = index + 1;
    }
    if (!ok) {
        // The caller gets no partial list, so the paragraphs built so far are destroyed here.
        QVParagraphRingDestroy(list);
        return nullptr;
    }
    // At least one break has run by now, so the ring holds two or more paragraphs and the one
    // deleted is not the head being returned.
    delete static_cast<QVParagraph*>(list->GetPrev());
    return list;
}
