#include "summary.hpp"

#include <host/runtime/runtime.hpp>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <cstring>

namespace plughost {

namespace {

// A hash of the values fed to it, field by field (never over padding),
// eight bytes at a time: a whole map's points are hashed before and after
// every operation.
class Hasher {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        if (size) {
            uint64_t w = 0;
            std::memcpy(&w, p, size);
            word(w ^ (uint64_t{size} << 56));
        }
    }
    template <class T>
    void value(T v) {
        static_assert(std::is_arithmetic_v<T>);
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
    void point(const FloatPoint& p) {
        static_assert(sizeof p == 2 * sizeof(float));
        bytes(&p, sizeof p);
    }
    void color(const Color& c) {
        value(c.kind);
        value(c.gray);
        for (float f : {c.cmyk.cyan, c.cmyk.magenta, c.cmyk.yellow, c.cmyk.black, c.rgb.red, c.rgb.green, c.rgb.blue,
                        c.tint})
            value(f);
        bytes(c.spotName, strnlen(c.spotName, sizeof c.spotName));
    }
    void dictionary(const host::Dictionary* d) {
        value(d ? d->entries.size() : size_t{0});
        if (!d) return;
        for (const auto& [key, e] : d->entries) {
            text(key);
            value(e.type);
            value(e.integer);
            value(e.real);
            text(e.string);
        }
    }
    // A path's points in chains side by side, its corner flags eight to a
    // word: the longest part of a document's hash, taken twice an operation.
    void segments(const std::vector<PathSegment>& list) {
        value(list.size());
        Hasher anchors, in, out, corners;
        uint64_t packed = 0;
        size_t count = 0;
        for (const PathSegment& s : list) {
            anchors.point(s.anchor);
            in.point(s.in);
            out.point(s.out);
            packed = packed << 8 | s.corner;
            if (++count % 8 == 0) {
                corners.value(packed);
                packed = 0;
            }
        }
        corners.value(packed);
        value(anchors.result());
        value(in.result());
        value(out.result());
        value(corners.result());
    }
    uint64_t result() const { return hash_; }

private:
    // Multiply and fold: every bit of the word reaches the high half, which
    // the fold brings back down for the next word.
    void word(uint64_t w) {
        hash_ = (hash_ ^ w) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
    }
    uint64_t hash_ = 14695981039346656037ull;
};

uint64_t fingerprint(const host::Art& a) {
    Hasher h;
    h.value(a.type);
    h.text(a.name);
    h.value(a.attrs & ~(kArtSelected | kArtFullySelected));
    h.segments(a.segments);
    h.value(a.closed);
    // A symbol instance's content is not walked: it changes only as the instance moves.
    if (a.hidesContent())
        for (double v : {a.moved->a, a.moved->b, a.moved->c, a.moved->d, a.moved->e, a.moved->f}) h.value(v);
    const PathStyle& st = a.style;
    h.value(st.fillPaint);
    h.color(st.fill.color);
    h.value(st.fill.overprint);
    h.value(st.evenOdd);
    h.value(st.strokePaint);
    h.color(st.stroke.color);
    h.value(st.stroke.overprint);
    h.value(st.stroke.width);
    h.value(st.stroke.dash.length);
    h.value(st.stroke.dash.offset);
    for (float f : st.stroke.dash.array) h.value(f);
    h.value(st.stroke.cap);
    h.value(st.stroke.join);
    h.value(st.stroke.miterLimit);
    h.value(st.clip);
    h.value(st.lockClip);
    h.value(a.opacity);
    h.dictionary(a.dictionary.get());
    h.value(a.text.has_value());
    if (a.text) {
        h.point(a.text->anchor);
        h.value(a.text->orientation);
        h.value(a.text->fontSize);
        h.text(a.text->contents);
        h.value(a.text->inPath);
    }
    h.value(a.effects().size());
    for (const auto& e : a.effects()) {
        h.text(e.effectName);
        h.dictionary(e.parameters.get());
    }
    return h.result();
}

// Positions of the longest increasing run (not necessarily contiguous) of values.
std::vector<bool> longestIncreasing(const std::vector<uint32_t>& values) {
    std::vector<size_t> tails;              // index of the smallest tail of each length
    std::vector<size_t> previous(values.size(), SIZE_MAX);
    for (size_t i = 0; i < values.size(); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](size_t t, uint32_t v) { return values[t] < v; });
        if (it != tails.begin()) previous[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(i);
        else
            *it = i;
    }
    std::vector<bool> kept(values.size(), false);
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) kept[i] = true;
    return kept;
}

}  // namespace

// The message log's keys in the document dictionary.
bool isLogKey(const std::string& key) {
    return key == "ActuellMessages" || key.rfind("PlugInMessage", 0) == 0;
}

DocumentState::DocumentState(const host::Document* document) {
    if (!document) return;
    art_.reserve(document->liveArtCount());
    for (size_t i = 0; i < document->layers.size(); ++i) {
        const host::Layer& layer = *document->layers[i];
        Hasher h;
        h.text(layer.title);
        h.value(layer.visible);
        h.value(layer.editable);
        layers_.emplace(layer.serial, LayerRecord{h.result(), static_cast<uint32_t>(i)});
    }
    if (document->dictionary) {
        Hasher dictionary;
        Hasher log;
        size_t logKeys = 0;
        for (const auto& [key, e] : document->dictionary->entries) {
            const bool inLog = isLogKey(key);
            logKeys += inLog;
            Hasher& h = inLog ? log : dictionary;
            h.text(key);
            h.value(e.type);
            h.value(e.integer);
            h.value(e.real);
            h.text(e.string);
        }
        // An empty dictionary is no dictionary (0, as without a document).
        dictionary_ = document->dictionary->entries.size() > logKeys ? dictionary.result() : 0;
        log_ = logKeys ? log.result() : 0;
        logEntries_ = host::readMessageLog(*document->dictionary).size();
    }
    art_.reserve(document->liveArtCount());
    // The walk's current chain of containers with their places: the walk
    // visits a container before its members.
    std::vector<std::pair<const host::Art*, uint64_t>> chain;
    document->walk([&](host::Art* a) {
        ArtRecord r;
        r.serial = a->serial;
        r.fingerprint = fingerprint(*a);
        const bool onLayer = !a->parent || !a->parent->parent;
        r.parent = onLayer ? (a->layer ? a->layer->serial : 0) : a->parent->serial;
        const int index = a->indexInParent();
        r.position = index < 0 ? 0 : static_cast<uint32_t>(index);
        uint64_t parentPlace = r.parent;
        if (!onLayer) {
            while (!chain.empty() && chain.back().first != a->parent) chain.pop_back();
            parentPlace = chain.empty() ? 0 : chain.back().second;
        } else {
            chain.clear();
        }
        Hasher place;
        place.value(parentPlace);
        place.value(r.position);
        place.value(a->type);
        place.text(a->name);
        r.place = place.result();
        r.selected = (a->attrs & kArtSelected) != 0;
        r.segmentSelection = a->segmentSelection();
        if (r.selected) ++selected_;
        if (!a->children.empty()) chain.emplace_back(a, r.place);
        art_.push_back(std::move(r));
    });
    bySerial_.resize(art_.size());
    for (uint32_t i = 0; i < bySerial_.size(); ++i) bySerial_[i] = i;
    // Serials are unique; art read in one go mostly comes in runs of rising
    // or falling serials, which the sort takes quickly.
    std::sort(bySerial_.begin(), bySerial_.end(),
              [&](uint32_t x, uint32_t y) { return art_[x].serial < art_[y].serial; });
}

ChangeSummary compare(const DocumentState& before, const DocumentState& after) {
    ChangeSummary s;
    s.selectedBefore = before.selectedCount();
    s.selectedAfter = after.selectedCount();
    const auto& oldArt = before.art();
    const auto& newArt = after.art();
    // Which art of before each art of after is: the same serial (the two
    // lists by serial side by side), else the art gone from the same place.
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> was(newArt.size(), kNone);  // after index -> before index
    std::vector<uint32_t> fresh;                       // after indexes of serials new to after
    std::unordered_map<uint64_t, uint32_t> gone;       // place -> before index, of art whose serial is gone
    {
        const auto& o = before.bySerial();
        const auto& n = after.bySerial();
        size_t i = 0, j = 0;
        while (i < o.size() || j < n.size()) {
            if (j == n.size() || (i < o.size() && oldArt[o[i]].serial < newArt[n[j]].serial)) {
                gone.emplace(oldArt[o[i]].place, o[i]);
                ++i;
            } else if (i == o.size() || newArt[n[j]].serial < oldArt[o[i]].serial) {
                fresh.push_back(n[j]);
                ++j;
            } else {
                was[n[j]] = o[i];
                ++i, ++j;
            }
        }
    }
    // Art matched by its place stands for the art it replaced, also as a parent.
    std::unordered_map<uint64_t, uint64_t> replaced;  // after serial -> before serial
    size_t matched = newArt.size() - fresh.size();
    for (uint32_t k : fresh) {
        if (auto it = gone.find(newArt[k].place); it != gone.end()) {
            was[k] = it->second;
            replaced.emplace(newArt[k].serial, oldArt[it->second].serial);
            gone.erase(it);
            ++matched;
        }
    }
    auto parentBefore = [&](uint64_t parent) {
        auto it = replaced.find(parent);
        return it == replaced.end() ? parent : it->second;  // the same art, a layer, or art that is new
    };
    // Survivors that stayed in their container, by container, in their new order.
    std::unordered_map<uint64_t, std::vector<std::pair<uint32_t, uint32_t>>> stayed;  // new, old position
    std::vector<uint64_t> parents;
    uint64_t lastParent = 0;
    std::vector<std::pair<uint32_t, uint32_t>>* lastSlot = nullptr;
    for (size_t k = 0; k < newArt.size(); ++k) {
        const DocumentState::ArtRecord& now = newArt[k];
        if (was[k] == kNone) {
            ++s.created;
            s.selectionChanged |= now.selected;
            continue;
        }
        const DocumentState::ArtRecord& old = oldArt[was[k]];
        if (old.selected != now.selected || old.segmentSelection != now.segmentSelection) s.selectionChanged = true;
        if (old.fingerprint != now.fingerprint || old.parent != parentBefore(now.parent)) {
            ++s.changed;
            continue;
        }
        if (!lastSlot || lastParent != old.parent) {
            auto [slot, added] = stayed.try_emplace(old.parent);
            if (added) parents.push_back(old.parent);
            lastParent = old.parent;
            lastSlot = &slot->second;
        }
        lastSlot->emplace_back(now.position, old.position);
    }
    s.deleted = oldArt.size() - matched;
    for (const auto& [place, index] : gone) s.selectionChanged |= oldArt[index].selected;
    // Art that moved among its siblings: those outside the longest run that kept its order.
    for (uint64_t parent : parents) {
        auto& children = stayed[parent];
        std::sort(children.begin(), children.end());
        std::vector<uint32_t> old;
        old.reserve(children.size());
        for (const auto& c : children) old.push_back(c.second);
        const std::vector<bool> kept = longestIncreasing(old);
        s.changed += static_cast<size_t>(std::count(kept.begin(), kept.end(), false));
    }

    // Layers: by their identity; survivors that moved among each other count as changed.
    std::vector<std::pair<uint32_t, uint32_t>> layerOrder;  // new, old position
    for (const auto& [serial, now] : after.layers()) {
        auto it = before.layers().find(serial);
        if (it == before.layers().end()) {
            ++s.layersCreated;
        } else if (it->second.fingerprint != now.fingerprint) {
            ++s.layersChanged;
        } else {
            layerOrder.emplace_back(now.position, it->second.position);
        }
    }
    for (const auto& [serial, old] : before.layers()) s.layersDeleted += after.layers().count(serial) ? 0 : 1;
    std::sort(layerOrder.begin(), layerOrder.end());
    std::vector<uint32_t> oldOrder;
    for (const auto& l : layerOrder) oldOrder.push_back(l.second);
    const std::vector<bool> keptOrder = longestIncreasing(oldOrder);
    s.layersChanged += static_cast<size_t>(std::count(keptOrder.begin(), keptOrder.end(), false));

    s.dictionaryChanged = before.dictionaryFingerprint() != after.dictionaryFingerprint();
    s.logEntriesAdded = static_cast<long long>(after.logEntries()) - static_cast<long long>(before.logEntries());
    s.logChanged = s.logEntriesAdded != 0 || before.logFingerprint() != after.logFingerprint();
    return s;
}

std::string ChangeSummary::line() const {
    std::string failed;
    if (hostCallsFailed)
        failed = "; " + std::to_string(hostCallsFailed) + (hostCallsFailed == 1 ? " host call" : " host calls") +
                 " failed: out of memory";
    if (none()) return "no change" + failed;
    std::string text = "changed: " + std::to_string(created) + " created, " + std::to_string(deleted) +
                       " deleted, " + std::to_string(changed) + " changed; selection " +
                       std::to_string(selectedBefore) + " \u2192 " + std::to_string(selectedAfter);
    auto layers = [&](size_t count, const char* what) {
        if (count) text += "; " + std::to_string(count) + (count == 1 ? " layer " : " layers ") + what;
    };
    layers(layersCreated, "created");
    layers(layersDeleted, "deleted");
    layers(layersChanged, "changed");
    if (dictionaryChanged) text += "; document dictionary changed";
    if (logEntriesAdded != 0) {
        const unsigned long long n =
            static_cast<unsigned long long>(logEntriesAdded < 0 ? -logEntriesAdded : logEntriesAdded);
        text += std::string("; log ") + (logEntriesAdded > 0 ? "+" : "\u2212") + std::to_string(n) +
                (n == 1 ? " entry" : " entries");
    } else if (logChanged) {
        text += "; log changed";
    }
    return text + failed;
}

}  // namespace plughost
