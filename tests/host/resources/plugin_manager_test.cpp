// The plug-in manager: which files of a folder become modules, the message
// head of a call, and the globals slot across unload and reload.
#include "fixture_protocol.h"
#include "test_support.hpp"

#include <host/runtime/host.hpp>
#include <host/loading/plugin_manager.hpp>

#include <gtest/gtest.h>

using host::Host;
using host::Module;
using host::PluginManager;
using restest::TempDir;

namespace {

FixtureMessage probe(PluginManager& pm, Module& m, const char* selector = kFixtureReport, void* newGlobals = nullptr) {
    FixtureMessage msg{};
    msg.newGlobals = newGlobals;
    msg.calls = -1;
    EXPECT_EQ(pm.call(m, kFixtureCaller, selector, &msg.d), kNoErr);
    return msg;
}

// A copy of the fixture module with one byte of its plug-in property list changed.
void patchedCopy(const std::string& path, const std::string& reversedKey, size_t offset, uint8_t value) {
    auto bytes = restest::readBytes(FIXTURE_MODULE);
    const size_t at = restest::propertyData(bytes, reversedKey);
    ASSERT_NE(at, std::string::npos) << reversedKey;
    bytes[at + offset] = value;
    restest::writeBytes(path, bytes);
}

TEST(PluginManager, AddsAModuleFromItsPropertiesWithoutLoadingIt) {
    Host host;
    PluginManager& pm = host.plugins();
    std::string reason;
    ASSERT_TRUE(pm.addFile(FIXTURE_MODULE, reason)) << reason;
    Module* m = pm.byFileName("ResFixture.so");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->loaded());
    EXPECT_EQ(m->properties.kind, "SPEA");
    EXPECT_EQ(m->properties.interfaceVersion, 2);
    EXPECT_EQ(m->properties.entryName, "PluginMain");
    EXPECT_EQ(m->properties.pluginName, "Area Calculation Fixture");
    ASSERT_NE(m->resources.dialog(16100), nullptr);
    EXPECT_EQ(m->resources.menu(700)->entries.size(), 5u);

    EXPECT_EQ(pm.byRef(m->ref()), m);
    EXPECT_EQ(pm.byRef(nullptr), nullptr);
    EXPECT_EQ(pm.byRef(reinterpret_cast<PluginRef>(&host)), nullptr);
    EXPECT_EQ(pm.call(*m, kCallerMenu, kSelectorUpdate, nullptr), kBadParameter) << "not loaded";

    EXPECT_FALSE(pm.addFile(FIXTURE_MODULE, reason)) << "the same file twice";
    EXPECT_NE(reason.find("already known"), std::string::npos) << reason;
}

TEST(PluginManager, CallFillsTheHeadAndKeepsTheGlobalsSlot) {
    Host host;
    PluginManager& pm = host.plugins();
    std::string error;
    ASSERT_TRUE(pm.addFile(FIXTURE_MODULE, error)) << error;
    Module& m = *pm.modules().front();
    ASSERT_TRUE(pm.load(m, error)) << error;
    ASSERT_TRUE(m.loaded());
    ASSERT_NE(m.entry, nullptr);

    // Whatever the caller left in the head is replaced by the host's values.
    FixtureMessage msg{};
    msg.d.checkWord = 0;
    msg.d.plugin = reinterpret_cast<PluginRef>(&msg);
    msg.d.globals = &msg;
    ASSERT_EQ(pm.call(m, kFixtureCaller, kFixtureReport, &msg.d), kNoErr);
    EXPECT_EQ(msg.seenCheckWord, kHostMessageCheck);
    EXPECT_EQ(msg.seenPlugin, m.ref());
    EXPECT_EQ(msg.seenGlobals, nullptr);
    EXPECT_EQ(msg.seenBasic, host.basicServices());

    // What the module leaves in the slot comes back with the next call.
    int token = 0;
    probe(pm, m, kFixtureSetGlobals, &token);
    EXPECT_EQ(m.globals, &token);
    EXPECT_EQ(probe(pm, m).seenGlobals, &token);

    // A call without a message still gets a head (the fixture ignores menu calls).
    EXPECT_EQ(pm.call(m, kCallerMenu, kSelectorUpdate, nullptr), kNoErr);
    EXPECT_EQ(m.globals, &token);
}

TEST(PluginManager, UnloadAndReloadHandTheGlobalsThroughTheHost) {
    Host host;
    PluginManager& pm = host.plugins();
    std::string error;
    ASSERT_TRUE(pm.addFile(FIXTURE_MODULE, error)) << error;
    Module& m = *pm.modules().front();
    ASSERT_TRUE(pm.load(m, error)) << error;
    ASSERT_EQ(pm.call(m, kCallerInterface, kSelectorStartup, nullptr), kNoErr);
    EXPECT_EQ(probe(pm, m).startups, 1);

    // The module puts its globals into the slot on unload; the host keeps them.
    EXPECT_EQ(pm.unload(m), kNoErr);
    EXPECT_FALSE(m.loaded());
    EXPECT_EQ(m.entry, nullptr);
    EXPECT_NE(m.globals, nullptr);
    void* kept = m.globals;
    EXPECT_EQ(pm.unload(m), kNoErr) << "unloading twice does nothing";
    EXPECT_EQ(pm.call(m, kCallerMenu, kSelectorUpdate, nullptr), kBadParameter);

    // Reload gives them back: the module finds its start-up count again.
    EXPECT_EQ(pm.reload(m), kNoErr);
    ASSERT_TRUE(m.loaded());
    FixtureMessage after = probe(pm, m);
    EXPECT_EQ(after.seenGlobals, kept);
    EXPECT_EQ(after.startups, 1);
    EXPECT_EQ(pm.reload(m), kNoErr) << "reloading a loaded module does nothing";

    EXPECT_EQ(pm.call(m, kCallerInterface, kSelectorShutdown, nullptr), kNoErr);
    EXPECT_EQ(m.globals, nullptr);
}

TEST(PluginManager, ScanReportsAndSkipsBrokenAndForeignFiles) {
    TempDir dir;
    std::filesystem::copy_file(FIXTURE_MODULE, dir.file("A_Good.so"));
    std::filesystem::copy_file(FIXTURE_MODULE, dir.file("H_AlsoGood.so"));
    std::filesystem::copy_file(FOREIGN_MODULE, dir.file("D_Foreign.so"));
    restest::writeText(dir.file("B_Readme.txt"), "not a module\n");
    const auto module = restest::readBytes(FIXTURE_MODULE);
    restest::writeBytes(dir.file("C_Truncated.so"), std::vector<uint8_t>(module.begin(), module.begin() + 200));
    patchedCopy(dir.file("E_OtherKind.so"), "dnik", 3, 'X');   // stored "AEPS": the code's first character is the last byte
    patchedCopy(dir.file("F_Version3.so"), "srvi", 0, 3);      // interface version 3
    patchedCopy(dir.file("G_NoEntry.so"), "68xw", 9, 'X');     // entry "PluginMaiX"
    std::filesystem::create_directory(dir.file("Z_Folder.so"));

    Host host;
    PluginManager& pm = host.plugins();
    const auto problems = pm.scan(dir.path().string());

    struct Expected {
        const char* file;
        const char* reason;
    };
    const Expected expected[] = {
        {"B_Readme.txt", "not an ELF file"},
        {"C_Truncated.so", "truncated"},
        {"D_Foreign.so", "no .rsrc section"},
        {"E_OtherKind.so", "plug-in kind 'XPEA' is not 'SPEA'"},
        {"F_Version3.so", "interface version 3 is not 2"},
    };
    ASSERT_EQ(problems.size(), std::size(expected));
    for (size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(std::filesystem::path(problems[i].path).filename(), expected[i].file);
        EXPECT_NE(problems[i].reason.find(expected[i].reason), std::string::npos) << problems[i].reason;
    }

    // Sorted by file name; nothing loaded yet.
    ASSERT_EQ(pm.modules().size(), 3u);
    EXPECT_EQ(pm.modules()[0]->fileName, "A_Good.so");
    EXPECT_EQ(pm.modules()[1]->fileName, "G_NoEntry.so");
    EXPECT_EQ(pm.modules()[2]->fileName, "H_AlsoGood.so");
    for (const auto& m : pm.modules()) EXPECT_FALSE(m->loaded());

    // A second scan reports the broken files again and keeps the known modules once.
    EXPECT_EQ(pm.scan(dir.path().string()).size(), std::size(expected));
    EXPECT_EQ(pm.modules().size(), 3u);

    // The module whose entry does not exist is reported and dropped; the others load.
    const auto loadProblems = pm.loadAll();
    ASSERT_EQ(loadProblems.size(), 1u);
    EXPECT_NE(loadProblems[0].reason.find("no entry 'PluginMaiX'"), std::string::npos) << loadProblems[0].reason;
    ASSERT_EQ(pm.modules().size(), 2u);

    // Two modules of the same plug-in name, each its own code and reference.
    Module& a = *pm.modules()[0];
    Module& h = *pm.modules()[1];
    EXPECT_EQ(a.properties.pluginName, h.properties.pluginName);
    EXPECT_NE(a.library, h.library);
    EXPECT_EQ(probe(pm, a).seenPlugin, a.ref());
    EXPECT_EQ(probe(pm, h).seenPlugin, h.ref());
    EXPECT_EQ(probe(pm, a).calls, 2) << "the copies do not share their code's state";
}

TEST(PluginManager, ScanOfAMissingFolderIsOneProblem) {
    Host host;
    TempDir dir;
    const auto problems = host.plugins().scan(dir.file("absent"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].reason.find("cannot read the plug-ins folder"), std::string::npos);
    EXPECT_TRUE(host.plugins().modules().empty());
}

}  // namespace
