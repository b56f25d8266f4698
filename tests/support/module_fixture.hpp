// An in-process host with a module's suite table acquired, for tests that
// call a module's operation directly (the test links the module's static
// library). At the end it checks that the run gave back every art set,
// memory handle, dictionary reference and suite.
#pragma once

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/svg/svg.hpp>
#include <shell/shell.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

template <const auto& Table>
class InProcessModuleTest : public ::testing::Test {
protected:
    void Open(std::unique_ptr<host::Document> document) {
        Release();
        host.setDocument(std::move(document));
        ASSERT_EQ(shell::AcquireSuiteTable(host.basicServices(), Table), kNoErr);
        acquired = true;
    }
    void Open(const std::string& svg) {
        std::string error;
        auto document = host::readSvgString(svg, error);
        ASSERT_TRUE(document) << error;
        Open(std::move(document));
    }
    void Release() {
        if (acquired) shell::ReleaseSuiteTable(host.basicServices(), Table);
        acquired = false;
    }
    void TearDown() override {
        Release();
        EXPECT_EQ(host.counters().liveArtSets, 0);
        EXPECT_EQ(host.counters().liveHandles, 0);
        EXPECT_EQ(host.counters().dictionaryRefs, 0);
        EXPECT_EQ(host.counters().suiteAcquisitions, 0);
    }
    host::Document& doc() { return *host.document(); }

    host::Host host;
    bool acquired = false;
};

}  // namespace testsupport
