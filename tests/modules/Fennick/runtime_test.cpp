// The tools in-process: the module's shared object started by the host's
// runtime, dragged on documents built in the test, so that what SVG does not
// keep (corner flags, odd dictionary entries) can be looked at: start-up
// registrations and resources, cursors, corner flags, the default radius,
// and a host error in the middle of an event.
#include "fennick.hpp"
#include "plugin_runtime.hpp"
#include "support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/dialogs/transcript.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/suite_server.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fennick::kPointsPerMm;

// Page 300 high: document y = 300 - SVG y. The press point is (100, 150).
// "strahl" runs along y = 150 with anchors at the press point, 5, 19, 21 mm
// away and, on "gesperrt", a path on a layer the test may lock.
std::string Fixture() {
    auto x = [](double mm) { return std::to_string(100 + mm * kPointsPerMm); };
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
                   width="300pt" height="300pt" viewBox="0 0 300 300">
        <g inkscape:groupmode="layer" inkscape:label="Oben">
          <path data-name="gesperrt" data-selected="true" d="M100,160 L102,160"/>
        </g>
        <g inkscape:groupmode="layer" inkscape:label="Karte">
          <path data-name="strahl" data-selected="true" d="M100,150 L)" +
           x(5) + ",150 L" + x(19) + ",150 L" + x(21) + R"(,150"/>
        </g>
      </svg>)";
}

class SpecialMoveRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override {
        StartModule(FENNICK_SO, "Fennick.so");
        if (HasFatalFailure()) return;
        std::string error;
        move_ = runtime_->findTool("Special Move", error);
        range_ = runtime_->findTool("Range for Special Move", error);
        ASSERT_TRUE(move_ && range_) << error;
        auto doc = host::readSvgString(Fixture(), error);
        ASSERT_TRUE(doc) << error;
        host_->setDocument(std::move(doc));
    }
    void TearDown() override {
        if (runtime_) {
            runtime_->shutdown();
            const host::Counters& c = host_->counters();
            EXPECT_EQ(c.liveHandles, 0);
            EXPECT_EQ(c.liveArtSets, 0);
            EXPECT_EQ(c.dictionaryRefs, 0);
            EXPECT_EQ(c.suiteAcquisitions, 0);
        }
        OneModuleRuntimeTest::TearDown();
    }

    host::Art& Named(const std::string& name) {
        host::Art* found = nullptr;
        host_->document()->walk([&](host::Art* art) {
            if (art->name == name && found == nullptr) found = art;
        });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*host_->document()->dictionary); }

    host::ToolRecord* move_ = nullptr;
    host::ToolRecord* range_ = nullptr;
};

TEST_F(SpecialMoveRuntime, StartUpRegistersBothToolsInOneGroupWithTheirIconsAndCursors) {
    const host::Module& module = *runtime_->startedModules().at(0);
    EXPECT_EQ(module.properties.pluginName, "Fennick");
    EXPECT_EQ(move_->title, "Special Move");
    EXPECT_EQ(move_->tooltip, "Special Move");
    EXPECT_EQ(range_->name, "Range for Special Move");
    EXPECT_EQ(move_->options, 1);
    EXPECT_EQ(move_->iconResourceId, 16051);
    EXPECT_EQ(range_->iconResourceId, 16052);
    EXPECT_EQ(move_->group, range_->group);
    EXPECT_EQ(move_->toolset, range_->toolset);
    EXPECT_NE(host_->registry().pluginState(module.ref()).options & 2, 0);

    // The tool's icon 16051 and the error box's icon group 16051 are both there,
    // and the icon service takes the icon.
    ASSERT_NE(module.resources.icon(16051), nullptr);
    ASSERT_NE(module.resources.iconGroup(16051), nullptr);
    EXPECT_EQ(module.resources.dialog(16051)->item(4)->iconId, 16051);
    const auto* icons = static_cast<const ADMIconSuite*>(host_->suites().find(kADMIconSuite, 1));
    ASSERT_NE(icons, nullptr);
    IconRef icon = icons->GetFromResource(module.ref(), 16051, 0);
    EXPECT_EQ(icons->GetType(icon), kIconTypeIcon);
    icons->Destroy(icon);

    // Tracking sets the range tool's cursor 16002, every other tool's 16001.
    ASSERT_EQ(runtime_->dragTool(*range_, {{0, 0}}).code, kNoErr);
    EXPECT_EQ(host_->registry().cursor().resourceId, 16002);
    EXPECT_EQ(host_->registry().cursor().plugin, module.ref());
    ASSERT_EQ(runtime_->dragTool(*move_, {{0, 0}}).code, kNoErr);
    EXPECT_EQ(host_->registry().cursor().resourceId, 16001);
    // A press and release without a drag event changes and logs nothing.
    EXPECT_TRUE(Log().empty());
}

// Moved segments get the corner flag; a selected anchor at R or farther is
// written back as it was read.
TEST_F(SpecialMoveRuntime, MovedSegmentsBecomeCornersOthersKeepTheirFlag) {
    host::Art& line = Named("strahl");
    for (PathSegment& segment : line.segments) segment.corner = 0;
    ASSERT_EQ(runtime_->dragTool(*move_, {{100, 150}, {103, 154}}).code, kNoErr);
    const host::Art& moved = Named("strahl");
    ASSERT_EQ(moved.segments.size(), 4u);
    EXPECT_EQ(moved.segments[0].corner, 1);
    EXPECT_EQ(moved.segments[1].corner, 1);
    EXPECT_EQ(moved.segments[2].corner, 1);  // 19 mm: inside the default 20 mm
    EXPECT_EQ(moved.segments[3].corner, 0);
    EXPECT_FLOAT_EQ(moved.segments[0].anchor.x, 103);
    EXPECT_FLOAT_EQ(moved.segments[0].anchor.y, 154);
    const std::vector<host::LogEntry> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].title, "Special Move");
    EXPECT_EQ(log[0].lineCount, "2");
    // strahl's four anchors and gesperrt's two.
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Anzahl bewegter Paths: 2", "Anzahl bewegter Punkte: 6"}));
}

// "Radius Range" absent, not a finite number, 0 or negative: absent and the
// odd values count as 20 mm (19 mm moves, 21 mm stays); 0 and below move
// nothing, though every selected anchor is counted.
TEST_F(SpecialMoveRuntime, RadiusEntryAbsentNotFiniteZeroOrNegative) {
    const std::string original = Fixture();
    struct Case {
        const char* what;
        std::optional<float> radius;
        bool reaches19mm;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"absent", std::nullopt, true},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), true},
        {"infinite", inf, true},
        {"minus infinite", -inf, true},
        {"zero", 0.0f, false},
        {"negative", -5.0f, false},
        {"25 mm", 25.0f, true},
    };
    for (const Case& c : cases) {
        std::string error;
        auto doc = host::readSvgString(original, error);
        ASSERT_TRUE(doc) << error;
        if (c.radius) {
            host::DictEntry& entry = doc->dictionary->set("Radius Range");
            entry.type = kRealEntry;
            entry.real = *c.radius;
        }
        host_->setDocument(std::move(doc));
        ASSERT_EQ(runtime_->dragTool(*move_, {{100, 150}, {100, 160}}).code, kNoErr) << c.what;
        const host::Art& line = Named("strahl");
        const bool moving = !c.radius || *c.radius > 0 || !std::isfinite(*c.radius);
        EXPECT_EQ(line.segments[0].anchor.y != 150, moving) << c.what;
        EXPECT_EQ(line.segments[2].anchor.y != 150, c.reaches19mm) << c.what;
        EXPECT_EQ(line.segments[3].anchor.y != 150, c.radius && *c.radius == 25.0f) << c.what;
        // The special move never writes the radius.
        const host::DictEntry* entry = host_->document()->dictionary->find("Radius Range");
        EXPECT_EQ(entry != nullptr, c.radius.has_value()) << c.what;
        const std::vector<host::LogEntry> log = Log();
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].lines[1], "Anzahl bewegter Punkte: 6") << c.what;
    }
}

// A host error in the middle of an event ends it with the error (shown in
// the error box): the path written before stays moved, nothing is logged,
// and the art set and the dictionary reference are given back.
TEST_F(SpecialMoveRuntime, AHostErrorEndsTheEventAndIsReported) {
    // "Karte" is the top layer, so strahl is written first; gesperrt, on the
    // locked layer below, cannot be written.
    host_->document()->layerByTitle("Oben")->editable = false;
    const host::RunResult result = runtime_->dragTool(*move_, {{100, 150}, {100, 152}});
    EXPECT_EQ(result.code, kLayerLockedOrHidden);
    EXPECT_TRUE(Log().empty());
    EXPECT_FLOAT_EQ(Named("strahl").segments[0].anchor.y, 152);
    EXPECT_FLOAT_EQ(Named("gesperrt").segments[0].anchor.y, 140);
    bool reported = false;
    for (const auto& event : host_->transcript().events())
        reported = reported || event.kind == host::TranscriptEvent::Kind::ErrorBox;
    EXPECT_TRUE(reported) << host_->transcript().text();
    EXPECT_EQ(host_->counters().liveArtSets, 0);
    EXPECT_EQ(host_->counters().dictionaryRefs, 0);

    // Unlocked again, the range tool's drag stores the radius and logs it
    // with two decimals, five characters wide.
    host_->document()->layerByTitle("Oben")->editable = true;
    ASSERT_EQ(runtime_->dragTool(*range_, {{0, 0}, {3 * kPointsPerMm, 4 * kPointsPerMm}}).code, kNoErr);
    const std::vector<host::LogEntry> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].title, "Range for Special Move");
    EXPECT_EQ(log[0].lineCount, "1");
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Radius des Anwendungsbereiches:  5.00"}));
    EXPECT_NEAR(host_->document()->dictionary->find("Radius Range")->real, 5.0f, 1e-5);
}

}  // namespace
