// Colour comparison as the operations that compare "the colour's value"
// do it: the kind and the components of that kind, exactly as floats
// (gray, the four process inks, or red, green and blue). A spot colour's
// value holds its reference and tint, which such a comparison does not
// look at: with spotsAlike every spot colour equals every other one. Paint
// the host holds by reference (a gradient, a pattern, a colour with its own
// opacity) equals only the same paint.
#ifndef CARTO_ARTKIT_COLOR_COMPARE_HPP
#define CARTO_ARTKIT_COLOR_COMPARE_HPP

#include <sdk/suites.h>

#include <cstring>

namespace artkit {

inline bool SameColorComponents(const Color& a, const Color& b, bool spotsAlike) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case kGrayColor:
        return a.gray == b.gray;
    case kProcessColor:
        return a.cmyk.cyan == b.cmyk.cyan && a.cmyk.magenta == b.cmyk.magenta && a.cmyk.yellow == b.cmyk.yellow &&
               a.cmyk.black == b.cmyk.black;
    case kRGBColor:
        return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
    case kSpotColor:
        return spotsAlike || (a.tint == b.tint && a.cmyk.cyan == b.cmyk.cyan && a.cmyk.magenta == b.cmyk.magenta &&
                              a.cmyk.yellow == b.cmyk.yellow && a.cmyk.black == b.cmyk.black);
    case kHeldPaint:
        // Paint the host holds by reference: the same paint exactly when the same key.
        return std::strncmp(a.spotName, b.spotName, sizeof a.spotName) == 0;
    case kNoColor:
        return true;
    default:
        return false;  // a kind the host never gives
    }
}

}  // namespace artkit

#endif
