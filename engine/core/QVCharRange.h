// A non-owning range of native characters, and the text helpers over it.
#pragma once

#include "QVBase.h"

#include <stdint.h>

struct QVCharRange {
    const char* chars = nullptr;
    uint32_t length = 0;

    QVCharRange() = default;
    QVCharRange(const char* pointer, uint32_t count)
        : chars(pointer)
        , length(count)
    {
    }
    // Over a zero-terminated string; empty for null.
    explicit QVCharRange(const char* string);

    bool Assign(const char* string);
    // A copy with a zero added, from the general heap (delete[]).
    char* CloneCString() const;
    bool IsEqual(const QVCharRange& other) const;
    bool IsEqualCaseless(const QVCharRange& other) const;
    bool IsNotEqualCaseless(const QVCharRange& other) const { return !IsEqualCaseless(other); }
    // head is the text before the first character, rest the text after it;
    // without one, head is the whole range and rest is empty.
    void SplitAtChar(char character, QVCharRange& r_head, QVCharRange& r_rest) const;
};

bool QVCharRangeCreateString(const QVCharRange& range, QVStringRef& r_string);
bool QVCharRangeIsEqualToString(
    const QVCharRange& range, QVStringRef string, QVStringCompareOption options);
// A range over the data's bytes, valid while the data lives unchanged.
QVCharRange QVCharRangeFromData(QVDataRef data);

// Scans for the character in 8-bit (or, when wide, 16-bit) units; when found
// moves the pointer to it and shortens the length to the old end.
bool QVCharRangeSkipToChar(
    const char*& x_pointer, uint32_t& x_length, uint16_t character, bool wide);
