// The modules' pseudo-random generator: a linear congruential generator with
// a 32-bit state, state = state * 214013 + 2531011 (mod 2^32), each draw being
// bits 16 to 30 of the new state (0 to 32767). The sequence is part of a
// module's output (the same input gives the same drawing), so every module
// draws from this one routine and seeds it as its own operation requires.
#ifndef CARTO_GEOMETRY_RANDOM_HPP
#define CARTO_GEOMETRY_RANDOM_HPP

#include <cstdint>

class LinearCongruentialGenerator {
public:
    static constexpr uint32_t kMaxDraw = 32767;

    explicit constexpr LinearCongruentialGenerator(uint32_t seed = 0) : state_(seed) {}

    constexpr void Seed(uint32_t seed) { state_ = seed; }
    constexpr uint32_t State() const { return state_; }

    // Advances the state and answers the next draw, 0 to 32767.
    constexpr uint32_t Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFFu;
    }

    // The next draw as a uniform number from 0 to 1, both ends included.
    double NextUniform() { return static_cast<double>(Next()) / 32767.0; }

private:
    uint32_t state_;
};

#endif
