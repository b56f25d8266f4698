// The one-line change summary: what counts as created, deleted, changed,
// and how the selection is told.
#include "summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
