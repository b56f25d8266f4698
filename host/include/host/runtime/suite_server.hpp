// Serves suites by name and version. Each part of the host adds the suite
// tables it implements when the host is constructed; a module acquires and
// releases them through the basic services, and the server counts what is
// still held.
#pragma once

#include <sdk/sdk.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace host::inline runtime {

class Host;

class SuiteServer {
public:
    explicit SuiteServer(Host& host);

    // Makes table available under name and version (replaces an earlier one).
    void add(const std::string& name, int32_t version, const void* table);
    // The table, or null when nothing is served under that name and version.
    const void* find(const std::string& name, int32_t version) const;

    // Acquire and release as the basic services do: kSuiteNotFound for an
    // unknown name or version; each successful acquisition is counted until
    // released (Host::counters().suiteAcquisitions).
    ErrorCode acquire(const char* name, int32_t version, const void** suite);
    ErrorCode release(const char* name, int32_t version);

    // Outstanding acquisitions of one suite.
    int64_t held(const std::string& name, int32_t version) const;

private:
    Host& host_;
    std::map<std::pair<std::string, int32_t>, const void*> tables_;
    std::map<std::pair<std::string, int32_t>, int64_t> held_;
};

// Each part of the host adds its suites with one of these (called by Host's constructor).
void registerRegistrationSuites(SuiteServer& server);  // filter, menu, notifier, live effect, file format, tool, plug-in, access
void registerEmptySuites(SuiteServer& server);         // suites acquired by the modules' tables but never called

}  // namespace host::runtime

namespace host::inline suites {
void registerDocumentSuites(SuiteServer& server);      // art, paths, layers, document, dictionary, memory, user, ...
}
namespace host::inline dialogs {
void registerDialogSuites(SuiteServer& server);        // the dialog manager's suites
}
