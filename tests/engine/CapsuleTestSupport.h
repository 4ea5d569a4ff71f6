// Builds project capsules for tests: sections with their headers and
// padding, an optional digest section, and the raw deflate stream around them.
#pragma once

#include "QVMessageDigest.h"
#include "QVProjectCapsule.h"

#include <zlib.h>

#include <stdint.h>
#include <string>
#include <vector>

class CapsuleBuilder {
public:
    // Appends a section; the header is extended when the type or the length
    // does not fit the short form.
    CapsuleBuilder& Section(uint32_t type, const std::string& data)
    {
        AppendHeader(type, static_cast<uint32_t>(data.size()));
        m_bytes += data;
        while (m_bytes.size() % 4 != 0)
            m_bytes += '\0';
        return *this;
    }
    // A digest section over everything appended so far.
    CapsuleBuilder& Digest()
    {
        uint8_t digest[16];
        QVMd5Digest(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()), digest);
        return Section(kQVCapsuleSectionDigest, std::string(reinterpret_cast<char*>(digest), 16));
    }
    CapsuleBuilder& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    void AppendHeader(uint32_t type, uint32_t length)
    {
        uint32_t first = ((type & 0x7F) << 24) | (length & 0xFFFFFF);
        if (type > 0x7F || length > 0xFFFFFF) {
            first |= 0x80000000u;
            uint32_t second = ((type >> 7) << 8) | (length >> 24);
            AppendWord(first);
            AppendWord(second);
        } else {
            AppendWord(first);
        }
    }
    const std::string& Inflated() const { return m_bytes; }
    std::string Deflated() const { return Deflate(m_bytes); }

    static std::string Deflate(const std::string& bytes)
    {
        z_stream stream {};
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, bytes.size()) + 16, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

private:
    void AppendWord(uint32_t word)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes += static_cast<char>((word >> shift) & 0xFF);
    }

    std::string m_bytes;
};
