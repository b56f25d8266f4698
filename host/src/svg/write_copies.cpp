// Copies and clones with their frames: a duplicate (or a piece of one) is
// written over a copy of its source's element, placed by how it was moved
// and written in the coordinates decided here; a <use> stays one, placed
// anew where its symbol instance moved, or becomes a group of what it shows.
#include "writer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_set>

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

// Whether art is a member of a clone (art inside a <use>'s expansion).
bool Writer::inClone(const Art& art) const {
    for (const Art* a = art.parent; a; a = a->parent)
        if (const SourceRecord* r = record(*a); r && r->kind == SourceKind::Use) return true;
    return false;
}

// Remembers the first copy made of each element (the lowest serial). A
// clone's member is no candidate: it stands where its <use> stood.
void Writer::noteCopy(const Art& art) {
    if (!copySource(art)) return;
    copies_.push_back(&art);
    if (src_->endMoves.count(art.classSource)) endMoveCopies_[art.classSource].push_back(&art);
    if (inClone(art)) return;
    auto [it, added] = firstCopy_.try_emplace(art.classSource, &art);
    if (!added && art.serial < it->second->serial) it->second = &art;
}

namespace {

// v as the shortest number that reads back the same (a negative zero as 0).
void appendShortest(std::string& out, double v) {
    char buf[32];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v).ptr);
}

constexpr const char* kEffects[] = {"clip-path", "mask", "filter"};

bool keyword(string_view value, string_view word) {
    value = trim(value);
    if (value.size() != word.size()) return false;
    for (size_t i = 0; i < value.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != word[i]) return false;
    return true;
}

// Calls f(property, value) for each presentation attribute and style=""
// declaration of an element; a class that a style sheet may select counts as
// setting every property the sheets set (with an empty value).
template <class F>
void forEachProperty(const pugi::xml_node& node, const SvgSource& src, F&& f) {
    for (const pugi::xml_attribute& a : node.attributes()) {
        const string_view name = a.name();
        if (name == "style") {
            forEachStyleDeclaration(a.value(), [&](string_view decl, bool named, string_view property) {
                if (named) f(property, decl.substr(decl.find(':') + 1));
            });
        } else if (name == "class" && !trim(a.value()).empty()) {
            for (const std::string& property : src.sheetProperties) f(string_view(property), string_view());
        } else if (!startsWith(name, "data-")) {
            f(name, string_view(a.value()));
        }
    }
}

}  // namespace

// The style parts that a copy of an element written in another place must
// say itself. Where its parent gives it something (inherits): the parts the
// element does not set (by attribute, style declaration, or a class that a
// style sheet may select), and those it sets only in part while an ancestor
// sets the rest (a group's fill-opacity beside the element's fill).
// Everywhere: the parts it sets to what its parent gives (inherit), and
// those it paints with currentColor when it does not set its colour itself.
unsigned Writer::undeclaredStyle(const pugi::xml_node& node, bool inherits) const {
    unsigned declared = 0, fromParent = 0, current = 0;
    std::unordered_set<std::string> own;
    forEachProperty(node, *src_, [&](string_view property, string_view value) {
        const unsigned part = stylePartOf(property);
        own.emplace(property);
        if (!part) return;
        declared |= part;
        if (keyword(value, "inherit")) fromParent |= part;
        if (keyword(value, "currentcolor")) current |= part;
    });
    if (own.count("color")) current = 0;
    if (!inherits) return fromParent | current;
    for (pugi::xml_node n = node.parent(); n && isElement(n); n = n.parent())
        forEachProperty(n, *src_, [&](string_view property, string_view) {
            if (!own.count(std::string(property))) fromParent |= stylePartOf(property);
        });
    return (kStyle & ~declared) | fromParent | current;
}

// The style parts that rules of the sheets may give an element with the
// attributes of this one otherwise elsewhere: those of the rules whose
// subject it meets and which name ancestors, ids or places (at whatever
// importance), every part the sheets set where a rule that the matcher does
// not evaluate may select it. A rule of the element's own name, classes and
// attributes gives a copy what it gave the source anywhere. A copy
// elsewhere says these itself, in style="" (which beats the sheets' rules,
// !important where they are), so that it draws what they gave its source
// and nothing that they give its new place.
unsigned Writer::sheetStyle(const pugi::xml_node& node) {
    if (!src_ || src_->sheet.empty()) return 0;
    auto [it, added] = sheetStyle_.try_emplace(node.internal_object(), 0u);
    if (!added) return it->second;
    unsigned parts = 0;
    auto note = [&](string_view property) {
        parts |= stylePartOf(property);
        // currentColor paints with it.
        if (property == "color") parts |= kStyleFill | kStyleStroke;
    };
    if (src_->sheet.hasUnevaluated()) {
        for (const std::string& property : src_->sheetProperties) note(property);
    } else {
        css::Matched matched;
        src_->sheet.matchElsewhere(node, matched);
        for (const auto* list : {&matched.normal, &matched.important})
            for (const css::Declaration* d : *list) note(d->property);
    }
    it->second = parts;
    return parts;
}

// Whether a copy is written among its source's siblings, under the same
// elements as read (then the sheets reach it as they reached its source).
bool Writer::samePlace(const SourceRecord& r, const Context& ctx) const {
    if (r.node && ctx.node && r.node.parent() == ctx.node) return true;
    return ctx.asRoot && r.node && r.node.parent() == src_->xml.document_element();
}

// The coordinates and inheritance that the content of a copied group sees:
// inside the source's transform where that can be kept (then keepTransform).
Writer::Context Writer::copyContent(const Art& art, const SourceRecord& r, const Context& ctx, bool& keepTransform) {
    auto it = copyFrames_.find(&art);
    if (it == copyFrames_.end()) {
        Context at = ctx;
        const bool effect = effectsOf(r.node) & kClips;
        const Affine move = placement(art);
        const Matrix m{move.a, move.b, move.c, move.d, move.e, move.f};
        const double det = m.a * m.d - m.b * m.c;
        if (effect && det != 0 && std::isfinite(det) && !(m * frames_[r.parentFrame].toModel == frames_[ctx.frame].toModel)) {
            frames_.emplace_back(m * frames_[r.parentFrame].toModel);
            at.frame = static_cast<uint32_t>(frames_.size() - 1);
            placedWhole_.emplace(&art, at.frame);
        }
        uint32_t frame = at.frame;
        bool keep = !r.node.attribute("transform") || ownFrame(r, at, frame);
        if (!keep) frame = at.frame;
        it = copyFrames_.emplace(&art, std::pair{frame, keep}).first;
    }
    keepTransform = it->second.second;
    return ctx.inside({}, it->second.first, ctx.plain && r.plain, art.attrs & kArtSelected);
}

// Whether a copy of an element without data-name reads back with the art's
// name all the same (from its label, or from the source's id that it keeps).
bool Writer::copyNamed(const Art& art, const pugi::xml_node& source) const {
    if (source.attribute("data-name")) return false;
    const pugi::xml_attribute label = source.attribute("inkscape:label");
    if (label) return art.name == label.value();
    const auto heir = heirIds_.find(&art);
    return heir != heirIds_.end() && art.name == heir->second;
}

namespace {

// "matrix(a,b,c,d,e,f)", each number the shortest that reads back the same.
std::string matrixText(const Matrix& m) {
    std::string t = "matrix(";
    bool first = true;
    for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!first) t += ',';
        first = false;
        appendShortest(t, v);
    }
    return t + ")";
}

}  // namespace

// What an element sets a property to, as the cascade decides among its
// presentation attribute, the sheets' rules and its style="" (empty where
// none of them sets it, or sets it to none).
std::string Writer::effectValue(const pugi::xml_node& node, string_view property) const {
    std::string value;
    if (const pugi::xml_attribute a = node.attribute(std::string(property).c_str())) value = trim(a.value());
    css::Matched matched;
    if (src_ && !src_->sheet.empty()) src_->sheet.match(node, matched);
    for (const css::Declaration* d : matched.normal)
        if (d->property == property) value = d->value;
    for (const css::Declaration& d : css::parseDeclarations(node.attribute("style").value()))
        if (d.property == property && !d.important) value = d.value;
    for (const css::Declaration* d : matched.important)
        if (d->property == property) value = d->value;
    for (const css::Declaration& d : css::parseDeclarations(node.attribute("style").value()))
        if (d.property == property && d.important) value = d.value;
    if (value == "none" || value == "inherit" || value == "initial" || value == "unset") value.clear();
    return value;
}

// Whether an element clips, masks or filters what it draws (kClips), and
// whether its stroke does not scale (kNonScaling); found once per element.
unsigned Writer::effectsOf(const pugi::xml_node& node) {
    auto [it, added] = effects_.try_emplace(node.internal_object(), 0u);
    if (added) {
        for (const char* p : kEffects)
            if (!effectValue(node, p).empty()) it->second |= kClips;
        if (keyword(effectValue(node, "vector-effect"), "non-scaling-stroke")) it->second |= kNonScaling;
    }
    return it->second;
}

// The elements round a copy's source that do not stand around the copy (as
// elements as read, or as the sources of the copies it stands in), by
// source index, innermost first. None for art in a <use> of its source's
// group, which draws that group itself.
std::vector<uint32_t> Writer::leftElements(const Art& art, const SourceRecord& r) {
    std::vector<uint32_t> out;
    if (inClone(art)) return out;
    std::unordered_set<const void*> around;
    for (const Art* a = art.parent; a; a = a->parent) {
        if (const SourceRecord* ar = record(*a); ar && ar->node) {
            for (pugi::xml_node n = ar->node; n; n = n.parent()) around.insert(n.internal_object());
            break;
        }
        if (const SourceRecord* from = copySource(*a)) around.insert(from->node.internal_object());
    }
    for (pugi::xml_node n = r.node.parent(); n && isElement(n) && !around.count(n.internal_object()); n = n.parent()) {
        const uint32_t i = recordOf().at(n.internal_object());
        if (i && src_->records[i].kind == SourceKind::Element) out.push_back(i);
    }
    return out;
}

// The groups that a copy leaves which clip, mask or filter what they hold
// (by source index, outermost first): as leftGroups finds those of an
// opacity.
std::vector<uint32_t> Writer::leftEffects(const Art& art, const SourceRecord& r) {
    std::vector<uint32_t> out;
    for (const uint32_t i : leftElements(art, r))
        if (effectsOf(src_->records[i].node) & kClips) out.push_back(i);
    std::reverse(out.begin(), out.end());
    return out;
}

// A copy that leaves groups which clip, mask or filter what they hold keeps
// those effects: its placement goes outside, onto a group per effect that
// stands in the coordinates of the group it left (so that a clip or mask in
// user space lies on the copy as on its source), and the copy inside, in
// its source's own coordinates. Copies written one after the other that
// leave the same such groups under the same placement stand together in
// them (the pieces of one line: its group's shadow falls once). A copied
// group that clips, masks or filters is placed whole by a group around it.
void Writer::writeCopy(const Art& art, const SourceRecord& r, const Context& ctx) {
    const std::vector<uint32_t> effects = src_ ? leftEffects(art, r) : std::vector<uint32_t>{};
    const Affine move = placement(art);
    const Matrix m{move.a, move.b, move.c, move.d, move.e, move.f};
    const double det = m.a * m.d - m.b * m.c;
    const bool invertible = det != 0 && std::isfinite(det);
    Context inner = ctx;
    if (!effects.empty() && invertible) {
        if (run_.names.empty() || run_.effects != effects || !(run_.move == m) || run_.outerFrame != ctx.frame ||
            run_.effectDepth != ctx.depth) {
            closeEffects();
            run_.effects = effects;
            run_.move = m;
            run_.outerFrame = ctx.frame;
            run_.effectDepth = ctx.depth;
            uint32_t frame = ctx.frame;
            for (const uint32_t i : effects) {
                const SourceRecord& group = src_->records[i];
                const Matrix at = m * frames_[group.frame].toModel;
                const Matrix local = frames_[frame].toLocal * at;
                frames_.emplace_back(at);
                frame = static_cast<uint32_t>(frames_.size() - 1);
                indent(ctx.depth + static_cast<int>(run_.names.size()));
                run_.names.push_back(elementName("g"));
                out_ += '<';
                out_ += run_.names.back();
                if (!(local == Matrix{})) attr("transform", matrixText(local));
                beginStyle();
                for (const char* p : kEffects)
                    if (const std::string v = effectValue(group.node, p); !v.empty()) attr(p, v);
                endStyle();
                out_ += '>';
            }
            run_.frame = frame;
        }
        inner.node = {};
        inner.frame = run_.frame;
        inner.depth += static_cast<int>(run_.names.size());
    } else {
        closeEffects();
    }
    const auto whole = placedWhole_.find(&art);
    if (whole == placedWhole_.end()) {
        writeCopyAt(art, r, inner);
        return;
    }
    indent(inner.depth);
    const std::string name = elementName("g");
    out_ += '<';
    out_ += name;
    attr("transform", matrixText(frames_[inner.frame].toLocal * frames_[whole->second].toModel));
    out_ += '>';
    Context placed = inner;
    placed.node = {};
    placed.frame = whole->second;
    ++placed.depth;
    writeCopyAt(art, r, placed);
    indent(inner.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Writer::closeEffects() {
    for (size_t k = run_.names.size(); k-- > 0;) {
        indent(run_.effectDepth + static_cast<int>(k));
        out_ += "</";
        out_ += run_.names[k];
        out_ += '>';
    }
    run_.names.clear();
    run_.effects.clear();
}

// New art over a copy of its source's element: every attribute and child
// the host does not own as the source has them, its transform kept with
// the new geometry inside it, and of the style only the parts that differ
// from the source's as read (paint that selectors the host does not
// evaluate give stays the source's).
void Writer::writeCopyAt(const Art& art, const SourceRecord& r, const Context& ctx) {
    indent(ctx.depth);
    const bool heir = heirs_.count(&art) != 0;
    stripIds_ = !heir;  // the source's children keep their ids where the source stays
    if (art.type == kGroupArt) {
        writeGroupCopy(art, r, ctx);
        stripIds_ = false;
        return;
    }
    unsigned aspects = kGeometry | kSelection | kFlags | kName | kMeta | kId | (heir ? 0 : kXmlId);
    aspects |= changedStyle(styleFingerprint(art), r.read.style);
    if (copyNamed(art, r.node)) aspects &= ~kName;
    // A copy keeps its source's own coordinates: it is placed by a transform
    // before its source's own, one that maps them from where the source
    // stood (the transforms between the source and the copy's parent, and
    // how the copy was moved since it was made) into the copy's parent, as
    // art moved whole is placed, so that what the element refers to in its
    // own coordinates (gradients and patterns in user space, clip paths,
    // masks, markers) lies on the copy as on the source; its geometry is
    // written inside that placement.
    Context own = ctx;
    const Affine move = placement(art);
    const Matrix m{move.a, move.b, move.c, move.d, move.e, move.f};
    // (A clone's member stands where its <use> put it, in the coordinates
    // of the group the <use> becomes.)
    const Matrix from = inClone(art) ? frames_[ctx.frame].toModel : frames_[r.parentFrame].toModel;
    Matrix parent = frames_[ctx.frame].toModel;
    if (const Matrix placed = m * from; !(placed == parent)) {
        // A placement that cannot be undone (a copy scaled to nothing) is
        // left out: the geometry is written as it stands.
        const double det = placed.a * placed.d - placed.b * placed.c;
        if (det != 0 && std::isfinite(det)) {
            frames_.emplace_back(placed);
            Context at = ctx;
            at.frame = static_cast<uint32_t>(frames_.size() - 1);
            uint32_t frame = at.frame;
            if (!r.node.attribute("transform") || ownFrame(r, at, frame)) {
                aspects |= kPlaced;
                placed_ = placedTransform(move, r.node, frames_[ctx.frame], &from);
                own.frame = frame;
                parent = placed;
            }
        }
    }
    // Another scale (another place, a placement that scales): widths and
    // dashes are written as the model holds them, and, in another place,
    // what the source inherited where the new parent would not give it.
    const Matrix b = frames_[r.parentFrame].toModel;
    // A non-scaling stroke is as wide under any placement as its source's:
    // its width and dashes are written in the source's own coordinates.
    const bool nonScaling = effectsOf(r.node) & kNonScaling;
    if (nonScaling) {
        Matrix t;
        if (!parseTransform(r.node.attribute("transform").value(), t)) t = Matrix{};
        frames_.emplace_back(b * t);
        lengthFrame_ = static_cast<uint32_t>(frames_.size() - 1);
    } else if (parent.a != b.a || parent.b != b.b || parent.c != b.c || parent.d != b.d) {
        aspects |= kStyleWidth | kStyleLine;
    }
    if (!sameContext(r, ctx)) aspects |= undeclaredStyle(r.node, !(ctx.plain && r.parentPlain));
    // Elsewhere, what the sheets gave the source through its ancestors is
    // said by the copy itself, and what they give the new place is not taken.
    if (!samePlace(r, ctx)) aspects |= sheetStyle(r.node);
    // A copy stands elsewhere among its siblings than its source: where the
    // sheets test places, what they gave the source is written out.
    if (src_->sheetDependsOnPlace) aspects |= kStyle | kShown;
    // Nor does it carry its source's id (unless it takes its place): what
    // the sheets gave the source by that id is written out.
    if (const pugi::xml_attribute id = r.node.attribute("id"); !heirIds_.count(&art) && id && src_->sheetIdTests.meets(id.value()))
        aspects |= kStyle;
    if (!(aspects & kPlaced) && r.node.attribute("transform")) {
        if (ownFrame(r, ctx, own.frame)) aspects |= kOwnFrame;
        else aspects |= kStyle;  // folded into the path: nothing of the style can stay
    }
    // Written in its source's own coordinates, a piece can lay paint out on its source's box.
    if ((aspects & (kPlaced | kOwnFrame)) || !r.node.attribute("transform"))
        layBoxPaint(art, r, frames_[own.frame], aspects, ctx.depth);
    writeArt(art, own, r.node, aspects);
    lengthFrame_ = 0;
    boxPaint_.clear();
    stripIds_ = false;
}

// A copied group: the source group's attributes and its title and
// description; its members are written as art of their own.
void Writer::writeGroupCopy(const Art& art, const SourceRecord& r, const Context& ctx) {
    bool keepTransform = true;
    Context inner = copyContent(art, r, ctx, keepTransform);
    unsigned aspects = kOpacity | kSelection | kFlags | kName | kMeta | kId | (keepTransform ? 0 : kTransform) |
                       (heirs_.count(&art) ? 0 : kXmlId);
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
// moved whole, a copy): how it moved, seen in the frame it stands in, before
// the transform it had. A copy's source stood in another frame (from): the
// transform maps that one, moved, into the frame it stands in. A shift
// merges with a translation that the transform starts with, so that moves in
// a row leave one translation.
std::string Writer::placedTransform(const Affine& t, const pugi::xml_node& kept, const Frame& frame,
                                    const Matrix* from) const {
    const Matrix& inv = frame.toLocal;
    const Matrix& to = frame.toModel;
    const Matrix& base = from ? *from : to;
    std::string out;
    auto number = [&](double v) { appendShortest(out, v); };
    // A transform that did not parse placed nothing when read, and goes.
    string_view own = trim(kept.attribute("transform").value());
    Matrix parsed;
    if (!own.empty() && !parseTransform(own, parsed)) own = {};
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && base.a == to.a && base.b == to.b && base.c == to.c &&
        base.d == to.d) {
        // A shift stays a shift (the frames' own offsets cancel but for their difference).
        const double dx = t.e + (base.e - to.e), dy = t.f + (base.f - to.f);
        double x = inv.a * dx + inv.c * dy, y = inv.b * dx + inv.d * dy;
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
        const Matrix m = inv * Matrix{t.a, t.b, t.c, t.d, t.e, t.f} * base;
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
    if (!holdsRecords(r.node) && hasMetadata(art)) {
        writeArtMetadata(art, inner.depth, true, inner.svg);
        placed = true;
    }
    for (const pugi::xml_node& c : r.node.children()) {
        if (localName(c) == "metadata") writeMetadataChild(c, &art, inner, placed);
        else if (isRecordsInstruction(c)) writeRecordsChild(&art, placed);
        else verbatim(c);
    }
    writeNewChildren(art, inner);
    indent(ctx.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

namespace {

// The opacity an element sets itself (attribute, or style="" over it); 1
// where it sets none.
float elementOpacity(const pugi::xml_node& node) {
    double value = 1;
    auto take = [&](string_view text) {
        text = trim(text);
        const bool percent = !text.empty() && text.back() == '%';
        if (percent) text.remove_suffix(1);
        double v = 0;
        const char* p = text.data();
        if (!scanNumber(p, p + text.size(), v) || p != text.data() + text.size()) return;
        value = std::clamp(percent ? v / 100 : v, 0.0, 1.0);
    };
    if (const pugi::xml_attribute a = node.attribute("opacity")) take(a.value());
    forEachStyleDeclaration(node.attribute("style").value(), [&](string_view decl, bool named, string_view property) {
        if (named && property == "opacity") take(decl.substr(decl.find(':') + 1));
    });
    return static_cast<float>(value);
}

}  // namespace

// The groups that a copy leaves which draw what they hold at an opacity:
// the ancestors of its source (outermost first) that do not stand around
// the copy (as elements as read, or as the sources of the copies it stands
// in), with their opacities. A layer's opacity stays with its layer: users
// dim their symbol library, not the symbols placed from it.
std::vector<std::pair<uint32_t, float>> Writer::leftGroups(const Art& art, const SourceRecord& r) {
    std::vector<std::pair<uint32_t, float>> out;
    for (const uint32_t i : leftElements(art, r)) {
        const float opacity = artOf_[i] ? artOf_[i]->opacity : elementOpacity(src_->records[i].node);
        if (opacity != 1.0f) out.emplace_back(i, opacity);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Copies that leave the same groups of an opacity, written one after the
// other, stand together in groups of those opacities (where they overlap,
// the group draws them once); anything else written in the container ends
// the run.
void Writer::enterRun(const std::vector<std::pair<uint32_t, float>>& groups, int depth) {
    if (groups == run_.groups) return;
    closeRun();
    run_.groups = groups;
    run_.depth = depth;
    for (size_t k = 0; k < groups.size(); ++k) {
        indent(depth + static_cast<int>(k));
        out_ += '<';
        out_ += elementName("g");
        beginStyle();
        attrFloat("opacity", groups[k].second);
        endStyle();
        out_ += '>';
    }
}

void Writer::closeRun() {
    closeEffects();
    for (size_t k = run_.groups.size(); k-- > 0;) {
        indent(run_.depth + static_cast<int>(k));
        out_ += "</";
        out_ += elementName("g");
        out_ += '>';
    }
    run_.groups.clear();
}

namespace {

// Bounds of geometry in one coordinate system: its fill's tight box, as
// renderers lay out paint on an object's bounding box.
struct Box {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void add(DPoint p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // A cubic's extremes (where its derivative in x or y is zero) and ends.
    void addCubic(DPoint p0, DPoint c1, DPoint c2, DPoint p3) {
        add(p0);
        add(p3);
        auto at = [&](double t) {
            const double u = 1 - t;
            return DPoint{u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
        };
        for (int axis = 0; axis < 2; ++axis) {
            const double q0 = axis ? p0.y : p0.x, q1 = axis ? c1.y : c1.x, q2 = axis ? c2.y : c2.x,
                         q3 = axis ? p3.y : p3.x;
            const double a = -q0 + 3 * q1 - 3 * q2 + q3, b = 2 * (q0 - 2 * q1 + q2), c = q1 - q0;
            if (std::abs(a) < 1e-12) {
                if (b != 0) {
                    const double t = -c / b;
                    if (t > 0 && t < 1) add(at(t));
                }
                continue;
            }
            const double disc = b * b - 4 * a * c;
            if (disc < 0) continue;
            for (const double t : {(-b + std::sqrt(disc)) / (2 * a), (-b - std::sqrt(disc)) / (2 * a)})
                if (t > 0 && t < 1) add(at(t));
        }
    }
    void addSubpaths(const std::vector<SubPath>& subpaths) {
        for (const SubPath& s : subpaths) {
            const auto& g = s.segments;
            for (size_t i = 0; i < g.size(); ++i) {
                if (i == 0) add(g[0].anchor);
                else addCubic(g[i - 1].anchor, g[i - 1].out, g[i].in, g[i].anchor);
            }
            if (s.closed && g.size() > 1) addCubic(g.back().anchor, g.back().out, g.front().in, g.front().anchor);
        }
    }
    bool flat() const { return !(x1 > x0) || !(y1 > y0); }
    bool same(const Box& o) const {
        const double tolerance = 1e-4 * std::max({1.0, x1 - x0, y1 - y0});
        return std::abs(x0 - o.x0) <= tolerance && std::abs(y0 - o.y0) <= tolerance &&
               std::abs(x1 - o.x1) <= tolerance && std::abs(y1 - o.y1) <= tolerance;
    }
};

// A point mapped by a matrix.
DPoint mapped(const Matrix& m, DPoint p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

// The box of an ellipse of an element's own coordinates, mapped by m.
void addEllipse(Box& box, const Matrix& m, double cx, double cy, double rx, double ry) {
    const DPoint c = mapped(m, {cx, cy});
    const double hx = std::hypot(m.a * rx, m.c * ry), hy = std::hypot(m.b * rx, m.d * ry);
    box.add({c.x - hx, c.y - hy});
    box.add({c.x + hx, c.y + hy});
}

// The box, in the model's axes, of a shape element drawn through m (its own
// coordinates to the model's); false for other elements.
bool shapeBox(const pugi::xml_node& node, string_view local, const Matrix& m, Box& box) {
    size_t budget = size_t{1} << 24;
    PathBuilder b(budget);
    auto number = [&](const char* name, double fallback = 0) {
        double v = fallback;
        if (node.attribute(name)) parseLength(node.attribute(name).value(), 16, v);
        return v;
    };
    if (local == "path") {
        parsePathData(node.attribute("d").value(), b);
    } else if (local == "rect") {
        const double x = number("x"), y = number("y"), w = number("width"), h = number("height");
        if (!(w > 0) || !(h > 0)) return false;
        double rx = number("rx", -1), ry = number("ry", -1);
        if (rx < 0 && ry < 0) rx = ry = 0;
        else if (rx < 0) rx = ry;
        else if (ry < 0) ry = rx;
        rx = std::min(rx, w / 2), ry = std::min(ry, h / 2);
        if (rx > 0 && ry > 0) {
            // Its outline's extremes lie on its corners' ellipses.
            for (const double cx : {x + rx, x + w - rx})
                for (const double cy : {y + ry, y + h - ry}) addEllipse(box, m, cx, cy, rx, ry);
        } else {
            for (const double cx : {x, x + w})
                for (const double cy : {y, y + h}) box.add(mapped(m, {cx, cy}));
        }
        return true;
    } else if (local == "circle" || local == "ellipse") {
        const double rx = local == "circle" ? number("r") : number("rx");
        const double ry = local == "circle" ? number("r") : number("ry");
        addEllipse(box, m, number("cx"), number("cy"), rx, ry);
        return true;
    } else if (local == "line") {
        box.add(mapped(m, {number("x1"), number("y1")}));
        box.add(mapped(m, {number("x2"), number("y2")}));
        return true;
    } else if (local == "polyline" || local == "polygon") {
        std::vector<double> v;
        if (!parseNumberList(node.attribute("points").value(), v)) return false;
        for (size_t i = 0; i + 1 < v.size(); i += 2) box.add(mapped(m, {v[i], v[i + 1]}));
        return true;
    } else {
        return false;
    }
    b.endData();
    for (SubPath& sub : b.subpaths)
        for (auto& g : sub.segments) g.anchor = mapped(m, g.anchor), g.in = mapped(m, g.in), g.out = mapped(m, g.out);
    box.addSubpaths(b.subpaths);
    return true;
}

// The box a renderer lays paint out on, in an element's own coordinates:
// the element's box in the page's axes (modelBox), taken back into its own
// coordinates (toLocal) and boxed there. Where the element stands turned or
// skewed, that box is wider than the element's own tight box, and a line
// straight across its own axes still has one.
Box rendererBox(const Box& modelBox, const Matrix& toLocal) {
    Box out;
    for (const double x : {modelBox.x0, modelBox.x1})
        for (const double y : {modelBox.y0, modelBox.y1}) out.add(mapped(toLocal, {x, y}));
    return out;
}

// A gradient coordinate laid out on a box: a fraction, or a percentage of it.
bool boxFraction(string_view text, double& value) {
    text = trim(text);
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) text.remove_suffix(1);
    const char* p = text.data();
    if (!scanNumber(p, p + text.size(), value) || p != text.data() + text.size()) return false;
    if (percent) value /= 100;
    return true;
}

}  // namespace

// Paint that a copy's source lays out on its own box (a gradient in
// objectBoundingBox units) is laid out on a piece's box when the piece is
// written with it: where the piece's box is another than its source's, the
// paint goes into a copy of the gradient in user space, laid out on the
// source's box, under an id of its own (boxPaint_ tells writePaint which).
// Its definition is written before the piece; the style part it paints is
// written anew.
void Writer::layBoxPaint(const Art& art, const SourceRecord& r, const Frame& frame, unsigned& aspects, int depth) {
    boxPaint_.clear();
    const HeldPaints* paints = doc_.source ? &doc_.source->paints : nullptr;
    if (!paints || (art.type != kPathArt && art.type != kCompoundPathArt)) return;
    bool boxes = false;
    Box source, piece;
    for (int k = 0; k < 2; ++k) {
        const PathStyle& style = art.style;
        const bool painted = k ? style.strokePaint : style.fillPaint;
        const Color& color = k ? style.stroke.color : style.fill.color;
        if (!painted || color.kind != kHeldPaint) continue;
        const HeldPaint* held = paints->find(settledColor(paints, color));
        if (!held || !startsWith(held->url, "url(#")) continue;
        const size_t close = held->url.find(')');
        if (close == std::string::npos) continue;
        const string_view id = string_view(held->url).substr(5, close - 5);
        // The gradient and the gradients it takes what it does not say from.
        pugi::xml_node g = src_->ids.find(id);
        const string_view kind = g ? localName(g) : string_view();
        // Both boxes as the renderer lays paint out on them: the source's
        // in its own coordinates, the piece's in those it is written in.
        auto measure = [&] {
            if (boxes) return true;
            boxes = true;
            const Frame& own = frames_[r.frame];
            Box drawn;
            if (!shapeBox(r.node, localName(r.node), own.toModel, drawn)) return false;
            source = rendererBox(drawn, own.toLocal);
            std::vector<const Art*> members;
            if (art.type == kCompoundPathArt) collectMembers(art, members);
            else members.push_back(&art);
            auto model = [](const FloatPoint& p) { return DPoint{p.x, p.y}; };
            Box at;
            for (const Art* a : members) {
                const auto& s = a->segments;
                for (size_t i = 0; i < s.size(); ++i) {
                    if (i == 0) at.add(model(s[0].anchor));
                    else at.addCubic(model(s[i - 1].anchor), model(s[i - 1].out), model(s[i].in), model(s[i].anchor));
                }
                if (a->closed && s.size() > 1)
                    at.addCubic(model(s.back().anchor), model(s.back().out), model(s.front().in), model(s.front().anchor));
            }
            piece = rendererBox(at, frame.toLocal);
            return true;
        };
        if (kind == "pattern") {
            if (!measure()) return;
            if (source.flat() || source.same(piece)) return;
            // What the pattern and those it takes from say of its tile and content.
            pugi::xml_attribute units, contentUnits, viewBox, place[4];
            static constexpr const char* kPlace[] = {"x", "y", "width", "height"};
            std::unordered_set<const void*> seen;
            for (pugi::xml_node n = g; n && localName(n) == "pattern" && seen.insert(n.internal_object()).second &&
                                       seen.size() <= 32;) {
                if (!units) units = n.attribute("patternUnits");
                if (!contentUnits) contentUnits = n.attribute("patternContentUnits");
                if (!viewBox) viewBox = n.attribute("viewBox");
                for (int c = 0; c < 4; ++c)
                    if (!place[c]) place[c] = n.attribute(kPlace[c]);
                const string_view h = trim(src_->namespaces.href(n).value());
                n = h.size() > 1 && h[0] == '#' ? src_->ids.find(h.substr(1)) : pugi::xml_node();
            }
            const bool boxTile = !units || trim(units.value()) == "objectBoundingBox";
            const bool boxContent = !viewBox && contentUnits && trim(contentUnits.value()) == "objectBoundingBox";
            if (!boxTile && !boxContent) continue;
            const double w = source.x1 - source.x0, h = source.y1 - source.y0;
            // The tile in user space: as the source's box lays it out, or as read.
            double tile[4] = {0, 0, 0, 0};
            for (int c = 0; c < 4; ++c) {
                if (boxTile) {
                    double v = 0;
                    if (place[c] && !boxFraction(place[c].value(), v)) v = 0;
                    tile[c] = c == 0 ? source.x0 + v * w : c == 1 ? source.y0 + v * h : v * (c == 2 ? w : h);
                } else if (place[c]) {
                    parseLength(place[c].value(), 16, tile[c]);
                }
            }
            if (!(tile[2] > 0) || !(tile[3] > 0)) continue;  // no tile: the pattern paints nothing anywhere
            const std::string name = newId("pattern");
            auto number = [&](double v) { appendShortest(out_, v); };
            out_ += '<';
            out_ += elementName("defs");
            out_ += "><";
            out_ += elementName("pattern");
            out_ += " id=\"" + name + "\" href=\"#";
            appendAttributeEscaped(out_, id);
            out_ += "\" patternUnits=\"userSpaceOnUse\"";
            for (int c = 0; c < 4; ++c) {
                out_ += ' ';
                out_ += kPlace[c];
                out_ += "=\"";
                number(tile[c]);
                out_ += '"';
            }
            // Content in box units: the box's scale, as a view of the tile.
            if (boxContent) {
                out_ += " patternContentUnits=\"userSpaceOnUse\" preserveAspectRatio=\"none\" viewBox=\"0 0 ";
                number(tile[2] / w);
                out_ += ' ';
                number(tile[3] / h);
                out_ += '"';
            }
            out_ += "/></";
            out_ += elementName("defs");
            out_ += '>';
            indent(depth);
            boxPaint_.emplace_back(held->url.substr(0, close + 1), "url(#" + name + ")");
            aspects |= k ? kStyleStroke : kStyleFill;
            continue;
        }
        if (kind != "linearGradient" && kind != "radialGradient") continue;
        const bool linear = kind == "linearGradient";
        static constexpr const char* kLinear[] = {"x1", "y1", "x2", "y2"};
        static constexpr const char* kRadial[] = {"cx", "cy", "r", "fx", "fy", "fr"};
        const size_t count = linear ? 4 : 6;
        pugi::xml_attribute coordinate[6], units, transform, spread;
        pugi::xml_node stops;
        std::unordered_set<const void*> seen;
        for (pugi::xml_node n = g; n && seen.insert(n.internal_object()).second && seen.size() <= 32;) {
            const string_view l = localName(n);
            if (l != "linearGradient" && l != "radialGradient") break;
            for (size_t c = 0; c < count && l == kind; ++c)
                if (!coordinate[c]) coordinate[c] = n.attribute(linear ? kLinear[c] : kRadial[c]);
            if (!units) units = n.attribute("gradientUnits");
            if (!transform) transform = n.attribute("gradientTransform");
            if (!spread) spread = n.attribute("spreadMethod");
            if (!stops)
                for (const pugi::xml_node& c : n.children())
                    if (localName(c) == "stop") {
                        stops = n;
                        break;
                    }
            const string_view h = trim(src_->namespaces.href(n).value());
            n = h.size() > 1 && h[0] == '#' ? src_->ids.find(h.substr(1)) : pugi::xml_node();
        }
        if (units && trim(units.value()) != "objectBoundingBox") continue;
        if (!measure()) return;
        // A source with a flat box showed no such paint, and its pieces show none either.
        if (source.flat() || source.same(piece)) return;
        // What the source's box makes of the gradient's coordinates (an
        // unreadable one keeps its initial value, as renderers take it).
        double values[6] = {0, 0, 1, 0, 0, 0};
        if (!linear) values[0] = values[1] = values[2] = 0.5;
        for (size_t c = 0; c < count; ++c)
            if (double v = 0; coordinate[c] && boxFraction(coordinate[c].value(), v)) values[c] = v;
        if (!linear && !coordinate[3]) values[3] = values[0];
        if (!linear && !coordinate[4]) values[4] = values[1];
        const std::string name = newId(linear ? "linearGradient" : "radialGradient");
        auto number = [&](double v) { appendShortest(out_, v); };
        out_ += '<';
        out_ += elementName("defs");
        out_ += "><";
        out_ += elementName(kind);
        out_ += " id=\"" + name + "\" gradientUnits=\"userSpaceOnUse\"";
        for (size_t c = 0; c < count; ++c) {
            out_ += ' ';
            out_ += linear ? kLinear[c] : kRadial[c];
            out_ += "=\"";
            number(values[c]);
            out_ += '"';
        }
        out_ += " gradientTransform=\"matrix(";
        number(source.x1 - source.x0);
        out_ += " 0 0 ";
        number(source.y1 - source.y0);
        out_ += ' ';
        number(source.x0);
        out_ += ' ';
        number(source.y0);
        out_ += ')';
        if (transform && !trim(transform.value()).empty()) {
            out_ += ' ';
            appendAttributeEscaped(out_, transform.value());
        }
        out_ += '"';
        if (spread) {
            out_ += " spreadMethod=\"";
            appendAttributeEscaped(out_, spread.value());
            out_ += '"';
        }
        out_ += '>';
        if (stops) {
            const bool strip = stripIds_;
            stripIds_ = true;  // the stops' ids stay with the gradient they stand in
            for (const pugi::xml_node& c : stops.children())
                if (localName(c) == "stop") verbatim(c);
            stripIds_ = strip;
        }
        out_ += "</";
        out_ += elementName(kind);
        out_ += "></";
        out_ += elementName("defs");
        out_ += '>';
        indent(depth);
        boxPaint_.emplace_back(held->url.substr(0, close + 1), "url(#" + name + ")");
        aspects |= k ? kStyleStroke : kStyleFill;
    }
}

}  // namespace host::svg::writing
