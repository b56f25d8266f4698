// Which selectors CSS accepts at all. A renderer drops a whole rule whose
// selector list holds one selector it cannot read, so the host must tell an
// invalid selector (the rule is gone) from a valid one that its matcher does
// not evaluate (the rule may still paint, so it counts as affecting).
#include "css.hpp"
#include "css_lexing.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace host::inline svg::css {
namespace {

using std::string_view;
using detail::isSpace;
using namespace lexing;

// A name or string with its escapes read: a backslash and up to six hex
// digits (and one white space after them) is that character, a backslash
// before a line break nothing, before anything else that character.
std::string unescaped(string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        ++i;
        if (!isHex(text[i])) {
            if (text[i] != '\n') out += text[i];
            continue;
        }
        appendUtf8(out, hexEscape(text, i));
        --i;  // the loop steps past what the escape read
    }
    return out;
}

class Checker {
public:
    Checker(string_view text, SelectorSyntax& out, const NamespacePrefixes* namespaces)
        : t_(text), out_(out), namespaces_(namespaces) {}

    // A list of complex selectors, each of them valid; forgiving lists
    // (:is(), :where()) drop what they cannot read instead.
    bool list(string_view text, bool forgiving, bool relative) {
        size_t start = 0;
        bool any = false;
        while (start <= text.size()) {
            const size_t comma = nextComma(text, start);
            const string_view one = text.substr(start, comma - start);
            Checker inner(one, out_, namespaces_);
            inner.depth_ = depth_ + 1;
            const bool ok = inner.depth_ < kMaxDepth && inner.complex(relative);
            if (!ok && !forgiving) return false;
            any |= ok;
            start = comma + 1;
        }
        return any || forgiving;
    }

    bool complex(bool relative) {
        skipSpaces();
        if (relative && i_ < t_.size() && (t_[i_] == '>' || t_[i_] == '+' || t_[i_] == '~')) {
            out_.testsPlace |= t_[i_] != '>';
            ++i_;
            skipSpaces();
        }
        if (!compound()) return false;
        while (true) {
            const size_t before = i_;
            skipSpaces();
            if (i_ >= t_.size()) return true;
            const char c = t_[i_];
            if (c == '>' || c == '+' || c == '~') {
                out_.testsPlace |= c != '>';
                ++i_;
                skipSpaces();
            } else if (i_ == before) {
                return false;  // no white space and no combinator between compounds
            }
            if (!compound()) return false;
        }
    }

private:
    // Past the quote that closes the string opened at at; past the end
    // where the string is not closed, so that callers fail.
    static size_t pastQuoted(string_view text, size_t at) { return closingQuote(text, at) + 1; }

    void skipSpaces() {
        while (i_ < t_.size() && isSpace(t_[i_])) ++i_;
    }

    // An escape after the backslash at i_: hex digits with one optional
    // space, or any other character but a newline.
    bool escape() {
        ++i_;
        if (i_ >= t_.size() || isNewline(t_[i_])) return false;
        if (isHex(t_[i_])) {
            for (int k = 0; k < 6 && i_ < t_.size() && isHex(t_[i_]); ++k) ++i_;
            if (i_ < t_.size() && isSpace(t_[i_])) ++i_;
        } else {
            ++i_;
        }
        return true;
    }

    // The characters of a name.
    bool nameRest() {
        while (i_ < t_.size()) {
            if (isNameChar(t_[i_])) {
                ++i_;
            } else if (t_[i_] == '\\') {
                if (!escape()) return false;
            } else {
                break;
            }
        }
        return true;
    }

    bool at(char c) const { return i_ < t_.size() && t_[i_] == c; }

    // An identifier: a name that starts with a letter, '_', a non-ASCII
    // character or an escape, after one '-' (or after two, with anything).
    bool ident(std::string* into = nullptr) {
        const size_t start = i_;
        if (at('-')) {
            ++i_;
            if (at('-')) ++i_;
            else if (!(i_ < t_.size() && (isNameStart(t_[i_]) || t_[i_] == '\\'))) return i_ = start, false;
        } else if (!(i_ < t_.size() && (isNameStart(t_[i_]) || t_[i_] == '\\'))) {
            return false;
        }
        if (!nameRest()) return false;
        if (into) into->assign(t_.substr(start, i_ - start));
        return true;
    }

    // A name with a namespace prefix or none: name, ns|name, *|name, |name;
    // starName tells whether '*' may stand for the name itself.
    bool qualifiedName(bool starName) {
        auto part = [&](bool star) { return star && at('*') ? (++i_, true) : ident(); };
        auto bar = [&] { return at('|') && !(i_ + 1 < t_.size() && t_[i_ + 1] == '='); };
        if (bar()) {
            ++i_;
            return part(starName);
        }
        const bool star = at('*');
        const size_t start = i_;
        if (!part(true)) return false;
        if (bar()) {
            // A prefix names a namespace only where the sheet declares it.
            if (!star && !declared(unescaped(t_.substr(start, i_ - start)))) return false;
            ++i_;
            return part(starName);
        }
        return starName || !star;
    }

    bool compound() {
        bool any = false;
        if (i_ < t_.size() && (t_[i_] == '*' || t_[i_] == '|' || isNameStart(t_[i_]) || t_[i_] == '-' || t_[i_] == '\\')) {
            if (!qualifiedName(true)) return false;
            any = true;
        }
        bool afterElement = false;  // a pseudo-element ends what may follow
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == '#' || c == '.') {
                if (afterElement) return false;
                ++i_;
                std::string name;
                if (!ident(&name)) return false;
                if (c == '#') out_.ids.values.insert(unescaped(name));
            } else if (c == '[') {
                if (afterElement) return false;
                ++i_;
                if (!attribute()) return false;
            } else if (c == ':') {
                ++i_;
                const bool element = i_ < t_.size() && t_[i_] == ':';
                if (element) ++i_;
                if (!pseudo(element, afterElement)) return false;
            } else {
                break;
            }
            any = true;
        }
        return any;
    }

    bool attribute() {
        skipSpaces();
        const size_t nameStart = i_;
        if (!qualifiedName(false)) return false;
        const string_view name = t_.substr(nameStart, i_ - nameStart);
        // The id attribute and data-name, in any namespace or none, their
        // names escaped or not.
        const std::string local = unescaped(name.substr(name.rfind('|') + 1));
        ValueTests* tests = local == "id" ? &out_.ids : local == "data-name" ? &out_.names : nullptr;
        skipSpaces();
        if (i_ < t_.size() && t_[i_] == ']') {
            if (tests) tests->any = true;
            return ++i_, true;
        }
        const char op = i_ < t_.size() ? t_[i_] : '\0';  // '=' or the character before it
        if (i_ < t_.size() && t_[i_] == '=') {
            ++i_;
        } else if (i_ + 1 < t_.size() && t_[i_ + 1] == '=' && string_view("~|^$*").find(t_[i_]) != string_view::npos) {
            i_ += 2;
        } else {
            return false;
        }
        skipSpaces();
        std::string value;
        if (i_ < t_.size() && (t_[i_] == '"' || t_[i_] == '\'')) {
            const size_t end = pastQuoted(t_, i_);
            if (end > t_.size()) return false;
            value.assign(t_.substr(i_ + 1, end - i_ - 2));
            i_ = end;
        } else if (!ident(&value)) {
            return false;
        }
        skipSpaces();
        bool caseless = false;
        if (i_ < t_.size() && (t_[i_] == 'i' || t_[i_] == 'I' || t_[i_] == 's' || t_[i_] == 'S')) {
            caseless = t_[i_] == 'i' || t_[i_] == 'I';
            ++i_;
            skipSpaces();
        }
        if (i_ >= t_.size() || t_[i_] != ']') return false;
        ++i_;
        if (tests) {
            value = unescaped(value);
            if (op == '=' && !caseless) tests->values.insert(std::move(value));
            else tests->tests.push_back({op, std::move(value), caseless});
        }
        return true;
    }

    bool pseudo(bool element, bool& afterElement) {
        std::string name;
        if (!ident(&name)) return false;
        name = lowerAscii(name);
        const bool function = i_ < t_.size() && t_[i_] == '(';
        string_view argument;
        if (function) {
            const size_t open = i_ + 1;
            int depth = 1;
            size_t k = open;
            for (; k < t_.size() && depth > 0; ++k) {
                if (t_[k] == '"' || t_[k] == '\'') {
                    k = pastQuoted(t_, k) - 1;
                    if (k >= t_.size()) return false;
                } else if (t_[k] == '\\') {
                    ++k;
                } else if (t_[k] == '(') {
                    ++depth;
                } else if (t_[k] == ')') {
                    --depth;
                }
            }
            if (depth != 0) return false;
            argument = t_.substr(open, k - 1 - open);
            i_ = k;
        }
        // Legacy pseudo-elements may be written with one colon.
        static constexpr std::array<string_view, 4> kLegacy = {"before", "after", "first-line", "first-letter"};
        const bool legacy = !element && !function &&
                            std::find(kLegacy.begin(), kLegacy.end(), name) != kLegacy.end();
        if (element || legacy) {
            if (afterElement) return false;
            static constexpr std::array<string_view, 12> kElements = {
                "before", "after", "first-line", "first-letter", "selection", "marker", "placeholder",
                "backdrop", "cue", "file-selector-button", "target-text", "grammar-error"};
            if (function) {
                if (name != "part" && name != "slotted" && name != "highlight" && name != "cue") return false;
            } else if (std::find(kElements.begin(), kElements.end(), name) == kElements.end() &&
                       name != "spelling-error") {
                return false;
            }
            afterElement = true;
            out_.pseudoElement = true;
            return true;
        }
        if (!function) {
            static constexpr std::array<string_view, 50> kClasses = {
                "active", "any-link", "autofill", "blank", "checked", "current", "default", "defined",
                "disabled", "empty", "enabled", "first", "first-child", "first-of-type", "focus",
                "focus-visible", "focus-within", "fullscreen", "future", "hover", "in-range", "indeterminate",
                "invalid", "last-child", "last-of-type", "left", "link", "local-link", "modal", "only-child",
                "only-of-type", "optional", "out-of-range", "past", "paused", "picture-in-picture",
                "placeholder-shown", "playing", "read-only", "read-write", "required", "right", "root",
                "scope", "target", "target-within", "user-invalid", "user-valid", "valid", "visited"};
            if (std::find(kClasses.begin(), kClasses.end(), name) == kClasses.end()) return false;
            if (afterElement && name != "hover" && name != "focus" && name != "active") return false;
            if (name.find("child") != std::string::npos || name.find("of-type") != std::string::npos ||
                name == "empty")
                out_.testsPlace = true;
            return true;
        }
        if (afterElement) return false;
        if (name == "not") return nested(argument, false, false);
        if (name == "is" || name == "where" || name == "matches") return nested(argument, true, false);
        if (name == "has") {
            out_.testsPlace = true;
            return nested(argument, false, true);
        }
        if (name == "nth-child" || name == "nth-last-child" || name == "nth-of-type" || name == "nth-last-of-type") {
            out_.testsPlace = true;
            string_view step = argument;
            // "An+B of S" (the child forms only).
            for (size_t k = 0; k + 3 < argument.size(); ++k) {
                if (isSpace(argument[k]) && (argument[k + 1] == 'o' || argument[k + 1] == 'O') &&
                    (argument[k + 2] == 'f' || argument[k + 2] == 'F') && isSpace(argument[k + 3])) {
                    if (name.ends_with("of-type")) return false;
                    step = argument.substr(0, k);
                    const string_view of = argument.substr(k + 4);
                    if (!nested(of, false, false)) return false;
                    break;
                }
            }
            int64_t a = 0, b = 0;
            return parseNth(step, a, b);
        }
        if (name == "lang") {
            size_t k = 0;
            bool any = false;
            while (k <= argument.size()) {
                const size_t comma = std::min(argument.find(',', k), argument.size());
                string_view one = argument.substr(k, comma - k);
                while (!one.empty() && isSpace(one.front())) one.remove_prefix(1);
                while (!one.empty() && isSpace(one.back())) one.remove_suffix(1);
                if (one.empty()) return false;
                any = true;
                k = comma + 1;
            }
            return any;
        }
        if (name == "dir") {
            std::string d = lowerAscii(argument);
            d.erase(std::remove_if(d.begin(), d.end(), isSpace), d.end());
            return d == "ltr" || d == "rtl";
        }
        return false;
    }

    // A selector list inside a pseudo-class's parentheses.
    bool nested(string_view text, bool forgiving, bool relative) {
        Checker inner(text, out_, namespaces_);
        inner.depth_ = depth_ + 1;
        return inner.depth_ < kMaxDepth && inner.list(text, forgiving, relative);
    }

    bool declared(const std::string& prefix) const {
        return namespaces_ && namespaces_->prefixes.count(prefix) != 0;
    }

    static constexpr int kMaxDepth = 32;  // deeper nests are read as invalid
    string_view t_;
    size_t i_ = 0;
    int depth_ = 0;
    SelectorSyntax& out_;
    const NamespacePrefixes* namespaces_;
};

}  // namespace

SelectorSyntax checkSelector(std::string_view text, const NamespacePrefixes* namespaces) {
    SelectorSyntax out;
    Checker c(text, out, namespaces);
    out.valid = c.complex(false);
    return out;
}

}  // namespace host::svg::css
