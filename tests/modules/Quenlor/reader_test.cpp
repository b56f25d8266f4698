// The statistic data reader on small files: the token grammar, the format
// detection, the table it builds, its limits and its errors; the ordering
// against the plain selection it replaces.
#include "statistic_reader.hpp"

#include "quenlor_test_support.hpp"

#include "support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace quenlor;
using quenlortest::kAntonBertaCarla;

struct TokenCase {
    std::string text;
    bool isName;
    double value;  // numbers
    std::string name;  // names
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberGrammar : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NumberGrammar, OneToken) {
    const TokenCase& c = GetParam();
    std::string text = c.text;
    PrepareStatisticText(text);
    std::size_t cursor = 0;
    StatisticToken token;
    const int32_t code = NextStatisticToken(text, cursor, token);
    EXPECT_EQ(code, c.isName ? kTokenNameTextEnd : kTokenNumberTextEnd);
    EXPECT_EQ(cursor, text.size());
    ASSERT_EQ(token.isName, c.isName);
    if (c.isName) {
        EXPECT_EQ(token.name, c.name);
    } else {
        EXPECT_DOUBLE_EQ(token.number, c.value);
        EXPECT_FALSE(std::signbit(token.number) && token.number == 0.0) << "no negative zero";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, NumberGrammar,
    ::testing::Values(TokenCase{"12.5", false, 12.5, ""}, TokenCase{"-3", false, -3, ""},
                      TokenCase{"1.2.3", false, 1.23, ""}, TokenCase{"5-", false, -5, ""},
                      TokenCase{"-", false, 0, ""}, TokenCase{"-0", false, 0, ""}, TokenCase{"+7", false, 7, ""},
                      TokenCase{"3.-5", false, -3.5, ""}, TokenCase{".5", false, 0.5, ""},
                      TokenCase{"12345678901", false, 12345678901.0, ""},
                      TokenCase{"98765432109.5", false, 98765432109.5, ""}, TokenCase{"#", false, 9, ""},
                      TokenCase{"1#.#", false, 19.9, ""}, TokenCase{"1e5", true, 0, "1e5"},
                      TokenCase{"5a", true, 0, "5a"}, TokenCase{"  Ober Dorf  ", true, 0, "Ober Dorf"},
                      TokenCase{"Ober\t Dorf", true, 0, "Ober\t Dorf"}));

TEST(StatisticTokens, EndCodesNamesAndLineEnds) {
    const std::string text = "Ober Dorf 12 Nord\t5\n\n  \r\nx\x0B" "7 8  ";
    std::size_t cursor = 0;
    StatisticToken token;
    struct Expected {
        int32_t code;
        bool isName;
        std::string name;
        double number;
    };
    const Expected expected[] = {{kTokenName, true, "Ober Dorf", 0}, {kTokenNumber, false, "", 12},
                                 {kTokenName, true, "Nord", 0},      {kTokenNumberLineEnd, false, "", 5},
                                 {kTokenNameLineEnd, true, "x", 0},  {kTokenNumber, false, "", 7},
                                 {kTokenNumberTextEnd, false, "", 8}};
    for (const Expected& e : expected) {
        const int32_t code = NextStatisticToken(text, cursor, token);
        EXPECT_EQ(code, e.code) << e.name << e.number;
        EXPECT_EQ(token.isName, e.isName);
        if (e.isName) {
            EXPECT_EQ(token.name, e.name);
        } else {
            EXPECT_EQ(token.number, e.number);
        }
    }
    EXPECT_EQ(cursor, text.size());
}

// A number in a spreadsheet's local form is no name and ends a name before it;
// a word with two commas, or a comma or no-break space beside a letter, is
// a name as before.
TEST(StatisticTokens, NumbersInALocalFormAreNoNames) {
    struct Case {
        std::string word;
        NumberForm form;
    };
    const Case cases[] = {{"412,5", NumberForm::kDecimalComma},         {"-3,25", NumberForm::kDecimalComma},
                          {"1.234,5", NumberForm::kDecimalComma},       {"3502930,5", NumberForm::kDecimalComma},
                          {"3\xA0" "502\xA0" "930", NumberForm::kNoBreakSpaces},
                          {"3\xA0" "502,5", NumberForm::kDecimalComma}, {"412", NumberForm::kPlain},
                          {"1,234,56", NumberForm::kPlain},             {",5", NumberForm::kPlain},
                          {"5,", NumberForm::kPlain},                   {"3,5a", NumberForm::kPlain},
                          {"A\xA0" "1", NumberForm::kPlain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(LocalNumberForm(c.word), c.form);
        const std::string text = "Lindenau " + c.word + "\t7";
        std::size_t cursor = 0;
        StatisticToken token;
        EXPECT_EQ(NextStatisticToken(text, cursor, token), kTokenName);
        if (c.form == NumberForm::kPlain && c.word != "412") {
            EXPECT_EQ(token.name, "Lindenau " + c.word) << "a name word joins the name";
            continue;
        }
        EXPECT_EQ(token.name, "Lindenau");
        EXPECT_EQ(NextStatisticToken(text, cursor, token), kTokenNumber);
        EXPECT_FALSE(token.isName);
        EXPECT_EQ(token.form, c.form);
        EXPECT_EQ(text.substr(token.start, token.end - token.start), c.word);
    }
}

// Digits grouped in threes by dots (two or more), commas (two or more) or
// apostrophes, as a grouped number format writes them, are no name and no
// other number; every other dotted word keeps its reading.
TEST(StatisticTokens, DigitsGroupedInThreesAreThousands) {
    const char* const grouped[] = {"3.502.930", "3,502,930", "3'502'930", "3\x92" "502\x92" "930", "1'655",
                                   "-5.404.148", "+12,345,678", "3,502,930.5", "3.502.930,25", "3'502'930.5",
                                   "3'502'930,5", "999.999.999.999"};
    for (const char* word : grouped) {
        SCOPED_TRACE(word);
        EXPECT_EQ(LocalNumberForm(word), NumberForm::kGroupedThousands);
        // It ends a name before it and is no name itself.
        const std::string text = std::string("Seewalde\t") + word + "\t5404148";
        std::size_t cursor = 0;
        StatisticToken token;
        EXPECT_EQ(NextStatisticToken(text, cursor, token), kTokenName);
        EXPECT_EQ(token.name, "Seewalde");
        EXPECT_EQ(NextStatisticToken(text, cursor, token), kTokenNumber);
        EXPECT_EQ(token.form, NumberForm::kGroupedThousands);
        EXPECT_EQ(text.substr(token.start, token.end - token.start), word);
    }
    // Not grouped in threes: the reading as before (a number, or a name word).
    struct Plain {
        const char* word;
        bool isName;
        double value;
    };
    const Plain plain[] = {{"4.120", false, 4.12},        {"1.2.3", false, 1.23},       {"12.34.567", false, 12.34567},
                           {"1.234.56", false, 1.23456},  {"1234.567.890", false, 1234.56789},
                           {"3.502.930.", false, 3.50293}, {"1,234,56", true, 0},        {"3'5", true, 0},
                           {"3'502'93", true, 0},         {"'502'930", true, 0},        {"3,502,930,5", true, 0},
                           {"3.502.930.5", false, 3.5029305}};
    for (const Plain& p : plain) {
        SCOPED_TRACE(p.word);
        std::string text = p.word;
        std::size_t cursor = 0;
        StatisticToken token;
        NextStatisticToken(text, cursor, token);
        EXPECT_EQ(token.isName, p.isName);
        if (!p.isName && LocalNumberForm(p.word) == NumberForm::kPlain) {
            EXPECT_DOUBLE_EQ(token.number, p.value);
        }
    }
}

TEST(StatisticTokens, LongWordsAreCutButConsumedWhole) {
    const std::string text = std::string(300, 'N') + " " + std::string(10, 'M') + "\t7";
    std::size_t cursor = 0;
    StatisticToken token;
    EXPECT_EQ(NextStatisticToken(text, cursor, token), kTokenName);
    EXPECT_EQ(token.name, std::string(255, 'N'));
    EXPECT_EQ(NextStatisticToken(text, cursor, token), kTokenNumberTextEnd);
    EXPECT_EQ(token.number, 7);
    // A number of 400 digits is beyond a double.
    const std::string huge = std::string(400, '9');
    cursor = 0;
    NextStatisticToken(huge, cursor, token);
    EXPECT_TRUE(std::isinf(token.number));
}

// ---- tables ----------------------------------------------------------------------

// A file of the test data, which is also the fuzzer's seed corpus.
std::string Data(const std::string& name) { return testsupport::readFile(FIXTURE_DIR "/data/" + name); }

const LocationRecord& RecordAt(const StatisticReadResult& r, int position) {
    return r.table->records.at(static_cast<std::size_t>(position));
}

TEST(StatisticTable, AntonBertaCarla) {
    const StatisticReadResult r = ReadStatisticData(kAntonBertaCarla);
    ASSERT_EQ(r.error, 0);
    ASSERT_TRUE(r.table);
    ASSERT_EQ(r.table->records.size(), 4u);
    const LocationTableHeader& h = r.table->header();
    EXPECT_EQ(h.x, 2.0f);
    EXPECT_EQ(h.y, 3.0f);
    EXPECT_EQ(h.total, 98.0);
    EXPECT_EQ(h.values[kHeaderLargestTotal], 42.0);
    EXPECT_EQ(h.values[kHeaderSmallestTotal], 10.0);
    EXPECT_EQ(h.values[kHeaderMinX], 585.0);
    EXPECT_EQ(h.values[kHeaderMinY], 178.0);
    EXPECT_EQ(h.values[kHeaderMaxX], 614.0);
    EXPECT_EQ(h.values[kHeaderMaxY], 221.0);
    for (int i : {kHeaderScale, kHeaderOriginX, kHeaderOriginY, 3, 6, 249, 254, 256}) EXPECT_EQ(h.values[i], 0.0) << i;
    EXPECT_EQ(h.lineNumber, 0);
    EXPECT_EQ(h.name[0], '\0');

    struct Row {
        const char* name;
        int32_t lineNumber;
        float x, y;
        double total, v0, v1;
    };
    const Row rows[] = {{"Anton", 1, 600, 200, 42, 12, 30}, {"Berta", 2, 614, 178, 12, 5, 7},
                        {"Carla", 3, 585, 221, 10, 9, 1}};
    for (int p = 1; p <= 3; ++p) {
        const LocationRecord& rec = RecordAt(r, p);
        const Row& row = rows[p - 1];
        EXPECT_STREQ(rec.name, row.name);
        EXPECT_EQ(rec.lineNumber, row.lineNumber);
        EXPECT_EQ(rec.regionHits, 0);
        EXPECT_EQ(rec.x, row.x);
        EXPECT_EQ(rec.y, row.y);
        EXPECT_EQ(rec.total, row.total);
        EXPECT_EQ(rec.values[0], row.v0);
        EXPECT_EQ(rec.values[1], row.v1);
        for (int v = 2; v < kValueSlots; ++v) ASSERT_EQ(rec.values[v], 0.0) << v;
    }
}

// The same data in every line-end convention, with title lines and empty cells.
TEST(StatisticTable, LineEndsTitlesAndEmptyCellsGiveTheSameTable) {
    const std::string titles = "Ort\tX\tY\tWert 1\tWert 2\nStand 2009\n";
    for (const char* end : {"\n", "\r\n", "\r", "\f", "\x0B", "\n\n\n", "\r\n \t\r\n"}) {
        std::string text = titles;
        for (const char* line : {"Anton\t600\t\t200\t12\t30", "Berta 614 178 5 7", "Carla\t585\t221\t9\t1"})
            text += std::string(line) + end;
        const StatisticReadResult r = ReadStatisticData(text);
        ASSERT_EQ(r.error, 0) << testing::PrintToString(end);
        EXPECT_STREQ(RecordAt(r, 1).name, "Anton");
        EXPECT_EQ(RecordAt(r, 1).lineNumber, 1) << "title lines are no locations";
        EXPECT_STREQ(RecordAt(r, 3).name, "Carla");
        EXPECT_EQ(RecordAt(r, 3).values[1], 1.0);
    }
}

TEST(StatisticTable, EqualTotalsPutTheLaterLineFirst) {
    const StatisticReadResult r = ReadStatisticData("A 1 1 5 5\nB 2 2 3 7\nC 3 3 2 1\nD 4 4 10 0\nE 5 5 4 6\n");
    ASSERT_EQ(r.error, 0);
    std::vector<std::string> order;
    for (int p = 1; p <= 5; ++p) order.push_back(RecordAt(r, p).name);
    EXPECT_EQ(order, (std::vector<std::string>{"E", "D", "B", "A", "C"}));
    EXPECT_EQ(RecordAt(r, 1).lineNumber, 5);
    EXPECT_EQ(RecordAt(r, 2).lineNumber, 4);
}

TEST(StatisticTable, NamesWordsAndBytes) {
    // Two-word names, names anywhere in the line, Windows-1252 bytes kept as they are.
    const StatisticReadResult r = ReadStatisticData(Data("names_windows_1252.vro"));
    ASSERT_EQ(r.error, 0);
    EXPECT_STREQ(RecordAt(r, 3).name, "Ober Dorf");
    EXPECT_STREQ(RecordAt(r, 2).name, "M\xFCller Stra\xDF" "e");
    EXPECT_STREQ(RecordAt(r, 1).name, "B\xE4" "chle");
    EXPECT_EQ(RecordAt(r, 1).total, 9.0);
    // Names of 300 characters are cut to 255.
    const StatisticReadResult cut = ReadStatisticData(Data("long_name.vro"));
    ASSERT_EQ(cut.error, 0);
    EXPECT_EQ(std::string(RecordAt(cut, 1).name), std::string(255, 'L'));
    EXPECT_EQ(RecordAt(cut, 1).x, 2.0f);
}

// UTF-8 text is refused before the data pass (error 1, marked as UTF-8);
// Windows-1252 text reads as it is, also when a few of its bytes above 127
// form a UTF-8 sequence among others that do not.
TEST(StatisticTable, Utf8FilesAreRefusedWindows1252FilesRead) {
    struct Case {
        const char* what;
        std::string name;  // the first location's name
        bool bom;
        bool refused;
    };
    const Case cases[] = {
        {"Windows-1252", "M\xFCller Stra\xDF" "e", false, false},
        {"plain ASCII", "Mueller", false, false},
        {"UTF-8", "M\xC3\xBCller Stra\xC3\x9F" "e", false, true},
        {"UTF-8 with the mark", "M\xC3\xBCller", true, true},
        {"ASCII with the mark", "Mueller", true, true},
        {"three- and four-byte sequences", "\xE2\x82\xAC\xF0\x9F\x97\xBA", false, true},
        {"a valid sequence and a stray byte", "M\xC3\xBCller \xFC", false, false},
        {"an overlong form", "\xC0\xAF" "x", false, false},
        {"a surrogate", "\xED\xA0\x80", false, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, false},
        {"a cut sequence", "M\xC3", false, false},
        // The rare Windows-1252 name that is valid UTF-8 ("Ã¼") is refused.
        {"Windows-1252 that happens to be UTF-8", "\xC3\xBC", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = std::string(c.bom ? "\xEF\xBB\xBF" : "") + c.name + "\t1\t2\t3\nB\t4\t5\t6\nC\t7\t8\t9\n";
        EXPECT_EQ(IsUtf8Text(file), c.refused);
        const StatisticReadResult r = ReadStatisticData(file);
        EXPECT_EQ(r.utf8, c.refused);
        if (c.refused) {
            EXPECT_EQ(r.error, kNoUniformFormat);
            EXPECT_FALSE(r.table);
        } else {
            ASSERT_EQ(r.error, 0);
            EXPECT_EQ(std::string(RecordAt(r, 3).name), c.name) << "the bytes as they are";
        }
    }
}

// Only the whole file tells: one sequence far behind the first block.
TEST(StatisticTable, AUtf8SequenceInTheLastBlockOnly) {
    std::string file = quenlortest::GeneratedFile(12000, 2).substr(0, 350000);
    file.resize(file.rfind('\n') + 1);
    ASSERT_GT(file.size(), 3 * 102400u);
    EXPECT_EQ(ReadStatisticData(file).error, 0);
    file += "Z\xC3\xBCrich\t1\t2\t3\t4\n";
    const StatisticReadResult r = ReadStatisticData(file);
    EXPECT_EQ(r.error, kNoUniformFormat);
    EXPECT_TRUE(r.utf8);
}

TEST(StatisticTable, AZeroByteIsABlankAndEveryHashANine) {
    const StatisticReadResult r = ReadStatisticData(Data("zero_byte.vro"));
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.table->LocationCount(), 4);
    EXPECT_STREQ(RecordAt(r, 1).name, "C");
    EXPECT_EQ(RecordAt(r, 1).values[0], 9.0);
    EXPECT_EQ(RecordAt(r, 3).x, 19.0f);
}

TEST(StatisticTable, TheNumberGrammarInAFileAndEqualTotals) {
    const StatisticReadResult r = ReadStatisticData(Data("grammar.vro"));
    ASSERT_EQ(r.error, 0);
    // All three totals are 7: the later line comes first.
    EXPECT_STREQ(RecordAt(r, 1).name, "P3");
    EXPECT_STREQ(RecordAt(r, 3).name, "P1");
    EXPECT_EQ(RecordAt(r, 3).x, -5.0f);
    EXPECT_EQ(RecordAt(r, 3).y, 1.23f);
    EXPECT_EQ(RecordAt(r, 3).values[0], 0.0);
    EXPECT_EQ(RecordAt(r, 3).values[1], 7.0);
    EXPECT_EQ(RecordAt(r, 2).y, -0.5f);
    EXPECT_EQ(RecordAt(r, 1).x, 9.0f);
}

TEST(StatisticTable, ElevenDigitValuesAndWideLines) {
    const StatisticReadResult r = ReadStatisticData(Data("eleven_digits.vro"));
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(RecordAt(r, 1).values[0], 98765432109.0);
    EXPECT_EQ(RecordAt(r, 1).total, 98765432110.0);
    EXPECT_EQ(RecordAt(r, 3).values[0], 10000000000.0);

    // 256 numbers per line: 254 values, the most a line may hold.
    std::string wide;
    for (int line = 0; line < 3; ++line) {
        for (int i = 0; i < 256; ++i) wide += std::to_string(line * 1000 + i) + "\t";
        wide += "\n";
    }
    const StatisticReadResult w = ReadStatisticData(wide);
    ASSERT_EQ(w.error, 0);
    EXPECT_EQ(w.table->ValueCount(), 254);
    EXPECT_EQ(RecordAt(w, 1).values[253], 2255.0);
    EXPECT_EQ(RecordAt(w, 1).values[254], 0.0);
}

TEST(StatisticTable, NineThousandNineHundredNinetyEightLocationsAndNoMore) {
    const StatisticReadResult most = ReadStatisticData(quenlortest::GeneratedFile(9998, 2));
    ASSERT_EQ(most.error, 0);
    EXPECT_EQ(most.table->LocationCount(), 9998);
    EXPECT_EQ(most.table->records.size(), 9999u);

    const StatisticReadResult more = ReadStatisticData(quenlortest::GeneratedFile(9999, 2));
    EXPECT_EQ(more.error, kTooManyLocations);
    EXPECT_EQ(more.errorLine, 9999);
    EXPECT_FALSE(more.table);
}

// ---- errors ----------------------------------------------------------------------

struct ErrorCase {
    const char* what;
    std::string text;
    int32_t error;
    int32_t line;
    std::string lineText;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderErrors, CodeLineAndText) {
    const ErrorCase& c = GetParam();
    const StatisticReadResult r = ReadStatisticData(c.text);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_EQ(r.errorText, c.lineText);
    EXPECT_FALSE(r.table);
}

using quenlortest::kThree;

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderErrors,
    ::testing::Values(
        ErrorCase{"an empty file", "", kNoUniformFormat, 0, ""},
        ErrorCase{"two numbers per line", "1 2\n3 4\n5 6\n", kNoUniformFormat, 0, ""},
        ErrorCase{"two names per line", "a 1 b 2 3\nc 4 d 5 6\ne 7 f 8 9\n", kNoUniformFormat, 0, ""},
        ErrorCase{"a missing name", kThree + "1 2 3", kNameCountDiffers, 4, "1 2 3\n"},
        ErrorCase{"a number beyond a double", kThree + "D 1 2 " + std::string(400, '9') + "\n", kNoNumericValues,
                  4, "D 1 2 " + std::string(250, '9') + "\n"},
        ErrorCase{"a coordinate beyond a float", kThree + "D 1" + std::string(40, '0') + " 2 3\n", kNoNumericValues,
                  4, "D 1" + std::string(40, '0') + " 2 3\n\n"}));

// The test data (the fuzzer's seed corpus): each file's outcome.
struct DataCase {
    const char* file;
    int32_t error;
    int32_t line;
    int32_t locations;
    std::string lineText;
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.file; }

class DataFiles : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataFiles, ReadAsExpected) {
    const DataCase& c = GetParam();
    const StatisticReadResult r = ReadStatisticData(Data(c.file));
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_EQ(r.errorText, c.lineText);
    EXPECT_EQ(r.table ? r.table->LocationCount() : 0, c.locations);
}

std::string Wide300Text() {
    std::string t;
    for (int i = 0; t.size() < 256; ++i) t += (i ? "|" : "") + std::to_string(i);
    return t.substr(0, 256) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, DataFiles,
    ::testing::Values(DataCase{"anton_berta_carla.vro", 0, 0, 3, ""}, DataCase{"titles_crlf.vro", 0, 0, 3, ""},
                      DataCase{"cr_and_ff.vro", 0, 0, 3, ""}, DataCase{"names_windows_1252.vro", 0, 0, 3, ""},
                      DataCase{"long_name.vro", 0, 0, 3, ""}, DataCase{"zero_byte.vro", 0, 0, 4, ""},
                      DataCase{"eleven_digits.vro", 0, 0, 3, ""}, DataCase{"grammar.vro", 0, 0, 3, ""},
                      DataCase{"no_format.vro", kNoUniformFormat, 0, 0, ""},
                      DataCase{"utf16.vro", kNoUniformFormat, 0, 0, ""},
                      DataCase{"short_line.vro", kNoNumericValues, 5, 0, "D|1|2\r\n\n"},
                      DataCase{"extra_value.vro", kNumberCountDiffers, 4, 0, "D|1|2|3|4\n\n"},
                      DataCase{"two_names.vro", kNameCountDiffers, 4, 0, "D%s 1 2 E 3\n\n"},
                      DataCase{"wide_300.vro", kTooManyNumbers, 1, 0, Wide300Text()},
                      DataCase{"decimal_commas.vro", kLocalNumber, 2, 0, "Lindenau|3502930,5|5411488,5|412|188|245\n\n"},
                      DataCase{"rows_above_data.vro", 0, 0, 4, ""},
                      DataCase{"leading_blanks.vro", 0, 0, 3, ""}));

// The table refused for a number in a local form: the line and field it
// stands in, the word as written and the form it was read in; no table.
void ExpectRefusedAsLocalNumber(const StatisticReadResult& r, int32_t line, int32_t field, const std::string& word,
                                NumberForm form) {
    ASSERT_EQ(r.error, kLocalNumber);
    EXPECT_EQ(r.errorLine, line);
    EXPECT_EQ(r.errorField, field);
    EXPECT_EQ(r.errorWord, word);
    EXPECT_EQ(r.errorForm, form);
    EXPECT_FALSE(r.table);
}

// A table whose numbers carry decimal commas (or no-break spaces between
// their digits) is refused at its first such number, with the line and the
// field, wherever the data start: in the lines that start them, further down,
// or without a name column, where the number would have become the name.
TEST(ReaderErrors, NumbersInALocalFormRefuseTheTableWithTheirLineAndField) {
    struct Case {
        const char* what;
        std::string text;
        int32_t line, field;
        std::string word;
        NumberForm form;
        std::string lineText;
    };
    const std::string lindenau = Data("decimal_commas.vro");
    const Case cases[] = {
        {"X and Y with decimal commas", lindenau, 2, 2, "3502930,5", NumberForm::kDecimalComma,
         "Lindenau|3502930,5|5411488,5|412|188|245\n\n"},
        {"a value with a comma, no name column", "600\t200\t412,5\t30\n614\t178\t5,5\t7\n585\t221\t9,5\t1\n", 1, 3,
         "412,5", NumberForm::kDecimalComma, "600|200|412,5|30\n\n"},
        {"one comma further down, no name column",
         "600\t200\t412\t30\n614\t178\t5\t7\n585\t221\t9\t1\n590\t210\t3,5\t4\n", 4, 3, "3,5",
         NumberForm::kDecimalComma, "590|210|3,5|4\n\n"},
        {"one comma further down", kThree + "D\t1\t2\t3,5\n", 4, 4, "3,5", NumberForm::kDecimalComma, "D|1|2|3,5\n\n"},
        {"a comma in the third line", "A 1 2 3\nB 4 5 6\nC 7 8,5 9\nD 1 2 3\n", 3, 3, "8,5", NumberForm::kDecimalComma,
         "C 7 8,5 9\n\n"},
        {"no-break spaces", "Ort X Y W\nA\t3\xA0" "500\t2\t3\nB\t3\xA0" "501\t5\t6\nC\t3\xA0" "502\t8\t9\n", 2, 2,
         "3\xA0" "500", NumberForm::kNoBreakSpaces, "A|3\xA0" "500|2|3\n\n"},
        // Above the data: a line holding such a number is never skipped.
        {"a comma in a line above the data", "Anton 600 200 -3,25 30\n" + kThree, 1, 4, "-3,25",
         NumberForm::kDecimalComma, "Anton 600 200 -3,25 30\n\n"},
        {"a comma below a good row above the data", "\n\nAnton 600 200 12 30\nBerta 614 178 5,5 7\n" + kThree, 2, 4,
         "5,5", NumberForm::kDecimalComma, "Berta 614 178 5,5 7\n\n"},
        {"a comma in a title line", "Stand 31,12 2009 2010\n" + kThree, 1, 2, "31,12", NumberForm::kDecimalComma,
         "Stand 31,12 2009 2010\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatisticReadResult r = ReadStatisticData(c.text);
        ASSERT_NO_FATAL_FAILURE(ExpectRefusedAsLocalNumber(r, c.line, c.field, c.word, c.form));
        EXPECT_EQ(r.errorText, c.lineText);
    }
}

// The example table with its coordinates grouped in threes by dots, commas
// or apostrophes, and with a decimal comma or no-break spaces in each of its
// first three data rows: refused at that row and field, never read as other
// numbers or names, never skipped as a row above the data.
TEST(ReaderErrors, GroupedThousandsAndLocalNumbersInTheFirstRowsRefuseTheTable) {
    const std::string example = testsupport::readFile(EXAMPLES_DIR "/statistic-data.vro");
    ASSERT_EQ(ReadStatisticData(example).error, 0);
    struct Case {
        std::string what, text;
        int32_t line, field;
        std::string word;
        NumberForm form;
    };
    std::vector<Case> cases;
    for (const std::string separator : {".", ",", "'", "\x92"})
        cases.push_back({"coordinates grouped by " + separator, quenlortest::WithGroupedCoordinates(example, separator),
                         3, 2, "3" + separator + "502" + separator + "930", NumberForm::kGroupedThousands});
    const std::string rowValues[] = {"412", "538", "296"};
    for (int row = 1; row <= 3; ++row) {
        const std::string value = rowValues[row - 1];
        cases.push_back({"a decimal comma in data row " + std::to_string(row),
                         quenlortest::WithFirstValueOfRow(example, row, value + ",5"), 2 + row, 4, value + ",5",
                         NumberForm::kDecimalComma});
        cases.push_back({"no-break spaces in data row " + std::to_string(row),
                         quenlortest::WithFirstValueOfRow(example, row, "1\xA0" + value), 2 + row, 4, "1\xA0" + value,
                         NumberForm::kNoBreakSpaces});
        cases.push_back({"grouped thousands in data row " + std::to_string(row),
                         quenlortest::WithFirstValueOfRow(example, row, "1.000." + value), 2 + row, 4,
                         "1.000." + value, NumberForm::kGroupedThousands});
    }
    cases.push_back({"a grouped value further down", quenlortest::WithFirstValueOfRow(example, 7, "1'058"), 9, 4,
                     "1'058", NumberForm::kGroupedThousands});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatisticReadResult r = ReadStatisticData(c.text);
        ASSERT_NO_FATAL_FAILURE(ExpectRefusedAsLocalNumber(r, c.line, c.field, c.word, c.form));
    }
}

TEST(ReaderErrors, ATotalThatOverflowsRefusesItsLine) {
    // Two values of 1e308 sum beyond a double.
    const std::string big = "1" + std::string(308, '0');
    const StatisticReadResult r = ReadStatisticData("A 1 2 3 4\nB 1 2 3 4\nC 1 2 3 4\nD 1 2 " + big + " " + big + "\n");
    EXPECT_EQ(r.error, kNoNumericValues);
    EXPECT_EQ(r.errorLine, 4);
}

// ---- lines above the data ------------------------------------------------------------

// A spreadsheet's table whose first rows hold an empty cell or a word: the data still start at the first run of three lines of one
// shape, and every line above it that holds two numbers or more is named with
// why it was not read, title rows with numbers too.
TEST(SkippedRows, EveryLineAboveTheDataThatLooksLikeALocationIsNamed) {
    using R = SkippedRow;
    struct Expected {
        int32_t line;
        R::Reason reason;
        std::string word, text;
    };
    struct Case {
        const char* what;
        std::string text;
        int32_t firstDataLine, locations;
        std::vector<Expected> skipped;
    };
    const std::string data = "Carla\t585\t221\t9\t1\nDora\t590\t210\t3\t4\nEmil\t600\t230\t2\t2\n";
    const Case cases[] = {
        {"empty cell", "Anton\t600\t200\t\t30\n" + data, 2, 3, {{1, R::kEmptyField, "", "Anton|600|200||30"}}},
        {"empty last cell", "Anton\t600\t200\t12\t \n" + data, 2, 3,
         {{1, R::kEmptyField, "", "Anton|600|200|12|"}}},
        {"word", "Anton\t600\t200\tk.A.\t30\n" + data, 2, 3, {{1, R::kWord, "k.A.", "Anton|600|200|k.A.|30"}}},
        {"a good row above a bad one",
         "\n\nAnton 600 200 12 30\nBerta 614 178 5 7 1\n" + data, 3, 3,
         {{1, R::kAboveData, "", "Anton 600 200 12 30"}, {2, R::kNumberCount, "", "Berta 614 178 5 7 1"}}},
        {"titles and a year row with numbers", "Ort X Y Wert 1 Wert 2\nStand 2009\nJahr 2019 2020 2021\n" + data, 4, 3,
         {{1, R::kNumberCount, "", "Ort X Y Wert 1 Wert 2"}, {3, R::kNumberCount, "", "Jahr 2019 2020 2021"}}},
        {"titles without numbers", "Ort\tX\tY\tAcker\tWald\nStand 2009\n" + data, 3, 3, {}},
        {"no header", data, 1, 3, {}},
        {"an empty line and blanks before the data", "\n \t\n  " + data, 1, 3, {}},
    };
    for (const Case& c : cases) {
        const StatisticReadResult r = ReadStatisticData(c.text);
        ASSERT_EQ(r.error, 0) << c.what;
        EXPECT_EQ(r.firstDataLine, c.firstDataLine) << c.what;
        EXPECT_EQ(r.table->LocationCount(), c.locations) << c.what;
        ASSERT_EQ(r.skipped.size(), c.skipped.size()) << c.what;
        for (std::size_t i = 0; i < c.skipped.size(); ++i) {
            EXPECT_EQ(r.skipped[i].line, c.skipped[i].line) << c.what;
            EXPECT_EQ(r.skipped[i].reason, c.skipped[i].reason) << c.what;
            EXPECT_EQ(r.skipped[i].word, c.skipped[i].word) << c.what;
            EXPECT_EQ(r.skipped[i].text, c.skipped[i].text) << c.what;
        }
    }
}

// ---- ordering ----------------------------------------------------------------------

// The plain method: n times the remaining location with the largest total,
// the later one on equal totals.
std::vector<std::size_t> SelectionByTotal(const std::vector<double>& totals) {
    std::vector<bool> used(totals.size(), false);
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < totals.size(); ++k) {
        std::size_t best = totals.size();
        for (std::size_t i = 0; i < totals.size(); ++i)
            if (!used[i] && (best == totals.size() || totals[i] >= totals[best])) best = i;
        used[best] = true;
        order.push_back(best);
    }
    return order;
}

TEST(StatisticOrdering, SortedAsByThePlainSelection) {
    quenlortest::Random random(2024);
    for (int round = 0; round < 200; ++round) {
        const std::size_t n = random.Below(60);
        std::vector<double> totals;
        for (std::size_t i = 0; i < n; ++i) totals.push_back(static_cast<double>(random.Below(6)) - 2.0);
        if (round % 7 == 0 && n > 0) totals[0] = -0.0;  // equal to 0
        ASSERT_EQ(OrderByTotal(totals), SelectionByTotal(totals)) << round;
    }
}

}  // namespace
