// Art that carries live effects in SVG: the element shows the effects'
// output, its <metadata> keeps the art as drawn, and a file whose element
// another program changed is read with that geometry as drawn.
#include "svg_test_util.hpp"

#include <host/model/live_effects.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace svgtest;

// What a stand-in effect makes of a path: every second inner anchor goes
// (closed paths keep at least three) and everything moves by (3.25, -1.5).
PathGeometry thinAndShift(const PathGeometry& drawn) {
    PathGeometry out;
    out.closed = drawn.closed;
    const size_t n = drawn.segments.size();
    for (size_t i = 0; i < n; ++i) {
        const bool end = i == 0 || i + 1 == n;
        if (!end && i % 2 == 1 && n > 4) continue;
        PathSegment s = drawn.segments[i];
        for (FloatPoint* p : {&s.anchor, &s.in, &s.out}) p->x += 3.25f, p->y -= 1.5f;
        out.segments.push_back(s);
    }
    return out;
}

// Attaches the stand-in effect to art and gives it the output the effect would.
void attachEffect(Art& art) {
    auto parameters = std::make_shared<Dictionary>();
    parameters->set("distanz").type = kRealEntry;
    parameters->find("distanz")->real = 1.5f;
    art.editEffects().push_back({"Thin", parameters});
    auto output = std::make_shared<EffectOutput>();
    for (const PathGeometry& p : effectPathGeometry(art)) output->paths.push_back(thinAndShift(p));
    output->input = effectInputHash(art);
    art.setEffectOutput(std::move(output));
}

bool sameSegments(const PathGeometry& a, const PathGeometry& b, double tolerance) {
    if (a.closed != b.closed || a.segments.size() != b.segments.size()) return false;
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const PathSegment& x = a.segments[i];
        const PathSegment& y = b.segments[i];
        for (auto [p, q] : {std::pair{x.anchor, y.anchor}, {x.in, y.in}, {x.out, y.out}}) {
            if (tolerance == 0 ? !(sameBits(p.x, q.x) && sameBits(p.y, q.y))
                               : std::abs(p.x - q.x) > tolerance || std::abs(p.y - q.y) > tolerance)
                return false;
        }
    }
    return true;
}

// The file with every <metadata> taken out: what any renderer shows.
std::string withoutMetadata(const std::string& svg) {
    return std::regex_replace(svg, std::regex("<metadata>[\\s\\S]*?</metadata>"), "");
}

struct Case {
    const char* name;
    const char* body;  // art named "fx" gets the effect
};

const Case kCases[] = {
    {"an open curve", R"~(<g inkscape:groupmode="layer" inkscape:label="L"><path data-name="fx" d="M10 10 C12 4 20 4 22 10 L30 12 L34 20 L40 22 L46 30"/></g>)~"},
    {"a closed ring", R"~(<g inkscape:groupmode="layer" inkscape:label="L"><path data-name="fx" d="M10 10 L30 10 L32 20 L30 30 L20 32 L10 30 Z"/></g>)~"},
    {"a group with an island and a ring with a hole",
     R"~(<g inkscape:groupmode="layer" inkscape:label="L"><g data-name="fx"><path d="M1 1 L5 1 L6 3 L5 5 L1 5 Z"/>)~"
     R"~(<path d="M20 20 L60 20 L62 40 L60 60 L20 60 Z M30 30 L30 40 L40 40 L41 35 L40 30 Z"/></g></g>)~"},
    {"a path under a rotated group",
     R"~(<g inkscape:groupmode="layer" inkscape:label="L"><g transform="translate(17.3 4.1) rotate(33)">)~"
     R"~(<path data-name="fx" d="M10 10 L20 11 L30 9 L40 12 L50 10"/></g></g>)~"},
    {"a path with its own transform",
     R"~(<g inkscape:groupmode="layer" inkscape:label="L"><path data-name="fx" transform="matrix(0.7 0.2 -0.1 1.3 5 7)" d="M10 10 L20 11 L30 9 L40 12 L50 10"/></g>)~"},
};

TEST(SvgLiveEffects, TheFileShowsTheOutputAndKeepsTheArtAsDrawn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto doc = readOk(page(c.body));
        ASSERT_TRUE(doc);
        Art* fx = byName(*doc, "fx");
        ASSERT_NE(fx, nullptr);
        const std::vector<PathGeometry> drawn = effectPathGeometry(*fx);
        attachEffect(*fx);
        const std::vector<PathGeometry> output = fx->effectOutput()->paths;

        const std::string saved = writeSvgString(*doc);
        EXPECT_NE(saved.find("<carto:drawn>"), std::string::npos);

        // A renderer that knows nothing of effects draws the output.
        auto shown = readOk(withoutMetadata(saved));
        ASSERT_TRUE(shown);
        const std::vector<PathGeometry> rendered = effectPathGeometry(*byName(*shown, "fx"));
        ASSERT_EQ(rendered.size(), output.size());
        for (size_t i = 0; i < output.size(); ++i) EXPECT_TRUE(sameSegments(rendered[i], output[i], 1e-3)) << i;

        // Reopened: the art as drawn to the bit, the output as shown, no warning.
        auto reopened = readOk(saved);
        ASSERT_TRUE(reopened);
        EXPECT_TRUE(reopened->warnings.empty());
        Art* again = byName(*reopened, "fx");
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->effects().size(), 1u);
        EXPECT_EQ(again->effects()[0].effectName, "Thin");
        const std::vector<PathGeometry> drawnAgain = effectPathGeometry(*again);
        ASSERT_EQ(drawnAgain.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(sameSegments(drawnAgain[i], drawn[i], 0)) << i;
        ASSERT_NE(again->effectOutput(), nullptr);
        EXPECT_EQ(again->effectOutput()->input, effectInputHash(*again));
        for (size_t i = 0; i < output.size(); ++i)
            EXPECT_TRUE(sameSegments(again->effectOutput()->paths[i], output[i], 1e-3)) << i;

        // Saved again unchanged: the same text.
        EXPECT_EQ(writeSvgString(*reopened), saved);
    }
}

TEST(SvgLiveEffects, AnElementChangedElsewhereIsReadAsDrawnAndTheStaleCopyDropped) {
    struct Edit {
        const char* name;
        std::string (*apply)(const std::string&);
    };
    const Edit edits[] = {
        {"moved by a transform", [](const std::string& s) {
             return std::regex_replace(s, std::regex("<path "), "<path transform=\"translate(0.5 0)\" ",
                                       std::regex_constants::format_first_only);
         }},
        {"a point added", [](const std::string& s) {
             return std::regex_replace(s, std::regex(" d=\"M"), " d=\"M0 0 L", std::regex_constants::format_first_only);
         }},
        {"the metadata's copy edited", [](const std::string& s) {
             return std::regex_replace(s, std::regex("shown=\"[-0-9.e]+"), "shown=\"999",
                                       std::regex_constants::format_first_only);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        auto doc = readOk(page(kCases[0].body));
        ASSERT_TRUE(doc);
        attachEffect(*byName(*doc, "fx"));
        const std::string edited = e.apply(writeSvgString(*doc));

        auto fileGeometry = readOk(withoutMetadata(edited));
        auto reopened = readOk(edited);
        ASSERT_TRUE(fileGeometry && reopened);
        ASSERT_EQ(reopened->warnings.size(), 1u);
        EXPECT_NE(reopened->warnings[0].find("art \"fx\" was changed by another program"), std::string::npos)
            << reopened->warnings[0];
        Art* fx = byName(*reopened, "fx");
        EXPECT_EQ(fx->effectOutput(), nullptr);
        ASSERT_EQ(fx->effects().size(), 1u);  // the effect stays, to run on the new art as drawn
        EXPECT_TRUE(sameSegments(effectPathGeometry(*fx)[0], effectPathGeometry(*byName(*fileGeometry, "fx"))[0], 0));

        const std::string saved = writeSvgString(*reopened);
        EXPECT_EQ(saved.find("carto:drawn"), std::string::npos);
        EXPECT_NE(saved.find("<carto:effect name=\"Thin\">"), std::string::npos);
    }
}

// Seeded maps: islands, rings with holes, curves and short arcs, in groups
// and under transforms; a random half of the top-level art carries the effect.
TEST(SvgLiveEffects, RandomMapsKeepTheirArtAsDrawnThroughSaveAndReopen) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        uint32_t state = seed;
        auto next = [&] { return (state = state * 214013u + 2531011u) >> 16 & 0x7FFF; };
        auto coord = [&] { return std::to_string(next() % 5000 / 10.0); };
        std::string body = R"(<g inkscape:groupmode="layer" inkscape:label="L">)";
        const int count = 3 + static_cast<int>(next() % 6);
        for (int k = 0; k < count; ++k) {
            const bool group = next() % 3 == 0;
            const std::string name = "a" + std::to_string(k);
            if (group) body += "<g data-name=\"" + name + "\" transform=\"rotate(" + std::to_string(next() % 90) + ")\">";
            const int paths = group ? 1 + static_cast<int>(next() % 3) : 1;
            for (int p = 0; p < paths; ++p) {
                std::string d;
                const int rings = next() % 4 == 0 ? 2 : 1;  // a ring with a hole now and then
                for (int r = 0; r < rings; ++r) {
                    d += "M" + coord() + " " + coord();
                    const int segments = 1 + static_cast<int>(next() % 12);
                    for (int s = 0; s < segments; ++s)
                        d += next() % 3 == 0 ? " C" + coord() + " " + coord() + " " + coord() + " " + coord() + " " +
                                                   coord() + " " + coord()
                                             : " L" + coord() + " " + coord();
                    if (next() % 2 || rings > 1) d += " Z";
                }
                body += "<path " + (group ? std::string() : "data-name=\"" + name + "\" ") + "d=\"" + d + "\"/>";
            }
            if (group) body += "</g>";
        }
        body += "</g>";
        auto doc = readOk(page(body));
        ASSERT_TRUE(doc);
        std::vector<std::pair<std::string, std::vector<PathGeometry>>> drawn;
        for (int k = 0; k < count; ++k) {
            Art* a = byName(*doc, "a" + std::to_string(k));
            ASSERT_NE(a, nullptr);
            if (next() % 2) continue;
            drawn.emplace_back(a->name, effectPathGeometry(*a));
            attachEffect(*a);
        }
        const std::string saved = writeSvgString(*doc);
        auto reopened = readOk(saved);
        ASSERT_TRUE(reopened);
        EXPECT_TRUE(reopened->warnings.empty()) << (reopened->warnings.empty() ? "" : reopened->warnings[0]);
        for (const auto& [name, paths] : drawn) {
            Art* a = byName(*reopened, name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_NE(a->effectOutput(), nullptr) << name;
            const std::vector<PathGeometry> again = effectPathGeometry(*a);
            ASSERT_EQ(again.size(), paths.size()) << name;
            for (size_t i = 0; i < paths.size(); ++i) EXPECT_TRUE(sameSegments(again[i], paths[i], 0)) << name << " " << i;
        }
        EXPECT_EQ(writeSvgString(*reopened), saved);
    }
}

}  // namespace
