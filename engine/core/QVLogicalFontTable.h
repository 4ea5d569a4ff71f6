// The logical font table: the stack file's shared list of (font name, style,
// size) entries that text objects and styled blocks refer to by index.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVObjectVisitor.h"

#include <stdint.h>

void QVLogicalFontTableInitialize();
void QVLogicalFontTableFinalize();
void QVLogicalFontTableClear();

// The entry's index; without add, count - 1 when there is none.
uint32_t QVLogicalFontTableFindOrAdd(
    QVNameRef name, uint16_t style, uint16_t size, bool unicode, bool add);
uint32_t QVLogicalFontTableLookup(QVNameRef name, uint16_t style, uint16_t size, bool unicode);
// An index past the end answers the default entry "Helvetica", 85, 14.
// The name is lent.
void QVLogicalFontTableGetEntry(
    uint32_t index, QVNameRef& r_name, uint16_t& r_style, uint16_t& r_size, bool& r_unicode);
uint32_t QVLogicalFontTableGetCount();
uint32_t QVLogicalFontTableGetCapacity();

QVStreamStatus QVLogicalFontTableSave(QVByteStream* stream, uint32_t version);
QVStreamStatus QVLogicalFontTableLoad(QVByteStream* stream, uint32_t version);

// Clears the table and fills it from the object and everything inside it
// (cards, controls, groups' children, substacks), as a stack or pickle
// writer needs it before the objects are written.
void QVLogicalFontTableBuild(QVObject* object, uint32_t part);

// The walk behind QVLogicalFontTableBuild. Every object with font settings
// of its own adds its effective font with its Unicode tag. A field's
// effective font is the fall-back of the styled blocks inside it: taken on
// entering the field and again at each of its paragraphs. A block adds its
// own members over the fall-back, always as a Unicode entry.
class QVLogicalFontTableBuilder : public QVObjectVisitor {
public:
    bool OnObject(QVObject& object) override;
    bool OnField(QVObject& field) override;
    bool OnParagraph(QVParagraphBase& paragraph) override;
    bool OnBlock(QVBlockBase& block) override;

    // A styled block's entry: the members mask names (font flag bits: 0 the
    // name, 1 the style, 2 the size) from the block, the others from the
    // fall-back. Answers the entry's index.
    uint32_t AddBlockFont(uint8_t mask, QVNameRef name, uint16_t size, uint16_t style);

private:
    void TakeFallback(const QVObject& field);

    const QVObject* m_field { nullptr };
    // Lent by the field, which outlives the walk.
    QVNameRef m_fallbackName { nullptr };
    uint16_t m_fallbackSize { 14 };
    uint16_t m_fallbackStyle { 0 };
};
