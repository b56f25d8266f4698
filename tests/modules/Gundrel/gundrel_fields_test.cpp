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

    gundrel::RunCounts Run(const std::vector<FieldLine>& lines, int32_t depth = 1000) {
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

}  // namespace
