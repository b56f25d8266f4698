// The plug-in class of the Bézier-to-polyline module and its operations'
// entry points: one filter and one live effect "Zentrov" in "Data
// Harmonization", both with the parameter dialog 16100.
#include "zentrov.hpp"

#include <shell/class/class_shell.hpp>
#include <shell/class/live_effect_shell.hpp>

#include <sdk/kit/entry.hpp>

#include <cstddef>
#include <optional>

namespace zentrov {
namespace {

void WriteFilterDefaults(void* block) {
    auto* p = static_cast<ZentrovParameters*>(block);
    p->allowedDeviation = kDefaultDeviation;
    p->pointsPerSegment = kDefaultPointsPerSegment;
}

const FilterDialogSpec kFilterDialog = {kDialogName, kDialogId, InitZentrovDialog,
                                        static_cast<int32_t>(sizeof(ZentrovParameters)), WriteFilterDefaults};

const EffectParameterField kEffectFields[] = {
    {"abweichung", EffectFieldType::kReal, offsetof(ZentrovParameters, allowedDeviation), kEffectAllUses},
    {"points", EffectFieldType::kInteger32, offsetof(ZentrovParameters, pointsPerSegment), kEffectAllUses},
    {"dummy", EffectFieldType::kInteger32, offsetof(ZentrovParameters, reserved), kEffectAllUses},
};

const ZentrovParameters kEffectDefaults = {kDefaultDeviation, kDefaultPointsPerSegment, kNewEffectReserved, 1};

const EffectParameterSpec kEffectParameters = {
    kEffectFields,
    {"effects", EffectFieldType::kInteger32, offsetof(ZentrovParameters, effects), kEffectAllUses},
    sizeof(ZentrovParameters),
    &kEffectDefaults,
    kDialogName,
    kDialogId,
    InitZentrovDialog,
    nullptr,
};

class ZentrovPlugin final : public LiveEffectPluginBase<FilterAlgorithms> {
public:
    explicit ZentrovPlugin(PluginRef ref) : LiveEffectPluginBase(ref, "Zentrov") {}
    explicit ZentrovPlugin(const State& saved) : LiveEffectPluginBase(saved) {}
};

}  // namespace

ErrorCode FilterAlgorithms::RunParameterDialog(FilterMessage* message) {
    return RunFilterParameterDialog(message, kFilterDialog);
}

ErrorCode FilterAlgorithms::RunFilter(FilterMessage* message) {
    return ConvertSelection(LoadFilterParameters<ZentrovParameters>(message, kFilterDialog));
}

ErrorCode FilterAlgorithms::EditEffectParameters(LiveEffectEditMessage* message) {
    return ::EditEffectParameters<ZentrovParameters>(message, kEffectParameters);
}

ErrorCode FilterAlgorithms::RunLiveEffect(LiveEffectGoMessage* message) {
    std::optional<EffectRun> run;
    return RunLiveEffectFrame<ZentrovParameters>(message, kEffectParameters,
                                                 [&run](ArtHandle path, const ZentrovParameters& parameters) {
                                                     if (!run) run.emplace(parameters);
                                                     return run->ConvertPath(path);
                                                 });
}

}  // namespace zentrov

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<zentrov::ZentrovPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<zentrov::ZentrovPlugin>(object); }
