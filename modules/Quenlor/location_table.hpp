// The location table: the statistic data of one import, one record per
// location, sorted by total (largest first; among equal totals the location
// that came later in the file first), behind a header record.
//
// Record 0, the header, uses the location record's layout:
//   x            values per location
//   y            number of locations n
//   total        the mark 98.0
//   values[0]    map scale, values[1], values[2] page origin X and Y
//                (0 after reading; written by the diagram builders, read
//                by the writer)
//   values[4]    largest total, values[5] smallest total
//   values[250]  smallest X, [251] smallest Y, [252] largest X, [253] largest Y
// Every other header field is 0.
//
// The diagram builders change the table in place (new value columns, class
// values, merged regions, moved positions), so it is a plain record array.
#ifndef QUENLOR_LOCATION_TABLE_HPP
#define QUENLOR_LOCATION_TABLE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlor {

inline constexpr int32_t kValueSlots = 257;
inline constexpr std::size_t kNameSize = 256;  // at most 255 characters and the terminator

struct LocationRecord {
    int32_t lineNumber;  // position among the data lines of the file, from 1
    int16_t regionHits;  // 0 after reading; set by the regionalisation
    float x;
    float y;
    char name[kNameSize];        // Windows-1252 bytes, zero-terminated; empty without a name column
    double total;                // sum of the values
    double values[kValueSlots];  // the values in file order, 0 beyond the record's count
};

using LocationTableHeader = LocationRecord;

// Indexes of the header's values.
inline constexpr int kHeaderScale = 0;
inline constexpr int kHeaderOriginX = 1;
inline constexpr int kHeaderOriginY = 2;
inline constexpr int kHeaderLargestTotal = 4;
inline constexpr int kHeaderSmallestTotal = 5;
inline constexpr int kHeaderMinX = 250;
inline constexpr int kHeaderMinY = 251;
inline constexpr int kHeaderMaxX = 252;
inline constexpr int kHeaderMaxY = 253;
inline constexpr double kHeaderMark = 98.0;

// At most this many locations are accepted.
inline constexpr int32_t kMaxLocations = 9998;

struct LocationTable {
    // records[0] is the header, records[1 .. n] the locations.
    std::vector<LocationRecord> records;

    LocationTableHeader& header() { return records.front(); }
    const LocationTableHeader& header() const { return records.front(); }

    // The header's counts, as whole numbers within what the records hold.
    int32_t LocationCount() const {
        if (records.empty()) return 0;
        const double n = header().y;
        const auto held = static_cast<double>(records.size() - 1);
        return n >= 1.0 ? static_cast<int32_t>(std::min(n, held)) : 0;
    }
    int32_t ValueCount() const {
        if (records.empty()) return 0;
        const double count = header().x;
        return count >= 1.0 ? static_cast<int32_t>(std::min(count, static_cast<double>(kValueSlots))) : 0;
    }
};

}  // namespace quenlor

#endif
