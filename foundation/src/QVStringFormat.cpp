// String formatting: printf formats with the extra conversion "%@", which
// inserts a value. The stretches between "%@" conversions go to the C
// library's vsnprintf; the values are inserted here.

#include "QVStringInternal.h"

#include "QVMemory.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The argument size a conversion's prefix selects.
enum class SizePrefix {
    None, // also "h" and "hh": promoted to int
    Long, // "l"
    LongLong, // "ll", and "L" before an integer conversion
    IntMax, // "j"
    Size, // "z", and the pointer-sized "I"
    PtrDiff, // "t"
    Int64, // "I64"
    Int32, // "I32"
    LongDouble, // "L"
};

struct Conversion {
    bool width_star = false;
    bool precision_star = false;
    SizePrefix size = SizePrefix::None;
    // Where the prefix stands in the format, for translating this system's
    // own prefixes into the C library's.
    const char* prefix_begin = nullptr;
    const char* prefix_end = nullptr;
    char character = 0;
};

bool IsIntegerConversion(char character)
{
    return std::strchr("diouxXc", character) != nullptr;
}

bool IsFloatingConversion(char character)
{
    return std::strchr("aAeEfFgG", character) != nullptr;
}

// Parses one conversion; at points just after its "%". Returns the position
// after the conversion character, or null for a conversion this formatter
// does not know.
const char* ParseConversion(const char* at, Conversion* r_conversion)
{
    Conversion conversion;
    while (*at != 0 && std::strchr("-+ #0", *at) != nullptr)
        at += 1;
    if (*at == '*') {
        conversion.width_star = true;
        at += 1;
    } else {
        while (*at >= '0' && *at <= '9')
            at += 1;
    }
    if (*at == '.') {
        at += 1;
        if (*at == '*') {
            conversion.precision_star = true;
            at += 1;
        } else {
            while (*at >= '0' && *at <= '9')
                at += 1;
        }
    }

    conversion.prefix_begin = at;
    if (at[0] == 'h') {
        at += at[1] == 'h' ? 2 : 1;
    } else if (at[0] == 'l') {
        conversion.size = at[1] == 'l' ? SizePrefix::LongLong : SizePrefix::Long;
        at += at[1] == 'l' ? 2 : 1;
    } else if (at[0] == 'j') {
        conversion.size = SizePrefix::IntMax;
        at += 1;
    } else if (at[0] == 'z') {
        conversion.size = SizePrefix::Size;
        at += 1;
    } else if (at[0] == 't') {
        conversion.size = SizePrefix::PtrDiff;
        at += 1;
    } else if (at[0] == 'L') {
        conversion.size = SizePrefix::LongDouble;
        at += 1;
    } else if (at[0] == 'I') {
        if (at[1] == '6' && at[2] == '4') {
            conversion.size = SizePrefix::Int64;
            at += 3;
        } else if (at[1] == '3' && at[2] == '2') {
            conversion.size = SizePrefix::Int32;
            at += 3;
        } else {
            conversion.size = SizePrefix::Size;
            at += 1;
        }
    }
    conversion.prefix_end = at;

    char character = *at;
    if (!IsIntegerConversion(character) && !IsFloatingConversion(character)
        && std::strchr("sp%@", character) == nullptr)
        return nullptr;
    if (character == 0) return nullptr;
    conversion.character = character;
    *r_conversion = conversion;
    return at + 1;
}

// Steps the argument list past the arguments of one conversion, each read with
// the type it really has on this host.
void ConsumeArguments(const Conversion& conversion, va_list* arguments)
{
    if (conversion.width_star) (void)va_arg(*arguments, int);
    if (conversion.precision_star) (void)va_arg(*arguments, int);
    char character = conversion.character;
    if (IsIntegerConversion(character)) {
        switch (conversion.size) {
        case SizePrefix::None:
        case SizePrefix::Int32:
            (void)va_arg(*arguments, int);
            break;
        case SizePrefix::Long:
            (void)va_arg(*arguments, long);
            break;
        case SizePrefix::LongLong:
        case SizePrefix::LongDouble:
        case SizePrefix::Int64:
            (void)va_arg(*arguments, long long);
            break;
        case SizePrefix::IntMax:
            (void)va_arg(*arguments, intmax_t);
            break;
        case SizePrefix::Size:
            (void)va_arg(*arguments, size_t);
            break;
        case SizePrefix::PtrDiff:
            (void)va_arg(*arguments, ptrdiff_t);
            break;
        }
    } else if (IsFloatingConversion(character)) {
        if (conversion.size == SizePrefix::LongDouble)
            (void)va_arg(*arguments, long double);
        else
            (void)va_arg(*arguments, double);
    } else if (character == 's' || character == 'p') {
        (void)va_arg(*arguments, void*);
    }
}

// The C library's spelling of a prefix of this system's own.
const char* HostPrefix(const Conversion& conversion)
{
    if (*conversion.prefix_begin != 'I') return nullptr;
    switch (conversion.size) {
    case SizePrefix::Int64:
        return "ll";
    case SizePrefix::Int32:
        return "";
    default:
        return "z";
    }
}

// Formats one segment (no "%@" in it) with the C library and appends the
// bytes as native characters; then steps the arguments past the segment's.
bool AppendSegment(QVStringRef string, const char* begin, const char* end, va_list* arguments)
{
    if (begin == end) return true;
    size_t length = static_cast<size_t>(end - begin);
    if (std::memchr(begin, '%', length) == nullptr)
        return QVStringAppendNativeChars(string, begin, static_cast<uint32_t>(length));

    // The host's spelling of the segment is never longer than the segment.
    void* block;
    if (!QVMemoryAllocate(length + 1, &block)) return false;
    char* format = static_cast<char*>(block);
    char* out = format;
    for (const char* at = begin; at < end;) {
        if (*at != '%') {
            *out++ = *at++;
            continue;
        }
        Conversion conversion;
        const char* after = ParseConversion(at + 1, &conversion);
        const char* prefix = HostPrefix(conversion);
        const char* copy_end = prefix != nullptr ? conversion.prefix_begin : after;
        std::memcpy(out, at, static_cast<size_t>(copy_end - at));
        out += copy_end - at;
        if (prefix != nullptr) {
            size_t prefix_length = std::strlen(prefix);
            std::memcpy(out, prefix, prefix_length);
            out += prefix_length;
            std::memcpy(
                out, conversion.prefix_end, static_cast<size_t>(after - conversion.prefix_end));
            out += after - conversion.prefix_end;
        }
        at = after;
    }
    *out = 0;

    va_list sizing;
    va_copy(sizing, *arguments);
    int needed = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    bool appended = false;
    void* text = nullptr;
    if (needed >= 0 && QVMemoryAllocate(size_t(needed) + 1, &text)) {
        va_list formatting;
        va_copy(formatting, *arguments);
        int written
            = std::vsnprintf(static_cast<char*>(text), size_t(needed) + 1, format, formatting);
        va_end(formatting);
        appended = written >= 0
            && QVStringAppendNativeChars(string, static_cast<char*>(text), uint32_t(written));
    }
    QVMemoryDeallocate(text);
    QVMemoryDeallocate(format);
    if (!appended) return false;

    for (const char* at = begin; at < end;) {
        if (*at++ != '%') continue;
        Conversion conversion;
        at = ParseConversion(at, &conversion);
        ConsumeArguments(conversion, arguments);
    }
    return true;
}

// Appends the text of a "%@" argument: a string as it is, null as "(null)",
// any other value as its description; range, when given, selects part of it.
bool AppendValue(QVStringRef string, QVValueRef value, const QVRange* range)
{
    QVStringRef text;
    bool made;
    if (value == nullptr)
        made = QVStringCreateWithCString("(null)", &text);
    else if (QVValueTypeCodeOf(value) == kQVValueTypeCodeString)
        made = (text = QVValueRetain(static_cast<QVStringRef>(value))) != nullptr;
    else
        made = QVValueCopyDescription(value, &text);
    if (!made) return false;
    bool appended = range != nullptr ? QVStringAppendSubstring(string, text, *range)
                                     : QVStringAppend(string, text);
    QVValueRelease(text);
    return appended;
}

bool FormatInto(QVStringRef string, const char* format, va_list* arguments)
{
    const char* segment = format;
    const char* at = format;
    while (*at != 0) {
        if (*at != '%') {
            at += 1;
            continue;
        }
        const char* percent = at;
        Conversion conversion;
        at = ParseConversion(at + 1, &conversion);
        if (at == nullptr) return false;
        if (conversion.character != '@') continue;
        if (!AppendSegment(string, segment, percent, arguments)) return false;
        const QVRange* range = nullptr;
        if (conversion.width_star) range = va_arg(*arguments, const QVRange*);
        QVValueRef value = va_arg(*arguments, QVValueRef);
        if (!AppendValue(string, value, range)) return false;
        segment = at;
    }
    return AppendSegment(string, segment, at, arguments);
}

} // namespace

bool QVStringFormatV(QVStringRef* r_string, const char* format, va_list args)
{
    QVStringRef string;
    if (!QVStringCreateMutable(0, &string)) return false;
    va_list arguments;
    va_copy(arguments, args);
    bool formatted = FormatInto(string, format, &arguments);
    va_end(arguments);
    if (!formatted || !QVStringCopyAndRelease(string, r_string)) {
        QVValueRelease(string);
        return false;
    }
    return true;
}

bool QVStringFormat(QVStringRef* r_string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool formatted = QVStringFormatV(r_string, format, args);
    va_end(args);
    return formatted;
}

bool QVStringAppendFormatV(QVStringRef string, const char* format, va_list args)
{
    QVStringRef text;
    if (!QVStringFormatV(&text, format, args)) return false;
    bool appended = QVStringAppend(string, text);
    QVValueRelease(text);
    return appended;
}

bool QVStringAppendFormat(QVStringRef string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool appended = QVStringAppendFormatV(string, format, args);
    va_end(args);
    return appended;
}
