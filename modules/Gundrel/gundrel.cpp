#include "gundrel.hpp"

#include <artkit/path_io.hpp>
#include <artkit/selection.hpp>
#include <geometry/area_nodes.hpp>
#include <geometry/bezier.hpp>
#include <geometry/corner.hpp>
#include <geometry/geometry.hpp>
#include <geometry/spatial_index.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <unordered_map>

namespace gundrel {
namespace {

constexpr double kNodeTolerance = 0.0001;
constexpr double kMiddleTolerance = 0.00001;

bool SamePoint(const NetworkPoint& a, const NetworkPoint& b) {
    return a.in.x == b.in.x && a.in.y == b.in.y && a.anchor.x == b.anchor.x && a.anchor.y == b.anchor.y &&
           a.out.x == b.out.x && a.out.y == b.out.y;
}

FloatPoint Mean(const FloatPoint& a, const FloatPoint& b) {
    return FloatPoint{static_cast<float>((static_cast<double>(a.x) + b.x) / 2.0),
                      static_cast<float>((static_cast<double>(a.y) + b.y) / 2.0)};
}

}  // namespace

void WriteDefaults(void* block) {
    auto* p = static_cast<AreaSearchParameters*>(block);
    p->depth = 10;
    p->layerEntry = 1;
    p->maxSeconds = 10;
}

RunParameters SanitisedForRun(const AreaSearchParameters& block) {
    RunParameters p{};
    p.depth = std::clamp(block.depth, kMinDepth, kMaxDepth);
    p.maxSeconds = std::clamp<int32_t>(block.maxSeconds, kMinSeconds, kMaxSeconds);
    std::size_t n = 0;
    while (n < kLayerNameLength && block.layerName[n] != '\0') ++n;
    std::memcpy(p.layerName, block.layerName, n);
    p.layerName[n] = '\0';
    return p;
}

// ---- the network ------------------------------------------------------------

Network::Network()
    : locator_(std::make_unique<AreaNodeLocator>(std::span<const AreaNode>{}, kNodeTolerance)),
      ends_(std::make_unique<PointGrid>(16 * kNodeTolerance)) {}
Network::~Network() = default;

int32_t Network::FirstNodeAt(const FloatPoint& p) const { return locator_->FirstNear(p.x, p.y); }

int32_t Network::NearestNodeAt(const FloatPoint& p) const {
    int32_t best = -1;
    double bestDistance = 0;
    for (int32_t i = locator_->FirstNear(p.x, p.y); i >= 0; i = locator_->FirstNear(p.x, p.y, i)) {
        const NetworkNode& n = nodes_[static_cast<std::size_t>(i)];
        const double d = ComputeDistance(p.x, p.y, n.x, n.y);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int32_t Network::Attach(int32_t node, const NetworkPoint& p, ArtHandle art, int32_t edge, bool first) {
    const NodeMember member{art, edge, first};
    if (node < 0) {
        // Most nodes join two edge ends or more (a path's middle point, a
        // junction): room for two from the start.
        NetworkNode& n = nodes_.emplace_back(NetworkNode{p.anchor.x, p.anchor.y, {}});
        n.members.reserve(2);
        n.members.push_back(member);
        node = static_cast<int32_t>(nodes_.size() - 1);
    } else {
        NetworkNode& n = nodes_[static_cast<std::size_t>(node)];
        const double m = static_cast<double>(n.members.size());
        n.x = static_cast<float>((m * n.x + p.anchor.x) / (m + 1.0));
        n.y = static_cast<float>((m * n.y + p.anchor.y) / (m + 1.0));
        n.members.push_back(member);
    }
    const NetworkNode& n = nodes_[static_cast<std::size_t>(node)];
    locator_->Place(node, FloatPoint{n.x, n.y});
    return node;
}

void Network::AddEdge(ArtHandle art, std::span<const NetworkPoint> points) {
    const auto edge = static_cast<int32_t>(edges_.size());
    const NetworkPoint& first = points.front();
    const NetworkPoint& last = points.back();
    // Which node each end may join: -1 a new node, -2 the ordinary rule.
    int32_t firstJoins = -2, lastJoins = -2;
    if (!nodes_.empty() &&
        PointsCoincide(first.anchor.x, first.anchor.y, last.anchor.x, last.anchor.y, kNodeTolerance) != 0) {
        const int32_t start = NearestNodeAt(first.anchor), end = NearestNodeAt(last.anchor);
        if (start >= 0 && start == end) {
            const NetworkNode& n = nodes_[static_cast<std::size_t>(start)];
            if (ComputeDistance(last.anchor.x, last.anchor.y, n.x, n.y) >
                ComputeDistance(first.anchor.x, first.anchor.y, n.x, n.y)) {
                firstJoins = start;
                lastJoins = -1;
            } else {
                firstJoins = -1;
                lastJoins = end;
            }
        }
    }
    NetworkEdge e{static_cast<int32_t>(points_.size()), static_cast<int32_t>(points.size()), -1, -1};
    e.startNode = Attach(firstJoins == -2 ? FirstNodeAt(first.anchor) : firstJoins, first, art, edge, true);
    edges_.push_back(e);
    points_.insert(points_.end(), points.begin(), points.end());
    edges_.back().endNode = Attach(lastJoins == -2 ? FirstNodeAt(last.anchor) : lastJoins, last, art, edge, false);
}

void Network::Reserve(std::size_t paths, std::size_t points) {
    // A path of n points is stored as two edges that share its middle
    // point, a path of two points with a middle point added.
    points_.reserve(points + 2 * paths);
    edges_.reserve(2 * paths);
    middle_.reserve(paths);
}

bool Network::AddPath(ArtHandle art, std::span<const PathSegment> segments) {
    std::vector<NetworkPoint>& kept = kept_;
    kept.clear();
    for (const PathSegment& s : segments) {
        const NetworkPoint p{s.in, s.anchor, s.out};
        if (!kept.empty() && SamePoint(p, kept.back())) continue;
        kept.push_back(p);
    }
    if (kept.size() < 2) return false;
    if (!middle_.empty() && RepeatsAPath(kept)) {
        ++repeats_;
        return false;
    }
    int32_t middle = kDrawnMiddle;
    if (kept.size() == 2) {
        NetworkPoint& a = kept[0];
        NetworkPoint& b = kept[1];
        if (a.out.x == a.anchor.x && a.out.y == a.anchor.y && b.in.x == b.anchor.x && b.in.y == b.anchor.y) {
            middle = kMeanMiddle;
            const NetworkPoint mean{Mean(a.in, b.in), Mean(a.anchor, b.anchor), Mean(a.out, b.out)};
            kept.insert(kept.begin() + 1, mean);
        } else {
            // A curve: its middle at t = 0.5, each half with its own handles.
            middle = static_cast<int32_t>(splits_.size());
            splits_.push_back(DrawnHandles{a.out, b.in});
            FloatPoint p01{}, p012{}, p123{}, p23{}, s{};
            double deviation = 0, before = 0, after = 0;
            SplitBezier(a.anchor.x, a.anchor.y, a.out.x, a.out.y, b.in.x, b.in.y, b.anchor.x, b.anchor.y, 0.5, p01,
                        p012, p123, p23, s, deviation, before, after);
            a.out = p01;
            b.in = p23;
            kept.insert(kept.begin() + 1, NetworkPoint{p012, s, p123});
        }
    }
    const auto path = static_cast<int32_t>(middle_.size());
    middle_.push_back(middle);
    ends_->Insert(2 * path, kept.front().anchor.x, kept.front().anchor.y);
    ends_->Insert(2 * path + 1, kept.back().anchor.x, kept.back().anchor.y);
    const std::size_t n = kept.size(), h = n / 2 + 1;
    AddEdge(art, std::span<const NetworkPoint>(kept).subspan(0, h));
    AddEdge(art, std::span<const NetworkPoint>(kept).subspan(h - 1));
    return true;
}

// A path read before with an end near the first point is a candidate: one
// that starts there is compared forwards, one that ends there backwards.
bool Network::RepeatsAPath(std::span<const NetworkPoint> kept) {
    const FloatPoint& a = kept.front().anchor;
    candidates_.clear();
    ends_->Candidates(a.x, a.y, kNodeTolerance, candidates_);
    for (const int32_t end : candidates_)
        if (SameLine(end / 2, kept, end % 2 == 1)) return true;
    return false;
}

// Whether path k as drawn has the points of kept (reversed: from its last
// point, in and out exchanged) within the node tolerance: anchors and the
// handles between them; the outer handles of the ends shape nothing.
bool Network::SameLine(int32_t path, std::span<const NetworkPoint> kept, bool reversed) const {
    const NetworkEdge& e1 = edges_[static_cast<std::size_t>(2 * path)];
    const NetworkEdge& e2 = edges_[static_cast<std::size_t>(2 * path + 1)];
    const int32_t middle = middle_[static_cast<std::size_t>(path)];
    const std::size_t n = middle == kDrawnMiddle ? static_cast<std::size_t>(e1.count + e2.count - 1) : 2;
    if (n != kept.size()) return false;
    const auto drawn = [&](std::size_t i) {
        if (middle == kDrawnMiddle) {
            const auto c1 = static_cast<std::size_t>(e1.count);
            return i < c1 ? points_[static_cast<std::size_t>(e1.first) + i]
                          : points_[static_cast<std::size_t>(e2.first) + i - c1 + 1];
        }
        NetworkPoint p = i == 0 ? points_[static_cast<std::size_t>(e1.first)]
                                : points_[static_cast<std::size_t>(e2.first + e2.count - 1)];
        if (middle >= 0) (i == 0 ? p.out : p.in) = i == 0 ? splits_[static_cast<std::size_t>(middle)].out
                                                           : splits_[static_cast<std::size_t>(middle)].in;
        return p;
    };
    const auto near = [](const FloatPoint& a, const FloatPoint& b) {
        return PointsCoincide(a.x, a.y, b.x, b.y, kNodeTolerance) != 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const NetworkPoint p = drawn(reversed ? n - 1 - i : i);
        const FloatPoint& in = reversed ? p.out : p.in;
        const FloatPoint& out = reversed ? p.in : p.out;
        if (!near(kept[i].anchor, p.anchor)) return false;
        if (i > 0 && !near(kept[i].in, in)) return false;
        if (i + 1 < n && !near(kept[i].out, out)) return false;
    }
    return true;
}

int64_t RunTimeEstimate(int64_t junctions, int64_t nodes, int64_t pointTotal, int32_t depth) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t n = 0, points = 0;
    if (__builtin_mul_overflow(junctions, nodes, &n) || __builtin_mul_overflow(pointTotal, int64_t{1000}, &points) ||
        __builtin_add_overflow(n, points, &n))
        n = kMax;
    const double s = std::trunc(static_cast<double>(n) / 200000.0);
    const auto whole = static_cast<int64_t>(s);
    const int64_t d = depth;
    int64_t product = 0;
    if (__builtin_mul_overflow(whole, d * d * d * d, &product)) return kMax / 50000;
    return product / 50000;
}

// ---- the store ----------------------------------------------------------------

int32_t MaxCycles(int32_t depth) { return std::min<int32_t>(500000 / (2 * std::max(depth, 1)), 10000); }

// ---- measures ---------------------------------------------------------------

namespace {

struct Vec {
    double x, y;
};
Vec Minus(const FloatPoint& a, const FloatPoint& o) {
    return Vec{static_cast<double>(a.x) - o.x, static_cast<double>(a.y) - o.y};
}
double Cross(const Vec& a, const Vec& b) { return a.x * b.y - a.y * b.x; }

// The integral of p x dp along the cubic P0 P1 P2 P3 (points relative to
// an origin): three Gauss points are exact, the integrand being of degree 5.
double CubicSweep(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3) {
    if (p1.x == p0.x && p1.y == p0.y && p2.x == p3.x && p2.y == p3.y) return Cross(p0, p3);
    constexpr double kT[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
    constexpr double kW[3] = {5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double t = kT[i], u = 1 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        const Vec p{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
        const double d0 = 3 * u * u, d1 = 6 * u * t, d2 = 3 * t * t;
        const Vec d{d0 * (p1.x - p0.x) + d1 * (p2.x - p1.x) + d2 * (p3.x - p2.x),
                    d0 * (p1.y - p0.y) + d1 * (p2.y - p1.y) + d2 * (p3.y - p2.y)};
        sum += kW[i] * Cross(p, d);
    }
    return sum;
}

// The outline without its middle points: each inner point against its
// neighbours as built, then the first and the last point against theirs. The
// mean is taken as a stored coordinate (rounded to float), so that a middle
// made as the mean of its neighbours is found also where floats are coarser
// than the tolerance (from 256 points on). Corners are marked anew.
std::vector<PathSegment> WithoutMiddles(const std::vector<PathSegment>& list) {
    const auto middle = [](const PathSegment& p, const PathSegment& a, const PathSegment& b) {
        const FloatPoint m = Mean(a.anchor, b.anchor);
        return PointsCoincide(p.anchor.x, p.anchor.y, m.x, m.y, kMiddleTolerance) != 0;
    };
    std::vector<PathSegment> kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (i == 0 || i + 1 == list.size() || !middle(list[i], list[i - 1], list[i + 1])) kept.push_back(list[i]);
    if (kept.size() >= 3 && middle(kept.front(), kept.back(), kept[1])) kept.erase(kept.begin());
    if (kept.size() >= 3 && middle(kept.back(), kept[kept.size() - 2], kept.front())) kept.pop_back();
    for (PathSegment& s : kept) s.corner = SegmentCornerFlag(s);
    return kept;
}

}  // namespace

std::vector<PathSegment> AreaOutline(const Network& network, const std::vector<int32_t>& cycle,
                                     std::vector<ArtHandle>* usedArt) {
    const std::vector<NetworkNode>& nodes = network.nodes();
    const std::vector<NetworkPoint>& points = network.points();
    std::vector<PathSegment> list;
    const std::size_t L = cycle.size();
    if (L < 2) return list;
    PathSegment closing{};
    FloatPoint keptIn{};
    // The edge from each node to the next, and where each node's point is
    // in the list (the first node's point closes the list).
    std::vector<int32_t> pairEdge(L);
    std::vector<std::size_t> nodeAt(L);
    for (std::size_t i = 1; i <= L; ++i) {
        const NetworkNode& A = nodes[static_cast<std::size_t>(cycle[i - 1])];
        const int32_t b = cycle[i % L];
        const NodeMember* a = nullptr;
        for (const NodeMember& m : A.members)
            if (network.FarNode(m) == b) {
                a = &m;
                break;
            }
        if (a == nullptr) return {};
        if (usedArt != nullptr) usedArt->push_back(a->art);
        const NetworkEdge& e = network.edges()[static_cast<std::size_t>(a->edge)];
        const FloatPoint at{A.x, A.y};
        const FloatPoint out = a->first ? points[static_cast<std::size_t>(e.first)].out
                                        : points[static_cast<std::size_t>(e.first + e.count - 1)].in;
        pairEdge[i - 1] = a->edge;
        if (i == 1) {
            closing = PathSegment{at, {}, out, 0};
        } else {
            nodeAt[i - 1] = list.size();
            list.push_back(PathSegment{at, keptIn, out, 0});
        }
        // The inner points, walking from A to B; the far end's handles give B's in point.
        if (a->first) {
            for (int32_t k = 1; k + 1 < e.count; ++k) {
                const NetworkPoint& p = points[static_cast<std::size_t>(e.first + k)];
                list.push_back(PathSegment{p.anchor, p.in, p.out, 0});
            }
            keptIn = points[static_cast<std::size_t>(e.first + e.count - 1)].in;
        } else {
            for (int32_t k = e.count - 2; k >= 1; --k) {
                const NetworkPoint& p = points[static_cast<std::size_t>(e.first + k)];
                list.push_back(PathSegment{p.anchor, p.out, p.in, 0});
            }
            keptIn = points[static_cast<std::size_t>(e.first)].out;
        }
    }
    closing.in = keptIn;
    nodeAt[0] = list.size();
    list.push_back(closing);

    // Where the outline runs through both halves of a split curve, the
    // middle goes and its neighbours take the curve's handles as drawn (the
    // halves hold no inner points, so the neighbours are the path's ends).
    std::vector<uint8_t> gone(list.size(), 0);
    bool merged = false;
    for (std::size_t j = 0; j < L; ++j) {
        const int32_t in = pairEdge[(j + L - 1) % L], out = pairEdge[j];
        if (in / 2 != out / 2 || in == out) continue;
        const DrawnHandles* drawn = network.SplitCurve(in);
        if (drawn == nullptr) continue;
        const std::size_t at = nodeAt[j];
        const std::size_t before = (at + list.size() - 1) % list.size(), after = (at + 1) % list.size();
        const bool forwards = in < out;
        list[before].out = forwards ? drawn->out : drawn->in;
        list[after].in = forwards ? drawn->in : drawn->out;
        gone[at] = 1;
        merged = true;
    }
    if (merged) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (gone[i] == 0) list[k++] = list[i];
        list.resize(k);
    }

    return WithoutMiddles(list);
}

// ---- lines that meet away from their nodes ---------------------------------

namespace {

constexpr double kTouch = kNodeTolerance;  // a line touches another this close
constexpr double kNearNode = 0.1;          // meetings this close to a shared node are the node
constexpr double kFlat = 0.01;             // curves followed this closely

// The squared distance of p from the segment a b.
double SegmentDistance2(const Vec& p, const Vec& a, const Vec& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Where two straight pieces meet: a crossing inside both, and every end of
// one within the touch distance of the other.
void SegmentMeetings(const Vec& a, const Vec& b, const Vec& c, const Vec& d, std::vector<Vec>& out) {
    const double d1 = Cross(Vec{b.x - a.x, b.y - a.y}, Vec{c.x - a.x, c.y - a.y});
    const double d2 = Cross(Vec{b.x - a.x, b.y - a.y}, Vec{d.x - a.x, d.y - a.y});
    const double d3 = Cross(Vec{d.x - c.x, d.y - c.y}, Vec{a.x - c.x, a.y - c.y});
    const double d4 = Cross(Vec{d.x - c.x, d.y - c.y}, Vec{b.x - c.x, b.y - c.y});
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        const double t = d3 / (d3 - d4);
        out.push_back(Vec{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    constexpr double kTouch2 = kTouch * kTouch;
    if (SegmentDistance2(a, c, d) <= kTouch2) out.push_back(a);
    if (SegmentDistance2(b, c, d) <= kTouch2) out.push_back(b);
    if (SegmentDistance2(c, a, b) <= kTouch2) out.push_back(c);
    if (SegmentDistance2(d, a, b) <= kTouch2) out.push_back(d);
}

struct Bezier {
    Vec p0, p1, p2, p3;
    double minX, minY, maxX, maxY;
};
Bezier MakeBezier(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3) {
    return Bezier{p0, p1, p2, p3, std::min({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}),
                  std::max({p0.x, p1.x, p2.x, p3.x}), std::max({p0.y, p1.y, p2.y, p3.y})};
}
bool Flat(const Bezier& b) {
    return SegmentDistance2(b.p1, b.p0, b.p3) <= kFlat * kFlat && SegmentDistance2(b.p2, b.p0, b.p3) <= kFlat * kFlat;
}
void Halve(const Bezier& b, Bezier& left, Bezier& right) {
    const auto mid = [](const Vec& u, const Vec& v) { return Vec{(u.x + v.x) / 2, (u.y + v.y) / 2}; };
    const Vec p01 = mid(b.p0, b.p1), p12 = mid(b.p1, b.p2), p23 = mid(b.p2, b.p3);
    const Vec p012 = mid(p01, p12), p123 = mid(p12, p23), s = mid(p012, p123);
    left = MakeBezier(b.p0, p01, p012, s);
    right = MakeBezier(s, p123, p23, b.p3);
}
bool Apart(const Bezier& a, const Bezier& b) {
    return a.maxX + kTouch < b.minX || b.maxX + kTouch < a.minX || a.maxY + kTouch < b.minY ||
           b.maxY + kTouch < a.minY;
}

// Where two curves meet: halved until flat, then as straight pieces.
void CurveMeetings(const Bezier& a, const Bezier& b, int depth, std::vector<Vec>& out) {
    if (Apart(a, b)) return;
    const bool flatA = depth > 24 || Flat(a), flatB = depth > 24 || Flat(b);
    if (flatA && flatB) {
        SegmentMeetings(a.p0, a.p3, b.p0, b.p3, out);
        return;
    }
    Bezier l{}, r{};
    if (!flatA && (flatB || (a.maxX - a.minX) + (a.maxY - a.minY) >= (b.maxX - b.minX) + (b.maxY - b.minY))) {
        Halve(a, l, r);
        CurveMeetings(l, b, depth + 1, out);
        CurveMeetings(r, b, depth + 1, out);
    } else {
        Halve(b, l, r);
        CurveMeetings(a, l, depth + 1, out);
        CurveMeetings(a, r, depth + 1, out);
    }
}

}  // namespace

// ---- the noded network ------------------------------------------------------

namespace {

// A piece of the noded network: from vertex a to vertex b, as drawn
// (relative to the origin; a straight piece has its handles on its ends).
struct GraphPiece {
    int32_t a, b;
    Vec p0, p1, p2, p3;
    bool straight;
    int32_t edge;   // the network edge it comes from
    int32_t point;  // the index in that edge of the point it starts at
    bool whole;     // the edge's piece as read, not split
};

double Length(const Vec& v) { return std::hypot(v.x, v.y); }
Vec Sub(const Vec& a, const Vec& b) { return Vec{a.x - b.x, a.y - b.y}; }
Vec Lerp(const Vec& a, const Vec& b, double t) { return Vec{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Vec CubicAt(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3, double t) {
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return Vec{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

// The cell of a coordinate in cell units; coordinates beyond the range of
// the index (or not numbers) fall in the outermost cells.
int64_t CellIndex(double v) {
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15)));
}

// Cells of a grid as one 64-bit key.
uint64_t CellKey(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xFFFFFFFFull);
}

class NodedNetwork {
public:
    explicit NodedNetwork(const Network& network) : network_(network) {
        const std::vector<NetworkNode>& nodes = network.nodes();
        const std::vector<NetworkEdge>& edges = network.edges();
        const std::vector<NetworkPoint>& points = network.points();
        if (nodes.empty()) return;
        origin_ = FloatPoint{nodes.front().x, nodes.front().y};
        // Vertices: the nodes, then the inner points of the edges in order.
        std::unordered_map<uint64_t, std::vector<int32_t>> near;
        const auto cellOf = [&](const FloatPoint& p, int64_t& cx, int64_t& cy) {
            const Vec v = Minus(p, origin_);
            cx = CellIndex(v.x / kMergeCell);
            cy = CellIndex(v.y / kMergeCell);
        };
        const auto add = [&](const FloatPoint& p) {
            const auto id = static_cast<int32_t>(position_.size());
            position_.push_back(p);
            at_.push_back(Minus(p, origin_));
            int64_t cx = 0, cy = 0;
            cellOf(p, cx, cy);
            near[CellKey(cx, cy)].push_back(id);
            return id;
        };
        for (const NetworkNode& n : nodes) add(FloatPoint{n.x, n.y});
        std::vector<int32_t> vertexOf(points.size(), -1);
        // A single path whose two ends meet takes no part.
        const auto loop = [&](std::size_t ei) { return edges[ei & ~std::size_t{1}].startNode == edges[ei | 1].endNode; };
        for (std::size_t ei = 0; ei < edges.size(); ++ei) {
            const NetworkEdge& e = edges[ei];
            if (loop(ei)) continue;
            vertexOf[static_cast<std::size_t>(e.first)] = e.startNode;
            vertexOf[static_cast<std::size_t>(e.first + e.count - 1)] = e.endNode;
            for (int32_t k = 1; k + 1 < e.count; ++k) {
                const FloatPoint& p = points[static_cast<std::size_t>(e.first + k)].anchor;
                int64_t cx = 0, cy = 0;
                cellOf(p, cx, cy);
                int32_t found = -1;
                for (int64_t dx = -1; dx <= 1; ++dx)
                    for (int64_t dy = -1; dy <= 1; ++dy) {
                        const auto it = near.find(CellKey(cx + dx, cy + dy));
                        if (it == near.end()) continue;
                        for (const int32_t v : it->second) {
                            const FloatPoint& q = position_[static_cast<std::size_t>(v)];
                            if ((found < 0 || v < found) && PointsCoincide(p.x, p.y, q.x, q.y, kNodeTolerance) != 0)
                                found = v;
                        }
                    }
                vertexOf[static_cast<std::size_t>(e.first + k)] = found >= 0 ? found : add(p);
            }
        }
        // The pieces as read.
        std::vector<GraphPiece> read;
        double length = 0;
        std::size_t straightCount = 0;
        for (std::size_t ei = 0; ei < edges.size(); ++ei) {
            const NetworkEdge& e = edges[ei];
            if (loop(ei)) continue;
            for (int32_t k = 0; k + 1 < e.count; ++k) {
                const NetworkPoint& p = points[static_cast<std::size_t>(e.first + k)];
                const NetworkPoint& q = points[static_cast<std::size_t>(e.first + k + 1)];
                GraphPiece g{};
                g.a = vertexOf[static_cast<std::size_t>(e.first + k)];
                g.b = vertexOf[static_cast<std::size_t>(e.first + k + 1)];
                g.straight = p.out.x == p.anchor.x && p.out.y == p.anchor.y && q.in.x == q.anchor.x && q.in.y == q.anchor.y;
                g.p0 = at_[static_cast<std::size_t>(g.a)];
                g.p3 = at_[static_cast<std::size_t>(g.b)];
                g.p1 = g.straight ? g.p0 : Minus(p.out, origin_);
                g.p2 = g.straight ? g.p3 : Minus(q.in, origin_);
                g.edge = static_cast<int32_t>(ei);
                g.point = k;
                g.whole = true;
                if (!std::isfinite(g.p0.x + g.p0.y + g.p1.x + g.p1.y + g.p2.x + g.p2.y + g.p3.x + g.p3.y)) continue;
                if (g.straight) {
                    length += Length(Sub(g.p3, g.p0));
                    ++straightCount;
                }
                read.push_back(g);
            }
        }
        Split(read, straightCount > 0 ? length / static_cast<double>(straightCount) : 1.0);
        Merge();
    }

    const std::vector<GraphPiece>& pieces() const { return pieces_; }
    const std::vector<FloatPoint>& positions() const { return position_; }
    const std::vector<Vec>& at() const { return at_; }
    FloatPoint origin() const { return origin_; }

private:
    static constexpr double kMergeCell = 2 * kNodeTolerance;

    // Each piece split at the vertices that lie on it within the tolerance,
    // away from its ends; the vertices are found through a grid of cells of
    // about a piece's mean length.
    void Split(const std::vector<GraphPiece>& read, double meanLength) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const Vec& v : at_) minX = std::min(minX, v.x), minY = std::min(minY, v.y), maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
        double cell = std::max(meanLength, 64 * kNodeTolerance);
        // No more cells across than a few per vertex on each axis.
        const double across = 4.0 * std::sqrt(static_cast<double>(at_.size())) + 16;
        cell = std::max({cell, (maxX - minX) / (across * across), (maxY - minY) / (across * across)});
        std::vector<std::pair<uint64_t, int32_t>> grid;
        grid.reserve(at_.size());
        const auto column = [&](double x) { return CellIndex(x / cell); };
        for (std::size_t v = 0; v < at_.size(); ++v)
            grid.emplace_back(CellKey(column(at_[v].x), column(at_[v].y)), static_cast<int32_t>(v));
        std::sort(grid.begin(), grid.end());
        const auto visit = [&](int64_t cx, int64_t cy, auto&& f) {
            const uint64_t key = CellKey(cx, cy);
            auto it = std::lower_bound(grid.begin(), grid.end(), std::pair<uint64_t, int32_t>{key, std::numeric_limits<int32_t>::min()});
            for (; it != grid.end() && it->first == key; ++it) f(it->second);
        };
        std::vector<std::pair<double, int32_t>> cuts;
        for (const GraphPiece& g : read) {
            cuts.clear();
            const auto consider = [&](int32_t v) {
                if (v == g.a || v == g.b) return;
                const Vec& p = at_[static_cast<std::size_t>(v)];
                if (Length(Sub(p, g.p0)) <= kNodeTolerance || Length(Sub(p, g.p3)) <= kNodeTolerance) return;
                double t = 0;
                if (g.straight) {
                    const Vec d = Sub(g.p3, g.p0);
                    const double l2 = d.x * d.x + d.y * d.y;
                    if (l2 <= 0) return;
                    t = ((p.x - g.p0.x) * d.x + (p.y - g.p0.y) * d.y) / l2;
                    if (t <= 0 || t >= 1) return;
                    if (Length(Sub(p, Lerp(g.p0, g.p3, t))) > kNodeTolerance) return;
                } else {
                    if (!NearCurve(g, p)) return;
                    t = NearestOnCurve(g, p);
                    if (t <= 0 || t >= 1 || Length(Sub(p, CubicAt(g.p0, g.p1, g.p2, g.p3, t))) > kNodeTolerance) return;
                }
                cuts.emplace_back(t, v);
            };
            const double x0 = std::min({g.p0.x, g.p1.x, g.p2.x, g.p3.x}) - kNodeTolerance;
            const double x1 = std::max({g.p0.x, g.p1.x, g.p2.x, g.p3.x}) + kNodeTolerance;
            const double y0 = std::min({g.p0.y, g.p1.y, g.p2.y, g.p3.y}) - kNodeTolerance;
            const double y1 = std::max({g.p0.y, g.p1.y, g.p2.y, g.p3.y}) + kNodeTolerance;
            for (int64_t cx = column(x0); cx <= column(x1); ++cx) {
                double ya = y0, yb = y1;
                if (g.straight && g.p0.x != g.p3.x) {
                    // The rows the segment passes in this column, grown by the tolerance.
                    const double xa = std::max(x0, static_cast<double>(cx) * cell), xb = std::min(x1, static_cast<double>(cx + 1) * cell);
                    const double ta = std::clamp((xa - g.p0.x) / (g.p3.x - g.p0.x), 0.0, 1.0);
                    const double tb = std::clamp((xb - g.p0.x) / (g.p3.x - g.p0.x), 0.0, 1.0);
                    const double ua = g.p0.y + ta * (g.p3.y - g.p0.y), ub = g.p0.y + tb * (g.p3.y - g.p0.y);
                    ya = std::max(y0, std::min(ua, ub) - 2 * kNodeTolerance);
                    yb = std::min(y1, std::max(ua, ub) + 2 * kNodeTolerance);
                }
                for (int64_t cy = column(ya); cy <= column(yb); ++cy) visit(cx, cy, consider);
            }
            if (cuts.empty()) {
                pieces_.push_back(g);
                continue;
            }
            std::sort(cuts.begin(), cuts.end());
            GraphPiece rest = g;
            double done = 0;
            int32_t last = g.a;
            for (const auto& [t, v] : cuts) {
                if (v == last) continue;
                GraphPiece left = rest;
                left.whole = rest.whole = false;
                const Vec& p = at_[static_cast<std::size_t>(v)];
                if (g.straight) {
                    left.p3 = left.p2 = p;
                    rest.p0 = rest.p1 = p;
                } else {
                    // de Casteljau at the cut's parameter on what is left of the curve.
                    const double s = (t - done) / (1 - done);
                    const Vec a01 = Lerp(rest.p0, rest.p1, s), a12 = Lerp(rest.p1, rest.p2, s), a23 = Lerp(rest.p2, rest.p3, s);
                    const Vec a012 = Lerp(a01, a12, s), a123 = Lerp(a12, a23, s);
                    left.p1 = a01, left.p2 = a012, left.p3 = p;
                    rest.p0 = p, rest.p1 = a123, rest.p2 = a23;
                    done = t;
                }
                left.b = v;
                rest.a = v;
                last = v;
                if (left.a != left.b) pieces_.push_back(left);
            }
            if (rest.a != rest.b) pieces_.push_back(rest);
        }
    }

    // Whether p may lie within the tolerance of a curve: within it of the
    // polyline through 16 steps of the curve, grown by how far the curve may
    // stray from that polyline (an eighth of its second derivative's bound
    // over the steps squared).
    static bool NearCurve(const GraphPiece& g, const Vec& p) {
        constexpr int kSteps = 16;
        const double bend = 6 * std::max(Length(Vec{g.p0.x - 2 * g.p1.x + g.p2.x, g.p0.y - 2 * g.p1.y + g.p2.y}),
                                         Length(Vec{g.p1.x - 2 * g.p2.x + g.p3.x, g.p1.y - 2 * g.p2.y + g.p3.y}));
        const double reach = kNodeTolerance + bend / (8.0 * kSteps * kSteps);
        Vec a = g.p0;
        for (int i = 1; i <= kSteps; ++i) {
            const Vec b = CubicAt(g.p0, g.p1, g.p2, g.p3, static_cast<double>(i) / kSteps);
            if (SegmentDistance2(p, a, b) <= reach * reach) return true;
            a = b;
        }
        return false;
    }

    // The parameter of the point of a curve nearest to p: the nearest of 32
    // steps, then narrowed within the steps beside it.
    static double NearestOnCurve(const GraphPiece& g, const Vec& p) {
        constexpr int kSteps = 32;
        int best = 0;
        double bestD = std::numeric_limits<double>::max();
        for (int i = 0; i <= kSteps; ++i) {
            const double d = Length(Sub(p, CubicAt(g.p0, g.p1, g.p2, g.p3, static_cast<double>(i) / kSteps)));
            if (d < bestD) bestD = d, best = i;
        }
        double lo = std::max(0.0, (best - 1.0) / kSteps), hi = std::min(1.0, (best + 1.0) / kSteps);
        for (int k = 0; k < 60; ++k) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (Length(Sub(p, CubicAt(g.p0, g.p1, g.p2, g.p3, m1))) <= Length(Sub(p, CubicAt(g.p0, g.p1, g.p2, g.p3, m2))))
                hi = m2;
            else
                lo = m1;
        }
        return (lo + hi) / 2;
    }

    // A stretch drawn more than once is one piece: the first one read.
    void Merge() {
        std::unordered_map<uint64_t, std::vector<int32_t>> between;
        std::vector<GraphPiece> kept;
        kept.reserve(pieces_.size());
        const auto same = [](const Vec& u, const Vec& v) { return Length(Sub(u, v)) <= kNodeTolerance; };
        for (const GraphPiece& g : pieces_) {
            if (g.a == g.b) continue;
            const uint64_t key = CellKey(std::min(g.a, g.b), std::max(g.a, g.b));
            std::vector<int32_t>& list = between[key];
            bool repeat = false;
            for (const int32_t i : list) {
                const GraphPiece& r = kept[static_cast<std::size_t>(i)];
                if (r.straight != g.straight) continue;
                if (g.straight || (r.a == g.a ? same(r.p1, g.p1) && same(r.p2, g.p2) : same(r.p1, g.p2) && same(r.p2, g.p1))) {
                    repeat = true;
                    break;
                }
            }
            if (repeat) continue;
            list.push_back(static_cast<int32_t>(kept.size()));
            kept.push_back(g);
        }
        pieces_.swap(kept);
    }

    const Network& network_;
    FloatPoint origin_{0, 0};
    std::vector<FloatPoint> position_;
    std::vector<Vec> at_;
    std::vector<GraphPiece> pieces_;
};

// Meetings linked in steps of at most kNearNode on both axes are one place.
// In a grid of cells of that size the meetings of one cell are linked; a
// cell is linked with a neighbour when the two hold a pair within the step,
// found from the cells' extremes (beside each other: the nearest sides;
// corner to corner: the points of one beyond the other's corner).
int64_t CountPlaces(std::vector<Vec>& meetings) {
    if (meetings.empty()) return 0;
    double minX = meetings.front().x, minY = meetings.front().y;
    for (const Vec& m : meetings) minX = std::min(minX, m.x), minY = std::min(minY, m.y);
    struct Cell {
        int64_t x, y;
        std::size_t begin, end;
    };
    const auto key = [&](const Vec& m) {
        return std::pair{CellIndex((m.x - minX) / kNearNode), CellIndex((m.y - minY) / kNearNode)};
    };
    std::sort(meetings.begin(), meetings.end(), [&](const Vec& a, const Vec& b) { return key(a) < key(b); });
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < meetings.size(); ++i) {
        const auto [x, y] = key(meetings[i]);
        if (cells.empty() || cells.back().x != x || cells.back().y != y) cells.push_back(Cell{x, y, i, i});
        cells.back().end = i + 1;
    }
    std::vector<int32_t> root(cells.size());
    for (std::size_t i = 0; i < root.size(); ++i) root[i] = static_cast<int32_t>(i);
    const auto find = [&](int32_t v) {
        while (root[static_cast<std::size_t>(v)] != v) v = root[static_cast<std::size_t>(v)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(v)])];
        return v;
    };
    const auto cellAt = [&](int64_t x, int64_t y) -> int32_t {
        const auto it = std::lower_bound(cells.begin(), cells.end(), std::pair{x, y},
                                         [](const Cell& c, const std::pair<int64_t, int64_t>& k) { return std::pair{c.x, c.y} < k; });
        return it != cells.end() && it->x == x && it->y == y ? static_cast<int32_t>(it - cells.begin()) : -1;
    };
    const auto points = [&](const Cell& c) { return std::span<const Vec>(meetings).subspan(c.begin, c.end - c.begin); };
    // Whether a point of a and a point of b (its neighbour corner to corner,
    // dy up or down) lie within the step on both axes: the points of a
    // within the step on x of q, by x from the right, hold one within the
    // step on y where the highest (dy 1) or lowest (dy -1) of them does.
    std::vector<Vec> sorted;
    std::vector<double> extreme;
    const auto linked = [&](const Cell& a, const Cell& b, int64_t dy) {
        sorted.assign(points(a).begin(), points(a).end());
        std::sort(sorted.begin(), sorted.end(), [](const Vec& u, const Vec& v) { return u.x > v.x; });
        extreme.resize(sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            extreme[i] = i == 0 ? sorted[i].y : dy > 0 ? std::max(extreme[i - 1], sorted[i].y) : std::min(extreme[i - 1], sorted[i].y);
        for (const Vec& q : points(b)) {
            const auto n = static_cast<std::size_t>(
                std::partition_point(sorted.begin(), sorted.end(), [&](const Vec& u) { return q.x - u.x <= kNearNode; }) - sorted.begin());
            if (n > 0 && (dy > 0 ? q.y - extreme[n - 1] <= kNearNode : extreme[n - 1] - q.y <= kNearNode)) return true;
        }
        return false;
    };
    int64_t places = static_cast<int64_t>(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        for (const auto& [dx, dy] : {std::pair<int64_t, int64_t>{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
            const int32_t j = cellAt(c.x + dx, c.y + dy);
            if (j < 0) continue;
            const int32_t a = find(static_cast<int32_t>(i)), b = find(j);
            if (a == b) continue;
            const Cell& d = cells[static_cast<std::size_t>(j)];
            bool link = false;
            if (dy == 0 || dx == 0) {
                // One row or one column: the other axis differs by less than a step.
                double far = std::numeric_limits<double>::lowest(), close = std::numeric_limits<double>::max();
                for (const Vec& p : points(c)) far = std::max(far, dx != 0 ? p.x : p.y);
                for (const Vec& q : points(d)) close = std::min(close, dx != 0 ? q.x : q.y);
                link = close - far <= kNearNode;
            } else {
                link = linked(c, d, dy);
            }
            if (link) root[static_cast<std::size_t>(a)] = b, --places;
        }
    }
    return places;
}

// The places where pieces of different paths meet away from a vertex both
// end at.
int64_t PlacesOffVertices(const NodedNetwork& graph) {
    const std::vector<GraphPiece>& pieces = graph.pieces();
    if (pieces.empty()) return 0;
    const std::vector<Vec>& at = graph.at();
    double extent = 0;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    const auto box = [&](const GraphPiece& g, double& x0, double& y0, double& x1, double& y1) {
        x0 = std::min({g.p0.x, g.p1.x, g.p2.x, g.p3.x}), x1 = std::max({g.p0.x, g.p1.x, g.p2.x, g.p3.x});
        y0 = std::min({g.p0.y, g.p1.y, g.p2.y, g.p3.y}), y1 = std::max({g.p0.y, g.p1.y, g.p2.y, g.p3.y});
    };
    for (const GraphPiece& g : pieces) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        box(g, x0, y0, x1, y1);
        extent += (x1 - x0) + (y1 - y0);
        minX = std::min(minX, x0), minY = std::min(minY, y0), maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
    }
    const auto count = pieces.size();
    // A grid of cells about twice a piece's mean size, at most one cell per
    // piece, each listing the pieces whose box (widened by the touch
    // distance) overlaps it. A pair is tested in the one cell that holds the
    // lower corner of the overlap of their boxes.
    minX -= kTouch, minY -= kTouch;
    double cell = std::max(2.0 * extent / static_cast<double>(count), 1e-3);
    while (((maxX - minX) / cell + 2) * ((maxY - minY) / cell + 2) > static_cast<double>(count) + 64.0) cell *= 2;
    const auto columns = static_cast<int64_t>((maxX - minX) / cell) + 2;
    const auto rows = static_cast<int64_t>((maxY - minY) / cell) + 2;
    const auto column = [&](double x) { return std::clamp<int64_t>(static_cast<int64_t>((x - minX) / cell), 0, columns - 1); };
    const auto row = [&](double y) { return std::clamp<int64_t>(static_cast<int64_t>((y - minY) / cell), 0, rows - 1); };
    std::vector<int32_t> first(static_cast<std::size_t>(columns * rows + 1), 0);
    std::vector<int32_t> members;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
            members.resize(static_cast<std::size_t>(first.back()));
        }
        for (std::size_t i = 0; i < count; ++i) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            box(pieces[i], x0, y0, x1, y1);
            for (int64_t y = row(y0 - kTouch); y <= row(y1 + kTouch); ++y)
                for (int64_t x = column(x0 - kTouch); x <= column(x1 + kTouch); ++x) {
                    const auto c = static_cast<std::size_t>(y * columns + x);
                    if (pass == 0)
                        ++first[c + 1];
                    else
                        members[static_cast<std::size_t>(--first[c + 1])] = static_cast<int32_t>(i);
                }
        }
        if (pass == 1) {
            for (std::size_t c = 0; c + 1 < first.size(); ++c) first[c] = first[c + 1];
            first.back() = static_cast<int32_t>(members.size());
        }
    }
    const auto near = [&](const Vec& m, int32_t v) {
        const Vec& p = at[static_cast<std::size_t>(v)];
        return std::fabs(m.x - p.x) <= kNearNode && std::fabs(m.y - p.y) <= kNearNode;
    };
    std::vector<Vec> found, meetings;
    for (int64_t y = 0; y < rows; ++y)
        for (int64_t x = 0; x < columns; ++x) {
            const auto c = static_cast<std::size_t>(y * columns + x);
            for (int32_t u = first[c]; u < first[c + 1]; ++u) {
                const GraphPiece& gi = pieces[static_cast<std::size_t>(members[static_cast<std::size_t>(u)])];
                double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
                box(gi, ix0, iy0, ix1, iy1);
                for (int32_t v = u + 1; v < first[c + 1]; ++v) {
                    const GraphPiece& gj = pieces[static_cast<std::size_t>(members[static_cast<std::size_t>(v)])];
                    if (gi.edge / 2 == gj.edge / 2) continue;
                    double jx0 = 0, jy0 = 0, jx1 = 0, jy1 = 0;
                    box(gj, jx0, jy0, jx1, jy1);
                    if (ix1 + kTouch < jx0 || jx1 + kTouch < ix0 || iy1 + kTouch < jy0 || jy1 + kTouch < iy0) continue;
                    if (column(std::max(ix0, jx0) - kTouch) != x || row(std::max(iy0, jy0) - kTouch) != y) continue;
                    found.clear();
                    if (gi.straight && gj.straight) {
                        // Two straight pieces from one vertex at an angle (sine
                        // above 0.01) stay within the touch distance of one
                        // another only within 0.03 of it: they meet there.
                        const bool shared = gi.a == gj.a || gi.a == gj.b || gi.b == gj.a || gi.b == gj.b;
                        if (shared) {
                            const Vec uu = Sub(gi.p3, gi.p0), ww = Sub(gj.p3, gj.p0);
                            const double cr = Cross(uu, ww);
                            if (cr * cr > 1e-4 * (uu.x * uu.x + uu.y * uu.y) * (ww.x * ww.x + ww.y * ww.y)) continue;
                        }
                        SegmentMeetings(gi.p0, gi.p3, gj.p0, gj.p3, found);
                    } else {
                        CurveMeetings(MakeBezier(gi.p0, gi.p1, gi.p2, gi.p3), MakeBezier(gj.p0, gj.p1, gj.p2, gj.p3), 0, found);
                    }
                    for (const Vec& m : found) {
                        bool atVertex = false;
                        for (const int32_t a : {gi.a, gi.b})
                            if ((a == gj.a || a == gj.b) && near(m, a)) atVertex = true;
                        if (!atVertex) meetings.push_back(m);
                    }
                }
            }
        }
    return CountPlaces(meetings);
}

// ---- the faces ----------------------------------------------------------------

// The faces of the noded network: half-edges 2p (a to b) and 2p + 1 (b to
// a) of each piece, sorted round each vertex by the direction they leave in
// (a curve by its handle, ties by a point a quarter along), and each face
// traced by turning at a vertex to the next half-edge clockwise from the one
// it came back on. Bounded faces come out counter-clockwise (positive area),
// the outer boundaries of the parts clockwise. Pieces with one face on both
// sides (loose ends, bridges to islands) are taken out and the faces traced
// again: the faces stay, their walks lose the pieces.
class FaceWalk {
public:
    explicit FaceWalk(const NodedNetwork& graph) : graph_(graph) {
        const std::vector<GraphPiece>& pieces = graph.pieces();
        live_.assign(pieces.size(), 1);
        for (std::size_t h = 0; h < 2 * pieces.size(); ++h) {
            const GraphPiece& g = pieces[h / 2];
            const bool forward = h % 2 == 0;
            const Vec& from = forward ? g.p0 : g.p3;
            Vec d{0, 0};
            for (const Vec& c : forward ? std::array<Vec, 3>{g.p1, g.p2, g.p3} : std::array<Vec, 3>{g.p2, g.p1, g.p0}) {
                d = Sub(c, from);
                if (Length(d) > 1e-9) break;
            }
            const Vec q = Sub(CubicAt(g.p0, g.p1, g.p2, g.p3, forward ? 0.25 : 0.75), from);
            angle_.emplace_back(std::atan2(d.y, d.x), std::atan2(q.y, q.x));
        }
        Trace();
        bool cut = false;
        for (std::size_t p = 0; p < pieces.size(); ++p)
            if (face_[2 * p] == face_[2 * p + 1]) live_[p] = 0, cut = true;
        if (cut) Trace();
    }

    int32_t From(int32_t h) const {
        const GraphPiece& g = graph_.pieces()[static_cast<std::size_t>(h / 2)];
        return h % 2 == 0 ? g.a : g.b;
    }
    int32_t To(int32_t h) const { return From(h ^ 1); }
    const std::vector<std::vector<int32_t>>& walks() const { return walks_; }

private:
    void Trace() {
        const std::vector<GraphPiece>& pieces = graph_.pieces();
        const std::size_t vertices = graph_.at().size();
        std::vector<int32_t> first(vertices + 1, 0);
        for (std::size_t p = 0; p < pieces.size(); ++p)
            if (live_[p] != 0) ++first[static_cast<std::size_t>(pieces[p].a) + 1], ++first[static_cast<std::size_t>(pieces[p].b) + 1];
        for (std::size_t v = 1; v <= vertices; ++v) first[v] += first[v - 1];
        std::vector<int32_t> around(static_cast<std::size_t>(first.back()));
        std::vector<int32_t> fill(first.begin(), first.end() - 1);
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            if (live_[p] == 0) continue;
            around[static_cast<std::size_t>(fill[static_cast<std::size_t>(pieces[p].a)]++)] = static_cast<int32_t>(2 * p);
            around[static_cast<std::size_t>(fill[static_cast<std::size_t>(pieces[p].b)]++)] = static_cast<int32_t>(2 * p + 1);
        }
        std::vector<int32_t> slot(2 * pieces.size(), -1);
        for (std::size_t v = 0; v < vertices; ++v) {
            const auto b = around.begin() + first[v], e = around.begin() + first[v + 1];
            std::sort(b, e, [&](int32_t x, int32_t y) {
                return angle_[static_cast<std::size_t>(x)] < angle_[static_cast<std::size_t>(y)] ||
                       (angle_[static_cast<std::size_t>(x)] == angle_[static_cast<std::size_t>(y)] && x < y);
            });
            for (int32_t i = first[v]; i < first[v + 1]; ++i) slot[static_cast<std::size_t>(around[static_cast<std::size_t>(i)])] = i - first[v];
        }
        face_.assign(2 * pieces.size(), -1);
        walks_.clear();
        for (std::size_t start = 0; start < 2 * pieces.size(); ++start) {
            if (face_[start] >= 0 || live_[start / 2] == 0) continue;
            std::vector<int32_t> walk;
            auto h = static_cast<int32_t>(start);
            do {
                face_[static_cast<std::size_t>(h)] = static_cast<int32_t>(walks_.size());
                walk.push_back(h);
                const auto v = static_cast<std::size_t>(To(h));
                const int32_t n = first[v + 1] - first[v];
                const int32_t i = slot[static_cast<std::size_t>(h ^ 1)];
                h = around[static_cast<std::size_t>(first[v] + (i + n - 1) % n)];
            } while (h != static_cast<int32_t>(start));
            walks_.push_back(std::move(walk));
        }
    }

    const NodedNetwork& graph_;
    std::vector<std::pair<double, double>> angle_;
    std::vector<uint8_t> live_;
    std::vector<int32_t> face_;
    std::vector<std::vector<int32_t>> walks_;
};

}  // namespace

int64_t CountMeetingsOffNodes(const Network& network) { return PlacesOffVertices(NodedNetwork(network)); }

// ---- the fields -------------------------------------------------------------

namespace {

// A ring of half-edges of the face walk that passes no vertex twice.
struct Ring {
    std::vector<int32_t> halves;
    double area = 0;  // signed, the curves followed
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t shell = -1;  // for a hole: the ring of the field that holds it
};

class FieldBuilder {
public:
    FieldBuilder(const Network& network, const NodedNetwork& graph, const FaceWalk& walk)
        : network_(network), graph_(graph), walk_(walk) {}

    FieldSearchResult Run(int32_t depth, int32_t maxFields) {
        FieldSearchResult result;
        std::vector<Ring> shells, holes;
        for (const std::vector<int32_t>& w : walk_.walks())
            for (Ring& r : MinimalRings(w)) {
                Measure(r);
                // A ring of no area within the node tolerance encloses nothing.
                if (std::fabs(r.area) <= kNodeTolerance * Perimeter(r)) continue;
                (r.area > 0 ? shells : holes).push_back(std::move(r));
            }
        AssignHoles(shells, holes);
        std::vector<std::vector<int32_t>> holesOf(shells.size());
        for (std::size_t h = 0; h < holes.size(); ++h)
            if (holes[h].shell >= 0) holesOf[static_cast<std::size_t>(holes[h].shell)].push_back(static_cast<int32_t>(h));
        edgeArt_.assign(network_.edges().size(), nullptr);
        for (const NetworkNode& n : network_.nodes())
            for (const NodeMember& m : n.members) edgeArt_[static_cast<std::size_t>(m.edge)] = m.art;
        for (std::size_t s = 0; s < shells.size(); ++s) {
            const int32_t paths = PathsAlong(shells[s]);
            if (paths > depth) {
                ++result.overDepth;
                continue;
            }
            if (static_cast<int32_t>(result.fields.size()) >= maxFields) {
                ++result.overStore;
                continue;
            }
            Field f;
            f.paths = paths;
            std::vector<PathSegment> outline;
            if (holesOf[s].empty()) outline = AsCycle(shells[s], f.used);
            if (outline.empty()) {
                f.used.clear();
                outline = Outline(shells[s], f.used);
            }
            f.rings.push_back(std::move(outline));
            for (const int32_t h : holesOf[s]) f.rings.push_back(Outline(holes[static_cast<std::size_t>(h)], f.used));
            result.fields.push_back(std::move(f));
        }
        return result;
    }

private:
    const GraphPiece& PieceOf(int32_t h) const { return graph_.pieces()[static_cast<std::size_t>(h / 2)]; }

    // A walk cut where it comes back to a vertex: each loop closed there is
    // a ring of its own.
    std::vector<Ring> MinimalRings(const std::vector<int32_t>& walk) {
        std::vector<Ring> rings;
        if (at_.size() < graph_.at().size()) at_.assign(graph_.at().size(), -1);
        std::vector<int32_t> stack;
        for (const int32_t h : walk) {
            const auto v = static_cast<std::size_t>(walk_.From(h));
            if (at_[v] >= 0) {
                const auto pos = static_cast<std::size_t>(at_[v]);
                Ring r;
                r.halves.assign(stack.begin() + static_cast<std::ptrdiff_t>(pos), stack.end());
                for (const int32_t x : r.halves) at_[static_cast<std::size_t>(walk_.From(x))] = -1;
                stack.resize(pos);
                rings.push_back(std::move(r));
            }
            at_[v] = static_cast<int32_t>(stack.size());
            stack.push_back(h);
        }
        for (const int32_t x : stack) at_[static_cast<std::size_t>(walk_.From(x))] = -1;
        if (!stack.empty()) rings.push_back(Ring{std::move(stack)});
        return rings;
    }

    // The curve of a half-edge from its start: p0 .. p3.
    void Curve(int32_t h, Vec& p0, Vec& p1, Vec& p2, Vec& p3) const {
        const GraphPiece& g = PieceOf(h);
        if (h % 2 == 0)
            p0 = g.p0, p1 = g.p1, p2 = g.p2, p3 = g.p3;
        else
            p0 = g.p3, p1 = g.p2, p2 = g.p1, p3 = g.p0;
    }

    void Measure(Ring& r) const {
        Vec o{}, p0{}, p1{}, p2{}, p3{};
        Curve(r.halves.front(), o, p1, p2, p3);
        double doubled = 0;
        r.minX = r.maxX = o.x, r.minY = r.maxY = o.y;
        for (const int32_t h : r.halves) {
            Curve(h, p0, p1, p2, p3);
            doubled += CubicSweep(Sub(p0, o), Sub(p1, o), Sub(p2, o), Sub(p3, o));
            r.minX = std::min({r.minX, p1.x, p2.x, p3.x}), r.maxX = std::max({r.maxX, p1.x, p2.x, p3.x});
            r.minY = std::min({r.minY, p1.y, p2.y, p3.y}), r.maxY = std::max({r.maxY, p1.y, p2.y, p3.y});
        }
        r.area = doubled / 2;
    }

    double Perimeter(const Ring& r) const {
        double length = 0;
        for (const int32_t h : r.halves) {
            const GraphPiece& g = PieceOf(h);
            length += Length(Sub(g.p3, g.p0));
        }
        return length;
    }

    // The ring as a polygon, curves in 16 steps each.
    void Flatten(const Ring& r, std::vector<Vec>& out) const {
        out.clear();
        Vec p0{}, p1{}, p2{}, p3{};
        for (const int32_t h : r.halves) {
            Curve(h, p0, p1, p2, p3);
            out.push_back(p0);
            if (PieceOf(h).straight) continue;
            for (int i = 1; i < 16; ++i) out.push_back(CubicAt(p0, p1, p2, p3, i / 16.0));
        }
    }

    static bool InsidePolygon(const std::vector<Vec>& polygon, const Vec& p) {
        bool in = false;
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const Vec& a = polygon[i];
            const Vec& b = polygon[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
        return in;
    }

    // Each hole goes to the smallest field whose outline holds it: tested at
    // a vertex of the hole that the outline does not pass (a hole that is
    // the outline run the other way has none).
    void AssignHoles(const std::vector<Ring>& shells, std::vector<Ring>& holes) {
        if (holes.empty() || shells.empty()) return;
        std::vector<int32_t> order(shells.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return shells[static_cast<std::size_t>(a)].area < shells[static_cast<std::size_t>(b)].area;
        });
        std::vector<int32_t> mark(graph_.at().size(), -1);
        std::vector<Vec> polygon;
        const std::vector<Vec>& at = graph_.at();
        for (Ring& hole : holes) {
            for (const int32_t s : order) {
                const Ring& shell = shells[static_cast<std::size_t>(s)];
                if (shell.minX > hole.minX + kNodeTolerance || shell.maxX < hole.maxX - kNodeTolerance ||
                    shell.minY > hole.minY + kNodeTolerance || shell.maxY < hole.maxY - kNodeTolerance)
                    continue;
                if (shell.area < -hole.area - kNodeTolerance * Perimeter(hole)) continue;
                for (const int32_t h : shell.halves) mark[static_cast<std::size_t>(walk_.From(h))] = s;
                int32_t test = -1;
                for (const int32_t h : hole.halves)
                    if (mark[static_cast<std::size_t>(walk_.From(h))] != s) {
                        test = walk_.From(h);
                        break;
                    }
                if (test < 0) continue;
                Flatten(shell, polygon);
                if (InsidePolygon(polygon, at[static_cast<std::size_t>(test)])) {
                    hole.shell = s;
                    break;
                }
            }
        }
    }

    int32_t PathsAlong(const Ring& r) const {
        std::vector<int32_t> paths;
        for (const int32_t h : r.halves) paths.push_back(PieceOf(h).edge / 2);
        std::sort(paths.begin(), paths.end());
        return static_cast<int32_t>(std::unique(paths.begin(), paths.end()) - paths.begin());
    }

    // The ring as AreaOutline writes the cycle of its nodes, where it runs
    // along whole edges through distinct nodes that the cycle names
    // unambiguously; otherwise nothing.
    std::vector<PathSegment> AsCycle(const Ring& r, std::vector<ArtHandle>& used) const {
        const std::vector<NetworkEdge>& edges = network_.edges();
        const std::vector<NetworkNode>& nodes = network_.nodes();
        const std::size_t n = r.halves.size();
        // Where an edge's run begins.
        std::size_t start = n;
        for (std::size_t i = 0; i < n && start == n; ++i) {
            const GraphPiece& g = PieceOf(r.halves[i]);
            const NetworkEdge& e = edges[static_cast<std::size_t>(g.edge)];
            if (g.whole && (r.halves[i] % 2 == 0 ? g.point == 0 : g.point == e.count - 2)) start = i;
        }
        if (start == n) return {};
        std::vector<int32_t> cycle, cycleEdges;
        std::vector<uint8_t> forwards;
        for (std::size_t i = 0; i < n;) {
            const int32_t h0 = r.halves[(start + i) % n];
            const GraphPiece& g0 = PieceOf(h0);
            const NetworkEdge& e = edges[static_cast<std::size_t>(g0.edge)];
            const bool forward = h0 % 2 == 0;
            if (!g0.whole || g0.point != (forward ? 0 : e.count - 2)) return {};
            for (int32_t k = 0; k < e.count - 1; ++k, ++i) {
                if (i >= n) return {};
                const int32_t h = r.halves[(start + i) % n];
                const GraphPiece& g = PieceOf(h);
                if (!g.whole || g.edge != g0.edge || (h % 2 == 0) != forward || g.point != (forward ? k : e.count - 2 - k)) return {};
            }
            cycle.push_back(forward ? e.startNode : e.endNode);
            cycleEdges.push_back(g0.edge);
            forwards.push_back(forward ? 1 : 0);
        }
        const std::size_t L = cycle.size();
        if (L < 3) return {};
        std::vector<int32_t> sorted = cycle;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return {};
        // The member that joins each node to the next must be the ring's edge.
        const auto member = [&](int32_t a, int32_t b) -> int32_t {
            const std::vector<NodeMember>& members = nodes[static_cast<std::size_t>(a)].members;
            for (std::size_t m = 0; m < members.size(); ++m)
                if (network_.FarNode(members[m]) == b) return static_cast<int32_t>(m);
            return -1;
        };
        for (std::size_t i = 0; i < L; ++i) {
            const int32_t m = member(cycle[i], cycle[(i + 1) % L]);
            if (m < 0 || nodes[static_cast<std::size_t>(cycle[i])].members[static_cast<std::size_t>(m)].edge != cycleEdges[i]) return {};
            const int32_t back = member(cycle[(i + 1) % L], cycle[i]);
            if (back < 0 || nodes[static_cast<std::size_t>(cycle[(i + 1) % L])].members[static_cast<std::size_t>(back)].edge != cycleEdges[i]) return {};
        }
        // From the lowest node, first towards the neighbour its members name first.
        const std::size_t low = static_cast<std::size_t>(std::min_element(cycle.begin(), cycle.end()) - cycle.begin());
        std::rotate(cycle.begin(), cycle.begin() + static_cast<std::ptrdiff_t>(low), cycle.end());
        if (member(cycle[0], cycle[L - 1]) < member(cycle[0], cycle[1])) std::reverse(cycle.begin() + 1, cycle.end());
        return AreaOutline(network_, cycle, &used);
    }

    // The ring as drawn: each vertex with the handles of the pieces on
    // either side, from its lowest vertex on, middle points removed as
    // AreaOutline removes them.
    std::vector<PathSegment> Outline(const Ring& r, std::vector<ArtHandle>& used) const {
        const std::vector<FloatPoint>& positions = graph_.positions();
        const FloatPoint o = graph_.origin();
        const auto back = [&](const Vec& v) {
            return FloatPoint{static_cast<float>(v.x + o.x), static_cast<float>(v.y + o.y)};
        };
        const std::size_t n = r.halves.size();
        std::size_t low = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (walk_.From(r.halves[i]) < walk_.From(r.halves[low])) low = i;
        std::vector<PathSegment> list;
        list.reserve(n);
        Vec p0{}, p1{}, p2{}, p3{}, q0{}, q1{}, q2{}, q3{};
        for (std::size_t i = 0; i < n; ++i) {
            const int32_t h = r.halves[(low + i) % n], before = r.halves[(low + i + n - 1) % n];
            Curve(h, p0, p1, p2, p3);
            Curve(before, q0, q1, q2, q3);
            const FloatPoint at = positions[static_cast<std::size_t>(walk_.From(h))];
            const GraphPiece& g = PieceOf(h);
            const GraphPiece& f = PieceOf(before);
            list.push_back(PathSegment{at, f.straight ? at : back(q2), g.straight ? at : back(p1), 0});
            const ArtHandle art = edgeArt_[static_cast<std::size_t>(g.edge)];
            if (used.empty() || used.back() != art) used.push_back(art);
        }
        return WithoutMiddles(list);
    }

    const Network& network_;
    const NodedNetwork& graph_;
    const FaceWalk& walk_;
    std::vector<ArtHandle> edgeArt_;
    std::vector<int32_t> at_;  // per vertex: where it stands in the walk being cut, or -1
};

}  // namespace

FieldSearchResult FindFields(const Network& network, int32_t depth, int32_t maxFields) {
    const NodedNetwork graph(network);
    const FaceWalk walk(graph);
    FieldSearchResult result = FieldBuilder(network, graph, walk).Run(depth, maxFields);
    result.places = PlacesOffVertices(graph);
    return result;
}

// ---- the run ----------------------------------------------------------------

namespace {

ErrorCode FindLayer(const char* title, LayerHandle* layer) {
    *layer = nullptr;
    UnicodeStringHandle text = nullptr;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&text)) return err;
    ErrorCode err = sUnicodeString->SetFrom8Bit(text, title);
    if (err == kNoErr) err = sLayer->GetLayerByTitleUnicode(layer, text);
    sUnicodeString->DisposeUnicodeString(text);
    if (err == kNoErr && *layer == nullptr) err = kNotFound;
    return err;
}

void AppendNoSelection() {
    MessageLogEntry entry(kLogTitle);
    entry.AddLine("W A R N U N G");
    entry.AddLine("Bitte Objekte selektieren!");
    AppendMessageLogEntry(entry);
}

void AppendTooLong(int64_t estimate) {
    MessageLogEntry entry(kLogTitle);
    entry.AddLine("W A R N U N G");
    entry.AddLine("Die Ausfuehrung wuerde zu lange dauern,");
    entry.AddLine("ca. %lld Sekunden", static_cast<long long>(estimate));
    entry.AddLine("Bitte weniger selektieren resp.");
    entry.AddLine("kleinere Objektweite eingeben");
    entry.AddLine("oder Vorgabezeit erhoehen!.");
    AppendMessageLogEntry(entry);
}

void AppendSuccess(const RunCounts& c) {
    MessageLogEntry entry(kLogTitle);
    entry.AddLine("Von %lld selektierten Paths", static_cast<long long>(c.paths));
    entry.AddLine("und %lld selektierten Punkten", static_cast<long long>(c.points));
    entry.AddLine("und bei %lld getesteten Flaechenvarianten", static_cast<long long>(c.cycles));
    entry.AddLine("wurden %lld Flaechen erzeugt.", static_cast<long long>(c.areas));
    entry.AddLine("Ungefaehre Laufzeit in Sekunden: %lld ", static_cast<long long>(c.estimate));
    if (c.storeFull)
        entry.AddLine("Speicher voll, Flaechen koennen fehlen: kleinere Objektweite oder weniger selektieren!");
    if (c.overDepth + c.overStore > 0)
        entry.AddLine("%lld Flaechen nicht erzeugt: %lld mit mehr Paths als die Objektweite, %lld ueber den Speicher hinaus",
                      static_cast<long long>(c.overDepth + c.overStore), static_cast<long long>(c.overDepth),
                      static_cast<long long>(c.overStore));
    if (c.meetingsOffNodes > 0)
        entry.AddLine("An %lld Stellen treffen sich Linien ausserhalb von Knoten, dort koennen Flaechen falsch sein!",
                      static_cast<long long>(c.meetingsOffNodes));
    AppendMessageLogEntry(entry);
}

}  // namespace

ErrorCode BuildAreas(const AreaSearchParameters& block, HostMessage* report, RunCounts* counts) {
    if (sArt == nullptr || sArtSet == nullptr || sPath == nullptr || sLayer == nullptr || sPathStyle == nullptr ||
        sUnicodeString == nullptr)
        return kSuiteNotFound;
    const RunParameters parameters = SanitisedForRun(block);

    artkit::ArtSetGuard objects;
    int32_t objectCount = 0;
    if (artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPath, &objectCount, nullptr) != kNoErr || objectCount == 0) {
        AppendNoSelection();
        return kNoErr;
    }

    LayerHandle layer = nullptr;
    if (ErrorCode err = FindLayer(parameters.layerName, &layer)) {
        if (report != nullptr) shell::ReportErrorCode(report, err);
        return err;
    }

    RunCounts result;
    try {
        Network network;
        {
            // The sizes first, so that the network is read into its room.
            std::size_t paths = 0, points = 0;
            for (int32_t i = 0; i < objectCount; ++i) {
                ArtHandle art = nullptr;
                int16_t type = kUnknownArt, count = 0;
                if (sArtSet->IndexArtSet(objects.set, i, &art) != kNoErr || sArt->GetArtType(art, &type) != kNoErr ||
                    type != kPathArt || sPath->GetPathSegmentCount(art, &count) != kNoErr)
                    continue;
                ++paths;
                points += static_cast<std::size_t>(std::max<int16_t>(count, 0));
            }
            network.Reserve(paths, points);
        }
        std::vector<PathSegment> segments;
        for (int32_t i = 0; i < objectCount; ++i) {
            ArtHandle art = nullptr;
            if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
            if (type != kPathArt) continue;
            bool closed = false;
            if (ErrorCode err = artkit::ReadPathSegments(art, segments, closed)) return err;
            if (closed || segments.size() < 2) continue;
            ++result.paths;
            result.points += static_cast<int64_t>(segments.size());
            network.AddPath(art, segments);
        }
        int64_t junctions = 0;
        for (const NetworkNode& n : network.nodes()) junctions += n.members.size() > 2 ? 1 : 0;
        result.estimate = RunTimeEstimate(junctions, static_cast<int64_t>(network.nodes().size()), result.points,
                                          parameters.depth);
        if (result.estimate > parameters.maxSeconds) {
            result.tooLong = true;
            AppendTooLong(result.estimate);
            if (counts != nullptr) *counts = result;
            return kNoErr;
        }
        const FieldSearchResult found = FindFields(network, parameters.depth, MaxCycles(parameters.depth));
        result.meetingsOffNodes = found.places;
        result.cycles = static_cast<int64_t>(found.fields.size());
        result.overDepth = found.overDepth;
        result.overStore = found.overStore;
        result.storeFull = found.overStore > 0;

        if (ErrorCode err = sLayer->SetCurrentLayer(layer)) return err;
        ArtHandle group = nullptr;
        if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &group)) return err;
        PathStyle style{};
        if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
        for (const Field& field : found.fields) {
            for (ArtHandle art : field.used)
                if (art != nullptr)
                    if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, 0)) return err;
            bool fits = true;
            for (const std::vector<PathSegment>& ring : field.rings)
                fits = fits && !ring.empty() && ring.size() <= artkit::kMaxPathSegments;
            if (!fits) continue;
            if (field.rings.size() == 1) {
                ArtHandle path = nullptr;
                if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnTop, group, &path)) return err;
                if (ErrorCode err = sPathStyle->SetPathStyle(path, &style)) return err;
                if (ErrorCode err = artkit::WritePathSegments(path, field.rings.front(), true)) return err;
            } else {
                // Outline first, then the holes, filled even-odd.
                ArtHandle compound = nullptr;
                if (ErrorCode err = sArt->NewArt(kCompoundPathArt, kPlaceInsideOnTop, group, &compound)) return err;
                PathStyle evenOdd = style;
                evenOdd.evenOdd = 1;
                for (const std::vector<PathSegment>& ring : field.rings) {
                    ArtHandle path = nullptr;
                    if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnBottom, compound, &path)) return err;
                    if (ErrorCode err = sPathStyle->SetPathStyle(path, &evenOdd)) return err;
                    if (ErrorCode err = artkit::WritePathSegments(path, ring, true)) return err;
                }
            }
            ++result.areas;
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    AppendSuccess(result);
    if (counts != nullptr) *counts = result;
    return kNoErr;
}

// ---- the dialog -------------------------------------------------------------

namespace {

void SetUpCount(DialogRef dialog, int32_t id, int32_t value) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return;
    sADMItem->SetUnits(item, kUnitsNone);
    sADMItem->SetPrecision(item, 0);
    sADMItem->SetMinFloatValue(item, static_cast<float>(kMinDepth));
    sADMItem->SetMaxFloatValue(item, static_cast<float>(kMaxDepth));
    sADMItem->SetIntValue(item, value);
    sADMItem->Activate(item, 1);
    sADMItem->SelectAll(item);
}

}  // namespace

ErrorCode InitAreaDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    const auto record = shell::DialogBlockOrDefaults<AreaSearchParameters>(dialog, WriteDefaults);
    shell::SetUpLayerPopup(dialog, kLayerItem, kEmptyEntryMenu, shell::LayerChoice::kAny, record.layerEntry);
    SetUpCount(dialog, kDepthItem, record.depth);
    SetUpCount(dialog, kSecondsItem, record.maxSeconds);
    shell::HookItem(dialog, kDialogOK, OnAreaDialogOK);
    return kNoErr;
}

void OnAreaDialogOK(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<AreaSearchParameters>(dialog);
    if (block == nullptr) return;
    if (ItemRef depth = shell::DialogItem(dialog, kDepthItem)) block->depth = sADMItem->GetIntValue(depth);
    if (ItemRef seconds = shell::DialogItem(dialog, kSecondsItem))
        block->maxSeconds = static_cast<int16_t>(std::clamp(sADMItem->GetIntValue(seconds), kMinSeconds, kMaxSeconds));
    ItemRef layers = shell::DialogItem(dialog, kLayerItem);
    block->layerEntry = static_cast<int16_t>(shell::ReadActiveEntry(layers));
    shell::ReadActiveEntryText(layers, block->layerName, sizeof block->layerName);
}

// ---- the module -------------------------------------------------------------

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    const auto* block = shell::ParameterBlockAs<AreaSearchParameters>(message);
    if (block == nullptr) return kBadParameter;
    return BuildAreas(*block, &message->d);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Gundrel",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Gundrel Filter",
    .parameters = {.blockSize = sizeof(AreaSearchParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Gundrel Plug-in Dialog",
                   .init = InitAreaDialog},
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace gundrel

SHELL_MODULE(gundrel::kModule);
