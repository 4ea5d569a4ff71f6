// The styled-text array writer (a callback of the export iterator) and its
// reader, which builds paragraphs run by run.

#include "QVStyledArray.h"

#include "QVParagraph.h"
#include "QVTextExport.h"

#include "QVTextStyle.h"

#include "QVScreen.h"
#include "QVValueUtil.h"

#include "QVArray.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Stores and releases; false when memory runs out.
bool StoreAndRelease(QVArrayRef array, const char* key, QVValueRef value)
{
    // A null value counts as a failed creation, so callers can pass on a creation result without
    // testing it first.
    if (value == nullptr) return false;
    const bool stored = QVArrayStoreValue(array, false, QVNAME(key), value);
    // The reference is released whether or not the store succeeded, so after this call the caller
    // must not use or release the value.
    QVValueRelease(value);
    return stored;
}

bool StoreInteger(QVArrayRef array, const char* key, int32_t value)
{
    // Creation and storing are chained by &&: when the number can't be made, nothing is stored and
    // there is nothing to release.
    QVNumberRef number = nullptr;
    return QVNumberCreateWithInteger(value, &number) && StoreAndRelease(array, key, number);
}

bool StoreCString(QVArrayRef array, const char* key, const char* text)
{
    QVStringRef string = nullptr;
    return QVStringCreateWithCString(text, &string) && StoreAndRelease(array, key, string);
}

// Unlike StoreAndRelease, this leaves the caller's reference alone, because the strings passed
// here belong to the style being written. A null string is stored as the empty string, so the key
// is still there.
bool StoreString(QVArrayRef array, const char* key, QVStringRef string)
{
    return QVArrayStoreValue(array, false, QVNAME(key), string != nullptr ? string : kQVEmptyString);
}

// The value stored is one of the two shared names for true and false, not a new value, so nothing
// is released here.
bool StoreBool(QVArrayRef array, const char* key, bool value)
{
    return QVArrayStoreValue(array, false, QVNAME(key), value ? kQVTrueName : kQVFalseName);
}

// Writes the colour as decimal red, green and blue and drops the top byte: 0xFFFF8000 becomes
// "255,128,0". ColorOf reads the same form back and sets the top byte to 0xFF.
bool StoreColor(QVArrayRef array, const char* key, uint32_t color)
{
    char text[32];
    snprintf(text, sizeof text, "%u,%u,%u", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    return StoreCString(array, key, text);
}

// Joins the stops with commas, without spaces: 20, 40 and 100 give "20,40,100". A count of zero
// stores the empty string rather than leaving the key out.
bool StoreList(QVArrayRef array, const char* key, const uint16_t* stops, uint16_t count)
{
    std::string text;
    for (uint16_t index = 0; index < count; index++) {
        if (index > 0) text += ',';
        text += std::to_string(stops[index]);
    }
    return StoreCString(array, key, text.c_str());
}

bool StoreAligns(QVArrayRef array, const char* key, const int32_t* aligns, uint16_t count)
{
    static const char* const kNames[] = { "left", "center", "right", "decimal" };
    std::string text;
    for (uint16_t index = 0; index < count; index++) {
        if (index > 0) text += ',';
        // The mask keeps the index inside the four names whatever the stored number is; 5, for
        // example, reads as "center".
        text += kNames[aligns[index] & 0x3];
    }
    return StoreCString(array, key, text.c_str());
}

// The position in each table is the number held in the style, so the order of the names must not
// change. The fourth entry here is "justify", while the tab alignments in StoreAligns have
// "decimal" in that place.
const char* const kAlignNames[] = { "left", "center", "right", "justify" };
const char* const kListStyleNames[] = { "", "disc", "circle", "square", "decimal", "lower latin",
    "upper latin", "lower roman", "upper roman", "skip" };

// Builds the "style" array of one run. An attribute is written when its present bit is set;
// effective also adds colour, font, text style and size without their bits, but not background,
// link, image or shift. After the first failure the chained ok keeps the later stores from
// running.
bool RunStyleArray(const QVBlockStyle& style, bool effective, QVArrayRef& r_array)
{
    if (!QVArrayCreateMutable(&r_array)) return false;
    const uint32_t present = style.present;
    auto has = [&](uint32_t bit) { return (present & bit) != 0; };
    bool ok = true;
    if (has(kQVBlockStyleTextColor) || effective) ok = ok && StoreColor(r_array, "textColor", style.text_color);
    if (has(kQVBlockStyleBackgroundColor))
        ok = ok && StoreColor(r_array, "backgroundColor", style.background_color);
    if (has(kQVBlockStyleLinkText)) ok = ok && StoreString(r_array, "linkText", style.link_text);
    if (has(kQVBlockStyleImageSource)) ok = ok && StoreString(r_array, "imageSource", style.image_source);
    // The null test applies even when the present bit is set, since the name is asked for its
    // string.
    if ((has(kQVBlockStyleFontName) || effective) && style.font_name != nullptr)
        ok = ok && StoreString(r_array, "textFont", QVNameGetString(style.font_name));
    // A style that is merely inherited is written only when it is not zero, whereas a run's own
    // zero style is written, as it overrides what the run would inherit.
    if (has(kQVBlockStyleTextStyle) || (effective && style.text_style != 0)) {
        QVStringRef words = nullptr;
        ok = ok && QVTextStyleFormat(style.text_style, words) && StoreAndRelease(r_array, "textStyle", words);
    }
    if (has(kQVBlockStyleTextSize) || (effective && style.text_size != 0))
        ok = ok && StoreInteger(r_array, "textSize", style.text_size);
    if (has(kQVBlockStyleShift)) ok = ok && StoreInteger(r_array, "textShift", style.shift);
    return ok;
}

// Builds the "style" array of a paragraph. The present bits are spread over three bytes, so each
// test names the byte as well as the bit. With effective, most attributes are written regardless
// of their bits; list style, list index and background colour still need their own bit.
bool ParagraphStyleArray(const QVParagraphStyle& style, bool effective, QVArrayRef& r_array)
{
    if (!QVArrayCreateMutable(&r_array)) return false;
    auto has = [&](int byte, uint8_t bit) { return (style.present[byte] & bit) != 0; };
    auto own_or = [&](int byte, uint8_t bit) { return has(byte, bit) || effective; };
    bool ok = true;
    if (own_or(0, kQVParagraphStyleTextAlign))
        ok = ok && StoreCString(r_array, "textAlign", kAlignNames[style.text_align & 0x3]);
    // Remembers that "listIndent" was written, because it takes the place of "firstIndent" below,
    // even when effective is set.
    bool list_indent = false;
    if (has(0, kQVParagraphStyleListStyle)) {
        // The remainder keeps the lookup inside the ten names: a stored 12 would read as entry 2,
        // "circle". Entry 0 is the empty name.
        ok = ok && StoreCString(r_array, "listStyle", kListStyleNames[style.list_style % 10]);
        ok = ok && StoreInteger(r_array, "listDepth", style.list_depth);
        if (has(1, kQVParagraphStyleListIndent)) {
            ok = ok && StoreInteger(r_array, "listIndent", style.list_indent);
            list_indent = true;
        }
    }
    if (own_or(0, kQVParagraphStyleFirstIndent) && !list_indent)
        ok = ok && StoreInteger(r_array, "firstIndent", style.first_indent);
    if (own_or(0, kQVParagraphStyleLeftIndent)) ok = ok && StoreInteger(r_array, "leftIndent", style.left_indent);
    if (has(2, kQVParagraphStyleListIndex)) ok = ok && StoreInteger(r_array, "listIndex", style.list_index);
    if (own_or(0, kQVParagraphStyleRightIndent))
        ok = ok && StoreInteger(r_array, "rightIndent", style.right_indent);
    if (own_or(0, kQVParagraphStyleSpaceAbove)) ok = ok && StoreInteger(r_array, "spaceAbove", style.space_above);
    if (own_or(0, kQVParagraphStyleSpaceBelow)) ok = ok && StoreInteger(r_array, "spaceBelow", style.space_below);
    if (own_or(0, kQVParagraphStyleTabStops))
        ok = ok && StoreList(r_array, "tabStops", style.tab_stops, style.tab_stop_count);
    if (own_or(1, kQVParagraphStyleTabAlign))
        ok = ok && StoreAligns(r_array, "tabAlign", style.tab_aligns, style.tab_align_count);
    if (has(1, kQVParagraphStyleBackgroundColor))
        ok = ok && StoreColor(r_array, "backgroundColor", style.background_color);
    if (own_or(1, kQVParagraphStyleBorderWidth)) ok = ok && StoreInteger(r_array, "borderWidth", style.border_width);
    if (own_or(1, kQVParagraphStyleHGrid)) ok = ok && StoreBool(r_array, "hGrid", style.h_grid);
    if (own_or(1, kQVParagraphStyleVGrid)) ok = ok && StoreBool(r_array, "vGrid", style.v_grid);
    if (own_or(1, kQVParagraphStyleBorderColor)) ok = ok && StoreColor(r_array, "borderColor", style.border_color);
    if (own_or(1, kQVParagraphStyleDontWrap)) ok = ok && StoreBool(r_array, "dontWrap", style.dont_wrap);
    if (own_or(2, kQVParagraphStylePadding)) ok = ok && StoreInteger(r_array, "padding", style.padding);
    // Hidden is judged by its value rather than by a present bit, so without effective only a true
    // value is written.
    if (style.hidden || effective) ok = ok && StoreBool(r_array, "hidden", style.hidden);
    return ok;
}

// Turns the export iterator's events into nested arrays. Start makes the outer array, Event fills
// it, and Take hands it over. The paragraph, its list of runs and the current run are kept open in
// fields, and each is stored in its parent only when it is complete. Each non-null field holds one
// reference, which the destructor releases if the walk stops halfway.
class ArrayWriter {
public:
    ArrayWriter(bool effective) : m_effective(effective) {}
    ~ArrayWriter()
    {
        if (m_run != nullptr) QVValueRelease(m_run);
        if (m_runs != nullptr) QVValueRelease(m_runs);
        if (m_paragraph != nullptr) QVValueRelease(m_paragraph);
        if (m_top != nullptr) QVValueRelease(m_top);
    }

    bool Start() { return QVArrayCreateMutable(&m_top); }

    bool Event(QVExportEvent event, const QVExportData& data)
    {
        switch (event) {
        case QVExportEvent::ParagraphBegin: {
            // Counted before use, because script sequences start at 1: the first paragraph is
            // stored at index 1. The run count starts again for each paragraph.
            m_paragraphs++;
            m_runCount = 0;
            // Both fields are overwritten without a release, so the previous paragraph must have
            // had its end event, which sets them to null.
            if (!QVArrayCreateMutable(&m_paragraph) || !QVArrayCreateMutable(&m_runs)) return false;
            if (data.has_paragraph_style || m_effective) {
                QVArrayRef style = nullptr;
                if (!ParagraphStyleArray(data.paragraph_style, m_effective, style)
                    || !StoreAndRelease(m_paragraph, "style", style))
                    return false;
            }
            // Metadata goes beside "style" in the paragraph array, not inside it, and only when
            // the paragraph has its own; effective does not add it.
            if (data.has_paragraph_style && (data.paragraph_style.present[2] & kQVParagraphStyleMetadata) != 0
                && !StoreString(m_paragraph, "metadata", data.paragraph_style.metadata))
                return false;
            return true;
        }
        case QVExportEvent::NativeRun:
        case QVExportEvent::UnicodeRun: {
            // A new run closes the one before it. The run is stored only now because line breaks
            // may still have added to its text; creating the new array first would lose the old
            // one.
            if (!StoreRun() || !QVArrayCreateMutable(&m_run)) return false;
            QVStringRef text = nullptr;
            // The event names a range of a longer string, so the run gets its own copy of just
            // those characters.
            if (!QVStringCopySubstring(data.run_text, QVRangeMake(uint32_t(data.run_start), uint32_t(data.run_length)), &text)
                || !StoreAndRelease(m_run, "text", text))
                return false;
            if (data.has_run_style && (data.run_style.present & kQVBlockStyleMetadata) != 0
                && !StoreString(m_run, "metadata", data.run_style.metadata))
                return false;
            if (data.has_run_style || m_effective) {
                QVArrayRef style = nullptr;
                if (!RunStyleArray(data.run_style, m_effective, style) || !StoreAndRelease(m_run, "style", style))
                    return false;
            }
            return true;
        }
        case QVExportEvent::LineBreak: {
            // A break can come before any run of the paragraph; it then gets a run of its own,
            // with text but no style.
            if (m_run == nullptr && !QVArrayCreateMutable(&m_run)) return false;
            QVValueRef text = nullptr;
            QVStringRef joined = nullptr;
            QVArrayFetchValue(m_run, false, QVNAME("text"), &text);
            // The break is added to a mutable copy, and storing under the same key replaces the
            // old text: "ab" becomes "ab" followed by a vertical tab. With no string there yet,
            // the text starts empty.
            const bool made = text != nullptr && QVValueGetTypeCode(text) == kQVValueTypeCodeString
                ? QVStringMutableCopy(static_cast<QVStringRef>(text), &joined)
                : QVStringCreateMutable(0, &joined);
            return made && QVStringAppendChar(joined, 0x0B) && StoreAndRelease(m_run, "text", joined);
        }
        case QVExportEvent::ParagraphEnd: {
            // The last run has no following run to close it, so it is stored here, before the list
            // of runs goes into the paragraph.
            if (!StoreRun()) return false;
            const bool stored = QVArrayStoreValue(m_paragraph, false, QVNAME("runs"), m_runs);
            QVValueRelease(m_runs);
            // Cleared at once, so that the destructor does not release the same reference again if
            // placing the paragraph fails.
            m_runs = nullptr;
            const bool placed = stored && QVArrayStoreValueAtIndex(m_top, m_paragraphs, m_paragraph);
            QVValueRelease(m_paragraph);
            m_paragraph = nullptr;
            return placed;
        }
        }
        // Events with no case above need no output, and true lets the walk go on.
        return true;
    }

    // Passes the only reference held here to the caller. The field is cleared so that the
    // destructor leaves the array alone.
    QVArrayRef Take()
    {
        QVArrayRef top = m_top;
        m_top = nullptr;
        return top;
    }

private:
    // Appends the open run, if there is one, to the paragraph's runs and closes it. With no open
    // run it succeeds without doing anything, so the first run and an empty paragraph need no
    // special case.
    bool StoreRun()
    {
        if (m_run == nullptr) return true;
        const bool stored = QVArrayStoreValueAtIndex(m_runs, ++m_runCount, m_run);
        QVValueRelease(m_run);
        m_run = nullptr;
        return stored;
    }

    bool m_effective;
    QVArrayRef m_top { nullptr };
    uint32_t m_paragraphs { 0 };
    QVArrayRef m_paragraph { nullptr };
    QVArrayRef m_runs { nullptr };
    uint32_t m_runCount { 0 };
    QVArrayRef m_run { nullptr };
};

// Reading.

QVValueRef Fetch(QVArrayRef array, const char* key)
{
    // The value returned still belongs to the array, so callers must not release it. A missing key
    // gives null.
    QVValueRef value = nullptr;
    return QVArrayFetchValue(array, false, QVNAME(key), &value) ? value : nullptr;
}

// The value's text as a new string: strings, names and numbers have one.
QVStringRef CopyText(QVValueRef value)
{
    QVStringRef text = nullptr;
    switch (value != nullptr ? QVValueGetTypeCode(value) : QVValueTypeCode(kQVValueTypeCodeNull)) {
    // The string itself is returned with one more reference, so the caller releases the result in
    // the same way for each kind of value.
    case kQVValueTypeCodeString: return static_cast<QVStringRef>(QVValueRetain(value));
    case kQVValueTypeCodeName:
        return static_cast<QVStringRef>(QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value))));
    case kQVValueTypeCodeNumber: {
        char buffer[64];
        // Up to 15 significant digits without trailing zeros, so the number 12 gives "12" and not
        // "12.000000".
        snprintf(buffer, sizeof buffer, "%.15g", QVNumberFetchAsReal(static_cast<QVNumberRef>(value)));
        return QVStringCreateWithCString(buffer, &text) ? text : nullptr;
    }
    default: return nullptr;
    }
}

// A number is taken directly; other values go through their text, so the string "12" works as well
// as the number 12. On failure r_number is left as it was.
bool NumberOf(QVValueRef value, double& r_number)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeNumber) {
        r_number = QVNumberFetchAsReal(static_cast<QVNumberRef>(value));
        return true;
    }
    QVStringRef text = CopyText(value);
    QVNumberRef number = nullptr;
    const bool parsed = text != nullptr && QVNumberParse(text, &number);
    if (text != nullptr) QVValueRelease(text);
    if (!parsed) return false;
    r_number = QVNumberFetchAsReal(number);
    QVValueRelease(number);
    return true;
}

// The result is packed as 0xFFRRGGBB. The text is parsed by the screen when there is one, and
// otherwise only the form of three decimal numbers is accepted. On failure r_color is not touched.
bool ColorOf(QVValueRef value, uint32_t& r_color)
{
    QVStringRef text = CopyText(value);
    if (text == nullptr) return false;
    QVColor color {};
    QVScreen* screen = QVScreenGet();
    bool parsed = screen != nullptr && screen->ParseColorNoName(text, color);
    if (!parsed && screen == nullptr) {
        char* bytes = nullptr;
        uint32_t count = 0;
        unsigned r = 0, g = 0, b = 0;
        if (QVStringConvertToNative(text, reinterpret_cast<QVNativeChar**>(&bytes), &count)) {
            // The converted bytes come with a count, so they are copied into a string that ends
            // with a zero, as sscanf needs, and then freed.
            std::string copy(bytes, count);
            QVMemoryDeleteArray(bytes);
            if (sscanf(copy.c_str(), "%u,%u,%u", &r, &g, &b) == 3 && r < 256 && g < 256 && b < 256) {
                // Multiplying by 257 spreads 0 to 255 over the full 16 bits: 255 gives 65535 and
                // 128 gives 32896. The shift by 8 below gets the same 8-bit value back.
                color.red = uint16_t(r * 257);
                color.green = uint16_t(g * 257);
                color.blue = uint16_t(b * 257);
                parsed = true;
            }
        }
    }
    QVValueRelease(text);
    if (!parsed) return false;
    r_color = 0xFF000000u | (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
        | uint32_t(color.blue >> 8);
    return true;
}

// Builds the ring of paragraphs from the nested arrays. Read walks the sequence, ReadSequence
// decides where paragraphs start, ReadRun gathers style and text, and AppendText adds blocks to
// the last paragraph. Once m_ok is false the loops stop and Read gives null; the destructor then
// destroys the partial ring.
class ArrayReader {
public:
    explicit ArrayReader(QVParagraphOwner* owner) : m_owner(owner) {}
    ~ArrayReader()
    {
        for (QVValueRef value : m_pool) QVValueRelease(value);
        if (m_list != nullptr) QVParagraphRingDestroy(m_list);
    }

    QVListNode* Read(QVArrayRef array)
    {
        if (!QVUtilArrayIsSequence(array)) return nullptr;
        ReadSequence(array, 0);
        // A sequence without a single usable element never starts a ring, and so also gives null.
        if (!m_ok || m_list == nullptr) return nullptr;
        QVListNode* list = m_list;
        // Ownership moves to the caller; a ring still held here would be destroyed with the
        // reader.
        m_list = nullptr;
        return list;
    }

private:
    // Bounds the recursion of both ReadSequence and ReadRun, each counting from 0. Arrays nested
    // deeper are skipped without failing the read.
    static constexpr int kMaxNesting = 64;

    // An element may be a nested sequence, read in place; a paragraph, known by its "runs"; or a
    // loose run. Loose runs in a row share one paragraph: run a, run b, a paragraph, run c give
    // three paragraphs, the first holding a and b. Elements that are not arrays are skipped.
    void ReadSequence(QVArrayRef array, int depth)
    {
        const uint32_t count = QVArrayGetCount(array);
        for (uint32_t index = 1; m_ok && index <= count; index++) {
            QVValueRef element = nullptr;
            if (!QVArrayFetchValueAtIndex(array, index, &element) || !QVValueIsArray(element)) continue;
            auto* item = static_cast<QVArrayRef>(element);
            if (QVUtilArrayIsSequence(item)) {
                if (depth < kMaxNesting) ReadSequence(item, depth + 1);
                continue;
            }
            QVValueRef runs = Fetch(item, "runs");
            if (runs != nullptr) {
                const bool sequence = QVValueIsArray(runs) && QVUtilArrayIsSequence(static_cast<QVArrayRef>(runs));
                // Empty "runs" still make a paragraph, one without text; a value that is neither
                // empty nor a sequence makes the whole element be skipped.
                if (!QVValueIsEmpty(runs) && !sequence) continue;
                NewParagraph(item);
                if (sequence) {
                    auto* run_list = static_cast<QVArrayRef>(runs);
                    const uint32_t run_count = QVArrayGetCount(run_list);
                    for (uint32_t run = 1; m_ok && run <= run_count; run++) {
                        QVValueRef value = nullptr;
                        if (QVArrayFetchValueAtIndex(run_list, run, &value) && QVValueIsArray(value))
                            ReadRun(static_cast<QVArrayRef>(value), 0);
                    }
                }
                // Closes this paragraph to loose runs, so that one coming next starts a paragraph
                // of its own instead of joining this one.
                m_pending = true;
                continue;
            }
            if (m_pending || m_list == nullptr) {
                m_pending = false;
                NewParagraph(nullptr);
            }
            ReadRun(item, 0);
        }
    }

    // In the ring the node before the first is the last. There must be a ring already, so this is
    // called only after a paragraph was appended.
    QVParagraph* Last() const { return static_cast<QVParagraph*>(m_list->GetPrev()); }

    // Appends an empty paragraph and, when an array is given, applies its style and metadata. Null
    // is passed for loose runs, which bring no paragraph attributes.
    void NewParagraph(QVArrayRef paragraph)
    {
        if (!QVTextImportAppendParagraph(m_list, m_owner, nullptr)) {
            m_ok = false;
            return;
        }
        if (paragraph == nullptr) return;
        QVValueRef style = Fetch(paragraph, "style");
        if (style != nullptr && QVValueIsArray(style))
            Last()->SetAttributesFromArray(static_cast<QVArrayRef>(style));
        QVStringRef metadata = CopyText(Fetch(paragraph, "metadata"));
        if (metadata != nullptr) {
            // The call stands before m_ok so that it is made in any case, while an earlier failure
            // is still kept.
            if (!QVStringIsEmpty(metadata)) m_ok = Last()->SetMetadata(metadata) && m_ok;
            QVValueRelease(metadata);
        }
    }

    // A sequence found where a run is expected is read as several runs, one after the other.
    // Otherwise style and metadata are collected first, because AppendText applies them to each
    // block it makes.
    void ReadRun(QVArrayRef run, int depth)
    {
        if (QVUtilArrayIsSequence(run)) {
            const uint32_t count = QVArrayGetCount(run);
            for (uint32_t index = 1; m_ok && index <= count && depth < kMaxNesting; index++) {
                QVValueRef value = nullptr;
                if (QVArrayFetchValueAtIndex(run, index, &value) && QVValueIsArray(value))
                    ReadRun(static_cast<QVArrayRef>(value), depth + 1);
            }
            return;
        }
        QVBlockStyle style;
        QVValueRef style_value = Fetch(run, "style");
        if (style_value != nullptr && QVValueIsArray(style_value))
            ApplyStyle(static_cast<QVArrayRef>(style_value), style);
        QVStringRef metadata = CopyText(Fetch(run, "metadata"));
        if (metadata != nullptr && !QVStringIsEmpty(metadata)) {
            // The style holds only a pointer, so the pool keeps the reference until the reader is
            // destroyed.
            m_pool.push_back(metadata);
            style.present |= kQVBlockStyleMetadata;
            style.metadata = metadata;
        } else if (metadata != nullptr) {
            QVValueRelease(metadata);
        }
        QVValueRef text_value = Fetch(run, "text");
        // The second key is tried only when "text" is missing or empty. Numbers and names are
        // accepted too, through CopyText; a run that has no text in the end adds no block.
        if (text_value == nullptr || QVValueIsEmpty(text_value)) text_value = Fetch(run, "unicodeText");
        if (text_value == nullptr || QVValueIsArray(text_value)) return;
        QVStringRef text = CopyText(text_value);
        if (text == nullptr) return;
        AppendText(text, style);
        QVValueRelease(text);
    }

    // Splits the text at line feeds, each starting a new paragraph. For "ab", a feed and "cd",
    // index 2 adds "ab" and a paragraph, start becomes 3, and index 5 adds "cd". A feed at the end
    // leaves an empty last paragraph. Vertical tabs stay in the text.
    void AppendText(QVStringRef text, const QVBlockStyle& style)
    {
        const uint32_t length = QVStringGetLength(text);
        uint32_t start = 0;
        // The loop runs one step past the last character, so that the text after the last feed is
        // added by the same code.
        for (uint32_t index = 0; m_ok && index <= length; index++) {
            const bool feed = index < length && QVStringGetCharAtIndex(text, index) == 0x0A;
            if (index < length && !feed) continue;
            // Two feeds in a row, or one at the start, leave no characters between them, and then
            // no block is made.
            if (index > start) {
                QVStringRef piece = nullptr;
                if (!QVStringCopySubstring(text, QVRangeMake(start, index - start), &piece)) {
                    m_ok = false;
                    return;
                }
                QVBlock* block = Last()->AppendRun(piece);
                QVValueRelease(piece);
                if (block == nullptr || !block->ImportStyle(style)) m_ok = false;
            }
            if (feed) {
                // Taken before the append, since Last() gives the new paragraph afterwards.
                QVParagraph* previous = Last();
                if (!QVTextImportAppendParagraph(m_list, m_owner, nullptr)) {
                    m_ok = false;
                    return;
                }
                // The new paragraph continues the look of the one it was split from. The list
                // index is cleared after the copy, which could otherwise bring the old number
                // along.
                Last()->CopyAttributes(*previous);
                Last()->ClearListIndex();
            }
            start = index + 1;
        }
    }

    // Fills in the style from the keys that are there and can be read. A present bit is set only
    // together with its value, so an unreadable colour or number leaves that attribute unset and
    // does not fail the read.
    void ApplyStyle(QVArrayRef array, QVBlockStyle& r_style)
    {
        uint32_t color = 0;
        QVValueRef value = nullptr;
        // Leaves the fetched value in the shared variable, so it must run before each conversion
        // below. An empty value counts as absent.
        auto present = [&](const char* key) {
            value = Fetch(array, key);
            return value != nullptr && !QVValueIsEmpty(value);
        };
        if (present("textColor") && ColorOf(value, color)) {
            r_style.present |= kQVBlockStyleTextColor;
            r_style.text_color = color;
        }
        if (present("backgroundColor") && ColorOf(value, color)) {
            r_style.present |= kQVBlockStyleBackgroundColor;
            r_style.background_color = color;
        }
        double number = 0;
        if (present("textShift") && NumberOf(value, number)) {
            r_style.present |= kQVBlockStyleShift;
            // Rounded and then clamped before the cast, as a number outside the 16-bit range could
            // not be converted: 2.5 gives 3, and 40000 gives 32767.
            r_style.shift = int16_t(std::clamp(std::round(number), -32768.0, 32767.0));
        }
        if (present("textFont")) {
            QVStringRef text = CopyText(value);
            if (text != nullptr) {
                // Only the part before the first comma is the font name: "Helvetica,Arial" gives
                // "Helvetica". Without a comma the whole text is used.
                uint32_t comma = 0;
                const uint32_t length = QVStringGetLength(text);
                while (comma < length && QVStringGetCharAtIndex(text, comma) != ',') comma++;
                QVStringRef name_text = nullptr;
                QVNameRef name = nullptr;
                if (QVStringCopySubstring(text, QVRangeMake(0, comma), &name_text)
                    && QVNameCreateAndRelease(name_text, &name)) {
                    m_pool.push_back(name);
                    r_style.present |= kQVBlockStyleFontName;
                    r_style.font_name = name;
                }
                QVValueRelease(text);
            }
        }
        if (present("textSize") && NumberOf(value, number)) {
            r_style.present |= kQVBlockStyleTextSize;
            // The size is unsigned, so negative numbers become 0, and 70000 becomes 65535.
            r_style.text_size = uint16_t(std::clamp(std::round(number), 0.0, 65535.0));
        }
        if (present("textStyle")) {
            QVStringRef text = CopyText(value);
            QVTextStyle words = 0;
            if (text != nullptr && QVTextStyleParse(text, words)) {
                r_style.present |= kQVBlockStyleTextStyle;
                r_style.text_style = words;
            }
            if (text != nullptr) QVValueRelease(text);
        }
        // Both attributes are plain strings, so one loop serves them, with the present bit and the
        // member to set taken from the tuple.
        for (const auto& [key, bit, member] :
            { std::tuple { "linkText", kQVBlockStyleLinkText, &QVBlockStyle::link_text },
                std::tuple { "imageSource", kQVBlockStyleImageSource, &QVBlockStyle::image_source } }) {
            if (!present(key)) continue;
            QVStringRef text = CopyText(value);
            if (text == nullptr) continue;
            m_pool.push_back(text);
            r_style.present |= bit;
            r_style.*member = text;
        }
    }

    QVParagraphOwner* m_owner;
    QVListNode* m_list { nullptr };
    // References to the strings and names that the run styles point to, held until the reader is
    // destroyed.
    std::vector<QVValueRef> m_pool;
    // True when the next loose run must start a new paragraph; it starts true because there is
    // none yet.
    bool m_pending { true };
    bool m_ok { true };
};

} // namespace

bool QVStyledArrayWrite(QVListNode* first, int32_t start, int32_t end, bool formatted,
    bool effective, QVArrayRef& r_array)
{
    // Cleared first, so that the caller finds null after each failure.
    r_array = nullptr;
    ArrayWriter writer(effective);
    if (!writer.Start()) return false;
    uint32_t flags = kQVExportParagraphs | kQVExportRuns | kQVExportParagraphStyles | kQVExportRunStyles;
    if (formatted) flags |= kQVExportLines;
    if (effective) flags |= kQVExportEffective;
    const bool walked = QVTextExportParagraphs(first, flags, start, end,
        [&writer](QVExportEvent event, const QVExportData& data) { return writer.Event(event, data); });
    // What was built so far is still the writer's and is released by its destructor.
    if (!walked) return false;
    r_array = writer.Take();
    // An empty range still reads as one empty paragraph.
    if (QVArrayGetCount(r_array) == 0) {
        // The stand-alone paragraph gets an empty "runs" and no style, not even with effective.
        QVArrayRef paragraph = nullptr;
        QVArrayRef runs = nullptr;
        bool ok = QVArrayCreateMutable(&paragraph) && QVArrayCreateMutable(&runs)
            && QVArrayStoreValue(paragraph, false, QVNAME("runs"), runs)
            && QVArrayStoreValueAtIndex(r_array, 1, paragraph);
        // These local references are dropped on success as well as on failure; only r_array goes
        // on to the caller.
        if (paragraph != nullptr) QVValueRelease(paragraph);
        if (runs != nullptr) QVValueRelease(runs);
        if (!ok) {
            QVValueRelease(r_array);
            r_array = nullptr;
            return false;
        }
    }
    return true;
}

QVListNode* QVStyledArrayRead(QVParagraphOwner* owner, QVArrayRef array)
{
    if (array == nullptr) return nullptr;
    // The reader lives until the ring has been handed over, so the values in its pool outlast each
    // use of the styles.
    ArrayReader reader(owner);
    return reader.Read(array);
}
