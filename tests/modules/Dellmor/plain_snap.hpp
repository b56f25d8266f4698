// The plain methods the indexed snapping is checked against: node forming
// by testing every later path, merging by testing every pair of nodes.
#ifndef DELLMOR_TESTS_PLAIN_SNAP_HPP
#define DELLMOR_TESTS_PLAIN_SNAP_HPP

#include "dellmor.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/geometry.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace snaptest {

using dellmor::SnapNode;
using dellmor::SnapPoints;

using testsupport::Corner;

// The plain node forming: every later path whose box lies within d, its
// nearest free point (first on a tie), the reverse test over the seed's
// later points (last on a tie).
inline std::vector<SnapNode> PlainNodes(const SnapPoints& points, double d, bool endsOnly, bool protectedOn,
                                 std::vector<int32_t>& pairCounts) {
    std::vector<SnapNode> nodes;
    const int32_t paths = points.PathCount();
    pairCounts.assign(static_cast<size_t>(paths), 0);
    std::vector<int32_t> nodeOf(points.points.size(), -1);
    auto anchor = [&](int32_t i) { return points.points[static_cast<size_t>(i)].anchor; };
    auto prot = [&](int32_t i) {
        return protectedOn && points.onProtectedLayer[static_cast<size_t>(points.pathOf[static_cast<size_t>(i)])];
    };
    for (int32_t A = 0; A + 1 < paths; ++A) {
        const int32_t end = points.firstPoint[static_cast<size_t>(A) + 1];
        for (int32_t a = points.firstPoint[static_cast<size_t>(A)]; a < end; ++a) {
            if (!dellmor::TakesPart(points, a, endsOnly)) continue;
            SnapNode node;
            for (int32_t B = A + 1; B < paths; ++B) {
                if (!dellmor::BoxesWithin(points.boxes[static_cast<size_t>(A)], points.boxes[static_cast<size_t>(B)], d))
                    continue;
                int32_t best = -1;
                double bestDistance = 0;
                for (int32_t b = points.firstPoint[static_cast<size_t>(B)];
                     b < points.firstPoint[static_cast<size_t>(B) + 1]; ++b) {
                    double distance = 0;
                    if (nodeOf[static_cast<size_t>(b)] != -1 || !dellmor::TakesPart(points, b, endsOnly)) continue;
                    if (!dellmor::WithinSnapDistance(anchor(a), anchor(b), d, distance)) continue;
                    if (best < 0 || distance < bestDistance) best = b, bestDistance = distance;
                }
                if (best < 0) continue;
                int32_t winner = -1;
                double winnerDistance = 0;
                for (int32_t p = a; p < end; ++p) {
                    double distance = 0;
                    if (dellmor::WithinSnapDistance(anchor(p), anchor(best), d, distance) &&
                        (winner < 0 || distance <= winnerDistance))
                        winner = p, winnerDistance = distance;
                }
                if (winner != a) continue;
                const auto index = static_cast<int32_t>(nodes.size());
                if (node.members.empty()) {
                    node.members.push_back(a);
                    nodeOf[static_cast<size_t>(a)] = index;
                    node.protectedCount += prot(a);
                }
                node.members.push_back(best);
                nodeOf[static_cast<size_t>(best)] = index;
                node.protectedCount += prot(best);
                ++pairCounts[static_cast<size_t>(A)];
                ++pairCounts[static_cast<size_t>(B)];
            }
            if (!node.members.empty()) nodes.push_back(node);
        }
    }
    return nodes;
}

inline void PlainMerge(std::vector<SnapNode>& nodes, const SnapPoints& points, double d) {
    for (size_t g = 0; g < nodes.size(); ++g)
        for (size_t p = g + 1; p < nodes.size(); ++p) {
            if (nodes[g].protectedCount != 0 || nodes[p].protectedCount != 0) continue;
            if (!(std::fabs(double(nodes[p].x) - nodes[g].x) < d && std::fabs(double(nodes[p].y) - nodes[g].y) < d))
                continue;
            if (ComputeDistance(nodes[g].x, nodes[g].y, nodes[p].x, nodes[p].y) > d) continue;
            bool share = false;
            for (int32_t m : nodes[g].members)
                for (int32_t n : nodes[p].members)
                    share = share || points.pathOf[static_cast<size_t>(m)] == points.pathOf[static_cast<size_t>(n)];
            if (share) nodes[g].merged.push_back(static_cast<int32_t>(p));
        }
}

}  // namespace snaptest

#endif
