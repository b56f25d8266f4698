// Unload and reload for real: the module is a shared object that is
// closed after "SP Access"/"Unload" and opened again before "Reload", so
// the object kept in the globals slot outlives the code it was made by.
#include "fake_host.hpp"
#include "reload_module.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class ReloadModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.titleList = {"<First Mac index is 1>", "Data Harmonization", "Reloader"};
        Open();
    }
    void TearDown() override {
        if (library != nullptr) dlclose(library);
    }

    void Open() {
        library = dlopen(CLASS_SHELL_RELOAD_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        entry = reinterpret_cast<PluginMainProc>(dlsym(library, "PluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    void Close() {
        ASSERT_EQ(dlclose(library), 0);
        library = nullptr;
        entry = nullptr;
        // The code is really gone, as in the host.
        void* still = dlopen(CLASS_SHELL_RELOAD_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr);
        if (still != nullptr) dlclose(still);
    }

    template <class M>
    ErrorCode Call(const char* caller, const char* selector, M& message) {
        HostMessage& head = reinterpret_cast<HostMessage&>(message);
        head = HostMessage{kHostMessageCheck, reinterpret_cast<PluginRef>(&host), globals, host.Basic()};
        const ErrorCode result = entry(caller, selector, &message);
        globals = head.globals;
        return result;
    }
    ErrorCode Simple(const char* caller, const char* selector) {
        HostMessage m{};
        return Call(caller, selector, m);
    }
    ReloadPluginBase* Object() { return static_cast<ReloadPluginBase*>(static_cast<Plugin*>(globals)); }
    int Alerts(const std::string& text) {
        return static_cast<int>(std::count(host.events.begin(), host.events.end(), "MessageAlert " + text));
    }

    fake::Host host;
    void* library = nullptr;
    PluginMainProc entry = nullptr;
    void* globals = nullptr;
};

TEST_F(ReloadModuleTest, ObjectOutlivesItsCodeAndWorksWithTheNewCopy) {
    ASSERT_EQ(Simple(kCallerInterface, kSelectorStartup), kNoErr);
    NotifierMessage started{};
    started.notifier = Object()->GetAppStartedNotifier();
    started.type = kNotifierApplicationStarted;
    ASSERT_EQ(Call(kCallerNotifier, kSelectorNotify, started), kNoErr);
    const auto before = Object()->SaveState();
    ASSERT_NE(before.shell.algorithms, nullptr);
    const std::size_t registrations = host.events.size();

    ASSERT_EQ(Simple(kCallerAccess, kSelectorUnload), kNoErr);
    EXPECT_EQ(host.HeldTotal(), 0);
    Close();
    Open();
    ASSERT_EQ(Simple(kCallerAccess, kSelectorReload), kNoErr);

    const auto after = Object()->SaveState();
    EXPECT_EQ(after.shell.algorithms, before.shell.algorithms);
    EXPECT_EQ(after.shell.aboutMenuItem, before.shell.aboutMenuItem);
    EXPECT_EQ(after.shell.shutdownNotifier, before.shell.shutdownNotifier);
    EXPECT_EQ(after.shell.filterHandles[0], before.shell.filterHandles[0]);
    EXPECT_EQ(after.shell.filterCount, 1);
    EXPECT_EQ(after.liveEffectHandles[0], before.liveEffectHandles[0]);
    EXPECT_EQ(after.liveEffectCount, 1);
    EXPECT_STREQ(after.shell.base.pluginName, "Reloader");
    EXPECT_EQ(host.events.size(), registrations);

    FilterMessage go{};
    go.filter = after.shell.filterHandles[0];
    EXPECT_EQ(Call(kCallerFilter, kSelectorGo, go), kNoErr);
    EXPECT_EQ(Alerts("RunFilter"), 1);  // the new copy holds the suites

    NotifierMessage shutdown{};
    shutdown.notifier = after.shell.shutdownNotifier;
    shutdown.type = kNotifierApplicationShutdown;
    ASSERT_EQ(Call(kCallerNotifier, kSelectorNotify, shutdown), kNoErr);
    ASSERT_EQ(Simple(kCallerInterface, kSelectorShutdown), kNoErr);
    EXPECT_EQ(globals, nullptr);
    EXPECT_TRUE(host.liveBlocks.empty());
    EXPECT_EQ(host.HeldTotal(), 0);
    EXPECT_TRUE(host.errorAlerts.empty());
}

}  // namespace
