// The document model: layer and art trees with handle checking.
#include <host/document.hpp>

#include <algorithm>
#include <limits>

namespace host {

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
    return true;
}

int Art::indexInParent() const {
    const std::vector<std::unique_ptr<Art>>* siblings = nullptr;
    if (parent) siblings = &parent->children;
    if (!siblings) return -1;
    for (size_t i = 0; i < siblings->size(); ++i)
        if ((*siblings)[i].get() == this) return static_cast<int>(i);
    return -1;
}

Document::Document() {
    // A new document has one layer, as a drawing application's does.
    insertLayer(nullptr, kPlaceAboveAll, "Layer 1");
}

Document::~Document() = default;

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
    auto layer = std::make_unique<Layer>();
    layer->title = title;
    layer->root = std::make_unique<Art>();
    layer->root->type = kGroupArt;
    layer->root->layer = layer.get();
    live_.insert(layer->root.get());
    Layer* raw = layer.get();
    liveLayers_.insert(raw);
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(position), std::move(layer));
    if (!currentLayer) currentLayer = raw;
    return raw;
}

void Document::deleteLayer(Layer* layer) {
    int index = layerIndex(layer);
    if (index < 0) return;
    forget(layer->root.get());
    liveLayers_.erase(layer);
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

Art* Document::adopt(std::unique_ptr<Art> art, Art* parent, size_t position, Layer* layer) {
    Art* raw = art.get();
    raw->parent = parent;
    // Children of the new subtree belong to the same layer.
    std::function<void(Art*)> mark = [&](Art* a) {
        a->layer = layer;
        live_.insert(a);
        for (auto& c : a->children) {
            c->parent = a;
            mark(c.get());
        }
    };
    mark(raw);
    position = std::min(position, parent->children.size());
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(position), std::move(art));
    return raw;
}

void Document::forget(Art* art) {
    live_.erase(art);
    for (auto& c : art->children) forget(c.get());
}

namespace {
// The container and index where art placed by paint order relative to prep goes.
bool placement(const Document& doc, int16_t paintOrder, Art* prep, Art*& parent, size_t& position) {
    switch (paintOrder) {
        case kPlaceInsideOnTop:
        case kPlaceInsideOnBottom:
            if (!prep || !prep->isContainer()) return false;
            parent = prep;
            position = paintOrder == kPlaceInsideOnTop ? 0 : prep->children.size();
            return true;
        case kPlaceAbove:
        case kPlaceBelow: {
            if (!prep || !prep->parent) return false;  // a root group has no siblings
            parent = prep->parent;
            int index = prep->indexInParent();
            if (index < 0) return false;
            position = static_cast<size_t>(index) + (paintOrder == kPlaceBelow ? 1 : 0);
            return true;
        }
        case kPlaceAboveAll:
        case kPlaceBelowAll: {
            if (doc.layers.empty()) return false;
            Layer* layer = paintOrder == kPlaceAboveAll ? doc.layers.front().get() : doc.layers.back().get();
            parent = layer->root.get();
            position = paintOrder == kPlaceAboveAll ? 0 : parent->children.size();
            return true;
        }
        default: return false;
    }
}
}  // namespace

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
    size_t position = 0;
    if (!placement(*this, paintOrder, prep, parent, position)) return nullptr;
    auto art = std::make_unique<Art>();
    art->type = type;
    art->style = currentStyle;
    return adopt(std::move(art), parent, position, parent->layer);
}

Art* Document::appendChild(Art* parent, int16_t type) {
    if (!isLive(parent)) return nullptr;
    auto art = std::make_unique<Art>();
    art->type = type;
    return adopt(std::move(art), parent, parent->children.size(), parent->layer);
}

void Document::disposeArt(Art* art) {
    if (!isLive(art) || !art->parent) return;  // root groups go with their layer
    forget(art);
    Art* parent = art->parent;
    int index = art->indexInParent();
    if (index >= 0) parent->children.erase(parent->children.begin() + index);
}

bool Document::reorderArt(Art* art, int16_t paintOrder, Art* prep) {
    if (!isLive(art) || !art->parent || !isLive(prep)) return false;
    for (Art* a = prep; a; a = a->parent)
        if (a == art) return false;  // cannot move art into itself
    // Detach first, then compute the target (indexes may shift).
    Art* oldParent = art->parent;
    int index = art->indexInParent();
    std::unique_ptr<Art> owned = std::move(oldParent->children[static_cast<size_t>(index)]);
    oldParent->children.erase(oldParent->children.begin() + index);
    Art* parent = nullptr;
    size_t position = 0;
    if (!placement(*this, paintOrder, prep, parent, position)) {
        oldParent->children.insert(oldParent->children.begin() + index, std::move(owned));
        return false;
    }
    adopt(std::move(owned), parent, position, parent->layer);
    return true;
}

namespace {
std::unique_ptr<Art> deepCopy(const Art& src) {
    auto copy = std::make_unique<Art>();
    copy->type = src.type;
    copy->name = src.name;
    copy->attrs = src.attrs;
    copy->segments = src.segments;
    copy->closed = src.closed;
    copy->style = src.style;
    copy->opacity = src.opacity;
    if (src.dictionary) copy->dictionary = std::make_shared<Dictionary>(*src.dictionary);
    copy->text = src.text;
    for (const auto& e : src.effects)
        copy->effects.push_back({e.effectName, e.parameters ? std::make_shared<Dictionary>(*e.parameters) : nullptr});
    for (const auto& c : src.children) copy->children.push_back(deepCopy(*c));
    return copy;
}
}  // namespace

Art* Document::duplicateArt(const Art* art, int16_t paintOrder, Art* prep) {
    if (!isLive(art) || !isLive(prep)) return nullptr;
    Art* parent = nullptr;
    size_t position = 0;
    if (!placement(*this, paintOrder, prep, parent, position)) return nullptr;
    return adopt(deepCopy(*art), parent, position, parent->layer);
}

bool Document::isEditable(const Art* art) const {
    if (!isLive(art)) return false;
    if (art->layer && (!art->layer->visible || !art->layer->editable)) return false;
    for (const Art* a = art; a; a = a->parent)
        if (a->attrs & (kArtLocked | kArtHidden)) return false;
    return true;
}

void Document::walk(const std::function<void(Art*)>& visit) const {
    std::function<void(Art*)> rec = [&](Art* a) {
        visit(a);
        for (auto& c : a->children) rec(c.get());
    };
    for (const auto& l : layers)
        for (auto& c : l->root->children) rec(c.get());
}

FloatRect segmentsBounds(const std::vector<PathSegment>& segments) {
    FloatRect r{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    for (const auto& s : segments) {
        for (const FloatPoint& p : {s.anchor, s.in, s.out}) {
            r.left = std::min(r.left, p.x);
            r.right = std::max(r.right, p.x);
            r.bottom = std::min(r.bottom, p.y);
            r.top = std::max(r.top, p.y);
        }
    }
    return r;
}

bool Document::bounds(const Art* art, FloatRect& out) const {
    bool any = false;
    FloatRect r{};
    std::function<void(const Art*)> rec = [&](const Art* a) {
        FloatRect b{};
        bool has = false;
        if (!a->segments.empty()) {
            b = segmentsBounds(a->segments);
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

void Document::setSelected(Art* art, bool selected) {
    if (selected)
        art->attrs |= kArtSelected;
    else
        art->attrs &= ~kArtSelected;
    for (auto& c : art->children) setSelected(c.get(), selected);
}

}  // namespace host
