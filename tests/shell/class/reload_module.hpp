// The module that the reload test builds as a shared object: a live-effect
// plug-in class whose filter run tells the host, through the dialog
// manager's message alert, that it ran with its suites held.
#pragma once

#include <shell/class/live_effect_shell.hpp>

struct ReloadAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
    static ErrorCode EditEffectParameters(LiveEffectEditMessage* message);
    static ErrorCode RunLiveEffect(LiveEffectGoMessage* message);
};

using ReloadPluginBase = LiveEffectPluginBase<ReloadAlgorithms>;
