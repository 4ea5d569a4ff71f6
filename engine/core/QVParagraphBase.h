// What the core knows of the paragraphs and styled blocks of a field's text:
// their record tags, the length limit, and the little its walks ask of them
// (the oldest stack-file version that holds them, a block's own font
// members). The text layer defines the paragraphs and blocks themselves.
#pragma once

#include "QVBase.h"
#include "QVListNode.h"

#include <stdint.h>

// Record tags of paragraphs and of the block records after them.
enum : uint8_t {
    kQVParagraphTag = 12,
    kQVParagraphTagExtended = 26,
    kQVBlockTag = 13,
    kQVBlockTagExtended = 27,
};

// The most code units a paragraph's text holds.
constexpr uint32_t kQVParagraphMaxLength = 0x7FFFFFFE;

class QVParagraphBase : public QVListNode {
public:
    // The oldest version whose paragraph record holds this paragraph (its
    // blocks answer for their own records).
    virtual uint32_t GetMinimumFileVersion() const = 0;
};

class QVBlockBase : public QVListNode {
public:
    virtual uint32_t GetMinimumFileVersion() const = 0;
    // The font members the block holds itself, as the object font flags
    // (kQVFontFlagOwnFont, ...OwnStyle, ...OwnSize); the values of the
    // members it does not hold are left as they are. The name is lent.
    virtual uint8_t GetOwnFontMembers(
        QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const = 0;
};
