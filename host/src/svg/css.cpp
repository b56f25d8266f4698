// Style sheets: a tokenizer for the rules and declarations of the sheets,
// their namespace prefixes, and the order of the cascade (selectors are read
// and matched in selectors.cpp).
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

// A type selector names an element's local name, whatever its prefix.
string_view localName(const pugi::xml_node& node) {
    const string_view name = node.name();
    return name.substr(name.find(':') + 1);
}

}  // namespace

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

void StyleSheet::addRule(string_view selectors, string_view block, const NamespacePrefixes& namespaces, bool applied) {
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
        SelectorSyntax syntax = checkSelector(trimmed(one), &namespaces);
        if (!syntax.valid) return;
        list.emplace_back(one, std::move(syntax));
        start = comma + 1;
    }
    // A rule that is not applied still keeps new ids and names from what it tests.
    for (auto& [one, syntax] : list) {
        idTests_.add(std::move(syntax.ids));
        nameTests_.add(std::move(syntax.names));
    }
    if (!applied) return;
    const size_t first = declarations_.size();
    for (Declaration& d : decls) {
        properties_.insert(d.property);
        if (d.important) important_.insert(d.property);
        declarations_.push_back(std::move(d));
    }
    // Each selector of the list is a rule of its own (its own specificity).
    for (auto& [one, syntax] : list) {
        Rule rule;
        if (!parseSelector(one, rule.selector, &namespaces)) {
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

// The attributes of a layer group that the host makes, by local name.
bool newGroupAttribute(string_view name) {
    return name == "id" || name == "style" || name == "groupmode" || name == "label" || name == "insensitive" ||
           name == "data-current" || name == "opacity";
}

bool couldSelectNewGroup(const Compound& c);

// Whether some selector of the list could select such a group.
bool listCouldSelectNewGroup(const SelectorList& l) {
    return std::any_of(l.begin(), l.end(), [](const Selector& s) { return couldSelectNewGroup(s.compounds.back()); });
}

// Whether the compound could select a <g> the host makes around top-level
// art: one with no class, an id of no selector and the attributes above.
bool couldSelectNewGroup(const Compound& c) {
    if (!c.classes.empty() || !c.id.empty() || !(c.type.empty() || c.type == "g") || c.root) return false;
    for (const AttributeTest& t : c.attributes)
        if (!newGroupAttribute(t.name)) return false;
    return std::all_of(c.anyOf.begin(), c.anyOf.end(), listCouldSelectNewGroup);
}

// Whether the compound selects every element of any namespace.
bool selectsEvery(const Compound& c) {
    return c.type.empty() && c.ns.kind == NamespaceTest::Any && c.classes.empty() && c.id.empty() &&
           c.attributes.empty() && c.positions.empty() && !c.root && !c.empty && c.anyOf.empty() && c.noneOf.empty();
}

// Whether a selector inside the compound's pseudo-classes tests the
// element's ancestors or siblings.
bool nestsCombinators(const Compound& c) {
    auto complex = [](const SelectorList& l) {
        return std::any_of(l.begin(), l.end(), [](const Selector& s) {
            return s.compounds.size() > 1 || std::any_of(s.compounds.begin(), s.compounds.end(), nestsCombinators);
        });
    };
    return std::any_of(c.anyOf.begin(), c.anyOf.end(), complex) ||
           std::any_of(c.noneOf.begin(), c.noneOf.end(), complex) ||
           std::any_of(c.positions.begin(), c.positions.end(), [&](const PositionTest& t) { return complex(t.of); });
}

bool testsPlace(const Selector& s) {
    if (s.siblings) return true;
    for (const Compound& c : s.compounds) {
        if (!c.positions.empty() || c.empty) return true;
        for (const auto* lists : {&c.anyOf, &c.noneOf})
            for (const SelectorList& l : *lists)
                if (std::any_of(l.begin(), l.end(), testsPlace)) return true;
    }
    return false;
}

}  // namespace

bool StyleSheet::dependsOnPlace() const {
    if (unevaluatedPlace_) return true;
    return std::any_of(rules_.begin(), rules_.end(), [](const Rule& rule) { return testsPlace(rule.selector); });
}

bool StyleSheet::keepsWrappedArt() const {
    // A rule the matcher does not read may select the new group or test parents.
    if (unevaluated_) return false;
    // Wrapped art is no longer a child of the root among the root's children.
    if (dependsOnPlace()) return false;
    for (const Rule& rule : rules_) {
        const Selector& s = rule.selector;
        if (std::find(s.combinators.begin(), s.combinators.end(), '>') != s.combinators.end()) return false;
        if (std::any_of(s.compounds.begin(), s.compounds.end(), nestsCombinators)) return false;
        for (size_t i = 0; i + 1 < s.compounds.size(); ++i)
            if (couldSelectNewGroup(s.compounds[i])) return false;
        const Compound& key = s.compounds.back();
        if (!couldSelectNewGroup(key)) continue;
        // The new group gets what a rule for every element gives; its members get the same themselves.
        if (!selectsEvery(key)) return false;
        for (size_t k = 0; k < rule.count; ++k)
            if (!inheritedProperty(declarations_[rule.first + k].property)) return false;
    }
    return true;
}

namespace {

// The name of the at-rule at text[at] (the '@'), in lower case.
std::string atRuleName(string_view text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    return lower(text.substr(at + 1, end - at - 1));
}

// What an at-rule that ends before end holds between its first '{' and the
// last '}', or nothing where it is a statement.
bool atRuleBlock(string_view text, size_t at, size_t end, string_view& block) {
    for (size_t i = at; i < end; ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = pastString(text, i) - 1;
        } else if (c == ';') {
            return false;
        } else if (c == '{') {
            size_t close = end;
            if (close > i + 1 && text[close - 1] == '}') --close;
            block = text.substr(i + 1, close - i - 1);
            return true;
        }
    }
    return false;
}

// "@namespace prefix url(uri);", "@namespace "uri";" ...: the prefix ("" for
// the default namespace) and the URI; false for what is none.
bool readNamespaceRule(string_view statement, std::string& prefix, std::string& uri) {
    string_view t = trimmed(statement);
    if (!t.empty() && t.back() == ';') t = trimmed(t.substr(0, t.size() - 1));
    if (t.find('\\') != string_view::npos) return false;
    prefix.clear();
    size_t i = 0;
    while (i < t.size() && isNameChar(t[i])) ++i;
    if (i > 0 && !(i < t.size() && t[i] == '(')) {
        prefix.assign(t.substr(0, i));
        if (prefix[0] >= '0' && prefix[0] <= '9') return false;
        t = trimmed(t.substr(i));
    }
    if (t.size() >= 2 && (t[0] == '"' || t[0] == '\'') && t.back() == t[0]) {
        uri.assign(t.substr(1, t.size() - 2));
        return uri.find(t[0]) == std::string::npos;
    }
    if (t.size() >= 5 && lower(t.substr(0, 4)) == "url(" && t.back() == ')') {
        string_view inner = trimmed(t.substr(4, t.size() - 5));
        if (inner.size() >= 2 && (inner[0] == '"' || inner[0] == '\'') && inner.back() == inner[0])
            inner = inner.substr(1, inner.size() - 2);
        uri.assign(inner);
        return true;
    }
    return false;
}

}  // namespace

void StyleSheet::add(string_view input, bool applied) {
    matchedLong_.clear();  // new rules may match what matched before
    const std::string text = withoutComments(input);
    NamespacePrefixes namespaces;  // each sheet declares its own
    bool early = true;
    addRules(text, namespaces, applied, early, 0);
}

void StyleSheet::addRules(string_view t, NamespacePrefixes& namespaces, bool applied, bool& early, int depth) {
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
            const size_t end = skipAtRule(t, i);
            const std::string name = atRuleName(t, i);
            if (name == "namespace") {
                // Only before every rule but @charset and @import.
                std::string prefix, uri;
                if (early && readNamespaceRule(t.substr(i + 10, end - i - 10), prefix, uri)) {
                    if (prefix.empty()) {
                        namespaces.hasDefault = true;
                        namespaces.defaultUri = uri;
                    } else {
                        namespaces.prefixes[prefix] = uri;
                    }
                }
            } else if (name != "charset" && name != "import") {
                early = false;
                // The rules of conditional and grouping at-rules are not
                // applied; what they test of ids and names still counts.
                string_view block;
                static constexpr int kMaxNesting = 16;
                if ((name == "media" || name == "supports" || name == "layer" || name == "container" ||
                     name == "document" || name == "-moz-document" || name == "scope" || name == "starting-style") &&
                    depth < kMaxNesting && atRuleBlock(t, i, end, block)) {
                    bool inner = false;
                    addRules(block, namespaces, false, inner, depth + 1);
                }
            }
            i = end;
            continue;
        }
        early = false;
        size_t open = t.find('{', i);
        if (open == string_view::npos) break;
        // The block ends at the matching '}' (strings and nested braces counted).
        size_t close = open + 1;
        int nesting = 1;
        for (; close < t.size(); ++close) {
            char c = t[close];
            if (c == '"' || c == '\'') {
                close = pastString(t, close) - 1;
            } else if (c == '{') {
                ++nesting;
            } else if (c == '}' && --nesting == 0) {
                break;
            }
        }
        string_view block = t.substr(open + 1, std::min(close, t.size()) - open - 1);
        if (block.find('{') == string_view::npos) addRule(t.substr(i, open - i), block, namespaces, applied);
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
// neither, nor anything through :is(), :where() or :not().
bool testsOnlyOwnAttributes(const Compound& c) {
    if (!c.id.empty() || !c.positions.empty() || c.root || c.empty || !c.anyOf.empty() || !c.noneOf.empty()) return false;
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
