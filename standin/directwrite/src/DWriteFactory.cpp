// The factory of the text stand-in: the system collection (built once),
// custom collections through registered loaders, font file references, text
// formats, layouts and glyph-run analyses.

#include "DWriteInternal.h"
#include "QVDWriteTesting.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <mutex>
#include <sys/stat.h>

namespace qvdwrite {

namespace {

// Atomic because a test may flip it from another thread than the one creating factories. It stays
// set until it is cleared, so each later creation fails too.
std::atomic<bool> s_fail_factory_creation { false };
// Counts the custom collections that were built to the end. An attempt that fails in the loader,
// the enumerator or a font file leaves it unchanged.
std::atomic<UINT32> s_custom_collection_builds { 0 };

// Holds one reference on the system collection and one on each registered loader, and gives them
// back when the last reference to the factory goes.
class Factory final : public Counted<IDWriteFactory> {
public:
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown) || IsEqualIID(id, &IID_IDWriteFactory),
                      r_object);
    }

    // Built on the first call and kept, so later calls return the same object and see no fonts
    // installed since. The flag asking for a check for updates is ignored.
    HRESULT GetSystemFontCollection(IDWriteFontCollection** r_collection, BOOL) override
    {
        if (r_collection == nullptr) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_system == nullptr) m_system = MakeCollection(ListSystemFonts());
        // The factory keeps its own reference in m_system; this one belongs to the caller.
        m_system->AddRef();
        *r_collection = m_system;
        return S_OK;
    }

    // Lets the loader turn the key into an enumerator, reads each file it yields and groups the
    // faces into a new collection. One unreadable file fails the whole build, and r_collection is
    // written only on success. An enumerator without files gives an empty collection and S_OK.
    HRESULT CreateCustomFontCollection(IDWriteFontCollectionLoader* loader, const void* key,
                                       UINT32 key_size,
                                       IDWriteFontCollection** r_collection) override
    {
        if (loader == nullptr || r_collection == nullptr) return E_INVALIDARG;
        {
            // The lock covers only the lookup. The loader is handed this factory and may call back
            // into it, and std::mutex is not recursive, so holding it across
            // CreateEnumeratorFromKey could deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (std::find(m_loaders.begin(), m_loaders.end(), loader) == m_loaders.end())
                return E_INVALIDARG;
        }
        IDWriteFontFileEnumerator* enumerator = nullptr;
        HRESULT result = loader->CreateEnumeratorFromKey(this, key, key_size, &enumerator);
        if (FAILED(result)) return result;
        // A new set of fonts: files read before may have been replaced since.
        CheckFaceFilesAgain();
        std::vector<FontEntry> fonts;
        // The enumerator starts before its first file, so MoveNext comes before each
        // GetCurrentFontFile. Running out of files leaves result a success, which is how the check
        // after the loop tells the end from an error.
        for (;;) {
            BOOL has_current = FALSE;
            result = enumerator->MoveNext(&has_current);
            if (FAILED(result) || !has_current) break;
            IDWriteFontFile* file = nullptr;
            result = enumerator->GetCurrentFontFile(&file);
            if (FAILED(result)) break;
            // The path points into the file object, so it has to be used before the release below.
            // A file object not made by MakeFontFile has no path here and ends the build with
            // DWRITE_E_FILEFORMAT.
            const std::string* path = FontFilePath(file);
            bool read = path != nullptr && ReadFontFile(*path, fonts);
            file->Release();
            if (!read) {
                result = DWRITE_E_FILEFORMAT;
                break;
            }
        }
        enumerator->Release();
        if (FAILED(result)) return result;
        s_custom_collection_builds++;
        *r_collection = MakeCollection(std::move(fonts));
        return S_OK;
    }

    // Loaders are told apart by pointer. A second registration is refused, so the list holds each
    // loader once and a single unregistration removes it.
    HRESULT RegisterFontCollectionLoader(IDWriteFontCollectionLoader* loader) override
    {
        if (loader == nullptr) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_loaders.begin(), m_loaders.end(), loader) != m_loaders.end())
            return DWRITE_E_ALREADYREGISTERED;
        loader->AddRef();
        m_loaders.push_back(loader);
        return S_OK;
    }

    // A null loader needs no check of its own: null is never registered, so the search fails and
    // gives E_INVALIDARG.
    HRESULT UnregisterFontCollectionLoader(IDWriteFontCollectionLoader* loader) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = std::find(m_loaders.begin(), m_loaders.end(), loader);
        if (found == m_loaders.end()) return E_INVALIDARG;
        m_loaders.erase(found);
        loader->Release();
        return S_OK;
    }

    // Checks only that the path names a regular file, so a directory gives DWRITE_E_FILENOTFOUND.
    // Whether the content is a font shows later, when a collection reads it. The file time is
    // ignored.
    HRESULT CreateFontFileReference(const WCHAR* path, const FILETIME*,
                                    IDWriteFontFile** r_file) override
    {
        if (path == nullptr || r_file == nullptr) return E_INVALIDARG;
        std::string native = Utf8FromUtf16(path);
        struct stat status {};
        if (stat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return DWRITE_E_FILENOTFOUND;
        *r_file = MakeFontFile(native);
        return S_OK;
    }

    // Picks one font for the family, weight and style, trying in order a synthetic face, the
    // choice remembered by the collection, the collection's own family, and last fontconfig's
    // substitute. The stretch and locale arguments are ignored.
    HRESULT CreateTextFormat(const WCHAR* family_name, IDWriteFontCollection* collection,
                             DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                             DWRITE_FONT_STRETCH, FLOAT size, const WCHAR*,
                             IDWriteTextFormat** r_format) override
    {
        // Written as a negated comparison so that a NaN size is refused along with zero and
        // negative ones.
        if (family_name == nullptr || r_format == nullptr || !(size > 0)) return E_INVALIDARG;
        // A test's synthetic face comes before every collection.
        std::shared_ptr<FaceData> synthetic
            = HasSyntheticFaces() ? FindSyntheticFace(Utf8FromUtf16(family_name)) : nullptr;
        if (synthetic != nullptr) {
            // The entry takes over the requested weight and style, so a synthetic face counts as
            // an exact match for whatever was asked.
            FontEntry entry;
            entry.family = synthetic->path;
            entry.weight = weight;
            entry.style = style;
            entry.synthetic = synthetic;
            *r_format = MakeTextFormat(entry, collection, weight, style, size);
            return S_OK;
        }
        IDWriteFontCollection* searched = collection;
        if (searched == nullptr) {
            HRESULT result = GetSystemFontCollection(&searched, FALSE);
            if (FAILED(result)) return result;
        } else {
            // GetSystemFontCollection hands out a reference, so one is taken here as well. From
            // here on each way out releases searched exactly once, whichever branch ran.
            searched->AddRef();
        }
        // The size is left out of the key because it has no part in choosing the font; formats of
        // different sizes share one remembered choice.
        FontChoiceKey key { family_name, weight, style };
        FontEntry chosen;
        if (RecallFontChoice(searched, key, chosen)) {
            *r_format = MakeTextFormat(chosen, searched, weight, style, size);
            searched->Release();
            return S_OK;
        }
        bool found = false;
        UINT32 index = 0;
        BOOL exists = FALSE;
        IDWriteFontFamily* family = nullptr;
        if (SUCCEEDED(searched->FindFamilyName(family_name, &index, &exists)) && exists
            && SUCCEEDED(searched->GetFontFamily(index, &family))) {
            // Goes through the public interfaces instead of the internal entries, so the fonts are
            // rebuilt as entries here. A font that cannot be fetched or opened is left out and the
            // rest still compete.
            std::vector<FontEntry> fonts;
            for (UINT32 i = 0; i < family->GetFontCount(); i++) {
                IDWriteFont* font = nullptr;
                if (FAILED(family->GetFont(i, &font))) continue;
                IDWriteFontFace* face = nullptr;
                if (SUCCEEDED(font->CreateFontFace(&face))) {
                    std::shared_ptr<FaceData> data = FaceDataOf(face);
                    FontEntry entry;
                    entry.path = data->path;
                    entry.index = data->index;
                    entry.weight = font->GetWeight();
                    entry.style = font->GetStyle();
                    // Width is read from the opened face's tables, while weight and style come
                    // from the font object.
                    entry.stretch = StretchOf(*data);
                    fonts.push_back(entry);
                    face->Release();
                }
                font->Release();
            }
            family->Release();
            // The result points into the local vector, so it is copied into chosen before the
            // vector goes out of scope.
            if (const FontEntry* best = ChooseFont(fonts, weight, style)) {
                chosen = *best;
                found = true;
            }
        }
        // Also reached with a custom collection, so a family missing there can still end up as a
        // system font.
        if (!found) found = MatchSystemFont(Utf8FromUtf16(family_name), weight, style, chosen);
        if (!found) {
            searched->Release();
            return DWRITE_E_NOFONT;
        }
        // Substitutes are remembered too, which saves the fontconfig match next time. A failed
        // search is not remembered and runs again.
        RememberFontChoice(searched, std::move(key), chosen);
        *r_format = MakeTextFormat(chosen, searched, weight, style, size);
        searched->Release();
        return S_OK;
    }

    HRESULT CreateTextLayout(const WCHAR* string, UINT32 length, IDWriteTextFormat* format,
                             FLOAT max_width, FLOAT max_height,
                             IDWriteTextLayout** r_layout) override
    {
        return MakeTextLayout(string, length, format, max_width, max_height, r_layout);
    }

    HRESULT CreateGlyphRunAnalysis(const DWRITE_GLYPH_RUN* glyph_run, FLOAT pixels_per_dip,
                                   const DWRITE_MATRIX* transform,
                                   DWRITE_RENDERING_MODE rendering_mode, DWRITE_MEASURING_MODE,
                                   FLOAT baseline_origin_x, FLOAT baseline_origin_y,
                                   IDWriteGlyphRunAnalysis** r_analysis) override
    {
        return MakeGlyphRunAnalysis(glyph_run, pixels_per_dip, transform, rendering_mode,
                                    baseline_origin_x, baseline_origin_y, r_analysis);
    }

private:
    // Private, so a factory goes away only through Release and cannot be deleted directly or put
    // on the stack.
    ~Factory() override
    {
        if (m_system != nullptr) m_system->Release();
        for (IDWriteFontCollectionLoader* loader : m_loaders) loader->Release();
    }

    // The width class of a face from its OS/2 table; normal without one.
    static DWRITE_FONT_STRETCH StretchOf(const FaceData& face)
    {
        auto os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face.ft_face, FT_SFNT_OS2));
        return os2 != nullptr && os2->usWidthClass > 0 ? DWRITE_FONT_STRETCH(os2->usWidthClass)
                                                       : DWRITE_FONT_STRETCH_NORMAL;
    }

    // Guards m_system and m_loaders.
    std::mutex m_mutex;
    IDWriteFontCollection* m_system = nullptr;
    std::vector<IDWriteFontCollectionLoader*> m_loaders;
};

}  // namespace

}  // namespace qvdwrite

HRESULT WINAPI DWriteCreateFactory(DWRITE_FACTORY_TYPE, REFIID interface_id, IUnknown** r_factory)
{
    if (r_factory == nullptr) return E_POINTER;
    *r_factory = nullptr;
    if (qvdwrite::s_fail_factory_creation) return E_FAIL;
    auto factory = new qvdwrite::Factory();
    // The query adds the caller's reference and the release below drops the one from construction.
    // If the interface is not supported, that release is the last one and destroys the factory.
    HRESULT result = factory->QueryInterface(interface_id, reinterpret_cast<void**>(r_factory));
    factory->Release();
    return result;
}

void QVDWriteTestingFailFactoryCreation(bool fail)
{
    qvdwrite::s_fail_factory_creation = fail;
}

UINT32 QVDWriteTestingGetCustomCollectionBuildCount()
{
    return qvdwrite::s_custom_collection_builds;
}
