#include <geometry/orientation.hpp>

#include <geometry/geometry.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace {

constexpr double kShifts[] = {-360.0, -270.0, -180.0, -90.0, 0.0, 90.0, 180.0, 270.0, 360.0};

// Up to this many edges the pairwise sums are cheaper than the index.
constexpr std::size_t kPairwiseLimit = 64;

// Marks the first count of the given edges in the order (sum, index).
void MarkSmallest(std::vector<std::size_t>& edges, const std::vector<double>& sums, std::size_t count,
                  std::vector<uint8_t>& chosen) {
    std::sort(edges.begin(), edges.end(), [&sums](std::size_t a, std::size_t b) {
        return sums[a] < sums[b] || (sums[a] == sums[b] && a < b);
    });
    for (std::size_t k = 0; k < count && k < edges.size(); ++k) chosen[edges[k]] = 1;
}

std::vector<uint8_t> ChooseByPairwiseSums(std::span<const double> directions, std::size_t count) {
    const std::size_t n = directions.size();
    std::vector<double> sums(n);
    for (std::size_t i = 0; i < n; ++i) sums[i] = DeviationSum(directions, i);
    std::vector<std::size_t> edges(n);
    std::iota(edges.begin(), edges.end(), std::size_t{0});
    std::vector<uint8_t> chosen(n, 0);
    MarkSmallest(edges, sums, count, chosen);
    return chosen;
}

// A direction modulo 90 degrees, in [0, 90]; fmod is exact, the turn added
// to a negative remainder rounds by at most half an ulp of 90.
double Residue(double direction) {
    double r = std::fmod(direction, 90.0);
    if (r < 0.0) r += 90.0;
    return r;
}

}  // namespace

double EdgeDirectionDegrees(float x1, float y1, float x2, float y2) {
    return RadiansToDegrees(ComputeDirectionAngle(x1, y1, x2, y2));
}

RightAngleFold FoldToRightAngle(double difference) {
    double best = 720.0;
    double shift = 0.0;
    for (double a : kShifts) {
        const double v = std::fabs(difference + a);
        if (!(v < best)) break;
        best = v;
        shift = a;
    }
    return {best, shift};
}

double DeviationSum(std::span<const double> directions, std::size_t i) {
    double sum = 0.0;
    for (std::size_t j = 0; j < directions.size(); ++j)
        if (j != i) sum += FoldToRightAngle(directions[i] - directions[j]).deviation;
    return sum;
}

// The sums from the residues r (directions modulo 90): the deviation of
// two edges is the distance of their residues on a circle of 90 degrees.
// With the residues sorted and their prefix sums Q, the edges at or below
// r within 45 add r - R, those further below 90 - r + R, those above within
// 45 add R - r and those further above 90 - R + r; the edge itself adds 0.
//
// Bound on the difference between an indexed sum and the pairwise one:
// - a pairwise term is the exact distance up to about 405 units of rounding
//   u (the difference of two directions below 360, then the shift); the
//   residues' rounding and the split at 45 cost the indexed terms under
//   300 u more: n 1000 u in all;
// - adding the n - 1 pairwise terms in a row errs by at most u times the
//   sum of the partial sums, each at most 45 k: 1.01 u 45.01 n^2 / 2;
// - the indexed sum uses at most seven long-double prefix sums, each within
//   v 90 n^2 / 2 (v the long double's unit), and a few more operations.
// An edge is settled by its indexed sum when that lies more than twice the
// bound from the boundary sum, which is what the choice needs.
std::vector<uint8_t> ChooseLeastDeviatingEdges(std::span<const double> directions, std::size_t count) {
    const std::size_t n = directions.size();
    count = std::min(count, n);
    if (count == 0) return std::vector<uint8_t>(n, 0);
    // Directions of edges lie strictly between -180 and 180, so that every
    // difference is nearer to a multiple of 90 that the fold tries than to
    // its start value 720; anything else is summed pair by pair.
    const bool inRange =
        std::all_of(directions.begin(), directions.end(), [](double d) { return d > -180.0 && d < 180.0; });
    if (n <= kPairwiseLimit || !inRange) return ChooseByPairwiseSums(directions, count);

    // The residues in ascending order, with the edge each belongs to.
    std::vector<std::pair<double, std::size_t>> byResidue(n);
    for (std::size_t i = 0; i < n; ++i) byResidue[i] = {Residue(directions[i]), i};
    std::sort(byResidue.begin(), byResidue.end());
    std::vector<long double> prefix(n + 1, 0.0L);
    for (std::size_t k = 0; k < n; ++k) prefix[k + 1] = prefix[k] + byResidue[k].first;

    // The bounds of the four groups move up with the residue: a is the first
    // residue at or above r - 45, b the first above r, c the first above r + 45.
    std::vector<long double> fast(n);
    std::size_t a = 0, b = 0, c = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double residue = byResidue[k].first;
        while (a < n && byResidue[a].first < residue - 45.0) ++a;
        while (b < n && byResidue[b].first <= residue) ++b;
        while (c < n && byResidue[c].first <= residue + 45.0) ++c;
        const long double r = residue;
        const auto count_of = [](std::size_t from, std::size_t to) { return static_cast<long double>(to - from); };
        fast[byResidue[k].second] = count_of(a, b) * r - (prefix[b] - prefix[a])        // below, within 45
                                    + count_of(0, a) * (90.0L - r) + prefix[a]          // further below
                                    + (prefix[c] - prefix[b]) - count_of(b, c) * r      // above, within 45
                                    + count_of(c, n) * (90.0L + r) - (prefix[n] - prefix[c]);  // further above
    }

    const long double u = std::numeric_limits<double>::epsilon() / 2;
    const long double v = std::numeric_limits<long double>::epsilon() / 2;
    const long double m = static_cast<long double>(n);
    const long double bound = 1.01L * u * 45.01L * m * m / 2.0L + 1000.0L * u * m + 8.0L * 1.01L * v * 90.0L * m * m / 2.0L +
                              64.0L * v * 180.0L * m;
    const long double margin = 2.0L * bound;

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count - 1), order.end(),
                     [&fast](std::size_t x, std::size_t y) { return fast[x] < fast[y] || (fast[x] == fast[y] && x < y); });
    const long double boundary = fast[order[count - 1]];

    std::vector<uint8_t> chosen(n, 0);
    std::size_t settled = 0;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n; ++i) {
        if (fast[i] < boundary - margin) {
            chosen[i] = 1;
            ++settled;
        } else if (fast[i] <= boundary + margin) {
            open.push_back(i);
        }
    }
    // Edges of the same direction have the same pairwise sum: the terms of
    // one are those of the other with a zero moved.
    std::vector<double> sums(n, 0.0);
    std::unordered_map<uint64_t, double> known;
    for (std::size_t i : open) {
        const uint64_t key = std::bit_cast<uint64_t>(directions[i]);
        auto it = known.find(key);
        if (it == known.end()) it = known.emplace(key, DeviationSum(directions, i)).first;
        sums[i] = it->second;
    }
    MarkSmallest(open, sums, count - settled, chosen);
    return chosen;
}

double MeanChosenDirection(std::span<const double> directions, std::span<const uint8_t> chosen) {
    double reference = 0.0;
    double total = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < directions.size() && i < chosen.size(); ++i) {
        if (chosen[i] == 0) continue;
        if (counted == 0) {
            reference = directions[i];
            total = reference;
        } else {
            total += directions[i] + FoldToRightAngle(directions[i] - reference).shift;
        }
        ++counted;
    }
    return counted == 0 ? 0.0 : total / static_cast<double>(counted);
}
