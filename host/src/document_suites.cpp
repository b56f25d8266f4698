#include <host/host.hpp>
#include <host/suite_server.hpp>

namespace host {
void registerDocumentSuites(SuiteServer&) {}
}  // namespace host
