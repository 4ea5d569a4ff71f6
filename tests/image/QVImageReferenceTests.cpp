// File references of images: density tags split from paths, the variants a
// lookup finds and the one drawn (or whose bitmap is lent) at each scale,
// the prefixes a reference may carry, and a stack's folder before the
// current one.

#include "EngineTestSupport.h"
#include "ImagingTestSupport.h"

#include "QVImage.h"
#include "QVImageReferences.h"
#include "QVImageReps.h"

#include "QVSecurity.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QVStringRef Text(const std::string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text.c_str(), &string));
    return string;
}

std::string Native(QVStringRef string)
{
    const char* chars = QVStringGetCString(string);
    return chars != nullptr ? chars : "";
}

// A folder of PNG files of the given sizes, removed afterwards.
class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVServicesCreate();
        char folder[] = "/tmp/qvimagerefXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder.c_str());
        QVSecurityReset();
        QVImageRepCacheFlushAll();
    }
    std::string Write(const std::string& name, uint32_t width, uint32_t height)
    {
        OwnedBitmap bitmap = MakeBitmap(width, height, DistinctColors(3, width * height));
        QVDataRef data = nullptr;
        EXPECT_TRUE(QVImageBitmapEncodePNGData(bitmap.get(), data));
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(QVDataGetBytePtr(data)),
                std::streamsize(QVDataGetLength(data)));
        QVValueRelease(data);
        m_files.push_back(path);
        return path;
    }
    std::string m_folder;
    std::vector<std::string> m_files;
};

} // namespace

TEST(QVImageDensityPath, TagsAreSplitOnlyWhenTheTableKnowsThem)
{
    const struct {
        const char* path;
        const char* base;
        const char* extension;
        float density;
        bool tagged;
    } rows[] = {
        { "a/sun@2x.png", "a/sun", ".png", 2.0f, true },
        { "a/sun@extra-high.png", "a/sun", ".png", 2.0f, true },
        { "sun@low.tar.gz", "sun", ".tar.gz", 0.75f, true },
        { "sun@medium", "sun", "", 1.0f, true },
        { "sun@3x.png", "sun@3x", ".png", 1.0f, false },
        { "sun.png", "sun", ".png", 1.0f, false },
        // The extension starts at the name's first dot; a folder's dots and
        // "@" do not count.
        { "my.pics@2x/sun.png", "my.pics@2x/sun", ".png", 1.0f, false },
    };
    for (const auto& row : rows) {
        QVStringRef path = Text(row.path);
        QVImageDensityPath split {};
        ASSERT_TRUE(QVImageSplitDensityPath(path, split)) << row.path;
        EXPECT_EQ(Native(split.base), row.base) << row.path;
        EXPECT_EQ(Native(split.extension), row.extension) << row.path;
        EXPECT_EQ(split.density, row.density) << row.path;
        EXPECT_EQ(split.tagged, row.tagged) << row.path;
        QVImageDensityPathRelease(split);
        QVValueRelease(path);
    }
    QVImageDensityPath split {};
    EXPECT_FALSE(QVImageSplitDensityPath(kQVEmptyString, split));
}

// Only "@2x" exists: the untagged name finds it as its one variant, half
// its pixel size, drawn at scale 2.
TEST_F(PictureFolder, ADoubleDensityFileIsHalfItsPixelSize)
{
    Write("sun@2x.png", 8, 6);
    QVStringRef path = Text(m_folder + "/sun.png");
    QVImageRep* rep = nullptr;
    ASSERT_TRUE(QVImageRepCreateForFile(path, rep));
    ASSERT_NE(rep, nullptr);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(rep->GetGeometry(width, height));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 3u);
    QVImageFrame frame {};
    ASSERT_TRUE(rep->LockFrame(0, 1.0f, frame));
    EXPECT_EQ(frame.x_scale, 2.0f);
    EXPECT_EQ(frame.y_scale, 2.0f);
    rep->UnlockFrame(0, frame);
    rep->Release();
    QVValueRelease(path);
}

// Among 0.5 and 2.0 a scale of 1 draws the 2.0 file; a scale of 0.4 the
// 0.5 one; one above every density the largest.
TEST_F(PictureFolder, TheVariantDrawnIsTheSmallestNotBelowTheScale)
{
    Write("moon@extra-low.png", 2, 2);
    Write("moon@2x.png", 8, 8);
    QVStringRef path = Text(m_folder + "/moon.png");
    QVImageRep* rep = nullptr;
    ASSERT_TRUE(QVImageRepCreateForFile(path, rep));
    const struct {
        float scale;
        uint32_t pixels;
    } rows[] = { { 1.0f, 8 }, { 0.4f, 2 }, { 0.5f, 2 }, { 3.0f, 8 } };
    for (const auto& row : rows) {
        QVImageFrame frame {};
        ASSERT_TRUE(rep->LockFrame(0, row.scale, frame));
        EXPECT_EQ(QVGImageGetWidth(frame.image), row.pixels) << row.scale;
        rep->UnlockFrame(0, frame);
    }
    rep->Release();
    QVValueRelease(path);
}

// A bitmap lock takes the variant for its density and ends on that
// variant, whatever was locked since; each lock holds the rep, which holds
// its variants.
TEST_F(PictureFolder, BitmapLocksEndOnTheVariantTheyBeganOn)
{
    Write("moon@extra-low.png", 2, 2);
    Write("moon@2x.png", 8, 8);
    QVStringRef path = Text(m_folder + "/moon.png");
    QVStringRef low_name = Text(m_folder + "/moon@extra-low.png");
    QVStringRef high_name = Text(m_folder + "/moon@extra-high.png");
    QVImageRep* rep = nullptr;
    ASSERT_TRUE(QVImageRepCreateForFile(path, rep));
    QVImageBitmap* high = nullptr;
    QVImageBitmap* low = nullptr;
    ASSERT_TRUE(rep->LockBitmapFrame(0, 1.0f, high));
    ASSERT_TRUE(rep->LockBitmapFrame(0, 0.5f, low));
    EXPECT_EQ(high->width, 8u);
    EXPECT_EQ(low->width, 2u);
    QVImageRep* low_variant = QVImageRepCacheFind(low_name);
    QVImageRep* high_variant = QVImageRepCacheFind(high_name);
    ASSERT_NE(low_variant, nullptr);
    ASSERT_NE(high_variant, nullptr);
    rep->Release();
    // Not the bitmap of that lock: nothing ends.
    rep->UnlockBitmapFrame(0, nullptr);
    rep->UnlockBitmapFrame(0, high);
    EXPECT_FALSE(high_variant->HasBitmapFrames());
    EXPECT_TRUE(low_variant->HasBitmapFrames());
    EXPECT_EQ(QVImageRepCacheFind(high_name), high_variant);
    // The last lock ends, and with it the rep and its variants.
    rep->UnlockBitmapFrame(0, low);
    EXPECT_EQ(QVImageRepCacheFind(low_name), nullptr);
    EXPECT_EQ(QVImageRepCacheFind(high_name), nullptr);
    QVValueRelease(path);
    QVValueRelease(low_name);
    QVValueRelease(high_name);
}

TEST_F(PictureFolder, ATaggedNameWithoutItsFileSucceedsWithoutARep)
{
    QVStringRef tagged = Text(m_folder + "/none@2x.png");
    QVStringRef untagged = Text(m_folder + "/none.png");
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(QVImageRepCreateForFile(tagged, rep));
    EXPECT_EQ(rep, nullptr);
    EXPECT_FALSE(QVImageRepCreateForFile(untagged, rep));
    QVValueRelease(tagged);
    QVValueRelease(untagged);
}

// The prefixes in any case name the file next to the stack; a name the
// stack's folder lacks is found in the current folder; without disk access
// no file is found.
TEST_F(PictureFolder, ReferencesResolveAgainstTheStacksFolderThenTheCurrentOne)
{
    Write("star.png", 5, 4);
    auto* stack = new QVStack;
    QVStringRef file = Text(m_folder + "/main.kes");
    stack->SetFileName(file);
    QVValueRelease(file);
    for (const char* reference :
        { "star.png", "file:star.png", "BinFile:star.png", "FILE:star.png" }) {
        QVStringRef text = Text(reference);
        QVImageRep* rep = nullptr;
        ASSERT_TRUE(QVImageRepCreateForReference(text, stack, rep)) << reference;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(rep->GetGeometry(width, height));
        EXPECT_EQ(width, 5u) << reference;
        rep->Release();
        QVValueRelease(text);
    }
    // A stack never saved: the current folder.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    auto* unsaved = new QVStack;
    QVStringRef text = Text("star.png");
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(QVImageRepCreateForReference(text, unsaved, rep));
    if (rep != nullptr) rep->Release();
    QVImageRepCacheFlushAll();
    QVSecurityRestrict(1u << kQVSecurityDisk);
    QVStringRef other = Text("file:star@2x.png");
    EXPECT_FALSE(QVImageRepCreateForReference(other, stack, rep));
    QVValueRelease(other);
    ASSERT_EQ(chdir(saved), 0);
    QVValueRelease(text);
    Destroy(unsaved);
    Destroy(stack);
}
