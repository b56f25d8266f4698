// Path points the geometry tests build by hand.
#pragma once

#include <geometry/types.h>

namespace testsupport {

// A corner point: both handles on the anchor.
inline PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

}  // namespace testsupport
