// Select by same Geometry: the shape comparison, the operation in-process on
// a small map, and the module's shared object through plughost.
#include "quarvik.hpp"

#include "support.hpp"
#include "tests/support/path_points.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <module_fixture.hpp>
#include <host/svg/svg.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using Shape = std::vector<PathSegment>;

using testsupport::Corner;

// The fixture's reference: three corners and a curve into the last anchor.
Shape Reference() {
    Shape s = {Corner(10, 10), Corner(40, 10), Corner(40, 20), Corner(20, 20)};
    s[2].out = {35, 30};
    s[3].in = {25, 30};
    return s;
}

Shape Transformed(Shape s, float a, float b, float c, float d, float tx, float ty) {
    auto map = [&](FloatPoint& p) { p = {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; };
    for (PathSegment& seg : s) {
        map(seg.anchor);
        map(seg.in);
        map(seg.out);
    }
    return s;
}

Shape Reversed(Shape s) {
    std::reverse(s.begin(), s.end());
    for (PathSegment& seg : s) std::swap(seg.in, seg.out);
    return s;
}

Shape Nudged(Shape s, std::size_t segment, FloatPoint PathSegment::*point, bool y, float delta) {
    (y ? (s[segment].*point).y : (s[segment].*point).x) += delta;
    return s;
}

struct ShapeCase {
    const char* what;
    Shape candidate;
    float tolerance;
    bool same;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.what; }

class SameGeometry : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SameGeometry, ComparesEveryPointAfterShiftingByTheFirstAnchors) {
    const ShapeCase& c = GetParam();
    const Shape reference = Reference();
    ASSERT_EQ(c.candidate.size(), reference.size());
    EXPECT_EQ(quarvik::SameGeometry(reference.data(), c.candidate.data(), reference.size(), c.tolerance), c.same);
}

constexpr float kDefault = quarvik::kDefaultTolerance;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Shapes, SameGeometry,
    ::testing::Values(
        ShapeCase{"itself", Reference(), kDefault, true},
        ShapeCase{"moved", Transformed(Reference(), 1, 0, 0, 1, 1000.5f, -250.25f), kDefault, true},
        ShapeCase{"rotated by 90 degrees", Transformed(Reference(), 0, 1, -1, 0, 20, 0), kDefault, false},
        ShapeCase{"mirrored", Transformed(Reference(), -1, 0, 0, 1, 50, 0), kDefault, false},
        ShapeCase{"reversed", Reversed(Reference()), kDefault, false},
        ShapeCase{"reversed and moved onto the first anchor",
                  Transformed(Reversed(Reference()), 1, 0, 0, 1, -10, -10), kDefault, false},
        // Differences must stay below the tolerance: equal to it is not the same.
        ShapeCase{"control point off by the tolerance", Nudged(Reference(), 3, &PathSegment::in, false, 0.25f),
                  0.25f, false},
        ShapeCase{"control point off by less", Nudged(Reference(), 3, &PathSegment::in, false, 0.1875f), 0.25f,
                  true},
        ShapeCase{"out point off by the tolerance, moved", Nudged(Transformed(Reference(), 1, 0, 0, 1, 64, 32), 2,
                                                                    &PathSegment::out, true, -0.25f),
                  0.25f, false},
        ShapeCase{"last anchor off", Nudged(Reference(), 3, &PathSegment::anchor, true, 0.5f), 0.25f, false},
        ShapeCase{"not a number", Nudged(Reference(), 1, &PathSegment::anchor, false, kNaN), 0.25f, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- the operation in-process ----------------------------------------------

const std::string kFixture = FIXTURE_DIR "/same_geometry.svg";

std::string Fixture() { return testsupport::readFile(kFixture); }

// Names of the selected paths; members of a compound path as "name#index".
std::set<std::string> SelectedPaths(const host::Document& doc) {
    std::set<std::string> names;
    doc.walk([&](host::Art* art) {
        if (art->type != kPathArt || !(art->attrs & kArtSelected)) return;
        if (art->parent && art->parent->type == kCompoundPathArt)
            names.insert(art->parent->name + "#" + std::to_string(art->indexInParent()));
        else
            names.insert(art->name);
    });
    return names;
}

std::string LogText(const host::Document& doc, const std::string& key) {
    const host::DictEntry* entry = doc.dictionary->find(key);
    return entry ? entry->string : "<absent>";
}

class SelectSameGeometry : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    host::Art* Named(const std::string& name) {
        host::Art* found = nullptr;
        doc().walk([&](host::Art* art) {
            if (art->name == name) found = art;
        });
        return found;
    }
};

struct ModeCase {
    int16_t mode;
    float tolerance;
    std::set<std::string> selected;
    int32_t paths;
    int32_t groups;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode << ", tolerance " << c.tolerance; }

class SelectSameGeometryModes : public SelectSameGeometry, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SelectSameGeometryModes, SelectsTheCopiesAndLogsTheCountMinusOne) {
    const ModeCase& c = GetParam();
    Open(Fixture());
    quarvik::SelectCounts counts;
    ASSERT_EQ(quarvik::SelectSameGeometry({c.mode, c.tolerance}, &counts), kNoErr);
    EXPECT_EQ(SelectedPaths(doc()), c.selected);
    EXPECT_EQ(counts.paths, c.paths);
    EXPECT_EQ(counts.groups, c.groups);
    EXPECT_EQ(Named("Gruppe A")->attrs & kArtSelected, 0) << "the group's text stays as it was";
    EXPECT_EQ(Named("A label")->attrs & kArtSelected, 0);

    EXPECT_EQ(LogText(doc(), "PlugInMessage00"), "Quarvik");
    EXPECT_EQ(LogText(doc(), "PlugInMessageN0"), "2");
    EXPECT_EQ(LogText(doc(), "PlugInMessage10"), "Anzahl selektierter Path- Objekte: " + std::to_string(c.paths - 1));
    EXPECT_EQ(LogText(doc(), "PlugInMessage20"), "Anzahl selektierter Gruppen: " + std::to_string(c.groups));
}

// Never selected: rotated, mirrored, reversed, other segment counts, control
// points off by more than the tolerance, locked or hidden copies and copies
// in locked or hidden groups (the locked copy "b-locked" in "Gruppe B" also
// not with its group).
const std::set<std::string> kSamePaths = {"ref", "moved", "nearly", "moved-far", "a1", "a2", "b1", "compound#0"};

std::set<std::string> With(std::set<std::string> names, std::initializer_list<const char*> more) {
    names.insert(more.begin(), more.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectSameGeometryModes,
    ::testing::Values(
        // The reference selects itself again: 8 selections, logged as 7.
        ModeCase{0, kDefault, kSamePaths, 8, 0},
        // Complete groups: "Gruppe A" holds two copies, so it is counted twice
        // with its three paths each time; "Gruppe B" once with its one
        // unlocked path; the compound's member and the paths directly in a
        // layer alone.
        ModeCase{1, kDefault, With(kSamePaths, {"other"}), 12, 3},
        // A difference of exactly 0.5 is not below the tolerance 0.5; 0.4375 is.
        ModeCase{0, 0.5f, With(kSamePaths, {"off-by-less"}), 9, 0},
        ModeCase{1, 0.5f, With(kSamePaths, {"other", "off-by-less"}), 13, 3}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Go checks the selection again: without exactly one selected path nothing
// changes and nothing is logged.
TEST_F(SelectSameGeometry, WithoutExactlyOneSelectedPathNothingChanges) {
    struct Case {
        const char* what;
        std::vector<std::string> select;
    };
    const Case cases[] = {{"none", {}}, {"two paths", {"ref", "moved"}}, {"a group of three paths", {"Gruppe A"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (acquired) shell::ReleaseSuiteTable(host.basicServices(), shell::kStandardSuiteTable);
        Open(Fixture());
        doc().walk([](host::Art* art) { art->attrs &= ~kArtSelected; });
        for (const std::string& name : c.select) host::Document::setSelected(Named(name), true);
        const std::set<std::string> before = SelectedPaths(doc());
        EXPECT_EQ(quarvik::SelectSameGeometry({0, kDefault}), kSelectionInvalid);
        EXPECT_EQ(SelectedPaths(doc()), before);
        EXPECT_EQ(doc().dictionary->find("ActuellMessages"), nullptr);
    }
}

// A reference of more segments than the original's fixed table held.
TEST_F(SelectSameGeometry, LongReferencePathsAreComparedWhole) {
    auto document = std::make_unique<host::Document>();
    host::Art* root = document->layers.front()->root.get();
    Shape reference;
    for (int k = 0; k < 10000; ++k) reference.push_back(Corner(static_cast<float>(k), static_cast<float>(k % 7)));
    const Shape moved = Transformed(reference, 1, 0, 0, 1, 0.5f, 100.0f);
    const Shape lastDiffers = Nudged(moved, 9999, &PathSegment::anchor, true, 1.0f);
    for (const auto& [name, shape] : {std::pair{"ref", reference}, {"moved", moved}, {"last-differs", lastDiffers}}) {
        host::Art* art = document->appendChild(root, kPathArt);
        art->name = name;
        art->segments = shape;
    }
    root->children.front()->attrs = kArtSelected;
    Open(std::move(document));
    quarvik::SelectCounts counts;
    ASSERT_EQ(quarvik::SelectSameGeometry({0, kDefault}, &counts), kNoErr);
    EXPECT_EQ(SelectedPaths(doc()), (std::set<std::string>{"ref", "moved"}));
    EXPECT_EQ(counts.paths, 2);
}

// ---- through plughost -------------------------------------------------------

using testsupport::FilterRun;

FilterRun RunFilter(const testsupport::TempDir& dir, const std::string& script, std::vector<std::string> more = {}) {
    return testsupport::runFilter(dir, "Select by same Geometry", kFixture, testsupport::pluginsDir(), script, more);
}

TEST(SelectSameGeometryPlughost, DefaultsSelectTheSamePathsAndLogTheExactEntry) {
    testsupport::TempDir dir;
    const FilterRun run = RunFilter(dir, "");
    ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
    const std::string& out = run.process.out;
    EXPECT_NE(out.find("[dialog] Quarvik Plug-in Dialog -> 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    9: Select same paths\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    8: 0.0100000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[message log] Quarvik\n"
                       "    Anzahl selektierter Path- Objekte: 7\n"
                       "    Anzahl selektierter Gruppen: 0\n"),
              std::string::npos)
        << out;
    ASSERT_TRUE(run.result);
    EXPECT_EQ(SelectedPaths(*run.result), kSamePaths);
    EXPECT_EQ(LogText(*run.result, "PlugInMessage00"), "Quarvik");
    EXPECT_EQ(LogText(*run.result, "PlugInMessageN0"), "2");
    EXPECT_EQ(LogText(*run.result, "PlugInMessage10"), "Anzahl selektierter Path- Objekte: 7");
    EXPECT_EQ(LogText(*run.result, "PlugInMessage20"), "Anzahl selektierter Gruppen: 0");
}

TEST(SelectSameGeometryPlughost, CompleteGroupsWithATypedTolerance) {
    testsupport::TempDir dir;
    const FilterRun run = RunFilter(dir, R"({"dialogs":[{"dialog":"Quarvik Plug-in Dialog","actions":[)"
                                         R"({"pick":9,"text":"Select complete groups"},{"set":8,"value":"0.1"},)"
                                         R"({"press":1}]}]})");
    ASSERT_EQ(run.process.status, 0) << run.process.out << run.process.err;
    EXPECT_NE(run.process.out.find("[message log] Quarvik\n"
                                   "    Anzahl selektierter Path- Objekte: 11\n"
                                   "    Anzahl selektierter Gruppen: 3\n"),
              std::string::npos)
        << run.process.out;
    ASSERT_TRUE(run.result);
    // 0.1 mm is 0.28 pt: "off-by-less" (0.4375 pt) stays out, "nearly" (0.01 pt) is in.
    EXPECT_EQ(SelectedPaths(*run.result), With(kSamePaths, {"other"}));
}

// Not exactly one selected path: the module's notice instead of its dialog,
// no error box, and the filter does not run.
TEST(SelectSameGeometryPlughost, NoticeWhenNotExactlyOnePathIsSelected) {
    for (const char* selection : {"all", "name:Gruppe A", "none"}) {
        SCOPED_TRACE(selection);
        testsupport::TempDir dir;
        const FilterRun run = RunFilter(dir, "", {"--select", selection});
        const std::string& out = run.process.out;
        EXPECT_NE(out.find("[dialog] dialog 16051 \"Plug-in Error\" -> 1\n"
                           "    1: OK\n"
                           "    2: Bitte nur ein einziges Path f\xC3\xBCr diese Funktion selektieren!\n"
                           "    3: Dies gilt auch f\xC3\xBCr Path-Objekte innerhalb einer Gruppe.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("Quarvik Plug-in Dialog"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error Dialog"), std::string::npos) << out;
        EXPECT_EQ(out.find("[message log]"), std::string::npos) << out;
    }
}

TEST(SelectSameGeometryPlughost, CancelChangesNothing) {
    testsupport::TempDir dir;
    const FilterRun run =
        RunFilter(dir, R"({"dialogs":[{"dialog":"Quarvik Plug-in Dialog","actions":[{"press":2}]}]})");
    EXPECT_EQ(run.process.status, 2) << run.process.out << run.process.err;
    EXPECT_EQ(run.process.out.find("[message log]"), std::string::npos) << run.process.out;
}

}  // namespace
