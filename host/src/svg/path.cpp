// SVG numbers, transforms and path data: reading them into cubic subpaths
// and writing the host's segments back as exact, absolute path data.
#include "internal.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace host::inline svg {

// ---- numbers -------------------------------------------------------------

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSvgSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSvgSpace(text.back())) text.remove_suffix(1);
    return text;
}

namespace {
// The powers of ten of up to seven decimals, as integers and as (exact) doubles.
constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// Text bytes less '0' in a word: a digit's byte becomes 0 to 9.
[[gnu::always_inline]] inline uint64_t digitValues(const char* p) {
    uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    return bytes ^ 0x3030303030303030ull;
}

// How many digits start such a word (8: all of them), without a branch per
// digit: the high bit of every byte that is no digit (a carry out of such a
// byte can only spoil the bytes after it).
[[gnu::always_inline]] inline int digitCount(uint64_t x) {
    const uint64_t other = ((x + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
    return other ? std::countr_zero(other) >> 3 : 8;
}

// The value of its first n (1 to 7) digits: they are moved to the top bytes,
// as if zeros came before them; then pairs, fours and eights added up in place.
[[gnu::always_inline]] inline uint64_t leadingDigits(uint64_t x, int n) {
    uint64_t d = x << (64 - 8 * n);
    d = d * 10 + (d >> 8);
    d = (((d & 0x000000FF000000FFull) * 0x000F424000000064ull) +
         (((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >> 32;
    return d & 0xFFFFFFFFull;
}

// The common short decimal ("1234.5678": 1 to 7 digits, up to 7 decimals,
// no exponent) without the general parser, read with two looks at the
// sixteen bytes of text from q and few branches; false (q unchanged) for
// anything else. Its digits as an integer w below 2^53 and its d decimals
// give w / 10^d, a single division of two exact doubles and so the correctly
// rounded value that std::from_chars gives too.
[[gnu::always_inline]] inline bool scanPlainDecimal(const char*& q, double& value) {
    if constexpr (std::endian::native != std::endian::little) return false;
    const uint64_t x = digitValues(q);
    const int whole = digitCount(x);
    if (whole == 0 || whole == 8) return false;
    const uint64_t w = leadingDigits(x, whole);
    int length = whole, decimals = 0;
    uint64_t n = w;
    if (q[whole] == '.') {
        const uint64_t y = digitValues(q + whole + 1);
        decimals = digitCount(y);
        if (decimals == 8) return false;
        if (decimals) n = w * kPowersOfTen[decimals] + leadingDigits(y, decimals);
        length = whole + 1 + decimals;
    }
    if ((q[length] | 0x20) == 'e') return false;  // an exponent
    value = static_cast<double>(n) / kExactPowersOfTen[decimals];
    q += length;
    return true;
}

// scanPlainDecimal anywhere in the text: the last numbers of a text are
// read from a copy with room behind them.
[[gnu::always_inline]] inline bool scanShortDecimal(const char*& q, const char* end, double& value) {
    if (end - q >= 16) return scanPlainDecimal(q, value);
    char room[16];
    std::memset(room, ' ', sizeof room);
    std::memcpy(room, q, static_cast<size_t>(end - q));
    const char* r = room;
    if (!scanPlainDecimal(r, value)) return false;
    q += r - room;
    return true;
}

// scanNumber, inlined where path data reads its numbers.
[[gnu::always_inline]] inline bool scanNumberInline(const char*& p, const char* end, double& value) {
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    // std::from_chars takes no '+', and would take "inf", "nan" or a second
    // sign: the number proper starts with a digit or a point.
    if (q == end || !(isDigit(*q) || *q == '.')) return false;
    double v = 0;
    if (scanShortDecimal(q, end, v)) {
        value = negative ? -v : v;
        p = q;
        return true;
    }
    // Correctly rounded and locale-free; an exponent without digits ("1em",
    // "1e") is left unread.
    auto [ptr, ec] = std::from_chars(q, end, v, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    p = ptr;
    return true;
}
}  // namespace

bool scanNumber(const char*& p, const char* end, double& value) { return scanNumberInline(p, end, value); }

bool parseNumberList(std::string_view text, std::vector<double>& out) {
    out.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    skipSpace(p, end);
    while (p < end) {
        double v;
        if (!scanNumber(p, end, v)) return false;
        out.push_back(v);
        skipCommaSpace(p, end);
    }
    return true;
}

namespace {
// A number and the unit written after it.
bool splitLength(std::string_view text, double& value, std::string_view& unit) {
    text = trim(text);
    const char* p = text.data();
    const char* end = p + text.size();
    if (!scanNumber(p, end, value)) return false;
    unit = std::string_view(p, static_cast<size_t>(end - p));
    return true;
}

// Points in one of an absolute unit (px at 96 to the inch); 0 for the rest.
double pointsPer(std::string_view unit) {
    if (unit == "pt") return 1;
    if (unit == "px") return 0.75;
    if (unit == "mm") return 72.0 / 25.4;
    if (unit == "cm") return 72.0 / 2.54;
    if (unit == "in") return 72.0;
    if (unit == "pc") return 12.0;
    return 0;
}
}  // namespace

bool parseLength(std::string_view text, double fontSize, double& value) {
    double v;
    std::string_view unit;
    if (!splitLength(text, v, unit)) return false;
    double factor = unit.empty() || unit == "px" ? 1  // 1 user unit = 1 px = 1 point
                    : unit == "em"               ? fontSize
                                                 : pointsPer(unit);
    if (factor == 0) return false;  // percentages and the rest: not a length we can place
    value = v * factor;
    return std::isfinite(value);
}

bool parsePhysicalLength(std::string_view text, double& points) {
    double v;
    std::string_view unit;
    if (!splitLength(text, v, unit) || pointsPer(unit) == 0) return false;
    points = v * pointsPer(unit);
    return std::isfinite(points) && points > 0;
}

// ---- transforms -----------------------------------------------------------

Matrix Matrix::operator*(const Matrix& o) const {
    Matrix r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.e = a * o.e + c * o.f + e;
    r.f = b * o.e + d * o.f + f;
    return r;
}

double Matrix::scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

Matrix Matrix::inverse() const {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return {};
    Matrix r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.e = (c * f - d * e) / det;
    r.f = (b * e - a * f) / det;
    return r;
}

namespace {
// Cosine and sine of an angle in degrees, exact at multiples of 90.
void cosSin(double degrees, double& cs, double& sn) {
    double q = degrees / 90.0;
    if (std::isfinite(q) && q == std::floor(q) && std::fabs(q) < 1e9) {
        static const double table[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        long long k = static_cast<long long>(q) % 4;
        if (k < 0) k += 4;
        cs = table[k][0];
        sn = table[k][1];
        return;
    }
    double r = degrees * std::numbers::pi / 180.0;
    cs = std::cos(r);
    sn = std::sin(r);
}
}  // namespace

bool parseTransform(std::string_view text, Matrix& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    Matrix result;
    skipSpace(p, end);
    while (p < end) {
        const char* nameStart = p;
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) ++p;
        std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
        skipSpace(p, end);
        if (p >= end || *p != '(') return false;
        ++p;
        double args[6];
        int n = 0;
        skipSpace(p, end);
        while (p < end && *p != ')') {
            if (n == 6 || !scanNumber(p, end, args[n])) return false;
            ++n;
            skipCommaSpace(p, end);
        }
        if (p >= end) return false;
        ++p;  // ')'
        Matrix m;
        if (name == "matrix" && n == 6) {
            m = {args[0], args[1], args[2], args[3], args[4], args[5]};
        } else if (name == "translate" && (n == 1 || n == 2)) {
            m.e = args[0];
            m.f = n == 2 ? args[1] : 0;
        } else if (name == "scale" && (n == 1 || n == 2)) {
            m.a = args[0];
            m.d = n == 2 ? args[1] : args[0];
        } else if (name == "rotate" && (n == 1 || n == 3)) {
            double cs, sn;
            cosSin(args[0], cs, sn);
            m = {cs, sn, -sn, cs, 0, 0};
            if (n == 3) {
                Matrix to{1, 0, 0, 1, args[1], args[2]};
                Matrix back{1, 0, 0, 1, -args[1], -args[2]};
                m = to * m * back;
            }
        } else if (name == "skewX" && n == 1) {
            m.c = std::tan(args[0] * std::numbers::pi / 180.0);
        } else if (name == "skewY" && n == 1) {
            m.b = std::tan(args[0] * std::numbers::pi / 180.0);
        } else {
            return false;
        }
        result = result * m;
        skipCommaSpace(p, end);
    }
    out = result;
    return true;
}

// ---- path builder -----------------------------------------------------------

PathBuilder::~PathBuilder() {
    if (!spares_) return;
    for (SubPath& sp : subpaths)
        if (sp.segments.capacity()) spares_->push_back(std::move(sp.segments));
}

DSegment& PathBuilder::start() { return subpaths.back().segments.front(); }

void PathBuilder::moveTo(DPoint p) {
    current_ = p;
    hasCurrent_ = true;
    subpathStart_ = p;
    if (open_ && lone_) {
        // A moveto after a moveto: the first drew nothing and is no subpath.
        start() = {p, p, p};
        return;
    }
    open_ = false;
    if (!take()) return;
    subpaths.emplace_back();
    auto& segments = subpaths.back().segments;
    if (spares_ && !spares_->empty()) {
        segments = std::move(spares_->back());
        spares_->pop_back();
        segments.clear();
    }
    if (segments.capacity() < expected_) segments.reserve(std::min(expected_, budget_ + 1));
    expected_ = 0;
    subpaths.back().segments.push_back({p, p, p});
    open_ = true;
    lone_ = true;
}

void PathBuilder::endData() {
    if (!(open_ && lone_) || subpaths.size() < 2) return;
    endMove_ = true;
    endMoveAt_ = subpaths.back().segments.front().anchor;
    if (spares_) spares_->push_back(std::move(subpaths.back().segments));
    subpaths.pop_back();
    ++budget_;
    open_ = lone_ = false;
}

void PathBuilder::quadTo(DPoint q, DPoint p) {
    DPoint p0 = current_;
    DPoint c1{p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y)};
    DPoint c2{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)};
    cubicTo(c1, c2, p);
}

void PathBuilder::arcTo(double rx, double ry, double angleDegrees, bool largeArc, bool sweep, DPoint p) {
    DPoint p0 = current_;
    if (p0.x == p.x && p0.y == p.y) return;  // no arc at all
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        lineTo(p);
        return;
    }
    double cphi, sphi;
    cosSin(angleDegrees, cphi, sphi);
    // Endpoint to centre parameterisation.
    double dx2 = (p0.x - p.x) / 2, dy2 = (p0.y - p.y) / 2;
    double x1 = cphi * dx2 + sphi * dy2;
    double y1 = -sphi * dx2 + cphi * dy2;
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    double rx2 = rx * rx, ry2 = ry * ry;
    double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
    double den = rx2 * y1 * y1 + ry2 * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    if (largeArc == sweep) coef = -coef;
    double cxp = coef * rx * y1 / ry;
    double cyp = -coef * ry * x1 / rx;
    double cx = cphi * cxp - sphi * cyp + (p0.x + p.x) / 2;
    double cy = sphi * cxp + cphi * cyp + (p0.y + p.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
    double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
    double theta = angle(1, 0, ux, uy);
    double delta = angle(ux, uy, vx, vy);
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    if (!std::isfinite(theta) || !std::isfinite(delta)) {
        lineTo(p);
        return;
    }
    // Pieces of at most 90 degrees.
    int n = static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9));
    n = std::max(n, 1);
    double step = delta / n;
    double t = 4.0 / 3.0 * std::tan(step / 4);
    auto map = [&](double x, double y) {
        return DPoint{cx + rx * cphi * x - ry * sphi * y, cy + rx * sphi * x + ry * cphi * y};
    };
    for (int i = 0; i < n; ++i) {
        double a0 = theta + step * i, a1 = a0 + step;
        double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        DPoint h1 = map(c0 - t * s0, s0 + t * c0);
        DPoint h2 = map(c1 + t * s1, s1 - t * c1);
        DPoint end = i == n - 1 ? p : map(c1, s1);
        cubicTo(h1, h2, end);
    }
}

void PathBuilder::close() {
    if (!open_) return;
    auto& sp = subpaths.back();
    sp.closed = true;
    auto& segs = sp.segments;
    if (segs.size() >= 2 && segs.back().anchor.x == segs.front().anchor.x &&
        segs.back().anchor.y == segs.front().anchor.y) {
        // The closing segment was drawn explicitly: its handle belongs to the first anchor.
        segs.front().in = segs.back().in;
        segs.pop_back();
        ++budget_;
    }
    open_ = lone_ = false;
    current_ = subpathStart_;
}

// ---- path data -------------------------------------------------------------

bool absolutePoints(std::string_view data, bool pointsList, std::vector<std::pair<DPoint, PointText>>& out) {
    const char* p = data.data();
    const char* end = p + data.size();
    auto number = [&](double& v, std::string_view& text) {
        skipSpace(p, end);
        const char* start = p;
        if (!scanNumberInline(p, end, v)) return false;
        text = std::string_view(start, static_cast<size_t>(p - start));
        skipCommaSpace(p, end);
        return true;
    };
    auto point = [&] {
        DPoint q;
        PointText t;
        if (!number(q.x, t.x) || !number(q.y, t.y)) return false;
        out.emplace_back(q, t);
        return true;
    };
    skipSpace(p, end);
    if (pointsList) {
        while (p < end)
            if (!point()) return false;
        return true;
    }
    char cmd = 0;
    while (p < end) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            if (c != 'M' && c != 'L' && c != 'C' && c != 'Z' && c != 'z') return false;
            cmd = c;
            ++p;
            skipSpace(p, end);
            if (cmd == 'Z' || cmd == 'z') continue;
        } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
            return false;
        }
        for (int k = cmd == 'C' ? 3 : 1; k > 0; --k)
            if (!point()) return false;
    }
    return true;
}

namespace {

bool parseCommands(std::string_view data, PathBuilder& b) {
    const char* p = data.data();
    const char* end = p + data.size();
    char cmd = 0;
    char previous = 0;       // the command of the last segment, for S and T
    DPoint lastControl;      // its second cubic or its quadratic control point
    auto number = [&](double& v) {
        skipSpace(p, end);
        if (!scanNumberInline(p, end, v)) return false;
        skipCommaSpace(p, end);
        return true;
    };
    auto flag = [&](bool& f) {
        skipSpace(p, end);
        if (p >= end || (*p != '0' && *p != '1')) return false;
        f = *p == '1';
        ++p;
        skipCommaSpace(p, end);
        return true;
    };
    auto point = [&](DPoint& q, bool relative) {
        double x, y;
        if (!number(x) || !number(y)) return false;
        DPoint base = relative ? b.current() : DPoint{};
        q = {base.x + x, base.y + y};
        return true;
    };
    skipSpace(p, end);
    while (p < end) {
        char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            cmd = c;
            ++p;
        } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
            return false;  // numbers without a command
        }
        if (!b.hasCurrent() && cmd != 'M' && cmd != 'm') return false;  // must start with M
        bool rel = cmd >= 'a';
        switch (cmd) {
            case 'M':
            case 'm': {
                DPoint q;
                if (!point(q, rel)) return false;
                // The first subpath: a segment takes 8 bytes or more of
                // most data (up to a size where regrowing costs little).
                if (!b.hasCurrent()) b.expect(std::min<size_t>(static_cast<size_t>(end - p) / 8 + 1, 4096));
                b.moveTo(q);
                cmd = rel ? 'l' : 'L';  // further pairs are line-tos
                previous = 'M';
                break;
            }
            case 'L':
            case 'l': {
                DPoint q;
                if (!point(q, rel)) return false;
                b.lineTo(q);
                previous = 'L';
                break;
            }
            case 'H':
            case 'h': {
                double x;
                if (!number(x)) return false;
                b.lineTo({rel ? b.current().x + x : x, b.current().y});
                previous = 'L';
                break;
            }
            case 'V':
            case 'v': {
                double y;
                if (!number(y)) return false;
                b.lineTo({b.current().x, rel ? b.current().y + y : y});
                previous = 'L';
                break;
            }
            case 'C':
            case 'c': {
                DPoint c1, c2, q;
                if (!point(c1, rel) || !point(c2, rel) || !point(q, rel)) return false;
                b.cubicTo(c1, c2, q);
                lastControl = c2;
                previous = 'C';
                break;
            }
            case 'S':
            case 's': {
                DPoint c2, q;
                if (!point(c2, rel) || !point(q, rel)) return false;
                DPoint cur = b.current();
                DPoint c1 = previous == 'C' ? DPoint{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
                b.cubicTo(c1, c2, q);
                lastControl = c2;
                previous = 'C';
                break;
            }
            case 'Q':
            case 'q': {
                DPoint c, q;
                if (!point(c, rel) || !point(q, rel)) return false;
                b.quadTo(c, q);
                lastControl = c;
                previous = 'Q';
                break;
            }
            case 'T':
            case 't': {
                DPoint q;
                if (!point(q, rel)) return false;
                DPoint cur = b.current();
                DPoint c = previous == 'Q' ? DPoint{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
                b.quadTo(c, q);
                lastControl = c;
                previous = 'Q';
                break;
            }
            case 'A':
            case 'a': {
                double rx, ry, angle;
                bool large, sweep;
                DPoint q;
                if (!number(rx) || !number(ry) || !number(angle) || !flag(large) || !flag(sweep) || !point(q, rel))
                    return false;
                b.arcTo(rx, ry, angle, large, sweep, q);
                previous = 'A';
                break;
            }
            case 'Z':
            case 'z':
                b.close();
                previous = 'Z';
                skipCommaSpace(p, end);
                break;
            default: return false;
        }
        if (b.exhausted()) return false;
        skipSpace(p, end);
    }
    return true;
}

}  // namespace

bool parsePathData(std::string_view data, PathBuilder& b) {
    const bool read = parseCommands(data, b);
    b.endData();
    return read;
}

void addRect(PathBuilder& b, double x, double y, double w, double h, double rx, double ry) {
    auto line = [&](DPoint q) {
        if (q.x != b.current().x || q.y != b.current().y) b.lineTo(q);
    };
    if (rx <= 0 || ry <= 0) {
        b.moveTo({x, y});
        line({x + w, y});
        line({x + w, y + h});
        line({x, y + h});
        b.close();
        return;
    }
    b.moveTo({x + rx, y});
    line({x + w - rx, y});
    b.arcTo(rx, ry, 0, false, true, {x + w, y + ry});
    line({x + w, y + h - ry});
    b.arcTo(rx, ry, 0, false, true, {x + w - rx, y + h});
    line({x + rx, y + h});
    b.arcTo(rx, ry, 0, false, true, {x, y + h - ry});
    line({x, y + ry});
    b.arcTo(rx, ry, 0, false, true, {x + rx, y});
    b.close();
}

void addEllipse(PathBuilder& b, double cx, double cy, double rx, double ry) {
    b.moveTo({cx + rx, cy});
    b.arcTo(rx, ry, 0, false, true, {cx, cy + ry});
    b.arcTo(rx, ry, 0, false, true, {cx - rx, cy});
    b.arcTo(rx, ry, 0, false, true, {cx, cy - ry});
    b.arcTo(rx, ry, 0, false, true, {cx + rx, cy});
    b.close();
}

// ---- writing ----------------------------------------------------------------

namespace {
// Reads text as the reader does: a double, then rounded to a float.
bool readsBackAs(const char* first, const char* last, float value) {
    double parsed = 0;
    return scanNumber(first, last, parsed) && first == last && static_cast<float>(parsed) == value;
}
}  // namespace

namespace {
// Room that one number's text takes at most: a sign, 17 digits, a point and
// an exponent, or a fixed-point number of up to 18 decimals.
constexpr ptrdiff_t kNumberRoom = 48;
}  // namespace

char* writeFloat(char* out, float value) {
    if (!std::isfinite(value) || value == 0) {
        *out = '0';
        return out + 1;
    }
    auto r = std::to_chars(out, out + kNumberRoom, value);
    // The shortest form names the float, but the reader goes through a double.
    // Over all floats that double rounding changes only +-7.038531e-26 (checked
    // exhaustively), so only tiny values are checked; they get exact digits.
    if (std::fabs(value) < 1e-20f) {
        for (int precision = 9; r.ec != std::errc() || !readsBackAs(out, r.ptr, value); ++precision) {
            r = std::to_chars(out, out + kNumberRoom, static_cast<double>(value), std::chars_format::general, precision);
            if (precision == 17) break;
        }
    }
    return r.ec == std::errc() ? r.ptr : out;
}

void appendFloat(std::string& out, float value) {
    char buf[kNumberRoom];
    out.append(buf, writeFloat(buf, value));
}

namespace {
// Reads text as the reader does and maps it back: float(a * t + e).
bool mapsBackTo(const char* first, const char* last, float value, double a, double e) {
    double parsed = 0;
    if (!scanNumber(first, last, parsed) || first != last) return false;
    return static_cast<float>(a * parsed + e) == value;
}
}  // namespace

namespace {
constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                            1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// Writes n / 10^decimals without trailing zeros of the fraction.
char* writeDecimal(char* buf, long long n, int decimals) {
    unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    char digits[24];
    const int len = static_cast<int>(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
    int last = len;  // past the last digit written: trailing zeros of the fraction go
    while (last > len - decimals && last > 0 && digits[last - 1] == '0') --last;
    char* p = buf;
    if (n < 0) *p++ = '-';
    const int whole = len - decimals;  // digits before the point
    if (whole <= 0) {
        *p++ = '0';
    } else {
        std::memcpy(p, digits, static_cast<size_t>(whole));
        p += whole;
    }
    if (last > std::max(whole, 0)) {
        *p++ = '.';
        for (int i = whole; i < 0; ++i) *p++ = '0';
        const int from = std::max(whole, 0);
        std::memcpy(p, digits + from, static_cast<size_t>(last - from));
        p += last - from;
    }
    return p;
}

// llround for |x| < 2^53, without a library call: halves away from zero.
long long roundHalfAway(double x) {
    const auto t = static_cast<long long>(x);  // towards zero
    const double fraction = x - static_cast<double>(t);  // exact
    // Without branches: the fraction is as often above a half as below.
    return t + static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
}

// ldexp(0.5, step) for the exponents of float steps, built bit by bit.
double halfPowerOfTwo(int step) { return std::bit_cast<double>(static_cast<uint64_t>(step - 1 + 1023) << 52); }

// frexp's exponent of a float: value = m * 2^exponent, 0.5 <= |m| < 1.
int floatExponent(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xff);
    if (biased == 0) {  // subnormal
        int exponent = 0;
        std::frexp(value, &exponent);
        return exponent;
    }
    return biased - 126;
}

// log10(|a|), kept for the scale last asked for (a document has one or a few).
double log10Abs(double a) {
    a = std::fabs(a);
    if (a == 1) return 0;
    thread_local double lastA = 1, lastLog = 0;
    if (a != lastA) {
        lastA = a;
        lastLog = std::log10(a);
    }
    return lastLog;
}

// v rounded to the given number of decimals, without trailing zeros; null
// when v is too large for that.
char* formatFixed(char* buf, double v, int decimals) {
    double scaled = v * kTens[decimals];
    if (!(std::fabs(scaled) < 9.0e18)) return nullptr;
    return writeDecimal(buf, std::llround(scaled), decimals);
}
}  // namespace

char* writeMapped(char* out, float value, double a, double e) {
    if (a == 1 && e == 0) return writeFloat(out, value);
    if (!std::isfinite(value) || !std::isfinite(a) || a == 0) {
        *out = '0';
        return out + 1;
    }
    // Dividing by 1 or -1 is exact: the common unit scales skip the division.
    const double offset = static_cast<double>(value) - e;
    const double v = a == -1 ? -offset : a == 1 ? offset : offset / a;
    // Candidates are written in place and checked there; null: no candidate.
    auto emit = [&](char* end) -> char* {
        if (!end || !mapsBackTo(out, end, value, a, e)) return nullptr;
        if (end - out == 2 && out[0] == '-' && out[1] == '0') {
            out[0] = '0';
            return out + 1;
        }
        return end;
    };
    auto general = [&](int precision) -> char* {
        auto r = std::to_chars(out, out + kNumberRoom, v, std::chars_format::general, precision);
        return r.ec == std::errc() ? r.ptr : nullptr;
    };
    if (value == 0) {
        auto r = std::to_chars(out, out + kNumberRoom, v);  // for a flip: the page height as written
        if (char* end = emit(r.ec == std::errc() ? r.ptr : nullptr)) return end;
    } else {
        // Any text within half a float step (over |a|) of v maps back to the
        // value; the shortest is v rounded to the coarsest power of ten that
        // fits in that step.
        const int step = std::max(floatExponent(value) - 24, -149);  // the float step is 2^step
        int coarsest = static_cast<int>(std::floor(step * 0.30102999566398120 - log10Abs(a)));
        // A text t can only map back when a * t + e lies within half a float
        // step of the value; with room for the doubles' rounding, a candidate
        // farther from v than this fails for sure and is not checked.
        const double reach =
            (halfPowerOfTwo(step) + 1e-15 * (std::fabs(a * v) + std::fabs(e) + std::fabs(value))) / std::fabs(a);
        for (int power = coarsest + 1; power >= coarsest - 1; --power) {
            if (power <= 0 && power >= -17) {
                // The text n / 10^d reads as the correctly rounded double of
                // that quotient, which the division gives while both operands
                // are exact (below 2^53 and 10^22): a candidate is checked
                // without making or reading its text.
                const int d = -power;
                const double scaled = v * kTens[d];
                if (std::fabs(scaled) < 9.0e15) {
                    const long long n = roundHalfAway(scaled);
                    const double off = std::fabs(static_cast<double>(n) - scaled);
                    if (off > reach * kTens[d] * (1 + 1e-12) + std::fabs(scaled) * 1e-15 + 1e-9) continue;
                    if (static_cast<float>(a * (static_cast<double>(n) / kTens[d]) + e) == value)
                        return writeDecimal(out, n, d);
                } else if (char* end = emit(formatFixed(out, v, d))) {
                    return end;
                }
            } else if (v != 0) {
                int lead = static_cast<int>(std::floor(std::log10(std::fabs(v))));
                int precision = std::max(lead - power + 1, 1);
                if (precision <= 17)
                    if (char* end = emit(general(precision))) return end;
            }
        }
    }
    // Values that the mapping cannot tell apart from their neighbours: the nearest.
    for (int precision = 9; precision <= 17; ++precision)
        if (char* end = emit(general(precision))) return end;
    char* end = general(17);
    return end ? end : out;
}

void appendMapped(std::string& out, float value, double a, double e) {
    char buf[kNumberRoom];
    out.append(buf, writeMapped(buf, value, a, e));
}

void appendLength(std::string& out, float value, const Frame& frame) { appendMapped(out, value, frame.scale, 0); }

namespace {
// Room that a point's text takes at most, and a segment's with its command.
constexpr ptrdiff_t kPointRoom = 2 * kNumberRoom + 1;
constexpr ptrdiff_t kSegmentRoom = 3 * kPointRoom + 8;

// The point's text as read, where it reads back as the point in the frame.
char* writeReadText(char* out, const FloatPoint& p, const Frame& frame, const PointTexts& texts) {
    const auto it = texts.find(pointKey(p));
    if (it == texts.end()) return nullptr;
    const PointText& t = it->second;
    if (t.x.size() >= static_cast<size_t>(kNumberRoom) || t.y.size() >= static_cast<size_t>(kNumberRoom)) return nullptr;
    const Matrix& m = frame.toModel;
    double u = 0, v = 0;
    const char* px = t.x.data();
    const char* py = t.y.data();
    if (!scanNumber(px, t.x.data() + t.x.size(), u) || px != t.x.data() + t.x.size() ||
        !scanNumber(py, t.y.data() + t.y.size(), v) || py != t.y.data() + t.y.size())
        return nullptr;
    if (static_cast<float>(m.a * u + m.c * v + m.e) != p.x || static_cast<float>(m.b * u + m.d * v + m.f) != p.y)
        return nullptr;
    out = std::copy(t.x.begin(), t.x.end(), out);
    *out++ = ',';
    return std::copy(t.y.begin(), t.y.end(), out);
}

char* writePoint(char* out, const FloatPoint& p, const Frame& frame, const PointTexts* texts = nullptr) {
    if (texts)
        if (char* end = writeReadText(out, p, frame, *texts)) return end;
    const Matrix& m = frame.toModel;
    if (m.axisAligned()) {
        out = writeMapped(out, p.x, m.a, m.e);
        *out++ = ',';
        return writeMapped(out, p.y, m.d, m.f);
    }
    // Rotated or skewed: both coordinates together, at the fewest digits that map back.
    const Matrix& inv = frame.toLocal;
    double u = inv.a * p.x + inv.c * p.y + inv.e, v = inv.b * p.x + inv.d * p.y + inv.f;
    char bu[32], bv[32];
    char *eu = bu, *ev = bv;
    for (int precision = 6; precision <= 17; ++precision) {
        auto ru = std::to_chars(bu, bu + sizeof bu, u, std::chars_format::general, precision);
        auto rv = std::to_chars(bv, bv + sizeof bv, v, std::chars_format::general, precision);
        if (ru.ec != std::errc() || rv.ec != std::errc()) break;
        eu = ru.ptr;
        ev = rv.ptr;
        double pu = 0, pv = 0;
        const char *qu = bu, *qv = bv;
        if (!scanNumber(qu, eu, pu) || !scanNumber(qv, ev, pv)) break;
        if (static_cast<float>(m.a * pu + m.c * pv + m.e) == p.x && static_cast<float>(m.b * pu + m.d * pv + m.f) == p.y)
            break;
    }
    out = std::copy(bu, eu, out);
    *out++ = ',';
    return std::copy(bv, ev, out);
}

bool same(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }

char* writeSegment(char* out, const PathSegment& from, const PathSegment& to, const Frame& frame,
                   const PointTexts* texts) {
    *out++ = ' ';
    if (same(from.out, from.anchor) && same(to.in, to.anchor)) {
        *out++ = 'L';
    } else {
        *out++ = 'C';
        out = writePoint(out, from.out, frame, texts);
        *out++ = ' ';
        out = writePoint(out, to.in, frame, texts);
        *out++ = ' ';
    }
    return writePoint(out, to.anchor, frame, texts);
}
}  // namespace

void appendPoint(std::string& out, const FloatPoint& p, const Frame& frame) {
    char buf[kPointRoom];
    out.append(buf, writePoint(buf, p, frame));
}

void appendPathData(std::string& out, const std::vector<PathSegment>& s, bool closed, const Frame& frame,
                    const PointTexts* texts) {
    if (s.empty()) return;
    if (texts && texts->empty()) texts = nullptr;
    // Written through a buffer that is handed to the text in large pieces.
    char buf[8192];
    char* p = buf;
    auto room = [&] {
        if (buf + sizeof buf - p < kSegmentRoom) {
            out.append(buf, p);
            p = buf;
        }
    };
    *p++ = 'M';
    p = writePoint(p, s[0].anchor, frame, texts);
    for (size_t i = 1; i < s.size(); ++i) {
        room();
        p = writeSegment(p, s[i - 1], s[i], frame, texts);
    }
    if (closed) {
        const PathSegment& last = s.back();
        bool straight = same(last.out, last.anchor) && same(s[0].in, s[0].anchor);
        // An explicit closing segment when it is curved, or when the last anchor
        // lies on the first (the reader folds an explicit closing segment away).
        room();
        if (!straight || (s.size() >= 2 && same(last.anchor, s[0].anchor))) p = writeSegment(p, last, s[0], frame, texts);
        *p++ = ' ';
        *p++ = 'Z';
    }
    out.append(buf, p);
}

bool appendEndHandles(std::string& out, const std::vector<PathSegment>& s, bool closed, const Frame& frame) {
    if (closed || s.empty() || (same(s.front().in, s.front().anchor) && same(s.back().out, s.back().anchor)))
        return false;
    appendPoint(out, s.front().in, frame);
    out += ' ';
    appendPoint(out, s.back().out, frame);
    return true;
}

void applyEndHandles(std::string_view text, std::vector<SubPath>& subpaths) {
    std::vector<double> v;
    for (SubPath& sp : subpaths) {
        size_t cut = text.find(';');
        std::string_view entry = text.substr(0, cut);
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        if (sp.closed || sp.segments.empty() || !parseNumberList(entry, v) || v.size() != 4) continue;
        sp.segments.front().in = {v[0], v[1]};
        sp.segments.back().out = {v[2], v[3]};
    }
}

}  // namespace host::svg
