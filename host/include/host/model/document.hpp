// The in-memory document of the stand-in host: layers, art trees, paths,
// styles, dictionaries, swatches and text. Suites, the SVG reader/writer
// and the command line all work on this model.
//
// Stacking order: a container's children are kept top first (children[0]
// is painted last, on top), and the document's layers likewise (layers[0]
// is the top layer). Every walk of the document (matching art, art sets)
// visits layers top first and each layer's tree in pre-order, a container
// before its members; a layer's root group itself is never matched.
//
// A symbol instance (kSymbolArt) is one object: its children are the
// symbol's content, kept for its bounds and for writing it, and moved with
// it; walks, selection and the suites never reach them.
#pragma once

#include <sdk/sdk.h>

#include <host/model/paint.hpp>

#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::inline model {

// A process-wide serial for the identities behind handles (art, layers,
// documents, swatches and the suites' own handles). Serials are never reused,
// so a handle of disposed art can never name art made later.
uint64_t newSerial();
// The serial given last (0x10000 - 1 before the first).
uint64_t lastSerial();

// One typed entry of a dictionary.
struct DictEntry {
    int16_t type = kNoEntry;  // kIntegerEntry, kBooleanEntry, kRealEntry, kStringEntry
    int32_t integer = 0;      // integer and boolean entries
    float real = 0.0f;
    std::string string;       // 8-bit (Windows-1252) as the modules wrote it
};

// A dictionary with its entries in insertion order. Reference counted through
// the dictionary suite; the owner (document, art, effect instance) holds one
// reference of its own that is not counted as a module's.
struct Dictionary {
    std::vector<std::pair<std::string, DictEntry>> entries;
    const DictEntry* find(const std::string& key) const;
    DictEntry* find(const std::string& key);
    DictEntry& set(const std::string& key);  // existing entry or a new one at the end
    bool erase(const std::string& key);
    // A pointer to the string entry's text that stays valid until that entry
    // changes or the dictionary goes (later insertions of other entries move
    // `entries`, so the suites never hand out pointers into it). Null when the
    // key has no string entry.
    const char* stringView(const std::string& key) const;

private:
    mutable std::unordered_map<std::string, std::shared_ptr<const std::string>> stringViews_;
};

struct Layer;
struct Art;

// The members of a container, top first. A doubly linked list running
// through the members themselves (each art holds its siblings above and
// below), so that art goes in at either end or beside a known sibling, and
// leaves, in constant time whatever the number of members (modules add or
// delete a whole sheet's paths one by one), and a member costs no allocation
// of its own. The list owns its members, destroying them when it goes, and
// keeps their parent pointers.
//
// Members are reached by iteration (in either direction) or by number; a
// number counts from the top and is constant time while the members stay as
// they are (they are numbered once after each change, as for
// Art::indexInParent), so a walk by numbers stays linear.
class ArtChildren {
public:
    // A member as iteration, front(), back() and [] give it: reads as a
    // pointer to the art (get(), *, ->). The container keeps owning it.
    class Member {
    public:
        Member() = default;
        explicit Member(Art* art) : art_(art) {}
        Art* get() const { return art_; }
        Art& operator*() const { return *art_; }
        Art* operator->() const { return art_; }
        explicit operator bool() const { return art_ != nullptr; }
        bool operator==(const Member&) const = default;

    private:
        Art* art_ = nullptr;
    };

    // Walks the members top to bottom (Forward) or bottom to top; end() holds
    // no member, and stepping back from it reaches the last one.
    template <bool Forward>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Member;
        using difference_type = std::ptrdiff_t;
        using pointer = const Member*;
        using reference = const Member&;

        Iterator() = default;
        reference operator*() const { return at_; }
        pointer operator->() const { return &at_; }
        Iterator& operator++() {
            at_ = Member(step(at_.get(), Forward));
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        Iterator& operator--() {
            at_ = Member(at_ ? step(at_.get(), !Forward) : Forward ? list_->last() : list_->first());
            return *this;
        }
        Iterator operator--(int) {
            Iterator was = *this;
            --*this;
            return was;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        friend class ArtChildren;
        friend struct Art;
        Iterator(const ArtChildren* list, Art* at) : list_(list), at_(at) {}
        static Art* step(const Art* art, bool down);
        const ArtChildren* list_ = nullptr;
        Member at_;
    };

    using value_type = Member;
    using const_iterator = Iterator<true>;
    using iterator = const_iterator;  // members are not replaced through an iterator
    using const_reverse_iterator = Iterator<false>;
    using reverse_iterator = const_reverse_iterator;

    explicit ArtChildren(Art* owner) : owner_(owner) {}
    ~ArtChildren() { clear(); }
    ArtChildren(const ArtChildren&) = delete;
    ArtChildren& operator=(const ArtChildren&) = delete;

    const_iterator begin() const { return {this, first()}; }
    const_iterator end() const { return {this, nullptr}; }
    const_reverse_iterator rbegin() const { return {this, last()}; }
    const_reverse_iterator rend() const { return {this, nullptr}; }
    size_t size() const { return links_ ? links_->count : 0; }
    bool empty() const { return size() == 0; }
    Member front() const { return Member(first()); }
    Member back() const { return Member(last()); }
    Member operator[](size_t index) const;

    // Makes art a member, placed before position (end(): at the bottom).
    const_iterator insert(const_iterator position, std::unique_ptr<Art> art);
    void push_back(std::unique_ptr<Art> art) { insert(end(), std::move(art)); }
    // Takes a member out of the list; its parent becomes null.
    std::unique_ptr<Art> take(Art& member);
    // Destroys every member. The document is not told: its edits go
    // through Document::disposeArt, which also retires the handles.
    void clear();
    // Moves a member of any container here, before position (a position
    // next to the member itself leaves it where it is).
    void moveHere(const_iterator position, Art& member);

private:
    friend struct Art;
    // The ends of the list and its numbering, made with the first member, so
    // that the many paths, which have none, carry a pointer's worth.
    struct Links {
        Art* first = nullptr;
        Art* last = nullptr;
        size_t count = 0;
        std::vector<const Art*> byNumber;  // valid while numbered
        bool numbered = false;
    };
    Art* first() const { return links_ ? links_->first : nullptr; }
    Art* last() const { return links_ ? links_->last : nullptr; }
    void number() const;  // numbers the members when they changed since
    void link(Art& art, Art* before);
    void unlink(Art& art);
    Art* owner_;
    std::unique_ptr<Links> links_;
};

// Point text or text in a path.
struct TextData {
    FloatPoint anchor{0, 0};
    int16_t orientation = kHorizontalText;
    float fontSize = 12.0f;
    std::string contents;  // UTF-8
    bool inPath = false;
};

// An optional value kept out of line: art holds a pointer's worth, so that
// what few art objects have (text) costs the many others no room. Reads and
// writes as std::optional does; a copy copies the value.
template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(const T& value) : value_(std::make_unique<T>(value)) {}
    Boxed(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    Boxed& operator=(const T& value) {
        if (value_) *value_ = value;
        else value_ = std::make_unique<T>(value);
        return *this;
    }
    Boxed& operator=(T&& value) {
        if (value_) *value_ = std::move(value);
        else value_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    template <class... Args>
    T& emplace(Args&&... args) {
        value_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *value_;
    }
    void reset() { value_.reset(); }
    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return value_ != nullptr; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T& value() {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }

private:
    std::unique_ptr<T> value_;
};

// A value that most art leaves as it is, kept out of line: reads as T{}
// until set, and holds a pointer's worth until then. A copy copies the value.
template <class T>
class OutOfLine {
public:
    OutOfLine& operator=(const T& value) {
        value_ = value;
        return *this;
    }
    const T& get() const { return value_ ? *value_ : unset(); }
    operator const T&() const { return get(); }
    const T* operator->() const { return &get(); }

private:
    static const T& unset() {
        static const T value{};
        return value;
    }
    Boxed<T> value_;
};

// Whether two path styles are the same to the last bit of every member (so
// that art may share one without any change to what it holds).
bool samePathStyle(const PathStyle& a, const PathStyle& b);

// The path style of art, shared by the art that has the same (a map sheet has
// few distinct styles; the reader and new art share them). Reads go through
// -> and * or the conversion to const PathStyle&; changes go through edit(),
// which gives the art a copy of its own first when others share it, or an
// assignment, which changes only this art.
class SharedStyle {
public:
    SharedStyle();  // the all-zero style, one for the whole process
    SharedStyle(const PathStyle& style) : style_(std::make_shared<PathStyle>(style)) {}
    // A style made elsewhere (never null), e.g. among others in one block.
    explicit SharedStyle(std::shared_ptr<PathStyle> style) : style_(std::move(style)) {}
    SharedStyle& operator=(const PathStyle& style);
    operator const PathStyle&() const { return *style_; }
    const PathStyle& get() const { return *style_; }
    const PathStyle& operator*() const { return *style_; }
    const PathStyle* operator->() const { return style_.get(); }
    // The style to change, this art's own.
    PathStyle& edit();

private:
    std::shared_ptr<PathStyle> style_;  // never null
};

// An affine map of model coordinates: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The map that applies other first, then this.
    Affine operator*(const Affine& other) const {
        return {a * other.a + c * other.b, b * other.a + d * other.b, a * other.c + c * other.d,
                b * other.c + d * other.d, a * other.e + c * other.f + e, b * other.e + d * other.f + f};
    }
    bool operator==(const Affine&) const = default;
};

// A live effect attached to art: the effect's name and its parameter dictionary.
struct EffectInstance {
    std::string effectName;
    std::shared_ptr<Dictionary> parameters;
};

// One path's geometry apart from its art.
struct PathGeometry {
    std::vector<PathSegment> segments;
    bool closed = false;
};

// What the live effects of art made of it. The tree holds the art as drawn;
// the effects run on a copy, and this keeps the copy's paths: the art itself
// when it is a path, else every path below it (compound paths' members
// included) in pre-order. live_effects.hpp has the rules.
struct EffectOutput {
    std::vector<PathGeometry> paths;
    uint64_t input = 0;  // effectInputHash of the art as drawn that the effects ran on
};

struct Art {
    // Art comes from slabs of the process and freed art is reused, so that
    // a sheet of many small paths does not pay a general allocation (and its
    // bookkeeping) per art.
    static void* operator new(size_t size);
    static void operator delete(void* art, size_t size) noexcept;

    int16_t type = kPathArt;
    bool closed = false;
    int32_t attrs = 0;      // kArtSelected, kArtLocked, kArtHidden
    float opacity = 1.0f;
    // The element of the document's source file that this art was read from
    // (an index the reader gave; see Document::source); 0 for art made since,
    // and for copies beside their original.
    uint32_t sourceIndex = 0;
    // A duplicate of art read from the file (and what a module makes of a
    // duplicate): the element it is written as a copy of; 0 for none. New
    // art takes only the style it is given and has none.
    uint32_t classSource = 0;

private:
    friend class ArtChildren;
    // Index among the siblings, while they are numbered (here, where it
    // fills the row of the member above).
    mutable uint32_t number_ = 0;

public:
    std::string name;       // UTF-8; empty means no name of its own
    std::vector<PathSegment> segments;
    // Per-segment selection (kSegmentNotSelected .. kSegmentInOutSelected),
    // parallel to segments. Empty: every segment follows the art's selected
    // bit (anchor selected when the art is selected). Kept non-empty only for
    // a partial selection; see setSegmentSelection.
    const std::vector<uint8_t>& segmentSelection() const {
        return extras_ ? extras_->segmentSelection : noExtras().segmentSelection;
    }
    std::vector<uint8_t>& editSegmentSelection() { return extras().segmentSelection; }
    void clearSegmentSelection() {
        if (extras_) extras_->segmentSelection.clear();
    }
    SharedStyle style;
    std::shared_ptr<Dictionary> dictionary;  // created on first request
    Boxed<TextData> text;                    // text frames (kTextFrameArt)
    // The live effects on this art.
    const std::vector<EffectInstance>& effects() const { return extras_ ? extras_->effects : noExtras().effects; }
    std::vector<EffectInstance>& editEffects() { return extras().effects; }
    // Art that carries effects and lies in no other such art: what its effects
    // and those of the art inside it showed when they last ran; null before
    // they ran (the art is shown as drawn). The SVG code turns this round in
    // its own copies (see svg.hpp).
    const std::shared_ptr<const EffectOutput>& effectOutput() const {
        return extras_ ? extras_->effectOutput : noExtras().effectOutput;
    }
    void setEffectOutput(std::shared_ptr<const EffectOutput> output) {
        if (output || extras_) extras().effectOutput = std::move(output);
    }
    std::string svgId;                       // id read from the file, kept when unique
    // A symbol instance (or art moved whole, host::moveWhole, or a copy of an element transformed since it
    // was made): how it was moved since it was made or read (its content moved with it), so that its element
    // can be placed anew. A copy starts with its source's.
    OutOfLine<Affine> moved;

    uint64_t serial = 0;    // identity behind the art's handle; given when the art joins a document

    Art* parent = nullptr;  // null for a layer's root group; kept by the parent's children
    Layer* layer = nullptr;
    ArtChildren children{this};  // top first

    bool isContainer() const { return type == kGroupArt || type == kCompoundPathArt; }
    // The most segments a path holds for the modules (their segment counts
    // and indexes are 16-bit).
    static constexpr size_t kMaxModuleSegments = 32767;
    // Art that no module is handed: a path read with more segments than a
    // module can take, or a compound path with such a member. It stays where
    // it is, keeps its selection as read and is written as read; walks,
    // selections and matches pass it by (the modules cannot make such art).
    bool outOfReach() const;
    // Art whose children are content no walk reaches (a symbol instance).
    bool hidesContent() const { return type == kSymbolArt; }
    // Selection state of segment index (no range check beyond answering 0).
    int16_t segmentSelectionAt(size_t index) const;
    // Sets segment index's state (kSegment...; index < segments.size()). A path
    // whose segments are all kSegmentAnchorSelected is wholly selected, one
    // with none selected is deselected; anything else selects the path partly
    // (kArtSelected without kArtFullySelected) and deselects its containers.
    void setSegmentSelection(size_t index, int16_t state);
    // Keeps segmentSelection aligned with segments after count changes:
    // count new unselected entries at position, or removal of count at position.
    void segmentsInserted(size_t position, size_t count);
    void segmentsErased(size_t position, size_t count);
    bool partlySelected() const { return !segmentSelection().empty(); }
    // After segments changed: aligns segmentSelection to them and applies the
    // whole/none rule of setSegmentSelection.
    void normaliseSegmentSelection();
    // After the segments shrank: gives back their storage when they use a
    // quarter of it or less, so that a path cut down to a few segments (a
    // duplicate of a long path made into a short piece) holds only those.
    void releaseSpareSegments();
    // Index of this art among its parent's children, or -1 for a root group.
    // Constant time while the siblings stay as they are; one pass over them
    // after they changed.
    int indexInParent() const;
    // The art below and above this one in its container; null at either end
    // and for a root group. Constant time.
    Art* nextSibling() const;
    Art* previousSibling() const;
    // Where this art sits in its parent's children (valid while it has a parent).
    ArtChildren::const_iterator place() const { return {&parent->children, const_cast<Art*>(this)}; }

private:
    friend class ArtChildren;
    // What few art objects have, kept out of line (made on the first change),
    // so that the many others carry a pointer's worth.
    struct Extras {
        std::vector<uint8_t> segmentSelection;
        std::vector<EffectInstance> effects;
        std::shared_ptr<const EffectOutput> effectOutput;
    };
    Extras& extras() {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }
    static const Extras& noExtras() {
        static const Extras none;
        return none;
    }
    std::unique_ptr<Extras> extras_;
    Art* above_ = nullptr;  // the siblings on either side, null at the ends
    Art* below_ = nullptr;
};

template <bool Forward>
Art* ArtChildren::Iterator<Forward>::step(const Art* art, bool down) {
    return down ? art->below_ : art->above_;
}

struct Layer {
    std::string title;  // UTF-8
    bool visible = true;
    bool editable = true;  // false: locked
    std::unique_ptr<Art> root;  // a group holding the layer's art
    uint64_t serial = 0;        // identity behind the layer's handle; kept by Document::clone
};

// What a reader keeps of the file a document was read from, so that its
// writer can give back what nobody changed as it was. Shared and never
// changed after the read; the model only carries it.
struct DocumentSource {
    virtual ~DocumentSource() = default;
    // The paint read from the file that the model holds by reference.
    HeldPaints paints;
};

struct Swatch {
    std::string name;  // UTF-8
    Color color{};
    uint64_t serial = 0;  // identity behind the swatch's handle
};

// Slots of an open-addressed hash table of nonzero integer keys in one
// array (linear probing, at most three quarters full): no allocation per
// entry, so that a sheet of many small paths does not pay one per art for
// the document's indexes. KeyOf reads a slot's key, 0 for an empty slot (a
// value-initialised Slot). Set, find and erase in constant expected time.
template <class Slot, class KeyOf>
class OpenSlots {
public:
    // The slot of key; null when none has it.
    const Slot* find(uint64_t key) const {
        if (slots_.empty() || key == 0) return nullptr;
        for (size_t at = home(key);; at = next(at)) {
            const uint64_t here = KeyOf{}(slots_[at]);
            if (here == key) return &slots_[at];
            if (here == 0) return nullptr;
        }
    }
    // Puts slot in, in the place of the slot of the same key if there is one.
    void set(const Slot& slot) {
        if (4 * (size_ + 1) > 3 * slots_.size()) grow();
        const uint64_t key = KeyOf{}(slot);
        size_t at = home(key);
        for (uint64_t here; (here = KeyOf{}(slots_[at])) != 0; at = next(at))
            if (here == key) {
                slots_[at] = slot;
                return;
            }
        slots_[at] = slot;
        ++size_;
    }
    bool erase(uint64_t key) {
        if (slots_.empty() || key == 0) return false;
        size_t at = home(key);
        for (uint64_t here; (here = KeyOf{}(slots_[at])) != key; at = next(at))
            if (here == 0) return false;
        // Shifts back the entries after it that would no longer be found.
        for (size_t gap = at, probe = next(at);; probe = next(probe)) {
            const uint64_t here = KeyOf{}(slots_[probe]);
            if (here == 0) {
                slots_[gap] = Slot{};
                break;
            }
            const size_t want = home(here);
            // The entry may fill the gap when its home is not between the gap and it.
            if (((probe - want) & mask()) >= ((probe - gap) & mask())) {
                slots_[gap] = slots_[probe];
                gap = probe;
            }
        }
        --size_;
        return true;
    }
    size_t size() const { return size_; }
    // Room for n entries without growing again.
    void reserve(size_t n) {
        while (4 * n > 3 * slots_.size()) grow();
    }

private:
    size_t mask() const { return slots_.size() - 1; }
    size_t home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    size_t next(size_t at) const { return (at + 1) & mask(); }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
        old.swap(slots_);
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
        for (const Slot& slot : old) {
            const uint64_t key = KeyOf{}(slot);
            if (key == 0) continue;
            size_t at = home(key);
            while (KeyOf{}(slots_[at]) != 0) at = next(at);
            slots_[at] = slot;
        }
    }
    std::vector<Slot> slots_;
    size_t size_ = 0;
    unsigned shift_ = 64;
};

// A hash table from nonzero integer keys to values, in one array.
template <class Value>
class FlatTable {
public:
    const Value* find(uint64_t key) const {
        const Slot* slot = slots_.find(key);
        return slot ? &slot->value : nullptr;
    }
    void set(uint64_t key, Value value) { slots_.set({key, value}); }
    bool erase(uint64_t key) { return slots_.erase(key); }
    size_t size() const { return slots_.size(); }
    void reserve(size_t n) { slots_.reserve(n); }

private:
    struct Slot {
        uint64_t key = 0;
        Value value{};
    };
    struct KeyOfSlot {
        uint64_t operator()(const Slot& slot) const { return slot.key; }
    };
    OpenSlots<Slot, KeyOfSlot> slots_;
};

// A hash set of art in one array of pointers, found by a nonzero integer key
// that KeyOf draws from the art: a pointer's worth per slot, so that a sheet
// of many small paths pays little for the document's indexes. The key is
// drawn from art only while it is in the set, so art leaves the set before
// it goes.
template <class KeyOf>
class FlatSet {
public:
    Art* find(uint64_t key) const {
        Art* const* slot = slots_.find(key);
        return slot ? *slot : nullptr;
    }
    // Adds art, or puts it in the place of the art of the same key.
    void set(Art* art) { slots_.set(art); }
    bool erase(uint64_t key) { return slots_.erase(key); }
    size_t size() const { return slots_.size(); }

private:
    struct KeyOfSlot {
        uint64_t operator()(const Art* art) const { return art ? KeyOf{}(art) : 0; }
    };
    OpenSlots<Art*, KeyOfSlot> slots_;
};

// n with its digits in groups of three ("4,000,000").
std::string groupedNumber(size_t n);

// What newArt and duplicateArt throw at the document's limit on art
// (Document::maxArt): the host's memory error, knowing the limit and the
// count so that the refusal can be told in words.
struct TooManyObjects : std::bad_alloc {
    TooManyObjects(size_t limit, size_t held, size_t adding) : limit(limit), held(held), adding(adding) {}
    const char* what() const noexcept override { return "too many objects"; }
    // "too many objects (limit 4,000,000): the document holds 4,000,000 and
    // was to take 1 more"
    std::string words() const;
    size_t limit, held, adding;
};

// The whole document. Art and layer pointers stay valid until the art or
// layer is disposed; isLive() tells whether a pointer still names live art.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The most art that newArt and duplicateArt make a document hold (the
    // SVG reader's limit on the objects a file holds, so that what modules
    // make can be saved and read again). Beyond it they throw std::bad_alloc,
    // which the suites answer with the host's memory error.
    static constexpr size_t kMaxArt = 4'000'000;
    size_t maxArt = kMaxArt;

    FloatPoint pageSize{612.0f, 792.0f};
    FloatPoint rulerOrigin{0.0f, 0.0f};
    std::string fileName;
    std::vector<std::unique_ptr<Layer>> layers;  // top first
    Layer* currentLayer = nullptr;
    std::shared_ptr<Dictionary> dictionary = std::make_shared<Dictionary>();
    std::vector<Swatch> swatches;       // a new document has the default swatches (defaultSwatches())
    PathStyle currentStyle = defaultPathStyle();
    const uint64_t serial = newSerial();  // identity behind the document's handle
    std::shared_ptr<const DocumentSource> source;  // null for a document made in the host
    // What the reader set right on the way in (one line each), for the user.
    std::vector<std::string> warnings;

    // Black 1 pt stroke (process black), no fill: the style of a new document.
    static PathStyle defaultPathStyle();
    // [None], [Registration], white, black and a range of process CMYK colours.
    static std::vector<Swatch> defaultSwatches();

    // A deep copy: layers (with their serials, so that they keep their
    // identity), art (with new serials), dictionaries, swatches, styles.
    std::unique_ptr<Document> clone() const;
    // Makes this document's layers and art those of snapshot (for undo): a
    // layer that exists in both keeps its object and handle, layers made since
    // are removed, layers removed since come back; all art is new copies, so
    // handles of the art before the restore are dead. Document dictionary,
    // swatches and styles stay as they are.
    void restoreArtwork(const Document& snapshot);

    // Layers. Inserting with paint order kPlaceAbove/kPlaceBelow relative to
    // reference, or kPlaceAboveAll/kPlaceBelowAll (reference ignored).
    Layer* insertLayer(Layer* reference, int16_t paintOrder, const std::string& title = {});
    void deleteLayer(Layer* layer);
    Layer* layerByTitle(const std::string& title) const;
    int layerIndex(const Layer* layer) const;  // -1 when not a layer of this document
    bool isLiveLayer(const Layer* layer) const;
    Layer* layerBySerial(uint64_t serial) const;  // null when no live layer has it

    // Art. New art goes relative to prep by paint order (kPlaceAbove,
    // kPlaceBelow, kPlaceInsideOnTop, kPlaceInsideOnBottom, kPlaceAboveAll,
    // kPlaceBelowAll); a null prep means the current layer's root group
    // with kPlaceInsideOnTop. Returns null on a bad prep or order.
    Art* newArt(int16_t type, int16_t paintOrder, Art* prep);
    // Appends new art as the bottom-most child of parent (used by readers
    // that build trees top to bottom).
    Art* appendChild(Art* parent, int16_t type);
    // Removes art and its whole subtree.
    void disposeArt(Art* art);
    // Moves art relative to prep; false when the move is impossible
    // (prep inside art, bad order).
    bool reorderArt(Art* art, int16_t paintOrder, Art* prep);
    // Deep copy placed relative to prep.
    Art* duplicateArt(const Art* art, int16_t paintOrder, Art* prep);

    // The container that art placed by paint order relative to prep goes into
    // (prep null: as newArt); null when the placement is impossible.
    Art* destination(int16_t paintOrder, Art* prep) const;

    bool isLive(const Art* art) const { return art && live_.find(reinterpret_cast<uintptr_t>(art)) != nullptr; }
    Art* artBySerial(uint64_t serial) const;  // null when no live art has it
    // Art that is locked or hidden itself, or sits on a locked or hidden layer,
    // or inside a locked or hidden container.
    bool isEditable(const Art* art) const;

    // Pre-order walk of every art below the layers' root groups, layers top
    // first; a symbol instance is visited, its content is not, and art out
    // of reach (Art::outOfReach) is passed by.
    void walk(const std::function<void(Art*)>& visit) const;
    // The same walk over one layer.
    static void walkLayer(const Layer& layer, const std::function<void(Art*)>& visit);
    // Walks that also visit the content of symbol instances (for the file
    // reader and writer, which keep it).
    void walkWithContent(const std::function<void(Art*)>& visit) const;
    static void walkLayerWithContent(const Layer& layer, const std::function<void(Art*)>& visit);
    // Bounds of art as drawn: for a path the exact box of the curve it
    // strokes (handles that shape nothing are left out), for containers the
    // union of their members'.
    bool bounds(const Art* art, FloatRect& out) const;

    // Sets or clears the selected bit on art and all of its descendants,
    // except art out of reach, which keeps its selection as read.
    static void setSelected(Art* art, bool selected);
    // Selects art and its descendants as a person could: nothing when art is
    // not editable (isEditable: locked or hidden itself, on a locked or
    // hidden layer, or in locked or hidden art), and no member that is
    // locked or hidden or sits in such a member. False when art stays
    // unselected.
    bool selectEditable(Art* art) const;
    // Brings the selection to what the host can hold: art that is not
    // editable (isEditable) is not selected, and a symbol instance's content
    // follows the instance.
    void normaliseSelection();
    // Applies m to art and everything inside it (a symbol instance, and a
    // copy of an element read from a file, remembers it in Art::moved).
    static void transform(Art& art, const FloatMatrix& m);

    size_t liveArtCount() const { return live_.size(); }

private:
    Art* adopt(std::unique_ptr<Art> art, Art* parent, ArtChildren::const_iterator before, Layer* layer);
    void track(Art* art, Layer* layer);  // marks a subtree live, gives serials to new art
    void forget(Art* art);
    Layer* addLayer(size_t position, uint64_t serial);
    void copyArtworkFrom(const Document& source);
    struct ByAddress {
        uint64_t operator()(const Art* art) const { return reinterpret_cast<uintptr_t>(art); }
    };
    struct BySerial {
        uint64_t operator()(const Art* art) const { return art->serial; }
    };
    FlatSet<ByAddress> live_;
    std::unordered_set<const Layer*> liveLayers_;
    FlatSet<BySerial> artBySerial_;
    std::unordered_map<uint64_t, Layer*> layerBySerial_;
    SharedStyle currentShared_;  // currentStyle as new art shares it
};

// Geometric helpers shared by the suites and the SVG code.
// The box of what a path with these segments draws (geometry's
// DrawnPathBounds); an inverted box for no segments.
FloatRect segmentsBounds(const std::vector<PathSegment>& segments, bool closed);

}  // namespace host::model
