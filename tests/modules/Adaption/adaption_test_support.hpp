// Shared pieces of the Adaption tests.
#pragma once

#include <geometry/types.h>

namespace adaptiontest {

// A corner point: both handles on the anchor.
inline PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

}  // namespace adaptiontest
