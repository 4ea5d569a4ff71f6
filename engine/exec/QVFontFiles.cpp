// Font files: the registry of loaded paths, each with its scope and the
// handle the screen gave for it.

#include "QVFontFiles.h"

#include "QVExecContext.h"

#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <vector>

namespace {

struct LoadedFont {
    QVStringRef path;
    bool globally;
    void* handle;
};

std::vector<LoadedFont>& Registry()
{
    static std::vector<LoadedFont> s_fonts;
    return s_fonts;
}

LoadedFont* Find(QVStringRef path)
{
    for (LoadedFont& font : Registry())
        if (QVStringIsEqualTo(font.path, path, kQVStringCompareExact)) return &font;
    return nullptr;
}

// Unloads a registered font and drops it from the registry; false when the
// screen refuses.
bool Unload(LoadedFont& font)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || !screen->UnloadFontFile(font.path, font.globally, font.handle))
        return false;
    QVValueRelease(font.path);
    std::vector<LoadedFont>& fonts = Registry();
    fonts.erase(fonts.begin() + (&font - fonts.data()));
    return true;
}

bool Start(QVStringRef path, bool globally)
{
    if (LoadedFont* loaded = Find(path)) {
        if (loaded->globally == globally) return true;
        if (!Unload(*loaded)) return false;
    }
    QVScreen* screen = QVScreenGet();
    void* handle = nullptr;
    if (screen == nullptr || !screen->LoadFontFile(path, globally, handle)) return false;
    Registry().push_back({ static_cast<QVStringRef>(QVValueRetain(path)), globally, handle });
    return true;
}

} // namespace

void QVEngineStartUsingFont(QVExecContext& context, QVStringRef path, bool globally)
{
    QVStringRef resolved = nullptr;
    bool done = QVServicesResolvePath(path, resolved) && Start(resolved, globally);
    QVValueRelease(resolved);
    if (done)
        context.ClearResult();
    else
        context.SetResultToCString("can't load font file");
}

void QVEngineStopUsingFont(QVExecContext& context, QVStringRef path)
{
    QVStringRef resolved = nullptr;
    bool done = QVServicesResolvePath(path, resolved);
    if (done) {
        LoadedFont* loaded = Find(resolved);
        done = loaded == nullptr || Unload(*loaded);
    }
    QVValueRelease(resolved);
    if (done)
        context.ClearResult();
    else
        context.SetResultToCString("can't unload font file");
}

bool QVEngineListFontFilesInUse(uint32_t& r_count, QVStringRef*& r_paths)
{
    r_count = 0;
    r_paths = nullptr;
    const std::vector<LoadedFont>& fonts = Registry();
    if (fonts.empty()) return true;
    if (!QVMemoryNewArray(
            static_cast<uint32_t>(fonts.size()), sizeof(QVStringRef), reinterpret_cast<void**>(&r_paths)))
        return false;
    for (const LoadedFont& font : fonts)
        r_paths[r_count++] = static_cast<QVStringRef>(QVValueRetain(font.path));
    return true;
}
