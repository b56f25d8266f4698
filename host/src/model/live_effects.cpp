#include <host/model/live_effects.hpp>

#include <cstring>
#include <string>

namespace host::inline model {

namespace {

template <class A, class Out>
void collectPaths(A& art, Out& out) {
    if (art.type == kPathArt) out.push_back(&art);
    for (const auto& c : art.children) collectPaths(static_cast<A&>(*c), out);
}

// FNV-1a over bytes; floats go in by their bits, so that any change counts.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    void number(uint64_t v) { bytes(&v, sizeof v); }
    void text(const std::string& s) {
        number(s.size());
        bytes(s.data(), s.size());
    }
};

void hashTree(Hash& h, const Art& art) {
    h.number(uint64_t(uint16_t(art.type)));
    h.number(art.closed);
    h.number(art.segments.size());
    for (const PathSegment& s : art.segments) {
        h.bytes(&s.anchor, sizeof s.anchor);
        h.bytes(&s.in, sizeof s.in);
        h.bytes(&s.out, sizeof s.out);
        h.number(s.corner);
    }
    h.number(art.effects().size());
    for (const EffectInstance& e : art.effects()) {
        h.text(e.effectName);
        h.number(e.parameters ? e.parameters->entries.size() : 0);
        if (!e.parameters) continue;
        for (const auto& [key, entry] : e.parameters->entries) {
            h.text(key);
            h.number(uint64_t(uint16_t(entry.type)));
            h.number(uint64_t(uint32_t(entry.integer)));
            h.bytes(&entry.real, sizeof entry.real);
            h.text(entry.string);
        }
    }
    h.number(art.children.size());
    for (const auto& c : art.children) hashTree(h, *c);
}

}  // namespace

void effectPaths(const Art& art, std::vector<const Art*>& out) { collectPaths(art, out); }
void effectPaths(Art& art, std::vector<Art*>& out) { collectPaths(art, out); }

std::vector<PathGeometry> effectPathGeometry(const Art& art) {
    std::vector<const Art*> paths;
    effectPaths(art, paths);
    std::vector<PathGeometry> geometry;
    geometry.reserve(paths.size());
    for (const Art* p : paths) geometry.push_back({p->segments, p->closed});
    return geometry;
}

bool insideEffectArt(const Art& art) {
    for (const Art* p = art.parent; p && p->parent; p = p->parent)
        if (!p->effects().empty()) return true;
    return false;
}

uint64_t effectInputHash(const Art& art) {
    Hash h;
    h.text(art.layer ? art.layer->title : std::string());
    hashTree(h, art);
    return h.value;
}

PathGeometry shownGeometry(const Art& path) {
    const Art* owner = nullptr;
    for (const Art* a = &path; a && a->parent; a = a->parent)
        if (!a->effects().empty()) owner = a;
    if (owner && owner->effectOutput()) {
        std::vector<const Art*> paths;
        effectPaths(*owner, paths);
        if (paths.size() == owner->effectOutput()->paths.size())
            for (size_t i = 0; i < paths.size(); ++i)
                if (paths[i] == &path) return owner->effectOutput()->paths[i];
    }
    return {path.segments, path.closed};
}

}  // namespace host::model
