// The rock-band generator against hand computation, and the strokes and the
// mask it writes into an in-process host document: names, styles, order,
// the mask layer, and what is left when a host call fails.
#include "darkune.hpp"
#include "module_fixture.hpp"
#include "rock_band.hpp"

#include <geometry/random.hpp>
#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using darkune::BandStroke;
using darkune::ComputeRockBand;
using darkune::RockBandDrawing;
using darkune::WidthIndexSet;

constexpr std::array<FloatPoint, 2> kUpper = {{{0, 0}, {100, 0}}};
constexpr std::array<FloatPoint, 2> kLower = {{{0, 50}, {100, 50}}};

// The "Schattenseite" / "gross" presets, millimetres.
constexpr std::array<double, darkune::kWidthCount> kShadowLarge = {0.07, 0.08, 0.10, 0.11, 0.13,
                                                                   0.15, 0.17, 0.19, 0.21, 0.23};

RockBandDrawing ShadowConvex(std::span<const FloatPoint> upper, std::span<const FloatPoint> lower) {
    return ComputeRockBand(upper, lower, darkune::kShadowSideCode, darkune::kConvexCode);
}

bool SamePoints(const BandStroke& a, const BandStroke& b) {
    for (std::size_t k = 0; k < a.points.size(); ++k)
        if (a.points[k].x != b.points[k].x || a.points[k].y != b.points[k].y) return false;
    return true;
}

bool SameDrawing(const RockBandDrawing& a, const RockBandDrawing& b) {
    if (a.strokes.size() != b.strokes.size() || a.outline.size() != b.outline.size()) return false;
    for (std::size_t i = 0; i < a.strokes.size(); ++i)
        if (!SamePoints(a.strokes[i], b.strokes[i]) || a.strokes[i].indexes != b.strokes[i].indexes) return false;
    for (std::size_t i = 0; i < a.outline.size(); ++i)
        if (a.outline[i].x != b.outline[i].x || a.outline[i].y != b.outline[i].y) return false;
    return true;
}

TEST(RockBandGenerator, SharedGeneratorFromSeedFive) {
    LinearCongruentialGenerator random(5);
    for (uint32_t expected : {54u, 28693u, 12255u, 24449u, 27660u, 31430u}) EXPECT_EQ(random.Next(), expected);
}

// U = (0,0)-(100,0), L = (0,50)-(100,50), shadow side, convex: the lower
// edge lies at π/2 from the upper one, so nothing is exchanged; the arc of
// the first upper stroke has radius 100 about (50, 86.6025) and spans 60
// degrees; its first jitter (draw 54) is -6 degrees.
TEST(RockBandGenerator, FirstUpperStrokeByHand) {
    const RockBandDrawing band = ShadowConvex(kUpper, kLower);
    ASSERT_EQ(band.strokes.size(), 4u);  // upper, lower, cross, end hachure
    const BandStroke& upper = band.strokes[0];
    EXPECT_EQ(upper.points[0].x, 0.0);
    EXPECT_EQ(upper.points[0].y, 0.0);
    EXPECT_NEAR(upper.points[1].x, 17.3205, 1e-4);
    EXPECT_NEAR(upper.points[1].y, -10.0, 1e-4);
    EXPECT_NEAR(upper.points[4].x, 80.4498, 1e-4);
    EXPECT_NEAR(upper.points[4].y, -12.5006, 1e-4);
    EXPECT_EQ(upper.points[5].x, 100.0);
    // Sector S3 gives 9 6 4 2 1; the index draws (27660, 31430, ...) lower it.
    EXPECT_EQ(upper.indexes, (WidthIndexSet{8, 5, 4, 2, 0}));
    // P1 lies one fifth of the chord from A.
    EXPECT_NEAR(std::hypot(upper.points[1].x, upper.points[1].y), 20.0, 1e-9);

    // The mask's outline: upper record, the band's end, lower record back, start again.
    ASSERT_EQ(band.outline.size(), 13u);
    EXPECT_EQ(band.outline.front().x, band.outline.back().x);
    EXPECT_EQ(band.outline.front().y, band.outline.back().y);
    EXPECT_FLOAT_EQ(band.outline[1].x, static_cast<float>(upper.points[1].x));
    EXPECT_EQ(band.outline[5].x, 100.0f);
    EXPECT_EQ(band.outline[6].y, 50.0f);
    const BandStroke& lower = band.strokes[1];
    EXPECT_FLOAT_EQ(band.outline[7].x, static_cast<float>(lower.points[4].x));  // P4 of the lower stroke
    EXPECT_EQ(band.outline[11].y, 50.0f);                                       // L[0]

    // The end hachure runs from U[1] to L[1].
    EXPECT_EQ(band.strokes[3].points[0].x, 100.0);
    EXPECT_EQ(band.strokes[3].points[5].y, 50.0);
}

// The arc of an edge stroke from (0,0) to (100,0): radius and span by the
// cavity ("konkav" and "konvex" span 60 degrees, "linear" 2 asin(1/14)), the
// centre's side by lighting, cavity and the band's chord direction.
TEST(RockBandGenerator, EdgeStrokeArcs) {
    struct Case {
        const char* what;
        bool lightSide;
        int32_t cavity;
        double chordDirection;
        double radius;
        double h;
        double centreY;
    };
    const double deg30 = darkune::kPi / 6;
    const double flat = std::asin(1.0 / 14);
    const double up = 86.60254;  // 100 cos 30°
    const double far = 700 * std::cos(flat);
    const Case cases[] = {
        {"shadow, convex, chord east", false, darkune::kConvexCode, 0, 100, deg30, up},
        {"shadow, concave, chord east", false, darkune::kConcaveCode, 0, 100, deg30, -up},
        {"shadow, linear, chord east", false, darkune::kLinearCode, 0, 700, flat, -far},
        {"light, convex, chord east", true, darkune::kConvexCode, 0, 100, deg30, -up},
        {"light, concave, chord east", true, darkune::kConcaveCode, 0, 100, deg30, up},
        {"shadow, convex, chord west", false, darkune::kConvexCode, darkune::kPi, 100, deg30, -up},
        {"shadow, convex, chord at 7pi/4", false, darkune::kConvexCode, 7 * darkune::kPi / 4, 100, deg30, -up},
        {"shadow, convex, chord just past 7pi/4", false, darkune::kConvexCode, 7 * darkune::kPi / 4 + 1e-9, 100,
         deg30, up},
    };
    for (const Case& c : cases) {
        const darkune::EdgeArc arc =
            darkune::EdgeStrokeArc({0, 0}, {100, 0}, c.lightSide, c.cavity, c.chordDirection);
        EXPECT_NEAR(arc.radius, c.radius, 1e-9) << c.what;
        EXPECT_NEAR(arc.h, c.h, 1e-9) << c.what;
        EXPECT_NEAR(arc.centre.x, 50, 1e-6) << c.what;
        EXPECT_NEAR(arc.centre.y, c.centreY, 1e-4) << c.what;
        EXPECT_EQ(arc.left, c.centreY > 0) << c.what;
    }
}

TEST(RockBandGenerator, ExchangedEdgesAndRepeatableDrawing) {
    const RockBandDrawing band = ShadowConvex(kUpper, kLower);
    // Drawn twice: identical.
    EXPECT_TRUE(SameDrawing(band, ShadowConvex(kUpper, kLower)));
    // The lower edge above the upper one: exchanged first, the same drawing.
    EXPECT_TRUE(SameDrawing(band, ShadowConvex(kLower, kUpper)));
    // The lower edge at π/4 from the upper one is exchanged too, at 3π/4 not.
    const std::array<FloatPoint, 2> diagonalUp = {{{50, 50}, {150, 50}}};
    const std::array<FloatPoint, 2> diagonalLeft = {{{-50, 50}, {50, 50}}};
    EXPECT_EQ(ShadowConvex(kUpper, diagonalUp).strokes[0].points[0].y, 50.0);
    EXPECT_EQ(ShadowConvex(kUpper, diagonalLeft).strokes[0].points[0].y, 0.0);
}

TEST(RockBandGenerator, CountsOfStrokesAndOutline) {
    for (std::size_t n : {2u, 3u, 7u, 40u}) {
        std::vector<FloatPoint> upper, lower;
        for (std::size_t i = 0; i < n; ++i) {
            upper.push_back({static_cast<float>(10 * i), static_cast<float>((i % 3) * 4)});
            lower.push_back({static_cast<float>(10 * i + 2), static_cast<float>(30 + (i % 2) * 5)});
        }
        const RockBandDrawing band = ShadowConvex(upper, lower);
        EXPECT_EQ(band.strokes.size(), 3 * n - 2);
        EXPECT_EQ(static_cast<int64_t>(band.outline.size()), darkune::OutlinePointCount(static_cast<int64_t>(n)));
    }
    const std::array<FloatPoint, 1> single = {{{0, 0}}};
    EXPECT_TRUE(ShadowConvex(single, single).strokes.empty());
}

// A zero-length segment: an edge stroke with every point on its start, no
// NaN anywhere, and the rest of the band drawn from the same draws as a
// band whose segment is short but not empty.
TEST(RockBandGenerator, ZeroLengthSegmentStaysFiniteAndKeepsTheDraws) {
    const std::array<FloatPoint, 3> coincident = {{{0, 0}, {0, 0}, {100, 0}}};
    const std::array<FloatPoint, 3> shortStep = {{{0, 0}, {0.001f, 0}, {100, 0}}};
    const std::array<FloatPoint, 3> lower = {{{0, 50}, {50, 50}, {100, 50}}};
    for (int32_t cavity : {darkune::kConcaveCode, darkune::kLinearCode, darkune::kConvexCode}) {
        for (int32_t light : {darkune::kShadowSideCode, darkune::kLightSideCode}) {
            const RockBandDrawing band = ComputeRockBand(coincident, lower, light, cavity);
            for (const BandStroke& stroke : band.strokes)
                for (const auto& p : stroke.points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            for (const FloatPoint& p : band.outline) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            for (const auto& p : band.strokes[0].points) {
                EXPECT_EQ(p.x, 0.0);
                EXPECT_EQ(p.y, 0.0);
            }
            const RockBandDrawing reference = ComputeRockBand(shortStep, lower, light, cavity);
            ASSERT_EQ(band.strokes.size(), reference.strokes.size());
            for (std::size_t i = 0; i < band.strokes.size(); ++i)
                EXPECT_EQ(band.strokes[i].indexes, reference.strokes[i].indexes) << "stroke " << i;
            // Lower edge strokes (1 and 4) do not touch the short segment.
            EXPECT_TRUE(SamePoints(band.strokes[1], reference.strokes[1]));
            EXPECT_TRUE(SamePoints(band.strokes[4], reference.strokes[4]));
        }
    }
}

// Edges at 170 and 200 degrees give the mean direction 365 degrees, in no
// sector: the band's strokes keep the indexes every band starts with, 0,
// which the index draws cannot raise.
TEST(RockBandGenerator, FirstSegmentInNoSectorStartsFromIndexesZero) {
    const double a = 170 / (180 / darkune::kPi), b = 200 / (180 / darkune::kPi);
    const std::array<FloatPoint, 2> upper = {
        {{0, 0}, {static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a))}}};
    const std::array<FloatPoint, 2> lower = {
        {{0, 50}, {static_cast<float>(100 * std::cos(b)), static_cast<float>(50 + 100 * std::sin(b))}}};
    for (int32_t light : {darkune::kShadowSideCode, darkune::kLightSideCode}) {
        const RockBandDrawing band = ComputeRockBand(upper, lower, light, darkune::kConvexCode);
        ASSERT_EQ(band.strokes.size(), 4u);
        EXPECT_EQ(band.strokes[0].points[0].y, 0.0);  // not exchanged
        for (const BandStroke& stroke : band.strokes) EXPECT_EQ(stroke.indexes, (WidthIndexSet{0, 0, 0, 0, 0}));
    }
}

TEST(RockBandStrokes, PieceWidths) {
    std::array<double, darkune::kWidthCount> widths{};
    widths[0] = 0.05;
    widths[1] = 0.07;
    widths[2] = 0.09;
    const double expected[5] = {0.25511823, 0.19842529, 0.14173235, 0, 0};
    const int32_t indexes[5] = {3, 2, 1, 0, 0};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(darkune::PieceWidth(widths, indexes[k]), expected[k], 5e-9);
    EXPECT_EQ(darkune::PieceWidth(kShadowLarge, 11), 0.0);
    EXPECT_EQ(darkune::PieceWidth(kShadowLarge, -1), 0.0);
    EXPECT_NEAR(darkune::PieceWidth(kShadowLarge, 10), 0.23 * 2.834647, 1e-12);
}

// ---- in the document ---------------------------------------------------------

class RockBandInDocument : public testsupport::InProcessModuleTest<shell::kDarkuneSuiteTable> {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        band = doc().layers.front().get();
        band->title = "Schattenseite/gross";
    }
    // A new group at the top of the band layer.
    host::Art* NewGroup() { return doc().newArt(kGroupArt, kPlaceInsideOnTop, band->root.get()); }
    ArtHandle Handle(host::Art* art) { return host::toHandle(art); }

    host::Layer* band = nullptr;
};

TEST_F(RockBandInDocument, BandOfTwoPointsWithItsMask) {
    host::Art* group = NewGroup();
    group->name = "Schattenseite/gross";
    ASSERT_EQ(darkune::GenerateRockBand(Handle(group), kUpper, kLower, darkune::kShadowSideCode,
                                        darkune::kConvexCode, kShadowLarge, true),
              kNoErr);
    EXPECT_EQ(group->name, "Felsband");
    ASSERT_EQ(group->children.size(), 20u);
    // Each later piece lies below the earlier ones: the first piece on top.
    const double firstStroke[5] = {0.53858293, 0.36850411, 0.31181117, 0.22677176, 0};
    for (std::size_t k = 0; k < 5; ++k) {
        const host::Art& piece = *group->children[k];
        EXPECT_EQ(piece.name, "Cliff");
        EXPECT_EQ(piece.type, kPathArt);
        EXPECT_FALSE(piece.closed);
        ASSERT_EQ(piece.segments.size(), 2u);
        EXPECT_EQ(piece.style->fillPaint, 0);
        EXPECT_EQ(piece.style->strokePaint, 1);
        EXPECT_EQ(piece.style->stroke.color.kind, kProcessColor);
        EXPECT_EQ(piece.style->stroke.color.cmyk.black, 1.0f);
        EXPECT_EQ(piece.style->stroke.color.cmyk.cyan, 0.0f);
        EXPECT_EQ(piece.style->stroke.dash.length, 0);
        EXPECT_NEAR(piece.style->stroke.width, firstStroke[k], 1e-7);
        for (const PathSegment& s : piece.segments) {
            EXPECT_EQ(s.in.x, s.anchor.x);
            EXPECT_EQ(s.out.y, s.anchor.y);
            EXPECT_EQ(s.corner, 1);
        }
    }
    EXPECT_NEAR(group->children[0]->segments[1].anchor.x, 17.3205, 1e-4);
    EXPECT_EQ(group->children[4]->segments[1].anchor.x, 100.0f);

    // The mask: layer "Maske" directly below the band's layer, at 0.5, one
    // open 13-point path whose last point is its first; the band's layer current.
    ASSERT_EQ(doc().layers.size(), 2u);
    const host::Layer* mask = doc().layers[1].get();
    EXPECT_EQ(mask->title, "Maske");
    EXPECT_EQ(mask->root->opacity, 0.5f);
    EXPECT_EQ(band->root->opacity, 1.0f);
    EXPECT_EQ(doc().currentLayer, band);
    ASSERT_EQ(mask->root->children.size(), 1u);
    const host::Art& outline = *mask->root->children[0];
    EXPECT_EQ(outline.name, "Cliff");
    EXPECT_FALSE(outline.closed);
    ASSERT_EQ(outline.segments.size(), 13u);
    EXPECT_EQ(outline.segments.front().anchor.x, outline.segments.back().anchor.x);
    EXPECT_EQ(outline.segments.front().anchor.y, outline.segments.back().anchor.y);
    EXPECT_EQ(outline.style->fillPaint, 1);
    EXPECT_EQ(outline.style->fill.color.kind, kProcessColor);
    EXPECT_FLOAT_EQ(outline.style->fill.color.cmyk.black, 0.4f);
    EXPECT_EQ(outline.style->strokePaint, 1);
    EXPECT_FLOAT_EQ(outline.style->stroke.width, 0.03f);
    EXPECT_EQ(outline.style->stroke.color.cmyk.black, 1.0f);

    // Drawn again into a second group: the same pieces.
    host::Art* again = NewGroup();
    darkune::GenerateRockBand(Handle(again), kUpper, kLower, darkune::kShadowSideCode, darkune::kConvexCode,
                              kShadowLarge, false);
    ASSERT_EQ(again->children.size(), group->children.size());
    for (std::size_t k = 0; k < again->children.size(); ++k) {
        EXPECT_EQ(again->children[k]->segments[0].anchor.x, group->children[k]->segments[0].anchor.x);
        EXPECT_EQ(again->children[k]->segments[1].anchor.y, group->children[k]->segments[1].anchor.y);
        EXPECT_EQ(again->children[k]->style->stroke.width, group->children[k]->style->stroke.width);
    }
    EXPECT_EQ(mask->root->children.size(), 1u);  // no mask asked for
}

TEST_F(RockBandInDocument, TwoBandsShareTheMaskLayer) {
    const std::array<FloatPoint, 2> farUpper = {{{0, 200}, {80, 210}}};
    const std::array<FloatPoint, 2> farLower = {{{0, 250}, {80, 260}}};
    darkune::GenerateRockBand(Handle(NewGroup()), kUpper, kLower, darkune::kLightSideCode, darkune::kLinearCode,
                              kShadowLarge, true);
    // The second band from another current layer: "Maske" is found, not inserted again.
    host::Layer* other = doc().insertLayer(nullptr, kPlaceAboveAll, "andere");
    doc().currentLayer = other;
    darkune::GenerateRockBand(Handle(NewGroup()), farUpper, farLower, darkune::kLightSideCode, darkune::kLinearCode,
                              kShadowLarge, true);
    ASSERT_EQ(doc().layers.size(), 3u);
    EXPECT_EQ(doc().layers[1].get(), band);
    const host::Layer* mask = doc().layers[2].get();
    EXPECT_EQ(mask->title, "Maske");
    ASSERT_EQ(mask->root->children.size(), 2u);
    EXPECT_EQ(mask->root->children[1]->segments[0].anchor.y, 200.0f);  // the later one at the bottom
    EXPECT_EQ(doc().currentLayer, other);
}

// Suites that fail one call, to see what a failed write leaves.
const PathStyleSuite* gRealStyle = nullptr;
ErrorCode FailingSetPathStyle(ArtHandle, const PathStyle*) {
    return kBadParameter;
}
const PathSuite* gRealPath = nullptr;
int gSegmentCalls = 0;
int gFailSegmentCall = 0;
ErrorCode CountingSetPathSegments(ArtHandle art, int16_t first, int16_t count, const PathSegment* segments) {
    if (++gSegmentCalls == gFailSegmentCall) return kBadParameter;
    return gRealPath->SetPathSegments(art, first, count, segments);
}

TEST_F(RockBandInDocument, FailedPieceOrMaskLeavesNoEmptyPathAndTheCurrentLayer) {
    host::Art* group = NewGroup();
    darkune::BandStroke stroke{};
    for (std::size_t k = 0; k < 6; ++k) stroke.points[k] = {static_cast<double>(k), 0};
    stroke.indexes = {1, 2, 3, 4, 5};

    gRealStyle = sPathStyle;
    PathStyleSuite failingStyle = *sPathStyle;
    failingStyle.SetPathStyle = FailingSetPathStyle;
    sPathStyle = &failingStyle;
    EXPECT_EQ(darkune::WriteBandStrokes(kShadowLarge, Handle(group), stroke), kBadParameter);
    EXPECT_TRUE(group->children.empty());
    EXPECT_EQ(group->name, "Felsband");
    const RockBandDrawing drawing = ShadowConvex(kUpper, kLower);
    EXPECT_EQ(darkune::DrawBandMask(drawing.outline), kBadParameter);
    sPathStyle = gRealStyle;
    ASSERT_EQ(doc().layers.size(), 2u);
    EXPECT_TRUE(doc().layers[1]->root->children.empty());
    EXPECT_EQ(doc().currentLayer, band);

    // The third piece's second point cannot be set: two pieces stay.
    gRealPath = sPath;
    PathSuite countingPath = *sPath;
    countingPath.SetPathSegments = CountingSetPathSegments;
    sPath = &countingPath;
    gSegmentCalls = 0;
    gFailSegmentCall = 6;
    EXPECT_EQ(darkune::WriteBandStrokes(kShadowLarge, Handle(group), stroke), kBadParameter);
    EXPECT_EQ(group->children.size(), 2u);
    gSegmentCalls = 0;
    gFailSegmentCall = 1;
    EXPECT_EQ(darkune::DrawBandMask(drawing.outline), kBadParameter);
    sPath = gRealPath;
    EXPECT_TRUE(doc().layers[1]->root->children.empty());
    EXPECT_EQ(doc().currentLayer, band);

    // A locked "Maske": its group cannot be changed; the current layer stays.
    doc().layers[1]->editable = false;
    EXPECT_NE(darkune::DrawBandMask(drawing.outline), kNoErr);
    EXPECT_EQ(doc().currentLayer, band);
}

}  // namespace
