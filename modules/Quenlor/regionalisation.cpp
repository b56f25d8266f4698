#include "regionalisation.hpp"

#include "diagram_builders.hpp"
#include "diagram_dialog.hpp"

#include <artkit/selection.hpp>
#include <geometry/area_raster.hpp>
#include <geometry/geometry.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace quenlor {

namespace {

// The regions among the selected paths, groups and compound paths
// (CollectPositionAreas): their rings and the region of each ring.
ErrorCode ReadRegions(PositionAreas& regions) {
    if (!sArt || !sArtSet || !sPath) return kSuiteNotFound;
    artkit::ArtSetGuard set;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&set.set, artkit::kArtKindPathsGroupsCompounds, &count, 0)) return err;
    std::vector<ArtHandle> selected(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t a = 0; a < count; ++a)
        if (ErrorCode err = sArtSet->IndexArtSet(set.set, a, &selected[static_cast<std::size_t>(a)])) return err;
    return CollectPositionAreas(selected, regions);
}

// The outermost compound path that holds art, or null.
ErrorCode EnclosingCompound(ArtHandle art, ArtHandle& compound) {
    compound = nullptr;
    ArtHandle parent = nullptr;
    if (ErrorCode err = sArt->GetArtParent(art, &parent)) return err;
    while (parent != nullptr) {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(parent, &type)) return err;
        if (type == kCompoundPathArt) compound = parent;
        ArtHandle up = nullptr;
        if (ErrorCode err = sArt->GetArtParent(parent, &up)) return err;
        parent = up;
    }
    return kNoErr;
}

// The paths of a compound path (inside groups it holds too), in art order;
// the closed ones are its rings.
ErrorCode CollectCompoundMembers(ArtHandle container, std::vector<ArtHandle>& paths,
                                 std::vector<std::vector<FloatPoint>>& rings, bool followCurves) {
    ArtHandle child = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(container, &child)) return err;
    std::vector<FloatPoint> outline;
    while (child != nullptr) {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(child, &type)) return err;
        if (type == kGroupArt || type == kCompoundPathArt) {
            if (ErrorCode err = CollectCompoundMembers(child, paths, rings, followCurves)) return err;
        } else if (type == kPathArt) {
            paths.push_back(child);
            bool closed = false;
            if (ErrorCode err = ReadClosedOutline(child, closed, outline, followCurves)) return err;
            if (closed) rings.push_back(outline);
        }
        ArtHandle next = nullptr;
        if (ErrorCode err = sArt->GetArtSibling(child, &next)) return err;
        child = next;
    }
    return kNoErr;
}

void RecomputeHeader(LocationTable& table) {
    const int32_t n = table.LocationCount();
    if (n < 1) return;
    double largest = -std::numeric_limits<double>::infinity(), smallest = std::numeric_limits<double>::infinity();
    double minX = 1e37, minY = 1e37, maxX = -1e37, maxY = -1e37;
    for (int32_t i = 1; i <= n; ++i) {
        const LocationRecord& r = table.records[static_cast<std::size_t>(i)];
        largest = std::max(largest, r.total);
        smallest = std::min(smallest, r.total);
        minX = std::min(minX, static_cast<double>(r.x));
        maxX = std::max(maxX, static_cast<double>(r.x));
        minY = std::min(minY, static_cast<double>(r.y));
        maxY = std::max(maxY, static_cast<double>(r.y));
    }
    LocationTableHeader& header = table.header();
    header.values[kHeaderLargestTotal] = largest;
    header.values[kHeaderSmallestTotal] = smallest;
    header.values[kHeaderMinX] = minX;
    header.values[kHeaderMinY] = minY;
    header.values[kHeaderMaxX] = maxX;
    header.values[kHeaderMaxY] = maxY;
}

// The angle sum's answer for a point that passes clearly by every edge of
// the ring, from the ring's winding number (non-zero: inside); -1 when an
// anchor or an edge's line comes so close that only the angle sum can tell.
// Off every edge the angle sum is 2 pi times the winding number up to
// rounding far below its threshold, so both give the same answer.
int32_t WindingAnswer(std::span<const FloatPoint> outline, double x, double y) {
    int32_t winding = 0;
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const FloatPoint a = outline[i];
        const FloatPoint b = outline[i + 1 == n ? 0 : i + 1];
        const double ax = a.x - x, ay = a.y - y, bx = b.x - x, by = b.y - y;
        const double cross = ax * by - ay * bx;
        if (cross * cross <= 1e-18 * (ax * ax + ay * ay) * (bx * bx + by * by)) return -1;
        if (ay <= 0.0) {
            if (by > 0.0 && cross > 0.0) ++winding;
        } else if (by <= 0.0 && cross < 0.0) {
            --winding;
        }
    }
    return winding != 0 ? 1 : 0;
}

}  // namespace

ErrorCode ReadClosedOutline(ArtHandle art, bool& closed, std::vector<FloatPoint>& outline, bool followCurves) {
    closed = false;
    outline.clear();
    int16_t type = kUnknownArt;
    if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
    if (type != kPathArt) return kNoErr;
    int32_t flag = 0;
    if (ErrorCode err = sPath->GetPathClosed(art, &flag)) return err;
    if (flag == 0) return kNoErr;
    int16_t anchors = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(art, &anchors)) return err;
    std::vector<PathSegment> segments(static_cast<std::size_t>(std::max<int16_t>(anchors, 0)));
    if (anchors > 0) {
        if (ErrorCode err = sPath->GetPathSegments(art, 0, anchors, segments.data())) return err;
    }
    closed = true;
    if (followCurves && IsCurvedOutline(segments)) {
        segments.push_back(segments.front());
        const std::vector<PathSegment> ring = AreaRingOfOutline(segments, true, kFollowedCurveTolerance);
        outline.reserve(ring.size());
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) outline.push_back(ring[k].anchor);
        return kNoErr;
    }
    outline.reserve(segments.size() + 1);
    for (const PathSegment& s : segments) outline.push_back(s.anchor);
    return kNoErr;
}

ErrorCode CollectPositionAreas(std::span<const ArtHandle> selected, PositionAreas& areas, bool followCurves) {
    std::unordered_set<ArtHandle> compoundsMet;
    std::vector<FloatPoint> outline;
    std::vector<ArtHandle> paths;
    std::vector<std::vector<FloatPoint>> compoundRings;
    for (ArtHandle art : selected) {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt && type != kCompoundPathArt) continue;
        ArtHandle compound = nullptr;
        if (ErrorCode err = EnclosingCompound(art, compound)) return err;
        if (compound == nullptr && type == kCompoundPathArt) compound = art;
        if (compound == nullptr) {
            bool closed = false;
            if (ErrorCode err = ReadClosedOutline(art, closed, outline, followCurves)) return err;
            if (!closed) continue;
            areas.areaOf.push_back(static_cast<int32_t>(areas.paths.size()));
            areas.rings.push_back(outline);
            areas.paths.push_back({art});
            continue;
        }
        if (!compoundsMet.insert(compound).second) continue;
        paths.clear();
        compoundRings.clear();
        if (ErrorCode err = CollectCompoundMembers(compound, paths, compoundRings, followCurves)) return err;
        if (compoundRings.empty()) continue;
        for (std::vector<FloatPoint>& ring : compoundRings) {
            areas.areaOf.push_back(static_cast<int32_t>(areas.paths.size()));
            areas.rings.push_back(std::move(ring));
        }
        areas.paths.push_back(paths);
    }
    return kNoErr;
}

std::vector<std::vector<int32_t>> FindRegionMembers(const std::vector<std::vector<FloatPoint>>& regions,
                                                    std::span<const FloatPoint> points) {
    std::vector<int32_t> byX(points.size());
    std::iota(byX.begin(), byX.end(), 0);
    std::sort(byX.begin(), byX.end(), [&](int32_t a, int32_t b) {
        return points[static_cast<std::size_t>(a)].x < points[static_cast<std::size_t>(b)].x;
    });
    std::vector<std::vector<int32_t>> members(regions.size());
    std::vector<FloatPoint> ring;
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const std::vector<FloatPoint>& outline = regions[r];
        if (outline.empty()) continue;
        float left = outline[0].x, right = left, bottom = outline[0].y, top = bottom;
        for (const FloatPoint& q : outline) {
            left = std::min(left, q.x);
            right = std::max(right, q.x);
            bottom = std::min(bottom, q.y);
            top = std::max(top, q.y);
        }
        ring.assign(outline.begin(), outline.end());
        ring.push_back(outline[0]);
        const auto n = static_cast<int32_t>(outline.size());
        auto first = std::lower_bound(byX.begin(), byX.end(), left, [&](int32_t i, float x) {
            return points[static_cast<std::size_t>(i)].x < x;
        });
        std::vector<int32_t>& inside = members[r];
        for (auto it = first; it != byX.end(); ++it) {
            const FloatPoint p = points[static_cast<std::size_t>(*it)];
            if (p.x > right) break;
            if (p.y < bottom || p.y > top) continue;
            int32_t answer = WindingAnswer(outline, p.x, p.y);
            if (answer < 0) answer = PointInClosedPolygon(ring, n, p.x, p.y);
            if (answer == 1) inside.push_back(*it);
        }
        std::sort(inside.begin(), inside.end());
    }
    return members;
}

std::vector<std::vector<int32_t>> FindAreaMembers(const std::vector<std::vector<FloatPoint>>& rings,
                                                  std::span<const int32_t> areaOf, int32_t areaCount,
                                                  std::span<const FloatPoint> points) {
    const std::vector<std::vector<int32_t>> inRing = FindRegionMembers(rings, points);
    std::vector<std::vector<int32_t>> members(static_cast<std::size_t>(std::max(areaCount, 0)));
    std::size_t r = 0;
    while (r < rings.size()) {
        const int32_t area = areaOf[r];
        std::size_t end = r + 1;
        while (end < rings.size() && areaOf[end] == area) ++end;
        std::vector<int32_t>& inside = members[static_cast<std::size_t>(area)];
        if (end == r + 1) {
            inside = inRing[r];
        } else {
            // Every ring's locations together, sorted: a location is inside
            // when it occurs an odd number of times.
            std::vector<int32_t> all;
            for (std::size_t k = r; k < end; ++k) all.insert(all.end(), inRing[k].begin(), inRing[k].end());
            std::sort(all.begin(), all.end());
            for (std::size_t k = 0; k < all.size();) {
                std::size_t same = k + 1;
                while (same < all.size() && all[same] == all[k]) ++same;
                if ((same - k) % 2 == 1) inside.push_back(all[k]);
                k = same;
            }
        }
        r = end;
    }
    return members;
}

int32_t MergeRegions(LocationTable& table, const std::vector<std::vector<int32_t>>& members) {
    const int32_t n = table.LocationCount();
    const int32_t valueCount = table.ValueCount();
    int32_t merged = 0;
    std::vector<double> sums(static_cast<std::size_t>(valueCount));
    for (const std::vector<int32_t>& region : members) {
        double sum = 0.0, largest = 0.0;
        int32_t chosen = 0;
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const int32_t i : region) {
            LocationRecord& r = table.records[static_cast<std::size_t>(i)];
            sum += r.total;
            for (int32_t k = 0; k < valueCount; ++k) sums[static_cast<std::size_t>(k)] += r.values[k];
            if (r.total > largest) {
                largest = r.total;
                chosen = i;
            }
            r.total = 0.0;
        }
        if (chosen > 0) {
            LocationRecord& r = table.records[static_cast<std::size_t>(chosen)];
            r.total = sum;
            std::copy(sums.begin(), sums.end(), r.values);
            ++merged;
        }
    }

    // Compaction, then the order by total that the diagrams rely on.
    auto begin = table.records.begin() + 1;
    auto end = std::remove_if(begin, begin + n, [](const LocationRecord& r) { return !(r.total > 0.0); });
    const auto kept = static_cast<int32_t>(end - begin);
    table.records.erase(end, table.records.end());
    std::stable_sort(table.records.begin() + 1, table.records.end(),
                     [](const LocationRecord& a, const LocationRecord& b) {
                         if (a.total != b.total) return a.total > b.total;
                         return a.lineNumber > b.lineNumber;
                     });
    table.header().y = static_cast<float>(kept);
    RecomputeHeader(table);
    return merged;
}

ErrorCode BuildRegionalisation(const DiagramRequest& request) {
    LocationTable& table = request.table;
    PageMapping mapping;
    if (ErrorCode err = ComputePageMapping(request.parameters, mapping)) return err;
    const int32_t n = table.LocationCount();

    // Everything the host gives is read before the table changes.
    PositionAreas regions;
    if (ErrorCode err = ReadRegions(regions)) return err;

    std::vector<FloatPoint> points(static_cast<std::size_t>(n) + 1, FloatPoint{0.0f, 0.0f});
    for (int32_t i = 1; i <= n; ++i) points[static_cast<std::size_t>(i)] = mapping.Map(table.records[static_cast<std::size_t>(i)]);
    std::vector<std::vector<int32_t>> members =
        FindAreaMembers(regions.rings, regions.areaOf, static_cast<int32_t>(regions.paths.size()),
                        std::span<const FloatPoint>(points).subspan(1));
    for (std::vector<int32_t>& region : members)
        for (int32_t& i : region) ++i;  // table positions

    std::vector<int32_t> regionHits(static_cast<std::size_t>(n) + 1, 0);
    int32_t hits = 0;
    for (const std::vector<int32_t>& region : members) {
        hits += static_cast<int32_t>(region.size());
        for (const int32_t i : region) ++regionHits[static_cast<std::size_t>(i)];
    }
    int32_t shared = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t count = regionHits[static_cast<std::size_t>(i)];
        table.records[static_cast<std::size_t>(i)].regionHits = static_cast<int16_t>(std::min(count, 32767));
        if (count > 1) ++shared;
    }

    if (shared > 0) {
        ShowDiagramNotice(request.plugin, kOverlappingRegionsNoticeId);
        MessageLogEntry entry("VRO:Fehler b. Regionalisieren", kDiagramMessageLogBufferSize);
        entry.AddLine("Regionalisierungsflaechen ueberschneiden sich.");
        entry.AddLine("%d Orte mehrfach regionalisiert!", shared);
        entry.SetLineCount("2");
        AppendMessageLogEntry(entry);
        return kNoErr;
    }

    const int32_t merged = MergeRegions(table, members);
    MessageLogEntry entry("VRO: Regionalisieren", kDiagramMessageLogBufferSize);
    entry.AddLine("%d Diagramme wurden zu", hits);
    entry.AddLine("%d Diagramme zusammengefasst", merged);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace quenlor
