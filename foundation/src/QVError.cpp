// Errors: the pending error, error values with their backtraces, message
// templates, the built-in error types and the preallocated out-of-memory error.

#include "QVValueInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

QVTypeInfoRef kQVOutOfMemoryErrorTypeInfo = nullptr;
QVTypeInfoRef kQVGenericErrorTypeInfo = nullptr;
QVTypeInfoRef kQVUnboundTypeErrorTypeInfo = nullptr;
QVTypeInfoRef kQVUnimplementedErrorTypeInfo = nullptr;

namespace {

struct ErrorFrame {
    ErrorFrame* next;
    QVValueRef target;
    uint32_t row;
    uint32_t column;
};

} // namespace

struct QVError {
    QVValue header;
    QVTypeInfoRef type;
    QVStringRef message;
    QVArrayRef info;
    ErrorFrame* backtrace;
};

namespace {

QVErrorRef s_pending_error = nullptr;
QVErrorRef s_out_of_memory_error = nullptr;

void ErrorDestroy(QVValueRef value)
{
    QVErrorRef error = static_cast<QVErrorRef>(value);
    QVValueRelease(error->type);
    QVValueRelease(error->message);
    QVValueRelease(error->info);
    ErrorFrame* frame = error->backtrace;
    while (frame != nullptr) {
        ErrorFrame* next = frame->next;
        QVValueRelease(frame->target);
        QVMemoryDelete(frame);
        frame = next;
    }
}

bool ErrorEqual(QVValueRef value, QVValueRef other)
{
    QVTypeInfoRef type = static_cast<QVErrorRef>(value)->type;
    QVTypeInfoRef other_type = static_cast<QVErrorRef>(other)->type;
    if (type == nullptr || other_type == nullptr)
        return type == other_type;
    return QVValueIsEqualTo(type, other_type);
}

uint32_t ErrorHash(QVValueRef)
{
    return 0;
}

bool ErrorDescribe(QVValueRef value, QVStringRef* r_description)
{
    QVStringRef message = static_cast<QVErrorRef>(value)->message;
    if (message == nullptr)
        return false;
    *r_description = QVValueRetain(message);
    return true;
}

const QVValueTypeOperations kErrorOperations = {
    ErrorDestroy,
    nullptr,
    ErrorEqual,
    ErrorHash,
    ErrorDescribe,
};

// Allocates an error value that takes over the given message reference.
bool ErrorAllocate(QVTypeInfoRef type, QVStringRef message, QVArrayRef info, QVErrorRef* r_error)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeError, sizeof(QVError), &block))
        return false;
    QVErrorRef error = static_cast<QVErrorRef>(block);
    error->type = type != nullptr ? QVValueRetain(type) : nullptr;
    error->message = message;
    error->info = info != nullptr ? QVValueRetain(info) : nullptr;
    *r_error = error;
    return true;
}

ErrorFrame* FrameAtLevel(QVErrorRef error, uint32_t level)
{
    ErrorFrame* frame = error->backtrace;
    while (frame != nullptr && level-- > 0)
        frame = frame->next;
    return frame;
}

// Appends a value as "%@" formats it: a string as itself, anything else by
// its description. A value that has no description (a record) adds nothing
// instead of failing the whole error; only a failure that raised an error of
// its own (no memory) fails.
bool AppendValue(QVStringRef message, QVValueRef value)
{
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeString)
        return QVStringAppend(message, static_cast<QVStringRef>(value));
    QVErrorRef pending = QVErrorPeek();
    QVStringRef description;
    if (!QVValueCopyDescription(value, &description))
        return QVErrorPeek() == pending;
    bool appended = QVStringAppend(message, description);
    QVValueRelease(description);
    return appended;
}

// Appends the value stored under the key (compared caselessly); nothing when
// there is no array or no such key. A key that no name matches caselessly
// cannot be in the array, so no name is made for the lookup.
bool AppendField(QVStringRef message, QVStringRef message_template, uint32_t start, uint32_t count,
    QVArrayRef info)
{
    if (info == nullptr)
        return true;
    QVStringRef key_string;
    if (!QVStringCopySubstring(message_template, QVRangeMake(start, count), &key_string))
        return false;
    QVNameRef key = QVNameLookupCaseless(key_string);
    QVValueRelease(key_string);
    QVValueRef value;
    if (key == nullptr || !QVArrayFetchValue(info, false, key, &value))
        return true;
    return AppendValue(message, value);
}

bool FormatMessage(QVStringRef message_template, QVArrayRef info, QVStringRef message)
{
    uint32_t length = QVStringGetLength(message_template);
    uint32_t literal = 0; // start of the run of plain characters not yet appended
    auto flush = [&](uint32_t end) {
        bool appended = end == literal
            || QVStringAppendSubstring(message, message_template, QVRangeMake(literal, end - literal));
        return appended;
    };

    uint32_t i = 0;
    while (i < length) {
        if (QVStringGetCharAtIndex(message_template, i) != '%' || i + 1 >= length) {
            i += 1;
            continue;
        }
        QVChar next = QVStringGetCharAtIndex(message_template, i + 1);
        if (next == '%') {
            // Keep the first "%" of the pair, drop the second.
            if (!flush(i + 1))
                return false;
            i += 2;
            literal = i;
            continue;
        }
        if (next != '{' || i + 2 >= length) {
            i += 1;
            continue;
        }
        if (!flush(i))
            return false;
        uint32_t key_start = i + 2;
        uint32_t key_end = key_start;
        while (key_end < length && QVStringGetCharAtIndex(message_template, key_end) != '}')
            key_end += 1;
        if (key_end == length) {
            // An unterminated field leaves its key as plain text.
            literal = key_start;
            return flush(length);
        }
        if (!AppendField(message, message_template, key_start, key_end - key_start, info))
            return false;
        i = key_end + 1;
        literal = i;
    }
    return flush(length);
}

// Builds the information array of a key and value list.
bool CreateInfoV(va_list args, QVArrayRef* r_info)
{
    QVArrayRef info;
    if (!QVArrayCreateMutable(&info))
        return false;
    for (;;) {
        const char* key_text = va_arg(args, const char*);
        if (key_text == nullptr)
            break;
        QVValueRef value = va_arg(args, QVValueRef);
        if (value == nullptr)
            continue;
        QVNameRef key;
        if (!QVNameCreateWithNativeChars(key_text, uint32_t(std::strlen(key_text)), &key)) {
            QVValueRelease(info);
            return false;
        }
        bool stored = QVArrayStoreValue(info, true, key, value);
        QVValueRelease(key);
        if (!stored) {
            QVValueRelease(info);
            return false;
        }
    }
    // The error keeps its information unchanged, like the rest of it.
    if (!QVArrayCopyAndRelease(info, r_info)) {
        QVValueRelease(info);
        return false;
    }
    return true;
}

// The message template of an error type, following a named binding.
QVStringRef TypeMessageTemplate(QVTypeInfoRef type)
{
    return QVErrorTypeInfoGetMessage(type);
}

bool CreateWithMessageV(
    QVErrorRef* r_error, QVTypeInfoRef type, QVStringRef message_template, va_list args)
{
    QVArrayRef info;
    if (!CreateInfoV(args, &info))
        return false;
    bool created = QVErrorCreateWithMessage(type, message_template, info, r_error);
    QVValueRelease(info);
    return created;
}

// Creates an error and makes it pending. A throw always answers false; if the
// error cannot be made, the failure's own error is left pending.
bool CreateAndThrowV(QVTypeInfoRef type, QVStringRef message_template, va_list args)
{
    QVErrorRef error;
    if (!CreateWithMessageV(&error, type, message_template, args))
        return false;
    QVErrorThrow(error);
    QVValueRelease(error);
    return false;
}

} // namespace

bool QVErrorFormatMessage(QVStringRef message_template, QVArrayRef info, QVStringRef* r_message)
{
    QVStringRef message;
    if (!QVStringCreateMutable(0, &message))
        return false;
    if (!FormatMessage(message_template, info, message)) {
        QVValueRelease(message);
        return false;
    }
    // A failed AndRelease leaves the input with the caller.
    if (!QVStringCopyAndRelease(message, r_message)) {
        QVValueRelease(message);
        return false;
    }
    return true;
}

bool QVErrorCreateWithMessage(
    QVTypeInfoRef type, QVStringRef message_template, QVArrayRef info, QVErrorRef* r_error)
{
    QVStringRef message;
    if (!QVErrorFormatMessage(message_template, info, &message))
        return false;
    if (!ErrorAllocate(type, message, info, r_error)) {
        QVValueRelease(message);
        return false;
    }
    return true;
}

bool QVErrorCreate(QVTypeInfoRef type, QVArrayRef info, QVErrorRef* r_error)
{
    return QVErrorCreateWithMessage(type, TypeMessageTemplate(type), info, r_error);
}

bool QVErrorCreateV(QVErrorRef* r_error, QVTypeInfoRef type, va_list args)
{
    return CreateWithMessageV(r_error, type, TypeMessageTemplate(type), args);
}

bool QVErrorCreateS(QVErrorRef* r_error, QVTypeInfoRef type, ...)
{
    va_list args;
    va_start(args, type);
    bool created = CreateWithMessageV(r_error, type, TypeMessageTemplate(type), args);
    va_end(args);
    return created;
}

bool QVErrorCreateWithMessageV(
    QVErrorRef* r_error, QVTypeInfoRef type, QVStringRef message_template, va_list args)
{
    return CreateWithMessageV(r_error, type, message_template, args);
}

bool QVErrorCreateWithMessageS(
    QVErrorRef* r_error, QVTypeInfoRef type, QVStringRef message_template, ...)
{
    va_list args;
    va_start(args, message_template);
    bool created = CreateWithMessageV(r_error, type, message_template, args);
    va_end(args);
    return created;
}

bool QVErrorCreateAndThrow(QVTypeInfoRef type, ...)
{
    va_list args;
    va_start(args, type);
    CreateAndThrowV(type, TypeMessageTemplate(type), args);
    va_end(args);
    return false;
}

bool QVErrorCreateAndThrowWithMessage(QVTypeInfoRef type, QVStringRef message_template, ...)
{
    va_list args;
    va_start(args, message_template);
    CreateAndThrowV(type, message_template, args);
    va_end(args);
    return false;
}

bool QVErrorThrowGeneric(QVStringRef reason)
{
    return QVErrorCreateAndThrowWithMessage(kQVGenericErrorTypeInfo, TypeMessageTemplate(kQVGenericErrorTypeInfo),
        "reason", reason, nullptr);
}

bool QVErrorThrowGenericWithMessage(QVStringRef message_template, ...)
{
    va_list args;
    va_start(args, message_template);
    CreateAndThrowV(kQVGenericErrorTypeInfo, message_template, args);
    va_end(args);
    return false;
}

bool QVErrorThrowUnboundType(QVTypeInfoRef named_type)
{
    return QVErrorCreateAndThrowWithMessage(kQVUnboundTypeErrorTypeInfo,
        TypeMessageTemplate(kQVUnboundTypeErrorTypeInfo), "type", QVNamedTypeInfoGetName(named_type),
        nullptr);
}

bool QVErrorThrowUnimplemented(QVStringRef reason)
{
    return QVErrorCreateAndThrowWithMessage(kQVUnimplementedErrorTypeInfo,
        TypeMessageTemplate(kQVUnimplementedErrorTypeInfo), "reason", reason, nullptr);
}

bool QVErrorThrow(QVErrorRef error)
{
    // Retain first: the error being thrown may be the pending one.
    QVValueRetain(error);
    QVValueRelease(s_pending_error);
    s_pending_error = error;
    return false;
}

bool QVErrorCanReportOutOfMemory()
{
    return s_out_of_memory_error != nullptr;
}

bool QVErrorThrowOutOfMemory()
{
    if (s_out_of_memory_error == nullptr)
        std::abort();
    return QVErrorThrow(s_out_of_memory_error);
}

bool QVErrorCatch(QVErrorRef* r_error)
{
    if (s_pending_error == nullptr)
        return false;
    *r_error = s_pending_error;
    s_pending_error = nullptr;
    return true;
}

void QVErrorReset()
{
    QVValueRelease(s_pending_error);
    s_pending_error = nullptr;
}

bool QVErrorIsPending()
{
    return s_pending_error != nullptr;
}

QVErrorRef QVErrorPeek()
{
    return s_pending_error;
}

QVNameRef QVErrorGetDomain(QVErrorRef error)
{
    return QVErrorTypeInfoGetDomain(error->type);
}

QVStringRef QVErrorGetMessage(QVErrorRef error)
{
    return error->message;
}

QVArrayRef QVErrorGetInfo(QVErrorRef error)
{
    return error->info;
}

uint32_t QVErrorGetDepth(QVErrorRef error)
{
    uint32_t depth = 0;
    for (ErrorFrame* frame = error->backtrace; frame != nullptr; frame = frame->next)
        depth += 1;
    return depth;
}

QVValueRef QVErrorGetTargetAtLevel(QVErrorRef error, uint32_t level)
{
    ErrorFrame* frame = FrameAtLevel(error, level);
    return frame != nullptr ? frame->target : nullptr;
}

uint32_t QVErrorGetRowAtLevel(QVErrorRef error, uint32_t level)
{
    ErrorFrame* frame = FrameAtLevel(error, level);
    return frame != nullptr ? frame->row : 0;
}

uint32_t QVErrorGetColumnAtLevel(QVErrorRef error, uint32_t level)
{
    ErrorFrame* frame = FrameAtLevel(error, level);
    return frame != nullptr ? frame->column : 0;
}

bool QVErrorUnwind(QVErrorRef error, QVValueRef target, uint32_t row, uint32_t column)
{
    void* block;
    if (!QVMemoryNew(sizeof(ErrorFrame), &block))
        return false;
    ErrorFrame* frame = static_cast<ErrorFrame*>(block);
    frame->target = target != nullptr ? QVValueRetain(target) : nullptr;
    frame->row = row;
    frame->column = column;
    ErrorFrame** link = &error->backtrace;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = frame;
    return true;
}

namespace {

struct BuiltinErrorType {
    QVTypeInfoRef* type;
    const char* name;
    const char* message_template;
};

const BuiltinErrorType kBuiltinErrorTypes[] = {
    { &kQVOutOfMemoryErrorTypeInfo, "tarnwick.lang.OutOfMemoryError", "out of memory" },
    { &kQVGenericErrorTypeInfo, "tarnwick.lang.GenericError", "%{reason}" },
    { &kQVUnboundTypeErrorTypeInfo, "tarnwick.lang.UnboundTypeError",
        "attempt to use unbound named type %{type}" },
    { &kQVUnimplementedErrorTypeInfo, "tarnwick.lang.UnimplementedError", "%{reason}" },
};

bool CreateBuiltinErrorType(const BuiltinErrorType& builtin, QVNameRef domain)
{
    QVNameRef name;
    if (!QVNameCreateWithNativeChars(builtin.name, uint32_t(std::strlen(builtin.name)), &name))
        return false;
    QVStringRef message_template;
    if (!QVStringCreateWithCString(builtin.message_template, &message_template)) {
        QVValueRelease(name);
        return false;
    }
    bool created = QVNamedErrorTypeInfoCreate(name, domain, message_template, builtin.type);
    QVValueRelease(message_template);
    QVValueRelease(name);
    return created;
}

} // namespace

bool QVErrorInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeError, &kErrorOperations);

    QVNameRef domain;
    if (!QVNameCreateWithNativeChars("runtime", 7, &domain))
        return false;
    for (const BuiltinErrorType& builtin : kBuiltinErrorTypes) {
        if (!CreateBuiltinErrorType(builtin, domain)) {
            QVValueRelease(domain);
            return false;
        }
    }
    QVValueRelease(domain);
    return QVErrorCreate(kQVOutOfMemoryErrorTypeInfo, nullptr, &s_out_of_memory_error);
}

void QVErrorFinalize()
{
    QVErrorReset();
    QVValueRelease(s_out_of_memory_error);
    s_out_of_memory_error = nullptr;
    for (const BuiltinErrorType& builtin : kBuiltinErrorTypes) {
        QVValueRelease(*builtin.type);
        *builtin.type = nullptr;
    }
}

// The system's last error is the thread's last-error code; its description is
// the system message table's text for the code, exactly as the system gives it.
void QVSErrorReset()
{
    SetLastError(0);
}

uint32_t QVSErrorGetCode()
{
    return GetLastError();
}

bool QVSErrorGetDescription(void*, QVStringRef* r_description)
{
    DWORD code = GetLastError();
    if (code == 0) {
        *r_description = QVValueRetain(kQVEmptyString);
        return true;
    }
    LPWSTR text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS
                                      | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    bool created = QVStringCreateWithChars(reinterpret_cast<const QVChar*>(text), length, r_description);
    LocalFree(text);
    // Creating the string must not change the code a later call reads.
    SetLastError(code);
    return created;
}
