// Points near one another: the candidates of the coincidence tests of the
// stages (edge ends within the node tolerance, outline vertices within the
// sharing tolerance), found without comparing every pair.
#ifndef HADRUM_NEAR_POINTS_HPP
#define HADRUM_NEAR_POINTS_HPP

#include <sdk/types.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hadrum {

// The column of a coordinate for columns of the given width. Absurd
// coordinates share the outermost columns; the callers' exact tests decide.
inline int64_t ColumnOf(double v, double width) {
    return static_cast<int64_t>(std::clamp(std::floor(v / width), -1e15, 1e15));
}

// The points in columns twice the tolerance wide, sorted by column and then
// by y. Two points within the tolerance on both axes lie in the same or in
// neighbouring columns (whatever the rounding of the division), so the
// candidates of a point are three runs of this order.
class NearPoints {
public:
    NearPoints(std::span<const FloatPoint> points, double tolerance) : width_(2 * tolerance), tolerance_(tolerance) {
        order_.resize(points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            order_[k] = Entry{ColumnOf(points[k].x, width_), points[k].y, static_cast<int32_t>(k)};
        std::sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) {
            return a.column != b.column ? a.column < b.column : a.y < b.y;
        });
        blockOf_.resize(points.size());
        for (std::size_t k = 0; k < order_.size(); ++k) {
            if (blocks_.empty() || blocks_.back().column != order_[k].column) blocks_.push_back({order_[k].column, k, k});
            blocks_.back().end = k + 1;
            blockOf_[static_cast<std::size_t>(order_[k].point)] = static_cast<int32_t>(blocks_.size() - 1);
        }
    }

    // Calls visit(j) for every point j (itself included) in the columns
    // beside point i whose y lies within a little more than the tolerance of
    // y (the float rounding); the caller's exact test decides.
    template <class Visit>
    void ForEachNear(std::size_t i, float y, Visit&& visit) const {
        const double low = y - 1.01 * tolerance_, high = y + 1.01 * tolerance_;
        const int32_t own = blockOf_[i];
        const int64_t column = blocks_[static_cast<std::size_t>(own)].column;
        for (int32_t b = std::max(own - 1, 0); b <= own + 1 && b < static_cast<int32_t>(blocks_.size()); ++b) {
            const Block& block = blocks_[static_cast<std::size_t>(b)];
            if (block.column < column - 1 || block.column > column + 1) continue;
            const auto first = order_.begin() + static_cast<std::ptrdiff_t>(block.begin);
            const auto last = order_.begin() + static_cast<std::ptrdiff_t>(block.end);
            for (auto it = std::lower_bound(first, last, low, [](const Entry& e, double v) { return e.y < v; });
                 it != last && it->y <= high; ++it)
                visit(it->point);
        }
    }

private:
    struct Entry {
        int64_t column;
        float y;
        int32_t point;
    };
    struct Block {
        int64_t column;
        std::size_t begin, end;
    };
    double width_, tolerance_;
    std::vector<Entry> order_;
    std::vector<Block> blocks_;
    std::vector<int32_t> blockOf_;
};

}  // namespace hadrum

#endif
