// Resource-script parser and checker. One line is one statement; blocks
// (pipl, stringlist, dialog, menu) run from their keyword to "end". After a
// problem the parser goes on with the next line, so one run reports every
// problem of a script.
#include "script.hpp"

#include <host/model/text_encoding.hpp>

#include <sdk/adm.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace rescomp {

std::string Diagnostic::text() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

namespace {

constexpr double kPointsPerMillimetre = 2.834647;
constexpr size_t kMaxDiagnostics = 100;

struct LineError {
    std::string message;
};

struct Token {
    std::string text;
    bool quoted = false;
};

struct Location {
    std::string file;
    int line = 0;
};

// ---- tokens ---------------------------------------------------------------------


bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a line into words and quoted texts; "#" outside quotes starts a comment.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            Token t;
            t.quoted = true;
            bool closed = false;
            ++i;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                if (i >= line.size()) throw LineError{"a backslash ends the line inside a text"};
                const char e = line[i++];
                switch (e) {
                    case '\\': t.text += '\\'; break;
                    case '"': t.text += '"'; break;
                    case 't': t.text += '\t'; break;
                    case 'n': t.text += '\n'; break;
                    case 'r': t.text += '\r'; break;
                    case 'u': {
                        const size_t close = line.find('}', i);
                        if (i >= line.size() || line[i] != '{' || close == std::string_view::npos || close == i + 1 ||
                            close - i - 1 > 6)
                            throw LineError{"\\u must be followed by {hex digits}, e.g. \\u{e4}"};
                        uint32_t cp = 0;
                        const char* first = line.data() + i + 1;
                        const char* last = line.data() + close;
                        auto [ptr, ec] = std::from_chars(first, last, cp, 16);
                        if (ec != std::errc() || ptr != last) throw LineError{"bad hex digits in \\u{...}"};
                        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                            throw LineError{"\\u{...} names no usable character"};
                        host::appendUtf8(t.text, cp);
                        i = close + 1;
                        break;
                    }
                    default:
                        throw LineError{std::string("unknown escape \\") + e +
                                        " (use \\\\, \\\", \\t, \\n, \\r or \\u{hex})"};
                }
            }
            if (!closed) throw LineError{"text has no closing quote"};
            if (i < line.size() && !isBlank(line[i]) && line[i] != '#')
                throw LineError{"a blank must follow the closing quote of a text"};
            out.push_back(std::move(t));
            continue;
        }
        size_t j = i;
        while (j < line.size() && !isBlank(line[j]) && line[j] != '#' && line[j] != '"') ++j;
        if (j < line.size() && line[j] == '"') throw LineError{"a quote inside a word; put a blank before the text"};
        out.push_back(Token{std::string(line.substr(i, j - i)), false});
        i = j;
    }
    return out;
}

// ---- values ---------------------------------------------------------------------

std::string shown(const Token& t) { return t.quoted ? "\"" + t.text + "\"" : "'" + t.text + "'"; }

int32_t toInt(const Token& t, const char* what) {
    if (t.quoted) throw LineError{std::string(what) + " must be a number, not a text"};
    int64_t v = 0;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || t.text.empty())
        throw LineError{std::string(what) + " must be a whole number, not " + shown(t)};
    if (v < INT32_MIN || v > INT32_MAX) throw LineError{std::string(what) + " " + t.text + " is out of range"};
    return static_cast<int32_t>(v);
}

int32_t toNonNegative(const Token& t, const char* what) {
    int32_t v = toInt(t, what);
    if (v < 0) throw LineError{std::string(what) + " must not be negative"};
    return v;
}

// A limit of a numeric field in held units; a "mm" suffix converts millimetres to points.
float toLimit(const Token& t, const char* what) {
    if (t.quoted) throw LineError{std::string(what) + " must be a number, not a text"};
    std::string_view s = t.text;
    bool millimetres = false;
    if (s.size() > 2 && s.substr(s.size() - 2) == "mm") {
        millimetres = true;
        s.remove_suffix(2);
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty() || !std::isfinite(v))
        throw LineError{std::string(what) + " must be a number (optionally with the suffix mm), not " + shown(t)};
    if (millimetres) v *= kPointsPerMillimetre;
    if (std::fabs(v) > 1e30) throw LineError{std::string(what) + " is out of range"};
    return static_cast<float>(v);
}

// Code points of the bytes 0x80..0x9F of Windows-1252; 0 where unassigned.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool inWindows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
    for (char32_t c : kWindows1252High)
        if (c != 0 && c == cp) return true;
    return false;
}

// Texts reach the modules as zero-terminated Windows-1252 strings: they must
// be valid UTF-8 without zero characters, and every character must exist in
// Windows-1252.
void checkText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > text.size()) throw LineError{"text is not valid UTF-8"};
        if (b == 0) throw LineError{"text holds a zero character"};
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) throw LineError{"text is not valid UTF-8"};
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw LineError{"text is not valid UTF-8"};
        if (!inWindows1252(cp)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            throw LineError{"text holds '" + text.substr(i, n) + "' (" + code + "), which Windows-1252 lacks"};
        }
        i += n;
    }
}

const Token& text(const std::vector<Token>& t, size_t i, const char* what) {
    if (i >= t.size()) throw LineError{std::string(what) + " is missing"};
    if (!t[i].quoted) throw LineError{std::string(what) + " must be a quoted text, e.g. \"OK\", not " + shown(t[i])};
    checkText(t[i].text);
    return t[i];
}

const Token& word(const std::vector<Token>& t, size_t i, const char* what) {
    if (i >= t.size()) throw LineError{std::string(what) + " is missing"};
    return t[i];
}

void expectEnd(const std::vector<Token>& t, size_t n) {
    if (t.size() > n) throw LineError{"unexpected " + shown(t[n]) + " at the end of the line"};
}

// ---- item kinds and units --------------------------------------------------------

const std::map<std::string, int32_t> kKinds = {
    {"button", kItemButton},       {"static", kItemStaticText},  {"edit", kItemEditText},
    {"numeric", kItemNumericEdit}, {"checkbox", kItemCheckBox},  {"radio", kItemRadioButton},
    {"popup", kItemPopupList},     {"listbox", kItemListBox},    {"groupbox", kItemGroupBox},
    {"iconframe", kItemIconFrame}, {"menubutton", kItemMenuButton}};

const std::map<std::string, int32_t> kUnits = {{"none", kUnitsNone},
                                               {"points", kUnitsPoints},
                                               {"millimetres", kUnitsMillimetres},
                                               {"degrees", kUnitsDegrees},
                                               {"percent", kUnitsPercent}};

std::string kindName(int32_t kind) {
    for (const auto& [name, k] : kKinds)
        if (k == kind) return name;
    return "?";
}

// Which item kinds accept an attribute.
bool attributeFits(const std::string& attr, int32_t kind) {
    if (attr == "units" || attr == "min" || attr == "max" || attr == "precision" || attr == "maxlength")
        return kind == kItemNumericEdit || kind == kItemEditText;
    if (attr == "menu") return kind == kItemPopupList || kind == kItemListBox || kind == kItemMenuButton;
    if (attr == "group") return kind == kItemRadioButton;
    if (attr == "icon")
        return kind == kItemIconFrame || kind == kItemButton || kind == kItemCheckBox || kind == kItemRadioButton ||
               kind == kItemMenuButton;
    if (attr == "default") return kind == kItemButton;
    return true;
}

// ---- the compiler ----------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(host::ResourceImage& image) : image_(image) {}

    void compile(const ScriptSource& source);
    void checkReferences();
    std::vector<Diagnostic> diagnostics;

private:
    enum class Block { None, Pipl, Strings, Dialog, Menu };

    void report(const Location& at, std::string message) {
        if (diagnostics.size() < kMaxDiagnostics) diagnostics.push_back(Diagnostic{at.file, at.line, std::move(message)});
    }
    void statement(const std::vector<Token>& t);
    void openBlock(const std::vector<Token>& t);
    void closeBlock();
    void oneLiner(const std::vector<Token>& t);
    void piplLine(const std::vector<Token>& t);
    void stringLine(const std::vector<Token>& t);
    void dialogLine(const std::vector<Token>& t);
    void itemLine(const std::vector<Token>& t);
    void menuLine(const std::vector<Token>& t);
    // Records the definition of (space, id); a second one is an error.
    void define(const std::string& space, const char* what, int32_t id);

    host::ResourceImage& image_;
    Location here_;
    std::map<std::pair<std::string, int32_t>, Location> defined_;

    Block block_ = Block::None;
    Location blockStart_;
    std::string blockName_;
    bool blockValid_ = false;  // false after a bad header: its body is checked, not kept
    int32_t blockId_ = 0;

    // Block under construction.
    std::optional<std::string> piplName_;
    std::optional<int32_t> piplLength_;
    host::StringListResource strings_;
    host::DialogResource dialog_;
    bool dialogSized_ = false;
    std::map<int32_t, Location> itemIds_;
    host::MenuResource menu_;
    std::set<int32_t> entryIds_;

    struct Reference {
        Location at;
        std::string space;  // "menu", "icon" or "icongroup"
        int32_t id;
        std::string owner;
    };
    std::vector<Reference> references_;
};

void Compiler::define(const std::string& space, const char* what, int32_t id) {
    auto [it, fresh] = defined_.emplace(std::make_pair(space, id), here_);
    if (!fresh) {
        const Location& first = it->second;
        throw LineError{std::string("duplicate ") + what + " " + std::to_string(id) + " (first defined at " +
                        first.file + ":" + std::to_string(first.line) + ")"};
    }
}

void Compiler::compile(const ScriptSource& source) {
    here_ = Location{source.name, 0};
    std::string_view rest = source.text;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    for (bool more = true; more;) {
        const size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        more = nl != std::string_view::npos;
        if (more) rest.remove_prefix(nl + 1);
        ++here_.line;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            const auto tokens = tokenize(line);
            if (!tokens.empty()) statement(tokens);
        } catch (const LineError& e) {
            report(here_, e.message);
        }
    }
    if (block_ != Block::None) {
        report(blockStart_, blockName_ + " is not closed by 'end'");
        block_ = Block::None;
    }
}

void Compiler::statement(const std::vector<Token>& t) {
    const Token& first = t[0];
    if (first.quoted) throw LineError{"a line must begin with a keyword or a number, not a text"};
    const std::string& k = first.text;
    const bool opensBlock = k == "pipl" || k == "stringlist" || k == "dialog" || k == "menu";
    const bool oneLine = k == "icon" || k == "icongroup" || k == "cursor";

    if (block_ == Block::None) {
        if (opensBlock) return openBlock(t);
        if (oneLine) return oneLiner(t);
        if (k == "end") throw LineError{"'end' without an open block"};
        throw LineError{"unknown statement '" + k +
                        "' (expected pipl, stringlist, dialog, menu, icon, icongroup or cursor)"};
    }
    if (k == "end") {
        expectEnd(t, 1);
        return closeBlock();
    }
    if (opensBlock || oneLine)
        throw LineError{"'" + k + "' inside " + blockName_ + " (opened at line " + std::to_string(blockStart_.line) +
                        "); close it with 'end' first"};
    switch (block_) {
        case Block::Pipl: return piplLine(t);
        case Block::Strings: return stringLine(t);
        case Block::Dialog: return dialogLine(t);
        case Block::Menu: return menuLine(t);
        case Block::None: break;
    }
}

void Compiler::openBlock(const std::vector<Token>& t) {
    const std::string& k = t[0].text;
    block_ = k == "pipl" ? Block::Pipl : k == "stringlist" ? Block::Strings : k == "dialog" ? Block::Dialog : Block::Menu;
    blockStart_ = here_;
    blockName_ = k;
    blockValid_ = false;
    blockId_ = 0;
    piplName_.reset();
    piplLength_.reset();
    strings_ = {};
    dialog_ = {};
    dialogSized_ = false;
    itemIds_.clear();
    menu_ = {};
    entryIds_.clear();

    blockId_ = toInt(word(t, 1, (k + " id").c_str()), (k + " id").c_str());
    blockName_ = k + " " + std::to_string(blockId_);
    switch (block_) {
        case Block::Pipl:
            expectEnd(t, 2);
            define("pipl", "plug-in property list", blockId_);
            break;
        case Block::Strings:
            expectEnd(t, 2);
            define("stringlist", "string list", blockId_);
            strings_.id = blockId_;
            break;
        case Block::Dialog:
            expectEnd(t, 2);
            define("dialog", "dialog", blockId_);
            dialog_.id = blockId_;
            break;
        case Block::Menu:
            if (t.size() > 2) menu_.name = text(t, 2, "menu name").text;
            expectEnd(t, 3);
            define("menu", "menu", blockId_);
            menu_.id = blockId_;
            break;
        case Block::None: break;
    }
    blockValid_ = true;
}

void Compiler::closeBlock() {
    const Block b = block_;
    block_ = Block::None;
    const bool keep = blockValid_;
    switch (b) {
        case Block::Pipl:
            if (!piplName_) throw LineError{blockName_ + " has no 'name'"};
            if (!piplLength_) throw LineError{blockName_ + " has no 'namelength' (12 in most modules)"};
            if (keep) image_.pipl[blockId_] = host::buildPluginProperties(*piplName_, *piplLength_);
            break;
        case Block::Strings:
            if (keep) image_.stringLists[blockId_] = std::move(strings_);
            break;
        case Block::Dialog:
            if (!dialogSized_) throw LineError{blockName_ + " has no 'size'"};
            if (keep) image_.dialogs[blockId_] = std::move(dialog_);
            break;
        case Block::Menu:
            if (keep) image_.menus[blockId_] = std::move(menu_);
            break;
        case Block::None: break;
    }
}

void Compiler::oneLiner(const std::vector<Token>& t) {
    const std::string& k = t[0].text;
    host::IconResource icon;
    icon.kind = k;
    icon.id = toInt(word(t, 1, (k + " id").c_str()), (k + " id").c_str());
    icon.name = text(t, 2, (k + " name").c_str()).text;
    size_t i = 3;
    if (i < t.size() && !t[i].quoted && t[i].text == "size") {
        icon.width = toInt(word(t, i + 1, "width"), "width");
        icon.height = toInt(word(t, i + 2, "height"), "height");
        if (icon.width <= 0 || icon.height <= 0) throw LineError{"an icon's size must be positive"};
        i += 3;
    }
    expectEnd(t, i);
    // Icons, icon groups and cursors each have an id space of their own.
    const char* what = k == "icon" ? "icon" : k == "icongroup" ? "icon group" : "cursor";
    define(k, what, icon.id);
    (*image_.iconsOfKind(k))[icon.id] = std::move(icon);
}

void Compiler::piplLine(const std::vector<Token>& t) {
    const std::string& k = t[0].text;
    if (k == "name") {
        if (piplName_) throw LineError{"'name' given twice"};
        const std::string& name = text(t, 1, "plug-in name").text;
        if (name.empty()) throw LineError{"the plug-in name must not be empty"};
        for (char c : name)
            if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) > 0x7E)
                throw LineError{"the plug-in name must be printable ASCII"};
        expectEnd(t, 2);
        piplName_ = name;
    } else if (k == "namelength") {
        if (piplLength_) throw LineError{"'namelength' given twice"};
        piplLength_ = toNonNegative(word(t, 1, "name length field"), "name length field");
        expectEnd(t, 2);
    } else {
        throw LineError{"unknown field '" + k + "' in " + blockName_ + " (expected name, namelength or end)"};
    }
}

void Compiler::stringLine(const std::vector<Token>& t) {
    const int32_t index = toInt(t[0], "string index");
    const auto expected = static_cast<int32_t>(strings_.entries.size());
    if (index != expected)
        throw LineError{"string " + std::to_string(index) + " where string " + std::to_string(expected) +
                        " is due (strings are numbered from 0 in order, without gaps)"};
    strings_.entries.push_back(text(t, 1, "string text").text);
    expectEnd(t, 2);
}

void Compiler::dialogLine(const std::vector<Token>& t) {
    const std::string& k = t[0].text;
    if (k == "caption") {
        dialog_.caption = text(t, 1, "caption").text;
        expectEnd(t, 2);
    } else if (k == "size") {
        dialog_.width = toInt(word(t, 1, "dialog width"), "dialog width");
        dialog_.height = toInt(word(t, 2, "dialog height"), "dialog height");
        expectEnd(t, 3);
        if (dialog_.width <= 0 || dialog_.height <= 0) throw LineError{"a dialog's size must be positive"};
        dialogSized_ = true;
    } else if (k == "font") {
        dialog_.font = text(t, 1, "font name").text;
        dialog_.fontSize = toInt(word(t, 2, "font size"), "font size");
        expectEnd(t, 3);
        if (dialog_.fontSize <= 0) throw LineError{"the font size must be positive"};
    } else if (k == "name") {
        const std::string& name = text(t, 1, "dialog name").text;
        expectEnd(t, 2);
        if (name.empty()) throw LineError{"a dialog name must not be empty (a dialog opened without a name has none)"};
        if (std::find(dialog_.names.begin(), dialog_.names.end(), name) != dialog_.names.end())
            throw LineError{"the dialog name \"" + name + "\" is given twice"};
        dialog_.names.push_back(name);
    } else if (k == "item") {
        itemLine(t);
    } else {
        throw LineError{"unknown field '" + k + "' in " + blockName_ +
                        " (expected caption, size, font, name, item or end)"};
    }
}

// item ID|- KIND "TEXT" [at X Y] [size W H] [units U] [min V] [max V] [precision N]
//      [menu ID] [group N] [icon ID] [maxlength N] [disabled] [hidden] [default]
void Compiler::itemLine(const std::vector<Token>& t) {
    host::DialogItemResource item;
    const Token& idToken = word(t, 1, "item id");
    const bool anonymous = !idToken.quoted && idToken.text == "-";
    item.id = anonymous ? -1 : toInt(idToken, "item id");
    const Token& kindToken = word(t, 2, "item kind");
    auto kind = kKinds.find(kindToken.text);
    if (kindToken.quoted || kind == kKinds.end())
        throw LineError{"unknown item kind " + shown(kindToken) +
                        " (button, static, edit, numeric, checkbox, radio, popup, listbox, groupbox, iconframe, "
                        "menubutton)"};
    item.kind = kind->second;
    item.text = text(t, 3, "item text").text;

    float x = 0, y = 0, w = 0, h = 0;
    std::set<std::string> seen;
    for (size_t i = 4; i < t.size();) {
        const Token& a = t[i];
        if (a.quoted) throw LineError{"unexpected text " + shown(a) + "; item attributes are words"};
        const std::string& name = a.text;
        if (!seen.insert(name).second) throw LineError{"item attribute '" + name + "' given twice"};
        if (!attributeFits(name, item.kind))
            throw LineError{"'" + name + "' does not apply to a " + kindName(item.kind) + " item"};
        auto value = [&](size_t k) -> const Token& {
            if (i + k >= t.size()) throw LineError{"'" + name + "' needs more values"};
            return t[i + k];
        };
        size_t used = 2;
        if (name == "at") {
            x = static_cast<float>(toInt(value(1), "x"));
            y = static_cast<float>(toInt(value(2), "y"));
            used = 3;
        } else if (name == "size") {
            w = static_cast<float>(toNonNegative(value(1), "width"));
            h = static_cast<float>(toNonNegative(value(2), "height"));
            used = 3;
        } else if (name == "units") {
            auto u = kUnits.find(value(1).text);
            if (value(1).quoted || u == kUnits.end())
                throw LineError{"unknown units " + shown(value(1)) +
                                " (none, points, millimetres, degrees, percent)"};
            item.units = u->second;
        } else if (name == "min") {
            item.minValue = toLimit(value(1), "min");
        } else if (name == "max") {
            item.maxValue = toLimit(value(1), "max");
        } else if (name == "precision") {
            item.precision = toNonNegative(value(1), "precision");
            if (item.precision > 9) throw LineError{"precision must be 0 to 9 decimals"};
        } else if (name == "menu") {
            item.menuId = toInt(value(1), "menu id");
            references_.push_back({here_, "menu", item.menuId, "item " + idToken.text});
        } else if (name == "group") {
            item.group = toInt(value(1), "group");
        } else if (name == "icon") {
            item.iconId = toInt(value(1), "icon id");
            // An icon frame shows an icon group; buttons and boxes an icon.
            references_.push_back({here_, item.kind == kItemIconFrame ? "icongroup" : "icon", item.iconId,
                                   "item " + idToken.text});
        } else if (name == "maxlength") {
            item.maxLength = toNonNegative(value(1), "maxlength");
        } else if (name == "disabled") {
            item.enabled = false;
            used = 1;
        } else if (name == "hidden") {
            item.visible = false;
            used = 1;
        } else if (name == "default") {
            item.defaultButton = true;
            used = 1;
        } else {
            throw LineError{"unknown item attribute '" + name + "'"};
        }
        i += used;
    }
    if (item.minValue && item.maxValue && *item.minValue > *item.maxValue)
        throw LineError{"min is greater than max"};
    item.bounds = FloatRect{x, y, x + w, y + h};

    if (!anonymous) {
        auto [it, fresh] = itemIds_.emplace(item.id, here_);
        if (!fresh)
            throw LineError{"duplicate item " + std::to_string(item.id) + " in " + blockName_ + " (first at line " +
                            std::to_string(it->second.line) + ")"};
    }
    dialog_.items.push_back(std::move(item));
}

// ID "TEXT" [disabled] [checked] | ID separator | separator
void Compiler::menuLine(const std::vector<Token>& t) {
    host::MenuEntryResource entry;
    size_t i = 0;
    if (!t[0].quoted && t[0].text == "separator") {
        entry.separator = true;
        expectEnd(t, 1);
        menu_.entries.push_back(std::move(entry));
        return;
    }
    entry.id = toInt(t[0], "menu entry id");
    if (!entryIds_.insert(entry.id).second)
        throw LineError{"duplicate entry " + std::to_string(entry.id) + " in " + blockName_};
    const Token& second = word(t, 1, "menu entry text");
    if (!second.quoted && second.text == "separator") {
        entry.separator = true;
        i = 2;
    } else {
        entry.text = text(t, 1, "menu entry text").text;
        for (i = 2; i < t.size(); ++i) {
            if (!t[i].quoted && t[i].text == "disabled" && entry.enabled)
                entry.enabled = false;
            else if (!t[i].quoted && t[i].text == "checked" && !entry.checked)
                entry.checked = true;
            else
                break;
        }
    }
    expectEnd(t, i);
    menu_.entries.push_back(std::move(entry));
}

void Compiler::checkReferences() {
    for (const auto& ref : references_) {
        const bool found = ref.space == "menu" ? image_.menus.count(ref.id) > 0
                                               : image_.iconsOfKind(ref.space)->count(ref.id) > 0;
        // An id that was defined but rejected has its own diagnostic already.
        if (!found && !defined_.count({ref.space, ref.id}))
            report(ref.at, ref.owner + " refers to " + ref.space + " " + std::to_string(ref.id) +
                               ", which no script defines");
    }
}

}  // namespace

std::vector<Diagnostic> compileScripts(const std::vector<ScriptSource>& sources, host::ResourceImage& image) {
    image = {};
    Compiler c(image);
    for (const auto& s : sources) c.compile(s);
    c.checkReferences();
    // Report in the order of the scripts and their lines.
    auto order = [&](const Diagnostic& d) {
        size_t file = 0;
        while (file < sources.size() && sources[file].name != d.file) ++file;
        return std::make_pair(file, d.line);
    };
    std::stable_sort(c.diagnostics.begin(), c.diagnostics.end(),
                     [&](const Diagnostic& a, const Diagnostic& b) { return order(a) < order(b); });
    return std::move(c.diagnostics);
}

std::vector<Diagnostic> compileFiles(const std::vector<std::string>& paths, host::ResourceImage& image) {
    std::vector<ScriptSource> sources;
    std::vector<Diagnostic> problems;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            problems.push_back(Diagnostic{p, 0, "cannot open the file"});
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            problems.push_back(Diagnostic{p, 0, "cannot read the file"});
            continue;
        }
        sources.push_back(ScriptSource{p, text.str()});
    }
    if (!problems.empty()) return problems;
    return compileScripts(sources, image);
}

}  // namespace rescomp
