// Reading a path's segments and writing them back whole: an operation that
// rebuilds a path hands the host its complete segment array in one request,
// never a path emptied and filled point by point, and a result the host
// cannot hold (more than kMaxPathSegments segments) leaves the path as it is.
#ifndef CARTO_GEOMETRY_PATH_IO_HPP
#define CARTO_GEOMETRY_PATH_IO_HPP

#include <sdk/types.h>

#include <cstdint>
#include <span>
#include <vector>

// The most segments a host path holds (its counts are 16-bit).
inline constexpr std::size_t kMaxPathSegments = 32767;

// The path's segments and closed flag; the host's error when a request fails.
ErrorCode ReadPathSegments(ArtHandle path, std::vector<PathSegment>& segments, bool& closed);

// Replaces the path's segments by `segments` (count first, then the whole
// array) and sets its closed flag. More than kMaxPathSegments segments
// change nothing and answer kTooManyAnchorPoints; otherwise the host's error of
// the first failing request, or 0.
ErrorCode WritePathSegments(ArtHandle path, std::span<const PathSegment> segments, bool closed);

#endif
