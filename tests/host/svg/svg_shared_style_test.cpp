// Art of the same style shares one style object: what it shares, what keeps
// styles apart, and that a change to one art's style leaves the others as
// they were, in the model and in the saved file.
#include "svg_test_util.hpp"

#include <cmath>

using namespace svgtest;

namespace {

const PathStyle* styleOf(const Document& doc, const std::string& name) {
    const Art* a = byName(doc, name);
    EXPECT_NE(a, nullptr) << name;
    return a ? &a->style.get() : nullptr;
}

}  // namespace

TEST(SvgSharedStyle, ArtOfTheSameStyleSharesOneAndAChangeTouchesOnlyItsArt) {
    auto doc = readOk(page(R"~(
        <path data-name="a" fill="#ff0000" stroke="#000" stroke-width="0.5" d="M0 0 L10 0 L10 10 Z"/>
        <path data-name="b" style="fill:#f00;stroke:black;stroke-width:0.5" d="M20 0 L30 0 L30 10 Z"/>
        <path data-name="c" fill="#00ff00" stroke="#000" stroke-width="0.5" d="M40 0 L50 0 L50 10 Z"/>
        <path data-name="d" fill="#ff0000" stroke="#000" stroke-width="0.5" d="M0 20 L9 20 L9 29 Z M2 22 L4 22 L4 24 Z"/>
        <text data-name="t" fill="#ff0000" stroke="#000" stroke-width="0.5" x="1" y="50">Ort</text>)~"));
    ASSERT_TRUE(doc);
    // The same style however the file spells it; members share their compound path's.
    EXPECT_EQ(styleOf(*doc, "a"), styleOf(*doc, "b"));
    EXPECT_EQ(styleOf(*doc, "a"), styleOf(*doc, "d"));
    EXPECT_EQ(styleOf(*doc, "a"), styleOf(*doc, "t"));
    EXPECT_NE(styleOf(*doc, "a"), styleOf(*doc, "c"));
    Art* d = byName(*doc, "d");
    ASSERT_EQ(d->children.size(), 2u);
    for (const auto& member : d->children) EXPECT_EQ(&member->style.get(), styleOf(*doc, "a"));

    const std::string before = writeSvgString(*doc);
    Art* a = byName(*doc, "a");
    a->style.edit().fill.color.rgb.green = 1.0f;  // a yellow of its own
    EXPECT_EQ(a->style->fill.color.rgb.green, 1.0f);
    EXPECT_EQ(byName(*doc, "b")->style->fill.color.rgb.green, 0.0f);
    EXPECT_NE(styleOf(*doc, "a"), styleOf(*doc, "b"));
    EXPECT_EQ(styleOf(*doc, "b"), styleOf(*doc, "d"));
    // Assigning a whole style changes only that art too.
    PathStyle blue = byName(*doc, "b")->style;
    blue.fill.color.rgb = {0, 0, 1};
    byName(*doc, "b")->style = blue;
    EXPECT_EQ(byName(*doc, "d")->style->fill.color.rgb.blue, 0.0f);
    EXPECT_EQ(byName(*doc, "t")->style->fill.color.rgb.red, 1.0f);

    // Saved: a and b written anew, everything else as it was read.
    const std::string after = writeSvgString(*doc);
    auto again = readOk(after);
    ASSERT_TRUE(again);
    auto rgb = [&](const char* name) { return byName(*again, name)->style->fill.color.rgb; };
    struct Expected {
        const char* name;
        float red, green, blue;
    };
    for (const Expected& e : {Expected{"a", 1, 1, 0}, Expected{"b", 0, 0, 1}, Expected{"c", 0, 1, 0},
                              Expected{"d", 1, 0, 0}, Expected{"t", 1, 0, 0}}) {
        EXPECT_EQ(rgb(e.name).red, e.red) << e.name;
        EXPECT_EQ(rgb(e.name).green, e.green) << e.name;
        EXPECT_EQ(rgb(e.name).blue, e.blue) << e.name;
    }
    const auto cut = before.find("data-name=\"c\"");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_NE(after.find(before.substr(cut, before.find("/>", cut) - cut)), std::string::npos);
}

// Styles are shared only when every member is the same to the bit: a stroke
// width of -0 is not one of 0, and a spot colour's name counts.
TEST(SvgSharedStyle, StylesThatDifferInAnyBitStayApart) {
    auto doc = readOk(page(R"~(
        <path data-name="zero" stroke="#000" stroke-width="0" d="M0 0 L10 0"/>
        <path data-name="minus" stroke="#000" stroke-width="-0" d="M0 5 L10 5"/>
        <path data-name="spotA" fill="#ff0000" data-fill-spot="Rot A" d="M0 10 L10 10 L10 20 Z"/>
        <path data-name="spotB" fill="#ff0000" data-fill-spot="Rot B" d="M0 10 L10 10 L10 20 Z"/>
        <path data-name="dash1" stroke="#000" stroke-dasharray="1 2 3" d="M0 30 L10 30"/>
        <path data-name="dash2" stroke="#000" stroke-dasharray="1 2 4" d="M0 30 L10 30"/>
        <path data-name="dash3" stroke="#000" stroke-dasharray="1,2,4" d="M0 30 L10 30"/>)~"));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(std::signbit(byName(*doc, "zero")->style->stroke.width));
    EXPECT_TRUE(std::signbit(byName(*doc, "minus")->style->stroke.width));
    EXPECT_NE(styleOf(*doc, "zero"), styleOf(*doc, "minus"));
    EXPECT_STREQ(byName(*doc, "spotA")->style->fill.color.spotName, "Rot A");
    EXPECT_STREQ(byName(*doc, "spotB")->style->fill.color.spotName, "Rot B");
    EXPECT_NE(styleOf(*doc, "dash1"), styleOf(*doc, "dash2"));
    EXPECT_EQ(styleOf(*doc, "dash2"), styleOf(*doc, "dash3"));
    EXPECT_EQ(byName(*doc, "dash1")->style->stroke.dash.array[2], 3.0f);
}

// New art shares the document's current style while it stays the same.
TEST(SvgSharedStyle, NewArtSharesTheCurrentStyleUntilItChanges) {
    Document doc;
    Art* a = doc.newArt(kPathArt, kPlaceAboveAll, nullptr);
    Art* b = doc.newArt(kPathArt, kPlaceAboveAll, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(&a->style.get(), &b->style.get());
    EXPECT_TRUE(samePathStyle(a->style, Document::defaultPathStyle()));
    doc.currentStyle.stroke.width = 2.5f;
    Art* c = doc.newArt(kPathArt, kPlaceAboveAll, nullptr);
    EXPECT_EQ(c->style->stroke.width, 2.5f);
    EXPECT_EQ(a->style->stroke.width, Document::defaultPathStyle().stroke.width);
    b->style.edit().stroke.width = 4.0f;
    EXPECT_EQ(a->style->stroke.width, Document::defaultPathStyle().stroke.width);
    const Art* copy = doc.duplicateArt(c, kPlaceAbove, c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->style.get(), &c->style.get());
    c->style.edit().fill.color.rgb.red = 0.25f;
    EXPECT_EQ(copy->style->fill.color.rgb.red, 0.0f);
}
