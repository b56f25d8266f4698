// The kit's entry routine: the PluginMain of every class-based module.
//
// A class-based module links the kit and supplies the two functions below;
// the kit's PluginMain creates, drives, restores and deletes the module's
// plug-in object (see sdk/kit/plugin.hpp for the protocol). PluginMain is
// the only symbol the kit exports; it catches every exception, so none
// ever reaches the host: ai::Error gives its code, anything else 'CANT'.
// A non-zero result other than a cancel or an unhandled message is shown
// through the error report before it goes back to the host (once per code
// and call, also when the module's own guard has shown it already).
#ifndef CARTO_SDK_KIT_ENTRY_HPP
#define CARTO_SDK_KIT_ENTRY_HPP

#include <sdk/kit/plugin.hpp>
#include <sdk/messages.h>

// Supplied by the module. CreatePluginObject builds the module's plug-in
// object in a host block with kit::NewPluginObject (the kit relies on the
// block layout that one makes) or answers null when the block cannot be
// had; an exception of the constructor may pass.
Plugin* CreatePluginObject(PluginRef pluginRef);
// Supplied by the module: re-constructs the object the host kept across an
// unload in place (kit::RestorePluginObjectAs) and returns it.
Plugin* RestorePluginObject(Plugin* object);

namespace kit {
// Defined beside PluginMain: code that refers to it brings the kit's entry
// routine into the module (nothing in a module calls PluginMain itself).
extern const int kEntryRoutine;
}  // namespace kit

extern "C" __attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller, const char* selector,
                                                                        void* message);

#endif
