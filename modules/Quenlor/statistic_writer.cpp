#include "diagram_parameters.hpp"
#include "statistic_file.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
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

namespace {

// An output buffer over a C stream, filled in pieces of 64 KB.
class FileBuffer : public std::streambuf {
public:
    explicit FileBuffer(std::FILE* file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override {
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        if (pending > 0 && std::fwrite(pbase(), 1, pending, file_) != pending) return -1;
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }

private:
    std::FILE* file_;
    char buffer_[1 << 16];
};

// Fresh names beside the target: its name, ".part" and 16 random hex digits.
std::function<std::string()> RandomNames(const std::string& path) {
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [path, engine] {
        static const char kHex[] = "0123456789abcdef";
        uint64_t bits = (*engine)();
        std::string name = path + ".part";
        for (int i = 0; i < 16; ++i, bits >>= 4) name += kHex[bits & 15];
        return name;
    };
}

}  // namespace

ErrorCode ReplaceFile(const std::string& path, const std::function<bool(std::ostream&)>& write, int* cause) {
    return ReplaceFile(path, write, RandomNames(path), cause);
}

ErrorCode ReplaceFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                      const std::function<std::string()>& names, int* cause) {
    namespace fs = std::filesystem;
    auto fail = [cause](int error) {
        if (cause) *cause = error;
        return kFileError;
    };
    if (cause) *cause = 0;
    std::error_code ec;
    // What is not a regular file (a device, a FIFO, a folder) is never replaced.
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) return fail(0);
    // A new file of a name no one holds: created exclusively, so that a
    // link planted at the name is never followed, nor another export's file
    // shared.
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = names();
        file = std::fopen(temporary.c_str(), "wx");
        if (!file && errno != EEXIST) return fail(errno);
    }
    if (!file) return fail(EEXIST);
    bool written = false;
    int error = 0;
    {
        FileBuffer buffer(file);
        std::ostream out(&buffer);
        errno = 0;
        written = write(out);
        out.flush();
        if (out.fail() && errno != 0) error = errno;
        written = written && !out.fail() && std::fflush(file) == 0 && !std::ferror(file);
        if (!written && error == 0) error = errno;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    // The file replaced keeps its permissions.
    if (written && fs::is_regular_file(status)) {
        fs::permissions(temporary, status.permissions(), fs::perm_options::replace, ec);
        if (ec) {
            written = false;
            error = ec.value();
        }
    }
    if (written) {
        fs::rename(temporary, path, ec);
        if (!ec) return kNoErr;
        error = ec.value();
    }
    fs::remove(temporary, ec);
    return fail(error);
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
    int cause = 0;
    if (ReplaceFile(path, lines, &cause) != kNoErr) {
        // Said with its cause (a full disk, a folder that cannot be
        // written), not as an error without words; the old file stays.
        if (sADMBasic && sADMBasic->ErrorAlert) {
            std::string text = std::string("Die Datei wurde nicht geschrieben: ") + path;
            if (cause != 0) text += std::string(": ") + std::strerror(cause);
            else text += ": keine gewoehnliche Datei";
            sADMBasic->ErrorAlert(text.c_str());
            return kAlreadyReported;
        }
        return kFileError;
    }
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
