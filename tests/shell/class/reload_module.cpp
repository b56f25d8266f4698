#include "reload_module.hpp"

#include <sdk/kit/entry.hpp>

ErrorCode ReloadAlgorithms::RunParameterDialog(FilterMessage*) { return kNoErr; }

ErrorCode ReloadAlgorithms::RunFilter(FilterMessage*) {
    if (sADMBasic == nullptr || sMenu == nullptr) return kSuiteNotFound;
    sADMBasic->MessageAlert("RunFilter");
    return kNoErr;
}

ErrorCode ReloadAlgorithms::EditEffectParameters(LiveEffectEditMessage*) { return kNoErr; }
ErrorCode ReloadAlgorithms::RunLiveEffect(LiveEffectGoMessage*) { return kNoErr; }

namespace {
class ReloadPlugin final : public ReloadPluginBase {
public:
    explicit ReloadPlugin(PluginRef ref) : ReloadPluginBase(ref, "Reloader") {}
    explicit ReloadPlugin(const State& saved) : ReloadPluginBase(saved) {}
};
}  // namespace

Plugin* CreatePluginObject(PluginRef ref) { return kit::NewPluginObject<ReloadPlugin>(ref); }
Plugin* RestorePluginObject(Plugin* object) { return kit::RestorePluginObjectAs<ReloadPlugin>(object); }
