// Externals of the value-based interface: the library describes its
// handlers, and works on reference-counted variables through the engine's
// interface table.

#include "QVExternals.h"

#include "QVExternalInterface.h"
#include "QVExternalText.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVEngineGlobals.h"
#include "QVErrorNumbers.h"
#include "QVGlobals.h"
#include "QVStack.h"

#include "QVChunk.h"
#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVKeywordTables.h"
#include "QVParameter.h"
#include "QVScreen.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// The wrapper a library holds: a reference count and the buffer of the
// last native text fetched from it.
struct QVExternalVariable {
    QVExternalVariable() = default;
    // Frees the text of the last native fetch, so a native pointer that a library got from
    // VariableFetch lives no longer than the wrapper. The destructor is virtual because
    // VariableRelease deletes through this base class.
    virtual ~QVExternalVariable() { free(buffer); }
    QVExternalVariable(const QVExternalVariable&) = delete;
    QVExternalVariable& operator=(const QVExternalVariable&) = delete;

    // True for the wrappers that VariableCreate, IterateKeys and LookupKey hand to a library,
    // false for handler arguments, handler results and engine variables. VariableQuery reports a
    // real reference count just for the temporary ones.
    virtual bool IsTemporary() const = 0;
    virtual bool IsTransient() const = 0;
    // The current value, borrowed.
    virtual QVValueRef GetValueRef() = 0;
    // A false answer reaches the library as an error code, in most operations kFailed.
    virtual bool SetValueRef(QVValueRef value) = 0;

    // Starts at 1 for whoever makes the wrapper. The count is a plain integer, not an atomic one,
    // so retains and releases must not run at the same time on different threads.
    uint32_t references { 1 };
    // Must come from malloc, since the destructor and VariableFetch hand it to free. Null until
    // the first native fetch.
    char* buffer { nullptr };
};

namespace {

// Interface error codes.
enum : uint32_t {
    // These numbers go back to the library as they are, so changing one changes what a library
    // already built against the interface understands. Some operations below also return further
    // codes as bare numbers.
    kOk = 0,
    kFailed = 1,
    kNotImplemented = 2,
    kNoVariable = 3,
    kNoValue = 4,
    kNoIterator = 5,
    kBadType = 8,
    kNotBoolean = 9,
    kNotNumber = 10,
    kNotInteger = 11,
    kArrayForText = 12,
    kNulInText = 13,
    kNotArray = 14,
    kOutOfRange = 16,
    kBadVariableTag = 19,
    kBadContextTag = 20,
    kNoObject = 23,
    kScriptFailed = 32,
    kBadInterfaceTag = 36,
};

// A value of its own: arguments passed by value, results, temporaries.
class ValueVariable : public QVExternalVariable {
public:
    // Takes its own reference, so the caller keeps the one it came with and must still release it,
    // as Handle does after wrapping an argument. The temporary flag changes nothing but the answer
    // of IsTemporary.
    ValueVariable(QVValueRef value, bool temporary)
        : m_value(QVValueRetain(value))
        , m_temporary(temporary)
    {
    }
    ~ValueVariable() override { QVValueRelease(m_value); }
    bool IsTemporary() const override { return m_temporary; }
    bool IsTransient() const override { return true; }
    QVValueRef GetValueRef() override { return m_value; }
    bool SetValueRef(QVValueRef value) override
    {
        QVValueRef old = m_value;
        // The new value is retained before the old one is released. In the other order, storing
        // the value the wrapper already holds could free it before it is retained again.
        m_value = QVValueRetain(value);
        QVValueRelease(old);
        return true;
    }

private:
    QVValueRef m_value;
    bool m_temporary;
};

// An engine variable or one of its elements: reads and writes reach it.
class EngineVariable : public QVExternalVariable {
public:
    // A count of zero makes the wrapper stand for the whole variable, and keys may then be null.
    // With keys it stands for the element at that path. The keys are retained here and released in
    // the destructor.
    EngineVariable(QVVariable* variable, const QVArrayKey* keys, uint32_t count)
        : m_variable(variable)
    {
        for (uint32_t i = 0; i < count; ++i)
            m_keys.push_back(QVArrayKeyRetain(keys[i]));
    }
    ~EngineVariable() override
    {
        for (QVArrayKey key : m_keys)
            QVArrayKeyRelease(key);
    }
    bool IsTemporary() const override { return false; }
    bool IsTransient() const override { return false; }
    QVValueRef GetValueRef() override
    {
        // An empty path means the variable itself. The path calls below are used just for
        // elements.
        if (m_keys.empty()) return m_variable->GetValueRef();
        // The element as the variable holds it, borrowed; absent, empty.
        QVValueRef element
            = m_variable->GetValueAtPath(m_keys.data(), uint32_t(m_keys.size()), false);
        return element != nullptr ? element : kQVEmptyString;
    }
    bool SetValueRef(QVValueRef value) override
    {
        if (m_keys.empty()) return m_variable->SetValue(value);
        return m_variable->StoreAtPath(value, m_keys.data(), uint32_t(m_keys.size()), false);
    }

private:
    // Borrowed: the destructor releases the keys and leaves the variable alone, so the wrapper
    // must not be used once the variable is gone.
    QVVariable* m_variable;
    std::vector<QVArrayKey> m_keys;
};

// Wrapper for the "it" variable of the external handler now running. Handle sets it before
// entering the library and puts the earlier one back afterwards. Null outside a handler call, or
// when the calling context has no such variable.
QVExternalVariable* s_it = nullptr;
// Made by the first ContextQuery that asks for it and then kept, so every later query hands out
// the same wrapper.
EngineVariable* s_result = nullptr;

// The innermost script handler running, whose context the operations
// work in; a plain context of no object when none runs.
QVExecContext& Calling()
{
    if (QVExecContext* context = QVExternalCallingContext()) return *context;
    // One object made on first use and shared by later calls that arrive with no handler running,
    // so whatever state is left in it is seen by the next such call.
    static QVExecContext s_plain(nullptr, nullptr, nullptr);
    return s_plain;
}

// A two-bit field of the options decides: 0 takes the setting of the running handler, 1 means
// case-sensitive, and 2 or 3 mean caseless.
bool CaseSensitive(uint32_t options)
{
    uint32_t choice = (options >> QV_EXTERNAL_OPTION_CASE_SHIFT) & 3;
    return choice == 0 ? Calling().IsCaseSensitive() : choice == 1;
}

// Follows the two-bit rule of CaseSensitive: 0 takes the handler's setting, 1 turns it on, 2 or 3
// turn it off. With it on, the text "010" reads as 8, otherwise as 10.
bool ConvertOctals(uint32_t options)
{
    uint32_t choice = (options >> QV_EXTERNAL_OPTION_OCTAL_SHIFT) & 3;
    return choice == 0 ? Calling().GetConvertOctals() : choice == 1;
}

// ---- text and numbers -----------------------------------------------------

bool IsSpace(char c)
{
    // Compares with fixed characters, so the answer does not change with the C locale as that of
    // isspace can.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Text to a 64-bit integer by the interface's rules: sign, "0x", octal
// when on, decimals allowed only as zeros, white space around.
uint32_t ParseInteger(const std::string& text, bool octal, int64_t& r_value)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    // One sign at most is taken. In "+-5" the second sign stops the digit loop at once, and the
    // text is answered with kNotNumber.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t base = 10;
    // The prefix is skipped and does not count as digits, so "0x" alone ends as kNotNumber while
    // "-0x10" gives -16.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (octal && i < text.size() && text[i] == '0') {
        // The leading zero is not skipped, so a lone "0" still counts one digit and reads as zero.
        // With octal on, "010" gives 8, while "08" stops at the 8 and is answered with kNotNumber.
        base = 8;
    }
    uint64_t value = 0;
    size_t digits = 0;
    bool overflow = false;
    for (; i < text.size(); ++i, ++digits) {
        char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            break;
        if (digit >= base) break;
        value = value * base + digit;
        // The flag stays set once raised, so it does not matter that the 64-bit value can wrap on
        // a long run of digits. "4294967295" passes and "4294967296" raises it.
        if (value > 0xFFFFFFFFull) overflow = true;
    }
    if (digits == 0) return kNotNumber;
    // Decimals are looked at for base 10 only. "12." and "12.00" give 12, and "12.50" is
    // kNotInteger. A text such as ".0" has already failed above, for want of a digit before the
    // point.
    if (base == 10 && i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (text[i] != '0') return kNotInteger;
    }
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i != text.size()) return kNotNumber;
    // Tested after the syntax, so a long run of digits followed by letters is reported as
    // kNotNumber and not as out of range.
    if (overflow) return kOutOfRange;
    // The magnitude fits in 32 bits here, so the result lies between -4294967295 and 4294967295.
    // That is wider than either 32-bit type, and VariableFetch narrows it to the range of the type
    // asked for.
    r_value = negative ? -int64_t(value) : int64_t(value);
    return kOk;
}

// Reads text as a real number. Hexadecimal and octal texts go through ParseInteger and so hold
// whole numbers of at most 32 bits; anything else goes to strtod. White space is allowed on both
// sides, and r_value is written only on success.
uint32_t ParseReal(const std::string& text, bool octal, double& r_value)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    // A second octal digit is required, so "0" and "0.5" stay decimal. "08" does too and reads as
    // 8 here, although ParseInteger refuses it with octal on.
    bool oct = octal && i + 1 < text.size() && text[i] == '0' && text[i + 1] >= '0'
        && text[i + 1] <= '7';
    if (hex || oct) {
        int64_t value = 0;
        // The sign has been consumed and is not in the part passed on, so it is applied to the
        // result below: "-0x10" gives 16 from ParseInteger and -16 here.
        uint32_t code = ParseInteger(text.substr(i), octal, value);
        if (code != kOk) return code == kNotInteger ? kNotNumber : code;
        r_value = negative ? -double(value) : double(value);
        return kOk;
    }
    // The copy starts at the sign, which strtod reads itself, and holds at most 383 characters. A
    // number that runs on past that leaves characters over and fails the end check below with
    // kNotNumber.
    std::string number = text.substr(start, 383);
    char* end = nullptr;
    double value = strtod(number.c_str(), &end);
    if (end == number.c_str()) return kNotNumber;
    // Turns the place where strtod stopped in the copy into a position in the whole text, so that
    // what follows the number, beyond the copy too, must be white space.
    size_t j = start + size_t(end - number.c_str());
    while (j < text.size() && IsSpace(text[j]))
        ++j;
    if (j != text.size()) return kNotNumber;
    r_value = value;
    return kOk;
}

// The value as text for the fetches: empty for null, "true"/"false", a
// number by the options' format, a name's text, data as native characters.
uint32_t ValueText(QVValueRef value, uint32_t options, QVStringRef& r_text)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeArray:
        return kArrayForText;
    case kQVValueTypeCodeNumber: {
        uint32_t format = (options >> QV_EXTERNAL_OPTION_REAL_FORMAT_SHIFT) & 3;
        auto number = static_cast<QVNumberRef>(value);
        // The patterns apply to real numbers only. An integer, or format 0, leaves the switch and
        // takes the general conversion of the running handler's context.
        if (format == 0 || QVNumberIsInteger(number)) break;
        // Indexed by the format, 1 to 3; index 0 is just a filler, since that format has left
        // above. For 1.5, format 1 gives "1.500000" and format 3 gives "1.5".
        const char* patterns[] = { "", "%f", "%e", "%0.16g" };
        // Large enough for "%f" of the largest double, which has 309 digits before the point, then
        // the point, six decimals and perhaps a sign.
        char text[400];
        snprintf(text, sizeof text, patterns[format], QVNumberFetchAsReal(number));
        return QVStringCreateWithCString(text, &r_text) ? kOk : kFailed;
    }
    default:
        break;
    }
    // A failed conversion is reported to the library as a code, so the engine's pending error is
    // cleared and does not surface later in the script.
    if (!Calling().ConvertToString(value, r_text)) {
        QVErrorReset();
        return kFailed;
    }
    return kOk;
}

// Copies the text as native bytes into a std::string and frees the buffer it came in. A failed
// conversion also gives an empty string, which ParseInteger and ParseReal then answer with
// kNotNumber.
std::string NativeOf(QVStringRef text)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!QVExternalBytesOf(text, false, bytes, count)) return std::string();
    std::string native(bytes, count);
    free(bytes);
    return native;
}

uint32_t Utf16Length(const uint16_t* units)
{
    uint32_t count = 0;
    while (units[count] != 0)
        ++count;
    return count;
}

// A value given by the options' type and pointer: false with a code.
uint32_t ValueOf(uint32_t options, const void* pointer, QVValueRef& r_value)
{
    QVStringRef text = nullptr;
    // The low byte of the options names the type; higher bits carry choices such as the number
    // format. On kOk the caller owns one reference to r_value, also when the value came from
    // another variable, and on any other code r_value is not set.
    switch (options & 0xFF) {
    case kQVExternalValueVariable:
        // The pointer leads to a variable handle and is not the handle itself, hence the extra
        // step.
        r_value = QVValueRetain((*static_cast<QVExternalVariable* const*>(pointer))->GetValueRef());
        return kOk;
    case kQVExternalValueBoolean:
        r_value = QVValueRetain(*static_cast<const bool*>(pointer) ? kQVTrue : kQVFalse);
        return kOk;
    case kQVExternalValueInteger: {
        QVNumberRef number = nullptr;
        if (!QVNumberCreateWithInteger(*static_cast<const int32_t*>(pointer), &number))
            return kFailed;
        r_value = number;
        return kOk;
    }
    case kQVExternalValueCardinal: {
        QVNumberRef number = nullptr;
        if (!QVNumberCreateWithUnsignedInteger(*static_cast<const uint32_t*>(pointer), &number))
            return kFailed;
        r_value = number;
        return kOk;
    }
    case kQVExternalValueReal: {
        QVNumberRef number = nullptr;
        if (!QVNumberCreateWithReal(*static_cast<const double*>(pointer), &number)) return kFailed;
        r_value = number;
        return kOk;
    }
    case kQVExternalValueNativeRecord:
    case kQVExternalValueUTF8Record: {
        auto* record = static_cast<const QVExternalStringRecord*>(pointer);
        bool utf8 = (options & 0xFF) == kQVExternalValueUTF8Record;
        if (!QVExternalStringFromBytes(record->buffer, record->length, utf8, text)) return kFailed;
        break;
    }
    case kQVExternalValueNativeCString:
    case kQVExternalValueUTF8CString: {
        bool utf8 = (options & 0xFF) == kQVExternalValueUTF8CString;
        // For the C string types the pointer is the text itself. KeyName differs: there the
        // pointer leads to a char pointer.
        if (!QVExternalStringFromCString(static_cast<const char*>(pointer), utf8, text))
            return kFailed;
        break;
    }
    case kQVExternalValueUTF16Record: {
        auto* record = static_cast<const QVExternalUTF16Record*>(pointer);
        if (!QVStringCreateWithChars(
                reinterpret_cast<const QVChar*>(record->buffer), record->length, &text))
            return kFailed;
        break;
    }
    case kQVExternalValueUTF16CString: {
        auto* units = static_cast<const uint16_t*>(pointer);
        if (!QVStringCreateWithChars(
                reinterpret_cast<const QVChar*>(units), Utf16Length(units), &text))
            return kFailed;
        break;
    }
    case kQVExternalValueNativeChar:
        if (!QVExternalStringFromBytes(pointer, 1, false, text)) return kFailed;
        break;
    default:
        return kBadType;
    }
    r_value = text;
    return kOk;
}

// A text given back to the library in a new buffer it owns.
uint32_t GiveText(QVStringRef text, uint32_t type, void* r_value)
{
    // For the record and C string types the buffer goes to the library and is not freed here. What
    // r_value points to depends on the type: a record, a pointer or a single char.
    switch (type) {
    case kQVExternalValueUTF8Record:
    case kQVExternalValueUTF8CString:
    case kQVExternalValueNativeRecord:
    case kQVExternalValueNativeCString: {
        bool utf8 = type == kQVExternalValueUTF8Record || type == kQVExternalValueUTF8CString;
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!QVExternalBytesOf(text, utf8, bytes, count)) return kFailed;
        // A C string comes without its length, while a record carries the byte count beside the
        // pointer.
        if (type == kQVExternalValueUTF8CString || type == kQVExternalValueNativeCString) {
            *static_cast<char**>(r_value) = bytes;
        } else {
            auto* record = static_cast<QVExternalStringRecord*>(r_value);
            record->buffer = bytes;
            record->length = count;
        }
        return kOk;
    }
    case kQVExternalValueUTF16Record:
    case kQVExternalValueUTF16CString: {
        QVChar* units = nullptr;
        uint32_t count = 0;
        if (!QVStringConvertToUnicode(text, &units, &count)) return kFailed;
        if (type == kQVExternalValueUTF16CString) {
            *static_cast<uint16_t**>(r_value) = reinterpret_cast<uint16_t*>(units);
        } else {
            auto* record = static_cast<QVExternalUTF16Record*>(r_value);
            record->buffer = reinterpret_cast<const uint16_t*>(units);
            record->length = count;
        }
        return kOk;
    }
    case kQVExternalValueNativeChar: {
        // Gives the first native byte, or NUL for empty text. No buffer changes hands for this
        // type.
        std::string native = NativeOf(text);
        *static_cast<char*>(r_value) = native.empty() ? '\0' : native[0];
        return kOk;
    }
    default:
        return kBadType;
    }
}

// ---- the variable operations ----------------------------------------------

uint32_t VariableCreate(QVExternalVariableRef* r_variable)
{
    if (r_variable == nullptr) return kNoVariable;
    // Starts out empty and temporary, with its single reference belonging to the library, which
    // gives it back through VariableRelease.
    auto* variable = new (std::nothrow) ValueVariable(kQVEmptyString, true);
    if (variable == nullptr) return kFailed;
    *r_variable = variable;
    return kOk;
}

uint32_t VariableRetain(QVExternalVariableRef variable)
{
    if (variable == nullptr) return kNoVariable;
    variable->references += 1;
    return kOk;
}

// Deletes the wrapper when the last reference goes, and its native text buffer with it. For an
// argument this normally happens at the end of Handle, unless the library has retained it.
uint32_t VariableRelease(QVExternalVariableRef variable)
{
    if (variable == nullptr) return kNoVariable;
    if (--variable->references == 0) delete variable;
    return kOk;
}

// True when the keys are exactly 1 to count, in any order of iteration. Array keys are distinct,
// so count keys that all lie in that range must fill it: 2, 1, 3 passes, while 1, 2, 4 fails
// because 4 is above the count of 3. An empty array passes.
bool IsSequence(QVArrayRef array)
{
    uint32_t count = QVArrayGetCount(array);
    uintptr_t iterator = 0;
    QVArrayKey key;
    QVValueRef element = nullptr;
    uint32_t seen = 0;
    while (QVArrayIterateKeys(array, &iterator, &key, &element)) {
        int64_t index = 0;
        QVAutoString text;
        if (!QVArrayKeyCopyString(key, text.Out())) return false;
        std::string native = NativeOf(text);
        // Comparing with the number written back out refuses keys that read as a number but are
        // spelled otherwise, such as "01", "+1" or "1.0".
        if (ParseInteger(native, false, index) != kOk || index < 1 || index > int64_t(count)
            || std::to_string(index) != native)
            return false;
        seen += 1;
    }
    return seen == count;
}

// Null, empty text, a name with empty text and an array without elements count as empty. Numbers
// and booleans do not, so 0 and false are values. The array operations use this to treat an empty
// variable as an array with no keys.
bool IsEmptyValue(QVValueRef value)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return true;
    case kQVValueTypeCodeString:
        return QVStringGetLength(static_cast<QVStringRef>(value)) == 0;
    case kQVValueTypeCodeName:
        return QVStringGetLength(QVNameGetString(static_cast<QVNameRef>(value))) == 0;
    case kQVValueTypeCodeArray:
        return QVArrayIsEmpty(static_cast<QVArrayRef>(value));
    default:
        return false;
    }
}

// Answers one question about a variable, chosen by the tag. The type written through r_value
// follows the tag, a bool or a uint32_t, so the library has to pass a pointer that fits. An
// unknown tag writes nothing.
uint32_t VariableQuery(QVExternalVariableRef variable, uint32_t tag, void* r_value)
{
    if (variable == nullptr) return kNoVariable;
    QVValueRef value = variable->GetValueRef();
    uint32_t type = QVValueGetTypeCode(value);
    bool is_array = type == kQVValueTypeCodeArray;
    switch (tag) {
    case 1:
        *static_cast<bool*>(r_value) = variable->IsTemporary();
        return kOk;
    case 2:
        *static_cast<bool*>(r_value) = variable->IsTransient();
        return kOk;
    case 3: {
        uint32_t answer = 0;
        // Answers 2 for a number, 4 for an array and 1 for another type whose code is not above
        // that of data; anything else leaves 0. Numbers and arrays are tested first, so the order
        // of the type codes matters only for the rest.
        if (type == kQVValueTypeCodeNumber)
            answer = 2;
        else if (is_array)
            answer = 4;
        else if (type <= kQVValueTypeCodeData)
            answer = 1;
        *static_cast<uint32_t*>(r_value) = answer;
        return kOk;
    }
    // Answers 0 for a wrapper that is not temporary, whatever its count is.
    case 4:
        *static_cast<uint32_t*>(r_value) = variable->IsTemporary() ? variable->references : 0;
        return kOk;
    case 5:
        *static_cast<bool*>(r_value) = is_array || IsEmptyValue(value);
        return kOk;
    // An empty value counts as a sequence of no elements, so a variable that was just created
    // passes too.
    case 6:
        *static_cast<bool*>(r_value)
            = IsEmptyValue(value) || (is_array && IsSequence(static_cast<QVArrayRef>(value)));
        return kOk;
    case 7:
        *static_cast<bool*>(r_value) = IsEmptyValue(value);
        return kOk;
    default:
        return kBadVariableTag;
    }
}

uint32_t VariableClear(QVExternalVariableRef variable)
{
    if (variable == nullptr) return kNoVariable;
    return variable->SetValueRef(kQVEmptyString) ? kOk : kFailed;
}

uint32_t VariableExchange(QVExternalVariableRef left, QVExternalVariableRef right)
{
    if (left == nullptr || right == nullptr) return kNoVariable;
    // Keeps the left value alive: the first store below drops the left variable's own hold on it
    // before the right one has taken it.
    QVAutoValueRef held(QVValueRetain(left->GetValueRef()));
    if (!left->SetValueRef(right->GetValueRef()) || !right->SetValueRef(held.Get())) return kFailed;
    return kOk;
}

// The value a store or an append is given, after the checks both make.
uint32_t GivenValue(QVExternalVariableRef variable, uint32_t options, const void* pointer,
    QVAutoValueRef& r_value)
{
    if (variable == nullptr) return kNoVariable;
    if (pointer == nullptr) return kNoValue;
    QVValueRef value = nullptr;
    // On failure the engine's error is cleared and the code alone goes back. On success r_value
    // takes over the reference that ValueOf made and releases it when the caller returns.
    uint32_t code = ValueOf(options, pointer, value);
    if (code != kOk) {
        QVErrorReset();
        return code;
    }
    r_value.Reset(value);
    return kOk;
}

uint32_t VariableStore(QVExternalVariableRef variable, uint32_t options, const void* pointer)
{
    QVAutoValueRef value;
    uint32_t code = GivenValue(variable, options, pointer, value);
    if (code != kOk) return code;
    return variable->SetValueRef(value.Get()) ? kOk : kFailed;
}

// Gets a number as a double for the integer and the real fetches. A number value is passed on as
// it is, even when as_integer is set and it has a fraction, so VariableFetch still checks for
// wholeness. Other values are turned to text and parsed.
uint32_t FetchNumber(QVValueRef value, uint32_t options, double& r_real, bool as_integer)
{
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeNumber) {
        r_real = QVNumberFetchAsReal(static_cast<QVNumberRef>(value));
        return kOk;
    }
    // Answered here as kNotNumber; ValueText would give kArrayForText, which is meant for text
    // fetches.
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeArray) return kNotNumber;
    QVAutoString text;
    if (ValueText(value, options, text.Out()) != kOk) return kNotNumber;
    std::string native = NativeOf(text);
    if (as_integer) {
        int64_t integer = 0;
        uint32_t code = ParseInteger(native, ConvertOctals(options), integer);
        if (code != kOk) return code;
        r_real = double(integer);
        return kOk;
    }
    return ParseReal(native, ConvertOctals(options), r_real);
}

// Converts the current value to the type in the low byte of the options and writes it through
// r_value. The types differ in who owns the outcome: native records and native C strings stay with
// the variable, while UTF-8 and UTF-16 texts are new buffers for the library.
uint32_t VariableFetch(QVExternalVariableRef variable, uint32_t options, void* r_value)
{
    if (variable == nullptr) return kNoVariable;
    if (r_value == nullptr) return kNoValue;
    QVValueRef value = variable->GetValueRef();
    uint32_t type = options & 0xFF;
    switch (type) {
    case kQVExternalValueVariable: {
        // Here r_value is an input: it leads to the handle of an existing variable, and the value
        // is stored in that one.
        QVExternalVariable* other = *static_cast<QVExternalVariable**>(r_value);
        if (other == nullptr) return kNoVariable;
        return other->SetValueRef(value) ? kOk : kFailed;
    }
    case kQVExternalValueBoolean: {
        // Boolean values are compared by identity with kQVTrue. Any other value must read "true"
        // or "false" as text, in upper or lower case, so the number 1 is kNotBoolean.
        if (QVValueGetTypeCode(value) == kQVValueTypeCodeBoolean) {
            *static_cast<bool*>(r_value) = value == kQVTrue;
            return kOk;
        }
        QVAutoString text;
        if (ValueText(value, options, text.Out()) != kOk) return kNotBoolean;
        if (QVStringIsEqualToCString(text, "true", kQVStringCompareCaseless))
            *static_cast<bool*>(r_value) = true;
        else if (QVStringIsEqualToCString(text, "false", kQVStringCompareCaseless))
            *static_cast<bool*>(r_value) = false;
        else
            return kNotBoolean;
        return kOk;
    }
    case kQVExternalValueInteger:
    case kQVExternalValueCardinal: {
        double real = 0;
        uint32_t code = FetchNumber(value, options, real, true);
        if (code != kOk) return code;
        // A number within a few rounding errors of a whole one is taken as whole.
        // 2.9999999999999996 has floor 2 and a fraction just under 1, so it becomes 3, while 2.5
        // is kNotInteger. NaN and infinity give a NaN fraction, fail both comparisons and are
        // kNotInteger as well.
        double whole = std::floor(real);
        double fraction = real - whole;
        constexpr double kEpsilon = 2.220446049250313e-15;
        if (fraction <= kEpsilon)
            real = whole;
        else if (fraction >= 1 - kEpsilon)
            real = whole + 1;
        else
            return kNotInteger;
        if (type == kQVExternalValueInteger) {
            // The range is checked while the number is still a double, because converting a double
            // that does not fit the integer type is undefined behaviour in C++.
            if (real < -2147483648.0 || real > 2147483647.0) return kOutOfRange;
            *static_cast<int32_t*>(r_value) = int32_t(real);
        } else {
            if (real < 0 || real > 4294967295.0) return kOutOfRange;
            *static_cast<uint32_t*>(r_value) = uint32_t(real);
        }
        return kOk;
    }
    case kQVExternalValueReal: {
        double real = 0;
        uint32_t code = FetchNumber(value, options, real, false);
        if (code == kOk) *static_cast<double*>(r_value) = real;
        return code;
    }
    case kQVExternalValueNativeRecord:
    case kQVExternalValueNativeCString:
    case kQVExternalValueUTF8Record:
    case kQVExternalValueUTF8CString:
    case kQVExternalValueUTF16Record:
    case kQVExternalValueUTF16CString:
    case kQVExternalValueNativeChar: {
        QVAutoString text;
        // Null has no text to convert and is given out as empty text, so a text fetch of it
        // succeeds.
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeNull) {
            uint32_t code = ValueText(value, options, text.Out());
            if (code != kOk) return code;
        } else if (!QVStringCopy(kQVEmptyString, text.Out())) {
            return kFailed;
        }
        if (type == kQVExternalValueNativeRecord || type == kQVExternalValueNativeCString) {
            // Native text lives in the variable's buffer until the next fetch.
            std::string native = NativeOf(text);
            // A C string would appear to end at the inner NUL and lose the rest without notice. A
            // record gives its length, so it may hold such text.
            if (type == kQVExternalValueNativeCString && native.find('\0') != std::string::npos)
                return kNulInText;
            char* buffer = static_cast<char*>(malloc(native.size() + 1));
            if (buffer == nullptr) return kFailed;
            memcpy(buffer, native.data(), native.size());
            buffer[native.size()] = '\0';
            // The old buffer is freed only after the new one exists, so a failed allocation leaves
            // the earlier text valid. On success, pointers from the previous native fetch of this
            // variable become invalid.
            free(variable->buffer);
            variable->buffer = buffer;
            if (type == kQVExternalValueNativeCString) {
                *static_cast<char**>(r_value) = buffer;
            } else {
                auto* record = static_cast<QVExternalStringRecord*>(r_value);
                record->buffer = buffer;
                record->length = uint32_t(native.size());
            }
            return kOk;
        }
        uint32_t code = GiveText(text, type, r_value);
        QVErrorReset();
        return code;
    }
    default:
        return kBadType;
    }
}

// Joins both sides as text: a variable holding 12 with the integer 3 appended becomes "123". The
// options serve twice, for the type of the given value and for the number format of both texts. An
// array on either side gives kFailed.
uint32_t VariableAppend(QVExternalVariableRef variable, uint32_t options, const void* pointer)
{
    QVAutoValueRef held;
    uint32_t code = GivenValue(variable, options, pointer, held);
    if (code != kOk) return code;
    QVValueRef value = held.Get();
    QVAutoString current;
    QVAutoString tail;
    if (ValueText(variable->GetValueRef(), options, current.Out()) != kOk
        || ValueText(value, options, tail.Out()) != kOk)
        return kFailed;
    QVAutoString joined;
    // The join is built in a mutable copy, so the text fetched from the variable is not changed in
    // place and a failed append leaves the variable as it was.
    if (!QVStringMutableCopy(current, joined.Out()) || !QVStringAppend(joined, tail)) {
        QVErrorReset();
        return kFailed;
    }
    return variable->SetValueRef(joined) ? kOk : kFailed;
}

// Stands in two places of kInterface, so that the entries after them keep their positions.
uint32_t VariableNotImplemented(QVExternalVariableRef, uint32_t, const void*)
{
    return kNotImplemented;
}

// An empty value of any type counts as an array of no keys. Any other value that is not an array
// is refused with kNotArray.
uint32_t CountKeys(QVExternalVariableRef variable, uint32_t* r_count)
{
    if (variable == nullptr) return kNoVariable;
    if (r_count == nullptr) return kNoValue;
    QVValueRef value = variable->GetValueRef();
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeArray) {
        *r_count = QVArrayGetCount(static_cast<QVArrayRef>(value));
        return kOk;
    }
    if (IsEmptyValue(value)) {
        *r_count = 0;
        return kOk;
    }
    return kNotArray;
}

// Hands out one key and its element for each call, with the position kept by the library in
// x_iterator between calls. The key is written through r_key in the type of the options, and the
// element comes as a new wrapper.
uint32_t IterateKeys(QVExternalVariableRef variable, uintptr_t* x_iterator, uint32_t options,
    void* r_key, QVExternalVariableRef* r_element)
{
    if (variable == nullptr) return kNoVariable;
    if (x_iterator == nullptr) return kNoIterator;
    QVValueRef value = variable->GetValueRef();
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeArray) {
        *x_iterator = 0;
        return IsEmptyValue(value) ? kOk : kNotArray;
    }
    // With neither pointer given, the call only confirms that the variable holds an array. One
    // without the other is refused with kNoVariable.
    if (r_key == nullptr) return r_element != nullptr ? kNoVariable : kOk;
    if (r_element == nullptr) return kNoVariable;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    // The step is made on a local copy and written back at the very end. When the key does not fit
    // the type asked for, the library's iterator still stands before this element, and the call
    // can be repeated with another type.
    uintptr_t iterator = *x_iterator;
    if (!QVArrayIterate(static_cast<QVArrayRef>(value), &iterator, &key, &element)) {
        QVErrorReset();
        return kOk;
    }
    uint32_t type = options & 0xFF;
    QVStringRef text = QVNameGetString(key);
    uint32_t code = kOk;
    switch (type) {
    case kQVExternalValueVariable: {
        // The library supplies the variable that receives the key; it is not created here.
        QVExternalVariable* into = *static_cast<QVExternalVariable**>(r_key);
        code = into == nullptr ? kNoVariable : into->SetValueRef(text) ? kOk : kFailed;
        break;
    }
    case kQVExternalValueBoolean:
        *static_cast<bool*>(r_key)
            = QVStringIsEqualToCString(text, "true", kQVStringCompareCaseless);
        break;
    case kQVExternalValueInteger:
    case kQVExternalValueCardinal: {
        int64_t integer = 0;
        code = ParseInteger(NativeOf(text), ConvertOctals(options), integer);
        if (code == kOk && type == kQVExternalValueInteger)
            *static_cast<int32_t*>(r_key) = int32_t(integer);
        else if (code == kOk)
            *static_cast<uint32_t*>(r_key) = uint32_t(integer);
        break;
    }
    case kQVExternalValueReal: {
        double real = 0;
        code = ParseReal(NativeOf(text), ConvertOctals(options), real);
        if (code == kOk) *static_cast<double*>(r_key) = real;
        break;
    }
    case kQVExternalValueNativeRecord:
    case kQVExternalValueNativeCString:
    case kQVExternalValueUTF8CString:
        code = GiveText(text, type, r_key);
        break;
    default:
        code = kBadType;
        break;
    }
    if (code != kOk) {
        QVErrorReset();
        return code;
    }
    // The wrapper keeps its own reference to the element and belongs to the library, which must
    // release it. A store into it changes the wrapper's value and not the array.
    auto* wrapper = new (std::nothrow) ValueVariable(element, true);
    if (wrapper == nullptr) return kFailed;
    *r_element = wrapper;
    *x_iterator = iterator;
    return kOk;
}

// Makes a name from a key given by the library. Native and UTF-8 C strings are the types taken
// here, and r_name is an owned reference on success.
uint32_t KeyName(uint32_t options, const void* key, QVNameRef& r_name)
{
    uint32_t type = options & 0xFF;
    if (type != kQVExternalValueNativeCString && type != kQVExternalValueUTF8CString)
        return kBadType;
    // The pointer leads to a char pointer, one step more than for the C string types in ValueOf.
    const char* text = *static_cast<const char* const*>(key);
    if (text == nullptr) return kNoValue;
    QVAutoString string;
    if (!QVExternalStringFromCString(text, type == kQVExternalValueUTF8CString, string.Out())
        || !QVNameCreate(string, &r_name)) {
        QVErrorReset();
        return kFailed;
    }
    return kOk;
}

uint32_t RemoveKey(QVExternalVariableRef variable, uint32_t options, const void* key)
{
    if (variable == nullptr) return kNoVariable;
    if (key == nullptr) return kNoValue;
    QVValueRef value = variable->GetValueRef();
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeArray) return kNotArray;
    QVAutoName name;
    uint32_t code = KeyName(options, key, name.Out());
    if (code != kOk) return code;
    QVAutoValue<QVArrayRef> array;
    // The value from GetValueRef is borrowed and may have other holders, so the key is removed
    // from a mutable copy, which then replaces the variable's value.
    if (!QVArrayMutableCopy(static_cast<QVArrayRef>(value), array.Out())
        || !QVArrayRemoveValue(array, CaseSensitive(options), name)
        || !variable->SetValueRef(array)) {
        QVErrorReset();
        return kScriptFailed;
    }
    return kOk;
}

// Finds an element by key and gives it out in a wrapper. Without create, a missing element is kOk
// with a null r_element, so a library must test the pointer as well as the code. With create, a
// missing element is first stored as empty text, and an empty variable becomes an array.
uint32_t LookupKey(QVExternalVariableRef variable, uint32_t options, const void* key, bool create,
    QVExternalVariableRef* r_element)
{
    if (variable == nullptr || r_element == nullptr) return kNoVariable;
    if (key == nullptr) return kNoValue;
    QVValueRef value = variable->GetValueRef();
    bool is_array = QVValueGetTypeCode(value) == kQVValueTypeCodeArray;
    if (!is_array && !IsEmptyValue(value)) return kNotArray;
    // Taken before the key is looked at, so for an empty variable without create even a key of an
    // unsupported type is answered with kOk and null.
    if (!is_array && !create) {
        *r_element = nullptr;
        return kOk;
    }
    QVAutoName name;
    uint32_t code = KeyName(options, key, name.Out());
    if (code != kOk) return code;
    QVAutoValue<QVArrayRef> array;
    // Works on a copy, or on a new array when the variable was empty. An array in which the key is
    // found is not stored back, so a plain lookup leaves the variable alone.
    if (is_array ? !QVArrayMutableCopy(static_cast<QVArrayRef>(value), array.Out())
                 : !QVArrayCreateMutable(array.Out())) {
        QVErrorReset();
        return kFailed;
    }
    QVValueRef element = nullptr;
    bool found = QVArrayFetchValue(array, CaseSensitive(options), name, &element);
    if (!found && !create) {
        *r_element = nullptr;
        return kOk;
    }
    if (!found) {
        if (!QVArrayStoreValue(array, CaseSensitive(options), name, kQVEmptyString)
            || !variable->SetValueRef(array)) {
            QVErrorReset();
            return kFailed;
        }
        element = kQVEmptyString;
    } else if (!is_array && !variable->SetValueRef(array)) {
        return kFailed;
    }
    // The element is borrowed from the local array, which is released on return. The reference
    // that the wrapper takes is what keeps the element alive.
    auto* wrapper = new (std::nothrow) ValueVariable(element, true);
    if (wrapper == nullptr) return kFailed;
    *r_element = wrapper;
    return kOk;
}

// Object handles are the objects' weak-reference cells, each handed over
// with a reference the library gives back.
QVObjectProxy* ProxyOf(QVExternalObjectRef object)
{
    return reinterpret_cast<QVObjectProxy*>(object);
}

// The handle leads to the object's proxy, not to the object, so it stays usable as a handle after
// the object is gone: ObjectExists then answers false. The reference added here is the one that
// ObjectRelease gives back.
uint32_t GiveHandle(QVObject* object, QVExternalObjectRef* r_object)
{
    if (object == nullptr || !object->EnsureProxy()) return kFailed;
    QVObjectProxy* proxy = object->GetProxy();
    proxy->Retain();
    *r_object = reinterpret_cast<QVExternalObjectRef>(proxy);
    return kOk;
}

// ---- script text ----------------------------------------------------------

bool TextOf(const char* utf8, QVStringRef& r_text)
{
    return QVExternalStringFromCString(utf8, true, r_text);
}

uint32_t ContextEvaluate(
    const char* expression, uint32_t, void*, void*, QVExternalVariableRef result)
{
    if (result == nullptr) return kNoVariable;
    if (expression == nullptr) return kNoValue;
    QVAutoString text;
    if (!TextOf(expression, text.Out())) return kFailed;
    // The expression runs in the calling handler's own context and not in a copy, in contrast to
    // ContextExecute.
    QVExecContext& context = Calling();
    QVValueRef value = nullptr;
    bool done = context.EvaluateExpressionText(text, value);
    // Takes charge of the value before the outcome is tested, so that it is released on the error
    // path too.
    QVAutoValueRef held(value);
    if (!done || context.GetStatus() == kQVExecStatusError) {
        // An error in the expression is the library's to handle through the returned code. Left in
        // place, the status would stay on the calling handler's context after this call.
        context.SetStatus(kQVExecStatusNormal);
        return kScriptFailed;
    }
    return result->SetValueRef(value != nullptr ? value : kQVEmptyString) ? kOk : kFailed;
}

uint32_t ContextExecute(const char* statements, void*, void*, void*)
{
    if (statements == nullptr) return kNoValue;
    QVAutoString text;
    if (!TextOf(statements, text.Out())) return kFailed;
    QVExecContext& calling = Calling();
    // A second context with the same object, handler list and handler, so that an error status
    // raised by the statements stays in the copy and need not be reset on the calling one.
    QVExecContext copy(calling.GetObject(), calling.GetHandlerList(), calling.GetHandler());
    copy.DoScriptText(text, 0, 0);
    return copy.GetStatus() == kQVExecStatusError ? kScriptFailed : kOk;
}

// Delimiters are given out as text only, so boolean, number and variable types are answered with
// kBadType. The check also keeps GiveText from seeing those types.
uint32_t GiveDelimiter(QVStringRef delimiter, uint32_t options, void* r_value)
{
    uint32_t type = options & 0xFF;
    if (type == kQVExternalValueNativeChar || type == kQVExternalValueNativeRecord
        || type == kQVExternalValueNativeCString || type == kQVExternalValueUTF8Record
        || type == kQVExternalValueUTF8CString || type == kQVExternalValueUTF16Record
        || type == kQVExternalValueUTF16CString) {
        uint32_t code = GiveText(delimiter, type, r_value);
        QVErrorReset();
        return code;
    }
    return kBadType;
}

// The callers pass tags 8 to 11 only, so the default case stands for 11, the row delimiter.
QVStringRef DelimiterOf(QVExecContext& context, uint32_t tag)
{
    switch (tag) {
    case 8:
        return context.GetItemDelimiter();
    case 9:
        return context.GetLineDelimiter();
    case 10:
        return context.GetColumnDelimiter();
    default:
        return context.GetRowDelimiter();
    }
}

// Answers one question about the running handler or the engine, chosen by the tag. What r_value
// must lead to follows from the tag: a bool, a variable handle, an object handle, or text in the
// type of the options. Object handles carry a reference to give back, the variables of tags 3 and
// 4 do not.
uint32_t ContextQuery(uint32_t tag, uint32_t options, void* r_value)
{
    if (r_value == nullptr) return kNoValue;
    QVExecContext& context = Calling();
    switch (tag) {
    case 3:
        // The wrapper is given out without a retain. A library that releases it without having
        // retained it would delete it while s_result still points to it.
        if (s_result == nullptr)
            s_result = new (std::nothrow) EngineVariable(QVExecResultVariable(), nullptr, 0);
        if (s_result == nullptr) return kFailed;
        *static_cast<QVExternalVariableRef*>(r_value) = s_result;
        return kOk;
    // The answer can be null with kOk, as explained at s_it. The wrapper is borrowed and is
    // released by Handle when the handler returns, unless the library retains it.
    case 4:
        *static_cast<QVExternalVariableRef*>(r_value) = s_it;
        return kOk;
    case 5:
        *static_cast<bool*>(r_value) = context.IsCaseSensitive();
        return kOk;
    case 6:
        *static_cast<bool*>(r_value) = context.GetConvertOctals();
        return kOk;
    case 8:
    case 9:
    case 10:
    case 11:
        return GiveDelimiter(DelimiterOf(context, tag), options, r_value);
    case 14:
        *static_cast<bool*>(r_value) = (context.GetExecFlags() & kQVExecFlagWholeMatches) != 0;
        return kOk;
    case 1: {
        QVObject* object = context.GetObject();
        return object != nullptr ? GiveHandle(object, static_cast<QVExternalObjectRef*>(r_value))
                                 : kFailed;
    }
    case 2: {
        QVObject* target = g_currentTarget.GetObject();
        return target != nullptr ? GiveHandle(target, static_cast<QVExternalObjectRef*>(r_value))
                                 : kNoObject;
    }
    // Tag 12 gives the default stack and 13 its current card. Having no default stack and having
    // no current card are both answered with 30.
    case 12:
    case 13: {
        auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
        if (stack == nullptr) return 30;
        QVObject* object = tag == 12 ? static_cast<QVObject*>(stack)
                                     : static_cast<QVObject*>(stack->GetCurrentCard());
        return object != nullptr ? GiveHandle(object, static_cast<QVExternalObjectRef*>(r_value))
                                 : 30;
    }
    default:
        return kBadContextTag;
    }
}

// This entry has no options, so a delimiter goes out as a single native byte; of a longer
// delimiter the library sees just the first one. Other tags go on to ContextQuery with options 0.
uint32_t ContextQueryLegacy(uint32_t tag, void* r_value)
{
    if (tag >= 8 && tag <= 11) {
        if (r_value == nullptr) return kNoValue;
        return GiveDelimiter(DelimiterOf(Calling(), tag), kQVExternalValueNativeChar, r_value);
    }
    return ContextQuery(tag, 0, r_value);
}

uint32_t InterfaceQuery(uint32_t tag, void* r_value)
{
    if (tag != 2) return kBadInterfaceTag;
    if (r_value == nullptr) return kNoValue;
    *static_cast<double*>(r_value) = 1.0;
    return kOk;
}

// Either runs the callback at once or posts it. With bit 4 or 5 set it is called directly, on the
// thread that made this call, and has finished on return. Otherwise bit 0 means not to wait, and
// bit 2 not to hold out for a safe point.
uint32_t RunOnMainThread(void* callback, void* context, uint32_t options)
{
    constexpr uint32_t kNow = (1u << 4) | (1u << 5);
    if ((options & kNow) != 0) {
        // The immediate bits cannot be combined with others: 0x10 runs the callback, 0x11 is
        // refused without running it.
        if ((options & ~kNow) != 0) return kNotImplemented;
        reinterpret_cast<QVExternalRunCallback>(callback)(context);
        return kOk;
    }
    constexpr uint32_t kNoWait = 1u << 0;
    constexpr uint32_t kCancellable = 1u << 1;
    constexpr uint32_t kSoon = 1u << 2;
    // A caller that waits cannot wait for a safe point: it may be the
    // safe point's own wait.
    if ((options & kNoWait) == 0 && (options & kSoon) == 0) return kNotImplemented;
    // With options 1 the poster is told not to wait and to use a safe point; with options 4 it is
    // told to wait, but for no safe point. Having no poster and a poster that declines are both
    // kFailed.
    QVExternalMainThreadPoster poster = QVExternalGetMainThreadPoster();
    if (poster == nullptr
        || !poster(callback, context, (options & kNoWait) == 0, (options & kSoon) == 0,
            (options & kCancellable) != 0))
        return kFailed;
    return kOk;
}

uint32_t ObjectResolve(const char* chunk, QVExternalObjectRef* r_object)
{
    if (chunk == nullptr) return 24;
    // With nowhere to put a handle the call ends here with kOk, and the text is not looked at, so
    // this answer says nothing about whether the object exists.
    if (r_object == nullptr) return kOk;
    QVAutoString text;
    if (!TextOf(chunk, text.Out())) return kFailed;
    QVExecContext& calling = Calling();
    // Resolving works in a copy that has the calling handler's object and handlers, so the status
    // of the running handler is not touched by a text that fails.
    QVExecContext copy(calling.GetObject(), calling.GetHandlerList(), calling.GetHandler());
    QVChunk reference;
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    // A text that is no object reference and one that names nothing both
    // answer that no object is named.
    if (!QVChunk::ResolveObjectText(copy, text, reference, object, part_id) || object == nullptr) {
        QVErrorReset();
        return 18;
    }
    return GiveHandle(object, r_object);
}

// Accepts the handle of an object that is gone and reports that as false with kOk. Operations that
// need the object itself answer 29 in that case.
uint32_t ObjectExists(QVExternalObjectRef object, bool* r_exists)
{
    if (object == nullptr) return kNoObject;
    if (r_exists == nullptr) return kNoValue;
    *r_exists = ProxyOf(object)->IsValid();
    return kOk;
}

uint32_t ObjectRetain(QVExternalObjectRef object)
{
    if (object == nullptr) return kNoObject;
    ProxyOf(object)->Retain();
    return kOk;
}

uint32_t ObjectRelease(QVExternalObjectRef object)
{
    if (object == nullptr) return kNoObject;
    ProxyOf(object)->Release();
    return kOk;
}

// Sends a message or calls a function handler on an object and waits for it to end. The returned
// code tells whether the call could be made; how the handler ended is written through r_status, so
// a handler that failed still gives kOk here.
uint32_t ObjectDispatch(QVExternalObjectRef object, uint32_t type, const char* message,
    QVExternalVariableRef* arguments, uint32_t count, uint32_t* r_status)
{
    if (object == nullptr) return kNoObject;
    if (message == nullptr) return 25;
    if (arguments == nullptr && count != 0) return 26;
    QVObject* target = ProxyOf(object)->GetObject();
    if (target == nullptr) return 29;
    QVAutoString text;
    QVAutoName name;
    if (!TextOf(message, text.Out()) || !QVNameCreate(text, name.Out())) {
        QVErrorReset();
        return kFailed;
    }
    // The arguments' values as a parameter list, deleted with the call.
    std::vector<QVParameter*> list;
    for (uint32_t i = 0; i < count; ++i) {
        auto* parameter = new (std::nothrow) QVParameter;
        // Leaving the loop early makes the list shorter than count. That difference is the mark of
        // failure: the checks below then skip the call, and kFailed is returned after the
        // parameters made so far are deleted.
        if (parameter == nullptr) break;
        QVExternalVariable* argument = arguments[i];
        parameter->SetValue(argument != nullptr ? argument->GetValueRef() : kQVEmptyString);
        if (!list.empty()) list.back()->SetNext(parameter);
        list.push_back(parameter);
    }
    QVExecStatus status = kQVExecStatusError;
    if (list.size() == count) {
        QVParameter* first = list.empty() ? nullptr : list.front();
        // Type 0 sends a message, any other type calls a function handler. The object is not
        // touched again after this call.
        status = type == 0 ? target->Message(name, first, QVMessageDefaults::Keep,
                     QVMessageOrigin::Sent, QVMessageDelivery::Normal)
                           : target->CallHandler(kQVHandlerKindFunction, name, first);
    }
    for (QVParameter* parameter : list)
        delete parameter;
    if (list.size() != count) return kFailed;
    if (r_status != nullptr) {
        uint32_t answer = 0;
        // The tests run in order, so an error or a pass is reported as such even when the
        // exit-to-top flag is set. A handler that ran to its end matches none of them and leaves
        // 0.
        if (status == kQVExecStatusError)
            answer = 3;
        else if (status == kQVExecStatusPass || status == kQVExecStatusPassToTop)
            answer = 2;
        else if (status == kQVExecStatusNotHandled || status == kQVExecStatusHandlerNotFound)
            answer = 1;
        else if (QVExitToTopFlag != 0 || status == kQVExecStatusExitToTop)
            answer = 4;
        *r_status = answer;
    }
    return kOk;
}

// Positions 25 and 26: a property of the object by its script name, or a
// custom property (with a key, of the set the name names; without, the
// name in the object's current set).
uint32_t ObjectProperty(bool setting, QVExternalObjectRef object, const char* name, const char* key,
    QVExternalVariableRef value)
{
    // Shared by ObjectGet and ObjectSet. The name is first looked up as a built-in property and
    // treated as a custom one if that fails. When getting, value receives the outcome; when
    // setting, it supplies the new value.
    if (object == nullptr) return kNoObject;
    if (name == nullptr) return 34;
    if (value == nullptr) return 35;
    QVObject* target = ProxyOf(object)->GetObject();
    if (target == nullptr) return 29;
    QVAutoString name_text;
    QVAutoString key_text;
    QVAutoName name_name;
    QVAutoName key_name;
    // An empty key counts as no key at all, so a library may pass "" or null.
    bool keyed = key != nullptr && key[0] != '\0';
    if (!TextOf(name, name_text.Out()) || !QVNameCreate(name_text, name_name.Out())
        || (keyed && (!TextOf(key, key_text.Out()) || !QVNameCreate(key_text, key_name.Out())))) {
        QVErrorReset();
        return kFailed;
    }
    std::string native = NativeOf(name_text);
    // A name above the maximum keyword length cannot be in the table and skips the lookup. An
    // entry must also be of the property type, so a name that matches another kind of keyword is
    // still a custom property.
    const QVKeywordEntry* entry = native.size() <= kQVKeywordMaximumLength
        ? QVKeywordTableLookup(kQVKeywordTableFactor, native.data(), uint32_t(native.size()))
        : nullptr;
    bool builtin = entry != nullptr && entry->type == kQVFactorTypeProperty;
    // With name "a" and key "b", the property is "b" of the set "a". With name "a" alone, it is
    // "a" of the object's current set. These two serve custom properties; a built-in one gets the
    // key passed separately.
    QVNameRef set = key_name.Get() != nullptr ? name_name.Get() : target->GetPropertySetName();
    QVNameRef property = key_name.Get() != nullptr ? key_name.Get() : name_name.Get();
    // A context of its own for the target object, so that an error raised by the property is read
    // from it below and does not mark the calling handler.
    QVExecContext fresh(target, nullptr, nullptr);
    QVExecValue held = QVExecValueMakeNone();
    bool done = false;
    if (setting) {
        held.type = kQVExecValueTypeValue;
        held.valueRef = QVValueRetain(value->GetValueRef());
        done = builtin ? target->SetProp(fresh, 0, entry->id, key_name.Get(), false, held)
                       : target->SetCustomProp(fresh, 0, set, property, held);
    } else {
        done = builtin ? target->GetProp(fresh, 0, entry->id, key_name.Get(), false, held)
                       : target->GetCustomProp(fresh, 0, set, property, held);
    }
    if (!done || fresh.HasError()) {
        QVExecValueRelease(held);
        QVErrorReset();
        // When the script has asked to exit to the top, 33 is returned in place of kScriptFailed,
        // so a library can tell the two apart.
        return QVExitToTopFlag != 0 ? 33u : uint32_t(kScriptFailed);
    }
    if (setting) return kOk;
    QVValueRef result = nullptr;
    if (!fresh.ExecValueToValue(held, result)) {
        QVErrorReset();
        return kFailed;
    }
    // Releases the converted result on return, after SetValueRef has been given it.
    QVAutoValueRef own(result);
    return value->SetValueRef(result) ? kOk : kFailed;
}

uint32_t ObjectGet(QVExternalObjectRef object, uint32_t, const char* name, const char* key,
    QVExternalVariableRef value)
{
    return ObjectProperty(false, object, name, key, value);
}

uint32_t ObjectSet(QVExternalObjectRef object, uint32_t, const char* name, const char* key,
    QVExternalVariableRef value)
{
    return ObjectProperty(true, object, name, key, value);
}

// Position 28: a group or control redrawn whole, or (options bit 0) over
// the rectangle given from its top-left corner; other objects are left.
uint32_t ObjectUpdate(QVExternalObjectRef object, uint32_t options, const int32_t* rect)
{
    if (object == nullptr) return kNoObject;
    QVObject* target = ProxyOf(object)->GetObject();
    if (target == nullptr) return 29;
    uint32_t type = target->GetType();
    // Relies on the order of the object type numbers: those from the group type on are taken to be
    // QVControl objects, which is what makes the cast below valid.
    if (type < kQVObjectTypeGroup) return kOk;
    auto* control = static_cast<QVControl*>(target);
    if ((options & 1) == 0 || rect == nullptr) {
        control->InvalidateAll();
        return kOk;
    }
    QVRectangle area = control->GetRect();
    // The rectangle is given as left, top, right and bottom, relative to the control. For a
    // control at 100,50 the rectangle 10,20,60,40 becomes x 110, y 70, width 50, height 20. The
    // sums are done in 64 bits so that extreme 32-bit input does not overflow.
    int64_t left = int64_t(area.x) + rect[0];
    int64_t top = int64_t(area.y) + rect[1];
    int64_t width = int64_t(rect[2]) - rect[0];
    int64_t height = int64_t(rect[3]) - rect[1];
    // A rectangle that is empty or has its sides reversed asks for no redraw and is not an error.
    if (width <= 0 || height <= 0) return kOk;
    // The engine's rectangle has 16-bit fields, and a bare cast would wrap large values round to a
    // wrong place. Clamping keeps them at the edge of the range.
    auto clamp16 = [](int64_t value) { return int16_t(std::clamp<int64_t>(value, -32768, 32767)); };
    auto clampU16 = [](int64_t value) { return uint16_t(std::clamp<int64_t>(value, 0, 65535)); };
    control->InvalidateRect({ clamp16(left), clamp16(top), clampU16(width), clampU16(height) });
    return kOk;
}

// Positions 23 and 24: one pass of the event wait, at most a minute,
// dispatching when the options ask; and waking a wait that runs.
uint32_t WaitRun(void*, uint32_t options)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return kFailed;
    screen->Wait(
        60.0, (options & 1) != 0 ? QVWaitDispatch::Yes : QVWaitDispatch::No, QVWaitEnd::OnAnyEvent);
    return kOk;
}

uint32_t WaitBreak()
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return kFailed;
    screen->PingWait();
    return kOk;
}

// The entries fill the structure by position, and libraries call them by position, so an entry
// must not be moved, removed or inserted between others. The version counts as position 0, which
// makes ObjectGet 25 and ObjectUpdate 28.
const QVExternalInterface kInterface = {
    QV_EXTERNAL_V1_VERSION,
    RunOnMainThread,
    ContextQueryLegacy,
    VariableCreate,
    VariableRetain,
    VariableRelease,
    VariableQuery,
    VariableClear,
    VariableExchange,
    VariableStore,
    VariableFetch,
    VariableAppend,
    VariableNotImplemented,
    VariableNotImplemented,
    CountKeys,
    IterateKeys,
    RemoveKey,
    LookupKey,
    ObjectResolve,
    ObjectExists,
    ObjectRetain,
    ObjectRelease,
    ObjectDispatch,
    WaitRun,
    WaitBreak,
    ObjectGet,
    ObjectSet,
    InterfaceQuery,
    ObjectUpdate,
    ContextEvaluate,
    ContextExecute,
    ContextQuery,
};

// ---- the external ---------------------------------------------------------

class QVExternalV1 : public QVExternal {
public:
    explicit QVExternalV1(QVSLibraryRef library)
        : QVExternal(library)
    {
    }

    // Gives an empty string until Prepare has got a description, or when the description has no
    // name.
    const char* GetName() const override
    {
        return m_description != nullptr && m_description->name != nullptr ? m_description->name
                                                                          : "";
    }

    // Needs a successful Prepare and an index that ListHandlers has reported, since neither is
    // checked here. Any type other than a command is reported as a function.
    QVExternalHandlerType GetHandlerType(uint32_t index) const override
    {
        return m_description->handlers[index].type == kQVExternalHandlerTypeCommand
            ? kQVExternalCommand
            : kQVExternalFunction;
    }

    // Walks the library's table up to the entry of type none that ends it. The index passed to the
    // callback is the one Handle later expects. A callback that answers false stops the walk, and
    // that false is passed on.
    bool ListHandlers(ListCallback callback, void* context) const override
    {
        if (m_description == nullptr || m_description->handlers == nullptr) return true;
        for (uint32_t i = 0; m_description->handlers[i].type != kQVExternalHandlerTypeNone; ++i) {
            const QVExternalV1Entry& entry = m_description->handlers[i];
            if (!callback(context, GetHandlerType(i), entry.name != nullptr ? entry.name : "", i))
                return false;
        }
        return true;
    }

    QVExecStatus Handle(
        QVObject*, QVHandlerKind kind, uint32_t index, QVParameter* parameters) override;

    // Asks the library for its description and has to succeed before handlers are listed or
    // called. A library without the describe function fails here.
    bool Prepare() override
    {
        auto describe = reinterpret_cast<QVExternalDescribeFunction>(Symbol("QVExternalDescribe"));
        m_description = describe != nullptr ? describe() : nullptr;
        return m_description != nullptr;
    }

    // Hands the interface table to the library. A false answer from the library's own function
    // fails the initialization, and m_initialised then stays false.
    bool Initialize() override
    {
        auto initialize
            = reinterpret_cast<QVExternalInitializeFunction>(Symbol("QVExternalInitialize"));
        if (initialize == nullptr) return true;
        if (!initialize(&kInterface)) return false;
        m_initialised = true;
        return true;
    }

    // After this Handle refuses calls, even when the library has no finalize function of its own.
    void Finalize() override
    {
        auto finalize = reinterpret_cast<QVExternalFinalizeFunction>(Symbol("QVExternalFinalize"));
        if (finalize != nullptr) finalize();
        m_initialised = false;
    }

private:
    // Borrowed from the library, which returns it from its describe function; nothing here frees
    // it.
    QVExternalDescription* m_description { nullptr };
    // Set only once the library's initialize function has accepted kInterface. While it is false,
    // Handle throws instead of entering the library.
    bool m_initialised { false };
};

// Runs one handler of the library: wraps the parameters as variables, enters the handler, then
// turns its outcome into the script's result or a thrown error. The index is that of the library's
// own table.
QVExecStatus QVExternalV1::Handle(
    QVObject*, QVHandlerKind kind, uint32_t index, QVParameter* parameters)
{
    const QVExternalV1Entry& entry = m_description->handlers[index];
    uint32_t wanted = kind == kQVHandlerKindFunction ? kQVExternalHandlerTypeFunction
                                                     : kQVExternalHandlerTypeCommand;
    // The kind is checked before a parameter is evaluated, so a command called as a function has
    // no side effects and is simply reported as not handled.
    if (entry.type != wanted) return kQVExecStatusNotHandled;
    QVExecContext& context = Calling();
    if (!m_initialised) {
        QVAutoString name;
        if (QVStringCreateWithCString(GetName(), name.Out()))
            context.Throw(kQVExecErrorExternalNotInitialized, name);
        QVErrorReset();
        return kQVExecStatusError;
    }
    std::vector<QVExternalVariable*> arguments;
    // Gives back the one reference Handle holds on each wrapper made so far. It captures the list
    // by reference, so the early returns inside the loop and the normal end can share it.
    auto release = [&arguments]() {
        for (QVExternalVariable* argument : arguments)
            VariableRelease(argument);
    };
    for (QVParameter* parameter = parameters; parameter != nullptr;
         parameter = parameter->GetNext()) {
        QVExternalVariable* argument = nullptr;
        if (QVContainer* container = parameter->GetContainer()) {
            // Passed by reference: the library's writes reach the variable.
            argument = new (std::nothrow) EngineVariable(
                container->GetVariable(), container->GetKeys(), container->GetKeyCount());
        } else {
            QVValueRef value = nullptr;
            // Parameters are evaluated from left to right before the library is entered. When one
            // fails, the handler is not called at all.
            if (!parameter->GetValue(context, value)) {
                release();
                return kQVExecStatusError;
            }
            argument = new (std::nothrow) ValueVariable(value, false);
            // ValueVariable has taken its own reference, so the one from GetValue is given back,
            // also when the allocation failed.
            QVValueRelease(value);
        }
        if (argument == nullptr) {
            release();
            context.ThrowOutOfMemory();
            return kQVExecStatusError;
        }
        arguments.push_back(argument);
    }
    // Lives on the stack and ends with this call, so a library may fill it but must not keep it or
    // release it. It starts empty, which is the result if the handler stores nothing.
    ValueVariable result(kQVEmptyString, false);
    // Calls can nest: the library may run script text that enters another external handler. The
    // inner call puts this value back, so the outer handler finds its own "it" again.
    QVExternalVariable* saved_it = s_it;
    EngineVariable* it = nullptr;
    if (QVVarRef* reference = context.GetItVariable())
        if (QVVariable* variable = reference->ResolveVariable(context))
            it = new (std::nothrow) EngineVariable(variable, nullptr, 0);
    s_it = it;
    bool done = entry.handler(arguments.data(), uint32_t(arguments.size()), &result);
    // Restored before the wrapper is released, so that s_it does not point to a wrapper that has
    // been deleted.
    s_it = saved_it;
    if (it != nullptr) VariableRelease(it);
    release();
    if (done) {
        // On success the result variable becomes the script's result, for commands and functions
        // alike.
        context.SetResult(result.GetValueRef());
        return kQVExecStatusNormal;
    }
    // On failure the text the library left in the result variable becomes the hint of the thrown
    // error. If it cannot be converted, as an array may not be, that second error is cleared and
    // the handler's failure is what gets thrown.
    QVAutoString hint;
    if (!context.ConvertToString(result.GetValueRef(), hint.Out())) QVErrorReset();
    context.Throw(kQVExecErrorExternalHandlerFailed, hint.Get());
    return kQVExecStatusError;
}

} // namespace

const QVExternalInterface* QVExternalV1GetInterface()
{
    return &kInterface;
}

// Gives null when memory runs out. The new object has no description yet, so Prepare and then
// Initialize come before its handlers can be run.
QVExternal* QVExternalV1Create(QVSLibraryRef library)
{
    return new (std::nothrow) QVExternalV1(library);
}
