// Regionalisation in-process: merging the locations of each selected closed
// path, removing the empty ones, the order and header afterwards, overlapping
// regions, host errors; the indexed member search against the plain test of
// every location in every region.
#include "diagram_test_support.hpp"
#include "quenlor_test_support.hpp"
#include "regionalisation.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

class Regions : public BuilderTest {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        p = PlainParameters(16);
    }
    // A selected closed path of these corners, in millimetres.
    host::Art* Region(const std::vector<Pt>& corners, bool closed = true) {
        host::Art* art = doc().newArt(kPathArt, kPlaceInsideOnTop, doc().layers.front()->root.get());
        for (const Pt& c : corners) {
            const FloatPoint q{static_cast<float>(c.x * kK), static_cast<float>(c.y * kK)};
            art->segments.push_back(PathSegment{q, q, q, 1});
        }
        art->closed = closed;
        host::Document::setSelected(art, true);
        return art;
    }
    host::Art* Square(double left, double bottom, double side) {
        return Region({{left, bottom}, {left + side, bottom}, {left + side, bottom + side}, {left, bottom + side}});
    }
    // A selected compound path of these squares (left, bottom, side in mm).
    host::Art* CompoundOfSquares(const std::vector<std::array<double, 3>>& squares) {
        host::Art* compound = doc().newArt(kCompoundPathArt, kPlaceInsideOnTop, doc().layers.front()->root.get());
        for (const auto& [left, bottom, side] : squares) {
            host::Art* art = doc().newArt(kPathArt, kPlaceInsideOnBottom, compound);
            for (const Pt& c : std::vector<Pt>{{left, bottom}, {left + side, bottom}, {left + side, bottom + side},
                                               {left, bottom + side}}) {
                const FloatPoint q{static_cast<float>(c.x * kK), static_cast<float>(c.y * kK)};
                art->segments.push_back(PathSegment{q, q, q, 1});
            }
            art->closed = true;
        }
        host::Document::setSelected(compound, true);
        return compound;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int32_t i = 1; i <= table->LocationCount(); ++i) names.push_back(table->records[i].name);
        return names;
    }
};

TEST_F(Regions, LocationsOfARegionBecomeTheLargestOne) {
    table = MakeTable({{"A", 10, 10, {40, 10}},
                       {"B", 20, 20, {20, 10}},
                       {"C", 30, 30, {15, 5}},
                       {"Aussen", 90, 90, {5, 5}},
                       {"Null", 80, 80, {0, 0}}});
    Square(0, 0, 50);
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "Aussen"}));
    const quenlor::LocationRecord& a = table->records[1];
    EXPECT_EQ(a.total, 100.0);
    EXPECT_EQ(a.values[0], 75.0);
    EXPECT_EQ(a.values[1], 25.0);
    EXPECT_EQ(a.regionHits, 1);
    EXPECT_EQ(table->header().y, 2.0f);
    EXPECT_EQ(table->header().values[quenlor::kHeaderLargestTotal], 100.0);
    EXPECT_EQ(table->header().values[quenlor::kHeaderSmallestTotal], 10.0);
    EXPECT_EQ(table->header().values[quenlor::kHeaderMinX], 10.0);
    EXPECT_EQ(table->header().values[quenlor::kHeaderMaxY], 90.0);
    EXPECT_EQ(LastEntry().title, "VRO: Regionalisieren");
    EXPECT_EQ(LastEntry().lineCount, "2");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"3 Diagramme wurden zu", "1 Diagramme zusammengefasst"}));
}

TEST_F(Regions, EqualLargestTotalsAndTheOrderAfterwards) {
    // Equal totals: the table holds the later line first, which gets the sums.
    table = MakeTable({{"Erste", 10, 10, {30}}, {"Zweite", 20, 20, {30}}, {"Gross", 90, 90, {50}},
                       {"Mitte", 70, 70, {40}}});
    Square(0, 0, 50);
    ASSERT_EQ(Run(), kNoErr);
    // The merged location (60) now comes first: smaller diagrams stay above larger ones.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Zweite", "Gross", "Mitte"}));
    EXPECT_EQ(table->records[1].total, 60.0);
    EXPECT_EQ(table->header().values[quenlor::kHeaderLargestTotal], 60.0);

    // Ties after merging keep the reader's order: the later line first.
    Open(std::make_unique<host::Document>());
    table = MakeTable({{"Eins", 10, 10, {20}}, {"Zwei", 20, 20, {20}}, {"Drei", 90, 90, {40}}, {"Vier", 95, 95, {5}}});
    Square(0, 0, 50);
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Drei", "Zwei", "Vier"}));
}

TEST_F(Regions, EmptyAndAllZeroRegions) {
    table = MakeTable({{"A", 10, 10, {0}}, {"B", 20, 20, {-3}}, {"C", 90, 90, {5}}, {"D", 95, 95, {7}}});
    Square(0, 0, 50);     // only totals of 0 and less
    Square(200, 200, 10);  // nothing inside
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"D", "C"}));
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"2 Diagramme wurden zu", "0 Diagramme zusammengefasst"}));
}

TEST_F(Regions, OverlappingRegionsLeaveTheTableAsItWas) {
    table = MakeTable({{"A", 10, 10, {40, 10}}, {"B", 20, 20, {20, 10}}, {"C", 45, 45, {0, 0}}});
    const std::vector<quenlor::LocationRecord> before(table->records.begin(), table->records.end());
    Square(0, 0, 50);
    Square(15, 15, 50);
    Region({{0, 0}, {100, 100}}, false);  // open: no region
    ASSERT_EQ(Run(), kNoErr);
    ASSERT_EQ(table->records.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_STREQ(table->records[i].name, before[i].name);
        EXPECT_EQ(table->records[i].total, before[i].total);
        EXPECT_EQ(table->records[i].values[0], before[i].values[0]);
    }
    EXPECT_EQ(table->header().y, 3.0f);
    EXPECT_EQ(table->records[2].regionHits, 2) << "B lies in both";
    EXPECT_EQ(LastEntry().title, "VRO:Fehler b. Regionalisieren");
    EXPECT_EQ(LastEntry().lineCount, "2");
    EXPECT_EQ(LastEntry().lines,
              (std::vector<std::string>{"Regionalisierungsflaechen ueberschneiden sich.", "2 Orte mehrfach regionalisiert!"}));
}

// A compound path is one region, its members taken together under the
// even-odd rule: a district in two parts gives one merged location; a
// municipality with a lake holds the locations around the lake, not the one
// in it, and is no overlap; an island in the lake belongs to it again.
TEST_F(Regions, ACompoundPathIsOneRegion) {
    table = MakeTable({{"Haupt", 30, 20, {30, 20}},
                       {"Neben", 10, 20, {10, 20}},
                       {"Exklave", 85, 15, {5, 15}},
                       {"Ufer", 110, 110, {8, 2}},
                       {"See", 140, 140, {3, 3}},
                       {"Insel", 150, 150, {1, 1}},
                       {"Dorf", 195, 195, {4, 4}}});
    CompoundOfSquares({{0, 0, 50}, {80, 10, 10}});                       // Nordkreis: main body and exclave
    CompoundOfSquares({{100, 100, 100}, {130, 130, 40}, {145, 145, 10}});  // lake with an island
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Haupt", "Ufer", "See"}));
    const quenlor::LocationRecord& haupt = table->records[1];
    EXPECT_EQ(haupt.total, 100.0);
    EXPECT_EQ(haupt.values[0], 45.0);
    EXPECT_EQ(haupt.values[1], 55.0);
    const quenlor::LocationRecord& ufer = table->records[2];
    EXPECT_EQ(ufer.total, 20.0);
    EXPECT_EQ(ufer.values[0], 13.0);
    EXPECT_EQ(ufer.values[1], 7.0);
    EXPECT_EQ(table->records[3].regionHits, 0) << "See lies in the lake";
    EXPECT_EQ(LastEntry().title, "VRO: Regionalisieren");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"6 Diagramme wurden zu", "2 Diagramme zusammengefasst"}));
}

// A compound region that really overlaps another region is refused as any
// overlap is; a location in its hole does not count as shared.
TEST_F(Regions, ACompoundRegionThatOverlapsAnotherIsRefused) {
    table = MakeTable({{"Ring", 10, 10, {4}}, {"Loch", 50, 50, {2}}, {"Beide", 90, 90, {1}}});
    CompoundOfSquares({{0, 0, 100}, {40, 40, 20}});
    Square(45, 45, 10);  // fills the hole: no overlap
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(LastEntry().title, "VRO: Regionalisieren");

    Open(std::make_unique<host::Document>());
    table = MakeTable({{"Ring", 10, 10, {4}}, {"Loch", 50, 50, {2}}, {"Beide", 90, 90, {1}}});
    CompoundOfSquares({{0, 0, 100}, {40, 40, 20}});
    Square(85, 85, 30);  // overlaps the ring at Beide
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(table->header().y, 3.0f);
    EXPECT_EQ(LastEntry().title, "VRO:Fehler b. Regionalisieren");
    EXPECT_EQ(LastEntry().lines[1], "1 Orte mehrfach regionalisiert!");
}

TEST_F(Regions, AHostErrorLeavesTheTableAsItWas) {
    table = MakeTable({{"A", 10, 10, {40}}, {"B", 20, 20, {20}}, {"C", 90, 90, {0}}});
    Square(0, 0, 50);
    Square(60, 60, 50);
    host.failSuiteCall("GetPathSegments", 2, SDK_FOURCC('T', 'E', 'S', 'T'));
    EXPECT_EQ(Run(), SDK_FOURCC('T', 'E', 'S', 'T'));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(table->records[1].total, 40.0);
    EXPECT_TRUE(host::readMessageLog(*doc().dictionary).empty());
}

TEST_F(Regions, ARegionOfTenThousandAnchors) {
    std::vector<Pt> circle;
    for (int i = 0; i < 10000; ++i) circle.push_back({50 + 40 * std::cos(i * 2 * M_PI / 10000), 50 + 40 * std::sin(i * 2 * M_PI / 10000)});
    Region(circle);
    table = MakeTable({{"Innen", 50, 89, {1}}, {"Mitte", 50, 50, {2}}, {"Aussen", 50, 91, {3}}});
    ASSERT_EQ(Run(), kNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Aussen", "Mitte"}));
    EXPECT_EQ(table->records[2].total, 3.0);
}

// The member search by sorted x and bounding boxes against every location
// tested in every region, on random regions with points on vertices, on
// edges, on the boxes' borders and repeated.
TEST(RegionMembers, SameAsTestingEveryLocationInEveryRegion) {
    quenlortest::Random random(2024);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::vector<FloatPoint>> regions(1 + random.Below(6));
        std::vector<FloatPoint> points;
        for (auto& region : regions) {
            const std::size_t n = 3 + random.Below(12);
            const float cx = static_cast<float>(random.Below(40)), cy = static_cast<float>(random.Below(40));
            for (std::size_t i = 0; i < n; ++i)
                region.push_back({cx + static_cast<float>(random.Below(20)) - 10.0f,
                                  cy + static_cast<float>(random.Below(20)) - 10.0f});
            for (const FloatPoint& q : region) points.push_back(q);  // on vertices
            points.push_back({(region[0].x + region[1].x) / 2, (region[0].y + region[1].y) / 2});  // on an edge
            // On, just beside and beyond an edge, at float precision.
            for (const float t : {0.25f, 0.5f, 1.5f, -0.5f}) {
                const FloatPoint q{region[1].x + t * (region[2].x - region[1].x),
                                   region[1].y + t * (region[2].y - region[1].y)};
                points.push_back(q);
                points.push_back({std::nextafter(q.x, 1e9f), q.y});
                points.push_back({q.x, std::nextafter(q.y, -1e9f)});
            }
            points.push_back({region[0].x, region[1].y});  // level with vertices
        }
        for (int i = 0; i < 400; ++i)
            points.push_back({static_cast<float>(random.Below(120)) / 2.0f - 10.0f,
                              static_cast<float>(random.Below(120)) / 2.0f - 10.0f});
        points.push_back(points[3]);
        const std::vector<std::vector<int32_t>> found = quenlor::FindRegionMembers(regions, points);
        ASSERT_EQ(found.size(), regions.size());
        for (std::size_t r = 0; r < regions.size(); ++r) {
            std::vector<FloatPoint> ring = regions[r];
            ring.push_back(ring[0]);
            std::vector<int32_t> plain;
            for (std::size_t i = 0; i < points.size(); ++i)
                if (PointInClosedPolygon(ring, static_cast<int32_t>(regions[r].size()), points[i].x, points[i].y) == 1)
                    plain.push_back(static_cast<int32_t>(i));
            EXPECT_EQ(found[r], plain) << round << " " << r;
        }
    }
}

}  // namespace
