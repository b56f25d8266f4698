// The checks behind the diagram dialog, on tables read from small files:
// millimetre items, negative values, the page extent, the area colouring's
// test and its log lines (the count of equal names against the plain
// all-pairs count), and the class-symbol check.
#include "diagram_dialog.hpp"
#include "quenlor_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quenlor;

std::unique_ptr<LocationTable> ReadTable(const std::string& file) {
    StatisticReadResult read = ReadStatisticData(file);
    EXPECT_EQ(read.error, 0) << file;
    return std::move(read.table);
}

using quenlortest::Defaults;

// What the host's millimetre field holds after "mm" was typed.
float Typed(double millimetres) {
    return static_cast<float>(millimetres * kItemPointsPerMillimetre);
}

TEST(DiagramDialogItems, MillimetresReachTheRecordWithTheRecordsFactor) {
    // 1000 mm typed: 2834.6457 points, not the field's 2834.647.
    EXPECT_NEAR(LengthFromItem(Typed(1000)), 2834.645748138428, 2834.6457 * 1e-7);
    EXPECT_GT(std::abs(LengthFromItem(Typed(1000)) - 2834.647), 1e-3);
    // The record's value shown and read back, within the item's float precision.
    for (double points : {0.283464574813843, 0.566929149627686, -73404.27, 2834645.75})
        EXPECT_NEAR(LengthFromItem(LengthToItem(points)), points, std::abs(points) * 1e-7) << points;
    // Shown in millimetres: 0.2 mm of the record is 0.2 mm in the field.
    EXPECT_NEAR(LengthToItem(0.2 * kPointsPerMillimetre) / kItemPointsPerMillimetre, 0.2, 1e-7);
}

TEST(DiagramDialogChecks, NegativeValuesCountOnlyWithinTheHeadersValues) {
    EXPECT_FALSE(HasNegativeValues(*ReadTable(quenlortest::kAntonBertaCarla)));
    EXPECT_TRUE(HasNegativeValues(*ReadTable("A\t1\t2\t5\t7\nB\t3\t4\t6\t-0.5\nC\t5\t6\t1\t1\n")));
    // A zero is not negative.
    EXPECT_FALSE(HasNegativeValues(*ReadTable("A\t1\t2\t0\nB\t3\t4\t0\nC\t5\t6\t1\n")));
    // Slots beyond the header's value count are not values.
    auto table = ReadTable("A\t1\t2\t5\nB\t3\t4\t6\nC\t5\t6\t1\n");
    table->records[1].values[1] = -3.0;
    EXPECT_FALSE(HasNegativeValues(*table));
}

TEST(DiagramDialogChecks, PageExtentWarnsBeyondThePageAndRefusesBeyondTenPages) {
    // X from 0 to 1000 m, Y from 0 to 100 m; 1:1 with 1 page mm per unit
    // maps a unit to 2.8346 pt.
    auto table = ReadTable("A\t0\t0\t1\nB\t1000\t100\t1\nC\t500\t50\t1\n");
    DiagramParameters p = Defaults();
    p.units = 1.0;
    const double unit = kPointsPerMillimetre;
    struct Case {
        double width;
        double xOffset;
        double yOffset;
        PageFit fit;
    };
    const Case cases[] = {
        {1000 * unit * 1.01, 0, 0, PageFit::kOnPage},
        {1000 * unit / 1.5, 0, 0, PageFit::kBeyondPage},       // 1.5 page widths
        {1000 * unit / 11, 0, 0, PageFit::kFarBeyondPage},     // 11 page widths
        {1000 * unit / 9.9, -500 * unit, 0, PageFit::kBeyondPage},  // wide, but within -5 W to 5 W
        {1000 * unit * 1.01, -1, 0, PageFit::kBeyondPage},     // just left of the page
        {1000 * unit * 1.01, 0, -400, PageFit::kBeyondPage},   // below the page
        {1000 * unit * 1.01, 0, -30000, PageFit::kFarBeyondPage},  // far below it
        {1000 * unit * 1.01, 6 * 1000 * unit, 0, PageFit::kFarBeyondPage},
    };
    for (const Case& c : cases) {
        p.xOffset = c.xOffset;
        p.yOffset = c.yOffset;
        EXPECT_EQ(CheckPageExtent(*table, p, c.width, 1000), c.fit) << c.width << " " << c.xOffset << " " << c.yOffset;
    }
    // The scale divides: at 1:2 the data is half as wide.
    p.xOffset = p.yOffset = 0;
    p.mapScale = 2.0;
    EXPECT_EQ(CheckPageExtent(*table, p, 1000 * unit / 1.5, 1000), PageFit::kOnPage);
}

// The Part's count: every ordered pair of different locations with equal names.
int64_t PlainEqualNamePairs(const LocationTable& table) {
    int64_t pairs = 0;
    const int32_t n = table.LocationCount();
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            if (i != j && std::strcmp(table.records[i].name, table.records[j].name) == 0) ++pairs;
    return pairs;
}

TEST(DiagramDialogChecks, EqualNamePairsMatchTheAllPairsCount) {
    quenlortest::Random random(11);
    const char* const pool[] = {"A", "B", "AB", "a", "\xC4rger", "\xC4", "Nord", "Nord-Ost", "Z"};
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = 3 + random.Below(60);
        std::string file;
        for (std::size_t i = 0; i < n; ++i)
            file += std::string(pool[random.Below(std::size(pool))]) + "\t" + std::to_string(i) + "\t1\t1\n";
        auto table = ReadTable(file);
        ASSERT_TRUE(table);
        EXPECT_EQ(CountEqualNamePairs(*table), PlainEqualNamePairs(*table)) << file;
    }
    // Three equal names are six ordered pairs.
    EXPECT_EQ(CountEqualNamePairs(*ReadTable("X\t1\t1\t1\nX\t2\t2\t1\nX\t3\t3\t1\nY\t4\t4\t1\n")), 6);
}

TEST(DiagramDialogChecks, ColouringTestAndItsLogLines) {
    struct Case {
        const char* what;
        std::string file;
        int16_t classColumn;
        int16_t matchBy;
        bool fails;
        std::vector<std::string> lines;
        const char* lineCount;
    };
    const std::string names = "A\t1\t1\t1\t2\t3\nB\t2\t2\t4\t5\t6\nC\t3\t3\t7\t8\t9\n";
    const std::string twins = "A\t1\t1\t1\nA\t2\t2\t2\nC\t3\t3\t3\n";
    const std::string nameless = "1\t1\t1\n2\t2\t2\n3\t3\t3\n";
    const Case cases[] = {
        {"column 5 of 3 values", names, 5, 1, true,
         {"Ausgewaehlte Klassenreihe(5) ist in den", "stat. Daten (Anzahl=3) nicht vorhanden!"}, "2"},
        {"fitting data", names, 3, 1, false, {"In den Daten sind Zeilen mit gleichen Namen!"}, "1"},
        {"equal names matched by name", twins, 1, 1, true, {"In den Daten sind Zeilen mit gleichen Namen!"}, "1"},
        {"equal names matched by coordinates", twins, 1, 2, false, {"In den Daten sind Zeilen mit gleichen Namen!"},
         "1"},
        {"no names by name", nameless, 1, 1, true, {"In den Daten sind keine Namen enthalten!"}, "1"},
        {"no names by coordinates", nameless, 1, 2, false, {"In den Daten sind keine Namen enthalten!"}, "1"},
        {"class values above 20", "A\t1\t1\t99\t21\nB\t2\t2\t1\t2\nC\t3\t3\t1\t2\n", 1, 2, true,
         {"Die Daten enthalten Klassenwerte <1 oder > 20!", "Vielleicht sind Diagrammdaten geladen?"}, "2"},
        // The first value is not examined.
        {"only the first value above 20", "A\t1\t1\t99\t2\nB\t2\t2\t1\t2\nC\t3\t3\t1\t2\n", 1, 1, false,
         {"In den Daten sind Zeilen mit gleichen Namen!"}, "1"},
        {"missing column with equal names", "A\t1\t1\t1\nA\t2\t2\t2\nC\t3\t3\t3\n", 2, 2, true,
         {"Ausgewaehlte Klassenreihe(2) ist in den", "In den Daten sind Zeilen mit gleichen Namen!"}, "2"},
    };
    for (const Case& c : cases) {
        auto table = ReadTable(c.file);
        ASSERT_TRUE(table) << c.what;
        DiagramParameters p = Defaults();
        p.classColumn = c.classColumn;
        p.matchBy = c.matchBy;
        const ColouringTest test = RunColouringTest(*table, p);
        EXPECT_EQ(test.Fails(p.matchBy), c.fails) << c.what;
        const MessageLogEntry entry = ColouringErrorEntry(test, p);
        EXPECT_EQ(entry.title(), "VRO:Fehler b. Einfaerben");
        EXPECT_EQ(entry.lineCount(), c.lineCount) << c.what;
        std::vector<std::string> lines;
        for (const auto& line : entry.lines()) lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(DiagramDialogChecks, NamesBeginningWithAccentedLettersAreNames) {
    for (const char* first : {"\xC4hren", "\xD6hringen", "\xC9tival", "\xFC"}) {
        auto table = ReadTable(std::string(first) + "\t1\t1\t1\nB\t2\t2\t2\nC\t3\t3\t3\n");
        ASSERT_TRUE(table) << first;
        EXPECT_FALSE(RunColouringTest(*table, Defaults()).noNames) << first;
    }
}

TEST(DiagramDialogChecks, ClassSymbolsMustCoverTheClassValues) {
    const auto oneToFour = ReadTable("A\t1\t1\t1\nB\t2\t2\t2\nC\t3\t3\t3\nD\t4\t4\t4\n");
    const auto oneToThree = ReadTable("A\t1\t1\t1\nB\t2\t2\t2\nC\t3\t3\t3\n");
    const auto zeroToTwo = ReadTable("A\t1\t1\t0\nB\t2\t2\t1\nC\t3\t3\t2\n");
    const auto upTo21 = ReadTable("A\t1\t1\t1\nB\t2\t2\t2\nC\t3\t3\t21\n");
    EXPECT_TRUE(ClassSymbolsMismatch(3, *oneToFour));
    EXPECT_FALSE(ClassSymbolsMismatch(3, *oneToThree));
    EXPECT_FALSE(ClassSymbolsMismatch(4, *oneToFour));
    EXPECT_TRUE(ClassSymbolsMismatch(5, *zeroToTwo)) << "a class value below 1";
    EXPECT_TRUE(ClassSymbolsMismatch(30, *upTo21)) << "a class value above 20";
}

}  // namespace
