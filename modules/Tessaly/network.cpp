// The track network of a run: flattening, junctions of track ends, the
// snap of placeholders onto track points and their projection onto track
// pieces, each with the plain method beside the indexed one that gives the
// same result.
#include "tessaly.hpp"

#include <geometry/bezier.hpp>
#include <geometry/spatial_index.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace tessaly {

void WriteDefaults(void* block) {
    auto* p = static_cast<TessalyParameters*>(block);
    p->maxDistance = kDefaultMaxDistance;
    p->bezierTolerance = kDefaultBezierTolerance;
    p->symbolEntry = 0;
}

void FlattenTrack(std::span<const PathSegment> segments, bool closed, double tolerance,
                  std::vector<FloatPoint>& points) {
    if (segments.empty()) return;
    std::array<SubdivisionPoint, kSubdivisions + 1> buffer{};
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const int32_t last =
            SubdivideAndThin(BezierPieceOf(segments[i - 1], segments[i]), buffer, kSubdivisions, tolerance);
        for (int32_t k = 0; k < last; ++k) points.push_back(buffer[static_cast<std::size_t>(k)].anchor);
    }
    if (!closed) points.push_back(segments.back().anchor);
}

void TrackNetwork::AddTrack(FloatPoint boxMin, FloatPoint boxMax, std::span<const FloatPoint> trackPoints) {
    tracks.push_back(Track{boxMin, boxMax, static_cast<int32_t>(points.size()),
                           static_cast<int32_t>(trackPoints.size())});
    points.insert(points.end(), trackPoints.begin(), trackPoints.end());
    junctionOf.resize(points.size(), -1);
}

double PieceDirection(FloatPoint p, FloatPoint q) {
    return ComputeDirectionAngle(p.x, p.y, q.x, q.y) * 180.0 / 3.1415926535;
}

double MeanDirection(double a, double b) {
    if (b - a > 180.0)
        b -= 360.0;
    else if (b - a < -180.0)
        b += 360.0;
    if (std::fabs(b - a) == 180.0) return a + 90.0;
    return (a + b) / 2.0;
}

namespace {

// ---- a grid of cells over points ----------------------------------------------------

// Cell coordinates are clamped so that absurd coordinates share border cells
// instead of overflowing; the exact tests after the look-up decide.
int64_t CellOf(double v, double size) {
    const double c = std::floor(v / size);
    constexpr double kLimit = 1e12;
    if (!(c > -kLimit)) return static_cast<int64_t>(-kLimit);
    if (!(c < kLimit)) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(c);
}

struct CellKeyHash {
    std::size_t operator()(const std::pair<int64_t, int64_t>& k) const noexcept {
        return std::hash<int64_t>()(k.first * 0x9E3779B97F4A7C15LL ^ k.second);
    }
};

class PointGrid {
public:
    explicit PointGrid(double size) : size_(size) {}
    void Add(FloatPoint p, int32_t id) { cells_[{CellOf(p.x, size_), CellOf(p.y, size_)}].push_back(id); }
    // The ids of every point that may lie within reach of p on both axes
    // (and some more), in no particular order.
    template <class Visit>
    void Near(FloatPoint p, double reach, Visit visit) const {
        const int64_t x0 = CellOf(p.x - reach, size_) - 1, x1 = CellOf(p.x + reach, size_) + 1;
        const int64_t y0 = CellOf(p.y - reach, size_) - 1, y1 = CellOf(p.y + reach, size_) + 1;
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                if (auto it = cells_.find({x, y}); it != cells_.end())
                    for (int32_t id : it->second) visit(id);
    }

private:
    double size_;
    std::unordered_map<std::pair<int64_t, int64_t>, std::vector<int32_t>, CellKeyHash> cells_;
};

// ---- junctions -----------------------------------------------------------------------

// The ends of track t: its first and its last point.
std::array<int32_t, 2> EndsOf(const Track& t) { return {t.firstPoint, t.firstPoint + t.pointCount - 1}; }

// The boxes grown by the end tolerance touch: the pre-check of TryJoin never
// passes over ends that meet.
bool BoxesTouch(const Track& a, const Track& b) {
    return BoxesTouchWithin(IndexBox{a.boxMin.x, a.boxMin.y, a.boxMax.x, a.boxMax.y},
                            IndexBox{b.boxMin.x, b.boxMin.y, b.boxMax.x, b.boxMax.y}, kEndTolerance);
}

bool EndsMeet(FloatPoint a, FloatPoint b) {
    return std::fabs(static_cast<double>(a.x) - b.x) < kEndTolerance &&
           std::fabs(static_cast<double>(a.y) - b.y) < kEndTolerance;
}

int32_t OpenJunction(TrackNetwork& network, int32_t point, int32_t track) {
    const auto j = static_cast<int32_t>(network.junctions.size());
    network.junctions.push_back(Junction{{JunctionEnd{point, track}}});
    network.junctionOf[static_cast<std::size_t>(point)] = j;
    return j;
}

// Takes the end into junction j when it is free, its track's box touches
// the opening track's and it meets the opening end.
void TryJoin(TrackNetwork& network, int32_t j, int32_t openingTrack, int32_t point, int32_t track) {
    if (network.junctionOf[static_cast<std::size_t>(point)] >= 0) return;
    const Track& a = network.tracks[static_cast<std::size_t>(openingTrack)];
    const Track& b = network.tracks[static_cast<std::size_t>(track)];
    if (!BoxesTouch(a, b)) return;
    Junction& junction = network.junctions[static_cast<std::size_t>(j)];
    const FloatPoint opening = network.points[static_cast<std::size_t>(junction.ends.front().point)];
    if (!EndsMeet(opening, network.points[static_cast<std::size_t>(point)])) return;
    junction.ends.push_back(JunctionEnd{point, track});
    network.junctionOf[static_cast<std::size_t>(point)] = j;
}

// ---- directions at a track point ------------------------------------------------------

const Track& TrackOf(const TrackNetwork& network, int32_t track) {
    return network.tracks[static_cast<std::size_t>(track)];
}

FloatPoint PointAt(const TrackNetwork& network, int32_t i) { return network.points[static_cast<std::size_t>(i)]; }

// The direction of the piece at a track end: the first piece at its first
// point, the last piece otherwise.
double EndDirection(const TrackNetwork& network, const JunctionEnd& end) {
    const Track& t = TrackOf(network, end.track);
    if (end.point == t.firstPoint) return PieceDirection(PointAt(network, end.point), PointAt(network, end.point + 1));
    return PieceDirection(PointAt(network, end.point - 1), PointAt(network, end.point));
}

// The junctions by the exact coordinates of their first ends (the first
// junction wins when several share them).
struct PointKeyHash {
    std::size_t operator()(const std::pair<uint32_t, uint32_t>& k) const noexcept {
        return std::hash<uint64_t>()((static_cast<uint64_t>(k.first) << 32) | k.second);
    }
};
using JunctionIndex = std::unordered_map<std::pair<uint32_t, uint32_t>, int32_t, PointKeyHash>;

std::pair<uint32_t, uint32_t> KeyOf(FloatPoint p) {
    // +0.0f folds -0 onto 0, which compare equal.
    const float x = p.x + 0.0f, y = p.y + 0.0f;
    uint32_t bx = 0, by = 0;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return {bx, by};
}

JunctionIndex IndexJunctions(const TrackNetwork& network) {
    JunctionIndex index;
    for (std::size_t j = 0; j < network.junctions.size(); ++j)
        index.emplace(KeyOf(PointAt(network, network.junctions[j].ends.front().point)), static_cast<int32_t>(j));
    return index;
}

// The track that holds point i (tracks hold consecutive ranges of points).
int32_t TrackHolding(const TrackNetwork& network, int32_t i) {
    const auto it = std::upper_bound(network.tracks.begin(), network.tracks.end(), i,
                                     [](int32_t point, const Track& t) { return point < t.firstPoint; });
    return static_cast<int32_t>(it - network.tracks.begin()) - 1;
}

// Moves the placeholder onto track point i with the direction there.
void SnapOnto(const TrackNetwork& network, const JunctionIndex& junctions, Placeholder& placeholder, int32_t i) {
    const FloatPoint p = PointAt(network, i);
    placeholder.position = p;
    placeholder.state = kOnTrackPoint;
    if (auto it = junctions.find(KeyOf(p)); it != junctions.end()) {
        const Junction& junction = network.junctions[static_cast<std::size_t>(it->second)];
        if (junction.kind() == 1) {
            placeholder.angle = EndDirection(network, junction.ends[0]);
        } else if (junction.kind() == 2) {
            const JunctionEnd& a = junction.ends[0];
            const JunctionEnd& b = junction.ends[1];
            const bool aStarts = a.point == TrackOf(network, a.track).firstPoint;
            const bool bStarts = b.point == TrackOf(network, b.track).firstPoint;
            double second = EndDirection(network, b);
            // Both tracks leave the junction, or both arrive: the second
            // runs the other way round.
            if (aStarts == bStarts) second += 180.0;
            placeholder.angle = MeanDirection(EndDirection(network, a), second);
        } else {
            placeholder.angle = 0.0;
            placeholder.state = kOnBranching;
        }
        return;
    }
    const Track& t = TrackOf(network, TrackHolding(network, i));
    const bool hasBefore = i > t.firstPoint;
    const bool hasAfter = i < t.firstPoint + t.pointCount - 1;
    const double before = hasBefore ? PieceDirection(PointAt(network, i - 1), p) : 0.0;
    const double after = hasAfter ? PieceDirection(p, PointAt(network, i + 1)) : 0.0;
    if (hasBefore && hasAfter)
        placeholder.angle = MeanDirection(before, after);
    else
        placeholder.angle = hasBefore ? before : after;
}

// ---- projection ------------------------------------------------------------------------

// Projects the placeholder onto the piece from point a to a + 1; true when
// it moved.
bool ProjectOnto(const TrackNetwork& network, int32_t a, Placeholder& placeholder, double maxDistance) {
    const FloatPoint pa = PointAt(network, a), pb = PointAt(network, a + 1), p = placeholder.position;
    const double radians = ComputeDirectionAngle(pa.x, pa.y, pb.x, pb.y);
    const double d = radians * 180.0 / 3.1415926535;
    const double alpha = FoldDirectionDifference(PieceDirection(pa, p) - d);
    const double beta = FoldDirectionDifference(PieceDirection(pb, p) - d + 180.0);
    if (!(alpha <= 90.0 && beta <= 90.0)) return false;
    const double ap = ComputeDistance(pa.x, pa.y, p.x, p.y);
    const double alphaRadians = alpha * 3.1415926535 / 180.0;
    if (!(std::fabs(std::sin(alphaRadians)) * ap <= maxDistance)) return false;
    const double along = std::cos(alphaRadians) * ap;
    placeholder.position = FloatPoint{static_cast<float>(pa.x + std::cos(radians) * along),
                                      static_cast<float>(pa.y + std::sin(radians) * along)};
    placeholder.angle = d;
    placeholder.state = kToReplace;
    return true;
}

}  // namespace

// ---- junctions -------------------------------------------------------------------------

void FindJunctionsByPairs(TrackNetwork& network) {
    network.junctions.clear();
    std::fill(network.junctionOf.begin(), network.junctionOf.end(), -1);
    const auto n = static_cast<int32_t>(network.tracks.size());
    for (int32_t t = 0; t < n; ++t) {
        for (int32_t end : EndsOf(network.tracks[static_cast<std::size_t>(t)])) {
            if (network.junctionOf[static_cast<std::size_t>(end)] >= 0) continue;
            const int32_t j = OpenJunction(network, end, t);
            for (int32_t u = t + 1; u < n; ++u)
                for (int32_t other : EndsOf(network.tracks[static_cast<std::size_t>(u)]))
                    TryJoin(network, j, t, other, u);
        }
    }
}

void FindJunctions(TrackNetwork& network) {
    network.junctions.clear();
    std::fill(network.junctionOf.begin(), network.junctionOf.end(), -1);
    const auto n = static_cast<int32_t>(network.tracks.size());
    // Ends numbered 2t (first) and 2t + 1 (last): their order is the order
    // in which the pairwise walk meets them.
    PointGrid grid(kEndTolerance);
    for (int32_t t = 0; t < n; ++t) {
        const auto ends = EndsOf(network.tracks[static_cast<std::size_t>(t)]);
        for (int32_t k = 0; k < 2; ++k) grid.Add(PointAt(network, ends[static_cast<std::size_t>(k)]), 2 * t + k);
    }
    std::vector<int32_t> candidates;
    for (int32_t t = 0; t < n; ++t) {
        for (int32_t end : EndsOf(network.tracks[static_cast<std::size_t>(t)])) {
            if (network.junctionOf[static_cast<std::size_t>(end)] >= 0) continue;
            const int32_t j = OpenJunction(network, end, t);
            candidates.clear();
            grid.Near(PointAt(network, end), kEndTolerance, [&](int32_t id) {
                if (id / 2 > t) candidates.push_back(id);
            });
            std::sort(candidates.begin(), candidates.end());
            for (int32_t id : candidates) {
                const int32_t u = id / 2;
                TryJoin(network, j, t, EndsOf(network.tracks[static_cast<std::size_t>(u)])[static_cast<std::size_t>(id % 2)],
                        u);
            }
        }
    }
}

// ---- snapping --------------------------------------------------------------------------

void SnapToTrackPointsByScan(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance) {
    const JunctionIndex junctions = IndexJunctions(network);
    for (Placeholder& placeholder : placeholders) {
        const FloatPoint p = placeholder.position;
        int32_t best = -1;
        double bestDistance = 0.0;
        for (std::size_t i = 0; i < network.points.size(); ++i) {
            const FloatPoint q = network.points[i];
            const double d = ComputeDistance(p.x, p.y, q.x, q.y);
            if (d < maxDistance && (best < 0 || d < bestDistance)) {
                best = static_cast<int32_t>(i);
                bestDistance = d;
            }
        }
        if (best >= 0) SnapOnto(network, junctions, placeholder, best);
    }
}

void SnapToTrackPoints(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance) {
    if (!(maxDistance > 0.0)) return;  // nothing lies strictly closer
    if (!std::isfinite(maxDistance)) return SnapToTrackPointsByScan(network, placeholders, maxDistance);
    const JunctionIndex junctions = IndexJunctions(network);
    PointGrid grid(maxDistance);
    for (std::size_t i = 0; i < network.points.size(); ++i) grid.Add(network.points[i], static_cast<int32_t>(i));
    for (Placeholder& placeholder : placeholders) {
        const FloatPoint p = placeholder.position;
        int32_t best = -1;
        double bestDistance = 0.0;
        grid.Near(p, maxDistance, [&](int32_t i) {
            const FloatPoint q = PointAt(network, i);
            const double d = ComputeDistance(p.x, p.y, q.x, q.y);
            if (d < maxDistance && (best < 0 || d < bestDistance || (d == bestDistance && i < best))) {
                best = i;
                bestDistance = d;
            }
        });
        if (best >= 0) SnapOnto(network, junctions, placeholder, best);
    }
}

// ---- projection ------------------------------------------------------------------------

void ProjectOntoPiecesByWalk(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance) {
    for (const Track& t : network.tracks) {
        for (int32_t a = t.firstPoint; a + 1 < t.firstPoint + t.pointCount; ++a) {
            for (Placeholder& placeholder : placeholders) {
                if (placeholder.state == kOnTrackPoint) placeholder.state = kToReplace;
                if (placeholder.state == kNotAdjusted) ProjectOnto(network, a, placeholder, maxDistance);
            }
        }
    }
}

void ProjectOntoPieces(const TrackNetwork& network, std::span<Placeholder> placeholders, double maxDistance) {
    if (network.tracks.empty()) return;
    for (Placeholder& placeholder : placeholders)
        if (placeholder.state == kOnTrackPoint) placeholder.state = kToReplace;
    if (!(maxDistance >= 0.0) || !std::isfinite(maxDistance))
        return ProjectOntoPiecesByWalk(network, placeholders, maxDistance);

    // The placeholders still to adjust, by x: each piece tries only those
    // within its box widened by the reach (and a margin for rounding), in
    // the walk's order of pieces, so the first piece that takes one is the
    // walk's.
    std::vector<std::pair<float, int32_t>> byX;
    for (std::size_t i = 0; i < placeholders.size(); ++i)
        if (placeholders[i].state == kNotAdjusted)
            byX.emplace_back(placeholders[i].position.x, static_cast<int32_t>(i));
    std::sort(byX.begin(), byX.end());
    for (const Track& t : network.tracks) {
        for (int32_t a = t.firstPoint; a + 1 < t.firstPoint + t.pointCount; ++a) {
            const FloatPoint pa = PointAt(network, a), pb = PointAt(network, a + 1);
            const double length = ComputeDistance(pa.x, pa.y, pb.x, pb.y);
            const double reach = maxDistance * 1.0001 + 1e-3 + 1e-4 * (length + maxDistance);
            const double minX = std::min(pa.x, pb.x) - reach, maxX = std::max(pa.x, pb.x) + reach;
            const double minY = std::min(pa.y, pb.y) - reach, maxY = std::max(pa.y, pb.y) + reach;
            auto it = std::lower_bound(byX.begin(), byX.end(), minX,
                                       [](const std::pair<float, int32_t>& e, double x) { return e.first < x; });
            for (; it != byX.end() && it->first <= maxX; ++it) {
                Placeholder& placeholder = placeholders[static_cast<std::size_t>(it->second)];
                if (placeholder.state != kNotAdjusted) continue;
                if (placeholder.position.y < minY || placeholder.position.y > maxY) continue;
                ProjectOnto(network, a, placeholder, maxDistance);
            }
        }
    }
}

}  // namespace tessaly
