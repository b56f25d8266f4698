// The diagram runs through plughost: the statistic file format, the
// arguments that load the module, and the check of a run's saved document:
// its diagram layer and a picture of it.
#pragma once

#include "dialog_test_support.hpp"
#include "quenlor_test_support.hpp"
#include "support.hpp"

#include <host/model/document.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quenlortest {

// A plughost command with the module's folder and without preferences.
inline std::vector<std::string> WithPlugins(std::vector<std::string> args) {
    args.insert(args.end(),
                {"--plugins", std::filesystem::path(QUENLOR_SO).parent_path().string(), "--no-preferences"});
    return args;
}

// The diagram filter through `plughost run` on the diagram page: data placed
// from dir's F.vro, the dialogs answered by script, the result saved as
// dir's out.svg.
inline testsupport::ProcessResult RunOnDiagramPage(const testsupport::TempDir& dir, const std::string& data,
                                                   const std::string& script) {
    testsupport::writeFile(dir.file("F.vro"), data);
    testsupport::writeFile(dir.file("script.json"), script);
    return testsupport::runPlughost(
        WithPlugins({"run", "--filter", "Quenlor:Diagrams", "--in", kDiagramPage, "--out", dir.file("out.svg"),
                     "--place", kFormat + "=" + dir.file("F.vro"), "--dialogs", dir.file("script.json")}));
}

// The saved document's layer "VRO diagrams" lies above all others and holds
// `groups` groups, the legend on top (kinds without a legend: legend false);
// rsvg-convert renders the document into png.
inline void ExpectDiagramLayerAndPicture(const std::string& svg, const std::string& png, std::size_t groups,
                                         bool legend = true) {
    std::string error;
    const auto saved = host::readSvgFile(svg, error);
    ASSERT_TRUE(saved) << error;
    const host::Layer* layer = saved->layerByTitle("VRO diagrams");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(saved->layers.front().get(), layer);
    ASSERT_EQ(layer->root->children.size(), groups);
    EXPECT_EQ(layer->root->children.front()->name == "Legende", legend);

    const auto picture = testsupport::runProgram("rsvg-convert", {svg, "-o", png});
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace quenlortest
