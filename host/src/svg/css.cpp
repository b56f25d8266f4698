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

bool matchesCompound(const Compound& c, const pugi::xml_node& node, ElementClasses& classes) {
    if (node.type() != pugi::node_element) return false;
    if (!c.type.empty() && localName(node) != c.type) return false;
    // Read no further than the selector's id: a long id costs no more.
    if (!c.id.empty() && std::strncmp(node.attribute("id").value(), c.id.c_str(), c.id.size() + 1) != 0) return false;
    for (const std::string& cls : c.classes)
        if (!classes.has(node, cls)) return false;
    return true;
}

pugi::xml_node parentElement(const pugi::xml_node& node) {
    pugi::xml_node p = node.parent();
    return p && p.type() == pugi::node_element ? p : pugi::xml_node();
}

// Compounds [first, last] joined by child combinators, the last one on
// node: the element the first one matched, or null.
pugi::xml_node matchChain(const Selector& s, size_t first, size_t last, pugi::xml_node node, size_t& tests,
                          ElementClasses& classes) {
    for (size_t i = last + 1; i-- > first;) {
        ++tests;
        if (!node || !matchesCompound(s.compounds[i], node, classes)) return {};
        if (i == first) return node;
        node = parentElement(node);
    }
    return {};
}

}  // namespace

bool parseSelector(string_view text, Selector& out) {
    out = Selector{};
    text = trimmed(text);
    if (text.empty()) return false;
    uint32_t ids = 0, classes = 0, types = 0;
    Compound current;
    bool inCompound = false;
    char pending = 0;  // a combinator seen since the last compound
    size_t i = 0;
    auto name = [&](std::string& into) {
        size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        into.assign(text.substr(start, i - start));
        return !into.empty() && !(into[0] >= '0' && into[0] <= '9') && !(into.size() >= 2 && into[0] == '-' && into[1] >= '0' && into[1] <= '9');
    };
    auto finish = [&]() {
        if (!inCompound) return;
        if (!out.compounds.empty()) out.combinators.push_back(pending ? pending : ' ');
        out.compounds.push_back(std::move(current));
        current = Compound{};
        inCompound = false;
        pending = 0;
    };
    while (i < text.size()) {
        char c = text[i];
        if (isSpace(c)) {
            finish();
            ++i;
            continue;
        }
        if (c == '>') {
            finish();
            if (out.compounds.empty() || pending) return false;
            pending = '>';
            ++i;
            continue;
        }
        if (c == '*') {
            if (inCompound) return false;
            inCompound = true;
            ++i;
            continue;
        }
        if (c == '.' || c == '#') {
            ++i;
            std::string n;
            if (!name(n)) return false;
            if (c == '.') {
                current.classes.push_back(std::move(n));
                ++classes;
            } else {
                if (!current.id.empty() && current.id != n) return false;  // matches nothing
                current.id = std::move(n);
                ++ids;
            }
            inCompound = true;
            continue;
        }
        if (isNameChar(c) && !inCompound) {
            if (!name(current.type)) return false;
            ++types;
            inCompound = true;
            continue;
        }
        return false;  // attributes, pseudo-classes, siblings, namespaces, escapes
    }
    finish();
    if (out.compounds.empty() || pending) return false;
    auto ten = [](uint32_t v) { return std::min<uint32_t>(v, 1023); };
    out.specificity = ten(ids) << 20 | ten(classes) << 10 | ten(types);
    return true;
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

bool matches(const Selector& s, const pugi::xml_node& element, size_t* counter, ElementClasses* known) {
    size_t ignored = 0;
    size_t& tests = counter ? *counter : ignored;
    ElementClasses local;
    ElementClasses& classes = known ? *known : local;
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
    const size_t first = declarations_.size();
    for (Declaration& d : decls) {
        properties_.insert(d.property);
        if (d.important) important_.insert(d.property);
        declarations_.push_back(std::move(d));
    }
    // Each selector of the list is a rule of its own (its own specificity);
    // one this subset cannot match is left out.
    size_t start = 0;
    while (start <= selectors.size()) {
        size_t comma = selectors.find(',', start);
        if (comma == string_view::npos) comma = selectors.size();
        Rule rule;
        if (parseSelector(selectors.substr(start, comma - start), rule.selector)) {
            rule.first = first;
            rule.count = decls.size();
            const Compound& key = rule.selector.compounds.back();
            for (const Compound& c : rule.selector.compounds)
                if (!c.id.empty()) ids_.insert(c.id);
            const size_t index = rules_.size();
            if (!key.id.empty()) byId_[key.id].push_back(index);
            else if (!key.classes.empty()) byClass_[key.classes.front()].push_back(index);
            else if (!key.type.empty()) byType_[key.type].push_back(index);
            else universal_.push_back(index);
            rules_.push_back(std::move(rule));
        }
        start = comma + 1;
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

bool StyleSheet::keepsWrappedArt() const {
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
    if (!byClass_.empty()) classes_.forEach(element, [&](string_view cls) { take(byClass_, cls); });
    take(byType_, localName(element));
    candidates.insert(candidates.end(), universal_.begin(), universal_.end());
    tests_ += candidates.size();
    // In the order of the sheets.
    std::sort(candidates.begin(), candidates.end());
    std::vector<size_t> matched;
    for (size_t r : candidates)
        if (matches(rules_[r].selector, element, &tests_, &classes_)) matched.push_back(r);
    // Rules are numbered in the order of the sheets: a stable sort by
    // specificity keeps that order among equals.
    std::stable_sort(matched.begin(), matched.end(), [&](size_t a, size_t b) {
        return rules_[a].selector.specificity < rules_[b].selector.specificity;
    });
    emit(matched);
    if (memo) *memo = std::move(matched);
}

}  // namespace host::svg::css
