// The one-line change summary: what counts as created, deleted, changed,
// and how the selection is told.
#include "summary.hpp"

#include <gtest/gtest.h>

#include <functional>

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
        {"name, style, lock",
         [](Fixture& f) {
             f.a->name = "A";
             f.b->style.stroke.width = 3;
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

// Another document (a file opened meanwhile): all art is new.
TEST(ChangeSummary, AnotherDocumentAndNone) {
    Fixture f;
    Fixture g;
    EXPECT_EQ(compare(DocumentState(&f.doc), DocumentState(&g.doc)).line(),
              "changed: 3 created, 3 deleted, 0 changed; selection 1 \u2192 1");
    EXPECT_EQ(compare(DocumentState(), DocumentState(&g.doc)).line(),
              "changed: 3 created, 0 deleted, 0 changed; selection 0 \u2192 1");
    EXPECT_EQ(compare(DocumentState(), DocumentState()).line(), "no change");
}

}  // namespace
