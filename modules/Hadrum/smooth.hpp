// Smoothing of the cluster outlines: optionally pulls the vertices inwards
// at their corners, then gives every vertex Bézier handles along the chord
// of its neighbours whose length the interpolation sets.
#ifndef HADRUM_SMOOTH_HPP
#define HADRUM_SMOOTH_HPP

#include "work_path.hpp"

#include <cstdint>
#include <span>

namespace hadrum {

// The factor of the choices "keine", "schwach", "mittel", "stark" (0 to 3)
// of interpolation and smoothing: 0, 0.3, 0.6, 1.0; 0 for any other value.
double ChoiceFactor(int32_t choice);

// The handle length per length of the neighbouring piece at full interpolation.
inline constexpr double kHandleFactor = 0.39;

// Vertex k of the closed ring p moved by 0.5 × ks × r along the bisector of
// its corner (pointing into the corner), r = the shorter neighbouring piece ×
// cos(corner angle / 2): a straight vertex stays, a sharp corner moves up to
// ks / 2 of its shorter side.
FloatPoint SmoothVertex(double ks, std::span<const FloatPoint> p, std::size_t k);

// Rewrites one path: a closed path of three or more vertices gets its
// vertices moved (when ks > 0, all from the unmoved positions) and handles
// of 0.39 × ki × the neighbouring piece lengths along the direction from
// the previous to the next vertex; any other path keeps its anchors with
// the handles on them. Every segment gets the host's corner rule.
void SmoothOutline(WorkPath& path, double ki, double ks);

}  // namespace hadrum

#endif
