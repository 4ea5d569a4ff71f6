// The reps: headers read without decoding, frames decoded on the first
// lock and counted against the budget (limit 0 flushing the others), the
// bitmap frames lent and held while locked, the
// drawing magic, referenced paths read as files or fetched as URLs only
// where the security settings allow, the cache by search key, and the
// path functions; and the animation of a four-frame rep.

#include "EngineTestSupport.h"
#include "ImagingTestSupport.h"
#include "RecordTestSupport.h"

#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageReps.h"
#include "QVPNGImage.h"

#include "QVSecurity.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Release drops one reference instead of deleting, so an OwnedRep takes over the reference a
// create call hands out. Two OwnedReps may point at one rep, provided each was given a reference
// of its own.
struct RepReleaser {
    void operator()(QVImageRep* rep) const
    {
        if (rep != nullptr) rep->Release();
    }
};
using OwnedRep = std::unique_ptr<QVImageRep, RepReleaser>;

// The picture is exported to a memory stream, so tests that need encoded bytes touch no disk.
// TruncatedPNG cuts these bytes short, and AFileIsReadWithDiskAccessAndNeverFetched writes them to
// a temporary file.
std::vector<uint8_t> PNGOf(uint32_t width, uint32_t height)
{
    OwnedBitmap bitmap = MakeBitmap(width, height, DistinctColors(300, width * height));
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    EXPECT_TRUE(QVImageExportPNG(bitmap.get(), nullptr, stream, written));
    return TakeBytes(stream);
}

// Fatal ASSERT macros need a function returning void, so a failed creation is recorded with EXPECT
// and the function still returns.
OwnedRep EncodedRep(const std::vector<uint8_t>& bytes)
{
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(QVImageRepCreateWithData(bytes.data(), uint32_t(bytes.size()), rep));
    return OwnedRep(rep);
}

// Locks frame 0 and lets go at once. The drawable frames stay with the rep after the unlock, so
// this is how the tests bring a rep into the decoded state and charge it to the budget. A false
// result means the rep could give no frame.
bool Decode(QVImageRep* rep)
{
    QVImageFrame frame {};
    if (!rep->LockFrame(0, 1.0f, frame)) return false;
    rep->UnlockFrame(0, frame);
    return true;
}

// The limit is shared by the whole process, so this guard puts the default back even when an
// ASSERT leaves the test early. Tests declare it before their reps: C++ destroys locals in reverse
// order, so the reps are released first and the flush comes last.
class CacheLimit {
public:
    explicit CacheLimit(uint32_t limit) { QVImageCacheSetLimit(limit); }
    ~CacheLimit()
    {
        QVImageCacheSetLimit(kQVImageCacheLimitDefault);
        QVImageRepCacheFlushAll();
    }
};

TEST(QVImageRep, TheHeaderIsReadWithoutDecodingAndFramesCountAgainstTheBudget)
{
    CacheLimit limit(kQVImageCacheLimitDefault);
    OwnedRep rep = EncodedRep(PNGOf(20, 10));
    EXPECT_EQ(rep->GetType(), kQVImageRepTypeEncoded);
    EXPECT_EQ(rep->GetDataCompression(), kQVImageCompressionPNG);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(rep->GetGeometry(width, height));
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(height, 10u);
    EXPECT_EQ(rep->GetFrameCount(), 1u);
    // Type, compression, size and frame count have all been asked by now, so this shows that none
    // of those calls decoded the picture.
    EXPECT_FALSE(rep->HasDecodedFrames());
    // Only the difference is compared, since the usage counter is global and may already include
    // other reps.
    const uint32_t before = QVImageCacheGetUsage();
    ASSERT_TRUE(Decode(rep.get()));
    EXPECT_TRUE(rep->HasDecodedFrames());
    // 20 pixels of 4 bytes make a row of 80 bytes, and 10 rows make 800; with the 32 added on top
    // the rep is charged 832.
    EXPECT_EQ(QVImageCacheGetUsage() - before, 20u * 4 * 10 + 32);
    // Destroying the rep gives its bytes back.
    rep.reset();
    EXPECT_EQ(QVImageCacheGetUsage(), before);
}

TEST(QVImageRep, LimitZeroFlushesEveryOtherRepAndKeepsTheDecodingOne)
{
    CacheLimit limit(kQVImageCacheLimitDefault);
    std::vector<uint8_t> bytes = PNGOf(8, 8);
    // The reps share their source bytes but not their frames: further down, one loses its frames
    // while another keeps its own.
    OwnedRep first = EncodedRep(bytes);
    OwnedRep second = EncodedRep(bytes);
    ASSERT_TRUE(Decode(first.get()));
    ASSERT_TRUE(Decode(second.get()));
    EXPECT_TRUE(first->HasDecodedFrames());
    QVImageCacheSetLimit(0);
    // Setting the limit evicts nothing; the next decode does.
    EXPECT_TRUE(first->HasDecodedFrames());
    OwnedRep third = EncodedRep(bytes);
    // At limit 0 any frame is over the budget, so this decode pushes out the frames of first and
    // second. The rep being decoded is spared, or the lock would have no frame to hand out.
    ASSERT_TRUE(Decode(third.get()));
    EXPECT_FALSE(first->HasDecodedFrames());
    EXPECT_FALSE(second->HasDecodedFrames());
    EXPECT_TRUE(third->HasDecodedFrames());
    // A flushed rep decodes again when locked.
    ASSERT_TRUE(Decode(first.get()));
    EXPECT_TRUE(first->HasDecodedFrames());
    // Decoding first again makes it the spared rep, so now third loses its frames. Which rep
    // survives depends on who decoded last, not on who was created last.
    EXPECT_FALSE(third->HasDecodedFrames());
}

// A 1 x 1 rep of the pixel (ARGB, straight).
OwnedRep PixelRep(uint32_t pixel, bool premultiplied = false)
{
    QVDataRef data = nullptr;
    EXPECT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(&pixel), 4, &data));
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(
        QVImageRepCreateWithPixels(data, 1, 1, kQVImagePixelFormatARGB, premultiplied, rep));
    // Only the local reference is dropped here. The rep is used long after this call, so it has to
    // keep hold of what it needs from the data.
    QVValueRelease(data);
    return OwnedRep(rep);
}

// Two 1 x 1 frames, red then blue, shown 100 and 200 ms (LZW codes by
// hand: clear, the index, end).
const std::vector<uint8_t> kTwoFrameGIF = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
    0xFF, 0, 0, 0, 0, 0xFF, //
    0x21, 0xF9, 4, 0x04, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, //
    0x21, 0xF9, 4, 0x04, 20, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, //
    0x3B };

// A PNG whose header reads and whose pixels are cut off.
std::vector<uint8_t> TruncatedPNG()
{
    // A PNG's signature and IHDR chunk fill its first 33 bytes, so they survive the halving as
    // long as the whole encoding has at least 66. The size can then still be read while decoding
    // runs out of data.
    std::vector<uint8_t> bytes = PNGOf(8, 8);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// The drawable frame's pixel (0, 0), opaque ones alike premultiplied or
// not; 0 when the frame cannot be had.
uint32_t DrawnPixel(QVImageRep* rep, uint32_t index)
{
    QVImageFrame frame {};
    if (!rep->LockFrame(index, 1.0f, frame)) return 0;
    QVGRaster raster {};
    uint32_t pixel = 0;
    // Setting the top byte makes every pixel read here non-zero, so a result of 0 can only mean
    // failure. The pixel is read before the unlock because the raster points into the locked
    // frame.
    if (QVGImageGetRaster(frame.image, raster))
        pixel = *static_cast<const uint32_t*>(raster.pixels) | 0xFF000000u;
    rep->UnlockFrame(index, frame);
    return pixel;
}

constexpr uint32_t kRedPixel = 0xFFFF0000u, kBluePixel = 0xFF0000FFu, kGreenPixel = 0xFF00FF00u;

// What each step does to a rep's bitmap frames: bitmaps are lent, shared by
// locks of one frame, held while any lock lasts, and made drawable at the
// last unlock unless drawable frames already exist; eviction takes the
// drawable frames but never a lent bitmap.
TEST(QVImageRepBitmapFrames, LocksShareAndKeepTheBitmapsUntilTheLastEnds)
{
    // Pixels is a single red pixel, TwoFrames the red and blue GIF, and Broken a PNG with a good
    // header and cut pixels.
    enum class Source { Pixels, TwoFrames, Broken };
    enum class Step { Lock, Unlock, UnlockForeign, Draw, Paint, Evict };
    // One action and the state expected right after it: bitmaps is compared with HasBitmapFrames
    // and images with HasDecodedFrames, also when the action is meant to fail.
    struct Row {
        Step step;
        uint32_t frame; // of Lock, Draw and UnlockForeign
        int slot; // the lent bitmap a Lock fills and Paint and Unlock use
        bool done; // Lock and Draw succeed
        bool bitmaps; // held after the step
        bool images;
    };
    struct Case {
        const char* name;
        Source source;
        std::vector<Row> rows;
        uint32_t drawn_frame;
        uint32_t drawn; // that frame's pixel at the end (0: none)
    };
    using S = Step;
    // Two rows of steps show the rule best. Draw, Lock, Paint, Unlock ends red: the draw had
    // already made red drawable frames, so the green bitmap is dropped at the unlock. With an
    // Evict before the Paint those red frames are gone, so the unlock turns the green bitmap into
    // the drawable frame.
    const Case cases[] = {
        { "an unlock makes what was painted drawable and drops the bitmaps", Source::Pixels,
            { { S::Lock, 0, 0, true, true, false }, { S::Paint, 0, 0, true, true, false },
                { S::Unlock, 0, 0, true, false, true } },
            0, kGreenPixel },
        { "two locks of a frame share its bitmap until the last ends", Source::Pixels,
            { { S::Lock, 0, 0, true, true, false }, { S::Lock, 0, 1, true, true, false },
                { S::Unlock, 0, 0, true, true, false }, { S::Paint, 0, 1, true, true, false },
                { S::Unlock, 0, 1, true, false, true } },
            0, kGreenPixel },
        { "a draw while locked makes drawable frames and keeps the bitmap", Source::Pixels,
            { { S::Lock, 0, 0, true, true, false }, { S::Draw, 0, 0, true, true, true },
                { S::Paint, 0, 0, true, true, true }, { S::Unlock, 0, 0, true, false, true } },
            0, kRedPixel },
        { "a lock after a draw decodes again and its painting is dropped", Source::Pixels,
            { { S::Draw, 0, 0, true, false, true }, { S::Lock, 0, 0, true, true, true },
                { S::Paint, 0, 0, true, true, true }, { S::Unlock, 0, 0, true, false, true } },
            0, kRedPixel },
        { "eviction takes the drawable frames and leaves the lent bitmap", Source::Pixels,
            { { S::Draw, 0, 0, true, false, true }, { S::Lock, 0, 0, true, true, true },
                { S::Evict, 0, 0, true, true, false }, { S::Paint, 0, 0, true, true, false },
                { S::Unlock, 0, 0, true, false, true } },
            0, kGreenPixel },
        { "a bitmap that is not the frame's gives nothing back", Source::Pixels,
            { { S::Lock, 0, 0, true, true, false }, { S::UnlockForeign, 0, 0, true, true, false },
                { S::Unlock, 0, 0, true, false, true } },
            0, kRedPixel },
        { "a frame past the last never locks", Source::Pixels,
            { { S::Lock, 1, 0, false, false, false } }, 0, kRedPixel },
        { "the frames of an animation are held together", Source::TwoFrames,
            { { S::Lock, 0, 0, true, true, false }, { S::Lock, 1, 1, true, true, false },
                { S::Unlock, 0, 0, true, true, false }, { S::Paint, 1, 1, true, true, false },
                { S::Unlock, 1, 1, true, false, true }, { S::Lock, 2, 0, false, false, true } },
            1, kGreenPixel },
        { "a source that cannot be decoded keeps failing", Source::Broken,
            { { S::Lock, 0, 0, false, false, false }, { S::Draw, 0, 0, false, false, false },
                { S::Lock, 0, 0, false, false, false } },
            0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh limit and a fresh rep, so frames left by one case cannot change
        // the state expected in the next.
        CacheLimit limit(kQVImageCacheLimitDefault);
        OwnedRep rep = c.source == Source::Pixels ? PixelRep(kRedPixel)
            : c.source == Source::TwoFrames       ? EncodedRep(kTwoFrameGIF)
                                                  : EncodedRep(TruncatedPNG());
        // The two slots remember which bitmap each lock lent and for which frame, so that a later
        // step can name a lock by its slot.
        QVImageBitmap* lent[2] = {};
        uint32_t lent_frame[2] = {};
        for (const Row& row : c.rows) {
            QVImageRep* made = rep.get();
            switch (row.step) {
            case S::Lock: {
                QVImageBitmap* bitmap = nullptr;
                ASSERT_EQ(made->LockBitmapFrame(row.frame, 1.0f, bitmap), row.done);
                // This break leaves only the switch, so the state after a refused lock is still
                // checked below.
                if (!row.done) break;
                // A frame another lock holds is the same bitmap.
                const int other = 1 - row.slot;
                if (lent[other] != nullptr && lent_frame[other] == row.frame) {
                    EXPECT_EQ(bitmap, lent[other]);
                }
                // No case locks a frame again after painting it, so a successful lock has to show
                // the source's own colour: blue for frame 1 of the GIF, red for everything else.
                EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 0, 0),
                    c.source == Source::TwoFrames && row.frame == 1 ? kBluePixel : kRedPixel);
                lent[row.slot] = bitmap;
                lent_frame[row.slot] = row.frame;
                break;
            }
            case S::Unlock:
                // The frame number comes from the slot's record and not from the row, because an
                // unlock must name the frame that the bitmap was lent for.
                made->UnlockBitmapFrame(lent_frame[row.slot], lent[row.slot]);
                lent[row.slot] = nullptr;
                break;
            case S::UnlockForeign: {
                // This bitmap has the same size and colour as the lent one, so only its address
                // tells them apart. The lock has to survive, which shows that bitmaps are matched
                // by identity and not by content.
                OwnedBitmap foreign = MakeBitmap(1, 1, { kRedPixel });
                made->UnlockBitmapFrame(row.frame, foreign.get());
                break;
            }
            case S::Draw: {
                QVImageFrame frame {};
                ASSERT_EQ(made->LockFrame(row.frame, 1.0f, frame), row.done);
                if (row.done) made->UnlockFrame(row.frame, frame);
                break;
            }
            case S::Paint:
                QVImageBitmapSetPixel(lent[row.slot], 0, 0, kGreenPixel);
                break;
            case S::Evict: {
                // Setting the limit evicts nothing by itself, so a second rep has to decode while
                // the limit is 0. The default returns before the step ends, otherwise later
                // decodes in the case would evict frames too.
                QVImageCacheSetLimit(0);
                OwnedRep other = PixelRep(kBluePixel);
                ASSERT_TRUE(Decode(other.get()));
                QVImageCacheSetLimit(kQVImageCacheLimitDefault);
                break;
            }
            }
            // Checked after every step, so a bitmap dropped too early or kept too long is reported
            // at the step that caused it.
            EXPECT_EQ(made->HasBitmapFrames(), row.bitmaps);
            EXPECT_EQ(made->HasDecodedFrames(), row.images);
        }
        // This lock decodes if no drawable frame is left. In the case of the frame past the end
        // nothing was decoded before, so red comes from a fresh decode; the broken source gives 0.
        EXPECT_EQ(DrawnPixel(rep.get(), c.drawn_frame), c.drawn);
    }
}

// A premultiplied source is drawable at once; its bitmap frames are
// straight copies of the drawable frames, dropped at the unlock.
TEST(QVImageRepBitmapFrames, APremultipliedSourceLendsStraightCopies)
{
    CacheLimit limit(kQVImageCacheLimitDefault);
    OwnedRep rep = PixelRep(0x80800000u, true);
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(rep->LockBitmapFrame(0, 1.0f, bitmap));
    // The bitmap lock itself made the drawable frames, unlike a lock on a straight source, which
    // leaves the rep without any.
    EXPECT_TRUE(rep->HasDecodedFrames());
    // Straight red is the premultiplied value divided by alpha: 0x80 * 255 / 0x80 = 0xFF, with
    // alpha staying at 0x80.
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 0, 0), 0x80FF0000u);
    EXPECT_TRUE(bitmap->has_alpha);
    rep->UnlockBitmapFrame(0, bitmap);
    EXPECT_FALSE(rep->HasBitmapFrames());
    EXPECT_TRUE(rep->HasDecodedFrames());
    // The durations of an animation come with its first decode, whichever
    // form it took.
    OwnedRep animation = EncodedRep(kTwoFrameGIF);
    ASSERT_TRUE(animation->LockBitmapFrame(1, 1.0f, bitmap));
    // GIF delays count hundredths of a second, so the stored 10 and 20 become 100 and 200 ms. Only
    // frame 1 was locked, yet the duration of frame 0 is known as well.
    EXPECT_EQ(animation->GetFrameDuration(0), 100u);
    EXPECT_EQ(animation->GetFrameDuration(1), 200u);
    animation->UnlockBitmapFrame(1, bitmap);
}

// The magic alone settles the type when the rep is created. A bad header therefore does not stop
// creation; it shows later, as zero frames and a failing GetGeometry. Both headers here are 12
// bytes long, so length is not what separates them.
TEST(QVImageRep, DrawingMagicMakesADrawingRepWhoseBadHeaderHasNoFrames)
{
    const std::vector<uint8_t> bad = { 'T', 'W', 'D', 'x', 1, 2, 3, 4, 5, 6, 7, 8 };
    OwnedRep rep = EncodedRep(bad);
    EXPECT_EQ(rep->GetType(), kQVImageRepTypeDrawing);
    EXPECT_EQ(rep->GetDataCompression(), kQVImageCompressionDrawing);
    EXPECT_EQ(rep->GetFrameCount(), 0u);
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(rep->GetGeometry(width, height));
    // A good header's size is the ceiling of its floats.
    std::vector<uint8_t> good = { 'T', 'W', 'D', 0 };
    for (float value : { 4.2f, 3.0f }) {
        uint8_t raw[4];
        // Copies the float's bytes in the machine's own order; memcpy avoids reading a float
        // through a pointer of another type.
        memcpy(raw, &value, 4);
        good.insert(good.end(), raw, raw + 4);
    }
    OwnedRep drawing = EncodedRep(good);
    ASSERT_TRUE(drawing->GetGeometry(width, height));
    // 4.2 is rounded up to 5, while 3.0 is already whole and stays 3.
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    // A drawing is played back, never decoded.
    EXPECT_FALSE(Decode(drawing.get()));
}

// Counts the fetches the reps ask for and answers with the bytes given.
struct FakeFetcher {
    // The fetcher hook is a plain function pointer and can carry no object, so the requests and
    // the answer live in static members. They outlast a test, which is why the fixture clears them
    // in SetUp.
    static inline std::vector<std::string> asked;
    static inline std::vector<uint8_t> answer;
    static bool Fetch(QVStringRef url, QVDataRef& r_data)
    {
        // The request is noted before the answer is looked at, so failed fetches are counted too.
        // An empty answer plays the part of a failed download.
        asked.push_back(TextOf(url));
        if (answer.empty()) return false;
        return QVDataCreateWithBytes(answer.data(), uint32_t(answer.size()), &r_data);
    }
};

// Swaps the global URL fetcher for the fake one during each test, so no test reaches the network,
// and puts the former one back afterwards. TearDown also lifts the restrictions a test has set,
// since they would otherwise carry over to later tests.
class ReferencedRep : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVServicesCreate();
        m_saved = g_imageUrlFetcher;
        g_imageUrlFetcher = FakeFetcher::Fetch;
        FakeFetcher::asked.clear();
        FakeFetcher::answer.clear();
    }
    void TearDown() override
    {
        g_imageUrlFetcher = m_saved;
        QVSecurityReset();
    }

private:
    bool (*m_saved)(QVStringRef, QVDataRef&) = nullptr;
};

// The same string is given for both string arguments, so a later lookup by that path can find this
// rep, as APathFindsTheCachedRepOfItsKey expects.
OwnedRep Referenced(const std::string& path)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(path.c_str(), &string));
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(QVImageRepCreateReferenced(string, string, rep));
    QVValueRelease(string);
    return OwnedRep(rep);
}

TEST_F(ReferencedRep, AFileIsReadWithDiskAccessAndNeverFetched)
{
    char path[] = "/tmp/qvimagerepXXXXXX";
    // mkstemp creates the file and writes its real name into path, so path must be a writable
    // array. The descriptor is not needed, because the stream below opens the file by name.
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::vector<uint8_t> bytes = PNGOf(6, 5);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    {
        // The inner scope releases this rep before disk access is taken away, so the second half
        // cannot be answered by a rep that has already read the file.
        OwnedRep rep = Referenced(path);
        EXPECT_EQ(rep->GetType(), kQVImageRepTypeReferenced);
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(rep->GetGeometry(width, height));
        EXPECT_EQ(width, 6u);
        EXPECT_TRUE(Decode(rep.get()));
    }
    // Without disk access the path is neither read nor handed to the getter,
    // which would read it as a file.
    QVSecurityRestrict(1u << kQVSecurityDisk);
    {
        OwnedRep rep = Referenced(path);
        uint32_t width = 0, height = 0;
        EXPECT_FALSE(rep->GetGeometry(width, height));
        OwnedRep file_url = Referenced(std::string("file://") + path);
        EXPECT_FALSE(file_url->GetGeometry(width, height));
    }
    // Covers both halves: neither the successful read nor the two refused ones asked the fetcher.
    EXPECT_TRUE(FakeFetcher::asked.empty());
    std::remove(path);
}

TEST_F(ReferencedRep, OnlyHttpHttpsAndFtpAreFetchedOnceUnderTheNetworkCheck)
{
    // The answer is ready for every path, so a fetch that should not happen would succeed and be
    // noticed, not fail quietly.
    FakeFetcher::answer = PNGOf(3, 2);
    struct Case {
        const char* path;
        bool fetched;
    };
    // The upper-case HTTPS row shows that the scheme is matched without regard to case. The last
    // two rows have to fail without a request, although the fake fetcher would have answered.
    for (Case c : { Case { "http://example.test/a.png", true },
             Case { "HTTPS://example.test/b.png", true }, Case { "ftp://example.test/c.png", true },
             Case { "file:///etc/passwd", false }, Case { "/no/such/file.png", false } }) {
        SCOPED_TRACE(c.path);
        FakeFetcher::asked.clear();
        OwnedRep rep = Referenced(c.path);
        uint32_t width = 0, height = 0;
        EXPECT_EQ(rep->GetGeometry(width, height), c.fetched);
        // The fetched bytes are kept: decoding fetches nothing more.
        EXPECT_EQ(Decode(rep.get()), c.fetched);
        // GetGeometry and Decode have both run by now, so a count of 1 means they shared a single
        // fetch.
        EXPECT_EQ(FakeFetcher::asked.size(), c.fetched ? 1u : 0u);
    }
    // A failed fetch is not tried again.
    FakeFetcher::asked.clear();
    FakeFetcher::answer.clear();
    OwnedRep failing = Referenced("http://example.test/gone.png");
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(failing->GetGeometry(width, height));
    EXPECT_FALSE(Decode(failing.get()));
    // Size and decode both failed but led to one request only: the rep remembers the failure.
    EXPECT_EQ(FakeFetcher::asked.size(), 1u);
    // Without network access nothing is fetched.
    FakeFetcher::asked.clear();
    FakeFetcher::answer = PNGOf(3, 2);
    // The answer is set again first, so the failure below can only come from the restriction and
    // not from a fetch without data.
    QVSecurityRestrict(1u << kQVSecurityNetwork);
    OwnedRep denied = Referenced("http://example.test/a.png");
    EXPECT_FALSE(denied->GetGeometry(width, height));
    EXPECT_TRUE(FakeFetcher::asked.empty());
}

TEST_F(ReferencedRep, APathFindsTheCachedRepOfItsKey)
{
    OwnedRep first = Referenced("http://example.test/shared.png");
    QVImageRep* again = nullptr;
    ASSERT_TRUE(QVImageRepCreateWithPath(QVSTR("http://example.test/shared.png"), again));
    OwnedRep second(again);
    // Both OwnedReps now hold the same rep and each will release it once, so a cache hit has to
    // hand out a reference of its own.
    EXPECT_EQ(second.get(), first.get());
    // Keys compare exactly.
    ASSERT_TRUE(QVImageRepCreateWithPath(QVSTR("http://example.test/SHARED.png"), again));
    OwnedRep third(again);
    EXPECT_NE(third.get(), first.get());
}

TEST(QVImagePath, KindsAndJoins)
{
    struct Kind {
        const char* path;
        bool url, absolute, folder;
    };
    for (Kind k :
        { Kind { "http://a/b", true, false, false }, Kind { "FTP://a", true, false, false },
            Kind { "file://a", false, false, false }, Kind { "/a/b/", false, true, true },
            Kind { "c:", false, true, true }, Kind { "c:x", false, true, false },
            Kind { "a/b", false, false, false }, Kind { "", false, false, false } }) {
        SCOPED_TRACE(k.path);
        QVStringRef path = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(k.path, &path));
        EXPECT_EQ(QVImagePathIsUrl(path), k.url);
        EXPECT_EQ(QVImagePathIsAbsolute(path), k.absolute);
        EXPECT_EQ(QVImagePathIsFolder(path), k.folder);
        QVValueRelease(path);
    }
    struct Join {
        const char* folder;
        const char* path;
        const char* joined;
    };
    // Exactly one slash ends up between the parts: "/res/" and "//a.png" give "/res/a.png",
    // however many slashes met. When either part is empty no slash is added, so "/res" with ""
    // stays "/res".
    for (Join j : { Join { "/res", "a.png", "/res/a.png" }, Join { "/res/", "a.png", "/res/a.png" },
             Join { "/res", "//a.png", "/res/a.png" }, Join { "/res/", "//a.png", "/res/a.png" },
             Join { "", "a.png", "a.png" }, Join { "/res", "", "/res" } }) {
        SCOPED_TRACE(std::string(j.folder) + " + " + j.path);
        QVStringRef folder = nullptr, path = nullptr, joined = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(j.folder, &folder));
        ASSERT_TRUE(QVStringCreateWithCString(j.path, &path));
        ASSERT_TRUE(QVImagePathJoin(folder, path, joined));
        EXPECT_EQ(TextOf(joined), j.joined);
        QVValueRelease(folder);
        QVValueRelease(path);
        QVValueRelease(joined);
    }
}

} // namespace

namespace {

// Four frames, each a 1 x 1 picture.
class FourFrames : public QVImageRep {
public:
    // The animation only needs the number of frames, so this rep never has a picture to lend.
    bool LockFrame(uint32_t, float, QVImageFrame&) override { return false; }
    void UnlockFrame(uint32_t, QVImageFrame&) override { }
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override
    {
        r_width = r_height = 1;
        return true;
    }
    uint32_t GetFrameCount() override { return 4; }
};

// The frame shown before the first advance is recorded too, so the result has steps + 1 entries;
// callers pass one less than the number of frames they expect.
std::vector<int> FramesShown(QVImage& image, int steps)
{
    std::vector<int> frames = { image.GetCurrentFrame() };
    for (int step = 0; step < steps; step++) {
        image.AdvanceFrame();
        frames.push_back(image.GetCurrentFrame());
    }
    return frames;
}

TEST(QVImageAnimation, FramesRunForwardsOrBackAndForthUntilTheRepeatsEnd)
{
    struct Case {
        const char* name;
        bool palindrome;
        int16_t repeat;
        std::vector<int> frames;
    };
    // A repeat count of -1 runs without end and 0 never leaves frame 0. A finished run stays on
    // the last frame instead of going back: "twice" ends 3, 3. A palindrome turns without showing
    // its end frames twice (2, 3, 2 and 1, 0, 1), and a single repeat of it stops at 3, before the
    // way back.
    const Case cases[] = {
        { "for ever", false, -1, { 0, 1, 2, 3, 0, 1, 2, 3, 0 } },
        { "palindrome", true, -1, { 0, 1, 2, 3, 2, 1, 0, 1, 2 } },
        { "palindrome once", true, 1, { 0, 1, 2, 3, 3, 3 } },
        { "twice", false, 2, { 0, 1, 2, 3, 0, 1, 2, 3, 3 } },
        { "never", false, 0, { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVImage image;
        image.SetRectValue({ 0, 0, 1, 1 });
        QVImageRep* rep = new FourFrames;
        image.SetRep(rep);
        // Gives up the reference that came with new. The image goes on using the rep, so SetRep
        // must have taken a reference of its own.
        rep->Release();
        // The palindrome bit is added to the flags the image already has, so its other settings
        // stay as they were.
        image.SetFlagsValue(
            c.palindrome ? image.GetFlags() | kQVImageFlagPalindrome : image.GetFlags());
        image.SetRepeatCountValue(c.repeat);
        EXPECT_EQ(FramesShown(image, int(c.frames.size()) - 1), c.frames);
    }
    // A single frame never moves.
    QVImage still;
    OwnedRep one = EncodedRep(PNGOf(2, 2));
    still.SetRep(one.get());
    still.SetRepeatCountValue(-1);
    EXPECT_EQ(FramesShown(still, 3), (std::vector<int> { 0, 0, 0, 0 }));
}

// Each pixel format's channels, and the colour a pixel gives.
TEST(QVPixels, EachFormatNamesItsChannelsByteByByte)
{
    // The four bytes of 0x11223344 all differ, so any two swapped channels would show. A format's
    // name lists its channels from the high byte down: in BGRA blue is 0x11 and alpha 0x44. The
    // unknown format 4 gives zero for every channel.
    const struct {
        uint32_t format;
        QVPixelChannels channels;
    } rows[] = {
        { kQVImagePixelFormatARGB, { 0x11, 0x22, 0x33, 0x44 } },
        { kQVImagePixelFormatABGR, { 0x11, 0x44, 0x33, 0x22 } },
        { kQVImagePixelFormatRGBA, { 0x44, 0x11, 0x22, 0x33 } },
        { kQVImagePixelFormatBGRA, { 0x44, 0x33, 0x22, 0x11 } },
        { 4, { 0, 0, 0, 0 } },
    };
    for (const auto& row : rows) {
        const QVPixelChannels channels = QVPixelDecode(0x11223344u, row.format);
        EXPECT_EQ(channels.alpha, row.channels.alpha) << row.format;
        EXPECT_EQ(channels.red, row.channels.red) << row.format;
        EXPECT_EQ(channels.green, row.channels.green) << row.format;
        EXPECT_EQ(channels.blue, row.channels.blue) << row.format;
    }
    // In BGRA order the word reads blue 0xFF, green 0x80, red 0x00, alpha 0xFF. Each byte is
    // repeated to fill 16 bits, so 0x80 becomes 0x8080 and 0xFF reaches the full 0xFFFF.
    const QVColor color = QVColorFromPixel(0xFF8000FFu, kQVImagePixelFormatBGRA);
    EXPECT_EQ(color.red, 0x0000);
    EXPECT_EQ(color.green, 0x8080);
    EXPECT_EQ(color.blue, 0xFFFF);
}

// Three pixels of data for a 2 x 2 rep: the fourth is 0x01000000; a fifth
// would be ignored.
TEST(QVPixels, APixelsRepFillsWhatItsDataLacks)
{
    // A 2 x 2 rep needs four words: 3 leaves the last pixel without data, and 5 brings one word
    // too many.
    for (uint32_t count : { 3u, 5u }) {
        // Opaque blue, green, red and black as BGRA words.
        std::vector<uint32_t> words
            = { 0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0x000000FFu, 0xFFFFFFFFu };
        words.resize(count);
        QVDataRef data = nullptr;
        ASSERT_TRUE(QVDataCreateWithBytes(
            reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), &data));
        QVImageRep* made = nullptr;
        ASSERT_TRUE(QVImageRepCreateWithPixels(data, 2, 2, kQVImagePixelFormatBGRA, false, made));
        QVValueRelease(data);
        OwnedRep rep(made);
        EXPECT_EQ(rep->GetType(), kQVImageRepTypePixels);
        EXPECT_EQ(rep->GetDataCompression(), 0u);
        QVImage image;
        // The rectangle has the size of the rep, so the copied pixels can be compared one for one
        // with the words above.
        image.SetRectValue({ 0, 0, 2, 2 });
        image.SetRep(rep.get());
        QVImageBitmap* bitmap = nullptr;
        ASSERT_TRUE(image.CopyBitmap(bitmap));
        // BGRA words read as integers: blue in the high byte, alpha low.
        EXPECT_EQ(PixelsOf(bitmap)[0], 0xFF0000FFu);
        EXPECT_EQ(PixelsOf(bitmap)[1], 0xFF00FF00u);
        EXPECT_EQ(PixelsOf(bitmap)[2], 0xFFFF0000u);
        // With five words the fourth is the opaque black from the data. With three, the filler has
        // alpha 1 and no colour, which tells it apart from real black.
        EXPECT_EQ(PixelsOf(bitmap)[3], count == 3 ? 0x01000000u : 0xFF000000u);
        // CopyBitmap hands the bitmap over to the caller, so it has to be destroyed on each pass
        // of the loop.
        QVImageBitmapDestroy(bitmap);
    }
    QVImageRep* none = nullptr;
    // A width of 0 with no data is refused, so there is no rep to release afterwards.
    EXPECT_FALSE(QVImageRepCreateWithPixels(nullptr, 0, 2, 0, false, none));
}

} // namespace
