// Paint held by reference: gradients, patterns and colours with an opacity
// of their own are read as colours of kind kHeldPaint, come back as that
// paint on new art and on other art, compare equal only to the same paint,
// and turn into the plain colour a module gives them.
#include "svg_test_util.hpp"

#include <artkit/color_compare.hpp>

#include <pugixml.hpp>

using namespace svgtest;

namespace {

const char* const kHeldPaintMap = R"~(<defs>
      <linearGradient id="gw"><stop offset="0" stop-color="#deebf7"/><stop offset="1" stop-color="#08519c"/></linearGradient>
      <linearGradient id="gw2"><stop offset="0" stop-color="#deebf7"/><stop offset="1" stop-color="#ff0000"/></linearGradient>
      <pattern id="hatch" width="4" height="4" patternUnits="userSpaceOnUse"><path d="M0 0 L4 4" stroke="#000"/></pattern>
    </defs>
    <g inkscape:groupmode="layer" inkscape:label="Karte">
      <path data-name="gradient" fill="url(#gw)" stroke="url(#hatch) #00ff00" d="M0 0 L10 0 L10 10 Z"/>
      <path data-name="twin" style="fill:url( '#gw' )" d="M20 0 L30 0 L30 10 Z"/>
      <path data-name="other" fill="url(#gw2)" d="M40 0 L50 0 L50 10 Z"/>
      <path data-name="faded" fill="#0000ff" fill-opacity="0.5" stroke="#000000" stroke-opacity="25%" opacity="0.8" d="M60 0 L70 0 L70 10 Z"/>
      <g fill-opacity="0.4"><path data-name="inherited" fill="#ff0000" d="M80 0 L90 0 L90 10 Z"/></g>
      <path data-name="plain" fill="#0000ff" d="M100 0 L110 0 L110 10 Z"/>
    </g>)~";

pugi::xml_node named(const pugi::xml_document& doc, const std::string& name) {
    return doc.find_node([&](const pugi::xml_node& n) { return name == n.attribute("data-name").value(); });
}

}  // namespace

TEST(SvgHeldPaint, ReadAsHeldPaintComparedByPaint) {
    auto doc = readOk(page(kHeldPaintMap));
    ASSERT_TRUE(doc);
    const Color& gradient = byName(*doc, "gradient")->style->fill.color;
    const Color& twin = byName(*doc, "twin")->style->fill.color;
    const Color& other = byName(*doc, "other")->style->fill.color;
    const Color& faded = byName(*doc, "faded")->style->fill.color;
    const Color& plain = byName(*doc, "plain")->style->fill.color;
    for (const Color* c : {&gradient, &twin, &other, &faded}) EXPECT_EQ(c->kind, kHeldPaint);
    EXPECT_EQ(plain.kind, kRGBColor);
    // The nearest plain colour in every number a module may read.
    EXPECT_NEAR(gradient.rgb.red, 0xde / 255.0, 1e-6);
    EXPECT_NEAR(faded.rgb.blue, 1, 1e-6);
    EXPECT_NEAR(faded.cmyk.cyan, 1, 1e-6);
    EXPECT_NEAR(faded.cmyk.black, 0, 1e-6);
    EXPECT_NEAR(faded.gray, 1 - 0.114, 1e-6);
    EXPECT_FLOAT_EQ(byName(*doc, "faded")->opacity, 0.8f);
    // The same paint, written alike or not; gradients of one first stop differ;
    // a held colour is not the plain colour of its numbers.
    EXPECT_TRUE(artkit::SameColorComponents(gradient, twin, false));
    EXPECT_FALSE(artkit::SameColorComponents(gradient, other, false));
    EXPECT_EQ(gradient.rgb.red, other.rgb.red);
    EXPECT_FALSE(artkit::SameColorComponents(faded, plain, false));
    EXPECT_EQ(faded.rgb.blue, plain.rgb.blue);
    const host::HeldPaint* held = doc->source->paints.find(byName(*doc, "gradient")->style->stroke.color);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->url, "url(#hatch) #00ff00");
    EXPECT_NEAR(held->color.rgb.green, 1, 1e-6);  // a pattern's nearest colour: its fallback
    ASSERT_TRUE(doc->source->paints.find(byName(*doc, "inherited")->style->fill.color));
    EXPECT_FLOAT_EQ(doc->source->paints.find(byName(*doc, "inherited")->style->fill.color)->opacity, 0.4f);
}

// New art given the style of each path is written with that paint; read
// back, it is the same paint as its source's. A module that changes the
// numbers of a held colour, or hands in the key of another document's
// paint, sets the plain colour of the numbers.
TEST(SvgHeldPaint, NewArtIsWrittenWithThePaintItWasGiven) {
    auto doc = readOk(page(kHeldPaintMap));
    ASSERT_TRUE(doc);
    Art* root = doc->layers[0]->root.get();
    for (const char* source : {"gradient", "faded", "inherited"}) {
        Art* made = doc->newArt(kPathArt, kPlaceInsideOnTop, root);
        made->segments = {{{0, 50}, {0, 50}, {0, 50}, 1}, {{5, 50}, {5, 50}, {5, 50}, 1}};
        made->style = byName(*doc, source)->style.get();
        made->name = std::string("new ") + source;
    }
    // The faded path repainted by a module that changed the red of its fill.
    Art* faded = byName(*doc, "faded");
    PathStyle repainted = faded->style.get();
    repainted.fill.color.rgb.red = 1;
    repainted.fill.color = host::settledColor(&doc->source->paints, repainted.fill.color);
    EXPECT_EQ(repainted.fill.color.kind, kRGBColor);
    faded->style = repainted;
    // The key of another document's paint is no paint here.
    auto another = readOk(page(kHeldPaintMap));
    Color foreign = byName(*another, "gradient")->style->fill.color;
    EXPECT_EQ(host::settledColor(&doc->source->paints, foreign).kind, kRGBColor);
    EXPECT_EQ(host::settledColor(nullptr, foreign).kind, kRGBColor);
    EXPECT_EQ(host::settledColor(&doc->source->paints, byName(*doc, "twin")->style->fill.color).kind, kHeldPaint);

    const std::string svg = writeSvgString(*doc);
    pugi::xml_document written;
    ASSERT_TRUE(written.load_string(svg.c_str()));
    const pugi::xml_node g = named(written, "new gradient"), f = named(written, "new faded"),
                         i = named(written, "new inherited"), old = named(written, "faded");
    EXPECT_STREQ(g.attribute("fill").value(), "url(#gw)") << svg;
    EXPECT_STREQ(g.attribute("stroke").value(), "url(#hatch) #00ff00") << svg;
    EXPECT_STREQ(f.attribute("fill").value(), "#0000ff") << svg;
    EXPECT_STREQ(f.attribute("fill-opacity").value(), "0.5") << svg;
    EXPECT_STREQ(f.attribute("stroke-opacity").value(), "0.25") << svg;
    EXPECT_FALSE(f.attribute("opacity")) << "the art's own opacity is not its source's";
    EXPECT_STREQ(i.attribute("fill-opacity").value(), "0.4") << svg;
    EXPECT_STREQ(old.attribute("fill").value(), "#ff00ff") << svg;
    EXPECT_FALSE(old.attribute("fill-opacity")) << "the plain colour replaced the paint with its opacity";
    EXPECT_STREQ(old.attribute("stroke-opacity").value(), "25%") << "the stroke stays as read";
    EXPECT_STREQ(old.attribute("opacity").value(), "0.8");

    auto back = readOk(svg);
    ASSERT_TRUE(back);
    for (const char* source : {"gradient", "inherited"}) {
        SCOPED_TRACE(source);
        const PathStyle& made = byName(*back, std::string("new ") + source)->style.get();
        const PathStyle& from = byName(*back, source)->style.get();
        EXPECT_EQ(made.fill.color.kind, kHeldPaint);
        EXPECT_TRUE(artkit::SameColorComponents(made.fill.color, from.fill.color, false));
        EXPECT_EQ(made.strokePaint, from.strokePaint);
        if (made.strokePaint) {
            EXPECT_TRUE(artkit::SameColorComponents(made.stroke.color, from.stroke.color, false));
        }
    }
    // The faded path's paint went with its source's new plain colour; the new art keeps it.
    EXPECT_EQ(byName(*back, "faded")->style->fill.color.kind, kRGBColor);
    EXPECT_FLOAT_EQ(back->source->paints.find(byName(*back, "new faded")->style->fill.color)->opacity, 0.5f);
}
