// The figures from hand-made score tables whose rates are worked out by hand.
#include "eval/error_rates.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvard::eval {
namespace {

TEST(ErrorRatesTest, CurvesMeetAtAScore) {
    // Accepted at t: score >= t. At 30 two genuine scores (10, 20) of ten are
    // refused and two impostor scores (30, 35) of ten accepted.
    const std::vector<double> genuine{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const std::vector<double> impostor{0, 0, 5, 5, 10, 15, 20, 25, 30, 35};
    const auto rates = ComputeErrorRates(genuine, impostor);
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->eer, 0.2);
    EXPECT_DOUBLE_EQ(rates->eerThreshold, 30);
    // Zero FMR from 40 up, where 10, 20 and 30 are refused.
    EXPECT_DOUBLE_EQ(rates->fnmrAtZeroFmr, 0.3);
    EXPECT_DOUBLE_EQ(rates->fnmrAtFmr100, 0.3);
    EXPECT_EQ(rates->genuine, 10);
    EXPECT_EQ(rates->impostor, 10);
}

TEST(ErrorRatesTest, CurvesCrossBetweenScoresGiveTheMiddleOfTheInterval) {
    // t = 6: FNMR 1/4 <= FMR 2/4; t = 7: FNMR 2/4 >= FMR 1/4. Both sums are
    // 3/4, so the EER lies in [1/4, 2/4] at t = 6.
    const std::vector<double> genuine{5, 6, 7, 8};
    const std::vector<double> impostor{1, 2, 6, 9};
    const auto rates = ComputeErrorRates(genuine, impostor);
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->eerLow, 0.25);
    EXPECT_DOUBLE_EQ(rates->eerHigh, 0.5);
    EXPECT_DOUBLE_EQ(rates->eer, 0.375);
    EXPECT_DOUBLE_EQ(rates->eerThreshold, 6);
    EXPECT_DOUBLE_EQ(rates->fnmrAtZeroFmr, 1.0);  // only above 9, where every genuine score is refused
}

TEST(ErrorRatesTest, FnmrAtFixedFmrs) {
    // 10,000 impostors: 100 reach 50 (1 %), 10 reach 90 (0.1 %), 1 reaches 97 (0.01 %).
    std::vector<double> impostor(9900, 0.0);
    impostor.insert(impostor.end(), 90, 50.0);
    impostor.insert(impostor.end(), 9, 90.0);
    impostor.push_back(97.0);
    const std::vector<double> genuine{40, 60, 80, 95, 99};
    const auto rates = ComputeErrorRates(genuine, impostor);
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->fnmrAtFmr100, 0.0);    // t = 40: FMR exactly 1 %
    EXPECT_DOUBLE_EQ(rates->fnmrAtFmr1000, 0.2);   // t = 60: 40 refused
    EXPECT_DOUBLE_EQ(rates->fnmrAtFmr10000, 0.6);  // t = 95
    EXPECT_DOUBLE_EQ(rates->fnmrAtZeroFmr, 0.8);   // t = 99
    // The DET curve runs from accepting everything to accepting nothing.
    EXPECT_DOUBLE_EQ(rates->det.front().fmr, 1.0);
    EXPECT_DOUBLE_EQ(rates->det.front().fnmr, 0.0);
    EXPECT_DOUBLE_EQ(rates->det.back().fmr, 0.0);
    EXPECT_DOUBLE_EQ(rates->det.back().fnmr, 1.0);
}

TEST(ErrorRatesTest, OneThresholdAndEmptySides) {
    const std::vector<double> genuine{10, 20, 30, 40};
    const std::vector<double> impostor{0, 25};
    const DetPoint at = RatesAt(genuine, impostor, 20);
    EXPECT_DOUBLE_EQ(at.fnmr, 0.25);
    EXPECT_DOUBLE_EQ(at.fmr, 0.5);
    EXPECT_FALSE(ComputeErrorRates(genuine, {}));
    EXPECT_FALSE(ComputeErrorRates({}, impostor));
}

TEST(ErrorRatesTest, HistogramBins) {
    const std::vector<double> scores{0, 4.9, 5, 99, 100, 150, -3};
    const auto counts = Histogram(scores, 0, 5, 21);
    ASSERT_EQ(counts.size(), 21u);
    EXPECT_EQ(counts[0], 3);   // 0, 4.9 and the negative one
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[19], 1);
    EXPECT_EQ(counts[20], 2);  // 100 and everything above
}

}  // namespace
}  // namespace halvard::eval
