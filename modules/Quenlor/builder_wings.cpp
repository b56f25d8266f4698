// Wing diagrams: per location one wing per value, each of the same angle
// (the full turn over the number of values), clockwise from 12 o'clock plus
// the rotation, with a radius that follows its own value; outlined by Bézier
// arc pieces of at most 45 degrees and two edges. A location with fewer
// drawable wings than the minimum wing count gets a total circle.
//
// Subdivided wings: "VRO_NTeil" wings of "VRO_NVal" values each, a wing's
// radius following the sum of its values, cut into sub-sectors by the
// values' shares; neighbouring wings keep the wing distance between their
// facing edges.
#include "diagram_builders.hpp"

#include <messagelog/message_log.hpp>

#include <cmath>
#include <vector>

namespace quenlor {

namespace {

constexpr double kLargestArcPiece = 45.0 * 2.0 * kPi / 360.0;
// 2 mm and 0.8 mm in points.
constexpr double kLegendTick = 5.669291496276856;
constexpr double kWingLabelOffset = 2.267716598510743;

// Arc pieces of a wing of this angle and the angle of one.
int32_t ArcPieces(double wingAngle) {
    const double pieces = wingAngle / kLargestArcPiece + 1.0;
    return pieces >= 1.0 && pieces < 32768.0 ? static_cast<int32_t>(pieces) : 1;
}

// An open path of the given segments (or a circle) in BlackStroke(width).
ErrorCode StrokedArc(const DiagramCanvas& canvas, ArtHandle container, double width, FloatPoint a, FloatPoint m,
                     FloatPoint b, double handleFactor, ArtHandle& path) {
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, container, path)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(path, width)) return err;
    PathSegment segments[3];
    ArcSegments(a, m, b, handleFactor, segments);
    return canvas.SetSegments(path, segments);
}

ErrorCode StrokedLine(const DiagramCanvas& canvas, ArtHandle container, double width, FloatPoint from,
                      FloatPoint to, ArtHandle& path) {
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, container, path)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(path, width)) return err;
    const FloatPoint line[2] = {from, to};
    return canvas.SetPolygon(path, line, false);
}

// The legend of both wing kinds: per entry a wing of the diagrams' wing angle
// standing left of the vertical through the legend centre (a full circle
// when the wing is the full turn), its two edges and a 2 mm leader from its
// top to the right, all named with the entry's value.
ErrorCode DrawWingLegend(const DiagramCanvas& canvas, const DiagramParameters& p, const LegendPlan& plan,
                         double wingAngle, bool fullCircle, double handleFactor) {
    const LegendSeries& series = plan.series;
    const FloatPoint centre = plan.centre;
    ArtHandle legend = nullptr;
    if (ErrorCode err = canvas.NewLegendGroup(legend)) return err;
    for (std::size_t t = 0; t < series.sizes.size() && series.sizes[t] > 0.0; ++t) {
        if (!LegendEntryShown(series, t)) continue;
        const std::string text = LegendValueText(series.values[t]);
        const double radius = series.sizes[t] * kPointsPerMillimetre;
        const FloatPoint start = PolarPoint(centre, radius, kHalfPi + wingAngle);
        const FloatPoint middle = PolarPoint(centre, radius, kHalfPi + wingAngle / 2.0);
        const FloatPoint end = PolarPoint(centre, radius, kHalfPi);
        ArtHandle path = nullptr;
        if (fullCircle) {
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, path)) return err;
            if (ErrorCode err = canvas.SetBlackStroke(path, p.subdivisionWidth)) return err;
            if (ErrorCode err = canvas.SetName(path, text)) return err;
            if (ErrorCode err = canvas.SetCircle(path, centre, radius)) return err;
        } else {
            if (ErrorCode err = StrokedArc(canvas, legend, p.subdivisionWidth, start, middle, end, handleFactor, path))
                return err;
            if (ErrorCode err = canvas.SetName(path, text)) return err;
        }
        const FloatPoint tickEnd{static_cast<float>(centre.x + kLegendTick), end.y};
        const FloatPoint lines[3][2] = {{centre, start}, {centre, end}, {{centre.x, end.y}, tickEnd}};
        for (const auto& line : lines) {
            if (ErrorCode err = StrokedLine(canvas, legend, p.subdivisionWidth, line[0], line[1], path)) return err;
            if (ErrorCode err = canvas.SetName(path, text)) return err;
        }
        if (p.labels != 0) {
            if (ErrorCode err = canvas.AddText(legend, tickEnd, text.c_str())) return err;
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode BuildWingDiagrams(const DiagramRequest& request) {
    const DiagramParameters& p = request.parameters;
    const LocationTable& table = request.table;
    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    const PageMapping& mapping = drawing.mapping;
    const DiagramCanvas& canvas = drawing.canvas;
    const SizeLaw& law = drawing.law;
    const int32_t n = table.ValueCount();
    const int32_t locations = table.LocationCount();
    const double t1 = law.Size(p.threshold1);
    const double t3 = law.Size(p.threshold3);
    const double fewestWings = std::trunc(p.wingCircleThreshold);
    const double wingAngle = kTwoPi / n;
    const int32_t pieces = ArcPieces(wingAngle);
    const double pieceAngle = pieces > 1 ? wingAngle / pieces : wingAngle;
    const double handleFactor = 0.39 + 0.002 * n;
    const double rootN = std::sqrt(static_cast<double>(n));

    double largest = -1e37, smallest = 1e37;
    FloatPoint corner{1e37f, -1e37f};
    int32_t diagrams = 0, wings = 0, circles = 0;
    std::vector<double> v(static_cast<std::size_t>(n));
    std::vector<FloatPoint> outline;

    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        const FloatPoint centre = mapping.Map(location);
        const double totalSize = law.Size(location.total);
        const double circleSize = totalSize / rootN;
        const double width = law.OutlineWidth(totalSize);
        const double fillMargin = width / (4.0 * rootN);
        corner.x = std::min(corner.x, centre.x);
        corner.y = std::max(corner.y, centre.y);
        ArtHandle group = nullptr;

        int32_t drawable = 0;
        for (int32_t j = 0; j < n; ++j) {
            double& value = v[static_cast<std::size_t>(j)];
            value = location.values[j];
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
            if (law.Size(value) < t1) value = 0.0;
            if (value > 0.0) ++drawable;
        }

        if (drawable < fewestWings && t3 <= circleSize) {
            if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(location.total)), group))
                return err;
            ArtHandle circle = nullptr;
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, circle)) return err;
            if (ErrorCode err = canvas.SetName(circle, "Summe: " + WholeNumberText(circleSize))) return err;
            if (ErrorCode err = canvas.SetBlackStroke(circle, p.subdivisionWidth)) return err;
            ++circles;
            if (ErrorCode err = canvas.SetCircle(circle, centre, circleSize * kPointsPerMillimetre)) return err;
        }

        double from = p.rotation * kPi / 180.0 + kHalfPi;
        for (int32_t j = 0; j < n; ++j, from -= wingAngle) {
            const double value = v[static_cast<std::size_t>(j)];
            const double size = law.Size(value);
            const double to = from - wingAngle;
            if (!(t1 <= size && value > 0.0)) continue;
            double step = width < size ? std::acos((size - fillMargin) / (size + fillMargin)) : 0.0;
            ++wings;
            if (group == nullptr) {
                if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(value)), group)) return err;
            }
            const double radius = (size + fillMargin) * kPointsPerMillimetre;
            ArtHandle wing = nullptr;
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, group, wing)) return err;
            if (ErrorCode err = canvas.SetName(wing, WholeNumberText(value))) return err;
            canvas.SetSwatchFill(wing, SwatchNumber(p, j));
            if (step == 0.0) step = wingAngle;
            const int32_t inner = ArcPointCount(wingAngle, step, 3);
            outline.clear();
            outline.push_back(centre);
            outline.push_back(PolarPoint(centre, radius, from));
            for (int32_t u = 1; u <= inner; ++u)
                outline.push_back(PolarPoint(centre, radius, from - u * wingAngle / (inner + 1)));
            outline.push_back(PolarPoint(centre, radius, to));
            if (ErrorCode err = canvas.SetPolygon(wing, outline, true)) return err;

            ArtHandle path = nullptr;
            if (n == 1) {
                if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, path)) return err;
                if (ErrorCode err = canvas.SetBlackStroke(path, width)) return err;
                if (ErrorCode err = canvas.SetCircle(path, centre, circleSize * kPointsPerMillimetre)) return err;
                continue;
            }
            const double arcRadius = size * kPointsPerMillimetre;
            const double edgeRadius = arcRadius + width / 2.0;
            for (int32_t piece = 0; piece < pieces; ++piece) {
                const double a0 = from - piece * pieceAngle;
                const double a1 = from - (piece + 1) * pieceAngle;
                if (ErrorCode err = StrokedArc(canvas, group, width, PolarPoint(centre, arcRadius, a0),
                                               PolarPoint(centre, arcRadius, a0 - pieceAngle / 2.0),
                                               PolarPoint(centre, arcRadius, a1), handleFactor, path))
                    return err;
            }
            const double edgeAngles[2] = {from, from - pieces * pieceAngle};
            for (const double edge : edgeAngles) {
                if (ErrorCode err =
                        StrokedLine(canvas, group, width, centre, PolarPoint(centre, edgeRadius, edge), path))
                    return err;
            }
        }

        if (group != nullptr) {
            ++diagrams;
            const FloatPoint at{static_cast<float>(centre.x + kWingLabelOffset),
                                static_cast<float>(centre.y + kWingLabelOffset)};
            if (ErrorCode err = canvas.FinishDiagram(group, kPlaceInsideOnBottom, centre, p.subdivisionWidth, i,
                                                     p.labels != 0, at, location.name))
                return err;
        }
    }

    if (locations > 0) {
        const LegendPlan legend = PlanLegend(law, largest, smallest, 0.1, t1, false, corner);
        if (ErrorCode err = DrawWingLegend(canvas, p, legend, wingAngle, n == 1, handleFactor)) return err;
    }

    MessageLogEntry entry("VRO: Fluegeldiagramme", kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Diagramme: %d", diagrams);
    entry.AddLine("Anzahl Fluegel: %d", wings);
    entry.AddLine("Anzahl Summenkreise: %d", circles);
    entry.SetLineCount("3");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

ErrorCode BuildSubdividedWingDiagrams(const DiagramRequest& request) {
    const DiagramParameters& p = request.parameters;
    const LocationTable& table = request.table;
    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    const PageMapping& mapping = drawing.mapping;
    const DiagramCanvas& canvas = drawing.canvas;
    const SizeLaw& law = drawing.law;
    const int32_t locations = table.LocationCount();
    const int32_t parts = std::max<int32_t>(p.partsPerDiagram, 0);
    const int32_t perPart = std::max<int32_t>(p.valuesPerPart, 0);
    const bool oneValueTable = table.ValueCount() == 1;
    const double wingAngle = parts > 0 ? kTwoPi / parts : kTwoPi;
    const int32_t pieces = ArcPieces(wingAngle);
    const double pieceAngle = pieces > 1 ? wingAngle / pieces : wingAngle;
    const double handleFactor = 0.39 + parts * 0.002;
    const bool diagramWise = p.colourAssignment - 1 > 0;
    double t1 = law.Size(p.threshold1);
    if (t1 < 0.001) t1 = 0.001;
    const double t2 = law.Size(p.threshold2);
    const double t3 = law.Size(p.threshold3);
    const double rootValues = std::sqrt(static_cast<double>(perPart));

    double largestSum = -1e37, smallestSum = 1e37;
    FloatPoint corner{1e37f, -1e37f};
    int32_t diagrams = 0, wingCount = 0, areas = 0;
    const auto slots = static_cast<std::size_t>(perPart);
    std::vector<double> w(slots);
    std::vector<double> phi(slots + 1);
    std::vector<FloatPoint> fill(slots + 1), edge(slots + 1), outline;

    auto value = [&](const LocationRecord& location, int32_t index) {
        return index >= 0 && index < kValueSlots ? location.values[index] : 0.0;
    };

    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        const double size = law.Size(location.total);
        const double width = law.OutlineWidth(size);
        const double distance = law.Between(size, p.distanceMin, p.distanceMax);
        const FloatPoint centre = mapping.Map(location);
        corner.x = std::min(corner.x, centre.x);
        corner.y = std::max(corner.y, centre.y);
        double largestRadius = 0.0;
        ArtHandle group = nullptr;

        double start = p.rotation * kPi / 180.0 + kHalfPi;
        for (int32_t part = 0; part < parts; ++part, start -= wingAngle) {
            double sum = 0.0;
            for (int32_t u = 0; u < perPart; ++u) sum += value(location, perPart * part + u);
            const double radius = law.Size(sum);
            largestRadius = std::max(largestRadius, radius);
            largestSum = std::max(largestSum, sum);
            smallestSum = std::min(smallestSum, sum);
            if (!(t1 < radius && sum > 0.0)) continue;

            const double fillMargin = width / (4.0 * rootValues);
            double fillStep = width < radius ? std::acos((radius - fillMargin) / (fillMargin + radius)) : 0.0;
            // The apex keeps the wing distance between neighbouring wings' edges;
            // a single wing has its apex on the centre.
            const double apexDistance = parts == 1 ? 0.0 : distance / (2.0 * std::sin(wingAngle / 2.0) + 1e-25);
            const FloatPoint apex = PolarPoint(centre, apexDistance, start - wingAngle / 2.0);
            const double rimRadius = radius * kPointsPerMillimetre;
            fill[0] = PolarPoint(apex, rimRadius + fillMargin, start);
            edge[0] = PolarPoint(apex, rimRadius + width / 2.0, start);
            ++wingCount;
            ArtHandle wingGroup = nullptr;

            // Pooling of the sub-sectors too narrow to be read into the others.
            double pooled = 0.0;
            std::size_t largestIndex = 0;
            int32_t left = 0;
            for (int32_t u = 0; u < perPart; ++u) {
                const auto at = static_cast<std::size_t>(u);
                w[at] = value(location, perPart * part + u);
                if (w[at] > value(location, perPart * part + static_cast<int32_t>(largestIndex))) largestIndex = at;
                const double angle = w[at] * wingAngle / sum;
                const double chord = 2.0 * radius * std::sin(angle / 2.0);
                if (t3 > chord || t2 > radius) {
                    pooled += w[at];
                    w[at] = 0.0;
                }
            }
            for (const double x : w) left += x != 0.0 ? 1 : 0;
            if (t2 > radius || left < 2) {
                if (perPart > 0) w[largestIndex] = sum;
                pooled = 0.0;
            }

            phi[0] = start;
            int32_t drawn = 0;
            std::size_t lastBoundary = 0;
            for (int32_t u = 0; u < perPart; ++u) {
                const auto at = static_cast<std::size_t>(u);
                if (w[at] == 0.0) {
                    phi[at + 1] = phi[at];
                    fill[at + 1] = fill[at];
                    continue;
                }
                if (t2 <= radius) w[at] += w[at] * pooled / (sum - pooled);
                ++drawn;
                const double angle = w[at] * wingAngle / sum;
                phi[at + 1] = phi[at] - angle;
                if (group == nullptr) {
                    if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(w[at])), group))
                        return err;
                }
                if (wingGroup == nullptr) {
                    if (ErrorCode err = canvas.NewGroup(kPlaceInsideOnBottom, group, wingGroup)) return err;
                    const std::string name =
                        "Fluegel" + WholeNumberText(part + 1) + ":" + ":   " + WholeNumberText(sum);
                    if (ErrorCode err = canvas.SetName(wingGroup, name)) return err;
                }
                ArtHandle sector = nullptr;
                if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, wingGroup, sector)) return err;
                if (ErrorCode err = canvas.SetName(sector, " " + WholeNumberText(w[at]))) return err;
                // Two wings coloured wing-wise: the second one repeats the
                // colours in mirrored order.
                const int32_t swatch = parts == 2 && !diagramWise && part == 1
                                           ? p.colour + perPart - u + 1
                                           : SwatchNumber(p, u + (diagramWise ? part * perPart : 0));
                canvas.SetSwatchFill(sector, swatch);

                if (fillStep == 0.0) fillStep = angle;
                const int32_t inner = ArcPointCount(angle, fillStep, 3);
                const double innerStep = inner > 0 ? angle / (inner + 1) : angle;
                fill[at + 1] = PolarPoint(apex, rimRadius + width / 8.0, phi[at + 1]);
                edge[at + 1] = PolarPoint(apex, rimRadius + width / 2.0, phi[at + 1]);
                lastBoundary = at + 1;
                outline.clear();
                outline.push_back(apex);
                outline.push_back(fill[at]);
                for (int32_t j = 1; j <= inner; ++j)
                    outline.push_back(PolarPoint(apex, rimRadius + width / 8.0, phi[at] - j * innerStep));
                outline.push_back(fill[at + 1]);
                if (ErrorCode err = canvas.SetPolygon(sector, outline, true)) return err;
                ++areas;

                if (left > 1) {
                    ArtHandle separator = nullptr;
                    if (ErrorCode err = StrokedLine(canvas, wingGroup, width, apex, edge[at + 1], separator))
                        return err;
                }
            }
            if (wingGroup == nullptr) continue;
            ArtHandle path = nullptr;
            if (drawn > 0) {
                if (ErrorCode err = StrokedLine(canvas, wingGroup, width, apex, edge[0], path)) return err;
                if (ErrorCode err = StrokedLine(canvas, wingGroup, width, apex, edge[lastBoundary], path)) return err;
            }
            if (oneValueTable) {
                ++wingCount;
                ++areas;
                if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, wingGroup, path)) return err;
                if (ErrorCode err = canvas.SetBlackStroke(path, width)) return err;
                if (ErrorCode err = canvas.SetCircle(path, apex, rimRadius)) return err;
            } else {
                for (int32_t z = 0; z < pieces; ++z) {
                    const double a0 = start - z * pieceAngle;
                    if (ErrorCode err = StrokedArc(canvas, wingGroup, width, PolarPoint(apex, rimRadius, a0),
                                                   PolarPoint(apex, rimRadius, a0 - pieceAngle / 2.0),
                                                   PolarPoint(apex, rimRadius, start - (z + 1) * pieceAngle),
                                                   handleFactor, path))
                        return err;
                }
            }
        }

        // The label of a replacement circle keeps its place down and to the
        // left of the centre; the marker stays on the centre.
        FloatPoint labelBase = centre;
        if (group == nullptr && p.unitSign != 0) {
            const double r = t1 * 0.33 * kPointsPerMillimetre;
            if (ErrorCode err = canvas.NewDiagramGroup(GroupName(location, ColonNumber(location.total)), group))
                return err;
            ArtHandle circle = nullptr;
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, group, circle)) return err;
            if (ErrorCode err = canvas.SetBlackStroke(circle, p.outlineMin)) return err;
            if (ErrorCode err = canvas.SetCircle(circle, centre, r)) return err;
            labelBase = FloatPoint{static_cast<float>(centre.x - r), static_cast<float>(centre.y - r)};
        }
        if (group != nullptr) {
            ++diagrams;
            const double offset = 0.9 * largestRadius * kPointsPerMillimetre;
            const FloatPoint at{static_cast<float>(labelBase.x + offset), static_cast<float>(labelBase.y + offset)};
            if (ErrorCode err = canvas.FinishDiagram(group, kPlaceInsideOnBottom, centre, p.subdivisionWidth, i,
                                                     p.labels != 0, at, location.name))
                return err;
        }
    }

    if (locations > 0) {
        const LegendPlan legend = PlanLegend(law, largestSum, smallestSum, 0.5, t1, true, corner);
        if (ErrorCode err = DrawWingLegend(canvas, p, legend, wingAngle, parts == 1, handleFactor)) return err;
    }

    MessageLogEntry entry("VRO:unterteilte Fluegel", kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Diagramme: %d", diagrams);
    entry.AddLine("Anzahl Fluegel: %d", wingCount);
    entry.AddLine("Anzahl Flaechen: %d", areas);
    entry.SetLineCount("3");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace quenlor
