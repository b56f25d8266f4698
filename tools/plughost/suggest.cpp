#include "suggest.hpp"

#include <algorithm>
#include <utility>

namespace plughost {

namespace {

// The optimal string alignment distance of a and b when it is at most
// limit, else limit + 1. Only the band of cells within limit of the
// diagonal can hold such a distance, and two rows whose every cell exceeds
// it end the work: a long word costs its length times the limit, and words
// whose lengths differ by more than the limit cost nothing.
size_t boundedDistance(std::string_view a, std::string_view b, size_t limit) {
    if (a.size() < b.size()) std::swap(a, b);  // the distance is symmetric
    const size_t n = a.size(), m = b.size(), over = limit + 1;
    if (n - m > limit) return over;
    // Rows i-2, i-1 and i; a cell outside the band reads as over.
    std::vector<size_t> before(m + 1, over), last(m + 1, over), row(m + 1, over);
    for (size_t j = 0; j <= std::min(m, limit); ++j) last[j] = j;
    size_t lastLeast = 0;
    for (size_t i = 1; i <= n; ++i) {
        const size_t lo = i > limit ? i - limit : 1, hi = std::min(m, i + limit);
        row[lo - 1] = lo == 1 && i <= limit ? i : over;
        size_t least = row[lo - 1];
        for (size_t j = lo; j <= hi; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            size_t d = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, before[j - 2] + 1);
            row[j] = std::min(d, over);
            least = std::min(least, row[j]);
        }
        if (hi < m) row[hi + 1] = over;
        // Every way to the end passes this row or the one before it (a
        // swap steps over one), and no step lowers the count.
        if (least > limit && lastLeast > limit) return over;
        lastLeast = least;
        std::swap(before, last);
        std::swap(last, row);
    }
    return std::min(last[m], over);
}

}  // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (const auto& c : candidates) {
        const size_t limit = std::max<size_t>(1, std::max(word.size(), c.size()) / 3);
        // Only a distance below the best so far wins (the first on ties).
        if (bestDistance == 0) break;
        const size_t bound = std::min(limit, bestDistance - 1);
        const size_t d = boundedDistance(word, c, bound);
        if (d <= bound) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string escapedText(std::string_view text, size_t most) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = utf8Length(text, i);
        if (n != 0 && i + n > most) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 0 || (n == 1 && ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F))) {
            if (i + 1 > most) break;
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string n = nearest(word, candidates);
    return n.empty() ? std::string() : "; did you mean " + n + "?";
}

}  // namespace plughost
