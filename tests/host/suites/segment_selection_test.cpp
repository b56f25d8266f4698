// Per-segment selection of paths: the states that tools read and set, how
// they combine with the art's selected bits, and how segment edits keep
// them on the right segments.
#include "suite_fixture.hpp"

#include <functional>
#include <vector>

using namespace host;
using suites_test::SuiteTest;

namespace {

class SegmentSelection : public SuiteTest {
protected:
    std::vector<int16_t> states(ArtHandle p) {
        int16_t count = 0;
        EXPECT_EQ(path->GetPathSegmentCount(p, &count), kNoErr);
        std::vector<int16_t> out;
        for (int16_t i = 0; i < count; ++i) {
            int16_t s = -1;
            EXPECT_EQ(path->GetPathSegmentSelected(p, i, &s), kNoErr);
            out.push_back(s);
        }
        return out;
    }
    void setStates(ArtHandle p, const std::vector<int16_t>& wanted) {
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_EQ(path->SetPathSegmentSelected(p, static_cast<int16_t>(i), wanted[i]), kNoErr);
    }
    int32_t attrs(ArtHandle a) {
        int32_t v = 0;
        EXPECT_EQ(art->GetArtUserAttr(a, kArtSelected | kArtFullySelected, &v), kNoErr);
        return v;
    }
    // A path named p with n segments inside a new group on the current layer.
    ArtHandle pathInGroup(ArtHandle& group, int n) {
        EXPECT_EQ(art->NewArt(kGroupArt, kPlaceInsideOnTop, nullptr, &group), kNoErr);
        ArtHandle p = nullptr;
        EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, group, &p), kNoErr);
        EXPECT_EQ(path->SetPathSegmentCount(p, static_cast<int16_t>(n)), kNoErr);
        return p;
    }
};

}  // namespace

// Whole-art selection reads as every anchor selected; a partial selection
// selects the path without making it (or its group) fully selected; the
// last anchor set or cleared turns it back into a whole selection or none.
TEST_F(SegmentSelection, FollowsAndDrivesTheArtSelection) {
    h.setDocument(std::make_unique<Document>());
    ArtHandle group = nullptr;
    ArtHandle p = pathInGroup(group, 3);
    EXPECT_EQ(states(p), (std::vector<int16_t>{0, 0, 0}));

    ASSERT_EQ(art->SetArtUserAttr(group, kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(states(p), (std::vector<int16_t>{1, 1, 1}));
    EXPECT_EQ(attrs(p), kArtSelected | kArtFullySelected);

    ASSERT_EQ(path->SetPathSegmentSelected(p, 1, kSegmentNotSelected), kNoErr);
    EXPECT_EQ(states(p), (std::vector<int16_t>{1, 0, 1}));
    EXPECT_EQ(attrs(p), kArtSelected);
    EXPECT_EQ(attrs(group), 0) << "a group around a partly selected path is not selected";
    MemHandle matches = nullptr;
    int32_t count = 0;
    ASSERT_EQ(matching->GetSelectedArt(&matches, &count), kNoErr);
    EXPECT_EQ(count, 1) << "the partly selected path belongs to the selection";
    EXPECT_EQ(memory->DisposeHandle(matches), kNoErr);

    ASSERT_EQ(path->SetPathSegmentSelected(p, 1, kSegmentAnchorSelected), kNoErr);
    EXPECT_EQ(attrs(p), kArtSelected | kArtFullySelected);

    setStates(p, {0, 0, 0});
    EXPECT_EQ(attrs(p), 0);

    ASSERT_EQ(path->SetPathSegmentSelected(p, 2, kSegmentOutSelected), kNoErr);
    EXPECT_EQ(states(p), (std::vector<int16_t>{0, 0, 3}));
    EXPECT_EQ(attrs(p), kArtSelected) << "a selected handle alone selects the path";

    // Deselecting (or selecting) the whole art resets every segment.
    ASSERT_EQ(matching->DeselectAll(), kNoErr);
    EXPECT_EQ(states(p), (std::vector<int16_t>{0, 0, 0}));
    setStates(p, {4, 0, 1});
    ASSERT_EQ(art->SetArtUserAttr(p, kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(states(p), (std::vector<int16_t>{1, 1, 1}));
}

TEST_F(SegmentSelection, ChecksHandlesIndexesStatesAndLocks) {
    h.setDocument(std::make_unique<Document>());
    ArtHandle group = nullptr;
    ArtHandle p = pathInGroup(group, 2);
    ArtHandle gone = newPath("gone");
    ASSERT_EQ(art->DisposeArt(gone), kNoErr);
    int16_t s = 0;
    const struct {
        const char* what;
        ArtHandle handle;
        int16_t index;
        int16_t state;
        ErrorCode get, set;
    } cases[] = {
        {"null handle", nullptr, 0, 1, kBadParameter, kBadParameter},
        {"foreign handle", reinterpret_cast<ArtHandle>(uintptr_t{0xdead}), 0, 1, kBadParameter, kBadParameter},
        {"disposed art", gone, 0, 1, kBadParameter, kBadParameter},
        {"a group", group, 0, 1, kWrongType, kWrongType},
        {"index -1", p, -1, 1, kIndexOutOfRange, kIndexOutOfRange},
        {"index past the end", p, 2, 1, kIndexOutOfRange, kIndexOutOfRange},
        {"state below 0", p, 0, -1, kNoErr, kBadParameter},
        {"state above 4", p, 0, 5, kNoErr, kBadParameter},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(path->GetPathSegmentSelected(tc.handle, tc.index, &s), tc.get) << tc.what;
        EXPECT_EQ(path->SetPathSegmentSelected(tc.handle, tc.index, tc.state), tc.set) << tc.what;
    }
    EXPECT_EQ(path->GetPathSegmentSelected(p, 0, nullptr), kBadParameter);
    EXPECT_EQ(states(p), (std::vector<int16_t>{0, 0})) << "refused calls change nothing";

    // Reading stays allowed on a locked layer; selecting anchors there is a change.
    doc().layers[0]->editable = false;
    EXPECT_EQ(path->GetPathSegmentSelected(p, 0, &s), kNoErr);
    EXPECT_EQ(path->SetPathSegmentSelected(p, 0, kSegmentAnchorSelected), kLayerLockedOrHidden);
    doc().layers[0]->editable = true;
    ASSERT_EQ(art->SetArtUserAttr(p, kArtHidden, kArtHidden), kNoErr);
    EXPECT_EQ(path->SetPathSegmentSelected(p, 0, kSegmentAnchorSelected), kLayerLockedOrHidden);
    EXPECT_EQ(states(p), (std::vector<int16_t>{0, 0}));
}

// Inserting, deleting, extending and reversing segments keep each state on
// its segment; reversing also swaps which handle is selected.
TEST_F(SegmentSelection, SegmentEditsKeepStatesOnTheirSegments) {
    h.setDocument(std::make_unique<Document>());
    const PathSegment seg{};
    const PathSegment two[2] = {};
    const struct {
        const char* what;
        std::function<ErrorCode(ArtHandle)> edit;
        std::vector<int16_t> expected;
    } cases[] = {
        {"insert at the front", [&](ArtHandle p) { return path->InsertPathSegments(p, -1, 1, &seg); },
         {0, 1, 0, 2, 0}},
        {"insert after 1", [&](ArtHandle p) { return path->InsertPathSegments(p, 1, 2, two); },
         {1, 0, 0, 0, 2, 0}},
        {"delete 0", [&](ArtHandle p) { return path->DeletePathSegments(p, 0, 1); }, {0, 2, 0}},
        {"grow the count", [&](ArtHandle p) { return path->SetPathSegmentCount(p, 5); }, {1, 0, 2, 0, 0}},
        {"shrink the count", [&](ArtHandle p) { return path->SetPathSegmentCount(p, 3); }, {1, 0, 2}},
        {"write past the end", [&](ArtHandle p) { return path->SetPathSegments(p, 4, 1, &seg); }, {1, 0, 2, 0, 0}},
        {"reverse", [&](ArtHandle p) { return path->ReversePathSegments(p); }, {0, 3, 0, 1}},
        {"delete the selected ones", [&](ArtHandle p) { return path->DeletePathSegments(p, 0, 3); }, {0}},
    };
    for (const auto& tc : cases) {
        ArtHandle p = newPath("p", 4);
        setStates(p, {1, 0, 2, 0});
        ASSERT_EQ(tc.edit(p), kNoErr) << tc.what;
        EXPECT_EQ(states(p), tc.expected) << tc.what;
        ASSERT_EQ(art->DisposeArt(p), kNoErr);
    }

    // A wholly selected path stays wholly selected when it grows.
    ArtHandle whole = newPath("whole", 2);
    ASSERT_EQ(art->SetArtUserAttr(whole, kArtSelected, kArtSelected), kNoErr);
    ASSERT_EQ(path->InsertPathSegments(whole, 0, 1, &seg), kNoErr);
    EXPECT_EQ(states(whole), (std::vector<int16_t>{1, 1, 1}));
    EXPECT_EQ(attrs(whole), kArtSelected | kArtFullySelected);
}

// Copies of art (duplicates, undo snapshots) carry the states with them.
TEST_F(SegmentSelection, DuplicatesAndUndoSnapshotsKeepTheStates) {
    h.setDocument(std::make_unique<Document>());
    ArtHandle p = newPath("p", 3);
    setStates(p, {0, 1, 4});
    ArtHandle copy = nullptr;
    ASSERT_EQ(art->DuplicateArt(p, kPlaceAbove, p, &copy), kNoErr);
    EXPECT_EQ(states(copy), (std::vector<int16_t>{0, 1, 4}));

    auto snapshot = doc().clone();
    ASSERT_EQ(matching->DeselectAll(), kNoErr);
    doc().restoreArtwork(*snapshot);
    int32_t n = 0;
    MemHandle matches = nullptr;
    ASSERT_EQ(matching->GetSelectedArt(&matches, &n), kNoErr);
    ASSERT_EQ(n, 2);
    void* data = nullptr;
    ASSERT_EQ(memory->GetPointer(matches, &data), kNoErr);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(states(static_cast<ArtHandle*>(data)[i]), (std::vector<int16_t>{0, 1, 4}));
    EXPECT_EQ(memory->DisposeHandle(matches), kNoErr);
}
