// The parameter dialog through the host's runtime and dialog scripts: the
// first-use values, the layer list, what OK stores, Cancel restoring the
// block, and a document without a layer to write to.
#include "hadrum.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>
#include <plugin_runtime.hpp>
#include <support.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace hadrum;

const char* const kDialog = "Hadrum Plug-in Dialog";

// Layers, top first (the last group in SVG is the top layer): one with
// selected art, one hidden, two that qualify (visible, editable, nothing
// selected), one locked.
std::string Map(bool everyLayerHasSelection) {
    const std::string selected = everyLayerHasSelection ? R"( data-selected="true")" : "";
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
           R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="400" height="300">)"
           R"(<g inkscape:groupmode="layer" inkscape:label="Leer"><path data-name="x")" +
           selected + R"( d="M 1 1 L 2 2"/></g>)"
           R"(<g inkscape:groupmode="layer" inkscape:label="Gesperrt" sodipodi:insensitive="true"></g>)"
           R"(<g inkscape:groupmode="layer" inkscape:label="Cluster"><path data-name="y")" +
           selected + R"( d="M 5 1 L 6 2"/></g>)"
           R"(<g inkscape:groupmode="layer" inkscape:label="Versteckt" style="display:none"></g>)"
           R"(<g inkscape:groupmode="layer" inkscape:label="Orte">)"
           R"(<circle data-name="A1" data-selected="true" cx="50" cy="250" r="1"/>)"
           R"(<circle data-name="A2" data-selected="true" cx="53" cy="250" r="1"/>)"
           R"(</g></svg>)";
}

class Dialog : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override {
        Start(HADRUM_SO, "Hadrum.so", "Point Cluster");
        if (HasFatalFailure()) return;
        Open(false);
    }
    void Open(bool everyLayerHasSelection) {
        std::string error;
        auto doc = host::readSvgString(Map(everyLayerHasSelection), error);
        ASSERT_TRUE(doc) << error;
        host_->setDocument(std::move(doc));
    }
    void Script(const std::string& actions) {
        std::string error;
        ASSERT_TRUE(host_->dialogs().loadScript(
            R"({"dialogs":[{"dialog":")" + std::string(kDialog) + R"(","actions":[)" + actions + "]}]}", error))
            << error;
    }
    host::RunResult Run() { return runtime_->runFilter(*filter_); }
    ClusterParameters Block() {
        ClusterParameters p{};
        const std::vector<uint8_t>* bytes = host_->memory().bytes(filter_->parameters);
        EXPECT_TRUE(bytes && bytes->size() == sizeof p);
        if (bytes && bytes->size() == sizeof p) std::memcpy(&p, bytes->data(), sizeof p);
        return p;
    }
    std::vector<const host::TranscriptEvent*> Events(host::TranscriptEvent::Kind kind) {
        std::vector<const host::TranscriptEvent*> events;
        for (const auto& e : host_->transcript().events())
            if (e.kind == kind) events.push_back(&e);
        return events;
    }
    std::string Field(const host::TranscriptEvent& e, const char* item) {
        const std::string* text = e.field(item);
        return text ? *text : "(none)";
    }
};

TEST_F(Dialog, FirstUseShowsTheDefaultsAndOkKeepsThem) {
    ASSERT_EQ(Run().code, kNoErr);  // no script: OK on what the dialog shows
    Open(false);
    ASSERT_EQ(Run().code, kNoErr);
    const auto dialogs = Events(host::TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 2u);
    for (const host::TranscriptEvent* d : dialogs) {
        EXPECT_EQ(Field(*d, "8"), "Cluster");  // the first layer in the list
        EXPECT_EQ(Field(*d, "10"), "punktbezogen (Kreise)");
        EXPECT_EQ(Field(*d, "7"), "2.00");
        EXPECT_EQ(Field(*d, "9"), "2");
        EXPECT_EQ(Field(*d, "11"), "mittel");
        EXPECT_EQ(Field(*d, "12"), "mittel");
        EXPECT_EQ(Field(*d, "13"), "mittel");
    }
    const ClusterParameters p = Block();
    EXPECT_NEAR(p.maxDistance, kDefaultDistance, 1e-5);
    EXPECT_EQ(p.outputLayerIndex, 0);
    EXPECT_STREQ(p.outputLayerTitle, "Cluster");
    EXPECT_EQ(p.objectType, 0);
    EXPECT_EQ(p.minPoints, 2);
    EXPECT_EQ(p.vertexDensity, 1);
    EXPECT_EQ(p.interpolation, 2);
    EXPECT_EQ(p.smoothing, 2);
    EXPECT_EQ(p.objectRecords, 0u);
    EXPECT_EQ(host::readMessageLog(*host_->document()->dictionary).size(), 1u);
}

TEST_F(Dialog, TheLayerListHoldsTheVisibleEditableLayersWithoutSelectedArt) {
    // The list: "Cluster", "Leer", then the empty placeholder. Picking a
    // layer that is not in it ("Orte" holds the selection, "Gesperrt" is
    // locked, "Versteckt" hidden) refuses the script, which names the entries.
    for (const char* absent : {"Orte", "Gesperrt", "Versteckt"}) {
        SCOPED_TRACE(absent);
        host_->transcript().clear();
        Script(std::string(R"({"pick":8,"text":")") + absent + R"("},{"press":1})");
        EXPECT_EQ(Run().code, kCancelled);
        const auto problems = Events(host::TranscriptEvent::Kind::ScriptProblem);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0]->refused);
        EXPECT_NE(problems[0]->title.find("no such entry; the entries are 0 \"Cluster\", 1 \"Leer\", 2 \"\""),
                  std::string::npos)
            << problems[0]->title;
    }
    host_->transcript().clear();
    Script(R"({"pick":8,"position":3},{"press":1})");
    EXPECT_EQ(Run().code, kCancelled);
    host_->transcript().clear();
    Script(R"({"pick":8,"text":"Leer"},{"set":7,"value":"1.5"},{"set":9,"value":"3"},)"
           R"({"pick":10,"position":2},{"pick":11,"text":"hoch"},{"pick":12,"text":"keine"},)"
           R"({"pick":13,"text":"stark"},{"press":1})");
    ASSERT_EQ(Run().code, kNoErr);
    EXPECT_TRUE(Events(host::TranscriptEvent::Kind::ScriptProblem).empty());
    const ClusterParameters p = Block();
    EXPECT_EQ(p.outputLayerIndex, 1);
    EXPECT_STREQ(p.outputLayerTitle, "Leer");
    EXPECT_NEAR(p.maxDistance, 1.5 * 2.834647, 1e-4);
    EXPECT_EQ(p.minPoints, 3);
    EXPECT_EQ(p.objectType, 2);
    EXPECT_EQ(p.vertexDensity, 2);
    EXPECT_EQ(p.interpolation, 0);
    EXPECT_EQ(p.smoothing, 3);
}

TEST_F(Dialog, CancelRestoresTheBlock) {
    Script(R"({"pick":8,"text":"Leer"},{"set":7,"value":"3"},{"press":1})");
    ASSERT_EQ(Run().code, kNoErr);
    const std::vector<uint8_t> before = *host_->memory().bytes(filter_->parameters);
    Script(R"({"pick":8,"text":"Orte"},{"set":7,"value":"7"},{"set":9,"value":"40"},{"pick":13,"position":0},)"
           R"({"press":2})");
    const std::string document = host::writeSvgString(*host_->document());
    EXPECT_EQ(Run().code, kCancelled);
    EXPECT_EQ(*host_->memory().bytes(filter_->parameters), before);
    EXPECT_EQ(host::writeSvgString(*host_->document()), document);
}

TEST_F(Dialog, WithoutALayerToWriteToNothingChanges) {
    Open(true);
    const std::string document = host::writeSvgString(*host_->document());
    // The list holds the empty entry alone: a script that picks another is refused.
    Script(R"({"pick":8,"position":1},{"press":1})");
    EXPECT_EQ(Run().code, kCancelled);
    const auto problems = Events(host::TranscriptEvent::Kind::ScriptProblem);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0]->title.find("no such entry; the entries are 0 \"\""), std::string::npos) << problems[0]->title;
    Script(R"({"press":1})");
    EXPECT_EQ(Run().code, kNoErr);  // the filter answers 0; the run stopped silently
    EXPECT_STREQ(Block().outputLayerTitle, "");
    EXPECT_EQ(host::writeSvgString(*host_->document()), document);
    EXPECT_TRUE(Events(host::TranscriptEvent::Kind::ErrorBox).empty());
    EXPECT_TRUE(Events(host::TranscriptEvent::Kind::LogEntry).empty());
}

}  // namespace
