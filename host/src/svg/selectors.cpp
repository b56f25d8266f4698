// Selectors: read into compounds and combinators, and matched against
// elements as a renderer matches them (css.hpp says which). Whether a
// selector is valid CSS at all is told apart (selector_syntax.cpp): here a
// selector that is not read is one the matcher does not evaluate.
#include "css.hpp"
#include "css_lexing.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace host::inline svg::css {
namespace {

using std::string_view;
using detail::isSpace;
using namespace lexing;

constexpr string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

string_view trimmed(string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Specificity in its three counts: ids, classes (attributes and
// pseudo-classes with them), types.
struct Counts {
    uint32_t ids = 0, classes = 0, types = 0;
    uint64_t packed() const { return uint64_t{ids} << 42 | uint64_t{classes} << 21 | types; }
    void add(const Counts& o) {
        ids += o.ids;
        classes += o.classes;
        types += o.types;
    }
};

std::atomic<uint64_t> nextSerial{1};

// An integer of digits only, clamped to what 32 bits hold.
bool readInteger(string_view text, int64_t& v) {
    if (text.empty()) return false;
    v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = std::min<int64_t>(v * 10 + (c - '0'), int64_t{1} << 31);
    }
    return true;
}

// A signed integer clamped to the 32-bit range.
int64_t clamped(int64_t v, bool negative) { return negative ? -v : std::min<int64_t>(v, (int64_t{1} << 31) - 1); }

// Reads one selector or a list of them, building what the matcher tests.
class Parser {
public:
    Parser(string_view text, const NamespacePrefixes* namespaces, int depth)
        : t_(text), namespaces_(namespaces), depth_(depth) {}

    // The whole text as one complex selector; nested: it stands inside a
    // pseudo-class's list, where the default namespace does not bind the
    // compound it selects.
    bool selector(Selector& out, Counts& counts, bool nested) {
        if (depth_ > kMaxDepth) return false;
        std::vector<bool> typed;
        skipSpaces();
        if (i_ >= t_.size()) return false;
        while (true) {
            Compound c;
            bool explicitType = false;
            if (!compound(c, counts, explicitType)) return false;
            out.compounds.push_back(std::move(c));
            typed.push_back(explicitType);
            const size_t before = i_;
            skipSpaces();
            if (i_ >= t_.size()) break;
            char combinator = ' ';
            if (t_[i_] == '>' || t_[i_] == '+' || t_[i_] == '~') {
                combinator = t_[i_++];
                skipSpaces();
            } else if (i_ == before) {
                return false;
            }
            if (i_ >= t_.size()) return false;
            out.combinators.push_back(combinator);
            out.siblings |= combinator == '+' || combinator == '~';
        }
        // Under a default namespace a compound without a type selects only
        // elements of that namespace, but for the one a nested selector
        // selects.
        if (namespaces_ && namespaces_->hasDefault)
            for (size_t k = 0; k < out.compounds.size(); ++k)
                if (!typed[k] && !(nested && k + 1 == out.compounds.size()))
                    out.compounds[k].ns = {NamespaceTest::Uri, namespaces_->defaultUri};
        out.serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

private:
    static constexpr int kMaxDepth = 32;  // deeper nests are not evaluated

    bool at(char c) const { return i_ < t_.size() && t_[i_] == c; }
    void skipSpaces() {
        while (i_ < t_.size() && isSpace(t_[i_])) ++i_;
    }

    // An escape after a backslash at i_, appended to out: hex digits and one
    // white space, or any character but a line break.
    bool escape(std::string& out) {
        ++i_;
        if (i_ >= t_.size() || isNewline(t_[i_])) return false;
        if (!isHex(t_[i_])) {
            out += t_[i_++];
            return true;
        }
        appendUtf8(out, hexEscape(t_, i_));
        return true;
    }

    bool startsIdent() const {
        if (i_ >= t_.size()) return false;
        if (isNameStart(t_[i_]) || t_[i_] == '\\') return true;
        if (t_[i_] != '-' || i_ + 1 >= t_.size()) return false;
        const char n = t_[i_ + 1];
        return n == '-' || isNameStart(n) || n == '\\';
    }

    // An identifier, its escapes read.
    bool ident(std::string& out) {
        out.clear();
        if (!startsIdent()) return false;
        while (i_ < t_.size()) {
            if (isNameChar(t_[i_])) {
                out += t_[i_++];
            } else if (t_[i_] == '\\') {
                if (!escape(out)) return false;
            } else {
                break;
            }
        }
        return true;
    }

    // A quoted string at i_, its escapes read.
    bool string(std::string& out) {
        const char quote = t_[i_++];
        out.clear();
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == quote) {
                ++i_;
                return true;
            }
            if (isNewline(c)) return false;
            if (c == '\\') {
                if (i_ + 1 < t_.size() && isNewline(t_[i_ + 1])) {
                    i_ += 2;
                    continue;
                }
                if (!escape(out)) return false;
                continue;
            }
            out += c;
            ++i_;
        }
        return false;
    }

    // The namespace a prefix names; false for one the sheet did not declare.
    bool prefixed(const std::string& prefix, NamespaceTest& out) const {
        if (!namespaces_) return false;
        const auto it = namespaces_->prefixes.find(prefix);
        if (it == namespaces_->prefixes.end()) return false;
        out = it->second.empty() ? NamespaceTest{NamespaceTest::None, {}} : NamespaceTest{NamespaceTest::Uri, it->second};
        return true;
    }

    bool bar() const { return at('|') && !(i_ + 1 < t_.size() && t_[i_ + 1] == '='); }

    // A name with a namespace prefix or none: name, ns|name, *|name, |name;
    // star: '*' may stand for the name. name is empty for '*'; hasPrefix
    // tells whether the name came with one.
    bool qualifiedName(bool star, std::string& name, NamespaceTest& ns, bool& hasPrefix) {
        hasPrefix = false;
        auto part = [&](std::string& into) {
            if (star && at('*')) {
                ++i_;
                into.clear();
                return true;
            }
            return ident(into);
        };
        if (bar()) {
            ++i_;
            hasPrefix = true;
            ns = {NamespaceTest::None, {}};
            return part(name);
        }
        const bool first = at('*');
        std::string head;
        if (first) {
            ++i_;
        } else if (!ident(head)) {
            return false;
        }
        if (bar()) {
            ++i_;
            hasPrefix = true;
            if (first) ns = {NamespaceTest::Any, {}};
            else if (!prefixed(head, ns)) return false;
            return part(name);
        }
        if (first && !star) return false;
        name = std::move(head);
        return true;
    }

    bool compound(Compound& c, Counts& counts, bool& explicitType) {
        bool any = false;
        if (i_ < t_.size() && (t_[i_] == '*' || t_[i_] == '|' || startsIdent())) {
            bool hasPrefix = false;
            NamespaceTest ns;
            if (!qualifiedName(true, c.type, ns, hasPrefix)) return false;
            if (hasPrefix) c.ns = std::move(ns);
            else if (namespaces_ && namespaces_->hasDefault) c.ns = {NamespaceTest::Uri, namespaces_->defaultUri};
            if (!c.type.empty()) ++counts.types;
            explicitType = true;
            any = true;
        }
        while (i_ < t_.size()) {
            const char ch = t_[i_];
            if (ch == '#' || ch == '.') {
                ++i_;
                std::string name;
                if (!ident(name)) return false;
                if (ch == '.') {
                    c.classes.push_back(std::move(name));
                    ++counts.classes;
                } else {
                    ++counts.ids;
                    if (c.id.empty()) {
                        c.id = std::move(name);
                    } else {
                        // A second id: the element's id must be both.
                        AttributeTest t;
                        t.name = "id";
                        t.op = '=';
                        t.value = std::move(name);
                        c.attributes.push_back(std::move(t));
                    }
                }
            } else if (ch == '[') {
                ++i_;
                AttributeTest t;
                if (!attribute(t)) return false;
                c.attributes.push_back(std::move(t));
                ++counts.classes;
            } else if (ch == ':') {
                ++i_;
                if (!pseudo(c, counts)) return false;
            } else {
                break;
            }
            any = true;
        }
        return any;
    }

    // [name], [name op value flag]; i_ is just past the '['.
    bool attribute(AttributeTest& t) {
        skipSpaces();
        bool hasPrefix = false;
        NamespaceTest ns;
        if (!qualifiedName(false, t.name, ns, hasPrefix)) return false;
        if (hasPrefix) t.ns = std::move(ns);
        skipSpaces();
        if (at(']')) return ++i_, true;
        if (at('=')) {
            t.op = '=';
            ++i_;
        } else if (i_ + 1 < t_.size() && t_[i_ + 1] == '=' && std::strchr("~|^$*", t_[i_])) {
            t.op = t_[i_];
            i_ += 2;
        } else {
            return false;
        }
        skipSpaces();
        if (at('"') || at('\'')) {
            if (!string(t.value)) return false;
        } else if (!ident(t.value)) {
            return false;
        }
        skipSpaces();
        if (i_ < t_.size() && std::strchr("iIsS", t_[i_]) && t_[i_] != '\0') {
            t.caseless = t_[i_] == 'i' || t_[i_] == 'I';
            ++i_;
            skipSpaces();
        }
        if (!at(']')) return false;
        ++i_;
        if (t.caseless) t.value = lowerAscii(t.value);
        if (t.op == '~' && (t.value.empty() || std::any_of(t.value.begin(), t.value.end(), isSpace))) t.value.clear();
        if (t.op == '*') {
            t.border.assign(t.value.size(), 0);
            for (size_t q = 1, k = 0; q < t.value.size(); ++q) {
                while (k > 0 && t.value[q] != t.value[k]) k = t.border[k - 1];
                if (t.value[q] == t.value[k]) ++k;
                t.border[q] = static_cast<uint32_t>(k);
            }
        }
        return true;
    }

    // A list of selectors inside a pseudo-class's parentheses, and the
    // counts of its most specific one. A forgiving list (:is(), :where())
    // leaves out what CSS cannot read; any other selector the matcher does
    // not evaluate leaves the whole selector unread.
    bool list(string_view text, SelectorList& out, Counts& most, bool forgiving) {
        for (size_t start = 0; start <= text.size();) {
            const size_t comma = nextComma(text, start);
            const string_view one = trimmed(text.substr(start, comma - start));
            start = comma + 1;
            if (forgiving && !checkSelector(one, namespaces_).valid) continue;
            Parser inner(one, namespaces_, depth_ + 1);
            Selector s;
            Counts counts;
            if (!inner.selector(s, counts, true)) return false;
            if (counts.packed() > most.packed()) most = counts;
            out.push_back(std::move(s));
        }
        return forgiving || !out.empty();
    }

    // A pseudo-class; i_ is just past the ':'.
    bool pseudo(Compound& c, Counts& counts) {
        if (at(':')) return false;  // a pseudo-element selects no element
        std::string name;
        if (!ident(name)) return false;
        name = lowerAscii(name);
        if (at('(')) {
            const size_t open = ++i_;
            int depth = 1;
            for (; i_ < t_.size(); ++i_) {
                const char ch = t_[i_];
                if (ch == '"' || ch == '\'') {
                    i_ = closingQuote(t_, i_);
                } else if (ch == '\\') {
                    ++i_;
                } else if (ch == '(') {
                    ++depth;
                } else if (ch == ')' && --depth == 0) {
                    break;
                }
            }
            if (i_ >= t_.size()) return false;
            const string_view argument = t_.substr(open, i_ - open);
            ++i_;
            return function(name, argument, c, counts);
        }
        ++counts.classes;
        if (name == "root") return c.root = true, true;
        if (name == "empty") return c.empty = true, true;
        PositionTest t;
        t.ofType = name.ends_with("-of-type");
        const string_view which = string_view(name).substr(0, name.find('-'));
        if (name != std::string(which) + (t.ofType ? "-of-type" : "-child")) return false;
        if (which == "first") t.a = 0, t.b = 1;
        else if (which == "last") t.a = 0, t.b = 1, t.fromLast = true;
        else if (which == "only") t.only = true;
        else return false;
        c.positions.push_back(std::move(t));
        return true;
    }

    bool function(const std::string& name, string_view argument, Compound& c, Counts& counts) {
        if (name == "not" || name == "is" || name == "matches" || name == "where") {
            SelectorList items;
            Counts most;
            if (!list(argument, items, most, name != "not")) return false;
            if (name != "where") counts.add(most);
            (name == "not" ? c.noneOf : c.anyOf).push_back(std::move(items));
            return true;
        }
        const bool child = name == "nth-child" || name == "nth-last-child";
        if (!child && name != "nth-of-type" && name != "nth-last-of-type") return false;
        PositionTest t;
        t.fromLast = name.find("last") != std::string::npos;
        t.ofType = !child;
        string_view step = argument;
        // "An+B of S", the child forms only.
        for (size_t k = 0; k + 3 < argument.size(); ++k) {
            if (isSpace(argument[k]) && (argument[k + 1] | 0x20) == 'o' && (argument[k + 2] | 0x20) == 'f' &&
                isSpace(argument[k + 3])) {
                if (!child) return false;
                step = argument.substr(0, k);
                Counts most;
                if (!list(argument.substr(k + 4), t.of, most, false)) return false;
                counts.add(most);
                break;
            }
        }
        if (!parseNth(step, t.a, t.b)) return false;
        ++counts.classes;
        c.positions.push_back(std::move(t));
        return true;
    }

    string_view t_;
    size_t i_ = 0;
    const NamespacePrefixes* namespaces_;
    int depth_;
};

}  // namespace

bool parseNth(string_view text, int64_t& a, int64_t& b) {
    const std::string t = lowerAscii(trimmed(text));
    if (t == "odd") return a = 2, b = 1, true;
    if (t == "even") return a = 2, b = 0, true;
    const size_t n = t.find('n');
    if (n == std::string::npos) {
        a = 0;
        string_view digits = t;
        bool negative = false;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        if (!readInteger(digits, b)) return false;
        b = clamped(b, negative);
        return true;
    }
    string_view head = string_view(t).substr(0, n);
    if (head.empty() || head == "+") a = 1;
    else if (head == "-") a = -1;
    else {
        const bool negative = head[0] == '-';
        if (head[0] == '+' || head[0] == '-') head.remove_prefix(1);
        if (!readInteger(head, a)) return false;
        a = clamped(a, negative);
    }
    string_view tail = trimmed(string_view(t).substr(n + 1));
    b = 0;
    if (tail.empty()) return true;
    if (tail[0] != '+' && tail[0] != '-') return false;
    const bool negative = tail[0] == '-';
    tail = trimmed(tail.substr(1));
    if (!readInteger(tail, b)) return false;
    b = clamped(b, negative);
    return true;
}

bool parseSelector(string_view text, Selector& out, const NamespacePrefixes* namespaces) {
    out = Selector{};
    Parser parser(trimmed(text), namespaces, 0);
    Counts counts;
    if (!parser.selector(out, counts, false)) return false;
    auto ten = [](uint32_t v) { return std::min<uint32_t>(v, 1023); };
    out.specificity = ten(counts.ids) << 20 | ten(counts.classes) << 10 | ten(counts.types);
    return true;
}

// ---- matching ----------------------------------------------------------------

namespace {

// A type selector names an element's local name, whatever its prefix (the
// namespace is tested apart).
string_view localName(const pugi::xml_node& node) {
    const string_view name = node.name();
    return name.substr(name.find(':') + 1);
}

string_view prefixOf(string_view name) {
    const size_t colon = name.find(':');
    return colon == string_view::npos ? string_view() : name.substr(0, colon);
}

pugi::xml_node parentElement(const pugi::xml_node& node) {
    pugi::xml_node p = node.parent();
    return p && p.type() == pugi::node_element ? p : pugi::xml_node();
}

pugi::xml_node previousElement(const pugi::xml_node& node) {
    pugi::xml_node s = node.previous_sibling();
    while (s && s.type() != pugi::node_element) s = s.previous_sibling();
    return s;
}

// Where needle (with its failure function) first occurs in text; in time
// linear in the text.
bool containsLinear(string_view text, const std::string& needle, const std::vector<uint32_t>& border) {
    size_t k = 0;
    for (char c : text) {
        while (k > 0 && needle[k] != c) k = border[k - 1];
        if (needle[k] == c) ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

// Whether index (1-based) is a n + b for some n >= 0.
bool nth(int64_t a, int64_t b, int64_t index) {
    if (a == 0) return index == b;
    const int64_t d = index - b;
    return d % a == 0 && d / a >= 0;
}

bool isEmptyElement(const pugi::xml_node& node) {
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() == pugi::node_element) return false;
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && *c.value()) return false;
    }
    return true;
}

// What one match() is doing: the cache it learns into and the compound
// selectors it tried.
class Evaluator {
public:
    Evaluator(ElementCache& cache, size_t& tests) : cache_(cache), tests_(tests) {}

    bool selector(const Selector& s, const pugi::xml_node& node) {
        if (s.compounds.empty() || node.type() != pugi::node_element) return false;
        return s.siblings ? bySteps(s, node) : byRuns(s, node);
    }

private:
    // Parts of a selector that the memo keeps.
    enum Part : uint64_t { kHere = 0, kAncestor = 1, kBefore = 2 };
    static constexpr uint64_t kWhole = UINT64_MAX, kPlaces = UINT64_MAX - 1;

    // The namespace bound to prefix ("" the default) where element stands.
    // A file that binds no default namespace is SVG, as the host reads it.
    string_view resolve(const pugi::xml_node& element, string_view prefix) {
        if (prefix == "xml") return kXmlNamespace;
        for (pugi::xml_node a = element; a; a = parentElement(a)) {
            if (a != element && prefixOf(a.name()) == prefix)
                if (const auto it = cache_.namespaces.find(a.internal_object()); it != cache_.namespaces.end())
                    return it->second;
            for (const pugi::xml_attribute& at : a.attributes()) {
                ++cache_.otherSteps;
                const string_view n = at.name();
                if (prefix.empty() ? n == "xmlns" : (n.size() == prefix.size() + 6 && n.starts_with("xmlns:") && n.substr(6) == prefix))
                    return at.value();
            }
        }
        return prefix.empty() ? kSvgNamespace : string_view();
    }

    string_view elementNamespace(const pugi::xml_node& element) {
        if (const auto it = cache_.namespaces.find(element.internal_object()); it != cache_.namespaces.end())
            return it->second;
        const string_view uri = resolve(element, prefixOf(element.name()));
        cache_.namespaces.emplace(element.internal_object(), uri);
        return uri;
    }

    static bool admits(const NamespaceTest& t, string_view uri) {
        switch (t.kind) {
            case NamespaceTest::Any: return true;
            case NamespaceTest::None: return uri.empty();
            case NamespaceTest::Uri: return uri == t.uri;
        }
        return false;
    }

    bool value(const AttributeTest& t, const char* v) {
        const size_t n = t.value.size();
        // Read no further than the selector's value where that settles it.
        if (!t.caseless) {
            switch (t.op) {
                case 0: return true;
                case '=': return std::strncmp(v, t.value.c_str(), n + 1) == 0;
                case '^': return n > 0 && std::strncmp(v, t.value.c_str(), n) == 0;
                case '|': return std::strncmp(v, t.value.c_str(), n) == 0 && (v[n] == '\0' || v[n] == '-');
                default: break;
            }
        } else if (t.op == 0) {
            return true;
        }
        std::string folded;
        string_view text(v);
        cache_.attributeSteps += 1 + text.size() / 16;
        if (t.caseless) {
            folded = lowerAscii(text);
            text = folded;
        }
        switch (t.op) {
            case '=': return text == t.value;
            case '^': return n > 0 && text.starts_with(t.value);
            case '|': return text.starts_with(t.value) && (text.size() == n || text[n] == '-');
            case '$': return n > 0 && text.ends_with(t.value);
            case '*': return n > 0 && containsLinear(text, t.value, t.border);
            case '~': {
                bool found = false;
                detail::forEachToken(text, [&](string_view token) { found = found || token == t.value; });
                return found;
            }
            default: return false;
        }
    }

    bool attribute(const AttributeTest& t, const pugi::xml_node& node) {
        if (t.ns.kind == NamespaceTest::None) {
            const pugi::xml_attribute a = node.attribute(t.name.c_str());
            return a && value(t, a.value());
        }
        // Every attribute of that local name in an admitted namespace.
        for (const pugi::xml_attribute& a : node.attributes()) {
            ++cache_.otherSteps;
            const string_view name = a.name();
            const string_view prefix = prefixOf(name);
            if (name.substr(prefix.empty() ? 0 : prefix.size() + 1) != t.name) continue;
            if (prefix == "xmlns" || name == "xmlns") continue;
            if (!admits(t.ns, prefix.empty() ? string_view() : resolve(node, prefix))) continue;
            if (value(t, a.value())) return true;
        }
        return false;
    }

    bool position(const PositionTest& t, const pugi::xml_node& node) {
        uint32_t index = 0, count = 0;
        if (t.of.empty()) {
            const SiblingPositions::Place& place = cache_.positions.of(node);
            count = t.ofType ? place.typeCount : place.count;
            index = t.ofType ? place.typeIndex : place.index;
        } else {
            const SelectorMemo::Place place = among(t.of, node);
            if (place.index == 0) return false;
            index = place.index;
            count = place.count;
        }
        if (t.only) return count == 1;
        return nth(t.a, t.b, t.fromLast ? int64_t{count} - index + 1 : int64_t{index});
    }

    // The element's place among its siblings that the list matches, found
    // for all of them at once.
    SelectorMemo::Place among(const SelectorList& of, const pugi::xml_node& node) {
        const SelectorMemo::Key key{of.front().serial, kPlaces, node.internal_object()};
        if (const SelectorMemo::Place* known = cache_.memo.findPlace(key)) return *known;
        const pugi::xml_node parent = node.parent();
        std::vector<pugi::xml_node> siblings;
        std::vector<bool> matched;
        uint32_t count = 0;
        for (const pugi::xml_node& c : parent.children()) {
            ++cache_.otherSteps;
            if (c.type() != pugi::node_element) continue;
            siblings.push_back(c);
            matched.push_back(list(of, c));
            count += matched.back();
        }
        SelectorMemo::Place mine;
        uint32_t index = 0;
        for (size_t k = 0; k < siblings.size(); ++k) {
            const SelectorMemo::Place place{matched[k] ? ++index : 0, count};
            cache_.memo.putPlace({key.serial, kPlaces, siblings[k].internal_object()}, place);
            if (siblings[k] == node) mine = place;
        }
        return mine;
    }

    // Whether some selector of the list matches the element; what a
    // selector of more than one compound gives is kept.
    bool list(const SelectorList& selectors, const pugi::xml_node& node) {
        for (const Selector& s : selectors) {
            if (s.compounds.size() == 1) {
                ++tests_;
                if (compound(s.compounds.front(), node)) return true;
                continue;
            }
            const SelectorMemo::Key key{s.serial, kWhole, node.internal_object()};
            ++cache_.otherSteps;
            if (const bool* known = cache_.memo.find(key)) {
                if (*known) return true;
                continue;
            }
            const bool hit = selector(s, node);
            cache_.memo.put(key, hit);
            if (hit) return true;
        }
        return false;
    }

    bool compound(const Compound& c, const pugi::xml_node& node) {
        if (node.type() != pugi::node_element) return false;
        if (!c.type.empty() && localName(node) != c.type) return false;
        // Read no further than the selector's id: a long id costs no more.
        if (!c.id.empty() && std::strncmp(node.attribute("id").value(), c.id.c_str(), c.id.size() + 1) != 0) return false;
        if (c.ns.kind != NamespaceTest::Any && !admits(c.ns, elementNamespace(node))) return false;
        for (const std::string& cls : c.classes)
            if (!cache_.classes.has(node, cls)) return false;
        for (const AttributeTest& t : c.attributes)
            if (!attribute(t, node)) return false;
        if (c.root && parentElement(node)) return false;
        if (c.empty && !isEmptyElement(node)) return false;
        for (const PositionTest& t : c.positions)
            if (!position(t, node)) return false;
        for (const SelectorList& l : c.anyOf)
            if (!list(l, node)) return false;
        for (const SelectorList& l : c.noneOf)
            if (list(l, node)) return false;
        return true;
    }

    // Compounds [first, last] joined by child combinators, the last one on
    // node: the element the first one matched, or null.
    pugi::xml_node chain(const Selector& s, size_t first, size_t last, pugi::xml_node node) {
        for (size_t i = last + 1; i-- > first;) {
            ++tests_;
            if (!node || !compound(s.compounds[i], node)) return {};
            if (i == first) return node;
            node = parentElement(node);
        }
        return {};
    }

    // Descendant and child combinators: the selector in runs of child
    // combinators separated by descendant ones. The rightmost run must end
    // on the element; each run further left is matched on the nearest
    // ancestor where it fits: a nearer match never leaves fewer ancestors
    // for the runs still to come, so no other choice needs to be tried.
    bool byRuns(const Selector& s, const pugi::xml_node& element) {
        size_t last = s.compounds.size() - 1;
        size_t first = last;
        while (first > 0 && s.combinators[first - 1] == '>') --first;
        pugi::xml_node top = chain(s, first, last, element);
        if (!top) return false;
        while (first > 0) {
            last = first - 1;
            first = last;
            while (first > 0 && s.combinators[first - 1] == '>') --first;
            pugi::xml_node found;
            for (pugi::xml_node a = parentElement(top); a && !found; a = parentElement(a)) found = chain(s, first, last, a);
            if (!found) return false;
            top = found;
        }
        return true;
    }

    // Any combinators: whether compounds 0..j match with j on an element
    // (kHere), on an ancestor-or-self of it (kAncestor) or on a
    // previous-sibling-or-self (kBefore), each answer kept, so that every
    // part of the selector is decided once per element. Worked with a stack
    // of its own: chains of siblings and selectors may be long.
    bool bySteps(const Selector& s, const pugi::xml_node& element) {
        struct Frame {
            uint32_t j;
            uint8_t part;
            uint8_t stage;
            pugi::xml_node node;
        };
        std::vector<Frame> stack{{static_cast<uint32_t>(s.compounds.size() - 1), kHere, 0, element}};
        bool last = false;
        while (!stack.empty()) {
            const Frame f = stack.back();
            const SelectorMemo::Key key{s.serial, uint64_t{f.j} << 2 | f.part, f.node.internal_object()};
            auto finish = [&](bool v) {
                cache_.memo.put(key, v);
                last = v;
                stack.pop_back();
            };
            if (f.stage == 0) {
                ++cache_.otherSteps;
                if (const bool* known = cache_.memo.find(key)) {
                    last = *known;
                    stack.pop_back();
                    continue;
                }
            }
            if (f.part == kHere) {
                if (f.stage == 1) {
                    finish(last);
                    continue;
                }
                ++tests_;
                if (!compound(s.compounds[f.j], f.node)) {
                    finish(false);
                    continue;
                }
                if (f.j == 0) {
                    finish(true);
                    continue;
                }
                const char combinator = s.combinators[f.j - 1];
                const bool up = combinator == ' ' || combinator == '>';
                const pugi::xml_node next = up ? parentElement(f.node) : previousElement(f.node);
                if (!next) {
                    finish(false);
                    continue;
                }
                stack.back().stage = 1;
                const uint8_t part = combinator == ' ' ? kAncestor : combinator == '~' ? kBefore : kHere;
                stack.push_back({f.j - 1, part, 0, next});
                continue;
            }
            // An ancestor-or-self, or a previous sibling-or-self: this
            // element, else the next one further.
            if (f.stage == 0) {
                stack.back().stage = 1;
                stack.push_back({f.j, kHere, 0, f.node});
            } else if (f.stage == 1) {
                if (last) {
                    finish(true);
                    continue;
                }
                const pugi::xml_node next = f.part == kAncestor ? parentElement(f.node) : previousElement(f.node);
                if (!next) {
                    finish(false);
                    continue;
                }
                stack.back().stage = 2;
                stack.push_back({f.j, f.part, 0, next});
            } else {
                finish(last);
            }
        }
        return last;
    }

    ElementCache& cache_;
    size_t& tests_;
};

}  // namespace

const SiblingPositions::Place& SiblingPositions::of(const pugi::xml_node& element) {
    if (auto it = places_.find(element.internal_object()); it != places_.end()) return it->second;
    const pugi::xml_node parent = element.parent();
    if (!parent) return places_[element.internal_object()] = Place{1, 1, 1, 1};
    // Every element child of the parent at once: counts first, then places.
    std::unordered_map<string_view, uint32_t> ofName;
    uint32_t count = 0;
    for (const pugi::xml_node& c : parent.children()) {
        ++steps_;
        if (c.type() != pugi::node_element) continue;
        ++count;
        ++ofName[c.name()];
    }
    std::unordered_map<string_view, uint32_t> seen;
    uint32_t index = 0;
    for (const pugi::xml_node& c : parent.children()) {
        ++steps_;
        if (c.type() != pugi::node_element) continue;
        places_[c.internal_object()] = Place{++index, count, ++seen[c.name()], ofName[c.name()]};
    }
    return places_.at(element.internal_object());
}

bool ElementClasses::isLong(const char* attribute) { return strnlen(attribute, kScanned + 1) > kScanned; }

const std::vector<string_view>& ElementClasses::list(const pugi::xml_node& element, const char* attribute) {
    auto [it, made] = lists_.try_emplace(element.internal_object());
    if (made) {
        std::vector<string_view>& classes = it->second;
        detail::forEachToken(attribute, [&](string_view cls) { classes.push_back(cls); });
        steps_ += classes.size();
        std::sort(classes.begin(), classes.end());
        classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
        classes.shrink_to_fit();
    }
    return it->second;
}

bool ElementClasses::has(const pugi::xml_node& element, string_view cls) {
    const char* attribute = element.attribute("class").value();
    if (isLong(attribute)) {
        ++steps_;
        const std::vector<string_view>& classes = list(element, attribute);
        return std::binary_search(classes.begin(), classes.end(), cls);
    }
    bool found = false;
    detail::forEachToken(attribute, [&](string_view c) {
        ++steps_;
        found = found || c == cls;
    });
    return found;
}

bool matches(const Selector& s, const pugi::xml_node& element, size_t* counter, ElementCache* known) {
    size_t ignored = 0;
    ElementCache local;
    Evaluator evaluator(known ? *known : local, counter ? *counter : ignored);
    return evaluator.selector(s, element);
}

}  // namespace host::svg::css
