// The node search of outline assembly as plainly described: every end of
// every edge in order against both ends of every later edge (no boxes).
// The oracle of the indexed search (tests) and its reference time
// (benchmark).
#pragma once

#include "assembly.hpp"

#include <cmath>
#include <vector>

namespace clustertest {

inline hadrum::NodeTable PlainNodes(const std::vector<hadrum::Edge>& edges) {
    using namespace hadrum;
    NodeTable table;
    table.nodeOfPoint.assign(edges.size() * 2, -1);
    const auto pointOf = [&](int32_t m) { return m % 2 == 0 ? edges[m / 2].from : edges[m / 2].to; };
    for (std::size_t a = 0; a < edges.size(); ++a)
        for (int32_t e = 0; e < 2; ++e) {
            const auto point = static_cast<int32_t>(2 * a) + e;
            if (table.nodeOfPoint[point] != -1) continue;
            const auto number = static_cast<int32_t>(table.nodes.size());
            Node node;
            node.Add(point);
            table.nodeOfPoint[point] = number;
            for (std::size_t b = a + 1; b < edges.size(); ++b) {
                for (int32_t f = 0; f < 2; ++f) {
                    const auto m = static_cast<int32_t>(2 * b) + f;
                    if (std::fabs(static_cast<double>(pointOf(point).x) - pointOf(m).x) < kNodeTolerance &&
                        std::fabs(static_cast<double>(pointOf(point).y) - pointOf(m).y) < kNodeTolerance) {
                        node.Add(m);
                        table.nodeOfPoint[m] = number;
                    }
                }
            }
            table.nodes.push_back(node);
        }
    return table;
}

}  // namespace clustertest
