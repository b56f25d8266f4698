// The plug-in class of the regular-line-pattern module: one filter "Regular
// Line Pattern" in "Thematic Maps" with the parameter dialog 16100, and the
// operations' entry points.
#include "mirvoll.hpp"

#include <shell/class/class_shell.hpp>

#include <sdk/kit/entry.hpp>

namespace mirvoll {
namespace {

const FilterDialogSpec kFilterDialog = {kDialogName, kDialogId, InitLinePatternDialog,
                                        static_cast<int32_t>(sizeof(LinePatternParameters)), WriteDefaults};

class MirvollPlugin final : public ClassPluginBase<FilterAlgorithms> {
public:
    explicit MirvollPlugin(PluginRef ref) : ClassPluginBase(ref, "Mirvoll") {}
    explicit MirvollPlugin(const State& saved) : ClassPluginBase(saved) {}
};

}  // namespace

ErrorCode FilterAlgorithms::RunParameterDialog(FilterMessage* message) {
    return RunFilterParameterDialog(message, kFilterDialog);
}

ErrorCode FilterAlgorithms::RunFilter(FilterMessage* message) {
    return PlacePattern(LoadFilterParameters<LinePatternParameters>(message, kFilterDialog));
}

}  // namespace mirvoll

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<mirvoll::MirvollPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<mirvoll::MirvollPlugin>(object); }
