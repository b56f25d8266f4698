// Saving a document again and again writes the same layout: only what
// changed differs between two saves.
#include "svg_test_util.hpp"

#include <regex>

using namespace svgtest;

namespace {

// The text without the dictionary's entries (the message log grows).
std::string withoutEntries(const std::string& svg) {
    static const std::regex entry(R"(\s*<carto:entry [^>]*/>)");
    return std::regex_replace(svg, entry, "");
}

}  // namespace

// Five saves in a row, each after one more log entry in the document's or an
// art's dictionary, give the same bytes apart from the entries: the white
// space around the rewritten metadata stays as it was.
TEST(SvgStableSave, FiveSavesInARowWriteTheSameLayout) {
    const char* const bodies[] = {
        // as the host writes it
        R"(
  <metadata>
    <carto:dictionary>
      <carto:entry key="log" type="string" value="0"/>
    </carto:dictionary>
  </metadata>
  <g inkscape:groupmode="layer" inkscape:label="A" id="l"><path id="p" d="M0 0 L5 5"/></g>
)",
        // another program's metadata beside the host's, indented with tabs, swatches after the dictionary
        "\n\t<metadata>\n\t\t<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n"
        "\t\t<carto:dictionary><carto:entry key=\"log\" type=\"string\" value=\"0\"/></carto:dictionary>\n"
        "\t\t<carto:swatch name=\"Rot\" color=\"#ff0000\"/>\n\t</metadata>\n"
        "\t<g inkscape:groupmode=\"layer\" inkscape:label=\"A\" id=\"l\"><path id=\"p\" d=\"M0 0 L5 5\"/></g>\n",
        // no metadata yet
        R"(<g inkscape:groupmode="layer" inkscape:label="A" id="l"><path id="p" d="M0 0 L5 5"/></g>)",
    };
    for (const char* body : bodies) {
        for (bool onArt : {false, true}) {
            SCOPED_TRACE(std::string(body) + (onArt ? " (art)" : " (document)"));
            std::string text = page(body, "xmlns:carto=\"urn:x-carto-host:svg\" viewBox=\"0 0 200 100\"");
            std::vector<std::string> saves;
            for (int run = 1; run <= 5; ++run) {
                auto doc = readOk(text);
                ASSERT_TRUE(doc);
                Dictionary* d = doc->dictionary.get();
                if (onArt) {
                    Art* p = first(*doc);
                    ASSERT_TRUE(p);
                    if (!p->dictionary) p->dictionary = std::make_shared<Dictionary>();
                    d = p->dictionary.get();
                }
                DictEntry& e = d->set("log " + std::to_string(run));
                e.type = kStringEntry;
                e.string = "run " + std::to_string(run);
                text = writeSvgString(*doc);
                saves.push_back(withoutEntries(text));
            }
            for (size_t i = 2; i < saves.size(); ++i) EXPECT_EQ(saves[i], saves[1]) << "save " << i + 1;
            // The first save of a file the host wrote keeps its layout too.
            if (body == bodies[0] && !onArt) {
                EXPECT_EQ(saves[0], saves[1]);
            }
        }
    }
}
