// Feeds arbitrary bytes to the text layer's record readers: the first byte
// picks the version (1300 to 8100) and the record (a paragraph, a block, a
// paragraph's attributes, a field's or a button's card contents). A record
// must read or fail with 2; one that reads must be sound, save at its
// version and read back from what it saved.

#include "FuzzEngineSetup.h"
#include "TextInvariants.h"

#include "QVBlock.h"
#include "QVFieldCardData.h"
#include "QVParagraph.h"

#include "QVByteStream.h"
#include "QVStackFileEncoding.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string>

namespace {

// Splits the first byte into a version and a record kind and hands the remaining bytes, as one
// stream, to the matching Fuzz function. Each of those loads its record through Read, which turns
// an expected failure into an early return and traps on any other status. Records that load are
// checked and saved through Written, and paragraphs and attributes are then loaded into a second
// object for comparison. The Fuzz functions borrow the input stream; the entry point opens and
// closes it.
const uint32_t kVersions[] = { 1300, 2000, 2400, 2700, 5500, 7000, 8000, 8100 };

void Check(bool holds)
{
    if (!holds) __builtin_trap();
}

// A read must succeed or fail with 2.
bool Read(QVStreamStatus status)
{
    Check(status == kQVStreamStatusNormal || status == kQVStreamStatusError);
    return status == kQVStreamStatusNormal;
}

// Runs a save into a memory stream and returns its bytes. An empty string stands for a failed
// save, so callers test for emptiness instead of a status.
template<typename Write> std::string Written(Write write)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    const QVStreamStatus status = write(stream);
    // Copied with an explicit size, because records may contain zero bytes, and before the stream
    // is closed.
    std::string bytes(
        static_cast<const char*>(stream->GetFilePointer()), size_t(stream->GetFileSize()));
    QVByteStreamClose(&stream);
    return status == kQVStreamStatusNormal ? bytes : std::string();
}

// Reads the tag that comes before a paragraph, as its value tells Load whether the record is in
// the extended form. Saved paragraphs are read back through here too, so Save must have written
// the tag.
QVStreamStatus LoadParagraph(QVParagraph& paragraph, QVByteStream* stream, uint32_t version)
{
    uint8_t tag = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
    if (tag != kQVParagraphTag && tag != kQVParagraphTagExtended) return kQVStreamStatusError;
    return paragraph.Load(stream, version, tag == kQVParagraphTagExtended);
}

void CheckSound(QVParagraph& paragraph)
{
    const std::string fault = QVTextParagraphFault(paragraph);
    if (!fault.empty()) fprintf(stderr, "unsound paragraph: %s\n", fault.c_str());
    Check(fault.empty());
}

void CheckRing(QVListNode* ring)
{
    // Unlike a paragraph, a card record may hold nothing, so a null ring passes.
    if (ring == nullptr) return;
    QVListNode* node = ring;
    do {
        CheckSound(*static_cast<QVParagraph*>(node));
        node = node->GetNext();
    } while (node != ring);
}

// Loads, checks and saves a paragraph, then loads the result into a fresh one. A failed save is
// accepted only when the paragraph itself reports needing a later version than the one asked for.
void FuzzParagraph(QVByteStream* stream, uint32_t version)
{
    QVParagraph paragraph;
    if (!Read(LoadParagraph(paragraph, stream, version))) return;
    CheckSound(paragraph);
    const std::string saved
        = Written([&](QVByteStream* out) { return paragraph.Save(out, version); });
    // Only text too long for an old record may fail to save.
    if (saved.empty()) {
        Check(paragraph.GetMinimumFileVersion() > version);
        return;
    }
    // Adds a zero byte after the record, as a reader may look at the byte that follows it. The
    // string must live until the stream over it is closed.
    const std::string ended = saved + '\0';
    QVByteStream* again = QVByteStreamCreateMemoryFixed(ended.data(), uint32_t(ended.size()));
    QVParagraph back;
    Check(LoadParagraph(back, again, version) == kQVStreamStatusNormal);
    CheckSound(back);
    // Compares the lengths of the texts, not their characters.
    Check(QVStringGetLength(back.GetText()) == QVStringGetLength(paragraph.GetText()));
    QVByteStreamClose(&again);
}

void FuzzBlock(QVByteStream* stream, uint32_t version, bool extended)
{
    // The block needs a paragraph with text to lie in, here nine units long. Declared before the
    // block, it is also destroyed after it.
    QVParagraph paragraph;
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString("some text", &text)) return;
    const bool set = paragraph.SetText(text);
    QVValueRelease(text);
    if (!set) return;
    QVBlock block;
    block.SetParagraph(&paragraph);
    if (!Read(block.Load(stream, version, extended))) return;
    // The attribute flags and the attribute record must agree: a flag set without a record, or a
    // record with no flag set, traps.
    const bool own_record = (block.GetFlags() & kQVBlockAttributeMask) != 0;
    Check(own_record == (block.GetAtts() != nullptr));
    Check(!Written([&](QVByteStream* out) { return block.Save(out, version); }).empty());
}

void FuzzAttributes(QVByteStream* stream, uint32_t version)
{
    QVParagraph paragraph;
    if (!Read(paragraph.LoadAttributes(stream, version))) return;
    const std::string saved
        = Written([&](QVByteStream* out) { return paragraph.SaveAttributes(out, version); });
    // Attributes that loaded must always save at the same version, with no exception for old ones
    // as there is for paragraphs.
    Check(!saved.empty());
    QVByteStream* again = QVByteStreamCreateMemoryFixed(saved.data(), uint32_t(saved.size()));
    QVParagraph back;
    Check(back.LoadAttributes(again, version) == kQVStreamStatusNormal);
    QVByteStreamClose(&again);
    // The second save is compared with the first, not with the input, so the first read may tidy
    // the input but the result must then be stable byte for byte.
    Check(Written([&](QVByteStream* out) { return back.SaveAttributes(out, version); }) == saved);
}

void FuzzCardData(QVByteStream* stream, uint32_t version, QVCardDataKind kind)
{
    QVFieldCardData record;
    if (!Read(record.Load(stream, kind, nullptr, version))) return;
    // Only the field kind is walked for paragraphs; a button's contents are not.
    if (kind == QVCardDataKind::Field) CheckRing(record.GetParagraphs(nullptr));
    Written([&](QVByteStream* out) {
        return record.Save(out, kind, kQVCardDataNoFilter, nullptr, version);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream takes a 32-bit length, so a larger size would be cut short by the cast below.
    if (size < 1 || size > UINT32_MAX) return 0;
    // The low three bits index the eight versions and the rest pick the record: 11 gives version
    // 2700 and, as 11 >> 3 = 1, a block that is not extended.
    const uint32_t version = kVersions[data[0] & 7];
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data + 1, uint32_t(size - 1));
    switch ((data[0] >> 3) % 6) {
    case 0:
        FuzzParagraph(stream, version);
        break;
    case 1:
        FuzzBlock(stream, version, false);
        break;
    case 2:
        FuzzBlock(stream, version, true);
        break;
    case 3:
        FuzzAttributes(stream, version);
        break;
    case 4:
        FuzzCardData(stream, version, QVCardDataKind::Field);
        break;
    case 5:
        FuzzCardData(stream, version, QVCardDataKind::Button);
        break;
    }
    QVByteStreamClose(&stream);
    return 0;
}
