#include <geometry/area_raster.hpp>

#include <geometry/bezier.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/ring_index.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Half-width of the band around an edge inside which samples are decided by
// the angle sum itself: the point tests' band (geometry/ring_index.hpp).
constexpr double kBandPerLength = kAngleSumBandPerLength;
constexpr double kBandAbsolute = kAngleSumBandAbsolute;

// Converts a non-negative extent in cells to a count; no raster is larger
// than 2^62 samples a side (a box that large has no meaningful area anyway).
int64_t TruncatedCount(double cells) {
    if (!(cells > 0.0)) return 0;
    constexpr double kMost = 4611686018427387904.0;  // 2^62
    return cells >= kMost ? static_cast<int64_t>(kMost) : static_cast<int64_t>(cells);
}

PathSegment RingPoint(FloatPoint p) {
    return PathSegment{p, p, p, 0};
}

bool SameBits(FloatPoint a, FloatPoint b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

// One edge of the ring as the row sweep sees it.
struct Edge {
    double x0, y0, x1, y1;
    double band;     // half-width of the angle-sum band
    int64_t endRow;  // one past the last row whose band it reaches
};

struct Crossing {
    double x;
    int32_t direction;  // +1 upward, -1 downward
};

struct Interval {
    double lo, hi;
};

// One axis of the raster: sample k lies at float(origin + k·cell), which
// does not decrease with k.
struct Axis {
    double origin;  // minX − 1 or minY − 1
    double cell;
    int64_t count;
    float Sample(int64_t k) const { return RoundToFloat(origin + static_cast<double>(k) * cell); }

    // The first sample index whose coordinate is >= v (lower) or > v (upper),
    // count when there is none: guessed from the law, which the rounding of
    // the coordinates rarely puts off; otherwise searched on the side where
    // the answer lies.
    int64_t Lower(double v) const {
        return Search(v, [](double sample, double value) { return sample < value; });
    }
    int64_t Upper(double v) const {
        return Search(v, [](double sample, double value) { return sample <= value; });
    }

private:
    // The first k with !before(Sample(k), v); before holds for a prefix of the indices.
    template <class Before>
    int64_t Search(double v, Before before) const {
        const double guess = std::ceil((v - origin) / cell);
        int64_t k = guess <= 0.0 ? 0 : (guess >= static_cast<double>(count) ? count : static_cast<int64_t>(guess));
        const bool rightOfGuess = k < count && before(Sample(k), v);
        const bool leftOfGuess = k > 0 && !before(Sample(k - 1), v);
        if (!rightOfGuess && !leftOfGuess) return k;
        int64_t lo = rightOfGuess ? k + 1 : 0, hi = rightOfGuess ? count : k - 1;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (before(Sample(mid), v))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

// Whether the row sweep may count the ring: closed bit for bit, every
// coordinate finite.
bool SweepUsable(std::span<const PathSegment> ring) {
    bool usable = ring.size() >= 2 && SameBits(ring.front().anchor, ring.back().anchor);
    for (const PathSegment& s : ring)
        if (!std::isfinite(s.anchor.x) || !std::isfinite(s.anchor.y)) usable = false;
    return usable;
}

// The row sweep over a usable ring. For each row j that an edge reaches, in
// increasing order: visitor.Run(j, from, to) for every run of columns
// [from, to) between crossings of non-zero winding (the runs of a row are
// disjoint and ascending), then visitor.Correct(j, i, inside) for every
// sample near an edge where the angle sum disagrees with the runs, then
// visitor.EndRow(j).
template <class Visitor>
void SweepRows(std::span<const PathSegment> ring, const AreaRaster& raster, Visitor& visitor) {
    const Axis columns{static_cast<double>(raster.minX) - 1.0, raster.cell, raster.columns};
    const Axis rows{static_cast<double>(raster.minY) - 1.0, raster.cell, raster.rows};

    // Bucket every edge by the first row its band reaches.
    std::vector<Edge> edges;
    std::vector<int64_t> startRow;
    edges.reserve(ring.size() - 1);
    startRow.reserve(ring.size() - 1);
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const FloatPoint a = ring[k].anchor, b = ring[k + 1].anchor;
        Edge e{a.x, a.y, b.x, b.y, 0.0, 0};
        e.band = kBandPerLength * std::hypot(e.x1 - e.x0, e.y1 - e.y0) + kBandAbsolute;
        const int64_t first = rows.Lower(std::min(e.y0, e.y1) - e.band);
        e.endRow = rows.Upper(std::max(e.y0, e.y1) + e.band);
        if (first >= e.endRow) continue;
        edges.push_back(e);
        startRow.push_back(first);
    }
    std::vector<std::size_t> order(edges.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return startRow[a] < startRow[b]; });

    std::size_t nextEdge = 0;
    std::vector<std::size_t> active;
    std::vector<Crossing> crossings;
    std::vector<double> crossingX;
    std::vector<int32_t> winding;  // winding[p]: sum of the directions of crossings 0 .. p-1
    std::vector<Interval> bands;
    for (int64_t j = 0; j < raster.rows; ++j) {
        if (active.empty()) {
            if (nextEdge == order.size()) break;
            j = startRow[order[nextEdge]];  // rows that no edge reaches hold no sample inside
        }
        while (nextEdge < order.size() && startRow[order[nextEdge]] == j) active.push_back(order[nextEdge++]);
        const double y = raster.SampleY(j);
        crossings.clear();
        bands.clear();
        for (std::size_t k = 0; k < active.size();) {
            const Edge& e = edges[active[k]];
            // Half-open in y, so that a vertex on the row counts once; horizontal edges never cross.
            if ((e.y0 <= y && y < e.y1) || (e.y1 <= y && y < e.y0))
                crossings.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.y1 > e.y0 ? 1 : -1});
            // Every point of the row within e.band of the edge: the x extent of
            // the edge's part inside the slab y ± band, widened by the band.
            double lo, hi;
            if (e.y0 == e.y1) {
                lo = std::min(e.x0, e.x1);
                hi = std::max(e.x0, e.x1);
            } else {
                const double t1 = (y - e.band - e.y0) / (e.y1 - e.y0);
                const double t2 = (y + e.band - e.y0) / (e.y1 - e.y0);
                const double tlo = std::clamp(std::min(t1, t2), 0.0, 1.0);
                const double thi = std::clamp(std::max(t1, t2), 0.0, 1.0);
                const double xa = e.x0 + tlo * (e.x1 - e.x0);
                const double xb = e.x0 + thi * (e.x1 - e.x0);
                lo = std::min(xa, xb);
                hi = std::max(xa, xb);
            }
            bands.push_back({lo - e.band, hi + e.band});
            if (e.endRow == j + 1) {
                active[k] = active.back();
                active.pop_back();
            } else {
                ++k;
            }
        }

        // Runs of samples strictly between consecutive crossings of non-zero winding.
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        crossingX.resize(crossings.size());
        winding.assign(crossings.size() + 1, 0);
        for (std::size_t p = 0; p < crossings.size(); ++p) {
            crossingX[p] = crossings[p].x;
            winding[p + 1] = winding[p] + crossings[p].direction;
        }
        for (std::size_t p = 1; p < crossings.size(); ++p) {
            if (winding[p] == 0) continue;
            const int64_t from = columns.Upper(crossingX[p - 1]);
            const int64_t to = columns.Lower(crossingX[p]);
            if (to > from) visitor.Run(j, from, to);
        }

        // Samples in the bands: replace the run's decision by the angle sum's.
        std::sort(bands.begin(), bands.end(), [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
        std::size_t b = 0;
        while (b < bands.size()) {
            Interval merged = bands[b++];
            while (b < bands.size() && bands[b].lo <= merged.hi) merged.hi = std::max(merged.hi, bands[b++].hi);
            const int64_t from = columns.Lower(merged.lo);
            const int64_t to = columns.Upper(merged.hi);
            for (int64_t i = from; i < to; ++i) {
                const float x = raster.SampleX(i);
                const auto p = static_cast<std::size_t>(
                    std::lower_bound(crossingX.begin(), crossingX.end(), static_cast<double>(x)) - crossingX.begin());
                const bool onCrossing = p < crossingX.size() && crossingX[p] == static_cast<double>(x);
                const bool byRuns = !onCrossing && winding[p] != 0;
                const bool byAngleSum = PointInRingByAngleSum(ring, x, RoundToFloat(y)) == 1;
                if (byRuns != byAngleSum) visitor.Correct(j, i, byAngleSum);
            }
        }
        visitor.EndRow(j);
    }
}


}  // namespace

AreaRaster AreaRasterOfBox(float minX, float minY, float maxX, float maxY, bool curved,
                           const AreaPrecision& precision) {
    AreaRaster raster;
    raster.minX = minX;
    raster.minY = minY;
    raster.pointsPerMillimetre = precision.pointsPerMillimetre;
    const double width = static_cast<double>(maxX) - minX;
    const double height = static_cast<double>(maxY) - minY;
    const double product = width * height;
    const double lower = precision.lowerBound;
    const double upper = curved ? precision.upperBoundCurved : precision.upperBoundStraight;
    if (product < lower)
        raster.density = kAreaHighDensity;
    else if (product > upper)
        raster.density = kAreaLowDensity;
    else
        raster.density = kAreaHighDensity - (kAreaHighDensity - kAreaLowDensity) * (product - lower) / (upper - lower);
    const double margin = curved ? kAreaMarginCurved : kAreaMarginStraight;
    const double k = precision.pointsPerMillimetre;
    raster.cell = k / raster.density;
    raster.columns = TruncatedCount((width + margin) * raster.density / k);
    raster.rows = TruncatedCount((height + margin) * raster.density / k);
    return raster;
}

int64_t CountInsideSamplesByAngleSum(std::span<const PathSegment> ring, const AreaRaster& raster) {
    int64_t count = 0;
    for (int64_t j = 0; j < raster.rows; ++j) {
        const float y = raster.SampleY(j);
        for (int64_t i = 0; i < raster.columns; ++i)
            if (PointInRingByAngleSum(ring, raster.SampleX(i), y) == 1) ++count;
    }
    return count;
}

int64_t CountInsideSamples(std::span<const PathSegment> ring, const AreaRaster& raster) {
    if (raster.rows <= 0 || raster.columns <= 0) return 0;
    if (!SweepUsable(ring)) return CountInsideSamplesByAngleSum(ring, raster);
    struct Counter {
        int64_t count = 0;
        void Run(int64_t, int64_t from, int64_t to) { count += to - from; }
        void Correct(int64_t, int64_t, bool inside) { count += inside ? 1 : -1; }
        void EndRow(int64_t) {}
    } counter;
    SweepRows(ring, raster, counter);
    return counter.count;
}

std::vector<FloatPoint> InsideSamples(std::span<const PathSegment> ring, const AreaRaster& raster) {
    std::vector<FloatPoint> samples;
    if (raster.rows <= 0 || raster.columns <= 0) return samples;
    if (!SweepUsable(ring)) {
        for (int64_t j = 0; j < raster.rows; ++j) {
            const float y = raster.SampleY(j);
            for (int64_t i = 0; i < raster.columns; ++i)
                if (PointInRingByAngleSum(ring, raster.SampleX(i), y) == 1) samples.push_back({raster.SampleX(i), y});
        }
        return samples;
    }
    // Each row's columns: the runs', then the corrections applied.
    struct Collector {
        const AreaRaster& raster;
        std::vector<FloatPoint>& samples;
        std::vector<int64_t> columns, added, removed;
        void Run(int64_t, int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i) columns.push_back(i);
        }
        void Correct(int64_t, int64_t i, bool inside) { (inside ? added : removed).push_back(i); }
        void EndRow(int64_t j) {
            std::sort(removed.begin(), removed.end());
            std::erase_if(columns, [&](int64_t i) { return std::binary_search(removed.begin(), removed.end(), i); });
            columns.insert(columns.end(), added.begin(), added.end());
            std::sort(columns.begin(), columns.end());
            const float y = raster.SampleY(j);
            for (int64_t i : columns) samples.push_back({raster.SampleX(i), y});
            columns.clear();
            added.clear();
            removed.clear();
        }
    } collector{raster, samples, {}, {}, {}};
    SweepRows(ring, raster, collector);
    return samples;
}

namespace {

// Where the set of inside samples of one ring changes along a row: the
// sample at column lies inside an odd number of rings exactly where an odd
// number of the rings' toggles at or before it in its row were met.
struct Toggle {
    int64_t row, column;
    bool operator<(const Toggle& o) const { return row != o.row ? row < o.row : column < o.column; }
};

// Each ring's inside samples as toggles: a run [from, to) toggles at from
// and at to, a sample alone at i and i + 1 (a correction toggles the one
// sample whichever way it goes).
void AppendRingToggles(std::span<const PathSegment> ring, const AreaRaster& raster, std::vector<Toggle>& toggles) {
    if (!SweepUsable(ring)) {
        for (int64_t j = 0; j < raster.rows; ++j) {
            const float y = raster.SampleY(j);
            int64_t from = -1;
            for (int64_t i = 0; i <= raster.columns; ++i) {
                const bool inside = i < raster.columns && PointInRingByAngleSum(ring, raster.SampleX(i), y) == 1;
                if (inside && from < 0) from = i;
                if (!inside && from >= 0) {
                    toggles.push_back({j, from});
                    toggles.push_back({j, i});
                    from = -1;
                }
            }
        }
        return;
    }
    struct Emitter {
        std::vector<Toggle>& toggles;
        void Run(int64_t j, int64_t from, int64_t to) {
            toggles.push_back({j, from});
            toggles.push_back({j, to});
        }
        void Correct(int64_t j, int64_t i, bool) {
            toggles.push_back({j, i});
            toggles.push_back({j, i + 1});
        }
        void EndRow(int64_t) {}
    } emitter{toggles};
    SweepRows(ring, raster, emitter);
}

// Calls visit(row, from, to) for every run of samples that lie inside an odd
// number of the rings, rows from the bottom, each row from the left.
template <class Visit>
void VisitOddRuns(std::span<const std::span<const PathSegment>> rings, const AreaRaster& raster, Visit visit) {
    if (raster.rows <= 0 || raster.columns <= 0) return;
    std::vector<Toggle> toggles;
    for (const std::span<const PathSegment> ring : rings) AppendRingToggles(ring, raster, toggles);
    std::sort(toggles.begin(), toggles.end());
    std::size_t k = 0;
    while (k < toggles.size()) {
        const int64_t row = toggles[k].row;
        bool odd = false;
        int64_t from = 0;
        for (; k < toggles.size() && toggles[k].row == row; ++k) {
            odd = !odd;
            if (odd) {
                from = toggles[k].column;
            } else if (toggles[k].column > from) {
                visit(row, from, toggles[k].column);
            }
        }
    }
}

}  // namespace

int64_t CountOddInsideSamples(std::span<const std::span<const PathSegment>> rings, const AreaRaster& raster) {
    if (rings.size() == 1) return CountInsideSamples(rings.front(), raster);
    int64_t count = 0;
    VisitOddRuns(rings, raster, [&](int64_t, int64_t from, int64_t to) { count += to - from; });
    return count;
}

std::vector<FloatPoint> OddInsideSamples(std::span<const std::span<const PathSegment>> rings,
                                         const AreaRaster& raster) {
    if (rings.size() == 1) return InsideSamples(rings.front(), raster);
    std::vector<FloatPoint> samples;
    VisitOddRuns(rings, raster, [&](int64_t row, int64_t from, int64_t to) {
        const float y = raster.SampleY(row);
        for (int64_t i = from; i < to; ++i) samples.push_back({raster.SampleX(i), y});
    });
    return samples;
}

bool IsCurvedOutline(std::span<const PathSegment> segments) {
    if (segments.size() <= 1) return false;
    for (const PathSegment& s : segments)
        if (s.in.x != s.anchor.x || s.in.y != s.anchor.y || s.out.x != s.anchor.x || s.out.y != s.anchor.y) return true;
    return false;
}

std::vector<PathSegment> AreaRingOfOutline(std::span<const PathSegment> closedOutline, bool curved,
                                           double thinningTolerance) {
    std::vector<PathSegment> ring;
    if (closedOutline.size() < 2) return ring;
    if (!curved) {
        ring.reserve(closedOutline.size());
        for (const PathSegment& s : closedOutline) ring.push_back(RingPoint(s.anchor));
        return ring;
    }
    const std::size_t n = closedOutline.size() - 1;
    std::vector<SubdivisionPoint> piece(static_cast<std::size_t>(kAreaBezierPieces) + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const PathSegment& end = closedOutline[i + 1];
        SubdivideBezier(BezierPieceOf(closedOutline[i], end), piece, kAreaBezierPieces);
        piece[kAreaBezierPieces] = SubdivisionPoint{end.anchor, end.in, end.anchor, end.out, end.anchor};
        int32_t last = kAreaBezierPieces;
        ThinPolyline(piece, last, thinningTolerance);
        for (int32_t k = 0; k < last; ++k) ring.push_back(RingPoint(piece[static_cast<std::size_t>(k)].anchor));
    }
    ring.push_back(ring.front());
    return ring;
}

AreaMeasurement MeasureAreaOutline(std::span<const PathSegment> closedOutline, const AreaPrecision& precision,
                                   std::vector<PathSegment>* ringOut) {
    AreaMeasurement m;
    if (closedOutline.size() < 2) return m;
    const std::span<const PathSegment> anchors = closedOutline.first(closedOutline.size() - 1);
    m.curved = IsCurvedOutline(anchors);
    std::vector<PathSegment> ring = AreaRingOfOutline(closedOutline, m.curved, precision.thinningTolerance);
    const std::span<const PathSegment> boxed = m.curved ? std::span<const PathSegment>(ring) : anchors;
    m.minX = m.maxX = boxed.front().anchor.x;
    m.minY = m.maxY = boxed.front().anchor.y;
    for (const PathSegment& s : boxed) {
        m.minX = std::min(m.minX, s.anchor.x);
        m.maxX = std::max(m.maxX, s.anchor.x);
        m.minY = std::min(m.minY, s.anchor.y);
        m.maxY = std::max(m.maxY, s.anchor.y);
    }
    m.label = {RoundToFloat((static_cast<double>(m.minX) + m.maxX) / 2),
               RoundToFloat((static_cast<double>(m.minY) + m.maxY) / 2)};
    m.raster = AreaRasterOfBox(m.minX, m.minY, m.maxX, m.maxY, m.curved, precision);
    m.count = CountInsideSamples(ring, m.raster);
    m.area = static_cast<double>(m.count) / (m.raster.density * m.raster.density);
    if (ringOut) *ringOut = std::move(ring);
    return m;
}

double RasterErrorBound(std::span<const PathSegment> ring, const AreaRaster& raster, float maxX, float maxY) {
    const double k = raster.pointsPerMillimetre;
    const double side = 1.0 / raster.density;  // millimetres
    double taxicab = 0.0;                      // points
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        taxicab += std::fabs(static_cast<double>(ring[i + 1].anchor.x) - ring[i].anchor.x) +
                   std::fabs(static_cast<double>(ring[i + 1].anchor.y) - ring[i].anchor.y);
    const double edges = ring.empty() ? 0.0 : static_cast<double>(ring.size() - 1);
    const double width = static_cast<double>(maxX) - raster.minX;
    const double height = static_cast<double>(maxY) - raster.minY;
    const double reachX = raster.columns > 0 ? raster.SampleX(raster.columns - 1) + raster.cell / 2 : raster.minX;
    const double reachY = raster.rows > 0 ? raster.SampleY(raster.rows - 1) + raster.cell / 2 : raster.minY;
    const double beyond =
        (std::max(0.0, maxX - reachX) * height + std::max(0.0, maxY - reachY) * width) / (k * k);
    return side * taxicab / k + 4.0 * side * side * edges + beyond;
}
