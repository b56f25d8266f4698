#include "nivrel.hpp"

#include <artkit/path_io.hpp>
#include <artkit/selection.hpp>
#include <geometry/corner.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstring>
#include <new>

namespace nivrel {
namespace {

bool SameSegment(const PathSegment& a, const PathSegment& b) {
    return std::memcmp(&a.in, &b.in, sizeof a.in) == 0 && std::memcmp(&a.anchor, &b.anchor, sizeof a.anchor) == 0 &&
           std::memcmp(&a.out, &b.out, sizeof a.out) == 0;
}

}  // namespace

int32_t LastNodeNear(const AreaNodeLocator& locator, double x, double y) {
    int32_t last = -1;
    for (int32_t i = locator.FirstNear(x, y); i >= 0; i = locator.FirstNear(x, y, i)) last = i;
    return last;
}

std::vector<AreaNode> RestoreAreaNodes(std::vector<AreaOutline>& outlines) {
    std::vector<AreaPath> paths;
    paths.reserve(outlines.size());
    for (const AreaOutline& o : outlines) {
        AreaPath p;
        p.vertices.reserve(o.segments.size());
        for (const PathSegment& s : o.segments) p.vertices.push_back(AreaVertex{s.in, s.anchor, s.out, -1});
        paths.push_back(std::move(p));
    }
    std::vector<AreaNode> nodes;
    FindAreaNodes(paths, nodes);

    const AreaNodeLocator locator(nodes);
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        AreaOutline& o = outlines[k];
        if (!o.closed) continue;
        const std::vector<AreaVertex>& vs = paths[k].vertices;
        for (std::size_t v = 0; v < vs.size(); ++v) {
            PathSegment s = o.segments[v];
            s.in = vs[v].in;
            s.anchor = vs[v].anchor;
            s.out = vs[v].out;
            // A vertex of a shared point goes with its point (onto its node,
            // when it has one); any other vertex onto the last node near it.
            const int32_t node = vs[v].shared ? vs[v].node : LastNodeNear(locator, s.anchor.x, s.anchor.y);
            if (node >= 0) s.in = s.anchor = s.out = nodes[static_cast<std::size_t>(node)].position;
            if (!SameSegment(s, o.segments[v])) s.corner = SegmentCornerFlag(s);
            o.segments[v] = s;
        }
    }
    return nodes;
}

ErrorCode RestoreSelection(RunCounts* counts) {
    if (sArt == nullptr || sArtSet == nullptr || sPath == nullptr || sUser == nullptr) return kSuiteNotFound;
    artkit::ArtSetGuard objects;
    int32_t objectCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPathsGroupsCompounds, &objectCount, &segmentTotal))
        return err;

    RunCounts result;
    try {
        std::vector<ArtHandle> arts;
        std::vector<AreaOutline> outlines;
        int64_t done = 0;
        for (int32_t i = 0; i < objectCount; ++i) {
            ArtHandle art = nullptr;
            if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
            if (type == kPathArt) {
                AreaOutline outline;
                if (ErrorCode err = artkit::ReadPathSegments(art, outline.segments, outline.closed)) return err;
                done += static_cast<int64_t>(outline.segments.size());
                outlines.push_back(std::move(outline));
                arts.push_back(art);
            }
            sUser->UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done, segmentTotal)), segmentTotal);
            if (sUser->Cancel() != 0) return kCancelled;
        }
        result.paths = static_cast<int64_t>(outlines.size());
        result.nodes = static_cast<int64_t>(RestoreAreaNodes(outlines).size());

        for (std::size_t k = 0; k < outlines.size(); ++k)
            if (outlines[k].closed)
                if (ErrorCode err = artkit::WritePathSegments(arts[k], outlines[k].segments, true)) return err;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    MessageLogEntry entry(kLogTitle);
    entry.AddLine("Anzahl betroffener Flaechen: %lld", static_cast<long long>(result.paths));
    entry.AddLine("Anzahl wiederhergestellter Knoten: %lld", static_cast<long long>(result.nodes));
    AppendMessageLogEntry(entry);
    if (counts != nullptr) *counts = result;
    return kNoErr;
}

namespace {

ErrorCode RunFilter(FilterMessage*) { return RestoreSelection(); }

constexpr shell::ModuleDescription kModule{
    .pluginName = "Nivrel",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Nivrel Filter",
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace nivrel

SHELL_MODULE(nivrel::kModule);
