#include <geometry/area_nodes.hpp>

#include <geometry/geometry.hpp>
#include <geometry/ring_run.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <queue>

namespace {

constexpr float kNoMinimum = 999999999999999.0f;
// Grid cells of half a point: a query within the tolerance looks at one to
// four cells.
constexpr double kCellSize = 0.5;
// A path with more vertices than this is searched through its own grid.
constexpr std::size_t kGridFrom = 24;

bool Coincide(const FloatPoint& a, const FloatPoint& b) {
    return PointsCoincide(a.x, a.y, b.x, b.y, kAreaNodeTolerance) != 0;
}

void ShiftTo(AreaVertex& v, float x, float y) {
    const double dx = static_cast<double>(x) - v.anchor.x;
    const double dy = static_cast<double>(y) - v.anchor.y;
    v.in = FloatPoint{static_cast<float>(v.in.x + dx), static_cast<float>(v.in.y + dy)};
    v.out = FloatPoint{static_cast<float>(v.out.x + dx), static_cast<float>(v.out.y + dy)};
    v.anchor = FloatPoint{x, y};
}

void MoveToMidpoint(AreaVertex& a, AreaVertex& b) {
    const auto x = static_cast<float>((static_cast<double>(a.anchor.x) + b.anchor.x) / 2.0);
    const auto y = static_cast<float>((static_cast<double>(a.anchor.y) + b.anchor.y) / 2.0);
    ShiftTo(a, x, y);
    ShiftTo(b, x, y);
}

class Pass {
public:
    Pass(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes)
        : paths_(paths), nodes_(nodes), grids_(paths.size()), locator_(nodes) {}

    void Run() {
        std::vector<IndexBox> boxes;
        boxes.reserve(paths_.size());
        for (const AreaPath& p : paths_) boxes.push_back(p.box);
        const BoxOverlapIndex pairs(boxes);
        std::vector<int32_t> partners;
        for (std::size_t k = 0; k + 1 < paths_.size(); ++k) {
            partners.clear();
            pairs.LaterOverlapping(static_cast<int32_t>(k), partners);
            for (const int32_t t : partners) Pair(static_cast<int32_t>(k), t);
        }
    }

private:
    std::vector<AreaVertex>& Vertices(int32_t path) { return paths_[static_cast<std::size_t>(path)].vertices; }

    // The path's own grid of anchors, made on first use and kept up to date.
    PointGrid* Grid(int32_t path) {
        std::vector<AreaVertex>& vs = Vertices(path);
        if (vs.size() <= kGridFrom) return nullptr;
        std::unique_ptr<PointGrid>& grid = grids_[static_cast<std::size_t>(path)];
        if (!grid) {
            grid = std::make_unique<PointGrid>(kCellSize);
            for (std::size_t i = 0; i < vs.size(); ++i)
                grid->Insert(static_cast<int32_t>(i), vs[i].anchor.x, vs[i].anchor.y);
        }
        return grid.get();
    }

    // The lowest vertex of path above `after` that coincides with p, or -1.
    int32_t FirstCoinciding(int32_t path, PointGrid* grid, const FloatPoint& p, int32_t after) {
        const std::vector<AreaVertex>& vs = Vertices(path);
        if (grid == nullptr) {
            for (std::size_t j = static_cast<std::size_t>(after + 1); j < vs.size(); ++j)
                if (Coincide(p, vs[j].anchor)) return static_cast<int32_t>(j);
            return -1;
        }
        candidates_.clear();
        grid->Candidates(p.x, p.y, kAreaNodeTolerance, candidates_);
        int32_t best = -1;
        for (const int32_t j : candidates_)
            if (j > after && (best < 0 || j < best) && Coincide(p, vs[static_cast<std::size_t>(j)].anchor)) best = j;
        return best;
    }

    void Pair(int32_t k, int32_t t) {
        std::vector<AreaVertex>& K = Vertices(k);
        std::vector<AreaVertex>& T = Vertices(t);
        if (K.empty() || T.empty()) return;
        PointGrid* gridK = Grid(k);
        PointGrid* gridT = Grid(t);
        sharedK_.clear();
        sharedT_.clear();

        // Which vertices of K to visit: all of them, or, when K is the
        // larger path and has a grid, those that meet a vertex of T now or
        // after a vertex of T has moved (unvisited vertices of K never move).
        const bool visitAll = gridK == nullptr || K.size() <= T.size();
        std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> pending;
        auto addNear = [&](const FloatPoint& p, int32_t after) {
            candidates_.clear();
            gridK->Candidates(p.x, p.y, kAreaNodeTolerance, candidates_);
            for (const int32_t i : candidates_)
                if (i > after && Coincide(p, K[static_cast<std::size_t>(i)].anchor)) pending.push(i);
        };
        if (!visitAll)
            for (const AreaVertex& b : T) addNear(b.anchor, -1);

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
            for (int32_t j = FirstCoinciding(t, gridT, a.anchor, -1); j >= 0;
                 j = FirstCoinciding(t, gridT, a.anchor, j)) {
                AreaVertex& b = T[static_cast<std::size_t>(j)];
                sharedK_.push_back(i);
                sharedT_.push_back(j);
                MoveToMidpoint(a, b);
                if (gridK != nullptr) gridK->Move(i, a.anchor.x, a.anchor.y);
                if (gridT != nullptr) gridT->Move(j, b.anchor.x, b.anchor.y);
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
        node.position = FloatPoint{static_cast<float>((m * p.anchor.x + node.position.x) / (m + 1.0)),
                                   static_cast<float>((m * p.anchor.y + node.position.y) / (m + 1.0))};
        locator_.Place(found, node.position);
        // The anchor moves; the grid of its path follows.
        p.anchor = node.position;
        if (PointGrid* grid = grids_[static_cast<std::size_t>(path)].get()) grid->Move(vertex, p.anchor.x, p.anchor.y);
        p.node = found;
        if (std::find(node.members.begin(), node.members.end(), member) == node.members.end())
            node.members.push_back(member);
    }

    std::vector<AreaPath>& paths_;
    std::vector<AreaNode>& nodes_;
    std::vector<std::unique_ptr<PointGrid>> grids_;
    AreaNodeLocator locator_;
    std::vector<int32_t> candidates_;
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
