// The rounding scale's exact doubles, halves in both rounding rules, and the
// statistics over small fixtures, including the results no error guards.

#include "QVMathFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(QVMathRounding, TheScaleJustAboveTenGivesTheseDoubles)
{
    struct RoundCase {
        double x;
        double digits;
        double round;
        double statround;
    };
    const RoundCase kCases[] = {
        { 2.5, 0, 3, 2 },
        { 3.5, 0, 4, 4 },
        { -2.5, 0, -3, -2 },
        { -3.5, 0, -4, -4 },
        { 0.4, 0, 0, 0 },
        // 267.50000000000006 rounds up and is divided by 100.00000000000004.
        { 2.675, 2, 2.679999999999999, 2.679999999999999 },
        // Scaled, 0.125 is no exact half: both rules round it up.
        { 0.125, 2, 0.12999999999999995, 0.12999999999999995 },
    };
    for (const RoundCase& test : kCases) {
        double rounded = 0;
        double statrounded = 0;
        QVMathRound(test.x, test.digits, rounded);
        QVMathStatRound(test.x, test.digits, statrounded);
        EXPECT_EQ(rounded, test.round) << test.x << " " << test.digits;
        EXPECT_EQ(statrounded, test.statround) << test.x << " " << test.digits;
    }
}

TEST(QVMathStatistics, EachKindOverAFixture)
{
    using Kind = QVMathStatisticKind;
    const std::vector<double> values = { 2, 4, 4, 4, 5, 5, 7, 9 };
    struct StatisticCase {
        Kind kind;
        double expected;
    };
    const StatisticCase kCases[] = {
        { Kind::Mean, 5 },
        { Kind::Sum, 40 },
        { Kind::Minimum, 2 },
        { Kind::Maximum, 9 },
        { Kind::Median, 4.5 },
        { Kind::AverageDeviation, 1.5 },
        { Kind::PopulationVariance, 4 },
        { Kind::PopulationStandardDeviation, 2 },
        { Kind::SampleVariance, 32.0 / 7 },
        { Kind::SampleStandardDeviation, std::sqrt(32.0 / 7) },
        { Kind::GeometricMean, std::pow(2.0 * 4 * 4 * 4 * 5 * 5 * 7 * 9, 1.0 / 8) },
        { Kind::HarmonicMean, 8 / (1 / 2.0 + 3 / 4.0 + 2 / 5.0 + 1 / 7.0 + 1 / 9.0) },
    };
    for (const StatisticCase& test : kCases) {
        SCOPED_TRACE(int(test.kind));
        EXPECT_NEAR(QVMathStatistic(test.kind, values.data(), uint32_t(values.size())),
            test.expected, 1e-12);
        EXPECT_EQ(QVMathStatistic(test.kind, nullptr, 0), 0); // every kind: 0 for no values
    }
    // The odd median is the middle value; one value's sample variance is
    // 0 / 0; a zero makes the harmonic mean 0 and a negative value the
    // geometric mean NaN, without errors.
    const double odd[] = { 5, 1, 3 };
    EXPECT_EQ(QVMathMedian(odd, 3), 3);
    const double one[] = { 5 };
    EXPECT_TRUE(std::isnan(QVMathStatistic(Kind::SampleVariance, one, 1)));
    const double with_zero[] = { 1, 0 };
    EXPECT_EQ(QVMathStatistic(Kind::HarmonicMean, with_zero, 2), 0);
    const double negative[] = { -1, 4 };
    EXPECT_TRUE(std::isnan(QVMathStatistic(Kind::GeometricMean, negative, 2)));
}

} // namespace
