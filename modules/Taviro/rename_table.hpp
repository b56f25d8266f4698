// The rename table: rules {old text, new text} read from a text file, and
// the search for the first rule whose old text occurs in a name.
//
// File: 8-bit Windows-1252 text, one rule per line, the old text, a TAB and
// the new text. Of each side only the first word counts (the text up to the
// first blank, TAB or line end; CR is white space too), cut to 255
// characters, so names with blanks cannot be expressed. A TAB sets the old
// text of the current rule from the word before it, a line feed sets the new
// text from the word before it and ends the rule; a side without a word
// leaves that text empty (a line without a TAB gives only a new text, a
// blank line neither, and still counts as a rule). The end of the file ends
// a last line that has no line feed. At most 99,999 rules are stored; lines
// beyond are ignored. The rules are followed by the terminator {"0Ende", the
// number of rules in decimal}; a rule whose old text is "0Ende" ends the
// table for the search as well. A UTF-8 byte-order mark at the start of the
// file is left out; the rest is read as Windows-1252 all the same.
//
// Matching works on UTF-16 names: the rules' words are decoded from
// Windows-1252 once, when the table is made. A rule whose old text is empty
// never matches.
#ifndef TAVIRO_RENAME_TABLE_HPP
#define TAVIRO_RENAME_TABLE_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taviro {

// 1 when part occurs in text; an empty part occurs in every text, a part
// longer than the text in none.
int32_t ContainsText(std::u16string_view text, std::u16string_view part);

// When oldText occurs in text: out becomes the text before its first
// occurrence, then newText, then the rest after the occurrence; result 1.
// When it does not occur: out becomes a copy of the text; result 0. When the
// text is shorter than oldText, out is not written; result 0.
int32_t ReplaceFirstText(std::u16string_view text, std::u16string_view oldText, std::u16string_view newText,
                         std::u16string& out);

// Finds, for a text, the smallest index of a pattern that occurs in it. An
// Aho-Corasick automaton over UTF-16 units holds the first kTrieDepth units
// of every pattern, so its size stays linear in the number of patterns
// whatever their length; a longer pattern is a candidate where its first
// units end and is then compared with the rest of the text. The search is
// linear in the text's length, plus the comparisons of the longer patterns
// whose beginning occurs (never more than trying them one by one at that
// place). Empty patterns never match.
class FirstPatternMatcher {
public:
    static constexpr std::size_t kTrieDepth = 16;

    FirstPatternMatcher() = default;
    explicit FirstPatternMatcher(const std::vector<std::u16string>& patterns);

    // The smallest index of a pattern occurring in text, -1 when none does.
    int32_t Find(std::u16string_view text) const;

private:
    static constexpr int32_t kNone = INT32_MAX;
    struct Node {
        int32_t fail = 0;
        int32_t first = kNone;  // smallest index of a whole pattern ending here or at a suffix state
    };
    // A pattern longer than the trie: its index and the units after its first kTrieDepth.
    struct LongPattern {
        int32_t index;
        uint32_t restStart, restLength;  // in rests_
    };
    int32_t Next(int32_t node, char16_t unit) const;  // -1 when the trie has no such edge
    // The smallest index below best of a long pattern whose first units are
    // node's and whose rest follows in text at 'after'; best when none.
    int32_t FirstLong(int32_t node, std::u16string_view text, std::size_t after, int32_t best) const;

    std::vector<Node> nodes_;
    // The trie's edges by node, each node's sorted by unit:
    // edgeUnits_/edgeTargets_[edgeStart_[v] .. edgeStart_[v + 1]); the
    // root's also as a table by unit.
    std::vector<uint32_t> edgeStart_;
    std::vector<char16_t> edgeUnits_;
    std::vector<int32_t> edgeTargets_;
    std::vector<int32_t> rootNext_;
    // The long patterns by trie node (nodes at depth kTrieDepth), each
    // node's in ascending index: longPatterns_[longStart_[v] .. longStart_[v + 1]).
    std::vector<uint32_t> longStart_;
    std::vector<LongPattern> longPatterns_;
    std::u16string rests_;
};

struct RenameEntry {
    std::string oldText;  // Windows-1252, at most 255 characters
    std::string newText;
};

class RenameTable {
public:
    static constexpr int32_t kMaxRules = 99999;
    static constexpr std::size_t kMaxWordLength = 255;
    static constexpr const char* kTerminator = "0Ende";

    // Reads the bytes of a rename table file.
    static RenameTable Read(std::string_view bytes);

    // The rules in line order, then the terminator.
    const std::vector<RenameEntry>& Entries() const { return entries_; }
    // The number of rules before the first entry whose old text is "0Ende".
    int32_t StoredCount() const { return stored_; }

    // The first stored rule whose old text occurs in name; -1 when none does.
    int32_t FirstMatch(std::u16string_view name) const { return matcher_.Find(name); }
    // The same by trying the rules one after the other.
    int32_t FirstMatchByScan(std::u16string_view name) const;

    // Decoded texts of stored rule i (0 <= i < StoredCount()).
    const std::u16string& OldText(int32_t rule) const { return oldTexts_[static_cast<std::size_t>(rule)]; }
    const std::u16string& NewText(int32_t rule) const { return newTexts_[static_cast<std::size_t>(rule)]; }

private:
    explicit RenameTable(std::vector<RenameEntry> entries);

    std::vector<RenameEntry> entries_;
    int32_t stored_ = 0;
    std::vector<std::u16string> oldTexts_;
    std::vector<std::u16string> newTexts_;
    FirstPatternMatcher matcher_;
};

}  // namespace taviro

#endif
