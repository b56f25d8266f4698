// Style sheets of a document (its <style> elements), applied to elements as
// a renderer applies them: rules of type, universal, class and id selectors,
// attribute selectors ([a], [a=v], [a~=v], [a|=v], [a^=v], [a$=v], [a*=v],
// with the case flags i and s), the structural pseudo-classes (:root,
// :empty, :first-child, :last-child, :only-child, :nth-child(An+B of S),
// :nth-last-child() and the -of-type forms), :is(), :where() and :not() of
// selector lists, namespace prefixes that the sheet declares by @namespace,
// and escapes, joined by descendant, child, next-sibling and
// subsequent-sibling combinators, with specificity, order and !important.
// Selectors that depend on more than the file (:hover and the other dynamic
// pseudo-classes, :has(), pseudo-elements) are not evaluated; the rules of
// at-rules (@media, @supports ...) are not applied, though what they test
// of ids and names is kept, and nothing outside the file is ever opened.
// Not part of the host's interface.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

struct Selector;
// Selectors separated by commas: one of them matching is enough.
using SelectorList = std::vector<Selector>;

// Which namespaces a name test admits: any, none (a name without one), or
// the one of the URI.
struct NamespaceTest {
    enum Kind : uint8_t { Any, None, Uri };
    Kind kind = Any;
    std::string uri;
};

// [name], [name=value], [name~=value] ...: op is 0 for presence, else
// '=', '~', '|', '^', '$' or '*'.
struct AttributeTest {
    std::string name;  // the local name
    NamespaceTest ns{NamespaceTest::None, {}};
    char op = 0;
    std::string value;            // lower case where caseless
    bool caseless = false;        // the i flag: ASCII letters compared in any case
    std::vector<uint32_t> border;  // '*': the value's failure function, for a linear search
};

// A structural pseudo-class: the element's place among its parent's
// element children (or those of its own name, or those the list of
// matches), as an+b counted from the first or from the last.
struct PositionTest {
    bool ofType = false;
    bool fromLast = false;
    int64_t a = 0, b = 1;  // :first-child is a=0, b=1
    bool only = false;     // :only-child, :only-of-type (first and last)
    SelectorList of;       // :nth-child(An+B of S): the siblings S matches
};

// One compound selector: an element name (empty: any) in the namespaces
// ns admits, an id, classes, attribute and position tests, selector lists
// of which one selector must match (:is(), :where()) and lists of which
// none may (:not()).
struct Compound {
    std::string type;
    NamespaceTest ns;
    std::string id;
    std::vector<std::string> classes;
    std::vector<AttributeTest> attributes;
    std::vector<PositionTest> positions;
    bool root = false;   // :root
    bool empty = false;  // :empty
    std::vector<SelectorList> anyOf;
    std::vector<SelectorList> noneOf;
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
    // element's attribute has this value. It costs the value's length,
    // however many tests there are: the tests are indexed when first asked
    // (again once values or tests were added).
    bool meets(std::string_view value) const;
    void add(ValueTests&& other);

private:
    struct Index;
    mutable std::shared_ptr<const Index> index_;  // shared by copies; never changed once made
    mutable size_t indexedValues_ = 0, indexedTests_ = 0;
};

struct Selector {
    std::vector<Compound> compounds;  // left to right
    // Between neighbours: ' ' descendant, '>' child, '+' next sibling, '~' subsequent sibling.
    std::vector<char> combinators;
    uint32_t specificity = 0;  // ids, classes and types, ten bits each, in that order
    bool siblings = false;     // some combinator is '+' or '~'
    uint64_t serial = 0;       // names what matching learns of this selector (copies share it)
};

// The namespace prefixes a sheet declares (@namespace), and its default
// namespace.
struct NamespacePrefixes {
    std::unordered_map<std::string, std::string> prefixes;
    bool hasDefault = false;
    std::string defaultUri;
};

// Reads one selector (no list); false for what the matcher does not
// evaluate (and for what CSS cannot read). Prefixes not in namespaces
// (none when null) make it unreadable.
bool parseSelector(std::string_view text, Selector& out, const NamespacePrefixes* namespaces = nullptr);

// What CSS makes of one selector (no list), whether or not this subset
// evaluates it.
struct SelectorSyntax {
    bool valid = false;          // false: a renderer drops the whole rule
    bool pseudoElement = false;  // it selects generated content, never an element
    bool testsPlace = false;     // siblings, structural pseudo-classes or :has()
    ValueTests ids;    // its tests of the id (#a, [id=a], [id^=a] ...)
    ValueTests names;  // its tests of data-name
};
// Prefixes not in namespaces (none when null) make a selector invalid.
SelectorSyntax checkSelector(std::string_view text, const NamespacePrefixes* namespaces = nullptr);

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

// What matching learns of selectors on elements: whether a selector (by
// its serial) or a part of it matches at an element, and the places of
// elements among the siblings that a selector list matches. It forgets what
// it learnt when it grows past a bound: results stay, only what they cost
// grows, and that is counted.
class SelectorMemo {
public:
    struct Key {
        uint64_t serial = 0;
        uint64_t part = 0;
        const void* node = nullptr;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = k.serial * 0x9E3779B97F4A7C15ull ^ (k.part + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
            h ^= reinterpret_cast<uintptr_t>(k.node) * 0xFF51AFD7ED558CCDull;
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    // The answer kept for key, or null.
    const bool* find(const Key& key) const {
        const auto it = known_.find(key);
        return it == known_.end() ? nullptr : &it->second;
    }
    void put(const Key& key, bool value) {
        if (known_.size() + places_.size() >= kEntries) clear();
        known_[key] = value;
    }
    // Places: index and count among the siblings a list matches (0: the
    // element is none of them).
    struct Place {
        uint32_t index = 0, count = 0;
    };
    const Place* findPlace(const Key& key) const {
        const auto it = places_.find(key);
        return it == places_.end() ? nullptr : &it->second;
    }
    void putPlace(const Key& key, Place place) {
        if (known_.size() + places_.size() >= kEntries) clear();
        places_[key] = place;
    }
    void clear() {
        known_.clear();
        places_.clear();
    }

private:
    static constexpr size_t kEntries = size_t{1} << 20;  // some 60 MB
    std::unordered_map<Key, bool, KeyHash> known_;
    std::unordered_map<Key, Place, KeyHash> places_;
};

// What matching learns of elements and keeps across calls.
struct ElementCache {
    ElementClasses classes;
    SiblingPositions positions;
    SelectorMemo memo;
    // The namespace of each element's name, found so far.
    std::unordered_map<const void*, std::string_view> namespaces;
    size_t attributeSteps = 0;  // attribute values compared, in steps of 64 bytes
    size_t otherSteps = 0;      // ancestors and siblings visited, selectors recalled
    size_t steps() const { return classes.steps() + positions.steps() + attributeSteps + otherSteps; }
};

// Whether the selector matches the element. A selector of descendant and
// child combinators costs the depth of the element times the selector's
// length; sibling combinators and selector lists inside pseudo-classes are
// evaluated once per element and part of the selector while the cache
// keeps what it learnt (attribute values, sibling places and recalled
// answers counted apart, in cache->steps()).
// tests, when given, counts the compound selectors tried; cache, when given,
// keeps the class lists of long attributes, the sibling places and what the
// selectors matched across calls.
bool matches(const Selector& selector, const pugi::xml_node& element, size_t* tests = nullptr,
             ElementCache* cache = nullptr);

// What one element gets from the sheets, in cascade order.
struct Matched {
    std::vector<const Declaration*> normal;     // lowest precedence first
    std::vector<const Declaration*> important;  // lowest precedence first
};

class StyleSheet {
public:
    // Adds the rules of one sheet's text, after those added before. A sheet
    // that is not applied (one for another medium) only adds what its
    // selectors test of ids and names, as the rules of its at-rules do.
    void add(std::string_view text, bool applied = true);
    bool empty() const { return rules_.empty(); }
    // The declarations of the rules that match the element, ordered by
    // specificity, then by their place in the sheets.
    void match(const pugi::xml_node& element, Matched& out) const;
    // The properties some rule declares, and those declared !important somewhere.
    const std::set<std::string, std::less<>>& properties() const { return properties_; }
    const std::set<std::string, std::less<>>& importantProperties() const { return important_; }
    // The ids that selectors name, anywhere in them (:not(), selectors the
    // matcher does not read and rules that are not applied included), and
    // every test of ids.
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
    // The rules of a sheet's text (or of an at-rule's block), with the
    // sheet's namespace prefixes; early while @namespace may still come.
    void addRules(std::string_view text, NamespacePrefixes& namespaces, bool applied, bool& early, int depth);
    void addRule(std::string_view selectors, std::string_view block, const NamespacePrefixes& namespaces,
                 bool applied);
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
