// A press of "Felsbänder erzeugen" in-process: the band layer and its
// groups, the mask layer, what is skipped and counted, a second run on the
// result, an empty selection, and the choices that refuse a press.
#include "darkune.hpp"
#include "module_fixture.hpp"
#include "darkune_test_support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using darkune::BandChoices;
using darkune::BandRun;

using darkunetest::kFixture;

// "Schattenseite", "gross", "konvex" with the preset widths, mask on.
BandChoices ShadowLarge(bool mask = true) {
    BandChoices c;
    c.lighting = darkune::kShadowSide;
    c.size = darkune::kLarge;
    c.cavity = darkune::kConvex;
    c.widthEdits = {0.07, 0.08, 0.10, 0.11, 0.13, 0.15, 0.17, 0.19, 0.21, 0.23};
    c.mask = mask;
    return c;
}

class CreateBands : public testsupport::InProcessModuleTest<shell::kDarkuneSuiteTable> {
protected:
    void SetUp() override {
        std::string error;
        auto document = host::readSvgFile(kFixture, error);
        ASSERT_TRUE(document) << error;
        Open(std::move(document));
    }
    std::vector<const host::Art*> Named(const host::Art& container, const std::string& name) {
        std::vector<const host::Art*> found;
        for (const auto& child : container.children)
            if (child->name == name) found.push_back(child.get());
        return found;
    }
};

TEST_F(CreateBands, ThreeSelectedPathsTwoBandsOneFailure) {
    const BandRun run = darkune::CreateBands(ShadowLarge());
    EXPECT_EQ(run.error, kNoErr);
    EXPECT_EQ(run.drawn, 2);
    EXPECT_EQ(run.failures, 1);

    // The band layer on top and current, "Maske" directly below it at 0.5.
    ASSERT_EQ(doc().layers.size(), 3u);
    const host::Layer* band = doc().layers[0].get();
    EXPECT_EQ(band->title, "Schattenseite/gross");
    EXPECT_EQ(doc().currentLayer, band);
    const host::Layer* mask = doc().layers[1].get();
    EXPECT_EQ(mask->title, "Maske");
    EXPECT_EQ(mask->root->opacity, 0.5f);
    EXPECT_EQ(doc().layers[2]->title, "Karte");

    // One group per band, the later one on top. The selection lists the
    // topmost path first: the 5-anchor path (counted), the 4-anchor one (2
    // points per edge: 4 strokes of 5 pieces), the 8-anchor one (4 points
    // per edge: 10 strokes).
    const std::vector<const host::Art*> groups = Named(*band->root, "Felsband");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->children.size(), 50u);
    EXPECT_EQ(groups[1]->children.size(), 20u);
    for (const host::Art* group : groups)
        for (const auto& piece : group->children) EXPECT_EQ(piece->name, "Cliff");
    // Two masks, the later band's at the bottom: 13 and 33 points.
    ASSERT_EQ(mask->root->children.size(), 2u);
    EXPECT_EQ(mask->root->children[0]->segments.size(), 13u);
    EXPECT_EQ(mask->root->children[1]->segments.size(), 33u);

    // A second run on the result: both layers reused, two new groups on top.
    const BandRun again = darkune::CreateBands(ShadowLarge());
    EXPECT_EQ(again.drawn, 2);
    ASSERT_EQ(doc().layers.size(), 3u);
    EXPECT_EQ(Named(*band->root, "Felsband").size(), 4u);
    EXPECT_EQ(band->root->children[0]->children.size(), 50u);
    EXPECT_EQ(band->root->children[2]->children.size(), 50u);
    EXPECT_EQ(mask->root->children.size(), 4u);
}

// Groups and compound paths are skipped uncounted; their member paths are
// selected with them and drawn or counted like any path.
TEST_F(CreateBands, ContainersAreSkippedTheirPathsAreNot) {
    host::Art* layer = doc().layers[0]->root.get();
    for (const auto& art : layer->children) art->attrs &= ~kArtSelected;
    host::Art* group = doc().appendChild(layer, kGroupArt);
    group->attrs |= kArtSelected;
    host::Art* member = doc().appendChild(group, kPathArt);
    for (float x : {0.f, 10.f, 20.f, 20.f, 10.f, 0.f}) member->segments.push_back({{x, x > 5 ? 5.f : 0.f}, {}, {}, 1});
    for (auto& s : member->segments) s.in = s.out = s.anchor;
    member->attrs |= kArtSelected;
    host::Art* compound = doc().appendChild(layer, kCompoundPathArt);
    compound->attrs |= kArtSelected;
    host::Art* odd = doc().appendChild(compound, kPathArt);
    odd->segments.assign(3, PathSegment{{1, 1}, {1, 1}, {1, 1}, 1});
    odd->attrs |= kArtSelected;

    const BandRun run = darkune::CreateBands(ShadowLarge(false));
    EXPECT_EQ(run.error, kNoErr);
    EXPECT_EQ(run.drawn, 1);
    EXPECT_EQ(run.failures, 1);
    EXPECT_EQ(doc().layerByTitle("Maske"), nullptr);
}

TEST_F(CreateBands, NothingSelectedStillMakesTheLayer) {
    for (const auto& art : doc().layers[0]->root->children) art->attrs &= ~kArtSelected;
    BandChoices choices = ShadowLarge();
    choices.lighting = darkune::kLightSide;
    const BandRun run = darkune::CreateBands(choices);
    EXPECT_EQ(run.error, kSelectionInvalid);
    EXPECT_EQ(run.drawn, 0);
    ASSERT_EQ(doc().layers.size(), 2u);
    EXPECT_EQ(doc().layers[0]->title, "Lichttseite/gross");
    EXPECT_EQ(doc().currentLayer, doc().layers[0].get());
    EXPECT_TRUE(doc().layers[0]->root->children.empty());
}

// A band whose mask would need more than a path's 32,767 points is a failure
// with the mask on and is drawn without it.
TEST_F(CreateBands, MaskOutlineBeyondAPathsPointsIsAFailure) {
    host::Art* layer = doc().layers[0]->root.get();
    for (const auto& art : layer->children) art->attrs &= ~kArtSelected;
    host::Art* long_band = doc().appendChild(layer, kPathArt);
    const int n = 3278;  // 10n - 7 = 32,773 outline points
    for (int i = 0; i < n; ++i) long_band->segments.push_back({{i * 0.1f, 0}, {i * 0.1f, 0}, {i * 0.1f, 0}, 1});
    for (int i = n - 1; i >= 0; --i)
        long_band->segments.push_back({{i * 0.1f, 20}, {i * 0.1f, 20}, {i * 0.1f, 20}, 1});
    long_band->attrs |= kArtSelected;

    BandRun run = darkune::CreateBands(ShadowLarge(true));
    EXPECT_EQ(run.drawn, 0);
    EXPECT_EQ(run.failures, 1);
    run = darkune::CreateBands(ShadowLarge(false));
    EXPECT_EQ(run.drawn, 1);
    EXPECT_EQ(run.failures, 0);
    EXPECT_EQ(doc().layers[0]->root->children[0]->children.size(), static_cast<std::size_t>(5 * (3 * n - 2)));
}

TEST(BandChoices, TitlesCodesAndWidths) {
    const char* titles[2][3] = {{"Lichtseite/klein", "Lichtseite/mittel", "Lichttseite/gross"},
                                {"Schattenseite/klein", "Schattenseite/mittel", "Schattenseite/gross"}};
    for (int32_t light = 0; light < 2; ++light)
        for (int32_t size = 0; size < 3; ++size)
            EXPECT_STREQ(darkune::BandLayerTitle(light, size), titles[light][size]);
    EXPECT_EQ(darkune::LightCode(darkune::kLightSide), 31);
    EXPECT_EQ(darkune::LightCode(darkune::kShadowSide), 1);
    EXPECT_EQ(darkune::CavityCode(darkune::kConcave), 0);
    EXPECT_EQ(darkune::CavityCode(darkune::kLinear), 7);
    EXPECT_EQ(darkune::CavityCode(darkune::kConvex), 15);

    BandChoices half = ShadowLarge();
    half.scale = 50;
    const auto scaled = darkune::ScaledWidths(half);
    for (std::size_t k = 0; k < scaled.size(); ++k) EXPECT_DOUBLE_EQ(scaled[k], half.widthEdits[k] / 2);
}

TEST(BandChoices, NegativeValuesRefuseThePress) {
    struct Case {
        const char* what;
        int32_t lighting;
        int edit;  // width 1..10 made negative, 0 for none
        double scale;
        bool refused;
    };
    const Case cases[] = {
        {"all fine", darkune::kShadowSide, 0, 100, false},
        {"scale 0", darkune::kShadowSide, 0, 0, false},
        {"negative scale", darkune::kLightSide, 0, -1, true},
        {"width 1 on the light side", darkune::kLightSide, 1, 100, true},
        {"width 5 on the light side", darkune::kLightSide, 5, 100, true},
        {"width 6 unused on the light side", darkune::kLightSide, 6, 100, false},
        {"width 6 on the shadow side", darkune::kShadowSide, 6, 100, true},
        {"width 10 on the shadow side", darkune::kShadowSide, 10, 100, true},
    };
    for (const Case& c : cases) {
        BandChoices choices = ShadowLarge();
        choices.lighting = c.lighting;
        choices.scale = c.scale;
        if (c.edit > 0) choices.widthEdits[static_cast<std::size_t>(c.edit - 1)] = -0.01;
        EXPECT_EQ(darkune::HasNegativeWidth(choices), c.refused) << c.what;
    }
}

}  // namespace
