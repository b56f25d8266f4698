// The statistic data file in the document: importing a file (the location
// table, the message-log entry, and for a file that cannot be read its text
// in a frame on the page) and writing the table back with the positions of
// moved diagrams.
//
// Location markers: a diagram group holds, as a direct child, a one-point
// path named "*&" and five digits, 10000 plus the location's position in
// the table (location 1: "*&10001"). Its anchor is where the builder put
// the location on the page; the writer takes it back from there.
#ifndef QUENLOR_STATISTIC_FILE_HPP
#define QUENLOR_STATISTIC_FILE_HPP

#include "location_table.hpp"
#include "statistic_reader.hpp"

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// The file is read into the frame in blocks of this many bytes.
inline constexpr std::size_t kFrameBlockSize = 102400;
// The warning about the lines above the data names this many of them, then
// the count of the rest.
inline constexpr std::size_t kNamedSkippedRows = 20;
inline constexpr const char* kMarkerPrefix = "*&";
inline constexpr int32_t kMarkerBase = 10000;

// value like printf's "%<width>.<precision>f" in the C locale.
std::string FixedText(double value, int precision, int width = 0);

// A closed rectangle (10, 10) to (width - 10, height - 10) above all art and
// an area text flowing in it, above all art too. On a failure the
// rectangle is disposed of again and the host's error returned.
ErrorCode CreateAreaTextFrame(float width, float height, ArtHandle* frame);

// The largest statistic data file read: far above the largest table
// (9,998 locations of 257 values, some 30 MB of text), so that a huge or
// endless file is refused at once instead of filling memory.
inline constexpr std::size_t kMaxStatisticDataBytes = std::size_t{256} << 20;

// Reads the file at path (option kFileFormatOpen or kFileFormatPlace) into a
// new table and appends the success entry to the message log, followed by a
// warning entry that counts the lines above the data that hold two numbers
// or more and were not read, and names the first kNamedSkippedRows of them
// (with why). A file that
// does not read as statistic data gets the error entry and a frame with the
// file's text (open) or the error's texts (place), and leaves table as it
// was; so does a file that cannot be read, is not a regular file or holds
// more than kMaxStatisticDataBytes, which answers kFileError.
ErrorCode ImportStatisticFile(const char* path, int32_t option, std::unique_ptr<LocationTable>& table);

// The message-log entries of a read, and the text of the frame for one block.
void AppendReadSuccessEntry(const LocationTable& table);
void AppendReadErrorEntry(const StatisticReadResult& result);
void AppendSkippedRowsEntry(const StatisticReadResult& result);
std::string FrameBlockText(std::string_view block, int32_t option, const StatisticReadResult& result);

// ---- writing -------------------------------------------------------------------

// A location's page position taken from a marker.
struct MarkerMove {
    int32_t position;  // in the table, from 1
    float x;
    float y;
};

// The markers of the selected groups (their direct children), in art order,
// converted back with the header's scale and origin: (anchor - origin) /
// 2.834645748138428 / scale. Names other than "*&" and a number above 10000
// whose position lies in the table, and positions a float cannot hold, are
// skipped. A header scale of 0 or one that is not finite takes no marker.
// The first host error ends the walk.
ErrorCode CollectMarkerMoves(const LocationTable& table, std::vector<MarkerMove>& moves);
// Moves the locations (a later move of the same location wins) and
// recomputes the header's coordinate bounds.
void ApplyMarkerMoves(LocationTable& table, const std::vector<MarkerMove>& moves);

// The table's positions in file order: by line number, the first one on
// equal numbers.
std::vector<int32_t> OrderByLineNumber(const LocationTable& table);
// The file's lines: one per location in file order, X, Y, the name and the
// values, separated by TABs, numbers with six decimals. Lines have no length
// limit.
void WriteStatisticLines(std::ostream& out, const LocationTable& table);
// The same as one text.
std::string FormatStatisticData(const LocationTable& table);

// Writes a new file beside path with write (false: it failed) and renames it
// into place; on any failure the file at path is left as it was, nothing
// else is left behind and the answer is kFileError. The new file is created
// exclusively under a fresh random name (never through a link planted
// there), and a target that is not a regular file is never replaced; a file
// replaced keeps its permissions. cause,
// when given, receives the system's error number of the step that failed
// (ENOSPC for a full disk), 0 for a target that is no regular file.
ErrorCode ReplaceFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                      int* cause = nullptr);
// The same with the names to try given (at most 100 are tried).
ErrorCode ReplaceFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                      const std::function<std::string()>& names, int* cause = nullptr);

// The whole export: markers, moves, the file, then the message-log entry.
// A host error while walking the markers writes nothing and changes nothing.
// A file that cannot be written is said in an error alert with its cause
// (kAlreadyReported; kFileError where no alert can be shown).
ErrorCode WriteStatisticData(LocationTable& table, const char* path, int32_t* markersUsed = nullptr);

}  // namespace quenlor

#endif
