// Every suite that a module's table names is served by the host under that
// name and version, so no module's acquisition fails on a missing row.
#include <host/runtime/host.hpp>
#include <host/runtime/suite_server.hpp>
#include <shell/class/class_shell.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

// The class tables live beside the kit's entry, which asks every module for
// these two; this program is no module.
Plugin* CreatePluginObject(PluginRef) { return nullptr; }
Plugin* RestorePluginObject(Plugin* plugin) { return plugin; }

namespace {

using Row = std::pair<std::string, int32_t>;

template <class Table>
std::vector<Row> RowsOf(const Table& table) {
    std::vector<Row> rows;
    for (const auto& row : table) rows.emplace_back(row.name, row.version);
    return rows;
}

std::vector<Row> RowsOfClassTable(const kit::SuiteTableEntry* table) {
    std::vector<Row> rows;
    for (; table->name != nullptr; ++table) rows.emplace_back(table->name, table->version);
    return rows;
}

std::vector<Row> Missing(const host::Host& h, const std::vector<Row>& rows) {
    std::vector<Row> missing;
    for (const auto& [name, version] : rows)
        if (!const_cast<host::Host&>(h).suites().find(name, version)) missing.emplace_back(name, version);
    return missing;
}

TEST(SuiteTables, EveryRowOfEveryModuleTableIsServed) {
    host::Host h;
    const std::vector<std::pair<const char*, std::vector<Row>>> tables = {
        {"standard", RowsOf(shell::kStandardSuiteTable)},
        {"area calculation", RowsOf(shell::kWendrikSuiteTable)},
        {"file-format modules", RowsOf(shell::kQuenlorTaviroSuiteTable)},
        {"hachure palette", RowsOf(shell::kDarkuneSuiteTable)},
        {"map-fitting palette", RowsOf(shell::kObrenzaSuiteTable)},
        {"selection palette", RowsOf(shell::kSelectedSuiteTable)},
        {"special-move tools", RowsOf(shell::kFennickSuiteTable)},
        {"class-based", RowsOfClassTable(kClassSuiteTable)},
        {"live-effect", RowsOfClassTable(kLiveEffectSuiteTable)},
        // The kit's base suites and the rows that the later modules' own tables add.
        {"others",
         {{"SP Access Suite", 3}, {"SP Plug-ins Suite", 4}, {"AI Notifier Suite", 2}, {"AI Context Suite", 4},
          {"ADM Basic Suite", 10}, {"AI Art Suite", 14}, {"AI Path Suite", 8}, {"AI Path Style Suite", 10},
          {"AI Document Suite", 11}, {"AI Menu Suite", 8}, {"AI Menu Suite", 9}, {"AI Undo Suite", 4},
          {"AI Tool Suite", 10}, {"AI Plugin Suite", 3}, {"AI Preference Suite", 4}, {"AI Mask Suite", 3},
          {"AI Symbol Suite", 4}, {"AI Blend Style Suite", 3}, {"AI Fixed Math Suite", 2}, {"ADM Icon Suite", 2},
          {"ADM Dialog Group Suite", 1}, {"ADM Tracker Suite", 2}, {"AS Lib Suite", 2}, {"AI Swatch List Suite", 5},
          {"AI Text Frame Suite", 1}, {"AI File Path Suite", 2}, {"AI Font Suite", 3}, {"AI Group Suite", 3}}},
    };
    for (const auto& [what, rows] : tables) {
        EXPECT_FALSE(rows.empty()) << what;
        const std::vector<Row> missing = Missing(h, rows);
        for (const auto& [name, version] : missing) ADD_FAILURE() << what << ": \"" << name << "\" " << version;
    }
}

TEST(SuiteTables, AcquiringTheLargestTableTwiceNestsAndReleasesEverything) {
    host::Host h;
    ASSERT_EQ(shell::AcquireSuiteTable(h.basicServices(), shell::kWendrikSuiteTable), kNoErr);
    ASSERT_EQ(shell::AcquireSuiteTable(h.basicServices(), shell::kWendrikSuiteTable), kNoErr);  // only counts
    EXPECT_EQ(h.counters().suiteAcquisitions, 104);
    shell::ReleaseSuiteTable(h.basicServices(), shell::kWendrikSuiteTable);
    EXPECT_EQ(h.counters().suiteAcquisitions, 104);
    shell::ReleaseSuiteTable(h.basicServices(), shell::kWendrikSuiteTable);
    EXPECT_EQ(h.counters().suiteAcquisitions, 0);
}

}  // namespace
