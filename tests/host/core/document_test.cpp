#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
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

namespace {
// The art tree as plain vectors of members, placed by index: the reference
// that the linked tree must agree with after any sequence of edits.
struct Plain {
    std::string name;
    bool container = false;
    Plain* parent = nullptr;
    std::vector<std::unique_ptr<Plain>> members;  // top first

    size_t index() const {
        for (size_t i = 0; i < parent->members.size(); ++i)
            if (parent->members[i].get() == this) return i;
        return SIZE_MAX;
    }
    std::unique_ptr<Plain> detach() {
        auto& list = parent->members;
        const size_t i = index();
        std::unique_ptr<Plain> owned = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        owned->parent = nullptr;
        return owned;
    }
    Plain* adopt(std::unique_ptr<Plain> member, size_t at) {
        member->parent = this;
        return members.insert(members.begin() + static_cast<std::ptrdiff_t>(at), std::move(member))->get();
    }
    std::unique_ptr<Plain> copy() const {
        auto c = std::make_unique<Plain>();
        c->name = name;
        c->container = container;
        for (const auto& m : members) c->adopt(m->copy(), c->members.size());
        return c;
    }
    std::string text() const {
        std::string t = name;
        if (container) {
            t += "(";
            for (const auto& m : members) t += m->text() + " ";
            t += ")";
        }
        return t;
    }
};

std::string treeText(const Art& art) {
    std::string t = art.name;
    if (art.isContainer()) {
        t += "(";
        for (const auto& c : art.children) t += treeText(*c) + " ";
        t += ")";
    }
    return t;
}

// Every way of reaching a member agrees: iteration, numbers, siblings, parent, layer.
void expectLinksAgree(const Art& container, const Layer* layer) {
    size_t i = 0;
    const Art* above = nullptr;
    for (const auto& c : container.children) {
        ASSERT_EQ(c->parent, &container);
        ASSERT_EQ(c->layer, layer);
        ASSERT_EQ(c->indexInParent(), static_cast<int>(i));
        ASSERT_EQ(container.children[i].get(), c.get());
        ASSERT_EQ(c->previousSibling(), above);
        if (above) {
            ASSERT_EQ(above->nextSibling(), c.get());
        }
        above = c.get();
        expectLinksAgree(*c, layer);
        ++i;
    }
    ASSERT_EQ(i, container.children.size());
    if (above) {
        ASSERT_EQ(above->nextSibling(), nullptr);
        ASSERT_EQ(container.children.back().get(), above);
        ASSERT_EQ(std::prev(container.children.end())->get(), above);
    }
    // Bottom to top meets the same members in the opposite order.
    for (auto it = container.children.rbegin(); it != container.children.rend(); ++it) {
        ASSERT_GT(i, 0u);
        ASSERT_EQ(it->get(), container.children[--i].get());
    }
    ASSERT_EQ(i, 0u);
}
}  // namespace

// Random placements, disposals, moves (also into other layers) and
// duplicates give the same trees as placing by index in plain vectors, and
// every art's siblings, index and layer stay right.
TEST(Document, EditsAgreeWithPlacingByIndex) {
    const int16_t orders[] = {kPlaceAbove,          kPlaceBelow,    kPlaceInsideOnTop,
                              kPlaceInsideOnBottom, kPlaceAboveAll, kPlaceBelowAll};
    std::mt19937 random(11u);
    Document doc;
    doc.insertLayer(doc.layers.front().get(), kPlaceBelow, "lower");
    std::vector<std::unique_ptr<Plain>> roots;
    std::unordered_map<const Art*, Plain*> plainOf;
    std::vector<Art*> art;  // live, root groups included
    for (const auto& l : doc.layers) {
        roots.push_back(std::make_unique<Plain>());
        roots.back()->container = true;
        plainOf[l->root.get()] = roots.back().get();
        art.push_back(l->root.get());
    }
    // The plain placement: the container and index, or null.
    auto placement = [&](int16_t order, const Plain* prep, size_t& at) -> Plain* {
        switch (order) {
            case kPlaceInsideOnTop:
            case kPlaceInsideOnBottom:
                if (!prep->container) return nullptr;
                at = order == kPlaceInsideOnTop ? 0 : prep->members.size();
                return const_cast<Plain*>(prep);
            case kPlaceAbove:
            case kPlaceBelow:
                if (!prep->parent) return nullptr;
                at = prep->index() + (order == kPlaceBelow ? 1 : 0);
                return prep->parent;
            default: {
                Plain* root = order == kPlaceAboveAll ? roots.front().get() : roots.back().get();
                at = order == kPlaceAboveAll ? 0 : root->members.size();
                return root;
            }
        }
    };
    auto pick = [&] { return art[random() % art.size()]; };
    auto link = [&](auto&& self, Art* a, Plain* p) -> void {
        plainOf[a] = p;
        art.push_back(a);
        size_t i = 0;
        for (const auto& c : a->children) self(self, c.get(), p->members[i++].get());
    };
    int made = 0;
    for (int step = 0; step < 3000; ++step) {
        const int16_t order = orders[random() % 6];
        Art* prep = pick();
        Plain* plainPrep = plainOf.at(prep);
        size_t at = 0;
        switch (random() % 8) {
            case 0:
            case 1:
            case 2: {  // new art
                const int16_t type = random() % 3 == 0 ? kGroupArt : kPathArt;
                Art* a = doc.newArt(type, order, prep);
                Plain* into = placement(order, plainPrep, at);
                ASSERT_EQ(a != nullptr, into != nullptr) << step;
                if (!a) break;
                a->name = std::to_string(made++);
                auto p = std::make_unique<Plain>();
                p->name = a->name;
                p->container = type == kGroupArt;
                link(link, a, into->adopt(std::move(p), at));
                break;
            }
            case 3:
            case 4: {  // dispose
                if (!prep->parent) break;
                std::vector<const Art*> gone;
                std::function<void(const Art*)> collect = [&](const Art* a) {
                    gone.push_back(a);
                    for (const auto& c : a->children) collect(c.get());
                };
                collect(prep);
                plainPrep->detach();
                doc.disposeArt(prep);
                for (const Art* g : gone) {
                    EXPECT_FALSE(doc.isLive(g));
                    plainOf.erase(g);
                    art.erase(std::find(art.begin(), art.end(), g));
                }
                break;
            }
            case 5:
            case 6: {  // move
                Art* a = pick();
                Plain* plainA = plainOf.at(a);
                bool inside = false;
                for (const Plain* p = plainPrep; p; p = p->parent) inside |= p == plainA;
                const bool moved = doc.reorderArt(a, order, prep);
                if (!plainA->parent || inside) {
                    ASSERT_FALSE(moved) << step;
                    break;
                }
                Plain* from = plainA->parent;
                const size_t was = plainA->index();
                auto owned = plainA->detach();
                Plain* into = placement(order, plainPrep, at);
                ASSERT_EQ(moved, into != nullptr) << step;
                if (into)
                    into->adopt(std::move(owned), at);
                else
                    from->adopt(std::move(owned), was);  // a refused move leaves it where it was
                break;
            }
            default: {  // duplicate (small subtrees: copies of copies would grow without end)
                Art* a = pick();
                if (plainOf.at(a)->text().size() > 60) break;
                Art* copy = doc.duplicateArt(a, order, prep);
                Plain* into = placement(order, plainPrep, at);
                ASSERT_EQ(copy != nullptr, into != nullptr) << step;
                if (copy) link(link, copy, into->adopt(plainOf.at(a)->copy(), at));
                break;
            }
        }
        for (size_t l = 0; l < doc.layers.size(); ++l) {
            ASSERT_EQ(treeText(*doc.layers[l]->root), roots[l]->text()) << step;
            expectLinksAgree(*doc.layers[l]->root, doc.layers[l].get());
        }
    }
    // An undo snapshot gives back the same trees.
    auto snapshot = doc.clone();
    for (const auto& l : doc.layers)
        while (!l->root->children.empty()) doc.disposeArt(l->root->children.back().get());
    doc.restoreArtwork(*snapshot);
    for (size_t l = 0; l < doc.layers.size(); ++l) {
        EXPECT_EQ(treeText(*doc.layers[l]->root), roots[l]->text());
        expectLinksAgree(*doc.layers[l]->root, doc.layers[l].get());
    }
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

// The document's flat index against a standard map: random sets, replaces
// and erases (clustered keys, as addresses and serials are), every key looked
// up after each step of a run.
TEST(FlatTable, AgreesWithAStandardMapThroughRandomEdits) {
    std::mt19937_64 random(77);
    for (int run = 0; run < 20; ++run) {
        FlatTable<uint64_t> table;
        std::unordered_map<uint64_t, uint64_t> oracle;
        const uint64_t base = 0x10000 + random() % 1000, spread = 50 + random() % 400;
        for (int step = 0; step < 3000; ++step) {
            const uint64_t key = base + (random() % spread) * (run % 2 ? 352 : 1);
            if (random() % 3 == 0) {
                EXPECT_EQ(table.erase(key), oracle.erase(key) == 1);
            } else {
                const uint64_t value = random();
                table.set(key, value);
                oracle[key] = value;
            }
            ASSERT_EQ(table.size(), oracle.size());
            if (step % 100 == 0 || step > 2900) {
                for (uint64_t k = base; k < base + spread * (run % 2 ? 352 : 1); k += run % 2 ? 352 : 1) {
                    const uint64_t* found = table.find(k);
                    auto it = oracle.find(k);
                    ASSERT_EQ(found != nullptr, it != oracle.end()) << "run " << run << " step " << step << " key " << k;
                    if (found) {
                        EXPECT_EQ(*found, it->second);
                    }
                }
            }
        }
    }
}

// The document's art sets: found by a key drawn from the art (here its
// serial, spread out or dense as a sheet's are), against a standard map.
TEST(FlatSet, AgreesWithAStandardMapThroughRandomEdits) {
    struct BySerial {
        uint64_t operator()(const Art* art) const { return art->serial; }
    };
    std::mt19937_64 random(78);
    for (int run = 0; run < 20; ++run) {
        const uint64_t base = 0x10000 + random() % 1000, spread = 50 + random() % 400;
        const uint64_t stride = run % 2 ? 352 : 1;
        // Two art objects per key, so that setting one replaces the other.
        std::vector<std::unique_ptr<Art>> pool;
        for (uint64_t k = 0; k < 2 * spread; ++k) {
            pool.push_back(std::make_unique<Art>());
            pool.back()->serial = base + (k / 2) * stride;
        }
        FlatSet<BySerial> set;
        std::unordered_map<uint64_t, Art*> oracle;
        for (int step = 0; step < 3000; ++step) {
            Art* art = pool[random() % pool.size()].get();
            if (random() % 3 == 0) {
                EXPECT_EQ(set.erase(art->serial), oracle.erase(art->serial) == 1);
            } else {
                set.set(art);
                oracle[art->serial] = art;
            }
            ASSERT_EQ(set.size(), oracle.size());
            if (step % 100 == 0 || step > 2900) {
                for (uint64_t k = base; k < base + spread * stride; k += stride) {
                    auto it = oracle.find(k);
                    ASSERT_EQ(set.find(k), it == oracle.end() ? nullptr : it->second)
                        << "run " << run << " step " << step << " key " << k;
                }
            }
        }
    }
}
