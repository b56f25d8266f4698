// Selection marks in a file: the host never holds locked or hidden art in
// its selection, nor art inside a locked or hidden group or layer, so the
// reader drops such marks; the command line's selection skips that art too.
#include "svg_test_util.hpp"

#include <host/runtime/runtime.hpp>

#include <set>

using namespace svgtest;

namespace {

const std::string kMarks = page(R"~(
  <g inkscape:groupmode="layer" inkscape:label="Offen">
    <path data-name="frei" data-selected="true" d="M0 0 L1 1"/>
    <path data-name="gesperrt" sodipodi:insensitive="true" data-selected="true" d="M0 0 L1 1"/>
    <path data-name="versteckt" display="none" data-selected="true" d="M0 0 L1 1"/>
    <path data-name="per Stil versteckt" style="display:none" data-selected="true" d="M0 0 L1 1"/>
    <path data-name="Anker gesperrt" sodipodi:insensitive="true" data-selected-anchors="1 0 1" d="M0 0 L1 1 L2 0"/>
    <path data-name="Ringe" sodipodi:insensitive="true" data-selected-members="1" d="M0 0 L9 0 L9 9 Z M3 3 L4 3 L4 4 Z"/>
    <g data-name="Sperrgruppe" sodipodi:insensitive="true">
      <g data-name="innen"><path data-name="tief in Sperrgruppe" data-selected="true" d="M0 0 L1 1"/></g>
    </g>
    <g data-name="Versteckgruppe" display="none" data-selected="true"><path data-name="in Versteckgruppe" d="M0 0 L1 1"/></g>
    <g data-name="Auswahlgruppe" data-selected="true">
      <path data-name="offen in Gruppe" d="M0 0 L1 1"/>
      <path data-name="gesperrt in Gruppe" sodipodi:insensitive="true" d="M0 0 L1 1"/>
    </g>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Gesperrt" sodipodi:insensitive="true">
    <path data-name="auf gesperrter Ebene" data-selected="true" d="M0 0 L1 1"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Versteckt" style="display:none">
    <g data-name="auf versteckter Ebene" data-selected="true"><path data-name="darin" d="M0 0 L1 1"/></g>
  </g>)~");

// The names of the selected art (partly selected paths included) and the
// number of art holding per-anchor selection states.
std::set<std::string> selectedNames(const Document& doc, size_t* partly = nullptr) {
    std::set<std::string> names;
    if (partly) *partly = 0;
    doc.walkWithContent([&](Art* a) {
        if (a->attrs & kArtSelected) names.insert(a->name.empty() ? "(member of " + a->parent->name + ")" : a->name);
        if (partly && a->partlySelected()) ++*partly;
    });
    return names;
}

const std::set<std::string> kSelectable = {"frei", "Auswahlgruppe", "offen in Gruppe"};

}  // namespace

TEST(SvgSelection, MarksOnLockedOrHiddenArtAreDropped) {
    auto doc = readOk(kMarks);
    ASSERT_TRUE(doc);
    size_t partly = 0;
    EXPECT_EQ(selectedNames(*doc, &partly), kSelectable);
    EXPECT_EQ(partly, 0u);
    // Locks and visibility themselves stay as read.
    EXPECT_TRUE(byName(*doc, "gesperrt")->attrs & kArtLocked);
    EXPECT_TRUE(byName(*doc, "versteckt")->attrs & kArtHidden);
    EXPECT_FALSE(doc->layerByTitle("Versteckt")->visible);

    // Saved and read again, the selection is the same.
    auto again = readOk(writeSvgString(*doc));
    ASSERT_TRUE(again);
    EXPECT_EQ(selectedNames(*again), kSelectable);
}

TEST(SvgSelection, TheCommandLineSelectsOnlyEditableArt) {
    auto doc = readOk(kMarks);
    ASSERT_TRUE(doc);
    const struct {
        std::vector<std::string> specs;
        std::set<std::string> selected;
    } cases[] = {
        {{"name:Auswahlgruppe"}, {"Auswahlgruppe", "offen in Gruppe"}},
        {{"name:gesperrt"}, {}},
        {{"name:Versteckgruppe"}, {}},
        {{"layer:Gesperrt"}, {}},
        {{"layer:Versteckt"}, {}},
        {{"all"}, {"frei", "Auswahlgruppe", "offen in Gruppe"}},
    };
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(applySelection(*doc, c.specs, error)) << error;
        EXPECT_EQ(selectedNames(*doc), c.selected) << c.specs[0];
    }
}
