// Intersection by linear path objects: crossings, the piece index and the
// written forms, on plain data (no host calls).
#include "yorrin.hpp"

#include <geometry/bezier.hpp>
#include <geometry/corner.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/ring_run.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace yorrin {

void CutterSet::AddCutter(std::span<const PathSegment> segments, bool closed) {
    if (segments.size() < 2) return;
    const auto cutter = static_cast<int32_t>(cutterBoxes.size());
    IndexBox box{1e15f, 1e15f, -1e15f, -1e15f};
    for (const PathSegment& s : segments) {
        box.minX = std::min(box.minX, s.anchor.x);
        box.minY = std::min(box.minY, s.anchor.y);
        box.maxX = std::max(box.maxX, s.anchor.x);
        box.maxY = std::max(box.maxY, s.anchor.y);
    }
    cutterBoxes.push_back(box);
    for (std::size_t j = 1; j < segments.size(); ++j)
        pieces.push_back({segments[j - 1].anchor, segments[j].anchor, cutter});
    if (closed) pieces.push_back({segments.back().anchor, segments.front().anchor, cutter});
}

std::vector<TargetPoint> TargetPoints(std::span<const PathSegment> segments, bool closed) {
    std::vector<TargetPoint> points;
    points.reserve(segments.size() + 1);
    for (std::size_t i = 0; i < segments.size(); ++i)
        points.push_back({segments[i], static_cast<int32_t>(i), false});
    if (closed && !segments.empty())
        points.push_back({segments.front(), static_cast<int32_t>(segments.size()), false});
    return points;
}

IndexBox TargetBox(std::span<const TargetPoint> points) {
    IndexBox box{1e15f, 1e15f, -1e15f, -1e15f};
    for (std::size_t i = 1; i < points.size(); ++i) {
        FloatPoint min{}, max{};
        BoundSegmentPair(BezierPieceOf(points[i - 1].segment, points[i].segment), min, max);
        box.minX = std::min(box.minX, min.x);
        box.minY = std::min(box.minY, min.y);
        box.maxX = std::max(box.maxX, max.x);
        box.maxY = std::max(box.maxY, max.y);
    }
    return box;
}

namespace {

bool OnAnchor(const PathSegment& s) {
    return s.in.x == s.anchor.x && s.in.y == s.anchor.y && s.out.x == s.anchor.x && s.out.y == s.anchor.y;
}

bool NearAnchor(const FloatPoint& p, const FloatPoint& anchor) {
    return PointsCoincide(p.x, p.y, anchor.x, anchor.y, kAnchorTolerance) != 0;
}

// The distance from a float to the next one away from zero.
double FloatStep(float v) {
    const float magnitude = std::fabs(v);
    return static_cast<double>(std::nextafter(magnitude, std::numeric_limits<float>::infinity())) - magnitude;
}

// Whether a crossing of the cutter piece p-q with a curve, at `hit` with
// the curve's handles `in` and `out` there, is the crossing at `anchor`
// found again: the two lie closer than the curve can leave the piece's
// line between them by a float step. Along the line that is one step over
// the sine of the angle between curve and line (the curve crosses at a
// slant, and a step sideways moves the crossing that far along).
bool SameCrossingRounded(FloatPoint hit, FloatPoint in, FloatPoint out, FloatPoint p, FloatPoint q,
                         const FloatPoint& anchor) {
    const double step = std::max(FloatStep(anchor.x), FloatStep(anchor.y));
    const double tx = static_cast<double>(out.x) - in.x, ty = static_cast<double>(out.y) - in.y;
    const double ux = static_cast<double>(q.x) - p.x, uy = static_cast<double>(q.y) - p.y;
    const double lengths = std::hypot(tx, ty) * std::hypot(ux, uy);
    const double sine = lengths > 0 ? std::fabs(tx * uy - ty * ux) / lengths : 1.0;
    const double reach = step / std::max(sine, 1.0 / 64);
    return std::fabs(static_cast<double>(hit.x) - anchor.x) <= reach &&
           std::fabs(static_cast<double>(hit.y) - anchor.y) <= reach;
}

PathSegment NewAnchor(FloatPoint anchor, FloatPoint in, FloatPoint out) {
    PathSegment s{anchor, in, out, 0};
    s.corner = SegmentCornerFlag(s);
    return s;
}

// Twice the signed area of the triangle a, b, c: positive when c lies left
// of the line from a to b. The differences of float coordinates are exact
// in 64-bit floats (unless one coordinate is more than 2^28 times the
// other), and the difference of the two products keeps the rounding error
// of one of them (by a fused multiply-add), so the result is within a few
// units of its last place, and its sign and a zero are exact.
double Orientation(FloatPoint a, FloatPoint b, FloatPoint c) {
    const double abx = static_cast<double>(b.x) - a.x, aby = static_cast<double>(b.y) - a.y;
    const double acx = static_cast<double>(c.x) - a.x, acy = static_cast<double>(c.y) - a.y;
    const double w = aby * acx;
    const double e = std::fma(-aby, acx, w);  // w - aby * acx, exactly
    return std::fma(abx, acy, -w) + e;
}

// Whether p, on the line through a and b, lies between them.
bool WithinSpan(FloatPoint p, FloatPoint a, FloatPoint b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Where the cutter piece p-q meets the straight target segment a-b, on the
// segments themselves: a crossing exists when they share a point (up to
// the rounding of the orientations, far below a float's), and lies on both
// lines up to the rounding to floats. An end of one segment on the other
// is the crossing itself. Segments along one line give the piece's start
// when it lies on the target, and nothing otherwise.
bool StraightCrossing(FloatPoint p, FloatPoint q, FloatPoint a, FloatPoint b, FloatPoint& hit) {
    const double dp = Orientation(a, b, p), dq = Orientation(a, b, q);
    const double da = Orientation(p, q, a), db = Orientation(p, q, b);
    if (!std::isfinite(dp) || !std::isfinite(dq) || !std::isfinite(da) || !std::isfinite(db)) return false;
    auto apart = [](double u, double v) { return (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0); };
    if (apart(dp, dq) || apart(da, db)) return false;
    if ((dp == 0.0 && dq == 0.0) || da == db) {
        if (!WithinSpan(p, a, b)) return false;
        hit = p;
        return true;
    }
    if (dp == 0.0) {
        hit = p;
    } else if (dq == 0.0) {
        hit = q;
    } else {
        // da and db differ in sign: no cancellation in the quotient.
        const double s = da / (da - db);
        hit = {RoundToFloat(a.x + (static_cast<double>(b.x) - a.x) * s),
               RoundToFloat(a.y + (static_cast<double>(b.y) - a.y) * s)};
    }
    return true;
}

}  // namespace

ReadSegment ReadSegmentOf(std::span<const TargetPoint> points, int32_t i) {
    auto from = static_cast<std::size_t>(i) - 1, to = static_cast<std::size_t>(i);
    while (from > 0 && points[from].inserted) --from;
    while (to + 1 < points.size() && points[to].inserted) ++to;
    return ReadSegmentBetween(points[from], points[to]);
}

ReadSegment ReadSegmentBetween(const TargetPoint& from, const TargetPoint& to) {
    return {from.segment.anchor, to.segment.anchor, OnAnchor(from.segment) && OnAnchor(to.segment)};
}

int32_t InsertCrossings(std::vector<TargetPoint>& points, int32_t i, const ReadSegment& read,
                        const CutterSet::Piece& piece, int32_t pieceId, int16_t precision, CrossingCounts& counts) {
    const PathSegment& a = points[static_cast<std::size_t>(i) - 1].segment;
    const PathSegment& b = points[static_cast<std::size_t>(i)].segment;
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(points[static_cast<std::size_t>(i)].origin))
                          << 32) |
                         static_cast<uint32_t>(pieceId);
    const bool straight = OnAnchor(a) && OnAnchor(b);
    const int32_t cap = straight ? 1 : 3;
    auto found = counts.find(key);
    const int32_t taken = found == counts.end() ? 0 : found->second;
    if (taken >= cap) return 0;
    const int32_t origin = points[static_cast<std::size_t>(i)].origin;

    if (straight) {
        // The segment lies in the read one, whose anchors are its own or
        // were inserted on it (so lie on it up to the rounding): the
        // crossing is the piece's with the read segment, taken where it lies
        // between this segment's anchors along it.
        const ReadSegment line = read.straight ? read : ReadSegment{a.anchor, b.anchor, true};
        FloatPoint h{};
        if (!StraightCrossing(piece.a, piece.b, line.from, line.to, h)) return 0;
        if (NearAnchor(h, a.anchor) || NearAnchor(h, b.anchor)) return 0;
        const double dx = static_cast<double>(line.to.x) - line.from.x;
        const double dy = static_cast<double>(line.to.y) - line.from.y;
        auto along = [&](FloatPoint v) {
            return (static_cast<double>(v.x) - line.from.x) * dx + (static_cast<double>(v.y) - line.from.y) * dy;
        };
        const double t = along(h), ta = along(a.anchor), tb = along(b.anchor);
        if (t < std::min(ta, tb) || t > std::max(ta, tb)) return 0;
        points.insert(points.begin() + i, TargetPoint{NewAnchor(h, h, h), origin, true, piece.cutter});
        counts[key] = taken + 1;
        return 1;
    }

    // Room for three crossings and for one near each anchor.
    std::array<SubdivisionPoint, 5> hits{};
    double length = 0;
    const int32_t m = IntersectLineBezier(piece.a, piece.b, BezierPieceOf(a, b), hits, length, precision, 0.0);
    if (m <= 0) return 0;

    // The split handles chain along the hits: each hit's P01 is the new out
    // handle of the point before it. A hit dropped near an anchor merges
    // into it: near the start its out handle passes on, near the end its in
    // handle becomes the end's.
    // An end inserted for this cutter takes its crossing found again.
    const auto sameCrossing = [&](const TargetPoint& end, const SubdivisionPoint& h) {
        return end.inserted && end.cutter == piece.cutter &&
               SameCrossingRounded(h.anchor, h.in, h.out, piece.a, piece.b, end.segment.anchor);
    };
    const TargetPoint& start = points[static_cast<std::size_t>(i) - 1];
    const TargetPoint& end = points[static_cast<std::size_t>(i)];
    FloatPoint startOut = a.out, endIn = b.in;
    std::vector<PathSegment> added;
    added.reserve(hits.size());  // previousOut points into it
    FloatPoint* previousOut = &startOut;
    bool lastDropped = false;
    FloatPoint droppedIn{};
    const SubdivisionPoint* last = nullptr;
    for (int32_t k = 0; k < m && taken + static_cast<int32_t>(added.size()) < cap; ++k) {
        const SubdivisionPoint& h = hits[static_cast<std::size_t>(k)];
        *previousOut = h.P01;
        last = &h;
        if (NearAnchor(h.anchor, a.anchor) || NearAnchor(h.anchor, b.anchor) || sameCrossing(start, h) ||
            sameCrossing(end, h)) {
            lastDropped = true;
            droppedIn = h.in;
            continue;
        }
        lastDropped = false;
        added.push_back(PathSegment{h.anchor, h.in, h.out, 0});
        previousOut = &added.back().out;
    }
    if (added.empty()) return 0;
    endIn = lastDropped ? droppedIn : last->P23;
    for (PathSegment& s : added) s.corner = SegmentCornerFlag(s);

    points[static_cast<std::size_t>(i) - 1].segment.out = startOut;
    points[static_cast<std::size_t>(i)].segment.in = endIn;
    std::vector<TargetPoint> inserted;
    inserted.reserve(added.size());
    for (const PathSegment& s : added) inserted.push_back({s, origin, true, piece.cutter});
    points.insert(points.begin() + i, inserted.begin(), inserted.end());
    counts[key] = taken + static_cast<int32_t>(added.size());
    return static_cast<int32_t>(added.size());
}

// ---- the piece index ----------------------------------------------------------

namespace {

// Piece boxes and segment boxes are both widened by this much: a crossing
// lies within both boxes, a curve's up to 0.001 beyond the piece's ends.
constexpr double kMargin = 0.02;
constexpr int64_t kMaxCellsPerPiece = 64;
constexpr int64_t kMaxCellsPerQuery = 4096;

uint64_t CellKey(int64_t ix, int64_t iy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iy);
}

}  // namespace

int64_t PieceIndex::Cell(double v) const {
    const double c = std::floor(v / cellSize_);
    if (!(c == c)) return 0;
    return static_cast<int64_t>(std::clamp(c, -1e9, 1e9));
}

PieceIndex::PieceIndex(const CutterSet& cutters) : cutters_(cutters) {
    double sum = 0;
    std::size_t counted = 0;
    for (const CutterSet::Piece& p : cutters.pieces) {
        const double extent = std::max(std::fabs(static_cast<double>(p.b.x) - p.a.x),
                                       std::fabs(static_cast<double>(p.b.y) - p.a.y));
        if (std::isfinite(extent)) {
            sum += extent;
            ++counted;
        }
    }
    if (counted > 0 && sum / static_cast<double>(counted) > 0.1) cellSize_ = sum / static_cast<double>(counted);
    for (std::size_t id = 0; id < cutters.pieces.size(); ++id) {
        const CutterSet::Piece& p = cutters.pieces[id];
        const int64_t x0 = Cell(std::min(p.a.x, p.b.x) - kMargin), x1 = Cell(std::max(p.a.x, p.b.x) + kMargin);
        const int64_t y0 = Cell(std::min(p.a.y, p.b.y) - kMargin), y1 = Cell(std::max(p.a.y, p.b.y) + kMargin);
        const bool finite = std::isfinite(p.a.x) && std::isfinite(p.a.y) && std::isfinite(p.b.x) && std::isfinite(p.b.y);
        if (!finite || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerPiece) {
            loose_.push_back(static_cast<int32_t>(id));
            continue;
        }
        for (int64_t ix = x0; ix <= x1; ++ix)
            for (int64_t iy = y0; iy <= y1; ++iy) cells_[CellKey(ix, iy)].push_back(static_cast<int32_t>(id));
    }
}

void PieceIndex::Near(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& out) const {
    out.clear();
    const int64_t x0 = Cell(minX - kMargin), x1 = Cell(maxX + kMargin);
    const int64_t y0 = Cell(minY - kMargin), y1 = Cell(maxY + kMargin);
    const bool finite = std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    if (!finite || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerQuery) {
        out.resize(cutters_.pieces.size());
        for (std::size_t id = 0; id < out.size(); ++id) out[id] = static_cast<int32_t>(id);
        return;
    }
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy)
            if (auto it = cells_.find(CellKey(ix, iy)); it != cells_.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
    out.insert(out.end(), loose_.begin(), loose_.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

int32_t CutTarget(std::vector<TargetPoint>& points, const IndexBox& targetBox, const CutterSet& cutters,
                  const PieceIndex& index, int16_t precision) {
    // A piece counts when its cutter's box touches the target's box: tested
    // for the pieces the index finds, so that a target costs nothing per
    // cutter. (A target that no cutter's box touches finds no piece that
    // counts and comes out as it went in.)
    const auto touching = [&](const CutterSet::Piece& piece) {
        return BoxesTouchOrOverlap(cutters.cutterBoxes[static_cast<std::size_t>(piece.cutter)], targetBox);
    };
    if (points.size() < 2) return 0;
    CrossingCounts counts;
    std::vector<int32_t> near;
    int32_t total = 0;
    // Insertions stay between the two anchors of the segment they split, and
    // the scan never returns to a segment it has passed: so each original
    // segment is cut in a small window of its own (its start, the points
    // inserted so far, its end), and the result grows at its end, in time
    // linear in the target's length.
    std::vector<TargetPoint> result;
    result.reserve(points.size());
    result.push_back(points.front());
    std::vector<TargetPoint> window;
    for (std::size_t original = 1; original < points.size(); ++original) {
        window.assign({result.back(), points[original]});
        const ReadSegment read = ReadSegmentBetween(window.front(), window.back());
        for (int32_t i = 1; i < static_cast<int32_t>(window.size());) {
            const PathSegment& a = window[static_cast<std::size_t>(i) - 1].segment;
            const PathSegment& b = window[static_cast<std::size_t>(i)].segment;
            const float xs[4] = {a.anchor.x, a.out.x, b.in.x, b.anchor.x};
            const float ys[4] = {a.anchor.y, a.out.y, b.in.y, b.anchor.y};
            index.Near(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                       *std::max_element(ys, ys + 4), near);
            int32_t added = 0;
            for (int32_t id : near) {
                const CutterSet::Piece& piece = cutters.pieces[static_cast<std::size_t>(id)];
                if (!touching(piece)) continue;
                added = InsertCrossings(window, i, read, piece, id, precision, counts);
                if (added > 0) break;
            }
            // After an insertion the segment ending at the first new point is
            // the first changed one: the scan resumes there.
            if (added > 0)
                total += added;
            else
                ++i;
        }
        result.back() = window.front();  // its out handle may have changed
        result.insert(result.end(), window.begin() + 1, window.end());
    }
    points = std::move(result);
    return total;
}

// ---- written forms --------------------------------------------------------------

std::vector<PathSegment> WholeTarget(std::span<const TargetPoint> points, bool closed) {
    std::vector<PathSegment> out;
    const std::size_t n = closed && !points.empty() ? points.size() - 1 : points.size();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        PathSegment s = points[i].segment;
        if (points[i].inserted) s.corner = SegmentCornerFlag(s);
        out.push_back(s);
    }
    if (closed && !out.empty()) out.front().in = points.back().segment.in;
    return out;
}

std::vector<std::vector<PathSegment>> SplitTarget(std::span<const TargetPoint> points, bool closed) {
    const std::vector<PathSegment> whole = WholeTarget(points, closed);
    std::vector<int32_t> cuts;
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (points[i].inserted) cuts.push_back(static_cast<int32_t>(i));
    std::vector<std::vector<PathSegment>> pieces;
    if (cuts.empty()) return pieces;
    const auto n = static_cast<int32_t>(whole.size());
    if (!closed) {
        cuts.insert(cuts.begin(), 0);
        cuts.push_back(n - 1);
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
            pieces.emplace_back(whole.begin() + cuts[k], whole.begin() + cuts[k + 1] + 1);
        return pieces;
    }
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const int32_t from = cuts[k];
        const int32_t to = cuts[(k + 1) % cuts.size()];
        // A single cut: once round, back to the cut.
        const RingRun run = cuts.size() == 1 ? RingRun{from, n + 1, RingDirection::kForward}
                                             : RingRunBetween(from, to, n, RingDirection::kForward);
        std::vector<PathSegment> piece;
        AppendRingRun(whole, run, piece);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace yorrin
