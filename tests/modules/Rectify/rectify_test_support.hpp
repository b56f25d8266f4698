// Shared pieces of the Rectify tests.
#pragma once

#include <numbers>

namespace rectifytest {

// Radians per degree.
constexpr double kDeg = std::numbers::pi / 180.0;

}  // namespace rectifytest
