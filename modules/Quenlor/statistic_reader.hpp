// The statistic data file: a plain 8-bit (Windows-1252) text, typically a
// spreadsheet saved as tab-separated text, with one line per location: its X
// and Y, its values and at most one name, anywhere in the line.
//
// Reading rules:
// - Every "#" is the digit 9; a zero byte is a blank.
// - Tokens are separated by blanks and TABs; a line ends at LF, CR, BEL, BS,
//   VT or FF. Separators in a row count as one, so empty lines and empty
//   cells vanish.
// - A word is a number when it holds only digits, "+", "-" and "."; else it
//   is a name. A name takes in the name words that follow it on the same line
//   (with the blanks and TABs between them), so "Ober Dorf" is one name; a
//   number word ends it, so "Kreis 4" is the name "Kreis" and the number 4.
//   Names are cut to 255 characters, but always consumed whole.
// - A number as a spreadsheet writes it in a local form or with a grouped
//   number format is no name: a word of number characters with one decimal
//   comma between digits ("412,5", "-3,25", "1.234,5"), with no-break spaces
//   (0xA0) between digits ("3<0xA0>502<0xA0>930"), or with its digits grouped
//   in threes by dots (two or more), commas (two or more) or apostrophes
//   ("3.502.930", "3,502,930", "3'502'930", also with decimals after the
//   other mark: "3,502,930.5"). Nor is it read as a number: a line holding
//   one refuses the file (error 7, naming the line and the field), whether
//   it stands above the data, among the three lines that would start them or
//   further down. A single dot stays a decimal point ("4.120" is 4.12), and
//   other dotted words keep their reading ("1.2.3" is 1.23).
// - A number: "+" is ignored, a "-" anywhere makes it negative, after the
//   first "." every digit is a decimal place; the digits form one integer (in
//   a double), which is divided by 10 once per decimal place. So "5-" is -5,
//   "1.2.3" is 1.23 and a lone "-" is 0; "1e5" is a name.
// - The data lines are the first run of three consecutive lines with the same
//   count of numbers (at least 3) and the same count of names (at most 1);
//   lines before them are a header and skipped. The first number of a data
//   line is X, the second Y, the others are the values.
//   Every line above the data that holds two numbers or more is reported
//   with why it was not read (SkippedRow).
// - A file in UTF-8 is refused as a whole (error 1, kNoUniformFormat, with
//   utf8 set), so that its names are not read as Windows-1252: one that
//   begins with the byte-order mark, or whose bytes above 127 all form valid
//   UTF-8 sequences, at least one of them. So is a file in UTF-16 (utf16
//   set, shell::IsUtf16Text), whose zero bytes would read as blanks between its
//   letters.
// - At most 9998 locations; lines of more than 256 numbers are refused. A
//   number beyond a double's range, a coordinate beyond a float's range or a
//   total that overflows refuses its line like a line without numbers.
#ifndef QUENLOR_STATISTIC_READER_HPP
#define QUENLOR_STATISTIC_READER_HPP

#include "location_table.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// End codes of NextStatisticToken: the token's kind (0 number, 1 name), plus
// 10 when a line end follows it, or plus 20 when the text ends after it.
enum : int32_t {
    kTokenNumber = 0,
    kTokenName = 1,
    kTokenNumberLineEnd = 10,
    kTokenNameLineEnd = 11,
    kTokenNumberTextEnd = 20,
    kTokenNameTextEnd = 21
};

inline constexpr std::size_t kMaxNameLength = kNameSize - 1;  // 255
inline constexpr int32_t kMaxNumbersPerLine = 256;
inline constexpr std::size_t kErrorTextLength = 256;

// How a number word is written: plainly, or in a spreadsheet's local form
// that the reader refuses.
enum class NumberForm : int32_t {
    kPlain,
    kDecimalComma,     // "412,5"
    kNoBreakSpaces,    // "3<0xA0>502<0xA0>930"
    kGroupedThousands  // "3.502.930", "3,502,930", "3'502'930"
};

struct StatisticToken {
    std::size_t start = 0;  // where the token begins in the text
    std::size_t end = 0;    // where its last word ends
    bool isName = false;
    NumberForm form = NumberForm::kPlain;  // numbers; the number of a local form is 0
    double number = 0.0;  // numbers; may be infinite for a word of very many digits
    std::string name;     // names, at most 255 characters
};

// True for the separators: blank, TAB and the line ends.
bool IsStatisticSeparator(unsigned char c);
// True for the line ends LF, CR, BEL, BS, VT and FF.
bool IsStatisticLineEnd(unsigned char c);

// Reads the token at cursor (leading separators are skipped) and advances
// the cursor to the next token (or the end of the text). The text must not
// hold zero bytes or "#" any more (PrepareStatisticText).
int32_t NextStatisticToken(std::string_view text, std::size_t& cursor, StatisticToken& token);

// The value of a number word.
double StatisticNumberValue(std::string_view word);

// The local form of a word (kPlain for a plain number word and for a name word).
NumberForm LocalNumberForm(std::string_view word);

// Turns the file's bytes into the text the reader sees: "#" as 9, zero
// bytes as blanks.
void PrepareStatisticText(std::string& text);

// The reader's error codes.
enum : int32_t {
    kNoUniformFormat = 1,     // no run of three lines of the same shape
    kNoNumericValues = 2,     // fewer than 3 numbers, or a number out of range
    kTooManyLocations = 3,    // the 9999th location
    kNumberCountDiffers = 4,  // another count of numbers than the format
    kNameCountDiffers = 5,    // another count of names than the format
    kTooManyNumbers = 6,      // more than 256 numbers
    kLocalNumber = 7          // a number with a decimal comma or thousands separators
};

// A line above the data that holds two numbers or more, and why it was not
// read: the first reason that applies, in this order. (A line holding a
// number in a local form is never above the data: it refuses the file.)
struct SkippedRow {
    enum Reason : int32_t {
        kNameWithNumber, // word: a name and the number after it in its cell ("Kreis 4"), one number too many
        kEmptyField,     // a field is empty (or blank) and a value is missing
        kEmptyName,      // a field is empty (or blank) and the name is missing
        kWord,           // word: a name after X and Y where the format has a number
        kNumberCount,    // another count of numbers than the format
        kNameCount,      // another count of names than the format
        kAboveData       // the data's shape, above the run of three lines that starts the data
    };
    int32_t line = 0;  // among the non-empty lines, as errorLine counts
    Reason reason = kAboveData;
    int32_t numbers = 0;  // the line's counts (numbers in a local form included)
    int32_t names = 0;
    std::string word;   // at most 40 characters
    std::string text;   // the line from its start, at most 256 characters, TABs shown as "|"
};

struct StatisticReadResult {
    int32_t error = 0;  // 0 or one of the codes above
    bool utf8 = false;   // the file was refused as UTF-8 text
    bool utf16 = false;  // the file was refused as UTF-16 text
    bool noTabs = false; // error 1: no line holds a TAB, and none three numbers
    // The offending line: its number among the non-empty lines of the file
    // (from 1), its counts, and its text from its start to the next token
    // (at most 256 characters, TABs shown as "|"), followed by a line feed.
    int32_t errorLine = 0;
    int32_t lineNumbers = 0;
    int32_t lineNames = 0;
    std::string errorText;
    // Error 7: the number in a local form, its field among the line's
    // entries (from 1; empty cells left out) and its form.
    std::string errorWord;  // at most 40 characters
    int32_t errorField = 0;
    NumberForm errorForm = NumberForm::kPlain;
    // The format: numbers and names per data line.
    int32_t formatNumbers = 0;
    int32_t formatNames = 0;
    // The line the data start with (counted as errorLine), and the lines
    // above it that look like locations, in file order.
    int32_t firstDataLine = 0;
    std::vector<SkippedRow> skipped;
    // On success.
    std::unique_ptr<LocationTable> table;
};

// True for UTF-8 text: the byte-order mark at the start, or bytes above 127
// that all form well-formed UTF-8 sequences (no overlong forms, surrogates
// or code points above U+10FFFF), at least one. Windows-1252 text with
// letters beyond ASCII almost never passes: a lead byte would need the right
// number of bytes from 0x80 to 0xBF behind it.
bool IsUtf8Text(std::string_view bytes);

// Reads a statistic data file's bytes into a new location table.
StatisticReadResult ReadStatisticData(std::string bytes);

// The table's order of the locations read, given their totals in file order:
// the file indexes sorted by total, largest first, the later one first among
// equal totals.
std::vector<std::size_t> OrderByTotal(const std::vector<double>& totals);

}  // namespace quenlor

#endif
