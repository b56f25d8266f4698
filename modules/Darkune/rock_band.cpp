#include "rock_band.hpp"

#include <artkit/layers.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/random.hpp>
#include <shell/suites.hpp>

#include <cmath>
#include <cstddef>
#include <utility>

namespace darkune {

namespace {

constexpr double kFullTurn = 6.283185307;  // what DirectionAngle2Pi adds below 0

double Radians(double degrees) {
    return degrees / (180.0 / kPi);
}

double Direction(const BandPoint& from, const BandPoint& to) {
    return DirectionAngle2Pi(to.x - from.x, to.y - from.y);
}

double Distance(const BandPoint& a, const BandPoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

BandPoint PolarOffset(const BandPoint& p, double angle, double distance) {
    return BandPoint{p.x + std::cos(angle) * distance, p.y + std::sin(angle) * distance};
}

// The band's mean direction over the segments from point i to point i + 1
// of both edges; π is added when the two directions lie in opposite half
// turns. Not reduced afterwards: it may exceed 2π.
double MeanDirection(const std::vector<BandPoint>& u, const std::vector<BandPoint>& l, std::size_t i) {
    const double dU = Direction(u[i], u[i + 1]);
    const double dL = Direction(l[i], l[i + 1]);
    double m = (dU + dL) / 2;
    if ((0 <= dU && dU <= kPi && kPi <= dL && dL <= kTwoPi) || (kPi <= dU && dU <= kTwoPi && 0 <= dL && dL <= kPi))
        m += kPi;
    return m;
}

// The generator's working state for one band.
class BandGenerator {
public:
    BandGenerator(bool lightSide, int32_t cavity) : lightSide_(lightSide), cavity_(cavity) {}

    void SetChordDirection(double direction) { chordDirection_ = direction; }

    // An edge stroke from a to b along a circular arc, jittered.
    BandStroke EdgeStroke(const BandPoint& a, const BandPoint& b) {
        BandStroke stroke{};
        stroke.points[0] = a;
        stroke.points[5] = b;
        const double chord = Distance(a, b);
        if (chord == 0) {
            // No arc between coincident points; the draws still happen so that
            // the rest of the band comes out as it would.
            for (int k = 0; k < 4; ++k) (void)random_.Next();
            for (int k = 1; k <= 4; ++k) stroke.points[static_cast<std::size_t>(k)] = a;
            DrawIndexes();
            stroke.indexes = indexes_;
            return stroke;
        }
        const EdgeArc arcOfStroke = EdgeStrokeArc(a, b, lightSide_, cavity_, chordDirection_);
        std::array<BandPoint, 4> arc{};
        double angle = Direction(arcOfStroke.centre, a);
        for (BandPoint& q : arc) {
            angle = arcOfStroke.left ? angle + 2 * arcOfStroke.h / 5 : angle - 2 * arcOfStroke.h / 5;
            q = PolarOffset(arcOfStroke.centre, angle, arcOfStroke.radius);
        }

        const double step = chord / 5;
        const BandPoint* from = &a;
        for (std::size_t k = 0; k < 4; ++k) {
            const double jitter = Radians(static_cast<double>(random_.Next() % 40) - 20);
            stroke.points[k + 1] = PolarOffset(*from, Direction(*from, arc[k]) + jitter, step);
            from = &arc[k];
        }
        DrawIndexes();
        stroke.indexes = indexes_;
        return stroke;
    }

    // A cross hachure from a (upper edge) to b (lower edge), its direction wandering.
    BandStroke CrossHachure(const BandPoint& a, const BandPoint& b) {
        BandStroke stroke{};
        stroke.points[0] = a;
        stroke.points[5] = b;
        double t = Direction(a, b);
        const double step = Distance(a, b) / 5;
        std::array<BandPoint, 3> line{};
        line[0] = PolarOffset(a, t, step);
        line[1] = PolarOffset(line[0], t, step);
        line[2] = PolarOffset(line[1], t, step);
        for (std::size_t k = 0; k < 4; ++k) {
            t += Radians(static_cast<double>(random_.Next() % 18) - 9);
            stroke.points[k + 1] = PolarOffset(k == 0 ? a : line[k - 1], t, step);
        }
        DrawIndexes();
        stroke.indexes = indexes_;
        return stroke;
    }

    WidthIndexSet& Indexes() { return indexes_; }
    WidthIndexSet& Previous() { return previous_; }
    Lighting Light() const { return lightSide_ ? Lighting::Light : Lighting::Shadow; }

private:
    void DrawIndexes() {
        for (int32_t& index : indexes_) {
            index = index + static_cast<int32_t>(random_.Next() % 2) - 1;
            if (index < 0) index = 0;
        }
    }

    bool lightSide_;
    int32_t cavity_;
    double chordDirection_ = 0;
    LinearCongruentialGenerator random_{5};
    // Every band starts from indexes 0 and an all-0 previous-direction set.
    WidthIndexSet indexes_{};
    WidthIndexSet previous_{};
};

FloatPoint ToFloat(const BandPoint& p) {
    return FloatPoint{RoundToFloat(p.x), RoundToFloat(p.y)};
}

// A corner segment whose handles lie on its anchor.
PathSegment CornerSegment(FloatPoint p) {
    return PathSegment{p, p, p, 1};
}

CMYKColor ProcessBlack(float black) {
    return CMYKColor{0.0f, 0.0f, 0.0f, black};
}

// The host's style of a new path, for the fields the strokes and the mask
// do not set.
PathStyle NewPathStyle() {
    PathStyle style{};
    if (sPathStyle != nullptr && sPathStyle->GetDefaultPathStyle(&style) != kNoErr) style = PathStyle{};
    return style;
}

PathStyle PieceStyle(float width) {
    PathStyle style = NewPathStyle();
    style.fillPaint = 0;
    style.strokePaint = 1;
    style.stroke.color = Color{};
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = ProcessBlack(1.0f);
    style.stroke.width = width;
    style.stroke.dash = DashStyle{};
    return style;
}

PathStyle MaskStyle() {
    PathStyle style = NewPathStyle();
    style.fillPaint = 1;
    style.fill.color = Color{};
    style.fill.color.kind = kProcessColor;
    style.fill.color.cmyk = ProcessBlack(0.4f);
    style.strokePaint = 1;
    style.stroke.color = Color{};
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = ProcessBlack(1.0f);
    style.stroke.width = 0.03f;
    style.stroke.dash = DashStyle{};
    return style;
}

// Disposes of a new path unless it was completed.
class NewPath {
public:
    explicit NewPath(ArtHandle art) : art_(art) {}
    ~NewPath() {
        if (art_ != nullptr && sArt != nullptr) sArt->DisposeArt(art_);
    }
    NewPath(const NewPath&) = delete;
    NewPath& operator=(const NewPath&) = delete;
    ArtHandle get() const { return art_; }
    void Keep() { art_ = nullptr; }

private:
    ArtHandle art_;
};

// Makes the layer current again on every way out.
class CurrentLayerScope {
public:
    explicit CurrentLayerScope(LayerHandle layer) : layer_(layer) {}
    ~CurrentLayerScope() {
        if (!restored_ && sLayer != nullptr) sLayer->SetCurrentLayer(layer_);
    }
    CurrentLayerScope(const CurrentLayerScope&) = delete;
    CurrentLayerScope& operator=(const CurrentLayerScope&) = delete;
    ErrorCode Restore() {
        restored_ = true;
        return sLayer->SetCurrentLayer(layer_);
    }

private:
    LayerHandle layer_;
    bool restored_ = false;
};

}  // namespace

double DirectionAngle2Pi(double dx, double dy) {
    double angle = std::atan2(dy, dx);
    // Below 0 only for dy < 0 (and for dy = -0 with dx < 0, where atan2 gives -π).
    if (angle < 0) angle += kFullTurn;
    return angle;
}

EdgeArc EdgeStrokeArc(const BandPoint& a, const BandPoint& b, bool lightSide, int32_t cavityCode,
                      double chordDirection) {
    const double chord = Distance(a, b);
    const double s = Direction(a, b);
    double radius = chord;
    if (cavityCode >= 1 && cavityCode <= 7)
        radius = cavityCode * chord;
    else if (cavityCode != 0)
        radius = (16 - cavityCode) * chord;

    const bool steep = 3 * kPi / 4 <= chordDirection && chordDirection <= 7 * kPi / 4;
    const bool hollow = 0 <= cavityCode && cavityCode <= 7;
    bool left = steep == hollow;
    if (lightSide) left = !left;
    double centreDirection = s + (left ? kPi / 2 : 3 * kPi / 2);
    if (centreDirection >= kTwoPi) centreDirection -= kTwoPi;

    double h = std::asin((chord / 2) / radius);
    if (h < 0) h += kTwoPi;
    const BandPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    return EdgeArc{PolarOffset(middle, centreDirection, std::cos(h) * radius), radius, h, left};
}

RockBandDrawing ComputeRockBand(std::span<const FloatPoint> upper, std::span<const FloatPoint> lower,
                                int32_t lightCode, int32_t cavityCode) {
    RockBandDrawing drawing;
    const std::size_t n = upper.size();
    if (n < 2 || lower.size() != n) return drawing;

    std::vector<BandPoint> u(n);
    std::vector<BandPoint> l(n);
    double meanU[2] = {0, 0};
    double meanL[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        u[i] = BandPoint{upper[i].x, upper[i].y};
        l[i] = BandPoint{lower[i].x, lower[i].y};
        meanU[0] += u[i].x;
        meanU[1] += u[i].y;
        meanL[0] += l[i].x;
        meanL[1] += l[i].y;
    }
    const double count = static_cast<double>(n);
    const double d0 = DirectionAngle2Pi(meanL[0] / count - meanU[0] / count, meanL[1] / count - meanU[1] / count);
    if ((0 <= d0 && d0 <= kPi / 4) || (5 * kPi / 4 <= d0 && d0 <= kTwoPi)) std::swap(u, l);

    BandGenerator generator(lightCode > 30, cavityCode);
    generator.SetChordDirection(Direction(u[0], u[n - 1]));
    const Lighting lighting = generator.Light();

    drawing.strokes.reserve(3 * n - 2);
    std::vector<BandStroke> upperStrokes;
    std::vector<BandStroke> lowerStrokes;
    upperStrokes.reserve(n - 1);
    lowerStrokes.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double m = MeanDirection(u, l, i);
        const double pm = i == 0 ? m : MeanDirection(u, l, i - 1);

        SelectEdgeWidths(lighting, EdgeStroke::Upper, m, generator.Indexes());
        upperStrokes.push_back(generator.EdgeStroke(u[i], u[i + 1]));
        drawing.strokes.push_back(upperStrokes.back());

        SelectEdgeWidths(lighting, EdgeStroke::Lower, m, generator.Indexes());
        lowerStrokes.push_back(generator.EdgeStroke(l[i], l[i + 1]));
        drawing.strokes.push_back(lowerStrokes.back());

        SelectCrossWidths(lighting, m, pm, generator.Indexes(), generator.Previous());
        drawing.strokes.push_back(generator.CrossHachure(u[i], l[i]));

        // The end hachure keeps the indexes the cross hachure left.
        if (i + 2 == n) drawing.strokes.push_back(generator.CrossHachure(u[n - 1], l[n - 1]));
    }

    drawing.outline.reserve(static_cast<std::size_t>(OutlinePointCount(static_cast<int64_t>(n))));
    for (const BandStroke& stroke : upperStrokes)
        for (std::size_t k = 0; k < 5; ++k) drawing.outline.push_back(ToFloat(stroke.points[k]));
    drawing.outline.push_back(ToFloat(u[n - 1]));
    drawing.outline.push_back(ToFloat(l[n - 1]));
    for (auto stroke = lowerStrokes.rbegin(); stroke != lowerStrokes.rend(); ++stroke)
        for (std::size_t k = 5; k-- > 0;) drawing.outline.push_back(ToFloat(stroke->points[k]));
    drawing.outline.push_back(ToFloat(u[0]));
    return drawing;
}

ErrorCode GenerateRockBand(ArtHandle group, std::span<const FloatPoint> upper, std::span<const FloatPoint> lower,
                           int32_t lightCode, int32_t cavityCode, const std::array<double, kWidthCount>& widths,
                           bool mask) {
    const RockBandDrawing drawing = ComputeRockBand(upper, lower, lightCode, cavityCode);
    for (const BandStroke& stroke : drawing.strokes) (void)WriteBandStrokes(widths, group, stroke);
    if (mask && !drawing.outline.empty()) (void)DrawBandMask(drawing.outline);
    return kNoErr;
}

double PieceWidth(const std::array<double, kWidthCount>& widths, int32_t index) {
    if (index < 1 || index > kWidthCount) return 0.0;
    return widths[static_cast<std::size_t>(index - 1)] * kPointsPerMillimetre;
}

ErrorCode WriteBandStrokes(const std::array<double, kWidthCount>& widths, ArtHandle group, const BandStroke& stroke) {
    if (sArt == nullptr || sPath == nullptr || sPathStyle == nullptr) return kSuiteNotFound;
    (void)sArt->SetArtName(group, kBandGroupName);
    for (std::size_t piece = 0; piece < 5; ++piece) {
        ArtHandle art = nullptr;
        if (ErrorCode error = sArt->NewArt(kPathArt, kPlaceInsideOnBottom, group, &art)) return error;
        NewPath path(art);
        if (ErrorCode error = sArt->SetArtName(path.get(), kPieceName)) return error;
        const PathStyle style = PieceStyle(static_cast<float>(PieceWidth(widths, stroke.indexes[piece])));
        if (ErrorCode error = sPathStyle->SetPathStyle(path.get(), &style)) return error;
        const PathSegment first = CornerSegment(ToFloat(stroke.points[piece]));
        const PathSegment second = CornerSegment(ToFloat(stroke.points[piece + 1]));
        if (ErrorCode error = sPath->SetPathSegments(path.get(), 0, 1, &first)) return error;
        if (ErrorCode error = sPath->SetPathSegments(path.get(), 1, 1, &second)) return error;
        path.Keep();
    }
    return kNoErr;
}

ErrorCode DrawBandMask(std::span<const FloatPoint> outline) {
    if (sArt == nullptr || sPath == nullptr || sPathStyle == nullptr || sLayer == nullptr || sBlendStyle == nullptr)
        return kSuiteNotFound;
    if (outline.size() > static_cast<std::size_t>(INT16_MAX)) return kBadParameter;  // more than a path holds

    LayerHandle remembered = nullptr;
    if (ErrorCode error = sLayer->GetCurrentLayer(&remembered)) return error;
    CurrentLayerScope current(remembered);

    LayerHandle maskLayer = nullptr;
    if (ErrorCode error = artkit::FindOrInsertLayer(kMaskLayerTitle, remembered, kPlaceBelow, &maskLayer)) return error;
    if (ErrorCode error = sLayer->SetCurrentLayer(maskLayer)) return error;
    ArtHandle maskGroup = nullptr;
    if (ErrorCode error = sArt->GetFirstArtOfLayer(maskLayer, &maskGroup)) return error;
    if (ErrorCode error = sBlendStyle->SetOpacity(maskGroup, kMaskOpacity)) return error;

    ArtHandle art = nullptr;
    if (ErrorCode error = sArt->NewArt(kPathArt, kPlaceInsideOnBottom, maskGroup, &art)) return error;
    NewPath path(art);
    if (ErrorCode error = sArt->SetArtName(path.get(), kPieceName)) return error;
    const PathStyle style = MaskStyle();
    if (ErrorCode error = sPathStyle->SetPathStyle(path.get(), &style)) return error;
    std::vector<PathSegment> segments;
    segments.reserve(outline.size());
    for (const FloatPoint& p : outline) segments.push_back(CornerSegment(p));
    if (ErrorCode error = sPath->SetPathSegments(path.get(), 0, static_cast<int16_t>(segments.size()), segments.data()))
        return error;
    path.Keep();
    return current.Restore();
}

}  // namespace darkune
