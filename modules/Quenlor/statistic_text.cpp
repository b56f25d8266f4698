#include "statistic_file.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <ostream>
#include <sstream>

namespace quenlor {

namespace {

// Fixed notation of any double fits: 309 digits, a sign, a point and the decimals.
constexpr std::size_t kFixedTextSize = 400;

void AppendFixed(std::string& out, double value, int precision) {
    char buffer[kFixedTextSize];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc{}) out.append(buffer, result.ptr);
}

}  // namespace

std::string FixedText(double value, int precision, int width) {
    std::string text;
    AppendFixed(text, value, precision);
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::vector<int32_t> OrderByLineNumber(const LocationTable& table) {
    std::vector<int32_t> order(static_cast<std::size_t>(table.LocationCount()));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return table.records[static_cast<std::size_t>(a)].lineNumber <
               table.records[static_cast<std::size_t>(b)].lineNumber;
    });
    return order;
}

void WriteStatisticLines(std::ostream& out, const LocationTable& table) {
    const int32_t values = table.ValueCount();
    std::string line;
    for (int32_t position : OrderByLineNumber(table)) {
        const LocationRecord& r = table.records[static_cast<std::size_t>(position)];
        line.clear();
        AppendFixed(line, r.x, 6);
        line += '\t';
        AppendFixed(line, r.y, 6);
        line += '\t';
        line.append(r.name, static_cast<std::size_t>(std::find(r.name, r.name + sizeof r.name, '\0') - r.name));
        line += '\t';
        for (int32_t v = 0; v < values; ++v) {
            AppendFixed(line, r.values[v], 6);
            line += '\t';
        }
        line.back() = '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

std::string FormatStatisticData(const LocationTable& table) {
    std::ostringstream out;
    WriteStatisticLines(out, table);
    return std::move(out).str();
}

}  // namespace quenlor
