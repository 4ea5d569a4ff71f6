// Tests of pattern records, their image locking and the pattern cache.

#include "EngineTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVImage.h"
#include "QVImageRep.h"
#include "QVPattern.h"
#include "QVStackList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<uint32_t> Pixels(uint32_t count, uint32_t value)
{
    return std::vector<uint32_t>(count, value);
}

// The raster only points at the vector's storage, so the vector must stay alive and must not be
// resized while the raster is in use. The stride is in bytes: a width of 4 gives 16.
QVGRaster RasterOf(std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
}

// Supplies a 4 x 4 picture at whatever scale it is asked for.
class TestRep : public QVImageRep {
public:
    TestRep()
    {
        std::vector<uint32_t> pixels = Pixels(16, 0xFF00FF00);
        QVGImageCreateWithRaster(RasterOf(pixels, 4, 4), m_image);
    }
    // Hands out the one image made in the constructor and reports the scale asked for as both the
    // x and the y scale of the frame. The representation keeps its reference to the image, and the
    // two counters let a test check that each lock is paired with an unlock.
    bool LockFrame(uint32_t, float scale, QVImageFrame& r_frame) override
    {
        locks += 1;
        r_frame = { m_image, scale, scale };
        return true;
    }
    void UnlockFrame(uint32_t, QVImageFrame&) override { unlocks += 1; }
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override
    {
        r_width = 4;
        r_height = 4;
        return true;
    }
    int locks = 0;
    int unlocks = 0;

protected:
    // Being protected, the destructor cannot be reached by a delete in a test, so the object is
    // made with new and let go through Release.
    ~TestRep() override { QVGImageRelease(m_image); }

private:
    QVGImage* m_image = nullptr;
};

} // namespace

TEST(QVPattern, RasterPatternBoundsAndAlpha)
{
    std::vector<uint32_t> pixels = Pixels(16, 0xFFFFFFFF);
    QVPattern* pattern;
    // The bounds are the raster's size times the scale: 4 pixels at 2.0 give 8 units each way.
    ASSERT_TRUE(QVPatternCreateWithRaster(RasterOf(pixels, 4, 4), 2.0f, 1, pattern));
    uint32_t width, height;
    ASSERT_TRUE(QVPatternGetBounds(pattern, width, height));
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 8u);
    EXPECT_FALSE(QVPatternHasPartialAlpha(pattern));
    uint32_t filter;
    EXPECT_TRUE(QVPatternGetFilter(pattern, filter));
    EXPECT_EQ(filter, 1u);
    // A null pattern is accepted by these calls: the filter query answers false and the transform
    // has an a of 1.
    EXPECT_FALSE(QVPatternGetFilter(nullptr, filter));
    EXPECT_EQ(QVPatternGetTransform(nullptr).a, 1.0f);
    // Retain answers the pattern it was given, so there are now two references, one from the
    // creation and one from here, and two releases have to follow.
    EXPECT_EQ(QVPatternRetain(pattern), pattern);
    QVPatternRelease(pattern);
    QVPatternRelease(pattern);
    QVPatternRelease(nullptr);

    // One translucent pixel among sixteen is enough to change the answer. The value is
    // premultiplied, so no channel exceeds the alpha of 0x80, and it is written before the second
    // pattern is made from the raster.
    pixels[3] = 0x80808080;
    ASSERT_TRUE(QVPatternCreateWithRaster(RasterOf(pixels, 4, 4), 1.0f, 0, pattern));
    EXPECT_TRUE(QVPatternHasPartialAlpha(pattern));
    QVPatternRelease(pattern);
}

TEST(QVPattern, RotatedPatternReusesItsCachedImageAtTheSameScale)
{
    auto* rep = new TestRep;
    QVPattern* pattern;
    // The matrix (0, 1, -1, 0) is a quarter turn. With a turn the pattern keeps an image of its
    // own for the scale it was last locked at, which is what the rest of this test watches.
    ASSERT_TRUE(QVPatternCreateWithImageRep(rep, 0, 1, -1, 0, 0, 0, 0, pattern));
    rep->Release(); // the pattern holds it now
    QVGAffineTransform device = QVGAffineTransformMakeScale(2, 2);
    QVGImage* first;
    QVGImage* second;
    QVGAffineTransform transform;
    ASSERT_TRUE(QVPatternLockImage(pattern, device, first, transform));
    QVPatternUnlockImage(pattern, first);
    ASSERT_TRUE(QVPatternLockImage(pattern, device, second, transform));
    EXPECT_EQ(first, second);
    QVPatternUnlockImage(pattern, second);
    // Two locks of the pattern locked the representation's frame twice although the image was the
    // same both times: the cache saves making the turned image, not locking the frame. Both frames
    // have been unlocked as well.
    EXPECT_EQ(rep->locks, 2);
    EXPECT_EQ(rep->unlocks, 2);
    QVGImage* rescaled;
    ASSERT_TRUE(
        QVPatternLockImage(pattern, QVGAffineTransformMakeScale(3, 3), rescaled, transform));
    // A lock at another device scale moves the cache on to that scale, here from 2 to 3.
    EXPECT_EQ(pattern->cached_x_scale, 3.0f);
    QVPatternUnlockImage(pattern, rescaled);
    uint32_t width, height;
    ASSERT_TRUE(QVPatternGetBounds(pattern, width, height));
    // The bounds come from the representation's 4 x 4 geometry and do not follow the device scale
    // of the last lock.
    EXPECT_EQ(width, 4u);
    QVPatternRelease(pattern);
}

// The frame's pixels are scaled back first and then placed by the pattern's
// transform, so its offset stays in pattern units.
TEST(QVPattern, UnrotatedRepresentationAnswersTheFrame)
{
    struct Offset {
        float x, y;
    } offsets[] = { { 0, 0 }, { 5, 3 } };
    for (const Offset& offset : offsets) {
        auto* rep = new TestRep;
        QVPattern* pattern;
        ASSERT_TRUE(QVPatternCreateWithImageRep(rep, 1, 0, 0, 1, offset.x, offset.y, 0, pattern));
        rep->Release();
        QVGImage* image;
        QVGAffineTransform transform;
        ASSERT_TRUE(QVPatternLockImage(pattern, QVGAffineTransformMakeScale(2, 2), image, transform));
        // Without a turn there is nothing to prepare, so the cache stays empty.
        EXPECT_EQ(pattern->cached_image, nullptr);
        // The frame came at scale 2, so a is 1/2 to bring its pixels back to pattern units. The
        // offset (5, 3) must come out unchanged; scaling after placing would give (2.5, 1.5).
        EXPECT_EQ(transform.a, 0.5f);
        EXPECT_EQ(transform.tx, offset.x);
        EXPECT_EQ(transform.ty, offset.y);
        QVPatternUnlockImage(pattern, image);
        QVPatternRelease(pattern);
    }
}

TEST(QVPatternCache, ObjectsUsingOneImageShareOnePattern)
{
    auto* stack = new QVStack;
    auto* image = new QVImage;
    image->SetParent(stack);
    image->SetIdValue(1100);
    image->AppendTo(stack->ControlsRing());
    std::vector<uint32_t> pixels = Pixels(4, 0xFF0000FF);
    ASSERT_TRUE(image->SetPixels(RasterOf(pixels, 2, 2)));

    // Makes a control with a single background slot that names an image by id. The control is not
    // put in the stack's ring; its parent is enough for the id to be looked up there. The slot's
    // pattern is filled in by Open and cleared by Close.
    auto make_user = [&](uint32_t pattern_id) {
        auto* user = new TestControl;
        user->SetParent(stack);
        uint32_t position;
        EXPECT_TRUE(user->AddPatternSlot(kQVColorSlotBackground, position));
        user->GetPatterns()[position].image_id = pattern_id;
        return user;
    };
    TestControl* first = make_user(1100);
    TestControl* second = make_user(1100);
    TestControl* lost = make_user(4242);
    // The cache is global, so the counts below are compared with the number of entries before
    // anything here is opened.
    uint32_t entries = g_patternCache.GetEntryCount();
    first->Open();
    second->Open();
    lost->Open();
    EXPECT_NE(first->GetPatterns()[0].pattern, nullptr);
    EXPECT_EQ(first->GetPatterns()[0].pattern, second->GetPatterns()[0].pattern);
    EXPECT_EQ(image->GetPatternsMade(), 1u);
    // An id that names no reachable image gives no pattern and no entry.
    EXPECT_EQ(lost->GetPatterns()[0].pattern, nullptr);
    EXPECT_EQ(g_patternCache.GetEntryCount(), entries + 1);

    // Closing one user clears only its own slot. The entry lives on while the second user holds
    // the pattern and goes when that one closes too.
    first->Close();
    EXPECT_EQ(first->GetPatterns()[0].pattern, nullptr);
    EXPECT_NE(second->GetPatterns()[0].pattern, nullptr);
    EXPECT_EQ(g_patternCache.GetEntryCount(), entries + 1);
    second->Close();
    EXPECT_EQ(g_patternCache.GetEntryCount(), entries);

    lost->Close();
    // The image leaves the ring before it is destroyed, and the stack goes last because the other
    // objects have it as their parent.
    image->RemoveFrom(stack->ControlsRing());
    for (QVObject* object : { static_cast<QVObject*>(first), static_cast<QVObject*>(second),
             static_cast<QVObject*>(lost), static_cast<QVObject*>(image) })
        Destroy(object);
    Destroy(stack);
}

// An image id that the object's own stack does not hold is looked up in the
// open stacks, front first; a stack that is not open is not searched.
TEST(QVPatternCache, ImagesOfOpenStacksResolveAfterTheOwnStack)
{
    auto* own = new QVStack;
    auto* other = new QVStack;
    auto* user = new TestControl;
    user->SetParent(own);
    auto add_image = [](QVStack* stack, uint32_t id) {
        auto* image = new QVImage;
        image->SetParent(stack);
        image->SetIdValue(id);
        image->AppendTo(stack->ControlsRing());
        return image;
    };
    QVImage* theirs = add_image(other, 1200);
    // Both stacks hold an image with id 1201, so the answer shows which of them is searched first.
    QVImage* shadowed = add_image(other, 1201);
    QVImage* mine = add_image(own, 1201);

    EXPECT_EQ(user->ResolveImageById(1200), nullptr) << "the other stack is not open";
    QVOpenStacks().Add(other);
    EXPECT_EQ(user->ResolveImageById(1200), theirs);
    EXPECT_EQ(user->ResolveImageById(1201), mine) << "the object's own stack comes first";
    EXPECT_EQ(user->ResolveImageById(4242), nullptr);
    // The list of open stacks is global. Taking the stack out checks that its images can no longer
    // be found, and also keeps the list from holding a stack that is destroyed below.
    QVOpenStacks().Remove(other);
    EXPECT_EQ(user->ResolveImageById(1200), nullptr);

    // Each image is taken from the ring of the stack it was added to, so the pairs must match the
    // add_image calls above.
    for (auto [stack, image] : { std::pair { other, theirs }, std::pair { other, shadowed },
             std::pair { own, mine } }) {
        image->RemoveFrom(stack->ControlsRing());
        Destroy(image);
    }
    Destroy(user);
    Destroy(own);
    Destroy(other);
}
