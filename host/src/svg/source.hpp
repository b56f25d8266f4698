// What the SVG reader keeps of a file so that the writer can give back what
// nobody changed as it was read: the parsed file itself, and for each layer
// and each art made from an element in its own place (not from a <use>'s
// expansion) a record with the element, the coordinate system its content
// sees, and a fingerprint of what the model made of it. Not part of the
// host's interface.
#pragma once

#include <host/model/document.hpp>

#include "css.hpp"
#include "digest.hpp"
#include "internal.hpp"
#include "namespaces.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::inline svg {

// The style of art in parts, each hashed on its own, so that only the
// properties a module set are written anew (paint it did not touch keeps its
// gradient, pattern or class as read).
enum StylePart : unsigned {
    kOpacityPart,  // opacity (fill and stroke opacity folded in)
    kFillPart,     // fill paint, its overprint, the fill rule
    kStrokePart,   // stroke paint and its overprint
    kWidthPart,    // stroke width
    kLinePart,     // dashes, caps, joins, miter limit
    kOtherPart,    // clip flags, font size
    kStyleParts
};
struct StyleHash {
    uint64_t part[kStyleParts] = {};
    bool operator==(const StyleHash&) const = default;
};

// Hashes of the aspects of art that the host writes, each compared on its
// own: what changed is written anew, the rest is kept as read.
struct Fingerprint {
    // type, path, text placement and characters; a <use>: its whole
    // expansion, or for a symbol instance how it moved
    uint64_t geometry = 0;
    StyleHash style;         // paint, stroke, opacity, font size
    uint64_t selection = 0;  // selected bit, the container's, per-anchor and member states
    uint64_t flags = 0;      // locked, hidden; a layer: visible, editable
    uint64_t name = 0;       // name; a layer: title
    uint64_t meta = 0;       // dictionary and live effects
    uint64_t children = 0;   // which source elements the art holds, in order
    bool operator==(const Fingerprint&) const = default;
};

enum class SourceKind : uint8_t {
    Element,     // a group, shape, path or text in its own place
    Use,         // a <use>, expanded in the model
    Image,       // an <image>
    Layer,       // a layer's <g> (the record of its root group)
    LooseLayer,  // a layer made of a run of top-level art (no element of its own)
};

struct SourceRecord {
    pugi::xml_node node;       // null for a loose layer
    Fingerprint read;          // as the reader left the model
    uint32_t frame = 0;        // what a container's content sees (index into frames)
    uint32_t parentFrame = 0;  // what the element itself sees
    SourceKind kind = SourceKind::Element;
    bool plain = false;        // the content sees SVG's initial style (nothing inherited)
    bool parentPlain = false;  // the element itself sees SVG's initial style
};

// The file's elements by id (the first element of each id), in one array
// with open addressing: a sheet of many small paths has an id on every
// element, and a node-based map cost one allocation and a cache miss per id.
// Keys are views into the parsed text.
// The hash is fixed, so a file can choose ids that collide: no id is kept
// further than kMaxProbes slots from where its hash puts it, one that would
// be goes into an ordered map instead, so that every insert and find costs
// at most kMaxProbes slots and a logarithmic search.
class IdTable {
public:
    static constexpr size_t kMaxProbes = 32;

    // Records node under id unless the id has an element already.
    void insert(std::string_view id, pugi::xml_node node);
    // The first element with id; null when none has it.
    pugi::xml_node find(std::string_view id) const;
    bool contains(std::string_view id) const { return static_cast<bool>(find(id)); }
    // Slots looked at so far by insert and find: what the table cost.
    size_t probes() const { return probes_; }

private:
    struct Slot {
        const char* data = nullptr;  // null: empty slot
        uint32_t size = 0;
        uint32_t check = 0;  // the hash's high bits, compared before the text
        pugi::xml_node node;
    };
    static uint64_t hash(std::string_view id);
    void grow();
    // Puts an id that no slot or the map holds into a free slot within
    // reach, else into the map.
    void place(const Slot& slot, uint64_t hash);
    std::vector<Slot> slots_;
    size_t size_ = 0;
    std::map<std::string_view, pugi::xml_node> far_;  // ids whose slots were out of reach
    mutable size_t probes_ = 0;
};

// The file a document was read from: its name and the digest of the bytes
// that were read (what stands on disk now may differ).
struct SourceFile {
    std::string path;
    ContentDigest::Value digest;
};

class SvgSource : public DocumentSource {
public:
    SourceText text;  // the file, parsed in place: the nodes point into it
    pugi::xml_document xml;
    std::vector<SourceRecord> records{1};  // index 0: no source
    std::vector<Matrix> frames;            // frames[0]: the root's content
    IdTable ids;
    std::string prefix;                    // the root's prefix ("svg:") when it has one
    Namespaces namespaces;                 // what the file's prefixes stand for
    uint64_t documentHash = 0;             // dictionary and swatches as read
    FloatPoint rulerOrigin{0, 0};          // as read
    bool rootPlain = true;                 // the root's content sees SVG's initial style
    std::optional<SourceFile> file;        // read from a file: which, and what it held
    size_t layersRead = 0;                 // the layers of the document as read
    uint64_t madeLayer = 0;                // serial of the layer made for a file without any
    uint64_t currentLayer = 0;             // serial of the current layer as read
    // Art moved whole (moveWhole), by source index: its geometry's hash
    // after the last move, and whether it was the geometry read, moved,
    // then (Art::moved tells how), so that the writer keeps the element's
    // geometry as read wherever nothing else changed it. Notes on the model
    // beside what was read, shared by the document's copies (undo).
    struct MoveTrace {
        uint64_t after = 0;
        bool pure = false;
    };
    mutable std::unordered_map<uint32_t, MoveTrace> moveTraces;
    // How far the clone of a <use> moved with its original (by source
    // index, in the model's coordinates): its element draws that move
    // through the original, and is placed only by the rest of its own.
    mutable std::unordered_map<uint32_t, Affine> followed;
    // The properties the file's style sheets set (and set !important): the
    // writer puts what it writes of them into style="", which beats a sheet.
    std::set<std::string, std::less<>> sheetProperties, sheetImportant;
    // What the sheets' selectors test of ids and of data-name (the host
    // writes neither where some test meets it), and whether a new layer's
    // <g> around top-level art leaves what the sheets give that art as it
    // was (see css::StyleSheet::keepsWrappedArt).
    css::ValueTests sheetIdTests, sheetNameTests;
    bool sheetKeepsWrappedArt = true;
    // Some rule of the sheets tests an element's place among its siblings.
    bool sheetDependsOnPlace = false;
    // The sheets themselves: what they give a copy's source is what the copy
    // must draw wherever it stands.
    css::StyleSheet sheet;
    // Paths with markers whose data ends with a moveto that draws nothing
    // (markers draw at it): where it stood and where the path ended before
    // it, in the model's coordinates, by source index.
    struct EndMove {
        FloatPoint at, after;
    };
    std::unordered_map<uint32_t, EndMove> endMoves;
    // The points of each path as read (writtenPoints), sixteen bits each
    // (pointHash): by source index, where they start in pointHashes plus
    // one (0: none), there led by their count in two words.
    std::vector<uint32_t> pointHashesAt;
    std::vector<uint16_t> pointHashes;
    // The kept hashes of a path's points as read; false for none.
    bool readPointHashes(uint32_t index, const uint16_t*& hashes, uint32_t& count) const {
        if (index >= pointHashesAt.size() || !pointHashesAt[index]) return false;
        const uint16_t* at = pointHashes.data() + pointHashesAt[index] - 1;
        count = uint32_t{at[0]} | uint32_t{at[1]} << 16;
        hashes = at + 2;
        return true;
    }

    const SourceRecord* record(const Art& art) const {
        return art.sourceIndex && art.sourceIndex < records.size() ? &records[art.sourceIndex] : nullptr;
    }
};

// The fingerprint of art as it stands (a layer's root group included); a
// <use>'s shape covers its whole expansion.
Fingerprint fingerprint(const Art& art, bool isUse = false);
// The style part of the fingerprint alone.
StyleHash styleFingerprint(const Art& art);
// The document's own data that the root's <metadata> keeps.
uint64_t documentHash(const Document& document);

// A save of a document that is still what was read from its file: how it
// goes (see fileAsRead).
enum class AsRead {
    No,        // changed (or not read from a file, or the file changed since): written as usual
    SameFile,  // to be saved over the file it was read from, which holds what was read: nothing to write
    Bytes,     // to be saved elsewhere: the file's bytes, copied with SourceCopy
};

// The file a document was read from, opened again to copy its bytes, which
// are checked against what was read as they go.
class SourceCopy {
public:
    enum class Result {
        Copied,       // the bytes as read are in the target
        Differs,      // the file no longer holds what was read (or cannot be read): the target holds a part
        WriteFailed,  // errno tells why
    };
    SourceCopy() = default;
    SourceCopy(const SourceCopy&) = delete;
    SourceCopy& operator=(const SourceCopy&) = delete;
    ~SourceCopy();
    // Copies the file to the target, from the target's current offset, a
    // piece at a time: never the whole file in memory.
    Result copyTo(int target);

private:
    friend AsRead fileAsRead(const Document&, const std::string&, SourceCopy&);
    int fd_ = -1;
    ContentDigest::Value expected_;
};

// Whether the document is what was read from its file (art, selection,
// layers, the current layer, the document's dictionary, swatches and ruler
// origin), for a save to path. The file is looked at again: SameFile when
// path names it and it still holds the bytes read; Bytes when it is
// elsewhere and of the size read (copy gets it ready to copy, the content
// checked as it is copied); No otherwise. Content decides, not a time stamp.
AsRead fileAsRead(const Document& document, const std::string& path, SourceCopy& copy);

}  // namespace host::svg
