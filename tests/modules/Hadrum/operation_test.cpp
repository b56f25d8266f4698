// The operation in-process against the host library: what it writes where,
// what it leaves alone, the checks that leave the document unchanged, the
// cancel between stages, the message-log entry, and that every art set and
// handle is given back.
#include "cluster_support.hpp"
#include "hadrum.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>
#include <messagelog/message_log.hpp>
#include <module_fixture.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace hadrum;

const char* const kMap =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
    R"(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="400" height="300">)"
    R"(<g inkscape:groupmode="layer" inkscape:label="Cluster">)"
    R"(<path data-name="Alt" d="M 300 20 L 320 20"/>)"
    R"(</g>)"
    R"(<g inkscape:groupmode="layer" inkscape:label="Orte">)"
    R"(<circle data-name="A1" data-selected="true" cx="50" cy="250" r="1"/>)"
    R"(<circle data-name="A2" data-selected="true" cx="53" cy="250" r="1"/>)"
    R"(<circle data-name="A3" data-selected="true" cx="50" cy="247" r="1"/>)"
    R"(<circle data-name="B" data-selected="true" cx="150" cy="250" r="1"/>)"
    R"(<path data-name="Strasse" data-selected="true" d="M 20 200 L 200 200"/>)"
    R"(<circle data-name="Einzeln" cx="300" cy="100" r="1"/>)"
    R"(</g>)"
    R"(<g inkscape:groupmode="layer" inkscape:label="Gesperrt" sodipodi:insensitive="true"></g>)"
    R"(<g inkscape:groupmode="layer" inkscape:label="Versteckt" style="display:none"></g>)"
    R"(</svg>)";

class Operation : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    void SetUp() override {
        Open(kMap);
        WriteDefaults(&parameters);
        SetLayer("Cluster");
    }
    void SetLayer(const char* title) {
        std::memset(parameters.outputLayerTitle, 0, sizeof parameters.outputLayerTitle);
        std::strncpy(parameters.outputLayerTitle, title, sizeof parameters.outputLayerTitle - 1);
    }
    host::Art* Named(const std::string& name) {
        host::Art* found = nullptr;
        doc().walk([&](host::Art* a) {
            if (!found && a->name == name) found = a;
        });
        return found;
    }
    std::vector<host::Art*> Made() {
        std::vector<host::Art*> made;
        for (const auto& art : doc().layerByTitle("Cluster")->root->children)
            if (art->name != "Alt") made.push_back(art.get());
        return made;
    }
    int32_t LogEntries() {
        const host::DictEntry* last = doc().dictionary->find("ActuellMessages");
        return last ? last->integer + 1 : 0;
    }
    std::string Log(const char* key) {
        const host::DictEntry* e = doc().dictionary->find(key);
        return e ? e->string : "";
    }

    ClusterParameters parameters{};
};

bool Selected(const host::Art* art) { return (art->attrs & kArtSelected) != 0; }

TEST_F(Operation, OutlinesGoToTheChosenLayerAndTheUsersArtStays) {
    const std::vector<PathSegment> street = Named("Strasse")->segments;
    RunSummary summary;
    ASSERT_EQ(RunPointCluster(parameters, &summary), kNoErr);
    EXPECT_EQ(summary.objects, 4);

    // The pair A and the single B: with a minimum of 2 only A's outline.
    const std::vector<host::Art*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(summary.outlines, 1);
    const host::Art* outline = made[0];
    EXPECT_TRUE(outline->closed);
    EXPECT_TRUE(Selected(outline));
    EXPECT_GE(outline->segments.size(), 3u);
    EXPECT_EQ(outline->style->fillPaint, 0);
    EXPECT_EQ(outline->style->strokePaint, 1);
    EXPECT_FLOAT_EQ(outline->style->stroke.width, 0.08f);
    EXPECT_EQ(outline->style->stroke.color.kind, kProcessColor);
    EXPECT_EQ(outline->style->stroke.color.cmyk.black, 1.0f);
    for (const PathSegment& s : outline->segments) {  // around A, in host coordinates (y up)
        EXPECT_NEAR(s.anchor.x, 51, 6);
        EXPECT_NEAR(s.anchor.y, 51.5, 6);
    }
    // Below the layer's own art, which stays.
    EXPECT_EQ(doc().layerByTitle("Cluster")->root->children.front()->name, "Alt");
    EXPECT_EQ(doc().currentLayer, doc().layerByTitle("Cluster"));

    // The closed objects used are deselected; the open path stays selected
    // and unchanged; unselected art is untouched.
    for (const char* name : {"A1", "A2", "A3", "B"}) EXPECT_FALSE(Selected(Named(name))) << name;
    EXPECT_TRUE(Selected(Named("Strasse")));
    ASSERT_EQ(Named("Strasse")->segments.size(), street.size());
    for (std::size_t k = 0; k < street.size(); ++k) {
        EXPECT_EQ(Named("Strasse")->segments[k].anchor.x, street[k].anchor.x);
        EXPECT_EQ(Named("Strasse")->segments[k].anchor.y, street[k].anchor.y);
    }
    EXPECT_FALSE(Selected(Named("Einzeln")));
    EXPECT_FALSE(Selected(Named("Alt")));

    const int32_t last = LogEntries() - 1;
    EXPECT_EQ(Log(("PlugInMessage0" + std::to_string(last)).c_str()), "Hadrum");
    EXPECT_EQ(Log(("PlugInMessageN" + std::to_string(last)).c_str()), "1");
    EXPECT_EQ(Log(("PlugInMessage1" + std::to_string(last)).c_str()), "Anzahl erzeugter Paths: 1");
}

TEST_F(Operation, EveryClusterStaysWithAMinimumOfOne) {
    parameters.minPoints = 1;
    RunSummary summary;
    ASSERT_EQ(RunPointCluster(parameters, &summary), kNoErr);
    EXPECT_EQ(Made().size(), 2u);
    EXPECT_EQ(summary.outlines, 2);
}

TEST_F(Operation, ChecksBeforeAnyChangeLeaveTheDocumentAsItWas) {
    struct Case {
        const char* name;
        void (*prepare)(ClusterParameters&, host::Document&);
        ErrorCode result;
    };
    const Case cases[] = {
        {"no such layer", [](ClusterParameters& p, host::Document&) { std::strcpy(p.outputLayerTitle, "Fehlt"); },
         kNotFound},
        {"no layer was offered", [](ClusterParameters& p, host::Document&) { p.outputLayerTitle[0] = '\0'; },
         kNotFound},
        {"locked layer", [](ClusterParameters& p, host::Document&) { std::strcpy(p.outputLayerTitle, "Gesperrt"); },
         kLayerLockedOrHidden},
        {"hidden layer", [](ClusterParameters& p, host::Document&) { std::strcpy(p.outputLayerTitle, "Versteckt"); },
         kLayerLockedOrHidden},
        {"open paths only",
         [](ClusterParameters&, host::Document& d) {
             d.walk([](host::Art* a) {
                 if (a->closed) a->attrs &= ~kArtSelected;
             });
         },
         kNoClosedPaths},
    };
    for (const Case& c : cases) {
        Open(kMap);
        WriteDefaults(&parameters);
        SetLayer("Cluster");
        c.prepare(parameters, doc());
        const std::string before = host::writeSvgString(doc());
        EXPECT_EQ(RunPointCluster(parameters), c.result) << c.name;
        EXPECT_EQ(host::writeSvgString(doc()), before) << c.name;
        EXPECT_EQ(LogEntries(), 0) << c.name;
    }
}

// A selection wider than the grid allows changes no art, and the log says
// why: the centres span 100 pt in x, widened by d on both sides; 5,000 cells
// of d / 15 allow 333.3 d.
TEST_F(Operation, ASelectionTooWideForTheGridIsSaidInTheLog) {
    parameters.maxDistance = 0.1 * clustertest::kMm;
    const std::string art = host::writeSvgString(doc());
    EXPECT_EQ(RunPointCluster(parameters), kGridTooLarge);
    ASSERT_EQ(LogEntries(), 1);
    EXPECT_EQ(Log("PlugInMessage00"), "Hadrum");
    EXPECT_EQ(Log("PlugInMessage10"),
              "Keine Paths erzeugt: Ausdehnung 35.5 mm, bei diesem Abstand hoechstens 33.3 mm");
    for (const char* name : {"A1", "A2", "A3", "B", "Strasse"}) EXPECT_TRUE(Selected(Named(name))) << name;
    EXPECT_TRUE(Made().empty());
    doc().dictionary->entries.clear();
    EXPECT_EQ(host::writeSvgString(doc()), art);
}

TEST_F(Operation, NoClusterLeftWritesNothing) {
    parameters.minPoints = 5;
    EXPECT_EQ(RunPointCluster(parameters), kSelectionInvalid);
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(LogEntries(), 0);
    EXPECT_FALSE(Selected(Named("A1")));  // the objects were used
}

// A cancel during a stage leaves what the stages before it made.
TEST_F(Operation, ACancelLeavesTheWorkSoFar) {
    RunSummary full;
    ASSERT_EQ(RunPointCluster(parameters, &full), kNoErr);
    const std::size_t polygonSize = Made()[0]->segments.size();
    ASSERT_GT(full.edges, 0);

    struct Case {
        const char* stage;
        int64_t cancelAfter;
        bool closed;
        std::size_t paths;
    };
    // Assembly polls once per edge, generalisation and smoothing once per path.
    const Case cases[] = {
        {"assembly", 1, false, static_cast<std::size_t>(full.edges)},
        {"assembly's last poll", full.edges, false, static_cast<std::size_t>(full.edges)},
        {"generalisation", full.edges + 1, true, 1},
        {"smoothing", full.edges + 2, true, 1},
    };
    for (const Case& c : cases) {
        Open(kMap);
        host.user().polls = 0;
        host.user().cancelAfter = c.cancelAfter;
        EXPECT_EQ(RunPointCluster(parameters), kCancelled) << c.stage;
        const std::vector<host::Art*> made = Made();
        ASSERT_EQ(made.size(), c.paths) << c.stage;
        for (const host::Art* art : made) {
            EXPECT_EQ(art->closed, c.closed) << c.stage;
            EXPECT_TRUE(Selected(art));
            if (!c.closed) {
                EXPECT_EQ(art->segments.size(), 2u);
            }
        }
        if (std::string(c.stage) == "generalisation") {
            EXPECT_GT(made[0]->segments.size(), 4 * polygonSize);
        }
        if (std::string(c.stage) == "smoothing") {
            EXPECT_EQ(made[0]->segments.size(), polygonSize);
            EXPECT_EQ(made[0]->segments[0].in.x, made[0]->segments[0].anchor.x);  // no handles yet
        }
        EXPECT_EQ(LogEntries(), 0) << c.stage;
    }
    host.user().cancelAfter = -1;
}

}  // namespace
