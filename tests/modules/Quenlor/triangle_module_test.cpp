// Classes in the triangle through the module's shared object: the whole
// chain in one host run (place, create, assign, store, export), the refusal
// of assign and store in a new host run, every refusal with its dialog and
// exact entry through dialog scripts, and the create step end to end
// through plughost.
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

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace quenlortest;
using testsupport::TempDir;

const std::string kTriples = FIXTURE_DIR "/data/triangle_data.vro";
const std::vector<std::string> kNoCopy{"Es konnten keine Klassen gebildet werden!",
                                       "Zuerst <Symbole erzeugen> fuer diese Daten!"};

// The main dialog for the triangle, then the triangle dialog's mode button
// (1371 create, 1372 assign, 1373 store) and OK.
std::string ModeScript(int mode) {
    return Script(MainDialog("Klassenbildung im Dreieck") + ", " +
                  Entry("Dreieck Dialog", R"({"press": )" + std::to_string(1371 + mode) + R"(}, {"press": 137})"));
}

// Public: the refusal cases' preparations drive it.
class TriangleRuntime : public ::testing::Test {
public:
    void SetUp() override {
        fs::copy_file(QUENLOR_SO, plugins.file("Quenlor.so"));
        Start();
    }
    void TearDown() override {
        runtime.reset();
        host.reset();
    }
    // A host run on the fixture page with the file placed.
    void Start(const std::string& data = kTriples) {
        runtime.reset();
        host = std::make_unique<host::Host>(host::HostOptions{plugins.path(), ""});
        runtime = std::make_unique<host::Runtime>(*host);
        ASSERT_TRUE(runtime->startup().empty());
        std::string error;
        format = runtime->findFileFormat(kFormat, error);
        filter = runtime->findFilter("Diagrams", error);
        ASSERT_TRUE(format && filter) << error;
        auto page = host::readSvgFile(kTrianglePage, error);
        ASSERT_TRUE(page) << error;
        host->setDocument(std::move(page));
        ASSERT_EQ(runtime->placeFile(*format, data).code, kNoErr);
    }
    host::Document& Doc() { return *host->document(); }
    ErrorCode Mode(int mode) {
        std::string error;
        EXPECT_TRUE(host->dialogs().loadScript(ModeScript(mode), error)) << error;
        host->transcript().clear();
        const host::RunResult r = runtime->runFilter(*filter);
        EXPECT_FALSE(r.refusedByHost()) << r.problem;
        return r.code;
    }
    host::LogEntry LastEntry() { return host::readMessageLog(*Doc().dictionary).back(); }
    std::string Exported() {
        const std::string path = files.file("export.vro");
        fs::remove(path);
        EXPECT_EQ(runtime->exportFile(*format, path).code, kNoErr);
        return testsupport::readFile(path);
    }
    // The triangle error dialog of the last run, shown under its name with
    // its text; null when there was none.
    const host::TranscriptEvent* ErrorDialog() {
        for (const auto& e : host->transcript().events())
            if (e.kind == host::TranscriptEvent::Kind::Dialog && e.resourceId == 16057) return &e;
        return nullptr;
    }
    std::vector<int32_t> Warnings() {
        std::vector<int32_t> ids;
        for (const auto& e : host->transcript().events())
            if (e.kind == host::TranscriptEvent::Kind::Dialog && (e.resourceId == 16058 || e.resourceId == 16059))
                ids.push_back(e.resourceId);
        return ids;
    }
    host::Art* Box(double left, double bottom, double right, double top) {
        host::Layer* areas = Doc().layerByTitle("VRO triangle areas");
        host::Art* art = Doc().newArt(kPathArt, kPlaceInsideOnTop, areas->root.get());
        for (const auto& [x, y] : {std::pair{left, bottom}, {right, bottom}, {right, top}, {left, top}}) {
            const FloatPoint q{static_cast<float>(x), static_cast<float>(y)};
            art->segments.push_back(PathSegment{q, q, q, 1});
        }
        art->closed = true;
        return art;
    }

    TempDir plugins;
    TempDir files;
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Runtime> runtime;
    host::FileFormatRecord* format = nullptr;
    host::FilterRecord* filter = nullptr;
};

// The export writes the locations in the file's order.
const std::string kPlacedTable =
    "1000.000000\t1000.000000\tSpitze\t5.000000\t0.000000\t0.000000\n"
    "2000.000000\t1000.000000\tLinks\t0.000000\t4.000000\t0.000000\n"
    "1500.000000\t2000.000000\tRechts\t0.000000\t0.000000\t3.000000\n"
    "1200.000000\t1500.000000\tMitte\t2.000000\t2.000000\t2.000000\n"
    "1800.000000\t1800.000000\tDrei\t3.000000\t1.000000\t0.000000\n";

// Place, create, draw and select three class areas, assign, store, export:
// the exported table holds each location's class. A new host run has no
// copy: assign and store are refused and the table stays.
TEST_F(TriangleRuntime, TheWholeChainInOneHostRunAndTheRefusalInTheNext) {
    EXPECT_EQ(Exported(), kPlacedTable);
    ASSERT_EQ(Mode(0), kNoErr);
    EXPECT_EQ(LastEntry().title, "VRO:Klassen via Dreieck");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"5 Symbole erfolgreich erzeugt"}));
    ASSERT_NE(Doc().layerByTitle("VRO triangle areas"), nullptr);
    EXPECT_EQ(Doc().layerByTitle("VRO diagrams")->root->children.size(), 5u);
    // The block names the copy by its serial.
    void* block = nullptr;
    ASSERT_EQ(host->memory().pointer(filter->parameters, &block), kNoErr);
    EXPECT_EQ(static_cast<const quenlor::DiagramParameters*>(block)->trianglePositionTable, 1u);

    // Drawn in this order; the selection lists the last drawn first, so
    // "lower right" is class 1, "lower left" 2 and "top" 3.
    Box(50, 350, 450, 500);   // the apex: Spitze, Drei
    Box(50, 150, 240, 350);   // lower left: Links
    Box(245, 150, 450, 350);  // lower right: Mitte, Rechts
    std::string error;
    ASSERT_TRUE(host::applySelection(Doc(), {"layer:VRO triangle areas"}, error)) << error;
    ASSERT_EQ(Mode(1), kNoErr);
    EXPECT_EQ(LastEntry().title, "VRO:Klassen via Dreieck");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"5 Symbole erfolgreich zugeordnet"}));
    EXPECT_EQ(Exported(), kPlacedTable) << "assigning leaves the table";

    ASSERT_EQ(Mode(2), kNoErr);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"5 Symbole erfolgreich gespeichert",
                                                           "Urspruengliche Daten sind ueberschrieben!"}));
    EXPECT_EQ(Exported(), "1000.000000\t1000.000000\tSpitze\t3.000000\n"
                          "2000.000000\t1000.000000\tLinks\t2.000000\n"
                          "1500.000000\t2000.000000\tRechts\t1.000000\n"
                          "1200.000000\t1500.000000\tMitte\t1.000000\n"
                          "1800.000000\t1800.000000\tDrei\t3.000000\n");

    Start();
    Doc().insertLayer(nullptr, kPlaceBelowAll, "VRO triangle areas");
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Mode(mode), kNoErr);
        const host::TranscriptEvent* dialog = ErrorDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title, "Datenfehler");
        EXPECT_EQ(LastEntry().title, "VRO: Fehler via Dreieck");
        EXPECT_EQ(LastEntry().lines, kNoCopy);
    }
    EXPECT_EQ(Exported(), kPlacedTable);
}

// Each refusal shows dialog 16057 "Ablauffehler" under its name, writes its
// exact entry, draws nothing and leaves the table.
TEST_F(TriangleRuntime, EveryRefusalThroughDialogScripts) {
    struct Case {
        const char* what;
        const char* data;
        int mode;
        void (*prepare)(TriangleRuntime&);
        const char* dialog;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no triples",
         "Eins\t1000\t1000\t3\t4\nZwei\t2000\t2000\t1\t2\nDrei\t1500\t1800\t5\t6\n",
         0,
         [](TriangleRuntime&) {},
         "Datenfehler",
         {"Es konnten keine Klassen gebildet werden!", "Die Daten enthalten k e i n e Tripelwerte!"}},
        {"no frame selected",
         nullptr,
         0,
         [](TriangleRuntime& t) {
             std::string error;
             ASSERT_TRUE(host::applySelection(t.Doc(), {"none"}, error)) << error;
         },
         "Fehler mit Dreieck",
         {"Es konnten keine Klassen gebildet werden!", "Entweder fehlt das Dreieck oder dieses ge-",
          "hoert nicht mehr zum Layer:<VRO triangle>", "oder es fehlt das Referenz-Path: <Frame>",
          "oder es wurde nicht genuegend selektiert!"}},
        {"no areas layer",
         nullptr,
         1,
         [](TriangleRuntime& t) {
             ASSERT_EQ(t.Mode(0), kNoErr);
             t.Doc().deleteLayer(t.Doc().layerByTitle("VRO triangle areas"));
         },
         "Zuordnungsflaechen fehlen",
         {"Es konnten keine Klassen gebildet werden!", "Der Layer < VRO triangle areas> fehlt"}},
        {"no copy", nullptr, 2, [](TriangleRuntime&) {}, "Datenfehler", kNoCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = c.data ? files.file("data.vro") : kTriples;
        if (c.data) testsupport::writeFile(data, c.data);
        Start(data);
        Doc().insertLayer(nullptr, kPlaceAboveAll, "VRO diagrams");
        c.prepare(*this);
        const std::string before = Exported();
        const std::size_t art = Doc().liveArtCount();
        const std::size_t entries = host::readMessageLog(*Doc().dictionary).size();
        ASSERT_EQ(Mode(c.mode), kNoErr);
        const host::TranscriptEvent* dialog = ErrorDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title, c.dialog);
        EXPECT_NE(dialog->text().find("Fehler wird unter <Messages> ersichtlich!"), std::string::npos)
            << dialog->text();
        EXPECT_EQ(dialog->result, "171");
        EXPECT_EQ(host::readMessageLog(*Doc().dictionary).size(), entries + 1);
        EXPECT_EQ(LastEntry().title, "VRO: Fehler via Dreieck");
        EXPECT_EQ(LastEntry().lines, c.lines);
        EXPECT_EQ(Doc().liveArtCount(), art);
        EXPECT_EQ(Exported(), before);
    }
}

// Findings are reported with the warnings 16058 and 16059, and storing goes
// on with them: a location outside every area keeps class 0.
TEST_F(TriangleRuntime, WarningsForLocationsWithoutOrWithSeveralAreas) {
    ASSERT_EQ(Mode(0), kNoErr);
    Box(50, 150, 450, 350);  // Links, Mitte, Rechts
    Box(50, 150, 240, 500);  // Links again, Drei
    std::string error;
    ASSERT_TRUE(host::applySelection(Doc(), {"layer:VRO triangle areas"}, error)) << error;
    ASSERT_EQ(Mode(1), kNoErr);
    EXPECT_EQ(Warnings(), (std::vector<int32_t>{16058, 16059}));
    EXPECT_EQ(LastEntry().title, "VRO: Fehler via Dreieck");
    EXPECT_EQ(LastEntry().lineCount, "5");
    EXPECT_EQ(LastEntry().lines,
              (std::vector<std::string>{"Keine vollstaendige Zuordnung!", "1 Symbole ohne Zuordnungsflaechen",
                                        "Zum Beispiel: Spitze!", "1 Symbole fallen in mehrere Flaechen",
                                        "Zum Beispiel: Links!"}));
    ASSERT_EQ(Mode(2), kNoErr);
    EXPECT_EQ(Warnings(), (std::vector<int32_t>{16058, 16059}));
    EXPECT_EQ(Exported(), "1000.000000\t1000.000000\tSpitze\t0.000000\n"
                          "2000.000000\t1000.000000\tLinks\t2.000000\n"
                          "1500.000000\t2000.000000\tRechts\t2.000000\n"
                          "1200.000000\t1500.000000\tMitte\t2.000000\n"
                          "1800.000000\t1800.000000\tDrei\t1.000000\n");
}

// The create step end to end: the statistic file placed on the fixture
// page, the exact entry, the symbols on "VRO diagrams" with the areas layer
// right below it.
TEST(TrianglePlughost, CreatesTheSymbolsOfAPlacedFile) {
    TempDir dir;
    testsupport::writeFile(dir.file("script.json"), ModeScript(0));
    const auto run = testsupport::runPlughost(
        {"run", "--filter", "Quenlor:Diagrams", "--in", kTrianglePage, "--out", dir.file("out.svg"), "--place",
         kFormat + "=" + kTriples, "--dialogs", dir.file("script.json"), "--plugins",
         fs::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[message log] VRO:Klassen via Dreieck\n    5 Symbole erfolgreich erzeugt\n"),
              std::string::npos)
        << run.out;
    std::string error;
    const auto saved = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(saved) << error;
    ASSERT_GE(saved->layers.size(), 3u);
    EXPECT_EQ(saved->layers[0]->title, "VRO diagrams");
    EXPECT_EQ(saved->layers[1]->title, "VRO triangle areas");
    EXPECT_EQ(saved->layers[0]->root->children.size(), 5u);
}

// The README's example: the triangle made about Erlenhof on the example
// map, then the example data's eight municipalities placed in it.
TEST(TrianglePlughost, TheExampleRunsOnTheExampleMap) {
    TempDir dir;
    const std::string plugins = fs::path(QUENLOR_SO).parent_path().string();
    const auto triangle = testsupport::runPlughost(
        {"run", "--filter", "Create Triangle", "--in", EXAMPLES_DIR "/map.svg", "--out", dir.file("triangle.svg"),
         "--select", "none", "--select", "name:Erlenhof", "--dialogs", EXAMPLES_DIR "/create-triangle.json",
         "--plugins", plugins, "--no-preferences"});
    ASSERT_EQ(triangle.status, 0) << triangle.out << triangle.err;
    const auto run = testsupport::runPlughost(
        {"run", "--filter", "Quenlor:Diagrams", "--in", dir.file("triangle.svg"), "--out", dir.file("out.svg"),
         "--select", "none", "--select", "name:Frame", "--place",
         "Tab separated Excel text file=" EXAMPLES_DIR "/statistic-data.vro", "--dialogs",
         EXAMPLES_DIR "/triangle-classes.json", "--plugins", plugins, "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("[dialog script]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[message log] VRO:Klassen via Dreieck\n    8 Symbole erfolgreich erzeugt\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
