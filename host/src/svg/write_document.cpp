// The file's tree: the root and its layers, the members of kept elements
// merged with the file's own children, and each item written as the plan
// decided; a document made in the host is written whole.
#include "writer.hpp"

#include "conditions.hpp"

#include <unordered_map>
#include <utility>

namespace host::inline svg::writing {

void Writer::writeNewChildren(const Art& art, const Context& inner) {
    OpacityRun outer = std::exchange(run_, {});
    for (auto it = art.children.rbegin(); it != art.children.rend(); ++it) writeItem(**it, inner);
    closeRun();
    run_ = std::move(outer);
}

void Writer::writeNewLayer(const Layer& layer, bool markCurrent) {
    indent(1);
    SvgScope content;
    const std::string name = openElement("g", rootScope_, {}, content);
    attr(inkscape_ + "groupmode", "layer");
    attr(inkscape_ + "label", xmlSafeUtf8(layer.title));
    if (const std::string id = newId("layer"); !id.empty()) attr("id", id);
    attr("style", layer.visible ? "display:inline" : "display:none");
    if (!layer.editable) attr(sodipodi_ + "insensitive", "true");
    if (markCurrent) attr("data-current", "true");
    const Art& root = *layer.root;
    if (root.opacity != 1.0f) attrFloat("opacity", root.opacity);
    out_ += '>';
    Context inner = newLayerContent();
    inner.svg = content;
    OpacityRun outer = std::exchange(run_, {});
    for (auto c = root.children.rbegin(); c != root.children.rend(); ++c) writeItem(**c, inner);
    closeRun();
    run_ = std::move(outer);
    indent(1);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Writer::writeItem(const Art& art, const Context& ctx) {
    stream();
    const SourceRecord* r = record(art);
    if (!r || !r->node) {
        if (const SourceRecord* from = r ? nullptr : copySource(art)) {
            enterRun(leftGroups(art, *from), ctx.depth);
            writeCopy(art, *from, ctx);
            return;
        }
        closeRun();
        writeArt(art, ctx, {}, kAllAspects);
        return;
    }
    closeRun();
    // An element moved here from elsewhere gets a line of its own.
    if (!(ctx.node && r->node.parent() == ctx.node)) indent(ctx.depth);
    writeKept(art, *r, ctx);
}

void Writer::writeKept(const Art& art, const SourceRecord& r, const Context& ctx) {
    const uint32_t i = art.sourceIndex;
    const State s = state_[i];
    if (s == State::Verbatim) {
        verbatim(r.node);
        return;
    }
    const Fingerprint& now = this->now(i);
    unsigned aspects = 0;
    if (now.selection != r.read.selection) aspects |= kSelection;
    if (now.flags != r.read.flags) aspects |= kFlags;
    if (now.name != r.read.name) aspects |= kName;
    if (now.meta != r.read.meta) aspects |= kMeta;
    const bool selected = art.attrs & kArtSelected;
    if (r.kind == SourceKind::Use) {
        if (s == State::Regenerated) {
            writeUseAsGroup(art, r, ctx);
            return;
        }
        // The <use> with its own attributes brought up to date; a symbol
        // instance that moved stays a <use> placed anew.
        if (now.style != r.read.style) aspects |= kOpacity;
        if (const Affine move = usePlacement(art); move != Affine{}) {
            aspects |= kPlaced;
            placed_ = placedTransform(move, r.node, frames_[ctx.frame]);
        }
        writeArt(art, ctx, r.node, aspects);
        return;
    }
    if (!isContainerElement(r.node)) {
        // Geometry and each part of the style are written anew on their own:
        // a change of geometry rewrites geometry only, in the element's own
        // coordinates where it has a transform (which stays), so that paint
        // servers, stroke widths and the cascade render as before. Art moved
        // into another context, and art whose transform cannot be undone,
        // are written whole in the context's coordinates.
        // Art moved whole is placed anew by a translation before its own
        // transform, so that what it refers to in its own coordinates moves
        // with it; its geometry is written anew (inside that placement)
        // only where something else changed it.
        if (geometryChanged(art, now, r.read)) aspects |= kGeometry;
        aspects |= changedStyle(now.style, r.read.style);
        Context own = ctx;
        const bool image = localName(r.node) == "image";
        const Affine move = placement(art);
        if (!sameContext(r, ctx)) {
            aspects |= kGeometry | kStyle;
        } else if (move != Affine{} && !(image && (aspects & kGeometry)) &&
                   (!r.node.attribute("transform") || ownFrame(r, ctx, own.frame))) {
            aspects |= kPlaced;
            placed_ = placedTransform(move, r.node, frames_[ctx.frame]);
            frames_.emplace_back(Matrix{move.a, move.b, move.c, move.d, move.e, move.f} * frames_[own.frame].toModel);
            own.frame = static_cast<uint32_t>(frames_.size() - 1);
        } else if ((aspects & (kGeometry | kStyle)) && r.node.attribute("transform")) {
            if (!image && ownFrame(r, ctx, own.frame)) aspects |= kOwnFrame;
            else if (!image) aspects |= kGeometry | kStyle;
        } else if (move != Affine{}) {
            aspects |= kGeometry | kStyle;
        }
        writeArt(art, own, r.node, aspects);
        return;
    }
    // A group as read: its own attributes brought up to date, its members merged.
    if (now.style != r.read.style || now.geometry != r.read.geometry)
        aspects |= kOpacity | (art.type != kGroupArt ? kGroupShape : 0);
    const bool same = s != State::Regenerated;
    if (!same) aspects |= kTransform;
    // A container moved whole: its element placed anew, its content as it stands in it.
    uint32_t content = r.frame;
    if (const Affine move = placement(art); same && move != Affine{}) {
        aspects |= kPlaced;
        placed_ = placedTransform(move, r.node, frames_[ctx.frame]);
        frames_.emplace_back(Matrix{move.a, move.b, move.c, move.d, move.e, move.f} * frames_[r.frame].toModel);
        content = static_cast<uint32_t>(frames_.size() - 1);
    }
    const Frame& frame = frames_[ctx.frame];
    out_ += '<';
    out_ += r.node.name();
    beginStyle();
    keptAttributes(r.node, aspects);
    if (aspects & kPlaced) attr("transform", placed_);
    if (aspects & kName) {
        std::string idText;
        writeName(art, r.node, writeId(art, r.node, false, "g", idText));
    }
    if (aspects & kSelection) writeSelected(art, ctx.selected);
    if (aspects & kFlags) writeFlags(art);
    if ((aspects & kOpacity) && (art.opacity != 1.0f || sheetSets("opacity"))) attrFloat("opacity", art.opacity);
    if ((aspects & kGroupShape) && art.type != kGroupArt) writeGroupKind(art, frame, !ctx.plain);
    endStyle();
    if (!r.node.first_child() && art.children.empty() && !((aspects & kMeta) && hasMetadata(art))) {
        out_ += "/>";
        return;
    }
    out_ += '>';
    // Its attributes as read (declarations included) stand on it either way.
    Context inner = same ? keptContent(ctx, r.node, content, r.plain, selected)
                         : ctx.inside({}, ctx.frame, ctx.plain && r.plain, selected);
    inner.svg = scopeOf(r.node, ctx.svg, ctx.node);
    std::vector<const Art*> items;
    for (auto it = art.children.rbegin(); it != art.children.rend(); ++it) items.push_back(it->get());
    writeMerged(r.node, items, inner, (aspects & kMeta) ? &art : nullptr,
                same ? bundledChild(r.node, art) : pugi::xml_node());
    out_ += "</";
    out_ += r.node.name();
    out_ += '>';
}

// An element's children as read, merged with the members of the art made
// from it (bottom first): members keep the places of their elements, new
// and moved members go before the next member as read, elements no art came
// from stay where they were; the <metadata> carries the art's entries.
void Writer::writeMerged(const pugi::xml_node& node, const std::vector<const Art*>& all, const Context& inner,
                         const Art* metadataOf, const pugi::xml_node& drawn) {
    // In a <switch>, the members that go into the drawn child's group are
    // written there; the others merge as in any container.
    std::vector<const Art*> bundle, kept;
    if (drawn) {
        for (const Art* a : all) (bundled(*a, node, drawn) ? bundle : kept).push_back(a);
    }
    const std::vector<const Art*>& items = drawn ? kept : all;
    // Where each item with an element under this one stands among the
    // items; made when an element is met that is not the next item's (art
    // that stays in its place and order never needs it).
    std::unordered_map<const void*, size_t> at;
    bool atMade = false;
    auto itemAt = [&](const pugi::xml_node& c) -> const size_t* {
        if (!atMade) {
            for (size_t k = 0; k < items.size(); ++k) {
                const SourceRecord* r = record(*items[k]);
                if (r && r->node && r->node.parent() == node) at.emplace(r->node.internal_object(), k);
            }
            atMade = true;
        }
        auto it = at.find(c.internal_object());
        return it == at.end() ? nullptr : &it->second;
    };
    bool placed = false;
    if (metadataOf) {
        if (!holdsRecords(node) && hasMetadata(*metadataOf)) {
            writeArtMetadata(*metadataOf, inner.depth, true, inner.svg);
            placed = true;
        }
    }
    OpacityRun outer = std::exchange(run_, {});
    size_t next = 0;
    for (const pugi::xml_node& c : node.children()) {
        if (isElement(c)) {
            if (drawn && c == drawn) {
                closeRun();
                writeBundle(drawn, bundle, inner);
                continue;
            }
            if (next < items.size()) {
                // The next item's own element: the item is written in its place.
                const SourceRecord* r = record(*items[next]);
                if (r && r->node == c) {
                    writeItem(*items[next++], inner);
                    continue;
                }
            }
            if (const size_t* k = itemAt(c)) {
                for (; next <= *k; ++next) writeItem(*items[next], inner);
                continue;
            }
            if (recordOf().count(c.internal_object())) {
                // Its art went, or moved elsewhere. New art that follows
                // takes its place in the file's layout (a duplicate that
                // replaced it, pieces of it).
                const uint32_t source = recordOf().at(c.internal_object());
                for (bool first = true; next < items.size() && !record(*items[next]) &&
                                        items[next]->classSource == source;
                     first = false) {
                    suppressIndent_ = first;
                    writeItem(*items[next++], inner);
                }
                continue;
            }
            closeRun();
            if (metadataOf && localName(c) == "metadata") {
                writeMetadataChild(c, metadataOf, inner, placed);
                continue;
            }
        } else if (metadataOf && isRecordsInstruction(c)) {
            writeRecordsChild(metadataOf, placed);
            continue;
        }
        verbatim(c);
    }
    if (next < items.size()) {
        for (; next < items.size(); ++next) writeItem(*items[next], inner);
        closeRun();
        indent(inner.depth - 1);
    }
    closeRun();
    run_ = std::move(outer);
}

pugi::xml_node Writer::bundledChild(const pugi::xml_node& node, const Art& art) {
    if (localName(node) != "switch") return {};
    if (!languagesRead_) {
        languages_ = userLanguages();
        languagesRead_ = true;
    }
    const pugi::xml_node drawn = renderedChild(node, languages_);
    // A drawn child that no art came from (nothing the host reads as art)
    // has nothing beside it to bundle.
    if (!drawn || !recordOf().count(drawn.internal_object())) return {};
    for (const auto& c : art.children) {
        const SourceRecord* r = record(*c);
        if (!(r && r->node && r->node.parent() == node)) return drawn;
    }
    return {};
}

bool Writer::bundled(const Art& member, const pugi::xml_node& node, const pugi::xml_node& drawn) const {
    const SourceRecord* r = record(member);
    return !(r && r->node && r->node.parent() == node && r->node != drawn);
}

// The drawn child's group: its conditions, so that the switch still draws
// it (and only it), and the members in their order.
void Writer::writeBundle(const pugi::xml_node& drawn, const std::vector<const Art*>& members, const Context& inner) {
    Context content = bundleContent(inner);
    const std::string name = openElement("g", inner.svg, {}, content.svg);
    for (const char* condition : {"requiredFeatures", "requiredExtensions", "systemLanguage"})
        if (const pugi::xml_attribute a = drawn.attribute(condition)) attr(condition, a.value());
    out_ += '>';
    OpacityRun outer = std::exchange(run_, {});
    for (const Art* m : members) writeItem(*m, content);
    closeRun();
    run_ = std::move(outer);
    indent(inner.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Writer::writeLayerElement(const Layer& layer, const SourceRecord& r, bool markCurrent) {
    const Art& root = *layer.root;
    const Fingerprint& now = this->now(root.sourceIndex);
    unsigned aspects = patchCurrent_ ? kCurrent : 0;
    if (now.name != r.read.name) aspects |= kTitle;
    if (now.flags != r.read.flags) aspects |= kFlags;
    if (now.style != r.read.style) aspects |= kOpacity;
    out_ += '<';
    out_ += r.node.name();
    keptAttributes(r.node, aspects);
    if (aspects & kTitle) attr(inkscape_ + "label", xmlSafeUtf8(layer.title));
    if (aspects & kFlags) {
        if (!layer.visible) attr("display", "none");
        if (!layer.editable) attr(sodipodi_ + "insensitive", "true");
    }
    if ((aspects & kCurrent) && markCurrent) attr("data-current", "true");
    if ((aspects & kOpacity) && root.opacity != 1.0f) attrFloat("opacity", root.opacity);
    if (!r.node.first_child() && root.children.empty()) {
        out_ += "/>";
        return;
    }
    out_ += '>';
    Context inner{r.node, r.frame, r.plain, false, 2};
    inner.svg = scopeOf(r.node, rootScope_, src_->xml.document_element());
    std::vector<const Art*> items;
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) items.push_back(it->get());
    writeMerged(r.node, items, inner, nullptr);
    out_ += "</";
    out_ += r.node.name();
    out_ += '>';
}

void Writer::writeSourcedRoot(const pugi::xml_node& root, const std::vector<uint8_t>& loose) {
    const bool rulerChanged = doc_.rulerOrigin.x != src_->rulerOrigin.x || doc_.rulerOrigin.y != src_->rulerOrigin.y;
    const bool metadataChanged = documentHash(doc_) != src_->documentHash;
    out_ += '<';
    out_ += root.name();
    for (const pugi::xml_attribute& a : root.attributes()) {
        if (rulerChanged && string_view(a.name()) == "data-ruler-origin") continue;
        attr(a.name(), a.value());
    }
    if (rulerChanged && (doc_.rulerOrigin.x != 0 || doc_.rulerOrigin.y != 0))
        attr("data-ruler-origin", floatList({doc_.rulerOrigin.x, doc_.rulerOrigin.y}));
    const size_t declarations = out_.size();
    const size_t declarationsInFile = flushed_ + declarations;
    out_ += '>';

    // The top level: layers bottom first, loose ones as the art they hold.
    struct Item {
        const Layer* layer;
        const Art* art;  // loose art, or null for the layer itself
    };
    std::vector<Item> items;
    std::unordered_map<const void*, size_t> at;
    for (size_t k = doc_.layers.size(); k-- > 0;) {
        const Layer* layer = doc_.layers[k].get();
        const SourceRecord* r = record(*layer->root);
        if (loose[k]) {
            for (auto it = layer->root->children.rbegin(); it != layer->root->children.rend(); ++it) {
                const SourceRecord* ar = record(**it);
                if (ar && ar->node && ar->node.parent() == root) at.emplace(ar->node.internal_object(), items.size());
                items.push_back({layer, it->get()});
            }
            continue;
        }
        if (r && r->kind == SourceKind::Layer) at.emplace(r->node.internal_object(), items.size());
        items.push_back({layer, nullptr});
    }
    Context top{root, 0, src_->rootPlain, false, 1};
    top.svg = rootScope_;
    auto writeTop = [&](const Item& item) {
        if (item.art) {
            writeItem(*item.art, top);
            return;
        }
        closeRun();
        const Layer& layer = *item.layer;
        const SourceRecord* r = record(*layer.root);
        bool mark = &layer == doc_.currentLayer;
        if (r && r->kind == SourceKind::Layer) {
            writeLayerElement(layer, *r, mark);
        } else {
            writeNewLayer(layer, mark && patchCurrent_);
        }
    };

    bool placed = false;
    if (metadataChanged && documentHasMetadata() && !holdsRecords(root)) {
        if (recordsAsInstruction()) {
            writeRecordsInstruction(nullptr);
            placed = true;
        } else {
            indent(1);
            out_ += '<';
            out_ += elementName("metadata");
            out_ += '>';
            writeDocumentEntries(2);
            indent(1);
            out_ += "</";
            out_ += elementName("metadata");
            out_ += '>';
            placed = true;
        }
    }
    size_t next = 0;
    for (const pugi::xml_node& c : root.children()) {
        if (isElement(c)) {
            if (auto it = at.find(c.internal_object()); it != at.end()) {
                for (; next <= it->second; ++next) writeTop(items[next]);
                continue;
            }
            if (recordOf().count(c.internal_object())) continue;
            closeRun();
            if (metadataChanged && localName(c) == "metadata") {
                writeMetadataChild(c, nullptr, top, placed);
                continue;
            }
        } else if (metadataChanged && isRecordsInstruction(c)) {
            writeRecordsChild(nullptr, placed);
            continue;
        }
        verbatim(c);
    }
    if (next < items.size()) {
        for (; next < items.size(); ++next) writeTop(items[next]);
        closeRun();
        out_ += '\n';
    }
    closeRun();
    out_ += "</";
    out_ += root.name();
    out_ += '>';

    // Namespaces of what the host wrote that the file did not declare.
    std::string missing;
    auto declare = [&](bool used, const std::string& prefix, Namespace ns) {
        const std::string name = "xmlns:" + prefix.substr(0, prefix.size() - 1);
        if (used && !root.attribute(name.c_str())) missing += ' ' + name + "=\"" + std::string(namespaceUri(ns)) + '"';
    };
    declare(usesInkscape_, inkscape_, Namespace::Inkscape);
    declare(usesSodipodi_, sodipodi_, Namespace::Sodipodi);
    declare(usesCarto_, carto_, Namespace::Carto);
    if (!missing.empty()) {
        if (streamed_) {
            lateDeclarations_ = missing;
            lateDeclarationsAt_ = declarationsInFile;
        } else {
            out_.insert(declarations, missing);
        }
    }
}

// A document made in the host.
void Writer::writeWhole() {
    out_ +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\""
        " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
        " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\""
        " xmlns:carto=\"urn:x-carto-host:svg\" version=\"1.1\"";
    std::string w, h;
    appendFloat(w, doc_.pageSize.x);
    appendFloat(h, doc_.pageSize.y);
    attr("width", w + "pt");
    attr("height", h + "pt");
    attr("viewBox", "0 0 " + w + " " + h);
    if (doc_.rulerOrigin.x != 0 || doc_.rulerOrigin.y != 0)
        attr("data-ruler-origin", floatList({doc_.rulerOrigin.x, doc_.rulerOrigin.y}));
    out_ += '>';
    if (documentHasMetadata()) {
        indent(1);
        out_ += "<metadata>";
        writeDocumentEntries(2);
        indent(1);
        out_ += "</metadata>";
    }
    // Bottom layer first: SVG paints later elements on top.
    for (auto it = doc_.layers.rbegin(); it != doc_.layers.rend(); ++it)
        writeNewLayer(**it, it->get() == doc_.currentLayer);
    out_ += "\n</svg>\n";
}

}  // namespace host::svg::writing
