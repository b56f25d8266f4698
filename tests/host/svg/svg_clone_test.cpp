// Clones (<use>s of art in its own place): a change of selection of the
// original or of the clone's members, and a move of the original, leave the
// <use> as it was read, and the model's clone moves with its original as the
// file draws it. The expected geometry comes from reading a file that is
// moved by hand.
#include "svg_test_util.hpp"
#include "tests/support/text.hpp"

#include <host/svg/move.hpp>

#include <functional>

using namespace svgtest;

namespace {

// A road clip-pathed in a group with a title and a font, its clone placed by
// a rotation; a path filled with a gradient, its clone placed by x and y.
// `edit` inserts attributes into the start tags of the originals.
std::string map(const std::string& groupExtra = "", const std::string& memberExtra = "",
                const std::string& pathExtra = "") {
    return page(R"~(<defs><clipPath id="cp"><rect width="90" height="90"/></clipPath>
      <linearGradient id="lg" gradientUnits="userSpaceOnUse" x1="0" x2="50"><stop offset="0" stop-color="red"/></linearGradient></defs>
    <g inkscape:groupmode="layer" id="l1">
      <g id="sign" clip-path="url(#cp)" font-family="serif")~" +
                groupExtra + R"~(><title>Schild</title>
        <path id="road" d="M10,10 L50,40 L80,20" fill="none" stroke="#c00")~" +
                memberExtra + R"~(/>
        <circle id="dot" cx="40" cy="70" r="12" fill="#00c"/>
      </g>
      <use id="signClone" xlink:href="#sign" transform="translate(100 0) rotate(30)"/>
      <path id="box" d="M10,80 H60 V95 H10 Z" fill="url(#lg)")~" +
                pathExtra + R"~(/>
      <use id="boxClone" xlink:href="#box" x="120" y="-10"/>
    </g>)~");
}

Art* artById(const Document& doc, const std::string& id) {
    Art* found = nullptr;
    doc.walkWithContent([&](Art* a) {
        if (!found && a->svgId == id) found = a;
    });
    return found;
}

// Every point of every path below art, in walk order.
std::vector<FloatPoint> points(const Art& art) {
    std::vector<FloatPoint> out;
    std::function<void(const Art&)> walk = [&](const Art& a) {
        for (const PathSegment& s : a.segments)
            for (const FloatPoint& p : {s.anchor, s.in, s.out}) out.push_back(p);
        for (const auto& c : a.children) walk(*c);
    };
    walk(art);
    return out;
}

void expectPointsNear(const std::vector<FloatPoint>& a, const std::vector<FloatPoint>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-3) << what << " point " << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-3) << what << " point " << i;
    }
}

using testsupport::count;

std::vector<bool> selection(const Document& doc) {
    std::vector<bool> out;
    doc.walk([&](Art* a) { out.push_back(a->attrs & kArtSelected); });
    return out;
}

}  // namespace

// Selected in the model, written, read again: each <use> stays as read and
// the selection comes back as it was, the clone's members included.
TEST(SvgClone, SelectionChangesKeepTheUseAndReadBack) {
    auto clone = [](const Document& doc, const char* use) { return artById(doc, use)->children[0].get(); };
    struct Case {
        const char* what;
        std::function<std::vector<Art*>(const Document&)> pick;
    };
    const Case cases[] = {
        {"everything", [](const Document& doc) { return std::vector<Art*>{doc.layers[0]->root->children.begin()->get(),
                                                                          doc.layers[0]->root->children[1].get(),
                                                                          doc.layers[0]->root->children[2].get(),
                                                                          doc.layers[0]->root->children[3].get()}; }},
        {"the originals", [](const Document& doc) { return std::vector<Art*>{artById(doc, "sign"), artById(doc, "box")}; }},
        {"a member of an original", [](const Document& doc) { return std::vector<Art*>{artById(doc, "road")}; }},
        {"a clone's copy of the original",
         [&](const Document& doc) { return std::vector<Art*>{clone(doc, "signClone"), clone(doc, "boxClone")}; }},
        {"one member of a clone (what selecting by the member's name also does)",
         [&](const Document& doc) { return std::vector<Art*>{clone(doc, "signClone")->children[0].get()}; }},
        {"a member of each",
         [&](const Document& doc) {
             return std::vector<Art*>{clone(doc, "signClone")->children[1].get(), artById(doc, "dot")};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = readOk(map());
        ASSERT_TRUE(doc);
        for (Art* a : c.pick(*doc)) Document::setSelected(a, true);
        const std::vector<bool> before = selection(*doc);
        const std::string svg = writeSvgString(*doc);
        EXPECT_EQ(count(svg, "<use "), 2u) << svg;
        EXPECT_NE(svg.find(R"~(<use id="signClone" xlink:href="#sign" transform="translate(100 0) rotate(30)")~"),
                  std::string::npos)
            << svg;
        auto back = readOk(svg);
        ASSERT_TRUE(back);
        EXPECT_EQ(selection(*back), before) << svg;
    }
}

// A move of an original, or of a member of it, moves its clone in the model
// where the file draws it (the <use> shows the moved element); a clone that
// moves itself moves once. The <use>s stay as read, and the saved file reads
// back with the clones where the model has them.
TEST(SvgClone, AMovedOriginalTakesItsCloneAlongOnce) {
    struct Case {
        const char* what;
        std::vector<const char*> move;  // ids of the pieces
        std::string byHand;             // the file with the originals moved by hand (SVG's y runs down)
    };
    const FloatPoint by{3, -2};
    const std::string shift = R"~( transform="translate(3 2)")~";
    const Case cases[] = {
        {"a group", {"sign"}, map(shift)},
        {"a member of a group", {"road"}, map("", shift)},
        {"a path", {"box"}, map("", "", shift)},
        {"a path and its clone", {"box", "boxClone"}, map("", "", shift)},
        {"everything", {"sign", "signClone", "box", "boxClone"}, map(shift, "", shift)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = readOk(map());
        auto expected = readOk(c.byHand);
        ASSERT_TRUE(doc && expected);
        std::vector<Art*> pieces;
        for (const char* id : c.move) pieces.push_back(artById(*doc, id));
        const auto readBox = points(*artById(*doc, "boxClone")), readSign = points(*artById(*doc, "signClone"));
        moveWhole(*doc, pieces, by);
        for (const char* use : {"signClone", "boxClone"}) {
            SCOPED_TRACE(use);
            const bool itself = std::find(c.move.begin(), c.move.end(), std::string_view(use)) != c.move.end();
            if (itself) {
                // Once: where the move alone puts it.
                std::vector<FloatPoint> once = std::string_view(use) == "boxClone" ? readBox : readSign;
                for (FloatPoint& p : once) p = {p.x + by.x, p.y + by.y};
                expectPointsNear(points(*artById(*doc, use)), once, "moved once");
            } else {
                expectPointsNear(points(*artById(*doc, use)), points(*artById(*expected, use)), "as the file draws it");
            }
        }
        const std::string svg = writeSvgString(*doc);
        EXPECT_EQ(count(svg, "<use "), 2u) << svg;
        auto back = readOk(svg);
        ASSERT_TRUE(back);
        for (const char* use : {"signClone", "boxClone"})
            expectPointsNear(points(*artById(*back, use)), points(*artById(*doc, use)), std::string("read back: ") + use);
    }
}
