// The element writers: attributes as the host writes them, elements as
// read, paint and style, paths, text and pictures.
#include "writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace host::inline svg::writing {

Writer::SvgScope Writer::scopeOf(const pugi::xml_node& element, SvgScope outer, const pugi::xml_node& where) const {
    if (!rebound_ || !element) return outer;
    const string_view root = string_view(prefix_).substr(0, prefix_.empty() ? 0 : prefix_.size() - 1);
    const string_view name = element.name();
    const size_t colon = name.find(':');
    const string_view own = colon == string_view::npos ? string_view() : name.substr(0, colon);
    bool declaresOwn = false;
    for (const pugi::xml_attribute& a : element.attributes()) {
        const string_view n = a.name();
        if (!startsWith(n, "xmlns") || (n.size() > 5 && n[5] != ':')) continue;
        const string_view prefix = n.size() > 6 ? n.substr(6) : string_view();
        const bool svg = namespaceOf(trim(string_view(a.value()))) == Namespace::Svg;
        if (prefix.empty()) outer.unprefixed = svg;
        if (prefix == root) outer.rootPrefix = svg;
        if (!outer.declared.empty() && prefix == outer.declared && !svg) outer.declared = {};
        declaresOwn |= prefix == own;
    }
    // An SVG element's own prefix names SVG's elements in it, where it
    // stands as read or declares that prefix itself.
    if (!outer.rootPrefix && !outer.unprefixed && !own.empty() && (declaresOwn || element.parent() == where) &&
        src_->namespaces.ofElement(element) == Namespace::Svg)
        outer.declared = own;
    return outer;
}

std::string Writer::openElement(string_view local, SvgScope scope, const pugi::xml_node& kept, SvgScope& content,
                                const pugi::xml_node& where) {
    scope = scopeOf(kept, scope, where);
    content = scope;
    std::string name;
    string_view declare;  // the prefix declared on the element ("" for the default namespace)
    bool declaring = false;
    if (scope.rootPrefix) {
        name = prefix_;
    } else if (scope.unprefixed) {
    } else if (!scope.declared.empty()) {
        name = std::string(scope.declared) + ':';
    } else {
        // Nothing in scope names SVG's elements: the root's prefix is
        // declared here, or, where the element itself binds it otherwise,
        // a prefix the file binds nowhere.
        declaring = true;
        declare = string_view(prefix_).substr(0, prefix_.empty() ? 0 : prefix_.size() - 1);
        const std::string own = declare.empty() ? std::string("xmlns") : "xmlns:" + std::string(declare);
        if (kept && kept.attribute(own.c_str())) {
            if (unboundPrefix_.empty()) unboundPrefix_ = src_->namespaces.unboundPrefix("svg");
            declare = unboundPrefix_;
            content.declared = unboundPrefix_;
        } else if (declare.empty()) {
            content.rootPrefix = content.unprefixed = true;
        } else {
            content.rootPrefix = true;
        }
        if (!declare.empty()) name = std::string(declare) + ':';
    }
    name += local;
    out_ += '<';
    out_ += name;
    if (declaring) {
        out_ += declare.empty() ? " xmlns" : " xmlns:";
        out_ += declare;
        out_ += "=\"";
        out_ += namespaceUri(Namespace::Svg);
        out_ += '"';
    }
    return name;
}

void Writer::indent(int depth) {
    if (suppressIndent_) {  // the file's own white space stands before it
        suppressIndent_ = false;
        return;
    }
    out_ += '\n';
    out_.append(static_cast<size_t>(depth) * 2, ' ');
}

void Writer::attr(string_view name, string_view value) {
    if (collectStyle_ && sheetSets(name)) {
        // A style sheet of the file would override the attribute: the value
        // goes into style="", which wins over the sheet's rules.
        if (!pendingStyle_.empty()) pendingStyle_ += ';';
        pendingStyle_ += name;
        pendingStyle_ += ':';
        pendingStyle_ += value;
        if (src_->sheetImportant.count(name)) pendingStyle_ += " !important";
        return;
    }
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendAttributeEscaped(out_, value);
    out_ += '"';
    if (startsWith(name, inkscape_)) usesInkscape_ = true;
    else if (startsWith(name, sodipodi_)) usesSodipodi_ = true;
}

void Writer::attrFloat(string_view name, float value) {
    if (collectStyle_) {
        std::string text;
        appendFloat(text, value);
        attr(name, text);
        return;
    }
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendFloat(out_, value);
    out_ += '"';
}

void Writer::attrLength(string_view name, float value, const Frame& frame) {
    if (collectStyle_) {
        std::string text;
        appendLength(text, value, frame);
        attr(name, text);
        return;
    }
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendLength(out_, value, frame);
    out_ += '"';
}

// A node as read, escaped as the host escapes (so that a file the host
// wrote comes back byte for byte).
void Writer::verbatim(const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_element: {
            out_ += '<';
            out_ += node.name();
            for (const pugi::xml_attribute& a : node.attributes()) {
                if (stripIds_ && (string_view(a.name()) == "id" || string_view(a.name()) == "xml:id")) continue;
                out_ += ' ';
                out_ += a.name();
                out_ += "=\"";
                appendAttributeEscaped(out_, a.value());
                out_ += '"';
            }
            if (!node.first_child()) {
                out_ += "/>";
                return;
            }
            out_ += '>';
            for (const pugi::xml_node& c : node.children()) verbatim(c);
            out_ += "</";
            out_ += node.name();
            out_ += '>';
            return;
        }
        case pugi::node_pcdata: {
            string_view text = node.value();
            string_view parent = localName(node.parent());
            if (parent == "text" || parent == "tspan" || parent == "textPath") {
                appendTextEscaped(out_, text);
                return;
            }
            // Outside text, line feeds and tabs are the file's layout and go
            // out as they were (a carriage return stays a reference, which a
            // reader would otherwise turn into a line feed). Escaped one
            // character at a time, so that the indentation the writer puts
            // next to such text reads back as part of it and is written the
            // same again.
            size_t start = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] != '\n' && text[i] != '\t') continue;
                appendTextEscaped(out_, text.substr(start, i - start));
                out_ += text[i];
                start = i + 1;
            }
            appendTextEscaped(out_, text.substr(start));
            return;
        }
        case pugi::node_cdata:
            out_ += "<![CDATA[";
            out_ += node.value();
            out_ += "]]>";
            return;
        case pugi::node_comment:
            out_ += "<!--";
            out_ += node.value();
            out_ += "-->";
            return;
        case pugi::node_pi:
            out_ += "<?";
            out_ += node.name();
            if (*node.value()) {
                out_ += ' ';
                out_ += node.value();
            }
            out_ += "?>";
            return;
        default: return;  // the declaration is the host's own; a DOCTYPE declares nothing the host keeps
    }
}

// The element's attributes as read, less those of the aspects written anew.
// They stay attributes where they stood: moving one into style="" would
// change which of the sheets' rules wins over it.
void Writer::keptAttributes(const pugi::xml_node& node, unsigned aspects) {
    std::string known;
    const bool collecting = collectStyle_;
    collectStyle_ = false;
    for (const pugi::xml_attribute& a : node.attributes()) {
        string_view name = a.name();
        if (ownedAttribute(src_->namespaces.canonical(a, known), aspects)) continue;
        if (name == "style") {
            std::string style = filteredStyle(a.value(), aspects);
            if (collecting) {  // written with the host's declarations
                if (!style.empty() && !pendingStyle_.empty()) style += ';';
                pendingStyle_.insert(0, style);
            } else if (!style.empty()) {
                attr(name, style);
            }
            continue;
        }
        attr(name, a.value());
    }
    collectStyle_ = collecting;
}

std::string floatList(std::initializer_list<float> values) {
    std::string s;
    for (float v : values) {
        if (!s.empty()) s += ',';
        appendFloat(s, v);
    }
    return s;
}

namespace {

// The 8-bit value that an RGB channel written as two hex digits reads back as.
bool hexExact(float v) {
    if (!(v >= 0 && v <= 1)) return false;
    long n = std::lround(static_cast<double>(v) * 255.0);
    return static_cast<float>(static_cast<double>(n) / 255.0) == v;
}

}  // namespace

void Writer::writePaint(const char* prefix, bool painted, const Color& color, uint8_t overprint, bool must) {
    std::string p = prefix;
    float opacity = 1.0f;
    if (painted && color.kind == kHeldPaint) {
        // Paint held by reference is written as read: a paint server where
        // the file's ids are written with it, else its colour; and its own
        // opacity. One whose key is not this document's is its nearest colour.
        const HeldPaints* paints = doc_.source ? &doc_.source->paints : nullptr;
        const Color settled = settledColor(paints, color);
        const HeldPaint* held = settled.kind == kHeldPaint ? paints->find(settled) : nullptr;
        if (!held) {
            writePaint(prefix, true, settled, overprint, must);
            return;
        }
        opacity = held->opacity;
        if (!held->url.empty() && src_) {
            // A piece's paint laid out on its source's box: the copy of it in user space.
            const auto box = std::find_if(boxPaint_.begin(), boxPaint_.end(),
                                          [&](const auto& b) { return startsWith(held->url, b.first); });
            if (box != boxPaint_.end()) attr(p, box->second + held->url.substr(box->first.size()));
            else attr(p, held->url);
        }
        else writePaint(prefix, true, held->color, 0, false);
    } else if (!painted || color.kind == kNoColor || color.kind > kSpotColor) {
        attr(p, "none");
    } else {
        std::string hex;
        appendHexColor(hex, displayRgb(color));
        attr(p, hex);
        const CMYKColor& c = color.cmyk;
        switch (color.kind) {
            case kGrayColor: attr("data-" + p + "-gray", floatList({color.gray})); break;
            case kProcessColor: attr("data-" + p + "-cmyk", floatList({c.cyan, c.magenta, c.yellow, c.black})); break;
            case kRGBColor:
                if (!hexExact(color.rgb.red) || !hexExact(color.rgb.green) || !hexExact(color.rgb.blue))
                    attr("data-" + p + "-rgb", floatList({color.rgb.red, color.rgb.green, color.rgb.blue}));
                break;
            case kSpotColor:
                attr("data-" + p + "-spot", encodeBytes(string_view(color.spotName, strnlen(color.spotName, sizeof color.spotName))));
                attr("data-" + p + "-tint", floatList({color.tint}));
                attr("data-" + p + "-cmyk", floatList({c.cyan, c.magenta, c.yellow, c.black}));
                break;
            default: break;
        }
    }
    if (opacity != 1.0f) attrFloat(p + "-opacity", opacity);
    else if (must) attr(p + "-opacity", "1");
    if (overprint) attr("data-" + p + "-overprint", "true");
}

// A style in the host's form, the given parts of it. Values at SVG's
// initial ones are left out, unless the element inherits another style
// (explicitAll) or a style sheet of the file could set them.
void Writer::writeStyle(const PathStyle& st, const Frame& own, bool explicitAll, unsigned parts) {
    const Frame& frame = lengthFrame_ ? frames_[lengthFrame_] : own;
    auto must = [&](string_view property) { return explicitAll || sheetSets(property); };
    if (parts & kStyleFill) {
        writePaint("fill", st.fillPaint, st.fill.color, st.fill.overprint, must("fill-opacity"));
        if (explicitAll && !st.fill.overprint) attr("data-fill-overprint", "false");
        if (st.evenOdd) attr("fill-rule", "evenodd");
        else if (must("fill-rule")) attr("fill-rule", "nonzero");
    }
    if (parts & kStyleStroke) {
        writePaint("stroke", st.strokePaint, st.stroke.color, st.stroke.overprint, must("stroke-opacity"));
        if (explicitAll && !st.stroke.overprint) attr("data-stroke-overprint", "false");
    }
    const StrokeStyle& s = st.stroke;
    if ((parts & kStyleWidth) && (must("stroke-width") || s.width != static_cast<float>(frame.scale)))
        attrLength("stroke-width", s.width, frame);
    if (parts & kStyleLine) {
        int dashes = std::clamp<int>(s.dash.length, 0, 6);
        if (dashes > 0) {
            std::string list;
            for (int i = 0; i < dashes; ++i) {
                if (i) list += ',';
                appendLength(list, s.dash.array[i], frame);
            }
            attr("stroke-dasharray", list);
        } else if (must("stroke-dasharray")) {
            attr("stroke-dasharray", "none");
        }
        if (s.dash.offset != 0 || must("stroke-dashoffset")) attrLength("stroke-dashoffset", s.dash.offset, frame);
        if (s.cap == kRoundCap) attr("stroke-linecap", "round");
        else if (s.cap == kProjectingCap) attr("stroke-linecap", "square");
        else if (must("stroke-linecap")) attr("stroke-linecap", "butt");
        if (s.join == kRoundJoin) attr("stroke-linejoin", "round");
        else if (s.join == kBevelJoin) attr("stroke-linejoin", "bevel");
        else if (must("stroke-linejoin")) attr("stroke-linejoin", "miter");
        if (s.miterLimit != 4.0f || must("stroke-miterlimit")) attrFloat("stroke-miterlimit", s.miterLimit);
    }
    if (parts & kStyleOther) {
        if (st.clip) attr("data-clip", "true");
        if (st.lockClip) attr("data-lock-clip", "true");
    }
}

// The class of the element a duplicate was made from, so that the file's
// style sheets select it as they select its source.
void Writer::writeMadeClass(const Art& art) {
    if (!src_ || !art.classSource || art.classSource >= src_->records.size()) return;
    const pugi::xml_node& from = src_->records[art.classSource].node;
    if (string_view list = from ? from.attribute("class").value() : ""; !trim(list).empty()) attr("class", list);
}

// The reader names art by data-name, else by its label, else by its id:
// data-name is written only where the others would not give the art's
// name, so that nothing is written empty where nothing else names it.
void Writer::writeName(const Art& art, const pugi::xml_node& kept, const std::string* idText) {
    const std::string name = xmlSafeUtf8(art.name);
    const pugi::xml_attribute label = kept ? src_->namespaces.attribute(kept, Namespace::Inkscape, "label") : pugi::xml_attribute();
    const string_view readBack = label ? string_view(label.value()) : idText ? string_view(*idText) : string_view();
    if (name == readBack) return;
    // Where the file's sheets test data-name, an element that had none gets
    // none that a test meets: its look stays, and its name goes into the
    // host's own attribute, which no selector of the file tests.
    if (src_ && !(kept && kept.attribute("data-name")) && src_->sheetNameTests.meets(name)) {
        attr(carto_ + "name", name);
        usesCarto_ = true;
        return;
    }
    attr("data-name", name);
}

// data-selected where the art's selection differs from what it inherits; a
// clone that is not selected while some of what it shows is lists what in
// data-selected-members.
void Writer::writeSelected(const Art& art, bool inherited) {
    bool selected = art.attrs & kArtSelected;
    if (const SourceRecord* r = record(art); r && r->kind == SourceKind::Use && !art.hidesContent() && !selected &&
                                             state_[art.sourceIndex] != State::Regenerated) {
        std::string list;
        if (cloneSelection(art, list) && !list.empty()) attr("data-selected-members", list);
    }
    if (selected) attr("data-selected", "true");
    else if (inherited) attr("data-selected", "false");
}

// A copy that stands elsewhere among its siblings than its source, where
// the file's sheets test places: shown as its source was, whatever the
// sheets say of its new place (hidden art is marked by its flags).
void Writer::writeShown(const Art& art) {
    if (art.attrs & kArtHidden) return;
    if (sheetSets("visibility")) attr("visibility", "visible");
    if (sheetSets("display")) attr("display", "inline");
}

void Writer::writeFlags(const Art& art) {
    if (art.attrs & kArtLocked) attr(sodipodi_ + "insensitive", "true");
    if (art.attrs & kArtHidden) attr("display", "none");
}

// A group that is art of another kind (placed, raster, symbol, foreign):
// its type, and its path and style when it has a path.
void Writer::writeGroupKind(const Art& art, const Frame& frame, bool explicitStyle) {
    attr("data-art-type", std::to_string(art.type));
    if (art.segments.empty()) return;
    std::string d;
    appendPathData(d, art.segments, art.closed, frame);
    attr("data-d", d);
    writeEndHandles(art, frame);
    writeStyle(art.style, frame, explicitStyle);
}

void Writer::writeEndHandles(const Art& art, const Frame& frame) {
    std::string ends;
    if (appendEndHandles(ends, art.segments, art.closed, frame)) attr("data-end-handles", ends);
}

namespace {

FloatPoint mapped(const Affine& m, const FloatPoint& p) {
    return {static_cast<float>(m.a * p.x + m.c * p.y + m.e), static_cast<float>(m.b * p.x + m.d * p.y + m.f)};
}

}  // namespace

// Markers draw at a moveto that ends a path's data, so it goes back after
// the path: on the path, and on those of its copies that end nearest to
// where it ended (the last piece of a cut path, every placed copy), each
// moved as the art was moved since.
bool Writer::endMove(const Art& art, FloatPoint& at) {
    if (!src_ || src_->endMoves.empty()) return false;
    const uint32_t source = art.sourceIndex ? art.sourceIndex : copySource(art) ? art.classSource : 0;
    const auto it = src_->endMoves.find(source);
    if (it == src_->endMoves.end()) return false;
    const SvgSource::EndMove& read = it->second;
    // How far art ends from where the path ended, taken back by its move.
    auto distance = [&](const Art& a) {
        const Affine& m = a.moved;
        const double det = m.a * m.d - m.b * m.c;
        const FloatPoint end = lastAnchor(a);
        double x = end.x, y = end.y;
        if (det != 0 && std::isfinite(det)) {
            const double dx = x - m.e, dy = y - m.f;
            x = (m.d * dx - m.c * dy) / det;
            y = (m.a * dy - m.b * dx) / det;
        }
        return std::hypot(x - read.after.x, y - read.after.y);
    };
    auto [nearest, first] = endMoveNearest_.try_emplace(source, 0.0);
    if (first) {
        double least = std::numeric_limits<double>::infinity();
        if (const Art* own = source < artOf_.size() ? artOf_[source] : nullptr) least = distance(*own);
        if (const auto copies = endMoveCopies_.find(source); copies != endMoveCopies_.end())
            for (const Art* c : copies->second) least = std::min(least, distance(*c));
        nearest->second = least;
    }
    if (!(distance(art) <= nearest->second)) return false;
    at = mapped(art.moved, read.at);
    return true;
}

// The paths that make up a compound path, in order.
void Writer::collectMembers(const Art& art, std::vector<const Art*>& members) const {
    for (const auto& c : art.children) {
        if (c->isContainer())
            collectMembers(*c, members);
        else
            members.push_back(c.get());
    }
}

// The children of a leaf element and its end: what the element held as read
// (its <metadata> with the host's entries replaced, a text's characters
// unless the text is written anew), else only the host's <metadata>.
void Writer::writeLeafContent(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects,
                              bool pretty, const std::string& name, SvgScope content) {
    const size_t open = out_.size();
    out_ += '>';
    bool placed = false;
    bool textAnew = art.type == kTextFrameArt && (aspects & kGeometry);
    if (kept) {
        if ((aspects & kMeta) && !holdsRecords(kept) && hasMetadata(art)) {
            writeArtMetadata(art, ctx.depth + 1, pretty, content);
            placed = true;
        }
        for (const pugi::xml_node& c : kept.children()) {
            if ((aspects & kMeta) && localName(c) == "metadata") {
                writeMetadataChild(c, &art, ctx.inside({}, ctx.frame, ctx.plain, false), placed);
                continue;
            }
            if ((aspects & kMeta) && isRecordsInstruction(c)) {
                writeRecordsChild(&art, placed);
                continue;
            }
            if (textAnew) {
                string_view l = localName(c);
                if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata || l == "tspan" || l == "textPath" ||
                    l == "a" || l == "tref")
                    continue;
            }
            verbatim(c);
        }
    } else {
        writeArtMetadata(art, ctx.depth + 1, pretty, content);
    }
    if (art.type == kTextFrameArt && (!kept || textAnew)) {
        const TextData td = art.text ? *art.text : TextData{};
        const Frame& frame = frames_[ctx.frame];
        std::string contents = xmlSafeUtf8(td.contents);
        if (contents.find('\r') == std::string::npos) {
            appendTextEscaped(out_, contents);
        } else {
            // One tspan per line, each a line below the one before.
            std::string xy;
            appendPoint(xy, td.anchor, frame);
            size_t comma = xy.find(',');
            string_view x = string_view(xy).substr(0, comma), y = string_view(xy).substr(comma + 1);
            string_view rest = contents;
            bool first = true;
            SvgScope inner;
            for (;;) {
                size_t cut = rest.find('\r');
                const std::string tspan = openElement("tspan", content, {}, inner);
                out_ += " x=\"";
                out_ += x;
                if (first) {
                    out_ += "\" y=\"";
                    out_ += y;
                } else {
                    out_ += "\" dy=\"";
                    appendFloat(out_, static_cast<float>(td.fontSize / frame.scale * 1.2));
                }
                if (cut == 0 || rest.empty()) {
                    out_ += "\"/>";
                } else {
                    out_ += "\">";
                    appendTextEscaped(out_, rest.substr(0, cut));
                    out_ += "</";
                    out_ += tspan;
                    out_ += '>';
                }
                first = false;
                if (cut == string_view::npos) break;
                rest = rest.substr(cut + 1);
            }
        }
    }
    if (out_.size() == open + 1) {
        out_.back() = '/';
        out_ += '>';
        return;
    }
    if (pretty && !kept && !recordsAsInstruction()) indent(ctx.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Writer::writeText(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects) {
    const TextData td = art.text ? *art.text : TextData{};
    const Frame& frame = frames_[ctx.frame];
    const bool geometry = aspects & kGeometry, style = aspects & kStyle;
    if (!kept) indent(ctx.depth);
    SvgScope content = scopeOf(kept, ctx.svg, ctx.node);
    std::string name;
    if (kept && !geometry) {
        name = kept.name();
        out_ += '<';
        out_ += name;
    } else {
        name = openElement("text", ctx.svg, kept, content, ctx.node);
    }
    beginStyle();
    if (kept) keptAttributes(kept, aspects | (geometry ? kText : 0));
    std::string idText;
    const std::string* id = writeId(art, kept, !kept || (aspects & kId), "text", idText);
    if (!kept) writeMadeClass(art);
    if (aspects & kPlaced) attr("transform", placed_);
    if (aspects & kName) writeName(art, kept, id);
    if (aspects & kSelection) writeSelected(art, ctx.selected);
    if (aspects & kFlags) writeFlags(art);
    if (aspects & kShown) writeShown(art);
    if ((aspects & kStyleOpacity) && (art.opacity != 1.0f || sheetSets("opacity"))) attrFloat("opacity", art.opacity);
    if (geometry) {
        if (art.type != kTextFrameArt) attr("data-art-type", std::to_string(art.type));
        std::string xy;
        appendPoint(xy, td.anchor, frame);
        size_t comma = xy.find(',');
        attr("x", string_view(xy).substr(0, comma));
        attr("y", string_view(xy).substr(comma + 1));
    }
    if (aspects & kStyleOther) attrLength("font-size", td.fontSize, frame);
    if (geometry) {
        if (td.orientation == kVerticalText) attr("writing-mode", "tb");
        else if (!ctx.plain) attr("writing-mode", "lr");
    }
    if (style) writeStyle(art.style, frame, !ctx.plain, aspects & kStyle);
    if (geometry) {
        if (td.inPath) attr("data-in-path", "true");
        if (!art.segments.empty()) {
            std::string d;
            appendPathData(d, art.segments, art.closed, frame);
            attr("data-d", d);
            writeEndHandles(art, frame);
        }
        attr("xml:space", "preserve");
    }
    endStyle();
    // No white space of our own inside: it would be text.
    writeLeafContent(art, ctx, kept, aspects, false, name, content);
}

// Art in the host's form. With a kept element: that element's name (the
// host's for a leaf written anew) and its attributes but those of the
// aspects written anew; without one: a new element with a fresh id.
void Writer::writeArt(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects) {
    if (art.type == kTextFrameArt) {
        writeText(art, ctx, kept, aspects);
        return;
    }
    const Frame& frame = frames_[ctx.frame];
    const bool geometry = aspects & kGeometry, style = aspects & kStyle;
    bool group = art.type == kGroupArt || (art.type != kPathArt && art.type != kCompoundPathArt && !art.children.empty());
    if (!kept) indent(ctx.depth);
    if (group && !kept) {
        // A group made in the host (groups as read are written by writeKept).
        Context inner = ctx.inside({}, ctx.frame, ctx.plain, art.attrs & kArtSelected);
        const std::string name = openElement("g", ctx.svg, {}, inner.svg);
        beginStyle();
        std::string idText;
        const std::string* id = writeId(art, {}, true, "g", idText);
        writeMadeClass(art);
        writeName(art, {}, id);
        writeSelected(art, ctx.selected);
        writeFlags(art);
        if (art.opacity != 1.0f || sheetSets("opacity")) attrFloat("opacity", art.opacity);
        if (art.type != kGroupArt) writeGroupKind(art, frame, !ctx.plain);
        endStyle();
        out_ += '>';
        writeArtMetadata(art, ctx.depth + 1, true, inner.svg);
        writeNewChildren(art, inner);
        indent(ctx.depth);
        out_ += "</";
        out_ += name;
        out_ += '>';
        return;
    }
    const bool image = kept && localName(kept) == "image";
    SvgScope content = scopeOf(kept, ctx.svg, ctx.node);
    std::string name;
    if (kept && (!geometry || image)) {
        name = kept.name();
        out_ += '<';
        out_ += name;
    } else {
        name = openElement("path", ctx.svg, kept, content, ctx.node);
    }
    beginStyle();
    // A picture stays a picture: its outline's change becomes its placement.
    std::string placement;
    unsigned dropped = aspects;
    if (image && geometry) {
        switch (imagePlacement(art, kept, frame, placement)) {
            case Placement::Rectangle: break;
            case Placement::Transform: dropped = (aspects & ~kGeometry) | kImageShape; break;
            case Placement::AsRead: dropped = aspects & ~kGeometry; break;
        }
    }
    if (kept) keptAttributes(kept, dropped);
    std::string idText;
    const std::string* id =
        writeId(art, kept, !kept || (aspects & kId), art.type == kCompoundPathArt ? "compound" : "path", idText);
    if (!kept) writeMadeClass(art);
    if (aspects & kPlaced) attr("transform", placed_);
    if (aspects & kName) writeName(art, kept, id);
    if (aspects & kSelection) writeSelected(art, ctx.selected);
    if (aspects & kFlags) writeFlags(art);
    if (aspects & kShown) writeShown(art);
    if ((aspects & (kStyleOpacity | kOpacity)) && (art.opacity != 1.0f || sheetSets("opacity")))
        attrFloat("opacity", art.opacity);
    else if (image && geometry && art.opacity != 1.0f)
        attrFloat("opacity", art.opacity);
    if (image) {
        out_ += placement;
        if (style) writeStyle(art.style, frame, !ctx.plain, aspects & kStyle);
    } else if (art.type == kCompoundPathArt) {
        std::vector<const Art*> members;
        collectMembers(art, members);
        if (geometry && members.size() < 2) attr("data-art-type", "3");
        if (aspects & kSelection) {
            // Members that do not follow the compound's selection.
            bool selected = art.attrs & kArtSelected;
            bool uniform = true;
            for (const Art* m : members) uniform = uniform && (bool(m->attrs & kArtSelected) == selected);
            if (!uniform) {
                std::string list;
                for (size_t i = 0; i < members.size(); ++i) {
                    if (!(members[i]->attrs & kArtSelected)) continue;
                    if (!list.empty()) list += ' ';
                    list += std::to_string(i);
                }
                attr("data-selected-members", list);
            }
        }
        if (style) writeStyle(members.empty() ? art.style : members.front()->style, frame, !ctx.plain, aspects & kStyle);
        if (geometry) {
            std::string ends;
            bool anyEnds = false;
            for (size_t i = 0; i < members.size(); ++i) {
                if (i) ends += ';';
                anyEnds |= appendEndHandles(ends, members[i]->segments, members[i]->closed, frame);
            }
            if (anyEnds) attr("data-end-handles", ends);
            out_ += " d=\"";
            for (size_t i = 0; i < members.size(); ++i) {
                if (i && !members[i]->segments.empty()) out_ += ' ';
                appendPathData(out_, members[i]->segments, members[i]->closed, frame, &readTexts_);
            }
            if (FloatPoint end; endMove(art, end)) {
                out_ += " M";
                appendPoint(out_, end, frame);
            }
            out_ += '"';
        }
    } else {
        if (geometry && art.type != kPathArt) attr("data-art-type", std::to_string(art.type));
        if (style) writeStyle(art.style, frame, !ctx.plain, aspects & kStyle);
        if (geometry) writeEndHandles(art, frame);
        if ((aspects & kSelection) && art.partlySelected()) {
            std::string states;
            for (size_t i = 0; i < art.segments.size(); ++i) {
                if (i) states += ' ';
                states += std::to_string(art.segmentSelectionAt(i));
            }
            attr("data-selected-anchors", states);
        }
        if (geometry) {
            out_ += " d=\"";
            appendPathData(out_, art.segments, art.closed, frame, &readTexts_);
            if (FloatPoint end; !art.segments.empty() && endMove(art, end)) {
                out_ += " M";
                appendPoint(out_, end, frame);
            }
            out_ += '"';
        }
    }
    endStyle();
    writeLeafContent(art, ctx, kept, aspects, true, name, content);
}

namespace {
// Shortest text t with float(a * (base + t) + e) == target, as the reader
// computes the far side of a rectangle.
void appendExtent(std::string& out, float target, double a, double e, double base) {
    double t = (static_cast<double>(target) - e) / a - base;
    char buf[32];
    char* end = buf;
    for (int precision = 1; precision <= 17; ++precision) {
        end = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::general, precision).ptr;
        double parsed = 0;
        const char* p = buf;
        if (scanNumber(p, end, parsed) && static_cast<float>(a * (base + parsed) + e) == target) break;
    }
    out.append(buf, end);
}
}  // namespace

// The placement of a picture whose outline changed: x, y, width and height
// when the outline is still an upright rectangle in the frame, else a
// transform that maps the rectangle as read onto the outline, else (no
// rectangle to map) the placement as read.
Writer::Placement Writer::imagePlacement(const Art& art, const pugi::xml_node& kept, const Frame& frame, std::string& out) {
    const std::vector<PathSegment>& s = art.segments;
    const Matrix& m = frame.toModel;
    const Matrix& inv = frame.toLocal;
    auto local = [&](const FloatPoint& p) {
        return DPoint{inv.a * p.x + inv.c * p.y + inv.e, inv.b * p.x + inv.d * p.y + inv.f};
    };
    bool straight = s.size() == 4;
    for (const PathSegment& g : s)
        straight = straight && g.in.x == g.anchor.x && g.in.y == g.anchor.y && g.out.x == g.anchor.x && g.out.y == g.anchor.y;
    if (straight && m.axisAligned() && s[0].anchor.y == s[1].anchor.y && s[1].anchor.x == s[2].anchor.x &&
        s[2].anchor.y == s[3].anchor.y && s[3].anchor.x == s[0].anchor.x) {
        DPoint p0 = local(s[0].anchor), p2 = local(s[2].anchor);
        if (p2.x > p0.x && p2.y > p0.y) {
            std::string xy;
            appendPoint(xy, s[0].anchor, frame);
            size_t comma = xy.find(',');
            double x = 0, y = 0;
            const char* p = xy.data();
            scanNumber(p, p + comma, x);
            p = xy.data() + comma + 1;
            scanNumber(p, xy.data() + xy.size(), y);
            out += " x=\"" + xy.substr(0, comma) + "\" y=\"" + xy.substr(comma + 1) + "\" width=\"";
            appendExtent(out, s[2].anchor.x, m.a, m.e, x);
            out += "\" height=\"";
            appendExtent(out, s[2].anchor.y, m.d, m.f, y);
            out += '"';
            return Placement::Rectangle;
        }
    }
    auto number = [&](const char* name) {
        double v = 0;
        parseLength(kept.attribute(name).value(), 16, v);
        return v;
    };
    double x = number("x"), y = number("y"), w = number("width"), h = number("height");
    if (s.size() != 4 || !(w > 0) || !(h > 0)) return Placement::AsRead;
    DPoint p0 = local(s[0].anchor), p1 = local(s[1].anchor), p3 = local(s[3].anchor);
    Matrix t;
    t.a = (p1.x - p0.x) / w;
    t.b = (p1.y - p0.y) / w;
    t.c = (p3.x - p0.x) / h;
    t.d = (p3.y - p0.y) / h;
    t.e = p0.x - t.a * x - t.c * y;
    t.f = p0.y - t.b * x - t.d * y;
    out += " transform=\"matrix(";
    bool first = true;
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f}) {
        char buf[32];
        if (!first) out += ',';
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        first = false;
    }
    out += ")\"";
    return Placement::Transform;
}

}  // namespace host::svg::writing
