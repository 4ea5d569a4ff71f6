// Platform text over the platform's text service: the shared factory, the
// private font collection built through a loader of ours, text formats made
// from GDI fonts, and a glyph renderer that places each glyph itself and
// draws it on the text canvas.

#include "QVGPlatformText.h"
#include "QVGPlatformTextInternal.h"

#include <QVProperList.h>
#include <QVString.h>
#include <QVValue.h>

#include <dwrite.h>
#include <wingdi.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The text service's state, from initialise to finalise.
IDWriteFactory* s_factory = nullptr;
// Null until the loader is registered, which the add and remove functions take to mean that
// private fonts are unavailable.
QVProperListRef s_private_fonts = nullptr;
IDWriteFontCollectionLoader* s_loader = nullptr;
// Null until a first file is added. Code that looks up fonts tests it and goes straight to the
// system collection when it is null.
IDWriteFontCollection* s_private_collection = nullptr;

const WCHAR kLocale[] = u"en-us";

// Takes null as well, and leaves null behind, so releasing the same variable again does nothing.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr) object->Release();
    object = nullptr;
}

// A glyph run of a laid-out text as the layout handed it to the renderer,
// its face retained.
struct ShapedGlyphRun {
    // One reference owned by this run, given back by the destructor.
    IDWriteFontFace* face = nullptr;
    FLOAT em_size = 0;
    UINT32 bidi_level = 0;
    std::vector<UINT16> glyphs;
    std::vector<FLOAT> advances;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;  // empty when the run had none

    ShapedGlyphRun() = default;
    // Not copyable: a copied pointer without a reference of its own would be released twice.
    ShapedGlyphRun(const ShapedGlyphRun&) = delete;
    ShapedGlyphRun& operator=(const ShapedGlyphRun&) = delete;
    ShapedGlyphRun(ShapedGlyphRun&& other) noexcept
        : face(other.face), em_size(other.em_size), bidi_level(other.bidi_level),
          glyphs(std::move(other.glyphs)), advances(std::move(other.advances)),
          offsets(std::move(other.offsets))
    {
        // The reference has moved with the pointer, so the emptied run must not release it when it
        // is destroyed.
        other.face = nullptr;
    }
    ~ShapedGlyphRun() { ReleaseAndClear(face); }
};

// A drawn text's runs and its width: what drawing it again needs, so that
// text drawn over and over (a line redrawn at every keystroke) is shaped
// once.
struct ShapedText {
    // The layout's width without trailing white space; a right-to-left text starts its pen here.
    float width = 0;
    std::vector<ShapedGlyphRun> runs;
};

// The shapes of drawn texts, keyed by the text and what the text format is
// made from (the face name, weight, slant and size), so that a font made
// again under another handle finds them. Emptied with the measurement cache
// and whenever the private collection changes; a full cache starts again.
constexpr size_t kShapedTextBound = 4096;
// Guards the map alone. The shapes in it are constant and shared, so they are read without the
// lock.
std::mutex s_shapes_mutex;
std::unordered_map<std::u16string, std::shared_ptr<const ShapedText>> s_shapes;

// The inner block drops the lock before the glyph masks are flushed, so that call doesn't run with
// the mutex held.
void FlushShapes()
{
    {
        std::lock_guard<std::mutex> lock(s_shapes_mutex);
        s_shapes.clear();
    }
    QVGGlyphMaskFlush();
}

// The key: the format's parts, then the text. False when the font has no
// GDI record.
bool ShapeKey(const QVChar* text, uint32_t byte_length, const QVGFont& font, std::u16string& r_key)
{
    LOGFONTW logical {};
    if (GetObjectW(font.handle, sizeof logical, &logical) == 0) return false;
    // Makes sure the name ends inside its array before its length is taken.
    logical.lfFaceName[LF_FACESIZE - 1] = 0;
    const size_t name_length = std::char_traits<char16_t>::length(
        reinterpret_cast<const char16_t*>(logical.lfFaceName));
    // The length comes in bytes, and a unit of text is two of them.
    const uint32_t units = byte_length / 2;
    try {
        r_key.clear();
        // The 5 stands for the units between name and text: a zero, the weight, the slant, the
        // size and another zero.
        r_key.reserve(name_length + 5 + units);
        r_key.append(reinterpret_cast<const char16_t*>(logical.lfFaceName), name_length);
        // Ends the name, so that the units after it can't be read as part of a longer name.
        r_key.push_back(0);
        r_key.push_back(char16_t(logical.lfWeight));
        // Bit 0 is italic and bit 1 a positive orientation, the two things
        // QVGPlatformTextCreateFormat picks the style from. Anything else that comes to shape the
        // format must join the key, or different texts would share a shape.
        r_key.push_back(char16_t((logical.lfItalic != 0 ? 1 : 0) | (logical.lfOrientation > 0 ? 2 : 0)));
        r_key.push_back(char16_t(font.size));
        r_key.push_back(0);
        r_key.append(reinterpret_cast<const char16_t*>(text), units);
    } catch (const std::bad_alloc&) {
        // Without a key the text is still drawn, but neither looked up nor kept.
        return false;
    }
    return true;
}

// Returns a counted reference taken under the lock, so the shape outlives a flush that happens
// while it is being drawn.
std::shared_ptr<const ShapedText> FindShape(const std::u16string& key)
{
    std::lock_guard<std::mutex> lock(s_shapes_mutex);
    auto found = s_shapes.find(key);
    return found != s_shapes.end() ? found->second : nullptr;
}

void KeepShape(std::u16string&& key, std::shared_ptr<const ShapedText> shape)
{
    std::lock_guard<std::mutex> lock(s_shapes_mutex);
    try {
        // At 4,096 entries the whole map is emptied before the new one goes in. Shapes still being
        // drawn stay alive through their callers' references.
        if (s_shapes.size() >= kShapedTextBound) s_shapes.clear();
        // If the key has been added in the meantime, emplace leaves the existing entry in place.
        s_shapes.emplace(std::move(key), std::move(shape));
    } catch (const std::bad_alloc&) {
        // Not kept: the text is shaped again next time.
    }
}

// What every object handed to the text service shares: its reference count,
// starting at 1, and the interface query, which answers IUnknown and the
// listed interfaces with the one interface it implements.
template <typename Interface, const IID*... kInterfaceIds>
class QVGTextServiceObject : public Interface {
public:
    // A match takes a reference for the caller; any other interface gets a null pointer and
    // E_NOINTERFACE.
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        if (IsEqualIID(id, &IID_IUnknown) || (IsEqualIID(id, kInterfaceIds) || ...)) {
            AddRef();
            *r_object = static_cast<Interface*>(this);
            return S_OK;
        }
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The new count is read once, as it decides on the deletion and is also the answer; the
        // member can't be read again after the delete.
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Protected, so that outside code ends an object through Release and can't delete it or put it
    // on the stack.
    virtual ~QVGTextServiceObject() = default;

private:
    // The first reference belongs to whoever called new, and that caller must release it or pass
    // it on.
    std::atomic<ULONG> m_references { 1 };
};

// Hands out the font files of the path list its key names, one at a time.
class QVGFontFileEnumerator final
    : public QVGTextServiceObject<IDWriteFontFileEnumerator, &IID_IDWriteFontFileEnumerator> {
public:
    // Holds references to the list and the factory for its own lifetime, so it doesn't depend on
    // how long the caller keeps them.
    QVGFontFileEnumerator(QVProperListRef paths, IDWriteFactory* factory)
        : m_paths(QVValueRetain(paths)), m_factory(factory)
    {
        m_factory->AddRef();
    }
    // Begins before the first file, so the service has to call it once before asking for a file.
    // The index moves on only when a file reference was made; after a failure the position and the
    // current file are as before.
    HRESULT MoveNext(BOOL* r_has_current) override
    {
        if (m_index >= QVProperListGetLength(m_paths)) {
            *r_has_current = FALSE;
            return S_OK;
        }
        auto path = static_cast<QVStringRef>(QVProperListFetchElementAtIndex(m_paths, m_index));
        uint32_t length = QVStringGetLength(path);
        std::vector<WCHAR> units;
        try {
            // One unit more than the text, for the terminating zero that CreateFontFileReference
            // needs.
            units.resize(size_t(length) + 1);
        } catch (const std::bad_alloc&) {
            // Turned into a result code, because an exception must not travel through the text
            // service's calls.
            return E_OUTOFMEMORY;
        }
        QVStringGetChars(path, 0, length, units.data());
        units[length] = 0;
        IDWriteFontFile* file = nullptr;
        HRESULT result = m_factory->CreateFontFileReference(units.data(), nullptr, &file);
        if (SUCCEEDED(result)) {
            m_index++;
            // The file handed out before is let go, and the reference just created becomes the
            // enumerator's own.
            ReleaseAndClear(m_current);
            m_current = file;
            *r_has_current = TRUE;
        }
        return result;
    }
    // The caller gets a reference of its own. Before the first successful MoveNext there is no
    // file, and the answer is E_FAIL.
    HRESULT GetCurrentFontFile(IDWriteFontFile** r_file) override
    {
        if (m_current == nullptr) return E_FAIL;
        m_current->AddRef();
        *r_file = m_current;
        return S_OK;
    }

private:
    ~QVGFontFileEnumerator()
    {
        m_factory->Release();
        QVValueRelease(m_paths);
        ReleaseAndClear(m_current);
    }
    QVProperListRef m_paths;
    uint32_t m_index = 0;
    IDWriteFontFile* m_current = nullptr;
    IDWriteFactory* m_factory;
};

// The private collection's loader: its key holds a path list reference.
class QVGFontCollectionLoader final
    : public QVGTextServiceObject<IDWriteFontCollectionLoader, &IID_IDWriteFontCollectionLoader> {
public:
    // The key is the address of a list reference, as RebuildFontCollection passes it, so its size
    // must be that of one pointer. The enumerator retains the list, and its first reference goes
    // to the caller.
    HRESULT CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key, UINT32 key_size,
                                    IDWriteFontFileEnumerator** r_enumerator) override
    {
        if (key == nullptr || key_size != sizeof(QVProperListRef)) return E_INVALIDARG;
        QVProperListRef paths = *static_cast<const QVProperListRef*>(key);
        auto enumerator = new (std::nothrow) QVGFontFileEnumerator(paths, factory);
        if (enumerator == nullptr) return E_OUTOFMEMORY;
        *r_enumerator = enumerator;
        return S_OK;
    }

private:
    ~QVGFontCollectionLoader() = default;
};

// The renderer of one draw: places every glyph from the pen, which carries
// over from run to run, and draws it on the canvas.
class QVGTextRenderer final
    : public QVGTextServiceObject<IDWriteTextRenderer, &IID_IDWritePixelSnapping, &IID_IDWriteTextRenderer> {
public:
    // The pen and the canvas are borrowed and must outlive the renderer. The paint is copied and
    // should come without a typeface, since the destructor releases whatever it finds there.
    QVGTextRenderer(float* pen, const QVGGlyphPaint& paint, QVGTextCanvas* canvas,
                    bool right_to_left, float x, float y)
        : m_pen(pen), m_paint(paint), m_canvas(canvas), m_right_to_left(right_to_left),
          m_direction(right_to_left ? -1.0f : 1.0f), m_x(x), m_y(y)
    {
    }
    // Snapping is turned off so that the layout keeps fractional positions.
    HRESULT IsPixelSnappingDisabled(void*, BOOL* r_disabled) override
    {
        *r_disabled = TRUE;
        return S_OK;
    }
    HRESULT GetCurrentTransform(void* client, DWRITE_MATRIX* r_transform) override
    {
        // The client pointer is the canvas given to the layout's Draw; a call with any other
        // client would make this cast wrong.
        QVGAffineTransform t = static_cast<QVGTextCanvas*>(client)->GetDeviceTransform();
        *r_transform = { t.a, t.b, t.c, t.d, t.tx, t.ty };
        return S_OK;
    }
    HRESULT GetPixelsPerDip(void* client, FLOAT* r_pixels_per_dip) override
    {
        // The scale as the root mean square of the matrix's two axes: a uniform scale of 2 gives
        // sqrt(8 / 2) = 2, and a pure rotation gives 1.
        QVGAffineTransform t = static_cast<QVGTextCanvas*>(client)->GetDeviceTransform();
        *r_pixels_per_dip = std::sqrt((t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) / 2);
        return S_OK;
    }
    // Each run drawn from now on is also copied into the record.
    void RecordInto(ShapedText* record) { m_record = record; }

    // Called by the layout on a first draw and directly when a kept shape is drawn again. The
    // baseline origin it is given is ignored: positions come from the pen and the start point
    // alone.
    HRESULT DrawGlyphRun(void*, FLOAT, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                         const DWRITE_GLYPH_RUN_DESCRIPTION*, IUnknown*) override
    {
        if (m_record != nullptr) {
            HRESULT recorded = Record(run);
            // Stopping here makes the layout's Draw fail, and the incomplete record is then not
            // kept.
            if (FAILED(recorded)) return recorded;
        }
        HRESULT result = SetupGlyphPaint(run);
        if (FAILED(result)) return result;
        // Must follow SetupGlyphPaint, which turns subpixel on for each run. Subpixel coverage
        // differs by colour channel and needs an opaque background to blend with.
        if (!m_canvas->IsLayerOpaque()) m_paint.subpixel = false;
        m_paint.anti_alias = true;
        try {
            m_placements.resize(run->glyphCount);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        for (UINT32 i = 0; i < run->glyphCount; i++) {
            // A glyph is placed by its left edge, so right to left the pen moves before the glyph
            // and left to right after it. With advances 10 and 20 and the pen at 30, right to left
            // places glyphs at 20 and 0; left to right from 0, they go to 0 and 10.
            if (m_right_to_left) *m_pen += run->glyphAdvances[i] * m_direction;
            float x = m_x + *m_pen, y = m_y;
            if (run->glyphOffsets != nullptr) {
                // The offset along the line follows the reading direction, so its sign flips for
                // right-to-left text.
                x += m_direction * run->glyphOffsets[i].advanceOffset;
                y += run->glyphOffsets[i].ascenderOffset;
            }
            if (!m_right_to_left) *m_pen += run->glyphAdvances[i] * m_direction;
            m_placements[i] = { run->glyphIndices[i], x, y };
        }
        m_canvas->DrawGlyphs(m_paint, m_placements.data(), run->glyphCount);
        return S_OK;
    }
    HRESULT DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override
    {
        // Success without drawing, as a failure would end the layout's whole draw. The next two
        // methods do the same.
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

private:
    // Gives back the reference SetupGlyphPaint took on the last run's face.
    ~QVGTextRenderer() { ReleaseAndClear(m_paint.typeface); }

    HRESULT Record(const DWRITE_GLYPH_RUN* run)
    {
        try {
            ShapedGlyphRun copy;
            copy.em_size = run->fontEmSize;
            copy.bidi_level = run->bidiLevel;
            // The run's arrays belong to the layout and are promised only for this call, so they
            // are copied.
            copy.glyphs.assign(run->glyphIndices, run->glyphIndices + run->glyphCount);
            copy.advances.assign(run->glyphAdvances, run->glyphAdvances + run->glyphCount);
            // Left empty when the run has none; a redraw turns the empty list back into a null
            // pointer.
            if (run->glyphOffsets != nullptr)
                copy.offsets.assign(run->glyphOffsets, run->glyphOffsets + run->glyphCount);
            m_record->runs.push_back(std::move(copy));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The reference is taken after the run is safely in the record. If an allocation fails
        // earlier, the copy's face is still null and nothing needs releasing.
        run->fontFace->AddRef();
        m_record->runs.back().face = run->fontFace;
        return S_OK;
    }

    // The run's face becomes the paint's typeface, found as a font of the
    // private collection or else of the system's.
    HRESULT SetupGlyphPaint(const DWRITE_GLYPH_RUN* run)
    {
        IDWriteFont* font = nullptr;
        // Starts as a failure so that the system lookup also runs when there is no private
        // collection.
        HRESULT result = E_FAIL;
        if (s_private_collection != nullptr)
            result = s_private_collection->GetFontFromFontFace(run->fontFace, &font);
        if (FAILED(result)) {
            IDWriteFontCollection* system = nullptr;
            result = s_factory->GetSystemFontCollection(&system, FALSE);
            if (FAILED(result)) return result;
            result = system->GetFontFromFontFace(run->fontFace, &font);
            system->Release();
            if (FAILED(result)) return result;
        }
        IDWriteFontFamily* family = nullptr;
        // The family is asked for just to see that the font has one; a run whose font has none
        // isn't drawn.
        result = font->GetFontFamily(&family);
        font->Release();
        if (FAILED(result)) return result;
        family->Release();
        // The new reference comes before the old one is dropped, as consecutive runs often share a
        // face and it must not reach zero in between.
        run->fontFace->AddRef();
        ReleaseAndClear(m_paint.typeface);
        m_paint.typeface = run->fontFace;
        m_paint.subpixel = true;
        m_paint.embedded_bitmaps = true;
        m_paint.text_size = run->fontEmSize;
        return S_OK;
    }

    // Points at the caller's variable, so the position carries over between calls without the
    // renderer handing it back.
    float* m_pen;
    QVGGlyphPaint m_paint;
    std::vector<QVGGlyphPlacement> m_placements;
    QVGTextCanvas* m_canvas;
    bool m_right_to_left;
    float m_direction;
    float m_x;
    float m_y;
    // Null unless a first draw is being recorded. The record belongs to the caller.
    ShapedText* m_record = nullptr;
};

// Replaces the private list and collection with those built from the list;
// false (nothing changed) when the collection cannot be built.
bool RebuildFontCollection(QVProperListRef list)
{
    // The new collection is built before anything old is released, which is what leaves the
    // current fonts working on failure.
    IDWriteFontCollection* collection = nullptr;
    if (FAILED(s_factory->CreateCustomFontCollection(s_loader, &list, sizeof list, &collection)))
        return false;
    QVValueRelease(s_private_fonts);
    // Retained separately, since the callers release their own reference to the list afterwards.
    s_private_fonts = QVValueRetain(list);
    ReleaseAndClear(s_private_collection);
    s_private_collection = collection;
    // The same face name may now lead to another font, so shapes made under the old collection
    // can't be used.
    FlushShapes();
    return true;
}

// Needs the private list to exist; both callers test that first.
bool FindFontFile(QVStringRef path, uint32_t& r_index)
{
    return QVProperListFirstIndexOfElement(s_private_fonts, path, 0, &r_index);
}

// Takes the en-us name, or the first one the family has. On success the caller owns the string and
// must release it.
bool FamilyName(IDWriteFontFamily* family, QVStringRef& r_name)
{
    IDWriteLocalizedStrings* names = nullptr;
    if (FAILED(family->GetFamilyNames(&names))) return false;
    UINT32 index = 0, length = 0;
    BOOL exists = FALSE;
    bool made = false;
    if (SUCCEEDED(names->FindLocaleName(kLocale, &index, &exists))) {
        // The lookup succeeds even when the locale is missing and reports that through exists,
        // with an index that can't be used.
        if (!exists) index = 0;
        std::vector<WCHAR> buffer;
        if (SUCCEEDED(names->GetStringLength(index, &length))) {
            // The reported length leaves out the terminating zero, but GetString writes it and
            // needs the room.
            buffer.resize(size_t(length) + 1);
            made = SUCCEEDED(names->GetString(index, buffer.data(), length + 1))
                && QVStringCreateWithChars(buffer.data(), length, &r_name);
        }
    }
    names->Release();
    return made;
}

// Stops at the first family it can't name and leaves the earlier names in the list, so on failure
// the caller has to discard the list.
bool AppendFamilyNames(IDWriteFontCollection* collection, QVProperListRef list)
{
    for (UINT32 i = 0; i < collection->GetFontFamilyCount(); i++) {
        IDWriteFontFamily* family = nullptr;
        if (FAILED(collection->GetFontFamily(i, &family))) return false;
        QVStringRef name = nullptr;
        bool named = FamilyName(family, name);
        family->Release();
        if (!named) return false;
        bool pushed = QVProperListPushElementOntoBack(list, name);
        // Released whether or not the push worked; the list keeps the name through its own hold on
        // it.
        QVValueRelease(name);
        if (!pushed) return false;
    }
    return true;
}

// On success the caller owns the layout. The text length is given in bytes and halved for the
// service.
bool CreateLayout(const QVChar* text, uint32_t byte_length, const QVGFont& font,
                  IDWriteTextLayout*& r_layout)
{
    IDWriteTextFormat* format = nullptr;
    if (!QVGPlatformTextCreateFormat(font, format)) return false;
    // With no limit on width or height the service doesn't wrap the text, and the measured size is
    // the text's own.
    float infinity = std::numeric_limits<float>::infinity();
    HRESULT result = s_factory->CreateTextLayout(reinterpret_cast<const WCHAR*>(text),
                                                 byte_length / 2, format, infinity, infinity,
                                                 &r_layout);
    format->Release();
    return SUCCEEDED(result);
}

}  // namespace

// Lends the factory without adding a reference. It is null before initialising, after finalising
// and when the service couldn't be started.
IDWriteFactory* QVGPlatformTextGetFactory()
{
    return s_factory;
}

void QVGPlatformTextInitialize()
{
    // A second call while running changes nothing, so the loader is registered once.
    if (s_factory != nullptr) return;
    IUnknown* factory = nullptr;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &IID_IDWriteFactory, &factory)))
        return;
    s_factory = static_cast<IDWriteFactory*>(factory);
    s_loader = new QVGFontCollectionLoader();
    // If registration fails the private list stays null: adding and removing files is refused,
    // while system fonts go on working.
    if (SUCCEEDED(s_factory->RegisterFontCollectionLoader(s_loader)))
        s_private_fonts = QVValueRetain(kQVEmptyProperList);
}

void QVGPlatformTextFlushShapes()
{
    FlushShapes();
}

// The order matters: the collection goes before the loader that built it, and the loader is
// unregistered while the factory still exists. With every pointer null again, initialising can
// start afresh.
void QVGPlatformTextFinalize()
{
    FlushShapes();
    QVValueRelease(s_private_fonts);
    s_private_fonts = nullptr;
    ReleaseAndClear(s_private_collection);
    if (s_loader != nullptr && s_factory != nullptr)
        s_factory->UnregisterFontCollectionLoader(s_loader);
    ReleaseAndClear(s_loader);
    ReleaseAndClear(s_factory);
}

bool QVGPlatformTextAddFontFile(QVStringRef path)
{
    if (s_factory == nullptr || s_private_fonts == nullptr) return false;
    uint32_t index = 0;
    // A file already listed counts as added, without rebuilding the collection.
    if (FindFontFile(path, index)) return true;
    QVProperListRef copy = nullptr;
    if (!QVProperListMutableCopy(s_private_fonts, &copy)) return false;
    // The change is made on a copy, which replaces the list only when a collection could be built
    // from it, so a file the service refuses leaves list and collection as they were.
    bool done = QVProperListPushElementOntoBack(copy, path) && RebuildFontCollection(copy);
    QVValueRelease(copy);
    return done;
}

bool QVGPlatformTextRemoveFontFile(QVStringRef path)
{
    if (s_factory == nullptr || s_private_fonts == nullptr) return false;
    uint32_t index = 0;
    // A file that isn't listed counts as removed.
    if (!FindFontFile(path, index)) return true;
    QVProperListRef copy = nullptr;
    if (!QVProperListMutableCopy(s_private_fonts, &copy)) return false;
    bool done = QVProperListRemoveElement(copy, index) && RebuildFontCollection(copy);
    QVValueRelease(copy);
    return done;
}

// Lends the current list. A later add or remove replaces it and drops this reference, so a caller
// that keeps it must retain it.
QVProperListRef QVGPlatformTextGetFontFiles()
{
    return s_private_fonts;
}

// System families come first, then the private ones, and a name in both appears twice. The result
// is set on success alone, and the caller then owns the list.
bool QVGPlatformTextListFontFamilies(QVProperListRef& r_families)
{
    if (s_factory == nullptr) return false;
    QVProperListRef list = nullptr;
    if (!QVProperListCreateMutable(&list)) return false;
    IDWriteFontCollection* system = nullptr;
    bool listed = SUCCEEDED(s_factory->GetSystemFontCollection(&system, FALSE));
    if (listed) {
        listed = AppendFamilyNames(system, list);
        system->Release();
    }
    if (listed && s_private_collection != nullptr)
        listed = AppendFamilyNames(s_private_collection, list);
    if (!listed) {
        QVValueRelease(list);
        return false;
    }
    r_families = list;
    return true;
}

bool QVGPlatformTextCreateFormat(const QVGFont& font, IDWriteTextFormat*& r_format)
{
    if (s_factory == nullptr) return false;
    LOGFONTW logical {};
    if (GetObjectW(font.handle, sizeof logical, &logical) == 0) return false;
    logical.lfFaceName[LF_FACESIZE - 1] = 0;
    // A font that does not care about its weight gets the normal one.
    auto weight = logical.lfWeight == FW_DONTCARE ? DWRITE_FONT_WEIGHT_NORMAL
                                                  : DWRITE_FONT_WEIGHT(logical.lfWeight);
    // Italic wins when both are set. A positive orientation is read as a request for an oblique
    // face, not as an angle.
    DWRITE_FONT_STYLE style = logical.lfItalic != 0 ? DWRITE_FONT_STYLE_ITALIC
        : logical.lfOrientation > 0                 ? DWRITE_FONT_STYLE_OBLIQUE
                                                    : DWRITE_FONT_STYLE_NORMAL;
    float size = float(font.size);
    if (s_private_collection != nullptr) {
        UINT32 index = 0;
        BOOL exists = FALSE;
        // The search also succeeds for a family that isn't there, so exists must be tested too. If
        // any of the three conditions fails, the system collection below is tried.
        if (SUCCEEDED(s_private_collection->FindFamilyName(logical.lfFaceName, &index, &exists))
            && exists
            && SUCCEEDED(s_factory->CreateTextFormat(logical.lfFaceName, s_private_collection,
                                                     weight, style, DWRITE_FONT_STRETCH_NORMAL,
                                                     size, kLocale, &r_format)))
            return true;
    }
    // A null collection means the system's.
    return SUCCEEDED(s_factory->CreateTextFormat(logical.lfFaceName, nullptr, weight, style,
                                                 DWRITE_FONT_STRETCH_NORMAL, size, kLocale,
                                                 &r_format));
}

bool QVGPlatformTextGetFontMetrics(const QVGFont& font, QVGFontMetrics& r_metrics)
{
    // The line of a single space carries the font's own line metrics.
    const QVChar space = ' ';
    IDWriteTextLayout* layout = nullptr;
    if (!CreateLayout(&space, sizeof space, font, layout)) return false;
    DWRITE_LINE_METRICS line {};
    UINT32 lines = 0;
    // Room for one line is enough for a single space.
    bool measured = SUCCEEDED(layout->GetLineMetrics(&line, 1, &lines));
    layout->Release();
    if (!measured) return false;
    r_metrics = { line.baseline, line.height - line.baseline, 0 };
    return true;
}

// Looks in the private collection first, in the same order as the formats are made, so a private
// family is found without opening the system's.
bool QVGPlatformTextHasFontFamily(const QVChar* family)
{
    if (s_factory == nullptr || family == nullptr) return false;
    auto name = reinterpret_cast<const WCHAR*>(family);
    UINT32 index = 0;
    BOOL exists = FALSE;
    if (s_private_collection != nullptr
        && SUCCEEDED(s_private_collection->FindFamilyName(name, &index, &exists)) && exists)
        return true;
    IDWriteFontCollection* system = nullptr;
    if (FAILED(s_factory->GetSystemFontCollection(&system, FALSE))) return false;
    bool found = SUCCEEDED(system->FindFamilyName(name, &index, &exists)) && exists;
    system->Release();
    return found;
}

// Shapes a text on its first draw and records the runs; later draws with the same key go to the
// renderer without a layout. Both ways use the same DrawGlyphRun and starting pen, so they place
// glyphs alike.
void QVGTextCanvasDrawPlatformText(QVGTextCanvas* canvas, const QVChar* text,
                                   uint32_t byte_length, float x, float y, const QVGFont& font,
                                   bool right_to_left)
{
    if (canvas == nullptr || !canvas->IsValid()) return;
    QVGGlyphPaint paint {};
    // Without a plain fill colour nothing is drawn.
    if (!canvas->GetFillColor(paint.color)) return;
    std::u16string key;
    const bool keyed = ShapeKey(text, byte_length, font, key);
    if (std::shared_ptr<const ShapedText> shape = keyed ? FindShape(key) : nullptr) {
        // Drawn before: its runs go to the renderer as the layout gave them.
        float pen = right_to_left ? shape->width : 0;
        auto renderer = new QVGTextRenderer(&pen, paint, canvas, right_to_left, x, y);
        for (const ShapedGlyphRun& shaped : shape->runs) {
            DWRITE_GLYPH_RUN run {};
            // Borrowed from the shape, which the shared pointer keeps alive until the loop is
            // done.
            run.fontFace = shaped.face;
            run.fontEmSize = shaped.em_size;
            run.glyphCount = UINT32(shaped.glyphs.size());
            run.glyphIndices = shaped.glyphs.data();
            run.glyphAdvances = shaped.advances.data();
            run.glyphOffsets = shaped.offsets.empty() ? nullptr : shaped.offsets.data();
            run.bidiLevel = shaped.bidi_level;
            if (FAILED(renderer->DrawGlyphRun(canvas, 0, 0, DWRITE_MEASURING_MODE_NATURAL, &run,
                                              nullptr, nullptr)))
                break;
        }
        // Gives back the reference from new, which ends the renderer and releases its typeface.
        renderer->Release();
        return;
    }
    IDWriteTextLayout* layout = nullptr;
    if (!CreateLayout(text, byte_length, font, layout)) return;
    DWRITE_TEXT_METRICS metrics {};
    auto record = std::make_shared<ShapedText>();
    bool measured = SUCCEEDED(layout->GetMetrics(&metrics));
    record->width = measured ? metrics.width : 0;
    float pen = right_to_left ? record->width : 0;
    auto renderer = new QVGTextRenderer(&pen, paint, canvas, right_to_left, x, y);
    // Recorded only with a known width, since a right-to-left redraw starts its pen from it.
    if (keyed && measured) renderer->RecordInto(record.get());
    // The canvas goes along as the client pointer, which the renderer's transform methods cast
    // back.
    bool drawn = SUCCEEDED(layout->Draw(canvas, renderer, 0, 0));
    renderer->Release();
    layout->Release();
    // A draw that stopped halfway has a partial record, and keeping it would repeat the gap on
    // each later draw.
    if (keyed && measured && drawn) KeepShape(std::move(key), std::move(record));
}

// Counts trailing white space, unlike the width used for drawing, so a space typed at the end
// widens the result. The context and transform have no effect, and a failure gives 0.
float QVGContextMeasurePlatformTextWidth(QVGContext*, const QVChar* text, uint32_t byte_length,
                                         const QVGFont& font, const QVGAffineTransform&)
{
    IDWriteTextLayout* layout = nullptr;
    if (!CreateLayout(text, byte_length, font, layout)) return 0;
    DWRITE_TEXT_METRICS metrics {};
    float width = SUCCEEDED(layout->GetMetrics(&metrics)) ? metrics.widthIncludingTrailingWhitespace
                                                          : 0;
    layout->Release();
    return width;
}

bool QVGContextMeasurePlatformTextImageBounds(QVGContext*, const QVChar* text,
                                              uint32_t byte_length, const QVGFont& font,
                                              QVGRectangle& r_bounds)
{
    IDWriteTextLayout* layout = nullptr;
    if (!CreateLayout(text, byte_length, font, layout)) return false;
    DWRITE_TEXT_METRICS metrics {};
    DWRITE_LINE_METRICS line {};
    UINT32 lines = 0;
    bool measured = SUCCEEDED(layout->GetMetrics(&metrics))
        && SUCCEEDED(layout->GetLineMetrics(&line, 1, &lines));
    layout->Release();
    if (!measured) return false;
    // Measured from the baseline, so the top is negative: a baseline of 16 in a text 20 high gives
    // a top of -16 and leaves 4 below. The result is untouched when measuring fails.
    r_bounds = { metrics.left, -line.baseline, metrics.width, metrics.height };
    return true;
}
