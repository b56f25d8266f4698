// Writes a document as SVG (format in host/svg/svg.hpp). The output is streamed
// into one string; the file is replaced atomically.
//
// A document made in the host is written whole in the host's own form. A
// document read from a file is written back over that file's tree: what
// nobody changed comes back as it was read (elements, their attributes,
// comments and white space), art the modules changed keeps its element, id
// and every attribute the host does not own while the aspects that changed
// (geometry and style, selection, lock and visibility, name, dictionary) are
// written anew, and new art is written in the host's form with fresh ids.
#include <host/svg/svg.hpp>
#include <host/model/live_effects.hpp>
#include <host/runtime/temporary_files.hpp>
#include <host/runtime/stream_target.hpp>

#include "internal.hpp"
#include "readable.hpp"
#include "source.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace host::inline svg {
namespace {

using std::string_view;

// An id that XML accepts as a name and that needs no escaping.
bool validId(string_view id) {
    if (id.empty()) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        auto c = static_cast<unsigned char>(id[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) return false;
    }
    return xmlSafeUtf8(id) == id;
}

bool sameColor(const Color& a, const Color& b);

bool sameSwatches(const std::vector<Swatch>& a, const std::vector<Swatch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameColor(a[i].color, b[i].color)) return false;
    return true;
}

// The page height as the reader sees it: the decimal written in the viewBox
// (flipping against a short decimal keeps the y values short too).
double flipBase(float height) {
    std::string text;
    appendFloat(text, height);
    double value = 0;
    const char* p = text.data();
    svg::scanNumber(p, p + text.size(), value);
    return value;
}

bool startsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// ---- what the host owns of an element ------------------------------------

// Aspects of an element that are written anew; the attributes (and style=""
// declarations) that say them are dropped from the element as read.
constexpr unsigned kGeometry = 1;  // a leaf's kind, path or placement (its own transform folded in)
constexpr unsigned kImageShape = 2;  // an <image>'s placement and opacity (its picture stays)
constexpr unsigned kOpacity = 4;  // a container's opacity
constexpr unsigned kGroupShape = 8;  // a container that is art of another kind: its path and style
constexpr unsigned kSelection = 16;
constexpr unsigned kFlags = 32;  // locked, hidden
constexpr unsigned kName = 64;
constexpr unsigned kTitle = 128;  // a layer's title
constexpr unsigned kCurrent = 256;  // the current-layer mark
constexpr unsigned kUse = 512;  // what makes a <use> one (it is written as a group)
constexpr unsigned kText = 1024;  // a text's glyph positions and writing mode (with kGeometry)
constexpr unsigned kMeta = 2048;  // the dictionary and live effects in <metadata>
constexpr unsigned kTransform = 4096;  // a container written into another coordinate system
// The parts of a style (see StylePart), each written anew on its own.
constexpr unsigned kStyleOpacity = 8192;  // opacity
constexpr unsigned kStyleFill = 16384;    // fill, fill-opacity, fill-rule, the exact fill colour
constexpr unsigned kStyleStroke = 32768;  // stroke, stroke-opacity, the exact stroke colour
constexpr unsigned kStyleWidth = 65536;   // stroke-width
constexpr unsigned kStyleLine = 131072;   // dashes, caps, joins, miter limit
constexpr unsigned kStyleOther = 262144;  // clip flags, font size
constexpr unsigned kStyle = kStyleOpacity | kStyleFill | kStyleStroke | kStyleWidth | kStyleLine | kStyleOther;
constexpr unsigned kOwnFrame = 524288;  // a leaf written in its own coordinates: its transform stays
constexpr unsigned kPlaced = 1048576;  // a symbol instance's <use> moved: its own transform
constexpr unsigned kId = 2097152;  // the id (a copy of another element gets its own)
constexpr unsigned kXmlId = 4194304;  // xml:id (a copy beside its source has none)
constexpr unsigned kAllAspects = kGeometry | kStyle | kSelection | kFlags | kName | kMeta;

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

bool isStyleProperty(string_view n) { return !startsWith(n, "data-") && stylePartOf(n) != 0; }

bool ownedAttribute(string_view n, unsigned aspects) {
    if ((aspects & kId) && n == "id") return true;
    if ((aspects & kXmlId) && n == "xml:id") return true;
    if ((aspects & kSelection) && (n == "data-selected" || n == "data-selected-members" || n == "data-selected-anchors"))
        return true;
    if ((aspects & kFlags) && (n == "sodipodi:insensitive" || n == "display")) return true;
    if ((aspects & kName) && n == "data-name") return true;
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

bool ownedDeclaration(string_view property, unsigned aspects) {
    if ((aspects & kFlags) && property == "display") return true;
    if ((aspects & (kOpacity | kImageShape)) && property == "opacity") return true;
    if ((aspects & kGeometry) && (aspects & kText) && property == "writing-mode") return true;
    return isStyleProperty(property) && (aspects & (stylePartOf(property) | kGroupShape));
}

// Calls f(declaration, named, property) for each declaration of a style=""
// value that is not blank, trimmed; named says whether it has a colon, and
// property is what stands before it, trimmed.
template <class F>
void forEachStyleDeclaration(string_view style, F&& f) {
    while (!style.empty()) {
        const size_t semi = style.find(';');
        const string_view decl = trim(style.substr(0, semi));
        style = semi == string_view::npos ? string_view() : style.substr(semi + 1);
        if (decl.empty()) continue;
        const size_t colon = decl.find(':');
        f(decl, colon != string_view::npos, colon != string_view::npos ? trim(decl.substr(0, colon)) : string_view());
    }
}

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

bool isElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

// The host's elements in a <metadata>, under whatever prefix the file binds
// to the host's namespace.
bool isCartoMetadata(const Namespaces& ns, const pugi::xml_node& n) {
    if (n.type() != pugi::node_element) return false;
    const string_view name = n.name();
    const string_view local = name.substr(name.find(':') + 1);  // the whole name without a prefix
    return (local == "dictionary" || local == "effect" || local == "drawn" || local == "swatch") &&
           ns.ofElement(n) == Namespace::Carto;
}

// Source indexes by element, built on first use.
class NodeIndex {
public:
    bool built() const { return built_; }
    void build(const std::vector<SourceRecord>& records) {
        table_.reserve(records.size());
        for (uint32_t i = 1; i < records.size(); ++i) {
            const auto key = reinterpret_cast<uintptr_t>(records[i].node.internal_object());
            if (key && !table_.find(key)) table_.set(key, i);  // the first record of an element stands
        }
        built_ = true;
    }
    // The source index of an element; 0 for none.
    uint32_t at(const void* key) const {
        const uint32_t* index = table_.find(reinterpret_cast<uintptr_t>(key));
        return index ? *index : 0;
    }
    bool count(const void* key) const { return at(key) != 0; }

private:
    FlatTable<uint32_t> table_;
    bool built_ = false;
};

// Streams one document into SVG text: layers bottom first, each tree in SVG
// order (bottom first), ids unique, floats exact. Cannot fail.
class Writer {
public:
    explicit Writer(const Document& doc);
    // The document's text; when streaming, what the file has not yet received.
    std::string write();
    // Hands the text to a file while it is written (at items, in chunks),
    // so that a large document is never held whole.
    void streamTo(int fd) { sinkFd_ = fd; }
    int streamError() const { return streamError_; }  // errno of a failed write, else 0
    // The root's start was streamed before it turned out to need namespace
    // declarations: once the rest is in the file, these go in at that offset.
    const std::string& lateDeclarations() const { return lateDeclarations_; }
    size_t lateDeclarationsAt() const { return lateDeclarationsAt_; }

private:
    // Where content goes: the element as read that it is written into (null
    // inside an element written anew), the coordinate system it is written
    // in, whether it inherits SVG's initial style, the selection it inherits.
    struct Context {
        pugi::xml_node node;
        uint32_t frame = 0;
        bool plain = true;
        bool selected = false;
        int depth = 1;
        // The content of a layer the host writes around top-level art, which
        // sees there what it saw beside the layers.
        bool asRoot = false;
        Context inside(const pugi::xml_node& n, uint32_t f, bool p, bool s) const { return {n, f, p, s, depth + 1}; }
    };
    // How art with an element as read is written.
    enum class State : uint8_t { Verbatim, Kept, Regenerated };

    // An SVG element's name without its prefix (empty for other
    // namespaces), and whether it is a container.
    string_view localName(const pugi::xml_node& n) const { return src_ ? src_->namespaces.svgName(n) : string_view(); }
    bool isContainerElement(const pugi::xml_node& n) const {
        const string_view l = localName(n);
        return l == "g" || l == "a" || l == "switch" || l == "svg";
    }

    // Output.
    void indent(int depth);
    void attr(string_view name, string_view value);
    void attrFloat(string_view name, float value);
    void attrLength(string_view name, float value, const Frame& frame);
    void verbatim(const pugi::xml_node& node);
    void keptAttributes(const pugi::xml_node& node, unsigned aspects);
    // Between these two, style properties that a style sheet of the file
    // sets are gathered into one style="" attribute (with the element's own
    // declarations as read), so that what the host writes is what renders.
    void beginStyle() {
        collectStyle_ = src_ && !src_->sheetProperties.empty();
        pendingStyle_.clear();
    }
    void endStyle() {
        if (!collectStyle_) return;
        collectStyle_ = false;
        if (!pendingStyle_.empty()) attr("style", pendingStyle_);
    }
    void reserveIds();
    std::string newId(const char* prefix);
    std::string elementName(string_view local) const { return prefix_ + std::string(local); }

    // The host's form.
    // fill or stroke: the paint, its own opacity (written also where it is 1
    // when must), overprint.
    void writePaint(const char* prefix, bool painted, const Color& color, uint8_t overprint, bool must);
    void writeStyle(const PathStyle& style, const Frame& frame, bool explicitAll, unsigned parts = kStyle);
    // Whether a style sheet of the file sets this property on some element.
    bool sheetSets(string_view property) const { return src_ && src_->sheetProperties.count(property); }
    void writeEntries(const Dictionary& dictionary, int depth, bool pretty);
    void writeCartoMetadata(const Art& art, int depth, bool pretty);
    void writeArtMetadata(const Art& art, int depth, bool pretty);
    bool hasMetadata(const Art& art) const;
    void writeSelected(const Art& art, bool inherited);
    bool cloneSelection(const Art& art, std::string& members) const;
    void writeMadeClass(const Art& art);
    // A duplicate of an element as read (or a piece made of one): that
    // element's record when the art is written over a copy of it, else null.
    const SourceRecord* copySource(const Art& art) const;
    void noteCopy(const Art& art);
    Context copyContent(const Art& art, const SourceRecord& r, const Context& ctx, bool& keepTransform);
    void writeCopy(const Art& art, const SourceRecord& r, const Context& ctx);
    void writeGroupCopy(const Art& art, const SourceRecord& r, const Context& ctx);
    unsigned undeclaredStyle(const pugi::xml_node& node) const;
    bool copyNamed(const Art& art, const pugi::xml_node& source) const;
    std::string artId(const Art& art, const char* prefix);
    void writeFlags(const Art& art);
    void writeEndHandles(const Art& art, const Frame& frame);
    void writeGroupKind(const Art& art, const Frame& frame, bool explicitStyle);
    void writeArt(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects);
    void writeText(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects);
    void writeLeafContent(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects,
                          bool pretty, const std::string& name);
    void writeNewChildren(const Art& art, const Context& inner);
    enum class Placement { Rectangle, Transform, AsRead };
    Placement imagePlacement(const Art& art, const pugi::xml_node& kept, const Frame& frame, std::string& out);
    std::string placedTransform(const Affine& move, const pugi::xml_node& kept, const Frame& frame) const;
    Affine placement(const Art& art) const;
    Affine usePlacement(const Art& art) const;
    bool followsMove(const Art& art, const Fingerprint& now) const;
    bool geometryChanged(const Art& art, const Fingerprint& now, const Fingerprint& read) const;
    std::string placed_;  // the transform of an element placed anew (kPlaced)
    void collectMembers(const Art& art, std::vector<const Art*>& members) const;
    void writeNewLayer(const Layer& layer, bool markCurrent);
    // What the content of a layer written anew sees: top-level art of the
    // file in it sees what it saw beside the layers, where the file's style
    // sheets give it the same there.
    Context newLayerContent() const {
        Context c{{}, 0, src_ ? src_->rootPlain : true, false, 2};
        c.asRoot = src_ && src_->sheetKeepsWrappedArt;
        return c;
    }

    // Over the file as read.
    const SourceRecord* record(const Art& art) const { return src_ ? src_->record(art) : nullptr; }
    bool sameContext(const SourceRecord& r, const Context& ctx) const;
    void plan(const Art& art, const Context& ctx);
    bool targetUnchanged(const pugi::xml_node& target, int depth);
    void demote(const Art* art);
    void writeItem(const Art& art, const Context& ctx);
    void writeKept(const Art& art, const SourceRecord& r, const Context& ctx);
    void writeUseAsGroup(const Art& art, const SourceRecord& r, const Context& ctx);
    uint32_t useGroupFrame(const Art& art, const SourceRecord& r, const Context& ctx);
    bool ownFrame(const SourceRecord& r, const Context& ctx, uint32_t& frame);
    void writeMerged(const pugi::xml_node& node, const std::vector<const Art*>& items, const Context& inner,
                     const Art* metadataOf);
    void writeMetadataChild(const pugi::xml_node& metadata, const Art* art, const Context& inner, bool& placed);
    bool documentHasMetadata() const;
    void writeDocumentEntries(int depth);
    void writeWhole();
    void writeSourced();
    void writeSourcedRoot(const pugi::xml_node& root, const std::vector<uint8_t>& loose);
    void writeLayerElement(const Layer& layer, const SourceRecord& r, bool markCurrent);

    const Document& doc_;
    const SvgSource* src_ = nullptr;
    std::string prefix_;
    std::vector<Frame> frames_;
    std::string out_;
    // Ids taken besides those of the file (which stay taken): the ids of
    // art kept in a document without a file, and those given out.
    std::unordered_set<string_view> usedIds_;
    std::deque<std::string> newIds_;  // the texts of ids given out (stable addresses)
    std::unordered_set<const Art*> keepsId_;
    std::unordered_map<std::string, uint64_t> nextId_;  // per prefix, so that ids are stable across saves
    // Planning, by source index.
    std::vector<State> state_;
    // Whether the element draws what it drew when read, but for its
    // selection and for moves that its clones followed (by source index).
    std::vector<uint8_t> shows_;
    // The fingerprints of art that differs from its element as read: an
    // index into changed_ by source index, 0 where the art is as read (most
    // art of a save).
    std::vector<uint32_t> changedAt_;
    std::vector<Fingerprint> changed_{1};
    const Fingerprint& now(uint32_t i) const { return changedAt_[i] ? changed_[changedAt_[i]] : src_->records[i].read; }
    void setNow(uint32_t i, const Fingerprint& f);
    std::vector<const Art*> artOf_;
    std::vector<const Art*> uses_;
    std::unordered_map<uint32_t, std::pair<std::string, uint32_t>> useGroups_;  // transform and frame by source index
    // Element -> source index, made when first asked (a save of art that
    // stays in its place and order never needs it).
    NodeIndex recordOf_;
    const NodeIndex& recordOf();
    std::unordered_map<const void*, bool> targetMemo_;
    bool patchCurrent_ = false;
    bool suppressIndent_ = false;  // the next indent() is left out once
    // Copies: the first made of each source element (by source index), the
    // copies that take the id of their source (which the run disposed of),
    // and the frames of copied groups' content.
    std::unordered_map<uint32_t, const Art*> firstCopy_;
    std::unordered_map<const Art*, string_view> heirIds_;
    std::unordered_map<const Art*, std::pair<uint32_t, bool>> copyFrames_;
    bool stripIds_ = false;  // verbatim() leaves ids and xml:ids out (children of a copy beside its source)
    bool collectStyle_ = false;
    std::string pendingStyle_;
    int sinkFd_ = -1;
    bool streamed_ = false;
    size_t flushed_ = 0;  // bytes handed to the file
    std::string lateDeclarations_;
    size_t lateDeclarationsAt_ = 0;
    int streamError_ = 0;
    void stream();
    bool usesInkscape_ = false, usesSodipodi_ = false, usesCarto_ = false;
    // The prefixes the host's names are written with ("carto:"): the usual
    // ones unless the file binds them to other namespaces.
    std::string carto_ = "carto:", inkscape_ = "inkscape:", sodipodi_ = "sodipodi:";
    bool isCartoMetadata(const pugi::xml_node& n) const { return svg::isCartoMetadata(src_->namespaces, n); }
    void cartoTag(string_view local, bool end) {
        out_ += end ? "</" : "<";
        out_ += carto_;
        out_ += local;
        out_ += '>';
    }
};

Writer::Writer(const Document& doc) : doc_(doc), src_(dynamic_cast<const SvgSource*>(doc.source.get())) {
    if (src_ && !src_->xml.document_element()) src_ = nullptr;
    if (src_) {
        prefix_ = src_->prefix;
        carto_ = src_->namespaces.writePrefix(Namespace::Carto) + ':';
        inkscape_ = src_->namespaces.writePrefix(Namespace::Inkscape) + ':';
        sodipodi_ = src_->namespaces.writePrefix(Namespace::Sodipodi) + ':';
        for (const Matrix& m : src_->frames) frames_.emplace_back(m);
    } else {
        frames_.push_back(Frame::flipped(flipBase(doc.pageSize.y)));
    }
}

void Writer::reserveIds() {
    if (src_) {
        // Every id of the file stays taken, also those of elements no art
        // came from (newId asks the file's table).
        return;
    }
    // Ids read from a file stay when they are valid and unique; the first one wins.
    doc_.walkWithContent([&](Art* a) {
        if (validId(a->svgId) && usedIds_.insert(a->svgId).second) keepsId_.insert(a);
    });
}

std::string Writer::newId(const char* prefix) {
    uint64_t& next = nextId_[prefix];
    for (;;) {
        std::string id = prefix + std::to_string(++next);
        if ((src_ && (src_->ids.contains(id) || src_->sheetIds.count(id))) || usedIds_.count(id)) continue;
        usedIds_.insert(newIds_.emplace_back(std::move(id)));
        return newIds_.back();
    }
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

// The 8-bit value that an RGB channel written as two hex digits reads back as.
bool hexExact(float v) {
    if (!(v >= 0 && v <= 1)) return false;
    long n = std::lround(static_cast<double>(v) * 255.0);
    return static_cast<float>(static_cast<double>(n) / 255.0) == v;
}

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
        if (!held->url.empty() && src_) attr(p, held->url);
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
void Writer::writeStyle(const PathStyle& st, const Frame& frame, bool explicitAll, unsigned parts) {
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

void Writer::writeArtMetadata(const Art& art, int depth, bool pretty) {
    if (!hasMetadata(art)) return;
    if (pretty) indent(depth);
    out_ += '<';
    out_ += elementName("metadata");
    out_ += '>';
    writeCartoMetadata(art, depth + 1, pretty);
    if (pretty) indent(depth);
    out_ += "</";
    out_ += elementName("metadata");
    out_ += '>';
}

// The class of the element a duplicate was made from, so that the file's
// style sheets select it as they select its source.
void Writer::writeMadeClass(const Art& art) {
    if (!src_ || !art.classSource || art.classSource >= src_->records.size()) return;
    const pugi::xml_node& from = src_->records[art.classSource].node;
    if (string_view list = from ? from.attribute("class").value() : ""; !trim(list).empty()) attr("class", list);
}

// The id of art written anew: its source's where it takes its source's
// place, the one it was read with where that stays, else a new one.
std::string Writer::artId(const Art& art, const char* prefix) {
    if (auto it = heirIds_.find(&art); it != heirIds_.end()) return std::string(it->second);
    return keepsId_.count(&art) ? art.svgId : newId(prefix);
}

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

// Whether a copy of an element without data-name reads back with the art's
// name all the same (from its label, or from the source's id that it keeps).
bool Writer::copyNamed(const Art& art, const pugi::xml_node& source) const {
    if (source.attribute("data-name")) return false;
    const pugi::xml_attribute label = source.attribute("inkscape:label");
    if (label) return art.name == label.value();
    const auto heir = heirIds_.find(&art);
    return heir != heirIds_.end() && art.name == heir->second;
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
    if (copyNamed(art, r.node)) aspects &= ~kName;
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
    const Context inner = copyContent(art, r, ctx, keepTransform);
    unsigned aspects = kOpacity | kSelection | kFlags | kName | kMeta | kId | (keepTransform ? 0 : kTransform) |
                       (heirIds_.count(&art) ? 0 : kXmlId);
    const std::string name = elementName("g");
    out_ += '<';
    out_ += name;
    beginStyle();
    keptAttributes(r.node, aspects);
    attr("id", artId(art, "g"));
    if (!copyNamed(art, r.node)) attr("data-name", xmlSafeUtf8(art.name));
    writeSelected(art, ctx.selected);
    writeFlags(art);
    if (art.opacity != 1.0f || sheetSets("opacity")) attrFloat("opacity", art.opacity);
    endStyle();
    out_ += '>';
    writeArtMetadata(art, ctx.depth + 1, true);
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
                              bool pretty, const std::string& name) {
    const size_t open = out_.size();
    out_ += '>';
    bool placed = false;
    bool textAnew = art.type == kTextFrameArt && (aspects & kGeometry);
    if (kept) {
        bool hostMetaInFile = false;
        for (const pugi::xml_node& c : kept.children())
            if (localName(c) == "metadata")
                for (const pugi::xml_node& m : c.children()) hostMetaInFile |= isCartoMetadata(m);
        if ((aspects & kMeta) && !hostMetaInFile && hasMetadata(art)) {
            writeArtMetadata(art, ctx.depth + 1, pretty);
            placed = true;
        }
        for (const pugi::xml_node& c : kept.children()) {
            if ((aspects & kMeta) && localName(c) == "metadata") {
                writeMetadataChild(c, &art, ctx.inside({}, ctx.frame, ctx.plain, false), placed);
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
        writeArtMetadata(art, ctx.depth + 1, pretty);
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
            for (;;) {
                size_t cut = rest.find('\r');
                out_ += '<';
                out_ += elementName("tspan");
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
                    out_ += elementName("tspan");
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
    if (pretty && !kept) indent(ctx.depth);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Writer::writeText(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects) {
    const TextData td = art.text ? *art.text : TextData{};
    const Frame& frame = frames_[ctx.frame];
    const bool geometry = aspects & kGeometry, style = aspects & kStyle;
    if (!kept) indent(ctx.depth);
    const std::string name = kept && !geometry ? std::string(kept.name()) : elementName("text");
    out_ += '<';
    out_ += name;
    beginStyle();
    if (kept) keptAttributes(kept, aspects | (geometry ? kText : 0));
    if (!kept || (aspects & kId)) attr("id", artId(art, "text"));
    if (!kept) writeMadeClass(art);
    if (aspects & kPlaced) attr("transform", placed_);
    if (aspects & kName) attr("data-name", xmlSafeUtf8(art.name));
    if (aspects & kSelection) writeSelected(art, ctx.selected);
    if (aspects & kFlags) writeFlags(art);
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
    writeLeafContent(art, ctx, kept, aspects, false, name);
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
        out_ += '<';
        out_ += elementName("g");
        beginStyle();
        attr("id", artId(art, "g"));
        writeMadeClass(art);
        attr("data-name", xmlSafeUtf8(art.name));
        writeSelected(art, ctx.selected);
        writeFlags(art);
        if (art.opacity != 1.0f || sheetSets("opacity")) attrFloat("opacity", art.opacity);
        if (art.type != kGroupArt) writeGroupKind(art, frame, !ctx.plain);
        endStyle();
        out_ += '>';
        writeArtMetadata(art, ctx.depth + 1, true);
        writeNewChildren(art, ctx.inside({}, ctx.frame, ctx.plain, art.attrs & kArtSelected));
        indent(ctx.depth);
        out_ += "</";
        out_ += elementName("g");
        out_ += '>';
        return;
    }
    const bool image = kept && localName(kept) == "image";
    const std::string name = kept && (!geometry || image) ? std::string(kept.name()) : elementName("path");
    out_ += '<';
    out_ += name;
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
    if (!kept || (aspects & kId)) attr("id", artId(art, art.type == kCompoundPathArt ? "compound" : "path"));
    if (!kept) writeMadeClass(art);
    if (aspects & kPlaced) attr("transform", placed_);
    if (aspects & kName) attr("data-name", xmlSafeUtf8(art.name));
    if (aspects & kSelection) writeSelected(art, ctx.selected);
    if (aspects & kFlags) writeFlags(art);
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
                appendPathData(out_, members[i]->segments, members[i]->closed, frame);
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
            appendPathData(out_, art.segments, art.closed, frame);
            out_ += '"';
        }
    }
    endStyle();
    writeLeafContent(art, ctx, kept, aspects, true, name);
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

void Writer::writeNewChildren(const Art& art, const Context& inner) {
    for (auto it = art.children.rbegin(); it != art.children.rend(); ++it) writeItem(**it, inner);
}

void Writer::writeNewLayer(const Layer& layer, bool markCurrent) {
    indent(1);
    out_ += '<';
    out_ += elementName("g");
    attr(inkscape_ + "groupmode", "layer");
    attr(inkscape_ + "label", xmlSafeUtf8(layer.title));
    attr("id", newId("layer"));
    attr("style", layer.visible ? "display:inline" : "display:none");
    if (!layer.editable) attr(sodipodi_ + "insensitive", "true");
    if (markCurrent) attr("data-current", "true");
    const Art& root = *layer.root;
    if (root.opacity != 1.0f) attrFloat("opacity", root.opacity);
    out_ += '>';
    const Context inner = newLayerContent();
    for (auto c = root.children.rbegin(); c != root.children.rend(); ++c) writeItem(**c, inner);
    indent(1);
    out_ += "</";
    out_ += elementName("g");
    out_ += '>';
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
        Context inner = same ? ctx.inside(r->node, r->frame, r->plain, selected)
                             : ctx.inside({}, ctx.frame, ctx.plain && r->plain, selected);
        for (const auto& c : art.children) {
            plan(*c, inner);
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

// What is written before an item is final (only the root's start tag and
// an element's own start tag are patched later).
void Writer::stream() {
    constexpr size_t kChunk = size_t{1} << 20;
    if (sinkFd_ < 0 || out_.size() < kChunk) return;
    for (size_t done = 0; done < out_.size();) {
        const ssize_t n = ::write(sinkFd_, out_.data() + done, out_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            streamError_ = errno;
            sinkFd_ = -1;  // the rest stays in memory; the caller gives the file up
            return;
        }
        done += static_cast<size_t>(n);
    }
    flushed_ += out_.size();
    out_.clear();
    streamed_ = true;
}

void Writer::writeItem(const Art& art, const Context& ctx) {
    stream();
    const SourceRecord* r = record(art);
    if (!r || !r->node) {
        if (const SourceRecord* from = r ? nullptr : copySource(art)) {
            writeCopy(art, *from, ctx);
            return;
        }
        writeArt(art, ctx, {}, kAllAspects);
        return;
    }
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
    if (aspects & kName) attr("data-name", xmlSafeUtf8(art.name));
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
    Context inner = same ? ctx.inside(r.node, content, r.plain, selected)
                         : ctx.inside({}, ctx.frame, ctx.plain && r.plain, selected);
    std::vector<const Art*> items;
    for (auto it = art.children.rbegin(); it != art.children.rend(); ++it) items.push_back(it->get());
    writeMerged(r.node, items, inner, (aspects & kMeta) ? &art : nullptr);
    out_ += "</";
    out_ += r.node.name();
    out_ += '>';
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
    const std::string name = elementName("g");
    out_ += '<';
    out_ += name;
    keptAttributes(r.node, kUse | kOpacity | kSelection | kFlags | kName | kMeta);
    if (!transform.empty()) attr("transform", transform);
    // A symbol instance stays one when read again.
    if (art.hidesContent() && !r.node.attribute("data-art-type")) attr("data-art-type", std::to_string(kSymbolArt));
    attr("data-name", xmlSafeUtf8(art.name));
    writeSelected(art, ctx.selected);
    writeFlags(art);
    if (art.opacity != 1.0f) attrFloat("opacity", art.opacity);
    out_ += '>';
    Context inner = ctx.inside({}, frame, ctx.plain && r.plain, art.attrs & kArtSelected);
    bool placed = false;
    bool hostMetaInFile = false;
    for (const pugi::xml_node& c : r.node.children())
        if (localName(c) == "metadata")
            for (const pugi::xml_node& m : c.children()) hostMetaInFile |= isCartoMetadata(m);
    if (!hostMetaInFile && hasMetadata(art)) {
        writeArtMetadata(art, inner.depth, true);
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
    if (!other && (placed || !hasHost)) return;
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

// An element's children as read, merged with the members of the art made
// from it (bottom first): members keep the places of their elements, new
// and moved members go before the next member as read, elements no art came
// from stay where they were; the <metadata> carries the art's entries.
void Writer::writeMerged(const pugi::xml_node& node, const std::vector<const Art*>& items, const Context& inner,
                         const Art* metadataOf) {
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
        bool hostMetaInFile = false;
        for (const pugi::xml_node& c : node.children())
            if (localName(c) == "metadata")
                for (const pugi::xml_node& m : c.children()) hostMetaInFile |= isCartoMetadata(m);
        if (!hostMetaInFile && hasMetadata(*metadataOf)) {
            writeArtMetadata(*metadataOf, inner.depth, true);
            placed = true;
        }
    }
    size_t next = 0;
    for (const pugi::xml_node& c : node.children()) {
        if (isElement(c)) {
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
            if (metadataOf && localName(c) == "metadata") {
                writeMetadataChild(c, metadataOf, inner, placed);
                continue;
            }
        }
        verbatim(c);
    }
    if (next < items.size()) {
        for (; next < items.size(); ++next) writeItem(*items[next], inner);
        indent(inner.depth - 1);
    }
}

bool Writer::documentHasMetadata() const {
    return !doc_.dictionary->entries.empty() || !sameSwatches(doc_.swatches, Document::defaultSwatches());
}

// The document's dictionary and, when they differ from a new document's, its swatches.
void Writer::writeDocumentEntries(int depth) {
    usesCarto_ = true;
    if (!doc_.dictionary->entries.empty()) {
        indent(depth);
        cartoTag("dictionary", false);
        writeEntries(*doc_.dictionary, depth + 1, true);
        indent(depth);
        cartoTag("dictionary", true);
    }
    if (sameSwatches(doc_.swatches, Document::defaultSwatches())) return;
    for (const Swatch& s : doc_.swatches) {
        indent(depth);
        out_ += '<';
        out_ += carto_;
        out_ += "swatch";
        attr("name", xmlSafeUtf8(s.name));
        writePaint("color", true, s.color, 0, false);
        out_ += "/>";
    }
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
    std::vector<const Art*> items;
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) items.push_back(it->get());
    writeMerged(r.node, items, inner, nullptr);
    out_ += "</";
    out_ += r.node.name();
    out_ += '>';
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
    const Context top{root, 0, src_->rootPlain, false, 1};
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
        if (validId(id) && src_->ids.find(id) == node) heirIds_.emplace(copy, id);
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
    const Context top{root, 0, src_->rootPlain, false, 1};
    auto writeTop = [&](const Item& item) {
        if (item.art) {
            writeItem(*item.art, top);
            return;
        }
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
    if (metadataChanged && documentHasMetadata()) {
        bool hostMetaInFile = false;
        for (const pugi::xml_node& c : root.children())
            if (localName(c) == "metadata")
                for (const pugi::xml_node& m : c.children()) hostMetaInFile |= isCartoMetadata(m);
        if (!hostMetaInFile) {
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
            if (metadataChanged && localName(c) == "metadata") {
                writeMetadataChild(c, nullptr, top, placed);
                continue;
            }
        }
        verbatim(c);
    }
    if (next < items.size()) {
        for (; next < items.size(); ++next) writeTop(items[next]);
        out_ += '\n';
    }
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

std::string Writer::write() {
    reserveIds();
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Room enough not to regrow: the pages that are not written are never
    // touched and cost nothing.
    if (sinkFd_ >= 0) {
        out_.reserve(size_t{2} << 20);
        if (src_) writeSourced();
        else writeWhole();
    } else if (src_) {
        reserveLarge(out_, src_->text.size() + src_->text.size() / 4 + 4096);
        writeSourced();
    } else {
        // Path data takes some 20 to 60 bytes a point.
        size_t points = 0, arts = 0;
        doc_.walkWithContent([&](Art* a) {
            points += a->segments.size();
            ++arts;
        });
        reserveLarge(out_, 4096 + points * 80 + arts * 512);
        writeWhole();
    }
    return std::move(out_);
}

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

// The mode a new file gets: 0666 less the process's umask (read without changing it).
mode_t newFileMode() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned m;
            if (std::sscanf(line, "Umask: %o", &m) == 1) {
                mask = static_cast<mode_t>(m);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

bool preadAll(int fd, char* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n, size -= static_cast<size_t>(n), at += n;
    }
    return true;
}

bool pwriteAll(int fd, const char* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n, size -= static_cast<size_t>(n), at += n;
    }
    return true;
}

// Puts text into the file at an offset, moving what follows along (from
// the end, a piece at a time): what writing the file again with the text
// in place would give, without holding it whole.
bool insertIntoFile(int fd, size_t at, const std::string& text) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    const size_t size = static_cast<size_t>(st.st_size);
    if (at > size) {
        errno = EINVAL;
        return false;
    }
    std::vector<char> piece(std::min<size_t>(size - at + 1, size_t{1} << 20));
    for (size_t end = size; end > at;) {
        const size_t n = std::min(piece.size(), end - at);
        const size_t start = end - n;
        if (!preadAll(fd, piece.data(), n, static_cast<off_t>(start)) ||
            !pwriteAll(fd, piece.data(), n, static_cast<off_t>(start + text.size())))
            return false;
        end = start;
    }
    return pwriteAll(fd, text.data(), text.size(), static_cast<off_t>(at));
}

}  // namespace

std::string writeSvgString(const Document& document) {
    const std::unique_ptr<Document> shown = documentAsShown(document);
    return Writer(shown ? *shown : document).write();
}

bool writeSvgFile(const Document& document, const std::string& requested, std::string& error,
                  const SvgReadLimits& limits) {
    // Through a symbolic link, the file it names is written, beside itself;
    // the link stays.
    std::string path;
    if (!saveTargetOf(requested, path, error)) return false;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        error = path + ": not a file name";
        return false;
    }
    // A document nobody changed is its file as it was: nothing is written
    // over that file, and elsewhere its bytes go.
    const std::unique_ptr<Document> shown = documentAsShown(document);
    const Document& written = shown ? *shown : document;
    std::string data, late;
    SourceCopy source;
    AsRead asRead = fileAsRead(written, path, source);
    if (asRead == AsRead::SameFile) return true;
    // A device or FIFO is written to as it is, from a file in the temporary folder.
    const bool stream = isStreamTarget(path);
    std::string tmp = stream ? streamTemporaryPattern(path)
                             : (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        error = path + ": cannot create a file in " + (stream ? tmp.substr(0, tmp.rfind('/')) : dir) + ": " +
                std::strerror(errno);
        return false;
    }
    const PendingTemporaryFile pending(tmp);
    auto abandon = [&](const std::string& what) {
        int saved = errno;
        close(fd);
        unlink(tmp.c_str());
        error = path + ": " + what + ": " + std::strerror(saved);
        return false;
    };
    if (asRead == AsRead::Bytes) {
        switch (source.copyTo(fd)) {
            case SourceCopy::Result::Copied: break;
            case SourceCopy::Result::WriteFailed: return abandon("cannot write");
            case SourceCopy::Result::Differs:
                // Changed on disk since it was read: the document is written as usual.
                if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return abandon("cannot write");
                asRead = AsRead::No;
                break;
        }
    }
    size_t lateAt = 0;
    if (asRead == AsRead::No) try {
        Writer writer(written);
        writer.streamTo(fd);
        data = writer.write();
        if (writer.streamError()) {
            errno = writer.streamError();
            return abandon("cannot write");
        }
        late = writer.lateDeclarations();
        lateAt = writer.lateDeclarationsAt();
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return abandon("cannot write");
    }
    for (size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (!late.empty() && !insertIntoFile(fd, lateAt, late)) return abandon("cannot write");
    // Nothing is saved that the host would refuse to open (the file as read opened).
    std::string unreadable;
    if (asRead == AsRead::No && !readsAgain(written, fd, tmp, limits, unreadable)) {
        close(fd);
        unlink(tmp.c_str());
        error = path + ": " + unreadable;
        return false;
    }
    if (stream) {
        // The checked file's bytes go to the device or FIFO.
        bool copied = close(fd) == 0;
        if (!copied) error = path + ": cannot write: " + std::strerror(errno);
        else copied = copyToStreamTarget(tmp, path, error);
        unlink(tmp.c_str());
        return copied;
    }
    struct stat st {};
    mode_t mode = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();
    if (fchmod(fd, mode) != 0) return abandon("cannot set permissions");
    if (fsync(fd) != 0) return abandon("cannot write");
    if (close(fd) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        error = path + ": cannot write: " + std::strerror(saved);
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        error = path + ": cannot replace the file: " + std::strerror(saved);
        return false;
    }
    return true;
}

}  // namespace host::svg
