// Binding the kit's library, initialising the kit once a process, shutting
// it down, and the runtime use count that decides when to bind again.
#include "QVCefBrowser.h"
#include "QVCefEntryPoints.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// Set by QVCefLibraryLoad once every entry point is found. QVCefLibraryBindEntries leaves it
// alone, so after that call by itself QVCefGetLibraryFolder, and with it QVCefInitialize, returns
// false.
void* g_library = nullptr;
// Runs parallel to kQVCefEntryPointNames: the address at an index belongs to the name at the same
// index. FillKit copies these into the typed slots of g_kit.
void* g_entries[kQVCefEntryPointCount];
QVCefKit g_kit;
std::string g_program_folder;
// Stays true from a successful start until QVCefShutdown, whereas g_ready already falls when the
// last use is released.
bool g_kit_initialised = false;
bool g_ready = false;
uint32_t g_uses = 0;
// The kit's temporary cache folder. A text here means that a folder exists which still has to be
// deleted.
std::string g_scoped_directory;
bool g_dpi_aware = false;

// Gives null for a name that is not in the table, and Fill then stores that null in the slot.
void* Entry(const char* name)
{
    for (int index = 0; index < kQVCefEntryPointCount; ++index)
        if (std::strcmp(kQVCefEntryPointNames[index], name) == 0)
            return g_entries[index];
    return nullptr;
}

// The cast takes its type from the slot, so the compiler cannot notice a name that belongs to
// another function; slot and name have to be kept matching by hand.
template <typename T> void Fill(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(Entry(name));
}

std::string ProgramFolder()
{
    if (!g_program_folder.empty())
        return g_program_folder;
    char path[PATH_MAX];
    // readlink writes no terminating zero, hence the byte held back here and the zero set below.
    // "/opt/app/run" has its last slash at 8 and gives "/opt/app"; an unreadable link gives the
    // current folder.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = 0;
    std::string text(path);
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

// Joins a folder and a name as the kit's settings take paths.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    // "/a" and "locales" give "/a/locales", and "/a/" gives the same. An empty name returns the
    // folder as it is, with no slash added.
    if (folder.back() == '/' || name.empty())
        return folder + name;
    return folder + "/" + name;
}

// The application object: it only hears of child processes being started.
struct App {
    // The kit's record comes first in both holders, so that From can cast the kit's pointer to the
    // holder and read self behind it.
    struct Holder {
        cef_app_t app;
        App* self;
    } app;
    struct ProcessHolder {
        cef_browser_process_handler_t handler;
        App* self;
    } process;
    // One count serves both interfaces, and whichever release brings it to zero deletes the whole
    // object.
    std::atomic<int> references { 1 };

    template <typename H> static App* From(void* pointer)
    {
        return reinterpret_cast<H*>(pointer)->self;
    }

    static void AddRef(cef_base_ref_counted_t* base) { From<Holder>(base)->references.fetch_add(1); }
    static int Release(cef_base_ref_counted_t* base)
    {
        App* self = From<Holder>(base);
        if (self->references.fetch_sub(1) == 1) {
            delete self;
            return 1;
        }
        return 0;
    }
    // Differs from AddRef just in the holder it casts to: the two records differ in type, so self
    // has to be read through the right holder.
    static void ProcessAddRef(cef_base_ref_counted_t* base)
    {
        From<ProcessHolder>(base)->references.fetch_add(1);
    }
    static int ProcessRelease(cef_base_ref_counted_t* base)
    {
        App* self = From<ProcessHolder>(base);
        if (self->references.fetch_sub(1) == 1) {
            delete self;
            return 1;
        }
        return 0;
    }

    App()
    {
        std::memset(&app, 0, sizeof app);
        std::memset(&process, 0, sizeof process);
        app.self = this;
        process.self = this;
        app.app.base.size = sizeof(cef_app_t);
        app.app.base.add_ref = AddRef;
        app.app.base.release = Release;
        // The handler lives inside this object, so handing it out counts one more reference, which
        // the kit gives back through ProcessRelease.
        app.app.get_browser_process_handler = [](cef_app_t* self) -> cef_browser_process_handler_t* {
            App* owner = From<Holder>(self);
            owner->references.fetch_add(1);
            return &owner->process.handler;
        };
        process.handler.base.size = sizeof(cef_browser_process_handler_t);
        process.handler.base.add_ref = ProcessAddRef;
        process.handler.base.release = ProcessRelease;
        process.handler.on_before_child_process_launch
            = [](cef_browser_process_handler_t*, cef_command_line_t* line) {
                  // The setting is read at each launch, so changing it affects only processes
                  // started afterwards.
                  if (!QVCefIsProcessDpiAware() || line == nullptr || line->append_switch == nullptr)
                      return;
                  cef_string_t name {};
                  QVCefFromUtf8("tw-enable-hi-dpi", &name);
                  line->append_switch(line, &name);
                  g_kit.string_utf16_clear(&name);
              };
    }
};

// A further entry point needs a member in QVCefKit, its name in kQVCefEntryPointNames and a line
// here. With the name missing from the table its slot would stay null.
void FillKit()
{
    Fill(g_kit.string_utf16_clear, "cef_string_utf16_clear");
    Fill(g_kit.string_utf16_cmp, "cef_string_utf16_cmp");
    Fill(g_kit.string_utf8_to_utf16, "cef_string_utf8_to_utf16");
    Fill(g_kit.string_utf16_to_utf8, "cef_string_utf16_to_utf8");
    Fill(g_kit.string_utf8_clear, "cef_string_utf8_clear");
    Fill(g_kit.string_userfree_utf16_free, "cef_string_userfree_utf16_free");
    Fill(g_kit.string_list_alloc, "cef_string_list_alloc");
    Fill(g_kit.string_list_size, "cef_string_list_size");
    Fill(g_kit.string_list_value, "cef_string_list_value");
    Fill(g_kit.string_list_free, "cef_string_list_free");
    Fill(g_kit.string_multimap_alloc, "cef_string_multimap_alloc");
    Fill(g_kit.string_multimap_size, "cef_string_multimap_size");
    Fill(g_kit.string_multimap_key, "cef_string_multimap_key");
    Fill(g_kit.string_multimap_value, "cef_string_multimap_value");
    Fill(g_kit.string_multimap_append, "cef_string_multimap_append");
    Fill(g_kit.string_multimap_free, "cef_string_multimap_free");
    Fill(g_kit.list_value_create, "cef_list_value_create");
    Fill(g_kit.process_message_create, "cef_process_message_create");
    Fill(g_kit.parse_url, "cef_parse_url");
    Fill(g_kit.create_new_temp_directory, "cef_create_new_temp_directory");
    Fill(g_kit.delete_file, "cef_delete_file");
    Fill(g_kit.execute_process, "cef_execute_process");
    Fill(g_kit.initialize, "cef_initialize");
    Fill(g_kit.shutdown, "cef_shutdown");
    Fill(g_kit.browser_host_create_browser, "cef_browser_host_create_browser");
}

} // namespace

// Results of the lookup are stored unchecked: a null for some name becomes a null slot, unlike
// QVCefLibraryLoad, which refuses the library.
void QVCefLibraryBindEntries(void* (*lookup)(const char* name))
{
    for (int index = 0; index < kQVCefEntryPointCount; ++index)
        g_entries[index] = lookup(kQVCefEntryPointNames[index]);
    FillKit();
}

const QVCefKit& QVCefKitEntries()
{
    return g_kit;
}

void QVCefSetProgramFolder(const std::string& folder)
{
    g_program_folder = folder;
}

// The library held before is closed first, even if the new one then fails to load, so pointers
// taken from it must no longer be in use.
bool QVCefLibraryLoad(const std::string& path)
{
    if (g_library != nullptr) {
        dlclose(g_library);
        g_library = nullptr;
    }
    // RTLD_NOW resolves the library's own undefined symbols here, so a missing dependency shows up
    // as a failed load and not in the middle of a later call. RTLD_LOCAL keeps its symbols from
    // serving libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    for (int index = 0; index < kQVCefEntryPointCount; ++index) {
        void* address = dlsym(library, kQVCefEntryPointNames[index]);
        if (address == nullptr) {
            dlclose(library);
            return false;
        }
        g_entries[index] = address;
    }
    // Reached only with every name resolved, so a non-null handle stands for a complete set of
    // entries.
    g_library = library;
    FillKit();
    return true;
}

bool QVCefLibraryBind()
{
    // Once initialised, the kit stays loaded: its threads run its code.
    if (g_kit_initialised && g_library != nullptr)
        return true;
    // Until the kit is initialised, each call closes the library and opens it anew.
    return QVCefLibraryLoad(Join(ProgramFolder(), "Externals/CEF/libcef.so"));
}

bool QVCefGetLibraryFolder(std::string& r_folder)
{
    if (g_library == nullptr)
        return false;
    Dl_info info;
    // Asks the loader which file the first entry point came from.
    // "/opt/app/Externals/CEF/libcef.so" gives "/opt/app/Externals/CEF".
    if (dladdr(g_entries[0], &info) == 0 || info.dli_fname == nullptr)
        return false;
    std::string path(info.dli_fname);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    r_folder = path.substr(0, slash);
    return true;
}

bool QVCefIsProcessDpiAware()
{
    return g_dpi_aware;
}

void QVCefSetProcessDpiAware(bool aware)
{
    g_dpi_aware = aware;
}

// Needs a loaded library, because the paths in the settings are built from its folder. A success
// is remembered and later calls return at once; a failure is not, so the next call tries again.
bool QVCefInitialize()
{
    if (g_kit_initialised)
        return true;
    std::string folder;
    if (!QVCefGetLibraryFolder(folder))
        return false;
    cef_settings_t settings {};
    settings.size = sizeof settings;
    // The page side's sandbox stays on: the kit's web processes keep theirs.
    settings.no_sandbox = 0;
    // The kit runs its message loop on a thread of its own, which is why the client's callbacks do
    // not come on the host's main thread.
    settings.multi_threaded_message_loop = 1;
    // BeforePopup makes new-window browsers windowless, which the kit allows only with this set.
    settings.windowless_rendering_enabled = 1;
    settings.command_line_args_disabled = 1;
    settings.log_severity = 99;
    // Names a separate program for the kit's child processes; without it the kit would start the
    // host's own executable again for them.
    QVCefFromUtf8(Join(folder, "libbrowser-cefprocess"), &settings.browser_subprocess_path);
    QVCefFromUtf8(Join(folder, ""), &settings.resources_dir_path);
    QVCefFromUtf8(Join(folder, "locales"), &settings.locales_dir_path);
    // A folder left from an earlier failure makes this call fail too, but the clean-up below tries
    // to delete it again. If that works, the call after this one can start afresh.
    bool good = g_scoped_directory.empty();
    if (good) {
        cef_string_t prefix {};
        QVCefFromUtf8("scoped_dir", &prefix);
        good = g_kit.create_new_temp_directory(&prefix, &settings.cache_path) != 0;
        g_kit.string_utf16_clear(&prefix);
        if (good)
            g_scoped_directory = QVCefToUtf8(&settings.cache_path);
    }
    if (good) {
        auto* app = new App;
        cef_main_args_t arguments { nullptr };
        // -1 is the answer for the main process, which then initialises the kit; any other value
        // comes from a child process's run and leaves the kit uninitialised.
        if (g_kit.execute_process(&arguments, &app->app.app, nullptr) == -1)
            g_kit_initialised = g_kit.initialize(&arguments, &settings, &app->app.app, nullptr) != 0;
        app->app.app.base.release(&app->app.app.base);
    }
    if (!g_kit_initialised && !g_scoped_directory.empty()) {
        cef_string_t path {};
        QVCefFromUtf8(g_scoped_directory, &path);
        // The name is forgotten only once the folder is really gone, so that a later call can
        // retry the deletion.
        if (g_kit.delete_file(&path, 1))
            g_scoped_directory.clear();
        g_kit.string_utf16_clear(&path);
    }
    // The strings are cleared on success and on failure alike; the ones that were never filled are
    // still zero from the start.
    g_kit.string_utf16_clear(&settings.browser_subprocess_path);
    g_kit.string_utf16_clear(&settings.resources_dir_path);
    g_kit.string_utf16_clear(&settings.locales_dir_path);
    g_kit.string_utf16_clear(&settings.cache_path);
    return g_kit_initialised;
}

// Ends the kit but leaves the library open, so the entries in g_kit can still be called after
// g_kit.shutdown. The next QVCefLibraryLoad closes it.
void QVCefShutdown()
{
    g_ready = false;
    if (!g_kit_initialised)
        return;
    cef_string_t path {};
    QVCefFromUtf8(g_scoped_directory, &path);
    // With no folder recorded this counts as deleted, which also skips the second attempt further
    // down.
    bool deleted = g_scoped_directory.empty() || g_kit.delete_file(&path, 1);
    g_kit.shutdown();
    g_kit_initialised = false;
    // The kit's own processes may still have been writing into the cache:
    // once they are gone it is deleted again. It is forgotten either way,
    // so that a later start makes a new one instead of failing for ever.
    if (!deleted)
        g_kit.delete_file(&path, 1);
    g_kit.string_utf16_clear(&path);
    g_scoped_directory.clear();
}

// Only a success is kept: while binding or starting fails, each call tries both again.
bool QVCefRuntimeReady()
{
    if (!g_ready)
        g_ready = QVCefLibraryBind() && QVCefInitialize();
    return g_ready;
}

// Counts the use even if the start fails, so that the matching QVCefRuntimeRelease stays balanced.
void QVCefRuntimeAcquire()
{
    if (g_uses == 0 && !g_ready)
        g_ready = QVCefLibraryBind() && QVCefInitialize();
    ++g_uses;
}

// The last release does not shut the kit down; it only makes the next question check again. With
// the kit still initialised, that check returns at once. Extra releases stop at zero and do not
// wrap the unsigned count.
void QVCefRuntimeRelease()
{
    if (g_uses > 0 && --g_uses == 0)
        g_ready = false;
}

// ---- the factory -------------------------------------------------------------

namespace {

class QVCefBrowserFactory final : public QVBrowserFactory {
public:
    // Shuts down the kit for the whole process, and the kit wants its browsers closed by then, so
    // the factory has to outlive them.
    ~QVCefBrowserFactory() override { QVCefShutdown(); }
    bool CreateBrowser(void* display, void* parent_view, QVBrowser*& r_browser) override
    {
        if (parent_view == nullptr || !QVCefRuntimeReady())
            return false;
        QVCefBrowserBase* browser = QVCefMakeBrowser(display, parent_view);
        if (browser == nullptr)
            return false;
        // A browser whose kit side could not be started is released here. r_browser is written
        // only on success.
        if (!browser->CreateBrowser()) {
            browser->Release();
            return false;
        }
        r_browser = browser;
        return true;
    }
};

} // namespace

bool QVCefBrowserFactoryCreate(QVBrowserFactory*& r_factory)
{
    auto* factory = new (std::nothrow) QVCefBrowserFactory;
    if (factory == nullptr)
        return false;
    // A new factory starts with no uses and checks the runtime afresh. If a previous start still
    // holds, binding and initialising both return true at once.
    g_ready = false;
    g_uses = 0;
    g_ready = QVCefLibraryBind() && QVCefInitialize();
    if (!g_ready) {
        // Runs the destructor and so QVCefShutdown, which returns early because the kit is not
        // initialised.
        delete factory;
        return false;
    }
    r_factory = factory;
    return true;
}

// ---- conversions -------------------------------------------------------------

std::string QVCefToUtf8(const cef_string_t* string)
{
    if (string == nullptr || string->str == nullptr || string->length == 0)
        return {};
    cef_string_utf8_t out {};
    // The kit allocates the output, so it is copied and then cleared through the kit. Copying by
    // length keeps zero characters inside the text.
    g_kit.string_utf16_to_utf8(string->str, string->length, &out);
    std::string text(out.str != nullptr ? out.str : "", out.length);
    g_kit.string_utf8_clear(&out);
    return text;
}

void QVCefFromUtf8(const std::string& text, cef_string_t* r_string)
{
    // The kit allocates the result, and the caller has to clear it with string_utf16_clear.
    g_kit.string_utf8_to_utf16(text.data(), text.size(), r_string);
}

std::string QVCefTakeUserFree(cef_string_userfree_t string)
{
    // Takes the string over: it is freed here, so the caller must not use it again. Null is the
    // kit's usual form of an empty result.
    if (string == nullptr)
        return {};
    std::string text = QVCefToUtf8(string);
    g_kit.string_userfree_utf16_free(string);
    return text;
}

namespace {

// Stores one kit element into a browser cell; false for what has no cell.
bool Convert(cef_value_type_t type, auto read_bool, auto read_int, auto read_double,
    auto read_string, auto read_list, auto read_dictionary, QVBrowserValue& r_cell)
{
    // Starts the cell from zero. After a false return it owns nothing, so callers clear it only
    // after success.
    std::memset(&r_cell, 0, sizeof r_cell);
    switch (type) {
    case VTYPE_BOOL:
        r_cell.type = kQVBrowserValueTypeBoolean;
        r_cell.boolean = read_bool() != 0;
        return true;
    case VTYPE_INT:
        r_cell.type = kQVBrowserValueTypeInteger;
        r_cell.integer = read_int();
        return true;
    case VTYPE_DOUBLE:
        r_cell.type = kQVBrowserValueTypeDouble;
        r_cell.real = read_double();
        return true;
    case VTYPE_STRING: {
        // Each reader wraps a getter by index or by key, which lets lists and dictionaries share
        // this function; only the reader that fits the type is called.
        std::string text = QVCefTakeUserFree(read_string());
        r_cell.string = QVBrowserStringDuplicate(text.data(), text.size());
        if (r_cell.string == nullptr)
            return false;
        r_cell.type = kQVBrowserValueTypeUTF8String;
        return true;
    }
    case VTYPE_LIST: {
        cef_list_value_t* nested = read_list();
        QVBrowserList* list = nullptr;
        // Nested values recurse, and one bad element fails every level. For [1, [2, null]] the
        // null fails the inner list, which is released; this returns false and the outer list goes
        // as well.
        bool good = nested != nullptr && QVCefListToBrowserList(nested, list);
        if (nested != nullptr)
            nested->base.release(&nested->base);
        if (!good)
            return false;
        r_cell.type = kQVBrowserValueTypeList;
        r_cell.list = list;
        return true;
    }
    case VTYPE_DICTIONARY: {
        cef_dictionary_value_t* nested = read_dictionary();
        QVBrowserDictionary* dictionary = nullptr;
        bool good = nested != nullptr && QVCefDictionaryToBrowserDictionary(nested, dictionary);
        if (nested != nullptr)
            nested->base.release(&nested->base);
        if (!good)
            return false;
        r_cell.type = kQVBrowserValueTypeDictionary;
        r_cell.dictionary = dictionary;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool QVCefListToBrowserList(cef_list_value_t* list, QVBrowserList*& r_list)
{
    size_t size = list->get_size(list);
    // The browser's list takes a 32-bit size, so a larger count is refused before the cast could
    // cut it short.
    if (size > UINT32_MAX)
        return false;
    QVBrowserList* out = nullptr;
    if (!QVBrowserListCreate(&out, static_cast<uint32_t>(size)))
        return false;
    for (size_t index = 0; index < size; ++index) {
        QVBrowserValue cell;
        bool good = Convert(
            list->get_type(list, index), [&] { return list->get_bool(list, index); },
            [&] { return list->get_int(list, index); }, [&] { return list->get_double(list, index); },
            [&] { return list->get_string(list, index); }, [&] { return list->get_list(list, index); },
            [&] { return list->get_dictionary(list, index); }, cell);
        if (!good) {
            out->Release();
            return false;
        }
        // The cell's reference moves into the list.
        out->cells[index] = cell;
    }
    // Written only after every element converted, so on failure the caller's pointer stays as it
    // was. On success the caller gets the list's one reference.
    r_list = out;
    return true;
}

bool QVCefDictionaryToBrowserDictionary(
    cef_dictionary_value_t* dictionary, QVBrowserDictionary*& r_dictionary)
{
    cef_string_list_t keys = g_kit.string_list_alloc();
    dictionary->get_keys(dictionary, keys);
    size_t count = g_kit.string_list_size(keys);
    QVBrowserDictionary* out = nullptr;
    if (count > UINT32_MAX || !QVBrowserDictionaryCreate(&out, static_cast<uint32_t>(count))) {
        g_kit.string_list_free(keys);
        return false;
    }
    bool good = true;
    // Stops at the first element that fails; its key is still cleared before the loop ends.
    for (size_t index = 0; good && index < count; ++index) {
        cef_string_t key {};
        g_kit.string_list_value(keys, index, &key);
        std::string name = QVCefToUtf8(&key);
        QVBrowserValue cell;
        // Reads with the kit's own key text, while the UTF-8 copy in name is what the result is
        // stored under.
        good = Convert(
            dictionary->get_type(dictionary, &key),
            [&] { return dictionary->get_bool(dictionary, &key); },
            [&] { return dictionary->get_int(dictionary, &key); },
            [&] { return dictionary->get_double(dictionary, &key); },
            [&] { return dictionary->get_string(dictionary, &key); },
            [&] { return dictionary->get_list(dictionary, &key); },
            [&] { return dictionary->get_dictionary(dictionary, &key); }, cell);
        if (good) {
            good = QVBrowserDictionarySetValue(out, name.c_str(), cell);
            // Unlike in the list, where the cell moves in, the cell here is still this function's
            // to clear, whether or not storing it worked.
            QVBrowserValueClear(cell);
        }
        g_kit.string_utf16_clear(&key);
    }
    g_kit.string_list_free(keys);
    if (!good) {
        out->Release();
        return false;
    }
    r_dictionary = out;
    return true;
}
