// Placeholder until the plug-in manager lands.
#include <host/host.hpp>
#include <host/plugin_manager.hpp>

namespace host {
PluginManager::PluginManager(Host& host) : host_(host) {}
PluginManager::~PluginManager() = default;
}  // namespace host
