// The diagram dialog end to end through plughost: one scripted run per
// diagram type with its sub-dialog in the transcript and the 46 keys in the
// saved document, and every notice that a script can reach with its outcome
// and message-log entry.
#include "diagram_parameters.hpp"
#include "dialog_test_support.hpp"

#include "support.hpp"
#include "text.hpp"

#include <host/model/document.hpp>
#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace quenlortest;
using testsupport::TempDir;
using testsupport::contains;

struct Outcome {
    testsupport::ProcessResult run;
    std::unique_ptr<host::Document> saved;  // null when nothing was saved
};

// plughost run of the diagram filter after placing `data` as F.vro (none
// when empty), with the script's entries; everything selected when asked.
Outcome RunDiagrams(const std::string& data, const std::string& entries, bool selectAll = false) {
    TempDir dir;
    std::vector<std::string> args = {"run", "--filter", "Quenlor:Diagrams", "--in", kDiagramPage, "--out",
                                     dir.file("out.svg"), "--dialogs", dir.file("script.json")};
    if (selectAll) args.insert(args.end(), {"--select", "all"});
    if (!data.empty()) {
        testsupport::writeFile(dir.file("F.vro"), data);
        args.insert(args.end(), {"--place", "Tab separated Excel text file=" + dir.file("F.vro")});
    }
    testsupport::writeFile(dir.file("script.json"), Script(entries));
    args.insert(args.end(), {"--plugins", fs::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    Outcome outcome{testsupport::runPlughost(args), nullptr};
    if (fs::exists(dir.file("out.svg"))) {
        std::string error;
        outcome.saved = host::readSvgFile(dir.file("out.svg"), error);
        EXPECT_TRUE(outcome.saved) << error;
    }
    return outcome;
}

// The block of the transcript that starts with the line `head` (up to the
// next block); empty when there is none.
std::string Block(const std::string& out, const std::string& head) {
    const std::size_t at = out.find(head + "\n");
    if (at == std::string::npos) return {};
    const std::size_t end = out.find("\n[", at + head.size());
    return out.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

int CountVroKeys(const host::Document& doc) {
    int keys = 0;
    for (const auto& [key, entry] : doc.dictionary->entries) keys += key.rfind("VRO_", 0) == 0;
    return keys;
}

struct KeyValue {
    const char* key;
    double value;
    double tolerance = 0.0;
};

struct TypeCase {
    const char* type;         // the entry of the type list
    const std::string* data;  // the placed file
    std::string mainActions;  // besides onto the page, the type and OK
    const char* subDialog;    // null: none
    int okItem;
    std::string subActions;
    std::vector<std::string> shown;  // lines of the sub-dialog's transcript
    std::vector<KeyValue> keys;
    bool selectAll = false;  // a builder that measures the selection refuses an empty one
};

// Each type with its data, its sub-dialog and what the run records.
std::vector<TypeCase> TypeCases() {
    const std::string linear = R"({"set": 8, "value": "1"})";
    return {
        {"Sektordiagramm", &kEightValues, "", "Sektordiagramm Dialog", 121,
         R"({"set": 25, "value": "3"}, {"check": 1070, "on": true})",
         {"    25: 3.000", "    1070: [x] Sollen entfallende Diagramme durch einen Einheitskreis ersetzt werden?",
          "    10271: bezieht sich auf die Sektorsehne", "    67: 0.000"},
         {{"VRO_Diagrammtyp", 1}, {"VRO_Schwellwert1", 9000000, 9}, {"VRO_Einheitssignatur", 1}}},
        {"Flügeldiagramm", &kEightValues, "", "Fluegeldiagramm Dialog", 123, R"({"set": 42, "value": "5"})",
         {"    42: 5", "    10421: Flügel darstellbar sind."},
         {{"VRO_Diagrammtyp", 2}, {"VRO_Schwellwert2_Fl", 5}}},
        {"Stabdiagramm", &kEightValues, "", "Stabdiagramm Dialog", 125, R"({"set": 32, "value": "4"})",
         {"    32: 4.000", "    1070: [ ] Sollen entfallende Diagramme durch ein Ersatzsymbol (Quadrat) ersetzt werden?"},
         {{"VRO_Diagrammtyp", 3}, {"VRO_Stabbreite", 4 * quenlor::kPointsPerMillimetre, 1e-5}}},
        {"Quadrate", &kEightValues, "", "Quadrat Dialog", 127, R"({"set": 45, "value": "2.5"})",
         {"    45: 2.50", "    10251: bezieht sich auf die Diagrammhöhe"},
         {{"VRO_Diagrammtyp", 4}, {"VRO_Seitenverhaeltnis", 2.5}}},
        {"Stabreihen, unterteilte Stäbe", &kEightValues, linear, "UnterteilteStaebe Dialog", 131,
         R"({"set": 30, "value": "2"}, {"set": 31, "value": "4"}, {"pick": 40, "text": "rechts"},
            {"pick": 41, "text": "gruppenweise"})",
         {"    40: rechts", "    41: gruppenweise", "    1040: [ ] Basislinie?     Stärke:", "    37: 0.100"},
         {{"VRO_Diagrammtyp", 6}, {"VRO_NTeil", 2}, {"VRO_NVal", 4}, {"VRO_Ausrichtung", 3}, {"VRO_Farbzuordnung", 2}}},
        {"Stabreihen, ganze Stäbe", &kEightValues, linear, "Stabreihen Dialog", 1311,
         R"({"check": 10651, "on": true}, {"set": 65, "value": "12"})",
         {"    10651: [x] Sollen Stäbe getrimmt werden?", "    65: 12.000", "    1025: Schwellwert für die Darstellung eines Stabes:"},
         {{"VRO_Diagrammtyp", 7}, {"VRO_Trimm", 1}, {"VRO_Trimmhoehe", 12 * quenlor::kPointsPerMillimetre, 1e-5}}},
        {"Unterteilte Flügel", &kEightValues, "", "UnterteilteFluegel Dialog", 133,
         R"({"pick": 41, "text": "flügelweise"}, {"set": 44, "value": "3"})",
         {"    41: flügelweise", "    44: 3.000", "    43: 0.500"},
         {{"VRO_Diagrammtyp", 8}, {"VRO_Farbzuordnung", 1}, {"VRO_DistanzMax", 3 * quenlor::kPointsPerMillimetre, 1e-5}}},
        {"Rechtecke mit unabh. Seiten", &kEightValues, linear, "Rechteck Dialog", 135, R"({"set": 28, "value": "2"})",
         {"    28: 2.000", "    10281: bezieht sich auf die Diagrammbreite"},
         {{"VRO_Diagrammtyp", 9}, {"VRO_Schwellwert4", 2000, 1e-3}}},
        {"Skalierung von Symbolen", &kEightValues, "", "Figur Dialog", 140,
         R"({"pick": 10652, "text": "Quadrat"}, {"check": 10653, "on": false})",
         {"    10652: Quadrat", "    10653: [ ] Sollen Strichstarken ebenfalls skaliert weden?"},
         {{"VRO_Diagrammtyp", 10}, {"VRO_FigurPosition", 1}, {"VRO_StrokeSkaling", 0}}},
        {"Klassendarstellung durch Symbole", &kClassValues, "", "Symbole fuer Klassen", 139, "",
         {"    10250: Hier sind zukünftig diagrammspezifische Parametereingaben vorgesehen!"},
         {{"VRO_Diagrammtyp", 12}}},
        {"Klassenbildung im Dreieck", &kClassValues, "", "Dreieck Dialog", 137,
         R"({"press": 1372}, {"pick": 46, "text": "Kreuz, orthogonal"})",
         {"    46: Kreuz, orthogonal", "    47: 1.000", "    1372: Symbole zuordnen"},
         {{"VRO_Diagrammtyp", 13}}},
        {"Einfärben von Flächen", &kClassValues, "", "Flaechen Dialog", 141, R"({"pick": 60, "text": "Koordinaten"})",
         {"    60: Koordinaten", "    61: 1"},
         {{"VRO_Diagrammtyp", 14}, {"VRO_ZuordnungVia", 2}, {"VRO_Klassenwert", 1}}},
        {"Flächenberechnung (incl. Bezier)", &kEightValues, "", "Area Calculation Dialog", 143,
         R"({"pick": 48, "text": "hoch"}, {"check": 3333, "on": true})", {"    48: hoch", "    3333: [x] ?"},
         {{"VRO_Diagrammtyp", 15}}, true},
        // The colour list ends with the empty entry: its position follows the six swatches.
        {"Regionalisieren", &kEightValues, R"({"pick": 14, "position": 6})", nullptr, 0, "", {},
         {{"VRO_Diagrammtyp", 16}, {"VRO_Color", 6}}},
    };
}

TEST(DiagramDialogPlughost, EveryTypeRunsItsSubDialogAndRecordsTheKeys) {
    for (const TypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.type);
        std::string entries = MainDialog(c.type, c.mainActions);
        if (c.subDialog) entries += "," + Entry(c.subDialog, c.subActions);
        const Outcome outcome = RunDiagrams(*c.data, entries, c.selectAll);
        ASSERT_EQ(outcome.run.status, 0) << outcome.run.out << outcome.run.err;
        EXPECT_FALSE(contains(outcome.run.out, "[dialog script]")) << outcome.run.out;
        if (c.subDialog) {
            const std::string shown =
                Block(outcome.run.out, "[dialog] " + std::string(c.subDialog) + " -> " + std::to_string(c.okItem));
            ASSERT_FALSE(shown.empty()) << outcome.run.out;
            for (const std::string& line : c.shown) EXPECT_TRUE(contains(shown, line + "\n")) << line << "\n" << shown;
        }
        ASSERT_TRUE(outcome.saved);
        EXPECT_EQ(CountVroKeys(*outcome.saved), 46);
        for (const quenlor::DiagramKey& key : quenlor::DiagramKeys())
            EXPECT_NE(outcome.saved->dictionary->stringView(key.key), nullptr) << key.key;
        for (const KeyValue& k : c.keys) {
            const char* text = outcome.saved->dictionary->stringView(k.key);
            ASSERT_NE(text, nullptr) << k.key;
            EXPECT_NEAR(std::stod(text), k.value, k.tolerance) << k.key << " " << text;
        }
    }
}

std::string Negated(std::string data) {
    data.replace(data.find("\t12\t30"), 6, "\t-12\t30");
    return data;
}

// Six values per location.
const std::string kSixValues =
    "Lindenau\t3500000\t5400000\t12\t30\t5\t7\t9\t1\n"
    "Birkhain\t3504000\t5400500\t5\t7\t3\t3\t8\t8\n"
    "Kirchbach\t3502000\t5406000\t9\t1\t22\t6\t3\t2\n";

std::string Notice(int id, const char* caption) {
    return "[dialog] dialog " + std::to_string(id) + " \"" + caption + "\" -> 1";
}

struct NoticeCase {
    const char* what;
    std::string data;
    std::string entries;
    int status;
    std::vector<std::string> blocks;  // block heads in the order shown
    std::vector<std::string> absent;  // block heads not shown
};

// describe with the data placed lists the main dialog; with a script that
// picks a type and presses OK there, that type's sub-dialog. Without data
// only the notice that data are missing.
TEST(DiagramDialogPlughost, DescribeListsTheMainDialogAndEachTypesSubDialog) {
    const std::string plugins = fs::path(QUENLOR_SO).parent_path().string();
    auto describe = [&](const std::string& data, const std::string& entries, bool selectAll) {
        TempDir dir;
        std::vector<std::string> args = {"describe", "--filter", "Quenlor:Diagrams", "--in", kDiagramPage,
                                         "--plugins", plugins, "--no-preferences"};
        if (selectAll) args.insert(args.end(), {"--select", "all"});
        if (!data.empty()) {
            testsupport::writeFile(dir.file("F.vro"), data);
            args.insert(args.end(), {"--place", "Tab separated Excel text file=" + dir.file("F.vro")});
        }
        if (!entries.empty()) {
            testsupport::writeFile(dir.file("script.json"), Script(entries));
            args.insert(args.end(), {"--dialogs", dir.file("script.json")});
        }
        return testsupport::runPlughost(args);
    };
    const std::string kMain = R"({"dialog": "Diagram Plug-in Dialog", "resource": 16100)";

    const auto none = describe("", "", false);
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(contains(none.out, R"({"dialog": "Daten fehlen", "resource": 16052)")) << none.out;
    EXPECT_FALSE(contains(none.out, kMain)) << none.out;

    const auto main = describe(kEightValues, "", false);
    ASSERT_EQ(main.status, 0) << main.err;
    EXPECT_TRUE(contains(main.out, kMain)) << main.out;
    EXPECT_TRUE(contains(main.out, R"x(14 "Flächenberechnung (incl. Bezier)", 15 "Regionalisieren")x")) << main.out;
    EXPECT_FALSE(contains(main.out, "16052")) << main.out;
    EXPECT_TRUE(contains(main.err, "[message log] Read Statistic Data\n    Der Import stat. Daten war erfolgreich!\n"))
        << main.err;
    host::Host reader;
    std::string error;
    EXPECT_TRUE(reader.dialogs().loadScript(main.out, error)) << error << main.out;

    for (const TypeCase& c : TypeCases()) {
        if (c.subDialog == nullptr) continue;
        SCOPED_TRACE(c.type);
        const auto sub = describe(*c.data, MainDialog(c.type, c.mainActions), c.selectAll);
        ASSERT_EQ(sub.status, 0) << sub.err;
        EXPECT_TRUE(contains(sub.out, "{\"dialog\": \"" + std::string(c.subDialog) + "\", \"resource\": 161")) << sub.out;
        EXPECT_TRUE(contains(sub.out, "{\"press\": " + std::to_string(c.okItem) + "}  // OK")) << sub.out;
        // The main dialog ran as scripted: printed with the script's actions, not described.
        EXPECT_TRUE(contains(sub.out, "caption \"Diagramme\", as the script ran it\n  " + kMain)) << sub.out;
        EXPECT_FALSE(contains(sub.out, kMain + R"(, "module": "Quenlor.so", "actions": [
    // item)")) << sub.out;
        EXPECT_FALSE(contains(sub.err, "[dialog script]")) << sub.err;
    }

    // A format that names nothing ends the command before any dialog.
    TempDir dir;
    const auto wrong = testsupport::runPlughost({"describe", "--filter", "Quenlor:Diagrams", "--place",
                                                 "Nope=" + dir.file("F.vro"), "--plugins", plugins, "--no-preferences"});
    EXPECT_EQ(wrong.status, 64);
    EXPECT_EQ(wrong.out, "");
}

TEST(DiagramDialogPlughost, NoticesAndTheirOutcomes) {
    const std::string linear = R"({"set": 8, "value": "1"})";
    const std::string sector = Entry("Sektordiagramm Dialog", "");
    const std::string sectorShown = "[dialog] Sektordiagramm Dialog -> 121";
    const auto atScale = [](const char* scale) {
        return Entry("Diagram Plug-in Dialog",
                     std::string(R"({"set": 1003, "value": ")") + scale + R"("}, {"press": 55}, {"press": 1})");
    };
    const std::vector<NoticeCase> cases = {
        {"type 3 at root 2", kEightValues, MainDialog("Stabdiagramm") + "," + Entry("Stabdiagramm Dialog", ""), 0,
         {"[dialog] linear -> 1", "[dialog] Stabdiagramm Dialog -> 125"}, {}},
        {"type 1 at root 1", kEightValues, MainDialog("Sektordiagramm", linear) + "," + sector, 0,
         {Notice(16054, "Plug-in Warning"), sectorShown}, {}},
        {"1.5 page widths", kEightValues, atScale("12700") + "," + sector, 0,
         {Notice(16061, "Plug-in Warning"), sectorShown}, {}},
        {"11 page widths", kEightValues, atScale("1700") + "," + sector, 1, {Notice(16062, "Plug-in Error")},
         {sectorShown}},
        {"type 6 with negative values", Negated(kEightValues),
         MainDialog("Stabreihen, unterteilte Stäbe", linear) + "," + Entry("UnterteilteStaebe Dialog", ""), 0,
         {Notice(16063, "Plug-in Warning"), "[dialog] UnterteilteStaebe Dialog -> 131"}, {}},
        {"type 1 with negative values", Negated(kEightValues), MainDialog("Sektordiagramm") + "," + sector, 1,
         {Notice(16064, "Plug-in Error")}, {sectorShown}},
        {"type 6 with 4 x 2 parts and 6 values", kSixValues,
         MainDialog("Stabreihen, unterteilte Stäbe", linear) + "," + Entry("UnterteilteStaebe Dialog", ""), 1,
         {"[dialog] UnterteilteStaebe Dialog -> 131", Notice(16065, "Plug-in Warning")}, {}},
        {"type 8 cancelled with 4 x 2 parts and 6 values", kSixValues,
         MainDialog("Unterteilte Flügel") + "," + Entry("UnterteilteFluegel Dialog", R"({"press": 2})"), 1,
         {"[dialog] UnterteilteFluegel Dialog -> 2", Notice(16065, "Plug-in Warning")}, {}},
        {"class values 1 to 4 for 3 symbols", kClassValues + "Hochdorf\t3503500\t5404000\t4\n",
         MainDialog("Klassendarstellung durch Symbole"), 1, {Notice(16066, "Plug-in Warning")}, {}},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunDiagrams(c.data, c.entries);
        EXPECT_EQ(outcome.run.status, c.status) << outcome.run.out << outcome.run.err;
        std::size_t at = 0;
        for (const std::string& head : c.blocks) {
            const std::size_t found = outcome.run.out.find(head + "\n", at);
            ASSERT_NE(found, std::string::npos) << head << " after " << at << "\n" << outcome.run.out;
            at = found + head.size();
        }
        for (const std::string& head : c.absent) EXPECT_FALSE(contains(outcome.run.out, head)) << head;
        // A refused run saves nothing and records no keys.
        EXPECT_EQ(outcome.saved != nullptr, c.status == 0);
        if (outcome.saved) {
            EXPECT_EQ(CountVroKeys(*outcome.saved), 46);
        }
    }
    // The texts of two of them.
    const Outcome wide = RunDiagrams(kEightValues, atScale("1700"));
    EXPECT_TRUE(contains(wide.run.out, Notice(16062, "Plug-in Error") +
                                           "\n    1: OK\n    332: Es werden Diagramme ausserhalb der 10-fachen Grösse des "
                                           "Dokuments plaziert. \n          \n         Bitte Abbildungsparameter "
                                           "überprüfen!\n"))
        << wide.run.out;
    const Outcome few = RunDiagrams(kSixValues, MainDialog("Unterteilte Flügel"));
    EXPECT_TRUE(contains(few.run.out, Notice(16065, "Plug-in Warning") +
                                          "\n    1: OK\n    332: Anzahl Teildiagramme * Unterteilungen \n    333: sind "
                                          "grösser als Anzahl vorhandener Mengen!\n"))
        << few.run.out;
}

TEST(DiagramDialogPlughost, TheColouringTestRefusesWithItsLogEntry) {
    const std::string notice = Notice(16056, "Plug-in Warning") +
                               "\n    1: OK\n    332: Fehlende Übereinstimmungen zwischen statistische Daten und "
                               "Dokument!\n    333: Siehe <Message>!\n";
    const std::string twins = "Lindenau\t3500000\t5400000\t1\nLindenau\t3504000\t5400500\t2\n"
                              "Kirchbach\t3502000\t5406000\t3\n";
    struct Case {
        const char* what;
        std::string data;
        std::string actions;
        std::string log;  // empty: the run passes
    };
    const std::vector<Case> cases = {
        {"column 5 of 3 values", "A\t3500000\t5400000\t1\t2\t3\nB\t3504000\t5400500\t1\t2\t3\n"
                                                           "C\t3502000\t5406000\t1\t2\t3\n",
         R"({"set": 61, "value": "5"})",
         "    Ausgewaehlte Klassenreihe(5) ist in den\n    stat. Daten (Anzahl=3) nicht vorhanden!\n"},
        {"equal names matched by name", twins, "", "    In den Daten sind Zeilen mit gleichen Namen!\n"},
        {"equal names matched by coordinates", twins, R"({"pick": 60, "text": "Koordinaten"})", ""},
        // The test runs also when the dialog was cancelled.
        {"equal names, dialog cancelled", twins, R"({"press": 2})", "    In den Daten sind Zeilen mit gleichen Namen!\n"},
        {"no names", "3500000\t5400000\t1\n3504000\t5400500\t2\n3502000\t5406000\t3\n", "",
         "    In den Daten sind keine Namen enthalten!\n"},
        {"class values above 20", "A\t3500000\t5400000\t1\t21\nB\t3504000\t5400500\t1\t2\nC\t3502000\t5406000\t1\t3\n",
         "", "    Die Daten enthalten Klassenwerte <1 oder > 20!\n    Vielleicht sind Diagrammdaten geladen?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome =
            RunDiagrams(c.data, MainDialog("Einfärben von Flächen") + "," + Entry("Flaechen Dialog", c.actions));
        if (c.log.empty()) {
            EXPECT_EQ(outcome.run.status, 0) << outcome.run.out << outcome.run.err;
            EXPECT_FALSE(contains(outcome.run.out, notice)) << outcome.run.out;
            // The builder ran: nothing is selected, so its own entry lists every location.
            EXPECT_TRUE(contains(outcome.run.out, "[message log] VRO:Fehler b. Einfaerben\n    Anzahl Flaechen: 0\n"))
                << outcome.run.out;
            continue;
        }
        EXPECT_EQ(outcome.run.status, 1) << outcome.run.out << outcome.run.err;
        EXPECT_TRUE(contains(outcome.run.out, notice + "[message log] VRO:Fehler b. Einfaerben\n")) << outcome.run.out;
        EXPECT_EQ(Block(outcome.run.out, "[message log] VRO:Fehler b. Einfaerben"),
                  "[message log] VRO:Fehler b. Einfaerben\n" + c.log);
    }
}

TEST(DiagramDialogPlughost, WithoutDataTheRunEndsAndDrawsNothing) {
    const Outcome outcome = RunDiagrams("", "");
    ASSERT_EQ(outcome.run.status, 0) << outcome.run.out << outcome.run.err;
    EXPECT_TRUE(contains(outcome.run.out, "[dialog] Daten fehlen -> 1\n    1: OK\n    332: Es sind keine statistische "
                                          "Daten gespeichert!\n    333: Lesen Sie ein xxx.vro - File via <Place> ein.\n"))
        << outcome.run.out;
    EXPECT_FALSE(contains(outcome.run.out, "[dialog] Diagram Plug-in Dialog")) << outcome.run.out;
    ASSERT_TRUE(outcome.saved);
    std::string error;
    const auto input = host::readSvgFile(kDiagramPage, error);
    ASSERT_TRUE(input) << error;
    EXPECT_EQ(outcome.saved->layers.size(), input->layers.size());
    EXPECT_EQ(outcome.saved->liveArtCount(), input->liveArtCount());
    EXPECT_EQ(CountVroKeys(*outcome.saved), 0);
}

// The README's example: sector diagrams of the example data on the example map.
TEST(DiagramDialogPlughost, TheExampleScriptRunsOnTheExampleMap) {
    TempDir dir;
    const auto run = testsupport::runPlughost(
        {"run", "--filter", "Quenlor:Diagrams", "--in", EXAMPLES_DIR "/map.svg", "--out", dir.file("out.svg"), "--place",
         "Tab separated Excel text file=" EXAMPLES_DIR "/statistic-data.vro", "--dialogs", EXAMPLES_DIR "/diagrams.json",
         "--plugins", fs::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_FALSE(contains(run.out + run.err, "[dialog script]")) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "[dialog] Sektordiagramm Dialog -> 121\n")) << run.out;
    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_STREQ(saved->dictionary->stringView("VRO_Color"), "2");
    EXPECT_STREQ(saved->dictionary->stringView("VRO_Factor"), "0.500000");
    EXPECT_NEAR(std::stod(saved->dictionary->stringView("VRO_Schwellwert3")), 1.0, 1e-6);
}

}  // namespace
