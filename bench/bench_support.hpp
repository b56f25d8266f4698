// Helpers of the benchmarks: the reproducible sequence for generated inputs
// (sequence.hpp), corner anchors, and a suite table held while a benchmark's
// host runs.
#pragma once

#include <host/runtime/host.hpp>
#include <sdk/types.h>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include "sequence.hpp"

#include <span>

namespace bench {

// An anchor without handles.
inline PathSegment Corner(float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; }

// A suite table acquired from the host for the scope's life.
class SuiteScope {
public:
    SuiteScope(host::Host& host, std::span<const shell::SuiteTableEntry> table) : host_(host), table_(table) {
        shell::AcquireSuiteTable(host_.basicServices(), table_);
    }
    ~SuiteScope() { shell::ReleaseSuiteTable(host_.basicServices(), table_); }
    SuiteScope(const SuiteScope&) = delete;
    SuiteScope& operator=(const SuiteScope&) = delete;

private:
    host::Host& host_;
    std::span<const shell::SuiteTableEntry> table_;
};

}  // namespace bench
