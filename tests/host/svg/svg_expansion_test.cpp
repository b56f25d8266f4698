// Hostile and huge input: what <use> copies may expand to, the nesting and
// attribute counts of what the host writes, and values beyond the float
// range. Each file here is answered with one error naming the limit, or
// read and written so that it reads again.
#include "svg_test_util.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>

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
    EXPECT_EQ(readError(useLevels(art, 100)), "too many dictionary entries in <use> copies (more than 1000000)");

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
        ASSERT_EQ(a->effects().size(), 1u);
        EXPECT_EQ(a->effects()[0].parameters->entries[0].second.real, 2.5f);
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
    EXPECT_EQ(readError(page(body)), "too many path segments in <use> copies (more than 10000000)");
}

// Other markup of a copy counts as if it stood in the file: a 10 MB style
// copied 1,000 times is 10 GB of markup.
TEST(SvgUseExpansion, CopiedMarkupCountsTowardsTheFileSize) {
    const std::string style = "fill:red;" + std::string(10u << 20, ' ');
    const std::string body = "<defs><rect id=\"r\" width=\"1\" height=\"1\" style=\"" + style + "\"/></defs>" +
                             repeat("<use href=\"#r\"/>", 1000);
    EXPECT_EQ(readError(page(body)), "file too large with its <use> copies (more than 134217728 bytes of copied markup)");

    // The attributes of copies count as well, against the copies' own limit.
    SvgReadLimits limits;
    limits.maxCopyAttributes = 500;
    EXPECT_EQ(readError(useLevels("<path d=\"M0 0\" fill=\"red\"/>", 10), limits),
              "too many attributes in <use> copies (more than 500)");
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
    EXPECT_EQ(first(*doc)->style->stroke.dash.length, 0);
    const std::string written = writeSvgString(*doc);
    doc->source.reset();
    EXPECT_EQ(writeSvgString(*doc).find("dasharray"), std::string::npos);
    std::string error;
    auto again = readSvgString(written, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(first(*again)->style->stroke.dash.length, 0);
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

namespace {

Art* addPath(Document& doc, size_t segments, Art* into = nullptr) {
    Art* a = doc.newArt(into ? kPathArt : kPathArt, kPlaceInsideOnTop, into);
    for (size_t i = 0; i < segments; ++i) {
        const FloatPoint p{static_cast<float>(i), static_cast<float>(i % 7)};
        a->segments.push_back(PathSegment{p, p, p, 1});
    }
    return a;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Whatever the host saves, it reads again: a module that grows a document
// past one of the reader's limits (small ones here, given to both the
// writer and the reader) gets the save refused with the limit and the
// count, and the file saved before stays byte for byte; at the limit the
// document is saved and reads again with the same limits.
TEST(SvgWrittenLimits, WhatTheHostSavesItReadsAgain) {
    struct Case {
        const char* what;
        std::function<void(SvgReadLimits&)> limit;
        std::function<void(Document&, size_t)> grow;  // n: past (1) or at (0) the limit
        std::string error;
    };
    auto with = [](auto change) { return std::function<void(SvgReadLimits&)>(change); };
    const Case cases[] = {
        {"objects", with([](SvgReadLimits& l) { l.maxArt = 20; }),
         [](Document& d, size_t past) {
             for (size_t i = d.liveArtCount() - d.layers.size(); i < 20 + past; ++i) addPath(d, 2);
         },
         "too many objects to read again: 21 (at most 20)"},
        {"segments", with([](SvgReadLimits& l) { l.maxSegments = 1000; }),
         [](Document& d, size_t past) { addPath(d, 1000 - 2 + past); },  // the file's path has 2
         "too many path segments to read again: 1,001 (at most 1,000)"},
        {"text", with([](SvgReadLimits& l) { l.maxTextBytes = 100; }),
         [](Document& d, size_t past) { addPath(d, 2)->name = std::string(100 - 6 + past, 'n'); },  // "Ebene1" = 6
         "too much text to read again: 101 bytes (at most 100)"},
        {"entries", with([](SvgReadLimits& l) { l.maxEntries = 10; }),
         [](Document& d, size_t past) {
             Art* a = addPath(d, 2);
             a->dictionary = std::make_shared<Dictionary>();
             for (size_t i = 0; i < 10 + past; ++i) a->dictionary->set("k" + std::to_string(i)).type = kIntegerEntry;
         },
         "too many dictionary entries to read again: 11 (at most 10)"},
        {"elements", with([](SvgReadLimits& l) { l.maxElements = 200; }),
         [](Document& d, size_t past) {
             for (size_t i = 0; i < (past ? 200 : 150); ++i) addPath(d, 2);
         },
         "too many elements to read again: "},
        {"attributes", with([](SvgReadLimits& l) { l.maxAttributes = 200; }),
         [](Document& d, size_t past) {
             for (size_t i = 0; i < (past ? 100 : 20); ++i) addPath(d, 2);
         },
         "too many attributes to read again: "},
        {"file size", with([](SvgReadLimits& l) { l.maxFileBytes = 4000; }),
         [](Document& d, size_t past) { addPath(d, past ? 2000 : 40); }, "file too large to read again: "},
        {"nesting", with([](SvgReadLimits& l) { l.maxDepth = 12; }),
         [](Document& d, size_t past) {
             Art* g = nullptr;
             for (size_t i = 0; i < 9 + past; ++i) g = d.newArt(kGroupArt, kPlaceInsideOnTop, g);
             addPath(d, 2, g);  // <svg>, the layer, 9 groups: the path at 12
         },
         "would not read again: elements nested too deeply (more than 12)"},
    };
    const std::string original = page("<g inkscape:groupmode=\"layer\" inkscape:label=\"Ebene1\">"
                                      "<path d=\"M0 0 L1 1\"/></g>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SvgReadLimits limits;
        c.limit(limits);
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("carto-readable-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "map.svg").string();
        std::string error;
        for (size_t past : {size_t{0}, size_t{1}}) {
            auto doc = readOk(original);
            ASSERT_TRUE(doc);
            ASSERT_TRUE(writeSvgFile(*doc, file, error, limits)) << error;
            const std::string before = fileText(file);
            c.grow(*doc, past);
            const bool saved = writeSvgFile(*doc, file, error, limits);
            if (!past) {
                ASSERT_TRUE(saved) << error;
                auto again = readSvgFile(file, error, limits);
                ASSERT_TRUE(again) << error;
                EXPECT_EQ(again->liveArtCount(), doc->liveArtCount());
                continue;
            }
            EXPECT_FALSE(saved);
            EXPECT_EQ(error.rfind(file + ": " + c.error, 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_EQ(fileText(file), before);
            size_t files = 0;
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
            EXPECT_EQ(files, 1u) << "no temporary file left";
        }
        std::filesystem::remove_all(dir);
    }
}

// The document takes no more art than its limit: beyond it creating and
// copying art fail as memory does, and nothing is made.
TEST(SvgWrittenLimits, TheDocumentMakesNoArtBeyondItsLimit) {
    auto doc = readOk(page("<g inkscape:groupmode=\"layer\"><path d=\"M0 0 L1 1\"/></g>"));
    ASSERT_TRUE(doc);
    doc->maxArt = 5;  // the layer's root group counts
    Art* group = doc->newArt(kGroupArt, kPlaceInsideOnTop, nullptr);
    addPath(*doc, 2, group);
    EXPECT_EQ(doc->liveArtCount(), 4u);
    EXPECT_THROW(doc->duplicateArt(group, kPlaceAbove, group), std::bad_alloc);  // two more: 6
    EXPECT_EQ(doc->liveArtCount(), 4u);
    addPath(*doc, 2);
    EXPECT_THROW(doc->newArt(kPathArt, kPlaceInsideOnTop, nullptr), std::bad_alloc);
    EXPECT_EQ(doc->liveArtCount(), 5u);
}
