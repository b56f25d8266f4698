// A host run in-process with the build's modules loaded from their shared
// objects, on a document read from an SVG file: for tests that drive a
// module several times in one host run (a filter's parameter block lives as
// long as the run) or look at what SVG does not keep.
#pragma once

#include "support.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PluginRuntime {
public:
    explicit PluginRuntime(const std::string& svgPath)
        : host_(std::make_unique<host::Host>(host::HostOptions{pluginsDir(), ""})) {
        std::string error;
        auto document = host::readSvgFile(svgPath, error);
        EXPECT_TRUE(document) << error;
        if (document) host_->setDocument(std::move(document));
        runtime_ = std::make_unique<host::Runtime>(*host_);
        runtime_->startup();
    }
    ~PluginRuntime() {
        runtime_.reset();
        host_.reset();
    }

    host::Host& host() { return *host_; }
    host::Runtime& runtime() { return *runtime_; }
    host::Document& document() { return *host_->document(); }

    // Loads a dialog script for the next modal dialogs.
    void Script(const std::string& json) {
        std::string error;
        EXPECT_TRUE(host_->dialogs().loadScript(json, error)) << error;
    }

    host::FilterRecord* Filter(const std::string& name) {
        std::string error;
        host::FilterRecord* filter = runtime_->findFilter(name, error);
        EXPECT_NE(filter, nullptr) << error;
        return filter;
    }

    // The filter's parameter block as a record (zero-filled when missing or short).
    template <class Block>
    Block Parameters(const host::FilterRecord& filter) {
        Block block{};
        const std::vector<uint8_t>* bytes = host_->memory().bytes(filter.parameters);
        if (bytes != nullptr && bytes->size() >= sizeof block) std::memcpy(&block, bytes->data(), sizeof block);
        return block;
    }

    host::Art* Named(const std::string& name) {
        host::Art* found = nullptr;
        document().walk([&](host::Art* a) {
            if (a->name == name && found == nullptr) found = a;
        });
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

private:
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::Runtime> runtime_;
};

// One module in a plug-ins folder of its own, started in-process, and one of
// its filters: for tests that run the filter on fresh documents.
class OneModuleRuntimeTest : public ::testing::Test {
protected:
    // Copies the module's shared object in as fileName and starts it; a
    // failure ends the test.
    void StartModule(const std::string& sharedObject, const std::string& fileName) {
        std::filesystem::copy_file(sharedObject, plugins_.file(fileName));
        host_ = std::make_unique<host::Host>(host::HostOptions{plugins_.path(), ""});
        runtime_ = std::make_unique<host::Runtime>(*host_);
        ASSERT_TRUE(runtime_->startup().empty());
    }
    // The same, and finds the filter.
    void Start(const std::string& sharedObject, const std::string& fileName, const std::string& filterName) {
        StartModule(sharedObject, fileName);
        if (HasFatalFailure()) return;
        std::string error;
        filter_ = runtime_->findFilter(filterName, error);
        ASSERT_NE(filter_, nullptr) << error;
    }
    // Loads a dialog script for the next modal dialogs.
    void Script(const std::string& json) {
        std::string error;
        ASSERT_TRUE(host_->dialogs().loadScript(json, error)) << error;
    }
    void TearDown() override {
        runtime_.reset();
        host_.reset();
    }

    // Runs the filter on document, answering its dialogs by script (when given).
    host::RunResult RunOn(std::unique_ptr<host::Document> document, const std::string& script = "") {
        std::string error;
        if (!script.empty()) {
            EXPECT_TRUE(host_->dialogs().loadScript(script, error)) << error;
        }
        host_->setDocument(std::move(document));
        return runtime_->runFilter(*filter_);
    }

    TempDir plugins_;
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::Runtime> runtime_;
    host::FilterRecord* filter_ = nullptr;
};

}  // namespace testsupport
