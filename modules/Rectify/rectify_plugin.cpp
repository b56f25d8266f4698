// The plug-in class of the rectify module and its operations' entry points:
// one filter and one live effect "Rectify closed path4" in "Data
// Harmonization", both with the parameter dialog 16100 followed, when the
// buildings are to be oriented, by the pick of the reference line.
#include "rectify.hpp"

#include <shell/class/class_shell.hpp>
#include <shell/class/live_effect_shell.hpp>

#include <sdk/kit/entry.hpp>

#include <cstddef>
#include <optional>

namespace rectify {
namespace {

void WriteFilterDefaults(void* block) {
    auto* p = static_cast<RectifyParameters*>(block);
    p->maxAngle = kDefaultMaxAngle;
    p->orient = 0;
    p->adjust = 0;
    p->distance = 0.0f;
}

const FilterDialogSpec kFilterDialog = {kDialogName, kDialogId, InitRectifyDialog,
                                        static_cast<int32_t>(sizeof(RectifyParameters)), WriteFilterDefaults};

constexpr uint8_t kReadAndWrite = kEffectAllUses;
constexpr uint8_t kReferenceField = kEffectReadForRun | kEffectWrite;  // taken from the selection when editing

// In the order they are written; the first is the presence test.
const EffectParameterField kEffectFields[] = {
    {"angle", EffectFieldType::kReal, offsetof(RectifyParameters, maxAngle), kReadAndWrite},
    {"distanz", EffectFieldType::kReal, offsetof(RectifyParameters, distance), kReadAndWrite},
    {"startpoint_h", EffectFieldType::kReal, offsetof(RectifyParameters, referenceStartX), kReferenceField},
    {"startpoint_v", EffectFieldType::kReal, offsetof(RectifyParameters, referenceStartY), kReferenceField},
    {"arc", EffectFieldType::kReal, offsetof(RectifyParameters, referenceAngle), kReferenceField},
    {"orient", EffectFieldType::kInteger16, offsetof(RectifyParameters, orient), kReadAndWrite},
    {"adjust", EffectFieldType::kInteger16, offsetof(RectifyParameters, adjust), kReadAndWrite},
};

// A new instance: the reference fields hold 0 until a line is picked.
const RectifyParameters kEffectDefaults = {kDefaultMaxAngle, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0};

// After OK: the reference line from the document's selection when the
// buildings are to be oriented; 'STOP' leaves the dictionary as it was.
ErrorCode PickLineAfterOk(LiveEffectEditMessage* message, void* record) {
    auto* parameters = static_cast<RectifyParameters*>(record);
    if (parameters->orient == 0) return kNoErr;
    return PickReferenceLine(message->d.plugin, *parameters);
}

const EffectParameterSpec kEffectParameters = {
    kEffectFields,
    {"effects", EffectFieldType::kInteger16, offsetof(RectifyParameters, effects), kEffectAllUses},
    sizeof(RectifyParameters),
    &kEffectDefaults,
    kDialogName,
    kDialogId,
    InitRectifyDialog,
    PickLineAfterOk,
};

class RectifyPlugin final : public LiveEffectPluginBase<FilterAlgorithms> {
public:
    explicit RectifyPlugin(PluginRef ref) : LiveEffectPluginBase(ref, "Rectify") {}
    explicit RectifyPlugin(const State& saved) : LiveEffectPluginBase(saved) {}
};

}  // namespace

ErrorCode FilterAlgorithms::RunParameterDialog(FilterMessage* message) {
    if (ErrorCode err = RunFilterParameterDialog(message, kFilterDialog)) return err;
    auto* block = static_cast<RectifyParameters*>(FilterParameterBlock(message, kFilterDialog));
    if (block == nullptr || block->orient == 0) return kNoErr;
    return PickReferenceLine(message->d.plugin, *block);
}

ErrorCode FilterAlgorithms::RunFilter(FilterMessage* message) {
    if (auto* block = static_cast<RectifyParameters*>(FilterParameterBlock(message, kFilterDialog)))
        return RectifySelection(*block);
    RectifyParameters defaults = LoadFilterParameters<RectifyParameters>(message, kFilterDialog);
    return RectifySelection(defaults);
}

ErrorCode FilterAlgorithms::EditEffectParameters(LiveEffectEditMessage* message) {
    return ::EditEffectParameters<RectifyParameters>(message, kEffectParameters);
}

ErrorCode FilterAlgorithms::RunLiveEffect(LiveEffectGoMessage* message) {
    std::optional<RectifyParameters> sanitised;
    return RunLiveEffectFrame<RectifyParameters>(
        message, kEffectParameters, [&sanitised](ArtHandle path, const RectifyParameters& parameters) {
            if (!sanitised) sanitised = SanitisedForRun(parameters);
            return RectifyEffectPath(path, *sanitised);
        });
}

}  // namespace rectify

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<rectify::RectifyPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<rectify::RectifyPlugin>(object); }
