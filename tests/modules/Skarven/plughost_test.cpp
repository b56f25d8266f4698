// Connect paths end to end: the module loaded by plughost from its shared
// object, its dialog driven by a script, the result read back.
#include "plughost_e2e.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::runBuiltPlughost;
using testsupport::TempDir;

const std::string kFixture = std::string(FIXTURE_DIR) + "/connect.svg";

std::string Script(const TempDir& scratch, const std::string& actions) {
    const std::string path = scratch.file("dialogs.json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

std::vector<std::string> PathNames(const host::Document& doc) {
    std::vector<std::string> names;
    doc.walk([&](host::Art* art) {
        if (art->type == kPathArt) names.push_back(art->name);
    });
    return names;
}

TEST(ConnectPathsPlughost, JoinsTheRoadAndKeepsTheShoreApartAtTheRiver) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const auto run = runBuiltPlughost({"run", "--filter", "Connect Paths", "--in", kFixture, "--out", out});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("    7: [x] Sollen die Path getrennt bleiben?\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[message log] Skarven\n"
                           "    Anzahl verbundener Paths: 1\n"
                           "    Anzahl geschuetzter Knoten: 1\n"
                           "    Anzahl wegfallender Paths: 3\n"
                           "    Anzahl untersuchter Paths: 6\n"),
              std::string::npos)
        << run.out;
    auto doc = testsupport::readSvgChecked(out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(PathNames(*doc), (std::vector<std::string>{"road-3", "shore-a", "shore-b", "river"}));
    const host::Art* road = testsupport::namedArtChecked(*doc, "road-3");
    ASSERT_EQ(road->segments.size(), 8u);
    EXPECT_EQ(road->segments.front().anchor.x, 20.0f);
    EXPECT_EQ(road->segments.back().anchor.x, 180.0f);
}

TEST(ConnectPathsPlughost, WithoutKeepingApartTheShoreIsJoined) {
    TempDir scratch;
    const std::string out = scratch.file("out.svg");
    const auto run = runBuiltPlughost({"run", "--filter", "Skarven Filter", "--in", kFixture, "--out", out,
                                       "--dialogs", Script(scratch, R"({"check":7,"on":false})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[message log] Skarven\n"
                           "    Anzahl verbundener Paths: 2\n"
                           "    Anzahl geschuetzter Knoten: 0\n"
                           "    Anzahl wegfallender Paths: 5\n"
                           "    Anzahl untersuchter Paths: 6\n"),
              std::string::npos)
        << run.out;
    auto doc = testsupport::readSvgChecked(out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(PathNames(*doc), (std::vector<std::string>{"road-3", "shore-b", "river"}));
}

TEST(ConnectPathsPlughost, NothingSelectedShowsTheNoticeAndCancelChangesNothing) {
    TempDir scratch;
    auto run = runBuiltPlughost(
        {"run", "--filter", "Connect Paths", "--in", kFixture, "--out", scratch.file("out.svg"), "--select", "none"});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("\"Plug-in Error\" -> 1\n    1: OK\n    2: Message\n    3: Code\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;

    run = runBuiltPlughost({"run", "--filter", "Connect Paths", "--in", kFixture, "--out", scratch.file("out.svg"),
                            "--dialogs", Script(scratch, R"({"press":2})")});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
}

}  // namespace
