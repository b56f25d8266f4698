// The check of a plughost diagram run's saved document: its diagram layer
// and a picture of it.
#pragma once

#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace quenlortest
