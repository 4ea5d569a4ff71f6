// The mouse, open stack, selection, font and placement queries over the
// headless screen.

#include "QVInterfaceQueries.h"

#include "QVCharset.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVObjectHandle.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// The property whose value "textheightsum" answers.
constexpr uint32_t kFormattedHeightProperty = 561;

// The pseudo-names that begin every font list.
constexpr const char* kFontPseudoNames
    = "(Default)\n(Styled Text)\n(Menu)\n(Text)\n(Message)\n(Tooltip)\n(System)\n";
constexpr const char* kFontStyles = "plain\nbold\nitalic\nbold-italic";

void Empty(QVStringRef& r_text)
{
    r_text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void Text(QVExecContext& context, const char* text, QVStringRef& r_text)
{
    if (!QVStringCreateWithCString(text, &r_text)) context.ThrowOutOfMemory();
}

} // namespace

void QVInterfaceEvalMouse(QVExecContext& context, uint32_t button, QVNameRef& r_state)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) {
        context.Throw(kQVInterfaceErrorMouseState);
        return;
    }
    bool abort = false;
    bool down = screen->GetMouseButtonState(button, abort);
    QVNameRef state = QVNAME(down ? "down" : "up");
    if (state == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    r_state = static_cast<QVNameRef>(QVValueRetain(state));
}

void QVInterfaceEvalTopStack(QVExecContext& context, QVStringRef& r_stack)
{
    QVInterfaceEvalTopStackOf(context, 1, r_stack);
}

void QVInterfaceEvalTopStackOf(QVExecContext& context, uint32_t index, QVStringRef& r_stack)
{
    // Without windows the one open stack is the default stack.
    QVObject* stack = g_defaultStack.GetObject();
    if (index != 1 || stack == nullptr) {
        Empty(r_stack);
        return;
    }
    if (!stack->GetNameProperty(kQVNameFormLongName, 0, r_stack)) context.ThrowOutOfMemory();
}

void QVInterfaceEvalSelectedChunk(QVExecContext& context, QVStringRef& r_text)
{
    (void)context;
    Empty(r_text);
}

void QVInterfaceEvalSelectedLine(QVExecContext& context, QVStringRef& r_text)
{
    (void)context;
    Empty(r_text);
}

void QVInterfaceEvalSelectedLoc(QVExecContext& context, QVStringRef& r_text)
{
    (void)context;
    Empty(r_text);
}

void QVInterfaceEvalSelectedText(QVExecContext& context, QVStringRef& r_text)
{
    (void)context;
    Empty(r_text);
}

// No object holds a selection until fields exist.
void QVInterfaceEvalSelectedChunkOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text)
{
    (void)object;
    (void)part;
    QVInterfaceEvalSelectedChunk(context, r_text);
}

void QVInterfaceEvalSelectedLineOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text)
{
    (void)object;
    (void)part;
    QVInterfaceEvalSelectedLine(context, r_text);
}

void QVInterfaceEvalSelectedLocOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text)
{
    (void)object;
    (void)part;
    QVInterfaceEvalSelectedLoc(context, r_text);
}

void QVInterfaceEvalSelectedTextOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text)
{
    (void)object;
    (void)part;
    QVInterfaceEvalSelectedText(context, r_text);
}

void QVInterfaceEvalTextHeightSum(
    QVExecContext& context, QVObject* object, uint32_t part, int32_t& r_height)
{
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
    QVRectangle rect = object->GetRectangle(false);
    r_within = point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y
        && point.y < rect.y + rect.height;
}

void QVInterfaceEvalFontNames(QVExecContext& context, QVStringRef kind, QVStringRef& r_names)
{
    (void)kind;
    Text(context, kFontPseudoNames, r_names);
}

void QVInterfaceEvalFontStyles(
    QVExecContext& context, QVStringRef font, uint32_t size, QVStringRef& r_styles)
{
    (void)font;
    (void)size;
    if (g_noUserInterface != 0) {
        Empty(r_styles);
        return;
    }
    Text(context, kFontStyles, r_styles);
}

void QVInterfaceEvalFontLanguage(QVExecContext& context, QVStringRef font, QVNameRef& r_language)
{
    QVScreen* screen = QVScreenGet();
    uint32_t comma = 0;
    uint32_t length = QVStringGetLength(font);
    QVStringRef family = nullptr;
    bool cut = QVStringFirstIndexOfChar(font, ',', 0, kQVStringCompareExact, &comma);
    if (!QVStringCopySubstring(font, QVRangeMake(0, cut ? comma : length), &family)) {
        context.ThrowOutOfMemory();
        return;
    }
    uint32_t charset = screen != nullptr ? screen->GetFontCharset(family) : 0;
    QVValueRelease(family);
    r_language = static_cast<QVNameRef>(QVValueRetain(QVCharsetToName(charset)));
}

void QVInterfaceEvalFontSizes(QVExecContext& context, QVStringRef font, QVStringRef& r_sizes)
{
    (void)font;
    if (g_noUserInterface != 0) {
        Empty(r_sizes);
        return;
    }
    Text(context, "0", r_sizes);
}
