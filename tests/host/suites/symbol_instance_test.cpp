// Symbol instances through the suites, as a module sees them: one object,
// found only by a request for its own type, without members to reach,
// with the bounds of its content, transformed whole.
#include "suite_fixture.hpp"

#include <host/svg/svg.hpp>

using namespace host;
using suites_test::SuiteTest;
using Names = std::vector<std::string>;

namespace {

// A 200 x 100 page (host y = 100 - SVG y). "Linde" places a 10 x 10 symbol
// at (20, 30); "Kirche" is an inline instance; "Kopie" a clone of a path.
const char* kMap = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <defs>
    <symbol id="baum" viewBox="0 0 10 10"><path data-name="Krone" d="M0 0 L10 0 L10 10 L0 10 Z"/></symbol>
    <path id="kreuz" data-name="Kreuz" d="M0 0 L2 0"/>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <use data-name="Linde" href="#baum" x="20" y="30" width="10" height="10" data-selected="true"/>
    <g data-name="Kirche" data-art-type="13" data-selected="true"><path data-name="Turm" d="M50 50 L50 60"/></g>
    <use data-name="Kopie" href="#kreuz" x="100" y="10" data-selected="true"/>
    <path data-name="Weg" d="M0 90 L40 90" data-selected="true"/>
  </g>
</svg>)~";

class SymbolInstances : public SuiteTest {
protected:
    void SetUp() override {
        std::string error;
        auto read = readSvgString(kMap, error);
        ASSERT_TRUE(read) << error;
        h.setDocument(std::move(read));
    }

    ArtHandle named(const std::string& name) {
        Art* found = nullptr;
        doc().walk([&](Art* a) {
            if (a->name == name && !found) found = a;
        });
        EXPECT_NE(found, nullptr) << name;
        return toHandle(found);
    }

    Names match(std::vector<ArtMatchSpec> specs) {
        MemHandle matches = nullptr;
        int32_t count = -1;
        EXPECT_EQ(matching->GetMatchingArt(specs.data(), static_cast<int16_t>(specs.size()), &matches, &count), kNoErr);
        return namesIn(matches, count);
    }
};

using suites_test::any;
using suites_test::selected;

}  // namespace

TEST_F(SymbolInstances, RequestsFindAnInstanceOnlyByItsOwnType) {
    const struct {
        std::vector<ArtMatchSpec> specs;
        Names expected;
    } cases[] = {
        {{selected(kPathArt)}, {"Weg", "Kreuz"}},  // a clone of a path stays a copy of it
        {{any(kPathArt)}, {"Weg", "Kreuz"}},
        {{selected(kSymbolArt)}, {"Kirche", "Linde"}},
        {{any(kGroupArt)}, {"Kopie"}},
        {{selected(kPathArt), selected(kGroupArt), selected(kCompoundPathArt), selected(kSymbolArt)},
         {"Weg", "Kopie", "Kreuz", "Kirche", "Linde"}},
    };
    for (const auto& c : cases) EXPECT_EQ(match(c.specs), c.expected);

    MemHandle matches = nullptr;
    int32_t count = -1;
    ASSERT_EQ(matching->GetSelectedArt(&matches, &count), kNoErr);
    EXPECT_EQ(namesIn(matches, count), (Names{"Weg", "Kopie", "Kreuz", "Kirche", "Linde"}));

    ArtSetHandle set = nullptr;
    ASSERT_EQ(artSet->NewArtSet(&set), kNoErr);
    ASSERT_EQ(artSet->LayerArtSet(toHandle(doc().layers[0].get()), set), kNoErr);
    EXPECT_EQ(namesIn(set), (Names{"Weg", "Kopie", "Kreuz", "Kirche", "Linde"}));
    EXPECT_EQ(artSet->DisposeArtSet(&set), kNoErr);
    expectCountersClear();
}

TEST_F(SymbolInstances, AnInstanceHasNoMembersToReachButTheBoundsOfItsContent) {
    for (const char* name : {"Linde", "Kirche"}) {
        ArtHandle child = named("Weg");
        EXPECT_EQ(art->GetArtFirstChild(named(name), &child), kNoErr);
        EXPECT_EQ(child, nullptr) << name;
        int16_t type = 0;
        EXPECT_EQ(art->GetArtType(named(name), &type), kNoErr);
        EXPECT_EQ(type, kSymbolArt);
        // Not a path: the path suite refuses it.
        int16_t segments = -1;
        EXPECT_EQ(path->GetPathSegmentCount(named(name), &segments), kWrongType);
    }
    ArtHandle copy = nullptr;
    EXPECT_EQ(art->GetArtFirstChild(named("Kopie"), &copy), kNoErr);
    EXPECT_EQ(nameOf(copy), "Kreuz");

    FloatRect r{};
    ASSERT_EQ(art->GetArtBounds(named("Linde"), &r), kNoErr);
    EXPECT_EQ(std::vector<float>({r.left, r.bottom, r.right, r.top}), std::vector<float>({20, 60, 30, 70}));

    // Transformed whole: its bounds move, and so does its content.
    const FloatMatrix shift{1, 0, 0, 1, 5, -3};
    ASSERT_EQ(art->TransformArt(named("Linde"), &shift), kNoErr);
    ASSERT_EQ(art->GetArtBounds(named("Linde"), &r), kNoErr);
    EXPECT_EQ(std::vector<float>({r.left, r.bottom, r.right, r.top}), std::vector<float>({25, 57, 35, 67}));
    ASSERT_EQ(art->GetArtBounds(named("Kirche"), &r), kNoErr);
    EXPECT_EQ(std::vector<float>({r.left, r.bottom, r.right, r.top}), std::vector<float>({50, 40, 50, 50}));
}

// New art cannot go inside an instance: its content is the symbol's.
TEST_F(SymbolInstances, NothingIsPlacedInsideAnInstance) {
    ArtHandle made = nullptr;
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceInsideOnTop, named("Linde"), &made), kBadParameter);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(art->ReorderArt(named("Weg"), kPlaceInsideOnBottom, named("Kirche")), kBadParameter);
}
