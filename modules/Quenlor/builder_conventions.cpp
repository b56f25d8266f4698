#include "builder_conventions.hpp"

#include <artkit/path_io.hpp>
#include <geometry/geometry.hpp>
#include <shell/suites.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quenlor {

// ---- mapping and sizes ----------------------------------------------------

FloatPoint PageMapping::Map(float x, float y) const {
    return FloatPoint{static_cast<float>(x * scale * kPointsPerMillimetre + originX),
                      static_cast<float>(y * scale * kPointsPerMillimetre + originY)};
}

ErrorCode ComputePageMapping(const DiagramParameters& parameters, PageMapping& mapping) {
    if (!sDocument) return kSuiteNotFound;
    FloatPoint origin{0.0f, 0.0f};
    if (ErrorCode err = sDocument->GetDocumentRulerOrigin(&origin)) return err;
    mapping.scale = parameters.units / parameters.mapScale;
    mapping.originX = parameters.xOffset - origin.x;
    mapping.originY = parameters.yOffset - origin.y;
    return kNoErr;
}

ErrorCode SetUpPageMapping(const DiagramParameters& parameters, LocationTable& table, PageMapping& mapping) {
    if (ErrorCode err = ComputePageMapping(parameters, mapping)) return err;
    LocationTableHeader& header = table.header();
    header.values[kHeaderScale] = mapping.scale;
    header.values[kHeaderOriginX] = mapping.originX;
    header.values[kHeaderOriginY] = mapping.originY;
    return kNoErr;
}

SizeLaw SizeLaw::Of(const DiagramParameters& parameters, const LocationTable& table) {
    SizeLaw law;
    law.factor = parameters.factor;
    law.root = parameters.root;
    law.outlineMax = parameters.outlineMax;
    law.outlineMin = parameters.outlineMin;
    law.smax = law.Size(table.header().values[kHeaderLargestTotal]);
    law.smin = law.Size(table.header().values[kHeaderSmallestTotal]);
    return law;
}

double SizeLaw::Size(double v) const {
    return std::pow(v, 1.0 / root) * factor;
}

double SizeLaw::ValueOfSize(double s) const {
    return std::pow(s / factor, root);
}

double SizeLaw::Between(double s, double low, double high) const {
    if (smax == smin) return (high + low) / 2.0;
    return low + (high - low) * (s - smin) / (smax - smin);
}

// ---- texts ------------------------------------------------------------------

std::string WholeNumberText(double value) {
    double whole = std::trunc(value);
    if (whole == 0.0) whole = 0.0;  // no "-0"
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.0f", whole);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof text) return text;
    std::string longer(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(longer.data(), longer.size(), "%.0f", whole);
    longer.pop_back();
    return longer;
}

std::string LegendValueText(double value) {
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", value);
    text.pop_back();
    for (int cut = 0; cut < 7 && !text.empty() && (text.back() == '0' || text.back() == '.'); ++cut) text.pop_back();
    return text;
}

std::string GroupName(const LocationRecord& location, const std::string& piece) {
    std::string name(location.name, strnlen(location.name, sizeof location.name));
    return name + piece;
}

std::string ColonNumber(double value) {
    return ":" + WholeNumberText(value);
}

std::string MarkerName(int32_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "*&%5d", 10000 + index);
    return text;
}

// ---- legend series --------------------------------------------------------

LegendSeries MakeLegendSeries(const SizeLaw& law, double largestValue, double sbig, double smallestSize,
                              double smallestValue, double minimumSize, bool smallestAlone) {
    LegendSeries series;
    if (!(sbig > minimumSize)) {
        if (smallestAlone) {
            series.sizes.push_back(smallestSize);
            series.values.push_back(smallestValue);
        }
        return series;
    }
    series.sizes.push_back(sbig);
    series.values.push_back(largestValue);

    // The largest value's mantissa u in [1, 10] and its exponent.
    double u = largestValue;
    int e = 0;
    while (u < 1.0 && u > 0.0 && e > -400) {
        u *= 10.0;
        --e;
    }
    while (u > 10.0 && std::isfinite(u)) {
        u /= 10.0;
        ++e;
    }
    constexpr double kMantissas[3] = {5.0, 2.0, 1.0};
    int p = 1;
    if (u > 5.0)
        p = 0;
    else if (u > 2.0)
        p = 1;
    else if (u > 1.0)
        p = 2;
    else if (u == 1.0) {
        // Exactly a power of ten: the next rounded value lies below it.
        p = 0;
        --e;
    }

    std::size_t t = 0;
    while (smallestSize < series.sizes[t] && series.sizes.size() < kLegendCapacity) {
        double value = kMantissas[p];
        for (int i = 0; i < e; ++i) value *= 10.0;
        for (int i = 0; i > e; --i) value /= 10.0;
        if (++p > 2) {
            p = 0;
            --e;
        }
        ++t;
        series.sizes.push_back(law.Size(value));
        series.values.push_back(value);
    }
    series.sizes[t] = smallestSize;
    series.values[t] = smallestValue;
    return series;
}

LegendPlan PlanLegend(const SizeLaw& law, double largest, double smallest, double floorSize, double t1,
                      bool smallestAlone, FloatPoint corner) {
    const double sbig = law.Size(largest);
    double ssmall = law.Size(smallest);
    if (!(ssmall >= floorSize)) ssmall = floorSize;
    if (ssmall < t1) ssmall = t1;
    LegendPlan plan;
    plan.series = MakeLegendSeries(law, largest, sbig, ssmall, law.ValueOfSize(ssmall), floorSize, smallestAlone);
    plan.centre = FloatPoint{static_cast<float>(corner.x - (sbig + 10.0) * kPointsPerMillimetre), corner.y};
    return plan;
}

bool LegendEntryShown(const LegendSeries& series, std::size_t t) {
    if (t != 1) return true;
    return series.sizes[0] - series.sizes[1] > series.sizes[1] / 8.0;
}

// ---- drawing --------------------------------------------------------------

double DirectionOf(double dx, double dy) {
    const double ax = std::fabs(dx);
    const double ay = std::fabs(dy);
    if (ax == 0.0 && ay == 0.0) return 0.0;
    double d = ay < ax ? std::atan(ay / ax) : kHalfPi - std::atan(ax / ay);
    if (dx < 0.0) d = kPi - d;
    if (dy < 0.0) d = -d;
    return d;
}

PathSegment CornerSegment(FloatPoint p) {
    PathSegment s{};
    s.anchor = s.in = s.out = p;
    s.corner = 1;
    return s;
}

FloatPoint PolarPoint(FloatPoint centre, double radius, double angle) {
    return FloatPoint{static_cast<float>(centre.x + radius * std::cos(angle)),
                      static_cast<float>(centre.y + radius * std::sin(angle))};
}

void ArcSegments(FloatPoint a, FloatPoint m, FloatPoint b, double handleFactor, PathSegment segments[3]) {
    const double chord = DirectionOf(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    const double half = DirectionOf(static_cast<double>(m.x) - a.x, static_cast<double>(m.y) - a.y);
    const double turn = chord - half;
    const double length = std::hypot(static_cast<double>(m.x) - a.x, static_cast<double>(m.y) - a.y) * handleFactor;
    const FloatPoint anchors[3] = {a, m, b};
    const double tangents[3] = {half - turn, chord, chord + 2.0 * turn};
    for (int j = 0; j < 3; ++j) {
        const double hx = length * std::cos(tangents[j]);
        const double hy = length * std::sin(tangents[j]);
        PathSegment& s = segments[j];
        s.anchor = anchors[j];
        s.in = FloatPoint{static_cast<float>(anchors[j].x - hx), static_cast<float>(anchors[j].y - hy)};
        s.out = FloatPoint{static_cast<float>(anchors[j].x + hx), static_cast<float>(anchors[j].y + hy)};
        s.corner = 1;
    }
}

int32_t ArcPointCount(double angle, double step, int32_t others) {
    const double q = angle / step;
    const int32_t most = kMaxPathSegments - others;
    if (!(q > 0.0)) return 0;
    if (q >= static_cast<double>(most)) return most;
    return static_cast<int32_t>(q);
}

ErrorCode DiagramCanvas::Begin() {
    if (!sArt || !sPath || !sPathStyle || !sLayer || !sSwatchList || !sTextFrame || !sTextRange)
        return kSuiteNotFound;
    if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&base_)) return err;
    swatches_ = nullptr;
    swatchCount_ = 0;
    if (sSwatchList->GetSwatchList(nullptr, &swatches_) != kNoErr ||
        sSwatchList->CountSwatches(swatches_, &swatchCount_) != kNoErr)
        swatchCount_ = 0;
    return kNoErr;
}

ErrorCode DiagramCanvas::Container(ArtHandle& container) const {
    LayerHandle layer = nullptr;
    if (ErrorCode err = sLayer->GetCurrentLayer(&layer)) return err;
    return sArt->GetFirstArtOfLayer(layer, &container);
}

ErrorCode DiagramCanvas::NewGroup(int16_t order, ArtHandle reference, ArtHandle& group) const {
    return sArt->NewArt(kGroupArt, order, reference, &group);
}

ErrorCode DiagramCanvas::NewPath(int16_t order, ArtHandle reference, ArtHandle& path) const {
    return sArt->NewArt(kPathArt, order, reference, &path);
}

ErrorCode DiagramCanvas::SetName(ArtHandle art, const std::string& name) const {
    return sArt->SetArtName(art, name.c_str());
}

ErrorCode DiagramCanvas::NewDiagramGroup(const std::string& name, ArtHandle& group) const {
    ArtHandle container = nullptr;
    if (ErrorCode err = Container(container)) return err;
    if (ErrorCode err = NewGroup(kPlaceInsideOnTop, container, group)) return err;
    return SetName(group, name);
}

ErrorCode DiagramCanvas::NewLegendGroup(ArtHandle& legend) const {
    ArtHandle container = nullptr;
    if (ErrorCode err = Container(container)) return err;
    if (ErrorCode err = NewGroup(kPlaceInsideOnTop, container, legend)) return err;
    SetName(legend, kLegendGroupName);
    return kNoErr;
}

SwatchHandle DiagramCanvas::WrappedSwatch(int32_t swatchIndex) const {
    if (swatchCount_ <= 2) return nullptr;
    int64_t index = swatchIndex;
    if (index < 0 || index >= swatchCount_) {
        const int64_t span = swatchCount_ - 2;
        index = 2 + (((index - 2) % span) + span) % span;
    }
    return sSwatchList->GetNthSwatch(swatches_, static_cast<int32_t>(index));
}

Color DiagramCanvas::SwatchColour(int32_t swatchIndex) const {
    Color black{};
    black.kind = kProcessColor;
    black.cmyk = CMYKColor{0.0f, 0.0f, 0.0f, 0.5f};
    const SwatchHandle swatch = WrappedSwatch(swatchIndex);
    Color colour{};
    if (swatch == nullptr || sSwatchList->GetSwatchColor(swatch, &colour) != kNoErr) return black;
    return colour;
}

std::string DiagramCanvas::SwatchName(int32_t swatchIndex) const {
    const SwatchHandle swatch = WrappedSwatch(swatchIndex);
    std::string name;
    if (swatch == nullptr ||
        ReadWholeName([&](char* buffer, int32_t size) { return sSwatchList->GetSwatchName(swatch, buffer, size); },
                      name) != kNoErr)
        return {};
    return name;
}

namespace {

StrokeStyle BlackStroke(StrokeStyle stroke, double width) {
    stroke.color = Color{};
    stroke.color.kind = kProcessColor;
    stroke.color.cmyk = CMYKColor{0.0f, 0.0f, 0.0f, 1.0f};
    stroke.dash.length = 0;
    stroke.width = static_cast<float>(width);
    return stroke;
}

}  // namespace

ErrorCode DiagramCanvas::SetSwatchFill(ArtHandle path, int32_t swatchIndex) const {
    PathStyle style = base_;
    style.fillPaint = 1;
    style.fill.color = SwatchColour(swatchIndex);
    style.strokePaint = 0;
    return sPathStyle->SetPathStyle(path, &style);
}

ErrorCode DiagramCanvas::SetBlackStroke(ArtHandle path, double width) const {
    PathStyle style = base_;
    style.fillPaint = 0;
    style.strokePaint = 1;
    style.stroke = BlackStroke(base_.stroke, width);
    return sPathStyle->SetPathStyle(path, &style);
}

ErrorCode DiagramCanvas::SetSwatchFillAndBlackStroke(ArtHandle path, int32_t swatchIndex, double width) const {
    PathStyle style = base_;
    style.fillPaint = 1;
    style.fill.color = SwatchColour(swatchIndex);
    style.strokePaint = 1;
    style.stroke = BlackStroke(base_.stroke, width);
    return sPathStyle->SetPathStyle(path, &style);
}

ErrorCode DiagramCanvas::SetPolygon(ArtHandle path, std::span<const FloatPoint> points, bool closed) const {
    sPath->SetPathSegmentCount(path, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PathSegment segment = CornerSegment(points[i]);
        if (ErrorCode err = sPath->SetPathSegments(path, static_cast<int16_t>(i), 1, &segment)) return err;
    }
    return closed ? sPath->SetPathClosed(path, 1) : kNoErr;
}

ErrorCode DiagramCanvas::SetSegments(ArtHandle path, std::span<const PathSegment> segments) const {
    sPath->SetPathSegmentCount(path, 0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (ErrorCode err = sPath->SetPathSegments(path, static_cast<int16_t>(i), 1, &segments[i])) return err;
    }
    return kNoErr;
}

ErrorCode DiagramCanvas::SetCircle(ArtHandle path, FloatPoint centre, double radius) const {
    return artkit::MakeCirclePath(*sPath, path, centre.x, centre.y, radius);
}

ErrorCode DiagramCanvas::AddMarker(ArtHandle group, int16_t order, FloatPoint p, double width,
                                   int32_t index) const {
    ArtHandle marker = nullptr;
    if (ErrorCode err = NewPath(order, group, marker)) return err;
    if (ErrorCode err = SetBlackStroke(marker, width)) return err;
    const PathSegment segment = CornerSegment(p);
    if (ErrorCode err = sPath->SetPathSegments(marker, 0, 1, &segment)) return err;
    SetName(marker, MarkerName(index));
    return kNoErr;
}

ErrorCode DiagramCanvas::AddText(ArtHandle container, FloatPoint anchor, const char* text) const {
    ArtHandle frame = nullptr;
    if (ErrorCode err = sTextFrame->NewPointText(kPlaceInsideOnTop, container, kHorizontalText, anchor, &frame))
        return err;
    TextRangeHandle range = nullptr;
    if (sTextFrame->GetTextRange(frame, &range) == kNoErr && range != nullptr) {
        sTextRange->InsertAfter(range, text);
        sTextRange->Release(range);
    }
    return kNoErr;
}

ErrorCode DiagramCanvas::FinishDiagram(ArtHandle group, int16_t markerOrder, FloatPoint marker, double width,
                                       int32_t index, bool label, FloatPoint labelAt, const char* name) const {
    if (ErrorCode err = AddMarker(group, markerOrder, marker, width, index)) return err;
    return label ? AddText(group, labelAt, name) : kNoErr;
}

ErrorCode ReadArtName(ArtHandle art, std::string& name) {
    return ReadWholeName([&](char* buffer, int32_t size) { return sArt->GetArtName(art, buffer, size, nullptr); },
                         name);
}

ErrorCode ReadLayerTitleOfArt(ArtHandle art, std::string& title) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
    return ReadWholeName([&](char* buffer, int32_t size) { return sLayer->GetLayerTitle(layer, buffer, size); },
                         title);
}

ErrorCode BeginDrawing(const DiagramRequest& request, DrawingRun& run) {
    if (ErrorCode err = SetUpPageMapping(request.parameters, request.table, run.mapping)) return err;
    if (ErrorCode err = run.canvas.Begin()) return err;
    run.law = SizeLaw::Of(request.parameters, request.table);
    return kNoErr;
}

}  // namespace quenlor
