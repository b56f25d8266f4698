// Adaption to one path end to end: the module loaded by plughost from its
// shared object, its dialog and notices driven by scripts, the result read
// back from the saved SVG.
#include "plughost_e2e.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;
constexpr auto Named = testsupport::namedArtChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/adaption.svg";

using testsupport::contains;

std::string Script(const std::string& name, const std::string& actions) {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Adaption Plug-in Dialog","actions":[)" + actions + "]}]}");
    return path;
}

TEST(AdaptionModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "Adaption.so  plug-in \"Adaption\"\n"
                                  "  filter       Data Harmonization > Adaption to one path  [Adaption Filter]\n"))
        << run.out;
}

TEST(AdaptionFilter, TheFieldTakesTheBoundarysVertices) {
    const std::string out = Unique("adapted.svg");
    const ProcessResult run = RunPlughost({"run", "--filter", "Adaption to one path", "--in", kFixture, "--out", out,
                                           "--dialogs", Script("adapt", R"({"pick":5,"text":"Grenze"},{"press":1})")});
    ASSERT_EQ(run.status, 0) << run.out;
    // Only the boundary's layer holds one selected path.
    EXPECT_TRUE(contains(run.out, "    5: Grenze\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Adaption to one specified Path\n"
                                  "    Anzahl anzupassende Paths: 2\n"
                                  "    geloeschte Punkte: "))
        << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Art* field = Named(*doc, "Acker");
    ASSERT_TRUE(field);
    int onBoundary = 0;
    for (const PathSegment& s : field->segments)
        onBoundary += (s.anchor.x == 30 || s.anchor.x == 40 || s.anchor.x == 50 || s.anchor.x == 60 || s.anchor.x == 70) ? 1 : 0;
    EXPECT_EQ(onBoundary, 5);
    EXPECT_TRUE(field->closed);
    EXPECT_EQ(Named(*doc, "Wald")->segments.size(), 4u);
}

TEST(AdaptionFilter, TheNoticesStandInForARunThatCannotBe) {
    struct Case {
        std::vector<std::string> select;
        std::string notice;
    };
    const Case cases[] = {
        {{"none", "layer:Flächen"},
         "[dialog] dialog 16055 \"Plug-in Error\" -> 1\n"
         "    1: OK\n"
         "    16056: Die selektierten Path-Objekte müssen auf mindestens zwei Layern liegen!\n"},
        {{"none"}, "[dialog] dialog 16055 \"Plug-in Error\" -> 1\n"},
        {{"none", "layer:Flächen", "layer:Hecken"},
         "[dialog] dialog 16052 \"Plug-in Error\" -> 1\n"
         "    1: OK\n"
         "    16053: Kein Layer enthält genau ein selektiertes Path-Objekt!\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"run", "--filter", "Adaption to one path", "--in", kFixture, "--out",
                                         Unique("notice.svg")};
        for (const std::string& s : c.select) args.insert(args.end(), {"--select", s});
        const ProcessResult run = RunPlughost(args);
        EXPECT_EQ(run.status, 2) << run.out;  // cancelled: OK on the notice runs nothing
        EXPECT_TRUE(contains(run.out, c.notice)) << run.out;
        EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    }
}

TEST(AdaptionFilter, TheEmptyEntryNamesNoReference) {
    const ProcessResult run =
        RunPlughost({"run", "--filter", "Adaption to one path", "--in", kFixture, "--out", Unique("noref.svg"),
                     "--dialogs", Script("noref", R"({"pick":5,"position":1},{"press":1})")});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "[message log] Adaption to one specified Path\n"
                                  "    Kein Referenzpfad auf Layer: \n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "; log +1 entry\n")) << run.out;
}

}  // namespace
