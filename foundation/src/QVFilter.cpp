// Byte-level filters: base64, single-member gzip compression through zlib,
// and URL encoding. The built-in library's encode, decode, compress and
// decompress functions are thin callers of these.

#include "QVFilter.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kMaxLength = std::numeric_limits<uint32_t>::max();

// A buffer from the foundation's allocator that is freed unless handed on.
class OwnedBuffer {
public:
    OwnedBuffer() = default;
    OwnedBuffer(const OwnedBuffer&) = delete;
    OwnedBuffer& operator=(const OwnedBuffer&) = delete;
    ~OwnedBuffer() { QVMemoryDeallocate(m_bytes); }

    bool Allocate(uint64_t size)
    {
        // Every result is measured in 32 bits; a larger buffer could never be
        // handed on, so asking for one fails as running out of memory.
        if (size > kMaxLength) return QVErrorThrowOutOfMemory();
        void* block;
        if (!QVMemoryAllocate(size_t(size), &block)) return false;
        m_bytes = static_cast<uint8_t*>(block);
        m_size = uint32_t(size);
        return true;
    }

    bool Resize(uint64_t size)
    {
        if (size > kMaxLength) return QVErrorThrowOutOfMemory();
        void* block;
        if (!QVMemoryReallocate(m_bytes, size_t(size == 0 ? 1 : size), &block)) return false;
        m_bytes = static_cast<uint8_t*>(block);
        m_size = uint32_t(size);
        return true;
    }

    // Takes over a buffer that the foundation's allocator gave someone else.
    void Adopt(uint8_t* bytes, uint32_t size)
    {
        QVMemoryDeallocate(m_bytes);
        m_bytes = bytes;
        m_size = size;
    }

    uint8_t* Bytes() const { return m_bytes; }
    uint32_t Size() const { return m_size; }

    uint8_t* Release()
    {
        uint8_t* bytes = m_bytes;
        m_bytes = nullptr;
        m_size = 0;
        return bytes;
    }

    // Makes a data value of the first count bytes, giving the buffer away.
    bool ReleaseAsData(uint32_t count, QVDataRef* r_data)
    {
        if (!QVDataCreateWithBytesAndRelease(m_bytes, count, r_data)) return false;
        Release();
        return true;
    }

    // Makes a native string of the first count bytes; the buffer must hold
    // one byte more for the terminator.
    bool ReleaseAsNativeString(uint32_t count, QVStringRef* r_string)
    {
        if (!QVStringCreateWithNativeCharBufferAndRelease(
                reinterpret_cast<QVNativeChar*>(m_bytes), count, m_size, r_string))
            return false;
        Release();
        return true;
    }

private:
    uint8_t* m_bytes = nullptr;
    uint32_t m_size = 0;
};

// The native form of a string's text, leaving the string's storage as it is:
// its own buffer when it is stored natively, else a copy in which characters
// without a native byte are "?".
class NativeText {
public:
    bool Read(QVStringRef string)
    {
        m_length = QVStringGetLength(string);
        if (QVStringIsNative(string)) {
            m_bytes = reinterpret_cast<const uint8_t*>(QVStringGetNativeCharPtr(string));
            return m_bytes != nullptr;
        }
        if (!m_copy.Allocate(uint64_t(m_length) + 1)) return false;
        QVStringGetNativeChars(
            string, 0, m_length, reinterpret_cast<QVNativeChar*>(m_copy.Bytes()));
        m_bytes = m_copy.Bytes();
        return true;
    }

    const uint8_t* Bytes() const { return m_bytes; }
    uint32_t Length() const { return m_length; }

private:
    OwnedBuffer m_copy;
    const uint8_t* m_bytes = nullptr;
    uint32_t m_length = 0;
};

// ---------------------------------------------------------------------------
// Base64

constexpr char kBase64Alphabet[]
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kBase64LineLength = 72;
constexpr uint32_t kBase64GroupsPerLine = kBase64LineLength / 4;

constexpr uint8_t kBase64Padding = 64;
constexpr uint8_t kBase64Skip = 255;

constexpr std::array<uint8_t, 256> MakeBase64DecodeTable()
{
    std::array<uint8_t, 256> table {};
    for (auto& entry : table)
        entry = kBase64Skip;
    for (uint8_t i = 0; i < 64; ++i)
        table[uint8_t(kBase64Alphabet[i])] = i;
    table['='] = kBase64Padding;
    table[0] = kBase64Padding;
    return table;
}
constexpr std::array<uint8_t, 256> kBase64Decode = MakeBase64DecodeTable();

inline void EncodeGroup(const uint8_t* in, char* out)
{
    uint32_t bits = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    out[0] = kBase64Alphabet[bits >> 18];
    out[1] = kBase64Alphabet[(bits >> 12) & 0x3F];
    out[2] = kBase64Alphabet[(bits >> 6) & 0x3F];
    out[3] = kBase64Alphabet[bits & 0x3F];
}

// Encodes count bytes into out, which has room for the whole encoded text,
// and returns the number of characters written.
size_t EncodeBase64(const uint8_t* in, size_t count, char* out)
{
    char* start = out;
    size_t groups = count / 3;
    uint32_t column_groups = 0;
    for (size_t i = 0; i < groups; ++i, in += 3, out += 4) {
        EncodeGroup(in, out);
        if (++column_groups == kBase64GroupsPerLine) {
            out[4] = '\n';
            out += 1;
            column_groups = 0;
        }
    }
    size_t rest = count % 3;
    if (rest != 0) {
        uint8_t last[3] = { in[0], rest == 2 ? in[1] : uint8_t(0), 0 };
        EncodeGroup(last, out);
        if (rest == 1) out[2] = '=';
        out[3] = '=';
        out += 4;
        if (++column_groups == kBase64GroupsPerLine) *out++ = '\n';
    }
    return size_t(out - start);
}

// Decodes into out (room for 3 bytes per 4 characters, plus 2) and returns
// the number of bytes written.
size_t DecodeBase64(const uint8_t* in, size_t count, uint8_t* out)
{
    uint8_t* start = out;
    size_t index = 0;
    uint8_t group[4];
    uint32_t filled = 0;
    while (index < count) {
        // Fast path: four alphabet characters in a row at a group boundary.
        if (filled == 0) {
            while (index + 4 <= count) {
                uint8_t a = kBase64Decode[in[index]];
                uint8_t b = kBase64Decode[in[index + 1]];
                uint8_t c = kBase64Decode[in[index + 2]];
                uint8_t d = kBase64Decode[in[index + 3]];
                if ((a | b | c | d) >= 64) break;
                uint32_t bits = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | d;
                out[0] = uint8_t(bits >> 16);
                out[1] = uint8_t(bits >> 8);
                out[2] = uint8_t(bits);
                out += 3;
                index += 4;
            }
            if (index >= count) break;
        }
        uint8_t value = kBase64Decode[in[index++]];
        if (value == kBase64Skip) continue;
        if (value == kBase64Padding) break;
        group[filled++] = value;
        if (filled == 4) {
            out[0] = uint8_t((group[0] << 2) | (group[1] >> 4));
            out[1] = uint8_t((group[1] << 4) | (group[2] >> 2));
            out[2] = uint8_t((group[2] << 6) | group[3]);
            out += 3;
            filled = 0;
        }
    }
    // A padding mark, or the end of the text inside a group, pads the rest of
    // the group: two characters give one byte, three give two.
    if (filled >= 2) *out++ = uint8_t((group[0] << 2) | (group[1] >> 4));
    if (filled == 3) *out++ = uint8_t((group[1] << 4) | (group[2] >> 2));
    return size_t(out - start);
}

// ---------------------------------------------------------------------------
// Compression

constexpr uint8_t kGzipHeader[10] = { 0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03 };
constexpr uint32_t kGzipTrailerSize = 8;

constexpr uint8_t kGzipFlagHeaderCrc = 0x02;
constexpr uint8_t kGzipFlagExtra = 0x04;
constexpr uint8_t kGzipFlagName = 0x08;
constexpr uint8_t kGzipFlagComment = 0x10;

// zlib's working memory comes from the foundation's allocator, so that running
// out of it leaves the usual error pending.
voidpf ZlibAllocate(voidpf, uInt items, uInt size)
{
    size_t bytes;
    if (__builtin_mul_overflow(size_t(items), size_t(size), &bytes)) {
        QVErrorThrowOutOfMemory();
        return Z_NULL;
    }
    void* block;
    if (!QVMemoryAllocate(bytes, &block)) return Z_NULL;
    return block;
}

void ZlibFree(voidpf, voidpf block)
{
    QVMemoryDeallocate(block);
}

z_stream MakeStream()
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    stream.zalloc = ZlibAllocate;
    stream.zfree = ZlibFree;
    return stream;
}

// zlib initialisation reports memory shortage itself; the allocator above has
// raised the error by then. Anything else is refused without an error.
bool ZlibInitFailed(int status)
{
    if (status == Z_MEM_ERROR && !QVErrorIsPending()) QVErrorThrowOutOfMemory();
    return false;
}

void StoreLittleEndian32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

uint32_t LoadLittleEndian32(const uint8_t* in)
{
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16)
        | (uint32_t(in[3]) << 24);
}

uint32_t Crc32(const uint8_t* bytes, uint32_t count)
{
    return uint32_t(crc32_z(crc32(0, Z_NULL, 0), bytes, count));
}

// The offset of the deflate stream: past the header and the optional parts
// its flag byte announces. The result may lie beyond the data.
uint64_t GzipStreamStart(const uint8_t* bytes, uint32_t length)
{
    uint8_t flags = bytes[3];
    uint64_t position = sizeof(kGzipHeader);
    if ((flags & kGzipFlagExtra) != 0) {
        if (position + 2 > length) return uint64_t(length) + 1;
        position += 2 + (uint32_t(bytes[position]) | (uint32_t(bytes[position + 1]) << 8));
    }
    for (uint8_t flag : { kGzipFlagName, kGzipFlagComment }) {
        if ((flags & flag) == 0) continue;
        while (position < length && bytes[position] != 0)
            position += 1;
        position += 1; // the terminating NUL
    }
    if ((flags & kGzipFlagHeaderCrc) != 0) position += 2;
    return position;
}

// The first capacity tried for inflated output: a few times the compressed
// size, never more than the trailer promises, which is only trusted as a
// ceiling.
uint64_t InitialInflateCapacity(uint32_t compressed, uint32_t promised)
{
    uint64_t guess = uint64_t(compressed) * 4 + 256;
    return guess < uint64_t(promised) + 1 ? guess : uint64_t(promised) + 1;
}

// ---------------------------------------------------------------------------
// URL encoding

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool UrlKeepsByte(uint8_t byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
        || (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

uint8_t HexValue(uint8_t digit)
{
    if (digit >= '0' && digit <= '9') return uint8_t(digit - '0');
    if (digit >= 'a' && digit <= 'f') return uint8_t(digit - 'a' + 10);
    if (digit >= 'A' && digit <= 'F') return uint8_t(digit - 'A' + 10);
    return 0;
}

} // namespace

bool QVFiltersBase64Encode(QVDataRef data, QVStringRef* r_string)
{
    uint32_t count = QVDataGetLength(data);
    if (count == 0) {
        *r_string = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return true;
    }
    uint64_t characters = (uint64_t(count) + 2) / 3 * 4;
    uint64_t length = characters + characters / kBase64LineLength;
    OwnedBuffer buffer;
    if (!buffer.Allocate(length + 1)) return false;
    char* out = reinterpret_cast<char*>(buffer.Bytes());
    size_t written = EncodeBase64(QVDataGetBytePtr(data), count, out);
    out[written] = '\0';
    return buffer.ReleaseAsNativeString(uint32_t(written), r_string);
}

bool QVFiltersBase64Decode(QVStringRef string, QVDataRef* r_data)
{
    NativeText text;
    if (!text.Read(string)) return false;
    OwnedBuffer buffer;
    if (!buffer.Allocate(uint64_t(text.Length()) / 4 * 3 + 3)) return false;
    size_t written = DecodeBase64(text.Bytes(), text.Length(), buffer.Bytes());
    return buffer.ReleaseAsData(uint32_t(written), r_data);
}

bool QVFiltersCompress(QVDataRef data, QVDataRef* r_data)
{
    uint32_t count = QVDataGetLength(data);
    // The deflate output area: larger than zlib's bound for a raw stream with
    // these settings, so one finishing call always completes.
    uint64_t area = (uint64_t(count) + 30) + (uint64_t(count) + 30) / 999 - 18;
    OwnedBuffer buffer;
    if (!buffer.Allocate(sizeof(kGzipHeader) + area + kGzipTrailerSize)) return false;
    std::memcpy(buffer.Bytes(), kGzipHeader, sizeof(kGzipHeader));

    z_stream stream = MakeStream();
    int status = deflateInit2(
        &stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return ZlibInitFailed(status);
    stream.next_in = QVDataGetBytePtr(data);
    stream.avail_in = count;
    stream.next_out = buffer.Bytes() + sizeof(kGzipHeader);
    stream.avail_out = uInt(area);
    status = deflate(&stream, Z_FINISH);
    uint64_t produced = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return false;

    uint8_t* trailer = buffer.Bytes() + sizeof(kGzipHeader) + produced;
    StoreLittleEndian32(trailer, Crc32(QVDataGetBytePtr(data), count));
    StoreLittleEndian32(trailer + 4, count);
    // Compressible input leaves most of the area unused; give it back.
    uint64_t total = sizeof(kGzipHeader) + produced + kGzipTrailerSize;
    if (total + 64 < buffer.Size() && !buffer.Resize(total)) return false;
    return buffer.ReleaseAsData(uint32_t(total), r_data);
}

bool QVFiltersIsCompressed(QVDataRef data)
{
    if (QVDataGetLength(data) <= 9) return false;
    const uint8_t* bytes = QVDataGetBytePtr(data);
    return bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08 && bytes[3] < 32;
}

bool QVFiltersDecompress(QVDataRef data, QVDataRef* r_data)
{
    uint32_t length = QVDataGetLength(data);
    if (length < sizeof(kGzipHeader)) return false;
    const uint8_t* bytes = QVDataGetBytePtr(data);
    uint64_t start = GzipStreamStart(bytes, length);
    if (start + kGzipTrailerSize > length) return false;
    uint32_t stream_length = uint32_t(length - kGzipTrailerSize - start);
    uint32_t stored_crc = LoadLittleEndian32(bytes + length - 8);
    uint32_t stored_length = LoadLittleEndian32(bytes + length - 4);

    // The output grows as inflate fills it. The trailer's length is only a
    // ceiling: one byte beyond it is room enough to prove a mismatch.
    OwnedBuffer buffer;
    if (!buffer.Allocate(InitialInflateCapacity(stream_length, stored_length))) return false;
    z_stream stream = MakeStream();
    int status = inflateInit2(&stream, -MAX_WBITS);
    if (status != Z_OK) return ZlibInitFailed(status);
    stream.next_in = const_cast<Bytef*>(bytes + start);
    stream.avail_in = stream_length;
    stream.next_out = buffer.Bytes();
    stream.avail_out = buffer.Size();
    bool ok = true;
    for (;;) {
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) {
            ok = false; // damaged stream, or zlib's memory ran out
            break;
        }
        if (stream.avail_out != 0) {
            ok = false; // inflate wants input the data does not hold
            break;
        }
        uint64_t produced = stream.total_out;
        if (produced > stored_length) {
            ok = false;
            break;
        }
        uint64_t capacity = produced * 2;
        if (capacity > uint64_t(stored_length) + 1) capacity = uint64_t(stored_length) + 1;
        if (!buffer.Resize(capacity)) {
            ok = false;
            break;
        }
        stream.next_out = buffer.Bytes() + produced;
        stream.avail_out = uInt(capacity - produced);
    }
    uint64_t produced = stream.total_out;
    bool whole_input = stream.avail_in == 0;
    inflateEnd(&stream);
    if (!ok || !whole_input || produced != stored_length) return false;
    if (Crc32(buffer.Bytes(), stored_length) != stored_crc) return false;
    if (produced + 16 < buffer.Size() && !buffer.Resize(produced)) return false;
    return buffer.ReleaseAsData(stored_length, r_data);
}

bool QVFiltersUrlEncode(QVStringRef string, QVStringRef* r_string)
{
    uint8_t* utf8;
    uint32_t count;
    if (!QVStringConvertToUTF8(string, reinterpret_cast<char**>(&utf8), &count)) return false;
    OwnedBuffer source;
    source.Adopt(utf8, count);

    OwnedBuffer buffer;
    if (!buffer.Allocate(uint64_t(count) + (uint64_t(count) + 1) / 4 + 1)) return false;
    uint32_t used = 0;
    const uint8_t* in = source.Bytes();
    for (uint32_t i = 0; i < count; ++i) {
        // Every replacement is at most six bytes, and the terminator follows.
        if (buffer.Size() - used < 7
            && !buffer.Resize(uint64_t(buffer.Size()) + buffer.Size() / 4 + 7))
            return false;
        uint8_t byte = in[i];
        uint8_t* out = buffer.Bytes() + used;
        if (UrlKeepsByte(byte)) {
            out[0] = byte;
            used += 1;
        } else if (byte == ' ') {
            out[0] = '+';
            used += 1;
        } else if (byte == '\n') {
            std::memcpy(out, "%0D%0A", 6);
            used += 6;
        } else {
            out[0] = '%';
            out[1] = uint8_t(kHexDigits[byte >> 4]);
            out[2] = uint8_t(kHexDigits[byte & 0x0F]);
            used += 3;
        }
    }
    buffer.Bytes()[used] = 0;
    return buffer.ReleaseAsNativeString(used, r_string);
}

bool QVFiltersUrlDecode(QVStringRef string, QVStringRef* r_string)
{
    NativeText native;
    if (!native.Read(string)) return false;
    const uint8_t* text = native.Bytes();
    uint32_t length = native.Length();
    OwnedBuffer buffer;
    if (!buffer.Allocate(uint64_t(length) + 1)) return false;
    uint8_t* out = buffer.Bytes();
    uint32_t index = 0;
    while (index < length) {
        uint8_t byte = text[index++];
        if (byte == '%') {
            uint8_t high = index < length ? HexValue(text[index++]) : 0;
            uint8_t low = index < length ? HexValue(text[index++]) : 0;
            uint8_t decoded = uint8_t((high << 4) | low);
            if (decoded != '\r') *out++ = decoded;
        } else if (byte == '+') {
            *out++ = ' ';
        } else if (byte == '\r') {
            *out++ = '\n';
            if (index < length && text[index] == '\n') index += 1;
        } else {
            *out++ = byte;
        }
    }
    uint32_t count = uint32_t(out - buffer.Bytes());
    return QVStringCreateWithBytes(buffer.Bytes(), count, kQVStringEncodingUTF8, false, r_string);
}
