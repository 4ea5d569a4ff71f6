// The visual effects' steps: the composites each draws at a quarter of the
// duration, the durations, and sheets of frames of every kind and direction
// against golden pictures.

#include "QVVisualEffectSteps.h"

#include "GraphicsGolden.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Records each composite as text: "old|new (x,y,w,h) <- (x,y,w,h)" with the
// blend mode and opacity when they are not copy at 1.
class RecordingSurface final : public QVRedrawSurface {
public:
    // The two pointers serve only for telling the images apart by identity; this class never
    // reads, retains or releases them.
    RecordingSurface(const QVGImage* old_image, const QVGImage* new_image)
        : m_old(old_image)
        , m_new(new_image)
    {
    }
    // Both locks refuse, so CompositeImage is the one call through which a step can leave a trace
    // here. A step that drew through a context would show up as a missing entry in the record.
    bool LockContext(const QVGIntegerRectangle&, QVGContext*& r_context) override
    {
        r_context = nullptr;
        return false;
    }
    void UnlockContext(QVGContext*) override { }
    // The raster and its offset stay untouched, since the false return tells the caller not to use
    // them.
    bool LockRaster(const QVGIntegerRectangle&, QVGRaster&, QVGIntegerRectangle&) override
    {
        return false;
    }
    void UnlockRaster(const QVGIntegerRectangle&, const QVGRaster&) override { }
    // Returns true so that a step that stops at a failed composite still runs to its end and its
    // whole sequence is recorded.
    bool CompositeImage(const QVGRectangle& d, const QVGImage* image, const QVGRectangle& s,
        float opacity, QVGBlendMode mode) override
    {
        // Default stream formatting prints whole floats without a decimal point, so 75.0f is
        // recorded as "75". A fractional position would appear in the text and fail the
        // comparison.
        std::ostringstream text;
        text << (image == m_old  ? "old"
                : image == m_new ? "new"
                                 : "?")
             << " (" << d.x << "," << d.y << "," << d.width << "," << d.height << ") <- (" << s.x
             << "," << s.y << "," << s.width << "," << s.height << ")";
        // The mode is tested apart from the opacity: the dissolve's first composite has opacity 1
        // but another mode, and is recorded with "mode 2" alone.
        if (mode != kQVGBlendModeCopy) text << " mode " << uint32_t(mode);
        if (opacity != 1.0f) text << " opacity " << opacity;
        m_calls.push_back(text.str());
        return true;
    }
    // Joins the records in call order with "; " between them. With no composites the result is the
    // empty string, which is what the push towards the center expects.
    std::string Calls() const
    {
        std::string all;
        for (const auto& call : m_calls)
            all += (all.empty() ? "" : "; ") + call;
        return all;
    }

private:
    const QVGImage* m_old;
    const QVGImage* m_new;
    std::vector<std::string> m_calls;
};

// A picture of the size: a base colour with bands of a second colour, so
// that a moved or scaled picture looks different from one in place.
QVGImage* MakePicture(uint32_t width, uint32_t height, uint32_t base, uint32_t band)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    // Integer division cuts the picture into squares of 10 pixels, and every third diagonal of
    // squares takes the band colour. At (80, 40) the sum is 8 + 4 = 12, divisible by 3, so that
    // pixel is band; at (90, 40) it is 13, so base. The pattern repeats every 30 pixels along
    // either axis, so a shift by a multiple of 30 would not show inside the picture.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = ((x / 10 + y / 10) % 3 == 0) ? band : base;
    // The row stride is in bytes, four to a pixel: 800 for a picture 200 wide.
    QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    QVGImage* image = nullptr;
    QVGImageCreateWithRaster(raster, image);
    return image;
}

// Owns one reference to each picture and gives it up at the end of the scope. Both are 200 by 100,
// the size of the effect rectangles in these tests, so an effect that does not scale maps pixels
// one to one. They share neither base nor band colour, so any single opaque pixel tells which
// picture it came from.
struct Pictures {
    Pictures()
        : old_image(MakePicture(200, 100, 0xFFC02020, 0xFFF0E0A0))
        , new_image(MakePicture(200, 100, 0xFF2040C0, 0xFFA0F0E0))
    {
    }
    ~Pictures()
    {
        QVGImageRelease(old_image);
        QVGImageRelease(new_image);
    }
    QVGImage* old_image;
    QVGImage* new_image;
};

} // namespace

// The expected numbers follow from one quarter of 200 by 100. An opening barn door is 200 * 250 /
// 1000 = 50 wide and centred, so it starts at (200 - 50) / 2 = 75 in the picture and at 10 + 75 =
// 85 on the surface. Odd remainders round down: the iris is 25 high and starts at 75 / 2 = 37, and
// the centred shrink splits its free 25 rows into 12 above and 13 below.
TEST(QVVisualEffectSteps, EachStepsCompositesAtAQuarter)
{
    // The calls are listed in drawing order, which matters because a later composite covers an
    // earlier one. Some reach outside the rectangle: the checkerboard's square at y -44 with
    // height 32 ends at -12, above the top edge at 20. The step records it all the same and leaves
    // the cutting to the surface.
    struct Case {
        uint32_t kind;
        uint32_t direction;
        const char* calls;
    };
    // Over (10, 20, 200, 100) at 250 of 1000 milliseconds.
    const Case cases[] = {
        { kQVVisualEffectBarnDoor, kQVVisualEffectDirectionOpen,
            "old (10,20,200,100) <- (0,0,200,100); new (85,20,50,100) <- (75,0,50,100)" },
        { kQVVisualEffectBarnDoor, kQVVisualEffectDirectionClose,
            "new (10,20,200,100) <- (0,0,200,100); old (35,20,150,100) <- (25,0,150,100)" },
        { kQVVisualEffectCheckerboard, 0,
            "old (10,20,200,100) <- (0,0,200,100); new (10,20,64,32) <- (0,0,64,32); "
            "new (74,-44,64,32) <- (64,-64,64,32); new (74,84,64,32) <- (64,64,64,32); "
            "new (138,20,64,32) <- (128,0,64,32); new (202,-44,64,32) <- (192,-64,64,32); "
            "new (202,84,64,32) <- (192,64,64,32)" },
        { kQVVisualEffectDissolve, 0,
            "old (10,20,200,100) <- (0,0,200,100) mode 2; new (10,20,200,100) <- (0,0,200,100) "
            "mode 2 "
            "opacity 0.25" },
        { kQVVisualEffectIris, kQVVisualEffectDirectionOpen,
            "old (10,20,200,100) <- (0,0,200,100); new (85,57,50,25) <- (75,37,50,25)" },
        { kQVVisualEffectIris, kQVVisualEffectDirectionClose,
            "new (10,20,200,100) <- (0,0,200,100); old (35,32,150,75) <- (25,12,150,75)" },
        { kQVVisualEffectPush, kQVVisualEffectDirectionDown,
            "old (10,45,200,100) <- (0,0,200,100); new (10,-55,200,100) <- (0,0,200,100)" },
        { kQVVisualEffectPush, kQVVisualEffectDirectionLeft,
            "old (-40,20,200,100) <- (0,0,200,100); new (160,20,200,100) <- (0,0,200,100)" },
        { kQVVisualEffectPush, kQVVisualEffectDirectionCenter, "" },
        { kQVVisualEffectReveal, kQVVisualEffectDirectionUp,
            "old (10,-5,200,100) <- (0,0,200,100); new (10,95,200,25) <- (0,75,200,25)" },
        { kQVVisualEffectReveal, kQVVisualEffectDirectionRight,
            "old (60,20,200,100) <- (0,0,200,100); new (10,20,50,100) <- (0,0,50,100)" },
        { kQVVisualEffectScroll, kQVVisualEffectDirectionLeft,
            "old (10,20,200,100) <- (0,0,200,100); new (160,20,200,100) <- (0,0,200,100)" },
        { kQVVisualEffectScroll, kQVVisualEffectDirectionUp,
            "old (10,20,200,100) <- (0,0,200,100); new (10,95,200,100) <- (0,0,200,100)" },
        { kQVVisualEffectShrink, kQVVisualEffectDirectionCenter,
            "old (10,32,200,75) <- (0,0,200,100); new (10,20,200,12) <- (0,0,200,12); "
            "new (10,107,200,13) <- (0,87,200,13)" },
        { kQVVisualEffectShrink, kQVVisualEffectDirectionBottom,
            "old (10,45,200,75) <- (0,0,200,100); new (10,20,200,25) <- (0,0,200,25)" },
        { kQVVisualEffectShrink, kQVVisualEffectDirectionTop,
            "old (10,20,200,75) <- (0,0,200,100); new (10,95,200,25) <- (0,75,200,25)" },
        { kQVVisualEffectStretch, kQVVisualEffectDirectionCenter,
            "old (10,20,200,100) <- (0,0,200,100); new (10,57,200,25) <- (0,0,200,100)" },
        { kQVVisualEffectStretch, kQVVisualEffectDirectionDown,
            "old (10,20,200,100) <- (0,0,200,100); new (10,20,200,25) <- (0,0,200,100)" },
        { kQVVisualEffectVenetianBlinds, 0,
            "old (10,20,200,100) <- (0,0,200,100); new (10,20,200,16) <- (0,0,200,16); "
            "new (10,84,200,16) <- (0,64,200,16)" },
        { kQVVisualEffectWipe, kQVVisualEffectDirectionRight,
            "old (60,20,150,100) <- (50,0,150,100); new (10,20,50,100) <- (0,0,50,100)" },
        { kQVVisualEffectWipe, kQVVisualEffectDirectionDown,
            "old (10,45,200,75) <- (0,25,200,75); new (10,20,200,25) <- (0,0,200,25)" },
        { kQVVisualEffectZoom, kQVVisualEffectDirectionOpen,
            "old (10,20,200,100) <- (0,0,200,100); new (85,57,50,25) <- (0,0,200,100)" },
        { kQVVisualEffectZoom, kQVVisualEffectDirectionIn,
            "new (10,20,200,100) <- (0,0,200,100); old (35,32,150,75) <- (0,0,200,100)" },
    };
    Pictures pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.direction);
        // A new recorder for each case, since its list of calls only grows.
        RecordingSurface surface(pictures.old_image, pictures.new_image);
        QVVisualEffectStep step = QVVisualEffectStepForKind(c.kind);
        // Fatal on purpose: the next statement calls through this pointer, and a kind without a
        // step yields null.
        ASSERT_NE(step, nullptr);
        EXPECT_TRUE(step({ 10, 20, 200, 100 }, surface, pictures.old_image, pictures.new_image,
            c.direction, 250, 1000));
        // Comparing the whole text makes an extra, missing or reordered composite fail, not only a
        // wrong rectangle.
        EXPECT_EQ(surface.Calls(), c.calls);
    }
    // Plain, curl, flip and the kinds without a name only pause.
    for (uint32_t kind : { 0u, 15u, 19u, 26u, 47u, 48u })
        EXPECT_EQ(QVVisualEffectStepForKind(kind), nullptr);
}

// The speeds divide the rate by 1 to 5, rounding down: 2000 / 3 gives 666. The dissolve doubles
// the result after that division, hence 1332 and not 4000 / 3 = 1333. A rate of zero is raised to
// 1 before the doubling, so the dissolve then lasts 2.
TEST(QVVisualEffectSteps, Durations)
{
    struct Case {
        uint32_t rate;
        uint32_t speed;
        uint32_t kind;
        uint32_t duration;
    };
    const Case cases[] = {
        { 2000, kQVVisualEffectSpeedVerySlow, kQVVisualEffectWipe, 2000 },
        { 2000, kQVVisualEffectSpeedSlow, kQVVisualEffectWipe, 1000 },
        { 2000, kQVVisualEffectSpeedNormal, kQVVisualEffectWipe, 666 },
        { 2000, kQVVisualEffectSpeedNormal, kQVVisualEffectDissolve, 1332 },
        { 2000, kQVVisualEffectSpeedFast, kQVVisualEffectWipe, 500 },
        { 2000, kQVVisualEffectSpeedVeryFast, kQVVisualEffectWipe, 400 },
        // "very" with no speed word after it plays as very slow.
        { 2000, 29, kQVVisualEffectWipe, 2000 },
        { 0, kQVVisualEffectSpeedNormal, kQVVisualEffectWipe, 1 },
        { 0, kQVVisualEffectSpeedNormal, kQVVisualEffectDissolve, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVVisualEffectDuration(c.rate, c.speed, c.kind), c.duration)
            << c.rate << " " << c.speed << " " << c.kind;
}

// One sheet per kind: a row per direction, the frames at 0, T/4, T/2, 3T/4
// and T across it, each drawn through the frame callback onto a surface of
// its own, so that what a step draws outside its rectangle is cut away.
TEST(QVVisualEffectSteps, FramesOfEveryKindAndDirection)
{
    // The name becomes part of the golden picture's name, and the order of the directions fixes
    // which row each one fills. Changing either calls for a new golden picture.
    struct Sheet {
        const char* name;
        uint32_t kind;
        std::vector<uint32_t> directions;
        int tolerance;
    };
    const uint32_t down = kQVVisualEffectDirectionDown, left = kQVVisualEffectDirectionLeft,
                   right = kQVVisualEffectDirectionRight, up = kQVVisualEffectDirectionUp;
    // The tolerance follows how a kind makes its pixels: 0 where they are copied one to one, 1 for
    // the dissolve, which blends, and 2 for shrink, stretch and zoom, which scale.
    const Sheet sheets[] = {
        { "barn-door", kQVVisualEffectBarnDoor,
            { kQVVisualEffectDirectionOpen, kQVVisualEffectDirectionClose }, 0 },
        { "checkerboard", kQVVisualEffectCheckerboard, { 0 }, 0 },
        { "dissolve", kQVVisualEffectDissolve, { 0 }, 1 },
        { "iris", kQVVisualEffectIris,
            { kQVVisualEffectDirectionOpen, kQVVisualEffectDirectionClose }, 0 },
        { "push", kQVVisualEffectPush, { down, left, right, up }, 0 },
        { "reveal", kQVVisualEffectReveal, { down, left, right, up }, 0 },
        { "scroll", kQVVisualEffectScroll, { down, left, right, up }, 0 },
        { "shrink", kQVVisualEffectShrink,
            { kQVVisualEffectDirectionBottom, kQVVisualEffectDirectionCenter,
                kQVVisualEffectDirectionTop, 0 },
            2 },
        { "stretch", kQVVisualEffectStretch,
            { kQVVisualEffectDirectionBottom, kQVVisualEffectDirectionCenter,
                kQVVisualEffectDirectionTop },
            2 },
        { "venetian-blinds", kQVVisualEffectVenetianBlinds, { 0 }, 0 },
        { "wipe", kQVVisualEffectWipe, { down, left, right, up }, 0 },
        { "zoom", kQVVisualEffectZoom,
            { kQVVisualEffectDirectionOpen, kQVVisualEffectDirectionOut, kQVVisualEffectDirectionIn,
                kQVVisualEffectDirectionClose },
            2 },
    };
    Pictures pictures;
    const uint32_t duration = 1000;
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        uint32_t rows = uint32_t(sheet.directions.size());
        // Five frames of 200 pixels make a sheet 1000 wide, with 100 lines for each direction.
        std::vector<uint32_t> pixels(size_t(5 * 200) * rows * 100);
        for (uint32_t row = 0; row < rows; ++row) {
            for (uint32_t column = 0; column < 5; ++column) {
                // The effect's rectangle lies inside a larger window: a step
                // drawing outside it would show in the frame.
                QVHeadlessWindowSurface surface;
                // Leaves a margin of 20 pixels on every side of the 200 by 100 rectangle placed at
                // (20, 20).
                ASSERT_TRUE(surface.SetSize(240, 140));
                // The elapsed time multiplies before it divides, so the columns fall on 0, 250,
                // 500, 750 and 1000; the last one is the finished effect.
                QVVisualEffectFrame frame { pictures.old_image, pictures.new_image, sheet.kind,
                    sheet.directions[row], { 20, 20, 200, 100 }, column * duration / 4, duration };
                EXPECT_TRUE(QVVisualEffectRenderStep(surface, nullptr, &frame));
                for (uint32_t y = 0; y < 140; ++y)
                    for (uint32_t x = 0; x < 240; ++x) {
                        bool inside = x >= 20 && x < 220 && y >= 20 && y < 120;
                        if (!inside) {
                            // An untouched pixel of the surface reads 0. The check is fatal, so a
                            // stray composite reports its first pixel instead of thousands.
                            ASSERT_EQ(surface.GetPixel(x, y), 0u) << x << "," << y;
                            continue;
                        }
                        // Takes the margin off and moves the frame to its place in the sheet.
                        // Window pixel (30, 25) of row 1, column 2 lands at (100 + 5) * 1000 + 400
                        // + 10 = 105410.
                        pixels[size_t(row * 100 + (y - 20)) * 1000 + column * 200 + (x - 20)]
                            = surface.GetPixel(x, y);
                    }
            }
        }
        QVGRaster raster { kQVGRasterFormatPremultiplied, 1000, rows * 100, 4000, pixels.data() };
        // Kinds with tolerance 0 pass 0 for both figures and so must match exactly. A mismatch is
        // not fatal, so the remaining sheets are still compared.
        EXPECT_TRUE(QVGMatchesGolden(raster, std::string("effect-") + sheet.name,
            { sheet.tolerance, sheet.tolerance == 0 ? 0 : 1000 }));
    }
}

// The curl has no step, so the step callback returns false and leaves the surface as it was. The
// order matters: the untouched pixel must be read before the start callback paints the old picture
// over it.
TEST(QVVisualEffectSteps, TheFirstFrameShowsTheOldPictureAndAPauseDrawsNothing)
{
    Pictures pictures;
    QVHeadlessWindowSurface surface;
    ASSERT_TRUE(surface.SetSize(240, 140));
    QVVisualEffectFrame frame { pictures.old_image, pictures.new_image, kQVVisualEffectCurl, 0,
        { 20, 20, 200, 100 }, 500, 1000 };
    EXPECT_FALSE(QVVisualEffectRenderStep(surface, nullptr, &frame));
    EXPECT_EQ(surface.GetPixel(100, 60), 0u);
    EXPECT_TRUE(QVVisualEffectRenderStart(surface, nullptr, &frame));
    uint32_t pixel = 0;
    // Window pixel (100, 60) less the rectangle's origin (20, 20) is picture pixel (80, 40).
    QVGImageGetPixel(pictures.old_image, 80, 40, pixel);
    EXPECT_EQ(surface.GetPixel(100, 60), pixel);
    // Column 19 is the last one left of the rectangle, so the start frame must keep inside it too.
    EXPECT_EQ(surface.GetPixel(19, 60), 0u);
}

// A composite without scaling goes onto the surface's pixels directly: it
// matches drawing the same through a context over the area, also where the
// destination runs past the surface's edges or starts inside the picture.
TEST(QVRedrawSurface, AnUnscaledCompositeMatchesDrawingThroughAContext)
{
    // A picture of clear, half-clear and opaque patches whose colour follows
    // the position, so that a misplaced source shows.
    std::vector<uint32_t> pixels(size_t(200) * 100);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            // Patches of 7 by 5 pixels cycle through clear, half-clear and two opaque kinds. Pixel
            // (14, 5) has kind 2 + 1 = 3 and becomes 0xFF0E0540, with x in red and y in green;
            // both stay below 256. The half-clear colour is premultiplied, so none of its channels
            // exceeds its alpha of 0x80.
            uint32_t kind = (x / 7 + y / 5) % 4;
            pixels[size_t(y) * 200 + x] = kind == 0 ? 0u
                : kind == 1                        ? 0x80402010u
                                                   : 0xFF000000u | (x << 16) | (y << 8) | 0x40u;
        }
    QVGImage* picture = nullptr;
    ASSERT_TRUE(QVGImageCreateWithRaster(
        { kQVGRasterFormatPremultiplied, 200, 100, 800, pixels.data() }, picture));
    Pictures pictures;
    // Source and destination must have the same size in each case, or the composite would scale
    // and no longer be the kind tested here.
    struct Case {
        const char* what;
        QVGRectangle destination;
        QVGRectangle source;
        float opacity;
        QVGBlendMode mode;
    };
    const Case cases[] = {
        { "copy in place", { 0, 0, 200, 100 }, { 0, 0, 200, 100 }, 1, kQVGBlendModeCopy },
        { "over at half", { 10, 5, 150, 80 }, { 20, 10, 150, 80 }, 0.5f, kQVGBlendModeSourceOver },
        { "over whole", { 0, 0, 200, 100 }, { 0, 0, 200, 100 }, 1, kQVGBlendModeSourceOver },
        { "past the left and top", { -30, -12, 120, 60 }, { 5, 7, 120, 60 }, 0.25f,
            kQVGBlendModeSourceOver },
        { "past the right and bottom", { 150, 70, 100, 50 }, { 0, 0, 100, 50 }, 1,
            kQVGBlendModeCopy },
        { "wholly off the surface", { 400, 10, 50, 50 }, { 0, 0, 50, 50 }, 1,
            kQVGBlendModeCopy },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVHeadlessWindowSurface direct;
        QVHeadlessWindowSurface drawn;
        // Smaller than the 200 by 100 picture, so even the cases placed at the origin are cut at
        // the right and bottom edges.
        ASSERT_TRUE(direct.SetSize(180, 90));
        ASSERT_TRUE(drawn.SetSize(180, 90));
        // The same backdrop on both.
        for (QVHeadlessWindowSurface* surface : { &direct, &drawn })
            surface->CompositeImage({ 0, 0, 180, 90 }, pictures.old_image, { 0, 0, 180, 90 }, 1,
                kQVGBlendModeCopy);
        // Success is expected even when the destination misses the surface entirely: nothing to
        // draw is not a failure.
        EXPECT_TRUE(direct.CompositeImage(c.destination, picture, c.source, c.opacity, c.mode));
        QVGContext* context = nullptr;
        QVGIntegerRectangle area = QVGRectangleGetIntegerBounds(c.destination);
        // If the lock is refused, this surface keeps its bare backdrop, and the comparison then
        // demands that the direct composite changed nothing either.
        if (drawn.LockContext(area, context)) {
            QVGContextSetBlendMode(context, c.mode);
            QVGContextSetOpacity(context, c.opacity);
            // The source comes before the destination here, the reverse of CompositeImage.
            QVGContextDrawRectOfImage(context, picture, c.source, c.destination, kQVGImageFilterNone);
            drawn.UnlockContext(context);
        }
        // Keeps the largest gap over all four channels, alpha included. The channels become int
        // before the subtraction so that a negative difference does not wrap around.
        int largest = 0;
        for (uint32_t y = 0; y < 90; ++y)
            for (uint32_t x = 0; x < 180; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest,
                        std::abs(int((direct.GetPixel(x, y) >> shift) & 0xFF)
                            - int((drawn.GetPixel(x, y) >> shift) & 0xFF)));
        // One step of difference leaves room for the two paths to round a blended channel
        // differently.
        EXPECT_LE(largest, 1);
    }
    // This picture is held by hand, unlike the pair in Pictures, so it is released once the last
    // case has used it.
    QVGImageRelease(picture);
}
