// Outline assembly: the node search against the plain comparison of every
// pair of ends, the centre counts against the angle sum, type 0 outlines
// against single-linkage clusters of the centres and against the area of the
// union of the discs, the minimum count with holes, corner-touching blobs and
// the capacity stop.
#include "assembly.hpp"
#include "cluster_support.hpp"
#include "plain_nodes.hpp"

#include <geometry/geometry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace {

using namespace hadrum;
using namespace clustertest;

void ExpectSameNodes(const NodeTable& fast, const NodeTable& plain) {
    ASSERT_EQ(fast.nodes.size(), plain.nodes.size());
    for (std::size_t n = 0; n < plain.nodes.size(); ++n) {
        EXPECT_EQ(fast.nodes[n].endCount, plain.nodes[n].endCount) << n;
        EXPECT_EQ(fast.nodes[n].ends, plain.nodes[n].ends) << n;
    }
    EXPECT_EQ(fast.nodeOfPoint, plain.nodeOfPoint);
}

TEST(Assembly, NodesMatchThePlainSearch) {
    std::mt19937 random(7);
    // Ends on a coarse lattice (exact ties, also three or more ends on one
    // point) and some moved by less or a little more than the tolerance.
    const float nudges[] = {0.0f, 0.0f, 0.0f, 0.005f, -0.0099f, 0.0101f, 0.02f};
    for (int round = 0; round < 40; ++round) {
        std::vector<Edge> edges;
        std::uniform_int_distribution<int> lattice(-6, 6), nudge(0, 6), length(-1, 1);
        for (int k = 0; k < 60; ++k) {
            const float x = static_cast<float>(lattice(random)), y = static_cast<float>(lattice(random));
            Edge e{{x + nudges[nudge(random)], y + nudges[nudge(random)]},
                   {x + static_cast<float>(length(random)) + nudges[nudge(random)],
                    y + static_cast<float>(length(random)) + nudges[nudge(random)]}};
            edges.push_back(e);
        }
        ExpectSameNodes(BuildNodes(edges), PlainNodes(edges));
    }
    // And the edges of real blobs.
    ObjectSet set = Objects(kPointObjects);
    std::uniform_real_distribution<float> where(0, 60);
    for (int k = 0; k < 30; ++k) AddSquare(set, where(random), where(random), 1);
    const std::vector<Edge> edges = TraceEdges(Rasterise(set));
    ExpectSameNodes(BuildNodes(edges), PlainNodes(edges));
}

// ---- centre counts -----------------------------------------------------------------------

TEST(Assembly, CentreCountsMatchTheAngleSum) {
    std::mt19937 random(11);
    ObjectSet set = Objects(kPointObjects);
    std::uniform_real_distribution<float> where(0, 40);
    for (int k = 0; k < 25; ++k) AddSquare(set, where(random), where(random), 1);
    const ClusterGrid grid = Rasterise(set);
    const std::vector<Edge> edges = TraceEdges(grid);
    const Chains chains = JoinChains(edges, BuildNodes(edges));
    const GridFrame& f = grid.frame();
    // Points anywhere, on cell corners (the rings' vertices), on cell sides
    // (their pieces) and a hair beside them.
    std::vector<FloatPoint> points;
    std::uniform_int_distribution<int32_t> ci(0, f.nx), cj(0, f.ny);
    for (int k = 0; k < 400; ++k) {
        const int32_t i = ci(random), j = cj(random);
        points.push_back({f.X(i), f.Y(j)});
        points.push_back({f.X(i), (f.Y(j) + f.Y(j + 1)) / 2});
        points.push_back({std::nextafter(f.X(i), 1e9f), f.Y(j)});
        points.push_back({where(random), where(random)});
    }
    int32_t rings = 0, inside = 0;
    for (std::size_t p = 0; p < edges.size(); ++p) {
        if (chains.state[p] != EdgeState::kChain) continue;
        ++rings;
        const std::vector<PathSegment>& ring = chains.points[p];
        for (const FloatPoint& q : points) {
            const int32_t expected = PointInRingSkipVertexCoarse(ring, q.x, q.y);
            ASSERT_EQ(CentreInRing(ring, q.x, q.y), expected) << q.x << "," << q.y;
            inside += expected;
        }
        // An open chain (half a ring) turns around nearly every point.
        const std::vector<PathSegment> half(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2));
        for (const FloatPoint& q : points) ASSERT_EQ(CentreInRing(half, q.x, q.y), PointInRingSkipVertexCoarse(half, q.x, q.y));
    }
    EXPECT_GT(rings, 3);
    EXPECT_GT(inside, 100);
}

// The prepared test of a long ring answers as the plain one: rings of real
// blobs with holes, a comb whose teeth span many anchor heights, a ring with
// one long side among short ones, a ring along one line and a sliver; points
// on anchors and sides, a hair beside them, at the margin's edge, and
// anywhere.
TEST(Assembly, PreparedRingsAnswerAsThePlainTest) {
    std::mt19937 random(29);
    std::vector<std::vector<PathSegment>> rings;
    {
        ObjectSet set = Objects(kPointObjects);
        std::uniform_real_distribution<float> where(0, 30);
        for (int k = 0; k < 60; ++k) AddSquare(set, where(random), where(random), 1);
        const std::vector<Edge> edges = TraceEdges(Rasterise(set));
        const Chains chains = JoinChains(edges, BuildNodes(edges));
        for (std::size_t p = 0; p < edges.size(); ++p)
            if (chains.state[p] == EdgeState::kChain) rings.push_back(chains.points[p]);
    }
    std::vector<PathSegment> comb{At(0, 0)};
    for (int tooth = 0; tooth < 10; ++tooth) {
        const auto x = static_cast<float>(2 * tooth);
        for (int k = 1; k <= 10; ++k) comb.push_back(At(x, static_cast<float>(k)));  // up in steps
        comb.push_back(At(x + 1, 10));
        comb.push_back(At(x + 1, 0));  // down in one
        comb.push_back(At(x + 2, 0));
    }
    comb.push_back(At(20, -1));
    comb.push_back(At(0, -1));
    comb.push_back(At(0, 0));
    rings.push_back(comb);
    // Steps up from (40, 0) to (0, 40), closed by two long sides.
    std::vector<PathSegment> stairs{At(0, 0), At(40, 0)};
    for (int k = 0; k < 40; ++k) {
        stairs.push_back(At(static_cast<float>(40 - k), static_cast<float>(k + 1)));
        stairs.push_back(At(static_cast<float>(39 - k), static_cast<float>(k + 1)));
    }
    stairs.push_back(At(0, 0));
    rings.push_back(stairs);
    rings.push_back({At(0, 0), At(5, 0), At(9, 0), At(5, 0), At(0, 0)});
    rings.push_back({At(0, 0), At(8, 0), At(8, 0.0005f), At(0, 0.0005f), At(0, 0)});

    int32_t compared = 0, inside = 0;
    for (const std::vector<PathSegment>& ring : rings) {
        std::vector<FloatPoint> points;
        float left = ring[0].anchor.x, right = left, bottom = ring[0].anchor.y, top = bottom;
        for (const PathSegment& s : ring) {
            left = std::min(left, s.anchor.x), right = std::max(right, s.anchor.x);
            bottom = std::min(bottom, s.anchor.y), top = std::max(top, s.anchor.y);
        }
        std::uniform_real_distribution<float> x(left - 1, right + 1), y(bottom - 1, top + 1);
        for (std::size_t k = 1; k < ring.size(); ++k) {
            const FloatPoint a = ring[k - 1].anchor, b = ring[k].anchor;
            const FloatPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
            for (const FloatPoint p : {a, middle}) {
                points.push_back(p);
                points.push_back({std::nextafter(p.x, 1e9f), p.y});
                points.push_back({p.x, std::nextafter(p.y, -1e9f)});
                for (const double m : {1e-3, 1.0001e-3, 0.9999e-3, 0.5})
                    for (const double sx : {-1.0, 0.0, 1.0})
                        points.push_back({static_cast<float>(p.x + sx * m), static_cast<float>(p.y + (1 - std::fabs(sx)) * m)});
            }
        }
        for (int k = 0; k < 2000; ++k) points.push_back({x(random), y(random)});
        // Points at every anchor's height, right of every side and anywhere across.
        for (const PathSegment& s : ring) {
            points.push_back({right + 1, s.anchor.y});
            points.push_back({x(random), s.anchor.y});
        }

        const std::vector<int32_t> prepared = CentresInPreparedRing(ring, points);
        ASSERT_EQ(prepared.size(), points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            const int32_t plain = CentreInRing(ring, points[k].x, points[k].y);
            ASSERT_EQ(prepared[k], plain) << "ring of " << ring.size() << " at " << points[k].x << "," << points[k].y;
            inside += plain;
            ++compared;
        }
    }
    EXPECT_GT(rings.size(), 8u);
    EXPECT_GT(inside, 2000);
    EXPECT_GT(compared, 30000);
}

// Assembly the plain way: every centre tested against every ring left, and
// for a ring without centres every other ring tested in order for the
// smallest one around the middle of its first piece.
Assembly PlainAssembly(const std::vector<Edge>& edges, const std::vector<ObjectRecord>& objects, int32_t minPoints) {
    const Chains chains = JoinChains(edges, BuildNodes(edges));
    struct Left {
        uint32_t edge;
        std::vector<PathSegment> points;
        int32_t count = 0;
        bool closed = false;
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    std::vector<Left> left;
    for (std::size_t p = 0; p < edges.size(); ++p) {
        if (chains.state[p] == EdgeState::kMerged) continue;
        Left l{static_cast<uint32_t>(p), {}};
        l.points = chains.state[p] == EdgeState::kChain
                       ? chains.points[p]
                       : std::vector<PathSegment>{CornerAt(edges[p].from), CornerAt(edges[p].to)};
        const FloatPoint first = l.points.front().anchor, last = l.points.back().anchor;
        l.closed = first.x == last.x && first.y == last.y;
        l.left = l.right = first.x, l.bottom = l.top = first.y;
        for (const PathSegment& s : l.points) {
            l.left = std::min(l.left, s.anchor.x), l.right = std::max(l.right, s.anchor.x);
            l.bottom = std::min(l.bottom, s.anchor.y), l.top = std::max(l.top, s.anchor.y);
        }
        for (const ObjectRecord& o : objects) l.count += CentreInRing(l.points, o.centreX, o.centreY);
        left.push_back(std::move(l));
    }
    const auto area = [](const std::vector<PathSegment>& ring) {
        double twice = 0;
        for (std::size_t k = 1; k < ring.size(); ++k)
            twice += static_cast<double>(ring[k - 1].anchor.x) * ring[k].anchor.y -
                     static_cast<double>(ring[k].anchor.x) * ring[k - 1].anchor.y;
        return std::fabs(twice) / 2;
    };
    std::vector<int32_t> encloser(left.size(), -1);
    for (std::size_t r = 0; r < left.size(); ++r) {
        if (left[r].count != 0 || !left[r].closed) continue;
        const FloatPoint a = left[r].points[0].anchor, b = left[r].points[1].anchor;
        const auto mx = static_cast<float>((static_cast<double>(a.x) + b.x) / 2);
        const auto my = static_cast<float>((static_cast<double>(a.y) + b.y) / 2);
        double smallest = 0;
        for (std::size_t o = 0; o < left.size(); ++o) {
            const Left& ring = left[o];
            if (o == r || !ring.closed || mx < ring.left || mx > ring.right || my < ring.bottom || my > ring.top) continue;
            if (CentreInRing(ring.points, mx, my) == 0) continue;
            if (encloser[r] == -1 || area(ring.points) < smallest) {
                encloser[r] = static_cast<int32_t>(o);
                smallest = area(ring.points);
            }
        }
    }
    Assembly result;
    for (std::size_t r = 0; r < left.size(); ++r) {
        std::size_t at = r;
        while (left[at].count == 0 && encloser[at] != -1) at = static_cast<std::size_t>(encloser[at]);
        if (left[at].count >= 1 && left[at].count < minPoints) continue;
        WorkPath path;
        path.segments = left[r].points;
        path.segments.pop_back();
        path.closed = true;
        path.slot = left[r].edge;
        result.outlines.push_back(std::move(path));
    }
    return result;
}

// Sheets of clusters that merge into long outlines with holes, some
// touching at corners: the same outlines as the plain assembly.
TEST(Assembly, OutlinesMatchThePlainAssembly) {
    std::mt19937 random(53);
    int32_t longRings = 0, holes = 0;
    for (int sheet = 0; sheet < 6; ++sheet) {
        ObjectSet set = Objects(kPointObjects);
        std::uniform_real_distribution<float> where(0, 60), spread(-6, 6);
        std::uniform_int_distribution<int> size(1, 120);
        for (int cluster = 0; cluster < 12; ++cluster) {
            const float cx = where(random), cy = where(random);
            for (int k = size(random); k > 0; --k) AddSquare(set, cx + spread(random), cy + spread(random), 0.5f);
        }
        const std::vector<Edge> edges = TraceEdges(Rasterise(set));
        for (const int32_t minPoints : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144}) {
            const Assembly fast = AssembleOutlines(edges, set.records, minPoints);
            const Assembly plain = PlainAssembly(edges, set.records, minPoints);
            ASSERT_EQ(fast.outlines.size(), plain.outlines.size()) << sheet << " " << minPoints;
            for (std::size_t k = 0; k < plain.outlines.size(); ++k) {
                const WorkPath &f = fast.outlines[k], &p = plain.outlines[k];
                ASSERT_EQ(f.slot, p.slot);
                ASSERT_EQ(f.segments.size(), p.segments.size());
                for (std::size_t i = 0; i < p.segments.size(); ++i) {
                    ASSERT_EQ(f.segments[i].anchor.x, p.segments[i].anchor.x);
                    ASSERT_EQ(f.segments[i].anchor.y, p.segments[i].anchor.y);
                }
                if (minPoints == 1) {
                    longRings += p.segments.size() >= 64;
                    bool holdsCentre = false;
                    for (const ObjectRecord& o : set.records)
                        holdsCentre = holdsCentre || InsideEvenOdd(p.segments, o.centreX, o.centreY);
                    holes += !holdsCentre;
                }
            }
        }
    }
    EXPECT_GT(longRings, 12);
    EXPECT_GT(holes, 5);
}

// ---- type 0 outlines ------------------------------------------------------------------------

// Random centres whose pair distances all keep three cells away from d.
std::vector<FloatPoint> ClearOfTheDistance(std::mt19937& random, int count, float size) {
    const double cell = kD / kCellsPerDistance;
    std::uniform_real_distribution<float> where(0, size);
    std::vector<FloatPoint> centres;
    while (static_cast<int>(centres.size()) < count) {
        const FloatPoint c{where(random), where(random)};
        bool clear = true;
        for (const FloatPoint& o : centres) {
            const double d = std::hypot(static_cast<double>(c.x) - o.x, static_cast<double>(c.y) - o.y);
            if (std::fabs(d - kD) < 3 * cell + 1e-3) clear = false;
        }
        if (clear) centres.push_back(c);
    }
    return centres;
}

// Single-linkage clusters at the distance d: union-find over the pairs closer than d.
std::vector<int> SingleLinkage(const std::vector<FloatPoint>& c) {
    std::vector<int> parent(c.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (std::size_t a = 0; a < c.size(); ++a)
        for (std::size_t b = a + 1; b < c.size(); ++b)
            if (std::hypot(static_cast<double>(c[a].x) - c[b].x, static_cast<double>(c[a].y) - c[b].y) < kD)
                parent[find(static_cast<int>(a))] = find(static_cast<int>(b));
    std::vector<int> label(c.size());
    for (std::size_t a = 0; a < c.size(); ++a) label[a] = find(static_cast<int>(a));
    return label;
}

// Two labellings that make the same groups.
bool SamePartition(const std::vector<int>& a, const std::vector<int>& b) {
    std::map<int, int> ab, ba;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (ab.count(a[k]) && ab[a[k]] != b[k]) return false;
        if (ba.count(b[k]) && ba[b[k]] != a[k]) return false;
        ab[a[k]] = b[k];
        ba[b[k]] = a[k];
    }
    return true;
}

ObjectSet PointsAt(const std::vector<FloatPoint>& centres) {
    ObjectSet set = Objects(kPointObjects);
    for (const FloatPoint& c : centres) AddSquare(set, c.x, c.y, 0.5f);
    return set;
}

Assembly AssembleSet(const ObjectSet& set, int32_t minPoints) {
    const std::vector<Edge> edges = TraceEdges(Rasterise(set));
    return AssembleOutlines(edges, set.records, minPoints);
}

TEST(Assembly, PointOutlinesAreTheSingleLinkageClusters) {
    std::mt19937 random(2024);
    for (int round = 0; round < 12; ++round) {
        const std::vector<FloatPoint> centres = ClearOfTheDistance(random, 30, 45);
        const Assembly assembly = AssembleSet(PointsAt(centres), 1);
        ASSERT_FALSE(assembly.capacityReached);
        // Each centre's outline: the smallest ring around it.
        std::vector<int> outline(centres.size(), -1);
        std::vector<double> areas;
        for (const WorkPath& path : assembly.outlines) {
            ASSERT_TRUE(path.closed);
            areas.push_back(std::fabs(SignedArea(path.segments)));
        }
        for (std::size_t c = 0; c < centres.size(); ++c)
            for (std::size_t r = 0; r < assembly.outlines.size(); ++r)
                if (InsideEvenOdd(assembly.outlines[r].segments, centres[c].x, centres[c].y) &&
                    (outline[c] == -1 || areas[r] < areas[static_cast<std::size_t>(outline[c])]))
                    outline[c] = static_cast<int>(r);
        for (int o : outline) ASSERT_NE(o, -1);
        EXPECT_TRUE(SamePartition(outline, SingleLinkage(centres))) << "round " << round;
    }
}

TEST(Assembly, RingsEncloseTheUnionOfTheDiscs) {
    std::mt19937 random(99);
    const double cell = kD / kCellsPerDistance, r = kD / 2;
    for (int round = 0; round < 4; ++round) {
        std::uniform_real_distribution<float> where(0, 30);
        std::vector<FloatPoint> centres;
        for (int k = 0; k < 25; ++k) centres.push_back({where(random), where(random)});
        const Assembly assembly = AssembleSet(PointsAt(centres), 1);
        // The enclosed area: rings alternate outline and hole by nesting.
        double area = 0, perimeter = 0;
        for (const WorkPath& ring : assembly.outlines) {
            const FloatPoint a = ring.segments[0].anchor, b = ring.segments[1].anchor;
            const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
            int depth = 0;
            for (const WorkPath& other : assembly.outlines)
                if (&other != &ring && InsideEvenOdd(other.segments, mx, my)) ++depth;
            area += (depth % 2 == 0 ? 1 : -1) * std::fabs(SignedArea(ring.segments));
            for (std::size_t k = 0; k < ring.segments.size(); ++k) {
                const FloatPoint p = ring.segments[k].anchor, q = ring.segments[(k + 1) % ring.segments.size()].anchor;
                perimeter += std::hypot(static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y);
            }
        }
        // The union of the discs by dense sampling.
        const double step = cell / 8;
        double sampled = 0;
        for (double x = -r; x < 30 + r; x += step)
            for (double y = -r; y < 30 + r; y += step)
                for (const FloatPoint& c : centres)
                    if (std::hypot(x + step / 2 - c.x, y + step / 2 - c.y) < r) {
                        sampled += step * step;
                        break;
                    }
        EXPECT_NEAR(area, sampled, perimeter * cell) << "round " << round;
        EXPECT_GT(area, 0);
    }
}

// Objects in a row, spacing 0.7 d: one cluster per group.
ObjectSet Groups(std::initializer_list<int> sizes) {
    ObjectSet set = Objects(kPointObjects);
    float x = 0;
    for (int size : sizes) {
        for (int k = 0; k < size; ++k) AddSquare(set, x + static_cast<float>(k * 0.7 * kD), 0, 0.5f);
        x += static_cast<float>((size + 3) * kD);
    }
    return set;
}

TEST(Assembly, ClustersBelowTheMinimumCountGo) {
    struct Case {
        int32_t minPoints;
        std::size_t outlines;
    };
    for (const Case c : {Case{1, 3}, Case{2, 2}, Case{3, 1}, Case{4, 0}}) {
        const Assembly a = AssembleSet(Groups({1, 2, 3}), c.minPoints);
        EXPECT_EQ(a.outlines.size(), c.outlines) << "minPoints " << c.minPoints;
    }
    // With 3, the pair's outline goes and the triple's stays.
    const Assembly a = AssembleSet(Groups({2, 3}), 3);
    ASSERT_EQ(a.outlines.size(), 1u);
    EXPECT_GT(a.outlines[0].segments.front().anchor.x, 3 * kD);
}

TEST(Assembly, AHoleGoesWithItsOutline) {
    // Twelve points on a circle, 0.78 d apart: a ring with a hole.
    ObjectSet set = Objects(kPointObjects);
    const double radius = 1.5 * kD;
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * 3.14159265358979 * k / 12;
        AddSquare(set, static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0.5f);
    }
    const Assembly kept = AssembleSet(set, 12);
    ASSERT_EQ(kept.outlines.size(), 2u);
    int holes = 0;
    for (const WorkPath& ring : kept.outlines) {
        const bool holdsCentre = InsideEvenOdd(ring.segments, static_cast<float>(radius), 0);
        holes += holdsCentre ? 0 : 1;
        EXPECT_TRUE(InsideEvenOdd(ring.segments, 0, 0));  // both go around the middle
    }
    EXPECT_EQ(holes, 1);
    EXPECT_TRUE(AssembleSet(set, 13).outlines.empty());
}

TEST(Assembly, BlobsTouchingAtACornerGiveTwoWholeRings) {
    // Counters of 2: no diagonal closing, the blobs touch at one point.
    ClusterGrid grid = GridOf({
        "000000000000",
        "000000000000",
        "000000222200",
        "000000222200",
        "000000222200",
        "000000222200",
        "002222000000",
        "002222000000",
        "002222000000",
        "002222000000",
        "000000000000",
        "000000000000",
    });
    CloseDiagonals(grid);
    FillGaps(grid);
    const std::vector<Edge> edges = TraceEdges(grid);
    // Four ends meet at the corner: all are counted, three are kept.
    const NodeTable table = BuildNodes(edges);
    const auto corner = std::find_if(table.nodes.begin(), table.nodes.end(), [](const Node& n) { return n.endCount > 2; });
    ASSERT_NE(corner, table.nodes.end());
    EXPECT_EQ(corner->endCount, 4);
    EXPECT_NE(corner->ends[2], -1);
    const Assembly a = AssembleOutlines(edges, {}, 1);
    ASSERT_EQ(a.outlines.size(), 2u);
    for (const WorkPath& ring : a.outlines) {
        EXPECT_EQ(ring.segments.size(), 16u);
        EXPECT_DOUBLE_EQ(std::fabs(SignedArea(ring.segments)), 16.0);
        int corner = 0;
        for (const PathSegment& s : ring.segments) corner += s.anchor.x == 6 && s.anchor.y == 6;
        EXPECT_EQ(corner, 1);
    }
}

TEST(Assembly, LongRingsAreJoinedWhole) {
    // A square blob of 2,100 cells a side: a ring of 8,400 edges.
    GridFrame frame;
    frame.h = 1;
    frame.nx = frame.ny = 2104;
    ClusterGrid grid(frame);
    for (int32_t i = 2; i < 2102; ++i)
        for (int32_t j = 2; j < 2102; ++j) grid.set(i, j, 1);
    const Assembly a = AssembleOutlines(TraceEdges(grid), {}, 1);
    ASSERT_EQ(a.outlines.size(), 1u);
    EXPECT_EQ(a.outlines[0].segments.size(), 8400u);
    EXPECT_DOUBLE_EQ(std::fabs(SignedArea(a.outlines[0].segments)), 2100.0 * 2100.0);
}

TEST(Assembly, ReachingTheCapacityLeavesTheEdges) {
    // A million edges; and half a million lone edges that need a million nodes.
    std::vector<Edge> edges(kAssemblyCapacity, Edge{{0, 0}, {1, 0}});
    EXPECT_TRUE(AssembleOutlines(edges, {}, 1).capacityReached);
    edges.resize(kAssemblyCapacity / 2);
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const auto x = static_cast<float>(k % 1000) * 3, y = static_cast<float>(k / 1000) * 3;
        edges[k] = Edge{{x, y}, {x + 1, y}};
    }
    const Assembly a = AssembleOutlines(edges, {}, 1);
    EXPECT_TRUE(a.capacityReached);
    EXPECT_TRUE(a.outlines.empty());
}

}  // namespace
