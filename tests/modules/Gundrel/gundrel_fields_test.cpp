// The area builder on lines as digitisers draw them, against polygonize of
// the same lines written in the test: lines that meet at a point inside
// another line or at its inner vertex, borders digitised twice with other
// points or in pieces, islands and bays, fields round a larger ring, and a
// sweep of seeded crossing-free networks of all of these.
#include "gundrel.hpp"
#include "polygonize_oracle.hpp"

#include "gundrel_fixture.hpp"
#include "tests/support/path_points.hpp"

#include <geometry/random.hpp>
#include <host/model/document.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using testsupport::Corner;

using FieldLine = std::vector<polygonize::Point>;

// An area as written: a path, or a compound path of an outline and holes.
struct WrittenArea {
    double outline = 0, holes = 0;
    int holeCount = 0;
    double cx = 0, cy = 0;
    bool evenOdd = true;         // every member of a compound filled even-odd
    bool holesAgainst = true;    // every hole runs against the outline
};

double RingArea(const std::vector<PathSegment>& ring, double* cx = nullptr, double* cy = nullptr) {
    const double ox = ring.front().anchor.x, oy = ring.front().anchor.y;
    double a2 = 0, sx = 0, sy = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const FloatPoint& p = ring[i].anchor;
        const FloatPoint& q = ring[(i + 1) % ring.size()].anchor;
        const double px = p.x - ox, py = p.y - oy, qx = q.x - ox, qy = q.y - oy, c = px * qy - qx * py;
        a2 += c, sx += (px + qx) * c, sy += (py + qy) * c;
    }
    if (cx != nullptr && a2 != 0) *cx = ox + sx / (3 * a2), *cy = oy + sy / (3 * a2);
    return a2 / 2;
}

class GundrelFields : public GundrelDocumentTest {
protected:
    GundrelFields() : GundrelDocumentTest("Areas") {}

    gundrel::RunCounts Run(const std::vector<FieldLine>& lines, int32_t depth = 30) {
        for (const FieldLine& l : lines) {
            std::vector<PathSegment> s;
            for (const auto& p : l) s.push_back(Corner(p.x, p.y));
            Add(s);
        }
        gundrel::AreaSearchParameters b{};
        gundrel::WriteDefaults(&b);
        b.depth = depth;
        b.maxSeconds = 1000;
        std::strcpy(b.layerName, "Areas");
        gundrel::RunCounts c;
        EXPECT_EQ(gundrel::BuildAreas(b, nullptr, &c), kNoErr);
        return c;
    }

    std::vector<WrittenArea> Written() {
        std::vector<WrittenArea> out;
        const auto visit = [&](const auto& self, const host::Art* art) -> void {
            if (art->type == kPathArt) {
                WrittenArea w;
                w.outline = std::fabs(RingArea(art->segments, &w.cx, &w.cy));
                out.push_back(w);
            } else if (art->type == kCompoundPathArt) {
                WrittenArea w;
                double outlineSign = 0;
                for (const auto& member : art->children) {
                    const double a = RingArea(member->segments, outlineSign == 0 ? &w.cx : nullptr, &w.cy);
                    w.evenOdd = w.evenOdd && member->style.get().evenOdd != 0;
                    if (outlineSign == 0) {
                        outlineSign = a;
                        w.outline = std::fabs(a);
                    } else {
                        w.holes += std::fabs(a);
                        ++w.holeCount;
                        w.holesAgainst = w.holesAgainst && a * outlineSign < 0;
                    }
                }
                out.push_back(w);
            } else {
                for (const auto& child : art->children) self(self, child.get());
            }
        };
        visit(visit, doc().layerByTitle("Areas")->root.get());
        return out;
    }
};

// Each polygon of polygonize matched by one area of the same outline and
// holes at the same place, holes against the outline and filled even-odd.
std::string CompareWithPolygonize(std::vector<WrittenArea> ours, const std::vector<polygonize::Polygon>& expected) {
    std::string problems;
    std::vector<bool> used(ours.size(), false);
    for (const polygonize::Polygon& p : expected) {
        bool found = false;
        for (std::size_t i = 0; i < ours.size() && !found; ++i)
            if (!used[i] && std::fabs(ours[i].outline - p.outline) < 0.05 && std::fabs(ours[i].holes - p.holes) < 0.05 &&
                ours[i].holeCount == p.holeCount && std::hypot(ours[i].cx - p.cx, ours[i].cy - p.cy) < 0.01)
                used[i] = found = true;
        if (!found)
            problems += " missing " + std::to_string(p.outline) + " - " + std::to_string(p.holes) + " (" + std::to_string(p.holeCount) +
                        " holes) at " + std::to_string(p.cx) + "," + std::to_string(p.cy) + ";";
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (!used[i])
            problems += " extra " + std::to_string(ours[i].outline) + " - " + std::to_string(ours[i].holes) + " at " +
                        std::to_string(ours[i].cx) + "," + std::to_string(ours[i].cy) + ";";
        if (ours[i].holeCount > 0 && !(ours[i].evenOdd && ours[i].holesAgainst)) problems += " a hole not against its outline;";
    }
    return problems;
}

FieldLine SquareLine(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

TEST_F(GundrelFields, TheFieldsAreThoseOfPolygonize) {
    struct Case {
        const char* name;
        std::vector<FieldLine> lines;
        std::size_t fields;
    };
    const Case cases[] = {
        // The right square's line starts at the first line's middle point:
        // every node of both squares lies on the ring round both.
        {"two squares and the ring round them",
         {{{10, 10}, {110, 10}, {110, 110}}, {{110, 110}, {10, 110}, {10, 10}}, {{110, 10}, {210, 10}, {210, 110}, {110, 110}}},
         2},
        // A line ends at the top's vertex x = 130 (not its middle) and at the
        // bottom's middle point.
        {"a junction at a vertex inside a line",
         {{{100, 100}, {130, 100}, {170, 100}, {200, 100}}, {{200, 100}, {200, 200}}, {{200, 200}, {130, 200}, {100, 200}},
          {{100, 200}, {100, 100}}, {{130, 100}, {130, 200}}},
         2},
        {"a line ending inside a segment",
         {{{100, 100}, {200, 100}, {200, 200}}, {{200, 200}, {100, 200}, {100, 100}}, {{140, 100}, {140, 200}}},
         2},
        // Two squares whose shared side is drawn with 2 points and again with
        // 3 (the third on the side), or whole and again in two pieces.
        {"a border twice, once with a point more",
         {{{100, 100}, {50, 100}, {50, 150}, {100, 150}}, {{100, 100}, {150, 100}, {150, 150}, {100, 150}},
          {{100, 100}, {100, 150}}, {{100, 150}, {100, 137}, {100, 100}}},
         2},
        {"a border whole and in two pieces",
         {{{100, 100}, {50, 100}, {50, 150}, {100, 150}}, {{100, 100}, {150, 100}, {150, 150}, {100, 150}},
          {{100, 100}, {100, 150}}, {{100, 100}, {100, 112}}, {{100, 112}, {100, 150}}},
         2},
        // A pond of three open paths inside a field: the field with a hole.
        {"an island",
         {{{0, 0}, {200, 0}, {200, 200}}, {{200, 200}, {0, 200}, {0, 0}},
          {{50, 50}, {100, 50}, {130, 80}}, {{130, 80}, {130, 110}}, {{130, 110}, {50, 110}, {50, 50}}},
         2},
        // A triangle hanging inside a field on the middle point of its side.
        {"a bay",
         {{{0, 0}, {100, 0}, {200, 0}}, {{200, 0}, {200, 200}, {0, 200}}, {{0, 200}, {0, 0}},
          {{100, 0}, {80, 60}, {120, 60}}, {{120, 60}, {100, 0}}},
         2},
        // An island in a lake in a field, and a loose line in the lake.
        {"islands in turn",
         {SquareLine(0, 0, 300, 300), SquareLine(50, 50, 250, 250), SquareLine(100, 100, 200, 200), {{60, 60}, {90, 70}}},
         3},
    };
    for (const Case& c : cases) {
        Fresh();
        std::vector<FieldLine> lines;
        // A square drawn as one line would meet itself: as two open paths.
        for (const FieldLine& l : c.lines) {
            if (l.size() == 5 && l.front().x == l.back().x && l.front().y == l.back().y) {
                lines.push_back({l[0], l[1], l[2]});
                lines.push_back({l[2], l[3], l[4]});
            } else {
                lines.push_back(l);
            }
        }
        const gundrel::RunCounts counts = Run(lines);
        const std::vector<polygonize::Polygon> expected = polygonize::Polygons(lines);
        EXPECT_EQ(expected.size(), c.fields) << c.name;
        EXPECT_EQ(counts.areas, static_cast<int64_t>(c.fields)) << c.name;
        EXPECT_EQ(counts.meetingsOffNodes, 0) << c.name;
        const std::string problems = CompareWithPolygonize(Written(), expected);
        EXPECT_TRUE(problems.empty()) << c.name << ":" << problems;
    }
}

// ---- the sweep -----------------------------------------------------------------

double AsFloat(double v) { return static_cast<double>(static_cast<float>(v)); }
polygonize::Point FloatAt(double x, double y) { return {AsFloat(x), AsFloat(y)}; }

// A network as digitisers draw one: a grid of n x n cells of 30 pt,
// corners jittered by up to 3 pt, each side a line of two to four points
// (inner points up to 2 pt off the side). In each cell at most one of: a
// line across from one side to the opposite one, ending at an inner vertex
// of each or, where a side has none, inside one of its segments; an island
// of two or three open paths; a bay, a triangle hanging on a point of the
// cell's bottom side. Some sides are drawn again with a point more on them,
// or whole and again in two pieces. Lines in shuffled order and direction.
// With `across`, a line of three points crosses the whole grid.
std::vector<FieldLine> DigitisedNetwork(uint32_t seed, int n, bool across = false) {
    LinearCongruentialGenerator random(seed * 2654435761u + 17u);
    const auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.NextUniform(); };
    std::vector<std::vector<polygonize::Point>> corner(static_cast<std::size_t>(n + 1), std::vector<polygonize::Point>(static_cast<std::size_t>(n + 1)));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            corner[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = FloatAt(100 + i * 30 + uniform(-3, 3), 100 + j * 30 + uniform(-3, 3));
    const auto side = [&](const polygonize::Point& a, const polygonize::Point& b) {
        FieldLine s{a};
        const int inner = static_cast<int>(random.Next() % 3);
        for (int k = 1; k <= inner; ++k) {
            const double t = static_cast<double>(k) / (inner + 1);
            s.push_back(FloatAt(a.x + (b.x - a.x) * t + uniform(-2, 2), a.y + (b.y - a.y) * t + uniform(-2, 2)));
        }
        s.push_back(b);
        return s;
    };
    // horizontal[i][j]: from corner (i, j) to (i + 1, j); vertical[i][j]: from (i, j) to (i, j + 1).
    std::vector<std::vector<FieldLine>> horizontal(static_cast<std::size_t>(n), std::vector<FieldLine>(static_cast<std::size_t>(n + 1)));
    std::vector<std::vector<FieldLine>> vertical(static_cast<std::size_t>(n + 1), std::vector<FieldLine>(static_cast<std::size_t>(n)));
    const auto c = [&](int i, int j) { return corner[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            if (i < n) horizontal[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = side(c(i, j), c(i + 1, j));
            if (j < n) vertical[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = side(c(i, j), c(i, j + 1));
        }
    // A point of a side near its middle: an inner vertex, or one inside the middle segment.
    const auto pointOn = [&](const FieldLine& l) {
        if (l.size() > 2 && random.Next() % 2 == 0) return l[1 + random.Next() % (l.size() - 2)];
        const std::size_t k = (l.size() - 1) / 2;
        const double t = uniform(0.3, 0.7);
        return FloatAt(l[k].x + (l[k + 1].x - l[k].x) * t, l[k].y + (l[k + 1].y - l[k].y) * t);
    };
    std::vector<FieldLine> lines;
    const auto split = [&](const FieldLine& l, std::size_t at) {
        lines.emplace_back(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        lines.emplace_back(l.begin() + static_cast<std::ptrdiff_t>(at), l.end());
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const polygonize::Point centre = FloatAt((c(i, j).x + c(i + 1, j + 1).x) / 2 + uniform(-1, 1), (c(i, j).y + c(i + 1, j + 1).y) / 2 + uniform(-1, 1));
            switch (random.Next() % 5) {
                case 0:
                    lines.push_back({pointOn(vertical[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]), centre,
                                     pointOn(vertical[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(j)])});
                    break;
                case 1: {
                    const int corners = 3 + static_cast<int>(random.Next() % 2);
                    FieldLine ring;
                    for (int k = 0; k < corners; ++k) {
                        const double a = 6.283185307179586 * (k + uniform(-0.2, 0.2)) / corners, r = uniform(2.5, 4);
                        ring.push_back(FloatAt(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
                    }
                    ring.push_back(ring.front());
                    const auto cut = static_cast<std::size_t>(1 + random.Next() % (ring.size() - 2));
                    split(ring, cut);
                    break;
                }
                case 2: {
                    // Near the middle of the side, narrow enough to keep off the others.
                    const FieldLine& bottom = horizontal[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                    const std::size_t k = (bottom.size() - 1) / 2;
                    const double t = uniform(0.4, 0.6);
                    const polygonize::Point p = bottom.size() == 3 && random.Next() % 2 == 0
                                                    ? bottom[1]
                                                    : FloatAt(bottom[k].x + (bottom[k + 1].x - bottom[k].x) * t,
                                                              bottom[k].y + (bottom[k + 1].y - bottom[k].y) * t);
                    const polygonize::Point x = FloatAt(p.x - uniform(1.5, 3), p.y + uniform(5, 7));
                    const polygonize::Point y = FloatAt(p.x + uniform(1.5, 3), p.y + uniform(5, 7));
                    lines.push_back({p, x, y});
                    lines.push_back({y, p});
                    break;
                }
                default: break;
            }
        }
    const auto addSide = [&](const FieldLine& l) {
        lines.push_back(l);
        const uint32_t r = random.Next() % 10;
        if (r == 0) {
            // Again with a point more on one of its segments.
            FieldLine copy = l;
            const auto k = static_cast<std::size_t>(random.Next() % (l.size() - 1));
            const double t = uniform(0.2, 0.8);
            copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                        FloatAt(l[k].x + (l[k + 1].x - l[k].x) * t, l[k].y + (l[k + 1].y - l[k].y) * t));
            lines.push_back(std::move(copy));
        } else if (r == 1 && l.size() > 2) {
            split(l, 1 + random.Next() % (l.size() - 2));  // whole and in two pieces
        }
    };
    for (const auto& column : horizontal)
        for (const FieldLine& l : column) addSide(l);
    for (const auto& column : vertical)
        for (const FieldLine& l : column) addSide(l);
    if (across) lines.push_back({FloatAt(90, 100 + uniform(10, 20)), FloatAt(100 + 15 * n + uniform(-1, 1), 100 + 15 * n + uniform(1, 3)),
                                 FloatAt(110 + 30 * n, 100 + 30 * n - uniform(10, 20))});
    for (FieldLine& l : lines)
        if (random.Next() % 2 == 0) std::reverse(l.begin(), l.end());
    for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[random.Next() % i]);
    return lines;
}

TEST_F(GundrelFields, DigitisedNetworksGiveTheFieldsOfPolygonize) {
    int failures = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Fresh();
        const std::vector<FieldLine> lines = DigitisedNetwork(seed, 4 + static_cast<int>(seed % 3));
        const gundrel::RunCounts counts = Run(lines);
        const std::vector<polygonize::Polygon> expected = polygonize::Polygons(lines);
        const std::string problems = CompareWithPolygonize(Written(), expected);
        EXPECT_EQ(counts.meetingsOffNodes, 0) << seed;
        EXPECT_EQ(counts.areas, static_cast<int64_t>(expected.size())) << seed;
        EXPECT_TRUE(problems.empty()) << "seed " << seed << ":" << problems;
        failures += problems.empty() ? 0 : 1;
    }
    EXPECT_EQ(failures, 0);
}

// A line across the grid crosses its lines away from any node: each
// crossing is a place said (the crossings lie far apart).
TEST_F(GundrelFields, ALineAcrossIsSaidWhereItCrosses) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        Fresh();
        const std::vector<FieldLine> lines = DigitisedNetwork(seed, 4, true);
        // The crossings of the line across (three points, its first and
        // last outside the grid) with every other piece, counted plainly.
        const FieldLine* across = nullptr;
        for (const FieldLine& l : lines)
            if (l.size() == 3 && (std::fabs(l.front().x - 90) < 1e-9 || std::fabs(l.back().x - 90) < 1e-9)) across = &l;
        ASSERT_NE(across, nullptr);
        std::vector<polygonize::Point> crossings;
        const auto side = [](polygonize::Point a, polygonize::Point b, polygonize::Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        for (const FieldLine& l : lines) {
            if (&l == across) continue;
            for (std::size_t k = 0; k + 1 < l.size(); ++k)
                for (std::size_t m = 0; m + 1 < across->size(); ++m) {
                    const polygonize::Point a = l[k], b = l[k + 1], p = (*across)[m], q = (*across)[m + 1];
                    const double d1 = side(a, b, p), d2 = side(a, b, q), d3 = side(p, q, a), d4 = side(p, q, b);
                    std::vector<polygonize::Point> found;
                    if (d1 * d2 < 0 && d3 * d4 < 0) {
                        const double t = d3 / (d3 - d4);
                        found.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
                    }
                    // A point of one within the node tolerance of the other touches it.
                    for (const auto& [v, u, w] : {std::tuple{a, p, q}, {b, p, q}, {p, a, b}, {q, a, b}}) {
                        const double dx = w.x - u.x, dy = w.y - u.y;
                        const double t = std::clamp(((v.x - u.x) * dx + (v.y - u.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                        if (std::hypot(v.x - u.x - t * dx, v.y - u.y - t * dy) <= 0.0001) found.push_back(v);
                    }
                    for (const polygonize::Point& x : found) {
                        bool known = false;
                        for (const polygonize::Point& y : crossings) known |= std::fabs(x.x - y.x) <= 0.1 && std::fabs(x.y - y.y) <= 0.1;
                        if (!known) crossings.push_back(x);
                    }
                }
        }
        ASSERT_FALSE(crossings.empty());
        const gundrel::RunCounts counts = Run(lines);
        EXPECT_EQ(counts.meetingsOffNodes, static_cast<int64_t>(crossings.size())) << seed;
        const std::vector<std::string> log = Log();
        ASSERT_EQ(log.size(), 7u) << seed;
        EXPECT_EQ(log[6], "An " + std::to_string(crossings.size()) +
                              " Stellen treffen sich Linien ausserhalb von Knoten, dort koennen Flaechen falsch sein!");
    }
}

}  // namespace
