// The table of shared fonts over the platform's font records, and text cut
// into pieces to be measured and drawn through the graphics layer.

#include "QVFont.h"

#include "QVGPlatformText.h"
#include "QVGraphicsLayer.h"

#include "QVName.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVUnicodeTables.h"
#include "QVValue.h"

#include <math.h>

#include <new>
#include <vector>

namespace {

// Zeroed at start, so both function pointers are null until QVFontServicesInstall runs. The code
// below tests each pointer before calling it, and without a lookup function fonts are still
// created, but with no platform record.
QVFontServices s_fontServices {};

// The table, newest first.
QVFont* s_fonts = nullptr;

// A piece grows to this many code units before it is cut.
constexpr uint32_t kPieceUnits = 64;
// Means that no cut point has been found yet. A real cut lies past the first character of a
// forward piece or above 0 when walking back, and is an index into the text, so it is not confused
// with this value.
constexpr uint32_t kNoCut = UINT32_MAX;
// IsMark asks the Unicode table only about code points in this range. Plain Latin text is settled
// by the first comparison, and a character made of a surrogate pair lies above the range and so
// counts as a base character.
constexpr QVCodepoint kFirstMark = 0x300;
constexpr QVCodepoint kLastMark = 0xFFFF;

} // namespace

// Returns a copy, so a caller can keep it, install other services for a while and later install
// the copy again.
QVFontServices QVFontServicesGet()
{
    return s_fontServices;
}

// Replaces the whole set of services at once. Entries already in the table keep the platform
// records they have; QVFontRecomputeAll is what looks them up again through the new services.
void QVFontServicesInstall(const QVFontServices& services)
{
    s_fontServices = services;
}

// ---- style flags -------------------------------------------------------------

QVTextStyle QVFontStyleToTextStyle(uint32_t flags)
{
    // Each flag has a fixed slot, so the words are applied in the same order for every combination
    // of flags. Slots whose flag is clear stay kNone and are still passed to QVTextStyleSetWord.
    QVTextStyle style = kQVTextStylePlain;
    QVTextStyleWord words[] = { QVTextStyleWord::kNone, QVTextStyleWord::kNone,
        QVTextStyleWord::kNone, QVTextStyleWord::kNone, QVTextStyleWord::kNone };
    if ((flags & kQVFontStyleItalic) != 0) words[0] = QVTextStyleWord::kItalic;
    if ((flags & kQVFontStyleOblique) != 0) words[1] = QVTextStyleWord::kOblique;
    if ((flags & kQVFontStyleBold) != 0) words[2] = QVTextStyleWord::kBold;
    if ((flags & kQVFontStyleExpanded) != 0) words[3] = QVTextStyleWord::kExpanded;
    // Condensed comes last, so it wins over expanded.
    if ((flags & kQVFontStyleCondensed) != 0) words[4] = QVTextStyleWord::kCondensed;
    for (QVTextStyleWord word : words)
        QVTextStyleSetWord(style, word, true);
    return style;
}

// This direction loses detail: any weight above normal becomes the one bold flag, and a weight
// below normal leaves no flag at all. Width yields expanded or condensed, never both. The printer
// flag is never set here, so a printer font has to be asked for by flags, not by text style.
uint32_t QVTextStyleToFontStyle(QVTextStyle style)
{
    uint32_t flags = 0;
    if ((style & kQVTextStyleItalic) != 0) flags |= kQVFontStyleItalic;
    if ((style & kQVTextStyleOblique) != 0) flags |= kQVFontStyleOblique;
    if (QVTextStyleGetWeight(style) > kQVTextStyleIndexNormal) flags |= kQVFontStyleBold;
    uint32_t width = QVTextStyleGetWidth(style);
    if (width > kQVTextStyleIndexNormal) flags |= kQVFontStyleExpanded;
    if (width < kQVTextStyleIndexNormal) flags |= kQVFontStyleCondensed;
    return flags;
}

// ---- the table ---------------------------------------------------------------

namespace {

// The printer flag has no text style word, so it travels as a separate argument. A null answer is
// an accepted result: the entry is made all the same, and it measures 0 and draws nothing.
const QVPlatformFont* PlatformFontFor(QVNameRef name, uint32_t flags, uint32_t size)
{
    if (s_fontServices.get_platform_font == nullptr) return nullptr;
    return s_fontServices.get_platform_font(
        name, uint16_t(size), QVFontStyleToTextStyle(flags), (flags & kQVFontStylePrinter) != 0);
}

// Answers false, leaving r_font as it was, when there is no record or the record has no handle.
// Callers take that as nothing to measure or draw.
bool GraphicsFontOf(
    const QVPlatformFont* platform, uint32_t flags, int32_t fixed_advance, QVGFont& r_font)
{
    if (platform == nullptr || platform->handle == nullptr) return false;
    // The measurement cache tells fonts apart by these bits beside the handle.
    uint16_t bits = 0;
    if ((flags & kQVFontStyleBold) != 0) bits |= kQVGFontStyleBold;
    // Oblique has no bit of its own here and shares the italic one.
    if ((flags & (kQVFontStyleItalic | kQVFontStyleOblique)) != 0) bits |= kQVGFontStyleItalic;
    r_font = { platform->handle, platform->size, bits, uint16_t(fixed_advance) };
    return true;
}

// The length is passed in bytes, so one unit is 2. No context is needed, and the identity
// transform gives the advance unscaled.
float MeasureUnit(const QVGFont& font, QVChar unit)
{
    return QVGContextMeasurePlatformText(
        nullptr, &unit, sizeof unit, font, QVGAffineTransformMakeIdentity());
}

// The advance every character of a fixed-pitch font shares, found from the
// space and four letters of different widths in most faces; 0 when any of
// them differs from the space.
int32_t MeasureFixedAdvance(const QVPlatformFont* platform, uint32_t flags)
{
    QVGFont font {};
    // The fixed advance is passed as 0 because it is the very thing being worked out.
    if (!GraphicsFontOf(platform, flags, 0, font)) return 0;
    // A negative result is raised to 0, which then skips the comparison with the letters and makes
    // the answer 0.
    float width = fmaxf(MeasureUnit(font, u' '), 0.0f);
    // The widths are compared unrounded, and only the final answer is rounded to the nearest whole
    // number. If the space and all four letters measure 7.2 the answer is 7; if the space is 7.2
    // and the i is 3.1 it is 0.
    if (width != 0)
        for (QVChar letter : { u'i', u'l', u'm', u'w' })
            if (MeasureUnit(font, letter) != width) {
                width = 0;
                break;
            }
    return int32_t(floorf(width + 0.5f));
}

} // namespace

bool QVFontCreateEntry(QVNameRef name, uint32_t flags, uint32_t size, bool unicode,
    const QVPlatformFont* platform, QVFont*& r_font)
{
    // Entries never store a null name, so that lookups can compare names directly.
    if (name == nullptr) name = kQVEmptyName;
    // Two keys the platform resolves to one record share one entry.
    if (platform != nullptr)
        for (QVFont* font = s_fonts; font != nullptr; font = font->m_next)
            if (font->m_platform == platform && font->m_unicode == unicode) {
                // The shared entry keeps the name, flags and size it was first created with, so
                // the font handed back may report a different key from the one asked for. Entries
                // with no platform record are not shared this way. The unicode setting must match
                // as well.
                r_font = font->Retain();
                return true;
            }
    auto* font = new (std::nothrow) QVFont;
    // On failure r_font is left untouched and the table is unchanged.
    if (font == nullptr) return false;
    // The entry holds its own reference to the name, which the destructor gives back.
    font->m_name = static_cast<QVNameRef>(QVValueRetain(name));
    font->m_flags = flags;
    font->m_size = size;
    font->m_unicode = unicode;
    font->m_platform = platform;
    font->m_fixedAdvance = MeasureFixedAdvance(platform, flags);
    font->m_next = s_fonts;
    s_fonts = font;
    // The new font is handed over without a further Retain: the count it starts with is the
    // caller's, to be given up with Release. The table's link holds no reference, so an entry
    // lives only as long as its holders.
    r_font = font;
    return true;
}

// Takes a record the caller already has and searches the table by that record, not by name, flags
// and size. Two entries may therefore share a key while having different records; Find then
// returns the newer one.
bool QVFontCreateWithPlatformFont(
    QVNameRef name, uint32_t flags, uint32_t size, const QVPlatformFont* platform, QVFont*& r_font)
{
    return QVFontCreateEntry(name, flags, size, false, platform, r_font);
}

namespace {

bool CreateFont(QVNameRef name, uint32_t flags, uint32_t size, bool unicode, QVFont*& r_font)
{
    // The empty name must be put in before Find, which would not match a null name against any
    // entry.
    if (name == nullptr) name = kQVEmptyName;
    // A hit on the key avoids asking the platform. After a miss, QVFontCreateEntry may still find
    // an entry through the record the platform returns.
    if (QVFont* font = QVFont::Find(name, flags, size, unicode)) {
        r_font = font->Retain();
        return true;
    }
    return QVFontCreateEntry(
        name, flags, size, unicode, PlatformFontFor(name, flags, size), r_font);
}

} // namespace

bool QVFontCreate(QVNameRef name, uint32_t flags, uint32_t size, QVFont*& r_font)
{
    return CreateFont(name, flags, size, false, r_font);
}

// The style is a text style here and is turned into flags first, so styles that differ only in
// detail the flags cannot hold share a key. Returns null when the entry cannot be allocated,
// otherwise a reference the caller must release.
QVFont* QVFont::Create(QVNameRef name, uint16_t size, uint16_t style, bool unicode)
{
    QVFont* font = nullptr;
    return CreateFont(name, QVTextStyleToFontStyle(style), size, unicode, font) ? font : nullptr;
}

QVFont* QVFont::CreateWithFlags(QVNameRef name, uint16_t size, uint32_t flags, bool unicode)
{
    QVFont* font = nullptr;
    return CreateFont(name, flags, size, unicode, font) ? font : nullptr;
}

// Returns a borrowed pointer: a caller that keeps the font must call Retain, as CreateFont does.
// Names are compared as references, not by their text, so a match needs the same name object.
QVFont* QVFont::Find(QVNameRef name, uint32_t flags, uint32_t size, bool unicode)
{
    for (QVFont* font = s_fonts; font != nullptr; font = font->m_next)
        if (font->m_name == name && font->m_flags == flags && font->m_size == size
            && font->m_unicode == unicode)
            return font;
    return nullptr;
}

// Only gives back the name. Release has already taken the entry out of the table by then, so
// deleting a font by any other route would leave a dangling link there.
QVFont::~QVFont()
{
    QVValueRelease(m_name);
}

QVFont* QVFont::Retain()
{
    m_references++;
    return this;
}

// The last release unlinks the entry and deletes it, so the font must not be touched afterwards.
// Walking the links, not the fonts, lets the head of the table be removed in the same way as an
// entry in the middle.
void QVFont::Release()
{
    if (--m_references != 0) return;
    for (QVFont** link = &s_fonts; *link != nullptr; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            break;
        }
    delete this;
}

// The order matters: the platform drops its fonts, then the cached widths go, then each entry is
// looked up again. Until its turn in the loop an entry may still hold a record the flush has
// discarded, so nothing should measure or draw in between. The entries stay at their addresses, so
// holders keep valid fonts, but a platform record or handle fetched earlier must be fetched again.
void QVFontRecomputeAll()
{
    if (s_fontServices.flush_platform_fonts != nullptr) s_fontServices.flush_platform_fonts();
    // New handles may reuse old ones, and a name may now find another face.
    QVGTextMeasurementCacheFlush();
    // Entries are updated in place and not merged, even if two of them now resolve to the same
    // record.
    for (QVFont* font = s_fonts; font != nullptr; font = font->m_next)
        font->m_platform = PlatformFontFor(font->m_name, font->m_flags, font->m_size);
}

float QVFont::GetAscent() const
{
    return m_platform != nullptr ? m_platform->ascent : 0;
}

float QVFont::GetDescent() const
{
    return m_platform != nullptr ? m_platform->descent : 0;
}

// Fails for a font with no platform record or handle, and the measuring and drawing functions
// below rely on this as their test for a usable font.
bool QVFont::GetGraphicsFont(QVGFont& r_font) const
{
    return GraphicsFontOf(m_platform, m_flags, m_fixedAdvance, r_font);
}

// ---- accessors ---------------------------------------------------------------

QVNameRef QVFontGetName(const QVFont* font)
{
    return font->GetName();
}

uint32_t QVFontGetStyle(const QVFont* font)
{
    return font->GetStyleFlags();
}

uint32_t QVFontGetSize(const QVFont* font)
{
    return font->GetFullSize();
}

const QVPlatformFont* QVFontGetPlatformFont(const QVFont* font)
{
    return font->GetPlatformFont();
}

// The font itself must not be null here; only a missing platform record is turned into a null
// handle.
void* QVFontGetPlatformHandle(const QVFont* font)
{
    const QVPlatformFont* platform = font->GetPlatformFont();
    return platform != nullptr ? platform->handle : nullptr;
}

// The flag alone is not enough: a font asked for as a printer font but given no platform record
// answers false.
bool QVFontIsPrinterFont(const QVFont* font)
{
    return font->GetPlatformFont() != nullptr && (font->GetStyleFlags() & kQVFontStylePrinter) != 0;
}

namespace {

// Lets the metric functions below accept a null font as well as one with no record, and answer 0
// for both.
const QVPlatformFont* PlatformOf(const QVFont* font)
{
    return font != nullptr ? font->GetPlatformFont() : nullptr;
}

} // namespace

float QVFontGetAscent(const QVFont* font)
{
    const QVPlatformFont* platform = PlatformOf(font);
    return platform != nullptr ? platform->ascent : 0;
}

float QVFontGetDescent(const QVFont* font)
{
    const QVPlatformFont* platform = PlatformOf(font);
    return platform != nullptr ? platform->descent : 0;
}

float QVFontGetLeading(const QVFont* font)
{
    const QVPlatformFont* platform = PlatformOf(font);
    return platform != nullptr ? platform->leading : 0;
}

float QVFontGetAverageWidth(const QVFont* font)
{
    const QVPlatformFont* platform = PlatformOf(font);
    return platform != nullptr ? platform->average_width : 0;
}

// ---- pieces --------------------------------------------------------------------

namespace {

bool IsMark(QVCodepoint codepoint)
{
    return codepoint >= kFirstMark && codepoint <= kLastMark && QVUnicodeIsCombiningMark(codepoint);
}

bool IsHigh(QVChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(QVChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character starting at the index: its units and code point.
uint32_t CharAt(const QVChar* units, uint32_t count, uint32_t index, QVCodepoint& r_codepoint)
{
    // The index must be below the count. An unpaired surrogate is taken as a character of one
    // unit, so broken text still moves the walk forward.
    if (IsHigh(units[index]) && index + 1 < count && IsLow(units[index + 1])) {
        r_codepoint = QVStringSurrogatesToCodepoint(units[index], units[index + 1]);
        return 2;
    }
    r_codepoint = units[index];
    return 1;
}

// The character ending just before the index.
uint32_t CharBefore(const QVChar* units, uint32_t index, QVCodepoint& r_codepoint)
{
    // The index must be at least 1. The test on it keeps a low surrogate at the very start of the
    // text from reading before the buffer.
    if (IsLow(units[index - 1]) && index >= 2 && IsHigh(units[index - 2])) {
        r_codepoint = QVStringSurrogatesToCodepoint(units[index - 2], units[index - 1]);
        return 2;
    }
    r_codepoint = units[index - 1];
    return 1;
}

// The end of the piece that starts at the index.
uint32_t PieceEnd(const QVChar* units, uint32_t count, uint32_t begin)
{
    QVCodepoint codepoint = 0;
    // The first character is taken without any test, so a piece is never empty, and a space or
    // slash can begin one. Forward, "ab cd" gives "ab" and " cd".
    uint32_t at = begin + CharAt(units, count, begin, codepoint);
    uint32_t cut = kNoCut;
    bool slashes = false;
    while (at < count) {
        uint32_t size = CharAt(units, count, at, codepoint);
        if (codepoint == u' ') break;
        // A slash is the preferred cut: once one is met, ordinary characters no longer move the
        // cut point, and only a later slash does. The slash then begins the next piece.
        if (codepoint == u'/') {
            cut = at;
            slashes = true;
        } else if (!slashes && !IsMark(codepoint)) {
            cut = at;
        }
        at += size;
        // The cut is the start of the last character that allowed one, so 100 plain letters give
        // pieces of 63 and 37 units. With a slash at index 10 and no other, the first piece ends
        // at 10. A base followed by marks alone has no cut point and grows past the limit until
        // one appears.
        if (at - begin >= kPieceUnits && cut != kNoCut) return cut;
    }
    return at;
}

// The start of the piece that ends at the index, walking back: the cut
// points are after each character, so that a slash ends a piece, and until
// a slash is met never before a combining mark, which stays with its base.
uint32_t PieceStart(const QVChar* units, uint32_t end)
{
    QVCodepoint after = 0;
    // The last character is taken without any test, so the walk back always makes progress. A
    // space ends a piece here instead of beginning one: "ab cd" gives "cd" and then "ab ", so the
    // two directions can cut the same text in different places.
    uint32_t at = end - CharBefore(units, end, after);
    uint32_t cut = kNoCut;
    bool slashes = false;
    while (at > 0) {
        QVCodepoint codepoint = 0;
        uint32_t size = CharBefore(units, at, codepoint);
        if (codepoint == u' ') break;
        if (codepoint == u'/') {
            cut = at;
            // Walking back, the first slash found stops ordinary characters from moving the cut,
            // which then only moves to just after an earlier slash.
            slashes = true;
        } else if (!slashes && !IsMark(after)) {
            // The character tested is the one after the cut, since it would begin the piece; a
            // mark there would be parted from its base.
            cut = at;
        }
        after = codepoint;
        at -= size;
        // Measured from the end, so 100 plain letters give the piece from 37 to 100 first, then
        // the one from 0 to 37.
        if (end - at >= kPieceUnits && cut != kNoCut) return cut;
    }
    return at;
}

// A range of a string as UTF-16 units, clamped to the string; small ranges
// stay on the stack.
class RangeUnits {
public:
    RangeUnits(QVStringRef text, uint32_t start, uint32_t length)
    {
        uint32_t total = QVStringGetLength(text);
        // The start is clamped first so that the subtraction below cannot wrap, and the length is
        // compared with what remains instead of being added to the start. In a string of 10 units,
        // start 4 with length UINT32_MAX becomes 6 units.
        if (start > total) start = total;
        if (length > total - start) length = total - start;
        m_count = length;
        // An empty range leaves the pointer on the unfilled local buffer, so the units may be read
        // only up to Count().
        if (m_count == 0) return;
        if (m_count > sizeof m_local / sizeof m_local[0]) {
            m_heap.resize(m_count);
            m_units = m_heap.data();
        }
        QVStringGetChars(text, start, m_count, m_units);
    }
    // Copying is ruled out because m_units may point into the object's own local buffer, and a
    // copy would point into the original's.
    RangeUnits(const RangeUnits&) = delete;
    RangeUnits& operator=(const RangeUnits&) = delete;

    const QVChar* Units() const { return m_units; }
    uint32_t Count() const { return m_count; }

private:
    QVChar m_local[256];
    std::vector<QVChar> m_heap;
    QVChar* m_units { m_local };
    uint32_t m_count { 0 };
};

} // namespace

// The pieces cover the text exactly once, without gaps, and the callback is given offsets from the
// start of the units in both directions. It runs before this function returns and cannot stop the
// walk. A count of 0 calls it not at all.
void QVFontCutTextPieces(
    const QVChar* units, uint32_t count, bool reverse, QVTextPieceCallback callback, void* context)
{
    if (reverse) {
        for (uint32_t end = count; end > 0;) {
            uint32_t start = PieceStart(units, end);
            callback(start, end - start, context);
            end = start;
        }
        return;
    }
    for (uint32_t start = 0; start < count;) {
        uint32_t end = PieceEnd(units, count, start);
        callback(start, end - start, context);
        start = end;
    }
}

void QVFontBreakText(QVFont* font, QVStringRef text, uint32_t start, uint32_t length,
    QVFontPieceCallback callback, void* context, bool reverse)
{
    if (font == nullptr || font->GetPlatformFont() == nullptr || length == 0) return;
    RangeUnits range(text, start, length);
    // The callback is a plain function pointer, so the lambda cannot capture and its state travels
    // through this struct. It can live on the stack because the walk is finished before the
    // function returns.
    struct Pass {
        QVFont* font;
        const QVChar* units;
        QVFontPieceCallback callback;
        void* context;
    } pass { font, range.Units(), callback, context };
    QVFontCutTextPieces(
        range.Units(), range.Count(), reverse,
        [](uint32_t offset, uint32_t count, void* data) {
            auto& pass = *static_cast<Pass*>(data);
            QVStringRef piece = nullptr;
            // A piece whose string cannot be created is passed over, and the walk goes on with the
            // next.
            if (!QVStringCreateWithChars(pass.units + offset, count, &piece)) return;
            // The offsets given are within the piece, not within the original text. The string is
            // released right after the call, so a callback that keeps it must retain it.
            pass.callback(pass.font, piece, 0, count, pass.context);
            QVValueRelease(piece);
        },
        &pass);
}

// ---- measuring and drawing -------------------------------------------------------

float QVFontMeasurePieces(QVGContext* context, const QVChar* units, uint32_t count,
    const QVGFont& font, const QVGAffineTransform& transform)
{
    struct Pass {
        QVGContext* context;
        const QVChar* units;
        const QVGFont& font;
        const QVGAffineTransform& transform;
        float width;
    } pass { context, units, font, transform, 0 };
    QVFontCutTextPieces(
        units, count, false,
        [](uint32_t offset, uint32_t length, void* data) {
            auto& pass = *static_cast<Pass*>(data);
            // Each piece is measured by itself, so the sum takes no account of any adjustment
            // between the characters on either side of a cut.
            pass.width += QVGContextMeasurePlatformText(pass.context, pass.units + offset,
                length * uint32_t(sizeof(QVChar)), pass.font, pass.transform);
        },
        &pass);
    return pass.width;
}

void QVFontDrawPieces(QVGContext* context, const QVChar* units, uint32_t count, float x, float y,
    const QVGFont& font, bool right_to_left)
{
    struct Pass {
        QVGContext* context;
        const QVChar* units;
        const QVGFont& font;
        // The device transform is read once, before the first piece, and used to measure every
        // piece of the run.
        QVGAffineTransform device;
        float x;
        float y;
        bool right_to_left;
    } pass { context, units, font, QVGContextGetDeviceTransform(context), x, y, right_to_left };
    // A right-to-left run is cut from its end, which is drawn leftmost.
    QVFontCutTextPieces(
        units, count, right_to_left,
        [](uint32_t offset, uint32_t length, void* data) {
            auto& pass = *static_cast<Pass*>(data);
            uint32_t bytes = length * uint32_t(sizeof(QVChar));
            QVGContextDrawPlatformText(pass.context, pass.units + offset, bytes, pass.x, pass.y,
                pass.font, pass.right_to_left);
            // The pen moves right by each piece's width in both directions of text; only the order
            // of the pieces differs. The y position stays the same for the whole run.
            pass.x += QVGContextMeasurePlatformText(
                pass.context, pass.units + offset, bytes, pass.font, pass.device);
        },
        &pass);
}

float QVFontMeasureTextSubstringFloat(QVFont* font, QVStringRef text, uint32_t start,
    uint32_t length, const QVGAffineTransform& transform)
{
    QVGFont graphics_font {};
    // The font is tested before the text is copied out, so a font that cannot be measured costs no
    // copy and gives 0.
    if (font == nullptr || length == 0 || !font->GetGraphicsFont(graphics_font)) return 0;
    RangeUnits range(text, start, length);
    return QVFontMeasurePieces(nullptr, range.Units(), range.Count(), graphics_font, transform);
}

float QVFontMeasureTextFloat(QVFont* font, QVStringRef text, const QVGAffineTransform& transform)
{
    return QVFontMeasureTextSubstringFloat(font, text, 0, QVStringGetLength(text), transform);
}

int32_t QVFontMeasureTextSubstring(QVFont* font, QVStringRef text, uint32_t start, uint32_t length,
    const QVGAffineTransform& transform)
{
    // Rounds down, so 12.9 gives 12. Widths of parts may therefore add up to less than the whole:
    // two parts of 12.6 give 24, while their float sum of 25.2 gives 25. Code that adds up widths
    // should use the float version.
    return int32_t(floorf(QVFontMeasureTextSubstringFloat(font, text, start, length, transform)));
}

int32_t QVFontMeasureText(QVFont* font, QVStringRef text, const QVGAffineTransform& transform)
{
    return QVFontMeasureTextSubstring(font, text, 0, QVStringGetLength(text), transform);
}

float QVFont::MeasureText(QVStringRef text, const QVGAffineTransform& transform) const
{
    // The cast only fits the parameter type: the measuring path calls nothing but const methods on
    // the font.
    return QVFontMeasureTextFloat(const_cast<QVFont*>(this), text, transform);
}

bool QVFontMeasureTextSubstringImageBounds(QVFont* font, QVStringRef text, uint32_t start,
    uint32_t length, const QVGAffineTransform&, QVGRectangle& r_bounds)
{
    r_bounds = { 0, 0, 0, 0 };
    QVGFont graphics_font {};
    // Having nothing to measure counts as success, with the empty rectangle set above as the
    // result.
    if (font == nullptr || length == 0 || !font->GetGraphicsFont(graphics_font)) return true;
    RangeUnits range(text, start, length);
    struct Pass {
        const QVChar* units;
        const QVGFont& font;
        QVGRectangle& bounds;
    } pass { range.Units(), graphics_font, r_bounds };
    // Each piece's ink sits right of what the pieces before it covered.
    QVFontCutTextPieces(
        range.Units(), range.Count(), false,
        [](uint32_t offset, uint32_t count, void* data) {
            auto& pass = *static_cast<Pass*>(data);
            QVGRectangle piece { 0, 0, 0, 0 };
            // A piece whose bounds cannot be had adds nothing to the result, and the remaining
            // pieces are still measured.
            if (!QVGContextMeasurePlatformTextImageBounds(nullptr, pass.units + offset,
                    count * uint32_t(sizeof(QVChar)), pass.font, piece))
                return;
            piece.x += pass.bounds.width;
            pass.bounds = QVGRectangleUnion(pass.bounds, piece);
        },
        &pass);
    return true;
}

bool QVFontMeasureTextImageBounds(
    QVFont* font, QVStringRef text, const QVGAffineTransform& transform, QVGRectangle& r_bounds)
{
    return QVFontMeasureTextSubstringImageBounds(
        font, text, 0, QVStringGetLength(text), transform, r_bounds);
}

void QVFontDrawTextSubstring(QVGContext* context, float x, float y, QVStringRef text,
    uint32_t start, uint32_t length, QVFont* font, bool right_to_left, bool in_pieces)
{
    QVGFont graphics_font {};
    if (font == nullptr || length == 0 || !font->GetGraphicsFont(graphics_font)) return;
    RangeUnits range(text, start, length);
    // A non-zero length can still give an empty range, when the start is at or past the end of the
    // text.
    if (range.Count() == 0) return;
    if (in_pieces) {
        QVFontDrawPieces(context, range.Units(), range.Count(), x, y, graphics_font, right_to_left);
        return;
    }
    // Without pieces the whole range goes to the platform in one call, and no widths are measured
    // here.
    QVGContextDrawPlatformText(context, range.Units(), range.Count() * uint32_t(sizeof(QVChar)), x,
        y, graphics_font, right_to_left);
}

void QVFontDrawText(QVGContext* context, float x, float y, QVStringRef text, QVFont* font,
    bool right_to_left, bool in_pieces)
{
    QVFontDrawTextSubstring(
        context, x, y, text, 0, QVStringGetLength(text), font, right_to_left, in_pieces);
}

void QVFontInitialize()
{
    // The table and the font-file list are the process's and start empty;
    // entries come and go with their holders.
}
