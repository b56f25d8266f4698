// The module end to end through plughost: placing and opening statistic
// data files, the message-log entries and the error frame in the saved
// document, an export without data, and a batch that places, exports and
// re-imports in one host run.
#include "quenlor_test_support.hpp"

#include "support.hpp"
#include "text.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;
using testsupport::contains;
using quenlortest::kFormat;

testsupport::ProcessResult Plughost(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", fs::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    return testsupport::runPlughost(args);
}

std::unique_ptr<host::Document> ReadSvg(const std::string& path) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

const char* const kSuccessLog =
    "[message log] Read Statistic Data\n"
    "    Der Import stat. Daten war erfolgreich!\n"
    "    Anzahl Orte: 3\n"
    "    Streuungsfaktor der Gesamtmengen:     4.20\n"
    "    Maximale Gesamtmenge:    42.00!\n"
    "    Minmale Gesamtmenge:    10.00!\n"
    "    Koordinaten   Min X: Max X:  Min Y: Max Y:\n"
    "                         585.0  614.0   178.0  221.0 \n"
    "                         585.0  614.0   178.0  221.0 \n";

TEST(QuenlorPlughost, PlacesTheFileBeforeTheFilterInOneRun) {
    TempDir dir;
    const std::string data = dir.file("F.vro");
    testsupport::writeFile(data, quenlortest::kAntonBertaCarla);
    testsupport::writeFile(dir.file("cancel.json"),
                           R"({"dialogs": [{"dialog": "Diagram Plug-in Dialog", "actions": [{"press": 2}]}]})");
    const auto run = Plughost({"run", "--filter", "Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out",
                               dir.file("out.svg"), "--place", std::string(kFormat) + "=" + data, "--dialogs",
                               dir.file("cancel.json")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, kSuccessLog)) << run.out;
    EXPECT_FALSE(contains(run.out, "Daten fehlen")) << run.out;
}

TEST(QuenlorPlughost, PlacingAFileThatFailsShowsTheErrorBesideTheMap) {
    TempDir dir;
    const std::string data = dir.file("bad.vro");
    testsupport::writeFile(data, "A\t1\t2\t3\nB\t4\t5\t6\nC\t7\t8\t9\nD\t1\t2\t3\t4\n");
    const auto run = Plughost({"place", "--format", kFormat, "--file", data, "--in", EXAMPLES_DIR "/map.svg", "--out",
                               dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[message log] VRO: Read Statistic Data Error\n"
                                  "    Es ist ein gravierender Fehler aufgetreten!\n"
                                  "    Die 4.te Zeile enthaelt eine vom Format\n"
                                  "    abweichende Anzahl numerischer Werte,\n"
                                  "    4 anstelle von 3!\n"))
        << run.out;
    auto doc = ReadSvg(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    std::vector<std::string> texts;
    doc->walk([&](host::Art* a) {
        if (a->text) texts.push_back(a->text->contents);
    });
    EXPECT_TRUE(std::find(texts.begin(), texts.end(),
                          "Es ist ein gravierender Fehler aufgetreten!       Die 4.te Zeile enthaelt eine vom Format "
                          "abweichende Anzahl numerischer Werte. 4 anstelle von 3!      Bitte \xC3\xB6"
                          "ffne .vro als Illu- File und lese dann die Message-Info     ") != texts.end());
}

// X and Y written with decimal commas, as a spreadsheet in a German locale
// saves them: the table is refused with the line and the field instead of
// read with the names taking in both coordinates, so no diagram is drawn.
TEST(QuenlorPlughost, ATableWithDecimalCommasIsRefusedNotDrawn) {
    TempDir dir;
    const auto run = Plughost({"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out",
                               dir.file("out.svg"), "--place",
                               std::string(kFormat) + "=" + FIXTURE_DIR "/data/decimal_commas.vro", "--dialogs",
                               EXAMPLES_DIR "/sector-diagrams.json"});
    EXPECT_TRUE(contains(run.out, "[message log] VRO: Read Statistic Data Error\n"
                                  "    Es ist ein gravierender Fehler aufgetreten!\n"
                                  "    Die 2.te Zeile enthaelt im 2. Feld\n"
                                  "    eine Zahl mit Dezimalkomma: 3502930,5\n"))
        << run.out;
    EXPECT_FALSE(contains(run.out, "Anzahl Orte")) << run.out;
    // The failed placement ends the run: no diagrams, nothing saved.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.svg")));
}

// The example table as a spreadsheet with grouped number formats saves it,
// and with a decimal comma in one of its first three data rows: placed
// before the sector diagrams with their fixed offsets (run and batch) or
// opened, it is refused with the line and the field, never drawn from other
// numbers nor refused for the diagrams' placement.
TEST(QuenlorPlughost, GroupedThousandsAndCommasInTheFirstRowsAreRefusedWithTheirLine) {
    const std::string example = testsupport::readFile(EXAMPLES_DIR "/statistic-data.vro");
    struct Case {
        std::string what, text, named;
    };
    std::vector<Case> cases;
    for (const std::string separator : {".", ",", "'"})
        cases.push_back({"grouped by " + separator, quenlortest::WithGroupedCoordinates(example, separator),
                         "    Die 3.te Zeile enthaelt im 2. Feld\n    eine Zahl mit Tausendertrennzeichen: 3" + separator +
                             "502" + separator + "930\n"});
    const std::string values[] = {"412", "538", "296"};
    for (int row = 1; row <= 3; ++row)
        cases.push_back({"a decimal comma in data row " + std::to_string(row),
                         quenlortest::WithFirstValueOfRow(example, row, values[row - 1] + ",5"),
                         "    Die " + std::to_string(row + 2) + ".te Zeile enthaelt im 4. Feld\n"
                         "    eine Zahl mit Dezimalkomma: " + values[row - 1] + ",5\n"});
    const std::string entry = "[message log] VRO: Read Statistic Data Error\n    Es ist ein gravierender Fehler aufgetreten!\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string data = dir.file("grouped.vro");
        testsupport::writeFile(data, c.text);
        const std::string hint = "    Zahlen mit Dezimalpunkt und ohne Tausendertrennzeichen schreiben!\n";

        const auto run = Plughost({"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out",
                                   dir.file("out.svg"), "--place", std::string(kFormat) + "=" + data, "--dialogs",
                                   EXAMPLES_DIR "/sector-diagrams.json"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, entry + c.named + hint)) << run.out;
        EXPECT_FALSE(contains(run.out, "Anzahl Orte")) << run.out;
        EXPECT_FALSE(contains(run.out, "Abbildungsparameter")) << run.out;
        EXPECT_FALSE(fs::exists(dir.file("out.svg")));

        fs::copy_file(EXAMPLES_DIR "/map.svg", dir.file("map.svg"));
        testsupport::writeFile(dir.file("steps.json"), std::string(R"({"steps": [
            {"open": "map.svg"},
            {"place": {"format": ")") + kFormat + R"(", "file": "grouped.vro"}},
            {"filter": "Quenlor:Diagrams", "dialogs": ")" EXAMPLES_DIR R"(/sector-diagrams.json"},
            {"save": "out.svg"}]})");
        const auto batch = Plughost({"batch", dir.file("steps.json")});
        EXPECT_NE(batch.status, 0) << batch.out << batch.err;
        std::string numbered = "[2] " + entry + c.named + hint;
        for (std::size_t at = numbered.find('\n'); at + 1 < numbered.size(); at = numbered.find('\n', at + 1))
            numbered.insert(at + 1, "[2] ");
        EXPECT_TRUE(contains(batch.out, numbered)) << batch.out;
        EXPECT_FALSE(contains(batch.out, "Anzahl Orte")) << batch.out;
        EXPECT_FALSE(fs::exists(dir.file("out.svg")));

        const auto open = Plughost({"open", "--format", kFormat, "--file", data, "--out", dir.file("opened.svg")});
        EXPECT_EQ(open.status, 0) << open.out << open.err;
        EXPECT_TRUE(contains(open.out, entry + c.named + hint)) << open.out;
    }
}

// A table saved in Unicode, or with its fields parted by semicolons or
// commas: the failed placement's log entry names the cause, since the frame
// that shows it is not saved.
TEST(QuenlorPlughost, ARefusedPlacementNamesItsCauseInTheLog) {
    std::string utf16 = "\xFF\xFE";
    for (char c : quenlortest::kAntonBertaCarla) utf16 += std::string{c, '\0'};
    const std::string unicode = "    No ANSI/ASCII, it's UNICODE or any UTF Format\n";
    const std::string tabs = "    Keine Zeile enthaelt einen Tabulator:\n"
                             "    Die Felder werden durch Tabulatoren getrennt (nicht durch ; oder ,)!\n";
    struct Case {
        const char* what;
        std::string bytes, cause;
    };
    const Case cases[] = {
        {"UTF-8 with the mark", "\xEF\xBB\xBF" + quenlortest::kAntonBertaCarla, unicode},
        {"UTF-8", "M\xC3\xBCller\t600\t200\t12\nBerta\t614\t178\t5\nCarla\t585\t221\t9\n", unicode},
        {"UTF-16", utf16, unicode},
        {"semicolons", "Anton;600;200;12;30\nBerta;614;178;5;7\nCarla;585;221;9;1\n", tabs},
        {"commas", "Anton,600,200,12,30\nBerta,614,178,5,7\nCarla,585,221,9,1\n", tabs},
        {"quoted numbers", "\"Anton\",\"600\",\"200\"\n\"Berta\",\"614\",\"178\"\n\"Carla\",\"585\",\"221\"\n", tabs},
        {"percentages", "Anton;600;200;41%\nBerta;614;178;12%\nCarla;585;221;7%\n", tabs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string data = dir.file("F.vro");
        testsupport::writeFile(data, c.bytes);
        const auto run = Plughost({"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out",
                                   dir.file("out.svg"), "--place", std::string(kFormat) + "=" + data, "--dialogs",
                                   EXAMPLES_DIR "/sector-diagrams.json"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, "    Minimal drei gueltige Zeilen sind erforderlich!\n" + c.cause)) << run.out;
        EXPECT_FALSE(fs::exists(dir.file("out.svg")));

        fs::copy_file(EXAMPLES_DIR "/map.svg", dir.file("map.svg"));
        testsupport::writeFile(dir.file("steps.json"), std::string(R"({"steps": [
            {"open": "map.svg"},
            {"place": {"format": ")") + kFormat + R"(", "file": "F.vro"}},
            {"save": "out.svg"}]})");
        const auto batch = Plughost({"batch", dir.file("steps.json")});
        EXPECT_NE(batch.status, 0) << batch.out << batch.err;
        std::string cause = c.cause;
        for (std::size_t at = 0; at < cause.size(); at = cause.find('\n', at) + 1) cause.insert(at, "[2] ");
        EXPECT_TRUE(contains(batch.out, cause)) << batch.out;
    }
}

TEST(QuenlorPlughost, OpeningAFileThatFailsShowsItsText) {
    TempDir dir;
    const std::string data = dir.file("short.vro");
    testsupport::writeFile(data, "Ort\tX\tY\nA\t1\t2\n");
    const auto run = Plughost({"open", "--format", kFormat, "--file", data, "--out", dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "    Kein einheitliches Format!\n")) << run.out;
    auto doc = ReadSvg(dir.file("out.svg"));
    ASSERT_TRUE(doc);
    bool shown = false;
    doc->walk([&](host::Art* a) { shown |= a->text && a->text->contents == "Ort\tX\tY A\t1\t2 "; });
    EXPECT_TRUE(shown);
}

TEST(QuenlorPlughost, AnExportWithoutDataLeavesTheFile) {
    TempDir dir;
    const std::string target = dir.file("target.vro");
    testsupport::writeFile(target, "kept\n");
    const auto run = Plughost({"export", "--format", kFormat, "--file", target, "--in", EXAMPLES_DIR "/map.svg"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[dialog] Daten fehlen -> 1\n"
                                  "    1: OK\n"
                                  "    332: Es sind keine statistische Daten gespeichert!\n"
                                  "    333: Lesen Sie ein xxx.vro - File via <Place> ein.\n"))
        << run.out;
    EXPECT_EQ(testsupport::readFile(target), "kept\n");
}

// One host run: place a file, export the table, place the export and export
// again. The export holds the rows in file order with six decimals, and the
// table read back from it is the table read from the file.
TEST(QuenlorPlughost, ABatchPlacesExportsAndReimports) {
    TempDir dir;
    const std::string original = quenlortest::GeneratedFile(60, 7, 31);
    testsupport::writeFile(dir.file("F.vro"), original);
    fs::copy_file(EXAMPLES_DIR "/map.svg", dir.file("map.svg"));
    testsupport::writeFile(dir.file("steps.json"), std::string(R"({"steps": [
        {"open": "map.svg"},
        {"place": {"format": ")") + kFormat + R"(", "file": "F.vro"}},
        {"export": {"format": ")" + kFormat + R"(", "file": "first.vro"}},
        {"place": {"format": ")" + kFormat + R"(", "file": "first.vro"}},
        {"export": {"format": ")" + kFormat + R"(", "file": "second.vro"}}]})");
    const auto run = Plughost({"batch", dir.file("steps.json")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[2] [message log] Read Statistic Data\n[2]     Der Import stat. Daten war erfolgreich!\n"
                                  "[2]     Anzahl Orte: 60\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "[3] [message log] VRO: Write Statistic Data\n[3]     Von: 60 Ortspositionen wurden\n"
                                  "[3]     0 Orte aus dem Dokument entnommen\n"))
        << run.out;

    const std::string first = testsupport::readFile(dir.file("first.vro"));
    EXPECT_EQ(testsupport::readFile(dir.file("second.vro")), first);
    // Rows in file order: "Ort1" to "Ort60", every number with six decimals.
    std::istringstream rows(first);
    int row = 0;
    for (std::string line; std::getline(rows, line); ++row) {
        std::istringstream fields(line);
        std::vector<std::string> cells;
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 10u) << line;
        EXPECT_EQ(cells[2], "Ort" + std::to_string(row + 1));
        for (std::size_t c : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
            const std::size_t point = cells[c].find('.');
            ASSERT_NE(point, std::string::npos) << cells[c];
            EXPECT_EQ(cells[c].size() - point - 1, 6u) << cells[c];
        }
    }
    EXPECT_EQ(row, 60);

    quenlortest::ExpectSameTable(original, first);
}

}  // namespace
