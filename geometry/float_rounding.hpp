// Rounding a double to a 32-bit float so that later arithmetic sees the
// rounded value.
//
// Many routines store an intermediate result as a float and compute on with
// it (de Casteljau points, nudged segment ends, folded angles, raster sample
// points). A plain static_cast<float> is not enough for that in practice: an
// optimiser that works on pairs of coordinates may widen the rounded float
// back to the double it came from and compute on with the unrounded value.
// RoundToFloat hands the rounded value through an empty assembler statement
// that the optimiser cannot see into, so the float really exists before it
// is used again, whatever the compiler and its flags. Where no such statement
// is available, a volatile store does the same (more slowly).
#ifndef CARTO_GEOMETRY_FLOAT_ROUNDING_HPP
#define CARTO_GEOMETRY_FLOAT_ROUNDING_HPP

#include <geometry/types.h>

[[nodiscard]] inline float RoundToFloat(double value) {
    float rounded = static_cast<float>(value);
#if defined(__GNUC__) && defined(__SSE2_MATH__)
    __asm__("" : "+x"(rounded));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(rounded));
#else
    volatile float stored = rounded;
    rounded = stored;
#endif
    return rounded;
}

// Both coordinates rounded, as a point of the document holds them.
[[nodiscard]] inline FloatPoint RoundToFloatPoint(double x, double y) {
    return FloatPoint{RoundToFloat(x), RoundToFloat(y)};
}

#endif
