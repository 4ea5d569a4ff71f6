// The stand-in kit's own objects: a reference-counting wrapper that fills
// the base of any kit structure, UTF-16 string helpers, and the value
// objects (lists, dictionaries, generic values, process messages).
#pragma once

#include "CefKit.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cefkit {

using u16 = std::u16string;

// A kit object: the C structure first, then the count and the C++ side.
// Deleting goes through the virtual destructor of the owner.
struct Object {
    virtual ~Object() = default;
    std::atomic<int> references { 1 };
};

// The C structure sits first in a holder that points back at its object,
// so a structure pointer the kit is given leads to the object.
template <typename Struct, typename Self> struct Shell : Object {
    struct Holder {
        Struct shell;
        Shell* owner;
    };
    Holder holder;
    Shell()
    {
        std::memset(&holder.shell, 0, sizeof holder.shell);
        holder.owner = this;
        auto* base = reinterpret_cast<cef_base_ref_counted_t*>(&holder.shell);
        base->size = sizeof(Struct);
        base->add_ref = [](cef_base_ref_counted_t* b) { From(b)->references.fetch_add(1); };
        base->release = [](cef_base_ref_counted_t* b) -> int {
            Self* self = From(b);
            if (self->references.fetch_sub(1) == 1) {
                delete self;
                return 1;
            }
            return 0;
        };
        base->has_one_ref
            = [](cef_base_ref_counted_t* b) -> int { return From(b)->references.load() == 1; };
    }
    static Self* From(const void* pointer)
    {
        return static_cast<Self*>(reinterpret_cast<const Holder*>(pointer)->owner);
    }
    Struct* Raw() { return &holder.shell; }
    Struct* Ref()
    {
        references.fetch_add(1);
        return &holder.shell;
    }
    void Unref() { holder.shell.base.release(&holder.shell.base); }
};

u16 FromKit(const cef_string_t* string);
void ToKit(const u16& text, cef_string_t* r_string);
cef_string_userfree_t UserFree(const u16& text);
u16 Utf8To16(const std::string& text);
std::string Utf16To8(const u16& text);

// A value held by a list or a dictionary.
struct ListValue;
struct DictionaryValue;
struct Value {
    cef_value_type_t type { VTYPE_NULL };
    bool boolean { false };
    int integer { 0 };
    double real { 0 };
    u16 string;
    ListValue* list { nullptr };
    DictionaryValue* dictionary { nullptr };
    Value() = default;
    Value(const Value& other);
    Value& operator=(const Value& other);
    ~Value();
};

struct ListValue : Shell<cef_list_value_t, ListValue> {
    ListValue();
    std::vector<Value> cells;
};

struct DictionaryValue : Shell<cef_dictionary_value_t, DictionaryValue> {
    DictionaryValue();
    std::vector<std::pair<u16, Value>> entries;
    Value* Find(const u16& key);
    Value& Place(const u16& key);
};

struct GenericValue : Shell<cef_value_t, GenericValue> {
    GenericValue();
    Value value;
};

struct ProcessMessage : Shell<cef_process_message_t, ProcessMessage> {
    ProcessMessage(u16 name);
    ~ProcessMessage() override;
    u16 name;
    ListValue* arguments;
};

ListValue* NewList();
DictionaryValue* NewDictionary();

// Parses JSON text into a value; false for text that is not one whole JSON
// value (nesting is bounded).
bool ParseJson(const std::string& text, Value& r_value);

// The message a named handler's call from page script becomes: its JSON
// must be a list of the handler's name and the list of its arguments;
// anything else gives null, and the call is dropped.
cef_process_message_t* HandlerCallMessage(const std::string& json);

} // namespace cefkit
