// Shared pieces of the Nivrel tests.
#pragma once

#include <geometry/types.h>

#include <cstring>

namespace nivreltest {

// The same float bits, not only the same value.
inline bool SameBits(const FloatPoint& a, const FloatPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace nivreltest
