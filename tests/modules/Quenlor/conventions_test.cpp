// The diagram run's dispatch and the conventions every builder shares, run
// in-process on a parameter record filled directly: the layer, the page
// mapping, sizes and outline widths, names, swatches, the legend series,
// and the way a host error ends a run.
#include "builder_conventions.hpp"
#include "diagram_test_support.hpp"

#include <host/runtime/host.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

class Conventions : public testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    ErrorCode Run(const DiagramParameters& p) { return quenlor::RunDiagrams(p, table.get(), nullptr); }
    host::Layer* DiagramLayer() { return doc().layerByTitle("VRO diagrams"); }
    // The diagram groups of the diagram layer, top first, without the legend.
    std::vector<host::Art*> Groups() {
        std::vector<host::Art*> groups;
        if (host::Layer* layer = DiagramLayer())
            for (host::Art* a : Children(*layer->root))
                if (a->name != "Legende") groups.push_back(a);
        return groups;
    }
    host::Art* Marker(const host::Art& group) {
        for (host::Art* a : Children(group))
            if (a->name.rfind("*&", 0) == 0) return a;
        return nullptr;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }

    std::unique_ptr<quenlor::LocationTable> table =
        MakeTable({{"Anton", 1.0f, 0.0f, {300.0, 100.0}}, {"Berta", 10.0f, 5.0f, {50.0, 50.0}}});
};

TEST_F(Conventions, ACancelledRunOrOneWithoutATableChangesNothing) {
    DiagramParameters p = PlainParameters(1);
    p.cancelled = 1;
    EXPECT_EQ(Run(p), kNoErr);
    p.cancelled = 0;
    EXPECT_EQ(quenlor::RunDiagrams(p, nullptr, nullptr), kNoErr);
    EXPECT_EQ(DiagramLayer(), nullptr);
    EXPECT_EQ(doc().layers.size(), 1u);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Conventions, TypesWithoutABuilderOnlyMakeTheLayerCurrent) {
    for (const int16_t type : {5, 11, 0, 17}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Run(PlainParameters(type)), kNoErr);
        ASSERT_NE(DiagramLayer(), nullptr);
        EXPECT_EQ(doc().layers.front().get(), DiagramLayer()) << "above all layers";
        EXPECT_EQ(doc().currentLayer, DiagramLayer());
        EXPECT_TRUE(DiagramLayer()->root->children.empty());
        EXPECT_EQ(doc().layers.size(), 2u) << "the layer is reused";
    }
    EXPECT_TRUE(Log().empty());
    // A drawing run reuses it as well.
    EXPECT_EQ(Run(PlainParameters(1)), kNoErr);
    EXPECT_EQ(doc().layers.size(), 2u);
    EXPECT_EQ(Groups().size(), 2u);
}

TEST_F(Conventions, ThePageMappingIsWrittenIntoTheHeader) {
    DiagramParameters p = PlainParameters(1);
    p.mapScale = 1.0;  // 1 data unit = 1000 mm
    p.factor = 0.01;
    ASSERT_EQ(Run(p), kNoErr);
    const auto& h = table->header();
    EXPECT_EQ(h.values[0], 1000.0);
    EXPECT_EQ(h.values[1], 0.0);
    EXPECT_EQ(h.values[2], 0.0);
    host::Art* anton = Groups().back();  // the largest total is drawn first, so lies lowest
    ASSERT_EQ(anton->name, "Anton:400");
    const FloatPoint marker = Marker(*anton)->segments.at(0).anchor;
    EXPECT_EQ(marker.x, static_cast<float>(1000.0 * kK));
    EXPECT_EQ(marker.y, 0.0f);

    // Offsets and the ruler origin move the origin.
    doc().rulerOrigin = {10.0f, 20.0f};
    p.xOffset = 100.0;
    p.yOffset = 50.0;
    ASSERT_EQ(Run(p), kNoErr);
    EXPECT_EQ(h.values[1], 90.0);
    EXPECT_EQ(h.values[2], 30.0);
}

TEST_F(Conventions, SizeLawAndOutlineWidth) {
    DiagramParameters p = PlainParameters(1);
    p.outlineMin = 1.0;
    p.outlineMax = 3.0;
    const quenlor::SizeLaw law = quenlor::SizeLaw::Of(p, *table);
    EXPECT_DOUBLE_EQ(law.Size(400.0), 2.0);
    EXPECT_DOUBLE_EQ(law.Size(400.0) * kK, 5.669291496276856);
    EXPECT_DOUBLE_EQ(law.OutlineWidth(law.smax), 3.0);
    EXPECT_DOUBLE_EQ(law.OutlineWidth(law.smin), 1.0);

    // Equal totals: the middle width on every outline.
    table = MakeTable({{"A", 1, 1, {50, 50}}, {"B", 20, 20, {60, 40}}});
    p.factor = 1.0;
    ASSERT_EQ(Run(p), kNoErr);
    for (host::Art* group : Groups()) {
        int outlines = 0;
        for (host::Art* a : Children(*group))
            if (a->closed && !IsFilled(*a)) {
                EXPECT_EQ(a->style->stroke.width, 2.0f);
                ++outlines;
            }
        EXPECT_EQ(outlines, 1);
    }
}

TEST_F(Conventions, NamesAndMarkers) {
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i) rows.push_back({"Ort" + std::to_string(i), float(i), 0, {1000.0 - i, 0.0}});
    rows.push_back({"Anton", 50, 50, {99.99}});
    rows.push_back({"Gross", 60, 60, {3e9}});
    table = MakeTable(rows);
    DiagramParameters p = PlainParameters(1);
    p.factor = 0.0001;
    ASSERT_EQ(Run(p), kNoErr);
    const std::vector<host::Art*> groups = Groups();  // top first: the last location first
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(groups.front()->name, "Anton:99");
    EXPECT_EQ(Marker(*groups.front())->name, "*&10008");
    EXPECT_EQ(Marker(*groups[1])->name, "*&10007");
    EXPECT_EQ(groups.back()->name, "Gross:3000000000");
    EXPECT_EQ(quenlor::WholeNumberText(-0.7), "0");
    EXPECT_EQ(quenlor::WholeNumberText(-12.9), "-12");
    EXPECT_EQ(quenlor::WholeNumberText(2147483647.5), "2147483647");
    EXPECT_EQ(quenlor::WholeNumberText(-5e12), "-5000000000000");
}

TEST_F(Conventions, SwatchesByValueIndexWrapBeyondTheList) {
    const std::vector<host::Swatch>& swatches = doc().swatches;
    ASSERT_GT(swatches.size(), 4u);
    const auto count = static_cast<int32_t>(swatches.size());
    quenlor::DiagramCanvas canvas;
    ASSERT_EQ(canvas.Begin(), kNoErr);
    const auto same = SameColour;
    EXPECT_TRUE(same(canvas.SwatchColour(2), swatches[2].color));
    EXPECT_TRUE(same(canvas.SwatchColour(count - 1), swatches[count - 1].color));
    EXPECT_TRUE(same(canvas.SwatchColour(count), swatches[2].color));
    EXPECT_TRUE(same(canvas.SwatchColour(count + 1), swatches[3].color));
    EXPECT_TRUE(same(canvas.SwatchColour(2 * count - 2), swatches[2].color));

    // Value index 0 with "VRO_Color" 0 is swatch 2.
    ASSERT_EQ(Run(PlainParameters(1)), kNoErr);
    for (host::Art* a : Children(*Groups().back()))
        if (a->name == "300") {
            EXPECT_TRUE(same(a->style->fill.color, swatches[2].color));
        }

    // A list without the colour swatches: four-colour black at 50 %.
    doc().swatches.resize(2);
    quenlor::DiagramCanvas bare;
    ASSERT_EQ(bare.Begin(), kNoErr);
    const Color grey = bare.SwatchColour(2);
    EXPECT_EQ(grey.kind, kProcessColor);
    EXPECT_EQ(grey.cmyk.black, 0.5f);
    EXPECT_EQ(grey.cmyk.cyan + grey.cmyk.magenta + grey.cmyk.yellow, 0.0f);
}

TEST_F(Conventions, StylesComeFromTheDefaultStyle) {
    ASSERT_EQ(Run(PlainParameters(1)), kNoErr);
    for (host::Art* a : Children(*Groups().back())) {
        if (a->type != kPathArt) continue;
        EXPECT_EQ(a->style->stroke.miterLimit, 4.0f) << a->name;
        if (IsFilled(*a)) {
            EXPECT_EQ(a->style->strokePaint, 0) << a->name;
        } else {
            EXPECT_EQ(a->style->stroke.color.kind, kProcessColor);
            EXPECT_EQ(a->style->stroke.color.cmyk.black, 1.0f);
            EXPECT_EQ(a->style->stroke.dash.length, 0);
        }
    }
}

TEST(LegendSeries, RoundedValuesBelowTheLargest) {
    quenlor::SizeLaw law;
    law.factor = 0.1;
    law.root = 2.0;
    auto series = [&](double largest, double smallest, double floor = 0.1) {
        double small = std::max(law.Size(smallest), floor);
        return quenlor::MakeLegendSeries(law, largest, law.Size(largest), small, law.ValueOfSize(small), floor, false)
            .values;
    };
    auto near = [](std::vector<double> got, std::vector<double> want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * want[i]) << i;
    };
    near(series(4000, 100), {4000, 2000, 1000, 500, 200, 100});
    near(series(3500, 100), {3500, 2000, 1000, 500, 200, 100});
    near(series(1000, 100), {1000, 500, 200, 100});
    near(series(1, 0.25, 0.01), {1, 0.5, 0.25});
    near(series(0.01, 0.0025, 0.001), {0.01, 0.005, 0.0025});
    // Sizes not above the smallest end the series at once.
    near(series(100, 100), {100});
    // A size of the largest not above the floor: no series.
    EXPECT_TRUE(series(0.5, 0.1).empty());

    // A huge root and a wide range stop at the capacity.
    law.root = 1e6;
    law.factor = 1.0;
    const quenlor::LegendSeries capped = quenlor::MakeLegendSeries(law, 1e300, law.Size(1e300), 0.0, 0.0, 0.1, false);
    EXPECT_EQ(capped.sizes.size(), quenlor::kLegendCapacity);
    EXPECT_EQ(capped.sizes.back(), 0.0);
}

TEST(LegendSeries, EntryOneIsLeftOutWithinAnEighthOfItsSize) {
    quenlor::LegendSeries s{{9.0, 8.0, 4.0}, {1, 1, 1}};
    EXPECT_FALSE(quenlor::LegendEntryShown(s, 1));
    s.sizes[1] = 7.9;
    EXPECT_TRUE(quenlor::LegendEntryShown(s, 1));
    EXPECT_TRUE(quenlor::LegendEntryShown(s, 2));
}

TEST(LegendTexts, TrailingZerosAndPointsAreCut) {
    EXPECT_EQ(quenlor::LegendValueText(1000.0), "1000");
    EXPECT_EQ(quenlor::LegendValueText(2.5), "2.5");
    EXPECT_EQ(quenlor::LegendValueText(0.0), "0");
    EXPECT_EQ(quenlor::LegendValueText(100.0), "100");
    EXPECT_EQ(quenlor::LegendValueText(0.5), "0.5");
}

TEST(ArcGeometry, DirectionsAndPointCounts) {
    EXPECT_EQ(quenlor::DirectionOf(0.0, 0.0), 0.0);
    for (const double angle : {0.3, 1.2, 2.0, 3.0, -0.4, -1.5, -2.9}) {
        EXPECT_NEAR(quenlor::DirectionOf(std::cos(angle), std::sin(angle)), angle, 1e-9) << angle;
    }
    // Between 0 and what leaves a path within 32,767 segments.
    EXPECT_EQ(quenlor::ArcPointCount(1e-12, 1e-12 - 1e-10, 3), 0);
    EXPECT_EQ(quenlor::ArcPointCount(1.0, 0.0, 3), 32764);
    EXPECT_EQ(quenlor::ArcPointCount(6.28, 1e-9, 3), 32764);
    EXPECT_EQ(quenlor::ArcPointCount(std::numeric_limits<double>::quiet_NaN(), 0.1, 3), 0);
    EXPECT_EQ(quenlor::ArcPointCount(1.0, 0.3, 3), 3);
}

// Each host call that can fail ends the run with that call's error and
// leaves no entry; every text range is given back.
TEST_F(Conventions, AHostErrorEndsTheRunWithItsCode) {
    const ErrorCode code = SDK_FOURCC('T', 'E', 'S', 'T');
    for (const char* function : {"NewArt", "SetArtName", "SetPathStyle", "SetPathSegments", "SetPathClosed",
                                 "NewPointText"}) {
        for (const int16_t type : {1, 2, 8}) {
            SCOPED_TRACE(std::string(function) + " type " + std::to_string(type));
            const std::size_t entries = Log().size();
            DiagramParameters p = PlainParameters(type);
            p.labels = 1;
            p.partsPerDiagram = 2;
            p.valuesPerPart = 1;
            host.failSuiteCall(function, 3, code);
            EXPECT_EQ(Run(p), code);
            EXPECT_EQ(Log().size(), entries);
            host.failSuiteCall(function, 0, kNoErr);
        }
    }
    EXPECT_EQ(host.counters().textRanges, 0);
}

TEST_F(Conventions, ALockedDiagramLayerStopsTheRun) {
    host::Layer* layer = doc().insertLayer(nullptr, kPlaceAboveAll, "VRO diagrams");
    layer->editable = false;
    EXPECT_EQ(Run(PlainParameters(1)), kLayerLockedOrHidden);
    EXPECT_TRUE(layer->root->children.empty());
    EXPECT_TRUE(Log().empty());
}

}  // namespace
