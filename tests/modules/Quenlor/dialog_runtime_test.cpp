// The diagram dialog in one host run with the module's shared object: the
// parameter block across runs (restored after a refusal, kept on the no-data
// path, reset in place), the keys that mirror it, the main dialog's buttons,
// the thresholds, the triangle modes and the symbol dialog's layer.
#include "diagram_parameters.hpp"
#include "dialog_test_support.hpp"
#include "quenlor_test_support.hpp"

#include "support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quenlortest;
using quenlor::DiagramParameters;
using testsupport::TempDir;

// A host run with the module alone, on the dialog tests' page.
class ModuleRun {
public:
    ModuleRun() {
        std::filesystem::copy_file(QUENLOR_SO, plugins_.file("Quenlor.so"));
        host_ = std::make_unique<host::Host>(host::HostOptions{plugins_.path(), ""});
        std::string error;
        auto document = host::readSvgFile(kDiagramPage, error);
        EXPECT_TRUE(document) << error;
        if (document) host_->setDocument(std::move(document));
        runtime_ = std::make_unique<host::Runtime>(*host_);
        EXPECT_TRUE(runtime_->startup().empty());
    }
    ~ModuleRun() {
        runtime_.reset();
        host_.reset();
    }
    host::Host& host() { return *host_; }
    host::Runtime& runtime() { return *runtime_; }
    host::Document& document() { return *host_->document(); }
    void Script(const std::string& json) {
        std::string error;
        EXPECT_TRUE(host_->dialogs().loadScript(json, error)) << error << "\n" << json;
    }
    template <class Block>
    Block Parameters(const host::FilterRecord& filter) {
        Block block{};
        const std::vector<uint8_t>* bytes = host_->memory().bytes(filter.parameters);
        if (bytes != nullptr && bytes->size() >= sizeof block) std::memcpy(&block, bytes->data(), sizeof block);
        return block;
    }
    const host::Art* Named(const std::string& name) {
        const host::Art* found = nullptr;
        document().walk([&](host::Art* a) {
            if (a->name == name && found == nullptr) found = a;
        });
        return found;
    }

private:
    TempDir plugins_;
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::Runtime> runtime_;
};

class DiagramDialogRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        format = run.runtime().findFileFormat("Tab separated Excel text file", error);
        filter = run.runtime().findFilter("Quenlor:Diagrams", error);
        ASSERT_TRUE(format && filter) << error;
    }

    void Place(const std::string& data) {
        const std::string path = files.file("F" + std::to_string(++placed) + ".vro");
        testsupport::writeFile(path, data);
        ASSERT_EQ(run.runtime().placeFile(*format, path).code, kNoErr);
    }
    // One parameter request and filter run with the script; its result.
    ErrorCode Run(const std::string& entries) {
        run.Script(Script(entries));
        first = run.host().transcript().events().size();
        return run.runtime().runFilter(*filter).code;
    }
    DiagramParameters Record() { return run.Parameters<DiagramParameters>(*filter); }
    std::vector<uint8_t> Bytes() { return *run.host().memory().bytes(filter->parameters); }

    // The last run's dialog of that name (or resource id), or null.
    const host::TranscriptEvent* Shown(const std::string& name, int32_t resource = 0) {
        const auto& events = run.host().transcript().events();
        for (std::size_t e = first; e < events.size(); ++e)
            if (events[e].kind == host::TranscriptEvent::Kind::Dialog &&
                (resource ? events[e].resourceId == resource : events[e].title == name))
                return &events[e];
        return nullptr;
    }
    std::string Field(const std::string& dialog, const std::string& item) {
        const host::TranscriptEvent* event = Shown(dialog);
        const std::string* text = event ? event->field(item) : nullptr;
        return text ? *text : "(no item " + item + " in " + dialog + ")";
    }

    const char* Key(const char* key) { return run.document().dictionary->stringView(key); }
    void SetKey(const char* key, const std::string& text) {
        host::DictEntry& entry = run.document().dictionary->set(key);
        entry.type = kStringEntry;
        entry.string = text;
    }
    // Every keyed field recorded as the record holds it.
    void ExpectKeysMirrorTheRecord() {
        const DiagramParameters record = Record();
        char text[257];
        for (const quenlor::DiagramKey& key : quenlor::DiagramKeys()) {
            quenlor::FormatDiagramField(record, key, text, sizeof text);
            ASSERT_NE(Key(key.key), nullptr) << key.key;
            EXPECT_STREQ(Key(key.key), text) << key.key;
        }
    }
    // The string entries of the dictionary, key and text.
    std::vector<std::pair<std::string, std::string>> Entries() {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [key, entry] : run.document().dictionary->entries) entries.emplace_back(key, entry.string);
        return entries;
    }
    bool AnyKeys() {
        for (const auto& [key, entry] : run.document().dictionary->entries)
            if (key.rfind("VRO_", 0) == 0) return true;
        return false;
    }

    ModuleRun run;
    TempDir files;
    int placed = 0;
    std::size_t first = 0;
    host::FileFormatRecord* format = nullptr;
    host::FilterRecord* filter = nullptr;
};

TEST_F(DiagramDialogRuntime, ARefusalRestoresTheBlockByteForByteAndKeepsTheKeys) {
    Place(kEightValues);
    ASSERT_EQ(Run(MainDialog("Stabreihen, unterteilte Stäbe", R"({"set": 8, "value": "1"})") + "," +
                  Entry("UnterteilteStaebe Dialog", R"({"set": 30, "value": "2"}, {"set": 31, "value": "3"},
                        {"pick": 40, "text": "mitte"}, {"press": 131})")),
              kNoErr);
    EXPECT_EQ(Record().partsPerDiagram, 2);
    EXPECT_EQ(Record().valuesPerPart, 3);
    EXPECT_EQ(Record().alignment, 2);
    ExpectKeysMirrorTheRecord();
    const std::vector<uint8_t> before = Bytes();
    const auto keys = Entries();

    // A sub-dialog cancelled after the main dialog and the sub-dialog's own
    // items changed the block; an import changed it too.
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 51}, {"pick": 12, "text": "Sektordiagramm"},
                        {"set": 7, "value": "0.5"}, {"set": 8, "value": "2"}, {"press": 1})") + "," +
                  Entry("Sektordiagramm Dialog", R"({"set": 25, "value": "7"}, {"press": 2})")),
              kAlreadyReported);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Entries(), keys);

    // A check refusing after the sub-dialog's OK: the same.
    EXPECT_EQ(Run(MainDialog("Stabreihen, unterteilte Stäbe", R"({"set": 8, "value": "1"})") + "," +
                  Entry("UnterteilteStaebe Dialog", R"({"set": 30, "value": "9"}, {"press": 131})")),
              kAlreadyReported);
    EXPECT_NE(Shown("", 16065), nullptr);
    EXPECT_EQ(Bytes(), before);

    // Data far beyond the page: refused before any sub-dialog, the same.
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"set": 1003, "value": "1700"}, {"press": 55}, {"press": 1})")),
              kAlreadyReported);
    EXPECT_NE(Shown("", 16062), nullptr);
    EXPECT_EQ(Shown("UnterteilteStaebe Dialog"), nullptr);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Entries(), keys);
}

TEST_F(DiagramDialogRuntime, TheNoDataPathAndTheResetMakeNoSecondHandle) {
    // No data and no block: one new zero-filled block, marked cancelled.
    const int64_t handles = run.host().counters().liveHandles;
    EXPECT_EQ(Run(""), kNoErr);
    EXPECT_NE(Shown("Daten fehlen", 16052), nullptr);
    ASSERT_NE(filter->parameters, nullptr);
    EXPECT_EQ(run.host().counters().liveHandles, handles + 1);
    DiagramParameters expected;
    std::memset(&expected, 0, sizeof expected);
    expected.cancelled = 1;
    EXPECT_EQ(std::memcmp(&expected, Bytes().data(), sizeof expected), 0);

    // A block the host holds is kept with its values.
    MemHandle held = filter->parameters;
    auto* block = reinterpret_cast<DiagramParameters*>(run.host().memory().bytes(held)->data());
    block->cancelled = 0;
    block->partsPerDiagram = 7;
    EXPECT_EQ(Run(""), kNoErr);
    EXPECT_EQ(filter->parameters, held);
    EXPECT_EQ(run.host().counters().liveHandles, handles + 1);
    EXPECT_EQ(Record().cancelled, 1);
    EXPECT_EQ(Record().partsPerDiagram, 7);
    EXPECT_FALSE(AnyKeys());

    // With data, a block whose scale is 0 gets the defaults in place.
    Place(kEightValues);
    const int64_t withTable = run.host().counters().liveHandles;
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 2})")), kNoErr);
    EXPECT_EQ(filter->parameters, held);
    EXPECT_EQ(run.host().counters().liveHandles, withTable);
    EXPECT_EQ(Record().mapScale, 1.0);
    EXPECT_EQ(Record().partsPerDiagram, 4);
    EXPECT_EQ(Record().cancelled, 1) << "Cancel in the main dialog";
    EXPECT_FALSE(AnyKeys());
}

TEST_F(DiagramDialogRuntime, MainDialogDefaultsAndTypedMillimetres) {
    Place(kEightValues);
    // First use: the defaults, and the first swatch listed.
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 2})")), kNoErr);
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"1003", "1.00"},     {"64", "1000.0"}, {"5", "0.000"},  {"6", "0.000"},         {"12", "Sektordiagramm"},
        {"7", "0.0010000"},   {"8", "2.00"},    {"11", "0.200"}, {"9", "0.100"},         {"10", "0.080"},
        {"1004", "0.00"},     {"14", "Rot"},    {"13", "[ ] Schwellwerte in Mengenwerte (oder in mm)"},
        {"1059", "[x] Beschriftung?"}};
    for (const auto& [item, text] : defaults) EXPECT_EQ(Field("Diagram Plug-in Dialog", item), text) << item;

    // 1000 mm typed: 2834.6457 points (the field alone would give 2834.647).
    // Far right of the page: the warning, then the run goes on.
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"set": 64, "value": "1"}, {"set": 1003, "value": "100000000"},
                        {"set": 5, "value": "1000"}, {"set": 6, "value": "100"}, {"press": 1})") +
                  "," + Entry("Sektordiagramm Dialog", R"({"press": 121})")),
              kNoErr);
    EXPECT_NE(Shown("", 16061), nullptr);
    EXPECT_NEAR(Record().xOffset, 2834.645748138428, 2834.6457 * 1e-7);
    EXPECT_NEAR(Record().yOffset, 283.4645748138428, 283.46 * 1e-7);
    // Items left as they were give the record's values back exactly.
    EXPECT_EQ(Record().outlineMax, 0.2 * quenlor::kPointsPerMillimetre);
    EXPECT_EQ(Record().factor, 0.001);
    ExpectKeysMirrorTheRecord();
}

TEST_F(DiagramDialogRuntime, DefaultThenCancelChangesNothingAndKeepsTheImportRequest) {
    Place(kEightValues);
    ASSERT_EQ(Run(MainDialog("Quadrate", R"({"set": 8, "value": "2"}, {"set": 1004, "value": "30"},
                                        {"pick": 14, "text": "Grau"})") + "," + Entry("Quadrat Dialog", "")),
              kNoErr);
    DiagramParameters recorded = Record();
    EXPECT_EQ(recorded.diagramType, 4);
    EXPECT_EQ(recorded.rotation, 30.0);
    EXPECT_EQ(recorded.colour, 4);

    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 51}, {"press": 54}, {"press": 2})")), kNoErr);
    // The items show the defaults; the record keeps its values.
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "1004"), "0.00");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "12"), "Sektordiagramm");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "14"), "Rot");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "1003"), "1.00");
    recorded.cancelled = 1;
    recorded.importRequested = 1;
    const DiagramParameters now = Record();
    EXPECT_EQ(std::memcmp(&now, &recorded, sizeof now), 0);
}

TEST_F(DiagramDialogRuntime, EinpassenCentresTheDataOnThePage) {
    // The example: 1:25000, metres, X from 600000 to 700000 on a page 595.28 pt wide.
    Place("A\t600000\t5000000\t1\nB\t700000\t5000100\t2\nC\t650000\t5000050\t3\n");
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"set": 1003, "value": "25000"}, {"press": 55}, {"press": 2})")),
              kNoErr);
    EXPECT_NEAR(std::stod(Field("Diagram Plug-in Dialog", "5")), -25895.0, 0.01);
    // Y: half the page height less the centre, 841.89 pt high.
    EXPECT_NEAR(std::stod(Field("Diagram Plug-in Dialog", "6")), 841.89 / 5.669291496276856 - 5000050.0 / 25, 0.05);
}

TEST_F(DiagramDialogRuntime, ImportFollowsTheRecordedKeys) {
    Place(kEightValues);
    // The wing count has no default: 0 shows as 1, the least the item takes.
    ASSERT_EQ(Run(MainDialog("Flügeldiagramm") + "," + Entry("Fluegeldiagramm Dialog", "")), kNoErr);
    EXPECT_EQ(Field("Fluegeldiagramm Dialog", "42"), "1");
    EXPECT_EQ(Record().wingCircleThreshold, 1.0);
    ASSERT_EQ(Run(MainDialog("Flügeldiagramm") + "," + Entry("Fluegeldiagramm Dialog", R"({"set": 42, "value": "5"})")),
              kNoErr);
    EXPECT_EQ(Record().wingCircleThreshold, 5.0);
    // The document's record differs from the block now.
    SetKey("VRO_Rotation", "45.5");
    SetKey("VRO_Color", "3");
    SetKey("VRO_KonturMax", "1.417323");
    SetKey("VRO_Schwellwert1", "16000000");
    SetKey("VRO_Schwellwert2_Fl", "9");
    SetKey("VRO_Text", "0");
    SetKey("VRO_Wurzel", "oops");  // not a number: the item keeps what it shows

    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 51}, {"press": 1})") + "," +
                  Entry("Fluegeldiagramm Dialog", "")),
              kNoErr);
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "12"), "Flügeldiagramm");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "1004"), "45.50");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "14"), "Gelb") << "swatch index 5";
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "11"), "0.500");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "8"), "2.00");
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "1059"), "[ ] Beschriftung?");
    EXPECT_EQ(Field("Fluegeldiagramm Dialog", "25"), "4.000") << "16000000 at root 2 and factor 0.001";
    EXPECT_EQ(Field("Fluegeldiagramm Dialog", "42"), "5") << "the wing count is never imported";
    const DiagramParameters record = Record();
    EXPECT_EQ(record.colour, 3);
    EXPECT_EQ(record.threshold1, 16000000.0);
    EXPECT_EQ(record.wingCircleThreshold, 5.0);
    EXPECT_EQ(record.labels, 0);
    EXPECT_NEAR(record.rotation, 45.5, 1e-5);
    EXPECT_EQ(record.importRequested, 1);
    ExpectKeysMirrorTheRecord();

    // Without "VRO_Diagrammtyp" nothing is imported.
    SetKey("VRO_Rotation", "10");
    run.document().dictionary->erase("VRO_Diagrammtyp");
    EXPECT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 51}, {"press": 2})")), kNoErr);
    EXPECT_EQ(Field("Diagram Plug-in Dialog", "1004"), "45.50");
    EXPECT_EQ(Record().importRequested, 0);
}

TEST_F(DiagramDialogRuntime, ThresholdsShowMillimetresOrValues) {
    Place(kEightValues);
    SetKey("VRO_Diagrammtyp", "1");
    SetKey("VRO_Schwellwert1", "4000000");
    SetKey("VRO_Schwellwert3", "4000000");
    ASSERT_EQ(Run(MainDialog("Sektordiagramm", R"({"press": 51}, {"set": 1003, "value": "25000"}, {"press": 55})") +
                  "," + Entry("Sektordiagramm Dialog", R"({"set": 25, "value": "3"})")),
              kNoErr);
    EXPECT_EQ(Field("Sektordiagramm Dialog", "27"), "2.000");
    // 3 mm typed: 9000000; the field reads 3 mm back as 2.99999985.
    EXPECT_NEAR(Record().threshold1, 9000000.0, 9.0);
    EXPECT_EQ(Record().threshold3, 4000000.0) << "left as shown";

    // Entered as values.
    ASSERT_EQ(Run(MainDialog("Sektordiagramm", R"({"check": 13, "on": true})") + "," +
                  Entry("Sektordiagramm Dialog", R"({"set": 25, "value": "1234.5"})")),
              kNoErr);
    EXPECT_EQ(Field("Sektordiagramm Dialog", "27"), "4000000.00");
    EXPECT_EQ(Record().threshold1, 1234.5);
    EXPECT_EQ(Record().threshold3, 4000000.0);
    ExpectKeysMirrorTheRecord();
}

TEST_F(DiagramDialogRuntime, TheTriangleDialogSetsItsModeOnlyByItsButtons) {
    Place(kClassValues);
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"", -1}, {R"({"press": 1371}, )", 0}, {R"({"press": 1372}, )", 1}, {R"({"press": 1373}, )", 2},
        {R"({"press": 1373}, {"press": 1371}, )", 0}};
    for (const auto& [buttons, mode] : cases) {
        ASSERT_EQ(Run(MainDialog("Klassenbildung im Dreieck") + "," +
                      Entry("Dreieck Dialog", buttons + R"({"pick": 46, "text": "Kreuz, diagonal"}, {"set": 47,
                            "value": "2"}, {"press": 137})")),
                  kNoErr)
            << buttons;
        EXPECT_EQ(Record().triangleMode, mode) << buttons;
        EXPECT_EQ(Record().triangleSymbolForm, 3);
        EXPECT_NEAR(Record().triangleSymbolSize, 2 * quenlor::kPointsPerMillimetre, 1e-5);
    }
}

TEST_F(DiagramDialogRuntime, TheSymbolDialogMakesTheReferenceLayer) {
    // A document without the layer.
    host::Layer* layer = run.document().layerByTitle("VRO_SYMBOL_REFERENCES");
    ASSERT_NE(layer, nullptr);
    run.document().deleteLayer(layer);
    Place(kEightValues);
    ASSERT_EQ(Run(MainDialog("Skalierung von Symbolen") + "," + Entry("Figur Dialog", "")), kNoErr);
    EXPECT_EQ(Field("Figur Dialog", "10652"), "SYMBOL_1");
    // Made above all layers by the dialog; the run then puts its diagram layer above it.
    ASSERT_GE(run.document().layers.size(), 2u);
    EXPECT_EQ(run.document().layers[0]->title, "VRO diagrams");
    EXPECT_EQ(run.document().layers[1]->title, "VRO_SYMBOL_REFERENCES");
    const host::Art* symbol = run.Named("SYMBOL_1");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->type, kGroupArt);
    EXPECT_EQ(Record().symbolPosition, 0);
    ExpectKeysMirrorTheRecord();
}

TEST_F(DiagramDialogRuntime, ALockedReferenceLayerShowsTheErrorBoxAndChangesNothing) {
    run.document().deleteLayer(run.document().layerByTitle("VRO_SYMBOL_REFERENCES"));
    run.document().insertLayer(nullptr, kPlaceAboveAll, "VRO_SYMBOL_REFERENCES")->editable = false;
    Place(kEightValues);
    ASSERT_EQ(Run(Entry("Diagram Plug-in Dialog", R"({"press": 2})")), kNoErr);
    const std::vector<uint8_t> before = Bytes();
    const std::size_t art = run.document().liveArtCount();

    const ErrorCode result = Run(MainDialog("Skalierung von Symbolen"));
    EXPECT_EQ(result, kLayerLockedOrHidden);
    ASSERT_NE(Shown("Figur Dialog"), nullptr);
    EXPECT_EQ(Shown("Figur Dialog")->result.rfind("-1 (init procedure failed", 0), 0u) << "not opened";
    bool errorBox = false;
    for (const auto& event : run.host().transcript().events())
        errorBox |= event.kind == host::TranscriptEvent::Kind::ErrorBox;
    EXPECT_TRUE(errorBox);
    EXPECT_EQ(run.document().liveArtCount(), art);
    // The block as before the run (the main dialog's Cancel had marked it).
    std::vector<uint8_t> now = Bytes();
    std::vector<uint8_t> expected = before;
    reinterpret_cast<DiagramParameters*>(expected.data())->cancelled = 0;
    EXPECT_EQ(now, expected);
    EXPECT_FALSE(AnyKeys());
}

}  // namespace
