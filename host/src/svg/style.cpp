// SVG paint and colour syntax, Windows-1252 and UTF-8 text, XML escaping.
#include "internal.hpp"

#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace host::inline svg {

// ---- colours --------------------------------------------------------------

namespace {
struct NamedColor {
    const char* name;
    uint8_t r, g, b;
};
// The basic colour keywords and a few more that maps commonly use.
constexpr NamedColor kNamedColors[] = {
    {"black", 0, 0, 0},          {"silver", 192, 192, 192},    {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},     {"white", 255, 255, 255},     {"maroon", 128, 0, 0},
    {"red", 255, 0, 0},          {"purple", 128, 0, 128},      {"fuchsia", 255, 0, 255},
    {"magenta", 255, 0, 255},    {"green", 0, 128, 0},         {"lime", 0, 255, 0},
    {"olive", 128, 128, 0},      {"yellow", 255, 255, 0},      {"navy", 0, 0, 128},
    {"blue", 0, 0, 255},         {"teal", 0, 128, 128},        {"aqua", 0, 255, 255},
    {"cyan", 0, 255, 255},       {"orange", 255, 165, 0},      {"brown", 165, 42, 42},
    {"pink", 255, 192, 203},     {"darkgreen", 0, 100, 0},     {"forestgreen", 34, 139, 34},
    {"lightgreen", 144, 238, 144}, {"darkblue", 0, 0, 139},    {"lightblue", 173, 216, 230},
    {"skyblue", 135, 206, 235},  {"steelblue", 70, 130, 180},  {"darkgray", 169, 169, 169},
    {"darkgrey", 169, 169, 169}, {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211},
    {"beige", 245, 245, 220},    {"tan", 210, 180, 140},       {"khaki", 240, 230, 140},
    {"gold", 255, 215, 0},       {"darkred", 139, 0, 0},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

float channel(double v) { return static_cast<float>(std::clamp(v, 0.0, 255.0) / 255.0); }
}  // namespace

bool parseColor(std::string_view text, RGBColor& rgb) {
    text = trim(text);
    if (text.empty()) return false;
    if (text[0] == '#') {
        std::string_view h = text.substr(1);
        int v[8];
        for (size_t i = 0; i < h.size() && i < 8; ++i)
            if ((v[i] = hexDigit(h[i])) < 0) return false;
        if (h.size() == 3 || h.size() == 4) {  // #rgb, #rgba (alpha ignored)
            rgb = {channel(v[0] * 17), channel(v[1] * 17), channel(v[2] * 17)};
            return true;
        }
        if (h.size() == 6 || h.size() == 8) {
            rgb = {channel(v[0] * 16 + v[1]), channel(v[2] * 16 + v[3]), channel(v[4] * 16 + v[5])};
            return true;
        }
        return false;
    }
    size_t paren = text.find('(');
    if (paren != std::string_view::npos) {
        std::string_view fn = trim(text.substr(0, paren));
        if (!equalsIgnoreCase(fn, "rgb") && !equalsIgnoreCase(fn, "rgba")) return false;
        if (text.back() != ')') return false;
        std::string_view args = text.substr(paren + 1, text.size() - paren - 2);
        const char* p = args.data();
        const char* end = p + args.size();
        double c[3];
        for (double& v : c) {
            skipSpace(p, end);
            if (!scanNumber(p, end, v)) return false;
            if (p < end && *p == '%') {
                v = v * 255.0 / 100.0;
                ++p;
            }
            skipCommaSpace(p, end);
            if (p < end && *p == '/') ++p;  // "rgb(r g b / a)"
        }
        rgb = {channel(c[0]), channel(c[1]), channel(c[2])};
        return true;  // an alpha value, if any, is ignored
    }
    for (const NamedColor& n : kNamedColors) {
        if (equalsIgnoreCase(text, n.name)) {
            rgb = {channel(n.r), channel(n.g), channel(n.b)};
            return true;
        }
    }
    return false;
}

Paint parsePaint(std::string_view text) {
    Paint paint;
    text = trim(text);
    if (text == "none" || text == "transparent") {
        paint.kind = PaintKind::None;
    } else if (text == "inherit") {
        paint.kind = PaintKind::Inherit;
    } else if (equalsIgnoreCase(text, "currentColor")) {
        paint.kind = PaintKind::CurrentColor;
    } else if (text.substr(0, 4) == "url(") {
        size_t close = text.find(')');
        if (close == std::string_view::npos) return paint;
        std::string_view ref = trim(text.substr(4, close - 4));
        if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
            ref = trim(ref.substr(1, ref.size() - 2));
        if (ref.empty() || ref[0] != '#') return paint;
        paint.kind = PaintKind::Url;
        paint.urlId = ref.substr(1);
        std::string_view rest = trim(text.substr(close + 1));
        if (rest == "none")
            paint.fallback = PaintKind::None;
        else if (!rest.empty() && parseColor(rest, paint.fallbackRgb))
            paint.fallback = PaintKind::Color;
    } else if (parseColor(text, paint.rgb)) {
        paint.kind = PaintKind::Color;
    }
    return paint;
}

void appendHexColor(std::string& out, const RGBColor& rgb) {
    static const char digits[] = "0123456789abcdef";
    out += '#';
    for (float v : {rgb.red, rgb.green, rgb.blue}) {
        double c = std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : 0.0;
        int n = static_cast<int>(std::lround(c * 255.0));
        out += digits[n >> 4];
        out += digits[n & 15];
    }
}

// ---- text encodings ---------------------------------------------------------

namespace {
// Decodes one well-formed UTF-8 sequence at s[i]; 0 when there is none.
size_t decodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool xmlChar(uint32_t cp) {
    if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
    return cp != 0xFFFE && cp != 0xFFFF;
}
}  // namespace

std::string xmlSafeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = decodeUtf8(text, i, cp);
        if (n == 0) {  // not UTF-8: a Windows-1252 byte
            n = 1;
            if (xmlChar(static_cast<unsigned char>(text[i]))) out += windows1252ToUtf8(text.substr(i, 1));
        } else if (xmlChar(cp)) {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string encodeBytes(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(bytes.size());
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (u < 0x20) {
            escaped += "\\x";
            escaped += digits[u >> 4];
            escaped += digits[u & 15];
        } else {
            escaped += c;
        }
    }
    return windows1252ToUtf8(escaped);
}

std::string decodeBytes(std::string_view utf8) {
    std::string bytes = utf8ToWindows1252(utf8);
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 1 < bytes.size()) {
            if (bytes[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            if (bytes[i + 1] == 'x' && i + 3 < bytes.size()) {
                int hi = hexDigit(bytes[i + 2]), lo = hexDigit(bytes[i + 3]);
                if (hi >= 0 && lo >= 0) {
                    out += static_cast<char>(hi * 16 + lo);
                    i += 3;
                    continue;
                }
            }
        }
        out += bytes[i];
    }
    return out;
}

// ---- XML escaping -----------------------------------------------------------

namespace {
// The replacement of a character that XML escaping replaces, else null.
// Only attributes carry '=' as written, so that counting them in the raw
// text (as the reader does before parsing) counts no names or texts.
const char* escapeOf(char c, bool quotes) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return quotes ? "&quot;" : nullptr;
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        case '\r': return "&#13;";
        case '=': return "&#61;";
        default: return nullptr;
    }
}

// Characters that escapeOf may replace, for a scan without branches per
// kind (path data, the bulk of a file, has none of them).
constexpr auto kMayEscape = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'&', '<', '>', '"', '\t', '\n', '\r', '='}) table[c] = true;
    return table;
}();

// XML escaping for attribute values (quotes too) and for text content.
void appendEscaped(std::string& out, std::string_view text, bool quotes) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* start = p;
    for (;;) {
        // Plain runs four characters at a time, then up to what may escape.
        while (end - p >= 4 && !(kMayEscape[static_cast<unsigned char>(p[0])] |
                                 kMayEscape[static_cast<unsigned char>(p[1])] |
                                 kMayEscape[static_cast<unsigned char>(p[2])] |
                                 kMayEscape[static_cast<unsigned char>(p[3])]))
            p += 4;
        while (p < end && !kMayEscape[static_cast<unsigned char>(*p)]) ++p;
        if (p == end) break;
        if (const char* rep = escapeOf(*p, quotes)) {
            out.append(start, p);
            out += rep;
            start = p + 1;
        }
        ++p;
    }
    out.append(start, end);
}
}  // namespace

void appendAttributeEscaped(std::string& out, std::string_view text) { appendEscaped(out, text, true); }

void appendTextEscaped(std::string& out, std::string_view text) { appendEscaped(out, text, false); }

}  // namespace host::svg
