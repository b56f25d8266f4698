#include "ravisk.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/random.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>

namespace ravisk {
namespace {

constexpr double kNoHeight = 999999999999999.0;

float ClampedOr(float value, float low, float high, float fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, low, high);
}

bool SameBits(const FloatPoint& a, const FloatPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool OnAnchor(const FloatPoint& handle, const FloatPoint& anchor) { return handle.x == anchor.x && handle.y == anchor.y; }

// The points of one path while it is thinned: a list in path order (a ring
// for a closed path) with each removable point's height in a queue ordered
// by (height, position). Only the two neighbours of a removed point change
// height, so the lowest point is found without scanning the path again.
class Thinning {
public:
    Thinning(std::vector<PathSegment>& points, const std::vector<char>& fixed, bool closed,
             const EliminationSettings& settings)
        : points_(points), fixed_(fixed), closed_(closed), settings_(settings), pi_(4.0 * std::atan(1.0)) {
        const auto n = static_cast<int32_t>(points_.size());
        previous_.resize(points_.size());
        next_.resize(points_.size());
        version_.assign(points_.size(), 0);
        removed_.assign(points_.size(), 0);
        for (int32_t k = 0; k < n; ++k) {
            previous_[static_cast<std::size_t>(k)] = k > 0 ? k - 1 : (closed_ ? n - 1 : -1);
            next_[static_cast<std::size_t>(k)] = k + 1 < n ? k + 1 : (closed_ ? 0 : -1);
        }
        remaining_ = n;
        linkDirection_.assign(points_.size(), 0.0);
        linkLength_.assign(points_.size(), 0.0);
        for (int32_t k = 0; k < n; ++k) Link(k);
        for (int32_t k = 0; k < n; ++k) Measure(k);
    }

    // Removes points while the loop's condition holds; answers the removed
    // positions in removal order.
    std::vector<int32_t> Run() {
        std::vector<int32_t> order;
        const double d = settings_.maxDeviation;
        const int32_t keep = closed_ ? 3 : 2;
        double lowest = 0.0;
        while (d > lowest && remaining_ > keep) {
            lowest = kNoHeight;
            int32_t best = -1;
            while (!queue_.empty()) {
                const Entry& top = queue_.top();
                if (removed_[static_cast<std::size_t>(top.position)] == 0 &&
                    version_[static_cast<std::size_t>(top.position)] == top.version) {
                    lowest = top.height;
                    best = top.position;
                    break;
                }
                queue_.pop();
            }
            if (best < 0 || !(d >= lowest)) continue;  // the condition ends the loop
            queue_.pop();
            order.push_back(best);
            Remove(best);
        }
        return order;
    }

    bool Removed(int32_t k) const { return removed_[static_cast<std::size_t>(k)] != 0; }

private:
    struct Entry {
        double height;
        int32_t position;
        uint32_t version;
        bool operator>(const Entry& other) const {
            return height != other.height ? height > other.height : position > other.position;
        }
    };

    double Degrees(const FloatPoint& from, const FloatPoint& to) const {
        return ComputeDirectionAngle(from.x, from.y, to.x, to.y) * 180.0 / pi_;
    }

    // The direction (degrees) and length of the piece from k to its next
    // point: each piece is measured once, not once per point that uses it.
    void Link(int32_t k) {
        const auto i = static_cast<std::size_t>(k);
        const int32_t after = next_[i];
        if (after < 0) return;
        const FloatPoint& p = points_[i].anchor;
        const FloatPoint& c = points_[static_cast<std::size_t>(after)].anchor;
        linkDirection_[i] = Degrees(p, c);
        linkLength_[i] = ComputeDistance(p.x, p.y, c.x, c.y);
    }

    // Queues point k with its height when it may be removed: it has two
    // neighbours, is not protected, turns by no more than the angle limit,
    // and its height is below the scan's start value.
    void Measure(int32_t k) {
        const auto i = static_cast<std::size_t>(k);
        ++version_[i];
        const int32_t before = previous_[i];
        const int32_t after = next_[i];
        if (before < 0 || after < 0 || fixed_[i] != 0) return;
        const FloatPoint& a = points_[static_cast<std::size_t>(before)].anchor;
        const FloatPoint& c = points_[static_cast<std::size_t>(after)].anchor;
        const double in = linkDirection_[static_cast<std::size_t>(before)];
        const double out = linkDirection_[i];
        if (settings_.angleLimit < FoldDirectionDifference(in - out)) return;
        const double e = FoldDirectionDifference(in - Degrees(a, c));
        const double h = std::fabs(std::sin(std::fabs(e) * pi_ / 180.0) * linkLength_[static_cast<std::size_t>(before)]);
        if (!(h < kNoHeight)) return;
        queue_.push(Entry{h, k, version_[i]});
    }

    void Remove(int32_t k) {
        const auto i = static_cast<std::size_t>(k);
        removed_[i] = 1;
        const int32_t before = previous_[i];
        const int32_t after = next_[i];
        next_[static_cast<std::size_t>(before)] = after;
        previous_[static_cast<std::size_t>(after)] = before;
        --remaining_;
        Link(before);
        Measure(before);
        Measure(after);
    }

    std::vector<PathSegment>& points_;
    const std::vector<char>& fixed_;
    bool closed_;
    EliminationSettings settings_;
    double pi_;
    std::vector<int32_t> previous_, next_;
    std::vector<double> linkDirection_, linkLength_;
    std::vector<uint32_t> version_;
    std::vector<char> removed_;
    int32_t remaining_ = 0;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
};

ErrorCode WriteSegments(ArtHandle path, bool closed, const std::vector<PathSegment>& segments) {
    if (segments.size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) return kBadParameter;
    if (ErrorCode err = sPath->SetPathSegmentCount(path, 0)) return err;
    if (!segments.empty())
        if (ErrorCode err = sPath->SetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data()))
            return err;
    if (closed)
        if (ErrorCode err = sPath->SetPathClosed(path, 1)) return err;
    return kNoErr;
}

ErrorCode ReadSegments(ArtHandle path, std::vector<PathSegment>& segments, bool& closed) {
    int16_t n = 0;
    int32_t isClosed = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &n)) return err;
    if (ErrorCode err = sPath->GetPathClosed(path, &isClosed)) return err;
    segments.resize(static_cast<std::size_t>(std::max<int16_t>(n, 0)));
    if (!segments.empty())
        if (ErrorCode err = sPath->GetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data()))
            return err;
    closed = isClosed != 0;
    return kNoErr;
}

// Marks where points went: small circles on the marker layer.
ErrorCode MarkRemovedPoints(const std::vector<FloatPoint>& points) {
    const artkit::PointMarkColours colours{CMYKColor{0.4f, 0.1f, 0.0f, 0.0f}, CMYKColor{1.0f, 0.25f, 0.0f, 0.0f}};
    return artkit::MarkPointsWithCircles(kMarkerLayerTitle, points, colours, kMarkRadius);
}

}  // namespace

// ---- parameters -------------------------------------------------------------------

RaviskParameters DefaultParameters() { return RaviskParameters{kDefaultDeviation, kDefaultAngleLimit, 0, 0, 0, 0}; }

RaviskParameters ClampedForRun(const RaviskParameters& parameters) {
    RaviskParameters p = parameters;
    p.maxDeviation = ClampedOr(p.maxDeviation, 0.0f, kMaxDeviation, kDefaultDeviation);
    p.angleLimit = ClampedOr(p.angleLimit, 0.0f, kMaxAngleLimit, kDefaultAngleLimit);
    p.angleLimitOn = p.angleLimitOn != 0 ? 1 : 0;
    p.jitter = p.jitter != 0 ? 1 : 0;
    p.markRemoved = p.markRemoved != 0 ? 1 : 0;
    return p;
}

EliminationSettings SettingsOf(const RaviskParameters& parameters) {
    const RaviskParameters p = ClampedForRun(parameters);
    EliminationSettings s;
    s.maxDeviation = p.maxDeviation;
    s.angleLimit = p.angleLimitOn != 0 ? static_cast<double>(p.angleLimit) : 180.0;
    s.jitter = p.jitter != 0;
    return s;
}

// ---- thinning one path -------------------------------------------------------------

FloatPoint Jittered(FloatPoint anchor) {
    const double whole = std::trunc((static_cast<double>(anchor.x) + anchor.y) * 1111.1);
    // The remainder of the integer part, exact at any size.
    const int32_t seed = std::isfinite(whole) ? static_cast<int32_t>(std::fmod(whole, 89.0)) : 0;
    LinearCongruentialGenerator generator(static_cast<uint32_t>(seed));
    const double v = static_cast<double>(generator.Next() % 89u) / 89000.0;
    return FloatPoint{RoundToFloat(anchor.x + v), RoundToFloat(anchor.y + v)};
}

int64_t EliminateSegments(std::span<const PathSegment> segments, bool closed, const EliminationSettings& settings,
                          const Protection& protection, std::vector<PathSegment>& out,
                          std::vector<FloatPoint>* removed) {
    out.assign(segments.begin(), segments.end());
    const auto n = static_cast<int64_t>(segments.size());
    if (n - (closed ? 1 : 0) < 2) return -1;

    std::vector<char> fixed(segments.size(), 0);
    std::vector<char> moved(segments.size(), 0);
    for (std::size_t k = 0; k < out.size(); ++k) {
        PathSegment& s = out[k];
        if (settings.jitter) {
            // A handle on its anchor moves with it, so that a polyline stays a
            // polyline; a handle off its anchor keeps its place.
            const FloatPoint j = Jittered(s.anchor);
            moved[k] = SameBits(j, s.anchor) ? 0 : 1;
            if (OnAnchor(s.in, s.anchor)) s.in = j;
            if (OnAnchor(s.out, s.anchor)) s.out = j;
            s.anchor = j;
        }
        if (protection.locator != nullptr) {
            const int32_t node = protection.locator->FirstNear(s.anchor.x, s.anchor.y);
            if (node >= 0 && static_cast<std::size_t>(node) < protection.nodes.size()) {
                const FloatPoint at = protection.nodes[static_cast<std::size_t>(node)].position;
                s.anchor = s.in = s.out = at;
                fixed[k] = 1;
            }
        }
    }

    Thinning thinning(out, fixed, closed, settings);
    const std::vector<int32_t> order = thinning.Run();
    if (removed != nullptr)
        for (const int32_t k : order) removed->push_back(out[static_cast<std::size_t>(k)].anchor);

    std::size_t to = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (thinning.Removed(static_cast<int32_t>(k))) continue;
        PathSegment s = out[k];
        if (fixed[k] != 0)
            s.corner = 1;
        else if (moved[k] != 0)
            s.corner = SegmentCornerFlag(s);
        out[to++] = s;
    }
    out.resize(to);
    return static_cast<int64_t>(order.size());
}

ErrorCode EliminatePoints(ArtHandle path, const EliminationSettings& settings, const Protection& protection,
                          int64_t& removedCount, std::vector<FloatPoint>* removed) {
    if (sPath == nullptr) return kSuiteNotFound;
    std::vector<PathSegment> segments;
    bool closed = false;
    if (ErrorCode err = ReadSegments(path, segments, closed)) return err;
    std::vector<PathSegment> out;
    const int64_t count = EliminateSegments(segments, closed, settings, protection, out, removed);
    if (count < 0) return kNoErr;
    removedCount += count;
    return WriteSegments(path, closed, out);
}

// ---- runs ------------------------------------------------------------------------

ErrorCode EliminateSelection(const RaviskParameters& block, RunCounts* counts) {
    if (sPath == nullptr || sArt == nullptr || sArtSet == nullptr || sUser == nullptr) return kSuiteNotFound;
    const RaviskParameters parameters = ClampedForRun(block);
    const EliminationSettings settings = SettingsOf(parameters);

    artkit::ArtSetGuard objects;
    int32_t objectCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPath, &objectCount, &segmentTotal)) return err;

    // Reading pass: the paths not on a marker layer, as the area-node pass takes them.
    RunCounts result;
    std::vector<ArtHandle> arts;
    std::vector<AreaPath> areas;
    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < objectCount; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type == kPathArt && !artkit::IsOnMarkerLayer(art)) {
            bool closed = false;
            if (ErrorCode err = ReadSegments(art, segments, closed)) return err;
            AreaPath area;
            area.vertices.reserve(segments.size());
            for (const PathSegment& s : segments) area.vertices.push_back(AreaVertex{s.in, s.anchor, s.out, -1});
            areas.push_back(std::move(area));
            arts.push_back(art);
            result.points += static_cast<int64_t>(segments.size());
        }
        sUser->UpdateProgress(i + 1, objectCount);
        if (sUser->Cancel() != 0) return kCancelled;
    }
    result.paths = static_cast<int64_t>(arts.size());

    std::vector<AreaNode> nodes;
    FindAreaNodes(areas, nodes);
    result.nodes = static_cast<int64_t>(nodes.size());
    areas.clear();
    areas.shrink_to_fit();

    // Elimination pass: the document's paths are read afresh; the nodes
    // protect the points on them. An error leaves that path and goes on.
    const AreaNodeLocator locator(nodes);
    const Protection protection{nodes, &locator};
    std::vector<FloatPoint> removedPoints;
    std::vector<FloatPoint>* marks = parameters.markRemoved != 0 ? &removedPoints : nullptr;
    for (ArtHandle art : arts) EliminatePoints(art, settings, protection, result.removed, marks);

    if (marks != nullptr) MarkRemovedPoints(removedPoints);

    result.percent = result.points > 0 ? result.removed * 100 / result.points : 0;
    MessageLogEntry entry("Ravisk");
    entry.AddLine("Anzahl bearbeiteter Paths: %lld", static_cast<long long>(result.paths));
    entry.AddLine("Anzahl geschuetzter Flaechenknoten: %lld", static_cast<long long>(result.nodes));
    entry.AddLine("Anzahl geloeschter Punkte: %lld", static_cast<long long>(result.removed));
    entry.AddLine("Anteil in Prozent: %lld", static_cast<long long>(result.percent));
    AppendMessageLogEntry(entry);
    if (counts != nullptr) *counts = result;
    return kNoErr;
}

ErrorCode EliminateEffectPath(ArtHandle path, const RaviskParameters& parameters) {
    if (artkit::IsOnMarkerLayer(path)) return kNoErr;
    int64_t removed = 0;
    return EliminatePoints(path, SettingsOf(parameters), Protection{}, removed, nullptr);
}

}  // namespace ravisk
