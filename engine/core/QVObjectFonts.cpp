// The object's own font attributes and its effective text font, size and
// style: own members first, then what the owners give, then the platform
// theme, then the engine's fall-back font; and text measured in that font.

#include "QVObject.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVPredefinedNames.h"
#include "QVTheme.h"

#include "QVGraphics.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <math.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr uint16_t kFallbackSize = 14;
constexpr uint16_t kFallbackStyle = kQVTextStylePlain;

// The theme the object draws with: its own, else the nearest owner's, else
// the native one.
uint32_t EffectiveTheme(const QVObject& object)
{
    for (const QVObject* walk = &object; walk != nullptr; walk = walk->GetParent())
        if (walk->GetThemeValue() != kQVObjectThemeNone) return walk->GetThemeValue();
    return kQVObjectThemeNative;
}

// The platform's control font for the object's theme class and state (a
// reference for the caller), or null; none while no theme is loaded.
QVFont* ControlFontOf(const QVObject& object)
{
    if (!QVThemeIsLoaded()) return nullptr;
    QVFont* font = nullptr;
    if (!QVThemeGetControlFont(object.GetThemeClass(), 0, int32_t(object.GetThemeState()),
            kQVThemePropertyFont, font)) {
        QVFontRelease(font);
        return nullptr;
    }
    return font;
}

// The theme's face names, kept for the process: effective attributes lend
// their name to the caller, and the theme gives only a handful of faces.
QVNameRef KeptName(QVNameRef name)
{
    static std::vector<QVNameRef> s_kept;
    for (QVNameRef kept : s_kept)
        if (kept == name) return kept;
    s_kept.push_back(static_cast<QVNameRef>(QVValueRetain(name)));
    return name;
}

// The font a loaded native theme gives for the object's theme class and
// state; objects drawn in the legacy theme take none.
bool GetThemeFont(const QVObject& object, QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style)
{
    if (EffectiveTheme(object) == kQVObjectThemeLegacy) return false;
    QVFont* font = ControlFontOf(object);
    if (font == nullptr) return false;
    r_name = KeptName(font->GetName());
    r_size = font->GetSize();
    r_style = font->GetStyle();
    font->Release();
    return true;
}

uint8_t FlagIf(bool set, uint8_t bit)
{
    return set ? bit : uint8_t(0);
}

// The walk up the owners. Once the walk has stood in the default stack for
// a missing owner, a second missing owner ends it: the default stack's own
// chain must not lead back into it.
uint8_t EffectiveFontAttrs(const QVObject& object, bool may_use_default_stack, QVNameRef& r_name,
    uint16_t& r_size, uint16_t& r_style)
{
    const uint8_t own = object.GetFontAttributes() != nullptr
        ? uint8_t(object.GetFontFlags() & kQVFontFlagsOwnAny)
        : uint8_t(0);
    uint8_t inherited = 0;
    r_name = nullptr;
    r_size = 0;
    r_style = 0;

    // 1. The ancestors' font, for the members the object does not own.
    if (own != kQVFontFlagsOwnAny) {
        const QVObject* source = nullptr;
        bool source_may_use_default = may_use_default_stack;
        if (&object != g_dispatcher) {
            source = object.GetParent();
            if (source == nullptr && may_use_default_stack) {
                source = g_defaultStack.GetObject();
                source_may_use_default = false;
                if (source == &object) source = nullptr;
            }
        }
        if (source != nullptr)
            inherited
                = EffectiveFontAttrs(*source, source_may_use_default, r_name, r_size, r_style);
        QVNameRef theme_name = nullptr;
        uint16_t theme_size = 0, theme_style = 0;
        if (!GetThemeFont(object, theme_name, theme_size, theme_style)) {
            theme_name = kQVNameHelvetica != nullptr ? kQVNameHelvetica : QVNAME("Helvetica");
            theme_size = kFallbackSize;
            theme_style = kFallbackStyle;
        }
        if ((inherited & kQVFontFlagOwnFont) == 0) r_name = theme_name;
        if ((inherited & kQVFontFlagOwnSize) == 0) r_size = theme_size;
        if ((inherited & kQVFontFlagOwnStyle) == 0) r_style = theme_style;
    }

    // 2. The object's own members.
    const QVObjectFontAttributes* attributes = object.GetFontAttributes();
    if ((own & kQVFontFlagOwnFont) != 0)
        r_name = attributes->text_font != nullptr ? attributes->text_font : kQVEmptyName;
    if ((own & kQVFontFlagOwnSize) != 0) r_size = uint16_t(attributes->text_size);
    if ((own & kQVFontFlagOwnStyle) != 0) r_style = uint16_t(attributes->text_style);

    // 3. The members found, inherited or own.
    return uint8_t(inherited | own);
}

} // namespace

bool QVObject::SetFontAttributesMasked(uint8_t mask, QVNameRef name, uint16_t size, uint16_t style)
{
    mask &= kQVFontFlagsOwnAny;
    // Members are own only while the block holds them.
    uint8_t own = mask != 0 && m_fontAttributes != nullptr
        ? uint8_t(m_fontFlags & kQVFontFlagsOwnAny)
        : uint8_t(0);
    if (mask != 0 && m_fontAttributes == nullptr) {
        m_fontAttributes = new (std::nothrow) QVObjectFontAttributes { nullptr, 0, 0 };
        if (m_fontAttributes == nullptr) return false;
    }
    if ((mask & kQVFontFlagOwnFont) != 0) {
        const bool set = name != nullptr && !QVNameIsEmpty(name);
        if (set) QVValueRetain(name);
        if (m_fontAttributes->text_font != nullptr) QVValueRelease(m_fontAttributes->text_font);
        m_fontAttributes->text_font = set ? name : nullptr;
        own = uint8_t((own & ~kQVFontFlagOwnFont) | FlagIf(set, kQVFontFlagOwnFont));
    }
    if ((mask & kQVFontFlagOwnStyle) != 0) {
        m_fontAttributes->text_style = int16_t(style);
        own = uint8_t((own & ~kQVFontFlagOwnStyle) | FlagIf(style != 0, kQVFontFlagOwnStyle));
    }
    if ((mask & kQVFontFlagOwnSize) != 0) {
        m_fontAttributes->text_size = int16_t(size);
        own = uint8_t((own & ~kQVFontFlagOwnSize) | FlagIf(size != 0, kQVFontFlagOwnSize));
    }
    m_fontFlags = uint8_t((m_fontFlags & ~kQVFontFlagsOwnAny) | own);

    // The block lives only while some member is own.
    if (own == 0 && m_fontAttributes != nullptr) {
        if (m_fontAttributes->text_font != nullptr) QVValueRelease(m_fontAttributes->text_font);
        delete m_fontAttributes;
        m_fontAttributes = nullptr;
    }
    return true;
}

bool QVObject::SetFontAttributes(QVNameRef name, uint16_t size, uint16_t style)
{
    return SetFontAttributesMasked(kQVFontFlagsOwnAny, name, size, style);
}

uint8_t QVObject::GetEffectiveFontAttrs(
    QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const
{
    return EffectiveFontAttrs(*this, true, r_name, r_size, r_style);
}

QVNameRef QVObject::GetEffectiveTextFont() const
{
    QVNameRef name;
    uint16_t size, style;
    GetEffectiveFontAttrs(name, size, style);
    return name;
}

uint16_t QVObject::GetEffectiveTextStyle() const
{
    QVNameRef name;
    uint16_t size, style;
    GetEffectiveFontAttrs(name, size, style);
    return style;
}

uint16_t QVObject::GetEffectiveTextSize() const
{
    QVNameRef name;
    uint16_t size, style;
    GetEffectiveFontAttrs(name, size, style);
    return size;
}

QVFont* QVObject::CreateEffectiveFont() const
{
    QVNameRef name;
    uint16_t size, style;
    GetEffectiveFontAttrs(name, size, style);
    return QVFont::Create(name, size, style, (m_fontFlags & kQVFontFlagUnicode) != 0);
}

namespace {

// A measure as a rectangle coordinate: whole pixels, rounded up, within the
// rectangle's range.
uint16_t WholePixels(float measure)
{
    return uint16_t(std::clamp(ceilf(measure), 0.0f, float(INT16_MAX)));
}

} // namespace

QVRectangle QVObject::MeasureText(QVStringRef text) const
{
    // No text measures as the empty text.
    if (text == nullptr) text = kQVEmptyString;
    QVFont* own = m_font;
    QVFont* font = own != nullptr ? own->Retain() : CreateEffectiveFont();
    if (font == nullptr) return { 0, 0, 0, 0 };
    // Widths do not depend on the device, so the measure needs no stack's.
    float width = font->MeasureText(text, QVGAffineTransformMakeIdentity());
    uint16_t ascent = WholePixels(font->GetAscent());
    uint16_t descent = WholePixels(font->GetDescent());
    font->Release();
    return { 0, int16_t(-int32_t(ascent)), WholePixels(width),
        uint16_t(std::min<uint32_t>(uint32_t(ascent) + descent, INT16_MAX)) };
}

namespace {

// The platform's control font, which "(Default)" names and an object that
// has no font of its own and no owner's to share falls back to; a temporary
// mapping makes none.
QVFont* GetThemeControlFont(const QVObject& object, bool temporary)
{
    return temporary ? nullptr : ControlFontOf(object);
}

// Whether the font is the table's entry for the attributes: styles that
// differ only in what the font does not draw (decorations, a weight or width
// of the same side of normal) share it.
bool FontMatches(const QVFont& font, QVNameRef name, uint16_t size, uint16_t style, bool unicode)
{
    return font.GetSize() == size && font.GetStyleFlags() == QVTextStyleToFontStyle(style)
        && font.IsUnicode() == unicode
        && (font.GetName() == name
            || (font.GetName() != nullptr && name != nullptr
                && QVNameIsEqualToCaseless(font.GetName(), name)));
}

} // namespace

bool QVObject::UsesSystemFont() const
{
    if (GetType() != kQVObjectTypeStack) return false;
    auto uses_system_font = QVObjectTreeServicesGet().uses_system_font;
    return uses_system_font != nullptr && uses_system_font(*this);
}

bool QVObject::DefinesOwnFont() const
{
    return HasFontAttributes() || GetThemeValue() != kQVObjectThemeNone
        || EffectiveTheme(*this) != kQVObjectThemeLegacy;
}

bool QVObject::MapFont(bool temporary)
{
    // An object with a font: the owners up to the first without one are
    // what may still need mapping.
    if (m_font != nullptr) {
        for (QVObject* walk = this;;) {
            if (walk->DefinesOwnFont()) return true;
            QVObject* parent = walk->GetParent();
            if (parent == nullptr) return false;
            if (parent->GetFont() == nullptr) {
                // A closed owner keeps no font it was mapped for the call.
                const bool mapped = parent->MapFont(true);
                if (!parent->IsOpen()) parent->ReleaseFont();
                return mapped;
            }
            walk = parent;
        }
    }
    if (GetType() == kQVObjectTypeImage) return false;

    QVObject* parent = GetParent();
    const bool parent_temporary = parent != nullptr && parent->GetFont() == nullptr;
    const bool parent_mapped = parent != nullptr && parent->MapFont(parent_temporary);
    return MapFontOverParent(temporary, parent_temporary, parent_mapped);
}

bool QVObject::MapFontOverParent(bool temporary, bool parent_temporary, bool parent_mapped)
{
    QVObject* parent = GetParent();
    QVFont* parent_font = parent != nullptr ? parent->GetFont() : nullptr;

    bool result;
    const bool system_font = UsesSystemFont();
    if (parent_mapped && parent_font != nullptr && !HasFontAttributes() && !system_font
        && !QVThemeIsLoaded()
        && ((m_fontFlags & kQVFontFlagUnicode) == 0 || parent_font->IsUnicode())) {
        // Without attributes of its own and without a theme the object's
        // effective ones are its owner's, so it shares the owner's font
        // without working them out again: opening a card stays a retain a
        // control. A loaded theme gives each class its own font, so then the
        // attributes are worked out and the owner's font shared only when it
        // matches them.
        m_font = parent_font->Retain();
        result = true;
    } else if (DefinesOwnFont() || system_font) {
        QVNameRef name;
        uint16_t size, style;
        GetEffectiveFontAttrs(name, size, style);
        // A stack drawn with the system font lays its text out ideally (the
        // font's Unicode flag).
        const bool unicode = (m_fontFlags & kQVFontFlagUnicode) != 0 || system_font
            || (parent_font != nullptr && parent_font->IsUnicode());
        if (name != nullptr && kQVNameDefaultTag != nullptr
            && QVNameIsEqualToCaseless(name, kQVNameDefaultTag)) {
            m_font = GetThemeControlFont(*this, temporary);
            result = m_font != nullptr;
        } else if (parent_font != nullptr && FontMatches(*parent_font, name, size, style, unicode)) {
            // The same font as the owner's: shared rather than made again.
            m_font = parent_font->Retain();
            result = true;
        } else {
            m_font = QVFont::Create(name, size, style, unicode);
            result = m_font != nullptr;
        }
    } else if (parent_mapped && parent_font != nullptr) {
        m_font = parent_font->Retain();
        result = true;
    } else {
        m_font = GetThemeControlFont(*this, temporary);
        result = !temporary && parent_mapped;
    }

    if (parent_temporary) parent->ReleaseFont();
    return result;
}

void QVObject::ReleaseFont()
{
    QVFontRelease(m_font);
    m_font = nullptr;
}

void QVObject::KeepFontWhileClosed()
{
    QVFontRelease(m_keptFont);
    m_keptFont = nullptr;
    QVObject* parent = GetParent();
    // Stacks map scaled and system fonts, images none: only what an owner's
    // font is shared with is kept. An owner that closed first (a card
    // before its controls) has set that font aside already.
    if (m_font != nullptr && parent != nullptr
        && (parent->GetFont() == m_font || (!parent->IsOpen() && parent->m_keptFont == m_font))
        && !HasFontAttributes()) {
        uint32_t type = GetType();
        if (type != kQVObjectTypeStack && type != kQVObjectTypeImage) {
            m_keptFont = m_font;
            m_font = nullptr;
            return;
        }
    }
    ReleaseFont();
}

void QVObject::MapFontOnOpen()
{
    QVFont* kept = m_keptFont;
    m_keptFont = nullptr;
    // Mapping shares the owner's font when the owner has one and nothing
    // the object has makes it map a font of its own; the owners are still
    // walked as mapping walks them.
    QVObject* parent = GetParent();
    QVFont* shared = parent != nullptr ? parent->GetFont() : nullptr;
    bool shares = m_font == nullptr && shared != nullptr && !HasFontAttributes()
        && !QVThemeIsLoaded() && ((m_fontFlags & kQVFontFlagUnicode) == 0 || shared->IsUnicode());
    if (kept != nullptr && kept != shared) {
        kept->Release();
        kept = nullptr;
    }
    // Images map no font and stacks may map a system font; a kept font was
    // kept by neither.
    if (shares && kept == nullptr) {
        uint32_t type = GetType();
        shares = type != kQVObjectTypeImage && type != kQVObjectTypeStack;
    }
    if (!shares) {
        QVFontRelease(kept);
        MapFont(false);
        return;
    }
    // The owner has a font: mapping it answers true at once when it defines
    // its own, which is asked here without the call.
    if (!parent->DefinesOwnFont() && !parent->MapFont(false)) {
        QVFontRelease(kept);
        MapFontOverParent(false, false, false);
        return;
    }
    m_font = kept != nullptr ? kept : shared->Retain();
}

QVFont* QVObject::MapPendingFont()
{
    m_miscFlags &= ~kQVMiscFlagFontPending;
    MapFontOnOpen();
    return m_font;
}

QVFont* QVObject::CopyFont()
{
    if (m_font != nullptr) return m_font->Retain();
    MapFont(true);
    QVFont* font = m_font;
    m_font = nullptr;
    return font;
}

bool QVObject::RecomputeFonts(QVFont* parent_font, bool force)
{
    if (parent_font == nullptr || DefinesOwnFont()) {
        QVFont* old = m_font;
        m_font = nullptr;
        MapFont(false);
        const bool changed = m_font != old
            && (m_font == nullptr || old == nullptr
                || !FontMatches(*old, m_font->GetName(), m_font->GetSize(), m_font->GetStyle(),
                    m_font->IsUnicode()));
        QVFontRelease(old);
        return changed || force;
    }
    if (parent_font == m_font) return force;
    QVFontRelease(m_font);
    m_font = parent_font->Retain();
    return true;
}
