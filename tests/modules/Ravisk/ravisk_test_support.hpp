// Shared pieces of the Ravisk tests.
#pragma once

#include <geometry/types.h>

#include <cstring>

namespace ravisktest {

// The same float bits, not only the same value.
inline bool SameBits(const FloatPoint& a, const FloatPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace ravisktest
