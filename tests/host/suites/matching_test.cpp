// Matching art and art sets: the walk order that results depend on, the
// selection specs, and how selection spreads through containers.
#include "suite_fixture.hpp"

using namespace host;
using suites_test::SuiteTest;
using Names = std::vector<std::string>;

namespace {

// Two layers:
//   "Top":    t1 (path), G1 (group: a (path), C (compound: c1, c2)), T (text)
//   "Bottom": b1 (path, hidden), G2 (group: b2 (path)); the layer is locked
// Walk order: t1 G1 a C c1 c2 T b1 G2 b2.
class Matching : public SuiteTest {
protected:
    Art *t1, *g1, *a, *c, *c1, *c2, *text, *b1, *g2, *b2;
    Layer *top, *bottom;

    void SetUp() override {
        bottom = doc().layers.front().get();
        bottom->title = "Bottom";
        top = doc().insertLayer(bottom, kPlaceAbove, "Top");
        t1 = add(top->root.get(), kPathArt, "t1");
        g1 = add(top->root.get(), kGroupArt, "G1");
        a = add(g1, kPathArt, "a");
        c = add(g1, kCompoundPathArt, "C");
        c1 = add(c, kPathArt, "c1");
        c2 = add(c, kPathArt, "c2");
        text = add(top->root.get(), kTextFrameArt, "T");
        text->text = TextData{};
        b1 = add(bottom->root.get(), kPathArt, "b1");
        b1->attrs |= kArtHidden;
        g2 = add(bottom->root.get(), kGroupArt, "G2");
        b2 = add(g2, kPathArt, "b2");
        bottom->editable = false;
    }

    Names match(std::vector<ArtMatchSpec> specs) {
        MemHandle matches = nullptr;
        int32_t count = -1;
        EXPECT_EQ(matching->GetMatchingArt(specs.data(), static_cast<int16_t>(specs.size()), &matches, &count), kNoErr);
        return namesIn(matches, count);
    }

    Names matchSet(std::vector<ArtMatchSpec> specs) {
        ArtSetHandle set = nullptr;
        EXPECT_EQ(artSet->NewArtSet(&set), kNoErr);
        EXPECT_EQ(artSet->MatchingArtSet(specs.data(), static_cast<int16_t>(specs.size()), set), kNoErr);
        Names names = namesIn(set);
        EXPECT_EQ(artSet->DisposeArtSet(&set), kNoErr);
        EXPECT_EQ(set, nullptr);
        return names;
    }
};

using suites_test::any;
using suites_test::selected;

}  // namespace

// Layers top first, pre-order, container before members; the union of the
// specs comes back in walk order, not in the order of the specs. Hidden art
// and art on a locked layer are matched too.
TEST_F(Matching, WalkOrderIsLayersTopFirstPreOrderForQueriesAndSets) {
    const struct {
        std::vector<ArtMatchSpec> specs;
        Names expected;
    } cases[] = {
        {{any(kPathArt)}, {"t1", "a", "c1", "c2", "b1", "b2"}},
        {{any(kCompoundPathArt), any(kGroupArt)}, {"G1", "C", "G2"}},
        {{any(kTextFrameArt), any(kPathArt)}, {"t1", "a", "c1", "c2", "T", "b1", "b2"}},
        {{any(kSymbolArt)}, {}},
        {{}, {}},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(match(tc.specs), tc.expected);
        EXPECT_EQ(matchSet(tc.specs), tc.expected);
    }
    EXPECT_EQ(h.counters().liveHandles, 0);
    EXPECT_EQ(h.counters().liveArtSets, 0);
}

TEST_F(Matching, LayerQueriesWalkOneLayerAndNeverMatchTheRootGroup) {
    LayerHandle bottomHandle = toHandle(bottom);
    ArtMatchSpec specs[] = {any(kPathArt), any(kGroupArt)};
    MemHandle matches = nullptr;
    int32_t count = 0;
    ASSERT_EQ(matching->GetMatchingArtFromLayer(bottomHandle, specs, 2, &matches, &count), kNoErr);
    EXPECT_EQ(namesIn(matches, count), (Names{"b1", "G2", "b2"}));

    ArtSetHandle set = nullptr;
    ASSERT_EQ(artSet->NewArtSet(&set), kNoErr);
    ASSERT_EQ(artSet->LayerArtSet(toHandle(top), set), kNoErr);
    EXPECT_EQ(namesIn(set), (Names{"t1", "G1", "a", "C", "c1", "c2", "T"}));
    EXPECT_EQ(artSet->DisposeArtSet(&set), kNoErr);
}

// Selected paths, as the modules' selection routines ask for them (types 2
// and 8, selected), and the "any" form with mask 0.
TEST_F(Matching, SelectionSpecsTestTheUserAttributes) {
    t1->attrs |= kArtSelected;
    b2->attrs |= kArtSelected;
    EXPECT_EQ(match({selected(kPathArt), selected(kForeignPathArt)}), (Names{"t1", "b2"}));
    EXPECT_EQ(match({{kPathArt, 0, kArtSelected, 0}}), (Names{"a", "c1", "c2", "b1"}));  // not selected
    EXPECT_EQ(match({{kPathArt, 0, kArtHidden, kArtHidden}}), (Names{"b1"}));
    EXPECT_EQ(match({{kPathArt, 0, kArtFullySelected, kArtFullySelected}}), (Names{"t1", "b2"}));

    MemHandle matches = nullptr;
    int32_t count = 0;
    ASSERT_EQ(matching->GetSelectedArt(&matches, &count), kNoErr);
    EXPECT_EQ(namesIn(matches, count), (Names{"t1", "b2"}));

    // No match still gives a handle, with nothing in it.
    ASSERT_EQ(matching->DeselectAll(), kNoErr);
    ASSERT_EQ(matching->GetSelectedArt(&matches, &count), kNoErr);
    ASSERT_NE(matches, nullptr);
    int32_t size = -1;
    EXPECT_EQ(memory->GetHandleSize(matches, &size), kNoErr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(memory->DisposeHandle(matches), kNoErr);
}

// Selecting a container selects what it holds; deselecting a member leaves
// its containers no longer wholly selected. Selection works on locked layers.
TEST_F(Matching, SelectionSpreadsDownAndDeselectionClearsContainers) {
    ASSERT_EQ(art->SetArtUserAttr(toHandle(g1), kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(match({selected(kPathArt), selected(kGroupArt), selected(kCompoundPathArt)}),
              (Names{"G1", "a", "C", "c1", "c2"}));
    ASSERT_EQ(art->SetArtUserAttr(toHandle(c1), kArtSelected, 0), kNoErr);
    EXPECT_EQ(match({selected(kPathArt), selected(kGroupArt), selected(kCompoundPathArt)}),
              (Names{"a", "c2"}));

    // On a locked layer the selection does not take, as a person could not
    // select there either.
    ASSERT_EQ(art->SetArtUserAttr(toHandle(g2), kArtSelected, kArtSelected), kNoErr);
    int32_t attr = -1;
    ASSERT_EQ(art->GetArtUserAttr(toHandle(b2), kArtSelected | kArtLocked, &attr), kNoErr);
    EXPECT_EQ(attr, 0);
}

TEST_F(Matching, ArtSetsKeepMembersOnceAndReplaceInPlace) {
    ArtSetHandle set = nullptr;
    ASSERT_EQ(artSet->NewArtSet(&set), kNoErr);
    EXPECT_EQ(h.counters().liveArtSets, 1);
    for (Art* x : {t1, a, t1, c}) ASSERT_EQ(artSet->AddArtToArtSet(set, toHandle(x)), kNoErr);
    EXPECT_EQ(namesIn(set), (Names{"t1", "a", "C"}));
    ASSERT_EQ(artSet->ReplaceArtInArtSet(set, toHandle(a), toHandle(b2)), kNoErr);
    EXPECT_EQ(namesIn(set), (Names{"t1", "b2", "C"}));
    ASSERT_EQ(artSet->RemoveArtFromArtSet(set, toHandle(t1)), kNoErr);
    EXPECT_EQ(artSet->RemoveArtFromArtSet(set, toHandle(t1)), kNotFound);
    EXPECT_EQ(namesIn(set), (Names{"b2", "C"}));
    ArtHandle out = toHandle(t1);
    EXPECT_EQ(artSet->IndexArtSet(set, 2, &out), kIndexOutOfRange);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(artSet->IndexArtSet(set, -1, &out), kIndexOutOfRange);
    ASSERT_EQ(artSet->ClearArtSet(set), kNoErr);
    EXPECT_EQ(namesIn(set), Names{});
    ASSERT_EQ(artSet->DisposeArtSet(&set), kNoErr);
    EXPECT_EQ(h.counters().liveArtSets, 0);
}
