// Object pickles: a self-contained byte image of engine objects in their
// stack-file record form, held in a data value, written when objects are
// copied and read back on paste. A pickle is a series of sections, each an
// 8-byte stack-file magic, a big-endian body length and the body: one object
// record in the magic's version, or in a legacy "KEST2700" section the same
// object's records for 2700, 5500 and 7000, so that an older reader takes the
// copy it understands.
//
// An object record: a character-set byte (0 when written), the logical font
// table its text indexes, the object's own record as its Save writes it (a
// card's followed by the records of the controls it shows, which an
// unpickled card carries until it is placed), and an end byte 0. A pickle is outside data: every length is checked against
// the bytes that hold it, and a damaged pickle makes no object at all.
#pragma once

#include "QVByteStream.h"

#include "QVBase.h"

#include <stdint.h>

class QVClipboard;
class QVListNode;
class QVObject;
class QVParagraphOwner;

// The versions a pickle is written in, and the range it is read in.
constexpr uint32_t kQVPickleLegacyVersion = 2700;
constexpr uint32_t kQVPickleVersion = 8100;
constexpr uint32_t kQVPickleOldestVersion = 2700;
// The legacy section's later copies, read after the 2700 one.
constexpr uint32_t kQVPickleLegacyCopies[] = { 5500, 7000 };

struct QVObjectPickle {
    QVByteStream* stream;
    bool failed;
    bool write_legacy_copies;
};

enum class QVPickleLegacy : uint8_t { Without, With };

// A writing context, the caller's until QVObjectPickleEnd; null when its
// stream cannot be made.
QVObjectPickle* QVObjectPickleBegin(QVPickleLegacy legacy);
// Appends one section for the object; part is the card whose per-card data
// the object's record carries. Nothing with a null context.
void QVObjectPickleWrite(QVObjectPickle* context, QVObject* object, uint32_t part);
// The sections as a data value (null when a write failed or the value could
// not be made), and the context freed.
void QVObjectPickleEnd(QVObjectPickle* context, QVDataRef& r_data);
bool QVObjectPickleToData(QVObject* object, uint32_t part, QVDataRef& r_data);

// The new, unattached objects of the pickle, one per section in order, as a
// ring; null for empty data or when any section is damaged (then no object
// is left behind). The destination will receive the objects.
QVListNode* QVObjectUnpickleData(QVDataRef data, QVObject* destination);

QVStreamStatus QVObjectPickleWriteRecord(QVByteStream* stream, uint32_t version, QVObject* object, uint32_t part);
bool QVObjectPickleReadRecord(QVByteStream* stream, uint32_t version, QVObject* destination, QVObject*& r_object);

// Fills the clipboard's conversions between a styled-text pickle (one
// styled-text carrier) and plain text.
void QVStyledTextInstallConverters();
// The paragraphs (taken over) as a pickle of one styled-text carrier.
bool QVStyledTextPickleParagraphs(QVListNode* paragraphs, QVDataRef& r_pickle);
// The clipboard's text (its styled text, RTF, HTML or plain text) as new
// paragraphs of the owner; null when it holds no text.
QVListNode* QVStyledTextCopyParagraphs(QVClipboard& clipboard, QVParagraphOwner* owner);
