// Held paints: keys, the colours modules get, and what a colour handed back
// by a module stands for.
#include <host/model/document.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host::inline model {
namespace {

constexpr char kKeyPrefix[] = "paint:";

// The bytes that tell paints apart: the url, the colour's kind and the
// values of that kind, the opacity.
std::string contentOf(const HeldPaint& p) {
    std::string out = p.url;
    out += '\0';
    auto add = [&](const auto& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const Color& c = p.color;
    add(c.kind);
    switch (c.kind) {
        case kGrayColor: add(c.gray); break;
        case kProcessColor: add(c.cmyk); break;
        case kRGBColor: add(c.rgb); break;
        case kSpotColor:
            add(c.cmyk);
            add(c.tint);
            out.append(c.spotName, strnlen(c.spotName, sizeof c.spotName));
            break;
        default: break;
    }
    add(p.opacity);
    return out;
}

bool sameNumbers(const Color& a, const Color& b) {
    return a.gray == b.gray && a.cmyk.cyan == b.cmyk.cyan && a.cmyk.magenta == b.cmyk.magenta &&
           a.cmyk.yellow == b.cmyk.yellow && a.cmyk.black == b.cmyk.black && a.rgb.red == b.rgb.red &&
           a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue && a.tint == b.tint;
}

}  // namespace

RGBColor displayRgb(const Color& color) {
    auto fromCmyk = [](const CMYKColor& c, float tint) {
        auto k = [&](float v) { return static_cast<float>(1.0 - std::clamp(double(v) * tint, 0.0, 1.0)); };
        float black = k(c.black);
        return RGBColor{k(c.cyan) * black, k(c.magenta) * black, k(c.yellow) * black};
    };
    switch (color.kind) {
        case kGrayColor: {
            float v = static_cast<float>(1.0 - color.gray);
            return {v, v, v};
        }
        case kProcessColor: return fromCmyk(color.cmyk, 1.0f);
        case kRGBColor:
        case kHeldPaint: return color.rgb;
        case kSpotColor: return fromCmyk(color.cmyk, color.tint);
        default: return {0, 0, 0};
    }
}

uint64_t heldPaintKey(const Color& color) {
    if (color.kind != kHeldPaint) return 0;
    const size_t n = strnlen(color.spotName, sizeof color.spotName);
    const size_t prefix = sizeof kKeyPrefix - 1;
    if (n <= prefix || n > prefix + 19 || std::memcmp(color.spotName, kKeyPrefix, prefix) != 0) return 0;
    uint64_t key = 0;
    for (size_t i = prefix; i < n; ++i) {
        const char d = color.spotName[i];
        if (d < '0' || d > '9') return 0;
        key = key * 10 + static_cast<uint64_t>(d - '0');
    }
    return key;
}

Color HeldPaints::hold(const HeldPaint& paint) {
    auto [at, added] = byContent_.try_emplace(contentOf(paint), 0);
    if (!added) return byKey_.at(at->second).color;
    const uint64_t key = newSerial();
    at->second = key;
    // The numbers of the nearest plain colour, each as that colour's look gives it.
    Color c{};
    c.kind = kHeldPaint;
    const Color& plain = paint.color;
    c.rgb = displayRgb(plain);
    if (plain.kind == kProcessColor || plain.kind == kSpotColor) {
        c.cmyk = plain.cmyk;
    } else {
        const float black = 1.0f - std::max({c.rgb.red, c.rgb.green, c.rgb.blue});
        auto ink = [&](float v) { return black < 1.0f ? (1.0f - v - black) / (1.0f - black) : 0.0f; };
        c.cmyk = {ink(c.rgb.red), ink(c.rgb.green), ink(c.rgb.blue), black};
    }
    c.gray = plain.kind == kGrayColor ? plain.gray
                                      : 1.0f - (0.299f * c.rgb.red + 0.587f * c.rgb.green + 0.114f * c.rgb.blue);
    c.tint = plain.kind == kSpotColor ? plain.tint : 1.0f;
    std::snprintf(c.spotName, sizeof c.spotName, "%s%llu", kKeyPrefix, static_cast<unsigned long long>(key));
    byKey_.emplace(key, Entry{paint, c});
    return c;
}

const HeldPaint* HeldPaints::find(const Color& color) const {
    const auto it = byKey_.find(heldPaintKey(color));
    return it == byKey_.end() ? nullptr : &it->second.paint;
}

Color settledColor(const HeldPaints* paints, const Color& color) {
    if (color.kind != kHeldPaint) return color;
    if (paints) {
        const auto it = paints->byKey_.find(heldPaintKey(color));
        if (it != paints->byKey_.end()) {
            const Color& given = it->second.color;
            if (sameNumbers(given, color)) return given;
            // The module changed numbers: the colour of the first that differs.
            Color plain{};
            if (given.rgb.red != color.rgb.red || given.rgb.green != color.rgb.green ||
                given.rgb.blue != color.rgb.blue) {
                plain.kind = kRGBColor;
                plain.rgb = color.rgb;
            } else if (given.gray != color.gray) {
                plain.kind = kGrayColor;
                plain.gray = color.gray;
            } else {
                plain.kind = kProcessColor;
                plain.cmyk = color.cmyk;
            }
            return plain;
        }
    }
    Color plain{};
    plain.kind = kRGBColor;
    plain.rgb = color.rgb;
    return plain;
}

}  // namespace host::model
