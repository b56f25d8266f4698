// The document model: layer and art trees with handle checking.
#include <host/model/document.hpp>

#include <geometry/drawn_bounds.hpp>

#include <new>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <limits>
#include <unordered_map>

namespace host::inline model {

namespace {

// Slabs of art-sized slots with a list of the freed ones. Never destroyed:
// art may outlive every other static. Under AddressSanitizer art is
// allocated one by one, so that a use of disposed art is still caught.
class ArtSlabs {
public:
    void* allocate() {
        std::lock_guard lock(mutex_);
        if (free_) {
            void* slot = free_;
            free_ = free_->next;
            return slot;
        }
        if (next_ == end_) {
            const size_t slots = std::min<size_t>(size_t{64} << std::min<size_t>(slabs_, 6), 4096);
            next_ = static_cast<std::byte*>(::operator new(slots * kSlot));
            end_ = next_ + slots * kSlot;
            ++slabs_;
        }
        void* slot = next_;
        next_ += kSlot;
        return slot;
    }
    void release(void* slot) noexcept {
        std::lock_guard lock(mutex_);
        free_ = ::new (slot) FreeSlot{free_};
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static constexpr size_t kSlot = (sizeof(Art) + alignof(Art) - 1) / alignof(Art) * alignof(Art);
    std::mutex mutex_;
    FreeSlot* free_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    size_t slabs_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kArtSlabs = false;
#else
constexpr bool kArtSlabs = true;
#endif

ArtSlabs& artSlabs() {
    static ArtSlabs* slabs = new ArtSlabs;
    return *slabs;
}

}  // namespace

void* Art::operator new(size_t size) {
    if (!kArtSlabs || size != sizeof(Art)) return ::operator new(size);
    return artSlabs().allocate();
}

void Art::operator delete(void* art, size_t size) noexcept {
    if (!art) return;
    if (!kArtSlabs || size != sizeof(Art)) return ::operator delete(art);
    artSlabs().release(art);
}

namespace {
std::atomic<uint64_t>& serialCounter() {
    // Starts well above small integers so that a made-up handle value is foreign.
    static std::atomic<uint64_t> next{0x10000};
    return next;
}
}  // namespace

uint64_t newSerial() {
    return serialCounter()++;
}

uint64_t lastSerial() { return serialCounter().load() - 1; }

const DictEntry* Dictionary::find(const std::string& key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

DictEntry* Dictionary::find(const std::string& key) {
    for (auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

DictEntry& Dictionary::set(const std::string& key) {
    if (DictEntry* e = find(key)) return *e;
    entries.emplace_back(key, DictEntry{});
    return entries.back().second;
}

bool Dictionary::erase(const std::string& key) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& p) { return p.first == key; });
    if (it == entries.end()) return false;
    entries.erase(it);
    stringViews_.erase(key);
    return true;
}

const char* Dictionary::stringView(const std::string& key) const {
    const DictEntry* e = find(key);
    if (!e || e->type != kStringEntry) {
        stringViews_.erase(key);
        return nullptr;
    }
    auto& view = stringViews_[key];
    if (!view || *view != e->string) view = std::make_shared<const std::string>(e->string);
    return view->c_str();
}

namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameColor(const Color& a, const Color& b) {
    return sameBits(a.kind, b.kind) && sameBits(a.gray, b.gray) && sameBits(a.cmyk, b.cmyk) &&
           sameBits(a.rgb, b.rgb) && sameBits(a.spotName, b.spotName) && sameBits(a.tint, b.tint);
}
}  // namespace

// Member by member: the padding between them may hold anything.
bool samePathStyle(const PathStyle& a, const PathStyle& b) {
    const StrokeStyle &s = a.stroke, &t = b.stroke;
    return sameBits(a.fillPaint, b.fillPaint) && sameColor(a.fill.color, b.fill.color) &&
           sameBits(a.fill.overprint, b.fill.overprint) && sameBits(a.evenOdd, b.evenOdd) &&
           sameBits(a.strokePaint, b.strokePaint) && sameColor(s.color, t.color) &&
           sameBits(s.overprint, t.overprint) && sameBits(s.width, t.width) &&
           sameBits(s.dash.length, t.dash.length) && sameBits(s.dash.offset, t.dash.offset) &&
           sameBits(s.dash.array, t.dash.array) && sameBits(s.cap, t.cap) && sameBits(s.join, t.join) &&
           sameBits(s.miterLimit, t.miterLimit) && sameBits(a.clip, b.clip) && sameBits(a.lockClip, b.lockClip);
}

SharedStyle::SharedStyle() {
    // Never destroyed: art may outlive every other static.
    static const auto* zero = new std::shared_ptr<PathStyle>(std::make_shared<PathStyle>());
    style_ = *zero;
}

SharedStyle& SharedStyle::operator=(const PathStyle& style) {
    // Art that holds its style alone changes it in place (no allocation, and
    // references to it see the change, as with a style of its own).
    if (style_.use_count() == 1) *style_ = style;
    else style_ = std::make_shared<PathStyle>(style);
    return *this;
}

PathStyle& SharedStyle::edit() {
    if (style_.use_count() != 1) style_ = std::make_shared<PathStyle>(*style_);
    return *style_;
}

ArtChildren::Member ArtChildren::operator[](size_t index) const {
    number();
    return Member(const_cast<Art*>(links_->byNumber[index]));
}

void ArtChildren::link(Art& art, Art* before) {
    if (!links_) links_ = std::make_unique<Links>();
    art.below_ = before;
    art.above_ = before ? before->above_ : links_->last;
    (art.above_ ? art.above_->below_ : links_->first) = &art;
    (before ? before->above_ : links_->last) = &art;
    art.parent = owner_;
    ++links_->count;
    links_->numbered = false;
}

void ArtChildren::unlink(Art& art) {
    (art.above_ ? art.above_->below_ : links_->first) = art.below_;
    (art.below_ ? art.below_->above_ : links_->last) = art.above_;
    art.above_ = art.below_ = nullptr;
    art.parent = nullptr;
    --links_->count;
    links_->numbered = false;
}

ArtChildren::const_iterator ArtChildren::insert(const_iterator position, std::unique_ptr<Art> art) {
    Art* raw = art.release();
    link(*raw, position->get());
    return {this, raw};
}

std::unique_ptr<Art> ArtChildren::take(Art& member) {
    unlink(member);
    return std::unique_ptr<Art>(&member);
}

void ArtChildren::clear() {
    // Top to bottom, as the members were destroyed before.
    while (Art* member = first()) {
        unlink(*member);
        delete member;
    }
}

void ArtChildren::moveHere(const_iterator position, Art& member) {
    Art* before = position->get();
    if (before == &member) return;  // already there
    member.parent->children.unlink(member);
    link(member, before);
}

void ArtChildren::number() const {
    if (!links_ || links_->numbered) return;
    auto& byNumber = links_->byNumber;
    byNumber.clear();
    byNumber.reserve(links_->count);
    for (const Art* member = links_->first; member; member = member->below_) {
        member->number_ = static_cast<uint32_t>(byNumber.size());
        byNumber.push_back(member);
    }
    links_->numbered = true;
}

int Art::indexInParent() const {
    if (!parent) return -1;
    parent->children.number();
    return static_cast<int>(number_);
}

Art* Art::nextSibling() const { return below_; }

Art* Art::previousSibling() const { return above_; }

Document::Document() : swatches(defaultSwatches()) {
    // A new document has one layer, as a drawing application's does.
    insertLayer(nullptr, kPlaceAboveAll, "Layer 1");
}

Document::~Document() = default;

PathStyle Document::defaultPathStyle() {
    PathStyle s{};
    s.fillPaint = 0;
    s.fill.color.kind = kNoColor;
    s.strokePaint = 1;
    s.stroke.color.kind = kProcessColor;
    s.stroke.color.cmyk = {0.0f, 0.0f, 0.0f, 1.0f};
    s.stroke.color.gray = 1.0f;
    s.stroke.color.tint = 1.0f;
    s.stroke.width = 1.0f;
    s.stroke.cap = kButtCap;
    s.stroke.join = kMiterJoin;
    s.stroke.miterLimit = 4.0f;
    return s;
}

std::vector<Swatch> Document::defaultSwatches() {
    auto process = [](const char* name, float c, float m, float y, float k) {
        Swatch s;
        s.name = name;
        s.color.kind = kProcessColor;
        s.color.cmyk = {c, m, y, k};
        s.color.tint = 1.0f;
        return s;
    };
    std::vector<Swatch> list;
    Swatch none;
    none.name = "[None]";
    none.color.kind = kNoColor;
    list.push_back(none);
    Swatch registration;
    registration.name = "[Registration]";
    registration.color.kind = kSpotColor;
    registration.color.cmyk = {1.0f, 1.0f, 1.0f, 1.0f};
    std::strncpy(registration.color.spotName, "[Registration]", sizeof registration.color.spotName - 1);
    registration.color.tint = 1.0f;
    list.push_back(registration);
    // Process colours in the order of a drawing application's default list:
    // white and black first, then hues and tints a map legend can step through.
    const struct {
        const char* name;
        float c, m, y, k;
    } colours[] = {
        {"White", 0, 0, 0, 0},
        {"Black", 0, 0, 0, 1},
        {"C=0 M=100 Y=100 K=0", 0, 1, 1, 0},
        {"C=0 M=75 Y=100 K=0", 0, 0.75f, 1, 0},
        {"C=0 M=10 Y=95 K=0", 0, 0.1f, 0.95f, 0},
        {"C=85 M=10 Y=100 K=10", 0.85f, 0.1f, 1, 0.1f},
        {"C=100 M=90 Y=10 K=0", 1, 0.9f, 0.1f, 0},
        {"C=60 M=90 Y=0 K=0", 0.6f, 0.9f, 0, 0},
        {"C=0 M=50 Y=100 K=0", 0, 0.5f, 1, 0},
        {"C=0 M=35 Y=85 K=0", 0, 0.35f, 0.85f, 0},
        {"C=5 M=0 Y=90 K=0", 0.05f, 0, 0.9f, 0},
        {"C=20 M=0 Y=100 K=0", 0.2f, 0, 1, 0},
        {"C=50 M=0 Y=100 K=0", 0.5f, 0, 1, 0},
        {"C=75 M=0 Y=100 K=0", 0.75f, 0, 1, 0},
        {"C=90 M=30 Y=95 K=30", 0.9f, 0.3f, 0.95f, 0.3f},
        {"C=75 M=0 Y=75 K=0", 0.75f, 0, 0.75f, 0},
        {"C=80 M=10 Y=45 K=0", 0.8f, 0.1f, 0.45f, 0},
        {"C=70 M=15 Y=0 K=0", 0.7f, 0.15f, 0, 0},
        {"C=85 M=50 Y=0 K=0", 0.85f, 0.5f, 0, 0},
        {"C=100 M=95 Y=5 K=0", 1, 0.95f, 0.05f, 0},
        {"C=100 M=100 Y=25 K=25", 1, 1, 0.25f, 0.25f},
        {"C=75 M=100 Y=0 K=0", 0.75f, 1, 0, 0},
        {"C=50 M=100 Y=0 K=0", 0.5f, 1, 0, 0},
        {"C=35 M=100 Y=35 K=10", 0.35f, 1, 0.35f, 0.1f},
        {"C=10 M=100 Y=50 K=0", 0.1f, 1, 0.5f, 0},
        {"C=0 M=95 Y=20 K=0", 0, 0.95f, 0.2f, 0},
        {"C=25 M=25 Y=40 K=0", 0.25f, 0.25f, 0.4f, 0},
        {"C=40 M=45 Y=50 K=5", 0.4f, 0.45f, 0.5f, 0.05f},
        {"C=50 M=50 Y=60 K=25", 0.5f, 0.5f, 0.6f, 0.25f},
        {"C=55 M=60 Y=65 K=40", 0.55f, 0.6f, 0.65f, 0.4f},
        {"C=25 M=40 Y=65 K=0", 0.25f, 0.4f, 0.65f, 0},
        {"C=30 M=50 Y=75 K=10", 0.3f, 0.5f, 0.75f, 0.1f},
        {"C=35 M=60 Y=80 K=25", 0.35f, 0.6f, 0.8f, 0.25f},
        {"C=40 M=65 Y=90 K=35", 0.4f, 0.65f, 0.9f, 0.35f},
        {"C=40 M=70 Y=100 K=50", 0.4f, 0.7f, 1, 0.5f},
        {"C=50 M=70 Y=80 K=70", 0.5f, 0.7f, 0.8f, 0.7f},
        {"C=0 M=0 Y=0 K=90", 0, 0, 0, 0.9f},
        {"C=0 M=0 Y=0 K=80", 0, 0, 0, 0.8f},
        {"C=0 M=0 Y=0 K=70", 0, 0, 0, 0.7f},
        {"C=0 M=0 Y=0 K=60", 0, 0, 0, 0.6f},
        {"C=0 M=0 Y=0 K=50", 0, 0, 0, 0.5f},
        {"C=0 M=0 Y=0 K=40", 0, 0, 0, 0.4f},
        {"C=0 M=0 Y=0 K=30", 0, 0, 0, 0.3f},
        {"C=0 M=0 Y=0 K=20", 0, 0, 0, 0.2f},
        {"C=0 M=0 Y=0 K=10", 0, 0, 0, 0.1f},
    };
    for (const auto& c : colours) list.push_back(process(c.name, c.c, c.m, c.y, c.k));
    return list;
}

Layer* Document::addLayer(size_t position, uint64_t serial) {
    auto layer = std::make_unique<Layer>();
    layer->serial = serial;
    layer->root = std::make_unique<Art>();
    layer->root->type = kGroupArt;
    Layer* raw = layer.get();
    track(raw->root.get(), raw);
    liveLayers_.insert(raw);
    layerBySerial_[serial] = raw;
    position = std::min(position, layers.size());
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(position), std::move(layer));
    return raw;
}

Layer* Document::insertLayer(Layer* reference, int16_t paintOrder, const std::string& title) {
    size_t position = 0;
    switch (paintOrder) {
        case kPlaceAboveAll: position = 0; break;
        case kPlaceBelowAll: position = layers.size(); break;
        case kPlaceAbove:
        case kPlaceBelow: {
            int index = layerIndex(reference);
            if (index < 0) return nullptr;
            position = static_cast<size_t>(index) + (paintOrder == kPlaceBelow ? 1 : 0);
            break;
        }
        default: return nullptr;
    }
    Layer* raw = addLayer(position, newSerial());
    raw->title = title;
    if (!currentLayer) currentLayer = raw;
    return raw;
}

void Document::deleteLayer(Layer* layer) {
    int index = layerIndex(layer);
    if (index < 0) return;
    forget(layer->root.get());
    liveLayers_.erase(layer);
    layerBySerial_.erase(layer->serial);
    layers.erase(layers.begin() + index);
    if (currentLayer == layer) currentLayer = layers.empty() ? nullptr : layers.front().get();
}

Layer* Document::layerByTitle(const std::string& title) const {
    for (const auto& l : layers)
        if (l->title == title) return l.get();
    return nullptr;
}

int Document::layerIndex(const Layer* layer) const {
    if (!layer || !liveLayers_.count(layer)) return -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].get() == layer) return static_cast<int>(i);
    return -1;
}

bool Document::isLiveLayer(const Layer* layer) const { return layer && liveLayers_.count(layer) != 0; }

Layer* Document::layerBySerial(uint64_t serial) const {
    auto it = layerBySerial_.find(serial);
    return it == layerBySerial_.end() ? nullptr : it->second;
}

Art* Document::artBySerial(uint64_t serial) const {
    return artBySerial_.find(serial);
}

void Document::track(Art* art, Layer* layer) {
    // Children of a subtree belong to the same layer.
    art->layer = layer;
    if (art->serial == 0) art->serial = newSerial();
    live_.set(art);
    artBySerial_.set(art);
    for (const auto& c : art->children) track(c.get(), layer);
}

Art* Document::adopt(std::unique_ptr<Art> art, Art* parent, ArtChildren::const_iterator before, Layer* layer) {
    Art* raw = art.get();
    parent->children.insert(before, std::move(art));
    track(raw, layer);
    return raw;
}

void Document::forget(Art* art) {
    live_.erase(reinterpret_cast<uintptr_t>(art));
    artBySerial_.erase(art->serial);
    for (auto& c : art->children) forget(c.get());
}

namespace {
// The container where art placed by paint order relative to prep goes, and
// the member it goes above (the container's end: at the bottom).
bool placement(const Document& doc, int16_t paintOrder, Art* prep, Art*& parent,
               ArtChildren::const_iterator& before) {
    switch (paintOrder) {
        case kPlaceInsideOnTop:
        case kPlaceInsideOnBottom:
            if (!prep || !prep->isContainer()) return false;
            parent = prep;
            before = paintOrder == kPlaceInsideOnTop ? prep->children.begin() : prep->children.end();
            return true;
        case kPlaceAbove:
        case kPlaceBelow:
            if (!prep || !prep->parent) return false;  // a root group has no siblings
            parent = prep->parent;
            before = paintOrder == kPlaceAbove ? prep->place() : std::next(prep->place());
            return true;
        case kPlaceAboveAll:
        case kPlaceBelowAll: {
            if (doc.layers.empty()) return false;
            Layer* layer = paintOrder == kPlaceAboveAll ? doc.layers.front().get() : doc.layers.back().get();
            parent = layer->root.get();
            before = paintOrder == kPlaceAboveAll ? parent->children.begin() : parent->children.end();
            return true;
        }
        default: return false;
    }
}
}  // namespace

Art* Document::destination(int16_t paintOrder, Art* prep) const {
    if (!prep) {
        if (paintOrder != kPlaceAboveAll && paintOrder != kPlaceBelowAll) {
            if (!currentLayer) return nullptr;
            prep = currentLayer->root.get();
            paintOrder = kPlaceInsideOnTop;
        }
    } else if (!isLive(prep)) {
        return nullptr;
    }
    Art* parent = nullptr;
    ArtChildren::const_iterator before;
    return placement(*this, paintOrder, prep, parent, before) ? parent : nullptr;
}

Art* Document::newArt(int16_t type, int16_t paintOrder, Art* prep) {
    if (!prep) {
        if (!currentLayer) return nullptr;
        if (paintOrder != kPlaceAboveAll && paintOrder != kPlaceBelowAll) {
            prep = currentLayer->root.get();
            paintOrder = kPlaceInsideOnTop;
        }
    } else if (!isLive(prep)) {
        return nullptr;
    }
    if (layers.empty()) return nullptr;
    Art* parent = nullptr;
    ArtChildren::const_iterator before;
    if (!placement(*this, paintOrder, prep, parent, before)) return nullptr;
    if (live_.size() >= maxArt) throw TooManyObjects(maxArt, live_.size(), 1);
    auto art = std::make_unique<Art>();
    art->type = type;
    // New art shares the current style while it stays the same.
    if (!samePathStyle(currentShared_, currentStyle)) currentShared_ = SharedStyle(currentStyle);
    art->style = currentShared_;
    return adopt(std::move(art), parent, before, parent->layer);
}

Art* Document::appendChild(Art* parent, int16_t type) {
    if (!isLive(parent)) return nullptr;
    auto art = std::make_unique<Art>();
    art->type = type;
    return adopt(std::move(art), parent, parent->children.end(), parent->layer);
}

void Document::disposeArt(Art* art) {
    if (!isLive(art) || !art->parent) return;  // root groups go with their layer
    forget(art);
    art->parent->children.take(*art);  // and the subtree goes with it
}

bool Document::reorderArt(Art* art, int16_t paintOrder, Art* prep) {
    if (!isLive(art) || !art->parent || !isLive(prep)) return false;
    for (Art* a = prep; a; a = a->parent)
        if (a == art) return false;  // cannot move art into itself
    // prep is outside art, so the place found stays where it is when art leaves its own.
    Art* parent = nullptr;
    ArtChildren::const_iterator before;
    if (!placement(*this, paintOrder, prep, parent, before)) return false;
    parent->children.moveHere(before, *art);
    if (art->layer != parent->layer) track(art, parent->layer);
    return true;
}

namespace {
// A copy of a subtree with new identities (serial 0 until it joins a
// document). keepIds also keeps the ids and source elements read from a
// file: right for a snapshot that replaces the original, wrong for a
// duplicate beside it.
std::unique_ptr<Art> deepCopy(const Art& src, bool keepIds = false) {
    auto copy = std::make_unique<Art>();
    if (keepIds) {
        copy->svgId = src.svgId;
        copy->sourceIndex = src.sourceIndex;
        copy->classSource = src.classSource;
    } else {
        copy->classSource = src.sourceIndex ? src.sourceIndex : src.classSource;
    }
    copy->type = src.type;
    copy->name = src.name;
    copy->attrs = src.attrs;
    copy->segments = src.segments;
    if (!src.segmentSelection().empty()) copy->editSegmentSelection() = src.segmentSelection();
    copy->closed = src.closed;
    copy->style = src.style;
    copy->opacity = src.opacity;
    if (src.dictionary) copy->dictionary = std::make_shared<Dictionary>(*src.dictionary);
    copy->text = src.text;
    copy->moved = src.moved;
    for (const auto& e : src.effects())
        copy->editEffects().push_back(
            {e.effectName, e.parameters ? std::make_shared<Dictionary>(*e.parameters) : nullptr});
    copy->setEffectOutput(src.effectOutput());
    for (const auto& c : src.children) copy->children.push_back(deepCopy(*c, keepIds));
    return copy;
}
}  // namespace

namespace {
size_t treeSize(const Art& art) {
    size_t n = 1;
    for (const auto& c : art.children) n += treeSize(*c);
    return n;
}
}  // namespace

Art* Document::duplicateArt(const Art* art, int16_t paintOrder, Art* prep) {
    if (!isLive(art) || !isLive(prep)) return nullptr;
    Art* parent = nullptr;
    ArtChildren::const_iterator before;
    if (!placement(*this, paintOrder, prep, parent, before)) return nullptr;
    const size_t copies = treeSize(*art);
    if (copies > maxArt || live_.size() > maxArt - copies) throw TooManyObjects(maxArt, live_.size(), copies);
    return adopt(deepCopy(*art), parent, before, parent->layer);
}

std::string groupedNumber(size_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string TooManyObjects::words() const {
    return "too many objects (limit " + groupedNumber(limit) + "): the document holds " + groupedNumber(held) +
           " and was to take " + groupedNumber(adding) + " more";
}

bool Document::isEditable(const Art* art) const {
    if (!isLive(art)) return false;
    if (art->layer && (!art->layer->visible || !art->layer->editable)) return false;
    for (const Art* a = art; a; a = a->parent)
        if (a->attrs & (kArtLocked | kArtHidden)) return false;
    return true;
}

namespace {
void visitTree(Art* art, const std::function<void(Art*)>& visit, bool content) {
    if (!content && art->outOfReach()) return;
    visit(art);
    if (!content && art->hidesContent()) return;
    for (auto& c : art->children) visitTree(c.get(), visit, content);
}

// Clears the selection of art that may not hold it (see normaliseSelection).
void normaliseTree(Art* art, bool blocked) {
    blocked = blocked || (art->attrs & (kArtLocked | kArtHidden));
    if (blocked) {
        art->attrs &= ~kArtSelected;
        art->clearSegmentSelection();
    }
    if (art->hidesContent()) {
        Document::setSelected(art, (art->attrs & kArtSelected) != 0);
        return;
    }
    for (auto& c : art->children) normaliseTree(c.get(), blocked);
}

void transformPoint(FloatPoint& p, const FloatMatrix& m) {
    const float x = p.x, y = p.y;
    p.x = m.a * x + m.c * y + m.tx;
    p.y = m.b * x + m.d * y + m.ty;
}
}  // namespace

void Document::walk(const std::function<void(Art*)>& visit) const {
    for (const auto& l : layers) walkLayer(*l, visit);
}

void Document::walkLayer(const Layer& layer, const std::function<void(Art*)>& visit) {
    if (!layer.root) return;
    for (auto& c : layer.root->children) visitTree(c.get(), visit, false);
}

void Document::walkWithContent(const std::function<void(Art*)>& visit) const {
    for (const auto& l : layers) walkLayerWithContent(*l, visit);
}

void Document::walkLayerWithContent(const Layer& layer, const std::function<void(Art*)>& visit) {
    if (!layer.root) return;
    for (auto& c : layer.root->children) visitTree(c.get(), visit, true);
}

void Document::normaliseSelection() {
    for (const auto& l : layers)
        if (l->root)
            for (auto& c : l->root->children) normaliseTree(c.get(), !l->visible || !l->editable);
}

void Document::transform(Art& art, const FloatMatrix& m) {
    for (PathSegment& s : art.segments) {
        transformPoint(s.anchor, m);
        transformPoint(s.in, m);
        transformPoint(s.out, m);
    }
    if (art.text) transformPoint(art.text->anchor, m);
    // A symbol instance, and a copy of an element read from a file (a
    // duplicate, a placed symbol), keep how they were placed, so that the
    // writer places the element anew and what it refers to in its own
    // coordinates (paint servers, clip paths, masks, markers) goes with it.
    if (art.hidesContent() || (art.sourceIndex == 0 && art.classSource != 0))
        art.moved = Affine{m.a, m.b, m.c, m.d, m.tx, m.ty} * art.moved;
    for (auto& c : art.children) transform(*c, m);
}

void Document::copyArtworkFrom(const Document& source) {
    // Layers of this document that the source does not have go first.
    std::unordered_map<uint64_t, const Layer*> wanted;
    for (const auto& l : source.layers) wanted[l->serial] = l.get();
    for (size_t i = layers.size(); i-- > 0;) {
        if (!wanted.count(layers[i]->serial)) deleteLayer(layers[i].get());
    }
    // Then every source layer, in the source's order, with a copy of its art.
    std::vector<std::unique_ptr<Layer>> ordered;
    for (const auto& src : source.layers) {
        Layer* layer = layerBySerial(src->serial);
        if (!layer) layer = addLayer(layers.size(), src->serial);
        layer->title = src->title;
        layer->visible = src->visible;
        layer->editable = src->editable;
        forget(layer->root.get());
        layer->root = deepCopy(*src->root, true);
        track(layer->root.get(), layer);
        int index = layerIndex(layer);
        ordered.push_back(std::move(layers[static_cast<size_t>(index)]));
        layers.erase(layers.begin() + index);
    }
    layers = std::move(ordered);
    currentLayer = source.currentLayer ? layerBySerial(source.currentLayer->serial) : nullptr;
    if (!currentLayer && !layers.empty()) currentLayer = layers.front().get();
}

std::unique_ptr<Document> Document::clone() const {
    auto copy = std::make_unique<Document>();
    copy->pageSize = pageSize;
    copy->rulerOrigin = rulerOrigin;
    copy->fileName = fileName;
    copy->dictionary = std::make_shared<Dictionary>(*dictionary);
    copy->swatches = swatches;
    copy->currentStyle = currentStyle;
    copy->source = source;
    copy->copyArtworkFrom(*this);
    return copy;
}

void Document::restoreArtwork(const Document& snapshot) { copyArtworkFrom(snapshot); }

FloatRect segmentsBounds(const std::vector<PathSegment>& segments, bool closed) {
    FloatRect r{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    DrawnPathBounds(segments, closed, r);
    return r;
}

bool Document::bounds(const Art* art, FloatRect& out) const {
    bool any = false;
    FloatRect r{};
    std::function<void(const Art*)> rec = [&](const Art* a) {
        FloatRect b{};
        bool has = false;
        if (!a->segments.empty()) {
            b = segmentsBounds(a->segments, a->closed);
            has = true;
        } else if (a->text) {
            b = {a->text->anchor.x, a->text->anchor.y, a->text->anchor.x, a->text->anchor.y};
            has = true;
        }
        if (has) {
            if (!any) {
                r = b;
                any = true;
            } else {
                r.left = std::min(r.left, b.left);
                r.right = std::max(r.right, b.right);
                r.bottom = std::min(r.bottom, b.bottom);
                r.top = std::max(r.top, b.top);
            }
        }
        for (const auto& c : a->children) rec(c.get());
    };
    rec(art);
    if (any) out = r;
    return any;
}

bool Art::outOfReach() const {
    if (type == kPathArt || type == kForeignPathArt) return segments.size() > kMaxModuleSegments;
    if (type == kCompoundPathArt)
        for (const auto& member : children)
            if (member->segments.size() > kMaxModuleSegments) return true;
    return false;
}

namespace {
// Selects art and what it holds, leaving out locked or hidden members and
// what they hold (art itself is known to be selectable).
void selectOpen(Art* art) {
    if (art->outOfReach()) return;
    art->clearSegmentSelection();
    art->attrs |= kArtSelected;
    if (art->hidesContent()) {
        Document::setSelected(art, true);  // a symbol instance's content follows it
        return;
    }
    for (auto& c : art->children)
        if (!(c->attrs & (kArtLocked | kArtHidden))) selectOpen(c.get());
}
}  // namespace

bool Document::selectEditable(Art* art) const {
    if (!isEditable(art) || art->outOfReach()) return false;
    selectOpen(art);
    return true;
}

void Document::setSelected(Art* art, bool selected) {
    if (art->outOfReach()) return;
    art->clearSegmentSelection();
    if (selected)
        art->attrs |= kArtSelected;
    else
        art->attrs &= ~kArtSelected;
    for (auto& c : art->children) setSelected(c.get(), selected);
}

int16_t Art::segmentSelectionAt(size_t index) const {
    if (index >= segments.size()) return int16_t{kSegmentNotSelected};
    const std::vector<uint8_t>& selection = segmentSelection();
    if (selection.empty())
        return (attrs & kArtSelected) ? int16_t{kSegmentAnchorSelected} : int16_t{kSegmentNotSelected};
    return index < selection.size() ? int16_t{selection[index]} : int16_t{kSegmentNotSelected};
}

void Art::setSegmentSelection(size_t index, int16_t state) {
    if (index >= segments.size()) return;
    if (segmentSelection().empty()) {
        const auto all = static_cast<uint8_t>(segmentSelectionAt(0));
        editSegmentSelection().assign(segments.size(), all);
    }
    editSegmentSelection()[index] = static_cast<uint8_t>(state);
    normaliseSegmentSelection();
}

void Art::normaliseSegmentSelection() {
    if (segmentSelection().empty()) return;
    std::vector<uint8_t>& selection = editSegmentSelection();
    selection.resize(segments.size(), kSegmentNotSelected);
    if (segments.empty()) {
        selection.clear();
        return;
    }
    const bool all =
        std::all_of(selection.begin(), selection.end(), [](uint8_t s) { return s == kSegmentAnchorSelected; });
    const bool none =
        std::all_of(selection.begin(), selection.end(), [](uint8_t s) { return s == kSegmentNotSelected; });
    if (all || none) selection.clear();
    if (none)
        attrs &= ~kArtSelected;
    else
        attrs |= kArtSelected;
    if (!all)
        for (Art* a = parent; a; a = a->parent) a->attrs &= ~kArtSelected;
}

void Art::segmentsInserted(size_t position, size_t count) {
    if (segmentSelection().empty()) return;
    std::vector<uint8_t>& selection = editSegmentSelection();
    position = std::min(position, selection.size());
    selection.insert(selection.begin() + static_cast<std::ptrdiff_t>(position), count,
                     static_cast<uint8_t>(kSegmentNotSelected));
    normaliseSegmentSelection();
}

void Art::releaseSpareSegments() {
    // Small paths keep their storage: the saving would not pay for the copy.
    constexpr size_t kKeptCapacity = 16;
    if (segments.capacity() > kKeptCapacity && segments.size() <= segments.capacity() / 4) segments.shrink_to_fit();
    if (extras_) {
        std::vector<uint8_t>& selection = extras_->segmentSelection;
        if (selection.capacity() > kKeptCapacity && selection.size() <= selection.capacity() / 4)
            selection.shrink_to_fit();
    }
}

void Art::segmentsErased(size_t position, size_t count) {
    if (segmentSelection().empty() || position >= segmentSelection().size()) return;
    std::vector<uint8_t>& selection = editSegmentSelection();
    count = std::min(count, selection.size() - position);
    const auto first = selection.begin() + static_cast<std::ptrdiff_t>(position);
    selection.erase(first, first + static_cast<std::ptrdiff_t>(count));
    normaliseSegmentSelection();
}

}  // namespace host::model
