// Copies and clones with their frames: a duplicate (or a piece of one) is
// written over a copy of its source's element, placed by how it was moved
// and written in the coordinates decided here; a <use> stays one, placed
// anew where its symbol instance moved, or becomes a group of what it shows.
#include "writer.hpp"

#include <charconv>
#include <cmath>

namespace host::inline svg::writing {

const SourceRecord* Writer::copySource(const Art& art) const {
    if (!src_ || art.sourceIndex || !art.classSource || art.classSource >= src_->records.size()) return nullptr;
    const SourceRecord& r = src_->records[art.classSource];
    if (r.kind != SourceKind::Element || !r.node) return nullptr;
    const string_view l = localName(r.node);
    if (art.type == kGroupArt) return l == "g" ? &r : nullptr;
    if (art.type == kTextFrameArt) {
        if (l != "text") return nullptr;
    } else if (art.type == kPathArt || art.type == kCompoundPathArt) {
        if (l != "path" && l != "rect" && l != "circle" && l != "ellipse" && l != "line" && l != "polyline" &&
            l != "polygon")
            return nullptr;
    } else {
        return nullptr;
    }
    return &r;
}

// Remembers the first copy made of each element (the lowest serial). A
// clone's member is no candidate: it stands where its <use> stood.
void Writer::noteCopy(const Art& art) {
    if (!copySource(art)) return;
    copies_.push_back(&art);
    if (src_->endMoves.count(art.classSource)) endMoveCopies_[art.classSource].push_back(&art);
    for (const Art* a = art.parent; a; a = a->parent)
        if (const SourceRecord* r = record(*a); r && r->kind == SourceKind::Use) return;
    auto [it, added] = firstCopy_.try_emplace(art.classSource, &art);
    if (!added && art.serial < it->second->serial) it->second = &art;
}

// The style parts that an element does not set itself (by attribute, style
// declaration, or a class that a style sheet may select): the parts it takes
// from its parent.
unsigned Writer::undeclaredStyle(const pugi::xml_node& node) const {
    unsigned declared = 0;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const string_view name = a.name();
        if (name == "style") {
            forEachStyleDeclaration(a.value(), [&](string_view, bool named, string_view property) {
                if (named) declared |= stylePartOf(property);
            });
        } else if (name == "class" && !trim(a.value()).empty()) {
            for (const std::string& property : src_->sheetProperties) declared |= stylePartOf(property);
        } else if (!startsWith(name, "data-")) {
            declared |= stylePartOf(name);
        }
    }
    return kStyle & ~declared;
}

// The coordinates and inheritance that the content of a copied group sees:
// inside the source's transform where that can be kept (then keepTransform).
Writer::Context Writer::copyContent(const Art& art, const SourceRecord& r, const Context& ctx, bool& keepTransform) {
    auto it = copyFrames_.find(&art);
    if (it == copyFrames_.end()) {
        uint32_t frame = ctx.frame;
        bool keep = !r.node.attribute("transform") || ownFrame(r, ctx, frame);
        if (!keep) frame = ctx.frame;
        it = copyFrames_.emplace(&art, std::pair{frame, keep}).first;
    }
    keepTransform = it->second.second;
    return ctx.inside({}, it->second.first, ctx.plain && r.plain, art.attrs & kArtSelected);
}

// New art over a copy of its source's element: every attribute and child
// the host does not own as the source has them, its transform kept with
// the new geometry inside it, and of the style only the parts that differ
// from the source's as read (paint that selectors the host does not
// evaluate give stays the source's).
void Writer::writeCopy(const Art& art, const SourceRecord& r, const Context& ctx) {
    indent(ctx.depth);
    const bool heir = heirIds_.count(&art) != 0;
    stripIds_ = !heir;  // the source's children keep their ids where the source stays
    if (art.type == kGroupArt) {
        writeGroupCopy(art, r, ctx);
        stripIds_ = false;
        return;
    }
    unsigned aspects = kGeometry | kSelection | kFlags | kName | kMeta | kId | (heir ? 0 : kXmlId);
    aspects |= changedStyle(styleFingerprint(art), r.read.style);
    // A copy transformed since it was made (a placed symbol) is placed by a
    // transform before its source's own, as art moved whole is, so that what
    // the element refers to in its own coordinates (gradients and patterns
    // in user space, clip paths, masks, markers) lies on the copy as on the
    // source; its geometry is written inside that placement.
    Context own = ctx;
    Matrix parent = frames_[ctx.frame].toModel;
    if (const Affine move = placement(art); move != Affine{}) {
        // A placement that cannot be undone (a copy scaled to nothing) is
        // left out: the geometry is written as it stands.
        const double det = move.a * move.d - move.b * move.c;
        uint32_t frame = ctx.frame;
        if (det != 0 && std::isfinite(det) && (!r.node.attribute("transform") || ownFrame(r, ctx, frame))) {
            const Matrix m{move.a, move.b, move.c, move.d, move.e, move.f};
            aspects |= kPlaced;
            placed_ = placedTransform(move, r.node, frames_[ctx.frame]);
            frames_.emplace_back(m * frames_[frame].toModel);
            own.frame = static_cast<uint32_t>(frames_.size() - 1);
            parent = m * parent;
        }
    }
    // Another scale (another place, a placement that scales): widths and
    // dashes are written as the model holds them, and, in another place,
    // what the source inherited where the new parent would not give it.
    const Matrix& b = frames_[r.parentFrame].toModel;
    if (parent.a != b.a || parent.b != b.b || parent.c != b.c || parent.d != b.d) aspects |= kStyleWidth | kStyleLine;
    if (!sameContext(r, ctx) && !(ctx.plain && r.parentPlain)) aspects |= undeclaredStyle(r.node);
    // A copy stands elsewhere among its siblings than its source: where the
    // sheets test places, what they gave the source is written out.
    if (src_->sheetDependsOnPlace) aspects |= kStyle;
    // Nor does it carry its source's id (unless it takes its place): what
    // the sheets gave the source by that id is written out.
    if (const pugi::xml_attribute id = r.node.attribute("id"); !heir && id && src_->sheetIdTests.meets(id.value()))
        aspects |= kStyle;
    if (!(aspects & kPlaced) && r.node.attribute("transform")) {
        if (ownFrame(r, ctx, own.frame)) aspects |= kOwnFrame;
        else aspects |= kStyle;  // folded into the path: nothing of the style can stay
    }
    writeArt(art, own, r.node, aspects);
    stripIds_ = false;
}

// A copied group: the source group's attributes and its title and
// description; its members are written as art of their own.
void Writer::writeGroupCopy(const Art& art, const SourceRecord& r, const Context& ctx) {
    bool keepTransform = true;
    Context inner = copyContent(art, r, ctx, keepTransform);
    unsigned aspects = kOpacity | kSelection | kFlags | kName | kMeta | kId | (keepTransform ? 0 : kTransform) |
                       (heirIds_.count(&art) ? 0 : kXmlId);
    const std::string name = openElement("g", ctx.svg, r.node, inner.svg, ctx.node);
    beginStyle();
    keptAttributes(r.node, aspects);
    std::string idText;
    writeName(art, r.node, writeId(art, r.node, true, "g", idText));
    writeSelected(art, ctx.selected);
    writeFlags(art);
    if (art.opacity != 1.0f || sheetSets("opacity")) attrFloat("opacity", art.opacity);
    endStyle();
    out_ += '>';
    writeArtMetadata(art, ctx.depth + 1, true, inner.svg);
    for (const pugi::xml_node& c : r.node.children()) {
        const string_view l = localName(c);
        if (l != "title" && l != "desc") continue;
        indent(ctx.depth + 1);
        verbatim(c);
    }
    const bool strip = stripIds_;
    stripIds_ = false;
    writeNewChildren(art, inner);
    stripIds_ = strip;
    indent(ctx.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

// Whether the selection of what a clone shows can be marked on its <use>,
// and how: a selected clone shows everything selected (data-selected); of
// an unselected one, data-selected-members lists the art of the expansion
// (numbered in document order, the copy of the element first) that is
// selected with all it holds. False where anchors are selected apart, or
// selected art holds art that is not.
bool Writer::cloneSelection(const Art& art, std::string& members) const {
    members.clear();
    bool ok = true;
    size_t index = 0;
    // Whether a and all it holds is selected, no anchors apart.
    auto whole = [&](auto& self, const Art& a) -> bool {
        if (!(a.attrs & kArtSelected) || a.partlySelected()) return false;
        for (const auto& c : a.children)
            if (!self(self, *c)) return false;
        return true;
    };
    auto count = [&](auto& self, const Art& a) -> void {
        ++index;
        for (const auto& c : a.children) self(self, *c);
    };
    auto visit = [&](auto& self, const Art& a) -> void {
        for (auto it = a.children.rbegin(); it != a.children.rend() && ok; ++it) {
            const Art& c = **it;
            if (whole(whole, c)) {
                if (!members.empty()) members += ' ';
                members += std::to_string(index);
                count(count, c);
                continue;
            }
            if ((c.attrs & kArtSelected) || c.partlySelected()) ok = false;
            ++index;
            self(self, c);
        }
    };
    if (art.attrs & kArtSelected) {
        for (const auto& c : art.children) ok = ok && whole(whole, *c);
        return ok;
    }
    visit(visit, art);
    return ok;
}

namespace {

// The translation a transform list starts with, its arguments in x and y;
// false when it starts otherwise. On success the list is left with the rest.
bool leadingTranslation(string_view& list, double& x, double& y) {
    string_view rest = trim(list.substr(std::string_view("translate").size()));
    if (rest.empty() || rest[0] != '(') return false;
    const size_t close = rest.find(')');
    if (close == string_view::npos) return false;
    string_view args = rest.substr(1, close - 1);
    double v[2] = {0, 0};
    int n = 0;
    while (n < 3) {
        while (!args.empty() && (isSvgSpace(args[0]) || args[0] == ',')) args.remove_prefix(1);
        if (args.empty()) break;
        if (n == 2) return false;
        const char* end = args.data() + args.size();
        auto [ptr, ec] = std::from_chars(args.data(), end, v[n]);
        if (ec != std::errc() || !std::isfinite(v[n])) return false;
        args.remove_prefix(static_cast<size_t>(ptr - args.data()));
        ++n;
    }
    if (n == 0) return false;
    x = v[0];
    y = v[1];
    list = trim(rest.substr(close + 1));
    if (!list.empty() && list[0] == ',') list = trim(list.substr(1));
    return true;
}

}  // namespace

// The transform of an element placed anew (a symbol instance's <use>, art
// moved whole): how it moved, seen in the frame it stands in, before the
// transform it had. A shift merges with a translation that the transform
// starts with, so that moves in a row leave one translation.
std::string Writer::placedTransform(const Affine& t, const pugi::xml_node& kept, const Frame& frame) const {
    const Matrix& inv = frame.toLocal;
    std::string out;
    auto number = [&](double v) {
        char buf[32];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v).ptr);
    };
    // A transform that did not parse placed nothing when read, and goes.
    string_view own = trim(kept.attribute("transform").value());
    Matrix parsed;
    if (!own.empty() && !parseTransform(own, parsed)) own = {};
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) {
        // A shift stays a shift (the frame's own offset cancels).
        double x = inv.a * t.e + inv.c * t.f, y = inv.b * t.e + inv.d * t.f;
        double tx = 0, ty = 0;
        if (startsWith(own, "translate") && leadingTranslation(own, tx, ty)) {
            x += tx;
            y += ty;
        }
        out = "translate(";
        number(x);
        out += ' ';
        number(y);
    } else {
        const Matrix m = inv * Matrix{t.a, t.b, t.c, t.d, t.e, t.f} * frame.toModel;
        out = "matrix(";
        bool first = true;
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
            if (!first) out += ',';
            number(v);
            first = false;
        }
    }
    out += ')';
    if (!own.empty()) {
        out += ' ';
        out += own;
    }
    return out;
}

// How art was moved whole since it was read (a copy: how it was placed
// over its source's element), beyond the move of the container it stands
// in (whose element carries that one): the identity for art that no move
// reached.
Affine Writer::placement(const Art& art) const {
    const SourceRecord* r = record(art);
    // An inline symbol instance moves with its content written anew.
    if (r ? art.hidesContent() && r->kind != SourceKind::Use : !copySource(art)) return {};
    const Affine& m = art.moved;
    const Art* parent = art.parent;
    if (!parent || !record(*parent) || parent->hidesContent() || parent->moved.get() == Affine{}) return m;
    const Affine& p = parent->moved;
    const double det = p.a * p.d - p.b * p.c;
    if (!(det != 0) || !std::isfinite(det)) return m;
    const Affine inv{p.d / det, -p.b / det, -p.c / det, p.a / det, (p.c * p.f - p.d * p.e) / det,
                     (p.b * p.e - p.a * p.f) / det};
    return inv * m;
}

// How a <use> is placed anew: how its clone moved, less what it draws of its
// original's move.
Affine Writer::usePlacement(const Art& art) const {
    const Affine m = placement(art);
    const auto it = src_->followed.find(art.sourceIndex);
    if (it == src_->followed.end()) return m;
    return Affine{1, 0, 0, 1, -it->second.e, -it->second.f} * m;
}

// The coordinates of a leaf's own content: its context's with the leaf's
// transform applied, as the reader computed them. False (frame unchanged)
// when the transform cannot be inverted: geometry cannot be written in it.
bool Writer::ownFrame(const SourceRecord& r, const Context& ctx, uint32_t& frame) {
    Matrix t;
    if (!parseTransform(r.node.attribute("transform").value(), t)) return true;  // ignored when read, and kept
    const Matrix m = frames_[ctx.frame].toModel * t;
    const double det = m.a * m.d - m.b * m.c;
    if (!(det != 0) || !std::isfinite(det)) return false;
    const Matrix inv = m.inverse();
    for (double v : {inv.a, inv.b, inv.c, inv.d, inv.e, inv.f})
        if (!std::isfinite(v)) return false;
    frames_.emplace_back(m);
    frame = static_cast<uint32_t>(frames_.size() - 1);
    return true;
}

// The frame of the group that a <use> becomes: placed as the <use> placed
// its original (its transform, then x and y), where it still stands where
// it was read.
uint32_t Writer::useGroupFrame(const Art& art, const SourceRecord& r, const Context& ctx) {
    if (auto it = useGroups_.find(art.sourceIndex); it != useGroups_.end()) return it->second.second;
    uint32_t frame = ctx.frame;
    std::string transform;
    if (sameContext(r, ctx)) {
        transform = trim(r.node.attribute("transform").value());
        double x = 0, y = 0;
        parseLength(r.node.attribute("x").value(), 16, x);
        parseLength(r.node.attribute("y").value(), 16, y);
        if (x != 0 || y != 0) {
            char buf[64];
            auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
            *end++ = ' ';
            end = std::to_chars(end, buf + sizeof buf, y).ptr;
            if (!transform.empty()) transform += ' ';
            transform += "translate(" + std::string(buf, end) + ")";
        }
        Matrix m;
        if (!transform.empty() && parseTransform(transform, m)) {
            frames_.emplace_back(frames_[ctx.frame].toModel * m);
            frame = static_cast<uint32_t>(frames_.size() - 1);
        } else {
            transform.clear();
        }
    }
    useGroups_.emplace(art.sourceIndex, std::pair{transform, frame});
    return frame;
}

// A <use> whose clone changed (or whose original did): a group in its place
// that holds what the model shows.
void Writer::writeUseAsGroup(const Art& art, const SourceRecord& r, const Context& ctx) {
    const uint32_t frame = useGroupFrame(art, r, ctx);
    const std::string& transform = useGroups_.at(art.sourceIndex).first;
    SvgScope content;
    const std::string name = openElement("g", ctx.svg, r.node, content, ctx.node);
    keptAttributes(r.node, kUse | kOpacity | kSelection | kFlags | kName | kMeta);
    if (!transform.empty()) attr("transform", transform);
    // A symbol instance stays one when read again.
    if (art.hidesContent() && !r.node.attribute("data-art-type")) attr("data-art-type", std::to_string(kSymbolArt));
    std::string idText;
    writeName(art, r.node, writeId(art, r.node, false, "g", idText));
    writeSelected(art, ctx.selected);
    writeFlags(art);
    if (art.opacity != 1.0f) attrFloat("opacity", art.opacity);
    out_ += '>';
    Context inner = ctx.inside({}, frame, ctx.plain && r.plain, art.attrs & kArtSelected);
    inner.svg = content;
    bool placed = false;
    bool hostMetaInFile = false;
    for (const pugi::xml_node& c : r.node.children())
        if (localName(c) == "metadata")
            for (const pugi::xml_node& m : c.children()) hostMetaInFile |= isCartoMetadata(m);
    if (!hostMetaInFile && hasMetadata(art)) {
        writeArtMetadata(art, inner.depth, true, inner.svg);
        placed = true;
    }
    for (const pugi::xml_node& c : r.node.children()) {
        if (localName(c) == "metadata") writeMetadataChild(c, &art, inner, placed);
        else verbatim(c);
    }
    writeNewChildren(art, inner);
    indent(ctx.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

}  // namespace host::svg::writing
