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
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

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

// ---- the cycle search -------------------------------------------------------

int32_t MaxCycles(int32_t depth) { return std::min<int32_t>(500000 / (2 * std::max(depth, 1)), 10000); }

namespace {

// The depth-first walk as the method describes it, reaching its results
// faster in three ways that change none of them:
// - A node that no cycle can hold a chord at (it has two neighbours, or
//   each of its neighbours has two) is plain. A cycle through a plain node
//   u is closed by the walk from u, whichever way round (the walk is cut
//   only where a node next to the start comes before the next node, and
//   that node would be a chord's end). So a cycle through a plain node is
//   first found from its lowest plain node, and the walk from p never
//   enters a plain node below p: every cycle beyond it was found before.
// - A branch that cannot come back to the start within the levels left is
//   not entered: it could close no cycle. The distances from the start
//   (breadth first over the nodes the walk may enter, in edges, ignoring
//   which nodes the walk holds: a lower bound) are needed only up to half
//   the deepest level, as a node reached in j steps lies at most j from the
//   start.
// - The duplicate test compares a closed walk with the stored cycles of
//   the same size and the same hash of its node set (a hash that does not
//   depend on the order), by looking up their nodes in the walk's marks,
//   so the walk is neither copied nor sorted.
// Pruned branches and skipped duplicates close no new cycle, and the rest
// are walked in the same order, so the cycles, their order and their node
// order, and where the store fills, are the plain walk's.
class CycleWalk {
public:
    CycleWalk(const Network& network, int32_t depth)
        : maxLevel_(2 * depth - 1),
          maxCycles_(MaxCycles(depth)),
          reach_(maxLevel_ / 2),
          walk_(static_cast<std::size_t>(maxLevel_) + 2, -1),
          inWalk_(network.nodes().size(), 0),
          plain_(network.nodes().size(), 0),
          table_(1024, -1) {
        const std::vector<NetworkNode>& nodes = network.nodes();
        // Each node's far nodes in member order, in one array.
        first_.reserve(nodes.size() + 1);
        first_.push_back(0);
        for (const NetworkNode& n : nodes) {
            for (const NodeMember& m : n.members) far_.push_back(network.FarNode(m));
            first_.push_back(static_cast<int32_t>(far_.size()));
        }
        std::vector<int32_t> neighbours(nodes.size());
        for (std::size_t v = 0; v < nodes.size(); ++v) neighbours[v] = DistinctNeighbours(static_cast<int32_t>(v));
        for (std::size_t v = 0; v < nodes.size(); ++v) {
            bool plain = neighbours[v] <= 2;
            if (!plain) {
                plain = true;
                for (const int32_t w : Far(static_cast<int32_t>(v)))
                    plain = plain && (w == static_cast<int32_t>(v) || neighbours[static_cast<std::size_t>(w)] <= 2);
            }
            plain_[v] = plain ? 1 : 0;
        }
        node_.resize(nodes.size());
        for (std::size_t v = 0; v < nodes.size(); ++v) {
            const auto i = static_cast<int32_t>(v);
            node_[v] = Node{first_[v], first_[v + 1],
                            Degree(i) < 2        ? std::numeric_limits<int32_t>::min()
                            : plain_[v] != 0     ? i
                                                 : std::numeric_limits<int32_t>::max(),
                            kFar};
        }
    }

    CycleSearchResult Run() {
        const auto count = static_cast<int32_t>(first_.size()) - 1;
        for (int32_t p = 0; p < count; ++p) {
            if (Degree(p) < 2) continue;
            bool measured = false;
            start_ = p;
            for (const int32_t m : Far(p)) {
                if (m == p || !Enterable(m)) continue;
                for (const int32_t q : Far(m)) {
                    if (q == p || q == m || !Enterable(q)) continue;
                    if (!measured) {
                        MeasureFrom(p);
                        measured = true;
                    }
                    walk_[0] = p;
                    walk_[1] = m;
                    walk_[2] = q;
                    Enter(1);
                    Level(2);
                    Leave(1);
                }
            }
        }
        result_.full = static_cast<int32_t>(result_.cycles.size()) >= maxCycles_;
        return std::move(result_);
    }

private:
    static constexpr int32_t kFar = std::numeric_limits<int32_t>::max();

    std::span<const int32_t> Far(int32_t node) const {
        const auto i = static_cast<std::size_t>(node);
        return std::span<const int32_t>(far_).subspan(static_cast<std::size_t>(first_[i]),
                                                      static_cast<std::size_t>(first_[i + 1] - first_[i]));
    }
    int32_t Degree(int32_t node) const {
        return first_[static_cast<std::size_t>(node) + 1] - first_[static_cast<std::size_t>(node)];
    }
    bool MayEnter(int32_t node) const { return node > start_ || plain_[static_cast<std::size_t>(node)] == 0; }
    // Two edge ends or more, and one the walk from start_ may enter.
    bool Enterable(int32_t node) const { return node_[static_cast<std::size_t>(node)].limit > start_; }

    int32_t DistinctNeighbours(int32_t v) const {
        int32_t count = 0;
        const std::span<const int32_t> far = Far(v);
        for (std::size_t i = 0; i < far.size(); ++i) {
            if (far[i] == v) continue;
            bool seen = false;
            for (std::size_t j = 0; j < i && !seen; ++j) seen = far[j] == far[i];
            if (!seen) ++count;
        }
        return count;
    }

    void Enter(int32_t level) { inWalk_[static_cast<std::size_t>(walk_[static_cast<std::size_t>(level)])] = 1; }
    void Leave(int32_t level) { inWalk_[static_cast<std::size_t>(walk_[static_cast<std::size_t>(level)])] = 0; }

    // The distances from start up to reach_ edges; farther nodes keep kFar.
    void MeasureFrom(int32_t start) {
        for (const int32_t v : measured_) node_[static_cast<std::size_t>(v)].distance = kFar;
        measured_.clear();
        node_[static_cast<std::size_t>(start)].distance = 0;
        measured_.push_back(start);
        for (std::size_t head = 0; head < measured_.size(); ++head) {
            const int32_t v = measured_[head];
            const int32_t d = node_[static_cast<std::size_t>(v)].distance;
            if (d >= reach_) break;
            for (const int32_t x : Far(v)) {
                if (node_[static_cast<std::size_t>(x)].distance != kFar || !MayEnter(x)) continue;
                node_[static_cast<std::size_t>(x)].distance = d + 1;
                measured_.push_back(x);
            }
        }
    }

    // Walks on from walk_[k]; walk_[1 .. k - 1] are marked in inWalk_.
    void Level(int32_t k) {
        const int32_t here = walk_[static_cast<std::size_t>(k)];
        const int32_t start = walk_[0];
        const Node& h = node_[static_cast<std::size_t>(here)];
        Enter(k);
        // A node entered next lies at level k + 1 and must be next to the
        // start by level maxLevel_ at the latest.
        const int32_t left = maxLevel_ - k;
        for (int32_t i = h.first; i < h.end; ++i) {
            const int32_t x = far_[static_cast<std::size_t>(i)];
            if (x == start) {
                Close(k);
                break;
            }
            if (x == here || inWalk_[static_cast<std::size_t>(x)] != 0) continue;
            const Node& n = node_[static_cast<std::size_t>(x)];
            if (n.limit > start && k < maxLevel_ && static_cast<int32_t>(result_.cycles.size()) < maxCycles_ &&
                (left > reach_ || n.distance <= left)) {
                walk_[static_cast<std::size_t>(k) + 1] = x;
                Level(k + 1);
            }
        }
        Leave(k);
    }

    static uint64_t Mix(uint32_t v) {
        uint64_t z = v + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // The walk closed a cycle of walk_[0 .. k]: stored unless its node set is known.
    void Close(int32_t k) {
        if (static_cast<int32_t>(result_.cycles.size()) >= maxCycles_) return;  // the scratch slot
        uint64_t hash = static_cast<uint64_t>(k) + 1;
        for (int32_t i = 0; i <= k; ++i) hash += Mix(static_cast<uint32_t>(walk_[static_cast<std::size_t>(i)]));
        const std::size_t mask = table_.size() - 1;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        for (; table_[slot] >= 0; slot = (slot + 1) & mask) {
            const auto c = static_cast<std::size_t>(table_[slot]);
            if (hashes_[c] == hash && Same(result_.cycles[c], k)) return;
        }
        table_[slot] = static_cast<int32_t>(result_.cycles.size());
        hashes_.push_back(hash);
        result_.cycles.emplace_back(walk_.begin(), walk_.begin() + k + 1);
        if (2 * result_.cycles.size() > table_.size()) Grow();
    }

    // Whether a stored cycle holds the nodes of walk_[0 .. k]: as many, each in the walk.
    bool Same(const std::vector<int32_t>& cycle, int32_t k) const {
        if (cycle.size() != static_cast<std::size_t>(k) + 1) return false;
        for (const int32_t v : cycle)
            if (v != walk_[0] && inWalk_[static_cast<std::size_t>(v)] == 0) return false;
        return true;
    }

    void Grow() {
        std::vector<int32_t> table(table_.size() * 2, -1);
        const std::size_t mask = table.size() - 1;
        for (std::size_t c = 0; c < hashes_.size(); ++c) {
            std::size_t slot = static_cast<std::size_t>(hashes_[c]) & mask;
            while (table[slot] >= 0) slot = (slot + 1) & mask;
            table[slot] = static_cast<int32_t>(c);
        }
        table_.swap(table);
    }

    int32_t maxLevel_;
    int32_t maxCycles_;
    int32_t reach_;
    int32_t start_ = 0;
    std::vector<int32_t> walk_;
    std::vector<uint8_t> inWalk_;
    std::vector<uint8_t> plain_;  // 1: no cycle has a chord at the node
    // What the walk reads of a node, in one place: its far nodes
    // far_[first .. end), and the distance from the start (kFar: beyond
    // reach_). The walk from start may enter it (two edge ends or more, and
    // not a plain node below the start) where limit > start.
    struct Node {
        int32_t first, end, limit, distance;
    };
    std::vector<Node> node_;
    // The walk from start may enter x (two edge ends or more, and not a
    // plain node below the start) where limit_[x] > start.
    std::vector<int32_t> limit_;
    std::vector<int32_t> first_;  // where each node's far nodes begin in far_
    std::vector<int32_t> far_;
    std::vector<int32_t> measured_;
    std::vector<int32_t> table_;   // open addressing: cycle numbers by hash, -1 empty
    std::vector<uint64_t> hashes_;  // each stored cycle's hash
    CycleSearchResult result_;
};

// PointInRingSkipVertex's answer for a point that equals none of the ring's
// anchors, without its arc tangents where that is safe. The angle sum adds
// each step's turn folded into a half turn; on a closed ring the folded
// turns add up to a whole number of (short) turns, so the sum is 0 where
// the winding number is 0 and a turn or more elsewhere. That holds while no
// step turns by nearly a half turn (only there can the fold go either way):
// then the winding number, counted by signed crossings of the ray to +x,
// answers. A step whose sine is below 1e-6 (turning by nearly nothing or
// nearly a half turn, where a sign is not sure) leaves the answer to the
// angle sum; so does a point equal to an anchor, which answers -1.
int32_t PointInRing(std::span<const FloatPoint> ring, float px, float py) {
    const double x = px, y = py;
    int32_t winding = 0;
    bool sure = true;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const FloatPoint& a = ring[i];
        const FloatPoint& b = ring[i + 1];
        if (a.x == px && a.y == py) return -1;
        const double ax = static_cast<double>(a.x) - x, ay = static_cast<double>(a.y) - y;
        const double bx = static_cast<double>(b.x) - x, by = static_cast<double>(b.y) - y;
        const double cross = ax * by - ay * bx;
        sure = sure && cross * cross > 1e-12 * ((ax * ax + ay * ay) * (bx * bx + by * by));
        if (ay <= 0 && by > 0 && cross > 0) ++winding;
        if (by <= 0 && ay > 0 && cross < 0) --winding;
    }
    if (sure) return winding != 0 ? 1 : 0;
    std::vector<PathSegment> anchors;
    anchors.reserve(ring.size());
    for (const FloatPoint& p : ring) anchors.push_back(PathSegment{p, p, p, 1});
    return PointInRingSkipVertex(anchors, px, py);
}

// The rings' boxes in a grid: each ring is listed in every cell its box
// overlaps (a ring over more than 64 cells, or with a coordinate that is not
// a number, is listed apart, as wide), so the rings whose box holds a point
// are among those of its cell and the wide. Rings that are dropped leave the
// lists as they are met.
class RingGrid {
public:
    RingGrid(std::span<const IndexBox> boxes, const std::vector<std::vector<int32_t>>& cycles) {
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = std::numeric_limits<double>::lowest(), maxY = maxX, extent = 0;
        std::size_t counted = 0;
        for (std::size_t c = 0; c < boxes.size(); ++c) {
            const IndexBox& b = boxes[c];
            if (cycles[c].empty() || !Finite(b)) continue;
            minX = std::min<double>(minX, b.minX), minY = std::min<double>(minY, b.minY);
            maxX = std::max<double>(maxX, b.maxX), maxY = std::max<double>(maxY, b.maxY);
            extent += static_cast<double>(b.maxX - b.minX) + (b.maxY - b.minY);
            ++counted;
        }
        if (counted == 0) return;
        originX_ = minX, originY_ = minY;
        cell_ = std::max(extent / (2.0 * kCellsAcross * static_cast<double>(counted)), 1e-3);
        // No more cells than a few per ring.
        const double limit = kCellsAcross * kCellsAcross * 4.0 * static_cast<double>(counted) + 64.0;
        while (((maxX - minX) / cell_ + 1) * ((maxY - minY) / cell_ + 1) > limit) cell_ *= 2;
        columns_ = static_cast<int64_t>((maxX - minX) / cell_) + 1;
        const int64_t rows = static_cast<int64_t>((maxY - minY) / cell_) + 1;
        first_.assign(static_cast<std::size_t>(columns_ * rows + 1), 0);
        // Counted, then filled with end_ as each cell's cursor: filled, a
        // cell's cursor stands at its end.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t c = 0; c < boxes.size(); ++c) {
                const IndexBox& b = boxes[c];
                if (cycles[c].empty()) continue;
                const auto entry = static_cast<int32_t>(c);
                if (!Finite(b)) {
                    if (pass == 0) wide_.push_back(entry);
                    continue;
                }
                const int64_t x0 = Column(b.minX), x1 = Column(b.maxX);
                const int64_t y0 = Row(b.minY), y1 = Row(b.maxY);
                if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
                    if (pass == 0) wide_.push_back(entry);
                    continue;
                }
                for (int64_t y = y0; y <= y1; ++y)
                    for (int64_t x = x0; x <= x1; ++x) {
                        const auto cell = static_cast<std::size_t>(y * columns_ + x);
                        if (pass == 0)
                            ++first_[cell + 1];
                        else
                            members_[static_cast<std::size_t>(end_[cell]++)] = entry;
                    }
            }
            if (pass == 0) {
                for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
                members_ = std::make_unique_for_overwrite<int32_t[]>(static_cast<std::size_t>(first_.back()));
                end_.assign(first_.begin(), first_.end() - 1);
            }
        }
        wideEnd_ = wide_.size();
    }

    // Calls visit(ring) for each ring still kept that is listed in the cell
    // of (x, y) or as wide; the entries of rings no longer kept are taken out
    // of the lists on the way (the order of a list does not matter).
    template <class Visit>
    void ForKeptAt(float x, float y, const std::vector<uint8_t>& kept, Visit visit) {
        if (columns_ != 0 && std::isfinite(x) && std::isfinite(y)) {
            const auto cell = static_cast<std::size_t>(Row(y) * columns_ + Column(x));
            const auto begin = static_cast<std::size_t>(first_[cell]);
            const auto end = static_cast<std::size_t>(end_[cell]);
            end_[cell] = static_cast<int32_t>(Sweep(members_.get(), begin, end, kept, visit));
        }
        wideEnd_ = Sweep(wide_.data(), 0, wideEnd_, kept, visit);
    }

private:
    // Cells across a ring of the mean size.
    static constexpr double kCellsAcross = 2.0;

    static bool Finite(const IndexBox& b) {
        return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
    }
    // Visits the kept entries of list[begin, end), moving the last live
    // entry into the place of one no longer kept; answers the new end.
    template <class Visit>
    static std::size_t Sweep(int32_t* list, std::size_t begin, std::size_t end,
                             const std::vector<uint8_t>& kept, Visit& visit) {
        for (std::size_t i = begin; i < end;) {
            if (kept[static_cast<std::size_t>(list[i])] == 0) {
                list[i] = list[--end];
                continue;
            }
            visit(static_cast<std::size_t>(list[i]));
            ++i;
        }
        return end;
    }
    int64_t Column(float x) const { return static_cast<int64_t>((static_cast<double>(x) - originX_) / cell_); }
    int64_t Row(float y) const { return static_cast<int64_t>((static_cast<double>(y) - originY_) / cell_); }

    double originX_ = 0, originY_ = 0, cell_ = 1;
    int64_t columns_ = 0;
    std::vector<int32_t> first_, end_;  // each cell's list: members_[first_ .. end_)
    std::unique_ptr<int32_t[]> members_;
    std::vector<int32_t> wide_;
    std::size_t wideEnd_ = 0;
};

}  // namespace

// ---- areas of nothing ---------------------------------------------------------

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

// Whether a cycle's outline encloses an area. Per edge, once: the sweep of
// its curves from its first anchor, forwards, and its length along its
// anchors. A cycle's doubled area is the sum of its edges' sweeps (negated
// where walked backwards) and of the polygon of its node positions.
class AreaMeter {
public:
    explicit AreaMeter(const Network& network)
        : network_(network), sweep_(network.edges().size(), 0.0), length_(network.edges().size(), -1.0) {}

    bool HasArea(const std::vector<int32_t>& cycle) {
        const std::vector<NetworkNode>& nodes = network_.nodes();
        const std::size_t L = cycle.size();
        if (L < 2) return true;
        const NetworkNode& first = nodes[static_cast<std::size_t>(cycle[0])];
        const FloatPoint origin{first.x, first.y};
        double doubled = 0, perimeter = 0;
        for (std::size_t i = 0; i < L; ++i) {
            const NetworkNode& A = nodes[static_cast<std::size_t>(cycle[i])];
            const int32_t b = cycle[(i + 1) % L];
            const NetworkNode& B = nodes[static_cast<std::size_t>(b)];
            const NodeMember* a = nullptr;
            for (const NodeMember& m : A.members)
                if (network_.FarNode(m) == b) {
                    a = &m;
                    break;
                }
            if (a == nullptr) return true;
            const auto e = static_cast<std::size_t>(a->edge);
            if (length_[e] < 0) Measure(e);
            doubled += (a->first ? sweep_[e] : -sweep_[e]) +
                       Cross(Minus(FloatPoint{A.x, A.y}, origin), Minus(FloatPoint{B.x, B.y}, origin));
            perimeter += length_[e];
        }
        return std::fabs(doubled) / 2 > kNodeTolerance * perimeter;
    }

private:
    void Measure(std::size_t e) {
        const NetworkEdge& ed = network_.edges()[e];
        const std::vector<NetworkPoint>& points = network_.points();
        const FloatPoint origin = points[static_cast<std::size_t>(ed.first)].anchor;
        double sweep = 0, length = 0;
        for (int32_t k = 0; k + 1 < ed.count; ++k) {
            const NetworkPoint& a = points[static_cast<std::size_t>(ed.first + k)];
            const NetworkPoint& b = points[static_cast<std::size_t>(ed.first + k + 1)];
            sweep += CubicSweep(Minus(a.anchor, origin), Minus(a.out, origin), Minus(b.in, origin), Minus(b.anchor, origin));
            length += std::hypot(static_cast<double>(b.anchor.x) - a.anchor.x, static_cast<double>(b.anchor.y) - a.anchor.y);
        }
        sweep_[e] = sweep;
        length_[e] = length;
    }

    const Network& network_;
    std::vector<double> sweep_, length_;  // length -1: not measured yet
};

}  // namespace

std::vector<uint8_t> CyclesWithArea(const Network& network, const std::vector<std::vector<int32_t>>& cycles) {
    AreaMeter meter(network);
    std::vector<uint8_t> flags(cycles.size(), 1);
    for (std::size_t c = 0; c < cycles.size(); ++c) flags[c] = meter.HasArea(cycles[c]) ? 1 : 0;
    return flags;
}

CycleSearchResult SearchAreaCycles(const Network& network, int32_t depth) {
    return CycleWalk(network, std::clamp(depth, 1, kMaxDepth)).Run();
}

std::vector<uint8_t> InnermostCycles(const Network& network, const std::vector<std::vector<int32_t>>& cycles,
                                     const std::vector<uint8_t>* measured) {
    const std::vector<NetworkNode>& nodes = network.nodes();
    std::vector<uint8_t> kept(cycles.size(), 1);
    std::optional<AreaMeter> meter;
    if (measured != nullptr) meter.emplace(network);
    const auto measure = [&](const std::vector<int32_t>& cycle) {
        for (const int32_t v : cycle)
            if ((*measured)[static_cast<std::size_t>(v)] != 0) return true;
        return false;
    };
    std::vector<IndexBox> boxes;
    boxes.reserve(cycles.size());
    for (const std::vector<int32_t>& cycle : cycles) {
        IndexBox box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (const int32_t v : cycle) {
            const NetworkNode& n = nodes[static_cast<std::size_t>(v)];
            box.minX = std::min(box.minX, n.x);
            box.minY = std::min(box.minY, n.y);
            box.maxX = std::max(box.maxX, n.x);
            box.maxY = std::max(box.maxY, n.y);
        }
        boxes.push_back(box);
    }
    // The ring of a cycle's node positions, closed by its first point again.
    std::vector<FloatPoint> ring;
    const auto ringOf = [&](const std::vector<int32_t>& cycle) -> std::span<const FloatPoint> {
        ring.clear();
        for (const int32_t v : cycle) {
            const NetworkNode& n = nodes[static_cast<std::size_t>(v)];
            ring.push_back(FloatPoint{n.x, n.y});
        }
        ring.push_back(ring.front());
        return ring;
    };
    // A point outside a ring's box lies outside the ring (its angle sum is
    // 0); a point equal to one of the ring's anchors is not tested (a ring
    // through the point's node has it as an anchor); a ring's closing point
    // repeats its first and answers as it did. A ring visited after it was
    // dropped would change nothing. Rings are only ever dropped, so a node
    // tested once has dropped every kept ring that holds it: tested again
    // for a later cycle it would find none, and is not.
    RingGrid grid(boxes, cycles);
    std::vector<uint8_t> tested(nodes.size(), 0);
    for (std::size_t a = 0; a < cycles.size(); ++a) {
        if (kept[a] == 0) continue;
        // A cycle of no area, dropped as its turn comes, has dropped nothing
        // and holds nothing: the same as never taking part.
        if (meter && measure(cycles[a]) && !meter->HasArea(cycles[a])) {
            kept[a] = 0;
            continue;
        }
        for (const int32_t v : cycles[a]) {
            if (tested[static_cast<std::size_t>(v)] != 0) continue;
            tested[static_cast<std::size_t>(v)] = 1;
            const NetworkNode& n = nodes[static_cast<std::size_t>(v)];
            const float x = n.x, y = n.y;
            grid.ForKeptAt(x, y, kept, [&](std::size_t b) {
                const IndexBox& box = boxes[b];
                if (x < box.minX || x > box.maxX || y < box.minY || y > box.maxY) return;
                const std::vector<int32_t>& through = cycles[b];
                if (kept[b] == 0 || std::find(through.begin(), through.end(), v) != through.end()) return;
                if (PointInRing(ringOf(through), x, y) == 1) kept[b] = 0;
            });
        }
    }
    return kept;
}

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

    // Middle points: each inner point against its neighbours as built, then
    // the first and the last point against theirs. The mean is taken as a
    // stored coordinate (rounded to float), so that a middle made as the mean
    // of its neighbours is found also where floats are coarser than the
    // tolerance (from 256 points on).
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

int64_t CountMeetingsOffNodes(const Network& network, std::vector<uint8_t>* marked) {
    if (marked != nullptr) marked->assign(network.nodes().size(), 0);
    const std::vector<NetworkNode>& nodes = network.nodes();
    const std::vector<NetworkEdge>& edges = network.edges();
    const std::vector<NetworkPoint>& points = network.points();
    if (edges.empty()) return 0;
    const FloatPoint origin = points.front().anchor;  // coordinates near it keep their digits
    // A piece is named by its first point; the edge of each point (-1 for
    // an edge's last point, which begins no piece). Fresh memory costs, so
    // boxes are read from the points again rather than kept.
    std::vector<int32_t> edgeOf(points.size(), -1);
    double extent = 0;
    std::size_t count = 0;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    const auto box = [&](int32_t i, double& x0, double& y0, double& x1, double& y1) {
        const NetworkPoint& a = points[static_cast<std::size_t>(i)];
        const NetworkPoint& b = points[static_cast<std::size_t>(i) + 1];
        x0 = std::min({a.anchor.x, a.out.x, b.in.x, b.anchor.x}), x1 = std::max({a.anchor.x, a.out.x, b.in.x, b.anchor.x});
        y0 = std::min({a.anchor.y, a.out.y, b.in.y, b.anchor.y}), y1 = std::max({a.anchor.y, a.out.y, b.in.y, b.anchor.y});
    };
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const NetworkEdge& ed = edges[e];
        for (int32_t k = 0; k + 1 < ed.count; ++k) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            box(ed.first + k, x0, y0, x1, y1);
            if (!std::isfinite(x0 + y0 + x1 + y1)) continue;
            edgeOf[static_cast<std::size_t>(ed.first + k)] = static_cast<int32_t>(e);
            extent += (x1 - x0) + (y1 - y0);
            minX = std::min(minX, x0), minY = std::min(minY, y0), maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
            ++count;
        }
    }
    if (count == 0) return 0;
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
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (edgeOf[i] < 0) continue;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            box(static_cast<int32_t>(i), x0, y0, x1, y1);
            for (int64_t y = row(y0 - kTouch); y <= row(y1 + kTouch); ++y)
                for (int64_t x = column(x0 - kTouch); x <= column(x1 + kTouch); ++x) {
                    const auto c = static_cast<std::size_t>(y * columns + x);
                    if (pass == 0)
                        ++first[c + 1];
                    else
                        members[static_cast<std::size_t>(--first[c + 1])] = static_cast<int32_t>(i);
                }
        }
        // Filled from each cell's end down, first[c + 1] ends at cell c's
        // start: moved down one, first[c] is cell c's start again.
        if (pass == 1) {
            for (std::size_t c = 0; c + 1 < first.size(); ++c) first[c] = first[c + 1];
            first.back() = static_cast<int32_t>(members.size());
        }
    }
    const auto bezier = [&](int32_t i) {
        const NetworkPoint& a = points[static_cast<std::size_t>(i)];
        const NetworkPoint& b = points[static_cast<std::size_t>(i) + 1];
        return MakeBezier(Minus(a.anchor, origin), Minus(a.out, origin), Minus(b.in, origin), Minus(b.anchor, origin));
    };
    const auto straight = [&](int32_t i) {
        const NetworkPoint& a = points[static_cast<std::size_t>(i)];
        const NetworkPoint& b = points[static_cast<std::size_t>(i) + 1];
        return a.out.x == a.anchor.x && a.out.y == a.anchor.y && b.in.x == b.anchor.x && b.in.y == b.anchor.y;
    };
    // The nodes at a piece's ends: -1 where it ends at an inner point of its edge.
    const auto ends = [&](int32_t i, int32_t& start, int32_t& end) {
        const NetworkEdge& ed = edges[static_cast<std::size_t>(edgeOf[static_cast<std::size_t>(i)])];
        start = i == ed.first ? ed.startNode : -1;
        end = i + 2 == ed.first + ed.count ? ed.endNode : -1;
    };
    const auto near = [&](const Vec& m, int32_t node) {
        const NetworkNode& n = nodes[static_cast<std::size_t>(node)];
        const Vec at = Minus(FloatPoint{n.x, n.y}, origin);
        return std::fabs(m.x - at.x) <= kNearNode && std::fabs(m.y - at.y) <= kNearNode;
    };
    std::vector<Vec> found, meetings;
    for (int64_t y = 0; y < rows; ++y)
        for (int64_t x = 0; x < columns; ++x) {
            const auto c = static_cast<std::size_t>(y * columns + x);
            for (int32_t u = first[c]; u < first[c + 1]; ++u) {
                const int32_t i = members[static_cast<std::size_t>(u)];
                const int32_t pathI = edgeOf[static_cast<std::size_t>(i)] / 2;
                double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
                box(i, ix0, iy0, ix1, iy1);
                for (int32_t v = u + 1; v < first[c + 1]; ++v) {
                    const int32_t j = members[static_cast<std::size_t>(v)];
                    if (edgeOf[static_cast<std::size_t>(j)] / 2 == pathI) continue;
                    double jx0 = 0, jy0 = 0, jx1 = 0, jy1 = 0;
                    box(j, jx0, jy0, jx1, jy1);
                    if (ix1 + kTouch < jx0 || jx1 + kTouch < ix0 || iy1 + kTouch < jy0 || jy1 + kTouch < iy0) continue;
                    if (column(std::max(ix0, jx0) - kTouch) != x || row(std::max(iy0, jy0) - kTouch) != y) continue;
                    found.clear();
                    int32_t is = -1, ie = -1, js = -1, je = -1;
                    ends(i, is, ie);
                    ends(j, js, je);
                    const Bezier bi = bezier(i), bj = bezier(j);
                    if (straight(i) && straight(j)) {
                        // Two straight pieces from one node at an angle (sine
                        // above 0.01) stay within the touch distance of one
                        // another only within 0.03 of their ends there, which
                        // lie within 0.0003 of each other: they meet at the node.
                        const bool shared = (is >= 0 && (is == js || is == je)) || (ie >= 0 && (ie == js || ie == je));
                        if (shared) {
                            const Vec u{bi.p3.x - bi.p0.x, bi.p3.y - bi.p0.y}, w{bj.p3.x - bj.p0.x, bj.p3.y - bj.p0.y};
                            const double c = Cross(u, w);
                            if (c * c > 1e-4 * (u.x * u.x + u.y * u.y) * (w.x * w.x + w.y * w.y)) continue;
                        }
                        SegmentMeetings(bi.p0, bi.p3, bj.p0, bj.p3, found);
                    } else {
                        CurveMeetings(bi, bj, 0, found);
                    }
                    if (found.empty()) continue;
                    for (const Vec& m : found) {
                        // At a node both lines end at, the lines meet as drawn.
                        bool atNode = false;
                        for (const int32_t a : {is, ie})
                            if (a >= 0 && (a == js || a == je) && near(m, a)) atNode = true;
                        if (atNode) continue;
                        meetings.push_back(m);
                        if (marked != nullptr)
                            for (const int32_t e : {edgeOf[static_cast<std::size_t>(i)], edgeOf[static_cast<std::size_t>(j)]}) {
                                const NetworkEdge& ed = edges[static_cast<std::size_t>(e)];
                                (*marked)[static_cast<std::size_t>(ed.startNode)] = 1;
                                (*marked)[static_cast<std::size_t>(ed.endNode)] = 1;
                            }
                    }
                }
            }
        }
    // Places: meetings linked by steps of at most kNearNode on each axis are
    // one (sorted by x, each linked with those not farther on x before it).
    std::sort(meetings.begin(), meetings.end(), [](const Vec& a, const Vec& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<int32_t> root(meetings.size());
    const auto find = [&](int32_t v) {
        while (root[static_cast<std::size_t>(v)] != v) v = root[static_cast<std::size_t>(v)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(v)])];
        return v;
    };
    int64_t places = 0;
    for (std::size_t i = 0; i < meetings.size(); ++i) {
        root[i] = static_cast<int32_t>(i);
        ++places;
        for (std::size_t k = i; k-- > 0 && meetings[i].x - meetings[k].x <= kNearNode;) {
            if (std::fabs(meetings[i].y - meetings[k].y) > kNearNode) continue;
            const int32_t a = find(static_cast<int32_t>(i)), b = find(static_cast<int32_t>(k));
            if (a != b) root[static_cast<std::size_t>(a)] = b, --places;
        }
    }
    return places;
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
        std::vector<uint8_t> nearMeetings;
        result.meetingsOffNodes = CountMeetingsOffNodes(network, &nearMeetings);
        const CycleSearchResult search = SearchAreaCycles(network, parameters.depth);
        result.cycles = static_cast<int64_t>(search.cycles.size());
        result.storeFull = search.full;
        // An outline of no area runs back along its lines, and lines that run
        // along one another meet away from their nodes: only cycles through
        // the ends of such lines are measured.
        const std::vector<uint8_t> kept = InnermostCycles(network, search.cycles, &nearMeetings);

        if (ErrorCode err = sLayer->SetCurrentLayer(layer)) return err;
        ArtHandle group = nullptr;
        if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &group)) return err;
        PathStyle style{};
        if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
        // Each area is written as its outline is made, so that the outlines
        // of a whole sheet are never held at once.
        std::vector<ArtHandle> used;
        for (std::size_t c = 0; c < search.cycles.size(); ++c) {
            if (kept[c] == 0) continue;
            used.clear();
            const std::vector<PathSegment> outline = AreaOutline(network, search.cycles[c], &used);
            for (ArtHandle art : used)
                if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, 0)) return err;
            if (outline.empty() || outline.size() > artkit::kMaxPathSegments) continue;
            ArtHandle path = nullptr;
            if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnTop, group, &path)) return err;
            if (ErrorCode err = sPathStyle->SetPathStyle(path, &style)) return err;
            if (ErrorCode err = artkit::WritePathSegments(path, outline, true)) return err;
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
