// A paragraph's attributes from the "style" array of a styled-text
// paragraph: each key present is converted and applied through the
// paragraph's setters; a value that does not convert leaves its attribute.

#include "QVParagraph.h"

#include "QVColor.h"
#include "QVScreen.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <vector>

namespace {

// The value's text (lent); null for a value that has none.
QVStringRef TextOf(QVValueRef value)
{
    // Only strings and names carry text. Nothing is retained here, so the result is usable only
    // while the value it came from is held.
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeString:
        return static_cast<QVStringRef>(value);
    case kQVValueTypeCodeName:
        return QVNameGetString(static_cast<QVNameRef>(value));
    default:
        return nullptr;
    }
}

// Numbers are fetched directly, while text such as "12" is parsed first. On false r_integer keeps
// what it held, so a caller must test the result before using it.
bool IntegerOf(QVValueRef value, int32_t& r_integer)
{
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeNumber) {
        r_integer = QVNumberFetchAsInteger(static_cast<QVNumberRef>(value));
        return true;
    }
    QVStringRef text = TextOf(value);
    QVNumberRef number = nullptr;
    if (text == nullptr || !QVNumberParse(text, &number)) return false;
    r_integer = QVNumberFetchAsInteger(number);
    // The parsed number belongs to this function and is released here; a number that came in as
    // the value stays the caller's.
    QVValueRelease(number);
    return true;
}

// Just the true constant and the text "true", in whatever letter case, count as true. The text "1"
// gives false, and the flag setters below are then called with false.
bool IsTrue(QVValueRef value)
{
    if (value == kQVTrue) return true;
    QVStringRef text = TextOf(value);
    return text != nullptr && QVStringIsEqualToCString(text, "true", kQVStringCompareCaseless);
}

// The index of the text in a table of names; -1 when it is none of them.
int32_t NameIndex(QVStringRef text, const char* const* names, int32_t count)
{
    // Null text, which TextOf gives for a number, counts as no match, so callers can pass its
    // result on untested.
    if (text == nullptr) return -1;
    for (int32_t index = 0; index < count; index++)
        if (QVStringIsEqualToCString(text, names[index], kQVStringCompareCaseless)) return index;
    return -1;
}

// The index is used as the alignment value, so the order is fixed: GetBoxes reads 1 as centred and
// 2 as right. Tab alignments use the first three entries only.
const char* const kAlignNames[] = { "left", "center", "right", "justify" };
// The index is used as the style, so the order must follow the kQVListStyle values: "decimal" is
// entry 4, which is kQVListStyleDecimal.
const char* const kListStyleNames[] = { "", "disc", "circle", "square", "decimal", "lower latin",
    "upper latin", "lower roman", "upper roman", "skip" };

// The comma-separated pieces of a text.
std::vector<QVStringRef> Pieces(QVStringRef text, QVProperListRef& r_list)
{
    // The pieces are lent by r_list, so the caller keeps the list until it has finished with them
    // and then releases it. An element without text becomes a null piece.
    std::vector<QVStringRef> pieces;
    r_list = nullptr;
    QVStringRef comma = nullptr;
    if (text == nullptr || QVStringIsEmpty(text) || !QVStringCreateWithCString(",", &comma))
        return pieces;
    const bool split = QVStringSplitByDelimiter(text, comma, kQVStringCompareExact, &r_list);
    QVValueRelease(comma);
    if (!split) return pieces;
    for (uint32_t index = 0; index < QVProperListGetLength(r_list); index++)
        pieces.push_back(TextOf(QVProperListFetchElementAtIndex(r_list, index)));
    return pieces;
}

} // namespace

bool QVParagraph::SetAttributesFromArray(QVArrayRef array)
{
    // Null stands for a missing key, so one test skips the attribute. The fetched values are not
    // released in this method.
    auto fetch = [&](const char* key) {
        QVValueRef value = nullptr;
        return QVArrayFetchValue(array, false, QVNAME(key), &value) ? value : nullptr;
    };
    int32_t integer = 0;
    if (QVValueRef value = fetch("textAlign")) {
        QVStringRef text = TextOf(value);
        // Empty text picks entry 0, left. An unknown word gives -1, and the setter is not called.
        const int32_t align
            = text != nullptr && QVStringIsEmpty(text) ? 0 : NameIndex(text, kAlignNames, 4);
        if (align >= 0) SetTextAlign(uint8_t(align));
    }
    if (QVValueRef value = fetch("listStyle")) {
        const int32_t style = NameIndex(TextOf(value), kListStyleNames, 10);
        if (style >= 0) SetListStyle(uint8_t(style));
    }
    // A depth outside 1 to kQVListDepthMax is passed on as 0, not cut to the nearest bound: 16
    // stays 16, but 17 becomes 0.
    if (QVValueRef value = fetch("listDepth"); value != nullptr && IntegerOf(value, integer))
        SetListDepth(uint8_t(integer >= 1 && integer <= kQVListDepthMax ? integer : 0));
    // QVParagraphAttrs keeps the list indent and the first-line indent in one field, so the order
    // of this table matters when an array has both keys: firstIndent is applied after listIndent.
    const struct {
        const char* key;
        void (QVParagraph::*set)(int16_t);
    } indents[] = {
        { "listIndent", &QVParagraph::SetListIndent },
        { "firstIndent", &QVParagraph::SetFirstIndent },
        { "leftIndent", &QVParagraph::SetLeftIndent },
        { "rightIndent", &QVParagraph::SetRightIndent },
    };
    for (const auto& indent : indents)
        if (QVValueRef value = fetch(indent.key); value != nullptr && IntegerOf(value, integer))
            (this->*indent.set)(int16_t(integer));
    if (QVValueRef value = fetch("spaceAbove"); value != nullptr && IntegerOf(value, integer))
        SetSpaceAbove(integer);
    if (QVValueRef value = fetch("spaceBelow"); value != nullptr && IntegerOf(value, integer))
        SetSpaceBelow(integer);
    if (QVValueRef value = fetch("tabStops")) {
        // A stop below the one before it counts from there.
        QVProperListRef list = nullptr;
        std::vector<uint16_t> stops;
        bool valid = true;
        // "100,50,60" gives 100, 150 and 210, since each stop is compared with the finished one
        // before it. Equal stops stay equal: "100,200,200" keeps its closing pair, which the vGrid
        // drawing takes as the end of the columns.
        for (QVStringRef piece : Pieces(TextOf(value), list)) {
            QVNumberRef number = nullptr;
            if (piece == nullptr || !QVNumberParse(piece, &number)) {
                valid = false;
                break;
            }
            int32_t stop = QVNumberFetchAsInteger(number);
            QVValueRelease(number);
            if (!stops.empty() && stop < stops.back()) stop += stops.back();
            // Stops are stored in 16 bits, so the range is tested after the addition. One bad
            // piece rejects the whole list, and SetTabStops is then not called.
            if (stop < 0 || stop > 65535) {
                valid = false;
                break;
            }
            stops.push_back(uint16_t(stop));
        }
        // The release has to wait until the loop is over, because the pieces belong to this list.
        if (list != nullptr) QVValueRelease(list);
        if (valid) SetTabStops(stops.data(), uint16_t(stops.size()));
    }
    if (QVValueRef value = fetch("tabAlign")) {
        QVProperListRef list = nullptr;
        std::vector<int32_t> aligns;
        for (QVStringRef piece : Pieces(TextOf(value), list)) {
            const int32_t align = NameIndex(piece, kAlignNames, 3);
            if (align < 0) {
                aligns.clear();
                break;
            }
            aligns.push_back(align);
        }
        if (list != nullptr) QVValueRelease(list);
        SetTabAligns(aligns.data(), uint16_t(aligns.size()));
    }
    const struct {
        const char* key;
        void (QVParagraph::*set)(const uint32_t*);
    } colors[] = {
        { "backgroundColor", &QVParagraph::SetBackgroundColor },
        { "borderColor", &QVParagraph::SetBorderColor },
    };
    for (const auto& color : colors) {
        QVValueRef value = fetch(color.key);
        if (value == nullptr) continue;
        QVStringRef text = TextOf(value);
        // An empty or textless value passes null to the setter, whereas a text that does not parse
        // as a colour skips the setter altogether.
        if (text == nullptr || QVStringIsEmpty(text)) {
            (this->*color.set)(nullptr);
            continue;
        }
        QVColor parsed {};
        QVScreen* screen = QVScreenGet();
        if (screen == nullptr || !screen->ParseColorNoName(text, parsed)) continue;
        // The high byte of each 16-bit channel is kept below a full top byte: red 0xFFFF, green
        // 0x8080 and blue 0 pack to 0xFFFF8000. ColorOfPixel widens the channels again for
        // drawing.
        const uint32_t packed = 0xFF000000u | (uint32_t(parsed.red >> 8) << 16)
            | (uint32_t(parsed.green >> 8) << 8) | uint32_t(parsed.blue >> 8);
        (this->*color.set)(&packed);
    }
    if (QVValueRef value = fetch("borderWidth"); value != nullptr && IntegerOf(value, integer))
        SetBorderWidth(uint8_t(integer));
    if (QVValueRef value = fetch("padding"); value != nullptr && IntegerOf(value, integer))
        SetPadding(uint8_t(integer));
    if (QVValueRef value = fetch("hGrid")) SetHGrid(IsTrue(value));
    if (QVValueRef value = fetch("vGrid")) SetVGrid(IsTrue(value));
    if (QVValueRef value = fetch("dontWrap")) SetDontWrap(IsTrue(value));
    if (QVValueRef value = fetch("hidden")) SetHidden(IsTrue(value));
    if (QVValueRef value = fetch("listIndex"); value != nullptr && IntegerOf(value, integer))
        SetListIndex(integer);
    return true;
}
