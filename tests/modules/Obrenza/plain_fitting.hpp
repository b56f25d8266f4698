// The plain methods that the map-fitting geometry replaces with indexed
// ones: the node finder over every pair of paths, every pair of points and
// every node; the pairing rounds over every pair of nodes; the choice of a
// point's nearest vectors over every vector. The tests compare the module's
// results with these; the benchmark shows both.
#pragma once

#include "fit_geometry.hpp"

#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace plainfit {

using obrenza::FinderTable;
using obrenza::FitNode;
using obrenza::FitVector;
using obrenza::kNone;
using obrenza::WorkPath;
using obrenza::WorkPoint;

// ---- the plain finder: every pair of paths, every pair of points, every node ----

inline void MoveTo(WorkPoint& point, float x, float y) {
    const float sx = x - point.anchor.x, sy = y - point.anchor.y;
    point.anchor = {x, y};
    point.in = {point.in.x + sx, point.in.y + sy};
    point.out = {point.out.x + sx, point.out.y + sy};
}

inline int32_t PlainFindNodes(FinderTable& table, double a, std::vector<FitNode>& nodes) {
    nodes.clear();
    auto join = [&](WorkPoint& point, int32_t header, int32_t position) {
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            FitNode& node = nodes[n];
            if (!PointsCoincide(point.anchor.x, point.anchor.y, node.x, node.y, a)) continue;
            const double count = node.memberCount;
            node.x = static_cast<float>((count * point.anchor.x + node.x) / (count + 1));
            node.y = static_cast<float>((count * point.anchor.y + node.y) / (count + 1));
            MoveTo(point, node.x, node.y);
            point.node = static_cast<int32_t>(n);
            bool member = false;
            for (int m = 0; m < node.memberCount; ++m) member = member || node.memberPoints[m] == position;
            if (!member && node.memberCount < 10) {
                node.memberPaths[node.memberCount] = header;
                node.memberPoints[node.memberCount] = position;
                ++node.memberCount;
            }
            return true;
        }
        if (nodes.size() >= 20000) return false;
        FitNode node;
        node.memberCount = 1;
        node.memberPaths[0] = header;
        node.memberPoints[0] = position;
        node.x = point.anchor.x;
        node.y = point.anchor.y;
        point.node = static_cast<int32_t>(nodes.size());
        nodes.push_back(node);
        return true;
    };
    for (std::size_t ia = 0; ia + 1 < table.paths.size(); ++ia) {
        for (std::size_t ib = ia + 1; ib < table.paths.size(); ++ib) {
            WorkPath& A = table.paths[ia];
            WorkPath& B = table.paths[ib];
            if (!(B.maxY >= A.minY - a && B.maxX >= A.minX - a && A.maxY >= B.minY - a && A.maxX >= B.minX - a))
                continue;
            WorkPoint* pa = table.points.data() + A.first;
            WorkPoint* pb = table.points.data() + B.first;
            for (int i = 0; i < A.count; ++i) pa[i].partner = kNone;
            for (int j = 0; j < B.count; ++j) pb[j].partner = kNone;
            bool paired = false;
            for (int i = 0; i < A.count; ++i) {
                for (int j = 0; j < B.count; ++j) {
                    if (!PointsCoincide(pa[i].anchor.x, pa[i].anchor.y, pb[j].anchor.x, pb[j].anchor.y, a)) continue;
                    pa[i].partner = B.header;
                    pb[j].partner = A.header;
                    const float mx = static_cast<float>((static_cast<double>(pa[i].anchor.x) + pb[j].anchor.x) / 2);
                    const float my = static_cast<float>((static_cast<double>(pa[i].anchor.y) + pb[j].anchor.y) / 2);
                    MoveTo(pa[i], mx, my);
                    MoveTo(pb[j], mx, my);
                    paired = true;
                }
            }
            if (!paired) continue;
            for (WorkPath* path : {&B, &A}) {
                WorkPoint* p = table.points.data() + path->first;
                for (int k = 0; k < path->count; ++k) {
                    const int previous = k == 0 ? path->count - 1 : k - 1;
                    const int next = k == path->count - 1 ? 0 : k + 1;
                    if (p[k].partner != kNone && (p[previous].partner == kNone || p[next].partner == kNone))
                        if (!join(p[k], path->header, path->header + 1 + k)) return 20001;
                }
            }
        }
    }
    return static_cast<int32_t>(nodes.size());
}

// The rounds as first described: each round scans the unmatched reference
// nodes and, for each, the unmatched active nodes, and takes the candidate
// of strictly smallest distance (from 2147483647).
inline std::vector<std::pair<int, int>> PlainRounds(std::vector<FitNode> references, std::vector<FitNode> actives, double L) {
    for (auto& n : references) n.partner = -1;
    for (auto& n : actives) n.partner = -1;
    std::vector<std::pair<int, int>> pairs;
    const std::size_t rounds = std::min(references.size(), actives.size());
    for (std::size_t round = 0; round < rounds; ++round) {
        double best = 2147483647.0;
        int bi = -1, bj = -1;
        for (std::size_t i = 0; i < references.size(); ++i) {
            if (references[i].partner != -1) continue;
            for (std::size_t j = 0; j < actives.size(); ++j) {
                if (actives[j].partner != -1) continue;
                const double dx = static_cast<double>(references[i].x) - actives[j].x;
                const double dy = static_cast<double>(references[i].y) - actives[j].y;
                if (std::abs(dx) > L || std::abs(dy) > L) continue;
                const double d = ComputeDistance(references[i].x, references[i].y, actives[j].x, actives[j].y);
                if (d <= L && d < best) {
                    best = d;
                    bi = static_cast<int>(i);
                    bj = static_cast<int>(j);
                }
            }
        }
        if (bi < 0) continue;
        references[static_cast<std::size_t>(bi)].partner = bj;
        actives[static_cast<std::size_t>(bj)].partner = bi;
        pairs.emplace_back(bi, bj);
    }
    return pairs;
}

// The plain choice: k times the nearest unused vector with d < best (from
// 1e12) and d < A.
inline std::vector<int> PlainNearest(const std::vector<FitVector>& vectors, FloatPoint p, int k, double A) {
    std::vector<bool> used(vectors.size(), false);
    std::vector<int> chosen;
    for (int slot = 0; slot < k; ++slot) {
        double best = 1e12;
        int pick = -1;
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            if (used[i]) continue;
            const double d = ComputeDistance(p.x, p.y, vectors[i].x, vectors[i].y);
            if (d < best && d < A) {
                best = d;
                pick = static_cast<int>(i);
            }
        }
        if (pick < 0) break;
        used[static_cast<std::size_t>(pick)] = true;
        chosen.push_back(pick);
    }
    return chosen;
}

}  // namespace plainfit
