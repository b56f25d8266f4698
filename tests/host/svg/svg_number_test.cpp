// Numbers as the writer prints them and the reader reads them: every float
// comes back bit for bit through the reader's mapping (a flip of y against
// the page height, a unit scale), with at most one significant digit more
// than the fewest that do so.
#include "internal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using namespace host::svg;

// Seeded values for the random numbers.
struct NumberLcg {
    uint32_t state = 20261214u;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    double uniform() { return static_cast<double>(next() >> 8) / 16777216.0; }
};

// What the reader makes of the text: a double, mapped, rounded to a float.
bool ReadsBack(const std::string& text, float value, double a, double e) {
    const char* p = text.data();
    double parsed = 0;
    if (!scanNumber(p, text.data() + text.size(), parsed) || p != text.data() + text.size()) return false;
    return std::bit_cast<uint32_t>(static_cast<float>(a * parsed + e)) == std::bit_cast<uint32_t>(value);
}

// Significant digits of a number's text (leading zeros and exponent aside).
int SignificantDigits(const std::string& text) {
    int digits = 0, zeros = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        // Trailing zeros of an integer part count; of a fraction they are not written.
        if (c == '0') {
            ++zeros;
        } else {
            digits += zeros + 1;
            zeros = 0;
        }
    }
    return digits;
}

// The fewest significant digits at which std::to_chars gives a text that reads back.
int FewestDigits(float value, double a, double e) {
    const double v = (static_cast<double>(value) - e) / a;
    for (int precision = 1; precision <= 17; ++precision) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
        if (ReadsBack(std::string(buf, r.ptr), value, a, e)) return precision;
    }
    return 17;
}

TEST(SvgNumbers, RandomFloatsComeBackThroughEveryMapping) {
    // (a, e): as written, a flip against page heights, millimetres, a flipped millimetre page.
    const double mm = 72.0 / 25.4;
    const struct {
        double a, e;
    } mappings[] = {{1, 0}, {-1, 841.8898}, {-1, 3.0e6}, {-1, 0.75}, {mm, 0}, {-mm, 297 * mm}, {0.75, 12.5}};
    NumberLcg random;
    for (const auto& m : mappings) {
        int wrong = 0, longer = 0;
        for (int i = 0; i < 20000; ++i) {
            // 1e-6 to 1e7, both signs, no subnormals.
            auto value = static_cast<float>(std::pow(10.0, -6 + 13 * random.uniform()));
            if (random.next() & 0x100) value = -value;
            // Values nearer 0 than the mapping can tell apart get the nearest text.
            if (std::fabs(value) < std::fabs(m.e) * 1e-8) continue;
            std::string text;
            appendMapped(text, value, m.a, m.e);
            if (!ReadsBack(text, value, m.a, m.e)) {
                ++wrong;
                continue;
            }
            // The search looks at three powers of ten around the float's step:
            // now and then one digit more than the fewest (more just above
            // what the mapping can tell apart, where the step is not the bound).
            if (std::fabs(value) < std::fabs(m.e) * 1e-7) continue;
            if (SignificantDigits(text) > FewestDigits(value, m.a, m.e) + 1) ++longer;
        }
        EXPECT_EQ(wrong, 0) << "a " << m.a << ", e " << m.e;
        EXPECT_EQ(longer, 0) << "a " << m.a << ", e " << m.e;
    }
}

// SVG's number syntax, read exactly: what is taken, what is left, and what
// is no number at all (no second sign, no "inf" or "nan", no bare point).
TEST(SvgNumbers, ScanTakesSvgSyntaxOnly) {
    const struct {
        const char* text;
        bool ok;
        double value;
        size_t taken;
    } cases[] = {
        {"12.5", true, 12.5, 4},          {"+3", true, 3, 2},           {"-.5e-3", true, -0.0005, 6},
        {"5.", true, 5, 2},               {".5.5", true, 0.5, 2},       {"1e", true, 1, 1},
        {"2em", true, 2, 1},              {"1E+2x", true, 100, 4},      {"1e+", true, 1, 1},
        {"0.1", true, 0.1, 3},            {"841.8898", true, 841.8898, 8},
        {"+-5", false, 0, 0},             {"-+5", false, 0, 0},         {"inf", false, 0, 0},
        {"-nan", false, 0, 0},            {".", false, 0, 0},           {"-", false, 0, 0},
        {"", false, 0, 0},                {"1e400", false, 0, 0},       {"e5", false, 0, 0},
        {"0x10", true, 0, 1},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const char* p = text.data();
        double value = -1;
        const bool ok = scanNumber(p, text.data() + text.size(), value);
        EXPECT_EQ(ok, c.ok) << text;
        EXPECT_EQ(static_cast<size_t>(p - text.data()), c.taken) << text;
        if (ok && c.ok) {
            EXPECT_EQ(value, c.value) << text;
        }
    }
}

// Unsigned decimals of every shape read exactly as std::from_chars reads
// them, bit for bit and to the same character: short ones (which take a
// quicker path), long ones, leading and trailing zeros, exponents, and
// numbers followed by more text (read eight bytes at a time).
TEST(SvgNumbers, ScanAgreesWithFromCharsOnRandomDecimals) {
    NumberLcg random;
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int digits = 1 + static_cast<int>(random.next() % 24);
        const int point = static_cast<int>(random.next() % static_cast<uint32_t>(digits + 2)) - 1;  // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            // Runs of zeros and nines test the carries and the exact powers' edges.
            const uint32_t r = random.next() % 16;
            text += r < 3 ? '0' : r < 5 ? '9' : static_cast<char>('0' + random.next() % 10);
        }
        if (point == digits) text += '.';
        switch (random.next() % 8) {
            case 0: text += "e" + std::to_string(static_cast<int>(random.next() % 40) - 20); break;
            case 1: text += "e"; break;
            case 2: text += ","; break;
            case 3: text += " 12345678 9"; break;  // more digits after the number's end
            case 4: text += "-0.5,7"; break;
            default: break;
        }
        double expected = 0, value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        if (ec != std::errc()) continue;
        const char* p = text.data();
        ASSERT_TRUE(scanNumber(p, text.data() + text.size(), value)) << text;
        ASSERT_EQ(p, ptr) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << text;
        ++checked;
    }
    EXPECT_GT(checked, 190000);
}

TEST(SvgNumbers, PointsOfTheHostsFrameAndEdgeValues) {
    const Frame frame = Frame::flipped(792);
    const struct {
        FloatPoint p;
        const char* text;
    } cases[] = {{{0, 0}, "0,792"},          {{10.5f, 781.5f}, "10.5,10.5"}, {{-3, 792}, "-3,0"},
                 {{1e-20f, 800}, "1e-20,-8"}, {{0.1f, 0.1f}, "0.1,791.9"}};
    for (const auto& c : cases) {
        std::string text;
        appendPoint(text, c.p, frame);
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
