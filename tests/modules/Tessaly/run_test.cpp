// The run in-process against the host library: a table of placeholders
// (snapped to a track point, projected onto a piece, out of reach, at
// junctions of every kind), each placed symbol compared with RotatePoint of
// the reference, the selection afterwards, and the stops and refusals.
#include "tessaly.hpp"
#include "module_fixture.hpp"
#include "tests/support/cubic_oracle.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <host/runtime/runtime.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tessaly::TessalyParameters;

using testsupport::Corner;

double Direction(double x1, double y1, double x2, double y2) { return std::atan2(y2 - y1, x2 - x1) * 180 / M_PI; }

class TessalyRun : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        Open(std::make_unique<host::Document>());
        roads = doc().layers.front().get();
        roads->title = "Straßen";
        references = doc().insertLayer(nullptr, kPlaceAboveAll, "VRO_SYMBOL_REFERENCES");
        AddPath(references->root.get(), {{0, 0}, {1, 1}}, false, false);  // no symbol, shifts nothing
        symbol = doc().appendChild(references->root.get(), kGroupArt);
        symbol->name = "Kreuz";
        // Bounds (998 .. 1002, 1000 .. 1001): the reference point (1000, 1000.5).
        AddPath(symbol, {{998, 1000}, {1002, 1000}, {1001, 1001}}, false, false);
        AddPath(symbol, {{999, 1000.5f}, {1000, 1001}}, true, false);
        tessaly::WriteDefaults(&parameters);
    }

    host::Art* AddPath(host::Art* parent, const std::vector<FloatPoint>& anchors, bool closed, bool selected = true) {
        host::Art* art = doc().appendChild(parent, kPathArt);
        for (const FloatPoint& p : anchors) art->segments.push_back(Corner(p.x, p.y));
        art->closed = closed;
        art->attrs = selected ? kArtSelected : 0;
        art->style = host::Document::defaultPathStyle();
        return art;
    }
    host::Art* AddTrack(const std::vector<FloatPoint>& anchors, bool closed = false) {
        return AddPath(roads->root.get(), anchors, closed);
    }
    // A placeholder: a closed square of side 0.4 about the centre.
    host::Art* AddPlaceholder(FloatPoint c) {
        return AddTrack({{c.x - 0.2f, c.y - 0.2f}, {c.x + 0.2f, c.y - 0.2f}, {c.x + 0.2f, c.y + 0.2f},
                         {c.x - 0.2f, c.y + 0.2f}},
                        true);
    }
    std::vector<const host::Art*> Placed() {
        std::vector<const host::Art*> groups;
        if (const host::Layer* layer = doc().layerByTitle("VRO_SYMBOL_OCCURRENCES"))
            for (auto it = layer->root->children.rbegin(); it != layer->root->children.rend(); ++it)
                groups.push_back(it->get());
        return groups;
    }
    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry != nullptr ? entry->string : "<absent>";
    }
    bool HasLog() { return doc().dictionary->find("ActuellMessages") != nullptr; }

    void ExpectSymbol(const host::Art* group, FloatPoint at, double angle, bool selected) {
        ASSERT_EQ(group->name, "Kreuz");
        ASSERT_EQ(group->children.size(), symbol->children.size());
        for (std::size_t c = 0; c < symbol->children.size(); ++c) {
            const host::Art& from = *symbol->children[c];
            const host::Art& to = *group->children[c];
            EXPECT_EQ(to.closed, from.closed);
            EXPECT_EQ((to.attrs & kArtSelected) != 0, selected);
            ASSERT_EQ(to.segments.size(), from.segments.size());
            for (std::size_t s = 0; s < from.segments.size(); ++s) {
                float x = static_cast<float>(from.segments[s].anchor.x + (static_cast<double>(at.x) - 1000.0));
                float y = static_cast<float>(from.segments[s].anchor.y + (static_cast<double>(at.y) - 1000.5));
                RotatePoint(x, y, x, y, at.x, at.y, angle);
                EXPECT_NEAR(to.segments[s].anchor.x, x, 2e-4) << c << "/" << s;
                EXPECT_NEAR(to.segments[s].anchor.y, y, 2e-4) << c << "/" << s;
            }
        }
    }

    host::Layer* roads = nullptr;
    host::Layer* references = nullptr;
    host::Art* symbol = nullptr;
    TessalyParameters parameters{};
};

TEST_F(TessalyRun, PlaceholdersOnPointsPiecesAndJunctions) {
    // Tracks (straight pieces thin to their anchors).
    AddTrack({{0, 0}, {50, 0}, {50, 50}});                    // free ends at (0, 0) and (50, 50)
    AddTrack({{100, 0}, {150, 0}});                           // ends where the next one starts
    AddTrack({{150, 0}, {150, 50}});
    AddTrack({{300, 0}, {350, 0}});                           // both start at (300, 0)
    AddTrack({{300, 0}, {250, 10}});
    AddTrack({{450, 0.8727f}, {400, 0}});                     // -179 degrees into (400, 0)
    AddTrack({{400, 0}, {350, 0.8727f}});                     // 179 degrees out of it
    AddTrack({{500, 0}, {550, 0}});                           // three ends at (500, 0)
    AddTrack({{500, 0}, {500, 50}});
    AddTrack({{450, -50}, {500, 0}});
    AddTrack({{600, 200}, {650, 200}, {625, 240}}, true);     // closed, three anchors: a track
    AddTrack({{700, 0}, {800, 0}, {800, 100}, {700, 100}}, true);  // closed, four anchors: a placeholder

    struct Case {
        const char* name;
        FloatPoint centre;
        bool placed;
        FloatPoint at;
        double angle;
        bool selected;  // the symbol's paths
    };
    const double startToStart = (0 + (Direction(300, 0, 250, 10) - 180)) / 2;
    const Case cases[] = {
        {"track point within reach beats a nearer foot", {49, 0.9f}, true, {50, 0}, 45, false},
        {"projected onto a piece", {25, 1}, true, {25, 0}, 0, false},
        {"out of reach", {25, 5}, false, {}, 0, false},
        {"free start", {-0.5f, 0.3f}, true, {0, 0}, 0, false},
        {"free end", {50.2f, 50.5f}, true, {50, 50}, 90, false},
        {"two ends, start to end", {150.3f, 0.3f}, true, {150, 0}, 45, false},
        {"two ends, start to start", {300.2f, -0.2f}, true, {300, 0}, startToStart, false},
        {"two ends across 180 degrees", {400.3f, 0.1f}, true, {400, 0}, -180, false},
        {"three ends", {500.2f, 0.2f}, true, {500, 0}, 0, true},
        {"closed three-anchor track", {625, 200.5f}, true, {625, 200}, 0, false},
        {"near a closed four-anchor path", {750, 0.5f}, false, {}, 0, false},
    };
    std::vector<host::Art*> placeholders;
    for (const Case& c : cases) placeholders.push_back(AddPlaceholder(c.centre));

    tessaly::RunCounts counts;
    ASSERT_EQ(tessaly::AdjustSymbols(parameters, &counts), kNoErr);
    EXPECT_EQ(counts.tracks, 11);
    EXPECT_EQ(counts.placeholders, 12);
    EXPECT_EQ(counts.placed, 9);
    EXPECT_EQ(Log("PlugInMessage00"), "Tessaly");
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl Paths(Bahnen): 11");
    EXPECT_EQ(Log("PlugInMessage20"), "Anzahl Symbole: 12");
    EXPECT_EQ(Log("PlugInMessage30"), "davon werden bewegt: 9");

    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 9u);
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A placeholder stays where it was; unplaced ones are selected again.
        EXPECT_EQ((placeholders[i]->attrs & kArtSelected) != 0, !c.placed);
        EXPECT_NEAR(placeholders[i]->segments[0].anchor.x, c.centre.x - 0.2f, 1e-5);
        if (c.placed) ExpectSymbol(placed[next++], c.at, c.angle, c.selected);
    }
    // Every track ends the run deselected.
    for (const auto& art : roads->root->children) {
        if (art->segments.size() != 4 || !art->closed) {
            EXPECT_EQ(art->attrs & kArtSelected, 0);
        }
    }
}

TEST_F(TessalyRun, AStaleEntryOrAMissingLayerChangesNothing) {
    AddTrack({{0, 0}, {50, 0}});
    host::Art* placeholder = AddPlaceholder({25, 0.5f});
    parameters.symbolEntry = 1;  // one group only
    EXPECT_EQ(tessaly::AdjustSymbols(parameters), kNotFound);
    EXPECT_NE(placeholder->attrs & kArtSelected, 0);
    EXPECT_EQ(doc().layerByTitle("VRO_SYMBOL_OCCURRENCES"), nullptr);
    EXPECT_FALSE(HasLog());

    parameters.symbolEntry = 0;
    doc().deleteLayer(references);
    EXPECT_EQ(tessaly::AdjustSymbols(parameters), kNotFound);
    EXPECT_NE(placeholder->attrs & kArtSelected, 0);
    EXPECT_EQ(doc().layers.size(), 1u);
    EXPECT_FALSE(HasLog());
}

TEST_F(TessalyRun, CapacityStopsEndTheRunBeforeAnythingIsPlacedKeepTheSelectionAndSayWhy) {
    AddTrack({{0, 0}, {50, 0}});           // positions 0, 1
    AddTrack({{0, 10}, {50, 10}}, true);   // 2, 3 and the copy 4
    AddTrack({{0, 20}, {50, 20}, {60, 30}});  // 5 .. 7
    AddPlaceholder({25, 0.5f});
    host::Art* unselected = AddTrack({{0, 40}, {50, 40}});
    unselected->attrs = 0;
    struct Case {
        tessaly::Capacities capacities;
        ErrorCode result;
        std::vector<std::string> lines;  // the entry after its title: the capacity and the count
    };
    const Case cases[] = {
        {{.lastSegmentPosition = 6, .maxTracks = 10},
         tessaly::kSegmentStoreFull,
         {"Abbruch: mehr als 7 Segmente", "Anzahl Segmente: 8", "Es wurden keine Symbole bewegt."}},
        {{.lastSegmentPosition = 7, .maxTracks = 2},
         tessaly::kTooManyTracks,
         {"Abbruch: mehr als 2 Paths(Bahnen)", "Anzahl Paths(Bahnen): 3", "Es wurden keine Symbole bewegt."}},
        {{.lastSegmentPosition = 7, .maxTracks = 3},
         kNoErr,
         {"Anzahl Paths(Bahnen): 3", "Anzahl Symbole: 1", "davon werden bewegt: 1"}},
    };
    for (const Case& c : cases) {
        for (const auto& art : roads->root->children) art->attrs = art.get() == unselected ? 0 : kArtSelected;
        const size_t entries = host::readMessageLog(*doc().dictionary).size();
        EXPECT_EQ(tessaly::AdjustSymbols(parameters, nullptr, c.capacities), c.result);
        EXPECT_EQ(Placed().size(), c.result == kNoErr ? 1u : 0u);
        const std::vector<host::LogEntry> log = host::readMessageLog(*doc().dictionary);
        ASSERT_EQ(log.size(), entries + 1);
        EXPECT_EQ(log.back().title, "Tessaly");
        EXPECT_EQ(log.back().lines, c.lines);
        // A stop leaves every path as selected as it was; a run deselects the tracks.
        for (const auto& art : roads->root->children) {
            const bool wasSelected = art.get() != unselected;
            const bool selected = (art->attrs & kArtSelected) != 0;
            EXPECT_EQ(selected, c.result != kNoErr && wasSelected) << art->segments.size();
        }
        if (host::Layer* layer = doc().layerByTitle("VRO_SYMBOL_OCCURRENCES")) doc().deleteLayer(layer);
    }
}

TEST_F(TessalyRun, TracksWithoutAPieceAreIgnoredAndNothingSelectedIsRefused) {
    AddTrack({{20, 0}});                // one anchor, open
    AddTrack({{30, 0}}, true);          // one anchor, closed
    host::Art* placeholder = AddPlaceholder({20.2f, 0.2f});
    tessaly::RunCounts counts;
    ASSERT_EQ(tessaly::AdjustSymbols(parameters, &counts), kNoErr);
    EXPECT_EQ(counts.tracks, 0);
    EXPECT_EQ(counts.placed, 0);
    EXPECT_NE(placeholder->attrs & kArtSelected, 0);

    for (const auto& art : roads->root->children) art->attrs = 0;
    EXPECT_EQ(tessaly::AdjustSymbols(parameters), kSelectionInvalid);
}

TEST_F(TessalyRun, ATrackOfMoreThan8193PointsIsTakenWhole) {
    // 100 curved segments, no thinning: 10,101 points; a placeholder near the far end.
    host::Art* track = AddTrack({});
    for (int i = 0; i <= 100; ++i) {
        const float x = static_cast<float>(10 * i);
        track->segments.push_back(PathSegment{{x, 0}, {x - 3, 2}, {x + 3, -2}, 0});
    }
    AddPlaceholder({1000.3f, 0.3f});
    parameters.bezierTolerance = 0;
    ASSERT_EQ(tessaly::AdjustSymbols(parameters), kNoErr);
    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    // The free end: the direction of the last piece, from the cubic at t = 100/101.
    const double t = 100.0 / 101.0, s = 1 - t;
    const double bx = s * s * s * 990 + 3 * s * s * t * 993 + 3 * s * t * t * 997 + t * t * t * 1000;
    const double by = 3 * s * s * t * -2 + 3 * s * t * t * 2;
    ExpectSymbol(placed[0], {1000, 0}, Direction(static_cast<float>(bx), static_cast<float>(by), 1000, 0), false);
}

// The reference point is the centre of the reference as drawn: a closed bow
// whose handles reach y 4 draws only to y 3, so C = (1, 1.5) (the box of the
// cubic in closed form), and the copy sits at the placeholder's foot by P - C.
TEST_F(TessalyRun, TheReferencePointIsTheCentreOfTheCurveAsDrawn) {
    host::Art* bow = doc().appendChild(references->root.get(), kGroupArt);
    bow->name = "Bogen";
    host::Art* path = doc().appendChild(bow, kPathArt);
    path->segments = {PathSegment{{0, 0}, {0, 0}, {0, 4}, 1}, PathSegment{{2, 0}, {2, 4}, {2, 0}, 1}};
    path->closed = true;
    path->style = host::Document::defaultPathStyle();
    const oracle::Box box = oracle::DrawnBox(path->segments, true);
    const FloatPoint C{static_cast<float>(box.CentreX()), static_cast<float>(box.CentreY())};
    ASSERT_EQ(C.x, 1.0f);
    ASSERT_EQ(C.y, 1.5f);

    AddTrack({{0, 0}, {100, 0}});
    AddPlaceholder({50, 0.2f});
    parameters.symbolEntry = 1;
    ASSERT_EQ(tessaly::AdjustSymbols(parameters), kNoErr);
    EXPECT_EQ(Log("PlugInMessage30"), "davon werden bewegt: 1");
    const std::vector<const host::Art*> placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(placed[0]->children.size(), 1u);
    const host::Art& copy = *placed[0]->children[0];
    ASSERT_EQ(copy.segments.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        EXPECT_NEAR(copy.segments[s].anchor.x, path->segments[s].anchor.x + 50 - C.x, 1e-4) << s;
        EXPECT_NEAR(copy.segments[s].anchor.y, path->segments[s].anchor.y + 0 - C.y, 1e-4) << s;
    }
}

// A reference part that is a compound path (one element of two rings) is
// copied whole as it is drawn, so the symbols counted as moved hold it; a
// reference with nothing to copy (a text alone) places nothing, and the log
// names the text and says that no symbol holds anything.
TEST_F(TessalyRun, ACompoundPartIsCopiedWholeAndNothingToCopyIsSaid) {
    host::Art* bridge = doc().appendChild(references->root.get(), kGroupArt);
    bridge->name = "Brücke";
    host::Art* compound = doc().appendChild(bridge, kCompoundPathArt);
    for (float x : {0.0f, 3.0f}) {
        host::Art* ring = doc().appendChild(compound, kPathArt);
        for (const FloatPoint& p : {FloatPoint{x, 0}, FloatPoint{x + 1, 0}, FloatPoint{x + 1, 1}})
            ring->segments.push_back(Corner(p.x, p.y));
        ring->closed = true;
        ring->style = host::Document::defaultPathStyle();
    }
    host::Art* label = doc().appendChild(references->root.get(), kGroupArt);
    label->name = "Nur Text";
    host::Art* text = doc().appendChild(label, kTextFrameArt);
    text->name = "Beschriftung";

    AddTrack({{0, 0}, {100, 0}});
    AddPlaceholder({30, 0.2f});
    AddPlaceholder({60, 0.2f});
    parameters.symbolEntry = 1;
    ASSERT_EQ(tessaly::AdjustSymbols(parameters), kNoErr);
    EXPECT_EQ(Log("PlugInMessage30"), "davon werden bewegt: 2");
    EXPECT_EQ(Log("PlugInMessageN0"), "3");
    const std::vector<const host::Art*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    const double xs[2] = {30, 60};
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(placed[k]->children.size(), 1u);
        const host::Art& copy = *placed[k]->children[0];
        ASSERT_EQ(copy.type, kCompoundPathArt);
        ASSERT_EQ(copy.children.size(), 2u);
        // C = (2, 0.5): each ring moved by (x - 2, -0.5).
        for (std::size_t r = 0; r < 2; ++r)
            for (std::size_t s = 0; s < 3; ++s) {
                const PathSegment& from = compound->children[r]->segments[s];
                EXPECT_NEAR(copy.children[r]->segments[s].anchor.x, from.anchor.x + xs[k] - 2, 1e-4);
                EXPECT_NEAR(copy.children[r]->segments[s].anchor.y, from.anchor.y - 0.5, 1e-4);
            }
    }

    // The text alone: nothing placed, and the log says so.
    for (auto& art : roads->root->children) art->attrs |= kArtSelected;
    parameters.symbolEntry = 2;
    ASSERT_EQ(tessaly::AdjustSymbols(parameters), kNoErr);
    EXPECT_EQ(Placed().size(), 2u);
    EXPECT_EQ(Log("PlugInMessage31"), "davon werden bewegt: 0");
    EXPECT_EQ(Log("PlugInMessage41"), "Nicht kopiert aus Symbol \"Nur Text\": Text \"Beschriftung\"");
    EXPECT_EQ(Log("PlugInMessage51"), "Symbol \"Nur Text\" enthaelt nichts, was kopiert wird: keine Symbole plaziert");
}

}  // namespace
