// Helpers of the benchmarks: a reproducible sequence for generated inputs,
// corner anchors, and a suite table held while a benchmark's host runs.
#pragma once

#include <host/runtime/host.hpp>
#include <sdk/types.h>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>

#include <cstdint>
#include <span>

namespace bench {

// A linear congruential sequence: state = state * 214013 + 2531011 (mod 2^32),
// each value bits 16 to 30 of the new state. The same seed gives the same inputs.
struct Sequence {
    explicit Sequence(uint32_t seed) : state(seed) {}
    uint32_t bits() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
    float next() { return static_cast<float>(bits()) / 32767.0f; }  // 0 to 1
    uint32_t next(uint32_t bound) { return bits() % bound; }        // 0 to bound - 1
    uint32_t state;
};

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
