// What the suites hand a module: no selection on art a person could not
// select, no path too long for a module's 16-bit counts, and the words for
// what the host refused.
#include "suite_fixture.hpp"

#include <cstring>
#include <functional>

using namespace host;
using suites_test::SuiteTest;

namespace {

class Reach : public SuiteTest {
protected:
    int32_t selectedBit(Art* a) {
        int32_t attrs = -1;
        EXPECT_EQ(art->GetArtUserAttr(toHandle(a), kArtSelected, &attrs), kNoErr);
        return attrs;
    }
};

TEST_F(Reach, ASelectionOnLockedOrHiddenArtDoesNotTake) {
    const struct {
        const char* what;
        std::function<void(Layer&, Art& group, Art& p)> lock;
    } cases[] = {
        {"locked layer", [](Layer& l, Art&, Art&) { l.editable = false; }},
        {"hidden layer", [](Layer& l, Art&, Art&) { l.visible = false; }},
        {"locked group", [](Layer&, Art& g, Art&) { g.attrs |= kArtLocked; }},
        {"hidden group", [](Layer&, Art& g, Art&) { g.attrs |= kArtHidden; }},
        {"locked art", [](Layer&, Art&, Art& p) { p.attrs |= kArtLocked; }},
        {"hidden art", [](Layer&, Art&, Art& p) { p.attrs |= kArtHidden; }},
        {"open", [](Layer&, Art&, Art&) {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        h.setDocument(std::make_unique<Document>());
        Layer& l = *doc().layers.front();
        Art* g = add(l.root.get(), kGroupArt, "g");
        Art* p = add(g, kPathArt, "p");
        p->segments.resize(3);
        tc.lock(l, *g, *p);
        const bool open = std::strcmp(tc.what, "open") == 0;
        EXPECT_EQ(art->SetArtUserAttr(toHandle(p), kArtSelected, kArtSelected), kNoErr);
        EXPECT_EQ(selectedBit(p), open ? kArtSelected : 0);
        MemHandle matches = nullptr;
        int32_t count = -1;
        ASSERT_EQ(matching->GetSelectedArt(&matches, &count), kNoErr);
        EXPECT_EQ(namesIn(matches, count), open ? std::vector<std::string>{"p"} : std::vector<std::string>{});
    }
}

// Selecting a group selects its members that are neither locked nor hidden
// (nor inside such a member).
TEST_F(Reach, SelectingAGroupLeavesItsLockedAndHiddenMembersOut) {
    h.setDocument(std::make_unique<Document>());
    Art* g = add(root(0), kGroupArt, "g");
    Art* open = add(g, kPathArt, "open");
    Art* locked = add(g, kPathArt, "locked");
    locked->attrs |= kArtLocked;
    Art* hiddenGroup = add(g, kGroupArt, "hidden group");
    hiddenGroup->attrs |= kArtHidden;
    Art* inside = add(hiddenGroup, kPathArt, "inside");
    EXPECT_EQ(art->SetArtUserAttr(toHandle(g), kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(selectedBit(g), kArtSelected);
    EXPECT_EQ(selectedBit(open), kArtSelected);
    EXPECT_EQ(selectedBit(locked), 0);
    EXPECT_EQ(selectedBit(hiddenGroup), 0);
    EXPECT_EQ(selectedBit(inside), 0);
}

// A path of more segments than a module can count (and a compound path with
// such a member) lies between two small paths: walks, matches, art sets and
// the selection pass it by, and selecting or deselecting around it leaves
// its selection as read.
TEST_F(Reach, APathTooLongForTheModulesIsPassedBy) {
    h.setDocument(std::make_unique<Document>());
    Art* g = add(root(0), kGroupArt, "g");
    Art* first = add(g, kPathArt, "first");
    Art* longPath = add(g, kPathArt, "long");
    Art* compound = add(g, kCompoundPathArt, "compound");
    Art* last = add(g, kPathArt, "last");
    for (Art* p : {first, last}) p->segments.resize(3);
    longPath->segments.resize(Art::kMaxModuleSegments + 1);
    add(compound, kPathArt, "ring")->segments.resize(4);
    add(compound, kPathArt, "long ring")->segments.resize(40000);
    longPath->attrs |= kArtSelected;  // as read from a file

    ArtHandle a = nullptr;
    ASSERT_EQ(art->GetArtFirstChild(toHandle(g), &a), kNoErr);
    EXPECT_EQ(nameOf(a), "first");
    ASSERT_EQ(art->GetArtSibling(a, &a), kNoErr);
    EXPECT_EQ(nameOf(a), "last");
    ASSERT_EQ(art->GetArtPriorSibling(a, &a), kNoErr);
    EXPECT_EQ(nameOf(a), "first");

    const ArtMatchSpec paths{kPathArt, 0, 0, 0}, compounds{kCompoundPathArt, 0, 0, 0};
    MemHandle matches = nullptr;
    int32_t count = -1;
    ASSERT_EQ(matching->GetMatchingArt(&paths, 1, &matches, &count), kNoErr);
    EXPECT_EQ(namesIn(matches, count), (std::vector<std::string>{"first", "last"}));
    ASSERT_EQ(matching->GetMatchingArt(&compounds, 1, &matches, &count), kNoErr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(matching->GetSelectedArt(&matches, &count), kNoErr);
    EXPECT_EQ(count, 0);
    ArtSetHandle set = nullptr;
    ASSERT_EQ(artSet->NewArtSet(&set), kNoErr);
    ASSERT_EQ(artSet->LayerArtSet(toHandle(doc().layers.front().get()), set), kNoErr);
    EXPECT_EQ(namesIn(set), (std::vector<std::string>{"g", "first", "last"}));
    ASSERT_EQ(artSet->DisposeArtSet(&set), kNoErr);
    int32_t has = -1;
    ASSERT_EQ(layer->LayerHasSelectedArt(toHandle(doc().layers.front().get()), &has), kNoErr);
    EXPECT_EQ(has, 0);

    // The group selected and deselected around it: its own mark stays.
    EXPECT_EQ(art->SetArtUserAttr(toHandle(g), kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(selectedBit(last), kArtSelected);
    EXPECT_EQ(art->SetArtUserAttr(toHandle(g), kArtSelected, 0), kNoErr);
    EXPECT_NE(longPath->attrs & kArtSelected, 0);
    EXPECT_EQ(compound->attrs & kArtSelected, 0);
    EXPECT_EQ(matching->DeselectAll(), kNoErr);
    EXPECT_NE(longPath->attrs & kArtSelected, 0);
}

// The host keeps what it refused last, per code, with its cause in words.
TEST_F(Reach, TheHostNamesWhatItRefused) {
    h.setDocument(std::make_unique<Document>());
    const uint64_t before = h.refusalCount();
    ArtHandle p = newPath("p");
    PathStyle style = Document::defaultPathStyle();
    style.stroke.width = -3.5f;
    EXPECT_EQ(pathStyle->SetPathStyle(p, &style), kBadParameter);
    int16_t type = 0;
    EXPECT_EQ(art->GetArtType(nullptr, &type), kBadParameter);  // a later refusal of the same code, no cause
    const HostRefusal* refusal = h.latestRefusal(kBadParameter, before);
    ASSERT_NE(refusal, nullptr);
    EXPECT_STREQ(refusal->function, "GetArtType");
    EXPECT_EQ(refusal->cause, "");
    EXPECT_EQ(pathStyle->SetPathStyle(p, &style), kBadParameter);
    refusal = h.latestRefusal(kBadParameter, before);
    ASSERT_NE(refusal, nullptr);
    EXPECT_STREQ(refusal->function, "SetPathStyle");
    EXPECT_EQ(refusal->cause, "the style has a stroke width of -3.500000");
    EXPECT_EQ(h.latestRefusal(kOutOfMemory, before), nullptr);
    EXPECT_EQ(h.latestRefusal(kBadParameter, h.refusalCount()), nullptr);

    // The document's limit on objects, with the limit and the count.
    const std::string held = std::to_string(doc().liveArtCount());
    doc().maxArt = doc().liveArtCount();
    ArtHandle more = nullptr;
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &more), kOutOfMemory);
    refusal = h.latestRefusal(kOutOfMemory, before);
    ASSERT_NE(refusal, nullptr);
    EXPECT_STREQ(refusal->function, "NewArt");
    EXPECT_EQ(refusal->cause,
              "too many objects (limit " + held + "): the document holds " + held + " and was to take 1 more");
    // A call that succeeds in between leaves no cause behind.
    EXPECT_EQ(art->GetArtType(p, &type), kNoErr);
    EXPECT_EQ(art->GetArtType(nullptr, &type), kBadParameter);
    EXPECT_EQ(h.latestRefusal(kBadParameter, before)->cause, "");
}

// A yes or no answer is no refusal: the user is told of no refusal where the
// host refused nothing.
TEST_F(Reach, AYesAnswerIsNoRefusal) {
    DictionaryRef d = nullptr;
    ASSERT_EQ(document->GetDocumentDictionary(&d), kNoErr);
    DictKey key = dict->Key("VRO_Diagrammtyp");
    ASSERT_EQ(dict->SetIntegerEntry(d, key, 3), kNoErr);
    const uint64_t before = h.refusalCount();
    EXPECT_EQ(dict->IsKnown(d, key), 1);
    EXPECT_EQ(dict->IsKnown(d, dict->Key("absent")), 0);
    EXPECT_EQ(h.refusalCount(), before);
    EXPECT_EQ(h.latestRefusal(1, before), nullptr);
}

}  // namespace
