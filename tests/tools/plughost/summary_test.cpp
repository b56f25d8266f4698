// The one-line change summary: what counts as created, deleted, changed,
// and how the selection is told.
#include "summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using host::Art;
using host::Document;
using plughost::compare;
using plughost::DocumentState;

namespace {

Art* path(Document& doc, float x, const std::string& name = {}) {
    Art* a = doc.newArt(kPathArt, kPlaceInsideOnTop, nullptr);
    a->segments = {PathSegment{{x, 0}, {x, 0}, {x, 0}, 1}, PathSegment{{x + 10, 0}, {x + 10, 0}, {x + 10, 0}, 1}};
    a->name = name;
    return a;
}

// A message-log entry as a module writes it: its title and the number of the last entry.
void logEntry(Document& doc, int number, const std::string& title) {
    host::DictEntry& last = doc.dictionary->set("ActuellMessages");
    last.type = kIntegerEntry;
    last.integer = number;
    host::DictEntry& e = doc.dictionary->set("PlugInMessage0" + std::to_string(number));
    e.type = kStringEntry;
    e.string = title;
}

// Three paths a, b, c (c on top), a selected.
struct Fixture {
    Document doc;
    Art* a;
    Art* b;
    Art* c;
    Fixture() {
        a = path(doc, 0, "a");
        b = path(doc, 20, "b");
        c = path(doc, 40, "c");
        a->attrs |= kArtSelected;
    }
};

TEST(ChangeSummary, EachKindOfChange) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        const char* line;
    };
    const Case cases[] = {
        {"nothing", [](Fixture&) {}, "no change"},
        {"the same values written again", [](Fixture& f) { f.b->segments = std::vector(f.b->segments); },
         "no change"},
        {"selection only",
         [](Fixture& f) {
             f.b->attrs |= kArtSelected;
             f.c->attrs |= kArtSelected;
         },
         "changed: 0 created, 0 deleted, 0 changed; selection 1 \u2192 3"},
        {"selection moved, count kept",
         [](Fixture& f) {
             f.a->attrs &= ~kArtSelected;
             f.b->attrs |= kArtSelected;
         },
         "changed: 0 created, 0 deleted, 0 changed; selection 1 \u2192 1"},
        {"one anchor deselected",
         [](Fixture& f) { f.a->setSegmentSelection(1, kSegmentNotSelected); },
         "changed: 0 created, 0 deleted, 0 changed; selection 1 \u2192 1"},
        {"geometry", [](Fixture& f) { f.b->segments[1].anchor.y = 1; },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"a handle", [](Fixture& f) { f.b->segments[0].out.x += 0.001f; },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"a corner flag", [](Fixture& f) { f.b->segments[1].corner = !f.b->segments[1].corner; },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"two anchors swapped",
         [](Fixture& f) { std::swap(f.b->segments[0].anchor, f.b->segments[1].anchor); },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"name, style, lock",
         [](Fixture& f) {
             f.a->name = "A";
             f.b->style.edit().stroke.width = 3;
             f.c->attrs |= kArtLocked;
         },
         "changed: 0 created, 0 deleted, 3 changed; selection 1 \u2192 1"},
        {"a dictionary entry",
         [](Fixture& f) {
             f.b->dictionary = std::make_shared<host::Dictionary>();
             f.b->dictionary->set("k").type = kIntegerEntry;
         },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"created and deleted",
         [](Fixture& f) {
             path(f.doc, 60);
             f.doc.disposeArt(f.c);
             f.doc.disposeArt(f.a);
         },
         "changed: 1 created, 2 deleted, 0 changed; selection 1 \u2192 0"},
        {"replaced by a copy elsewhere",
         [](Fixture& f) {
             f.doc.duplicateArt(f.b, kPlaceAbove, f.c);
             f.doc.disposeArt(f.b);
         },
         "changed: 1 created, 1 deleted, 0 changed; selection 1 \u2192 1"},
        // New art of the same type and name in the same place is taken for the art it replaced.
        {"rebuilt in place",
         [](Fixture& f) {
             f.doc.duplicateArt(f.b, kPlaceAbove, f.b)->segments[0].anchor.y = 7;
             f.doc.disposeArt(f.b);
         },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"undone: all art copies of what was",
         [](Fixture& f) {
             auto snapshot = f.doc.clone();
             f.b->segments[0].anchor.y = 7;
             f.doc.restoreArtwork(*snapshot);
         },
         "no change"},
        {"undone, then changed",
         [](Fixture& f) {
             auto snapshot = f.doc.clone();
             f.doc.restoreArtwork(*snapshot);
             f.doc.walk([](Art* a) {
                 if (a->name == "a") a->segments[0].anchor.y = 7;
             });
         },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        // Bringing a to the front moves one art, not all three.
        {"order", [](Fixture& f) { f.doc.reorderArt(f.a, kPlaceAbove, f.c); },
         "changed: 0 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
        {"into a group",
         [](Fixture& f) {
             Art* g = f.doc.newArt(kGroupArt, kPlaceAbove, f.c);
             f.doc.reorderArt(f.b, kPlaceInsideOnTop, g);
         },
         "changed: 1 created, 0 deleted, 1 changed; selection 1 \u2192 1"},
    };
    for (const Case& c : cases) {
        Fixture f;
        const DocumentState before(&f.doc);
        c.change(f);
        EXPECT_EQ(compare(before, DocumentState(&f.doc)).line(), c.line) << c.what;
    }
}

// What the file keeps beside art: layers, the document dictionary and the
// message log. An empty layer made, or a log entry added, is a change.
TEST(ChangeSummary, LayersDictionaryAndLog) {
    struct Case {
        const char* what;
        std::function<void(Document&)> setup;   // before the state is taken
        std::function<void(Document&)> change;
        std::string line;
    };
    const std::string none = "changed: 0 created, 0 deleted, 0 changed; selection 1 \u2192 1";
    auto nothing = [](Document&) {};
    const Case cases[] = {
        {"an empty layer made", nothing,
         [](Document& d) { d.insertLayer(nullptr, kPlaceAboveAll, "calculated areas"); }, none + "; 1 layer created"},
        {"two layers and a log entry", nothing,
         [](Document& d) {
             d.insertLayer(nullptr, kPlaceAboveAll, "x");
             d.insertLayer(nullptr, kPlaceBelowAll, "y");
             logEntry(d, 0, "Wendrik");
         },
         none + "; 2 layers created; log +1 entry"},
        {"the layer with the art deleted", [](Document& d) { d.insertLayer(nullptr, kPlaceBelowAll, "x"); },
         [](Document& d) { d.deleteLayer(d.layers.front().get()); },
         "changed: 0 created, 3 deleted, 0 changed; selection 1 \u2192 0; 1 layer deleted"},
        {"title, visibility, lock",
         [](Document& d) {
             for (const char* title : {"x", "y", "z"}) d.insertLayer(nullptr, kPlaceBelowAll, title);
         },
         [](Document& d) {
             d.layers[1]->title = "X";
             d.layers[2]->visible = false;
             d.layers[3]->editable = false;
         },
         none + "; 3 layers changed"},
        {"a layer brought to the top",
         [](Document& d) {
             for (const char* title : {"x", "y"}) d.insertLayer(nullptr, kPlaceBelowAll, title);
         },
         [](Document& d) { std::rotate(d.layers.begin(), d.layers.end() - 1, d.layers.end()); },
         none + "; 1 layer changed"},
        {"a dictionary entry", nothing,
         [](Document& d) {
             host::DictEntry& e = d.dictionary->set("VRO_Schwellwert1");
             e.type = kRealEntry;
             e.real = 2.5f;
         },
         none + "; document dictionary changed"},
        {"a log entry", nothing, [](Document& d) { logEntry(d, 0, "Ostrevel"); }, none + "; log +1 entry"},
        {"two log entries", [](Document& d) { logEntry(d, 0, "Ostrevel"); },
         [](Document& d) {
             logEntry(d, 1, "Ostrevel");
             logEntry(d, 2, "Wendrik");
         },
         none + "; log +2 entries"},
        {"a log entry rewritten", [](Document& d) { logEntry(d, 0, "Ostrevel"); },
         [](Document& d) { logEntry(d, 0, "Wendrik"); }, none + "; log changed"},
        {"a log entry removed",
         [](Document& d) {
             logEntry(d, 0, "Ostrevel");
             logEntry(d, 1, "Wendrik");
         },
         [](Document& d) {
             d.dictionary->set("ActuellMessages").integer = 0;
             d.dictionary->erase("PlugInMessage01");
         },
         none + "; log \u22121 entry"},
        {"a log entry written again as it was", [](Document& d) { logEntry(d, 0, "Ostrevel"); },
         [](Document& d) { logEntry(d, 0, "Ostrevel"); }, "no change"},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.setup(f.doc);
        const DocumentState before(&f.doc);
        c.change(f.doc);
        EXPECT_EQ(compare(before, DocumentState(&f.doc)).line(), c.line) << c.what;
    }
}

// Another document (a file opened meanwhile): all art is new.
TEST(ChangeSummary, AnotherDocumentAndNone) {
    Fixture f;
    Fixture g;
    EXPECT_EQ(compare(DocumentState(&f.doc), DocumentState(&g.doc)).line(),
              "changed: 3 created, 3 deleted, 0 changed; selection 1 \u2192 1; 1 layer created; 1 layer deleted");
    EXPECT_EQ(compare(DocumentState(), DocumentState(&g.doc)).line(),
              "changed: 3 created, 0 deleted, 0 changed; selection 0 \u2192 1; 1 layer created");
    EXPECT_EQ(compare(DocumentState(), DocumentState()).line(), "no change");
}

// What the art of two states amounts to, counted plainly: each art of after
// looked up in before by serial, else among the art of before whose serial
// is gone by its place; art that moved among its siblings from the longest
// run that kept its order, by a quadratic table.
struct PlainCount {
    size_t created = 0, deleted = 0, changed = 0;
    bool selectionChanged = false;
};

PlainCount countPlainly(const DocumentState& before, const DocumentState& after) {
    const auto& b = before.art();
    const auto& a = after.art();
    auto inAfter = [&](uint64_t serial) {
        return std::any_of(a.begin(), a.end(), [&](const auto& r) { return r.serial == serial; });
    };
    std::vector<long> was(a.size(), -1);
    std::vector<bool> used(b.size(), false);
    for (size_t k = 0; k < a.size(); ++k)
        for (size_t j = 0; j < b.size(); ++j)
            if (b[j].serial == a[k].serial) was[k] = static_cast<long>(j), used[j] = true;
    for (size_t k = 0; k < a.size(); ++k)
        for (size_t j = 0; j < b.size() && was[k] < 0; ++j)
            if (!used[j] && !inAfter(b[j].serial) && b[j].place == a[k].place) was[k] = static_cast<long>(j), used[j] = true;
    auto parentBefore = [&](uint64_t parent) {
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].serial == parent && was[k] >= 0) return b[static_cast<size_t>(was[k])].serial;
        return parent;
    };
    PlainCount c;
    std::vector<std::pair<uint64_t, std::pair<uint32_t, uint32_t>>> stayed;  // old parent, (new, old position)
    for (size_t k = 0; k < a.size(); ++k) {
        if (was[k] < 0) {
            ++c.created;
            c.selectionChanged |= a[k].selected;
            continue;
        }
        const auto& old = b[static_cast<size_t>(was[k])];
        c.selectionChanged |= old.selected != a[k].selected || old.segmentSelection != a[k].segmentSelection;
        if (old.fingerprint != a[k].fingerprint || old.parent != parentBefore(a[k].parent))
            ++c.changed;
        else
            stayed.push_back({old.parent, {a[k].position, old.position}});
    }
    for (size_t j = 0; j < b.size(); ++j) {
        if (used[j]) continue;
        ++c.deleted;
        c.selectionChanged |= b[j].selected;
    }
    std::sort(stayed.begin(), stayed.end());
    for (size_t from = 0; from < stayed.size();) {
        size_t to = from;
        while (to < stayed.size() && stayed[to].first == stayed[from].first) ++to;
        std::vector<size_t> longest(to - from, 1);
        size_t best = 0;
        for (size_t i = from; i < to; ++i) {
            for (size_t j = from; j < i; ++j)
                if (stayed[j].second.second < stayed[i].second.second)
                    longest[i - from] = std::max(longest[i - from], longest[j - from] + 1);
            best = std::max(best, longest[i - from]);
        }
        c.changed += (to - from) - best;
        from = to;
    }
    return c;
}

// Seeded random edits on a map of three layers of paths and groups of paths
// (some selected): changed geometry and selection, art deleted, new,
// duplicated, rebuilt in its place, moved among its siblings and into
// groups. The summary counts as the plain count does.
TEST(ChangeSummary, RandomEditsCountAsAPlainCount) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
        Document doc;
        for (int l = 0; l < 3; ++l) {
            doc.insertLayer(nullptr, kPlaceAboveAll, "Ebene " + std::to_string(l));
            for (int i = 0; i < 12; ++i) {
                Art* parent = nullptr;
                if (below(4) == 0) {
                    parent = doc.newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
                    parent->name = below(2) ? "Gruppe" : "";
                }
                for (size_t k = parent ? 1 + below(4) : 1; k-- > 0;) {
                    Art* a = path(doc, static_cast<float>(below(100)), below(3) ? "" : "Weg");
                    if (parent) doc.reorderArt(a, kPlaceInsideOnTop, parent);
                    if (below(4) == 0) a->attrs |= kArtSelected;
                }
            }
        }
        const DocumentState before(&doc);
        for (size_t edits = 1 + below(12); edits-- > 0;) {
            std::vector<Art*> all;
            doc.walk([&](Art* a) { all.push_back(a); });
            if (all.size() < 2) break;
            Art* a = all[below(all.size())];
            Art* other = all[below(all.size())];
            switch (below(8)) {
                case 0:
                    if (!a->segments.empty()) a->segments[0].anchor.y += 1;
                    break;
                case 1: a->attrs ^= kArtSelected; break;
                case 2: doc.disposeArt(a); break;
                case 3: path(doc, 5, "Neu"); break;
                case 4: doc.duplicateArt(a, kPlaceAbove, other); break;
                case 5:  // rebuilt in its place: new art of the same type and name
                    if (a->type == kPathArt) {
                        doc.duplicateArt(a, kPlaceAbove, a)->segments[0].anchor.x += 2;
                        doc.disposeArt(a);
                    }
                    break;
                case 6: doc.reorderArt(a, below(2) ? kPlaceAbove : kPlaceBelow, other); break;
                case 7:
                    if (other->type == kGroupArt) doc.reorderArt(a, kPlaceInsideOnTop, other);
                    break;
            }
        }
        const DocumentState after(&doc);
        const plughost::ChangeSummary s = compare(before, after);
        const PlainCount plain = countPlainly(before, after);
        EXPECT_EQ(s.created, plain.created) << "seed " << seed;
        EXPECT_EQ(s.deleted, plain.deleted) << "seed " << seed;
        EXPECT_EQ(s.changed, plain.changed) << "seed " << seed;
        EXPECT_EQ(s.selectionChanged, plain.selectionChanged) << "seed " << seed;
        EXPECT_EQ(s.selectedAfter, static_cast<size_t>(std::count_if(after.art().begin(), after.art().end(),
                                                                     [](const auto& r) { return r.selected; })))
            << "seed " << seed;
    }
}

}  // namespace

