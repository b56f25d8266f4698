// The main orientation of a set of edges whose directions are meant to be
// parallel or perpendicular to one another (building outlines): each edge's
// deviation from every other edge modulo 90 degrees is summed, the edges
// with the smallest sums are chosen, and their directions, each folded onto
// the first chosen one, are averaged.
//
// Directions are in degrees, as the operations compute them from
// ComputeDirectionAngle (about -180 to 180) with EdgeDirectionDegrees.
//
// Summing every pair is quadratic in the number of edges. ChooseLeastDeviatingEdges
// reaches the same choice in O(n log n): it sorts the directions modulo 90
// and takes each sum from prefix sums, bounds the difference between those
// sums and the pairwise sums' rounding, and settles every edge whose place
// the bound leaves open with the pairwise sum itself. Its choice is
// therefore the pairwise method's, ties and rounding included.
#ifndef CARTO_GEOMETRY_ORIENTATION_HPP
#define CARTO_GEOMETRY_ORIENTATION_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Radians into degrees and back with the operations' short pi, in the
// order of their arithmetic: times 180, then divided by 3.1415926535.
inline double RadiansToDegrees(double radians) { return radians * 180.0 / 3.1415926535; }
inline double DegreesToRadians(double degrees) { return degrees * 3.1415926535 / 180.0; }

// The direction of the edge from (x1, y1) to (x2, y2) in degrees.
double EdgeDirectionDegrees(float x1, float y1, float x2, float y2);

// The deviation of an angle difference (degrees) from the nearest multiple
// of 90, and the multiple of 90 (-360 to 360) that, added to the difference,
// reaches it. The shifts are tried from -360 upwards and the search stops at
// the first one that is not nearer than the best so far, so of two equally
// near multiples the smaller shift wins. A difference that is not a number
// gives the deviation 720 and the shift 0.
struct RightAngleFold {
    double deviation;
    double shift;
};
RightAngleFold FoldToRightAngle(double difference);

// The sum over every other edge j of FoldToRightAngle(directions[i] -
// directions[j]).deviation, added in the order of j.
double DeviationSum(std::span<const double> directions, std::size_t i);

// Marks count edges (at most all): those with the smallest deviation sums,
// the edge of lower index first among equal sums. A sum that is not a
// number comes after every other.
std::vector<uint8_t> ChooseLeastDeviatingEdges(std::span<const double> directions, std::size_t count);

// The mean direction of the chosen edges: the first chosen edge (in index
// order) is the reference and contributes its direction; each further one
// contributes its direction plus the shift that folds it onto the reference.
// 0 when nothing is chosen.
double MeanChosenDirection(std::span<const double> directions, std::span<const uint8_t> chosen);

#endif
