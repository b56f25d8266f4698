#include <geometry/spatial_index.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kEdgeCell = int64_t{1} << 30;

int64_t CellOf(double v, double cellSize) {
    if (std::isnan(v)) return kEdgeCell;
    const double q = std::floor(v / cellSize);
    if (!(q < static_cast<double>(kEdgeCell))) return kEdgeCell;
    if (!(q > static_cast<double>(-kEdgeCell))) return -kEdgeCell;
    return static_cast<int64_t>(q);
}

uint64_t CellKey(int64_t ix, int64_t iy) {
    return (static_cast<uint64_t>(ix + (int64_t{1} << 31)) << 32) | static_cast<uint32_t>(iy + (int64_t{1} << 31));
}

int64_t KeyX(uint64_t key) { return static_cast<int64_t>(key >> 32) - (int64_t{1} << 31); }
int64_t KeyY(uint64_t key) { return static_cast<int64_t>(key & 0xFFFFFFFFu) - (int64_t{1} << 31); }

}  // namespace

// ---- PointGrid --------------------------------------------------------------------

PointGrid::PointGrid(double cellSize) : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 1.0) {}

int64_t PointGrid::CellIndex(double v) const { return CellOf(v, cellSize_); }

uint64_t PointGrid::Key(int64_t ix, int64_t iy) { return CellKey(ix, iy); }

bool PointGrid::Contains(int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < places_.size() && places_[static_cast<std::size_t>(id)].slot >= 0;
}

void PointGrid::Detach(int32_t id) {
    Place& place = places_[static_cast<std::size_t>(id)];
    std::vector<int32_t>& list = cells_[place.cell];
    const int32_t last = list.back();
    list[static_cast<std::size_t>(place.slot)] = last;
    places_[static_cast<std::size_t>(last)].slot = place.slot;
    list.pop_back();
    if (list.empty()) cells_.erase(place.cell);
    place.slot = -1;
    --count_;
}

void PointGrid::Insert(int32_t id, double x, double y) {
    if (id < 0) return;
    if (static_cast<std::size_t>(id) >= places_.size()) places_.resize(static_cast<std::size_t>(id) + 1);
    const uint64_t key = Key(CellIndex(x), CellIndex(y));
    Place& place = places_[static_cast<std::size_t>(id)];
    if (place.slot >= 0) {
        if (place.cell == key) return;
        Detach(id);
    }
    std::vector<int32_t>& list = cells_[key];
    place.cell = key;
    place.slot = static_cast<int32_t>(list.size());
    list.push_back(id);
    ++count_;
}

void PointGrid::Move(int32_t id, double x, double y) { Insert(id, x, y); }

void PointGrid::Remove(int32_t id) {
    if (Contains(id)) Detach(id);
}

void PointGrid::Candidates(double x, double y, double reach, std::vector<int32_t>& out) const {
    if (cells_.empty()) return;
    // A little more than reach, so that rounding of x - reach never loses a
    // cell that an exact test would reach.
    double magnitude = 0.0;
    for (const double v : {x, y})
        if (std::isfinite(v)) magnitude = std::max(magnitude, std::fabs(v));
    const double r = std::fabs(reach) + 1e-9 * (1.0 + magnitude);
    const int64_t x0 = CellIndex(x - r), x1 = CellIndex(x + r);
    const int64_t y0 = CellIndex(y - r), y1 = CellIndex(y + r);
    const double spanned = (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
    if (spanned > static_cast<double>(cells_.size())) {
        for (const auto& [key, list] : cells_) {
            const int64_t ix = KeyX(key), iy = KeyY(key);
            if (ix >= x0 && ix <= x1 && iy >= y0 && iy <= y1) out.insert(out.end(), list.begin(), list.end());
        }
        return;
    }
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy) {
            const auto found = cells_.find(Key(ix, iy));
            if (found != cells_.end()) out.insert(out.end(), found->second.begin(), found->second.end());
        }
}

// ---- BoxOverlapIndex --------------------------------------------------------------

namespace {

constexpr double kMaxCellsPerBox = 64.0;

bool Regular(const IndexBox& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY) &&
           b.minX <= b.maxX && b.minY <= b.maxY;
}

}  // namespace

int64_t BoxOverlapIndex::CellIndex(double v) const { return CellOf(v, cellSize_); }

BoxOverlapIndex::BoxOverlapIndex(std::span<const IndexBox> boxes)
    : boxes_(boxes.begin(), boxes.end()), gridded_(boxes.size(), 0) {
    // The cell: the median extent of the regular boxes with an extent.
    std::vector<double> extents;
    for (const IndexBox& b : boxes_)
        if (Regular(b)) {
            const double e = std::max(static_cast<double>(b.maxX) - b.minX, static_cast<double>(b.maxY) - b.minY);
            if (e > 0 && std::isfinite(e)) extents.push_back(e);
        }
    if (!extents.empty()) {
        std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2),
                         extents.end());
        cellSize_ = extents[extents.size() / 2];
    }

    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const IndexBox& b = boxes_[i];
        bool gridded = false;
        if (Regular(b)) {
            const int64_t x0 = CellIndex(b.minX), x1 = CellIndex(b.maxX);
            const int64_t y0 = CellIndex(b.minY), y1 = CellIndex(b.maxY);
            const double cells = (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
            if (cells <= kMaxCellsPerBox && x0 > -kEdgeCell && x1 < kEdgeCell && y0 > -kEdgeCell && y1 < kEdgeCell) {
                gridded = true;
                for (int64_t ix = x0; ix <= x1; ++ix)
                    for (int64_t iy = y0; iy <= y1; ++iy) cells_[CellKey(ix, iy)].push_back(static_cast<int32_t>(i));
            }
        }
        gridded_[i] = gridded ? 1 : 0;
        if (!gridded) loose_.push_back(static_cast<int32_t>(i));
    }
}

void BoxOverlapIndex::LaterOverlapping(int32_t i, std::vector<int32_t>& out) const {
    if (i < 0 || static_cast<std::size_t>(i) >= boxes_.size()) return;
    const IndexBox& a = boxes_[static_cast<std::size_t>(i)];
    const std::size_t first = out.size();
    if (!InGrid(i)) {
        for (std::size_t j = static_cast<std::size_t>(i) + 1; j < boxes_.size(); ++j)
            if (BoxesTouchOrOverlap(a, boxes_[j])) out.push_back(static_cast<int32_t>(j));
        return;
    }
    const int64_t x0 = CellIndex(a.minX), x1 = CellIndex(a.maxX);
    const int64_t y0 = CellIndex(a.minY), y1 = CellIndex(a.maxY);
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy) {
            const auto found = cells_.find(CellKey(ix, iy));
            if (found == cells_.end()) continue;
            const std::vector<int32_t>& list = found->second;
            for (auto it = std::upper_bound(list.begin(), list.end(), i); it != list.end(); ++it) out.push_back(*it);
        }
    for (auto it = std::upper_bound(loose_.begin(), loose_.end(), i); it != loose_.end(); ++it) out.push_back(*it);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                             [&](int32_t j) { return !BoxesTouchOrOverlap(a, boxes_[static_cast<std::size_t>(j)]); }),
              out.end());
}
