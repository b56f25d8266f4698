// A minimal module for the resource and plug-in manager tests. It answers 0
// and reports what the host put into the message head, so that a test can
// check the head, the globals slot across calls and unload/reload.
#include "fixture_protocol.h"

#include <cstdlib>
#include <cstring>

namespace {

// Lives in the heap, so it survives the module's code being unloaded.
struct FixtureGlobals {
    int32_t startups;
};

FixtureGlobals* gGlobals = nullptr;
int32_t gCalls = 0;

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

extern "C" __attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller, const char* selector,
                                                                        void* message) {
    auto* head = static_cast<HostMessage*>(message);
    ++gCalls;
    if (is(caller, kCallerAccess)) {
        if (is(selector, kSelectorUnload)) head->globals = gGlobals;
        if (is(selector, kSelectorReload)) gGlobals = static_cast<FixtureGlobals*>(head->globals);
        return kNoErr;
    }
    if (is(caller, kCallerInterface) && is(selector, kSelectorStartup)) {
        if (!gGlobals) gGlobals = static_cast<FixtureGlobals*>(std::calloc(1, sizeof(FixtureGlobals)));
        ++gGlobals->startups;
        return kNoErr;
    }
    if (is(caller, kCallerInterface) && is(selector, kSelectorShutdown)) {
        std::free(gGlobals);
        gGlobals = nullptr;
        head->globals = nullptr;
        return kNoErr;
    }
    if (is(caller, kFixtureCaller)) {
        auto* probe = static_cast<FixtureMessage*>(message);
        probe->seenCheckWord = head->checkWord;
        probe->seenPlugin = head->plugin;
        probe->seenGlobals = head->globals;
        probe->seenBasic = head->basic;
        probe->calls = gCalls;
        probe->startups = gGlobals ? gGlobals->startups : -1;
        if (is(selector, kFixtureSetGlobals)) head->globals = probe->newGlobals;
        return kNoErr;
    }
    return kNoErr;
}
