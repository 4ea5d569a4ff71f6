// Paints (solid, pattern, kit gradients, legacy gradients), gradient stops
// and dash patterns.

#include "QVGLayerInternal.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Each Create function makes a heap paint holding one reference, and Apply later writes that
// paint's colour or a freshly made kit shader into a kit paint. The gradient paints share one
// stops object by reference, so a single set of stops can serve several paints and lives until the
// last holder releases it. Apply reports failure instead of falling back to a plain colour, so its
// result has to be checked before drawing. The counts are plain integers, so threads that share a
// paint, stops or dashes need their own locking.
QVGPaintHooks g_qvg_paint_hooks;

namespace {

kit::TileMode SpreadToTile(QVGGradientSpread spread)
{
    // Pad shares the default with values outside the enumeration, so an unknown spread extends the
    // edge colours rather than failing.
    switch (spread) {
    case kQVGGradientSpreadReflect: return kit::TileMode::kMirror;
    case kQVGGradientSpreadRepeat: return kit::TileMode::kRepeat;
    default: return kit::TileMode::kClamp;
    }
}

class QVGSolidPaint final : public QVGPaint {
public:
    explicit QVGSolidPaint(QVGColor color) : m_color(color) {}
    bool Apply(kit::Paint& paint) const override
    {
        // Only the colour is written. A shader already set on the kit paint stays there, so the
        // caller passes a paint without one.
        paint.color = m_color;
        return true;
    }

private:
    QVGColor m_color;
};

class QVGPatternPaint final : public QVGPaint {
public:
    // The paint holds its own reference to the image until its destructor runs, so the caller can
    // release the image straight after creating the pattern.
    QVGPatternPaint(QVGImage* image, const QVGAffineTransform& transform, QVGImageFilter filter)
        : m_image(QVGImageRetain(image)), m_transform(transform), m_filter(filter)
    {
    }
    ~QVGPatternPaint() override { QVGImageRelease(m_image); }
    bool Apply(kit::Paint& paint) const override
    {
        // Validity is tested at each Apply and not at creation, so a pattern made from an invalid
        // image is created normally and then fails when it is drawn with.
        if (!QVGImageIsValid(m_image)) return false;
        // The shader is built again on each call, with the image repeated along both axes and the
        // pattern's transform as the shader's local matrix.
        paint.shader = kit::Shader::MakeImage(m_image->bitmap, kit::TileMode::kRepeat, kit::TileMode::kRepeat,
            QVGAffineTransformToKitMatrix(m_transform));
        if (paint.shader == nullptr) return false;
        bool known;
        kit::FilterQuality quality = QVGImageFilterToKit(m_filter, known);
        // A filter that the conversion does not know leaves the kit paint's quality as the caller
        // set it.
        if (known) paint.filter_quality = quality;
        return true;
    }

private:
    QVGImage* m_image;
    QVGAffineTransform m_transform;
    QVGImageFilter m_filter;
};

// Shared part of the gradient paints: it keeps the stops, spread and transform, while each
// subclass adds its geometry and picks the kit shader to make.
class QVGGradientPaint : public QVGPaint {
public:
    QVGGradientPaint(QVGGradientStops* stops, QVGGradientSpread spread, const QVGAffineTransform& transform)
        : m_stops(stops), m_spread(spread), m_transform(transform)
    {
        // The stops must not be null. This reference is separate from the caller's, which still
        // has to be released by the caller.
        m_stops->Retain();
    }
    ~QVGGradientPaint() override { m_stops->Release(); }

protected:
    // There is no cast here, so this compiles only while QVGColor is itself the 32-bit unsigned
    // type the kit takes.
    const uint32_t* Colors() const { return m_stops->colors.get(); }
    const float* Offsets() const { return m_stops->offsets.get(); }
    int Count() const { return int(m_stops->count); }
    kit::TileMode Tile() const { return SpreadToTile(m_spread); }
    kit::Matrix Local() const { return QVGAffineTransformToKitMatrix(m_transform); }
    // Common end of the gradients' Apply. A null shader returns false before the kit paint is
    // touched, so a failed Apply leaves it unchanged.
    bool Set(kit::Paint& paint, std::shared_ptr<kit::Shader> shader) const
    {
        if (shader == nullptr) return false;
        paint.shader = std::move(shader);
        return true;
    }

    QVGGradientStops* m_stops;
    QVGGradientSpread m_spread;
    QVGAffineTransform m_transform;
};

class QVGLinearGradientPaint final : public QVGGradientPaint {
public:
    QVGLinearGradientPaint(QVGPoint start, QVGPoint end, QVGGradientStops* stops, QVGGradientSpread spread,
        const QVGAffineTransform& transform)
        : QVGGradientPaint(stops, spread, transform), m_start(start), m_end(end)
    {
    }
    bool Apply(kit::Paint& paint) const override
    {
        return Set(paint, kit::Shader::MakeLinear({ m_start.x, m_start.y }, { m_end.x, m_end.y }, Colors(),
            Offsets(), Count(), Tile(), Local()));
    }

private:
    QVGPoint m_start, m_end;
};

class QVGRadialGradientPaint final : public QVGGradientPaint {
public:
    QVGRadialGradientPaint(QVGPoint centre, float radius, QVGGradientStops* stops, QVGGradientSpread spread,
        const QVGAffineTransform& transform)
        : QVGGradientPaint(stops, spread, transform), m_centre(centre), m_radius(radius)
    {
    }
    bool Apply(kit::Paint& paint) const override
    {
        return Set(paint, kit::Shader::MakeRadial({ m_centre.x, m_centre.y }, m_radius, Colors(), Offsets(),
            Count(), Tile(), Local()));
    }

private:
    QVGPoint m_centre;
    float m_radius;
};

class QVGConicalGradientPaint final : public QVGGradientPaint {
public:
    QVGConicalGradientPaint(QVGPoint start, float start_radius, QVGPoint end, float end_radius,
        QVGGradientStops* stops, QVGGradientSpread spread, const QVGAffineTransform& transform)
        : QVGGradientPaint(stops, spread, transform)
        , m_start(start)
        , m_end(end)
        , m_start_radius(start_radius)
        , m_end_radius(end_radius)
    {
    }
    bool Apply(kit::Paint& paint) const override
    {
        return Set(paint, kit::Shader::MakeTwoPointConical({ m_start.x, m_start.y }, m_start_radius,
            { m_end.x, m_end.y }, m_end_radius, Colors(), Offsets(), Count(), Tile(), Local()));
    }

private:
    QVGPoint m_start, m_end;
    float m_start_radius, m_end_radius;
};

class QVGSweepGradientPaint final : public QVGGradientPaint {
public:
    QVGSweepGradientPaint(QVGPoint centre, QVGGradientStops* stops, QVGGradientSpread spread,
        const QVGAffineTransform& transform)
        : QVGGradientPaint(stops, spread, transform), m_centre(centre)
    {
    }
    bool Apply(kit::Paint& paint) const override
    {
        // The sweep shader is given no tile mode, so the spread kept in the base class has no
        // effect on this paint.
        return Set(paint, kit::Shader::MakeSweep({ m_centre.x, m_centre.y }, Colors(), Offsets(), Count(), Local()));
    }

private:
    QVGPoint m_centre;
};

class QVGLegacyGradientPaint final : public QVGGradientPaint {
public:
    // The base is given a fixed pad spread because repetition is described here by mirror, wrap
    // and repeat_count, which go to the hook unchanged.
    QVGLegacyGradientPaint(QVGGradientFunction function, QVGGradientStops* stops, bool mirror, bool wrap,
        uint32_t repeat_count, const QVGAffineTransform& transform, QVGImageFilter filter)
        : QVGGradientPaint(stops, kQVGGradientSpreadPad, transform)
        , m_function(function)
        , m_repeat_count(repeat_count)
        , m_filter(filter)
        , m_mirror(mirror)
        , m_wrap(wrap)
    {
    }
    bool Apply(kit::Paint& paint) const override
    {
        // The hook is looked up at each Apply, so a legacy paint created before the hooks are
        // filled starts to work once they are.
        if (g_qvg_paint_hooks.make_legacy_shader == nullptr) return false;
        return Set(paint, g_qvg_paint_hooks.make_legacy_shader(m_function, *m_stops, m_mirror, m_wrap,
            m_repeat_count, m_transform, m_filter));
    }

private:
    QVGGradientFunction m_function;
    uint32_t m_repeat_count;
    QVGImageFilter m_filter;
    bool m_mirror;
    bool m_wrap;
};

// Allocates without throwing. On failure r_paint is null and no constructor has run, so no image
// or stops reference has been taken. On success the caller owns the single reference.
template<typename Object, typename... Arguments>
bool Make(QVGPaint*& r_paint, Arguments&&... arguments)
{
    r_paint = new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
    return r_paint != nullptr;
}

} // namespace

bool QVGSolidPaintCreate(float red, float green, float blue, float alpha, QVGPaint*& r_paint)
{
    return Make<QVGSolidPaint>(r_paint, QVGColorMakeWithComponents(red, green, blue, alpha));
}

bool QVGPatternPaintCreate(QVGImage* image, const QVGAffineTransform& transform, QVGImageFilter filter,
    QVGPaint*& r_paint)
{
    return Make<QVGPatternPaint>(r_paint, image, transform, filter);
}

// Copies both arrays, so the caller's memory is free for reuse after the call. r_stops stays null
// unless everything succeeds.
bool QVGGradientStopsCreate(const float* offsets, const QVGColor* colors, uint32_t count, QVGGradientStops*& r_stops)
{
    r_stops = nullptr;
    auto* stops = new (std::nothrow) QVGGradientStops;
    if (stops == nullptr) return false;
    // A count of 0 still allocates one element, so both pointers are non-null even for empty
    // stops. That element is uninitialised and must not be read; count tells how many are real.
    stops->offsets.reset(new (std::nothrow) float[count == 0 ? 1 : count]);
    stops->colors.reset(new (std::nothrow) QVGColor[count == 0 ? 1 : count]);
    if (stops->offsets == nullptr || stops->colors == nullptr) {
        // Dropping the sole reference deletes the object, and its unique pointers free whichever
        // array was allocated.
        stops->Release();
        return false;
    }
    // With no stops the source pointers may be null, which memcpy does not allow even for a length
    // of 0.
    if (count != 0) {
        std::memcpy(stops->offsets.get(), offsets, count * sizeof(float));
        std::memcpy(stops->colors.get(), colors, count * sizeof(QVGColor));
    }
    stops->count = count;
    r_stops = stops;
    return true;
}

bool QVGGradientStopsCreateWithFloatColors(const float* offsets, const float* colors, uint32_t count,
    QVGGradientStops*& r_stops)
{
    std::unique_ptr<QVGColor[]> packed(new (std::nothrow) QVGColor[count == 0 ? 1 : count]);
    if (packed == nullptr) return false;
    for (uint32_t index = 0; index < count; index++) {
        // Each stop takes four consecutive floats, so stop 2 reads colors[8] to colors[11];
        // offsets keep one float per stop.
        const float* c = colors + index * 4;
        packed[index] = QVGColorMakeWithComponents(c[0], c[1], c[2], c[3]);
    }
    // The packed colours are copied again by this call, so the temporary array can be freed on
    // return.
    return QVGGradientStopsCreate(offsets, packed.get(), count, r_stops);
}

bool QVGLinearGradientPaintCreate(const QVGPoint& start, const QVGPoint& end, QVGGradientStops* stops,
    QVGGradientSpread spread, const QVGAffineTransform& transform, QVGPaint*& r_paint)
{
    return Make<QVGLinearGradientPaint>(r_paint, start, end, stops, spread, transform);
}

bool QVGRadialGradientPaintCreate(const QVGPoint& centre, float radius, QVGGradientStops* stops,
    QVGGradientSpread spread, const QVGAffineTransform& transform, QVGPaint*& r_paint)
{
    return Make<QVGRadialGradientPaint>(r_paint, centre, radius, stops, spread, transform);
}

bool QVGConicalGradientPaintCreate(const QVGPoint& start, float start_radius, const QVGPoint& end, float end_radius,
    QVGGradientStops* stops, QVGGradientSpread spread, const QVGAffineTransform& transform, QVGPaint*& r_paint)
{
    return Make<QVGConicalGradientPaint>(r_paint, start, start_radius, end, end_radius, stops, spread, transform);
}

bool QVGSweepGradientPaintCreate(const QVGPoint& centre, QVGGradientStops* stops, QVGGradientSpread spread,
    const QVGAffineTransform& transform, QVGPaint*& r_paint)
{
    return Make<QVGSweepGradientPaint>(r_paint, centre, stops, spread, transform);
}

bool QVGLegacyGradientPaintCreate(QVGGradientFunction function, QVGGradientStops* stops, bool mirror, bool wrap,
    uint32_t repeat_count, const QVGAffineTransform& transform, QVGImageFilter filter, QVGPaint*& r_paint)
{
    return Make<QVGLegacyGradientPaint>(r_paint, function, stops, mirror, wrap, repeat_count, transform, filter);
}

// Returns its argument, null included, so a paint can be retained and stored in one expression.
QVGPaint* QVGPaintRetain(QVGPaint* paint)
{
    if (paint != nullptr) paint->Retain();
    return paint;
}

void QVGPaintRelease(QVGPaint* paint)
{
    if (paint != nullptr) paint->Release();
}

void QVGGradientStopsRelease(QVGGradientStops* stops)
{
    if (stops != nullptr) stops->Release();
}

// ---- dashes ----------------------------------------------------------------

bool QVGDashesCreate(float phase, const float* lengths, uint32_t count, QVGDashes*& r_dashes)
{
    r_dashes = nullptr;
    // The record is plain memory with its own count rather than a QVGRefCounted object, so it is
    // freed with std::free and never with delete.
    auto* dashes = static_cast<QVGDashes*>(std::calloc(1, sizeof(QVGDashes)));
    if (dashes == nullptr) return false;
    // An empty pattern keeps lengths null from calloc, so readers go by count before touching
    // lengths.
    if (count != 0) {
        dashes->lengths = static_cast<float*>(std::malloc(count * sizeof(float)));
        if (dashes->lengths == nullptr) {
            std::free(dashes);
            return false;
        }
        std::memcpy(dashes->lengths, lengths, count * sizeof(float));
    }
    dashes->phase = phase;
    dashes->count = count;
    dashes->references = 1;
    r_dashes = dashes;
    return true;
}

QVGDashes* QVGDashesRetain(QVGDashes* dashes)
{
    if (dashes != nullptr) dashes->references += 1;
    return dashes;
}

void QVGDashesRelease(QVGDashes* dashes)
{
    // The last release frees the copied lengths first, since the pointer to them is in the record.
    // std::free accepts the null lengths of an empty pattern.
    if (dashes == nullptr || --dashes->references != 0) return;
    std::free(dashes->lengths);
    std::free(dashes);
}
