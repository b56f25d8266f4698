// The diagram benchmarks' statistic table and parameters: 9,998 locations
// spread over 1,000 x 750 mm, 1 data unit = 1 mm on the page.
#pragma once

#include "bench_support.hpp"
#include "diagram_parameters.hpp"
#include "location_table.hpp"
#include "statistic_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace quenlorbench {

inline constexpr int kLocations = 9998;

// The rows as the reader leaves them: sorted by total (largest first), the
// header holding the number of values, of locations and the extreme totals.
inline std::unique_ptr<quenlor::LocationTable> TableOf(const std::vector<quenlor::LocationRecord>& rows, int values) {
    std::vector<double> totals;
    for (const quenlor::LocationRecord& r : rows) totals.push_back(r.total);
    const std::vector<std::size_t> order = quenlor::OrderByTotal(totals);
    auto table = std::make_unique<quenlor::LocationTable>();
    table->records.resize(rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) table->records[i + 1] = rows[order[i]];
    quenlor::LocationTableHeader& h = table->header();
    h.x = static_cast<float>(values);
    h.y = static_cast<float>(rows.size());
    h.total = quenlor::kHeaderMark;
    if (!rows.empty()) {
        h.values[quenlor::kHeaderLargestTotal] = table->records[1].total;
        h.values[quenlor::kHeaderSmallestTotal] = table->records[rows.size()].total;
    }
    return table;
}

// Locations spread over 1,000 x 750 mm, totals from 10 to about 33,000.
inline std::unique_ptr<quenlor::LocationTable> MakeTable(int values) {
    bench::Sequence random(1848);
    std::vector<quenlor::LocationRecord> rows(kLocations);
    for (int i = 0; i < kLocations; ++i) {
        quenlor::LocationRecord& r = rows[static_cast<std::size_t>(i)];
        r.lineNumber = i + 1;
        r.x = static_cast<float>(random.next() * 20 * 50.0);  // 1,000 x 750 mm
        r.y = static_cast<float>(random.next() * 15 * 50.0);
        std::snprintf(r.name, sizeof r.name, "Gemeinde %d", i + 1);
        for (int v = 0; v < values; ++v) {
            r.values[v] = 1.0 + random.bits() % 4096;
            r.total += r.values[v];
        }
    }
    return TableOf(rows, values);
}

// The defaults for a type, 1 data unit = 1 mm on the page.
inline quenlor::DiagramParameters PlainParameters(int16_t type) {
    quenlor::DiagramParameters p{};
    quenlor::WriteDiagramDefaults(&p);
    p.diagramType = type;
    p.mapScale = 1000.0;
    p.units = 1000.0;
    return p;
}

}  // namespace quenlorbench
