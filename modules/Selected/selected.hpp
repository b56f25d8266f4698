// Selected: the selection-information palette "Aldwyn". A press of its
// "Update Info" button counts what the current selection is made of (paths,
// open and closed, straight and curved, compound paths, symbols, groups,
// objects without a parent, anchor points, paths inside compound paths) and
// shows the numbers in twelve disabled fields until the next press. It
// changes nothing in the document and writes no message-log entry.
#ifndef SELECTED_SELECTED_HPP
#define SELECTED_SELECTED_HPP

#include <sdk/sdk.h>

#include <cstdint>

namespace selected {

// Items of the palette (dialog 16000).
enum : int32_t {
    kUpdateButton = 3,
    kTotalField = 501,
    kPathsField = 502,
    kOpenField = 6,
    kClosedField = 18,
    kStraightField = 21,
    kBezierField = 22,
    kCompoundField = 23,
    kSymbolsField = 24,
    kGroupsField = 25,
    kLayersField = 26,
    kVerticesField = 27,
    kInCompoundField = 28,
};

// The counters of one update; nothing of it survives to the next.
struct SelectionCounts {
    int32_t paths = 0;
    int32_t closedPaths = 0;
    int32_t curvedPaths = 0;
    int32_t compoundPaths = 0;
    int32_t symbols = 0;
    int32_t groups = 0;
    int32_t withoutParent = 0;
    int32_t vertices = 0;
    int32_t pathsInCompound = 0;
};

// Counts the selected paths, groups, compound paths and symbol instances in
// the order the host lists them. A path counts as inside a compound path when
// that compound path came earlier and no art of another parent came between
// (the host lists a compound path directly before its members); a path is
// curved when any of its handles is not exactly on its anchor. The first
// host error ends the count and is returned (counts is then left unwritten).
ErrorCode CountSelection(SelectionCounts* counts);

// The number each field shows, the fields from top to bottom.
struct FieldNumber {
    int32_t item;
    int32_t value;
};
void FieldNumbers(const SelectionCounts& counts, FieldNumber (&fields)[12]);

// The notify procedure of the update button and the palette's part of the
// init procedure.
void UpdateSelectionInfo(ItemRef item, NotifierRef notifier);
void SetUpPaletteItems(DialogRef dialog);

}  // namespace selected

#endif
