#include "suggest.hpp"

#include <gtest/gtest.h>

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
