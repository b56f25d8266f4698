// The host's <metadata>: the dictionary and live effects of art, the
// document's dictionary and swatches, merged with what the file's own
// <metadata> elements hold.
#include "writer.hpp"

#include <host/model/live_effects.hpp>

#include <cstring>

namespace host::inline svg::writing {

namespace {

bool sameColor(const Color& a, const Color& b) {
    if (a.kind != b.kind) return false;
    auto cmyk = [](const CMYKColor& x, const CMYKColor& y) {
        return x.cyan == y.cyan && x.magenta == y.magenta && x.yellow == y.yellow && x.black == y.black;
    };
    switch (a.kind) {
        case kGrayColor: return a.gray == b.gray;
        case kProcessColor: return cmyk(a.cmyk, b.cmyk);
        case kRGBColor: return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
        case kSpotColor:
            return cmyk(a.cmyk, b.cmyk) && a.tint == b.tint && strncmp(a.spotName, b.spotName, sizeof a.spotName) == 0;
        case kHeldPaint: return heldPaintKey(a) == heldPaintKey(b);
        default: return true;
    }
}

}  // namespace

bool sameSwatches(const std::vector<Swatch>& a, const std::vector<Swatch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameColor(a[i].color, b[i].color)) return false;
    return true;
}

// The host's elements in a <metadata>, under whatever prefix the file binds
// to the host's namespace.
bool isCartoMetadata(const Namespaces& ns, const pugi::xml_node& n) {
    if (n.type() != pugi::node_element) return false;
    const string_view name = n.name();
    const string_view local = name.substr(name.find(':') + 1);  // the whole name without a prefix
    return (local == "dictionary" || local == "effect" || local == "drawn" || local == "swatch") &&
           ns.ofElement(n) == Namespace::Carto;
}

void Writer::writeEntries(const Dictionary& dictionary, int depth, bool pretty) {
    for (const auto& [key, e] : dictionary.entries) {
        const char* type = nullptr;
        std::string value;
        switch (e.type) {
            case kIntegerEntry: type = "integer"; value = std::to_string(e.integer); break;
            case kBooleanEntry: type = "boolean"; value = std::to_string(e.integer); break;
            case kRealEntry: type = "real"; appendFloat(value, e.real); break;
            case kStringEntry: type = "string"; value = encodeBytes(e.string); break;
            default: continue;
        }
        if (pretty) indent(depth);
        out_ += '<';
        out_ += carto_;
        out_ += "entry";
        attr("key", encodeBytes(key));
        attr("type", type);
        attr("value", value);
        out_ += "/>";
    }
}

bool Writer::hasMetadata(const Art& art) const {
    return (art.dictionary && !art.dictionary->entries.empty()) || !art.effects().empty() || art.effectOutput();
}

// The host's children of an art's <metadata>: its dictionary and live effects.
void Writer::writeCartoMetadata(const Art& art, int depth, bool pretty) {
    usesCarto_ = true;
    if (art.dictionary && !art.dictionary->entries.empty()) {
        if (pretty) indent(depth);
        cartoTag("dictionary", false);
        writeEntries(*art.dictionary, depth + 1, pretty);
        if (pretty) indent(depth);
        cartoTag("dictionary", true);
    }
    for (const EffectInstance& effect : art.effects()) {
        if (pretty) indent(depth);
        out_ += '<';
        out_ += carto_;
        out_ += "effect";
        attr("name", xmlSafeUtf8(effect.effectName));
        out_ += '>';
        if (effect.parameters) writeEntries(*effect.parameters, depth + 1, pretty);
        if (pretty) indent(depth);
        cartoTag("effect", true);
    }
    // The art as drawn beside what the element shows (documentAsShown turned them round).
    if (art.effectOutput()) {
        std::vector<const Art*> shown;
        effectPaths(art, shown);
        if (pretty) indent(depth);
        cartoTag("drawn", false);
        std::string text;
        for (size_t i = 0; i < shown.size() && i < art.effectOutput()->paths.size(); ++i) {
            const PathGeometry& drawn = art.effectOutput()->paths[i];
            if (pretty) indent(depth + 1);
            out_ += '<';
            out_ += carto_;
            out_ += "path";
            if (drawn.closed) attr("closed", "true");
            text.clear();
            appendSegmentsText(text, drawn.segments, true);
            attr("segments", text);
            text.clear();
            appendSegmentsText(text, shown[i]->segments, false);
            attr("shown", text);
            out_ += "/>";
        }
        if (pretty) indent(depth);
        cartoTag("drawn", true);
    }
}

bool Writer::isRecordsInstruction(const pugi::xml_node& n) const {
    return n.type() == pugi::node_pi && string_view(n.name()) == kRecordsInstruction;
}

bool Writer::holdsRecords(const pugi::xml_node& element) const {
    for (const pugi::xml_node& c : element.children()) {
        if (isRecordsInstruction(c)) return true;
        if (localName(c) == "metadata")
            for (const pugi::xml_node& m : c.children())
                if (isCartoMetadata(m)) return true;
    }
    return false;
}

// <?carto-records <carto:dictionary>...</carto:dictionary> ...?>: the
// elements the <metadata> would hold, on one line (attribute values escape
// '>', so the text never holds the instruction's end).
void Writer::writeRecordsInstruction(const Art* art) {
    out_ += "<?";
    out_ += kRecordsInstruction;
    out_ += ' ';
    if (art) writeCartoMetadata(*art, 0, false);
    else writeDocumentEntries(0, false);
    out_ += "?>";
}

void Writer::writeRecordsChild(const Art* art, bool& placed) {
    if (placed || !(art ? hasMetadata(*art) : documentHasMetadata())) return;
    placed = true;
    writeRecordsInstruction(art);
}

void Writer::writeArtMetadata(const Art& art, int depth, bool pretty, SvgScope scope) {
    if (!hasMetadata(art)) return;
    if (recordsAsInstruction()) {
        writeRecordsInstruction(&art);
        return;
    }
    if (pretty) indent(depth);
    SvgScope inner;
    const std::string name = openElement("metadata", scope, {}, inner);
    out_ += '>';
    writeCartoMetadata(art, depth + 1, pretty);
    if (pretty) indent(depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

// A <metadata> element as read with the host's entries of art (or of the
// document, for a null art) in place of those it held; only the first such
// element gets them. An element that held nothing but the host's entries
// goes when none are left.
void Writer::writeMetadataChild(const pugi::xml_node& metadata, const Art* art, const Context& inner, bool& placed) {
    bool hostEntries = false, other = false;
    for (const pugi::xml_node& c : metadata.children()) {
        if (isCartoMetadata(c)) hostEntries = true;
        else if (c.type() != pugi::node_pcdata || string_view(c.value()).find_first_not_of(" \t\r\n") != string_view::npos)
            other = true;
    }
    if (!hostEntries) {
        verbatim(metadata);
        return;
    }
    const bool hasHost = art ? hasMetadata(*art) : documentHasMetadata();
    if (!other && (placed || !hasHost)) {
        // Where the sheets count siblings, the element stays (empty).
        if (recordsAsInstruction()) {
            out_ += '<';
            out_ += metadata.name();
            for (const pugi::xml_attribute& a : metadata.attributes()) attr(a.name(), a.value());
            out_ += "/>";
        }
        return;
    }
    out_ += '<';
    out_ += metadata.name();
    for (const pugi::xml_attribute& a : metadata.attributes()) attr(a.name(), a.value());
    out_ += '>';
    // The host's elements are written as one block where the first of them
    // stood: the white space before that one (as read) leads the block, the
    // white space between them goes (the block writes its own), so that
    // saving again writes the same layout.
    auto blank = [](const pugi::xml_node& n) {
        return n.type() == pugi::node_pcdata && string_view(n.value()).find_first_not_of(" \t\r\n") == string_view::npos;
    };
    auto nextIsCarto = [&](pugi::xml_node n) {
        for (n = n.next_sibling(); n && blank(n); n = n.next_sibling()) {}
        return n && isCartoMetadata(n);
    };
    bool afterCarto = false, led = false;
    for (const pugi::xml_node& c : metadata.children()) {
        if (!isCartoMetadata(c)) {
            if (blank(c) && nextIsCarto(c)) {
                if (afterCarto) continue;  // between the host's elements
                led = !placed && hasHost;
            }
            verbatim(c);
            afterCarto = false;
            continue;
        }
        afterCarto = true;
        if (placed || !hasHost) continue;
        placed = true;
        suppressIndent_ = led;
        if (art) writeCartoMetadata(*art, inner.depth + 1, true);
        else writeDocumentEntries(inner.depth + 1);
        suppressIndent_ = false;
    }
    out_ += "</";
    out_ += metadata.name();
    out_ += '>';
}

bool Writer::documentHasMetadata() const {
    return !doc_.dictionary->entries.empty() || !sameSwatches(doc_.swatches, Document::defaultSwatches());
}

// The document's dictionary and, when they differ from a new document's, its swatches.
void Writer::writeDocumentEntries(int depth, bool pretty) {
    usesCarto_ = true;
    if (!doc_.dictionary->entries.empty()) {
        if (pretty) indent(depth);
        cartoTag("dictionary", false);
        writeEntries(*doc_.dictionary, depth + 1, pretty);
        if (pretty) indent(depth);
        cartoTag("dictionary", true);
    }
    if (sameSwatches(doc_.swatches, Document::defaultSwatches())) return;
    for (const Swatch& s : doc_.swatches) {
        if (pretty) indent(depth);
        out_ += '<';
        out_ += carto_;
        out_ += "swatch";
        attr("name", xmlSafeUtf8(s.name));
        writePaint("color", true, s.color, 0, false);
        out_ += "/>";
    }
}

}  // namespace host::svg::writing
