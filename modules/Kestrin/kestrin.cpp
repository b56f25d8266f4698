#include "kestrin.hpp"

#include <artkit/selection.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

namespace kestrin {
namespace {

constexpr double kShortPi = 3.1415926535;
constexpr double kShortTwoPi = 6.283185307;
constexpr double kHandleFactor = 0.39;
constexpr float kNoMinimum = 999999999999999.0f;

float ClampedOr(float value, float low, float high, float fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, low, high);
}

// A flag is on when the integer part of its value is not 0.
float FlagValue(float value) { return !std::isnan(value) && std::trunc(value) != 0.0f ? 1.0f : 0.0f; }

FloatPoint ToFloat(std::pair<double, double> p) {
    return FloatPoint{RoundToFloat(p.first), RoundToFloat(p.second)};
}

// e brought into [-pi, pi] by adding or subtracting 2 pi once.
double IntoHalfTurn(double e) {
    if (e > kShortPi) return e - kShortTwoPi;
    if (e < -kShortPi) return e + kShortTwoPi;
    return e;
}

FloatPoint Offset(FloatPoint from, double length, double direction) {
    return FloatPoint{RoundToFloat(from.x + length * std::cos(direction)),
                      RoundToFloat(from.y + length * std::sin(direction))};
}

double Direction(FloatPoint from, FloatPoint to) { return ComputeDirectionAngle(from.x, from.y, to.x, to.y); }
double Distance(FloatPoint a, FloatPoint b) { return ComputeDistance(a.x, a.y, b.x, b.y); }

PathSegment Segment(FloatPoint anchor, FloatPoint in, FloatPoint out, bool corner) {
    PathSegment s{anchor, in, out, 0};
    s.corner = corner ? 1 : SegmentCornerFlag(s);
    return s;
}

// ---- the pairing pass ----------------------------------------------------------------

class Pairing {
public:
    Pairing(AnchorTable& table, const RunSettings& settings)
        : table_(table),
          settings_(settings),
          snap_(settings.snapDistance),
          ends_(std::max(4 * settings.snapDistance, 64.0)),
          endsByPoint_(std::max(4 * settings.snapDistance, 0.25)) {
        owner_.resize(table_.anchors.size(), -1);
        std::vector<StaticPointGrid::Point> fixed;
        fixed.reserve(table_.anchors.size());
        for (std::size_t m = 0; m < table_.paths.size(); ++m) {
            const PathRecord& p = table_.paths[m];
            for (int32_t k = 0; k < p.count; ++k) {
                const int32_t pos = p.first + k;
                owner_[static_cast<std::size_t>(pos)] = static_cast<int32_t>(m);
                const FloatPoint& q = table_.anchors[static_cast<std::size_t>(pos)].point;
                if (!IsOpenEnd(pos)) fixed.push_back({pos, q.x, q.y});
            }
        }
        if (settings_.branches) points_ = std::make_unique<StaticPointGrid>(std::max(snap_, 0.5), fixed);
    }

    void Run() {
        // A path's open ends enter the grids once it has been paired: every
        // search is for ends of earlier paths, so a later path's end would
        // only be passed over (at a hub, every later path's end at once).
        if (!table_.paths.empty()) AddEnds(0);
        for (std::size_t m = 1; m < table_.paths.size(); ++m) {
            const PathRecord& p = table_.paths[m];
            if (settings_.continuity && !p.closed && p.count > 1) {
                Join(static_cast<int32_t>(m), p.first);
                Join(static_cast<int32_t>(m), p.first + p.count - 1);
            }
            if (settings_.branches) {
                EndsNear(static_cast<int32_t>(m));
                for (int32_t k = 0; k < p.count; ++k) {
                    const int32_t pos = p.first + k;
                    if (Anchor(pos).junction >= 0) continue;  // a joined end meets no point
                    if (IsOpenEnd(pos))
                        AttachEnd(static_cast<int32_t>(m), pos);
                    else
                        AttachEndsTo(pos);
                }
            }
            AddEnds(static_cast<int32_t>(m));
        }
    }

private:
    AnchorRecord& Anchor(int32_t pos) { return table_.anchors[static_cast<std::size_t>(pos)]; }
    const PathRecord& PathOf(int32_t pos) const {
        return table_.paths[static_cast<std::size_t>(owner_[static_cast<std::size_t>(pos)])];
    }
    int32_t Owner(int32_t pos) const { return owner_[static_cast<std::size_t>(pos)]; }

    bool IsOpenEnd(int32_t pos) const {
        const PathRecord& p = PathOf(pos);
        return !p.closed && (pos == p.first || pos == p.first + p.count - 1);
    }

    bool Coincide(FloatPoint a, FloatPoint b) const { return PointsCoincide(a.x, a.y, b.x, b.y, snap_) != 0; }
    bool InWidenedBox(FloatPoint p, int32_t path) const {
        const IndexBox& b = table_.paths[static_cast<std::size_t>(path)].box;
        return PointInWidenedBox(p.x, p.y, b.minX, b.minY, b.maxX, b.maxY, snap_) != 0;
    }

    // The anchor before (step -1) or after (+1) pos on its path, wrapping on
    // a closed path; a junction reference stands for its junction's point.
    FloatPoint Neighbour(int32_t pos, int32_t step) const {
        const PathRecord& p = PathOf(pos);
        int32_t k = pos - p.first + step;
        if (k < 0) k = p.closed ? p.count - 1 : 0;
        if (k >= p.count) k = p.closed ? 0 : p.count - 1;
        return table_.PointAt(p.first + k);
    }

    FloatPoint Smoothed(int32_t pos) const {
        return ToFloat(SmoothPoint(settings_.smoothing, Neighbour(pos, -1), table_.anchors[static_cast<std::size_t>(pos)].point,
                                   Neighbour(pos, +1)));
    }

    // The open ends are named 2 x path (first anchor) and 2 x path + 1
    // (last anchor) in their grid.
    int32_t EndId(int32_t pos) const {
        const PathRecord& p = PathOf(pos);
        return 2 * Owner(pos) + (pos == p.first ? 0 : 1);
    }
    int32_t EndPosition(int32_t id) const {
        const PathRecord& p = table_.paths[static_cast<std::size_t>(id / 2)];
        return id % 2 == 0 ? p.first : p.first + p.count - 1;
    }

    // The open ends of path m that are no junction reference, where they are now.
    void AddEnds(int32_t m) {
        const PathRecord& p = table_.paths[static_cast<std::size_t>(m)];
        if (p.closed || p.count == 0) return;
        for (const int32_t pos : {p.first, p.first + p.count - 1}) {
            if (Anchor(pos).junction >= 0) continue;
            const FloatPoint& q = Anchor(pos).point;
            ends_.Insert(EndId(pos), q.x, q.y);
            endsByPoint_.Insert(EndId(pos), q.x, q.y);
        }
    }

    // Only open ends move; one of the path being paired enters the grids
    // here, early, and is passed over by its own path's searches.
    void MoveAnchor(int32_t pos, FloatPoint to) {
        Anchor(pos).point = to;
        ends_.Move(EndId(pos), to.x, to.y);
        endsByPoint_.Move(EndId(pos), to.x, to.y);
    }

    void MakeReference(int32_t pos, int32_t junction) {
        AnchorRecord& r = Anchor(pos);
        r.junction = junction;
        r.endMark = pos == PathOf(pos).first ? 1 : -1;
        ends_.Remove(EndId(pos));
        endsByPoint_.Remove(EndId(pos));
    }

    // Candidates near p from a grid, on earlier paths than m, in table order.
    template <class Grid>
    void Near(const Grid& grid, FloatPoint p, int32_t m, int32_t after) {
        candidates_.clear();
        grid.Candidates(p.x, p.y, snap_, candidates_);
        if constexpr (std::is_same_v<Grid, PointGrid>)
            for (int32_t& id : candidates_) id = EndPosition(id);
        candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(),
                                         [&](int32_t q) {
                                             return q <= after || Owner(q) >= m ||
                                                    !Coincide(p, table_.anchors[static_cast<std::size_t>(q)].point);
                                         }),
                          candidates_.end());
        std::sort(candidates_.begin(), candidates_.end());
    }

    // Continuity: the end P of path m is joined with every end Q of an
    // earlier open path of more than one anchor that it meets; P is compared
    // with its position as read, and refers to the last junction made.
    void Join(int32_t m, int32_t pos) {
        const FloatPoint p = Anchor(pos).point;
        Near(endsByPoint_, p, m, -1);
        const std::vector<int32_t> partners = candidates_;
        for (const int32_t q : partners) {
            const PathRecord& t = PathOf(q);
            if (t.closed || t.count <= 1 || !InWidenedBox(p, Owner(q))) continue;
            const FloatPoint qp = Anchor(q).point;
            const FloatPoint middle{RoundToFloat((static_cast<double>(p.x) + qp.x) / 2.0),
                                    RoundToFloat((static_cast<double>(p.y) + qp.y) / 2.0)};
            table_.junctions.push_back(Junction{q, pos, middle});
            const auto number = static_cast<int32_t>(table_.junctions.size() - 1);
            MakeReference(q, number);
            MakeReference(pos, number);
        }
    }

    // The open ends of earlier paths that the points of m other than its
    // open ends may meet: those within the snapping distance of the box of
    // these points, in table order. These points do not move while m is
    // paired, and the only earlier ends that move meanwhile are ends of the
    // list, so the list holds every end that can meet one of them.
    void EndsNear(int32_t m) {
        nearEnds_.clear();
        const PathRecord& p = table_.paths[static_cast<std::size_t>(m)];
        IndexBox box{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        for (int32_t k = 0; k < p.count; ++k) {
            const int32_t pos = p.first + k;
            if (IsOpenEnd(pos)) continue;
            const FloatPoint& a = Anchor(pos).point;
            box.minX = std::min(box.minX, a.x);
            box.minY = std::min(box.minY, a.y);
            box.maxX = std::max(box.maxX, a.x);
            box.maxY = std::max(box.maxY, a.y);
        }
        if (!(box.minX <= box.maxX && box.minY <= box.maxY)) return;
        const double reach = snap_ + 1e-6 + 1e-7 * std::max({std::fabs(box.minX), std::fabs(box.minY),
                                                              std::fabs(box.maxX), std::fabs(box.maxY)});
        ends_.CandidatesInBox(box.minX - reach, box.minY - reach, box.maxX + reach, box.maxY + reach, nearEnds_);
        for (int32_t& id : nearEnds_) id = EndPosition(id);
        nearEnds_.erase(std::remove_if(nearEnds_.begin(), nearEnds_.end(), [&](int32_t q) { return Owner(q) >= m; }),
                        nearEnds_.end());
        std::sort(nearEnds_.begin(), nearEnds_.end());
    }

    // Branches, P not an open end of m: every open end Q of an earlier path
    // that meets P moves to P's smoothed position on m.
    void AttachEndsTo(int32_t pos) {
        const FloatPoint p = Anchor(pos).point;
        bool computed = false;
        FloatPoint target{};
        for (const int32_t q : nearEnds_) {
            if (Anchor(q).junction >= 0 || !Coincide(p, Anchor(q).point) || !InWidenedBox(p, Owner(q))) continue;
            if (!computed) target = Smoothed(pos);
            computed = true;
            MoveAnchor(q, target);
        }
    }

    // Branches, P an open end of m: P moves to the smoothed position of every
    // point Q (not an open end) of an earlier path that it meets, and goes on
    // from there. A path's box is tested with P's position at the moment the
    // scan reaches that path.
    void AttachEnd(int32_t m, int32_t pos) {
        int32_t after = -1;
        int32_t matchedPath = -1;
        for (;;) {
            const FloatPoint p = Anchor(pos).point;
            Near(*points_, p, m, after);
            int32_t match = -1;
            for (const int32_t q : candidates_) {
                if (Owner(q) != matchedPath && !InWidenedBox(p, Owner(q))) continue;
                match = q;
                break;
            }
            if (match < 0) return;
            MoveAnchor(pos, Smoothed(match));
            after = match;
            matchedPath = Owner(match);
        }
    }

    AnchorTable& table_;
    RunSettings settings_;
    double snap_;
    std::vector<int32_t> owner_;
    // The open ends of the paths paired so far that are not junction
    // references, twice: in cells of at least 64 points for the box of a
    // path's points, and in cells a few snapping distances wide for the ends
    // near one point, so that ends crowded on a sheet are not all candidates.
    PointGrid ends_;
    PointGrid endsByPoint_;
    std::unique_ptr<StaticPointGrid> points_;  // the other anchors, which never move (branches only)
    std::vector<int32_t> candidates_;
    std::vector<int32_t> nearEnds_;  // EndsNear of the path being paired
};

// ---- reading and writing paths ------------------------------------------------

ErrorCode ReadPath(ArtHandle path, std::vector<FloatPoint>& points, bool& closed, std::vector<PathSegment>& scratch) {
    int16_t n = 0;
    int32_t isClosed = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &n)) return err;
    if (ErrorCode err = sPath->GetPathClosed(path, &isClosed)) return err;
    n = std::max<int16_t>(n, 0);
    scratch.resize(static_cast<std::size_t>(n));
    if (n > 0)
        if (ErrorCode err = sPath->GetPathSegments(path, 0, n, scratch.data())) return err;
    points.clear();
    for (const PathSegment& s : scratch) points.push_back(s.anchor);
    closed = isClosed != 0;
    return kNoErr;
}

// Replaces the path's segments by the complete new array.
ErrorCode WritePath(ArtHandle path, bool closed, const std::vector<PathSegment>& segments) {
    if (segments.empty()) return kNoErr;
    if (segments.size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) return kBadParameter;
    if (ErrorCode err = sPath->SetPathSegmentCount(path, 0)) return err;
    if (ErrorCode err = sPath->SetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data()))
        return err;
    if (closed)
        if (ErrorCode err = sPath->SetPathClosed(path, 1)) return err;
    return kNoErr;
}

}  // namespace

// ---- parameters -------------------------------------------------------------------

KestrinParameters DefaultParameters() {
    return KestrinParameters{kDefaultTangentStrength, kDefaultSmoothing, kDefaultSnapDistance, kDefaultAngleLimit,
                             0.0f, 0.0f, 0.0f, 0, 0};
}

KestrinParameters ClampedForRun(const KestrinParameters& parameters) {
    KestrinParameters p = parameters;
    p.tangentStrength = ClampedOr(p.tangentStrength, 0.0f, 1.0f, kDefaultTangentStrength);
    p.smoothing = ClampedOr(p.smoothing, 0.0f, 1.0f, kDefaultSmoothing);
    p.snapDistance = ClampedOr(p.snapDistance, 0.0f, kMaxSnapDistance, kDefaultSnapDistance);
    p.angleLimit = ClampedOr(p.angleLimit, kMinAngleLimit, kMaxAngleLimit, kDefaultAngleLimit);
    p.continuity = FlagValue(p.continuity);
    p.branches = FlagValue(p.branches);
    p.angleCheck = FlagValue(p.angleCheck);
    return p;
}

RunSettings FilterSettings(const KestrinParameters& parameters) {
    const KestrinParameters p = ClampedForRun(parameters);
    RunSettings s;
    s.tangentStrength = p.tangentStrength;
    s.smoothing = p.smoothing;
    s.snapDistance = p.snapDistance;
    s.angleLimit = p.angleLimit;
    s.angleCheck = p.angleCheck != 0.0f;
    s.continuity = p.continuity != 0.0f;
    s.branches = p.branches != 0.0f;
    return s;
}

RunSettings EffectSettings(const KestrinParameters& parameters) {
    RunSettings s = FilterSettings(parameters);
    s.snapDistance = 0.0;
    s.continuity = false;
    s.branches = false;
    return s;
}

// ---- the table --------------------------------------------------------------------

void AnchorTable::AddPath(ArtHandle art, const std::vector<FloatPoint>& points, bool closed) {
    PathRecord record;
    record.art = art;
    record.first = static_cast<int32_t>(anchors.size());
    record.count = static_cast<int32_t>(points.size());
    record.closed = closed;
    record.box = IndexBox{kNoMinimum, kNoMinimum, -kNoMinimum, -kNoMinimum};
    for (const FloatPoint& p : points) {
        anchors.push_back(AnchorRecord{p, -1, 0});
        if (p.x < record.box.minX) record.box.minX = p.x;
        if (p.y < record.box.minY) record.box.minY = p.y;
        if (p.x > record.box.maxX) record.box.maxX = p.x;
        if (p.y > record.box.maxY) record.box.maxY = p.y;
    }
    paths.push_back(record);
}

FloatPoint AnchorTable::PointAt(int32_t position) const {
    const AnchorRecord& r = anchors[static_cast<std::size_t>(position)];
    if (r.junction >= 0) return junctions[static_cast<std::size_t>(r.junction)].point;
    return r.point;
}

// ---- the conversion ------------------------------------------------------------------

std::pair<double, double> SmoothPoint(double s, FloatPoint previous, FloatPoint current, FloatPoint next) {
    const double dPrevious = Distance(current, previous);
    const double dNext = Distance(current, next);
    const double aPrevious = Direction(current, previous);
    const double aNext = Direction(current, next);
    const double d = std::fabs(aNext - aPrevious);
    double bisector = (aPrevious + aNext) / 2.0;
    if (d > kShortPi) bisector += kShortPi;
    const double opening = d > kShortPi ? kShortTwoPi - d : d;
    const double amount = s * 0.5 * std::min(dPrevious, dNext) * std::cos(opening / 2.0);
    return {current.x + std::cos(bisector) * amount, current.y + std::sin(bisector) * amount};
}

void PairPaths(AnchorTable& table, const RunSettings& settings) {
    if (!settings.continuity && !settings.branches) return;
    Pairing(table, settings).Run();
}

std::vector<PathSegment> BuildBezierPath(const AnchorTable& table, int32_t path, const RunSettings& settings) {
    std::vector<PathSegment> out;
    if (path < 0 || static_cast<std::size_t>(path) >= table.paths.size()) return out;
    const PathRecord& record = table.paths[static_cast<std::size_t>(path)];
    const int32_t n = record.count;
    if (n <= 0) return out;
    const bool closed = record.closed;
    auto anchor = [&](int32_t k) -> const AnchorRecord& {
        return table.anchors[static_cast<std::size_t>(record.first + k)];
    };
    auto point = [&](int32_t k) { return table.PointAt(record.first + k); };
    out.resize(static_cast<std::size_t>(n));

    // Two anchors (one beside a junction) make a straight line.
    int32_t straightLimit = 2;
    if (settings.continuity && !closed && n == 2 && (anchor(0).junction >= 0 || anchor(1).junction >= 0))
        straightLimit = 1;
    if (n <= straightLimit) {
        for (int32_t k = 0; k < n; ++k) {
            const FloatPoint p = point(k);
            out[static_cast<std::size_t>(k)] = Segment(p, p, p, false);
        }
        return out;
    }

    // The point list: a joined end brings the junction and the far
    // neighbour on the other path; a closed path wraps.
    std::vector<FloatPoint> list;
    list.reserve(static_cast<std::size_t>(n) + 4);
    int32_t startJoined = 0;
    int32_t endJoined = 0;
    auto farNeighbour = [&](const AnchorRecord& end, int32_t position) {
        const Junction& j = table.junctions[static_cast<std::size_t>(end.junction)];
        const int32_t other = j.earlier == position ? j.later : j.earlier;
        const int32_t step = table.anchors[static_cast<std::size_t>(other)].endMark == 1 ? 1 : -1;
        return table.PointAt(other + step);
    };
    if (!closed && settings.continuity) {
        for (int32_t k = 0; k < n; ++k) {
            const AnchorRecord& r = anchor(k);
            const int32_t position = record.first + k;
            if (r.junction >= 0 && k == 0) {
                list.push_back(farNeighbour(r, position));
                list.push_back(point(k));
                startJoined = 1;
            } else if (r.junction >= 0 && k == n - 1) {
                list.push_back(point(k));
                list.push_back(farNeighbour(r, position));
                endJoined = 1;
            } else {
                list.push_back(point(k));
            }
        }
    } else {
        if (closed) list.push_back(point(n - 1));
        for (int32_t k = 0; k < n; ++k) list.push_back(point(k));
        if (closed) {
            list.push_back(point(0));
            list.push_back(point(1));
        }
    }
    const int32_t c = closed ? 1 : 0;
    const int32_t count = n + 2 * c + startJoined + endJoined;  // the places that take part
    const double t = settings.tangentStrength;
    const double s = settings.smoothing;
    const double pi = 4.0 * std::atan(1.0);

    // Smooth handles at B, parallel to the chord of its neighbours.
    auto smooth = [&](FloatPoint a, FloatPoint b, FloatPoint cc) {
        const double chord = Direction(a, cc);
        return Segment(b, Offset(b, -kHandleFactor * t * Distance(b, a), chord),
                       Offset(b, kHandleFactor * t * Distance(cc, b), chord), false);
    };

    if (closed && s > 0.0) {
        // One more place in front; every anchor smoothed from the unsmoothed
        // list, and the place after the last anchor holds the smoothed first
        // anchor, so the last anchor's handles follow the chord of the
        // neighbours that are written.
        std::vector<FloatPoint> wide;
        wide.reserve(list.size() + 1);
        wide.push_back(point(n - 2));
        wide.insert(wide.end(), list.begin(), list.end());
        std::vector<FloatPoint> smoothed = wide;
        for (int32_t place = 1; place <= n + 2; ++place) {
            const auto i = static_cast<std::size_t>(place);
            smoothed[i] = ToFloat(SmoothPoint(s, wide[i - 1], wide[i], wide[i + 1]));
        }
        for (int32_t k = 1; k <= n; ++k) {
            const auto i = static_cast<std::size_t>(k);
            out[i - 1] = smooth(smoothed[i], smoothed[i + 1], smoothed[i + 2]);
        }
        return out;
    }

    if (s > 0.0) {
        const std::vector<FloatPoint> unsmoothed = list;
        for (int32_t place = 1; place <= count - 2; ++place) {
            const auto i = static_cast<std::size_t>(place);
            list[i] = ToFloat(SmoothPoint(s, unsmoothed[i - 1], unsmoothed[i], unsmoothed[i + 1]));
        }
    }

    for (int32_t p = 1; p <= count - 2; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const FloatPoint a = list[i - 1], b = list[i], cc = list[i + 1];
        const double chord = Direction(a, cc);
        const double dPrevious = Distance(b, a);
        const double dNext = Distance(cc, b);
        const double aIn = Direction(a, b);
        const double aOut = Direction(b, cc);
        if (p == 1 && !closed && startJoined == 0) {
            const double f = aIn + IntoHalfTurn(aIn - chord);
            out[0] = Segment(a, a, Offset(a, kHandleFactor * t * dPrevious, f), true);
        }
        const double turn = FoldDirectionDifference((aOut - aIn) * 180.0 / pi);
        PathSegment segment;
        if (settings.angleCheck && settings.angleLimit < turn)
            segment = Segment(b, b, b, true);
        else
            segment = smooth(a, b, cc);
        out[static_cast<std::size_t>(p - startJoined - c)] = segment;
        if (!closed && endJoined == 0 && p == count - 2) {
            const double g = kShortPi + aOut + IntoHalfTurn(aOut - chord);
            out[static_cast<std::size_t>(n - 1)] = Segment(cc, Offset(cc, kHandleFactor * t * dNext, g), cc, true);
        }
    }
    return out;
}

// ---- runs ------------------------------------------------------------------------

ErrorCode ConvertSelection(const KestrinParameters& block, RunCounts* counts) {
    if (sPath == nullptr || sArt == nullptr || sArtSet == nullptr || sUser == nullptr) return kSuiteNotFound;
    const RunSettings settings = FilterSettings(block);

    artkit::ArtSetGuard objects;
    int32_t objectCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPathsGroupsCompounds, &objectCount, &segmentTotal))
        return err;

    // The table holds what is read; the reservation is a first guess.
    AnchorTable table;
    table.anchors.reserve(static_cast<std::size_t>(std::max(segmentTotal, 0)));
    table.paths.reserve(static_cast<std::size_t>(std::max(objectCount, 0)));
    std::vector<FloatPoint> points;
    std::vector<PathSegment> scratch;
    int64_t anchorsRead = 0;
    for (int32_t i = 0; i < objectCount; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type == kPathArt) {
            bool closed = false;
            if (ErrorCode err = ReadPath(art, points, closed, scratch)) return err;
            table.AddPath(art, points, closed);
            anchorsRead += static_cast<int64_t>(points.size());
        }
        sUser->UpdateProgress(static_cast<int32_t>(std::min<int64_t>(anchorsRead, INT32_MAX)), segmentTotal);
        if (sUser->Cancel() != 0) return kCancelled;
    }

    PairPaths(table, settings);

    for (std::size_t m = 0; m < table.paths.size(); ++m) {
        const std::vector<PathSegment> segments = BuildBezierPath(table, static_cast<int32_t>(m), settings);
        if (ErrorCode err = WritePath(table.paths[m].art, table.paths[m].closed, segments)) return err;
    }

    RunCounts result{anchorsRead, static_cast<int64_t>(table.paths.size()), static_cast<int64_t>(table.junctions.size())};
    MessageLogEntry entry("Line To Bezier");
    entry.AddLine("Anzahl Segmente: %lld", static_cast<long long>(result.anchors));
    entry.AddLine("Anzahl Paths: %lld", static_cast<long long>(result.paths));
    entry.AddLine("Anzahl Knoten: %lld", static_cast<long long>(result.junctions));
    AppendMessageLogEntry(entry);
    if (counts != nullptr) *counts = result;
    return kNoErr;
}

ErrorCode ConvertEffectPath(ArtHandle path, const KestrinParameters& parameters) {
    if (sPath == nullptr) return kSuiteNotFound;
    std::vector<FloatPoint> points;
    std::vector<PathSegment> scratch;
    bool closed = false;
    if (ErrorCode err = ReadPath(path, points, closed, scratch)) return err;
    AnchorTable table;
    table.AddPath(path, points, closed);
    return WritePath(path, closed, BuildBezierPath(table, 0, EffectSettings(parameters)));
}

}  // namespace kestrin
