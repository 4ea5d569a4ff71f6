// Writing and reading object pickles.

#include "QVObjectPickle.h"

#include "QVStackFile.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVControlClasses.h"
#include "QVGroup.h"
#include "QVModeHooks.h"
#include "QVObjectPlacement.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVStyledText.h"

#include "QVLogicalFontTable.h"
#include "QVObject.h"
#include "QVStackFileEncoding.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVValue.h"

#include <new>

namespace {

constexpr uint32_t kMagicSize = 8;
// Twelve bytes: the magic, then the body length, which the length itself does not count.
constexpr uint32_t kSectionHeaderSize = kMagicSize + 4;
constexpr uint8_t kEndMark = 0;
constexpr uint8_t kNativeCharset = 0;
// The highest version the legacy copies can carry an object in.
constexpr uint32_t kLegacyCeiling = 7000;

// A growable memory stream closed when it goes.
struct ScratchStream {
    // Null when the stream could not be made, so a user must test it before writing.
    QVByteStream* stream { QVByteStreamCreateMemory() };
    ~ScratchStream()
    {
        if (stream != nullptr) QVByteStreamClose(&stream);
    }
};

// The object for a record tag, or null for a tag a pickle does not hold.
QVObject* CreateForTag(uint8_t tag)
{
    switch (tag) {
    case kQVRecordTagStack: {
        QVStack* stack = nullptr;
        return QVModeCreateStack(stack) ? stack : nullptr;
    }
    case kQVRecordTagCard:
        return new (std::nothrow) QVCard;
    case kQVRecordTagGroup:
    case kQVRecordTagButton:
    case kQVRecordTagField:
    case kQVRecordTagImage:
    case kQVRecordTagScrollbar:
    case kQVRecordTagMagnifier:
    case kQVRecordTagColorPalette:
    case kQVRecordTagGraphic:
    case kQVRecordTagEps:
    case kQVRecordTagAudioClip:
    case kQVRecordTagVideoClip:
    case kQVRecordTagPlayer:
    case kQVRecordTagWidget:
        return QVObjectCreateForTag(tag);
    case kQVRecordTagStyledText:
        return new (std::nothrow) QVStyledText;
    default:
        return nullptr;
    }
}

// Relies on RemoveFrom moving x_ring on to the nodes that remain and making it null after the
// last. An empty ring is left as it is.
void DestroyRing(QVListNode*& x_ring)
{
    while (x_ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(x_ring->RemoveFrom(x_ring)));
}

// A card's record is followed by the records of the controls it shows, so
// that a pasted card brings them along.
QVStreamStatus SaveCardControls(QVCard& card, QVByteStream* stream, uint32_t version)
{
    // Stays normal for a card without references, and for references whose control is not found,
    // which are skipped.
    QVStreamStatus status = kQVStreamStatusNormal;
    QVRingForEach<QVCardObjectRef>(card.ReferencesRing(), [&](QVCardObjectRef& reference) {
        QVControl* control = QVControlOf(reference.GetControl());
        // Saved as a stack file saves them (part 0), so that each keeps the id
        // the card's reference names.
        if (control != nullptr) status = control->Save(stream, 0, false, version);
        // False asks the walk to stop, so that a later control's success does not overwrite the
        // failed status.
        return status == kQVStreamStatusNormal;
    });
    return status;
}

// The controls after a card's record, up to the end mark (consumed): each
// joins the card's reference of its id.
bool LoadCardControls(QVCard& card, QVByteStream* stream, uint32_t version)
{
    for (;;) {
        uint8_t tag = kEndMark;
        if (QVByteStreamReadUInt8(tag, stream) != kQVStreamStatusNormal) return false;
        if (tag == kEndMark) return true;
        // Stacks and cards cannot be controls of a card, so their tags count as damage, as does a
        // tag no control can be made for.
        QVControl* control = tag != kQVRecordTagStack && tag != kQVRecordTagCard ? QVControlCreateForTag(tag) : nullptr;
        if (control == nullptr) return false;
        if (control->Load(stream, version) != kQVStreamStatusNormal
            || !QVCardAdoptUnplacedControl(card, *control)) {
            // Only the control not yet adopted is deleted here. Those adopted before it belong to
            // the card, which the caller destroys on failure.
            delete control;
            return false;
        }
    }
}

QVStreamStatus WriteSection(QVObjectPickle& context, QVObject* object, uint32_t part, bool legacy)
{
    uint8_t header[255];
    uint32_t length = QVStackFileMagicForVersion(legacy ? kQVPickleLegacyVersion : kQVPickleVersion, header);
    QV_TRY_STREAM(QVByteStreamWriteBytes(header, length, context.stream));
    // The body's length is known only after its records are written, so zeros hold its place and
    // are overwritten at the end. A body of 300 bytes gives the word 0, 0, 1, 44.
    const uint8_t placeholder[4] = { 0, 0, 0, 0 };
    int64_t length_at = QVByteStreamTell(context.stream);
    QV_TRY_STREAM(QVByteStreamWriteBytes(placeholder, 4, context.stream));
    int64_t body_start = QVByteStreamTell(context.stream);
    // All three legacy records share one body under the 2700 magic; the length spans them
    // together.
    if (legacy) {
        QV_TRY_STREAM(QVObjectPickleWriteRecord(context.stream, kQVPickleLegacyVersion, object, part));
        for (uint32_t version : kQVPickleLegacyCopies)
            QV_TRY_STREAM(QVObjectPickleWriteRecord(context.stream, version, object, part));
    } else {
        QV_TRY_STREAM(QVObjectPickleWriteRecord(context.stream, kQVPickleVersion, object, part));
    }
    uint32_t body = uint32_t(QVByteStreamTell(context.stream) - body_start);
    const uint8_t word[4] = { uint8_t(body >> 24), uint8_t(body >> 16), uint8_t(body >> 8), uint8_t(body) };
    return QVByteStreamWriteAt(word, 4, length_at, context.stream);
}

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    // Each byte is widened before the shift, since a plain byte of 0x80 or more shifted by 24
    // would overflow a signed int.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// One section's object, or null when its first record does not read.
QVObject* ReadSection(const uint8_t* body, uint32_t length, uint32_t version, QVObject* destination)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(body, length);
    if (stream == nullptr) return nullptr;
    QVObject* kept = nullptr;
    if (QVObjectPickleReadRecord(stream, version, destination, kept) && version == kQVPickleLegacyVersion) {
        // Each later copy that reads replaces the one kept; a damaged one
        // leaves the earlier copy.
        for (uint32_t later : kQVPickleLegacyCopies) {
            QVObject* copy = nullptr;
            // A failed read has already destroyed its object and left copy null, so nothing leaks.
            // The stream may then stand in the middle of a record, so no later copy is tried
            // either.
            if (!QVObjectPickleReadRecord(stream, later, destination, copy)) break;
            QVObjectDestroyUnplaced(kept);
            kept = copy;
        }
    }
    // Reading a record fills the shared font table; it is emptied so that this section's fonts do
    // not reach whatever uses the table next.
    QVLogicalFontTableClear();
    QVByteStreamClose(&stream);
    return kept;
}

} // namespace

QVObjectPickle* QVObjectPickleBegin(QVPickleLegacy legacy)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    if (stream == nullptr) return nullptr;
    auto* context = new (std::nothrow) QVObjectPickle { stream, false, legacy == QVPickleLegacy::With };
    // The stream has no other owner when the context cannot be made.
    if (context == nullptr) QVByteStreamClose(&stream);
    return context;
}

void QVObjectPickleWrite(QVObjectPickle* context, QVObject* object, uint32_t part)
{
    if (context == nullptr) return;
    // Decided for each object, so one pickle may mix both kinds of section. An object that needs
    // 7000 still gets the legacy copies; one that needs 7001 gets a single 8100 record even when
    // legacy copies were asked for.
    bool legacy = context->write_legacy_copies && object->ComputeMinimumFileVersion() <= kLegacyCeiling;
    // The failure sticks: later sections may still be written, but QVObjectPickleEnd then yields
    // no data.
    if (WriteSection(*context, object, part, legacy) != kQVStreamStatusNormal) context->failed = true;
    QVLogicalFontTableClear();
}

void QVObjectPickleEnd(QVObjectPickle* context, QVDataRef& r_data)
{
    r_data = nullptr;
    if (context == nullptr) return;
    void* buffer = nullptr;
    size_t length = 0;
    bool taken = QVByteStreamTakeBufferAndClose(context->stream, buffer, length) == kQVStreamStatusNormal;
    // The data value takes a 32-bit length, so a longer buffer is refused rather than cut short.
    // On success the value owns the buffer, and the pointer is cleared to keep it from being freed
    // below.
    if (taken && !context->failed && length <= UINT32_MAX
        && QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(buffer), uint32_t(length), &r_data))
        buffer = nullptr;
    QVMemoryDeallocate(buffer);
    delete context;
}

bool QVObjectPickleToData(QVObject* object, uint32_t part, QVDataRef& r_data)
{
    // A null context needs no test here: the write ignores it and the end leaves r_data null.
    QVObjectPickle* context = QVObjectPickleBegin(QVPickleLegacy::Without);
    QVObjectPickleWrite(context, object, part);
    QVObjectPickleEnd(context, r_data);
    return r_data != nullptr;
}

QVStreamStatus QVObjectPickleWriteRecord(QVByteStream* stream, uint32_t version, QVObject* object, uint32_t part)
{
    // Saving fills the logical font table with the fonts the record
    // indexes; the table goes before the record, so the record is made first.
    QVLogicalFontTableClear();
    // Holds the object's record, and a card's controls, until the font table they filled has been
    // written ahead of them.
    ScratchStream record;
    if (record.stream == nullptr) return kQVStreamStatusError;
    QV_TRY_STREAM(object->Save(record.stream, part, false, version));
    if (object->GetType() == kQVObjectTypeCard)
        QV_TRY_STREAM(SaveCardControls(*static_cast<QVCard*>(object), record.stream, version));
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kNativeCharset, stream));
    QV_TRY_STREAM(QVLogicalFontTableSave(stream, version));
    auto* bytes = static_cast<const uint8_t*>(record.stream->GetFilePointer());
    QV_TRY_STREAM(QVByteStreamWriteBytes(bytes, uint32_t(record.stream->GetFileSize()), stream));
    // For a card this one byte also ends its list of controls; LoadCardControls reads it as the
    // tag that stops its loop.
    return QVByteStreamWriteUInt8(kEndMark, stream);
}

bool QVObjectPickleReadRecord(QVByteStream* stream, uint32_t version, QVObject*, QVObject*& r_object)
{
    r_object = nullptr;
    uint8_t charset = 0;
    uint8_t tag = 0;
    if (QVByteStreamReadUInt8(charset, stream) != kQVStreamStatusNormal) return false;
    // The flag is shared, so it is set from each record's own first byte before the font table and
    // the object are loaded.
    QVCharsetTranslateFlag = charset != kNativeCharset;
    if (QVLogicalFontTableLoad(stream, version) != kQVStreamStatusNormal
        || QVByteStreamReadUInt8(tag, stream) != kQVStreamStatusNormal)
        return false;
    QVObject* object = CreateForTag(tag);
    if (object == nullptr) return false;
    auto* stack = dynamic_cast<QVStack*>(object);
    // The tag is already consumed, so a stack is handed it along with the stream.
    QVStreamStatus status = stack != nullptr ? stack->ReadRecord(stream, version, tag) : object->Load(stream, version);
    bool ended = false;
    // LoadCardControls consumes the end mark itself; reading another byte for a card would run
    // into the next record.
    if (status == kQVStreamStatusNormal && object->GetType() == kQVObjectTypeCard) {
        ended = LoadCardControls(*static_cast<QVCard*>(object), stream, version);
    } else if (status == kQVStreamStatusNormal) {
        uint8_t end = 1;
        ended = QVByteStreamReadUInt8(end, stream) == kQVStreamStatusNormal && end == kEndMark;
    }
    // A record without its end mark counts as damaged even if the object loaded, and the object is
    // destroyed while r_object stays null.
    if (!ended) {
        QVObjectDestroyUnplaced(object);
        return false;
    }
    // FIXME: unshared field text and button hilites are keyed to the
    // destination's current card once fields and buttons keep per-card data.
    r_object = object;
    return true;
}

QVListNode* QVObjectUnpickleData(QVDataRef data, QVObject* destination)
{
    uint32_t size = data != nullptr ? QVDataGetLength(data) : 0;
    if (size == 0) return nullptr;
    const uint8_t* bytes = QVDataGetBytePtr(data);
    QVListNode* ring = nullptr;
    uint32_t position = 0;
    while (position < size) {
        uint32_t version = 0;
        // The size test comes first, so that the magic and the length word are read only when all
        // 12 bytes are there.
        if (size - position < kSectionHeaderSize || !QVStackFileParseMagic(bytes + position, version)
            || version < kQVPickleOldestVersion || version > kQVPickleVersion) {
            DestroyRing(ring);
            return nullptr;
        }
        uint32_t length = ReadBigEndian32(bytes + position + kMagicSize);
        uint32_t body = position + kSectionHeaderSize;
        // Compared by subtraction because body + length could wrap: with size 100, body 12 and
        // length 0xFFFFFFFF the sum would be 11 and pass, while 100 - 12 = 88 refuses it. The
        // header test above keeps size - body from going below zero.
        if (length > size - body) {
            DestroyRing(ring);
            return nullptr;
        }
        QVObject* object = ReadSection(bytes + body, length, version, destination);
        // One bad section discards the objects of all earlier ones, so the caller gets the whole
        // pickle or nothing.
        if (object == nullptr) {
            DestroyRing(ring);
            return nullptr;
        }
        object->AppendTo(ring);
        // Moves on by the stated length, not by where reading stopped, so the rest of a legacy
        // section with a damaged later copy is stepped over.
        position = body + length;
    }
    return ring;
}
