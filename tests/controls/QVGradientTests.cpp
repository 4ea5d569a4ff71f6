// Gradients: the default for a rectangle, the ramp's text both ways, the
// stored form, and the points following the graphic's rectangle.

#include "RecordTestSupport.h"

#include "QVGradient.h"
#include "QVGraphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct GradientDeleter {
    void operator()(QVControlGradient* gradient) const { QVGradientFillDelete(gradient); }
};
using Gradient = std::unique_ptr<QVControlGradient, GradientDeleter>;

std::string RampText(const QVControlGradient& gradient)
{
    QVAutoString text;
    EXPECT_TRUE(QVGradientFillFormatRamp(gradient, text.Out()));
    return TextOf(text);
}

bool Parse(QVControlGradient& gradient, const char* text)
{
    QVAutoString string;
    QVStringCreateWithCString(text, string.Out());
    return QVGradientFillParseRamp(gradient, string);
}

TEST(Gradient, DefaultsForARectangle)
{
    Gradient gradient(QVGradientFillCreateDefault({ 10, 20, 101, 43 }));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetKind(), kQVGradientKindLinear);
    EXPECT_EQ(gradient->GetQuality(), 0);
    EXPECT_FALSE(gradient->GetMirror() || gradient->GetWrap() || gradient->HasReference());
    EXPECT_EQ(gradient->fill.repeat, 1);
    EXPECT_EQ(gradient->fill.from, (QVPoint { 10 + 50, 20 + 21 }));
    EXPECT_EQ(gradient->fill.to, (QVPoint { 10 + 88, 20 + 21 }));
    EXPECT_EQ(gradient->fill.via, (QVPoint { 10 + 50, 20 + 37 }));
    EXPECT_EQ(RampText(*gradient), "0.00000,0,0,0\n1.00000,255,255,255");
    EXPECT_EQ(QVGradientGetSaveSize(*gradient), 15u + 12u);
}

TEST(Gradient, RampTextBothWays)
{
    struct Case {
        const char* text;
        bool parses;
        const char* formatted;
    };
    const Case cases[] = {
        // Sorted by position; alpha shown only when not opaque.
        { "1,255,0,0\n0,0,0,255", true, "0.00000,0,0,255\n1.00000,255,0,0" },
        { "0.5,1,2,3,128", true, "0.49999,1,2,3,128" },
        // Out of range values are clamped.
        { "-1,300,-4,7\n2,1,1,1,999", true, "0.00000,255,0,7\n1.00000,1,1,1" },
        // A stop at the first offset prints as 0, not a hundred-thousandth.
        { "0.000001,9,9,9", true, "0.00000,9,9,9" },
        // What parsed before a bad line is kept.
        { "0,1,2,3\n0.5,x", false, "0.00000,1,2,3" },
    };
    for (const Case& each : cases) {
        Gradient gradient(QVGradientFillCreateDefault({ 0, 0, 10, 10 }));
        EXPECT_EQ(Parse(*gradient, each.text), each.parses) << each.text;
        EXPECT_EQ(RampText(*gradient), each.formatted) << each.text;
    }
    // At most 255 stops are read.
    std::string many;
    for (int index = 0; index < 300; index++)
        many += "0.5,1,1,1\n";
    Gradient gradient(QVGradientFillCreateDefault({ 0, 0, 10, 10 }));
    EXPECT_TRUE(Parse(*gradient, many.c_str()));
    EXPECT_EQ(gradient->fill.ramp_length, 255);
    // Steps are computed where offsets differ.
    ASSERT_TRUE(Parse(*gradient, "0,0,0,0\n0.5,1,1,1\n0.5,2,2,2\n1,3,3,3"));
    EXPECT_EQ(gradient->fill.ramp[0].reserved[1], 0xFF000000u / 32767);
    EXPECT_EQ(gradient->fill.ramp[0].reserved[0], gradient->fill.ramp[0].color);
}

TEST(Gradient, StoredFormRoundTripsAndShortRampsFail)
{
    Gradient gradient(QVGradientFillCreateDefault({ 0, 0, 80, 40 }));
    ASSERT_TRUE(Parse(*gradient, "0,1,2,3\n0.25,4,5,6,7\n1,8,9,10"));
    gradient->SetKind(kQVGradientKindSpiral);
    gradient->SetMirror(true);
    gradient->SetQuality(kQVGradientQualityGood);
    gradient->fill.repeat = 9;
    const Bytes bytes = WriteBytes([&](QVByteStream* stream) {
        QVObjectOutputStream output(stream);
        QV_TRY_STREAM(QVGradientFillSave(*gradient, output));
        return output.Flush();
    });
    ASSERT_EQ(bytes.size(), 15u + 18u);
    // Flags: kind 7 in the high nibble, quality 1 in bits 2-3, mirror bit 1.
    EXPECT_EQ(bytes[0], 0x76);
    for (uint32_t available : { 33u, 32u }) {
        Gradient read(QVGradientFillCreateDefault({ 0, 0, 1, 1 }));
        QVStreamStatus status = ReadBytes(bytes, [&](QVByteStream* stream) {
            QVObjectInputStream input(stream, uint32_t(bytes.size()), 7000);
            return QVGradientFillLoad(*read, input, available);
        });
        if (available < bytes.size()) {
            EXPECT_EQ(status, kQVStreamStatusError);
            // The gradient read into is left as it was.
            EXPECT_EQ(read->fill.ramp_length, 2);
            continue;
        }
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(read->fill.kind_and_flags, gradient->fill.kind_and_flags);
        EXPECT_EQ(read->fill.repeat, 9);
        EXPECT_EQ(read->fill.to, gradient->fill.to);
        EXPECT_EQ(RampText(*read), RampText(*gradient));
    }
}

TEST(Gradient, PointsFollowTheGraphicWithoutDrift)
{
    QVGraphic graphic;
    graphic.SetRectValue({ 0, 0, 102, 52 });
    graphic.GradientSlot(true) = QVGradientFillCreateDefault(graphic.GetRect());
    const QVGradientFill before = graphic.GetFillGradient()->fill;
    const QVRectangle rect = graphic.GetRect();
    // Twice the width moves "to" in proportion within the inner rectangle.
    graphic.SetRect({ 0, 0, 202, 52 });
    const QVRectangle inner = graphic.InnerRect(graphic.GetRect());
    EXPECT_EQ(
        graphic.GetFillGradient()->fill.to.x, inner.x + inner.width * (before.to.x - 1) / 100);
    graphic.SetRect({ 5, 5, 3, 7 });
    graphic.SetRect(rect);
    EXPECT_EQ(graphic.GetFillGradient()->fill.from, before.from);
    EXPECT_EQ(graphic.GetFillGradient()->fill.to, before.to);
    EXPECT_EQ(graphic.GetFillGradient()->fill.via, before.via);
    // A move moves all three.
    graphic.SetRect({ 10, -4, rect.width, rect.height });
    EXPECT_EQ(graphic.GetFillGradient()->fill.via,
        (QVPoint { int16_t(before.via.x + 10), int16_t(before.via.y - 4) }));
    // A copy has its own ramp and no reference.
    QVGraphic copy(graphic);
    ASSERT_NE(copy.GetFillGradient(), nullptr);
    EXPECT_NE(copy.GetFillGradient()->fill.ramp, graphic.GetFillGradient()->fill.ramp);
    EXPECT_FALSE(copy.GetFillGradient()->HasReference());
}

} // namespace
