// Single bars, squares and rectangles: per location one upright box standing
// on the location, centred on it, cut into horizontal parts stacked upwards
// in the order of the values, each as high as its value's share.
//
// A single bar has the bar width and the height of the total's size; a
// square has the total's size as its width and that times the aspect ratio
// as its height; a rectangle takes its width from the first value and its
// height from the rest of the total, which its further values share. Parts
// whose height stays below the part threshold are pooled and their amount
// spread over the others in proportion; a box lower than the subdivision
// threshold, or left with fewer than two parts, is one part in the colour of
// its largest value. Boxes at or below the diagram threshold are left out or
// replaced by a small square. Bars and squares end with a legend: a frame
// with a tick at each round value of the scale.
#include "builder_legend.hpp"
#include "diagram_builders.hpp"

#include <messagelog/message_log.hpp>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace quenlor {

namespace {

constexpr double kK = kPointsPerMillimetre;
constexpr double kLabelDrop = 12.0;             // points below the box's lower left corner
constexpr double kReplacementHalfSide = 0.33;   // times the diagram threshold
constexpr double kLeastAspectRatio = 0.1;
constexpr double kGreatestAspectRatio = 20.0;

// One box: its part values, the amount they add up to, its height as a size
// (millimetres, the thresholds' measure), its lower left corner and width.
struct Box {
    std::span<const double> values;
    double whole = 0.0;
    double size = 0.0;
    FloatPoint corner{};
    double width = 0.0;  // points
};

// How the parts of a box are cut: the subdivision and part thresholds, and
// whether the lowest part has a line on its lower edge as well.
struct Cutting {
    double t2 = 0.0;
    double t3 = 0.0;
    bool lineUnderLowest = false;
};

// Part values after pooling and spreading; 0 for a part not drawn. The
// largest value (the first of equal ones) takes the whole when the box is
// undivided. Answers how many parts stay divided (nz).
int32_t CutParts(const Box& box, const Cutting& cutting, std::vector<double>& parts) {
    const std::size_t count = box.values.size();
    parts.assign(box.values.begin(), box.values.end());
    if (count == 0) return 0;
    std::size_t largest = 0;
    for (std::size_t u = 1; u < count; ++u)
        if (parts[u] > parts[largest]) largest = u;
    double pooled = 0.0;
    for (double& part : parts) {
        if (box.size * part / box.whole < cutting.t3 || box.size < cutting.t2) {
            pooled += part;
            part = 0.0;
        }
    }
    const auto left = static_cast<int32_t>(std::count_if(parts.begin(), parts.end(), [](double v) { return v != 0.0; }));
    if (box.size < cutting.t2 || left < 2) {
        parts[largest] = box.whole;
        return left;
    }
    // The pool spread in proportion, so that the parts fill the box.
    for (double& part : parts)
        if (part != 0.0) part += pooled * part / (box.whole - pooled);
    return left;
}

// The parts of a box, bottom up, made inside on bottom of the location's
// group (created with the first part, named groupName), and of a divided box
// a line on each part's lower edge (the lowest part's as the cutting says)
// inside on top; then the open outline of stroke width `outline`. No group
// when no part is drawn. Counts the parts drawn in `areas`.
ErrorCode DrawBox(const DiagramParameters& p, const DiagramCanvas& canvas, const Box& box, const Cutting& cutting,
                  double outline, const std::string& groupName, std::vector<double>& parts, ArtHandle& group,
                  int32_t& areas) {
    const int32_t left = CutParts(box, cutting, parts);
    const double x0 = box.corner.x;
    const double x1 = x0 + box.width;
    double height = 0.0;
    auto bottom = static_cast<double>(box.corner.y);
    for (std::size_t u = 0; u < parts.size(); ++u) {
        const double part = parts[u];
        if (part == 0.0) continue;
        if (group == nullptr) {
            if (ErrorCode err = canvas.NewDiagramGroup(groupName, group)) return err;
        }
        height += box.size * part / box.whole;
        const auto top = static_cast<float>(box.corner.y + kK * height);
        ArtHandle path = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, group, path)) return err;
        if (ErrorCode err = canvas.SetName(path, WholeNumberText(part))) return err;
        if (ErrorCode err = canvas.SetSwatchFill(path, SwatchNumber(p, static_cast<int32_t>(u)))) return err;
        const auto low = static_cast<float>(bottom);
        const FloatPoint corners[4] = {{static_cast<float>(x0), low},
                                       {static_cast<float>(x1), low},
                                       {static_cast<float>(x1), top},
                                       {static_cast<float>(x0), top}};
        if (ErrorCode err = canvas.SetPolygon(path, corners, true)) return err;
        ++areas;
        if (left > 1 && (u > 0 || cutting.lineUnderLowest)) {
            ArtHandle line = nullptr;
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, line)) return err;
            if (ErrorCode err = canvas.SetBlackStroke(line, p.subdivisionWidth)) return err;
            const FloatPoint ends[2] = {corners[0], corners[1]};
            if (ErrorCode err = canvas.SetPolygon(line, ends, false)) return err;
        }
        bottom = top;
    }
    if (group == nullptr) return kNoErr;

    // Open: the last point lies half a stroke below the first, so that the
    // stroke's ends overlap at the lower left corner.
    const auto y0 = box.corner.y;
    const auto y1 = static_cast<float>(box.corner.y + kK * box.size);
    const FloatPoint points[5] = {{static_cast<float>(x0), y0},
                                  {static_cast<float>(x1), y0},
                                  {static_cast<float>(x1), y1},
                                  {static_cast<float>(x0), y1},
                                  {static_cast<float>(x0), static_cast<float>(y0 - outline / 2.0)}};
    ArtHandle path = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, path)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(path, outline)) return err;
    return canvas.SetPolygon(path, points, false);
}

// The replacement square of a location without a box: half side 0.33 x t1
// (millimetres) around P, in a group named with ":%d" of the total.
ErrorCode DrawReplacementSquare(const DiagramParameters& p, const DiagramCanvas& canvas,
                                const LocationRecord& location, FloatPoint centre, double t1, ArtHandle& group,
                                FloatPoint& corner) {
    const double h = kReplacementHalfSide * t1 * kK;
    if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(location.total)), group)) return err;
    ArtHandle square = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, group, square)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(square, p.outlineMin)) return err;
    const auto low = FloatPoint{static_cast<float>(centre.x - h), static_cast<float>(centre.y - h)};
    const auto high = FloatPoint{static_cast<float>(centre.x + h), static_cast<float>(centre.y + h)};
    const FloatPoint corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
    corner = low;
    return canvas.SetPolygon(square, corners, true);
}

// The end of every drawn location: the marker on the location's point, the
// label 12 points below the box's (or the replacement square's) corner.
ErrorCode FinishLocation(const DiagramParameters& p, const DiagramCanvas& canvas, ArtHandle group,
                         const LocationRecord& location, int32_t index, FloatPoint at, FloatPoint corner) {
    const FloatPoint label{corner.x, static_cast<float>(corner.y - kLabelDrop)};
    return canvas.FinishDiagram(group, kPlaceInsideOnBottom, at, p.subdivisionWidth, index, p.labels != 0, label,
                                location.name);
}

// The legend of bars and squares: a closed frame of the largest diagram's
// height, `frameWidth` wide (or the largest size when 0), standing at
// `corner`, with a named tick and its value at each entry of the scale.
ErrorCode DrawBarLegend(const DiagramParameters& p, const DiagramCanvas& canvas, const BarLegendScale& scale,
                        FloatPoint corner, double frameWidth, double lastOutline) {
    const double largest = std::isfinite(scale.largestSize) ? scale.largestSize : 0.0;
    const double width = frameWidth > 0.0 ? frameWidth : kK * largest;
    const double lx = corner.x - (largest + 10.0) * kK;
    const double ly = corner.y;
    const auto x0 = static_cast<float>(lx);
    const auto x1 = static_cast<float>(lx + width);
    const auto y0 = static_cast<float>(ly);
    const auto y1 = static_cast<float>(ly + kK * largest);

    ArtHandle legend = nullptr;
    if (ErrorCode err = canvas.NewLegendGroup(legend)) return err;
    ArtHandle frame = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, frame)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(frame, p.subdivisionWidth)) return err;
    const FloatPoint points[5] = {
        {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, static_cast<float>(ly - lastOutline / 2.0)}};
    if (ErrorCode err = canvas.SetPolygon(frame, points, true)) return err;

    const LegendSeries& ticks = scale.ticks;
    for (std::size_t e = 0; e < ticks.sizes.size() && ticks.sizes[e] > 0.0; ++e) {
        const std::string text = LegendValueText(ticks.values[e]);
        const auto y = static_cast<float>(ly + kK * ticks.sizes[e]);
        ArtHandle tick = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, tick)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(tick, p.subdivisionWidth)) return err;
        canvas.SetName(tick, text);
        const FloatPoint ends[2] = {{x0, y}, {x1, y}};
        if (ErrorCode err = canvas.SetPolygon(tick, ends, false)) return err;
        if (p.labels != 0) {
            if (ErrorCode err = canvas.AddText(legend, ends[1], text.c_str())) return err;
        }
    }
    return kNoErr;
}

void WriteEntry(const char* title, int32_t diagrams, int32_t areas) {
    MessageLogEntry entry(title, kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Diagramme: %d", diagrams);
    entry.AddLine("Anzahl Flaechen: %d", areas);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
}

enum class BoxKind { kBar, kSquare, kRectangle };

// One frame for the three kinds: per location the box (when it passes the
// thresholds) or the replacement square, the marker and the label; then the
// legend of bars and squares and the entry.
ErrorCode BuildBoxes(const DiagramRequest& request, BoxKind kind) {
    const DiagramParameters& p = request.parameters;
    const LocationTable& table = request.table;
    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    const PageMapping& mapping = drawing.mapping;
    const DiagramCanvas& canvas = drawing.canvas;
    const SizeLaw& law = drawing.law;
    const double t1 = law.Size(p.threshold1);
    const double t4 = law.Size(p.threshold4);
    const Cutting cutting{law.Size(p.threshold2), law.Size(p.threshold3), kind == BoxKind::kRectangle};
    double ratio = 1.0;
    if (kind == BoxKind::kSquare) {
        ratio = p.aspectRatio;
        if (!(ratio >= kLeastAspectRatio)) ratio = kLeastAspectRatio;
        if (ratio > kGreatestAspectRatio) ratio = kGreatestAspectRatio;
    }
    const std::size_t valueCount = static_cast<std::size_t>(table.ValueCount());
    const int32_t locations = table.LocationCount();

    double largest = -1e37, smallest = 1e37;
    FloatPoint corner{1e37f, -1e37f};  // smallest x, largest y of the boxes' corners and the squares' centres
    bool placed = false;
    double lastOutline = p.outlineMin;  // of the last box drawn
    int32_t diagrams = 0, areas = 0;
    std::vector<double> parts;
    parts.reserve(valueCount);

    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        const double total = location.total;
        const FloatPoint at = mapping.Map(location);
        largest = std::max(largest, total);
        smallest = std::min(smallest, total);

        // The box: bars and squares show all values up to the total's size,
        // rectangles the further values up to the size of the rest.
        Box box{std::span<const double>(location.values, valueCount), total, law.Size(total) * ratio, at, 0.0};
        bool drawn = box.size > t1;
        if (kind == BoxKind::kRectangle) {
            const double first = valueCount > 0 ? location.values[0] : 0.0;
            box.whole = total - first;
            box.size = law.Size(box.whole);
            const double width = law.Size(first);
            box.width = kK * width;
            drawn = box.size > t1 && width > t4 && valueCount > 1;
            if (drawn) box.values = box.values.subspan(1);
            box.corner.x = static_cast<float>(at.x - box.width / 2.0);
        } else {
            box.width = kind == BoxKind::kSquare ? kK * box.size / ratio : p.barWidth;
            box.corner.x =
                static_cast<float>(location.x * mapping.scale * kK + mapping.originX - box.width / 2.0);
        }

        ArtHandle group = nullptr;
        FloatPoint labelCorner = box.corner;
        if (drawn) {
            const double outline = law.OutlineWidth(box.size);
            if (ErrorCode err = DrawBox(p, canvas, box, cutting, outline, GroupName(location, WholeNumberText(total)),
                                        parts, group, areas))
                return err;
            if (group != nullptr) {
                corner.x = std::min(corner.x, box.corner.x);
                corner.y = std::max(corner.y, box.corner.y);
                placed = true;
                lastOutline = outline;
            }
        }
        if (group == nullptr && p.unitSign != 0) {
            if (ErrorCode err = DrawReplacementSquare(p, canvas, location, at, t1, group, labelCorner)) return err;
            corner.x = std::min(corner.x, at.x);
            corner.y = std::max(corner.y, at.y);
            placed = true;
        }
        if (group != nullptr) {
            ++diagrams;
            if (ErrorCode err = FinishLocation(p, canvas, group, location, i, at, labelCorner)) return err;
        }
    }

    if (kind == BoxKind::kRectangle) {
        WriteEntry("VRO: Rechtecke", diagrams, areas);
        return kNoErr;
    }
    if (placed) {
        const BarLegendScale scale = MakeBarLegendScale(law, largest, smallest, t1);
        const double frameWidth = kind == BoxKind::kBar ? p.barWidth : 0.0;
        if (ErrorCode err = DrawBarLegend(p, canvas, scale, corner, frameWidth, lastOutline)) return err;
    }
    WriteEntry(kind == BoxKind::kSquare ? "VRO: Quadrate" : "VRO: Einzelstaebe", diagrams, areas);
    return kNoErr;
}

}  // namespace

ErrorCode BuildSingleBars(const DiagramRequest& request) {
    return BuildBoxes(request, BoxKind::kBar);
}

ErrorCode BuildSquareDiagrams(const DiagramRequest& request) {
    return BuildBoxes(request, BoxKind::kSquare);
}

ErrorCode BuildRectangleDiagrams(const DiagramRequest& request) {
    return BuildBoxes(request, BoxKind::kRectangle);
}

}  // namespace quenlor
