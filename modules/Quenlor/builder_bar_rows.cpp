// Bar rows: per location a row of "VRO_NTeil" bars side by side, starting
// at the location (aligned left, centred or right of it), gathered into
// groups with an extra gap, optionally standing on a base line, and turned
// as a whole about the location.
//
// Subdivided bar rows (type 6): bar j stacks the values NVal x j to
// NVal x j + NVal - 1; its height follows their sum, each part its share.
// Small parts are pooled and their amount spread over the others, small
// bars are drawn undivided. A bar of negative values hangs down.
//
// Whole bar rows (type 7): bar j shows values[j] undivided, a negative one
// hanging down from below the base line; a bar taller than the trimming
// height can be cut into pieces of that height standing side by side, which
// moves the rest of the row to the right.
//
// Below the diagram threshold a location may get a small replacement
// square. Each kind ends with one legend of rounded values on a vertical
// scale and its message-log entry.
#include "builder_legend.hpp"
#include "diagram_builders.hpp"

#include <geometry/geometry.hpp>
#include <messagelog/message_log.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quenlor {

namespace {

constexpr double kK = kPointsPerMillimetre;
// Below the label's base the row's middle, in points.
constexpr double kLabelDrop = 12.0;
// A trimmed bar gets at most this many full pieces; the last piece takes
// the rest.
constexpr int32_t kMostTrimmedPieces = 1000;

// A location's value; the slots beyond the record's read 0.
double ValueAt(const LocationRecord& location, int64_t index) {
    return index >= 0 && index < kValueSlots ? location.values[index] : 0.0;
}

// "%8d": the whole number right-aligned in eight places (longer ones whole).
std::string RightAligned(double value, std::size_t places) {
    std::string text = WholeNumberText(value);
    if (text.size() < places) text.insert(0, places - text.size(), ' ');
    return text;
}

// What both kinds share: the row's settings, the drawing side, the run's
// counters and the legend's extremes and place.
struct RowRun {
    const DiagramParameters& p;
    const DiagramCanvas& canvas;
    PageMapping mapping;
    SizeLaw law;  // the outline widths between the sizes of |largest total| and |smallest total|
    double w, a, ga, bw, be, bd, h, t1, t2, t3;
    int32_t g, bars;
    int cm;  // colour mode: 0 per bar, 1 per group, 2 per diagram

    int32_t diagrams = 0, drawnBars = 0, areas = 0;
    // Magnitudes of every bar, drawn or not; the legend stands left of the
    // smallest row x on the largest base y.
    double largest = -1e37, smallest = 1e37;
    double minX = 1e37, maxY = -1e37;
    bool located = false;
    double lastWidth;  // the last drawn bar's outline width

    RowRun(const DiagramParameters& parameters, const DrawingRun& drawing, const LocationTable& table)
        : p(parameters), canvas(drawing.canvas), mapping(drawing.mapping), law(drawing.law) {
        const LocationTableHeader& header = table.header();
        law.smax = law.Size(std::fabs(header.values[kHeaderLargestTotal]));
        law.smin = law.Size(std::fabs(header.values[kHeaderSmallestTotal]));
        w = p.barWidth;
        a = p.barSpacing;
        g = p.groups == 0 ? 1 : std::max<int32_t>(p.barsPerGroup, 1);
        ga = p.groups == 0 ? 0.0 : p.groupSpacing;
        bw = p.baseLineWidth;
        be = p.baseLine != 0 ? p.baseLineExtension : 0.0;
        bd = p.baseLine != 0 ? p.baseLineDistance : 0.0;
        bars = p.partsPerDiagram;
        double d = bars * w + (bars - 1) * a;
        if (p.groups == 1) d += static_cast<double>(bars - 1) / g * ga;
        h = p.alignment == 2 ? -d / 2.0 : p.alignment == 3 ? -d : 0.0;
        cm = p.colourAssignment - 1;
        if (p.groups == 0 && cm == 1) cm = 0;
        t1 = law.Size(p.threshold1);
        if (t1 < 0.001) t1 = 0.001;
        t2 = law.Size(p.threshold2);
        t3 = law.Size(p.threshold3);
        lastWidth = p.outlineMin;
    }

    void CountBar(double magnitude) {
        largest = std::max(largest, magnitude);
        smallest = std::min(smallest, magnitude);
    }
    void Locate(double x, double y) {
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
        located = true;
    }
};

// A bar's sum or value as its magnitude, sign and size, counted for the
// legend whether the bar is drawn or not.
struct BarSize {
    double magnitude, sign, size;
};

// A bar's outline width: the size law's width between the outline limits,
// taken against the locations' totals. A bar's sum can lie far below the
// smallest total, where the law's line runs below zero; the outline is then
// a stroke of no width (a negative width is no stroke at all).
double BarOutlineWidth(const RowRun& run, double size) { return std::max(run.law.OutlineWidth(size), 0.0); }

BarSize MeasureBar(RowRun& run, double value) {
    const BarSize bar{std::fabs(value), value < 0.0 ? -1.0 : 1.0, run.law.Size(std::fabs(value))};
    run.CountBar(bar.magnitude);
    return bar;
}

// One location's row: where it starts, the centre it turns about, its
// groups as they are made.
struct Row {
    const LocationRecord& location;
    int32_t index;
    double x0, y0;  // the row's start: the location's page point shifted by the alignment
    double cx, cy;  // the centre of the turn; cy is the base line's height
    double bx;      // where the current bar starts
    double bl, br;  // the base line's ends before its half width
    int32_t g = 0;  // the bar's place in its group
    ArtHandle group = nullptr;

    // The corner (x, y) turned about the centre.
    FloatPoint Turned(double x, double y, double angle) const {
        FloatPoint q{};
        RotatePoint(static_cast<float>(x), static_cast<float>(y), q.x, q.y, static_cast<float>(cx),
                    static_cast<float>(cy), angle);
        return q;
    }
};

Row StartRow(const RowRun& run, const LocationRecord& location, int32_t index, double baseDrop) {
    const PageMapping& m = run.mapping;
    const auto x0 = static_cast<float>(kK * m.scale * location.x + (run.h + m.originX));
    const auto y0 = static_cast<float>(kK * m.scale * location.y + m.originY);
    Row row{location, index, x0, y0, x0 - run.h, y0 - baseDrop, x0, x0 - run.be, x0};
    return row;
}

ErrorCode EnsureDiagramGroup(const RowRun& run, Row& row) {
    if (row.group != nullptr) return kNoErr;
    return run.canvas.NewDiagramGroup(GroupName(row.location, ":" + RightAligned(row.location.total, 8)), row.group);
}

// "Stab", the bar's number, two colons, three blanks and the bar's size
// without sign.
std::string BarGroupName(int32_t j, double magnitude) {
    return "Stab" + std::to_string(j + 1) + "::   " + WholeNumberText(magnitude);
}

// A closed path of the four corners of the box from (x, y) to (x + width,
// y + height), each turned about the row's centre.
ErrorCode SetTurnedBox(const RowRun& run, const Row& row, ArtHandle path, double x, double y, double width,
                       double height) {
    const double angle = run.p.rotation;
    const FloatPoint corners[4] = {row.Turned(x, y, angle), row.Turned(x + width, y, angle),
                                   row.Turned(x + width, y + height, angle), row.Turned(x, y + height, angle)};
    return run.canvas.SetPolygon(path, corners, true);
}

// The step to the next bar: the gap, and the group gap after a group's
// last bar.
void NextBar(const RowRun& run, Row& row, int32_t j) {
    row.br = row.bx + run.w + run.be;
    double t = run.w + run.a;
    ++row.g;
    if (j % run.g == run.g - 1) {
        t += run.ga;
        row.g = 0;
    }
    row.bx += t;
}

// After a location's bars: the replacement square when no bar was drawn,
// then the base line, the marker on the location's point and the label
// below the row's middle.
ErrorCode FinishRow(RowRun& run, Row& row) {
    const DiagramParameters& p = run.p;
    const DiagramCanvas& canvas = run.canvas;
    const FloatPoint point = run.mapping.Map(row.location);
    bool replaced = false;
    if (row.group == nullptr && p.unitSign != 0) {
        const double r = 0.33 * run.t1 * kK;
        if (ErrorCode err = canvas.NewDiagramGroup(GroupName(row.location, ColonNumber(row.location.total)), row.group))
            return err;
        run.Locate(point.x, point.y);
        ArtHandle square = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, row.group, square)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(square, p.outlineMin)) return err;
        const FloatPoint corners[4] = {
            {static_cast<float>(point.x - r), static_cast<float>(point.y - r)},
            {static_cast<float>(point.x + r), static_cast<float>(point.y - r)},
            {static_cast<float>(point.x + r), static_cast<float>(point.y + r)},
            {static_cast<float>(point.x - r), static_cast<float>(point.y + r)},
        };
        if (ErrorCode err = canvas.SetPolygon(square, corners, true)) return err;
        replaced = true;
    }
    if (row.group == nullptr) return kNoErr;

    ++run.diagrams;
    if (p.baseLine != 0 && !replaced) {
        ArtHandle line = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, row.group, line)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(line, run.bw)) return err;
        const FloatPoint ends[2] = {row.Turned(row.bl - run.bw / 2.0, row.cy, p.rotation),
                                    row.Turned(row.br + run.bw / 2.0, row.cy, p.rotation)};
        if (ErrorCode err = canvas.SetPolygon(line, ends, false)) return err;
    }
    const FloatPoint labelAt{static_cast<float>((row.bl + row.br) / 2.0), static_cast<float>(row.y0 - kLabelDrop)};
    return canvas.FinishDiagram(row.group, kPlaceInsideOnBottom, point, p.subdivisionWidth, row.index, p.labels != 0,
                                labelAt, row.location.name);
}

// The legend: a frame of the bar width as tall as the largest bar, its
// fifth point half the last outline width below its first, and a tick with
// its value at the height of every entry of the scale.
ErrorCode DrawBarRowLegend(const RowRun& run) {
    if (!run.located || run.largest < 0.0) return kNoErr;
    const DiagramParameters& p = run.p;
    const DiagramCanvas& canvas = run.canvas;
    const BarLegendScale scale = MakeBarLegendScale(run.law, run.largest, run.smallest, run.t1);
    const LegendSeries& ticks = scale.ticks;
    const double lx = run.minX - (scale.largestSize + 10.0) * kK;
    const double ly = run.maxY;
    const auto at = [](double x, double y) { return FloatPoint{static_cast<float>(x), static_cast<float>(y)}; };

    ArtHandle legend = nullptr;
    if (ErrorCode err = canvas.NewLegendGroup(legend)) return err;
    ArtHandle frame = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, frame)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(frame, p.subdivisionWidth)) return err;
    const double top = ly + kK * scale.largestSize;
    const FloatPoint outline[5] = {at(lx, ly), at(lx + run.w, ly), at(lx + run.w, top), at(lx, top),
                                   at(lx, ly - run.lastWidth / 2.0)};
    if (ErrorCode err = canvas.SetPolygon(frame, outline, true)) return err;

    for (std::size_t e = 0; e < ticks.sizes.size() && ticks.sizes[e] > 0.0; ++e) {
        const std::string text = LegendValueText(ticks.values[e]);
        const double y = ly + kK * ticks.sizes[e];
        ArtHandle tick = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, tick)) return err;
        if (ErrorCode err = canvas.SetBlackStroke(tick, p.subdivisionWidth)) return err;
        canvas.SetName(tick, text);
        const FloatPoint line[2] = {at(lx, y), at(lx + run.w, y)};
        if (ErrorCode err = canvas.SetPolygon(tick, line, false)) return err;
        if (p.labels != 0) {
            if (ErrorCode err = canvas.AddText(legend, line[1], text.c_str())) return err;
        }
    }
    return kNoErr;
}

// ---- subdivided bars -------------------------------------------------------

// The work data of one bar, sized by its number of values.
struct BarParts {
    std::vector<double> p;
    std::vector<double> heights;
    std::vector<FloatPoint> bounds;
};

ErrorCode DrawSubdividedBar(RowRun& run, Row& row, int32_t j, int32_t nval, BarParts& parts) {
    const DiagramParameters& p = run.p;
    const DiagramCanvas& canvas = run.canvas;
    const LocationRecord& location = row.location;
    const int64_t first = static_cast<int64_t>(nval) * j;
    double sigma = 0.0;
    for (int32_t u = 0; u < nval; ++u) sigma += ValueAt(location, first + u);
    const BarSize bar = MeasureBar(run, sigma);
    sigma = bar.magnitude;
    const double e = bar.sign, s = bar.size;
    if (!(s > run.t1) || nval == 0) return kNoErr;

    ++run.drawnBars;
    std::vector<double>& v = parts.p;
    for (int32_t u = 0; u < nval; ++u) v[static_cast<std::size_t>(u)] = ValueAt(location, first + u);
    std::size_t m = 0;
    for (std::size_t u = 1; u < v.size(); ++u)
        if (v[u] * e > v[m] * e) m = u;
    double pooled = 0.0;
    for (double& value : v)
        if (s * value / sigma * e < run.t3 || s < run.t2) {
            pooled += value;
            value = 0.0;
        }
    const auto nz = std::count_if(v.begin(), v.end(), [](double value) { return value != 0.0; });
    const double width = BarOutlineWidth(run, s);
    run.lastWidth = width;
    const double signedSum = sigma * e;
    if (s < run.t2 || nz < 2) {
        v[m] = signedSum;
        pooled = 0.0;
    }

    ArtHandle barGroup = nullptr;
    parts.heights[0] = 0.0;
    parts.bounds[0] = FloatPoint{static_cast<float>(row.bx), static_cast<float>(row.y0)};
    for (std::size_t u = 0; u < v.size(); ++u) {
        if (v[u] == 0.0) {
            parts.bounds[u + 1] = parts.bounds[u];
            parts.heights[u + 1] = parts.heights[u];
            continue;
        }
        if (ErrorCode err = EnsureDiagramGroup(run, row)) return err;
        if (barGroup == nullptr) {
            if (ErrorCode err = canvas.NewGroup(kPlaceInsideOnBottom, row.group, barGroup)) return err;
            if (ErrorCode err = canvas.SetName(barGroup, BarGroupName(j, sigma))) return err;
        }
        // The pooled amount spread with the signed sum, so that the parts
        // of a hanging bar fill its outline too.
        if (s >= run.t2) v[u] = v[u] * signedSum / (signedSum - pooled);
        ArtHandle part = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnBottom, barGroup, part)) return err;
        if (ErrorCode err = canvas.SetName(part, " " + WholeNumberText(v[u]))) return err;
        int32_t colour = static_cast<int32_t>(u);
        if (run.cm == 2) colour += j * nval;
        if (run.cm == 1) colour += row.g * nval;
        if (ErrorCode err = canvas.SetSwatchFill(part, SwatchNumber(p, colour))) return err;
        parts.heights[u + 1] = parts.heights[u] + s * v[u] / sigma;
        parts.bounds[u + 1] = FloatPoint{static_cast<float>(row.bx),
                                         static_cast<float>(row.y0 + kK * parts.heights[u + 1])};
        const double y = parts.bounds[u].y;
        if (ErrorCode err = SetTurnedBox(run, row, part, parts.bounds[u].x, y, run.w,
                                         static_cast<double>(parts.bounds[u + 1].y) - y))
            return err;
        ++run.areas;
        if (nz > 1 && u > 0) {
            ArtHandle separator = nullptr;
            if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, barGroup, separator)) return err;
            if (ErrorCode err = canvas.SetBlackStroke(separator, p.subdivisionWidth)) return err;
            const FloatPoint line[2] = {row.Turned(row.bx, y, p.rotation), row.Turned(row.bx + run.w, y, p.rotation)};
            if (ErrorCode err = canvas.SetPolygon(separator, line, false)) return err;
        }
    }
    if (barGroup == nullptr) return kNoErr;  // no part to outline (a sum of 0 under a negative root)
    ArtHandle outline = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, barGroup, outline)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(outline, width)) return err;
    return SetTurnedBox(run, row, outline, row.bx, row.y0, run.w, kK * s * e);
}

// ---- whole bars ------------------------------------------------------------

// The pieces of one bar, fills or outlines: full pieces of the trimming
// height side by side while the rest is taller, then the rest when it
// exceeds the diagram threshold. Answers the start of the last piece's
// place.
template <typename Style>
ErrorCode DrawPieces(const RowRun& run, const Row& row, ArtHandle barGroup, double s, double e, double yb,
                     const Style& style, double& x) {
    const DiagramParameters& p = run.p;
    const double trimSize = p.trimHeight / kK;
    const bool trimming = p.trim != 0 && p.trimHeight > 0.0;
    double m = s;
    x = row.bx;
    const auto piece = [&](double height) -> ErrorCode {
        ArtHandle path = nullptr;
        if (ErrorCode err = run.canvas.NewPath(kPlaceInsideOnBottom, barGroup, path)) return err;
        if (ErrorCode err = style(path)) return err;
        return SetTurnedBox(run, row, path, x, yb, run.w, height * e);
    };
    for (int32_t pieces = 0; trimming && trimSize < m && pieces < kMostTrimmedPieces; ++pieces) {
        if (ErrorCode err = piece(p.trimHeight)) return err;
        m -= trimSize;
        x += run.w + p.trimSpacing;
    }
    if (m > run.t1) return piece(kK * m);
    return kNoErr;
}

ErrorCode DrawWholeBar(RowRun& run, Row& row, int32_t j) {
    const DiagramParameters& p = run.p;
    const DiagramCanvas& canvas = run.canvas;
    const BarSize bar = MeasureBar(run, ValueAt(row.location, j));
    const double v = bar.magnitude, e = bar.sign, s = bar.size;
    if (!(s > run.t1)) return kNoErr;

    ++run.drawnBars;
    const double width = BarOutlineWidth(run, s);
    run.lastWidth = width;
    if (ErrorCode err = EnsureDiagramGroup(run, row)) return err;
    ArtHandle barGroup = nullptr;
    if (ErrorCode err = canvas.NewGroup(kPlaceInsideOnBottom, row.group, barGroup)) return err;
    if (ErrorCode err = canvas.SetName(barGroup, BarGroupName(j, v))) return err;

    int32_t colour = 0;
    if (run.cm == 2) colour = j;
    if (run.cm == 1) colour = row.g;
    const int32_t swatch = SwatchNumber(p, colour);
    const std::string name = " " + WholeNumberText(v * e);
    const double yb = static_cast<float>(row.y0 + run.bd * e);
    double x = row.bx;
    const auto fill = [&](ArtHandle path) -> ErrorCode {
        if (ErrorCode err = canvas.SetName(path, name)) return err;
        return canvas.SetSwatchFill(path, swatch);
    };
    if (ErrorCode err = DrawPieces(run, row, barGroup, s, e, yb, fill, x)) return err;
    const auto outline = [&](ArtHandle path) { return canvas.SetBlackStroke(path, width); };
    if (ErrorCode err = DrawPieces(run, row, barGroup, s, e, yb, outline, x)) return err;
    // The pieces cut from the bar move the rest of the row.
    row.bx = x;
    return kNoErr;
}

// Either kind's run: every location's row bar by bar and its end, then the
// legend and the entry with the counts. Subdivided bars stand on the base
// line BD above the location's height; whole bars start BD from the base
// line through it.
template <typename DrawBar>
ErrorCode BuildBarRows(const DiagramRequest& request, bool subdivided, DrawBar drawBar) {
    const LocationTable& table = request.table;
    DrawingRun drawing;
    if (ErrorCode err = BeginDrawing(request, drawing)) return err;
    RowRun run(request.parameters, drawing, table);

    const int32_t locations = table.LocationCount();
    for (int32_t i = 1; i <= locations; ++i) {
        Row row = StartRow(run, table.records[static_cast<std::size_t>(i)], i, subdivided ? run.bd : 0.0);
        run.Locate(row.cx, row.cy);
        for (int32_t j = 0; j < run.bars; ++j) {
            if (ErrorCode err = drawBar(run, row, j)) return err;
            NextBar(run, row, j);
        }
        if (ErrorCode err = FinishRow(run, row)) return err;
    }
    if (ErrorCode err = DrawBarRowLegend(run)) return err;

    MessageLogEntry entry(subdivided ? "VRO: Stabreihen, unterteilt" : "VRO: Stabreihen, ungeteilt",
                          kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Diagramme: %d", run.diagrams);
    entry.AddLine("Anzahl Staebe: %d", run.drawnBars);
    if (subdivided) entry.AddLine("Anzahl Flaechen: %d", run.areas);
    entry.SetLineCount(subdivided ? "3" : "2");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace

ErrorCode BuildSubdividedBarRows(const DiagramRequest& request) {
    const int32_t nval = std::max<int32_t>(request.parameters.valuesPerPart, 0);
    BarParts parts{std::vector<double>(static_cast<std::size_t>(nval)),
                   std::vector<double>(static_cast<std::size_t>(nval) + 1),
                   std::vector<FloatPoint>(static_cast<std::size_t>(nval) + 1)};
    return BuildBarRows(request, true,
                        [&](RowRun& run, Row& row, int32_t j) { return DrawSubdividedBar(run, row, j, nval, parts); });
}

ErrorCode BuildWholeBarRows(const DiagramRequest& request) {
    return BuildBarRows(request, false, DrawWholeBar);
}

}  // namespace quenlor
