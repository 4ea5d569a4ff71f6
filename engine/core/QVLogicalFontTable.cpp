// The process's logical font table, its growth, lookup and stored form.

#include "QVLogicalFontTable.h"

#include "QVAutoValue.h"
#include "QVObject.h"
#include "QVParagraphBase.h"
#include "QVStackFileVersion.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// Keeps one process-wide array of font entries in which an entry's position is its identity, so
// entries are appended singly but removed only all together. Saving writes them in array order,
// and loading appends them in stream order to a cleared table. Building also clears first, then
// walks an object with the builder, whose callbacks add entries through
// QVLogicalFontTableFindOrAdd. Each entry with a name owns one reference to it.
struct FontEntry {
    QVNameRef name;
    uint16_t style;
    // Bits 0-14 the text size, bit 15 a Unicode font.
    uint16_t size_and_flag;
};

FontEntry* s_entries = nullptr;
uint32_t s_count = 0;
uint32_t s_capacity = 0;

constexpr uint16_t kUnicodeFlag = 0x8000;
constexpr uint16_t kDefaultStyle = 85;
constexpr uint16_t kDefaultSize = 14;

uint16_t SizeAndFlag(uint16_t size, bool unicode)
{
    // Size 14 with the Unicode tag packs to 0x800E. The mask keeps a size above 32767 from setting
    // the flag bit.
    return static_cast<uint16_t>((size & 0x7FFF) | (unicode ? kUnicodeFlag : 0));
}

bool Grow(uint32_t capacity)
{
    void* grown = nullptr;
    // The result goes to a local first, so a failure leaves s_entries and s_capacity as they were.
    if (!QVMemoryReallocate(s_entries, sizeof(FontEntry) * capacity, &grown)) return false;
    s_entries = static_cast<FontEntry*>(grown);
    s_capacity = capacity;
    return true;
}

} // namespace

void QVLogicalFontTableInitialize()
{
    // Drops the pointer without freeing anything, so this must not run on a filled table;
    // QVLogicalFontTableClear releases one.
    s_entries = nullptr;
    s_count = s_capacity = 0;
}

void QVLogicalFontTableClear()
{
    for (uint32_t index = 0; index < s_count; index++)
        if (s_entries[index].name != nullptr) QVValueRelease(s_entries[index].name);
    QVMemoryDeallocate(s_entries);
    s_entries = nullptr;
    // With the capacity back at 0, the next add allocates afresh.
    s_count = s_capacity = 0;
}

void QVLogicalFontTableFinalize()
{
    QVLogicalFontTableClear();
}

uint32_t QVLogicalFontTableFindOrAdd(
    QVNameRef name, uint16_t style, uint16_t size, bool unicode, bool add)
{
    uint16_t word = SizeAndFlag(size, unicode);
    for (uint32_t index = 0; index < s_count; index++) {
        const FontEntry& entry = s_entries[index];
        // Names are compared by reference, not by text, and a null name matches only an entry
        // stored with null.
        if (entry.name == name && entry.style == style && entry.size_and_flag == word) return index;
    }
    // On an empty table 0 - 1 wraps to 4294967295, which QVLogicalFontTableGetEntry treats as past
    // the end and answers with the default.
    if (!add) return s_count - 1;
    // Capacity goes 32, 64, 128; after a load of 5 entries it is exactly 5 and doubles to 10. A
    // failed growth answers the same as a failed lookup.
    if (s_count == s_capacity && !Grow(s_capacity == 0 ? 32 : s_capacity * 2)) return s_count - 1;
    // The entry takes its own reference, so the caller keeps the one it passed.
    s_entries[s_count] = { name != nullptr ? QVValueRetain(name) : nullptr, style, word };
    return s_count++;
}

uint32_t QVLogicalFontTableLookup(QVNameRef name, uint16_t style, uint16_t size, bool unicode)
{
    return QVLogicalFontTableFindOrAdd(name, style, size, unicode, false);
}

void QVLogicalFontTableGetEntry(
    uint32_t index, QVNameRef& r_name, uint16_t& r_style, uint16_t& r_size, bool& r_unicode)
{
    if (index >= s_count) {
        r_name = QVNAME("Helvetica");
        r_style = kDefaultStyle;
        r_size = kDefaultSize;
        r_unicode = false;
        return;
    }
    const FontEntry& entry = s_entries[index];
    r_name = entry.name != nullptr ? entry.name : kQVEmptyName;
    r_style = entry.style;
    r_size = entry.size_and_flag & 0x7FFF;
    r_unicode = (entry.size_and_flag & kUnicodeFlag) != 0;
}

uint32_t QVLogicalFontTableGetCount()
{
    return s_count;
}

uint32_t QVLogicalFontTableGetCapacity()
{
    return s_capacity;
}

QVStreamStatus QVLogicalFontTableSave(QVByteStream* stream, uint32_t version)
{
    bool modern = version >= kQVStackFileVersion7000;
    QV_TRY_STREAM(QVByteStreamWriteUInt16(static_cast<uint16_t>(s_count), stream));
    for (uint32_t index = 0; index < s_count; index++) {
        const FontEntry& entry = s_entries[index];
        QV_TRY_STREAM(QVByteStreamWriteUInt16(entry.size_and_flag & 0x7FFF, stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(entry.style, stream));
        QVStringRef name = QVNameGetString(entry.name != nullptr ? entry.name : kQVEmptyName);
        if ((entry.size_and_flag & kUnicodeFlag) == 0) {
            QV_TRY_STREAM(QVByteStreamWriteString(name, stream, modern));
            continue;
        }
        // The tag goes on a mutable copy, because the name's own string must stay unchanged.
        // "Helvetica" is written as "Helvetica,unicode", and the load cuts it at the comma, index
        // 9.
        QVAutoString marked;
        if (!QVStringMutableCopy(name, marked.Out())) return kQVStreamStatusError;
        if (!QVStringAppendNativeChars(marked, ",unicode", 8)) return kQVStreamStatusError;
        QV_TRY_STREAM(QVByteStreamWriteString(marked, stream, modern));
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVLogicalFontTableLoad(QVByteStream* stream, uint32_t version)
{
    QVLogicalFontTableClear();
    bool modern = version >= kQVStackFileVersion7000;
    uint16_t count = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
    // One allocation of the exact count lets the loop below store entries without checking
    // capacity.
    if (count != 0 && !Grow(count)) return kQVStreamStatusError;
    for (uint32_t index = 0; index < count; index++) {
        uint16_t size = 0;
        uint16_t style = 0;
        QVAutoString string;
        QV_TRY_STREAM(QVByteStreamReadUInt16(size, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(style, stream));
        QV_TRY_STREAM(QVByteStreamReadString(string.Out(), stream, modern));
        // A comma marks a Unicode font, whatever follows it.
        bool unicode = false;
        uint32_t comma = 0;
        if (QVStringFirstIndexOfChar(string, u',', 0, 0, &comma)) {
            unicode = true;
            QVStringRef cut = nullptr;
            if (!QVStringCopySubstring(string, QVRange { 0, comma }, &cut))
                return kQVStreamStatusError;
            string.Reset(cut);
        }
        QVNameRef name = nullptr;
        if (!QVNameCreate(string, &name)) return kQVStreamStatusError;
        // The reference from QVNameCreate passes to the entry, so there is no extra retain.
        // Duplicates are kept, since merging them would shift the later indexes. s_count rises
        // only once an entry is complete, so a failed read leaves just whole entries for a later
        // clear.
        s_entries[s_count++] = { name, style, SizeAndFlag(size, unicode) };
    }
    return kQVStreamStatusNormal;
}

void QVLogicalFontTableBuild(QVObject* object, uint32_t part)
{
    // Substacks are inside a stack as far as its file goes.
    constexpr uint32_t kVisitSubstacks = 4;
    // Clearing comes before the null check, so a null object leaves an empty table.
    QVLogicalFontTableClear();
    if (object == nullptr) return;
    QVLogicalFontTableBuilder builder;
    object->Visit(kQVVisitChildren | kVisitSubstacks, part, builder);
}

bool QVLogicalFontTableBuilder::OnObject(QVObject& object)
{
    if (!object.HasFontAttributes()) return true;
    QVNameRef name;
    uint16_t size, style;
    // Size comes before style here, but QVLogicalFontTableFindOrAdd takes style first; both are
    // uint16_t, so a swap would still compile.
    object.GetEffectiveFontAttrs(name, size, style);
    QVLogicalFontTableFindOrAdd(
        name, style, size, (object.GetFontFlags() & kQVFontFlagUnicode) != 0, true);
    return true;
}

bool QVLogicalFontTableBuilder::OnField(QVObject& field)
{
    // Remembered so that OnParagraph can take the fall-back from the same field again.
    m_field = &field;
    TakeFallback(field);
    return QVObjectVisitor::OnField(field);
}

bool QVLogicalFontTableBuilder::OnParagraph(QVParagraphBase&)
{
    // The paragraphs visited are those of the field entered last.
    if (m_field != nullptr) TakeFallback(*m_field);
    return true;
}

bool QVLogicalFontTableBuilder::OnBlock(QVBlockBase& block)
{
    // These are only placeholders for members the block lacks: AddBlockFont reads each one only if
    // its mask bit is set.
    QVNameRef name = nullptr;
    uint16_t size = 0;
    uint16_t style = 0;
    const uint8_t mask = block.GetOwnFontMembers(name, size, style);
    AddBlockFont(mask, name, size, style);
    return true;
}

uint32_t QVLogicalFontTableBuilder::AddBlockFont(
    uint8_t mask, QVNameRef name, uint16_t size, uint16_t style)
{
    // Before any field is entered the fall-back is Helvetica, size 14, style 0, not the table
    // default's style 85. A block that then sets only size 18 adds Helvetica, style 0, size 18.
    QVNameRef fallback_name = m_fallbackName != nullptr ? m_fallbackName : QVNAME("Helvetica");
    return QVLogicalFontTableFindOrAdd((mask & kQVFontFlagOwnFont) != 0 ? name : fallback_name,
        (mask & kQVFontFlagOwnStyle) != 0 ? style : m_fallbackStyle,
        (mask & kQVFontFlagOwnSize) != 0 ? size : m_fallbackSize, true, true);
}

void QVLogicalFontTableBuilder::TakeFallback(const QVObject& field)
{
    field.GetEffectiveFontAttrs(m_fallbackName, m_fallbackSize, m_fallbackStyle);
}
