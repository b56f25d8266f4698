#include <geometry/area_calculation.hpp>

#include <geometry/geometry.hpp>
#include <geometry/ring_index.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {

double OnOutlineTolerance(double x, double y) {
    return kOnOutlineAbsolute + kOnOutlinePerCoordinate * std::max(std::fabs(x), std::fabs(y));
}

// What an outline (anchors, the first repeated at the end) says of a point:
// whether it lies within the tolerance of an edge, and else whether the
// outline winds around it. Off the outline by more than the tolerance, the
// winding number decides as PointInRingByAngleSum does: the angle sum is 2 pi
// times it, up to rounding far below the sum's threshold (ring_index.hpp).
struct OutlineProbe {
    bool onOutline = false;
    bool inside = false;
};

OutlineProbe Probe(std::span<const PathSegment> outline, double x, double y) {
    const double tolerance = OnOutlineTolerance(x, y);
    const double reach = tolerance * tolerance;
    int32_t winding = 0;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const double ax = outline[i].anchor.x - x, ay = outline[i].anchor.y - y;
        const double bx = outline[i + 1].anchor.x - x, by = outline[i + 1].anchor.y - y;
        const double dx = bx - ax, dy = by - ay;
        const double length = dx * dx + dy * dy;
        const double t = length > 0.0 ? std::clamp(-(ax * dx + ay * dy) / length, 0.0, 1.0) : 0.0;
        const double ex = ax + t * dx, ey = ay + t * dy;
        if (ex * ex + ey * ey <= reach) return {true, false};
        const double cross = ax * by - ay * bx;
        if (ay <= 0.0) {
            if (by > 0.0 && cross > 0.0) ++winding;
        } else if (by <= 0.0 && cross < 0.0) {
            --winding;
        }
    }
    return {false, winding != 0};
}

IndexBox GrownAnchorBox(std::span<const PathSegment> outline) {
    double minX = outline.front().anchor.x, minY = outline.front().anchor.y, maxX = minX, maxY = minY;
    for (const PathSegment& s : outline) {
        minX = std::min<double>(minX, s.anchor.x);
        minY = std::min<double>(minY, s.anchor.y);
        maxX = std::max<double>(maxX, s.anchor.x);
        maxY = std::max<double>(maxY, s.anchor.y);
    }
    // Every point within its own tolerance of the outline lies inside: that
    // tolerance grows with the point's coordinates, which stay below the
    // box's largest plus the tolerance.
    const double largest = std::max({std::fabs(minX), std::fabs(minY), std::fabs(maxX), std::fabs(maxY)});
    const double grow = 2.0 * OnOutlineTolerance(largest, largest);
    return {std::nextafter(static_cast<float>(minX - grow), -INFINITY),
            std::nextafter(static_cast<float>(minY - grow), -INFINITY),
            std::nextafter(static_cast<float>(maxX + grow), INFINITY),
            std::nextafter(static_cast<float>(maxY + grow), INFINITY)};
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

bool MemberInsideMember(std::span<const PathSegment> a, std::span<const PathSegment> b) {
    for (std::size_t k = 0; k + 1 < a.size(); ++k) {  // the anchors, not the closing point
        const OutlineProbe probe = Probe(b, a[k].anchor.x, a[k].anchor.y);
        if (!probe.onOutline) return probe.inside;
    }
    return false;
}

std::vector<bool> CompoundHoles(const SelectedAreas& selected, std::span<const std::size_t> members) {
    std::vector<IndexBox> boxes;
    boxes.reserve(members.size());
    for (std::size_t m : members) boxes.push_back(GrownAnchorBox(selected.Outline(m)));
    const BoxContainmentIndex index(boxes);
    std::vector<bool> holes(members.size(), false);
    std::vector<int32_t> near;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::span<const PathSegment> outline = selected.Outline(members[i]);
        const FloatPoint first = outline.front().anchor;
        index.Holding(first.x, first.y, near);
        bool odd = false;
        for (const int32_t j : near)
            if (static_cast<std::size_t>(j) != i &&
                MemberInsideMember(outline, selected.Outline(members[static_cast<std::size_t>(j)])))
                odd = !odd;
        holes[i] = odd;
    }
    return holes;
}

std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, std::span<const double> areas) {
    const std::vector<AreaOutline>& records = selected.outlines;
    std::unordered_map<const void*, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (records[r].compound) members[records[r].compound].push_back(r);

    std::vector<AreaLabel> labels;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!records[r].compound) {
            labels.push_back({r, areas[r], false, {r}, {}});
            continue;
        }
        const std::vector<std::size_t>& group = members.at(records[r].compound);
        if (group.front() != r) continue;  // labelled with its first member
        AreaLabel label;
        label.compound = true;
        label.record = group.front();
        for (std::size_t m : group)
            if (areas[m] > areas[label.record]) label.record = m;
        label.members = group;
        const std::vector<bool> holes = CompoundHoles(selected, group);
        // The largest member first, then the others in order.
        for (std::size_t k = 0; k < group.size(); ++k)
            if (group[k] == label.record) label.area = holes[k] ? -areas[group[k]] : areas[group[k]];
        for (std::size_t k = 0; k < group.size(); ++k) {
            if (holes[k]) label.holes.push_back(group[k]);
            if (group[k] == label.record) continue;
            label.area += holes[k] ? -areas[group[k]] : areas[group[k]];
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

bool InsideAreaLabel(const SelectedAreas& selected, const AreaLabel& label, float x, float y) {
    bool odd = false;
    for (std::size_t m : label.members)
        if (PointInRingByAngleSum(selected.Outline(m), x, y) == 1) odd = !odd;
    return odd;
}
