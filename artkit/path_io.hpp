// Reading a path's segments and writing them back whole: an operation that
// rebuilds a path hands the host its complete segment array in one request,
// never a path emptied and filled point by point, and a result the host
// cannot hold (more than kMaxPathSegments segments) leaves the path as it is.
#ifndef CARTO_ARTKIT_PATH_IO_HPP
#define CARTO_ARTKIT_PATH_IO_HPP

#include <sdk/suites.h>
#include <sdk/types.h>

#include <cstdint>
#include <span>
#include <vector>

namespace artkit {

// The most segments a host path holds (its counts are 16-bit).
inline constexpr std::size_t kMaxPathSegments = 32767;

// The path's segments and closed flag; the host's error when a request fails.
ErrorCode ReadPathSegments(ArtHandle path, std::vector<PathSegment>& segments, bool& closed);

// Replaces the path's segments by `segments` (count first, then the whole
// array) and sets its closed flag. More than kMaxPathSegments segments
// change nothing and answer kTooManyAnchorPoints; otherwise the host's error of
// the first failing request, or 0.
ErrorCode WritePathSegments(ArtHandle path, std::span<const PathSegment> segments, bool closed);

// Gives the path the four corner segments of CircleSegments (geometry.hpp)
// around (cx, cy), set one at a time with the path suite at indices 0 to 3,
// then closes the path. Returns the first host error at once (segments
// already set stay set), or 0.
ErrorCode MakeCirclePath(const PathSuite& paths, ArtHandle path, float cx, float cy, double radius);

}  // namespace artkit

#endif
