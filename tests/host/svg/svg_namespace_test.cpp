// SVG's elements and the host's metadata, layers, locks and references are
// found by their namespace, whatever prefix the file binds to it, and a
// saved file holds the host's metadata once.
#include "source.hpp"
#include "svg_test_util.hpp"
#include "tests/support/text.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace svgtest;

namespace {

constexpr const char* kCarto = "urn:x-carto-host:svg";
constexpr const char* kInkscape = "http://www.inkscape.org/namespaces/inkscape";
constexpr const char* kSodipodi = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
constexpr const char* kXlink = "http://www.w3.org/1999/xlink";

using testsupport::count;

std::string quoted(const char* uri) { return std::string("\"") + uri + "\""; }

// One file in several spellings: prefixes for the host's namespace (c),
// the layers' (i), the lock's (s) and references' (x), each declared on
// the root, or (declareOnUse) on the element that uses it.
struct Spelling {
    const char* name;
    std::string c, i, s, x;
    bool declareOnUse;
};

std::string file(const Spelling& sp) {
    auto decl = [](const std::string& prefix, const char* uri) { return " xmlns:" + prefix + "=" + quoted(uri); };
    const std::string root = sp.declareOnUse ? "" : decl(sp.c, kCarto) + decl(sp.i, kInkscape) + decl(sp.s, kSodipodi) + decl(sp.x, kXlink);
    auto local = [&](const std::string& prefix, const char* uri) { return sp.declareOnUse ? decl(prefix, uri) : ""; };
    const std::string c = sp.c + ":", i = sp.i + ":", s = sp.s + ":", x = sp.x + ":";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + root + " viewBox=\"0 0 200 100\">"
           "<metadata>"
           "<" + c + "dictionary" + local(sp.c, kCarto) + "><" + c + "entry key=\"K\" type=\"integer\" value=\"7\"/></" + c + "dictionary>"
           "<" + c + "swatch" + local(sp.c, kCarto) + " name=\"[None]\" color=\"none\"/>"
           "<" + c + "swatch" + local(sp.c, kCarto) + " name=\"Moor\" color=\"#336699\"/>"
           "</metadata>"
           "<" + s + "namedview" + local(sp.s, kSodipodi) + local(sp.i, kInkscape) + " " + i + "current-layer=\"lr\"/>"
           "<defs><linearGradient id=\"base\"><stop stop-color=\"#00ff00\"/></linearGradient>"
           "<linearGradient id=\"grad\"" + local(sp.x, kXlink) + " " + x + "href=\"#base\"/>"
           "<path id=\"shape\" d=\"M0 0 L10 0 L10 10 Z\"/></defs>"
           "<g id=\"lb\"" + local(sp.i, kInkscape) + local(sp.s, kSodipodi) + " " + i + "groupmode=\"layer\" " + i + "label=\"Bottom\" " + s + "insensitive=\"true\">"
           "<path d=\"M0 0 L5 5\" data-name=\"low\"/></g>"
           "<g id=\"lr\"" + local(sp.i, kInkscape) + " " + i + "groupmode=\"layer\" " + i + "label=\"Rivers\">"
           "<path d=\"M0 0 L5 5\" data-name=\"river\" fill=\"url(#grad)\"/>"
           "<path d=\"M1 1 L6 6\" data-name=\"locked\"" + local(sp.s, kSodipodi) + " " + s + "insensitive=\"true\"/>"
           "<use data-name=\"copy\"" + local(sp.x, kXlink) + " " + x + "href=\"#shape\" x=\"50\"/>"
           "<path d=\"M2 2 L7 7\" data-name=\"effected\"><metadata><" + c + "effect" + local(sp.c, kCarto) +
           " name=\"Zentrov\"><" + c + "entry key=\"n\" type=\"integer\" value=\"3\"/></" + c + "effect></metadata></path>"
           "</g></svg>";
}

const Spelling kSpellings[] = {
    {"usual prefixes", "carto", "inkscape", "sodipodi", "xlink", false},
    {"other prefixes on the root", "c", "ns1", "ns2", "ns3", false},
    {"other prefixes on the elements", "c", "ns1", "ns2", "ns3", true},
    {"the usual prefixes on the elements", "carto", "inkscape", "sodipodi", "xlink", true},
};

TEST(SvgNamespaces, TheHostsNamesAreFoundUnderAnyPrefix) {
    for (const Spelling& sp : kSpellings) {
        SCOPED_TRACE(sp.name);
        auto doc = readOk(file(sp));
        ASSERT_TRUE(doc);
        // Layers (bottom "Bottom", locked), the current layer the view names.
        ASSERT_EQ(doc->layers.size(), 2u);
        EXPECT_EQ(doc->layers[0]->title, "Rivers");
        EXPECT_EQ(doc->layers[1]->title, "Bottom");
        EXPECT_FALSE(doc->layers[1]->editable);
        EXPECT_TRUE(doc->layers[0]->editable);
        EXPECT_EQ(doc->currentLayer, doc->layers[0].get());
        // Swatches replace the defaults; the document dictionary.
        ASSERT_EQ(doc->swatches.size(), 2u);
        EXPECT_EQ(doc->swatches[1].name, "Moor");
        EXPECT_EQ(doc->swatches[1].color.kind, kRGBColor);
        EXPECT_NEAR(doc->swatches[1].color.rgb.blue, 0x99 / 255.0, 1e-6);
        ASSERT_EQ(doc->dictionary->entries.size(), 1u);
        EXPECT_EQ(doc->dictionary->entries[0].first, "K");
        // Art: the lock, a gradient through its reference, a clone, an effect.
        Art* locked = byName(*doc, "locked");
        ASSERT_TRUE(locked);
        EXPECT_TRUE(locked->attrs & kArtLocked);
        Art* river = byName(*doc, "river");
        ASSERT_TRUE(river);
        EXPECT_EQ(river->style->fill.color.kind, kHeldPaint);
        EXPECT_EQ(river->style->fill.color.rgb.green, 1.0f);
        Art* copy = byName(*doc, "copy");
        ASSERT_TRUE(copy);
        ASSERT_FALSE(copy->children.empty());
        EXPECT_POINT_NEAR(copy->children[0]->segments[0].anchor, 50, 100, 1e-4);
        Art* effected = byName(*doc, "effected");
        ASSERT_TRUE(effected);
        ASSERT_EQ(effected->effects().size(), 1u);
        EXPECT_EQ(effected->effects()[0].effectName, "Zentrov");
    }
}

// A usual prefix that the file binds to another namespace names nothing of
// the host's, wherever it is bound; one prefix bound to the host's
// namespace in one place and to another in the next is read place by place.
TEST(SvgNamespaces, APrefixMeansWhatItsScopeBindsItTo) {
    const std::string foreign = "http://example.com/other";
    auto doc = readOk(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:carto=\"" + foreign + "\" xmlns:inkscape=\"" + foreign +
        "\" viewBox=\"0 0 200 100\"><metadata><carto:swatch name=\"Foreign\" color=\"#ff0000\"/>"
        "<c:swatch xmlns:c=\"urn:x-carto-host:svg\" name=\"Ours\" color=\"#0000ff\"/>"
        "<c:swatch xmlns:c=\"" + foreign + "\" name=\"NotOurs\" color=\"#00ff00\"/>"
        "<swatch xmlns=\"urn:x-carto-host:svg\" name=\"Default\" color=\"#000080\"/></metadata>"
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"NotALayer\"><path d=\"M0 0 L1 1\"/></g>"
        "<g xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" inkscape:groupmode=\"layer\" "
        "inkscape:label=\"Layer\"><path d=\"M0 0 L1 1\"/></g></svg>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->swatches.size(), 2u);
    EXPECT_EQ(doc->swatches[0].name, "Ours");
    EXPECT_EQ(doc->swatches[1].name, "Default");  // the host's namespace as the default one
    std::vector<std::string> titles;
    for (const auto& l : doc->layers) titles.push_back(l->title);
    // The group that is no layer is loose art, in a layer of its own below.
    EXPECT_EQ(titles, (std::vector<std::string>{"Layer", "Layer 1"}));

    // Saved, the host's swatches go in with a prefix of their own, declared
    // on the root, and read again; the foreign elements stay as they were.
    doc->swatches.push_back(doc->swatches[0]);
    doc->swatches.back().name = "Added";
    const std::string saved = writeSvgString(*doc);
    EXPECT_NE(saved.find("xmlns:carto1=\"urn:x-carto-host:svg\""), std::string::npos) << saved;
    EXPECT_EQ(count(saved, "<carto:swatch name=\"Foreign\""), 1u) << saved;
    EXPECT_EQ(count(saved, "name=\"NotOurs\""), 1u) << saved;
    EXPECT_EQ(count(saved, "name=\"Ours\""), 1u) << saved;
    EXPECT_EQ(count(saved, "name=\"Default\""), 1u) << saved;
    auto back = readOk(saved);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->swatches.size(), 3u);
    EXPECT_EQ(back->swatches[0].name, "Ours");
    EXPECT_EQ(back->swatches[2].name, "Added");
}

// A file whose metadata and layers use other prefixes, changed and saved:
// the host's metadata stands in the file once (the elements as read give
// way to the new ones), a renamed or locked layer carries one label and one
// lock, and everything reads back.
TEST(SvgNamespaces, ASavedFileHoldsTheHostsMetadataOnce) {
    for (const Spelling& sp : kSpellings) {
        SCOPED_TRACE(sp.name);
        auto doc = readOk(file(sp));
        ASSERT_TRUE(doc);
        doc->swatches[1].name = "Wiese";
        doc->dictionary->entries[0].second.integer = 8;
        Art* effected = byName(*doc, "effected");
        ASSERT_TRUE(effected);
        (*effected->editEffects()[0].parameters).entries[0].second.integer = 5;
        doc->layers[0]->title = "Flüsse";
        doc->layers[0]->editable = false;
        // New art in the current layer.
        Art* added = doc->newArt(kPathArt, kPlaceInsideOnTop, doc->layers[0]->root.get());
        added->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
        added->name = "new";

        const std::string saved = writeSvgString(*doc);
        EXPECT_EQ(count(saved, ":swatch "), 2u) << saved;
        EXPECT_EQ(count(saved, ":dictionary>"), 2u) << saved;  // start and end tag
        EXPECT_EQ(count(saved, ":effect "), 1u) << saved;
        EXPECT_EQ(count(saved, "name=\"Moor\""), 0u) << saved;
        EXPECT_EQ(count(saved, ":label="), 2u) << saved;  // one per layer
        EXPECT_EQ(count(saved, ":insensitive="), 3u) << saved;  // two layers and the locked path

        auto back = readOk(saved);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->swatches.size(), 2u);
        EXPECT_EQ(back->swatches[1].name, "Wiese");
        ASSERT_EQ(back->dictionary->entries.size(), 1u);
        EXPECT_EQ(back->dictionary->entries[0].second.integer, 8);
        Art* e = byName(*back, "effected");
        ASSERT_TRUE(e);
        ASSERT_EQ(e->effects().size(), 1u);
        EXPECT_EQ(e->effects()[0].parameters->entries[0].second.integer, 5);
        ASSERT_EQ(back->layers.size(), 2u);
        EXPECT_EQ(back->layers[0]->title, "Flüsse");
        EXPECT_FALSE(back->layers[0]->editable);
        Art* n = byName(*back, "new");
        ASSERT_TRUE(n);
        EXPECT_EQ(n->layer, back->layers[0].get());
        // Saved again unchanged, the file stays as it is.
        EXPECT_EQ(writeSvgString(*back), saved);
    }
}

}  // namespace

// SVG's elements are art by their namespace, under any prefix or default
// that binds it; elements of another namespace are no art, whatever they
// are called, and come back as read.
TEST(SvgNamespaces, ElementsAreSvgByTheirNamespace) {
    const std::string svgNs = "http://www.w3.org/2000/svg";
    struct Case {
        const char* what;
        std::string body;                // inside a layer
        std::vector<std::string> names;  // the art read, in order
    };
    const Case cases[] = {
        {"a foreign island in the default namespace",
         "<g xmlns=\"urn:foreign\" data-name=\"island\"><path data-name=\"inner\" d=\"M0 0 L9 0 L5 8 Z\"/></g>"
         "<path data-name=\"plain\" d=\"M0 0 L1 1\"/>",
         {"plain"}},
        {"SVG under another prefix, declared on the element",
         "<s:path xmlns:s=\"" + svgNs + "\" data-name=\"s\" d=\"M0 0 L9 0 L5 8 Z\"/>", {"s"}},
        {"SVG as the default again inside a foreign island",
         "<f:g xmlns:f=\"urn:foreign\" xmlns=\"urn:foreign\"><g xmlns=\"" + svgNs +
             "\" data-name=\"g\"><path data-name=\"p\" d=\"M0 0 L1 1\"/></g></f:g>",
         {}},
        {"svg: bound to another namespace",
         "<svg:path xmlns:svg=\"urn:other\" data-name=\"other\" d=\"M0 0 L1 1\"/>"
         "<svg:path data-name=\"undeclared\" d=\"M0 0 L1 1\"/>",
         {"undeclared"}},
        {"a group of SVG under a prefix holding unprefixed foreign elements",
         "<s:g xmlns:s=\"" + svgNs + "\" xmlns=\"urn:foreign\" data-name=\"group\"><path data-name=\"no\" d=\"M0 0 L1 1\"/>"
         "<s:path data-name=\"yes\" d=\"M0 0 L1 1\"/></s:g>",
         {"group", "yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = page("<g inkscape:groupmode=\"layer\" inkscape:label=\"L\">" + c.body + "</g>");
        auto doc = readOk(text);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->layers.size(), 1u);
        std::vector<std::string> names;
        doc->walk([&](Art* a) {
            if (a->parent) names.push_back(a->name);
        });
        EXPECT_EQ(names, c.names);
        // A change beside the foreign elements leaves them as they were.
        Art* added = doc->newArt(kPathArt, kPlaceInsideOnTop, doc->layers[0]->root.get());
        added->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
        const std::string saved = writeSvgString(*doc);
        EXPECT_NE(saved.find(c.body), std::string::npos) << saved;
    }

    // A root under a prefix: the host's new elements take it.
    auto doc = readOk("<s:svg xmlns:s=\"" + svgNs + "\" viewBox=\"0 0 200 100\"><s:path data-name=\"p\" d=\"M0 0 L1 1\"/></s:svg>");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(byName(*doc, "p"));
    Art* added = doc->newArt(kPathArt, kPlaceInsideOnTop, doc->layers[0]->root.get());
    added->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
    added->name = "new";
    const std::string saved = writeSvgString(*doc);
    EXPECT_NE(saved.find("<s:path"), std::string::npos) << saved;
    auto back = readOk(saved);
    ASSERT_TRUE(back);
    EXPECT_TRUE(byName(*back, "new")) << saved;
    // A root of another namespace is no SVG document.
    std::string error;
    EXPECT_FALSE(readSvgString("<svg xmlns=\"urn:other\"><path d=\"M0 0 L1 1\"/></svg>", error));
    EXPECT_NE(error.find("not an SVG document"), std::string::npos) << error;
}

// The namespaces of names, resolved in one pass, against a plain walk from
// each element through its ancestors' declarations (what a prefix means
// where it stands), on random files that bind prefixes and the default
// namespace again and again, use prefixes out of their scope and leave some
// undeclared.
TEST(SvgNamespaces, ResolutionAgreesWithAWalkThroughTheScope) {
    const char* const uris[] = {"http://www.w3.org/2000/svg", "urn:a", "urn:b", kInkscape, kCarto, ""};
    const char* const prefixes[] = {"", "a", "b", "svg", "inkscape", "carto", "c"};  // "c" is never declared
    uint64_t state = 46081u;
    auto next = [&state](uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % n;
    };
    auto declarations = [&](int count, bool root) {
        std::string out;
        std::vector<std::string> used;
        for (int i = 0; i < count; ++i) {
            const std::string p = prefixes[root ? 1 + next(5) : next(6)];
            if (std::find(used.begin(), used.end(), p) != used.end()) continue;
            used.push_back(p);
            out += " xmlns" + (p.empty() ? "" : ":" + p) + "=\"" + uris[next(p.empty() ? 6 : 5)] + "\"";
        }
        return out;
    };
    auto qualified = [&](const char* local) {
        const std::string p = prefixes[next(7)];
        return p.empty() ? std::string(local) : p + ":" + local;
    };
    std::function<std::string(int)> element = [&](int depth) {
        const char* const locals[] = {"g", "path", "desc"};
        const std::string name = qualified(locals[next(3)]);
        std::string out = "<" + name + (next(3) == 0 ? declarations(1 + static_cast<int>(next(2)), false) : "");
        for (const char* attribute : {"k", "label", "title"})
            if (next(2)) out += " " + qualified(attribute) + "=\"v\"";
        out += " d=\"M0 0 L1 1\">";
        const uint32_t children = depth < 6 ? next(4) : 0;
        for (uint32_t i = 0; i < children; ++i) out += element(depth + 1);
        return out + "</" + name + ">";
    };
    // The oracle: the nearest declaration of the prefix, else what an
    // undeclared prefix means.
    auto meaning = [](pugi::xml_node n, const std::string& prefix) {
        const std::string declaration = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
        for (; n && n.type() == pugi::node_element; n = n.parent())
            if (const pugi::xml_attribute a = n.attribute(declaration.c_str())) return host::namespaceOf(a.value());
        if (prefix.empty() || prefix == "svg") return host::Namespace::Svg;
        if (prefix == "xml") return host::Namespace::Xml;
        if (prefix == "inkscape") return host::Namespace::Inkscape;
        if (prefix == "carto") return host::Namespace::Carto;
        return host::Namespace::None;
    };
    auto split = [](std::string_view name) {
        const size_t colon = name.find(':');
        return colon == std::string_view::npos ? std::pair<std::string, std::string>{"", std::string(name)}
                                               : std::pair<std::string, std::string>{std::string(name.substr(0, colon)),
                                                                                     std::string(name.substr(colon + 1))};
    };
    size_t foreign = 0, svg = 0;
    for (int round = 0; round < 200; ++round) {
        std::string body;
        for (int i = 0; i < 4; ++i) body += element(1);
        const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"" + declarations(3, true) + ">" + body + "</svg>";
        SCOPED_TRACE(text);
        auto doc = readOk(text);
        ASSERT_TRUE(doc);
        const auto* src = dynamic_cast<const host::SvgSource*>(doc->source.get());
        ASSERT_TRUE(src);
        const host::Namespaces& ns = src->namespaces;
        std::function<void(const pugi::xml_node&)> check = [&](const pugi::xml_node& n) {
            const auto [prefix, local] = split(n.name());
            const host::Namespace expected = meaning(n, prefix);
            ASSERT_EQ(ns.ofElement(n), expected) << n.name();
            ASSERT_EQ(ns.svgName(n), expected == host::Namespace::Svg ? local : std::string()) << n.name();
            (expected == host::Namespace::Svg ? svg : foreign) += 1;
            for (const pugi::xml_attribute& a : n.attributes()) {
                const auto [ap, al] = split(a.name());
                if (ap.empty() || ap == "xmlns") continue;
                ASSERT_EQ(ns.ofAttribute(a), meaning(n, ap)) << n.name() << " " << a.name();
            }
            for (const pugi::xml_node& c : n.children())
                if (c.type() == pugi::node_element) check(c);
        };
        check(src->xml.document_element());
    }
    // Both kinds came up often.
    EXPECT_GT(svg, 1000u);
    EXPECT_GT(foreign, 1000u);
}

// New art where a layer or group binds the root's prefix, or the default
// namespace, to another namespace: a group holding a path, a text of two
// lines (its lines are elements of their own) and art with a dictionary
// (its <metadata>) are SVG where they stand, so that the host reads them
// back whole; what the file held comes back as read.
TEST(SvgNamespaces, NewArtIsSvgWhereTheRootsPrefixIsBoundAgain) {
    const std::string svgNs = "http://www.w3.org/2000/svg";
    struct Case {
        const char* what;
        std::string root, rootEnd, body;  // body: one layer, the art goes into the innermost group
    };
    const Case cases[] = {
        {"svg: bound again on the layer", "<svg:svg xmlns:svg=\"" + svgNs + "\"", "</svg:svg>",
         "<x:g xmlns:x=\"" + svgNs + "\" xmlns:svg=\"urn:other\" inkscape:groupmode=\"layer\" inkscape:label=\"L\">"
         "<svg:path d=\"M0 0 L1 1\"/></x:g>"},
        {"the prefix of the layer bound again on a group in it", "<svg:svg xmlns:svg=\"" + svgNs + "\"", "</svg:svg>",
         "<x:g xmlns:x=\"" + svgNs + "\" xmlns:svg=\"urn:other\" inkscape:groupmode=\"layer\" inkscape:label=\"L\">"
         "<y:g xmlns:y=\"" + svgNs + "\" xmlns:x=\"urn:third\" data-name=\"inner\"><x:path d=\"M0 0 L1 1\"/></y:g></x:g>"},
        {"the default namespace bound again on the layer", "<svg xmlns=\"" + svgNs + "\" xmlns:s=\"" + svgNs + "\"",
         "</svg>",
         "<s:g xmlns=\"urn:foreign-tool\" inkscape:groupmode=\"layer\" inkscape:label=\"L\"><path d=\"M0 0 L1 1\"/></s:g>"},
        {"the default namespace bound again, the group's prefix declared on it",
         "<svg xmlns=\"" + svgNs + "\"", "</svg>",
         "<g inkscape:groupmode=\"layer\" inkscape:label=\"L\"><t:g xmlns:t=\"" + svgNs +
             "\" xmlns=\"urn:foreign-tool\" data-name=\"inner\"><path d=\"M0 0 L1 1\"/></t:g></g>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.root + " xmlns:inkscape=\"" + kInkscape + "\" viewBox=\"0 0 200 100\">" + c.body +
                                 c.rootEnd;
        auto doc = readOk(text);
        ASSERT_TRUE(doc);
        Art* where = doc->layers[0]->root.get();
        if (Art* inner = byName(*doc, "inner")) where = inner;
        Art* group = doc->newArt(kGroupArt, kPlaceInsideOnTop, where);
        group->name = "new group";
        Art* member = doc->newArt(kPathArt, kPlaceInsideOnTop, group);
        member->name = "member";
        member->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
        Art* lines = doc->newArt(kTextFrameArt, kPlaceInsideOnTop, where);
        lines->name = "lines";
        TextData td;
        td.anchor = {20, 20};
        td.fontSize = 9;
        td.contents = "one\rtwo";
        lines->text = td;
        Art* entries = doc->newArt(kPathArt, kPlaceInsideOnTop, where);
        entries->name = "entries";
        entries->segments = {PathSegment{{2, 2}, {2, 2}, {2, 2}, 0}, PathSegment{{8, 8}, {8, 8}, {8, 8}, 0}};
        entries->dictionary = std::make_shared<Dictionary>();
        entries->dictionary->set("Einwohner") = {kIntegerEntry, 4711, 0, {}};
        const std::string saved = writeSvgString(*doc);
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_string(saved.c_str())) << saved;
        EXPECT_NE(saved.find(c.body.substr(0, c.body.find('>') + 1)), std::string::npos) << saved;
        auto back = readOk(saved);
        ASSERT_TRUE(back);
        for (const char* name : {"new group", "member", "lines", "entries"})
            EXPECT_TRUE(byName(*back, name)) << name << "\n" << saved;
        if (Art* t = byName(*back, "lines"); t && t->text) {
            EXPECT_EQ(t->text->contents, "one\rtwo") << saved;
        }
        if (Art* e = byName(*back, "entries"); e && e->dictionary) {
            const auto* entry = e->dictionary->find("Einwohner");
            EXPECT_TRUE(entry && entry->integer == 4711) << saved;
        } else {
            ADD_FAILURE() << "no dictionary\n" << saved;
        }
    }
}
