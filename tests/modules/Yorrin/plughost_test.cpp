// Intersection by linear path objects end to end: the module loaded by
// plughost from its shared object, its dialog driven by a script.
#include "plughost_e2e.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::runBuiltPlughost;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/intersect.svg";

std::string Script(const TempDir& scratch, const std::string& actions) {
    const std::string path = scratch.file("dialogs.json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

int Count(const host::Document& doc, const std::string& name) {
    int n = 0;
    doc.walk([&](host::Art* art) { n += art->name == name; });
    return n;
}

TEST(IntersectPlughost, CutsTheRoadsAtTheRiver) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const auto run = runBuiltPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", kFixture,
                                       "--out", out, "--dialogs",
                                       Script(scratch, R"({"pick":8,"text":"Gewässer"},{"pick":9,"text":"hoch"})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[dialog script]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    7: [x] Sollen die Path-Objekte aufgetrennt werden?\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[message log] Intersection by linear Path Objects\n    Anzahl Schnittpunkte: 3\n"),
              std::string::npos)
        << run.out;
    auto doc = testsupport::readSvgChecked(out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Count(*doc, "road-a"), 2);
    EXPECT_EQ(Count(*doc, "road-b"), 1);
    EXPECT_EQ(Count(*doc, "block"), 2);
    EXPECT_EQ(Count(*doc, "river"), 1);
}

TEST(IntersectPlughost, TheDialogShowsTheStoredChoicesAgain) {
    TempDir scratch;
    const std::string script = scratch.file("batch.json");
    testsupport::writeFile(script, R"({"steps": [{"open": ")" + kFixture + R"("},
        {"filter": "Intersection by linear Path Objects", "dialogs": [{"dialog": "Dellmor Plug-in Dialog",
          "actions": [{"pick": 8, "text": "Gewässer"}, {"pick": 9, "text": "hoch"}, {"check": 7, "on": false}]}]},
        {"filter": "Intersection by linear Path Objects"}]})");
    const auto run = runBuiltPlughost({"batch", script});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line : {"[3]     8: Gewässer\n", "[3]     9: hoch\n", "[3]     7: [ ] Sollen"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

TEST(IntersectPlughost, NothingSelectedShowsTheNotice) {
    TempDir scratch;
    const auto run = runBuiltPlughost({"run", "--filter", "Yorrin Filter", "--in", kFixture, "--out",
                                       scratch.file("out.svg"), "--select", "none"});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("\"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
}

}  // namespace
