// Paint that the model holds by reference (colours of kind kHeldPaint): a
// gradient or pattern of the file a document was read from, or a colour with
// an opacity of its own. Modules get such paint as a colour whose numbers are
// the nearest plain colour and whose spot name is a key; handed back
// unchanged it is the same paint, so that new art given a style read from art
// shows what that art shows.
#pragma once

#include <sdk/suites.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

namespace host::inline model {

struct HeldPaint {
    // The paint server as SVG names it ("url(#id)", with its fallback), or
    // empty for a plain colour.
    std::string url;
    // The plain colour: the colour itself, or the one nearest to the paint
    // server (a gradient's first stop, a pattern's fallback).
    Color color{};
    float opacity = 1.0f;  // its own fill-opacity or stroke-opacity
};

// The held paints of one document source. Keys are unique in the process, so
// that a key of another document's paint is never taken for one of these.
class HeldPaints {
public:
    // The colour that holds paint: the same paint gives the same colour.
    Color hold(const HeldPaint& paint);
    // The paint a colour of kind kHeldPaint holds; null when it holds none of these.
    const HeldPaint* find(const Color& color) const;
    size_t size() const { return byKey_.size(); }

private:
    struct Entry {
        HeldPaint paint;
        Color color;  // as modules get it
    };
    std::map<std::string, uint64_t> byContent_;
    std::unordered_map<uint64_t, Entry> byKey_;
    friend Color settledColor(const HeldPaints*, const Color&);
};

// Whether a colour is a held paint as the table gave it out. A colour of
// kind kHeldPaint that is not (its key unknown here, its numbers changed by a
// module) becomes the plain colour its numbers give; other colours stay.
Color settledColor(const HeldPaints* paints, const Color& color);

// The colour's look in RGB (process and spot colours converted naively; a
// held paint's nearest colour).
RGBColor displayRgb(const Color& color);

// The key of a colour of kind kHeldPaint ("paint:17"); 0 when it has none.
uint64_t heldPaintKey(const Color& color);

}  // namespace host::model
