#include "rectify.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <geometry/corner.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/orientation.hpp>
#include <messagelog/message_log.hpp>
#include <shell/class/live_effect_shell.hpp>
#include <shell/filters.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rectify {
namespace {

// The short constants of the operation's angle conversions.
constexpr double kHalfPi = 1.57079632675;

FloatPoint Midpoint(FloatPoint a, FloatPoint b) {
    return {RoundToFloat(0.5 * a.x + 0.5 * b.x), RoundToFloat(0.5 * a.y + 0.5 * b.y)};
}

double DirectionDegrees(FloatPoint from, FloatPoint to) {
    return EdgeDirectionDegrees(from.x, from.y, to.x, to.y);
}

// Whether two edge directions (degrees) lie within maxAngle of each other
// modulo 180: their difference C is tried as C, C - 180, C - 360, ...
// while above -180.
bool ParallelWithin(double a, double b, double maxAngle) {
    const double c = std::fabs(a - b);
    if (!std::isfinite(c)) return false;
    for (double v = c; v > -180.0; v -= 180.0)
        if (std::fabs(v) <= maxAngle) return true;
    return false;
}

// The meeting point of the lines through m1 at direction d1 and through m2
// at direction d2 (degrees); false for parallel lines.
bool MeetingPoint(FloatPoint m1, double d1, FloatPoint m2, double d2, FloatPoint& at) {
    const double ux = std::cos(DegreesToRadians(d1)), uy = std::sin(DegreesToRadians(d1));
    const double vx = std::cos(DegreesToRadians(d2)), vy = std::sin(DegreesToRadians(d2));
    const double det = ux * vy - uy * vx;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double t = ((static_cast<double>(m2.x) - m1.x) * vy - (static_cast<double>(m2.y) - m1.y) * vx) / det;
    at = {RoundToFloat(m1.x + t * ux), RoundToFloat(m1.y + t * uy)};
    return std::isfinite(at.x) && std::isfinite(at.y);
}

// The quarter turn towards the side of the reference line on which the
// point lies: +pi/2 left of the line's direction, -pi/2 otherwise.
double SideOf(FloatPoint point, FloatPoint start, double referenceAngle) {
    double s = DirectionDegrees(start, point) - RadiansToDegrees(referenceAngle);
    while (s > 180.0) s -= 360.0;
    while (s < -180.0) s += 360.0;
    return s > 0.0 ? kHalfPi : -kHalfPi;
}

void MoveAll(std::vector<FloatPoint>& points, double length, double angle) {
    const double dx = length * std::cos(angle), dy = length * std::sin(angle);
    for (FloatPoint& p : points) p = {RoundToFloat(p.x + dx), RoundToFloat(p.y + dy)};
}

// Moves the squared polygon (points 0..n, point n repeating point 0) away
// from the reference line by its larger extent, then so that its nearest
// edge midpoint lies at the wanted distance from the line.
void AdjustToReferenceLine(std::vector<FloatPoint>& p, const std::vector<FloatPoint>& midpoints,
                           const RectifyParameters& parameters, const FloatRect& bounds) {
    const std::size_t n = p.size() - 1;
    const FloatPoint start{parameters.referenceStartX, parameters.referenceStartY};
    const double angle = parameters.referenceAngle;
    const double extent = std::max(static_cast<double>(bounds.top) - bounds.bottom,
                                   static_cast<double>(bounds.right) - bounds.left);
    double cx = 0.0, cy = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        cx += midpoints[k].x;
        cy += midpoints[k].y;
    }
    const FloatPoint centre{RoundToFloat(cx / static_cast<double>(n)),
                            RoundToFloat(cy / static_cast<double>(n))};
    MoveAll(p, extent, angle + SideOf(centre, start, angle));

    double nearest = std::numeric_limits<double>::infinity();
    double side = kHalfPi;
    for (std::size_t k = 0; k < n; ++k) {
        const FloatPoint m = Midpoint(p[k], p[k + 1]);
        const double across = ComputeDirectionAngle(start.x, start.y, m.x, m.y) - angle;
        const double distance = std::fabs(std::sin(across) * ComputeDistance(start.x, start.y, m.x, m.y));
        if (distance < nearest) {
            nearest = distance;
            side = SideOf(m, start, angle);
        }
    }
    if (std::isfinite(nearest)) MoveAll(p, parameters.distance - nearest, angle + side);
}

}  // namespace

RectifyParameters SanitisedForRun(const RectifyParameters& parameters) {
    RectifyParameters p = parameters;
    p.maxAngle = std::isnan(p.maxAngle) ? kDefaultMaxAngle : std::clamp(p.maxAngle, 0.0f, kMaxMaxAngle);
    p.distance = std::isnan(p.distance) ? 0.0f : std::clamp(p.distance, 0.0f, kMaxDistance);
    if (!std::isfinite(p.referenceStartX) || !std::isfinite(p.referenceStartY) || !std::isfinite(p.referenceAngle)) {
        p.orient = 0;
        p.adjust = 0;
    } else {
        p.referenceAngle =
            RoundToFloat(std::remainder(static_cast<double>(p.referenceAngle), 2.0 * std::numbers::pi));
    }
    if (p.orient == 0) p.adjust = 0;
    return p;
}

std::vector<FloatPoint> DistinctPoints(std::span<const PathSegment> segments) {
    std::vector<FloatPoint> points;
    points.reserve(segments.size());
    const auto same = [](FloatPoint a, FloatPoint b) { return a.x == b.x && a.y == b.y; };
    for (const PathSegment& s : segments)
        if (points.empty() || !same(points.back(), s.anchor)) points.push_back(s.anchor);
    while (points.size() > 1 && same(points.back(), points.front())) points.pop_back();
    return points;
}

SquaredPolygon SquarePolygon(std::span<const FloatPoint> points, const RectifyParameters& parameters,
                             const FloatRect& bounds) {
    SquaredPolygon result;
    result.points.assign(points.begin(), points.end());
    const std::size_t n = points.size();
    if (n < 3) return result;

    std::vector<FloatPoint> p(points.begin(), points.end());
    p.push_back(p[0]);
    std::vector<double> d(n + 1);
    std::vector<FloatPoint> m(n + 1);
    for (std::size_t k = 0; k < n; ++k) {
        d[k] = DirectionDegrees(p[k], p[k + 1]);
        m[k] = Midpoint(p[k], p[k + 1]);
    }
    m[n] = m[0];

    double main = 0.0;
    if (parameters.orient != 0) {
        main = RadiansToDegrees(parameters.referenceAngle);
    } else {
        const std::span<const double> edges(d.data(), n);
        main = MeanChosenDirection(edges, ChooseLeastDeviatingEdges(edges, (n + 1) / 2));
    }
    main = std::remainder(main, 360.0);

    const double maxAngle = parameters.maxAngle;
    std::vector<uint8_t> fixed(n + 1, 0), squared(n + 1, 0);
    int32_t changes = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const RightAngleFold fold = FoldToRightAngle(d[k] - main);
        double deviation = fold.deviation;
        const double square = main - fold.shift;
        if (k > 0 && ParallelWithin(d[k - 1], square, maxAngle)) {
            fixed[k - 1] = fixed[k] = 1;
            ++changes;
            deviation = 720.0;
        }
        if (deviation <= maxAngle) {
            d[k] = square;
            squared[k] = 1;
            ++changes;
        }
    }
    d[n] = d[0];
    squared[n] = squared[0];
    if (ParallelWithin(d[n - 1], d[n], maxAngle)) {
        fixed[n - 1] = fixed[n] = fixed[0] = 1;
        ++changes;
    }

    // Corner k is the point after edge k. Where both edges kept their own
    // direction the corner already lies where their lines meet.
    for (std::size_t k = 0; k < n; ++k) {
        if (fixed[k] != 0 || (squared[k] == 0 && squared[k + 1] == 0)) continue;
        FloatPoint at{};
        if (MeetingPoint(m[k], d[k], m[k + 1], d[k + 1], at)) p[k + 1] = at;
    }
    p[0] = p[n];

    if (parameters.adjust != 0 && changes > 0) AdjustToReferenceLine(p, m, parameters, bounds);

    result.points.assign(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(n));
    result.changes = changes;
    result.mainDirection = main;
    result.directions.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n));
    result.squared.assign(squared.begin(), squared.begin() + static_cast<std::ptrdiff_t>(n));
    result.fixedCorners.assign(fixed.begin(), fixed.begin() + static_cast<std::ptrdiff_t>(n));
    return result;
}

ErrorCode RectifyPolygon(ArtHandle path, const RectifyParameters& parameters, bool* changed) {
    if (changed != nullptr) *changed = false;
    if (sPath == nullptr || sArt == nullptr) return kSuiteNotFound;
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &count)) return err;
    if (count <= 0) return kNoErr;
    std::vector<PathSegment> segments(static_cast<std::size_t>(count));
    if (ErrorCode err = sPath->GetPathSegments(path, 0, count, segments.data())) return err;
    const auto onAnchor = [](FloatPoint h, FloatPoint a) { return h.x == a.x && h.y == a.y; };
    for (const PathSegment& s : segments)
        if (!onAnchor(s.in, s.anchor) || !onAnchor(s.out, s.anchor)) return kNoErr;  // a curve

    const std::vector<FloatPoint> points = DistinctPoints(segments);
    if (points.size() < 3) return kNoErr;
    FloatRect bounds{};
    if (parameters.adjust != 0)
        if (ErrorCode err = sArt->GetArtBounds(path, &bounds)) return err;
    const SquaredPolygon squared = SquarePolygon(points, parameters, bounds);
    if (squared.changes == 0) return kNoErr;

    std::vector<PathSegment> written;
    written.reserve(squared.points.size());
    for (const FloatPoint& q : squared.points) {
        PathSegment segment{q, q, q, 0};
        segment.corner = SegmentCornerFlag(segment);
        written.push_back(segment);
    }
    const auto n = static_cast<int16_t>(written.size());  // no more than were read
    if (n != count)
        if (ErrorCode err = sPath->SetPathSegmentCount(path, n)) return err;
    if (ErrorCode err = sPath->SetPathSegments(path, 0, n, written.data())) return err;
    if (changed != nullptr) *changed = true;
    return kNoErr;
}

ErrorCode RectifySelection(RectifyParameters& block, int32_t* closedPaths) {
    if (sArt == nullptr || sArtSet == nullptr || sPath == nullptr) return kSuiteNotFound;
    if (block.orient == 0) block.adjust = 0;
    const RectifyParameters parameters = SanitisedForRun(block);

    artkit::ArtSetGuard paths;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&paths.set, artkit::kArtKindPath, &count, 0)) return err;
    int32_t closedCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(paths.set, i, &art)) return err;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (closed == 0) continue;
        ++closedCount;
        if (ErrorCode err = RectifyPolygon(art, parameters)) return err;
    }

    MessageLogEntry entry(kLogTitle);
    entry.AddLine("Anzahl anzupassende Flaechen: %d", closedCount);
    AppendMessageLogEntry(entry);
    if (closedPaths != nullptr) *closedPaths = closedCount;
    return kNoErr;
}

ErrorCode RectifyEffectPath(ArtHandle path, const RectifyParameters& sanitised) {
    if (sPath == nullptr) return kSuiteNotFound;
    int32_t closed = 0;
    if (ErrorCode err = sPath->GetPathClosed(path, &closed)) return err;
    if (closed == 0 || artkit::IsOnMarkerLayer(path)) return kNoErr;
    return RectifyPolygon(path, sanitised);
}

ErrorCode RectifyEffectArt(ArtHandle input, const RectifyParameters& parameters) {
    const RectifyParameters sanitised = SanitisedForRun(parameters);
    return WalkEffectPaths(input, [&sanitised](ArtHandle path) { return RectifyEffectPath(path, sanitised); });
}

// ---- the reference line -------------------------------------------------------------

ErrorCode PickReferenceLine(PluginRef plugin, RectifyParameters& parameters) {
    if (sArtSet == nullptr || sPath == nullptr) return kSuiteNotFound;
    artkit::ArtSetGuard paths;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&paths.set, artkit::kArtKindPath, &count, 0)) return err;

    int32_t openPaths = 0;
    int32_t selectedPoints = 0;
    FloatPoint first{}, second{};
    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle path = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(paths.set, i, &path)) return err;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(path, &closed)) return err;
        if (closed != 0) continue;
        ++openPaths;
        int16_t n = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(path, &n)) return err;
        segments.resize(static_cast<std::size_t>(std::max<int16_t>(n, 0)));
        if (n > 0)
            if (ErrorCode err = sPath->GetPathSegments(path, 0, n, segments.data())) return err;
        for (int16_t s = 0; s < n; ++s) {
            int16_t state = kSegmentNotSelected;
            if (ErrorCode err = sPath->GetPathSegmentSelected(path, s, &state)) return err;
            if (state != kSegmentAnchorSelected) continue;
            if (selectedPoints == 0) first = segments[static_cast<std::size_t>(s)].anchor;
            if (selectedPoints == 1) second = segments[static_cast<std::size_t>(s)].anchor;
            ++selectedPoints;
        }
    }

    const auto notice = [plugin](int32_t id) {
        if (sADMDialog != nullptr)
            sADMDialog->Modal(plugin, "", id, kDialogModal, shell::InitNoticeDialog<>, nullptr, 0);
        return kCancelled;
    };
    if (openPaths != 1) return notice(kNotOneOpenPathNotice);
    if (selectedPoints != 2) return notice(kNotTwoPointsNotice);
    parameters.referenceStartX = first.x;
    parameters.referenceStartY = first.y;
    parameters.referenceAngle = RoundToFloat(ComputeDirectionAngle(first.x, first.y, second.x, second.y));
    return kNoErr;
}

// ---- the dialog -------------------------------------------------------------------

namespace {

void EnableItem(DialogRef dialog, int32_t id, bool enable) {
    if (ItemRef item = shell::DialogItem(dialog, id)) sADMItem->Enable(item, enable ? 1 : 0);
}

void SetBox(DialogRef dialog, int32_t id, bool on) {
    if (ItemRef item = shell::DialogItem(dialog, id)) sADMItem->SetBooleanValue(item, on ? 1 : 0);
}

bool BoxIsOn(DialogRef dialog, int32_t id) {
    ItemRef item = shell::DialogItem(dialog, id);
    return item != nullptr && sADMItem->GetBooleanValue(item) != 0;
}

// Box 5 on: items 6 and 7 enabled; off: both disabled and box 6 off.
void ShowOrient(DialogRef dialog, bool orient) {
    EnableItem(dialog, kAdjustItem, orient);
    EnableItem(dialog, kDistanceItem, orient);
    if (!orient) SetBox(dialog, kAdjustItem, false);
}

}  // namespace

ErrorCode InitRectifyDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    RectifyParameters record{};
    record.maxAngle = kDefaultMaxAngle;
    if (const auto* block = shell::DialogBlock<RectifyParameters>(dialog)) record = *block;

    if (ItemRef angle = shell::DialogItem(dialog, kMaxAngleItem)) {
        sADMItem->SetUnits(angle, kUnitsDegrees);
        sADMItem->SetMinFloatValue(angle, 0.0f);
        sADMItem->SetMaxFloatValue(angle, kMaxMaxAngle);
        sADMItem->SetFloatValue(angle, record.maxAngle);
    }
    if (ItemRef orient = shell::DialogItem(dialog, kOrientItem)) {
        sADMItem->SetBooleanValue(orient, record.orient != 0 ? 1 : 0);
        sADMItem->SetNotifyProc(orient, OnOrientBox);
    }
    ShowOrient(dialog, record.orient != 0);
    if (ItemRef adjust = shell::DialogItem(dialog, kAdjustItem)) {
        sADMItem->SetBooleanValue(adjust, record.adjust != 0 ? 1 : 0);
        sADMItem->SetNotifyProc(adjust, OnAdjustBox);
    }
    EnableItem(dialog, kDistanceItem, record.adjust != 0);
    if (ItemRef distance = shell::DialogItem(dialog, kDistanceItem)) {
        sADMItem->SetUnits(distance, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(distance, 0.0f);
        sADMItem->SetMaxFloatValue(distance, kMaxDistance);
        sADMItem->SetFloatValue(distance, record.distance);
    }
    shell::HookItem(dialog, kDialogOK, ReadRectifyDialog);
    return kNoErr;
}

void ReadRectifyDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr) return;
    sADMItem->DefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* record = shell::DialogBlock<RectifyParameters>(dialog);
    if (record == nullptr) return;
    if (ItemRef angle = shell::DialogItem(dialog, kMaxAngleItem)) record->maxAngle = sADMItem->GetFloatValue(angle);
    record->orient = BoxIsOn(dialog, kOrientItem) ? 1 : 0;
    record->adjust = BoxIsOn(dialog, kAdjustItem) ? 1 : 0;
    if (ItemRef distance = shell::DialogItem(dialog, kDistanceItem))
        record->distance = sADMItem->GetFloatValue(distance);
}

void OnOrientBox(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || !shell::IsUserChanged(notifier)) return;
    ShowOrient(sADMItem->GetDialog(item), sADMItem->GetBooleanValue(item) != 0);
}

void OnAdjustBox(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || !shell::IsUserChanged(notifier)) return;
    EnableItem(sADMItem->GetDialog(item), kDistanceItem, sADMItem->GetBooleanValue(item) != 0);
}

}  // namespace rectify
