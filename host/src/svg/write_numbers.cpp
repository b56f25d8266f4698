// Numbers as read: a point of a path written anew that no module moved is
// written with the text it was read with, so that a border it shares with
// art written as read (or with other paths written anew) stays exactly the
// same text for programs that read it as doubles. Points that moved are
// written as the shortest text that reads back as their value, the same
// text in every path that has them.
#include "writer.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace host::inline svg::writing {

namespace {

bool same(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }

// The points of a path in the order appendPathData writes them.
void writtenPoints(const std::vector<PathSegment>& s, bool closed, std::vector<FloatPoint>& out) {
    if (s.empty()) return;
    out.push_back(s[0].anchor);
    auto segment = [&](const PathSegment& from, const PathSegment& to) {
        if (!(same(from.out, from.anchor) && same(to.in, to.anchor))) {
            out.push_back(from.out);
            out.push_back(to.in);
        }
        out.push_back(to.anchor);
    };
    for (size_t i = 1; i < s.size(); ++i) segment(s[i - 1], s[i]);
    if (!closed) return;
    const PathSegment& last = s.back();
    const bool straight = same(last.out, last.anchor) && same(s[0].in, s[0].anchor);
    if (!straight || (s.size() >= 2 && same(last.anchor, s[0].anchor))) segment(last, s[0]);
}

}  // namespace

// Whether an element's points can have texts of their own.
bool pathElement(string_view local) { return local == "path" || local == "polygon" || local == "polyline"; }

// The paths written anew with the points they share with what was read:
// those of elements whose geometry a module changed, and copies (pieces)
// of elements, each against the element as read; then the points that
// moved onto a point of a path written as read take that path's text.
void Writer::collectReadTexts() {
    std::vector<uint32_t> rewritten;
    std::vector<uint32_t> asRead;  // paths whose points are written as read
    size_t asReadPoints = 0;
    for (uint32_t i = 1; i < artOf_.size(); ++i) {
        const Art* art = artOf_[i];
        const SourceRecord& r = src_->records[i];
        if (!art || r.kind != SourceKind::Element || !r.node) continue;
        if (changedAt_[i] && geometryChanged(*art, now(i), r.read)) {
            rewritten.push_back(i);
        } else if ((art->type == kPathArt || art->type == kCompoundPathArt) && art->moved.get() == Affine{} &&
                   pathElement(localName(r.node))) {
            asRead.push_back(i);
            asReadPoints += art->type == kPathArt ? art->segments.size() : art->children.size() * 4;
        }
    }
    // The points that moved matter only where paths are written as read.
    std::vector<FloatPoint> moved;
    std::vector<FloatPoint>* movedTo = asRead.empty() ? nullptr : &moved;
    for (const uint32_t i : rewritten) addReadTexts(*artOf_[i], src_->records[i], movedTo);
    for (const Art* copy : copies_)
        if (const SourceRecord* r = copySource(*copy)) addReadTexts(*copy, *r, movedTo);
    if (moved.empty()) return;
    // The fewer of the two in a table, the others looked up in it.
    std::unordered_set<uint64_t> movedKeys;
    std::unordered_map<uint64_t, uint32_t> asReadKeys;
    const bool byMoved = moved.size() <= asReadPoints;
    if (byMoved)
        for (const FloatPoint& p : moved) movedKeys.insert(pointKey(p));
    std::vector<FloatPoint> points;
    std::unordered_set<uint32_t> sharing;  // paths as read that have a point that moved onto them
    for (const uint32_t i : asRead) {
        const Art& art = *artOf_[i];
        points.clear();
        if (art.type == kCompoundPathArt) {
            std::vector<const Art*> members;
            collectMembers(art, members);
            for (const Art* member : members) writtenPoints(member->segments, member->closed, points);
        } else {
            writtenPoints(art.segments, art.closed, points);
        }
        for (const FloatPoint& p : points) {
            if (!byMoved) asReadKeys.try_emplace(pointKey(p), i);
            else if (movedKeys.count(pointKey(p))) sharing.insert(i);
        }
    }
    if (!byMoved)
        for (const FloatPoint& p : moved)
            if (const auto it = asReadKeys.find(pointKey(p)); it != asReadKeys.end()) sharing.insert(it->second);
    // Their texts, in the order of the file (the first text of a point stands).
    std::vector<uint32_t> order(sharing.begin(), sharing.end());
    std::sort(order.begin(), order.end());
    for (const uint32_t i : order) addReadTexts(*artOf_[i], src_->records[i], nullptr);
}

void Writer::addReadTexts(const Art& art, const SourceRecord& r, std::vector<FloatPoint>* moved) {
    if (art.type != kPathArt && art.type != kCompoundPathArt) return;
    // Art placed by a move is written inside that placement: left as written.
    if (art.moved.get() != Affine{}) return;
    const string_view l = localName(r.node);
    const bool list = l == "polygon" || l == "polyline";
    if (!pathElement(l)) return;
    std::vector<std::pair<DPoint, PointText>>& read = readPoints_;
    read.clear();
    if (!absolutePoints(r.node.attribute(list ? "points" : "d").value(), list, read)) {
        read.clear();  // no point has a text of its own: each is as moved
    }
    // The matrix the reader mapped the element's points with.
    Matrix m = src_->frames[r.parentFrame];
    if (Matrix t; parseTransform(r.node.attribute("transform").value(), t)) m = m * t;
    auto model = [&](const DPoint& q) {
        return FloatPoint{static_cast<float>(m.a * q.x + m.c * q.y + m.e), static_cast<float>(m.b * q.x + m.d * q.y + m.f)};
    };
    std::vector<FloatPoint>& now = nowPoints_;
    now.clear();
    if (art.type == kCompoundPathArt) {
        std::vector<const Art*> members;
        collectMembers(art, members);
        for (const Art* member : members) writtenPoints(member->segments, member->closed, now);
    } else {
        writtenPoints(art.segments, art.closed, now);
    }
    if (now.size() == read.size()) {
        // Point for point: those left where they were keep their text.
        for (size_t k = 0; k < now.size(); ++k) {
            if (same(now[k], model(read[k].first))) readTexts_.try_emplace(pointKey(now[k]), read[k].second);
            else if (moved) moved->push_back(now[k]);
        }
        return;
    }
    // Points added or taken away (a piece of the path, a node inserted):
    // each point read that the art still has.
    std::unordered_set<uint64_t> keys, kept;
    keys.reserve(now.size());
    for (const FloatPoint& p : now) keys.insert(pointKey(p));
    for (const auto& [q, text] : read) {
        const uint64_t key = pointKey(model(q));
        if (!keys.count(key)) continue;
        readTexts_.try_emplace(key, text);
        kept.insert(key);
    }
    if (moved)
        for (const FloatPoint& p : now)
            if (!kept.count(pointKey(p))) moved->push_back(p);
}

}  // namespace host::svg::writing
