// Area Calculation: measures every selected closed path on a raster (see
// area_raster.hpp), in square millimetres, and writes each result as a
// point-text label at the middle of its area into the layer
// "calculated areas". A compound path gets one label, at its largest closed
// member, of its area under the even-odd rule: the samples inside an odd
// number of its members, curves followed, counted over all members at once
// (geometry/area_calculation.hpp). Every run appends one entry to the
// document's message log.
#ifndef WENDRIK_WENDRIK_HPP
#define WENDRIK_WENDRIK_HPP

#include "area_raster.hpp"

#include <artkit/area_calculation.hpp>
#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace wendrik {

inline constexpr const char* kCalculatedAreasLayer = artkit::kCalculatedAreasLayer;
inline constexpr std::size_t kLabelTextSize = kAreaLabelTextSize;

// The label text of an area a in mm²: above 1000 its whole part ("%8d"
// style, also beyond the range of a 32-bit integer), from 50 to 1000 with
// one decimal ("%8.1f"), below 50 with two ("%8.2f").
inline void FormatAreaLabel(double area, char* text, std::size_t size) {
    ::FormatAreaLabel(area, kPrecision.oneDecimalFrom, text, size);
}

// What a run did.
struct RunSummary {
    int32_t areaCount = 0;      // closed paths measured, compound members included
    int32_t compoundCount = 0;  // compound paths in the selection
    int32_t labelCount = 0;     // labels written
};

// The operation on the current document and its selection. Host errors end
// it at once (labels already written stay, nothing is logged); an empty
// selection or one without paths ends with kSelectionInvalid after the
// layer "calculated areas" has been made current.
ErrorCode CalculateAreas(RunSummary* summary = nullptr);

}  // namespace wendrik

#endif
