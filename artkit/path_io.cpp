#include <artkit/path_io.hpp>

#include <geometry/geometry.hpp>
#include <shell/suites.hpp>

#include <array>

namespace artkit {

ErrorCode ReadPathSegments(ArtHandle path, std::vector<PathSegment>& segments, bool& closed) {
    if (sPath == nullptr) return kSuiteNotFound;
    int16_t n = 0;
    int32_t isClosed = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &n)) return err;
    if (ErrorCode err = sPath->GetPathClosed(path, &isClosed)) return err;
    segments.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!segments.empty())
        if (ErrorCode err = sPath->GetPathSegments(path, 0, n, segments.data())) return err;
    closed = isClosed != 0;
    return kNoErr;
}

ErrorCode WritePathSegments(ArtHandle path, std::span<const PathSegment> segments, bool closed) {
    if (sPath == nullptr) return kSuiteNotFound;
    if (segments.size() > kMaxPathSegments) return kTooManyAnchorPoints;
    const auto n = static_cast<int16_t>(segments.size());
    if (ErrorCode err = sPath->SetPathSegmentCount(path, n)) return err;
    if (n > 0)
        if (ErrorCode err = sPath->SetPathSegments(path, 0, n, segments.data())) return err;
    return sPath->SetPathClosed(path, closed ? 1 : 0);
}

ErrorCode MakeCirclePath(const PathSuite& paths, ArtHandle path, float cx, float cy, double radius) {
    const std::array<PathSegment, 4> segments = CircleSegments(cx, cy, radius);
    for (int16_t i = 0; i < 4; ++i) {
        if (ErrorCode err = paths.SetPathSegments(path, i, 1, &segments[i])) return err;
    }
    return paths.SetPathClosed(path, 1);
}

}  // namespace artkit
