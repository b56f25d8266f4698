#include "move.hpp"

#include <host/svg/move.hpp>

#include <functional>
#include <vector>

namespace plughost {

namespace {

void shift(FloatPoint& p, FloatPoint by) {
    p.x += by.x;
    p.y += by.y;
}

bool insideSelected(const host::Art& a) {
    for (const host::Art* p = a.parent; p && p->parent; p = p->parent)
        if (p->attrs & kArtSelected) return true;
    return false;
}

}  // namespace

size_t moveSelection(host::Host& host, FloatPoint by) {
    host::Document* doc = host.document();
    if (!doc) return 0;
    // What moves whole: selected art and art inside a selected container,
    // unless only some anchors of a path are selected. A container whose
    // every leaf moves whole moves as one piece (its element placed anew, so
    // that what it refers to follows); a leaf that moves whole, likewise.
    auto wholeLeaf = [&](const host::Art& a) {
        if (!doc->isEditable(&a) || !((a.attrs & kArtSelected) || insideSelected(a))) return false;
        return a.hidesContent() || !a.partlySelected() || insideSelected(a);
    };
    std::vector<host::Art*> pieces;  // moved whole, none inside another
    std::vector<host::Art*> partly;  // paths of which only selected anchors move
    size_t moved = 0;
    // Answers whether the art moves whole; adds the pieces below it that do
    // when it does not.
    std::function<bool(host::Art&, std::vector<host::Art*>&)> collect = [&](host::Art& a,
                                                                           std::vector<host::Art*>& below) {
        if (!a.isContainer()) {
            if (wholeLeaf(a)) {
                ++moved;
                below.push_back(&a);
                return true;
            }
            if (doc->isEditable(&a) && (a.attrs & kArtSelected)) {
                ++moved;
                partly.push_back(&a);
            }
            if (!a.hidesContent())  // art of another kind that holds art
                for (const auto& c : a.children) collect(*c, below);
            return false;
        }
        std::vector<host::Art*> inside;
        bool whole = !a.children.empty();
        for (const auto& c : a.children) whole = collect(*c, inside) && whole;
        if (whole && doc->isEditable(&a)) {
            below.push_back(&a);
            return true;
        }
        below.insert(below.end(), inside.begin(), inside.end());
        return false;
    };
    for (const auto& layer : doc->layers)
        for (const auto& c : layer->root->children) collect(*c, pieces);
    host.beginUndoableAction();
    host::moveWhole(*doc, pieces, by);
    for (host::Art* a : partly) {
        for (size_t i = 0; i < a->segments.size(); ++i) {
            PathSegment& s = a->segments[i];
            const int16_t state = a->segmentSelectionAt(i);
            if (state == kSegmentAnchorSelected) shift(s.anchor, by);
            if (state == kSegmentAnchorSelected || state == kSegmentInSelected || state == kSegmentInOutSelected)
                shift(s.in, by);
            if (state == kSegmentAnchorSelected || state == kSegmentOutSelected || state == kSegmentInOutSelected)
                shift(s.out, by);
        }
    }
    return moved;
}

}  // namespace plughost
