// The rename table reader, the two text routines and the first-rule search.
#include "rename_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using taviro::RenameTable;
using Rules = std::vector<std::pair<std::string, std::string>>;

Rules EntriesOf(const RenameTable& table) {
    Rules rules;
    for (const auto& e : table.Entries()) rules.emplace_back(e.oldText, e.newText);
    return rules;
}

struct ReaderCase {
    const char* what;
    std::string bytes;
    Rules entries;  // the terminator included
    int32_t stored;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.what; }

class RenameTableReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RenameTableReader, ReadsTheRulesAndTheTerminator) {
    const ReaderCase& c = GetParam();
    const RenameTable table = RenameTable::Read(c.bytes);
    EXPECT_EQ(EntriesOf(table), c.entries);
    EXPECT_EQ(table.StoredCount(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenameTableReader,
    ::testing::Values(
        ReaderCase{"two rules", "Strasse\tStr.\nWeg\tW.\n", {{"Strasse", "Str."}, {"Weg", "W."}, {"0Ende", "2"}}, 2},
        ReaderCase{"a line without TAB gives only the new text", "Weg\n", {{"", "Weg"}, {"0Ende", "1"}}, 1},
        ReaderCase{"two TABs: the word between them is the old text", "a\tb\tc\n", {{"b", "c"}, {"0Ende", "1"}}, 1},
        ReaderCase{"an empty field between two TABs keeps the old text", "a\t\tc\n", {{"a", "c"}, {"0Ende", "1"}}, 1},
        ReaderCase{"a rule 0Ende ends the table for the search",
                   "Weg\tW.\n0Ende\tx\nStrasse\tStr.\n",
                   {{"Weg", "W."}, {"0Ende", "x"}, {"Strasse", "Str."}, {"0Ende", "3"}},
                   1},
        ReaderCase{"a last line without line feed", "Weg\tW.\nStrasse\tStr.",
                   {{"Weg", "W."}, {"Strasse", "Str."}, {"0Ende", "2"}}, 2},
        ReaderCase{"CRLF: the CR is white space", "Weg\tW.\r\nStrasse\tStr.\r\n",
                   {{"Weg", "W."}, {"Strasse", "Str."}, {"0Ende", "2"}}, 2},
        ReaderCase{"a blank line is an empty rule", "Weg\tW.\n\nStrasse\tStr.\n",
                   {{"Weg", "W."}, {"", ""}, {"Strasse", "Str."}, {"0Ende", "3"}}, 3},
        ReaderCase{"only the first word of each side", "  Alte Strasse\tAlte Str.\n",
                   {{"Alte", "Alte"}, {"0Ende", "1"}}, 1},
        ReaderCase{"an empty file", "", {{"0Ende", "0"}}, 0},
        ReaderCase{"a last line of blanks still counts", "Weg\tW.\n  ",
                   {{"Weg", "W."}, {"", ""}, {"0Ende", "2"}}, 2}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RenameTableReaderLimits, WordsAreCutAt255Characters) {
    const RenameTable table = RenameTable::Read(std::string(300, 'x') + "\t" + std::string(256, 'y') + "\n");
    ASSERT_EQ(table.StoredCount(), 1);
    EXPECT_EQ(table.Entries()[0].oldText, std::string(255, 'x'));
    EXPECT_EQ(table.Entries()[0].newText, std::string(255, 'y'));
}

TEST(RenameTableReaderLimits, AtMost99999RulesAreStored) {
    std::string bytes;
    for (int i = 0; i < 100005; ++i) bytes += "r" + std::to_string(i) + "\tn\n";
    const RenameTable table = RenameTable::Read(bytes);
    ASSERT_EQ(table.Entries().size(), 100000u);
    EXPECT_EQ(table.StoredCount(), 99999);
    EXPECT_EQ(table.Entries()[99998].oldText, "r99998");
    EXPECT_EQ(table.Entries()[99999].oldText, "0Ende");
    EXPECT_EQ(table.Entries()[99999].newText, "99999");
}

// A UTF-8 byte-order mark at the start of the file is no part of the first
// rule; anywhere else its bytes are read as they are.
TEST(RenameTableReaderLimits, AByteOrderMarkIsNoPartOfTheFirstRule) {
    const RenameTable table = RenameTable::Read("\xEF\xBB\xBFStrasse\tStr.\nWeg\t\xEF\xBB\xBFW.\n");
    ASSERT_EQ(table.StoredCount(), 2);
    EXPECT_EQ(table.Entries()[0].oldText, "Strasse");
    EXPECT_EQ(table.Entries()[1].newText, "\xEF\xBB\xBFW.");
    EXPECT_EQ(table.FirstMatch(u"Strasse am Weg"), 0);
}

TEST(RenameTableReaderLimits, WordsAreWindows1252) {
    // "Straße" TAB "€" in Windows-1252: 0xDF and 0x80 (not Latin-1's C1 control).
    const RenameTable table = RenameTable::Read("Stra\xDF" "e\t\x80\n");
    ASSERT_EQ(table.StoredCount(), 1);
    EXPECT_EQ(table.OldText(0), u"Straße");
    EXPECT_EQ(table.NewText(0), u"€");
}

// ---- text routines ------------------------------------------------------------

TEST(TextRoutines, ContainsText) {
    EXPECT_EQ(taviro::ContainsText(u"Weg 12", u"Weg"), 1);
    EXPECT_EQ(taviro::ContainsText(u"Waldweg", u"Weg"), 0);  // case matters
    EXPECT_EQ(taviro::ContainsText(u"abc", u""), 1);        // an empty part occurs everywhere
    EXPECT_EQ(taviro::ContainsText(u"ab", u"abc"), 0);
}

TEST(TextRoutines, ReplaceFirstTextReplacesOnlyTheFirstOccurrence) {
    std::u16string out;
    EXPECT_EQ(taviro::ReplaceFirstText(u"Weg am Weg", u"Weg", u"W.", out), 1);
    EXPECT_EQ(out, u"W. am Weg");

    EXPECT_EQ(taviro::ReplaceFirstText(u"Waldweg", u"Weg", u"W.", out), 0);
    EXPECT_EQ(out, u"Waldweg");  // a copy of the text

    out = u"untouched";
    EXPECT_EQ(taviro::ReplaceFirstText(u"We", u"Weg", u"W.", out), 0);
    EXPECT_EQ(out, u"untouched");  // shorter than the old text: not written

    // Nothing is cut: a result beyond 100 characters stays whole.
    const std::u16string longName = std::u16string(120, u'x') + u"Weg";
    EXPECT_EQ(taviro::ReplaceFirstText(longName, u"Weg", u"Wegstrecke Ost", out), 1);
    EXPECT_EQ(out, std::u16string(120, u'x') + u"Wegstrecke Ost");
}

// ---- first matching rule ----------------------------------------------------------

TEST(FirstMatch, TheFirstRuleInTableOrderWins) {
    const RenameTable table = RenameTable::Read("Strasse\tStr.\nWeg\tW.\n");
    EXPECT_EQ(table.FirstMatch(u"Weg 12"), 1);
    EXPECT_EQ(table.FirstMatch(u"Strasse am Weg"), 0);
    EXPECT_EQ(table.FirstMatch(u"Weg zur Strasse"), 0);  // the rule's order, not the name's
    EXPECT_EQ(table.FirstMatch(u"Hauptstrasse"), -1);
    EXPECT_EQ(table.FirstMatch(u""), -1);
}

TEST(FirstMatch, AnEmptyOldTextNeverMatches) {
    const RenameTable table = RenameTable::Read("Nur neu\n\nWeg\tW.\n");
    ASSERT_EQ(table.StoredCount(), 3);
    EXPECT_EQ(table.FirstMatch(u"Weg 12"), 2);
    EXPECT_EQ(table.FirstMatch(u"Gasse"), -1);
    EXPECT_EQ(table.FirstMatchByScan(u"Gasse"), -1);
}

TEST(FirstMatch, RulesAfter0EndeAreNotTried) {
    const RenameTable table = RenameTable::Read("0Ende\tx\nWeg\tW.\n");
    EXPECT_EQ(table.StoredCount(), 0);
    EXPECT_EQ(table.FirstMatch(u"Weg"), -1);
}

// The automaton against trying the rules one by one, on overlapping
// patterns (prefixes, suffixes, repeats, duplicates) over a small alphabet
// that includes units above U+00FF.
TEST(FirstMatch, AutomatonAgreesWithTheRuleByRuleScan) {
    uint32_t state = 20240611u;
    auto next = [&state](uint32_t bound) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % bound;
    };
    const char* const alphabet[] = {"a", "b", "c", "\xE4", "\x80"};  // Windows-1252: a, b, c, ä, €
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const uint32_t rules = 1 + next(40);
        for (uint32_t r = 0; r < rules; ++r) {
            const uint32_t length = next(5);  // 0: an empty old text
            for (uint32_t k = 0; k < length; ++k) bytes += alphabet[next(5)];
            bytes += "\tn\n";
        }
        const RenameTable table = RenameTable::Read(bytes);
        const std::u16string units = u"abcä€";
        for (int t = 0; t < 50; ++t) {
            std::u16string name;
            const uint32_t length = next(16);
            for (uint32_t k = 0; k < length; ++k) name += units[next(5)];
            ASSERT_EQ(table.FirstMatch(name), table.FirstMatchByScan(name)) << "round " << round;
        }
    }
}

// The same with rules longer than the automaton's depth: names are pieces
// of rules and random units, so that long rules occur whole, in part, and
// overlapping one another.
TEST(FirstMatch, LongRulesAgreeWithTheRuleByRuleScan) {
    uint32_t state = 77031u;
    auto next = [&state](uint32_t bound) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % bound;
    };
    const std::u16string units = u"ab\u00E4";
    const size_t depth = taviro::FirstPatternMatcher::kTrieDepth;
    for (int round = 0; round < 100; ++round) {
        std::vector<std::u16string> rules;
        std::string bytes;
        const uint32_t count = 1 + next(30);
        for (uint32_t r = 0; r < count; ++r) {
            // Many rules share their first units; some are exactly as long as the trie.
            std::u16string rule = next(2) ? std::u16string(depth, u'a') : std::u16string();
            const uint32_t more = next(4) == 0 ? 0 : next(static_cast<uint32_t>(depth) + 8);
            for (uint32_t k = 0; k < more; ++k) rule += units[next(3)];
            rules.push_back(rule);
            for (char16_t u : rule) bytes += u == u'\u00E4' ? '\xE4' : static_cast<char>(u);
            bytes += "\tn\n";
        }
        const RenameTable table = RenameTable::Read(bytes);
        for (int t = 0; t < 60; ++t) {
            std::u16string name;
            const uint32_t pieces = next(4);
            for (uint32_t k = 0; k < pieces; ++k) {
                const std::u16string& rule = rules[next(count)];
                const size_t from = rule.empty() ? 0 : next(static_cast<uint32_t>(rule.size()) / 2 + 1);
                name += rule.substr(from, rule.size() - from - (rule.empty() ? 0 : next(2)));
                for (uint32_t u = next(3); u > 0; --u) name += units[next(3)];
            }
            ASSERT_EQ(table.FirstMatch(name), table.FirstMatchByScan(name)) << "round " << round;
        }
    }
}

}  // namespace
