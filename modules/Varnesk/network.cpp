// Reading records, joining path ends, walking chains and smoothing their
// widths: everything of the run that needs no host call but the allocator.
#include "varnesk.hpp"

#include <geometry/float_rounding.hpp>
#include <geometry/spatial_index.hpp>
#include <algorithm>
#include <cmath>

namespace varnesk {
namespace {

// Box start values: a coordinate replaces the minimum only when strictly
// smaller, the maximum only when strictly larger.
constexpr float kBoxStart = 999999999999999.0f;

// ---- the grid of path ends ----------------------------------------------------------------

// Cells twice the join tolerance wide: ends that meet lie in the same or in
// neighbouring cells, also after rounding of the division.
constexpr double kCellSize = 2 * kJoinTolerance;
// Cell numbers are clamped here; ends beyond share the border cells, which
// keeps them candidates of each other.
constexpr double kCellLimit = 1 << 30;

int32_t CellOf(float coordinate) {
    const double c = std::floor(coordinate / kCellSize);
    return static_cast<int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

uint64_t CellKey(int32_t cx, int32_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

bool Finite(FloatPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct GridEntry {
    uint64_t key;
    int32_t anchor;
};

// The two ends of path i: its first anchor and its last.
int32_t FirstEnd(const WidthPath& p) { return p.firstAnchor; }
int32_t LastEnd(const WidthPath& p) { return p.firstAnchor + p.anchorCount - 1; }

ErrorCode AddMember(WidthNetwork& n, int32_t junction, int32_t path, int32_t anchor) {
    if (ErrorCode err = n.members.PushBack(JunctionMember{path, n.paths[path].firstAnchor, anchor})) return err;
    ++n.junctions[junction].memberCount;
    n.anchors[anchor].junction = junction;
    return kNoErr;
}

}  // namespace

bool EndsMeet(FloatPoint a, FloatPoint b) {
    return std::fabs(static_cast<double>(a.x) - b.x) < kJoinTolerance &&
           std::fabs(static_cast<double>(a.y) - b.y) < kJoinTolerance;
}

bool BoxesMayMeet(const WidthPath& a, const WidthPath& b) {
    return BoxesTouchWithin(IndexBox{a.minX, a.minY, a.maxX, a.maxY}, IndexBox{b.minX, b.minY, b.maxX, b.maxY},
                            kJoinTolerance);
}

ErrorCode AppendPath(WidthNetwork& network, std::span<const PathSegment> segments, float width, LayerHandle layer,
                     ArtHandle art) {
    if (segments.size() < 2) return kNoErr;
    if (segments.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) - network.anchors.size())
        return kOutOfMemory;
    const auto pathIndex = static_cast<int32_t>(network.paths.size());
    WidthPath path{kPathRead, static_cast<int32_t>(segments.size()), static_cast<int32_t>(network.anchors.size()),
                   layer, 0.0f, art, kBoxStart, kBoxStart, -kBoxStart, -kBoxStart};
    if (ErrorCode err = network.anchors.ReserveMore(segments.size())) return err;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const PathSegment& s = segments[k];
        if (k > 0) {
            const FloatPoint prev = segments[k - 1].anchor;
            const auto length = RoundToFloat(ComputeDistance(prev.x, prev.y, s.anchor.x, s.anchor.y));
            network.anchors[network.anchors.size() - 1].segmentLength = length;
            path.length += length;
        }
        if (s.anchor.x < path.minX) path.minX = s.anchor.x;
        if (s.anchor.y < path.minY) path.minY = s.anchor.y;
        if (s.anchor.x > path.maxX) path.maxX = s.anchor.x;
        if (s.anchor.y > path.maxY) path.maxY = s.anchor.y;
        if (ErrorCode err = network.anchors.PushBack(WidthAnchor{-1, pathIndex, 0.0f, width, s.in, s.anchor, s.out}))
            return err;
    }
    return network.paths.PushBack(path);
}

ErrorCode FindJunctions(WidthNetwork& n) {
    n.junctions.Clear();
    n.members.Clear();
    const auto pathCount = static_cast<int32_t>(n.paths.size());
    if (ErrorCode err = n.junctions.Reserve(2 * n.paths.size())) return err;
    if (ErrorCode err = n.members.Reserve(2 * n.paths.size())) return err;

    // Every end with finite coordinates, sorted by cell; ends with others
    // never meet anything.
    HostBlockArray<GridEntry> grid;
    if (ErrorCode err = grid.Reserve(2 * n.paths.size())) return err;
    for (int32_t i = 0; i < pathCount; ++i)
        for (int32_t end : {FirstEnd(n.paths[i]), LastEnd(n.paths[i])}) {
            const FloatPoint p = n.anchors[end].point;
            if (!Finite(p)) continue;
            if (ErrorCode err = grid.PushBack(GridEntry{CellKey(CellOf(p.x), CellOf(p.y)), end})) return err;
        }
    std::sort(grid.data(), grid.data() + grid.size(), [](const GridEntry& a, const GridEntry& b) {
        return a.key != b.key ? a.key < b.key : a.anchor < b.anchor;
    });
    auto cellBegin = [&](uint64_t key) {
        return std::lower_bound(grid.data(), grid.data() + grid.size(), key,
                                [](const GridEntry& e, uint64_t k) { return e.key < k; });
    };

    HostBlockArray<int32_t> candidates;
    for (int32_t i = 0; i < pathCount; ++i) {
        for (int32_t end : {FirstEnd(n.paths[i]), LastEnd(n.paths[i])}) {
            if (n.anchors[end].junction != -1) continue;
            const FloatPoint p = n.anchors[end].point;
            // The ends of later paths that meet this one, in anchor order:
            // by path, the first end before the last.
            candidates.Clear();
            if (Finite(p)) {
                const int32_t cx = CellOf(p.x);
                const int32_t cy = CellOf(p.y);
                for (int32_t dx = -1; dx <= 1; ++dx)
                    for (int32_t dy = -1; dy <= 1; ++dy) {
                        const int64_t x = int64_t{cx} + dx;
                        const int64_t y = int64_t{cy} + dy;
                        if (x < -kCellLimit || x > kCellLimit || y < -kCellLimit || y > kCellLimit) continue;
                        const uint64_t key = CellKey(static_cast<int32_t>(x), static_cast<int32_t>(y));
                        for (const GridEntry* e = cellBegin(key); e != grid.data() + grid.size() && e->key == key; ++e) {
                            const int32_t j = n.anchors[e->anchor].pathIndex;
                            if (j <= i || !BoxesMayMeet(n.paths[i], n.paths[j]) ||
                                !EndsMeet(p, n.anchors[e->anchor].point))
                                continue;
                            if (ErrorCode err = candidates.PushBack(e->anchor)) return err;
                        }
                    }
                std::sort(candidates.data(), candidates.data() + candidates.size());
            }
            const auto junction = static_cast<int32_t>(n.junctions.size());
            if (ErrorCode err = n.junctions.PushBack(WidthJunction{0, 0, static_cast<int32_t>(n.members.size())}))
                return err;
            if (ErrorCode err = AddMember(n, junction, i, end)) return err;
            for (int32_t other : candidates.span())
                if (ErrorCode err = AddMember(n, junction, n.anchors[other].pathIndex, other)) return err;
        }
    }

    for (WidthJunction& j : n.junctions.span()) {
        const LayerHandle first = n.paths[n.members[j.firstMember].path].layer;
        for (int32_t m = 1; m < j.memberCount; ++m)
            if (n.paths[n.members[j.firstMember + m].path].layer != first) ++j.layerChanges;
    }
    return kNoErr;
}

int32_t JunctionClass(const WidthNetwork& network, int32_t junction) {
    if (junction < 0 || static_cast<std::size_t>(junction) >= network.junctions.size()) return 1;
    const WidthJunction& j = network.junctions[junction];
    if (j.memberCount == 2 && j.layerChanges != 0) return 1;
    return j.memberCount;
}

namespace {

// A path entered at one of its ends.
struct Entry {
    int32_t path;
    bool forward;  // entered at its first anchor
};

int32_t FarEnd(const WidthNetwork& n, Entry e) {
    const WidthPath& p = n.paths[e.path];
    return e.forward ? LastEnd(p) : FirstEnd(p);
}

// The path the chain goes on with after `current`: the other member of the
// two-path junction at its far end, entered at that member's end; none
// (path -1) when that junction is not of class 2 or the other path is
// already in a chain.
Entry NextPath(const WidthNetwork& n, Entry current) {
    const int32_t junction = n.anchors[FarEnd(n, current)].junction;
    if (JunctionClass(n, junction) != 2) return Entry{-1, false};
    const WidthJunction& j = n.junctions[junction];
    const JunctionMember* member = &n.members[j.firstMember];
    if (member->path == current.path) member = &n.members[j.firstMember + 1];
    if (n.paths[member->path].state == kPathReplaced) return Entry{-1, false};
    return Entry{member->path, member->anchor == member->firstAnchor};
}

// Appends the anchors of the entered path to the chain in walking order.
// The first anchor of every path after the first lands on the position of
// the previous path's last anchor: that position keeps the previous
// path's in handle and takes everything else from the new path.
void AppendToChain(const WidthNetwork& n, Entry e, std::span<ChainPosition> positions, std::size_t& count) {
    const WidthPath& p = n.paths[e.path];
    const bool shared = count > 0;
    std::size_t pos = shared ? count - 1 : 0;
    for (int32_t t = 0; t < p.anchorCount; ++t, ++pos) {
        const int32_t k = e.forward ? p.firstAnchor + t : p.firstAnchor + p.anchorCount - 1 - t;
        const WidthAnchor& a = n.anchors[k];
        ChainPosition& c = positions[pos];
        // The length towards the next anchor in walking order; none after
        // the path's last one.
        float length = 0.0f;
        if (t + 1 < p.anchorCount) length = e.forward ? a.segmentLength : n.anchors[k - 1].segmentLength;
        const FloatPoint in = e.forward ? a.in : a.out;
        const FloatPoint out = e.forward ? a.out : a.in;
        if (!(shared && t == 0)) c.in = in;
        c.pathIndex = e.path;
        c.point = a.point;
        c.out = out;
        c.width = a.width;
        c.segmentLength = length;
        c.change = 0.0f;
    }
    count = pos;
}

}  // namespace

ErrorCode WalkChains(WidthNetwork& n, std::span<ChainPosition> positions, const ChainHandler& onChain) {
    const auto junctionCount = static_cast<int32_t>(n.junctions.size());
    for (int32_t start = 0; start < junctionCount; ++start) {
        if (JunctionClass(n, start) == 2) continue;
        const WidthJunction j = n.junctions[start];
        for (int32_t m = 0; m < j.memberCount; ++m) {
            const JunctionMember member = n.members[j.firstMember + m];
            if (n.paths[member.path].state != kPathRead) continue;
            n.paths[member.path].state = kPathExamined;
            Entry current{member.path, member.anchor == member.firstAnchor};
            Entry next = NextPath(n, current);
            if (next.path < 0) continue;  // a chain of one path stays as it is

            std::size_t count = 0;
            for (;;) {
                n.paths[current.path].state = kPathReplaced;
                AppendToChain(n, current, positions, count);
                if (next.path < 0) break;
                current = next;
                next = NextPath(n, current);
            }
            if (ErrorCode err = onChain(positions.first(count))) return err;
        }
    }
    return kNoErr;
}

void SmoothChainWidths(std::span<ChainPosition> c, std::span<const WidthPath> paths) {
    const std::size_t count = c.size();
    if (count < 2) return;
    const std::size_t last = count - 1;
    double base = c[0].width;
    std::size_t s = 0;
    int32_t current = c[0].pathIndex;
    for (std::size_t pos = 1; pos < count; ++pos) {
        if (c[pos].pathIndex == current && pos != last) continue;
        const std::size_t segments = pos - s;
        double d;
        if (s == 0) {
            d = (static_cast<double>(c[pos].width) - base) / 2.0;
        } else if (pos == last) {
            d = c[pos].width - base;
        } else {
            d = (static_cast<double>(c[pos].width) + c[pos - 1].width) / 2.0 - base;
            base = c[s].width;
        }
        const double length = paths[static_cast<std::size_t>(current)].length;
        double acc = 0.0;
        for (std::size_t o = 0; o < segments; ++o) {
            // A path of length 0 shares its change equally among its segments.
            acc += length > 0.0 ? d * c[s + o].segmentLength / length : d / static_cast<double>(segments);
            if (s + o + 1 < last) c[s + o + 1].width = static_cast<float>(base + acc);
        }
        s = pos;
        current = c[pos].pathIndex;
        base += d;
    }
    for (std::size_t k = 0; k + 1 < count; ++k) c[k].change = c[k + 1].width - c[k].width;
}

}  // namespace varnesk
