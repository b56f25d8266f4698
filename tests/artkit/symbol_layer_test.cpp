// The symbol reference layer in every form the modules use, on the layer
// states that tell the forms apart: what is created, which names are listed
// and which group a position finds.
#include <artkit/symbol_layer.hpp>

#include <host/model/document.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

constexpr artkit::SymbolLayerForm kDiagramForm{.creation = artkit::SymbolCreation::kWhenNoUsableSymbol,
                                       .numbering = artkit::SymbolNumbering::kUsableGroups,
                                       .shape = {.kind = artkit::DefaultSymbolShape::Kind::kCircle,
                                                 .centre = {14.173229f, 14.173229f},
                                                 .radius = 1.417322874069214},
                                       .strokeWidth = 0.08f,
                                       .selectLayerGroup = true};
constexpr artkit::SymbolLayerForm kClassCountForm{.creation = artkit::SymbolCreation::kNever,
                                          .numbering = artkit::SymbolNumbering::kUsableGroups,
                                          .shape = {},
                                          .strokeWidth = 0.0f,
                                          .selectLayerGroup = true};
constexpr artkit::DefaultSymbolShape kSmallCircle{
    .kind = artkit::DefaultSymbolShape::Kind::kCircle, .centre = {2.834647f, 2.834647f}, .radius = 1.4173235};
constexpr artkit::SymbolLayerForm kPlaceForm{.creation = artkit::SymbolCreation::kWhenLayerMissing,
                                     .numbering = artkit::SymbolNumbering::kAllGroups,
                                     .shape = kSmallCircle,
                                     .strokeWidth = 0.08f,
                                     .selectLayerGroup = false};
constexpr artkit::SymbolLayerForm kLinePatternForm{
    .creation = artkit::SymbolCreation::kWhenLayerWithoutArt,
    .numbering = artkit::SymbolNumbering::kAllGroups,
    .shape = {.kind = artkit::DefaultSymbolShape::Kind::kTickBox, .centre = {0, 0}, .radius = 0},
    .strokeWidth = 0.25f,
    .selectLayerGroup = false};
constexpr artkit::SymbolLayerForm kIrregularPatternForm{.creation = artkit::SymbolCreation::kWhenLayerWithoutArt,
                                                .numbering = artkit::SymbolNumbering::kUsableGroups,
                                                .shape = kSmallCircle,
                                                .strokeWidth = 0.08f,
                                                .selectLayerGroup = false};

// What the reference layer holds before the call.
enum class LayerState { kMissing, kEmpty, kOnlyPath, kOnlyHidden, kOnlyLockedOrHidden, kPathAndTwoGroups, kMixed };

const char* StateName(LayerState s) {
    switch (s) {
        case LayerState::kMissing:
            return "missing";
        case LayerState::kEmpty:
            return "empty";
        case LayerState::kOnlyPath:
            return "only a path";
        case LayerState::kOnlyHidden:
            return "only two hidden groups";
        case LayerState::kOnlyLockedOrHidden:
            return "only a locked and a hidden group";
        case LayerState::kPathAndTwoGroups:
            return "a path, group A, group B";
        case LayerState::kMixed:
            return "a path, locked L, A, hidden H, B";
    }
    return "?";
}

host::Art* AddGroup(host::Document& doc, host::Art* parent, const std::string& name, int32_t attrs = 0) {
    host::Art* group = doc.appendChild(parent, kGroupArt);
    group->name = name;
    group->attrs = attrs;
    host::Art* path = doc.appendChild(group, kPathArt);
    path->segments = {PathSegment{{0, 0}, {0, 0}, {0, 0}, 1}, PathSegment{{5, 5}, {5, 5}, {5, 5}, 1}};
    return group;
}

// A map layer "Karte" with one path, and the reference layer below it in the given state.
std::unique_ptr<host::Document> Document(LayerState state) {
    auto doc = std::make_unique<host::Document>();
    doc->layers.front()->title = "Karte";
    doc->appendChild(doc->layers.front()->root.get(), kPathArt)->name = "Strasse";
    if (state == LayerState::kMissing) return doc;
    host::Layer* layer = doc->insertLayer(doc->layers.front().get(), kPlaceBelow, artkit::kSymbolReferenceLayerTitle);
    host::Art* root = layer->root.get();
    const auto path = [&] { doc->appendChild(root, kPathArt)->name = "Pfad"; };
    switch (state) {
        case LayerState::kOnlyPath:
            path();
            break;
        case LayerState::kOnlyHidden:
            AddGroup(*doc, root, "H1", kArtHidden);
            AddGroup(*doc, root, "H2", kArtHidden);
            break;
        case LayerState::kOnlyLockedOrHidden:
            AddGroup(*doc, root, "L", kArtLocked);
            AddGroup(*doc, root, "H", kArtHidden);
            break;
        case LayerState::kPathAndTwoGroups:
            path();
            AddGroup(*doc, root, "A");
            AddGroup(*doc, root, "B");
            break;
        case LayerState::kMixed:
            path();
            AddGroup(*doc, root, "L", kArtLocked);
            AddGroup(*doc, root, "A");
            AddGroup(*doc, root, "H", kArtHidden);
            AddGroup(*doc, root, "B");
            break;
        default:
            break;
    }
    return doc;
}

struct FormCase {
    const char* form;
    const artkit::SymbolLayerForm* layerForm;
    LayerState state;
    bool defaultMade;
    Names names;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.form << " on " << StateName(c.state);
}

using S = LayerState;
const Names kDefault{"SYMBOL_1"};

const FormCase kFormCases[] = {
    {"diagram", &kDiagramForm, S::kMissing, true, kDefault},
    {"diagram", &kDiagramForm, S::kEmpty, true, kDefault},
    {"diagram", &kDiagramForm, S::kOnlyPath, true, kDefault},
    {"diagram", &kDiagramForm, S::kOnlyHidden, true, kDefault},
    {"diagram", &kDiagramForm, S::kOnlyLockedOrHidden, true, kDefault},
    {"diagram", &kDiagramForm, S::kPathAndTwoGroups, false, {"A", "B"}},
    {"diagram", &kDiagramForm, S::kMixed, false, {"A", "B"}},
    {"class count", &kClassCountForm, S::kMissing, false, {}},
    {"class count", &kClassCountForm, S::kEmpty, false, {}},
    {"class count", &kClassCountForm, S::kOnlyPath, false, {}},
    {"class count", &kClassCountForm, S::kOnlyLockedOrHidden, false, {}},
    {"class count", &kClassCountForm, S::kMixed, false, {"A", "B"}},
    {"place", &kPlaceForm, S::kMissing, true, kDefault},
    {"place", &kPlaceForm, S::kEmpty, false, {}},
    {"place", &kPlaceForm, S::kOnlyPath, false, {}},
    {"place", &kPlaceForm, S::kOnlyHidden, false, {"H1", "H2"}},
    {"place", &kPlaceForm, S::kOnlyLockedOrHidden, false, {"L", "H"}},
    {"place", &kPlaceForm, S::kPathAndTwoGroups, false, {"A", "B"}},
    {"place", &kPlaceForm, S::kMixed, false, {"L", "A", "H", "B"}},
    {"line pattern", &kLinePatternForm, S::kMissing, true, kDefault},
    {"line pattern", &kLinePatternForm, S::kEmpty, true, kDefault},
    {"line pattern", &kLinePatternForm, S::kOnlyPath, false, {}},
    {"line pattern", &kLinePatternForm, S::kOnlyHidden, false, {"H1", "H2"}},
    {"line pattern", &kLinePatternForm, S::kOnlyLockedOrHidden, false, {"L", "H"}},
    {"line pattern", &kLinePatternForm, S::kMixed, false, {"L", "A", "H", "B"}},
    {"irregular pattern", &kIrregularPatternForm, S::kMissing, true, kDefault},
    {"irregular pattern", &kIrregularPatternForm, S::kEmpty, true, kDefault},
    {"irregular pattern", &kIrregularPatternForm, S::kOnlyPath, false, {}},
    {"irregular pattern", &kIrregularPatternForm, S::kOnlyHidden, false, {}},
    {"irregular pattern", &kIrregularPatternForm, S::kOnlyLockedOrHidden, false, {}},
    {"irregular pattern", &kIrregularPatternForm, S::kPathAndTwoGroups, false, {"A", "B"}},
    {"irregular pattern", &kIrregularPatternForm, S::kMixed, false, {"A", "B"}},
};

class SymbolLayerTest : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    host::Layer& ReferenceLayer() {
        host::Layer* layer = doc().layerByTitle(artkit::kSymbolReferenceLayerTitle);
        EXPECT_NE(layer, nullptr);
        return *layer;
    }
    std::string NameOf(ArtHandle art) {
        char name[200] = {};
        EXPECT_EQ(sArt->GetArtName(art, name, sizeof name, nullptr), kNoErr);
        return name;
    }
};

class SymbolLayerForms : public SymbolLayerTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(SymbolLayerForms, CreateListAndFindByPosition) {
    const FormCase& c = GetParam();
    Open(Document(c.state));
    const std::size_t artBefore = doc().liveArtCount();

    artkit::SymbolLayerListing listing;
    ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(*c.layerForm, listing), kNoErr);
    EXPECT_EQ(listing.names, c.names);
    EXPECT_EQ(listing.defaultMade, c.defaultMade);
    EXPECT_EQ(listing.layerInserted, c.state == S::kMissing);
    // A missing layer is always inserted, above all layers; an existing one
    // stays where it is. Only the new layer's group and the default symbol add art.
    EXPECT_EQ(doc().layers.size(), 2u);
    EXPECT_EQ(doc().layerIndex(&ReferenceLayer()), c.state == S::kMissing ? 0 : 1);
    EXPECT_EQ(doc().liveArtCount(), artBefore + (c.state == S::kMissing ? 1u : 0u) + (c.defaultMade ? 2u : 0u));
    if (c.defaultMade) {
        EXPECT_EQ(ReferenceLayer().root->children.front()->name, "SYMBOL_1");
    }

    // Lookup under the same numbering finds the listed groups, and nothing beyond.
    for (std::size_t k = 0; k <= c.names.size(); ++k) {
        ArtHandle symbol = nullptr;
        const ErrorCode found = artkit::FindReferenceSymbol(c.layerForm->numbering, static_cast<int32_t>(k), &symbol);
        if (k == c.names.size()) {
            EXPECT_EQ(found, kNotFound);
            EXPECT_EQ(symbol, nullptr);
        } else {
            ASSERT_EQ(found, kNoErr) << k;
            EXPECT_EQ(NameOf(symbol), c.names[k]) << k;
        }
    }
    // The layer's contents: the same symbols in the same order, and the
    // group's first child whatever its kind.
    artkit::SymbolLayerContents contents;
    ASSERT_EQ(artkit::ReadSymbolLayerContents(c.layerForm->numbering, contents), kNoErr);
    ASSERT_EQ(contents.symbols.size(), c.names.size());
    for (std::size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(NameOf(contents.symbols[k]), c.names[k]) << k;
    const auto& children = ReferenceLayer().root->children;
    ASSERT_EQ(contents.firstChild != nullptr, !children.empty());
    if (!children.empty()) {
        EXPECT_EQ(NameOf(contents.firstChild), children.front()->name);
    }
    // Calling again makes nothing more: the default, once there, is a symbol of every form.
    artkit::SymbolLayerListing again;
    ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(*c.layerForm, again), kNoErr);
    EXPECT_FALSE(again.defaultMade);
    EXPECT_EQ(again.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(AllForms, SymbolLayerForms, ::testing::ValuesIn(kFormCases));

TEST_F(SymbolLayerTest, TheLayerGroupIsSelectedOnlyWhenTheLayerWasThere) {
    struct Case {
        const artkit::SymbolLayerForm* form;
        LayerState state;
        bool selected;
    };
    for (const Case& c : {Case{&kDiagramForm, S::kEmpty, true}, Case{&kDiagramForm, S::kMixed, true},
                          Case{&kDiagramForm, S::kMissing, false}, Case{&kClassCountForm, S::kOnlyPath, true},
                          Case{&kClassCountForm, S::kMissing, false}, Case{&kPlaceForm, S::kMixed, false},
                          Case{&kIrregularPatternForm, S::kEmpty, false}}) {
        Open(Document(c.state));
        artkit::SymbolLayerListing listing;
        ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(*c.form, listing), kNoErr);
        EXPECT_EQ((ReferenceLayer().root->attrs & kArtSelected) != 0, c.selected) << StateName(c.state);
    }
}

TEST_F(SymbolLayerTest, TheContentsOfAMissingLayerAreNotFound) {
    Open(Document(S::kMissing));
    artkit::SymbolLayerContents contents;
    EXPECT_EQ(artkit::ReadSymbolLayerContents(artkit::SymbolNumbering::kUsableGroups, contents), kNotFound);
    EXPECT_EQ(contents.firstChild, nullptr);
    EXPECT_TRUE(contents.symbols.empty());
    EXPECT_EQ(doc().layerByTitle(artkit::kSymbolReferenceLayerTitle), nullptr);
}

TEST_F(SymbolLayerTest, TheTickBoxSitsAtTheRulerOriginPlusTen) {
    auto document = Document(S::kEmpty);
    document->rulerOrigin = {100.0f, 50.0f};
    Open(std::move(document));
    artkit::SymbolLayerListing listing;
    ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(kLinePatternForm, listing), kNoErr);
    const host::Art& box = *ReferenceLayer().root->children.front()->children.front();
    EXPECT_FALSE(box.closed);
    const FloatPoint expected[7] = {{110, 60}, {112, 60}, {112, 61}, {108, 61}, {108, 59}, {112, 59}, {112, 60}};
    ASSERT_EQ(box.segments.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(box.segments[i].anchor.x, expected[i].x) << i;
        EXPECT_EQ(box.segments[i].anchor.y, expected[i].y) << i;
        EXPECT_EQ(box.segments[i].in.x, expected[i].x) << i;
        EXPECT_EQ(box.segments[i].out.y, expected[i].y) << i;
    }
    EXPECT_FLOAT_EQ(box.style->stroke.width, 0.25f);
}

TEST_F(SymbolLayerTest, NamesAreCutAndNarrowedToTheLowByte) {
    auto document = Document(S::kEmpty);
    host::Art* root = document->layers.back()->root.get();
    AddGroup(*document, root, std::string(120, 'n'));
    AddGroup(*document, root, "Preis \xE2\x82\xAC");  // U+20AC gives 0xAC
    Open(std::move(document));
    artkit::SymbolLayerListing listing;
    ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(kDiagramForm, listing), kNoErr);
    EXPECT_EQ(listing.names, (Names{std::string(100, 'n'), "Preis \xAC"}));
}

TEST_F(SymbolLayerTest, ALockedLayerGivesTheHostsErrorWhereTheDefaultMustBeMade) {
    for (const artkit::SymbolLayerForm* form : {&kDiagramForm, &kLinePatternForm, &kIrregularPatternForm, &kPlaceForm}) {
        auto document = Document(S::kEmpty);
        document->layers.back()->editable = false;
        Open(std::move(document));
        artkit::SymbolLayerListing listing;
        const ErrorCode result = artkit::EnsureSymbolReferenceLayer(*form, listing);
        // The place form makes a default only in a layer it inserts.
        EXPECT_EQ(result, form == &kPlaceForm ? kNoErr : kLayerLockedOrHidden);
        EXPECT_TRUE(ReferenceLayer().root->children.empty());
        EXPECT_EQ(doc().layers.size(), 2u);
    }
}

}  // namespace
