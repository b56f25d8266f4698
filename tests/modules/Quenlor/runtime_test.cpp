// The module's shared object in the host runtime: which table an export
// writes after imports that succeed, fail or cannot be read, across an
// unload and reload; the file format's check; the filter's parameter block;
// shutdown without leaks.
#include "diagram_parameters.hpp"
#include "quenlor_test_support.hpp"

#include "counters.hpp"
#include "support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;
using quenlortest::kFormat;

class QuenlorRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(QUENLOR_SO, plugins.file("Quenlor.so"));
        host = std::make_unique<host::Host>(host::HostOptions{plugins.path(), ""});
        runtime = std::make_unique<host::Runtime>(*host);
        ASSERT_TRUE(runtime->startup().empty());
        std::string error;
        format = runtime->findFileFormat(kFormat, error);
        filter = runtime->findFilter("Diagrams", error);
        ASSERT_TRUE(format && filter) << error;
        host->setDocument(std::make_unique<host::Document>());
    }
    void TearDown() override {
        runtime.reset();
        host.reset();
    }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = files.file(name);
        testsupport::writeFile(path, bytes);
        return path;
    }
    // What an export writes now (empty when it wrote nothing).
    std::string Exported() {
        const std::string path = files.file("export.vro");
        fs::remove(path);
        const host::RunResult r = runtime->exportFile(*format, path);
        if (r.code != kNoErr) return "export answered " + host::errorCodeText(r.code);
        return testsupport::readFile(path);
    }
    const host::TranscriptEvent& LastEvent() { return host->transcript().events().back(); }

    TempDir plugins;
    TempDir files;
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Runtime> runtime;
    host::FileFormatRecord* format = nullptr;
    host::FilterRecord* filter = nullptr;
};

const std::string kFirstRows =
    "600.000000\t200.000000\tAnton\t12.000000\t30.000000\n614.000000\t178.000000\tBerta\t5.000000\t7.000000\n"
    "585.000000\t221.000000\tCarla\t9.000000\t1.000000\n";
// Without a name column the name's field stays empty.
const std::string kSecondRows =
    "1.000000\t2.000000\t\t3.000000\n4.000000\t5.000000\t\t6.000000\n7.000000\t8.000000\t\t9.500000\n";

TEST_F(QuenlorRuntime, TheTableStaysUntilASuccessfulImportReplacesIt) {
    EXPECT_EQ(Exported(), "export answered 1") << "nothing imported yet";

    ASSERT_EQ(runtime->placeFile(*format, File("first.vro", quenlortest::kAntonBertaCarla)).code, kNoErr);
    EXPECT_EQ(Exported(), kFirstRows);
    ASSERT_EQ(runtime->placeFile(*format, File("second.vro", "1 2 3\n4 5 6\n7 8 9.5\n")).code, kNoErr);
    EXPECT_EQ(Exported(), kSecondRows);

    // A file that does not read as statistic data: the error entry, the table stays.
    ASSERT_EQ(runtime->placeFile(*format, File("bad.vro", "1 2 3\n")).code, kNoErr);
    EXPECT_EQ(host::readMessageLog(*host->document()->dictionary).back().title, "VRO: Read Statistic Data Error");
    EXPECT_EQ(Exported(), kSecondRows);

    // A file that cannot be read (a folder): the host refuses it before the
    // module sees it, the table stays.
    const host::RunResult folder = runtime->placeFile(*format, files.path());
    EXPECT_EQ(folder.code, kFileError);
    EXPECT_TRUE(folder.refusedByHost());
    EXPECT_NE(folder.problem.find("a directory, not a file"), std::string::npos) << folder.problem;
    EXPECT_EQ(Exported(), kSecondRows);

    // The table lives in the module's globals, which an unload and reload keep.
    host::Module& module = *runtime->startedModules().at(0);
    ASSERT_EQ(runtime->unloadModule(module).code, kNoErr);
    ASSERT_EQ(runtime->reloadModule(module).code, kNoErr);
    EXPECT_EQ(Exported(), kSecondRows);

    runtime->shutdown();
    testsupport::ExpectNothingLeft(host->counters());
}

TEST_F(QuenlorRuntime, AnExportWithoutATableShowsTheNoticeAndLeavesTheFile) {
    const std::string target = File("target.vro", "kept\n");
    const host::RunResult r = runtime->exportFile(*format, target);
    EXPECT_EQ(r.code, kAlreadyReported);
    EXPECT_EQ(testsupport::readFile(target), "kept\n");
    const host::TranscriptEvent& notice = LastEvent();
    EXPECT_EQ(notice.kind, host::TranscriptEvent::Kind::Dialog);
    EXPECT_EQ(notice.title, "Daten fehlen");
    EXPECT_EQ(notice.resourceId, 16052);
    ASSERT_TRUE(notice.field("332") && notice.field("333"));
    EXPECT_EQ(*notice.field("332"), "Es sind keine statistische Daten gespeichert!");
    EXPECT_EQ(*notice.field("333"), "Lesen Sie ein xxx.vro - File via <Place> ein.");
    EXPECT_TRUE(host::readMessageLog(*host->document()->dictionary).empty());
}

TEST_F(QuenlorRuntime, PlaceExportAndReimportGiveTheSameTable) {
    const std::string original = quenlortest::GeneratedFile(500, 12);
    ASSERT_EQ(runtime->placeFile(*format, File("F.vro", original)).code, kNoErr);
    quenlortest::ExpectSameTable(original, Exported());
    // The export's own entry.
    const auto log = host::readMessageLog(*host->document()->dictionary);
    EXPECT_EQ(log.back().lines,
              (std::vector<std::string>{"Von: 500 Ortspositionen wurden", "0 Orte aus dem Dokument entnommen"}));
}

TEST_F(QuenlorRuntime, OnlyTheFirstCheckAfterStartUpAnswersOne) {
    host::Module& module = *runtime->startedModules().at(0);
    std::vector<ErrorCode> answers;
    for (int i = 0; i < 3; ++i) {
        FileFormatMessage message{};
        answers.push_back(runtime->call(module, kCallerFileFormat, kSelectorCheck, &message.d));
    }
    EXPECT_EQ(answers, (std::vector<ErrorCode>{1, 0, 0}));
}

TEST_F(QuenlorRuntime, TheFilterWithoutDataShowsTheNoticeAndDrawsNothing) {
    const std::size_t art = host->document()->liveArtCount();
    EXPECT_EQ(runtime->runFilter(*filter).code, kNoErr);
    bool noticed = false;
    for (const auto& e : host->transcript().events()) noticed |= e.title == "Daten fehlen" && e.resourceId == 16052;
    EXPECT_TRUE(noticed);
    EXPECT_EQ(host->document()->liveArtCount(), art);
    EXPECT_TRUE(host->document()->dictionary->entries.empty());
}

TEST_F(QuenlorRuntime, CancelKeepsTheParameterBlockWithDefaultsAndTheImportToken) {
    ASSERT_EQ(runtime->placeFile(*format, File("first.vro", quenlortest::kAntonBertaCarla)).code, kNoErr);
    ASSERT_EQ(runtime->placeFile(*format, File("second.vro", quenlortest::kAntonBertaCarla)).code, kNoErr);
    std::string error;
    ASSERT_TRUE(host->dialogs().loadScript(
        R"({"dialogs": [{"dialog": "Diagram Plug-in Dialog", "actions": [{"press": 2}]}]})", error))
        << error;
    EXPECT_EQ(runtime->runFilter(*filter).code, kNoErr);
    ASSERT_NE(filter->parameters, nullptr);
    void* block = nullptr;
    int32_t size = 0;
    ASSERT_EQ(host->memory().handleSize(filter->parameters, &size), kNoErr);
    EXPECT_EQ(size, 308);
    ASSERT_EQ(host->memory().pointer(filter->parameters, &block), kNoErr);
    const auto* p = static_cast<const quenlor::DiagramParameters*>(block);
    EXPECT_EQ(p->locationTable, 2u) << "the second import's serial";
    EXPECT_EQ(p->mapScale, 1.0);
    EXPECT_EQ(p->partsPerDiagram, 4);
    EXPECT_EQ(p->cancelled, 1) << "the run that follows draws nothing";
    // No run completed: no settings recorded in the document.
    for (const auto& [key, entry] : host->document()->dictionary->entries) EXPECT_NE(key.rfind("VRO_", 0), 0u) << key;
}

}  // namespace

// ---- the diagram run through the module's shared object ------------------

// "AI Go" of the diagram filter with a parameter block filled directly (the
// main dialog is not involved).
class DiagramRun : public QuenlorRuntime {
protected:
    ErrorCode Go(const quenlor::DiagramParameters& p) {
        if (!filter->parameters) {
            EXPECT_EQ(host->memory().newHandle(sizeof p, &filter->parameters), kNoErr);
        }
        void* block = nullptr;
        EXPECT_EQ(host->memory().pointer(filter->parameters, &block), kNoErr);
        std::memcpy(block, &p, sizeof p);
        FilterMessage go{};
        go.filter = host::Registry::handle(filter);
        go.parameters = filter->parameters;
        return runtime->call(*runtime->startedModules().at(0), kCallerFilter, kSelectorGo, &go.d);
    }
    static quenlor::DiagramParameters Sectors() {
        quenlor::DiagramParameters p{};
        quenlor::WriteDiagramDefaults(&p);
        p.factor = 0.1;
        return p;
    }
};

TEST_F(DiagramRun, WithoutATableNothingHappens) {
    EXPECT_EQ(Go(Sectors()), kNoErr);
    EXPECT_EQ(host->document()->layerByTitle("VRO diagrams"), nullptr);
    EXPECT_TRUE(host->transcript().events().empty());
}

TEST_F(DiagramRun, DrawsAndLeavesNothingBehind) {
    ASSERT_EQ(runtime->placeFile(*format, File("F.vro", quenlortest::kAntonBertaCarla)).code, kNoErr);
    EXPECT_EQ(Go(Sectors()), kNoErr);
    host::Layer* layer = host->document()->layerByTitle("VRO diagrams");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->root->children.size(), 4u) << "three diagrams and the legend";
    const auto log = host::readMessageLog(*host->document()->dictionary);
    EXPECT_EQ(log.back().title, "VRO: Kreissektoren");
    EXPECT_EQ(log.back().lines, (std::vector<std::string>{"Anzahl Diagramme: 3", "Anzahl Flaechen: 6"}));
    runtime->shutdown();
    testsupport::ExpectNothingLeft(host->counters());
}

TEST_F(DiagramRun, ALockedDiagramLayerShowsTheHostsCodeWhole) {
    ASSERT_EQ(runtime->placeFile(*format, File("F.vro", quenlortest::kAntonBertaCarla)).code, kNoErr);
    host->document()->insertLayer(nullptr, kPlaceAboveAll, "VRO diagrams")->editable = false;
    EXPECT_EQ(Go(Sectors()), kLayerLockedOrHidden);
    const host::TranscriptEvent& box = LastEvent();
    EXPECT_EQ(box.kind, host::TranscriptEvent::Kind::ErrorBox);
    EXPECT_NE(box.text().find("SEGM"), std::string::npos) << box.text();
}

TEST_F(DiagramRun, OverlappingRegionsShowTheNoticeAndChangeNothing) {
    ASSERT_EQ(runtime->placeFile(*format, File("F.vro", quenlortest::kAntonBertaCarla)).code, kNoErr);
    // Two selected squares around every location (data in millimetres at scale 1).
    host::Document& doc = *host->document();
    for (const float grow : {0.0f, 10.0f}) {
        host::Art* square = doc.newArt(kPathArt, kPlaceInsideOnTop, doc.layers.front()->root.get());
        const float k = 2.834645748f;
        for (const auto& [x, y] : {std::pair{500.0f, 100.0f}, {700.0f, 100.0f}, {700.0f, 300.0f}, {500.0f, 300.0f}}) {
            const FloatPoint q{(x + grow) * k, (y + grow) * k};
            square->segments.push_back(PathSegment{q, q, q, 1});
        }
        square->closed = true;
        host::Document::setSelected(square, true);
    }
    quenlor::DiagramParameters p = Sectors();
    p.diagramType = 16;
    p.units = 1000.0;
    p.mapScale = 1000.0;
    EXPECT_EQ(Go(p), kNoErr);
    bool notice = false;
    for (const auto& e : host->transcript().events()) notice |= e.resourceId == 16072;
    EXPECT_TRUE(notice);
    const auto log = host::readMessageLog(*host->document()->dictionary);
    EXPECT_EQ(log.back().title, "VRO:Fehler b. Regionalisieren");
    EXPECT_EQ(log.back().lines, (std::vector<std::string>{"Regionalisierungsflaechen ueberschneiden sich.",
                                                          "3 Orte mehrfach regionalisiert!"}));
    EXPECT_EQ(Exported(), kFirstRows) << "the table as it was";
}
