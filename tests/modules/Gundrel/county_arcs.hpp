// A generated county map as arcs, the way a topological map stores it: each
// arc runs from one junction to the next, shared by the two counties on its
// sides. The counties are the bricks of a jittered brick wall (six
// neighbours each, junctions of three arcs); some inner arcs are left out,
// merging two counties, and the arcs through a junction left with two are
// joined. Each lattice edge of an arc gets up to five noisy inner points,
// some of them a fraction of a point from a junction (short pieces there);
// about a third of the arcs are smooth curves; some counties hold an island,
// a loop arc whose ends meet. Arcs are in a shuffled order and direction.
// Used by the benchmark at map sizes and by the tests on small sheets.
#pragma once

#include <geometry/random.hpp>
#include <sdk/types.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace county {

struct Map {
    std::vector<std::vector<PathSegment>> arcs;
    int islands = 0;
};

// columns x rows lattice cells (a county is two cells wide), cells of
// 20 x 28 points from the origin moved by offset.
inline Map Arcs(uint32_t seed, int columns, int rows, float offset = 0.0f) {
    LinearCongruentialGenerator random(seed);
    const auto uniform = [&] { return static_cast<float>(random.NextUniform()); };
    const int W = columns, H = rows;
    const auto id = [&](int i, int j) { return j * (W + 1) + i; };
    const std::size_t vertexCount = static_cast<std::size_t>((W + 1) * (H + 1));
    std::vector<FloatPoint> at(vertexCount);
    for (int j = 0; j <= H; ++j)
        for (int i = 0; i <= W; ++i) {
            const bool edgeX = i == 0 || i == W, edgeY = j == 0 || j == H;
            const float jx = edgeX ? 0.0f : (uniform() - 0.5f) * 8.0f, jy = edgeY ? 0.0f : (uniform() - 0.5f) * 8.0f;
            at[static_cast<std::size_t>(id(i, j))] = {offset + static_cast<float>(i) * 20.0f + jx,
                                                      offset + static_cast<float>(j) * 28.0f + jy};
        }
    // The lattice edges: every horizontal one, every other vertical one
    // (bricks), the frame's verticals all.
    struct Edge {
        int a, b;
        bool inner;
        bool gone = false;
    };
    std::vector<Edge> edges;
    for (int j = 0; j <= H; ++j)
        for (int i = 0; i < W; ++i) edges.push_back({id(i, j), id(i + 1, j), j > 0 && j < H});
    for (int j = 0; j < H; ++j)
        for (int i = 0; i <= W; ++i)
            if (i == 0 || i == W || (i + j) % 2 == 0) edges.push_back({id(i, j), id(i, j + 1), i > 0 && i < W});
    std::vector<int> degree(vertexCount, 0);
    for (const Edge& e : edges) ++degree[static_cast<std::size_t>(e.a)], ++degree[static_cast<std::size_t>(e.b)];
    // Merged counties: an inner edge goes where both its ends keep three.
    for (Edge& e : edges)
        if (e.inner && random.Next() % 100 < 9 && degree[static_cast<std::size_t>(e.a)] >= 3 &&
            degree[static_cast<std::size_t>(e.b)] >= 3) {
            e.gone = true;
            --degree[static_cast<std::size_t>(e.a)], --degree[static_cast<std::size_t>(e.b)];
        }
    std::vector<std::vector<int>> incident(vertexCount);
    for (std::size_t k = 0; k < edges.size(); ++k)
        if (!edges[k].gone) {
            incident[static_cast<std::size_t>(edges[k].a)].push_back(static_cast<int>(k));
            incident[static_cast<std::size_t>(edges[k].b)].push_back(static_cast<int>(k));
        }
    // The noisy points of one lattice edge from a to b (b excluded).
    const auto stretch = [&](int a, int b, std::vector<FloatPoint>& out) {
        const FloatPoint p = at[static_cast<std::size_t>(a)], q = at[static_cast<std::size_t>(b)];
        out.push_back(p);
        const float dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
        const float nx = -dy / length, ny = dx / length;
        if (random.Next() % 5 == 0) {  // a short piece at the junction
            const float s = 0.2f + uniform() * 0.5f;
            out.push_back({p.x + dx / length * s, p.y + dy / length * s});
        }
        const int inner = static_cast<int>(random.Next() % 6);
        for (int k = 1; k <= inner; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(inner + 1) + (uniform() - 0.5f) * 0.1f;
            const float o = (uniform() - 0.5f) * 2.0f;
            out.push_back({p.x + dx * t + nx * o, p.y + dy * t + ny * o});
        }
    };
    // Arcs: from each junction (degree 3 or more) along each of its edges
    // through degree-two vertices to the next junction.
    Map map;
    std::vector<uint8_t> used(edges.size(), 0);
    const auto smooth = [&](const std::vector<FloatPoint>& points) {
        std::vector<PathSegment> s;
        const std::size_t n = points.size();
        for (std::size_t k = 0; k < n; ++k) {
            const FloatPoint p = points[k];
            const FloatPoint prev = points[k > 0 ? k - 1 : k], next = points[k + 1 < n ? k + 1 : k];
            const float tx = (next.x - prev.x) * 0.2f, ty = (next.y - prev.y) * 0.2f;
            s.push_back(PathSegment{p, {p.x - tx, p.y - ty}, {p.x + tx, p.y + ty}, 0});
        }
        s.front().in = s.front().anchor;
        s.back().out = s.back().anchor;
        return s;
    };
    const auto emit = [&](std::vector<FloatPoint>& points) {
        if (random.Next() % 2 == 0) std::reverse(points.begin(), points.end());
        if (random.Next() % 3 == 0) {
            map.arcs.push_back(smooth(points));
        } else {
            std::vector<PathSegment> s;
            for (const FloatPoint& p : points) s.push_back(PathSegment{p, p, p, 1});
            map.arcs.push_back(std::move(s));
        }
    };
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (incident[v].size() < 3) continue;
        for (const int first : incident[v]) {
            if (used[static_cast<std::size_t>(first)]) continue;
            std::vector<FloatPoint> points;
            int here = static_cast<int>(v), edge = first;
            for (;;) {
                used[static_cast<std::size_t>(edge)] = 1;
                const Edge& e = edges[static_cast<std::size_t>(edge)];
                const int there = e.a == here ? e.b : e.a;
                stretch(here, there, points);
                here = there;
                const std::vector<int>& next = incident[static_cast<std::size_t>(here)];
                if (next.size() != 2) break;
                edge = next[0] == edge ? next[1] : next[0];
                if (used[static_cast<std::size_t>(edge)]) break;
            }
            points.push_back(at[static_cast<std::size_t>(here)]);
            emit(points);
        }
    }
    // Islands: a small loop inside some of the bricks.
    for (int j = 1; j + 1 < H; ++j)
        for (int i = 1; i + 2 < W; ++i) {
            if ((i + j) % 2 != 0 || random.Next() % 100 >= 4) continue;
            const float cx = offset + static_cast<float>(i + 1) * 20.0f, cy = offset + (static_cast<float>(j) + 0.5f) * 28.0f;
            std::vector<FloatPoint> loop;
            const int n = 5 + static_cast<int>(random.Next() % 5);
            for (int k = 0; k < n; ++k) {
                const double a = 2 * 3.141592653589793 * k / n;
                const float r = 3.0f + uniform() * 2.0f;
                loop.push_back({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
            }
            loop.push_back(loop.front());
            emit(loop);
            ++map.islands;
        }
    // Shuffled, as a file written by another program lists them.
    for (std::size_t k = map.arcs.size(); k > 1; --k) {
        const std::size_t r = (static_cast<std::size_t>(random.Next()) * 32768u + random.Next()) % k;
        std::swap(map.arcs[k - 1], map.arcs[r]);
    }
    return map;
}

}  // namespace county
