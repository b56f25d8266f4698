// Symbol instances in SVG: a <use> of a <symbol> (or art marked as art type
// 13) is one object of the model whose content no walk reaches; moved, it
// is written back as the element it was read from (a <use> with its own
// transform placed anew), and it reads again where it was moved to.
#include "svg_test_util.hpp"
#include "tests/support/text.hpp"

#include <algorithm>

using namespace svgtest;

namespace {

// A 200 x 100 page (host y = 100 - SVG y): a symbol of one 10 x 10 square
// placed at (20, 30), an inline symbol instance, a clone of a plain path and
// a path; all selected.
const std::string kMap = page(R"~(
  <defs>
    <symbol id="baum" viewBox="0 0 10 10"><path data-name="Krone" fill="#0a0" d="M0 0 L10 0 L10 10 L0 10 Z"/></symbol>
    <path id="kreuz" data-name="Kreuz" d="M0 0 L2 0"/>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <use data-name="Linde" href="#baum" x="20" y="30" width="10" height="10" data-selected="true"/>
    <use data-name="Eiche" href="#baum" x="60" y="30" width="10" height="10" transform="rotate(90 65 35)"/>
    <g data-name="Kirche" data-art-type="13" data-selected="true"><path data-name="Turm" d="M50 50 L50 60"/></g>
    <use data-name="Kopie" href="#kreuz" x="100" y="10" data-selected="true"/>
    <g data-name="Gruppe" transform="translate(1 1)"><path data-name="Weg" d="M0 90 L40 90"/></g>
  </g>)~");

std::vector<std::string> walked(const Document& doc) {
    std::vector<std::string> names;
    doc.walk([&](Art* a) { names.push_back(a->name); });
    return names;
}

FloatRect boundsOf(const Document& doc, const std::string& name) {
    FloatRect r{};
    Art* art = byName(doc, name);
    EXPECT_NE(art, nullptr) << name;
    if (art) {
        EXPECT_TRUE(doc.bounds(art, r)) << name;
    }
    return r;
}

void expectBounds(const FloatRect& r, float left, float bottom, float right, float top, const std::string& what) {
    EXPECT_NEAR(r.left, left, 1e-3) << what;
    EXPECT_NEAR(r.bottom, bottom, 1e-3) << what;
    EXPECT_NEAR(r.right, right, 1e-3) << what;
    EXPECT_NEAR(r.top, top, 1e-3) << what;
}

using testsupport::count;

}  // namespace

TEST(SvgSymbols, AnInstanceIsOneObjectWithTheBoundsOfItsContent) {
    auto doc = readOk(kMap);
    ASSERT_TRUE(doc);
    // The walk meets the instances, not their content; a clone of a path
    // stays a group of the copy.
    EXPECT_EQ(walked(*doc), (std::vector<std::string>{"Gruppe", "Weg", "Kopie", "Kreuz", "Kirche", "Eiche", "Linde"}));
    for (const char* name : {"Linde", "Eiche", "Kirche"}) EXPECT_EQ(byName(*doc, name)->type, kSymbolArt) << name;
    EXPECT_EQ(byName(*doc, "Kopie")->type, kGroupArt);
    // The content is kept (for bounds and writing), with the instance's selection.
    Art* linde = byName(*doc, "Linde");
    ASSERT_EQ(linde->children.size(), 1u);
    EXPECT_EQ(linde->children[0]->name, "Krone");
    EXPECT_TRUE(linde->children[0]->attrs & kArtSelected);
    EXPECT_FALSE(byName(*doc, "Eiche")->children[0]->attrs & kArtSelected);
    size_t withContent = 0;
    doc->walkWithContent([&](Art*) { ++withContent; });
    EXPECT_EQ(withContent, 10u);

    expectBounds(boundsOf(*doc, "Linde"), 20, 60, 30, 70, "Linde");
    expectBounds(boundsOf(*doc, "Eiche"), 60, 60, 70, 70, "Eiche turned about its centre");
    expectBounds(boundsOf(*doc, "Kirche"), 50, 40, 50, 50, "Kirche");
}

TEST(SvgSymbols, AMovedUseStaysAUsePlacedAnew) {
    auto doc = readOk(kMap);
    ASSERT_TRUE(doc);
    // Unmoved, the file comes back as it was.
    EXPECT_EQ(writeSvgString(*doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kMap + "\n");

    struct Case {
        const char* what;
        const char* name;
        FloatMatrix move;
        const char* written;  // the transform the <use> is written with
    };
    const Case cases[] = {
        {"shifted", "Linde", {1, 0, 0, 1, 15, 5}, "transform=\"translate(15 -5)\""},
        {"shifted, with a transform of its own", "Eiche", {1, 0, 0, 1, -10, 2.5f},
         "transform=\"translate(-10 -2.5) rotate(90 65 35)\""},
        {"scaled about the page's origin", "Linde", {2, 0, 0, 2, 0, 0}, "transform=\"matrix(2,0,0,2,0,-100)\""},
    };
    for (const Case& c : cases) {
        auto moved = readOk(kMap);
        Art* art = byName(*moved, c.name);
        const FloatRect before = boundsOf(*moved, c.name);
        Document::transform(*art, c.move);
        // The oracle: the bounds as read, mapped by the move by hand.
        const FloatMatrix& m = c.move;
        const float x0 = m.a * before.left + m.tx, x1 = m.a * before.right + m.tx;
        const float y0 = m.d * before.bottom + m.ty, y1 = m.d * before.top + m.ty;
        expectBounds(boundsOf(*moved, c.name), x0, y0, x1, y1, std::string(c.what) + " in the model");

        const std::string written = writeSvgString(*moved);
        EXPECT_EQ(count(written, "<use "), 3u) << c.what << "\n" << written;
        EXPECT_NE(written.find(c.written), std::string::npos) << c.what << "\n" << written;
        EXPECT_EQ(count(written, "data-art-type=\"13\""), 1u) << c.what;  // the inline instance's only

        auto again = readOk(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(byName(*again, c.name)->type, kSymbolArt) << c.what;
        expectBounds(boundsOf(*again, c.name), x0, y0, x1, y1, std::string(c.what) + " read again");
        // Everything else as it was, and a second save the same.
        expectBounds(boundsOf(*again, "Kirche"), 50, 40, 50, 50, c.what);
        EXPECT_EQ(writeSvgString(*again), written) << c.what;
    }
}

TEST(SvgSymbols, AMovedInlineInstanceStaysItsGroup) {
    auto doc = readOk(kMap);
    ASSERT_TRUE(doc);
    Document::transform(*byName(*doc, "Kirche"), FloatMatrix{1, 0, 0, 1, 5, 5});
    const std::string written = writeSvgString(*doc);
    EXPECT_NE(written.find("<g data-name=\"Kirche\" data-art-type=\"13\" data-selected=\"true\">"), std::string::npos)
        << written;
    auto again = readOk(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(byName(*again, "Kirche")->type, kSymbolArt);
    expectBounds(boundsOf(*again, "Kirche"), 55, 45, 55, 55, "Kirche");
    EXPECT_EQ(count(written, "<use "), 3u);
}

// Moved into a group of another coordinate system, the <use> becomes a
// group of what it shows, still marked as a symbol instance.
TEST(SvgSymbols, AnInstanceMovedIntoAnotherContextStaysAnInstance) {
    auto doc = readOk(kMap);
    ASSERT_TRUE(doc);
    Art* linde = byName(*doc, "Linde");
    ASSERT_TRUE(doc->reorderArt(linde, kPlaceInsideOnTop, byName(*doc, "Gruppe")));
    const std::string written = writeSvgString(*doc);
    EXPECT_EQ(count(written, "<use "), 2u) << written;
    auto again = readOk(written);
    ASSERT_TRUE(again);
    Art* read = byName(*again, "Linde");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->type, kSymbolArt);
    EXPECT_EQ(read->parent->name, "Gruppe");
    expectBounds(boundsOf(*again, "Linde"), 20, 60, 30, 70, "Linde");
}

// A transform of its own that did not parse placed nothing when read: the
// moved <use> is placed by the move alone.
TEST(SvgSymbols, AnOwnTransformThatDoesNotParseIsDropped) {
    auto doc = readOk(page(R"~(<defs><symbol id="s"><path d="M0 0 L4 0 L4 4 Z"/></symbol></defs>
        <use data-name="u" href="#s" x="10" y="10" transform="drehe(90)"/>)~"));
    ASSERT_TRUE(doc);
    expectBounds(boundsOf(*doc, "u"), 10, 86, 14, 90, "as read");
    Document::transform(*byName(*doc, "u"), FloatMatrix{1, 0, 0, 1, 1, 2});
    const std::string written = writeSvgString(*doc);
    EXPECT_NE(written.find(R"~(transform="translate(1 -2)")~"), std::string::npos) << written;
    auto again = readOk(written);
    ASSERT_TRUE(again);
    expectBounds(boundsOf(*again, "u"), 11, 88, 15, 92, "read again");
}
