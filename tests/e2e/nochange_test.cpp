// A run that changes nothing leaves the file as it was: the saved file is
// the input's bytes (its XML declaration, its encoding's spelling, white
// space wrapped inside tags), and a save over the input writes nothing.
// A selection that marks art is a change.
#include "e2e_support.hpp"

#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

// As a common editor saves: declaration with standalone, lower-case
// encoding, attributes wrapped and indented inside tags, a comment.
const char* const kEditorFile = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<!-- Created with a drawing program -->

<svg
   width="210mm"
   height="297mm"
   viewBox="0 0 210 297"
   version="1.1"
   id="svg8"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns="http://www.w3.org/2000/svg"
   xmlns:svg="http://www.w3.org/2000/svg">
  <sodipodi:namedview
     id="base"
     inkscape:current-layer="layer1" />
  <g
     inkscape:label="Layer 1"
     inkscape:groupmode="layer"
     id="layer1">
    <path
       style="fill:#80c0ff;stroke:#000000;stroke-width:0.26458332"
       d="m 20,20 h 60 v 40 h -60 z"
       id="path10" />
    <text
       xml:space="preserve"
       style="font-size:4.23333px;line-height:1.25"
       x="20"
       y="80"
       id="text12"><tspan
         sodipodi:role="line"
         id="tspan14"
         x="20"
         y="80">See</tspan></text>
  </g>
</svg>
)";

// A plotting library's file: no layers, art loose under the root.
const char* const kPlotFile = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<svg xmlns:xlink="http://www.w3.org/1999/xlink" width="460.8pt" height="345.6pt" viewBox="0 0 460.8 345.6" xmlns="http://www.w3.org/2000/svg" version="1.1">
 <defs>
  <style type="text/css">*{stroke-linejoin: round; stroke-linecap: butt}</style>
 </defs>
 <g id="figure_1">
  <g id="patch_1">
   <path d="M 0 345.6 
L 460.8 345.6 
L 460.8 0 
L 0 0 
z
" style="fill: #ffffff"/>
  </g>
 </g>
</svg>
)";

// A GIS export with nothing to draw at all.
const char* const kEmptyFile = "<?xml version='1.0' encoding='utf-8'?>\r\n<svg xmlns=\"http://www.w3.org/2000/svg\"\r\n"
                               "     width=\"100\" height=\"100\"\r\n     version=\"1.2\"/>\r\n";

struct File {
    const char* what;
    const char* text;
};
const File kFiles[] = {{"an editor's file", kEditorFile},
                       {"a plotting library's file", kPlotFile},
                       {"an empty GIS export", kEmptyFile}};

int64_t modified(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

TEST(NoChange, ARunThatChangesNothingGivesBackTheFileAsItWas) {
    for (const File& f : kFiles) {
        SCOPED_TRACE(f.what);
        testsupport::TempDir dir;
        const std::string input = dir.file("map.svg");
        testsupport::writeFile(input, f.text);
        struct Run {
            const char* what;
            std::vector<std::string> args;
            const char* script;  // a batch script, when args run one
        };
        const std::string rename = std::string(CARTO_EXAMPLES_DIR) + "/rename-table.txt";
        const Run runs[] = {
            {"a placed table", {"place", "--format", "Tab separated Excel ASCII text file", "--file", rename,
                                "--in", input, "--out", dir.file("out.svg")}, nullptr},
            {"a selection of nothing where nothing was selected",
             {"place", "--format", "Tab separated Excel ASCII text file", "--file", rename, "--in", input, "--out",
              dir.file("out.svg"), "--select", "none"}, nullptr},
            {"a batch that opens and saves", {}, R"({"steps": [{"open": "map.svg"}, {"save": "out.svg"}]})"},
            {"a batch that moves all and back",
             {}, R"({"steps": [{"open": "map.svg"}, {"select": "all"}, {"move": {"by": [5, 2]}},
                   {"move": {"by": [-5, -2]}}, {"select": "none"}, {"save": "out.svg"}]})"},
        };
        for (const Run& r : runs) {
            SCOPED_TRACE(r.what);
            std::vector<std::string> args = r.args;
            if (r.script) {
                testsupport::writeFile(dir.file("batch.json"), r.script);
                args = {"batch", dir.file("batch.json")};
            }
            args.insert(args.end(), {"--no-preferences"});
            const auto run = runPlughost(args);
            ASSERT_EQ(run.status, 0) << run.err << run.out;
            EXPECT_EQ(testsupport::readFile(dir.file("out.svg")), f.text);
            std::remove(dir.file("out.svg").c_str());
        }

        // Saved over the input: not written at all.
        const int64_t before = modified(input);
        testsupport::writeFile(dir.file("over.json"), R"({"steps": [{"open": "map.svg"}, {"save": "map.svg"}]})");
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"place", "--format", "Tab separated Excel ASCII text file", "--file", rename,
                                       "--in", input, "--out", input, "--no-preferences"},
              std::vector<std::string>{"batch", dir.file("over.json"), "--no-preferences"}}) {
            const auto run = runPlughost(args);
            ASSERT_EQ(run.status, 0) << run.err << run.out;
            EXPECT_EQ(modified(input), before) << args[0];
            EXPECT_EQ(testsupport::readFile(input), f.text);
        }
    }
}

// Selecting art is a change: the file is written, the art marked selected.
TEST(NoChange, ASelectionThatMarksArtIsAChange) {
    testsupport::TempDir dir;
    const std::string input = dir.file("map.svg");
    testsupport::writeFile(input, kEditorFile);
    const auto run = runPlughost({"place", "--format", "Tab separated Excel ASCII text file", "--file",
                                  std::string(CARTO_EXAMPLES_DIR) + "/rename-table.txt", "--in", input, "--out",
                                  dir.file("out.svg"), "--select", "all", "--no-preferences"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string written = testsupport::readFile(dir.file("out.svg"));
    EXPECT_NE(written, kEditorFile);
    EXPECT_NE(written.find("data-selected=\"true\""), std::string::npos) << written;
    std::string error;
    auto doc = host::readSvgFile(dir.file("out.svg"), error);
    ASSERT_TRUE(doc) << error;
    size_t selected = 0;
    doc->walk([&](host::Art* a) { selected += (a->attrs & kArtSelected) != 0; });
    EXPECT_EQ(selected, 2u);
}
