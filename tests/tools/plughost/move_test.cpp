// The move of the selection: what moves, what stays, one undoable action.
#include "move.hpp"

#include <gtest/gtest.h>

using host::Art;

namespace {

Art* addPath(host::Document& doc, Art* into = nullptr) {
    Art* a = into ? doc.newArt(kPathArt, kPlaceInsideOnTop, into) : doc.newArt(kPathArt, kPlaceInsideOnTop, nullptr);
    a->segments = {PathSegment{{0, 0}, {-1, 0}, {1, 0}, 0}, PathSegment{{10, 0}, {9, 0}, {11, 0}, 0}};
    return a;
}

bool at(const PathSegment& s, float anchorX, float inX, float outX, float y) {
    return s.anchor.x == anchorX && s.in.x == inX && s.out.x == outX && s.anchor.y == y && s.in.y == y &&
           s.out.y == y;
}

TEST(MoveSelection, MovesWhatIsSelectedAsOneUndoableAction) {
    host::Host h;
    h.setDocument(std::make_unique<host::Document>());
    host::Document& doc = *h.document();
    Art* selected = addPath(doc);
    Art* unselected = addPath(doc);
    Art* locked = addPath(doc);
    Art* group = doc.newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
    Art* member = addPath(doc, group);
    Art* partly = addPath(doc);
    Art* text = doc.newArt(kTextFrameArt, kPlaceInsideOnTop, nullptr);
    text->text = host::TextData{};
    text->text->anchor = {5, 5};
    selected->attrs |= kArtSelected;
    locked->attrs |= kArtSelected | kArtLocked;
    group->attrs |= kArtSelected;  // a member that is not flagged still moves with its group
    text->attrs |= kArtSelected;
    partly->attrs |= kArtSelected;
    partly->editSegmentSelection() = {kSegmentAnchorSelected, kSegmentOutSelected};

    EXPECT_EQ(plughost::moveSelection(h, FloatPoint{2, -3}), 4u);
    EXPECT_TRUE(at(selected->segments[0], 2, 1, 3, -3));
    EXPECT_TRUE(at(selected->segments[1], 12, 11, 13, -3));
    EXPECT_TRUE(at(member->segments[1], 12, 11, 13, -3));
    EXPECT_TRUE(at(unselected->segments[0], 0, -1, 1, 0));
    EXPECT_TRUE(at(locked->segments[0], 0, -1, 1, 0));
    // Partly selected: the selected anchor with its handles, the second segment's out handle only.
    EXPECT_TRUE(at(partly->segments[0], 2, 1, 3, -3));
    EXPECT_EQ(partly->segments[1].anchor.x, 10);
    EXPECT_EQ(partly->segments[1].in.x, 9);
    EXPECT_EQ(partly->segments[1].out.x, 13);
    EXPECT_EQ(partly->segments[1].out.y, -3);
    EXPECT_EQ(text->text->anchor.x, 7);
    EXPECT_EQ(text->text->anchor.y, 2);

    // One action: undo brings back everything as it was before the move.
    ASSERT_EQ(h.undoChanges(), kNoErr);
    size_t moved = 0;
    doc.walk([&](Art* a) {
        if (a->type == kPathArt) moved += !at(a->segments[0], 0, -1, 1, 0);
        if (a->text) moved += a->text->anchor.x != 5;
    });
    EXPECT_EQ(moved, 0u);
}

TEST(MoveSelection, NothingSelectedMovesNothing) {
    host::Host h;
    EXPECT_EQ(plughost::moveSelection(h, FloatPoint{1, 1}), 0u);  // no document
    h.setDocument(std::make_unique<host::Document>());
    Art* a = addPath(*h.document());
    EXPECT_EQ(plughost::moveSelection(h, FloatPoint{1, 1}), 0u);
    EXPECT_TRUE(at(a->segments[0], 0, -1, 1, 0));
}

}  // namespace
