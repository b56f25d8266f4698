// Style sheets of a document (its <style> elements), applied to elements as
// a renderer applies them, for the part of CSS that decides paint: rules of
// type, universal, class, id and attribute selectors ([a], [a=v], [a~=v],
// [a|=v], [a^=v], [a$=v], [a*=v]), the structural pseudo-classes (:root,
// :empty, :first-child, :last-child, :only-child, :nth-child(),
// :nth-last-child() and their -of-type forms) and :not() of compounds, joined
// by descendant and child combinators, with specificity, order and
// !important. Selectors of other kinds (sibling combinators, namespaces,
// dynamic pseudo-classes such as :hover, pseudo-elements) match nothing;
// at-rules (@media, @import, @font-face ...) are skipped, and nothing
// outside the file is ever opened. Not part of the host's interface.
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

// [name], [name=value], [name~=value] ...: op is 0 for presence, else
// '=', '~', '|', '^', '$' or '*'.
struct AttributeTest {
    std::string name;
    char op = 0;
    std::string value;
    std::vector<uint32_t> border;  // '*': the value's failure function, for a linear search
};

// A structural pseudo-class: the element's place among its parent's
// element children (or those of its own name), as an+b counted from the
// first or from the last.
struct PositionTest {
    bool ofType = false;
    bool fromLast = false;
    int64_t a = 0, b = 1;  // :first-child is a=0, b=1
    bool only = false;     // :only-child, :only-of-type (first and last)
};

// One compound selector: an element name (empty: any), an id, classes,
// attribute and position tests, and compounds it must not match (:not()).
struct Compound {
    std::string type;
    std::string id;
    std::vector<std::string> classes;
    std::vector<AttributeTest> attributes;
    std::vector<PositionTest> positions;
    bool root = false;   // :root
    bool empty = false;  // :empty
    std::vector<Compound> negations;
};

// What selectors test of one attribute (id, data-name): the values they
// name exactly (#a, [id=a]), their other tests of it ([id^=a], [id*=a i]
// ...), and whether some test holds for any value ([id]), so that the host
// writes that attribute only where it changes no rule's match.
struct ValueTests {
    struct Test {
        char op = '=';  // '=', '~', '|', '^', '$' or '*'
        std::string value;
        bool caseless = false;  // the i flag
    };
    std::set<std::string, std::less<>> values;
    std::vector<Test> tests;
    bool any = false;
    // Whether some selector might match an element otherwise once the
    // element's attribute has this value.
    bool meets(std::string_view value) const;
    void add(ValueTests&& other);
};

struct Selector {
    std::vector<Compound> compounds;  // left to right
    std::vector<char> combinators;    // between neighbours: ' ' descendant, '>' child
    uint32_t specificity = 0;         // ids, classes and types, ten bits each, in that order
};

// Reads one selector (no list); false for what this subset cannot match.
bool parseSelector(std::string_view text, Selector& out);

// What CSS makes of one selector (no list), whether or not this subset
// evaluates it.
struct SelectorSyntax {
    bool valid = false;          // false: a renderer drops the whole rule
    bool pseudoElement = false;  // it selects generated content, never an element
    bool testsPlace = false;     // siblings, structural pseudo-classes or :has()
    bool escaped = false, namespaced = false, flagged = false;  // forms the matcher does not read
    ValueTests ids;    // its tests of the id (#a, [id=a], [id^=a] ...)
    ValueTests names;  // its tests of data-name
};
SelectorSyntax checkSelector(std::string_view text);

// The argument of :nth-child() and its kin: "odd", "even", "b", "an+b";
// numbers beyond 32 bits are clamped, as renderers clamp them.
bool parseNth(std::string_view text, int64_t& a, int64_t& b);

// The classes of elements as selectors test them. A short class attribute
// is scanned; a long one is made once into a sorted list of its distinct
// classes, kept for the element, so that a test costs the selector's classes
// however many the attribute holds, and a class named many times counts once.
class ElementClasses {
public:
    bool has(const pugi::xml_node& element, std::string_view cls);
    // Calls f once with each distinct class of the element.
    template <class F>
    void forEach(const pugi::xml_node& element, F&& f);
    // Classes compared or looked up so far, and those put in lists.
    size_t steps() const { return steps_; }
    // Whether the element's class attribute is long enough to be kept as a list.
    static bool hasLongAttribute(const pugi::xml_node& element) { return isLong(element.attribute("class").value()); }

private:
    static constexpr size_t kScanned = 64;  // attributes up to this length are scanned
    // Whether the attribute is long, measured no further than that.
    static bool isLong(const char* attribute);
    const std::vector<std::string_view>& list(const pugi::xml_node& element, const char* attribute);
    std::unordered_map<const void*, std::vector<std::string_view>> lists_;
    size_t steps_ = 0;
};

// The places of elements among their siblings, found once per parent: a
// position test then costs the same however many siblings an element has.
class SiblingPositions {
public:
    struct Place {
        uint32_t index = 0, count = 0;          // 1-based among the element children
        uint32_t typeIndex = 0, typeCount = 0;  // among those of its name
    };
    const Place& of(const pugi::xml_node& element);
    // Siblings counted so far.
    size_t steps() const { return steps_; }

private:
    std::unordered_map<const void*, Place> places_;
    size_t steps_ = 0;
};

// What matching learns of elements and keeps across calls.
struct ElementCache {
    ElementClasses classes;
    SiblingPositions positions;
    size_t attributeSteps = 0;  // attribute values compared, in steps of 64 bytes
    size_t steps() const { return classes.steps() + positions.steps() + attributeSteps; }
};

// Whether the selector matches the element, in time linear in the depth
// of the element times the selector's length (attribute values and sibling
// places counted apart, in cache->steps()).
// tests, when given, counts the compound selectors tried; cache, when given,
// keeps the class lists of long attributes and the sibling places across calls.
bool matches(const Selector& selector, const pugi::xml_node& element, size_t* tests = nullptr,
             ElementCache* cache = nullptr);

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
    // The ids that selectors name, anywhere in them (:not() and selectors
    // the matcher does not read included), and every test of ids.
    const std::set<std::string, std::less<>>& ids() const { return idTests_.values; }
    const ValueTests& idTests() const { return idTests_; }
    // The tests of data-name, the attribute the host names art with.
    const ValueTests& nameTests() const { return nameTests_; }
    // Whether a new <g> with no class and none of these ids, put between the
    // root and its top-level elements, leaves what every rule gives every
    // element as it was: no rule could select the new group but universal
    // ones that only set inherited properties (each element gets those
    // itself), and no rule tests which element is a parent.
    bool keepsWrappedArt() const;
    // Whether some rule tests an element's place among its siblings (or
    // whether it is empty): what such a rule gives an element can change
    // where art is added, removed or copied beside it.
    bool dependsOnPlace() const;
    // The rules considered and compound selectors tried so far by match(),
    // and the classes it compared or looked up: what the sheets cost.
    size_t tests() const { return tests_ + cache_.steps(); }
    // The declarations of the rules whose subject (their rightmost compound)
    // the element meets, whatever stands around it, and whose match may
    // differ for an element with its name and attributes but another id put
    // elsewhere: rules that name ancestors, test ids or places. What the
    // sheets may give a copy of the element otherwise than they gave the
    // element. In no particular order.
    void matchElsewhere(const pugi::xml_node& element, Matched& out) const;
    // Whether some valid rule is one the matcher does not evaluate (it may
    // select any element).
    bool hasUnevaluated() const { return unevaluated_; }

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
    ValueTests idTests_, nameTests_;
    // Whether some valid rule is one the matcher does not evaluate, and
    // whether such a rule tests places.
    bool unevaluated_ = false, unevaluatedPlace_ = false;
    mutable size_t tests_ = 0;
    mutable ElementCache cache_;
    // The rules that matched each element of a long class attribute, in
    // cascade order: an element shown by many <use> copies is matched again
    // for each (what matches depends only on the file around the element),
    // and its classes are what makes a match cost.
    mutable std::unordered_map<const void*, std::vector<size_t>> matchedLong_;
};

namespace detail {
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Calls f with each class of the list, in order, repeats included.
template <class F>
void forEachToken(std::string_view list, F&& f) {
    for (size_t i = 0; i < list.size();) {
        while (i < list.size() && isSpace(list[i])) ++i;
        const size_t start = i;
        while (i < list.size() && !isSpace(list[i])) ++i;
        if (i > start) f(list.substr(start, i - start));
    }
}
}  // namespace detail

template <class F>
void ElementClasses::forEach(const pugi::xml_node& element, F&& f) {
    const char* attribute = element.attribute("class").value();
    if (isLong(attribute)) {
        for (std::string_view cls : list(element, attribute)) f(cls);
        return;
    }
    // At most a few dozen classes: each compared with those before it.
    std::string_view seen[kScanned / 2 + 1];
    size_t count = 0;
    detail::forEachToken(attribute, [&](std::string_view cls) {
        for (size_t i = 0; i < count; ++i, ++steps_)
            if (seen[i] == cls) return;
        seen[count++] = cls;
        f(cls);
    });
}

// Declarations of a style="" attribute or a rule's block, in order.
std::vector<Declaration> parseDeclarations(std::string_view block);

}  // namespace host::svg::css
