#include <host/host.hpp>
#include <host/registry.hpp>
#include <host/suite_server.hpp>

namespace host {
Registry::Registry(Host& host) : host_(host) {}
Registry::~Registry() = default;
void registerRegistrationSuites(SuiteServer&) {}
}  // namespace host
