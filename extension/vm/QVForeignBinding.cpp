// Parsing binding strings into their fields.

#include "QVForeignBinding.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <cstring>
#include <string_view>

// Cuts a binding string into the fields of a QVForeignBinding. QVForeignBindingParse tries the
// whole string as a table index first, then takes the language off the front and gives the rest to
// ParseC or ParseJava, which cut their fields from left to right out of the same shrinking view.
// The views point into one UTF-8 buffer, so the fields to keep become strings before it is freed.
// A step that fails may leave the record half filled; the entry point then clears it.
const char* const kQVForeignCallingConventionNames[kQVForeignCallingConventionCount] = {
    "default",
    "sysv",
    "stdcall",
    "thiscall",
    "fastcall",
    "cdecl",
    "pascal",
    "register",
};

namespace {

using Text = std::string_view;

// Takes a field off the front of the text at the first separator. With
// something after the separator the field is what comes before it and the
// text what follows; with the separator last, the field is empty and the
// separator is dropped; without one, the field is empty and the text stays.
Text TakeField(Text& text, char separator)
{
    size_t at = text.find(separator);
    if (at == Text::npos) return Text();
    if (at + 1 == text.size()) {
        text = text.substr(0, at);
        return Text();
    }
    // A separator at the very front also gives an empty field but is consumed: ">f" leaves "f".
    Text field = text.substr(0, at);
    text = text.substr(at + 1);
    return field;
}

// Divides the text at the first separator: the head is the whole text and
// the tail empty when it does not occur.
void Divide(Text text, char separator, Text& r_head, Text& r_tail)
{
    size_t at = text.find(separator);
    r_head = text.substr(0, at);
    // The test is needed because npos + 1 wraps to 0, which would make the tail the whole text.
    r_tail = at == Text::npos ? Text() : text.substr(at + 1);
}

// Only the text is folded, and only its ASCII letters, so the word must be given in lower case.
bool EqualsCaseless(Text text, const char* word)
{
    size_t length = std::strlen(word);
    if (text.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != word[i]) return false;
    }
    return true;
}

bool Fail(const char* reason)
{
    return QVErrorThrowGeneric(QVSTR(reason));
}

bool MakeString(Text text, QVStringRef* r_string)
{
    // The length fits 32 bits because each text is a view into a buffer whose length is a
    // uint32_t.
    return QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        uint32_t(text.size()), kQVStringEncodingUTF8, false, r_string);
}

bool ParseAffinity(Text text, QVForeignThreadAffinity* r_affinity)
{
    // Empty covers both a binding without "?" and one that ends in it.
    if (text.empty()) {
        *r_affinity = kQVForeignThreadAffinityNone;
        return true;
    }
    if (EqualsCaseless(text, "ui")) {
        *r_affinity = kQVForeignThreadAffinityUI;
        return true;
    }
    return Fail("unknown thread affinity specified in binding string");
}

bool ParseC(Text rest, QVForeignBinding* binding)
{
    // The order of the cuts matters: "lib>f!stdcall?ui" gives "lib", then "f", and leaves
    // "stdcall?ui" to divide.
    Text library = TakeField(rest, '>');
    Text function = TakeField(rest, '!');
    Text convention;
    Text affinity;
    Divide(rest, '?', convention, affinity);
    // Without "!" the function is still at the head of the rest: "lib>f?ui" arrives here with "f"
    // as the convention.
    if (function.empty() && !convention.empty()) {
        function = convention;
        convention = Text();
    }

    binding->convention = kQVCallingConventionDefault;
    if (!convention.empty()) {
        uint32_t position = 0;
        while (position < kQVForeignCallingConventionCount
            && !EqualsCaseless(convention, kQVForeignCallingConventionNames[position]))
            ++position;
        if (position == kQVForeignCallingConventionCount) return Fail("unknown calling convention");
        // The position is the convention number, so "stdcall" gives 2; "default", at 0, keeps the
        // value set above.
        if (position != 0) binding->convention = position;
    }
    if (function.empty()) return Fail("no function specified in binding string");
    if (!ParseAffinity(affinity, &binding->affinity)) return false;
    binding->language = kQVForeignBindingLanguageC;
    return MakeString(library, &binding->library) && MakeString(function, &binding->function);
}

// The order of the tests decides. The names "new" and "interface" win over accessor and calling,
// and "static" comes before the accessors because it selects their static kinds. An accessor other
// than "get" or "set" does not affect the kind.
bool JavaCallType(Text name, Text accessor, Text calling, QVJavaCallType* r_type)
{
    if (name == "new") {
        *r_type = kQVJavaCallTypeConstructor;
    } else if (name == "interface") {
        *r_type = kQVJavaCallTypeInterfaceProxy;
    } else if (EqualsCaseless(calling, "static")) {
        *r_type = accessor == "get" ? kQVJavaCallTypeStaticGetter
            : accessor == "set"     ? kQVJavaCallTypeStaticSetter
                                    : kQVJavaCallTypeStatic;
    } else if (accessor == "get") {
        *r_type = kQVJavaCallTypeGetter;
    } else if (accessor == "set") {
        *r_type = kQVJavaCallTypeSetter;
    } else if (EqualsCaseless(calling, "nonvirtual")) {
        *r_type = kQVJavaCallTypeNonVirtual;
    } else if (calling.empty() || EqualsCaseless(calling, "instance")) {
        *r_type = kQVJavaCallTypeInstance;
    } else {
        return Fail("unknown calling convention");
    }
    return true;
}

bool ParseJava(Text rest, QVForeignBinding* binding)
{
    // The class goes first so that the dots in its name are not taken for the one that ends an
    // accessor.
    Text class_name = TakeField(rest, '>');
    Text accessor = TakeField(rest, '.');
    Text method = TakeField(rest, '!');
    Text calling;
    Text affinity;
    if (method.empty())
        Divide(rest, '?', method, affinity);
    else
        Divide(rest, '?', calling, affinity);

    Text name = method;
    Text arguments;
    Text return_signature;
    // "add(II)I" splits into the name "add", the arguments "II" and the return signature "I".
    // Without "(" the whole method is the name and both signatures stay empty.
    size_t open = method.find('(');
    if (open != Text::npos) {
        name = method.substr(0, open);
        Text signature = method.substr(open + 1);
        size_t close = signature.find(')');
        arguments = signature.substr(0, close);
        if (close != Text::npos) return_signature = signature.substr(close + 1);
    }

    if (!JavaCallType(name, accessor, calling, &binding->call_type)) return false;
    if (!ParseAffinity(affinity, &binding->affinity)) return false;
    binding->language = kQVForeignBindingLanguageJava;
    return MakeString(class_name, &binding->library) && MakeString(name, &binding->function)
        && MakeString(accessor, &binding->accessor) && MakeString(arguments, &binding->arguments)
        && MakeString(return_signature, &binding->return_signature);
}

} // namespace

bool QVForeignBindingParse(QVStringRef binding, bool has_builtin_table, QVForeignBinding* r_binding)
{
    *r_binding = QVForeignBinding {};
    int32_t index = 0;
    // Without a built-in table a number gets no special treatment: "12" goes on to ParseC as a
    // function name.
    if (has_builtin_table && QVTypeConvertStringToLongInteger(binding, &index)) {
        r_binding->language = kQVForeignBindingLanguageBuiltin;
        r_binding->index = index;
        return true;
    }

    char* utf8 = nullptr;
    uint32_t length = 0;
    // Nothing has been stored yet, so there is nothing to clear.
    if (!QVStringConvertToUTF8(binding, &utf8, &length)) return false;
    Text rest(utf8, length);
    Text language = TakeField(rest, ':');
    bool parsed;
    if (language.empty() || language == "c") {
        parsed = ParseC(rest, r_binding);
    } else if (language == "objc") {
        r_binding->language = kQVForeignBindingLanguageObjc;
        parsed = true;
    } else if (language == "java") {
        parsed = ParseJava(rest, r_binding);
    } else {
        parsed = Fail("unknown language");
    }
    // The views into this buffer, rest and language, are dangling from here on.
    QVMemoryDeallocate(utf8);
    // Strings made before the failing step are released here, so the caller gets an empty record.
    if (!parsed) QVForeignBindingClear(r_binding);
    return parsed;
}

void QVForeignBindingClear(QVForeignBinding* binding)
{
    QVValueRelease(binding->library);
    QVValueRelease(binding->function);
    QVValueRelease(binding->accessor);
    QVValueRelease(binding->arguments);
    QVValueRelease(binding->return_signature);
    *binding = QVForeignBinding {};
}
