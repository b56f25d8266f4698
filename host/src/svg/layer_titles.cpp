// Titles of the layers the host names (layer_titles.hpp).
#include "layer_titles.hpp"

namespace host::inline svg {

namespace {
constexpr std::string_view kStem = "Layer ";
}

void HostLayerTitles::taken(std::string_view title) {
    if (title.substr(0, kStem.size()) != kStem) return;
    const std::string_view digits = title.substr(kStem.size());
    // Only the number as the host writes it names a number ("Layer 07" and
    // "Layer 1 " name none); one too long to be reached names none either.
    if (digits.empty() || digits.size() > 18 || (digits[0] == '0' && digits.size() > 1)) return;
    long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return;
        number = number * 10 + (c - '0');
    }
    take(number);
}

void HostLayerTitles::take(long long number) { after_.emplace(number, number + 1); }

std::string HostLayerTitles::next(long long from) {
    long long free = from;
    for (auto it = after_.find(free); it != after_.end(); it = after_.find(free)) free = it->second;
    // Every number passed on the way now leads to the free one at once.
    for (long long n = from; n != free;) {
        auto it = after_.find(n);
        n = it->second;
        it->second = free;
    }
    take(free);
    return std::string(kStem) + std::to_string(free);
}

}  // namespace host::svg
