// Namespaces of names in a file (namespaces.hpp).
#include "namespaces.hpp"

#include "internal.hpp"

#include <algorithm>

namespace host::inline svg {

using std::string_view;

namespace {

bool ours(Namespace ns) {
    return ns == Namespace::Carto || ns == Namespace::Inkscape || ns == Namespace::Sodipodi || ns == Namespace::Xlink;
}

// The namespace a usual prefix stands for; None for any other prefix.
Namespace usualNamespace(string_view prefix) {
    if (prefix == "inkscape") return Namespace::Inkscape;
    if (prefix == "sodipodi") return Namespace::Sodipodi;
    if (prefix == "xlink") return Namespace::Xlink;
    if (prefix == "carto") return Namespace::Carto;
    return Namespace::None;
}

// The namespace of a prefix that no declaration in scope binds.
Namespace undeclared(string_view prefix) {
    if (prefix.empty() || prefix == "svg") return Namespace::Svg;
    if (prefix == "xml") return Namespace::Xml;
    return usualNamespace(prefix);
}

bool isDeclaration(string_view name) {
    return name.size() >= 5 && name.substr(0, 5) == "xmlns" && (name.size() == 5 || name[5] == ':');
}

}  // namespace

Namespace namespaceOf(string_view uri) {
    if (uri == "http://www.w3.org/2000/svg") return Namespace::Svg;
    if (uri == "urn:x-carto-host:svg") return Namespace::Carto;
    if (uri == "http://www.inkscape.org/namespaces/inkscape") return Namespace::Inkscape;
    if (uri == "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd") return Namespace::Sodipodi;
    if (uri == "http://www.w3.org/1999/xlink") return Namespace::Xlink;
    if (uri == "http://www.w3.org/XML/1998/namespace") return Namespace::Xml;
    return uri.empty() ? Namespace::None : Namespace::Other;
}

string_view namespaceUri(Namespace ns) {
    switch (ns) {
        case Namespace::Svg: return "http://www.w3.org/2000/svg";
        case Namespace::Carto: return "urn:x-carto-host:svg";
        case Namespace::Inkscape: return "http://www.inkscape.org/namespaces/inkscape";
        case Namespace::Sodipodi: return "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
        case Namespace::Xlink: return "http://www.w3.org/1999/xlink";
        case Namespace::Xml: return "http://www.w3.org/XML/1998/namespace";
        default: return {};
    }
}

string_view usualPrefix(Namespace ns) {
    switch (ns) {
        case Namespace::Svg: return "svg";
        case Namespace::Carto: return "carto";
        case Namespace::Inkscape: return "inkscape";
        case Namespace::Sodipodi: return "sodipodi";
        case Namespace::Xlink: return "xlink";
        case Namespace::Xml: return "xml";
        default: return {};
    }
}

std::unordered_map<string_view, Namespaces::Binding> Namespaces::initialBindings() {
    std::unordered_map<string_view, Binding> b;
    for (string_view p : {"", "svg", "xml", "carto", "inkscape", "sodipodi", "xlink"}) b[p].ns = undeclared(p);
    return b;
}

void Namespaces::declare(string_view prefix, Namespace ns, bool onRoot) {
    auto [it, added] = bindings_.try_emplace(prefix, Binding{ns, false, onRoot});
    if (!added) {
        Binding& b = it->second;
        if (onRoot) {
            // The root's declaration is what the whole file sees first.
            b.ns = ns;
            b.onRoot = true;
        } else if (b.ns != ns) {
            b.conflict = true;
        }
    }
    if (!prefix.empty() && ours(ns) && usualNamespace(prefix) == Namespace::None) oursUnusual_ = true;
    if (usualNamespace(prefix) != Namespace::None) {
        usual_ = true;
        for (string_view p : {"carto", "inkscape", "sodipodi", "xlink"})
            usual_ = usual_ && bindings_.at(p).ns == usualNamespace(p);
    }
}

void Namespaces::open(const pugi::xml_node& element, bool root) {
    opened_.push_back(hidden_.size());
    for (const pugi::xml_attribute& a : element.attributes()) {
        const string_view name = a.name();
        if (!isDeclaration(name)) continue;
        const string_view prefix = name.size() > 6 ? name.substr(6) : string_view();
        const Namespace ns = namespaceOf(trim(string_view(a.value())));
        declare(prefix, ns, root);
        auto [it, added] = scope_.try_emplace(prefix, ns);
        hidden_.push_back({prefix, added ? Namespace::None : it->second, !added});
        it->second = ns;
    }
    const string_view name = element.name();
    const size_t colon = name.find(':');
    resolve(element.internal_object(), colon == string_view::npos ? string_view() : name.substr(0, colon));
    for (const pugi::xml_attribute& a : element.attributes()) {
        const string_view an = a.name();
        const size_t c = an.find(':');
        if (c != string_view::npos && !isDeclaration(an)) resolve(a.internal_object(), an.substr(0, c));
    }
}

void Namespaces::close() {
    const size_t mark = opened_.back();
    opened_.pop_back();
    while (hidden_.size() > mark) {
        const Hidden& h = hidden_.back();
        if (h.bound) scope_[h.prefix] = h.ns;
        else scope_.erase(h.prefix);
        hidden_.pop_back();
    }
}

void Namespaces::resolve(const void* node, string_view prefix) {
    const auto here = scope_.find(prefix);
    const Namespace meant = here != scope_.end() ? here->second : undeclared(prefix);
    const auto first = bindings_.find(prefix);
    if (first == bindings_.end()) {
        undeclared_.emplace_back(node, prefix);  // nothing binds it (yet): it means nothing here
        return;
    }
    if (first->second.ns != meant) note(node, prefix, meant);
}

void Namespaces::finish() {
    for (const auto& [node, prefix] : undeclared_)
        if (auto it = bindings_.find(prefix); it != bindings_.end() && it->second.ns != Namespace::None)
            note(node, prefix, Namespace::None);
    scope_ = {};
    hidden_ = {};
    opened_ = {};
    undeclared_ = {};
}

Namespace Namespaces::tableOf(string_view prefix) const {
    if (usual_) {
        if (const Namespace ns = usualNamespace(prefix); ns != Namespace::None) return ns;
    }
    auto it = bindings_.find(prefix);
    return it == bindings_.end() ? Namespace::None : it->second.ns;
}

Namespace Namespaces::ofElement(const pugi::xml_node& element) const {
    const string_view name = element.name();
    const size_t colon = name.find(':');
    return lookup(element.internal_object(), colon == string_view::npos ? string_view() : name.substr(0, colon));
}

Namespace Namespaces::ofAttribute(const pugi::xml_attribute& attribute) const {
    const string_view name = attribute.name();
    const size_t colon = name.find(':');
    return colon == string_view::npos ? Namespace::None : lookup(attribute.internal_object(), name.substr(0, colon));
}

string_view Namespaces::svgName(const pugi::xml_node& element) const {
    const string_view name = element.name();
    const size_t colon = name.find(':');
    const string_view prefix = colon == string_view::npos ? string_view() : name.substr(0, colon);
    if (lookup(element.internal_object(), prefix) != Namespace::Svg) return {};
    return colon == string_view::npos ? name : name.substr(colon + 1);
}

bool Namespaces::is(const pugi::xml_node& element, Namespace ns, string_view local) const {
    const string_view name = element.name();
    const size_t colon = name.find(':');
    const string_view own = colon == string_view::npos ? name : name.substr(colon + 1);
    return own == local && ofElement(element) == ns;
}

pugi::xml_attribute Namespaces::attribute(const pugi::xml_node& element, Namespace ns, string_view local) const {
    for (const pugi::xml_attribute& a : element.attributes()) {
        const string_view name = a.name();
        if (name.size() <= local.size() + 1 || !name.ends_with(local) || name[name.size() - local.size() - 1] != ':')
            continue;
        if (ofAttribute(a) == ns) return a;
    }
    return {};
}

string_view Namespaces::canonical(const pugi::xml_attribute& attribute, std::string& buffer) const {
    const string_view name = attribute.name();
    const size_t colon = name.find(':');
    if (colon == string_view::npos) return name;
    const string_view prefix = name.substr(0, colon);
    // Only a usual prefix, or one of a file that binds another prefix to
    // one of the host's namespaces, can name anything of the host's.
    if (!oursUnusual_ && usualNamespace(prefix) == Namespace::None) return name;
    const Namespace ns = ofAttribute(attribute);
    if (ours(ns)) {
        if (prefix == usualPrefix(ns)) return name;
        buffer.assign(usualPrefix(ns));
        buffer += name.substr(colon);
        return buffer;
    }
    if (usualNamespace(prefix) != Namespace::None) {
        // "inkscape:label" of another namespace is not the host's label.
        buffer.assign("?");
        buffer += name;
        return buffer;
    }
    return name;
}

std::string Namespaces::writePrefix(Namespace ns) const {
    const string_view usual = usualPrefix(ns);
    if (auto it = bindings_.find(usual); it == bindings_.end() || (it->second.ns == ns && !it->second.conflict))
        return std::string(usual);
    std::string best;
    for (const auto& [prefix, b] : bindings_)
        if (!prefix.empty() && b.ns == ns && b.onRoot && !b.conflict && (best.empty() || prefix < best))
            best = std::string(prefix);
    if (!best.empty()) return best;
    return unboundPrefix(usual);
}

std::string Namespaces::unboundPrefix(string_view base) const {
    for (int n = 1;; ++n) {
        std::string fresh = std::string(base) + std::to_string(n);
        if (!bindings_.count(fresh)) return fresh;
    }
}

}  // namespace host::svg
