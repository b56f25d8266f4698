#include "statistic_reader.hpp"

#include <shell/file_formats.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>

namespace quenlor {

bool IsStatisticLineEnd(unsigned char c) {
    return c == '\n' || c == '\r' || c == 7 || c == 8 || c == 11 || c == 12;
}

bool IsStatisticSeparator(unsigned char c) {
    return c == ' ' || c == '\t' || IsStatisticLineEnd(c);
}

namespace {

bool IsNumberCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

struct WordKind {
    bool name;
    NumberForm form;
};

// A thousands separator: the dot, the comma, the apostrophe and the right
// single quotation mark (0x92) that some locales write for it.
bool IsGroupSeparator(unsigned char c) { return c == '.' || c == ',' || c == '\'' || c == 0x92; }

// A number whose digits are grouped in threes, as a spreadsheet writes it with
// a grouped number format: an optional sign, one to three digits, then
// groups of a separator and three digits, the same separator each time (at
// least two dots or two commas, since one is a decimal mark; one apostrophe
// is enough), then optionally the other decimal mark and its digits
// ("3.502.930", "3,502,930", "3'502'930", "3,502,930.5", "3.502.930,5").
bool IsGroupedThousands(std::string_view word) {
    std::size_t at = 0;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
    std::size_t digits = 0;
    while (at < word.size() && IsDigit(static_cast<unsigned char>(word[at]))) ++at, ++digits;
    if (digits < 1 || digits > 3 || at >= word.size()) return false;
    const auto separator = static_cast<unsigned char>(word[at]);
    if (!IsGroupSeparator(separator)) return false;
    int32_t groups = 0;
    while (at + 4 <= word.size() && static_cast<unsigned char>(word[at]) == separator &&
           IsDigit(static_cast<unsigned char>(word[at + 1])) && IsDigit(static_cast<unsigned char>(word[at + 2])) &&
           IsDigit(static_cast<unsigned char>(word[at + 3])) &&
           (at + 4 == word.size() || !IsDigit(static_cast<unsigned char>(word[at + 4])))) {
        at += 4;
        ++groups;
    }
    const bool decimalMark = separator == '.' || separator == ',';
    if (groups == 0 || (decimalMark && groups < 2)) return false;
    if (at == word.size()) return true;
    // The decimal part: the other mark and at least one digit.
    const auto mark = static_cast<unsigned char>(word[at]);
    if (mark == separator || (mark != '.' && mark != ',')) return false;
    ++at;
    if (at == word.size()) return false;
    while (at < word.size() && IsDigit(static_cast<unsigned char>(word[at]))) ++at;
    return at == word.size();
}

// What a word is, in one pass: a plain number, a number in a local form
// (digits grouped in threes, one decimal comma, or no-break spaces, each
// between two digits), or a name.
WordKind ClassifyWord(std::string_view word) {
    constexpr unsigned char kNoBreakSpace = 0xA0;
    int32_t commas = 0, spaces = 0;
    bool loose = false;  // a comma or no-break space not between two digits
    bool separators = false;  // a thousands separator that is no number character
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (IsNumberCharacter(c)) {
            separators |= c == '.';
            continue;
        }
        if (c == '\'' || c == 0x92) {
            separators = true;
            loose = true;
            continue;
        }
        if (c != ',' && c != kNoBreakSpace) return {true, NumberForm::kPlain};
        separators |= c == ',';
        ++(c == ',' ? commas : spaces);
        if (i == 0 || i + 1 >= word.size() || !IsDigit(static_cast<unsigned char>(word[i - 1])) ||
            !IsDigit(static_cast<unsigned char>(word[i + 1])))
            loose = true;
    }
    if (separators && spaces == 0 && IsGroupedThousands(word)) return {false, NumberForm::kGroupedThousands};
    if (commas == 0 && spaces == 0 && !loose) return {false, NumberForm::kPlain};
    if (loose || commas > 1) return {true, NumberForm::kPlain};
    return {false, commas == 1 ? NumberForm::kDecimalComma : NumberForm::kNoBreakSpaces};
}

bool IsNameWord(std::string_view word) { return ClassifyWord(word).name; }

std::size_t WordEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && !IsStatisticSeparator(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

void AppendBounded(std::string& name, std::string_view piece) {
    if (name.size() < kMaxNameLength) name.append(piece.substr(0, kMaxNameLength - name.size()));
}

}  // namespace

double StatisticNumberValue(std::string_view word) {
    double value = 0.0;
    bool negative = false;
    bool point = false;
    std::size_t places = 0;
    for (char ch : word) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10.0 + static_cast<double>(c - '0');
            if (point) ++places;
        }
    }
    // Once 0 or infinite, further divisions change nothing.
    for (std::size_t i = 0; i < places && value != 0.0 && std::isfinite(value); ++i) value /= 10.0;
    return negative && value != 0.0 ? -value : value;
}

NumberForm LocalNumberForm(std::string_view word) { return ClassifyWord(word).form; }

int32_t NextStatisticToken(std::string_view text, std::size_t& cursor, StatisticToken& token) {
    const std::size_t size = text.size();
    std::size_t at = std::min(cursor, size);
    while (at < size && IsStatisticSeparator(static_cast<unsigned char>(text[at]))) ++at;
    token.start = at;
    const std::size_t wordEnd = WordEnd(text, at);
    const std::string_view word = text.substr(at, wordEnd - at);
    const WordKind wordKind = ClassifyWord(word);
    token.isName = wordKind.name;
    token.form = wordKind.form;
    std::size_t end = wordEnd;
    if (token.isName) {
        token.name.clear();
        AppendBounded(token.name, word);
        token.number = 0.0;
        // Following name words on the same line belong to the name.
        for (;;) {
            std::size_t next = end;
            while (next < size && (text[next] == ' ' || text[next] == '\t')) ++next;
            if (next == end || next >= size || IsStatisticLineEnd(static_cast<unsigned char>(text[next]))) break;
            const std::size_t nextEnd = WordEnd(text, next);
            if (!IsNameWord(text.substr(next, nextEnd - next))) break;
            AppendBounded(token.name, text.substr(end, nextEnd - end));
            end = nextEnd;
        }
    } else {
        token.number = token.form == NumberForm::kPlain ? StatisticNumberValue(word) : 0.0;
    }
    token.end = end;

    bool lineEnd = false;
    while (end < size && IsStatisticSeparator(static_cast<unsigned char>(text[end]))) {
        if (IsStatisticLineEnd(static_cast<unsigned char>(text[end]))) lineEnd = true;
        ++end;
    }
    cursor = end;
    const int32_t kind = token.isName ? kTokenName : kTokenNumber;
    if (end >= size) return kind + kTokenNumberTextEnd;
    return lineEnd ? kind + kTokenNumberLineEnd : kind;
}

void PrepareStatisticText(std::string& text) {
    for (char& c : text) {
        if (c == '#')
            c = '9';
        else if (c == '\0')
            c = ' ';
    }
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (a byte above
// 127), 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // up to U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
    return length;
}

}  // namespace

bool IsUtf8Text(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
    bool sequence = false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return false;
        sequence = true;
        at += length;
    }
    return sequence;
}

std::vector<std::size_t> OrderByTotal(const std::vector<double>& totals) {
    std::vector<std::size_t> order(totals.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (totals[a] != totals[b]) return totals[a] > totals[b];
        return a > b;
    });
    return order;
}

namespace {

// The offending line from its start up to the next token, cut to 256
// characters, TABs as "|", then a line feed.
std::string ErrorText(std::string_view text, std::size_t start, std::size_t next) {
    std::string line(text.substr(start, std::min(next - start, kErrorTextLength)));
    std::replace(line.begin(), line.end(), '\t', '|');
    line += '\n';
    return line;
}

bool FitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX);
}

struct LineShape {
    int32_t numbers = 0;  // numbers in a local form included
    int32_t names = 0;
    int32_t local = 0;    // numbers in a local form
    std::size_t start = 0;
};

// The first number in a local form of a line: where it stands and its
// field among the line's tokens (from 1).
struct LocalWord {
    std::size_t start = 0, end = 0;
    int32_t field = 0;
    NumberForm form = NumberForm::kPlain;
};

// What FindFormat found: the run of three lines that starts the data, or
// the first line holding a number in a local form, whichever comes first.
struct FormatSearch {
    enum Outcome { kNone, kFormat, kLocalLine } outcome = kNone;
    LineShape format;           // kFormat: the shape; start is where the data begin
    int32_t linesBefore = 0;    // kFormat: lines above the data
    LineShape localLine;        // kLocalLine: the line's counts and start
    int32_t localLineNumber = 0;
    std::size_t localLineNext = 0;  // where the token after the line starts
    LocalWord local;
    int32_t mostNumbers = 0;  // the most numbers a line read held
};

// Finds the data lines: the first run of three lines with the same counts of
// numbers (at least 3) and names (at most 1). A line holding a number in a
// local form stops the search: it would refuse the file above the data as
// in them. One pass, each line's counts held only while they may start a run.
FormatSearch FindFormat(std::string_view text) {
    FormatSearch search;
    LineShape held[3];
    std::size_t heldCount = 0;
    LineShape line;
    LocalWord local;
    bool lineOpen = false;
    int32_t closed = 0;
    int32_t field = 0;
    std::size_t cursor = 0;
    StatisticToken token;
    for (;;) {
        const int32_t code = NextStatisticToken(text, cursor, token);
        if (!lineOpen) {
            line = LineShape{0, 0, 0, token.start};
            lineOpen = true;
            field = 0;
        }
        ++field;
        ++(token.isName ? line.names : line.numbers);
        if (!token.isName && token.form != NumberForm::kPlain && line.local++ == 0)
            local = LocalWord{token.start, token.end, field, token.form};
        if (code >= kTokenNumberLineEnd) {
            ++closed;
            lineOpen = false;
            search.mostNumbers = std::max(search.mostNumbers, line.numbers);
            if (line.local > 0) {
                search.outcome = FormatSearch::kLocalLine;
                search.localLine = line;
                search.localLineNumber = closed;
                search.localLineNext = cursor;
                search.local = local;
                return search;
            }
            if (heldCount == 3) {
                held[0] = held[1];
                held[1] = held[2];
                heldCount = 2;
            }
            held[heldCount++] = line;
            if (heldCount == 3) {
                const LineShape& a = held[0];
                if (a.numbers == held[1].numbers && a.numbers == held[2].numbers && a.names == held[1].names &&
                    a.names == held[2].names && a.numbers >= 3 && a.names <= 1) {
                    search.outcome = FormatSearch::kFormat;
                    search.format = a;
                    search.linesBefore = closed - 3;
                    return search;
                }
            }
        }
        if (code >= kTokenNumberTextEnd) return search;
    }
}

constexpr std::size_t kSkippedWordLength = 40;

std::string Cut(std::string_view word) { return std::string(word.substr(0, kSkippedWordLength)); }

// Where the line that holds at begins: after the line end before it.
std::size_t LineStart(std::string_view text, std::size_t at) {
    while (at > 0 && !IsStatisticLineEnd(static_cast<unsigned char>(text[at - 1]))) --at;
    return at;
}

// True when a TAB-separated cell of the line is empty or holds only blanks,
// the first cell before a TAB and the last one after a TAB included.
bool HasEmptyField(std::string_view line) {
    std::size_t last = line.size();
    while (last > 0 && line[last - 1] == ' ') --last;
    line = line.substr(0, last);
    if (line.find('\t') == std::string_view::npos) return false;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        const std::string_view cell = line.substr(from, tab == std::string_view::npos ? line.size() - from : tab - from);
        if (cell.find_first_not_of(' ') == std::string_view::npos) return true;
        if (tab == std::string_view::npos) return false;
        from = tab + 1;
    }
}

// The lines above the data (the text before format.start) that hold two
// numbers or more, each with the first reason that applies (SkippedRow).
std::vector<SkippedRow> SkippedRows(std::string_view text, const LineShape& format) {
    std::vector<SkippedRow> rows;
    std::size_t cursor = 0;
    int32_t line = 0;
    StatisticToken token;
    for (;;) {
        // Separators before the data (an empty first line) start no line.
        std::size_t next = cursor;
        while (next < text.size() && IsStatisticSeparator(static_cast<unsigned char>(text[next]))) ++next;
        if (next >= format.start) break;
        ++line;
        std::size_t first = std::string_view::npos;
        int32_t numbers = 0, names = 0;
        std::string word, nameWithNumber;
        bool afterName = false;  // the token before was a name
        std::size_t nameStart = 0, nameEnd = 0;
        int32_t code = 0;
        do {
            code = NextStatisticToken(text, cursor, token);
            if (first == std::string_view::npos) first = token.start;
            if (token.isName) {
                ++names;
                if (numbers >= 2 && word.empty()) word = token.name;
                afterName = true;
                nameStart = token.start;
                nameEnd = token.end;
                continue;
            }
            ++numbers;
            // A number in the name's cell: only blanks between them.
            if (afterName && nameWithNumber.empty()) {
                const std::string_view between = text.substr(nameEnd, token.start - nameEnd);
                if (between.find_first_not_of(' ') == std::string_view::npos)
                    nameWithNumber = Cut(text.substr(nameStart, token.end - nameStart));
            }
            afterName = false;
        } while (code < kTokenNumberLineEnd && cursor < text.size());
        if (numbers < 2) continue;

        const std::size_t start = LineStart(text, first);
        std::size_t lineEnd = first;
        while (lineEnd < text.size() && !IsStatisticLineEnd(static_cast<unsigned char>(text[lineEnd]))) ++lineEnd;
        const std::string_view raw = text.substr(start, lineEnd - start);
        std::size_t last = raw.size();
        while (last > 0 && raw[last - 1] == ' ') --last;
        const bool tabs = raw.find('\t') != std::string_view::npos;
        const bool emptyField = HasEmptyField(raw);

        SkippedRow row;
        row.line = line;
        row.numbers = numbers;
        row.names = names;
        if (tabs && !nameWithNumber.empty() && numbers == format.numbers + 1 && names == format.names) {
            row.reason = SkippedRow::kNameWithNumber;
            row.word = nameWithNumber;
        } else if (emptyField && numbers < format.numbers) {
            row.reason = SkippedRow::kEmptyField;
        } else if (emptyField && names < format.names) {
            row.reason = SkippedRow::kEmptyName;
        } else if (!word.empty() && (names > format.names || numbers < format.numbers)) {
            row.reason = SkippedRow::kWord;
            row.word = Cut(word);
        } else if (numbers != format.numbers) {
            row.reason = SkippedRow::kNumberCount;
        } else if (names != format.names) {
            row.reason = SkippedRow::kNameCount;
        } else {
            row.reason = SkippedRow::kAboveData;
        }
        row.text = std::string(raw.substr(0, std::min(last, kErrorTextLength)));
        std::replace(row.text.begin(), row.text.end(), '\t', '|');
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

StatisticReadResult ReadStatisticData(std::string text) {
    StatisticReadResult result;
    if (shell::IsUtf16Text(text)) {
        result.error = kNoUniformFormat;
        result.utf16 = true;
        return result;
    }
    if (IsUtf8Text(text)) {
        result.error = kNoUniformFormat;
        result.utf8 = true;
        return result;
    }
    PrepareStatisticText(text);
    const bool anyToken = std::any_of(text.begin(), text.end(),
                                      [](char c) { return !IsStatisticSeparator(static_cast<unsigned char>(c)); });
    const FormatSearch search = anyToken ? FindFormat(text) : FormatSearch{};
    if (search.outcome == FormatSearch::kLocalLine) {
        // Never above the data, never the start of them: the file is refused here.
        result.error = kLocalNumber;
        result.errorLine = search.localLineNumber;
        result.lineNumbers = search.localLine.numbers;
        result.lineNames = search.localLine.names;
        result.errorText = ErrorText(text, search.localLine.start, search.localLineNext);
        result.errorWord = Cut(text.substr(search.local.start, search.local.end - search.local.start));
        result.errorField = search.local.field;
        result.errorForm = search.local.form;
        return result;
    }
    if (search.outcome != FormatSearch::kFormat) {
        result.error = kNoUniformFormat;
        // Fields parted by semicolons or commas, or numbers in quotes, leave
        // no line of three numbers; where no line holds a TAB either, that
        // is named.
        result.noTabs = anyToken && search.mostNumbers < 3 && text.find('\t') == std::string::npos;
        return result;
    }
    const LineShape& format = search.format;
    const int32_t linesBefore = search.linesBefore;
    result.formatNumbers = format.numbers;
    result.formatNames = format.names;
    result.firstDataLine = linesBefore + 1;
    result.skipped = SkippedRows(text, format);
    const int32_t valueCount = format.numbers - 2;
    const auto stride = static_cast<std::size_t>(std::min(valueCount, kValueSlots));

    // The locations in file order; their values side by side.
    struct Location {
        float x = 0.0f;
        float y = 0.0f;
        double total = 0.0;
        std::string name;
    };
    std::vector<Location> locations;
    std::vector<double> totals;
    std::vector<double> values;
    // Room for as many locations as the text has line ends, within the limit.
    const auto lineEnds = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return IsStatisticLineEnd(static_cast<unsigned char>(c)); }));
    const std::size_t expected = std::min(lineEnds + 1, static_cast<std::size_t>(kMaxLocations) + 1);
    locations.reserve(expected);
    totals.reserve(expected);
    values.reserve(expected * stride);
    double minX = 1e37, minY = 1e37, maxX = -1e37, maxY = -1e37;
    double smallestTotal = 1e37, largestTotal = -1e37;

    // The open line.
    LineShape line;
    bool lineOpen = false;
    bool outOfRange = false;
    int32_t field = 0;  // the token's position in the line
    std::size_t localStart = 0, localEnd = 0;
    int32_t localField = 0;
    NumberForm localForm = NumberForm::kPlain;
    double x = 0.0, y = 0.0, total = 0.0;
    std::string name;
    std::vector<double> lineValues(stride, 0.0);

    int32_t dataLines = 0;
    std::size_t cursor = format.start;
    StatisticToken token;
    for (;;) {
        const int32_t code = NextStatisticToken(text, cursor, token);
        if (!lineOpen) {
            line = LineShape{0, 0, 0, token.start};
            lineOpen = true;
        }
        ++field;
        if (token.isName) {
            ++line.names;
            name = token.name;
        } else if (token.form != NumberForm::kPlain) {
            // Counted as the number it stands for; it refuses the line.
            ++line.numbers;
            if (line.local++ == 0) {
                localStart = token.start;
                localEnd = token.end;
                localField = field;
                localForm = token.form;
            }
        } else {
            ++line.numbers;
            const double number = token.number;
            if (!std::isfinite(number)) outOfRange = true;
            if (line.numbers == 1) {
                x = number;
            } else if (line.numbers == 2) {
                y = number;
            } else if (line.numbers <= format.numbers) {
                const auto index = static_cast<std::size_t>(line.numbers - 3);
                if (index < stride) lineValues[index] = number;
                total += number;
            }
        }
        if (code < kTokenNumberLineEnd) continue;

        // The line is closed: check it, in this order; the last failing check decides.
        ++dataLines;
        int32_t error = 0;
        if (line.names != format.names) error = kNameCountDiffers;
        if (line.numbers > kMaxNumbersPerLine) error = kTooManyNumbers;
        if (line.numbers != format.numbers) error = kNumberCountDiffers;
        if (!FitsFloat(x) || !FitsFloat(y)) outOfRange = true;
        Location location;
        location.x = FitsFloat(x) ? static_cast<float>(x) : 0.0f;
        location.y = FitsFloat(y) ? static_cast<float>(y) : 0.0f;
        location.total = total;
        location.name = name;
        locations.push_back(std::move(location));
        totals.push_back(total);
        values.insert(values.end(), lineValues.begin(), lineValues.end());
        const Location& stored = locations.back();
        minX = std::min(minX, static_cast<double>(stored.x));
        maxX = std::max(maxX, static_cast<double>(stored.x));
        minY = std::min(minY, static_cast<double>(stored.y));
        maxY = std::max(maxY, static_cast<double>(stored.y));
        if (locations.size() == static_cast<std::size_t>(kMaxLocations) + 1) error = kTooManyLocations;
        if (line.numbers < 3 || outOfRange || !std::isfinite(total)) error = kNoNumericValues;
        if (line.local > 0) error = kLocalNumber;
        if (std::isfinite(total)) {
            smallestTotal = std::min(smallestTotal, total);
            largestTotal = std::max(largestTotal, total);
        }

        if (error != 0) {
            result.error = error;
            result.errorLine = linesBefore + dataLines;
            result.lineNumbers = line.numbers;
            result.lineNames = line.names;
            result.errorText = ErrorText(text, line.start, cursor);
            if (error == kLocalNumber) {
                result.errorWord = Cut(text.substr(localStart, localEnd - localStart));
                result.errorField = localField;
                result.errorForm = localForm;
            }
            return result;
        }
        lineOpen = false;
        outOfRange = false;
        field = 0;
        x = y = total = 0.0;
        name.clear();
        std::fill(lineValues.begin(), lineValues.end(), 0.0);
        if (code >= kTokenNumberTextEnd) break;
    }

    const std::size_t n = locations.size();
    auto table = std::make_unique<LocationTable>();
    table->records.resize(n + 1);
    LocationTableHeader& header = table->header();  // zero-filled, as every record
    header.x = static_cast<float>(valueCount);
    header.y = static_cast<float>(n);
    header.total = kHeaderMark;
    header.values[kHeaderLargestTotal] = largestTotal;
    header.values[kHeaderSmallestTotal] = smallestTotal;
    header.values[kHeaderMinX] = minX;
    header.values[kHeaderMinY] = minY;
    header.values[kHeaderMaxX] = maxX;
    header.values[kHeaderMaxY] = maxY;

    const std::vector<std::size_t> order = OrderByTotal(totals);
    for (std::size_t position = 1; position <= n; ++position) {
        const std::size_t from = order[position - 1];
        const Location& location = locations[from];
        LocationRecord& record = table->records[position];
        record.lineNumber = static_cast<int32_t>(from + 1);
        record.x = location.x;
        record.y = location.y;
        std::memcpy(record.name, location.name.data(), std::min(location.name.size(), kMaxNameLength));
        record.total = location.total;
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(from * stride), stride, record.values);
    }
    result.table = std::move(table);
    return result;
}

}  // namespace quenlor
