// Helpers for the SVG tests: wrapping snippets into documents, reading back
// what was written, finding art and elements, and comparing two documents
// field by field.
#pragma once

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace svgtest {

using namespace host;

// The classes of a class attribute split at single spaces, as a plain
// matcher in the tests reads them (repeats count once).
inline std::set<std::string> classesOf(const std::string& list) {
    std::set<std::string> have;
    for (size_t p = 0; p < list.size();) {
        size_t q = list.find(' ', p);
        if (q == std::string::npos) q = list.size();
        if (q > p) have.insert(list.substr(p, q - p));
        p = q + 1;
    }
    return have;
}

// A 200 x 100 page: host y = 100 - SVG y.
inline std::string page(const std::string& body, const std::string& rootAttrs = "viewBox=\"0 0 200 100\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
           "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" " +
           rootAttrs + ">" + body + "</svg>";
}

inline std::unique_ptr<Document> readOk(const std::string& svg) {
    std::string error;
    auto doc = readSvgString(svg, error);
    EXPECT_TRUE(doc) << error;
    EXPECT_EQ(error, "");
    return doc;
}

// The document as written and read back.
inline std::unique_ptr<Document> reread(const Document& doc) {
    std::string error;
    auto back = readSvgString(writeSvgString(doc), error);
    EXPECT_TRUE(back) << error;
    return back;
}

// The start tag of the element with the given id in written text, or "".
inline std::string element(const std::string& svg, const std::string& id) {
    size_t at = svg.find(" id=\"" + id + "\"");
    if (at == std::string::npos) return "";
    size_t start = svg.rfind('<', at);
    size_t end = svg.find('>', at);
    return svg.substr(start, end - start + 1);
}

inline std::vector<Art*> allArt(const Document& doc) {
    std::vector<Art*> out;
    doc.walk([&](Art* a) { out.push_back(a); });
    return out;
}

// The first art of the top layer.
inline Art* first(const Document& doc) {
    if (doc.layers.empty() || doc.layers[0]->root->children.empty()) return nullptr;
    return doc.layers[0]->root->children[0].get();
}

inline Art* byName(const Document& doc, const std::string& name) {
    Art* found = nullptr;
    doc.walk([&](Art* a) {
        if (!found && a->name == name) found = a;
    });
    return found;
}

#define EXPECT_POINT_NEAR(p, X, Y, tol)            \
    do {                                           \
        FloatPoint p_ = (p);                       \
        EXPECT_NEAR(p_.x, (X), (tol)) << #p " x"; \
        EXPECT_NEAR(p_.y, (Y), (tol)) << #p " y"; \
    } while (0)

// ---- comparing documents ---------------------------------------------------

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a == 0 && b == 0); }

inline std::string colorText(const Color& c) {
    std::ostringstream s;
    s << "kind " << c.kind << " gray " << c.gray << " cmyk " << c.cmyk.cyan << "," << c.cmyk.magenta << ","
      << c.cmyk.yellow << "," << c.cmyk.black << " rgb " << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue
      << " spot '" << std::string(c.spotName, strnlen(c.spotName, sizeof c.spotName)) << "' tint " << c.tint;
    return s.str();
}

inline bool sameColor(const Color& a, const Color& b) {
    if (a.kind != b.kind) return false;
    auto cmyk = [](const CMYKColor& x, const CMYKColor& y) {
        return sameBits(x.cyan, y.cyan) && sameBits(x.magenta, y.magenta) && sameBits(x.yellow, y.yellow) &&
               sameBits(x.black, y.black);
    };
    switch (a.kind) {
        case kGrayColor: return sameBits(a.gray, b.gray);
        case kProcessColor: return cmyk(a.cmyk, b.cmyk);
        case kRGBColor:
            return sameBits(a.rgb.red, b.rgb.red) && sameBits(a.rgb.green, b.rgb.green) &&
                   sameBits(a.rgb.blue, b.rgb.blue);
        case kSpotColor:
            return cmyk(a.cmyk, b.cmyk) && sameBits(a.tint, b.tint) &&
                   strncmp(a.spotName, b.spotName, sizeof a.spotName) == 0;
        default: return true;
    }
}

inline void expectSameStyle(const PathStyle& a, const PathStyle& b, const std::string& where) {
    EXPECT_EQ(a.fillPaint, b.fillPaint) << where;
    if (a.fillPaint && b.fillPaint) {
        EXPECT_TRUE(sameColor(a.fill.color, b.fill.color))
            << where << " fill: " << colorText(a.fill.color) << " vs " << colorText(b.fill.color);
    }
    EXPECT_EQ(a.fill.overprint, b.fill.overprint) << where;
    EXPECT_EQ(a.evenOdd, b.evenOdd) << where;
    EXPECT_EQ(a.strokePaint, b.strokePaint) << where;
    if (a.strokePaint && b.strokePaint) {
        EXPECT_TRUE(sameColor(a.stroke.color, b.stroke.color))
            << where << " stroke: " << colorText(a.stroke.color) << " vs " << colorText(b.stroke.color);
    }
    EXPECT_EQ(a.stroke.overprint, b.stroke.overprint) << where;
    EXPECT_TRUE(sameBits(a.stroke.width, b.stroke.width)) << where << " width " << a.stroke.width << " vs " << b.stroke.width;
    EXPECT_EQ(a.stroke.dash.length, b.stroke.dash.length) << where;
    for (int i = 0; i < a.stroke.dash.length && i < 6; ++i)
        EXPECT_TRUE(sameBits(a.stroke.dash.array[i], b.stroke.dash.array[i])) << where << " dash " << i;
    EXPECT_TRUE(sameBits(a.stroke.dash.offset, b.stroke.dash.offset)) << where;
    EXPECT_EQ(a.stroke.cap, b.stroke.cap) << where;
    EXPECT_EQ(a.stroke.join, b.stroke.join) << where;
    EXPECT_TRUE(sameBits(a.stroke.miterLimit, b.stroke.miterLimit)) << where;
    EXPECT_EQ(a.clip, b.clip) << where;
    EXPECT_EQ(a.lockClip, b.lockClip) << where;
}

inline void expectSameDictionary(const Dictionary* a, const Dictionary* b, const std::string& where) {
    size_t na = a ? a->entries.size() : 0, nb = b ? b->entries.size() : 0;
    ASSERT_EQ(na, nb) << where << " dictionary size";
    for (size_t i = 0; i < na; ++i) {
        const auto& [ka, ea] = a->entries[i];
        const auto& [kb, eb] = b->entries[i];
        EXPECT_EQ(ka, kb) << where;
        EXPECT_EQ(ea.type, eb.type) << where << " " << ka;
        if (ea.type == kIntegerEntry || ea.type == kBooleanEntry) {
            EXPECT_EQ(ea.integer, eb.integer) << where << " " << ka;
        } else if (ea.type == kRealEntry) {
            EXPECT_TRUE(sameBits(ea.real, eb.real)) << where << " " << ka;
        } else if (ea.type == kStringEntry) {
            EXPECT_EQ(ea.string, eb.string) << where << " " << ka;
        }
    }
}

// Two coordinates of a symbol instance's content: placed again from the
// file's transforms when read, they agree to within float rounding.
inline bool nearlySame(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); }

// inSymbol: a and b are content of a symbol instance, which no module reaches.
inline void expectSameArt(const Art& a, const Art& b, const std::string& path, bool inSymbol = false) {
    std::string where = path + "/" + a.name;
    ASSERT_EQ(a.type, b.type) << where;
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.attrs & (kArtSelected | kArtLocked | kArtHidden), b.attrs & (kArtSelected | kArtLocked | kArtHidden))
        << where;
    EXPECT_EQ(a.segmentSelection(), b.segmentSelection()) << where;
    EXPECT_EQ(a.closed, b.closed) << where;
    EXPECT_TRUE(sameBits(a.opacity, b.opacity)) << where;
    ASSERT_EQ(a.segments.size(), b.segments.size()) << where;
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const PathSegment &s = a.segments[i], &t = b.segments[i];
        auto same1 = inSymbol ? nearlySame : sameBits;
        bool same = same1(s.anchor.x, t.anchor.x) && same1(s.anchor.y, t.anchor.y) && same1(s.in.x, t.in.x) &&
                    same1(s.in.y, t.in.y) && same1(s.out.x, t.out.x) && same1(s.out.y, t.out.y);
        EXPECT_TRUE(same) << where << " segment " << i << ": (" << s.anchor.x << "," << s.anchor.y << ") vs ("
                          << t.anchor.x << "," << t.anchor.y << ")";
        EXPECT_EQ(s.corner, t.corner) << where << " corner " << i;
    }
    if (a.type != kGroupArt) expectSameStyle(a.style, b.style, where);
    expectSameDictionary(a.dictionary.get(), b.dictionary.get(), where);
    ASSERT_EQ(a.effects().size(), b.effects().size()) << where;
    for (size_t i = 0; i < a.effects().size(); ++i) {
        EXPECT_EQ(a.effects()[i].effectName, b.effects()[i].effectName) << where;
        expectSameDictionary(a.effects()[i].parameters.get(), b.effects()[i].parameters.get(), where + " effect");
    }
    ASSERT_EQ(a.text.has_value(), b.text.has_value()) << where;
    if (a.text) {
        EXPECT_TRUE(sameBits(a.text->anchor.x, b.text->anchor.x) && sameBits(a.text->anchor.y, b.text->anchor.y))
            << where;
        EXPECT_EQ(a.text->orientation, b.text->orientation) << where;
        EXPECT_TRUE(sameBits(a.text->fontSize, b.text->fontSize)) << where;
        EXPECT_EQ(a.text->contents, b.text->contents) << where;
        EXPECT_EQ(a.text->inPath, b.text->inPath) << where;
    }
    ASSERT_EQ(a.children.size(), b.children.size()) << where;
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSameArt(*a.children[i], *b.children[i], where, inSymbol || a.hidesContent());
}

inline void expectSameDocument(const Document& a, const Document& b) {
    EXPECT_TRUE(sameBits(a.pageSize.x, b.pageSize.x) && sameBits(a.pageSize.y, b.pageSize.y));
    EXPECT_TRUE(sameBits(a.rulerOrigin.x, b.rulerOrigin.x) && sameBits(a.rulerOrigin.y, b.rulerOrigin.y));
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const Layer &la = *a.layers[i], &lb = *b.layers[i];
        EXPECT_EQ(la.title, lb.title);
        EXPECT_EQ(la.visible, lb.visible) << la.title;
        EXPECT_EQ(la.editable, lb.editable) << la.title;
        EXPECT_EQ(a.currentLayer == &la, b.currentLayer == &lb) << la.title;
        ASSERT_EQ(la.root->children.size(), lb.root->children.size()) << la.title;
        for (size_t k = 0; k < la.root->children.size(); ++k)
            expectSameArt(*la.root->children[k], *lb.root->children[k], la.title);
    }
    expectSameDictionary(a.dictionary.get(), b.dictionary.get(), "document");
    ASSERT_EQ(a.swatches.size(), b.swatches.size());
    for (size_t i = 0; i < a.swatches.size(); ++i) {
        EXPECT_EQ(a.swatches[i].name, b.swatches[i].name);
        EXPECT_TRUE(sameColor(a.swatches[i].color, b.swatches[i].color))
            << colorText(a.swatches[i].color) << " vs " << colorText(b.swatches[i].color);
    }
}

}  // namespace svgtest
