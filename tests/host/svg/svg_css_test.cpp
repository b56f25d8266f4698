// Style sheets: selectors against a hand table and against a plain
// backtracking matcher on random trees, specificity, and the cascade that
// gives the model its paint (presentation attributes < sheet rules <
// style="" < !important rules < style="" !important).
#include "svg_test_util.hpp"

#include "css.hpp"

#include <cmath>
#include <functional>
#include <set>

using namespace svgtest;
namespace css = host::svg::css;

namespace {

// The ids of the elements of doc that the selector matches, in document order.
std::string matchedIds(const pugi::xml_document& doc, const std::string& selector) {
    css::Selector s;
    if (!css::parseSelector(selector, s)) return "invalid";
    std::string out;
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element) continue;
            if (css::matches(s, c)) out += (out.empty() ? "" : " ") + std::string(c.attribute("id").value());
            walk(c);
        }
    };
    walk(doc);
    return out;
}

}  // namespace

TEST(SvgCss, SelectorsMatchAsInTheTable) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(
      <svg id="root">
        <g id="l1" class="layer wasser">
          <path id="p1" class="river small"/>
          <g id="g1" class="wald">
            <ellipse id="e1" class="see"/>
            <path id="p2" class="river"/>
          </g>
        </g>
        <svg:g xmlns:svg="http://www.w3.org/2000/svg" id="l2" class="wald"><svg:path id="p3" class="small"/></svg:g>
      </svg>)"));
    const struct {
        const char* selector;
        const char* ids;
    } cases[] = {
        {"path", "p1 p2 p3"},
        {"*", "root l1 p1 g1 e1 p2 l2 p3"},
        {".river", "p1 p2"},
        {".river.small", "p1"},
        {"path.small", "p1 p3"},
        {"#p2", "p2"},
        {"path#p2.river", "p2"},
        {"#p2#p1", ""},
        {".wald path", "p2 p3"},
        {".wald > path", "p2 p3"},
        {".layer > path", "p1"},
        {".layer path", "p1 p2"},
        {"svg > g > g > *", "e1 p2"},
        {"svg g ellipse", "e1"},
        {".wasser .wald .river", "p2"},
        {".wald .wald path", ""},
        {"g>g>path", "p2"},
        {"  .river  ", "p1 p2"},
        {"g + g", "l2"},
        {"g ~ g", "l2"},
        {"path:hover", "invalid"},
        {"path::before", "invalid"},
        {"[svg|class]", "invalid"},
        {"[class=river i]", "p2"},
        {"svg|path", "invalid"},
        {"> path", "invalid"},
        {"g >", "invalid"},
        {"", "invalid"},
    };
    for (const auto& c : cases) EXPECT_EQ(matchedIds(doc, c.selector), c.ids) << c.selector;
}

// Attribute selectors, structural pseudo-classes and :not(), as a renderer
// reads them, on a small map: a layer of rivers and roads told apart by
// data-* attributes, and runs of siblings of two kinds.
TEST(SvgCss, AttributeAndStructuralSelectorsMatchAsInTheTable) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(
      <svg id="root">
        <g id="water" data-kind="water body">
          <path id="r1" data-kind="river" data-name="Rhein-Ufer" class="a"/>
          <path id="r2" data-kind="river-arm" data-name="Alter Rhein"/>
          <circle id="c1" data-kind="spring"/>
          <path id="r3" data-kind="" lang="de-CH"/>
        </g>
        <g id="roads"><path id="s1" data-kind="road"/><text id="t1">Nord</text></g>
        <g id="none"/>
      </svg>)"));
    const struct {
        const char* selector;
        const char* ids;
    } cases[] = {
        {"[data-kind]", "water r1 r2 c1 r3 s1"},
        {"path[data-kind=river]", "r1"},
        {"[data-kind=\"river\"]", "r1"},
        {"[data-kind='']", "r3"},
        {"[data-kind~=body]", "water"},
        {"[data-kind~=water]", "water"},
        {"[data-kind~='water body']", ""},
        {"[data-kind|=river]", "r1 r2"},
        {"[lang|=de]", "r3"},
        {"[data-kind^=riv]", "r1 r2"},
        {"[data-kind^='']", ""},
        {"[data-kind$=arm]", "r2"},
        {"[data-kind$='']", ""},
        {"[data-name*=Rhein]", "r1 r2"},
        {"[data-name*=hein-U]", "r1"},
        {"[data-name*='']", ""},
        {"path:first-child", "r1 s1"},
        {"path:last-child", "r3"},
        {"*:only-child", "root"},
        {":root", "root"},
        {":empty", "r1 r2 c1 r3 s1 none"},
        {"g:empty", "none"},
        {"path:first-of-type", "r1 s1"},
        {"path:last-of-type", "r3 s1"},
        {"circle:only-of-type", "c1"},
        {"text:only-of-type", "t1"},
        {"g > :nth-child(2)", "r2 t1"},
        {"g > :nth-child(odd)", "r1 c1 s1"},
        {"g > :nth-child(even)", "r2 r3 t1"},
        {"g > :nth-child(2n+1)", "r1 c1 s1"},
        {"g > :nth-child(-n + 2)", "r1 r2 s1 t1"},
        {"g > :nth-child(n+3)", "c1 r3"},
        {"svg > :nth-child(3)", "none"},
        {"path:nth-last-child(1)", "r3"},
        {"g > :nth-last-child(-n+2)", "c1 r3 s1 t1"},
        {"path:nth-of-type(2)", "r2"},
        {"path:nth-last-of-type(2)", "r2"},
        {"path:nth-of-type(0n+3)", "r3"},
        {"path:not([data-kind=river])", "r2 r3 s1"},
        {"path:not(.a, [data-kind^=riv])", "r3 s1"},
        {"#water > :not(path)", "c1"},
        {"g:not(:first-child) path", "s1"},
        {":not(g):not(path):not(svg)", "c1 t1"},
        {"path:not(:not(.a))", "r1"},
        {"path:nth-child(2n+)", "invalid"},
        {"path:nth-child()", "invalid"},
        {"path:nth-child(2 of .a)", ""},
        {"path[data-kind=river", "invalid"},
        {"path[=river]", "invalid"},
        {"path:first-child(1)", "invalid"},
    };
    for (const auto& c : cases) EXPECT_EQ(matchedIds(doc, c.selector), c.ids) << c.selector;
}

// Places among siblings from the cache against counting the siblings plainly,
// on random runs of siblings of three kinds with comments between them.
TEST(SvgCss, PositionsAgreeWithCountingSiblings) {
    uint32_t state = 4242;
    auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    const char* types[] = {"g", "path", "circle"};
    size_t matchedSome = 0;
    for (int round = 0; round < 20; ++round) {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("svg");
        std::vector<pugi::xml_node> groups{root}, nodes;
        for (int i = 0; i < 60; ++i) {
            pugi::xml_node parent = groups[next(static_cast<uint32_t>(groups.size()))];
            if (next(3) == 0) parent.append_child(pugi::node_comment).set_value("between");
            pugi::xml_node n = parent.append_child(types[next(3)]);
            if (std::string(n.name()) == "g") groups.push_back(n);
            nodes.push_back(n);
        }
        // The plain place: the element siblings before it (or after it), counted.
        auto place = [](pugi::xml_node n, bool ofType, bool fromLast) {
            int64_t k = 1;
            for (pugi::xml_node s = fromLast ? n.next_sibling() : n.previous_sibling(); s;
                 s = fromLast ? s.next_sibling() : s.previous_sibling())
                if (s.type() == pugi::node_element && (!ofType || std::string(s.name()) == n.name())) ++k;
            return k;
        };
        css::ElementCache cache;
        for (int k = 0; k < 30; ++k) {
            const int a = static_cast<int>(next(7)) - 3, b = static_cast<int>(next(9)) - 2;
            const bool ofType = next(2), fromLast = next(2);
            const std::string name = std::string("nth-") + (fromLast ? "last-" : "") + (ofType ? "of-type" : "child");
            const std::string type = types[next(3)];
            const std::string text =
                type + ":" + name + "(" + std::to_string(a) + "n" + (b < 0 ? "" : "+") + std::to_string(b) + ")";
            css::Selector s;
            ASSERT_TRUE(css::parseSelector(text, s)) << text;
            for (const pugi::xml_node& n : nodes) {
                const int64_t i = place(n, ofType, fromLast);
                bool expected = type == n.name();
                if (a == 0) expected = expected && i == b;
                else expected = expected && (i - b) % a == 0 && (i - b) / a >= 0;
                matchedSome += expected;
                ASSERT_EQ(css::matches(s, n, nullptr, &cache), expected) << text << " at place " << i;
            }
        }
    }
    EXPECT_GT(matchedSome, 500u);
}

// Attribute and position rules against many siblings with long attribute
// values cost what the file holds (a plain bound: a few per byte of sheet
// and elements), at two sizes ten times apart, and give the right cascade.
TEST(SvgCss, AttributeAndPositionRulesCostWhatTheFileHolds) {
    for (size_t n : {1'000u, 10'000u}) {
        std::string sheetText;
        for (int r = 0; r < 50; ++r)
            sheetText += "path[data-note*=\"" + std::string(30, 'a') + "b" + std::to_string(r) + "\"]{fill:red}";
        sheetText += "path:nth-child(3n+1){stroke:blue} path:nth-last-of-type(1){stroke:green}";
        css::StyleSheet sheet;
        sheet.add(sheetText);
        std::string body = "<g>";
        const std::string note(200, 'a');
        for (size_t i = 0; i < n; ++i) body += "<path data-note=\"" + note + "\"/>";
        body += "</g>";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(body.c_str()));
        size_t blue = 0, green = 0;
        for (const pugi::xml_node& p : doc.child("g").children()) {
            css::Matched matched;
            sheet.match(p, matched);
            for (const css::Declaration* d : matched.normal) {
                ASSERT_NE(d->property, "fill");
                blue += d->value == "blue";
                green += d->value == "green";
            }
        }
        EXPECT_EQ(blue, (n + 2) / 3);
        EXPECT_EQ(green, 1u);
        EXPECT_LE(sheet.tests(), 4 * (sheetText.size() + body.size())) << n;
    }
}

TEST(SvgCss, Specificity) {
    const struct {
        const char* selector;
        uint32_t ids, classes, types;
    } cases[] = {
        {"*", 0, 0, 0},       {"path", 0, 0, 1},        {".a", 0, 1, 0},           {"#x", 1, 0, 0},
        {"g path", 0, 0, 2},  {"g.a > path.b", 0, 2, 2}, {"#x .a .b path", 1, 2, 1}, {"*.a", 0, 1, 0},
        {"path[data-kind=river]", 0, 1, 1}, {"path:first-child", 0, 1, 1}, {":nth-child(2n)", 0, 1, 0},
        {"path:not(#x, .a)", 1, 0, 1}, {"g:not(.a.b) > path:not(g)", 0, 2, 3},
    };
    for (const auto& c : cases) {
        css::Selector s;
        ASSERT_TRUE(css::parseSelector(c.selector, s)) << c.selector;
        EXPECT_EQ(s.specificity, c.ids << 20 | c.classes << 10 | c.types) << c.selector;
    }
}

// The matcher against plain backtracking over every choice of ancestors, on
// random trees of map-like nesting and random selectors.
TEST(SvgCss, MatchingAgreesWithBacktrackingOnRandomTrees) {
    uint32_t state = 20261214;
    auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    const char* types[] = {"g", "path", "ellipse"};
    const char* classes[] = {"a", "b", "c"};
    // Plain matcher: compound i on node, then every way to place the rest.
    std::function<bool(const css::Selector&, size_t, pugi::xml_node)> plain = [&](const css::Selector& s, size_t i,
                                                                                  pugi::xml_node n) {
        if (!n || n.type() != pugi::node_element) return false;
        const css::Compound& c = s.compounds[i];
        if (!c.type.empty() && c.type != n.name()) return false;
        if (!c.id.empty() && c.id != n.attribute("id").value()) return false;
        const std::set<std::string> have = svgtest::classesOf(n.attribute("class").value());
        for (const auto& k : c.classes)
            if (!have.count(k)) return false;
        if (i == 0) return true;
        if (s.combinators[i - 1] == '>') return plain(s, i - 1, n.parent());
        for (pugi::xml_node a = n.parent(); a && a.type() == pugi::node_element; a = a.parent())
            if (plain(s, i - 1, a)) return true;
        return false;
    };
    size_t matchedSome = 0;
    for (int round = 0; round < 60; ++round) {
        pugi::xml_document doc;
        std::vector<pugi::xml_node> nodes;
        pugi::xml_node root = doc.append_child("svg");
        nodes.push_back(root);
        for (int i = 0; i < 120; ++i) {
            pugi::xml_node parent = nodes[next(static_cast<uint32_t>(nodes.size()))];
            pugi::xml_node n = parent.append_child(types[next(3)]);
            std::string cls;
            for (const char* c : classes)
                if (next(3) == 0) cls += std::string(cls.empty() ? "" : " ") + c;
            // Some class lists are long (looked up in a sorted list), with repeats.
            if (next(6) == 0) {
                for (int f = 0; f < 30; ++f) cls += " filler" + std::to_string(f);
                cls += " " + cls;
            }
            if (!cls.empty()) n.append_attribute("class") = cls.c_str();
            n.append_attribute("id") = ("n" + std::to_string(next(20))).c_str();
            nodes.push_back(n);
        }
        for (int k = 0; k < 40; ++k) {
            std::string text;
            const uint32_t parts = 1 + next(4);
            for (uint32_t p = 0; p < parts; ++p) {
                if (p) text += next(2) ? " > " : " ";
                std::string compound;
                if (next(2)) compound += types[next(3)];
                if (next(3) == 0) compound += "#n" + std::to_string(next(20));
                for (uint32_t c = next(3); c-- > 0;) compound += std::string(".") + classes[next(3)];
                text += compound.empty() ? "*" : compound;
            }
            css::Selector s;
            ASSERT_TRUE(css::parseSelector(text, s)) << text;
            for (const pugi::xml_node& n : nodes) {
                const bool expected = plain(s, s.compounds.size() - 1, n);
                matchedSome += expected;
                ASSERT_EQ(css::matches(s, n), expected) << text << " on " << n.attribute("id").value();
            }
        }
    }
    EXPECT_GT(matchedSome, 1000u);
}

// What the model reads: the fill and stroke width of the art named "x".
TEST(SvgCss, CascadeGivesTheModelItsPaint) {
    const struct {
        const char* sheet;
        const char* body;
        uint32_t fill;  // 0xrrggbb; 0xffffffff: no fill
        float width;
    } cases[] = {
        // a rule beats the presentation attribute, style="" beats the rule
        {".k{fill:#00ff00}", R"(<path data-name="x" class="k" fill="#ff0000" d="M0 0H1"/>)", 0x00ff00, 1},
        {".k{fill:#00ff00}", R"(<path data-name="x" class="k" style="fill:#0000ff" d="M0 0H1"/>)", 0x0000ff, 1},
        // !important beats style="", style="" !important beats that
        {".k{fill:#00ff00 !important}", R"(<path data-name="x" class="k" style="fill:#0000ff" d="M0 0H1"/>)", 0x00ff00, 1},
        {".k{fill:#00ff00!IMPORTANT}", R"(<path data-name="x" class="k" style="fill:#0000ff !important" d="M0 0H1"/>)",
         0x0000ff, 1},
        // specificity: id over class over type, whatever the order
        {"#i{fill:#0000ff} .k{fill:#00ff00} path{fill:#ff0000}", R"(<path data-name="x" id="i" class="k" d="M0 0H1"/>)",
         0x0000ff, 1},
        {"path.k{fill:#00ff00} .k{fill:#ff0000}", R"(<path data-name="x" class="k" d="M0 0H1"/>)", 0x00ff00, 1},
        // equal specificity: the later rule, also across sheets
        {".a{fill:#ff0000} .b{fill:#00ff00}", R"(<path data-name="x" class="b a" d="M0 0H1"/>)", 0x00ff00, 1},
        // inherited from a group's class; the art's own attribute wins over what it inherits
        {".wald{fill:#2a9d3a;stroke-width:3}", R"(<g class="wald"><path data-name="x" d="M0 0H1"/></g>)", 0x2a9d3a, 3},
        {".wald{fill:#2a9d3a}", R"(<g class="wald"><path data-name="x" fill="#ff0000" d="M0 0H1"/></g>)", 0xff0000, 1},
        // currentColor takes the inherited colour; an ancestor's style="" reaches the art
        {".k{color:#00ff00}", R"(<g class="k"><path data-name="x" fill="currentColor" d="M0 0H1"/></g>)", 0x00ff00, 1},
        {".k{fill:#ff0000}", R"(<g style="fill:#00ff00;stroke-width:2"><g><path data-name="x" d="M0 0H1"/></g></g>)",
         0x00ff00, 2},
        // combinators
        {".l > path{stroke-width:2} .l path{stroke-width:5}",
         R"(<g class="l"><g><path data-name="x" d="M0 0H1"/></g></g>)", 0x000000, 5},
        {".l path{stroke-width:5} .l > path{stroke-width:2}", R"(<g class="l"><path data-name="x" d="M0 0H1"/></g>)",
         0x000000, 2},
        // comments, at-rules and what this subset leaves out
        {"/* .k{fill:#ff0000} */ @media print { .k{fill:#ff0000} } @import url(x.css); .k{fill:#00ff00}",
         R"(<path data-name="x" class="k" d="M0 0H1"/>)", 0x00ff00, 1},
        {".k:hover, .k{fill:#00ff00} a:visited{fill:#ff0000}", R"(<path data-name="x" class="k" d="M0 0H1"/>)", 0x00ff00,
         1},
        {".k{fill:none;stroke-width:0.5}", R"(<path data-name="x" class="k" d="M0 0H1"/>)", 0xffffffff, 0.5f},
        {"<![CDATA[ .k{fill:#00ff00} ]]>", R"(<path data-name="x" class="k" d="M0 0H1"/>)", 0x00ff00, 1},
        // attribute selectors, positions and :not() give paint; an attribute test counts as a class
        {"path[data-kind=river]{fill:#00ff00;stroke-width:2}", R"(<path data-name="x" data-kind="river" d="M0 0H1"/>)",
         0x00ff00, 2},
        {"[data-kind=river]{fill:#00ff00} path{fill:#ff0000}", R"(<path data-name="x" data-kind="river" d="M0 0H1"/>)",
         0x00ff00, 1},
        {"g > path:first-child{fill:#0000ff} path:nth-child(2){fill:#ff0000}",
         R"(<g><path data-name="x" d="M0 0H1"/><path d="M0 0H1"/></g>)", 0x0000ff, 1},
        {"path:not(.k){fill:#ff0000} path:not(.j){fill:#00ff00}", R"(<path data-name="x" class="k" d="M0 0H1"/>)",
         0x00ff00, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.body);
        auto doc = readOk(page(std::string("<style>") + c.sheet + "</style>" + c.body));
        ASSERT_TRUE(doc);
        Art* x = byName(*doc, "x");
        ASSERT_TRUE(x);
        if (c.fill == 0xffffffff) {
            EXPECT_FALSE(x->style->fillPaint);
        } else {
            ASSERT_TRUE(x->style->fillPaint);
            const RGBColor& rgb = x->style->fill.color.rgb;
            EXPECT_EQ(static_cast<uint32_t>(std::lround(rgb.red * 255)) << 16 |
                          static_cast<uint32_t>(std::lround(rgb.green * 255)) << 8 |
                          static_cast<uint32_t>(std::lround(rgb.blue * 255)),
                      c.fill);
        }
        EXPECT_FLOAT_EQ(x->style->stroke.width, c.width);
    }
    // A sheet for print only and a sheet of another language are not applied.
    for (const char* style : {R"(<style media="print">.k{fill:#00ff00}</style>)",
                              R"(<style type="text/less">.k{fill:#00ff00}</style>)"}) {
        auto doc = readOk(page(std::string(style) + R"(<path data-name="x" class="k" d="M0 0H1"/>)"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(byName(*doc, "x")->style->fill.color.rgb.green, 0.0f) << style;
    }
}

// What the host writes of a property a sheet sets goes into style="", which
// beats the sheet; the sheet and the classes stay as they are.
TEST(SvgCss, WrittenPaintWinsOverTheSheet) {
    auto doc = readOk(page(R"(<style>.river{fill:none;stroke:#268bd2} .small{stroke-width:.5}</style>
        <g inkscape:groupmode="layer" inkscape:label="Wasser">
          <path id="r" data-name="r" class="river small" style="opacity:0.5" d="M0 0 L10 0"/>
        </g>)"));
    ASSERT_TRUE(doc);
    Art* r = byName(*doc, "r");
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->style->stroke.width, 0.5f);
    EXPECT_TRUE(r->style->strokePaint);
    r->style.edit().stroke.width = 2;
    // New art with the river's style.
    Art* piece = doc->newArt(kPathArt, kPlaceInsideOnTop, doc->layers[0]->root.get());
    piece->segments = {{{0, 50}, {0, 50}, {0, 50}, 1}, {{5, 50}, {5, 50}, {5, 50}, 1}};
    piece->style = r->style;
    piece->style.edit().stroke.width = 1;
    const std::string svg = writeSvgString(*doc);
    EXPECT_NE(svg.find("<style>.river{fill:none;stroke:#268bd2} .small{stroke-width:.5}</style>"), std::string::npos);
    EXPECT_NE(svg.find(R"(class="river small")"), std::string::npos) << svg;
    EXPECT_NE(svg.find(R"(style="opacity:0.5;stroke-width:2")"), std::string::npos) << svg;
    // The new piece says all that the sheet could override, the initial width included.
    EXPECT_NE(svg.find(R"(style="fill:none;stroke:#268bd2;stroke-width:1")"), std::string::npos) << svg;
    auto back = readOk(svg);
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(byName(*back, "r")->style->stroke.width, 2);
    ASSERT_EQ(back->layers[0]->root->children.size(), 2u);
    EXPECT_FLOAT_EQ(back->layers[0]->root->children[0]->style->stroke.width, 1);
    EXPECT_TRUE(back->layers[0]->root->children[0]->style->strokePaint);
}

// A sheet whose matching would take without end is refused, as other
// hostile input is.
TEST(SvgCss, CostlySheetsAreRefused) {
    std::string rules;  // every rule is tried on every element, up every element's ancestors
    for (int i = 0; i < 400; ++i) rules += ".c" + std::to_string(i) + " * * *{fill:red}";
    std::string nest, close;
    for (int i = 0; i < 200; ++i) {
        nest += "<g>";
        close += "</g>";
    }
    std::string body;
    for (int i = 0; i < 20; ++i) body += nest + close;
    std::string error;
    SvgReadLimits limits;
    limits.maxSelectorTests = 5'000'000;
    auto doc = readSvgString(page("<style>" + rules + "</style>" + body), error, limits);
    EXPECT_FALSE(doc);
    EXPECT_NE(error.find("style sheets too costly"), std::string::npos) << error;
}

namespace {

// What the sheet does to the first <path> of the text: the declarations'
// values in cascade order, and what matching cost.
struct SheetRun {
    std::vector<std::string> values;
    size_t tests = 0;
    size_t bytes = 0;
};

SheetRun applySheet(const std::string& sheetText, const std::string& element) {
    css::StyleSheet sheet;
    sheet.add(sheetText);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(element.c_str()));
    css::Matched matched;
    sheet.match(doc.child("path"), matched);
    SheetRun run;
    for (const css::Declaration* d : matched.normal) run.values.push_back(d->value);
    run.tests = sheet.tests();
    run.bytes = sheetText.size() + element.size();
    return run;
}

}  // namespace

// Hostile sheets cost what the file holds, counted in selector tests and
// class comparisons (a plain bound: a few per byte of sheet and element),
// at two sizes ten times apart; the cascade is what a plain reading gives.
TEST(SvgCss, HostileSheetsCostWhatTheFileHolds) {
    for (size_t n : {1'000u, 10'000u}) {
        // One class named n times, against a thousand rules of that class:
        // each rule applies once, in the sheet's order.
        std::string rules;
        for (int r = 0; r < 1000; ++r) rules += ".c{stroke-width:" + std::to_string(r) + "}";
        std::string list;
        for (size_t i = 0; i < n; ++i) list += "c ";
        SheetRun repeated = applySheet(rules, "<path class=\"" + list + "\"/>");
        ASSERT_EQ(repeated.values.size(), 1000u);
        for (size_t r = 0; r < 1000; ++r) ASSERT_EQ(repeated.values[r], std::to_string(r));
        EXPECT_LE(repeated.tests, 4 * repeated.bytes) << n << " repeats";

        // A selector of n classes against an element of the same n classes
        // (in the opposite order), and one that lacks the last of them.
        std::string compound, classes;
        for (size_t i = 0; i < n; ++i) {
            compound += ".k" + std::to_string(i);
            classes = "k" + std::to_string(i) + " " + classes;
        }
        SheetRun long_ = applySheet(compound + "{fill:red}", "<path class=\"" + classes + "\"/>");
        EXPECT_EQ(long_.values, std::vector<std::string>{"red"});
        EXPECT_LE(long_.tests, 4 * long_.bytes) << n << " classes";
        SheetRun lacking =
            applySheet(compound + ".k" + std::to_string(n) + "{fill:red}", "<path class=\"" + classes + "\"/>");
        EXPECT_TRUE(lacking.values.empty());
        EXPECT_LE(lacking.tests, 4 * lacking.bytes) << n << " classes";
    }
}

// An element of many classes that many <use> copies show is matched once
// for each: every match gives what the first gave, the work stays a few
// per byte of what the file holds, and a sheet added later is taken in.
TEST(SvgCss, AnElementMatchedAgainGetsTheSameDeclarations) {
    const size_t n = 2'000, copies = 400;
    std::string compound, classes;
    for (size_t i = 0; i < n; ++i) {
        compound += ".k" + std::to_string(i);
        classes += "k" + std::to_string(i) + " ";
    }
    const std::string sheetText = compound + "{fill:red}.k7{stroke:blue}" + compound + ".absent{fill:green}";
    const std::string element = "<g><path id=\"p\" class=\"" + classes + "\"/></g>";
    css::StyleSheet sheet;
    sheet.add(sheetText);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(element.c_str()));
    const pugi::xml_node path = doc.child("g").child("path");
    auto values = [&] {
        css::Matched matched;
        sheet.match(path, matched);
        std::vector<std::string> out;
        for (const css::Declaration* d : matched.normal) out.push_back(d->property + ":" + d->value);
        return out;
    };
    // Specificity orders them: .k7 (one class) before the long compound.
    const std::vector<std::string> expected{"stroke:blue", "fill:red"};
    for (size_t c = 0; c < copies; ++c) ASSERT_EQ(values(), expected) << "copy " << c;
    EXPECT_LE(sheet.tests(), 4 * (sheetText.size() + element.size()));

    sheet.add("#p{opacity:0.5}");
    EXPECT_EQ(values(), (std::vector<std::string>{"stroke:blue", "fill:red", "opacity:0.5"}));
}

// Whether a new <g> between the root and its top-level elements leaves what
// the sheets give every element: checked on random sheets against matching
// both trees and resolving each property (inherited ones from the parent),
// the new group itself getting nothing that is not inherited.
TEST(SvgCss, ANewGroupAroundTopLevelArtChangesNothingWhereTheSheetSaysSo) {
    const char* selectors[] = {"*",        "g",     "path",       ".a",    "#x",      "svg > path", "svg > *",
                               "g path",   "* path", "* * path",  "svg *", ".a *",    "g > .a",     "svg path",
                               "svg .a",   "rect",   "#x, .b",    ".a path",  "[id]",    ":not(.b)",
                               ":is(g, .a) path", ":where(path, rect)", "*:not(rect)", ":is(.a)", "[class]"};
    const char* declarations[] = {"fill:red", "stroke-width:3", "opacity:0.5", "stroke-linejoin:round"};
    const bool inherited[] = {true, true, false, true};
    const std::string body = R"(<path id="x" class="a"/><g class="a"><path/><rect class="b"/></g><path/>)";
    pugi::xml_document flat, wrapped;
    ASSERT_TRUE(flat.load_string(("<svg>" + body + "</svg>").c_str()));
    ASSERT_TRUE(wrapped.load_string(("<svg><g id=\"layer9\">" + body + "</g></svg>").c_str()));
    // The value of each property for each element below start, in document order.
    auto resolve = [&](const css::StyleSheet& sheet, const pugi::xml_node& start) {
        std::vector<std::string> out;
        std::function<void(const pugi::xml_node&, const std::vector<std::string>&)> walk =
            [&](const pugi::xml_node& n, const std::vector<std::string>& parent) {
                for (const pugi::xml_node& c : n.children()) {
                    css::Matched m;
                    sheet.match(c, m);
                    std::vector<std::string> own(4);
                    for (size_t p = 0; p < 4; ++p) {
                        const std::string property = std::string(declarations[p]).substr(0, std::string(declarations[p]).find(':'));
                        if (inherited[p]) own[p] = parent[p];
                        for (const css::Declaration* d : m.normal)
                            if (d->property == property) own[p] = d->value;
                    }
                    for (const std::string& v : own) out.push_back(v);
                    walk(c, own);
                }
            };
        walk(start, std::vector<std::string>(4));
        return out;
    };
    uint64_t seed = 7;
    auto next = [&](uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % n;
    };
    size_t neutral = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (uint64_t r = 0, rules = 1 + next(3); r < rules; ++r)
            text += std::string(selectors[next(std::size(selectors))]) + "{" + declarations[next(4)] + "}";
        css::StyleSheet sheet;
        sheet.add(text);
        if (!sheet.keepsWrappedArt()) continue;
        ++neutral;
        SCOPED_TRACE(text);
        // What the new group gets that its members do not take from it.
        std::vector<std::string> groupValues = resolve(sheet, wrapped.child("svg"));
        for (size_t p = 0; p < 4; ++p)
            if (!inherited[p]) {
                EXPECT_EQ(groupValues[p], "") << "the new group's " << declarations[p];
            }
        // The members as they were, seen from inside the group.
        std::vector<std::string> inGroup(groupValues.begin() + 4, groupValues.end());
        EXPECT_EQ(inGroup, resolve(sheet, flat.child("svg")));
    }
    EXPECT_GT(neutral, 300u);
    // The figures of plotting libraries.
    css::StyleSheet figure;
    figure.add("*{stroke-linejoin: round; stroke-linecap: butt}");
    EXPECT_TRUE(figure.keepsWrappedArt());
}

// A selector list that holds a selector CSS cannot read is dropped whole, as
// renderers drop it; forgiving lists drop only the item. A valid selector the
// matcher does not read is kept as affecting art the host cannot tell.
TEST(SvgCss, ARuleWithAnInvalidSelectorIsDroppedWhole) {
    const std::vector<std::string> invalid = {"path.k,",          "path.k, path,",   "path.k, path:bogus-pseudo", "path.k, :bogus",
                             "path.k, [x=]",     "path.k, :nth-child(+ 5)", "path.k, ()",   "path.k, :not()",
                             "path.k, path >",   "path.k, :empty()", "path.k, #1a",     "path.k, path::bogus",
                             "path.k, [x=\"a]", "path.k, :nth-of-type(2n of .a)",    "path.k, a|",
                             "path.k, .k..k",    "path.k, :hover()", "path.k, :not(:bogus)", "path.k, + path"};
    const std::vector<std::string> valid = {"path.k, path:hover",        "path.k, :is(path, :bogus)", "path.k, *|path",
                           "path.k, style + path",      "path.k, svg > [id=A i]",    "path.k, path::before",
                           "path.k, :where(:bogus)",    "path.k, :nth-child(2n + 1 of .a)",
                           "path.k, :lang(de, en)",     "path.k, path:not(.a, .b)",  "path.k, --x",
                           "path.k, \\31 a",           "path.k, :has(> path)"};
    for (bool ok : {false, true}) {
        for (const std::string& list : ok ? valid : invalid) {
            SCOPED_TRACE(list);
            auto doc = readOk(page("<style>" + list + "{ stroke: #ff0000 }</style>" +
                                   R"(<path data-name="x" class="k" d="M0 0H1"/>)"));
            ASSERT_TRUE(doc);
            EXPECT_EQ(byName(*doc, "x")->style->strokePaint, ok);
        }
    }
}

// Places beyond 32 bits are clamped as renderers clamp them; long numbers
// are no reason to leave a rule out.
TEST(SvgCss, LongNumbersInPlacesAreClamped) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<svg id="root"><g id="g"><path id="a"/><path id="b"/><path id="c"/></g></svg>)"));
    EXPECT_EQ(matchedIds(doc, "g > :nth-child(-n+9999999999)"), "a b c");
    EXPECT_EQ(matchedIds(doc, "g > :nth-child(-n+99999999999999999999999)"), "a b c");
    EXPECT_EQ(matchedIds(doc, "g > :nth-child(9999999999n+2)"), "b");
    EXPECT_EQ(matchedIds(doc, "g > :nth-child(9999999999)"), "");
    EXPECT_EQ(matchedIds(doc, "g > :nth-last-child(-9999999999n+3)"), "a");
}

// Art beside a rule the host cannot evaluate stays where it stands: the rule
// may select a new group or test parents. A dropped rule is no such rule.
TEST(SvgCss, RulesTheMatcherDoesNotReadKeepArtInPlace) {
    const struct {
        const char* sheet;
        bool keeps, place;
    } cases[] = {
        {"path{fill:red}", true, false},
        {"style + path{fill:red}", false, true},
        {"svg > [id=A i]{fill:red}", false, false},
        {"*|g{opacity:.5}", false, false},
        {"path:hover{fill:red}", false, false},
        {"path:bogus{fill:red}", true, false},
        {"path, path:bogus{opacity:.5}", true, false},
        {"path::before{opacity:.5}", true, false},
        {"g ~ path{fill:red}", false, true},
        {":is(path:nth-child(2)){fill:red}", false, true},
    };
    for (const auto& c : cases) {
        css::StyleSheet sheet;
        sheet.add(c.sheet);
        EXPECT_EQ(sheet.keepsWrappedArt(), c.keeps) << c.sheet;
        EXPECT_EQ(sheet.dependsOnPlace(), c.place) << c.sheet;
    }
    // Ids named anywhere, also where the matcher does not read the selector.
    css::StyleSheet sheet;
    sheet.add("path:not(#path2){fill:red} [id=\"path3\"]{fill:red} #a ~ #b{fill:red} :bogus #c{fill:red}");
    EXPECT_EQ(std::set<std::string>(sheet.ids().begin(), sheet.ids().end()),
              (std::set<std::string>{"path2", "path3", "a", "b"}));
}

// What the sheets test of ids and of data-name: a value meets the tests
// exactly where giving an element that value changes whether some selector
// matches it (the matcher on an element with and without the attribute is
// the oracle), for random values; case flags, escapes and the tests of
// selectors the matcher skips by a table.
TEST(SvgCss, ValueTestsMeetWhatChangesAMatch) {
    const std::vector<std::string> selectors = {
        "[id^=pa]", "[id$=\"7\"]", "[id*=th3]", "[id~=n5]", "[id|=q]", "[id=\"x1\"]", ":not(#k2)",
        "g > #tk", "path[data-name^=ro]", "[data-name=\"\"]", "[data-name|=a]", "path:not([data-name$=z])"};
    css::StyleSheet sheet;
    for (const std::string& s : selectors) sheet.add(s + " { fill: red }");
    auto changes = [&](const char* attribute, const std::string& value) {
        bool any = false;
        for (const std::string& text : selectors) {
            css::Selector s;
            EXPECT_TRUE(css::parseSelector(text, s)) << text;
            pugi::xml_document with, without;
            pugi::xml_node g = with.append_child("g"), w = without.append_child("g");
            pugi::xml_node e = g.append_child("path");
            w.append_child("path");
            e.append_attribute(attribute) = value.c_str();
            any |= css::matches(s, e) != css::matches(s, w.first_child());
        }
        return any;
    };
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(seed >> 33);
    };
    const std::string alphabet = "patrhnqxkozd-1357 ";
    int met = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string value;
        for (uint32_t n = next() % 6; n > 0; --n) value += alphabet[next() % alphabet.size()];
        const bool ids = i % 2 == 0;
        const css::ValueTests& tests = ids ? sheet.idTests() : sheet.nameTests();
        const bool meets = tests.meets(value);
        EXPECT_EQ(meets, changes(ids ? "id" : "data-name", value)) << (ids ? "id " : "data-name ") << '"' << value << '"';
        met += meets;
    }
    EXPECT_GT(met, 400);
    EXPECT_LT(met, 3600);

    // Case flags, escapes, and ids named where the matcher reads no selector.
    css::StyleSheet other;
    other.add("[id^=\"PATH\" i] { fill: red } #n\\31 { fill: red } [i\\64=\"x\\32\"] { fill: red }"
              " style ~ [id$=k] { fill: red } path:hover[id=h1] { fill: red } [data-name] { fill: red }");
    const css::ValueTests& ids = other.idTests();
    for (const char* yes : {"path1", "Path2", "n1", "x2", "ak", "h1"}) EXPECT_TRUE(ids.meets(yes)) << yes;
    for (const char* no : {"pat1", "n11", "x1", "k1", "h2"}) EXPECT_FALSE(ids.meets(no)) << no;
    EXPECT_TRUE(other.nameTests().meets("anything"));
    EXPECT_FALSE(ids.any);
}
