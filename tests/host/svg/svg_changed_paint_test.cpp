// Changed art written over its element: a change of geometry rewrites
// geometry only (in the element's own coordinates, its transform kept), and
// of the style only the parts that changed are written; the current layer
// the reader chooses and the writer keeps.
#include "svg_test_util.hpp"

#include <functional>

using namespace svgtest;

namespace {

// Moves the art's own points and its text anchor.
void movePoints(Art& art, float dx, float dy) {
    for (PathSegment& s : art.segments)
        for (FloatPoint* p : {&s.anchor, &s.in, &s.out}) *p = {p->x + dx, p->y + dy};
    if (art.text) art.text->anchor = {art.text->anchor.x + dx, art.text->anchor.y + dy};
}

// Corner flags (a file does not keep them) of the art the page's walk reaches.
void clearPageCorners(Document& doc) {
    doc.walk([](Art* a) {
        for (PathSegment& s : a->segments) s.corner = 0;
    });
}

const char* const kDefs = R"~(<defs><linearGradient id="gw"><stop offset="0" stop-color="#deebf7"/>)~"
                          R"~(<stop offset="1" stop-color="#08519c"/></linearGradient></defs>)~";

}  // namespace

TEST(SvgChangedPaint, OnlyWhatChangedIsWrittenAndTheTransformStays) {
    const struct {
        const char* what;
        const char* element;  // id "a"
        std::function<void(Art&)> change;
        std::vector<std::string> kept;     // in the written start tag
        std::vector<std::string> dropped;  // not in it
    } cases[] = {
        {"moved, own transform", R"~(<path id="a" d="M0 0 C5 5 10 5 15 0" fill="url(#gw)" stroke="url(#hatch)" transform="rotate(30) scale(2)"/>)~",
         [](Art& a) { movePoints(a, 10, -3); }, {R"~(fill="url(#gw)")~", R"~(stroke="url(#hatch)")~", R"~(transform="rotate(30) scale(2)")~"},
         {"stroke-width"}},
        {"moved, no transform", R"~(<path id="a" d="M0 0 C5 5 10 5 15 0" style="fill:url(#gw)"/>)~",
         [](Art& a) { movePoints(a, 10, -3); }, {R"~(style="fill:url(#gw)")~"}, {"fill=", "transform"}},
        {"a shape becomes a path and keeps its transform", R"~(<rect id="a" x="1" y="2" width="8" height="4" fill="url(#gw)" transform="skewX(20)"/>)~",
         [](Art& a) { movePoints(a, 1, 1); }, {"<path ", R"~(fill="url(#gw)")~", R"~(transform="skewX(20)")~"}, {" x=", "width="}},
        {"stroke width set: written in the element's units, the paint stays",
         R"~(<path id="a" d="M0 0 L15 0" fill="url(#gw)" stroke="url(#gw)" stroke-width="1" transform="scale(2)"/>)~",
         [](Art& a) { a.style.edit().stroke.width = 6; }, {R"~(fill="url(#gw)")~", R"~(stroke="url(#gw)")~", R"~(stroke-width="3")~", R"~(transform="scale(2)")~"},
         {}},
        {"fill set: the stroke's paint stays", R"~(<path id="a" d="M0 0 L15 0" style="fill:url(#gw);stroke:url(#gw)" transform="translate(3)"/>)~",
         [](Art& a) {
             Color red{};
             red.kind = kRGBColor;
             red.rgb = {1, 0, 0};
             a.style.edit().fill.color = red;
         }, {R"~(fill="#ff0000")~", R"~(style="stroke:url(#gw)")~", "transform="}, {}},
        {"a transform that cannot be undone is folded in", R"~(<path id="a" d="M0 0 L15 0" fill="url(#gw)" transform="scale(0)"/>)~",
         [](Art& a) { movePoints(a, 10, 10); }, {}, {"transform"}},
        {"text keeps its transform", R"~(<text id="a" x="3" y="4" font-size="5" fill="url(#gw)" transform="rotate(-15)">Au</text>)~",
         [](Art& a) { movePoints(a, 2, 2); }, {R"~(transform="rotate(-15)")~", R"~(fill="url(#gw)")~", R"~(font-size="5")~"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = readOk(page(std::string(kDefs) + c.element));
        ASSERT_TRUE(doc);
        Art* a = first(*doc);
        ASSERT_TRUE(a);
        c.change(*a);
        const std::string svg = writeSvgString(*doc);
        const std::string tag = element(svg, "a");
        for (const std::string& k : c.kept) EXPECT_NE(tag.find(k), std::string::npos) << k << " in " << tag;
        for (const std::string& d : c.dropped) EXPECT_EQ(tag.find(d), std::string::npos) << d << " in " << tag;
        // What is written reads back as the model held it, float for float.
        auto back = readOk(svg);
        ASSERT_TRUE(back);
        clearPageCorners(*doc);
        clearPageCorners(*back);
        expectSameDocument(*doc, *back);
    }
}

// The current layer is the marked one, else the one the view names, when
// it is visible and unlocked; otherwise the topmost such layer.
TEST(SvgChangedPaint, CurrentLayer) {
    auto layer = [](const char* id, const char* extra = "") {
        return std::string("<g inkscape:groupmode=\"layer\" id=\"") + id + "\" inkscape:label=\"" + id + "\" " + extra +
               "/>";
    };
    const std::string locked = R"~(sodipodi:insensitive="true")~", hidden = R"~(style="display:none")~";
    auto view = [](const char* id) { return std::string(R"~(<sodipodi:namedview inkscape:current-layer=")~") + id + "\"/>"; };
    const struct {
        const char* what;
        std::string body;  // bottom layer first
        const char* current;
    } cases[] = {
        {"the top layer", layer("a") + layer("b") + layer("c"), "c"},
        {"the top layer is locked", layer("a") + layer("b") + layer("c", locked.c_str()), "b"},
        {"the top layers are hidden or locked", layer("a") + layer("b", hidden.c_str()) + layer("c", locked.c_str()), "a"},
        {"every layer is locked: the top one", layer("a", locked.c_str()) + layer("b", locked.c_str()), "b"},
        {"the view names one", view("a") + layer("a") + layer("b") + layer("c"), "a"},
        {"the view names a locked one", view("a") + layer("a", locked.c_str()) + layer("b") + layer("c"), "c"},
        {"the view names a hidden one", view("a") + layer("a", hidden.c_str()) + layer("b") + layer("c", locked.c_str()),
         "b"},
        {"the view names none", view("nix") + layer("a") + layer("b"), "b"},
        {"the host's mark wins over the view", view("a") + layer("a") + layer("b", R"~(data-current="true")~") + layer("c"),
         "b"},
        {"a locked mark gives way to the view", view("a") + layer("a") + layer("b", (locked + R"~( data-current="true")~").c_str()) +
                                                    layer("c"),
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = readOk(page(c.body));
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->currentLayer);
        EXPECT_EQ(doc->currentLayer->title, c.current);
        // Saved unchanged, the file stays as it was; each layer made
        // current reads back as current where it can be.
        auto back = readOk(writeSvgString(*doc));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentLayer->title, c.current);
        for (size_t i = 0; i < doc->layers.size(); ++i) {
            Layer* l = doc->layers[i].get();
            if (!l->visible || !l->editable) continue;
            doc->currentLayer = l;
            auto again = readOk(writeSvgString(*doc));
            ASSERT_TRUE(again);
            EXPECT_EQ(again->currentLayer->title, l->title);
        }
    }
}
