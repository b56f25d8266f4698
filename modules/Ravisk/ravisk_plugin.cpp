// The plug-in class of the point-elimination module and its operations'
// entry points: one filter and one live effect "Ravisk" in "Data
// Harmonization", both with the parameter dialog 16100.
#include "ravisk.hpp"

#include <shell/class/class_shell.hpp>
#include <shell/class/live_effect_shell.hpp>

#include <sdk/kit/entry.hpp>

#include <cstddef>
#include <cstring>

namespace ravisk {
namespace {

void WriteFilterDefaults(void* block) {
    const RaviskParameters defaults = DefaultParameters();
    std::memcpy(block, &defaults, sizeof defaults);
}

const FilterDialogSpec kFilterDialog = {kDialogName, kDialogId, InitRaviskDialog,
                                        static_cast<int32_t>(sizeof(RaviskParameters)), WriteFilterDefaults};

// "mark" is read and written so that the dialog shows it; an effect never marks.
const EffectParameterField kEffectFields[] = {
    {"distanz", EffectFieldType::kReal, offsetof(RaviskParameters, maxDeviation), kEffectAllUses},
    {"winkel", EffectFieldType::kReal, offsetof(RaviskParameters, angleLimit), kEffectAllUses},
    {"winkel_ja", EffectFieldType::kInteger16, offsetof(RaviskParameters, angleLimitOn), kEffectAllUses},
    {"random", EffectFieldType::kInteger16, offsetof(RaviskParameters, jitter), kEffectAllUses},
    {"mark", EffectFieldType::kInteger16, offsetof(RaviskParameters, markRemoved), kEffectAllUses},
};

const RaviskParameters kEffectDefaults = {kDefaultDeviation, kDefaultAngleLimit, 0, 0, 0, 1};

const EffectParameterSpec kEffectParameters = {
    kEffectFields,
    {"effects", EffectFieldType::kInteger16, offsetof(RaviskParameters, effects), kEffectAllUses},
    sizeof(RaviskParameters),
    &kEffectDefaults,
    kDialogName,
    kDialogId,
    InitRaviskDialog,
    nullptr,
};

class RaviskPlugin final : public LiveEffectPluginBase<FilterAlgorithms> {
public:
    explicit RaviskPlugin(PluginRef ref) : LiveEffectPluginBase(ref, "Ravisk") {}
    explicit RaviskPlugin(const State& saved) : LiveEffectPluginBase(saved) {}
};

}  // namespace

ErrorCode FilterAlgorithms::RunParameterDialog(FilterMessage* message) {
    return RunFilterParameterDialog(message, kFilterDialog);
}

ErrorCode FilterAlgorithms::RunFilter(FilterMessage* message) {
    return EliminateSelection(LoadFilterParameters<RaviskParameters>(message, kFilterDialog));
}

ErrorCode FilterAlgorithms::EditEffectParameters(LiveEffectEditMessage* message) {
    return ::EditEffectParameters<RaviskParameters>(message, kEffectParameters);
}

ErrorCode FilterAlgorithms::RunLiveEffect(LiveEffectGoMessage* message) {
    return RunLiveEffectFrame<RaviskParameters>(
        message, kEffectParameters,
        [](ArtHandle path, const RaviskParameters& parameters) { return EliminateEffectPath(path, parameters); });
}

}  // namespace ravisk

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<ravisk::RaviskPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<ravisk::RaviskPlugin>(object); }
