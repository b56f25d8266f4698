#include <geometry/ring_index.hpp>

#include <geometry/geometry.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace {

bool SameBits(FloatPoint a, FloatPoint b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

bool Finite(FloatPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether (px, py) lies within band of the segment; generous by a hair, as a
// point taken for near is only decided the slow way.
bool Near(double px, double py, double x0, double y0, double x1, double y1, double band) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    if (length2 > 0.0) t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0);
    const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    const double reach = band * (1.0 + 1e-9);
    return ex * ex + ey * ey <= reach * reach;
}

// Cell of v on an axis of count cells of the given size from origin, clamped.
int64_t CellOf(double v, double origin, double size, int64_t count) {
    const double c = std::floor((v - origin) / size);
    if (!(c >= 0.0)) return 0;
    if (c >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<int64_t>(c);
}

}  // namespace

// ---- prepared ring ------------------------------------------------------

PreparedRing::PreparedRing(std::span<const PathSegment> ring, AngleSumRule rule)
    : ring_(ring), rule_(rule) {}

void PreparedRing::Prepare() const {
    prepared_ = true;
    const std::span<const PathSegment> ring = ring_;
    if (ring.size() < 2 || !SameBits(ring.front().anchor, ring.back().anchor)) return;
    if (!std::all_of(ring.begin(), ring.end(), [](const PathSegment& s) { return Finite(s.anchor); })) return;

    double lo = INFINITY, hi = -INFINITY, left = INFINITY, right = -INFINITY;
    edges_.reserve(ring.size() - 1);
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const FloatPoint a = ring[k].anchor, b = ring[k + 1].anchor;
        Edge e{a.x, a.y, b.x, b.y, 0.0};
        const double dx = static_cast<double>(e.x1) - e.x0, dy = static_cast<double>(e.y1) - e.y0;
        e.band = kAngleSumBandPerLength * std::sqrt(dx * dx + dy * dy) + kAngleSumBandAbsolute;
        if (!std::isfinite(e.band)) return;
        lo = std::min(lo, std::min<double>(e.y0, e.y1) - e.band);
        hi = std::max(hi, std::max<double>(e.y0, e.y1) + e.band);
        left = std::min(left, std::min<double>(e.x0, e.x1) - e.band);
        right = std::max(right, std::max<double>(e.x0, e.x1) + e.band);
        edges_.push_back(e);
    }

    // About two edges per band, fewer bands while long edges would fill them.
    minY_ = lo;
    maxY_ = hi;
    minX_ = left;
    maxX_ = right;
    int64_t bands = std::max<int64_t>(1, static_cast<int64_t>(edges_.size() / 2));
    const std::size_t budget = 8 * edges_.size() + 64;
    for (;;) {
        bandHeight_ = (hi - lo) / static_cast<double>(bands);
        if (!(bandHeight_ > 0.0) || !std::isfinite(bandHeight_)) {
            bands = 1;
            bandHeight_ = 1.0;
        }
        std::size_t total = 0;
        for (const Edge& e : edges_)
            total += static_cast<std::size_t>(CellOf(std::max<double>(e.y0, e.y1) + e.band, minY_, bandHeight_, bands) -
                                              CellOf(std::min<double>(e.y0, e.y1) - e.band, minY_, bandHeight_, bands) + 1);
        if (total <= budget || bands == 1) break;
        bands = std::max<int64_t>(1, bands / 2);
    }
    bandStart_.assign(static_cast<std::size_t>(bands) + 1, 0);
    for (const Edge& e : edges_) {
        const int64_t b0 = CellOf(std::min<double>(e.y0, e.y1) - e.band, minY_, bandHeight_, bands);
        const int64_t b1 = CellOf(std::max<double>(e.y0, e.y1) + e.band, minY_, bandHeight_, bands);
        for (int64_t b = b0; b <= b1; ++b) ++bandStart_[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < bandStart_.size(); ++b) bandStart_[b] += bandStart_[b - 1];
    bandEdges_.resize(bandStart_.back());
    std::vector<uint32_t> fill(bandStart_.begin(), bandStart_.end() - 1);
    for (std::size_t k = 0; k < edges_.size(); ++k) {
        const Edge& e = edges_[k];
        const int64_t b0 = CellOf(std::min<double>(e.y0, e.y1) - e.band, minY_, bandHeight_, bands);
        const int64_t b1 = CellOf(std::max<double>(e.y0, e.y1) + e.band, minY_, bandHeight_, bands);
        for (int64_t b = b0; b <= b1; ++b) bandEdges_[fill[static_cast<std::size_t>(b)]++] = static_cast<uint32_t>(k);
    }
    indexed_ = true;
}

int32_t PreparedRing::ByAngleSum(float px, float py) const {
    switch (rule_) {
        case AngleSumRule::kVertexInside: return PointInRingByAngleSum(ring_, px, py);
        case AngleSumRule::kSkipVertex: return PointInRingSkipVertex(ring_, px, py);
        case AngleSumRule::kClosedPolygon: return PointInRingAsClosedPolygon(ring_, px, py);
    }
    return 0;
}

int32_t PreparedRing::Contains(float px, float py) const {
    if (!prepared_) Prepare();
    if (!indexed_ || !std::isfinite(px) || !std::isfinite(py)) return ByAngleSum(px, py);
    const double x = px, y = py;
    const auto bands = static_cast<int64_t>(bandStart_.size()) - 1;
    // Beyond every edge's band: no edge crosses the ray, the winding is 0;
    // left or right of them all the point lies outside the ring's box.
    if (y < minY_ || y > maxY_ || x < minX_ || x > maxX_) return 0;
    const auto b = static_cast<std::size_t>(CellOf(y, minY_, bandHeight_, bands));
    int64_t winding = 0;
    for (uint32_t i = bandStart_[b]; i < bandStart_[b + 1]; ++i) {
        const Edge& e = edges_[bandEdges_[i]];
        // Near the edge only within its box widened by the band.
        const double x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
        const bool inBox = x >= std::min(x0, x1) - e.band && x <= std::max(x0, x1) + e.band &&
                           y >= std::min(y0, y1) - e.band && y <= std::max(y0, y1) + e.band;
        if (inBox && Near(x, y, x0, y0, x1, y1, e.band)) return ByAngleSum(px, py);
        // Half-open in y, so that a vertex on the ray counts once; the side
        // by the sign of the cross product, which the band keeps clear of 0.
        const bool up = y0 <= y && y < y1;
        const bool down = y1 <= y && y < y0;
        if (!up && !down) continue;
        const double cross = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0);
        if (up && cross > 0.0) ++winding;
        if (down && cross < 0.0) --winding;
    }
    return winding != 0 ? 1 : 0;
}

// ---- boxes holding a point ----------------------------------------------

BoxContainmentIndex::BoxContainmentIndex(std::span<const IndexBox> boxes) : boxes_(boxes.begin(), boxes.end()) {
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    double sizes = 0.0;
    std::size_t gridded = 0;
    auto finite = [](const IndexBox& b) {
        return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
    };
    for (const IndexBox& b : boxes_) {
        if (!finite(b) || b.minX > b.maxX || b.minY > b.maxY) continue;
        lo[0] = std::min<double>(lo[0], b.minX);
        lo[1] = std::min<double>(lo[1], b.minY);
        hi[0] = std::max<double>(hi[0], b.maxX);
        hi[1] = std::max<double>(hi[1], b.maxY);
        sizes += std::max<double>(static_cast<double>(b.maxX) - b.minX, static_cast<double>(b.maxY) - b.minY);
        ++gridded;
    }
    if (gridded == 0) {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            if (!finite(boxes_[i])) loose_.push_back(static_cast<int32_t>(i));
        return;
    }
    // Cells about the size of a typical box, at most a few per box.
    const double width = hi[0] - lo[0], height = hi[1] - lo[1];
    cellSize_ = std::max(sizes / static_cast<double>(gridded), 1e-30);
    const double most = 4.0 * static_cast<double>(gridded) + 16.0;
    while ((std::floor(width / cellSize_) + 1) * (std::floor(height / cellSize_) + 1) > most) cellSize_ *= 2;
    minX_ = lo[0];
    minY_ = lo[1];
    columns_ = static_cast<int64_t>(std::floor(width / cellSize_)) + 1;
    rows_ = static_cast<int64_t>(std::floor(height / cellSize_)) + 1;

    // A box over many cells is tested for every point instead.
    constexpr int64_t kMostCells = 64;
    std::vector<std::pair<int64_t, int32_t>> entries;  // (cell, box)
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const IndexBox& b = boxes_[i];
        const auto id = static_cast<int32_t>(i);
        if (!finite(b)) {
            loose_.push_back(id);
            continue;
        }
        if (b.minX > b.maxX || b.minY > b.maxY) continue;  // holds no point
        const int64_t c0 = CellOf(b.minX, minX_, cellSize_, columns_), c1 = CellOf(b.maxX, minX_, cellSize_, columns_);
        const int64_t r0 = CellOf(b.minY, minY_, cellSize_, rows_), r1 = CellOf(b.maxY, minY_, cellSize_, rows_);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostCells) {
            loose_.push_back(id);
            continue;
        }
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) entries.emplace_back(r * columns_ + c, id);
    }
    std::sort(entries.begin(), entries.end());
    cellStart_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    for (const auto& [cell, id] : entries) ++cellStart_[static_cast<std::size_t>(cell) + 1];
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellBoxes_.reserve(entries.size());
    for (const auto& [cell, id] : entries) cellBoxes_.push_back(id);
}

void BoxContainmentIndex::Holding(float x, float y, std::vector<int32_t>& out) const {
    out.clear();
    auto holds = [&](int32_t id) {
        const IndexBox& b = boxes_[static_cast<std::size_t>(id)];
        return x >= b.minX && x <= b.maxX && y >= b.minY && y <= b.maxY;
    };
    // A box is in every cell from its minimum's to its maximum's, and the
    // cell of a coordinate does not decrease with it (clamping included), so
    // the point's cell holds every gridded box that holds the point.
    if (columns_ > 0 && std::isfinite(x) && std::isfinite(y)) {
        const int64_t c = CellOf(x, minX_, cellSize_, columns_), r = CellOf(y, minY_, cellSize_, rows_);
        const auto cell = static_cast<std::size_t>(r * columns_ + c);
        for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i)
            if (holds(cellBoxes_[i])) out.push_back(cellBoxes_[i]);
    }
    const std::size_t fromGrid = out.size();
    for (const int32_t id : loose_)
        if (holds(id)) out.push_back(id);
    if (fromGrid != 0 && out.size() != fromGrid) std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(fromGrid), out.end());
}
