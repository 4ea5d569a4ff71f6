// RTF documents read into paragraphs: the rtfText setter of a field or
// chunk and the clipboard's RTF import. A small event reader: a tokenizer,
// a stack of group states, one handler per destination, the font, colour
// and list tables, and the run being collected. What it does not know it
// ignores; when it stops on an error the paragraphs handed over stay.
#pragma once

#include "QVTextExport.h"

#include "QVBase.h"
#include "QVListNode.h"

#include <functional>
#include <stdint.h>

// Why a reading stopped (0 when it read to the end).
enum : uint32_t {
    kQVRtfErrorNone = 0,
    kQVRtfErrorMemory = 1,
    kQVRtfErrorUnbalancedGroup = 2,
    kQVRtfErrorGroupState = 3,
    kQVRtfErrorHexDigit = 4,
    kQVRtfErrorEndOfInput = 5,
    kQVRtfErrorWordTooLong = 6,
    kQVRtfErrorParameterTooLong = 8,
};

// What the reader hands on: a paragraph start (run null) or a run of UTF-16
// text (paragraph null). False stops the reading.
using QVRtfImportCallback
    = std::function<bool(const QVTextImportParagraph* paragraph, const QVTextImportRun* run)>;

// Reads the bytes to their end; the error that stopped it, or 0.
uint32_t QVRtfImport(const uint8_t* text, uint32_t length, const QVRtfImportCallback& callback);

// The document as paragraphs owned by the owner (at least one); null only
// when memory runs out.
QVListNode* QVRtfReadParagraphs(QVParagraphOwner* owner, const uint8_t* text, uint32_t length);
