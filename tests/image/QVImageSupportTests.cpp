// The image control's support operations: the objects that show an image
// and how they are told, the transform of a turned picture and the rectangle
// it takes, crops (by script and by a resize that keeps the picture's size),
// patterns and their filters, the colour table test and PNG data.

#include "EngineTestSupport.h"
#include "ImagingTestSupport.h"

#include "QVImage.h"
#include "QVImageCompression.h"
#include "QVImageReps.h"
#include "QVImages.h"
#include "QVPattern.h"
#include "QVStackDrawingState.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVGraphicsContext.h"
#include "QVScreen.h"

#include "QVData.h"
#include "QVName.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A control that shows an image and answers as it is told.
class Dependant : public TestControl {
public:
    bool ImageChanged(QVObject* image, bool deleting) override
    {
        calls += 1;
        last_image = image;
        last_deleting = deleting;
        return answer;
    }
    int calls = 0;
    QVObject* last_image = nullptr;
    bool last_deleting = false;
    bool answer = true;
};

// An image whose picture is the pixels, compressed as a stack keeps them,
// its rectangle at (10, 20) and the picture's size.
std::unique_ptr<QVImage> ImageOfPixels(
    uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    auto image = std::make_unique<QVImage>();
    image->SetRectValue({ 10, 20, uint16_t(width), uint16_t(height) });
    OwnedBitmap bitmap = MakeBitmap(width, height, pixels);
    EXPECT_TRUE(image->SetRepFromBitmap(bitmap.get()));
    return image;
}

std::vector<uint32_t> PixelsOfImage(QVImage& image)
{
    QVImageBitmap* bitmap = nullptr;
    EXPECT_TRUE(image.CopyBitmap(bitmap));
    if (bitmap == nullptr) return {};
    std::vector<uint32_t> pixels = PixelsOf(bitmap);
    QVImageBitmapDestroy(bitmap);
    return pixels;
}

// An image whose resize edges a test sets, as the pointer tool does.
class ResizedImage : public QVImage {
public:
    void SetEdges(uint32_t edges)
    {
        m_stateFlags = (m_stateFlags & ~uint32_t(kQVControlStateResizing)) | edges;
    }
};

constexpr uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, K = 0xFF000000u, T = 0;

} // namespace

TEST(QVImageDependants, AddingMovesToTheFrontAndKeepsOneNode)
{
    QVImage image;
    Dependant first, second;
    image.AddDependant(&first);
    image.AddDependant(&second);
    image.AddDependant(&first);
    image.AddDependant(&first);
    ASSERT_EQ(image.GetDependantCount(), 2u);
    EXPECT_EQ(image.GetDependant(0), &first);
    EXPECT_EQ(image.GetDependant(1), &second);
    image.NotifyDependants(true);
}

TEST(QVImageDependants, AFalseAnswerOrGoingAwayDropsTheNode)
{
    QVImage image;
    Dependant keeps, drops;
    drops.answer = false;
    image.AddDependant(&keeps);
    image.AddDependant(&drops);
    image.NotifyDependants(false);
    EXPECT_EQ(drops.calls, 1);
    EXPECT_EQ(keeps.calls, 1);
    EXPECT_EQ(keeps.last_image, &image);
    EXPECT_FALSE(keeps.last_deleting);
    ASSERT_EQ(image.GetDependantCount(), 1u);
    EXPECT_EQ(image.GetDependant(0), &keeps);
    // The one that answered false is not told again.
    image.NotifyDependants(false);
    EXPECT_EQ(drops.calls, 1);
    EXPECT_EQ(keeps.calls, 2);
    // Going away empties the list whatever the answers.
    image.NotifyDependants(true);
    EXPECT_TRUE(keeps.last_deleting);
    EXPECT_EQ(image.GetDependantCount(), 0u);
}

TEST(QVImageDependants, AnObjectThatIsGoneDropsOutUntold)
{
    auto* stack = new QVStack;
    auto* gone = new Dependant;
    gone->SetParent(stack);
    Dependant live;
    {
        QVImage image;
        image.AddDependant(&live);
        image.AddDependant(gone);
        Destroy(gone);
        // The walk meets the gone one before it finds the live one.
        image.AddDependant(&live);
        EXPECT_EQ(image.GetDependantCount(), 1u);
        EXPECT_EQ(image.GetDependant(0), &live);
    }
    // The image going away tells the live one with the flag set.
    EXPECT_EQ(live.calls, 1);
    EXPECT_TRUE(live.last_deleting);
    Destroy(stack);
}

TEST(QVImageDependants, PictureAndFrameChangesTellThem)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, G });
    Dependant user;
    image->AddDependant(&user);
    OwnedBitmap other = MakeBitmap(1, 1, { B });
    ASSERT_TRUE(image->SetRepFromBitmap(other.get()));
    EXPECT_EQ(user.calls, 1);
    image->NotifyDependants(true);
}

TEST(QVImageSupport, FilterForQuality)
{
    const struct {
        uint32_t quality;
        uint32_t filter;
    } rows[] = { { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 200, 0 } };
    for (const auto& row : rows)
        EXPECT_EQ(QVImageFilterForQuality(row.quality), row.filter) << row.quality;
}

// The rectangle a turn, a flip or a locked location leaves and the
// transform's validity.
TEST(QVImageRotation, TheRectangleTakesTheTurnedSizeAboutItsCentre)
{
    const struct {
        uint16_t angle;
        uint32_t natural_width, natural_height;
        QVRectangle before;
        bool locked;
        QVRectangle after;
        bool valid;
    } rows[] = {
        // No turn: back to the natural size, an odd side going even moving
        // its start one more pixel on.
        { 0, 4, 2, { 0, 0, 5, 2 }, false, { 1, 0, 4, 2 }, false },
        { 0, 4, 4, { 10, 10, 4, 4 }, false, { 10, 10, 4, 4 }, false },
        // Quarter turns swap the sides exactly.
        { 90, 40, 20, { 0, 0, 40, 20 }, false, { 10, -10, 20, 40 }, true },
        { 180, 40, 20, { 0, 0, 40, 20 }, false, { 0, 0, 40, 20 }, true },
        // A locked rectangle keeps its place and size and is still
        // transformed when its size is not the picture's.
        { 90, 40, 20, { 0, 0, 40, 20 }, true, { 0, 0, 40, 20 }, true },
        { 0, 40, 20, { 0, 0, 30, 30 }, true, { 0, 0, 30, 30 }, true },
    };
    for (const auto& row : rows) {
        std::unique_ptr<QVImage> image = ImageOfPixels(row.natural_width, row.natural_height,
            std::vector<uint32_t>(size_t(row.natural_width) * row.natural_height, R));
        image->SetRectValue(row.before);
        if (row.locked) image->ChangeFlag(true, kQVImageFlagLockLocation);
        image->ComputeRotationTransform(row.angle);
        const QVRectangle& rect = image->GetRect();
        EXPECT_EQ(rect.x, row.after.x) << row.angle;
        EXPECT_EQ(rect.y, row.after.y) << row.angle;
        EXPECT_EQ(rect.width, row.after.width) << row.angle;
        EXPECT_EQ(rect.height, row.after.height) << row.angle;
        EXPECT_EQ(image->IsTransformValid(), row.valid) << row.angle;
    }
}

// A quarter turn maps the picture's corners onto the turned rectangle,
// counter-clockwise: the top-right corner goes to the top-left.
TEST(QVImageRotation, AQuarterTurnTurnsThePixelsCounterClockwise)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, G });
    image->SetAngleValue(90);
    image->UpdateTransform();
    EXPECT_EQ(image->GetRect().width, 1);
    EXPECT_EQ(image->GetRect().height, 2);
    EXPECT_EQ(PixelsOfImage(*image), (std::vector<uint32_t> { G, R }));
}

TEST(QVImageCrop, ARectangleBeyondThePictureLeavesTheRestClear)
{
    // 2 x 2 at (10, 20), cropped to a 3 x 2 area one pixel to the right and
    // down.
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 2, { R, G, B, K });
    Dependant user;
    image->AddDependant(&user);
    const QVRectangle area { 11, 21, 3, 2 };
    image->Crop(&area);
    const QVRectangle& rect = image->GetRect();
    EXPECT_EQ(rect.x, 11);
    EXPECT_EQ(rect.y, 21);
    EXPECT_EQ(rect.width, 3);
    EXPECT_EQ(rect.height, 2);
    EXPECT_EQ(PixelsOfImage(*image), (std::vector<uint32_t> { K, T, T, T, T, T }));
    EXPECT_EQ(user.calls, 1);
    // Above and to the left, the picture moves into the new area.
    const QVRectangle wider { 9, 20, 4, 3 };
    image->Crop(&wider);
    EXPECT_EQ(
        PixelsOfImage(*image), (std::vector<uint32_t> { T, T, T, T, T, T, K, T, T, T, T, T }));
    image->NotifyDependants(true);
}

TEST(QVImageCrop, AResizeKeepingThePictureCropsOrPadsIt)
{
    const struct {
        uint32_t edges;
        QVRectangle resized;
        QVRectangle shown;
        int32_t source_x;
        std::vector<uint32_t> pixels;
    } rows[] = {
        // Narrower from the right: the left columns stay.
        { kQVControlStateResizeRight, { 10, 20, 2, 1 }, { 10, 20, 2, 1 }, 0, { R, G } },
        // Narrower from the left: the picture stays against the right edge.
        { kQVControlStateResizeLeft, { 11, 20, 2, 1 }, { 11, 20, 2, 1 }, 1, { G, B } },
        // Wider from the left: padded on the left.
        { kQVControlStateResizeLeft, { 9, 20, 4, 1 }, { 10, 20, 3, 1 }, 0, { T, R, G, B } },
        // Wider from the right: padded on the right.
        { kQVControlStateResizeRight, { 10, 20, 4, 1 }, { 10, 20, 3, 1 }, 0, { R, G, B, T } },
    };
    for (const auto& row : rows) {
        auto image = std::make_unique<ResizedImage>();
        image->SetRectValue({ 10, 20, 3, 1 });
        OwnedBitmap bitmap = MakeBitmap(3, 1, { R, G, B });
        ASSERT_TRUE(image->SetRepFromBitmap(bitmap.get()));
        image->SetHotSpot(1, 1);
        image->BeginNaturalResize();
        image->SetEdges(row.edges);
        image->SetRectValue(row.resized);
        QVRectangle shown;
        int32_t sx = -1, sy = -1;
        image->ComputeResizeCrop(shown, sx, sy);
        EXPECT_EQ(shown.x, row.shown.x);
        EXPECT_EQ(shown.width, row.shown.width);
        EXPECT_EQ(sx, row.source_x);
        EXPECT_EQ(sy, 0);
        image->Crop(nullptr);
        image->EndNaturalResize();
        image->SetEdges(0);
        EXPECT_EQ(image->GetRect().x, row.resized.x);
        EXPECT_EQ(image->GetRect().width, row.resized.width);
        EXPECT_EQ(PixelsOfImage(*image), row.pixels);
        // The hot spot at the old picture's centre moves to the new one's.
        EXPECT_EQ(image->GetHotSpotX(), row.resized.width / 2);
    }
}

TEST(QVImagePatterns, WithoutAPictureTheyAreClearAtTheImageSize)
{
    QVImage image;
    image.SetRectValue({ 0, 0, 5, 3 });
    image.SetResizeQualityValue(kQVImageQualityBest);
    QVPattern* pattern = nullptr;
    ASSERT_TRUE(image.MakePattern(pattern));
    uint32_t width = 0, height = 0, filter = 0;
    ASSERT_TRUE(QVPatternGetBounds(pattern, width, height));
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    ASSERT_TRUE(QVPatternGetFilter(pattern, filter));
    EXPECT_EQ(filter, 3u);
    QVGRaster raster;
    ASSERT_TRUE(QVGImageGetRaster(pattern->image, raster));
    for (uint32_t y = 0; y < raster.height; y++)
        for (uint32_t x = 0; x < raster.width; x++)
            EXPECT_EQ(static_cast<const uint32_t*>(raster.pixels)[y * raster.stride / 4 + x], 0u);
    QVPatternRelease(pattern);
}

TEST(QVImagePatterns, WithAPictureTheyDrawItsRepThroughTheImageTransform)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 2, { R, G, B, K });
    image->SetRectValue({ 10, 20, 4, 2 });
    image->SetResizeQualityValue(kQVImageQualityGood);
    QVPattern* pattern = nullptr;
    ASSERT_TRUE(image->MakePattern(pattern));
    EXPECT_EQ(QVPatternGetImageRep(pattern), image->GetRep());
    const QVGAffineTransform t = QVPatternGetTransform(pattern);
    EXPECT_FLOAT_EQ(t.a, 2.0f);
    EXPECT_FLOAT_EQ(t.d, 1.0f);
    uint32_t filter = 0;
    ASSERT_TRUE(QVPatternGetFilter(pattern, filter));
    EXPECT_EQ(filter, 2u);
    QVPatternRelease(pattern);
}

TEST(QVImageSupport, PNGDataDecodesToTheBitmap)
{
    OwnedBitmap bitmap = MakeBitmap(3, 1, { R, 0xFF102030u, T });
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVImageBitmapEncodePNGData(bitmap.get(), data));
    QVImage image;
    ASSERT_TRUE(image.SetText(QVDataGetBytePtr(data), QVDataGetLength(data)));
    EXPECT_EQ(image.GetStoredSize(), QVDataGetLength(data));
    // Straight pixels are the file's own: the clear pixel has the colour
    // the file's palette gives it.
    EXPECT_EQ(PixelsOfImage(image), (std::vector<uint32_t> { R, 0xFF102030u, 0x00FFFFFFu }));
    QVValueRelease(data);

    uint8_t* copy = nullptr;
    const uint8_t bytes[] = { 1, 2, 3 };
    ASSERT_TRUE(QVImageCopyBytes(bytes, 3, copy));
    EXPECT_EQ(copy[2], 3);
    QVMemoryDeallocate(copy);
}

namespace {

// Four 1 x 1 frames shown 10, 20, 30 and 40 milliseconds.
class TimedFrames : public QVImageRep {
public:
    bool LockFrame(uint32_t, float, QVImageFrame&) override { return false; }
    void UnlockFrame(uint32_t, QVImageFrame&) override { }
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override
    {
        r_width = r_height = 1;
        return true;
    }
    uint32_t GetFrameCount() override { return 4; }
    uint32_t GetFrameDuration(uint32_t index) override { return 10 * (index + 1); }
};

// The due time of the image's "internal" timer, or -1 without one.
double TimerDue(QVImage& image)
{
    const QVPendingMessageList& list = QVScreenGet()->GetPendingMessages();
    for (uint32_t index = 0; index < list.GetCount(); index++)
        if (list[index].object.GetObject() == &image && list[index].id == 0)
            return list[index].due_time;
    return -1;
}

} // namespace

// The screen's pending messages, on the test clock from 100 seconds.
class QVImageAnimationTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ownsScreen = g_screen == nullptr;
        if (m_ownsScreen) g_screen = QVScreenCreate();
        QVScreenSetTestClock(100.0);
    }
    void TearDown() override
    {
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }

private:
    bool m_ownsScreen = false;
};

// A palindrome shown once: the first draw queues the first frame's
// duration, each "internal" the next frame's, and the run ends on the frame
// where its pass ends, queueing nothing more.
TEST_F(QVImageAnimationTimer, EachFrameIsQueuedAfterItsDurationUntilTheRepeatsEnd)
{
    {
        QVImage image;
        image.SetRectValue({ 0, 0, 1, 1 });
        QVImageRep* rep = new TimedFrames;
        image.SetRep(rep);
        rep->Release();
        image.SetFlagsValue(image.GetFlags() | kQVImageFlagPalindrome | kQVImageFlagRepeatCount
            | kQVObjectFlagVisible);
        image.SetRepeatCountValue(1);
        image.ArmAnimation();
        EXPECT_TRUE(image.IsAnimationArmed());
        std::vector<uint32_t> pixels(1, 0xFFFFFFFFu);
        std::unique_ptr<QVGraphicsContext> context(
            QVGraphicsContext::CreateWithPixels(1, 1, 4, pixels.data(), kQVGHasAlpha));
        image.Draw(*context, { 0, 0, 1, 1 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_FALSE(image.IsAnimationArmed());
        EXPECT_DOUBLE_EQ(TimerDue(image), 100.010);
        std::vector<int> frames;
        std::vector<double> dues;
        for (int step = 0; step < 6; step++) {
            image.Timer(QVNAME("internal"), nullptr);
            frames.push_back(image.GetCurrentFrame());
            dues.push_back(TimerDue(image));
        }
        EXPECT_EQ(frames, (std::vector<int> { 1, 2, 3, 3, 3, 3 }));
        EXPECT_DOUBLE_EQ(dues[0], 100.020);
        EXPECT_DOUBLE_EQ(dues[2], 100.040);
        QVScreenGet()->CancelMessageObject(&image, nullptr, nullptr);
        EXPECT_EQ(TimerDue(image), -1);
    }
}

// The first use of a rep of several frames arms the animation with its
// repeats renewed (a single frame is not armed); ending a use cancels the
// pending frame timer, and a running animation is queued again from its
// current frame rather than stopping.
TEST_F(QVImageAnimationTimer, TheFirstUseArmsAndEndingAUseKeepsTheAnimationGoing)
{
    {
        QVImage image;
        image.SetRectValue({ 0, 0, 1, 1 });
        QVImageRep* rep = new TimedFrames;
        image.SetRep(rep);
        rep->Release();
        image.SetFlagsValue(image.GetFlags() | kQVObjectFlagVisible);
        image.SetRepeatCountValue(3);
        // A pass played uses a repeat up.
        for (int step = 0; step < 4; step++)
            image.AdvanceFrame();
        ASSERT_EQ(image.GetRepeatsLeft(), 2);
        image.AdvanceFrame();
        ASSERT_EQ(image.GetCurrentFrame(), 1);
        EXPECT_FALSE(image.IsAnimationArmed());
        image.FitToRep();
        EXPECT_TRUE(image.IsAnimationArmed());
        EXPECT_EQ(image.GetRepeatsLeft(), 3);
        std::vector<uint32_t> pixels(1, 0xFFFFFFFFu);
        std::unique_ptr<QVGraphicsContext> context(
            QVGraphicsContext::CreateWithPixels(1, 1, 4, pixels.data(), kQVGHasAlpha));
        image.Draw(*context, { 0, 0, 1, 1 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_DOUBLE_EQ(TimerDue(image), 100.020);
        QVScreenSetTestClock(100.5);
        image.EndRepUpdate();
        EXPECT_EQ(image.GetRepUseCount(), 0u);
        EXPECT_TRUE(image.IsAnimationTimerQueued());
        EXPECT_DOUBLE_EQ(TimerDue(image), 100.520);
        QVScreenGet()->CancelMessageObject(&image, nullptr, nullptr);
    }
    std::unique_ptr<QVImage> still = ImageOfPixels(1, 1, { R });
    still->FitToRep();
    EXPECT_FALSE(still->IsAnimationArmed());
}

// Hiding an unbuffered image ends its use of the rep (a buffered one keeps
// it); showing an image of several frames queues its current frame.
TEST_F(QVImageAnimationTimer, ShowingQueuesTheFrameAndHidingEndsAnUnbufferedUse)
{
    QVExecContext exec;
    for (bool buffered : { false, true }) {
        SCOPED_TRACE(buffered ? "alwaysBuffer" : "unbuffered");
        QVImage image;
        image.SetRectValue({ 0, 0, 1, 1 });
        QVImageRep* rep = new TimedFrames;
        image.SetRep(rep);
        rep->Release();
        image.SetFlagsValue(image.GetFlags() | kQVObjectFlagVisible
            | (buffered ? uint32_t(kQVImageFlagAlwaysBuffer) : 0u));
        image.FitToRep();
        image.SetVisible(exec, 0, false);
        EXPECT_EQ(image.GetRepUseCount(), buffered ? 1u : 0u);
        EXPECT_EQ(TimerDue(image), -1);
        image.SetVisible(exec, 0, true);
        EXPECT_DOUBLE_EQ(TimerDue(image), 100.010);
        QVScreenGet()->CancelMessageObject(&image, nullptr, nullptr);
    }
}

// A point on a clear pixel misses the image, also where a flip put it; a
// larger rectangle touches it anywhere.
TEST(QVImageHitTest, APointTouchesOnlyPixelsThatAreNotClear)
{
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, T });
    EXPECT_TRUE(image->ShapeTouches({ 10, 20, 1, 1 }));
    EXPECT_FALSE(image->ShapeTouches({ 11, 20, 1, 1 }));
    EXPECT_TRUE(image->ShapeTouches({ 10, 20, 2, 1 }));
    image->SetFlipsValue(kQVImageFlipHorizontal);
    image->UpdateTransform();
    EXPECT_FALSE(image->ShapeTouches({ 10, 20, 1, 1 }));
    EXPECT_TRUE(image->ShapeTouches({ 11, 20, 1, 1 }));
    // Scaled up, the clear half stays clear.
    image->SetFlipsValue(0);
    image->SetRectValue({ 10, 20, 4, 2 });
    image->UpdateTransform();
    EXPECT_TRUE(image->ShapeTouches({ 11, 21, 1, 1 }));
    EXPECT_FALSE(image->ShapeTouches({ 12, 20, 1, 1 }));
}

// A window's mask is its shape image's alpha at the size asked for.
TEST(QVImageWindowMask, TheMaskIsTheAlphaAtTheWindowsSize)
{
    QVImagesInstall();
    QVStackWindowMaskMaker maker = QVStackGetWindowMaskMaker();
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<QVImage> image = ImageOfPixels(2, 1, { R, T });
    QVGImage* mask = maker(*image, 4, 2);
    ASSERT_NE(mask, nullptr);
    QVGRaster raster;
    ASSERT_TRUE(QVGImageGetRaster(mask, raster));
    EXPECT_EQ(raster.width, 4u);
    EXPECT_EQ(raster.height, 2u);
    const auto* row = static_cast<const uint32_t*>(raster.pixels);
    EXPECT_EQ(row[1] >> 24, 0xFFu);
    EXPECT_EQ(row[2] >> 24, 0u);
    QVGImageRelease(mask);
    // Other objects give none.
    TestControl button;
    EXPECT_EQ(maker(button, 4, 2), nullptr);
}
