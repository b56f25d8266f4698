#include "rename_table.hpp"

#include <sdk/kit/unicode_string.hpp>

#include <algorithm>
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
    // The trie of the patterns' first units, built from the patterns in
    // sorted order: each one shares a path with the one before it as far as
    // they agree, so no edge is ever looked up, and the nodes come in
    // depth-first order with each node's children in unit order.
    auto head = [&](std::size_t i) {
        return std::u16string_view(patterns[i]).substr(0, std::min(patterns[i].size(), kTrieDepth));
    };
    std::vector<int32_t> order;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (!patterns[i].empty()) order.push_back(static_cast<int32_t>(i));
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return head(static_cast<std::size_t>(a)) < head(static_cast<std::size_t>(b));
    });

    struct Edge {
        int32_t parent;
        char16_t unit;
        int32_t child;
    };
    std::vector<Edge> edges;
    std::vector<std::pair<int32_t, LongPattern>> longs;  // (node, pattern)
    nodes_.assign(1, Node{});
    std::vector<int32_t> path{0};  // the nodes along the previous pattern's head
    std::u16string_view previous;
    for (const int32_t i : order) {
        const std::u16string_view h = head(static_cast<std::size_t>(i));
        std::size_t shared = 0;
        while (shared < h.size() && shared < previous.size() && h[shared] == previous[shared]) ++shared;
        path.resize(shared + 1);
        for (std::size_t k = shared; k < h.size(); ++k) {
            const auto child = static_cast<int32_t>(nodes_.size());
            nodes_.push_back(Node{});
            edges.push_back(Edge{path.back(), h[k], child});
            path.push_back(child);
        }
        previous = h;
        const int32_t node = path[h.size()];
        const std::u16string& pattern = patterns[static_cast<std::size_t>(i)];
        if (pattern.size() <= kTrieDepth) {
            Node& end = nodes_[static_cast<std::size_t>(node)];
            end.first = std::min(end.first, i);
        } else {
            const std::u16string_view rest = std::u16string_view(pattern).substr(kTrieDepth);
            longs.emplace_back(node, LongPattern{i, static_cast<uint32_t>(rests_.size()),
                                                 static_cast<uint32_t>(rest.size())});
            rests_.append(rest);
        }
    }

    // Edges grouped by parent (stable: each node's stay in unit order).
    const std::size_t count = nodes_.size();
    edgeStart_.assign(count + 1, 0);
    for (const Edge& e : edges) ++edgeStart_[static_cast<std::size_t>(e.parent) + 1];
    for (std::size_t v = 1; v <= count; ++v) edgeStart_[v] += edgeStart_[v - 1];
    edgeUnits_.resize(edges.size());
    edgeTargets_.resize(edges.size());
    {
        std::vector<uint32_t> next(edgeStart_.begin(), edgeStart_.end() - 1);
        for (const Edge& e : edges) {
            const uint32_t at = next[static_cast<std::size_t>(e.parent)]++;
            edgeUnits_[at] = e.unit;
            edgeTargets_[at] = e.child;
        }
    }
    rootNext_.assign(std::size_t{1} << 16, -1);
    for (uint32_t k = edgeStart_[0]; k < edgeStart_[1]; ++k) rootNext_[edgeUnits_[k]] = edgeTargets_[k];

    // Long patterns grouped by node, each group in index order.
    std::sort(longs.begin(), longs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.index < b.second.index;
    });
    longStart_.assign(count + 1, 0);
    for (const auto& [node, pattern] : longs) ++longStart_[static_cast<std::size_t>(node) + 1];
    for (std::size_t v = 1; v <= count; ++v) longStart_[v] += longStart_[v - 1];
    longPatterns_.reserve(longs.size());
    for (const auto& [node, pattern] : longs) longPatterns_.push_back(pattern);

    // Failure links in breadth-first order; a state also reports what its
    // longest proper suffix state reports.
    std::vector<int32_t> queue;
    queue.reserve(count);
    for (uint32_t k = edgeStart_[0]; k < edgeStart_[1]; ++k) queue.push_back(edgeTargets_[k]);
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const int32_t node = queue[q];
        const auto v = static_cast<std::size_t>(node);
        for (uint32_t k = edgeStart_[v]; k < edgeStart_[v + 1]; ++k) {
            const char16_t unit = edgeUnits_[k];
            const int32_t child = edgeTargets_[k];
            int32_t fail = nodes_[v].fail;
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
    if (node == 0) return rootNext_[unit];
    const auto v = static_cast<std::size_t>(node);
    const auto first = edgeUnits_.begin() + edgeStart_[v];
    const auto last = edgeUnits_.begin() + edgeStart_[v + 1];
    const auto it = std::lower_bound(first, last, unit);
    return it != last && *it == unit ? edgeTargets_[static_cast<std::size_t>(it - edgeUnits_.begin())] : -1;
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
    if (nodes_.empty()) return -1;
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
    // A table saved as UTF-8 may begin with the byte-order mark: it is no
    // part of the first rule's old text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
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
