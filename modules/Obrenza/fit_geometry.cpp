#include "fit_geometry.hpp"

#include <artkit/layers.hpp>
#include <artkit/marker_layer.hpp>
#include <artkit/path_io.hpp>
#include <artkit/selection.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>

namespace obrenza {

namespace {

// ---- uniform grids -----------------------------------------------------------------
//
// Cells are squares of a given side; a cell's coordinates are clamped to
// +-2^30 so that far-off or odd coordinates share the outermost cells
// (clamping keeps the order of coordinates, so a range query still finds
// every cell that can hold a match; the exact test decides).

constexpr int64_t kCellLimit = int64_t{1} << 30;
// No grid cell is smaller than this (points), whatever the distances asked.
constexpr double kSmallestCell = 1e-3;

int64_t CellOf(double value, double cell) {
    const double c = std::floor(value / cell);
    if (!(c > -static_cast<double>(kCellLimit))) return -kCellLimit;  // also NaN
    if (c > static_cast<double>(kCellLimit)) return kCellLimit;
    return static_cast<int64_t>(c);
}

uint64_t CellKey(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(cx + kCellLimit) << 32) | static_cast<uint64_t>(cy + kCellLimit);
}

// The cells a point can match from within distance reach, one cell wider on
// every side against rounding.
struct CellRange {
    int64_t x0, x1, y0, y1;
};

CellRange RangeAround(double x, double y, double reach, double cell) {
    const double r = std::max(reach, 0.0);
    return {CellOf(x - r, cell) - 1, CellOf(x + r, cell) + 1, CellOf(y - r, cell) - 1, CellOf(y + r, cell) + 1};
}

// Points by cell, with moves; used for the nodes and for one path's points.
class PointGrid {
public:
    explicit PointGrid(double cell) : cell_(cell) {}
    void Add(int32_t id, float x, float y) {
        if (static_cast<std::size_t>(id) >= keys_.size()) keys_.resize(static_cast<std::size_t>(id) + 1);
        const uint64_t key = CellKey(CellOf(x, cell_), CellOf(y, cell_));
        keys_[static_cast<std::size_t>(id)] = key;
        cells_[key].push_back(id);
    }
    void Move(int32_t id, float x, float y) {
        const uint64_t key = CellKey(CellOf(x, cell_), CellOf(y, cell_));
        uint64_t& old = keys_[static_cast<std::size_t>(id)];
        if (key == old) return;
        std::vector<int32_t>& from = cells_[old];
        from.erase(std::find(from.begin(), from.end(), id));
        cells_[key].push_back(id);
        old = key;
    }
    // The smallest id above after whose position accept(id) takes, among the
    // points that can lie within reach of (x, y); -1 when there is none.
    template <class Accept>
    int32_t SmallestWithin(double x, double y, double reach, int32_t after, Accept&& accept) const {
        const CellRange range = RangeAround(x, y, reach, cell_);
        int32_t best = -1;
        for (int64_t cx = range.x0; cx <= range.x1; ++cx) {
            for (int64_t cy = range.y0; cy <= range.y1; ++cy) {
                const auto it = cells_.find(CellKey(cx, cy));
                if (it == cells_.end()) continue;
                for (int32_t id : it->second)
                    if (id > after && (best < 0 || id < best) && accept(id)) best = id;
            }
        }
        return best;
    }

private:
    double cell_;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<uint64_t> keys_;
};

bool Coincide(FloatPoint p, double x, double y, double snap) {
    return PointsCoincide(p.x, p.y, x, y, snap) != 0;
}

// Moves a work point's anchor to (x, y), its handles by the same shift.
void MoveWorkPoint(WorkPoint& point, float x, float y) {
    const float sx = x - point.anchor.x;
    const float sy = y - point.anchor.y;
    point.anchor = {x, y};
    point.in = {point.in.x + sx, point.in.y + sy};
    point.out = {point.out.x + sx, point.out.y + sy};
}

// Points p of A and q of B within snap of one another pair up and move to
// their midpoint, p by p and q by q in order, each compared from where it
// stands. Small pairs are compared point by point; for large ones B's
// points are kept in a grid, and p takes, again and again, the first q after
// the last one it paired with that lies within snap of where p now stands:
// the same pairs, in the same order. Whether anything paired.
bool PairPoints(FinderTable& table, const WorkPath& a, const WorkPath& b, double snap, double cell) {
    WorkPoint* pointsA = table.points.data() + a.first;
    WorkPoint* pointsB = table.points.data() + b.first;
    bool paired = false;
    auto pair = [&](WorkPoint& p, WorkPoint& q) {
        p.partner = b.header;
        q.partner = a.header;
        const float mx = RoundToFloat((static_cast<double>(p.anchor.x) + q.anchor.x) / 2);
        const float my = RoundToFloat((static_cast<double>(p.anchor.y) + q.anchor.y) / 2);
        MoveWorkPoint(p, mx, my);
        MoveWorkPoint(q, mx, my);
        paired = true;
    };
    constexpr int64_t kPlainPairLimit = 1024;
    if (static_cast<int64_t>(a.count) * b.count <= kPlainPairLimit) {
        for (int32_t i = 0; i < a.count; ++i)
            for (int32_t j = 0; j < b.count; ++j)
                if (Coincide(pointsA[i].anchor, pointsB[j].anchor.x, pointsB[j].anchor.y, snap))
                    pair(pointsA[i], pointsB[j]);
        return paired;
    }
    PointGrid grid(cell);
    for (int32_t j = 0; j < b.count; ++j) grid.Add(j, pointsB[j].anchor.x, pointsB[j].anchor.y);
    for (int32_t i = 0; i < a.count; ++i) {
        WorkPoint& p = pointsA[i];
        for (int32_t j = -1;;) {
            j = grid.SmallestWithin(p.anchor.x, p.anchor.y, snap, j, [&](int32_t k) {
                return Coincide(p.anchor, pointsB[k].anchor.x, pointsB[k].anchor.y, snap);
            });
            if (j < 0) break;
            pair(p, pointsB[j]);
            grid.Move(j, pointsB[j].anchor.x, pointsB[j].anchor.y);
        }
    }
    return paired;
}

// For each path A, the paths B after it whose boxes meet A's, ascending.
// Boxes go into a grid of cells about the size of a typical path; a box that
// would cover many cells is kept in a list of large paths that every path
// is compared with, and a large path A is compared with every later path.
class PathPairs {
public:
    PathPairs(const FinderTable& table, double snap) : table_(table), snap_(snap), seen_(table.paths.size(), -1) {
        double extentSum = 0.0;
        int32_t boxes = 0;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const WorkPath& path : table.paths) {
            if (!HasBox(path)) continue;
            extentSum += std::max(static_cast<double>(path.maxX) - path.minX, static_cast<double>(path.maxY) - path.minY);
            if (boxes == 0) std::tie(minX, minY, maxX, maxY) = std::tuple{path.minX, path.minY, path.maxX, path.maxY};
            minX = std::min<double>(minX, path.minX);
            minY = std::min<double>(minY, path.minY);
            maxX = std::max<double>(maxX, path.maxX);
            maxY = std::max<double>(maxY, path.maxY);
            ++boxes;
        }
        if (boxes == 0) return;
        const double extent = std::max(maxX - minX, maxY - minY);
        // About four cells per path at most over the whole extent.
        const double coarsest = extent / std::sqrt(4.0 * boxes);
        cell_ = std::max({extentSum / boxes, std::max(snap, 0.0), coarsest, kSmallestCell});
        if (!std::isfinite(cell_)) cell_ = std::numeric_limits<double>::max();
        for (int32_t i = 0; i < static_cast<int32_t>(table.paths.size()); ++i) {
            const WorkPath& path = table.paths[static_cast<std::size_t>(i)];
            if (!HasBox(path)) continue;
            const int64_t x0 = CellOf(path.minX, cell_), x1 = CellOf(path.maxX, cell_);
            const int64_t y0 = CellOf(path.minY, cell_), y1 = CellOf(path.maxY, cell_);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kLargeCells) {
                large_.push_back(i);
                continue;
            }
            for (int64_t cx = x0; cx <= x1; ++cx)
                for (int64_t cy = y0; cy <= y1; ++cy) cells_[CellKey(cx, cy)].push_back(i);
        }
    }

    // The partners B > a of path a, ascending.
    const std::vector<int32_t>& After(int32_t a) {
        found_.clear();
        const WorkPath& path = table_.paths[static_cast<std::size_t>(a)];
        if (!HasBox(path)) return found_;
        auto consider = [&](int32_t b) {
            if (b <= a || seen_[static_cast<std::size_t>(b)] == a) return;
            seen_[static_cast<std::size_t>(b)] = a;
            if (BoxesMeet(path, table_.paths[static_cast<std::size_t>(b)], snap_)) found_.push_back(b);
        };
        const double reach = std::max(snap_, 0.0);
        const int64_t x0 = CellOf(path.minX - reach, cell_) - 1, x1 = CellOf(path.maxX + reach, cell_) + 1;
        const int64_t y0 = CellOf(path.minY - reach, cell_) - 1, y1 = CellOf(path.maxY + reach, cell_) + 1;
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kLargeCells) {
            for (int32_t b = a + 1; b < static_cast<int32_t>(table_.paths.size()); ++b) consider(b);
        } else {
            for (int64_t cx = x0; cx <= x1; ++cx) {
                for (int64_t cy = y0; cy <= y1; ++cy) {
                    const auto it = cells_.find(CellKey(cx, cy));
                    if (it == cells_.end()) continue;
                    for (int32_t b : it->second) consider(b);
                }
            }
            for (int32_t b : large_) consider(b);
        }
        std::sort(found_.begin(), found_.end());
        return found_;
    }

private:
    static constexpr int64_t kLargeCells = 64;
    static bool HasBox(const WorkPath& path) { return path.count > 0; }

    const FinderTable& table_;
    double snap_;
    double cell_ = 1.0;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> large_;
    std::vector<int32_t> seen_;
    std::vector<int32_t> found_;
};

Color Process(float cyan, float magenta, float yellow, float black) {
    Color color{};
    color.kind = kProcessColor;
    color.cmyk = {cyan, magenta, yellow, black};
    return color;
}

}  // namespace

// ---- node finder ----------------------------------------------------------------------

void FinderTable::AddPath(const std::vector<PathSegment>& segments) {
    WorkPath path;
    path.header = paths.empty() ? 0 : paths.back().header + 1 + paths.back().count;
    path.first = static_cast<int32_t>(points.size());
    path.count = static_cast<int32_t>(segments.size());
    for (const PathSegment& segment : segments) {
        WorkPoint point;
        point.in = segment.in;
        point.anchor = segment.anchor;
        point.out = segment.out;
        points.push_back(point);
        path.minX = std::min(path.minX, segment.anchor.x);
        path.minY = std::min(path.minY, segment.anchor.y);
        path.maxX = std::max(path.maxX, segment.anchor.x);
        path.maxY = std::max(path.maxY, segment.anchor.y);
    }
    paths.push_back(path);
}

bool BoxesMeet(const WorkPath& a, const WorkPath& b, double snap) {
    return b.maxY >= a.minY - snap && b.maxX >= a.minX - snap && a.maxY >= b.minY - snap && a.maxX >= b.minX - snap;
}

int32_t FindNodesIn(FinderTable& table, double snap, std::vector<FitNode>& nodes) {
    nodes.clear();
    const double cell = std::max(snap, kSmallestCell);
    PointGrid nodeGrid(cell);
    // A junction point joins the first node within snap or makes a new one.
    auto join = [&](WorkPoint& point, int32_t header, int32_t position) -> bool {
        const int32_t found = nodeGrid.SmallestWithin(point.anchor.x, point.anchor.y, snap, -1, [&](int32_t n) {
            const FitNode& node = nodes[static_cast<std::size_t>(n)];
            return Coincide(point.anchor, node.x, node.y, snap);
        });
        if (found < 0) {
            if (static_cast<int32_t>(nodes.size()) >= kNodeCapacity) return false;
            FitNode node;
            node.memberCount = 1;
            node.memberPaths[0] = header;
            node.memberPoints[0] = position;
            node.x = point.anchor.x;
            node.y = point.anchor.y;
            point.node = static_cast<int32_t>(nodes.size());
            nodeGrid.Add(point.node, node.x, node.y);
            nodes.push_back(node);
            return true;
        }
        FitNode& node = nodes[static_cast<std::size_t>(found)];
        // The joining point weighs n, the node's previous position 1.
        const double n = node.memberCount;
        node.x = RoundToFloat((n * point.anchor.x + node.x) / (n + 1));
        node.y = RoundToFloat((n * point.anchor.y + node.y) / (n + 1));
        nodeGrid.Move(found, node.x, node.y);
        MoveWorkPoint(point, node.x, node.y);
        point.node = found;
        const auto members = node.memberPoints.begin() + node.memberCount;
        // A node holds ten members; an eleventh point moves it unrecorded.
        if (std::find(node.memberPoints.begin(), members, position) == members && node.memberCount < kNodeMemberCapacity) {
            node.memberPaths[static_cast<std::size_t>(node.memberCount)] = header;
            node.memberPoints[static_cast<std::size_t>(node.memberCount)] = position;
            ++node.memberCount;
        }
        return true;
    };

    PathPairs pairs(table, snap);
    const int32_t pathCount = static_cast<int32_t>(table.paths.size());
    for (int32_t a = 0; a + 1 < pathCount; ++a) {
        for (int32_t b : pairs.After(a)) {
            const WorkPath& pathA = table.paths[static_cast<std::size_t>(a)];
            const WorkPath& pathB = table.paths[static_cast<std::size_t>(b)];
            for (int32_t i = 0; i < pathA.count; ++i) table.points[static_cast<std::size_t>(pathA.first + i)].partner = kNone;
            for (int32_t j = 0; j < pathB.count; ++j) table.points[static_cast<std::size_t>(pathB.first + j)].partner = kNone;
            if (!PairPoints(table, pathA, pathB, snap, cell)) continue;
            // Junction points: paired, with a neighbour along the path (taken
            // cyclically, also on open paths) that is not; B's first, then A's.
            for (const WorkPath* path : {&pathB, &pathA}) {
                WorkPoint* points = table.points.data() + path->first;
                for (int32_t k = 0; k < path->count; ++k) {
                    if (points[k].partner == kNone) continue;
                    const int32_t previous = k == 0 ? path->count - 1 : k - 1;
                    const int32_t next = k == path->count - 1 ? 0 : k + 1;
                    if (points[previous].partner != kNone && points[next].partner != kNone) continue;
                    if (!join(points[k], path->header, path->header + 1 + k)) return kTooManyNodes;
                }
            }
        }
    }
    return static_cast<int32_t>(nodes.size());
}

ErrorCode CollectSelectedPathsWithLayers(std::vector<SelectedPath>& paths) {
    paths.clear();
    artkit::ArtSetGuard selection;
    int32_t count = 0;
    if (ErrorCode error = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPathsGroupsCompounds, &count, 0))
        return error;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode error = sArtSet->IndexArtSet(selection.set, i, &art)) return error;
        int16_t type = kUnknownArt;
        if (ErrorCode error = sArt->GetArtType(art, &type)) return error;
        if (type != kPathArt) continue;
        char title[256];
        if (ErrorCode error = artkit::GetLayerTitleOfArt(art, title, static_cast<int32_t>(sizeof title))) return error;
        paths.push_back({art, title});
    }
    return kNoErr;
}

ErrorCode ReadAllSegments(ArtHandle path, std::vector<PathSegment>& segments) {
    segments.clear();
    int16_t count = 0;
    if (ErrorCode error = sPath->GetPathSegmentCount(path, &count)) return error;
    if (count <= 0) return kNoErr;
    segments.resize(static_cast<std::size_t>(count));
    return sPath->GetPathSegments(path, 0, count, segments.data());
}

bool TitleStartsWith(const std::string& title, const char* prefix) {
    return title.compare(0, std::strlen(prefix), prefix) == 0;
}

FinderResult FindNodes(std::vector<FitNode>& nodes, double snap) {
    nodes.clear();
    std::vector<SelectedPath> paths;
    if (ErrorCode error = CollectSelectedPathsWithLayers(paths)) return {error, 0};
    FinderTable table;
    std::vector<PathSegment> segments;
    for (const SelectedPath& selected : paths) {
        // Marks are never input.
        if (TitleStartsWith(selected.layerTitle, artkit::kMarkerLayerPrefix)) continue;
        if (ErrorCode error = ReadAllSegments(selected.path, segments)) return {error, 0};
        table.AddPath(segments);
    }
    return {kNoErr, FindNodesIn(table, snap, nodes)};
}

// ---- vectors ---------------------------------------------------------------------------

std::optional<double> PairDistance(const FitNode& reference, const FitNode& active, double maxLength) {
    const double dx = static_cast<double>(reference.x) - active.x;
    const double dy = static_cast<double>(reference.y) - active.y;
    if (!(std::abs(dx) <= maxLength && std::abs(dy) <= maxLength)) return std::nullopt;
    const double d = ComputeDistance(reference.x, reference.y, active.x, active.y);
    if (!(d <= maxLength) || !(d < 2147483647.0)) return std::nullopt;
    return d;
}

std::vector<FitVector> PairNodes(std::vector<FitNode>& references, std::vector<FitNode>& actives, double maxLength) {
    for (FitNode& node : references) node.partner = -1;
    for (FitNode& node : actives) node.partner = -1;
    std::vector<FitVector> vectors;
    if (references.empty() || actives.empty() || !(maxLength >= 0)) return vectors;

    // Every pair within L, by distance, then reference, then active index:
    // taking each pair whose nodes are both still free gives, round by round,
    // the pair of smallest distance that the first scan finds.
    struct Candidate {
        double distance;
        int32_t reference;
        int32_t active;
    };
    const double cell = std::max(maxLength, kSmallestCell);
    PointGrid grid(cell);
    for (std::size_t j = 0; j < actives.size(); ++j) grid.Add(static_cast<int32_t>(j), actives[j].x, actives[j].y);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const FitNode& reference = references[i];
        (void)grid.SmallestWithin(reference.x, reference.y, maxLength, -1, [&](int32_t j) {
            if (auto d = PairDistance(reference, actives[static_cast<std::size_t>(j)], maxLength))
                candidates.push_back({*d, static_cast<int32_t>(i), j});
            return false;  // visit them all
        });
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) {
        return std::tie(l.distance, l.reference, l.active) < std::tie(r.distance, r.reference, r.active);
    });
    const std::size_t rounds = std::min(references.size(), actives.size());
    for (const Candidate& c : candidates) {
        if (vectors.size() == rounds) break;
        FitNode& reference = references[static_cast<std::size_t>(c.reference)];
        FitNode& active = actives[static_cast<std::size_t>(c.active)];
        if (reference.partner != -1 || active.partner != -1) continue;
        reference.partner = c.active;
        active.partner = c.reference;
        FitVector vector;
        vector.x = RoundToFloat((static_cast<double>(reference.x) + active.x) / 2);
        vector.y = RoundToFloat((static_cast<double>(reference.y) + active.y) / 2);
        vector.direction = RoundToFloat(ComputeDirectionAngle(active.x, active.y, reference.x, reference.y));
        vector.length = static_cast<float>(c.distance);
        vector.dx = RoundToFloat(static_cast<double>(reference.x) - active.x);
        vector.dy = RoundToFloat(static_cast<double>(reference.y) - active.y);
        vectors.push_back(vector);
    }
    return vectors;
}

// ---- displacement -------------------------------------------------------------------------

VectorIndex::VectorIndex(const std::vector<FitVector>& vectors) : vectors_(vectors) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t finite = 0;
    for (const FitVector& v : vectors) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        if (finite++ == 0) {
            minX = maxX = v.x;
            minY = maxY = v.y;
        }
        minX = std::min<double>(minX, v.x);
        maxX = std::max<double>(maxX, v.x);
        minY = std::min<double>(minY, v.y);
        maxY = std::max<double>(maxY, v.y);
    }
    originX_ = minX;
    originY_ = minY;
    if (finite == 0) {
        cellStart_.assign(2, 0);
        return;
    }
    // About two vectors per cell.
    const double area = std::max(maxX - minX, kSmallestCell) * std::max(maxY - minY, kSmallestCell);
    cell_ = std::max(std::sqrt(2.0 * area / finite), kSmallestCell);
    columns_ = static_cast<int64_t>((maxX - minX) / cell_) + 1;
    rows_ = static_cast<int64_t>((maxY - minY) / cell_) + 1;
    while (columns_ * rows_ > 4 * static_cast<int64_t>(finite) + 16) {
        cell_ *= 2;
        columns_ = static_cast<int64_t>((maxX - minX) / cell_) + 1;
        rows_ = static_cast<int64_t>((maxY - minY) / cell_) + 1;
    }
    auto cellOf = [&](const FitVector& v) {
        const int64_t cx = std::clamp<int64_t>(static_cast<int64_t>((v.x - originX_) / cell_), 0, columns_ - 1);
        const int64_t cy = std::clamp<int64_t>(static_cast<int64_t>((v.y - originY_) / cell_), 0, rows_ - 1);
        return cy * columns_ + cx;
    };
    cellStart_.assign(static_cast<std::size_t>(columns_ * rows_ + 1), 0);
    for (const FitVector& v : vectors)
        if (std::isfinite(v.x) && std::isfinite(v.y)) ++cellStart_[static_cast<std::size_t>(cellOf(v) + 1)];
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    order_.resize(static_cast<std::size_t>(finite));
    std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < vectors.size(); ++i)
        if (std::isfinite(vectors[i].x) && std::isfinite(vectors[i].y))
            order_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf(vectors[i]))]++)] = static_cast<int32_t>(i);
}

void VectorIndex::Nearest(FloatPoint point, int k, double actionRadius, std::vector<FitSlot>& slots) const {
    slots.clear();
    if (k <= 0 || order_.empty()) return;
    // The plain choice takes, k times, the nearest unused vector closer than
    // the action radius and than 1e12, the earlier one on a tie: the first k
    // by (distance, index). Cells are visited in rings around the point's
    // cell until no farther ring can hold a closer vector.
    const double limit = std::min(actionRadius, 1e12);
    auto better = [](const FitSlot& l, const FitSlot& r) {
        return l.distance < r.distance || (l.distance == r.distance && l.vector < r.vector);
    };
    auto consider = [&](int32_t index) {
        const FitVector& v = vectors_[static_cast<std::size_t>(index)];
        const double d = ComputeDistance(point.x, point.y, v.x, v.y);
        if (!(d < limit)) return;
        const FitSlot slot{&v, d, 0.0};
        if (static_cast<int>(slots.size()) == k && !better(slot, slots.back())) return;
        slots.insert(std::upper_bound(slots.begin(), slots.end(), slot, better), slot);
        if (static_cast<int>(slots.size()) > k) slots.pop_back();
    };
    const double fx = std::floor((static_cast<double>(point.x) - originX_) / cell_);
    const double fy = std::floor((static_cast<double>(point.y) - originY_) / cell_);
    if (!std::isfinite(fx) || !std::isfinite(fy)) {
        for (int32_t index : order_) consider(index);
        return;
    }
    const double bound = static_cast<double>(kCellLimit);
    const int64_t px = static_cast<int64_t>(std::clamp(fx, -bound, bound));
    const int64_t py = static_cast<int64_t>(std::clamp(fy, -bound, bound));
    auto gap = [](int64_t p, int64_t last) { return p < 0 ? -p : (p > last ? p - last : int64_t{0}); };
    const int64_t first = std::max(gap(px, columns_ - 1), gap(py, rows_ - 1));
    const int64_t last = std::max({std::abs(px), std::abs(px - (columns_ - 1)), std::abs(py), std::abs(py - (rows_ - 1))});
    auto visit = [&](int64_t cx, int64_t cy) {
        if (cx < 0 || cy < 0 || cx >= columns_ || cy >= rows_) return;
        const std::size_t cell = static_cast<std::size_t>(cy * columns_ + cx);
        for (int32_t c = cellStart_[cell]; c < cellStart_[cell + 1]; ++c) consider(order_[static_cast<std::size_t>(c)]);
    };
    for (int64_t ring = first; ring <= last; ++ring) {
        // Vectors of this ring and beyond lie at least (ring - 2) cells away
        // (one cell for the cell sizes, one against rounding of cell indexes).
        const double nearest = static_cast<double>(std::max<int64_t>(ring - 2, 0)) * cell_ * (1 - 1e-9);
        if (nearest >= limit) break;
        if (static_cast<int>(slots.size()) == k && slots.back().distance < nearest) break;
        if (ring == 0) {
            visit(px, py);
            continue;
        }
        for (int64_t cx = std::max(px - ring, int64_t{0}); cx <= std::min(px + ring, columns_ - 1); ++cx) {
            visit(cx, py - ring);
            visit(cx, py + ring);
        }
        for (int64_t cy = std::max(py - ring + 1, int64_t{0}); cy <= std::min(py + ring - 1, rows_ - 1); ++cy) {
            visit(px - ring, cy);
            visit(px + ring, cy);
        }
    }
}

void DisplaceByVectors(std::vector<FitSlot>& slots, double angleRange, bool damping, FloatPoint& point) {
    if (slots.empty()) return;
    // On a vector's midpoint (the nearest, at distance 0) the point moves by that vector alone.
    if (slots.front().distance == 0.0) {
        point.x = RoundToFloat(point.x + static_cast<double>(slots.front().vector->dx));
        point.y = RoundToFloat(point.y + static_cast<double>(slots.front().vector->dy));
        return;
    }
    for (FitSlot& slot : slots) slot.weight = 1.0 / (slot.distance * slot.distance);
    if (damping) {
        auto doubled = [&](const FitVector& v) {
            double theta = 2 * (ComputeDirectionAngle(point.x, point.y, v.x, v.y) * 180.0 / 3.1415926535);
            if (theta < 0) theta += 360;
            return theta;
        };
        for (std::size_t s = slots.size(); s-- > 1;) {
            const double thetaS = doubled(*slots[s].vector);
            for (std::size_t t = 0; t < s; ++t) {
                double delta = std::abs(thetaS - doubled(*slots[t].vector));
                if (delta > 180) delta -= 360;
                delta = std::abs(delta);
                if (2 * delta <= angleRange) {
                    if (4 * delta <= angleRange)
                        slots[s].weight = 0;
                    else
                        slots[s].weight *= (4 * delta - angleRange) / angleRange;
                }
            }
        }
    }
    double sum = 0;
    for (const FitSlot& slot : slots) sum += slot.weight;
    double moveX = 0, moveY = 0;
    for (const FitSlot& slot : slots) {
        const double weight = slot.weight / sum;
        moveX += weight * slot.vector->dx;
        moveY += weight * slot.vector->dy;
    }
    point.x = RoundToFloat(point.x + moveX);
    point.y = RoundToFloat(point.y + moveY);
}

void ComputeFitDisplacement(const VectorIndex& index, int k, double actionRadius, std::vector<FitSlot>& scratch,
                            double angleRange, bool damping, FloatPoint& point) {
    index.Nearest(point, std::min(k, kMaxVectorsPerPoint), actionRadius, scratch);
    DisplaceByVectors(scratch, angleRange, damping, point);
}

// ---- marks ---------------------------------------------------------------------------------

ErrorCode DrawFitMark(float x1, float y1, float x2, float y2, double radius, int16_t mode) {
    const char* title = mode == kReferenceNodeMark ? kReferenceMarkLayer
                        : mode == kActiveNodeMark  ? kActiveMarkLayer
                                                   : kVectorMarkLayer;
    LayerHandle layer = nullptr;
    if (ErrorCode error = artkit::EnsureMarkerLayer(title, &layer)) return error;
    PathStyle style{};
    if (ErrorCode error = sPathStyle->GetDefaultPathStyle(&style)) return error;
    style.stroke.dash.length = 0;

    if (mode == kVectorMark) {
        ArtHandle line = nullptr;
        if (ErrorCode error = artkit::NewMarkerArt(layer, kPathArt, &line)) return error;
        style.fillPaint = 0;
        style.strokePaint = 1;
        style.stroke.color = Process(0, 0, 0, 1);
        style.stroke.width = 0.2f;
        if (ErrorCode error = sPathStyle->SetPathStyle(line, &style)) return error;
        const PathSegment ends[2] = {{{x1, y1}, {x1, y1}, {x1, y1}, 1}, {{x2, y2}, {x2, y2}, {x2, y2}, 1}};
        return sPath->SetPathSegments(line, 0, 2, ends);
    }

    const bool reference = mode == kReferenceNodeMark;
    ArtHandle group = nullptr;
    if (ErrorCode error = artkit::NewMarkerArt(layer, kGroupArt, &group)) return error;
    style.fillPaint = 1;
    style.fill.color = reference ? Process(0.4f, 0.1f, 0, 0) : Process(0, 0.4f, 0.1f, 0);
    style.strokePaint = 1;
    style.stroke.color = reference ? Process(1, 0.25f, 0, 0) : Process(0, 1, 0.25f, 0);
    style.stroke.width = static_cast<float>(radius / 5);
    for (const double circle : {radius, radius / 5}) {
        ArtHandle path = nullptr;
        if (ErrorCode error = sArt->NewArt(kPathArt, kPlaceInsideOnTop, group, &path)) return error;
        if (ErrorCode error = sPathStyle->SetPathStyle(path, &style)) return error;
        if (ErrorCode error = artkit::MakeCirclePath(*sPath, path, x1, y1, circle)) return error;
        style.fillPaint = 0;  // the inner circle has no fill
    }
    return sBlendStyle->SetOpacity(group, 0.5f);
}

}  // namespace obrenza
