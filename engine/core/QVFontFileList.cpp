// The font files scripts made available: each path with its scope and the
// handle the screen gave for it, newest first. A change makes every font's
// platform record again and has the open stacks lay their text out anew.

#include "QVFont.h"

#include "QVLayerServices.h"
#include "QVScreen.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

struct LoadedFontFile {
    LoadedFontFile* next;
    QVStringRef path;
    bool globally;
    void* handle;
};

LoadedFontFile* s_files = nullptr;

LoadedFontFile** LinkOf(QVStringRef path)
{
    LoadedFontFile** link = &s_files;
    while (*link != nullptr && !QVStringIsEqualTo((*link)->path, path, kQVStringCompareCaseless))
        link = &(*link)->next;
    return link;
}

void FontsChanged()
{
    QVFontRecomputeAll();
    auto recompute = QVObjectTreeServicesGet().recompute_open_stack_fonts;
    if (recompute != nullptr) recompute();
}

// Takes the entry out of the list and frees it.
void Drop(LoadedFontFile** link)
{
    LoadedFontFile* file = *link;
    *link = file->next;
    QVValueRelease(file->path);
    delete file;
}

// Has the screen unload the entry's file; on success the entry goes and
// the fonts are made again. False, the entry kept, when the screen refuses.
bool Unload(LoadedFontFile** link)
{
    LoadedFontFile* file = *link;
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || !screen->UnloadFontFile(file->path, file->globally, file->handle))
        return false;
    Drop(link);
    FontsChanged();
    return true;
}

} // namespace

bool QVFontLoadFontFile(QVStringRef path, bool globally)
{
    LoadedFontFile** link = LinkOf(path);
    if (*link != nullptr) {
        if ((*link)->globally == globally) return true;
        if (!Unload(link)) return false;
    }
    QVScreen* screen = QVScreenGet();
    void* handle = nullptr;
    if (screen == nullptr || !screen->LoadFontFile(path, globally, handle)) return false;
    auto* file = new (std::nothrow)
        LoadedFontFile { s_files, static_cast<QVStringRef>(QVValueRetain(path)), globally, handle };
    if (file == nullptr) {
        screen->UnloadFontFile(path, globally, handle);
        return false;
    }
    s_files = file;
    FontsChanged();
    return true;
}

bool QVFontUnloadFontFile(QVStringRef path)
{
    LoadedFontFile** link = LinkOf(path);
    return *link == nullptr || Unload(link);
}

bool QVFontListLoadedFontFiles(uint32_t& r_count, QVStringRef*& r_paths)
{
    r_count = 0;
    r_paths = nullptr;
    uint32_t count = 0;
    for (LoadedFontFile* file = s_files; file != nullptr; file = file->next)
        count++;
    if (count == 0) return true;
    if (!QVMemoryNewArray(count, sizeof(QVStringRef), reinterpret_cast<void**>(&r_paths)))
        return false;
    for (LoadedFontFile* file = s_files; file != nullptr; file = file->next)
        r_paths[r_count++] = static_cast<QVStringRef>(QVValueRetain(file->path));
    return true;
}

void QVFontFinalize()
{
    // An entry the screen will not unload goes all the same: shut-down must
    // get through the list.
    while (s_files != nullptr)
        if (!Unload(&s_files)) Drop(&s_files);
}
