// The diagram module's forms of the symbol reference layer: the scaled-symbol
// dialog's default symbol and the class-symbol check's count.
#include "quenlor.hpp"

#include <host/model/document.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quenlor;

class SymbolLayerTest : public testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable> {
protected:
    void SetUp() override {
        auto document = std::make_unique<host::Document>();
        document->layers.front()->title = "Karte";
        Open(std::move(document));
    }
};

TEST_F(SymbolLayerTest, TheDiagramDefaultSymbol) {
    artkit::SymbolLayerListing listing;
    ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(kScaledSymbolForm, listing), kNoErr);
    EXPECT_EQ(listing.names, std::vector<std::string>{"SYMBOL_1"});
    EXPECT_TRUE(listing.defaultMade);
    // Above all layers.
    ASSERT_EQ(doc().layers.size(), 2u);
    const host::Layer& layer = *doc().layers.front();
    EXPECT_EQ(layer.title, "VRO_SYMBOL_REFERENCES");
    ASSERT_EQ(layer.root->children.size(), 1u);
    const host::Art& group = *layer.root->children.front();
    EXPECT_EQ(group.type, kGroupArt);
    EXPECT_EQ(group.name, "SYMBOL_1");
    ASSERT_EQ(group.children.size(), 1u);
    const host::Art& circle = *group.children.front();
    EXPECT_EQ(circle.type, kPathArt);
    EXPECT_TRUE(circle.closed);
    ASSERT_EQ(circle.segments.size(), 4u);
    const float c = 14.173229f, r = static_cast<float>(1.417322874069214);
    const FloatPoint anchors[4] = {{c, c + r}, {c + r, c}, {c, c - r}, {c - r, c}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(circle.segments[i].anchor.x, anchors[i].x) << i;
        EXPECT_FLOAT_EQ(circle.segments[i].anchor.y, anchors[i].y) << i;
    }
    EXPECT_FLOAT_EQ(circle.segments[0].out.x, c + static_cast<float>(1.417322874069214 / 1.8));
    const PathStyle& s = circle.style;
    EXPECT_TRUE(s.fillPaint);
    EXPECT_TRUE(s.strokePaint);
    EXPECT_EQ(s.fill.color.kind, kProcessColor);
    EXPECT_FLOAT_EQ(s.fill.color.cmyk.cyan, 0.4f);
    EXPECT_FLOAT_EQ(s.fill.color.cmyk.magenta, 0.1f);
    EXPECT_EQ(s.fill.color.cmyk.yellow, 0.0f);
    EXPECT_EQ(s.fill.color.cmyk.black, 0.0f);
    EXPECT_EQ(s.stroke.color.kind, kProcessColor);
    EXPECT_FLOAT_EQ(s.stroke.color.cmyk.cyan, 1.0f);
    EXPECT_FLOAT_EQ(s.stroke.color.cmyk.magenta, 0.25f);
    EXPECT_FLOAT_EQ(s.stroke.width, 0.08f);
    // The layer was made by the call: its group is not selected.
    EXPECT_EQ(layer.root->attrs & kArtSelected, 0);
}

TEST_F(SymbolLayerTest, TheClassSymbolCheckMakesAnEmptyLayerAndCountsNothing) {
    artkit::SymbolLayerListing listing;
    ASSERT_EQ(artkit::EnsureSymbolReferenceLayer(kClassSymbolCountForm, listing), kNoErr);
    EXPECT_TRUE(listing.names.empty());
    EXPECT_TRUE(listing.layerInserted);
    ASSERT_EQ(doc().layers.front()->title, "VRO_SYMBOL_REFERENCES");
    EXPECT_TRUE(doc().layers.front()->root->children.empty());
}

}  // namespace
