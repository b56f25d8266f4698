// A reproducible sequence for the benchmarks' generated inputs (no host
// needed, so that benchmarks of the host alone use it too).
#pragma once

#include <cstdint>

namespace bench {

// A linear congruential sequence: state = state * 214013 + 2531011 (mod 2^32),
// each value bits 16 to 30 of the new state. The same seed gives the same inputs.
struct Sequence {
    explicit Sequence(uint32_t seed) : state(seed) {}
    uint32_t bits() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
    float next() { return static_cast<float>(bits()) / 32767.0f; }  // 0 to 1
    double unit() { return static_cast<double>(bits()) / 32767.0; }  // 0 to 1, in double precision
    uint32_t next(uint32_t bound) { return bits() % bound; }         // 0 to bound - 1
    uint32_t state;
};

}  // namespace bench
