#include <geometry/area_nodes.hpp>

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// Grid cells of half a point: a query within the tolerance looks at one to
// four cells.
constexpr double kCellSize = 0.5;

bool Coincide(double x1, double y1, double x2, double y2) {
    return PointsCoincide(x1, y1, x2, y2, kAreaNodeTolerance) != 0;
}

void ShiftTo(AreaVertex& v, float x, float y) {
    const double dx = static_cast<double>(x) - v.anchor.x;
    const double dy = static_cast<double>(y) - v.anchor.y;
    v.in = FloatPoint{RoundToFloat(v.in.x + dx), RoundToFloat(v.in.y + dy)};
    v.out = FloatPoint{RoundToFloat(v.out.x + dx), RoundToFloat(v.out.y + dy)};
    v.anchor = FloatPoint{x, y};
}

// Union-find over the distinct anchor positions.
class Joins {
public:
    explicit Joins(std::size_t n) : parent_(n) {
        for (std::size_t i = 0; i < n; ++i) parent_[i] = static_cast<int32_t>(i);
    }
    int32_t Root(int32_t i) {
        while (parent_[static_cast<std::size_t>(i)] != i) {
            int32_t& p = parent_[static_cast<std::size_t>(i)];
            p = parent_[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    }
    void Join(int32_t a, int32_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) parent_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int32_t> parent_;
};

// Where a node vertex is first met: the pair (lower path, higher path), T's
// vertices before K's, then the vertex's place in its path.
struct MeetingKey {
    int32_t low, high, side, vertex;
    friend bool operator<(const MeetingKey& a, const MeetingKey& b) {
        return std::tie(a.low, a.high, a.side, a.vertex) < std::tie(b.low, b.high, b.side, b.vertex);
    }
};

class Pass {
public:
    Pass(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes) : paths_(paths), nodes_(nodes) {
        first_.reserve(paths_.size() + 1);
        int32_t total = 0;
        for (const AreaPath& p : paths_) {
            first_.push_back(total);
            total += static_cast<int32_t>(p.vertices.size());
        }
        first_.push_back(total);
        pathOf_.reserve(static_cast<std::size_t>(total));
        for (std::size_t p = 0; p < paths_.size(); ++p)
            pathOf_.insert(pathOf_.end(), paths_[p].vertices.size(), static_cast<int32_t>(p));
    }

    void Run() {
        FindSites();
        JoinSites();
        MakeSharedPoints();
        MakeNodes();
    }

private:
    const AreaVertex& Vertex(int32_t id) const {
        const auto p = static_cast<std::size_t>(pathOf_[static_cast<std::size_t>(id)]);
        return paths_[p].vertices[static_cast<std::size_t>(id - first_[p])];
    }
    AreaVertex& Vertex(int32_t id) {
        const auto p = static_cast<std::size_t>(pathOf_[static_cast<std::size_t>(id)]);
        return paths_[p].vertices[static_cast<std::size_t>(id - first_[p])];
    }

    // The distinct anchor positions (-0 taken as 0), each with its vertices
    // in reading order; vertices with a coordinate that is not finite
    // coincide with nothing and form no site.
    void FindSites() {
        std::vector<int32_t> order;
        order.reserve(pathOf_.size());
        for (int32_t id = 0; id < static_cast<int32_t>(pathOf_.size()); ++id) {
            const FloatPoint& a = Vertex(id).anchor;
            if (std::isfinite(a.x) && std::isfinite(a.y)) order.push_back(id);
        }
        auto key = [this](int32_t id) {
            const FloatPoint& a = Vertex(id).anchor;
            return std::pair<float, float>{a.x + 0.0f, a.y + 0.0f};
        };
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            const auto ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : a < b;
        });
        siteVertices_ = std::move(order);
        for (std::size_t i = 0; i < siteVertices_.size(); ++i) {
            const int32_t id = siteVertices_[i];
            const int32_t path = pathOf_[static_cast<std::size_t>(id)];
            if (i == 0 || key(id) != key(siteVertices_[i - 1])) {
                siteStart_.push_back(static_cast<int32_t>(i));
                const auto k = key(id);
                sitePosition_.push_back(FloatPoint{k.first, k.second});
                sitePath_.push_back(path);
            } else if (sitePath_.back() != path) {
                sitePath_.back() = -1;  // vertices of several paths
            }
        }
        siteStart_.push_back(static_cast<int32_t>(siteVertices_.size()));
    }

    // Sites that coincide join unless both hold vertices of one and the same
    // path only.
    void JoinSites() {
        const std::size_t n = sitePosition_.size();
        joins_ = std::make_unique<Joins>(n);
        std::vector<StaticPointGrid::Point> points;
        points.reserve(n);
        for (std::size_t s = 0; s < n; ++s)
            points.push_back(StaticPointGrid::Point{static_cast<int32_t>(s), sitePosition_[s].x, sitePosition_[s].y});
        const StaticPointGrid grid(kCellSize, points);
        std::vector<int32_t> near;
        for (std::size_t s = 0; s < n; ++s) {
            const FloatPoint& p = sitePosition_[s];
            near.clear();
            grid.Candidates(p.x, p.y, kAreaNodeTolerance, near);
            for (const int32_t t : near) {
                if (static_cast<std::size_t>(t) <= s) continue;
                const FloatPoint& q = sitePosition_[static_cast<std::size_t>(t)];
                if (!Coincide(p.x, p.y, q.x, q.y)) continue;
                if (sitePath_[s] >= 0 && sitePath_[s] == sitePath_[static_cast<std::size_t>(t)]) continue;
                joins_->Join(static_cast<int32_t>(s), t);
            }
        }
    }

    void AddSharedPoint(std::vector<int32_t>& vertices) {
        std::sort(vertices.begin(), vertices.end());
        double sx = 0, sy = 0;
        for (const int32_t id : vertices) {
            sx += Vertex(id).anchor.x;
            sy += Vertex(id).anchor.y;
        }
        const auto k = static_cast<double>(vertices.size());
        const float x = RoundToFloat(sx / k), y = RoundToFloat(sy / k);
        const auto number = static_cast<int32_t>(pointPaths_.size());
        std::vector<int32_t> paths;
        for (const int32_t id : vertices) {
            ShiftTo(Vertex(id), x, y);
            Vertex(id).shared = true;
            pointOf_[static_cast<std::size_t>(id)] = number;
            paths.push_back(pathOf_[static_cast<std::size_t>(id)]);
        }
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        pointPaths_.push_back(std::move(paths));
        pointVertices_.push_back(vertices);
    }

    // The joined sites as shared points; one that spreads too far keeps only
    // its sites of several paths, each a shared point of its own.
    void MakeSharedPoints() {
        pointOf_.assign(pathOf_.size(), -1);
        const std::size_t n = sitePosition_.size();
        std::vector<int32_t> rootOf(n);
        for (std::size_t s = 0; s < n; ++s) rootOf[s] = joins_->Root(static_cast<int32_t>(s));
        // The sites of each group, the groups in the order of their lowest site.
        std::vector<int32_t> bySite(n);
        for (std::size_t s = 0; s < n; ++s) bySite[s] = static_cast<int32_t>(s);
        std::stable_sort(bySite.begin(), bySite.end(),
                         [&](int32_t a, int32_t b) { return rootOf[static_cast<std::size_t>(a)] < rootOf[static_cast<std::size_t>(b)]; });
        std::vector<int32_t> vertices;
        for (std::size_t i = 0; i < n;) {
            std::size_t j = i;
            const int32_t root = rootOf[static_cast<std::size_t>(bySite[i])];
            while (j < n && rootOf[static_cast<std::size_t>(bySite[j])] == root) ++j;
            auto siteOf = [&](std::size_t k) { return static_cast<std::size_t>(bySite[k]); };
            if (j - i == 1) {
                if (sitePath_[siteOf(i)] < 0) AddSiteAsPoint(siteOf(i), vertices);
            } else {
                double minX = sitePosition_[siteOf(i)].x, maxX = minX;
                double minY = sitePosition_[siteOf(i)].y, maxY = minY;
                for (std::size_t k = i; k < j; ++k) {
                    const FloatPoint& p = sitePosition_[siteOf(k)];
                    minX = std::min(minX, static_cast<double>(p.x));
                    maxX = std::max(maxX, static_cast<double>(p.x));
                    minY = std::min(minY, static_cast<double>(p.y));
                    maxY = std::max(maxY, static_cast<double>(p.y));
                }
                if (maxX - minX > kSharedPointSpread || maxY - minY > kSharedPointSpread) {
                    for (std::size_t k = i; k < j; ++k)
                        if (sitePath_[siteOf(k)] < 0) AddSiteAsPoint(siteOf(k), vertices);
                } else {
                    vertices.clear();
                    for (std::size_t k = i; k < j; ++k) {
                        const std::size_t s = siteOf(k);
                        vertices.insert(vertices.end(), siteVertices_.begin() + siteStart_[s],
                                        siteVertices_.begin() + siteStart_[s + 1]);
                    }
                    AddSharedPoint(vertices);
                }
            }
            i = j;
        }
    }

    void AddSiteAsPoint(std::size_t site, std::vector<int32_t>& vertices) {
        vertices.assign(siteVertices_.begin() + siteStart_[site], siteVertices_.begin() + siteStart_[site + 1]);
        AddSharedPoint(vertices);
    }

    bool PointHasPath(int32_t point, int32_t path) const {
        if (point < 0) return false;
        const std::vector<int32_t>& paths = pointPaths_[static_cast<std::size_t>(point)];
        return std::binary_search(paths.begin(), paths.end(), path);
    }

    // The lowest path with which the vertex ends a shared run, or -1.
    int32_t FirstRunEndPartner(int32_t id) const {
        const int32_t path = pathOf_[static_cast<std::size_t>(id)];
        const auto n = static_cast<int32_t>(paths_[static_cast<std::size_t>(path)].vertices.size());
        const int32_t place = id - first_[static_cast<std::size_t>(path)];
        const int32_t before = first_[static_cast<std::size_t>(path)] + (place + n - 1) % n;
        const int32_t after = first_[static_cast<std::size_t>(path)] + (place + 1) % n;
        const int32_t pointBefore = pointOf_[static_cast<std::size_t>(before)];
        const int32_t pointAfter = pointOf_[static_cast<std::size_t>(after)];
        for (const int32_t q : pointPaths_[static_cast<std::size_t>(pointOf_[static_cast<std::size_t>(id)])]) {
            if (q == path) continue;
            if (!PointHasPath(pointBefore, q) || !PointHasPath(pointAfter, q)) return q;
        }
        return -1;
    }

    void MakeNodes() {
        struct Member {
            MeetingKey key;
            int32_t point;
            int32_t vertex;
        };
        std::vector<Member> members;
        for (std::size_t point = 0; point < pointVertices_.size(); ++point)
            for (const int32_t id : pointVertices_[point]) {
                const int32_t q = FirstRunEndPartner(id);
                if (q < 0) continue;
                const int32_t p = pathOf_[static_cast<std::size_t>(id)];
                members.push_back(Member{MeetingKey{std::min(p, q), std::max(p, q), p > q ? 0 : 1,
                                                    id - first_[static_cast<std::size_t>(p)]},
                                         static_cast<int32_t>(point), id});
            }
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
        std::vector<int32_t> nodeOf(pointVertices_.size(), -1);
        for (const Member& m : members) {
            int32_t& node = nodeOf[static_cast<std::size_t>(m.point)];
            if (node < 0) {
                node = static_cast<int32_t>(nodes_.size());
                nodes_.push_back(AreaNode{Vertex(m.vertex).anchor, {}});
                for (const int32_t id : pointVertices_[static_cast<std::size_t>(m.point)]) Vertex(id).node = node;
            }
            const int32_t p = pathOf_[static_cast<std::size_t>(m.vertex)];
            nodes_[static_cast<std::size_t>(node)].members.push_back(
                AreaNodeMember{p, m.vertex - first_[static_cast<std::size_t>(p)]});
        }
    }

    std::vector<AreaPath>& paths_;
    std::vector<AreaNode>& nodes_;
    std::vector<int32_t> first_;   // each path's first vertex id, and the total
    std::vector<int32_t> pathOf_;  // each vertex id's path
    // Sites: the distinct anchor positions.
    std::vector<int32_t> siteVertices_;  // vertex ids by site
    std::vector<int32_t> siteStart_;     // each site's first place in siteVertices_, and the total
    std::vector<FloatPoint> sitePosition_;
    std::vector<int32_t> sitePath_;  // the one path of a site's vertices, -1 for several
    std::unique_ptr<Joins> joins_;
    // Shared points.
    std::vector<int32_t> pointOf_;                   // each vertex id's shared point, -1 for none
    std::vector<std::vector<int32_t>> pointPaths_;     // each point's paths, ascending
    std::vector<std::vector<int32_t>> pointVertices_;  // each point's vertex ids, ascending
};

}  // namespace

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
