// The palette's five steps in-process against the host library with the
// module's static library: what the marks look like, the lists behind the
// dictionary's entries, the work area's edges, "Gruppen als Symbole", and
// the steps' refusals (no document, a negative mark radius, a host error in
// the node finder). The whole workflow through the real module is the
// batch test beside this one.
#include "cubic_oracle.hpp"
#include "module_fixture.hpp"
#include "obrenza.hpp"
#include "support.hpp"

#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using obrenza::FitListKind;
using obrenza::FitListStore;
using obrenza::FitSettings;

constexpr double kMm = obrenza::kPointsPerMm;
const std::string kFixture = std::string(FIXTURE_DIR) + "/fitting.svg";

class FittingSteps : public testsupport::InProcessModuleTest<shell::kObrenzaSuiteTable> {
protected:
    void SetUp() override { Open(testsupport::readFile(kFixture)); }

    void Select(const std::vector<std::string>& specs) {
        std::vector<std::string> all{"none"};
        all.insert(all.end(), specs.begin(), specs.end());
        std::string error;
        ASSERT_TRUE(host::applySelection(doc(), all, error)) << error;
    }
    host::Art& Named(const std::string& name) {
        host::Art* found = nullptr;
        doc().walk([&](host::Art* art) {
            if (art->name == name && found == nullptr) found = art;
        });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }
    std::optional<int32_t> Entry(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry != nullptr ? std::optional<int32_t>(entry->integer) : std::nullopt;
    }
    host::Layer* Layer(const std::string& title) { return doc().layerByTitle(title); }

    // Reference nodes of the three reference lines, active nodes of the map.
    void FindBothNodeLists() {
        Select({"layer:Referenz"});
        ASSERT_EQ(obrenza::FindReferenceNodes(lists, 0.1 * kMm, 0.5 * kMm), "Anzahl Referenzknoten: 2");
        Select({"layer:Karte"});
        ASSERT_EQ(obrenza::FindActiveNodes(lists, 0.1 * kMm, 0.5 * kMm), "Anzahl Knoten zum Einpassen: 2");
    }

    // Stores vectors that differ from place to place, so that every centre
    // moves by its own shift.
    std::vector<obrenza::FitVector> StoreVaryingVectors() {
        std::vector<obrenza::FitVector> vectors;
        for (int i = 0; i < 3; ++i) {
            obrenza::FitVector v;
            v.x = 100.0f * static_cast<float>(i);
            v.y = 0;
            v.dx = static_cast<float>(i + 1);
            v.dy = static_cast<float>(2 * i);
            vectors.push_back(v);
        }
        DocumentHandle document = nullptr;
        EXPECT_EQ(sDocument->GetDocument(&document), kNoErr);
        DictionaryRef dictionary = nullptr;
        EXPECT_EQ(sDocument->GetDocumentDictionary(&dictionary), kNoErr);
        EXPECT_EQ(obrenza::StoreVectors(lists, document, dictionary, vectors), kNoErr);
        sDictionary->Release(dictionary);
        return vectors;
    }

    FitListStore lists;
};

TEST_F(FittingSteps, NodeMarksAreHalfTransparentCircleGroupsOnTheirMarkerLayer) {
    host::Layer* current = doc().currentLayer;
    FindBothNodeLists();
    // Every step makes "Arbeitsbereich" when missing (here it is there); the
    // marks go to their marker layers above all, the current layer stays.
    EXPECT_EQ(doc().currentLayer, current);
    ASSERT_NE(Layer("MARKIERUNG Ref.-Knoten"), nullptr);
    ASSERT_NE(Layer("MARKIERUNG Akt.-Knoten"), nullptr);
    const host::Art& marks = *Layer("MARKIERUNG Ref.-Knoten")->root;
    ASSERT_EQ(marks.children.size(), 2u);
    const double r = 0.5 * kMm;
    for (const auto& group : marks.children) {
        EXPECT_EQ(group->type, kGroupArt);
        EXPECT_FLOAT_EQ(group->opacity, 0.5f);
        ASSERT_EQ(group->children.size(), 2u);
        const host::Art& inner = *group->children[0];  // on top of the outer circle
        const host::Art& outer = *group->children[1];
        EXPECT_TRUE(outer.closed);
        ASSERT_EQ(outer.segments.size(), 4u);
        const FloatPoint centre{outer.segments[0].anchor.x, outer.segments[2].anchor.y + static_cast<float>(r)};
        // Clockwise from the top, handles r / 1.8 long, corners.
        EXPECT_NEAR(outer.segments[0].anchor.y - centre.y, r, 1e-4);
        EXPECT_NEAR(outer.segments[0].out.x - outer.segments[0].anchor.x, r / 1.8, 1e-4);
        EXPECT_NEAR(outer.segments[1].anchor.x - centre.x, r, 1e-4);
        EXPECT_EQ(outer.segments[1].corner, 1);
        EXPECT_NEAR(inner.segments[0].anchor.y - centre.y, r / 5, 1e-4);
        EXPECT_TRUE(outer.style->fillPaint);
        EXPECT_FALSE(inner.style->fillPaint);
        EXPECT_EQ(outer.style->fill.color.kind, kProcessColor);
        EXPECT_FLOAT_EQ(outer.style->fill.color.cmyk.cyan, 0.4f);
        EXPECT_FLOAT_EQ(outer.style->fill.color.cmyk.magenta, 0.1f);
        EXPECT_FLOAT_EQ(outer.style->stroke.color.cmyk.cyan, 1.0f);
        EXPECT_FLOAT_EQ(outer.style->stroke.color.cmyk.magenta, 0.25f);
        EXPECT_FLOAT_EQ(outer.style->stroke.width, static_cast<float>(r / 5));
        EXPECT_FLOAT_EQ(inner.style->stroke.width, static_cast<float>(r / 5));
        EXPECT_EQ(outer.style->stroke.dash.length, 0);
    }
    // The reference nodes: the host lists the top path (Ref 3) first, so the
    // first node is where Ref 3 meets Ref 2, (200, 200); its mark lies below.
    const auto& first = marks.children[1]->children[1]->segments;
    EXPECT_FLOAT_EQ(first[0].anchor.x, 200.0f);
    EXPECT_FLOAT_EQ(first[1].anchor.y, 200.0f);
    EXPECT_FLOAT_EQ(marks.children[0]->children[1]->segments[1].anchor.y, 100.0f);
    const host::Art& active = *Layer("MARKIERUNG Akt.-Knoten")->root->children[0]->children[1];
    EXPECT_FLOAT_EQ(active.style->fill.color.cmyk.magenta, 0.4f);
    EXPECT_FLOAT_EQ(active.style->fill.color.cmyk.yellow, 0.1f);
    EXPECT_FLOAT_EQ(active.style->stroke.color.cmyk.magenta, 1.0f);
    EXPECT_FLOAT_EQ(active.style->stroke.color.cmyk.yellow, 0.25f);

    // The entries hold the counts and tokens of this run's lists.
    EXPECT_EQ(Entry("ReferenceCount"), 2);
    EXPECT_EQ(Entry("ActiveCount"), 2);
    EXPECT_TRUE(Entry("ReferenceAddress").has_value());
    EXPECT_NE(Entry("ReferenceAddress"), Entry("ActiveAddress"));
    EXPECT_EQ(lists.size(), 2u);

    // Vectors: two, each marked by a line from the reference to the active node.
    ASSERT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Anzahl Vektoren: 2");
    const host::Art& vectorMarks = *Layer("MARKIERUNG Vector")->root;
    ASSERT_EQ(vectorMarks.children.size(), 2u);
    const host::Art& line = *vectorMarks.children[1];
    EXPECT_FALSE(line.closed);
    ASSERT_EQ(line.segments.size(), 2u);
    EXPECT_FLOAT_EQ(line.segments[0].anchor.x, 200.0f);
    EXPECT_FLOAT_EQ(line.segments[1].anchor.x, 201.5f);
    EXPECT_FLOAT_EQ(line.style->stroke.width, 0.2f);
    EXPECT_FLOAT_EQ(line.style->stroke.color.cmyk.black, 1.0f);
    EXPECT_FALSE(line.style->fillPaint);
    EXPECT_EQ(Entry("VectorCount"), 2);
}

// The lists belong to this document in this run: a copy of it (as a saved
// document opened again) has the entries but no lists; a count that does not
// match its list makes the list absent too.
TEST_F(FittingSteps, ListsAreFoundOnlyForTheirDocumentAndCount) {
    FindBothNodeLists();
    std::unique_ptr<host::Document> copy = doc().clone();
    std::string error;
    auto reopened = host::readSvgString(host::writeSvgString(doc()), error);
    ASSERT_TRUE(reopened) << error;
    ASSERT_EQ(reopened->dictionary->find("ReferenceCount")->integer, 2);
    Open(std::move(reopened));
    EXPECT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Weder Ref.- noch Einpassknoten gespeichert!");
    std::vector<host::LogEntry> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().lines, (std::vector<std::string>{"Anzahl Referenzknoten: 0", "Anzahl Knoten zum Einpassen: 0",
                                                          "Anzahl Vektoren: 0"}));
    // Back on the first document's copy (another document): still none.
    Open(std::move(copy));
    EXPECT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Weder Ref.- noch Einpassknoten gespeichert!");

    // On a document of its own, a count entry changed by hand hides its list.
    Open(testsupport::readFile(kFixture));
    FindBothNodeLists();
    doc().dictionary->find("ActiveCount")->integer = 3;
    EXPECT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Es sind keine Einpassknoten gespeichert!");
    doc().dictionary->find("ActiveCount")->integer = 2;
    EXPECT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Anzahl Vektoren: 2");
}

// No node found: the reference nodes stay; the active nodes are dropped
// (their count entry stays), so the vectors miss them.
TEST_F(FittingSteps, FindingNoNodeKeepsReferenceNodesAndDropsActiveNodes) {
    FindBothNodeLists();
    Select({"name:Weg"});
    EXPECT_EQ(obrenza::FindReferenceNodes(lists, 0.1 * kMm, 0.5 * kMm), "Anzahl Referenzknoten: 0");
    EXPECT_EQ(Entry("ReferenceCount"), 2);
    EXPECT_EQ(obrenza::FindActiveNodes(lists, 0.1 * kMm, 0.5 * kMm), "Anzahl Knoten zum Einpassen: 0");
    EXPECT_EQ(Entry("ActiveCount"), 2);
    EXPECT_FALSE(Entry("ActiveAddress").has_value());
    EXPECT_EQ(lists.size(), 1u);  // the active list is freed
    EXPECT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Es sind keine Einpassknoten gespeichert!");
    const std::vector<host::LogEntry> log = Log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2].lines, (std::vector<std::string>{"Anzahl Referenzknoten: 0"}));
    EXPECT_EQ(log[4].title, "Einpassung");
    EXPECT_EQ(log[4].lines, (std::vector<std::string>{"Anzahl Referenzknoten: 2", "Anzahl Knoten zum Einpassen: 0",
                                                      "Anzahl Vektoren: 0"}));
}

// Refusals: no document (nothing touched at all), a negative mark radius
// (nothing stored, marked or logged, the stored active nodes kept), and a
// host error inside the node finder (its own message, nothing logged).
TEST_F(FittingSteps, NoDocumentNegativeRadiusAndAReadError) {
    FindBothNodeLists();
    const std::size_t entries = Log().size();
    Select({"layer:Referenz"});
    EXPECT_EQ(obrenza::FindReferenceNodes(lists, 0.1 * kMm, -0.5 * kMm), "Eingabe bitte >=  0.00");
    Select({"layer:Karte"});
    EXPECT_EQ(obrenza::FindActiveNodes(lists, 0.1 * kMm, -1), "Eingabe bitte >=  0.00");
    EXPECT_TRUE(Entry("ActiveAddress").has_value());
    EXPECT_EQ(Log().size(), entries);
    EXPECT_EQ(Layer("MARKIERUNG Akt.-Knoten")->root->children.size(), 2u);

    // The layer title cannot be read: the finder's own error text.
    const LayerSuite* layers = sLayer;
    LayerSuite failing = *sLayer;
    failing.GetLayerTitle = [](LayerHandle, char*, int32_t) -> ErrorCode { return kBadParameter; };
    sLayer = &failing;
    EXPECT_EQ(obrenza::FindActiveNodes(lists, 0.1 * kMm, 0.5 * kMm), "Fehler beim Lesen der Pfade");
    sLayer = layers;
    EXPECT_EQ(Log().size(), entries);

    // No document: every step ends at once.
    std::unique_ptr<host::Document> kept = host.takeDocument();
    const std::size_t stored = lists.size();
    EXPECT_EQ(obrenza::FindReferenceNodes(lists, 0.1 * kMm, 0.5 * kMm), std::nullopt);
    EXPECT_EQ(obrenza::FindActiveNodes(lists, 0.1 * kMm, 0.5 * kMm), std::nullopt);
    EXPECT_EQ(obrenza::RereadNodeMarks(lists), std::nullopt);
    EXPECT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), std::nullopt);
    EXPECT_EQ(obrenza::FitMap(lists, FitSettings{}), std::nullopt);
    EXPECT_EQ(lists.size(), stored);
}

// Five selected circles on the reference-mark layer read back as two nodes
// (the first, third and fifth circle give nodes; five halves to two); the
// tables grow past 20,000 nodes.
TEST_F(FittingSteps, RereadingMarksCountsEveryOtherCircle) {
    host::Layer* markLayer = doc().insertLayer(nullptr, kPlaceAboveAll, "MARKIERUNG Ref.-Knoten");
    auto circle = [&](host::Layer* layer, float x, float y) {
        host::Art* art = doc().appendChild(layer->root.get(), kPathArt);
        for (FloatPoint p : {FloatPoint{x, y + 1}, FloatPoint{x + 1, y}, FloatPoint{x, y - 1}, FloatPoint{x - 1, y}})
            art->segments.push_back(PathSegment{p, p, p, 1});
        art->closed = true;
        art->attrs = kArtSelected;
    };
    for (int k = 0; k < 5; ++k) circle(markLayer, 10.0f * static_cast<float>(k), 5);
    EXPECT_EQ(obrenza::RereadNodeMarks(lists), "Referenzknoten: 2, Einpassknoten: 0");
    EXPECT_EQ(Entry("ReferenceCount"), 2);
    EXPECT_FALSE(Entry("ActiveCount").has_value());
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Anzahl Referenzknoten: 2", "Anzahl Knoten zum Einpassen: 0"}));

    host::Layer* activeLayer = doc().insertLayer(nullptr, kPlaceAboveAll, "MARKIERUNG Akt.-Knoten");
    for (int k = 0; k < 2 * 20001; ++k)
        circle(activeLayer, static_cast<float>(k % 400), static_cast<float>(k / 400));
    EXPECT_EQ(obrenza::RereadNodeMarks(lists), "Referenzknoten: 2, Einpassknoten: 20001");
    EXPECT_EQ(Entry("ActiveCount"), 20001);
}

// The work area: an anchor on its left or bottom edge stays, one on its
// right or top edge moves; paths on marker layers and on "Arbeitsbereich"
// never move; a path with no selected anchor is an element with no points.
TEST_F(FittingSteps, WorkAreaEdgesAndLayersThatNeverMove) {
    FindBothNodeLists();
    ASSERT_EQ(obrenza::FindVectors(lists, 1.0 * kMm), "Anzahl Vektoren: 2");
    host::Art* edges = doc().appendChild(Layer("Karte")->root.get(), kPathArt);
    edges->name = "Kanten";
    for (FloatPoint p : {FloatPoint{50, 100}, FloatPoint{100, 50}, FloatPoint{260, 100}, FloatPoint{100, 260}})
        edges->segments.push_back(PathSegment{p, p, p, 1});
    Select({"name:Kanten", "name:Rahmen", "layer:MARKIERUNG Vector"});
    // Weg selected by its handle only: an element without points.
    host::Art& way = Named("Weg");
    way.attrs |= kArtSelected;
    way.editSegmentSelection() = {kSegmentInSelected, kSegmentNotSelected};
    EXPECT_EQ(obrenza::FitMap(lists, FitSettings{}), "Bewegte Elemente: 2 und Punkte: 2");
    EXPECT_FLOAT_EQ(edges->segments[0].anchor.x, 50.0f);   // left edge
    EXPECT_FLOAT_EQ(edges->segments[1].anchor.y, 50.0f);   // bottom edge
    EXPECT_FLOAT_EQ(edges->segments[2].anchor.x, 258.5f);  // right edge: moved by (-1.5, 1)
    EXPECT_FLOAT_EQ(edges->segments[3].anchor.y, 261.0f);  // top edge
    EXPECT_FLOAT_EQ(Named("Rahmen").segments[0].anchor.x, 50.0f);
    EXPECT_FLOAT_EQ(Layer("MARKIERUNG Vector")->root->children[0]->segments[0].anchor.x, 200.0f);
    const auto log = Log();
    EXPECT_EQ(log.back().lines, (std::vector<std::string>{"Anzahl Vektoren: 2", "Bewegte Elemente: 2 und Punkte: 2"}));
}

// Without vectors nothing moves, but the selected anchors are counted; the
// step makes the layer "Arbeitsbereich" when it is missing, as every step does.
TEST_F(FittingSteps, WithoutVectorsTheAnchorsAreCountedAndNothingMoves) {
    doc().deleteLayer(Layer("Arbeitsbereich"));
    Select({"layer:Karte"});
    EXPECT_EQ(obrenza::FitMap(lists, FitSettings{}), "Bewegte Elemente: 4 und Punkte: 8");
    EXPECT_FLOAT_EQ(Named("Karte 1").segments[0].anchor.x, 101.5f);
    EXPECT_EQ(Log().back().lines, (std::vector<std::string>{"Anzahl Vektoren: 0", "Bewegte Elemente: 4 und Punkte: 8"}));
    EXPECT_TRUE(Layer("Arbeitsbereich") != nullptr);
}

// "Gruppen als Symbole" with an action radius of 1000.
FitSettings GroupsAsSymbols() {
    FitSettings settings;
    settings.groupsAsSymbols = true;
    settings.actionRadius = 1000;
    return settings;
}

// The shift that the vectors give a centre under those settings, computed
// apart from the run (the three nearest vectors within the radius).
FloatPoint CentreShift(const std::vector<obrenza::FitVector>& vectors, FloatPoint centre) {
    const obrenza::VectorIndex index(vectors);
    std::vector<obrenza::FitSlot> scratch;
    FloatPoint moved = centre;
    obrenza::ComputeFitDisplacement(index, 3, 1000, scratch, 30, false, moved);
    return FloatPoint{moved.x - centre.x, moved.y - centre.y};
}

// "Gruppen als Symbole": every point of a group moves by the shift of the
// group's centre as it was before anything moved; a path directly on a layer
// by the shift of the layer's centre.
TEST_F(FittingSteps, GroupsAsSymbolsMoveByTheirCentresShift) {
    const std::vector<obrenza::FitVector> vectors = StoreVaryingVectors();

    host::Layer* layer = Layer("Karte");
    host::Art* group = doc().appendChild(layer->root.get(), kGroupArt);
    group->name = "Gruppe";
    for (float x : {20.0f, 80.0f}) {
        host::Art* path = doc().appendChild(group, kPathArt);
        for (float y : {10.0f, 30.0f}) path->segments.push_back(PathSegment{{x, y}, {x, y}, {x, y}, 1});
    }
    Select({"name:Gruppe", "name:Weg"});
    const std::vector<FloatPoint> before = {group->children[0]->segments[0].anchor, group->children[1]->segments[1].anchor};
    FloatRect layerBounds{};
    ASSERT_TRUE(doc().bounds(layer->root.get(), layerBounds));
    ASSERT_EQ(obrenza::FitMap(lists, GroupsAsSymbols()), "Bewegte Elemente: 3 und Punkte: 6");
    auto shiftOf = [&](FloatPoint centre) { return CentreShift(vectors, centre); };
    // The group's centre (50, 20), displaced as one point, moves all four anchors.
    const FloatPoint groupShift = shiftOf({50, 20});
    EXPECT_NE(groupShift.x, 0.0f);
    EXPECT_EQ(group->children[0]->segments[0].anchor.x, before[0].x + groupShift.x);
    EXPECT_EQ(group->children[0]->segments[0].anchor.y, before[0].y + groupShift.y);
    EXPECT_EQ(group->children[1]->segments[1].anchor.x, before[1].x + groupShift.x);
    EXPECT_EQ(group->children[1]->segments[1].anchor.y, before[1].y + groupShift.y);
    // Weg lies directly on "Karte": it moves by the shift of the layer's centre.
    const FloatPoint layerShift =
        shiftOf({static_cast<float>((static_cast<double>(layerBounds.left) + layerBounds.right) / 2),
                 static_cast<float>((static_cast<double>(layerBounds.top) + layerBounds.bottom) / 2)});
    EXPECT_EQ(Named("Weg").segments[0].anchor.x, 150.0f + layerShift.x);
    EXPECT_EQ(Named("Weg").segments[1].anchor.y, 300.0f + layerShift.y);
    EXPECT_NE(layerShift.x, groupShift.x);
}

// A symbol is moved whole: a group that holds a sub-group and a path moves
// every point of both by the shift of its own centre, the centre of its
// curves as drawn (the box of each cubic in closed form), and the two parts
// stay together.
TEST_F(FittingSteps, ASymbolWithASubGroupMovesAsOne) {
    const std::vector<obrenza::FitVector> vectors = StoreVaryingVectors();
    host::Layer* layer = Layer("Karte");
    host::Art* symbol = doc().appendChild(layer->root.get(), kGroupArt);
    symbol->name = "Symbol";
    host::Art* part = doc().appendChild(symbol, kGroupArt);
    part->name = "Teil";
    // An arch with uneven handles: its handle box reaches y 60, the curve 45.
    host::Art* arch = doc().appendChild(part, kPathArt);
    arch->segments = {PathSegment{{40, 0}, {40, 0}, {40, 60}, 1}, PathSegment{{70, 0}, {90, 60}, {70, 0}, 1}};
    host::Art* stem = doc().appendChild(symbol, kPathArt);
    stem->segments = {PathSegment{{30, -10}, {30, -10}, {30, -10}, 1}, PathSegment{{35, 20}, {35, 20}, {35, 20}, 1}};
    Select({"name:Symbol"});
    const std::vector<PathSegment> archBefore = arch->segments, stemBefore = stem->segments;

    // The centre of the symbol as drawn, computed apart from the host.
    oracle::Box box = oracle::DrawnBox(archBefore, false);
    const oracle::Box stemBox = oracle::DrawnBox(stemBefore, false);
    box.left = std::min(box.left, stemBox.left), box.right = std::max(box.right, stemBox.right);
    box.bottom = std::min(box.bottom, stemBox.bottom), box.top = std::max(box.top, stemBox.top);
    ASSERT_NEAR(static_cast<double>(box.top), 45.0, 1e-9);  // 3 * 60 / 4 at t = 1/2
    const FloatPoint centre{static_cast<float>(box.CentreX()), static_cast<float>(box.CentreY())};

    ASSERT_EQ(obrenza::FitMap(lists, GroupsAsSymbols()), "Bewegte Elemente: 2 und Punkte: 4");
    const FloatPoint shift = CentreShift(vectors, centre);
    ASSERT_NE(shift.y, 0.0f);
    for (const auto& [after, before] : {std::pair{arch, archBefore}, std::pair{stem, stemBefore}}) {
        ASSERT_EQ(after->segments.size(), before.size());
        for (std::size_t k = 0; k < before.size(); ++k) {
            const PathSegment& a = after->segments[k];
            const PathSegment& b = before[k];
            for (const auto& [p, q] : {std::pair{a.in, b.in}, std::pair{a.anchor, b.anchor}, std::pair{a.out, b.out}}) {
                EXPECT_NEAR(p.x, q.x + shift.x, 1e-5) << k;
                EXPECT_NEAR(p.y, q.y + shift.y, 1e-5) << k;
            }
        }
    }
}

}  // namespace
