// Area calculation with a table column: the selected closed paths are
// measured like the area calculation filter measures them, in the precision
// of the type's sub-dialog, converted to square units of the data's
// coordinates, and labelled in the layer "calculated areas"; the table gains
// one value column in which every location inside a measured area gets that
// area.
#include "diagram_builders.hpp"
#include "diagram_dialog.hpp"

#include <artkit/area_calculation.hpp>
#include <geometry/corner.hpp>
#include <geometry/ring_index.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quenlor {

namespace {

constexpr const char* kEntryTitle =
    "VRO: Fl\xE4"
    "chenberechng.";

// A table whose rows are full gets no column: the run stops before it
// changes anything.
void RefuseFullTable(PluginRef plugin) {
    ShowRunErrorDialog(plugin, "Tabelle voll");
    MessageLogEntry entry(kEntryTitle, kDiagramMessageLogBufferSize);
    entry.AddLine("Tabelle voll: %d Werte je Ort, keine Spalte angefuegt!", kValueSlots);
    entry.SetLineCount("1");
    AppendMessageLogEntry(entry);
}

// The box of a ring's points.
struct Box {
    float minX, minY, maxX, maxY;
};

Box RingBox(std::span<const PathSegment> outline) {
    Box box{outline.front().anchor.x, outline.front().anchor.y, outline.front().anchor.x, outline.front().anchor.y};
    for (const PathSegment& s : outline) {
        box.minX = std::min(box.minX, s.anchor.x);
        box.minY = std::min(box.minY, s.anchor.y);
        box.maxX = std::max(box.maxX, s.anchor.x);
        box.maxY = std::max(box.maxY, s.anchor.y);
    }
    return box;
}

// A path of the points inside on top of container, each a corner with its
// handles on the anchor. More points than a path holds are refused.
ErrorCode AddPath(ArtHandle container, std::span<const PathSegment> points, bool closed) {
    if (points.size() > static_cast<std::size_t>(kMaxPathSegments)) return kBadParameter;
    std::vector<PathSegment> segments(points.begin(), points.end());
    for (PathSegment& s : segments) s.corner = SegmentCornerFlag(s);
    ArtHandle path = nullptr;
    if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnTop, container, &path)) return err;
    const auto count = static_cast<int16_t>(segments.size());
    if (ErrorCode err = sPath->SetPathSegmentCount(path, count)) return err;
    if (ErrorCode err = sPath->SetPathSegments(path, 0, count, segments.data())) return err;
    return closed ? sPath->SetPathClosed(path, 1) : kNoErr;
}

// Up to this many locations in an area's box are tested against its rings
// edge by edge; more make preparing the rings worth it.
constexpr std::size_t kFewCandidates = 8;

// A member's ring as InsideAreaLabel tests it: PointInRingByAngleSum over
// the ring its area was measured on.
class MemberRing {
public:
    MemberRing(std::span<const PathSegment> ring, bool prepare) : ring_(ring) {
        if (prepare) prepared_ = std::make_unique<PreparedRing>(ring, AngleSumRule::kVertexInside);
    }
    bool Contains(FloatPoint p) const {
        return (prepared_ ? prepared_->Contains(p.x, p.y)
                          : RingContainsOnce(ring_, AngleSumRule::kVertexInside, p.x, p.y)) == 1;
    }

private:
    std::span<const PathSegment> ring_;
    std::unique_ptr<PreparedRing> prepared_;
};

}  // namespace

AreaPrecision AreaColumnPrecision(int16_t areaPrecision) {
    constexpr double k = kPointsPerMillimetre;
    if (areaPrecision < 2) return {56.69291496276856, 14173.22874069214, 14173.22874069214, 0.2, k, 20.0};
    if (areaPrecision == 2) return {283.46457481384283, 28346.45748138428, 28346.45748138428, 0.1, k, 20.0};
    return {708.661437034607, 85039.37244415285, 85039.37244415285, 0.05, k, 20.0};
}

LocationAreas FindLocationAreas(const MeasuredAreas& measured, std::span<const AreaLabel> labels,
                                std::span<const FloatPoint> points) {
    LocationAreas found;
    found.areaOfLocation.assign(points.size(), -1);
    found.lastLocationOfArea.assign(labels.size(), -1);

    // The locations by x (table order among equal x), so that each member
    // ring visits only the locations in its box: outside the box of a closed
    // ring the angle sum is 0. A location lies in an area where it lies
    // inside an odd number of the area's members.
    std::vector<int32_t> byX(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) byX[i] = static_cast<int32_t>(i);
    std::stable_sort(byX.begin(), byX.end(), [&](int32_t a, int32_t b) {
        return points[static_cast<std::size_t>(a)].x < points[static_cast<std::size_t>(b)].x;
    });
    std::vector<float> xs(points.size());
    for (std::size_t k = 0; k < byX.size(); ++k) xs[k] = points[static_cast<std::size_t>(byX[k])].x;

    // Per location: bit 0 the parity of the current area's members holding
    // it, bit 1 that it is among the touched ones.
    std::vector<uint8_t> parity(points.size(), 0);
    std::vector<int32_t> candidates, touched;
    for (std::size_t l = 0; l < labels.size(); ++l) {
        touched.clear();
        std::vector<std::span<const PathSegment>> memberRings;
        for (const AreaCluster& cluster : labels[l].clusters)
            for (std::size_t member = 0; member < cluster.members.size(); ++member)
                memberRings.push_back(cluster.Ring(measured, member));
        for (const std::span<const PathSegment> outline : memberRings) {
            if (outline.empty()) continue;
            const Box box = RingBox(outline);
            candidates.clear();
            const auto from = std::lower_bound(xs.begin(), xs.end(), box.minX) - xs.begin();
            const auto to = std::upper_bound(xs.begin(), xs.end(), box.maxX) - xs.begin();
            for (auto k = from; k < to; ++k) {
                const int32_t i = byX[static_cast<std::size_t>(k)];
                const float y = points[static_cast<std::size_t>(i)].y;
                if (y >= box.minY && y <= box.maxY) candidates.push_back(i);
            }
            if (candidates.empty()) continue;
            // Prepared for many points, tested edge by edge for a few.
            const MemberRing ring(outline, candidates.size() > kFewCandidates);
            for (const int32_t i : candidates) {
                if (!ring.Contains(points[static_cast<std::size_t>(i)])) continue;
                uint8_t& state = parity[static_cast<std::size_t>(i)];
                if ((state & 2) == 0) touched.push_back(i);
                state = static_cast<uint8_t>((state ^ 1) | 2);
            }
        }
        std::sort(touched.begin(), touched.end());
        for (const int32_t i : touched) {
            uint8_t& state = parity[static_cast<std::size_t>(i)];
            if ((state & 1) != 0) {
                found.areaOfLocation[static_cast<std::size_t>(i)] = static_cast<int32_t>(l);
                found.lastLocationOfArea[l] = i;
            }
            state = 0;
        }
    }
    return found;
}

ErrorCode BuildAreaTableColumn(const DiagramRequest& request) {
    LocationTable& table = request.table;
    const DiagramParameters& parameters = request.parameters;
    if (table.ValueCount() >= kValueSlots) {
        RefuseFullTable(request.plugin);
        return kNoErr;
    }

    // The new column, before anything else: it stays also when the run ends early.
    const int32_t column = table.ValueCount();
    table.header().x += 1.0f;
    const int32_t n = table.LocationCount();
    for (int32_t i = 1; i <= n; ++i) table.records[static_cast<std::size_t>(i)].values[column] = 0.0;

    PageMapping mapping;
    if (ErrorCode err = ComputePageMapping(parameters, mapping)) return err;
    const AreaPrecision precision = AreaColumnPrecision(parameters.areaPrecision);
    const double squareScale = mapping.scale * mapping.scale;
    const bool extraPaths = parameters.areaExtraPaths != 0;

    ArtHandle container = nullptr;
    if (ErrorCode err = artkit::PrepareCalculatedAreasLayer(&container)) return err;
    SelectedAreas selected;
    if (ErrorCode err = artkit::CollectSelectedAreas(selected)) return err;

    const MeasuredAreas measured = MeasureSelectedAreas(selected, precision);
    const std::vector<AreaLabel> labels = CombineAreaCompounds(selected, measured, precision, squareScale);

    std::vector<FloatPoint> points(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i)
        points[static_cast<std::size_t>(i - 1)] = mapping.Map(table.records[static_cast<std::size_t>(i)]);
    const LocationAreas found = FindLocationAreas(measured, labels, points);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t l = found.areaOfLocation[static_cast<std::size_t>(i - 1)];
        if (l >= 0) table.records[static_cast<std::size_t>(i)].values[column] = labels[static_cast<std::size_t>(l)].area;
    }

    int32_t compounds = 0;
    for (std::size_t l = 0; l < labels.size(); ++l) {
        const int32_t last = found.lastLocationOfArea[l];
        const FloatPoint at =
            last >= 0 ? points[static_cast<std::size_t>(last)] : measured.outlines[labels[l].record].label;
        char text[kAreaLabelTextSize];
        FormatAreaLabel(labels[l].area, precision.oneDecimalFrom, text, sizeof text);
        if (ErrorCode err = artkit::WriteAreaLabel(container, at, text)) return err;
        if (labels[l].compound) ++compounds;
    }

    if (extraPaths) {
        // Each record's ring as counted when curved; the samples counted,
        // after the first record of the members counted together.
        const std::size_t records = selected.outlines.size();
        std::vector<const AreaCluster*> clusterAt(records, nullptr), clusterOf(records, nullptr);
        std::vector<std::size_t> placeIn(records, 0);
        for (const AreaLabel& label : labels)
            for (const AreaCluster& cluster : label.clusters) {
                clusterAt[cluster.members.front()] = &cluster;
                for (std::size_t k = 0; k < cluster.members.size(); ++k) {
                    clusterOf[cluster.members[k]] = &cluster;
                    placeIn[cluster.members[k]] = k;
                }
            }
        std::vector<std::span<const PathSegment>> clusterRings;
        for (std::size_t r = 0; r < records; ++r) {
            if (measured.outlines[r].curved && clusterOf[r])
                if (ErrorCode err = AddPath(container, clusterOf[r]->Ring(measured, placeIn[r]), true)) return err;
            const AreaCluster* cluster = clusterAt[r];
            if (!cluster) continue;
            clusterRings.clear();
            for (std::size_t k = 0; k < cluster->members.size(); ++k) clusterRings.push_back(cluster->Ring(measured, k));
            for (const FloatPoint& sample : OddInsideSamples(clusterRings, cluster->raster)) {
                const PathSegment point{sample, sample, sample, 1};
                if (ErrorCode err = AddPath(container, std::span(&point, 1), false)) return err;
            }
        }
    }

    MessageLogEntry entry(kEntryTitle, kDiagramMessageLogBufferSize);
    entry.AddLine(
        "Berechnete Fl\xE4"
        "chen: %d",
        static_cast<int32_t>(labels.size()));
    entry.AddLine("davon einfache Componds: %d", compounds);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
    return kNoErr;
}

}  // namespace quenlor
