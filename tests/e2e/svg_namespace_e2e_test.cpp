// A map whose tool wrote the host's namespace under another prefix (each
// swatch declaring "c" itself) and the layers' as "ns1": area colouring
// selects the layer by its title and paints with the file's swatches, the
// new art goes where it goes on the usual spelling of the same map, and the
// saved file holds the swatches once.
#include "e2e_support.hpp"
#include "text.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using testsupport::runPlughost;

namespace {

using testsupport::count;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

using Rgb = std::tuple<float, float, float>;

// A colour of its own for every swatch past the first two, none of them
// a default swatch's.
Rgb swatchColour(size_t i) {
    return {static_cast<float>((37 * i) % 200 + 17) / 255.0f, static_cast<float>((91 * i) % 180 + 41) / 255.0f, 3 / 255.0f};
}

struct Result {
    std::vector<std::string> layers;
    // Per layer: its art by name, with the fill of paths ("" for none).
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> art;
    std::vector<Rgb> areaFills;  // the fills of the municipalities
};

std::string fillText(const host::Art& a) {
    if (a.type != kPathArt && a.type != kCompoundPathArt) return "";
    const PathStyle& s = *a.style;
    if (!s.fillPaint) return "none";
    return std::to_string(s.fill.color.kind) + ":" + std::to_string(s.fill.color.rgb.red) + "," +
           std::to_string(s.fill.color.rgb.green) + "," + std::to_string(s.fill.color.rgb.blue);
}

Result colourAreas(const testsupport::TempDir& dir, const std::string& name, const std::string& svg) {
    testsupport::writeFile(dir.file(name + ".svg"), svg);
    const auto run = runPlughost({"run", "--filter", "Quenlor:Diagrams", "--in", dir.file(name + ".svg"), "--out",
                                  dir.file(name + "-out.svg"), "--select", "layer:Gemeinden", "--place",
                                  "Tab separated Excel text file=" + std::string(CARTO_EXAMPLES_DIR) + "/area-classes.vro",
                                  "--dialogs", std::string(CARTO_EXAMPLES_DIR) + "/area-colouring.json",
                                  "--no-preferences"});
    EXPECT_EQ(run.status, 0) << name << ": " << run.err << run.out;
    Result r;
    std::string error;
    auto doc = host::readSvgFile(dir.file(name + "-out.svg"), error);
    EXPECT_TRUE(doc) << error;
    if (!doc) return r;
    for (const auto& layer : doc->layers) {
        r.layers.push_back(layer->title);
        auto& list = r.art[layer->title];
        host::Document::walkLayer(*layer, [&](host::Art* a) {
            list.emplace_back(a->name, fillText(*a));
            if (layer->title == "Gemeinden" && a->parent == layer->root.get() && a->style->fillPaint)
                r.areaFills.emplace_back(a->style->fill.color.rgb.red, a->style->fill.color.rgb.green,
                                         a->style->fill.color.rgb.blue);
        });
    }
    return r;
}

}  // namespace

TEST(SvgNamespacesEndToEnd, AreaColouringUsesTheSwatchesAndLayersUnderOtherPrefixes) {
    testsupport::TempDir dir;
    // The example map with swatches of its own, in the host's usual spelling.
    std::string error;
    auto map = host::readSvgFile(std::string(CARTO_EXAMPLES_DIR) + "/map.svg", error);
    ASSERT_TRUE(map) << error;
    std::set<Rgb> ours;
    for (size_t i = 2; i < map->swatches.size(); ++i) {
        Color& c = map->swatches[i].color;
        c = Color{};
        c.kind = kRGBColor;
        std::tie(c.rgb.red, c.rgb.green, c.rgb.blue) = swatchColour(i);
        ours.insert(swatchColour(i));
    }
    const std::string usual = host::writeSvgString(*map);
    const size_t swatches = map->swatches.size();
    ASSERT_EQ(count(usual, "<carto:swatch "), swatches);
    ASSERT_NE(usual.find("xmlns:inkscape="), std::string::npos);
    // The same map as another tool writes it.
    std::string other = replaced(usual, "<carto:swatch ", "<c:swatch xmlns:c=\"urn:x-carto-host:svg\" ");
    other = replaced(other, "xmlns:inkscape=", "xmlns:ns1=");
    other = replaced(other, "inkscape:", "ns1:");
    ASSERT_EQ(count(other, "inkscape:"), 0u);

    const Result a = colourAreas(dir, "usual", usual);
    const Result b = colourAreas(dir, "other", other);
    // Every municipality painted with one of the file's swatches.
    ASSERT_FALSE(b.areaFills.empty());
    for (const Rgb& fill : b.areaFills)
        EXPECT_TRUE(ours.count(fill)) << std::get<0>(fill) << "," << std::get<1>(fill) << "," << std::get<2>(fill);
    // The same layers, art and paint as the usual spelling gives.
    EXPECT_EQ(b.layers, a.layers);
    EXPECT_EQ(b.art, a.art);
    // The file's swatches once: the run's settings went into the document's
    // metadata, which took the swatches as read with it.
    const std::string saved = testsupport::readFile(dir.file("other-out.svg"));
    EXPECT_EQ(count(saved, ":swatch "), swatches) << saved.substr(0, 4000);
}
