// What the style sheets test of one attribute (the id, data-name), indexed:
// whether a value meets some test costs the value's length, however many
// tests the sheets hold. Exact values, prefixes ([a^=v], [a|=v]) and words
// ([a~=v]) are paths in a trie of the tests' values, walked along the value;
// suffixes ([a$=v]) paths in a trie of the reversed values; substrings
// ([a*=v]) found by an automaton over the same trie (each node links to the
// longest proper suffix of its text that is also in the trie). Tests with
// the i flag have a trie of their own, walked along the value in lower case.
#include "css.hpp"

#include <algorithm>

namespace host::inline svg::css {
namespace {

using std::string_view;

std::string lowerAscii(string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

enum : uint8_t {
    kExact = 1,       // a value of '=' ends here
    kPrefix = 2,      // of '^'
    kDash = 4,        // of '|'
    kWord = 8,        // of '~'
    kSubstring = 16,  // of '*'
    kContains = 32,   // the text here ends with a value of '*' (this node's or a suffix's)
    kSuffix = 64,     // of '$', in the reversed trie
};

class Trie {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    Trie() : flags_(1, 0), parent_(1, 0), byte_(1, 0) {}

    void insert(string_view text, uint8_t flag, bool reversed) {
        uint32_t node = 0;
        for (size_t k = 0; k < text.size(); ++k) {
            const auto c = static_cast<unsigned char>(reversed ? text[text.size() - 1 - k] : text[k]);
            const auto [it, made] = edges_.try_emplace(key(node, c), static_cast<uint32_t>(flags_.size()));
            if (made) {
                flags_.push_back(0);
                parent_.push_back(node);
                byte_.push_back(c);
            }
            node = it->second;
        }
        flags_[node] |= flag;
        used_ |= flag;
    }

    uint32_t child(uint32_t node, unsigned char c) const {
        const auto it = edges_.find(key(node, c));
        return it == edges_.end() ? kNone : it->second;
    }
    uint8_t flags(uint32_t node) const { return flags_[node]; }
    bool uses(uint8_t flag) const { return (used_ & flag) != 0; }

    // The links of the substring automaton, node by node in order of depth,
    // and kContains where a node's text ends with a substring test's value.
    void link() {
        const size_t n = flags_.size();
        fail_.assign(n, 0);
        std::vector<uint32_t> depth(n, 0), order;
        order.reserve(n);
        // Nodes are made after their parents: depths in one pass, then a
        // counting sort by depth.
        uint32_t deepest = 0;
        for (size_t v = 1; v < n; ++v) deepest = std::max(deepest, depth[v] = depth[parent_[v]] + 1);
        std::vector<uint32_t> start(deepest + 2, 0);
        for (size_t v = 0; v < n; ++v) ++start[depth[v] + 1];
        for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        order.resize(n);
        for (size_t v = 0; v < n; ++v) order[start[depth[v]]++] = static_cast<uint32_t>(v);
        for (uint32_t v : order) {
            if (flags_[v] & kSubstring) flags_[v] |= kContains;
            if (v == 0) continue;
            const uint32_t p = parent_[v];
            if (p != 0) {
                uint32_t f = fail_[p];
                uint32_t next = child(f, byte_[v]);
                while (next == kNone && f != 0) {
                    f = fail_[f];
                    next = child(f, byte_[v]);
                }
                fail_[v] = next == kNone ? 0 : next;
            }
            flags_[v] |= flags_[fail_[v]] & kContains;
        }
    }

    // Whether some substring test's value occurs in text.
    bool contains(string_view text) const {
        uint32_t node = 0;
        for (char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            uint32_t next = child(node, c);
            while (next == kNone && node != 0) {
                node = fail_[node];
                next = child(node, c);
            }
            node = next == kNone ? 0 : next;
            if (flags_[node] & kContains) return true;
        }
        return false;
    }

private:
    static uint64_t key(uint32_t node, unsigned char c) { return uint64_t{node} << 8 | c; }
    std::unordered_map<uint64_t, uint32_t> edges_;
    std::vector<uint8_t> flags_;
    std::vector<uint32_t> parent_;
    std::vector<unsigned char> byte_;
    std::vector<uint32_t> fail_;
    uint8_t used_ = 0;
};

// The tests of one kind of case: their values forwards and reversed.
struct Tries {
    Trie forward, reversed;
    bool empty = true;

    void add(char op, string_view value) {
        empty = false;
        switch (op) {
            case '=': forward.insert(value, kExact, false); break;
            case '|': forward.insert(value, kDash, false); break;
            // Empty values and words with white space meet nothing.
            case '^':
                if (!value.empty()) forward.insert(value, kPrefix, false);
                break;
            case '~':
                if (!value.empty() && std::none_of(value.begin(), value.end(), detail::isSpace))
                    forward.insert(value, kWord, false);
                break;
            case '*':
                if (!value.empty()) forward.insert(value, kSubstring, false);
                break;
            case '$':
                if (!value.empty()) reversed.insert(value, kSuffix, true);
                break;
            default: break;
        }
    }

    bool meets(string_view v) const {
        if (empty) return false;
        // Exact values and prefixes, one step a character.
        uint32_t node = 0;
        for (size_t k = 0;; ++k) {
            const uint8_t f = forward.flags(node);
            if ((f & kExact) && k == v.size()) return true;
            if ((f & kPrefix) && k > 0) return true;
            if ((f & kDash) && (k == v.size() || v[k] == '-')) return true;
            if (k == v.size()) break;
            node = forward.child(node, static_cast<unsigned char>(v[k]));
            if (node == Trie::kNone) break;
        }
        if (forward.uses(kWord)) {
            bool found = false;
            detail::forEachToken(v, [&](string_view word) {
                if (found) return;
                uint32_t at = 0;
                for (size_t k = 0; k < word.size() && at != Trie::kNone; ++k)
                    at = forward.child(at, static_cast<unsigned char>(word[k]));
                found = at != Trie::kNone && (forward.flags(at) & kWord);
            });
            if (found) return true;
        }
        if (forward.uses(kSubstring) && forward.contains(v)) return true;
        if (reversed.uses(kSuffix)) {
            uint32_t at = 0;
            for (size_t k = v.size(); k-- > 0;) {
                at = reversed.child(at, static_cast<unsigned char>(v[k]));
                if (at == Trie::kNone) break;
                if (reversed.flags(at) & kSuffix) return true;
            }
        }
        return false;
    }
};

}  // namespace

struct ValueTests::Index {
    Tries exact, caseless;
    bool all = false;  // a test of a kind the index does not know: met by every value
};

void ValueTests::add(ValueTests&& other) {
    for (auto it = other.values.begin(); it != other.values.end();) values.insert(other.values.extract(it++));
    for (Test& t : other.tests) tests.push_back(std::move(t));
    other.tests.clear();
    other.index_.reset();
    any |= other.any;
}

bool ValueTests::meets(string_view value) const {
    if (any) return true;
    if (!index_ || indexedValues_ != values.size() || indexedTests_ != tests.size()) {
        auto index = std::make_shared<Index>();
        for (const std::string& v : values) index->exact.add('=', v);
        for (const Test& t : tests) {
            if (string_view("=|^~*$").find(t.op) == string_view::npos) index->all = true;
            else if (t.caseless) index->caseless.add(t.op, lowerAscii(t.value));
            else index->exact.add(t.op, t.value);
        }
        index->exact.forward.link();
        index->caseless.forward.link();
        index_ = std::move(index);
        indexedValues_ = values.size();
        indexedTests_ = tests.size();
    }
    if (index_->all || index_->exact.meets(value)) return true;
    return !index_->caseless.empty && index_->caseless.meets(lowerAscii(value));
}

}  // namespace host::svg::css
