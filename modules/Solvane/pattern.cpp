#include "pattern.hpp"

#include <geometry/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>

namespace solvane {
namespace {

// PointOutsideClosedPolygon's answer, reached faster. The angle sum is
// 2 pi times the winding number whenever the point keeps clear of every edge
// (each edge then subtends less than pi by a wide margin), so for such a
// point the winding number by crossings gives the same answer; a point
// within kNearEdge of an edge, or beyond the ring's corners, is decided as
// the angle sum decides it.
bool Outside(Ring& ring, double x, double y) {
    if (x < ring.minX || x > ring.maxX || y < ring.minY || y > ring.maxY) return true;
    constexpr double kNearEdge = 1e-3;
    const int32_t n = ring.Count();
    const FloatPoint* p = ring.points.data();
    int winding = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double ax = p[i].x, ay = p[i].y;
        const double bx = p[i + 1 == n ? 0 : i + 1].x, by = p[i + 1 == n ? 0 : i + 1].y;
        const double ex = bx - ax, ey = by - ay, qx = x - ax, qy = y - ay;
        const double length2 = ex * ex + ey * ey;
        const double t = length2 > 0 ? std::clamp((qx * ex + qy * ey) / length2, 0.0, 1.0) : 0.0;
        const double dx = qx - t * ex, dy = qy - t * ey;
        if (dx * dx + dy * dy <= kNearEdge * kNearEdge)
            return PointOutsideClosedPolygon(std::span<FloatPoint>(ring.points), n, x, y) != 0;
        const double cross = ex * qy - ey * qx;
        if (ay <= y) {
            if (by > y && cross > 0) ++winding;
        } else if (by <= y && cross < 0) {
            --winding;
        }
    }
    return winding == 0;
}

// Whether all nine test points of the box (x +- hx, y +- hy) lie inside the
// ring; stops at the first one outside.
bool AllNineInside(Ring& ring, double x, double y, double hx, double hy) {
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
            if (Outside(ring, x + a * hx, y + b * hy)) return false;
    return true;
}

// Whether any of the nine test points lies inside the ring. A box that lies
// wholly beyond the ring's corners has no point inside.
bool AnyOfNineInside(Ring& ring, double x, double y, double hx, double hy) {
    if (x - hx > ring.maxX || x + hx < ring.minX || y - hy > ring.maxY || y + hy < ring.minY) return false;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
            if (!Outside(ring, x + a * hx, y + b * hy)) return true;
    return false;
}

// The acceptance test's count of test points inside: 9, 5 to 8 (given as 5)
// or 4 and fewer (given as 4); the class is all the grid needs.
int InsideClass(Ring& ring, double x, double y, double hx, double hy) {
    int outside = 0;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
            if (Outside(ring, x + a * hx, y + b * hy) && ++outside >= 5) return 4;
    return outside == 0 ? 9 : 5;
}

bool StrictOverlap(double l1, double r1, double b1, double t1, double l2, double r2, double b2, double t2) {
    return r1 > l2 && r2 > l1 && t1 > b2 && t2 > b1;
}

}  // namespace

bool OutsideRing(Ring& ring, double x, double y) { return Outside(ring, x, y); }

Ring MakeRing(std::vector<FloatPoint> anchors, double strokeWidth, bool closed) {
    Ring ring;
    ring.strokeWidth = strokeWidth;
    ring.closed = closed;
    if (!anchors.empty()) {
        ring.minX = ring.maxX = anchors.front().x;
        ring.minY = ring.maxY = anchors.front().y;
        for (const FloatPoint& p : anchors) {
            ring.minX = std::min(ring.minX, p.x);
            ring.maxX = std::max(ring.maxX, p.x);
            ring.minY = std::min(ring.minY, p.y);
            ring.maxY = std::max(ring.maxY, p.y);
        }
        anchors.push_back(anchors.front());
    }
    ring.points = std::move(anchors);
    return ring;
}

std::array<int, 6> RoundedShares(const std::array<float, 6>& percent, int count) {
    std::array<int, 6> r{};
    count = std::clamp(count, 0, 6);
    if (count == 0) return r;
    int sum = 0;
    for (int k = 0; k < count; ++k) {
        r[k] = static_cast<int>(std::floor(std::clamp(static_cast<double>(percent[k]), 0.0, 100.0) + 0.5));
        sum += r[k];
    }
    if (sum <= 100) {
        r[0] += 100 - sum;
        return r;
    }
    for (; sum > 100; --sum) {
        int largest = 0;
        for (int k = 1; k < count; ++k)
            if (r[k] > r[largest]) largest = k;
        --r[largest];
    }
    return r;
}

std::array<int16_t, 100> TypeTable(const std::array<int, 6>& rounded, int count) {
    std::array<int16_t, 100> table{};
    std::size_t at = 0;
    for (int k = 0; k < std::clamp(count, 0, 6); ++k)
        for (int i = 0; i < rounded[k] && at < table.size(); ++i) table[at++] = static_cast<int16_t>(k);
    return table;
}

void PlaceGrid(PatternContext& context, PatternArea& area, PlacementGrid& grid) {
    const PatternSettings& s = context.settings;
    Ring& outer = area.outer;
    grid = PlacementGrid{};
    grid.x0 = outer.minX - 1.5 * s.columnSpacing;
    grid.y0 = outer.minY - 1.5 * s.rowSpacing;
    const double m1 = outer.strokeWidth / 2 + s.borderDistance;
    const double yEnd = outer.maxY + 1.5 * s.rowSpacing;
    const double xEnd = outer.maxX + 1.5 * s.columnSpacing;
    int64_t row = 0;
    for (double y = grid.y0; y < yEnd; y += s.rowSpacing) {
        ++row;
        grid.rowStart.push_back(grid.records.size());
        int32_t cells = 0;
        double x = grid.x0 + ((s.diagonal && row % 2 == 1) ? s.columnSpacing / 2 : 0.0);
        for (; x < xEnd; x += s.columnSpacing, ++cells) {
            Placement cell;
            cell.symbol = context.types[context.random.Next() % 100];
            const SymbolSize& size = context.sizes[static_cast<std::size_t>(cell.symbol)];
            const double hx = (size.width + m1) / 2, hy = (size.height + m1) / 2;
            int tries = 0, inside = 8;
            double px = x, py = y;
            while (inside != 9 && tries < 10 && inside > 4) {
                ++tries;
                px = x + (context.random.NextUniform() - 0.5) * s.horizontalVariation * s.columnSpacing / 100;
                py = y + (context.random.NextUniform() - 0.5) * s.verticalVariation * s.rowSpacing / 100;
                inside = InsideClass(outer, px, py, hx, hy);
            }
            cell.x = static_cast<float>(px);
            cell.y = static_cast<float>(py);
            cell.status = static_cast<int16_t>(inside == 9 ? tries : 0);
            grid.records.push_back(cell);
        }
        grid.rowCount.push_back(cells);
    }
}

int32_t SeparateOverlaps(const PatternContext& context, PlacementGrid& grid) {
    const PatternSettings& s = context.settings;
    const double step = std::max(s.columnSpacing, s.rowSpacing) / 50;
    constexpr int kMaxMovesPerPair = 1000;
    static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    auto half = [&](int16_t k) {
        const SymbolSize& size = context.sizes[static_cast<std::size_t>(k)];
        return std::pair{(size.width + s.minHorizontalDistance) / 2, (size.height + s.minVerticalDistance) / 2};
    };
    auto overlap = [&](double px, double py, int16_t pk, double qx, double qy, int16_t qk) {
        const auto [pw, ph] = half(pk);
        const auto [qw, qh] = half(qk);
        return StrictOverlap(px - pw, px + pw, py - ph, py + ph, qx - qw, qx + qw, qy - qh, qy + qh);
    };
    // One step of a symbol towards its cell point; none when it sits on it.
    auto towardsCell = [&](double& x, double& y, double gx, double gy) {
        const double ex = x - gx, ey = y - gy;
        if (ex == 0.0 && ey == 0.0) return;
        const double f = (std::abs(ey) < std::abs(ex) ? std::abs(ex) : std::abs(ey)) / step;
        x -= ex / f;
        y -= ey / f;
    };

    const int32_t rows = static_cast<int32_t>(grid.rowCount.size());
    int32_t previous = 1;
    for (int pass = 0; previous > 0 && pass <= 100; ++pass) {
        int32_t found = 0;
        for (int32_t r = 1; r + 1 < rows; ++r) {
            for (int32_t c = 1; c + 1 < grid.rowCount[r]; ++c) {
                Placement& p = grid.records[grid.rowStart[r] + c];
                if (p.status <= 0) continue;
                for (const auto& [dr, dc] : kNeighbours) {
                    const int32_t rr = r + dr, cc = c + dc;
                    if (cc < 0 || cc >= grid.rowCount[rr]) continue;
                    Placement& q = grid.records[grid.rowStart[rr] + cc];
                    if (q.status <= 0) continue;
                    double px = p.x, py = p.y, qx = q.x, qy = q.y;
                    if (!overlap(px, py, p.symbol, qx, qy, q.symbol)) continue;
                    ++found;
                    for (int moves = 0; moves < kMaxMovesPerPair && overlap(px, py, p.symbol, qx, qy, q.symbol);
                         ++moves) {
                        if (s.diagonal) {
                            const double dx = qx - px, dy = qy - py;
                            if (dx == 0.0 && dy == 0.0) {
                                px -= step;
                                qx += step;
                                continue;
                            }
                            const double f = (std::abs(dy) < std::abs(dx) ? std::abs(dx) : std::abs(dy)) / step;
                            px -= dx / f;
                            py -= dy / f;
                            qx += dx / f;
                            qy += dy / f;
                        } else {
                            towardsCell(px, py, grid.x0 + c * s.columnSpacing, grid.y0 + r * s.rowSpacing);
                            towardsCell(qx, qy, grid.x0 + cc * s.columnSpacing, grid.y0 + rr * s.rowSpacing);
                        }
                    }
                    p.x = static_cast<float>(px);
                    p.y = static_cast<float>(py);
                    q.x = static_cast<float>(qx);
                    q.y = static_cast<float>(qy);
                }
            }
        }
        previous = found;
    }
    return previous;
}

void ClearPlacements(PatternContext& context, PatternArea& area, PlacementGrid& grid) {
    const PatternSettings& s = context.settings;
    const double m2 = 0.9 * area.outer.strokeWidth + 2 * s.borderDistance;
    auto size = [&](const Placement& p) { return context.sizes[static_cast<std::size_t>(p.symbol)]; };

    for (Placement& p : grid.records) {
        if (p.status <= 0) continue;
        const SymbolSize z = size(p);
        if (!AllNineInside(area.outer, p.x, p.y, (z.width + m2) / 2, (z.height + m2) / 2)) p.status = 0;
    }
    for (Ring& hole : area.holes)
        for (Placement& p : grid.records) {
            if (p.status <= 0) continue;
            const SymbolSize z = size(p);
            if (AnyOfNineInside(hole, p.x, p.y, (z.width + m2) / 2, (z.height + m2) / 2)) p.status = 0;
        }
    if (!s.avoidObstacles || context.obstacles.empty()) return;

    // Only obstacles whose corners reach the test boxes of the live symbols
    // can remove one; the others are passed over without changing a result.
    double reachL = std::numeric_limits<double>::max(), reachB = reachL;
    double reachR = std::numeric_limits<double>::lowest(), reachT = reachR;
    double largestStroke = 0.0;
    for (const Ring& o : context.obstacles) largestStroke = std::max(largestStroke, o.strokeWidth);
    const double m3Max = 2 * s.obstacleDistance + largestStroke;
    for (const Placement& p : grid.records) {
        if (p.status <= 0) continue;
        const SymbolSize z = size(p);
        reachL = std::min(reachL, p.x - (z.width + m3Max) / 2);
        reachR = std::max(reachR, p.x + (z.width + m3Max) / 2);
        reachB = std::min(reachB, p.y - (z.height + m3Max) / 2);
        reachT = std::max(reachT, p.y + (z.height + m3Max) / 2);
    }
    for (Ring& o : context.obstacles) {
        if (o.maxX < reachL || o.minX > reachR || o.maxY < reachB || o.minY > reachT) continue;
        const double m3 = 2 * s.obstacleDistance + o.strokeWidth;
        for (Placement& p : grid.records) {
            if (p.status <= 0) continue;
            const SymbolSize z = size(p);
            const double hx = (z.width + m3) / 2, hy = (z.height + m3) / 2;
            const bool hit = o.closed ? AnyOfNineInside(o, p.x, p.y, hx, hy)
                                      : RectangleTouchesPolyline(o.points.data(), o.Count(), o.maxX, o.maxY, o.minX,
                                                                 o.minY, p.x - hx, p.y + hy, p.x + hx, p.y - hy) != 0;
            if (hit) p.status = 0;
        }
    }
}

bool FillGaps(PatternContext& context, PatternArea& area, const PlacementGrid& grid, const EmitSymbol& emit) {
    const PatternSettings& s = context.settings;
    const Ring& outer = area.outer;
    const double cw = s.columnSpacing / 3, ch = s.rowSpacing / 3;
    const double x0 = outer.minX - 1.5 * s.columnSpacing, y0 = outer.minY - 1.5 * s.rowSpacing;
    const double fx = ((static_cast<double>(outer.maxX) - outer.minX) + 3 * s.columnSpacing) / cw;
    const double fy = ((static_cast<double>(outer.maxY) - outer.minY) + 3 * s.rowSpacing) / ch;
    constexpr double kMaxCells = 4.0e9;
    if (!(fx >= 1 && fy >= 1)) return true;
    if (fx * fy > kMaxCells) return false;
    const int64_t nx = static_cast<int64_t>(fx), ny = static_cast<int64_t>(fy);
    std::vector<int16_t> cells;
    try {
        cells.assign(static_cast<std::size_t>(nx * ny), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto at = [&](int64_t ix, int64_t iy) -> int16_t& { return cells[static_cast<std::size_t>(ix * ny + iy)]; };
    auto cx = [&](int64_t ix) { return x0 + static_cast<double>(ix) * cw; };
    auto cy = [&](int64_t iy) { return y0 + static_cast<double>(iy) * ch; };

    const double m1 = outer.strokeWidth / 2 + s.borderDistance;
    {
        const double hx = cw / 2 + m1, hy = ch / 2 + m1;
        for (int64_t ix = 0; ix < nx; ++ix)
            for (int64_t iy = 0; iy < ny; ++iy) {
                const double x = cx(ix), y = cy(iy);
                if (x - hx < outer.minX || x + hx > outer.maxX || y - hy < outer.minY || y + hy > outer.maxY) continue;
                if (AllNineInside(area.outer, x, y, hx, hy)) at(ix, iy) = 1;
            }
        for (Ring& hole : area.holes)
            for (int64_t ix = 0; ix < nx; ++ix)
                for (int64_t iy = 0; iy < ny; ++iy)
                    if (at(ix, iy) == 1 && AnyOfNineInside(hole, cx(ix), cy(iy), hx, hy)) at(ix, iy) = 0;
    }
    if (s.avoidObstacles && !context.obstacles.empty()) {
        for (Ring& o : context.obstacles) {
            const double m3 = 2 * s.obstacleDistance + o.strokeWidth;
            const double hx = cw / 2 + m3, hy = ch / 2 + m3;
            // Cells whose box cannot reach the obstacle's corners keep their value.
            const int64_t ixFrom = std::max<int64_t>(0, static_cast<int64_t>(std::floor((o.minX - hx - x0) / cw)) - 1);
            const int64_t ixTo = std::min<int64_t>(nx - 1, static_cast<int64_t>(std::ceil((o.maxX + hx - x0) / cw)) + 1);
            const int64_t iyFrom = std::max<int64_t>(0, static_cast<int64_t>(std::floor((o.minY - hy - y0) / ch)) - 1);
            const int64_t iyTo = std::min<int64_t>(ny - 1, static_cast<int64_t>(std::ceil((o.maxY + hy - y0) / ch)) + 1);
            for (int64_t ix = ixFrom; ix <= ixTo; ++ix)
                for (int64_t iy = iyFrom; iy <= iyTo; ++iy) {
                    if (at(ix, iy) != 1) continue;
                    const double x = cx(ix), y = cy(iy);
                    const bool hit = o.closed ? AnyOfNineInside(o, x, y, hx, hy)
                                              : RectangleTouchesPolyline(o.points.data(), o.Count(), o.maxX, o.maxY,
                                                                         o.minX, o.minY, x - hx, y + hy, x + hx,
                                                                         y - hy) != 0;
                    if (hit) at(ix, iy) = 0;
                }
        }
    }
    {
        // The occupied zone of a placed symbol of size w x h at (x, y) is
        // [x - 1.5w, x + 0.5w] x [y - 1.5h, y + 0.5h]; it holds the symbol's
        // bounds. Each zone clears the cells whose box overlaps it.
        const double hx = cw / 2 + s.minHorizontalDistance, hy = ch / 2 + s.minVerticalDistance;
        for (const Placement& p : grid.records) {
            if (p.status <= 0) continue;
            const SymbolSize& z = context.sizes[static_cast<std::size_t>(p.symbol)];
            const double l = p.x - 1.5 * z.width, r = p.x + 0.5 * z.width;
            const double b = p.y - 1.5 * z.height, t = p.y + 0.5 * z.height;
            const int64_t ixFrom = std::max<int64_t>(0, static_cast<int64_t>(std::floor((l - hx - x0) / cw)) - 1);
            const int64_t ixTo = std::min<int64_t>(nx - 1, static_cast<int64_t>(std::ceil((r + hx - x0) / cw)) + 1);
            const int64_t iyFrom = std::max<int64_t>(0, static_cast<int64_t>(std::floor((b - hy - y0) / ch)) - 1);
            const int64_t iyTo = std::min<int64_t>(ny - 1, static_cast<int64_t>(std::ceil((t + hy - y0) / ch)) + 1);
            for (int64_t ix = ixFrom; ix <= ixTo; ++ix)
                for (int64_t iy = iyFrom; iy <= iyTo; ++iy) {
                    const double x = cx(ix), y = cy(iy);
                    if (at(ix, iy) == 1 && StrictOverlap(x - hx, x + hx, y - hy, y + hy, l, r, b, t)) at(ix, iy) = 0;
                }
        }
    }

    auto add = [&](double x, double y) {
        const int16_t k = context.types[context.random.Next() % 100];
        const double jx = (context.random.NextUniform() - 0.5) * s.horizontalVariation * s.columnSpacing / 400;
        const double jy = (context.random.NextUniform() - 0.5) * s.verticalVariation * s.rowSpacing / 400;
        return emit(k, x + jx, y + jy);
    };
    auto takeBlock = [&](int64_t ixFrom, int64_t ixTo, int64_t iyFrom, int64_t iyTo) {
        for (int64_t ix = ixFrom; ix <= ixTo; ++ix)
            for (int64_t iy = iyFrom; iy <= iyTo; ++iy)
                if (at(ix, iy) != 1) return false;
        for (int64_t ix = ixFrom; ix <= ixTo; ++ix)
            for (int64_t iy = iyFrom; iy <= iyTo; ++iy) at(ix, iy) = 0;
        return true;
    };
    for (int64_t ix = 1; ix + 2 <= nx; ++ix)
        for (int64_t iy = 1; iy + 2 <= ny; ++iy)
            if (takeBlock(ix - 1, ix + 1, iy - 1, iy + 1) && !add(cx(ix), cy(iy))) return true;
    for (int64_t ix = 1; ix + 1 <= nx; ++ix)
        for (int64_t iy = 1; iy + 2 <= ny; ++iy)
            if (takeBlock(ix - 1, ix, iy - 1, iy + 1) && !add(x0 + (static_cast<double>(ix) - 0.5) * cw, cy(iy)))
                return true;
    for (int64_t ix = 1; ix + 2 <= nx; ++ix)
        for (int64_t iy = 1; iy + 1 <= ny; ++iy)
            if (takeBlock(ix - 1, ix + 1, iy - 1, iy) && !add(cx(ix), y0 + (static_cast<double>(iy) - 0.5) * ch))
                return true;
    return true;
}

int32_t RectangleOutcode(double left, double top, double right, double bottom, double x, double y) {
    int32_t code = 0;
    if (x < left) code -= 1;
    if (x > right) code += 1;
    if (y < bottom) code -= 10;
    if (y > top) code += 10;
    return code;
}

int32_t RectangleTouchesPolyline(const FloatPoint* points, int32_t n, float maxX, float maxY, float minX, float minY,
                                 double left, double top, double right, double bottom) {
    if (!(maxX > left && minX < right && maxY > bottom && minY < top)) return 0;
    auto in = [](int32_t c, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); };
    auto between = [](double v, double a, double b) { return v > std::min(a, b) && v < std::max(a, b); };
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double x1 = points[i].x, y1 = points[i].y, x2 = points[i + 1].x, y2 = points[i + 1].y;
        const int32_t c1 = RectangleOutcode(left, top, right, bottom, x1, y1);
        const int32_t c2 = RectangleOutcode(left, top, right, bottom, x2, y2);
        if (c1 == 0 || c2 == 0) return 1;
        if ((in(c1, {-1, 9, -11}) && in(c2, {-1, 9, -11})) || (in(c1, {9, 10, 11}) && in(c2, {9, 10, 11})) ||
            (in(c1, {1, 11, -9}) && in(c2, {1, 11, -9})) || (in(c1, {-9, -10, -11}) && in(c2, {-9, -10, -11})))
            continue;
        if (x1 == x2 || y1 == y2) return 1;
        if ((c1 == 10 && c2 == -10) || (c1 == -10 && c2 == 10) || (c1 == -1 && c2 == 1) || (c1 == 1 && c2 == -1))
            return 1;
        const double slope = (y2 - y1) / (x2 - x1);
        const double j = y1 + (left - x1) * slope, k = x1 + (top - y1) / slope;
        const double m = y1 + (right - x1) * slope, l = x1 + (bottom - y1) / slope;
        if ((bottom < j && j < top && between(j, y1, y2)) || (left < k && k < right && between(k, x1, x2)) ||
            (bottom < m && m < top && between(m, y1, y2)) || (left < l && l < right && between(l, x1, x2)))
            return 1;
    }
    return 0;
}

}  // namespace solvane
