#include "adaption.hpp"

#include <artkit/layers.hpp>
#include <artkit/path_io.hpp>
#include <artkit/selection.hpp>
#include <geometry/bezier.hpp>
#include <geometry/corner.hpp>
#include <geometry/ring_run.hpp>
#include <geometry/spatial_index.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace adaption {
namespace {

constexpr double kRadiusFactor = 1.414;
constexpr double kHandleReach = 0.01;      // |dx| + |dy| of a handle that counts as on its anchor
constexpr double kDuplicateReach = 0.0001;

double Reach(const FloatPoint& handle, const FloatPoint& anchor) {
    return std::fabs(static_cast<double>(handle.x) - anchor.x) + std::fabs(static_cast<double>(handle.y) - anchor.y);
}

bool HandlesOff(const PathSegment& s) {
    return s.in.x != s.anchor.x || s.in.y != s.anchor.y || s.out.x != s.anchor.x || s.out.y != s.anchor.y;
}

int32_t PiecesAlongLargerAxis(const FloatPoint& a, const FloatPoint& b, double step) {
    const double dx = std::fabs(static_cast<double>(b.x) - a.x), dy = std::fabs(static_cast<double>(b.y) - a.y);
    const double m = std::trunc((dx > dy ? dx : dy) / step);
    if (!(m >= 2.0)) return 2;
    return m > 1e9 ? 1'000'000'000 : static_cast<int32_t>(m);
}

SubdivisionPoint RecordOf(const PathSegment& s) { return SubdivisionPoint{s.anchor, s.in, s.anchor, s.out, s.anchor}; }

}  // namespace

void Box::Add(const FloatPoint& p) {
    minX = std::min<double>(minX, p.x);
    minY = std::min<double>(minY, p.y);
    maxX = std::max<double>(maxX, p.x);
    maxY = std::max<double>(maxY, p.y);
}

void WriteDefaults(void* block) {
    auto* p = static_cast<AdaptionParameters*>(block);
    p->distance = kDefaultDistance;
    p->layerEntry = 0;
}

RunParameters SanitisedForRun(const AdaptionParameters& block) {
    RunParameters p{};
    p.distance = std::isnan(block.distance) ? kDefaultDistance : std::clamp(block.distance, kMinDistance, kMaxDistance);
    std::size_t n = 0;
    while (n < kLayerNameLength && block.layerName[n] != '\0') ++n;
    std::memcpy(p.layerName, block.layerName, n);
    p.layerName[n] = '\0';
    return p;
}

int32_t IsCollinear(float x1, float y1, float x2, float y2, float x3, float y3) {
    const double ax = static_cast<double>(x2) - x1, ay = static_cast<double>(y2) - y1;
    const double bx = static_cast<double>(x3) - x2, by = static_cast<double>(y3) - y2;
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0)) return 1;
    const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
    return std::fabs(cross) < 0.01 * std::hypot(ax, ay) * std::hypot(bx, by) && dot > 0 ? 1 : 0;
}

int32_t DensifyStraightSegment(const PathSegment& a, const PathSegment& b, double step,
                               std::vector<SubdivisionPoint>& out, int32_t limit) {
    const int32_t m = PiecesAlongLargerAxis(a.anchor, b.anchor, step / 2.0);
    const double dx = static_cast<double>(b.anchor.x) - a.anchor.x, dy = static_cast<double>(b.anchor.y) - a.anchor.y;
    const auto moved = [&](const FloatPoint& p, double f) {
        return FloatPoint{static_cast<float>(p.x + f * dx), static_cast<float>(p.y + f * dy)};
    };
    const int32_t count = std::min(m, limit);
    out.clear();
    out.reserve(static_cast<std::size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const double f = static_cast<double>(k) / m;
        SubdivisionPoint r{};
        r.anchor = moved(a.anchor, f);
        r.in = moved(a.in, f);
        r.out = moved(a.out, f);
        r.P01 = r.P23 = r.anchor;
        out.push_back(r);
    }
    return m;
}

// ---- the reference ----------------------------------------------------------

Reference BuildReference(std::span<const PathSegment> segments, bool closed, double t) {
    Reference ref;
    ref.closed = closed;
    std::vector<PathSegment> vertices(segments.begin(), segments.end());
    for (const PathSegment& s : vertices) {
        ref.box.Add(s.anchor);
        ref.hasHandles = ref.hasHandles || HandlesOff(s);
    }
    if (closed && !vertices.empty()) vertices.push_back(vertices.front());
    std::vector<SubdivisionPoint> records;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const auto piece = static_cast<int32_t>(i);
        ref.vertices.push_back(static_cast<int32_t>(ref.points.size()));
        const PathSegment& a = vertices[i];
        const PathSegment& b = vertices[i + 1];
        int32_t m = 0;
        if (!ref.hasHandles) {
            m = DensifyStraightSegment(a, b, t / 2.0, records, kMaxBezierNodes);
        } else {
            // More pieces than a subdivision makes get that many.
            m = std::min(PiecesAlongLargerAxis(a.anchor, b.anchor, t / 2.0), kMaxBezierNodes);
            records.assign(static_cast<std::size_t>(m), SubdivisionPoint{});
            SubdivideBezier(BezierPieceOf(a, b), records, m);
            records[0].P01 = records[0].P23 = a.anchor;
        }
        for (std::size_t k = 0; k < records.size(); ++k) ref.points.push_back(ReferencePoint{records[k], k != 0, piece});
    }
    const auto pieces = static_cast<int32_t>(ref.vertices.size());
    ref.vertices.push_back(static_cast<int32_t>(ref.points.size()));
    if (closed)
        ref.points.push_back(ReferencePoint{ref.points.front().point, false, pieces});
    else if (!vertices.empty())
        ref.points.push_back(ReferencePoint{RecordOf(vertices.back()), false, pieces});
    return ref;
}

// ---- matching ---------------------------------------------------------------

struct GridMatcher::Grids {
    std::unique_ptr<StaticPointGrid> reference;
};

GridMatcher::GridMatcher(const Reference& reference, double t) : reference_(reference), t_(t), grids_(new Grids) {
    std::vector<StaticPointGrid::Point> points;
    points.reserve(reference.points.size());
    for (std::size_t i = 0; i < reference.points.size(); ++i) {
        const FloatPoint& a = reference.points[i].point.anchor;
        points.push_back({static_cast<int32_t>(i), a.x, a.y});
    }
    grids_->reference = std::make_unique<StaticPointGrid>(t > 0 ? t : 1.0, points);
}

GridMatcher::~GridMatcher() { delete grids_; }

const std::vector<int32_t>& GridMatcher::MatchReference(std::span<const WorkPoint> path) {
    match_.resize(reference_.points.size(), -1);
    for (const int32_t r : touched_) match_[static_cast<std::size_t>(r)] = -1;
    touched_.clear();
    if (path.empty()) return match_;
    Box box;
    std::vector<StaticPointGrid::Point> points;
    points.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        box.Add(path[i].anchor);
        points.push_back({static_cast<int32_t>(i), path[i].anchor.x, path[i].anchor.y});
    }
    const StaticPointGrid grid(t_ > 0 ? t_ : 1.0, points);
    std::vector<int32_t> near, candidates;
    grids_->reference->CandidatesInBox(box.minX - t_, box.minY - t_, box.maxX + t_, box.maxY + t_, near);
    for (const int32_t r : near) {
        const FloatPoint& a = reference_.points[static_cast<std::size_t>(r)].point.anchor;
        candidates.clear();
        grid.Candidates(a.x, a.y, t_, candidates);
        int32_t best = -1;
        double bestDistance = 0;
        for (const int32_t p : candidates) {
            const FloatPoint& b = path[static_cast<std::size_t>(p)].anchor;
            const double d = ComputeDistance(a.x, a.y, b.x, b.y);
            if (d > t_) continue;
            if (best < 0 || d < bestDistance || (d == bestDistance && p < best)) best = p, bestDistance = d;
        }
        match_[static_cast<std::size_t>(r)] = best;
        if (best >= 0) touched_.push_back(r);
    }
    return match_;
}

void GridMatcher::MatchPath(std::span<WorkPoint> path, int32_t lo, int32_t hi) {
    std::vector<int32_t> candidates;
    for (WorkPoint& p : path) {
        candidates.clear();
        grids_->reference->Candidates(p.anchor.x, p.anchor.y, t_, candidates);
        int32_t best = -1;
        double bestDistance = 0;
        for (const int32_t r : candidates) {
            if (r < lo || r >= hi) continue;
            const FloatPoint& b = reference_.points[static_cast<std::size_t>(r)].point.anchor;
            const double d = ComputeDistance(p.anchor.x, p.anchor.y, b.x, b.y);
            if (d > t_) continue;
            if (best < 0 || d < bestDistance || (d == bestDistance && r < best)) best = r, bestDistance = d;
        }
        p.match = best;
    }
}

// ---- adapting one path ------------------------------------------------------

std::vector<WorkPoint> DensifyPath(std::span<const PathSegment> segments, bool closed, double t) {
    std::vector<WorkPoint> points;
    const auto n = static_cast<int32_t>(segments.size());
    std::vector<SubdivisionPoint> records;
    for (int32_t e = 1; e <= (closed ? n : n - 1); ++e) {
        const PathSegment& p = segments[static_cast<std::size_t>(e - 1)];
        const PathSegment& c = segments[static_cast<std::size_t>(e % n)];
        const bool curved = Reach(p.in, p.anchor) > kHandleReach || Reach(p.out, p.anchor) > kHandleReach ||
                            Reach(c.in, c.anchor) > kHandleReach || Reach(c.out, c.anchor) > kHandleReach;
        int32_t m = 0;
        if (!curved) {
            m = DensifyStraightSegment(p, c, t / 2.0, records, kMaxPointsPerSegment);
        } else {
            m = PiecesAlongLargerAxis(p.anchor, c.anchor, 5.0 * t);
            m = std::min(m, kMaxBezierNodes);
            records.assign(static_cast<std::size_t>(m), SubdivisionPoint{});
            SubdivideBezier(BezierPieceOf(p, c), records, m);
            records.resize(static_cast<std::size_t>(std::min(m, kMaxPointsPerSegment)));
        }
        for (std::size_t k = 0; k < records.size(); ++k) {
            WorkPoint w{records[k].in, records[k].anchor, records[k].out, e - 1, static_cast<double>(k) / m,
                        k == 0 ? e - 1 : -1, -1};
            if (k == 0) w.in = p.in, w.out = p.out;
            points.push_back(w);
        }
    }
    const int32_t last = closed ? 0 : n - 1;
    const PathSegment& l = segments[static_cast<std::size_t>(last)];
    points.push_back(WorkPoint{l.in, l.anchor, l.out, closed ? n : n - 1, 0.0, last, -1, -1});
    for (std::size_t i = 0; i < points.size(); ++i) points[i].drawn = static_cast<int32_t>(i);
    return points;
}

namespace {

// One pass of the runs over a path's points against reference positions
// [lo, hi) (on a closed reference the ring of its points without the
// closing copy).
class Pass {
public:
    Pass(const Reference& ref, Matcher& matcher, int32_t lo, int32_t hi)
        : ref_(ref), matcher_(matcher), lo_(lo), hi_(hi),
          ring_(ref.closed ? static_cast<int32_t>(ref.points.size()) - 1 : 0) {}

    std::vector<WorkPoint> Run(std::vector<WorkPoint>& path) {
        refMatch_ = &matcher_.MatchReference(path);
        matcher_.MatchPath(path, lo_, ring_ > 0 ? std::min(hi_, ring_) : hi_);
        // A vertex that the first of two passes wrote keeps its place: taken
        // into a run of the second half, the piece written across it would
        // leave the reference.
        if (lo_ > 0)
            for (WorkPoint& p : path)
                if (p.reference >= 0 && !At(p.reference).inserted) p.match = -1;
        out_.clear();
        const std::size_t n = path.size();
        std::size_t i = 0;
        while (i < n) {
            if (path[i].match < 0) {
                out_.push_back(Plain(path[i]));
                ++i;
                continue;
            }
            const int32_t start = path[i].match;
            int64_t pos = 0;
            steps_.assign(1, {0, path[i].drawn});
            ++i;
            bool reversal = false;
            while (i < n && path[i].match >= 0) {
                const int64_t next = pos + Step(Position(start, pos), path[i].match);
                if (((next < 0) != (next < pos)) && std::llabs(next - pos) > 2) {
                    reversal = true;
                    break;
                }
                pos = next;
                steps_.push_back({pos, path[i].drawn});
                ++i;
            }
            EmitRun(start, pos);
            if (reversal) {
                out_.push_back(Plain(path[i]));
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    static WorkPoint Plain(const WorkPoint& p) {
        WorkPoint w = p;
        w.match = -1;
        return w;
    }

    // The reference position pos steps from start (on a ring, wrapped).
    int32_t Position(int32_t start, int64_t pos) const {
        if (ring_ > 0) return RingPosition(start, pos, ring_);
        return static_cast<int32_t>(start + pos);
    }
    // The steps from position x to position y; on a ring the short way round.
    int64_t Step(int32_t x, int32_t y) const {
        if (ring_ <= 0) return static_cast<int64_t>(y) - x;
        int64_t d = ((static_cast<int64_t>(y) - x) % ring_ + ring_) % ring_;
        if (d > ring_ / 2) d -= ring_;
        return d;
    }

    const ReferencePoint& At(int32_t r) const { return ref_.points[static_cast<std::size_t>(r)]; }
    int32_t RefMatch(int32_t r) const { return (*refMatch_)[static_cast<std::size_t>(r)]; }

    void Emit(int32_t r, const FloatPoint& in, const FloatPoint& out, int32_t drawn) {
        WorkPoint w{in, At(r).point.anchor, out, -1, 0.0, -1, -1, r};
        w.drawn = drawn;
        out_.push_back(w);
    }

    // For each of the len reference positions a run visits, the drawn point
    // of the run that came nearest to it: the first of the run's points
    // whose steps reached it, else the last one before it (the first one
    // for those before any). The run's end stands for its last point.
    std::vector<int32_t> DrawnAlongRun(int64_t len, bool forward) const {
        std::vector<int32_t> drawn(static_cast<std::size_t>(len), -1);
        for (const auto& [pos, d] : steps_) {
            const auto k = static_cast<std::size_t>(std::clamp<int64_t>(forward ? pos : -pos, 0, len - 1));
            if (drawn[k] < 0) drawn[k] = d;
        }
        int32_t last = steps_.front().second;
        for (int32_t& d : drawn) {
            if (d < 0) d = last;
            last = d;
        }
        return drawn;
    }

    // A run from reference position start, pos steps on (negative: backwards).
    void EmitRun(int32_t start, int64_t pos) {
        const SubdivisionPoint& s = At(start).point;
        const bool forward = pos >= 0;
        int64_t len = std::llabs(pos) + 1;
        if (ring_ > 0) len = std::min<int64_t>(len, ring_ + 1);
        if (len <= 2) {
            Emit(start, s.anchor, s.out, steps_.front().second);
            return;
        }
        const std::vector<int32_t> drawn = DrawnAlongRun(len, forward);
        Emit(start, s.anchor, forward ? s.out : s.in, drawn.front());
        std::vector<int32_t> visited;
        if (ring_ > 0) {
            visited = RingRunPositions(
                RingRun{start, static_cast<int32_t>(len), forward ? RingDirection::kForward : RingDirection::kBackward},
                ring_);
        } else {
            for (int64_t k = 0; k < len; ++k) visited.push_back(static_cast<int32_t>(forward ? start + k : start - k));
        }
        // The first vertex after the start, and the output index of its written copy.
        int32_t nextVertex = -1;
        std::ptrdiff_t nextWritten = -1;
        for (std::size_t k = 0; k < visited.size(); ++k) {
            const int32_t r = visited[k];
            const ReferencePoint& p = At(r);
            if (p.inserted) continue;
            if (k > 0 && nextVertex < 0) nextVertex = r;
            if (RefMatch(r) < 0) continue;
            if (forward)
                Emit(r, p.point.in, p.point.out, drawn[k]);
            else
                Emit(r, p.point.out, p.point.in, drawn[k]);
            if (k > 0 && r == nextVertex && nextWritten < 0) nextWritten = static_cast<std::ptrdiff_t>(out_.size()) - 1;
        }
        if (ref_.hasHandles && At(start).inserted && nextWritten >= 0)
            out_[static_cast<std::size_t>(nextWritten)].in = forward ? s.P23 : s.P01;
        const int32_t end = visited.back();
        const ReferencePoint& x = At(end);
        if (x.inserted && RefMatch(end) >= 0) {
            const std::size_t before = out_.size() - 1;
            if (forward)
                Emit(end, x.point.in, x.point.out, steps_.back().second);
            else
                Emit(end, x.point.out, x.point.in, steps_.back().second);
            if (ref_.hasHandles) {
                out_.back().out = x.point.anchor;
                out_[before].out = forward ? x.point.P01 : x.point.P23;
            }
        }
    }

    const Reference& ref_;
    Matcher& matcher_;
    int32_t lo_, hi_;
    int32_t ring_;
    const std::vector<int32_t>* refMatch_ = nullptr;
    std::vector<WorkPoint> out_;
    std::vector<std::pair<int64_t, int32_t>> steps_;  // the run so far: its points' steps from the start and drawn points
};

// The control points of the piece of segment s between parameters a < b.
void SubPieceHandles(const BezierPiece& c, double a, double b, const FloatPoint& from, const FloatPoint& to,
                     FloatPoint& out, FloatPoint& in) {
    const auto derivative = [&](double t, double& dx, double& dy) {
        const double u = 1 - t;
        dx = 3 * (u * u * (static_cast<double>(c.out0.x) - c.anchor0.x) + 2 * u * t * (static_cast<double>(c.in1.x) - c.out0.x) +
                  t * t * (static_cast<double>(c.anchor1.x) - c.in1.x));
        dy = 3 * (u * u * (static_cast<double>(c.out0.y) - c.anchor0.y) + 2 * u * t * (static_cast<double>(c.in1.y) - c.out0.y) +
                  t * t * (static_cast<double>(c.anchor1.y) - c.in1.y));
    };
    const double f = (b - a) / 3.0;
    double dx = 0, dy = 0;
    derivative(a, dx, dy);
    out = FloatPoint{static_cast<float>(from.x + f * dx), static_cast<float>(from.y + f * dy)};
    derivative(b, dx, dy);
    in = FloatPoint{static_cast<float>(to.x - f * dx), static_cast<float>(to.y - f * dy)};
}

// The handles of the piece of a curved reference from reference point
// `from` to reference point `to`, either way along it, when both lie on one
// of its pieces (a closed reference's point 0 also ends its last piece): out
// for the point at `from`, in for the point at `to`, split from the piece at
// their parameters. Where one of them is a vertex these are the handles its
// subdivision stored. Answers false and writes nothing when they lie on no
// one piece.
bool ReferencePieceHandles(const Reference& ref, int32_t from, int32_t to, FloatPoint& out, FloatPoint& in) {
    const auto onePiece = [&](int32_t lo, int32_t hi) {
        const int32_t j = ref.points[static_cast<std::size_t>(lo)].piece;
        return lo < hi && static_cast<std::size_t>(j) + 1 < ref.vertices.size() &&
               hi <= ref.vertices[static_cast<std::size_t>(j) + 1];
    };
    if (!onePiece(std::min(from, to), std::max(from, to))) {
        const auto last = static_cast<int32_t>(ref.points.size()) - 1;
        if (!ref.closed || (from != 0 && to != 0)) return false;
        (from == 0 ? from : to) = last;
        if (!onePiece(std::min(from, to), std::max(from, to))) return false;
    }
    const int32_t lo = std::min(from, to), hi = std::max(from, to);
    const auto j = static_cast<std::size_t>(ref.points[static_cast<std::size_t>(lo)].piece);
    const int32_t v = ref.vertices[j], w = ref.vertices[j + 1];
    const SubdivisionPoint& a = ref.points[static_cast<std::size_t>(v)].point;
    const SubdivisionPoint& b = ref.points[static_cast<std::size_t>(w)].point;
    const SubdivisionPoint& l = ref.points[static_cast<std::size_t>(lo)].point;
    const SubdivisionPoint& h = ref.points[static_cast<std::size_t>(hi)].point;
    FloatPoint loOut{}, hiIn{};
    if (lo == v && hi == w) {
        loOut = a.out, hiIn = b.in;
    } else if (lo == v) {
        loOut = h.P01, hiIn = h.in;
    } else if (hi == w) {
        loOut = l.out, hiIn = l.P23;
    } else {
        const double m = w - v;
        SubPieceHandles(BezierPiece{a.in, a.anchor, a.out, b.in, b.anchor, b.out}, (lo - v) / m, (hi - v) / m, l.anchor,
                        h.anchor, loOut, hiIn);
    }
    if (from < to)
        out = loOut, in = hiIn;
    else
        out = hiIn, in = loOut;
    return true;
}

// Where a point written from one half of the reference list (positions
// below h) is followed by one written from the other, the closing piece of
// a closed path included, the reference's vertices between them are written
// between them too, walking from the first to the second, when the path as
// drawn ran along the reference there: every reference point between them
// lies within t of a point of the path as drawn on the stretch between the
// points the two written points stand for. A run of the second half can
// take over the first half's last inserted point or a vertex that the first
// half wrote, begin just beyond a vertex that the first half left out, or
// end a closed path on a vertex that stands for its first point, and would
// otherwise cut across that vertex; where the path only passes the
// reference again elsewhere (a reference that crosses itself, a path that
// crosses it there again), no detour along it is written.
std::vector<WorkPoint> JoinHalves(const Reference& ref, int32_t h, const std::vector<WorkPoint>& drawn, double t,
                                  const std::vector<WorkPoint>& points, bool closed) {
    // Places along the path as drawn; a closed path's last point is its first again.
    const auto ring = static_cast<int32_t>(drawn.size()) - (closed ? 1 : 0);
    const auto place = [&](int32_t p) { return closed && p == ring ? 0 : p; };
    const auto ahead = [&](int32_t from, int32_t to) { return closed ? ((to - from) % ring + ring) % ring : to - from; };
    std::vector<WorkPoint> joined;
    joined.reserve(points.size());
    std::vector<StaticPointGrid::Point> stretch;
    std::vector<int32_t> candidates;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        joined.push_back(points[i]);
        if (i + 1 == n && !closed) break;
        const WorkPoint& a = points[i];
        const WorkPoint& b = points[(i + 1) % n];
        if (a.reference < 0 || b.reference < 0 || (a.reference < h) == (b.reference < h)) continue;
        if (a.drawn < 0 || b.drawn < 0) continue;
        const int32_t lo = std::min(a.reference, b.reference), hi = std::max(a.reference, b.reference);
        std::vector<int32_t> vertices;
        for (int32_t r = lo + 1; r < hi; ++r)
            if (!ref.points[static_cast<std::size_t>(r)].inserted) vertices.push_back(r);
        const int32_t from = place(a.drawn), span = ahead(from, place(b.drawn));
        if (vertices.empty() || span < 0) continue;
        stretch.clear();
        for (int32_t k = 0; k <= span; ++k) {
            const int32_t p = closed ? (from + k) % ring : from + k;
            const FloatPoint& q = drawn[static_cast<std::size_t>(p)].anchor;
            stretch.push_back({p, q.x, q.y});
        }
        const StaticPointGrid grid(t > 0 ? t : 1.0, stretch);
        bool along = true;
        for (int32_t r = lo + 1; r < hi && along; ++r) {
            const FloatPoint& c = ref.points[static_cast<std::size_t>(r)].point.anchor;
            candidates.clear();
            grid.Candidates(c.x, c.y, t, candidates);
            along = std::any_of(candidates.begin(), candidates.end(), [&](int32_t p) {
                const FloatPoint& q = drawn[static_cast<std::size_t>(p)].anchor;
                return ComputeDistance(c.x, c.y, q.x, q.y) <= t;
            });
        }
        if (!along) continue;
        const bool forward = a.reference < b.reference;
        if (!forward) std::reverse(vertices.begin(), vertices.end());
        for (const int32_t r : vertices) {
            const SubdivisionPoint& p = ref.points[static_cast<std::size_t>(r)].point;
            joined.push_back(WorkPoint{forward ? p.in : p.out, p.anchor, forward ? p.out : p.in, -1, 0.0, -1, -1, r});
        }
    }
    return joined;
}

}  // namespace

AdaptedPath AdaptPath(const Reference& ref, std::span<const PathSegment> segments, bool closed, double t,
                      Matcher& matcher) {
    AdaptedPath result;
    const auto n = static_cast<int32_t>(segments.size());
    if (n < 2 || ref.points.empty()) return result;
    Box box;
    bool pathHandles = false;
    for (const PathSegment& s : segments) {
        box.Add(s.anchor);
        pathHandles = pathHandles || HandlesOff(s);
    }
    if (!(box.minX - t <= ref.box.maxX && ref.box.minX - t <= box.maxX && box.minY - t <= ref.box.maxY &&
          ref.box.minY - t <= box.maxY))
        return result;
    result.near = true;

    std::vector<WorkPoint> points = DensifyPath(segments, closed, t);
    const auto q = static_cast<int32_t>(ref.points.size());
    // An open reference met at both ends is taken in two halves.
    bool twoPasses = false;
    std::vector<WorkPoint> drawn;  // two passes: the path as drawn
    if (!ref.closed) {
        const std::vector<int32_t>& refMatch = matcher.MatchReference(points);
        twoPasses = refMatch.front() >= 0 && refMatch.back() >= 0;
        if (twoPasses) drawn = points;
    }
    const int32_t h = twoPasses ? (q + 1) / 2 : 0;
    if (twoPasses) {
        std::vector<WorkPoint> first = Pass(ref, matcher, 0, h).Run(points);
        points = Pass(ref, matcher, h, q).Run(first);
    } else {
        points = Pass(ref, matcher, 0, q).Run(points);
    }

    // Duplicates, then handle-free collinear points. A reference point's
    // out handle starts the piece of the reference after it, so the point
    // kept in its place takes it over (a run that begins on a reference
    // vertex writes the vertex twice, the second time with the handle of
    // the piece that follows).
    std::vector<WorkPoint> kept;
    kept.reserve(points.size());
    for (const WorkPoint& p : points) {
        if (!kept.empty() && std::fabs(static_cast<double>(p.anchor.x) - kept.back().anchor.x) < kDuplicateReach &&
            std::fabs(static_cast<double>(p.anchor.y) - kept.back().anchor.y) < kDuplicateReach) {
            ++result.deleted;
            if (p.segment < 0) kept.back().out = p.out;
            continue;
        }
        kept.push_back(p);
    }
    points.swap(kept);
    kept.clear();
    const auto handleFree = [](const WorkPoint& p) {
        return Reach(p.in, p.anchor) < kHandleReach && Reach(p.out, p.anchor) < kHandleReach;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && i + 1 < points.size()) {
            const WorkPoint& a = kept.back();
            const WorkPoint& b = points[i];
            const WorkPoint& c = points[i + 1];
            if (handleFree(a) && handleFree(b) && handleFree(c) &&
                IsCollinear(a.anchor.x, a.anchor.y, b.anchor.x, b.anchor.y, c.anchor.x, c.anchor.y) != 0) {
                ++result.deleted;
                continue;
            }
        }
        kept.push_back(points[i]);
    }
    points.swap(kept);
    if (closed && !points.empty()) points.pop_back();
    if (twoPasses) points = JoinHalves(ref, h, drawn, t, points, closed);
    const std::size_t count = points.size();
    if (count > artkit::kMaxPathSegments || count < 2 || (closed && count < 3)) {
        result.deleted = 0;
        return result;
    }

    const std::size_t pairs = closed ? count : count - 1;
    // Neighbouring points written from one piece of a curved reference get
    // that piece's handles between them: within a run, where the runs of
    // two passes meet, and between a closed path's last and first point.
    // Any other piece that ends on a reference point runs straight: the
    // handles either end carries belong to a piece that is not written
    // there (the reference's piece beyond a run's end, a crossing's lone
    // point, the path's own segment that the run replaced), and would draw
    // a loop away from both the path as drawn and the reference.
    for (std::size_t i = 0; i < pairs; ++i) {
        WorkPoint& a = points[i];
        WorkPoint& b = points[(i + 1) % count];
        if (a.reference < 0 && b.reference < 0) continue;
        if (ref.hasHandles && a.reference >= 0 && b.reference >= 0 &&
            ReferencePieceHandles(ref, a.reference, b.reference, a.out, b.in))
            continue;
        a.out = a.anchor;
        b.in = b.anchor;
    }

    // Neighbouring points that both come from one curved segment of the path
    // get the handles of the piece of that segment between them.
    const auto pieceOf = [&](int32_t s) {
        return BezierPieceOf(segments[static_cast<std::size_t>(s)], segments[static_cast<std::size_t>((s + 1) % n)]);
    };
    const auto curvedSegment = [&](int32_t s) {
        const PathSegment& p = segments[static_cast<std::size_t>(s)];
        const PathSegment& c = segments[static_cast<std::size_t>((s + 1) % n)];
        return Reach(p.in, p.anchor) > kHandleReach || Reach(p.out, p.anchor) > kHandleReach ||
               Reach(c.in, c.anchor) > kHandleReach || Reach(c.out, c.anchor) > kHandleReach;
    };
    for (std::size_t i = 0; i < pairs; ++i) {
        WorkPoint& a = points[i];
        WorkPoint& b = points[(i + 1) % count];
        if (a.segment < 0 || b.segment < 0 || a.segment >= (closed ? n : n - 1)) continue;
        // b's place on a's segment: the same segment further on, or the vertex that ends it.
        double end = -1;
        if (b.segment == a.segment && b.t > a.t)
            end = b.t;
        else if (b.t == 0 && (b.segment == a.segment + 1 || (closed && b.segment % n == (a.segment + 1) % n)))
            end = 1.0;
        if (end < 0 || !curvedSegment(a.segment)) continue;
        SubPieceHandles(pieceOf(a.segment), a.t, end, a.anchor, b.anchor, a.out, b.in);
    }

    result.segments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const WorkPoint& p = points[i];
        // Handles as stored, the first point's too, so that the first piece
        // keeps to the reference; an open path's first in handle draws
        // nothing and stays on its anchor.
        PathSegment s{p.anchor, p.anchor, p.anchor, 0};
        if (pathHandles || ref.hasHandles) {
            if (i != 0 || closed) s.in = p.in;
            s.out = p.out;
        }
        const PathSegment* read = p.vertex >= 0 ? &segments[static_cast<std::size_t>(p.vertex)] : nullptr;
        if (read != nullptr && std::memcmp(&read->anchor, &s.anchor, sizeof s.anchor) == 0 &&
            std::memcmp(&read->in, &s.in, sizeof s.in) == 0 && std::memcmp(&read->out, &s.out, sizeof s.out) == 0)
            s.corner = read->corner;
        else
            s.corner = SegmentCornerFlag(s);
        result.segments.push_back(s);
    }
    result.written = true;
    return result;
}

// ---- the run ----------------------------------------------------------------

namespace {

struct StoredPath {
    ArtHandle art;
    std::vector<PathSegment> segments;
    bool closed;
};

void AppendEntry(const RunCounts& c, const char* missingLayer) {
    MessageLogEntry entry(kLogTitle);
    if (missingLayer != nullptr) {
        entry.AddLine("Kein Referenzpfad auf Layer: %s", missingLayer);
    } else {
        entry.AddLine("Anzahl anzupassende Paths: %lld", static_cast<long long>(c.paths));
        entry.AddLine("geloeschte Punkte: %lld", static_cast<long long>(c.deleted));
    }
    AppendMessageLogEntry(entry);
}

}  // namespace

ErrorCode AdaptSelection(const AdaptionParameters& block, RunCounts* counts) {
    if (sArt == nullptr || sArtSet == nullptr || sPath == nullptr || sUser == nullptr || sLayer == nullptr)
        return kSuiteNotFound;
    const RunParameters parameters = SanitisedForRun(block);
    const double t = static_cast<double>(parameters.distance) * kRadiusFactor;

    artkit::ArtSetGuard objects;
    int32_t objectCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPath, &objectCount, &segmentTotal)) return err;

    RunCounts result;
    try {
        std::vector<StoredPath> paths;
        int32_t reference = -1;
        int64_t done = 0;
        char title[kLayerNameLength + 1];
        for (int32_t i = 0; i < objectCount; ++i) {
            ArtHandle art = nullptr;
            if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
            if (type == kPathArt) {
                StoredPath p{art, {}, false};
                if (ErrorCode err = artkit::ReadPathSegments(art, p.segments, p.closed)) return err;
                done += static_cast<int64_t>(p.segments.size());
                if (p.segments.size() >= 2) {
                    if (ErrorCode err = artkit::GetLayerTitleOfArt(art, title, static_cast<int32_t>(sizeof title))) return err;
                    if (parameters.layerName[0] != '\0' && std::strcmp(title, parameters.layerName) == 0)
                        reference = static_cast<int32_t>(paths.size());
                    paths.push_back(std::move(p));
                }
            }
            sUser->UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done, segmentTotal)), segmentTotal);
            if (sUser->Cancel() != 0) return kCancelled;
        }
        if (reference < 0) {
            result.paths = static_cast<int64_t>(paths.size());
            AppendEntry(result, parameters.layerName);
            if (counts != nullptr) *counts = result;
            return kNoErr;
        }
        result.reference = true;
        result.paths = static_cast<int64_t>(paths.size()) - 1;
        const StoredPath& refPath = paths[static_cast<std::size_t>(reference)];
        const Reference ref = BuildReference(refPath.segments, refPath.closed, t);
        GridMatcher matcher(ref, t);
        std::vector<std::pair<std::size_t, AdaptedPath>> adapted;
        for (std::size_t k = 0; k < paths.size(); ++k) {
            if (static_cast<int32_t>(k) == reference) continue;
            AdaptedPath a = AdaptPath(ref, paths[k].segments, paths[k].closed, t, matcher);
            if (a.written) adapted.emplace_back(k, std::move(a));
        }
        for (const auto& [k, a] : adapted) {
            if (ErrorCode err = artkit::WritePathSegments(paths[k].art, a.segments, paths[k].closed)) return err;
            result.deleted += a.deleted;
            ++result.written;
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    AppendEntry(result, nullptr);
    if (counts != nullptr) *counts = result;
    return kNoErr;
}

}  // namespace adaption
