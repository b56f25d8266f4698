// Area colouring: each selected closed area takes the colour of the class of
// the location it belongs to, by name or by the location's position; the
// locations are labelled, the classes that occur get a legend, and the
// locations without an area are reported.
#include "diagram_builders.hpp"
#include "diagram_dialog.hpp"
#include "regionalisation.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace quenlor {

namespace {

constexpr const char* kNamesGroupName = "Namen";
constexpr const char* kMatched = "&";
constexpr double kBoxWidth = 22.677165985107425;  // 8 mm
constexpr double kBoxHeight = 14.17322874069214;  // 5 mm
constexpr int32_t kMaxListedNames = 6;
// Class values 0 .. kHighestClass have a colour and a counter.
constexpr int32_t kHighestClass = 20;

// The class of a location: its value in the class column, truncated; -1
// when it lies outside 0 .. kHighestClass or the column is not one of the
// table's slots.
int32_t ClassOf(const LocationRecord& location, int16_t column) {
    if (column < 1 || column > kValueSlots) return -1;
    const double v = location.values[column - 1];
    if (!(v > -1.0 && v < kHighestClass + 1.0)) return -1;
    return static_cast<int32_t>(v);
}

class Colouring {
public:
    Colouring(const DiagramRequest& request, const PageMapping& mapping, const DiagramCanvas& canvas,
              ArtHandle names)
        : request_(request), mapping_(mapping), canvas_(canvas), names_(names) {}

    // Colours an area for location i (table position): every path given,
    // which is one closed path or all the paths of a compound path, since a
    // compound path is one element with one style.
    ErrorCode Colour(std::span<const ArtHandle> paths, int32_t i) {
        LocationRecord& location = request_.table.records[static_cast<std::size_t>(i)];
        const int32_t c = ClassOf(location, request_.parameters.classColumn);
        if (c < 0) return kNoErr;  // no class colour: the location stays unassigned
        for (ArtHandle path : paths) {
            PathStyle style{};
            if (ErrorCode err = sPathStyle->GetPathStyle(path, &style)) return err;
            style.fillPaint = 1;
            style.strokePaint = 1;
            style.stroke.dash.length = 0;
            style.fill.color = canvas_.SwatchColour(SwatchNumber(request_.parameters, c - 1));
            if (ErrorCode err = sPathStyle->SetPathStyle(path, &style)) return err;
        }
        ++colourings_;
        if (location.regionHits != 0) return kNoErr;
        ++counters_[static_cast<std::size_t>(c)];
        if (request_.parameters.labels != 0) {
            if (ErrorCode err = canvas_.AddText(names_, mapping_.Map(location), location.name)) return err;
        }
        location.regionHits = 1;
        return kNoErr;
    }

    int32_t colourings() const { return colourings_; }
    const std::array<int32_t, kHighestClass + 1>& counters() const { return counters_; }

private:
    const DiagramRequest& request_;
    const PageMapping& mapping_;
    const DiagramCanvas& canvas_;
    ArtHandle names_;
    int32_t colourings_ = 0;
    std::array<int32_t, kHighestClass + 1> counters_{};
};

ErrorCode IsClosedPath(ArtHandle art, int16_t type, bool& closed) {
    closed = false;
    if (type != kPathArt) return kNoErr;
    int32_t flag = 0;
    if (ErrorCode err = sPath->GetPathClosed(art, &flag)) return err;
    closed = flag != 0;
    return kNoErr;
}

ErrorCode ColourByName(const std::vector<ArtHandle>& selected, Colouring& colouring, const LocationTable& table) {
    const int32_t n = table.LocationCount();
    std::string group, compound, path, layer;
    for (ArtHandle art : selected) {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type == kGroupArt) {
            if (ErrorCode err = ReadArtName(art, group)) return err;
            compound.clear();
            continue;
        }
        if (type == kCompoundPathArt) {
            if (ErrorCode err = ReadArtName(art, compound)) return err;
            continue;
        }
        bool closed = false;
        if (ErrorCode err = IsClosedPath(art, type, closed)) return err;
        if (!closed) continue;
        if (ErrorCode err = ReadArtName(art, path)) return err;
        if (ErrorCode err = ReadLayerTitleOfArt(art, layer)) return err;
        for (int32_t i = 1; i <= n; ++i) {
            const std::string_view name = table.records[static_cast<std::size_t>(i)].name;
            if (name != layer && name != path && name != group && name != compound) continue;
            if (ErrorCode err = colouring.Colour(std::span<const ArtHandle>(&art, 1), i)) return err;
            layer = path = group = compound = kMatched;
        }
    }
    return kNoErr;
}

// By position, the areas are the selected closed paths and compound paths
// (CollectPositionAreas), their outlines as drawn: curves followed. A
// location colours an area when it lies inside an odd number of the area's
// rings (FindAreaMembers), so a location in a hole leaves the area around
// the hole alone, also where the hole lies beyond the anchors' polygon of a
// curved outline. For each area, its locations in
// table order: the last one wins.
ErrorCode ColourByPosition(const std::vector<ArtHandle>& selected, Colouring& colouring,
                           std::span<const FloatPoint> points) {
    PositionAreas areas;
    if (ErrorCode err = CollectPositionAreas(selected, areas, true)) return err;
    const std::vector<std::vector<int32_t>> members =
        FindAreaMembers(areas.rings, areas.areaOf, static_cast<int32_t>(areas.paths.size()), points);
    for (std::size_t a = 0; a < areas.paths.size(); ++a)
        for (const int32_t i : members[a])
            if (ErrorCode err = colouring.Colour(areas.paths[a], i + 1)) return err;
    return kNoErr;
}

// One box per class that occurs, ascending, below each other from the top
// left of the locations, in the class's colour with its swatch's name.
ErrorCode DrawLegend(const DiagramRequest& request, const DiagramCanvas& canvas, std::span<const FloatPoint> points,
                     const std::array<int32_t, kHighestClass + 1>& counters) {
    double left = 1e37, top = -1e37;
    for (const FloatPoint& p : points) {
        left = std::min(left, static_cast<double>(p.x));
        top = std::max(top, static_cast<double>(p.y));
    }
    ArtHandle legend = nullptr;
    if (ErrorCode err = canvas.NewLegendGroup(legend)) return err;
    const double width = (request.parameters.outlineMax + request.parameters.outlineMin) / 2.0;
    double y = top;
    for (int32_t c = 0; c <= kHighestClass; ++c) {
        if (counters[static_cast<std::size_t>(c)] == 0) continue;
        const int32_t swatch = SwatchNumber(request.parameters, c - 1);
        const auto x0 = static_cast<float>(left), x1 = static_cast<float>(left + kBoxWidth);
        const auto y0 = static_cast<float>(y), y1 = static_cast<float>(y + kBoxHeight);
        const FloatPoint box[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        ArtHandle path = nullptr;
        if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, legend, path)) return err;
        if (ErrorCode err = canvas.SetSwatchFillAndBlackStroke(path, swatch, width)) return err;
        if (ErrorCode err = canvas.SetPolygon(path, box, true)) return err;
        if (request.parameters.labels != 0) {
            const FloatPoint at{static_cast<float>(left + kBoxWidth + kBoxHeight), y0};
            if (ErrorCode err = canvas.AddText(legend, at, canvas.SwatchName(swatch).c_str())) return err;
        }
        y -= kBoxWidth;
    }
    return kNoErr;
}

}  // namespace

ErrorCode BuildAreaColouring(const DiagramRequest& request) {
    LocationTable& table = request.table;
    const DiagramParameters& parameters = request.parameters;
    PageMapping mapping;
    if (ErrorCode err = ComputePageMapping(parameters, mapping)) return err;
    DiagramCanvas canvas;
    if (ErrorCode err = canvas.Begin()) return err;
    if (!sArtSet) return kSuiteNotFound;
    const int32_t n = table.LocationCount();
    for (int32_t i = 1; i <= n; ++i) table.records[static_cast<std::size_t>(i)].regionHits = 0;

    artkit::ArtSetGuard set;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&set.set, artkit::kArtKindPathsGroupsCompounds, &count, 0)) return err;
    std::vector<ArtHandle> selected(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t a = 0; a < count; ++a)
        if (ErrorCode err = sArtSet->IndexArtSet(set.set, a, &selected[static_cast<std::size_t>(a)])) return err;

    ArtHandle names = nullptr;
    if (ErrorCode err = canvas.NewDiagramGroup(kNamesGroupName, names)) return err;

    std::vector<FloatPoint> points(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i)
        points[static_cast<std::size_t>(i - 1)] = mapping.Map(table.records[static_cast<std::size_t>(i)]);

    Colouring colouring(request, mapping, canvas, names);
    if (ErrorCode err = parameters.matchBy == 1 ? ColourByName(selected, colouring, table)
                                                : ColourByPosition(selected, colouring, points))
        return err;

    const auto& counters = colouring.counters();
    const auto classes = static_cast<int32_t>(std::count_if(counters.begin(), counters.end(), [](int32_t k) {
        return k != 0;
    }));
    if (ErrorCode err = DrawLegend(request, canvas, points, counters)) return err;

    const int32_t a = colouring.colourings();
    if (a == 0) ShowDiagramNotice(request.plugin, kNoAreaNoticeId);
    MessageLogEntry entry("VRO: Einfaerben", kDiagramMessageLogBufferSize);
    entry.AddLine("Anzahl Flaechen: %d", a);
    entry.AddLine("Anzahl vorkommender Klassen: %d", classes);
    entry.SetLineCount("2");
    int32_t number = 0;
    AppendMessageLogEntry(entry, &number);

    std::vector<const char*> unassigned;
    for (int32_t i = 1; i <= n; ++i)
        if (table.records[static_cast<std::size_t>(i)].regionHits == 0)
            unassigned.push_back(table.records[static_cast<std::size_t>(i)].name);
    if (unassigned.empty()) return kNoErr;
    if (a > 0) ShowDiagramNotice(request.plugin, kColouringNoticeId);
    const auto m = static_cast<int32_t>(unassigned.size());
    const int32_t listed = std::min(m, kMaxListedNames);
    MessageLogEntry error("VRO:Fehler b. Einfaerben", kDiagramMessageLogBufferSize);
    error.AddLine("Anzahl Flaechen: %d", a);
    error.AddLine("Anzahl vorkommender Klassen: %d", classes);
    error.AddLine("%d Datenzeilen ohne Zuweisung!", m);
    for (int32_t k = 0; k < listed; ++k) error.AddLineText(unassigned[static_cast<std::size_t>(k)]);
    error.SetLineCount(std::to_string(3 + listed).c_str());
    RewriteMessageLogEntry(number, error);
    return kNoErr;
}

}  // namespace quenlor
