// Shared pieces of the Yorrin tests.
#pragma once

#include <geometry/types.h>

namespace yorrintest {

// A corner point: both handles on the anchor.
inline PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

}  // namespace yorrintest
