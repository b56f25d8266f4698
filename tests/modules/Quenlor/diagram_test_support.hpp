// The diagram builders in-process: a document, a location table made from
// rows, a parameter record with the defaults, and the measures the tests
// take of the drawn paths (anchors, shoelace areas of the outline with the
// Bézier pieces sampled densely).
#pragma once

#include "diagram_builders.hpp"
#include "location_table.hpp"
#include "statistic_reader.hpp"

#include "module_fixture.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>
#include <shell/suite_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace diagramtest {

constexpr double kK = 2.834645748138428;
using host::segmentsBounds;

struct Row {
    std::string name;
    float x;
    float y;
    std::vector<double> values;
};

// A table as the reader makes it: sorted by total (the later row first on
// equal totals), the header's counts, extremes and bounds.
inline std::unique_ptr<quenlor::LocationTable> MakeTable(const std::vector<Row>& rows) {
    auto table = std::make_unique<quenlor::LocationTable>();
    table->records.resize(rows.size() + 1);
    std::vector<double> totals;
    std::size_t valueCount = 0;
    for (const Row& r : rows) {
        double total = 0.0;
        for (double v : r.values) total += v;
        totals.push_back(total);
        valueCount = std::max(valueCount, r.values.size());
    }
    const std::vector<std::size_t> order = quenlor::OrderByTotal(totals);
    quenlor::LocationTableHeader& h = table->header();
    h.x = static_cast<float>(valueCount);
    h.y = static_cast<float>(rows.size());
    h.total = quenlor::kHeaderMark;
    double largest = -1e300, smallest = 1e300, minX = 1e37, maxX = -1e37, minY = 1e37, maxY = -1e37;
    for (std::size_t position = 1; position <= rows.size(); ++position) {
        const std::size_t from = order[position - 1];
        const Row& row = rows[from];
        quenlor::LocationRecord& r = table->records[position];
        r.lineNumber = static_cast<int32_t>(from + 1);
        r.x = row.x;
        r.y = row.y;
        std::strncpy(r.name, row.name.c_str(), sizeof r.name - 1);
        r.total = totals[from];
        for (std::size_t v = 0; v < row.values.size(); ++v) r.values[v] = row.values[v];
        largest = std::max(largest, r.total);
        smallest = std::min(smallest, r.total);
        minX = std::min(minX, double{r.x});
        maxX = std::max(maxX, double{r.x});
        minY = std::min(minY, double{r.y});
        maxY = std::max(maxY, double{r.y});
    }
    h.values[quenlor::kHeaderLargestTotal] = largest;
    h.values[quenlor::kHeaderSmallestTotal] = smallest;
    h.values[quenlor::kHeaderMinX] = minX;
    h.values[quenlor::kHeaderMinY] = minY;
    h.values[quenlor::kHeaderMaxX] = maxX;
    h.values[quenlor::kHeaderMaxY] = maxY;
    return table;
}

// Defaults, then a plain mapping (1 data unit = 1 mm on the page), sizes of
// 0.1 mm x sqrt(value), thin outlines and no labels.
inline quenlor::DiagramParameters PlainParameters(int16_t type) {
    quenlor::DiagramParameters p{};
    quenlor::WriteDiagramDefaults(&p);
    p.diagramType = type;
    p.mapScale = 1000.0;
    p.units = 1000.0;
    p.factor = 0.1;
    p.root = 2.0;
    p.outlineMin = 0.01;
    p.outlineMax = 0.01;
    p.labels = 0;
    return p;
}

// ---- measures --------------------------------------------------------------

struct Pt {
    double x;
    double y;
};

inline Pt At(const FloatPoint& p) {
    return {p.x, p.y};
}

inline double Distance(Pt a, Pt b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline Pt Cubic(const PathSegment& from, const PathSegment& to, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * from.anchor.x + b * from.out.x + c * to.in.x + d * to.anchor.x,
            a * from.anchor.y + b * from.out.y + c * to.in.y + d * to.anchor.y};
}

// The outline as points: anchors, and 64 samples along every curved piece;
// closed paths include the closing piece.
inline std::vector<Pt> Outline(const host::Art& art) {
    std::vector<Pt> points;
    const auto& s = art.segments;
    const std::size_t pieces = art.closed ? s.size() : (s.empty() ? 0 : s.size() - 1);
    if (!s.empty()) points.push_back(At(s[0].anchor));
    for (std::size_t i = 0; i < pieces; ++i) {
        const PathSegment& from = s[i];
        const PathSegment& to = s[(i + 1) % s.size()];
        const bool straight = from.out.x == from.anchor.x && from.out.y == from.anchor.y && to.in.x == to.anchor.x &&
                              to.in.y == to.anchor.y;
        if (!straight)
            for (int k = 1; k < 64; ++k) points.push_back(Cubic(from, to, k / 64.0));
        points.push_back(At(to.anchor));
    }
    if (art.closed && points.size() > 1) points.pop_back();
    return points;
}

inline double ShoelaceArea(const std::vector<Pt>& ring) {
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Pt a = ring[i], b = ring[(i + 1) % ring.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) / 2.0;
}

inline double AngleOf(Pt centre, Pt p) {
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

// The children of art in stacking order (top first).
inline std::vector<host::Art*> Children(const host::Art& art) {
    std::vector<host::Art*> children;
    for (const auto& c : art.children) children.push_back(c.get());
    return children;
}

// A builder run in a document of its own: the parameter block and the
// table that the run draws from, and what the tests read back.
class BuilderTest : public testsupport::InProcessModuleTest<shell::kQuenlorTaviroSuiteTable> {
protected:
    ErrorCode Run() { return quenlor::RunDiagrams(p, table.get(), nullptr); }
    host::Art* Container() { return doc().layerByTitle("VRO diagrams")->root.get(); }
    // The container's art of that name; a missing one fails the test.
    host::Art* Group(const std::string& name) {
        for (host::Art* a : Children(*Container()))
            if (a->name == name) return a;
        ADD_FAILURE() << "no group " << name;
        return nullptr;
    }
    host::LogEntry LastEntry() { return host::readMessageLog(*doc().dictionary).back(); }

    quenlor::DiagramParameters p{};
    std::unique_ptr<quenlor::LocationTable> table;
};

inline bool IsOpenLine(const host::Art& art) {
    return art.type == kPathArt && !art.closed && art.segments.size() == 2;
}

inline bool SameColour(const Color& a, const Color& b) {
    return a.kind == b.kind && a.cmyk.cyan == b.cmyk.cyan && a.cmyk.magenta == b.cmyk.magenta &&
           a.cmyk.yellow == b.cmyk.yellow && a.cmyk.black == b.cmyk.black;
}

inline bool IsFilled(const host::Art& art) {
    return art.type == kPathArt && art.style->fillPaint != 0;
}

}  // namespace diagramtest
