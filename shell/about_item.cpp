// The About item of the file-format modules, through the kit's About helper
// so that every module's item lands in the same shared sub-menu. In an
// object of its own: a module that never registers it carries no kit code.
#include <shell/shell.hpp>

#include <sdk/kit/about_plugins_helper.hpp>

namespace shell {

ErrorCode RegisterAboutMenuItem(HostMessage* message) {
    PluginGlobals* globals = Globals();
    if (globals == nullptr || message == nullptr) return kUnexpectedException;
    char text[128];
    CopyCStringBounded(text, ThisModule().pluginName != nullptr ? ThisModule().pluginName : "", sizeof text);
    AppendCStringBounded(text, "...", sizeof text);
    return SDKAboutPluginsHelper().AddAboutPluginsMenuItem(message, kSDKAboutPluginsGroupName,
                                                           ai::UnicodeString(kSDKAboutPluginsItemText), text,
                                                           &globals->aboutMenuItem);
}

}  // namespace shell
