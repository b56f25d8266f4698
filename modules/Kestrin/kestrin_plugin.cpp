// The plug-in class of the polyline-to-Bézier module and its operations'
// entry points: one filter and one live effect "Kestrin" in "Data
// Harmonization", both with the parameter dialog 16100.
#include "kestrin.hpp"

#include <shell/class/class_shell.hpp>
#include <shell/class/live_effect_shell.hpp>

#include <sdk/kit/entry.hpp>

#include <cstddef>
#include <cstring>

namespace kestrin {
namespace {

void WriteFilterDefaults(void* block) {
    const KestrinParameters defaults = DefaultParameters();
    // The fields up to the angle check; reserved and effects stay 0.
    std::memcpy(block, &defaults, offsetof(KestrinParameters, reserved));
}

const FilterDialogSpec kFilterDialog = {kDialogName, kDialogId, InitKestrinDialog,
                                        static_cast<int32_t>(sizeof(KestrinParameters)), WriteFilterDefaults};

// Snapping, continuity and branches belong to the filter: an effect neither
// stores them nor reads them.
const EffectParameterField kEffectFields[] = {
    {"tangente", EffectFieldType::kReal, offsetof(KestrinParameters, tangentStrength), kEffectAllUses},
    {"glaettung", EffectFieldType::kReal, offsetof(KestrinParameters, smoothing), kEffectAllUses},
    {"winkel", EffectFieldType::kReal, offsetof(KestrinParameters, angleLimit), kEffectAllUses},
    {"ch_winkel", EffectFieldType::kIntegerFromFloat, offsetof(KestrinParameters, angleCheck), kEffectAllUses},
    {"dummy", EffectFieldType::kInteger32, offsetof(KestrinParameters, reserved), kEffectAllUses},
};

const KestrinParameters kEffectDefaults = {kDefaultTangentStrength, kDefaultSmoothing, kDefaultSnapDistance,
                                           kDefaultAngleLimit, 0.0f, 0.0f, 0.0f, 0, 1};

const EffectParameterSpec kEffectParameters = {
    kEffectFields,
    {"effects", EffectFieldType::kInteger32, offsetof(KestrinParameters, effects), kEffectAllUses},
    sizeof(KestrinParameters),
    &kEffectDefaults,
    kDialogName,
    kDialogId,
    InitKestrinDialog,
    nullptr,
};

class KestrinPlugin final : public LiveEffectPluginBase<FilterAlgorithms> {
public:
    explicit KestrinPlugin(PluginRef ref) : LiveEffectPluginBase(ref, "Kestrin") {}
    explicit KestrinPlugin(const State& saved) : LiveEffectPluginBase(saved) {}
};

}  // namespace

ErrorCode FilterAlgorithms::RunParameterDialog(FilterMessage* message) {
    return RunFilterParameterDialog(message, kFilterDialog);
}

ErrorCode FilterAlgorithms::RunFilter(FilterMessage* message) {
    return ConvertSelection(LoadFilterParameters<KestrinParameters>(message, kFilterDialog));
}

ErrorCode FilterAlgorithms::EditEffectParameters(LiveEffectEditMessage* message) {
    return ::EditEffectParameters<KestrinParameters>(message, kEffectParameters);
}

ErrorCode FilterAlgorithms::RunLiveEffect(LiveEffectGoMessage* message) {
    return RunLiveEffectFrame<KestrinParameters>(
        message, kEffectParameters,
        [](ArtHandle path, const KestrinParameters& parameters) { return ConvertEffectPath(path, parameters); });
}

}  // namespace kestrin

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<kestrin::KestrinPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<kestrin::KestrinPlugin>(object); }
