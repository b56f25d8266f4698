// Style sheets of a document (its <style> elements), applied to elements as
// a renderer applies them, for the part of CSS that maps use: rules of type,
// universal, class and id selectors and their compounds, joined by
// descendant and child combinators, with specificity, order and !important.
// Selectors of other kinds (attributes, pseudo-classes, siblings,
// namespaces) match nothing; at-rules (@media, @import, @font-face ...) are
// skipped, and nothing outside the file is ever opened. Not part of the
// host's interface.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::inline svg::css {

struct Declaration {
    std::string property;  // lower case
    std::string value;     // trimmed, without "!important"
    bool important = false;
};

// One compound selector: an element name (empty: any), an id, classes.
struct Compound {
    std::string type;
    std::string id;
    std::vector<std::string> classes;
};

struct Selector {
    std::vector<Compound> compounds;  // left to right
    std::vector<char> combinators;    // between neighbours: ' ' descendant, '>' child
    uint32_t specificity = 0;         // ids, classes and types, ten bits each, in that order
};

// Reads one selector (no list); false for what this subset cannot match.
bool parseSelector(std::string_view text, Selector& out);
// Whether the selector matches the element, in time linear in the depth
// of the element times the selector's length.
// tests, when given, counts the compound selectors tried.
bool matches(const Selector& selector, const pugi::xml_node& element, size_t* tests = nullptr);

// What one element gets from the sheets, in cascade order.
struct Matched {
    std::vector<const Declaration*> normal;     // lowest precedence first
    std::vector<const Declaration*> important;  // lowest precedence first
};

class StyleSheet {
public:
    // Adds the rules of one sheet's text, after those added before.
    void add(std::string_view text);
    bool empty() const { return rules_.empty(); }
    // The declarations of the rules that match the element, ordered by
    // specificity, then by their place in the sheets.
    void match(const pugi::xml_node& element, Matched& out) const;
    // The properties some rule declares, and those declared !important somewhere.
    const std::set<std::string, std::less<>>& properties() const { return properties_; }
    const std::set<std::string, std::less<>>& importantProperties() const { return important_; }
    // The compound selectors tried so far by match(): what the sheets cost.
    size_t tests() const { return tests_; }

private:
    struct Rule {
        Selector selector;
        size_t first = 0, count = 0;  // its declarations in declarations_
    };
    void addRule(std::string_view selectors, std::string_view block);
    std::vector<Rule> rules_;
    std::deque<Declaration> declarations_;  // stable addresses
    // Rules by their rightmost compound's id, first class, else type, else universal.
    std::unordered_map<std::string, std::vector<size_t>> byId_, byClass_, byType_;
    std::vector<size_t> universal_;
    std::set<std::string, std::less<>> properties_, important_;
    mutable size_t tests_ = 0;
};

// Declarations of a style="" attribute or a rule's block, in order.
std::vector<Declaration> parseDeclarations(std::string_view block);

}  // namespace host::svg::css
