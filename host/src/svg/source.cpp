// Fingerprints of art for the SVG writer (see source.hpp). Each aspect is
// hashed from what the writer would write of it, so two states that give the
// same file give the same hash.
#include "source.hpp"

#include <host/svg/move.hpp>

#include <host/model/live_effects.hpp>
#include <host/runtime/huge_heap.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace host::inline svg {

uint64_t IdTable::hash(std::string_view id) {
    // Eight bytes at a time, multiplied and folded; ids are short.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ id.size();
    size_t at = 0;
    for (; at + 8 <= id.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, id.data() + at, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (at < id.size()) {
        uint64_t word = 0;
        std::memcpy(&word, id.data() + at, id.size() - at);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    }
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

void IdTable::grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.data) place(slot, hash({slot.data, slot.size}));
}

void IdTable::place(const Slot& slot, uint64_t h) {
    const size_t mask = slots_.size() - 1;
    size_t at = h & mask;
    for (size_t probe = 0; probe < kMaxProbes; ++probe, at = (at + 1) & mask) {
        if (!slots_[at].data) {
            slots_[at] = slot;
            return;
        }
    }
    far_.emplace(std::string_view(slot.data, slot.size), slot.node);
}

void IdTable::insert(std::string_view id, pugi::xml_node node) {
    if (4 * (size_ + 1) > 3 * slots_.size()) grow();
    const uint64_t h = hash(id);
    const auto check = static_cast<uint32_t>(h >> 32);
    const size_t mask = slots_.size() - 1;
    size_t at = h & mask;
    for (size_t probe = 0; probe < kMaxProbes; ++probe, at = (at + 1) & mask) {
        ++probes_;
        Slot& slot = slots_[at];
        if (!slot.data) {
            if (!far_.empty() && far_.count(id)) return;
            // A view of an empty id still needs a non-null pointer to mark the slot taken.
            slot = {id.data() ? id.data() : "", static_cast<uint32_t>(id.size()), check, node};
            ++size_;
            return;
        }
        if (slot.check == check && std::string_view(slot.data, slot.size) == id) return;
    }
    if (far_.emplace(id.data() ? id : std::string_view(""), node).second) ++size_;
}

pugi::xml_node IdTable::find(std::string_view id) const {
    if (slots_.empty()) return {};
    const uint64_t h = hash(id);
    const auto check = static_cast<uint32_t>(h >> 32);
    const size_t mask = slots_.size() - 1;
    size_t at = h & mask;
    for (size_t probe = 0; probe < kMaxProbes; ++probe, at = (at + 1) & mask) {
        ++probes_;
        const Slot& slot = slots_[at];
        if (!slot.data) break;
        if (slot.check == check && std::string_view(slot.data, slot.size) == id) return slot.node;
    }
    if (far_.empty()) return {};
    auto it = far_.find(id);
    return it == far_.end() ? pugi::xml_node() : it->second;
}

void reserveLarge(std::string& text, size_t bytes) {
    text.reserve(bytes);
    adviseHugePages(text.data(), text.capacity());
}

SourceText SourceText::uninitialised(size_t bytes) {
    SourceText text;
    text.raw_.reset(new char[bytes == 0 ? 1 : bytes]);  // default-initialised: no pass over the pages
    text.rawSize_ = bytes;
    adviseHugePages(text.raw_.get(), bytes);
    return text;
}

namespace {

class Hasher {
public:
    void add(uint64_t v) {
        // splitmix64's finaliser over the running state: every bit of every word counts.
        uint64_t x = h_ ^ (v + 0x9E3779B97F4A7C15ull);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        h_ = x ^ (x >> 31);
    }
    void add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(uint64_t{bits});
    }
    void add(float a, float b) {
        uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        add((uint64_t{x} << 32) | y);
    }
    void add(const std::string& s) {
        add(uint64_t{s.size()});
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            add(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        add(tail);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0x243F6A8885A308D3ull;
};

void addColor(Hasher& h, const Color& c) {
    h.add(uint64_t(uint16_t(c.kind)));
    switch (c.kind) {
        case kGrayColor: h.add(c.gray); break;
        case kProcessColor:
            h.add(c.cmyk.cyan, c.cmyk.magenta);
            h.add(c.cmyk.yellow, c.cmyk.black);
            break;
        case kRGBColor:
            h.add(c.rgb.red, c.rgb.green);
            h.add(c.rgb.blue);
            break;
        case kSpotColor:
            h.add(c.cmyk.cyan, c.cmyk.magenta);
            h.add(c.cmyk.yellow, c.cmyk.black);
            h.add(c.tint);
            h.add(std::string(c.spotName, strnlen(c.spotName, sizeof c.spotName)));
            break;
        case kHeldPaint: h.add(heldPaintKey(c)); break;
        default: break;
    }
}

void addStyle(Hasher* h, const PathStyle& st) {
    h[kFillPart].add(uint64_t{st.fillPaint != 0} | uint64_t{st.evenOdd != 0} << 1 | uint64_t{st.fill.overprint != 0} << 2);
    if (st.fillPaint) addColor(h[kFillPart], st.fill.color);
    h[kStrokePart].add(uint64_t{st.strokePaint != 0} | uint64_t{st.stroke.overprint != 0} << 1);
    if (st.strokePaint) addColor(h[kStrokePart], st.stroke.color);
    h[kOtherPart].add(uint64_t{st.clip != 0} | uint64_t{st.lockClip != 0} << 1);
    const StrokeStyle& s = st.stroke;
    h[kWidthPart].add(s.width);
    Hasher& line = h[kLinePart];
    line.add(s.miterLimit);
    line.add(uint64_t(uint16_t(s.cap)) | uint64_t(uint16_t(s.join)) << 16);
    int dashes = s.dash.length < 0 ? 0 : s.dash.length > 6 ? 6 : s.dash.length;
    line.add(uint64_t(dashes));
    if (dashes) line.add(s.dash.offset);
    for (int i = 0; i < dashes; ++i) line.add(s.dash.array[i]);
}

void addSegments(Hasher& h, const std::vector<PathSegment>& segments, bool closed) {
    h.add(uint64_t{segments.size()} << 1 | uint64_t{closed});
    // Corner flags are not kept in the file (the reader recomputes them).
    // Anchors and the two handles go through three chains side by side (a
    // whole map's points are hashed as it is read), joined in order at the end.
    Hasher anchors, in, out;
    for (const PathSegment& s : segments) {
        anchors.add(s.anchor.x, s.anchor.y);
        in.add(s.in.x, s.in.y);
        out.add(s.out.x, s.out.y);
    }
    h.add(anchors.value());
    h.add(in.value());
    h.add(out.value());
}

void addDictionary(Hasher& h, const Dictionary* d) {
    if (!d) {
        h.add(uint64_t{0});
        return;
    }
    h.add(uint64_t{d->entries.size()});
    for (const auto& [key, e] : d->entries) {
        h.add(key);
        h.add(uint64_t(uint16_t(e.type)));
        switch (e.type) {
            case kIntegerEntry:
            case kBooleanEntry: h.add(uint64_t(uint32_t(e.integer))); break;
            case kRealEntry: h.add(e.real); break;
            case kStringEntry: h.add(e.string); break;
            default: break;
        }
    }
}

bool selected(const Art& a) { return (a.attrs & kArtSelected) != 0; }

// The paths that make up a compound path, in order (as the writer collects them).
void members(const Art& art, std::vector<const Art*>& out) {
    for (const auto& c : art.children) {
        if (c->isContainer())
            members(*c, out);
        else
            out.push_back(c.get());
    }
}

void addGeometry(Hasher& h, const Art& art) {
    h.add(uint64_t(uint16_t(art.type)));
    if (art.type == kGroupArt) return;
    addSegments(h, art.segments, art.closed);
    if (art.text) {
        const TextData& t = *art.text;
        h.add(t.anchor.x, t.anchor.y);
        h.add(uint64_t(uint16_t(t.orientation)) | uint64_t{t.inPath} << 16);
        h.add(t.contents);
    }
    if (art.type == kCompoundPathArt) {
        std::vector<const Art*> list;
        members(art, list);
        h.add(uint64_t{list.size()});
        for (const Art* m : list) addSegments(h, m->segments, m->closed);
    }
}

void addStyleOf(Hasher* h, const Art& art) {
    h[kOpacityPart].add(art.opacity);
    if (art.type == kGroupArt) return;
    addStyle(h, art.style);
    if (art.text) h[kOtherPart].add(art.text->fontSize);
    if (art.type == kCompoundPathArt) {
        std::vector<const Art*> list;
        members(art, list);
        if (!list.empty()) addStyle(h, list.front()->style);
    }
}

// All parts in one hash (a <use>'s expansion).
void addStyleOf(Hasher& h, const Art& art) {
    Hasher parts[kStyleParts];
    addStyleOf(parts, art);
    for (const Hasher& p : parts) h.add(p.value());
}

// Selection relative to a reference bit (the state the art inherits in the
// file, or a <use>'s own for its expansion).
uint64_t selectionOf(const Art& art, bool inherited, bool reference) {
    Hasher h;
    h.add(uint64_t{selected(art) != reference} | uint64_t{inherited} << 1);
    h.add(uint64_t{art.segmentSelection().size()});
    for (uint8_t s : art.segmentSelection()) h.add(uint64_t{s});
    if (art.type == kCompoundPathArt) {
        std::vector<const Art*> list;
        members(art, list);
        for (const Art* m : list) h.add(uint64_t{selected(*m) != reference});
    }
    return h.value();
}

uint64_t flagsOf(const Art& art) {
    Hasher h;
    h.add(uint64_t(uint32_t(art.attrs & (kArtLocked | kArtHidden))));
    return h.value();
}

uint64_t metaOf(const Art& art) {
    Hasher h;
    addDictionary(h, art.dictionary && !art.dictionary->entries.empty() ? art.dictionary.get() : nullptr);
    h.add(uint64_t{art.effects().size()});
    for (const EffectInstance& e : art.effects()) {
        h.add(e.effectName);
        addDictionary(h, e.parameters.get());
    }
    // The record of the art as drawn, with its copy of what the paths show.
    if (art.effectOutput()) {
        h.add(uint64_t{art.effectOutput()->paths.size()});
        for (const PathGeometry& p : art.effectOutput()->paths) addSegments(h, p.segments, p.closed);
        std::vector<const Art*> shown;
        effectPaths(art, shown);
        for (const Art* p : shown) addSegments(h, p->segments, p->closed);
    }
    return h.value();
}

// A <use>'s expansion: everything of every member but its selection, which
// the <use> may carry (selecting the clone selects what it shows).
void addExpansion(Hasher& h, const Art& art) {
    h.add(uint64_t{art.children.size()});
    for (const auto& c : art.children) {
        addGeometry(h, *c);
        addStyleOf(h, *c);
        h.add(flagsOf(*c));
        h.add(c->name);
        h.add(metaOf(*c));
        if (c->type != kCompoundPathArt) addExpansion(h, *c);
    }
}

// The selection of every member of a <use>'s expansion.
void addExpansionSelection(Hasher& h, const Art& art) {
    for (const auto& c : art.children) {
        h.add(selectionOf(*c, false, false));
        if (c->type != kCompoundPathArt) addExpansionSelection(h, *c);
    }
}

// How a symbol instance moved: its content is out of reach but for that.
void addMoved(Hasher& h, const Affine& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h.add(bits);
    }
}

}  // namespace

Fingerprint fingerprint(const Art& art, bool isUse) {
    Fingerprint f;
    Hasher geometry, style[kStyleParts];
    addGeometry(geometry, art);
    if (isUse && art.hidesContent()) addMoved(geometry, art.moved);
    else if (isUse) addExpansion(geometry, art);
    addStyleOf(style, art);
    f.geometry = geometry.value();
    for (unsigned i = 0; i < kStyleParts; ++i) f.style.part[i] = style[i].value();
    if (!art.parent) {
        // A layer's root group: the layer's own state.
        Hasher flags, name;
        flags.add(uint64_t{art.layer && art.layer->visible} | uint64_t{art.layer && art.layer->editable} << 1);
        if (art.layer) name.add(art.layer->title);
        f.flags = flags.value();
        f.name = name.value();
    } else {
        bool inherited = art.parent->parent && selected(*art.parent);
        f.selection = selectionOf(art, inherited, false);
        if (isUse && !art.hidesContent()) {
            Hasher selection;
            selection.add(f.selection);
            addExpansionSelection(selection, art);
            f.selection = selection.value();
        }
        f.flags = flagsOf(art);
        Hasher name;
        name.add(art.name);
        f.name = name.value();
        f.meta = metaOf(art);
    }
    if (art.type == kGroupArt && !isUse) {
        Hasher children;
        children.add(uint64_t{art.children.size()});
        for (const auto& c : art.children) children.add(uint64_t{c->sourceIndex});
        f.children = children.value();
    }
    return f;
}

namespace {

void moveOne(Document& document, Art& art, FloatPoint by);

// Whether the clone shows what was read, or that moved whole, and nothing else.
bool cloneAsRead(const SvgSource& src, const Art& use) {
    const uint64_t now = fingerprint(use, true).geometry;
    const auto trace = src.moveTraces.find(use.sourceIndex);
    return trace != src.moveTraces.end() ? trace->second.pure && now == trace->second.after
                                         : now == src.records[use.sourceIndex].read.geometry;
}

// Moves the clones of moved art along, so that the model shows what the file
// will: a <use> draws the element it names as that element is written, its
// placement included. Each art moves once: a clone that moves itself (or
// inside art that moves) is only noted, so that the writer places its <use>
// against its original's move. Each clone and container is looked at once,
// however many pieces stand in it.
class CloneFollower {
public:
    CloneFollower(Document& document, const SvgSource& src, const std::vector<Art*>& pieces)
        : doc_(document), src_(src), moved_(pieces.begin(), pieces.end()) {
        document.walkWithContent([&](Art* a) {
            const SourceRecord* r = src.record(*a);
            if (!r || r->kind != SourceKind::Use || !r->node || a->hidesContent()) return;
            const std::string_view h = trim(src.namespaces.href(r->node).value());
            if (h.size() < 2 || h[0] != '#') return;
            if (const pugi::xml_node t = src.ids.find(h.substr(1))) byTarget_[t.internal_object()].push_back(a);
        });
    }

    // The element of art (read in its own place) moved whole by `by`.
    void follow(const Art& art, const pugi::xml_node& element, FloatPoint by, int depth = 0) {
        if (byTarget_.empty() || depth > 64) return;
        for (pugi::xml_node target = element; target; target = target.parent()) {
            const auto it = byTarget_.find(target.internal_object());
            if (it == byTarget_.end()) continue;
            for (Art* use : it->second) followIn(*use, art, element, target, by, depth);
        }
    }

    // Notes in the traces of the clones what became of them.
    void finish() {
        for (const auto& [use, t] : touched_) {
            if (!t.diverged && !t.moved) continue;
            src_.moveTraces[use->sourceIndex] = {fingerprint(*use, true).geometry, !t.diverged};
        }
    }

private:
    struct Touch {
        bool asRead = false;    // as read, or moved whole only, before this move
        bool moved = false;     // content moved along
        bool diverged = false;  // no longer shows its original as written
    };
    Touch& touch(const Art& use) {
        auto [it, added] = touched_.try_emplace(&use);
        if (added) it->second.asRead = cloneAsRead(src_, use);
        return it->second;
    }
    bool movesItself(const Art& art) const {
        for (const Art* a = &art; a; a = a->parent)
            if (moved_.count(a)) return true;
        return false;
    }
    // Whether a container holds the members it was read with.
    bool membersAsRead(const Art& a, const SourceRecord& r) {
        auto [it, added] = membersAsRead_.try_emplace(&a, false);
        if (added) it->second = fingerprint(a).children == r.read.children;
        return it->second;
    }
    // Where art stands among its parent's children.
    size_t positionOf(const Art& art) {
        const Art& parent = *art.parent;
        if (indexed_.insert(&parent).second)
            for (size_t k = 0; k < parent.children.size(); ++k) position_[parent.children[k].get()] = k;
        return position_.at(&art);
    }
    // The art of the file's element target that holds art, and the path of
    // child positions from it down to art; false where the members are no
    // longer those read.
    bool pathFrom(const Art& art, const pugi::xml_node& target, const Art*& top, std::vector<size_t>& path) {
        path.clear();
        for (const Art* a = &art; a; a = a->parent) {
            const SourceRecord* r = src_.record(*a);
            if (a != &art && (!r || !membersAsRead(*a, *r))) return false;
            if (r && r->node == target) {
                top = a;
                std::reverse(path.begin(), path.end());
                return true;
            }
            if (!a->parent) return false;
            path.push_back(positionOf(*a));
        }
        return false;
    }
    void followIn(Art& use, const Art& art, const pugi::xml_node& element, const pugi::xml_node& target, FloatPoint by,
                  int depth) {
        Touch& t = touch(use);
        if (!t.asRead || t.diverged) return;  // shows what a module made of it: it stands alone
        const Art* top = nullptr;
        std::vector<size_t> path;
        if (use.children.size() != 1 || !pathFrom(art, target, top, path)) {
            t.diverged = true;
            return;
        }
        // The clone is its original mapped from the original's parent's
        // coordinates into the <use>'s.
        const Matrix to = src_.frames[src_.records[use.sourceIndex].frame];
        const Matrix from = src_.frames[src_.records[top->sourceIndex].parentFrame].inverse();
        const Matrix m = to * from;
        const FloatPoint w{static_cast<float>(m.a * by.x + m.c * by.y), static_cast<float>(m.b * by.x + m.d * by.y)};
        const bool whole = element == target;
        if (movesItself(use)) {
            // Moved with the rest: its <use> is placed against the original's move.
            if (whole) {
                Affine& f = src_.followed[use.sourceIndex];
                f = Affine{1, 0, 0, 1, w.x, w.y} * f;
            } else {
                t.diverged = true;
            }
            return;
        }
        Art* part = use.children[0].get();
        for (size_t k : path) {
            if (k >= part->children.size()) {
                t.diverged = true;
                return;
            }
            part = part->children[k].get();
        }
        if (part->type != art.type) {
            t.diverged = true;
            return;
        }
        moveOne(doc_, *part, w);
        t.moved = true;
        if (whole) {
            use.moved = Affine{1, 0, 0, 1, w.x, w.y} * use.moved;
            Affine& f = src_.followed[use.sourceIndex];
            f = Affine{1, 0, 0, 1, w.x, w.y} * f;
            moved_.insert(&use);
            follow(use, src_.records[use.sourceIndex].node, w, depth + 1);
            return;
        }
        // Part of the clone moved: clones of the clone no longer show it as read.
        for (pugi::xml_node n = src_.records[use.sourceIndex].node; n; n = n.parent())
            if (const auto it = byTarget_.find(n.internal_object()); it != byTarget_.end())
                for (Art* other : it->second)
                    if (other != &use) touch(*other).diverged = true;
    }

    Document& doc_;
    const SvgSource& src_;
    std::unordered_set<const Art*> moved_;
    std::unordered_map<const void*, std::vector<Art*>> byTarget_;
    std::unordered_map<const Art*, Touch> touched_;
    std::unordered_map<const Art*, bool> membersAsRead_;
    std::unordered_set<const Art*> indexed_;
    std::unordered_map<const Art*, size_t> position_;
};

void moveOne(Document& document, Art& art, FloatPoint by) {
    if (art.hidesContent()) {
        Document::transform(art, FloatMatrix{1, 0, 0, 1, by.x, by.y});
        return;
    }
    const auto* src = dynamic_cast<const SvgSource*>(document.source.get());
    const SourceRecord* r = src ? src->record(art) : nullptr;
    const bool isUse = r && r->kind == SourceKind::Use;
    bool pure = false;
    if (r) {
        const uint64_t before = fingerprint(art, isUse).geometry;
        const auto trace = src->moveTraces.find(art.sourceIndex);
        pure = trace != src->moveTraces.end() ? trace->second.pure && before == trace->second.after
                                              : before == r->read.geometry;
    }
    for (PathSegment& s : art.segments)
        for (FloatPoint* p : {&s.anchor, &s.in, &s.out}) {
            p->x += by.x;
            p->y += by.y;
        }
    if (art.text) {
        art.text->anchor.x += by.x;
        art.text->anchor.y += by.y;
    }
    for (const auto& c : art.children) moveOne(document, *c, by);
    if (!r) {
        // A copy of an element keeps how it was placed, moves included, as
        // Document::transform keeps it: its element is placed anew by them.
        if (art.classSource != 0) art.moved = Affine{1, 0, 0, 1, by.x, by.y} * art.moved;
        return;
    }
    art.moved = Affine{1, 0, 0, 1, by.x, by.y} * art.moved;
    src->moveTraces[art.sourceIndex] = {fingerprint(art, isUse).geometry, pure};
}

}  // namespace

void moveWhole(Document& document, const std::vector<Art*>& pieces, FloatPoint by) {
    for (Art* a : pieces) moveOne(document, *a, by);
    const auto* src = dynamic_cast<const SvgSource*>(document.source.get());
    if (!src) return;
    CloneFollower clones(document, *src, pieces);
    for (const Art* a : pieces)
        if (const SourceRecord* r = src->record(*a); r && r->node && !a->hidesContent()) clones.follow(*a, r->node, by);
    clones.finish();
}

StyleHash styleFingerprint(const Art& art) {
    Hasher style[kStyleParts];
    addStyleOf(style, art);
    StyleHash out;
    for (unsigned i = 0; i < kStyleParts; ++i) out.part[i] = style[i].value();
    return out;
}

uint64_t documentHash(const Document& document) {
    Hasher h;
    addDictionary(h, document.dictionary.get());
    h.add(uint64_t{document.swatches.size()});
    for (const Swatch& s : document.swatches) {
        h.add(s.name);
        addColor(h, s.color);
    }
    return h.value();
}

}  // namespace host::svg
