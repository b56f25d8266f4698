// Area Calculation end to end: the module loaded from its shared object by
// plughost on a fixture map, the transcript's message-log entry, and the
// labels read back from the saved map; and the same run in-process through
// the host's runtime, which counts what the module leaves behind.
#include "exact_area.hpp"
#include "support.hpp"
#include "wendrik.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace wendrik::testing;

namespace {

// plughost with the arguments (and the build's plug-ins folder, except for
// "log"); standard error in the same text.
testsupport::ProcessResult RunPlughost(std::vector<std::string> args) {
    if (args.front() != "log") args.insert(args.end(), {"--plugins", testsupport::pluginsDir()});
    return testsupport::runPlughost(args, {.mergeStderr = true});
}

// The filter run with more arguments.
testsupport::ProcessResult RunFilter(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"run", "--filter", "Area Calculation (incl. Bezier)"};
    args.insert(args.end(), more.begin(), more.end());
    return RunPlughost(args);
}

// A path in a folder of the test program's own, removed when it ends.
fs::path TempFile(const std::string& name) {
    static const testsupport::TempDir dir;
    return dir.file(name);
}

const std::string kFixture = std::string(FIXTURE_DIR) + "/areas.svg";

// What plughost prints for the fixture's entry: six closed paths (the square,
// two members of each compound, the circle), two compound paths.
const std::string kLogEntry =
    "[message log] Area Calculation\n"
    "    Anzahl berechneter Flaechen: 6\n"
    "    davon zusammengesetzte Flächen: 2\n";

host::Art* Named(const host::Document& doc, const std::string& name) {
    host::Art* found = nullptr;
    doc.walk([&](host::Art* a) {
        if (!found && a->name == name) found = a;
    });
    return found;
}

struct Label {
    std::string text;
    FloatPoint anchor;
};

std::vector<Label> LabelsOf(const host::Document& doc) {
    std::vector<Label> labels;
    const host::Layer* layer = doc.layerByTitle(wendrik::kCalculatedAreasLayer);
    if (!layer) return labels;
    for (const auto& art : layer->root->children)
        if (art->type == kTextFrameArt && art->text) labels.push_back({art->text->contents, art->text->anchor});
    return labels;
}

// The fixture's measured objects: how each member goes into its label.
struct Expected {
    const char* name;
    std::vector<int> signs;  // per member path (one entry for a path)
};

TEST(AreaCalculationRun, LogsTheCountsAndLabelsEveryAreaWithinItsBound) {
    const fs::path out = TempFile("areas.svg");
    const testsupport::ProcessResult run = RunFilter({"--in", kFixture, "--out", out.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "changed: 4 created, 0 deleted, 0 changed; selection 9 \u2192 9; 1 layer created; log +1 entry\n" +
                           std::string(kLogEntry));

    std::string error;
    auto doc = host::readSvgFile(out.string(), error);
    ASSERT_TRUE(doc) << error;
    ASSERT_FALSE(doc->layers.empty());
    EXPECT_EQ(doc->layers.front()->title, wendrik::kCalculatedAreasLayer);
    EXPECT_EQ(doc->currentLayer, doc->layers.front().get());
    const std::vector<Label> labels = LabelsOf(*doc);
    EXPECT_EQ(labels.size(), 4u);

    const Expected expected[] = {{"square", {1}}, {"ring", {1, -1}}, {"two-squares", {1, 1}}, {"circle", {1}}};
    for (const Expected& e : expected) {
        const host::Art* art = Named(*doc, e.name);
        ASSERT_NE(art, nullptr) << e.name;
        double exact = 0, bound = 0.01;  // the label's rounding
        std::vector<const host::Art*> members;
        if (art->type == kCompoundPathArt)
            for (const auto& m : art->children) members.push_back(m.get());
        else
            members.push_back(art);
        ASSERT_EQ(members.size(), e.signs.size()) << e.name;
        const host::Art* largest = members.front();
        double largestArea = 0;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::vector<PathSegment> outline = Closed(members[m]->segments);
            const double area = ExactArea(outline);
            exact += e.signs[m] * area;
            bound += MeasurementBound(outline);
            if (area > largestArea) {
                largestArea = area;
                largest = members[m];
            }
        }
        // The label at the centre of the largest member's box.
        FloatRect box{};
        doc->bounds(largest, box);
        const Label* label = nullptr;
        for (const Label& l : labels)
            if (std::fabs(l.anchor.x - (box.left + box.right) / 2) < 0.01f &&
                std::fabs(l.anchor.y - (box.top + box.bottom) / 2) < 0.01f)
                label = &l;
        ASSERT_NE(label, nullptr) << e.name;
        EXPECT_NEAR(std::strtod(label->text.c_str(), nullptr), exact, bound) << e.name << ": " << label->text;
    }
    fs::remove(out);
}

TEST(AreaCalculationRun, ASecondRunAddsLabelsToTheSameLayerAndASecondEntry) {
    const fs::path first = TempFile("first.svg"), second = TempFile("second.svg");
    ASSERT_EQ(RunFilter({"--in", kFixture, "--out", first.string()}).status, 0);
    const testsupport::ProcessResult run = RunFilter({"--in", first.string(), "--out", second.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "changed: 4 created, 0 deleted, 0 changed; selection 9 \u2192 9; log +1 entry\n" +
                           std::string(kLogEntry));

    const testsupport::ProcessResult log = RunPlughost({"log", second.string()});
    EXPECT_EQ(log.out,
              "#0 Area Calculation\n"
              "    Anzahl berechneter Flaechen: 6\n"
              "    davon zusammengesetzte Flächen: 2\n"
              "#1 Area Calculation\n"
              "    Anzahl berechneter Flaechen: 6\n"
              "    davon zusammengesetzte Flächen: 2\n");
    std::string error;
    auto doc = host::readSvgFile(second.string(), error);
    ASSERT_TRUE(doc) << error;
    int layers = 0;
    for (const auto& l : doc->layers) layers += l->title == wendrik::kCalculatedAreasLayer;
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(LabelsOf(*doc).size(), 8u);
    fs::remove(first);
    fs::remove(second);
}

TEST(AreaCalculationRun, NothingSelectedAnswersZeroShowsNothingAndLeavesTheLayer) {
    // The operation ends with '!sel', which the filter does not pass on: no
    // error box, no entry; the layer was made before the selection was read.
    const fs::path out = TempFile("none.svg");
    const testsupport::ProcessResult run = RunFilter({"--in", kFixture, "--out", out.string(), "--select", "none"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "changed: 0 created, 0 deleted, 0 changed; selection 0 \u2192 0; 1 layer created\n")
        << "only the change summary, which shows the empty layer made";
    std::string error;
    auto doc = host::readSvgFile(out.string(), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->layers.front()->title, wendrik::kCalculatedAreasLayer);
    EXPECT_TRUE(LabelsOf(*doc).empty());
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);
    fs::remove(out);
}

// A file whose only selection mark is on a locked square (and on a square of
// a hidden layer): the host reads it with nothing selected, so the filter
// measures nothing, labels nothing and logs nothing, and says so.
TEST(AreaCalculationRun, AMarkOnLockedOrHiddenArtSelectsNothing) {
    const fs::path in = TempFile("locked.svg");
    testsupport::writeFile(in.string(), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
    xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd">
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <path data-name="gesperrt" sodipodi:insensitive="true" data-selected="true" d="M10,10 L60,10 L60,60 L10,60 Z"/>
    <path data-name="frei" d="M100,10 L150,10 L150,60 L100,60 Z"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Verborgen" style="display:none">
    <path data-name="verborgen" data-selected="true" d="M10,100 L60,100 L60,150 L10,150 Z"/>
  </g>
</svg>)");
    const fs::path out = TempFile("locked-out.svg");
    const testsupport::ProcessResult run = RunFilter({"--in", in.string(), "--out", out.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    // Nothing is selected: no labels, no entry, only the empty label layer.
    EXPECT_EQ(run.out, "changed: 0 created, 0 deleted, 0 changed; selection 0 \u2192 0; 1 layer created\n");
    std::string error;
    auto doc = host::readSvgFile(out.string(), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_TRUE(LabelsOf(*doc).empty());
    EXPECT_EQ(doc->dictionary->find("ActuellMessages"), nullptr);
}

// The module's shared object alone in a plug-ins folder of its own.
class InProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempFile("plugins");
        fs::create_directories(dir_);
        fs::copy_file(WENDRIK_SO, dir_ / "Wendrik.so", fs::copy_options::overwrite_existing);
        host_ = std::make_unique<host::Host>(host::HostOptions{dir_.string(), ""});
    }
    void TearDown() override {
        runtime_.reset();
        host_.reset();
        fs::remove_all(dir_);
    }

    void Start(const std::string& selection) {
        std::string error;
        auto doc = host::readSvgFile(kFixture, error);
        ASSERT_TRUE(doc) << error;
        if (!selection.empty()) {
            ASSERT_TRUE(host::applySelection(*doc, {selection}, error)) << error;
        }
        host_->setDocument(std::move(doc));
        runtime_ = std::make_unique<host::Runtime>(*host_);
        ASSERT_TRUE(runtime_->startup().empty());
    }

    host::RunResult Run() {
        std::string error;
        host::FilterRecord* filter = runtime_->findFilter("Area Calculation (incl. Bezier)", error);
        EXPECT_NE(filter, nullptr) << error;
        return filter ? runtime_->runFilter(*filter) : host::RunResult{kNotFound, error};
    }

    void ExpectNothingLeft() {
        const host::Counters& c = host_->counters();
        EXPECT_EQ(c.liveHandles, 0);
        EXPECT_EQ(c.liveArtSets, 0);
        EXPECT_EQ(c.dictionaryRefs, 0);
        EXPECT_EQ(c.suiteAcquisitions, 0);
        EXPECT_EQ(c.textRanges, 0);
    }

    fs::path dir_;
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::Runtime> runtime_;
};

TEST_F(InProcess, ARunGivesBackEverySetHandleAndSuite) {
    Start("");
    const host::RunResult result = Run();
    EXPECT_EQ(result.code, kNoErr) << result.problem;
    ExpectNothingLeft();
    EXPECT_EQ(LabelsOf(*host_->document()).size(), 4u);
    runtime_->shutdown();
    EXPECT_EQ(host_->counters().liveBlocks, 0);
}

TEST_F(InProcess, AFailedRunGivesBackEverythingToo) {
    // Only open paths are selected: the run logs zeroes; with a locked label
    // layer it ends at the first label.
    Start("name:open");
    EXPECT_EQ(Run().code, kNoErr);
    ExpectNothingLeft();
    host::Layer* labels = host_->document()->layerByTitle(wendrik::kCalculatedAreasLayer);
    ASSERT_NE(labels, nullptr);
    labels->editable = false;
    std::string error;
    ASSERT_TRUE(host::applySelection(*host_->document(), {"name:square"}, error)) << error;
    EXPECT_EQ(Run().code, kNoErr);  // the filter answers 0 whatever the operation returned
    ExpectNothingLeft();
    EXPECT_TRUE(LabelsOf(*host_->document()).empty());
}

}  // namespace

// A vector library ends every closed path with a lone moveto ("Z M x y"),
// which draws nothing: a triangle so written is one area, not a compound
// one, and a ring with a hole so written is a compound area of two. Both
// elements, which the filter only measures, come back as read.
TEST(AreaCalculationRun, AMoveAtTheEndOfPathDataIsNoMember) {
    const std::string triangle =
        R"(<path data-selected="true" style="fill:rgb(100%,0%,0%);stroke:none;" d="M 10 10 L 60 10 L 35 50 Z M 10 10 "/>)";
    const std::string ring =
        R"(<path data-selected="true" style="fill-rule:evenodd;fill:rgb(0%,50%,100%);stroke:none;" )"
        R"(d="M 80 10 L 180 10 L 180 90 L 80 90 Z M 100 30 L 100 70 L 160 70 L 160 30 Z M 100 30 "/>)";
    const fs::path in = TempFile("library.svg"), out = TempFile("library-out.svg");
    testsupport::writeFile(in.string(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200pt\" height=\"100pt\" "
                                        "viewBox=\"0 0 200 100\">\n<g id=\"surface1\">\n" +
                                            triangle + "\n" + ring + "\n</g>\n</svg>\n");
    const testsupport::ProcessResult run = RunFilter({"--in", in.string(), "--out", out.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[message log] Area Calculation\n"
                           "    Anzahl berechneter Flaechen: 3\n"
                           "    davon zusammengesetzte Flächen: 1\n"),
              std::string::npos)
        << run.out;
    const std::string saved = testsupport::readFile(out.string());
    EXPECT_NE(saved.find(triangle), std::string::npos) << saved;
    EXPECT_NE(saved.find(ring), std::string::npos) << saved;
    std::string error;
    auto doc = host::readSvgFile(out.string(), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(LabelsOf(*doc).size(), 2u);
    fs::remove(in);
    fs::remove(out);
}
