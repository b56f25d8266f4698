// Keep Selected by Name: the operation in-process on a small map, then the
// module's shared object through plughost with a dialog script.
#include "pimbrel.hpp"

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <module_fixture.hpp>
#include <host/svg/svg.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Seven selected paths: "Road 7" and "Track" in group "Roads", "Lane" in
// group "Inner" inside "Roads", "Roadside", "road 9", and two long names in
// which "Road" follows 96 and 97 characters. "Road 12" is not selected; a
// text and a group holding a text are selected.
const std::string kLong100 = std::string(96, 'x') + "Road";
const std::string kLong101 = std::string(97, 'x') + "Road";
const std::set<std::string> kOtherSelectedArt = {"Road label", "Legend", "Legend text"};

const std::string kFixture = FIXTURE_DIR "/keep_selected_by_name.svg";

std::string Fixture() { return testsupport::readFile(kFixture); }

const std::string kSymbolLayer =
    R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES">
    <g data-name="SYMBOL_1"><rect x="350" y="250" width="10" height="10"/></g>
  </g>)";

// The fixture with its symbol reference layer replaced.
std::string FixtureWithSymbolLayer(const std::string& replacement) {
    std::string svg = Fixture();
    const std::size_t at = svg.find(kSymbolLayer);
    EXPECT_NE(at, std::string::npos);
    return svg.replace(at, kSymbolLayer.size(), replacement);
}

std::set<std::string> SelectedNames(const host::Document& doc) {
    std::set<std::string> names;
    doc.walk([&](host::Art* art) {
        if (art->attrs & kArtSelected) names.insert(art->name);
    });
    return names;
}

std::string LogText(const host::Document& doc, const std::string& key) {
    const host::DictEntry* entry = doc.dictionary->find(key);
    return entry ? entry->string : "<absent>";
}

pimbrel::PimbrelParameters Search(const std::string& text) {
    pimbrel::PimbrelParameters parameters{};
    std::strncpy(parameters.text, text.c_str(), sizeof parameters.text - 1);
    return parameters;
}

using KeepSelectedByName = testsupport::InProcessModuleTest<shell::kStandardSuiteTable>;

struct SearchCase {
    std::string text;
    std::set<std::string> kept;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class KeepSelectedBySearchText : public KeepSelectedByName, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(KeepSelectedBySearchText, KeepsOwnOrParentNameMatchesAndLogsTheCounts) {
    const SearchCase& c = GetParam();
    Open(Fixture());
    pimbrel::KeepCounts counts;
    ASSERT_EQ(pimbrel::KeepSelectedByName(Search(c.text), &counts), kNoErr);

    std::set<std::string> expected = c.kept;
    expected.insert(kOtherSelectedArt.begin(), kOtherSelectedArt.end());  // neither counted nor deselected
    EXPECT_EQ(SelectedNames(doc()), expected);
    EXPECT_EQ(counts.selected, 7);
    EXPECT_EQ(counts.kept, static_cast<int32_t>(c.kept.size()));

    EXPECT_EQ(LogText(doc(), "PlugInMessage00"), "Pimbrel");
    EXPECT_EQ(LogText(doc(), "PlugInMessageN0"), "2");
    EXPECT_EQ(LogText(doc(), "PlugInMessage10"), "Von 7 selektierten Path's");
    EXPECT_EQ(LogText(doc(), "PlugInMessage20"), "verbleiben " + std::to_string(c.kept.size()) + " selektiert.");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeepSelectedBySearchText,
    ::testing::Values(
        // Own names; "Track" by its parent "Roads"; a long name on its first 100 characters only.
        SearchCase{"Road", {"Road 7", "Track", "Roadside", kLong100}},
        // The parent's name, not the grandparent's ("Lane" lies in "Inner" in "Roads").
        SearchCase{"Roads", {"Road 7", "Track", "Roadside"}},
        SearchCase{"Inner", {"Lane"}},
        // Case matters.
        SearchCase{"road", {"road 9"}},
        // Equal to the whole name.
        SearchCase{"Roadside", {"Roadside"}},
        // The empty text is contained in every name.
        SearchCase{"", {"Road 7", "Track", "Lane", "Roadside", "road 9", kLong100, kLong101}},
        SearchCase{"Object Name", {}},
        // Longer than the names: contained in none.
        SearchCase{"Road 7 and more", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Without the first object of the symbol reference layer the run ends at
// once: nothing is selected or deselected and nothing is logged.
TEST_F(KeepSelectedByName, WithoutASymbolReferenceObjectNothingChanges) {
    for (const std::string& layer :
         {std::string(), std::string(R"(<g inkscape:groupmode="layer" inkscape:label="VRO_SYMBOL_REFERENCES"/>)")}) {
        SCOPED_TRACE(layer.empty() ? "no layer" : "empty layer");
        Open(FixtureWithSymbolLayer(layer));
        const std::set<std::string> before = SelectedNames(doc());
        EXPECT_NE(pimbrel::KeepSelectedByName(Search("Road")), kNoErr);
        EXPECT_EQ(SelectedNames(doc()), before);
        EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
    }
}

TEST_F(KeepSelectedByName, WithoutASelectedPathTheSelectionIsInvalidAndNothingIsLogged) {
    Open(Fixture());
    doc().walk([](host::Art* art) {
        if (art->type == kPathArt) art->attrs &= ~kArtSelected;
    });
    const std::set<std::string> before = SelectedNames(doc());
    EXPECT_EQ(pimbrel::KeepSelectedByName(Search("")), kSelectionInvalid);
    EXPECT_EQ(SelectedNames(doc()), before);
    EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
}

// ---- through plughost -------------------------------------------------------

using testsupport::FilterRun;

FilterRun RunFilter(const testsupport::TempDir& dir, const std::string& input, const std::string& script) {
    return testsupport::runFilter(dir, "Keep Selected by Name", input, testsupport::pluginsDir(), script);
}

TEST(KeepSelectedByNamePlughost, TypedTextKeepsTheMatchesAndLogsTheExactEntry) {
    testsupport::TempDir dir;
    const FilterRun run =
        RunFilter(dir, kFixture,
                  R"({"dialogs":[{"dialog":"Pimbrel Plug-in Dialog","actions":[{"set":4,"value":"Road"},)"
                  R"({"press":1}]}]})");
    ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
    EXPECT_NE(run.process.out.find("[message log] Pimbrel\n"
                                   "    Von 7 selektierten Path's\n"
                                   "    verbleiben 4 selektiert.\n"),
              std::string::npos)
        << run.process.out;
    ASSERT_TRUE(run.result);
    std::set<std::string> expected = {"Road 7", "Track", "Roadside", kLong100};
    expected.insert(kOtherSelectedArt.begin(), kOtherSelectedArt.end());
    EXPECT_EQ(SelectedNames(*run.result), expected);
    ASSERT_NE(run.result->dictionary->find("ActuellMessages"), nullptr);
    EXPECT_EQ(run.result->dictionary->find("ActuellMessages")->integer, 0);
    EXPECT_EQ(LogText(*run.result, "PlugInMessage00"), "Pimbrel");
    EXPECT_EQ(LogText(*run.result, "PlugInMessageN0"), "2");
    EXPECT_EQ(LogText(*run.result, "PlugInMessage10"), "Von 7 selektierten Path's");
    EXPECT_EQ(LogText(*run.result, "PlugInMessage20"), "verbleiben 4 selektiert.");
}

TEST(KeepSelectedByNamePlughost, FirstDialogShowsTheDefaultText) {
    testsupport::TempDir dir;
    const FilterRun run = RunFilter(dir, kFixture, "");
    ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
    EXPECT_NE(run.process.out.find("[dialog] Pimbrel Plug-in Dialog -> 1\n"), std::string::npos) << run.process.out;
    EXPECT_NE(run.process.out.find("    4: Object Name\n"), std::string::npos) << run.process.out;
    EXPECT_NE(run.process.out.find("    verbleiben 0 selektiert.\n"), std::string::npos) << run.process.out;
}

TEST(KeepSelectedByNamePlughost, CancelChangesNothing) {
    testsupport::TempDir dir;
    const FilterRun run =
        RunFilter(dir, kFixture, R"({"dialogs":[{"dialog":"Pimbrel Plug-in Dialog","actions":[{"press":2}]}]})");
    EXPECT_EQ(run.process.status, 2) << run.process.out << run.process.err;
    EXPECT_EQ(run.process.out.find("[message log]"), std::string::npos) << run.process.out;
}

// Silently: no error box, no log entry, answer 0.
TEST(KeepSelectedByNamePlughost, WithoutTheSymbolReferenceLayerItSilentlyDoesNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("in.svg"), FixtureWithSymbolLayer(""));
    const FilterRun run = RunFilter(dir, dir.file("in.svg"), "");
    ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
    EXPECT_EQ(run.process.out.find("[message log]"), std::string::npos) << run.process.out;
    EXPECT_EQ(run.process.out.find("Error Dialog"), std::string::npos) << run.process.out;
    ASSERT_TRUE(run.result);
    EXPECT_EQ(SelectedNames(*run.result).size(), 7u + kOtherSelectedArt.size());
}

}  // namespace
