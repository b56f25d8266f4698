// Placing copies of a reference symbol: the occurrence layer made once above
// all layers, the copy's structure, names, styles and closing, moved and
// turned points, and the host's refusal on a locked occurrence layer.
#include <artkit/symbol_layer.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <geometry/geometry.hpp>

#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

PathSegment Smooth(float x, float y) {
    return PathSegment{{x, y}, {x - 1.5f, y + 0.25f}, {x + 1.5f, y - 0.25f}, 0};
}

class SymbolOccurrenceTest : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    host::Art* reference = nullptr;

    // "Karte" with one path; the reference layer below it holding a path (not
    // a symbol) and the group "Kirche": a closed filled path, a nested group,
    // a text and an open path, in that order from the top.
    void OpenMap() {
        auto doc = std::make_unique<host::Document>();
        doc->layers.front()->title = "Karte";
        doc->appendChild(doc->layers.front()->root.get(), kPathArt)->name = "Strasse";
        host::Layer* layer = doc->insertLayer(doc->layers.front().get(), kPlaceBelow, artkit::kSymbolReferenceLayerTitle);
        doc->appendChild(layer->root.get(), kPathArt)->name = "kein Symbol";
        reference = doc->appendChild(layer->root.get(), kGroupArt);
        reference->name = "Kirche \xE2\x80\xA0";  // a character beyond 8 bits is kept
        host::Art* body = doc->appendChild(reference, kPathArt);
        body->segments = {Smooth(10, 20), Smooth(14, 20), Smooth(14, 26), Smooth(10, 26)};
        body->closed = true;
        body->style.edit().fillPaint = 1;
        body->style.edit().stroke.width = 0.3f;
        host::Art* nested = doc->appendChild(reference, kGroupArt);
        doc->appendChild(nested, kPathArt)->segments = {Smooth(0, 0), Smooth(1, 1)};
        doc->appendChild(reference, kTextFrameArt);
        host::Art* cross = doc->appendChild(reference, kPathArt);
        cross->segments = {Smooth(12, 27), Smooth(12, 30)};
        cross->style.edit().stroke.width = 0.7f;
        Open(std::move(doc));
    }

    artkit::ReferenceSymbol ReadReference() {
        ArtHandle group = nullptr;
        EXPECT_EQ(artkit::FindReferenceSymbol(artkit::SymbolNumbering::kAllGroups, 0, &group), kNoErr);
        artkit::ReferenceSymbol symbol;
        EXPECT_EQ(artkit::ReadReferenceSymbol(group, symbol), kNoErr);
        return symbol;
    }

    host::Layer* OccurrenceLayer() { return doc().layerByTitle(artkit::kSymbolOccurrenceLayerTitle); }
};

TEST_F(SymbolOccurrenceTest, TheLayerIsInsertedOnceAboveAllAndTheCurrentLayerStays) {
    OpenMap();
    host::Layer* current = doc().currentLayer;
    ArtHandle group = nullptr;
    bool inserted = false;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&group, &inserted), kNoErr);
    EXPECT_TRUE(inserted);
    ASSERT_NE(OccurrenceLayer(), nullptr);
    EXPECT_EQ(doc().layerIndex(OccurrenceLayer()), 0);
    EXPECT_EQ(group, host::suites::toHandle(OccurrenceLayer()->root.get()));
    EXPECT_EQ(doc().currentLayer, current);

    ArtHandle again = nullptr;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&again, &inserted), kNoErr);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(again, group);
    EXPECT_EQ(doc().layers.size(), 3u);
}

TEST_F(SymbolOccurrenceTest, AnExistingLayerIsFoundWhereItIs) {
    auto document = std::make_unique<host::Document>();
    host::Layer* existing = document->insertLayer(document->layers.front().get(), kPlaceBelow,
                                                  artkit::kSymbolOccurrenceLayerTitle);
    Open(std::move(document));
    ArtHandle group = nullptr;
    bool inserted = true;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&group, &inserted), kNoErr);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(group, host::suites::toHandle(existing->root.get()));
    EXPECT_EQ(doc().layerIndex(existing), 1);
}

TEST_F(SymbolOccurrenceTest, AReferenceIsReadWithItsPathsItsWholePartsAndWhatIsNotCopied) {
    OpenMap();
    const artkit::ReferenceSymbol symbol = ReadReference();
    EXPECT_EQ(symbol.name, u"Kirche \u2020");
    // The bounds reach from the body's handles (8.5) to the cross's top (30).
    FloatRect bounds{};
    ASSERT_EQ(sArt->GetArtBounds(host::suites::toHandle(reference), &bounds), kNoErr);
    EXPECT_EQ(symbol.origin.x, (bounds.left + bounds.right) / 2);
    EXPECT_EQ(symbol.origin.y, (bounds.top + bounds.bottom) / 2);
    ASSERT_EQ(symbol.paths.size(), 2u);
    EXPECT_EQ(symbol.paths[0].segments.size(), 4u);
    EXPECT_TRUE(symbol.paths[0].closed);
    EXPECT_FALSE(symbol.paths[1].closed);
    EXPECT_FLOAT_EQ(symbol.paths[1].style.stroke.width, 0.7f);
    // The nested group is copied whole, below the body; the text is named.
    ASSERT_EQ(symbol.wholes.size(), 1u);
    EXPECT_EQ(symbol.wholes[0].art, host::suites::toHandle(reference->children[1].get()));
    EXPECT_EQ(symbol.wholes[0].pathsAbove, 1u);
    EXPECT_EQ(symbol.uncopied, std::vector<std::string>{"Text"});
    EXPECT_EQ(artkit::UncopiedPartLines(symbol),
              std::vector<std::string>{"Nicht kopiert aus Symbol \"Kirche ?\": Text"});
}

TEST_F(SymbolOccurrenceTest, CopiesAreMovedOrMovedAndTurnedAndStackedInOrder) {
    OpenMap();
    artkit::ReferenceSymbol symbol = ReadReference();
    ArtHandle layerGroup = nullptr;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&layerGroup), kNoErr);

    const struct {
        const char* what;
        artkit::SymbolPlacement placement;
    } cases[] = {
        {"moved", {.position = {100.5f, -40.25f}, .turnDegrees = std::nullopt, .selectPaths = false}},
        {"turned by 0 is still turned", {.position = {100.5f, -40.25f}, .turnDegrees = 0.0, .selectPaths = false}},
        {"turned by 37.5 and selected", {.position = {-3.0f, 7.0f}, .turnDegrees = 37.5, .selectPaths = true}},
        {"turned by -179.9", {.position = {250.0f, 250.0f}, .turnDegrees = -179.9, .selectPaths = false}},
    };
    for (const auto& c : cases) {
        ArtHandle placed = nullptr;
        ASSERT_EQ(artkit::PlaceSymbolCopy(symbol, layerGroup, c.placement, &placed), kNoErr) << c.what;
        const host::Art& group = *OccurrenceLayer()->root->children.front();
        EXPECT_EQ(host::suites::toHandle(const_cast<host::Art*>(&group)), placed) << c.what;
        EXPECT_EQ(group.type, kGroupArt);
        EXPECT_EQ(group.name, "Kirche \xE2\x80\xA0") << c.what;
        // The body, the nested group copied whole, the cross: the reference's order.
        ASSERT_EQ(group.children.size(), 3u) << c.what;
        const host::Art& nested = *group.children[1];
        ASSERT_EQ(nested.type, kGroupArt) << c.what;
        ASSERT_EQ(nested.children.size(), 1u) << c.what;
        EXPECT_EQ((nested.attrs & kArtSelected) != 0, c.placement.selectPaths) << c.what;
        for (std::size_t i = 0; i < 2; ++i) {
            const FloatPoint from = reference->children[1]->children[0]->segments[i].anchor;
            const FloatPoint placed = artkit::PlacedPoint(from, symbol.origin, c.placement);
            EXPECT_NEAR(nested.children[0]->segments[i].anchor.x, placed.x, 1e-4) << c.what;
            EXPECT_NEAR(nested.children[0]->segments[i].anchor.y, placed.y, 1e-4) << c.what;
        }
        for (std::size_t k = 0; k < 2; ++k) {
            const host::Art& copy = *group.children[k == 0 ? 0 : 2];
            const artkit::ReferenceSymbol::Path& source = symbol.paths[k];
            EXPECT_EQ(copy.type, kPathArt);
            EXPECT_EQ(copy.closed, source.closed) << c.what << " " << k;
            EXPECT_FLOAT_EQ(copy.style->stroke.width, source.style.stroke.width) << c.what << " " << k;
            EXPECT_EQ(copy.style->fillPaint, source.style.fillPaint) << c.what << " " << k;
            EXPECT_EQ((copy.attrs & kArtSelected) != 0, c.placement.selectPaths) << c.what << " " << k;
            ASSERT_EQ(copy.segments.size(), source.segments.size());
            for (std::size_t i = 0; i < source.segments.size(); ++i) {
                // Independently: the offset P - C in doubles, then RotatePoint about P.
                const auto expect = [&](FloatPoint p) {
                    const double dx = static_cast<double>(c.placement.position.x) - symbol.origin.x;
                    const double dy = static_cast<double>(c.placement.position.y) - symbol.origin.y;
                    float x = static_cast<float>(p.x + dx), y = static_cast<float>(p.y + dy);
                    if (c.placement.turnDegrees)
                        RotatePoint(x, y, x, y, c.placement.position.x, c.placement.position.y,
                                    *c.placement.turnDegrees);
                    return FloatPoint{x, y};
                };
                const PathSegment& s = source.segments[i];
                const PathSegment& t = copy.segments[i];
                for (const auto& [from, to] : {std::pair{s.anchor, t.anchor}, {s.in, t.in}, {s.out, t.out}}) {
                    const FloatPoint e = expect(from);
                    EXPECT_EQ(to.x, e.x) << c.what << " path " << k << " segment " << i;
                    EXPECT_EQ(to.y, e.y) << c.what << " path " << k << " segment " << i;
                }
            }
        }
    }
    // Unturned copies keep the reference's size; the body's first anchor lands at P + (A - C).
    const host::Art& first = *OccurrenceLayer()->root->children.back();
    EXPECT_FLOAT_EQ(first.children[0]->segments[0].anchor.x, 100.5f + (10.0f - symbol.origin.x));
    EXPECT_EQ(OccurrenceLayer()->root->children.size(), std::size(cases));
    EXPECT_EQ(host.counters().unicodeStrings, 0);
}

// A copy is a duplicate of its member: the member's style, dictionary and
// closing come with it; its lock, visibility, selection and name are a new
// path's, whatever the member's are.
TEST_F(SymbolOccurrenceTest, CopiesAreDuplicatesUnlockedVisibleUnselectedAndNameless) {
    OpenMap();
    host::Art* body = reference->children.front().get();
    body->name = "Kirchenschiff";
    body->style.edit().fill.color.kind = kGrayColor;
    body->style.edit().fill.color.gray = 0.25f;
    auto& entry = (body->dictionary = std::make_shared<host::Dictionary>())->set("Baujahr");
    entry.type = kIntegerEntry;
    entry.integer = 1742;
    const artkit::ReferenceSymbol symbol = ReadReference();
    body->attrs |= kArtLocked | kArtHidden;
    reference->children.back()->attrs |= kArtSelected;
    ArtHandle layerGroup = nullptr;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&layerGroup), kNoErr);
    for (const bool select : {false, true}) {
        ASSERT_EQ(artkit::PlaceSymbolCopy(symbol, layerGroup,
                                          artkit::SymbolPlacement{.position = {5, 5}, .turnDegrees = 30.0, .selectPaths = select}),
                  kNoErr);
        const host::Art& group = *OccurrenceLayer()->root->children.front();
        ASSERT_EQ(group.children.size(), 3u);
        for (const auto& copy : group.children) {
            EXPECT_EQ(copy->attrs & (kArtLocked | kArtHidden), 0);
            EXPECT_EQ((copy->attrs & kArtSelected) != 0, select);
            EXPECT_EQ(copy->name, "");
        }
        const host::Art& copy = *group.children.front();
        EXPECT_EQ(copy.style->fill.color.kind, kGrayColor);
        EXPECT_EQ(copy.style->fill.color.gray, 0.25f);
        ASSERT_NE(copy.dictionary, nullptr);
        ASSERT_NE(copy.dictionary->find("Baujahr"), nullptr);
        EXPECT_EQ(copy.dictionary->find("Baujahr")->integer, 1742);
        EXPECT_EQ(body->attrs & (kArtLocked | kArtHidden), kArtLocked | kArtHidden) << "the member stays as it was";
        EXPECT_EQ(body->name, "Kirchenschiff");
    }
    EXPECT_EQ(host.counters().unicodeStrings, 0);
}

// The placement as a matrix maps every point where PlacedPoint puts it,
// within the rounding of the matrix's floats.
TEST_F(SymbolOccurrenceTest, ThePlacementMatrixMapsPointsAsTheyArePlaced) {
    const FloatPoint origin{12.25f, 23.5f};
    const artkit::SymbolPlacement placements[] = {
        {.position = {100.5f, -40.25f}, .turnDegrees = std::nullopt, .selectPaths = false},
        {.position = {-3.0f, 7.0f}, .turnDegrees = 37.5, .selectPaths = false},
        {.position = {250.0f, 250.0f}, .turnDegrees = -179.9, .selectPaths = false},
    };
    for (const artkit::SymbolPlacement& placement : placements) {
        const FloatMatrix m = artkit::PlacementMatrix(origin, placement);
        for (const FloatPoint p : {FloatPoint{10, 20}, FloatPoint{14.5f, 26}, FloatPoint{-3, 0}}) {
            const FloatPoint placed = artkit::PlacedPoint(p, origin, placement);
            EXPECT_NEAR(m.a * p.x + m.c * p.y + m.tx, placed.x, 1e-4);
            EXPECT_NEAR(m.b * p.x + m.d * p.y + m.ty, placed.y, 1e-4);
        }
    }
}

// A reference whose copies would hold nothing places nothing, by either
// routine, and its lines say so.
TEST_F(SymbolOccurrenceTest, AReferenceWithNothingToCopyPlacesNothing) {
    OpenMap();
    artkit::ReferenceSymbol symbol = ReadReference();
    symbol.paths.clear();
    symbol.wholes.clear();
    ArtHandle layerGroup = nullptr;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&layerGroup), kNoErr);
    const artkit::SymbolPlacement at{.position = {1, 1}, .turnDegrees = std::nullopt, .selectPaths = false};
    ArtHandle placed = layerGroup;
    ASSERT_EQ(artkit::PlaceSymbolCopy(symbol, layerGroup, at, &placed), kNoErr);
    EXPECT_EQ(placed, nullptr);
    placed = layerGroup;
    ASSERT_EQ(artkit::PlaceSymbolCopyFlat(symbol, layerGroup, at, &placed), kNoErr);
    EXPECT_EQ(placed, nullptr);
    EXPECT_TRUE(OccurrenceLayer()->root->children.empty());
    EXPECT_EQ(artkit::UncopiedPartLines(symbol).back(),
              "Symbol \"Kirche ?\" enthaelt nichts, was kopiert wird: keine Symbole plaziert");
}

TEST_F(SymbolOccurrenceTest, ALockedOccurrenceLayerRefusesTheCopy) {
    OpenMap();
    const artkit::ReferenceSymbol symbol = ReadReference();
    ArtHandle layerGroup = nullptr;
    ASSERT_EQ(artkit::FindOrInsertSymbolOccurrenceLayer(&layerGroup), kNoErr);
    OccurrenceLayer()->editable = false;
    EXPECT_EQ(artkit::PlaceSymbolCopy(symbol, layerGroup, artkit::SymbolPlacement{.position = {1, 1}, .turnDegrees = std::nullopt, .selectPaths = false}), kLayerLockedOrHidden);
    EXPECT_TRUE(OccurrenceLayer()->root->children.empty());
    EXPECT_EQ(host.counters().unicodeStrings, 0);
}

}  // namespace
