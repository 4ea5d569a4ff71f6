// The logical font table: the stack file's shared list of (font name, style,
// size) entries that text objects and styled blocks refer to by index.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"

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
