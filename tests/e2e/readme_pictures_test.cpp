// The README's pictures and example outputs are what their commands make.
//
// Every ```sh block of README.md that writes a picture (a .png) or an
// example result runs as written, with `plughost` the built binary, in a
// scratch copy of the project's examples and docs. Each picture it makes
// whose name is one of docs/*.png must show what the committed picture
// shows (pixel by pixel, within anti-aliasing), and a result file that the
// project ships must equal it byte for byte. A committed picture that no
// block makes fails too, unless it is listed below with why.
#include "png.hpp"
#include "render.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pictures no block of the README can make again, and why.
const std::map<std::string, std::string> kNotRemade = {
    {"yorrin-s-curve-before.png", "made with the build before the change it shows"},
};

// Result files the project ships beside the commands that write them:
// the name a block writes, and the committed file it must equal.
const std::map<std::string, std::string> kShippedResults = {
    {"workflow-result.svg", "examples/workflow-result.svg"},
};

struct Block {
    int line = 0;  // of the opening fence
    std::string name;
    std::string text;
};

std::vector<std::string> committedPictures() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(CARTO_SOURCE_DIR) / "docs"))
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The picture and result names a block mentions, in order.
std::vector<std::string> outputsOf(const std::string& text) {
    std::vector<std::string> found;
    const auto pictures = committedPictures();
    auto mentions = [&](const std::string& name) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const bool startsWord = at == 0 || std::string(" /\t\"'=").find(text[at - 1]) != std::string::npos;
            if (startsWord) return true;
        }
        return false;
    };
    for (const auto& p : pictures)
        if (mentions(p)) found.push_back(p);
    for (const auto& [name, shipped] : kShippedResults)
        if (mentions(name)) found.push_back(name);
    return found;
}

std::vector<Block> pictureBlocks() {
    std::ifstream in(fs::path(CARTO_SOURCE_DIR) / "README.md");
    std::vector<Block> blocks;
    std::string line;
    Block current;
    bool inside = false;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!inside && line.rfind("```sh", 0) == 0) {
            inside = true;
            current = Block{n, "", ""};
        } else if (inside && line.rfind("```", 0) == 0) {
            inside = false;
            const auto outputs = outputsOf(current.text);
            if (outputs.empty()) continue;
            std::string name = outputs.front();
            name = name.substr(0, name.rfind('.'));
            std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
            current.name = name;
            blocks.push_back(current);
        } else if (inside) {
            current.text += line + "\n";
        }
    }
    return blocks;
}

// A copy of what the README's commands read: examples/ and docs/ without
// its pictures, and plughost where the README calls it by its path.
void makeSandbox(const fs::path& root) {
    const fs::path source(CARTO_SOURCE_DIR);
    fs::create_directories(root);
    fs::copy(source / "examples", root / "examples", fs::copy_options::recursive);
    fs::create_directories(root / "docs");
    for (const auto& e : fs::directory_iterator(source / "docs"))
        if (e.path().extension() != ".png") fs::copy(e.path(), root / "docs" / e.path().filename());
    // What the commands are to make is not there before they run.
    for (const auto& [name, shipped] : kShippedResults) fs::remove(root / shipped);
    fs::create_directories(root / "build/tools/plughost");
    fs::create_symlink(PLUGHOST_EXE, root / "build/tools/plughost/plughost");
}

void PrintTo(const Block& block, std::ostream* os) { *os << "README line " << block.line; }

class ReadmePictures : public ::testing::TestWithParam<Block> {};

TEST_P(ReadmePictures, TheCommandsMakeWhatIsCommitted) {
    const Block& block = GetParam();
    testsupport::TempDir dir;
    const fs::path root = fs::path(dir.path()) / "project";
    makeSandbox(root);
    const std::string script = "set -euo pipefail\n"
                               "plughost() { \"" PLUGHOST_EXE "\" \"$@\"; }\n"
                               "cd '" + root.string() + "'\n" + block.text;
    testsupport::writeFile(dir.file("block.sh"), script);
    const auto run = testsupport::runProgram("bash", {dir.file("block.sh")}, {.mergeStderr = true, .timeoutSeconds = 600});
    ASSERT_EQ(run.status, 0) << "README line " << block.line << ":\n" << block.text << run.out;

    const auto expected = outputsOf(block.text);
    std::set<std::string> compared;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || std::find(expected.begin(), expected.end(), name) == expected.end()) continue;
        // A picture copied into a later step's folder is the same picture.
        if (!compared.insert(name).second || kNotRemade.count(name)) continue;
        if (const auto shipped = kShippedResults.find(name); shipped != kShippedResults.end()) {
            EXPECT_TRUE(testsupport::readFile(e.path().string()) ==
                        testsupport::readFile((fs::path(CARTO_SOURCE_DIR) / shipped->second).string()))
                << shipped->second << " is not what README line " << block.line << " writes";
            continue;
        }
        testsupport::Picture made, committed;
        ASSERT_TRUE(testsupport::decodePng(testsupport::readFile(e.path().string()), made)) << name;
        ASSERT_TRUE(testsupport::decodePng(
            testsupport::readFile((fs::path(CARTO_SOURCE_DIR) / "docs" / name).string()), committed))
            << name;
        // Anti-aliasing: an edge pixel may shift by a few levels.
        EXPECT_EQ(e2e::differingPixels(made, committed, 8), 0u)
            << "docs/" << name << " is not what README line " << block.line << " makes";
    }
    for (const auto& name : expected)
        EXPECT_TRUE(compared.count(name) || kNotRemade.count(name))
            << "README line " << block.line << " names " << name << " but made no such file";
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReadmePictures, ::testing::ValuesIn(pictureBlocks()),
                         [](const ::testing::TestParamInfo<Block>& info) { return info.param.name; });

TEST(ReadmePictureList, EveryCommittedPictureIsMadeByAReadmeBlock) {
    std::set<std::string> made;
    for (const auto& block : pictureBlocks())
        for (const auto& name : outputsOf(block.text)) made.insert(name);
    for (const auto& name : committedPictures())
        EXPECT_TRUE(made.count(name) || kNotRemade.count(name)) << "docs/" << name << " has no command in the README";
}

}  // namespace
