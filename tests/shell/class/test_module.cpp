#include "test_module.hpp"

#include "fake_host.hpp"

#include <sdk/kit/entry.hpp>

#include <cstddef>
#include <stdexcept>

Probe gProbe;

namespace {

void WriteTestDefaults(void* block) {
    auto* b = static_cast<TestBlock*>(block);
    b->amount = 0.25f;
    b->count = 7;
}

ErrorCode InitTestDialog(DialogRef) { return kNoErr; }

const EffectParameterField kTestFields[] = {
    {"distanz", EffectFieldType::kReal, offsetof(TestRecord, distance), kEffectAllUses},
    {"anzahl", EffectFieldType::kInteger32, offsetof(TestRecord, count), kEffectAllUses},
    {"flag", EffectFieldType::kInteger16, offsetof(TestRecord, flag), kEffectAllUses},
    {"ganz", EffectFieldType::kIntegerFromFloat, offsetof(TestRecord, whole), kEffectAllUses},
    {"start", EffectFieldType::kReal, offsetof(TestRecord, start), kEffectReadForRun | kEffectWrite},
};

const TestRecord kTestDefaults = {0.5f, 10, 1, 0, 1.0f, 0.0f, 1};

}  // namespace

const FilterDialogSpec kTestDialogSpec = {"Tester Plug-in Dialog", 16100, InitTestDialog, sizeof(TestBlock),
                                          WriteTestDefaults};

const EffectParameterSpec kTestEffectSpec = {
    kTestFields,
    {"effects", EffectFieldType::kInteger32, offsetof(TestRecord, effects), kEffectAllUses},
    sizeof(TestRecord),
    &kTestDefaults,
    "Effector Plug-in Dialog",
    16100,
    InitTestDialog,
    nullptr,
};

ErrorCode TestAlgorithms::RunParameterDialog(FilterMessage* message) {
    ++gProbe.dialogCalls;
    switch (gProbe.dialogThrows) {
        case Probe::Throw::kAiError:
            throw ai::Error(gProbe.dialogThrowCode);
        case Probe::Throw::kOther:
            throw std::runtime_error("broken");
        case Probe::Throw::kNone:
            break;
    }
    if (gProbe.dialogResultOverride != kNoErr) return gProbe.dialogResultOverride;
    return RunFilterParameterDialog(message, kTestDialogSpec);
}

ErrorCode TestAlgorithms::RunFilter(FilterMessage* message) {
    gProbe.filterRuns.push_back(message->filter);
    gProbe.lastFilterFoundBlock = LoadFilterParameters(message, kTestDialogSpec, &gProbe.lastFilterParameters);
    return kSelectionInvalid;  // the shell drops a run's result
}

ErrorCode TestAlgorithms::EditEffectParameters(LiveEffectEditMessage* message) {
    ++gProbe.editCalls;
    return ::EditEffectParameters<TestRecord>(message, kTestEffectSpec);
}

ErrorCode TestAlgorithms::RunLiveEffect(LiveEffectGoMessage* message) {
    gProbe.lastRunResult =
        RunLiveEffectFrame<TestRecord>(message, kTestEffectSpec, [](ArtHandle path, const TestRecord& record) {
            gProbe.lastRunRecord = record;
            gProbe.visited.push_back(fake::ObjectOf<fake::Art>(path)->name);
            return gProbe.visit ? gProbe.visit(path) : kNoErr;
        });
    return gProbe.lastRunResult;
}

ThrowingPlugin::ThrowingPlugin(PluginRef ref) : ClassPluginBase(ref, "Thrower") {
    if (gProbe.kind == Probe::Kind::kThrowsAiError) throw ai::Error(kSelectionInvalid);
    throw std::runtime_error("constructor fails");
}

Plugin* CreatePluginObject(PluginRef ref) {
    switch (gProbe.kind) {
        case Probe::Kind::kClass:
            return kit::NewPluginObject<TestPlugin>(ref);
        case Probe::Kind::kLiveEffect:
            return kit::NewPluginObject<TestEffectPlugin>(ref);
        case Probe::Kind::kThrowsStd:
        case Probe::Kind::kThrowsAiError:
            return kit::NewPluginObject<ThrowingPlugin>(ref);
    }
    return nullptr;
}

Plugin* RestorePluginObject(Plugin* object) {
    switch (gProbe.kind) {
        case Probe::Kind::kClass:
            return kit::RestorePluginObjectAs<TestPlugin>(object);
        case Probe::Kind::kLiveEffect:
            return kit::RestorePluginObjectAs<TestEffectPlugin>(object);
        case Probe::Kind::kThrowsStd:
        case Probe::Kind::kThrowsAiError:
            return kit::RestorePluginObjectAs<ThrowingPlugin>(object);
    }
    return nullptr;
}
