// Runs of points along a closed path. The n points of a closed path form a
// ring: position n - 1 is followed by position 0 again. A run starts at any
// position, walks forwards (increasing positions) or backwards, and wraps
// past the closing point; the operations that walk part of a closed outline
// (an area's shared stretch of border, a stretch of a reference outline, the
// piece of a target across its first anchor) all walk it this way. An open
// path can be walked as a ring too where an operation counts its first and
// last points as neighbours.
//
// Positions are 0 to n - 1 with n > 0; a routine given n <= 0 or a position
// outside the ring visits, appends or answers nothing (0, empty).
#ifndef CARTO_GEOMETRY_RING_RUN_HPP
#define CARTO_GEOMETRY_RING_RUN_HPP

#include <geometry/types.h>

#include <cstdint>
#include <span>
#include <vector>

enum class RingDirection : int8_t { kForward = 1, kBackward = -1 };

// A run: count positions from start, in walking order. A count above n goes
// round again (a run of n + 1 from p ends on p, as a closing copy does).
struct RingRun {
    int32_t start = 0;
    int32_t count = 0;
    RingDirection direction = RingDirection::kForward;
};

// The position steps places after position in the direction (steps may be
// negative), wrapped into 0 .. n - 1. -1 when n <= 0 or position is outside.
int32_t RingPosition(int32_t position, int64_t steps, int32_t n,
                     RingDirection direction = RingDirection::kForward);
inline int32_t RingNext(int32_t position, int32_t n) { return RingPosition(position, 1, n); }
inline int32_t RingPrevious(int32_t position, int32_t n) { return RingPosition(position, -1, n); }

// The number of positions from `from` to `to`, both included, walking in the
// direction: 1 when they are equal, at most n.
int32_t RingRunLength(int32_t from, int32_t to, int32_t n, RingDirection direction);

// The run from `from` to `to`, both included, in the direction.
RingRun RingRunBetween(int32_t from, int32_t to, int32_t n, RingDirection direction);

// The positions of the run in walking order.
std::vector<int32_t> RingRunPositions(const RingRun& run, int32_t n);

// Appends the ring's segments along the run in walking order. Walking
// backwards a segment's in and out handles change places, so that the
// curves keep their shape; the corner flags stay.
void AppendRingRun(std::span<const PathSegment> ring, const RingRun& run, std::vector<PathSegment>& out);

// The maximal runs of marked positions, walking forwards, given the marked
// positions in increasing order without repeats. Runs come in the order of
// their first positions, except that a run through the closing point (one
// that holds n - 1 and 0) is one run that starts after the last unmarked
// position and comes last. When every position is marked the answer is one
// run of n from 0.
std::vector<RingRun> MarkedRingRuns(std::span<const int32_t> marked, int32_t n);

// The marked positions whose previous or next position is not marked (the
// first and the last position of every run of marked positions), in
// increasing order, each once. None when every position is marked.
std::vector<int32_t> MarkedRunEnds(std::span<const int32_t> marked, int32_t n);

#endif
