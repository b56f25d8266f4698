// plughost as a cartographer runs it: a subprocess on the fixture map with
// the test plug-in's folder, checked by exit status, printed transcript,
// standard error and the files it writes (or does not write).
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using e2e::fixture;
using testsupport::runPlughost;

namespace {

using testsupport::contains;

std::vector<std::string> with(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", e2e::testPluginsDir(), "--no-preferences"});
    return args;
}

TEST(Plughost, RunSavesTheResultAndPrintsDialogAndNewLogEntry) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out.svg");
    auto r = runPlughost(with({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out", out,
                               "--dialogs", fixture("move.json")}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "TestPlugin Plug-in Dialog")) << r.out;
    EXPECT_TRUE(contains(r.out, "[message log] TestPlugin\n    Verschobene Pfade: 1")) << r.out;
    EXPECT_FALSE(contains(r.out, "Wendrik")) << "only the entries the run added";
    EXPECT_LT(r.out.find("TestPlugin Plug-in Dialog"), r.out.find("[message log]"));
    ASSERT_TRUE(testsupport::fileExists(out));

    // The saved document carries the old and the new entry, newest last.
    auto log = runPlughost({"log", out});
    ASSERT_EQ(log.status, 0) << log.err;
    EXPECT_EQ(log.out,
              "#0 Wendrik\n    Fl\xc3\xa4" "che: 12\n"
              "#1 TestPlugin\n    Verschobene Pfade: 1\n    Neu geladen: 0\n");
    auto missing = runPlughost({"log", dir.file("missing.svg")});
    EXPECT_EQ(missing.status, 64);
    EXPECT_TRUE(contains(missing.err, "cannot read")) << missing.err;
}

// Exit statuses and their messages; no output file unless the module answered 0.
// A run stopped while it saves (here by the file-size limit: SIGXFSZ)
// leaves the old output as it was and no partial file beside it.
TEST(Plughost, AStoppedSaveLeavesNoPartialFile) {
    testsupport::TempDir dir;
    std::string map = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"600\">\n";
    for (int i = 0; i < 3000; ++i)
        map += "<path data-selected=\"true\" d=\"M" + std::to_string(i % 600) + ",10 L20,30 L40," +
               std::to_string(i) + "\"/>\n";
    map += "</svg>\n";
    testsupport::writeFile(dir.file("in.svg"), map);
    const std::string out = dir.file("out.svg");
    testsupport::writeFile(out, "old");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = runPlughost(with({"run", "--filter", "Move Selection", "--in", dir.file("in.svg"), "--out", out,
                               "--dialogs", fixture("move.json")}));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(r.signal, SIGXFSZ) << r.status << r.err;
    EXPECT_EQ(testsupport::readFile(out), "old");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "in.svg" || name == "out.svg") << name;
    }
}

TEST(Plughost, ExitStatusesAndNoOutputOnFailure) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // --out is added
        int status;
        const char* inErr;
        const char* inOut;
    };
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("broken.svg"), "<svg><g>");
    const std::string map = fixture("map.svg");
    const Case cases[] = {
        {"cancelled dialog", {"run", "--filter", "Move Selection", "--in", map, "--dialogs", fixture("cancel.json")},
         2, "STOP", ""},
        {"cancel check", {"run", "--filter", "Move Selection", "--in", map, "--cancel-after", "1"}, 2,
         "plughost: cancelled: the cancel check answered yes (--cancel-after 1); nothing is saved", ""},
        {"nothing selected", {"run", "--filter", "Move Selection", "--in", map, "--select", "none"}, 1, "'!sel'",
         "[error box]"},
        {"unknown layer", {"run", "--filter", "Move Selection", "--in", map, "--select", "layer:Rivers"}, 1,
         "no layer titled \"Rivers\"", ""},
        {"unreadable input", {"run", "--filter", "Move Selection", "--in", dir.file("broken.svg")}, 1,
         "cannot read", ""},
        {"missing input", {"run", "--filter", "Move Selection", "--in", dir.file("none.svg")}, 64, "cannot read", ""},
        {"unknown filter", {"run", "--filter", "No Such Filter", "--in", map}, 64, "no filter \"No Such Filter\"", ""},
        {"missing --in", {"run", "--filter", "Move Selection"}, 64, "--in", ""},
        {"bad drag point", {"tool", "--tool", "Test Move", "--in", map, "--drag", "1;2"}, 64, "X,Y", ""},
        {"bad selection spec", {"run", "--filter", "Move Selection", "--in", map, "--select", "some"}, 64,
         "--select", ""},
        {"no such palette", {"palette", "--palette", "Nope", "--in", map, "--dialogs", fixture("palette.json")}, 64,
         "no palette \"Nope\"", ""},
        {"format cannot read the file", {"open", "--format", "Test Points", "--file", dir.file("none.tpt")}, 64,
         "cannot read", ""},
    };
    for (const Case& c : cases) {
        const std::string out = dir.file("out.svg");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", out});
        auto r = runPlughost(with(args));
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.inErr)) << c.what << ": " << r.err;
        EXPECT_TRUE(contains(r.out, c.inOut)) << c.what << ": " << r.out;
        EXPECT_FALSE(testsupport::fileExists(out)) << c.what;
    }
}

// On a terminal a progress line is drawn while the filter polls, and wiped.
TEST(Plughost, ProgressLineOnlyOnATerminal) {
    testsupport::TempDir dir;
    const std::vector<std::string> args = with({"run", "--filter", "Move Selection", "--in", fixture("map.svg"),
                                                "--out", dir.file("out.svg")});
    auto terminal = runPlughost(args, {.stderrTerminal = true});
    ASSERT_EQ(terminal.status, 0) << terminal.err;
    EXPECT_TRUE(contains(terminal.err, "\rworking 0/1")) << terminal.err;
    EXPECT_TRUE(contains(terminal.err, "\r\033[K")) << terminal.err;
    auto file = runPlughost(args);
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.err, "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n")
        << "the summary alone";
}

TEST(Plughost, ListShowsWhatTheModuleRegistered) {
    auto r = runPlughost(with({"list"}));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"TestPlugin.so  plug-in \"TestPlugin\"",
                             "filter       Test Category > Move Selection  [TestPlugin Filter]",
                             "live effect  Test Category > Move Selection",
                             "file format  Test Points  (.tpt; open, export, place)",
                             "menu item    Window > Tool Palettes > Hide TestPlugin Palette",
                             "tool         Test Move", "palette      TestPlugin Palette"})
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
}

TEST(Plughost, EffectToolPaletteAndFileFormatCommands) {
    testsupport::TempDir dir;
    const std::string map = fixture("map.svg");
    const std::string out = dir.file("out.svg");

    auto effect = runPlughost(
        with({"effect", "--effect", "Move Selection", "--in", map, "--out", out, "--dialogs", fixture("move.json")}));
    ASSERT_EQ(effect.status, 0) << effect.err;
    EXPECT_TRUE(contains(testsupport::readFile(out), "carto:effect")) << "the effect stays with the art";

    auto tool = runPlughost(with({"tool", "--tool", "Test Move", "--in", map, "--out", out, "--drag", "0,0", "5,0",
                                  "10,0"}));
    ASSERT_EQ(tool.status, 0) << tool.err;
    EXPECT_TRUE(contains(tool.out, "Versatz: 5.0 0.0\n[message log] Test Move\n    Versatz: 10.0 0.0")) << tool.out;

    auto palette = runPlughost(with({"palette", "--palette", "TestPlugin Palette", "--in", map, "--out", out,
                                     "--dialogs", fixture("palette.json")}));
    ASSERT_EQ(palette.status, 0) << palette.err;
    EXPECT_TRUE(contains(palette.out, "Nach oben: 1")) << palette.out;

    const std::string points = dir.file("road.tpt");
    auto exported = runPlughost(with({"export", "--format", "Test Points", "--file", points, "--in", map}));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(testsupport::readFile(points), "10 10\n60 10\n60 50\n");

    const std::string opened = dir.file("opened.svg");
    auto open = runPlughost(with({"open", "--format", "Test Points", "--file", points, "--out", opened}));
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_TRUE(contains(testsupport::readFile(opened), "Test Points"));
}

// run --place FORMAT=FILE places into the document before the filter, in the
// same host run; the first placement that fails ends the command before the
// filter runs.
TEST(Plughost, RunPlacesFilesBeforeTheFilter) {
    testsupport::TempDir dir;
    const std::string map = fixture("map.svg");
    const std::string out = dir.file("out.svg");
    testsupport::writeFile(dir.file("points.tpt"), "1 2\n3 4\n");
    testsupport::writeFile(dir.file("empty.tpt"), "no numbers\n");

    auto placed = runPlughost(with({"run", "--filter", "Move Selection", "--in", map, "--out", out, "--place",
                                    "Test Points=" + dir.file("points.tpt"), "--dialogs", fixture("move.json")}));
    ASSERT_EQ(placed.status, 0) << placed.err;
    EXPECT_TRUE(contains(placed.out, "Verschobene Pfade: 1")) << placed.out;
    EXPECT_TRUE(contains(testsupport::readFile(out), "Test Points"))
        << "the placed art is saved with the filter's result";

    const std::string failedOut = dir.file("failed.svg");
    auto failed = runPlughost(with({"run", "--filter", "Move Selection", "--in", map, "--out", failedOut, "--place",
                                    "Test Points=" + dir.file("empty.tpt")}));
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(contains(failed.err, "'TPT?'")) << failed.err;
    EXPECT_FALSE(contains(failed.out, "Verschobene Pfade")) << failed.out;
    EXPECT_FALSE(testsupport::fileExists(failedOut));

    for (const std::string& spec : {std::string("Test Points"), std::string("=x"), std::string("Nope=x")}) {
        auto bad = runPlughost(with({"run", "--filter", "Move Selection", "--in", map, "--out", failedOut,
                                     "--place", spec}));
        EXPECT_EQ(bad.status, 64) << spec << "\n" << bad.err;
        EXPECT_FALSE(testsupport::fileExists(failedOut)) << spec;
    }
}

// After every filter, effect, palette press and tool drag, one line on
// standard error says what changed; a run that changed nothing says so.
TEST(Plughost, ChangeSummaryAfterEachOperation) {
    testsupport::TempDir dir;
    const std::string map = fixture("map.svg");
    const std::string out = dir.file("out.svg");
    testsupport::writeFile(dir.file("still.json"), R"({"dialogs": [{"dialog": "TestPlugin Plug-in Dialog",
        "actions": [{"set": 4, "value": "0"}, {"set": 6, "value": "0"}, {"press": 1}]}]})");
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        // Nothing moved, but the module's log entry is a change of the file.
        {{"run", "--filter", "Move Selection", "--in", map, "--dialogs", dir.file("still.json")},
         "changed: 0 created, 0 deleted, 0 changed; selection 1 \u2192 1; log +1 entry\n"},
        {{"run", "--filter", "Move Selection", "--in", map, "--dialogs", fixture("move.json"), "--select", "all"},
         "changed: 0 created, 0 deleted, 2 changed; selection 2 \u2192 2; log +1 entry\n"},
        {{"effect", "--effect", "Move Selection", "--in", map, "--dialogs", fixture("move.json")},
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1\n"},
        {{"tool", "--tool", "Test Move", "--in", map, "--drag", "0,0", "5,0"},
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n"},
        // One line per press: the palette's script presses twice.
        {{"palette", "--palette", "TestPlugin Palette", "--in", map, "--dialogs", dir.file("twice.json")},
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n"
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n"},
        // A filter that the module refused still reports: nothing changed.
        {{"run", "--filter", "Move Selection", "--in", map, "--select", "none"},
         "no change\nplughost: the module answered '!sel'\n"},
    };
    testsupport::writeFile(dir.file("twice.json"), R"({"dialogs": [
        {"dialog": "TestPlugin Palette", "actions": [{"press": 3}, {"set": 4, "value": "3"}, {"press": 3}]}]})");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", out});
        auto r = runPlughost(with(args));
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

// --quiet leaves the errors and the summaries; --version; mistyped options
// and commands are named with what they may have meant.
TEST(Plughost, QuietVersionAndMistypedWords) {
    testsupport::TempDir dir;
    const std::string map = fixture("map.svg");
    auto quiet = runPlughost(with({"--quiet", "run", "--filter", "Move Selection", "--in", map, "--out",
                                   dir.file("out.svg"), "--dialogs", fixture("move.json")}));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1; log +1 entry\n");
    auto quietAfter = runPlughost(with({"run", "--filter", "Move Selection", "--in", map, "--out",
                                        dir.file("out.svg"), "-q", "--select", "none"}));
    EXPECT_EQ(quietAfter.status, 1);
    EXPECT_EQ(quietAfter.out, "");
    // The module's error box is an error: quiet keeps it, on standard error.
    EXPECT_EQ(quietAfter.err.rfind("no change\n[error box]", 0), 0u) << quietAfter.err;
    EXPECT_TRUE(contains(quietAfter.err, "Es ist kein Pfad selektiert.")) << quietAfter.err;
    EXPECT_TRUE(quietAfter.err.ends_with("plughost: the module answered '!sel'\n")) << quietAfter.err;

    // The options common to the commands may also stand before the command.
    auto before = runPlughost({"--plugins", e2e::testPluginsDir(), "--no-preferences", "-q", "run", "--filter",
                               "Move Selection", "--in", map, "--out", dir.file("before.svg"), "--dialogs",
                               fixture("move.json")});
    EXPECT_EQ(before.status, 0) << before.err;
    EXPECT_TRUE(testsupport::fileExists(dir.file("before.svg")));

    auto version = runPlughost({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.rfind("plughost ", 0) == 0) << version.out;

    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{"run", "--fitler", "Move Selection", "--in", map, "--out", dir.file("o.svg")},
         "plughost: unknown option --fitler for run; did you mean --filter?\n"},
        {{"rnu", "--filter", "Move Selection"}, "plughost: unknown command rnu; did you mean run?\n"},
        {{"list", "--verbos"}, "plughost: unknown option --verbos for list; did you mean --verbose?\n"},
        {{"--quite", "list"}, "plughost: unknown option --quite for list; did you mean --quiet?\n"},
        {{"describe", "--in", map}, "plughost: describe needs one of --filter, --effect, --palette\n"},
        // Names of what the modules registered, nearest to what was typed.
        {{"run", "--filter", "Move Selectoin", "--in", map, "--out", dir.file("o.svg"), "--plugins",
          e2e::testPluginsDir(), "--no-preferences"},
         "no filter \"Move Selectoin\" (plughost list shows what the modules registered); did you mean Move "
         "Selection?\n"},
        {{"tool", "--tool", "Test Mvoe", "--in", map, "--out", dir.file("o.svg"), "--drag", "0,0", "--plugins",
          e2e::testPluginsDir(), "--no-preferences"},
         "; did you mean Test Move?\n"},
        // Palettes by the titles of their window menu items.
        {{"palette", "--palette", "Obrenza Dialgo", "--in", map, "--out", dir.file("o.svg"), "--dialogs",
          fixture("palette.json"), "--no-preferences"},
         "(open palettes: \"Felsb\u00e4nder Dialog\", \"Obrenza Dialog\", \"Inform Selected Dialog\"); did you mean "
         "Obrenza Dialog?\n"},
        {{"describe", "--filter", "Move Selection", "--effect", "Move Selection"}, "excludes"},
    };
    for (const Case& c : cases) {
        auto r = runPlughost(c.args);
        EXPECT_EQ(r.status, 64) << c.args[0];
        EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    }
}

// What is refused before the modules start: an --out folder that is
// missing or cannot be written, an --out that names a folder, a missing
// plug-ins folder. No module runs (it would show its dialog) and the input
// stays as it was.
TEST(Plughost, FoldersAreCheckedBeforeTheRun) {
    testsupport::TempDir dir;
    std::filesystem::copy_file(fixture("map.svg"), dir.file("map.svg"));
    const std::string map = dir.file("map.svg");
    testsupport::writeFile(dir.file("file"), "");
    std::filesystem::create_directory(dir.file("maps"));
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"run", "--filter", "Move Selection", "--in", map, "--out", dir.file("maps"), "--plugins",
          e2e::testPluginsDir()},
         "cannot write " + dir.file("maps") + ": " + dir.file("maps") + " is a folder, not a file"},
        {{"run", "--filter", "Move Selection", "--in", map, "--out", dir.file("maps/"), "--plugins",
          e2e::testPluginsDir()},
         " is a folder, not a file"},
        {{"effect", "--effect", "Move Selection", "--in", map, "--out", dir.path(), "--plugins",
          e2e::testPluginsDir()},
         " is a folder, not a file"},
        {{"run", "--filter", "Move Selection", "--in", map, "--out", dir.file("new/"), "--plugins",
          e2e::testPluginsDir()},
         "it names a folder, not a file"},
        {{"run", "--filter", "Move Selection", "--in", map, "--out", dir.file("missing/out.svg"), "--plugins",
          e2e::testPluginsDir()},
         "the folder " },
        {{"run", "--filter", "Move Selection", "--in", map, "--out", dir.file("file/out.svg"), "--plugins",
          e2e::testPluginsDir()},
         " is a file, not a folder"},
        // A folder nobody may create files in, root included.
        {{"run", "--filter", "Move Selection", "--in", map, "--out", "/proc/out.svg", "--plugins",
          e2e::testPluginsDir()},
         "cannot be written"},
        {{"list", "--plugins", dir.file("missing")}, "the plug-ins folder "},
        {{"run", "--filter", "Move Selection", "--in", map, "--out", dir.file("out.svg"), "--plugins",
          dir.file("missing")},
         "the plug-ins folder "},
    };
    for (const auto& [args, err] : cases) {
        auto r = runPlughost(args);
        EXPECT_EQ(r.status, 64) << args.back();
        EXPECT_TRUE(contains(r.err, err)) << r.err;
        EXPECT_FALSE(contains(r.err, "change")) << "no summary: nothing ran\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(testsupport::fileExists(dir.file("out.svg")));
    EXPECT_FALSE(testsupport::fileExists(dir.file("new")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("maps")));
    EXPECT_EQ(testsupport::readFile(map), testsupport::readFile(fixture("map.svg")));
}

// Files in the plug-ins folder that are no modules are named with --verbose only.
TEST(Plughost, ListNamesOtherFilesOnlyWhenVerbose) {
    testsupport::TempDir dir;
    std::filesystem::copy_file(TEST_PLUGIN_SO, dir.file("TestPlugin.so"));
    testsupport::writeFile(dir.file("README.txt"), "notes\n");
    auto plain = runPlughost({"list", "--plugins", dir.path()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(contains(plain.out, "TestPlugin.so  plug-in")) << plain.out;
    EXPECT_FALSE(contains(plain.out + plain.err, "README.txt"));
    auto verbose = runPlughost({"list", "--verbose", "--plugins", dir.path()});
    EXPECT_TRUE(contains(verbose.out, "README.txt  (skipped: ")) << verbose.out;
    // Nor do other commands warn about them.
    auto run = runPlughost({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                            dir.file("out.svg"), "--plugins", dir.path(), "--no-preferences"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(contains(run.err, "README.txt")) << run.err;
}

TEST(Plughost, LogOfADocumentWithoutALogSaysSo) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("plain.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
    auto r = runPlughost({"log", dir.file("plain.svg")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "plughost: " + dir.file("plain.svg") + " has no message log\n");
}

// Warnings go to standard error, results to standard output; a dialog
// script's JSON error says where.
TEST(Plughost, WarningsOnStandardErrorAndScriptErrorsWithLineAndColumn) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("wide.json"), R"({"dialogs": [{"dialog": "TestPlugin Plug-in Dialog",
        "actions": [{"set": 4, "value": "500"}]}, {"dialog": "Error Dialog"}]})");
    auto r = runPlughost(with({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                               dir.file("out.svg"), "--dialogs", dir.file("wide.json")}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "plughost: warning: [dialog script] unused entry 1")) << r.err;
    EXPECT_FALSE(contains(r.out, "[dialog script]")) << r.out;
    EXPECT_TRUE(contains(r.out, "[dialog] TestPlugin Plug-in Dialog -> 1")) << r.out;

    testsupport::writeFile(dir.file("bad.json"), "{\"dialogs\": [\n  {\"dialog\": \"x\",,}\n]}");
    auto bad = runPlughost(with({"run", "--filter", "Move Selection", "--in", fixture("map.svg"), "--out",
                                 dir.file("out.svg"), "--dialogs", dir.file("bad.json")}));
    EXPECT_EQ(bad.status, 64);
    EXPECT_TRUE(contains(bad.err, "bad.json: the dialog script is not valid JSON: line 2, column 18: ")) << bad.err;
}

}  // namespace
