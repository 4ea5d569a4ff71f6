// Calls the library modules with made-up arguments through the module of
// calls: the input is a run of calls, each a module (first byte), one of
// that module's handlers (second byte) and one argument a parameter, each
// argument a kind byte and its bytes. Whatever the arguments, a call answers
// or fails with an error pending, under a step budget for the loops.

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVForeignLibraries.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVScript.h"
#include "QVScriptInternal.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Turns fuzzer bytes into at most 16 calls per input on one long-lived instance of a module image
// built into the program. Start sets up the foundation, the instance and the handler groups on
// first use, Reader decodes bytes into values, and LLVMFuzzerTestOneInput picks a group, then a
// handler, and passes it one decoded value per parameter. The instance is shared by all inputs, so
// state its handlers keep can carry over from one input to the next. The process traps when setup
// or a signature lookup fails, or when a call fails without leaving an error pending.
extern "C" const uint8_t kModulesTestCallsImage[];
extern "C" const uint32_t kModulesTestCallsImage_length;

namespace {

struct Library {
    QVScriptInstanceRef instance = nullptr;
    QVScriptModuleRef module = nullptr;
    // The handlers of the module of calls grouped by the library module
    // their names start with.
    std::vector<std::vector<QVNameRef>> groups;
};

// Does its work on the first call and returns the same object after that. A failed step traps, so
// callers never see a half-filled library.
Library& Start()
{
    static Library s_library;
    static bool s_started = false;
    if (s_started) return s_library;
    s_started = true;
    QVDataRef image;
    QVProperListRef names;
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVScriptInitialize()
        || !QVDataCreateWithBytes(kModulesTestCallsImage, kModulesTestCallsImage_length, &image)
        || !QVScriptCreateModuleFromData(image, &s_library.module)
        || !QVScriptEnsureModuleIsUsable(s_library.module)
        || !QVScriptInstantiateModule(s_library.module, &s_library.instance)
        || !QVScriptListHandlerNamesOfModule(s_library.module, &names))
        __builtin_trap();
    // Made-up calls must not make, change or delete files where the fuzzer
    // runs: the file module's operations are refused as without disk access.
    QVForeignSetCanAccessDiskCallback([] { return false; });
    // Runs parallel to groups: entry i is the prefix of group i, in order of first appearance.
    // Names a_x, b_y, a_z would give the groups {a_x, a_z} and {b_y}.
    std::vector<std::string> prefixes;
    for (uint32_t index = 0; index < QVProperListGetLength(names); index++) {
        auto name = static_cast<QVNameRef>(QVProperListFetchElementAtIndex(names, index));
        std::string text = QVStringGetCString(QVNameGetString(name));
        // A name without an underscore makes find return npos, and substr then takes the whole
        // name as its prefix.
        std::string prefix = text.substr(0, text.find('_'));
        size_t group = 0;
        while (group < prefixes.size() && prefixes[group] != prefix)
            group++;
        if (group == prefixes.size()) {
            prefixes.push_back(prefix);
            s_library.groups.emplace_back();
        }
        // The list of names is released below, so each name needs its own reference to outlive it.
        // The groups keep these for the life of the process.
        s_library.groups[group].push_back(static_cast<QVNameRef>(QVValueRetain(name)));
    }
    QVValueRelease(names);
    QVValueRelease(image);
    return s_library;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }

    // Past the end this yields 0 without moving, so an input cut off in the middle of a call still
    // decodes to complete arguments, the rest of them null or empty.
    uint8_t Byte() { return at < size ? data[at++] : 0; }

    // Returns a reference the caller must release, and never a null pointer. Only depths 0 and 1
    // read nested values; at depth 2 a list is empty and an array holds null, which bounds the
    // recursion whatever the input says.
    QVValueRef Value(int depth = 0)
    {
        QVValueRef value = nullptr;
        switch (Byte() % 8) {
        case 0:
            return QVValueRetain(kQVNull);
        case 1: {
            int16_t integer = static_cast<int16_t>(Byte() | (Byte() << 8));
            QVNumberRef number;
            if (QVNumberCreateWithInteger(integer, &number)) value = number;
            break;
        }
        case 2: {
            QVNumberRef number;
            // A signed byte in quarters covers -32 to 31.75, all exact in binary: byte 0xFE is -2
            // and gives -0.5.
            if (QVNumberCreateWithReal(static_cast<int8_t>(Byte()) / 4.0, &number)) value = number;
            break;
        }
        case 3: {
            std::vector<QVChar> units(Byte() % 8);
            for (QVChar& unit : units) {
                uint8_t byte = Byte();
                // Bytes below 0xF0 fall on the letters a to d, so equal characters and substrings
                // come up often; byte 5 gives b. The top 16 bytes give units 0x3F0 to 0x3FF,
                // outside ASCII.
                unit = byte < 0xF0 ? QVChar('a' + byte % 4) : QVChar(0x300 + byte);
            }
            QVStringRef string;
            if (QVStringCreateWithChars(units.data(), uint32_t(units.size()), &string))
                value = string;
            break;
        }
        case 4: {
            std::vector<QVValueRef> elements;
            size_t count = depth < 2 ? Byte() % 4 : 0;
            for (size_t i = 0; i < count; i++)
                elements.push_back(Value(depth + 1));
            QVProperListRef list;
            if (QVProperListCreate(elements.data(), uint32_t(elements.size()), &list)) value = list;
            // Value handed over one reference per element, and these are dropped here whether or
            // not the list was made.
            for (QVValueRef element : elements)
                QVValueRelease(element);
            break;
        }
        case 5: {
            std::vector<uint8_t> bytes(Byte() % 6);
            for (uint8_t& byte : bytes)
                byte = Byte() % 4;
            QVDataRef bytes_value;
            if (QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &bytes_value))
                value = bytes_value;
            break;
        }
        case 6:
            return QVValueRetain(Byte() % 2 != 0 ? kQVTrue : kQVFalse);
        default: {
            QVArrayRef array, copy;
            if (!QVArrayCreateMutable(&array)) break;
            QVValueRef element = depth < 2 ? Value(depth + 1) : QVValueRetain(kQVNull);
            bool stored
                = QVArrayStoreValue(array, false, Byte() % 2 ? QVNAME("a") : QVNAME("B"), element);
            QVValueRelease(element);
            // A successful copy consumes the mutable array, so it is released here only when the
            // store or the copy failed.
            if (stored && QVArrayCopyAndRelease(array, &copy))
                value = copy;
            else
                QVValueRelease(array);
            break;
        }
        }
        // An argument that could not be built becomes null. Its error is reset because one left
        // pending would hide a later call that fails without raising its own.
        if (value == nullptr) {
            QVErrorReset();
            value = QVValueRetain(kQVNull);
        }
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Library& library = Start();
    Reader reader { data, size };
    for (int call = 0; call < 16 && reader.More(); call++) {
        // The remainder maps any byte to a valid group: with 3 groups, byte 7 picks group 1. The
        // handler within the group is picked the same way.
        const std::vector<QVNameRef>& group = library.groups[reader.Byte() % library.groups.size()];
        QVNameRef name = group[reader.Byte() % group.size()];
        QVTypeInfoRef signature = nullptr;
        if (!QVScriptQueryHandlerSignatureOfModule(library.module, name, &signature))
            __builtin_trap();
        QVResolvedTypeInfo resolved;
        if (!QVTypeInfoResolve(signature, &resolved)) __builtin_trap();
        // The count is read while the signature is still held, since the resolved type was
        // obtained from it.
        uint32_t count = QVHandlerTypeInfoGetParameterCount(resolved.type);
        QVValueRelease(signature);
        std::vector<QVValueRef> arguments;
        for (uint32_t index = 0; index < count; index++)
            arguments.push_back(reader.Value());
        QVValueRef result = nullptr;
        // Set anew before each call, so a long loop in one call does not use up the steps of the
        // next.
        g_qvScriptStepBudget = 20000;
        // Failing is a normal outcome for made-up arguments; only a failure with no error pending
        // traps.
        if (!QVScriptCallHandlerOfInstanceByName(
                library.instance, name, arguments.data(), count, &result)
            && !QVErrorIsPending())
            __builtin_trap();
        g_qvScriptStepBudget = 0;
        // Clears this call's error so that the check above judges the next call by its own.
        QVErrorReset();
        QVValueRelease(result);
        for (QVValueRef argument : arguments)
            QVValueRelease(argument);
    }
    return 0;
}
