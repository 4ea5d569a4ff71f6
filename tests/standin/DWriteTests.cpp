// The text stand-in: COM answers, custom collections through a loader,
// layout lines and their metrics, the glyph runs Draw hands over, and the
// textures of glyph-run analysis.

#include "QVDWriteTesting.h"
#include "dwrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The tests read these installed font files directly, so they need the DejaVu fonts at these
// paths.
const char16_t kSans[] = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char16_t kMono[] = u"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The caller owns the reference returned. The cast down is valid because the factory was asked for
// by that interface's own identifier. Failures are expectations, since an assertion cannot be used
// in a function that returns a value.
IDWriteFactory* MakeFactory()
{
    IUnknown* factory = nullptr;
    EXPECT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &IID_IDWriteFactory, &factory), S_OK);
    return static_cast<IDWriteFactory*>(factory);
}

// A loader whose key is an array of paths, handed out in order.
class PathLoader final : public IDWriteFontCollectionLoader {
public:
    HRESULT QueryInterface(REFIID, void** r_object) override
    {
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    // The loader lives on a test's stack, so the count reaching zero must not delete it. It only
    // keeps the books: it starts at 1 for the test itself, and a test can check that it is back
    // there at the end.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // Defined further down, because it creates a PathEnumerator, which has to be a complete type
    // by then.
    HRESULT CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key, UINT32 key_size,
                                    IDWriteFontFileEnumerator** r_enumerator) override;
    std::atomic<ULONG> references { 1 };
};

// Walks the paths one at a time. It starts in front of the first file, so MoveNext has to be
// called before GetCurrentFontFile has anything to give. It must be created with new, as the last
// Release deletes it.
class PathEnumerator final : public IDWriteFontFileEnumerator {
public:
    // Copies the array of pointers but not the strings, which have to outlive the enumerator.
    PathEnumerator(IDWriteFactory* factory, const char16_t* const* paths, UINT32 count)
        : m_factory(factory), m_paths(paths, paths + count)
    {
    }
    HRESULT QueryInterface(REFIID, void** r_object) override
    {
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // Kept in a local, because the counter is gone once the object has deleted itself.
        ULONG left = --m_references;
        if (left == 0) {
            if (m_current != nullptr) m_current->Release();
            delete this;
        }
        return left;
    }
    HRESULT MoveNext(BOOL* r_has_current) override
    {
        *r_has_current = FALSE;
        // Running out of paths is not an error: the call succeeds and reports that there is no
        // current file.
        if (m_next >= m_paths.size()) return S_OK;
        // The file before is let go and the pointer cleared first, so a released file is not
        // handed out if the next one cannot be made.
        if (m_current != nullptr) m_current->Release();
        m_current = nullptr;
        // The index moves on whether or not the reference could be made, so a further call tries
        // the next path.
        HRESULT result = m_factory->CreateFontFileReference(m_paths[m_next++], nullptr, &m_current);
        *r_has_current = SUCCEEDED(result);
        return result;
    }
    HRESULT GetCurrentFontFile(IDWriteFontFile** r_file) override
    {
        if (m_current == nullptr) return E_FAIL;
        // The caller receives a reference of its own, apart from the one that the enumerator drops
        // on the next MoveNext or in its last Release.
        m_current->AddRef();
        *r_file = m_current;
        return S_OK;
    }

private:
    // Private, so that the object can neither be put on the stack nor deleted past its reference
    // count.
    ~PathEnumerator() = default;
    // Borrowed without AddRef: the factory has to outlive the enumerator.
    IDWriteFactory* m_factory;
    std::vector<const char16_t*> m_paths;
    size_t m_next = 0;
    IDWriteFontFile* m_current = nullptr;
    std::atomic<ULONG> m_references { 1 };
};

// The key is the caller's array of string pointers and its size is in bytes: with 8-byte pointers,
// two paths make 16 bytes and 16 / 8 = 2. The new enumerator already counts one reference, which
// passes to the caller.
HRESULT PathLoader::CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key,
                                            UINT32 key_size,
                                            IDWriteFontFileEnumerator** r_enumerator)
{
    *r_enumerator = new PathEnumerator(factory, static_cast<const char16_t* const*>(key),
                                       key_size / UINT32(sizeof(const char16_t*)));
    return S_OK;
}

TEST(DWrite, QueryInterfaceAnswersOnlyItsInterfaces)
{
    IDWriteFactory* factory = MakeFactory();
    void* object = nullptr;
    EXPECT_EQ(factory->QueryInterface(&IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(factory));
    // QueryInterface added a reference, which is given back here so that the count at the end
    // comes to zero.
    static_cast<IUnknown*>(object)->Release();
    // Set to something other than null first, so that the check below proves the failed query
    // cleared it.
    object = factory;
    EXPECT_EQ(factory->QueryInterface(&IID_IDWriteTextRenderer, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    IUnknown* none = nullptr;
    EXPECT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &IID_IDWriteTextRenderer, &none),
              E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Zero left means that nothing above kept a reference, the failed queries included.
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(DWrite, CustomCollectionsComeThroughARegisteredLoader)
{
    IDWriteFactory* factory = MakeFactory();
    PathLoader loader;
    const char16_t* paths[] = { kSans, kMono };
    IDWriteFontCollection* collection = nullptr;
    // The loader is not registered yet, so it is refused even though the key is good. The key size
    // is the size of the array in bytes, as CreateEnumeratorFromKey expects.
    EXPECT_EQ(factory->CreateCustomFontCollection(&loader, paths, sizeof paths, &collection),
              E_INVALIDARG);
    ASSERT_EQ(factory->RegisterFontCollectionLoader(&loader), S_OK);
    EXPECT_EQ(factory->RegisterFontCollectionLoader(&loader), DWRITE_E_ALREADYREGISTERED);
    ASSERT_EQ(factory->CreateCustomFontCollection(&loader, paths, sizeof paths, &collection), S_OK);
    EXPECT_EQ(collection->GetFontFamilyCount(), 2u);
    struct Case {
        const char16_t* name;
        bool exists;
    };
    // Names match whatever their case. A family that is not there is no failure: the call returns
    // S_OK and says so through the flag.
    for (Case c : { Case { u"DejaVu Sans", true }, Case { u"dejavu sans mono", true },
                    Case { u"DejaVu Serif", false } }) {
        UINT32 index = 0;
        BOOL exists = FALSE;
        EXPECT_EQ(collection->FindFamilyName(c.name, &index, &exists), S_OK);
        EXPECT_EQ(bool(exists), c.exists);
    }
    // A face from elsewhere is no font of this collection.
    IDWriteFontCollection* system = nullptr;
    ASSERT_EQ(factory->GetSystemFontCollection(&system, FALSE), S_OK);
    UINT32 index = 0;
    BOOL exists = FALSE;
    // The serif family is installed in the system but is not among the two files of the custom
    // collection, which makes its face a foreign one for the check below.
    ASSERT_EQ(system->FindFamilyName(u"DejaVu Serif", &index, &exists), S_OK);
    ASSERT_TRUE(exists);
    IDWriteFontFamily* serif = nullptr;
    IDWriteFont* font = nullptr;
    IDWriteFontFace* face = nullptr;
    ASSERT_EQ(system->GetFontFamily(index, &serif), S_OK);
    ASSERT_EQ(serif->GetFont(0, &font), S_OK);
    ASSERT_EQ(font->CreateFontFace(&face), S_OK);
    IDWriteFont* found = nullptr;
    EXPECT_EQ(collection->GetFontFromFontFace(face, &found), DWRITE_E_NOFONT);
    EXPECT_EQ(system->GetFontFromFontFace(face, &found), S_OK);
    found->Release();
    face->Release();
    font->Release();
    serif->Release();
    system->Release();
    collection->Release();

    // One missing file fails the whole collection.
    const char16_t* bad[] = { kSans, u"/no/such/font.ttf" };
    // Cleared because it still points at the collection released above; only then does the null
    // check after the failed call mean anything.
    collection = nullptr;
    EXPECT_EQ(factory->CreateCustomFontCollection(&loader, bad, sizeof bad, &collection),
              DWRITE_E_FILENOTFOUND);
    EXPECT_EQ(collection, nullptr);
    EXPECT_EQ(factory->UnregisterFontCollectionLoader(&loader), S_OK);
    // A second attempt is refused, as the loader is no longer registered.
    EXPECT_EQ(factory->UnregisterFontCollectionLoader(&loader), E_INVALIDARG);
    factory->Release();
    // The loader is a local variable, so the factory and the collections must have given up their
    // references before it goes out of scope. Only the test's own is left.
    EXPECT_EQ(loader.references, 1u);
}

// Lays text out in DejaVu Sans with unlimited width and height, so a line ends only where the text
// itself breaks it. The format is released here while the layout lives on; the caller releases the
// layout.
IDWriteTextLayout* Layout(IDWriteFactory* factory, const std::u16string& text, float size)
{
    IDWriteTextFormat* format = nullptr;
    EXPECT_EQ(factory->CreateTextFormat(u"DejaVu Sans", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                        DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size,
                                        u"en-us", &format),
              S_OK);
    IDWriteTextLayout* layout = nullptr;
    EXPECT_EQ(factory->CreateTextLayout(text.data(), UINT32(text.size()), format, INFINITY,
                                        INFINITY, &layout),
              S_OK);
    format->Release();
    return layout;
}

TEST(DWrite, LinesBreakAtHardBreaksOnly)
{
    IDWriteFactory* factory = MakeFactory();
    struct Case {
        std::u16string text;
        struct Expected {
            UINT32 length;
            UINT32 trailingWhitespaceLength;
            UINT32 newlineLength;
        };
        std::vector<Expected> lines;
    };
    // A line's length counts its trailing spaces and its break, but the whitespace count leaves
    // the break out: "a \n" is 3, 1 and 1. CR LF is one break of two units, and U+2028 breaks as
    // well. Text that ends in a break has an empty last line, empty text has one empty line, and a
    // no-break space is not trailing whitespace.
    const Case cases[] = {
        { u"", { { 0, 0, 0 } } },
        { u"ab  ", { { 4, 2, 0 } } },
        { u"ab\r\ncd", { { 4, 0, 2 }, { 2, 0, 0 } } },
        { u"a \nb\u2028", { { 3, 1, 1 }, { 2, 0, 1 }, { 0, 0, 0 } } },
        { u"a\u00A0", { { 2, 0, 0 } } },
    };
    for (const Case& c : cases) {
        IDWriteTextLayout* layout = Layout(factory, c.text, 20);
        DWRITE_TEXT_METRICS metrics {};
        ASSERT_EQ(layout->GetMetrics(&metrics), S_OK);
        EXPECT_EQ(metrics.lineCount, c.lines.size());
        std::vector<DWRITE_LINE_METRICS> lines(c.lines.size());
        UINT32 count = 0;
        // With room for a single line the call fails but still reports how many are needed. Texts
        // of one line cannot show this.
        if (c.lines.size() > 1) {
            EXPECT_EQ(layout->GetLineMetrics(lines.data(), 1, &count), E_NOT_SUFFICIENT_BUFFER);
            EXPECT_EQ(count, c.lines.size());
        }
        ASSERT_EQ(layout->GetLineMetrics(lines.data(), UINT32(lines.size()), &count), S_OK);
        for (size_t i = 0; i < lines.size(); i++) {
            EXPECT_EQ(lines[i].length, c.lines[i].length) << i;
            EXPECT_EQ(lines[i].trailingWhitespaceLength, c.lines[i].trailingWhitespaceLength) << i;
            EXPECT_EQ(lines[i].newlineLength, c.lines[i].newlineLength) << i;
            // DejaVu Sans has an ascent of 1901 units to an em of 2048, so at size 20 the baseline
            // lies 1901 * 20 / 2048 = 18.56 below the top of the line, an empty line included.
            EXPECT_NEAR(lines[i].baseline, 1901.0f * 20 / 2048, 1e-3);
        }
        EXPECT_NEAR(metrics.height, lines[0].height * float(lines.size()), 1e-3);
        layout->Release();
    }
    factory->Release();
}

// Records the glyph runs a layout hands over.
class RunRecorder final : public IDWriteTextRenderer {
public:
    // Holds copies of what a run said, so a test can look at it after Draw has returned and the
    // layout's own arrays no longer matter.
    struct Run {
        float x;
        float y;
        UINT32 glyphs;
        UINT32 bidi_level;
        std::vector<FLOAT> advances;
        std::string face_path;
    };
    HRESULT QueryInterface(REFIID, void** r_object) override
    {
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    // Recorders are local variables of the tests, so the counts are fixed answers that keep
    // nothing alive and delete nothing.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT IsPixelSnappingDisabled(void*, BOOL* r_disabled) override
    {
        *r_disabled = snapping_disabled;
        return S_OK;
    }
    HRESULT GetCurrentTransform(void*, DWRITE_MATRIX* r_matrix) override
    {
        *r_matrix = transform;
        return S_OK;
    }
    HRESULT GetPixelsPerDip(void*, FLOAT* r_pixels) override
    {
        *r_pixels = pixels_per_dip;
        return S_OK;
    }
    // These three are what the layout is told about the device. As they stand, with snapping off
    // and no scaling or shift, origins arrive just as they were computed; the snapping test
    // changes them before it draws.
    BOOL snapping_disabled = TRUE;
    DWRITE_MATRIX transform { 1, 0, 0, 1, 0, 0 };
    FLOAT pixels_per_dip = 1;
    HRESULT DrawGlyphRun(void*, FLOAT x, FLOAT y, DWRITE_MEASURING_MODE,
                         const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION*,
                         IUnknown*) override
    {
        // The path identifies which font file was chosen. A null answer is recorded as an empty
        // string, since a std::string cannot be made from null.
        const char* path = QVDWriteTestingGetFacePath(run->fontFace);
        runs.push_back({ x, y, run->glyphCount, run->bidiLevel,
            std::vector<FLOAT>(run->glyphAdvances, run->glyphAdvances + run->glyphCount),
            path != nullptr ? path : "" });
        return S_OK;
    }
    HRESULT DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override
    {
        return S_OK;
    }
    HRESULT DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override
    {
        return S_OK;
    }
    HRESULT DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                             IUnknown*) override
    {
        return S_OK;
    }
    std::vector<Run> runs;
};

TEST(DWrite, DrawHandsOverOneRunALineInItsDirection)
{
    IDWriteFactory* factory = MakeFactory();
    // Four lines: Latin letters, two Hebrew letters, nothing, and Latin letters again.
    IDWriteTextLayout* layout = Layout(factory, u"ab\n\u05E9\u05DC\n\ncd", 20);
    DWRITE_LINE_METRICS lines[4] {};
    UINT32 count = 0;
    ASSERT_EQ(layout->GetLineMetrics(lines, 4, &count), S_OK);
    RunRecorder recorder;
    ASSERT_EQ(layout->Draw(nullptr, &recorder, 5, 7), S_OK);
    // The empty third line has no run.
    ASSERT_EQ(recorder.runs.size(), 3u);
    // Even levels run left to right and odd ones right to left.
    EXPECT_EQ(recorder.runs[0].bidi_level, 0u);
    EXPECT_EQ(recorder.runs[1].bidi_level, 1u);
    EXPECT_FLOAT_EQ(recorder.runs[0].x, 5);
    EXPECT_GT(recorder.runs[1].x, 5);  // a right-to-left run starts at its right end
    EXPECT_NEAR(recorder.runs[0].y, 7 + lines[0].baseline, 1e-3);
    // The third run recorded belongs to the fourth line, so three line heights lie above it: the
    // empty line takes up its full height although it draws nothing.
    EXPECT_NEAR(recorder.runs[2].y, 7 + 3 * lines[0].height + lines[0].baseline, 1e-3);
    layout->Release();
    factory->Release();
}

TEST(DWrite, SnappingPutsBaselineOriginsOnDevicePixels)
{
    IDWriteFactory* factory = MakeFactory();
    IDWriteTextLayout* layout = Layout(factory, u"ab", 13);
    struct Case {
        BOOL disabled;
        DWRITE_MATRIX transform;
        FLOAT pixels_per_dip;
        FLOAT device_x;  // where the origin 5.3 lands on the device
        bool whole;
    };
    // The origin 5.3 is mapped to the device and then rounded: with a shift of 0.25 it is 5.55 and
    // becomes 6, scaled by two it is 10.6 and becomes 11, and at 1.5 pixels per unit it is 7.95
    // and becomes 8. With snapping disabled it stays at 5.3.
    const Case cases[] = {
        { TRUE, { 1, 0, 0, 1, 0, 0 }, 1, 5.3f, false },
        { FALSE, { 1, 0, 0, 1, 0, 0 }, 1, 5, true },
        { FALSE, { 1, 0, 0, 1, 0.25f, 0 }, 1, 6, true },
        { FALSE, { 2, 0, 0, 2, 0, 0 }, 1, 11, true },
        { FALSE, { 1, 0, 0, 1, 0, 0 }, 1.5f, 8, true },
    };
    for (const Case& c : cases) {
        RunRecorder recorder;
        recorder.snapping_disabled = c.disabled;
        recorder.transform = c.transform;
        recorder.pixels_per_dip = c.pixels_per_dip;
        ASSERT_EQ(layout->Draw(nullptr, &recorder, 5.3f, 7.6f), S_OK);
        ASSERT_EQ(recorder.runs.size(), 1u);
        // The recorder receives origins in layout units, so they are taken to the device here
        // before they are compared: scaled by the matrix and the pixels per unit, then shifted.
        FLOAT a = c.transform.m11 * c.pixels_per_dip, d = c.transform.m22 * c.pixels_per_dip;
        FLOAT device_x = a * recorder.runs[0].x + c.transform.dx;
        FLOAT device_y = d * recorder.runs[0].y + c.transform.dy;
        EXPECT_NEAR(device_x, c.device_x, 1e-3) << c.transform.m11 << " " << c.pixels_per_dip;
        // The vertical origin depends on the baseline of the font, so only its being a whole pixel
        // is checked, and only where snapping is on.
        if (c.whole) {
            EXPECT_NEAR(device_y, std::round(device_y), 1e-3);
        }
    }
    layout->Release();
    factory->Release();
}

// The file of the face a format lays text out in.
std::string FormatFacePath(IDWriteFactory* factory, IDWriteFontCollection* collection,
    DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style)
{
    // Finds out which font a format resolves to by laying out one letter and recording the run
    // drawn for it. An empty string stands for a format or layout that could not be made, or for
    // anything but exactly one run.
    IDWriteTextFormat* format = nullptr;
    EXPECT_EQ(factory->CreateTextFormat(u"DejaVu Sans", collection, weight, style,
                  DWRITE_FONT_STRETCH_NORMAL, 12, u"en-us", &format),
        S_OK);
    if (format == nullptr) return "";
    IDWriteTextLayout* layout = nullptr;
    EXPECT_EQ(factory->CreateTextLayout(u"x", 1, format, INFINITY, INFINITY, &layout), S_OK);
    format->Release();
    if (layout == nullptr) return "";
    RunRecorder recorder;
    EXPECT_EQ(layout->Draw(nullptr, &recorder, 0, 0), S_OK);
    layout->Release();
    return recorder.runs.size() == 1 ? recorder.runs[0].face_path : "";
}

TEST(DWrite, FormatsAskedAgainGetTheFontOfTheirCollectionWeightAndStyle)
{
    IDWriteFactory* factory = MakeFactory();
    PathLoader loader;
    ASSERT_EQ(factory->RegisterFontCollectionLoader(&loader), S_OK);
    const char16_t* paths[] = { kSans, kMono };
    IDWriteFontCollection* own = nullptr;
    ASSERT_EQ(factory->CreateCustomFontCollection(&loader, paths, sizeof paths, &own), S_OK);
    const std::string folder = "/usr/share/fonts/truetype/dejavu/";
    struct Case {
        DWRITE_FONT_WEIGHT weight;
        DWRITE_FONT_STYLE style;
        std::string system_file;
    };
    const Case cases[] = {
        { DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL, "DejaVuSans.ttf" },
        { DWRITE_FONT_WEIGHT_BOLD, DWRITE_FONT_STYLE_NORMAL, "DejaVuSans-Bold.ttf" },
        { DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_ITALIC, "DejaVuSans-Oblique.ttf" },
        { DWRITE_FONT_WEIGHT_BOLD, DWRITE_FONT_STYLE_ITALIC, "DejaVuSans-BoldOblique.ttf" },
    };
    // Twice over, in both collections: the second round is answered from
    // what each collection chose the first time.
    for (int round = 0; round < 2; round++) {
        // The two collections take turns within each case, so an answer remembered without regard
        // to its collection, weight or style would show up as the wrong file.
        for (const Case& c : cases) {
            EXPECT_EQ(FormatFacePath(factory, nullptr, c.weight, c.style), folder + c.system_file)
                << round << " " << c.system_file;
            // The own collection's family has one font, whatever is asked.
            EXPECT_EQ(FormatFacePath(factory, own, c.weight, c.style), folder + "DejaVuSans.ttf")
                << round << " " << c.system_file;
        }
    }
    // The collection goes before its loader is unregistered and, at the end of the test,
    // destroyed.
    own->Release();
    EXPECT_EQ(factory->UnregisterFontCollectionLoader(&loader), S_OK);
    factory->Release();
}

TEST(DWrite, MixedDirectionsSplitIntoRunsInVisualOrder)
{
    IDWriteFactory* factory = MakeFactory();
    struct Case {
        std::u16string text;
        std::vector<UINT32> levels;
    };
    // The levels are listed from left to right as drawn. Hebrew at the start does not turn the
    // whole line round: "ab" still lies to its right. A space between two Hebrew letters belongs
    // to their run and does not split it.
    const Case cases[] = {
        { u"ab \u05E9\u05DC cd", { 0, 1, 0 } },
        { u"\u05E9\u05DC ab", { 1, 0 } },
        { u"\u05E9 \u05DC", { 1 } },
        // Digits, marks and punctuation alone stay in one left-to-right run;
        // an override turns the run round.
        { u"a1 x\u0301, 2", { 0 } },
        { u"\u202Eab", { 1 } },
    };
    for (const Case& c : cases) {
        IDWriteTextLayout* layout = Layout(factory, c.text, 20);
        RunRecorder recorder;
        ASSERT_EQ(layout->Draw(nullptr, &recorder, 5, 7), S_OK);
        // An assertion, because the loop below uses the same index for the runs and the expected
        // levels.
        ASSERT_EQ(recorder.runs.size(), c.levels.size());
        UINT32 glyphs = 0;
        for (size_t i = 0; i < c.levels.size(); i++) {
            EXPECT_EQ(recorder.runs[i].bidi_level, c.levels[i]) << i;
            glyphs += recorder.runs[i].glyphs;
        }
        // These texts yield one glyph for each code unit, with spaces, the combining mark and the
        // override character counted too. A piece lost or drawn twice at a split would change the
        // sum.
        EXPECT_EQ(glyphs, c.text.size());
        // Left to right across the line: each run starts where the one before
        // ended (a right-to-left run's origin is its right end).
        for (size_t i = 1; i < recorder.runs.size(); i++)
            EXPECT_GE(recorder.runs[i].x, recorder.runs[i - 1].x);
        layout->Release();
    }
    factory->Release();
}

TEST(DWrite, GlyphRunAnalysisGivesTheTextureOfItsMode)
{
    IDWriteFactory* factory = MakeFactory();
    IDWriteFontCollection* system = nullptr;
    ASSERT_EQ(factory->GetSystemFontCollection(&system, FALSE), S_OK);
    UINT32 index = 0;
    BOOL exists = FALSE;
    ASSERT_EQ(system->FindFamilyName(u"DejaVu Sans", &index, &exists), S_OK);
    IDWriteFontFamily* family = nullptr;
    IDWriteFont* font = nullptr;
    IDWriteFontFace* face = nullptr;
    ASSERT_EQ(system->GetFontFamily(index, &family), S_OK);
    ASSERT_EQ(family->GetFont(0, &font), S_OK);
    ASSERT_EQ(font->CreateFontFace(&face), S_OK);

    UINT16 glyph = 36;  // "A" in DejaVu Sans
    FLOAT advance = 10;
    // One glyph at size 24 with no offsets, upright, at level 0. The structure points at the glyph
    // and advance variables instead of holding their values, so the change to the advance further
    // down reaches the second analysis through it.
    DWRITE_GLYPH_RUN run { face, 24, 1, &glyph, &advance, nullptr, FALSE, 0 };
    struct Case {
        DWRITE_RENDERING_MODE mode;
        DWRITE_TEXTURE_TYPE type;
        int channels;
    };
    for (Case c : { Case { DWRITE_RENDERING_MODE_ALIASED, DWRITE_TEXTURE_ALIASED_1x1, 1 },
                    Case { DWRITE_RENDERING_MODE_NATURAL, DWRITE_TEXTURE_CLEARTYPE_3x1, 3 } }) {
        IDWriteGlyphRunAnalysis* analysis = nullptr;
        ASSERT_EQ(factory->CreateGlyphRunAnalysis(&run, 1, nullptr, c.mode,
                                                  DWRITE_MEASURING_MODE_NATURAL, 10, 30, &analysis),
                  S_OK);
        RECT other {};
        DWRITE_TEXTURE_TYPE other_type = c.type == DWRITE_TEXTURE_ALIASED_1x1
            ? DWRITE_TEXTURE_CLEARTYPE_3x1 : DWRITE_TEXTURE_ALIASED_1x1;
        // Asking for the kind of texture that the mode does not produce succeeds but gives an
        // empty rectangle.
        ASSERT_EQ(analysis->GetAlphaTextureBounds(other_type, &other), S_OK);
        EXPECT_EQ(other.right - other.left, 0);
        RECT bounds {};
        ASSERT_EQ(analysis->GetAlphaTextureBounds(c.type, &bounds), S_OK);
        // "A" stands on the baseline and is about 0.73 em tall.
        EXPECT_GE(bounds.left, 9);
        EXPECT_LE(bounds.bottom, 31);
        // 0.73 * 24 is about 17.5 pixels above the baseline at 30, give or take two for rounding
        // to whole pixels.
        EXPECT_NEAR(30 - bounds.top, 0.73 * 24, 2);
        // One byte a pixel for aliased coverage and three, one for each colour stripe, for
        // ClearType.
        size_t size = size_t((bounds.right - bounds.left) * (bounds.bottom - bounds.top) * c.channels);
        std::vector<BYTE> texture(size);
        // A buffer that is one byte too small must be refused; the exact size is accepted on the
        // next call.
        EXPECT_EQ(analysis->CreateAlphaTexture(c.type, &bounds, texture.data(), UINT32(size - 1)),
                  E_NOT_SUFFICIENT_BUFFER);
        ASSERT_EQ(analysis->CreateAlphaTexture(c.type, &bounds, texture.data(), UINT32(size)), S_OK);
        size_t partial = 0, full = 0;
        for (BYTE value : texture) {
            // Aliased coverage is either 0 or 255. Values in between come from smoothed edges, so
            // they must be absent in the first mode and present in the second.
            partial += value != 0 && value != 255;
            full += value == 255;
        }
        EXPECT_GT(full, 0u);
        if (c.channels == 1) {
            EXPECT_EQ(partial, 0u);
        } else {
            EXPECT_GT(partial, 0u);
        }
        analysis->Release();
    }
    // Right to left, the glyph lies left of the origin, one advance wide.
    run.bidiLevel = 1;
    // The advance of "A" is 1401 units of 2048, which makes 16.4 pixels at size 24. The glyph
    // should therefore reach from about 23.6 to the origin at 40.
    advance = 1401.0f * 24 / 2048;
    IDWriteGlyphRunAnalysis* analysis = nullptr;
    ASSERT_EQ(factory->CreateGlyphRunAnalysis(&run, 1, nullptr, DWRITE_RENDERING_MODE_NATURAL,
                                              DWRITE_MEASURING_MODE_NATURAL, 40, 30, &analysis),
              S_OK);
    RECT bounds {};
    analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_CLEARTYPE_3x1, &bounds);
    // Subpixel filtering widens the coverage by a pixel or two each side.
    EXPECT_NEAR(bounds.right, 40, 3);
    EXPECT_NEAR(bounds.left, 40 - advance, 3);
    analysis->Release();
    face->Release();
    font->Release();
    family->Release();
    system->Release();
    factory->Release();
}

}  // namespace

// A synthetic face lays text out with its own fixed metrics: one glyph a
// code point, its advance from the table or the default, marks 0, and
// trailing spaces left out of the line's width as with any face.
TEST(DWrite, SyntheticFacesLayTextOutWithTheirOwnMetrics)
{
    // The table is a run of pairs, a code point and then its advance, so the count of 1 below
    // means one pair and not one number. At size 20 the 900 units become 18, which makes an em
    // 1000 units. It is static because the synthetic face keeps only a pointer to it.
    static const UINT32 kAdvances[] = { 'W', 900 };
    QVDWriteSyntheticFace synthetic = QVDWriteTestingStandardSyntheticFace();
    synthetic.family = "Layout Synthetic";
    synthetic.line_gap = 100;
    synthetic.advances = kAdvances;
    synthetic.advance_count = 1;
    QVDWriteTestingAddSyntheticFace(synthetic);
    IDWriteFactory* factory = MakeFactory();
    IDWriteTextFormat* format = nullptr;
    // The name is written in capitals and the weight asked for is bold; the synthetic face is
    // found all the same and its metrics stay as they are.
    ASSERT_EQ(factory->CreateTextFormat(u"LAYOUT SYNTHETIC", nullptr, DWRITE_FONT_WEIGHT_BOLD,
                  DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 20, u"en-us", &format),
        S_OK);
    // Nine code units: "W", "e", a combining mark, a surrogate pair, a space, the line break and
    // two Hebrew letters.
    const std::u16string text = u"We\u0301\U0001F600 \n\u05E9\u05DC";
    IDWriteTextLayout* layout = nullptr;
    ASSERT_EQ(factory->CreateTextLayout(
                  text.data(), UINT32(text.size()), format, INFINITY, INFINITY, &layout),
        S_OK);
    DWRITE_TEXT_METRICS metrics {};
    ASSERT_EQ(layout->GetMetrics(&metrics), S_OK);
    // W 18, e 10, the mark 0, the pair 10, the space 10 (left out of the width).
    EXPECT_FLOAT_EQ(metrics.width, 38);
    EXPECT_FLOAT_EQ(metrics.widthIncludingTrailingWhitespace, 48);
    EXPECT_FLOAT_EQ(metrics.height, 2 * 22);
    DWRITE_LINE_METRICS lines[2] {};
    UINT32 count = 0;
    ASSERT_EQ(layout->GetLineMetrics(lines, 2, &count), S_OK);
    // The baseline at 16 is 800 thousandths of the size, and the height of 22 is 1100 thousandths
    // with the line gap of 100 in it.
    EXPECT_FLOAT_EQ(lines[0].baseline, 16);
    EXPECT_FLOAT_EQ(lines[0].height, 22);
    RunRecorder recorder;
    ASSERT_EQ(layout->Draw(nullptr, &recorder, 0, 0), S_OK);
    ASSERT_EQ(recorder.runs.size(), 2u);
    // Five advances for the six code units in front of the break: the surrogate pair is a single
    // glyph, and the mark has a glyph of its own with no width. The trailing space is in the run
    // although the line's width leaves it out.
    EXPECT_EQ(recorder.runs[0].advances, (std::vector<FLOAT> { 18, 10, 0, 10, 10 }));
    EXPECT_EQ(recorder.runs[1].bidi_level, 1u);
    EXPECT_EQ(recorder.runs[1].advances, (std::vector<FLOAT> { 10, 10 }));
    layout->Release();
    format->Release();
    // Gone, the family is an installed font's again.
    QVDWriteTestingRemoveSyntheticFace("Layout Synthetic");
    // Asking for the removed family still succeeds and falls back to another font. A width other
    // than 18 for "W" shows that the removed face is not answered from something remembered
    // earlier.
    ASSERT_EQ(factory->CreateTextFormat(u"Layout Synthetic", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                  DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 20, u"en-us", &format),
        S_OK);
    IDWriteTextLayout* other = nullptr;
    ASSERT_EQ(factory->CreateTextLayout(u"W", 1, format, INFINITY, INFINITY, &other), S_OK);
    ASSERT_EQ(other->GetMetrics(&metrics), S_OK);
    EXPECT_NE(metrics.width, 18);
    other->Release();
    format->Release();
    factory->Release();
}
