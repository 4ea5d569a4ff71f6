// The clipboard model over the raw clipboards: locks and batches, private
// data and ownership, the adds, tests and fetches of each form, and the
// transfer decoders on damaged input.

#include "QVAutoValue.h"
#include "QVClipboard.h"
#include "QVRawClipboard.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string.h>
#include <string>
#include <vector>

namespace {

using Type = QVRawClipboardKnownType;

struct ClipboardDeleter {
    void operator()(QVClipboard* clipboard) const { clipboard->Release(); }
};
using ClipboardPtr = std::unique_ptr<QVClipboard, ClipboardDeleter>;

QVAutoData Bytes(const std::vector<uint8_t>& bytes)
{
    QVAutoData data;
    EXPECT_TRUE(QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data.Out()));
    return data;
}

QVAutoData Bytes(const std::string& text)
{
    return Bytes(std::vector<uint8_t>(text.begin(), text.end()));
}

QVAutoString Text(const char* text)
{
    QVAutoString string;
    EXPECT_TRUE(QVStringCreateWithBytes(
        reinterpret_cast<const uint8_t*>(text), uint32_t(strlen(text)), kQVStringEncodingUTF8, false, string.Out()));
    return string;
}

std::string Utf8(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !QVStringConvertToUTF8(string, &bytes, &count)) return "<none>";
    std::string out(bytes, count);
    QVMemoryDeallocate(bytes);
    return out;
}

std::string Contents(QVDataRef data)
{
    return std::string(reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

// Puts an item of representations on the process's platform clipboard as
// another program would.
void PutExternal(const std::vector<std::pair<const char*, std::string>>& representations)
{
    QVRawClipboardItem* item = QVRawClipboardItem::Create();
    for (const auto& [type, bytes] : representations) item->AddRepresentation(type, Bytes(bytes));
    QVPlatformClipboard::TestPutExternal(item);
    item->Release();
}

// The model's own behaviour: image data is taken by its signature, without
// the bitmap the platform decodes beside it.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVPlatformClipboard::TestReset();
        QVRawClipboardSetImageCompanionMaker(nullptr);
    }
    void TearDown() override
    {
        QVRawClipboardSetImageCompanionMaker(m_companionMaker);
        QVPlatformClipboard::TestReset();
    }
    QVRawClipboardImageCompanionMaker m_companionMaker { QVRawClipboardGetImageCompanionMaker() };
    ClipboardPtr m_system { QVClipboard::CreateSystem() };
};

} // namespace

TEST_F(ClipboardTest, NestedLocksPullOnceAndPushOnce)
{
    ASSERT_TRUE(m_system->Lock());
    ASSERT_TRUE(m_system->Lock());
    EXPECT_TRUE(m_system->AddText(Text("one")));
    EXPECT_TRUE(m_system->AddHtml(Text("<b>two</b>")));
    EXPECT_TRUE(m_system->Unlock());
    EXPECT_EQ(QVPlatformClipboard::TestPushCount(), 0u);
    EXPECT_TRUE(m_system->Unlock());
    EXPECT_EQ(QVPlatformClipboard::TestPushCount(), 1u);
    EXPECT_FALSE(m_system->IsLocked());
    // What the platform got is the one item with both forms, and the engine
    // owns it.
    QVRawClipboardItem* platform = QVPlatformClipboard::TestCopyContents();
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->HasRepresentation("CF_UNICODETEXT"));
    EXPECT_TRUE(platform->HasRepresentation("HTML Format"));
    platform->Release();
    EXPECT_TRUE(m_system->IsOwned());
    // A lock and unlock with no change writes nothing.
    m_system->Lock();
    m_system->Unlock();
    EXPECT_EQ(QVPlatformClipboard::TestPushCount(), 1u);
    // An unlock without a lock changes nothing.
    EXPECT_TRUE(m_system->Unlock());
    EXPECT_FALSE(m_system->IsLocked());
}

TEST_F(ClipboardTest, PrivateDataLivesWhileTheEngineOwnsTheClipboard)
{
    EXPECT_TRUE(m_system->IsEmpty());
    ASSERT_TRUE(m_system->SetPrivateData(QVValueRef(Text("mine").Get())));
    EXPECT_TRUE(m_system->IsOwned());
    EXPECT_FALSE(m_system->IsEmpty());
    m_system->Lock();
    m_system->Unlock();
    EXPECT_TRUE(m_system->HasPrivateData());
    // Another program takes the clipboard: the next first lock drops it.
    PutExternal({ { "CF_UNICODETEXT", std::string("x\0", 2) } });
    EXPECT_FALSE(m_system->IsOwned());
    m_system->Lock();
    EXPECT_FALSE(m_system->HasPrivateData());
    EXPECT_TRUE(m_system->GetRawClipboard()->HoldsExternalData());
    m_system->Unlock();

    // The drag board keeps its private data across locks.
    ClipboardPtr drag { QVClipboard::CreateDragboard() };
    EXPECT_TRUE(drag->IsLocked());
    EXPECT_TRUE(drag->IsEmpty());
    drag->SetPrivateData(QVValueRef(Text("dragged").Get()));
    drag->Unlock();
    drag->Lock();
    QVAutoValueRef kept;
    EXPECT_TRUE(drag->CopyPrivateData(kept.Out()));
    EXPECT_EQ(Utf8(QVStringRef(kept.Get())), "dragged");
    drag->Unlock();
}

TEST_F(ClipboardTest, AddingToExternalContentsReplacesThem)
{
    PutExternal({ { "CF_UNICODETEXT", std::string("o\0l\0d\0", 6) }, { "PNG", "old png" } });
    EXPECT_TRUE(m_system->HasPng());
    EXPECT_TRUE(m_system->AddRtf(Bytes("{\\rtf1 new}")));
    EXPECT_FALSE(m_system->HasPng());
    EXPECT_FALSE(m_system->HasText());
    EXPECT_TRUE(m_system->HasRtf());
    EXPECT_TRUE(m_system->IsOwned());
}

TEST_F(ClipboardTest, PlainTextRemovesStyledTextButKeepsPrivateData)
{
    ASSERT_TRUE(m_system->SetPrivateData(QVValueRef(Text("private").Get())));
    ASSERT_TRUE(m_system->AddRtf(Bytes("{\\rtf1 styled}")));
    ASSERT_TRUE(m_system->AddStyledText(Bytes("pickled styles")));
    EXPECT_TRUE(m_system->HasAnyStyledText());
    ASSERT_TRUE(m_system->AddText(Text("plain")));
    EXPECT_FALSE(m_system->HasRtf());
    EXPECT_FALSE(m_system->HasStyledText());
    EXPECT_TRUE(m_system->HasText());
    EXPECT_TRUE(m_system->HasPrivateData());
}

TEST_F(ClipboardTest, TextFromOutsideHasItsLineEndsNormalised)
{
    // Native text only, as a program that writes the narrow form would.
    PutExternal({ { "CF_TEXT", "one\r\ntwo\rthree\n" } });
    QVAutoString text;
    ASSERT_TRUE(m_system->CopyAsText(text.Out()));
    EXPECT_EQ(Utf8(text), "one\ntwo\nthree\n");
    // The wide form comes first when both are there.
    PutExternal({ { "CF_TEXT", "narrow" }, { "CF_UNICODETEXT", std::string("w\0i\0d\0e\0", 8) } });
    ASSERT_TRUE(m_system->CopyAsText(text.Out()));
    EXPECT_EQ(Utf8(text), "wide");
}

TEST_F(ClipboardTest, ImagesByTheirSignatures)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool added;
        bool (QVClipboard::*has)();
    } cases[] = {
        { "png", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1 }, true, &QVClipboard::HasPng },
        { "gif89a alone", { 'G', 'I', 'F', '8', '9', 'a' }, true, &QVClipboard::HasGif },
        { "gif87a", { 'G', 'I', 'F', '8', '7', 'a', 0 }, true, &QVClipboard::HasGif },
        { "gif-like header", { 'G', 'I', 'F', '8', '8', 'a' }, false, &QVClipboard::HasGif },
        { "jpeg of 9 bytes", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0 }, true,
            &QVClipboard::HasJpeg },
        { "jpeg DB marker", { 0xFF, 0xD8, 0xFF, 0xDB, 0, 0, 0, 0, 0 }, true,
            &QVClipboard::HasJpeg },
        { "jpeg of 8 bytes", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0 }, false, &QVClipboard::HasJpeg },
        { "jpeg exif marker", { 0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 0, 0, 0 }, true,
            &QVClipboard::HasJpeg },
        { "jpeg no marker", { 0xFF, 0xD8, 0xFF, 0x00, 0, 0, 0, 0, 0 }, false,
            &QVClipboard::HasJpeg },
        { "unknown", { 'X', 'Y', 'Z' }, false, &QVClipboard::HasImage },
    };
    for (const Case& c : cases) {
        m_system->Clear();
        EXPECT_EQ(m_system->AddImage(Bytes(c.bytes)), c.added) << c.name;
        EXPECT_EQ((m_system.get()->*c.has)(), c.added) << c.name;
        QVAutoData image;
        EXPECT_EQ(m_system->CopyAsImage(image.Out()), c.added) << c.name;
        if (c.added) {
            EXPECT_EQ(QVDataGetLength(image), uint32_t(c.bytes.size())) << c.name;
        }
    }
}

TEST_F(ClipboardTest, BitmapsLoseTheirFileHeaderAndGetItBack)
{
    // A 1x1 24-bit bitmap: file header, 40-byte info header, 4 pixel bytes.
    std::vector<uint8_t> bmp { 'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,
        0, 1, 0, 24, 0 };
    bmp.resize(54, 0);
    bmp.insert(bmp.end(), { 1, 2, 3, 0 });
    ASSERT_TRUE(m_system->AddImage(Bytes(bmp)));
    QVAutoData dib;
    ASSERT_TRUE(m_system->CopyRepresentation(Type::DibV5, dib.Out()));
    EXPECT_EQ(QVDataGetLength(dib), 44u);
    QVAutoData back;
    ASSERT_TRUE(m_system->CopyAsBmp(back.Out()));
    EXPECT_EQ(Contents(back), Contents(Bytes(bmp)));
}

TEST_F(ClipboardTest, FileListsOnAOneItemPlatform)
{
    ASSERT_TRUE(m_system->AddFileList(Text("C:/a.txt\nC:/b/c.txt")));
    EXPECT_TRUE(m_system->HasFileList());
    EXPECT_EQ(m_system->GetRawClipboard()->GetItemCount(), 1u);
    // The list is text too when no text was there.
    EXPECT_TRUE(m_system->HasText());
    QVAutoString text;
    QVAutoString list;
    ASSERT_TRUE(m_system->CopyAsFileList(list.Out()));
    EXPECT_EQ(Utf8(list), "C:/a.txt\nC:/b/c.txt");

    // A clipboard holding only a file list answers its text with the paths.
    QVAutoData block;
    ASSERT_TRUE(m_system->CopyRepresentation(Type::FileList, block.Out()));
    PutExternal({ { "CF_HDROP", Contents(block) } });
    ASSERT_TRUE(m_system->CopyAsText(text.Out()));
    EXPECT_EQ(Utf8(text), "C:/a.txt\nC:/b/c.txt");

    // Text already there is kept as it was.
    m_system->Clear();
    ASSERT_TRUE(m_system->AddText(Text("note")));
    ASSERT_TRUE(m_system->AddFileList(Text("C:/x")));
    ASSERT_TRUE(m_system->CopyAsText(text.Out()));
    EXPECT_EQ(Utf8(text), "note");
}

TEST_F(ClipboardTest, HtmlTravelsAsAFragment)
{
    ASSERT_TRUE(m_system->AddHtml(Text("<p>caf\xC3\xA9</p>")));
    QVAutoData raw;
    ASSERT_TRUE(m_system->CopyRepresentation(Type::Html, raw.Out()));
    EXPECT_EQ(Contents(raw).rfind("Version:0.9\r\nStartHTML:", 0), 0u);
    // What is read back is the whole document the header's HTML offsets
    // bound, the markers around the fragment included.
    QVAutoString html;
    ASSERT_TRUE(m_system->CopyAsHtml(html.Out()));
    EXPECT_EQ(Utf8(html),
        "<html><body><!--StartFragment --><p>caf\xC3\xA9</p><!--EndFragment --></body></html>");
}

TEST(QVRawClipboardTransfer, HtmlWrapperHasFixedOffsets)
{
    QVAutoData fragment;
    ASSERT_TRUE(QVRawClipboard::EncodeHtmlFragment(Bytes("12345678"), fragment.Out()));
    const std::string wrapped = Contents(fragment);
    EXPECT_EQ(wrapped.size(), 179u);
    EXPECT_EQ(wrapped.substr(0, 105),
        "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000179\r\n"
        "StartFragment:0000000138\r\nEndFragment:0000000146\r\n");
    EXPECT_EQ(wrapped.substr(138, 8), "12345678");
    QVAutoData document;
    ASSERT_TRUE(QVRawClipboard::DecodeHtmlFragment(fragment, document.Out()));
    EXPECT_EQ(Contents(document), wrapped.substr(105));
}

TEST_F(ClipboardTest, ObjectsAndStyledTextUseThePrivateTypes)
{
    ASSERT_TRUE(m_system->AddObjects(Bytes("KEST8100 pickle")));
    EXPECT_TRUE(m_system->HasObjects());
    EXPECT_FALSE(m_system->HasText());
    QVRawClipboardItem* platform = QVPlatformClipboard::TestCopyContents();
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->HasRepresentation("com.dorvek.kestrovian.objects/1"));
    platform->Release();
    QVAutoData objects;
    ASSERT_TRUE(m_system->CopyAsObjects(objects.Out()));
    EXPECT_EQ(Contents(objects), "KEST8100 pickle");
    // Without the text layer's conversions, styled text is its pickle only.
    ASSERT_TRUE(m_system->AddStyledText(Bytes("styles")));
    QVAutoData styled;
    ASSERT_TRUE(m_system->CopyAsStyledText(styled.Out()));
    EXPECT_EQ(Contents(styled), "styles");
    EXPECT_TRUE(m_system->HasSupportedData());
}

TEST(QVRawClipboardTransfer, DamagedBlocksDecodeToNothing)
{
    auto drop = [](uint32_t offset, bool wide, const std::string& paths) {
        std::vector<uint8_t> bytes { uint8_t(offset), 0, 0, 0 };
        bytes.resize(20, 0);
        bytes[16] = wide ? 1 : 0;
        bytes.insert(bytes.end(), paths.begin(), paths.end());
        return Bytes(bytes);
    };
    struct Case {
        const char* name;
        QVAutoData data;
        const char* list; // null: refused
    };
    Case file_lists[] = {
        { "wide", drop(20, true, std::string("a\0\0\0b\0\0\0\0\0", 10)), "a\nb" },
        { "narrow", drop(20, false, std::string("a\0bc\0\0", 6)), "a\nbc" },
        { "empty list", drop(20, true, std::string("\0\0", 2)), "" },
        { "unterminated", drop(20, true, std::string("a\0b\0", 4)), nullptr },
        { "offset inside header", drop(8, true, std::string("\0\0", 2)), nullptr },
        { "offset past end", drop(200, true, std::string("\0\0", 2)), nullptr },
        { "odd byte at end", drop(20, true, std::string("a\0\0", 3)), nullptr },
        { "short header", Bytes("abc"), nullptr },
    };
    for (Case& c : file_lists) {
        QVAutoString list;
        bool decoded = QVRawClipboard::DecodeFileList(c.data, list.Out());
        EXPECT_EQ(decoded, c.list != nullptr) << c.name;
        if (c.list != nullptr) {
            EXPECT_EQ(Utf8(list), c.list) << c.name;
        }
    }

    struct HtmlCase {
        const char* name;
        std::string bytes;
        const char* fragment;
    } fragments[] = {
        { "html offsets", "StartHTML:26\r\nEndHTML:29\r\n<i>", "<i>" },
        { "fragment offsets only", "StartFragment:50\r\nEndFragment:52\r\n<b>", "" },
        { "end before start", "StartHTML:30\r\nEndHTML:10\r\n<b>", "" },
        { "end past the data", "StartHTML:0\r\nEndHTML:999\r\n<b>",
            "StartHTML:0\r\nEndHTML:999\r\n<b>" },
        { "keys in any case, a bad value keeps the earlier one",
            "starthtml:37\r\nENDHTML:40\r\nEndHTML:x\r\n<p>", "<p>" },
        { "unterminated line", "StartHTML:0\r\nEndHTML:5", "" },
        { "no header", "<html>", "" },
    };
    for (const HtmlCase& c : fragments) {
        QVAutoData html;
        bool decoded = QVRawClipboard::DecodeHtmlFragment(Bytes(c.bytes), html.Out());
        EXPECT_EQ(decoded, c.fragment != nullptr) << c.name;
        if (c.fragment != nullptr) {
            EXPECT_EQ(Contents(html), c.fragment) << c.name;
        }
    }

    struct BitmapCase {
        const char* name;
        std::vector<uint8_t> dib;
        bool decoded;
    } bitmaps[] = {
        { "header larger than data", { 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, false },
        { "header too small", { 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, false },
        { "palette past the end", { 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 8, 0 }, false },
        { "core header, 24 bits", { 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3 }, true },
        { "too short", { 12, 0 }, false },
    };
    for (const BitmapCase& c : bitmaps) {
        QVAutoData bmp;
        EXPECT_EQ(QVRawClipboard::DecodeBitmap(Bytes(c.dib), bmp.Out()), c.decoded) << c.name;
    }
}

TEST(QVRawClipboardTransfer, FileListRoundTripDropsEmptyLines)
{
    QVAutoData block;
    ASSERT_TRUE(QVRawClipboard::EncodeFileList(Text("/one\n\n/two\n"), block.Out()));
    QVAutoString list;
    ASSERT_TRUE(QVRawClipboard::DecodeFileList(block, list.Out()));
    EXPECT_EQ(Utf8(list), "/one\n/two");
}

TEST(QVClipboardScriptLocks, CountedAndReleasedAtTheEndOfARun)
{
    ASSERT_TRUE(QVClipboardsInitialize());
    QVClipboardScriptUnlock();
    EXPECT_EQ(QVClipboardScriptLockCount(), 0u);
    EXPECT_FALSE(g_systemClipboard->IsLocked());
    QVClipboardScriptLock();
    QVClipboardScriptLock();
    EXPECT_EQ(QVClipboardScriptLockCount(), 2u);
    QVClipboardScriptUnlock();
    EXPECT_TRUE(g_systemClipboard->IsLocked());
    QVClipboardReleaseScriptLocks();
    EXPECT_EQ(QVClipboardScriptLockCount(), 0u);
    EXPECT_FALSE(g_systemClipboard->IsLocked());
    QVClipboardsFinalize();
    EXPECT_EQ(g_systemClipboard, nullptr);
}

TEST(QVRawClipboardItem, CompanionFormatsAndCaselessTypes)
{
    QVRawClipboardItem* item = QVRawClipboardItem::Create();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->AddRepresentation("CF_TEXT", Bytes("abc")));
    ASSERT_EQ(item->GetRepresentationCount(), 2u);
    EXPECT_EQ(item->GetRepresentationAt(1).type, "CF_LOCALE");
    QVAutoData locale;
    ASSERT_TRUE(item->GetRepresentationAt(1).CopyData(locale.Out()));
    EXPECT_EQ(Contents(locale), std::string("\x09\x04\x00\x00", 4));
    // The format is named caselessly: the data is replaced, the first
    // spelling and the one locale stay; a lookup by type is exact.
    ASSERT_TRUE(item->AddRepresentation("cf_text", Bytes("de")));
    ASSERT_EQ(item->GetRepresentationCount(), 2u);
    EXPECT_EQ(item->GetRepresentationAt(0).type, "CF_TEXT");
    EXPECT_EQ(item->FetchRepresentationByType("cf_text"), nullptr);
    QVAutoData text;
    ASSERT_TRUE(item->FetchRepresentationByType("CF_TEXT")->CopyData(text.Out()));
    EXPECT_EQ(Contents(text), "de");
    ASSERT_TRUE(item->AddRepresentation("CF_HDROP", Bytes("files")));
    QVAutoData effect;
    ASSERT_NE(item->FetchRepresentationByType("Preferred DropEffect"), nullptr);
    ASSERT_TRUE(item->FetchRepresentationByType("Preferred DropEffect")->CopyData(effect.Out()));
    EXPECT_EQ(Contents(effect), std::string("\x01\x00\x00\x00", 4));
    item->Release();
}
