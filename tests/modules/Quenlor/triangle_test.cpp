// Classes in the triangle in-process, on the triangle layer of a fixture
// page: the symbols' places against the distances to the triangle's sides,
// the three forms, the frame search, the areas layer; the assignment against
// an independent point-in-polygon test; storing the classes; every refusal
// with its entry, leaving table and copy as they were; host errors.
#include "diagram_test_support.hpp"
#include "quenlor_test_support.hpp"

#include "triangle_classes.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace diagramtest;
using quenlor::DiagramParameters;

using quenlortest::kTrianglePage;
constexpr const char* kError = "VRO: Fehler via Dreieck";
constexpr const char* kDone = "VRO:Klassen via Dreieck";

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// Distance of c from the line through u and v.
double LineDistance(Pt c, Pt u, Pt v) {
    return std::fabs((v.x - u.x) * (c.y - u.y) - (v.y - u.y) * (c.x - u.x)) / Distance(u, v);
}

// Public throughout: the refusal cases' preparations reach in.
class Triangle : public testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable> {
public:
    void SetUp() override {
        Open(ReadFile(kTrianglePage));
        p = PlainParameters(13);
        p.triangleSymbolForm = 1;
        p.triangleSymbolSize = 4.0;
        frame = Named(*doc().layerByTitle("VRO triangle")->root, "Frame");
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        quenlor::ReleaseTriangleStore(store);
        InProcessModuleTest::TearDown();
    }

    static host::Art* Named(host::Art& art, const std::string& name) {
        if (art.name == name) return &art;
        for (const auto& c : art.children)
            if (host::Art* found = Named(*c, name)) return found;
        return nullptr;
    }
    // What the dispatcher does first: "VRO diagrams" made and current.
    void DiagramLayerCurrent() {
        host::Layer* layer = doc().layerByTitle("VRO diagrams");
        if (layer == nullptr) layer = doc().insertLayer(nullptr, kPlaceAboveAll, "VRO diagrams");
        doc().currentLayer = layer;
    }
    ErrorCode Run(int32_t mode) {
        DiagramLayerCurrent();
        p.triangleMode = mode;
        quenlor::TriangleRun run{store, importSerial, 0};
        const ErrorCode err = quenlor::RunTriangleClasses(quenlor::DiagramRequest{p, *table, nullptr, nullptr}, run);
        if (run.madeToken != 0) p.trianglePositionTable = run.madeToken;  // what the block then names
        return err;
    }
    host::LogEntry LastEntry() { return host::readMessageLog(*doc().dictionary).back(); }
    std::size_t EntryCount() { return host::readMessageLog(*doc().dictionary).size(); }
    // The resource ids of the dialogs the run asked for, with their names.
    // In-process the module's resources are not at hand: the host notes
    // "<name> not shown", or "dialog <id> not shown" for an empty name.
    std::vector<std::pair<int32_t, std::string>> Dialogs() {
        std::vector<std::pair<int32_t, std::string>> shown;
        for (const auto& e : host.transcript().events()) {
            if (e.resourceId == 0) continue;
            std::string name = e.title.substr(0, e.title.find(" not shown"));
            if (name == "dialog " + std::to_string(e.resourceId)) name.clear();
            shown.emplace_back(e.resourceId, name);
        }
        return shown;
    }
    host::Document& Doc() { return doc(); }
    std::vector<host::Art*> DiagramGroups() {
        const host::Layer* layer = doc().layerByTitle("VRO diagrams");
        return layer != nullptr ? Children(*layer->root) : std::vector<host::Art*>{};
    }
    Pt Corner(int k) { return At(frame->segments[static_cast<std::size_t>(k)].anchor); }
    host::Art* Path(host::Layer& layer, const std::vector<Pt>& points, bool closed, bool selected = true) {
        host::Art* art = doc().newArt(kPathArt, kPlaceInsideOnTop, layer.root.get());
        for (const Pt& q : points) {
            const FloatPoint f{static_cast<float>(q.x), static_cast<float>(q.y)};
            art->segments.push_back(PathSegment{f, f, f, 1});
        }
        art->closed = closed;
        host::Document::setSelected(art, selected);
        return art;
    }
    host::Art* Box(host::Layer& layer, double left, double bottom, double right, double top, bool closed = true) {
        return Path(layer, {{left, bottom}, {right, bottom}, {right, top}, {left, top}}, closed);
    }
    host::Layer& Areas() { return *doc().layerByTitle("VRO triangle areas"); }
    std::vector<char> TableBytes() {
        std::vector<char> bytes(table->records.size() * sizeof(quenlor::LocationRecord));
        std::memcpy(bytes.data(), table->records.data(), bytes.size());
        return bytes;
    }

    DiagramParameters p{};
    std::unique_ptr<quenlor::LocationTable> table;
    quenlor::TriangleStore store{nullptr, 0};
    uint32_t importSerial = 1;
    host::Art* frame = nullptr;
};

// ---- mode 0 ---------------------------------------------------------------

// Each symbol's centre lies h x share from the side opposite each corner,
// h = a sin 60; the apex for (1, 0, 0), the lower corners for (0, 1, 0) and
// (0, 0, 1).
TEST_F(Triangle, SymbolsLieAtTheirSharesFromTheSides) {
    table = MakeTable({{"Spitze", 0, 0, {1, 0, 0}},
                       {"Links", 0, 0, {0, 1, 0}},
                       {"Rechts", 0, 0, {0, 0, 1}},
                       {"Mitte", 0, 0, {1, 1, 1}},
                       {"Drei", 0, 0, {3, 1, 0}}});
    ASSERT_EQ(Run(0), kNoErr);
    const Pt left = Corner(0), right = Corner(1), apex = Corner(2);
    const double h = Distance(left, right) * std::sin(M_PI / 3);
    const std::vector<host::Art*> groups = DiagramGroups();
    ASSERT_EQ(groups.size(), 5u);
    for (int32_t i = 1; i <= 5; ++i) {
        const quenlor::LocationRecord& r = table->records[static_cast<std::size_t>(i)];
        SCOPED_TRACE(r.name);
        // Groups go inside on top: location i is the (5 - i)th child.
        const host::Art& group = *groups[static_cast<std::size_t>(5 - i)];
        EXPECT_EQ(group.name, std::string(r.name) + ":" + std::to_string(static_cast<int>(r.total)));
        ASSERT_EQ(group.children.size(), 1u) << "a circle, no marker, no label";
        Pt c{0, 0};
        for (const PathSegment& s : group.children.front()->segments) {
            c.x += s.anchor.x / 4.0;
            c.y += s.anchor.y / 4.0;
        }
        EXPECT_NEAR(LineDistance(c, left, right), h * r.values[0] / r.total, 1e-3) << "P from the base";
        EXPECT_NEAR(LineDistance(c, right, apex), h * r.values[1] / r.total, 1e-3) << "Q from the right side";
        EXPECT_NEAR(LineDistance(c, left, apex), h * r.values[2] / r.total, 1e-3) << "R from the left side";
        // The copy keeps the centre.
        const quenlor::LocationRecord& kept = store.copy->records[static_cast<std::size_t>(i)];
        EXPECT_NEAR(kept.x, c.x, 1e-3);
        EXPECT_NEAR(kept.y, c.y, 1e-3);
        EXPECT_EQ(kept.values[0], 0.0);
        EXPECT_STREQ(kept.name, r.name);
    }
    // The three corners exactly.
    auto centreOf = [&](const char* name) {
        for (int32_t i = 1; i <= 5; ++i)
            if (std::strcmp(table->records[static_cast<std::size_t>(i)].name, name) == 0)
                return At(FloatPoint{store.copy->records[static_cast<std::size_t>(i)].x,
                                     store.copy->records[static_cast<std::size_t>(i)].y});
        return Pt{NAN, NAN};
    };
    EXPECT_NEAR(Distance(centreOf("Spitze"), apex), 0.0, 1e-3);
    EXPECT_NEAR(Distance(centreOf("Links"), left), 0.0, 1e-4);
    EXPECT_NEAR(Distance(centreOf("Rechts"), right), 0.0, 1e-4);
    EXPECT_EQ(LastEntry().title, kDone);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"5 Symbole erfolgreich erzeugt"}));
}

// Circle of radius s / 2, crosses of two open two-point paths, all stroked
// black s / 10 wide and unfilled.
TEST_F(Triangle, TheThreeSymbolForms) {
    table = MakeTable({{"Mitte", 0, 0, {1, 1, 1}}});
    const double s = 6.0, h = s / 2;
    for (int32_t form = 1; form <= 3; ++form) {
        SCOPED_TRACE(form);
        p.triangleSymbolForm = form;
        p.triangleSymbolSize = s;
        ASSERT_EQ(Run(0), kNoErr);
        const host::Art& group = *DiagramGroups().front();
        const Pt c = At(FloatPoint{store.copy->records[1].x, store.copy->records[1].y});
        for (const auto& path : group.children) {
            EXPECT_EQ(path->style->fillPaint, 0);
            EXPECT_EQ(path->style->strokePaint, 1);
            EXPECT_FLOAT_EQ(path->style->stroke.width, static_cast<float>(s / 10));
            EXPECT_EQ(path->style->stroke.color.cmyk.black, 1.0f);
            EXPECT_EQ(path->style->stroke.dash.length, 0);
        }
        if (form == 1) {
            ASSERT_EQ(group.children.size(), 1u);
            const host::Art& circle = *group.children.front();
            EXPECT_TRUE(circle.closed);
            ASSERT_EQ(circle.segments.size(), 4u);
            for (const PathSegment& seg : circle.segments) EXPECT_NEAR(Distance(At(seg.anchor), c), h, 1e-4);
            continue;
        }
        // Drawn inside on top: the second path comes first.
        ASSERT_EQ(group.children.size(), 2u);
        const host::Art& first = *group.children.back();
        const host::Art& second = *group.children.front();
        const std::vector<Pt> expected =
            form == 2 ? std::vector<Pt>{{c.x - h, c.y}, {c.x + h, c.y}, {c.x, c.y - h}, {c.x, c.y + h}}
                      : std::vector<Pt>{{c.x - h, c.y - h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}, {c.x - h, c.y + h}};
        for (const host::Art* line : {&first, &second}) {
            EXPECT_TRUE(IsOpenLine(*line));
            for (const PathSegment& seg : line->segments) {
                EXPECT_EQ(seg.in.x, seg.anchor.x);
                EXPECT_EQ(seg.out.y, seg.anchor.y);
            }
        }
        EXPECT_NEAR(Distance(At(first.segments[0].anchor), expected[0]), 0.0, 1e-4);
        EXPECT_NEAR(Distance(At(first.segments[1].anchor), expected[1]), 0.0, 1e-4);
        EXPECT_NEAR(Distance(At(second.segments[0].anchor), expected[2]), 0.0, 1e-4);
        EXPECT_NEAR(Distance(At(second.segments[1].anchor), expected[3]), 0.0, 1e-4);
    }
}

// "VRO triangle areas" is made once, right below "VRO diagrams".
TEST_F(Triangle, TheAreasLayerIsInsertedBelowTheDiagramLayerOnce) {
    table = MakeTable({{"Mitte", 0, 0, {1, 1, 1}}});
    doc().insertLayer(nullptr, kPlaceAboveAll, "Oben");
    DiagramLayerCurrent();
    doc().insertLayer(nullptr, kPlaceAboveAll, "Ganz oben");
    ASSERT_EQ(Run(0), kNoErr);
    ASSERT_EQ(Run(0), kNoErr);
    std::vector<std::string> titles;
    for (const auto& layer : doc().layers) titles.push_back(layer->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Ganz oben", "VRO diagrams", "VRO triangle areas", "Oben",
                                                "VRO triangle"}));
    EXPECT_EQ(doc().currentLayer, doc().layerByTitle("VRO diagrams"));
}

// The first usable "Frame" of the selection on "VRO triangle" is the frame:
// one of fewer than two anchors or of a side that is not positive is passed
// over; a frame on another layer or an unselected one does not count.
TEST_F(Triangle, TheFirstUsableFrameOfTheSelection) {
    table = MakeTable({{"Links", 0, 0, {0, 1, 0}}});
    host::Layer& triangle = *doc().layerByTitle("VRO triangle");
    host::Layer& other = *doc().insertLayer(nullptr, kPlaceAboveAll, "Anderes");
    // Art sets list the top layer first, each tree top first.
    struct Case {
        const char* what;
        std::vector<Pt> corners;
        bool onTriangleLayer;
        bool selected;
    };
    const Case cases[] = {
        {"the other layer", {{10, 10}, {40, 10}}, false, true},
        {"not selected", {{20, 20}, {50, 20}}, true, false},
        {"one anchor", {{30, 30}}, true, true},
        {"side 0", {{40, 40}, {40, 90}}, true, true},
        {"negative side", {{50, 50}, {20, 50}}, true, true},
        {"infinite side", {{60, 60}, {std::numeric_limits<double>::infinity(), 60}}, true, true},
    };
    for (const Case& c : cases) {
        host::Art* art = Path(c.onTriangleLayer ? triangle : other, c.corners, false, c.selected);
        art->name = "Frame";
    }
    ASSERT_EQ(Run(0), kNoErr);
    EXPECT_EQ(store.copy->records[1].x, frame->segments[0].anchor.x) << "the fixture's frame";
    EXPECT_EQ(store.copy->records[1].y, frame->segments[0].anchor.y);

    // A second usable frame above the fixture's comes first in the set.
    host::Art* first = Path(triangle, {{7, 8}, {100, 8}}, false);
    first->name = "Frame";
    ASSERT_EQ(Run(0), kNoErr);
    EXPECT_EQ(store.copy->records[1].x, 7.0f);
    EXPECT_EQ(store.copy->records[1].y, 8.0f);

    // None usable: entry B.
    host::Document::setSelected(first, false);
    host::Document::setSelected(frame, false);
    const std::size_t groups = DiagramGroups().size();
    ASSERT_EQ(Run(0), kNoErr);
    EXPECT_EQ(DiagramGroups().size(), groups);
    EXPECT_EQ(LastEntry().title, kError);
    EXPECT_EQ(LastEntry().lines,
              (std::vector<std::string>{"Es konnten keine Klassen gebildet werden!",
                                        "Entweder fehlt das Dreieck oder dieses ge-",
                                        "hoert nicht mehr zum Layer:<VRO triangle>",
                                        "oder es fehlt das Referenz-Path: <Frame>",
                                        "oder es wurde nicht genuegend selektiert!"}));
    EXPECT_EQ(Dialogs().back(), (std::pair<int32_t, std::string>{16057, "Fehler mit Dreieck"}));
    EXPECT_EQ(store.copy->records[1].x, 7.0f) << "the last complete copy stays";
}

// A total of 0 or one that is not finite gives no symbol and no group; the
// entry counts the symbols made, and the assignment lists it without area.
TEST_F(Triangle, ALocationWithoutUsableTotalGetsNoSymbol) {
    const double huge = std::numeric_limits<double>::max();
    table = MakeTable({{"Mitte", 0, 0, {1, 1, 1}}, {"Null", 0, 0, {0, 0, 0}}, {"Riesig", 0, 0, {huge, huge, 0}}});
    ASSERT_EQ(Run(0), kNoErr);
    ASSERT_EQ(DiagramGroups().size(), 1u);
    EXPECT_EQ(DiagramGroups().front()->name, "Mitte:3");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"1 Symbole erfolgreich erzeugt"}));

    Box(Areas(), 0, 0, 600, 800);  // holds the whole triangle
    ASSERT_EQ(Run(1), kNoErr);
    EXPECT_EQ(LastEntry().title, kError);
    EXPECT_EQ(LastEntry().lineCount, "3");
    // The last location in table order without an area is the example.
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Keine vollstaendige Zuordnung!",
                                                           "2 Symbole ohne Zuordnungsflaechen",
                                                           "Zum Beispiel: Null!"}));
}

// ---- modes 1 and 2 ----------------------------------------------------------

// The crossing-number test, independent of the module's: inside when a ray
// to the right crosses the simple polygon an odd number of times.
bool CrossingInside(const std::vector<Pt>& polygon, Pt q) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Pt a = polygon[i], b = polygon[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

double EdgeDistance(const std::vector<Pt>& polygon, Pt q) {
    double best = 1e300;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Pt a = polygon[j], b = polygon[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, Distance(q, {a.x + t * dx, a.y + t * dy}));
    }
    return best;
}

// `count` locations "Ort<i>" of three whole values below `below`, the third
// one more (no total of 0).
std::unique_ptr<quenlor::LocationTable> RandomTriples(quenlortest::Random& random, int count, std::size_t below) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({"Ort" + std::to_string(i), 0, 0,
                        {static_cast<double>(random.Below(below)), static_cast<double>(random.Below(below)),
                         static_cast<double>(random.Below(below)) + 1}});
    return MakeTable(rows);
}

// Star-shaped, so simple: around a centre, radii drawn per direction.
std::vector<Pt> StarPolygon(quenlortest::Random& random, Pt centre, double radius, int corners) {
    std::vector<Pt> polygon;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2 * M_PI * k / corners;
        const double r = radius * (0.3 + 0.7 * static_cast<double>(random.Below(1000)) / 1000.0);
        polygon.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
    }
    return polygon;
}

// Areas numbered in the selection's order (top first, not the order they
// were drawn in); a closed path on another layer and an open path on the
// areas layer, both around everything, count nothing; the last area wins.
// Every number, count and the entry come out as an independent test gives
// them, twice alike; storing then replaces the values.
TEST_F(Triangle, AssignmentAgainstAnIndependentPointInPolygonTest) {
    quenlortest::Random random(11);
    table = RandomTriples(random, 400, 50);
    ASSERT_EQ(Run(0), kNoErr);

    host::Layer& areas = Areas();
    Box(*doc().layerByTitle("VRO triangle"), 0, 0, 600, 800);  // another layer
    Box(areas, 0, 0, 600, 800, false);                           // open
    std::vector<std::vector<Pt>> drawn;
    for (int k = 0; k < 12; ++k) {
        const Pt centre{120 + static_cast<double>(random.Below(260)), 210 + static_cast<double>(random.Below(230))};
        drawn.push_back(StarPolygon(random, centre, 70, 5 + k));
        Path(areas, drawn.back(), true);
    }
    Path(areas, {{1, 1}, {2, 2}, {3, 1}}, true, false);  // not selected
    // The selection lists the areas layer's art top first: the last drawn is area 1.
    std::vector<std::vector<Pt>> numbered(drawn.rbegin(), drawn.rend());

    const int32_t n = table->LocationCount();
    std::vector<double> classes(static_cast<std::size_t>(n) + 1, 0), hits(classes.size(), 0);
    int32_t without = 0, several = 0;
    std::string withoutName, severalName;
    for (int32_t j = 1; j <= n; ++j) {
        const quenlor::LocationRecord& r = store.copy->records[static_cast<std::size_t>(j)];
        const Pt q{r.x, r.y};
        for (std::size_t k = 0; k < numbered.size(); ++k) {
            ASSERT_GT(EdgeDistance(numbered[k], q), 1e-3) << "no point on an edge";
            if (!CrossingInside(numbered[k], q)) continue;
            classes[static_cast<std::size_t>(j)] = static_cast<double>(k + 1);
            ++hits[static_cast<std::size_t>(j)];
        }
        if (hits[static_cast<std::size_t>(j)] == 0) ++without, withoutName = r.name;
        if (hits[static_cast<std::size_t>(j)] > 1) ++several, severalName = r.name;
    }
    ASSERT_GT(without, 0);
    ASSERT_GT(several, 0);
    const std::vector<std::string> entry{"Keine vollstaendige Zuordnung!",
                                         std::to_string(without) + " Symbole ohne Zuordnungsflaechen",
                                         "Zum Beispiel: " + withoutName + "!",
                                         std::to_string(several) + " Symbole fallen in mehrere Flaechen",
                                         "Zum Beispiel: " + severalName + "!"};

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        host.transcript().clear();
        ASSERT_EQ(Run(1), kNoErr);
        for (int32_t j = 1; j <= n; ++j) {
            const quenlor::LocationRecord& r = store.copy->records[static_cast<std::size_t>(j)];
            ASSERT_EQ(r.values[0], classes[static_cast<std::size_t>(j)]) << r.name;
            ASSERT_EQ(r.values[1], hits[static_cast<std::size_t>(j)]) << r.name;
        }
        EXPECT_EQ(LastEntry().title, kError);
        EXPECT_EQ(LastEntry().lineCount, "5");
        EXPECT_EQ(LastEntry().lines, entry);
        EXPECT_EQ(Dialogs(), (std::vector<std::pair<int32_t, std::string>>{{16058, ""}, {16059, ""}}));
    }

    // Storing: the class numbers replace the values, the value count becomes
    // 1, totals and the header's extremes stay; the findings are reported
    // again.
    const quenlor::LocationRecord header = table->header();
    std::vector<double> totals;
    for (int32_t j = 1; j <= n; ++j) totals.push_back(table->records[static_cast<std::size_t>(j)].total);
    ASSERT_EQ(Run(2), kNoErr);
    EXPECT_EQ(table->header().x, 1.0f);
    EXPECT_EQ(table->header().y, header.y);
    EXPECT_EQ(table->header().values[quenlor::kHeaderLargestTotal], header.values[quenlor::kHeaderLargestTotal]);
    EXPECT_EQ(table->header().values[quenlor::kHeaderSmallestTotal], header.values[quenlor::kHeaderSmallestTotal]);
    for (int32_t j = 1; j <= n; ++j) {
        ASSERT_EQ(table->records[static_cast<std::size_t>(j)].values[0], classes[static_cast<std::size_t>(j)]);
        ASSERT_EQ(table->records[static_cast<std::size_t>(j)].total, totals[static_cast<std::size_t>(j - 1)]);
    }
    EXPECT_EQ(LastEntry().lines, entry);
}

// Areas whose anchors are symbols' points, with further symbols on their
// edges (small whole values put many on common lines), some wound twice:
// every class and count as the plain closed-polygon test of every location
// in every area gives them.
TEST_F(Triangle, AssignmentAnswersAsThePlainTestOnVerticesAndEdges) {
    quenlortest::Random random(5);
    table = RandomTriples(random, 300, 4);
    ASSERT_EQ(Run(0), kNoErr);
    const int32_t n = table->LocationCount();
    auto point = [&](int32_t j) {
        const quenlor::LocationRecord& r = store.copy->records[static_cast<std::size_t>(j)];
        return FloatPoint{r.x, r.y};
    };
    std::vector<std::vector<FloatPoint>> numbered;  // in selection order
    for (int k = 0; k < 25; ++k) {
        std::vector<FloatPoint> area;
        const int corners = 3 + static_cast<int>(random.Below(6));
        for (int c = 0; c < corners; ++c)
            area.push_back(point(1 + static_cast<int32_t>(random.Below(static_cast<std::size_t>(n)))));
        if (k % 5 == 0) {  // wound twice
            const std::vector<FloatPoint> once = area;
            area.insert(area.end(), once.begin(), once.end());
        }
        std::vector<Pt> outline;
        for (const FloatPoint& q : area) outline.push_back(At(q));
        Path(Areas(), outline, true);
        numbered.insert(numbered.begin(), area);
    }
    ASSERT_EQ(Run(1), kNoErr);
    int32_t inside = 0;
    for (int32_t j = 1; j <= n; ++j) {
        double cls = 0, hits = 0;
        for (std::size_t k = 0; k < numbered.size(); ++k) {
            std::vector<FloatPoint> ring = numbered[k];
            ring.push_back(FloatPoint{});
            const FloatPoint q = point(j);
            if (PointInClosedPolygon(ring, static_cast<int32_t>(numbered[k].size()), q.x, q.y) == 0) continue;
            cls = static_cast<double>(k + 1);
            ++hits;
        }
        const quenlor::LocationRecord& r = store.copy->records[static_cast<std::size_t>(j)];
        ASSERT_EQ(r.values[0], cls) << r.name;
        ASSERT_EQ(r.values[1], hits) << r.name;
        inside += cls > 0;
    }
    EXPECT_GT(inside, n / 4);
}

// An area of more anchors than 8,192 is read whole: a ring of 20,000
// anchors around the triangle's centre holds the centre's symbol, not the
// corners'.
TEST_F(Triangle, AnAreaOfManyAnchors) {
    table = MakeTable({{"Mitte", 0, 0, {1, 1, 1}}, {"Spitze", 0, 0, {1, 0, 0}}, {"Links", 0, 0, {0, 1, 0}}});
    ASSERT_EQ(Run(0), kNoErr);
    std::vector<Pt> ring;
    for (int k = 0; k < 20000; ++k) {
        const double angle = 2 * M_PI * k / 20000;
        ring.push_back({250 + 50 * std::cos(angle), 286.6 + 50 * std::sin(angle)});
    }
    Path(Areas(), ring, true);
    ASSERT_EQ(Run(1), kNoErr);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Keine vollstaendige Zuordnung!",
                                                           "2 Symbole ohne Zuordnungsflaechen",
                                                           "Zum Beispiel: Spitze!"}));
    EXPECT_STREQ(table->records[1].name, "Mitte");
    EXPECT_EQ(store.copy->records[1].values[0], 1.0);
}

// Without findings: entries F and G; only locations in several areas: entry E
// of three lines with warning 16059 alone.
TEST_F(Triangle, EntriesOfACompleteAndOfADoubleAssignment) {
    table = MakeTable({{"Spitze", 0, 0, {1, 0, 0}}, {"Links", 0, 0, {0, 1, 0}}});
    ASSERT_EQ(Run(0), kNoErr);
    Box(Areas(), 0, 0, 600, 300);    // holds Links
    Box(Areas(), 0, 300, 600, 800);  // holds Spitze
    ASSERT_EQ(Run(1), kNoErr);
    EXPECT_EQ(LastEntry().title, kDone);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"2 Symbole erfolgreich zugeordnet"}));
    ASSERT_EQ(Run(2), kNoErr);
    EXPECT_EQ(LastEntry().title, kDone);
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"2 Symbole erfolgreich gespeichert",
                                                           "Urspruengliche Daten sind ueberschrieben!"}));
    // The area drawn last is area 1.
    EXPECT_STREQ(table->records[1].name, "Links");
    EXPECT_EQ(table->records[1].values[0], 2.0);
    EXPECT_EQ(table->records[2].values[0], 1.0);

    Box(Areas(), 0, 0, 600, 800);
    host.transcript().clear();
    ASSERT_EQ(Run(1), kNoErr);
    EXPECT_EQ(LastEntry().title, kError);
    EXPECT_EQ(LastEntry().lineCount, "3");
    EXPECT_EQ(LastEntry().lines, (std::vector<std::string>{"Keine vollstaendige Zuordnung!",
                                                           "2 Symbole fallen in mehrere Flaechen",
                                                           "Zum Beispiel: Spitze!"}));
    EXPECT_EQ(Dialogs(), (std::vector<std::pair<int32_t, std::string>>{{16059, ""}}));
}

// Every refusal: its dialog and exact entry; nothing drawn, table and copy
// as they were.
TEST_F(Triangle, RefusalsChangeNothing) {
    const std::vector<std::string> noCopy{"Es konnten keine Klassen gebildet werden!",
                                          "Zuerst <Symbole erzeugen> fuer diese Daten!"};
    struct Case {
        const char* what;
        int32_t mode;
        void (*prepare)(Triangle&);
        const char* dialog;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"mode 1 without a copy", 1, [](Triangle& t) { quenlor::ReleaseTriangleStore(t.store); }, "Datenfehler",
         noCopy},
        {"mode 2 without a copy", 2, [](Triangle& t) { quenlor::ReleaseTriangleStore(t.store); }, "Datenfehler",
         noCopy},
        {"a copy of another import", 2, [](Triangle& t) { t.importSerial = 2; }, "Datenfehler", noCopy},
        {"a copy the block does not name", 1, [](Triangle& t) { t.p.trianglePositionTable += 1; }, "Datenfehler",
         noCopy},
        {"another location count", 2, [](Triangle& t) { t.table->header().y = 1; }, "Datenfehler", noCopy},
        {"no triples",
         0,
         [](Triangle& t) { t.table->header().x = 2; },
         "Datenfehler",
         {"Es konnten keine Klassen gebildet werden!", "Die Daten enthalten k e i n e Tripelwerte!"}},
        {"no areas layer",
         1,
         [](Triangle& t) { t.Doc().deleteLayer(t.Doc().layerByTitle("VRO triangle areas")); },
         "Zuordnungsflaechen fehlen",
         {"Es konnten keine Klassen gebildet werden!", "Der Layer < VRO triangle areas> fehlt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table = MakeTable({{"Spitze", 0, 0, {1, 0, 0}}, {"Links", 0, 0, {0, 1, 0}}});
        importSerial = 1;
        ASSERT_EQ(Run(0), kNoErr);
        Box(Areas(), 0, 0, 600, 800);
        ASSERT_EQ(Run(1), kNoErr);
        c.prepare(*this);
        const std::vector<char> before = TableBytes();
        const quenlor::TrianglePositionTable* copy = store.copy;
        const std::vector<quenlor::LocationRecord> positions =
            copy ? copy->records : std::vector<quenlor::LocationRecord>{};
        const std::size_t art = doc().liveArtCount(), entries = EntryCount();
        host.transcript().clear();
        ASSERT_EQ(Run(c.mode), kNoErr);
        EXPECT_EQ(TableBytes(), before);
        EXPECT_EQ(doc().liveArtCount(), art);
        EXPECT_EQ(store.copy, copy);
        if (copy != nullptr) {
            EXPECT_EQ(std::memcmp(copy->records.data(), positions.data(), positions.size() * sizeof positions[0]), 0);
        }
        EXPECT_EQ(EntryCount(), entries + 1);
        EXPECT_EQ(LastEntry().title, kError);
        EXPECT_EQ(LastEntry().lines, c.lines);
        EXPECT_EQ(Dialogs(), (std::vector<std::pair<int32_t, std::string>>{{16057, c.dialog}}));
        quenlor::ReleaseTriangleStore(store);
    }
}

// Modes other than 0, 1 and 2 do nothing.
TEST_F(Triangle, OtherModesDoNothing) {
    table = MakeTable({{"Mitte", 0, 0, {1, 1, 1}}});
    for (int32_t mode : {-1, 3, 1000}) {
        EXPECT_EQ(Run(mode), kNoErr);
        EXPECT_TRUE(DiagramGroups().empty());
        EXPECT_EQ(store.copy, nullptr);
        EXPECT_TRUE(host::readMessageLog(*doc().dictionary).empty());
    }
}

// A host error ends the run with its code; the copy of the last complete
// run stays, and no token is handed out.
TEST_F(Triangle, AHostErrorKeepsThePreviousCopy) {
    table = MakeTable({{"Spitze", 0, 0, {1, 0, 0}}, {"Links", 0, 0, {0, 1, 0}}});
    ASSERT_EQ(Run(0), kNoErr);
    const quenlor::TrianglePositionTable* copy = store.copy;
    const uint32_t token = p.trianglePositionTable;
    const std::size_t entries = EntryCount();
    for (const char* call : {"SetPathStyle", "NewArt", "InsertLayer"}) {
        SCOPED_TRACE(call);
        if (std::string(call) == "InsertLayer") doc().deleteLayer(doc().layerByTitle("VRO triangle areas"));
        host.failSuiteCall(call, 1, SDK_FOURCC('T', 'E', 'S', 'T'));
        EXPECT_EQ(Run(0), SDK_FOURCC('T', 'E', 'S', 'T'));
        EXPECT_EQ(store.copy, copy);
        EXPECT_EQ(p.trianglePositionTable, token);
        EXPECT_EQ(EntryCount(), entries);
    }
    doc().insertLayer(nullptr, kPlaceBelowAll, "VRO triangle areas");
    Box(Areas(), 0, 0, 600, 800);
    ASSERT_EQ(Run(1), kNoErr);
    EXPECT_EQ(LastEntry().title, kDone) << "the old copy still serves";
}

}  // namespace
