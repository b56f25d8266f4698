// Style sheets: a tokenizer for the rules, selectors and declarations of the
// subset in css.hpp, selector matching and the order of the cascade.
#include "css.hpp"

#include <algorithm>
#include <cstring>

namespace host::inline svg::css {
namespace {

using std::string_view;

using detail::isSpace;

string_view trimmed(string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A character of an identifier (no escapes: a selector with one matches nothing).
bool isNameChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           u >= 0x80;
}

// The text without comments; strings are kept as they are.
std::string withoutComments(string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            out.append(text.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == string_view::npos ? text.size() : end + 2;
            out += ' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Where the string whose opening quote is text[at] ends: just past its
// closing quote (a backslash escapes the next character), or the text's end.
size_t pastString(string_view text, size_t at) {
    const char quote = text[at];
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == quote) return i + 1;
    }
    return text.size();
}

// Where the block or statement that starts at from ends: past the '}' that
// closes the first '{' (nested blocks counted), or past a ';' before any '{'.
size_t skipAtRule(string_view text, size_t from) {
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            i = pastString(text, i) - 1;
        } else if (c == ';' && depth == 0) {
            return i + 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth <= 0) return i + 1;
        }
    }
    return text.size();
}

// The compound selectors an element is matched against, one step at a time.
// A type selector names an element's local name, whatever its prefix (a
// sheet that declares no namespace matches in every one).
string_view localName(const pugi::xml_node& node) {
    const string_view name = node.name();
    return name.substr(name.find(':') + 1);
}

pugi::xml_node parentElement(const pugi::xml_node& node) {
    pugi::xml_node p = node.parent();
    return p && p.type() == pugi::node_element ? p : pugi::xml_node();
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

bool matchesAttribute(const AttributeTest& t, const pugi::xml_node& node, ElementCache& cache) {
    const pugi::xml_attribute a = node.attribute(t.name.c_str());
    if (!a) return false;
    const char* v = a.value();
    const size_t n = t.value.size();
    // Read no further than the selector's value where that settles it.
    switch (t.op) {
        case 0: return true;
        case '=': return std::strncmp(v, t.value.c_str(), n + 1) == 0;
        case '^': return n > 0 && std::strncmp(v, t.value.c_str(), n) == 0;
        case '|': return std::strncmp(v, t.value.c_str(), n) == 0 && (v[n] == '\0' || v[n] == '-');
        default: break;
    }
    const string_view value(v);
    cache.attributeSteps += 1 + value.size() / 16;
    switch (t.op) {
        case '$': return n > 0 && value.size() >= n && value.substr(value.size() - n) == t.value;
        case '*': return n > 0 && containsLinear(value, t.value, t.border);
        case '~': {
            bool found = false;
            detail::forEachToken(value, [&](string_view token) { found = found || token == t.value; });
            return found;
        }
        default: return false;
    }
}

// Whether index (1-based) is a n + b for some n >= 0.
bool nth(int64_t a, int64_t b, int64_t index) {
    if (a == 0) return index == b;
    const int64_t d = index - b;
    return d % a == 0 && d / a >= 0;
}

bool matchesPosition(const PositionTest& t, const pugi::xml_node& node, ElementCache& cache) {
    const SiblingPositions::Place& place = cache.positions.of(node);
    const uint32_t count = t.ofType ? place.typeCount : place.count;
    const uint32_t index = t.ofType ? place.typeIndex : place.index;
    if (t.only) return count == 1;
    return nth(t.a, t.b, t.fromLast ? int64_t{count} - index + 1 : int64_t{index});
}

bool isEmptyElement(const pugi::xml_node& node) {
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() == pugi::node_element) return false;
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && *c.value()) return false;
    }
    return true;
}

bool matchesCompound(const Compound& c, const pugi::xml_node& node, ElementCache& cache) {
    if (node.type() != pugi::node_element) return false;
    if (!c.type.empty() && localName(node) != c.type) return false;
    // Read no further than the selector's id: a long id costs no more.
    if (!c.id.empty() && std::strncmp(node.attribute("id").value(), c.id.c_str(), c.id.size() + 1) != 0) return false;
    for (const std::string& cls : c.classes)
        if (!cache.classes.has(node, cls)) return false;
    for (const AttributeTest& t : c.attributes)
        if (!matchesAttribute(t, node, cache)) return false;
    if (c.root && parentElement(node)) return false;
    if (c.empty && !isEmptyElement(node)) return false;
    for (const PositionTest& t : c.positions)
        if (!matchesPosition(t, node, cache)) return false;
    for (const Compound& n : c.negations)
        if (matchesCompound(n, node, cache)) return false;
    return true;
}

// Compounds [first, last] joined by child combinators, the last one on
// node: the element the first one matched, or null.
pugi::xml_node matchChain(const Selector& s, size_t first, size_t last, pugi::xml_node node, size_t& tests,
                          ElementCache& cache) {
    for (size_t i = last + 1; i-- > first;) {
        ++tests;
        if (!node || !matchesCompound(s.compounds[i], node, cache)) return {};
        if (i == first) return node;
        node = parentElement(node);
    }
    return {};
}

}  // namespace

namespace {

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

// Reads an identifier at text[i]; false when there is none.
bool readName(string_view text, size_t& i, std::string& into) {
    size_t start = i;
    while (i < text.size() && isNameChar(text[i])) ++i;
    into.assign(text.substr(start, i - start));
    return !into.empty() && !(into[0] >= '0' && into[0] <= '9') &&
           !(into.size() >= 2 && into[0] == '-' && into[1] >= '0' && into[1] <= '9');
}

void skipSpaces(string_view text, size_t& i) {
    while (i < text.size() && isSpace(text[i])) ++i;
}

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

}  // namespace

bool parseNth(string_view text, int64_t& a, int64_t& b) {
    const std::string t = lower(trimmed(text));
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

namespace {

// Where the parenthesis opened just before text[i] closes; npos when it does not.
size_t closingParen(string_view text, size_t i) {
    int depth = 1;
    for (; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\'') i = pastString(text, i) - 1;
        else if (text[i] == '(') ++depth;
        else if (text[i] == ')' && --depth == 0) return i;
    }
    return string_view::npos;
}

// [name], [name op value]; i is just past the '['.
bool readAttribute(string_view text, size_t& i, AttributeTest& t) {
    skipSpaces(text, i);
    if (!readName(text, i, t.name)) return false;
    skipSpaces(text, i);
    if (i < text.size() && text[i] == ']') return ++i, true;
    if (i < text.size() && text[i] == '=') {
        t.op = '=';
        ++i;
    } else if (i + 1 < text.size() && text[i + 1] == '=' && std::strchr("~|^$*", text[i])) {
        t.op = text[i];
        i += 2;
    } else {
        return false;  // a namespace, a flag, or no selector at all
    }
    skipSpaces(text, i);
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const size_t end = pastString(text, i);
        if (end - i < 2 || text[end - 1] != text[i]) return false;
        const string_view inner = text.substr(i + 1, end - i - 2);
        if (inner.find('\\') != string_view::npos || inner.find('\n') != string_view::npos) return false;
        t.value.assign(inner);
        i = end;
    } else {
        size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        if (i == start) return false;
        t.value.assign(text.substr(start, i - start));
    }
    skipSpaces(text, i);
    if (i >= text.size() || text[i] != ']') return false;  // case flags are not read
    ++i;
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

bool readCompound(string_view text, size_t& i, Compound& c, Counts& counts, bool inNot);

// A pseudo-class; i is just past the ':'.
bool readPseudo(string_view text, size_t& i, Compound& c, Counts& counts, bool inNot) {
    std::string name;
    if (!readName(text, i, name)) return false;  // "::" pseudo-elements too
    name = lower(name);
    if (i < text.size() && text[i] == '(') {
        const size_t open = i + 1, close = closingParen(text, open);
        if (close == string_view::npos) return false;
        const string_view argument = text.substr(open, close - open);
        i = close + 1;
        if (name == "not") {
            if (inNot) return false;
            // A list of compounds; the most specific of them counts.
            Counts most;
            size_t start = 0;
            while (start <= argument.size()) {
                size_t comma = start;
                for (int depth = 0; comma < argument.size() && (argument[comma] != ',' || depth > 0); ++comma) {
                    const char ch = argument[comma];
                    if (ch == '"' || ch == '\'') comma = pastString(argument, comma) - 1;
                    else if (ch == '(' || ch == '[') ++depth;
                    else if (ch == ')' || ch == ']') --depth;
                }
                const string_view one = trimmed(argument.substr(start, comma - start));
                size_t k = 0;
                Compound negated;
                Counts own;
                if (one.empty() || !readCompound(one, k, negated, own, true) || k != one.size()) return false;
                if (own.packed() > most.packed()) most = own;
                c.negations.push_back(std::move(negated));
                start = comma + 1;
            }
            counts.add(most);
            return true;
        }
        PositionTest t;
        if (name == "nth-child" || name == "nth-last-child" || name == "nth-of-type" || name == "nth-last-of-type") {
            if (!parseNth(argument, t.a, t.b)) return false;
            t.fromLast = name.find("last") != std::string::npos;
            t.ofType = name.ends_with("of-type");
            c.positions.push_back(t);
            ++counts.classes;
            return true;
        }
        return false;
    }
    ++counts.classes;
    if (name == "root") return c.root = true, true;
    if (name == "empty") return c.empty = true, true;
    PositionTest t;
    t.ofType = name.ends_with("-of-type");
    const string_view which = string_view(name).substr(0, name.find('-'));
    if (!(name.ends_with("-child") || t.ofType)) return false;
    if (name != std::string(which) + (t.ofType ? "-of-type" : "-child")) return false;
    if (which == "first") t.a = 0, t.b = 1;
    else if (which == "last") t.a = 0, t.b = 1, t.fromLast = true;
    else if (which == "only") t.only = true;
    else return false;
    c.positions.push_back(t);
    return true;
}

// One compound at text[i], up to white space, a combinator, a comma or the end.
bool readCompound(string_view text, size_t& i, Compound& c, Counts& counts, bool inNot) {
    bool any = false;
    if (i < text.size() && text[i] == '*') {
        ++i;
        any = true;
    } else if (i < text.size() && isNameChar(text[i])) {
        if (!readName(text, i, c.type)) return false;
        ++counts.types;
        any = true;
    }
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '.' || ch == '#') {
            ++i;
            std::string n;
            if (!readName(text, i, n)) return false;
            if (ch == '.') {
                c.classes.push_back(std::move(n));
                ++counts.classes;
            } else {
                if (!c.id.empty() && c.id != n) return false;  // matches nothing
                c.id = std::move(n);
                ++counts.ids;
            }
        } else if (ch == '[') {
            ++i;
            AttributeTest t;
            if (!readAttribute(text, i, t)) return false;
            c.attributes.push_back(std::move(t));
            ++counts.classes;
        } else if (ch == ':') {
            ++i;
            if (!readPseudo(text, i, c, counts, inNot)) return false;
        } else {
            break;
        }
        any = true;
    }
    return any;
}

}  // namespace

bool parseSelector(string_view text, Selector& out) {
    out = Selector{};
    text = trimmed(text);
    if (text.empty()) return false;
    Counts counts;
    char pending = 0;  // a combinator seen since the last compound
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '>') {
            if (out.compounds.empty() || pending) return false;
            pending = '>';
            ++i;
            continue;
        }
        Compound compound;
        if (!readCompound(text, i, compound, counts, false)) return false;  // siblings, namespaces, escapes
        if (i < text.size() && !isSpace(text[i]) && text[i] != '>') return false;
        if (!out.compounds.empty()) out.combinators.push_back(pending ? pending : ' ');
        out.compounds.push_back(std::move(compound));
        pending = 0;
    }
    if (out.compounds.empty() || pending) return false;
    auto ten = [](uint32_t v) { return std::min<uint32_t>(v, 1023); };
    out.specificity = ten(counts.ids) << 20 | ten(counts.classes) << 10 | ten(counts.types);
    return true;
}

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
    size_t& tests = counter ? *counter : ignored;
    ElementCache local;
    ElementCache& classes = known ? *known : local;
    // The selector in runs of child combinators separated by descendant
    // ones. The rightmost run must end on the element; each run further left
    // is matched on the nearest ancestor where it fits: a nearer match never
    // leaves fewer ancestors for the runs still to come, so no other choice
    // needs to be tried.
    size_t last = s.compounds.size() - 1;
    size_t first = last;
    while (first > 0 && s.combinators[first - 1] == '>') --first;
    pugi::xml_node top = matchChain(s, first, last, element, tests, classes);
    if (!top) return false;
    while (first > 0) {
        last = first - 1;
        first = last;
        while (first > 0 && s.combinators[first - 1] == '>') --first;
        pugi::xml_node found;
        for (pugi::xml_node a = parentElement(top); a && !found; a = parentElement(a)) found = matchChain(s, first, last, a, tests, classes);
        if (!found) return false;
        top = found;
    }
    return true;
}

std::vector<Declaration> parseDeclarations(string_view block) {
    std::vector<Declaration> out;
    size_t i = 0;
    while (i < block.size()) {
        // One declaration: up to a ';' outside strings and parentheses.
        size_t start = i;
        int parens = 0;
        for (; i < block.size(); ++i) {
            char c = block[i];
            if (c == '"' || c == '\'') {
                i = pastString(block, i) - 1;
            } else if (c == '(') {
                ++parens;
            } else if (c == ')') {
                parens = std::max(parens - 1, 0);
            } else if (c == ';' && parens == 0) {
                break;
            }
        }
        string_view decl = block.substr(start, std::min(i, block.size()) - start);
        ++i;
        size_t colon = decl.find(':');
        if (colon == string_view::npos) continue;
        string_view property = trimmed(decl.substr(0, colon));
        string_view value = trimmed(decl.substr(colon + 1));
        if (property.empty() || !std::all_of(property.begin(), property.end(), isNameChar)) continue;
        Declaration d;
        // "! important", in any case, at the end.
        if (size_t bang = value.rfind('!'); bang != string_view::npos && lower(trimmed(value.substr(bang + 1))) == "important") {
            d.important = true;
            value = trimmed(value.substr(0, bang));
        }
        if (value.empty()) continue;
        d.property = lower(property);
        d.value.assign(value);
        out.push_back(std::move(d));
    }
    return out;
}

void StyleSheet::addRule(string_view selectors, string_view block) {
    std::vector<Declaration> decls = parseDeclarations(block);
    if (decls.empty()) return;
    // The selectors of the list, each checked first: one that CSS cannot
    // read drops the whole rule, as renderers drop it.
    std::vector<std::pair<string_view, SelectorSyntax>> list;
    size_t start = 0;
    while (start <= selectors.size()) {
        // The next comma outside strings, brackets and parentheses (:not(a, b)).
        size_t comma = start;
        for (int depth = 0; comma < selectors.size(); ++comma) {
            const char c = selectors[comma];
            if (c == '"' || c == '\'') comma = pastString(selectors, comma) - 1;
            else if (c == '\\') ++comma;
            else if (c == '(' || c == '[') ++depth;
            else if ((c == ')' || c == ']') && depth > 0) --depth;
            else if (c == ',' && depth == 0) break;
        }
        comma = std::min(comma, selectors.size());
        const string_view one = selectors.substr(start, comma - start);
        SelectorSyntax syntax = checkSelector(trimmed(one));
        if (!syntax.valid) return;
        list.emplace_back(one, std::move(syntax));
        start = comma + 1;
    }
    const size_t first = declarations_.size();
    for (Declaration& d : decls) {
        properties_.insert(d.property);
        if (d.important) important_.insert(d.property);
        declarations_.push_back(std::move(d));
    }
    // Each selector of the list is a rule of its own (its own specificity).
    for (auto& [one, syntax] : list) {
        idTests_.add(std::move(syntax.ids));
        nameTests_.add(std::move(syntax.names));
        Rule rule;
        if (!parseSelector(one, rule.selector)) {
            // A pseudo-element paints no element; any other selector that the
            // matcher does not read may paint any.
            if (!syntax.pseudoElement) {
                unevaluated_ = true;
                unevaluatedPlace_ |= syntax.testsPlace;
            }
            continue;
        }
        rule.first = first;
        rule.count = decls.size();
        const Compound& key = rule.selector.compounds.back();
        const size_t index = rules_.size();
        if (!key.id.empty()) byId_[key.id].push_back(index);
        else if (!key.classes.empty()) byClass_[key.classes.front()].push_back(index);
        else if (!key.type.empty()) byType_[key.type].push_back(index);
        else universal_.push_back(index);
        rules_.push_back(std::move(rule));
    }
}

namespace {

// Properties that an element takes from its parent where it sets none.
bool inheritedProperty(string_view p) {
    static const std::set<string_view> inherited = {
        "fill", "fill-opacity", "fill-rule", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin",
        "stroke-miterlimit", "stroke-dasharray", "stroke-dashoffset", "stroke-opacity", "color", "font",
        "font-family", "font-size", "font-size-adjust", "font-stretch", "font-style", "font-variant", "font-weight",
        "font-kerning", "font-feature-settings", "letter-spacing", "word-spacing", "line-height", "text-anchor",
        "text-rendering", "shape-rendering", "image-rendering", "color-rendering", "color-interpolation",
        "color-interpolation-filters", "visibility", "cursor", "pointer-events", "marker", "marker-start",
        "marker-mid", "marker-end", "paint-order", "clip-rule", "direction", "writing-mode", "dominant-baseline",
        "glyph-orientation-horizontal", "glyph-orientation-vertical", "kerning", "white-space", "text-transform"};
    return inherited.count(p) != 0;
}

// Whether the compound could select a <g> with no class and an id of no selector.
bool couldSelectNewGroup(const Compound& c) { return c.classes.empty() && c.id.empty() && (c.type.empty() || c.type == "g"); }

}  // namespace

namespace {

bool testsPlace(const Compound& c) {
    if (!c.positions.empty() || c.empty) return true;
    return std::any_of(c.negations.begin(), c.negations.end(), testsPlace);
}

}  // namespace

bool StyleSheet::dependsOnPlace() const {
    if (unevaluatedPlace_) return true;
    for (const Rule& rule : rules_)
        if (std::any_of(rule.selector.compounds.begin(), rule.selector.compounds.end(), testsPlace)) return true;
    return false;
}

bool StyleSheet::keepsWrappedArt() const {
    // A rule the matcher does not read may select the new group or test parents.
    if (unevaluated_) return false;
    // Wrapped art is no longer a child of the root among the root's children.
    if (dependsOnPlace()) return false;
    for (const Rule& rule : rules_) {
        const Selector& s = rule.selector;
        if (std::find(s.combinators.begin(), s.combinators.end(), '>') != s.combinators.end()) return false;
        for (size_t i = 0; i + 1 < s.compounds.size(); ++i)
            if (couldSelectNewGroup(s.compounds[i])) return false;
        const Compound& key = s.compounds.back();
        if (!couldSelectNewGroup(key)) continue;
        if (!key.type.empty()) return false;
        for (size_t k = 0; k < rule.count; ++k)
            if (!inheritedProperty(declarations_[rule.first + k].property)) return false;
    }
    return true;
}

void ValueTests::add(ValueTests&& other) {
    for (auto it = other.values.begin(); it != other.values.end();) values.insert(other.values.extract(it++));
    for (Test& t : other.tests) tests.push_back(std::move(t));
    any |= other.any;
}

bool ValueTests::meets(string_view id) const {
    if (any || values.count(id)) return true;
    std::string folded;
    for (const Test& t : tests) {
        string_view a = id;
        std::string v = t.value;
        if (t.caseless) {
            folded = lower(id);
            a = folded;
            v = lower(v);
        }
        const bool hit = [&] {
            switch (t.op) {
                case '=': return a == v;
                case '^': return !v.empty() && a.starts_with(v);
                case '$': return !v.empty() && a.ends_with(v);
                case '*': return !v.empty() && a.find(v) != string_view::npos;
                case '|': return a == v || (a.size() > v.size() && a.starts_with(v) && a[v.size()] == '-');
                case '~': {
                    if (v.empty() || std::any_of(v.begin(), v.end(), isSpace)) return false;
                    bool found = false;
                    detail::forEachToken(a, [&](string_view token) { found = found || token == v; });
                    return found;
                }
                default: return true;
            }
        }();
        if (hit) return true;
    }
    return false;
}

void StyleSheet::add(string_view input) {
    matchedLong_.clear();  // new rules may match what matched before
    const std::string text = withoutComments(input);
    const string_view t = text;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i >= t.size()) break;
        // Markup that old files wrap sheets in.
        if (t.substr(i, 4) == "<!--") {
            i += 4;
            continue;
        }
        if (t.substr(i, 3) == "-->") {
            i += 3;
            continue;
        }
        if (t[i] == '@') {
            i = skipAtRule(t, i);
            continue;
        }
        size_t open = t.find('{', i);
        if (open == string_view::npos) break;
        // The block ends at the matching '}' (strings and nested braces counted).
        size_t close = open + 1;
        int depth = 1;
        for (; close < t.size(); ++close) {
            char c = t[close];
            if (c == '"' || c == '\'') {
                close = pastString(t, close) - 1;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                break;
            }
        }
        string_view block = t.substr(open + 1, std::min(close, t.size()) - open - 1);
        if (block.find('{') == string_view::npos) addRule(t.substr(i, open - i), block);
        i = close + 1;
    }
}

void StyleSheet::match(const pugi::xml_node& element, Matched& out) const {
    out.normal.clear();
    out.important.clear();
    auto emit = [&](const std::vector<size_t>& matched) {
        for (size_t r : matched) {
            const Rule& rule = rules_[r];
            for (size_t k = 0; k < rule.count; ++k) {
                const Declaration& d = declarations_[rule.first + k];
                (d.important ? out.important : out.normal).push_back(&d);
            }
        }
    };
    // What matches depends only on the element and its ancestors, which a
    // copy shares with its original.
    std::vector<size_t>* memo = nullptr;
    if (ElementClasses::hasLongAttribute(element)) {
        auto [it, made] = matchedLong_.try_emplace(element.internal_object());
        if (!made) {
            ++tests_;
            emit(it->second);
            return;
        }
        memo = &it->second;
    }
    std::vector<size_t> candidates;
    auto take = [&](const std::unordered_map<std::string, std::vector<size_t>>& index, string_view key) {
        if (key.empty()) return;
        auto it = index.find(std::string(key));
        if (it != index.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    };
    take(byId_, element.attribute("id").value());
    // Each class once, however often the attribute names it: a rule is
    // indexed under one key, so no rule is found twice.
    if (!byClass_.empty()) cache_.classes.forEach(element, [&](string_view cls) { take(byClass_, cls); });
    take(byType_, localName(element));
    candidates.insert(candidates.end(), universal_.begin(), universal_.end());
    tests_ += candidates.size();
    // In the order of the sheets.
    std::sort(candidates.begin(), candidates.end());
    std::vector<size_t> matched;
    for (size_t r : candidates)
        if (matches(rules_[r].selector, element, &tests_, &cache_)) matched.push_back(r);
    // Rules are numbered in the order of the sheets: a stable sort by
    // specificity keeps that order among equals.
    std::stable_sort(matched.begin(), matched.end(), [&](size_t a, size_t b) {
        return rules_[a].selector.specificity < rules_[b].selector.specificity;
    });
    emit(matched);
    if (memo) *memo = std::move(matched);
}

namespace {

// Whether a compound meets an element whatever its id and place: it tests
// neither, nor anything through :not().
bool testsOnlyOwnAttributes(const Compound& c) {
    if (!c.id.empty() || !c.positions.empty() || c.root || c.empty || !c.negations.empty()) return false;
    return std::none_of(c.attributes.begin(), c.attributes.end(),
                        [](const AttributeTest& t) { return t.name == "id" || t.name == "xml:id"; });
}

}  // namespace

void StyleSheet::matchElsewhere(const pugi::xml_node& element, Matched& out) const {
    out.normal.clear();
    out.important.clear();
    Selector subject;
    subject.compounds.resize(1);
    auto take = [&](const std::vector<size_t>& index) {
        for (size_t r : index) {
            const Rule& rule = rules_[r];
            // One compound of the element's own name, classes and attributes
            // meets a copy of it wherever it stands.
            if (rule.selector.compounds.size() == 1 && testsOnlyOwnAttributes(rule.selector.compounds.back())) continue;
            subject.compounds.front() = rule.selector.compounds.back();
            if (!matches(subject, element, &tests_, &cache_)) continue;
            for (size_t k = 0; k < rule.count; ++k) {
                const Declaration& d = declarations_[rule.first + k];
                (d.important ? out.important : out.normal).push_back(&d);
            }
        }
    };
    auto keyed = [&](const std::unordered_map<std::string, std::vector<size_t>>& index, string_view key) {
        if (key.empty()) return;
        if (auto it = index.find(std::string(key)); it != index.end()) take(it->second);
    };
    keyed(byId_, element.attribute("id").value());
    if (!byClass_.empty()) cache_.classes.forEach(element, [&](string_view cls) { keyed(byClass_, cls); });
    keyed(byType_, localName(element));
    take(universal_);
}

}  // namespace host::svg::css
