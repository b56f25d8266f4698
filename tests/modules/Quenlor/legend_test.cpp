// The scale of the bar and square legends: its round steps, its ticks from
// the smallest to the largest diagram, and the magnitudes that signed data
// give it.
#include "builder_legend.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

quenlor::SizeLaw Law(double factor, double root) {
    quenlor::SizeLaw law;
    law.factor = factor;
    law.root = root;
    return law;
}

std::vector<std::string> Texts(const quenlor::BarLegendScale& scale) {
    std::vector<std::string> texts;
    for (double v : scale.ticks.values) texts.push_back(quenlor::LegendValueText(v));
    return texts;
}

TEST(BarLegend, TheStepFollowsTheLargestValuesLeadingDigits) {
    struct Case {
        double largest;
        int index;
        double step;
    };
    for (const Case& c : std::vector<Case>{{1.0, 1, 1.0},
                                           {1.5, 3, 0.25},
                                           {1000.0, 0, 200.0},
                                           {350.0, 2, 50.0},
                                           {1500.0, 3, 250.0},
                                           {4.5, 1, 1.0},
                                           {7.0, 0, 2.0},
                                           {0.035, 2, 0.005},
                                           {10.0, 0, 2.0}}) {
        SCOPED_TRACE(c.largest);
        const quenlor::BarLegendStep step = quenlor::BarLegendStepOf(c.largest);
        EXPECT_EQ(step.index, c.index);
        EXPECT_NEAR(step.step, c.step, c.step * 1e-12);
    }
}

TEST(BarLegend, TicksRunFromTheSmallestToTheLargestAtTheirSizes) {
    struct Case {
        double factor;
        double largest;
        double smallest;
        std::vector<std::string> texts;
    };
    for (const Case& c : std::vector<Case>{
             {1.0, 350.0, 20.0, {"20", "50", "100", "150", "200", "250", "300", "350"}},
             {1.0, 360.0, 20.0, {"20", "50", "100", "150", "200", "250", "300", "350", "360"}},
             {0.5, 1500.0, 100.0, {"100", "250", "500", "750", "1000", "1250", "1500"}},
         }) {
        SCOPED_TRACE(c.largest);
        const quenlor::SizeLaw law = Law(c.factor, 2.0);
        const quenlor::BarLegendScale scale = quenlor::MakeBarLegendScale(law, c.largest, c.smallest, 0.0);
        EXPECT_EQ(Texts(scale), c.texts);
        EXPECT_DOUBLE_EQ(scale.largestSize, std::sqrt(c.largest) * c.factor);
        ASSERT_EQ(scale.ticks.sizes.size(), scale.ticks.values.size());
        for (std::size_t e = 0; e < scale.ticks.sizes.size(); ++e)
            EXPECT_NEAR(scale.ticks.sizes[e], std::sqrt(scale.ticks.values[e]) * c.factor, 1e-12) << e;
    }
}

TEST(BarLegend, TheSmallestEntryIsRaisedToTheLeastSizeAndTheThreshold) {
    const quenlor::SizeLaw law = Law(1.0, 2.0);
    // S(0) = 0 rises to 0.1 mm, the value 0.01.
    quenlor::BarLegendScale scale = quenlor::MakeBarLegendScale(law, 350.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(scale.ticks.sizes.front(), 0.1);
    EXPECT_NEAR(scale.ticks.values.front(), 0.01, 1e-15);
    // A threshold of 12 mm (value 144) drops the round values below it.
    scale = quenlor::MakeBarLegendScale(law, 350.0, 20.0, 12.0);
    EXPECT_EQ(Texts(scale), (std::vector<std::string>{"144", "150", "200", "250", "300", "350"}));
    // A threshold above the largest leaves one tick: the largest.
    scale = quenlor::MakeBarLegendScale(law, 350.0, 20.0, 30.0);
    EXPECT_EQ(Texts(scale), (std::vector<std::string>{"350"}));
    EXPECT_DOUBLE_EQ(scale.ticks.sizes.front(), std::sqrt(350.0));
}

TEST(BarLegend, NoTicksWithoutALargestAboveTheLeastSize) {
    const quenlor::SizeLaw law = Law(1.0, 1.0);
    for (const double largest : {0.1, 0.05, 0.0, -20.0, std::nan("")}) {
        SCOPED_TRACE(largest);
        EXPECT_TRUE(quenlor::MakeBarLegendScale(law, largest, 0.0, 0.0).ticks.sizes.empty());
    }
}

TEST(BarLegend, DecimalStepsGiveDistinctTicks) {
    // 0.4 in steps of 0.05: a running sum of the step lands just below 0.4
    // and would show it twice.
    const quenlor::SizeLaw law = Law(100.0, 1.0);
    const quenlor::BarLegendScale scale = quenlor::MakeBarLegendScale(law, 0.4, 0.01, 0.0);
    EXPECT_EQ(Texts(scale),
              (std::vector<std::string>{"0.01", "0.05", "0.1", "0.15", "0.2", "0.25", "0.3", "0.35", "0.4"}));
}

TEST(BarLegend, SignedExtremesSpanTheirMagnitudes) {
    struct Case {
        double largest, smallest;
        double bigger, smaller;
    };
    for (const Case& c : std::vector<Case>{{350.0, 20.0, 350.0, 20.0},
                                           {-20.0, -350.0, 350.0, 20.0},
                                           {350.0, -57.9, 350.0, 0.0},
                                           {20.0, -350.0, 350.0, 0.0}}) {
        SCOPED_TRACE(c.smallest);
        const quenlor::LegendMagnitudes m = quenlor::MagnitudesOf(c.largest, c.smallest);
        EXPECT_EQ(m.largest, c.bigger);
        EXPECT_EQ(m.smallest, c.smaller);
    }
    // All negative: the scale of the magnitudes, as for positive data.
    const quenlor::LegendMagnitudes m = quenlor::MagnitudesOf(-20.0, -350.0);
    EXPECT_EQ(Texts(quenlor::MakeBarLegendScale(Law(1.0, 2.0), m.largest, m.smallest, 0.0)),
              (std::vector<std::string>{"20", "50", "100", "150", "200", "250", "300", "350"}));
}

}  // namespace
