// plughost batch with the test plug-in: every kind of step in one host run,
// the batch stopping at the first failing step, and every kind of bad
// script refused before any step runs.
#include "e2e_support.hpp"
#include "text.hpp"

#include <host/model/live_effects.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using e2e::fixture;
using host::Document;
using testsupport::runPlughost;

namespace {

using testsupport::contains;

// A folder with the fixture map, a data file and a dialog script, where a
// batch script is written and run (its paths are relative to it).
struct BatchFolder {
    testsupport::TempDir dir;
    BatchFolder() {
        std::filesystem::copy_file(fixture("map.svg"), dir.file("map.svg"));
        std::filesystem::create_directory(dir.file("out"));
        testsupport::writeFile(dir.file("points.tpt"), "1 2\n3 4\n");
        testsupport::writeFile(dir.file("up.json"), R"({"dialogs": [{"dialog": "TestPlugin Plug-in Dialog",
            "actions": [{"set": 4, "value": "0"}, {"set": 6, "value": "10"}, {"press": 1}]}]})");
    }
    testsupport::ProcessResult run(const std::string& script, std::vector<std::string> more = {}) {
        testsupport::writeFile(dir.file("batch.json"), script);
        std::vector<std::string> args = {"batch", dir.file("batch.json"), "--plugins", e2e::testPluginsDir(),
                                         "--no-preferences"};
        args.insert(args.end(), more.begin(), more.end());
        return runPlughost(args);
    }
    std::string file(const std::string& name) const { return dir.file(name); }
};

// The anchors that a saved file shows of the path named name (its live effects' output).
std::vector<FloatPoint> anchors(const std::string& svg, const std::string& name) {
    std::string error;
    auto doc = host::readSvgFile(svg, error);
    std::vector<FloatPoint> out;
    if (!doc) return out;
    doc->walk([&](host::Art* a) {
        if (a->name == name)
            for (const auto& s : host::shownGeometry(*a).segments) out.push_back(s.anchor);
    });
    return out;
}

// One run through every kind of step; module state (the palette, the tool's
// press) lives across them, and each step's output carries its number.
TEST(Batch, EveryStepInOneHostRun) {
    BatchFolder b;
    auto r = b.run(R"({"steps": [
        {"open": "map.svg"},
        {"place": {"format": "Test Points", "file": "points.tpt"}},
        {"select": ["none", "name:road"]},
        {"filter": "Move Selection", "dialogs": [{"dialog": "TestPlugin Plug-in Dialog",
            "actions": [{"set": 4, "value": "0"}, {"set": 6, "value": "0"}, {"press": 1}]}]},
        {"move": {"by": [10, -5]}},
        {"export": {"format": "Test Points", "file": "out/road.tpt"}},
        {"effect": "Move Selection", "dialogs": "up.json"},
        {"palette": "TestPlugin Palette", "actions": [{"set": 4, "value": "1"}, {"press": 3},
            {"select": ["none", "name:track"]}, {"press": 3}]},
        {"tool": "Test Move", "drag": [[0, 0], [5, 0]]},
        {"save": "out/result.svg"}
    ]})");
    ASSERT_EQ(r.status, 0) << r.err << r.out;

    // Output of each step after its number; the summaries on standard error.
    for (const char* line : {"[4] [dialog] TestPlugin Plug-in Dialog -> 1", "[4] [message log] TestPlugin",
                             "[4]     Verschobene Pfade: 1", "[7] [dialog] TestPlugin Plug-in Dialog -> 1",
                             "[8] [message log] Test Palette", "[8]     Nach oben: 1",
                             "[9] [message log] Test Move", "[9]     Versatz: 5.0 0.0"})
        EXPECT_TRUE(contains(r.out, std::string(line) + "\n")) << line << "\n" << r.out;
    EXPECT_EQ(r.err,
              "[4] changed: 0 created, 0 deleted, 0 changed; selection 1 \u2192 1; log +1 entry\n"
              "[7] changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1\n"
              "[8] changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n"
              "[8] changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n"
              "[9] changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n");

    // The move moved the road by 10, -5 before the export.
    EXPECT_EQ(testsupport::readFile(b.file("out/road.tpt")), "20 5\n70 5\n70 45\n");
    // Then the effect (10 mm up) and the palette (1 mm up) on the road; the
    // palette (1 mm up) and the tool (5 right) on the track.
    const float mm = 2.834647f;
    const auto road = anchors(b.file("out/result.svg"), "road");
    ASSERT_EQ(road.size(), 3u);
    EXPECT_NEAR(road[0].x, 20, 1e-3);
    EXPECT_NEAR(road[0].y, 5 + 11 * mm, 1e-3);
    const auto track = anchors(b.file("out/result.svg"), "track");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_NEAR(track[0].x, 105, 1e-3);
    EXPECT_NEAR(track[0].y, 100 + mm, 1e-3);
    EXPECT_EQ(anchors(b.file("out/result.svg"), "Test Points").size(), 2u) << "the placed points";
    EXPECT_TRUE(contains(testsupport::readFile(b.file("out/result.svg")), "carto:effect"));
    // Nothing else was written.
    EXPECT_FALSE(testsupport::fileExists(b.file("map.svg.tmp")));
}

// The script from standard input: its paths are relative to the current
// folder, absolute ones stand as they are.
TEST(Batch, ScriptFromStandardInput) {
    BatchFolder b;
    const std::string script = R"({"steps": [{"open": ")" + b.file("map.svg") +
                               R"("}, {"select": "all"}, {"move": {"by": [1, 1]}}, {"save": ")" +
                               b.file("moved.svg") + R"("}]})";
    auto r = runPlughost({"batch", "-", "--plugins", e2e::testPluginsDir(), "--no-preferences"},
                         {.stdinText = script});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto track = anchors(b.file("moved.svg"), "track");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[0].x, 101);
    EXPECT_EQ(track[0].y, 101);
}

// The batch stops at the first failing step with that step's exit status,
// and saves only what earlier steps were told to save.
TEST(Batch, StopsAtTheFirstFailingStep) {
    struct Case {
        const char* what;
        const char* failing;  // the third step
        int status;
        const char* err;
        std::vector<std::string> more;
    };
    const Case cases[] = {
        {"cancelled dialog",
         R"({"filter": "Move Selection", "dialogs": [{"dialog": "TestPlugin Plug-in Dialog", "actions": [{"press": 2}]}]})",
         2, "[3] plughost: cancelled ('STOP')", {}},
        {"cancel check", R"({"filter": "Move Selection"})", 2,
         "[3] plughost: cancelled: the cancel check answered yes (--cancel-after 1); the batch stops here",
         {"--cancel-after", "1"}},
        {"module error", R"({"select": "none"}, {"filter": "Move Selection"})", 1,
         "[4] plughost: the module answered '!sel'", {}},
        {"unknown layer", R"({"select": ["none", "layer:Rivers"]})", 1, "[3] plughost: no layer titled \"Rivers\"",
         {}},
        {"unreadable document", R"({"open": "broken.svg"})", 1, "[3] plughost: cannot read ", {}},
        {"effect on nothing", R"({"select": "none"}, {"effect": "Move Selection"})", 1,
         "[4] plughost: nothing is selected that the effect takes", {}},
    };
    for (const Case& c : cases) {
        BatchFolder b;
        testsupport::writeFile(b.file("broken.svg"), "<svg><g>");
        auto r = b.run(std::string(R"({"steps": [{"open": "map.svg"}, {"save": "before.svg"}, )") + c.failing +
                           R"(, {"save": "after.svg"}]})",
                       c.more);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << c.what << ": " << r.err;
        EXPECT_TRUE(testsupport::fileExists(b.file("before.svg"))) << c.what;
        EXPECT_FALSE(testsupport::fileExists(b.file("after.svg"))) << c.what;
    }
}

// A script that cannot run as written is refused as a usage error naming
// the step, its index and the key, before its first step (which would have
// saved a file) runs.
TEST(Batch, BadScriptsAreRefusedBeforeAnyStepRuns) {
    struct Case {
        const char* what;
        std::string script;  // the whole script when it starts with '{' or is not JSON, else a third step
        const char* err;
    };
    const Case cases[] = {
        {"not JSON", "{\"steps\": [\n  {\"open\": \"map.svg\"},\n  {\"save\" \"x.svg\"}\n]}",
         "not valid JSON: line 3, column 17: "},
        {"cut short", R"({"steps": [{"open": "map.svg"})", "not valid JSON: line 1, column "},
        {"number beyond a double", R"({"steps": [{"move": {"by": [1e400, 0]}}]})",
         "not valid JSON: number overflow parsing '1e400'"},
        {"not an object", "[]", "a batch script is an object with a \"steps\" list"},
        {"steps not a list", R"({"steps": {"open": "map.svg"}})", "\"steps\" must be a list"},
        {"unknown top key", R"({"steps": [], "step": []})", "unknown key \"step\" in the script"},
        {"a step not an object", "5", "step 3 (index 2): a step is an object"},
        {"unknown step", R"({"fitler": "Move Selection"})",
         "step 3 (index 2), key \"fitler\": unknown step \"fitler\"; did you mean \"filter\"?"},
        {"no step at all", R"({"dialogs": []})", "step 3 (index 2), key \"dialogs\": unknown step; a step is one of"},
        {"two steps in one", R"({"filter": "Move Selection", "effect": "Move Selection"})",
         "step 3 \"effect\" (index 2), key \"filter\": a step does one thing; this one names both \"effect\" "
         "and \"filter\""},
        {"unknown key", R"({"filter": "Move Selection", "dialog": []})",
         "step 3 \"filter\" (index 2), key \"dialog\": unknown key for a step \"filter\" (it also takes "
         "\"dialogs\"); did you mean \"dialogs\"?"},
        {"unknown filter", R"({"filter": "Move Everything"})",
         "step 3 \"filter\" (index 2), key \"filter\": no filter \"Move Everything\""},
        {"unknown effect", R"({"effect": "Blur"})", "step 3 \"effect\" (index 2), key \"effect\": no live effect"},
        {"unknown format", R"({"place": {"format": "Points", "file": "points.tpt"}})",
         "step 3 \"place\" (index 2), key \"place.format\": no file format \"Points\""},
        {"unknown palette", R"({"palette": "Palette", "actions": [{"press": 3}]})",
         "step 3 \"palette\" (index 2), key \"palette\": no palette \"Palette\""},
        {"unknown tool", R"({"tool": "Lasso", "drag": [[0, 0]]})",
         "step 3 \"tool\" (index 2), key \"tool\": no tool \"Lasso\""},
        {"empty name", R"({"filter": ""})", "key \"filter\": must be a text that is not empty"},
        {"name not a text", R"({"effect": 3})", "key \"effect\": must be a text"},
        {"open not a file", R"({"open": ["map.svg"]})", "key \"open\": is an SVG file, or {\"format\""},
        {"format without file", R"({"export": {"format": "Test Points"}})", "key \"export.file\": is missing"},
        {"format with more", R"({"open": {"format": "Test Points", "file": "a", "as": "b"}})",
         "key \"open.as\": unknown key"},
        {"move without by", R"({"move": [10, 5]})", "key \"move\": is {\"by\": [DX, DY]}"},
        {"move by one number", R"({"move": {"by": [10]}})", "key \"move.by\": is [DX, DY]"},
        {"move by text", R"({"move": {"by": ["10", "5"]}})", "key \"move.by\": is [DX, DY]"},
        {"move far out", R"({"move": {"by": [1e300, 0]}})", "key \"move.by\": is [DX, DY]"},
        {"tool without drag", R"({"tool": "Test Move"})", "key \"drag\": is missing"},
        {"drag empty", R"({"tool": "Test Move", "drag": []})", "key \"drag\": is [[X, Y], ...]"},
        {"drag point wrong", R"({"tool": "Test Move", "drag": [[0, 0], [5]]})",
         "key \"drag\": point 1 is not [X, Y]"},
        {"selection wrong", R"({"select": ["none", "some"]})",
         "key \"select\": a selection is all, none, layer:TITLE or name:TEXT, not \"some\""},
        {"selection empty", R"({"select": []})", "key \"select\": is a selection or a list of them"},
        {"palette without actions", R"({"palette": "TestPlugin Palette"})", "key \"actions\": is missing"},
        {"palette action wrong", R"({"palette": "TestPlugin Palette", "actions": [{"press": 3}, {"set": 4}]})",
         "key \"actions[1]\": \"set\" needs a \"value\""},
        {"palette selection wrong",
         R"({"palette": "TestPlugin Palette", "actions": [{"select": "some"}]})",
         "key \"actions[0]\": a selection is all, none"},
        {"dialogs entry wrong", R"({"filter": "Move Selection", "dialogs": [{"dialog": 5}]})",
         "key \"dialogs\": dialog script entry 0: \"dialog\" must be a string"},
        {"dialogs file missing", R"({"filter": "Move Selection", "dialogs": "nope.json"})",
         "key \"dialogs\": cannot read the dialog script "},
        {"dialogs file not JSON", R"({"filter": "Move Selection", "dialogs": "points.tpt"})",
         "key \"dialogs\": the dialog script is not valid JSON: line 1, column 3"},
        {"dialogs neither", R"({"filter": "Move Selection", "dialogs": 5})", "key \"dialogs\": is a list"},
        {"save into a missing folder", R"({"save": "nope/x.svg"})", "key \"save\": cannot write "},
        // A folder cannot be saved over: said before the filter runs, not after.
        {"save onto a folder",
         R"({"steps": [{"open": "map.svg"}, {"filter": "Move Selection", "dialogs": "up.json"},)"
         R"( {"save": "before.svg"}, {"save": "out"}]})",
         "step 4 \"save\" (index 3), key \"save\": cannot write "},
        {"save onto a folder, the reason", R"({"save": "out"})", "/out is a folder, not a file"},
        {"save onto a folder by its slash", R"({"save": "out/"})", "/out/ is a folder, not a file"},
        {"export into a missing folder", R"({"export": {"format": "Test Points", "file": "nope/x.tpt"}})",
         "key \"export.file\": cannot write "},
        {"nothing open first", R"({"steps": [{"select": "all"}, {"save": "before.svg"}]})",
         "step 1 \"select\" (index 0), key \"select\": no document is open yet"},
    };
    for (const Case& c : cases) {
        BatchFolder b;
        const bool whole = c.script.rfind("{\"steps\"", 0) == 0 || c.script == "[]";
        const std::string script =
            whole ? c.script
                  : R"({"steps": [{"open": "map.svg"}, {"save": "before.svg"}, )" + c.script + "]}";
        auto r = b.run(script);
        EXPECT_EQ(r.status, 64) << c.what << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_FALSE(testsupport::fileExists(b.file("before.svg"))) << c.what;
        EXPECT_EQ(testsupport::readFile(b.file("map.svg")), testsupport::readFile(fixture("map.svg"))) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(b.file("out"))) << c.what;
    }
    // A script file that is not there.
    auto missing = runPlughost({"batch", "/nonexistent/batch.json", "--plugins", e2e::testPluginsDir()});
    EXPECT_EQ(missing.status, 64);
    EXPECT_TRUE(contains(missing.err, "cannot read the batch script")) << missing.err;
}

// The README's workflow example with the built modules, on a copy of the
// examples folder (the batch saves next to its script).
TEST(Batch, TheWorkflowExample) {
    testsupport::TempDir dir;
    std::filesystem::copy(CARTO_EXAMPLES_DIR, dir.path(), std::filesystem::copy_options::recursive);
    auto r = runPlughost({"batch", dir.file("workflow.json"), "--plugins", testsupport::pluginsDir(),
                          "--no-preferences"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // What the modules logged and one summary per filter and effect (the
    // figures follow the example map, which grows with the modules).
    for (const char* line : {"[4] [message log] Change Names\n", "[8] [dialog] Zentrov Plug-in Dialog -> 1\n",
                             "[10] [message log] Ostrevel\n", "[12] [message log] Area Calculation\n"})
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
    std::vector<std::string> summaries;
    for (size_t at = 0; at < r.err.size();) {
        const size_t end = r.err.find('\n', at);
        summaries.push_back(r.err.substr(at, end - at));
        at = end == std::string::npos ? r.err.size() : end + 1;
    }
    ASSERT_EQ(summaries.size(), 4u) << r.err;
    EXPECT_EQ(summaries[0].rfind("[4] changed: 0 created, 0 deleted, ", 0), 0u) << r.err;  // renamed
    EXPECT_EQ(summaries[1].rfind("[8] changed: 0 created, 0 deleted, ", 0), 0u) << r.err;  // the rivers
    EXPECT_EQ(summaries[2].rfind("[10] changed: 0 created, 0 deleted, 0 changed; selection ", 0), 0u) << r.err;
    EXPECT_EQ(summaries[3].rfind("[12] changed: ", 0), 0u) << r.err;  // the area labels

    // The names were changed, the place names lifted by 4 points.
    std::string error;
    auto before = host::readSvgFile(dir.file("map.svg"), error);
    auto after = host::readSvgFile(dir.file("workflow-result.svg"), error);
    ASSERT_TRUE(before && after) << error;
    std::vector<std::string> names;
    after->walk([&](host::Art* a) { names.push_back(a->name); });
    EXPECT_NE(std::find(names.begin(), names.end(), "M\u00fchlensee"), names.end());
    std::vector<FloatPoint> was, now;
    Document::walkLayer(*before->layerByTitle("Namen"), [&](host::Art* a) {
        if (a->text) was.push_back(a->text->anchor);
    });
    Document::walkLayer(*after->layerByTitle("Namen"), [&](host::Art* a) {
        if (a->text) now.push_back(a->text->anchor);
    });
    ASSERT_FALSE(was.empty());
    ASSERT_EQ(was.size(), now.size());
    for (size_t i = 0; i < was.size(); ++i) {
        EXPECT_NEAR(now[i].x, was[i].x, 1e-3);
        EXPECT_NEAR(now[i].y, was[i].y + 4, 1e-3);
    }
}

}  // namespace
