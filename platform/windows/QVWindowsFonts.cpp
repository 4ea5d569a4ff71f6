// GDI fonts for the engine's fonts: the face a name stands for (the six
// names of the system's interface fonts, a face with an optional comma and
// suffix, or a substitute for a face the system lacks), the logical font of
// a size and style, and the metrics the text service gives for it.

#include "QVWindowsFonts.h"

#include "QVGlobals.h"

#include "QVGPlatformText.h"
#include "QVGraphicsLayer.h"

#include "QVList.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include "QVWin32Screen.h"

#include "QVScreen.h"

#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The character set and output precision of a font made again under a
// substitute face.
constexpr BYTE kAnsiCharset = 0;
constexpr BYTE kTrueTypeOnlyPrecision = 7;
// The orientation that marks an oblique font, in tenths of a degree.
constexpr LONG kObliqueOrientation = 3450;
constexpr LONG kWeightStep = 100;
constexpr uint16_t kHighestWeight = 9;

// The system's interface fonts a special name takes its face from.
enum class SystemFace { Message, Menu, Status };

struct SpecialName {
    const char* name;
    SystemFace face;
};

constexpr SpecialName kSpecialNames[] = {
    { "(Styled Text)", SystemFace::Message },
    { "(Menu)", SystemFace::Menu },
    { "(Text)", SystemFace::Message },
    { "(Message)", SystemFace::Message },
    { "(Tooltip)", SystemFace::Status },
    { "(System)", SystemFace::Message },
};

// The face the system's interface fonts have when the system gives none: the
// text service matches the generic family to its default face.
constexpr char16_t kInterfaceFace[] = u"sans-serif";

struct FaceSubstitute {
    const char16_t* face;
    const char16_t* replacement;
};

constexpr FaceSubstitute kFaceSubstitutes[] = {
    { u"Charter", u"Courier New" },
    { u"Chicago", u"MS Sans Serif" },
    { u"Charcoal", u"MS Sans Serif" },
    { u"Clean", u"Courier New" },
    { u"Courier", u"Courier New" },
    { u"fixed", u"MS Sans Serif" },
    { u"Geneva", u"MS Sans Serif" },
    { u"Helvetica", u"Arial" },
    { u"Lucida", u"Lucida Console" },
    { u"LucidaBright", u"Lucida Console" },
    { u"LucidaTypewriter", u"Lucida Console" },
    { u"New Century Schoolbook", u"Times New Roman" },
    { u"terminal", u"Courier New" },
    { u"Times", u"Times New Roman" },
};

constexpr char16_t kPrinterFace[] = u"Arial";

// a × b ÷ c rounded to the nearest integer, for the positive values of font
// heights.
LONG MulDivRounded(LONG a, LONG b, LONG c)
{
    return LONG((int64_t(a) * b + c / 2) / c);
}

char16_t Lower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

bool FacesEqualCaseless(const WCHAR* left, const char16_t* right)
{
    for (;; left++, right++) {
        if (Lower(*left) != Lower(*right)) return false;
        if (*left == 0) return true;
    }
}

void CopyFace(WCHAR (&r_face)[LF_FACESIZE], const char16_t* face)
{
    size_t length = 0;
    while (face[length] != 0 && length < kQVWin32FaceLength)
        length++;
    std::memcpy(r_face, face, length * sizeof(WCHAR));
    r_face[length] = 0;
}

// The face of the system's message, menu or status font, read from the
// non-client metrics once for the process; the fallback face when the
// system gives none.
void CopySystemFace(WCHAR (&r_face)[LF_FACESIZE], SystemFace face)
{
    static WCHAR s_faces[3][LF_FACESIZE] {};
    WCHAR (&cached)[LF_FACESIZE] = s_faces[size_t(face)];
    if (cached[0] == 0) {
        NONCLIENTMETRICSW metrics {};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
            && metrics.lfMessageFont.lfFaceName[0] != 0) {
            const LOGFONTW& font = face == SystemFace::Menu ? metrics.lfMenuFont
                : face == SystemFace::Status                ? metrics.lfStatusFont
                                                            : metrics.lfMessageFont;
            std::memcpy(cached, font.lfFaceName, sizeof cached);
            cached[kQVWin32FaceLength] = 0;
        } else {
            CopyFace(cached, kInterfaceFace);
        }
    }
    std::memcpy(r_face, cached, sizeof cached);
}

void MapFontFace(WCHAR (&x_face)[LF_FACESIZE], bool printer)
{
    for (const FaceSubstitute& substitute : kFaceSubstitutes)
        if (FacesEqualCaseless(x_face, substitute.face)) {
            CopyFace(x_face, substitute.replacement);
            return;
        }
    if (printer) CopyFace(x_face, kPrinterFace);
}

// The face of a name that is not special: its text before the first comma,
// at most 31 units; false when it is longer or cannot be converted.
bool CopyNameFace(WCHAR (&r_face)[LF_FACESIZE], QVNameRef name)
{
    QVStringRef string = QVNameGetString(name);
    uint32_t length = QVStringGetLength(string);
    uint32_t comma = 0;
    if (QVStringFirstIndexOfChar(string, ',', 0, kQVStringCompareExact, &comma)) length = comma;
    if (length > kQVWin32FaceLength) return false;
    QVChar units[LF_FACESIZE] {};
    if (QVStringGetChars(string, 0, length, units) != length) return false;
    std::memcpy(r_face, units, sizeof units);
    r_face[length] = 0;
    return true;
}

bool IsSpecial(QVNameRef name, SystemFace& r_face)
{
    for (const SpecialName& special : kSpecialNames)
        if (QVStringIsEqualToCString(
                QVNameGetString(name), special.name, kQVStringCompareCaseless)) {
            r_face = special.face;
            return true;
        }
    return false;
}

// The context fonts are selected into: the screen's, else (before the
// screen opens, or under a screen without windows) one of the list's own,
// kept for the process.
HDC FontContext()
{
    auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet());
    if (screen != nullptr && screen->GetFontContext() != nullptr)
        return static_cast<HDC>(screen->GetFontContext());
    static HDC s_context = CreateCompatibleDC(nullptr);
    return s_context;
}

// Selects the font into the context and reads back the face the system
// resolved it to: true when that is the face asked for (caseless).
bool ReadsBackFace(HDC context, HFONT font, const WCHAR (&face)[LF_FACESIZE])
{
    if (context == nullptr) return false;
    SelectObject(context, font);
    WCHAR resolved[LF_FACESIZE] {};
    if (GetTextFaceW(context, LF_FACESIZE, resolved) == 0) return false;
    return FacesEqualCaseless(resolved, reinterpret_cast<const char16_t*>(face));
}

LONG WeightOf(uint16_t style)
{
    uint16_t weight = uint16_t(style & kQVWin32StyleWeightMask);
    return weight >= 1 && weight <= kHighestWeight ? LONG(weight) * kWeightStep : FW_DONTCARE;
}

} // namespace

QVWin32Font::QVWin32Font(
    QVNameRef font_name, uint16_t font_size, uint16_t font_style, bool printer_font)
    : name(static_cast<QVNameRef>(QVValueRetain(font_name)))
    , size(font_size)
    , style(font_style)
    , printer(printer_font)
{
    record.size = size;
    record.printer = printer ? 1 : 0;
    LOGFONTW logical {};
    SystemFace system_face = SystemFace::Message;
    if (IsSpecial(name, system_face))
        CopySystemFace(logical.lfFaceName, system_face);
    else if (!CopyNameFace(logical.lfFaceName, name))
        return; // No font: the record keeps its null handle and zero metrics.
    logical.lfCharSet = DEFAULT_CHARSET;
    logical.lfHeight = MulDivRounded(MulDivRounded(size, 7, 8), 96, 72);
    logical.lfWeight = WeightOf(style);
    logical.lfItalic = (style & kQVWin32StyleItalic) != 0 ? 1 : 0;
    if ((style & kQVWin32StyleOblique) != 0) logical.lfOrientation = kObliqueOrientation;
    // The font is selected and its face read back: a face the system lacks
    // resolves to another, and the font is made again under its substitute.
    HDC context = FontContext();
    HFONT font = CreateFontIndirectW(&logical);
    if (font == nullptr || !ReadsBackFace(context, font, logical.lfFaceName)) {
        if (font != nullptr) DeleteObject(font);
        MapFontFace(logical.lfFaceName, printer);
        logical.lfCharSet = kAnsiCharset;
        logical.lfOutPrecision = kTrueTypeOnlyPrecision;
        font = CreateFontIndirectW(&logical);
        if (font != nullptr && context != nullptr) SelectObject(context, font);
    }
    if (font == nullptr) return;
    record.handle = font;
    QVGFont graphics_font { font, size, 0, 0 };
    QVGFontMetrics metrics {};
    if (QVGPlatformTextGetFontMetrics(graphics_font, metrics)) {
        record.ascent = metrics.ascent;
        record.descent = metrics.descent;
        record.leading = metrics.leading;
    }
    const QVChar average = 'x';
    record.average_width = QVGContextMeasurePlatformTextWidth(
        nullptr, &average, sizeof average, graphics_font, QVGAffineTransformMakeIdentity());
}

QVWin32Font::~QVWin32Font()
{
    if (record.handle != nullptr) DeleteObject(record.handle);
    QVValueRelease(name);
}

const QVPlatformFont* QVWin32FontList::GetFont(
    QVNameRef name, uint16_t size, uint16_t style, bool printer)
{
    for (const auto& entry : m_entries)
        if (QVNameIsEqualToCaseless(entry->name, name) && entry->printer == printer
            && (size == 0 || (entry->size == size && entry->style == style)))
            return &entry->record;
    // The text service answers the faces the system has.
    QVGInitialize();
    std::unique_ptr<QVWin32Font> entry(new (std::nothrow) QVWin32Font(name, size, style, printer));
    if (entry == nullptr) return nullptr;
    const QVPlatformFont* record = &entry->record;
    try {
        m_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return record;
}

bool QVWin32FontList::GetFontAttributes(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style,
    bool& r_printer, const QVPlatformFont* record) const
{
    for (const auto& entry : m_entries)
        if (&entry->record == record) {
            r_name = entry->name;
            r_size = entry->size;
            r_style = entry->style;
            r_printer = entry->printer;
            return true;
        }
    return false;
}

QVWin32FontList& QVWin32Fonts()
{
    // Kept to the end of the process: destroying it at exit would reach the
    // GDI and name tables after their own statics are gone.
    static auto* s_fonts = new QVWin32FontList;
    return *s_fonts;
}

namespace {

int CompareFontNames(const void* left, const void* right)
{
    return QVStringCompareTo(*static_cast<const QVStringRef*>(left),
        *static_cast<const QVStringRef*>(right), kQVStringCompareExact);
}

bool EmptyList(QVListRef& r_list)
{
    r_list = static_cast<QVListRef>(QVValueRetain(kQVEmptyList));
    return true;
}

bool NewList(QVListRef& r_list)
{
    return QVListCreateMutable('\n', &r_list);
}

} // namespace

bool QVWin32ListFontNames(QVStringRef, QVListRef& r_names)
{
    if (g_noUserInterface != 0) return EmptyList(r_names);
    QVGInitialize();
    QVProperListRef families = nullptr;
    if (!QVGPlatformTextListFontFamilies(families)) return false;
    QVListRef names = nullptr;
    bool made = QVProperListSort(families, false, CompareFontNames) && NewList(names);
    for (uint32_t index = 0; made && index < QVProperListGetLength(families); index++)
        made = QVListAppend(names, QVProperListFetchElementAtIndex(families, index));
    QVValueRelease(families);
    if (!made) {
        if (names != nullptr) QVValueRelease(names);
        return false;
    }
    r_names = names;
    return true;
}

bool QVWin32ListFontSizes(QVStringRef, QVListRef& r_sizes)
{
    if (g_noUserInterface != 0) return EmptyList(r_sizes);
    if (!NewList(r_sizes)) return false;
    if (QVListAppendFormat(r_sizes, "%d", 0)) return true;
    QVValueRelease(r_sizes);
    return false;
}

bool QVWin32ListFontStyles(QVStringRef, uint16_t, QVListRef& r_styles)
{
    if (g_noUserInterface != 0) return EmptyList(r_styles);
    if (!NewList(r_styles)) return false;
    for (const char* style : { "plain", "bold", "italic", "bold-italic" })
        if (!QVListAppendNativeChars(r_styles, style, uint32_t(std::strlen(style)))) {
            QVValueRelease(r_styles);
            return false;
        }
    return true;
}

void QVWindowsFontsInstall()
{
    QVFontServices services {};
    services.get_platform_font = [](QVNameRef name, uint16_t size, uint16_t style, bool printer) {
        return QVWin32Fonts().GetFont(name, size, style, printer);
    };
    services.flush_platform_fonts = []() { QVWin32Fonts().Flush(); };
    services.list_font_names = QVWin32ListFontNames;
    services.list_font_sizes = QVWin32ListFontSizes;
    services.list_font_styles = QVWin32ListFontStyles;
    QVFontServicesInstall(services);
}
