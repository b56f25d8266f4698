// Hostile and huge input: what <use> copies may expand to, the nesting and
// attribute counts of what the host writes, and values beyond the float
// range. Each file here is answered with one error naming the limit, or
// read and written so that it reads again.
#include "svg_test_util.hpp"

using namespace svgtest;

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Three levels of <use>, each holding `copies` copies of the level below,
// over the symbol `art`: copies^3 copies of art in a small file.
std::string useLevels(const std::string& art, int copies) {
    std::string s = "<defs><symbol id=\"s\">" + art + "</symbol>";
    s += "<g id=\"l1\">" + repeat("<use href=\"#s\"/>", static_cast<size_t>(copies)) + "</g>";
    s += "<g id=\"l2\">" + repeat("<use href=\"#l1\"/>", static_cast<size_t>(copies)) + "</g>";
    s += "<g id=\"l3\">" + repeat("<use href=\"#l2\"/>", static_cast<size_t>(copies)) + "</g>";
    return page(s + "</defs><g inkscape:groupmode=\"layer\"><use href=\"#l3\"/></g>");
}

std::string readError(const std::string& svg, const SvgReadLimits& limits = {}) {
    std::string error;
    auto doc = readSvgString(svg, error, limits);
    EXPECT_FALSE(doc) << "read although it should not";
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return error;
}

// Written, the document reads again, and written once more it is the same.
void expectRoundTrip(const Document& doc, const SvgReadLimits& limits = {}) {
    const std::string written = writeSvgString(doc);
    std::string error;
    auto again = readSvgString(written, error, limits);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(writeSvgString(*again), written);
}

}  // namespace

// Metadata of symbol art (effects, entries) is read once and each copy
// counts its entries: 10,000 effects x 10^6 copies stop at the entry limit.
TEST(SvgUseExpansion, MetadataCopiesCountAgainstTheEntryLimit) {
    const std::string art = "<path d=\"M0 0 L1 1\"><metadata>" + repeat("<carto:effect name=\"e\"/>", 10'000) +
                            "</metadata></path>";
    EXPECT_EQ(readError(useLevels(art, 100)), "too many dictionary entries (more than 1000000)");

    // Within the limit the copies carry what the original carries.
    auto doc = readOk(useLevels("<path d=\"M0 0 L1 1\"><metadata><carto:dictionary><carto:entry key=\"k\" "
                                "type=\"integer\" value=\"7\"/></carto:dictionary><carto:effect name=\"e\">"
                                "<carto:entry key=\"p\" type=\"real\" value=\"2.5\"/></carto:effect>"
                                "</metadata></path>",
                                3));
    ASSERT_TRUE(doc);
    size_t paths = 0;
    doc->walkWithContent([&](Art* a) {
        if (a->type != kPathArt) return;
        ++paths;
        ASSERT_TRUE(a->dictionary);
        ASSERT_EQ(a->dictionary->entries.size(), 1u);
        EXPECT_EQ(a->dictionary->entries[0].second.integer, 7);
        ASSERT_EQ(a->effects.size(), 1u);
        EXPECT_EQ(a->effects[0].parameters->entries[0].second.real, 2.5f);
    });
    EXPECT_EQ(paths, 27u);
    // Each copy has a dictionary of its own.
    Art* one = nullptr;
    doc->walkWithContent([&](Art* a) {
        if (a->type == kPathArt && !one) one = a;
    });
    one->dictionary->entries[0].second.integer = 8;
    size_t sevens = 0;
    doc->walkWithContent([&](Art* a) {
        if (a->type == kPathArt && a->dictionary->entries[0].second.integer == 7) ++sevens;
    });
    EXPECT_EQ(sevens, 26u);
}

// A referenced shape's path data is read once: a 10 MB path used 1,000
// times reads in the time of one (its few segments are copied), and one of
// many segments stops at the segment limit after a few copies.
TEST(SvgUseExpansion, PathDataIsReadOnceAndCopiesCountTheirSegments) {
    const std::string padded = "M0 0 L1 1" + std::string(10u << 20, ' ') + "L2 0";
    std::string body = "<defs><path id=\"p\" d=\"" + padded + "\"/></defs><g inkscape:groupmode=\"layer\">" +
                       repeat("<use href=\"#p\"/>", 1000) + "</g>";
    auto doc = readOk(page(body));
    ASSERT_TRUE(doc);
    size_t paths = 0;
    doc->walk([&](Art* a) { paths += a->type == kPathArt && a->segments.size() == 3; });
    EXPECT_EQ(paths, 1000u);

    const std::string dense = "M0 0" + repeat(" L1 1", 1'000'000);
    body = "<defs><path id=\"p\" d=\"" + dense + "\"/></defs>" + repeat("<use href=\"#p\"/>", 1000);
    EXPECT_EQ(readError(page(body)), "too many path segments (more than 10000000)");
}

// Other markup of a copy counts as if it stood in the file: a 10 MB style
// copied 1,000 times is 10 GB of markup.
TEST(SvgUseExpansion, CopiedMarkupCountsTowardsTheFileSize) {
    const std::string style = "fill:red;" + std::string(10u << 20, ' ');
    const std::string body = "<defs><rect id=\"r\" width=\"1\" height=\"1\" style=\"" + style + "\"/></defs>" +
                             repeat("<use href=\"#r\"/>", 1000);
    EXPECT_EQ(readError(page(body)), "file too large with its <use> copies (more than 134217728 bytes)");

    // The attributes of copies count as well.
    SvgReadLimits limits;
    limits.maxAttributes = 500;
    EXPECT_EQ(readError(useLevels("<path d=\"M0 0\" fill=\"red\"/>", 10), limits),
              "too many attributes (more than 500, <use> copies included)");
}

// The reader's nesting limit applies to the document as the host writes it.
TEST(SvgWrittenLimits, NestingCountsWhatTheWriterAdds) {
    auto nest = [](int groups, const std::string& inner) {
        return repeat("<g>", static_cast<size_t>(groups)) + inner + repeat("</g>", static_cast<size_t>(groups));
    };
    auto layer = [](const std::string& inner) { return "<g inkscape:groupmode=\"layer\">" + inner + "</g>"; };
    const std::string text = "<text xml:space=\"preserve\">eins&#13;zwei</text>";
    const std::string withEntry = "<path d=\"M0 0\"><metadata><carto:dictionary><carto:entry key=\"k\" "
                                  "type=\"integer\" value=\"1\"/></carto:dictionary></metadata></path>";
    struct Case {
        const char* what;
        std::string svg;
        bool reads;
    };
    // <svg> is level 1 and a layer level 2: a path in 253 groups of a layer is at 256.
    const Case cases[] = {
        {"path at 256 in a layer", page(layer(nest(253, "<path d=\"M0 0\"/>"))), true},
        {"loose path at 256: written in a layer", page(nest(254, "<path d=\"M0 0\"/>")), false},
        {"loose path at 255", page(nest(253, "<path d=\"M0 0\"/>")), true},
        {"one line of text at 256", page(layer(nest(253, "<text>eins</text>"))), true},
        {"two lines at 255: tspans at 256", page(layer(nest(252, text))), true},
        {"two lines at 256: tspans at 257", page(layer(nest(253, text))), false},
        {"entry at 256", page(layer(nest(250, withEntry))), true},
        {"copy's entry at 257", page("<defs>" + withEntry.substr(0, 5) + " id=\"p\"" + withEntry.substr(5) +
                                     "</defs>" + layer(nest(250, "<use href=\"#p\"/>"))),
         false},
        {"copy's entry at 256", page("<defs>" + withEntry.substr(0, 5) + " id=\"p\"" + withEntry.substr(5) +
                                     "</defs>" + layer(nest(249, "<use href=\"#p\"/>"))),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto doc = readSvgString(c.svg, error);
        if (!c.reads) {
            EXPECT_FALSE(doc);
            EXPECT_EQ(error, "elements nested too deeply (more than 256)");
            continue;
        }
        ASSERT_TRUE(doc) << error;
        // Written anew as a whole (a new document's form), it reads again.
        doc->source.reset();
        expectRoundTrip(*doc);
    }
}

// Names holding '=' are no attributes when read again, however often a
// <use>'s copies written out repeat them.
TEST(SvgWrittenLimits, EqualSignsInNamesAreNoAttributes) {
    const std::string name = repeat("=", 40);
    auto doc = readOk(page("<defs><path id=\"p\" d=\"M0 0 L1 1\" data-name=\"" + name + "\"/></defs>" +
                           "<g inkscape:groupmode=\"layer\">" + repeat("<use href=\"#p\"/>", 50) + "</g>"));
    ASSERT_TRUE(doc);
    // A change to every copy writes the <use>s as groups of what they hold.
    doc->walk([](Art* a) {
        if (a->type == kPathArt) a->attrs |= kArtSelected;
    });
    const std::string written = writeSvgString(*doc);
    EXPECT_EQ(written.find("=="), std::string::npos);
    std::string error;
    auto again = readSvgString(written, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(byName(*again, name)->type, kPathArt);
    // The '=' in the written text are the attributes' own.
    size_t equals = 0, attributes = 0;
    for (char c : written) equals += c == '=';
    for (size_t at = written.find("=\""); at != std::string::npos; at = written.find("=\"", at + 1)) ++attributes;
    EXPECT_EQ(equals, attributes);
}

// Lengths beyond the float range are refused like coordinates; a dash
// array whose lengths are all 0 as floats is no dash array.
TEST(SvgFloatRange, StyleLengthsBeyondTheFloatRange) {
    struct Case {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {"stroke=\"red\" stroke-width=\"1e39\"", "stroke width out of range"},
        {"stroke=\"red\" stroke-width=\"2e38\" transform=\"scale(2)\"", "stroke width out of range"},
        {"stroke=\"red\" stroke-dasharray=\"1e39 1\"", "dash length out of range"},
        {"stroke=\"red\" stroke-dasharray=\"1 1\" stroke-dashoffset=\"-1e39\"", "dash offset out of range"},
        {"stroke=\"red\" stroke-miterlimit=\"1e39\"", "miter limit out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(readError(page(std::string("<path d=\"M0 0 L1 1\" ") + c.attributes + "/>")), c.error);
    }
    EXPECT_EQ(readError(page("<text font-size=\"1e39\">x</text>")), "font size out of range");

    auto doc = readOk(page("<path d=\"M0 0 L1 1\" stroke=\"red\" stroke-dasharray=\"1e-50 1e-50\" "
                           "stroke-dashoffset=\"3\"/>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(first(*doc)->style.stroke.dash.length, 0);
    const std::string written = writeSvgString(*doc);
    doc->source.reset();
    EXPECT_EQ(writeSvgString(*doc).find("dasharray"), std::string::npos);
    std::string error;
    auto again = readSvgString(written, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(first(*again)->style.stroke.dash.length, 0);
}

// A number that names no art type (far beyond any integer) is ignored.
TEST(SvgFloatRange, ArtTypeBeyondTheIntegerRange) {
    for (const char* type : {"1e300", "-1e300", "nan", "70000"}) {
        SCOPED_TRACE(type);
        auto doc = readOk(page(std::string("<path d=\"M0 0 L1 1\" data-art-type=\"") + type + "\"/>"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(first(*doc)->type, kPathArt);
    }
}
