#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host;

namespace {
std::vector<std::string> walkNames(const Document& doc) {
    std::vector<std::string> names;
    doc.walk([&](Art* a) { names.push_back(a->name); });
    return names;
}
}  // namespace

// The walk order that matching results depend on: layers top first, each
// tree in pre-order, a container before its members, top child first.
TEST(Document, WalkOrderIsLayersTopFirstPreOrder) {
    Document doc;
    Layer* bottom = doc.layers.front().get();
    Layer* top = doc.insertLayer(bottom, kPlaceAbove, "top");
    ASSERT_EQ(doc.layerIndex(top), 0);
    doc.currentLayer = bottom;
    Art* g = doc.newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
    g->name = "g";
    Art* a = doc.newArt(kPathArt, kPlaceInsideOnTop, g);
    a->name = "a";
    Art* b = doc.newArt(kPathArt, kPlaceInsideOnTop, g);  // b above a
    b->name = "b";
    Art* p = doc.newArt(kPathArt, kPlaceBelow, g);
    p->name = "p";
    doc.currentLayer = top;
    Art* t = doc.newArt(kPathArt, kPlaceInsideOnTop, nullptr);
    t->name = "t";
    EXPECT_EQ(walkNames(doc), (std::vector<std::string>{"t", "g", "b", "a", "p"}));
}

TEST(Document, DisposedArtIsNoLongerLive) {
    Document doc;
    Art* g = doc.newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
    Art* a = doc.newArt(kPathArt, kPlaceInsideOnTop, g);
    ASSERT_TRUE(doc.isLive(a));
    doc.disposeArt(g);
    EXPECT_FALSE(doc.isLive(g));
    EXPECT_FALSE(doc.isLive(a));
    EXPECT_EQ(doc.newArt(kPathArt, kPlaceAbove, a), nullptr);  // stale prep refused
}

TEST(Document, ReorderRefusesMovingIntoItself) {
    Document doc;
    Art* g = doc.newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
    Art* inner = doc.newArt(kGroupArt, kPlaceInsideOnTop, g);
    EXPECT_FALSE(doc.reorderArt(g, kPlaceInsideOnTop, inner));
    EXPECT_TRUE(doc.isLive(g));
    EXPECT_EQ(inner->parent, g);
}

TEST(Document, EditableFollowsLayerAndContainers) {
    Document doc;
    Art* g = doc.newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
    Art* a = doc.newArt(kPathArt, kPlaceInsideOnTop, g);
    EXPECT_TRUE(doc.isEditable(a));
    g->attrs |= kArtLocked;
    EXPECT_FALSE(doc.isEditable(a));
    g->attrs = 0;
    doc.layers.front()->visible = false;
    EXPECT_FALSE(doc.isEditable(a));
}

TEST(Memory, HandlesAreZeroFilledCheckedAndCounted) {
    Host h;
    MemHandle m = nullptr;
    ASSERT_EQ(h.memory().newHandle(16, &m), kNoErr);
    EXPECT_EQ(h.counters().liveHandles, 1);
    void* p = nullptr;
    ASSERT_EQ(h.memory().pointer(m, &p), kNoErr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint8_t*>(p)[i], 0);
    ASSERT_EQ(h.memory().disposeHandle(m), kNoErr);
    EXPECT_EQ(h.memory().disposeHandle(m), kBadParameter);  // disposed twice
    EXPECT_EQ(h.memory().pointer(reinterpret_cast<MemHandle>(&h), &p), kBadParameter);  // foreign
    EXPECT_EQ(h.counters().liveHandles, 0);
}

TEST(Suites, UnknownNameOrVersionIsNotFoundAndAcquisitionsAreCounted) {
    Host h;
    const void* s = nullptr;
    EXPECT_EQ(h.basicServices()->AcquireSuite("No Such Suite", 1, &s), kSuiteNotFound);
    EXPECT_EQ(h.basicServices()->AcquireSuite(kRealMathSuite, 99, &s), kSuiteNotFound);
    ASSERT_EQ(h.basicServices()->AcquireSuite("ATE WordsIterator Suite", 1, &s), kNoErr);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(h.counters().suiteAcquisitions, 1);
    EXPECT_EQ(h.basicServices()->ReleaseSuite("ATE WordsIterator Suite", 1), kNoErr);
    EXPECT_EQ(h.counters().suiteAcquisitions, 0);
}
