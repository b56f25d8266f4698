// The module that the shell tests link: a filter module with a 101-byte text
// parameter block (default "Object Name") edited in item 4 of its dialog.
// Tests change gTestModule freely; TestModuleTest resets it.
#pragma once

#include "fake_host.hpp"

#include <shell/filters.hpp>
#include <shell/shell.hpp>

#include <gtest/gtest.h>

#include <string>

extern shell::ModuleDescription gTestModule;

// What the test module's procedures saw and answer.
struct TestModuleState {
    int runs = 0;
    bool sawBlock = false;
    std::string blockText;      // the text the operation found in its block
    ErrorCode runResult = kNoErr;
    bool runThrows = false;
    ErrorCode dispatchResult = kNoErr;  // answer of DispatchAnswering
};
extern TestModuleState gTestState;

inline constexpr int32_t kTestBlockSize = 101;
shell::ModuleDescription DefaultTestModule();
ErrorCode DispatchAnswering(const char* caller, const char* selector, void* message);

// Derived globals of a module that keeps a table across calls.
struct TableGlobals : shell::PluginGlobals {
    int32_t* table;
    int64_t entries;
};

// A fresh fake host with the resources of a filter module, the default test
// module, and helpers to send messages.
class TestModuleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ErrorCode Call(const char* caller, const char* selector, HostMessage* message);
    ErrorCode Call(const char* caller, const char* selector, FilterMessage* message) {
        return Call(caller, selector, &message->d);
    }
    ErrorCode Startup();
    ErrorCode Shutdown();
    FilterMessage FilterCall(FilterHandle filter, MemHandle parameters = nullptr);
    std::string BlockText(MemHandle handle);

    fake::FakeHost host;
    HostMessage head{};
    // Cleared by a test that leaves acquisitions behind on purpose.
    bool expectBalancedSuites = true;
};
