// Art that visibility hides (hidden or collapse, by attribute, style="" or a
// style sheet, on the art or inherited from a group) is hidden art, as
// display:none makes it, unless something in it sets visibility back to
// visible: then only what stays invisible is hidden.
#include "svg_test_util.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace svgtest;

namespace {

const std::string kPath = " d=\"M0 0 L9 0 L5 8 Z\"";

TEST(SvgHidden, VisibilityHidesArtAsDisplayNoneDoes) {
    struct Case {
        const char* what;
        std::string body;                    // inside a layer
        std::map<std::string, bool> hidden;  // by name
    };
    const Case cases[] = {
        {"the attribute, style and a sheet",
         "<style>.ghost { visibility: hidden }</style>"
         "<path data-name=\"attr\" visibility=\"hidden\"" + kPath + "/>"
         "<path data-name=\"style\" style=\"fill:red;visibility:collapse\"" + kPath + "/>"
         "<path data-name=\"sheet\" class=\"ghost\"" + kPath + "/>"
         "<path data-name=\"shown\" visibility=\"visible\"" + kPath + "/>"
         "<path data-name=\"none\" display=\"none\"" + kPath + "/>",
         {{"attr", true}, {"style", true}, {"sheet", true}, {"shown", false}, {"none", true}}},
        {"keywords in any case and beside comments",
         "<style>.a { visibility: Hidden } .b { visibility: HIDDEN } .c { display: NONE }</style>"
         "<path data-name=\"sheetCase\" class=\"a\"" + kPath + "/>"
         "<path data-name=\"sheetUpper\" class=\"b\"" + kPath + "/>"
         "<path data-name=\"sheetDisplay\" class=\"c\"" + kPath + "/>"
         "<path data-name=\"attrUpper\" visibility=\"HIDDEN\"" + kPath + "/>"
         "<path data-name=\"collapse\" style=\"visibility:COLLAPSE\"" + kPath + "/>"
         "<path data-name=\"comment\" style=\"visibility:/*c*/hidden\"" + kPath + "/>"
         "<path data-name=\"displayUpper\" style=\"display:None\"" + kPath + "/>"
         "<path data-name=\"notAKeyword\" style=\"visibility:hid/**/den\"" + kPath + "/>",
         {{"sheetCase", true}, {"sheetUpper", true}, {"sheetDisplay", true}, {"attrUpper", true},
          {"collapse", true}, {"comment", true}, {"displayUpper", true}, {"notAKeyword", false}}},
        {"a group hides what it holds, an unknown value changes nothing",
         "<g data-name=\"group\" visibility=\"hidden\"><path data-name=\"a\"" + kPath +
             "/><path data-name=\"b\" visibility=\"bogus\"" + kPath + "/><g data-name=\"inner\"><path data-name=\"c\"" +
             kPath + "/></g></g>",
         {{"group", true}, {"a", true}, {"b", true}, {"inner", true}, {"c", true}}},
        {"a member shows again",
         "<g data-name=\"group\" style=\"visibility:hidden\"><path data-name=\"a\"" + kPath +
             "/><g data-name=\"inner\"><path data-name=\"again\" visibility=\"visible\"" + kPath + "/></g></g>",
         {{"group", false}, {"a", true}, {"inner", false}, {"again", false}}},
        {"texts: a line that shows again shows the text",
         "<text data-name=\"gone\" visibility=\"hidden\" x=\"5\" y=\"5\"><tspan>Au</tspan></text>"
         "<text data-name=\"line\" visibility=\"hidden\" x=\"5\" y=\"5\"><tspan visibility=\"visible\">Au</tspan></text>",
         {{"gone", true}, {"line", false}}},
        {"a hidden clone, and a clone of hidden art (its copy is)",
         "<path id=\"src\" data-name=\"src\" visibility=\"hidden\"" + kPath + "/><use href=\"#src\"/>"
         "<path id=\"shape\"" + kPath + "/><use data-name=\"hiddenClone\" href=\"#shape\" visibility=\"hidden\"/>",
         {{"src", true}, {"hiddenClone", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = page("<g inkscape:groupmode=\"layer\" inkscape:label=\"L\" data-selected=\"true\">" +
                                      c.body + "</g>");
        auto doc = readOk(text);
        ASSERT_TRUE(doc);
        for (const auto& [name, hidden] : c.hidden) {
            Art* art = byName(*doc, name);
            ASSERT_TRUE(art) << name;
            EXPECT_EQ((art->attrs & kArtHidden) != 0, hidden) << name;
            // The host never has hidden art selected (the layer's mark
            // selects the rest), and no module may change it.
            if (!hidden) continue;
            EXPECT_FALSE(art->attrs & kArtSelected) << name;
            EXPECT_FALSE(doc->isEditable(art)) << name;
        }
        // Unchanged, it comes back as read.
        const std::string saved = writeSvgString(*doc);
        EXPECT_NE(saved.find(c.body), std::string::npos) << saved;
    }
}

// A layer that visibility hides throughout is a hidden layer (art made in
// it would not show); one with art that shows again is not.
TEST(SvgHidden, ALayerHiddenThroughoutIsHidden) {
    auto doc = readOk(page("<g inkscape:groupmode=\"layer\" inkscape:label=\"Hidden\" visibility=\"hidden\"><path" + kPath +
                           "/></g><g inkscape:groupmode=\"layer\" inkscape:label=\"Empty\" visibility=\"hidden\"/>"
                           "<g inkscape:groupmode=\"layer\" inkscape:label=\"Again\" visibility=\"hidden\"><path" + kPath +
                           " visibility=\"visible\"/></g>"
                           "<g inkscape:groupmode=\"layer\" inkscape:label=\"Upper\" style=\"display:NONE\"><path" +
                           kPath + "/></g>"));
    ASSERT_TRUE(doc);
    std::map<std::string, bool> visible;
    for (const auto& l : doc->layers) visible[l->title] = l->visible;
    EXPECT_EQ(visible, (std::map<std::string, bool>{
                           {"Hidden", false}, {"Empty", false}, {"Again", true}, {"Upper", false}}));
}

}  // namespace
