// Feeds the externals two kinds of input. First byte even: a handler table
// of the older interface (names and type letters from the bytes) joins a
// handler list beside a second one; the list must hold each name once, in
// its search order, every entry listed under its own type and found again.
// First byte odd: text, numbers and option words go through the value
// interface's store, fetch, append and key operations; each answers one of
// its codes, nothing crashes or leaks, and a decimal integer stored as text
// fetches back as itself.

#include "QVExternalInterface.h"
#include "QVExternals.h"
#include "QVPlatform.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdint.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t Next()
    {
        if (size == 0) return 0;
        size -= 1;
        return *data++;
    }
};

void Handler(char**, int, char**, int*, int*) { }

void FuzzTable(Reader& in)
{
    static const char* const kTypes[] = { "C", "c", "F", "f", "x", "" };
    static const char kLetters[] = "aAbBxX_1";
    std::vector<std::string> names;
    std::vector<QVExternalV0Entry> first;
    std::vector<QVExternalV0Entry> second;
    uint32_t count = in.Next() % 24;
    names.reserve(count * 2);
    for (uint32_t i = 0; i < count * 2; ++i) {
        std::string name;
        uint32_t length = in.Next() % 4;
        for (uint32_t j = 0; j < length; ++j)
            name += kLetters[in.Next() % 8];
        names.push_back(name);
    }
    for (uint32_t i = 0; i < count * 2; ++i) {
        QVExternalV0Entry entry { names[i].c_str(), kTypes[in.Next() % 6], Handler, { 0, 0 } };
        // An empty name ends a table, as it would a library's.
        (i % 2 == 0 ? first : second).push_back(entry);
    }
    first.push_back({ "", "", nullptr, { 0, 0 } });
    second.push_back({ "", "", nullptr, { 0, 0 } });

    QVExternal* one = QVExternalV0CreateWithTable("one", first.data());
    QVExternal* two = QVExternalV0CreateWithTable("two", second.data());
    {
        QVExternalHandlerList list;
        if (one == nullptr || two == nullptr || !list.Add(one) || !list.Add(two)) abort();
        uintptr_t previous = 0;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            auto key
                = reinterpret_cast<uintptr_t>(QVNameGetCaselessSearchKey(list.entries[i].name));
            if (i != 0 && key <= previous) abort();
            previous = key;
            uint32_t at = 0;
            if (!list.Lookup(list.entries[i].name, at) || at != i) abort();
        }
        QVStringRef commands = nullptr;
        QVStringRef functions = nullptr;
        QVStringRef packages = nullptr;
        if (!list.ListHandlers(kQVExternalCommand, commands)
            || !list.ListHandlers(kQVExternalFunction, functions) || !list.ListExternals(packages))
            abort();
        auto lines = [](QVStringRef text) {
            uint32_t length = QVStringGetLength(text);
            uint32_t total = length == 0 ? 0 : 1;
            for (uint32_t i = 0; i < length; ++i)
                total += QVStringGetCharAtIndex(text, i) == '\n' ? 1 : 0;
            return total;
        };
        // Empty names end the tables, so no listed name is empty: the lines
        // count the entries.
        if (lines(commands) + lines(functions) != list.entries.size()) abort();
        if (!QVStringIsEqualToCString(packages, "one\ntwo", kQVStringCompareExact)) abort();
        QVValueRelease(commands);
        QVValueRelease(functions);
        QVValueRelease(packages);
    }
    delete one;
    delete two;
}

void FuzzValues(Reader& in)
{
    const QVExternalInterface* engine = QVExternalV1GetInterface();
    QVExternalVariableRef variable = nullptr;
    QVExternalVariableRef other = nullptr;
    if (engine->variable_create(&variable) != 0 || engine->variable_create(&other) != 0) abort();
    while (in.size > 0) {
        uint8_t operation = in.Next() % 6;
        uint32_t options = uint32_t(in.Next()) << 24 | uint32_t(in.Next() % 24);
        uint32_t length = in.Next() % 32;
        std::string text;
        for (uint32_t i = 0; i < length && in.size > 0; ++i)
            text += char(in.Next());
        uint32_t code = 0;
        switch (operation) {
        case 0: {
            // Store the bytes as a C string of either encoding.
            uint32_t type
                = (options & 1) != 0 ? kQVExternalValueUTF8CString : kQVExternalValueNativeCString;
            code = engine->variable_store(variable, type, text.c_str());
            break;
        }
        case 1: {
            // Fetch by the type the options name.
            union {
                bool boolean;
                int32_t integer;
                uint32_t cardinal;
                double real;
                char* cstring;
                QVExternalStringRecord record;
                QVExternalUTF16Record units;
                char byte;
                QVExternalVariableRef into;
            } out;
            memset(&out, 0, sizeof out);
            uint32_t type = options & 0xFF;
            if (type == kQVExternalValueVariable) out.into = other;
            code = engine->variable_fetch(variable, options, &out);
            if (code == 0) {
                if (type == kQVExternalValueUTF8CString || type == kQVExternalValueUTF16CString)
                    free(out.cstring);
                else if (type == kQVExternalValueUTF8Record)
                    free(const_cast<char*>(out.record.buffer));
                else if (type == kQVExternalValueUTF16Record)
                    free(const_cast<uint16_t*>(out.units.buffer));
            }
            break;
        }
        case 2: {
            int32_t number = int32_t(uint32_t(in.Next()) << 24 | uint32_t(in.Next()) << 16
                | uint32_t(in.Next()) << 8 | in.Next());
            std::string decimal = std::to_string(number);
            if (engine->variable_store(variable, kQVExternalValueNativeCString, decimal.c_str())
                != 0)
                abort();
            int32_t back = 0;
            if (engine->variable_fetch(variable, kQVExternalValueInteger, &back) != 0
                || back != number)
                abort();
            break;
        }
        case 3:
            code = engine->variable_append(variable, kQVExternalValueNativeCString, text.c_str());
            break;
        case 4: {
            QVExternalVariableRef element = nullptr;
            const char* key = text.c_str();
            code = engine->variable_lookup_key(
                variable, kQVExternalValueNativeCString, &key, (options & 2) != 0, &element);
            if (element != nullptr) engine->variable_release(element);
            break;
        }
        default:
            code = engine->variable_exchange(variable, other);
            break;
        }
        static const uint32_t kCodes[] = { 0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 16, 32 };
        bool known = false;
        for (uint32_t known_code : kCodes)
            known = known || code == known_code;
        if (!known) abort();
    }
    engine->variable_release(variable);
    engine->variable_release(other);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVPlatformInstall();
    return QVFoundationInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in { data, size };
    if ((in.Next() & 1) == 0)
        FuzzTable(in);
    else
        FuzzValues(in);
    return 0;
}
