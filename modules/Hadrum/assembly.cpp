#include "assembly.hpp"

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/spatial_index.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace hadrum {
namespace {

// ---- finding ends by position ------------------------------------------------

FloatPoint PointOf(std::span<const Edge> edges, int32_t point) {
    const Edge& e = edges[static_cast<std::size_t>(PathOfPoint(point))];
    return (point % 2 == 0) ? e.from : e.to;
}

// ---- rings ---------------------------------------------------------------------

// A path left after joining, as the centre count sees it.
struct Ring {
    std::span<const PathSegment> points;
    bool closed = false;       // its last point repeats its first
    bool axisParallel = false; // every piece is horizontal or vertical
    float left = 0, bottom = 0, right = 0, top = 0;
};

Ring RingOf(std::span<const PathSegment> points) {
    Ring r;
    r.points = points;
    if (points.empty()) return r;
    const FloatPoint first = points.front().anchor, last = points.back().anchor;
    r.closed = points.size() >= 2 && first.x == last.x && first.y == last.y;
    r.axisParallel = true;
    r.left = r.right = first.x;
    r.bottom = r.top = first.y;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const FloatPoint p = points[k].anchor;
        r.left = std::min(r.left, p.x);
        r.right = std::max(r.right, p.x);
        r.bottom = std::min(r.bottom, p.y);
        r.top = std::max(r.top, p.y);
        if (k > 0) {
            const FloatPoint q = points[k - 1].anchor;
            if (p.x != q.x && p.y != q.y) r.axisParallel = false;
        }
    }
    return r;
}

// Points nearer than this to an axis-parallel ring's boundary get the angle sum itself.
constexpr double kBoundaryMargin = 1e-3;

// The winding number of a closed axis-parallel ring around a point, by
// counting the crossings of the ray to the right; false when the point lies
// within the margin of the ring's boundary.
bool CrossingWinding(const Ring& ring, double x, double y, int32_t& winding) {
    winding = 0;
    for (std::size_t k = 1; k < ring.points.size(); ++k) {
        const FloatPoint p = ring.points[k - 1].anchor, q = ring.points[k].anchor;
        const double lowX = std::min(p.x, q.x), highX = std::max(p.x, q.x);
        const double lowY = std::min(p.y, q.y), highY = std::max(p.y, q.y);
        if (x >= lowX - kBoundaryMargin && x <= highX + kBoundaryMargin && y >= lowY - kBoundaryMargin &&
            y <= highY + kBoundaryMargin)
            return false;  // on or next to this piece
        if (p.x == q.x && p.x > x && (p.y <= y) != (q.y <= y)) winding += q.y > p.y ? 1 : -1;
    }
    return true;
}

int32_t InsideRing(const Ring& ring, float x, float y) {
    if (ring.closed) {
        // Away from the box the angle sum is 0 (no turn around the point).
        if (x < ring.left - kBoundaryMargin || x > ring.right + kBoundaryMargin || y < ring.bottom - kBoundaryMargin ||
            y > ring.top + kBoundaryMargin)
            return 0;
        int32_t winding = 0;
        if (ring.axisParallel && CrossingWinding(ring, x, y, winding)) return winding != 0 ? 1 : 0;
    }
    return PointInRingSkipVertexCoarse(ring.points, x, y);
}

// The object centres in square cells about as many as the centres, for the
// rings to find the centres inside their boxes.
StaticPointGrid CentreGrid(std::span<const ObjectRecord> objects) {
    std::vector<StaticPointGrid::Point> centres(objects.size());
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const ObjectRecord& o = objects[k];
        centres[k] = {static_cast<int32_t>(k), o.centreX, o.centreY};
        minX = k == 0 ? o.centreX : std::min<double>(minX, o.centreX);
        maxX = k == 0 ? o.centreX : std::max<double>(maxX, o.centreX);
        minY = k == 0 ? o.centreY : std::min<double>(minY, o.centreY);
        maxY = k == 0 ? o.centreY : std::max<double>(maxY, o.centreY);
    }
    const double span = std::max({maxX - minX, maxY - minY, 1e-3});
    return StaticPointGrid(span / std::max(std::sqrt(static_cast<double>(objects.size())), 1.0), centres);
}

// A closed axis-parallel ring prepared for many points: the same answers
// as InsideRing at a cost per point that does not grow with the ring.
//
// CrossingWinding asks two things of every piece: whether the point lies in
// the piece's box grown by the margin, and whether a vertical piece right of
// the point spans its height. The first is asked of the pieces listed in
// the point's cell of a grid over the ring's box (each piece is listed in
// every cell its grown box reaches, and cells are found by a rounding that
// keeps order, so no piece that would answer yes is left out). The
// second is a sum over the vertical pieces in the band between the two
// anchor heights around the point, kept ordered by x with sums from the
// right: a vertical piece spans the point's height exactly when it spans
// that band.
class RingLocator {
public:
    // Whether the ring is worth preparing and can be: closed, axis-parallel,
    // finite, of at least kMinPoints anchors.
    static constexpr std::size_t kMinPoints = 64;
    static bool Suits(const Ring& ring, std::size_t minPoints = kMinPoints) {
        if (!ring.closed || !ring.axisParallel || ring.points.size() < std::max<std::size_t>(minPoints, 3)) return false;
        return std::isfinite(ring.left) && std::isfinite(ring.right) && std::isfinite(ring.bottom) &&
               std::isfinite(ring.top);
    }

    explicit RingLocator(const Ring& ring) : ring_(ring) {
        const std::span<const PathSegment> points = ring.points;
        const std::size_t pieces = points.size() - 1;

        // The grid: square cells as wide as the pieces are long on average,
        // only the cells that pieces reach kept, ordered by cell.
        originX_ = static_cast<double>(ring.left) - kBoundaryMargin;
        originY_ = static_cast<double>(ring.bottom) - kBoundaryMargin;
        double extent = 0;
        for (std::size_t k = 1; k <= pieces; ++k) {
            const FloatPoint p = points[k - 1].anchor, q = points[k].anchor;
            extent += std::max(std::fabs(static_cast<double>(q.x) - p.x), std::fabs(static_cast<double>(q.y) - p.y));
        }
        cell_ = std::max(extent / static_cast<double>(pieces), 1e-3);
        // Pieces reaching more than this many cells are tested for every point.
        constexpr int64_t kMaxCells = 16;
        for (std::size_t k = 1; k <= pieces; ++k) {
            const FloatPoint p = points[k - 1].anchor, q = points[k].anchor;
            const double lowX = std::min(p.x, q.x), highX = std::max(p.x, q.x);
            const double lowY = std::min(p.y, q.y), highY = std::max(p.y, q.y);
            const int64_t x0 = Index(lowX - kBoundaryMargin, originX_), x1 = Index(highX + kBoundaryMargin, originX_);
            const int64_t y0 = Index(lowY - kBoundaryMargin, originY_), y1 = Index(highY + kBoundaryMargin, originY_);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
                loose_.push_back(static_cast<uint32_t>(k));
                continue;
            }
            for (int64_t iy = y0; iy <= y1; ++iy)
                for (int64_t ix = x0; ix <= x1; ++ix) cells_.push_back({Key(ix, iy), static_cast<uint32_t>(k)});
        }
        std::sort(cells_.begin(), cells_.end(),
                  [](const Listed& u, const Listed& v) { return u.key < v.key || (u.key == v.key && u.piece < v.piece); });

        // The bands between consecutive anchor heights, and in each the
        // vertical pieces that span it.
        for (const PathSegment& s : points) heights_.push_back(s.anchor.y);
        std::sort(heights_.begin(), heights_.end());
        heights_.erase(std::unique(heights_.begin(), heights_.end()), heights_.end());
        const auto band = [&](float y) {
            return static_cast<std::size_t>(std::lower_bound(heights_.begin(), heights_.end(), y) - heights_.begin());
        };
        std::vector<uint32_t> bandCounts(heights_.size() + 1, 0);
        std::size_t spanned = 0;
        for (std::size_t k = 1; k <= pieces; ++k) {
            const FloatPoint p = points[k - 1].anchor, q = points[k].anchor;
            if (p.x != q.x || p.y == q.y) continue;
            const std::size_t from = band(std::min(p.y, q.y)), to = band(std::max(p.y, q.y));
            spanned += to - from;
            if (spanned > 8 * pieces) {
                // Long vertical pieces over many bands: the plain count.
                heights_.clear();
                return;
            }
            for (std::size_t b = from; b < to; ++b) ++bandCounts[b + 1];
        }
        for (std::size_t b = 1; b < bandCounts.size(); ++b) bandCounts[b] += bandCounts[b - 1];
        bandStart_ = bandCounts;
        crossings_.resize(bandStart_.back());
        for (std::size_t k = 1; k <= pieces; ++k) {
            const FloatPoint p = points[k - 1].anchor, q = points[k].anchor;
            if (p.x != q.x || p.y == q.y) continue;
            const std::size_t from = band(std::min(p.y, q.y)), to = band(std::max(p.y, q.y));
            for (std::size_t b = from; b < to; ++b) crossings_[bandCounts[b]++] = {p.x, q.y > p.y ? 1 : -1};
        }
        for (std::size_t b = 0; b + 1 < bandStart_.size(); ++b) {
            const auto first = crossings_.begin() + bandStart_[b], last = crossings_.begin() + bandStart_[b + 1];
            std::sort(first, last, [](const Crossing& u, const Crossing& v) { return u.x < v.x; });
            // Sums from the right.
            int32_t sum = 0;
            for (auto it = last; it != first;) {
                --it;
                sum += it->sign;
                it->sign = sum;
            }
        }
        prepared_ = true;
    }

    int32_t Inside(float x, float y) const {
        if (!prepared_ || !std::isfinite(x) || !std::isfinite(y)) return InsideRing(ring_, x, y);
        const Ring& ring = ring_;
        if (x < ring.left - kBoundaryMargin || x > ring.right + kBoundaryMargin || y < ring.bottom - kBoundaryMargin ||
            y > ring.top + kBoundaryMargin)
            return 0;
        if (NearPiece(x, y)) return PointInRingSkipVertexCoarse(ring.points, x, y);
        return Winding(x, y) != 0 ? 1 : 0;
    }

private:
    struct Crossing {
        float x;
        int32_t sign;  // after preparing: the sum of the signs from here to the band's right end
    };

    struct Listed {
        uint64_t key;
        uint32_t piece;
    };

    // The cell of a coordinate: a rounding that keeps order, clamped.
    int64_t Index(double v, double origin) const {
        const double c = std::floor((v - origin) / cell_);
        if (!(c > 0)) return 0;
        return c >= 2e9 ? int64_t{2'000'000'000} : static_cast<int64_t>(c);
    }
    static uint64_t Key(int64_t ix, int64_t iy) { return (static_cast<uint64_t>(ix) << 32) | static_cast<uint64_t>(iy); }

    // CrossingWinding's test of the point against the piece ending at anchor k.
    bool NearOne(uint32_t k, double x, double y) const {
        const FloatPoint p = ring_.points[k - 1].anchor, q = ring_.points[k].anchor;
        const double lowX = std::min(p.x, q.x), highX = std::max(p.x, q.x);
        const double lowY = std::min(p.y, q.y), highY = std::max(p.y, q.y);
        return x >= lowX - kBoundaryMargin && x <= highX + kBoundaryMargin && y >= lowY - kBoundaryMargin &&
               y <= highY + kBoundaryMargin;
    }

    bool NearPiece(double x, double y) const {
        const uint64_t key = Key(Index(x, originX_), Index(y, originY_));
        auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                   [](const Listed& u, uint64_t k) { return u.key < k; });
        for (; it != cells_.end() && it->key == key; ++it)
            if (NearOne(it->piece, x, y)) return true;
        for (uint32_t k : loose_)
            if (NearOne(k, x, y)) return true;
        return false;
    }

    int32_t Winding(double x, double y) const {
        if (heights_.empty()) {
            int32_t winding = 0;
            for (std::size_t k = 1; k < ring_.points.size(); ++k) {
                const FloatPoint p = ring_.points[k - 1].anchor, q = ring_.points[k].anchor;
                if (p.x == q.x && p.x > x && (p.y <= y) != (q.y <= y)) winding += q.y > p.y ? 1 : -1;
            }
            return winding;
        }
        // The band from the highest anchor height at or below y to the next.
        const auto above = std::upper_bound(heights_.begin(), heights_.end(), y);
        if (above == heights_.begin() || above == heights_.end()) return 0;
        const auto b = static_cast<std::size_t>(above - heights_.begin()) - 1;
        const auto first = crossings_.begin() + bandStart_[b], last = crossings_.begin() + bandStart_[b + 1];
        const auto right = std::upper_bound(first, last, x, [](double v, const Crossing& c) { return v < c.x; });
        return right == last ? 0 : right->sign;
    }

    const Ring& ring_;
    bool prepared_ = false;
    double originX_ = 0, originY_ = 0, cell_ = 1;
    std::vector<Listed> cells_;
    std::vector<uint32_t> loose_;
    std::vector<float> heights_;
    std::vector<uint32_t> bandStart_;
    std::vector<Crossing> crossings_;
};

// The point test of one ring, prepared when the ring suits.
class RingTest {
public:
    explicit RingTest(const Ring& ring, std::size_t minPoints = RingLocator::kMinPoints) : ring_(ring) {
        if (RingLocator::Suits(ring, minPoints)) locator_ = std::make_unique<RingLocator>(ring);
    }
    int32_t Inside(float x, float y) const { return locator_ ? locator_->Inside(x, y) : InsideRing(ring_, x, y); }

private:
    const Ring& ring_;
    std::unique_ptr<RingLocator> locator_;
};

int32_t CountCentres(const Ring& ring, const RingTest& test, const StaticPointGrid& grid,
                     std::span<const ObjectRecord> objects, std::vector<int32_t>& near) {
    int32_t count = 0;
    if (!ring.closed) {
        // An open path turns around almost every point: no shortcut.
        for (const ObjectRecord& o : objects) count += InsideRing(ring, o.centreX, o.centreY);
        return count;
    }
    near.clear();
    grid.CandidatesInBox(ring.left - kBoundaryMargin, ring.bottom - kBoundaryMargin, ring.right + kBoundaryMargin,
                         ring.top + kBoundaryMargin, near);
    for (int32_t k : near) {
        const ObjectRecord& o = objects[static_cast<std::size_t>(k)];
        count += test.Inside(o.centreX, o.centreY);
    }
    return count;
}

double AbsoluteArea(const Ring& ring) {
    double twice = 0;
    for (std::size_t k = 1; k < ring.points.size(); ++k) {
        const FloatPoint p = ring.points[k - 1].anchor, q = ring.points[k].anchor;
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

bool EndsMeet(FloatPoint a, FloatPoint b) {
    return std::fabs(static_cast<double>(a.x) - b.x) < kNodeTolerance &&
           std::fabs(static_cast<double>(a.y) - b.y) < kNodeTolerance;
}

bool EdgeBoxesTouch(const Edge& a, const Edge& b) {
    const auto box = [](const Edge& e) {
        return IndexBox{std::min(e.from.x, e.to.x), std::min(e.from.y, e.to.y), std::max(e.from.x, e.to.x),
                        std::max(e.from.y, e.to.y)};
    };
    return BoxesTouchWithin(box(a), box(b), kNodeTolerance);
}

NodeTable BuildNodes(std::span<const Edge> edges) {
    NodeTable table;
    const auto points = static_cast<int32_t>(edges.size() * 2);
    table.nodeOfPoint.assign(static_cast<std::size_t>(points), -1);

    std::vector<FloatPoint> positions(static_cast<std::size_t>(points));
    std::vector<StaticPointGrid::Point> ends(static_cast<std::size_t>(points));
    for (int32_t m = 0; m < points; ++m) {
        const FloatPoint p = PointOf(edges, m);
        positions[static_cast<std::size_t>(m)] = p;
        ends[static_cast<std::size_t>(m)] = {m, p.x, p.y};
    }
    const StaticPointGrid grid(2 * kNodeTolerance, ends);

    table.nodes.reserve(std::min<std::size_t>(static_cast<std::size_t>(points), kAssemblyCapacity));
    std::vector<int32_t> candidates, partners;
    for (int32_t point = 0; point < points; ++point) {
        if (table.nodeOfPoint[static_cast<std::size_t>(point)] != -1) continue;
        if (table.nodes.size() + 1 >= kAssemblyCapacity) {
            table.capacityReached = true;
            return table;
        }
        const int32_t path = PathOfPoint(point);
        const FloatPoint p = PointOf(edges, point);
        candidates.clear();
        grid.Candidates(p.x, p.y, kNodeTolerance, candidates);
        partners.clear();
        for (int32_t m : candidates) {
            if (PathOfPoint(m) <= path) continue;
            if (!EndsMeet(p, positions[static_cast<std::size_t>(m)])) continue;
            if (!EdgeBoxesTouch(edges[static_cast<std::size_t>(path)], edges[static_cast<std::size_t>(PathOfPoint(m))]))
                continue;
            partners.push_back(m);
        }
        std::sort(partners.begin(), partners.end());
        const auto number = static_cast<int32_t>(table.nodes.size());
        Node node;
        node.Add(point);
        table.nodeOfPoint[static_cast<std::size_t>(point)] = number;
        for (int32_t m : partners) {
            node.Add(m);
            table.nodeOfPoint[static_cast<std::size_t>(m)] = number;
        }
        table.nodes.push_back(node);
    }
    return table;
}

Chains JoinChains(std::span<const Edge> edges, const NodeTable& table) {
    Chains chains;
    chains.state.assign(edges.size(), EdgeState::kRead);
    chains.points.resize(edges.size());
    const auto nodeOf = [&](int32_t point) { return table.nodeOfPoint[static_cast<std::size_t>(point)]; };
    const auto passes = [&](int32_t node) {
        return node >= 0 && table.nodes[static_cast<std::size_t>(node)].PassesChain();
    };
    // The edge's points walked away from the end `from` (an edge's handles
    // lie on its anchors, so walking backwards changes nothing else).
    const auto append = [&](std::vector<PathSegment>& out, int32_t from, bool withLast) {
        const Edge& e = edges[static_cast<std::size_t>(PathOfPoint(from))];
        const FloatPoint first = (from % 2 == 0) ? e.from : e.to;
        const FloatPoint last = (from % 2 == 0) ? e.to : e.from;
        out.push_back(CornerAt(first));
        if (withLast) out.push_back(CornerAt(last));
    };

    std::vector<PathSegment> collected;
    // The chain from node `start` along its end `end`, when that edge has not
    // been walked yet.
    const auto walk = [&](int32_t start, int32_t end) {
        int32_t path = PathOfPoint(end);
        if (chains.state[static_cast<std::size_t>(path)] != EdgeState::kRead) return;
        chains.state[static_cast<std::size_t>(path)] = EdgeState::kVisited;
        int32_t from = end;
        if (!passes(nodeOf(from ^ 1))) return;  // the edge stays as it is
        collected.clear();
        for (;;) {
            const int32_t far = from ^ 1, through = nodeOf(far);
            bool last = !passes(through) || through == start;
            int32_t other = -1;
            if (!last) {
                // The other end of the node that passes the chain on; an edge
                // met again (inconsistent nodes, never from a grid) ends it.
                const Node& via = table.nodes[static_cast<std::size_t>(through)];
                other = via.ends[0] == far ? via.ends[1] : via.ends[0];
                const EdgeState next = chains.state[static_cast<std::size_t>(PathOfPoint(other))];
                last = PathOfPoint(other) == path || next == EdgeState::kMerged || next == EdgeState::kChain;
            }
            append(collected, from, last);
            if (last) {
                chains.state[static_cast<std::size_t>(path)] = EdgeState::kChain;
                chains.points[static_cast<std::size_t>(path)] = collected;
                return;
            }
            chains.state[static_cast<std::size_t>(path)] = EdgeState::kMerged;
            path = PathOfPoint(other);
            from = other;
        }
    };

    // First from the nodes that do not pass a chain on, so that every chain
    // through such a node runs from one of them to the next; then from every
    // node, which finds the rings made of passing nodes only.
    for (const bool everyNode : {false, true})
        for (std::size_t n = 0; n < table.nodes.size(); ++n) {
            const Node& node = table.nodes[n];
            if (!everyNode && node.PassesChain()) continue;
            for (int32_t k = 0; k < std::min(node.endCount, 3); ++k)
                walk(static_cast<int32_t>(n), node.ends[static_cast<std::size_t>(k)]);
        }
    return chains;
}

int32_t CentreInRing(std::span<const PathSegment> ring, float x, float y) { return InsideRing(RingOf(ring), x, y); }

std::vector<int32_t> CentresInPreparedRing(std::span<const PathSegment> ring, std::span<const FloatPoint> points) {
    const Ring r = RingOf(ring);
    const RingTest test(r, 0);
    std::vector<int32_t> inside;
    inside.reserve(points.size());
    for (const FloatPoint& p : points) inside.push_back(test.Inside(p.x, p.y));
    return inside;
}

Assembly AssembleOutlines(std::span<const Edge> edges, std::span<const ObjectRecord> objects, int32_t minPoints) {
    Assembly result;
    if (edges.size() >= kAssemblyCapacity) {
        result.capacityReached = true;
        return result;
    }
    const NodeTable table = BuildNodes(edges);
    if (table.capacityReached) {
        result.capacityReached = true;
        return result;
    }
    const Chains chains = JoinChains(edges, table);

    // The paths left, in edge order, with their centre counts.
    struct Left {
        uint32_t edge;
        std::vector<PathSegment> points;
        Ring ring;
        int32_t count = 0;
    };
    std::vector<Left> left;
    for (std::size_t p = 0; p < edges.size(); ++p) {
        if (chains.state[p] == EdgeState::kMerged) continue;
        Left l;
        l.edge = static_cast<uint32_t>(p);
        if (chains.state[p] == EdgeState::kChain)
            l.points = chains.points[p];
        else
            l.points = {CornerAt(edges[p].from), CornerAt(edges[p].to)};
        left.push_back(std::move(l));
    }
    const StaticPointGrid centres = CentreGrid(objects);
    std::vector<int32_t> near;
    std::vector<RingTest> tests;
    tests.reserve(left.size());
    std::vector<IndexBox> boxes;
    boxes.reserve(left.size());
    for (Left& l : left) {
        l.ring = RingOf(l.points);
        tests.emplace_back(l.ring);
        l.count = CountCentres(l.ring, tests.back(), centres, objects, near);
        boxes.push_back({l.ring.left, l.ring.bottom, l.ring.right, l.ring.top});
    }

    // A ring without centres goes with the ring that immediately encloses it:
    // the smallest ring around the middle of its first piece.
    // The rings whose boxes hold the middle come from an index of the boxes,
    // in the order of the rings.
    const BoxOverlapIndex ringBoxes(boxes);
    std::vector<int32_t> holding;
    std::vector<double> areas(left.size(), 0.0);  // each measured once, when first needed
    std::vector<uint8_t> areaKnown(left.size(), 0);
    std::vector<int32_t> encloser(left.size(), -1);
    for (std::size_t r = 0; r < left.size(); ++r) {
        if (left[r].count != 0 || !left[r].ring.closed) continue;
        const FloatPoint a = left[r].points[0].anchor, b = left[r].points[1].anchor;
        const auto mx = RoundToFloat((static_cast<double>(a.x) + b.x) / 2);
        const auto my = RoundToFloat((static_cast<double>(a.y) + b.y) / 2);
        double smallest = 0;
        holding.clear();
        ringBoxes.LaterOverlapping(-1, IndexBox{mx, my, mx, my}, holding);
        for (const int32_t found : holding) {
            const auto o = static_cast<std::size_t>(found);
            const Ring& ring = left[o].ring;
            if (o == r || !ring.closed || mx < ring.left || mx > ring.right || my < ring.bottom || my > ring.top) continue;
            if (tests[o].Inside(mx, my) == 0) continue;
            if (!areaKnown[o]) {
                areas[o] = AbsoluteArea(ring);
                areaKnown[o] = 1;
            }
            const double area = areas[o];
            if (encloser[r] == -1 || area < smallest) {
                encloser[r] = static_cast<int32_t>(o);
                smallest = area;
            }
        }
    }
    std::vector<int8_t> kept(left.size(), -1);  // -1 not decided yet
    for (std::size_t r = 0; r < left.size(); ++r) {
        // Follow the enclosers up to a ring with centres or to the outermost one.
        std::vector<std::size_t> trail;
        std::size_t at = r;
        while (kept[at] == -1 && left[at].count == 0 && encloser[at] != -1) {
            trail.push_back(at);
            at = static_cast<std::size_t>(encloser[at]);
        }
        if (kept[at] == -1) kept[at] = (left[at].count >= 1 && left[at].count < minPoints) ? 0 : 1;
        for (std::size_t t : trail) kept[t] = kept[at];
    }

    for (std::size_t r = 0; r < left.size(); ++r) {
        if (!kept[r]) continue;
        WorkPath path;
        path.segments = std::move(left[r].points);
        path.segments.pop_back();
        path.closed = true;
        path.slot = left[r].edge;
        result.outlines.push_back(std::move(path));
    }
    return result;
}

}  // namespace hadrum
