// A tiny class-based module for the shell's tests: one plug-in class of
// each form, a class whose constructor throws, and operations that record
// what they were called with. CreatePluginObject builds the class that
// gProbe.kind names.
#pragma once

#include <shell/class/class_shell.hpp>
#include <shell/class/live_effect_shell.hpp>

#include <functional>
#include <string>
#include <vector>

struct TestBlock {
    float amount;       // default 0.25
    int32_t count;      // default 7
    int32_t reserved;   // no default
    int32_t effects;    // no default
};
static_assert(sizeof(TestBlock) == 16);

struct TestRecord {
    float distance;     // "distanz", default 0.5
    int32_t count;      // "anzahl", default 10
    int16_t flag;       // "flag", default 1
    int16_t spare;
    float whole;        // "ganz", a whole number in a float, default 1.0
    float start;        // "start", read only by runs, default 0
    int32_t effects;    // "effects", default 1
};
static_assert(sizeof(TestRecord) == 24);

extern const FilterDialogSpec kTestDialogSpec;
extern const EffectParameterSpec kTestEffectSpec;

struct Probe {
    enum class Kind { kClass, kLiveEffect, kThrowsStd, kThrowsAiError };
    enum class Throw { kNone, kAiError, kOther };

    Kind kind = Kind::kClass;
    Throw dialogThrows = Throw::kNone;
    ErrorCode dialogThrowCode = kNoErr;
    ErrorCode dialogResultOverride = kNoErr;  // non-zero: answered instead of running the dialog

    int dialogCalls = 0;
    std::vector<FilterHandle> filterRuns;
    TestBlock lastFilterParameters{};
    bool lastFilterFoundBlock = false;

    int editCalls = 0;
    std::vector<std::string> visited;
    TestRecord lastRunRecord{};
    ErrorCode lastRunResult = kNoErr;
    std::function<ErrorCode(ArtHandle)> visit;
};
extern Probe gProbe;

struct TestAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
    static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
    static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);
};

class TestPlugin final : public ClassPluginBase<TestAlgorithms> {
public:
    explicit TestPlugin(PluginRef ref) : ClassPluginBase(ref, "Tester") {}
    explicit TestPlugin(const State& saved) : ClassPluginBase(saved) {}
};

class TestEffectPlugin final : public LiveEffectPluginBase<TestAlgorithms> {
public:
    explicit TestEffectPlugin(PluginRef ref) : LiveEffectPluginBase(ref, "Effector") {}
    explicit TestEffectPlugin(const State& saved) : LiveEffectPluginBase(saved) {}
};

class ThrowingPlugin final : public ClassPluginBase<TestAlgorithms> {
public:
    explicit ThrowingPlugin(PluginRef ref);
    explicit ThrowingPlugin(const State& saved) : ClassPluginBase(saved) {}
};
