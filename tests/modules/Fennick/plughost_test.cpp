// The two tools end to end: the module loaded by plughost from its shared
// object, dragged with `plughost tool` on the fixture, the result read back
// from the saved SVG. The range tool sets 10 mm; the special move on that
// result moves the selected anchors with the fall-off.
#include "support.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;

constexpr double kMm = 2.834647;

std::string Unique(const std::string& name) {
    static const testsupport::TempDir dir;
    return dir.file(name);
}

const std::string kFixture = std::string(FIXTURE_DIR) + "/special-move.svg";

ProcessResult Drag(const std::string& tool, const std::string& in, const std::string& out,
                   const std::vector<std::string>& points) {
    std::vector<std::string> args = {"tool", "--tool", tool, "--in", in, "--out", Unique(out), "--plugins",
                                     testsupport::pluginsDir(), "--no-preferences", "--drag"};
    args.insert(args.end(), points.begin(), points.end());
    return testsupport::runPlughost(args, {.mergeStderr = true});
}

std::unique_ptr<host::Document> Read(const std::string& path) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

const host::Art& Named(const host::Document& doc, const std::string& name) {
    const host::Art* found = nullptr;
    doc.walk([&](host::Art* art) {
        if (art->name == name && found == nullptr) found = art;
    });
    EXPECT_NE(found, nullptr) << name;
    static const host::Art none;
    return found != nullptr ? *found : none;
}

using testsupport::count;

void ExpectPoint(FloatPoint actual, double x, double y, const std::string& what) {
    EXPECT_NEAR(actual.x, x, 1e-3) << what;
    EXPECT_NEAR(actual.y, y, 1e-3) << what;
}

const std::string kRangeEntry =
    "[message log] Range for Special Move\n"
    "    Radius des Anwendungsbereiches: 10.00\n";
const std::string kMoveEntry =
    "[message log] Special Move\n"
    "    Anzahl bewegter Paths: 2\n"
    "    Anzahl bewegter Punkte: 5\n";

// A 10 mm range drag (straight up from (100, 0)), then a special move on
// that result from the press point (100, 150) to (104, 153) and (110, 156).
TEST(SpecialMoveTools, RangeThenMoveWithTheFallOff) {
    const ProcessResult range = Drag("Range for Special Move", kFixture, "range.svg", {"100,0", "100,28.34647"});
    ASSERT_EQ(range.status, 0) << range.out;
    EXPECT_EQ(count(range.out, kRangeEntry), 1u) << range.out;
    auto ranged = Read(Unique("range.svg"));
    ASSERT_TRUE(ranged);
    const host::DictEntry* radius = ranged->dictionary->find("Radius Range");
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->type, kRealEntry);
    EXPECT_EQ(radius->real, 10.0f);
    // The range tool moves nothing.
    auto source = Read(kFixture);
    ASSERT_TRUE(source);
    EXPECT_EQ(Named(*ranged, "linie").segments.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        ExpectPoint(Named(*ranged, "linie").segments[k].anchor, Named(*source, "linie").segments[k].anchor.x,
                    Named(*source, "linie").segments[k].anchor.y, "range: anchor " + std::to_string(k));

    const ProcessResult move = Drag("Special Move", Unique("range.svg"), "moved.svg", {"100,150", "104,153", "110,156"});
    ASSERT_EQ(move.status, 0) << move.out;
    // One entry per drag event, each counting 2 paths and the 5 selected anchors.
    EXPECT_EQ(count(move.out, kMoveEntry), 2u) << move.out;
    EXPECT_EQ(count(move.out, "[message log]"), 2u) << move.out;

    auto moved = Read(Unique("moved.svg"));
    ASSERT_TRUE(moved);
    const host::Art& line = Named(*moved, "linie");
    ASSERT_EQ(line.segments.size(), 4u);
    // At the press point: the whole offset (10, 6), its handle with it.
    ExpectPoint(line.segments[0].anchor, 110, 156, "anchor at the press point");
    ExpectPoint(line.segments[0].out, 115, 166, "its out handle");
    // At R/2: half of it; at R and beyond: nothing.
    ExpectPoint(line.segments[1].anchor, 100 + 5 * kMm + 5, 153, "anchor at R/2");
    ExpectPoint(line.segments[2].anchor, 100 + 10 * kMm, 150, "anchor at R");
    ExpectPoint(line.segments[3].anchor, 150, 150, "anchor beyond R");
    // Only the in handle of griff's first anchor is selected: it stays.
    const host::Art& grip = Named(*moved, "griff");
    ExpectPoint(grip.segments[0].anchor, 100, 130, "anchor with only a handle selected");
    const double d = std::hypot(10.0, 20.0);
    const double f = (10 * kMm - d) / (10 * kMm);
    ExpectPoint(grip.segments[1].anchor, 110 + 10 * f, 130 + 6 * f, "griff's selected anchor");
    // Art that is not selected stays.
    ExpectPoint(Named(*moved, "frei").segments[0].anchor, 100, 155, "unselected path");
    EXPECT_EQ(moved->dictionary->find("Radius Range")->real, 10.0f);
}

// Each event starts from the artwork at the press: back at the press point
// nothing has moved; without "Radius Range" the move reaches 20 mm.
TEST(SpecialMoveTools, BackToThePressPointRestoresTheArtwork) {
    const ProcessResult run = Drag("Special Move", kFixture, "back.svg", {"100,150", "120,160", "100,150"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(count(run.out, kMoveEntry), 2u) << run.out;
    auto back = Read(Unique("back.svg"));
    auto source = Read(kFixture);
    ASSERT_TRUE(back && source);
    for (const char* name : {"linie", "griff", "frei"}) {
        const host::Art& was = Named(*source, name);
        const host::Art& now = Named(*back, name);
        ASSERT_EQ(now.segments.size(), was.segments.size()) << name;
        for (std::size_t k = 0; k < was.segments.size(); ++k) {
            EXPECT_EQ(now.segments[k].anchor.x, was.segments[k].anchor.x) << name << " " << k;
            EXPECT_EQ(now.segments[k].anchor.y, was.segments[k].anchor.y) << name << " " << k;
            EXPECT_EQ(now.segments[k].in.x, was.segments[k].in.x) << name << " " << k;
            EXPECT_EQ(now.segments[k].out.y, was.segments[k].out.y) << name << " " << k;
        }
    }

    // Without an entry the radius is 20 mm: the anchor at 10 mm moves by half
    // of the offset, the one at 50 pt by (20 mm - 50 pt) / 20 mm of it.
    const ProcessResult wide = Drag("Special Move", kFixture, "wide.svg", {"100,150", "104,150"});
    ASSERT_EQ(wide.status, 0) << wide.out;
    auto widened = Read(Unique("wide.svg"));
    ASSERT_TRUE(widened);
    const host::Art& line = Named(*widened, "linie");
    ExpectPoint(line.segments[2].anchor, 100 + 10 * kMm + 2, 150, "anchor at 10 mm of 20");
    ExpectPoint(line.segments[3].anchor, 150 + 4 * (20 * kMm - 50) / (20 * kMm), 150, "anchor at 50 pt");
}

}  // namespace
