// The plug-in class of the smooth-line-width module: one filter "Smooth Line
// Width" in "Data Harmonization" with the parameter dialog 16100, and the
// operations' entry points.
#include "varnesk.hpp"

#include <shell/class/class_shell.hpp>

#include <sdk/kit/entry.hpp>

namespace varnesk {
namespace {

const FilterDialogSpec kFilterDialog = {kDialogName, kDialogId, InitVarneskDialog,
                                        static_cast<int32_t>(sizeof(VarneskParameters)), WriteDefaults};

class VarneskPlugin final : public ClassPluginBase<FilterAlgorithms> {
public:
    explicit VarneskPlugin(PluginRef ref) : ClassPluginBase(ref, "Varnesk") {}
    explicit VarneskPlugin(const State& saved) : ClassPluginBase(saved) {}
};

}  // namespace

ErrorCode FilterAlgorithms::RunParameterDialog(FilterMessage* message) {
    return RunFilterParameterDialog(message, kFilterDialog);
}

ErrorCode FilterAlgorithms::RunFilter(FilterMessage* message) {
    return SmoothSelection(LoadFilterParameters<VarneskParameters>(message, kFilterDialog));
}

}  // namespace varnesk

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<varnesk::VarneskPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<varnesk::VarneskPlugin>(object); }
