// The mouse, open stack, selection, font and placement queries over the
// headless screen.

#include "QVInterfaceQueries.h"

#include "QVCharset.h"
#include "QVNumberForms.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVFont.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVObjectHandle.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVButton.h"
#include "QVField.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVList.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

namespace {

// The property whose value "textheightsum" answers.
constexpr uint32_t kFormattedHeightProperty = 561;

// The pseudo-names that begin every font list.
constexpr const char* kFontPseudoNames
    = "(Default)\n(Styled Text)\n(Menu)\n(Text)\n(Message)\n(Tooltip)\n(System)\n";
// Given as the style list when the platform supplies none, one style a line like a list from the
// platform.
constexpr const char* kFontStyles = "plain\nbold\nitalic\nbold-italic";

// The shared empty string is retained so that the caller gets a reference it can release like any
// other result. Whatever r_text held before is overwritten, not released.
void Empty(QVStringRef& r_text)
{
    r_text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

} // namespace

void QVInterfaceEvalMouse(QVExecContext& context, uint32_t button, QVNameRef& r_state)
{
    QVScreen* screen = QVScreenGet();
    // Without a screen there is no button to ask about, so the query throws and leaves r_state
    // unset.
    if (screen == nullptr) {
        context.Throw(kQVExecErrorUserAbort);
        return;
    }
    bool abort = false;
    bool down = screen->GetMouseButtonState(button, abort);
    QVNameRef state = QVNAME(down ? "down" : "up");
    if (state == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    // The name is retained because the caller receives its own reference.
    r_state = static_cast<QVNameRef>(QVValueRetain(state));
}

void QVInterfaceEvalTopStack(QVExecContext& context, QVStringRef& r_stack)
{
    // The top stack is simply the first in the open stack order, so the default stack fallback
    // applies here as well.
    QVInterfaceEvalTopStackOf(context, 1, r_stack);
}

void QVInterfaceEvalTopStackOf(QVExecContext& context, uint32_t index, QVStringRef& r_stack)
{
    // Before any stack has opened the one stack there is the default stack.
    QVObject* stack = QVOpenStacks().GetNthStack(index);
    // The fallback holds for index 1 alone: with no stack open, index 2 gives empty text. An index
    // beyond the open stacks is likewise an empty answer, not an error.
    if (stack == nullptr && index == 1 && QVOpenStacks().IsEmpty())
        stack = g_defaultStack.GetObject();
    if (stack == nullptr) {
        Empty(r_stack);
        return;
    }
    if (!stack->GetNameProperty(kQVNameFormLongName, 0, r_stack)) context.ThrowOutOfMemory();
}

namespace {

// A field's selection in the form asked for; empty without one.
template<bool Line, typename Describe>
void DescribeFieldSelection(
    QVExecContext& context, QVField* field, QVStringRef& r_text, Describe describe)
{
    // Line is passed to GetSelectionRange, so it must agree with the unit that describe expects:
    // false for characters, true for lines. When describe fails, the script gets the memory error
    // and r_text still ends up holding a valid empty string.
    int32_t start = 0;
    int32_t end = 0;
    if (field == nullptr || !field->GetSelectionRange(Line, start, end)) return Empty(r_text);
    if (!describe(*field, start, end, r_text)) {
        context.ThrowOutOfMemory();
        Empty(r_text);
    }
}

// Copies the characters from start up to but not including end, with both limits forced into the
// text. For "hello", a range of -2 to 9 becomes 0 to 5 and gives the whole word, while 4 to 2
// becomes 4 to 4 and gives an empty string.
bool CopyFieldRange(QVField& field, int32_t start, int32_t end, QVStringRef& r_out)
{
    QVStringRef whole = nullptr;
    if (!field.GetPlainText(0, whole)) return false;
    const uint32_t length = QVStringGetLength(whole);
    const uint32_t from = std::min(uint32_t(std::max(start, 0)), length);
    // Taking the larger of from and the clamped end keeps the unsigned subtraction below from
    // wrapping when the range is reversed.
    const uint32_t to = std::max(from, std::min(uint32_t(std::max(end, 0)), length));
    bool made = QVStringCopySubstring(whole, QVRangeMake(from, to - from), &r_out);
    QVValueRelease(whole);
    return made;
}

// A free function around the member call, so that the character form can be handed to the
// selection templates as their describe argument.
bool DescribeChars(QVField& field, int32_t start, int32_t end, QVStringRef& r_out)
{
    return field.DescribeCharRange(start, end, r_out);
}

bool DescribeLines(QVField& field, int32_t start, int32_t end, QVStringRef& r_out)
{
    return field.DescribeLineRange(start, end, r_out);
}

// The selection of the object a selected* function names: a field's text
// selection, a button's menu line, nothing for any other object.
template<bool Line, typename Describe, typename OfButton>
void DescribeSelectionOf(QVExecContext& context, QVObject* object, QVStringRef& r_text,
    Describe describe, OfButton of_button)
{
    // The field is tried first, and Line matters just for this branch, since a button is described
    // wholly by of_button.
    if (QVField* field = QVFieldOf(object))
        return DescribeFieldSelection<Line>(context, field, r_text, describe);
    if (const QVButton* button = QVButtonOf(object)) {
        if (!of_button(*button, r_text)) {
            context.ThrowOutOfMemory();
            Empty(r_text);
        }
        return;
    }
    Empty(r_text);
}

} // namespace

void QVInterfaceEvalSelectedChunk(QVExecContext& context, QVStringRef& r_text)
{
    // With no active field the helper receives null and answers with empty text, so these queries
    // need no test of their own.
    DescribeFieldSelection<false>(context, QVFieldGetActive(), r_text, DescribeChars);
}

void QVInterfaceEvalSelectedLine(QVExecContext& context, QVStringRef& r_text)
{
    DescribeFieldSelection<true>(context, QVFieldGetActive(), r_text, DescribeLines);
}

void QVInterfaceEvalSelectedLoc(QVExecContext& context, QVStringRef& r_text)
{
    (void)context;
    // The answer is empty whatever is selected, and the form that names an object passes through
    // here too.
    Empty(r_text);
}

namespace {

// A list field's hilited lines, a return between each; false when memory
// runs out.
bool CopyHilitedLines(QVField& field, QVStringRef& r_out)
{
    // Walks the text line by line next to the list of hilited numbers, which it expects in
    // ascending order. With "a\nb\nc" and the numbers 1 and 3, it copies "a", passes over "b",
    // then adds a return and "c".
    QVStringRef whole = nullptr;
    if (!field.GetPlainText(0, whole)) return false;
    bool made = QVStringCreateMutable(0, &r_out);
    const uint32_t length = QVStringGetLength(whole);
    uint32_t line = 1, start = 0;
    const std::vector<uint32_t> numbers = field.GetHilitedLineNumbers();
    size_t next = 0;
    while (made && next < numbers.size() && start <= length) {
        uint32_t end = length;
        if (!QVStringFirstIndexOfChar(whole, '\n', start, kQVStringCompareExact, &end)) end = length;
        if (line == numbers[next]) {
            if (next != 0) made = QVStringAppendChar(r_out, '\n');
            made = made && QVStringAppendSubstring(r_out, whole, QVRangeMake(start, end - start));
            next++;
        } else if (line > numbers[next]) {
            // This number lies behind the current line, as the second of two equal numbers does.
            // It is skipped without moving to the next line, because the current line may still
            // match the number after it.
            next++;
            continue;
        }
        line++;
        start = end + 1;
    }
    QVValueRelease(whole);
    return made;
}

// The active or named field's selected text: a list gives its hilited
// lines, any other field the text of its selection.
void SelectedTextOf(QVExecContext& context, QVField* field, QVStringRef& r_text)
{
    // The null test comes first because GetFlags is called on the field; a null field goes on to
    // the helper, which turns it into empty text.
    if (field == nullptr || (field->GetFlags() & kQVFieldFlagList) == 0)
        return DescribeFieldSelection<false>(context, field, r_text, CopyFieldRange);
    if (!CopyHilitedLines(*field, r_text)) {
        context.ThrowOutOfMemory();
        Empty(r_text);
    }
}

} // namespace

void QVInterfaceEvalSelectedText(QVExecContext& context, QVStringRef& r_text)
{
    SelectedTextOf(context, QVFieldGetActive(), r_text);
}

// The part number is accepted but not used. The answer comes from the object itself, whether or
// not it is the active one.
void QVInterfaceEvalSelectedChunkOf(
    QVExecContext& context, QVObject* object, uint32_t, QVStringRef& r_text)
{
    DescribeSelectionOf<false>(context, object, r_text, DescribeChars,
        [](const QVButton& button, QVStringRef& r_out) {
            return button.DescribeSelectedChunk(r_out);
        });
}

void QVInterfaceEvalSelectedLineOf(
    QVExecContext& context, QVObject* object, uint32_t, QVStringRef& r_text)
{
    DescribeSelectionOf<true>(context, object, r_text, DescribeLines,
        [](const QVButton& button, QVStringRef& r_out) {
            return button.DescribeSelectedLine(r_out);
        });
}

void QVInterfaceEvalSelectedLocOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text)
{
    (void)object;
    (void)part;
    QVInterfaceEvalSelectedLoc(context, r_text);
}

void QVInterfaceEvalSelectedTextOf(
    QVExecContext& context, QVObject* object, uint32_t, QVStringRef& r_text)
{
    // Fields are taken out here because a list field answers with its hilited lines, which
    // DescribeSelectionOf does not handle.
    if (QVField* field = QVFieldOf(object)) return SelectedTextOf(context, field, r_text);
    // No field reaches this call, so CopyFieldRange merely fills the describe argument; the button
    // function or the empty answer does the work.
    DescribeSelectionOf<false>(context, object, r_text, CopyFieldRange,
        [](const QVButton& button, QVStringRef& r_out) { return button.CopySelectedText(r_out); });
}

void QVInterfaceEvalTextHeightSum(
    QVExecContext& context, QVObject* object, uint32_t part, int32_t& r_height)
{
    // The height is set to 0 first, and it stays 0 if the property is refused or its value will
    // not convert to an integer.
    r_height = 0;
    QVExecValue value = QVExecValueMakeNone();
    bool got = false;
    {
        // An object without the property has no text to measure: its
        // refusal is no error of the script's.
        QVSpeculativeParse quiet;
        got = object->GetProp(context, part, kFormattedHeightProperty, nullptr, false, value);
    }
    if (!got) {
        QVExecValueRelease(value);
        // The refused read may have left an error status behind, so it is put back to normal and
        // the script goes on with a height of 0.
        context.SetStatus(kQVExecStatusNormal);
        return;
    }
    QVExecValue height = QVExecValueMakeNone();
    if (context.ConvertExecValue(value, kQVExecValueTypeInt, height)) r_height = height.intValue;
    else
        context.SetStatus(kQVExecStatusNormal);
}

void QVInterfaceEvalWithin(QVExecContext& context, QVObject* object, uint32_t part,
    const QVExecPoint& point, bool& r_within)
{
    (void)context;
    (void)part;
    // A control answers for itself: it must be shown there.
    if (QVControl* control = QVControlOf(object)) {
        // The point is tested as a rectangle one unit wide and high, so the control's own
        // intersection test can be used.
        r_within = control->IntersectsRect(QVRectangle { point.x, point.y, 1, 1 });
        return;
    }
    // For other objects the left and top edges are inside and the right and bottom edges outside:
    // with x 10 and width 5, the points 10 to 14 are within and 15 is not.
    QVRectangle rect = object->GetRectangle(false);
    r_within = point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y
        && point.y < rect.y + rect.height;
}

void QVInterfaceEvalIntersect(QVExecContext&, QVObject* first, uint32_t, QVObject* second,
    uint32_t, bool& r_intersects)
{
    QVRectangle other = second->GetRectangle(false);
    // If the first object is a control, it makes the test itself against the second one's
    // rectangle. The second object contributes its rectangle alone, so swapping the two can lead
    // to a different test.
    if (QVControl* control = QVControlOf(first)) {
        r_intersects = control->IntersectsRect(other);
        return;
    }
    QVRectangle rect = first->GetRectangle(false);
    int32_t left = std::max<int32_t>(rect.x, other.x);
    int32_t top = std::max<int32_t>(rect.y, other.y);
    int32_t right = std::min<int32_t>(rect.x + rect.width, other.x + other.width);
    int32_t bottom = std::min<int32_t>(rect.y + rect.height, other.y + other.height);
    // Strict comparison means that rectangles which merely touch do not intersect. Spans of 0 to
    // 10 and 10 to 20 give left 10 and right 10, which is false.
    r_intersects = right > left && bottom > top;
}

void QVInterfaceEvalIntersectWithThreshold(QVExecContext& context, QVObject* first, uint32_t,
    QVObject* second, uint32_t, QVStringRef threshold, bool& r_intersects)
{
    // A number, or one of the words for 0, 1 and 255.
    struct Word {
        const char* text;
        uint32_t level;
    };
    static const Word kWords[] = { { "bounds", 0 }, { "pixels", 1 }, { "opaque pixels", 255 } };
    uint32_t level = 0;
    // A number is tried first and used as it stands. The words are compared without regard to case
    // if that fails, so "Opaque Pixels" gives 255.
    bool named = QVUtilStringToUInt32(threshold, level);
    for (const Word& word : kWords)
        if (!named && QVStringIsEqualToCString(threshold, word.text, kQVStringCompareCaseless)) {
            level = word.level;
            named = true;
        }
    // Neither a number nor a known word: the error carries the text the script supplied, and the
    // objects are not compared.
    if (!named) return context.Throw(kQVExecErrorIntersectThresholdValue, threshold);
    r_intersects = first->Intersects(*second, level);
}

QVRectangle QVEngineMeasureText(QVObject* object, QVStringRef text)
{
    return object->MeasureText(text);
}

void QVInterfaceEvalMeasureText(QVExecContext& context, QVObject* object, QVStringRef text,
    QVStringRef mode, bool, QVStringRef& r_measure)
{
    enum class Form { Width, Size, Bounds };
    Form form = Form::Width;
    // An empty mode means the width. The mode is settled before anything is measured, so an
    // unknown one returns with an error status and r_measure untouched.
    if (QVStringIsEmpty(mode) || QVStringIsEqualToCString(mode, "width", kQVStringCompareCaseless))
        form = Form::Width;
    else if (QVStringIsEqualToCString(mode, "size", kQVStringCompareCaseless))
        form = Form::Size;
    else if (QVStringIsEqualToCString(mode, "bounds", kQVStringCompareCaseless))
        form = Form::Bounds;
    else
        return context.SetStatus(kQVExecStatusError);
    QVRectangle bounds = QVEngineMeasureText(object, text);
    int32_t left = bounds.x, top = bounds.y;
    int32_t width = bounds.width, height = bounds.height;
    bool made = false;
    switch (form) {
    case Form::Width:
        made = QVStringFormat(&r_measure, "%d", width);
        break;
    case Form::Size:
        made = QVStringFormat(&r_measure, "%d,%d", width, height);
        break;
    case Form::Bounds:
        // The bounds are given as edges, not as a size. A measure of x 0, y -12, width 40 and
        // height 16 reads "0,-12,40,4", where the size form would be "40,16" and the width form
        // "40".
        made = QVStringFormat(&r_measure, "%d,%d,%d,%d", left, top, left + width, top + height);
        break;
    }
    if (!made) context.ThrowOutOfMemory();
}

namespace {

// The platform's list as text, one item a line; false when it cannot be
// made. Without the platform's fonts, the fall-back text.
bool FontList(bool listed, QVListRef list, const char* fallback, QVStringRef& r_text)
{
    // A false listed means the platform call itself failed, which callers report as out of memory.
    // A null list with listed true means there was nothing to call or nothing returned, and the
    // fallback text is used. A real list is released by the conversion, so callers must not
    // release it afterwards.
    if (!listed) return false;
    if (list == nullptr) return QVStringCreateWithCString(fallback, &r_text);
    return QVListCopyAsStringAndRelease(list, &r_text);
}

} // namespace

void QVInterfaceEvalFontNames(QVExecContext& context, QVStringRef kind, QVStringRef& r_names)
{
    auto list_names = QVFontServicesGet().list_font_names;
    QVListRef families = nullptr;
    QVStringRef text = nullptr;
    // The chain stops at the first failure. A missing platform function leaves families null,
    // which FontList turns into empty text, so the result is then the pseudo-names alone. They end
    // with a return, so the families can follow directly.
    bool made = (list_names == nullptr || list_names(kind, families))
        && FontList(true, families, "", text)
        && QVStringFormat(&r_names, "%s%@", kFontPseudoNames, text);
    // The families' text was copied into the result by the formatting, so it is released here,
    // including when the formatting failed.
    if (text != nullptr) QVValueRelease(text);
    if (!made) context.ThrowOutOfMemory();
}

void QVInterfaceEvalFontStyles(
    QVExecContext& context, QVStringRef font, uint32_t size, QVStringRef& r_styles)
{
    // With no user interface the answer is empty text, not the fallback styles, and the platform
    // is not asked.
    if (g_noUserInterface != 0) {
        Empty(r_styles);
        return;
    }
    auto list_styles = QVFontServicesGet().list_font_styles;
    QVListRef styles = nullptr;
    // The size is capped before it is narrowed to 16 bits. A size of 70000 is passed as 65535,
    // where a bare cast would wrap it to 4464.
    bool listed = list_styles == nullptr
        || list_styles(font, uint16_t(std::min<uint32_t>(size, UINT16_MAX)), styles);
    if (!FontList(listed, styles, kFontStyles, r_styles)) context.ThrowOutOfMemory();
}

void QVInterfaceEvalFontLanguage(QVExecContext& context, QVStringRef font, QVNameRef& r_language)
{
    QVScreen* screen = QVScreenGet();
    uint32_t comma = 0;
    uint32_t length = QVStringGetLength(font);
    QVStringRef family = nullptr;
    // Only the text before the first comma is looked up, so "Name,Style" is asked about as "Name";
    // a font without a comma is used whole.
    bool cut = QVStringFirstIndexOfChar(font, ',', 0, kQVStringCompareExact, &comma);
    if (!QVStringCopySubstring(font, QVRangeMake(0, cut ? comma : length), &family)) {
        context.ThrowOutOfMemory();
        return;
    }
    // Without a screen the character set is taken as 0, so the query still answers with a language
    // name.
    uint32_t charset = screen != nullptr ? screen->GetFontCharset(family) : 0;
    QVValueRelease(family);
    r_language = static_cast<QVNameRef>(QVValueRetain(QVCharsetToName(charset)));
}

void QVInterfaceEvalFontSizes(QVExecContext& context, QVStringRef font, QVStringRef& r_sizes)
{
    if (g_noUserInterface != 0) {
        Empty(r_sizes);
        return;
    }
    // Follows the same path as the styles, with "0" as the single fallback size.
    auto list_sizes = QVFontServicesGet().list_font_sizes;
    QVListRef sizes = nullptr;
    bool listed = list_sizes == nullptr || list_sizes(font, sizes);
    if (!FontList(listed, sizes, "0", r_sizes)) context.ThrowOutOfMemory();
}

namespace {

// Selects what GetNames lists for the open stacks query; the constant below does the same for the
// stack files query.
constexpr uint32_t kShortNameProperty = 217;
constexpr uint32_t kFileNameProperty = 309;

// Turns a flag into a name that the caller owns. Both modifier key queries end here, so they
// differ just in where they read the keys.
void State(QVExecContext& context, bool down, QVNameRef& r_state)
{
    QVNameRef state = QVNAME(down ? "down" : "up");
    if (state == nullptr) return context.ThrowOutOfMemory();
    r_state = static_cast<QVNameRef>(QVValueRetain(state));
}

// Formats a point as the two numbers with a comma and no space, such as "12,-3".
void PointText(QVExecContext& context, int32_t x, int32_t y, QVStringRef& r_text)
{
    if (!QVStringFormat(&r_text, "%d,%d", x, y)) context.ThrowOutOfMemory();
}

// A missing object gives empty text and no error, which lets callers pass on the result of a
// lookup untested.
void NameOf(QVExecContext& context, QVObject* object, uint32_t form, QVStringRef& r_name)
{
    if (object == nullptr) return Empty(r_name);
    if (!object->GetNameProperty(form, 0, r_name)) context.ThrowOutOfMemory();
}

// The screen's mouse position in the default stack's coordinates.
QVPoint MousePoint()
{
    QVPoint point { 0, 0 };
    QVScreen* screen = QVScreenGet();
    // The screen writes its position into point; without a screen it stays at 0,0 and still goes
    // through the conversion below. If there is no default stack, the position is returned in
    // screen coordinates.
    if (screen != nullptr) screen->CallQueryMouse(point.x, point.y);
    QVObject* stack = g_defaultStack.GetObject();
    if (stack != nullptr && stack->GetType() == kQVObjectTypeStack)
        point = static_cast<QVStack*>(stack)->GlobalToStackPoint(point);
    return point;
}

} // namespace

void QVInterfaceGetKeyState(QVExecContext& context, uint16_t bit, QVNameRef& r_state)
{
    QVScreen* screen = QVScreenGet();
    // Asks the screen for the keys held at this moment, and reports "up" when there is no screen.
    uint16_t keys = screen != nullptr ? screen->QueryModifiers() : 0;
    State(context, (keys & bit) != 0, r_state);
}

void QVInterfaceGetEventKeyState(QVExecContext& context, uint16_t bit, QVNameRef& r_state)
{
    // Reads the stored modifier state instead of asking the screen, so the answer can differ from
    // QVInterfaceGetKeyState if the keys have changed since it was stored.
    State(context, (g_modifierState & bit) != 0, r_state);
}

void QVInterfaceGetKeysDown(QVExecContext& context, QVStringRef& r_keys)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return Empty(r_keys);
    if (!screen->GetKeysDown(r_keys)) context.ThrowOutOfMemory();
}

void QVInterfaceGetClickH(QVExecContext&, int32_t& r_x)
{
    // The click point is reported as it was stored, with no conversion to stack coordinates such
    // as MousePoint performs.
    r_x = g_clickPoint.x;
}

void QVInterfaceGetClickV(QVExecContext&, int32_t& r_y)
{
    r_y = g_clickPoint.y;
}

void QVInterfaceGetClickLoc(QVExecContext& context, QVStringRef& r_point)
{
    PointText(context, g_clickPoint.x, g_clickPoint.y, r_point);
}

void QVInterfaceGetClickStack(QVExecContext& context, QVStringRef& r_stack)
{
    // The click stack is given by its long name, whereas the mouse stack query further down gives
    // the short one.
    NameOf(context, g_clickStack.GetObject(), kQVNameFormLongName, r_stack);
}

void QVInterfaceGetMouseH(QVExecContext&, int32_t& r_x)
{
    r_x = MousePoint().x;
}

void QVInterfaceGetMouseV(QVExecContext&, int32_t& r_y)
{
    r_y = MousePoint().y;
}

void QVInterfaceGetMouseLoc(QVExecContext& context, QVStringRef& r_point)
{
    // The position is read once and kept, so both numbers belong to the same moment. Separate
    // calls for x and y could straddle a mouse movement.
    QVPoint point = MousePoint();
    PointText(context, point.x, point.y, r_point);
}

void QVInterfaceGetMouseStack(QVExecContext& context, QVStringRef& r_stack)
{
    NameOf(context, g_mouseStack.GetObject(), kQVNameFormShortName, r_stack);
}

void QVInterfaceGetMouseClick(QVExecContext& context, bool& r_clicked)
{
    QVScreen* screen = QVScreenGet();
    bool abort = false;
    // The result is stored before an abort is raised, so r_clicked is set on both paths.
    r_clicked = screen != nullptr && screen->GetMouseClick(0, abort);
    if (abort) context.Throw(kQVExecErrorUserAbort);
}

void QVInterfaceGetScreenDepth(QVExecContext&, uint32_t& r_depth)
{
    QVScreen* screen = QVScreenGet();
    r_depth = screen != nullptr ? uint16_t(screen->GetDepth()) : 0;
}

void QVInterfaceGetScreenColors(QVExecContext&, double& r_colors)
{
    QVScreen* screen = QVScreenGet();
    // Two to the power of the depth: 24 gives 16777216, and no screen gives 2 to the power 0,
    // which is 1. A double also holds the value for depth 32, which is one more than a 32-bit
    // integer can.
    r_colors = pow(2.0, screen != nullptr ? double(screen->GetDepth()) : 0.0);
}

void QVInterfaceGetScreenName(QVExecContext&, QVNameRef& r_name)
{
    QVScreen* screen = QVScreenGet();
    QVNameRef name = screen != nullptr ? screen->GetDisplayName() : nullptr;
    // A missing screen and a screen without a display name both yield the empty name, retained so
    // that the caller may release it.
    r_name = static_cast<QVNameRef>(QVValueRetain(name != nullptr ? name : kQVEmptyName));
}

void QVInterfaceGetScreenLoc(QVExecContext& context, QVStringRef& r_point)
{
    QVScreen* screen = QVScreenGet();
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The centre of the first display's viewport: one at 100,50 measuring 800 by 600 gives
    // "500,350". Odd sizes round down, and with no screen or no display the answer is "0,0".
    if (screen != nullptr && screen->EnumerateDisplays(false, displays, count) && count > 0) {
        const QVRectangle& viewport = displays[0].viewport;
        x = viewport.x + int32_t(uint32_t(viewport.width) / 2);
        y = viewport.y + int32_t(uint32_t(viewport.height) / 2);
    }
    // The array belongs to this function once it is filled in, and viewport refers into it, so it
    // is freed after the centre has been worked out. Deleting a null pointer does nothing, which
    // covers the case without a screen.
    delete[] displays;
    PointText(context, x, y, r_point);
}

void QVInterfaceGetColorNames(QVExecContext& context, QVStringRef& r_names)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return Empty(r_names);
    if (!screen->ListColorNames(r_names)) context.ThrowOutOfMemory();
}

void QVInterfaceGetOpenStacks(QVExecContext& context, QVStringRef& r_names)
{
    if (!QVOpenStacks().GetNames(kShortNameProperty, r_names)) context.ThrowOutOfMemory();
}

void QVInterfaceGetStackFiles(QVExecContext& context, QVStringRef& r_names)
{
    if (!QVOpenStacks().GetNames(kFileNameProperty, r_names)) context.ThrowOutOfMemory();
}

void QVInterfaceGetFocusedObject(QVExecContext& context, QVStringRef& r_object)
{
    QVObject* focused = g_focusObject.GetObject();
    // The focus is kept as a stack, and the type test is what makes the cast below valid. Another
    // kind of object gives empty text.
    if (focused == nullptr || focused->GetType() != kQVObjectTypeStack) return Empty(r_object);
    auto* stack = static_cast<QVStack*>(focused);
    QVObject* object = stack->GetKeyFocusObject();
    // When nothing in the stack has the key focus, its current card is named instead.
    if (object == nullptr) object = stack->GetCurrentCard();
    NameOf(context, object, kQVNameFormLongId, r_object);
}

void QVInterfaceGetMainStacks(QVExecContext& context, QVStringRef& r_names)
{
    auto list = QVRuntimeServicesGet().list_main_stacks;
    // The runtime may not supply this service, and the query is then empty instead of an error.
    if (list == nullptr) return Empty(r_names);
    if (!list(r_names)) context.ThrowOutOfMemory();
}

void QVInterfaceGetMovingControls(QVExecContext& context, QVStringRef& r_list)
{
    auto list = QVRuntimeServicesGet().list_moving_controls;
    if (list == nullptr) return Empty(r_list);
    // The service receives the context and may throw an error of its own; the memory error is
    // added just when it failed without doing so.
    if (!list(context, r_list) && !context.HasError()) context.ThrowOutOfMemory();
}

void QVInterfaceGetWaitDepth(QVExecContext&, uint32_t& r_depth)
{
    r_depth = g_waitDepth;
}

void QVInterfaceGetNoFieldText(QVExecContext&, QVStringRef& r_text)
{
    Empty(r_text);
}

namespace {

// The found field's range in the form asked for; empty without a find.
template<bool Line, typename Describe>
void DescribeFound(QVExecContext& context, QVStringRef& r_text, Describe describe)
{
    // Works as DescribeFieldSelection does, but on the field of the last find and its found range.
    // Line must again match the unit that describe expects.
    QVField* field = QVFieldGetFound();
    int32_t start = 0;
    int32_t end = 0;
    if (field == nullptr || !field->GetFoundRange(Line, start, end)) return Empty(r_text);
    if (!describe(*field, start, end, r_text)) {
        context.ThrowOutOfMemory();
        Empty(r_text);
    }
}

} // namespace

void QVInterfaceGetFoundChunk(QVExecContext& context, QVStringRef& r_text)
{
    DescribeFound<false>(context, r_text, [](QVField& field, int32_t start, int32_t end, QVStringRef& r_out) {
        return field.DescribeCharRange(start, end, r_out);
    });
}

void QVInterfaceGetFoundLine(QVExecContext& context, QVStringRef& r_text)
{
    DescribeFound<true>(context, r_text, [](QVField& field, int32_t start, int32_t end, QVStringRef& r_out) {
        return field.DescribeLineRange(start, end, r_out);
    });
}

void QVInterfaceGetFoundText(QVExecContext& context, QVStringRef& r_text)
{
    // Shares the copying of the selected text, so the found range is clamped to the field's
    // current text in the same way.
    DescribeFound<false>(context, r_text, CopyFieldRange);
}

void QVInterfaceGetFoundField(QVExecContext& context, QVStringRef& r_text)
{
    // The range is ignored by the function passed in, but DescribeFound still requires one, so a
    // field without a found range gives empty text.
    DescribeFound<false>(context, r_text, [](QVField& field, int32_t, int32_t, QVStringRef& r_out) {
        return field.GetNameProperty(kQVNameFormName, 0, r_out);
    });
}

namespace {


QVStack* DefaultStackOrNull()
{
    // The type test makes the cast valid, and a default object that is not a stack is treated as
    // if there were none.
    QVObject* stack = g_defaultStack.GetObject();
    return stack != nullptr && stack->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(stack)
        : nullptr;
}

void MapPoint(const QVExecValue& operand, QVExecValue& r_result, bool to_global)
{
    QVPoint point { operand.pointValue.x, operand.pointValue.y };
    // With no default stack the point comes back unchanged, whichever direction was asked for.
    if (QVStack* stack = DefaultStackOrNull())
        point = to_global ? stack->StackToGlobalPoint(point) : stack->GlobalToStackPoint(point);
    r_result.pointValue = QVExecPoint { point.x, point.y };
    // The type has to be set along with the point, since it tells readers which member of the
    // value holds the result.
    r_result.type = kQVExecValueTypePoint;
}

} // namespace

namespace {

// The names of QVFlushEventsKind, by index.
constexpr const char* kFlushEventsNames[kQVFlushEventsKindCount] = { "all", "mouseDown",
    "mouseUp", "keyDown", "keyUp", "autokey", "disk", "activate", "highlevel", "system" };

} // namespace

void QVInterfaceFlushEvents(QVExecContext&, QVNameRef kind)
{
    QVScreen* screen = QVScreenGet();
    for (uint32_t index = 0; index < kQVFlushEventsKindCount; index++) {
        // The position of the matching name is the number handed to the screen, so the table must
        // keep the order of the kinds: "mouseUp" is flushed as 2. Case is ignored, and a name that
        // is not in the table does nothing and raises no error.
        if (!QVStringIsEqualToCString(
                QVNameGetString(kind), kFlushEventsNames[index], kQVStringCompareCaseless))
            continue;
        if (screen != nullptr) screen->FlushEvents(index);
        return;
    }
}

void QVInterfaceOperationFlushEvents(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVInterfaceFlushEvents(context, static_cast<QVNameRef>(operand.valueRef));
    // The operation has no result to give, so it returns an empty string, retained because the
    // result value holds its own reference.
    r_result.valueRef = QVValueRetain(kQVEmptyString);
    r_result.type = kQVExecValueTypeString;
}

void QVInterfaceOperationGlobalLoc(
    QVExecContext&, const QVExecValue& operand, QVExecValue& r_result)
{
    MapPoint(operand, r_result, true);
}

void QVInterfaceOperationLocalLoc(
    QVExecContext&, const QVExecValue& operand, QVExecValue& r_result)
{
    MapPoint(operand, r_result, false);
}

namespace {

// The control's layer on the card: its place from 1 among every control
// the card shows, nested ones in their groups' places; 0 when the card does
// not show it.
uint32_t LayerOnCard(QVCard& card, const QVControl& control)
{
    // Carries the search state through the untyped context pointer, because the function given to
    // ForEachControl captures nothing.
    struct Count {
        const QVControl* target;
        uint32_t counter;
        bool met;
    } count { &control, 0, false };
    card.ForEachControl(
        [](QVControl& top, void* context) {
            auto& state = *static_cast<Count*>(context);
            // The same counter is carried from one top control to the next, so the numbering runs
            // on across groups. The walk stops once the target is met; going on would overwrite
            // met with the next control's answer.
            state.met = top.CountUpTo(kQVObjectTypeAnyControl, state.target, state.counter);
            return !state.met;
        },
        &count);
    // If the target was not met, the counter merely holds how many controls were passed, so it is
    // replaced by 0, which no real layer uses.
    return count.met ? count.counter : 0;
}

// "control <layer>" of a control the card shows; empty for one it does not.
void ControlLayerText(QVExecContext& context, QVCard& card, QVControl& control, QVStringRef& r_text)
{
    uint32_t layer = LayerOnCard(card, control);
    if (layer == 0) return Empty(r_text);
    if (!QVStringFormat(&r_text, "control %u", layer)) context.ThrowOutOfMemory();
}

void StoreString(QVStringRef text, QVExecValue& r_result)
{
    // The result takes over the caller's reference without retaining it again. Text that is still
    // null after a failed format or name lookup is stored as no value, so a string result never
    // has a null pointer.
    r_result.valueRef = text;
    r_result.type = text != nullptr ? kQVExecValueTypeString : kQVExecValueTypeNone;
}

} // namespace

void QVInterfaceGetMouseControl(QVExecContext& context, QVStringRef& r_control)
{
    // The control and the stack are recorded separately, so the control may not be on the stack's
    // current card. In that case its layer comes out as 0 and the answer is empty.
    QVObject* control = g_mouseObject.GetObject();
    QVObject* stack = g_mouseStack.GetObject();
    QVCard* card = stack != nullptr && stack->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(stack)->GetCurrentCard()
        : nullptr;
    // The control must be on the card the mouse is over.
    QVControl* shown = QVControlOf(control);
    if (card == nullptr || shown == nullptr) return Empty(r_control);
    ControlLayerText(context, *card, *shown, r_control);
}

void QVInterfaceOperationControlAtLoc(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef text = nullptr;
    QVStack* stack = DefaultStackOrNull();
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    // The point is used as given, as a position on the default stack's current card. A control
    // found here implies a card, so the card can be dereferenced below.
    QVControl* control
        = card != nullptr ? card->FindControlAt(operand.pointValue.x, operand.pointValue.y) : nullptr;
    if (control == nullptr)
        Empty(text);
    else
        ControlLayerText(context, *card, *control, text);
    StoreString(text, r_result);
}

void QVInterfaceOperationControlAtScreenLoc(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef text = nullptr;
    QVScreen* screen = QVScreenGet();
    QVPoint global { operand.pointValue.x, operand.pointValue.y };
    // Starts from the stack the screen reports at that point, which need not be the default stack.
    // No screen, no stack there or no current card gives empty text.
    QVStack* stack = screen != nullptr ? screen->GetStackAtPoint(global) : nullptr;
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card == nullptr) {
        Empty(text);
    } else {
        // The card searches in its stack's own coordinates, so the screen position has to be
        // converted first, by the stack that was found.
        QVPoint point = stack->GlobalToStackPoint(global);
        QVObject* found = card->FindControlAt(point.x, point.y);
        // A point on the card that hits no control names the card itself, and the answer is a long
        // id where QVInterfaceOperationControlAtLoc gives a layer.
        NameOf(context, found != nullptr ? found : card, kQVNameFormLongId, text);
    }
    StoreString(text, r_result);
}
