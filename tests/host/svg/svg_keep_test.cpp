// Documents read from a file are written back over that file: page units,
// what nobody changed, the attributes the host does not own, clones, nested
// layers and ids stay; what the model changed comes back exactly.
#include "svg_test_util.hpp"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

using namespace svgtest;

namespace {

std::string corpus(const std::string& name) {
    std::ifstream in(std::string(CARTO_CORPUS_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Corner flags are not kept in a file (the reader recomputes them); edits in
// these tests leave them as they were.
void clearCorners(Document& doc) {
    doc.walkWithContent([](Art* a) {
        for (PathSegment& s : a->segments) s.corner = 0;
    });
}

void expectSameModel(Document& expected, Document& got) {
    clearCorners(expected);
    clearCorners(got);
    expectSameDocument(expected, got);
}

// Moves art with everything inside it, as the host's transform does (a
// symbol instance remembers how it moved).
void move(Art& art, float dx, float dy) { Document::transform(art, FloatMatrix{1, 0, 0, 1, dx, dy}); }

// Seeded choices for the random edits.
struct EditLcg {
    uint32_t state;
    uint32_t next() { return state = state * 1103515245u + 12345u; }
    bool chance(int percent) { return (next() >> 8) % 100 < static_cast<uint32_t>(percent); }
    float offset() { return static_cast<float>(static_cast<int>((next() >> 8) % 2001) - 1000) / 37.0f; }
};

}  // namespace

// Page size and the place of the user point (10, 20) for the ways a root
// can give its size: physical units scale user units through the viewBox
// (by default uniformly, centred); plain numbers, percentages or no size keep the
// host's own convention of one user unit to the point.
TEST(SvgKeep, PageUnits) {
    const double mm = 72 / 25.4;
    const struct {
        const char* root;
        double width, height;  // points
        double x, y;           // where (10, 20) lands, y up
    } cases[] = {
        {R"(width="210mm" height="297mm" viewBox="0 0 210 297")", 210 * mm, 297 * mm, 10 * mm, (297 - 20) * mm},
        {R"(width="21cm" height="29.7cm" viewBox="0 0 210 297")", 210 * mm, 297 * mm, 10 * mm, (297 - 20) * mm},
        {R"(width="8.5in" height="11in" viewBox="0 0 850 1100")", 612, 792, 7.2, 792 - 14.4},
        {R"(width="100pt" height="50pt" viewBox="0 0 200 100")", 100, 50, 5, 40},
        {R"(width="12pc" height="6pc" viewBox="0 0 144 72")", 144, 72, 10, 52},
        {R"(width="400px" height="200px" viewBox="0 0 400 200")", 300, 150, 7.5, 135},
        {R"(width="210mm" height="297mm")", 210 * mm, 297 * mm, 7.5, 297 * mm - 15},  // user units are pixels
        {R"(width="100mm" height="100mm" viewBox="0 0 200 100")", 100 * mm, 100 * mm, 10 * 0.5 * mm,
         100 * mm - (25 * mm + 20 * 0.5 * mm)},  // half a millimetre a unit, centred
        {R"(width="300" height="200")", 300, 200, 10, 180},
        {R"(width="100%" height="100%" viewBox="0 0 300 200")", 300, 200, 10, 180},
        {R"(width="300" height="200px")", 300, 200, 10, 180},
        {R"(viewBox="5 5 300 200")", 300, 200, 5, 185},
        {"", 612, 792, 10, 772},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        auto doc = readOk(page(R"(<path data-name="p" d="M10 20 L11 20"/>)", c.root));
        ASSERT_TRUE(doc);
        EXPECT_NEAR(doc->pageSize.x, c.width, 1e-3);
        EXPECT_NEAR(doc->pageSize.y, c.height, 1e-3);
        EXPECT_POINT_NEAR(byName(*doc, "p")->segments[0].anchor, c.x, c.y, 1e-3);
        // Written back with the root as read.
        std::string svg = writeSvgString(*doc);
        if (*c.root) {
            EXPECT_NE(svg.find(c.root), std::string::npos) << svg;
        }
    }
}

// Changed art is written in the document's own units and in its own
// coordinate system (the parent and the art keep their transforms), so that
// it reads back as the model held it, float for float.
TEST(SvgKeep, ChangedArtComesBackExactlyInTheFilesCoordinates) {
    const std::string root = R"(width="210mm" height="297mm" viewBox="0 0 210 297")";
    auto doc = readOk(page(R"~(
        <g id="gruppe" data-name="g" transform="translate(10,20) scale(2)" style="stroke:#f00;stroke-width:0.5">
          <path id="weg" data-name="weg" d="M 1,2 C 3,4 5,6 7,8" transform="rotate(30)"/>
          <path id="rand" data-name="rand" d="M 0,0 H 5" stroke-linecap="round"/>
          <text id="name" data-name="name" x="3" y="4" style="font-size:2px;font-family:Serif">Au</text>
        </g>
        <path id="aussen" data-name="aussen" d="m 20,20 h 10 v 10 z" fill="#0f0"/>)~", root));
    ASSERT_TRUE(doc);
    Art* weg = byName(*doc, "weg");
    move(*weg, 28.3464567f, -5);
    weg->segments[1].in.x += 1.25f;
    byName(*doc, "rand")->style.edit().stroke.width = 3;
    move(*byName(*doc, "name"), 1, 1);
    byName(*doc, "aussen")->segments[2].anchor.y -= 0.125f;
    const std::string svg = writeSvgString(*doc);
    // The root and the group as read; the changed art keeps its own
    // transform, its new path written in its own coordinates.
    EXPECT_NE(svg.find(root), std::string::npos) << svg;
    EXPECT_NE(svg.find(R"~(<g id="gruppe" data-name="g" transform="translate(10,20) scale(2)")~"), std::string::npos) << svg;
    EXPECT_NE(element(svg, "weg").find(R"~(transform="rotate(30)")~"), std::string::npos) << element(svg, "weg");
    EXPECT_NE(element(svg, "name").find("font-family:Serif"), std::string::npos) << element(svg, "name");
    EXPECT_NE(element(svg, "aussen").find(R"(fill="#0f0")"), std::string::npos) << "style kept when only the path changed";
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    expectSameModel(*doc, *back);
}

// Any edit the modules can make, at random over the corpus map: moved,
// restyled, renamed, selected, locked, hidden, deleted, duplicated and new
// art, dictionaries; the file read back holds exactly the edited model.
TEST(SvgKeep, RandomEditsComeBackExactly) {
    for (const char* name : {"a4-millimetres.svg", "a4-points.svg"}) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            auto doc = readOk(corpus(name));
            ASSERT_TRUE(doc);
            EditLcg rng{seed};
            std::vector<Art*> all = allArt(*doc);
            std::vector<Art*> gone, partly;
            for (Art* a : all) {
                if (std::find(gone.begin(), gone.end(), a) != gone.end()) continue;
                // A symbol instance has no style of its own: its content's is the symbol's.
                bool leaf = !a->isContainer() && !a->hidesContent();
                if (rng.chance(15)) move(*a, rng.offset(), rng.offset());
                if (a->parent && a->parent->type == kCompoundPathArt) {
                    // A member keeps only its path and selection (names and styles are the compound's).
                    if (rng.chance(15)) Document::setSelected(a, !(a->attrs & kArtSelected));
                    continue;
                }
                if (leaf && rng.chance(10)) a->style.edit().stroke.width = 0.25f * static_cast<float>(1 + rng.next() % 8);
                if (leaf && rng.chance(10)) {
                    a->style.edit().fillPaint = 1;
                    a->style.edit().fill.color = Color{};
                    a->style.edit().fill.color.kind = kProcessColor;
                    a->style.edit().fill.color.cmyk = {0.1f, 0.2f, 0.3f, 0.4f};
                }
                if (rng.chance(10)) a->opacity = 0.5f;
                if (a->text && rng.chance(20)) a->text->contents = rng.chance(50) ? "Neu" : "Zwei\rZeilen";
                if (a->type == kPathArt && a->segments.size() > 1 && rng.chance(10)) partly.push_back(a);
                if (rng.chance(10)) a->name = "neu " + std::to_string(rng.next() % 100);
                if (rng.chance(15)) Document::setSelected(a, !(a->attrs & kArtSelected));
                if (rng.chance(5)) a->attrs ^= kArtLocked;
                if (rng.chance(5)) a->attrs ^= kArtHidden;
                if (rng.chance(8)) {
                    if (!a->dictionary) a->dictionary = std::make_shared<Dictionary>();
                    a->dictionary->set("Zahl").type = kIntegerEntry;
                    a->dictionary->set("Zahl").integer = static_cast<int32_t>(rng.next() % 1000);
                }
                if (rng.chance(5) && a->parent) {
                    doc->duplicateArt(a, kPlaceAbove, a);
                } else if (rng.chance(5)) {
                    // Into another group or layer (a transformed one, too).
                    std::vector<Art*> into;
                    for (const auto& l : doc->layers) into.push_back(l->root.get());
                    for (Art* x : allArt(*doc))
                        if (x->type == kGroupArt) into.push_back(x);
                    doc->reorderArt(a, rng.chance(50) ? kPlaceInsideOnTop : kPlaceInsideOnBottom,
                                    into[rng.next() % into.size()]);
                } else if (rng.chance(6)) {
                    Document::walkLayer(*a->layer, [&](Art* x) {
                        for (Art* y = x; y; y = y->parent)
                            if (y == a) gone.push_back(x);
                    });
                    doc->disposeArt(a);
                }
            }
            // Partly selected last: that deselects the containers around (the file cannot say otherwise).
            for (Art* a : partly)
                if (std::find(gone.begin(), gone.end(), a) == gone.end())
                    a->setSegmentSelection(rng.next() % a->segments.size(), kSegmentAnchorSelected);
            for (int k = 0; k < 3; ++k) {
                Layer* layer = doc->layers[rng.next() % doc->layers.size()].get();
                Art* p = doc->newArt(kPathArt, kPlaceInsideOnTop, layer->root.get());
                ASSERT_TRUE(p);
                p->name = "neu";
                p->segments = {{{1, 2}, {1, 2}, {1, 2}, 1}, {{30.5f, 40.25f}, {30.5f, 40.25f}, {30.5f, 40.25f}, 1}};
            }
            if (rng.chance(50)) doc->layers.back()->root->opacity = 0.75f;
            if (rng.chance(50)) doc->currentLayer = doc->layers[rng.next() % doc->layers.size()].get();
            // The host never holds locked or hidden art selected.
            doc->normaliseSelection();
            auto back = reread(*doc);
            ASSERT_TRUE(back);
            expectSameModel(*doc, *back);
            // Ids stay unique.
            const std::string svg = writeSvgString(*doc);
            std::set<std::string> ids;
            for (size_t at = svg.find(" id=\""); at != std::string::npos; at = svg.find(" id=\"", at + 1)) {
                size_t start = at + 5;
                EXPECT_TRUE(ids.insert(svg.substr(start, svg.find('"', start) - start)).second)
                    << svg.substr(start, svg.find('"', start) - start);
            }
        }
    }
}

// A clone is written back as the <use> it was while it shows what the model
// holds; the original keeps its id. Once the clone or its original changed
// (or the original went), the clone is written as a group of what it shows.
TEST(SvgKeep, ClonesStayClonesWhileTheyShowTheSame) {
    const std::string body = R"~(<path id="haus" data-name="haus" d="M0 0 L4 0 L4 4 Z" fill="#00f"/>
        <use id="kopie" data-name="kopie" href="#haus" x="10" y="5" transform="translate(1,1)" gis:x="1" xmlns:gis="urn:gis"/>)~";
    enum Edit { None, Clone, Original, OriginalGone };
    for (Edit edit : {None, Clone, Original, OriginalGone}) {
        SCOPED_TRACE(edit);
        auto doc = readOk(page(body));
        ASSERT_TRUE(doc);
        // Top first: the clone, then the original.
        ASSERT_EQ(doc->layers[0]->root->children.size(), 2u);
        Art* kopie = doc->layers[0]->root->children[0].get();
        Art* haus = doc->layers[0]->root->children[1].get();
        EXPECT_EQ(kopie->name, "kopie");
        ASSERT_EQ(kopie->children.size(), 1u);
        EXPECT_EQ(haus->svgId, "haus");
        EXPECT_EQ(kopie->children[0]->svgId, "");
        if (edit == Clone) move(*kopie->children[0], 0, 2);
        if (edit == Original) move(*haus, 2, 0);
        if (edit == OriginalGone) doc->disposeArt(haus);
        const std::string svg = writeSvgString(*doc);
        const std::string clone = element(svg, "kopie");
        if (edit == None) {
            EXPECT_EQ(clone.rfind("<use", 0), 0u) << clone;
        } else {
            EXPECT_EQ(clone.rfind("<g", 0), 0u) << clone;
            EXPECT_EQ(clone.find("href"), std::string::npos) << clone;
            EXPECT_NE(clone.find(R"(gis:x="1")"), std::string::npos) << "its other attributes stay: " << clone;
        }
        EXPECT_EQ(element(svg, "haus").empty(), edit == OriginalGone);
        auto back = reread(*doc);
        ASSERT_TRUE(back);
        expectSameModel(*doc, *back);
    }
}

// Layers inside layers stay layers; so does their content, as read.
TEST(SvgKeep, NestedLayersStayLayers) {
    auto doc = readOk(page(R"(<g inkscape:groupmode="layer" inkscape:label="Wasser" id="w">
          <g inkscape:groupmode="layer" inkscape:label="Ufer" id="u"><path id="p" data-name="p" d="M0 0 L1 1"/></g>
        </g>)"));
    ASSERT_TRUE(doc);
    move(*byName(*doc, "p"), 1, 1);
    const std::string svg = writeSvgString(*doc);
    EXPECT_NE(svg.find(R"(<g inkscape:groupmode="layer" inkscape:label="Ufer" id="u">)"), std::string::npos) << svg;
    EXPECT_NE(svg.find(R"(<g inkscape:groupmode="layer" inkscape:label="Wasser" id="w">)"), std::string::npos) << svg;
}

// New art takes no id that the file uses anywhere, definitions included.
TEST(SvgKeep, NewArtGetsIdsTheFileDoesNotUse) {
    auto doc = readOk(page(R"(<defs><path id="path1" d="M0 0"/><g id="g1"/><path id="compound1" d="M0 0"/></defs>
        <g inkscape:groupmode="layer" id="layer1" inkscape:label="A"><path id="path2" d="M0 0 L1 1"/></g>)"));
    ASSERT_TRUE(doc);
    Art* g = doc->newArt(kGroupArt, kPlaceInsideOnTop, doc->layers[0]->root.get());
    doc->newArt(kPathArt, kPlaceInsideOnTop, g)->segments = {{{1, 1}, {1, 1}, {1, 1}, 1}};
    doc->insertLayer(nullptr, kPlaceAboveAll, "B");
    const std::string svg = writeSvgString(*doc);
    std::multiset<std::string> ids;
    for (size_t at = svg.find(" id=\""); at != std::string::npos; at = svg.find(" id=\"", at + 1)) {
        size_t start = at + 5;
        ids.insert(svg.substr(start, svg.find('"', start) - start));
    }
    for (const char* id : {"path1", "g1", "compound1", "layer1", "path2"}) EXPECT_EQ(ids.count(id), 1u) << id << svg;
    EXPECT_EQ(ids.size(), std::set<std::string>(ids.begin(), ids.end()).size()) << svg;
}

// Selection, lock, visibility and names are patched onto the element as
// read: its path data keeps its own form.
TEST(SvgKeep, AttributeChangesKeepTheElement) {
    auto doc = readOk(page(R"(<path id="p" inkscape:label="Weg" d="m 1,2 h 3 v 4" style="stroke:#000;fill:none"/>)"));
    ASSERT_TRUE(doc);
    Art* p = byName(*doc, "Weg");
    ASSERT_TRUE(p);
    Document::setSelected(p, true);
    p->attrs |= kArtLocked | kArtHidden;
    p->name = "Pfad";
    const std::string svg = writeSvgString(*doc);
    EXPECT_EQ(element(svg, "p"),
              R"(<path id="p" inkscape:label="Weg" d="m 1,2 h 3 v 4" style="stroke:#000;fill:none" data-name="Pfad")"
              R"( data-selected="true" sodipodi:insensitive="true" display="none"/>)");
    // Read again, the locked and hidden path is not selected.
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    doc->normaliseSelection();
    expectSameModel(*doc, *back);
}

// Top-level art outside any layer comes back where it was while its layer
// (the reader's "Layer 1") is as read; renamed, that layer becomes a layer
// of the file.
TEST(SvgKeep, LooseArtStaysLoose) {
    const std::string input = page(R"(<!-- lose --><path id="a" d="M0 0 L1 1"/><path id="b" d="M2 2 L3 3"/>)");
    auto doc = readOk(input);
    ASSERT_TRUE(doc);
    EXPECT_EQ(writeSvgString(*doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + input + "\n");
    doc->layers[0]->title = "Wege";
    const std::string svg = writeSvgString(*doc);
    EXPECT_NE(svg.find(R"(inkscape:label="Wege")"), std::string::npos) << svg;
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    expectSameModel(*doc, *back);
}

// Text outside text elements (nothing draws it) keeps its line feeds and
// tabs as they are: the indentation written next to it for a new layer or
// new art reads back as part of it, and the next save writes the same file.
TEST(SvgKeep, StrayTextBesideNewArtIsWrittenTheSameAgain) {
    struct Case {
        const char* body;
        bool addArt;  // a new path on top of the first layer
    };
    const Case cases[] = {
        {"hello", false},                                  // only text: the host adds a layer after it
        {"&#10;  x&#61;\"5\" d&#61;\"M1 2\"/&gt;&#10;", false},  // text that ends in a line feed
        {"a\tb&#13;<!-- c -->", false},
        {R"(<g inkscape:groupmode="layer" id="l1">text<path id="p" d="M0 0 L1 1"/>more</g>)", true},
        {R"(<g inkscape:groupmode="layer" id="l1">only text&#10;</g>)", true},
    };
    for (const Case& c : cases) {
        auto doc = readOk(page(c.body));
        ASSERT_TRUE(doc) << c.body;
        if (c.addArt)
            doc->newArt(kPathArt, kPlaceInsideOnTop, doc->layers[0]->root.get())->segments = {{{5, 5}, {5, 5}, {5, 5}, 1}};
        const std::string first = writeSvgString(*doc);
        auto back = readOk(first);
        ASSERT_TRUE(back) << first;
        EXPECT_EQ(writeSvgString(*back), first) << c.body;
        if (std::string(c.body).find("&#13;") != std::string::npos) {
            EXPECT_NE(first.find("a\tb&#13;"), std::string::npos) << "only the carriage return stays a reference: " << first;
        }
    }
}

// A layer's opacity is its root group's: read from the layer's <g> and
// written there when it is not 1; other layers get no attribute.
TEST(SvgKeep, LayerOpacity) {
    Document made;
    made.insertLayer(nullptr, kPlaceAboveAll, "Oben");
    made.insertLayer(nullptr, kPlaceAboveAll, "Ganz oben");
    made.layers[1]->root->opacity = 0.4f;
    std::string svg = writeSvgString(made);
    EXPECT_NE(svg.find(R"(inkscape:label="Oben" id="layer2" style="display:inline" opacity="0.4">)"), std::string::npos)
        << svg;
    size_t first = svg.find("opacity=");
    EXPECT_EQ(svg.find("opacity=", first + 1), std::string::npos) << "only that layer: " << svg;
    auto back = reread(made);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layers[0]->root->opacity, 1.0f);
    EXPECT_EQ(back->layers[1]->root->opacity, 0.4f);
    EXPECT_EQ(back->layers[2]->root->opacity, 1.0f);

    // Read from a file (attribute or style), changed, and written over the file.
    auto doc = readOk(page(R"(<g inkscape:groupmode="layer" inkscape:label="A" opacity="0.5"/>
        <g inkscape:groupmode="layer" inkscape:label="B" style="opacity:0.25;display:inline"/>
        <g inkscape:groupmode="layer" inkscape:label="C"/>)"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->layers.size(), 3u);
    EXPECT_EQ(doc->layerByTitle("A")->root->opacity, 0.5f);
    EXPECT_EQ(doc->layerByTitle("B")->root->opacity, 0.25f);
    EXPECT_EQ(doc->layerByTitle("C")->root->opacity, 1.0f);
    doc->layerByTitle("A")->root->opacity = 1;
    doc->layerByTitle("B")->root->opacity = 0.75f;
    svg = writeSvgString(*doc);
    EXPECT_NE(svg.find(R"(<g inkscape:groupmode="layer" inkscape:label="A"/>)"), std::string::npos) << svg;
    EXPECT_NE(svg.find(R"(<g inkscape:groupmode="layer" inkscape:label="B" style="display:inline" opacity="0.75"/>)"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find(R"(<g inkscape:groupmode="layer" inkscape:label="C"/>)"), std::string::npos) << svg;
}
