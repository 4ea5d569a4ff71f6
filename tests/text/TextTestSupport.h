// What the text layer's tests share: an owner whose answers a test sets,
// strings and byte fixtures, records written and read back, and the check
// of a paragraph's invariants that every edit test runs.
#pragma once

#include "QVParagraph.h"
#include "QVParagraphOwner.h"
#include "TextInvariants.h"

#include "QVAutoValue.h"
#include "QVByteStream.h"
#include "QVFont.h"
#include "QVObject.h"
#include "QVStackFileEncoding.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <QVDWriteTesting.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

constexpr const char* kSyntheticFace = "Synthetic Test Face";

// The text stand-in's standard synthetic face for the test's length: every
// character 5 pixels at size 10, marks 0, ascent 8 and descent 2.
class SyntheticFace {
public:
    SyntheticFace() { QVDWriteTestingAddSyntheticFace(QVDWriteTestingStandardSyntheticFace()); }
    ~SyntheticFace() { QVDWriteTestingRemoveSyntheticFace(kSyntheticFace); }
    SyntheticFace(const SyntheticFace&) = delete;
    SyntheticFace& operator=(const SyntheticFace&) = delete;
};

// A field stand-in: every answer is a member a test sets.
struct FakeOwner : QVParagraphOwner {
    QVFont* font { nullptr };
    int32_t direction { 0 };
    uint8_t align { 0 };
    bool v_grid { false };
    bool h_grid { false };
    bool dont_wrap { false };
    bool fixed_line_height { false };
    bool visual_movement { false };
    int16_t first_indent { 0 };
    int16_t left_margin { 4 };
    int32_t text_width { 1000 };
    bool open { false };
    int redraws { 0 };
    std::vector<uint16_t> tab_stops;
    QVNameRef font_name { QVNAME("Helvetica") };
    uint16_t font_size { 14 };
    uint16_t font_style { 0 };

    ~FakeOwner() override { QVFontRelease(font); }
    QVFont* GetOwnerFont() override { return font; }
    void GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) override
    {
        r_name = font_name;
        r_size = font_size;
        r_style = font_style;
    }
    int32_t GetTextDirection() override { return direction; }
    uint8_t GetTextAlign() override { return align; }
    bool GetVGrid() override { return v_grid; }
    bool GetHGrid() override { return h_grid; }
    bool GetDontWrap() override { return dont_wrap; }
    bool HasFixedLineHeight() override { return fixed_line_height; }
    bool HasVisualCursorMovement() override { return visual_movement; }
    int16_t GetFirstIndent() override { return first_indent; }
    int16_t GetLeftMargin() override { return left_margin; }
    int32_t GetTextWidth() override { return text_width; }
    bool IsOpen() override { return open; }
    void Redraw() override { redraws++; }
    const uint16_t* GetTabStops(uint16_t& r_count) override
    {
        r_count = uint16_t(tab_stops.size());
        return tab_stops.empty() ? nullptr : tab_stops.data();
    }
};

inline QVAutoString Text(const std::string& utf8)
{
    QVAutoString string;
    EXPECT_TRUE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8.data()),
        uint32_t(utf8.size()), kQVStringEncodingUTF8, false, string.Out()));
    return string;
}

inline std::string Utf8(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !QVStringConvertToUTF8(string, &bytes, &count)) return "<none>";
    std::string out(bytes, count);
    QVMemoryDeallocate(bytes);
    return out;
}

// "0A 1B ..." to bytes; spaces and bars are ignored.
inline std::string Hex(const std::string& text)
{
    std::string bytes;
    int high = -1;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'A' && c <= 'F'       ? c - 'A' + 10
            : c >= 'a' && c <= 'f'       ? c - 'a' + 10
                                         : -1;
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(char(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

inline std::string ToHex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// The bytes a writer puts into a memory stream; "<failed>" when it fails.
template<typename Write> std::string Written(Write write)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    const QVStreamStatus status = write(stream);
    std::string bytes(
        static_cast<const char*>(stream->GetFilePointer()), size_t(stream->GetFileSize()));
    QVByteStreamClose(&stream);
    return status == kQVStreamStatusNormal ? bytes : "<failed>";
}

// Reads through a stream over the bytes; r_left receives what it left.
template<typename Read>
QVStreamStatus ReadFrom(const std::string& bytes, Read read, std::string* r_left = nullptr)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    const QVStreamStatus status = read(stream);
    if (r_left != nullptr) {
        const int64_t at = QVByteStreamTell(stream);
        *r_left = bytes.substr(size_t(at));
    }
    QVByteStreamClose(&stream);
    return status;
}

// Reads a record whose tag comes first: the reader gets the stream and the tag.
template<typename Read>
QVStreamStatus ReadTagged(const std::string& bytes, Read read, std::string* r_left = nullptr)
{
    return ReadFrom(
        bytes,
        [&](QVByteStream* stream) {
            uint8_t tag = 0;
            QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
            return read(stream, tag);
        },
        r_left);
}

// The paragraph's runs as "text|text", with empty runs as "".
inline std::string Runs(QVParagraph& paragraph)
{
    std::string runs;
    QVBlock* head = paragraph.GetBlocks();
    QVBlock* block = head;
    do {
        if (block != head) runs += '|';
        QVStringRef piece = nullptr;
        if (QVStringCopySubstring(paragraph.GetText(),
                QVRangeMake(uint32_t(block->GetIndex()), uint32_t(block->GetSize())), &piece)) {
            runs += Utf8(piece);
            QVValueRelease(piece);
        }
        block = block->GetNextBlock();
    } while (block != head);
    return runs;
}

// The paragraph's invariants (TextInvariants.h) as a test assertion.
inline ::testing::AssertionResult ParagraphIsSound(QVParagraph& paragraph)
{
    const std::string fault = QVTextParagraphFault(paragraph);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
}
