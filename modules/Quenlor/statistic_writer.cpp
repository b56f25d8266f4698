#include "diagram_parameters.hpp"
#include "statistic_file.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quenlor {

namespace {

constexpr std::size_t kArtNameSize = 101;  // a marker's name: its first 100 characters

// The number behind "*&" (blanks, a sign and digits; what follows is
// ignored); false when the name is no marker name.
bool MarkerNumber(const char* name, int64_t& number) {
    if (std::strncmp(name, kMarkerPrefix, 2) != 0) return false;
    const char* at = name + 2;
    while (*at == ' ') ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (*at < '0' || *at > '9') return false;
    int64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) value = std::min<int64_t>(value * 10 + (*at - '0'), INT32_MAX);
    number = negative ? -value : value;
    return true;
}

bool FitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX);
}

}  // namespace

ErrorCode CollectMarkerMoves(const LocationTable& table, std::vector<MarkerMove>& moves) {
    moves.clear();
    const LocationTableHeader& header = table.header();
    const double scale = header.values[kHeaderScale];
    if (scale == 0.0 || !std::isfinite(scale)) return kNoErr;
    if (!sArt || !sArtSet || !sPath) return kSuiteNotFound;
    const double originX = header.values[kHeaderOriginX];
    const double originY = header.values[kHeaderOriginY];
    const int32_t n = table.LocationCount();

    artkit::ArtSetGuard groups;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&groups.set, artkit::kArtKindGroup, &count, 0)) return err;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle group = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(groups.set, i, &group)) return err;
        ArtHandle child = nullptr;
        if (ErrorCode err = sArt->GetArtFirstChild(group, &child)) return err;
        while (child != nullptr) {
            char name[kArtNameSize] = {};
            if (ErrorCode err = sArt->GetArtName(child, name, static_cast<int32_t>(sizeof name), nullptr)) return err;
            int64_t number = 0;
            if (MarkerNumber(name, number) && number > kMarkerBase && number - kMarkerBase <= n) {
                PathSegment segment{};
                if (ErrorCode err = sPath->GetPathSegments(child, 0, 1, &segment)) return err;
                const double x = (segment.anchor.x - originX) / kPointsPerMillimetre / scale;
                const double y = (segment.anchor.y - originY) / kPointsPerMillimetre / scale;
                if (FitsFloat(x) && FitsFloat(y))
                    moves.push_back(MarkerMove{static_cast<int32_t>(number - kMarkerBase), static_cast<float>(x),
                                               static_cast<float>(y)});
            }
            ArtHandle next = nullptr;
            if (ErrorCode err = sArt->GetArtSibling(child, &next)) return err;
            child = next;
        }
    }
    return kNoErr;
}

void ApplyMarkerMoves(LocationTable& table, const std::vector<MarkerMove>& moves) {
    const int32_t n = table.LocationCount();
    for (const MarkerMove& move : moves) {
        if (move.position < 1 || move.position > n) continue;
        LocationRecord& record = table.records[static_cast<std::size_t>(move.position)];
        record.x = move.x;
        record.y = move.y;
    }
    if (moves.empty() || n < 1) return;
    LocationTableHeader& header = table.header();
    double minX = 1e37, minY = 1e37, maxX = -1e37, maxY = -1e37;
    for (int32_t i = 1; i <= n; ++i) {
        const LocationRecord& r = table.records[static_cast<std::size_t>(i)];
        minX = std::min(minX, static_cast<double>(r.x));
        maxX = std::max(maxX, static_cast<double>(r.x));
        minY = std::min(minY, static_cast<double>(r.y));
        maxY = std::max(maxY, static_cast<double>(r.y));
    }
    header.values[kHeaderMinX] = minX;
    header.values[kHeaderMinY] = minY;
    header.values[kHeaderMaxX] = maxX;
    header.values[kHeaderMaxY] = maxY;
}

ErrorCode ReplaceFile(const std::string& path, const std::function<bool(std::ostream&)>& write) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A name beside the target that no file has yet.
    std::string temporary;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        temporary = path + ".part" + std::to_string(attempt);
        if (!fs::exists(temporary, ec) && !ec) break;
        temporary.clear();
    }
    if (temporary.empty()) return kFileError;
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) {
            written = write(out);
            out.close();
            written = written && !out.fail();
        }
    }
    if (written) {
        fs::rename(temporary, path, ec);
        if (!ec) return kNoErr;
    }
    fs::remove(temporary, ec);
    return kFileError;
}

ErrorCode WriteStatisticData(LocationTable& table, const char* path, int32_t* markersUsed) {
    if (path == nullptr) return kFileError;
    std::vector<MarkerMove> moves;
    if (ErrorCode err = CollectMarkerMoves(table, moves)) return err;
    ApplyMarkerMoves(table, moves);
    const auto lines = [&](std::ostream& out) {
        WriteStatisticLines(out, table);
        return true;
    };
    if (ErrorCode err = ReplaceFile(path, lines)) return err;
    const auto used = static_cast<int32_t>(moves.size());
    if (markersUsed) *markersUsed = used;

    MessageLogEntry entry("VRO: Write Statistic Data", kDiagramMessageLogBufferSize);
    entry.AddLine("Von: %d Ortspositionen wurden", table.LocationCount());
    entry.AddLine("%d Orte aus dem Dokument entnommen", used);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace quenlor
