// "Did you mean": the known word nearest to a mistyped one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plughost {

// The candidate with the fewest edits (insertions, deletions, substitutions,
// swaps of neighbours) from word, when that is at most a third of the
// longer word's length (at least 1); the first such candidate on ties;
// empty when none is near enough.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean X?)"-style tail: "; did you mean X?" or "".
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);

// text as a message shows it: NUL and the other control characters but tab
// and newline, DEL and every byte that is not part of valid UTF-8 as "\xHH";
// past `most` bytes of the text it is cut at a character's end and ends
// "... (N bytes)".
std::string escapedText(std::string_view text, size_t most = std::string_view::npos);

}  // namespace plughost
