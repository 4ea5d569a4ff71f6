// The paragraph owner's defaults.

#include "QVParagraphOwner.h"

#include "QVContext.h"
#include "QVObjectDrawing.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVObject.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

void QVParagraphOwner::GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style)
{
    // The engine's font when nothing sets one.
    r_name = QVNAME("Helvetica");
    r_size = 14;
    r_style = 0;
}

// Measures one space and multiplies, so a space of 3.5 gives 28. A missing font or a failed string
// gives 0.
float QVParagraphOwner::MeasureEightSpaces()
{
    QVFont* font = GetOwnerFont();
    if (font == nullptr) return 0;
    const QVChar space = u' ';
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(&space, 1, &text)) return 0;
    const float width = QVFontMeasureTextFloat(font, text, GetDeviceTransform());
    QVValueRelease(text);
    return 8 * width;
}

namespace {

// One 16-bit level for all three channels: 0xFFFF is white, 0 black.
QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

} // namespace

// An owner with an object leaves the choice to that object; the fixed colours below serve text
// that has none.
void QVParagraphOwner::SetDrawColor(QVContext& context, uint32_t index)
{
    if (QVObject* object = GetOwnerObject()) {
        QVObjectSetForeground(context, *object, index, false, true, false);
        return;
    }
    switch (index) {
    case kQVParagraphColorBackground:
    case kQVParagraphColorSelectedText:
        context.SetForeground(Grey(0xFFFF));
        break;
    case kQVParagraphColorHilite:
        context.SetForeground(Grey(0xC0C0));
        break;
    // Foreground, text, border and selected background all come out black, so selected text, white
    // above, shows against its background.
    default:
        context.SetForeground(Grey(0));
        break;
    }
}

// Without an object the flag counts as not set.
bool QVParagraphOwner::HasSelectedTextFlag()
{
    QVObject* object = GetOwnerObject();
    return object != nullptr && (object->GetFlags() & 0x80000000u) != 0;
}

// Answers from the global properties, whatever object the owner has; Normal falls to the default
// case.
QVColor QVParagraphOwner::GetLinkColor(QVParagraphLinkColor which)
{
    switch (which) {
    case QVParagraphLinkColor::Hilited:
        return g_properties.link_hilite_color;
    case QVParagraphLinkColor::Visited:
        return g_properties.link_visited_color;
    default:
        return g_properties.link_color;
    }
}

bool QVParagraphOwner::GetUnderlineLinks()
{
    return g_properties.underline_links;
}

// The pressed state only chooses the bevel of an owner with an object. Without one, the border is
// a plain rectangle in the border colour, and neither width nor pressed affects it.
void QVParagraphOwner::DrawThreeDBorder(
    QVContext& context, const QVRectangle& rect, uint16_t width, bool pressed)
{
    if (QVObject* object = GetOwnerObject()) {
        QVObjectDrawThreeDBorder(
            context, *object, rect, pressed ? kQVBevelPressed : kQVBevelNormal, width);
        return;
    }
    // Set first, because DrawRect draws in the context's current colour.
    SetDrawColor(context, kQVParagraphColorBorder);
    context.DrawRect(rect, QVShapeInset::kInside);
}

void QVParagraphOwner::OpenRunImage(QVObject& image)
{
    image.Open();
}

void QVParagraphOwner::CloseRunImage(QVObject& image)
{
    image.Close();
}

// Built on the first call and shared by every caller after it, so the reference stays good between
// calls and is not the caller's to delete.
QVParagraphOwner& QVParagraphOwnerDefault()
{
    static QVParagraphOwner s_owner;
    return s_owner;
}
