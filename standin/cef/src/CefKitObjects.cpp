// Strings, string lists and maps, values, lists, dictionaries, process
// messages, JSON, URLs and files of the stand-in kit.
#include "CefKitObjects.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace cefkit {

// Builds from the stored length and not from a terminator, so zero characters inside the text
// survive. A null string and one without a buffer both come back as empty text, which lets callers
// pass optional arguments straight through.
u16 FromKit(const cef_string_t* string)
{
    if (string == nullptr || string->str == nullptr)
        return {};
    return u16(reinterpret_cast<const char16_t*>(string->str), string->length);
}

namespace {

// Stored as the `dtor` of strings filled by `Assign`. The buffer comes from `new[]`, so it has to
// go back through `delete[]` on the same element type; hence one function for each width.
void FreeChars16(cef_char16_t* chars)
{
    delete[] chars;
}

void FreeChars8(char* chars)
{
    delete[] chars;
}

// Frees what a kit string holds and empties it (either width).
template <typename S> void Clear(S* string)
{
    if (string == nullptr)
        return;
    // A string without a `dtor` only borrows its characters, so they are left alone and merely
    // forgotten. Resetting all three fields below makes a second call harmless.
    if (string->dtor != nullptr && string->str != nullptr)
        string->dtor(string->str);
    string->str = nullptr;
    string->length = 0;
    string->dtor = nullptr;
}

// Gives a kit string a new copy of the characters, ending in a zero.
template <typename S, typename C>
void Assign(S* string, const C* chars, size_t length, void (*dtor)(C*))
{
    // The old buffer is released before the new characters are read, so `chars` must not point
    // into `string` itself. `string` must not be null either: `Clear` tolerates that, but the
    // writes below do not.
    Clear(string);
    // One extra slot holds the terminator, which `length` does not count: "abc" allocates 4
    // characters and reports 3. Empty text still gets a one-character buffer, so `str` and `dtor`
    // are set after every call.
    auto* copy = new C[length + 1];
    // `chars` may be null when `length` is 0, and `memcpy` must not be given a null pointer even
    // for zero bytes.
    if (length > 0)
        std::memcpy(copy, chars, length * sizeof(C));
    copy[length] = 0;
    string->str = copy;
    string->length = length;
    string->dtor = dtor;
}

} // namespace

// Replaces whatever the target held, so the target must be a live kit string or one set to zero.
// Uninitialised memory would make `Clear` call a garbage `dtor`.
void ToKit(const u16& text, cef_string_t* r_string)
{
    Assign(r_string, reinterpret_cast<const cef_char16_t*>(text.data()), text.size(), FreeChars16);
}

// Both the struct and its characters are on the heap and belong to the receiver, who hands them
// back through `cef_string_userfree_utf16_free`.
cef_string_userfree_t UserFree(const u16& text)
{
    auto* string = new cef_string_t {};
    ToKit(text, string);
    return string;
}

// Decodes one sequence per round and never fails: malformed input turns into U+FFFD. The lead byte
// gives the first bits and the number of continuation bytes, each of which adds six more bits. For
// C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
u16 Utf8To16(const std::string& text)
{
    u16 out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        uint32_t code = 0xFFFD;
        size_t extra = 0;
        if (byte < 0x80)
            code = byte;
        else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            code = byte & 0x07;
            extra = 3;
        }
        ++i;
        // A stray continuation byte or an impossible lead matches no branch above, leaves `extra`
        // at 0 and so counts as bad.
        bool good = byte < 0x80 || extra > 0;
        for (size_t k = 0; good && k < extra; ++k, ++i) {
            // The offending byte is not consumed, so the outer loop reads it again as a new start.
            // E2 followed by 41 yields U+FFFD and then "A"; nothing after a broken sequence is
            // lost.
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        if (!good || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        // Code points above U+FFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
        // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// The reverse of `Utf8To16`, equally without a failure result. The reserved size is only a first
// guess, since one UTF-16 unit can need up to three bytes.
std::string Utf16To8(const u16& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        // The bounds test has to come before the look at the next unit, because a high surrogate
        // may be the last one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra
        // `++i` skips the low half.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form, so it becomes U+FFFD,
            // written as EF BF BD.
            code = 0xFFFD;
        }
        // The size of the code point picks one to four bytes, with six payload bits in each byte
        // after the first. U+20AC takes the three-byte branch and becomes E2 82 AC.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// ---- values ----------------------------------------------------------------

Value::Value(const Value& other)
{
    *this = other;
}

// Each value owns one reference to the list or dictionary it points to, so copying shares the
// container and does not duplicate it. The copy constructor comes through here too, which means
// both pointers must already be null in a fresh object, or the releases below would act on
// garbage.
Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    // New references are taken before old ones are dropped, so when both sides hold the same
    // container its count rises and falls back without coming near zero.
    if (other.list != nullptr)
        other.list->references.fetch_add(1);
    if (other.dictionary != nullptr)
        other.dictionary->references.fetch_add(1);
    if (list != nullptr)
        list->Unref();
    if (dictionary != nullptr)
        dictionary->Unref();
    type = other.type;
    boolean = other.boolean;
    integer = other.integer;
    real = other.real;
    string = other.string;
    list = other.list;
    dictionary = other.dictionary;
    return *this;
}

Value::~Value()
{
    if (list != nullptr)
        list->Unref();
    if (dictionary != nullptr)
        dictionary->Unref();
}

namespace {

// Sets only the type tag; the caller then fills the one field that belongs to it. Getters check
// the tag before they read a field, so the two have to be set together.
Value Scalar(cef_value_type_t type)
{
    Value value;
    value.type = type;
    return value;
}

// Takes the caller's reference to a list or dictionary into a value.
Value Holding(ListValue* list)
{
    // No reference is added here, because the value takes over the one the caller already had.
    // When the value goes away its destructor releases it, so the caller must not release it as
    // well.
    Value value;
    value.type = VTYPE_LIST;
    value.list = list;
    return value;
}

Value Holding(DictionaryValue* dictionary)
{
    Value value;
    value.type = VTYPE_DICTIONARY;
    value.dictionary = dictionary;
    return value;
}

ListValue* L(cef_list_value_t* self)
{
    return ListValue::From(self);
}

DictionaryValue* D(cef_dictionary_value_t* self)
{
    return DictionaryValue::From(self);
}

// The pointer leads into the vector's storage and lasts only until the list is resized or appended
// to.
Value* At(cef_list_value_t* self, size_t index)
{
    auto& cells = L(self)->cells;
    return index < cells.size() ? &cells[index] : nullptr;
}

// `value` is passed by value, so a reference wrapped by `Holding` is released when this returns,
// even if the index is refused. On success the cell has taken its own reference by then.
int Store(cef_list_value_t* self, size_t index, Value value)
{
    Value* cell = At(self, index);
    if (cell == nullptr) {
        // Setting past the end grows the list, as the kit's lists do.
        if (index >= (size_t(1) << 24))
            return 0;
        L(self)->cells.resize(index + 1);
        // Resizing may have moved the cells, so the address has to be looked up again.
        cell = At(self, index);
    }
    *cell = value;
    return 1;
}

Value* Key(cef_dictionary_value_t* self, const cef_string_t* key)
{
    return D(self)->Find(FromKit(key));
}

} // namespace

// Fills the C function table of the object. The lambdas capture nothing, since only then do they
// convert to plain function pointers; each finds its C++ object again from `self`. Getters do not
// report errors: a bad index or a cell of another type gives 0 or null.
ListValue::ListValue()
{
    cef_list_value_t& s = *Raw();
    s.get_size = [](cef_list_value_t* self) -> size_t { return L(self)->cells.size(); };
    // Shrinking destroys the cells cut off, which releases the lists and dictionaries they held.
    // Growing adds default values.
    s.set_size = [](cef_list_value_t* self, size_t size) -> int {
        if (size >= (size_t(1) << 24))
            return 0;
        L(self)->cells.resize(size);
        return 1;
    };
    s.get_type = [](cef_list_value_t* self, size_t index) -> cef_value_type_t {
        Value* cell = At(self, index);
        return cell == nullptr ? VTYPE_INVALID : cell->type;
    };
    s.get_bool = [](cef_list_value_t* self, size_t index) -> int {
        Value* cell = At(self, index);
        return cell != nullptr && cell->type == VTYPE_BOOL && cell->boolean;
    };
    s.get_int = [](cef_list_value_t* self, size_t index) -> int {
        Value* cell = At(self, index);
        return cell != nullptr && cell->type == VTYPE_INT ? cell->integer : 0;
    };
    s.get_double = [](cef_list_value_t* self, size_t index) -> double {
        Value* cell = At(self, index);
        if (cell == nullptr)
            return 0;
        // The one getter that converts: an integer cell is readable as a double, so a JSON `5`
        // works where a real number is wanted. The opposite does not hold, and `get_int` on a
        // double cell gives 0.
        return cell->type == VTYPE_DOUBLE ? cell->real
                                          : (cell->type == VTYPE_INT ? cell->integer : 0);
    };
    s.get_string = [](cef_list_value_t* self, size_t index) -> cef_string_userfree_t {
        Value* cell = At(self, index);
        // Null means there is no string here, while a stored empty string comes back as an
        // allocated, empty one that the caller still has to free.
        return cell != nullptr && cell->type == VTYPE_STRING ? UserFree(cell->string) : nullptr;
    };
    s.get_dictionary = [](cef_list_value_t* self, size_t index) -> cef_dictionary_value_t* {
        Value* cell = At(self, index);
        // `Ref` adds a reference for the caller, who must release it. The container stays shared,
        // so changes made through the returned pointer show up in this list.
        return cell != nullptr && cell->type == VTYPE_DICTIONARY ? cell->dictionary->Ref()
                                                                 : nullptr;
    };
    s.get_list = [](cef_list_value_t* self, size_t index) -> cef_list_value_t* {
        Value* cell = At(self, index);
        return cell != nullptr && cell->type == VTYPE_LIST ? cell->list->Ref() : nullptr;
    };
    s.set_null = [](cef_list_value_t* self, size_t index) -> int {
        return Store(self, index, Scalar(VTYPE_NULL));
    };
    s.set_bool = [](cef_list_value_t* self, size_t index, int value) -> int {
        Value v = Scalar(VTYPE_BOOL);
        v.boolean = value != 0;
        return Store(self, index, v);
    };
    s.set_int = [](cef_list_value_t* self, size_t index, int value) -> int {
        Value v = Scalar(VTYPE_INT);
        v.integer = value;
        return Store(self, index, v);
    };
    s.set_double = [](cef_list_value_t* self, size_t index, double value) -> int {
        Value v = Scalar(VTYPE_DOUBLE);
        v.real = value;
        return Store(self, index, v);
    };
    s.set_string = [](cef_list_value_t* self, size_t index, const cef_string_t* value) -> int {
        Value v = Scalar(VTYPE_STRING);
        v.string = FromKit(value);
        return Store(self, index, v);
    };
    // Binary values are not stored. The reference passed in is still released, since the caller
    // gives it up with the call, and 0 reports that nothing was set.
    s.set_binary = [](cef_list_value_t*, size_t, cef_binary_value_t* value) -> int {
        if (value != nullptr)
            value->base.release(&value->base);
        return 0;
    };
    s.set_dictionary
        = [](cef_list_value_t* self, size_t index, cef_dictionary_value_t* value) -> int {
        if (value == nullptr)
            return 0;
        return Store(self, index, Holding(D(value)));
    };
    s.set_list = [](cef_list_value_t* self, size_t index, cef_list_value_t* value) -> int {
        // A list that held itself would own a reference to itself, and its count could never fall
        // to zero.
        if (value == nullptr || value == self)
            return 0;
        return Store(self, index, Holding(L(value)));
    };
    s.copy = [](cef_list_value_t* self) -> cef_list_value_t* {
        ListValue* copy = NewList();
        // Copies cell by cell through `Value`, so scalars and strings become independent while
        // nested lists and dictionaries stay shared with the original.
        copy->cells = L(self)->cells;
        return copy->Raw();
    };
}

// A linear search over the entries, which stay in the order they were added. The pointer is valid
// only until the next new key, because adding one can move the entries.
Value* DictionaryValue::Find(const u16& key)
{
    for (auto& entry : entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// Returns the cell for a key and creates it if missing, so a key appears at most once. Setting an
// existing key overwrites the value and keeps its position. Use the reference at once: the next
// `Place` may invalidate it.
Value& DictionaryValue::Place(const u16& key)
{
    if (Value* found = Find(key))
        return *found;
    entries.emplace_back(key, Value {});
    return entries.back().second;
}

// Built like the table of `ListValue`, with the same getter rules and keys in place of indexes.
// Setters differ in that they create the key when it is missing, so there is no size limit to fail
// on.
DictionaryValue::DictionaryValue()
{
    cef_dictionary_value_t& s = *Raw();
    s.get_size = [](cef_dictionary_value_t* self) -> size_t { return D(self)->entries.size(); };
    // Appends to `keys` without clearing it first, in the order the keys were added.
    s.get_keys = [](cef_dictionary_value_t* self, cef_string_list_t keys) -> int {
        for (auto& entry : D(self)->entries) {
            cef_string_t key {};
            ToKit(entry.first, &key);
            cef_string_list_append(keys, &key);
            // The list has stored its own copy by now, so the temporary must be freed here.
            // `ToKit` sets `dtor` even for an empty key, so the call needs no null check.
            key.dtor(key.str);
        }
        return 1;
    };
    s.get_type = [](cef_dictionary_value_t* self, const cef_string_t* key) -> cef_value_type_t {
        Value* cell = Key(self, key);
        return cell == nullptr ? VTYPE_INVALID : cell->type;
    };
    s.get_bool = [](cef_dictionary_value_t* self, const cef_string_t* key) -> int {
        Value* cell = Key(self, key);
        return cell != nullptr && cell->type == VTYPE_BOOL && cell->boolean;
    };
    s.get_int = [](cef_dictionary_value_t* self, const cef_string_t* key) -> int {
        Value* cell = Key(self, key);
        return cell != nullptr && cell->type == VTYPE_INT ? cell->integer : 0;
    };
    s.get_double = [](cef_dictionary_value_t* self, const cef_string_t* key) -> double {
        Value* cell = Key(self, key);
        if (cell == nullptr)
            return 0;
        return cell->type == VTYPE_DOUBLE ? cell->real
                                          : (cell->type == VTYPE_INT ? cell->integer : 0);
    };
    s.get_string = [](cef_dictionary_value_t* self, const cef_string_t* key) -> cef_string_userfree_t {
        Value* cell = Key(self, key);
        return cell != nullptr && cell->type == VTYPE_STRING ? UserFree(cell->string) : nullptr;
    };
    s.get_dictionary
        = [](cef_dictionary_value_t* self, const cef_string_t* key) -> cef_dictionary_value_t* {
        Value* cell = Key(self, key);
        return cell != nullptr && cell->type == VTYPE_DICTIONARY ? cell->dictionary->Ref()
                                                                 : nullptr;
    };
    s.get_list = [](cef_dictionary_value_t* self, const cef_string_t* key) -> cef_list_value_t* {
        Value* cell = Key(self, key);
        return cell != nullptr && cell->type == VTYPE_LIST ? cell->list->Ref() : nullptr;
    };
    s.set_null = [](cef_dictionary_value_t* self, const cef_string_t* key) -> int {
        D(self)->Place(FromKit(key)) = Scalar(VTYPE_NULL);
        return 1;
    };
    s.set_bool = [](cef_dictionary_value_t* self, const cef_string_t* key, int value) -> int {
        Value v = Scalar(VTYPE_BOOL);
        v.boolean = value != 0;
        D(self)->Place(FromKit(key)) = v;
        return 1;
    };
    s.set_int = [](cef_dictionary_value_t* self, const cef_string_t* key, int value) -> int {
        Value v = Scalar(VTYPE_INT);
        v.integer = value;
        D(self)->Place(FromKit(key)) = v;
        return 1;
    };
    s.set_double = [](cef_dictionary_value_t* self, const cef_string_t* key, double value) -> int {
        Value v = Scalar(VTYPE_DOUBLE);
        v.real = value;
        D(self)->Place(FromKit(key)) = v;
        return 1;
    };
    s.set_string = [](cef_dictionary_value_t* self, const cef_string_t* key,
                       const cef_string_t* value) -> int {
        Value v = Scalar(VTYPE_STRING);
        v.string = FromKit(value);
        D(self)->Place(FromKit(key)) = v;
        return 1;
    };
    s.set_dictionary = [](cef_dictionary_value_t* self, const cef_string_t* key,
                           cef_dictionary_value_t* value) -> int {
        if (value == nullptr || value == self)
            return 0;
        // Ownership of the passed reference moves into the entry through `Holding`. Whatever was
        // stored under the key before is released by the assignment.
        D(self)->Place(FromKit(key)) = Holding(D(value));
        return 1;
    };
    s.set_list
        = [](cef_dictionary_value_t* self, const cef_string_t* key, cef_list_value_t* value) -> int {
        if (value == nullptr)
            return 0;
        D(self)->Place(FromKit(key)) = Holding(L(value));
        return 1;
    };
}

// Wraps a parsed value for C callers. A scalar shows only its type through this table, whereas a
// list or dictionary is handed out as a new reference the caller must release.
GenericValue::GenericValue()
{
    cef_value_t& s = *Raw();
    s.get_type = [](cef_value_t* self) -> cef_value_type_t {
        return GenericValue::From(self)->value.type;
    };
    s.get_list = [](cef_value_t* self) -> cef_list_value_t* {
        Value& value = GenericValue::From(self)->value;
        return value.type == VTYPE_LIST ? value.list->Ref() : nullptr;
    };
    s.get_dictionary = [](cef_value_t* self) -> cef_dictionary_value_t* {
        Value& value = GenericValue::From(self)->value;
        return value.type == VTYPE_DICTIONARY ? value.dictionary->Ref() : nullptr;
    };
}

// Starts with an empty argument list and keeps the reference `NewList` returns, which the
// destructor gives back. Someone who fetched the list through `get_argument_list` has a reference
// of their own, so it can outlive the message.
ProcessMessage::ProcessMessage(u16 message_name)
    : name(std::move(message_name)), arguments(NewList())
{
    cef_process_message_t& s = *Raw();
    s.is_valid = [](cef_process_message_t*) -> int { return 1; };
    s.get_name = [](cef_process_message_t* self) -> cef_string_userfree_t {
        return UserFree(ProcessMessage::From(self)->name);
    };
    s.get_argument_list = [](cef_process_message_t* self) -> cef_list_value_t* {
        return ProcessMessage::From(self)->arguments->Ref();
    };
}

ProcessMessage::~ProcessMessage()
{
    arguments->Unref();
}

// The new object carries one reference, and it belongs to the caller: pass it to `Holding`, return
// it through `Raw`, or release it with `Unref`.
ListValue* NewList()
{
    return new ListValue;
}

DictionaryValue* NewDictionary()
{
    return new DictionaryValue;
}

// ---- JSON ------------------------------------------------------------------

namespace {

// A recursive descent reader with a single cursor, `m_at`. Methods return false on the first error
// and may leave the cursor anywhere, so a reader is of no use after a failure. The text is held by
// reference and must outlive the reader.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) { }

    bool Whole(Value& r_value)
    {
        if (!Read(r_value, 0))
            return false;
        Space();
        // Only whitespace may follow the value, so "1 2" is refused although its first half is
        // valid.
        return m_at == m_text.size();
    }

private:
    // Bounds the recursion in `Read`, and with it the stack that nested input can use. The
    // outermost value is at depth 0, so 65 nested arrays are accepted and the 66th fails.
    static constexpr int kDepth = 64;

    void Space()
    {
        while (m_at < m_text.size()
            && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n'
                || m_text[m_at] == '\r'))
            ++m_at;
    }

    // Moves the cursor only on a match, which is what lets `Read` try one word after another.
    // `m_at` must not be past the end, or `compare` throws. What follows the word is not looked
    // at: in "truex" the leftover "x" fails later, where a separator or the end is expected.
    bool Literal(const char* word)
    {
        size_t length = std::strlen(word);
        if (m_text.compare(m_at, length, word) != 0)
            return false;
        m_at += length;
        return true;
    }

    bool Hex4(uint32_t& r_code)
    {
        if (m_at + 4 > m_text.size())
            return false;
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_at++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= uint32_t(c - 'A' + 10);
            else
                return false;
        }
        r_code = code;
        return true;
    }

    // Expects the cursor on the opening quote. Raw UTF-8 collects in `bytes` and is converted in
    // one piece, because converting byte by byte would break up multi-byte characters. `r_string`
    // is written only on success.
    bool String(u16& r_string)
    {
        ++m_at; // the opening quote
        std::string bytes;
        u16 out;
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == '"') {
                out += Utf8To16(bytes);
                r_string = std::move(out);
                return true;
            }
            // Control characters must be escaped in JSON. The cast matters: where `char` is
            // signed, UTF-8 bytes from 0x80 up would be negative and be refused too.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                bytes.push_back(c);
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            char e = m_text[m_at++];
            // The two strings run in parallel: "n" is at index 5 in the first, and index 5 of the
            // second is the newline.
            const char* simple = "\"\\/bfnrt";
            const char* mapped = "\"\\/\b\f\n\r\t";
            // `strchr` also finds the terminator, so a zero byte after the backslash would count
            // as a known escape without the `e != 0` test.
            if (const char* found = std::strchr(simple, e); found != nullptr && e != 0) {
                bytes.push_back(mapped[found - simple]);
                continue;
            }
            if (e != 'u')
                return false;
            uint32_t code;
            if (!Hex4(code))
                return false;
            out += Utf8To16(bytes);
            bytes.clear();
            out.push_back(static_cast<char16_t>(code));
        }
        return false;
    }

    // Gathers characters that can occur in a number and leaves the check of their order to
    // `strtod`. "1-2" passes the loop but fails because `strtod` stops at the second sign. `Read`
    // also ends up here for unknown characters, which fail for want of a digit.
    bool Number(Value& r_value)
    {
        size_t start = m_at;
        if (m_text[m_at] == '-')
            ++m_at;
        bool digits = false, real = false;
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')
                real = true;
            else
                break;
            ++m_at;
        }
        if (!digits)
            return false;
        std::string number = m_text.substr(start, m_at - start);
        char* end = nullptr;
        errno = 0;
        double parsed = std::strtod(number.c_str(), &end);
        // Overflow is caught by the finite test: "1e999" parses to infinity and is refused.
        if (end == nullptr || *end != 0 || !std::isfinite(parsed))
            return false;
        // The spelling decides as well as the size: 5 becomes an integer, 5.0 a double, and
        // 2147483648 a double because it does not fit. The range test must come before the cast,
        // which is undefined for values out of range.
        if (!real && parsed >= std::numeric_limits<int>::min()
            && parsed <= std::numeric_limits<int>::max()) {
            r_value = Scalar(VTYPE_INT);
            r_value.integer = static_cast<int>(parsed);
        } else {
            r_value = Scalar(VTYPE_DOUBLE);
            r_value.real = parsed;
        }
        return true;
    }

    // Reads one value of any kind, choosing by its first character. `r_value` is assigned only
    // once the value is complete.
    bool Read(Value& r_value, int depth)
    {
        Space();
        if (m_at >= m_text.size() || depth > kDepth)
            return false;
        char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            DictionaryValue* dictionary = NewDictionary();
            // `holder` owns the dictionary from here on, so each early return below frees it with
            // all members read so far. `dictionary` is just a borrowed pointer for filling it.
            Value holder = Holding(dictionary);
            Space();
            if (m_at < m_text.size() && m_text[m_at] == '}') {
                ++m_at;
                r_value = holder;
                return true;
            }
            for (;;) {
                Space();
                u16 key;
                // A quote is required after each comma too, so a trailing comma as in `{"a":1,}`
                // is an error.
                if (m_at >= m_text.size() || m_text[m_at] != '"' || !String(key))
                    return false;
                Space();
                if (m_at >= m_text.size() || m_text[m_at++] != ':')
                    return false;
                Value member;
                if (!Read(member, depth + 1))
                    return false;
                // With a repeated key the last value wins, in the position of the first.
                dictionary->Place(key) = member;
                Space();
                if (m_at >= m_text.size())
                    return false;
                char next = m_text[m_at++];
                if (next == '}')
                    break;
                if (next != ',')
                    return false;
            }
            r_value = holder;
            return true;
        }
        if (c == '[') {
            ++m_at;
            ListValue* list = NewList();
            Value holder = Holding(list);
            Space();
            if (m_at < m_text.size() && m_text[m_at] == ']') {
                ++m_at;
                r_value = holder;
                return true;
            }
            for (;;) {
                Value element;
                // A trailing comma fails here: in `[1,]` the next read meets the bracket, which no
                // branch accepts.
                if (!Read(element, depth + 1))
                    return false;
                list->cells.push_back(element);
                Space();
                if (m_at >= m_text.size())
                    return false;
                char next = m_text[m_at++];
                if (next == ']')
                    break;
                if (next != ',')
                    return false;
            }
            r_value = holder;
            return true;
        }
        if (c == '"') {
            Value string = Scalar(VTYPE_STRING);
            if (!String(string.string))
                return false;
            r_value = string;
            return true;
        }
        if (Literal("true") || Literal("false")) {
            r_value = Scalar(VTYPE_BOOL);
            // Tells the two words apart after the match by looking back: "true" ends in "ue" and
            // "false" in "se".
            r_value.boolean = m_text[m_at - 1] == 'e' && m_text[m_at - 2] == 'u';
            return true;
        }
        if (Literal("null")) {
            r_value = Scalar(VTYPE_NULL);
            return true;
        }
        return Number(r_value);
    }

    const std::string& m_text;
    size_t m_at { 0 };
};

} // namespace

// Parses into a local first, so `r_value` keeps its old content when the text is invalid.
bool ParseJson(const std::string& text, Value& r_value)
{
    JsonReader reader(text);
    Value value;
    if (!reader.Whole(value))
        return false;
    r_value = value;
    return true;
}

// Expects an array of exactly two items, a string and an array, such as `["open",[1,2]]`; other
// input gives null. The tests run left to right, so the type and size are known before the cells
// are touched. The caller owns the returned reference.
cef_process_message_t* HandlerCallMessage(const std::string& json)
{
    Value parsed;
    if (!ParseJson(json, parsed) || parsed.type != VTYPE_LIST || parsed.list->cells.size() != 2
        || parsed.list->cells[0].type != VTYPE_STRING || parsed.list->cells[1].type != VTYPE_LIST)
        return nullptr;
    auto* message = new ProcessMessage(u"cefbrowser_js_handler");
    message->arguments->cells.push_back(parsed.list->cells[0]);
    // Shares the inner array with `parsed`, whose reference goes away on return and leaves the
    // message as the holder.
    message->arguments->cells.push_back(parsed.list->cells[1]);
    return message->Raw();
}

} // namespace cefkit

using namespace cefkit;

// ---- the C interface -------------------------------------------------------

struct _cef_string_list_t {
    std::vector<u16> items;
};

struct _cef_string_multimap_t {
    // A plain vector of pairs keeps the order of insertion and allows a key to occur more than
    // once, which a sorted map would reorder.
    std::vector<std::pair<u16, u16>> items;
};

extern "C" {

CEF_EXPORT int cef_string_utf16_set(
    const cef_char16_t* src, size_t src_len, cef_string_utf16_t* output, int copy)
{
    if (output == nullptr)
        return 0;
    // Without copying, the output merely borrows `src`, which must outlive it. The null `dtor`
    // marks this, so a later clear does not free characters it does not own. The previous content
    // is released first.
    if (!copy) {
        if (output->dtor != nullptr && output->str != nullptr)
            output->dtor(output->str);
        output->str = const_cast<cef_char16_t*>(src);
        output->length = src_len;
        output->dtor = nullptr;
        return 1;
    }
    ToKit(src == nullptr ? u16() : u16(reinterpret_cast<const char16_t*>(src), src_len), output);
    return 1;
}

CEF_EXPORT void cef_string_utf16_clear(cef_string_utf16_t* string)
{
    Clear(string);
}

// Orders by UTF-16 unit values, without regard to locale or case. A null string compares equal to
// an empty one.
CEF_EXPORT int cef_string_utf16_cmp(const cef_string_utf16_t* a, const cef_string_utf16_t* b)
{
    u16 left = FromKit(a), right = FromKit(b);
    return left < right ? -1 : (left == right ? 0 : 1);
}

CEF_EXPORT int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output)
{
    if (output == nullptr)
        return 0;
    ToKit(Utf8To16(src == nullptr ? std::string() : std::string(src, src_len)), output);
    return 1;
}

CEF_EXPORT int cef_string_utf16_to_utf8(
    const cef_char16_t* src, size_t src_len, cef_string_utf8_t* output)
{
    if (output == nullptr)
        return 0;
    std::string text
        = src == nullptr ? std::string() : Utf16To8(u16(reinterpret_cast<const char16_t*>(src), src_len));
    Assign(output, text.data(), text.size(), FreeChars8);
    return 1;
}

// Always copies, whatever the last argument says. A null `src` is stored as empty text, whatever
// length came with it.
CEF_EXPORT int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int)
{
    if (output == nullptr)
        return 0;
    Assign(output, src, src == nullptr ? 0 : src_len, FreeChars8);
    return 1;
}

CEF_EXPORT void cef_string_utf8_clear(cef_string_utf8_t* string)
{
    Clear(string);
}

CEF_EXPORT int cef_string_utf8_cmp(const cef_string_utf8_t* a, const cef_string_utf8_t* b)
{
    std::string left = a && a->str ? std::string(a->str, a->length) : std::string();
    std::string right = b && b->str ? std::string(b->str, b->length) : std::string();
    return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

CEF_EXPORT int cef_string_ascii_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output)
{
    // ASCII is a subset of UTF-8, so the same decoder serves both.
    return cef_string_utf8_to_utf16(src, src_len, output);
}

CEF_EXPORT cef_string_userfree_t cef_string_userfree_utf16_alloc(void)
{
    return new cef_string_t {};
}

CEF_EXPORT void cef_string_userfree_utf16_free(cef_string_userfree_t string)
{
    if (string == nullptr)
        return;
    // The characters have their own allocation, so they must be freed before the struct that
    // points to them.
    cef_string_utf16_clear(string);
    delete string;
}

CEF_EXPORT cef_string_utf8_t* cef_string_userfree_utf8_alloc(void)
{
    return new cef_string_utf8_t {};
}

CEF_EXPORT void cef_string_userfree_utf8_free(cef_string_utf8_t* string)
{
    if (string == nullptr)
        return;
    cef_string_utf8_clear(string);
    delete string;
}

CEF_EXPORT cef_string_list_t cef_string_list_alloc(void)
{
    return new _cef_string_list_t;
}

CEF_EXPORT size_t cef_string_list_size(cef_string_list_t list)
{
    return list == nullptr ? 0 : list->items.size();
}

CEF_EXPORT int cef_string_list_value(cef_string_list_t list, size_t index, cef_string_t* value)
{
    if (list == nullptr || index >= list->items.size() || value == nullptr)
        return 0;
    // Writes a copy, so the caller's string stays valid when the list changes or is freed.
    ToKit(list->items[index], value);
    return 1;
}

CEF_EXPORT void cef_string_list_append(cef_string_list_t list, const cef_string_t* value)
{
    if (list != nullptr)
        list->items.push_back(FromKit(value));
}

CEF_EXPORT void cef_string_list_clear(cef_string_list_t list)
{
    if (list != nullptr)
        list->items.clear();
}

CEF_EXPORT void cef_string_list_free(cef_string_list_t list)
{
    delete list;
}

CEF_EXPORT cef_string_list_t cef_string_list_copy(cef_string_list_t list)
{
    return list == nullptr ? nullptr : new _cef_string_list_t(*list);
}

CEF_EXPORT cef_string_multimap_t cef_string_multimap_alloc(void)
{
    return new _cef_string_multimap_t;
}

CEF_EXPORT size_t cef_string_multimap_size(cef_string_multimap_t map)
{
    return map == nullptr ? 0 : map->items.size();
}

CEF_EXPORT size_t cef_string_multimap_find_count(cef_string_multimap_t map, const cef_string_t* key)
{
    if (map == nullptr)
        return 0;
    u16 wanted = FromKit(key);
    size_t count = 0;
    for (auto& item : map->items)
        count += item.first == wanted;
    return count;
}

CEF_EXPORT int cef_string_multimap_enumerate(
    cef_string_multimap_t map, const cef_string_t* key, size_t value_index, cef_string_t* value)
{
    if (map == nullptr || value == nullptr)
        return 0;
    u16 wanted = FromKit(key);
    for (auto& item : map->items)
        if (item.first == wanted && value_index-- == 0) {
            ToKit(item.second, value);
            return 1;
        }
    return 0;
}

// Here `index` counts all pairs in insertion order, unlike `value_index` in
// `cef_string_multimap_enumerate`, which counts within one key. A repeated key is therefore
// returned once per pair.
CEF_EXPORT int cef_string_multimap_key(cef_string_multimap_t map, size_t index, cef_string_t* key)
{
    if (map == nullptr || index >= map->items.size() || key == nullptr)
        return 0;
    ToKit(map->items[index].first, key);
    return 1;
}

CEF_EXPORT int cef_string_multimap_value(cef_string_multimap_t map, size_t index, cef_string_t* value)
{
    if (map == nullptr || index >= map->items.size() || value == nullptr)
        return 0;
    ToKit(map->items[index].second, value);
    return 1;
}

CEF_EXPORT int cef_string_multimap_append(
    cef_string_multimap_t map, const cef_string_t* key, const cef_string_t* value)
{
    if (map == nullptr)
        return 0;
    map->items.emplace_back(FromKit(key), FromKit(value));
    return 1;
}

CEF_EXPORT void cef_string_multimap_clear(cef_string_multimap_t map)
{
    if (map != nullptr)
        map->items.clear();
}

CEF_EXPORT void cef_string_multimap_free(cef_string_multimap_t map)
{
    delete map;
}

CEF_EXPORT cef_list_value_t* cef_list_value_create(void)
{
    return NewList()->Raw();
}

CEF_EXPORT cef_dictionary_value_t* cef_dictionary_value_create(void)
{
    return NewDictionary()->Raw();
}

CEF_EXPORT cef_process_message_t* cef_process_message_create(const cef_string_t* name)
{
    return (new ProcessMessage(FromKit(name)))->Raw();
}

// Goes through UTF-8 because the reader works on bytes. The options argument has no effect. Null
// means the text did not parse; otherwise the caller owns the returned value.
CEF_EXPORT cef_value_t* cef_parse_json(const cef_string_t* json_string, int)
{
    Value value;
    if (!ParseJson(Utf16To8(FromKit(json_string)), value))
        return nullptr;
    auto* holder = new GenericValue;
    holder->value = value;
    return holder->Raw();
}

// Splits a URL by its delimiters without decoding or normalising the pieces. A failed check
// returns before any field is written. On success each field is replaced through `ToKit`, so
// `parts` must hold valid or zeroed strings on entry.
CEF_EXPORT int cef_parse_url(const cef_string_t* url, cef_urlparts_t* parts)
{
    if (parts == nullptr)
        return 0;
    u16 text = FromKit(url);
    size_t colon = text.find(u':');
    if (colon == u16::npos || colon == 0)
        return 0;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A scheme starts with a letter; digits, plus, minus and dot are allowed from the second
        // character on.
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return 0;
    }
    u16 scheme = text.substr(0, colon);
    u16 rest = text.substr(colon + 1);
    u16 host, port, path, query, user, password;
    if (rest.rfind(u"//", 0) == 0) {
        rest = rest.substr(2);
        // The authority ends at the first of these characters, which stays in `rest`, so the path
        // keeps its leading slash.
        size_t end = rest.find_first_of(u"/?#");
        u16 authority = rest.substr(0, end);
        rest = end == u16::npos ? u16() : rest.substr(end);
        // Taking the last "@" keeps earlier ones in the credentials. Those split at their first
        // colon, so a password may contain colons: "a:b:c@h" gives user "a", password "b:c" and
        // host "h".
        size_t at = authority.rfind(u'@');
        if (at != u16::npos) {
            u16 credentials = authority.substr(0, at);
            authority = authority.substr(at + 1);
            size_t split = credentials.find(u':');
            user = credentials.substr(0, split);
            if (split != u16::npos)
                password = credentials.substr(split + 1);
        }
        size_t port_colon = authority.rfind(u':');
        // A bracketed IPv6 host contains colons of its own. If a closing bracket follows the last
        // colon, that colon is part of the host and there is no port.
        if (port_colon != u16::npos && authority.find(u']', port_colon) == u16::npos) {
            port = authority.substr(port_colon + 1);
            host = authority.substr(0, port_colon);
        } else {
            host = authority;
        }
    }
    size_t question = rest.find(u'?');
    path = rest.substr(0, question);
    if (question != u16::npos)
        query = rest.substr(question + 1);
    ToKit(text, &parts->spec);
    ToKit(scheme, &parts->scheme);
    ToKit(user, &parts->username);
    ToKit(password, &parts->password);
    ToKit(host, &parts->host);
    ToKit(port, &parts->port);
    // The origin leaves out credentials and path, and names a port only if the URL did. Without a
    // host, as in `mailto:x`, it is empty.
    ToKit(host.empty() ? u16() : scheme + u"://" + host + (port.empty() ? u16() : u":" + port),
        &parts->origin);
    ToKit(path, &parts->path);
    ToKit(query, &parts->query);
    return 1;
}

CEF_EXPORT int cef_create_new_temp_directory(const cef_string_t* prefix, cef_string_t* new_temp_path)
{
    if (new_temp_path == nullptr)
        return 0;
    std::error_code error;
    std::string base = std::filesystem::temp_directory_path(error).string();
    if (error)
        return 0;
    std::string pattern = base + "/" + Utf16To8(FromKit(prefix)) + "XXXXXX";
    // `mkdtemp` replaces the six X characters in place, so it needs a writable buffer ending in a
    // zero. It also creates the directory, so the name returned is already taken.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr)
        return 0;
    ToKit(Utf8To16(buffer.data()), new_temp_path);
    return 1;
}

CEF_EXPORT int cef_delete_file(const cef_string_t* path, int recursive)
{
    std::error_code error;
    std::filesystem::path target(Utf16To8(FromKit(path)));
    // Without `recursive`, a directory that still has entries is an error. A path that does not
    // exist is not one in either case, so the result is 1.
    if (recursive)
        std::filesystem::remove_all(target, error);
    else
        std::filesystem::remove(target, error);
    return !error;
}

CEF_EXPORT int cef_directory_exists(const cef_string_t* path)
{
    std::error_code error;
    // The overload with an error code returns false instead of throwing, as an exception must not
    // escape into C callers. A path that cannot be examined thus counts as no directory.
    return std::filesystem::is_directory(Utf16To8(FromKit(path)), error);
}

CEF_EXPORT int cef_create_directory(const cef_string_t* path)
{
    std::error_code error;
    // Creates missing parents as well. A directory that already exists is no error, so repeating
    // the call succeeds.
    std::filesystem::create_directories(Utf16To8(FromKit(path)), error);
    return !error;
}

} // extern "C"
