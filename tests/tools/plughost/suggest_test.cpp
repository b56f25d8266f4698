#include "suggest.hpp"
#include "suggest_plain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Suggest, NearestKnownWord) {
    const std::vector<std::string> options = {"--filter", "--in", "--out", "--dialogs", "--select"};
    const std::pair<const char*, const char*> cases[] = {
        {"--fitler", "--filter"},   // two letters swapped
        {"--filters", "--filter"},  // one too many
        {"--dialog", "--dialogs"},  // one too few
        {"--ot", "--out"},
        {"--inn", "--in"},
        {"--output", ""},           // too far from everything
        {"--zzzzzz", ""},
        {"", ""},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(plughost::nearest(word, options), expected) << word;
    EXPECT_EQ(plughost::didYouMean("rnu", {"list", "run", "batch"}), "; did you mean run?");
    EXPECT_EQ(plughost::didYouMean("paint", {"list", "run"}), "");
}

}  // namespace

namespace {

// Seeded random words from a small alphabet (many near misses: swaps,
// repeats), and candidates made from them by a few edits, against the
// plain method: the same candidate every time.
TEST(Suggest, TheBoundedSearchFindsWhatTheWholeMatrixFinds) {
    std::mt19937 random(20261216);
    auto word = [&](size_t most) {
        std::string w(std::uniform_int_distribution<size_t>(0, most)(random), 'a');
        for (char& c : w) c = static_cast<char>('a' + std::uniform_int_distribution<int>(0, 3)(random));
        return w;
    };
    auto edited = [&](std::string w) {
        const int edits = std::uniform_int_distribution<int>(0, 6)(random);
        for (int e = 0; e < edits; ++e) {
            const size_t at = w.empty() ? 0 : std::uniform_int_distribution<size_t>(0, w.size() - 1)(random);
            switch (std::uniform_int_distribution<int>(0, 3)(random)) {
                case 0: w.insert(w.begin() + static_cast<std::ptrdiff_t>(at), 'b'); break;
                case 1: if (!w.empty()) w.erase(at, 1); break;
                case 2: if (!w.empty()) w[at] = 'c'; break;
                default: if (at + 1 < w.size()) std::swap(w[at], w[at + 1]); break;
            }
        }
        return w;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string w = word(round % 3 == 0 ? 40 : 12);
        std::vector<std::string> candidates;
        const int count = std::uniform_int_distribution<int>(1, 6)(random);
        for (int k = 0; k < count; ++k) candidates.push_back(k % 2 ? edited(w) : word(14));
        ASSERT_EQ(plughost::nearest(w, candidates), plain::nearest(w, candidates)) << w;
    }
}

// A name of 10 MB is compared in no time (lengths far apart) and echoed in
// a bounded, escaped form.
TEST(Suggest, LongNamesAreBoundedAndEscaped) {
    const std::string huge(10u << 20, 'D');
    EXPECT_EQ(plughost::nearest(huge, {"Dellmor Plug-in Dialog", std::string(200, 'D')}), "");
    EXPECT_EQ(plughost::nearest(std::string(299, 'D') + "x", {std::string(300, 'D')}), std::string(300, 'D'));
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\0b", 3), "a\\x00b"},
        {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},  // UTF-8 as it is
        {"Stra\xDF" "e", "Stra\\xDFe"},           // Latin-1 is no UTF-8
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},       // a surrogate is none either
        {"\x1B[2J\tx\n", "\\x1B[2J\tx\n"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(plughost::escapedText(text), shown);
    EXPECT_EQ(plughost::escapedText("abcdef", 3), "abc... (6 bytes)");
    EXPECT_EQ(plughost::escapedText("ab\xC3\x9F" "cd", 3), "ab... (6 bytes)");  // cut at a character's end
}

}  // namespace
