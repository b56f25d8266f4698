#include <geometry/area_nodes.hpp>

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

namespace {

// The node locator's grid cells: twice the tolerance, so that a query
// looks at one to four cells and meets only nodes within three times the
// tolerance, however densely the nodes lie.
double LocatorCellSize(double tolerance) { return tolerance > 0 ? 2 * tolerance : 1.0; }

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
        struct Keyed {
            float x, y;
            int32_t id;
        };
        std::vector<Keyed> order;
        order.reserve(pathOf_.size());
        int32_t id = 0;
        for (const AreaPath& p : paths_)
            for (const AreaVertex& v : p.vertices) {
                const FloatPoint& a = v.anchor;
                if (std::isfinite(a.x) && std::isfinite(a.y)) order.push_back(Keyed{a.x + 0.0f, a.y + 0.0f, id});
                ++id;
            }
        std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
            return std::tie(a.x, a.y, a.id) < std::tie(b.x, b.y, b.id);
        });
        siteVertices_.reserve(order.size());
        siteStart_.reserve(order.size() + 1);
        sitePosition_.reserve(order.size());
        sitePath_.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Keyed& k = order[i];
            const int32_t path = pathOf_[static_cast<std::size_t>(k.id)];
            if (i == 0 || k.x != order[i - 1].x || k.y != order[i - 1].y) {
                siteStart_.push_back(static_cast<int32_t>(i));
                sitePosition_.push_back(FloatPoint{k.x, k.y});
                sitePath_.push_back(path);
            } else if (sitePath_.back() != path) {
                sitePath_.back() = -1;  // vertices of several paths
            }
            siteVertices_.push_back(k.id);
        }
        siteStart_.push_back(static_cast<int32_t>(siteVertices_.size()));
    }

    // Sites that coincide join unless both hold vertices of one and the same
    // path only. The sites lie sorted by x, then y: each site looks at the
    // later sites of its own x upwards, and at each later x within the
    // tolerance from the first y within reach, so the work follows the sites
    // that really lie near each other.
    void JoinSites() {
        const std::size_t n = sitePosition_.size();
        joins_ = std::make_unique<Joins>(n);
        // Where each run of one x ends.
        std::vector<int32_t> columnEnd(n);
        for (std::size_t i = n; i-- > 0;)
            columnEnd[i] = i + 1 < n && sitePosition_[i + 1].x == sitePosition_[i].x ? columnEnd[i + 1]
                                                                                   : static_cast<int32_t>(i + 1);
        auto consider = [&](std::size_t s, std::size_t t) {
            const FloatPoint &p = sitePosition_[s], &q = sitePosition_[t];
            if (!Coincide(p.x, p.y, q.x, q.y)) return;
            if (sitePath_[s] >= 0 && sitePath_[s] == sitePath_[t]) return;
            joins_->Join(static_cast<int32_t>(s), static_cast<int32_t>(t));
        };
        for (std::size_t s = 0; s < n; ++s) {
            const FloatPoint& p = sitePosition_[s];
            // The y range scanned, wider than the tolerance so that no
            // rounding of its bounds passes over a site that coincides.
            const double bottom = static_cast<double>(p.y) - 2 * kAreaNodeTolerance;
            const double top = static_cast<double>(p.y) + 2 * kAreaNodeTolerance;
            // The same x, upwards.
            const auto end = static_cast<std::size_t>(columnEnd[s]);
            for (std::size_t t = s + 1; t < end && sitePosition_[t].y <= top; ++t) consider(s, t);
            // Each later x within reach.
            for (std::size_t column = end; column < n && static_cast<double>(sitePosition_[column].x) - p.x <= kAreaNodeTolerance;
                 column = static_cast<std::size_t>(columnEnd[column])) {
                const auto last = sitePosition_.begin() + columnEnd[column];
                auto t = std::lower_bound(sitePosition_.begin() + static_cast<std::ptrdiff_t>(column), last,
                                          bottom,
                                          [](const FloatPoint& q, double y) { return q.y < y; });
                for (; t != last && t->y <= top; ++t) consider(s, static_cast<std::size_t>(t - sitePosition_.begin()));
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
        const auto number = static_cast<int32_t>(pointStart_.size());
        pointStart_.push_back(static_cast<int32_t>(pointVertices_.size()));
        pathStart_.push_back(static_cast<int32_t>(pointPaths_.size()));
        const std::size_t firstPath = pointPaths_.size();
        for (const int32_t id : vertices) {
            ShiftTo(Vertex(id), x, y);
            Vertex(id).shared = true;
            pointOf_[static_cast<std::size_t>(id)] = number;
            pointVertices_.push_back(id);
            pointPaths_.push_back(pathOf_[static_cast<std::size_t>(id)]);
        }
        const auto from = pointPaths_.begin() + static_cast<std::ptrdiff_t>(firstPath);
        std::sort(from, pointPaths_.end());
        pointPaths_.erase(std::unique(from, pointPaths_.end()), pointPaths_.end());
    }

    // The joined sites as shared points; one that spreads too far keeps only
    // its sites of several paths, each a shared point of its own.
    void MakeSharedPoints() {
        pointOf_.assign(pathOf_.size(), -1);
        pointVertices_.reserve(siteVertices_.size());
        pointStart_.reserve(sitePosition_.size() + 1);
        pathStart_.reserve(sitePosition_.size() + 1);
        pointPaths_.reserve(siteVertices_.size());
        const std::size_t n = sitePosition_.size();
        std::vector<int32_t> rootOf(n);
        for (std::size_t s = 0; s < n; ++s) rootOf[s] = joins_->Root(static_cast<int32_t>(s));
        // The sites of each group, ascending, the groups in the order of
        // their lowest site (the root): counted out by root.
        std::vector<int32_t> place(n + 1, 0);
        for (std::size_t s = 0; s < n; ++s) ++place[static_cast<std::size_t>(rootOf[s]) + 1];
        for (std::size_t r = 0; r < n; ++r) place[r + 1] += place[r];
        std::vector<int32_t> bySite(n);
        for (std::size_t s = 0; s < n; ++s)
            bySite[static_cast<std::size_t>(place[static_cast<std::size_t>(rootOf[s])]++)] = static_cast<int32_t>(s);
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
        pointStart_.push_back(static_cast<int32_t>(pointVertices_.size()));
        pathStart_.push_back(static_cast<int32_t>(pointPaths_.size()));
    }

    std::span<const int32_t> PointVertices(std::size_t point) const {
        return std::span<const int32_t>(pointVertices_).subspan(
            static_cast<std::size_t>(pointStart_[point]),
            static_cast<std::size_t>(pointStart_[point + 1] - pointStart_[point]));
    }
    std::span<const int32_t> PointPaths(std::size_t point) const {
        return std::span<const int32_t>(pointPaths_).subspan(
            static_cast<std::size_t>(pathStart_[point]), static_cast<std::size_t>(pathStart_[point + 1] - pathStart_[point]));
    }

    void AddSiteAsPoint(std::size_t site, std::vector<int32_t>& vertices) {
        vertices.assign(siteVertices_.begin() + siteStart_[site], siteVertices_.begin() + siteStart_[site + 1]);
        AddSharedPoint(vertices);
    }

    bool PointHasPath(int32_t point, int32_t path) const {
        if (point < 0) return false;
        const std::span<const int32_t> paths = PointPaths(static_cast<std::size_t>(point));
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
        for (const int32_t q : PointPaths(static_cast<std::size_t>(pointOf_[static_cast<std::size_t>(id)]))) {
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
        const std::size_t points = pointStart_.size() - 1;
        std::vector<Member> members;
        members.reserve(pointVertices_.size());
        for (std::size_t point = 0; point < points; ++point)
            for (const int32_t id : PointVertices(point)) {
                const int32_t q = FirstRunEndPartner(id);
                if (q < 0) continue;
                const int32_t p = pathOf_[static_cast<std::size_t>(id)];
                members.push_back(Member{MeetingKey{std::min(p, q), std::max(p, q), p > q ? 0 : 1,
                                                    id - first_[static_cast<std::size_t>(p)]},
                                         static_cast<int32_t>(point), id});
            }
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
        std::vector<int32_t> nodeOf(points, -1);
        for (const Member& m : members) {
            int32_t& node = nodeOf[static_cast<std::size_t>(m.point)];
            if (node < 0) {
                node = static_cast<int32_t>(nodes_.size());
                nodes_.push_back(AreaNode{Vertex(m.vertex).anchor, {}});
                for (const int32_t id : PointVertices(static_cast<std::size_t>(m.point))) Vertex(id).node = node;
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
    std::vector<int32_t> pointOf_;        // each vertex id's shared point, -1 for none
    std::vector<int32_t> pointVertices_;  // each point's vertex ids, ascending, point by point
    std::vector<int32_t> pointStart_;     // each point's first place in pointVertices_, and the total
    std::vector<int32_t> pointPaths_;     // each point's paths, ascending, point by point
    std::vector<int32_t> pathStart_;      // each point's first place in pointPaths_, and the total
};

}  // namespace

void FindAreaNodes(std::vector<AreaPath>& paths, std::vector<AreaNode>& nodes) { Pass(paths, nodes).Run(); }

AreaNodeLocator::AreaNodeLocator(std::span<const AreaNode> nodes, double tolerance)
    : tolerance_(tolerance), grid_(LocatorCellSize(tolerance)) {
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
