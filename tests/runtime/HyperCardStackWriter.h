// Writes older card-based stack files for the importer's tests: the blocks
// of the data fork (format 1 and 2 layouts), a resource fork, and the three
// containers (bare, MacBinary, BinHex 4.0 with line breaks and runs).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hcw {

using Bytes = std::vector<uint8_t>;

// The buffer grows to reach the byte and the gap is filled with 0, so fields may be written in any
// order and those never written read as 0. Nothing here shrinks a buffer.
inline void Put8(Bytes& b, size_t at, uint8_t v)
{
    if (b.size() < at + 1) b.resize(at + 1);
    b[at] = v;
}
// Big-endian, high byte first: 0x1234 at 4 puts 0x12 at 4 and 0x34 at 5. Signed fields are cast by
// the callers, so -1 is stored as FF FF.
inline void Put16(Bytes& b, size_t at, uint16_t v)
{
    Put8(b, at, uint8_t(v >> 8));
    Put8(b, at + 1, uint8_t(v));
}
inline void Put32(Bytes& b, size_t at, uint32_t v)
{
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}
// Unlike the Put functions this does not grow the buffer: at + 3 must lie inside it.
inline uint32_t Get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// With terminate set, even an empty text writes its 0 byte and so takes up one byte.
inline void PutText(Bytes& b, size_t at, const std::string& text, bool terminate = true)
{
    for (size_t i = 0; i < text.size(); ++i) Put8(b, at + i, uint8_t(text[i]));
    if (terminate) Put8(b, at + text.size(), 0);
}
// The two must be different vectors, since a vector cannot insert a range of its own elements.
inline void Append(Bytes& to, const Bytes& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// A block of the size (at least what its fields need) with its header.
inline Bytes Block(const char* type, size_t size, uint32_t id = 0)
{
    Bytes b(size, 0);
    // This is the starting size only. A block that grows afterwards has to go through Close, or
    // the word no longer matches its length.
    Put32(b, 0, uint32_t(size));
    PutText(b, 4, type, false);
    Put32(b, 8, id);
    return b;
}
// Sets the size word after the fields have grown the block, padding it to even.
inline Bytes& Close(Bytes& b)
{
    // The padding comes before the size word is written, so the word counts it: 49 bytes become 50
    // and the word says 50.
    if (b.size() % 2 != 0) b.push_back(0);
    Put32(b, 0, uint32_t(b.size()));
    return b;
}

inline Bytes Stak(int version, uint16_t width = 0, uint16_t height = 0, const std::string& script = "")
{
    Bytes b = Block("STAK", 2048);
    Put8(b, 108, uint8_t(int8_t(version)));
    Put16(b, 440, height);
    Put16(b, 442, width);
    // The script has room for 511 characters and its 0 byte before the block's 2048 bytes are used
    // up; a longer one grows the block, and Close corrects the size.
    PutText(b, 1536, script);
    return Close(b);
}
inline Bytes Tail()
{
    return Block("TAIL", 16);
}
inline Bytes List(int version, uint16_t entry_size)
{
    Bytes b = Block("LIST", 48);
    // The field lies four bytes further on in format 2; any other version gets the format 1 place.
    Put16(b, version == 2 ? 28 : 24, entry_size);
    return b;
}
struct PageEntry {
    uint32_t id;
    uint8_t flags;
};
// entry_size is the distance from one entry to the next and must be at least 5, as the id takes
// four bytes and the flags one; with less, an entry would overwrite the end of the one before.
inline Bytes Page(const std::vector<PageEntry>& entries, uint16_t entry_size, bool terminate = true)
{
    Bytes b = Block("PAGE", 24);
    size_t at = 24;
    for (const PageEntry& e : entries) {
        Put32(b, at, e.id);
        Put8(b, at + 4, e.flags);
        at += entry_size;
    }
    // The list ends with an entry whose id is 0. Writing its last byte stretches the block over
    // the whole entry.
    if (terminate) {
        Put32(b, at, 0);
        Put8(b, at + entry_size - 1, 0);
    }
    // Without the terminator the last entry has only been written up to its flags. Two entries of
    // 10 bytes reach 39 bytes, and this brings the block to the full 44.
    b.resize(std::max(b.size(), at + (terminate ? entry_size : 0)));
    return Close(b);
}
struct Font {
    uint16_t id;
    std::string name;
};
inline Bytes Ftbl(const std::vector<Font>& fonts)
{
    Bytes b = Block("FTBL", 24);
    Put16(b, 18, uint16_t(fonts.size()));
    size_t at = 24;
    for (const Font& f : fonts) {
        Put16(b, at, f.id);
        PutText(b, at + 2, f.name);
        // The next font starts on an even offset after the id, the name and its 0: a six-letter
        // name at 24 ends at 33, so the next one starts at 34.
        at = (at + 2 + f.name.size() + 1 + 1) & ~size_t(1);
    }
    b.resize(at);
    return Close(b);
}
struct Style {
    uint16_t id;
    int16_t font;
    uint16_t style;
    int16_t size;
};
inline Bytes Stbl(const std::vector<Style>& styles)
{
    // The exact size is known beforehand and is even for any number of styles, so this block needs
    // no Close.
    Bytes b = Block("STBL", 26 + 24 * styles.size());
    Put16(b, 18, uint16_t(styles.size()));
    for (size_t i = 0; i < styles.size(); ++i) {
        size_t at = 26 + 24 * i;
        Put16(b, at, styles[i].id);
        Put16(b, at + 10, uint16_t(styles[i].font));
        Put16(b, at + 12, styles[i].style);
        Put16(b, at + 14, uint16_t(styles[i].size));
    }
    return b;
}

struct Part {
    uint16_t id = 1;
    uint8_t type = 2;
    uint16_t flags = 0; // high byte << 8 | low byte
    int16_t top = 10, left = 20, bottom = 49, right = 119;
    uint8_t style = 0;
    uint16_t title_width = 0, icon = 0;
    uint8_t align = 0;
    int16_t font = 0, size = 12;
    uint16_t text_style = 0;
    uint16_t line_height = 16;
    std::string name, script;
};
inline Bytes PartRecord(const Part& p)
{
    Bytes r(30, 0);
    Put16(r, 2, p.id);
    Put8(r, 4, p.type);
    // The flags are split over two places: 0x8001 puts 0x80 here and 0x01 at offset 14.
    Put8(r, 5, uint8_t(p.flags >> 8));
    Put16(r, 6, uint16_t(p.top));
    Put16(r, 8, uint16_t(p.left));
    Put16(r, 10, uint16_t(p.bottom));
    Put16(r, 12, uint16_t(p.right));
    Put8(r, 14, uint8_t(p.flags));
    Put8(r, 15, p.style);
    Put16(r, 16, p.title_width);
    Put16(r, 18, p.icon);
    Put8(r, 21, p.align);
    Put16(r, 22, uint16_t(p.font));
    Put16(r, 24, uint16_t(p.size));
    Put16(r, 26, p.text_style);
    Put16(r, 28, p.line_height);
    PutText(r, 30, p.name);
    // One more zero byte lies between the name's terminator and the script: the name "OK" fills 30
    // and 31, its 0 is at 32, and the script starts at 34.
    PutText(r, 30 + p.name.size() + 2, p.script);
    if (r.size() % 2 != 0) r.push_back(0);
    // The size is written last so that it covers the texts and the padding. It has 16 bits, which
    // limits a record to 65535 bytes.
    Put16(r, 0, uint16_t(r.size()));
    return r;
}

struct Contents {
    int16_t part_id;
    std::string text;
    std::vector<uint16_t> runs; // offset, style id pairs (version 2 only)
};
inline Bytes ContentsRecord(int version, const Contents& c)
{
    Bytes r;
    Put16(r, 0, uint16_t(c.part_id));
    // Version 1 has no length and no padding, so a record may end at an odd offset and the next
    // follows directly. Any runs are ignored.
    if (version == 1) {
        PutText(r, 2, c.text);
        return r;
    }
    // Plain text is marked by a 0 byte, which the length counts but the padding it does not: "Hi"
    // has length 3 in a record of 8 bytes.
    if (c.runs.empty()) {
        Put8(r, 4, 0);
        PutText(r, 5, c.text, false);
        Put16(r, 2, uint16_t(1 + c.text.size()));
    } else {
        // The style length includes its own two bytes: two runs are four words, giving 10, stored
        // as 0x800A, and the text starts at 4 + 10 = 14. The high bit tells this form from the
        // plain one.
        uint16_t style_length = uint16_t(2 + 2 * c.runs.size());
        Put16(r, 4, uint16_t(0x8000 | style_length));
        for (size_t i = 0; i < c.runs.size(); ++i) Put16(r, 6 + 2 * i, c.runs[i]);
        PutText(r, 4 + style_length, c.text, false);
        Put16(r, 2, uint16_t(style_length + c.text.size()));
    }
    if (r.size() % 2 != 0) r.push_back(0);
    return r;
}

struct Object {
    uint32_t id = 0;
    uint32_t bitmap = 0;
    uint8_t flags = 0;
    uint32_t background = 0; // cards
    std::vector<Part> parts;
    std::vector<Contents> contents;
    std::string name, script;
};
inline Bytes ObjectBlock(int version, bool card, const Object& o)
{
    bool v2 = version == 2;
    // Between the formats the flags move by two bytes, the other fields by four.
    size_t bitmap_at = v2 ? 16 : 12, flags_at = v2 ? 20 : 18;
    size_t parts_at, count_at, contents_at;
    if (card) {
        count_at = v2 ? 40 : 36;
        contents_at = v2 ? 48 : 44;
        parts_at = v2 ? 54 : 50;
    } else {
        count_at = v2 ? 36 : 32;
        contents_at = v2 ? 44 : 40;
        parts_at = v2 ? 50 : 46;
    }
    // The block starts out exactly as long as its fixed fields, so the first record appended lands
    // at parts_at.
    Bytes b = Block(card ? "CARD" : "BKGD", parts_at, o.id);
    Put32(b, bitmap_at, o.bitmap);
    Put8(b, flags_at, o.flags);
    if (card) Put32(b, v2 ? 36 : 32, o.background);
    Put16(b, count_at, uint16_t(o.parts.size()));
    Put16(b, contents_at, uint16_t(o.contents.size()));
    for (const Part& p : o.parts) Append(b, PartRecord(p));
    for (const Contents& c : o.contents) Append(b, ContentsRecord(version, c));
    // The offset is taken before the text is written, so the name starts right after the last
    // record and the script right after the name's 0, which is there for an empty name too.
    PutText(b, b.size(), o.name);
    PutText(b, b.size(), o.script);
    return Close(b);
}

// A picture block: rectangles as top, left, bottom, right; the data already
// compressed.
inline Bytes Bmap(int version, uint32_t id, const int16_t mask[4], const int16_t image[4],
    const Bytes& mask_data, const Bytes& image_data)
{
    bool v2 = version == 2;
    size_t data_at = v2 ? 64 : 60;
    Bytes b = Block("BMAP", data_at, id);
    for (int i = 0; i < 4; ++i) {
        Put16(b, (v2 ? 32 : 28) + 2 * size_t(i), uint16_t(mask[i]));
        Put16(b, (v2 ? 40 : 36) + 2 * size_t(i), uint16_t(image[i]));
    }
    // Only the mask's length is stored; the image data starts where the mask data ends, and Close
    // may add a zero byte after it.
    Put32(b, v2 ? 56 : 52, uint32_t(mask_data.size()));
    Append(b, mask_data);
    Append(b, image_data);
    return Close(b);
}

struct Resource {
    std::string type; // four characters
    uint16_t id;
    std::string name; // empty: none
    Bytes data;
};
// A resource fork: header, data area, map with its type, reference and name
// lists (types in first-seen order).
inline Bytes ResourceFork(const std::vector<Resource>& resources)
{
    std::vector<std::string> types;
    for (const Resource& r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    Bytes data;
    Bytes names;
    Bytes refs;
    Bytes type_list;
    for (const std::string& type : types) {
        uint16_t count = 0;
        // Going through all resources once per type keeps the references of a type together, as
        // its entry holds just a count.
        for (const Resource& r : resources) {
            if (r.type != type) continue;
            ++count;
            size_t ref = refs.size();
            Put16(refs, ref, r.id);
            if (r.name.empty()) {
                Put16(refs, ref + 2, 0xFFFF);
            } else {
                // The offset is taken before the length byte is added, so it points at that byte.
                // One byte of length limits a name to 255 characters.
                Put16(refs, ref + 2, uint16_t(names.size()));
                names.push_back(uint8_t(r.name.size()));
                names.insert(names.end(), r.name.begin(), r.name.end());
            }
            // The offset has 24 bits and leaves the high byte 0. It is taken before the data
            // grows, so it points at the resource's length word.
            Put32(refs, ref + 4, uint32_t(data.size()) & 0xFFFFFF);
            Put32(refs, ref + 8, 0);
            size_t at = data.size();
            Put32(data, at, uint32_t(r.data.size()));
            Append(data, r.data);
        }
        size_t at = type_list.size();
        PutText(type_list, at, type, false);
        // Counts are stored less one: a single resource gives 0.
        Put16(type_list, at + 4, uint16_t(count - 1));
        Put16(type_list, at + 6, 0);
    }
    const uint32_t data_offset = 256;
    Bytes map(30, 0);
    Append(map, type_list);
    Append(map, refs);
    // Taken after the type and reference lists and before the names, the map's size is the offset
    // of the name list: one type with one resource gives 30 + 8 + 12 = 50.
    Put16(map, 26, uint16_t(map.size()));
    Put16(map, 28, uint16_t(types.size() - 1));
    Append(map, names);
    Bytes fork(data_offset, 0);
    Put32(fork, 0, data_offset);
    Put32(fork, 4, data_offset + uint32_t(data.size()));
    Put32(fork, 8, uint32_t(data.size()));
    Put32(fork, 12, uint32_t(map.size()));
    Append(fork, data);
    Append(fork, map);
    return fork;
}

inline Bytes MacBinary(const std::string& name, const Bytes& data, const Bytes& rsrc)
{
    Bytes f(128, 0);
    // The name has room for 63 characters, from 2 up to the type at 65, which would overwrite a
    // longer one.
    Put8(f, 1, uint8_t(name.size()));
    PutText(f, 2, name, false);
    PutText(f, 65, "STAK", false);
    PutText(f, 69, "WILD", false);
    Put32(f, 83, uint32_t(data.size()));
    Put32(f, 87, uint32_t(rsrc.size()));
    Append(f, data);
    // Each fork is padded to a multiple of 128, while the header keeps the unpadded lengths: 200
    // bytes of data end at 328 and the next fork starts at 384.
    f.resize((f.size() + 127) / 128 * 128, 0);
    Append(f, rsrc);
    f.resize((f.size() + 127) / 128 * 128, 0);
    return f;
}

// A six-bit value is the index of its character, so the order matters.
constexpr char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// Run-length codes the bytes as BinHex does: runs of four or more become the
// byte, 0x90 and the count; a literal 0x90 is 0x90 0.
inline Bytes BinHexRuns(const Bytes& in)
{
    Bytes out;
    for (size_t i = 0; i < in.size();) {
        uint8_t byte = in[i];
        // The count is one byte, so a run stops at 255 and the rest starts a new one: 300 equal
        // bytes become runs of 255 and 45.
        size_t run = 1;
        while (i + run < in.size() && in[i + run] == byte && run < 255) ++run;
        auto put = [&](uint8_t b) {
            out.push_back(b);
            if (b == 0x90) out.push_back(0);
        };
        // The count includes the byte itself: five 0x41 become 41 90 05. A run of 0x90 is written
        // out byte by byte, each followed by 0.
        if (run >= 4 && byte != 0x90) {
            put(byte);
            out.push_back(0x90);
            out.push_back(uint8_t(run));
        } else {
            for (size_t k = 0; k < run; ++k) put(byte);
        }
        i += run;
    }
    return out;
}

// A BinHex 4.0 text of the packed bytes (run coding already applied), 64
// characters a line, CR LF breaks.
inline std::string BinHexText(const Bytes& packed, const std::string& preamble)
{
    std::string text = preamble + ":";
    // The opening colon counts as the first column, so the first line has 63 coded characters
    // after it.
    size_t column = 1;
    for (size_t i = 0; i < packed.size(); i += 3) {
        // Three bytes make four characters. Missing bytes at the end count as 0 and four
        // characters are still written: a lone 0x41 gives the indexes 16, 16, 0, 0.
        uint32_t group = uint32_t(packed[i]) << 16;
        if (i + 1 < packed.size()) group |= uint32_t(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) group |= packed[i + 2];
        for (int k = 0; k < 4; ++k) {
            text.push_back(kAlphabet[(group >> (18 - 6 * k)) & 63]);
            if (++column == 64) {
                text += "\r\n";
                column = 0;
            }
        }
    }
    return text + ":\r\n";
}

inline Bytes BinHex(const std::string& name, const Bytes& data, const Bytes& rsrc,
    const std::string& preamble = "(This file must be converted with BinHex 4.0)\r\n\r\n")
{
    Bytes header;
    Put8(header, 0, uint8_t(name.size()));
    PutText(header, 1, name); // and the version byte 0
    PutText(header, name.size() + 2, "STAKWILD", false);
    Put16(header, name.size() + 10, 0);
    Put32(header, name.size() + 12, uint32_t(data.size()));
    Put32(header, name.size() + 16, uint32_t(rsrc.size()));
    Put16(header, name.size() + 20, 0); // header CRC, not checked
    Append(header, data);
    // Each fork is followed by a two-byte CRC field, left 0 here; passing the current size as the
    // offset appends it.
    Put16(header, header.size(), 0);
    Append(header, rsrc);
    Put16(header, header.size(), 0);
    // The run coding goes over header and forks as one stream, so a run may cross from one into
    // the next.
    std::string text = BinHexText(BinHexRuns(header), preamble);
    // The reader wants 2048 bytes before it looks; blank lines after the
    // closing colon make a small stack long enough.
    if (text.size() < 2048) text.resize(2048, '\n');
    return Bytes(text.begin(), text.end());
}

} // namespace hcw
