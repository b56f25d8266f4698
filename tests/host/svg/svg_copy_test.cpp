// Duplicates written over a copy of their source's element: groups with
// their transform, clip and title, texts, copies placed into a group of
// another scale, and the id that goes to the first copy when the source
// goes.
#include "svg_test_util.hpp"

#include <host/svg/move.hpp>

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

const char* const kGradientClipDefs = R"~(<defs><linearGradient id="g1"><stop offset="0" stop-color="#f00"/>)~"
                                      R"~(<stop offset="1" stop-color="#00f"/></linearGradient>)~"
                                      R"~(<clipPath id="c1"><rect width="50" height="50"/></clipPath></defs>)~";

}  // namespace

TEST(SvgCopy, DuplicatesAreCopiesOfTheirSourceElement) {
    auto doc = readOk(page(std::string(kGradientClipDefs) +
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
    // Into a group of twice the scale: placed in its source's coordinates, the gradient stays.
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
    // In its source's own coordinates, placed by a transform that undoes the group's scale.
    EXPECT_STREQ(w.attribute("transform").value(), "matrix(0.5,0,0,0.5,0,0)") << svg;
    EXPECT_STREQ(w.attribute("d").value(), "M0,40 L10,40");
    EXPECT_STREQ(w.attribute("stroke-width").value(), "2");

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

// A copy transformed since it was made is placed by that transform before
// its source's own, its geometry written inside it, so that the gradient in
// user space goes with it; a copy of art moved whole comes with its
// source's move; a placement that cannot be undone is left out. Read again,
// every copy has its geometry as the model held it.
TEST(SvgCopy, ATransformedCopyIsPlacedByItsTransform) {
    const std::string file =
        page(R"~(<defs><linearGradient id="u" gradientUnits="userSpaceOnUse" x1="0" x2="10">)~"
             R"~(<stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient></defs>)~"
             R"~(<g inkscape:groupmode="layer" inkscape:label="L" id="layer">)~"
             R"~(<rect id="sq" data-name="sq" x="0" y="0" width="10" height="10" fill="url(#u)" transform="translate(5 5)"/>)~"
             R"~(</g>)~");
    const double c = std::cos(0.5), s = std::sin(0.5);
    const struct {
        const char* what;
        bool moveSourceFirst;
        FloatMatrix placement;
        const char* transform;  // the copy's element's transform, up to the source's own after "..."
    } cases[] = {
        {"turned and scaled", false,
         FloatMatrix{static_cast<float>(2 * c), static_cast<float>(2 * s), static_cast<float>(-2 * s),
                     static_cast<float>(2 * c), 40, -20},
         "matrix(...translate(5 5)"},
        {"a copy of art moved whole", true, FloatMatrix{1, 0, 0, 1, 0, 0}, "translate(25 5)"},
        {"scaled to nothing", false, FloatMatrix{0, 0, 0, 0, 100, 50}, "translate(5 5)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto doc = readOk(file);
        ASSERT_TRUE(doc);
        Art* source = byName(*doc, "sq");
        if (k.moveSourceFirst) host::moveWhole(*doc, {source}, FloatPoint{20, 0});
        Art* copy = doc->duplicateArt(source, kPlaceAbove, source);
        ASSERT_TRUE(copy);
        copy->name = "copy";
        Document::transform(*copy, k.placement);
        // The copy's points as the model holds them, each placed independently.
        std::vector<FloatPoint> expected;
        for (const PathSegment& p : source->segments) {
            const double x = p.anchor.x, y = p.anchor.y;
            const FloatMatrix& m = k.placement;
            expected.push_back(k.moveSourceFirst ? p.anchor
                                                 : FloatPoint{static_cast<float>(m.a * x + m.c * y + m.tx),
                                                              static_cast<float>(m.b * x + m.d * y + m.ty)});
        }
        const std::string svg = writeSvgString(*doc);
        pugi::xml_document written;
        ASSERT_TRUE(written.load_string(svg.c_str())) << svg;
        pugi::xml_node element;
        for (const pugi::xml_node& p : written.document_element().child("g").children())
            if (std::string(p.attribute("data-name").value()) == "copy") element = p;
        ASSERT_TRUE(element) << svg;
        EXPECT_STREQ(element.attribute("fill").value(), "url(#u)") << svg;
        const std::string transform = element.attribute("transform").value(), want = k.transform;
        if (const size_t gap = want.find("..."); gap != std::string::npos) {
            EXPECT_EQ(transform.substr(0, gap), want.substr(0, gap)) << transform;
            EXPECT_TRUE(transform.ends_with(want.substr(gap + 3))) << transform;
        } else {
            EXPECT_EQ(transform, want);
        }
        auto back = readOk(svg);
        const Art* read = byName(*back, "copy");
        ASSERT_TRUE(read);
        ASSERT_EQ(read->segments.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(read->segments[i].anchor.x, expected[i].x, 1e-3) << i;
            EXPECT_NEAR(read->segments[i].anchor.y, expected[i].y, 1e-3) << i;
        }
    }
}
