// Taviro end to end: the module loaded from its shared object, the rename
// table placed through the file format and "Change Names" run in the same
// host run, by plughost as a subprocess and by the host runtime in-process
// (a table kept across unload and reload, a failed placement that keeps
// the table, shutdown without leaks).
#include "counters.hpp"
#include "plugin_runtime.hpp"
#include "support.hpp"
#include "taviro.hpp"
#include "tests/support/text.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "Tab separated Excel ASCII text file";
const std::string kFixture = FIXTURE_DIR "/change_names.svg";
const std::string kTable = FIXTURE_DIR "/rename_table.txt";

using testsupport::TempDir;
using Outcome = testsupport::ProcessResult;

// plughost with the module's own folder and no preferences.
Outcome Plughost(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", fs::path(TAVIRO_SO).parent_path().string(), "--no-preferences"});
    return testsupport::runPlughost(args);
}

using testsupport::contains;

// Name -> selected, for every art of the document.
std::map<std::string, bool> Objects(const host::Document& doc) {
    std::map<std::string, bool> objects;
    doc.walk([&](host::Art* a) { objects[a->name] = (a->attrs & kArtSelected) != 0; });
    return objects;
}

std::unique_ptr<host::Document> ReadSvg(const std::string& path) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

const char* const kLogWithTable =
    "[message log] Change Names\n    Gespeicherte Objektnamen 4\n    Ausgetauschte Objektnamen 9\n";
const char* const kLogWithoutTable =
    "[message log] Change Names\n    Gespeicherte Objektnamen 0\n    Ausgetauschte Objektnamen 0\n";

// ---- plughost ---------------------------------------------------------------------

TEST(TaviroPlughost, PlacesTheTableThenRenamesInOneRun) {
    TempDir dir;
    const std::string out = dir.file("out.svg");
    const std::string script = dir.file("script.json");
    // The check boxes change nothing: layers are never renamed.
    std::ofstream(script) << R"({"dialogs":[{"dialog":"Ebbrin Plug-in Dialog","actions":)"
                             R"([{"check":6,"on":true},{"check":7,"on":true},{"press":1}]}]})";
    const Outcome run = Plughost({"run", "--filter", "Change Names", "--in", kFixture, "--out", out, "--place",
                              std::string(kFormat) + "=" + kTable, "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, kLogWithTable)) << run.out;

    auto doc = ReadSvg(out);
    ASSERT_TRUE(doc);
    const auto objects = Objects(*doc);
    EXPECT_FALSE(objects.at("W. 12"));
    EXPECT_FALSE(objects.at("Str. am Weg"));
    EXPECT_TRUE(objects.at("Waldweg"));
    EXPECT_FALSE(objects.at("Łódź Str."));
    EXPECT_FALSE(objects.at("Preis €"));
    EXPECT_EQ(objects.count("Weg 12"), 0u);
    std::vector<std::string> titles;
    for (const auto& layer : doc->layers) titles.push_back(layer->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Weg", "VRO_SYMBOL_REFERENCES"}));
    const auto log = host::readMessageLog(*doc->dictionary);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lines, (std::vector<std::string>{"Gespeicherte Objektnamen 4", "Ausgetauschte Objektnamen 9"}));
}

TEST(TaviroPlughost, WithoutAPlacedTableNothingIsRenamed) {
    // A table placed by an earlier plughost run is gone: each run is a new start of the host.
    TempDir dir;
    const Outcome placed = Plughost({"place", "--format", kFormat, "--file", kTable, "--in", kFixture, "--out",
                                 dir.file("placed.svg")});
    ASSERT_EQ(placed.status, 0) << placed.err;
    EXPECT_EQ(Objects(*ReadSvg(dir.file("placed.svg"))), Objects(*ReadSvg(kFixture)))
        << "placing the table adds nothing to the document";

    const Outcome run = Plughost({"run", "--filter", "Change Names", "--in", dir.file("placed.svg"), "--out",
                              dir.file("out.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, kLogWithoutTable)) << run.out;
    EXPECT_EQ(Objects(*ReadSvg(dir.file("out.svg"))), Objects(*ReadSvg(kFixture)));
}

TEST(TaviroPlughost, FailuresAreReported) {
    TempDir dir;
    // A file beyond the limit (sparse, so it costs no disk): the host names
    // the file and the cause before anything runs (a usage error); no filter
    // run, no output.
    const std::string huge = dir.file("huge.txt");
    std::ofstream(huge) << "a\tb\n";
    fs::resize_file(huge, taviro::kMaxRenameTableBytes + 1);
    const Outcome tooLarge = Plughost({"run", "--filter", "Change Names", "--in", kFixture, "--out",
                                       dir.file("out.svg"), "--place", std::string(kFormat) + "=" + huge});
    EXPECT_EQ(tooLarge.status, 64);
    EXPECT_TRUE(contains(tooLarge.err, "cannot read " + huge + ": larger than 256 MB")) << tooLarge.err;
    EXPECT_FALSE(contains(tooLarge.out, "[error box]")) << tooLarge.out;
    EXPECT_FALSE(contains(tooLarge.out, "Change Names")) << tooLarge.out;
    EXPECT_FALSE(fs::exists(dir.file("out.svg")));

    // A folder is no file: the host says so before the module sees it.
    const Outcome folder = Plughost({"run", "--filter", "Change Names", "--in", kFixture, "--out", dir.file("out.svg"),
                                     "--place", std::string(kFormat) + "=" + dir.path()});
    EXPECT_EQ(folder.status, 64);
    EXPECT_TRUE(contains(folder.err, "cannot read " + dir.path() + ": a directory, not a file")) << folder.err;
    EXPECT_FALSE(contains(folder.out, "Change Names")) << folder.out;
    EXPECT_FALSE(fs::exists(dir.file("out.svg")));

    // No selected path: the error box resource with its own texts instead of
    // the dialog, and the filter cancelled.
    const Outcome none = Plughost({"run", "--filter", "Change Names", "--in", kFixture, "--out", dir.file("out.svg"),
                                   "--select", "none", "--place", std::string(kFormat) + "=" + kTable});
    EXPECT_EQ(none.status, 2) << none.err;
    EXPECT_TRUE(contains(none.out, "[error box] Error Dialog -> 1\n    2: Message\n    3: Code\n")) << none.out;
    EXPECT_FALSE(contains(none.out, "Ebbrin Plug-in Dialog")) << none.out;
    EXPECT_FALSE(contains(none.out, "[message log]")) << none.out;
}

// A rename table saved as a spreadsheet's "Unicode text" (UTF-16, with its
// byte-order mark or without) is refused with its cause, in a run and in a
// batch; one saved as UTF-8 with a byte-order mark reads its first rule.
TEST(TaviroPlughost, ATableInUtf16IsRefusedAndAByteOrderMarkIsNoPartOfTheFirstRule) {
    const std::string rules = "Strasse\tStr.\r\nWeg\tW.\r\n";
    std::string withMark = "\xFF\xFE", bare;
    for (char c : rules) {
        withMark += std::string{c, '\0'};
        bare += std::string{c, '\0'};
    }
    const std::string entry = "[message log] Read Rename Table Error\n"
                              "    Die Umbenennungstabelle wurde nicht gelesen:\n"
                              "    No ANSI/ASCII, it's UNICODE or any UTF Format\n";
    for (const std::string& utf16 : {withMark, bare}) {
        TempDir dir;
        const std::string table = dir.file("table.txt");
        testsupport::writeFile(table, utf16);
        const Outcome run = Plughost({"run", "--filter", "Change Names", "--in", kFixture, "--out", dir.file("out.svg"),
                                      "--place", std::string(kFormat) + "=" + table});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(contains(run.out, entry)) << run.out;
        EXPECT_FALSE(contains(run.out, "Gespeicherte Objektnamen")) << run.out;
        EXPECT_FALSE(fs::exists(dir.file("out.svg")));

        fs::copy_file(kFixture, dir.file("map.svg"));
        testsupport::writeFile(dir.file("steps.json"), std::string(R"({"steps": [
            {"open": "map.svg"},
            {"place": {"format": ")") + kFormat + R"(", "file": "table.txt"}},
            {"filter": "Change Names"},
            {"save": "out.svg"}]})");
        const Outcome batch = Plughost({"batch", dir.file("steps.json")});
        EXPECT_NE(batch.status, 0) << batch.out << batch.err;
        EXPECT_TRUE(contains(batch.out, "[2]     No ANSI/ASCII, it's UNICODE or any UTF Format\n")) << batch.out;
        EXPECT_FALSE(contains(batch.out, "Gespeicherte Objektnamen")) << batch.out;
        EXPECT_FALSE(fs::exists(dir.file("out.svg")));
    }

    TempDir dir;
    const std::string table = dir.file("table.txt");
    testsupport::writeFile(table, "\xEF\xBB\xBF" + rules);
    const Outcome run = Plughost({"run", "--filter", "Change Names", "--in", kFixture, "--out", dir.file("out.svg"),
                                  "--place", std::string(kFormat) + "=" + table});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "    Gespeicherte Objektnamen 2\n")) << run.out;
    const auto objects = Objects(*ReadSvg(dir.file("out.svg")));
    EXPECT_EQ(objects.count("Str. am Weg"), 1u) << "the first rule renames";
    EXPECT_EQ(objects.count("Strasse am W."), 0u);
}

TEST(TaviroPlughost, TheExampleTableOnTheExampleMap) {
    TempDir dir;
    const Outcome run = Plughost({"run", "--filter", "Change Names", "--in", EXAMPLES_DIR "/map.svg", "--out",
                              dir.file("out.svg"), "--select", "all", "--place",
                              std::string(kFormat) + "=" + EXAMPLES_DIR "/rename-table.txt"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Five rules; the lake, the ditch, the brook and two municipalities, each as area and as place.
    EXPECT_TRUE(contains(run.out, "[message log] Change Names\n    Gespeicherte Objektnamen 5\n"
                                  "    Ausgetauschte Objektnamen 7\n"))
        << run.out;
    const auto objects = Objects(*ReadSvg(dir.file("out.svg")));
    for (const char* renamed : {"Mühlensee", "Mühlengraben", "Erlbach", "Seewald", "Tannenfeld"})
        EXPECT_EQ(objects.count(renamed), 1u) << renamed;
    for (const char* old : {"Mühlsee", "Mühlgraben", "Erlenbach", "Seewalde", "Tannfeld"})
        EXPECT_EQ(objects.count(old), 0u) << old;
}

// ---- the runtime in-process -------------------------------------------------------

class TaviroRuntime : public testsupport::OneModuleRuntimeTest {
protected:
    void SetUp() override {
        Start(TAVIRO_SO, "Taviro.so", "Change Names");
        if (HasFatalFailure()) return;
        std::string error;
        format_ = runtime_->findFileFormat(kFormat, error);
        ASSERT_TRUE(format_) << error;
    }

    // The filter on a fresh copy of the fixture; the renamed count it logged.
    std::string RunOnFreshMap() {
        host_->setDocument(ReadSvg(kFixture));
        EXPECT_EQ(runtime_->runFilter(*filter_).code, kNoErr);
        const auto log = host::readMessageLog(*host_->document()->dictionary);
        return log.empty() ? std::string("no log") : log.back().lines.back();
    }

    host::FileFormatRecord* format_ = nullptr;
};

TEST_F(TaviroRuntime, TheTableStaysUntilAReadableOneReplacesItAndIsFreedAtShutdown) {
    EXPECT_EQ(RunOnFreshMap(), "Ausgetauschte Objektnamen 0");

    ASSERT_EQ(runtime_->placeFile(*format_, kTable).code, kNoErr);
    EXPECT_EQ(RunOnFreshMap(), "Ausgetauschte Objektnamen 9");

    // A folder is no file: the host refuses it, and the table stays.
    const host::RunResult failed = runtime_->placeFile(*format_, plugins_.path());
    EXPECT_EQ(failed.code, kFileError);
    EXPECT_TRUE(failed.refusedByHost());
    EXPECT_EQ(RunOnFreshMap(), "Ausgetauschte Objektnamen 9");

    // The table lives in the module's globals, which survive an unload.
    host::Module& module = *runtime_->startedModules().at(0);
    ASSERT_EQ(runtime_->unloadModule(module).code, kNoErr);
    EXPECT_EQ(RunOnFreshMap(), "Ausgetauschte Objektnamen 9");

    // A second table replaces the first.
    const std::string second = plugins_.file("second.txt");
    std::ofstream(second, std::ios::binary) << "Waldweg\tWaldw.\n";
    ASSERT_EQ(runtime_->placeFile(*format_, second).code, kNoErr);
    EXPECT_EQ(RunOnFreshMap(), "Ausgetauschte Objektnamen 1");

    runtime_->shutdown();
    testsupport::ExpectNothingLeft(host_->counters());
}

TEST_F(TaviroRuntime, TheCheckBoxesAreKeptWithTheFilter) {
    RunOnFreshMap();  // no script: OK on the defaults
    std::string error;
    ASSERT_TRUE(host_->dialogs().loadScript(
        R"({"dialogs":[{"dialog":"Ebbrin Plug-in Dialog","actions":[{"check":6,"on":false},{"check":7,"on":true},)"
        R"({"press":1}]}]})",
        error))
        << error;
    RunOnFreshMap();
    RunOnFreshMap();  // no script: OK on what the dialog starts with
    std::vector<const host::TranscriptEvent*> dialogs;
    for (const auto& e : host_->transcript().events())
        if (e.kind == host::TranscriptEvent::Kind::Dialog && e.title == "Ebbrin Plug-in Dialog") dialogs.push_back(&e);
    ASSERT_EQ(dialogs.size(), 3u);
    ASSERT_TRUE(dialogs[0]->field("6") && dialogs[0]->field("7") && dialogs[2]->field("6") && dialogs[2]->field("7"));
    EXPECT_EQ(*dialogs[0]->field("6"), "[x] Namen von Layers");
    EXPECT_EQ(*dialogs[0]->field("7"), "[ ] Namen von selektierten Objekten");
    EXPECT_EQ(*dialogs[2]->field("6"), "[ ] Namen von Layers");
    EXPECT_EQ(*dialogs[2]->field("7"), "[x] Namen von selektierten Objekten");
}

TEST_F(TaviroRuntime, AHostErrorEndsTheRunAndReachesTheHostWhole) {
    ASSERT_EQ(runtime_->placeFile(*format_, kTable).code, kNoErr);
    host_->setDocument(ReadSvg(kFixture));
    host_->document()->walk([](host::Art* a) {
        if (a->name == "Strasse am Weg") a->attrs |= kArtLocked;  // selected, matched, cannot be renamed
    });
    EXPECT_EQ(runtime_->runFilter(*filter_).code, kLayerLockedOrHidden);  // 'SEGM', not its low 16 bits
    const host::TranscriptEvent& box = host_->transcript().events().back();
    EXPECT_EQ(box.kind, host::TranscriptEvent::Kind::ErrorBox) << box.text();
    EXPECT_TRUE(contains(box.text(), "SEGM")) << box.text();
    EXPECT_TRUE(host::readMessageLog(*host_->document()->dictionary).empty());
}

}  // namespace
