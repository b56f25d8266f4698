// Reads SVG into a new document (format and limits in host/svg/svg.hpp).
#include <host/svg/svg.hpp>
#include <host/runtime/input_file.hpp>

#include "conditions.hpp"
#include "css.hpp"
#include "internal.hpp"
#include "layer_titles.hpp"
#include "source.hpp"

#include <host/model/live_effects.hpp>

#include <geometry/corner.hpp>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <optional>

namespace host::inline svg {
namespace {

using std::string_view;

constexpr int kMaxUseNesting = 32;

struct ReadError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw ReadError{std::move(message)}; }

bool present(string_view v) { return v.data() != nullptr; }

string_view view(const pugi::xml_attribute& a) { return a ? string_view(a.value()) : string_view(); }

bool startsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWith(string_view s, string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string shortened(string_view s) {
    std::string out(s.substr(0, 60));
    if (s.size() > 60) out += "...";
    return xmlSafeUtf8(out);
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Two scales the model's floats cannot tell apart (a page of 210 mm in 210
// units across and 297 mm in 297 units down is one scale, whatever the
// rounding of each quotient).
bool sameScale(double a, double b) { return std::fabs(a - b) <= 1e-7 * std::max(std::fabs(a), std::fabs(b)); }

// What preserveAspectRatio says: how a viewBox is fitted into its viewport.
// An alignment puts the viewBox's min, mid or max at the viewport's in each
// direction; "meet" scales to fit it whole, "slice" to fill the viewport.
// A value that does not read ("defer" before it is allowed and means
// nothing here) is the default, xMidYMid meet, as renderers take it.
struct AspectRatio {
    bool none = false;
    double alignX = 0.5, alignY = 0.5;  // 0 min, 0.5 mid, 1 max
    bool slice = false;
};

AspectRatio parseAspectRatio(string_view text) {
    std::vector<string_view> words;
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && isXmlSpace(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !isXmlSpace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    if (!words.empty() && words[0] == "defer") words.erase(words.begin());
    if (words.empty() || words.size() > 2) return {};
    AspectRatio r;
    if (words.size() == 2) {
        if (words[1] == "slice") r.slice = true;
        else if (words[1] != "meet") return {};
    }
    if (words[0] == "none") {
        r.none = true;
        return r;
    }
    auto part = [](string_view w, double& at) {
        if (w == "Min") at = 0;
        else if (w == "Mid") at = 0.5;
        else if (w == "Max") at = 1;
        else return false;
        return true;
    };
    const string_view a = words[0];
    if (a.size() != 8 || a[0] != 'x' || a[4] != 'Y' || !part(a.substr(1, 3), r.alignX) || !part(a.substr(5, 3), r.alignY))
        return {};
    return r;
}

// ---- per-element properties ------------------------------------------------

// What an element says about itself: presentation attributes overridden by
// style="" declarations, and the attributes the host reads.
struct Props {
    string_view fill, stroke, fillOpacity, strokeOpacity, opacity, fillRule, strokeWidth, dashArray, dashOffset,
        lineCap, lineJoin, miterLimit, display, visibility, fontSize, writingMode, color;
    string_view transform, xmlSpace, dataName, label, id, selected, selectedMembers, selectedAnchors, insensitive, artType,
        groupmode, current, inPath, dataD, endHandles, hostName;
    string_view fillCmyk, fillSpot, fillTint, fillGray, fillRgb, fillOverprint;
    string_view strokeCmyk, strokeSpot, strokeTint, strokeGray, strokeRgb, strokeOverprint;
    string_view clip, lockClip;
};

// Presentation properties by name (shared by attributes and style="").
string_view* presentation(Props& p, string_view name) {
    if (name == "fill") return &p.fill;
    if (name == "stroke") return &p.stroke;
    if (name == "fill-opacity") return &p.fillOpacity;
    if (name == "stroke-opacity") return &p.strokeOpacity;
    if (name == "opacity") return &p.opacity;
    if (name == "fill-rule") return &p.fillRule;
    if (name == "stroke-width") return &p.strokeWidth;
    if (name == "stroke-dasharray") return &p.dashArray;
    if (name == "stroke-dashoffset") return &p.dashOffset;
    if (name == "stroke-linecap") return &p.lineCap;
    if (name == "stroke-linejoin") return &p.lineJoin;
    if (name == "stroke-miterlimit") return &p.miterLimit;
    if (name == "display") return &p.display;
    if (name == "visibility") return &p.visibility;
    if (name == "font-size") return &p.fontSize;
    if (name == "writing-mode") return &p.writingMode;
    if (name == "color") return &p.color;
    return nullptr;
}

// The element's properties in the cascade's order: presentation
// attributes, then the style sheets' rules (by specificity and order), then
// style="", then the sheets' !important rules, then style="" !important.
void collectProps(const pugi::xml_node& node, Props& p, const Namespaces& ns, const css::StyleSheet* sheet = nullptr) {
    string_view style;
    for (const pugi::xml_attribute& a : node.attributes()) {
        string_view name = a.name();
        // Measured only when kept: path data, the longest values, is read elsewhere.
        auto value = [&a] { return string_view(a.value()); };
        if (string_view* slot = presentation(p, name)) {
            *slot = value();
            continue;
        }
        if (startsWith(name, "data-")) {
            string_view d = name.substr(5);
            string_view* slot = nullptr;
            if (d == "name") slot = &p.dataName;
            else if (d == "selected") slot = &p.selected;
            else if (d == "selected-members") slot = &p.selectedMembers;
            else if (d == "selected-anchors") slot = &p.selectedAnchors;
            else if (d == "art-type") slot = &p.artType;
            else if (d == "current") slot = &p.current;
            else if (d == "in-path") slot = &p.inPath;
            else if (d == "d") slot = &p.dataD;
            else if (d == "end-handles") slot = &p.endHandles;
            else if (d == "fill-cmyk") slot = &p.fillCmyk;
            else if (d == "fill-spot") slot = &p.fillSpot;
            else if (d == "fill-tint") slot = &p.fillTint;
            else if (d == "fill-gray") slot = &p.fillGray;
            else if (d == "fill-rgb") slot = &p.fillRgb;
            else if (d == "fill-overprint") slot = &p.fillOverprint;
            else if (d == "stroke-cmyk") slot = &p.strokeCmyk;
            else if (d == "stroke-spot") slot = &p.strokeSpot;
            else if (d == "stroke-tint") slot = &p.strokeTint;
            else if (d == "stroke-gray") slot = &p.strokeGray;
            else if (d == "stroke-rgb") slot = &p.strokeRgb;
            else if (d == "stroke-overprint") slot = &p.strokeOverprint;
            else if (d == "clip") slot = &p.clip;
            else if (d == "lock-clip") slot = &p.lockClip;
            if (slot) *slot = value();
            continue;
        }
        if (name == "style") style = value();
        else if (name == "transform") p.transform = value();
        else if (name == "xml:space") p.xmlSpace = value();
        else if (name == "id") p.id = value();
        // Layer marks and the lock, under whatever prefix the file binds to
        // their namespaces.
        else if (name.ends_with(":label")) {
            if (ns.ofAttribute(a) == Namespace::Inkscape) p.label = value();
        } else if (name.ends_with(":groupmode")) {
            if (ns.ofAttribute(a) == Namespace::Inkscape) p.groupmode = value();
        } else if (name.ends_with(":insensitive")) {
            if (ns.ofAttribute(a) == Namespace::Sodipodi) p.insensitive = value();
        } else if (name.ends_with(":name")) {
            if (ns.ofAttribute(a) == Namespace::Carto) p.hostName = value();
        }
    }
    static thread_local css::Matched matched;
    if (sheet) {
        sheet->match(node, matched);
        for (const css::Declaration* d : matched.normal)
            if (string_view* slot = presentation(p, d->property)) *slot = d->value;
    }
    // style="name: value; ..." wins over the attributes and the sheets.
    string_view important[8];
    size_t importantCount = 0;
    while (!style.empty()) {
        size_t semi = style.find(';');
        string_view decl = style.substr(0, semi);
        style = semi == string_view::npos ? string_view() : style.substr(semi + 1);
        size_t colon = decl.find(':');
        if (colon == string_view::npos) continue;
        string_view name = trim(decl.substr(0, colon));
        string_view value = trim(decl.substr(colon + 1));
        if (size_t bang = value.find("!important"); bang != string_view::npos) {
            value = trim(value.substr(0, bang));
            // Applied after the sheets' !important rules, which it beats.
            if (sheet && importantCount < std::size(important)) {
                important[importantCount++] = decl;
                continue;
            }
        }
        if (string_view* slot = presentation(p, name)) *slot = value;
    }
    if (!sheet) return;
    for (const css::Declaration* d : matched.important)
        if (string_view* slot = presentation(p, d->property)) *slot = d->value;
    for (size_t i = 0; i < importantCount; ++i) {
        string_view decl = important[i];
        size_t colon = decl.find(':');
        string_view value = trim(decl.substr(colon + 1));
        value = trim(value.substr(0, value.find("!important")));
        if (string_view* slot = presentation(p, trim(decl.substr(0, colon)))) *slot = value;
    }
}

// ---- inherited state -------------------------------------------------------

struct PaintState {
    bool none = false;
    Color color{};  // a paint server's: the nearest plain colour
    uint8_t overprint = 0;
    // A paint server (gradient, pattern): its id in the file and the
    // fallback written after it; empty for a colour.
    string_view server;
    PaintKind fallback = PaintKind::Invalid;
    RGBColor fallbackRgb{0, 0, 0};
};

PaintState noPaint() {
    PaintState s;
    s.none = true;
    return s;
}

PaintState colourPaint(const Color& color) {
    PaintState s;
    s.color = color;
    return s;
}

Color rgbColor(const RGBColor& rgb) {
    Color c{};
    c.kind = kRGBColor;
    c.rgb = rgb;
    return c;
}

struct Inherited {
    Matrix ctm;
    PaintState fill = colourPaint(rgbColor({0, 0, 0}));  // SVG's initial fill: black
    PaintState stroke = noPaint();                       // and no stroke
    double fillOpacity = 1, strokeOpacity = 1;
    bool evenOdd = false;
    double strokeWidth = 1;
    int dashCount = 0;
    double dash[6] = {};
    double dashOffset = 0;
    int16_t cap = kButtCap, join = kMiterJoin;
    double miterLimit = 4;
    double fontSize = 16;
    RGBColor color{0, 0, 0};  // what currentColor paints with
    bool vertical = false;
    bool preserve = false;
    bool selected = false;
    bool invisible = false;  // visibility hidden or collapse
    bool plain = true;   // nothing inherited differs from SVG's initial style
    uint32_t frame = 0;  // ctm's index in the source's frames (elements in their own place)
};

bool parseReal(string_view text, double& v) {
    text = trim(text);
    const char* p = text.data();
    const char* end = p + text.size();
    return scanNumber(p, end, v) && p == end;
}

bool parseFloats(string_view text, float* out, size_t count) {
    std::vector<double> values;
    if (!parseNumberList(text, values) || values.size() != count) return false;
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(std::clamp(values[i], 0.0, 1.0));
    return true;
}

// An opacity: a number or a percentage, clamped to 0..1.
bool parseOpacity(string_view text, double& v) {
    text = trim(text);
    bool percent = !text.empty() && text.back() == '%';
    if (percent) text.remove_suffix(1);
    if (!parseReal(text, v)) return false;
    if (percent) v /= 100;
    v = std::clamp(v, 0.0, 1.0);
    return true;
}

// The exact colour attributes on top of the RGB look.
void applyExactColor(Color& color, string_view cmyk, string_view spot, string_view tint, string_view gray,
                     string_view rgb) {
    float v[4];
    if (present(spot)) {
        Color c{};
        c.kind = kSpotColor;
        std::string name = decodeBytes(spot);
        size_t n = std::min(name.size(), sizeof c.spotName - 1);
        std::memcpy(c.spotName, name.data(), n);
        double t = 1;
        c.tint = present(tint) && parseOpacity(tint, t) ? static_cast<float>(t) : 1.0f;
        if (present(cmyk) && parseFloats(cmyk, v, 4)) {
            c.cmyk = {v[0], v[1], v[2], v[3]};
        } else {  // no CMYK given: the complement of the look
            c.cmyk = {1 - color.rgb.red, 1 - color.rgb.green, 1 - color.rgb.blue, 0};
        }
        c.rgb = color.rgb;
        color = c;
    } else if (present(cmyk) && parseFloats(cmyk, v, 4)) {
        Color c{};
        c.kind = kProcessColor;
        c.cmyk = {v[0], v[1], v[2], v[3]};
        color = c;
    } else if (present(gray) && parseFloats(gray, v, 1)) {
        Color c{};
        c.kind = kGrayColor;
        c.gray = v[0];
        color = c;
    } else if (present(rgb) && parseFloats(rgb, v, 3)) {
        color.kind = kRGBColor;
        color.rgb = {v[0], v[1], v[2]};
    }
}

// A length of the model: beyond the float range it is refused, as a
// coordinate is (it would read as infinite and could not be written).
float toFloat(double value, const char* what) {
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) fail(std::string(what) + " out of range");
    return f;
}

bool isTrue(string_view v) { return trim(v) == "true" || trim(v) == "1"; }

// Whether a value is the CSS keyword given in lower case: keywords match in
// any case, and comments are no part of a value.
bool isKeyword(string_view value, string_view keyword) {
    size_t k = 0;
    bool started = false, ended = false;
    for (size_t i = 0; i < value.size();) {
        const char c = value[i];
        if (c == '/' && i + 1 < value.size() && value[i + 1] == '*') {
            const size_t end = value.find("*/", i + 2);
            i = end == string_view::npos ? value.size() : end + 2;
            ended = started;
            continue;
        }
        ++i;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            ended = started;
            continue;
        }
        if (ended || k >= keyword.size()) return false;
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != keyword[k++]) return false;
        started = true;
    }
    return k == keyword.size();
}

// Whether a display value hides the element.
bool displayNone(string_view display) { return present(display) && isKeyword(display, "none"); }

// Whether an element draws nothing by its visibility: what it sets, else
// what it inherits (an unknown value is ignored).
bool invisible(bool inherited, string_view visibility) {
    if (!present(visibility)) return inherited;
    if (isKeyword(visibility, "hidden") || isKeyword(visibility, "collapse")) return true;
    if (isKeyword(visibility, "visible")) return false;
    return inherited;
}

// ---- text ------------------------------------------------------------------

// Gathers the characters of a <text> into lines.
struct TextCollector {
    std::vector<std::string> lines{1};
    bool seen = false;
    void add(string_view s, bool preserve) {
        std::string& line = lines.back();
        for (char c : s) {
            if (preserve) {
                line += c;
                seen = true;
                continue;
            }
            if (c == '\n' || c == '\r') continue;
            if (c == '\t') c = ' ';
            if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
            line += c;
            seen = true;
        }
    }
};

// ---- the reader ------------------------------------------------------------

enum class Kind { Skip, Group, Path, Rect, Circle, Ellipse, Line, Polyline, Polygon, Text, Use, Image, NestedSvg };

Kind classify(string_view name) {
    if (name == "g" || name == "a" || name == "switch") return Kind::Group;
    if (name == "path") return Kind::Path;
    if (name == "rect") return Kind::Rect;
    if (name == "circle") return Kind::Circle;
    if (name == "ellipse") return Kind::Ellipse;
    if (name == "line") return Kind::Line;
    if (name == "polyline") return Kind::Polyline;
    if (name == "polygon") return Kind::Polygon;
    if (name == "text") return Kind::Text;
    if (name == "use") return Kind::Use;
    if (name == "image") return Kind::Image;
    if (name == "svg") return Kind::NestedSvg;
    return Kind::Skip;
}

// The styles a read makes, side by side in blocks rather than spread over
// the heap: the writer and the change summary read the style of every art,
// and a sheet's few hundred or thousand styles then stay in few pages. The
// blocks go when the last style in them goes (each style holds the arena).
struct StyleArena {
    static constexpr size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    size_t used = kBlock;
    void* allocate(size_t bytes) {
        bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (bytes > kBlock) return ::operator new(bytes);  // never: a style is far smaller
        if (used + bytes > kBlock) {
            blocks.push_back(std::make_unique<std::byte[]>(kBlock));
            used = 0;
        }
        void* at = blocks.back().get() + used;
        used += bytes;
        return at;
    }
};

template <class T>
struct StyleAllocator {
    using value_type = T;
    std::shared_ptr<StyleArena> arena;
    explicit StyleAllocator(std::shared_ptr<StyleArena> a) : arena(std::move(a)) {}
    template <class U>
    StyleAllocator(const StyleAllocator<U>& other) : arena(other.arena) {}
    T* allocate(size_t n) { return static_cast<T*>(arena->allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) > StyleArena::kBlock) ::operator delete(p);  // the block goes with the arena
    }
    template <class U>
    bool operator==(const StyleAllocator<U>& other) const {
        return arena == other.arena;
    }
};

// Builds a new document from one file. The whole tree is checked first
// (scanTree: depth, element count, external references, ids), then layers
// and art are made top-level element by element. Anything hostile or beyond
// a limit throws ReadError; readBuffer turns that into the one error line
// and the half-built document is dropped.
class Reader {
public:
    // markupCount: the file's own elements and attributes, as counted before parsing.
    Reader(const SvgReadLimits& limits, size_t fileBytes, size_t attributes)
        : limits_(limits),
          segmentBudget_(limits.maxSegments),
          copySegmentBudget_(limits.maxCopySegments),
          maxVisits_(4 * limits.maxElements),
          markupBytes_(fileBytes),
          attributes_(attributes) {}
    std::unique_ptr<Document> read(SourceText&& text);
    void setFile(SourceFile file) { src_->file = std::move(file); }

private:
    void checkPrologue();
    void scanTree(const pugi::xml_node& root);
    void readPage(const pugi::xml_node& root, Inherited& state);
    void readMetadata(const pugi::xml_node& metadata, Dictionary* dictionary, Art* art);
    void readRecords(const pugi::xml_node& holder, Dictionary* dictionary, Art* art);
    void copyMetadata(const pugi::xml_node& metadata, Art* art);
    void readDrawn(const pugi::xml_node& node, Art* art);
    void showEffectsAsDrawn();
    void readDictionary(const pugi::xml_node& node, Dictionary& dictionary);
    void addEntries(size_t count);
    bool expanding() const { return !useStack_.empty(); }
    // An SVG element's name without its prefix; empty for other namespaces.
    string_view localName(const pugi::xml_node& node) const { return namespaces_.svgName(node); }
    void chargeCopy(const pugi::xml_node& node, bool shape);
    void chargeBytes(size_t bytes);
    bool shapeData(const pugi::xml_node& node, Kind kind, const Props& props, PathBuilder& builder);
    const std::vector<SubPath>* copiedShape(const pugi::xml_node& node, Kind kind, const Props& props);
    Inherited derive(const Inherited& parent, const Props& props);
    PaintState paint(const PaintState& inherited, string_view value, string_view cmyk, string_view spot,
                     string_view tint, string_view gray, string_view rgb, string_view overprint);
    bool gradientColor(string_view id, RGBColor& rgb);
    bool isPattern(string_view id) const;
    Color heldColor(const PaintState& paint, double opacity) const;
    void readElement(const pugi::xml_node& node, Art* parent, const Inherited& inherited, int depth);
    bool hidesAll(const Art& art, const pugi::xml_node& node, Kind kind);
    bool showsAgain(const pugi::xml_node& node);
    void checkDepth(int depth) const;
    void readChildren(const pugi::xml_node& node, Art* art, const Inherited& state, int depth);
    Art* newArt(Art* parent, int16_t type);
    void common(Art* art, const pugi::xml_node& node, const Props& props, const Inherited& state, int depth);
    PathStyle style(const Inherited& s, const Props& props) const;
    SharedStyle shared(const PathStyle& style);
    Art* pathArt(Art* parent, const std::vector<SubPath>& subpaths, const Inherited& s, const Props& props,
                 int16_t forcedType);
    void convert(const SubPath& sp, const Matrix& m, std::vector<PathSegment>& out) const;
    FloatPoint map(const Matrix& m, DPoint p) const;
    void readText(const pugi::xml_node& node, Art* art, const Inherited& s, const Props& props, int depth);
    void collectText(const pugi::xml_node& node, bool preserve, TextCollector& tc, int depth);
    void readUse(const pugi::xml_node& node, Art* art, const Inherited& s, const Props& props, int depth);
    pugi::xml_node useTarget(const pugi::xml_node& node) const;
    // The viewBox's user units in the viewport of that size; unequal, when
    // given, is set where preserveAspectRatio="none" scales x and y apart.
    Matrix viewBoxMatrix(const pugi::xml_node& node, double width, double height, bool* unequal = nullptr) const;
    uint32_t frameFor(const Inherited& parent, const Matrix& ctm);
    void record(Art* art, const pugi::xml_node& node, SourceKind kind, const Inherited& parent, const Inherited& own);
    bool hasMarkers(const pugi::xml_node& node) const;
    void keepPointHashes(const Art& art);
    std::vector<FloatPoint> points_;  // room for keepPointHashes
    void fingerprintAll();
    void linkClones();
    void addText(size_t bytes);
    [[noreturn]] void failSegments() const {
        if (expanding()) failCopySegments();
        fail("too many path segments (more than " + std::to_string(limits_.maxSegments) + ")");
    }
    [[noreturn]] void failCopySegments() const {
        fail("too many path segments in <use> copies (more than " + std::to_string(limits_.maxCopySegments) + ")");
    }
    double length(const pugi::xml_node& node, const char* name, double fontSize, double fallback = 0) const;

    // The document's style sheets; null when it has none.
    const css::StyleSheet* sheet() const { return sheet_.empty() ? nullptr : &sheet_; }
    void readStyleSheets();

    const SvgReadLimits& limits_;
    css::StyleSheet sheet_;
    std::vector<pugi::xml_node> styleElements_;
    RGBColor currentColor_{0, 0, 0};  // the element's colour while its paint is derived
    std::shared_ptr<SvgSource> src_ = std::make_shared<SvgSource>();
    pugi::xml_document& xml_ = src_->xml;
    std::unique_ptr<Document> doc_;
    IdTable& ids_ = src_->ids;
    Namespaces& namespaces_ = src_->namespaces;
    std::vector<pugi::xml_node> useStack_;
    // What the file holds and what its <use> copies add are counted apart,
    // each against its own limits.
    size_t segmentBudget_;
    size_t copySegmentBudget_;
    SpareSegments spareSegments_;  // the path builders' lists, reused from path to path
    size_t maxVisits_;
    size_t artCount_ = 0;
    size_t elements_ = 0;  // the file's elements, as scanTree counted them
    size_t copyArtCount_ = 0;
    size_t textBytes_ = 0;
    size_t copyTextBytes_ = 0;
    size_t visits_ = 0;
    // The user's languages a <switch> is decided by, read at the first one.
    std::vector<std::string> languages_;
    bool languagesRead_ = false;
    size_t entries_ = 0;
    size_t copyEntries_ = 0;
    // The file's bytes and attributes (counted before parsing), and those of
    // the markup that the <use> copies stand for.
    size_t markupBytes_;
    size_t attributes_;
    size_t copyBytes_ = 0;
    size_t copyAttributes_ = 0;
    bool swatchesRead_ = false;
    // Paths too long for the modules (Art::outOfReach): how many, and the
    // first one's name and segment count, for the one warning about them.
    size_t outOfReach_ = 0;
    std::string firstOutOfReach_;
    size_t firstOutOfReachSegments_ = 0;
    // What a referenced element's copies share, read once: its path data
    // (parsed, by element) and its metadata (by <metadata> element).
    struct Shape {
        std::vector<SubPath> subpaths;
        size_t segments = 0;
        bool draw = false;
    };
    struct Metadata {
        std::shared_ptr<Dictionary> dictionary;  // null without a carto:dictionary
        std::vector<EffectInstance> effects;
        size_t entries = 0;
        size_t textBytes = 0;
    };
    std::unordered_map<const void*, Shape> shapes_;
    std::unordered_map<const void*, Metadata> metadata_;
    // Art with a record of its art as drawn, in file order, with the record's
    // copy of what the element showed (internal.hpp, live effects).
    std::vector<std::pair<Art*, std::vector<PathGeometry>>> drawnRecords_;
    std::unordered_map<string_view, std::optional<RGBColor>> gradients_;
    // The distinct styles read so far, by a hash of their members: art with
    // the same style shares one.
    struct StyleSlot {
        uint64_t hash = 0;
        std::optional<SharedStyle> style;
    };
    std::vector<StyleSlot> styleSlots_;
    std::shared_ptr<StyleArena> styleArena_;
    size_t styleCount_ = 0;
};

// A DOCTYPE that only names a DTD (a public or system identifier, which is
// never fetched) declares nothing and is read; one with an internal subset
// ("[ ... ]") can declare entities and is refused.
void Reader::checkPrologue() {
    for (const pugi::xml_node& n : xml_.children()) {
        if (n.type() != pugi::node_doctype) continue;
        string_view text = n.value();
        bool subset = false;
        for (size_t i = 0; i < text.size() && !subset; ++i) {
            if (text[i] == '"' || text[i] == '\'') {
                const size_t end = text.find(text[i], i + 1);
                // An identifier left open takes the rest: a '[' in it still counts.
                if (end == string_view::npos) subset = text.find('[', i) != string_view::npos;
                i = end == string_view::npos ? text.size() : end;
            } else {
                subset = text[i] == '[';
            }
        }
        if (subset)
            fail("DOCTYPE declarations with an internal subset are not accepted (they can declare entities "
                 "that expand without limit or load external files)");
    }
}

// Checks every node of the file before anything is built: size, depth,
// external references; and records the elements by id.
void Reader::scanTree(const pugi::xml_node& root) {
    size_t elements = 0;
    int depth = 1;
    pugi::xml_node n = root;
    while (n) {
        if (n.type() == pugi::node_element) {
            elements_ = ++elements;
            if (elements > limits_.maxElements)
                fail("too many elements (more than " + std::to_string(limits_.maxElements) + ")");
            if (depth > limits_.maxDepth) fail("elements nested too deeply (more than " + std::to_string(limits_.maxDepth) + ")");
            string_view name = n.name();
            if (name == "include" || endsWith(name, ":include")) fail("XInclude is not accepted");
            namespaces_.open(n, n == root);
            string_view local = localName(n);
            for (const pugi::xml_attribute& a : n.attributes()) {
                string_view an = a.name();
                auto value = [&a] { return string_view(a.value()); };  // measured only when looked at
                // Only what the model is built from is dereferenced: a <use>
                // must name an element of this file. Other references (linked
                // pictures, links, paint servers of other files, style
                // sheets) are kept as they stand and never opened.
                if (local == "use" && (an == "href" || endsWith(an, ":href"))) {
                    string_view v = trim(value());
                    if (v.empty() || v[0] != '#')
                        fail("external reference not accepted: " + std::string(an) + "=\"" + shortened(v) + "\" on <" +
                             shortened(name) + ">");
                }
                if (startsWith(an, "xmlns") && trim(value()) == "http://www.w3.org/2001/XInclude")
                    fail("XInclude is not accepted");
                if (an == "id" && !value().empty()) ids_.insert(value(), n);
            }
            if (local == "style") styleElements_.push_back(n);
        } else if (n.type() == pugi::node_pi && string_view(n.name()) == kRecordsInstruction) {
            // The records' elements count as the file's.
            for (const char* p = n.value(); *p; ++p)
                if (*p == '<' && ++elements > limits_.maxElements)
                    fail("too many elements (more than " + std::to_string(limits_.maxElements) + ")");
            elements_ = elements;
        }
        // Next node in document order, without recursion; an element's
        // declarations leave scope with it.
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        if (n.type() == pugi::node_element) namespaces_.close();
        while (n && n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
            namespaces_.close();
        }
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    namespaces_.finish();
}

double Reader::length(const pugi::xml_node& node, const char* name, double fontSize, double fallback) const {
    string_view v = view(node.attribute(name));
    if (!present(v)) return fallback;
    // Lists (text x="1 2 3") use their first value.
    v = trim(v);
    size_t cut = v.find_first_of(" ,\t\n\r");
    if (cut != string_view::npos) v = v.substr(0, cut);
    double value;
    return parseLength(v, fontSize, value) ? value : fallback;
}

void Reader::readPage(const pugi::xml_node& root, Inherited& state) {
    double pageWidth, pageHeight;
    std::vector<double> vb;
    bool hasViewBox =
        parseNumberList(view(root.attribute("viewBox")), vb) && vb.size() == 4 && vb[2] > 0 && vb[3] > 0;
    if (parsePhysicalLength(view(root.attribute("width")), pageWidth) &&
        parsePhysicalLength(view(root.attribute("height")), pageHeight)) {
        // A page of a physical size: user units scale to points through the
        // viewBox (as preserveAspectRatio fits it), or are CSS pixels
        // without one. A user unit must be one length in every direction,
        // or no millimetre of a module's is a length in the file.
        doc_->pageSize = {static_cast<float>(pageWidth), static_cast<float>(pageHeight)};
        if (!std::isfinite(doc_->pageSize.x) || !std::isfinite(doc_->pageSize.y)) fail("page size out of range");
        bool unequal = false;
        Matrix user = hasViewBox ? viewBoxMatrix(root, pageWidth, pageHeight, &unequal) : Matrix{0.75, 0, 0, 0.75, 0, 0};
        if (unequal) {
            std::string across, down;
            appendFloat(across, static_cast<float>(user.a));
            appendFloat(down, static_cast<float>(user.d));
            fail("preserveAspectRatio=\"" + shortened(view(root.attribute("preserveAspectRatio"))) +
                 "\" is not accepted on a page whose viewBox has another shape: a user unit would be " + across +
                 " pt across and " + down + " pt down, so no length in user units is a millimetre");
        }
        state.ctm = Matrix{1, 0, 0, -1, 0, pageHeight} * user;
    } else {
        // The host's own convention: 1 user unit = 1 point; the page is the
        // viewBox, else width and height, else US Letter.
        double minX = 0, minY = 0;
        double width = 612, height = 792;
        if (hasViewBox) {
            minX = vb[0];
            minY = vb[1];
            width = vb[2];
            height = vb[3];
        } else {
            double w, h;
            if (parseLength(view(root.attribute("width")), 16, w) && w > 0) width = w;
            if (parseLength(view(root.attribute("height")), 16, h) && h > 0) height = h;
        }
        doc_->pageSize = {static_cast<float>(width), static_cast<float>(height)};
        if (!std::isfinite(doc_->pageSize.x) || !std::isfinite(doc_->pageSize.y)) fail("page size out of range");
        // User space to the host's: x from the page's left edge, y up from its
        // bottom edge as the file gives it.
        state.ctm = {1, 0, 0, -1, -minX, minY + height};
    }
    for (double v : {state.ctm.a, state.ctm.d, state.ctm.e, state.ctm.f})
        if (!std::isfinite(v) || state.ctm.scale() == 0) fail("page size out of range");
    std::vector<double> origin;
    if (parseNumberList(view(root.attribute("data-ruler-origin")), origin) && origin.size() == 2)
        doc_->rulerOrigin = {static_cast<float>(origin[0]), static_cast<float>(origin[1])};
}

void Reader::addText(size_t bytes) {
    if (expanding()) {
        copyTextBytes_ += bytes;
        if (copyTextBytes_ > limits_.maxCopyTextBytes)
            fail("too much text in <use> copies (more than " + std::to_string(limits_.maxCopyTextBytes) + " bytes)");
        return;
    }
    textBytes_ += bytes;
    if (textBytes_ > limits_.maxTextBytes) fail("too much text (more than " + std::to_string(limits_.maxTextBytes) + " bytes)");
}

void Reader::addEntries(size_t count) {
    if (expanding()) {
        copyEntries_ += count;
        if (copyEntries_ > limits_.maxCopyEntries)
            fail("too many dictionary entries in <use> copies (more than " + std::to_string(limits_.maxCopyEntries) +
                 ")");
        return;
    }
    entries_ += count;
    if (entries_ > limits_.maxEntries)
        fail("too many dictionary entries (more than " + std::to_string(limits_.maxEntries) + ")");
}

// The file's markup that a <use> copy stands for: counted as if it stood in
// the file, against the copies' own limit.
void Reader::chargeBytes(size_t bytes) {
    copyBytes_ += bytes;
    if (copyBytes_ > limits_.maxCopyBytes)
        fail("file too large with its <use> copies (more than " + std::to_string(limits_.maxCopyBytes) +
             " bytes of copied markup)");
}

// A copied element's attributes; a shape's path data or points are read
// once for all copies and count as segments instead.
void Reader::chargeCopy(const pugi::xml_node& node, bool shape) {
    size_t bytes = 0, count = 0;
    for (const pugi::xml_attribute& a : node.attributes()) {
        ++count;
        string_view name = a.name();
        bytes += name.size() + 4;
        if (!(shape && (name == "d" || name == "points"))) bytes += std::strlen(a.value());
    }
    copyAttributes_ += count;
    if (copyAttributes_ > limits_.maxCopyAttributes)
        fail("too many attributes in <use> copies (more than " + std::to_string(limits_.maxCopyAttributes) + ")");
    chargeBytes(bytes);
}

// Sets entries in order (a key read again keeps its place and takes the
// later value), in time linear in the entries.
void mergeEntries(Dictionary& into, std::vector<std::pair<std::string, DictEntry>>&& entries) {
    std::unordered_map<std::string, size_t> index;
    index.reserve(into.entries.size() + entries.size());
    for (size_t i = 0; i < into.entries.size(); ++i) index.emplace(into.entries[i].first, i);
    for (auto& [key, entry] : entries) {
        auto [it, added] = index.emplace(key, into.entries.size());
        if (added) into.entries.emplace_back(std::move(key), std::move(entry));
        else into.entries[it->second].second = std::move(entry);
    }
}

void Reader::readDictionary(const pugi::xml_node& node, Dictionary& dictionary) {
    std::vector<std::pair<std::string, DictEntry>> read;
    for (const pugi::xml_node& e : node.children()) {
        if (!namespaces_.is(e, Namespace::Carto, "entry")) continue;
        string_view key = view(e.attribute("key"));
        string_view type = view(e.attribute("type"));
        string_view value = view(e.attribute("value"));
        if (!present(key) || !present(value)) continue;
        DictEntry entry;
        if (type == "integer" || type == "boolean") {
            string_view v = trim(value);
            int64_t n = 0;
            if (type == "boolean" && (v == "true" || v == "false")) {
                n = v == "true";
            } else {
                auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                if (ec != std::errc() || ptr != v.data() + v.size() || n < INT32_MIN || n > INT32_MAX) continue;
            }
            entry.type = type == "integer" ? kIntegerEntry : kBooleanEntry;
            entry.integer = static_cast<int32_t>(n);
        } else if (type == "real") {
            double v;
            if (!parseReal(value, v)) continue;
            entry.type = kRealEntry;
            entry.real = static_cast<float>(v);
        } else if (type == "string") {
            entry.type = kStringEntry;
            entry.string = decodeBytes(value);
            addText(entry.string.size());
        } else {
            continue;
        }
        std::string k = decodeBytes(key);
        addText(k.size());
        addEntries(1);
        read.emplace_back(std::move(k), std::move(entry));
    }
    mergeEntries(dictionary, std::move(read));
}

// <metadata> of the document (dictionary, swatches) or of art (dictionary, effects).
void Reader::readMetadata(const pugi::xml_node& metadata, Dictionary* dictionary, Art* art) {
    for (const pugi::xml_node& c : metadata.children()) {
        if (c.type() != pugi::node_element || namespaces_.ofElement(c) != Namespace::Carto) continue;
        const string_view qualified = c.name();
        const string_view name = qualified.substr(qualified.find(':') + 1);  // the whole name without a prefix
        if (name == "dictionary") {
            if (art) {
                if (!art->dictionary) art->dictionary = std::make_shared<Dictionary>();
                readDictionary(c, *art->dictionary);
            } else if (dictionary) {
                readDictionary(c, *dictionary);
            }
        } else if (name == "effect" && art) {
            EffectInstance effect;
            effect.effectName = xmlSafeUtf8(view(c.attribute("name")));
            addText(effect.effectName.size());
            addEntries(1);
            effect.parameters = std::make_shared<Dictionary>();
            readDictionary(c, *effect.parameters);
            art->editEffects().push_back(std::move(effect));
        } else if (name == "drawn" && art && !expanding()) {
            readDrawn(c, art);
        } else if (name == "swatch" && !art) {
            // Swatches in the file replace the new document's defaults.
            if (!swatchesRead_) doc_->swatches.clear();
            swatchesRead_ = true;
            Swatch swatch;
            swatch.name = xmlSafeUtf8(view(c.attribute("name")));
            addText(swatch.name.size());
            string_view color = trim(view(c.attribute("color")));
            RGBColor rgb{0, 0, 0};
            parseColor(color, rgb);
            swatch.color = color == "none" ? Color{} : rgbColor(rgb);
            applyExactColor(swatch.color, view(c.attribute("data-color-cmyk")), view(c.attribute("data-color-spot")),
                            view(c.attribute("data-color-tint")), view(c.attribute("data-color-gray")),
                            view(c.attribute("data-color-rgb")));
            doc_->swatches.push_back(std::move(swatch));
        }
    }
}

// The host's records in a <metadata> element, or in the processing
// instruction that holds what such an element would (one that does not read
// as XML holds nothing).
void Reader::readRecords(const pugi::xml_node& holder, Dictionary* dictionary, Art* art) {
    if (holder.type() != pugi::node_pi) {
        readMetadata(holder, dictionary, art);
        return;
    }
    const string_view text = holder.value();
    pugi::xml_document fragment;
    if (!fragment.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8))
        return;
    readMetadata(fragment, dictionary, art);
}

bool isRecordsInstruction(const pugi::xml_node& n) {
    return n.type() == pugi::node_pi && string_view(n.name()) == kRecordsInstruction;
}

// The record of the art as drawn; one that does not read whole is dropped
// (the element's geometry is then the art as drawn).
void Reader::readDrawn(const pugi::xml_node& node, Art* art) {
    auto drawn = std::make_shared<EffectOutput>();
    std::vector<PathGeometry> shown;
    bool whole = true;
    for (const pugi::xml_node& p : node.children()) {
        if (p.type() != pugi::node_element) continue;
        if (!namespaces_.is(p, Namespace::Carto, "path")) {
            whole = false;
            continue;
        }
        PathGeometry d, s;
        d.closed = s.closed = isTrue(view(p.attribute("closed")));
        whole = parseSegmentsText(view(p.attribute("segments")), true, d.segments) &&
                parseSegmentsText(view(p.attribute("shown")), false, s.segments) && whole;
        const size_t count = d.segments.size() + s.segments.size();
        if (count > segmentBudget_)
            fail("too many path segments (more than " + std::to_string(limits_.maxSegments) + ")");
        segmentBudget_ -= count;
        drawn->paths.push_back(std::move(d));
        shown.push_back(std::move(s));
    }
    if (!whole || art->effectOutput()) return;
    art->setEffectOutput(std::move(drawn));
    drawnRecords_.emplace_back(art, std::move(shown));
}

// After the fingerprints: art whose element still shows the stored copy gets
// its art as drawn back, and what the element shows becomes its effects'
// output; a copy that no longer matches (another program changed the
// element) is dropped with a warning, the element's geometry being the art
// as drawn, whose effects run again at the next change.
void Reader::showEffectsAsDrawn() {
    for (auto& [art, stored] : drawnRecords_) {
        std::shared_ptr<const EffectOutput> drawn = art->effectOutput();
        art->setEffectOutput(nullptr);
        if (art->effects().empty() || insideEffectArt(*art)) continue;  // no effects of its own: nothing to keep
        std::vector<Art*> paths;
        effectPaths(*art, paths);
        std::vector<PathGeometry> element = effectPathGeometry(*art);
        if (drawn->paths.size() != paths.size() || !showsStoredOutput(element, stored)) {
            const std::string name = art->name.empty() ? (art->svgId.empty() ? std::string("art") : "art #" + art->svgId)
                                                       : "art \"" + art->name + "\"";
            doc_->warnings.push_back(name + " was changed by another program since its live effects ran: its "
                                     "geometry in the file is taken as drawn, the stored copy of the art as drawn "
                                     "is dropped");
            continue;
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            Art& p = *paths[i];
            if (p.segments.size() != drawn->paths[i].segments.size()) p.clearSegmentSelection();
            p.segments = drawn->paths[i].segments;
            p.closed = drawn->paths[i].closed;
            p.normaliseSegmentSelection();
        }
        auto output = std::make_shared<EffectOutput>();
        output->paths = std::move(element);
        output->input = effectInputHash(*art);
        art->setEffectOutput(std::move(output));
    }
    drawnRecords_.clear();
}

// The metadata of art in a <use>'s copy: read once per <metadata> element,
// and each further copy counts its entries and text again.
void Reader::copyMetadata(const pugi::xml_node& metadata, Art* art) {
    auto it = metadata_.find(metadata.internal_object());
    if (it == metadata_.end()) {
        const size_t entries = copyEntries_, text = copyTextBytes_;  // a copy is read while expanding
        Art read;
        readRecords(metadata, nullptr, &read);
        Metadata m{read.dictionary, std::move(read.editEffects()), copyEntries_ - entries, copyTextBytes_ - text};
        it = metadata_.emplace(metadata.internal_object(), std::move(m)).first;
    } else {
        addEntries(it->second.entries);
        addText(it->second.textBytes);
    }
    const Metadata& m = it->second;
    if (m.dictionary) {
        if (!art->dictionary) art->dictionary = std::make_shared<Dictionary>();
        mergeEntries(*art->dictionary, std::vector<std::pair<std::string, DictEntry>>(m.dictionary->entries));
    }
    for (const EffectInstance& effect : m.effects)
        art->editEffects().push_back({effect.effectName, std::make_shared<Dictionary>(*effect.parameters)});
}

bool Reader::gradientColor(string_view id, RGBColor& rgb) {
    // Each paint server is looked up once, however much art uses it.
    auto known = gradients_.find(id);
    if (known != gradients_.end()) {
        if (known->second) rgb = *known->second;
        return known->second.has_value();
    }
    const string_view first = id;
    auto answer = [&](bool found) {
        gradients_.emplace(first, found ? std::optional<RGBColor>(rgb) : std::nullopt);
        return found;
    };
    for (int hops = 0; hops < 8; ++hops) {
        pugi::xml_node g = ids_.find(id);
        if (!g) return answer(false);
        string_view local = localName(g);
        if (local != "linearGradient" && local != "radialGradient") return answer(false);
        for (const pugi::xml_node& stop : g.children()) {
            if (localName(stop) != "stop") continue;
            string_view color = view(stop.attribute("stop-color"));
            string_view style = view(stop.attribute("style"));
            if (size_t at = style.find("stop-color"); at != string_view::npos) {
                string_view rest = style.substr(at + 10);
                size_t colon = rest.find(':');
                if (colon != string_view::npos) {
                    rest = rest.substr(colon + 1);
                    color = trim(rest.substr(0, rest.find(';')));
                }
            }
            rgb = {0, 0, 0};
            if (present(color)) parseColor(color, rgb);
            return answer(true);
        }
        string_view href = view(namespaces_.attribute(g, Namespace::Xlink, "href"));
        if (!present(href)) href = view(g.attribute("href"));
        href = trim(href);
        if (href.empty() || href[0] != '#') return answer(false);
        id = href.substr(1);
    }
    return answer(false);
}

bool Reader::isPattern(string_view id) const {
    const pugi::xml_node p = ids_.find(id);
    return p && localName(p) == "pattern";
}

// The colour of paint as the model holds it: a plain colour as it is, a
// paint server or a colour with an opacity of its own held by reference.
Color Reader::heldColor(const PaintState& paint, double opacity) const {
    if (paint.server.empty() && opacity == 1) return paint.color;
    HeldPaint held;
    held.color = paint.color;
    held.opacity = static_cast<float>(opacity);
    if (!paint.server.empty()) {
        held.url = "url(#";
        held.url += paint.server;
        held.url += ')';
        if (paint.fallback == PaintKind::None) {
            held.url += " none";
        } else if (paint.fallback == PaintKind::Color) {
            held.url += ' ';
            appendHexColor(held.url, paint.fallbackRgb);
        }
    }
    return src_->paints.hold(held);
}

PaintState Reader::paint(const PaintState& inherited, string_view value, string_view cmyk, string_view spot,
                         string_view tint, string_view gray, string_view rgb, string_view overprint) {
    PaintState s = inherited;
    if (present(value)) {
        Paint p = parsePaint(value);
        switch (p.kind) {
            case PaintKind::None: s = noPaint(); break;
            case PaintKind::Color: s = colourPaint(rgbColor(p.rgb)); break;
            case PaintKind::CurrentColor: s = colourPaint(rgbColor(currentColor_)); break;
            case PaintKind::Url: {
                // A gradient is held with its first stop as the nearest
                // colour, a pattern with its fallback (else black).
                RGBColor c = p.fallback == PaintKind::Color ? p.fallbackRgb : RGBColor{0, 0, 0};
                if (gradientColor(p.urlId, c) || isPattern(p.urlId)) {
                    s = colourPaint(rgbColor(c));
                    s.server = p.urlId;
                    s.fallback = p.fallback;
                    s.fallbackRgb = p.fallbackRgb;
                } else if (p.fallback == PaintKind::Color)
                    s = colourPaint(rgbColor(p.fallbackRgb));
                else
                    s = noPaint();
                break;
            }
            case PaintKind::Inherit:
            case PaintKind::Invalid: break;  // an invalid value is ignored
        }
    }
    if (!s.none) applyExactColor(s.color, cmyk, spot, tint, gray, rgb);
    if (present(overprint)) s.overprint = isTrue(overprint);
    return s;
}

Inherited Reader::derive(const Inherited& parent, const Props& p) {
    Inherited s = parent;
    for (string_view v : {p.fill, p.stroke, p.fillOpacity, p.strokeOpacity, p.fillRule, p.strokeWidth, p.dashArray,
                          p.dashOffset, p.lineCap, p.lineJoin, p.miterLimit, p.fontSize, p.writingMode, p.xmlSpace,
                          p.fillCmyk, p.fillSpot, p.fillTint, p.fillGray, p.fillRgb, p.fillOverprint, p.strokeCmyk,
                          p.strokeSpot, p.strokeTint, p.strokeGray, p.strokeRgb, p.strokeOverprint, p.color})
        if (present(v)) s.plain = false;
    if (present(p.transform)) {
        Matrix t;
        if (parseTransform(p.transform, t)) s.ctm = s.ctm * t;
    }
    if (present(p.color)) {
        const Paint c = parsePaint(p.color);  // a colour, or inherit
        if (c.kind == PaintKind::Color) s.color = c.rgb;
    }
    currentColor_ = s.color;
    s.fill = paint(parent.fill, p.fill, p.fillCmyk, p.fillSpot, p.fillTint, p.fillGray, p.fillRgb, p.fillOverprint);
    s.stroke = paint(parent.stroke, p.stroke, p.strokeCmyk, p.strokeSpot, p.strokeTint, p.strokeGray, p.strokeRgb,
                     p.strokeOverprint);
    double v;
    if (present(p.fontSize) && parseLength(p.fontSize, parent.fontSize, v) && v >= 0) s.fontSize = v;
    if (present(p.fillOpacity) && parseOpacity(p.fillOpacity, v)) s.fillOpacity = v;
    if (present(p.strokeOpacity) && parseOpacity(p.strokeOpacity, v)) s.strokeOpacity = v;
    if (present(p.fillRule)) {
        string_view r = trim(p.fillRule);
        if (r == "evenodd") s.evenOdd = true;
        else if (r == "nonzero") s.evenOdd = false;
    }
    if (present(p.strokeWidth) && parseLength(p.strokeWidth, s.fontSize, v) && v >= 0) s.strokeWidth = v;
    if (present(p.dashArray)) {
        string_view d = trim(p.dashArray);
        if (d == "none") {
            s.dashCount = 0;
        } else {
            std::vector<double> values;
            bool ok = true;
            const char* q = d.data();
            const char* end = q + d.size();
            while (q < end && ok) {
                const char* startTok = q;
                while (q < end && *q != ',' && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') ++q;
                double len;
                ok = parseLength(string_view(startTok, static_cast<size_t>(q - startTok)), s.fontSize, len) && len >= 0;
                if (ok) values.push_back(len);
                skipCommaSpace(q, end);
            }
            if (ok) {
                // An odd list repeats; the host's dash arrays repeat cyclically too,
                // so the list is kept as it is (at most six entries).
                double sum = 0;
                for (double x : values) sum += x;
                s.dashCount = sum > 0 ? static_cast<int>(std::min<size_t>(values.size(), 6)) : 0;
                for (int i = 0; i < s.dashCount; ++i) s.dash[i] = values[static_cast<size_t>(i)];
            }
        }
    }
    if (present(p.dashOffset) && parseLength(p.dashOffset, s.fontSize, v)) s.dashOffset = v;
    if (present(p.lineCap)) {
        string_view c = trim(p.lineCap);
        if (c == "butt") s.cap = kButtCap;
        else if (c == "round") s.cap = kRoundCap;
        else if (c == "square") s.cap = kProjectingCap;
    }
    if (present(p.lineJoin)) {
        string_view j = trim(p.lineJoin);
        if (j == "miter" || j == "miter-clip" || j == "arcs") s.join = kMiterJoin;
        else if (j == "round") s.join = kRoundJoin;
        else if (j == "bevel") s.join = kBevelJoin;
    }
    if (present(p.miterLimit) && parseReal(p.miterLimit, v) && v >= 0) s.miterLimit = v;
    if (present(p.writingMode)) {
        string_view w = trim(p.writingMode);
        if (w == "tb" || w == "tb-rl" || w == "vertical-rl" || w == "vertical-lr") s.vertical = true;
        else if (w == "lr" || w == "lr-tb" || w == "rl" || w == "rl-tb" || w == "horizontal-tb") s.vertical = false;
    }
    if (present(p.xmlSpace)) s.preserve = trim(p.xmlSpace) == "preserve";
    s.invisible = invisible(parent.invisible, p.visibility);
    if (present(p.selected)) {
        string_view sel = trim(p.selected);
        if (sel == "true") s.selected = true;
        else if (sel == "false") s.selected = false;
    }
    return s;
}

PathStyle Reader::style(const Inherited& s, const Props& props) const {
    PathStyle st{};
    double scale = s.ctm.scale();
    st.fillPaint = !s.fill.none;
    if (st.fillPaint) st.fill.color = heldColor(s.fill, s.fillOpacity);
    st.fill.overprint = s.fill.overprint;
    st.evenOdd = s.evenOdd;
    st.strokePaint = !s.stroke.none;
    if (st.strokePaint) st.stroke.color = heldColor(s.stroke, s.strokeOpacity);
    st.stroke.overprint = s.stroke.overprint;
    st.stroke.width = toFloat(s.strokeWidth * scale, "stroke width");
    // A dash array whose lengths are all 0 as floats draws a solid line: none.
    bool dashes = false;
    for (int i = 0; i < s.dashCount; ++i) {
        st.stroke.dash.array[i] = toFloat(s.dash[i] * scale, "dash length");
        dashes = dashes || st.stroke.dash.array[i] != 0;
    }
    st.stroke.dash.length = static_cast<int16_t>(dashes ? s.dashCount : 0);
    if (!dashes) std::fill(std::begin(st.stroke.dash.array), std::end(st.stroke.dash.array), 0.0f);
    st.stroke.dash.offset = toFloat(s.dashOffset * scale, "dash offset");
    st.stroke.cap = s.cap;
    st.stroke.join = s.join;
    st.stroke.miterLimit = toFloat(s.miterLimit, "miter limit");
    st.clip = present(props.clip) && isTrue(props.clip);
    st.lockClip = present(props.lockClip) && isTrue(props.lockClip);
    return st;
}

namespace {
// A hash of the members that tell styles apart most (each compared bit for
// bit by samePathStyle, so equal styles hash alike).
uint64_t styleHash(const PathStyle& st) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    };
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return uint64_t{u};
    };
    auto color = [&](const Color& c) {
        mix(static_cast<uint64_t>(static_cast<uint16_t>(c.kind)) << 32 | bits(c.gray));
        mix(bits(c.cmyk.cyan) << 32 | bits(c.cmyk.magenta));
        mix(bits(c.cmyk.yellow) << 32 | bits(c.cmyk.black));
        mix(bits(c.rgb.red) << 32 | bits(c.rgb.green));
        mix(bits(c.rgb.blue) << 32 | bits(c.tint));
    };
    mix(uint64_t{st.fillPaint} | uint64_t{st.strokePaint} << 8 | uint64_t{st.evenOdd} << 16 |
        uint64_t{st.fill.overprint} << 24 | uint64_t{st.stroke.overprint} << 32);
    color(st.fill.color);
    color(st.stroke.color);
    mix(bits(st.stroke.width) << 32 | static_cast<uint16_t>(st.stroke.dash.length));
    return h ^ (h >> 31);
}
}  // namespace

SharedStyle Reader::shared(const PathStyle& st) {
    // An open table of the styles read so far, kept at most half full.
    if (2 * (styleCount_ + 1) > styleSlots_.size()) {
        std::vector<StyleSlot> old(std::max<size_t>(64, 2 * styleSlots_.size()));
        old.swap(styleSlots_);
        const size_t mask = styleSlots_.size() - 1;
        for (StyleSlot& slot : old) {
            if (!slot.style) continue;
            size_t at = slot.hash & mask;
            while (styleSlots_[at].style) at = (at + 1) & mask;
            styleSlots_[at] = std::move(slot);
        }
    }
    const uint64_t hash = styleHash(st);
    const size_t mask = styleSlots_.size() - 1;
    size_t at = hash & mask;
    for (; styleSlots_[at].style; at = (at + 1) & mask)
        if (styleSlots_[at].hash == hash && samePathStyle(*styleSlots_[at].style, st)) return *styleSlots_[at].style;
    styleSlots_[at].hash = hash;
    if (!styleArena_) styleArena_ = std::make_shared<StyleArena>();
    styleSlots_[at].style.emplace(std::allocate_shared<PathStyle>(StyleAllocator<PathStyle>(styleArena_), st));
    ++styleCount_;
    return *styleSlots_[at].style;
}

Art* Reader::newArt(Art* parent, int16_t type) {
    if (expanding()) {
        if (++copyArtCount_ > limits_.maxCopyArt)
            fail("too many objects in <use> copies (more than " + std::to_string(limits_.maxCopyArt) + ")");
    } else if (++artCount_ > limits_.maxArt) {
        fail("too many objects (more than " + std::to_string(limits_.maxArt) + ")");
    }
    return doc_->appendChild(parent, type);
}

// Name, id, selection, lock, visibility, opacity and metadata of art.
void Reader::common(Art* art, const pugi::xml_node& node, const Props& p, const Inherited& s, int depth) {
    string_view name = present(p.dataName)   ? p.dataName
                       : present(p.hostName) ? p.hostName
                       : present(p.label)    ? p.label
                                             : p.id;
    if (present(name)) {
        art->name = name;
        addText(name.size());
    }
    // An id belongs to the art made from its element in its own place, never
    // to a <use>'s copy of it.
    if (present(p.id) && !p.id.empty() && useStack_.empty()) {
        // The first element of an id is read in its own place once.
        if (ids_.find(p.id) == node) art->svgId = p.id;
    }
    // Members get their own bits as they are made (selection is inherited state).
    if (s.selected) art->attrs |= kArtSelected;
    if (present(p.insensitive) && trim(p.insensitive) == "true") art->attrs |= kArtLocked;
    if (displayNone(p.display)) art->attrs |= kArtHidden;
    // fill-opacity and stroke-opacity belong to the paint (see heldColor).
    double opacity = 1, v;
    if (present(p.opacity) && parseOpacity(p.opacity, v)) opacity = v;
    art->opacity = static_cast<float>(opacity);
    for (const pugi::xml_node& c : node.children()) {
        if (++visits_ > maxVisits_) fail("too many elements to visit");
        if (localName(c) != "metadata" && !isRecordsInstruction(c)) continue;
        if (expanding()) copyMetadata(c, art);
        else readRecords(c, nullptr, art);
    }
    // The writer puts art's dictionary and effects in its first child:
    // <metadata>, then <carto:dictionary> or <carto:effect>, then the entries.
    if (art->dictionary || !art->effects().empty() || art->effectOutput()) checkDepth(depth + 3);
}

void Reader::checkDepth(int depth) const {
    if (depth > limits_.maxDepth)
        fail("elements nested too deeply (more than " + std::to_string(limits_.maxDepth) + ")");
}

// A point of user space in the model's floats.
inline FloatPoint toModel(const Matrix& m, const DPoint& p) {
    return {static_cast<float>(m.a * p.x + m.c * p.y + m.e), static_cast<float>(m.b * p.x + m.d * p.y + m.f)};
}

FloatPoint Reader::map(const Matrix& m, DPoint p) const {
    const FloatPoint r = toModel(m, p);
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) fail("coordinate out of range");
    return r;
}

void Reader::convert(const SubPath& sp, const Matrix& m, std::vector<PathSegment>& out) const {
    // map() for a whole subpath, with one check of the range at its end.
    bool finite = true;
    out.clear();
    out.reserve(sp.segments.size());
    for (const DSegment& ds : sp.segments) {
        PathSegment s{toModel(m, ds.anchor), toModel(m, ds.in), toModel(m, ds.out), 0};
        finite = finite && std::isfinite(s.anchor.x) && std::isfinite(s.anchor.y) && std::isfinite(s.in.x) &&
                 std::isfinite(s.in.y) && std::isfinite(s.out.x) && std::isfinite(s.out.y);
        s.corner = SegmentCornerFlag(s);
        out.push_back(s);
    }
    if (!finite) fail("coordinate out of range");
}

int16_t artTypeOverride(string_view v) {
    if (!present(v)) return 0;
    double t;
    // Only whole numbers in int16_t's range name an art type (1e300 names none).
    if (!parseReal(v, t) || !(t >= INT16_MIN && t <= INT16_MAX)) return 0;
    switch (static_cast<int>(t)) {
        case kGroupArt: return kGroupArt;
        case kPathArt: return kPathArt;
        case kCompoundPathArt: return kCompoundPathArt;
        case kPlacedArt: return kPlacedArt;
        case kForeignPathArt: return kForeignPathArt;
        case kRasterArt: return kRasterArt;
        case kSymbolArt: return kSymbolArt;
        default: return 0;
    }
}

// data-selected-members on a clone: what it shows is selected, member by
// member (in file order), while the clone itself is not.
static void selectCloneMembers(string_view list, Art& art) {
    std::vector<double> idx;
    if (!parseNumberList(list, idx)) return;
    auto select = [](auto& self, Art& a) -> void {
        a.attrs |= kArtSelected;
        for (auto& c : a.children) self(self, *c);
    };
    if (art.hidesContent()) {
        // A symbol instance: its members in document order.
        const size_t n = art.children.size();
        for (double i : idx)
            if (i >= 0 && i < static_cast<double>(n)) select(select, *art.children[n - 1 - static_cast<size_t>(i)]);
        return;
    }
    // A clone: the art of its expansion numbered in document order, each
    // selected with all it holds.
    std::vector<Art*> order;
    auto number = [&](auto& self, Art& a) -> void {
        for (auto it = a.children.rbegin(); it != a.children.rend(); ++it) {
            order.push_back(it->get());
            self(self, **it);
        }
    };
    number(number, art);
    for (double i : idx)
        if (i >= 0 && i < static_cast<double>(order.size()) && i == std::floor(i))
            select(select, *order[static_cast<size_t>(i)]);
}

// data-selected-anchors: one selection state per segment; entries that are
// no state (or beyond the path) are ignored, missing ones read as 0.
static void applySelectedAnchors(string_view list, Art& art) {
    std::vector<double> states;
    if (!parseNumberList(list, states) || art.segments.empty()) return;
    art.editSegmentSelection().assign(art.segments.size(), static_cast<uint8_t>(kSegmentNotSelected));
    for (size_t i = 0; i < states.size() && i < art.segments.size(); ++i)
        if (states[i] >= double{kSegmentNotSelected} && states[i] <= double{kSegmentInOutSelected} &&
            states[i] == std::floor(states[i]))
            art.editSegmentSelection()[i] = static_cast<uint8_t>(states[i]);
    art.normaliseSegmentSelection();
}

Art* Reader::pathArt(Art* parent, const std::vector<SubPath>& subpaths, const Inherited& s, const Props& props,
                     int16_t forcedType) {
    if (forcedType == kGroupArt) forcedType = 0;
    bool compound = forcedType == kCompoundPathArt || (subpaths.size() >= 2 && (forcedType == 0 || forcedType == kPathArt));
    PathStyle st = style(s, props);
    if (!compound) {
        Art* art = newArt(parent, forcedType ? forcedType : int16_t{kPathArt});
        art->style = shared(st);
        if (!subpaths.empty()) {
            convert(subpaths[0], s.ctm, art->segments);
            art->closed = subpaths[0].closed;
        }
        if (present(props.selectedAnchors)) applySelectedAnchors(props.selectedAnchors, *art);
        return art;
    }
    Art* art = newArt(parent, kCompoundPathArt);
    const SharedStyle sharedStyle = shared(st);
    art->style = sharedStyle;
    std::vector<bool> memberSelected(subpaths.size(), s.selected);
    if (present(props.selectedMembers)) {
        std::fill(memberSelected.begin(), memberSelected.end(), false);
        std::vector<double> idx;
        if (parseNumberList(props.selectedMembers, idx))
            for (double i : idx)
                if (i >= 0 && i < static_cast<double>(subpaths.size())) memberSelected[static_cast<size_t>(i)] = true;
    }
    for (size_t i = 0; i < subpaths.size(); ++i) {
        Art* member = newArt(art, kPathArt);
        member->style = sharedStyle;
        convert(subpaths[i], s.ctm, member->segments);
        member->closed = subpaths[i].closed;
        if (memberSelected[i]) member->attrs |= kArtSelected;
    }
    return art;
}

void Reader::collectText(const pugi::xml_node& node, bool preserve, TextCollector& tc, int depth) {
    if (depth > limits_.maxDepth) fail("elements nested too deeply");
    for (const pugi::xml_node& c : node.children()) {
        if (++visits_ > maxVisits_) fail("too many elements to visit");
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            if (expanding()) chargeBytes(std::strlen(c.value()));
            // White space between elements is layout of the file, not text
            // (white space alone in an element is text).
            bool between = c.type() == pugi::node_pcdata && (c.previous_sibling() || c.next_sibling()) &&
                           string_view(c.value()).find_first_not_of(" \t\r\n") == string_view::npos;
            if (!between) tc.add(c.value(), preserve);
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        if (expanding()) chargeBytes(std::strlen(c.name()));
        string_view local = localName(c);
        if (local != "tspan" && local != "a" && local != "textPath") continue;
        if (expanding()) chargeCopy(c, false);
        bool startsLine = c.attribute("x") || c.attribute("y") || c.attribute("dy") ||
                          string_view(namespaces_.attribute(c, Namespace::Sodipodi, "role").value()) == "line";
        if (startsLine && tc.seen) tc.lines.emplace_back();
        tc.seen = true;
        bool childPreserve = preserve;
        if (pugi::xml_attribute sp = c.attribute("xml:space")) childPreserve = string_view(sp.value()) == "preserve";
        collectText(c, childPreserve, tc, depth + 1);
    }
}

void Reader::readText(const pugi::xml_node& node, Art* art, const Inherited& s, const Props& props, int depth) {
    TextData td;
    double x = length(node, "x", s.fontSize, NAN), y = length(node, "y", s.fontSize, NAN);
    if (std::isnan(x) || std::isnan(y)) {
        for (const pugi::xml_node& c : node.children()) {
            if (localName(c) != "tspan") continue;
            if (std::isnan(x)) x = length(c, "x", s.fontSize, NAN);
            if (std::isnan(y)) y = length(c, "y", s.fontSize, NAN);
            break;
        }
    }
    if (std::isnan(x)) x = 0;
    if (std::isnan(y)) y = 0;
    td.anchor = map(s.ctm, {x, y});
    td.fontSize = toFloat(s.fontSize * s.ctm.scale(), "font size");
    td.orientation = s.vertical ? kVerticalText : kHorizontalText;
    TextCollector tc;
    collectText(node, s.preserve, tc, 0);
    for (size_t i = 0; i < tc.lines.size(); ++i) {
        std::string& line = tc.lines[i];
        if (!s.preserve)
            while (!line.empty() && line.back() == ' ') line.pop_back();
        if (i) td.contents += '\r';
        td.contents += line;
    }
    addText(td.contents.size());
    // Lines are written as <tspan>s, one level deeper.
    if (td.contents.find('\r') != std::string::npos) checkDepth(depth + 1);
    td.inPath = present(props.inPath) && isTrue(props.inPath);
    art->text = std::move(td);
    art->style = shared(style(s, props));
}

Matrix Reader::viewBoxMatrix(const pugi::xml_node& node, double width, double height, bool* unequal) const {
    std::vector<double> vb;
    Matrix m;
    if (!parseNumberList(view(node.attribute("viewBox")), vb) || vb.size() != 4 || vb[2] <= 0 || vb[3] <= 0) return m;
    if (width <= 0 || height <= 0) {
        m.e = -vb[0];
        m.f = -vb[1];
        return m;
    }
    // One scale for both directions (the smaller to fit the viewBox whole,
    // the larger to fill the viewport), the room left over shared out by
    // the alignment; "none" stretches each direction on its own.
    const AspectRatio ratio = parseAspectRatio(view(node.attribute("preserveAspectRatio")));
    const double sx = width / vb[2], sy = height / vb[3];
    if (ratio.none && !sameScale(sx, sy)) {
        if (unequal) *unequal = true;
        m.a = sx;
        m.d = sy;
        m.e = -vb[0] * sx;
        m.f = -vb[1] * sy;
        return m;
    }
    const double scale = ratio.none ? std::min(sx, sy) : ratio.slice ? std::max(sx, sy) : std::min(sx, sy);
    m.a = m.d = scale;
    m.e = (width - vb[2] * scale) * ratio.alignX - vb[0] * scale;
    m.f = (height - vb[3] * scale) * ratio.alignY - vb[1] * scale;
    return m;
}

// The element a <use> names in this file (null when it names none).
pugi::xml_node Reader::useTarget(const pugi::xml_node& node) const {
    string_view href = trim(view(namespaces_.href(node)));
    if (href.size() < 2 || href[0] != '#') return {};
    return ids_.find(href.substr(1));
}

void Reader::readUse(const pugi::xml_node& node, Art* art, const Inherited& s, const Props&, int depth) {
    pugi::xml_node target = useTarget(node);
    if (!target) return;
    // A reference to itself or an ancestor, directly or through other uses, draws nothing.
    for (pugi::xml_node a = node; a; a = a.parent())
        if (a == target) return;
    if (std::find(useStack_.begin(), useStack_.end(), target) != useStack_.end()) return;
    if (static_cast<int>(useStack_.size()) >= kMaxUseNesting) fail("<use> elements nested too deeply");
    Inherited placed = s;
    Matrix shift{1, 0, 0, 1, length(node, "x", s.fontSize), length(node, "y", s.fontSize)};
    placed.ctm = placed.ctm * shift;
    useStack_.push_back(target);
    if (localName(target) == "symbol") {
        // The symbol's content goes into the <use>'s group, as its children.
        chargeBytes(std::strlen(target.name()));
        chargeCopy(target, false);
        Props tp;
        collectProps(target, tp, namespaces_, sheet());
        Inherited inner = derive(placed, tp);
        inner.ctm = inner.ctm * viewBoxMatrix(target, length(node, "width", s.fontSize), length(node, "height", s.fontSize));
        readChildren(target, art, inner, depth);
    } else {
        readElement(target, art, placed, depth + 1);
    }
    useStack_.pop_back();
}

void Reader::readChildren(const pugi::xml_node& node, Art* art, const Inherited& state, int depth) {
    // SVG lists bottom first; the model keeps children top first.
    if (localName(node) == "switch") {
        // A <switch> draws one child: the others are art that is not drawn,
        // never selected and never changed, and kept as read.
        if (!languagesRead_) {
            languages_ = userLanguages();
            languagesRead_ = true;
        }
        const pugi::xml_node drawn = renderedChild(node, languages_);
        for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const size_t before = art->children.size();
            readElement(c, art, state, depth + 1);
            if (c != drawn && art->children.size() > before) art->children.back()->attrs |= kArtHidden;
        }
        return;
    }
    for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element) readElement(c, art, state, depth + 1);
}

// The path data of a <path>, or the points of a <polyline> or <polygon>;
// false when there is nothing to draw.
bool Reader::shapeData(const pugi::xml_node& node, Kind kind, const Props& props, PathBuilder& builder) {
    if (kind == Kind::Path) {
        parsePathData(view(node.attribute("d")), builder);
        if (present(props.endHandles)) applyEndHandles(props.endHandles, builder.subpaths);
        return true;
    }
    std::vector<double> pts;
    string_view text = view(node.attribute("points"));
    // A malformed list draws up to the error, as in path data.
    const char* q = text.data();
    const char* end = q + text.size();
    skipSpace(q, end);
    double v;
    while (q < end && scanNumber(q, end, v)) {
        pts.push_back(v);
        skipCommaSpace(q, end);
    }
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        if (i == 0) builder.moveTo({pts[0], pts[1]});
        else builder.lineTo({pts[i], pts[i + 1]});
        if (builder.exhausted()) break;
    }
    if (kind == Kind::Polygon && pts.size() >= 2) builder.close();
    return pts.size() >= 2;
}

// A shape in a <use>'s copy: its data is read once for all copies, and each
// copy counts its segments. Null when there is nothing to draw.
const std::vector<SubPath>* Reader::copiedShape(const pugi::xml_node& node, Kind kind, const Props& props) {
    auto it = shapes_.find(node.internal_object());
    if (it == shapes_.end()) {
        size_t budget = copySegmentBudget_;
        PathBuilder builder(budget);
        Shape shape;
        shape.draw = shapeData(node, kind, props, builder);
        if (builder.exhausted()) failCopySegments();
        shape.segments = copySegmentBudget_ - budget;
        shape.subpaths = std::move(builder.subpaths);
        it = shapes_.emplace(node.internal_object(), std::move(shape)).first;
    }
    if (it->second.segments > copySegmentBudget_) failCopySegments();
    copySegmentBudget_ -= it->second.segments;
    return it->second.draw ? &it->second.subpaths : nullptr;
}

// Whether art under visibility:hidden draws nothing: each of its members
// is hidden, and no part of a text sets visibility back to visible.
bool Reader::hidesAll(const Art& art, const pugi::xml_node& node, Kind kind) {
    for (const auto& c : art.children)
        if (!(c->attrs & kArtHidden)) return false;
    return kind != Kind::Text || !showsAgain(node);
}

bool Reader::showsAgain(const pugi::xml_node& node) {
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        if (++visits_ > maxVisits_) fail("too many elements to visit");
        Props props;
        collectProps(c, props, namespaces_, sheet());
        if (!invisible(true, props.visibility) || showsAgain(c)) return true;
    }
    return false;
}

void Reader::readElement(const pugi::xml_node& node, Art* parent, const Inherited& inherited, int depth) {
    if (++visits_ > maxVisits_) fail("too many elements to visit");
    checkDepth(depth);
    if (expanding()) chargeBytes(std::strlen(node.name()));
    Kind kind = classify(localName(node));
    if (kind == Kind::Skip) return;
    const bool shape = kind == Kind::Path || kind == Kind::Polyline || kind == Kind::Polygon;
    if (expanding()) chargeCopy(node, shape);
    Props props;
    collectProps(node, props, namespaces_, sheet());
    if (expanding()) {
        // A clone's selection is its <use>'s (data-selected, data-selected-members
        // on it), never its original's.
        props.selected = props.selectedMembers = props.selectedAnchors = {};
    }
    if (sheet_.tests() > limits_.maxSelectorTests)
        fail("style sheets too costly to apply (more than " + std::to_string(limits_.maxSelectorTests) +
             " selector tests)");
    Inherited s = derive(inherited, props);
    // Art made from an element in its own place (not inside a <use>'s
    // expansion) is remembered for the writer.
    const bool own = useStack_.empty();
    int16_t forcedType = artTypeOverride(props.artType);
    Art* art = nullptr;
    PathBuilder builder(expanding() ? copySegmentBudget_ : segmentBudget_, &spareSegments_);
    auto fontSize = s.fontSize;
    // The path of art that is not a path element (data-d on groups and texts).
    auto dataPath = [&]() {
        if (!present(props.dataD)) return;
        parsePathData(props.dataD, builder);
        if (present(props.endHandles)) applyEndHandles(props.endHandles, builder.subpaths);
        if (!builder.subpaths.empty()) {
            convert(builder.subpaths[0], s.ctm, art->segments);
            art->closed = builder.subpaths[0].closed;
        }
    };
    switch (kind) {
        case Kind::Skip: return;
        case Kind::Group:
        case Kind::NestedSvg: {
            int16_t type = kGroupArt;
            if (forcedType == kPlacedArt || forcedType == kRasterArt || forcedType == kSymbolArt ||
                forcedType == kForeignPathArt)
                type = forcedType;
            art = newArt(parent, type);
            if (kind == Kind::NestedSvg) {
                Matrix shift{1, 0, 0, 1, length(node, "x", fontSize), length(node, "y", fontSize)};
                s.ctm = s.ctm * shift *
                        viewBoxMatrix(node, length(node, "width", fontSize), length(node, "height", fontSize));
            }
            if (present(props.dataD)) {
                dataPath();
                art->style = shared(style(s, props));
            }
            common(art, node, props, s, depth);
            if (own) {
                s.frame = frameFor(inherited, s.ctm);
                record(art, node, SourceKind::Element, inherited, s);
            }
            readChildren(node, art, s, depth);
            break;
        }
        case Kind::Use: {
            // A <use> of a <symbol> (or one marked as such) is a symbol
            // instance; a clone of anything else is a group of the copy.
            art = newArt(parent, forcedType == kSymbolArt || localName(useTarget(node)) == "symbol" ? kSymbolArt
                                                                                                  : kGroupArt);
            common(art, node, props, s, depth);
            if (own) {
                Inherited placed = s;
                placed.ctm = s.ctm * Matrix{1, 0, 0, 1, length(node, "x", fontSize), length(node, "y", fontSize)};
                placed.frame = frameFor(inherited, placed.ctm);
                record(art, node, SourceKind::Use, inherited, placed);
            }
            readUse(node, art, s, props, depth);
            if (present(props.selectedMembers) && !s.selected) selectCloneMembers(props.selectedMembers, *art);
            break;
        }
        case Kind::Text: {
            art = newArt(parent, kTextFrameArt);
            dataPath();
            readText(node, art, s, props, depth);
            common(art, node, props, s, depth);
            if (own) record(art, node, SourceKind::Element, inherited, s);
            break;
        }
        default: {
            // Shapes: path data in user space, then one path or compound path.
            auto num = [&](const char* name, double fallback = 0) { return length(node, name, fontSize, fallback); };
            bool draw = true;
            const std::vector<SubPath>* subpaths = &builder.subpaths;
            switch (kind) {
                case Kind::Path:
                case Kind::Polyline:
                case Kind::Polygon:
                    if (expanding()) {
                        subpaths = copiedShape(node, kind, props);
                        draw = subpaths != nullptr;
                    } else {
                        draw = shapeData(node, kind, props, builder);
                    }
                    break;
                case Kind::Rect:
                case Kind::Image: {
                    double w = num("width"), h = num("height");
                    if (!(w > 0 && h > 0)) {
                        draw = false;
                        break;
                    }
                    double rx = num("rx", -1), ry = num("ry", -1);
                    if (kind == Kind::Image || (rx < 0 && ry < 0)) rx = ry = 0;
                    else if (rx < 0) rx = ry;
                    else if (ry < 0) ry = rx;
                    rx = std::min(rx, w / 2);
                    ry = std::min(ry, h / 2);
                    addRect(builder, num("x"), num("y"), w, h, rx, ry);
                    if (kind == Kind::Image && !forcedType) forcedType = kRasterArt;
                    break;
                }
                case Kind::Circle: {
                    double r = num("r");
                    if (r > 0) addEllipse(builder, num("cx"), num("cy"), r, r);
                    else draw = false;
                    break;
                }
                case Kind::Ellipse: {
                    double rx = num("rx"), ry = num("ry");
                    if (rx > 0 && ry > 0) addEllipse(builder, num("cx"), num("cy"), rx, ry);
                    else draw = false;
                    break;
                }
                case Kind::Line:
                    builder.moveTo({num("x1"), num("y1")});
                    builder.lineTo({num("x2"), num("y2")});
                    break;
                default: break;
            }
            if (builder.exhausted())
                failSegments();
            if (!draw) return;
            art = pathArt(parent, *subpaths, s, props, forcedType);
            common(art, node, props, s, depth);
            if (own) record(art, node, kind == Kind::Image ? SourceKind::Image : SourceKind::Element, inherited, s);
            if (own && (kind == Kind::Path || kind == Kind::Polygon || kind == Kind::Polyline)) keepPointHashes(*art);
            if (DPoint at; own && kind == Kind::Path && builder.endMove(at) && hasMarkers(node))
                src_->endMoves[art->sourceIndex] = {toModel(s.ctm, at), lastAnchor(*art)};
            break;
        }
    }
    if (builder.exhausted()) failSegments();
    // Art that visibility hides, holding nothing that shows again, is hidden
    // as display:none hides it: never selected, never changed.
    if (art && s.invisible && hidesAll(*art, node, kind)) art->attrs |= kArtHidden;
    if (art && art->outOfReach() && outOfReach_++ == 0) {
        firstOutOfReach_ = art->name.empty() ? std::string("a path") : "path \"" + art->name + "\"";
        size_t segments = art->segments.size();
        for (const auto& member : art->children) segments = std::max(segments, member->segments.size());
        firstOutOfReachSegments_ = segments;
    }
}

std::unique_ptr<Document> Reader::read(SourceText&& text) {
    // Comments and white space are kept for the writer, which gives back
    // what nobody changed as it was.
    unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments |
                       pugi::parse_ws_pcdata;
    src_->text = std::move(text);
    pugi::xml_parse_result result =
        xml_.load_buffer_inplace(src_->text.data(), src_->text.size(), options, pugi::encoding_auto);
    if (!result) {
        if (result.status == pugi::status_no_document_element) fail("not an SVG document (no root element)");
        if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
        fail(std::string("not well-formed XML: ") + result.description() + " at byte " +
             std::to_string(result.offset));
    }
    checkPrologue();
    pugi::xml_node root = xml_.document_element();
    const string_view rootName = root.name();
    const size_t rootColon = rootName.find(':');
    auto notSvg = [&] { fail("not an SVG document (the root element is <" + shortened(rootName) + ">)"); };
    if (rootName.substr(rootColon + 1) != "svg") notSvg();
    scanTree(root);
    // The root is SVG by its namespace; the host's new elements take its prefix.
    if (localName(root) != "svg") {
        // Named <svg>, so its namespace is what makes it something else.
        const std::string prefix(rootColon == string_view::npos ? string_view() : rootName.substr(0, rootColon));
        const pugi::xml_attribute uri = root.attribute(prefix.empty() ? "xmlns" : ("xmlns:" + prefix).c_str());
        if (!uri) fail("not an SVG document (the root element <" + shortened(rootName) + "> has a prefix that no declaration binds)");
        fail("not an SVG document (the root element <" + shortened(rootName) + "> is in the namespace " +
             shortened(uri.value()) + ", not " + std::string(namespaceUri(Namespace::Svg)) + ")");
    }
    if (rootColon != string_view::npos) src_->prefix = std::string(rootName.substr(0, rootColon + 1));
    readStyleSheets();
    // At most a record per element and one per loose layer: room for them
    // at once rather than by regrowing (a copy of all records each time).
    src_->records.reserve(elements_ + 2);

    doc_ = std::make_unique<Document>();
    while (!doc_->layers.empty()) doc_->deleteLayer(doc_->layers.front().get());
    Inherited base;
    readPage(root, base);
    Props rootProps;
    collectProps(root, rootProps, namespaces_, sheet());
    rootProps.selected = {};
    base = derive(base, rootProps);
    src_->frames.push_back(base.ctm);
    base.frame = 0;
    src_->rootPlain = base.plain;

    // Top-level elements bottom first: layers, and runs of loose art between
    // them. Each layer is added below the others, in time independent of
    // how many there are, and the order turned at the end (top first).
    std::vector<pugi::xml_node> loose;
    int looseLayers = 0;
    Layer* current = nullptr;  // the topmost layer marked data-current
    Layer* named = nullptr;    // the layer the file's view names
    string_view namedId;
    for (const pugi::xml_node& c : root.children())
        if (!present(namedId) && namespaces_.is(c, Namespace::Sodipodi, "namedview"))
            namedId = trim(view(namespaces_.attribute(c, Namespace::Inkscape, "current-layer")));
    // The titles the file gives its layers: a layer the host names (loose
    // art's, an untitled layer's) takes none of them, so that art is never
    // taken for being on a layer of the file it is not on.
    HostLayerTitles titles;
    for (const pugi::xml_node& c : root.children()) {
        if (c.type() != pugi::node_element || localName(c) != "g") continue;
        Props props;
        collectProps(c, props, namespaces_, sheet());
        if (trim(props.groupmode) != "layer") continue;
        string_view title = present(props.label) ? props.label : present(props.dataName) ? props.dataName : props.id;
        if (present(title)) titles.taken(title);
    }
    auto hostTitle = [&](long long number) { return titles.next(number); };
    auto flushLoose = [&]() {
        if (loose.empty()) return;
        Layer* layer = doc_->insertLayer(nullptr, kPlaceBelowAll, hostTitle(++looseLayers));
        record(layer->root.get(), pugi::xml_node(), SourceKind::LooseLayer, base, base);
        // Written inside the layer's <g>: one level deeper than in the file.
        for (auto it = loose.rbegin(); it != loose.rend(); ++it) readElement(*it, layer->root.get(), base, 3);
        loose.clear();
    };
    for (const pugi::xml_node& c : root.children()) {
        if (isRecordsInstruction(c)) readRecords(c, doc_->dictionary.get(), nullptr);
        if (c.type() != pugi::node_element) continue;
        string_view local = localName(c);
        if (local == "metadata") {
            readMetadata(c, doc_->dictionary.get(), nullptr);
            continue;
        }
        Props props;
        collectProps(c, props, namespaces_, sheet());
        if (local == "g" && trim(props.groupmode) == "layer") {
            flushLoose();
            string_view title = present(props.label) ? props.label : present(props.dataName) ? props.dataName : props.id;
            std::string name = present(title) ? std::string(title) : hostTitle(static_cast<long long>(doc_->layers.size()) + 1);
            addText(name.size());
            Layer* layer = doc_->insertLayer(nullptr, kPlaceBelowAll, name);
            layer->visible = !displayNone(props.display);
            layer->editable = !(present(props.insensitive) && trim(props.insensitive) == "true");
            if (present(props.current) && isTrue(props.current)) current = layer;
            if (present(namedId) && !namedId.empty() && trim(props.id) == namedId) named = layer;
            double opacity;
            if (present(props.opacity) && parseOpacity(props.opacity, opacity))
                layer->root->opacity = static_cast<float>(opacity);
            props.display = {};
            props.selected = {};
            Inherited s = derive(base, props);
            s.frame = frameFor(base, s.ctm);
            record(layer->root.get(), c, SourceKind::Layer, base, s);
            readChildren(c, layer->root.get(), s, 2);
            // A layer that visibility hides throughout draws nothing, and art
            // made in it would not show: a hidden layer.
            if (s.invisible && hidesAll(*layer->root, c, Kind::Group)) layer->visible = false;
        } else if (classify(local) != Kind::Skip) {
            loose.push_back(c);
        }
    }
    flushLoose();
    std::reverse(doc_->layers.begin(), doc_->layers.end());
    // Selection marks on locked or hidden art (or inside such art or
    // layers) are dropped: the host never has that art selected.
    doc_->normaliseSelection();
    if (outOfReach_ > 0)
        doc_->warnings.push_back(
            firstOutOfReach_ + " has " + groupedNumber(firstOutOfReachSegments_) +
            " segments, more than a module can take (" + groupedNumber(Art::kMaxModuleSegments) +
            "): it is kept as read and no module is handed it" +
            (outOfReach_ > 1 ? "; so are " + std::to_string(outOfReach_ - 1) + " more such paths" : std::string()));
    if (doc_->layers.empty()) src_->madeLayer = doc_->insertLayer(nullptr, kPlaceAboveAll, "Layer 1")->serial;
    doc_->currentLayer = currentLayer(*doc_, current, named);
    src_->layersRead = doc_->layers.size();
    src_->currentLayer = doc_->currentLayer ? doc_->currentLayer->serial : 0;
    linkClones();
    fingerprintAll();
    showEffectsAsDrawn();
    src_->sheet = std::move(sheet_);
    doc_->source = std::move(src_);
    return std::move(doc_);
}

// The <style> elements of CSS in document order, as one sheet. A sheet for
// another medium than the screen is not applied, as a renderer leaves it
// out; new ids and names still avoid what it tests.
void Reader::readStyleSheets() {
    for (const pugi::xml_node& style : styleElements_) {
        string_view type = trim(view(style.attribute("type")));
        if (present(type) && !type.empty() && type != "text/css") continue;
        string_view media = view(style.attribute("media"));
        const bool applied = !(present(media) && !trim(media).empty() && media.find("all") == string_view::npos &&
                               media.find("screen") == string_view::npos);
        std::string text;
        for (const pugi::xml_node& c : style.children())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
        sheet_.add(text, applied);
    }
    for (const std::string& p : sheet_.properties()) src_->sheetProperties.insert(p);
    for (const std::string& p : sheet_.importantProperties()) src_->sheetImportant.insert(p);
    src_->sheetIdTests = sheet_.idTests();
    src_->sheetNameTests = sheet_.nameTests();
    src_->sheetKeepsWrappedArt = sheet_.keepsWrappedArt();
    src_->sheetDependsOnPlace = sheet_.dependsOnPlace();
}

}  // namespace

// The layer new art goes into: the one the file marks (data-current), else
// the one its view names, when it is visible and not locked; otherwise the
// topmost such layer, and the top layer when every layer is hidden or locked.
Layer* currentLayer(const Document& doc, Layer* marked, Layer* named) {
    auto usable = [](const Layer* l) { return l && l->visible && l->editable; };
    if (usable(marked)) return marked;
    if (usable(named)) return named;
    for (const auto& l : doc.layers)
        if (usable(l.get())) return l.get();
    return doc.layers.empty() ? nullptr : doc.layers.front().get();
}

namespace {

uint32_t Reader::frameFor(const Inherited& parent, const Matrix& ctm) {
    if (ctm == src_->frames[parent.frame]) return parent.frame;
    src_->frames.push_back(ctm);
    return static_cast<uint32_t>(src_->frames.size() - 1);
}

// The points of a path as read, sixteen bits each, in the order the
// writer writes them.
void Reader::keepPointHashes(const Art& art) {
    if (art.type != kPathArt && art.type != kCompoundPathArt) return;
    points_.clear();
    if (art.children.empty()) {
        writtenPoints(art.segments, art.closed, points_);
    } else {
        for (const auto& member : art.children) writtenPoints(member->segments, member->closed, points_);
    }
    if (points_.empty() || src_->pointHashes.size() >= UINT32_MAX - points_.size() - 3) return;
    if (src_->pointHashesAt.size() <= art.sourceIndex) src_->pointHashesAt.resize(src_->records.capacity() + 1, 0);
    src_->pointHashesAt[art.sourceIndex] = static_cast<uint32_t>(src_->pointHashes.size() + 1);
    const auto count = static_cast<uint32_t>(points_.size());
    src_->pointHashes.push_back(static_cast<uint16_t>(count));
    src_->pointHashes.push_back(static_cast<uint16_t>(count >> 16));
    for (const FloatPoint& p : points_) src_->pointHashes.push_back(pointHash(p));
}

// Whether markers may draw on a path: a marker property on it or on an
// element around it, or set by the style sheets.
bool Reader::hasMarkers(const pugi::xml_node& node) const {
    for (const std::string& p : src_->sheetProperties)
        if (startsWith(p, "marker")) return true;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        for (const pugi::xml_attribute& a : n.attributes()) {
            const string_view name = a.name();
            if (startsWith(name, "marker") && trim(string_view(a.value())) != "none") return true;
            if (name == "style" && string_view(a.value()).find("marker") != string_view::npos) return true;
        }
    }
    return false;
}

// Remembers the element that art was made from in its own place.
void Reader::record(Art* art, const pugi::xml_node& node, SourceKind kind, const Inherited& parent,
                    const Inherited& own) {
    SourceRecord r;
    r.node = node;
    r.kind = kind;
    r.frame = own.frame;
    r.parentFrame = parent.frame;
    r.plain = own.plain;
    r.parentPlain = parent.plain;
    art->sourceIndex = static_cast<uint32_t>(src_->records.size());
    src_->records.push_back(r);
}

// The art of a clone (a <use> of an element read in its own place) made from
// the art of that element: written as a group, the clone's members are
// copies of the elements they show, with the paint, markers, clips and the
// rest of those elements as read.
void Reader::linkClones() {
    if (std::none_of(src_->records.begin(), src_->records.end(),
                     [](const SourceRecord& r) { return r.kind == SourceKind::Use; }))
        return;
    std::vector<Art*> uses;
    std::vector<Art*> byIndex(src_->records.size(), nullptr);
    for (const auto& layer : doc_->layers)
        Document::walkLayerWithContent(*layer, [&](Art* a) {
            if (!a->sourceIndex || a->sourceIndex >= byIndex.size()) return;
            byIndex[a->sourceIndex] = a;
            if (src_->records[a->sourceIndex].kind == SourceKind::Use && !a->hidesContent()) uses.push_back(a);
        });
    if (uses.empty()) return;
    std::unordered_map<const void*, uint32_t> indexOf;
    for (uint32_t i = 1; i < src_->records.size(); ++i)
        if (src_->records[i].node) indexOf.emplace(src_->records[i].node.internal_object(), i);
    auto link = [&](auto& self, Art& copy, const Art& original) -> void {
        if (copy.type != original.type) return;
        copy.classSource = original.sourceIndex ? original.sourceIndex : original.classSource;
        if (copy.children.size() != original.children.size() || copy.type == kCompoundPathArt) return;
        for (size_t k = 0; k < copy.children.size(); ++k) self(self, *copy.children[k], *original.children[k]);
    };
    for (Art* use : uses) {
        const pugi::xml_node target = useTarget(src_->records[use->sourceIndex].node);
        const auto it = target ? indexOf.find(target.internal_object()) : indexOf.end();
        if (it == indexOf.end() || use->children.size() != 1 || !byIndex[it->second]) continue;
        link(link, *use->children[0], *byIndex[it->second]);
    }
}

void Reader::fingerprintAll() {
    auto take = [&](Art* a) {
        if (!a->sourceIndex) return;
        SourceRecord& r = src_->records[a->sourceIndex];
        r.read = fingerprint(*a, r.kind == SourceKind::Use);
    };
    for (const auto& layer : doc_->layers) {
        take(layer->root.get());
        Document::walkLayerWithContent(*layer, take);
    }
    src_->documentHash = documentHash(*doc_);
    src_->rulerOrigin = doc_->rulerOrigin;
}

// Element and attribute counts bounded from the raw text: every element
// needs a '<' and every attribute an '=', so the parsed tree stays small.
size_t checkMarkupCounts(const SourceText& text, const SvgReadLimits& limits) {
    auto count = [&](char c) {
        size_t n = 0;
        for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, c, text.data() + text.size() - p)));
             ++p)
            ++n;
        return n;
    };
    size_t lt = count('<'), eq = count('=');
    if (lt > limits.maxElements) fail("too many elements (more than " + std::to_string(limits.maxElements) + ")");
    if (eq > limits.maxAttributes)
        fail("too many attributes (more than " + std::to_string(limits.maxAttributes) + ")");
    return eq;
}

std::unique_ptr<Document> readBuffer(SourceText&& buffer, std::string& error, const SvgReadLimits& limits,
                                     std::optional<SourceFile> file = std::nullopt) {
    try {
        if (buffer.size() > limits.maxFileBytes)
            fail("file too large (more than " + std::to_string(limits.maxFileBytes) + " bytes)");
        const size_t attributes = checkMarkupCounts(buffer, limits);
        Reader reader(limits, buffer.size(), attributes);
        if (file) reader.setFile(std::move(*file));
        return reader.read(std::move(buffer));
    } catch (const ReadError& e) {
        error = e.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the document";
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Document> readSvgString(const std::string& text, std::string& error, const SvgReadLimits& limits) {
    if (text.size() > limits.maxFileBytes) {
        error = "file too large (more than " + std::to_string(limits.maxFileBytes) + " bytes)";
        return nullptr;
    }
    std::string buffer;
    reserveLarge(buffer, text.size());
    buffer = text;
    return readBuffer(SourceText(std::move(buffer)), error, limits);
}

std::unique_ptr<Document> readSvgString(std::string&& text, std::string& error, const SvgReadLimits& limits) {
    return readBuffer(SourceText(std::move(text)), error, limits);
}

std::unique_ptr<Document> readSvgFile(const std::string& path, std::string& error, const SvgReadLimits& limits) {
    // Opened without blocking and taken only as a regular file: a FIFO or a
    // device given as a map answers at once.
    std::string cause;
    int fd = -1;
    size_t size = 0;
    if (openInputFile(path, limits.maxFileBytes, cause, &fd, &size) != InputStatus::Ok) {
        error = path + ": " + (cause.rfind("larger than", 0) == 0
                                   ? "file too large (more than " + std::to_string(limits.maxFileBytes) + " bytes)"
                                   : cause);
        return nullptr;
    }
    SourceText buffer;
    try {
        buffer = SourceText::uninitialised(size);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        error = path + ": out of memory while reading the document";
        return nullptr;
    }
    // The digest of the bytes read, taken a piece at a time as they come
    // in: a save tells by it whether the file still holds them.
    constexpr size_t kPiece = size_t{1} << 20;
    ContentDigest digest;
    size_t got = 0;
    bool readError = false;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, std::min(buffer.size() - got, kPiece));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            readError = n < 0;
            break;
        }
        digest.add(buffer.data() + got, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    const int readErrno = errno;
    // Grown since it was opened: what was read is not the whole file, and not given back as read.
    char more;
    const bool whole = !readError && got == buffer.size() && ::read(fd, &more, 1) == 0;
    ::close(fd);
    if (readError || got != buffer.size()) {
        error = path + ": " + (readError ? std::string(std::strerror(readErrno)) : "the file shrank while it was read");
        return nullptr;
    }
    std::string reason;
    std::optional<SourceFile> file;
    if (whole) file = SourceFile{path, digest.value()};
    auto doc = readBuffer(std::move(buffer), reason, limits, std::move(file));
    if (!doc) {
        error = path + ": " + reason;
        return nullptr;
    }
    doc->fileName = path;
    return doc;
}

}  // namespace host::svg
