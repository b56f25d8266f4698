// Importing a statistic data file in-process: the success entry, the error
// entries, and the frame that shows the file (open) or the error (place).
#include "quenlor_test_support.hpp"
#include "statistic_file.hpp"

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/runtime/runtime.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quenlor;
using Lines = std::vector<std::string>;

const std::string kSevere = "Es ist ein gravierender Fehler aufgetreten!";
const std::string kFrameHead = "Es ist ein gravierender Fehler aufgetreten!       ";
const std::string kFrameTail = "      Bitte \xC3\xB6" "ffne .vro als Illu- File und lese dann die Message-Info     ";
using quenlortest::kThree;

class ImportTest : public testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable> {
protected:
    void SetUp() override { Open(std::make_unique<host::Document>()); }

    // Imports text from a file; the table stays null unless the read succeeded.
    ErrorCode Import(const std::string& bytes, int32_t option) {
        const std::string path = dir.file("data.vro");
        testsupport::writeFile(path, bytes);
        return ImportStatisticFile(path.c_str(), option, table);
    }
    std::vector<host::LogEntry> Log() { return host::readMessageLog(*doc().dictionary); }
    std::vector<const host::Art*> Frames() {
        std::vector<const host::Art*> frames;
        doc().walk([&](host::Art* a) {
            if (a->type == kTextFrameArt) frames.push_back(a);
        });
        return frames;
    }

    testsupport::TempDir dir;
    std::unique_ptr<LocationTable> table;
};

TEST_F(ImportTest, TheSuccessEntry) {
    ASSERT_EQ(Import(quenlortest::kAntonBertaCarla, kFileFormatPlace), kNoErr);
    ASSERT_TRUE(table);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].title, "Read Statistic Data");
    EXPECT_EQ(log[0].lineCount, "10");
    const std::string coordinates = "                     585.0  614.0   178.0  221.0 ";
    EXPECT_EQ(log[0].lines, (Lines{"Der Import stat. Daten war erfolgreich!", "Anzahl Orte: 3",
                                   "Streuungsfaktor der Gesamtmengen:     4.20", "Maximale Gesamtmenge:    42.00!",
                                   "Minmale Gesamtmenge:    10.00!", "Koordinaten   Min X: Max X:  Min Y: Max Y:",
                                   coordinates, coordinates}));
    // Lines 8 and 10 are absent; line 11 lies beyond the count.
    const host::Dictionary& d = *doc().dictionary;
    EXPECT_EQ(d.find("PlugInMessage80"), nullptr);
    EXPECT_EQ(d.find("PlugInMessage100"), nullptr);
    ASSERT_NE(d.find("PlugInMessage90"), nullptr);
    ASSERT_NE(d.find("PlugInMessage110"), nullptr);
    EXPECT_EQ(d.find("PlugInMessage110")->string, "Darstellungsbereich  X:   29.0  Y:   43.0 ");
    EXPECT_TRUE(Frames().empty());
}

// The import names the rows above the data that it did not read, after
// its success entry, so that "Anzahl Orte" is not taken for the whole table.
TEST_F(ImportTest, RowsAboveTheDataThatWereNotReadAreNamed) {
    const std::string text = "Ort\tX\tY\tA\tB\nAnton\t600\t200\tk.A.\t30\nBerta\t614\t178\t\t7\n"
                             "Carla\t585\t221\t9\t1\nDora\t590\t210\t3\t4\nEmil\t600\t230\t2\t2\n";
    ASSERT_EQ(Import(text, kFileFormatPlace), kNoErr);
    ASSERT_TRUE(table);
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].lines.at(1), "Anzahl Orte: 3");
    EXPECT_EQ(log[1].title, "VRO: Read Statistic Data Warning");
    EXPECT_EQ(log[1].lines, (Lines{"Nicht gelesen: 2 Zeilen mit Zahlen vor den Daten (ab Zeile 4)",
                                   "Zeile 2: Wort statt Zahl (k.A.): Anton|600|200|k.A.|30",
                                   "Zeile 3: leeres Feld, ein Wert fehlt: Berta|614|178||7"}));
    // A table without such rows gets no warning.
    doc().dictionary->entries.clear();
    ASSERT_EQ(Import(quenlortest::kAntonBertaCarla, kFileFormatPlace), kNoErr);
    EXPECT_EQ(Log().size(), 1u);
}

// A table of four places with one more place row above the data, in each
// of the shapes a spreadsheet gives: the four are read and the row is named
// with why it was not read.
TEST_F(ImportTest, EachRowAboveTheDataThatHoldsNumbersIsNamed) {
    struct Case {
        const char* what;
        std::string row;
        std::string named;  // the warning's line for it
        bool nameSecond = false;  // the name in the second column
    };
    const Case cases[] = {
        {"a missing last value without a trailing TAB", "Anton\t600\t200\t12",
         "Zeile 2: Zahlen: 3 statt 4: Anton|600|200|12"},
        {"an empty name cell", "\t600\t200\t12\t30", "Zeile 2: leeres Feld, der Name fehlt: |600|200|12|30"},
        {"one value too many", "Anton\t600\t200\t12\t30\t7", "Zeile 2: Zahlen: 5 statt 4: Anton|600|200|12|30|7"},
        {"a cell holding a blank", "Anton\t600\t200\t \t30", "Zeile 2: leeres Feld, ein Wert fehlt: Anton|600|200| |30"},
        {"a name with a number", "Kreis 4\t600\t200\t12\t30", "Zeile 2: Zahl im Namen (Kreis 4): Kreis 4|600|200|12|30"},
        {"a word with the name in the second column", "600\tAnton\t200\tk.A.\t30",
         "Zeile 2: Wort statt Zahl (k.A.): 600|Anton|200|k.A.|30", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = c.nameSecond
                                     ? "585\tCarla\t221\t9\t1\n590\tDora\t210\t3\t4\n600\tEmil\t230\t2\t2\n"
                                       "610\tFritz\t240\t5\t5\n"
                                     : "Carla\t585\t221\t9\t1\nDora\t590\t210\t3\t4\nEmil\t600\t230\t2\t2\n"
                                       "Fritz\t610\t240\t5\t5\n";
        doc().dictionary->entries.clear();
        ASSERT_EQ(Import("Ort\tX\tY\tAcker\tWald\n" + c.row + "\n" + data, kFileFormatPlace), kNoErr);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->LocationCount(), 4);
        const auto log = Log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].lines.at(1), "Anzahl Orte: 4");
        EXPECT_EQ(log[1].title, "VRO: Read Statistic Data Warning");
        EXPECT_EQ(log[1].lines, (Lines{"Nicht gelesen: 1 Zeile mit Zahlen vor den Daten (ab Zeile 3)", c.named}));
    }
}

// However many rows stand above the data, the warning names the first
// twenty and counts the rest, so that the log (and the saved map) stays small.
TEST_F(ImportTest, TheWarningNamesABoundedNumberOfRows) {
    for (const int above : {20, 21, 1000}) {
        SCOPED_TRACE(above);
        std::string text;
        for (int i = 1; i <= above; ++i) text += "Zeile" + std::to_string(i) + "\t" + std::to_string(i) + "\t7\n";
        text += quenlortest::kAntonBertaCarla;
        doc().dictionary->entries.clear();
        ASSERT_EQ(Import(text, kFileFormatPlace), kNoErr);
        ASSERT_TRUE(table);
        const auto log = Log();
        ASSERT_EQ(log.size(), 2u);
        Lines expected{"Nicht gelesen: " + std::to_string(above) + " Zeilen mit Zahlen vor den Daten (ab Zeile " +
                       std::to_string(above + 1) + ")"};
        for (int i = 1; i <= std::min(above, 20); ++i)
            expected.push_back("Zeile " + std::to_string(i) + ": Zahlen: 2 statt 4: Zeile" + std::to_string(i) + "|" +
                               std::to_string(i) + "|7");
        if (above > 20)
            expected.push_back("... und " + std::to_string(above - 20) + (above == 21 ? " weitere Zeile" : " weitere Zeilen"));
        EXPECT_EQ(log[1].lines, expected);
    }
}

TEST_F(ImportTest, ASmallestTotalOfZeroDividesNothing) {
    ASSERT_EQ(Import("A 1 2 0 0\nB 3 4 5 -5\nC 5 6 2 1\n", kFileFormatPlace), kNoErr);
    ASSERT_TRUE(table);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lines.at(2), "Streuungsfaktor der Gesamtmengen:        -");
    EXPECT_EQ(log[0].lines.at(4), "Minmale Gesamtmenge:     0.00!");
}

struct ErrorEntryCase {
    const char* what;
    std::string bytes;
    std::string count;
    Lines lines;        // after the first
    std::string frame;  // between the head and the tail (place)
};

void PrintTo(const ErrorEntryCase& c, std::ostream* os) { *os << c.what; }

std::string Numbers300() {
    std::string line;
    for (int i = 0; i < 300; ++i) line += (i ? "\t" : "") + std::to_string(i);
    return line + "\n";
}

std::string TabsAsBars(std::string text) {
    std::replace(text.begin(), text.end(), '\t', '|');
    return text;
}

const ErrorEntryCase kErrorEntries[] = {
    {"1: no format", "1 2 3\n4 5 6\n", "3",
     {"Kein einheitliches Format!", "Minimal drei gueltige Zeilen sind erforderlich!"},
     "Kein einheitliches Format!   Minimal drei gueltige Zeilen sind erforderlich!"},
    {"2: a short line", kThree + "D\t1\t2\n", "3",
     {"Die 4 . Zeile enthaelt keine numerische Werte", "D|1|2\n\n"},
     "Die 4 . Zeile enthaelt keine numerische Werte "},
    {"4: a value too many", kThree + "D\t1\t2\t3\t4\n", "5",
     {"Die 4.te Zeile enthaelt eine vom Format", "abweichende Anzahl numerischer Werte,", "4 anstelle von 3!",
      "D|1|2|3|4\n\n"},
     "Die 4.te Zeile enthaelt eine vom Format abweichende Anzahl numerischer Werte. 4 anstelle von 3!"},
    // A name reaches the log only as text.
    {"5: a second name", "Titel\n" + kThree + "D%s%n 1 2 E%d 3\n", "4",
     {"Die 5.te Zeile enthaelt eine abweichende", "Anzahl von Namen: 2 anstelle von 1!", "D%s%n 1 2 E%d 3\n\n"},
     "Die 5.te Zeile enthaelt eine abweichendeAnzahl von Namen: 2 anstelle von 1!"},
    {"7: decimal commas in X and Y",
     "Ort\tX\tY\tA\nLindenau\t3502930,5\t5411488,5\t412\t188\t245\nBirkenau\t3504120,25\t5412002,75\t58\t301\t77\n"
     "Eichholz\t3501877,5\t5409950,5\t655\t92\t130\n",
     "5",
     {"Die 2.te Zeile enthaelt im 2. Feld", "eine Zahl mit Dezimalkomma: 3502930,5",
      "Zahlen mit Dezimalpunkt und ohne Tausendertrennzeichen schreiben!",
      "Lindenau|3502930,5|5411488,5|412|188|245\n\n"},
     "Die 2.te Zeile enthaelt im 2. Feld eine Zahl mit Dezimalkomma: 3502930,5. "
     "Zahlen mit Dezimalpunkt und ohne Tausendertrennzeichen schreiben!"},
    {"7: coordinates grouped in threes",
     "Ort\tX\tY\tA\nSeewalde\t3,502,730\t5,404,148\t187\t243\nTannfeld\t3,506,130\t5,404,148\t655\t121\n"
     "Hohenau\t3,509,230\t5,405,748\t344\t276\n",
     "5",
     {"Die 2.te Zeile enthaelt im 2. Feld", "eine Zahl mit Tausendertrennzeichen: 3,502,730",
      "Zahlen mit Dezimalpunkt und ohne Tausendertrennzeichen schreiben!",
      "Seewalde|3,502,730|5,404,148|187|243\n\n"},
     "Die 2.te Zeile enthaelt im 2. Feld eine Zahl mit Tausendertrennzeichen: 3,502,730. "
     "Zahlen mit Dezimalpunkt und ohne Tausendertrennzeichen schreiben!"},
    // Fields parted otherwise than by TABs: the entry says how they are parted.
    {"1: semicolons", "Ort;X;Y;A\nSeewalde;3502730;5404148;187\nTannfeld;3506130;5404148;655\n"
     "Hohenau;3509230;5405748;344\n", "5",
     {"Kein einheitliches Format!", "Minimal drei gueltige Zeilen sind erforderlich!",
      "Keine Zeile enthaelt einen Tabulator:", "Die Felder werden durch Tabulatoren getrennt (nicht durch ; oder ,)!"},
     "Kein einheitliches Format!   Minimal drei gueltige Zeilen sind erforderlich!"},
    {"1: commas", "Seewalde,3502730,5404148,187\nTannfeld,3506130,5404148,655\nHohenau,3509230,5405748,344\n", "5",
     {"Kein einheitliches Format!", "Minimal drei gueltige Zeilen sind erforderlich!",
      "Keine Zeile enthaelt einen Tabulator:", "Die Felder werden durch Tabulatoren getrennt (nicht durch ; oder ,)!"},
     "Kein einheitliches Format!   Minimal drei gueltige Zeilen sind erforderlich!"},
    {"1: quoted numbers", "\"Seewalde\",\"3502730\",\"5404148\"\n\"Tannfeld\",\"3506130\",\"5404148\"\n"
     "\"Hohenau\",\"3509230\",\"5405748\"\n", "5",
     {"Kein einheitliches Format!", "Minimal drei gueltige Zeilen sind erforderlich!",
      "Keine Zeile enthaelt einen Tabulator:", "Die Felder werden durch Tabulatoren getrennt (nicht durch ; oder ,)!"},
     "Kein einheitliches Format!   Minimal drei gueltige Zeilen sind erforderlich!"},
    {"1: percentages", "Seewalde;3502730;5404148;41%\nTannfeld;3506130;5404148;12%\nHohenau;3509230;5405748;7%\n",
     "5",
     {"Kein einheitliches Format!", "Minimal drei gueltige Zeilen sind erforderlich!",
      "Keine Zeile enthaelt einen Tabulator:", "Die Felder werden durch Tabulatoren getrennt (nicht durch ; oder ,)!"},
     "Kein einheitliches Format!   Minimal drei gueltige Zeilen sind erforderlich!"},
    {"6: 300 numbers", Numbers300() + Numbers300() + Numbers300(), "3",
     {"1.te Zeile enthaelt mehr als - 1 0 0 - Werte!", TabsAsBars(Numbers300().substr(0, 256))},
     "1.te Zeile enthaelt mehr als - 1 0 0 - Werte! "},
};

class ErrorEntries : public ImportTest, public ::testing::WithParamInterface<ErrorEntryCase> {};

TEST_P(ErrorEntries, TheEntryAndTheFrameOnPlace) {
    const ErrorEntryCase& c = GetParam();
    EXPECT_EQ(Import(c.bytes, kFileFormatPlace), kNoErr) << "reading errors are no host errors";
    EXPECT_FALSE(table);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].title, "VRO: Read Statistic Data Error");
    EXPECT_EQ(log[0].lineCount, c.count);
    Lines expected{kSevere};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(log[0].lines, expected);

    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0]->text);
    EXPECT_EQ(frames[0]->text->contents, kFrameHead + c.frame + kFrameTail);
    // Half the page wide.
    ASSERT_EQ(frames[0]->segments.size(), 4u);
    EXPECT_EQ(frames[0]->segments[0].anchor.x, 10.0f);
    EXPECT_EQ(frames[0]->segments[1].anchor.x, 612.0f / 2 - 10);
    EXPECT_EQ(frames[0]->segments[2].anchor.y, 792.0f - 10);
    EXPECT_TRUE(frames[0]->closed);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorEntries, ::testing::ValuesIn(kErrorEntries));

TEST_F(ImportTest, TooManyLocationsRepeatsTheTextsPerBlock) {
    const std::string bytes = quenlortest::GeneratedFile(9999, 2);
    ASSERT_GT(bytes.size(), 3 * kFrameBlockSize);
    ASSERT_EQ(Import(bytes, kFileFormatPlace), kNoErr);
    EXPECT_FALSE(table);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    const std::size_t last = bytes.rfind("Ort9999");
    EXPECT_EQ(log[0].lines, (Lines{kSevere, "Zu viele Orte!", TabsAsBars(bytes.substr(last)) + "\n"}));
    const std::string once = kFrameHead + "Zu viele Orte! " + kFrameTail;
    std::string repeated;
    for (std::size_t at = 0; at < bytes.size(); at += kFrameBlockSize) repeated += once;
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->text->contents, repeated);
}

TEST_F(ImportTest, OpenShowsTheFileWithItsLineFeedsAsBlanks) {
    const std::string bytes = std::string("Ort X Y\n") + "A\t1\t2\t3\r\n" + "B\t4\t5\n" + std::string("C\0D", 3);
    ASSERT_EQ(Import(bytes, kFileFormatOpen), kNoErr);
    EXPECT_EQ(Log().at(0).title, "VRO: Read Statistic Data Error");
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->text->contents, "Ort X Y A\t1\t2\t3\r B\t4\t5 C D");
    EXPECT_EQ(frames[0]->segments[1].anchor.x, 612.0f - 10);
}

// A file in UTF-16, with its byte-order mark (either order) or without:
// the entry names the encoding as the cause, and the frame shows the notice.
TEST_F(ImportTest, AUtf16FileIsNamedInTheLogAndShowsTheNotice) {
    std::string little = "\xFF\xFE", big = "\xFE\xFF", bare;
    for (char c : quenlortest::kAntonBertaCarla) {
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
        bare += std::string{c, '\0'};
    }
    for (const std::string& utf16 : {little, big, bare})
        for (int32_t option : {kFileFormatOpen, kFileFormatPlace}) {
            Open(std::make_unique<host::Document>());
            ASSERT_EQ(Import(utf16, option), kNoErr);
            EXPECT_FALSE(table);
            EXPECT_EQ(Log().at(0).lineCount, "5");
            EXPECT_EQ(Log().at(0).lines,
                      (Lines{kSevere, "Kein einheitliches Format!", "Minimal drei gueltige Zeilen sind erforderlich!",
                             "No ANSI/ASCII, it's UNICODE or any UTF Format",
                             "Die Datei als Text (Tabstopp-getrennt) in ANSI (Windows-1252) speichern!"}));
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_EQ(Frames()[0]->text->contents, "No ANSI/ASCII, it's UNICODE or any UTF Format");
        }
}

// A UTF-8 file fails as a file in Unicode does: the error entry, the
// notice for each block of the file, and the table read before stays.
TEST_F(ImportTest, AUtf8FileShowsTheNoticeAndKeepsThePreviousTable) {
    std::string big = quenlortest::GeneratedFile(9000, 2).substr(0, 250000);
    big.resize(big.rfind('\n') + 1);
    big += "Z\xC3\xBCrich\t1\t2\t3\t4\n";  // in the third block only
    const std::string kNotice = "No ANSI/ASCII, it's UNICODE or any UTF Format";
    struct Case {
        const char* what;
        std::string bytes;
        int blocks;
    };
    const Case cases[] = {
        {"with the mark", "\xEF\xBB\xBF" + kThree, 1},
        {"without it", "M\xC3\xBCller\t1\t2\t3\nStra\xC3\x9F" "e\t4\t5\t6\nC\t7\t8\t9\n", 1},
        {"a sequence in the last block", big, 3},
    };
    for (const Case& c : cases)
        for (int32_t option : {kFileFormatOpen, kFileFormatPlace}) {
            SCOPED_TRACE(std::string(c.what) + (option == kFileFormatOpen ? ", open" : ", place"));
            Open(std::make_unique<host::Document>());
            ASSERT_EQ(Import(kThree, option), kNoErr);
            ASSERT_TRUE(table);
            const LocationTable* before = table.get();
            ASSERT_EQ(Import(c.bytes, option), kNoErr);
            EXPECT_EQ(table.get(), before);
            const auto log = Log();
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[1].title, "VRO: Read Statistic Data Error");
            EXPECT_EQ(log[1].lines, (Lines{kSevere, "Kein einheitliches Format!",
                                           "Minimal drei gueltige Zeilen sind erforderlich!", kNotice,
                                           "Die Datei als Text (Tabstopp-getrennt) in ANSI (Windows-1252) speichern!"}));
            std::string notices;
            for (int b = 0; b < c.blocks; ++b) notices += kNotice;
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_EQ(Frames()[0]->text->contents, notices);
        }
}

TEST_F(ImportTest, AFileThatCannotBeReadChangesNothing) {
    table = std::make_unique<LocationTable>();
    LocationTable* before = table.get();
    EXPECT_EQ(ImportStatisticFile(dir.path().c_str(), kFileFormatPlace, table), kFileError);
    EXPECT_EQ(ImportStatisticFile(dir.file("missing.vro").c_str(), kFileFormatPlace, table), kFileError);
    EXPECT_EQ(table.get(), before);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(Frames().empty());
}

TEST_F(ImportTest, AFailedFrameLeavesNoArtBehind) {
    // The top layer is where the frame goes; locked, nothing can be made there.
    doc().layers.front()->editable = false;
    const std::size_t before = doc().liveArtCount();
    ASSERT_EQ(Import("1 2 3\n", kFileFormatPlace), kNoErr);
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(doc().liveArtCount(), before);
    ArtHandle frame = reinterpret_cast<ArtHandle>(1);
    EXPECT_EQ(CreateAreaTextFrame(100, 100, &frame), kLayerLockedOrHidden);
    EXPECT_EQ(frame, nullptr);
}

}  // namespace
