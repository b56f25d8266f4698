// Sector diagrams: per location a circle whose size follows its total, cut
// clockwise from 12 o'clock (plus the rotation) into one sector per value
// with the value's share of the full turn. Sectors whose chord is below the
// sector threshold are pooled and shared out over the others; a circle below
// the subdivision threshold is drawn undivided in the colour of its largest
// value. Below the diagram threshold a location may get a filled replacement
// circle. Then a legend of nested circles and the message-log entry.
#include "diagram_builders.hpp"

#include <messagelog/message_log.hpp>

#include <cmath>
#include <vector>

namespace quenlor {

namespace {

struct SectorRun {
    const DiagramParameters& p;
    const DiagramCanvas& canvas;
    SizeLaw law;
    double t1, t2, t3, unitSize;
    double startAngle;
};

// The legend: nested circles standing on one line, each with a leader to
// the right and its value; the replacement circle below them.
ErrorCode DrawSectorLegend(const SectorRun& run, double largest, double smallest, FloatPoint corner) {
    const DiagramParameters& p = run.p;
    const DiagramCanvas& canvas = run.canvas;
    const LegendPlan plan = PlanLegend(run.law, largest, smallest, 0.1, run.t1, false, corner);
    const LegendSeries& series = plan.series;
    const double x0 = plan.centre.x;
    const double y0 = plan.centre.y;
    const double first = series.sizes.empty() ? 0.0 : series.sizes[0];
    const double textX = x0 + (first + 2.0) * kPointsPerMillimetre;

    ArtHandle legend = nullptr;
    if (ErrorCode err = canvas.NewLegendGroup(legend)) return err;
    for (std::size_t t = 0; t < series.sizes.size() && series.sizes[t] > 0.0; ++t) {
        if (!LegendEntryShown(series, t)) continue;
        const std::string text = LegendValueText(series.values[t]);
        const double radius = series.sizes[t] * kPointsPerMillimetre;
        ArtHandle circle = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, circle)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(circle, p.subdivisionWidth)) return err;
        canvas.SetName(circle, text);
        const FloatPoint centre{static_cast<float>(x0), static_cast<float>(y0 + radius)};
        if (ErrorCode err = canvas.SetCircle(circle, centre, radius)) return err;

        ArtHandle leader = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, leader)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(leader, p.subdivisionWidth)) return err;
        canvas.SetName(leader, text);
        const FloatPoint ends[2] = {{static_cast<float>(x0), static_cast<float>(y0 + 2.0 * radius)},
                                    {static_cast<float>(textX), static_cast<float>(y0 + 2.0 * radius)}};
        if (ErrorCode err = canvas.SetPolygon(leader, ends, false)) return err;
        if (p.labels != 0) {
            if (ErrorCode err = canvas.AddText(legend, ends[1], text.c_str())) return err;
        }
    }
    if (p.unitSign != 0) {
        const std::string text = LegendValueText(run.law.ValueOfSize(run.unitSize));
        const double y = y0 - (run.unitSize + 5.0) * kPointsPerMillimetre;
        ArtHandle circle = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, circle)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(circle, p.subdivisionWidth)) return err;
        canvas.SetName(circle, text);
        const FloatPoint centre{static_cast<float>(x0), static_cast<float>(y)};
        if (ErrorCode err = canvas.SetCircle(circle, centre, run.unitSize * kPointsPerMillimetre)) return err;
        if (p.labels != 0) {
            const FloatPoint at{static_cast<float>(textX), static_cast<float>(y)};
            if (ErrorCode err = canvas.AddText(legend, at, text.c_str())) return err;
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode BuildSectorDiagrams(const DiagramRequest& request) {
    const DiagramParameters& p = request.parameters;
    const LocationTable& table = request.table;
    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    const PageMapping& mapping = drawing.mapping;
    const DiagramCanvas& canvas = drawing.canvas;
    const SizeLaw& law = drawing.law;
    const SectorRun run{p,
                        canvas,
                        law,
                        law.Size(p.threshold1),
                        law.Size(p.threshold2),
                        law.Size(p.threshold3),
                        law.Size(p.unitSignSize),
                        p.rotation * kPi / 180.0 + kHalfPi};
    const int32_t n = table.ValueCount();
    const int32_t locations = table.LocationCount();

    double largest = -1e37, smallest = 1e37;
    FloatPoint corner{1e37f, -1e37f};  // smallest page x, largest page y of what was drawn
    bool placed = false;
    int32_t diagrams = 0, areas = 0;
    std::vector<double> v(static_cast<std::size_t>(n));
    std::vector<double> angle(static_cast<std::size_t>(n) + 1);
    std::vector<FloatPoint> rim(static_cast<std::size_t>(n) + 1);
    std::vector<FloatPoint> outline;

    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        const double total = location.total;
        const FloatPoint centre = mapping.Map(location);
        const double size = law.Size(total);
        largest = std::max(largest, total);
        smallest = std::min(smallest, total);
        ArtHandle group = nullptr;
        double markerWidth = p.outlineMin;

        if (run.t1 < size) {
            const double width = law.OutlineWidth(size);
            markerWidth = width;
            const double step = width < size ? std::acos((size - width / 4.0) / (size + width / 4.0)) : 0.0;
            corner.x = std::min(corner.x, centre.x);
            corner.y = std::max(corner.y, centre.y);
            placed = true;
            const double radius = size * kPointsPerMillimetre + width / 4.0;
            angle[0] = run.startAngle;
            rim[0] = PolarPoint(centre, radius, angle[0]);

            // Pooling of the sectors too narrow to be read.
            double pooled = 0.0;
            int32_t largestIndex = 0;
            int32_t left = 0;
            for (int32_t j = 0; j < n; ++j) {
                double& value = v[static_cast<std::size_t>(j)];
                value = location.values[j];
                if (value > location.values[largestIndex]) largestIndex = j;
                const double theta = kTwoPi * value / total;
                const double chord = 2.0 * size * std::sin(theta / 2.0);
                if (chord < run.t3 || size < run.t2) {
                    pooled += value;
                    value = 0.0;
                }
            }
            for (int32_t j = 0; j < n; ++j) left += v[static_cast<std::size_t>(j)] != 0.0 ? 1 : 0;
            if (size < run.t2 || left < 2) {
                if (n > 0) v[static_cast<std::size_t>(largestIndex)] = total;
                pooled = 0.0;
            }

            int32_t drawn = 0;
            for (int32_t j = 0; j < n; ++j) {
                const auto at = static_cast<std::size_t>(j);
                double& value = v[at];
                if (value == 0.0) {
                    rim[at + 1] = rim[at];
                    angle[at + 1] = angle[at];
                    continue;
                }
                if (group == nullptr) {
                    if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(total)), group))
                        return err;
                }
                if (run.t2 <= size) value += pooled * value / (total - pooled);
                ++drawn;
                const double theta = kTwoPi * value / total;
                ArtHandle sector = nullptr;
                if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, group, sector)) return err;
                if (ErrorCode err = canvas.SetName(sector, WholeNumberText(value))) return err;
                if (ErrorCode err = canvas.SetSwatchFill(sector, SwatchNumber(p, j))) return err;
                angle[at + 1] = angle[at] - theta;
                rim[at + 1] = PolarPoint(centre, radius, angle[at + 1]);
                const double h = step != 0.0 ? step : theta - 1e-10;
                const int32_t inner = ArcPointCount(theta, h, 3);
                outline.clear();
                outline.push_back(centre);
                outline.push_back(rim[at]);
                for (int32_t t = 1; t <= inner; ++t)
                    outline.push_back(PolarPoint(centre, radius, angle[at] - t * theta / (inner + 1)));
                outline.push_back(rim[at + 1]);
                if (ErrorCode err = canvas.SetPolygon(sector, outline, true)) return err;
                ++areas;

                if (left > 1 && drawn > 1) {
                    ArtHandle separator = nullptr;
                    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, separator)) return err;
                    const FloatPoint line[2] = {centre, rim[at]};
                    if (ErrorCode err = canvas.SetPolygon(separator, line, false)) return err;
                    if (ErrorCode err = canvas.SetBlackStroke(separator, p.subdivisionWidth)) return err;
                }
            }
            if (group != nullptr) {
                if (left > 1 && drawn > 1) {
                    ArtHandle separator = nullptr;
                    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, separator)) return err;
                    const FloatPoint line[2] = {centre, rim[0]};
                    if (ErrorCode err = canvas.SetPolygon(separator, line, false)) return err;
                    if (ErrorCode err = canvas.SetBlackStroke(separator, p.subdivisionWidth)) return err;
                }
                ArtHandle circle = nullptr;
                if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, circle)) return err;
                if (ErrorCode err = canvas.SetBlackStroke(circle, width)) return err;
                if (ErrorCode err = canvas.SetCircle(circle, centre, size * kPointsPerMillimetre)) return err;
            }
        }

        // The replacement circle of a location below the diagram threshold.
        if (group == nullptr && p.unitSign != 0) {
            if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(total)), group)) return err;
            corner.x = std::min(corner.x, centre.x);
            corner.y = std::max(corner.y, centre.y);
            placed = true;
            int32_t largestIndex = 0;
            for (int32_t j = 1; j < n; ++j)
                if (location.values[j] > location.values[largestIndex]) largestIndex = j;
            ArtHandle circle = nullptr;
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, group, circle)) return err;
            if (ErrorCode err = canvas.SetSwatchFillAndBlackStroke(circle, SwatchNumber(p, largestIndex), p.outlineMin))
                return err;
            if (ErrorCode err = canvas.SetCircle(circle, centre, run.unitSize * kPointsPerMillimetre)) return err;
            markerWidth = p.outlineMin;
        }

        if (group != nullptr) {
            ++diagrams;
            const auto offset = static_cast<float>(0.8 * size * kPointsPerMillimetre);
            if (ErrorCode err = canvas.FinishDiagram(group, kPlaceInsideOnTop, centre, markerWidth, i, p.labels != 0,
                                                     {centre.x + offset, centre.y + offset}, location.name))
                return err;
        }
    }

    if (placed) {
        if (ErrorCode err = DrawSectorLegend(run, largest, smallest, corner)) return err;
    }

    MessageLogEntry entry("VRO: Kreissektoren", kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Diagramme: %d", diagrams);
    entry.AddLine("Anzahl Flaechen: %d", areas);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace quenlor
