// The bounds query measures what is drawn: a curved path's box is the
// curve's, handles that shape nothing are left out, and containers (groups,
// compound paths, symbol instances) take the union of their members'.
#include "suite_fixture.hpp"

#include "cubic_oracle.hpp"

#include <host/svg/svg.hpp>

#include <algorithm>

using suites_test::SuiteTest;

namespace {

// A 200 x 200 page: host y = 200 - SVG y.
const char* kCurves = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <defs>
    <symbol id="bogen" viewBox="0 0 10 10"><path data-name="Bogen" d="M0,10 C0,0 10,0 10,10"/></symbol>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <path data-name="Arch" d="M50 100 C50 0 150 0 150 100"/>
    <path data-name="Bow" d="M0,0 C0,100 10,100 10,0"/>
    <path data-name="Closed" d="M0,0 C0,4 2,4 2,0 Z"/>
    <path data-name="Ring" d="M20,20 C20,40 40,40 40,20 Z M25,25 C30,10 35,10 30,25 Z"/>
    <g data-name="Pair">
      <path data-name="Left" d="M100,150 C90,180 120,180 110,150"/>
      <path data-name="Right" d="M130,150 C160,140 160,170 130,160"/>
    </g>
    <use data-name="Instance" href="#bogen" x="60" y="120" width="10" height="10"/>
  </g>
</svg>)~";

class DrawnBoundsQuery : public SuiteTest {
protected:
    void SetUp() override {
        std::string error;
        auto read = host::readSvgString(kCurves, error);
        ASSERT_TRUE(read) << error;
        h.setDocument(std::move(read));
    }

    host::Art* Named(const std::string& name) {
        host::Art* found = nullptr;
        doc().walkWithContent([&](host::Art* a) {
            if (a->name == name && !found) found = a;
        });
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The union of the oracle's boxes of every path at or under art.
    static oracle::Box Expected(const host::Art& art) {
        bool any = false;
        oracle::Box box{};
        std::function<void(const host::Art&)> visit = [&](const host::Art& a) {
            if (!a.segments.empty()) {
                const oracle::Box b = oracle::DrawnBox(a.segments, a.closed);
                if (!any) box = b;
                box.left = std::min(box.left, b.left), box.right = std::max(box.right, b.right);
                box.bottom = std::min(box.bottom, b.bottom), box.top = std::max(box.top, b.top);
                any = true;
            }
            for (const auto& c : a.children) visit(*c);
        };
        visit(art);
        return box;
    }

    FloatRect Bounds(host::Art* a) {
        FloatRect r{};
        EXPECT_EQ(art->GetArtBounds(host::suites::toHandle(a), &r), kNoErr);
        return r;
    }
};

// Curves with uneven handles by hand (host y is 200 - SVG y), then every
// art of the map against the oracle.
TEST_F(DrawnBoundsQuery, CurvesMeasureTheirDrawnExtentNotTheirHandles) {
    struct Case {
        const char* name;
        float left, bottom, right, top;
    };
    const Case cases[] = {
        {"Arch", 50, 100, 150, 175},   // SVG y 25..100: centre 62.5
        {"Bow", 0, 125, 10, 200},      // SVG y 0..75: centre 37.5
        {"Closed", 0, 197, 2, 200},    // SVG y 0..3: centre 1.5
    };
    for (const Case& c : cases) {
        const FloatRect r = Bounds(Named(c.name));
        EXPECT_FLOAT_EQ(r.left, c.left) << c.name;
        EXPECT_FLOAT_EQ(r.bottom, c.bottom) << c.name;
        EXPECT_FLOAT_EQ(r.right, c.right) << c.name;
        EXPECT_FLOAT_EQ(r.top, c.top) << c.name;
    }
    for (const char* name : {"Arch", "Bow", "Closed", "Ring", "Left", "Right", "Pair", "Instance"}) {
        host::Art* a = Named(name);
        const oracle::Box want = Expected(*a);
        const FloatRect r = Bounds(a);
        EXPECT_NEAR(r.left, want.left, 1e-4) << name;
        EXPECT_NEAR(r.bottom, want.bottom, 1e-4) << name;
        EXPECT_NEAR(r.right, want.right, 1e-4) << name;
        EXPECT_NEAR(r.top, want.top, 1e-4) << name;
    }
    // The compound's second ring bulges below the first one's anchors: its
    // box is the union of both rings as drawn.
    host::Art* ring = Named("Ring");
    ASSERT_EQ(ring->type, kCompoundPathArt);
    const FloatRect r = Bounds(ring);
    EXPECT_FLOAT_EQ(r.left, 20);
    EXPECT_FLOAT_EQ(r.right, 40);
    EXPECT_FLOAT_EQ(r.bottom, 200 - 35);  // SVG y 20 + 15 (the first ring's arch)
    EXPECT_FLOAT_EQ(r.top, 200 - 13.75f); // SVG y 25 - 11.25 (the second ring's arch)
}

}  // namespace
