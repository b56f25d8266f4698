// Classes in the triangle: locations of exactly three values are classified
// by where their shares put them in a triangle, in three runs that the
// triangle dialog's buttons choose ("VRO triangle" layer made beforehand by
// the create-triangle module):
//   mode 0  draws one small symbol per location inside the selected frame of
//           layer "VRO triangle" and keeps the symbols' positions in a copy
//           of the table (makes layer "VRO triangle areas" below "VRO
//           diagrams" for the class areas the user then draws);
//   mode 1  numbers the selected closed paths of "VRO triangle areas" in
//           selection order and gives each location the number of the last
//           area holding its symbol;
//   mode 2  writes these class numbers into the table as its one value.
// Any other mode does nothing.
//
// The copy lives in the module's globals with the import it was made from
// and that table's location count; the parameter block names it by its
// serial. A mode-0 run replaces it only once its new copy is complete, and
// modes 1 and 2 refuse a missing copy, a copy the block does not name, and
// a table of another import or location count.
#ifndef QUENLOR_TRIANGLE_CLASSES_HPP
#define QUENLOR_TRIANGLE_CLASSES_HPP

#include "location_table.hpp"

#include <sdk/sdk.h>

#include <cstdint>
#include <vector>

namespace quenlor {

struct DiagramRequest;

inline constexpr const char* kTriangleLayerTitle = "VRO triangle";
inline constexpr const char* kTriangleFrameName = "Frame";
inline constexpr const char* kTriangleAreasLayerTitle = "VRO triangle areas";
inline constexpr int32_t kTriangleErrorDialogId = 16057;
inline constexpr int32_t kTriangleErrorOkItem = 171;
inline constexpr int32_t kUnassignedWarningId = 16058;   // locations without an area
inline constexpr int32_t kSeveralAreasWarningId = 16059;  // locations in several areas

// The positions of one mode-0 run. records[1 .. n] are copies of the
// table's locations whose x and y hold the symbol's point (NaN for a
// location without symbol), values[0] the class number (0: none) and
// values[1] the number of areas holding the point; record 0 is unused.
struct TrianglePositionTable {
    uint32_t serial = 0;        // the token the parameter block carries
    uint32_t importSerial = 0;  // the import whose table it was made from
    int32_t locationCount = 0;  // that table's location count
    std::vector<LocationRecord> records;
};

// Where the copy is kept between runs. Part of the globals record, so plain
// fields: the copy (owned; null before the first complete mode-0 run) and
// the last serial handed out.
struct TriangleStore {
    TrianglePositionTable* copy;
    uint32_t lastSerial;
};
void ReleaseTriangleStore(TriangleStore& store);

// The frame: the lower-left corner and the side length in points.
struct TriangleFrame {
    double x0 = 0.0;
    double y0 = 0.0;
    double a = 0.0;
};

// The symbol's point of a location with the values (P, Q, R) and total T:
// P pulls towards the apex, Q towards the lower-left corner, R towards the
// lower-right corner. False when T is 0 or not finite (no point).
bool TrianglePoint(const TriangleFrame& frame, const LocationRecord& location, FloatPoint& point);

// One run on the store, for the table of import importSerial. A mode-0 run
// that made a complete copy sets madeToken to the copy's serial, for the
// parameter block.
struct TriangleRun {
    TriangleStore& store;
    uint32_t importSerial = 0;
    uint32_t madeToken = 0;
};
ErrorCode RunTriangleClasses(const DiagramRequest& request, TriangleRun& run);

}  // namespace quenlor

#endif
