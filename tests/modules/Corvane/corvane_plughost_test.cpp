// Place Symbols end to end: the module loaded by plughost from its shared
// object, its dialog driven by scripts, the saved SVG read back; a stale
// symbol entry and an empty reference layer leave the document as it was.
#include "plughost_e2e.hpp"
#include "corvane_test_support.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;

using corvanetest::kFixture;

using testsupport::contains;

std::string Script(const std::string& name, const std::string& actions) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

// The document as the host writes it, for comparing two files.
std::string Canonical(const std::string& path) {
    auto doc = Read(path);
    return doc ? host::writeSvgString(*doc) : std::string("<unreadable>");
}

// A map with one selected path and the given reference layer content.
std::string MapWithReferences(const std::string& name, const std::string& references) {
    const std::string path = Unique(name + ".svg");
    testsupport::writeFile(
        path,
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="200pt" height="200pt" viewBox="0 0 200 200">)"
        R"(<g inkscape:groupmode="layer" inkscape:label="Wege"><path data-name="Weg" data-selected="true" d="M10,10 L50,30"/></g>)" +
            references + "</svg>");
    return path;
}

const host::Layer* Occurrences(const host::Document& doc) { return doc.layerByTitle("VRO_SYMBOL_OCCURRENCES"); }

TEST(CorvaneModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Corvane.so  plug-in \"Corvane\"\n"
                                  "  filter       Thematic Maps > Place Symbols  [Corvane Filter]\n"))
        << run.out;
}

TEST(CorvaneFilter, PlacesThePickedSymbolOnBothEndsAndLogsTheCount) {
    const std::string script =
        Script("ends", R"({"pick":8,"text":"Kirche"},{"pick":9,"text":"die Start- und Endpunkte"},{"press":1})");
    const std::string out = Unique("ends.svg");
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Place Symbols", "--in", kFixture, "--out", out, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    8: Kirche\n    2004: Plazierung der Symbole auf\n"
                                  "    9: die Start- und Endpunkte\n"
                                  "[message log] Corvane\n    Anzahl plazierter Symbole: 4\n"))
        << run.out;

    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Layer* layer = Occurrences(*doc);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc->layerIndex(layer), 0);
    ASSERT_EQ(layer->root->children.size(), 4u);
    // Each copy holds the cross, the nested group (copied whole, as drawn)
    // and the rectangle, top first (the reference's text is not copied); the
    // saved nested group lies where the cross's move puts it.
    const host::Art* kirche = nullptr;
    for (const auto& a : doc->layerByTitle("VRO_SYMBOL_REFERENCES")->root->children)
        if (a->name == "Kirche") kirche = a.get();
    ASSERT_NE(kirche, nullptr);
    ASSERT_EQ(kirche->children.size(), 4u);
    ASSERT_EQ(kirche->children[2]->type, kGroupArt);
    for (const auto& group : layer->root->children) {
        EXPECT_EQ(group->name, "Kirche");
        ASSERT_EQ(group->children.size(), 3u);
        const host::Art& nested = *group->children[1];
        ASSERT_EQ(nested.type, kGroupArt);
        ASSERT_EQ(nested.children.size(), 1u);
        const FloatPoint moved{group->children[0]->segments[0].anchor.x - kirche->children[0]->segments[0].anchor.x,
                               group->children[0]->segments[0].anchor.y - kirche->children[0]->segments[0].anchor.y};
        for (std::size_t k = 0; k < 2; ++k) {
            const FloatPoint from = kirche->children[2]->children[0]->segments[k].anchor;
            EXPECT_NEAR(nested.children[0]->segments[k].anchor.x, from.x + moved.x, 1e-3);
            EXPECT_NEAR(nested.children[0]->segments[k].anchor.y, from.y + moved.y, 1e-3);
        }
    }
    const host::DictEntry* last = doc->dictionary->find("ActuellMessages");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->integer, 0);
    EXPECT_EQ(doc->dictionary->find("PlugInMessage00")->string, "Corvane");
    EXPECT_EQ(doc->dictionary->find("PlugInMessageN0")->string, "2");
    EXPECT_EQ(doc->dictionary->find("PlugInMessage10")->string, "Anzahl plazierter Symbole: 4");
    EXPECT_EQ(doc->dictionary->find("PlugInMessage20")->string, "Nicht kopiert aus Symbol \"Kirche\": Text");
}

TEST(CorvaneFilter, AMissingReferenceLayerIsMadeWithTheDefaultCircle) {
    const std::string in = MapWithReferences("no_refs", "");
    const std::string out = Unique("no_refs_out.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Place Symbols", "--in", in, "--out", out,
                                           "--dialogs", Script("no_refs", R"({"pick":9,"position":1},{"press":1})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "8: SYMBOL_1\n")) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Layer* refs = doc->layerByTitle("VRO_SYMBOL_REFERENCES");
    ASSERT_NE(refs, nullptr);
    ASSERT_EQ(refs->root->children.size(), 1u);
    const host::Art& circle = *refs->root->children.front()->children.front();
    ASSERT_EQ(circle.segments.size(), 4u);
    EXPECT_TRUE(circle.closed);
    EXPECT_FLOAT_EQ(circle.segments[0].anchor.x, 2.834647f);
    EXPECT_FLOAT_EQ(circle.segments[0].anchor.y, 4.2519703f);
    EXPECT_FLOAT_EQ(circle.segments[0].out.x, 2.834647f + 0.78740194f);
    EXPECT_FLOAT_EQ(circle.style->stroke.width, 0.08f);
    // Placed on the start point (10, 190 with y up), centred there.
    const host::Layer* layer = Occurrences(*doc);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->root->children.size(), 1u);
    const host::Art& copy = *layer->root->children.front()->children.front();
    EXPECT_NEAR(copy.segments[0].anchor.x, 10.0, 1e-4);
    EXPECT_NEAR(copy.segments[0].anchor.y, 190.0 + 1.4173235, 1e-4);
    EXPECT_TRUE(contains(run.out, "Anzahl plazierter Symbole: 1\n")) << run.out;
}

// Nothing to place from: the document is saved as it came and no entry is written.
TEST(CorvaneFilter, AnEmptyReferenceLayerAndAStaleEntryLeaveTheDocumentUnchanged) {
    // An existing empty layer gets no default and the popup lists no symbol.
    const std::string empty =
        MapWithReferences("empty_refs", R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES"/>)");
    const std::string out = Unique("empty_refs_out.svg");
    ProcessResult run = RunPlughost({"run", "--filter", "Place Symbols", "--in", empty, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(contains(run.out, "Anzahl plazierter Symbole")) << run.out;
    EXPECT_EQ(Canonical(out), Canonical(empty));

    // The second symbol picked on the fixture, then the filter run again on a
    // map with one symbol: the block still names entry 1, which no longer exists.
    const std::string one = MapWithReferences(
        "one_ref", R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES">)"
                   R"(<g data-name="Punkt"><circle cx="150" cy="20" r="2"/></g></g>)");
    const std::string first = Unique("stale_first.svg"), second = Unique("stale_second.svg");
    const std::string batch = Unique("stale.json");
    testsupport::writeFile(
        batch, R"({"steps":[{"open":")" + kFixture + R"("},)"
               R"({"filter":"Place Symbols","dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[{"pick":8,"text":"Kirche"},{"press":1}]}]},)"
               R"({"save":")" + first + R"("},{"open":")" + one + R"("},{"filter":"Place Symbols"},{"save":")" + second +
                   R"("}]})");
    run = RunPlughost({"batch", batch});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(Occurrences(*Read(first)), nullptr);
    EXPECT_EQ(Canonical(second), Canonical(one)) << run.out;
}

}  // namespace
