// The counting in-process: the module's CountSelection on the fixture map
// (with a symbol instance and a path whose handle lies one float off its
// anchor added in the model), compared with an independent walk of the
// document model, and the Part's cases by hand.
#include "module_fixture.hpp"
#include "selected.hpp"

#include <host/runtime/runtime.hpp>
#include <shell/suite_table.hpp>
#include "support.hpp"
#include "selected_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using selected::SelectionCounts;

using selectedtest::kFixture;

// The counts straight from the document model: selected art of the four
// kinds; a path is inside a compound path when its parent is one.
SelectionCounts WalkCounts(const host::Document& doc) {
    SelectionCounts c;
    doc.walk([&](host::Art* art) {
        if ((art->attrs & kArtSelected) == 0) return;
        const bool counted = art->type == kGroupArt || art->type == kPathArt || art->type == kCompoundPathArt ||
                             art->type == kSymbolArt;
        if (!counted) return;
        if (art->parent == nullptr) ++c.withoutParent;
        switch (art->type) {
            case kGroupArt: ++c.groups; break;
            case kCompoundPathArt: ++c.compoundPaths; break;
            case kSymbolArt: ++c.symbols; break;
            default: {
                ++c.paths;
                c.vertices += static_cast<int32_t>(art->segments.size());
                if (art->closed) ++c.closedPaths;
                bool curved = false;
                for (const PathSegment& s : art->segments)
                    curved = curved || s.in.x != s.anchor.x || s.in.y != s.anchor.y || s.out.x != s.anchor.x ||
                             s.out.y != s.anchor.y;
                if (curved) ++c.curvedPaths;
                if (art->parent != nullptr && art->parent->type == kCompoundPathArt) ++c.pathsInCompound;
            }
        }
    });
    return c;
}

std::vector<int32_t> Numbers(const SelectionCounts& counts) {
    selected::FieldNumber fields[12];
    selected::FieldNumbers(counts, fields);
    std::vector<int32_t> numbers;
    for (const auto& f : fields) numbers.push_back(f.value);
    return numbers;
}

class SelectionCountTest : public testsupport::InProcessModuleTest<shell::kSelectedSuiteTable> {
protected:
    void SetUp() override {
        Open(testsupport::readFile(kFixture));
        host::Art* root = doc().layers[0]->root.get();
        // A symbol instance, selected.
        host::Art* symbol = doc().newArt(kSymbolArt, kPlaceInsideOnBottom, root);
        ASSERT_NE(symbol, nullptr);
        symbol->name = "symbol";
        symbol->attrs |= kArtSelected;
        // A straight path whose one handle lies the next float off its anchor.
        host::Art* near = doc().newArt(kPathArt, kPlaceInsideOnBottom, root);
        ASSERT_NE(near, nullptr);
        near->name = "knapp";
        for (float x : {200.0f, 220.0f, 240.0f}) near->segments.push_back(PathSegment{{x, 20}, {x, 20}, {x, 20}, 1});
        near->segments[1].out.x = std::nextafter(220.0f, 300.0f);
        near->attrs |= kArtSelected;
    }

    SelectionCounts Count() {
        SelectionCounts counts;
        EXPECT_EQ(selected::CountSelection(&counts), kNoErr);
        return counts;
    }
    void Select(const std::vector<std::string>& specs) {
        std::string error;
        ASSERT_TRUE(host::applySelection(doc(), specs, error)) << error;
    }
};

TEST_F(SelectionCountTest, TheWholeFixtureAgreesWithAWalkOfTheModel) {
    const SelectionCounts counts = Count();
    EXPECT_EQ(Numbers(counts), Numbers(WalkCounts(doc())));
    // By hand: paths offen, quadrat, spaet, three rings, g1, g2, knapp; the
    // compound path, the group, the symbol; the text is not counted.
    //                      total paths open closed straight Bezier compound symbols groups layers vertices in-compound
    EXPECT_EQ(Numbers(counts), (std::vector<int32_t>{12, 9, 5, 4, 6, 3, 1, 1, 1, 0, 28, 3}));
}

// The cases one at a time (fields in the order of the table above).
TEST_F(SelectionCountTest, OneKindAtATime) {
    struct Case {
        const char* what;
        std::vector<std::string> selection;
        std::vector<int32_t> numbers;
    };
    const Case cases[] = {
        {"closed square", {"name:quadrat"}, {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 4, 0}},
        {"curved only at its last anchor", {"name:spaet"}, {1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 4, 0}},
        {"a handle off by the next float", {"name:knapp"}, {1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 3, 0}},
        {"compound of three", {"name:ringe"}, {4, 3, 0, 3, 3, 0, 1, 0, 0, 0, 10, 3}},
        {"group of two", {"name:gruppe"}, {3, 2, 2, 0, 1, 1, 0, 0, 1, 0, 4, 0}},
        {"symbol instance", {"name:symbol"}, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"text", {"name:name"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"nothing", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The compound's members follow it directly; a path after them is not inside.
        {"compound then a path", {"name:ringe", "name:frei"}, {5, 4, 1, 3, 4, 0, 1, 0, 0, 0, 12, 3}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> specs{"none"};
        specs.insert(specs.end(), c.selection.begin(), c.selection.end());
        Select(specs);
        const SelectionCounts counts = Count();
        EXPECT_EQ(Numbers(counts), c.numbers) << c.what;
        EXPECT_EQ(Numbers(counts), Numbers(WalkCounts(doc()))) << c.what;
    }
}

}  // namespace
