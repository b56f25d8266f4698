// plughost with the built modules: a run does what was asked or says why
// not. A dialog script that does not fit the module's dialogs is refused
// (exit 64, nothing saved, also when quiet); a run the cancel check stopped
// is cancelled (exit 2, nothing saved); a placement that could not read its
// file ends the run; export gets its data in the same run; a selection by a
// name that nothing carries is refused as a missing layer is.
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

using testsupport::contains;

std::string examples(const std::string& name) { return std::string(CARTO_EXAMPLES_DIR) + "/" + name; }

std::vector<std::string> withPlugins(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", testsupport::pluginsDir(), "--no-preferences"});
    return args;
}

const char* const kSnap = R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "0.5"}]}]})";

// Scripts for Snap Points that do not fit its dialogs, with what the error
// says; each is refused in run and in batch, quiet or not.
struct Misfit {
    const char* what;
    std::string script;
    std::string message;
    bool beforeTheRun;  // found from the resources, before anything runs
};

const std::vector<Misfit>& misfits() {
    static const std::vector<Misfit> rows = {
        {"a mistyped dialog name",
         R"({"dialogs": [{"dialog": "Dellmor Plugin Dialog", "actions": [{"set": 4, "value": "0.5"}]}]})",
         "dialog script entry 0 (dialog \"Dellmor Plugin Dialog\"): no dialog of that name in "
         "Dellmor.so; did you mean \"Dellmor Plug-in Dialog\"?",
         true},
        {"a resource the module lacks", R"({"dialogs": [{"resource": 16200, "actions": [{"press": 1}]}]})",
         "dialog script entry 0 (resource 16200): no dialog of resource 16200 in Dellmor.so", true},
        {"an item the dialog lacks",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"check": 44, "on": true}]}]})",
         "action 0 (check item 44): the dialog has no item 44", true},
        {"a value with its unit",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "0.5mm"}]}]})",
         "set item 4 to \"0.5mm\": not a number (the field takes millimetres, typed without the unit)", false},
        {"an action the item cannot take",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"pick": 4, "position": 0}]}]})",
         "pick position 0 of item 4: only popups, list boxes and menu buttons have entries", false},
        // Actions that would not be applied as written: refused, not skipped.
        {"an action after OK",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"press": 1}, {"set": 4, "value": "0.5"}]}]})",
         "Dellmor Plug-in Dialog: the dialog had ended (OK was pressed); 1 action(s) not applied, from \"set item 4 to "
         "\"0.5\"\"",
         false},
        {"a pick on an item a later action enables",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"pick": 8, "text": "Gemeinden"}, )"
         R"({"check": 7, "on": true}]}]})",
         "item 8 is disabled when this action comes (pick entry \"Gemeinden\" of item 8); an action that enables or "
         "shows it must come first",
         false},
        {"an action of the wrong kind on a disabled item",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 8, "value": "1"}]}]})",
         "item 8 is disabled when this action comes (set item 8 to \"1\")", false},
        {"a second entry for the main dialog",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "0.010"}]}, )"
         R"({"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "0.5"}]}]})",
         "entry 1 (dialog \"Dellmor Plug-in Dialog\", 1 action): \"Dellmor Plug-in Dialog\" is the module's main "
         "dialog, which opens once per run and took an earlier entry; a second entry for it is not applied",
         false},
        {"a value beyond the field's limits",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "100"}]}]})",
         "set item 4 to \"100\": outside the field's limits: it takes 0.000 to 35.278 millimetres", false},
        {"a value the field rounds to another",
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "0.0004"}]}]})",
         "set item 4 to \"0.0004\": the field takes 3 decimals and would hold 0.000 millimetres", false},
    };
    return rows;
}

TEST(PlughostScripts, AScriptThatDoesNotFitIsRefusedInRunAndNothingIsSaved) {
    for (const Misfit& m : misfits()) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(m.what) + (quiet ? ", quiet" : ""));
            testsupport::TempDir dir;
            testsupport::writeFile(dir.file("script.json"), m.script);
            std::vector<std::string> args = {"run", "--filter", "Snap Points", "--in", examples("map.svg"), "--out",
                                             dir.file("out.svg"), "--select", "layer:Gemeinden", "--dialogs",
                                             dir.file("script.json")};
            if (quiet) args.insert(args.begin(), "-q");
            const auto run = runPlughost(withPlugins(args));
            EXPECT_EQ(run.status, 64) << run.err;
            EXPECT_TRUE(contains(run.err, m.message)) << run.err;
            EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
            // Found before the run: the filter did not run at all.
            EXPECT_EQ(contains(run.err, "changed:") || contains(run.err, "no change"), !m.beforeTheRun) << run.err;
            if (quiet) {
                EXPECT_EQ(run.out, "");
            }
        }
    }
}

TEST(PlughostScripts, ABatchFindsNamesAndItemsBeforeItsFirstStepAndValuesWhereTheyAreTyped) {
    for (const Misfit& m : misfits()) {
        SCOPED_TRACE(m.what);
        testsupport::TempDir dir;
        testsupport::writeFile(dir.file("script.json"), m.script);
        testsupport::writeFile(dir.file("batch.json"),
                               R"({"steps": [{"open": ")" + examples("map.svg") + R"("}, {"save": "first.svg"},
                                   {"select": "layer:Gemeinden"},
                                   {"filter": "Snap Points", "dialogs": "script.json"}, {"save": "out.svg"}]})");
        const auto run = runPlughost(withPlugins({"-q", "batch", dir.file("batch.json")}));
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_TRUE(contains(run.err, m.message)) << run.err;
        const std::string where = m.beforeTheRun ? "step 4 \"filter\" (index 3), key \"dialogs\": "
                                                 : "[4] plughost: the dialog script does not fit the dialog";
        EXPECT_TRUE(contains(run.err, where)) << run.err;
        // Names and items are found before the first step; a value when it is typed.
        EXPECT_EQ(testsupport::fileExists(dir.file("first.svg")), !m.beforeTheRun);
        EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
    }
}

TEST(PlughostScripts, ABatchFindsAPaletteActionOnAnItemThePaletteLacksBeforeItsFirstStep) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": ")" + examples("map.svg") + R"("},
        {"save": "first.svg"},
        {"palette": "Inform Selected Dialog", "actions": [{"press": 3}, {"select": "all"}, {"press": 99}]}]})");
    const auto run = runPlughost(withPlugins({"-q", "batch", dir.file("batch.json")}));
    EXPECT_EQ(run.status, 64) << run.err;
    EXPECT_TRUE(contains(run.err, "step 3 \"palette\" (index 2), key \"actions[2]\": the palette \"Aldwyn\": the "
                                  "dialog has no item 99"))
        << run.err;
    EXPECT_FALSE(testsupport::fileExists(dir.file("first.svg")));
}

TEST(PlughostScripts, AnEntryForADialogOfTheModuleThatDidNotOpenStaysANote) {
    testsupport::TempDir dir;
    // The warning 16045 opens only for a snap distance beyond the shortest segment.
    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "0.5"}]},
                                           {"dialog": "", "resource": 16045, "actions": [{"press": 1}]}]})");
    const auto run = runPlughost(withPlugins({"run", "--filter", "Snap Points", "--in", examples("map.svg"), "--out",
                                              dir.file("out.svg"), "--select", "layer:Gemeinden", "--dialogs",
                                              dir.file("script.json")}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "plughost: warning: [dialog script] unused entry 1 (dialog \"\", resource 16045"))
        << run.err;
    EXPECT_TRUE(testsupport::fileExists(dir.file("out.svg")));
    // The script's 0.5 mm is what ran.
    EXPECT_TRUE(contains(run.out, "4: 0.500")) << run.out;
}

// Each of these modules answers the host as its own rules say when the cancel
// check answers yes (0 with half its work, or nothing done): the run is
// cancelled all the same.
TEST(PlughostCancel, ARunTheCancelCheckStoppedIsCancelledAndSavesNothing) {
    struct Case {
        std::vector<std::string> args;  // after "run"
    };
    const std::vector<Case> cases = {
        {{"--filter", "Point Cluster", "--in", examples("map.svg"), "--select", "layer:Siedlungspunkte", "--dialogs",
          examples("point-cluster.json")}},
        {{"--filter", "Lomvard", "--in", examples("map.svg"), "--dialogs",
          examples("lomvard-keep-copies-and-fragments.json")}},
        {{"--filter", "Regular Line Pattern", "--in", examples("map.svg"), "--select", "none", "--select",
          "layer:Gew\u00e4sser", "--dialogs", examples("line-pattern.json")}},
        {{"--filter", "Kestrin", "--in", examples("map.svg"), "--select", "layer:Stra\u00dfen", "--dialogs",
          examples("kestrin-continuity-branches.json")}},
        {{"--filter", "Ravisk", "--in", examples("map.svg"), "--select", "layer:Gemeinden", "--dialogs",
          examples("ravisk-protect-area-nodes.json")}},
        {{"--filter", "Smooth Line Width", "--in", examples("map.svg"), "--select", "layer:Gew\u00e4sser", "--dialogs",
          examples("smooth-line-width.json")}},
        {{"--filter", "Adaption to one path", "--in", examples("bachlauf.svg"), "--dialogs",
          examples("adaption-bachlauf.json")}},
        {{"--filter", "Restore Area Nodes", "--in", examples("gemeinden-digitalisiert.svg")}},
        {{"--filter", "Snap Points", "--in", examples("map.svg"), "--select", "layer:Gemeinden", "--dialogs",
          examples("snap-points.json")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        testsupport::TempDir dir;
        std::vector<std::string> args = {"-q", "run", "--out", dir.file("out.svg"), "--cancel-after", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runPlughost(withPlugins(args));
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(contains(run.err, "plughost: cancelled: the cancel check answered yes (--cancel-after 1); nothing "
                                      "is saved\n"))
            << run.err;
        EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
    }
}

TEST(PlughostCancel, ABatchStopsAtTheStepTheCancelCheckStopped) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": ")" + examples("map.svg") + R"("},
        {"select": "layer:Gemeinden"},
        {"filter": "Snap Points", "dialogs": ")" + examples("snap-points.json") + R"("}, {"save": "out.svg"}]})");
    const auto run = runPlughost(withPlugins({"-q", "batch", dir.file("batch.json"), "--cancel-after", "1"}));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(contains(run.err, "[3] plughost: cancelled: the cancel check answered yes (--cancel-after 1); the "
                                  "batch stops here\n"))
        << run.err;
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
}

TEST(PlughostPlace, APlacementThatCouldNotReadItsFileEndsTheRun) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("bad.vro"), "Ort\tX\tY\nA\t1\n");
    const auto run = runPlughost(withPlugins(
        {"run", "--filter", "Quenlor:Diagrams", "--in", examples("map.svg"), "--out", dir.file("out.svg"), "--place",
         "Tab separated Excel text file=" + dir.file("bad.vro"), "--dialogs", examples("diagrams.json")}));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "plughost: the placement of " + dir.file("bad.vro") +
                                      " failed: its module reported \"VRO: Read Statistic Data Error\" in the message "
                                      "log; nothing is saved\n"))
        << run.err;
    // The filter did not run on the map with the frame.
    EXPECT_FALSE(contains(run.err, "no change")) << run.err;
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));

    // In a batch, the place step ends it.
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": ")" + examples("map.svg") + R"("},
        {"place": {"format": "Tab separated Excel text file", "file": "bad.vro"}}, {"save": "out.svg"}]})");
    const auto batch = runPlughost(withPlugins({"-q", "batch", dir.file("batch.json")}));
    EXPECT_EQ(batch.status, 1) << batch.err;
    EXPECT_TRUE(contains(batch.err, "[2] plughost: the placement of " + dir.file("bad.vro") + " failed"))
        << batch.err;
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
}

TEST(PlughostExport, ExportPlacesItsTableInTheSameRunAndSaysWhyWithout) {
    testsupport::TempDir dir;
    const std::string format = "Tab separated Excel text file";
    const auto placed = runPlughost(withPlugins({"export", "--format", format, "--file", dir.file("out.vro"), "--in",
                                                 examples("map.svg"), "--place",
                                                 format + "=" + examples("statistic-data.vro")}));
    EXPECT_EQ(placed.status, 0) << placed.err;
    const std::string table = testsupport::readFile(dir.file("out.vro"));
    EXPECT_TRUE(contains(table, "\tLindenau\t")) << table;

    const auto alone = runPlughost(withPlugins(
        {"export", "--format", format, "--file", dir.file("alone.vro"), "--in", examples("map.svg")}));
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_TRUE(contains(alone.err, "plughost: the modules started afresh for this export and hold only what it "
                                    "placed"))
        << alone.err;
    EXPECT_FALSE(testsupport::fileExists(dir.file("alone.vro")));
}

TEST(PlughostSelect, ANameOrALayerThatNothingCarriesIsRefusedAlike) {
    struct Case {
        std::string spec;
        std::string message;
    };
    for (const Case& c : {Case{"name:Nirgendwo", "plughost: no art named \"Nirgendwo\"\n"},
                          Case{"layer:Nirgendwo", "plughost: no layer titled \"Nirgendwo\"\n"}}) {
        SCOPED_TRACE(c.spec);
        testsupport::TempDir dir;
        const auto run = runPlughost(withPlugins({"-q", "run", "--filter", "Area Calculation (incl. Bezier)", "--in",
                                                  examples("map.svg"), "--out", dir.file("out.svg"), "--select",
                                                  c.spec}));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));

        testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": ")" + examples("map.svg") +
                                                           R"("}, {"select": ")" + c.spec + R"("}]})");
        const auto batch = runPlughost(withPlugins({"-q", "batch", dir.file("batch.json")}));
        EXPECT_EQ(batch.status, 1) << batch.err;
        EXPECT_TRUE(contains(batch.err, "[2] " + c.message)) << batch.err;
    }
}

}  // namespace

// A dialog name of 10 MB that no dialog carries is refused as a short one is,
// its echo bounded and said once.
TEST(PlughostScripts, AHugeDialogNameIsRefusedWithABoundedEcho) {
    testsupport::TempDir dir;
    const std::string name(10u << 20, 'D');
    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs": [{"dialog": ")" + name + R"(", "actions": [{"set": 4, "value": "0.5"}]}]})");
    const auto run = runPlughost(withPlugins({"-q", "run", "--filter", "Snap Points", "--in", examples("map.svg"),
                                              "--out", dir.file("out.svg"), "--dialogs", dir.file("script.json")}));
    EXPECT_EQ(run.status, 64);
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
    EXPECT_LT(run.err.size(), 1000u);
    const std::string shown = "(dialog \"" + std::string(120, 'D') + "... (10485760 bytes)\"): no dialog of that name in "
                              "Dellmor.so";
    EXPECT_TRUE(contains(run.err, shown)) << run.err;
    EXPECT_EQ(run.err.find("\"DDDD"), run.err.rfind("\"DDDD")) << run.err;
}

// --cancel-after takes 1 to 9223372036854775807 as written; a number beyond
// 64 bits is refused as any other out of range, in run and in batch.
TEST(PlughostScripts, ACancelCountOutOfRangeIsRefused) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("batch.json"), R"({"steps": [{"open": ")" + examples("map.svg") + R"("}]})");
    for (const char* count : {"0", "-1", "9223372036854775808", "99999999999999999999", "1.5"}) {
        SCOPED_TRACE(count);
        for (auto args : {std::vector<std::string>{"run", "--filter", "Snap Points", "--in", examples("map.svg"), "--out",
                                                   dir.file("out.svg")},
                          std::vector<std::string>{"batch", dir.file("batch.json")}}) {
            args.insert(args.end(), {"--cancel-after", count});
            const auto run = runPlughost(withPlugins(args));
            EXPECT_EQ(run.status, 64);
            EXPECT_TRUE(contains(run.err, std::string("plughost: --cancel-after: Value ") + count +
                                              " not in range 1 to 9223372036854775807"))
                << run.err;
        }
    }
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
}
