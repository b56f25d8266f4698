// Shared pieces of the Quenlor tests: example files and fixture paths, the
// default parameter block, and a generator.
#pragma once

#include "diagram_parameters.hpp"
#include "statistic_reader.hpp"

#include <geometry/random.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace quenlortest {

// Three locations, two values each, TAB-separated.
inline const std::string kAntonBertaCarla =
    "Anton\t600\t200\t12\t30\n"
    "Berta\t614\t178\t5\t7\n"
    "Carla\t585\t221\t9\t1\n";

// Three locations, three values each, TAB-separated.
inline const std::string kThree = "A\t1\t2\t3\nB\t4\t5\t6\nC\t7\t8\t9\n";

// The statistic data's file format, as placed and exported.
inline const std::string kFormat = "Tab separated Excel text file";

// The page of the triangle tests.
inline const std::string kTrianglePage = FIXTURE_DIR "/data/triangle_page.svg";

// A zeroed parameter block with the module's defaults written into it.
inline quenlor::DiagramParameters Defaults() {
    quenlor::DiagramParameters p;
    std::memset(&p, 0, sizeof p);
    quenlor::WriteDiagramDefaults(&p);
    return p;
}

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

// The tables that two files read to are the same, the values within the six
// decimals that an export writes.
inline void ExpectSameTable(const std::string& file, const std::string& other) {
    const quenlor::StatisticReadResult a = quenlor::ReadStatisticData(file);
    const quenlor::StatisticReadResult b = quenlor::ReadStatisticData(other);
    ASSERT_EQ(a.error, 0);
    ASSERT_EQ(b.error, 0) << other.substr(0, 200);
    ASSERT_EQ(a.table->records.size(), b.table->records.size());
    for (std::size_t p = 0; p < a.table->records.size(); ++p) {
        const quenlor::LocationRecord& x = a.table->records[p];
        const quenlor::LocationRecord& y = b.table->records[p];
        ASSERT_STREQ(x.name, y.name) << p;
        ASSERT_EQ(x.lineNumber, y.lineNumber) << p;
        ASSERT_NEAR(x.x, y.x, 1e-6) << p;
        ASSERT_NEAR(x.y, y.y, 1e-6) << p;
        for (int v = 0; v < quenlor::kValueSlots; ++v) ASSERT_NEAR(x.values[v], y.values[v], 1e-6) << p << " " << v;
    }
}

}  // namespace quenlortest
