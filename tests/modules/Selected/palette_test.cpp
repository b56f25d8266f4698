// The palette: in-process through the host's runtime with the module's
// shared object (menu item, empty fields before the first press, a beep per
// press, disabled fields, nothing kept from one press to the next), and end
// to end through `plughost palette`, the numbers read from the transcript.
#include "support.hpp"
#include "selected_test_support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/dialogs/transcript.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using selectedtest::kFixture;
// The fields from top to bottom.
const std::vector<std::string> kFields = {"501", "502", "6", "18", "21", "22", "23", "24", "25", "26", "27", "28"};
// What the fixture's selection shows: paths offen, quadrat, spaet, three
// rings, g1 and g2; the compound path and the group; 25 anchors.
const std::vector<std::string> kFixtureNumbers = {" 10", " 8", " 4", " 4", " 6", " 2",
                                                  " 1",  " 0", " 1", " 0", " 25", " 3"};

class SelectionPalette : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(SELECTED_SO, plugins_.file("Selected.so"));
        host_ = std::make_unique<host::Host>(host::HostOptions{plugins_.path(), ""});
        std::string error;
        auto doc = host::readSvgFile(kFixture, error);
        ASSERT_TRUE(doc) << error;
        host_->setDocument(std::move(doc));
        runtime_ = std::make_unique<host::Runtime>(*host_);
        ASSERT_TRUE(runtime_->startup().empty());
        auto palette = runtime_->findPalette("Inform Selected Dialog", error);
        ASSERT_TRUE(palette) << error;
        palette_ = *palette;
    }
    void TearDown() override {
        runtime_->shutdown();
        const host::Counters& c = host_->counters();
        EXPECT_EQ(c.liveArtSets, 0);
        EXPECT_EQ(c.liveHandles, 0);
        EXPECT_EQ(c.suiteAcquisitions, 0);
        EXPECT_EQ(host_->registry().liveAccessRefs(), 0);
        runtime_.reset();
        host_.reset();
    }

    // Presses "Update Info" times times; the fields as the last press left them.
    std::vector<std::string> Press(int times) {
        std::string actions;
        for (int i = 0; i < times; ++i) actions += std::string(i ? ", " : "") + R"({"press": 3})";
        std::string error;
        EXPECT_TRUE(host_->dialogs().loadScript(R"({"dialogs": [{"dialog": "Aldwyn", "actions": [)" + actions + "]}]}",
                                                error))
            << error;
        EXPECT_EQ(runtime_->drivePalette(palette_).code, kNoErr);
        return Fields();
    }
    std::vector<std::string> Fields() {
        const host::TranscriptEvent* last = nullptr;
        for (const auto& e : host_->transcript().events())
            if (e.kind == host::TranscriptEvent::Kind::Dialog && e.title == "Aldwyn") last = &e;
        std::vector<std::string> texts;
        if (last == nullptr) return texts;
        for (const std::string& id : kFields) texts.push_back(last->field(id) ? *last->field(id) : "<missing>");
        return texts;
    }
    static std::vector<std::string> Disabled(std::vector<std::string> numbers) {
        for (auto& n : numbers) n += " (disabled)";
        return numbers;
    }

    testsupport::TempDir plugins_;
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::Runtime> runtime_;
    host::FloatingDialogInfo palette_;
};

TEST_F(SelectionPalette, EachPressBeepsAndCountsAfresh) {
    // The window item, and the palette as it was made: the fields empty.
    bool item = false;
    for (const auto& m : host_->registry().menuItems()) item = item || m->name == "Inform Selected Dialog";
    EXPECT_TRUE(item);
    EXPECT_EQ(palette_.name, "Aldwyn");
    EXPECT_EQ(palette_.resourceId, 16000);
    EXPECT_EQ(host_->dialogs().beeps(), 0);

    EXPECT_EQ(Press(2), Disabled(kFixtureNumbers));
    EXPECT_EQ(host_->dialogs().beeps(), 2);

    // Nothing selected: " 0" in every field; nothing carried over.
    std::string error;
    ASSERT_TRUE(host::applySelection(*host_->document(), {"none"}, error)) << error;
    EXPECT_EQ(Press(1), Disabled(std::vector<std::string>(12, " 0")));
    EXPECT_EQ(host_->dialogs().beeps(), 3);
    // The palette writes nothing into the document.
    EXPECT_TRUE(host::readMessageLog(*host_->document()->dictionary).empty());
}

TEST(SelectionPaletteCommand, ThePressesBeepAndShowTheNumbersInTheTranscript) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("script.json"),
                           R"({"dialogs": [{"dialog": "Aldwyn", "actions": [{"press": 3}, {"press": 3}]}]})");
    const testsupport::ProcessResult run = testsupport::runPlughost(
        {"palette", "--palette", "Inform Selected Dialog", "--in", kFixture, "--out", dir.file("out.svg"),
         "--dialogs", dir.file("script.json"), "--plugins", testsupport::pluginsDir(), "--no-preferences"},
        {.mergeStderr = true});
    ASSERT_EQ(run.status, 0) << run.out;
    // A beep per press (each press also gets plughost's summary line), then
    // the palette as the presses left it.
    EXPECT_NE(run.out.find("[note] beep\n[note] beep\n[dialog] Aldwyn\n"), std::string::npos) << run.out;
    for (std::size_t k = 0; k < kFields.size(); ++k)
        EXPECT_NE(run.out.find("    " + kFields[k] + ": " + kFixtureNumbers[k] + " (disabled)\n"), std::string::npos)
            << kFields[k] << "\n"
            << run.out;
    EXPECT_EQ(run.out.find("[message log]"), std::string::npos) << run.out;
}

// A symbol instance is one object: one selected instance of a symbol made
// of a closed square counts as one symbol, and its square as no path.
TEST(SelectionPaletteCommand, OneSelectedSymbolInstanceIsOneSymbol) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("symbol.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 300"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <defs><symbol id="quadrat"><path d="M0,0 L10,0 L10,10 L0,10 Z"/></symbol></defs>
  <g inkscape:groupmode="layer" inkscape:label="Karte">
    <use data-name="Zeichen" href="#quadrat" x="40" y="40" data-selected="true"/>
    <path data-name="frei" d="M100,100 L200,100"/>
  </g>
</svg>)");
    testsupport::writeFile(dir.file("script.json"), R"({"dialogs": [{"dialog": "Aldwyn", "actions": [{"press": 3}]}]})");
    const testsupport::ProcessResult run = testsupport::runPlughost(
        {"palette", "--palette", "Inform Selected Dialog", "--in", dir.file("symbol.svg"), "--out",
         dir.file("out.svg"), "--dialogs", dir.file("script.json"), "--plugins", testsupport::pluginsDir(),
         "--no-preferences"},
        {.mergeStderr = true});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> numbers = {" 1", " 0", " 0", " 0", " 0", " 0", " 0", " 1", " 0", " 0", " 0", " 0"};
    for (std::size_t k = 0; k < kFields.size(); ++k)
        EXPECT_NE(run.out.find("    " + kFields[k] + ": " + numbers[k] + " (disabled)\n"), std::string::npos)
            << kFields[k] << "\n"
            << run.out;
}

}  // namespace
