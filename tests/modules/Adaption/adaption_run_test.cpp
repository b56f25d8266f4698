// Adaption in-process against the host library: counting, paths too short
// to count, far paths, no reference, the block's values, cancelling.
#include "adaption.hpp"

#include "module_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using adaption::AdaptionParameters;
using adaption::RunCounts;

using testsupport::Corner;

AdaptionParameters Block(const char* layer) {
    AdaptionParameters b{};
    adaption::WriteDefaults(&b);
    std::strcpy(b.layerName, layer);
    return b;
}

class AdaptionInProcess : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        auto d = std::make_unique<host::Document>();
        d->layers.front()->title = "Wege";
        d->insertLayer(nullptr, kPlaceAboveAll, "Grenze");
        Open(std::move(d));
    }
    host::Art* Add(const std::string& layer, std::vector<PathSegment> segments, bool closed = false) {
        host::Art* art = doc().appendChild(doc().layerByTitle(layer)->root.get(), kPathArt);
        art->segments = std::move(segments);
        art->closed = closed;
        art->attrs |= kArtSelected;
        return art;
    }
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        for (int k = 0; k < 5; ++k)
            if (const host::DictEntry* e = doc().dictionary->find("PlugInMessage" + std::to_string(k) + "0"))
                lines.push_back(e->string);
        return lines;
    }
    void AddBoundary() {
        std::vector<PathSegment> s;
        for (int i = 0; i <= 10; ++i) s.push_back(Corner(static_cast<float>(i * 10), static_cast<float>(i % 2)));
        Add("Grenze", s);
    }
};

TEST_F(AdaptionInProcess, CountsEveryPathOfTwoSegmentsButTheReference) {
    AddBoundary();
    host::Art* along = Add("Wege", {Corner(25, 10), Corner(25, 0.5f), Corner(75, 0.5f), Corner(75, 10)});
    host::Art* far = Add("Wege", {Corner(300, 300), Corner(320, 310), Corner(330, 300)});
    host::Art* dot = Add("Wege", {Corner(50, 0.2f)});
    const std::vector<PathSegment> farBefore = far->segments;
    RunCounts c;
    ASSERT_EQ(adaption::AdaptSelection(Block("Grenze"), &c), kNoErr);
    EXPECT_TRUE(c.reference);
    EXPECT_EQ(c.paths, 2);  // the far path counts, the one-segment path does not
    EXPECT_EQ(c.written, 1);
    EXPECT_GT(along->segments.size(), 6u);
    ASSERT_EQ(far->segments.size(), farBefore.size());
    for (size_t i = 0; i < farBefore.size(); ++i) EXPECT_EQ(far->segments[i].anchor.x, farBefore[i].anchor.x);
    EXPECT_EQ(dot->segments.size(), 1u);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Adaption to one specified Path");
    EXPECT_EQ(log[1], "Anzahl anzupassende Paths: 2");
    EXPECT_EQ(log[2], "geloeschte Punkte: " + std::to_string(c.deleted));
    // The first written point has no handles; the path is rewritten whole.
    EXPECT_EQ(along->segments[0].anchor.x, 25.0f);
}

TEST_F(AdaptionInProcess, WithoutAReferenceNothingChanges) {
    // A layer name that names no layer with a path, and a reference of one segment.
    Add("Grenze", {Corner(50, 0)});
    host::Art* along = Add("Wege", {Corner(25, 10), Corner(25, 0.5f), Corner(75, 0.5f), Corner(75, 10)});
    for (const char* layer : {"Grenze", "Gewaesser", ""}) {
        doc().dictionary->entries.clear();
        ASSERT_EQ(adaption::AdaptSelection(Block(layer)), kNoErr);
        EXPECT_EQ(along->segments.size(), 4u);
        EXPECT_EQ(Log(), (std::vector<std::string>{"Adaption to one specified Path",
                                                   std::string("Kein Referenzpfad auf Layer: ") + layer}));
    }
}

TEST_F(AdaptionInProcess, NothingSelectedOrCancelledChangesNothing) {
    EXPECT_EQ(adaption::AdaptSelection(Block("Grenze")), kSelectionInvalid);
    AddBoundary();
    host::Art* along = Add("Wege", {Corner(25, 10), Corner(25, 0.5f), Corner(75, 0.5f), Corner(75, 10)});
    host.user().cancelAfter = 2;
    EXPECT_EQ(adaption::AdaptSelection(Block("Grenze")), kCancelled);
    EXPECT_EQ(along->segments.size(), 4u);
    EXPECT_TRUE(Log().empty());
}

TEST(SanitisedForRun, ClampsTheDistanceAndCutsTheLayerName) {
    AdaptionParameters b{};
    b.distance = 1000;
    std::memset(b.layerName, 'G', sizeof b.layerName);
    adaption::RunParameters p = adaption::SanitisedForRun(b);
    EXPECT_EQ(p.distance, adaption::kMaxDistance);
    EXPECT_EQ(std::string(p.layerName), std::string(100, 'G'));
    b.distance = -1;
    EXPECT_EQ(adaption::SanitisedForRun(b).distance, adaption::kMinDistance);
    b.distance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(adaption::SanitisedForRun(b).distance, adaption::kDefaultDistance);
}

}  // namespace
