// The module end to end through plughost: placing and opening statistic
// data files, the message-log entries and the error frame in the saved
// document, and an export without data.
#include "quenlor_test_support.hpp"

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;
constexpr const char* kFormat = "Tab separated Excel text file";

testsupport::ProcessResult Plughost(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", fs::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    return testsupport::runPlughost(args);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
    const auto run = Plughost({"run", "--filter", "Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out",
                               dir.file("out.svg"), "--place", std::string(kFormat) + "=" + data});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, kSuccessLog)) << run.out;
    EXPECT_FALSE(Contains(run.out, "Daten fehlen")) << run.out;
}

TEST(QuenlorPlughost, PlacingAFileThatFailsShowsTheErrorBesideTheMap) {
    TempDir dir;
    const std::string data = dir.file("bad.vro");
    testsupport::writeFile(data, "A\t1\t2\t3\nB\t4\t5\t6\nC\t7\t8\t9\nD\t1\t2\t3\t4\n");
    const auto run = Plughost({"place", "--format", kFormat, "--file", data, "--in", EXAMPLES_DIR "/map.svg", "--out",
                               dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "[message log] VRO: Read Statistic Data Error\n"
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

TEST(QuenlorPlughost, OpeningAFileThatFailsShowsItsText) {
    TempDir dir;
    const std::string data = dir.file("short.vro");
    testsupport::writeFile(data, "Ort\tX\tY\nA\t1\t2\n");
    const auto run = Plughost({"open", "--format", kFormat, "--file", data, "--out", dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "    Kein einheitliches Format!\n")) << run.out;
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
    EXPECT_TRUE(Contains(run.out, "[dialog] Daten fehlen -> 1\n"
                                  "    1: OK\n"
                                  "    332: Es sind keine statistische Daten gespeichert!\n"
                                  "    333: Lesen Sie ein xxx.vro - File via <Place> ein.\n"))
        << run.out;
    EXPECT_EQ(testsupport::readFile(target), "kept\n");
}

}  // namespace
