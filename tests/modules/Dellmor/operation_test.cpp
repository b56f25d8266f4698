// The operation in-process against the host library: hand-computed nodes,
// the protected layer, marks, marker layers and the log entry.
#include "dellmor.hpp"

#include "module_fixture.hpp"

#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Svg(const std::string& layers) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
           R"(width="200" height="200">)" +
           layers + "</svg>";
}
std::string Layer(const std::string& title, const std::string& paths) {
    return R"(<g inkscape:groupmode="layer" inkscape:label=")" + title + "\">" + paths + "</g>";
}
std::string Path(const std::string& name, const std::string& d) {
    return R"(<path data-name=")" + name + R"(" data-selected="true" fill="none" stroke="#000000" d=")" + d + R"("/>)";
}

class Snap : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    dellmor::RunSummary Run(float distance, ErrorCode expected = kNoErr) {
        dellmor::SnapParameters parameters{};
        dellmor::WriteDefaults(&parameters);
        parameters.snapDistance = distance;
        parameters.endsOnly = endsOnly;
        parameters.protectedLayerOn = protectedLayerOn;
        parameters.protectedLayerEntry = protectedEntry;
        parameters.markPoints = markPoints;
        dellmor::RunSummary summary;
        EXPECT_EQ(dellmor::SnapSelection(parameters, &summary), expected);
        return summary;
    }
    const host::Art* Named(const std::string& name) {
        const host::Art* found = nullptr;
        doc().walk([&](host::Art* art) {
            if (art->name == name) found = art;
        });
        return found;
    }
    FloatPoint At(const std::string& name, size_t index) { return Named(name)->segments.at(index).anchor; }
    std::string Log(const std::string& key) {
        const host::DictEntry* entry = doc().dictionary->find(key);
        return entry ? entry->string : "<absent>";
    }
    int32_t endsOnly = 0, protectedLayerOn = 0, markPoints = 0;
    int16_t protectedEntry = 0;
};

#define EXPECT_POINT(p, ex, ey)        \
    do {                               \
        const FloatPoint q = (p);      \
        EXPECT_FLOAT_EQ(q.x, (ex));    \
        EXPECT_FLOAT_EQ(q.y, (ey));    \
    } while (0)

TEST_F(Snap, TwoEndsMoveToTheirMidpoint) {
    // File y runs down: the page is 200 high.
    Open(Svg(Layer("Wege", Path("a", "M10,100 L50,100") + Path("b", "M50.3,100 L90,100"))));
    const dellmor::RunSummary summary = Run(0.5f);
    EXPECT_POINT(At("a", 1), 50.15f, 100.0f);
    EXPECT_POINT(At("b", 0), 50.15f, 100.0f);
    EXPECT_EQ(summary.moved, 2);
    EXPECT_EQ(Log("PlugInMessage00"), "Dellmor");
    EXPECT_EQ(Log("PlugInMessage10"), "Von 2 selektierten Paths");
    EXPECT_EQ(Log("PlugInMessage20"), "und 4 selektierten Punkten");
    EXPECT_EQ(Log("PlugInMessage30"), "und bei 1 Knoten");
    EXPECT_EQ(Log("PlugInMessage40"), "wurden 2 Punkte bewegt.");
}

TEST_F(Snap, ThreePathsMoveToTheirMeanAndHandlesFollow) {
    Open(Svg(Layer("Wege", Path("a", "M10,100 C20,90 40,90 50,100") + Path("b", "M50.3,100 L90,100") +
                               Path("c", "M50,99.7 L50,60"))));
    Run(0.5f);
    const float x = float((50.0 + 50.3 + 50.0) / 3), y = float((100.0 + 100.0 + 100.3) / 3);
    for (const auto& [name, index] : std::vector<std::pair<std::string, size_t>>{{"a", 1}, {"b", 0}, {"c", 0}})
        EXPECT_POINT(At(name, index), x, y);
    EXPECT_NEAR(Named("a")->segments[1].in.x, 40 + (x - 50), 1e-4);  // the in handle moved along
}

TEST_F(Snap, EndsOnlyLeavesInteriorAnchorsClosedPathsHaveEnds) {
    // b's interior anchor lies near a's end; c is closed, its last anchor near d's start.
    Open(Svg(Layer("Wege", Path("a", "M10,100 L50,100") + Path("b", "M50,120 L50.2,100 50,80") +
                               Path("c", "M100,100 L120,100 120,120 100.2,99.9 Z") + Path("d", "M100.3,99.9 L80,50"))));
    endsOnly = 1;
    const dellmor::RunSummary summary = Run(0.5f);
    EXPECT_POINT(At("a", 1), 50.0f, 100.0f);
    EXPECT_POINT(At("b", 1), 50.2f, 100.0f);
    EXPECT_POINT(At("c", 3), 100.25f, 100.1f);  // c's last anchor and d's first
    EXPECT_POINT(At("d", 0), 100.25f, 100.1f);
    EXPECT_EQ(summary.nodes, 1);
}

TEST_F(Snap, ACandidateNearerToALaterPointOfTheSeedsPathIsRejected) {
    // b's end lies 0.3 from a's first anchor, but 0.2 from a's second.
    Open(Svg(Layer("Wege", Path("b", "M10.3,100 L10.3,60") + Path("a", "M10,100 L10.5,100 40,100"))));
    const dellmor::RunSummary summary = Run(0.5f);
    EXPECT_POINT(At("a", 0), 10.0f, 100.0f);
    EXPECT_POINT(At("b", 0), 10.4f, 100.0f);  // paired with a's second anchor instead
    EXPECT_EQ(summary.nodes, 1);
}

TEST_F(Snap, AProtectedMemberPullsTheOthers) {
    // Top layer "Fest" is entry 0 among the layers holding selected art.
    Open(Svg(Layer("Wege", Path("a", "M10,100 L50,100") + Path("b", "M50.3,100 L90,100") +
                               Path("e", "M10,20 L50,20")) +
             Layer("Fest", Path("p", "M50,99.8 L50,60") + Path("q", "M50.2,20 L50,40"))));
    protectedLayerOn = 1;
    Run(0.5f);
    EXPECT_POINT(At("a", 1), 50.0f, 100.2f);
    EXPECT_POINT(At("b", 0), 50.0f, 100.2f);
    EXPECT_POINT(At("p", 0), 50.0f, 100.2f);
    EXPECT_POINT(At("e", 1), 50.2f, 180.0f);  // onto q's start
}

TEST_F(Snap, ANodeOfProtectedPointsOnlyMovesNothing) {
    Open(Svg(Layer("Fest", Path("p", "M10,100 L50,100") + Path("q", "M50.3,100 L90,100"))));
    protectedLayerOn = 1;
    const dellmor::RunSummary summary = Run(0.5f);
    EXPECT_POINT(At("p", 1), 50.0f, 100.0f);
    EXPECT_POINT(At("q", 0), 50.3f, 100.0f);
    EXPECT_EQ(summary.nodes, 1);
    EXPECT_EQ(summary.moved, 0);
}

TEST_F(Snap, WithSeveralProtectedAnUnprotectedMemberFarFromThemStays) {
    // Seed u0 (0.45 from u1, p1 and p2); u1 0.9 from p1 and 0.64 from p2.
    // "Fest" is the second layer holding selected art.
    Open(Svg(Layer("Fest", Path("p1", "M100.45,100 L150,100") + Path("p2", "M100,99.55 L100,150")) +
             Layer("Wege", Path("u1", "M99.55,100 L60,100") + Path("u0", "M100,100 L100,50"))));
    protectedLayerOn = 1;
    protectedEntry = 1;
    const dellmor::RunSummary summary = Run(0.5f);
    EXPECT_POINT(At("u1", 0), 99.55f, 100.0f);
    EXPECT_POINT(At("u0", 0), 100.45f, 100.0f);  // onto p1, the last of the two equally near
    EXPECT_EQ(summary.moved, 1);
    EXPECT_EQ(summary.nodes, 1);
}

TEST_F(Snap, MarksEveryMovedPointOnItsOwnLayerMarkerLayersNeverMove) {
    Open(Svg(Layer("MARKIERUNG alt", Path("old", "M50.1,100 L60,100")) +
             Layer("Wege", Path("a", "M10,100 L50,100") + Path("b", "M50.3,100 L90,100"))));
    host::Layer* current = doc().currentLayer;
    markPoints = 1;
    const dellmor::RunSummary summary = Run(0.5f);
    EXPECT_EQ(summary.paths, 2);
    EXPECT_POINT(At("old", 0), 50.1f, 100.0f);
    const host::Layer* marks = doc().layerByTitle("MARKIERUNG Dellmor");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(doc().layers.front().get(), marks);
    EXPECT_EQ(doc().currentLayer, current);
    ASSERT_EQ(marks->root->children.size(), 2u);
    const host::Art& circle = *marks->root->children.front();
    ASSERT_EQ(circle.segments.size(), 4u);
    EXPECT_TRUE(circle.closed);
    EXPECT_NEAR(circle.segments[0].anchor.y - 100.0f, 1.4173235, 1e-5);  // top, 0.5 mm above
    EXPECT_NEAR(circle.segments[0].anchor.x, 50.15, 1e-5);
    EXPECT_FLOAT_EQ(circle.style->stroke.width, 0.08f);
    EXPECT_FLOAT_EQ(circle.style->fill.color.cmyk.cyan, 0.4f);
    EXPECT_FLOAT_EQ(circle.style->stroke.color.cmyk.magenta, 0.25f);
}

TEST_F(Snap, DistanceZeroSnapsOnlyAlmostEqualPoints) {
    Open(Svg(Layer("Wege", Path("a", "M10,100 L50,100") + Path("b", "M50.00005,100 L90,100") +
                               Path("c", "M10,50 L50,50") + Path("d", "M50.001,50 L90,50"))));
    const dellmor::RunSummary summary = Run(0.0f);
    EXPECT_EQ(summary.nodes, 1);
    EXPECT_EQ(summary.moved, 0);  // 0.000025 each: below the moved threshold
    EXPECT_EQ(At("a", 1).x, At("b", 0).x);
}

TEST_F(Snap, ABundleOfLinesCloserThanTheDistanceMovesOnlyTwoLevelsOfMerges) {
    // 40 lines 400 pt long, 0.3 pt apart, at 0.2 mm: at each end the lines'
    // nodes chain through the merges. The selection lists the topmost path
    // first: lines 39 to 36 meet, the others stay.
    std::string paths;
    for (int k = 0; k < 40; ++k) {
        const std::string y = std::to_string(20 + 0.3 * k);
        paths += Path("l" + std::to_string(k), "M100," + y + " L500," + y);
    }
    Open(Svg(Layer("Wege", paths)));
    const dellmor::RunSummary summary = Run(0.2f * 72.0f / 25.4f);
    EXPECT_EQ(Log("PlugInMessage30"), "und bei 78 Knoten");
    EXPECT_EQ(Log("PlugInMessage40"), "wurden 8 Punkte bewegt.");
    EXPECT_EQ(summary.moved, 8);
    for (int k = 0; k < 40; ++k) {
        const float drawn = 200.0f - static_cast<float>(20 + 0.3 * k);  // file y runs down
        const float expected = k >= 36 ? 200.0f - 31.25f : drawn;
        EXPECT_NEAR(At("l" + std::to_string(k), 0).y, expected, 1e-4) << k;
        EXPECT_EQ(At("l" + std::to_string(k), 1).y, At("l" + std::to_string(k), 0).y) << k;
    }
}

TEST_F(Snap, NothingSelectedChangesNothingAndLogsNothing) {
    Open(Svg(Layer("Wege", R"(<path d="M0,0 L10,10"/>)")));
    Run(0.5f, kSelectionInvalid);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

}  // namespace

#undef EXPECT_POINT
