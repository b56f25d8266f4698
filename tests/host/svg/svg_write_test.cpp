// Writing SVG and reading it back: the model survives save and reopen,
// floats come back bit for bit, ids are unique, files are replaced safely.
#include "svg_test_util.hpp"

#include "css.hpp"
#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace svgtest;
namespace css = host::svg::css;
namespace fs = std::filesystem;

namespace {

PathSegment corner(float x, float y) { return {{x, y}, {x, y}, {x, y}, 1}; }
PathSegment smooth(float x, float y, float dx, float dy) { return {{x, y}, {x - dx, y - dy}, {x + dx, y + dy}, 0}; }
PathSegment handles(float x, float y, FloatPoint in, FloatPoint out) { return {{x, y}, in, out, 1}; }

Color process(float c, float m, float y, float k) {
    Color col{};
    col.kind = kProcessColor;
    col.cmyk = {c, m, y, k};
    return col;
}
Color spot(const char* name, float tint, CMYKColor cmyk) {
    Color col{};
    col.kind = kSpotColor;
    std::snprintf(col.spotName, sizeof col.spotName, "%s", name);
    col.tint = tint;
    col.cmyk = cmyk;
    return col;
}
Color gray(float g) {
    Color col{};
    col.kind = kGrayColor;
    col.gray = g;
    return col;
}
Color rgb(float r, float g, float b) {
    Color col{};
    col.kind = kRGBColor;
    col.rgb = {r, g, b};
    return col;
}

PathStyle filled(Color fill) {
    PathStyle s{};
    s.fillPaint = 1;
    s.fill.color = fill;
    s.stroke.width = 1;
    s.stroke.miterLimit = 4;
    return s;
}

Art* path(Document& doc, Art* parent, const std::string& name, std::vector<PathSegment> segs, bool closed,
          int16_t type = kPathArt) {
    Art* a = doc.appendChild(parent, type);
    a->name = name;
    a->segments = std::move(segs);
    a->closed = closed;
    return a;
}

Art* text(Document& doc, Art* parent, const std::string& name, FloatPoint anchor, const std::string& contents) {
    Art* a = doc.appendChild(parent, kTextFrameArt);
    a->name = name;
    TextData td;
    td.anchor = anchor;
    td.fontSize = 9.5f;
    td.contents = contents;
    a->text = td;
    a->style = filled(rgb(0, 0, 0));
    return a;
}

// A document that uses every feature the SVG keeps.
std::unique_ptr<Document> richDocument() {
    auto doc = std::make_unique<Document>();
    doc->pageSize = {595.2756f, 841.8898f};
    doc->rulerOrigin = {10.5f, -3.0f};
    Layer* basis = doc->layers[0].get();
    basis->title = "Basis";
    basis->editable = false;
    Layer* wasser = doc->insertLayer(basis, kPlaceAbove, "Gewässer");
    wasser->visible = false;
    // The current layer is neither the top one nor hidden or locked.
    Layer* wege = doc->insertLayer(wasser, kPlaceAbove, "Wege");
    Layer* gem = doc->insertLayer(wege, kPlaceAbove, "Gemeinden & \"Co\" <1>");
    doc->currentLayer = wege;

    // Gemeinden: a selected group with a deselected member, a compound path
    // with one member off, a single-member compound, texts.
    Art* kreis = doc->appendChild(gem->root.get(), kGroupArt);
    kreis->name = "Kreis Nord";
    kreis->opacity = 0.75f;
    Art* linden = path(*doc, kreis, "Lindenau",
                       {corner(100.125f, 700.5f), smooth(200.25f, 710, 30.5f, 0.1f),
                        handles(210, 600, {230, 650}, {210, 600}), corner(90, 610.75f)},
                       true);
    PathStyle st = filled(process(0.123456789f, 0.5f, 1.0f / 3, 0));
    st.strokePaint = 1;
    st.stroke.color = rgb(0.3f, 0.6f, 1.0f / 7);
    st.stroke.width = 0.75f;
    st.stroke.dash.length = 3;
    st.stroke.dash.array[0] = 3;
    st.stroke.dash.array[1] = 1.5f;
    st.stroke.dash.array[2] = 0.25f;
    st.stroke.dash.offset = 0.5f;
    st.stroke.cap = kRoundCap;
    st.stroke.join = kBevelJoin;
    st.stroke.miterLimit = 10;
    st.fill.overprint = 1;
    st.clip = 1;
    linden->style = st;
    linden->opacity = 0.37f;
    linden->dictionary = std::make_shared<Dictionary>();
    linden->dictionary->set("Einwohner") = {kIntegerEntry, 4711, 0, {}};
    linden->dictionary->set("Fl\xE4" "che") = {kRealEntry, 0, 12.345678f, {}};
    linden->editEffects().push_back({"Ravisk", std::make_shared<Dictionary>()});
    linden->effects()[0].parameters->set("distanz") = {kRealEntry, 0, 0.2f, {}};
    linden->effects()[0].parameters->set("winkel_ja") = {kBooleanEntry, 1, 0, {}};
    linden->editEffects().push_back({"Zentrov", std::make_shared<Dictionary>()});
    Art* birk = path(*doc, kreis, "Birkhain", {corner(1, 2), corner(3, 4), corner(5, 1)}, true);
    birk->style = filled(rgb(1, 0.5019608f, 0));
    Art* see = doc->appendChild(kreis, kCompoundPathArt);
    see->name = "Seewalde";
    PathStyle seeStyle = filled(spot("HKS 41 \xFC", 0.35f, {1, 0.5f, 0, 0.1f}));
    seeStyle.evenOdd = 1;
    seeStyle.strokePaint = 1;
    seeStyle.stroke.color = gray(0.8f);
    see->style = seeStyle;
    for (int i = 0; i < 3; ++i) {
        float o = 10.0f * i;
        Art* m = path(*doc, see, "", {corner(o, o), corner(o + 50, o), corner(o + 50, o + 40)}, true);
        m->style = seeStyle;
    }
    Document::setSelected(kreis, true);
    birk->attrs &= ~kArtSelected;
    see->children[1]->attrs &= ~kArtSelected;
    Art* insel = doc->appendChild(gem->root.get(), kCompoundPathArt);
    insel->name = "Insel";
    insel->style = filled(gray(0.25f));
    // An open member whose outer handles are off their anchors.
    path(*doc, insel, "", {handles(300, 300, {295, 305}, {300, 300}), corner(310, 300), handles(305, 310, {305, 310}, {300, 315})},
         false)->style = insel->style;
    text(*doc, gem->root.get(), "Beschriftung", {100.25f, 700.125f}, "Zeile 1\rZeile 2\r\r  Ende ");
    Art* senk = text(*doc, gem->root.get(), "Senkrecht", {50, 60}, "Fluss\t\"\xC3\x84\" <&>\n");
    senk->text->orientation = kVerticalText;
    Art* inPath = text(*doc, gem->root.get(), "Im Pfad", {0, 0}, "");
    inPath->text->inPath = true;
    inPath->segments = {corner(0, 0), corner(100, 0), corner(100, 50)};
    inPath->closed = true;

    // Gewässer (hidden layer): open curves, single points, closed edge cases.
    Art* bach = path(*doc, wasser->root.get(), "Mühlbach",
                     {handles(10, 10, {10, 10}, {20, 30}), smooth(50, 40, 10, -5), corner(90, 20)}, false);
    bach->style.edit().strokePaint = 1;
    bach->style.edit().stroke.color = gray(0.6f);
    bach->style.edit().stroke.width = 2;
    bach->attrs = kArtLocked;
    path(*doc, wasser->root.get(), "Quelle", {corner(12.5f, 13)}, false);
    path(*doc, wasser->root.get(), "Punkt", {handles(5, 5, {4, 6}, {6, 6})}, true);
    path(*doc, wasser->root.get(), "Ring", {corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10), corner(0, 0)},
         true);
    path(*doc, wasser->root.get(), "Bogen zu",
         {handles(0, 0, {-5, 5}, {0, 0}), corner(10, 0), handles(0, 0, {0, 0}, {5, -5})}, true);
    path(*doc, wasser->root.get(), "leer", {}, false);
    path(*doc, wasser->root.get(), "versteckt", {corner(1, 1), corner(2, 2)}, false)->attrs = kArtHidden;
    // Some anchors and a handle selected, as a tool leaves them (on a layer
    // whose art can be selected).
    Art* teil = path(*doc, gem->root.get(), "Teilauswahl", {corner(0, 0), corner(5, 0), corner(5, 5)}, false);
    teil->setSegmentSelection(1, kSegmentAnchorSelected);
    teil->setSegmentSelection(2, kSegmentInSelected);

    // Basis (locked layer): the kinds the modules only count.
    path(*doc, basis->root.get(), "fremd", {corner(1, 1), corner(2, 3)}, false, kForeignPathArt);
    path(*doc, basis->root.get(), "Bild", {corner(0, 0), corner(4, 0), corner(4, 3), corner(0, 3)}, true, kRasterArt);
    Art* sym = doc->appendChild(basis->root.get(), kSymbolArt);
    sym->name = "Kirche";
    path(*doc, sym, "Turm", {corner(1, 1), corner(1, 5)}, false);

    // The document dictionary: a message log and typed values.
    Dictionary& d = *doc->dictionary;
    d.set("ActuellMessages") = {kIntegerEntry, 0, 0, {}};
    d.set("PlugInMessage00") = {kStringEntry, 0, 0, "Fl\xE4" "chenberechnung"};
    d.set("PlugInMessageN0") = {kStringEntry, 0, 0, "2"};
    d.set("PlugInMessage10") = {kStringEntry, 0, 0, "\x80 \x81 \\x41 \\ \t\n\r\x01 <\"&'> Ende"};
    d.set("PlugInMessage20") = {kStringEntry, 0, 0, ""};
    d.set("VRO_Kartenmassstab") = {kRealEntry, 0, 0.1f, {}};
    d.set("VRO_Negativ") = {kIntegerEntry, -2147483647 - 1, 0, {}};
    d.set("An") = {kBooleanEntry, 1, 0, {}};
    doc->swatches.push_back({"Wald", process(0.6f, 0, 1, 0.2f)});
    doc->swatches.push_back({"Wasser", spot("Blau", 1, {1, 0.2f, 0, 0})});
    doc->swatches.push_back({"Weiß", gray(0)});
    return doc;
}

// Every id="..." of a written document.
std::vector<std::string> ids(const std::string& svg) {
    std::vector<std::string> out;
    for (size_t at = svg.find(" id=\""); at != std::string::npos; at = svg.find(" id=\"", at + 1)) {
        size_t start = at + 5;
        out.push_back(svg.substr(start, svg.find('"', start) - start));
    }
    return out;
}

// Linear congruential generator, for reproducible values.
struct Lcg {
    uint32_t state = 12345;
    uint32_t next() { return state = state * 1103515245u + 12345u; }
    float uniform() { return static_cast<float>(next() >> 8) / static_cast<float>(1u << 24); }
};

}  // namespace

TEST(SvgWrite, ReadingBackGivesTheSameModel) {
    auto doc = richDocument();
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    expectSameDocument(*doc, *back);
}

TEST(SvgWrite, SavingAgainGivesTheSameFile) {
    auto doc = richDocument();
    std::string once = writeSvgString(*doc);
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(writeSvgString(*back), once);
}

// Per-segment selection is written only for partly selected paths and read
// back onto the same segments; unusable entries of the list are ignored.
TEST(SvgWrite, PartlySelectedPathsKeepTheirSegmentStates) {
    auto doc = richDocument();
    const std::string svg = writeSvgString(*doc);
    EXPECT_NE(svg.find("data-selected-anchors=\"0 1 2\""), std::string::npos);
    EXPECT_EQ(svg.find("data-selected-anchors", svg.find("data-selected-anchors") + 1), std::string::npos)
        << "only the partly selected path carries the list";

    const struct {
        const char* list;
        std::vector<int> expected;  // per segment; wholly or not selected paths keep no list
        bool selected;
    } cases[] = {
        {"0 1 4", {0, 1, 4}, true},
        {"1 1 1", {}, true},
        {"0 0 0", {}, false},
        {"9 -1 1.5 3", {}, false},  // no entry is a state of a segment of the path
        {"3", {3, 0, 0}, true},
        {"x y", {}, false},
    };
    for (const auto& tc : cases) {
        auto back = readOk(page(std::string("<path data-name=\"p\" d=\"M0 0 L1 0 L2 0\" data-selected-anchors=\"") +
                                tc.list + "\"/>"));
        Art* p = byName(*back, "p");
        ASSERT_NE(p, nullptr) << tc.list;
        std::vector<int> got(p->segmentSelection().begin(), p->segmentSelection().end());
        EXPECT_EQ(got, tc.expected) << tc.list;
        EXPECT_EQ((p->attrs & kArtSelected) != 0, tc.selected) << tc.list;
    }
}

TEST(SvgWrite, OutputIsPlainSvg) {
    auto doc = richDocument();
    std::string svg = writeSvgString(*doc);
    // Bottom layer first, Inkscape layer attributes, page in points.
    EXPECT_LT(svg.find("inkscape:label=\"Basis\""), svg.find("inkscape:label=\"Gew\xC3\xA4sser\""));
    EXPECT_NE(svg.find("inkscape:label=\"Gemeinden &amp; &quot;Co&quot; &lt;1&gt;\""), std::string::npos);
    EXPECT_NE(svg.find("width=\"595.2756pt\" height=\"841.8898pt\" viewBox=\"0 0 595.2756 841.8898\""),
              std::string::npos);
    EXPECT_NE(svg.find("sodipodi:insensitive=\"true\""), std::string::npos);
    EXPECT_NE(svg.find("style=\"display:none\""), std::string::npos);
    EXPECT_NE(svg.find("data-fill-cmyk=\"0.12345679,0.5,0.33333334,0\""), std::string::npos);
    EXPECT_NE(svg.find("data-fill-spot=\"HKS 41 \xC3\xBC\""), std::string::npos);  // 8-bit name as UTF-8
    EXPECT_NE(svg.find("value=\"Fl\xC3\xA4" "chenberechnung\""), std::string::npos);
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    EXPECT_EQ(svg.find('\x80'), std::string::npos);

    // Absolute commands: L for straight segments, C for curves, Z when closed;
    // lines of text as tspans, without white space of their own.
    Document small;
    small.pageSize = {200, 100};
    Art* root = small.layers[0]->root.get();
    path(small, root, "p", {corner(1, 2), handles(3, 4, {3, 4}, {5, 6}), handles(7, 8, {9, 10}, {7, 8})}, true);
    text(small, root, "t", {10, 20.5f}, "A\rB");
    svg = writeSvgString(small);
    EXPECT_NE(svg.find(" d=\"M1,98 L3,96 C5,94 9,90 7,92 Z\""), std::string::npos) << svg;
    EXPECT_NE(svg.find(">A</tspan><tspan x=\"10\" dy=\"11.4\">B</tspan></text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<tspan x=\"10\" y=\"79.5\">A"), std::string::npos) << svg;
}

TEST(SvgWrite, FloatsComeBackBitForBit) {
    Lcg rng;
    for (float height : {841.8898f, 100.0f, 3.0e6f, 0.75f}) {
        Document doc;
        doc.pageSize = {595.0f, height};
        std::vector<PathSegment> segs;
        auto value = [&](bool flipped) {
            // Magnitudes from 1e-5 to 1e6, both signs, and some exact zeros;
            // y values within what the flip can tell apart (see below).
            uint32_t pick = rng.next() >> 28;
            if (pick == 0) return 0.0f;
            float v = std::pow(10.0f, -5 + 11 * rng.uniform()) * (1 + rng.uniform());
            if (flipped && v < height * 1e-8f) v = 0;
            return (rng.next() & 0x10000) ? -v : v;
        };
        for (int i = 0; i < 5000; ++i) {
            FloatPoint a{value(false), value(true)}, in{value(false), value(true)}, out{value(false), value(true)};
            segs.push_back({a, in, out, 1});
        }
        segs.push_back({{1e-20f, height}, {height, 0}, {height * 0.999f, height * 1.001f}, 1});
        Art* p = doc.appendChild(doc.layers[0]->root.get(), kPathArt);
        p->segments = segs;
        auto back = reread(doc);
        ASSERT_TRUE(back);
        const auto& got = back->layers[0]->root->children[0]->segments;
        ASSERT_EQ(got.size(), segs.size());
        size_t wrong = 0;
        for (size_t i = 0; i < segs.size(); ++i) {
            for (auto [x, y] : {std::pair{segs[i].anchor, got[i].anchor}, std::pair{segs[i].in, got[i].in},
                                std::pair{segs[i].out, got[i].out}})
                wrong += !sameBits(x.x, y.x) || !sameBits(x.y, y.y);
        }
        EXPECT_EQ(wrong, 0u) << "page height " << height;
        EXPECT_EQ(back->pageSize.y, height);
    }
    // Values nearer to 0 than the flip can tell apart come back within 1e-12.
    Document doc;
    Art* p = doc.appendChild(doc.layers[0]->root.get(), kPathArt);
    p->segments = {corner(0, 1e-20f), corner(1, -3e-15f)};
    auto back = reread(doc);
    const auto& got = back->layers[0]->root->children[0]->segments;
    EXPECT_NEAR(got[0].anchor.y, 1e-20f, 1e-12);
    EXPECT_NEAR(got[1].anchor.y, -3e-15f, 1e-12);
}

TEST(SvgWrite, IdsAreUniqueAndKeptWhenValid) {
    Document doc;
    Art* root = doc.layers[0]->root.get();
    const char* given[] = {"grenze", "grenze", "path1", "mit Leerzeichen", "1ziffer", "", "g\xC3\xBCltig"};
    for (const char* id : given) path(doc, root, "x", {corner(0, 0)}, false)->svgId = id;
    std::string svg = writeSvgString(doc);
    std::vector<std::string> all = ids(svg);
    std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size()) << svg;
    EXPECT_EQ(all.size(), std::size(given) + 1);  // the art and the layer
    for (const char* kept : {"grenze", "path1", "g\xC3\xBCltig"}) EXPECT_TRUE(unique.count(kept)) << kept;
    for (const char* dropped : {"mit Leerzeichen", "1ziffer"}) EXPECT_FALSE(unique.count(dropped)) << dropped;
}

// Names are UTF-8; what XML cannot hold must not make the file unreadable.
TEST(SvgWrite, NamesAreMadeXmlSafe) {
    Document doc;
    doc.layers[0]->title = "Ebene\x01 1";
    path(doc, doc.layers[0]->root.get(), "Stra\xDF" "e \xC3\xA4\x02 \xEF\xBF\xBF", {corner(0, 0)}, false);
    auto back = reread(doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layers[0]->title, "Ebene 1");
    // A stray 8-bit byte is read as Windows-1252; control characters go.
    EXPECT_EQ(first(*back)->name, "Stra\xC3\x9F" "e \xC3\xA4 ");
}

TEST(SvgWrite, ExampleMapIsStable) {
    std::string error;
    auto doc = readSvgFile(CARTO_EXAMPLES_DIR "/map.svg", error);
    ASSERT_TRUE(doc) << error;
    std::string once = writeSvgString(*doc);
    auto back = readSvgString(once, error);
    ASSERT_TRUE(back) << error;
    expectSameDocument(*doc, *back);
    EXPECT_EQ(writeSvgString(*back), once);
}

class SvgFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/svg_file_test.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override {
        chmod(dir_.c_str(), 0755);
        fs::remove_all(dir_);
    }
    std::vector<std::string> entries(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(where)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(SvgFile, WritesAndReplacesTheFile) {
    auto doc = richDocument();
    std::string error;
    fs::path file = dir_ / "karte.svg";
    ASSERT_TRUE(writeSvgFile(*doc, file.string(), error)) << error;
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"karte.svg"});
    auto back = readSvgFile(file.string(), error);
    ASSERT_TRUE(back) << error;
    expectSameDocument(*doc, *back);
    // Overwriting keeps the file's permissions and leaves no temporary file.
    chmod(file.c_str(), 0640);
    doc->layers[0]->title = "Neu";
    ASSERT_TRUE(writeSvgFile(*doc, file.string(), error)) << error;
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"karte.svg"});
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(contents(file).find("inkscape:label=\"Neu\""), std::string::npos);
}

// A large document goes to its file in chunks while it is written: the file
// holds what writeSvgString gives, also when the root turns out to need
// namespace declarations after its start went out (they go in at their place
// once the rest is in the file, after whatever stands before the root).
TEST_F(SvgFile, LargeDocumentsGoOutInChunksAsTheStringWouldBe) {
    std::string paths;
    for (int i = 0; i < 5000; ++i) {
        paths += "<path d=\"M" + std::to_string(i % 200) + ",10";
        for (int k = 0; k < 40; ++k) paths += " L" + std::to_string((i + k) % 200) + "." + std::to_string(k) + ",20.25";
        paths += " Z\"/>\n";
    }
    const std::string plainRoot = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">";
    const struct {
        const char* what;
        std::string svg;
        bool newLayer;  // a new top layer: inkscape:groupmode after all paths
        bool entry = false;  // a document dictionary entry: carto: metadata
    } cases[] = {
        {"as read", plainRoot + paths + "</svg>", false},
        {"namespaces declared late", plainRoot + paths + "</svg>", true},
        {"two namespaces declared late after a comment", "<!-- Blatt 4 -->\n" + plainRoot + paths + "</svg>", true,
         true},
        {"made in the host", "", false},
    };
    for (const auto& c : cases) {
        std::string error;
        std::unique_ptr<Document> doc;
        if (c.svg.empty()) {
            doc = readSvgString(plainRoot + paths + "</svg>", error);
            ASSERT_TRUE(doc) << error;
            doc->source.reset();  // written whole in the host's form
        } else {
            doc = readSvgString(c.svg, error);
            ASSERT_TRUE(doc) << error;
        }
        if (c.newLayer) {
            Layer* top = doc->insertLayer(nullptr, kPlaceAboveAll, "Neu");
            Art* art = doc->appendChild(top->root.get(), kPathArt);
            art->segments = {{{1, 2}, {1, 2}, {1, 2}, 1}, {{3, 4}, {3, 4}, {3, 4}, 1}};
        }
        if (c.entry) {
            DictEntry& e = doc->dictionary->set("Massstab");
            e.type = kStringEntry;
            e.string = "1:25000";
        }
        const std::string expected = writeSvgString(*doc);
        ASSERT_GT(expected.size(), size_t{2} << 20) << c.what;  // several chunks
        if (c.newLayer) {
            EXPECT_NE(expected.find("xmlns:inkscape"), std::string::npos);
        }
        if (c.entry) {
            EXPECT_NE(expected.find("xmlns:carto"), std::string::npos);
        }
        const fs::path file = dir_ / "karte.svg";
        ASSERT_TRUE(writeSvgFile(*doc, file.string(), error)) << c.what << ": " << error;
        EXPECT_TRUE(contents(file) == expected) << c.what;
        EXPECT_EQ(entries(dir_), std::vector<std::string>{"karte.svg"}) << c.what;
    }
}

TEST_F(SvgFile, FailedWriteLeavesNothingBehind) {
    Document doc;
    std::string error;
    // A folder that does not exist.
    EXPECT_FALSE(writeSvgFile(doc, (dir_ / "fehlt" / "karte.svg").string(), error));
    EXPECT_NE(error.find("karte.svg"), std::string::npos);
    EXPECT_TRUE(entries(dir_).empty());
    // A folder in the way of the file: the old folder stays, the temporary file goes.
    fs::create_directory(dir_ / "karte.svg");
    error.clear();
    EXPECT_FALSE(writeSvgFile(doc, (dir_ / "karte.svg").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"karte.svg"});
    EXPECT_TRUE(fs::is_directory(dir_ / "karte.svg"));
}

TEST_F(SvgFile, UnwritableFolderKeepsTheOldFile) {
    fs::path file = dir_ / "karte.svg";
    std::ofstream(file) << "alt";
    chmod(dir_.c_str(), 0555);
    Document doc;
    std::string error;
    if (geteuid() != 0) {
        EXPECT_FALSE(writeSvgFile(doc, file.string(), error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    } else {
        // Permissions do not bind root: the write runs in a child that has
        // given up root for the unprivileged user "nobody" (65534).
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            std::string childError;
            if (writeSvgFile(doc, file.string(), childError)) _exit(1);
            _exit(childError.find("Permission denied") != std::string::npos ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not give up root";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: it failed for another reason";
    }
    EXPECT_EQ(contents(file), "alt");
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"karte.svg"});
}

// The ids and names the host writes on new art and on copies, under sheets
// that test ids and data-name: art without a name gets no id, a copy of an
// element without an id none, a new id meets no test of the sheets (or
// there is none where every id would), and data-name is written only where
// neither the label nor the id give the name, never where a sheet's test of
// it would then match (the name then goes into carto:name); read back, every
// name is as the art had it.
TEST(SvgWrite, NewIdsAndNamesChangeNoRulesMatch) {
    struct Case {
        const char* sheet;
        bool ids;    // new art gets ids at all
        bool names;  // data-name may be written
    } cases[] = {
        {"path { fill: none }", true, true},
        {"[id^=path], [id^=compound], [id*=n] { stroke: red }", true, true},
        {"[id] { stroke: red }", false, true},
        {"path[data-name] { stroke: red }", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        auto doc = readOk(page(std::string("<style>") + c.sheet +
                               "</style><g inkscape:groupmode=\"layer\" inkscape:label=\"L\">"
                               "<path d=\"M0 0 L10 0\" stroke=\"#00c\"/><path id=\"known\" d=\"M0 5 L10 5\"/></g>"));
        ASSERT_TRUE(doc);
        Art* layer = doc->layers[0]->root.get();
        Art* unnamed = doc->newArt(kPathArt, kPlaceInsideOnTop, layer);
        unnamed->segments = {PathSegment{{1, 1}, {1, 1}, {1, 1}, 0}, PathSegment{{9, 9}, {9, 9}, {9, 9}, 0}};
        Art* named = doc->newArt(kPathArt, kPlaceInsideOnTop, layer);
        named->segments = unnamed->segments;
        named->name = "Brücke";
        Art* anonymousCopy = nullptr;
        Art* knownCopy = nullptr;
        for (Art* a : allArt(*doc)) {
            if (a->sourceIndex && a->type == kPathArt && a->name.empty()) anonymousCopy = doc->duplicateArt(a, kPlaceAbove, a);
            if (a->name == "known") knownCopy = doc->duplicateArt(a, kPlaceAbove, a);
        }
        ASSERT_TRUE(anonymousCopy && knownCopy);
        const std::string saved = writeSvgString(*doc);
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_string(saved.c_str())) << saved;
        css::StyleSheet sheet;
        sheet.add(c.sheet);
        std::vector<pugi::xml_node> made;
        for (pugi::xml_node p : xml.document_element().child("g").children("path"))
            if (std::string(p.attribute("id").value()) != "known" && p.attribute("d").value() != std::string("M0 0 L10 0"))
                made.push_back(p);
        ASSERT_EQ(made.size(), 4u) << saved;
        for (const pugi::xml_node& p : made) {
            for (const pugi::xml_attribute& a : p.attributes()) EXPECT_NE(*a.value(), '\0') << a.name() << "\n" << saved;
            if (const pugi::xml_attribute id = p.attribute("id")) {
                EXPECT_TRUE(c.ids) << saved;
                EXPECT_FALSE(sheet.idTests().meets(id.value())) << id.value();
            }
            EXPECT_FALSE(!c.names && p.attribute("data-name")) << saved;
        }
        auto back = readOk(saved);
        ASSERT_TRUE(back);
        size_t empty = 0, bridges = 0, known = 0, fromId = 0;
        for (Art* a : allArt(*back)) {
            if (a->type != kPathArt) continue;
            empty += a->name.empty();
            known += a->name == "known";
            bridges += a->name == "Brücke";
            fromId += !a->name.empty() && a->name == a->svgId && a->name != "known";
        }
        EXPECT_EQ(empty, 3u) << saved;  // the unnamed path, its copy and the new one
        // Where data-name is not written, the names are read from the
        // host's own attribute, which no selector tests.
        EXPECT_EQ(known, 2u) << saved;
        EXPECT_EQ(bridges, 1u) << saved;
        EXPECT_EQ(fromId, 0u) << saved;
    }
}

// A moveto that ends a path's data draws nothing, yet markers draw at it:
// where the path has markers (its own, a group's, a sheet's), a path
// written anew keeps it at the end of its data (a compound path after its
// last member); without markers it goes. Read back, it is no subpath.
TEST(SvgWrite, AMovetoAtTheEndStaysWhereMarkersDrawOnIt) {
    auto doc = readOk(page(
        "<defs><marker id=\"m\"><circle r=\"1\"/></marker></defs>"
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"L\">"
        "<path data-name=\"own\" d=\"M0 0 L10 0 Z M0 0\" marker-end=\"url(#m)\"/>"
        "<path data-name=\"none\" d=\"M0 0 L10 0 M20 0\"/>"
        "<path data-name=\"compound\" d=\"M0 0 L5 0 M0 5 L5 5 m 4 4\" style=\"marker-mid: url(#m)\"/>"
        "<g marker-end=\"url(#m)\"><path data-name=\"inherited\" d=\"M0 0 L10 0 M30 40\"/></g>"
        "</g>"));
    ASSERT_TRUE(doc);
    for (const char* name : {"own", "none", "inherited"}) {
        Art* a = byName(*doc, name);
        ASSERT_TRUE(a) << name;
        ASSERT_EQ(a->segments.size(), 2u) << name;
        a->segments[1].anchor.x = a->segments[1].in.x = a->segments[1].out.x = 12;
    }
    Art* compound = byName(*doc, "compound");
    ASSERT_TRUE(compound);
    ASSERT_EQ(compound->children.size(), 2u);
    for (auto& c : compound->children) c->segments[0].anchor.x = c->segments[0].in.x = c->segments[0].out.x = 1;
    const std::string saved = writeSvgString(*doc);
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(saved.c_str()));
    auto d = [&](const char* name) {
        return std::string(xml.select_node(("//*[@data-name='" + std::string(name) + "']").c_str()).node().attribute("d").value());
    };
    EXPECT_EQ(d("own"), "M0,0 L12,0 Z M0,0");
    EXPECT_EQ(d("none"), "M0,0 L12,0");
    EXPECT_EQ(d("compound"), "M1,0 L5,0 M1,5 L5,5 M9,9");
    EXPECT_EQ(d("inherited"), "M0,0 L12,0 M30,40");
    auto back = readOk(saved);
    ASSERT_TRUE(back);
    for (const char* name : {"own", "none", "inherited"}) EXPECT_EQ(byName(*back, name)->segments.size(), 2u) << name;
    EXPECT_EQ(byName(*back, "compound")->children.size(), 2u);
}

namespace {

// The numbers of path data as doubles, two by two, as a program that reads
// SVG as doubles reads them (absolute commands alone).
std::vector<std::pair<double, double>> doubles(const std::string& d) {
    std::vector<std::pair<double, double>> out;
    std::vector<double> numbers;
    std::string token;
    for (const char ch : d + " ") {
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == 'e') {
            token += ch;
        } else if (!token.empty()) {
            numbers.push_back(std::strtod(token.c_str(), nullptr));
            token.clear();
        }
    }
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) out.emplace_back(numbers[k], numbers[k + 1]);
    return out;
}

}  // namespace

// A mosaic of cells whose corners a GIS wrote as the floats' exact decimals
// (135.19140625), each corner shared exactly by the cells around it. Some
// cells are rewritten: a node inserted on an edge, a corner moved in every
// cell that has it (to one new point), a corner moved onto a corner of a
// cell left as read. Saved and read as doubles, every two vertices that are
// one point in the model are one point as doubles; a vertex no module moved
// keeps its value as read. Seeded random mosaics.
TEST(SvgWrite, SharedVerticesStayExactAsDoubles) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        uint64_t state = seed;
        auto next = [&](uint32_t n) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<uint32_t>(state >> 33) % n;
        };
        // Corners on a grid of 7 x 5 with jitter in 1/256 and 1/1024 steps.
        const int nx = 7, ny = 5;
        std::vector<std::vector<std::pair<std::string, double>>> xs(nx + 1), ys(ny + 1);
        auto exact = [](double v) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.10f", v);
            std::string s = buf;
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
            return s;
        };
        std::vector<std::pair<double, double>> corner((nx + 1) * (ny + 1));
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                corner[j * (nx + 1) + i] = {10 + i * 25.125 + next(256) / 1024.0, 5 + j * 17.5 + next(256) / 256.0};
        auto text = [&](int i, int j) {
            const auto& c = corner[j * (nx + 1) + i];
            return exact(c.first) + " " + exact(c.second);
        };
        std::string body = "<g inkscape:groupmode=\"layer\" inkscape:label=\"L\">";
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                body += "<path data-name=\"c" + std::to_string(j * nx + i) + "\" d=\"M" + text(i, j) + " L" +
                        text(i + 1, j) + " L" + text(i + 1, j + 1) + " L" + text(i, j + 1) + " Z\"/>";
        body += "</g>";
        auto doc = readOk(page(body));
        ASSERT_TRUE(doc);
        auto cell = [&](int i, int j) { return byName(*doc, "c" + std::to_string(j * nx + i)); };
        // Inserted nodes.
        for (int k = 0; k < 4; ++k) {
            Art* c = cell(static_cast<int>(next(nx)), static_cast<int>(next(ny)));
            const FloatPoint a = c->segments[0].anchor, b = c->segments[1].anchor;
            const FloatPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2};
            c->segments.insert(c->segments.begin() + 1, PathSegment{m, m, m, 0});
        }
        // Corners moved to one new point in every cell that has them, and
        // corners moved onto another corner in one cell only.
        for (int k = 0; k < 3; ++k) {
            const int i = 1 + static_cast<int>(next(nx - 1)), j = 1 + static_cast<int>(next(ny - 1));
            const bool everywhere = k < 2;
            // The corner (i, j) is the first anchor of cell (i, j).
            const FloatPoint from = cell(i, j)->segments[0].anchor;
            const FloatPoint to = everywhere ? FloatPoint{from.x + 0.0078125f / 3, from.y - 0.001f} : cell(i - 1, j - 1)->segments[0].anchor;
            for (Art* a : allArt(*doc)) {
                if (a->type != kPathArt) continue;
                if (!everywhere && a != cell(i, j)) continue;
                for (PathSegment& s : a->segments)
                    if (s.anchor.x == from.x && s.anchor.y == from.y) s.anchor = s.in = s.out = to;
            }
        }
        const std::string saved = writeSvgString(*doc);
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_string(saved.c_str()));
        auto back = readOk(saved);
        ASSERT_TRUE(back);
        // Each float point of the model, and the doubles it was written as.
        std::map<std::pair<float, float>, std::set<std::pair<double, double>>> written;
        size_t rewritten = 0;
        for (const pugi::xpath_node& n : xml.select_nodes("//*[local-name()='path']")) {
            const Art* art = byName(*back, n.node().attribute("data-name").value());
            ASSERT_TRUE(art);
            const auto ds = doubles(n.node().attribute("d").value());
            ASSERT_EQ(ds.size(), art->segments.size()) << n.node().attribute("d").value();
            rewritten += std::string(n.node().attribute("d").value()).find(',') != std::string::npos;
            for (size_t k = 0; k < ds.size(); ++k)
                written[{art->segments[k].anchor.x, art->segments[k].anchor.y}].insert(ds[k]);
        }
        EXPECT_GT(rewritten, 4u);
        for (const auto& [point, texts] : written)
            EXPECT_EQ(texts.size(), 1u) << point.first << "," << point.second << " written as " << texts.size() << " doubles";
        // Corners no module moved are the doubles written by the GIS.
        size_t asRead = 0;
        for (const auto& c : corner) asRead += written.count({static_cast<float>(c.first), static_cast<float>(100 - c.second)}) &&
                                               written[{static_cast<float>(c.first), static_cast<float>(100 - c.second)}].count(c);
        EXPECT_GT(asRead, corner.size() - 4);
    }
}
