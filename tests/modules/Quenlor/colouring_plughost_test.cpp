// Area colouring end to end through plughost: the example map's
// municipalities by name and by position with the exact entry and the class
// colours in the saved picture; a run without a selected area.
#include "dialog_test_support.hpp"

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace quenlortest;
using testsupport::TempDir;

const std::string kFormat = "Tab separated Excel text file";
const std::string kMap = EXAMPLES_DIR "/map.svg";
const std::string kClasses = EXAMPLES_DIR "/area-classes.vro";
const std::string kScript = EXAMPLES_DIR "/area-colouring.json";

std::vector<std::string> WithPlugins(std::vector<std::string> args) {
    args.insert(args.end(), {"--plugins", fs::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    return args;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const host::Art* Named(const host::Art& art, const std::string& name) {
    if (art.name == name && art.type != kTextFrameArt) return &art;
    for (const auto& c : art.children)
        if (const host::Art* found = Named(*c, name)) return found;
    return nullptr;
}

// The example's classes from the yellow swatch on: Tannfeld 1 (yellow),
// Seewalde 5 (dark green); matched by name or by the locations' positions.
TEST(ColouringPlughost, TheExampleMapByNameAndByPosition) {
    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case c : {Case{"\"Namen\"", "\"Namen\""}, Case{"\"Namen\"", "\"Koordinaten\""}}) {
        SCOPED_TRACE(c.to);
        TempDir dir;
        std::string script = testsupport::readFile(kScript);
        script.replace(script.find(c.from), std::string(c.from).size(), c.to);
        testsupport::writeFile(dir.file("script.json"), script);
        const auto run = testsupport::runPlughost(
            WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kMap, "--out", dir.file("out.svg"), "--select",
                         "layer:Gemeinden", "--place", kFormat + "=" + kClasses, "--dialogs", dir.file("script.json")}));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Contains(run.out, "[message log] VRO: Einfaerben\n    Anzahl Flaechen: 6\n"
                                      "    Anzahl vorkommender Klassen: 5\n"))
            << run.out;
        EXPECT_FALSE(Contains(run.out, "16056")) << run.out;

        std::string error;
        const auto saved = host::readSvgFile(dir.file("out.svg"), error);
        ASSERT_TRUE(saved) << error;
        const host::Layer* municipalities = saved->layerByTitle("Gemeinden");
        ASSERT_NE(municipalities, nullptr);
        const host::Art* tannfeld = Named(*municipalities->root, "Tannfeld");
        const host::Art* seewalde = Named(*municipalities->root, "Seewalde");
        ASSERT_NE(tannfeld, nullptr);
        ASSERT_NE(seewalde, nullptr);
        const auto paint = [](const host::Art& art) {
            const host::Art& path = art.children.empty() ? art : *art.children.front();
            return path.style.fill.color.cmyk;
        };
        EXPECT_FLOAT_EQ(paint(*tannfeld).yellow, 0.9f);
        EXPECT_FLOAT_EQ(paint(*tannfeld).cyan, 0.05f);
        EXPECT_FLOAT_EQ(paint(*seewalde).cyan, 0.9f);
        EXPECT_FLOAT_EQ(paint(*seewalde).black, 0.3f);

        const auto picture = testsupport::runProgram("rsvg-convert", {dir.file("out.svg"), "-o", dir.file("out.png")});
        EXPECT_EQ(picture.status, 0) << picture.err;
    }
}

// Nothing selected: dialog 16060, and every location listed as unassigned
// (the first six of seven).
TEST(ColouringPlughost, NoSelectedAreaShowsItsDialogAndListsTheLocations) {
    TempDir dir;
    testsupport::writeFile(dir.file("F.vro"), kClassValues + "Erlenhof\t3502500\t5404000\t2\n");
    testsupport::writeFile(dir.file("script.json"),
                           Script(MainDialog("Einfärben von Flächen") + ", " +
                                  Entry("Flaechen Dialog", R"({"pick": 60, "text": "Koordinaten"}, {"press": 141})")));
    const auto run = testsupport::runPlughost(
        WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kDiagramPage, "--out", dir.file("out.svg"),
                     "--select", "none", "--place", kFormat + "=" + dir.file("F.vro"), "--dialogs",
                     dir.file("script.json")}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "[dialog] dialog 16060 \"Plug-in Error\" -> 1\n")) << run.out;
    EXPECT_FALSE(Contains(run.out, "dialog 16056")) << run.out;
    EXPECT_TRUE(Contains(run.out,
                         "[message log] VRO:Fehler b. Einfaerben\n    Anzahl Flaechen: 0\n"
                         "    Anzahl vorkommender Klassen: 0\n    7 Datenzeilen ohne Zuweisung!\n"
                         "    Hohenau\n    Kirchbach\n    Erlenhof\n    Tannfeld\n    Birkhain\n    Seewalde\n"))
        << run.out;
}

}  // namespace
