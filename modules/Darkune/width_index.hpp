// Stroke widths of a rock band by direction: each stroke of a band has five
// pieces, and each piece gets one of the palette's ten widths through a
// width index (1 to 10; 0 gives width 0). The direction of the band at the
// stroke (its mean direction m, and for cross hachures also the previous
// one pm) is sorted into one of nine sectors, and per lighting and stroke
// kind a table gives the five indexes of each sector. The shadow side
// reaches the thick widths 6 to 10; the light side stays within 1 to 5.
//
// Directions are radians with π taken as 3.141592654. A direction above 2π
// (the mean-direction rule can give one) and the single value 15π/16 lie in
// no sector; a selection whose direction lies in no sector keeps the
// indexes it was given.
#ifndef DARKUNE_WIDTH_INDEX_HPP
#define DARKUNE_WIDTH_INDEX_HPP

#include <array>
#include <cstdint>

namespace darkune {

inline constexpr double kPi = 3.141592654;
inline constexpr double kTwoPi = 2 * kPi;

// The five width indexes of one stroke, from its start to its end.
using WidthIndexSet = std::array<int32_t, 5>;

enum class Lighting { Shadow, Light };
enum class EdgeStroke { Upper, Lower };

// The sector (1 to 9) of direction m, 0 when m lies in none.
int32_t DirectionSector(double m);

// The indexes of an edge stroke: the sector's entry of the edge's column,
// or the indexes unchanged when m lies in no sector.
void SelectEdgeWidths(Lighting lighting, EdgeStroke edge, double m, WidthIndexSet& indexes);

// The indexes of a cross hachure from the current and the previous mean
// direction: sector S1 of m takes its entry and ends; otherwise the current
// sector's entry (if any), the previous-direction set from pm's sector (S2
// to S9, if any), pm in S1 overrides the indexes with S1's previous entry,
// and a previous-direction set whose first index is greater replaces them.
void SelectCrossWidths(Lighting lighting, double m, double pm, WidthIndexSet& indexes, WidthIndexSet& previous);

}  // namespace darkune

#endif
