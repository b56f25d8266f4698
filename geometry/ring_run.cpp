#include <geometry/ring_run.hpp>

#include <algorithm>
#include <utility>

int32_t RingPosition(int32_t position, int64_t steps, int32_t n, RingDirection direction) {
    if (n <= 0 || position < 0 || position >= n) return -1;
    const int64_t signedSteps = direction == RingDirection::kForward ? steps : -steps;
    int64_t p = (static_cast<int64_t>(position) + signedSteps % n) % n;
    if (p < 0) p += n;
    return static_cast<int32_t>(p);
}

int32_t RingRunLength(int32_t from, int32_t to, int32_t n, RingDirection direction) {
    if (n <= 0 || from < 0 || from >= n || to < 0 || to >= n) return 0;
    const int32_t forward = direction == RingDirection::kForward ? to - from : from - to;
    return (forward % n + n) % n + 1;
}

RingRun RingRunBetween(int32_t from, int32_t to, int32_t n, RingDirection direction) {
    return RingRun{from, RingRunLength(from, to, n, direction), direction};
}

std::vector<int32_t> RingRunPositions(const RingRun& run, int32_t n) {
    std::vector<int32_t> positions;
    if (n <= 0 || run.start < 0 || run.start >= n || run.count <= 0) return positions;
    positions.reserve(static_cast<std::size_t>(run.count));
    int32_t p = run.start;
    const int32_t step = run.direction == RingDirection::kForward ? 1 : n - 1;
    for (int32_t k = 0; k < run.count; ++k) {
        positions.push_back(p);
        p = static_cast<int32_t>((static_cast<int64_t>(p) + step) % n);
    }
    return positions;
}

void AppendRingRun(std::span<const PathSegment> ring, const RingRun& run, std::vector<PathSegment>& out) {
    const auto n = static_cast<int32_t>(std::min<std::size_t>(ring.size(), INT32_MAX));
    for (const int32_t p : RingRunPositions(run, n)) {
        PathSegment s = ring[static_cast<std::size_t>(p)];
        if (run.direction == RingDirection::kBackward) std::swap(s.in, s.out);
        out.push_back(s);
    }
}

std::vector<RingRun> MarkedRingRuns(std::span<const int32_t> marked, int32_t n) {
    std::vector<RingRun> runs;
    if (n <= 0 || marked.empty()) return runs;
    // Groups of consecutive positions.
    std::size_t i = 0;
    while (i < marked.size()) {
        std::size_t j = i;
        while (j + 1 < marked.size() && marked[j + 1] == marked[j] + 1) ++j;
        if (marked[i] >= 0 && marked[j] < n)
            runs.push_back(RingRun{marked[i], marked[j] - marked[i] + 1, RingDirection::kForward});
        i = j + 1;
    }
    if (runs.size() == 1 && runs.front().count == n) return runs;
    // The group at the end of the ring goes on with the group at its start.
    if (runs.size() >= 2 && runs.front().start == 0 && runs.back().start + runs.back().count == n) {
        runs.back().count += runs.front().count;
        runs.erase(runs.begin());
    }
    return runs;
}

std::vector<int32_t> MarkedRunEnds(std::span<const int32_t> marked, int32_t n) {
    std::vector<int32_t> ends;
    for (const RingRun& run : MarkedRingRuns(marked, n)) {
        if (run.count >= n) continue;
        ends.push_back(run.start);
        ends.push_back(RingPosition(run.start, run.count - 1, n));
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}
