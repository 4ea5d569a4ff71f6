// The engine's fonts: one shared, counted entry per name, style flags and
// size in a table that objects and text runs share, the platform font
// record behind each, the services through which the core asks the platform
// for such records, the cutting of text into the pieces in which it is
// measured and drawn, and the font files scripts load. Main thread only.
#pragma once

#include "QVTextStyle.h"

#include "QVBase.h"

#include <stdint.h>

struct QVGAffineTransform;
struct QVGContext;
struct QVGFont;
struct QVGRectangle;

// A platform font: the graphics layer's font handle (null when no font could
// be made) and the metrics that text layout uses, in pixels of the screen.
// The platform's font list makes and owns it; it lives until the list is
// flushed.
struct QVPlatformFont {
    void* handle;
    uint16_t size;
    uint8_t printer;
    float ascent;
    float descent;
    float leading;
    float average_width;
};

// What the core asks of the platform's fonts, filled by the platform's
// install. Unfilled, no font has a platform record: its metrics are 0 and
// text measures 0 wide, and the lists are empty.
struct QVFontServices {
    // The record for the name, size and text style word (weight in bits 0-3,
    // italic 0x100, oblique 0x200), made on first request; null when none
    // can be made. Equal requests give the same record until a flush.
    const QVPlatformFont* (*get_platform_font)(
        QVNameRef name, uint16_t size, uint16_t style, bool printer);
    // Deletes every record (the fonts' table asks again for the ones it
    // uses), as the set of available faces changed.
    void (*flush_platform_fonts)();
    // The font names, the sizes of a font and its styles, as line lists; a
    // new reference for the caller; false when a list cannot be made.
    bool (*list_font_names)(QVStringRef kind, QVListRef& r_names);
    bool (*list_font_sizes)(QVStringRef font, QVListRef& r_sizes);
    bool (*list_font_styles)(QVStringRef font, uint16_t size, QVListRef& r_styles);
};

QVFontServices QVFontServicesGet();
void QVFontServicesInstall(const QVFontServices& services);

// The style flags of a font entry.
enum : uint32_t {
    kQVFontStyleBold = 1,
    kQVFontStyleItalic = 2,
    kQVFontStyleOblique = 4,
    kQVFontStyleExpanded = 8,
    kQVFontStyleCondensed = 16,
    // Measured for printing.
    kQVFontStylePrinter = 32,
};

// The text style word the platform is asked for (from plain: italic,
// oblique, bold weight, expanded width, then condensed width, which wins),
// and the flags of a text style word (a weight above the normal one is
// bold, a width above it expanded, one below it, 0 included, condensed).
QVTextStyle QVFontStyleToTextStyle(uint32_t flags);
uint32_t QVTextStyleToFontStyle(QVTextStyle style);

// A counted font entry of the table. Requests with the same name value,
// flags, size and ideal-layout flag share one; so do requests that the
// platform resolves to the same record, which keep the key of the first.
class QVFont {
public:
    // The entry for a name, size and text style word (through its flags), a
    // reference for the caller; null when memory runs out.
    static QVFont* Create(QVNameRef name, uint16_t size, uint16_t style, bool unicode);
    // The same from the style flags themselves (the printer flag among them).
    static QVFont* CreateWithFlags(QVNameRef name, uint16_t size, uint32_t flags, bool unicode);
    // The entry of the key (lent), or null.
    static QVFont* Find(QVNameRef name, uint32_t flags, uint32_t size, bool unicode);

    QVFont* Retain();
    void Release();

    QVNameRef GetName() const { return m_name; }
    // The size's low 16 bits, as the platform is given it.
    uint16_t GetSize() const { return uint16_t(m_size); }
    uint32_t GetFullSize() const { return m_size; }
    // The text style word the font draws with: that of its flags.
    uint16_t GetStyle() const { return QVFontStyleToTextStyle(m_flags); }
    uint32_t GetStyleFlags() const { return m_flags; }
    // Whether the font lays text out ideally (a scaled stack's).
    bool IsUnicode() const { return m_unicode; }
    // The common advance of a fixed-pitch font; 0 for a proportional one.
    int32_t GetFixedAdvance() const { return m_fixedAdvance; }
    // Null when the platform gave none.
    const QVPlatformFont* GetPlatformFont() const { return m_platform; }

    float GetAscent() const;
    float GetDescent() const;
    // The graphics layer's font; false when the platform font has no handle.
    bool GetGraphicsFont(QVGFont& r_font) const;
    // The text's advance width, measured in pieces under the transform,
    // trailing white space included; 0 for an empty text or without a
    // graphics font.
    float MeasureText(QVStringRef text, const QVGAffineTransform& transform) const;

private:
    friend bool QVFontCreateEntry(QVNameRef name, uint32_t flags, uint32_t size, bool unicode,
        const QVPlatformFont* platform, QVFont*& r_font);
    friend void QVFontRecomputeAll();
    QVFont() = default;
    ~QVFont();

    uint32_t m_references { 1 };
    QVFont* m_next { nullptr };
    QVNameRef m_name { nullptr };
    uint32_t m_flags { 0 };
    uint32_t m_size { 0 };
    int32_t m_fixedAdvance { 0 };
    bool m_unicode { false };
    const QVPlatformFont* m_platform { nullptr };
};

// Both lists empty (engine start-up); at shut-down every loaded font file
// is unloaded, an entry whose unload fails dropped all the same.
void QVFontInitialize();
void QVFontFinalize();

// The entry for the key with one more reference; false when memory runs out.
bool QVFontCreate(QVNameRef name, uint32_t flags, uint32_t size, QVFont*& r_font);
// The entry that already uses the platform font, or a new one for the key.
bool QVFontCreateWithPlatformFont(
    QVNameRef name, uint32_t flags, uint32_t size, const QVPlatformFont* platform, QVFont*& r_font);
// The same with the ideal-layout flag in the key.
bool QVFontCreateEntry(QVNameRef name, uint32_t flags, uint32_t size, bool unicode,
    const QVPlatformFont* platform, QVFont*& r_font);
inline QVFont* QVFontRetain(QVFont* font)
{
    return font->Retain();
}
// Releases a font that may be null.
inline void QVFontRelease(QVFont* font)
{
    if (font != nullptr) font->Release();
}

QVNameRef QVFontGetName(const QVFont* font);
// The style flags.
uint32_t QVFontGetStyle(const QVFont* font);
uint32_t QVFontGetSize(const QVFont* font);
const QVPlatformFont* QVFontGetPlatformFont(const QVFont* font);
void* QVFontGetPlatformHandle(const QVFont* font);
// True when the font has a platform font and the printer flag.
bool QVFontIsPrinterFont(const QVFont* font);
// The platform font's metrics; 0 without a font or a platform font.
float QVFontGetAscent(const QVFont* font);
float QVFontGetDescent(const QVFont* font);
float QVFontGetLeading(const QVFont* font);
float QVFontGetAverageWidth(const QVFont* font);

// Widths in pieces under a transform, start and length in UTF-16 units (the
// range clamped to the string); the integer forms floor the sum.
int32_t QVFontMeasureText(QVFont* font, QVStringRef text, const QVGAffineTransform& transform);
int32_t QVFontMeasureTextSubstring(QVFont* font, QVStringRef text, uint32_t start, uint32_t length,
    const QVGAffineTransform& transform);
float QVFontMeasureTextFloat(QVFont* font, QVStringRef text, const QVGAffineTransform& transform);
float QVFontMeasureTextSubstringFloat(QVFont* font, QVStringRef text, uint32_t start,
    uint32_t length, const QVGAffineTransform& transform);
// The ink bounds of the pieces put side by side; always true (empty bounds
// without a platform font).
bool QVFontMeasureTextImageBounds(
    QVFont* font, QVStringRef text, const QVGAffineTransform& transform, QVGRectangle& r_bounds);
bool QVFontMeasureTextSubstringImageBounds(QVFont* font, QVStringRef text, uint32_t start,
    uint32_t length, const QVGAffineTransform& transform, QVGRectangle& r_bounds);
// Draws with the baseline origin at (x, y); in pieces, each advancing x by
// its width under the context's device transform, a right-to-left run cut
// from its end so that its end is drawn leftmost; otherwise at once.
void QVFontDrawText(QVGContext* context, float x, float y, QVStringRef text, QVFont* font,
    bool right_to_left, bool in_pieces);
void QVFontDrawTextSubstring(QVGContext* context, float x, float y, QVStringRef text,
    uint32_t start, uint32_t length, QVFont* font, bool right_to_left, bool in_pieces);

// Cuts the range into pieces and hands each, as a new string, to the
// callback (with start 0 and its length); nothing without a platform font
// or for an empty range. The callback's string is lent for the call.
using QVFontPieceCallback
    = void (*)(QVFont* font, QVStringRef piece, uint32_t start, uint32_t length, void* context);
void QVFontBreakText(QVFont* font, QVStringRef text, uint32_t start, uint32_t length,
    QVFontPieceCallback callback, void* context, bool reverse);

// The pieces of UTF-16 text, as offsets and lengths into it, in the order
// they are cut: each space starts a piece (reversed: ends one); a piece
// stops at 64 units at its last cut point, which is before any character
// but a combining mark until a slash has been met and before a slash after
// that; a surrogate pair is never split. Reversed, the text is cut from its
// end. This is what measuring and drawing in pieces use; QVFontBreakText
// hands the same pieces out as strings.
using QVTextPieceCallback = void (*)(uint32_t offset, uint32_t length, void* context);
void QVFontCutTextPieces(
    const QVChar* units, uint32_t count, bool reverse, QVTextPieceCallback callback, void* context);
// Measuring and drawing UTF-16 text in pieces with a graphics-layer font
// directly (the drawing interface's text, which has no entry).
float QVFontMeasurePieces(QVGContext* context, const QVChar* units, uint32_t count,
    const QVGFont& font, const QVGAffineTransform& transform);
void QVFontDrawPieces(QVGContext* context, const QVChar* units, uint32_t count, float x, float y,
    const QVGFont& font, bool right_to_left);

// Asks again for every entry's platform font after flushing the platform's
// records and the measurement cache; the fixed advance stays.
void QVFontRecomputeAll();

// Font files made available to the fonts, newest first, paths compared
// without case. A load of a path loaded already with the same scope
// succeeds at once; with the other scope it is unloaded first. A load or
// unload that changes the list makes every platform font again and has the
// open stacks recompute their fonts. Unloading a path that is not loaded
// succeeds. False when the screen refuses (the entry then stays).
bool QVFontLoadFontFile(QVStringRef path, bool globally);
bool QVFontUnloadFontFile(QVStringRef path);
// The loaded paths, newest first: a new array of new references (null when
// there are none); false when memory runs out.
bool QVFontListLoadedFontFiles(uint32_t& r_count, QVStringRef*& r_paths);
