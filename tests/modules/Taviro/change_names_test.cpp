// Change Names in-process against the host library: the rename rules on a
// small map, the selection they leave, the message-log entry, and the runs
// that do nothing.
#include "taviro.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class ChangeNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto doc = host::readSvgFile(FIXTURE_DIR "/change_names.svg", error);
        ASSERT_TRUE(doc) << error;
        host_.setDocument(std::move(doc));
        ASSERT_EQ(shell::AcquireSuiteTable(host_.basicServices(), shell::kQuenlorTaviroSuiteTable), kNoErr);
    }
    void TearDown() override {
        shell::ReleaseSuiteTable(host_.basicServices(), shell::kQuenlorTaviroSuiteTable);
        const host::Counters& c = host_.counters();
        EXPECT_EQ(c.liveArtSets, 0);
        EXPECT_EQ(c.unicodeStrings, 0);
        EXPECT_EQ(c.dictionaryRefs, 0);
        EXPECT_EQ(c.liveHandles, 0);
        EXPECT_EQ(c.suiteAcquisitions, 0);
    }

    host::Document& doc() { return *host_.document(); }

    // Name -> selected, for every art.
    std::map<std::string, bool> Objects() {
        std::map<std::string, bool> objects;
        doc().walk([&](host::Art* a) { objects[a->name] = (a->attrs & kArtSelected) != 0; });
        return objects;
    }
    std::vector<std::string> LayerTitles() {
        std::vector<std::string> titles;
        for (const auto& layer : doc().layers) titles.push_back(layer->title);
        return titles;
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }

    host::Host host_;
};

std::unique_ptr<taviro::RenameTable> FixtureTable() {
    std::unique_ptr<taviro::RenameTable> table;
    EXPECT_EQ(taviro::ReadRenameTableFile(FIXTURE_DIR "/rename_table.txt", table), kNoErr);
    return table;
}

TEST_F(ChangeNamesTest, RenamesByTheFirstMatchingRuleAndDeselectsTheRenamed) {
    const auto table = FixtureTable();
    ASSERT_TRUE(table);
    const std::vector<std::string> titles = LayerTitles();

    taviro::ChangeNamesCounts counts;
    ASSERT_EQ(taviro::ChangeNames(table.get(), &counts), kNoErr);

    const std::map<std::string, bool> expected = {
        {"SYMBOL_1", false},             {"", false},  // the reference symbol and its circle
        {"W. 12", false},                {"Str. am Weg", false},  // only the first matching rule
        {"Waldweg", true},               {"Hauptstrasse", true},  // case matters: no rule, still selected
        {"W. Weg", false},                                        // only the first occurrence
        {"Weg 3", false},                                         // not selected: not renamed
        {"W.enetz", false},              {"W. 7", false},         // a group and its member
        {"W.-Fläche", false},                                     // a compound path
        {"Weg Text", true},                                       // text is not renamed
        {"Gemeindeverbindungsstrasse zwischen Lindenau und Birkhain ueber die Hoehen am Mühlsee, Abschnitt "
         "Nord, zum W. am Bach",
         false},                                                  // the whole name, not its first 100 characters
        {"Łódź Str.", false},                                     // beyond Latin-1 survives; ß from the file
        {"Preis €", false},                                       // € from the file's 0x80
    };
    EXPECT_EQ(Objects(), expected);
    EXPECT_EQ(LayerTitles(), titles) << "layers are never renamed";
    EXPECT_EQ(counts.stored, 4);
    EXPECT_EQ(counts.renamed, 9);

    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].title, "Change Names");
    EXPECT_EQ(log[0].lineCount, "2");
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Gespeicherte Objektnamen 4", "Ausgetauschte Objektnamen 9"}));
}

TEST_F(ChangeNamesTest, WithoutATableNothingIsRenamedAndTheLogSaysZero) {
    const std::map<std::string, bool> before = Objects();
    taviro::ChangeNamesCounts counts{-1, -1};
    ASSERT_EQ(taviro::ChangeNames(nullptr, &counts), kNoErr);
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(counts.stored, 0);
    EXPECT_EQ(counts.renamed, 0);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Gespeicherte Objektnamen 0", "Ausgetauschte Objektnamen 0"}));
}

TEST_F(ChangeNamesTest, AnUnselectedObjectThatMatchesNoRuleIsSelected) {
    // Members of a selected group come into the run with it; a member that
    // no rule matches ends selected even when its renamed group was deselected.
    const auto table = std::make_unique<taviro::RenameTable>(taviro::RenameTable::Read("Wegenetz\tNetz\n"));
    ASSERT_EQ(taviro::ChangeNames(table.get()), kNoErr);
    const auto objects = Objects();
    EXPECT_FALSE(objects.at("Netz"));
    EXPECT_TRUE(objects.at("Weg 7"));
}

TEST_F(ChangeNamesTest, WithoutTheFirstSymbolReferenceNothingHappens) {
    const auto table = FixtureTable();

    // The layer without objects, then no layer at all.
    LayerHandle references = nullptr;
    ASSERT_EQ(sLayer->GetLayerByTitle(&references, "VRO_SYMBOL_REFERENCES"), kNoErr);
    ArtHandle group = nullptr, symbol = nullptr;
    ASSERT_EQ(sArt->GetFirstArtOfLayer(references, &group), kNoErr);
    ASSERT_EQ(sArt->GetArtFirstChild(group, &symbol), kNoErr);
    ASSERT_EQ(sArt->DisposeArt(symbol), kNoErr);
    const std::map<std::string, bool> withoutSymbol = Objects();
    EXPECT_EQ(taviro::ChangeNames(table.get()), kNoErr);
    EXPECT_EQ(Objects(), withoutSymbol);

    ASSERT_EQ(sLayer->DeleteLayer(references), kNoErr);
    EXPECT_EQ(taviro::ChangeNames(table.get()), kNoErr);
    EXPECT_EQ(Objects(), withoutSymbol);
    EXPECT_TRUE(Log().empty());
}

TEST(ReadRenameTableFile, AFileThatCannotBeReadLeavesTheTableAsItWas) {
    std::unique_ptr<taviro::RenameTable> table = FixtureTable();
    const taviro::RenameTable* kept = table.get();
    EXPECT_EQ(taviro::ReadRenameTableFile(FIXTURE_DIR "/no_such_table.txt", table), kFileError);
    EXPECT_EQ(taviro::ReadRenameTableFile(FIXTURE_DIR, table), kFileError);  // a folder opens but cannot be read
    EXPECT_EQ(table.get(), kept);
    EXPECT_EQ(table->StoredCount(), 4);
}

TEST(ReadRenameTableFile, OnlyRegularFilesWithinTheByteLimitAreRead) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("table.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Larger than the limit by one byte (sparse: nothing is written).
    const std::string huge = dir.file("huge.txt");
    testsupport::writeFile(huge, "Alt\tNeu\n");
    std::filesystem::resize_file(huge, taviro::kMaxRenameTableBytes + 1);

    std::unique_ptr<taviro::RenameTable> table = FixtureTable();
    const taviro::RenameTable* kept = table.get();
    for (const char* path : {"/dev/zero", fifo.c_str(), huge.c_str()}) {
        EXPECT_EQ(taviro::ReadRenameTableFile(path, table), kFileError) << path;
        EXPECT_EQ(table.get(), kept) << path;
    }
}

}  // namespace
