#include "wendrik.hpp"

#include <geometry/geometry.hpp>
#include <geometry/layers.hpp>
#include <geometry/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/module.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <vector>

namespace wendrik {
namespace {

// Releases a text range on every way out.
struct TextRangeGuard {
    TextRangeHandle range = nullptr;
    ~TextRangeGuard() {
        if (range && sTextRange) sTextRange->Release(range);
    }
};

// One closed path met in the selection.
struct AreaRecord {
    ArtHandle compound = nullptr;  // the compound path it belongs to, or null
    std::size_t firstPoint = 0;    // its first anchor in the point list
    std::size_t pointCount = 0;    // segment count + 1 (the closing point)
    Measurement measured;
};

// One label: the record whose position it takes and the area it shows.
struct Label {
    std::size_t record;
    double area;
};

// The layer "calculated areas", inserted above all layers when missing, made
// current; the container of the labels is its root group as read back.
ErrorCode PrepareLabelLayer(ArtHandle* container) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = FindOrInsertLayer(kCalculatedAreasLayer, nullptr, kPlaceAboveAll, &layer)) return err;
    if (ErrorCode err = sLayer->SetCurrentLayer(layer)) return err;
    LayerHandle current = nullptr;
    if (ErrorCode err = sLayer->GetCurrentLayer(&current)) return err;
    return sArt->GetFirstArtOfLayer(current, container);
}

// The compound path that art is a member of, or null.
ErrorCode CompoundOf(ArtHandle art, ArtHandle* compound) {
    *compound = nullptr;
    ArtHandle parent = nullptr;
    if (ErrorCode err = sArt->GetArtParent(art, &parent)) return err;
    if (parent == nullptr) return kNoErr;
    int16_t type = 0;
    if (ErrorCode err = sArt->GetArtType(parent, &type)) return err;
    if (type == kCompoundPathArt) *compound = parent;
    return kNoErr;
}

// Walks the selection: counts the compound paths, and appends every closed
// path with at least one segment to the point list (its segments, then a
// copy of the first one) with a record.
ErrorCode CollectAreas(ArtSetHandle set, int32_t count, std::vector<PathSegment>& points,
                       std::vector<AreaRecord>& records, int32_t& compounds) {
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set, i, &art)) return err;
        int16_t type = 0;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type == kCompoundPathArt) {
            ++compounds;
            continue;
        }
        if (type != kPathArt) continue;
        AreaRecord record;
        if (ErrorCode err = CompoundOf(art, &record.compound)) return err;
        int16_t segments = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &segments)) return err;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (!closed || segments <= 0) continue;  // no outline, no area
        record.firstPoint = points.size();
        record.pointCount = static_cast<std::size_t>(segments) + 1;
        points.resize(points.size() + record.pointCount);
        if (ErrorCode err = sPath->GetPathSegments(art, 0, segments, &points[record.firstPoint])) return err;
        points.back() = points[record.firstPoint];
        records.push_back(record);
    }
    return kNoErr;
}

std::span<const PathSegment> OutlineOf(const std::vector<PathSegment>& points, const AreaRecord& record) {
    return std::span<const PathSegment>(points).subspan(record.firstPoint, record.pointCount);
}

// One label per standalone record and per compound path, in the order of
// the records (a compound at its first member). A compound's label sits at
// its largest member (the first of equal areas) and shows that member's
// area, less the members whose first anchor lies inside its outline (its
// anchors and closing point), plus the others.
std::vector<Label> CombineCompounds(const std::vector<PathSegment>& points, const std::vector<AreaRecord>& records) {
    std::unordered_map<ArtHandle, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (records[r].compound) members[records[r].compound].push_back(r);

    std::vector<Label> labels;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const AreaRecord& record = records[r];
        if (!record.compound) {
            labels.push_back({r, record.measured.area});
            continue;
        }
        const std::vector<std::size_t>& group = members.at(record.compound);
        if (group.front() != r) continue;  // labelled with its first member
        std::size_t largest = group.front();
        for (std::size_t m : group)
            if (records[m].measured.area > records[largest].measured.area) largest = m;
        const std::span<const PathSegment> outline = OutlineOf(points, records[largest]);
        double area = records[largest].measured.area;
        for (std::size_t m : group) {
            if (m == largest) continue;
            const FloatPoint first = points[records[m].firstPoint].anchor;
            if (PointInRingByAngleSum(outline, first.x, first.y) == 1)
                area -= records[m].measured.area;
            else
                area += records[m].measured.area;
        }
        labels.push_back({largest, area});
    }
    return labels;
}

ErrorCode WriteLabel(ArtHandle container, FloatPoint position, double area) {
    ArtHandle frame = nullptr;
    if (ErrorCode err = sTextFrame->NewPointText(kPlaceInsideOnTop, container, kHorizontalText, position, &frame))
        return err;
    TextRangeGuard range;
    if (ErrorCode err = sTextFrame->GetTextRange(frame, &range.range)) return err;
    char text[kLabelTextSize];
    FormatAreaLabel(area, text, sizeof text);
    return sTextRange->InsertAfter(range.range, text);
}

}  // namespace

void FormatAreaLabel(double area, char* text, std::size_t size) {
    if (area > 1000.0)
        std::snprintf(text, size, "%8.0f", std::trunc(area));  // the digits of "%8d" of the truncated area
    else if (area >= 50.0)
        std::snprintf(text, size, "%8.1f", area);
    else
        std::snprintf(text, size, "%8.2f", area);
}

ErrorCode CalculateAreas(RunSummary* summary) {
    RunSummary done;
    if (summary) *summary = done;

    ArtHandle container = nullptr;
    if (ErrorCode err = PrepareLabelLayer(&container)) return err;

    MemHandle matches = nullptr;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = CollectSelectedPaths(&matches, &matchCount, &segmentTotal, 0)) return err;
    if (matches) sMdMemory->DisposeHandle(matches);  // only the segment total is used

    ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = CollectSelectedArtByKind(&selected.set, kArtKindPathsGroupsCompounds, &count, 0)) return err;

    std::vector<PathSegment> points;
    points.reserve(static_cast<std::size_t>(std::max(segmentTotal, 0)) + static_cast<std::size_t>(count) + 1);
    std::vector<AreaRecord> records;
    if (ErrorCode err = CollectAreas(selected.set, count, points, records, done.compoundCount)) return err;
    done.areaCount = static_cast<int32_t>(records.size());

    for (AreaRecord& record : records) record.measured = MeasureOutline(OutlineOf(points, record));

    for (const Label& label : CombineCompounds(points, records)) {
        if (ErrorCode err = WriteLabel(container, records[label.record].measured.label, label.area)) {
            if (summary) *summary = done;
            return err;
        }
        ++done.labelCount;
    }

    MessageLogEntry entry("Area Calculation");
    entry.AddLine("Anzahl berechneter Flaechen: %d", done.areaCount);
    entry.AddLine(
        "davon zusammengesetzte Fl\xE4"
        "chen: %d",
        done.compoundCount);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
    if (summary) *summary = done;
    return kNoErr;
}

namespace {

ErrorCode RunFilter(FilterMessage*) {
    return CalculateAreas();
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Wendrik",
    .suiteTable = shell::kWendrikSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Wendrik Filter",
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace wendrik

SHELL_MODULE(wendrik::kModule);
