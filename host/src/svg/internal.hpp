// Internals shared by the SVG reader and writer: numbers, transforms, path
// data, colours and text encodings. Not part of the host's interface.
#pragma once

#include <host/model/document.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::inline svg {

// ---- large buffers (source.cpp) ---------------------------------------

// Room for at least bytes in text, its pages backed by huge pages where the
// system offers them on request: a file's text or a written document is
// touched page by page, and on some systems (virtual machines above all)
// each first touch of a small page costs more than copying it.
void reserveLarge(std::string& text, size_t bytes);

// A file's text as the reader parses it in place: either a string handed
// over by the caller, or storage of the file's size read straight from the
// file without being zero-filled first (a whole-sheet file is written only
// once, by read()).
class SourceText {
public:
    SourceText() = default;
    explicit SourceText(std::string&& text) : string_(std::move(text)) {}
    // Room for bytes, not initialised (huge pages as with reserveLarge);
    // throws std::bad_alloc.
    static SourceText uninitialised(size_t bytes);
    char* data() { return raw_ ? raw_.get() : string_.data(); }
    const char* data() const { return raw_ ? raw_.get() : string_.data(); }
    size_t size() const { return raw_ ? rawSize_ : string_.size(); }

private:
    std::string string_;
    std::unique_ptr<char[]> raw_;
    size_t rawSize_ = 0;
};

// ---- numbers and transforms (path.cpp) ------------------------------

// 2-D affine matrix in doubles: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The matrix that applies other first, then this.
    Matrix operator*(const Matrix& other) const;
    double scale() const;  // sqrt(|det|): how lengths scale on average
    Matrix inverse() const;  // the identity for a singular matrix
    bool axisAligned() const { return b == 0 && c == 0; }
    bool operator==(const Matrix&) const = default;
};

// SVG's white space.
inline bool isSvgSpace(char c) {
    // One comparison for the characters above the space (digits and letters).
    constexpr uint64_t kSpaces = uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' | uint64_t{1} << '\r' |
                                 uint64_t{1} << '\f';
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kSpaces >> u) & 1) != 0;
}
// Skips white space (and one comma with "Comma" variants); inline, as path
// data calls them around every number.
inline void skipSpace(const char*& p, const char* end) {
    while (p < end && isSvgSpace(*p)) ++p;
}
inline void skipCommaSpace(const char*& p, const char* end) {
    skipSpace(p, end);
    if (p < end && *p == ',') {
        ++p;
        skipSpace(p, end);
    }
}
// Scans one SVG number ([sign] digits [. digits] [e [sign] digits]); false
// and p unchanged when there is none or it is out of range.
bool scanNumber(const char*& p, const char* end, double& value);
// A number list separated by spaces and/or commas; false on anything else.
bool parseNumberList(std::string_view text, std::vector<double>& out);
// A length with an optional unit (px, pt: 1; mm, cm, in, pc; em with fontSize).
bool parseLength(std::string_view text, double fontSize, double& value);
// The root's width or height in points when it carries an absolute unit
// (mm, cm, in, pt, pc, px at 96 per inch); false for plain numbers,
// percentages and anything else.
bool parsePhysicalLength(std::string_view text, double& points);
// transform="" syntax; false (and out unchanged) when malformed.
bool parseTransform(std::string_view text, Matrix& out);
std::string_view trim(std::string_view text);

// ---- path data (path.cpp) --------------------------------------------

struct DPoint {
    double x = 0, y = 0;
};
struct DSegment {
    DPoint anchor, in, out;
};
struct SubPath {
    std::vector<DSegment> segments;
    bool closed = false;
};

// Segment lists that builders have finished with, kept with their room so
// that the next paths of a read draw into them instead of allocating: a map
// of many small paths would otherwise pay an allocation per path.
using SpareSegments = std::vector<std::vector<DSegment>>;

// Builds subpaths of cubic segments in user space. Counts segments against a
// budget shared by the whole read; once it is spent, further segments are
// dropped and exhausted() tells. With spares, each subpath takes its list
// from them, and the builder gives its lists back when it goes.
class PathBuilder {
public:
    explicit PathBuilder(size_t& budget, SpareSegments* spares = nullptr) : budget_(budget), spares_(spares) {}
    ~PathBuilder();
    PathBuilder(const PathBuilder&) = delete;
    PathBuilder& operator=(const PathBuilder&) = delete;
    // Room for about this many segments in the next subpath (a guess from
    // the length of the data), so that its segments need not regrow.
    void expect(size_t segments) { expected_ = segments; }
    void moveTo(DPoint p);
    void lineTo(DPoint p);
    void cubicTo(DPoint c1, DPoint c2, DPoint p);
    void quadTo(DPoint q, DPoint p);
    void arcTo(double rx, double ry, double angleDegrees, bool largeArc, bool sweep, DPoint p);
    void close();
    // The end of the path data: a moveto that drew nothing after it (as a
    // vector library ends every closed path, "Z M x y") is no subpath, as no
    // renderer draws one; kept only where it is the whole path.
    void endData();
    // The moveto that endData found after the last subpath (markers draw
    // there all the same); false when the data ended otherwise.
    bool endMove(DPoint& at) const {
        if (endMove_) at = endMoveAt_;
        return endMove_;
    }
    DPoint current() const { return current_; }
    bool hasCurrent() const { return hasCurrent_; }
    bool exhausted() const { return exhausted_; }
    std::vector<SubPath> subpaths;

private:
    bool take();
    DSegment& start();  // the open subpath's first segment
    size_t& budget_;
    SpareSegments* spares_;
    size_t expected_ = 0;
    bool exhausted_ = false;
    bool hasCurrent_ = false;
    bool open_ = false;  // a subpath is being drawn
    bool lone_ = false;  // the open subpath holds its moveto alone
    bool endMove_ = false;
    DPoint endMoveAt_;
    DPoint current_;
    DPoint subpathStart_;
};

// The segments that path data is made of, inline: they are called for
// every segment of a map.
inline bool PathBuilder::take() {
    if (exhausted_) return false;
    if (budget_ == 0) {
        exhausted_ = true;
        return false;
    }
    --budget_;
    return true;
}

inline void PathBuilder::lineTo(DPoint p) {
    if (!open_) {
        // After Z the next subpath starts where the last one did.
        moveTo(current_);
        if (!open_) return;
    }
    current_ = p;
    if (!take()) return;
    lone_ = false;
    subpaths.back().segments.push_back({p, p, p});
}

inline void PathBuilder::cubicTo(DPoint c1, DPoint c2, DPoint p) {
    if (!open_) {
        moveTo(current_);
        if (!open_) return;
    }
    current_ = p;
    if (!take()) return;
    lone_ = false;
    auto& segs = subpaths.back().segments;
    segs.back().out = c1;
    segs.push_back({p, c2, p});
}

// Where a path's data ends: the last anchor of a path, of a compound
// path's last member ({0, 0} for none).
inline FloatPoint lastAnchor(const Art& art) {
    const Art* a = &art;
    while (!a->children.empty()) a = a->children.back().get();
    return a->segments.empty() ? FloatPoint{0, 0} : a->segments.back().anchor;
}

// Reads path data; stops at the first error (what came before is kept) and
// then answers false.
bool parsePathData(std::string_view data, PathBuilder& builder);
void addRect(PathBuilder& b, double x, double y, double w, double h, double rx, double ry);
void addEllipse(PathBuilder& b, double cx, double cy, double rx, double ry);

// ---- writing numbers and paths (path.cpp) ----------------------------

// A coordinate system that art is written in: toModel is what the reader
// will compute for the element's content (its CTM, y flip included), so
// that every number written reads back as the same float.
struct Frame {
    Matrix toModel;
    Matrix toLocal;  // toModel's inverse
    double scale = 1;  // toModel.scale(): lengths (stroke widths, font sizes)
    explicit Frame(const Matrix& m) : toModel(m), toLocal(m.inverse()), scale(m.scale()) {}
    // The host's own: 1 user unit = 1 point, y flipped against flipBase.
    static Frame flipped(double flipBase) { return Frame(Matrix{1, 0, 0, -1, -0.0, flipBase}); }
};

// The text a point was read with: its two numbers as they stand in the file.
struct PointText {
    std::string_view x, y;
};
// The points of path data made of absolute M, L, C and Z alone (or of a
// points list), each with its numbers' text, in the order they stand;
// false where the data holds anything else (relative commands, H, V, arcs,
// curves of other kinds), which gives no point its own text.
bool absolutePoints(std::string_view data, bool pointsList, std::vector<std::pair<DPoint, PointText>>& out);
// Texts for points by their value in the model: appendPathData writes a
// point with its text where that text reads back as the same point.
using PointTexts = std::unordered_map<uint64_t, PointText>;
inline uint64_t pointKey(const FloatPoint& p) {
    uint32_t x, y;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    return uint64_t{x} << 32 | y;
}
// Sixteen bits of a point, kept for the points of every path as read, so
// that a path whose points all moved is told without reading its data again.
inline uint16_t pointHash(const FloatPoint& p) {
    return static_cast<uint16_t>((pointKey(p) * 0x9E3779B97F4A7C15ull) >> 48);
}
// The points of a path in the order appendPathData writes them (anchors,
// and the handles of curved segments).
void writtenPoints(const std::vector<PathSegment>& segments, bool closed, std::vector<FloatPoint>& out);

// Shortest text that reads back as the same float.
void appendFloat(std::string& out, float value);
// Text t such that float(a * t + e) == value, as short as possible.
void appendMapped(std::string& out, float value, double a, double e);
// A length: text t such that float(t * frame.scale) == value.
void appendLength(std::string& out, float value, const Frame& frame);
// "x,y" in the frame's local coordinates.
void appendPoint(std::string& out, const FloatPoint& p, const Frame& frame);
// Absolute path data: M, L for straight segments, C for curves, Z; each
// point with its text from texts where that reads back as the point.
void appendPathData(std::string& out, const std::vector<PathSegment>& segments, bool closed, const Frame& frame,
                    const PointTexts* texts = nullptr);

// The outer handles of an open path (first segment's in, last segment's
// out), which path data cannot hold: "x,y x,y" when either is off its
// anchor, else nothing (and false).
bool appendEndHandles(std::string& out, const std::vector<PathSegment>& segments, bool closed, const Frame& frame);
// Reads data-end-handles: one "x,y x,y" entry per subpath, separated by ';'.
void applyEndHandles(std::string_view text, std::vector<SubPath>& subpaths);

// ---- layers (read.cpp) -------------------------------------------------

// The layer the reader makes current, given the topmost layer the file
// marks data-current and the one its sodipodi:namedview names (either may be
// null); the writer asks the same to know whether the marks still say it.
Layer* currentLayer(const Document& doc, Layer* marked, Layer* named);

// ---- colours and text (style.cpp) ------------------------------------

enum class PaintKind { Invalid, None, Color, Url, CurrentColor, Inherit };
struct Paint {
    PaintKind kind = PaintKind::Invalid;
    RGBColor rgb{0, 0, 0};
    std::string_view urlId;     // Url: the id after '#'
    PaintKind fallback = PaintKind::Invalid;  // Url: None or Color after the url
    RGBColor fallbackRgb{0, 0, 0};
};
Paint parsePaint(std::string_view text);
bool parseColor(std::string_view text, RGBColor& rgb);
// "#rrggbb"
void appendHexColor(std::string& out, const RGBColor& rgb);

// Valid UTF-8 that XML can hold: invalid bytes are read as Windows-1252,
// control characters other than tab, newline and return are dropped.
std::string xmlSafeUtf8(std::string_view text);
// 8-bit dictionary text <-> escaped UTF-8 (see svg.hpp).
std::string encodeBytes(std::string_view bytes);
std::string decodeBytes(std::string_view utf8);

// XML escaping of an attribute value (quotes, tab, newline and return as
// character references) and of character data.
void appendAttributeEscaped(std::string& out, std::string_view text);
void appendTextEscaped(std::string& out, std::string_view text);

// The processing instruction that holds the host's records (a dictionary,
// live effects, the art as drawn, swatches) where a <metadata> element would
// change what a style sheet's structural selector meets: its text is the
// elements that <metadata> would hold, under the prefix the file binds to
// the host's namespace.
inline constexpr std::string_view kRecordsInstruction = "carto-records";

// ---- live effects in the file (effects.cpp) ---------------------------

// Art that owns an effect output is written showing the output: its
// element's geometry is what the effects made, and its <metadata> keeps
//   <carto:drawn>
//     <carto:path closed="true" segments="ax ay ix iy ox oy c ..." shown="ax ay ix iy ox oy ..."/>
//   </carto:drawn>
// one <carto:path> per path of the art (live_effects.hpp's order) with the
// art as drawn (anchor, in and out handles, corner 0 or 1 per segment) and
// a copy of what the element shows, in the model's coordinates (points, y
// up). The copy tells whether another program changed the element since.
//
// The document as the file shows it: a copy in which art that owns an
// output holds the output in its paths and the art as drawn in its
// EffectOutput (the model's roles turned round). Null when no art owns an
// output: the document is written as it is.
std::unique_ptr<Document> documentAsShown(const Document& document);
// Segments as the record's text; with corners, seven numbers a segment, else six.
void appendSegmentsText(std::string& out, const std::vector<PathSegment>& segments, bool corners);
bool parseSegmentsText(std::string_view text, bool corners, std::vector<PathSegment>& out);
// Whether what an element shows is the stored copy: the same paths, each
// closed alike, with the same number of segments and every point within
// what writing the element in its own coordinates may round away.
bool showsStoredOutput(const std::vector<PathGeometry>& element, const std::vector<PathGeometry>& stored);

}  // namespace host::svg
