// A <switch> draws one child, chosen by the conditions of its children as
// the renderer chooses (the user's language from the environment, which
// the test sets alike for plughost and rsvg-convert). The children it does
// not draw are not art to select or cut; the child it draws, cut into
// pieces by "Intersection by linear Path Objects", still draws whole.
#include "e2e_support.hpp"
#include "render.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

using testsupport::runPlughost;
using testsupport::TempDir;

namespace {

// The locale variables set for a test and put back after it.
class SwitchLocale {
public:
    SwitchLocale(const char* all, const char* lang, const char* language = nullptr) {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved_[index(name)] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(name);
        }
        if (all) setenv("LC_ALL", all, 1);
        if (lang) setenv("LANG", lang, 1);
        if (language) setenv("LANGUAGE", language, 1);
    }
    ~SwitchLocale() {
        for (const char* name : kNames) {
            const auto& v = saved_[index(name)];
            if (v) setenv(name, v->c_str(), 1);
            else unsetenv(name);
        }
    }
    SwitchLocale(const SwitchLocale&) = delete;
    SwitchLocale& operator=(const SwitchLocale&) = delete;

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    static size_t index(const char* name) {
        for (size_t i = 0; i < 4; ++i)
            if (std::string(kNames[i]) == name) return i;
        return 0;
    }
    std::optional<std::string> saved_[4];
};

// Four vertical roads in a switch, each crossing the two streams: one for
// an extension no renderer has, one for German (and English), one for
// French of France, and the fallback.
const char* kSwitchPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="200" viewBox="0 0 300 200">
  <g inkscape:groupmode="layer" inkscape:label="Hydrografie" id="hydro">
    <path id="stream" fill="none" stroke="#2b83ba" stroke-width="1" d="M0,60 L300,60"/>
    <path id="brook" fill="none" stroke="#2b83ba" stroke-width="1" d="M0,140 L300,140"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Verkehr" id="traffic">
    <switch id="sw">
      <path id="ext" requiredExtensions="http://example.org/roads" fill="none" stroke="#f0f" stroke-width="10" d="M40,10 L40,190"/>
      <path id="de" systemLanguage="en-GB, de-DE" requiredFeatures="http://www.w3.org/TR/SVG11/feature#Shape" fill="none" stroke="#c00" stroke-width="10" d="M100,10 L100,190"/>
      <path id="fr" systemLanguage="fr-FR" fill="none" stroke="#0a0" stroke-width="10" d="M160,10 L160,190"/>
      <path id="any" fill="none" stroke="#00c" stroke-width="10" d="M220,10 L220,190"/>
    </switch>
  </g>
</svg>
)";

}  // namespace

TEST(SwitchPieces, TheDrawnChildIsCutAndDrawsWholeTheOthersStayAsRead) {
    struct Case {
        const char* all;
        const char* lang;
        const char* language;
        const char* drawn;
        int x;  // where the drawn road stands
    };
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, "de", 100},
        {nullptr, "de_DE.UTF-8", nullptr, "de", 100},      // LANG alone
        {"fr", nullptr, nullptr, "fr", 160},               // a language meets its regions
        {"fr_CA.UTF-8", nullptr, nullptr, "fr", 160},      // so does a locale's language
        {"it_IT.UTF-8", nullptr, nullptr, "any", 220},     // no language tested
        {"C", "de_DE.UTF-8", nullptr, "any", 220},         // LC_ALL before LANG; C names no language
        {"de_DE.UTF-8", nullptr, "it:fr_BE", "fr", 160},   // LANGUAGE first, a list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " / " + (c.lang ? c.lang : "-") + " / " +
                     (c.language ? c.language : "-"));
        SwitchLocale locale(c.all, c.lang, c.language);
        TempDir dir;
        const std::string input = dir.file("in.svg"), out = dir.file("out.svg"), script = dir.file("cut.json");
        testsupport::writeFile(input, kSwitchPage);
        // The renderer's own choice, the oracle: only the expected road shows.
        const auto before = e2e::render(dir, input, "in.png");
        for (int x : {40, 100, 160, 220})
            EXPECT_EQ(before.at(x, 30).a > 128, x == c.x) << "the renderer draws the road at " << x;

        // Read: the children the switch does not draw are hidden art.
        std::string error;
        const auto doc = host::readSvgFile(input, error);
        ASSERT_TRUE(doc) << error;
        doc->walk([&](host::Art* a) {
            if (a->name == "ext" || a->name == "de" || a->name == "fr" || a->name == "any") {
                EXPECT_EQ((a->attrs & kArtHidden) != 0, a->name != c.drawn) << a->name;
            }
        });

        testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                       R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                                       R"({"check":7,"on":true},{"press":1}]}]})");
        const auto run = runPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", input, "--out",
                                      out, "--select", "all", "--no-preferences", "--dialogs", script});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // (Beside a selected switch, the children it does not draw say that
        // they are not selected.)
        std::string written = testsupport::readFile(out);
        const std::string notSelected = " data-selected=\"false\"";
        for (size_t at; (at = written.find(notSelected)) != std::string::npos;) written.erase(at, notSelected.size());
        // The drawn road in three pieces; the others written as read.
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_string(written.c_str()));
        const std::string colour = c.x == 100 ? "#c00" : c.x == 160 ? "#0a0" : "#00c";
        EXPECT_EQ(saved.select_nodes(("//*[@stroke='" + colour + "']").c_str()).size(), 3u) << written;
        const std::string page = kSwitchPage;
        for (const char* id : {"ext", "de", "fr", "any"}) {
            if (std::string(id) == c.drawn) continue;
            const size_t at = page.find(std::string("<path id=\"") + id + "\"");
            const std::string element = page.substr(at, page.find('\n', at) - at);
            EXPECT_NE(written.find(element), std::string::npos) << id << "\n" << written;
        }
        EXPECT_EQ(e2e::differingPixels(before, e2e::render(dir, out, "out.png"), 8), 0u) << written;
    }
}

// A switch's children that it does not draw are never selected: selecting
// all art selects the drawn road and the streams alone.
TEST(SwitchPieces, ChildrenTheSwitchDoesNotDrawAreNotSelected) {
    SwitchLocale locale("de_DE.UTF-8", nullptr);
    TempDir dir;
    const std::string input = dir.file("in.svg");
    testsupport::writeFile(input, kSwitchPage);
    std::string error;
    const auto doc = host::readSvgFile(input, error);
    ASSERT_TRUE(doc) << error;
    for (auto& layer : doc->layers)
        for (auto& art : layer->root->children) doc->selectEditable(art.get());
    std::set<std::string> selected;
    doc->walk([&](host::Art* a) {
        if (a->type == kPathArt && (a->attrs & kArtSelected)) selected.insert(a->name);
    });
    EXPECT_EQ(selected, (std::set<std::string>{"brook", "de", "stream"}));
}

// Rules that reached the drawn child through the switch and its place among
// the switch's children still give its pieces their look in the group.
TEST(SwitchPieces, PiecesInTheGroupKeepWhatRulesOfTheSwitchGave) {
    SwitchLocale locale("de_DE.UTF-8", nullptr);
    TempDir dir;
    const std::string input = dir.file("in.svg"), out = dir.file("out.svg"), script = dir.file("cut.json");
    testsupport::writeFile(input, R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="300" height="200" viewBox="0 0 300 200">
  <style>switch > path { stroke: #0a0 } #sw > path:last-child { stroke-width: 14 }</style>
  <g inkscape:groupmode="layer" inkscape:label="Hydrografie" id="hydro">
    <path id="stream" fill="none" stroke="#2b83ba" stroke-width="1" d="M0,60 L300,60"/>
    <path id="brook" fill="none" stroke="#2b83ba" stroke-width="1" d="M0,140 L300,140"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Verkehr" id="traffic">
    <switch id="sw">
      <path id="ext" requiredExtensions="http://example.org/roads" fill="none" stroke="#f0f" stroke-width="10" d="M40,10 L40,190"/>
      <path id="any" fill="none" stroke="#00c" stroke-width="10" d="M100,10 L100,190"/>
    </switch>
  </g>
</svg>
)");
    testsupport::writeFile(script, R"({"dialogs":[{"dialog":"Dellmor Plug-in Dialog","actions":[)"
                                   R"({"pick":8,"text":"Hydrografie"},{"pick":9,"text":"hoch"},)"
                                   R"({"check":7,"on":true},{"press":1}]}]})");
    const auto run = runPlughost({"run", "--filter", "Intersection by linear Path Objects", "--in", input, "--out", out,
                                  "--select", "all", "--no-preferences", "--dialogs", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(e2e::differingPixels(e2e::render(dir, input, "in.png"), e2e::render(dir, out, "out.png"), 8), 0u)
        << testsupport::readFile(out);
}
