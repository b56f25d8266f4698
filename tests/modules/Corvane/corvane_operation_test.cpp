// Place Symbols in-process: each placement mode on the fixture, the skipped
// layers and paths, the copies' geometry against the reference, the
// occurrence layer made once, and the refusals that leave the document as
// it was.
#include "corvane.hpp"

#include "module_fixture.hpp"
#include "corvane_test_support.hpp"
#include "cubic_oracle.hpp"

#include <artkit/symbol_occurrence.hpp>
#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <host/svg/svg.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>
#include <support.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using corvanetest::kFixture;

shell::PopupChoiceParameters Choice(int16_t symbol, int16_t mode) {
    shell::PopupChoiceParameters p{};
    p.firstEntry = symbol;
    p.secondEntry = mode;
    return p;
}

class PlaceSymbolsTest : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    // The fixture, plus a selected path without anchors on "Strassen".
    void OpenFixture() {
        Open(testsupport::readFile(kFixture));
        host::Art* empty = doc().appendChild(doc().layerByTitle("Strassen")->root.get(), kPathArt);
        empty->name = "leer";
        empty->attrs = kArtSelected;
    }
    const host::Art& Path(const std::string& name) {
        const host::Art* found = nullptr;
        doc().walk([&](host::Art* a) {
            if (a->name == name && !found) found = a;
        });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    host::Layer* Occurrences() { return doc().layerByTitle(artkit::kSymbolOccurrenceLayerTitle); }
    std::string LogLine(int entry, int line) {
        const host::DictEntry* e =
            doc().dictionary->find("PlugInMessage" + std::to_string(line) + std::to_string(entry));
        return e ? e->string : "<none>";
    }
};

FloatPoint Centre(const FloatRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

struct ModeCase {
    int16_t mode;
    const char* name;
    // The targets by path: 'c' centre, 's' start, 'e' end, 'a' every anchor.
    const char* what;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class PlaceSymbolsModes : public PlaceSymbolsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PlaceSymbolsModes, CopiesTheReferenceOntoEachTargetPoint) {
    const ModeCase& c = GetParam();
    OpenFixture();
    host::Layer* current = doc().currentLayer;

    // Expected targets, path after path in selection order (the square lies above the open path).
    std::vector<FloatPoint> targets;
    for (const char* name : {"geschlossen", "offen"}) {  // selection order: top first
        const host::Art& path = Path(name);
        FloatRect bounds{};
        ASSERT_EQ(sArt->GetArtBounds(host::suites::toHandle(const_cast<host::Art*>(&path)), &bounds), kNoErr);
        const auto& s = path.segments;
        switch (c.what[0]) {
            case 'c':
                targets.push_back(Centre(bounds));
                break;
            case 's':
                targets.push_back(s.front().anchor);
                break;
            case 'e':
                targets.push_back(s.back().anchor);
                break;
            case 'b':
                targets.push_back(s.front().anchor);
                targets.push_back(s.back().anchor);
                break;
            case 'a':
                for (const PathSegment& seg : s) targets.push_back(seg.anchor);
                break;
        }
    }

    // The reference "Kirche" is entry 1: the path above the groups does not count.
    const host::Art& kirche = Path("Kirche");
    FloatRect refBounds{};
    ASSERT_EQ(sArt->GetArtBounds(host::suites::toHandle(const_cast<host::Art*>(&kirche)), &refBounds), kNoErr);
    const FloatPoint C = Centre(refBounds);
    // Its paths and its nested group are copied, in their order; the text is not.
    std::vector<const host::Art*> refPaths;
    for (const auto& child : kirche.children)
        if (child->type == kPathArt || child->type == kGroupArt) refPaths.push_back(child.get());
    ASSERT_EQ(refPaths.size(), 3u);

    int32_t placed = -1;
    ASSERT_EQ(corvane::PlaceSymbols(Choice(1, c.mode), &placed), kNoErr);
    EXPECT_EQ(placed, static_cast<int32_t>(targets.size()));
    ASSERT_NE(Occurrences(), nullptr);
    EXPECT_EQ(doc().layerIndex(Occurrences()), 0);
    EXPECT_EQ(doc().currentLayer, current);
    const auto& groups = Occurrences()->root->children;
    ASSERT_EQ(groups.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Later symbols lie on top: the first target's group is the bottom one.
        const host::Art& group = *groups[groups.size() - 1 - i];
        EXPECT_EQ(group.name, "Kirche");
        ASSERT_EQ(group.children.size(), refPaths.size()) << "the paths and the nested group are copied";
        const double dx = static_cast<double>(targets[i].x) - C.x, dy = static_cast<double>(targets[i].y) - C.y;
        for (std::size_t k = 0; k < refPaths.size(); ++k) {
            const host::Art& copy = *group.children[k];
            ASSERT_EQ(copy.type, refPaths[k]->type);
            if (copy.type == kGroupArt) {  // copied whole, moved by the same P - C
                ASSERT_EQ(copy.children.size(), 1u);
                const PathSegment& r = refPaths[k]->children[0]->segments[0];
                EXPECT_NEAR(copy.children[0]->segments[0].anchor.x, r.anchor.x + dx, 1e-4);
                EXPECT_NEAR(copy.children[0]->segments[0].anchor.y, r.anchor.y + dy, 1e-4);
                continue;
            }
            EXPECT_EQ(copy.closed, refPaths[k]->closed);
            EXPECT_FLOAT_EQ(copy.style->stroke.width, refPaths[k]->style->stroke.width);
            EXPECT_EQ(copy.style->fill.color.cmyk.magenta, refPaths[k]->style->fill.color.cmyk.magenta);
            ASSERT_EQ(copy.segments.size(), refPaths[k]->segments.size());
            for (std::size_t j = 0; j < copy.segments.size(); ++j) {
                const PathSegment& r = refPaths[k]->segments[j];
                const PathSegment& s = copy.segments[j];
                EXPECT_EQ(s.anchor.x, static_cast<float>(r.anchor.x + dx)) << i << "/" << k << "/" << j;
                EXPECT_EQ(s.anchor.y, static_cast<float>(r.anchor.y + dy)) << i << "/" << k << "/" << j;
                EXPECT_EQ(s.in.x, static_cast<float>(r.in.x + dx));
                EXPECT_EQ(s.out.y, static_cast<float>(r.out.y + dy));
            }
        }
    }
    EXPECT_EQ(LogLine(0, 0), "Corvane");
    EXPECT_EQ(LogLine(0, 1), "Anzahl plazierter Symbole: " + std::to_string(targets.size()));
    EXPECT_EQ(LogLine(0, 2), "Nicht kopiert aus Symbol \"Kirche\": Text");
    EXPECT_EQ(doc().dictionary->find("PlugInMessageN0")->string, "2");
}

INSTANTIATE_TEST_SUITE_P(AllModes, PlaceSymbolsModes,
                         ::testing::Values(ModeCase{0, "Centres", "c"}, ModeCase{1, "StartPoints", "s"},
                                           ModeCase{2, "EndPoints", "e"}, ModeCase{3, "BothEnds", "b"},
                                           ModeCase{4, "EveryAnchor", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaceSymbolsTest, BothEndsOfAClosedPathAreItsFirstAndLastAnchor) {
    OpenFixture();
    const host::Art& square = Path("geschlossen");
    for (auto& a : doc().layerByTitle("Strassen")->root->children)
        if (a->name != "geschlossen") a->attrs &= ~kArtSelected;
    ASSERT_EQ(corvane::PlaceSymbols(Choice(0, corvane::kBothEnds)), kNoErr);
    const auto& groups = Occurrences()->root->children;
    ASSERT_EQ(groups.size(), 2u);
    // "Punkt" is one circle: the mean of its four anchors is the placement.
    const auto centre = [](const host::Art& g) {
        double x = 0, y = 0;
        for (const PathSegment& s : g.children.front()->segments) x += s.anchor.x, y += s.anchor.y;
        return FloatPoint{float(x / 4), float(y / 4)};
    };
    EXPECT_FLOAT_EQ(centre(*groups[1]).x, square.segments.front().anchor.x);
    EXPECT_FLOAT_EQ(centre(*groups[1]).y, square.segments.front().anchor.y);
    EXPECT_FLOAT_EQ(centre(*groups[0]).x, square.segments.back().anchor.x);
    EXPECT_FLOAT_EQ(centre(*groups[0]).y, square.segments.back().anchor.y);
    EXPECT_NE(square.segments.front().anchor.y, square.segments.back().anchor.y);
}

TEST_F(PlaceSymbolsTest, TheOccurrenceLayerIsMadeOnceAndReused) {
    OpenFixture();
    ASSERT_EQ(corvane::PlaceSymbols(Choice(0, corvane::kStartPoints)), kNoErr);
    const std::size_t layers = doc().layers.size();
    ASSERT_EQ(corvane::PlaceSymbols(Choice(1, corvane::kEndPoints)), kNoErr);
    EXPECT_EQ(doc().layers.size(), layers);
    const auto& groups = Occurrences()->root->children;
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0]->name, "Kirche");
    EXPECT_EQ(groups[3]->name, "Punkt");
    EXPECT_EQ(LogLine(1, 1), "Anzahl plazierter Symbole: 2");
}

// Each refusal leaves the document exactly as it was, writes no entry and
// gives back what the run asked the host for (checked by the fixture).
TEST_F(PlaceSymbolsTest, RefusalsChangeNothing) {
    const struct {
        const char* what;
        int16_t symbol;
        void (*prepare)(host::Document&);
        ErrorCode expected;
    } cases[] = {
        {"an entry beyond the groups", 2, [](host::Document&) {}, kNotFound},
        {"a negative entry", -1, [](host::Document&) {}, kNotFound},
        {"no reference layer",
         0,
         [](host::Document& d) {
             host::Layer* refs = d.layerByTitle(artkit::kSymbolReferenceLayerTitle);
             refs->title = "Symbole";
         },
         kNotFound},
        {"nothing selected", 0,
         [](host::Document& d) { d.walk([](host::Art* a) { a->attrs &= ~kArtSelected; }); }, kSelectionInvalid},
    };
    for (const auto& c : cases) {
        OpenFixture();
        c.prepare(doc());
        const std::string before = host::writeSvgString(doc());
        EXPECT_EQ(corvane::PlaceSymbols(Choice(c.symbol, corvane::kEveryAnchor)), c.expected) << c.what;
        EXPECT_EQ(host::writeSvgString(doc()), before) << c.what;
        EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr) << c.what;
        EXPECT_EQ(host.counters().liveHandles, 0) << c.what;
        EXPECT_EQ(host.counters().liveArtSets, 0) << c.what;
    }
}

TEST_F(PlaceSymbolsTest, AHostErrorWhilePlacingEndsTheRunWithoutEntryAndReleasesEverything) {
    OpenFixture();
    ASSERT_EQ(corvane::PlaceSymbols(Choice(0, corvane::kCentres)), kNoErr);
    Occurrences()->editable = false;
    EXPECT_EQ(corvane::PlaceSymbols(Choice(0, corvane::kCentres)), kLayerLockedOrHidden);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages")->integer, 0);
    EXPECT_EQ(host.counters().liveHandles, 0);
    EXPECT_EQ(host.counters().liveArtSets, 0);
}

// A small map of its own: a selected curve on "Karte" and the reference
// layer with the symbols given.
class PlaceSymbolsOwnMap : public PlaceSymbolsTest {
protected:
    host::Art* curve = nullptr;
    host::Layer* references = nullptr;

    void OpenMap(const std::vector<PathSegment>& segments) {
        auto document = std::make_unique<host::Document>();
        document->layers.front()->title = "Karte";
        curve = document->appendChild(document->layers.front()->root.get(), kPathArt);
        curve->name = "Kurve";
        curve->segments = segments;
        curve->attrs = kArtSelected;
        references = document->insertLayer(nullptr, kPlaceAboveAll, artkit::kSymbolReferenceLayerTitle);
        Open(std::move(document));
    }
    // A closed unit square of corners at (x, y), inside parent.
    host::Art* Square(host::Art* parent, float x, float y) {
        host::Art* square = doc().appendChild(parent, kPathArt);
        for (const FloatPoint& p : {FloatPoint{x, y}, FloatPoint{x + 2, y}, FloatPoint{x + 2, y + 2}, FloatPoint{x, y + 2}})
            square->segments.push_back(PathSegment{p, p, p, 1});
        square->closed = true;
        square->style = host::Document::defaultPathStyle();
        return square;
    }
};

// "die Zentren" takes the centre of the curve as drawn: M50 100 C50 0 150 0
// 150 100 draws y 25..100 (closed form), so its symbol sits at y 62.5, not at
// the handle box's 50.
TEST_F(PlaceSymbolsOwnMap, TheCentreOfACurveIsThatOfTheCurveAsDrawn) {
    OpenMap({PathSegment{{50, 100}, {50, 100}, {50, 0}, 1}, PathSegment{{150, 100}, {150, 0}, {150, 100}, 1}});
    host::Art* punkt = doc().appendChild(references->root.get(), kGroupArt);
    punkt->name = "Punkt";
    const host::Art* square = Square(punkt, 9, 9);  // C = (10, 10)
    const oracle::Box drawn = oracle::DrawnBox(curve->segments, false);
    ASSERT_EQ(drawn.CentreY(), 62.5L);

    ASSERT_EQ(corvane::PlaceSymbols(Choice(0, corvane::kCentres)), kNoErr);
    ASSERT_EQ(Occurrences()->root->children.size(), 1u);
    const host::Art& copy = *Occurrences()->root->children[0]->children[0];
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(copy.segments[k].anchor.x, square->segments[k].anchor.x + drawn.CentreX() - 10, 1e-4) << k;
        EXPECT_NEAR(copy.segments[k].anchor.y, square->segments[k].anchor.y + drawn.CentreY() - 10, 1e-4) << k;
    }
}

// A reference whose art sits in a sub-group is copied as drawn: each symbol
// holds the sub-group, moved by P - C, rather than being an empty group.
// A reference with nothing to copy places nothing, and the log says so.
TEST_F(PlaceSymbolsOwnMap, ASubGroupIsCopiedWholeAndNothingToCopyIsSaid) {
    OpenMap({PathSegment{{0, 0}, {0, 0}, {0, 0}, 1}, PathSegment{{40, 20}, {40, 20}, {40, 20}, 1},
             PathSegment{{80, 0}, {80, 0}, {80, 0}, 1}});
    host::Art* nested = doc().appendChild(references->root.get(), kGroupArt);
    nested->name = "Verschachtelt";
    host::Art* inner = doc().appendChild(nested, kGroupArt);
    const host::Art* square = Square(inner, 0, 0);  // C = (1, 1)
    host::Art* empty = doc().appendChild(references->root.get(), kGroupArt);
    empty->name = "Leer";

    int32_t placed = -1;
    ASSERT_EQ(corvane::PlaceSymbols(Choice(0, corvane::kEveryAnchor), &placed), kNoErr);
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(LogLine(0, 1), "Anzahl plazierter Symbole: 3");
    EXPECT_EQ(doc().dictionary->find("PlugInMessageN0")->string, "1");
    const auto& groups = Occurrences()->root->children;
    ASSERT_EQ(groups.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const host::Art& group = *groups[2 - i];
        const FloatPoint target = curve->segments[i].anchor;
        ASSERT_EQ(group.children.size(), 1u) << i;
        const host::Art& copy = *group.children[0];
        ASSERT_EQ(copy.type, kGroupArt);
        ASSERT_EQ(copy.children.size(), 1u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(copy.children[0]->segments[k].anchor.x, square->segments[k].anchor.x + target.x - 1, 1e-4);
            EXPECT_NEAR(copy.children[0]->segments[k].anchor.y, square->segments[k].anchor.y + target.y - 1, 1e-4);
        }
    }

    ASSERT_EQ(corvane::PlaceSymbols(Choice(1, corvane::kEveryAnchor), &placed), kNoErr);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_EQ(LogLine(1, 1), "Anzahl plazierter Symbole: 0");
    EXPECT_EQ(LogLine(1, 2), "Symbol \"Leer\" enthaelt nichts, was kopiert wird: keine Symbole plaziert");
}

}  // namespace
