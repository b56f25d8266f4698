// Irregular Pattern end to end: the module loaded by plughost, its dialog
// driven by scripts with the notices after OK, the run's message-log entry,
// the same drawing twice, and the runs that change nothing.
#include "plughost_e2e.hpp"
#include "tests/support/text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ProcessResult;
constexpr auto Unique = testsupport::programTempFile;
constexpr auto RunPlughost = testsupport::runBuiltPlughost;
constexpr auto Read = testsupport::readSvgChecked;

const std::string kFixture = std::string(FIXTURE_DIR) + "/pattern_map.svg";

using testsupport::contains;

std::string Script(const std::string& name, const std::string& actions, const std::string& notices = "") {
    const std::string path = Unique(name + ".json");
    testsupport::writeFile(path, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)" + actions + "]}" +
                                     notices + "]}");
    return path;
}

std::string Canonical(const std::string& path) {
    auto doc = Read(path);
    return doc ? host::writeSvgString(*doc) : std::string("<unreadable>");
}

ProcessResult RunPattern(const std::string& in, const std::string& out, const std::string& script) {
    return RunPlughost({"run", "--filter", "Irregular Pattern", "--in", in, "--out", out, "--dialogs", script});
}

std::string Map(const std::string& name, const std::string& body) {
    const std::string path = Unique(name + ".svg");
    testsupport::writeFile(
        path,
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="200pt" height="200pt" viewBox="0 0 200 200">)" +
            body + "</svg>");
    return path;
}

const std::string kTwoSymbols = R"({"pick":14,"text":"Baum"},{"set":11,"value":60},{"set":13,"value":40})";

TEST(SolvaneModule, RegistersItsFilter) {
    const ProcessResult run = RunPlughost({"list"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "filter       Thematic Maps > Irregular Pattern  [Solvane Filter]")) << run.out;
}

TEST(SolvaneFilter, FillsTheAreaAndWritesTheFourLineEntrySameDrawingTwice) {
    const std::string out1 = Unique("run1.svg"), out2 = Unique("run2.svg");
    const ProcessResult run = RunPattern(kFixture, out1, Script("two", kTwoSymbols + R"(,{"press":1})"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    12: Busch\n    11: 60.000\n    14: Baum\n    13: 40.000\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    7: Wald\n")) << run.out;
    const std::string entry = "[message log] Solvane\n    Anzahl generierter Symbole: ";
    ASSERT_TRUE(contains(run.out, entry)) << run.out;
    EXPECT_TRUE(contains(run.out, "\n    Anzahl Flaechen: 1\n    Anzahl Hindernisse: 1\n    Anzahl Restueberdeckungen: 0\n"))
        << run.out;
    auto doc = Read(out1);
    ASSERT_TRUE(doc);
    const host::Layer* layer = doc->layerByTitle("VRO_SYMBOL_OCCURRENCES");
    ASSERT_NE(layer, nullptr);
    std::size_t trees = 0, bushes = 0;
    for (const auto& art : layer->root->children) {
        if (art->name == "Baum") {
            ++trees;
            EXPECT_TRUE(art->children.empty());  // one path: placed as the named path alone
        } else if (art->name == "Busch") {
            ++bushes;
            EXPECT_EQ(art->children.size(), 2u);
        }
    }
    EXPECT_GT(trees, 50u);
    EXPECT_GT(bushes, trees);
    const std::string count = run.out.substr(run.out.find(entry) + entry.size());
    EXPECT_EQ(std::stoul(count), trees + bushes);

    ASSERT_EQ(RunPattern(kFixture, out2, Script("two_again", kTwoSymbols + R"(,{"press":1})")).status, 0);
    EXPECT_EQ(testsupport::readFile(out1), testsupport::readFile(out2));
}

TEST(SolvaneDialog, FirstUseOnAMapWithoutReferencesMakesTheDefaultCircle) {
    const std::string in = Map("first", R"(<g inkscape:groupmode="layer" inkscape:label="MARKIERUNG Dellmor"><path data-selected="true" d="M1,1 L5,5"/></g>)"
                                        R"(<g inkscape:groupmode="layer" inkscape:label="Flaechen"><path data-selected="true" d="M10,10 L90,10 L90,90 L10,90 Z"/></g>)");
    const std::string out = Unique("first_out.svg");
    const ProcessResult run = RunPattern(in, out, Script("first", R"({"press":1})"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    12: SYMBOL_1\n    11: 100.000\n    14:  (disabled)\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    23: 0.000\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    24: Orthogonal\n    2042: Spaltenabstand:\n    26: 3.00\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    7: Flaechen\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "    5: [x] ")) << run.out;
    EXPECT_TRUE(contains(run.out, "Anzahl Flaechen: 1\n    Anzahl Hindernisse: 0\n")) << run.out;
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const host::Layer* refs = doc->layerByTitle("VRO_SYMBOL_REFERENCES");
    ASSERT_NE(refs, nullptr);
    ASSERT_EQ(refs->root->children.size(), 1u);
    EXPECT_EQ(refs->root->children.front()->name, "SYMBOL_1");
}

TEST(SolvaneDialog, SharesAndSpacingChecksAfterOk) {
    struct Case {
        const char* name;
        std::string actions;
        bool logged;  // the run went ahead
        std::string notices;
    };
    const std::vector<Case> cases = {
        {"ok_60_40", kTwoSymbols, true, ""},
        {"ok_10_1", R"({"pick":14,"text":"Baum"},{"set":11,"value":10.1},{"set":13,"value":89.9})", true, ""},
        // "Rest in %" follows the typed shares.
        {"share", R"({"pick":14,"text":"Baum"},{"set":11,"value":60},{"set":13,"value":30})", false,
         "    23: 10.000\n"},
        // Both notices after one OK: shares, and a 1 mm spacing for a 4 pt symbol.
        {"both", R"({"pick":14,"text":"Baum"},{"set":11,"value":60},{"set":13,"value":30},{"set":26,"value":1})",
         false, "Die Summe aller"},
        // 2 mm (5.67 pt): the widest symbol (4 pt) + 0.85 pt lies between 0.8 and
        // 0.9 x the spacing; the settings are kept and the run goes ahead.
        {"warning", kTwoSymbols + R"(,{"set":26,"value":2})", true,
         "[dialog] dialog 16055 \"Plug-in Warning\" -> 1\n    1: OK\n    157: Der Spalten-, resp. der Zeilenabstand lässt wenig Raum"},
    };
    for (const Case& c : cases) {
        const std::string out = Unique(std::string(c.name) + "_out.svg");
        const ProcessResult run = RunPattern(kFixture, out, Script(c.name, c.actions + R"(,{"press":1})"));
        // A failed check answers 'STOP': the host does not run the filter.
        EXPECT_EQ(run.status == 0, c.logged) << c.name << "\n" << run.out;
        EXPECT_EQ(contains(run.out, "[message log] Solvane"), c.logged) << c.name << "\n" << run.out;
        if (!c.notices.empty()) {
            EXPECT_TRUE(contains(run.out, c.notices)) << c.name << "\n" << run.out;
        }
        if (std::string(c.name) == "both" || std::string(c.name) == "share") {
            EXPECT_TRUE(contains(run.out, "[dialog] dialog 16052 \"Plug-in Error\" -> 1\n    1: OK\n    153: Die Summe"))
                << run.out;
        }
        if (std::string(c.name) == "both") {
            EXPECT_TRUE(contains(run.out, "[dialog] dialog 16054 \"Plug-in Error\" -> 1\n    1: OK\n    155: Der Spalten-"))
                << run.out;
        }
        if (!c.logged) {
            // Nobody cancelled: the module stopped after its notice.
            EXPECT_TRUE(contains(run.out, "plughost: the module stopped ('STOP') with ")) << c.name << "\n" << run.out;
            EXPECT_TRUE(contains(run.out, "; nothing was cancelled\n")) << c.name << "\n" << run.out;
        }
    }
}

// A reference layer holding only hidden groups gets no default symbol and
// lists nothing: OK stores no symbol and the run makes nothing.
TEST(SolvaneDialog, HiddenGroupsOnlyListNothingAndTheRunMakesNothing) {
    const std::string in = Map("hidden", R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES"><g data-name="A" style="display:none"><circle cx="5" cy="5" r="1"/></g></g>)"
                                         R"(<g inkscape:groupmode="layer" inkscape:label="Wald"><path data-selected="true" d="M10,10 L90,10 L90,90 L10,90 Z"/></g>)");
    const std::string out = Unique("hidden_out.svg");
    const ProcessResult run = RunPattern(in, out, Script("hidden", R"({"press":1})"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "    12: -\n    11: 100.000\n    14:  (disabled)\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_EQ(Canonical(out), Canonical(in));
}

TEST(SolvaneFilter, NothingSelectedChangesNothing) {
    const std::string none = Map("none", R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES"><g data-name="A"><circle cx="5" cy="5" r="1"/></g></g>)"
                                         R"(<g inkscape:groupmode="layer" inkscape:label="Wald"><path d="M10,10 L90,10 L90,90 L10,90 Z"/></g>)");
    const std::string out = Unique("none_out.svg");
    ProcessResult run = RunPattern(none, out, Script("none", R"({"press":1})"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(contains(run.out, "[message log]")) << run.out;
    EXPECT_EQ(Canonical(out), Canonical(none));

}

}  // namespace
