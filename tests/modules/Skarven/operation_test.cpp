// The operation in-process against the host library: which paths it joins,
// what the joined paths hold, the log entry, and how a host error ends it.
#include "skarven.hpp"

#include "module_fixture.hpp"

#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup, so beside the contract's type.
static bool operator==(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }
static void PrintTo(const FloatPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

std::string Svg(const std::string& layers) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
           R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="200" height="200">)" +
           layers + "</svg>";
}
std::string Layer(const std::string& title, const std::string& paths) {
    return R"(<g inkscape:groupmode="layer" inkscape:label=")" + title + "\">" + paths + "</g>";
}
// A selected path with a black stroke of the given width.
std::string Path(const std::string& name, const std::string& d, const std::string& extra = R"(stroke-width="1")") {
    return R"(<path data-name=")" + name + R"(" data-selected="true" fill="none" stroke="#000000" )" + extra +
           R"( d=")" + d + R"("/>)";
}

class Connect : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    skarven::RunSummary Run(bool keepSeparate, ErrorCode expected = kNoErr) {
        skarven::RunSummary summary;
        EXPECT_EQ(skarven::ConnectPaths({keepSeparate ? 1 : 0}, &summary), expected);
        return summary;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        doc().walk([&](host::Art* art) {
            if (art->type == kPathArt) names.push_back(art->name);
        });
        std::sort(names.begin(), names.end());
        return names;
    }
    const host::Art* Named(const std::string& name) {
        const host::Art* found = nullptr;
        doc().walk([&](host::Art* art) {
            if (art->name == name) found = art;
        });
        return found;
    }
    std::vector<FloatPoint> Anchors(const std::string& name) {
        std::vector<FloatPoint> anchors;
        if (const host::Art* art = Named(name))
            for (const PathSegment& s : art->segments) anchors.push_back(s.anchor);
        return anchors;
    }
    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry ? entry->string : "<absent>";
    }
    std::vector<std::string> LogLines() {
        return {Log("PlugInMessage00"), Log("PlugInMessage10"), Log("PlugInMessage20"), Log("PlugInMessage30"),
                Log("PlugInMessage40")};
    }
};

TEST_F(Connect, TwoEndsWithinTheToleranceJoinIntoTheSecondPath) {
    // Art order is top first: "b" (later in the file) comes first. The
    // boxes overlap: "a" turns back over the gap.
    Open(Svg(Layer("Wege", Path("a", "M10.005,100 L8,100 30,100") + Path("b", "M0,100 L5,100 10,100"))));
    Run(true);
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
    EXPECT_EQ(Anchors("a"), (std::vector<FloatPoint>{{0, 100}, {5, 100}, {10.005f, 100}, {8, 100}, {30, 100}}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Skarven", "Anzahl verbundener Paths: 1",
                                                    "Anzahl geschuetzter Knoten: 0", "Anzahl wegfallender Paths: 2",
                                                    "Anzahl untersuchter Paths: 2"}));
}

TEST_F(Connect, EndsTooFarApartStayEndsNearJoinThoughTheirBoxesAreApart) {
    // 0.01 apart; and a pair 0.005 apart in x whose boxes do not touch in y.
    Open(Svg(Layer("Wege", Path("a", "M10.01,100 L20,100") + Path("b", "M0,100 L10,100") +
                               Path("c", "M50.005,50 L60,40") + Path("d", "M40,60 L50,50.003"))));
    Run(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Anchors("c"), (std::vector<FloatPoint>{{40, 140}, {50.005f, 150}, {60, 160}}));
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verbundener Paths: 1");
}

TEST_F(Connect, AShortPathAtAJunctionProtectsItInEitherOrder) {
    // "a" and "b" meet "m" (0.008 long) at (10, 10); "m" meets "s" at its
    // other end. Five ends within the tolerance: one protected junction.
    const std::string paths[] = {Path("a", "M0,190 L10,190"), Path("b", "M10,180 L10,190"),
                                 Path("m", "M10,190 L10.008,190"), Path("s", "M10.008,190 L20,190")};
    for (const bool reversed : {false, true}) {
        std::string layer;
        for (int k = 0; k < 4; ++k) layer += paths[reversed ? 3 - k : k];
        Open(Svg(Layer("Wege", layer)));
        Run(true);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "m", "s"})) << reversed;
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"Skarven", "Anzahl verbundener Paths: 0",
                                                        "Anzahl geschuetzter Knoten: 1",
                                                        "Anzahl wegfallender Paths: 0", "Anzahl untersuchter Paths: 4"}))
            << reversed;
    }
}

TEST_F(Connect, ThreeEndsAtOnePointAreAProtectedNode) {
    Open(Svg(Layer("Wege", Path("a", "M10,10 L0,0") + Path("b", "M10,10 L20,0") + Path("c", "M10,10 L10,20"))));
    Run(true);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Skarven", "Anzahl verbundener Paths: 0",
                                                    "Anzahl geschuetzter Knoten: 1", "Anzahl wegfallender Paths: 0",
                                                    "Anzahl untersuchter Paths: 3"}));
}

TEST_F(Connect, ATributaryKeepsTheShoreApartOnlyWhenAsked) {
    // Two pieces of a shore (width 2) and a river (width 1) meeting at (10, 10).
    const std::string svg = Svg(Layer("Wasser", Path("river", "M10,10 L10,30") +
                                                    Path("shore-b", "M10,10 L20,0", R"(stroke-width="2")") +
                                                    Path("shore-a", "M0,0 L10,10", R"(stroke-width="2")")));
    Open(svg);
    Run(true);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(Log("PlugInMessage20"), "Anzahl geschuetzter Knoten: 1");

    Open(svg);
    Run(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"river", "shore-b"}));
    EXPECT_EQ(Anchors("shore-b"), (std::vector<FloatPoint>{{0, 200}, {10, 190}, {20, 200}}));
    EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verbundener Paths: 1");
    EXPECT_EQ(Log("PlugInMessage20"), "Anzahl geschuetzter Knoten: 0");
}

TEST_F(Connect, AlternatingPathsJoinFromTheFreeEndWithTheEarlierPathsInHandle) {
    // Art order p1, p2, p3, p4; p2 and p4 run backwards. Coordinates in the
    // file are y down: the page is 200 high.
    Open(Svg(Layer("Wege", Path("p4", "M40,100 C38,102 32,102 30,100") + Path("p3", "M20,100 C22,98 28,98 30,100") +
                               Path("p2", "M20,100 C18,102 12,102 10,100") +
                               Path("p1", "M0,100 C2,98 8,98 10,100"))));
    Run(true);
    EXPECT_EQ(Names(), std::vector<std::string>{"p4"});
    const host::Art* joined = Named("p4");
    ASSERT_EQ(joined->segments.size(), 5u);
    EXPECT_EQ(Anchors("p4"), (std::vector<FloatPoint>{{0, 100}, {10, 100}, {20, 100}, {30, 100}, {40, 100}}));
    const PathSegment& junction = joined->segments[1];
    EXPECT_EQ(junction.in, (FloatPoint{8, 102}));    // p1's
    EXPECT_EQ(junction.out, (FloatPoint{12, 98}));   // p2's, turned round
    EXPECT_EQ(joined->segments[0].out, (FloatPoint{2, 102}));
    EXPECT_EQ(joined->segments[4].in, (FloatPoint{38, 98}));
    EXPECT_EQ(junction.corner, 0);  // smooth: the handles lie on one line through it
    EXPECT_EQ(Log("PlugInMessage30"), "Anzahl wegfallender Paths: 4");
}

TEST_F(Connect, SpotColoursAreAlikeProcessColoursAreNot) {
    const std::string spotA = R"(stroke-width="1" data-stroke-spot="Blau" data-stroke-tint="1")";
    const std::string spotB = R"(stroke-width="1" data-stroke-spot="Rot" data-stroke-tint="0.5")";
    Open(Svg(Layer("Wege", Path("a", "M10,100 L20,100", spotA) + Path("b", "M0,100 L10,100", spotB) +
                               Path("c", "M10,50 L20,50", R"(stroke-width="1" data-stroke-cmyk="0,0,0,1")") +
                               Path("d", "M0,50 L10,50", R"(stroke-width="1" data-stroke-cmyk="0,0,0,0.9")"))));
    Run(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(Connect, AnEndNearBothEndsOfAShortPathEndsTheChain) {
    // "short" has both ends within 0.01 of a's end: one junction of three
    // ends, whichever path comes first.
    const std::string shortPath = Path("short", "M10,100 L10.004,100.004 10.008,100");
    const std::string a = Path("a", "M0,100 L10,100");
    for (const bool shortFirst : {false, true}) {
        Open(Svg(Layer("Wege", shortFirst ? a + shortPath : shortPath + a)));
        Run(true);
        EXPECT_EQ(Names().size(), 2u) << shortFirst;
        EXPECT_EQ(Log("PlugInMessage10"), "Anzahl verbundener Paths: 0") << shortFirst;
        EXPECT_EQ(Log("PlugInMessage20"), "Anzahl geschuetzter Knoten: 1") << shortFirst;
    }
}

TEST_F(Connect, EndsStrungOutWithinTheToleranceAreOneJunction) {
    // Ends at x = 700, 700.006 and 700.012: each within 0.01 of the next,
    // the outer two 0.012 apart. One node of three in every order of the
    // paths: nothing is joined, one node is protected.
    const std::string paths[] = {Path("a", "M690,100 L700,100"), Path("b", "M700.006,100 L700.006,90"),
                                 Path("c", "M700.012,100 L710,100")};
    int order[] = {0, 1, 2};
    do {
        std::string layer;
        for (int k : order) layer += paths[k];
        for (const bool keepSeparate : {true, false}) {
            Open(Svg(Layer("Wege", layer)));
            Run(keepSeparate);
            const std::string trace = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
            EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"})) << trace;
            EXPECT_EQ(LogLines(), (std::vector<std::string>{"Skarven", "Anzahl verbundener Paths: 0",
                                                            "Anzahl geschuetzter Knoten: 1",
                                                            "Anzahl wegfallender Paths: 0",
                                                            "Anzahl untersuchter Paths: 3"}))
                << trace;
        }
    } while (std::next_permutation(order, order + 3));
}

TEST_F(Connect, ClosedPathsSingleSegmentsAndRingsStay) {
    Open(Svg(Layer("Wege", Path("closed", "M0,0 L10,0 10,10 Z") + Path("one", "M10,0") +
                               Path("ring-a", "M50,50 L60,50 60,60") + Path("ring-b", "M60,60 L50,60 50,50"))));
    Run(true);
    EXPECT_EQ(Names().size(), 4u);
    EXPECT_EQ(Named("ring-a")->segments.size(), 3u);
    EXPECT_EQ(Log("PlugInMessage40"), "Anzahl untersuchter Paths: 2");
}

TEST_F(Connect, AnErrorOnALaterChainLeavesNoLineTwice) {
    // The top layer's chain is written and its first path disposed; the
    // chain of the layer locked since its paths were selected then fails.
    Open(Svg(Layer("Gesperrt", Path("l-b", "M10,50 L20,50") + Path("l-a", "M0,50 L10,50")) +
             Layer("Wege", Path("w-b", "M10,100 L20,100") + Path("w-a", "M0,100 L10,100"))));
    doc().layerByTitle("Gesperrt")->editable = false;
    Run(true, kLayerLockedOrHidden);
    EXPECT_EQ(Names(), (std::vector<std::string>{"l-a", "l-b", "w-b"}));
    EXPECT_EQ(Named("w-b")->segments.size(), 3u);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

TEST_F(Connect, NothingSelectedIsAnInvalidSelection) {
    Open(Svg(Layer("Wege", R"(<path d="M0,0 L10,10"/>)")));
    Run(true, kSelectionInvalid);
}

// A chain that a path could not hold stays as it was, and the log names it
// by its first and last path; a chain within the limit is joined beside it.
TEST_F(Connect, TheLogNamesAChainLeftUnjoinedForThePathLimit) {
    auto line = [](const std::string& name, int from, int count, float y) {
        std::string d = "M" + std::to_string(from) + "," + std::to_string(y) + " L";
        for (int k = 1; k < count; ++k) d += std::to_string(from + k) + "," + std::to_string(y) + " ";
        return Path(name, d);
    };
    // 20,000 + 12,768 - 1 points: one more than a path holds.
    Open(Svg(Layer("Wege", line("west", 0, 20000, 50) + line("ost", 19999, 12769, 50) +
                               Path("kurz-a", "M0,10 L5,10") + Path("kurz-b", "M5,10 L9,10"))));
    Run(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kurz-a", "ost", "west"}));
    EXPECT_EQ(Named("west")->segments.size(), 20000u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Skarven", "Anzahl verbundener Paths: 1",
                                                    "Anzahl geschuetzter Knoten: 0",
                                                    "Anzahl wegfallender Paths: 2",
                                                    "Anzahl untersuchter Paths: 4"}));
    EXPECT_EQ(Log("PlugInMessage50"), "unveraendert, 2 Paths, mehr als 32767 Segmente: ost bis west");
    EXPECT_EQ(Log("PlugInMessageN0"), "5");
}

TEST(ConnectLimit, AChainLongerThanAPathHoldsIsNotJoined) {
    std::vector<skarven::ConnectPath> paths(2);
    for (int p = 0; p < 2; ++p) {
        for (int k = 0; k < 16384 + p; ++k) {
            const float x = p == 0 ? float(k) : float(16383 + k);
            paths[static_cast<size_t>(p)].segments.push_back(PathSegment{{x, 0}, {x, 0}, {x, 0}, 1});
        }
        paths[static_cast<size_t>(p)].box = skarven::AnchorBox(paths[static_cast<size_t>(p)].segments);
    }
    // 16,384 + 16,385 - 1 = 32,768 points: one too many.
    skarven::ChainPlan plan = skarven::PlanChains(paths, skarven::FormNodes(paths, true), true);
    EXPECT_TRUE(plan.chains.empty());
    ASSERT_EQ(plan.tooLong.size(), 1u);
    EXPECT_EQ(plan.tooLong[0].pointCount, 32768);
    paths[1].segments.pop_back();
    paths[1].box = skarven::AnchorBox(paths[1].segments);
    plan = skarven::PlanChains(paths, skarven::FormNodes(paths, true), true);
    ASSERT_EQ(plan.chains.size(), 1u);
    EXPECT_EQ(plan.chains[0].pointCount, 32767);
}

}  // namespace
