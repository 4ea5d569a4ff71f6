// Arbitrary bytes as a handler call's JSON: read by the kit into a process
// message, its arguments turned into a browser list as the client does, and
// every cell of that list read back.
#include "CefKitObjects.h"
#include "QVCefBrowser.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Runs each fuzz input through the message conversion, then recurses over the result: Walk handles
// lists, WalkDictionary handles dictionaries, and each calls the other for nested containers. A
// value that can't be read back as expected ends in a trap, which the fuzzer reports as a crash,
// while input that gives no message or no list ends the run normally.
void Walk(QVBrowserListRef list, int depth);

void WalkDictionary(QVBrowserDictionaryRef dictionary, int depth)
{
    uint32_t count = 0;
    QVBrowserDictionaryGetKeyCount(dictionary, &count);
    for (uint32_t index = 0; index < count; ++index) {
        char* key = nullptr;
        // Every index below the reported count must yield a key, and that key must in turn yield a
        // type.
        if (!QVBrowserDictionaryGetKey(dictionary, index, &key))
            __builtin_trap();
        QVBrowserValueType type;
        if (!QVBrowserDictionaryGetType(dictionary, key, &type))
            __builtin_trap();
        QVBrowserListRef list;
        QVBrowserDictionaryRef nested;
        if (type == kQVBrowserValueTypeList && QVBrowserDictionaryGetList(dictionary, key, &list))
            Walk(list, depth + 1);
        if (type == kQVBrowserValueTypeDictionary
            && QVBrowserDictionaryGetDictionary(dictionary, key, &nested))
            WalkDictionary(nested, depth + 1);
        // Freed last, since the type and nested lookups above still use the key.
        QVBrowserStringFree(key);
    }
}

void Walk(QVBrowserListRef list, int depth)
{
    uint32_t size = 0;
    QVBrowserListGetSize(list, &size);
    for (uint32_t index = 0; index < size; ++index) {
        QVBrowserValueType type;
        if (!QVBrowserListGetType(list, index, &type) || type == kQVBrowserValueTypeNone)
            __builtin_trap(); // every cell of a converted list holds a value
        // The getters below are tried on every cell whatever its type, so mismatched requests are
        // exercised too; an output is used only after its getter returns true.
        char* text = nullptr;
        if (QVBrowserListGetUTF8String(list, index, &text))
            QVBrowserStringFree(text);
        QVBrowserListRef nested;
        QVBrowserDictionaryRef dictionary;
        if (QVBrowserListGetList(list, index, &nested))
            Walk(nested, depth + 1);
        if (QVBrowserListGetDictionary(list, index, &dictionary))
            WalkDictionary(dictionary, depth + 1);
    }
}

void* Lookup(const char* name)
{
    return dlsym(RTLD_DEFAULT, name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser binds the entries once, on the first input; the comma operator drops
    // the call's result and stores true.
    static bool bound = (QVCefLibraryBindEntries(Lookup), true);
    (void)bound;
    // Passing the size keeps zero bytes inside the input from ending the string early.
    cef_process_message_t* message
        = cefkit::HandlerCallMessage(std::string(reinterpret_cast<const char*>(data), size));
    if (message == nullptr)
        return 0;
    cef_list_value_t* arguments = message->get_argument_list(message);
    cef_list_value_t* params = arguments->get_list(arguments, 1);
    std::string handler = QVCefTakeUserFree(arguments->get_string(arguments, 0));
    QVBrowserList* list = nullptr;
    if (QVCefListToBrowserList(params, list)) {
        Walk(list, 0);
        list->Release();
    }
    params->base.release(&params->base);
    arguments->base.release(&arguments->base);
    message->base.release(&message->base);
    return 0;
}
