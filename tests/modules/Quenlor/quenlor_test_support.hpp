// Shared pieces of the Quenlor tests: example files and a generator.
#pragma once

#include <geometry/random.hpp>

#include <cstdint>
#include <string>

namespace quenlortest {

// Three locations, two values each, TAB-separated.
inline const std::string kAntonBertaCarla =
    "Anton\t600\t200\t12\t30\n"
    "Berta\t614\t178\t5\t7\n"
    "Carla\t585\t221\t9\t1\n";

// n locations named "Ort<i>" with the given number of values, X and Y on a
// grid, values with up to three decimals; the same n gives the same file.
inline std::string GeneratedFile(int n, int values, uint32_t seed = 7) {
    LinearCongruentialGenerator random(seed);
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(12 + values * 9));
    for (int i = 0; i < n; ++i) {
        text += "Ort" + std::to_string(i + 1) + "\t" + std::to_string(3500000 + (i % 100) * 250) + "\t" +
                std::to_string(5800000 + (i / 100) * 250);
        for (int v = 0; v < values; ++v) {
            const uint32_t draw = random.Next();
            text += "\t" + std::to_string(draw / 10) + "." + std::to_string(draw % 1000);
        }
        text += "\r\n";
    }
    return text;
}

// Draws below a bound, for randomised comparisons.
class Random {
public:
    explicit Random(uint32_t seed) : generator_(seed) {}
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : generator_.Next() % bound; }

private:
    LinearCongruentialGenerator generator_;
};

}  // namespace quenlortest
