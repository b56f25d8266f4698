#include <geometry/area_calculation.hpp>

#include <geometry/geometry.hpp>

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {

bool InsideOutline(const SelectedAreas& selected, std::size_t record, float x, float y) {
    return PointInRingByAngleSum(selected.Outline(record), x, y) == 1;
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

std::vector<AreaLabel> CombineAreaCompounds(const SelectedAreas& selected, std::span<const double> areas) {
    const std::vector<AreaOutline>& records = selected.outlines;
    std::unordered_map<const void*, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (records[r].compound) members[records[r].compound].push_back(r);

    std::vector<AreaLabel> labels;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!records[r].compound) {
            labels.push_back({r, areas[r], false, {}, {}});
            continue;
        }
        const std::vector<std::size_t>& group = members.at(records[r].compound);
        if (group.front() != r) continue;  // labelled with its first member
        AreaLabel label;
        label.compound = true;
        label.record = group.front();
        for (std::size_t m : group)
            if (areas[m] > areas[label.record]) label.record = m;
        const std::span<const PathSegment> outline = selected.Outline(label.record);
        label.area = areas[label.record];
        for (std::size_t m : group) {
            if (m == label.record) continue;
            const FloatPoint first = selected.points[records[m].firstPoint].anchor;
            if (PointInRingByAngleSum(outline, first.x, first.y) == 1) {
                label.area -= areas[m];
                label.subtracted.push_back(m);
            } else {
                label.area += areas[m];
                label.added.push_back(m);
            }
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

bool InsideAreaLabel(const SelectedAreas& selected, const AreaLabel& label, float x, float y) {
    if (InsideOutline(selected, label.record, x, y)) {
        bool inHole = false;
        for (std::size_t m : label.subtracted)
            if (InsideOutline(selected, m, x, y)) {
                inHole = true;
                break;
            }
        if (!inHole) return true;
    }
    for (std::size_t m : label.added)
        if (InsideOutline(selected, m, x, y)) return true;
    return false;
}
