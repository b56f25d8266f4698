// plughost --quiet with the built modules: every box a module shows when it
// refuses or warns (a dialog that offers nothing to set, whatever its name)
// reaches standard error, and a module that stops by itself says so.
#include "e2e_support.hpp"
#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

using e2e::exampleMap;
using testsupport::contains;

struct Refusal {
    const char* module;
    std::vector<std::string> args;  // after "-q run --filter"; --in, --out and the plug-ins are added
    std::string dialogs;            // a dialog script, or none
    int status;
    std::string box;    // what standard error shows of the box
    std::string stop;   // the last line for a stop of the module's own, or none
};

const std::string kNothingSelected = "plughost: the module stopped ('STOP') with nothing selected, after its notice ";

// Each module's refusal (or warning) on the example map, one row a module.
const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> rows = {
        {"Quarvik", {"Select by same Geometry", "--select", "none"}, "", 1,
         "[dialog] dialog 16051 \"Plug-in Error\" -> 1\n    1: OK\n"
         "    2: Bitte nur ein einziges Path f\u00fcr diese Funktion selektieren!\n",
         ""},
        {"Skarven", {"Connect Paths", "--select", "none"}, "", 2,
         "[dialog] dialog 16051 \"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n",
         kNothingSelected + "\"Message Code\"; nothing was cancelled\n"},
        {"Yorrin", {"Intersection by linear Path Objects", "--select", "none"}, "", 2,
         "[dialog] dialog 16051 \"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n",
         kNothingSelected + "\"Message Code\"; nothing was cancelled\n"},
        {"Lomvard", {"Lomvard", "--select", "none"}, "", 2,
         "[dialog] dialog 16051 \"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n",
         kNothingSelected + "\"Message Code\"; nothing was cancelled\n"},
        {"Ulmeric", {"Create Triangle", "--select", "none"}, "", 2,
         "[dialog] dialog 16052 \"Select Error\" -> 1\n    1: OK\n"
         "    332: Es darf nur  e i n  einfaches Path- Objekt selekiert sein!\n",
         kNothingSelected +
             "\"Es darf nur  e i n  einfaches Path- Objekt selekiert sein! Aus diesem wird dann das "
             "Dreieckszentrum ermittelt.\"; nothing was cancelled\n"},
        // A warning: the run goes on.
        {"Dellmor", {"Snap Points", "--select", "layer:Gemeinden"},
         R"({"dialogs": [{"dialog": "Dellmor Plug-in Dialog", "actions": [{"set": 4, "value": "20"}]}]})", 0,
         "[dialog] dialog 16045 \"Plug-in Warning\" -> 1\n    1: OK\n"
         "    2: Segmente sind k\u00fcrzer als die Snap-Distanz.\n",
         ""},
        {"Rectify", {"Rectify closed path4", "--select", "layer:Geb\u00e4ude"},
         R"({"dialogs": [{"dialog": "Rectify Plug-in Dialog", "actions": [{"check": 5, "on": true}]}]})", 2,
         "[dialog] dialog 16055 \"Plug-in Error\" -> 1\n    -1: Entweder ein Path-Objekt mit 2 Punkten oder\n",
         " art selected, after its notice \"Entweder ein Path-Objekt mit 2 Punkten oder"},
        {"Adaption", {"Adaption to one path", "--select", "none"}, "", 2,
         "[dialog] dialog 16055 \"Plug-in Error\" -> 1\n    1: OK\n"
         "    16056: Die selektierten Path-Objekte m\u00fcssen auf mindestens zwei Layern liegen!\n",
         kNothingSelected +
             "\"Die selektierten Path-Objekte m\u00fcssen auf mindestens zwei Layern liegen!\"; nothing was "
             "cancelled\n"},
        {"Solvane", {"Irregular Pattern", "--select", "none"}, "", 2,
         "[dialog] dialog 16054 \"Plug-in Error\" -> 1\n    1: OK\n"
         "    155: Der Spalten-, resp. der Zeilenabstand ist f\u00fcr die Symbolgr\u00f6ssen",
         kNothingSelected + "\"Der Spalten-, resp. der Zeilenabstand ist f\u00fcr die Symbolgr\u00f6ssen"},
        // No data placed: the module says so and ends.
        {"Quenlor", {"Quenlor:Diagrams"}, "", 0,
         "[dialog] Daten fehlen -> 1\n    1: OK\n    332: Es sind keine statistische Daten gespeichert!\n", ""},
    };
    return rows;
}

TEST(Quiet, EveryModulesRefusalBoxReachesStandardError) {
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.module);
        testsupport::TempDir dir;
        std::vector<std::string> args = {"-q", "run", "--filter"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        args.insert(args.end(), {"--in", exampleMap(), "--out", dir.file("out.svg"), "--plugins",
                                 testsupport::pluginsDir(), "--no-preferences"});
        if (!r.dialogs.empty()) {
            testsupport::writeFile(dir.file("script.json"), r.dialogs);
            args.insert(args.end(), {"--dialogs", dir.file("script.json")});
        }
        const auto run = runPlughost(args);
        EXPECT_EQ(run.status, r.status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contains(run.err, r.box)) << run.err;
        if (!r.stop.empty()) {
            EXPECT_TRUE(contains(run.err, r.stop)) << run.err;
            EXPECT_FALSE(contains(run.err, "cancelled ('STOP')")) << run.err;
        }
        EXPECT_EQ(testsupport::fileExists(dir.file("out.svg")), r.status == 0);
    }
}

// The same stop in a batch step, and a stop that someone asked for.
TEST(Quiet, AStopIsCalledCancelledOnlyWhenSomeoneCancelled) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("batch.json"),
                           R"({"steps": [{"open": ")" + exampleMap() +
                               R"("}, {"select": "none"}, {"filter": "Create Triangle"}]})");
    const auto batch = runPlughost({"-q", "batch", dir.file("batch.json"), "--plugins", testsupport::pluginsDir(),
                                    "--no-preferences"});
    EXPECT_EQ(batch.status, 2);
    EXPECT_TRUE(contains(batch.err, "[3]     332: Es darf nur  e i n  einfaches Path- Objekt selekiert sein!\n"))
        << batch.err;
    EXPECT_TRUE(contains(batch.err, "[3] " + kNothingSelected + "\"Es darf nur ")) << batch.err;

    // Cancel in the parameter dialog: the user's stop.
    testsupport::writeFile(dir.file("cancel.json"),
                           R"({"dialogs": [{"dialog": "Triangle Plug-in Dialog", "actions": [{"press": 2}]}]})");
    const auto cancelled = runPlughost({"-q", "run", "--filter", "Create Triangle", "--in", exampleMap(), "--out",
                                        dir.file("out.svg"), "--select", "none", "--select", "name:Erlenhof",
                                        "--dialogs", dir.file("cancel.json"), "--plugins", testsupport::pluginsDir(),
                                        "--no-preferences"});
    EXPECT_EQ(cancelled.status, 2);
    EXPECT_TRUE(cancelled.err.ends_with("plughost: cancelled ('STOP')\n")) << cancelled.err;
}

}  // namespace
