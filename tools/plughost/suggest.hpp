// "Did you mean": the known word nearest to a mistyped one.
#pragma once

#include <string>
#include <vector>

namespace plughost {

// The candidate with the fewest edits (insertions, deletions, substitutions,
// swaps of neighbours) from word, when that is at most a third of the
// longer word's length (at least 1); the first such candidate on ties;
// empty when none is near enough.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean X?)"-style tail: "; did you mean X?" or "".
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace plughost
