// Reading from files, drivers, processes and standard input: units and
// counts, text up to a sentinel, the decoding of each text encoding, and
// waiting for a process's output within the time-out.
//
// A reader takes bytes from its channel through a small buffer. What it
// took and did not use (the character it looked at to see where the last
// one ended, a byte a decoder gave back) goes back to the channel when the
// read ends: a file seeks back over it, a pipe keeps it in the channel's
// record for the next read.

#include "QVFileCommands.h"

#include "QVAutoValue.h"
#include "QVErrorNumbers.h"
#include "QVGlobals.h"
#include "QVOpenItemTables.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kWaitSeconds = 0.25;
constexpr QVChar kEndOfTransmission = 4;
constexpr QVCodepoint kReplacement = 0xFFFD;
// The bytes a reader can always give back: the longest encoded character
// and a byte a decoder returned.
constexpr uint32_t kKeptTail = 16;
// A file reader's first and largest buffer fill.
constexpr uint32_t kFirstFill = 128;
constexpr uint32_t kLargestFill = 65536;

enum class ChannelKind : uint8_t { File, Process, Stdin };

// The standard input as a byte stream over the C library's stdin.
class StandardInputStream final : public QVByteStream {
public:
    void Close() override {}
    bool IsExhausted() override { return m_exhausted; }
    bool Read(void* buffer, uint32_t count, uint32_t& r_read) override
    {
        r_read = uint32_t(fread(buffer, 1, count, stdin));
        m_exhausted = r_read < count;
        return r_read == count || !ferror(stdin);
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Seek(int64_t, int32_t) override { return false; }
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    int64_t Tell() override { return 0; }
    void* GetFilePointer() override { return nullptr; }
    int64_t GetFileSize() override { return 0; }
    bool TakeBuffer(void*&, size_t&) override { return false; }

private:
    bool m_exhausted = false;
};

StandardInputStream s_standardInput;
// What a read of standard input took and did not use.
uint8_t s_stdinPending[8];
uint8_t s_stdinPendingCount = 0;

double TimeoutSeconds(double timeout, uint32_t unit)
{
    if (unit == kQVTimeoutUnitMilliseconds) return timeout / 1000;
    if (unit == kQVTimeoutUnitTicks) return timeout / 60;
    return timeout;
}

class ChannelReader {
public:
    ChannelReader(QVExecContext& context, QVByteStream* stream, ChannelKind kind,
        uint8_t* pending, uint8_t* pending_count, double timeout)
        : m_context(context)
        , m_stream(stream)
        , m_kind(kind)
        , m_pending(pending)
        , m_pendingCount(pending_count)
        , m_timeout(timeout)
    {
        if (m_pendingCount != nullptr && *m_pendingCount != 0) {
            m_buffer.assign(m_pending, m_pending + *m_pendingCount);
            m_length = *m_pendingCount;
            *m_pendingCount = 0;
        }
    }

    // Gives back what was taken and not used.
    ~ChannelReader()
    {
        uint32_t unused = m_length - m_position;
        if (unused == 0) return;
        if (m_kind == ChannelKind::File
            && QVByteStreamSeekRelative(m_stream, -int64_t(unused)) == kQVStreamStatusNormal)
            return;
        if (m_pendingCount == nullptr) return;
        if (unused > sizeof(uint8_t[8])) unused = 8;
        memcpy(m_pending, m_buffer.data() + m_length - unused, unused);
        *m_pendingCount = uint8_t(unused);
    }

    ChannelReader(const ChannelReader&) = delete;
    ChannelReader& operator=(const ChannelReader&) = delete;

    // One byte; false when none came (the status says why: end, time-out,
    // error, or normal when no_wait found nothing yet).
    bool ReadByte(uint8_t& r_byte, bool no_wait)
    {
        if (m_position == m_length && !Fill(no_wait)) return false;
        r_byte = m_buffer[m_position++];
        return true;
    }

    // Up to count bytes into the buffer; answers how many came.
    uint32_t ReadBlock(uint8_t* buffer, uint32_t count)
    {
        uint32_t done = 0;
        while (done < count) {
            uint32_t buffered = m_length - m_position;
            if (buffered != 0) {
                uint32_t taken = buffered < count - done ? buffered : count - done;
                memcpy(buffer + done, m_buffer.data() + m_position, taken);
                m_position += taken;
                done += taken;
                continue;
            }
            if (m_kind == ChannelKind::File) {
                // Large reads go straight from the stream.
                uint32_t got = 0;
                QVStreamStatus status
                    = QVByteStreamReadAvailable(buffer + done, count - done, m_stream, got);
                done += got;
                if (status == kQVStreamStatusError) m_status = kQVReadStatusError;
                if (got == 0 || status != kQVStreamStatusNormal) {
                    if (m_status == kQVReadStatusNormal) m_status = kQVReadStatusEnd;
                    break;
                }
                continue;
            }
            if (!Fill(false)) break;
        }
        return done;
    }

    // The bytes read ahead and not yet taken (filling first when there are
    // none); false when none came.
    bool Buffered(const uint8_t*& r_bytes, uint32_t& r_count, bool no_wait)
    {
        if (m_position == m_length && !Fill(no_wait)) return false;
        r_bytes = m_buffer.data() + m_position;
        r_count = m_length - m_position;
        return true;
    }
    // Takes count of the buffered bytes.
    void Take(uint32_t count) { m_position += count; }

    // Gives back the last count bytes read (at most kKeptTail).
    void Unread(uint32_t count) { m_position -= count <= m_position ? count : m_position; }

    // The bytes a file has left from here (those read ahead included), or 0
    // for any other channel, whose end is not known.
    uint64_t FileBytesLeft() const
    {
        if (m_kind != ChannelKind::File) return 0;
        uint64_t left = m_length - m_position;
        int64_t size = QVByteStreamGetSize(m_stream);
        int64_t at = QVByteStreamTell(m_stream);
        if (at >= 0 && size > at) left += uint64_t(size - at);
        return left;
    }

    uint32_t Status() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    bool Interrupted() const { return m_interrupted; }

private:
    bool Fill(bool no_wait)
    {
        // Keep the tail so that a look-ahead can always be given back.
        uint32_t kept = m_length < kKeptTail ? m_length : kKeptTail;
        if (kept != 0) memmove(m_buffer.data(), m_buffer.data() + m_length - kept, kept);
        m_position = kept;
        m_length = kept;
        for (;;) {
            uint32_t wanted = 1;
            if (m_kind == ChannelKind::File) {
                wanted = m_fill;
                if (m_fill < kLargestFill) m_fill *= 2;
            } else if (m_kind == ChannelKind::Process) {
                int64_t available = QVByteStreamGetSize(m_stream) - QVByteStreamTell(m_stream);
                wanted = available > 0 ? 1 : 0;
            }
            if (wanted != 0) {
                if (m_buffer.size() < kept + wanted) m_buffer.resize(kept + wanted);
                uint32_t got = 0;
                QVStreamStatus status
                    = QVByteStreamReadAvailable(m_buffer.data() + kept, wanted, m_stream, got);
                m_length = kept + got;
                if (got != 0) return true;
                if (status == kQVStreamStatusError && m_kind != ChannelKind::Process) {
                    m_status = kQVReadStatusError;
                    return false;
                }
                if (m_kind != ChannelKind::Process) {
                    m_status = kQVReadStatusEnd;
                    return false;
                }
            }
            if (no_wait || !Wait()) return false;
        }
    }

    // One wait for a process's output; false when waiting ends the read.
    bool Wait()
    {
        QVServicesCheckProcesses();
        // Scripts that ran during an earlier wait may have closed the channel.
        const QVOpenFileEntry* entry = nullptr;
        for (uint32_t index = 0; index < QVOpenProcesses.count; index++)
            if (QVOpenProcesses.entries[index].input_stream == m_stream)
                entry = &QVOpenProcesses.entries[index];
        if (entry == nullptr || entry->process_id == 0) {
            m_status = kQVReadStatusEnd;
            return false;
        }
        m_timeout -= kWaitSeconds;
        if (m_timeout < 0) {
            m_status = kQVReadStatusTimedOut;
            return false;
        }
        QVScreen* screen = QVScreenGet();
        bool interrupted = screen != nullptr
            ? screen->Wait(kWaitSeconds, QVWaitDispatch::No, QVWaitEnd::AfterDuration)
            : (QVServicesSleep(kWaitSeconds), false);
        if (interrupted) {
            m_context.Throw(kQVExecErrorReadInterrupted);
            m_status = kQVReadStatusError;
            m_interrupted = true;
            return false;
        }
        return true;
    }

    QVExecContext& m_context;
    QVByteStream* m_stream;
    ChannelKind m_kind;
    uint8_t* m_pending;
    uint8_t* m_pendingCount;
    double m_timeout;
    std::vector<uint8_t> m_buffer;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    uint32_t m_fill = kFirstFill;
    uint32_t m_status = kQVReadStatusNormal;
    bool m_interrupted = false;
};

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsBigEndian(uint32_t encoding)
{
    return encoding == kQVChannelEncodingUTF16BE || encoding == kQVChannelEncodingUTF32BE;
}

// Reads size bytes of one code unit; at the end of the data fewer bytes
// still make a unit (the missing ones zero). False when none came.
bool ReadCodeUnit(ChannelReader& reader, uint32_t size, bool big_endian, bool no_wait,
    uint32_t& r_unit, uint32_t& r_taken)
{
    uint8_t bytes[4] = {};
    r_taken = 0;
    while (r_taken < size) {
        if (!reader.ReadByte(bytes[r_taken], no_wait && r_taken == 0)) break;
        r_taken++;
    }
    if (r_taken == 0) return false;
    r_unit = 0;
    for (uint32_t index = 0; index < size; index++) {
        uint32_t shift = big_endian ? 8 * (size - 1 - index) : 8 * index;
        r_unit |= uint32_t(bytes[index]) << shift;
    }
    return true;
}

// One UTF-8 character. A stray continuation byte, FE and FF are passed
// over; a sequence cut by another lead byte or an ASCII byte, or by the end,
// gives U+FFFD, and the byte that cut it begins the next character.
bool ReadUTF8(ChannelReader& reader, bool no_wait, QVCodepoint& r_codepoint, uint32_t& r_taken)
{
    uint8_t lead = 0;
    for (;;) {
        if (!reader.ReadByte(lead, no_wait)) return false;
        if (lead < 0x80) {
            r_codepoint = lead;
            r_taken = 1;
            return true;
        }
        if (lead >= 0xC0 && lead <= 0xFD) break;
    }
    uint32_t following = lead <= 0xDF ? 1 : lead <= 0xEF ? 2 : lead <= 0xF7 ? 3 : lead <= 0xFB ? 4 : 5;
    char bytes[6];
    bytes[0] = char(lead);
    r_taken = 1;
    for (uint32_t index = 1; index <= following; index++) {
        uint8_t byte = 0;
        if (!reader.ReadByte(byte, false)) {
            // The end (or a time-out) cut the sequence.
            if (reader.Status() != kQVReadStatusError) reader.SetStatus(kQVReadStatusNormal);
            r_codepoint = kReplacement;
            return true;
        }
        if (byte < 0x80 || byte >= 0xC0) {
            reader.Unread(1);
            r_codepoint = kReplacement;
            return true;
        }
        bytes[index] = char(byte);
        r_taken++;
    }
    QVChar units[2];
    uint32_t count = following <= 3 ? QVUtf8DecodeToChars(bytes, r_taken, units, 2) : 0;
    if (count == 1)
        r_codepoint = units[0];
    else if (count == 2 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]))
        r_codepoint = 0x10000 + ((QVCodepoint(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    else
        r_codepoint = kReplacement;
    return true;
}

// One code point of a text encoding (1-8); r_taken is the bytes it took,
// which a look-ahead gives back.
bool ReadCodepoint(ChannelReader& reader, uint32_t encoding, bool no_wait,
    QVCodepoint& r_codepoint, uint32_t& r_taken)
{
    switch (encoding) {
    case kQVChannelEncodingNative: {
        uint8_t byte = 0;
        if (!reader.ReadByte(byte, no_wait)) return false;
        r_codepoint = QVUnicodeCharMapFromNative(QVNativeChar(byte));
        r_taken = 1;
        return true;
    }
    case kQVChannelEncodingUTF8:
        return ReadUTF8(reader, no_wait, r_codepoint, r_taken);
    case kQVChannelEncodingUTF16:
    case kQVChannelEncodingUTF16LE:
    case kQVChannelEncodingUTF16BE: {
        bool big = IsBigEndian(encoding);
        uint32_t unit = 0;
        if (!ReadCodeUnit(reader, 2, big, no_wait, unit, r_taken)) return false;
        r_codepoint = unit;
        if (!IsHighSurrogate(unit) || r_taken < 2) return true;
        // A high surrogate looks at the unit after it, a whole unit at a time.
        uint32_t next = 0;
        uint32_t next_taken = 0;
        if (!ReadCodeUnit(reader, 2, big, false, next, next_taken)) {
            if (reader.Status() == kQVReadStatusEnd) reader.SetStatus(kQVReadStatusNormal);
            return true;
        }
        if (next_taken == 2 && IsLowSurrogate(next)) {
            r_codepoint = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
            r_taken += 2;
        } else {
            reader.Unread(next_taken);
        }
        return true;
    }
    case kQVChannelEncodingUTF32:
    case kQVChannelEncodingUTF32LE:
    case kQVChannelEncodingUTF32BE: {
        uint32_t unit = 0;
        if (!ReadCodeUnit(reader, 4, IsBigEndian(encoding), no_wait, unit, r_taken)) return false;
        bool valid = r_taken == 4 && unit <= 0x10FFFF && !(unit >= 0xD800 && unit <= 0xDFFF);
        r_codepoint = valid ? unit : kReplacement;
        return true;
    }
    default:
        reader.SetStatus(kQVReadStatusError);
        return false;
    }
}

void AppendCodepoint(std::u16string& x_text, QVCodepoint codepoint)
{
    if (codepoint < 0x10000) {
        x_text += char16_t(codepoint);
        return;
    }
    codepoint -= 0x10000;
    x_text += char16_t(0xD800 + (codepoint >> 10));
    x_text += char16_t(0xDC00 + (codepoint & 0x3FF));
}

// count characters (grapheme clusters) or code points of encodings 2-8.
void ReadCharacters(ChannelReader& reader, uint32_t encoding, uint32_t unit, uint32_t count,
    std::u16string& r_text)
{
    for (uint32_t done = 0; done < count; done++) {
        QVCodepoint first = 0;
        uint32_t taken = 0;
        if (!ReadCodepoint(reader, encoding, false, first, taken)) return;
        AppendCodepoint(r_text, first);
        if (unit == kQVUnitCodepoint) continue;
        // A character goes on until a code point begins the next one; that
        // one is given back.
        QVCodepoint previous = first;
        for (;;) {
            QVCodepoint next = 0;
            if (!ReadCodepoint(reader, encoding, false, next, taken)) {
                if (reader.Status() == kQVReadStatusEnd) reader.SetStatus(kQVReadStatusNormal);
                break;
            }
            // CR LF is one character.
            bool joined = previous == '\r' && next == '\n';
            if (!joined && QVUnicodeIsGraphemeBreak(previous, next)) {
                reader.Unread(taken);
                break;
            }
            AppendCodepoint(r_text, next);
            previous = next;
        }
        if (reader.Status() != kQVReadStatusNormal) return;
    }
}

bool IsWhiteSpace(QVCodepoint codepoint)
{
    return QVUnicodeHasBinaryProperty(codepoint, kQVUnicodePropertyWhiteSpace);
}

template<typename Text> bool EndsWith(const Text& text, const Text& tail)
{
    size_t size = tail.size();
    if (text.size() < size || text.back() != tail.back()) return false;
    return size == 1
        || memcmp(text.data() + text.size() - size, tail.data(),
               size * sizeof(typename Text::value_type))
        == 0;
}

// What one read produced.
struct ReadOutcome {
    bool has_value = false;
    bool text = false;
    std::u16string characters; // a text value
    std::string bytes; // a binary value, or native text when native is set
    bool native = false;
    // Binary bytes (or native text when native is set) read as one block,
    // from QVMemoryAllocate, in place of bytes; block_capacity is the
    // block's size.
    uint8_t* block = nullptr;
    uint32_t block_length = 0;
    uint32_t block_capacity = 0;

    ReadOutcome() = default;
    ReadOutcome(const ReadOutcome&) = delete;
    ReadOutcome& operator=(const ReadOutcome&) = delete;
    ~ReadOutcome() { QVMemoryDeallocate(block); }
};

// Text up to count sentinels (or words), the sentinels included. A CR, and a
// CR LF pair, read as one line feed; the look-ahead after a CR is a whole
// character of the channel's encoding.
void ReadTextUntil(ChannelReader& reader, uint32_t encoding, uint32_t count,
    const std::u16string& sentinel, bool words, std::u16string& r_text)
{
    bool no_wait = sentinel.empty() && !words;
    bool in_space = true;
    while (count > 0) {
        QVCodepoint codepoint = 0;
        uint32_t taken = 0;
        if (!ReadCodepoint(reader, encoding, no_wait, codepoint, taken)) return;
        if (codepoint == '\r') {
            QVCodepoint next = 0;
            uint32_t next_taken = 0;
            if (ReadCodepoint(reader, encoding, false, next, next_taken)) {
                if (next != '\n') reader.Unread(next_taken);
            } else if (reader.Status() == kQVReadStatusEnd) {
                reader.SetStatus(kQVReadStatusNormal);
            }
            codepoint = '\n';
        }
        AppendCodepoint(r_text, codepoint);
        if (words) {
            bool space = IsWhiteSpace(codepoint);
            if (in_space) {
                if (!space) in_space = false;
            } else if (space) {
                in_space = true;
                count--;
            }
        } else if (!sentinel.empty() && EndsWith(r_text, sentinel)) {
            count--;
        }
        if (reader.Status() != kQVReadStatusNormal) return;
    }
}

// The same for native text, kept as its bytes: the sentinel is ASCII.
void ReadNativeTextUntil(ChannelReader& reader, uint32_t count, const std::string& sentinel,
    bool words, std::string& r_bytes)
{
    bool no_wait = sentinel.empty() && !words;
    bool in_space = true;
    // One sentinel byte: whole runs up to it or a CR are taken at once.
    bool runs = !words && sentinel.size() == 1 && sentinel[0] != '\r';
    while (count > 0) {
        if (runs) {
            const uint8_t* bytes = nullptr;
            uint32_t available = 0;
            if (!reader.Buffered(bytes, available, no_wait)) return;
            const void* stop = memchr(bytes, sentinel[0], available);
            uint32_t run = stop != nullptr ? uint32_t(static_cast<const uint8_t*>(stop) - bytes)
                                           : available;
            const void* cr = memchr(bytes, '\r', run);
            if (cr != nullptr) run = uint32_t(static_cast<const uint8_t*>(cr) - bytes);
            r_bytes.append(reinterpret_cast<const char*>(bytes), run);
            reader.Take(run);
            if (run == available) continue;
        }
        uint8_t byte = 0;
        if (!reader.ReadByte(byte, no_wait)) return;
        if (byte == '\r') {
            uint8_t next = 0;
            if (reader.ReadByte(next, false)) {
                if (next != '\n') reader.Unread(1);
            } else if (reader.Status() == kQVReadStatusEnd) {
                reader.SetStatus(kQVReadStatusNormal);
            }
            byte = '\n';
        }
        r_bytes += char(byte);
        if (words) {
            bool space = IsWhiteSpace(QVUnicodeCharMapFromNative(QVNativeChar(byte)));
            if (in_space) {
                if (!space) in_space = false;
            } else if (space) {
                in_space = true;
                count--;
            }
        } else if (!sentinel.empty() && EndsWith(r_bytes, sentinel)) {
            count--;
        }
        if (reader.Status() != kQVReadStatusNormal) return;
    }
}

bool IsAscii(const std::u16string& text)
{
    for (char16_t unit : text)
        if (unit >= 0x80) return false;
    return true;
}

// Text up to a sentinel in any text encoding, native text as its bytes.
void ReadAnyTextUntil(ChannelReader& reader, uint32_t encoding, uint32_t count,
    const std::u16string& sentinel, bool words, ReadOutcome& r_outcome)
{
    r_outcome.has_value = true;
    r_outcome.text = true;
    if (encoding == kQVChannelEncodingNative && IsAscii(sentinel)) {
        r_outcome.native = true;
        ReadNativeTextUntil(
            reader, count, std::string(sentinel.begin(), sentinel.end()), words, r_outcome.bytes);
        return;
    }
    ReadTextUntil(reader, encoding, count, sentinel, words, r_outcome.characters);
}

bool IsClassicSpace(uint8_t byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Bytes up to count sentinels (or words), the sentinels included; an empty
// sentinel reads what the channel has.
void ReadBinaryUntil(ChannelReader& reader, uint32_t count, const std::string& sentinel,
    bool words, std::string& r_bytes)
{
    bool in_space = true;
    while (count > 0) {
        uint8_t byte = 0;
        if (!reader.ReadByte(byte, sentinel.empty() && !words)) {
            if (reader.Status() == kQVReadStatusNormal) reader.SetStatus(kQVReadStatusEnd);
            return;
        }
        r_bytes += char(byte);
        if (words) {
            bool space = IsClassicSpace(byte);
            if (in_space) {
                if (!space) in_space = false;
            } else if (space) {
                in_space = true;
                count--;
            }
        } else if (!sentinel.empty() && r_bytes.size() >= sentinel.size()
            && r_bytes.compare(r_bytes.size() - sentinel.size(), sentinel.size(), sentinel) == 0) {
            count--;
        }
    }
}

uint32_t UnitSize(uint32_t unit)
{
    switch (unit) {
    case kQVUnitByte:
    case kQVUnitCharacter:
    case kQVUnitCodepoint:
    case kQVUnitCodeunit:
    case kQVUnitInt1:
    case kQVUnitUint1:
        return 1;
    case kQVUnitInt2:
    case kQVUnitUint2:
        return 2;
    case kQVUnitInt4:
    case kQVUnitUint4:
    case kQVUnitReal4:
        return 4;
    case kQVUnitInt8:
    case kQVUnitUint8:
    case kQVUnitReal8:
        return 8;
    default:
        return 0;
    }
}

uint64_t BigEndianAt(const uint8_t* bytes, uint32_t size)
{
    uint64_t value = 0;
    for (uint32_t index = 0; index < size; index++) value = (value << 8) | bytes[index];
    return value;
}

// One value of a binary unit as the write wrote it: integers big-endian,
// reals in the host's order.
void FormatNumber(const uint8_t* bytes, uint32_t unit, std::string& x_text)
{
    char text[64];
    switch (unit) {
    case kQVUnitInt1:
        snprintf(text, sizeof text, "%d", int(int8_t(bytes[0])));
        break;
    case kQVUnitUint1:
        snprintf(text, sizeof text, "%u", unsigned(bytes[0]));
        break;
    case kQVUnitInt2:
        snprintf(text, sizeof text, "%d", int(int16_t(BigEndianAt(bytes, 2))));
        break;
    case kQVUnitUint2:
        snprintf(text, sizeof text, "%u", unsigned(BigEndianAt(bytes, 2)));
        break;
    case kQVUnitInt4:
        snprintf(text, sizeof text, "%d", int(int32_t(BigEndianAt(bytes, 4))));
        break;
    case kQVUnitUint4:
        snprintf(text, sizeof text, "%u", unsigned(BigEndianAt(bytes, 4)));
        break;
    case kQVUnitInt8:
        snprintf(text, sizeof text, "%lld", static_cast<long long>(int64_t(BigEndianAt(bytes, 8))));
        break;
    case kQVUnitUint8:
        snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(BigEndianAt(bytes, 8)));
        break;
    case kQVUnitReal4: {
        float single = 0;
        memcpy(&single, bytes, 4);
        snprintf(text, sizeof text, "%f", double(single));
        break;
    }
    default: {
        double real = 0;
        memcpy(&real, bytes, 8);
        snprintf(text, sizeof text, "%lf", real);
        break;
    }
    }
    x_text += text;
}


// Fixed-size units of encodings 1 and 9.
void ReadFixedUnits(ChannelReader& reader, uint32_t unit, uint32_t count, uint32_t encoding,
    ReadOutcome& r_outcome)
{
    uint32_t size = UnitSize(unit);
    if (size == 0 || uint64_t(count) * size > UINT32_MAX) {
        reader.SetStatus(kQVReadStatusError);
        return;
    }
    if (size == 1 && unit != kQVUnitInt1 && unit != kQVUnitUint1) {
        // The bytes that came, read straight into the value's block.
        void* memory = nullptr;
        if (count != 0 && !QVMemoryAllocate(count, &memory)) {
            reader.SetStatus(kQVReadStatusError);
            return;
        }
        uint8_t* bytes = static_cast<uint8_t*>(memory);
        uint32_t got = count == 0 ? 0 : reader.ReadBlock(bytes, count);
        if (reader.Interrupted()) {
            QVMemoryDeallocate(bytes);
            return;
        }
        r_outcome.has_value = true;
        if (encoding == kQVChannelEncodingBinary) {
            r_outcome.block = bytes;
            r_outcome.block_length = got;
            return;
        }
        r_outcome.bytes.assign(reinterpret_cast<const char*>(bytes), got);
        r_outcome.native = true;
        QVMemoryDeallocate(bytes);
        return;
    }
    std::vector<uint8_t> block(size_t(count) * size, 0);
    if (!block.empty()) reader.ReadBlock(block.data(), uint32_t(block.size()));
    if (reader.Interrupted()) return;
    r_outcome.has_value = true;
    // Every value is formatted, those past the end from the zero bytes.
    r_outcome.native = true;
    for (uint32_t index = 0; index < count; index++) {
        if (index != 0) r_outcome.bytes += ',';
        FormatNumber(block.data() + size_t(index) * size, unit, r_outcome.bytes);
    }
}

bool ToUnits(QVStringRef string, std::u16string& r_units)
{
    r_units.clear();
    if (string == nullptr) return true;
    QVAutoString normalized;
    if (!QVStringNormalizedCopyNFC(string, normalized.Out())) return false;
    uint32_t length = QVStringGetLength(normalized);
    r_units.resize(length);
    for (uint32_t index = 0; index < length; index++)
        r_units[index] = char16_t(QVStringGetCharAtIndex(normalized, index));
    return true;
}

bool ToNativeBytes(QVStringRef string, std::string& r_bytes)
{
    r_bytes.clear();
    if (string == nullptr) return true;
    QVNativeChar* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToNative(string, &bytes, &count)) return false;
    r_bytes.assign(reinterpret_cast<const char*>(bytes), count);
    QVMemoryDeallocate(bytes);
    return true;
}

bool IsTextEncoding(uint32_t encoding)
{
    return encoding >= kQVChannelEncodingNative && encoding <= kQVChannelEncodingUTF32BE;
}

// A count of units.
void ReadForUnits(ChannelReader& reader, uint32_t encoding, uint32_t count, uint32_t unit,
    ReadOutcome& r_outcome)
{
    const char16_t* sentinel = nullptr;
    bool words = false;
    if (unit == kQVUnitItem)
        sentinel = u",";
    else if (unit == kQVUnitLine)
        sentinel = u"\n";
    else if (unit == kQVUnitWord) {
        sentinel = u" ";
        words = true;
    }
    if (sentinel != nullptr) {
        r_outcome.has_value = true;
        if (encoding == kQVChannelEncodingBinary) {
            std::string bytes;
            for (const char16_t* unit_char = sentinel; *unit_char != 0; unit_char++)
                bytes += char(*unit_char);
            ReadBinaryUntil(reader, count, bytes, words, r_outcome.bytes);
        } else {
            ReadAnyTextUntil(reader, encoding, count, sentinel, words, r_outcome);
        }
        return;
    }
    if (encoding == kQVChannelEncodingNative || encoding == kQVChannelEncodingBinary) {
        ReadFixedUnits(reader, unit, count, encoding, r_outcome);
        return;
    }
    if (unit != kQVUnitCharacter && unit != kQVUnitCodepoint) {
        reader.SetStatus(kQVReadStatusError);
        return;
    }
    r_outcome.has_value = true;
    r_outcome.text = true;
    ReadCharacters(reader, encoding, unit, count, r_outcome.characters);
}

// Text or bytes up to the sentinel; null reads up to the text "end".
void ReadUntil(ChannelReader& reader, uint32_t encoding, QVStringRef sentinel, ReadOutcome& r_outcome)
{
    QVAutoString end;
    if (sentinel == nullptr) {
        if (!QVStringCreateWithCString("end", end.Out())) {
            reader.SetStatus(kQVReadStatusError);
            return;
        }
        sentinel = end;
    }
    r_outcome.has_value = true;
    if (encoding == kQVChannelEncodingBinary) {
        std::string bytes;
        if (!ToNativeBytes(sentinel, bytes)) {
            reader.SetStatus(kQVReadStatusError);
            return;
        }
        ReadBinaryUntil(reader, 1, bytes, false, r_outcome.bytes);
        return;
    }
    std::u16string units;
    if (!ToUnits(sentinel, units)) {
        reader.SetStatus(kQVReadStatusError);
        return;
    }
    ReadAnyTextUntil(reader, encoding, 1, units, false, r_outcome);
}

bool IsEndOfTransmission(QVStringRef sentinel)
{
    return sentinel != nullptr && QVStringGetLength(sentinel) == 1
        && QVStringGetCharAtIndex(sentinel, 0) == kEndOfTransmission;
}

// Everything from the position to the end at once.
// The rest of a file read in native or binary form: straight into a block
// the value takes over, as large as what the file has left, so that the
// bytes are copied once. The block grows if the file does while it is read.
void ReadRemainingFile(ChannelReader& reader, uint32_t encoding, ReadOutcome& r_outcome)
{
    // A string's length and a read's count are 32-bit; the block keeps one
    // byte more for the text's terminator.
    constexpr uint64_t kLargest = UINT32_MAX;
    uint64_t capacity = std::min(std::max<uint64_t>(reader.FileBytesLeft() + 1, 65536), kLargest);
    void* memory = nullptr;
    if (!QVMemoryAllocate(size_t(capacity), &memory)) {
        reader.SetStatus(kQVReadStatusError);
        return;
    }
    auto* bytes = static_cast<uint8_t*>(memory);
    uint64_t length = 0;
    for (;;) {
        if (length == capacity) {
            uint64_t larger = std::min(capacity * 2, kLargest);
            if (larger == capacity || !QVMemoryReallocate(bytes, size_t(larger), &memory)) {
                QVMemoryDeallocate(bytes);
                reader.SetStatus(kQVReadStatusError);
                return;
            }
            bytes = static_cast<uint8_t*>(memory);
            capacity = larger;
        }
        uint32_t wanted = uint32_t(capacity - length);
        uint32_t got = reader.ReadBlock(bytes + length, wanted);
        length += got;
        if (got < wanted) break;
    }
    if (reader.Interrupted()) {
        QVMemoryDeallocate(bytes);
        return;
    }
    r_outcome.has_value = true;
    r_outcome.block = bytes;
    r_outcome.block_length = uint32_t(length);
    r_outcome.block_capacity = uint32_t(capacity);
    r_outcome.native = encoding == kQVChannelEncodingNative;
    r_outcome.text = r_outcome.native;
    reader.SetStatus(kQVReadStatusEnd);
}

void ReadRemaining(ChannelReader& reader, uint32_t encoding, ReadOutcome& r_outcome)
{
    if (reader.FileBytesLeft() != 0
        && (encoding == kQVChannelEncodingBinary || encoding == kQVChannelEncodingNative)) {
        ReadRemainingFile(reader, encoding, r_outcome);
        return;
    }
    std::string bytes;
    uint8_t block[65536];
    for (;;) {
        uint32_t got = reader.ReadBlock(block, sizeof block);
        bytes.append(reinterpret_cast<const char*>(block), got);
        if (got < sizeof block) break;
    }
    r_outcome.has_value = true;
    if (encoding == kQVChannelEncodingBinary || encoding == kQVChannelEncodingNative) {
        r_outcome.bytes.swap(bytes);
        r_outcome.native = encoding == kQVChannelEncodingNative;
        r_outcome.text = r_outcome.native;
    } else {
        QVAutoString decoded;
        if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                uint32_t(bytes.size()), QVUtilFileEncodingToStringEncoding(encoding), false,
                decoded.Out())) {
            r_outcome.has_value = false;
            reader.SetStatus(kQVReadStatusError);
            return;
        }
        uint32_t length = QVStringGetLength(decoded);
        r_outcome.characters.resize(length);
        for (uint32_t index = 0; index < length; index++)
            r_outcome.characters[index] = char16_t(QVStringGetCharAtIndex(decoded, index));
        r_outcome.text = true;
    }
    reader.SetStatus(kQVReadStatusEnd);
}

void Run(ChannelReader& reader, uint32_t encoding, const QVReadRequest& request,
    ReadOutcome& r_outcome)
{
    if (!request.until)
        ReadForUnits(reader, encoding, request.count, request.unit, r_outcome);
    else if (IsEndOfTransmission(request.sentinel))
        ReadRemaining(reader, encoding, r_outcome);
    else
        ReadUntil(reader, encoding, request.sentinel, r_outcome);
    if (reader.Interrupted()) r_outcome.has_value = false;
    if (encoding != kQVChannelEncodingBinary && !r_outcome.text && r_outcome.has_value)
        r_outcome.native = true;
}

// Whether the text holds a CR or a line or paragraph separator.
bool NeedsLineEndingsNormalized(const ReadOutcome& outcome)
{
    if (outcome.native && outcome.block != nullptr)
        return memchr(outcome.block, '\r', outcome.block_length) != nullptr;
    if (outcome.native) return memchr(outcome.bytes.data(), '\r', outcome.bytes.size()) != nullptr;
    for (char16_t unit : outcome.characters)
        if (unit == '\r' || unit == 0x2028 || unit == 0x2029) return true;
    return false;
}

// The outcome as a value: text with its line endings as line feeds, or
// bytes. Null when there is no value; false when memory ran out.
bool MakeValue(ReadOutcome& x_outcome, bool& r_normalize_failed, QVValueRef& r_value)
{
    r_value = nullptr;
    r_normalize_failed = false;
    if (!x_outcome.has_value) return true;
    QVAutoString text;
    // Told before a block of native text goes to the string.
    const bool normalize
        = (x_outcome.text || x_outcome.native) && NeedsLineEndingsNormalized(x_outcome);
    if (x_outcome.text && !x_outcome.native) {
        if (!QVStringCreateWithChars(reinterpret_cast<const QVChar*>(x_outcome.characters.data()),
                uint32_t(x_outcome.characters.size()), text.Out()))
            return false;
    } else if (x_outcome.native && x_outcome.block != nullptr) {
        if (!QVStringCreateWithNativeCharBufferAndRelease(
                reinterpret_cast<QVNativeChar*>(x_outcome.block),
                x_outcome.block_length, x_outcome.block_capacity, text.Out()))
            return false;
        x_outcome.block = nullptr;
    } else if (x_outcome.native) {
        if (!QVStringCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(x_outcome.bytes.data()),
                uint32_t(x_outcome.bytes.size()), text.Out()))
            return false;
    } else if (x_outcome.block != nullptr) {
        QVDataRef data = nullptr;
        if (!QVDataCreateWithBytesAndRelease(x_outcome.block, x_outcome.block_length, &data))
            return false;
        x_outcome.block = nullptr;
        r_value = data;
        return true;
    } else {
        QVDataRef data = nullptr;
        if (!QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(x_outcome.bytes.data()),
                uint32_t(x_outcome.bytes.size()), &data))
            return false;
        r_value = data;
        return true;
    }
    if (!normalize) {
        r_value = text.Take();
        return true;
    }
    QVStringRef normalized = nullptr;
    uint32_t detected = 0;
    if (!QVStringNormalizeLineEndings(text, kQVStringLineEndingLineFeed, 1 | 2, &normalized,
            &detected)) {
        r_normalize_failed = true;
        return true;
    }
    r_value = normalized;
    return true;
}

void Finish(QVExecContext& context, ReadOutcome& x_outcome, uint32_t status)
{
    QVValueRef value = nullptr;
    bool normalize_failed = false;
    if (!MakeValue(x_outcome, normalize_failed, value)) {
        context.ThrowOutOfMemory();
        return;
    }
    QVAutoValueRef held(value);
    switch (status) {
    case kQVReadStatusError:
        context.SetResultToCString("error reading file");
        break;
    case kQVReadStatusEnd:
        context.SetResultToCString("eof");
        break;
    case kQVReadStatusTimedOut:
        context.SetResultToCString("timed out");
        break;
    default:
        context.ClearResult();
        break;
    }
    if (normalize_failed) {
        context.SetItToEmpty();
        context.SetResultToCString("error normalizing line endings");
        return;
    }
    if (value == nullptr)
        context.SetItToEmpty();
    else
        context.SetItToValue(value);
}

double RequestTimeout(const QVReadRequest& request)
{
    return TimeoutSeconds(request.timeout, request.timeout_unit);
}

} // namespace

QVByteStream* QVFilesStandardInput()
{
    return QVStandardInputStream != nullptr ? QVStandardInputStream : &s_standardInput;
}

void QVFilesReadFromFile(QVExecContext& context, QVNameRef name, QVReadPlace place,
    int64_t position, const QVReadRequest& request)
{
    uint32_t index = 0;
    if (!QVOpenFileFind(name, index) || QVOpenFiles.entries[index].input_stream == nullptr
        || QVOpenFiles.entries[index].mode == kQVScriptOpenAppend
        || QVOpenFiles.entries[index].mode == kQVScriptOpenWrite) {
        context.SetResultToCString("file is not open for read");
        return;
    }
    QVOpenFileEntry& entry = QVOpenFiles.entries[index];
    QVByteStream* stream = entry.input_stream;
    uint32_t encoding = entry.encoding;
    QVStreamStatus seek = kQVStreamStatusNormal;
    if (place == QVReadPlace::Current) {
        seek = QVByteStreamSync(stream);
    } else {
        entry.pending_count = 0;
        seek = place == QVReadPlace::FromEnd ? QVByteStreamSeekFromEnd(stream, position)
                                             : QVByteStreamSeekAbsolute(stream, position);
    }
    if (seek != kQVStreamStatusNormal) {
        context.SetResultToCString("error seeking in file");
        return;
    }
    ReadOutcome outcome;
    uint32_t status = kQVReadStatusNormal;
    {
        // The reader keeps the stream it located: scripts that run while it
        // waits may change the table.
        ChannelReader reader(context, stream, ChannelKind::File, entry.pending, &entry.pending_count,
            RequestTimeout(request));
        Run(reader, encoding, request, outcome);
        status = reader.Status();
    }
    Finish(context, outcome, status);
}

void QVFilesReadFromProcess(QVExecContext& context, QVNameRef name, const QVReadRequest& request)
{
    uint32_t index = 0;
    if (!QVOpenProcessFind(name, index) || QVOpenProcesses.entries[index].input_stream == nullptr
        || QVOpenProcesses.entries[index].mode == kQVScriptOpenAppend
        || QVOpenProcesses.entries[index].mode == kQVScriptOpenNeither
        || QVOpenProcesses.entries[index].mode == kQVScriptOpenWrite) {
        context.SetResultToCString("process is not open for read");
        return;
    }
    QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
    uint32_t encoding = entry.encoding;
    QVReadRequest adjusted = request;
    // Bytes up to the end of transmission are all the process writes.
    if (adjusted.until && encoding == kQVChannelEncodingBinary
        && IsEndOfTransmission(adjusted.sentinel))
        adjusted.sentinel = kQVEmptyString;
    ReadOutcome outcome;
    uint32_t status = kQVReadStatusNormal;
    // The record may move while the reader waits: its look-ahead is kept in
    // a copy and put back into the record found again afterwards.
    uint8_t pending[8];
    uint8_t pending_count = entry.pending_count;
    memcpy(pending, entry.pending, sizeof pending);
    QVByteStream* stream = entry.input_stream;
    {
        ChannelReader reader(context, stream, ChannelKind::Process, pending, &pending_count,
            RequestTimeout(adjusted));
        if (adjusted.until && adjusted.sentinel != nullptr && QVStringIsEmpty(adjusted.sentinel)) {
            outcome.has_value = true;
            ReadBinaryUntil(reader, 1, std::string(), false, outcome.bytes);
        } else {
            Run(reader, encoding, adjusted, outcome);
        }
        status = reader.Status();
    }
    for (uint32_t look = 0; look < QVOpenProcesses.count; look++) {
        QVOpenFileEntry& found = QVOpenProcesses.entries[look];
        if (found.input_stream != stream) continue;
        memcpy(found.pending, pending, sizeof pending);
        found.pending_count = pending_count;
    }
    Finish(context, outcome, status);
}

void QVFilesReadFromStdin(QVExecContext& context, const QVReadRequest& request)
{
    if (g_noUserInterface == 0 && QVServicesIsInteractiveConsole(0)) {
        context.SetResultToCString("eof");
        context.SetItToEmpty();
        return;
    }
    ReadOutcome outcome;
    uint32_t status = kQVReadStatusNormal;
    {
        ChannelReader reader(context, QVFilesStandardInput(), ChannelKind::Stdin, s_stdinPending,
            &s_stdinPendingCount, RequestTimeout(request));
        if (request.until) {
            ReadUntil(reader, kQVChannelEncodingNative, request.sentinel, outcome);
            if (reader.Interrupted()) outcome.has_value = false;
        } else {
            Run(reader, kQVChannelEncodingNative, request, outcome);
        }
        status = reader.Status();
    }
    outcome.text = true;
    Finish(context, outcome, status);
}

uint32_t QVFilesReadFromStreamDirect(QVExecContext& context, QVByteStream* stream,
    uint32_t encoding, const QVReadRequest& request, QVValueRef& r_value)
{
    r_value = nullptr;
    ReadOutcome outcome;
    uint32_t status = kQVReadStatusNormal;
    {
        ChannelReader reader(
            context, stream, ChannelKind::File, nullptr, nullptr, RequestTimeout(request));
        if (IsTextEncoding(encoding) || encoding == kQVChannelEncodingBinary)
            Run(reader, encoding, request, outcome);
        else
            reader.SetStatus(kQVReadStatusError);
        status = reader.Status();
    }
    bool normalize_failed = false;
    if (!MakeValue(outcome, normalize_failed, r_value)) return kQVReadStatusError;
    return status;
}
