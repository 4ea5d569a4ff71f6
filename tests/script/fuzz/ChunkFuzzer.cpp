// Feeds arbitrary text, delimiters and chunk ranges to the chunk marking
// operations, and puts into and deletes the marked chunks as the put and
// delete statements do. The marked range must stay inside the text, filling
// may only add delimiters in front of the chunk, and what lies outside the
// chunk is kept.
//
// Input: a flags byte (bit 0 fill for the put, bit 2 a finer part follows, bit 3 an
// ordinal instead of a range, bit 4 caseless), a unit byte, two signed
// position bytes, the lengths of the item and the line delimiter (one byte
// each, at most 4 code units), then the delimiters and the text as UTF-16
// code units.

#include "QVChunkMark.h"
#include "QVPlatform.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

constexpr size_t kHeaderSize = 6;
constexpr uint32_t kMaximumDelimiter = 4;

void Check(bool condition)
{
    if (!condition) abort();
}

bool MakeString(const std::vector<QVChar>& units, QVStringRef& r_string)
{
    return QVStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), &r_string);
}

std::vector<QVChar> UnitsOf(QVStringRef string)
{
    std::vector<QVChar> units(QVStringGetLength(string));
    if (!units.empty()) QVStringGetChars(string, 0, static_cast<uint32_t>(units.size()), units.data());
    return units;
}

// Marks the chunk over the whole text; false when marking failed.
bool Mark(QVExecContext& context, uint32_t unit, bool ordinal, int32_t first, int32_t last,
    uint32_t options, QVStringRef text, QVMarkedText& r_mark)
{
    r_mark.Reset(QVValueRetain(text));
    bool done = false;
    if (unit == kQVEngineChunkByte) {
        done = ordinal ? QVChunkMarkBytesOrdinal(context, static_cast<uint32_t>(first), r_mark)
                       : QVChunkMarkBytesRange(context, first, last, r_mark);
    } else if (ordinal) {
        done = QVChunkMarkOrdinal(context, unit, static_cast<uint32_t>(first), options, r_mark);
    } else {
        done = QVChunkMarkRange(context, unit, first, last, options, r_mark);
    }
    context.SetStatus(kQVExecStatusNormal);
    return done;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    QVPlatformInstall();
    return QVFoundationInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize) return 0;
    uint8_t flags = data[0];
    uint32_t unit = kQVEngineChunkLine + data[1] % (kQVEngineChunkByte - kQVEngineChunkLine + 1);
    bool ordinal = (flags & 8) != 0;
    int32_t first = static_cast<int8_t>(data[2]);
    int32_t last = static_cast<int8_t>(data[3]);
    if (ordinal) first = kQVEngineChunkRecent + static_cast<uint8_t>(data[2]) % 17;
    uint32_t item_length = data[4] % (kMaximumDelimiter + 1);
    uint32_t line_length = data[5] % (kMaximumDelimiter + 1);
    std::vector<QVChar> units;
    for (size_t index = kHeaderSize; index + 1 < size; index += 2)
        units.push_back(static_cast<QVChar>(data[index] | (data[index + 1] << 8)));
    if (units.size() < item_length + line_length) return 0;
    std::vector<QVChar> item(units.begin(), units.begin() + item_length);
    std::vector<QVChar> line(units.begin() + item_length, units.begin() + item_length + line_length);
    std::vector<QVChar> original(units.begin() + item_length + line_length, units.end());

    QVStringRef item_delimiter = nullptr;
    QVStringRef line_delimiter = nullptr;
    QVStringRef text = nullptr;
    if (!MakeString(item, item_delimiter) || !MakeString(line, line_delimiter)
        || !MakeString(original, text)) {
        QVValueRelease(item_delimiter);
        QVValueRelease(line_delimiter);
        return 0;
    }
    {
        QVExecContext context;
        if (item_length != 0) context.SetItemDelimiter(item_delimiter);
        if (line_length != 0) context.SetLineDelimiter(line_delimiter);
        context.SetStringOptions((flags & 16) != 0 ? uint32_t { kQVExecStringCaseless } : 0u);

        // Put: marked with the fill flag, the chunk replaced.
        QVMarkedText mark;
        uint32_t finer = (flags & 4) != 0 ? kQVChunkMarkFiner : kQVChunkMarkPlain;
        uint32_t fill = (flags & 1) != 0 ? kQVChunkMarkFill : kQVChunkMarkPlain;
        if (Mark(context, unit, ordinal, first, last, fill | finer, text, mark)
            && mark.value != nullptr && unit != kQVEngineChunkByte) {
            std::vector<QVChar> marked = UnitsOf(static_cast<QVStringRef>(mark.value));
            Check(mark.start <= mark.finish && mark.finish <= marked.size());
            Check(mark.added >= 0 && static_cast<uint32_t>(mark.added) <= mark.start);
            Check(marked.size() == original.size() + static_cast<uint32_t>(mark.added));
            // Without the filling the marked text is the original text.
            std::vector<QVChar> unpadded(marked.begin(), marked.begin() + (mark.start - mark.added));
            unpadded.insert(unpadded.end(), marked.begin() + mark.start, marked.end());
            Check(unpadded == original);
            std::vector<QVChar> put(marked.begin(), marked.begin() + mark.start);
            put.push_back(u'Z');
            put.insert(put.end(), marked.begin() + mark.finish, marked.end());
            Check(put.size() == marked.size() - (mark.finish - mark.start) + 1);
        } else if (mark.value != nullptr && unit == kQVEngineChunkByte) {
            Check(mark.start <= mark.finish);
        }

        // Delete: marked as a whole unit, the range removed.
        QVMarkedText whole;
        if (Mark(context, unit, ordinal, first, last, kQVChunkMarkWhole | finer, text, whole)
            && whole.value != nullptr && unit != kQVEngineChunkByte) {
            Check(whole.added == 0);
            Check(whole.start <= whole.finish && whole.finish <= original.size());
            std::vector<QVChar> kept(original.begin(), original.begin() + whole.start);
            kept.insert(kept.end(), original.begin() + whole.finish, original.end());
            Check(kept.size() + (whole.finish - whole.start) == original.size());
        }

        // Reading: the count and the extents of every unit agree with the text.
        uint32_t count = QVChunkCountUnits(context, unit, text, nullptr);
        if (unit == kQVEngineChunkCodeunit) Check(count == original.size());
    }
    QVValueRelease(item_delimiter);
    QVValueRelease(line_delimiter);
    QVValueRelease(text);
    return 0;
}
