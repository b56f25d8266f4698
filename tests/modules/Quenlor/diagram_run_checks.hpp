// Checks of a plughost diagram run's outputs: the saved document with its
// diagram layer and a picture of it, and a statistic file exported from the
// diagrams' markers.
#pragma once

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace quenlortest {

// The saved document's layer "VRO diagrams" lies above all others and holds
// the legend on top of `groups` groups; rsvg-convert renders the document
// into png.
inline void ExpectDiagramLayerAndPicture(const std::string& svg, const std::string& png, std::size_t groups) {
    std::string error;
    const auto saved = host::readSvgFile(svg, error);
    ASSERT_TRUE(saved) << error;
    const host::Layer* layer = saved->layerByTitle("VRO diagrams");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(saved->layers.front().get(), layer);
    ASSERT_EQ(layer->root->children.size(), groups);
    EXPECT_EQ(layer->root->children.front()->name, "Legende");

    const auto picture = testsupport::runProgram("rsvg-convert", {svg, "-o", png});
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

// The markers of unmoved diagrams against the file they were drawn from:
// the same names in the same order, each location's coordinates back
// within float rounding.
// original: lines "name x y values..."; exported: lines "x y name values...".
inline void ExpectCoordinatesBack(const std::string& original, const std::string& exported, int locations) {
    std::istringstream before(original), after(exported);
    std::string in, out;
    int lines = 0;
    while (std::getline(before, in) && std::getline(after, out)) {
        ++lines;
        std::istringstream a(in), b(out);
        std::string name, otherName;
        double x = 0, y = 0, ex = 0, ey = 0;
        a >> name >> x >> y;
        b >> ex >> ey >> otherName;
        EXPECT_EQ(name, otherName);
        EXPECT_NEAR(ex, x, 0.5) << name;  // a float holds 3,500,000 to 0.25
        EXPECT_NEAR(ey, y, 0.5) << name;
    }
    EXPECT_EQ(lines, locations);
}

}  // namespace quenlortest
