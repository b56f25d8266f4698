#include "generalise.hpp"

#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/spatial_index.hpp>

#include <algorithm>
#include <cmath>
#include <queue>

namespace hadrum {
namespace {

const double kPi = 4 * std::atan(1.0);

IndexBox AnchorBox(const WorkPath& path) {
    IndexBox b{0, 0, 0, 0};
    if (path.segments.empty()) return b;
    b.minX = b.maxX = path.segments.front().anchor.x;
    b.minY = b.maxY = path.segments.front().anchor.y;
    for (const PathSegment& s : path.segments) {
        b.minX = std::min(b.minX, s.anchor.x);
        b.maxX = std::max(b.maxX, s.anchor.x);
        b.minY = std::min(b.minY, s.anchor.y);
        b.maxY = std::max(b.maxY, s.anchor.y);
    }
    return b;
}

bool Coincide(FloatPoint a, FloatPoint b) { return PointsCoincide(a.x, a.y, b.x, b.y, kSharedTolerance) != 0; }

// Moves a segment's anchor to `to`, its handles along.
void MoveSegment(PathSegment& s, double toX, double toY) {
    const double dx = toX - s.anchor.x, dy = toY - s.anchor.y;
    s.anchor = {RoundToFloat(toX), RoundToFloat(toY)};
    s.in = {RoundToFloat(s.in.x + dx), RoundToFloat(s.in.y + dy)};
    s.out = {RoundToFloat(s.out.x + dx), RoundToFloat(s.out.y + dy)};
}

void Include(IndexBox& box, FloatPoint p) {
    box.minX = std::min(box.minX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.maxX = std::max(box.maxX, p.x);
    box.maxY = std::max(box.maxY, p.y);
}

// Pairs in order, every vertex of a against every vertex of b.
Sharing ShareVerticesPairwise(WorkPaths& paths, std::span<const int32_t> table) {
    Sharing sharing;
    sharing.marks.resize(table.size());
    std::vector<IndexBox> boxes;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const WorkPath& p = paths[static_cast<std::size_t>(table[k])];
        sharing.marks[k].assign(p.segments.size(), kNotShared);
        boxes.push_back(AnchorBox(p));
    }
    for (std::size_t a = 0; a < table.size(); ++a)
        for (std::size_t b = a + 1; b < table.size(); ++b) {
            // Boxes grown by the tolerance, kept around anchors that move.
            if (!BoxesTouchWithin(boxes[a], boxes[b], kSharedTolerance)) continue;
            std::vector<PathSegment>& sa = paths[static_cast<std::size_t>(table[a])].segments;
            std::vector<PathSegment>& sb = paths[static_cast<std::size_t>(table[b])].segments;
            bool shared = false;
            for (std::size_t i = 0; i < sa.size(); ++i)
                for (std::size_t j = 0; j < sb.size(); ++j) {
                    if (!Coincide(sa[i].anchor, sb[j].anchor)) continue;
                    const double mx = (static_cast<double>(sa[i].anchor.x) + sb[j].anchor.x) / 2;
                    const double my = (static_cast<double>(sa[i].anchor.y) + sb[j].anchor.y) / 2;
                    MoveSegment(sa[i], mx, my);
                    MoveSegment(sb[j], mx, my);
                    Include(boxes[a], sa[i].anchor);
                    Include(boxes[b], sb[j].anchor);
                    sharing.marks[a][i] = static_cast<int32_t>(b);
                    sharing.marks[b][j] = static_cast<int32_t>(a);
                    shared = true;
                }
            if (shared) sharing.pairs.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
        }
    return sharing;
}

// One vertex of the outline table.
struct VertexRef {
    int32_t outline;
    int32_t vertex;
};

bool IsJunctionVertex(const std::vector<int32_t>& marks, std::size_t v) {
    const std::size_t n = marks.size();
    const int32_t mark = marks[v];
    if (mark == kNotShared) return false;
    const int32_t pred = marks[(v + n - 1) % n], succ = marks[(v + 1) % n];
    if (pred == kNotShared) return true;
    return (pred == mark) != (succ == mark);
}

}  // namespace

double RemovalThreshold(double distance, int32_t vertexDensity) {
    double t = (distance / 2.834647 + 1) / ((vertexDensity + 1) * 2.0);
    if (distance / 42.519705 > t) t = distance / 42.519705 + 0.0001;
    return t;
}

double VertexHeight(FloatPoint prev, FloatPoint cur, FloatPoint next) {
    const double toDegrees = 180 / kPi;
    const double a1 = ComputeDirectionAngle(prev.x, prev.y, cur.x, cur.y) * toDegrees;
    const double a2 = ComputeDirectionAngle(prev.x, prev.y, next.x, next.y) * toDegrees;
    const double delta = std::min({std::fabs(a1 - a2 - 360), std::fabs(a1 - a2), std::fabs(a1 - a2 + 360)});
    return std::fabs(std::sin(delta * kPi / 180)) * ComputeDistance(prev.x, prev.y, cur.x, cur.y);
}

Sharing ShareVertices(WorkPaths& paths, std::span<const int32_t> table) {
    // Every vertex of the table, with its outline and place.
    std::vector<FloatPoint> positions;
    std::vector<VertexRef> refs;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const WorkPath& p = paths[static_cast<std::size_t>(table[k])];
        for (std::size_t v = 0; v < p.segments.size(); ++v) {
            positions.push_back(p.segments[v].anchor);
            refs.push_back({static_cast<int32_t>(k), static_cast<int32_t>(v)});
        }
    }
    std::vector<StaticPointGrid::Point> points(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        points[i] = {static_cast<int32_t>(i), positions[i].x, positions[i].y};
    const StaticPointGrid grid(2 * kSharedTolerance, points);

    // The outlines each vertex coincides with; a near miss means moves that
    // change later comparisons, so the pairwise order decides then.
    std::vector<std::vector<std::vector<int32_t>>> partners(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
        partners[k].resize(paths[static_cast<std::size_t>(table[k])].segments.size());
    bool nearMiss = false;
    std::vector<int32_t> candidates;
    for (std::size_t i = 0; i < positions.size() && !nearMiss; ++i) {
        const FloatPoint a = positions[i];
        const VertexRef self = refs[i];
        candidates.clear();
        grid.Candidates(a.x, a.y, kSharedTolerance, candidates);
        for (int32_t j : candidates) {
            const VertexRef other = refs[static_cast<std::size_t>(j)];
            const FloatPoint b = positions[static_cast<std::size_t>(j)];
            if (other.outline == self.outline || !Coincide(a, b)) continue;
            if (a.x != b.x || a.y != b.y) nearMiss = true;
            partners[static_cast<std::size_t>(self.outline)][static_cast<std::size_t>(self.vertex)].push_back(
                other.outline);
        }
    }
    if (nearMiss) return ShareVerticesPairwise(paths, table);

    // Exact ties move nothing. The last pair that marks a vertex of outline k
    // is the one with the largest later outline, else the largest earlier one.
    Sharing sharing;
    sharing.marks.resize(table.size());
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (std::size_t k = 0; k < table.size(); ++k) {
        sharing.marks[k].assign(partners[k].size(), kNotShared);
        for (std::size_t v = 0; v < partners[k].size(); ++v) {
            const std::vector<int32_t>& with = partners[k][v];
            if (with.empty()) continue;
            const int32_t self = static_cast<int32_t>(k);
            int32_t later = kNotShared, earlier = kNotShared;
            for (int32_t o : with) {
                if (o > self) later = std::max(later, o);
                if (o < self) earlier = std::max(earlier, o);
                if (o > self) pairs.emplace_back(self, o);
            }
            sharing.marks[k][v] = later != kNotShared ? later : earlier;
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    sharing.pairs = std::move(pairs);
    return sharing;
}

JunctionIndex::JunctionIndex() : grid_(2 * kSharedTolerance) {}

JunctionIndex::JunctionIndex(std::span<const Junction> junctions)
    : grid_(2 * kSharedTolerance, junctions.size()) {
    for (std::size_t j = 0; j < junctions.size(); ++j)
        Insert(static_cast<int32_t>(j), {junctions[j].x, junctions[j].y});
}

void JunctionIndex::Insert(int32_t number, FloatPoint at) { grid_.Insert(number, at.x, at.y); }

void JunctionIndex::Move(int32_t number, FloatPoint to) { grid_.Move(number, to.x, to.y); }

int32_t JunctionIndex::Find(FloatPoint p, std::span<const Junction> junctions) const {
    candidates_.clear();
    grid_.Candidates(p.x, p.y, kSharedTolerance, candidates_);
    int32_t first = -1;
    for (int32_t j : candidates_) {
        if (first != -1 && j >= first) continue;
        const Junction& junction = junctions[static_cast<std::size_t>(j)];
        if (Coincide(p, {junction.x, junction.y})) first = j;
    }
    return first;
}

std::vector<Junction> FindJunctions(WorkPaths& paths, std::span<const int32_t> table, const Sharing& sharing) {
    std::vector<Junction> junctions;
    JunctionIndex index;
    const auto walk = [&](int32_t outline) {
        std::vector<PathSegment>& segments = paths[static_cast<std::size_t>(table[static_cast<std::size_t>(outline)])].segments;
        const std::vector<int32_t>& marks = sharing.marks[static_cast<std::size_t>(outline)];
        for (std::size_t v = 0; v < segments.size(); ++v) {
            if (!IsJunctionVertex(marks, v)) continue;
            FloatPoint& at = segments[v].anchor;
            const int32_t j = index.Find(at, junctions);
            if (j == -1) {
                junctions.push_back(Junction{at.x, at.y, {outline}});
                index.Insert(static_cast<int32_t>(junctions.size() - 1), at);
                continue;
            }
            Junction& junction = junctions[static_cast<std::size_t>(j)];
            const double n = static_cast<double>(junction.outlines.size());
            junction.x = RoundToFloat((n * at.x + junction.x) / (n + 1));
            junction.y = RoundToFloat((n * at.y + junction.y) / (n + 1));
            index.Move(j, {junction.x, junction.y});
            at = {junction.x, junction.y};
            if (std::find(junction.outlines.begin(), junction.outlines.end(), outline) == junction.outlines.end())
                junction.outlines.push_back(outline);
        }
    };
    for (const auto& [a, b] : sharing.pairs) {
        walk(a);
        walk(b);
    }
    return junctions;
}

bool GeneraliseOutline(WorkPath& path, std::span<const Junction> junctions, const JunctionIndex& index,
                       double threshold) {
    std::vector<PathSegment>& s = path.segments;
    const std::size_t n = s.size();
    const uint8_t corner = n > 0 ? s.back().corner : 1;
    std::vector<uint8_t> fixed(n, 0);
    for (std::size_t v = 0; v < n; ++v) {
        const int32_t j = index.Find(s[v].anchor, junctions);
        if (j == -1) continue;
        const FloatPoint at{junctions[static_cast<std::size_t>(j)].x, junctions[static_cast<std::size_t>(j)].y};
        s[v].anchor = s[v].in = s[v].out = at;
        fixed[v] = 1;
    }

    // The vertices left as a list (cyclic for a closed path), the candidates
    // in a queue by height and position; an entry whose vertex has changed
    // neighbours since it was queued is stale.
    std::vector<int32_t> prev(n), next(n);
    for (std::size_t v = 0; v < n; ++v) {
        prev[v] = static_cast<int32_t>(v) - 1;
        next[v] = static_cast<int32_t>(v) + 1;
    }
    if (path.closed && n > 0) {
        prev[0] = static_cast<int32_t>(n - 1);
        next[n - 1] = 0;
    }
    std::vector<uint32_t> version(n, 0);
    std::vector<uint8_t> alive(n, 1);
    struct Entry {
        double height;
        int32_t vertex;
        uint32_t version;
        bool operator>(const Entry& o) const { return height != o.height ? height > o.height : vertex > o.vertex; }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    const auto candidate = [&](int32_t v) {
        return !fixed[static_cast<std::size_t>(v)] && prev[static_cast<std::size_t>(v)] >= 0 &&
               next[static_cast<std::size_t>(v)] < static_cast<int32_t>(n);
    };
    const auto push = [&](int32_t v) {
        if (!candidate(v)) return;
        const auto u = static_cast<std::size_t>(v);
        queue.push({VertexHeight(s[static_cast<std::size_t>(prev[u])].anchor, s[u].anchor,
                                 s[static_cast<std::size_t>(next[u])].anchor),
                    v, version[u]});
    };
    for (std::size_t v = 0; v < n; ++v) push(static_cast<int32_t>(v));

    std::size_t left = n;
    const std::size_t least = path.closed ? 3 : 2;
    while (left > least) {
        while (!queue.empty()) {
            const Entry& top = queue.top();
            if (alive[static_cast<std::size_t>(top.vertex)] && top.version == version[static_cast<std::size_t>(top.vertex)])
                break;
            queue.pop();
        }
        if (queue.empty()) break;
        const Entry lowest = queue.top();
        if (lowest.height > threshold) break;
        queue.pop();
        const auto v = static_cast<std::size_t>(lowest.vertex);
        alive[v] = 0;
        const int32_t p = prev[v], q = next[v];
        next[static_cast<std::size_t>(p)] = q;
        prev[static_cast<std::size_t>(q)] = p;
        --left;
        for (int32_t w : {p, q}) {
            ++version[static_cast<std::size_t>(w)];
            push(w);
        }
        if (!(lowest.height < threshold)) break;
    }

    if (left < least) return false;
    std::vector<PathSegment> kept;
    kept.reserve(left);
    for (std::size_t v = 0; v < n; ++v) {
        if (!alive[v]) continue;
        PathSegment segment = s[v];
        segment.corner = corner;
        kept.push_back(segment);
    }
    s = std::move(kept);
    return true;
}

void GeneraliseOutlines(WorkPaths& paths, double threshold, bool onMarkerLayer) {
    std::vector<int32_t> table;
    if (!onMarkerLayer)
        for (std::size_t p = 0; p < paths.size(); ++p)
            if (paths[p].closed) table.push_back(static_cast<int32_t>(p));
    const Sharing sharing = ShareVertices(paths, table);
    const std::vector<Junction> junctions = FindJunctions(paths, table, sharing);
    const JunctionIndex index(junctions);
    WorkPaths kept;
    kept.reserve(paths.size());
    for (WorkPath& path : paths)
        if (GeneraliseOutline(path, junctions, index, threshold)) kept.push_back(std::move(path));
    paths = std::move(kept);
}

}  // namespace hadrum
