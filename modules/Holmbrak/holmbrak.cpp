#include "holmbrak.hpp"

#include <artkit/selection.hpp>
#include <geometry/corner.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <geometry/orientation.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace holmbrak {
namespace {

constexpr double kPointsPerMillimetre = 2.834647;
constexpr double kFarAway = 999999999999999.0;

// The run's work memory, counted against its limit before it is taken.
class Budget {
public:
    explicit Budget(const WorkLimits& limits) : left_(limits.maxBytes) {}
    void take(std::size_t count, std::size_t size) {
        if (size != 0 && count > left_ / size) throw std::bad_alloc();
        left_ -= count * size;
    }

private:
    std::size_t left_;
};

// The smallest and largest coordinates of points; the maxima start far
// below any coordinate, so that buildings at negative coordinates count.
struct Extent {
    double xmin = kFarAway, ymin = kFarAway, xmax = -kFarAway, ymax = -kFarAway;
    void add(FloatPoint p) {
        if (p.x < xmin) xmin = p.x;
        if (p.y < ymin) ymin = p.y;
        if (p.x > xmax) xmax = p.x;
        if (p.y > ymax) ymax = p.y;
    }
};

// The corners of the figure in the turned frame, around (cx, cy) in an
// extent of width by height.
std::vector<std::vector<FloatPoint>> FigureCorners(const RunParameters& parameters, float cx, float cy,
                                                   double width, double height, double scale,
                                                   const Coverage& coverage, int64_t cells, int32_t buildingCount,
                                                   int32_t& notchQuadrant) {
    const auto corner = [&](double u, double v, double g) {
        return FloatPoint{RoundToFloat(cx + u * width * g / 2.0), RoundToFloat(cy + v * height * g / 2.0)};
    };
    std::vector<std::vector<FloatPoint>> figure;
    if (parameters.kind == kCorner) {
        const double g = 0.9;
        const double f = 1.0 / parameters.factor;
        const auto& q = coverage.quadrants;
        // The emptiest quadrant; of equal ones the first in the order Q1 .. Q4.
        const auto notch = static_cast<int32_t>(std::min_element(q.begin(), q.end()) - q.begin());
        notchQuadrant = notch + 1;
        const double e = static_cast<double>((cells + 2) / 4);
        const double q1 = static_cast<double>(q[0]), q2 = static_cast<double>(q[1]);
        const double q3 = static_cast<double>(q[2]), q4 = static_cast<double>(q[3]);
        double fa = 0, fb = 0;
        std::vector<std::pair<double, double>> uv;
        switch (notch) {
            case 0:
                fa = (1 - 1.2 * (q3 + q1) / e) * f;
                fb = (1 - 1.2 * (q2 + q1) / e) * f;
                uv = {{-1, 1}, {1, 1}, {1, -1}, {fa, -1}, {fa, fb}, {-1, fb}};
                break;
            case 1:
                fa = (1 - 1.2 * (q4 + q2) / e) * f;
                fb = (1.2 * (q1 + q2) / e - 1) * f;
                uv = {{1, 1}, {1, -1}, {-1, -1}, {-1, fb}, {fa, fb}, {fa, 1}};
                break;
            case 2:
                fa = (1.2 * (q1 + q3) / e - 1) * f;
                fb = (1 - 1.2 * (q4 + q3) / e) * f;
                uv = {{-1, -1}, {-1, 1}, {1, 1}, {1, fb}, {fa, fb}, {fa, -1}};
                break;
            default:
                fa = (1.2 * (q2 + q4) / e - 1) * f;
                fb = (1.2 * (q3 + q4) / e - 1) * f;
                uv = {{1, -1}, {-1, -1}, {-1, 1}, {fa, 1}, {fa, fb}, {1, fb}};
                break;
        }
        std::vector<FloatPoint> path;
        for (const auto& [u, v] : uv) path.push_back(corner(u, v, g));
        figure.push_back(std::move(path));
    } else if (parameters.kind == kRow) {
        const int32_t r = parameters.perRow > 0 ? parameters.perRow : buildingCount;
        const auto member = [&](double x, double y, double halfWidth, double halfHeight) {
            return std::vector<FloatPoint>{
                {RoundToFloat(x - halfWidth), RoundToFloat(y - halfHeight)},
                {RoundToFloat(x + halfWidth), RoundToFloat(y - halfHeight)},
                {RoundToFloat(x + halfWidth), RoundToFloat(y + halfHeight)},
                {RoundToFloat(x - halfWidth), RoundToFloat(y + halfHeight)}};
        };
        if (height < width) {
            const double w = width + (1 - scale) * width / r;
            for (int32_t i = 0; i < r; ++i)
                figure.push_back(member(cx - w / 2 + (i + 0.5) * w / r, cy, w * scale / (2.0 * r), height * scale / 1.6));
        } else {
            const double h = height + (1 - scale) * height / r;
            for (int32_t i = 0; i < r; ++i)
                figure.push_back(member(cx, cy - h / 2 + (i + 0.5) * h / r, width * scale / 1.6, h * scale / (2.0 * r)));
        }
    } else {
        figure.push_back({corner(-1, -1, scale), corner(1, -1, scale), corner(1, 1, scale), corner(-1, 1, scale)});
    }
    return figure;
}

// Draws the figure's paths on the named layer, which becomes current:
// each a new closed, selected path at the bottom of the layer's group,
// with the figure's colours on the host's default style.
ErrorCode DrawFigure(const char* layerName, const std::vector<std::vector<FloatPoint>>& figure) {
    UnicodeStringHandle title = nullptr;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&title)) return err;
    LayerHandle layer = nullptr;
    ErrorCode err = sUnicodeString->SetFrom8Bit(title, layerName);
    if (err == kNoErr) err = sLayer->GetLayerByTitleUnicode(&layer, title);
    sUnicodeString->DisposeUnicodeString(title);
    if (err != kNoErr) return err;
    if (layer == nullptr) return kNotFound;
    if ((err = sLayer->SetCurrentLayer(layer))) return err;
    ArtHandle group = nullptr;
    if ((err = sArt->GetFirstArtOfLayer(layer, &group))) return err;

    PathStyle style{};
    if ((err = sPathStyle->GetDefaultPathStyle(&style))) return err;
    style.fillPaint = 1;
    style.fill.color = Color{};
    style.fill.color.kind = kProcessColor;
    style.fill.color.cmyk = CMYKColor{0.5f, 0.0f, 0.5f, 0.0f};
    style.strokePaint = 1;
    style.stroke.color = Color{};
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = CMYKColor{0.0f, 0.0f, 0.0f, 1.0f};
    style.stroke.width = 0.1f;

    std::vector<PathSegment> segments;
    for (const std::vector<FloatPoint>& corners : figure) {
        ArtHandle path = nullptr;
        if ((err = sArt->NewArt(kPathArt, kPlaceInsideOnBottom, group, &path))) return err;
        if ((err = sPath->SetPathSegmentCount(path, 0))) return err;
        if ((err = sPathStyle->SetPathStyle(path, &style))) return err;
        segments.clear();
        for (const FloatPoint& p : corners) {
            PathSegment segment{p, p, p, 0};
            segment.corner = SegmentCornerFlag(segment);
            segments.push_back(segment);
        }
        if ((err = sPath->SetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data())))
            return err;
        if ((err = sPath->SetPathClosed(path, 1))) return err;
        if ((err = sArt->SetArtUserAttr(path, kArtSelected, kArtSelected))) return err;
    }
    return kNoErr;
}

ErrorCode AppendEntry(int32_t buildings) {
    MessageLogEntry entry(kLogTitle);
    entry.AddLine("Anzahl zusammengefasster Fl\xE4" "chen: %d", buildings);
    return AppendMessageLogEntry(entry);
}

}  // namespace

void WriteDefaults(void* block) {
    auto* p = static_cast<HolmbrakParameters*>(block);
    p->factor = 1.0;
    p->layerEntry = 1;
    p->resolution = 1;
    p->kind = kRectangle;
    p->perRow = 0;
}

RunParameters SanitisedForRun(const HolmbrakParameters& block) {
    RunParameters p{};
    p.factor = std::isnan(block.factor) ? 1.0 : std::clamp(block.factor, kMinFactor, kMaxFactor);
    p.resolution = std::clamp<int16_t>(block.resolution, 0, 2);
    p.kind = std::clamp<int16_t>(block.kind, kRectangle, kRow);
    p.perRow = std::clamp<int16_t>(block.perRow, 0, kMaxPerRow);
    std::size_t length = 0;
    while (length < kLayerNameLength && block.layerName[length] != '\0') ++length;
    std::memcpy(p.layerName, block.layerName, length);
    p.layerName[length] = '\0';
    return p;
}

double CellsPerPoint(int16_t resolution) {
    static constexpr double kCellMillimetres[] = {0.05, 0.1, 0.3};
    return 1.0 / (kCellMillimetres[std::clamp<int16_t>(resolution, 0, 2)] * kPointsPerMillimetre);
}

RasterPlan PlanRaster(double width, double height, double k, int64_t maxCells) {
    double nx = 0, ny = 0;
    const auto grid = [&](double kk) {
        nx = std::floor(width * kk);
        ny = std::floor(height * kk);
    };
    grid(k);
    const double n = nx * ny;
    const double reduced = n > 100000.0 ? n - 50000.0 : 50000.0;
    k = k / std::pow(reduced, 0.1);
    if (height <= width) {
        if (height * k < 10.0) k = 10.0 / height;
    } else if (width * k < 10.0) {
        k = 10.0 / width;
    }
    grid(k);
    const double cap = static_cast<double>(maxCells);
    for (int guard = 0; guard < 200 && (nx * ny > cap || nx > cap || ny > cap); ++guard) {
        double shrink = 1.0;
        if (nx * ny > cap) shrink = std::min(shrink, std::sqrt(cap / (nx * ny)));
        if (nx > cap) shrink = std::min(shrink, cap / nx);
        if (ny > cap) shrink = std::min(shrink, cap / ny);
        k *= shrink * 0.9999;
        grid(k);
    }
    RasterPlan plan;
    plan.k = k;
    plan.nx = static_cast<int32_t>(std::clamp(nx, 0.0, cap));
    plan.ny = static_cast<int32_t>(std::clamp(ny, 0.0, cap));
    plan.cells = static_cast<int64_t>(plan.nx) * plan.ny;
    return plan;
}

float CellCentre(double origin, int32_t i, double k) { return RoundToFloat(origin + i / k + 1.0 / (2.0 * k)); }

Coverage MeasureCoverage(const RasterPlan& raster, double originX, double originY, std::span<const FloatPoint> points,
                         std::span<const BuildingRing> rings) {
    Coverage coverage;
    const int32_t nx = raster.nx, ny = raster.ny;
    coverage.counters.assign(static_cast<std::size_t>(std::max<int64_t>(raster.cells, 0)), 0);
    if (nx < 3 || ny < 3) return coverage;

    // Centres of the tested columns 1 .. nx-2 and rows 1 .. ny-2; they grow
    // with the index, so a box's cells are found by bisection.
    std::vector<float> columns(static_cast<std::size_t>(nx)), rows(static_cast<std::size_t>(ny));
    for (int32_t i = 0; i < nx; ++i) columns[static_cast<std::size_t>(i)] = CellCentre(originX, i, raster.k);
    for (int32_t i = 0; i < ny; ++i) rows[static_cast<std::size_t>(i)] = CellCentre(originY, i, raster.k);
    const auto span = [](const std::vector<float>& centres, double lo, double hi) {
        const auto first = centres.begin() + 1, last = centres.end() - 1;
        const auto from = std::lower_bound(first, last, lo, [](float c, double v) { return c < v; });
        const auto to = std::upper_bound(from, last, hi, [](double v, float c) { return v < c; });
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(from - centres.begin()),
                                           static_cast<int32_t>(to - centres.begin())};
    };

    std::vector<PathSegment> ring;
    for (const BuildingRing& b : rings) {
        if (b.count == 0 || b.first + b.count > points.size()) continue;
        const std::span<const FloatPoint> anchors = points.subspan(b.first, b.count);
        Extent box;
        for (const FloatPoint& p : anchors) box.add(p);
        const double margin = 1e-6 * ((box.xmax - box.xmin) + (box.ymax - box.ymin));
        const auto [x0, x1] = span(columns, box.xmin - margin, box.xmax + margin);
        const auto [y0, y1] = span(rows, box.ymin - margin, box.ymax + margin);
        if (x0 >= x1 || y0 >= y1) continue;
        ring.clear();
        for (const FloatPoint& p : anchors) ring.push_back(PathSegment{p, p, p, 1});
        for (int32_t ix = x0; ix < x1; ++ix) {
            uint32_t* column = coverage.counters.data() + static_cast<std::size_t>(ix) * static_cast<std::size_t>(ny);
            for (int32_t iy = y0; iy < y1; ++iy)
                if (PointInRingSkipVertex(ring, columns[static_cast<std::size_t>(ix)],
                                          rows[static_cast<std::size_t>(iy)]) != 0)
                    ++column[iy];
        }
    }

    for (int32_t ix = 0; ix < nx; ++ix)
        for (int32_t iy = 0; iy < ny; ++iy) {
            if (coverage.counters[static_cast<std::size_t>(ix) * static_cast<std::size_t>(ny) +
                                  static_cast<std::size_t>(iy)] == 0)
                continue;
            ++coverage.covered;
            ++coverage.quadrants[(ix >= nx / 2 ? 2 : 0) + (iy >= ny / 2 ? 1 : 0)];
        }
    return coverage;
}

double MainOrientation(std::span<const FloatPoint> points) {
    if (points.size() < 2) return 0.0;
    std::vector<double> directions(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        directions[i] = EdgeDirectionDegrees(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    return MeanChosenDirection(directions, ChooseLeastDeviatingEdges(directions, points.size() / 2));
}

Generalisation Generalise(std::span<const FloatPoint> points, std::span<const BuildingRing> rings,
                          const FloatRect& extent, const RunParameters& parameters, int32_t buildingCount,
                          const WorkLimits& limits) {
    Generalisation g;
    if (rings.empty() || points.size() < 2) return g;
    Budget budget(limits);
    budget.take(points.size(), 64);  // the directions and the orientation's work
    g.theta = MainOrientation(points);

    budget.take(points.size(), sizeof(FloatPoint));
    const float centreX = extent.left, centreY = extent.bottom;
    std::vector<FloatPoint> turned(points.begin(), points.end());
    Extent frame;
    for (FloatPoint& p : turned) {
        RotatePoint(p.x, p.y, p.x, p.y, centreX, centreY, -g.theta);
        frame.add(p);
    }
    const double width = frame.xmax - frame.xmin, height = frame.ymax - frame.ymin;
    if (!(width > 0.0 && height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) return g;

    g.raster = PlanRaster(width, height, CellsPerPoint(parameters.resolution));
    // A grid without inner cells (only where the cell cap thinned out an
    // extremely long extent) measures nothing.
    if (g.raster.nx < 3 || g.raster.ny < 3) return g;
    budget.take(static_cast<std::size_t>(g.raster.cells), sizeof(uint32_t));
    g.coverage = MeasureCoverage(g.raster, frame.xmin, frame.ymin, turned, rings);
    g.scale = std::sqrt(static_cast<double>(g.coverage.covered) / static_cast<double>(g.raster.cells)) *
              parameters.factor;

    const auto cx = RoundToFloat((frame.xmin + frame.xmax) / 2.0);
    const auto cy = RoundToFloat((frame.ymin + frame.ymax) / 2.0);
    g.figure = FigureCorners(parameters, cx, cy, width, height, g.scale, g.coverage, g.raster.cells, buildingCount,
                             g.notchQuadrant);
    for (std::vector<FloatPoint>& path : g.figure)
        for (FloatPoint& p : path) RotatePoint(p.x, p.y, p.x, p.y, centreX, centreY, g.theta);
    g.drawable = true;
    return g;
}

ErrorCode GeneralizeSelection(const HolmbrakParameters& block, int32_t* buildingsRead, const WorkLimits& limits) {
    if (buildingsRead != nullptr) *buildingsRead = 0;
    if (sArt == nullptr || sArtSet == nullptr || sPath == nullptr || sLayer == nullptr || sPathStyle == nullptr ||
        sUnicodeString == nullptr)
        return kSuiteNotFound;
    const RunParameters parameters = SanitisedForRun(block);
    try {
        Budget budget(limits);
        artkit::ArtSetGuard selected;
        int32_t count = 0;
        if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;

        std::vector<FloatPoint> points;
        std::vector<BuildingRing> rings;
        std::vector<PathSegment> segments;
        FloatRect extent{static_cast<float>(kFarAway), static_cast<float>(-kFarAway), static_cast<float>(-kFarAway),
                         static_cast<float>(kFarAway)};
        for (int32_t i = 0; i < count; ++i) {
            ArtHandle art = nullptr;
            if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
            if (type != kPathArt) continue;
            int32_t closed = 0;
            if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
            if (closed == 0) continue;
            int16_t n = 0;
            if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
            if (n <= 0) continue;  // no anchor to measure
            segments.resize(static_cast<std::size_t>(n));
            if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
            FloatRect bounds{};
            if (ErrorCode err = sArt->GetArtBounds(art, &bounds)) return err;
            if (bounds.left < extent.left) extent.left = bounds.left;
            if (bounds.bottom < extent.bottom) extent.bottom = bounds.bottom;
            if (bounds.right > extent.right) extent.right = bounds.right;
            if (bounds.top > extent.top) extent.top = bounds.top;
            budget.take(static_cast<std::size_t>(n) + 1, sizeof(FloatPoint) + sizeof(BuildingRing));
            rings.push_back(BuildingRing{points.size(), static_cast<std::size_t>(n) + 1});
            for (const PathSegment& s : segments) points.push_back(s.anchor);
            points.push_back(segments.front().anchor);
        }
        const auto buildings = static_cast<int32_t>(rings.size());

        const Generalisation g = Generalise(points, rings, extent, parameters, buildings, limits);
        if (!g.drawable) return AppendEntry(0);
        if (ErrorCode err = DrawFigure(parameters.layerName, g.figure)) return err;
        if (buildingsRead != nullptr) *buildingsRead = buildings;
        return AppendEntry(buildings);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

// ---- the dialog ---------------------------------------------------------------------------

namespace {

void SetUpNumber(DialogRef dialog, int32_t id, float min, float max, int32_t decimals) {
    if (ItemRef item = shell::DialogItem(dialog, id)) {
        sADMItem->SetUnits(item, kUnitsNone);
        sADMItem->SetPrecision(item, decimals);
        sADMItem->SetMinFloatValue(item, min);
        sADMItem->SetMaxFloatValue(item, max);
    }
}

}  // namespace

ErrorCode InitHolmbrakDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    const auto record = shell::DialogBlockOrDefaults<HolmbrakParameters>(dialog, WriteDefaults);

    // The visible and editable layers, each numbered by its position, then
    // the empty entry of menu 800. Choosing the entry at position layerEntry
    // chooses the one numbered layerEntry: the layers' numbers are their
    // positions, and the empty entry (number 1) is shown when nothing else is.
    shell::SetUpLayerPopup(dialog, kLayerItem, kEmptyEntryMenu, shell::LayerChoice::kAny, record.layerEntry);
    SetUpNumber(dialog, kFactorItem, static_cast<float>(kMinFactor), static_cast<float>(kMaxFactor), 2);
    shell::SetUpEditValue(dialog, kFactorItem, static_cast<float>(record.factor));
    // The menus' item numbers count from 1.
    shell::SetUpPopup(dialog, kResolutionItem, kResolutionMenu, record.resolution + 1);
    shell::SetUpPopup(dialog, kKindItem, kKindMenu, record.kind);
    SetUpNumber(dialog, kPerRowItem, 0.0f, static_cast<float>(kMaxPerRow), 0);
    if (ItemRef perRow = shell::DialogItem(dialog, kPerRowItem)) {
        sADMItem->SetIntValue(perRow, record.perRow);
        sADMItem->Activate(perRow, 1);
        sADMItem->SelectAll(perRow);
    }
    shell::HookItem(dialog, kDialogOK, ReadHolmbrakDialog);
    return kNoErr;
}

void ReadHolmbrakDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<HolmbrakParameters>(dialog);
    if (block == nullptr) return;
    if (ItemRef factor = shell::DialogItem(dialog, kFactorItem)) block->factor = sADMItem->GetFloatValue(factor);
    ItemRef layers = shell::DialogItem(dialog, kLayerItem);
    block->layerEntry = static_cast<int16_t>(shell::ReadActiveEntryPosition(layers));
    shell::ReadActiveEntryText(layers, block->layerName, sizeof block->layerName);
    block->resolution = static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kResolutionItem)));
    block->kind = static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kKindItem)) + 1);
    if (ItemRef perRow = shell::DialogItem(dialog, kPerRowItem))
        block->perRow = static_cast<int16_t>(sADMItem->GetIntValue(perRow));
}

// ---- the module -------------------------------------------------------------------------

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    const auto* block = shell::ParameterBlockAs<HolmbrakParameters>(message);
    if (block == nullptr) return kBadParameter;
    return GeneralizeSelection(*block);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Holmbrak",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 200,
    .filterStringBound = 400,
    .filterName = "Holmbrak Filter",
    .parameters = {.blockSize = sizeof(HolmbrakParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Holmbrak Plug-in Dialog",
                   .init = InitHolmbrakDialog},
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace holmbrak

SHELL_MODULE(holmbrak::kModule);
