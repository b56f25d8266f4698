// Measures the end-to-end tests compute expected placements with.
#pragma once

namespace e2e {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kPointsPerMillimetre = 2.834647;  // the host's millimetre fields

}  // namespace e2e
