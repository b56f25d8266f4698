// The rock-band generator: turns one band, given as its upper and its lower
// edge (n points each, both running the same way), into a cartographic
// rock drawing of line strokes.
//
// Along every segment of each edge it draws an edge stroke that follows a
// circular arc (its curvature by the cavity code) with a little jitter; from
// every point of the upper edge to the matching point of the lower edge a
// cross hachure, a straight line whose direction wanders. Every stroke has
// five pieces (start A, inner points P1 to P4, end B), each drawn with the
// width that its width index selects (width_index.hpp). The band's outline
// (the upper strokes, the end, the lower strokes back, the first point
// again: 10n - 7 points) is the mask's.
//
// The jitter comes from the shared generator seeded with 5 for every band,
// so the same band always gives the same drawing. Directions are radians
// with π taken as 3.141592654; degrees become radians by dividing by 180/π.
//
// Order per segment i (0 to n - 2): the upper edge stroke U[i]-U[i+1], the
// lower edge stroke L[i]-L[i+1], the cross hachure U[i]-L[i], and after the
// last segment the end hachure U[n-1]-L[n-1]. Each stroke makes 4 direction
// draws and then 5 index draws (index + draw mod 2 - 1, not below 0). An
// edge stroke between coincident points makes its nine draws and puts all
// its points on its start.
#ifndef DARKUNE_ROCK_BAND_HPP
#define DARKUNE_ROCK_BAND_HPP

#include "width_index.hpp"

#include <sdk/sdk.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace darkune {

// Light codes and cavity codes as the palette hands them over.
inline constexpr int32_t kShadowSideCode = 1;
inline constexpr int32_t kLightSideCode = 31;  // any code above 30 is the light side
inline constexpr int32_t kConcaveCode = 0;
inline constexpr int32_t kLinearCode = 7;
inline constexpr int32_t kConvexCode = 15;

inline constexpr int32_t kWidthCount = 10;
inline constexpr double kPointsPerMillimetre = 2.834647;

struct BandPoint {
    double x;
    double y;
};

// One stroke: A, P1, P2, P3, P4, B and the indexes of its five pieces.
struct BandStroke {
    std::array<BandPoint, 6> points;
    WidthIndexSet indexes;
};

struct RockBandDrawing {
    std::vector<BandStroke> strokes;  // 3n - 2, in drawing order
    std::vector<FloatPoint> outline;  // 10n - 7 points, the last one the first
};

// The number of outline points of a band of n points per edge.
constexpr int64_t OutlinePointCount(int64_t n) {
    return 10 * n - 7;
}

// The direction of (dx, dy) in [0, 2π): atan2 plus 6.283185307 below 0; 0
// for the zero vector.
double DirectionAngle2Pi(double dx, double dy);

// The circle that an edge stroke from a to b (not coincident) follows: its
// radius is the chord for the cavity codes 0 and 8 to 15 (16 - code times
// the chord) and code times the chord for 1 to 7; its centre lies on the
// chord's left or right by the band's chord direction and cavity, sides
// exchanged on the light side. The stroke runs from a through 2h of arc,
// angles growing on the left, shrinking on the right.
struct EdgeArc {
    BandPoint centre;
    double radius;
    double h;   // half the angle the chord spans, asin(chord / 2 / radius)
    bool left;  // the centre on the chord's left
};
EdgeArc EdgeStrokeArc(const BandPoint& a, const BandPoint& b, bool lightSide, int32_t cavityCode,
                      double chordDirection);

// The band's strokes and outline, without touching the document. The edges
// are exchanged first when the lower edge's mean point lies in the direction
// 0 to π/4 or 5π/4 to 2π from the upper edge's. Fewer than 2 points per
// edge (or edges of different lengths) give nothing.
RockBandDrawing ComputeRockBand(std::span<const FloatPoint> upper, std::span<const FloatPoint> lower,
                                int32_t lightCode, int32_t cavityCode);

// Draws the band into group: the strokes through WriteBandStrokes and, with
// the mask flag, the outline through DrawBandMask. Errors of either end the
// stroke or the mask concerned and are otherwise ignored; the answer is 0.
ErrorCode GenerateRockBand(ArtHandle group, std::span<const FloatPoint> upper, std::span<const FloatPoint> lower,
                           int32_t lightCode, int32_t cavityCode, const std::array<double, kWidthCount>& widths,
                           bool mask);

// The width of a piece in points: width k (millimetres) × 2.834647 for k from
// 1 to 10, 0 for any other index.
double PieceWidth(const std::array<double, kWidthCount>& widths, int32_t index);

// Names group "Felsband" (result ignored) and adds the stroke's five pieces
// at the bottom of it, each a two-point "Cliff" path with its own width. The
// first failing host call ends it with that error; a piece whose name, style
// or points cannot be set is disposed of again (the earlier pieces stay).
ErrorCode WriteBandStrokes(const std::array<double, kWidthCount>& widths, ArtHandle group, const BandStroke& stroke);

// Adds the outline as one grey "Cliff" path (open, its last point the first)
// at the bottom of the layer "Maske" (inserted below the current layer when
// missing; its root group at opacity 0.5). The current layer is the same
// afterwards on every way out. A path whose style or points cannot be set is
// disposed of again. The first failing host call's error, else 0.
ErrorCode DrawBandMask(std::span<const FloatPoint> outline);

inline constexpr const char* kBandGroupName = "Felsband";
inline constexpr const char* kPieceName = "Cliff";
inline constexpr const char* kMaskLayerTitle = "Maske";
inline constexpr float kMaskOpacity = 0.5f;

}  // namespace darkune

#endif
