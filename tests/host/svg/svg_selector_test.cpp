// Selectors of every kind the matcher evaluates (sibling combinators, case
// flags, :is(), :where(), :not() of lists, :nth-child(An+B of S), escapes,
// namespaces) against hand tables and against plain backtracking on random
// trees; what they cost on long runs of siblings; the index of the tests of
// ids against scanning every test; and the ids of rules that are not
// applied, which new ids avoid as well.
#include "svg_test_util.hpp"

#include "css.hpp"

#include <functional>
#include <set>

using namespace svgtest;
namespace css = host::svg::css;

namespace {

// The ids of the elements of doc that the selector matches, in document
// order; "invalid" where the matcher does not read it.
std::string idsSelectedBy(const pugi::xml_document& doc, const std::string& selector,
                          const css::NamespacePrefixes* namespaces = nullptr) {
    css::Selector s;
    if (!css::parseSelector(selector, s, namespaces)) return "invalid";
    std::string out;
    css::ElementCache cache;
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element) continue;
            if (css::matches(s, c, nullptr, &cache)) out += (out.empty() ? "" : " ") + std::string(c.attribute("id").value());
            walk(c);
        }
    };
    walk(doc);
    return out;
}

// A layer of rivers told apart by class and data-k, a layer of mixed
// elements (one of another namespace, a class that starts with a digit, a
// nested group, a text) and an empty layer.
const char* const kSelectorMap = R"(
  <svg id="root" xmlns="http://www.w3.org/2000/svg" xmlns:m="urn:map" xmlns:x="http://www.w3.org/1999/xlink">
    <g id="L1" class="layer Wasser">
      <path id="a1" class="y" data-k="A"/>
      <path id="a2" data-k="a"/>
      <circle id="a3" data-k="b-c"/>
      <path id="a4" class="y z" data-k="A b"/>
      <path id="a5" x:href="#a1"/>
    </g>
    <g id="L2">
      <m:node id="m1"/>
      <path id="b1" class="1st"/>
      <g id="G3"><path id="c1"/></g>
      <text id="t1">Fluss</text>
    </g>
    <g id="L3"/>
  </svg>)";

}  // namespace

TEST(SvgSelectors, EveryKindMatchesAsInTheTable) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kSelectorMap));
    css::NamespacePrefixes namespaces;
    namespaces.prefixes = {{"m", "urn:map"}, {"svg", "http://www.w3.org/2000/svg"}, {"x", "http://www.w3.org/1999/xlink"}};
    const struct {
        const char* selector;
        const char* ids;
    } cases[] = {
        // sibling combinators, alone and with others
        {"path.y ~ path", "a2 a4 a5"},
        {"path.y + path", "a2 a5"},
        {".y ~ circle + path", "a4"},
        {"g > path + path", "a2 a5"},
        {"#L1 ~ g path", "b1 c1"},
        {"#L1 ~ g > path", "b1"},
        {"g + g ~ g", "L3"},
        {"#L1 + g > g > path", "c1"},
        {"circle ~ .y ~ path", "a5"},
        {"text ~ path", ""},
        // case flags
        {"[data-k=\"A\" i]", "a1 a2"},
        {"[data-k=\"A\" s]", "a1"},
        {"[data-k=\"A\"]", "a1"},
        {"[data-k='a'I]", "a1 a2"},
        {"[data-k~=\"B\" i]", "a4"},
        {"[data-k|=\"B\" I]", "a3"},
        {"[data-k^=\"a\" i]", "a1 a2 a4"},
        {"[data-k$=\"C\" i]", "a3"},
        {"[data-k*=\" B\" i]", "a4"},
        {"[id=\"l1\" i]", "L1"},
        {"[data-k=\"\" i]", ""},
        // :is(), :where(), :not() of lists, complex selectors in them
        {":is(#a1, .z) ~ path", "a2 a4 a5"},
        {":is(g > .y, text)", "a1 a4 t1"},
        {"path:where(.y, [data-k])", "a1 a2 a4"},
        {"path:not(.y, [data-k])", "a5 b1 c1"},
        {"path:not(g g path)", "a1 a2 a4 a5 b1"},
        {":not(:not(.y))", "a1 a4"},
        {":is()", ""},
        {":is(:bogus, .z)", "a4"},
        {":is(path:hover, .z)", "invalid"},
        {":is(.z ~ path) + circle", ""},
        {":is(.y + path) + circle", "a3"},
        {":matches(circle)", "a3"},
        {"path:not(:is(.y, #a5))", "a2 b1 c1"},
        // positions among siblings, also among those a list matches
        {":nth-child(2 of .y, [data-k])", "a2"},
        {"path:nth-child(even of path)", "a2 a5"},
        {":nth-last-child(1 of path)", "a5 b1 c1"},
        {":nth-last-child(-n+2 of [data-k])", "a3 a4"},
        {":nth-child(1 of g path)", "a1 b1 c1"},
        {":nth-child(2 of :not(path))", "L2 G3"},
        {"path:first-child", "a1 c1"},
        {":last-child", "root a5 c1 t1 L3"},
        {":only-child", "root c1"},
        {"path:only-of-type", "b1 c1"},
        {":first-of-type", "root L1 a1 a3 m1 b1 G3 c1 t1"},
        {"g:last-of-type", "G3 L3"},
        {"path:nth-of-type(2n)", "a2 a5"},
        {"path:nth-last-of-type(2)", "a4"},
        {":root", "root"},
        {":root > g:empty", "L3"},
        {":empty", "a1 a2 a3 a4 a5 m1 b1 c1 L3"},
        // escapes
        {".\\31 st", "b1"},
        {"#\\4c 1", "L1"},
        {"#a\\31", "a1"},
        {"[data-k=\"\\41\"]", "a1"},
        {".W\\61sser", "L1"},
        {"[d\\61ta-k=b-c]", "a3"},
        // namespaces the sheet declares
        {"m|node", "m1"},
        {"m|*", "m1"},
        {"svg|*:empty", "a1 a2 a3 a4 a5 b1 c1 L3"},
        {"|path", ""},
        {"*|node", "m1"},
        {"node", "m1"},
        {"[x|href]", "a5"},
        {"[*|href]", "a5"},
        {"[href]", ""},
        {"[|href]", ""},
        {"q|path", "invalid"},
        // what the matcher does not read
        {"path:hover", "invalid"},
        {"path::before", "invalid"},
        {"g:has(> path)", "invalid"},
        {"#a1#a2", ""},
        {"#a1#a1", "a1"},
    };
    for (const auto& c : cases) EXPECT_EQ(idsSelectedBy(doc, c.selector, &namespaces), c.ids) << c.selector;
}

// A default namespace binds type and universal selectors, and compounds
// without either, but for the compound that a selector inside :is(),
// :where() or :not() selects.
TEST(SvgSelectors, ADefaultNamespaceBindsCompoundsButTheSubjectsOfLists) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kSelectorMap));
    css::NamespacePrefixes namespaces;
    namespaces.hasDefault = true;
    namespaces.defaultUri = "urn:map";
    const struct {
        const char* selector;
        const char* ids;
    } cases[] = {
        {"node", "m1"},
        {"path", ""},
        {"*|path", "a1 a2 a4 a5 b1 c1"},
        {":empty", "m1"},
        {"*|*:is(:empty)", "a1 a2 a3 a4 a5 m1 b1 c1 L3"},
        {"*|*:is(*:empty)", "m1"},
        {"*|*:not(:empty)", "root L1 L2 G3 t1"},
        {"*|path:not(.y)", "a2 a5 b1 c1"},
        {"*|g :empty", "m1"},
    };
    for (const auto& c : cases) EXPECT_EQ(idsSelectedBy(doc, c.selector, &namespaces), c.ids) << c.selector;
}

TEST(SvgSelectors, SpecificityOfListsAndFlags) {
    const struct {
        const char* selector;
        uint32_t ids, classes, types;
    } cases[] = {
        {":is(#a, .b)", 1, 0, 0},
        {":where(#a) path", 0, 0, 1},
        {":not(#a .b, path)", 1, 1, 0},
        {"path:nth-child(2 of #a, .b)", 1, 1, 1},
        {"path:nth-last-child(odd)", 0, 1, 1},
        {"g + path ~ circle", 0, 0, 3},
        {"[data-k=a i]", 0, 1, 0},
        {"*|*", 0, 0, 0},
        {"|path.a", 0, 1, 1},
        {"#a#b", 2, 0, 0},
        {":is(:where(#a), path.b)", 0, 1, 1},
        {":not(:is(#a, .b) .c)", 1, 1, 0},
    };
    for (const auto& c : cases) {
        css::Selector s;
        ASSERT_TRUE(css::parseSelector(c.selector, s)) << c.selector;
        EXPECT_EQ(s.specificity, c.ids << 20 | c.classes << 10 | c.types) << c.selector;
    }
}

// The matcher against plain backtracking over every choice of ancestors and
// siblings (lists and places among matching siblings decided by the same
// plain means), on random trees of map-like nesting and random selectors of
// every combinator, with :is(), :not() and :nth-child(of) of complex
// selectors.
TEST(SvgSelectors, SiblingsAndListsAgreeWithBacktrackingOnRandomTrees) {
    uint32_t state = 60311;
    auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    const char* types[] = {"g", "path", "circle"};
    const char* classes[] = {"a", "b", "c"};
    const char* combinators[] = {" ", " > ", " + ", " ~ "};
    auto elementAt = [](pugi::xml_node n) {
        return n && n.type() == pugi::node_element ? n : pugi::xml_node();
    };
    auto before = [](pugi::xml_node n) {
        for (n = n.previous_sibling(); n; n = n.previous_sibling())
            if (n.type() == pugi::node_element) return n;
        return pugi::xml_node();
    };
    std::function<bool(const css::Selector&, size_t, pugi::xml_node)> plainSelector;
    auto plainList = [&](const css::SelectorList& l, pugi::xml_node n) {
        for (const css::Selector& s : l)
            if (plainSelector(s, s.compounds.size() - 1, n)) return true;
        return false;
    };
    std::function<bool(const css::Compound&, pugi::xml_node)> plainCompound = [&](const css::Compound& c,
                                                                                  pugi::xml_node n) {
        if (!c.type.empty() && c.type != n.name()) return false;
        const std::set<std::string> have = svgtest::classesOf(n.attribute("class").value());
        for (const auto& k : c.classes)
            if (!have.count(k)) return false;
        for (const css::SelectorList& l : c.anyOf)
            if (!plainList(l, n)) return false;
        for (const css::SelectorList& l : c.noneOf)
            if (plainList(l, n)) return false;
        for (const css::PositionTest& t : c.positions) {
            if (!plainList(t.of, n)) return false;
            int64_t index = 1;
            for (pugi::xml_node s = before(n); s; s = before(s)) index += plainList(t.of, s);
            if (!(t.a == 0 ? index == t.b : (index - t.b) % t.a == 0 && (index - t.b) / t.a >= 0)) return false;
        }
        return true;
    };
    plainSelector = [&](const css::Selector& s, size_t i, pugi::xml_node n) {
        if (!n || !plainCompound(s.compounds[i], n)) return false;
        if (i == 0) return true;
        switch (s.combinators[i - 1]) {
            case '>': return plainSelector(s, i - 1, elementAt(n.parent()));
            case '+': return plainSelector(s, i - 1, before(n));
            case '~':
                for (pugi::xml_node b = before(n); b; b = before(b))
                    if (plainSelector(s, i - 1, b)) return true;
                return false;
            default:
                for (pugi::xml_node a = elementAt(n.parent()); a; a = elementAt(a.parent()))
                    if (plainSelector(s, i - 1, a)) return true;
                return false;
        }
    };
    std::function<std::string(int)> randomSelector = [&](int depth) {
        std::string text;
        const uint32_t parts = 1 + next(4);
        for (uint32_t p = 0; p < parts; ++p) {
            if (p) text += combinators[next(4)];
            std::string compound;
            if (next(2)) compound += types[next(3)];
            for (uint32_t c = next(3); c-- > 0;) compound += std::string(".") + classes[next(3)];
            if (depth < 2 && next(4) == 0) {
                const char* kinds[] = {":is(", ":not(", ":where("};
                compound += kinds[next(3)] + randomSelector(depth + 1) + ", " + randomSelector(depth + 1) + ")";
            }
            if (depth < 2 && next(6) == 0)
                compound += ":nth-child(" + std::to_string(static_cast<int>(next(5)) - 2) + "n+" + std::to_string(next(4)) +
                            " of " + randomSelector(depth + 1) + ")";
            text += compound.empty() ? "*" : compound;
        }
        return text;
    };
    size_t matchedSome = 0, sibling = 0;
    for (int round = 0; round < 40; ++round) {
        pugi::xml_document doc;
        std::vector<pugi::xml_node> nodes;
        pugi::xml_node root = doc.append_child("svg");
        nodes.push_back(root);
        for (int i = 0; i < 80; ++i) {
            pugi::xml_node parent = nodes[next(static_cast<uint32_t>(nodes.size()))];
            if (next(4) == 0) parent.append_child(pugi::node_comment).set_value("between");
            pugi::xml_node n = parent.append_child(types[next(3)]);
            std::string cls;
            for (const char* c : classes)
                if (next(3) == 0) cls += std::string(cls.empty() ? "" : " ") + c;
            if (!cls.empty()) n.append_attribute("class") = cls.c_str();
            nodes.push_back(n);
        }
        // One cache for the round: what it keeps of one selector must not
        // leak into another.
        css::ElementCache cache;
        for (int k = 0; k < 40; ++k) {
            const std::string text = randomSelector(0);
            css::Selector s;
            ASSERT_TRUE(css::parseSelector(text, s)) << text;
            sibling += s.siblings;
            for (const pugi::xml_node& n : nodes) {
                const bool expected = plainSelector(s, s.compounds.size() - 1, n);
                matchedSome += expected;
                ASSERT_EQ(css::matches(s, n, nullptr, &cache), expected) << text;
            }
        }
    }
    EXPECT_GT(matchedSome, 3000u);
    EXPECT_GT(sibling, 500u);
}

// Rules of sibling combinators and of places among matching siblings, on
// long runs of siblings, cost what the file holds (a plain bound: a few
// per byte of sheet and elements), at two sizes ten times apart, and give
// the cascade that counting gives.
TEST(SvgSelectors, SiblingRulesCostWhatTheFileHolds) {
    for (size_t n : {1'000u, 10'000u}) {
        const std::string sheetText =
            ".a ~ .b{stroke:blue} .a + .b{stroke-width:2} .x ~ .b{fill:red} :nth-child(odd of .b){opacity:.5}"
            " :is(.a ~ .b) ~ .c{fill:green} .c:not(.b ~ *){fill:gray}";
        css::StyleSheet sheet;
        sheet.add(sheetText);
        std::string body = "<g>";
        for (size_t i = 0; i < n; ++i) body += i == 3 ? "<path class=\"a\"/>" : i % 5 == 0 ? "<path class=\"c\"/>" : "<path class=\"b\"/>";
        body += "</g>";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(body.c_str()));
        size_t blue = 0, wide = 0, half = 0, green = 0, gray = 0, bs = 0;
        for (const pugi::xml_node& p : doc.child("g").children()) {
            css::Matched matched;
            sheet.match(p, matched);
            for (const css::Declaration* d : matched.normal) {
                ASSERT_NE(d->value, "red");
                blue += d->value == "blue";
                wide += d->value == "2";
                half += d->value == ".5";
                green += d->value == "green";
                gray += d->value == "gray";
            }
            bs += std::string(p.attribute("class").value()) == "b";
        }
        // Counted plainly: the b paths after the a (index 3), the one right
        // after it, every other b, the c paths after the first b past the a
        // (index 4), and the c paths before any b (index 0).
        size_t bAfter = 0, cAfter = 0;
        for (size_t i = 4; i < n; ++i) {
            bAfter += i % 5 != 0;
            cAfter += i % 5 == 0;
        }
        EXPECT_EQ(blue, bAfter);
        EXPECT_EQ(wide, 1u);
        EXPECT_EQ(half, (bs + 1) / 2);
        EXPECT_EQ(green, cAfter);
        EXPECT_EQ(gray, 1u);
        EXPECT_LE(sheet.tests(), 8 * (sheetText.size() + body.size())) << n;
    }
}

namespace {

// The plain method: every test tried on the value.
bool scanValueTests(const css::ValueTests& t, const std::string& id) {
    if (t.any || t.values.count(id)) return true;
    auto lowered = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    for (const css::ValueTests::Test& test : t.tests) {
        const std::string a = test.caseless ? lowered(id) : id, v = test.caseless ? lowered(test.value) : test.value;
        bool hit = false;
        switch (test.op) {
            case '=': hit = a == v; break;
            case '^': hit = !v.empty() && a.starts_with(v); break;
            case '$': hit = !v.empty() && a.ends_with(v); break;
            case '*': hit = !v.empty() && a.find(v) != std::string::npos; break;
            case '|': hit = a == v || (a.size() > v.size() && a.starts_with(v) && a[v.size()] == '-'); break;
            case '~':
                if (!v.empty() && v.find_first_of(" \t\n\r\f") == std::string::npos)
                    for (size_t p = 0; p <= a.size() && !hit;) {
                        size_t q = a.find_first_of(" \t\n\r\f", p);
                        if (q == std::string::npos) q = a.size();
                        hit = a.compare(p, q - p, v) == 0 && q - p == v.size();
                        p = q + 1;
                    }
                break;
        }
        if (hit) return true;
    }
    return false;
}

}  // namespace

// The indexed tests of ids against trying every test, on random sheets of
// tests of every kind (either case, empty values, words with spaces, values
// that are prefixes and suffixes of each other) and random values, also
// after tests were added to tests already asked.
TEST(SvgSelectors, IndexedValueTestsAgreeWithScanningThem) {
    uint64_t seed = 6060;
    auto next = [&](uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % n;
    };
    const std::string alphabet = "aAbB-1 ";
    auto randomText = [&](uint64_t longest) {
        std::string s;
        for (uint64_t k = next(longest + 1); k > 0; --k) s += alphabet[next(alphabet.size())];
        return s;
    };
    size_t met = 0, asked = 0;
    for (int round = 0; round < 300; ++round) {
        css::ValueTests tests;
        for (int grow = 0; grow < 3; ++grow) {
            for (uint64_t k = next(12); k > 0; --k) {
                if (next(4) == 0) {
                    tests.values.insert(randomText(4));
                } else {
                    const char ops[] = "=^$*|~";
                    tests.tests.push_back({ops[next(6)], randomText(4), next(2) == 0});
                }
            }
            for (int v = 0; v < 60; ++v) {
                const std::string id = randomText(7);
                const bool expected = scanValueTests(tests, id);
                met += expected;
                ++asked;
                ASSERT_EQ(tests.meets(id), expected) << '"' << id << '"' << " round " << round;
            }
        }
    }
    EXPECT_GT(met, asked / 5);
    EXPECT_LT(met, asked * 4 / 5);
}

// Ids that the rules of @media, @supports and sheets for another medium
// test are avoided by new ids, as those of applied rules are, though the
// rules are not applied; names likewise.
TEST(SvgSelectors, NewIdsAvoidTheTestsOfRulesThatAreNotApplied) {
    const std::string sheets =
        "<style>@media screen { #g1 path, #layer1 path { fill: #f00 } }"
        " @supports (display: grid) { @media (min-width: 10px) { [id^=path] { fill: #f00 } } }"
        " @layer base { #text1, [data-name=Steg] { fill: #f00 } }</style>"
        "<style media=\"print\">[id$=\"2\"] { fill: #f00 }</style>";
    auto doc = readOk(page(sheets + "<g inkscape:groupmode=\"layer\" inkscape:label=\"L\">"
                                    "<path d=\"M0 0 L10 0\" stroke=\"#00c\"/></g>"));
    ASSERT_TRUE(doc);
    doc->insertLayer(nullptr, kPlaceAboveAll, "Neu");
    Art* layer = doc->layers[0]->root.get();
    for (const char* name : {"Gruppe", "Weg", "Steg", "Brücke"}) {
        Art* group = doc->newArt(kGroupArt, kPlaceInsideOnTop, layer);
        group->name = std::string(name) + " Gruppe";
        Art* path = doc->newArt(kPathArt, kPlaceInsideOnTop, group);
        path->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
        path->name = name;
    }
    const std::string saved = writeSvgString(*doc);
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(saved.c_str())) << saved;
    size_t ids = 0;
    for (const pugi::xpath_node& n : xml.select_nodes("//*[@id]")) {
        const std::string id = n.node().attribute("id").value();
        ++ids;
        EXPECT_NE(id, "g1") << saved;
        EXPECT_NE(id, "layer1") << saved;
        EXPECT_NE(id, "text1") << saved;
        EXPECT_FALSE(id.starts_with("path")) << saved;
        EXPECT_FALSE(id.ends_with("2")) << saved;
    }
    EXPECT_GE(ids, 9u) << saved;  // the new layer, four groups and four paths
    EXPECT_EQ(xml.select_nodes("//*[@data-name='Steg']").size(), 0u) << saved;
}

// @namespace: prefixes and the default namespace, by url() and by string,
// only before the sheet's rules; each sheet declares its own; a prefix
// nobody declared drops the rule.
TEST(SvgSelectors, SheetsDeclareTheirNamespaces) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kSelectorMap));
    const pugi::xml_node m1 = doc.find_node([](const pugi::xml_node& n) { return std::string(n.attribute("id").value()) == "m1"; });
    const pugi::xml_node a2 = doc.find_node([](const pugi::xml_node& n) { return std::string(n.attribute("id").value()) == "a2"; });
    auto values = [](const css::StyleSheet& sheet, const pugi::xml_node& n) {
        css::Matched matched;
        sheet.match(n, matched);
        std::string out;
        for (const css::Declaration* d : matched.normal) out += (out.empty() ? "" : " ") + d->value;
        return out;
    };
    const struct {
        std::vector<const char*> sheets;
        const char* m1;
        const char* a2;
    } cases[] = {
        {{"@charset \"utf-8\"; @namespace m url(urn:map); m|node, path { fill: red }"}, "red", "red"},
        {{"@namespace m \"urn:map\"; @namespace s url('http://www.w3.org/2000/svg'); m|node { fill: red } s|path { fill: blue }"}, "red", "blue"},
        {{"@namespace url(urn:map); * { fill: red } *|path { fill: blue }"}, "red", "blue"},
        {{"path { fill: blue } @namespace m url(urn:map); m|node { fill: red }"}, "", "blue"},
        {{"@namespace m url(urn:map);", "m|node { fill: red }"}, "", ""},
        {{"@namespace m url(urn:map); m|node, q|path { fill: red } *|node { fill: green }"}, "green", ""},
        {{"@NAMESPACE m url(urn:other); m|node { fill: red }"}, "", ""},
    };
    for (const auto& c : cases) {
        css::StyleSheet sheet;
        std::string all;
        for (const char* s : c.sheets) {
            sheet.add(s);
            all += std::string(s) + " | ";
        }
        EXPECT_EQ(values(sheet, m1), c.m1) << all;
        EXPECT_EQ(values(sheet, a2), c.a2) << all;
    }
}
