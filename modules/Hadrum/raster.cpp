#include "raster.hpp"

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>

namespace hadrum {
namespace {

// The box of a record widened once more by this for types 1 and 2.
constexpr double kBoxTolerance = 0.01;
// Type 2: the dilation leaves this many cells at every border alone.
constexpr int32_t kDilationMargin = 15;

// The centre of cell k along an axis starting at origin.
double CellCentre(double origin, double h, int32_t k) { return origin + k / h + 1 / (2 * h); }

// The cells k of [first, last] whose centre may lie in [low, high] (a few
// cells more on each side: the exact test decides).
void CandidateCells(double origin, double h, double low, double high, int32_t first, int32_t last, int32_t& from,
                    int32_t& to) {
    const double a = std::floor((low - origin) * h - 0.5) - 2;
    const double b = std::ceil((high - origin) * h - 0.5) + 2;
    from = static_cast<int32_t>(std::max<double>(a, first));
    to = static_cast<int32_t>(std::min<double>(b, last));
}

// Adds 1 to every inner cell (1 to n - 2 on both axes) whose centre the
// record's box widened by 0.01 contains and, for type 2, its ring too. Only
// the cells near the box are visited; the test itself is the one every cell
// would get.
void DrawRecord(const ObjectSet& objects, const ObjectRecord& r, ClusterGrid& grid) {
    const GridFrame& f = grid.frame();
    int32_t i0 = 0, i1 = -1, j0 = 0, j1 = -1;
    CandidateCells(f.minX, f.h, r.left - kBoxTolerance, r.right + kBoxTolerance, 1, f.nx - 2, i0, i1);
    CandidateCells(f.minY, f.h, r.bottom - kBoxTolerance, r.top + kBoxTolerance, 1, f.ny - 2, j0, j1);
    const std::span<const PathSegment> ring(objects.points.data() + r.firstPoint, r.pointCount);
    for (int32_t i = i0; i <= i1; ++i) {
        const auto x = RoundToFloat(CellCentre(f.minX, f.h, i));
        for (int32_t j = j0; j <= j1; ++j) {
            const auto y = RoundToFloat(CellCentre(f.minY, f.h, j));
            if (PointInWidenedBox(x, y, r.left, r.bottom, r.right, r.top, kBoxTolerance) == 0) continue;
            if (objects.type == kExactObjects && PointInRingSkipVertex(ring, x, y) == 0) continue;
            grid.add(i, j);
        }
    }
}

// Type 2: every marked cell at least 15 cells inside the border adds 1 to
// the disc around it, counted on a copy so that the added cells do not
// spread further.
void Dilate(double distance, ClusterGrid& grid) {
    const GridFrame& f = grid.frame();
    const std::vector<CellOffset> disc = DiscOffsets(distance, f.h, -7, 7);
    ClusterGrid second(f);
    second.assign(grid.cells());
    for (int32_t i = kDilationMargin; i < f.nx - kDilationMargin; ++i)
        for (int32_t j = kDilationMargin; j < f.ny - kDilationMargin; ++j) {
            if (!grid.marked(i, j)) continue;
            for (const CellOffset& o : disc) second.add(i + o.a, j + o.b);
        }
    grid.assign(second.cells());
}

void DrawDiscs(const ObjectSet& objects, ClusterGrid& grid) {
    const GridFrame& f = grid.frame();
    const std::vector<CellOffset> disc = DiscOffsets(objects.distance, f.h, -8, 7);
    for (const ObjectRecord& r : objects.records) {
        const auto ci = static_cast<int32_t>((r.centreX - f.minX) * f.h + 0.5);
        const auto cj = static_cast<int32_t>((r.centreY - f.minY) * f.h + 0.5);
        for (const CellOffset& o : disc) {
            const int32_t i = ci + o.a, j = cj + o.b;
            // The margin of d keeps every disc inside; the test only guards.
            if (i >= 0 && i < f.nx && j >= 0 && j < f.ny) grid.add(i, j);
        }
    }
}

}  // namespace

void Extents::Add(const FloatRect& bounds) {
    largestWidth = std::max<double>(largestWidth, static_cast<double>(bounds.right) - bounds.left);
    largestHeight = std::max<double>(largestHeight, static_cast<double>(bounds.top) - bounds.bottom);
    const float cx = (bounds.left + bounds.right) / 2.0f;
    const float cy = (bounds.top + bounds.bottom) / 2.0f;
    minX = std::min<double>(minX, cx);
    maxX = std::max<double>(maxX, cx);
    minY = std::min<double>(minY, cy);
    maxY = std::max<double>(maxY, cy);
}

void ObjectSet::AddPath(const FloatRect& bounds, bool closed, std::span<const PathSegment> anchors) {
    extents.Add(bounds);
    if (!closed) return;
    const auto half = RoundToFloat(distance / 2);
    ObjectRecord r;
    r.centreX = (bounds.left + bounds.right) / 2.0f;
    r.centreY = (bounds.top + bounds.bottom) / 2.0f;
    r.left = bounds.left - half;
    r.bottom = bounds.bottom - half;
    r.right = bounds.right + half;
    r.top = bounds.top + half;
    if (NeedsAnchors() && !anchors.empty()) {
        const std::size_t used = std::min<std::size_t>(anchors.size(), kMaxObjectSegments);
        r.firstPoint = static_cast<uint32_t>(points.size());
        r.pointCount = static_cast<uint32_t>(used + 1);
        for (std::size_t k = 0; k < used; ++k) {
            const FloatPoint a = anchors[k].anchor;
            points.push_back(PathSegment{a, a, a, 1});
        }
        points.push_back(points[r.firstPoint]);
    }
    records.push_back(r);
}

float GridFrame::X(int32_t k) const {
    return RoundToFloat(k * kPointsPerMillimetre / (h * kPointsPerMillimetre) + minX);
}

float GridFrame::Y(int32_t k) const {
    return RoundToFloat(k * kPointsPerMillimetre / (h * kPointsPerMillimetre) + minY);
}

bool FrameFor(const ObjectSet& objects, GridFrame& frame) {
    const Extents& e = objects.extents;
    double minX = e.minX, minY = e.minY, maxX = e.maxX, maxY = e.maxY;
    if (objects.type == kBoxObjects || objects.type == kExactObjects) {
        minX -= e.largestWidth / 2;
        maxX += e.largestWidth / 2;
        minY -= e.largestHeight / 2;
        maxY += e.largestHeight / 2;
    }
    const double d = objects.distance;
    minX -= d;
    maxX += d;
    minY -= d;
    maxY += d;
    frame.minX = minX;
    frame.minY = minY;
    frame.h = kCellsPerDistance / d;
    frame.spanX = maxX - minX;
    frame.spanY = maxY - minY;
    const double cellsX = (maxX - minX) * frame.h, cellsY = (maxY - minY) * frame.h;
    if (!(cellsX < kGridLimit) || !(cellsY < kGridLimit)) return false;  // also NaN
    frame.nx = static_cast<int32_t>(cellsX);
    frame.ny = static_cast<int32_t>(cellsY);
    return true;
}

ClusterGrid::ClusterGrid(const GridFrame& frame)
    : frame_(frame),
      blocks_((std::max(frame.ny, 0) + kBlockRows - 1) / kBlockRows),
      cells_(static_cast<std::size_t>(std::max(frame.nx, 0)) * static_cast<std::size_t>(std::max(frame.ny, 0)), 0),
      marks_(static_cast<std::size_t>(std::max(frame.nx, 0)) * static_cast<std::size_t>(blocks_), 0) {}

void ClusterGrid::assign(std::vector<int16_t> cells) {
    cells_ = std::move(cells);
    std::fill(marks_.begin(), marks_.end(), 0);
    for (int32_t i = 0; i < nx(); ++i)
        for (int32_t j = 0; j < ny(); ++j)
            if (at(i, j) != 0) Count(i, j, 1);
}

bool ClusterGrid::QuietAround(int32_t i0, int32_t i1, int32_t b) const {
    for (int32_t i = std::max(i0, 0); i <= std::min(i1, nx() - 1); ++i)
        for (int32_t k = std::max(b - 1, 0); k <= std::min(b + 1, blocks_ - 1); ++k)
            if (marks_[static_cast<std::size_t>(i) * static_cast<std::size_t>(blocks_) + static_cast<std::size_t>(k)] != 0)
                return false;
    return true;
}

std::vector<CellOffset> DiscOffsets(double distance, double h, int32_t from, int32_t to) {
    std::vector<CellOffset> offsets;
    for (int32_t a = from; a <= to; ++a)
        for (int32_t b = from; b <= to; ++b) {
            const auto x = RoundToFloat(std::abs(a) / h), y = RoundToFloat(std::abs(b) / h);
            if (ComputeDistance(0, 0, x, y) < distance / 2) offsets.push_back({a, b});
        }
    return offsets;
}

void DrawObjects(const ObjectSet& objects, ClusterGrid& grid) {
    if (objects.type == kBoxObjects || objects.type == kExactObjects) {
        for (const ObjectRecord& r : objects.records) DrawRecord(objects, r, grid);
        if (objects.type == kExactObjects) Dilate(objects.distance, grid);
        return;
    }
    DrawDiscs(objects, grid);
}

namespace {

// Calls visit(i, j) for the cells of column i from row first to row last
// (both inclusive) in order, leaving out the block rows without a marked
// cell in columns i - 1 .. i + 1 nearby, where visit would change nothing.
template <class Visit>
void ForBusyCells(const ClusterGrid& g, int32_t i, int32_t first, int32_t last, Visit&& visit) {
    for (int32_t b = first / ClusterGrid::kBlockRows; b <= last / ClusterGrid::kBlockRows; ++b) {
        if (g.QuietAround(i - 1, i + 1, b)) continue;
        const int32_t from = std::max(first, b * ClusterGrid::kBlockRows);
        const int32_t to = std::min(last, (b + 1) * ClusterGrid::kBlockRows - 1);
        for (int32_t j = from; j <= to; ++j) visit(i, j);
    }
}

}  // namespace

void CloseDiagonals(ClusterGrid& g) {
    for (int32_t i = 1; i <= g.nx() - 2; ++i)
        ForBusyCells(g, i, 1, g.ny() - 2, [&g](int32_t i, int32_t j) {
            if (g.at(i, j) != 1) return;
            if (g.at(i - 1, j - 1) == 1 && g.at(i - 1, j) == 0 && g.at(i, j - 1) == 0) {
                g.set(i - 1, j, 1);
                g.set(i, j - 1, 1);
            }
            if (g.at(i - 1, j + 1) == 1 && g.at(i - 1, j) == 0 && g.at(i, j + 1) == 0) {
                g.set(i - 1, j, 1);
                g.set(i, j + 1, 1);
            }
            if (g.at(i + 1, j + 1) == 1 && g.at(i, j + 1) == 0 && g.at(i + 1, j) == 0) {
                g.set(i, j + 1, 1);
                g.set(i + 1, j, 1);
            }
            if (g.at(i + 1, j - 1) == 1 && g.at(i, j - 1) == 0 && g.at(i + 1, j) == 0) {
                g.set(i, j - 1, 1);
                g.set(i + 1, j, 1);
            }
        });
}

void FillGaps(ClusterGrid& g) {
    for (int pass = 0; pass < 3; ++pass)
        for (int32_t i = 1; i <= g.nx() - 2; ++i)
            ForBusyCells(g, i, 1, g.ny() - 2, [&g](int32_t i, int32_t j) {
                if (g.at(i, j) == 0 && g.marked(i - 1, j) && g.marked(i + 1, j)) g.set(i, j, 1);
                if (g.at(i, j) == 0 && g.marked(i, j - 1) && g.marked(i, j + 1)) g.set(i, j, 1);
            });
}

std::vector<Edge> TraceEdges(const ClusterGrid& g) {
    const GridFrame& f = g.frame();
    std::vector<float> xs(static_cast<std::size_t>(std::max(f.nx, 1))), ys(static_cast<std::size_t>(std::max(f.ny, 1)));
    for (int32_t k = 0; k < f.nx; ++k) xs[static_cast<std::size_t>(k)] = f.X(k);
    for (int32_t k = 0; k < f.ny; ++k) ys[static_cast<std::size_t>(k)] = f.Y(k);
    std::vector<Edge> edges;
    for (int32_t i = 1; i <= f.nx - 1; ++i) {
        const float x0 = xs[static_cast<std::size_t>(i - 1)], x1 = xs[static_cast<std::size_t>(i)];
        // An edge at corner (i, j) needs a marked cell in column i - 1 or i.
        ForBusyCells(g, i - 1, 1, f.ny - 1, [&](int32_t, int32_t j) {
            const float y0 = ys[static_cast<std::size_t>(j - 1)], y1 = ys[static_cast<std::size_t>(j)];
            const bool corner = g.marked(i - 1, j - 1);
            if (corner != g.marked(i, j - 1)) edges.push_back({{x1, y0}, {x1, y1}});
            if (corner != g.marked(i - 1, j)) edges.push_back({{x0, y1}, {x1, y1}});
        });
    }
    return edges;
}

}  // namespace hadrum
