// Duplicates written over a copy of their source's element: groups with
// their transform, clip and title, texts, copies placed into a group of
// another scale, and the id that goes to the first copy when the source
// goes.
#include "svg_test_util.hpp"

#include <pugixml.hpp>

#include <set>

using namespace svgtest;

namespace {

pugi::xml_node byId(const pugi::xml_document& doc, const std::string& id) {
    return doc.find_node([&](const pugi::xml_node& n) { return id == n.attribute("id").value(); });
}

Art* duplicate(Document& doc, const std::string& name, Art* above = nullptr) {
    Art* source = byName(doc, name);
    EXPECT_TRUE(source) << name;
    return doc.duplicateArt(source, kPlaceAbove, above ? above : source);
}

const char* const kDefs = R"~(<defs><linearGradient id="g1"><stop offset="0" stop-color="#f00"/>)~"
                          R"~(<stop offset="1" stop-color="#00f"/></linearGradient>)~"
                          R"~(<clipPath id="c1"><rect width="50" height="50"/></clipPath></defs>)~";

}  // namespace

TEST(SvgCopy, DuplicatesAreCopiesOfTheirSourceElement) {
    auto doc = readOk(page(std::string(kDefs) +
                           R"~(<g inkscape:groupmode="layer" inkscape:label="L" id="layer">)~"
                           R"~(<g id="grp" data-name="grp" transform="translate(5 5)" clip-path="url(#c1)" class="k">)~"
                           R"~(<title id="grp-title">Gruppe</title>)~"
                           R"~(<path id="member" data-name="member" d="M0,0 L10,0" fill="url(#g1)" stroke-width="2" data-kind="x"/>)~"
                           R"~(</g>)~"
                           R"~(<text id="label" data-name="label" class="label" x="20" y="20" font-size="8"><title>Ort</title>Dorf</text>)~"
                           R"~(<path id="wide" data-name="wide" d="M0,40 L10,40" stroke="url(#g1)" stroke-width="2"/>)~"
                           R"~(<g id="scaled" data-name="scaled" transform="scale(2)"/>)~"
                           R"~(</g>)~"));
    ASSERT_TRUE(doc);
    Art* group = duplicate(*doc, "grp");
    Art* text = duplicate(*doc, "label");
    ASSERT_TRUE(group && text);
    // Into a group of twice the scale: the width is written for it, the gradient stays.
    Art* scaled = byName(*doc, "scaled");
    Art* wide = doc->duplicateArt(byName(*doc, "wide"), kPlaceInsideOnTop, scaled);
    ASSERT_TRUE(wide);
    group->name = "grp copy";
    text->name = "label copy";
    wide->name = "wide copy";

    const std::string svg = writeSvgString(*doc);
    pugi::xml_document written;
    ASSERT_TRUE(written.load_string(svg.c_str())) << svg;
    std::set<std::string> ids;
    for (const pugi::xpath_node& n : written.select_nodes("//*[@id]"))
        EXPECT_TRUE(ids.insert(n.node().attribute("id").value()).second) << n.node().attribute("id").value() << svg;

    const pugi::xml_node g = written.find_node([](const pugi::xml_node& n) {
        return std::string(n.attribute("data-name").value()) == "grp copy";
    });
    ASSERT_TRUE(g) << svg;
    EXPECT_STREQ(g.name(), "g");
    EXPECT_STREQ(g.attribute("transform").value(), "translate(5 5)");
    EXPECT_STREQ(g.attribute("clip-path").value(), "url(#c1)");
    EXPECT_STREQ(g.attribute("class").value(), "k");
    EXPECT_STREQ(g.child_value("title"), "Gruppe");
    EXPECT_FALSE(g.child("title").attribute("id")) << "the source's title keeps its id";
    const pugi::xml_node member = g.child("path");
    EXPECT_STREQ(member.attribute("fill").value(), "url(#g1)");
    EXPECT_STREQ(member.attribute("data-kind").value(), "x");
    EXPECT_STREQ(member.attribute("stroke-width").value(), "2");
    EXPECT_STREQ(member.attribute("d").value(), "M0,0 L10,0") << "written inside the kept transform";

    const pugi::xml_node t = written.find_node([](const pugi::xml_node& n) {
        return std::string(n.attribute("data-name").value()) == "label copy";
    });
    ASSERT_TRUE(t) << svg;
    EXPECT_STREQ(t.name(), "text");
    EXPECT_STREQ(t.attribute("class").value(), "label");
    EXPECT_STREQ(t.child_value("title"), "Ort");

    const pugi::xml_node w = byId(written, "scaled").child("path");
    ASSERT_TRUE(w) << svg;
    EXPECT_STREQ(w.attribute("stroke").value(), "url(#g1)");
    EXPECT_STRNE(w.attribute("stroke-width").value(), "2") << "the source's width would be drawn twice as wide";

    // Read again, each copy is what the model held.
    auto back = readOk(svg);
    ASSERT_TRUE(back);
    for (const char* name : {"grp copy", "label copy", "wide copy"}) EXPECT_TRUE(byName(*back, name)) << name;
    EXPECT_EQ(byName(*back, "wide copy")->style->stroke.width, 2.0f);
}

// The source goes and its copies stay: the copy made first takes its id
// (also where later ones stand below it), the others get new ones.
TEST(SvgCopy, TheFirstCopyTakesTheIdOfASourceThatWent) {
    for (const bool disposed : {true, false}) {
        SCOPED_TRACE(disposed ? "source disposed" : "source kept");
        auto doc = readOk(page(R"~(<g inkscape:groupmode="layer" inkscape:label="L" id="layer">)~"
                               R"~(<path id="road" d="M0,0 L10,0 L20,0" stroke="#000" marker-end="url(#m)"/>)~"
                               R"~(</g>)~"));
        ASSERT_TRUE(doc);
        Art* road = byName(*doc, "road");
        Art* firstPiece = doc->duplicateArt(road, kPlaceAbove, road);
        Art* secondPiece = doc->duplicateArt(firstPiece, kPlaceAbove, road);
        ASSERT_TRUE(firstPiece && secondPiece);
        firstPiece->segments.pop_back();
        secondPiece->segments.erase(secondPiece->segments.begin());
        if (disposed) doc->disposeArt(road);
        const std::string svg = writeSvgString(*doc);
        pugi::xml_document written;
        ASSERT_TRUE(written.load_string(svg.c_str())) << svg;
        std::vector<pugi::xml_node> paths;
        for (const pugi::xml_node& p : written.document_element().child("g").children("path")) paths.push_back(p);
        ASSERT_EQ(paths.size(), disposed ? 2u : 3u) << svg;
        // Bottom first: (the source,) the second piece, the first piece.
        const pugi::xml_node second = paths[paths.size() - 2], first = paths.back();
        EXPECT_EQ(std::string(first.attribute("id").value()) == "road", disposed) << svg;
        EXPECT_NE(std::string(second.attribute("id").value()), "road");
        for (const pugi::xml_node& p : {first, second}) EXPECT_STREQ(p.attribute("marker-end").value(), "url(#m)");
        // Read again, the pieces have the source's name.
        auto back = readOk(svg);
        int named = 0;
        back->walk([&](Art* a) { named += a->name == "road"; });
        EXPECT_EQ(named, disposed ? 2 : 3);
    }
}
