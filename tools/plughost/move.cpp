#include "move.hpp"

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
    std::vector<host::Art*> moving;
    doc->walk([&](host::Art* a) {
        if (a->isContainer() || !doc->isEditable(a)) return;
        if ((a->attrs & kArtSelected) || insideSelected(*a)) moving.push_back(a);
    });
    host.beginUndoableAction();
    for (host::Art* a : moving) {
        if (a->hidesContent()) {  // a symbol instance moves whole, with its content
            host::Document::transform(*a, FloatMatrix{1, 0, 0, 1, by.x, by.y});
            continue;
        }
        const bool whole = !a->partlySelected() || insideSelected(*a);
        for (size_t i = 0; i < a->segments.size(); ++i) {
            PathSegment& s = a->segments[i];
            const int16_t state = whole ? int16_t{kSegmentAnchorSelected} : a->segmentSelectionAt(i);
            if (state == kSegmentAnchorSelected) shift(s.anchor, by);
            if (state == kSegmentAnchorSelected || state == kSegmentInSelected || state == kSegmentInOutSelected)
                shift(s.in, by);
            if (state == kSegmentAnchorSelected || state == kSegmentOutSelected || state == kSegmentInOutSelected)
                shift(s.out, by);
        }
        if (a->text && whole) shift(a->text->anchor, by);
    }
    return moving.size();
}

}  // namespace plughost
