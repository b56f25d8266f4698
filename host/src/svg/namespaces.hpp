// The namespaces of a file's element and attribute names. The host's own
// metadata (carto:), layers and locks (inkscape:, sodipodi:) and references
// (xlink:) are matched by their namespace, whatever prefix the file binds to
// it: a tool that serialises the host's namespace as "c:" or the layers'
// as "ns1:" loses nothing. Not part of the host's interface.
//
// Cheap where files are usual: the reader records every declaration while
// it scans the file; when the usual prefixes are bound to their namespaces
// (or not declared at all) and no other prefix names one of them, a name is
// matched by its prefix alone. When every prefix means the same throughout
// the file, one table by prefix answers; only a file that binds one prefix
// to different namespaces in different places is resolved element by
// element, through the declarations of the element and its ancestors.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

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
    // A declaration met while scanning: attribute "xmlns" or "xmlns:p" with
    // its URI, on the root element or below it. The root's come first.
    void declare(std::string_view attribute, std::string_view uri, bool onRoot);

    // The namespace of an element's name (its prefix, else the default
    // namespace in its scope; an unprefixed element of a file that declares
    // none is SVG).
    Namespace ofElement(const pugi::xml_node& element) const;
    // The namespace of an attribute name of owner (None without a prefix).
    Namespace ofAttribute(const pugi::xml_node& owner, std::string_view name) const;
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
    // An attribute name of owner as the host knows it: with the usual prefix
    // for a name in one of the host's namespaces ("ns1:label" gives
    // "inkscape:label"), and, for a usual prefix bound to another namespace,
    // a name that matches none of the host's. Other names come back as they
    // are; buffer holds a name made anew.
    std::string_view canonical(const pugi::xml_node& owner, std::string_view name, std::string& buffer) const;
    // The prefix to write names of ns with: the usual one unless the file
    // binds it to another namespace somewhere; else one the root binds to
    // ns; else a prefix the file declares nowhere ("carto1").
    std::string writePrefix(Namespace ns) const;

private:
    struct Binding {
        Namespace ns = Namespace::None;
        bool conflict = false;  // bound to other namespaces elsewhere
        bool onRoot = false;
    };
    Namespace ofPrefix(const pugi::xml_node& scope, std::string_view prefix) const;
    Namespace fromScope(const pugi::xml_node& scope, std::string_view prefix) const;

    // By prefix ("" for the default namespace); the usual prefixes are
    // there from the start, as a file that uses them undeclared means them.
    std::unordered_map<std::string_view, Binding> bindings_ = initialBindings();
    static std::unordered_map<std::string_view, Binding> initialBindings();
    bool usual_ = true;           // matching by the usual prefixes is exact
    bool scoped_ = false;         // some prefix means different namespaces in different places
    bool scopedDefault_ = false;  // so does the default namespace
};

}  // namespace host::svg
