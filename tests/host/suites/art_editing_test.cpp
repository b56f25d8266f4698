// Creating and changing art: refusals on locked and hidden layers and art,
// placement by paint order, path segments, styles.
#include "suite_fixture.hpp"

#include <cmath>
#include <cstring>
#include <functional>

using namespace host;
using suites_test::SuiteTest;

namespace {

class Editing : public SuiteTest {
protected:
    // Every operation that changes art x (a path).
    std::vector<std::pair<const char*, std::function<ErrorCode()>>> changes(ArtHandle x) {
        static PathSegment seg{};
        static const FloatMatrix shift{1, 0, 0, 1, 5, 5};
        static const PathStyle style = Document::defaultPathStyle();
        return {
            {"DisposeArt", [=, this] { return art->DisposeArt(x); }},
            {"ReorderArt", [=, this] { return art->ReorderArt(x, kPlaceAboveAll, nullptr); }},
            {"SetArtName", [=, this] { return art->SetArtName(x, "renamed"); }},
            {"TransformArt", [=, this] { return art->TransformArt(x, &shift); }},
            {"SetPathSegmentCount", [=, this] { return path->SetPathSegmentCount(x, 1); }},
            {"SetPathSegments", [=, this] { return path->SetPathSegments(x, 0, 1, &seg); }},
            {"InsertPathSegments", [=, this] { return path->InsertPathSegments(x, -1, 1, &seg); }},
            {"DeletePathSegments", [=, this] { return path->DeletePathSegments(x, 0, 1); }},
            {"SetPathClosed", [=, this] { return path->SetPathClosed(x, 1); }},
            {"ReversePathSegments", [=, this] { return path->ReversePathSegments(x); }},
            {"SetPathStyle", [=, this] { return pathStyle->SetPathStyle(x, &style); }},
            {"SetOpacity", [=, this] { return blend->SetOpacity(x, 0.5f); }},
        };
    }

    // Every operation that creates art beside x, in x's container.
    std::vector<std::pair<const char*, std::function<ErrorCode()>>> placements(ArtHandle x) {
        return {
            {"NewArt", [=, this] { ArtHandle o; return art->NewArt(kPathArt, kPlaceAbove, x, &o); }},
            {"DuplicateArt", [=, this] { ArtHandle o; return art->DuplicateArt(x, kPlaceBelow, x, &o); }},
            {"NewPointText", [=, this] { ArtHandle o; return textFrame->NewPointText(kPlaceAbove, x, 0, {0, 0}, &o); }},
        };
    }

    // Reading and selecting stay allowed.
    void expectReadable(ArtHandle x) {
        int16_t count = 0;
        PathSegment seg{};
        PathStyle style{};
        FloatRect bounds{};
        EXPECT_EQ(path->GetPathSegmentCount(x, &count), kNoErr);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(path->GetPathSegments(x, 0, 1, &seg), kNoErr);
        EXPECT_EQ(pathStyle->GetPathStyle(x, &style), kNoErr);
        EXPECT_EQ(art->GetArtBounds(x, &bounds), kNoErr);
        EXPECT_EQ(nameOf(x), "p");
        EXPECT_EQ(art->SetArtUserAttr(x, kArtSelected, kArtSelected), kNoErr);
        EXPECT_EQ(art->SetArtUserAttr(x, kArtSelected, 0), kNoErr);
    }
};

}  // namespace

// Locked or hidden art refuses changes; new art beside it is refused only
// when its container or layer is locked or hidden.
TEST_F(Editing, LockedOrHiddenLayersAndArtRefuseChangesButNotReading) {
    const struct {
        const char* what;
        std::function<void(Layer&, Art& group, Art& p)> lock;
        bool containerClosed;
    } cases[] = {
        {"locked layer", [](Layer& l, Art&, Art&) { l.editable = false; }, true},
        {"hidden layer", [](Layer& l, Art&, Art&) { l.visible = false; }, true},
        {"locked group", [](Layer&, Art& g, Art&) { g.attrs |= kArtLocked; }, true},
        {"hidden group", [](Layer&, Art& g, Art&) { g.attrs |= kArtHidden; }, true},
        {"locked art", [](Layer&, Art&, Art& p) { p.attrs |= kArtLocked; }, false},
        {"hidden art", [](Layer&, Art&, Art& p) { p.attrs |= kArtHidden; }, false},
    };
    for (const auto& tc : cases) {
        h.setDocument(std::make_unique<Document>());
        Layer& l = *doc().layers.front();
        Art* g = add(l.root.get(), kGroupArt, "g");
        Art* p = add(g, kPathArt, "p");
        p->segments.resize(3);
        tc.lock(l, *g, *p);
        for (const auto& [call, run] : changes(toHandle(p)))
            EXPECT_EQ(run(), kLayerLockedOrHidden) << tc.what << ": " << call;
        EXPECT_TRUE(doc().isLive(p)) << tc.what;
        EXPECT_EQ(p->segments.size(), 3u) << tc.what;
        expectReadable(toHandle(p));
        for (const auto& [call, run] : placements(toHandle(p)))
            EXPECT_EQ(run(), tc.containerClosed ? kLayerLockedOrHidden : kNoErr) << tc.what << ": " << call;
        EXPECT_EQ(g->children.size(), tc.containerClosed ? 1u : 4u) << tc.what;
        // The user can always lock and unlock, show and hide.
        EXPECT_EQ(art->SetArtUserAttr(toHandle(p), kArtLocked | kArtHidden, 0), kNoErr);
        EXPECT_EQ(p->attrs & (kArtLocked | kArtHidden), 0);
    }
}

TEST_F(Editing, NewArtGoesToTheCurrentLayerUnlessLocked) {
    LayerHandle first = nullptr, marker = nullptr;
    ASSERT_EQ(layer->GetCurrentLayer(&first), kNoErr);
    // A layer inserted above all, as the marker layers are, gets art of paint order "above all".
    ASSERT_EQ(layer->InsertLayer(nullptr, kPlaceAboveAll, &marker), kNoErr);
    ASSERT_EQ(layer->SetLayerTitle(marker, "MARKIERUNG Test"), kNoErr);
    ArtHandle mark = nullptr, plain = nullptr;
    ASSERT_EQ(art->NewArt(kPathArt, kPlaceAboveAll, nullptr, &mark), kNoErr);
    ASSERT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &plain), kNoErr);
    LayerHandle of = nullptr;
    ASSERT_EQ(art->GetLayerOfArt(mark, &of), kNoErr);
    EXPECT_EQ(of, marker);
    ASSERT_EQ(art->GetLayerOfArt(plain, &of), kNoErr);
    EXPECT_EQ(of, first);

    ASSERT_EQ(layer->SetLayerEditable(first, 0), kNoErr);
    ArtHandle refused = plain;
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &refused), kLayerLockedOrHidden);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(art->ReorderArt(mark, kPlaceAbove, plain), kLayerLockedOrHidden);  // into the locked layer
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceAboveAll, nullptr, &refused), kNoErr);   // the marker layer is open

    // A layer's root group shows and sets the layer's lock; other art keeps its own attributes.
    ArtHandle rootGroup = nullptr;
    int32_t attrs = 0;
    ASSERT_EQ(art->GetFirstArtOfLayer(first, &rootGroup), kNoErr);
    ASSERT_EQ(art->GetArtUserAttr(rootGroup, kArtLocked | kArtHidden, &attrs), kNoErr);
    EXPECT_EQ(attrs, kArtLocked);
    ASSERT_EQ(art->GetArtUserAttr(plain, kArtLocked, &attrs), kNoErr);
    EXPECT_EQ(attrs, 0);
    ASSERT_EQ(art->SetArtUserAttr(rootGroup, kArtLocked | kArtHidden, kArtHidden), kNoErr);
    int32_t editable = 0, visible = 1;
    ASSERT_EQ(layer->GetLayerEditable(first, &editable), kNoErr);
    ASSERT_EQ(layer->GetLayerVisible(first, &visible), kNoErr);
    EXPECT_EQ(editable, 1);
    EXPECT_EQ(visible, 0);
}

// A layer has art when its root group has any child at all, whatever the
// child's kind or attributes and whatever the layer's own state.
TEST_F(Editing, LayerHasArtSeesEveryChildOfTheRootGroup) {
    const struct {
        const char* what;
        std::function<void(Layer&)> fill;
        int32_t hasArt;
    } cases[] = {
        {"empty", [](Layer&) {}, 0},
        {"empty and hidden", [](Layer& l) { l.visible = false; }, 0},
        {"a hidden group only",
         [this](Layer& l) { add(l.root.get(), kGroupArt, "g")->attrs = kArtHidden; }, 1},
        {"a locked path only", [this](Layer& l) { add(l.root.get(), kPathArt, "p")->attrs = kArtLocked; }, 1},
        {"a path on a hidden locked layer",
         [this](Layer& l) {
             add(l.root.get(), kPathArt, "p");
             l.visible = l.editable = false;
         },
         1},
        {"a group and a path", [this](Layer& l) {
             add(add(l.root.get(), kGroupArt, "g"), kPathArt, "inner");
             add(l.root.get(), kPathArt, "p");
         }, 1},
    };
    for (const auto& tc : cases) {
        h.setDocument(std::make_unique<Document>());
        Layer& l = *doc().layers.front();
        tc.fill(l);
        int32_t hasArt = -1;
        ASSERT_EQ(layer->LayerHasArt(toHandle(&l), &hasArt), kNoErr) << tc.what;
        EXPECT_EQ(hasArt, tc.hasArt) << tc.what;
    }

    int local = 0;
    int32_t hasArt = -1;
    EXPECT_EQ(layer->LayerHasArt(nullptr, &hasArt), kBadParameter);
    EXPECT_EQ(hasArt, 0);
    EXPECT_EQ(layer->LayerHasArt(static_cast<LayerHandle>(static_cast<void*>(&local)), &hasArt), kBadParameter);
    EXPECT_EQ(layer->LayerHasArt(toHandle(doc().layers.front().get()), nullptr), kBadParameter);
}

// Inside on top makes the first child, inside on bottom the last; the
// siblings read top to bottom.
TEST_F(Editing, PaintOrdersPlaceArtInStackingOrder) {
    ArtHandle g = nullptr, top = nullptr, bottom = nullptr, mid = nullptr, copy = nullptr;
    ASSERT_EQ(art->NewArt(kGroupArt, kPlaceInsideOnTop, nullptr, &g), kNoErr);
    ASSERT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, g, &top), kNoErr);
    ASSERT_EQ(art->NewArt(kPathArt, kPlaceInsideOnBottom, g, &bottom), kNoErr);
    ASSERT_EQ(art->NewArt(kPathArt, kPlaceBelow, top, &mid), kNoErr);
    ASSERT_EQ(art->DuplicateArt(top, kPlaceAbove, top, &copy), kNoErr);
    std::vector<ArtHandle> order;
    ArtHandle x = nullptr;
    ASSERT_EQ(art->GetArtFirstChild(g, &x), kNoErr);
    for (; x; art->GetArtSibling(x, &x)) order.push_back(x);
    EXPECT_EQ(order, (std::vector<ArtHandle>{copy, top, mid, bottom}));
    ArtHandle prior = nullptr, parent = nullptr;
    ASSERT_EQ(art->GetArtPriorSibling(top, &prior), kNoErr);
    EXPECT_EQ(prior, copy);
    ASSERT_EQ(art->GetArtParent(top, &parent), kNoErr);
    EXPECT_EQ(parent, g);

    // A layer's root group has no parent and cannot be disposed or moved.
    LayerHandle l = nullptr;
    ArtHandle rootGroup = nullptr;
    ASSERT_EQ(art->GetLayerOfArt(g, &l), kNoErr);
    ASSERT_EQ(art->GetFirstArtOfLayer(l, &rootGroup), kNoErr);
    ASSERT_EQ(art->GetArtParent(rootGroup, &parent), kNoErr);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(art->DisposeArt(rootGroup), kBadParameter);
    EXPECT_EQ(art->ReorderArt(rootGroup, kPlaceInsideOnTop, g), kBadParameter);
    EXPECT_EQ(art->ReorderArt(g, kPlaceInsideOnTop, top), kBadParameter);  // into a path
}

// New paths are written segment by segment from index 0 after setting the
// count to 0; insertion, deletion and reversal keep the segments' handles.
TEST_F(Editing, PathSegmentsGrowDeleteInsertAndReverse) {
    ArtHandle p = nullptr;
    ASSERT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &p), kNoErr);
    ASSERT_EQ(path->SetPathSegmentCount(p, 0), kNoErr);
    for (int16_t i = 0; i < 4; ++i) {
        PathSegment s{{float(i), 0}, {float(i) - 0.25f, 0}, {float(i) + 0.25f, 0}, 1};
        ASSERT_EQ(path->SetPathSegments(p, i, 1, &s), kNoErr);
    }
    ASSERT_EQ(path->SetPathClosed(p, 1), kNoErr);
    int16_t count = 0;
    ASSERT_EQ(path->GetPathSegmentCount(p, &count), kNoErr);
    EXPECT_EQ(count, 4);

    PathSegment extra{{9, 9}, {9, 9}, {9, 9}, 0};
    ASSERT_EQ(path->InsertPathSegments(p, -1, 1, &extra), kNoErr);  // at the front
    ASSERT_EQ(path->DeletePathSegments(p, 0, 1), kNoErr);
    ASSERT_EQ(path->ReversePathSegments(p), kNoErr);
    PathSegment segs[4];
    ASSERT_EQ(path->GetPathSegments(p, 0, 4, segs), kNoErr);
    EXPECT_EQ(segs[0].anchor.x, 3.0f);
    EXPECT_EQ(segs[0].in.x, 3.25f);  // in and out swap when the direction turns
    EXPECT_EQ(segs[3].anchor.x, 0.0f);

    ASSERT_EQ(path->SetPathSegmentCount(p, 6), kNoErr);  // new segments copy the last
    PathSegment last{};
    ASSERT_EQ(path->GetPathSegments(p, 5, 1, &last), kNoErr);
    EXPECT_EQ(last.anchor.x, 0.0f);
    EXPECT_EQ(last.out.x, -0.25f);

    // The bounds are those of the curve drawn. The closing piece runs from 0
    // through the handles -0.25 and 3.25 to 3, x(t) = -0.75t + 11.25t^2 -
    // 7.5t^3, which turns at t = (1 -+ sqrt(13/15)) / 2, short of the
    // handles; the pieces between the three segments at 0 run from 0 through
    // -0.25 and 0.25 back to 0, x(t) = 0.75t(1 - t)(2t - 1), least
    // -sqrt(3)/24 at t = 1/2 - sqrt(1/12).
    FloatRect bounds{};
    ASSERT_EQ(art->GetArtBounds(p, &bounds), kNoErr);
    const double turn = (1 - std::sqrt(13.0 / 15)) / 2;
    const double least = -0.75 * turn + 11.25 * turn * turn - 7.5 * turn * turn * turn;
    EXPECT_NEAR(bounds.left, -std::sqrt(3.0) / 24, 1e-6);
    EXPECT_NEAR(bounds.right, 3 - least, 1e-6);
    EXPECT_GT(bounds.left, -0.25f);
    EXPECT_EQ(bounds.top, 0.0f);
    EXPECT_EQ(bounds.bottom, 0.0f);
}

// A long path cut down to a few segments gives its storage back, by either
// service, and keeps the segments it still has.
TEST_F(Editing, APathCutDownToAFewSegmentsHoldsOnlyThose) {
    std::vector<PathSegment> segments;
    for (int k = 0; k < 20'000; ++k) segments.push_back({{float(k), 1}, {float(k), 1}, {float(k), 1}, 1});
    for (const bool byCount : {true, false}) {
        ArtHandle p = nullptr;
        ASSERT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &p), kNoErr);
        ASSERT_EQ(art->SetArtName(p, "long"), kNoErr);
        ASSERT_EQ(path->SetPathSegments(p, 0, 20'000, segments.data()), kNoErr);
        ASSERT_EQ(path->SetPathSegmentSelected(p, 1, kSegmentAnchorSelected), kNoErr);  // partly selected
        const host::Art* long_ = nullptr;
        doc().walk([&](host::Art* a) {
            if (a->name == "long") long_ = a;
        });
        ASSERT_NE(long_, nullptr);
        ASSERT_GE(long_->segmentSelection().capacity(), 20'000u);
        if (byCount)
            ASSERT_EQ(path->SetPathSegmentCount(p, 3), kNoErr);
        else
            ASSERT_EQ(path->DeletePathSegments(p, 3, 20'000 - 3), kNoErr);
        EXPECT_LE(long_->segments.capacity(), 16u) << byCount;
        EXPECT_LE(long_->segmentSelection().capacity(), 16u) << byCount;
        PathSegment kept[3];
        ASSERT_EQ(path->GetPathSegments(p, 0, 3, kept), kNoErr);
        EXPECT_EQ(kept[2].anchor.x, 2.0f);
        int16_t state = 0;
        ASSERT_EQ(path->GetPathSegmentSelected(p, 1, &state), kNoErr);
        EXPECT_EQ(state, kSegmentAnchorSelected);
        ASSERT_EQ(art->DisposeArt(p), kNoErr);
    }
}

TEST_F(Editing, StylesStartAsABlackHairlineAndAreValidated) {
    PathStyle def{}, current{}, got{};
    ASSERT_EQ(pathStyle->GetDefaultPathStyle(&def), kNoErr);
    EXPECT_EQ(def.fillPaint, 0);
    EXPECT_EQ(def.strokePaint, 1);
    EXPECT_EQ(def.stroke.width, 1.0f);
    EXPECT_EQ(def.stroke.color.kind, kProcessColor);
    EXPECT_EQ(def.stroke.color.cmyk.black, 1.0f);
    ASSERT_EQ(pathStyle->GetCurrentPathStyle(&current), kNoErr);
    EXPECT_EQ(std::memcmp(&def, &current, sizeof def), 0);

    ArtHandle p = newPath("p");
    ASSERT_EQ(pathStyle->GetPathStyle(p, &got), kNoErr);
    EXPECT_EQ(got.stroke.width, 1.0f);  // new art takes the current style

    PathStyle bad = def;
    bad.stroke.dash.length = 7;
    EXPECT_EQ(pathStyle->SetPathStyle(p, &bad), kBadParameter);
    bad = def;
    bad.fill.color.kind = 9;
    EXPECT_EQ(pathStyle->SetCurrentPathStyle(&bad), kBadParameter);
    bad = def;
    bad.stroke.width = -1;
    EXPECT_EQ(pathStyle->SetPathStyle(p, &bad), kBadParameter);

    PathStyle spot = def;
    spot.fill.color.kind = kSpotColor;
    std::memset(spot.fill.color.spotName, 'x', sizeof spot.fill.color.spotName);  // unterminated
    ASSERT_EQ(pathStyle->SetPathStyle(p, &spot), kNoErr);
    ASSERT_EQ(pathStyle->GetPathStyle(p, &got), kNoErr);
    EXPECT_EQ(std::strlen(got.fill.color.spotName), sizeof got.fill.color.spotName - 1);

    float opacity = 0;
    EXPECT_EQ(blend->SetOpacity(p, 1.5f), kBadParameter);
    ASSERT_EQ(blend->SetOpacity(p, 0.5f), kNoErr);
    ASSERT_EQ(blend->GetOpacity(p, &opacity), kNoErr);
    EXPECT_EQ(opacity, 0.5f);
}

// Only a duplicate is made from the element of art read from a file (and a
// duplicate of that from the same element). New art takes the style it is
// given and nothing else, also where a module read that very style from
// art just before: equal paint is no link.
TEST_F(Editing, OnlyADuplicateKeepsItsSourceElement) {
    host::Art* first = add(root(0), kPathArt, "first");
    host::Art* second = add(root(0), kPathArt, "second");
    PathStyle red{}, blue{};
    red.strokePaint = blue.fillPaint = 1;
    red.stroke.width = blue.stroke.width = 1;
    red.stroke.color.kind = blue.fill.color.kind = kRGBColor;
    red.stroke.color.rgb = {1, 0, 0};
    blue.fill.color.rgb = {0, 0, 1};
    ASSERT_EQ(pathStyle->SetPathStyle(toHandle(first), &red), kNoErr);
    ASSERT_EQ(pathStyle->SetPathStyle(toHandle(second), &blue), kNoErr);
    first->sourceIndex = 5;
    second->sourceIndex = 6;
    auto made = [&](ArtHandle a) { return host::artFromHandle(a)->classSource; };

    ArtHandle copy = nullptr, copyOfCopy = nullptr;
    ASSERT_EQ(art->DuplicateArt(toHandle(second), kPlaceAbove, toHandle(second), &copy), kNoErr);
    ASSERT_EQ(art->DuplicateArt(copy, kPlaceAbove, copy, &copyOfCopy), kNoErr);
    EXPECT_EQ(made(copy), 6u);
    EXPECT_EQ(made(copyOfCopy), 6u);
    // A duplicate given other paint stays a duplicate.
    ASSERT_EQ(pathStyle->SetPathStyle(copy, &red), kNoErr);
    EXPECT_EQ(made(copy), 6u);

    // The source's style read, then set on new art as it is and with another width.
    for (float width : {1.0f, 3.0f}) {
        PathStyle style{};
        ASSERT_EQ(pathStyle->GetPathStyle(toHandle(first), &style), kNoErr);
        style.stroke.width = width;
        const ArtHandle piece = newPath("piece");
        ASSERT_EQ(pathStyle->SetPathStyle(piece, &style), kNoErr);
        EXPECT_EQ(made(piece), 0u) << width;
    }
    ASSERT_EQ(pathStyle->SetPathStyle(toHandle(first), &blue), kNoErr);
    EXPECT_EQ(first->classSource, 0u);
}

// The test hook: exactly the chosen call of the named function fails, with
// the chosen code and without effect; other functions and calls run.
TEST_F(Editing, AForcedFailureHitsOnlyTheChosenCall) {
    ArtHandle p = newPath("p", 3);
    const PathSegment moved{{9, 9}, {9, 9}, {9, 9}, 1};
    h.failSuiteCall("SetPathSegments", 2, kOutOfMemory);
    EXPECT_EQ(path->SetPathSegments(p, 0, 1, &moved), kNoErr);
    int16_t count = 0;
    EXPECT_EQ(path->GetPathSegmentCount(p, &count), kNoErr);  // another function does not count
    EXPECT_EQ(path->SetPathSegments(p, 1, 1, &moved), kOutOfMemory);
    EXPECT_EQ(path->SetPathSegments(p, 2, 1, &moved), kNoErr);
    PathSegment got[3] = {};
    ASSERT_EQ(path->GetPathSegments(p, 0, 3, got), kNoErr);
    EXPECT_EQ(got[0].anchor.x, 9.0f);
    EXPECT_EQ(got[1].anchor.x, 1.0f);  // the failed call changed nothing
    EXPECT_EQ(got[2].anchor.x, 9.0f);

    // Functions that answer no error code are never made to fail; a new
    // arming replaces the old one, and 0 disarms.
    h.failSuiteCall("NewArt", 1, kUnexpectedException);
    ArtHandle o = nullptr;
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, nullptr, &o), kUnexpectedException);
    EXPECT_EQ(o, nullptr);
    h.failSuiteCall("AllocateBlock", 1, kOutOfMemory);
    h.failSuiteCall("AllocateBlock", 0, kOutOfMemory);
    void* block = nullptr;
    EXPECT_EQ(blocks->AllocateBlock(8, &block), kNoErr);
    EXPECT_EQ(blocks->FreeBlock(block), kNoErr);
}
