// The geometric tests of keep paths selected by geometry, on the working
// copies of the examined paths.
#include "lomvard.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace lomvard {
namespace {

bool Same(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }

// Segments at corresponding positions of two paths that run the same way.
bool MatchForward(const PathSegment& a, const PathSegment& b, bool tangents) {
    return Same(a.anchor, b.anchor) && (!tangents || (Same(a.in, b.in) && Same(a.out, b.out)));
}

// Segments at corresponding positions of two paths that run against each
// other: reversing a path turns its in handles into out handles.
bool MatchReversed(const PathSegment& a, const PathSegment& b, bool tangents) {
    return Same(a.anchor, b.anchor) && (!tangents || (Same(a.in, b.out) && Same(a.out, b.in)));
}

// Where position k of the reversed path lies in the path: an open path runs
// backwards, a closed one keeps its first anchor and runs the rest backwards.
size_t ReversedIndex(size_t k, size_t n, bool closed) { return closed ? (k == 0 ? 0 : n - k) : n - 1 - k; }

bool Coincide(const FloatPoint& a, const FloatPoint& b) {
    return std::fabs(static_cast<double>(a.x) - static_cast<double>(b.x)) < kCoincidenceTolerance &&
           std::fabs(static_cast<double>(a.y) - static_cast<double>(b.y)) < kCoincidenceTolerance;
}

// ---- copies ------------------------------------------------------------------

// The values that the copy test compares at position k, in the path's own
// direction or reversed (handles swapped).
struct Compared {
    float v[6];
    int count;
};

Compared ValuesAt(const ExaminedPath& path, size_t k, bool reversed, bool tangents) {
    const size_t n = path.segments.size();
    const PathSegment& s = path.segments[reversed ? ReversedIndex(k, n, path.closed) : k];
    const FloatPoint& in = reversed ? s.out : s.in;
    const FloatPoint& out = reversed ? s.in : s.out;
    if (!tangents) return Compared{{s.anchor.x, s.anchor.y, 0, 0, 0, 0}, 2};
    return Compared{{s.anchor.x, s.anchor.y, in.x, in.y, out.x, out.y}, 6};
}

bool HasNaN(const ExaminedPath& path, bool tangents) {
    for (const PathSegment& s : path.segments) {
        if (std::isnan(s.anchor.x) || std::isnan(s.anchor.y)) return true;
        if (tangents && (std::isnan(s.in.x) || std::isnan(s.in.y) || std::isnan(s.out.x) || std::isnan(s.out.y)))
            return true;
    }
    return false;
}

// Whether the reversed form of the path orders before its own form
// (by value, so that -0 and 0 are alike); no NaN.
bool ReversedFirst(const ExaminedPath& path, bool tangents) {
    for (size_t k = 0; k < path.segments.size(); ++k) {
        const Compared f = ValuesAt(path, k, false, tangents), r = ValuesAt(path, k, true, tangents);
        for (int i = 0; i < f.count; ++i) {
            if (r.v[i] < f.v[i]) return true;
            if (f.v[i] < r.v[i]) return false;
        }
    }
    return false;
}

uint64_t Mix(uint64_t h, uint64_t value) {
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v + 0.0f); }  // -0 hashes as 0

// A hash that copies share: of the smaller of the path's two directions.
uint64_t CopyHash(const ExaminedPath& path, bool tangents) {
    const bool reversed = ReversedFirst(path, tangents);
    uint64_t h = Mix(path.segments.size(), path.closed ? 1 : 0);
    for (size_t k = 0; k < path.segments.size(); ++k) {
        const Compared c = ValuesAt(path, k, reversed, tangents);
        for (int i = 0; i < c.count; ++i) h = Mix(h, Bits(c.v[i]));
    }
    return h;
}

// ---- fragments -----------------------------------------------------------------

uint64_t PointKey(const FloatPoint& p) { return (static_cast<uint64_t>(Bits(p.x)) << 32) | Bits(p.y); }

// Whether B's anchors match A's from buffer position p on (A's anchors,
// twice over when A is closed), forward or backward.
bool FragmentAt(const ExaminedPath& b, const ExaminedPath& a, size_t p, bool tangents) {
    const size_t na = a.segments.size(), nb = b.segments.size();
    const size_t length = a.closed ? 2 * na : na;
    bool forward = p + nb <= length;
    for (size_t j = 0; forward && j < nb; ++j)
        forward = MatchForward(a.segments[(p + j) % na], b.segments[j], tangents);
    if (forward) return true;
    if (p + 1 < nb) return false;
    for (size_t j = 0; j < nb; ++j)
        if (!MatchReversed(a.segments[(p - j) % na], b.segments[j], tangents)) return false;
    return true;
}

bool FragmentCandidates(const ExaminedPath& b, const ExaminedPath& a) {
    return &a != &b && !b.closed && !b.segments.empty() && a.segments.size() > 2 &&
           b.segments.size() < a.segments.size();
}

}  // namespace

std::vector<int32_t> CoincidentAnchorsToDelete(std::span<const PathSegment> segments, bool closed) {
    const size_t n = segments.size();
    std::vector<int32_t> indices;
    for (size_t k = 1; k < n; ++k)
        if (Coincide(segments[k].anchor, segments[k - 1].anchor)) indices.push_back(static_cast<int32_t>(k));
    if (closed && n >= 2 && Coincide(segments[0].anchor, segments[n - 1].anchor) &&
        (indices.empty() || indices.back() != static_cast<int32_t>(n - 1)))
        indices.push_back(static_cast<int32_t>(n - 1));
    return indices;
}

void KeepClosed(std::span<ExaminedPath> paths) {
    for (ExaminedPath& path : paths)
        if (path.closed) path.keep = true;
}

void KeepSinglePoint(std::span<ExaminedPath> paths) {
    for (ExaminedPath& path : paths)
        if (path.segments.size() <= 1) path.keep = true;
}

void KeepTooSmall(std::span<ExaminedPath> paths, float minimumSide) {
    for (ExaminedPath& path : paths) {
        float width = 0, height = 0;
        if (!path.segments.empty()) {
            FloatPoint low = path.segments.front().anchor, high = low;
            for (const PathSegment& s : path.segments) {
                low.x = std::min(low.x, s.anchor.x);
                low.y = std::min(low.y, s.anchor.y);
                high.x = std::max(high.x, s.anchor.x);
                high.y = std::max(high.y, s.anchor.y);
            }
            width = high.x - low.x;
            height = high.y - low.y;
        }
        if (minimumSide > width && minimumSide > height) path.keep = true;
    }
}

bool AreCopies(const ExaminedPath& a, const ExaminedPath& b, bool compareTangents) {
    const size_t n = a.segments.size();
    if (n != b.segments.size() || a.closed != b.closed) return false;
    bool forward = true;
    for (size_t k = 0; forward && k < n; ++k) forward = MatchForward(a.segments[k], b.segments[k], compareTangents);
    if (forward) return true;
    for (size_t k = 0; k < n; ++k)
        if (!MatchReversed(a.segments[ReversedIndex(k, n, a.closed)], b.segments[k], compareTangents)) return false;
    return true;
}

void KeepCopies(std::span<ExaminedPath> paths, bool compareTangents) {
    // Being copies is an equivalence (a path equals itself or its reversal;
    // a path with a NaN equals nothing). Of a class taken in path order, every
    // member but the last has a later copy; a member has an earlier copy on
    // another layer unless all earlier members lie on its own layer.
    struct CopyClass {
        size_t representative;
        size_t last;
        LayerHandle firstLayer;
        bool mixedLayers;
    };
    std::vector<CopyClass> classes;
    std::unordered_map<uint64_t, std::vector<size_t>> buckets;
    buckets.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ExaminedPath& path = paths[i];
        if (HasNaN(path, compareTangents)) continue;
        std::vector<size_t>& bucket = buckets[CopyHash(path, compareTangents)];
        CopyClass* found = nullptr;
        for (size_t c : bucket)
            if (AreCopies(paths[classes[c].representative], path, compareTangents)) {
                found = &classes[c];
                break;
            }
        if (!found) {
            bucket.push_back(classes.size());
            classes.push_back(CopyClass{i, i, path.layer, false});
            continue;
        }
        paths[found->last].keep = true;
        if (found->mixedLayers || found->firstLayer != path.layer) path.keep = true;
        if (found->firstLayer != path.layer) found->mixedLayers = true;
        found->last = i;
    }
}

bool IsFragmentOf(const ExaminedPath& b, const ExaminedPath& a, bool compareTangents) {
    if (!FragmentCandidates(b, a)) return false;
    const size_t length = a.closed ? 2 * a.segments.size() : a.segments.size();
    for (size_t p = 0; p < length; ++p)
        if (FragmentAt(b, a, p, compareTangents)) return true;
    return false;
}

void KeepFragments(std::span<ExaminedPath> paths, bool compareTangents) {
    // Every anchor of the paths that can hold fragments, by its point; a
    // fragment's first anchor must be one of them. Sorted, so that equal
    // points keep path order.
    struct Occurrence {
        uint64_t key;
        uint32_t path;
        uint32_t position;
    };
    std::vector<Occurrence> index;
    for (size_t a = 0; a < paths.size(); ++a) {
        if (paths[a].segments.size() <= 2) continue;
        for (size_t k = 0; k < paths[a].segments.size(); ++k) {
            const FloatPoint& p = paths[a].segments[k].anchor;
            if (std::isnan(p.x) || std::isnan(p.y)) continue;
            index.push_back(Occurrence{PointKey(p), static_cast<uint32_t>(a), static_cast<uint32_t>(k)});
        }
    }
    std::sort(index.begin(), index.end(), [](const Occurrence& l, const Occurrence& r) {
        return l.key != r.key ? l.key < r.key : (l.path != r.path ? l.path < r.path : l.position < r.position);
    });

    for (ExaminedPath& b : paths) {
        if (b.keep || b.closed || b.segments.empty()) continue;  // the flag is set or cannot be
        const FloatPoint& first = b.segments.front().anchor;
        if (std::isnan(first.x) || std::isnan(first.y)) continue;
        const uint64_t key = PointKey(first);
        auto it = std::lower_bound(index.begin(), index.end(), key,
                                   [](const Occurrence& o, uint64_t k) { return o.key < k; });
        for (; it != index.end() && it->key == key && !b.keep; ++it) {
            const ExaminedPath& a = paths[it->path];
            if (!FragmentCandidates(b, a)) continue;
            if (FragmentAt(b, a, it->position, compareTangents) ||
                (a.closed && FragmentAt(b, a, it->position + a.segments.size(), compareTangents)))
                b.keep = true;
        }
    }
}

void RunTests(std::span<ExaminedPath> paths, const GeometryKeepParameters& parameters) {
    if (parameters.keepClosed) KeepClosed(paths);
    if (parameters.keepSinglePoint) KeepSinglePoint(paths);
    if (parameters.keepTooSmall) KeepTooSmall(paths, parameters.minimumSide);
    if (parameters.keepCopies) KeepCopies(paths, parameters.compareTangents != 0);
    if (parameters.keepFragments) KeepFragments(paths, parameters.compareTangents != 0);
}

}  // namespace lomvard
