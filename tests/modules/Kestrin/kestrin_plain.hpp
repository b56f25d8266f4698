// The pairing pass of polyline to Bézier as its method describes it: every
// path compared with every earlier path, every anchor with every anchor. The
// oracle of the indexed pass (tests) and its comparison (benchmarks).
#pragma once

#include "kestrin.hpp"

#include <geometry/geometry.hpp>

#include <cstddef>
#include <cstdint>

namespace plain {

using kestrin::AnchorRecord;
using kestrin::AnchorTable;
using kestrin::PathRecord;
using kestrin::RunSettings;
using kestrin::SmoothPoint;

inline bool IsOpenEnd(const PathRecord& p, int32_t pos) {
    return !p.closed && (pos == p.first || pos == p.first + p.count - 1);
}

inline FloatPoint Neighbour(const AnchorTable& table, const PathRecord& p, int32_t pos, int32_t step) {
    int32_t k = pos - p.first + step;
    if (k < 0) k = p.count - 1;
    if (k >= p.count) k = 0;
    return table.PointAt(p.first + k);
}

inline void PairPaths(AnchorTable& table, const RunSettings& settings) {
    const double snap = settings.snapDistance;
    auto coincide = [&](FloatPoint a, FloatPoint b) { return PointsCoincide(a.x, a.y, b.x, b.y, snap) != 0; };
    auto inBox = [&](FloatPoint a, const PathRecord& t) {
        return PointInWidenedBox(a.x, a.y, t.box.minX, t.box.minY, t.box.maxX, t.box.maxY, snap) != 0;
    };
    for (size_t m = 1; m < table.paths.size(); ++m) {
        const PathRecord pm = table.paths[m];
        if (settings.continuity && !pm.closed && pm.count > 1) {
            for (const int32_t pos : {pm.first, pm.first + pm.count - 1}) {
                const FloatPoint p = table.anchors[static_cast<size_t>(pos)].point;
                for (size_t t = 0; t < m; ++t) {
                    const PathRecord& pt = table.paths[t];
                    if (pt.closed || pt.count <= 1 || !inBox(p, pt)) continue;
                    for (const int32_t q : {pt.first, pt.first + pt.count - 1}) {
                        AnchorRecord& rq = table.anchors[static_cast<size_t>(q)];
                        if (rq.junction >= 0 || !coincide(p, rq.point)) continue;
                        table.junctions.push_back({q, pos,
                                                   {static_cast<float>((double(p.x) + rq.point.x) / 2),
                                                    static_cast<float>((double(p.y) + rq.point.y) / 2)}});
                        const auto j = static_cast<int32_t>(table.junctions.size() - 1);
                        rq.junction = j;
                        rq.endMark = q == pt.first ? 1 : -1;
                        table.anchors[static_cast<size_t>(pos)].junction = j;
                        table.anchors[static_cast<size_t>(pos)].endMark = pos == pm.first ? 1 : -1;
                    }
                }
            }
        }
        if (!settings.branches) continue;
        for (int32_t k = 0; k < pm.count; ++k) {
            const int32_t pos = pm.first + k;
            AnchorRecord& rp = table.anchors[static_cast<size_t>(pos)];
            if (rp.junction >= 0) continue;
            const bool endP = IsOpenEnd(pm, pos);
            for (size_t t = 0; t < m; ++t) {
                const PathRecord& pt = table.paths[t];
                if (!inBox(rp.point, pt)) continue;
                for (int32_t q = pt.first; q < pt.first + pt.count; ++q) {
                    AnchorRecord& rq = table.anchors[static_cast<size_t>(q)];
                    if (rq.junction >= 0) continue;
                    const int kind = (endP ? 1 : 0) + (IsOpenEnd(pt, q) ? 2 : 0);
                    if (!coincide(rp.point, rq.point)) continue;
                    if (kind == 2) {
                        const auto [x, y] = SmoothPoint(settings.smoothing, Neighbour(table, pm, pos, -1), rp.point,
                                                        Neighbour(table, pm, pos, 1));
                        rq.point = {static_cast<float>(x), static_cast<float>(y)};
                    } else if (kind == 1) {
                        const auto [x, y] = SmoothPoint(settings.smoothing, Neighbour(table, pt, q, -1), rq.point,
                                                        Neighbour(table, pt, q, 1));
                        rp.point = {static_cast<float>(x), static_cast<float>(y)};
                    }
                }
            }
        }
    }
}

}  // namespace plain
