// Point Cluster end to end: the module loaded from its shared object by
// plughost on a fixture map, the exact message-log entry, and the outlines
// read back from the saved map.
#include "support.hpp"

#include <host/model/document.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFixture = std::string(FIXTURE_DIR) + "/cluster_map.svg";

std::string Script(const std::string& more) {
    return R"({"dialogs":[{"dialog":"Hadrum Plug-in Dialog","actions":[{"pick":8,"text":"Flächen"},)" + more +
           R"({"press":1}]}]})";
}

std::vector<const host::Art*> Children(const host::Document& doc, const char* layer) {
    std::vector<const host::Art*> art;
    for (const auto& a : doc.layerByTitle(layer)->root->children) art.push_back(a.get());
    return art;
}

const host::Art* Named(const host::Document& doc, const std::string& name) {
    const host::Art* found = nullptr;
    doc.walk([&](host::Art* a) {
        if (!found && a->name == name) found = a;
    });
    return found;
}

TEST(HadrumPlughost, OutlinesAroundTheHousesOfTheFixtureMap) {
    struct Case {
        const char* name;
        std::string actions;
        const char* entry;
        std::size_t outlines;
    };
    const Case cases[] = {
        {"points, at least two", "", "Anzahl erzeugter Paths: 2", 2},
        {"points, every house", R"({"set":9,"value":"1"},)", "Anzahl erzeugter Paths: 3", 3},
        {"building outlines, at least three", R"({"pick":10,"position":1},{"set":9,"value":"3"},)",
         "Anzahl erzeugter Paths: 1", 1},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const testsupport::FilterRun run =
            testsupport::runFilter(dir, "Point Cluster", kFixture, testsupport::pluginsDir(), Script(c.actions));
        ASSERT_EQ(run.process.status, 0) << c.name << run.process.out << run.process.err;
        EXPECT_NE(run.process.out.find(std::string("[message log] Hadrum\n    ") + c.entry + "\n"), std::string::npos)
            << c.name << run.process.out;
        ASSERT_TRUE(run.result);
        const host::Document& doc = *run.result;
        const auto outlines = Children(doc, "Flächen");
        ASSERT_EQ(outlines.size(), c.outlines) << c.name;
        for (const host::Art* o : outlines) {
            EXPECT_TRUE(o->closed);
            EXPECT_TRUE(o->attrs & kArtSelected);
            EXPECT_GE(o->segments.size(), 3u);
        }
        // The houses are deselected, the road is not and keeps its shape.
        EXPECT_FALSE(Named(doc, "Dorf 1")->attrs & kArtSelected);
        const host::Art* road = Named(doc, "Strasse");
        EXPECT_TRUE(road->attrs & kArtSelected);
        ASSERT_EQ(road->segments.size(), 2u);
        EXPECT_EQ(road->segments[1].anchor.x, 260);
    }
}

}  // namespace
