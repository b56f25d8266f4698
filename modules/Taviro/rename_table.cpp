#include "rename_table.hpp"

#include <sdk/kit/unicode_string.hpp>

#include <algorithm>
#include <deque>
#include <utility>

namespace taviro {

int32_t ContainsText(std::u16string_view text, std::u16string_view part) {
    if (part.size() > text.size()) return 0;
    return text.find(part) != std::u16string_view::npos ? 1 : 0;
}

int32_t ReplaceFirstText(std::u16string_view text, std::u16string_view oldText, std::u16string_view newText,
                         std::u16string& out) {
    if (text.size() < oldText.size()) return 0;
    const std::size_t at = text.find(oldText);
    if (at == std::u16string_view::npos) {
        out.assign(text);
        return 0;
    }
    std::u16string result;
    result.reserve(text.size() - oldText.size() + newText.size());
    result.append(text.substr(0, at));
    result.append(newText);
    result.append(text.substr(at + oldText.size()));
    out = std::move(result);
    return 1;
}

// ---- the matcher ----------------------------------------------------------

FirstPatternMatcher::FirstPatternMatcher(const std::vector<std::u16string>& patterns) {
    // The trie of the patterns' first units; each node keeps the smallest
    // index of a whole pattern ending there, and the long patterns passing
    // through a leaf at full depth are listed with it.
    std::vector<std::vector<std::pair<char16_t, int32_t>>> children(1);
    std::vector<std::pair<int32_t, LongPattern>> longs;  // (node, pattern), in index order
    std::size_t units = 0;
    for (const std::u16string& pattern : patterns) units += std::min(pattern.size(), kTrieDepth);
    edges_.reserve(units);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const std::u16string& pattern = patterns[i];
        if (pattern.empty()) continue;
        int32_t node = 0;
        const std::size_t depth = std::min(pattern.size(), kTrieDepth);
        for (std::size_t k = 0; k < depth; ++k) {
            const char16_t unit = pattern[k];
            int32_t next = Next(node, unit);
            if (next < 0) {
                next = static_cast<int32_t>(nodes_.size());
                nodes_.push_back(Node{});
                children.emplace_back();
                edges_.emplace(Key(node, unit), next);
                children[static_cast<std::size_t>(node)].emplace_back(unit, next);
            }
            node = next;
        }
        if (pattern.size() <= kTrieDepth) {
            Node& end = nodes_[static_cast<std::size_t>(node)];
            end.first = std::min(end.first, static_cast<int32_t>(i));
        } else {
            const std::u16string_view rest = std::u16string_view(pattern).substr(kTrieDepth);
            longs.emplace_back(node, LongPattern{static_cast<int32_t>(i), static_cast<uint32_t>(rests_.size()),
                                                 static_cast<uint32_t>(rest.size())});
            rests_.append(rest);
        }
    }
    // Long patterns grouped by node; stable, so each group keeps index order.
    std::stable_sort(longs.begin(), longs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    longStart_.assign(nodes_.size() + 1, 0);
    for (const auto& [node, pattern] : longs) ++longStart_[static_cast<std::size_t>(node) + 1];
    for (std::size_t v = 1; v < longStart_.size(); ++v) longStart_[v] += longStart_[v - 1];
    longPatterns_.reserve(longs.size());
    for (const auto& [node, pattern] : longs) longPatterns_.push_back(pattern);

    // Failure links in breadth-first order; a state also reports what its
    // longest proper suffix state reports.
    std::deque<int32_t> queue;
    for (const auto& [unit, child] : children[0]) queue.push_back(child);
    while (!queue.empty()) {
        const int32_t node = queue.front();
        queue.pop_front();
        for (const auto& [unit, child] : children[static_cast<std::size_t>(node)]) {
            int32_t fail = nodes_[static_cast<std::size_t>(node)].fail;
            int32_t target = Next(fail, unit);
            while (target < 0 && fail != 0) {
                fail = nodes_[static_cast<std::size_t>(fail)].fail;
                target = Next(fail, unit);
            }
            Node& c = nodes_[static_cast<std::size_t>(child)];
            c.fail = target >= 0 ? target : 0;
            c.first = std::min(c.first, nodes_[static_cast<std::size_t>(c.fail)].first);
            queue.push_back(child);
        }
    }
}

int32_t FirstPatternMatcher::Next(int32_t node, char16_t unit) const {
    const auto it = edges_.find(Key(node, unit));
    return it != edges_.end() ? it->second : -1;
}

int32_t FirstPatternMatcher::FirstLong(int32_t node, std::u16string_view text, std::size_t after,
                                       int32_t best) const {
    const auto v = static_cast<std::size_t>(node);
    for (uint32_t k = longStart_[v]; k < longStart_[v + 1]; ++k) {
        const LongPattern& p = longPatterns_[k];
        if (p.index >= best) break;
        if (text.size() - after >= p.restLength &&
            text.substr(after, p.restLength) == std::u16string_view(rests_).substr(p.restStart, p.restLength))
            return p.index;
    }
    return best;
}

int32_t FirstPatternMatcher::Find(std::u16string_view text) const {
    if (edges_.empty()) return -1;
    int32_t best = kNone;
    int32_t state = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        int32_t next = Next(state, unit);
        while (next < 0 && state != 0) {
            state = nodes_[static_cast<std::size_t>(state)].fail;
            next = Next(state, unit);
        }
        state = next >= 0 ? next : 0;
        best = std::min(best, nodes_[static_cast<std::size_t>(state)].first);
        // A state at full depth is exactly the first units of its long
        // patterns, ending here.
        if (longStart_[static_cast<std::size_t>(state)] != longStart_[static_cast<std::size_t>(state) + 1])
            best = FirstLong(state, text, i + 1, best);
        if (best == 0) break;
    }
    return best == kNone ? -1 : best;
}

// ---- the table --------------------------------------------------------------

namespace {

bool IsWhiteSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first word of a segment, at most 255 characters; false when the
// segment holds none. A zero byte ends the segment.
bool FirstWord(std::string_view segment, std::string& word) {
    segment = segment.substr(0, segment.find('\0'));
    std::size_t start = 0;
    while (start < segment.size() && IsWhiteSpace(static_cast<unsigned char>(segment[start]))) ++start;
    if (start == segment.size()) return false;
    std::size_t end = start;
    while (end < segment.size() && !IsWhiteSpace(static_cast<unsigned char>(segment[end]))) ++end;
    word.assign(segment.substr(start, std::min(end - start, RenameTable::kMaxWordLength)));
    return true;
}

std::u16string Decode(const std::string& windows1252) {
    return ai::UnicodeString::FromWindows1252(windows1252).Utf16();
}

}  // namespace

RenameTable RenameTable::Read(std::string_view bytes) {
    std::vector<RenameEntry> entries;
    auto entry = [&](std::size_t n) -> RenameEntry& {
        if (entries.size() <= n) entries.resize(n + 1);
        return entries[n];
    };
    std::size_t rules = 0;
    std::size_t segment = 0;
    std::string word;
    const auto endLine = [&](std::size_t at) {
        if (FirstWord(bytes.substr(segment, at - segment), word)) entry(rules).newText = word;
        ++rules;
        segment = at + 1;
    };
    for (std::size_t i = 0; i < bytes.size() && rules < static_cast<std::size_t>(kMaxRules); ++i) {
        if (bytes[i] == '\t') {
            if (FirstWord(bytes.substr(segment, i - segment), word)) entry(rules).oldText = word;
            segment = i + 1;
        } else if (bytes[i] == '\n') {
            endLine(i);
        }
    }
    // A last line without a line feed.
    if (rules < static_cast<std::size_t>(kMaxRules) && segment < bytes.size()) endLine(bytes.size());

    entries.resize(rules);
    entries.push_back(RenameEntry{kTerminator, std::to_string(rules)});
    return RenameTable(std::move(entries));
}

RenameTable::RenameTable(std::vector<RenameEntry> entries) : entries_(std::move(entries)) {
    const auto end = std::find_if(entries_.begin(), entries_.end(),
                                  [](const RenameEntry& e) { return e.oldText == kTerminator; });
    stored_ = static_cast<int32_t>(end - entries_.begin());
    oldTexts_.reserve(static_cast<std::size_t>(stored_));
    newTexts_.reserve(static_cast<std::size_t>(stored_));
    for (auto it = entries_.begin(); it != end; ++it) {
        oldTexts_.push_back(Decode(it->oldText));
        newTexts_.push_back(Decode(it->newText));
    }
    matcher_ = FirstPatternMatcher(oldTexts_);
}

int32_t RenameTable::FirstMatchByScan(std::u16string_view name) const {
    for (int32_t i = 0; i < stored_; ++i) {
        const std::u16string& old = oldTexts_[static_cast<std::size_t>(i)];
        if (!old.empty() && ContainsText(name, old)) return i;
    }
    return -1;
}

}  // namespace taviro
