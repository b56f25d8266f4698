// A path that the cluster filter has made in this run and keeps in memory
// between its stages: the stages hand their paths on to the next one and
// only the last (or the one that stops the run) writes them into the
// document, in stacking order.
#ifndef HADRUM_WORK_PATH_HPP
#define HADRUM_WORK_PATH_HPP

#include <sdk/types.h>

#include <cstdint>
#include <vector>

namespace hadrum {

struct WorkPath {
    std::vector<PathSegment> segments;
    bool closed = false;
    // Its place in the stacking order: the number of the edge it grew from
    // (outlines take the place of the last edge of their chain).
    uint32_t slot = 0;
};

using WorkPaths = std::vector<WorkPath>;

// A point as a segment with both handles on it and the corner flag set.
inline PathSegment CornerAt(FloatPoint p) { return PathSegment{p, p, p, 1}; }

}  // namespace hadrum

#endif
