// The decision: for each art with an element as read, whether that element
// is written as read, kept with the aspects that changed written anew, or
// written anew; and which of an element's attributes and style
// declarations say an aspect the host writes.
#include "writer.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace host::inline svg::writing {

// The style parts that differ between two states.
unsigned changedStyle(const StyleHash& now, const StyleHash& read) {
    static constexpr unsigned bits[kStyleParts] = {kStyleOpacity, kStyleFill, kStyleStroke,
                                                   kStyleWidth,   kStyleLine, kStyleOther};
    unsigned out = 0;
    for (unsigned i = 0; i < kStyleParts; ++i)
        if (now.part[i] != read.part[i]) out |= bits[i];
    return out;
}

// The style part that a style property or the host's colour attribute
// belongs to (kStyle... bits), 0 for anything else.
unsigned stylePartOf(string_view n) {
    static const std::unordered_map<string_view, unsigned> parts = {
        {"fill", kStyleFill},
        {"fill-rule", kStyleFill},
        {"stroke", kStyleStroke},
        {"opacity", kStyleOpacity},
        {"fill-opacity", kStyleFill},
        {"stroke-opacity", kStyleStroke},
        {"stroke-width", kStyleWidth},
        {"stroke-dasharray", kStyleLine},
        {"stroke-dashoffset", kStyleLine},
        {"stroke-linecap", kStyleLine},
        {"stroke-linejoin", kStyleLine},
        {"stroke-miterlimit", kStyleLine},
        {"font-size", kStyleOther},
        {"data-clip", kStyleOther},
        {"data-lock-clip", kStyleOther}};
    if (auto it = parts.find(n); it != parts.end()) return it->second;
    if (startsWith(n, "data-fill-")) return kStyleFill;
    if (startsWith(n, "data-stroke-")) return kStyleStroke;
    return 0;
}

namespace {

bool isStyleProperty(string_view n) { return !startsWith(n, "data-") && stylePartOf(n) != 0; }

}  // namespace

bool ownedAttribute(string_view n, unsigned aspects) {
    if ((aspects & kId) && n == "id") return true;
    if ((aspects & kXmlId) && n == "xml:id") return true;
    if ((aspects & kSelection) && (n == "data-selected" || n == "data-selected-members" || n == "data-selected-anchors"))
        return true;
    if ((aspects & kFlags) && (n == "sodipodi:insensitive" || n == "display")) return true;
    if ((aspects & kName) && (n == "data-name" || n == "carto:name")) return true;
    if ((aspects & kTitle) && n == "inkscape:label") return true;
    if ((aspects & kCurrent) && n == "data-current") return true;
    if ((aspects & (kOpacity | kImageShape)) && n == "opacity") return true;
    if ((aspects & (kTransform | kImageShape | kPlaced)) && n == "transform") return true;
    if ((aspects & kOwnFrame) && n == "transform") return false;
    if ((aspects & kUse) && (n == "href" || n.ends_with(":href") || n == "x" || n == "y" || n == "width" ||
                             n == "height" || n == "transform"))
        return true;
    if (const unsigned part = stylePartOf(n); part && (aspects & (part | kGroupShape))) return true;
    if ((aspects & (kGeometry | kGroupShape)) && (n == "data-art-type" || n == "data-d" || n == "data-end-handles"))
        return true;
    if (aspects & kGeometry) {
        static const std::unordered_set<string_view> geometry = {
            "transform", "d", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2",
            "points", "pathLength", "data-in-path", "inkscape:original-d", "inkscape:path-effect"};
        if (geometry.count(n)) return true;
        // Shape parameters of another program, which it would draw from instead of d.
        if (startsWith(n, "sodipodi:") && n != "sodipodi:insensitive") return true;
        if ((aspects & kText) && (n == "xml:space" || n == "dx" || n == "dy" || n == "rotate" || n == "textLength" ||
                                  n == "lengthAdjust" || n == "writing-mode"))
            return true;
    }
    return false;
}

namespace {

bool ownedDeclaration(string_view property, unsigned aspects) {
    if ((aspects & kFlags) && property == "display") return true;
    if ((aspects & (kOpacity | kImageShape)) && property == "opacity") return true;
    if ((aspects & kGeometry) && (aspects & kText) && property == "writing-mode") return true;
    return isStyleProperty(property) && (aspects & (stylePartOf(property) | kGroupShape));
}

}  // namespace

// style="" without the declarations of the given aspects.
std::string filteredStyle(string_view style, unsigned aspects) {
    std::string out;
    forEachStyleDeclaration(style, [&](string_view decl, bool named, string_view property) {
        if (named && ownedDeclaration(property, aspects)) return;
        if (!out.empty()) out += ';';
        out += decl;
    });
    return out;
}

// Whether art's geometry is the geometry read, moved whole and changed no
// other way since.
bool Writer::followsMove(const Art& art, const Fingerprint& now) const {
    const auto trace = src_->moveTraces.find(art.sourceIndex);
    return trace != src_->moveTraces.end() && trace->second.pure && now.geometry == trace->second.after;
}

// Whether art's geometry is written anew: it is not the geometry read, nor
// that geometry moved whole and left so. Art changed after a move is written
// also where the change took it back to where it was read (its element is
// placed by the move).
bool Writer::geometryChanged(const Art& art, const Fingerprint& now, const Fingerprint& read) const {
    if (src_->moveTraces.count(art.sourceIndex)) return !followsMove(art, now);
    return now.geometry != read.geometry;
}

// ---- over the file as read ---------------------------------------------------

// Whether an element as read still means what it meant where it now goes:
// under the same element, or in the same coordinate system with nothing
// inherited on either side.
bool Writer::sameContext(const SourceRecord& r, const Context& ctx) const {
    if (r.node && ctx.node && r.node.parent() == ctx.node) return true;
    if (ctx.asRoot && r.node && r.node.parent() == src_->xml.document_element()) return true;
    return frames_[ctx.frame].toModel == frames_[r.parentFrame].toModel && ctx.plain && r.parentPlain;
}

// Decides for art and its members how they are written (state_), and takes
// their fingerprints once.
void Writer::plan(const Art& art, const Context& ctx) {
    const bool selected = art.attrs & kArtSelected;
    const SourceRecord* r = record(art);
    if (!r) {
        // New art; a new group has no transform of its own, a copied one its source's.
        noteCopy(art);
        if (art.type == kGroupArt) {
            bool keep = false;
            const SourceRecord* from = copySource(art);
            const Context inner = from ? copyContent(art, *from, ctx, keep) : ctx.inside({}, ctx.frame, ctx.plain, selected);
            for (const auto& c : art.children) plan(*c, inner);
        }
        return;
    }
    const uint32_t i = art.sourceIndex;
    artOf_[i] = &art;
    setNow(i, fingerprint(art, r->kind == SourceKind::Use));
    const bool same = sameContext(*r, ctx);
    // Art whose container carries its move shows as read.
    auto movedOnly = [&] {
        Fingerprint f = now(i);
        f.geometry = r->read.geometry;
        return f == r->read && followsMove(art, now(i));
    };
    const bool isUse = r->kind == SourceKind::Use;
    const bool unchanged =
        same && (isUse ? usePlacement(art) : placement(art)) == Affine{} && (!changedAt_[i] || movedOnly());
    // What the element draws is what it drew, moves aside (the clones that
    // show it moved along) and selection aside.
    bool shows = [&] {
        Fingerprint f = now(i);
        f.selection = r->read.selection;
        f.geometry = r->read.geometry;
        return same && f == r->read && !geometryChanged(art, now(i), r->read);
    }();
    if (r->kind == SourceKind::Element && r->node && isContainerElement(r->node)) {
        State s = unchanged ? State::Verbatim : same ? State::Kept : State::Regenerated;
        Context inner = same ? keptContent(ctx, r->node, r->frame, r->plain, selected)
                             : ctx.inside({}, ctx.frame, ctx.plain && r->plain, selected);
        const pugi::xml_node drawn = same ? bundledChild(r->node, art) : pugi::xml_node();
        for (const auto& c : art.children) {
            plan(*c, drawn && bundled(*c, r->node, drawn) ? bundleContent(inner) : inner);
            if (!c->sourceIndex || state_[c->sourceIndex] != State::Verbatim) s = std::max(s, State::Kept);
            shows = shows && c->sourceIndex && shows_[c->sourceIndex];
        }
        state_[i] = s;
        shows_[i] = shows;
        return;
    }
    shows_[i] = shows;
    // A clone that shows something else is written as a group of it; a
    // symbol instance only moves, and stays a <use> where it stands.
    std::string members;
    const bool regroup =
        r->kind == SourceKind::Use &&
        (!same || (!art.hidesContent() && (geometryChanged(art, now(i), r->read) ||
                                           !cloneSelection(art, members))));
    state_[i] = unchanged ? State::Verbatim : regroup ? State::Regenerated : State::Kept;
    if (r->kind == SourceKind::Use) {
        uses_.push_back(&art);
        // Art moved into a clone is planned where the clone, written as a group, puts it.
        Context inner = ctx.inside({}, useGroupFrame(art, *r, ctx), ctx.plain && r->plain, selected);
        for (const auto& c : art.children) plan(*c, inner);
    }
}

// Whether what an element shows is still what it showed when read: every
// art made from it or inside it draws as read (its selection, and moves that
// the clones followed, aside), and every <use> inside it shows such an
// element.
bool Writer::targetUnchanged(const pugi::xml_node& target, int depth) {
    if (!target) return true;  // a <use> of nothing drew nothing, and still draws nothing
    auto key = target.internal_object();
    if (auto it = targetMemo_.find(key); it != targetMemo_.end()) return it->second;
    if (depth > 64) return true;
    targetMemo_[key] = true;  // a cycle drew nothing when read
    bool ok = true;
    pugi::xml_node n = target;
    while (n && ok) {
        bool descend = true;
        if (isElement(n)) {
            if (const uint32_t r = recordOf().at(n.internal_object())) {
                ok = artOf_[r] && shows_[r] && state_[r] != State::Regenerated;
                descend = false;  // drawn as read, members included
            } else if (localName(n) == "use") {
                string_view h = trim(src_->namespaces.href(n).value());
                if (h.size() > 1 && h[0] == '#') {
                    if (pugi::xml_node t = src_->ids.find(h.substr(1))) ok = targetUnchanged(t, depth + 1);
                }
            }
        }
        // Next node of the target's subtree in document order.
        if (descend && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != target && !n.next_sibling()) n = n.parent();
        if (!n || n == target) break;
        n = n.next_sibling();
    }
    targetMemo_[key] = ok;
    return ok;
}

// Art inside art that is not written as read is not written as read either.
void Writer::demote(const Art* art) {
    for (const Art* a = art->parent; a; a = a->parent)
        if (a->sourceIndex && state_[a->sourceIndex] == State::Verbatim) state_[a->sourceIndex] = State::Kept;
}

void Writer::setNow(uint32_t i, const Fingerprint& f) {
    if (f == src_->records[i].read) {
        changedAt_[i] = 0;
    } else if (changedAt_[i]) {
        changed_[changedAt_[i]] = f;
    } else {
        changedAt_[i] = static_cast<uint32_t>(changed_.size());
        changed_.push_back(f);
    }
}

const NodeIndex& Writer::recordOf() {
    if (!recordOf_.built()) recordOf_.build(src_->records);
    return recordOf_;
}

void Writer::writeSourced() {
    const pugi::xml_node root = src_->xml.document_element();
    const size_t n = src_->records.size();
    state_.assign(n, State::Verbatim);
    shows_.assign(n, 1);
    changedAt_.assign(n, 0);
    artOf_.assign(n, nullptr);

    // How each layer goes into the file: as its element as read, as a new
    // layer, or (a layer the reader made of loose top-level art) loose again.
    Context top{root, 0, src_->rootPlain, false, 1};
    top.svg = rootScope_;
    const Layer* topLayer = doc_.layers.empty() ? nullptr : doc_.layers.front().get();
    std::vector<uint8_t> loose(doc_.layers.size(), 0);
    for (size_t k = 0; k < doc_.layers.size(); ++k) {
        const Layer& layer = *doc_.layers[k];
        const Art& rootArt = *layer.root;
        const SourceRecord* r = record(rootArt);
        Context inner = newLayerContent();
        if (r) {
            setNow(rootArt.sourceIndex, fingerprint(rootArt));
            artOf_[rootArt.sourceIndex] = &rootArt;
            if (r->kind == SourceKind::Layer) {
                inner = Context{r->node, r->frame, r->plain, false, 2};
                inner.svg = scopeOf(r->node, rootScope_, root);
            } else if (r->kind == SourceKind::LooseLayer) {
                const Fingerprint& f = now(rootArt.sourceIndex);
                bool asRead = f.name == r->read.name && f.flags == r->read.flags && f.style == r->read.style;
                // The current layer below others is made a layer of the
                // file to keep its mark, unless the file's style sheets would
                // draw its art otherwise inside a new layer's <g>.
                if (asRead && (&layer != doc_.currentLayer || &layer == topLayer || !src_->sheetKeepsWrappedArt)) {
                    loose[k] = 1;
                    inner = top;
                }
            }
        }
        for (const auto& c : rootArt.children) plan(*c, inner);
    }
    // A copy takes the place of a source the run disposed of: the first one
    // made keeps its id, so that references to it still find it.
    for (const auto& [source, copy] : firstCopy_) {
        if (artOf_[source]) continue;
        const pugi::xml_node node = src_->records[source].node;
        const string_view id = node.attribute("id").value();
        const bool takesId = validId(id) && src_->ids.find(id) == node;
        if (takesId) heirIds_.emplace(copy, id);
        if (takesId || node.attribute("xml:id")) heirs_.insert(copy);
    }
    // A <use> shows its original as it is in the file: one that no longer
    // shows what the model holds is written as a group of what it holds.
    for (bool changed = true; changed;) {
        changed = false;
        targetMemo_.clear();
        for (const Art* use : uses_) {
            uint32_t i = use->sourceIndex;
            if (state_[i] == State::Regenerated) continue;
            pugi::xml_node node = src_->records[i].node;
            string_view h = trim(src_->namespaces.href(node).value());
            pugi::xml_node t = h.size() > 1 ? src_->ids.find(h.substr(1)) : pugi::xml_node();
            if (!t || targetUnchanged(t, 0)) continue;
            state_[i] = State::Regenerated;
            demote(use);
            changed = true;
        }
    }
    collectReadTexts();
    // The current layer as the reader will find it (the layers' flags as
    // written, the marks and the view as read). Marks change only when that
    // is wrong.
    Layer* marked = nullptr;
    Layer* named = nullptr;
    string_view namedId;
    for (const pugi::xml_node& c : root.children())
        if (namedId.empty() && src_->namespaces.is(c, Namespace::Sodipodi, "namedview"))
            namedId = trim(src_->namespaces.attribute(c, Namespace::Inkscape, "current-layer").value());
    for (const auto& layer : doc_.layers) {
        const SourceRecord* r = record(*layer->root);
        if (r && r->kind == SourceKind::Layer) {
            string_view mark = trim(r->node.attribute("data-current").value());
            if (!marked && (mark == "true" || mark == "1")) marked = layer.get();
            if (!named && !namedId.empty() && trim(r->node.attribute("id").value()) == namedId) named = layer.get();
        }
    }
    patchCurrent_ = currentLayer(doc_, marked, named) != doc_.currentLayer;

    for (const pugi::xml_node& c : src_->xml.children()) {
        if (c == root) {
            writeSourcedRoot(root, loose);
        } else if (c.type() == pugi::node_comment || c.type() == pugi::node_pi) {
            verbatim(c);
            out_ += '\n';
        }
    }
    out_ += '\n';
}

}  // namespace host::svg::writing
