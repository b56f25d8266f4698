// The namespaces of a file's element and attribute names. SVG's elements,
// the host's own metadata (carto:), layers and locks (inkscape:,
// sodipodi:) and references (xlink:) are matched by their namespace,
// whatever prefix or default the file binds to it: a tool that serialises
// SVG as "s:path", the host's namespace as "c:" or the layers' as "ns1:"
// loses nothing, and an element of another namespace (a foreign island in
// SVG's default) is no SVG. Not part of the host's interface.
//
// Resolved once, while the reader scans the file in document order
// (open/close keep the declarations in scope): the first binding of each
// prefix answers for the whole file, and every element or attribute whose
// prefix means something else where it stands is noted apart. So a lookup
// costs a table look-up or two, whatever the file's nesting and however
// many prefixes it declares, and a file that binds each prefix once notes
// nothing.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::inline svg {

enum class Namespace : uint8_t {
    None,  // an unprefixed attribute, an undeclared prefix, an empty URI
    Svg,
    Carto,
    Inkscape,
    Sodipodi,
    Xlink,
    Xml,
    Other,
};

// The namespace a URI names (Other for every URI the host does not know).
Namespace namespaceOf(std::string_view uri);
// The URI of one of the host's namespaces, and the prefix it writes for it.
std::string_view namespaceUri(Namespace ns);
std::string_view usualPrefix(Namespace ns);

class Namespaces {
public:
    // The scan: each element of the file in document order is opened (its
    // declarations come into scope, the root's first) and closed after its
    // content; finish() after the last.
    void open(const pugi::xml_node& element, bool root);
    void close();
    void finish();

    // The namespace of an element's name (its prefix, else the default
    // namespace in its scope; an unprefixed element of a file that declares
    // none is SVG).
    Namespace ofElement(const pugi::xml_node& element) const;
    // The namespace of an attribute's name (None without a prefix).
    Namespace ofAttribute(const pugi::xml_attribute& attribute) const;
    // An SVG element's name without its prefix; empty for an element of
    // another namespace.
    std::string_view svgName(const pugi::xml_node& element) const;
    // Whether the element is the one named local in ns.
    bool is(const pugi::xml_node& element, Namespace ns, std::string_view local) const;
    // The attribute named local in ns on element, whatever its prefix; null
    // when it has none.
    pugi::xml_attribute attribute(const pugi::xml_node& element, Namespace ns, std::string_view local) const;
    // What a <use> names: its href, else its xlink:href.
    pugi::xml_attribute href(const pugi::xml_node& element) const {
        const pugi::xml_attribute plain = element.attribute("href");
        return plain ? plain : attribute(element, Namespace::Xlink, "href");
    }
    // An attribute's name as the host knows it: with the usual prefix for a
    // name in one of the host's namespaces ("ns1:label" gives
    // "inkscape:label"), and, for a usual prefix bound to another namespace,
    // a name that matches none of the host's. Other names come back as they
    // are; buffer holds a name made anew.
    std::string_view canonical(const pugi::xml_attribute& attribute, std::string& buffer) const;
    // The prefix to write names of ns with: the usual one unless the file
    // binds it to another namespace somewhere; else one the root binds to
    // ns; else a prefix the file declares nowhere ("carto1").
    std::string writePrefix(Namespace ns) const;
    // Whether some element binds the prefix ("" for the default namespace)
    // to another namespace than the file's first binding of it.
    bool rebound(std::string_view prefix) const {
        const auto it = bindings_.find(prefix);
        return it != bindings_.end() && it->second.conflict;
    }
    // A prefix that the file binds nowhere: base and a number ("svg1").
    std::string unboundPrefix(std::string_view base) const;

private:
    struct Binding {
        Namespace ns = Namespace::None;
        bool conflict = false;  // bound to other namespaces elsewhere
        bool onRoot = false;
    };
    void declare(std::string_view prefix, Namespace ns, bool onRoot);
    // Notes the name of node (an element or attribute) where its prefix
    // means in scope what the table does not say.
    void resolve(const void* node, std::string_view prefix);
    Namespace tableOf(std::string_view prefix) const;
    Namespace lookup(const void* node, std::string_view prefix) const {
        if (!noted_.empty() && notedPrefixes_.count(prefix))
            if (auto it = noted_.find(node); it != noted_.end()) return it->second;
        return tableOf(prefix);
    }
    void note(const void* node, std::string_view prefix, Namespace ns) {
        noted_.emplace(node, ns);
        notedPrefixes_.insert(prefix);
    }

    // The first binding of each prefix ("" for the default namespace); the
    // usual prefixes are there from the start, as a file that uses them
    // undeclared means them.
    std::unordered_map<std::string_view, Binding> bindings_ = initialBindings();
    static std::unordered_map<std::string_view, Binding> initialBindings();
    bool usual_ = true;         // the usual prefixes mean their namespaces throughout the file
    bool oursUnusual_ = false;  // some other prefix is bound to one of the host's namespaces
    // Names whose prefix means in their place what the table does not say,
    // by element or attribute.
    std::unordered_map<const void*, Namespace> noted_;
    std::unordered_set<std::string_view> notedPrefixes_;  // the prefixes of those names

    // The scan's state: the bindings in scope, what each declaration hid
    // (restored on close), where each open element's declarations start.
    struct Hidden {
        std::string_view prefix;
        Namespace ns;
        bool bound;
    };
    std::unordered_map<std::string_view, Namespace> scope_;
    std::vector<Hidden> hidden_;
    std::vector<size_t> opened_;
    // Names met under a prefix that nothing had declared yet: noted at the
    // end where a later declaration gave the prefix a meaning.
    std::vector<std::pair<const void*, std::string_view>> undeclared_;
};

}  // namespace host::svg
