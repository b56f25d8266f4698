// The diagram parameter block: its defaults, the 46 keys it records in the
// document, the import of recorded texts as outside input, and the
// threshold rules.
#include "diagram_parameters.hpp"
#include "quenlor_test_support.hpp"

#include <host/model/document.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace quenlor;

using ParameterDocument = testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable>;

using quenlortest::Defaults;

TEST(DiagramParameters, DefaultsFieldByField) {
    const DiagramParameters p = Defaults();
    const double mm = 2.834645748138428;
    // Keyed fields, by key.
    const std::vector<std::pair<const char*, double>> keyed = {{"VRO_Diagrammtyp", 1},
                                                               {"VRO_Kartenmassstab", 1.0},
                                                               {"VRO_Einheiten", 1000.0},
                                                               {"VRO_XOffset", 0},
                                                               {"VRO_YOffset", 0},
                                                               {"VRO_Factor", 0.001},
                                                               {"VRO_Wurzel", 2.0},
                                                               {"VRO_KonturMax", 0.2 * mm},
                                                               {"VRO_KonturMin", 0.1 * mm},
                                                               {"VRO_Unterteilung", 0.08 * mm},
                                                               {"VRO_Rotation", 0},
                                                               {"VRO_SchwellwerteDim", 0},
                                                               {"VRO_Color", 0},
                                                               {"VRO_Klassenwert", 1},
                                                               {"VRO_Text", 1},
                                                               {"VRO_Schwellwert1", 0},
                                                               {"VRO_Schwellwert2", 0},
                                                               {"VRO_Schwellwert3", 0},
                                                               {"VRO_Schwellwert4", 0},
                                                               {"VRO_Schwellwert2_Fl", 0},
                                                               {"VRO_Stabbreite", 3 * mm},
                                                               {"VRO_Abstand", 0.5 * mm},
                                                               {"VRO_Groups", 1},
                                                               {"VRO_NGroup", 2},
                                                               {"VRO_GroupAbstand", 0.3 * mm},
                                                               {"VRO_BaseLine", 0},
                                                               {"VRO_BLWidth", 0.1 * mm},
                                                               {"VRO_BLExtension", 0.6 * mm},
                                                               {"VRO_BLDistanz", 0.4 * mm},
                                                               {"VRO_NTeil", 4},
                                                               {"VRO_NVal", 2},
                                                               {"VRO_Ausrichtung", 1},
                                                               {"VRO_Farbzuordnung", 3},
                                                               {"VRO_ZuordnungVia", 1},
                                                               {"VRO_DistanzMin", 0.5 * mm},
                                                               {"VRO_DistanzMax", 2 * mm},
                                                               {"VRO_Seitenverhaeltnis", 1.0},
                                                               {"VRO_Trimm", 0},
                                                               {"VRO_Trimmhoehe", 10 * mm},
                                                               {"VRO_Trimmabstand", 0.25 * mm},
                                                               {"VRO_Einheitssignatur", 0},
                                                               {"VRO_Einheitsgroesse", 0},
                                                               {"VRO_FigurPosition", 0},
                                                               {"VRO_StrokeSkaling", 1},
                                                               {"VRO_SchwellwertHoehe", 0},
                                                               {"VRO_SchwellwertBreite", 0}};
    ASSERT_EQ(keyed.size(), 46u);
    for (const auto& [key, value] : keyed) {
        const DiagramKey* k = FindDiagramKey(key);
        ASSERT_NE(k, nullptr) << key;
        EXPECT_EQ(ReadDiagramField(p, *k), value) << key;
    }
    // The fields without a key.
    EXPECT_EQ(p.locationTable, 0u);
    EXPECT_EQ(p.trianglePositionTable, 0u);
    EXPECT_EQ(p.cancelled, 0);
    EXPECT_EQ(p.importRequested, 0);
    EXPECT_EQ(p.triangleSymbolForm, 1);
    EXPECT_EQ(p.triangleSymbolSize, 1.0 * mm);
    EXPECT_EQ(p.triangleMode, 0);
    EXPECT_EQ(p.areaPrecision, 1);
    EXPECT_EQ(p.areaExtraPaths, 0);
}

// The keys as a run records them, with the defaults' texts.
TEST_F(ParameterDocument, DiagramKeysAreRecordedInOrder) {
    Open(std::make_unique<host::Document>());
    DiagramParameters p = Defaults();
    p.rotation = -12.5;
    p.colour = 3;
    WriteDiagramKeys(p);
    const std::vector<std::pair<std::string, std::string>> expected = {{"VRO_Diagrammtyp", "1"},
                                                                       {"VRO_Kartenmassstab", "1.000000"},
                                                                       {"VRO_Einheiten", "1000.000000"},
                                                                       {"VRO_XOffset", "0.000000"},
                                                                       {"VRO_YOffset", "0.000000"},
                                                                       {"VRO_Factor", "0.001000"},
                                                                       {"VRO_Wurzel", "2.000000"},
                                                                       {"VRO_KonturMax", "0.566929"},
                                                                       {"VRO_KonturMin", "0.283465"},
                                                                       {"VRO_Unterteilung", "0.226772"},
                                                                       {"VRO_Rotation", "-12.500000"},
                                                                       {"VRO_SchwellwerteDim", "0"},
                                                                       {"VRO_Color", "3"},
                                                                       {"VRO_Text", "1"},
                                                                       {"VRO_Schwellwert1", "0.000000"},
                                                                       {"VRO_Schwellwert2", "0.000000"},
                                                                       {"VRO_Schwellwert3", "0.000000"},
                                                                       {"VRO_Schwellwert4", "0.000000"},
                                                                       {"VRO_Schwellwert2_Fl", "0.000000"},
                                                                       {"VRO_Stabbreite", "8.503937"},
                                                                       {"VRO_Abstand", "1.417323"},
                                                                       {"VRO_Groups", "1"},
                                                                       {"VRO_NGroup", "2"},
                                                                       {"VRO_GroupAbstand", "0.850394"},
                                                                       {"VRO_BaseLine", "0"},
                                                                       {"VRO_BLWidth", "0.283465"},
                                                                       {"VRO_BLExtension", "1.700787"},
                                                                       {"VRO_BLDistanz", "1.133858"},
                                                                       {"VRO_NTeil", "4"},
                                                                       {"VRO_NVal", "2"},
                                                                       {"VRO_Ausrichtung", "1"},
                                                                       {"VRO_Farbzuordnung", "3"},
                                                                       {"VRO_DistanzMin", "1.417323"},
                                                                       {"VRO_DistanzMax", "5.669291"},
                                                                       {"VRO_Seitenverhaeltnis", "1.000000"},
                                                                       {"VRO_Klassenwert", "1"},
                                                                       {"VRO_ZuordnungVia", "1"},
                                                                       {"VRO_Trimm", "0"},
                                                                       {"VRO_Trimmhoehe", "28.346457"},
                                                                       {"VRO_Trimmabstand", "0.708661"},
                                                                       {"VRO_Einheitssignatur", "0"},
                                                                       {"VRO_Einheitsgroesse", "0.000000"},
                                                                       {"VRO_FigurPosition", "0"},
                                                                       {"VRO_StrokeSkaling", "1"},
                                                                       {"VRO_SchwellwertHoehe", "0.000000"},
                                                                       {"VRO_SchwellwertBreite", "0.000000"}};
    std::vector<std::pair<std::string, std::string>> recorded;
    for (const auto& [key, entry] : doc().dictionary->entries) {
        EXPECT_EQ(entry.type, kStringEntry) << key;
        recorded.emplace_back(key, entry.string);
    }
    EXPECT_EQ(recorded, expected);
    // Recording again replaces the entries in place.
    WriteDiagramKeys(p);
    EXPECT_EQ(doc().dictionary->entries.size(), 46u);
}

struct ImportCase {
    const char* key;
    const char* text;
    double expected;  // NaN: the field keeps its value
};

void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.key << " = \"" << c.text << '"';
}

const double kUnchanged = std::numeric_limits<double>::quiet_NaN();

class KeyImport : public ParameterDocument, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(KeyImport, OutsideTextIsCheckedAndClamped) {
    const ImportCase& c = GetParam();
    auto document = std::make_unique<host::Document>();
    document->dictionary->set("VRO_Diagrammtyp") = host::DictEntry{kStringEntry, 0, 0.0f, "2"};
    document->dictionary->set(c.key) = host::DictEntry{kStringEntry, 0, 0.0f, c.text};
    Open(std::move(document));
    DiagramParameters p = Defaults();
    p.threshold1 = 77.0;
    p.barsPerGroup = 9;
    const DiagramKey& key = *FindDiagramKey(c.key);
    const double before = ReadDiagramField(p, key);
    const char* const keys[] = {c.key};
    ASSERT_TRUE(ImportDiagramKeys(p, keys));
    EXPECT_EQ(ReadDiagramField(p, key), std::isnan(c.expected) ? before : c.expected);
    EXPECT_EQ(p.barsPerGroup, 9) << "only the named keys are read";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyImport,
    ::testing::Values(
        ImportCase{"VRO_Schwellwert1", "abc", kUnchanged}, ImportCase{"VRO_Schwellwert1", "nan", kUnchanged},
        ImportCase{"VRO_Schwellwert1", "1e400", kUnchanged}, ImportCase{"VRO_Schwellwert1", "-inf", kUnchanged},
        ImportCase{"VRO_Schwellwert1", "", kUnchanged}, ImportCase{"VRO_Schwellwert1", "-5.5", 0.0},
        ImportCase{"VRO_Schwellwert1", "1e12", 1e11}, ImportCase{"VRO_Schwellwert1", " 4000000.000000", 4000000.0},
        ImportCase{"VRO_Schwellwert1", "2.5e3xyz", 2500.0}, ImportCase{"VRO_NTeil", "5000", 256},
        ImportCase{"VRO_NTeil", "-3", 1}, ImportCase{"VRO_NTeil", "12abc", 12}, ImportCase{"VRO_NTeil", "3.9", 3},
        ImportCase{"VRO_NTeil", "99999999999999999999", 256}, ImportCase{"VRO_NTeil", "x12", kUnchanged},
        ImportCase{"VRO_Diagrammtyp", "0", 1}, ImportCase{"VRO_Diagrammtyp", "17", 16},
        ImportCase{"VRO_Einheitssignatur", "0.9", 0}, ImportCase{"VRO_Einheitssignatur", "7.5", 1},
        ImportCase{"VRO_Wurzel", "0", 1}, ImportCase{"VRO_KonturMax", "100", 10 * 2.834645748138428},
        ImportCase{"VRO_Kartenmassstab", "25000", 25000.0}, ImportCase{"VRO_Rotation", "-720", -360.0},
        ImportCase{"VRO_Color", "-1", 0}));

TEST_F(ParameterDocument, WithoutTheTypeKeyNothingIsImported) {
    auto document = std::make_unique<host::Document>();
    document->dictionary->set("VRO_NTeil") = host::DictEntry{kStringEntry, 0, 0.0f, "7"};
    Open(std::move(document));
    DiagramParameters p = Defaults();
    const char* const keys[] = {"VRO_NTeil"};
    EXPECT_FALSE(ImportDiagramKeys(p, keys));
    EXPECT_EQ(p.partsPerDiagram, 4);
}

TEST(DiagramParameters, ThresholdRules) {
    DiagramParameters p = Defaults();
    const double mm = 2.834645748138428;
    // 8 with factor 0.5 and root 2 shows 1.414 mm; 1.414 mm typed (the host's
    // millimetre field holds 2.834647 points per millimetre) stores about 8.
    p.factor = 0.5;
    EXPECT_NEAR(ThresholdToMillimetres(p, 8.0) / mm, 1.41421356, 1e-8);
    EXPECT_NEAR(MillimetresToThreshold(p, 1.414 * 2.834647), 7.997, 0.001);
    // 4,000,000 with the defaults (factor 0.001) shows 2 mm; 3 mm stores 9,000,000.
    p.factor = 0.001;
    EXPECT_NEAR(ThresholdToMillimetres(p, 4000000.0), 2.0 * mm, 1e-9);
    EXPECT_NEAR(MillimetresToThreshold(p, 3.0 * mm), 9000000.0, 1e-6);
    // As values: shown and stored unchanged.
    p.thresholdsAsValues = 1;
    EXPECT_EQ(ThresholdToMillimetres(p, 8.0), 8.0);
    EXPECT_EQ(MillimetresToThreshold(p, 4000000.0), 4000000.0);
}

}  // namespace
