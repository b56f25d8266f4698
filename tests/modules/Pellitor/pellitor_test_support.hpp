// Shared pieces of the Pellitor tests.
#pragma once

#include <geometry/types.h>

namespace pellitortest {

// A corner point: both handles on the anchor.
inline PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

}  // namespace pellitortest
