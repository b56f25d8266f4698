// Reading SVG into the document model: layers, element kinds, path data,
// transforms, page and y flip, names, selection, styles, text and <use>.
#include "svg_test_util.hpp"

#include <cmath>
#include <tuple>

using namespace svgtest;

namespace {

constexpr double kKappa = 0.5522847498307936;  // quarter-circle handle length ratio

std::vector<std::string> layerTitles(const Document& doc) {
    std::vector<std::string> t;
    for (const auto& l : doc.layers) t.push_back(l->title);
    return t;
}

std::vector<std::string> childNames(const Art& a) {
    std::vector<std::string> n;
    for (const auto& c : a.children) n.push_back(c->name);
    return n;
}

// The single path that a snippet on the 200 x 100 page makes.
Art* onlyPath(const std::unique_ptr<Document>& doc) {
    if (!doc) return nullptr;
    Art* a = first(*doc);
    EXPECT_NE(a, nullptr);
    return a;
}

}  // namespace

TEST(SvgRead, LayersAreTopFirstAndLooseArtGetsLayersOfItsOwn) {
    auto doc = readOk(page(R"~(
        <path data-name="lose1" d="M0 0 L1 1"/>
        <g inkscape:groupmode="layer" inkscape:label="Unten" sodipodi:insensitive="true">
          <path data-name="u1" d="M0 0 L1 1"/><path data-name="u2" d="M0 0 L1 1"/>
        </g>
        <g inkscape:groupmode="layer" inkscape:label="Oben" style="fill:red;display:none" data-current="true">
          <path id="o1" d="M0 0 L1 1"/>
        </g>
        <circle data-name="lose2" r="2"/>
        <rect data-name="lose3" width="2" height="2"/>)~"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(layerTitles(*doc), (std::vector<std::string>{"Layer 2", "Oben", "Unten", "Layer 1"}));
    EXPECT_EQ(childNames(*doc->layers[0]->root), (std::vector<std::string>{"lose3", "lose2"}));
    EXPECT_EQ(childNames(*doc->layers[2]->root), (std::vector<std::string>{"u2", "u1"}));
    EXPECT_FALSE(doc->layers[2]->editable);
    EXPECT_TRUE(doc->layers[2]->visible);
    EXPECT_FALSE(doc->layers[1]->visible);
    EXPECT_TRUE(doc->layers[1]->editable);
    // The marked layer is hidden: new art goes into the topmost visible, unlocked one.
    EXPECT_EQ(doc->currentLayer, doc->layers[0].get());
    // The layer's presentation attributes reach its art.
    Art* o1 = doc->layers[1]->root->children[0].get();
    EXPECT_FLOAT_EQ(o1->style->fill.color.rgb.red, 1.0f);
    EXPECT_EQ(o1->attrs & kArtHidden, 0);  // hiding the layer does not hide its art
}

TEST(SvgRead, EmptySvgHasOneLayer) {
    auto doc = readOk(page(""));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->layers.size(), 1u);
    EXPECT_EQ(doc->currentLayer, doc->layers[0].get());
}

TEST(SvgRead, ShapesBecomePaths) {
    struct Case {
        const char* xml;
        int16_t type;
        size_t segments;
        bool closed;
        FloatPoint firstAnchor;  // host coordinates
    };
    const Case cases[] = {
        {R"~(<rect x="10" y="20" width="30" height="40"/>)~", kPathArt, 4, true, {10, 80}},
        {R"~(<rect x="10" y="20" width="30" height="40" rx="5"/>)~", kPathArt, 8, true, {15, 80}},
        {R"~(<rect x="10" y="20" width="30" height="40" rx="15" ry="20"/>)~", kPathArt, 4, true, {25, 80}},
        {R"~(<circle cx="50" cy="50" r="10"/>)~", kPathArt, 4, true, {60, 50}},
        {R"~(<ellipse cx="50" cy="50" rx="20" ry="10"/>)~", kPathArt, 4, true, {70, 50}},
        {R"~(<line x1="1" y1="2" x2="3" y2="4"/>)~", kPathArt, 2, false, {1, 98}},
        {R"~(<polyline points="0,0 10,0 10,10"/>)~", kPathArt, 3, false, {0, 100}},
        {R"~(<polygon points="0 0, 10 0, 10 10"/>)~", kPathArt, 3, true, {0, 100}},
        {R"~(<polygon points="0 0 10 0 10 10 5"/>)~", kPathArt, 3, true, {0, 100}},  // odd count: last ignored
        {R"~(<path d="M0 0 L10 0 L10 10 Z"/>)~", kPathArt, 3, true, {0, 100}},
        {R"~(<path d="M0 0 L10 0 L10 10 Z M2 2 L4 2 L4 4 Z"/>)~", kCompoundPathArt, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto doc = readOk(page(c.xml));
        Art* a = onlyPath(doc);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type, c.type);
        EXPECT_EQ(a->segments.size(), c.segments);
        EXPECT_EQ(a->closed, c.closed);
        if (c.segments) EXPECT_POINT_NEAR(a->segments[0].anchor, c.firstAnchor.x, c.firstAnchor.y, 1e-4);
    }
    // Shapes of no size draw nothing.
    for (const char* xml : {R"~(<rect width="0" height="5"/>)~", R"~(<circle r="0"/>)~", R"~(<ellipse rx="3"/>)~",
                            R"~(<polyline points="5"/>)~", R"~(<text-like/>)~"}) {
        auto doc = readOk(page(xml));
        EXPECT_EQ(first(*doc), nullptr) << xml;
    }
}

TEST(SvgRead, CircleIsFourSmoothQuarterArcs) {
    auto doc = readOk(page(R"~(<circle cx="50" cy="50" r="10"/>)~"));
    Art* a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 4u);
    const auto& s = a->segments;
    // SVG draws from (60,50) towards (50,60), i.e. downwards on the page: host (50,40).
    EXPECT_POINT_NEAR(s[1].anchor, 50, 40, 1e-4);
    EXPECT_POINT_NEAR(s[0].out, 60, 50 - 10 * kKappa, 1e-4);
    EXPECT_POINT_NEAR(s[1].in, 50 + 10 * kKappa, 40, 1e-4);
    EXPECT_POINT_NEAR(s[0].in, 60, 50 + 10 * kKappa, 1e-4);  // the closing arc's handle
    for (const auto& seg : s) EXPECT_EQ(seg.corner, 0);
}

TEST(SvgRead, CompoundPathHasOneMemberPerSubpath) {
    auto doc = readOk(page(R"~(<path data-name="Gemeinde" fill-rule="evenodd" fill="#0f0"
        d="M0 0 L10 0 L10 10 Z M2 2 L4 2 L4 4 z M20 20 L30 30"/>)~"));
    Art* a = onlyPath(doc);
    ASSERT_EQ(a->type, kCompoundPathArt);
    ASSERT_EQ(a->children.size(), 3u);
    EXPECT_EQ(a->name, "Gemeinde");
    EXPECT_TRUE(a->style->evenOdd);
    EXPECT_EQ(a->children[0]->segments.size(), 3u);
    EXPECT_POINT_NEAR(a->children[1]->segments[0].anchor, 2, 98, 0);
    EXPECT_TRUE(a->children[1]->closed);
    EXPECT_FALSE(a->children[2]->closed);
    for (const auto& m : a->children) {
        EXPECT_EQ(m->type, kPathArt);
        EXPECT_TRUE(m->style->evenOdd);
        EXPECT_FLOAT_EQ(m->style->fill.color.rgb.green, 1.0f);
    }
}

// Every command in absolute and relative form, with implicit repeats, must
// give the same segments.
TEST(SvgRead, RelativeAndAbsoluteCommandsAgree) {
    const std::vector<std::vector<const char*>> groups = {
        {"M10 10 L20 10 H30 V20 L10 20 Z", "m10 10 l10 0 h10 v10 l-20 0 z", "M10,10 20,10 30,10 30,20 10,20z",
         "m10,10,10,0,10,0,0,10-20,0Z"},
        {"M0 0 C10 0 20 10 20 20 S30 40 40 40", "m0 0 c10 0 20 10 20 20 s10 20 20 20"},
        {"M0 0 Q10 0 10 10 T20 20", "m0 0 q10 0 10 10 t10 10"},
        {"M10 0 A10 10 0 0 1 0 10", "m10 0 a10 10 0 0 1 -10 10", "M10,0A10,10,0,0,1,0,10", "M10 0a10 10 0 01-10 10"},
        {"M1.5.5L.5 1e1", "M 1.5 0.5 L 0.5 10"},
    };
    for (const auto& group : groups) {
        auto ref = readOk(page("<path d=\"" + std::string(group[0]) + "\"/>"));
        Art* r = onlyPath(ref);
        ASSERT_TRUE(r);
        for (size_t i = 1; i < group.size(); ++i) {
            SCOPED_TRACE(group[i]);
            auto doc = readOk(page("<path d=\"" + std::string(group[i]) + "\"/>"));
            Art* a = onlyPath(doc);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->closed, r->closed);
            ASSERT_EQ(a->segments.size(), r->segments.size());
            for (size_t k = 0; k < a->segments.size(); ++k) {
                EXPECT_POINT_NEAR(a->segments[k].anchor, r->segments[k].anchor.x, r->segments[k].anchor.y, 1e-4);
                EXPECT_POINT_NEAR(a->segments[k].in, r->segments[k].in.x, r->segments[k].in.y, 1e-4);
                EXPECT_POINT_NEAR(a->segments[k].out, r->segments[k].out.x, r->segments[k].out.y, 1e-4);
            }
        }
    }
}

TEST(SvgRead, CurveCommandsGiveKnownControlPoints) {
    // S reflects the previous second control point.
    auto doc = readOk(page(R"~(<path d="M0 0 C10 0 20 10 20 20 S30 40 40 40"/>)~"));
    Art* a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 3u);
    EXPECT_POINT_NEAR(a->segments[0].out, 10, 100, 0);
    EXPECT_POINT_NEAR(a->segments[1].in, 20, 90, 0);
    EXPECT_POINT_NEAR(a->segments[1].out, 20, 70, 0);
    EXPECT_EQ(a->segments[1].corner, 0);  // a reflected handle is smooth
    // S after a line: the first control point is the current point.
    doc = readOk(page(R"~(<path d="M0 0 L10 0 S20 10 20 20"/>)~"));
    a = onlyPath(doc);
    EXPECT_POINT_NEAR(a->segments[1].out, 10, 100, 0);
    // Q is raised to a cubic; T reflects the quadratic control point.
    doc = readOk(page(R"~(<path d="M0 0 Q10 0 10 10 T20 20"/>)~"));
    a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 3u);
    EXPECT_POINT_NEAR(a->segments[0].out, 20.0 / 3, 100, 1e-4);
    EXPECT_POINT_NEAR(a->segments[1].in, 10, 100 - 10.0 / 3, 1e-4);
    EXPECT_POINT_NEAR(a->segments[1].out, 10, 100 - 50.0 / 3, 1e-4);
    EXPECT_POINT_NEAR(a->segments[2].in, 40.0 / 3, 80, 1e-4);
}

TEST(SvgRead, ArcsBecomeCubicsThroughKnownPoints) {
    // Quarter circle around (0,0): one cubic with the standard handles.
    auto doc = readOk(page(R"~(<path d="M10 0 A10 10 0 0 1 0 10"/>)~"));
    Art* a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 2u);
    EXPECT_POINT_NEAR(a->segments[0].out, 10, 100 - 10 * kKappa, 1e-4);
    EXPECT_POINT_NEAR(a->segments[1].in, 10 * kKappa, 90, 1e-4);
    EXPECT_POINT_NEAR(a->segments[1].anchor, 0, 90, 0);  // ends exactly on the given point
    // Large arc, same end points: 270 degrees around (10,10) in three pieces.
    doc = readOk(page(R"~(<path d="M10 0 A10 10 0 1 1 0 10"/>)~"));
    a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 4u);
    EXPECT_POINT_NEAR(a->segments[1].anchor, 20, 90, 1e-4);
    EXPECT_POINT_NEAR(a->segments[2].anchor, 10, 80, 1e-4);
    EXPECT_EQ(a->segments[1].corner, 0);
    // Radii too small are scaled up: a half circle through (10,-10).
    doc = readOk(page(R"~(<path d="M0 0 A1 1 0 0 1 20 0"/>)~"));
    a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 3u);
    EXPECT_POINT_NEAR(a->segments[1].anchor, 10, 110, 1e-4);
    // The other sweep goes the other way round.
    doc = readOk(page(R"~(<path d="M0 0 A10 10 0 0 0 20 0"/>)~"));
    a = onlyPath(doc);
    EXPECT_POINT_NEAR(a->segments[1].anchor, 10, 90, 1e-4);
    // Rotated ellipse: rx 20 along the y axis.
    doc = readOk(page(R"~(<path d="M0 0 A20 10 90 0 1 0 40"/>)~"));
    a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 3u);
    EXPECT_POINT_NEAR(a->segments[1].anchor, 10, 80, 1e-4);
    // A zero radius is a straight line; an arc to the current point draws nothing.
    doc = readOk(page(R"~(<path d="M0 0 A0 5 0 0 1 20 0 A5 5 0 0 1 20 0"/>)~"));
    a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 2u);
    EXPECT_POINT_NEAR(a->segments[0].out, 0, 100, 0);
    EXPECT_POINT_NEAR(a->segments[1].in, 20, 100, 0);
}

TEST(SvgRead, ClosingSegmentOnTheFirstAnchorIsFolded) {
    struct Case {
        const char* d;
        size_t segments;
    };
    for (Case c : {Case{"M0 0 L10 0 L10 10 Z", 3}, Case{"M0 0 L10 0 L10 10 L0 0 Z", 3},
                   Case{"M0 0 L10 0 L10 10 L0 0", 4}, Case{"M5 5 Z", 1}, Case{"M0 0 C0 5 5 10 10 10 C15 10 0 -5 0 0 Z", 2}}) {
        auto doc = readOk(page(std::string("<path d=\"") + c.d + "\"/>"));
        Art* a = onlyPath(doc);
        EXPECT_EQ(a->segments.size(), c.segments) << c.d;
    }
    auto doc = readOk(page(R"~(<path d="M0 0 C0 5 5 10 10 10 C15 10 0 -5 0 0 Z"/>)~"));
    EXPECT_POINT_NEAR(onlyPath(doc)->segments[0].in, 0, 105, 0);
    // After Z a new subpath starts at the old start point.
    doc = readOk(page(R"~(<path d="M1 1 L5 1 Z L1 5"/>)~"));
    Art* a = onlyPath(doc);
    ASSERT_EQ(a->type, kCompoundPathArt);
    EXPECT_POINT_NEAR(a->children[1]->segments[0].anchor, 1, 99, 0);
}

// A moveto followed by no drawing command (another moveto, or the end, as a
// vector library ends each closed path with "Z M x y") draws nothing: it is
// no member. A subpath that draws a point (Z, or a line of no length) is
// one; a moveto that is the whole path stays the path's one anchor.
TEST(SvgRead, AMoveThatDrawsNothingIsNoSubpath) {
    struct Case {
        const char* d;
        std::vector<FloatPoint> starts;  // each member's first anchor (on the 100 pt high page)
        std::vector<size_t> segments;    // each member's segments
    };
    const Case cases[] = {
        {"M0 0 L10 0 L5 8 Z M0 0", {{0, 100}}, {3}},
        {"M0 0 L10 0 L5 8 Z m3 3", {{0, 100}}, {3}},
        {"M0 0 L10 0 L5 8 Z M0 0 ", {{0, 100}}, {3}},
        {"M7 7 M0 0 L10 0", {{0, 100}}, {2}},
        {"M0 0 L10 0 Z M50 50 M20 20 L30 20 Z", {{0, 100}, {20, 80}}, {2, 2}},
        {"M0 0 L10 0 Z m5 5 m1 1 l1 0", {{0, 100}, {6, 94}}, {2, 2}},
        {"M0 0 L10 0 M20 0 Z", {{0, 100}, {20, 100}}, {2, 1}},
        {"M0 0 L10 0 M20 0 L20 0", {{0, 100}, {20, 100}}, {2, 2}},
        {"M3 3", {{3, 97}}, {1}},
        {"M3 3 M4 4", {{4, 96}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        auto doc = readOk(page(std::string("<path d=\"") + c.d + "\"/>"));
        Art* a = onlyPath(doc);
        ASSERT_TRUE(a);
        std::vector<const Art*> members;
        if (a->type == kCompoundPathArt)
            for (const auto& m : a->children) members.push_back(m.get());
        else
            members.push_back(a);
        EXPECT_EQ(a->type, c.starts.size() == 1 ? kPathArt : kCompoundPathArt);
        ASSERT_EQ(members.size(), c.starts.size());
        for (size_t i = 0; i < members.size(); ++i) {
            ASSERT_EQ(members[i]->segments.size(), c.segments[i]) << i;
            EXPECT_POINT_NEAR(members[i]->segments[0].anchor, c.starts[i].x, c.starts[i].y, 0);
        }
    }
}

TEST(SvgRead, MalformedPathDataDrawsUpToTheError) {
    struct Case {
        const char* d;
        size_t segments;
    };
    for (Case c : {Case{"M0 0 L10 0 L20 x 30", 2}, Case{"L10 10", 0}, Case{"M0 0 L10 0 Z 5 5", 2},
                   Case{"M0 0 A5 5 0 2 1 10 0", 1}, Case{"M0 0 L1e999 0", 1}, Case{"", 0}, Case{"M 0 0 K 1 1", 1}}) {
        auto doc = readOk(page(std::string("<path d=\"") + c.d + "\"/>"));
        Art* a = onlyPath(doc);
        ASSERT_TRUE(a) << c.d;
        EXPECT_EQ(a->segments.size(), c.segments) << c.d;
    }
}

TEST(SvgRead, CornerFlags) {
    // Smooth at (10,0); kinked at (20,0); an end with no handle is a corner.
    auto doc = readOk(page(R"~(<path d="M0 0 C0 10 10 10 10 0 C10 -10 20 -10 20 0 C25 5 30 5 30 0"/>)~"));
    Art* a = onlyPath(doc);
    ASSERT_EQ(a->segments.size(), 4u);
    EXPECT_EQ(a->segments[0].corner, 1);
    EXPECT_EQ(a->segments[1].corner, 0);
    EXPECT_EQ(a->segments[2].corner, 1);
    EXPECT_EQ(a->segments[3].corner, 1);
    // Handles on the same side of the anchor: a cusp, not smooth.
    doc = readOk(page(R"~(<path d="M0 0 C0 10 10 10 10 0 C10 10 20 10 20 0"/>)~"));
    EXPECT_EQ(onlyPath(doc)->segments[1].corner, 1);
}

TEST(SvgRead, TransformsAreApplied) {
    struct Case {
        const char* xml;
        FloatPoint a0, a1;  // host coordinates of the first two anchors
    };
    const Case cases[] = {
        {R"~(<g transform="translate(10,20)"><path d="M0 0 L10 0" transform="scale(2)"/></g>)~", {10, 80}, {30, 80}},
        {R"~(<path d="M10 0 L0 0" transform="rotate(90)"/>)~", {0, 90}, {0, 100}},
        {R"~(<path d="M10 5 L5 5" transform="rotate(90 5 5)"/>)~", {5, 90}, {5, 95}},
        {R"~(<path d="M0 0 L1 1" transform="matrix(2 0 0 3 5 6)"/>)~", {5, 94}, {7, 91}},
        {R"~(<path d="M0 10 L0 0" transform="skewX(45)"/>)~", {10, 90}, {0, 100}},
        {R"~(<path d="M0 10 L10 0" transform="skewY(45)"/>)~", {0, 90}, {10, 90}},
        {R"~(<path d="M1 1 L0 0" transform="translate(10) scale(2)"/>)~", {12, 98}, {10, 100}},
        {R"~(<g transform="scale(2)"><g transform="translate(1 1)"><path d="M0 0 L1 0"/></g></g>)~", {2, 98}, {4, 98}},
        {R"~(<path d="M1 1 L2 2" transform="bogus(1)"/>)~", {1, 99}, {2, 98}},  // a bad transform is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto doc = readOk(page(c.xml));
        Art* a = first(*doc);
        while (a && a->type == kGroupArt) a = a->children[0].get();
        ASSERT_TRUE(a);
        ASSERT_GE(a->segments.size(), 2u);
        EXPECT_POINT_NEAR(a->segments[0].anchor, c.a0.x, c.a0.y, 1e-4);
        EXPECT_POINT_NEAR(a->segments[1].anchor, c.a1.x, c.a1.y, 1e-4);
    }
    // Rotation by a multiple of 90 degrees is exact; widths, dashes and font sizes scale.
    auto doc = readOk(page(
        R"~(<path d="M3 7 L5 7" transform="rotate(-90)" stroke="#000" stroke-width="3" stroke-dasharray="2 1"/>
           <text transform="scale(2)" font-size="10">x</text>)~"));
    Art* p = doc->layers[0]->root->children[1].get();
    EXPECT_EQ(p->segments[0].anchor.x, 7.0f);
    EXPECT_EQ(p->segments[0].anchor.y, 103.0f);
    EXPECT_FLOAT_EQ(p->style->stroke.width, 3.0f);
    doc = readOk(page(R"~(<path d="M0 0 L5 0" transform="scale(2)" stroke="#000" stroke-width="3"
                             stroke-dasharray="2 1"/><text transform="scale(2)" font-size="10">x</text>)~"));
    p = doc->layers[0]->root->children[1].get();
    EXPECT_FLOAT_EQ(p->style->stroke.width, 6.0f);
    EXPECT_FLOAT_EQ(p->style->stroke.dash.array[0], 4.0f);
    EXPECT_FLOAT_EQ(doc->layers[0]->root->children[0]->text->fontSize, 20.0f);
}

TEST(SvgRead, PageSizeAndYFlip) {
    // A viewBox origin is the page's corner.
    auto doc = readOk(page(R"~(<path d="M5 10 L205 110"/>)~", R"~(viewBox="5 10 200 100" width="1in")~"));
    EXPECT_EQ(doc->pageSize.x, 200.0f);
    EXPECT_EQ(doc->pageSize.y, 100.0f);
    Art* a = first(*doc);
    EXPECT_POINT_NEAR(a->segments[0].anchor, 0, 100, 0);
    EXPECT_POINT_NEAR(a->segments[1].anchor, 200, 0, 0);
    // Without a viewBox: width and height in their units.
    struct Case {
        const char* attrs;
        float w, h;
    };
    for (Case c : {Case{R"~(width="210mm" height="297mm")~", 595.27559f, 841.88977f},
                   Case{R"~(width="8.5in" height="11in")~", 612, 792}, Case{R"~(width="300" height="200px")~", 300, 200},
                   Case{R"~(width="20cm" height="10pt")~", 566.92913f, 10}, Case{R"~(width="100%")~", 612, 792}}) {
        doc = readOk(page(R"~(<path d="M0 0 L1 0"/>)~", c.attrs));
        EXPECT_NEAR(doc->pageSize.x, c.w, 1e-3) << c.attrs;
        EXPECT_NEAR(doc->pageSize.y, c.h, 1e-3) << c.attrs;
        EXPECT_EQ(first(*doc)->segments[0].anchor.y, doc->pageSize.y) << c.attrs;
    }
}

// A page of 200 mm x 100 mm drawn in a viewBox of 200 x 200 units: each
// preserveAspectRatio fits the units as renderers do. Closed form: one
// scale s (the smaller quotient of page and viewBox for meet, the larger for
// slice), the room left over (page - viewBox * s, negative for slice) put
// before the viewBox by the alignment's 0, 1/2 or 1.
TEST(SvgRead, PreserveAspectRatioPlacesUserUnitsOnThePage) {
    const double mm = 72 / 25.4;
    const double pageW = 200 * mm, pageH = 100 * mm;
    const char* xs[] = {"xMin", "xMid", "xMax"};
    const char* ys[] = {"YMin", "YMid", "YMax"};
    for (int slice = 0; slice < 2; ++slice)
        for (int ix = 0; ix < 3; ++ix)
            for (int iy = 0; iy < 3; ++iy) {
                const std::string value = std::string(xs[ix]) + ys[iy] + (slice ? " slice" : " meet");
                SCOPED_TRACE(value);
                auto doc = readOk(page(R"~(<path d="M10 20 L150 180"/>)~",
                                       R"~(width="200mm" height="100mm" viewBox="-10 0 200 200" preserveAspectRatio=")~" +
                                           value + "\""));
                ASSERT_TRUE(doc);
                const double s = slice ? 1 * mm : 0.5 * mm;  // points per user unit
                const double left = (pageW - 200 * s) * ix / 2, top = (pageH - 200 * s) * iy / 2;
                Art* a = first(*doc);
                for (auto [k, u, v] : {std::tuple{0, 10.0, 20.0}, std::tuple{1, 150.0, 180.0}})
                    EXPECT_POINT_NEAR(a->segments[k].anchor, left + (u + 10) * s, pageH - (top + v * s), 1e-3);
            }
    // By hand: meet at xMax puts the 100 mm of units against the right edge;
    // slice at yMax shows the lower half of the units.
    auto doc = readOk(page(R"~(<path d="M0 0 L200 200"/>)~",
                           R"~(width="200mm" height="100mm" viewBox="0 0 200 200" preserveAspectRatio="xMaxYMid")~"));
    EXPECT_POINT_NEAR(first(*doc)->segments[0].anchor, 100 * mm, 100 * mm, 1e-3);
    EXPECT_POINT_NEAR(first(*doc)->segments[1].anchor, 200 * mm, 0, 1e-3);
    doc = readOk(page(R"~(<path d="M0 100 L200 200"/>)~",
                      R"~(width="200mm" height="100mm" viewBox="0 0 200 200" preserveAspectRatio=" xMinYMax  slice ")~"));
    EXPECT_POINT_NEAR(first(*doc)->segments[0].anchor, 0, 100 * mm, 1e-3);
    EXPECT_POINT_NEAR(first(*doc)->segments[1].anchor, 200 * mm, 0, 1e-3);
    // "none" where both directions have one scale is that scale; values
    // that do not read are the default (centred, meet).
    struct Case {
        const char* attrs;
        double x0, y0;  // the page position of user (0, 0), millimetres from the top left
    };
    for (const Case& c : {Case{R"~(viewBox="0 0 400 200" preserveAspectRatio="none")~", 0, 0},
                          Case{R"~(viewBox="0 0 400 200" preserveAspectRatio="defer none slice")~", 0, 0},
                          Case{R"~(viewBox="0 0 200 200" preserveAspectRatio="xmaxymax")~", 50, 0},
                          Case{R"~(viewBox="0 0 200 200" preserveAspectRatio="xMaxYMax fill")~", 50, 0},
                          Case{R"~(viewBox="0 0 200 200" preserveAspectRatio="")~", 50, 0},
                          Case{R"~(viewBox="0 0 200 200" preserveAspectRatio="defer xMinYMin meet")~", 0, 0}}) {
        SCOPED_TRACE(c.attrs);
        doc = readOk(page(R"~(<path d="M0 0 L10 0"/>)~", std::string(R"~(width="200mm" height="100mm" )~") + c.attrs));
        ASSERT_TRUE(doc);
        EXPECT_POINT_NEAR(first(*doc)->segments[0].anchor, c.x0 * mm, (100 - c.y0) * mm, 1e-3);
        EXPECT_NEAR(first(*doc)->segments[1].anchor.x - first(*doc)->segments[0].anchor.x, 5 * mm, 1e-3);
    }
}

// Where "none" stretches the units more in one direction than in the other,
// no length in user units is a millimetre: the document is refused, and the
// message names the attribute. Without a unit on the page the host's own
// convention holds (a unit is a point) and the attribute decides nothing.
TEST(SvgRead, PreserveAspectRatioNoneWithUnequalScalesIsRefused) {
    std::string error;
    auto doc = readSvgString(page(R"~(<path d="M0 0 L10 0"/>)~",
                                  R"~(width="200mm" height="100mm" viewBox="0 0 200 200" preserveAspectRatio="none")~"),
                             error);
    EXPECT_FALSE(doc);
    EXPECT_NE(error.find("preserveAspectRatio=\"none\""), std::string::npos) << error;
    doc = readOk(page(R"~(<path d="M0 0 L10 0"/>)~", R"~(width="400" height="100" viewBox="0 0 200 200" preserveAspectRatio="none")~"));
    ASSERT_TRUE(doc);
    EXPECT_POINT_NEAR(first(*doc)->segments[1].anchor, 10, 200, 0);
    // Inside the page (a symbol's viewBox) it is one transform among others.
    doc = readOk(page(R"~(<defs><symbol id="s" viewBox="0 0 10 10" preserveAspectRatio="none"><path d="M0 0 L10 10"/></symbol></defs>
                         <use data-name="u" href="#s" x="20" y="10" width="40" height="20"/>)~"));
    ASSERT_TRUE(doc);
    EXPECT_POINT_NEAR(byName(*doc, "u")->children[0]->segments[1].anchor, 60, 70, 1e-4);
}

TEST(SvgRead, NamesFallBackFromDataNameToLabelToId) {
    struct Case {
        const char* attrs;
        const char* name;
        const char* svgId;
    };
    for (Case c : {Case{R"~(data-name="Bach" inkscape:label="L" id="i")~", "Bach", "i"},
                   Case{R"~(inkscape:label="Lindenau" id="i")~", "Lindenau", "i"}, Case{R"~(id="weg7")~", "weg7", "weg7"},
                   Case{"", "", ""}, Case{R"~(data-name="" id="x")~", "", "x"},
                   Case{R"~(data-name="Straße &amp; Weg")~", "Straße & Weg", ""}}) {
        auto doc = readOk(page(std::string("<path d=\"M0 0\" ") + c.attrs + "/>"));
        EXPECT_EQ(first(*doc)->name, c.name) << c.attrs;
        EXPECT_EQ(first(*doc)->svgId, c.svgId) << c.attrs;
    }
    // A repeated id is kept for its first element in document order only.
    auto doc = readOk(page(R"~(<path id="a" d="M0 0"/><path id="a" d="M0 0"/>)~"));
    EXPECT_EQ(doc->layers[0]->root->children[1]->svgId, "a");
    EXPECT_EQ(doc->layers[0]->root->children[0]->svgId, "");
}

TEST(SvgRead, SelectionPropagatesToDescendants) {
    auto doc = readOk(page(R"~(
        <g data-name="g" data-selected="true">
          <path data-name="a" d="M0 0"/>
          <path data-name="b" d="M0 0" data-selected="false"/>
          <g data-name="inner"><path data-name="c" d="M0 0"/></g>
        </g>
        <path data-name="d" d="M0 0"/>
        <path data-name="e" d="M0 0" data-selected="true"/>
        <path data-name="cp" data-selected="true" d="M0 0 L1 0 M2 2 L3 3"/>
        <path data-name="cq" data-selected="true" data-selected-members="1" d="M0 0 L1 0 M2 2 L3 3"/>)~"));
    auto sel = [&](const char* n) { return (byName(*doc, n)->attrs & kArtSelected) != 0; };
    EXPECT_TRUE(sel("g"));
    EXPECT_TRUE(sel("a"));
    EXPECT_FALSE(sel("b"));
    EXPECT_TRUE(sel("inner"));
    EXPECT_TRUE(sel("c"));
    EXPECT_FALSE(sel("d"));
    EXPECT_TRUE(sel("e"));
    Art* cp = byName(*doc, "cp");
    for (const auto& m : cp->children) EXPECT_TRUE(m->attrs & kArtSelected);
    Art* cq = byName(*doc, "cq");
    EXPECT_TRUE(cq->attrs & kArtSelected);
    EXPECT_FALSE(cq->children[0]->attrs & kArtSelected);
    EXPECT_TRUE(cq->children[1]->attrs & kArtSelected);
}

TEST(SvgRead, LockedAndHiddenArt) {
    auto doc = readOk(page(R"~(
        <g data-name="g" sodipodi:insensitive="true"><path data-name="in" d="M0 0"/></g>
        <path data-name="h1" display="none" d="M0 0"/>
        <path data-name="h2" style="display : none" d="M0 0"/>
        <path data-name="v" display="inline" d="M0 0"/>)~"));
    EXPECT_EQ(byName(*doc, "g")->attrs, kArtLocked);
    EXPECT_EQ(byName(*doc, "in")->attrs, 0);
    EXPECT_FALSE(doc->isEditable(byName(*doc, "in")));  // locked through its group
    EXPECT_EQ(byName(*doc, "h1")->attrs, kArtHidden);
    EXPECT_EQ(byName(*doc, "h2")->attrs, kArtHidden);
    EXPECT_EQ(byName(*doc, "v")->attrs, 0);
}

TEST(SvgRead, FillColours) {
    struct Case {
        const char* attrs;
        bool painted;
        RGBColor rgb;
        int16_t kind = kRGBColor;
    };
    const Case cases[] = {
        {"", true, {0, 0, 0}},  // SVG's default fill is black
        {R"~(fill="#f00")~", true, {1, 0, 0}},
        {R"~(fill="#00FF80")~", true, {0, 1, 128 / 255.0f}},
        {R"~(fill="rgb(255, 0, 51)")~", true, {1, 0, 0.2f}},
        {R"~(fill="rgb(100%,50%,0%)")~", true, {1, 127.5f / 255, 0}},
        {R"~(fill="navy")~", true, {0, 0, 128 / 255.0f}},
        {R"~(fill="none")~", false, {0, 0, 0}},
        {R"~(fill="#12")~", true, {0, 0, 0}},  // invalid: ignored
        {R"~(fill="red" style="fill:#0000ff")~", true, {0, 0, 1}},
        {R"~(style="fill: lime !important; stroke:none")~", true, {0, 1, 0}},
        // Paint servers are held by reference, with the nearest plain colour
        // (a gradient's first stop, a pattern's fallback, else black).
        {R"~(fill="url(#verlauf)")~", true, {0, 0.5019608f, 0}, kHeldPaint},
        {R"~(fill="url(#muster)")~", true, {0, 0, 0}, kHeldPaint},
        {R"~(fill="url(#muster) #fff")~", true, {1, 1, 1}, kHeldPaint},
        {R"~(fill="url(#fehlt) #fff")~", true, {1, 1, 1}},
        {R"~(fill="url(#fehlt)")~", false, {0, 0, 0}},
        // A colour with an opacity of its own is held too.
        {R"~(fill="#f00" fill-opacity="0.5")~", true, {1, 0, 0}, kHeldPaint},
    };
    for (const Case& c : cases) {
        auto doc = readOk(page(std::string(R"~(<defs><linearGradient id="verlauf"><stop offset="0" style="stop-color:#008000"/>
            </linearGradient><pattern id="muster" width="4" height="4"><rect width="2" height="2"/></pattern></defs>
            <path d="M0 0" )~") + c.attrs + "/>"));
        Art* a = first(*doc);
        ASSERT_TRUE(a) << c.attrs;
        EXPECT_EQ(a->style->fillPaint, c.painted) << c.attrs;
        if (!c.painted) continue;
        EXPECT_EQ(a->style->fill.color.kind, c.kind) << c.attrs;
        EXPECT_NEAR(a->style->fill.color.rgb.red, c.rgb.red, 1e-6) << c.attrs;
        EXPECT_NEAR(a->style->fill.color.rgb.green, c.rgb.green, 1e-6) << c.attrs;
        EXPECT_NEAR(a->style->fill.color.rgb.blue, c.rgb.blue, 1e-6) << c.attrs;
    }
    // Inherited from a group, overridden by a member.
    auto doc = readOk(page(R"~(<g fill="#f00" stroke="#00f"><path data-name="a" d="M0 0"/>
        <path data-name="b" fill="none" d="M0 0"/></g>)~"));
    EXPECT_EQ(byName(*doc, "a")->style->fill.color.rgb.red, 1.0f);
    EXPECT_EQ(byName(*doc, "a")->style->stroke.color.rgb.blue, 1.0f);
    EXPECT_FALSE(byName(*doc, "b")->style->fillPaint);
    EXPECT_TRUE(byName(*doc, "b")->style->strokePaint);
}

TEST(SvgRead, ExactColourAttributes) {
    auto doc = readOk(page(R"~(
        <path data-name="cmyk" d="M0 0" fill="#e6cc99" data-fill-cmyk="0.1,0.2,0.30000001,0.4"
              stroke="#000" data-stroke-cmyk="0 0 0 1"/>
        <path data-name="spot" d="M0 0" fill="#ccc" data-fill-spot="HKS 41" data-fill-tint="0.5"
              data-fill-cmyk="1,0.5,0,0" data-fill-overprint="true"/>
        <path data-name="gray" d="M0 0" fill="#808080" data-fill-gray="0.5"/>
        <path data-name="rgb" d="M0 0" fill="#4d4d4d" data-fill-rgb="0.3,0.3,0.3"/>
        <g fill="#fff" data-fill-cmyk="0,0,0,0"><path data-name="inherited" d="M0 0"/>
          <path data-name="reset" fill="#fff" d="M0 0"/></g>
        <path data-name="bad" d="M0 0" fill="#fff" data-fill-cmyk="1,2"/>)~"));
    const Color& c = byName(*doc, "cmyk")->style->fill.color;
    EXPECT_EQ(c.kind, kProcessColor);
    EXPECT_EQ(c.cmyk.cyan, 0.1f);
    EXPECT_EQ(c.cmyk.magenta, 0.2f);
    EXPECT_EQ(c.cmyk.yellow, 0.30000001f);
    EXPECT_EQ(c.cmyk.black, 0.4f);
    EXPECT_EQ(byName(*doc, "cmyk")->style->stroke.color.kind, kProcessColor);
    EXPECT_EQ(byName(*doc, "cmyk")->style->stroke.color.cmyk.black, 1.0f);
    const Color& s = byName(*doc, "spot")->style->fill.color;
    EXPECT_EQ(s.kind, kSpotColor);
    EXPECT_STREQ(s.spotName, "HKS 41");
    EXPECT_EQ(s.tint, 0.5f);
    EXPECT_EQ(s.cmyk.cyan, 1.0f);
    EXPECT_EQ(byName(*doc, "spot")->style->fill.overprint, 1);
    EXPECT_EQ(byName(*doc, "gray")->style->fill.color.kind, kGrayColor);
    EXPECT_EQ(byName(*doc, "gray")->style->fill.color.gray, 0.5f);
    EXPECT_EQ(byName(*doc, "rgb")->style->fill.color.rgb.red, 0.3f);
    EXPECT_EQ(byName(*doc, "inherited")->style->fill.color.kind, kProcessColor);
    EXPECT_EQ(byName(*doc, "reset")->style->fill.color.kind, kRGBColor);
    EXPECT_EQ(byName(*doc, "bad")->style->fill.color.kind, kRGBColor);
}

TEST(SvgRead, StrokeStyleAndOpacity) {
    auto doc = readOk(page(R"~(<path d="M0 0" fill="none" stroke="#000" stroke-width="2.5"
        stroke-dasharray="4 2 1" stroke-dashoffset="1" stroke-linecap="round" stroke-linejoin="bevel"
        stroke-miterlimit="10" opacity=".5" stroke-opacity="50%"/>
        <path d="M0 0" style="stroke:#000;stroke-width:2mm;stroke-dasharray:none;stroke-linecap:square"
              fill-opacity="0.5" opacity="0.5"/>)~"));
    Art* a = doc->layers[0]->root->children[1].get();
    const StrokeStyle& s = a->style->stroke;
    EXPECT_TRUE(a->style->strokePaint);
    EXPECT_EQ(s.width, 2.5f);
    ASSERT_EQ(s.dash.length, 3);  // an odd list repeats, in SVG as in the host
    float expected[3] = {4, 2, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.dash.array[i], expected[i]);
    EXPECT_EQ(s.dash.offset, 1.0f);
    EXPECT_EQ(s.cap, kRoundCap);
    EXPECT_EQ(s.join, kBevelJoin);
    EXPECT_EQ(s.miterLimit, 10.0f);
    // fill-opacity and stroke-opacity are the paint's, opacity the art's.
    EXPECT_FLOAT_EQ(a->opacity, 0.5f);
    ASSERT_EQ(s.color.kind, kHeldPaint);
    ASSERT_TRUE(doc->source->paints.find(s.color));
    EXPECT_FLOAT_EQ(doc->source->paints.find(s.color)->opacity, 0.5f);
    EXPECT_EQ(doc->source->paints.find(s.color)->color.kind, kRGBColor);
    Art* b = doc->layers[0]->root->children[0].get();
    EXPECT_NEAR(b->style->stroke.width, 2 * 72 / 25.4, 1e-5);
    EXPECT_EQ(b->style->stroke.dash.length, 0);
    EXPECT_EQ(b->style->stroke.cap, kProjectingCap);
    EXPECT_EQ(b->style->stroke.join, kMiterJoin);
    EXPECT_EQ(b->style->stroke.miterLimit, 4.0f);
    EXPECT_FLOAT_EQ(b->opacity, 0.5f);
    ASSERT_TRUE(doc->source->paints.find(b->style->fill.color));
    EXPECT_FLOAT_EQ(doc->source->paints.find(b->style->fill.color)->opacity, 0.5f);
    EXPECT_EQ(b->style->stroke.color.kind, kRGBColor);  // the stroke has no opacity of its own
}

TEST(SvgRead, TextBecomesPointText) {
    auto doc = readOk(page(R"~(
        <text data-name="t1" x="10" y="20" font-size="12" fill="#00f">Hallo <tspan font-weight="bold">Welt</tspan></text>
        <text data-name="t2"><tspan sodipodi:role="line" x="10" y="20">Zeile 1</tspan><tspan
              sodipodi:role="line" x="10" y="35">Zeile 2</tspan></text>
        <text data-name="t3" x="0 5 9" y="1">
            viel    Platz
        </text>
        <text data-name="t4" x="1" y="1" xml:space="preserve" writing-mode="tb">  zwei  Leer </text>
        <text data-name="t5" x="1" y="1" style="font-size:2mm"><title>nicht</title>A<tspan dy="1em">B</tspan></text>)~"));
    Art* t1 = byName(*doc, "t1");
    ASSERT_EQ(t1->type, kTextFrameArt);
    ASSERT_TRUE(t1->text);
    EXPECT_EQ(t1->text->contents, "Hallo Welt");
    EXPECT_POINT_NEAR(t1->text->anchor, 10, 80, 0);
    EXPECT_EQ(t1->text->fontSize, 12.0f);
    EXPECT_EQ(t1->text->orientation, kHorizontalText);
    EXPECT_EQ(t1->style->fill.color.rgb.blue, 1.0f);
    Art* t2 = byName(*doc, "t2");
    EXPECT_EQ(t2->text->contents, "Zeile 1\rZeile 2");
    EXPECT_POINT_NEAR(t2->text->anchor, 10, 80, 0);
    EXPECT_EQ(t2->text->fontSize, 16.0f);  // SVG's medium size
    Art* t3 = byName(*doc, "t3");
    EXPECT_EQ(t3->text->contents, "viel Platz");
    EXPECT_POINT_NEAR(t3->text->anchor, 0, 99, 0);
    Art* t4 = byName(*doc, "t4");
    EXPECT_EQ(t4->text->contents, "  zwei  Leer ");
    EXPECT_EQ(t4->text->orientation, kVerticalText);
    Art* t5 = byName(*doc, "t5");
    EXPECT_EQ(t5->text->contents, "A\rB");
    EXPECT_NEAR(t5->text->fontSize, 2 * 72 / 25.4, 1e-5);
}

TEST(SvgRead, UseIsExpandedIntoAGroup) {
    auto doc = readOk(page(R"~(
        <defs><path id="kreuz" data-name="Kreuz" d="M0 0 L2 0" fill="#f00"/>
          <symbol id="kirche" viewBox="0 0 10 10"><rect data-name="Schiff" width="10" height="10"/></symbol></defs>
        <use data-name="u1" href="#kreuz" x="10" y="5"/>
        <use data-name="u2" xlink:href="#kreuz" x="20" fill="#00f" data-selected="true"/>
        <use data-name="u3" href="#kirche" x="50" y="50" width="20" height="20"/>
        <use data-name="leer" href="#gibtsnicht"/>
        <g id="schleife" data-name="g"><use data-name="u4" href="#schleife"/></g>)~"));
    Art* u1 = byName(*doc, "u1");
    ASSERT_EQ(u1->type, kGroupArt);
    ASSERT_EQ(u1->children.size(), 1u);
    EXPECT_EQ(u1->children[0]->name, "Kreuz");
    EXPECT_POINT_NEAR(u1->children[0]->segments[1].anchor, 12, 95, 0);
    Art* u2 = byName(*doc, "u2");
    EXPECT_POINT_NEAR(u2->children[0]->segments[0].anchor, 20, 100, 0);
    EXPECT_EQ(u2->children[0]->style->fill.color.rgb.red, 1.0f);  // its own fill wins
    EXPECT_TRUE(u2->children[0]->attrs & kArtSelected);
    EXPECT_EQ(u1->children[0]->svgId + u2->children[0]->svgId, "");  // the id stays with the original
    // The symbol's viewBox maps 10 x 10 onto 20 x 20.
    Art* u3 = byName(*doc, "u3");
    ASSERT_EQ(u3->children.size(), 1u);
    EXPECT_POINT_NEAR(u3->children[0]->segments[2].anchor, 70, 30, 1e-4);
    EXPECT_TRUE(byName(*doc, "leer")->children.empty());
    EXPECT_TRUE(byName(*doc, "u4")->children.empty());  // a reference to its own ancestor draws nothing
}

TEST(SvgRead, ImagesAndArtTypes) {
    auto doc = readOk(page(R"~(
        <image data-name="bild" x="1" y="2" width="3" height="4" href="data:image/png;base64,AAAA"/>
        <path data-name="fremd" data-art-type="8" d="M0 0 L1 1"/>
        <path data-name="einzeln" data-art-type="3" d="M0 0 L1 1"/>
        <g data-name="symbol" data-art-type="13"><path d="M0 0"/></g>)~"));
    EXPECT_EQ(byName(*doc, "bild")->type, kRasterArt);
    EXPECT_EQ(byName(*doc, "bild")->segments.size(), 4u);
    EXPECT_EQ(byName(*doc, "fremd")->type, kForeignPathArt);
    EXPECT_EQ(byName(*doc, "einzeln")->type, kCompoundPathArt);
    EXPECT_EQ(byName(*doc, "einzeln")->children.size(), 1u);
    EXPECT_EQ(byName(*doc, "symbol")->type, kSymbolArt);
}

TEST(SvgRead, DictionariesAndEffects) {
    auto doc = readOk(page(R"~(
        <metadata><carto:dictionary xmlns:carto="urn:x-carto-host:svg">
          <carto:entry key="ActuellMessages" type="integer" value="1"/>
          <carto:entry key="PlugInMessage01" type="string" value="Fl&#xE4;che\x0A\\"/>
          <carto:entry key="Massstab" type="real" value="25000.5"/>
          <carto:entry key="An" type="boolean" value="true"/>
          <carto:entry key="kaputt" type="integer" value="zwei"/>
          <carto:entry key="zu gross" type="integer" value="4294967296"/>
        </carto:dictionary><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"/></metadata>
        <path data-name="p" d="M0 0"><metadata><carto:dictionary><carto:entry key="k" type="integer" value="-7"/>
          </carto:dictionary><carto:effect name="Ravisk"><carto:entry key="distanz" type="real" value="0.5"/>
          </carto:effect></metadata></path>)~"));
    const Dictionary& d = *doc->dictionary;
    ASSERT_EQ(d.entries.size(), 4u);
    EXPECT_EQ(d.find("ActuellMessages")->integer, 1);
    EXPECT_EQ(d.find("PlugInMessage01")->string, "Fl\xE4" "che\n\\");  // Windows-1252 for the modules
    EXPECT_EQ(d.find("Massstab")->real, 25000.5f);
    EXPECT_EQ(d.find("An")->type, kBooleanEntry);
    EXPECT_EQ(d.find("An")->integer, 1);
    Art* p = byName(*doc, "p");
    ASSERT_TRUE(p->dictionary);
    EXPECT_EQ(p->dictionary->find("k")->integer, -7);
    ASSERT_EQ(p->effects().size(), 1u);
    EXPECT_EQ(p->effects()[0].effectName, "Ravisk");
    EXPECT_EQ(p->effects()[0].parameters->find("distanz")->real, 0.5f);
}

TEST(SvgRead, ExampleMap) {
    std::string error;
    auto doc = readSvgFile(CARTO_EXAMPLES_DIR "/map.svg", error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->fileName, CARTO_EXAMPLES_DIR "/map.svg");
    for (const char* title : {"Gemeinden", "Gewässer", "Orte", "Straßen", "Namen", "VRO_SYMBOL_REFERENCES"})
        EXPECT_TRUE(doc->layerByTitle(title)) << title;
    size_t selected = 0, compound = 0, unnamed = 0, texts = 0;
    for (Art* a : allArt(*doc)) {
        if (a->parent && a->parent->type == kCompoundPathArt) continue;
        selected += (a->attrs & kArtSelected) != 0;
        compound += a->type == kCompoundPathArt;
        texts += a->type == kTextFrameArt;
        unnamed += a->name.empty();
    }
    EXPECT_GT(selected, 0u);
    EXPECT_GE(compound, 2u);
    EXPECT_GT(texts, 0u);
    EXPECT_EQ(unnamed, 0u);
    // Neighbouring municipalities share their border points exactly.
    Art* gemeinden = doc->layerByTitle("Gemeinden")->root.get();
    std::vector<FloatPoint> points;
    size_t shared = 0;
    for (const auto& g : gemeinden->children) {
        std::vector<const Art*> paths;
        if (g->type == kCompoundPathArt)
            for (const auto& m : g->children) paths.push_back(m.get());
        else
            paths.push_back(g.get());
        for (const Art* p : paths)
            for (const auto& s : p->segments) {
                for (const auto& q : points) shared += q.x == s.anchor.x && q.y == s.anchor.y;
                points.push_back(s.anchor);
            }
    }
    EXPECT_GT(shared, 10u);
}

// A sheet's paths come out of one read as each of them does read alone:
// long and short paths, compound paths of several rings, open and closed,
// lines and curves, Z on the first anchor or not, and other shapes between
// them, in a seeded random order (what one path leaves behind in the reader
// must not reach the next).
TEST(SvgRead, PathsOfASheetReadAsEachAlone) {
    uint32_t state = 20261215u;
    auto next = [&](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    auto ringData = [&](int anchors) {
        std::string d;
        const int x0 = static_cast<int>(next(150)), y0 = static_cast<int>(next(80));
        for (int k = 0; k < anchors; ++k) {
            const std::string p = std::to_string(x0 + static_cast<int>(next(40))) + "," +
                                  std::to_string(y0 + static_cast<int>(next(20)));
            if (k == 0) d += "M" + p;
            else if (next(3) == 0) d += " C" + std::to_string(x0) + "," + std::to_string(y0) + " " + p + " " + p;
            else d += " L" + p;
        }
        if (next(4) != 0) d += " Z";
        return d;
    };
    std::vector<std::string> elements;
    for (int i = 0; i < 120; ++i) {
        const uint32_t kind = next(10);
        if (kind == 0) elements.push_back("<rect x=\"5\" y=\"5\" width=\"" + std::to_string(1 + next(50)) + "\" height=\"7\"/>");
        else if (kind == 1) elements.push_back("<circle cx=\"50\" cy=\"50\" r=\"" + std::to_string(1 + next(30)) + "\"/>");
        else {
            std::string d;
            const uint32_t rings = kind == 2 ? 2 + next(4) : 1;
            for (uint32_t r = 0; r < rings; ++r) d += ringData(kind == 3 ? 200 + static_cast<int>(next(300)) : 2 + static_cast<int>(next(14)));
            elements.push_back("<path d=\"" + d + "\"/>");
        }
    }
    std::string sheet;
    for (const std::string& e : elements) sheet += e;
    auto whole = readOk(page(sheet));
    const std::vector<Art*> all = allArt(*whole);
    size_t at = 0;
    for (size_t i = elements.size(); i-- > 0;) {  // the walk visits the last element (the top) first
        auto alone = readOk(page(elements[i]));
        for (const Art* expected : allArt(*alone)) {
            ASSERT_LT(at, all.size());
            const Art* got = all[at++];
            ASSERT_EQ(got->type, expected->type) << elements[i];
            EXPECT_EQ(got->closed, expected->closed) << elements[i];
            ASSERT_EQ(got->segments.size(), expected->segments.size()) << elements[i];
            for (size_t s = 0; s < got->segments.size(); ++s) {
                const PathSegment &a = got->segments[s], &b = expected->segments[s];
                EXPECT_TRUE(a.anchor.x == b.anchor.x && a.anchor.y == b.anchor.y && a.in.x == b.in.x &&
                            a.in.y == b.in.y && a.out.x == b.out.x && a.out.y == b.out.y && a.corner == b.corner)
                    << elements[i] << " segment " << s;
            }
        }
    }
    EXPECT_EQ(at, all.size());
}
