/*
 * Turns short texts into engine values and back, so that a test can write the arguments and the
 * expected answer of a library call as plain strings. A recursive parser builds values and a
 * recursive describer prints them. A handler call goes through both: its argument texts are
 * parsed, the handler runs in one cached module instance, and its result or its error comes back
 * as text. A setup step that fails aborts the process, while an error raised by a called handler
 * becomes part of the answer.
 */
#include "ModulesTestSupport.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads one value by recursive descent, moving a single cursor forward. The text is held by
// reference, so the string must outlive the parser.
struct Parser {
    const std::string& text;
    size_t at = 0;

    void Skip()
    {
        while (at < text.size() && text[at] == ' ')
            at++;
    }

    // Consumes c after optional spaces, or answers false with c still unread. Value uses it both
    // to choose a case and to pass over commas, which are therefore optional.
    bool Take(char c)
    {
        Skip();
        if (at < text.size() && text[at] == c) {
            at++;
            return true;
        }
        return false;
    }

    // Stops before a comma, closing bracket, closing brace, colon or space: {k: 1} gives k, then
    // 1.
    std::string Word()
    {
        Skip();
        size_t start = at;
        while (at < text.size() && std::strchr(",]}: ", text[at]) == nullptr)
            at++;
        return text.substr(start, at - start);
    }

    QVValueRef Value()
    {
        Skip();
        if (Take('"')) {
            size_t end = text.find('"', at);
            std::string body = text.substr(at, end - at);
            at = end + 1;
            // A backslash followed by n in the text stands for a line break; the search starts
            // over after each replacement until none is left.
            for (size_t i; (i = body.find("\\n")) != std::string::npos;)
                body.replace(i, 2, "\n");
            QVStringRef string;
            if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(body.data()),
                    uint32_t(body.size()), kQVStringEncodingUTF8, false, &string))
                abort();
            return string;
        }
        if (Take('[')) {
            std::vector<QVValueRef> elements;
            while (!Take(']')) {
                // Elements are parsed by the same method, so lists and arrays nest to any depth
                // the stack allows.
                elements.push_back(Value());
                Take(',');
            }
            QVProperListRef list;
            if (!QVProperListCreate(elements.data(), uint32_t(elements.size()), &list)) abort();
            for (QVValueRef element : elements)
                QVValueRelease(element);
            return list;
        }
        if (Take('{')) {
            QVArrayRef array;
            if (!QVArrayCreateMutable(&array)) abort();
            while (!Take('}')) {
                std::string key = Word();
                Take(':');
                QVValueRef value = Value();
                if (!QVArrayStoreValue(array, false, QVNAME(key.c_str()), value)) abort();
                QVValueRelease(value);
                Take(',');
            }
            // The array has to be mutable while it is filled; the finished value is the copy, and
            // the mutable one is given up in the same call.
            QVArrayRef copy;
            if (!QVArrayCopyAndRelease(array, &copy)) abort();
            return copy;
        }
        // Tested before Word is used, since Word would stop at the colon. With data:0102 the digit
        // pairs 01 and 02 become two bytes.
        if (text.compare(at, 5, "data:") == 0) {
            at += 5;
            std::string hex = Word();
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
            QVDataRef data;
            if (!QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data)) abort();
            return data;
        }
        std::string word = Word();
        if (word == "true") return QVValueRetain(kQVTrue);
        if (word == "false") return QVValueRetain(kQVFalse);
        if (word == "nothing") return QVValueRetain(kQVNull);
        QVNumberRef number;
        // A dot, an e or an n marks a real: 7.0, 1e3, nan and inf go to strtod, while 5 becomes an
        // integer. The words true, false and nothing hold such letters too, so they must be
        // matched first.
        bool made = word.find_first_of(".en") == std::string::npos
            ? QVNumberCreateWithInteger(int32_t(std::strtol(word.c_str(), nullptr, 10)), &number)
            : QVNumberCreateWithReal(std::strtod(word.c_str(), nullptr), &number);
        if (!made) abort();
        return number;
    }
};

// Copies by length and not up to a zero, so a U+0000 inside the string is kept. The converted
// buffer belongs to this function and is freed here.
std::string TextOf(QVStringRef string)
{
    char* bytes;
    uint32_t length;
    if (!QVStringConvertToUTF8(string, &bytes, &length)) abort();
    std::string text(bytes, length);
    QVMemoryDeallocate(bytes);
    return text;
}

std::string Real(double value)
{
    // Gives one spelling for NaN whatever its sign.
    if (std::isnan(value)) return "nan";
    // The shortest text that reads back the same double.
    char buffer[40];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // Keeps a whole real apart from an integer: 7.0 is printed as 7 and becomes 7.0, while 1e+30
    // and inf stay as they are.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

} // namespace

QVValueRef ModulesTestValue(const std::string& text)
{
    // Only the first value is read; text after it is ignored.
    Parser parser { text };
    return parser.Value();
}

std::string ModulesTestDescribe(QVValueRef value)
{
    // A null reference and the null value read the same. Strings below are quoted but not escaped,
    // so a line break shows as itself.
    if (value == nullptr) return "nothing";
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return "nothing";
    case kQVValueTypeCodeBoolean:
        return value == kQVTrue ? "true" : "false";
    case kQVValueTypeCodeNumber: {
        auto number = static_cast<QVNumberRef>(value);
        if (QVNumberIsInteger(number)) return std::to_string(QVNumberFetchAsInteger(number));
        return Real(QVNumberFetchAsReal(number));
    }
    case kQVValueTypeCodeString:
        return "\"" + TextOf(static_cast<QVStringRef>(value)) + "\"";
    case kQVValueTypeCodeName:
        return "name:" + TextOf(QVNameGetString(static_cast<QVNameRef>(value)));
    case kQVValueTypeCodeData: {
        std::string text = "data:";
        auto data = static_cast<QVDataRef>(value);
        for (uint32_t i = 0; i < QVDataGetLength(data); i++) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", QVDataGetByteAtIndex(data, i));
            text += hex;
        }
        return text;
    }
    case kQVValueTypeCodeProperList: {
        auto list = static_cast<QVProperListRef>(value);
        std::string text = "[";
        for (uint32_t i = 0; i < QVProperListGetLength(list); i++)
            text += (i ? ", " : "") + ModulesTestDescribe(QVProperListFetchElementAtIndex(list, i));
        return text + "]";
    }
    case kQVValueTypeCodeArray: {
        std::string text = "{";
        // Entries come out in the array's own iteration order, not sorted by key.
        uintptr_t iterator = 0;
        QVNameRef key;
        QVValueRef element;
        bool first = true;
        while (QVArrayIterate(static_cast<QVArrayRef>(value), &iterator, &key, &element)) {
            text += (first ? "" : ", ") + TextOf(QVNameGetString(key)) + ": "
                + ModulesTestDescribe(element);
            first = false;
        }
        return text + "}";
    }
    case kQVValueTypeCodeForeignValue: {
        QVResolvedTypeInfo resolved;
        if (!QVTypeInfoResolve(QVValueGetTypeInfo(value), &resolved)) abort();
        const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(resolved.type);
        QVValueRef imported = nullptr;
        if (descriptor->import_value == nullptr) return "foreign";
        // Imports without handing over the contents, so the foreign value stays whole, then
        // describes the ordinary value that results.
        if (!descriptor->import_value(descriptor,
                QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)), false,
                &imported))
            abort();
        std::string text = ModulesTestDescribe(imported);
        QVValueRelease(imported);
        return text;
    }
    default:
        return "value";
    }
}

// The module's bytes are linked in as an array of unknown size, so the length comes as a symbol of
// its own.
extern "C" const uint8_t kModulesTestCallsImage[];
extern "C" const uint32_t kModulesTestCallsImage_length;

QVScriptInstanceRef ModulesTestCalls()
{
    static QVScriptInstanceRef s_instance = nullptr;
    if (s_instance != nullptr) return s_instance;
    QVDataRef image;
    QVScriptModuleRef module;
    // Each step runs only if the one before it succeeded, and a failure at any of them ends in the
    // same report and abort.
    if (!QVDataCreateWithBytes(kModulesTestCallsImage, kModulesTestCallsImage_length, &image)
        || !QVScriptCreateModuleFromData(image, &module) || !QVScriptEnsureModuleIsUsable(module)
        || !QVScriptInstantiateModule(module, &s_instance)) {
        QVErrorRef error;
        if (QVErrorCatch(&error)) {
            std::fprintf(stderr, "the module of calls does not load: %s\n",
                TextOf(QVErrorGetMessage(error)).c_str());
            QVValueRelease(error);
        }
        abort();
    }
    QVValueRelease(image);
    return s_instance;
}

std::string ModulesTestCall(const char* handler, const std::vector<std::string>& arguments)
{
    std::vector<QVValueRef> values;
    for (const std::string& argument : arguments)
        values.push_back(ModulesTestValue(argument));
    QVValueRef result = nullptr;
    std::string text;
    // The instance is shared by all calls, so state the module keeps carries over from one call to
    // the next.
    if (QVScriptCallHandlerOfInstanceByName(
            ModulesTestCalls(), QVNAME(handler), values.data(), uint32_t(values.size()), &result)) {
        text = ModulesTestDescribe(result);
    } else {
        QVErrorRef error = nullptr;
        // A call that fails without leaving an error pending has nothing to report, so it aborts.
        if (!QVErrorCatch(&error)) abort();
        text = "error: " + TextOf(QVErrorGetMessage(error));
        QVValueRelease(error);
    }
    QVValueRelease(result);
    for (QVValueRef value : values)
        QVValueRelease(value);
    return text;
}
