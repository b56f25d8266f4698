// Writes a document as SVG (format in host/svg/svg.hpp). The output is streamed
// into one string; the file is replaced atomically.
#include <host/svg/svg.hpp>

#include "internal.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace host::inline svg {
namespace {

using std::string_view;

// An id that XML accepts as a name and that needs no escaping.
bool validId(string_view id) {
    if (id.empty()) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        auto c = static_cast<unsigned char>(id[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) return false;
    }
    return xmlSafeUtf8(id) == id;
}

bool sameColor(const Color& a, const Color& b);

bool sameSwatches(const std::vector<Swatch>& a, const std::vector<Swatch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameColor(a[i].color, b[i].color)) return false;
    return true;
}

// The page height as the reader sees it: the decimal written in the viewBox
// (flipping against a short decimal keeps the y values short too).
double flipBase(float height) {
    std::string text;
    appendFloat(text, height);
    double value = 0;
    const char* p = text.data();
    svg::scanNumber(p, p + text.size(), value);
    return value;
}

// Streams one document into SVG text: layers bottom first, each tree in
// SVG order (bottom first), ids unique, floats exact. Cannot fail.
class Writer {
public:
    explicit Writer(const Document& doc) : doc_(doc), flipBase_(flipBase(doc.pageSize.y)) {}
    std::string write();

private:
    void reserveIds();
    std::string newId(const char* prefix);
    void indent(int depth);
    void attr(string_view name, string_view value);  // value escaped
    void attrFloat(string_view name, float value);
    void writePaint(const char* prefix, bool painted, const Color& color, uint8_t overprint);
    void writeStyle(const PathStyle& style);
    void writeEntries(const Dictionary& dictionary, int depth, bool pretty);
    void writeArtMetadata(const Art& art, int depth, bool pretty);
    bool hasMetadata(const Art& art) const;
    void writeCommon(const Art& art, const char* idPrefix);
    void writeEndHandles(const Art& art);
    void writeArt(const Art& art, int depth);
    void writeText(const Art& art, int depth);
    void collectMembers(const Art& art, std::vector<const Art*>& members) const;

    const Document& doc_;
    double flipBase_;
    std::string out_;
    std::unordered_set<std::string> usedIds_;
    std::unordered_set<const Art*> keepsId_;
    std::unordered_map<std::string, uint64_t> nextId_;  // per prefix, so that ids are stable across saves
};

void Writer::reserveIds() {
    // Ids read from a file stay when they are valid and unique; the first one wins.
    doc_.walk([&](Art* a) {
        if (validId(a->svgId) && usedIds_.insert(a->svgId).second) keepsId_.insert(a);
    });
}

std::string Writer::newId(const char* prefix) {
    uint64_t& next = nextId_[prefix];
    for (;;) {
        std::string id = prefix + std::to_string(++next);
        if (usedIds_.insert(id).second) return id;
    }
}

void Writer::indent(int depth) {
    out_ += '\n';
    out_.append(static_cast<size_t>(depth) * 2, ' ');
}

void Writer::attr(string_view name, string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendAttributeEscaped(out_, value);
    out_ += '"';
}

void Writer::attrFloat(string_view name, float value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendFloat(out_, value);
    out_ += '"';
}

std::string floatList(std::initializer_list<float> values) {
    std::string s;
    for (float v : values) {
        if (!s.empty()) s += ',';
        appendFloat(s, v);
    }
    return s;
}

// The 8-bit value that an RGB channel written as two hex digits reads back as.
bool hexExact(float v) {
    if (!(v >= 0 && v <= 1)) return false;
    long n = std::lround(static_cast<double>(v) * 255.0);
    return static_cast<float>(static_cast<double>(n) / 255.0) == v;
}

void Writer::writePaint(const char* prefix, bool painted, const Color& color, uint8_t overprint) {
    std::string p = prefix;
    if (!painted || color.kind == kNoColor || color.kind > kSpotColor) {
        attr(p, "none");
    } else {
        std::string hex;
        appendHexColor(hex, displayRgb(color));
        attr(p, hex);
        const CMYKColor& c = color.cmyk;
        switch (color.kind) {
            case kGrayColor: attr("data-" + p + "-gray", floatList({color.gray})); break;
            case kProcessColor: attr("data-" + p + "-cmyk", floatList({c.cyan, c.magenta, c.yellow, c.black})); break;
            case kRGBColor:
                if (!hexExact(color.rgb.red) || !hexExact(color.rgb.green) || !hexExact(color.rgb.blue))
                    attr("data-" + p + "-rgb", floatList({color.rgb.red, color.rgb.green, color.rgb.blue}));
                break;
            case kSpotColor:
                attr("data-" + p + "-spot", encodeBytes(string_view(color.spotName, strnlen(color.spotName, sizeof color.spotName))));
                attr("data-" + p + "-tint", floatList({color.tint}));
                attr("data-" + p + "-cmyk", floatList({c.cyan, c.magenta, c.yellow, c.black}));
                break;
            default: break;
        }
    }
    if (overprint) attr("data-" + p + "-overprint", "true");
}

void Writer::writeStyle(const PathStyle& st) {
    writePaint("fill", st.fillPaint, st.fill.color, st.fill.overprint);
    if (st.evenOdd) attr("fill-rule", "evenodd");
    writePaint("stroke", st.strokePaint, st.stroke.color, st.stroke.overprint);
    const StrokeStyle& s = st.stroke;
    if (s.width != 1.0f) attrFloat("stroke-width", s.width);
    int dashes = std::clamp<int>(s.dash.length, 0, 6);
    if (dashes > 0) {
        std::string list;
        for (int i = 0; i < dashes; ++i) {
            if (i) list += ',';
            appendFloat(list, s.dash.array[i]);
        }
        attr("stroke-dasharray", list);
    }
    if (s.dash.offset != 0) attrFloat("stroke-dashoffset", s.dash.offset);
    if (s.cap == kRoundCap) attr("stroke-linecap", "round");
    else if (s.cap == kProjectingCap) attr("stroke-linecap", "square");
    if (s.join == kRoundJoin) attr("stroke-linejoin", "round");
    else if (s.join == kBevelJoin) attr("stroke-linejoin", "bevel");
    if (s.miterLimit != 4.0f) attrFloat("stroke-miterlimit", s.miterLimit);
    if (st.clip) attr("data-clip", "true");
    if (st.lockClip) attr("data-lock-clip", "true");
}

void Writer::writeEntries(const Dictionary& dictionary, int depth, bool pretty) {
    for (const auto& [key, e] : dictionary.entries) {
        const char* type = nullptr;
        std::string value;
        switch (e.type) {
            case kIntegerEntry: type = "integer"; value = std::to_string(e.integer); break;
            case kBooleanEntry: type = "boolean"; value = std::to_string(e.integer); break;
            case kRealEntry: type = "real"; appendFloat(value, e.real); break;
            case kStringEntry: type = "string"; value = encodeBytes(e.string); break;
            default: continue;
        }
        if (pretty) indent(depth);
        out_ += "<carto:entry";
        attr("key", encodeBytes(key));
        attr("type", type);
        attr("value", value);
        out_ += "/>";
    }
}

bool Writer::hasMetadata(const Art& art) const {
    return (art.dictionary && !art.dictionary->entries.empty()) || !art.effects.empty();
}

void Writer::writeArtMetadata(const Art& art, int depth, bool pretty) {
    if (!hasMetadata(art)) return;
    if (pretty) indent(depth);
    out_ += "<metadata>";
    if (art.dictionary && !art.dictionary->entries.empty()) {
        if (pretty) indent(depth + 1);
        out_ += "<carto:dictionary>";
        writeEntries(*art.dictionary, depth + 2, pretty);
        if (pretty) indent(depth + 1);
        out_ += "</carto:dictionary>";
    }
    for (const EffectInstance& effect : art.effects) {
        if (pretty) indent(depth + 1);
        out_ += "<carto:effect";
        attr("name", xmlSafeUtf8(effect.effectName));
        out_ += '>';
        if (effect.parameters) writeEntries(*effect.parameters, depth + 2, pretty);
        if (pretty) indent(depth + 1);
        out_ += "</carto:effect>";
    }
    if (pretty) indent(depth);
    out_ += "</metadata>";
}

void Writer::writeCommon(const Art& art, const char* idPrefix) {
    attr("id", keepsId_.count(&art) ? art.svgId : newId(idPrefix));
    attr("data-name", xmlSafeUtf8(art.name));
    bool selected = art.attrs & kArtSelected;
    // The reader selects the members of selected containers; say so where that is wrong.
    bool parentSelected = art.parent && art.parent->parent && (art.parent->attrs & kArtSelected);
    if (selected) attr("data-selected", "true");
    else if (parentSelected) attr("data-selected", "false");
    if (art.attrs & kArtLocked) attr("sodipodi:insensitive", "true");
    if (art.attrs & kArtHidden) attr("display", "none");
    if (art.opacity != 1.0f) attrFloat("opacity", art.opacity);
}

void Writer::writeEndHandles(const Art& art) {
    std::string ends;
    if (appendEndHandles(ends, art.segments, art.closed, flipBase_)) attr("data-end-handles", ends);
}

// The paths that make up a compound path, in order.
void Writer::collectMembers(const Art& art, std::vector<const Art*>& members) const {
    for (const auto& c : art.children) {
        if (c->isContainer())
            collectMembers(*c, members);
        else
            members.push_back(c.get());
    }
}

void Writer::writeText(const Art& art, int depth) {
    TextData td = art.text ? *art.text : TextData{};
    indent(depth);
    out_ += "<text";
    writeCommon(art, "text");
    if (art.type != kTextFrameArt) attr("data-art-type", std::to_string(art.type));
    out_ += " x=\"";
    appendFloat(out_, td.anchor.x);
    out_ += "\" y=\"";
    appendFlippedY(out_, td.anchor.y, flipBase_);
    out_ += '"';
    attrFloat("font-size", td.fontSize);
    if (td.orientation == kVerticalText) attr("writing-mode", "tb");
    writeStyle(art.style);
    if (td.inPath) attr("data-in-path", "true");
    if (!art.segments.empty()) {
        std::string d;
        appendPathData(d, art.segments, art.closed, flipBase_);
        attr("data-d", d);
        writeEndHandles(art);
    }
    attr("xml:space", "preserve");
    out_ += '>';
    // No white space of our own inside: it would be text.
    writeArtMetadata(art, depth + 1, false);
    std::string contents = xmlSafeUtf8(td.contents);
    if (contents.find('\r') == std::string::npos) {
        appendTextEscaped(out_, contents);
    } else {
        // One tspan per line, each a line below the one before.
        string_view rest = contents;
        bool first = true;
        for (;;) {
            size_t cut = rest.find('\r');
            out_ += "<tspan x=\"";
            appendFloat(out_, td.anchor.x);
            if (first) {
                out_ += "\" y=\"";
                appendFlippedY(out_, td.anchor.y, flipBase_);
            } else {
                out_ += "\" dy=\"";
                appendFloat(out_, static_cast<float>(td.fontSize * 1.2));
            }
            out_ += "\">";
            appendTextEscaped(out_, rest.substr(0, cut));
            out_ += "</tspan>";
            first = false;
            if (cut == string_view::npos) break;
            rest = rest.substr(cut + 1);
        }
    }
    out_ += "</text>";
}

void Writer::writeArt(const Art& art, int depth) {
    if (art.type == kTextFrameArt) {
        writeText(art, depth);
        return;
    }
    bool group = art.type == kGroupArt || (art.type != kPathArt && art.type != kCompoundPathArt && !art.children.empty());
    indent(depth);
    if (group) {
        out_ += "<g";
        writeCommon(art, "g");
        if (art.type != kGroupArt) {
            attr("data-art-type", std::to_string(art.type));
            if (!art.segments.empty()) {
                std::string d;
                appendPathData(d, art.segments, art.closed, flipBase_);
                attr("data-d", d);
                writeEndHandles(art);
                writeStyle(art.style);
            }
        }
        out_ += '>';
        writeArtMetadata(art, depth + 1, true);
        for (auto it = art.children.rbegin(); it != art.children.rend(); ++it) writeArt(**it, depth + 1);
        indent(depth);
        out_ += "</g>";
        return;
    }
    out_ += "<path";
    if (art.type == kCompoundPathArt) {
        std::vector<const Art*> members;
        collectMembers(art, members);
        writeCommon(art, "compound");
        if (members.size() < 2) attr("data-art-type", "3");
        // Members that do not follow the compound's selection.
        bool selected = art.attrs & kArtSelected;
        bool uniform = true;
        for (const Art* m : members) uniform = uniform && (bool(m->attrs & kArtSelected) == selected);
        if (!uniform) {
            std::string list;
            for (size_t i = 0; i < members.size(); ++i) {
                if (!(members[i]->attrs & kArtSelected)) continue;
                if (!list.empty()) list += ' ';
                list += std::to_string(i);
            }
            attr("data-selected-members", list);
        }
        writeStyle(members.empty() ? art.style : members.front()->style);
        std::string ends;
        bool anyEnds = false;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i) ends += ';';
            anyEnds |= appendEndHandles(ends, members[i]->segments, members[i]->closed, flipBase_);
        }
        if (anyEnds) attr("data-end-handles", ends);
        out_ += " d=\"";
        for (size_t i = 0; i < members.size(); ++i) {
            if (i && !members[i]->segments.empty()) out_ += ' ';
            appendPathData(out_, members[i]->segments, members[i]->closed, flipBase_);
        }
        out_ += '"';
    } else {
        writeCommon(art, "path");
        if (art.type != kPathArt) attr("data-art-type", std::to_string(art.type));
        writeStyle(art.style);
        writeEndHandles(art);
        if (art.partlySelected()) {
            std::string states;
            for (size_t i = 0; i < art.segments.size(); ++i) {
                if (i) states += ' ';
                states += std::to_string(art.segmentSelectionAt(i));
            }
            attr("data-selected-anchors", states);
        }
        out_ += " d=\"";
        appendPathData(out_, art.segments, art.closed, flipBase_);
        out_ += '"';
    }
    if (hasMetadata(art)) {
        out_ += '>';
        writeArtMetadata(art, depth + 1, true);
        indent(depth);
        out_ += "</path>";
    } else {
        out_ += "/>";
    }
}

std::string Writer::write() {
    reserveIds();
    // Room for the path data (some 30 to 60 bytes a point) without regrowing.
    size_t points = 0;
    doc_.walk([&](Art* a) { points += a->segments.size(); });
    out_.reserve(4096 + points * 48);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\""
        " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
        " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\""
        " xmlns:carto=\"urn:x-carto-host:svg\" version=\"1.1\"";
    std::string w, h;
    appendFloat(w, doc_.pageSize.x);
    appendFloat(h, doc_.pageSize.y);
    attr("width", w + "pt");
    attr("height", h + "pt");
    attr("viewBox", "0 0 " + w + " " + h);
    if (doc_.rulerOrigin.x != 0 || doc_.rulerOrigin.y != 0)
        attr("data-ruler-origin", floatList({doc_.rulerOrigin.x, doc_.rulerOrigin.y}));
    out_ += '>';
    // Swatches only when they differ from a new document's.
    bool swatches = !sameSwatches(doc_.swatches, Document::defaultSwatches());
    if (!doc_.dictionary->entries.empty() || swatches) {
        indent(1);
        out_ += "<metadata>";
        if (!doc_.dictionary->entries.empty()) {
            indent(2);
            out_ += "<carto:dictionary>";
            writeEntries(*doc_.dictionary, 3, true);
            indent(2);
            out_ += "</carto:dictionary>";
        }
        for (const Swatch& s : doc_.swatches) {
            if (!swatches) break;
            indent(2);
            out_ += "<carto:swatch";
            attr("name", xmlSafeUtf8(s.name));
            writePaint("color", true, s.color, 0);
            out_ += "/>";
        }
        indent(1);
        out_ += "</metadata>";
    }
    // Bottom layer first: SVG paints later elements on top.
    for (auto it = doc_.layers.rbegin(); it != doc_.layers.rend(); ++it) {
        const Layer& layer = **it;
        indent(1);
        out_ += "<g inkscape:groupmode=\"layer\"";
        attr("inkscape:label", xmlSafeUtf8(layer.title));
        attr("id", newId("layer"));
        attr("style", layer.visible ? "display:inline" : "display:none");
        if (!layer.editable) attr("sodipodi:insensitive", "true");
        if (&layer == doc_.currentLayer) attr("data-current", "true");
        out_ += '>';
        const Art& root = *layer.root;
        for (auto c = root.children.rbegin(); c != root.children.rend(); ++c) writeArt(**c, 2);
        indent(1);
        out_ += "</g>";
    }
    out_ += "\n</svg>\n";
    return std::move(out_);
}

bool sameColor(const Color& a, const Color& b) {
    if (a.kind != b.kind) return false;
    auto cmyk = [](const CMYKColor& x, const CMYKColor& y) {
        return x.cyan == y.cyan && x.magenta == y.magenta && x.yellow == y.yellow && x.black == y.black;
    };
    switch (a.kind) {
        case kGrayColor: return a.gray == b.gray;
        case kProcessColor: return cmyk(a.cmyk, b.cmyk);
        case kRGBColor: return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
        case kSpotColor:
            return cmyk(a.cmyk, b.cmyk) && a.tint == b.tint && strncmp(a.spotName, b.spotName, sizeof a.spotName) == 0;
        default: return true;
    }
}

// The mode a new file gets: 0666 less the process's umask (read without changing it).
mode_t newFileMode() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned m;
            if (std::sscanf(line, "Umask: %o", &m) == 1) {
                mask = static_cast<mode_t>(m);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

}  // namespace

std::string writeSvgString(const Document& document) { return Writer(document).write(); }

bool writeSvgFile(const Document& document, const std::string& path, std::string& error) {
    std::string data = writeSvgString(document);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        error = path + ": not a file name";
        return false;
    }
    std::string tmp = (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        error = path + ": cannot create a file in " + dir + ": " + std::strerror(errno);
        return false;
    }
    auto abandon = [&](const std::string& what) {
        int saved = errno;
        close(fd);
        unlink(tmp.c_str());
        error = path + ": " + what + ": " + std::strerror(saved);
        return false;
    };
    for (size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    struct stat st {};
    mode_t mode = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();
    if (fchmod(fd, mode) != 0) return abandon("cannot set permissions");
    if (fsync(fd) != 0) return abandon("cannot write");
    if (close(fd) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        error = path + ": cannot write: " + std::strerror(saved);
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        error = path + ": cannot replace the file: " + std::strerror(saved);
        return false;
    }
    return true;
}

}  // namespace host::svg
