#include <geometry/area_nodes.hpp>

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/ring_run.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <queue>

namespace {

constexpr float kNoMinimum = 999999999999999.0f;
// Grid cells of half a point: a query within the tolerance looks at one to
// four cells.
constexpr double kCellSize = 0.5;
// A path with more vertices than this is searched through the grid; a
// shorter one is scanned, which is quicker at that size.
constexpr std::size_t kGridFrom = 128;

bool Coincide(const FloatPoint& a, const FloatPoint& b) {
    return PointsCoincide(a.x, a.y, b.x, b.y, kAreaNodeTolerance) != 0;
}

void ShiftTo(AreaVertex& v, float x, float y) {
    const double dx = static_cast<double>(x) - v.anchor.x;
    const double dy = static_cast<double>(y) - v.anchor.y;
    v.in = FloatPoint{RoundToFloat(v.in.x + dx), RoundToFloat(v.in.y + dy)};
    v.out = FloatPoint{RoundToFloat(v.out.x + dx), RoundToFloat(v.out.y + dy)};
    v.anchor = FloatPoint{x, y};
}

void MoveToMidpoint(AreaVertex& a, AreaVertex& b) {
    const auto x = RoundToFloat((static_cast<double>(a.anchor.x) + b.anchor.x) / 2.0);
    const auto y = RoundToFloat((static_cast<double>(a.anchor.y) + b.anchor.y) / 2.0);
    ShiftTo(a, x, y);
    ShiftTo(b, x, y);
}

class Pass {
public:
    Pass(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes)
        : paths_(paths), nodes_(nodes), locator_(nodes) {
        // One grid of the anchors of the large paths, named by their place
        // in all the paths; small paths are scanned.
        std::size_t total = 0;
        std::size_t gridded = 0;
        first_.reserve(paths_.size() + 1);
        for (const AreaPath& p : paths_) {
            first_.push_back(static_cast<int32_t>(total));
            total += p.vertices.size();
            if (p.vertices.size() > kGridFrom) gridded += p.vertices.size();
        }
        first_.push_back(static_cast<int32_t>(total));
        grid_ = std::make_unique<PointGrid>(kCellSize, gridded);
        for (std::size_t p = 0; p < paths_.size(); ++p) {
            if (paths_[p].vertices.size() <= kGridFrom) continue;
            for (std::size_t v = 0; v < paths_[p].vertices.size(); ++v) {
                const FloatPoint& a = paths_[p].vertices[v].anchor;
                grid_->Insert(first_[p] + static_cast<int32_t>(v), a.x, a.y);
            }
        }
    }

    // A pair of paths is compared when their boxes, grown by the tolerance,
    // touch: the boxes as read, each grown further as its anchors move out
    // of it, so that no pair whose vertices coincide is ever passed over.
    // The index holds the boxes as read; a path's partners are looked up
    // with its box grown by the tolerance and twice the farthest any anchor
    // has left its path's box so far, and again whenever that grows.
    void Run() {
        current_.reserve(paths_.size());
        for (const AreaPath& p : paths_) current_.push_back(p.box);
        const BoxOverlapIndex pairs(current_);
        std::vector<int32_t> partners;
        for (std::size_t k = 0; k + 1 < paths_.size(); ++k) {
            const auto pathK = static_cast<int32_t>(k);
            double reach = -1;
            int32_t done = pathK;
            for (bool again = true; again;) {
                again = false;
                reach = kAreaNodeTolerance + 2 * excursion_;
                partners.clear();
                pairs.LaterOverlapping(done, Grown(paths_[k].box, reach), partners);
                for (const int32_t t : partners) {
                    done = t;
                    if (BoxesTouchWithin(current_[k], current_[static_cast<std::size_t>(t)], kAreaNodeTolerance))
                        Pair(pathK, t);
                    if (kAreaNodeTolerance + 2 * excursion_ > reach) {
                        again = true;
                        break;
                    }
                }
            }
        }
    }

private:
    std::vector<AreaVertex>& Vertices(int32_t path) { return paths_[static_cast<std::size_t>(path)].vertices; }

    // Whether the pair's searches go through the grid (a path of a few
    // anchors is scanned).
    bool Large(int32_t path) { return Vertices(path).size() > kGridFrom; }

    // After a vertex's anchor has moved: its path's grid and box follow.
    void Moved(int32_t path, int32_t vertex) {
        const FloatPoint& to = Vertices(path)[static_cast<std::size_t>(vertex)].anchor;
        if (Large(path)) grid_->Move(first_[static_cast<std::size_t>(path)] + vertex, to.x, to.y);
        IndexBox& box = current_[static_cast<std::size_t>(path)];
        box.minX = std::min(box.minX, to.x);
        box.minY = std::min(box.minY, to.y);
        box.maxX = std::max(box.maxX, to.x);
        box.maxY = std::max(box.maxY, to.y);
        const IndexBox& read = paths_[static_cast<std::size_t>(path)].box;
        const double out = std::max({static_cast<double>(read.minX) - to.x, static_cast<double>(to.x) - read.maxX,
                                     static_cast<double>(read.minY) - to.y, static_cast<double>(to.y) - read.maxY});
        if (out > excursion_) excursion_ = out;
    }

    // A box grown by d, rounded outwards to floats.
    static IndexBox Grown(const IndexBox& b, double d) {
        constexpr float kDown = -std::numeric_limits<float>::infinity();
        constexpr float kUp = std::numeric_limits<float>::infinity();
        return IndexBox{std::nextafter(static_cast<float>(b.minX - d), kDown),
                        std::nextafter(static_cast<float>(b.minY - d), kDown),
                        std::nextafter(static_cast<float>(b.maxX + d), kUp),
                        std::nextafter(static_cast<float>(b.maxY + d), kUp)};
    }

    // The vertices of path near p (within the tolerance), in no order.
    void Near(int32_t path, const FloatPoint& p, std::vector<int32_t>& out) {
        out.clear();
        found_.clear();
        grid_->Candidates(p.x, p.y, kAreaNodeTolerance, found_);
        const int32_t from = first_[static_cast<std::size_t>(path)];
        const int32_t to = first_[static_cast<std::size_t>(path) + 1];
        const std::vector<AreaVertex>& vs = Vertices(path);
        for (const int32_t id : found_)
            if (id >= from && id < to && Coincide(p, vs[static_cast<std::size_t>(id - from)].anchor))
                out.push_back(id - from);
    }

    // The lowest vertex of path above `after` that coincides with p, or -1.
    int32_t FirstCoinciding(int32_t path, const FloatPoint& p, int32_t after) {
        const std::vector<AreaVertex>& vs = Vertices(path);
        if (!Large(path)) {
            for (std::size_t j = static_cast<std::size_t>(after + 1); j < vs.size(); ++j)
                if (Coincide(p, vs[j].anchor)) return static_cast<int32_t>(j);
            return -1;
        }
        Near(path, p, candidates_);
        int32_t best = -1;
        for (const int32_t j : candidates_)
            if (j > after && (best < 0 || j < best)) best = j;
        return best;
    }

    void Pair(int32_t k, int32_t t) {
        std::vector<AreaVertex>& K = Vertices(k);
        std::vector<AreaVertex>& T = Vertices(t);
        if (K.empty() || T.empty()) return;
        sharedK_.clear();
        sharedT_.clear();

        // Which vertices of K to visit: all of them, or, when K is the
        // larger path and searched through the grid, those that meet a
        // vertex of T now or after a vertex of T has moved (unvisited
        // vertices of K never move).
        const bool visitAll = !Large(k) || K.size() <= T.size();
        std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> pending;
        auto addNear = [&](const FloatPoint& p, int32_t after) {
            Near(k, p, nearK_);
            for (const int32_t i : nearK_)
                if (i > after) pending.push(i);
        };
        if (!visitAll)
            for (const AreaVertex& b : T) addNear(b.anchor, -1);

        // The box of T's anchors as they are now, grown as they move: a
        // vertex of K farther than the tolerance from it meets no vertex of
        // T (with a margin for the rounding of the differences).
        IndexBox reach = AnchorBox(T);
        auto mayMeet = [&reach](const FloatPoint& a) {
            const double m = kAreaNodeTolerance + 1e-6 + 1e-7 * std::max(std::fabs(a.x), std::fabs(a.y));
            return a.x >= reach.minX - m && a.x <= reach.maxX + m && a.y >= reach.minY - m && a.y <= reach.maxY + m;
        };
        auto grow = [&reach](const FloatPoint& b) {
            reach.minX = std::min(reach.minX, b.x);
            reach.minY = std::min(reach.minY, b.y);
            reach.maxX = std::max(reach.maxX, b.x);
            reach.maxY = std::max(reach.maxY, b.y);
        };

        int32_t last = -1;
        auto next = [&]() -> int32_t {
            if (visitAll) return last + 1 < static_cast<int32_t>(K.size()) ? last + 1 : -1;
            while (!pending.empty() && pending.top() <= last) pending.pop();
            if (pending.empty()) return -1;
            return pending.top();
        };
        for (int32_t i = next(); i >= 0; i = next()) {
            last = i;
            AreaVertex& a = K[static_cast<std::size_t>(i)];
            if (!mayMeet(a.anchor)) continue;
            for (int32_t j = FirstCoinciding(t, a.anchor, -1); j >= 0; j = FirstCoinciding(t, a.anchor, j)) {
                AreaVertex& b = T[static_cast<std::size_t>(j)];
                sharedK_.push_back(i);
                sharedT_.push_back(j);
                MoveToMidpoint(a, b);
                Moved(k, i);
                Moved(t, j);
                grow(b.anchor);
                if (!visitAll) addNear(b.anchor, i);
            }
        }
        if (sharedK_.empty()) return;

        AttachRunEnds(t, sharedT_);
        AttachRunEnds(k, sharedK_);
    }

    void AttachRunEnds(int32_t path, std::vector<int32_t>& shared) {
        std::sort(shared.begin(), shared.end());
        shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
        std::vector<AreaVertex>& vs = Vertices(path);
        for (const int32_t v : MarkedRunEnds(shared, static_cast<int32_t>(vs.size()))) Attach(path, v);
    }

    void Attach(int32_t path, int32_t vertex) {
        AreaVertex& p = Vertices(path)[static_cast<std::size_t>(vertex)];
        const AreaNodeMember member{path, vertex};
        const int32_t found = locator_.FirstNear(p.anchor.x, p.anchor.y);
        if (found < 0) {
            nodes_.push_back(AreaNode{p.anchor, {member}});
            const auto number = static_cast<int32_t>(nodes_.size() - 1);
            locator_.Place(number, p.anchor);
            p.node = number;
            return;
        }
        AreaNode& node = nodes_[static_cast<std::size_t>(found)];
        const double m = static_cast<double>(node.members.size());
        node.position = FloatPoint{RoundToFloat((m * p.anchor.x + node.position.x) / (m + 1.0)),
                                   RoundToFloat((m * p.anchor.y + node.position.y) / (m + 1.0))};
        locator_.Place(found, node.position);
        // The anchor moves; the grid of its path follows.
        p.anchor = node.position;
        Moved(path, vertex);
        p.node = found;
        if (std::find(node.members.begin(), node.members.end(), member) == node.members.end())
            node.members.push_back(member);
    }

    std::vector<AreaPath>& paths_;
    std::vector<AreaNode>& nodes_;
    std::vector<int32_t> first_;  // each path's first place in the grid, and the total
    std::unique_ptr<PointGrid> grid_;
    std::vector<IndexBox> current_;  // each path's box as read, grown as its anchors move
    double excursion_ = 0;           // the farthest any anchor has left its path's box as read
    AreaNodeLocator locator_;
    std::vector<int32_t> found_;
    std::vector<int32_t> candidates_;
    std::vector<int32_t> nearK_;
    std::vector<int32_t> sharedK_;
    std::vector<int32_t> sharedT_;
};

}  // namespace

IndexBox AnchorBox(std::span<const AreaVertex> vertices) {
    IndexBox box{kNoMinimum, kNoMinimum, -kNoMinimum, -kNoMinimum};
    for (const AreaVertex& v : vertices) {
        if (v.anchor.x < box.minX) box.minX = v.anchor.x;
        if (v.anchor.y < box.minY) box.minY = v.anchor.y;
        if (v.anchor.x > box.maxX) box.maxX = v.anchor.x;
        if (v.anchor.y > box.maxY) box.maxY = v.anchor.y;
    }
    return box;
}

void FindAreaNodes(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes) { Pass(paths, nodes).Run(); }

AreaNodeLocator::AreaNodeLocator(std::span<const AreaNode> nodes, double tolerance)
    : tolerance_(tolerance), grid_(kCellSize) {
    for (std::size_t i = 0; i < nodes.size(); ++i) Place(static_cast<int32_t>(i), nodes[i].position);
}

void AreaNodeLocator::Place(int32_t node, FloatPoint position) {
    if (node < 0) return;
    if (static_cast<std::size_t>(node) >= positions_.size()) positions_.resize(static_cast<std::size_t>(node) + 1);
    positions_[static_cast<std::size_t>(node)] = position;
    grid_.Move(node, position.x, position.y);
}

int32_t AreaNodeLocator::FirstNear(double x, double y, int32_t after) const {
    scratch_.clear();
    grid_.Candidates(x, y, tolerance_, scratch_);
    int32_t best = -1;
    for (const int32_t i : scratch_) {
        if (i <= after || (best >= 0 && i > best)) continue;
        const FloatPoint& p = positions_[static_cast<std::size_t>(i)];
        if (PointsCoincide(x, y, p.x, p.y, tolerance_) != 0) best = i;
    }
    return best;
}
