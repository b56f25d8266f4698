#include <host/dialogs.hpp>
#include <host/host.hpp>
#include <host/suite_server.hpp>

namespace host {
DialogManager::DialogManager(Host& host) : host_(host) {}
DialogManager::~DialogManager() = default;
void registerDialogSuites(SuiteServer&) {}
}  // namespace host
