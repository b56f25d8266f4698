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

// The example statistic data (two title lines, eight places, CRLF) with
// every seven-digit number (the coordinates) written with its digits grouped
// in threes by separator, as a spreadsheet's grouped number format writes
// them: 3502930 becomes "3.502.930" for ".".
inline std::string WithGroupedCoordinates(const std::string& text, const std::string& separator) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end - at == 7 && (at == 0 || text[at - 1] == '\t') && (end == text.size() || text[end] == '\t')) {
            out += text.substr(at, 1) + separator + text.substr(at + 1, 3) + separator + text.substr(at + 4, 3);
            at = end;
        } else if (end > at) {
            out += text.substr(at, end - at);
            at = end;
        } else {
            out += text[at++];
        }
    }
    return out;
}

// The example statistic data with one value of data row `row` (from 1)
// replaced: its first value cell ("412" in Lindenau's row) gets `value`.
inline std::string WithFirstValueOfRow(const std::string& text, int row, const std::string& value) {
    std::size_t at = 0;
    for (int line = 0; line < row + 1; ++line) at = text.find('\n', at) + 1;  // two title lines
    for (int tab = 0; tab < 3; ++tab) at = text.find('\t', at) + 1;
    const std::size_t end = text.find('\t', at);
    return text.substr(0, at) + value + text.substr(end);
}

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
