// Selection routines: the one place where the modules put matching-art
// questions to the host.
//
// Two families:
// - CollectSelectedPaths and CollectSelectedPathsNoDispose answer a memory
//   handle holding the array of matched art handles (selected art of host
//   types path and 8), the number of matches and the total number of path
//   segments of the matches (of the first one only with the first-only
//   flag). No match is kSelectionInvalid. The caller owns a handle that
//   comes back non-null.
// - CollectSelectedArtByKind and its variants fill a new art set with the
//   art of the flagged kinds and count it; with the dispose flag the set is
//   disposed after counting (the caller's variable is cleared), otherwise
//   the caller owns it, also after a failed fill or count. An empty set is
//   no error.
// Every other non-zero result is the host's, passed on unchanged.
//
// The routines call the host through the module's suite pointer variables
// (shell/suites.hpp): sMatchingArt, sPath, sMdMemory and sArtSet.
#ifndef CARTO_ARTKIT_SELECTION_HPP
#define CARTO_ARTKIT_SELECTION_HPP

#include <sdk/types.h>

#include <cstdint>

namespace artkit {

// Kind flags of the art-set routines, in the order the request entries are built.
enum : uint32_t {
    kArtKindPath = 0x1,      // host art type 2
    kArtKindPlaced = 0x4,    // host art type 7
    kArtKindRaster = 0x8,    // host art type 9
    kArtKindGroup = 0x10,    // host art type 1
    kArtKindCompound = 0x20, // host art type 3
    kArtKindSymbol = 0x2     // host art type 13; only CollectSelectedArtByExtendedKind, last entry
};

// Paths and groups and compound paths, the usual choice of the area builders.
inline constexpr uint32_t kArtKindPathsGroupsCompounds = kArtKindPath | kArtKindGroup | kArtKindCompound;

// Owns an art set for a scope: the set in `set` is disposed of on every
// way out (when the art-set suite is held).
struct ArtSetGuard {
    ArtSetHandle set = nullptr;
    ArtSetGuard() = default;
    ArtSetGuard(const ArtSetGuard&) = delete;
    ArtSetGuard& operator=(const ArtSetGuard&) = delete;
    ~ArtSetGuard();
};

// Owns a match handle for a scope: the handle in `handle` is disposed of on
// every way out (when the memory suite is held).
struct MatchGuard {
    MemHandle handle = nullptr;
    MatchGuard() = default;
    MatchGuard(const MatchGuard&) = delete;
    MatchGuard& operator=(const MatchGuard&) = delete;
    ~MatchGuard();
};

// Disposes of the match handle and clears the caller's variable whenever it
// returns an error (kSelectionInvalid included).
ErrorCode CollectSelectedPaths(MemHandle* matches, int32_t* matchCount, int32_t* segmentTotal, int32_t firstOnly);

// The same gathering; never disposes: the caller disposes a non-null handle
// after every return.
ErrorCode CollectSelectedPathsNoDispose(MemHandle* matches, int32_t* matchCount, int32_t* segmentTotal,
                                        int32_t firstOnly);

// Selected art of the flagged kinds (path, 7, 9, group, compound path).
ErrorCode CollectSelectedArtByKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose);
// All art of the flagged kinds, selected or not.
ErrorCode CollectArtByKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose);
// Selected art of the flagged kinds including kArtKindSymbol (host art type 13).
ErrorCode CollectSelectedArtByExtendedKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose);

// The selection an operation runs on: the segment total of the selected
// paths (CollectSelectedPaths, its match handle disposed at once; null
// segmentTotal: not wanted), then the art of the flagged kinds into a new
// art set that the caller owns, as CollectSelectedArtByKind fills it. No
// selected path: kSelectionInvalid and no set.
ErrorCode CollectSelectionForRun(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t* segmentTotal);

// The art handle at index of a match handle, or null when the index is
// outside the matches the handle holds.
ArtHandle MatchedArt(MemHandle matches, int32_t index);

}  // namespace artkit

#endif
