// libFuzzer harness of the statistic data reader: any bytes must read
// without a fault, the lines it names as not read stand above the data, and
// a table of ordinary data (names not cut, numbers below
// 1e15) must come back the same when written as a file and read again
// (within the six written decimals). A name cut at 255 characters may end in
// a blank or in part of a word that reads as a number, and numbers near a
// double's limit may round beyond it when their digits are read again; those
// tables are only read. Names are Windows-1252 bytes; when every byte above
// 127 in the written file happens to form UTF-8 (a name holding the bytes
// EF BB BF, say), the written file is refused as UTF-8 text when read again,
// as the reader refuses any such file.
#include "statistic_file.hpp"
#include "statistic_reader.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Close(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const quenlor::StatisticReadResult first =
        quenlor::ReadStatisticData(std::string(reinterpret_cast<const char*>(data), size));
    if (first.error != 0) {
        Check(!first.table && first.errorText.size() <= quenlor::kErrorTextLength + 1);
        // A number in a local form is named with its field and as written.
        if (first.error == quenlor::kLocalNumber)
            Check(first.errorField >= 1 && !first.errorWord.empty() && first.errorWord.size() <= 40 &&
                  first.errorForm != quenlor::NumberForm::kPlain);
        return 0;
    }
    // Every line named as not read stands above the data and holds two numbers or more.
    for (const quenlor::SkippedRow& row : first.skipped)
        Check(row.line >= 1 && row.line < first.firstDataLine && row.numbers >= 2 && row.word.size() <= 40 &&
              row.text.size() <= quenlor::kErrorTextLength);
    const quenlor::LocationTable& table = *first.table;
    const int32_t n = table.LocationCount();
    Check(n >= 3 && n <= quenlor::kMaxLocations && table.records.size() == static_cast<std::size_t>(n) + 1);

    for (int32_t p = 1; p <= n; ++p) {
        const quenlor::LocationRecord& r = table.records[static_cast<std::size_t>(p)];
        Check(r.lineNumber >= 1 && r.lineNumber <= n && r.name[quenlor::kMaxNameLength] == '\0');
        if (std::strlen(r.name) == quenlor::kMaxNameLength || !(std::fabs(r.x) < 1e15f) || !(std::fabs(r.y) < 1e15f))
            return 0;
        for (int v = 0; v < table.ValueCount(); ++v)
            if (!(std::fabs(r.values[v]) < 1e15)) return 0;
    }

    const std::string written = quenlor::FormatStatisticData(table);
    const quenlor::StatisticReadResult again = quenlor::ReadStatisticData(written);
    if (quenlor::IsUtf8Text(written)) {
        Check(again.error != 0 && again.utf8 && !again.table);
        return 0;
    }
    Check(again.error == 0 && again.table->LocationCount() == n && again.skipped.empty());
    // The file is written in line-number order, so a location keeps its line number.
    std::vector<const quenlor::LocationRecord*> byLine(static_cast<std::size_t>(n) + 1, nullptr);
    for (int32_t p = 1; p <= n; ++p) {
        const quenlor::LocationRecord& b = again.table->records[static_cast<std::size_t>(p)];
        byLine[static_cast<std::size_t>(b.lineNumber)] = &b;
    }
    for (int32_t p = 1; p <= n; ++p) {
        const quenlor::LocationRecord& a = table.records[static_cast<std::size_t>(p)];
        const quenlor::LocationRecord* b = byLine[static_cast<std::size_t>(a.lineNumber)];
        Check(b != nullptr && std::strcmp(a.name, b->name) == 0);
        for (int v = 0; v < table.ValueCount(); ++v) Check(Close(a.values[v], b->values[v]));
    }
    return 0;
}
