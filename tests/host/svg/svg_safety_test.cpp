// Files that are not SVG, broken or hostile: one clear error, no document.
#include "svg_test_util.hpp"

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace svgtest;

namespace {

std::string billionLaughs() {
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n <!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        s += " <!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) s += "&lol" + std::to_string(i - 1) + ";";
        s += "\">\n";
    }
    return s + "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&lol9;</text></svg>";
}

std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<g>";
    s += "<path d=\"M0 0\"/>";
    for (int i = 0; i < depth; ++i) s += "</g>";
    return page(s);
}

// Each level holds ten copies of the level below: 10^levels paths in a few hundred bytes.
std::string useBomb(int levels) {
    std::string s = "<defs><path id=\"l0\" d=\"M0 0 L1 1\"/>";
    for (int i = 1; i <= levels; ++i) {
        s += "<g id=\"l" + std::to_string(i) + "\">";
        for (int k = 0; k < 10; ++k) s += "<use href=\"#l" + std::to_string(i - 1) + "\"/>";
        s += "</g>";
    }
    return page(s + "</defs><use href=\"#l" + std::to_string(levels) + "\"/>");
}

void expectRejected(const std::string& input, const std::string& expected, const SvgReadLimits& limits = {}) {
    std::string error;
    auto doc = readSvgString(input, error, limits);
    EXPECT_FALSE(doc);
    EXPECT_NE(error.find(expected), std::string::npos) << "error: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

}  // namespace

TEST(SvgSafety, NotSvgOrBroken) {
    struct Case {
        const char* what;
        std::string input;
        const char* error;
    };
    const std::string good = page("<g><path d=\"M0 0 L1 1\"/></g>");
    const Case cases[] = {
        {"empty", "", "no root element"},
        {"plain text", "Das ist keine Karte.", "no root element"},
        {"other XML", "<html><body/></html>", "not an SVG document (the root element is <html>)"},
        {"an <svg> of another namespace", "<svg xmlns=\"urn:not-svg\"/>",
         "not an SVG document (the root element <svg> is in the namespace urn:not-svg, not http://www.w3.org/2000/svg)"},
        {"a prefix of another namespace", "<s:svg xmlns:s=\"urn:not-svg\" xmlns=\"http://www.w3.org/2000/svg\"/>",
         "the root element <s:svg> is in the namespace urn:not-svg"},
        {"a prefix bound nowhere", "<s:svg/>", "the root element <s:svg> has a prefix that no declaration binds"},
        {"truncated", good.substr(0, good.size() - 10), "not well-formed XML"},
        {"mismatched tags", "<svg><g></svg>", "not well-formed XML"},
        {"bad attribute", "<svg><path d=M0/></svg>", "not well-formed XML"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "no root element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.input, c.error);
    }
}

TEST(SvgSafety, HostileFiles) {
    struct Case {
        const char* what;
        std::string input;
        const char* error;
    };
    const Case cases[] = {
        {"billion laughs", billionLaughs(), "DOCTYPE"},
        {"external entity",
         "<!DOCTYPE svg [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><svg><text>&xxe;</text></svg>", "DOCTYPE"},
        {"parameter entity", "<!DOCTYPE svg [<!ENTITY % p SYSTEM \"http://example.com/x.dtd\"> %p;]><svg/>", "DOCTYPE"},
        {"use of another file", page(R"~(<use xlink:href="andere.svg#a"/>)~"),
         "external reference not accepted: xlink:href=\"andere.svg#a\" on <use>"},
        {"use of a web page", page(R"~(<g><use href="http://example.com/s.svg#a"/></g>)~"), "external reference"},
        {"XInclude", page(R"~(<xi:include xmlns:xi="http://www.w3.org/2001/XInclude" href="#x"/>)~"), "XInclude"},
        {"XInclude namespace", page(R"~(<g xmlns:x="http://www.w3.org/2001/XInclude"/>)~"), "XInclude"},
        {"deep nesting", nested(300), "nested too deeply (more than 256)"},
        {"coordinate overflow", page(R"~(<path d="M0 0 L3e38 0" transform="scale(10)"/>)~"), "coordinate out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.input, c.error);
    }
}

// References outside the file are never opened: they are kept as they
// stand, and the file is read and written back around them.
TEST(SvgSafety, OutsideReferencesAreKeptUnopened) {
    struct Case {
        const char* what;
        std::string input;
        const char* kept;  // as it comes back
    };
    const Case cases[] = {
        {"linked image", page(R"~(<image href="http://example.com/x.png" width="1" height="1"/>)~"),
         R"~(href="http://example.com/x.png")~"},
        {"local file", page(R"~(<image xlink:href="file:///etc/passwd" width="1" height="1"/>)~"),
         R"~(xlink:href="file:///etc/passwd")~"},
        {"hyperlink", page(R"~(<a href="https://example.com"><path d="M0 0"/></a>)~"), R"~(href="https://example.com")~"},
        {"style sheet", "<?xml-stylesheet href=\"http://example.com/s.css\"?>" + page(""),
         "<?xml-stylesheet href=\"http://example.com/s.css\"?>"},
        {"CSS import", page("<style>@import url(http://example.com/s.css);</style>"),
         "@import url(http://example.com/s.css);"},
        {"paint url", page(R"~(<path d="M0 0" fill="url(http://example.com/p.svg#g)"/>)~"),
         R"~(fill="url(http://example.com/p.svg#g)")~"},
        {"style url", page(R"~(<path d="M0 0" style="fill:url( 'file:///p.svg#g')"/>)~"),
         R"~(style="fill:url( 'file:///p.svg#g')")~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = readOk(c.input);
        ASSERT_TRUE(doc);
        EXPECT_NE(writeSvgString(*doc).find(c.kept), std::string::npos) << writeSvgString(*doc);
    }
}

TEST(SvgSafety, LocalReferencesAndNamesAreFine) {
    // Local fragments, embedded pictures and names that merely mention a url.
    auto doc = readOk(page(R"~(
        <defs><linearGradient id="v"><stop stop-color="#fff"/></linearGradient><path id="p" d="M0 0"/></defs>
        <use href="#p"/><use xlink:href=" #p "/><path d="M0 0" fill="url(#v)" style="stroke:url(&quot;#v&quot;)"/>
        <image href="data:image/png;base64,iVBORw0KGgo=" width="1" height="1"/>
        <path d="M0 0" data-name="siehe url(http://example.com)"/>
        <text>&amp;lol9; &#x263A;</text>)~"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(first(*doc)->text->contents, "&lol9; \xE2\x98\xBA");
}

TEST(SvgSafety, LimitsStopAReadEarly) {
    struct Case {
        const char* what;
        std::string input;
        SvgReadLimits limits;
        const char* error;
    };
    auto with = [](auto change) {
        SvgReadLimits l;
        change(l);
        return l;
    };
    std::string longPath = "<path d=\"M0 0";
    for (int i = 0; i < 100; ++i) longPath += " L" + std::to_string(i) + " 1";
    longPath += "\"/>";
    const Case cases[] = {
        {"file size", page(std::string(300, ' ')), with([](auto& l) { l.maxFileBytes = 200; }), "file too large"},
        {"elements", nested(10), with([](auto& l) { l.maxElements = 5; }), "too many elements"},
        {"attributes", page(R"~(<path a="1" b="2" c="3" d="M0 0"/>)~"), with([](auto& l) { l.maxAttributes = 3; }),
         "too many attributes"},
        {"depth", nested(10), with([](auto& l) { l.maxDepth = 5; }), "nested too deeply"},
        {"objects", nested(60), with([](auto& l) { l.maxArt = 50; }), "too many objects (more than 50)"},
        // What <use> copies add counts against the copies' own limits.
        {"objects through use", useBomb(2), with([](auto& l) { l.maxCopyArt = 50; }),
         "too many objects in <use> copies (more than 50)"},
        {"segments", page(longPath), with([](auto& l) { l.maxSegments = 50; }), "too many path segments"},
        {"segments through use", useBomb(2), with([](auto& l) { l.maxCopySegments = 150; }),
         "too many path segments in <use> copies (more than 150)"},
        {"text", page("<text>" + std::string(200, 'x') + "</text>"), with([](auto& l) { l.maxTextBytes = 100; }),
         "too much text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.input, c.error, c.limits);
    }
    // Within the limits the same inputs read.
    std::string error;
    EXPECT_TRUE(readSvgString(page(longPath), error, with([](auto& l) { l.maxSegments = 101; }))) << error;
    EXPECT_TRUE(readSvgString(useBomb(2), error, with([](auto& l) { l.maxCopyArt = 222; }))) << error;
    // A file's own objects and its copies' are counted apart: the one <use>
    // the file holds is its only object of its own.
    EXPECT_TRUE(readSvgString(useBomb(2), error, with([](auto& l) {
        l.maxArt = 1;
        l.maxCopyArt = 222;
    }))) << error;
    EXPECT_TRUE(readSvgString(nested(60), error, with([](auto& l) { l.maxArt = 61; }))) << error;
}

TEST(SvgSafety, FileErrorsNameTheFile) {
    namespace fs = std::filesystem;
    std::string error;
    EXPECT_FALSE(readSvgFile("/nonexistent/karte.svg", error));
    EXPECT_EQ(error, "/nonexistent/karte.svg: No such file or directory");
    EXPECT_FALSE(readSvgFile("/tmp", error));
    EXPECT_EQ(error, "/tmp: a directory, not a file");
    fs::path file = fs::temp_directory_path() / "svg_safety_truncated.svg";
    std::ofstream(file) << "<svg><g>";
    EXPECT_FALSE(readSvgFile(file.string(), error));
    EXPECT_EQ(error.rfind(file.string() + ": not well-formed XML", 0), 0u) << error;
    fs::remove(file);
}

// A DOCTYPE that names a DTD without an internal subset declares nothing:
// the file is read (the identifiers are never fetched); one with an
// internal subset is refused, whatever it holds.
TEST(SvgSafety, ADoctypeWithoutInternalSubsetIsRead) {
    // The head of a plotting library's figure.
    const std::string plotted =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
        "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"460.8pt\" height=\"345.6pt\" "
        "viewBox=\"0 0 460.8 345.6\" xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">\n"
        " <defs>\n  <style type=\"text/css\">*{stroke-linejoin: round; stroke-linecap: butt}</style>\n </defs>\n"
        " <g id=\"figure_1\">\n  <g id=\"patch_1\">\n   <path d=\"M 0 345.6 L 460.8 345.6 L 460.8 0 L 0 0 z\" "
        "style=\"fill: #ffffff\"/>\n  </g>\n </g>\n</svg>\n";
    const std::string accepted[] = {
        plotted,
        "<!DOCTYPE svg SYSTEM \"http://example.com/[odd].dtd\">" + page("<path id=\"p\" d=\"M0 0 L1 1\"/>"),
        "<!DOCTYPE svg>" + page("<path id=\"p\" d=\"M0 0 L1 1\"/>"),
    };
    for (const std::string& text : accepted) {
        std::string error;
        auto doc = readSvgString(text, error);
        ASSERT_TRUE(doc) << error;
        size_t paths = 0;
        doc->walk([&](host::Art* a) { paths += a->type == kPathArt; });
        EXPECT_EQ(paths, 1u);
        // Saved and read again.
        auto again = readSvgString(writeSvgString(*doc), error);
        EXPECT_TRUE(again) << error;
    }
    const std::string refused[] = {
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\" []>" + page(""),
        "<!DOCTYPE svg [<!ENTITY a \"b\">]>" + page(""),
        "<!DOCTYPE svg SYSTEM 'x.dtd' [<!ATTLIST svg a CDATA \"x\">]>" + page(""),
    };
    for (const std::string& text : refused) expectRejected(text, "DOCTYPE declarations with an internal subset");
}

// The parser's own allocation failing is reported as running out of memory,
// as the reader's allocations are, not as a syntax error.
TEST(SvgSafety, TheParserRunningOutOfMemoryIsSaidSo) {
    std::string body;
    for (int i = 0; i < 20000; ++i) body += "<path d=\"M0 0 L1 1\"/>";
    const std::string text = page(body);
    static size_t budget = 0;
    const auto allocate = pugi::get_memory_allocation_function();
    const auto deallocate = pugi::get_memory_deallocation_function();
    pugi::set_memory_management_functions(
        [](size_t size) -> void* {
            if (size > budget) return nullptr;
            budget -= size;
            return std::malloc(size);
        },
        [](void* p) { std::free(p); });
    budget = size_t{1} << 18;
    std::string error;
    auto doc = readSvgString(text, error);
    pugi::set_memory_management_functions(allocate, deallocate);
    EXPECT_FALSE(doc);
    EXPECT_EQ(error, "out of memory while reading the document");
}
