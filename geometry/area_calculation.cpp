#include <geometry/area_calculation.hpp>

#include <geometry/geometry.hpp>
#include <geometry/spatial_index.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_map>

namespace {

// The root of i's set, halving the path on the way.
std::size_t FindRoot(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

double AreaOfCount(int64_t count, const AreaRaster& raster, double squareScale) {
    return static_cast<double>(count) / (raster.density * raster.density * squareScale);
}

// The members of a compound grouped by boxes that touch or overlap, each
// group counted on one raster; the groups in the order of their first member.
std::vector<AreaCluster> ClusterMembers(const SelectedAreas& selected, const MeasuredAreas& measured,
                                        std::span<const std::size_t> group, const AreaPrecision& precision) {
    std::vector<IndexBox> boxes;
    boxes.reserve(group.size());
    for (const std::size_t m : group) {
        const AreaMeasurement& o = measured.outlines[m];
        boxes.push_back({o.minX, o.minY, o.maxX, o.maxY});
    }
    std::vector<std::size_t> parent(group.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const BoxOverlapIndex index(boxes);
    std::vector<int32_t> later;
    for (std::size_t i = 0; i < group.size(); ++i) {
        later.clear();
        index.LaterOverlapping(static_cast<int32_t>(i), later);
        for (const int32_t j : later) {
            const std::size_t a = FindRoot(parent, i), b = FindRoot(parent, static_cast<std::size_t>(j));
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }

    std::vector<AreaCluster> clusters;
    std::vector<std::size_t> clusterOfRoot(group.size(), group.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
        const std::size_t root = FindRoot(parent, i);
        if (clusterOfRoot[root] == group.size()) {
            clusterOfRoot[root] = clusters.size();
            clusters.emplace_back();
        }
        clusters[clusterOfRoot[root]].members.push_back(group[i]);
    }
    std::vector<std::span<const PathSegment>> rings;
    for (AreaCluster& cluster : clusters) {
        if (cluster.members.size() == 1) {
            const AreaMeasurement& alone = measured.outlines[cluster.members.front()];
            cluster.raster = alone.raster;
            cluster.count = alone.count;
            continue;
        }
        const AreaMeasurement& first = measured.outlines[cluster.members.front()];
        float minX = first.minX, minY = first.minY, maxX = first.maxX, maxY = first.maxY;
        bool curved = false;
        rings.clear();
        for (const std::size_t m : cluster.members) {
            const AreaMeasurement& o = measured.outlines[m];
            minX = std::min(minX, o.minX);
            minY = std::min(minY, o.minY);
            maxX = std::max(maxX, o.maxX);
            maxY = std::max(maxY, o.maxY);
            curved = curved || o.curved;
            cluster.rings.push_back(o.curved ? AreaRingOfOutline(selected.Outline(m), true, 0.0)
                                             : std::vector<PathSegment>{});
        }
        for (std::size_t k = 0; k < cluster.members.size(); ++k) rings.push_back(cluster.Ring(measured, k));
        cluster.raster = AreaRasterOfBox(minX, minY, maxX, maxY, curved, precision);
        cluster.count = CountOddInsideSamples(rings, cluster.raster);
    }
    return clusters;
}

}  // namespace

void FormatAreaLabel(double area, double oneDecimalFrom, char* text, std::size_t size) {
    if (area > 1000.0)
        std::snprintf(text, size, "%8.0f", std::trunc(area));  // the digits of "%8d" of the truncated area
    else if (area >= oneDecimalFrom)
        std::snprintf(text, size, "%8.1f", area);
    else
        std::snprintf(text, size, "%8.2f", area);
}

MeasuredAreas MeasureSelectedAreas(const SelectedAreas& selected, const AreaPrecision& precision) {
    MeasuredAreas measured;
    const std::size_t records = selected.outlines.size();
    measured.outlines.resize(records);
    measured.rings.resize(records);
    for (std::size_t r = 0; r < records; ++r)
        measured.outlines[r] = MeasureAreaOutline(selected.Outline(r), precision, &measured.rings[r]);
    return measured;
}

std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, const MeasuredAreas& measured,
                                            const AreaPrecision& precision, double squareScale) {
    const std::vector<AreaOutline>& records = selected.outlines;
    std::unordered_map<const void*, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (records[r].compound) members[records[r].compound].push_back(r);
    const auto ownArea = [&](std::size_t r) {
        return AreaOfCount(measured.outlines[r].count, measured.outlines[r].raster, squareScale);
    };

    std::vector<AreaLabel> labels;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!records[r].compound) {
            AreaLabel label;
            label.record = r;
            label.area = ownArea(r);
            label.members = {r};
            label.clusters.push_back({{r}, measured.outlines[r].raster, measured.outlines[r].count, {}});
            labels.push_back(std::move(label));
            continue;
        }
        const std::vector<std::size_t>& group = members.at(records[r].compound);
        if (group.front() != r) continue;  // labelled with its first member
        AreaLabel label;
        label.compound = true;
        label.record = group.front();
        for (const std::size_t m : group)
            if (ownArea(m) > ownArea(label.record)) label.record = m;
        label.members = group;
        label.clusters = ClusterMembers(selected, measured, group, precision);
        // The cluster of the largest member first, then the others in order.
        const auto holdsRecord = [&](const AreaCluster& c) {
            return std::find(c.members.begin(), c.members.end(), label.record) != c.members.end();
        };
        for (const AreaCluster& c : label.clusters)
            if (holdsRecord(c)) label.area = AreaOfCount(c.count, c.raster, squareScale);
        for (const AreaCluster& c : label.clusters)
            if (!holdsRecord(c)) label.area += AreaOfCount(c.count, c.raster, squareScale);
        labels.push_back(std::move(label));
    }
    return labels;
}

std::span<const PathSegment> AreaCluster::Ring(const MeasuredAreas& measured, std::size_t k) const {
    if (k < rings.size() && !rings[k].empty()) return rings[k];
    return measured.rings[members[k]];
}

bool InsideAreaLabel(const MeasuredAreas& measured, const AreaLabel& label, float x, float y) {
    bool odd = false;
    for (const AreaCluster& cluster : label.clusters)
        for (std::size_t k = 0; k < cluster.members.size(); ++k)
            if (PointInRingByAngleSum(cluster.Ring(measured, k), x, y) == 1) odd = !odd;
    return odd;
}
