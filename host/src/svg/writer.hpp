// The SVG writer's shared state: what each file of the writer needs to know
// of the others. Not part of the host's interface.
//
// The writer is one class, its work in rooms of its own:
//   write_plan.cpp      the decision: for art with an element as read, whether
//                       the element is written as read, kept with the aspects
//                       that changed written anew, or written anew (state_);
//                       which attributes and declarations the host owns
//   write_document.cpp  the file's tree: the root, layers, the members of
//                       kept elements merged with the file's own children,
//                       each item written as the plan decided
//   write_elements.cpp  the element writers: attributes, paint and style,
//                       paths, text, pictures, ids
//   write_copies.cpp    copies and clones with their frames: a duplicate
//                       written over a copy of its source's element, where
//                       it is placed and in which coordinates, a <use> kept
//                       or written as a group
//   write_metadata.cpp  the host's <metadata>: dictionaries, live effects,
//                       swatches
//   write_numbers.cpp   the texts that points of paths written anew were
//                       read with, where a module did not change them
//   write.cpp           the file itself: streaming, the atomic replace,
//                       links, the copy of a file nobody changed
#pragma once

#include <host/model/document.hpp>

#include "internal.hpp"
#include "source.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace host::inline svg::writing {

using std::string_view;

inline bool startsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
inline bool isElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

// An id that XML accepts as a name and that needs no escaping.
bool validId(string_view id);
// "a,b,c": each the shortest text that reads back as the same float.
std::string floatList(std::initializer_list<float> values);

// ---- what the host owns of an element (write_plan.cpp) --------------------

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
constexpr unsigned kShown = 8388608;  // a copy's visibility and display, where the sheets could hide it elsewhere
constexpr unsigned kAllAspects = kGeometry | kStyle | kSelection | kFlags | kName | kMeta;

// The style parts that differ between two states.
unsigned changedStyle(const StyleHash& now, const StyleHash& read);
// The style part that a style property or the host's colour attribute
// belongs to (kStyle... bits), 0 for anything else.
unsigned stylePartOf(string_view n);
// Whether an attribute (its canonical name) says one of the aspects.
bool ownedAttribute(string_view n, unsigned aspects);
// style="" without the declarations of the given aspects.
std::string filteredStyle(string_view style, unsigned aspects);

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

// ---- the host's metadata (write_metadata.cpp) --------------------------------

// The host's elements in a <metadata>, under whatever prefix the file binds
// to the host's namespace.
bool isCartoMetadata(const Namespaces& ns, const pugi::xml_node& n);
bool sameSwatches(const std::vector<Swatch>& a, const std::vector<Swatch>& b);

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
    // What names SVG's elements where content goes: the root's prefix, or
    // (where an element binds that prefix to another namespace) no prefix
    // under a default namespace declared SVG's; else neither.
    struct SvgScope {
        bool rootPrefix = true;
        bool unprefixed = false;
        string_view declared;  // a prefix the file binds nowhere, declared SVG's by the host
    };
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
        SvgScope svg{};
        Context inside(const pugi::xml_node& n, uint32_t f, bool p, bool s) const {
            Context c{n, f, p, s, depth + 1};
            c.svg = svg;
            return c;
        }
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

    // ---- the decision (write_plan.cpp) ----
    const SourceRecord* record(const Art& art) const { return src_ ? src_->record(art) : nullptr; }
    bool sameContext(const SourceRecord& r, const Context& ctx) const;
    void plan(const Art& art, const Context& ctx);
    bool targetUnchanged(const pugi::xml_node& target, int depth);
    void demote(const Art* art);
    bool followsMove(const Art& art, const Fingerprint& now) const;
    bool geometryChanged(const Art& art, const Fingerprint& now, const Fingerprint& read) const;
    const Fingerprint& now(uint32_t i) const { return changedAt_[i] ? changed_[changedAt_[i]] : src_->records[i].read; }
    void setNow(uint32_t i, const Fingerprint& f);
    const NodeIndex& recordOf();
    void writeSourced();

    // ---- the file's tree (write_document.cpp) ----
    void writeItem(const Art& art, const Context& ctx);
    void writeKept(const Art& art, const SourceRecord& r, const Context& ctx);
    void writeMerged(const pugi::xml_node& node, const std::vector<const Art*>& items, const Context& inner,
                     const Art* metadataOf, const pugi::xml_node& drawn = {});
    // A <switch> draws one child only: art that stands in it and is not one
    // of its children as read (pieces of the drawn child, copies beside it)
    // is written with the drawn child in a group that carries the drawn
    // child's conditions, where that child stands. The drawn child when
    // such art stands in the switch made from node, else empty.
    pugi::xml_node bundledChild(const pugi::xml_node& node, const Art& art);
    // Whether a member of that switch goes into the group.
    bool bundled(const Art& member, const pugi::xml_node& node, const pugi::xml_node& drawn) const;
    Context bundleContent(const Context& inner) const { return inner.inside({}, inner.frame, inner.plain, inner.selected); }
    void writeBundle(const pugi::xml_node& drawn, const std::vector<const Art*>& members, const Context& inner);
    void writeNewChildren(const Art& art, const Context& inner);
    void writeNewLayer(const Layer& layer, bool markCurrent);
    void writeLayerElement(const Layer& layer, const SourceRecord& r, bool markCurrent);
    void writeSourcedRoot(const pugi::xml_node& root, const std::vector<uint8_t>& loose);
    void writeWhole();
    // What the content of a layer written anew sees: top-level art of the
    // file in it sees what it saw beside the layers, where the file's style
    // sheets give it the same there.
    Context newLayerContent() const {
        Context c{{}, 0, src_ ? src_->rootPlain : true, false, 2};
        c.asRoot = src_ && src_->sheetKeepsWrappedArt;
        c.svg = rootScope_;
        return c;
    }
    // The content of an element of the file written where a context is:
    // the context's scope with the element's own declarations.
    Context keptContent(const Context& ctx, const pugi::xml_node& n, uint32_t f, bool p, bool s) const {
        Context c = ctx.inside(n, f, p, s);
        c.svg = scopeOf(n, ctx.svg, ctx.node);
        return c;
    }

    // ---- the element writers (write_elements.cpp) ----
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
    // An id the file does not use and that no test of the file's sheets
    // meets; empty where none can be found (the sheets test every id).
    std::string newId(const char* prefix);
    // The id of art written anew, over a copy of source where it has one
    // (see write_elements.cpp); empty for none.
    std::string artId(const Art& art, const char* prefix, const pugi::xml_node& source);
    // data-name where the element reads back with another name without it
    // (from the label it keeps, else from its id; idText null for none).
    void writeName(const Art& art, const pugi::xml_node& kept, const std::string* idText);
    // The id: a new one (artId) where anew, else the one kept has; text
    // holds it, null for none.
    const std::string* writeId(const Art& art, const pugi::xml_node& kept, bool anew, const char* prefix,
                               std::string& text);
    // What names SVG's elements inside an element of the file, written
    // where outer holds, into where (the element as read it goes into).
    SvgScope scopeOf(const pugi::xml_node& element, SvgScope outer, const pugi::xml_node& where) const;
    // Opens a new SVG element ("<" and its name) where scope holds, with the
    // declarations of kept (the element as read whose attributes it
    // carries): named with the root's prefix where that names SVG's
    // elements there, else without a prefix where that does, else with the
    // root's prefix declared on the element itself. Returns the name for
    // the end tag; content is what names SVG's elements in its content.
    std::string openElement(string_view local, SvgScope scope, const pugi::xml_node& kept, SvgScope& content,
                            const pugi::xml_node& where = {});
    // The name of a new element among the root's children.
    std::string elementName(string_view local) const { return prefix_ + std::string(local); }
    // fill or stroke: the paint, its own opacity (written also where it is 1
    // when must), overprint.
    void writePaint(const char* prefix, bool painted, const Color& color, uint8_t overprint, bool must);
    void writeStyle(const PathStyle& style, const Frame& frame, bool explicitAll, unsigned parts = kStyle);
    // Whether a style sheet of the file sets this property on some element.
    bool sheetSets(string_view property) const { return src_ && src_->sheetProperties.count(property); }
    void writeSelected(const Art& art, bool inherited);
    void writeMadeClass(const Art& art);
    void writeFlags(const Art& art);
    void writeShown(const Art& art);
    void writeEndHandles(const Art& art, const Frame& frame);
    void writeGroupKind(const Art& art, const Frame& frame, bool explicitStyle);
    void writeArt(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects);
    void writeText(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects);
    void writeLeafContent(const Art& art, const Context& ctx, const pugi::xml_node& kept, unsigned aspects,
                          bool pretty, const std::string& name, SvgScope content);
    void collectMembers(const Art& art, std::vector<const Art*>& members) const;
    // The moveto that ended the data of the path art was read from or made
    // of (SvgSource::endMoves), where art is written with it.
    bool endMove(const Art& art, FloatPoint& at);
    enum class Placement { Rectangle, Transform, AsRead };
    Placement imagePlacement(const Art& art, const pugi::xml_node& kept, const Frame& frame, std::string& out);

    // ---- copies and clones with their frames (write_copies.cpp) ----
    // A duplicate of an element as read (or a piece made of one): that
    // element's record when the art is written over a copy of it, else null.
    const SourceRecord* copySource(const Art& art) const;
    void noteCopy(const Art& art);
    bool inClone(const Art& art) const;
    Context copyContent(const Art& art, const SourceRecord& r, const Context& ctx, bool& keepTransform);
    void writeCopy(const Art& art, const SourceRecord& r, const Context& ctx);
    void writeCopyAt(const Art& art, const SourceRecord& r, const Context& ctx);
    std::vector<uint32_t> leftElements(const Art& art, const SourceRecord& r);
    std::vector<uint32_t> leftEffects(const Art& art, const SourceRecord& r);
    std::string effectValue(const pugi::xml_node& node, string_view property) const;
    static constexpr unsigned kClips = 1, kNonScaling = 2;
    unsigned effectsOf(const pugi::xml_node& node);
    void writeGroupCopy(const Art& art, const SourceRecord& r, const Context& ctx);
    unsigned undeclaredStyle(const pugi::xml_node& node, bool inherits) const;
    unsigned sheetStyle(const pugi::xml_node& node);
    bool samePlace(const SourceRecord& r, const Context& ctx) const;
    bool copyNamed(const Art& art, const pugi::xml_node& source) const;
    bool cloneSelection(const Art& art, std::string& members) const;
    std::string placedTransform(const Affine& move, const pugi::xml_node& kept, const Frame& frame,
                                const Matrix* from = nullptr) const;
    Affine placement(const Art& art) const;
    Affine usePlacement(const Art& art) const;
    bool ownFrame(const SourceRecord& r, const Context& ctx, uint32_t& frame);
    uint32_t useGroupFrame(const Art& art, const SourceRecord& r, const Context& ctx);
    void writeUseAsGroup(const Art& art, const SourceRecord& r, const Context& ctx);
    void layBoxPaint(const Art& art, const SourceRecord& r, const Frame& frame, unsigned& aspects, int depth);
    std::vector<std::pair<uint32_t, float>> leftGroups(const Art& art, const SourceRecord& r);
    void enterRun(const std::vector<std::pair<uint32_t, float>>& groups, int depth);
    void closeRun();
    void closeEffects();

    // ---- the host's metadata (write_metadata.cpp) ----
    void writeEntries(const Dictionary& dictionary, int depth, bool pretty);
    void writeCartoMetadata(const Art& art, int depth, bool pretty);
    void writeArtMetadata(const Art& art, int depth, bool pretty, SvgScope scope);
    bool hasMetadata(const Art& art) const;
    void writeMetadataChild(const pugi::xml_node& metadata, const Art* art, const Context& inner, bool& placed);
    bool documentHasMetadata() const;
    void writeDocumentEntries(int depth, bool pretty = true);
    bool isCartoMetadata(const pugi::xml_node& n) const { return writing::isCartoMetadata(src_->namespaces, n); }
    // Where the file's sheets test places among siblings (or emptiness), the
    // host's records go where no selector counts them: a processing
    // instruction, with no white space of its own, in place of a new
    // <metadata> element.
    bool recordsAsInstruction() const { return src_ && src_->sheetDependsOnPlace; }
    bool isRecordsInstruction(const pugi::xml_node& n) const;
    // Whether the element holds the host's records as read: in a <metadata>
    // child, or in the processing instruction.
    bool holdsRecords(const pugi::xml_node& element) const;
    // The processing instruction as read, written anew with the records of
    // art (of the document, for a null art) unless they were placed already
    // or none are left.
    void writeRecordsChild(const Art* art, bool& placed);
    void writeRecordsInstruction(const Art* art);
    void cartoTag(string_view local, bool end) {
        out_ += end ? "</" : "<";
        out_ += carto_;
        out_ += local;
        out_ += '>';
    }

    // ---- numbers as read (write_numbers.cpp) ----
    void collectReadTexts();
    // Notes the texts of art's points that its element as read gives; the
    // points it does not give go into moved.
    void addReadTexts(const Art& art, uint32_t source, std::vector<FloatPoint>* moved);

    // ---- the output (write.cpp) ----
    void stream();

    // The document and the file it was read from (null for a document made
    // in the host).
    const Document& doc_;
    const SvgSource* src_ = nullptr;
    std::string prefix_;  // the root's prefix, which new elements take
    // Whether some element binds the root's prefix elsewhere (new elements
    // then look at what is in scope where they stand), and the scope of the
    // root's content.
    bool rebound_ = false;
    SvgScope rootScope_;
    std::string unboundPrefix_;  // made when first needed
    // The coordinate systems art is written in: the file's (by the source's
    // frame indexes), then those the writer adds (own transforms, placements).
    std::vector<Frame> frames_;
    std::string out_;

    // Ids taken besides those of the file (which stay taken): the ids of
    // art kept in a document without a file, and those given out.
    std::unordered_set<string_view> usedIds_;
    std::deque<std::string> newIds_;  // the texts of ids given out (stable addresses)
    std::unordered_set<const Art*> keepsId_;
    std::unordered_map<std::string, uint64_t> nextId_;  // per prefix, so that ids are stable across saves
    // Per prefix asked for, which prefix new ids take: that one, or (where
    // the sheets' tests meet its ids) one of a few others.
    std::unordered_map<std::string, size_t> idFamily_;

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
    std::vector<const Art*> artOf_;
    std::vector<const Art*> uses_;
    std::unordered_map<uint32_t, std::pair<std::string, uint32_t>> useGroups_;  // transform and frame by source index
    // Element -> source index, made when first asked (a save of art that
    // stays in its place and order never needs it).
    NodeIndex recordOf_;
    std::unordered_map<const void*, bool> targetMemo_;
    bool patchCurrent_ = false;

    // Copies: the first made of each source element (by source index), the
    // copies that take the place of their source (which the run disposed
    // of) and the ids they take, and the frames of copied groups' content.
    std::unordered_map<uint32_t, const Art*> firstCopy_;
    std::unordered_set<const Art*> heirs_;
    std::unordered_map<const Art*, string_view> heirIds_;
    std::unordered_map<const Art*, std::pair<uint32_t, bool>> copyFrames_;
    // Copied groups that clip, mask or filter what they hold: placed whole
    // by a group around them (the frame it places them in), their members
    // in the group's own coordinates, so that the effect lies on the copy
    // as on its source.
    std::unordered_map<const Art*, uint32_t> placedWhole_;
    // The style parts that the sheets may give an element wherever it
    // stands, by element (sheetStyle).
    std::unordered_map<const void*, unsigned> sheetStyle_;
    std::unordered_map<const void*, unsigned> effects_;  // effectsOf, by element
    std::string placed_;  // the transform of an element placed anew (kPlaced)
    // Paint of a copy's source laid out on the source's box, and the copy of
    // it in user space that the copy is written with ("url(#a)" -> "url(#b)").
    std::vector<std::pair<std::string, std::string>> boxPaint_;
    // The run of copies being written in the innermost container that leave
    // the same groups of an opacity (by source index, outermost first), and
    // the depth of the groups they stand together in.
    struct OpacityRun {
        std::vector<std::pair<uint32_t, float>> groups;
        int depth = 0;
        // Inside those, the groups that carry the effects of the groups the
        // copies leave (by source index), for copies placed by one move
        // from one frame: their element names, and the frame inside.
        std::vector<uint32_t> effects;
        Matrix move;
        uint32_t outerFrame = 0, frame = 0;
        int effectDepth = 0;
        std::vector<std::string> names;
    };
    OpacityRun run_;
    // Copies of paths whose data ended with a moveto, by source index, and
    // how near the nearest of them (or the path itself) ends to where the
    // path ended.
    std::unordered_map<uint32_t, std::vector<const Art*>> endMoveCopies_;
    std::unordered_map<uint32_t, double> endMoveNearest_;
    std::vector<const Art*> copies_;  // every copy of an element as read
    // The texts that the points of paths written anew were read with, by
    // their value in the model, where a module left them where they were
    // (their own, or their source's for a piece of a path), so that a border
    // shared with art written as read stays the same text.
    PointTexts readTexts_;
    std::vector<std::pair<DPoint, PointText>> readPoints_;  // room for addReadTexts
    std::vector<FloatPoint> nowPoints_;

    // Writing elements.
    bool suppressIndent_ = false;  // the next indent() is left out once
    std::vector<std::string> languages_;  // the user's, for <switch>; read at the first one
    bool languagesRead_ = false;
    bool stripIds_ = false;  // verbatim() leaves ids and xml:ids out (children of a copy beside its source)
    // The frame stroke widths and dashes are written in where not the
    // element's own (a copy stroked with a non-scaling stroke: its source's
    // own coordinates, whatever placement it stands under); none: 0.
    uint32_t lengthFrame_ = 0;
    bool collectStyle_ = false;
    std::string pendingStyle_;
    bool usesInkscape_ = false, usesSodipodi_ = false, usesCarto_ = false;
    // The prefixes the host's names are written with ("carto:"): the usual
    // ones unless the file binds them to other namespaces.
    std::string carto_ = "carto:", inkscape_ = "inkscape:", sodipodi_ = "sodipodi:";

    // Streaming into the file.
    int sinkFd_ = -1;
    bool streamed_ = false;
    size_t flushed_ = 0;  // bytes handed to the file
    std::string lateDeclarations_;
    size_t lateDeclarationsAt_ = 0;
    int streamError_ = 0;
};

}  // namespace host::svg::writing
