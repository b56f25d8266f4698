// The plug-ins folder's index of registered names: with an index that
// describes the folder, a command starts only the modules that registered
// the name it gives; without one, or with one that no longer fits the
// folder, every module starts as before.
#include "e2e_support.hpp"

#include <host/loading/module_index.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pimbrel, the test plug-in and Wendrik in a folder of their own, indexed by the build's writer.
class ModuleIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Pimbrel.so", "Wendrik.so"})
            fs::copy_file(fs::path(testsupport::pluginsDir()) / name, plugins.file(name));
        fs::copy_file(TEST_PLUGIN_SO, plugins.file("TestPlugin.so"));
        writeIndex();
    }

    void writeIndex() {
        const auto r = testsupport::runProgram(PLUGHOST_INDEX_EXE, {plugins.path()});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Runs plughost on the folder; whether the test plug-in was started (its
    // shutdown notifier leaves a preference behind).
    bool startsTestPlugin(std::vector<std::string> args) {
        const std::string preferences = work.file("preferences.json");
        fs::remove(preferences);
        args.insert(args.end(), {"--plugins", plugins.path(), "--preferences", preferences});
        last = testsupport::runPlughost(args);
        return testsupport::fileExists(preferences) &&
               testsupport::readFile(preferences).find("ShutdownNotified") != std::string::npos;
    }

    testsupport::TempDir plugins, work;
    testsupport::ProcessResult last;
};

const std::vector<std::string> kPimbrelFilter = {"describe", "--filter", "Keep Selected by Name"};

TEST_F(ModuleIndexTest, ACommandStartsOnlyTheModulesThatRegisteredItsName) {
    const auto index = host::readCurrentModuleIndex(plugins.path());
    ASSERT_TRUE(index);
    EXPECT_EQ(index->holding(host::kIndexedFilter, "Move Selection", true), std::set<std::string>{"TestPlugin.so"});
    EXPECT_EQ(index->holding(host::kIndexedPalette, "TestPlugin Palette", false),
              std::set<std::string>{"TestPlugin.so"});

    EXPECT_FALSE(startsTestPlugin(kPimbrelFilter));
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_NE(last.out.find("Keep Selected by Name"), std::string::npos) << last.out;
    EXPECT_FALSE(startsTestPlugin({"describe", "--filter", "Pimbrel:Keep Selected by Name"}));
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(startsTestPlugin({"describe", "--filter", "Move Selection"}));
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(startsTestPlugin({"describe", "--filter", "TestPlugin.so:Move Selection"}));
    EXPECT_EQ(last.status, 0) << last.err;

    // Commands that name no module, and names that no module registered, start every module.
    EXPECT_TRUE(startsTestPlugin({"list"}));
    EXPECT_TRUE(startsTestPlugin({"describe", "--filter", "Nothing Like It"}));
    EXPECT_EQ(last.status, 64);
    EXPECT_NE(last.err.find("no filter \"Nothing Like It\""), std::string::npos) << last.err;
}

// An index that no longer describes the folder is not used, whatever changed.
TEST_F(ModuleIndexTest, AnIndexThatDoesNotFitTheFolderStartsEveryModule) {
    const struct {
        const char* change;
        std::function<void(const testsupport::TempDir&)> apply;
    } cases[] = {
        {"a module rebuilt (a new time)",
         [](const testsupport::TempDir& d) {
             fs::last_write_time(d.file("Pimbrel.so"), fs::last_write_time(d.file("Pimbrel.so")) + std::chrono::seconds(2));
         }},
        {"a module added", [](const testsupport::TempDir& d) { fs::copy_file(d.file("Wendrik.so"), d.file("Copy.so")); }},
        {"a file that is no module added", [](const testsupport::TempDir& d) { testsupport::writeFile(d.file("notes.txt"), "x"); }},
        {"a module removed", [](const testsupport::TempDir& d) { fs::remove(d.file("Wendrik.so")); }},
        {"a damaged index", [](const testsupport::TempDir& d) { testsupport::writeFile(d.file(host::kModuleIndexFile), "{\"format\": 1, \"files\": ["); }},
        {"no index", [](const testsupport::TempDir& d) { fs::remove(d.file(host::kModuleIndexFile)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        writeIndex();
        ASSERT_FALSE(startsTestPlugin(kPimbrelFilter));
        c.apply(plugins);
        EXPECT_TRUE(startsTestPlugin(kPimbrelFilter));
        EXPECT_EQ(last.status, 0) << last.err;
        for (const char* extra : {"Copy.so", "notes.txt"}) fs::remove(plugins.file(extra));
        if (!fs::exists(plugins.file("Wendrik.so")))
            fs::copy_file(fs::path(testsupport::pluginsDir()) / "Wendrik.so", plugins.file("Wendrik.so"));
    }
}

// A module whose start-up failed when the index was made is started again
// (and its failure reported), with all the others.
TEST_F(ModuleIndexTest, AModuleThatDidNotStartForTheIndexMakesEveryModuleStart) {
    auto index = host::readCurrentModuleIndex(plugins.path());
    ASSERT_TRUE(index);
    for (auto& f : index->files)
        if (f.fileName == "Wendrik.so") f.started = false, f.names.clear();
    std::string error;
    ASSERT_TRUE(host::writeModuleIndex(plugins.path(), *index, error)) << error;
    ASSERT_TRUE(host::readCurrentModuleIndex(plugins.path()));
    EXPECT_TRUE(startsTestPlugin(kPimbrelFilter));
}

// The modules chosen start in the folder's order and get the notifiers and
// menu updates of a start-up; the others are examined but never loaded.
TEST_F(ModuleIndexTest, ChosenModulesStartInFolderOrderAndTheOthersStayUnloaded) {
    host::Host h;
    host::Runtime runtime(h);
    const auto problems = runtime.startup(plugins.path(), {"TestPlugin.so", "Pimbrel.so"});
    EXPECT_TRUE(problems.empty());
    std::vector<std::string> started;
    for (const host::Module* m : runtime.startedModules()) started.push_back(m->fileName);
    EXPECT_EQ(started, (std::vector<std::string>{"Pimbrel.so", "TestPlugin.so"}));
    const host::Module* wendrik = h.plugins().byFileName("Wendrik.so");
    ASSERT_NE(wendrik, nullptr);
    EXPECT_FALSE(wendrik->loaded());
    EXPECT_FALSE(wendrik->started);
    EXPECT_EQ(h.dialogs().floatingDialogs().size(), 1u);  // the test plug-in's palette, made on "started"
    EXPECT_EQ(h.plugins().byFileName(host::kModuleIndexFile), nullptr);  // the index is no module
    runtime.shutdown();
}

}  // namespace
