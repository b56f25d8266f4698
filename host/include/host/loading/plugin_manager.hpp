// Finds, checks, loads and drives the modules. Each file in the plug-ins
// folder is examined without loading it: its resource section must hold a
// plug-in property list (resource 16000) of kind "SPEA", interface version
// 2 and an entry name. Modules are keyed by file (several modules share a
// plug-in name). A file that fails any check is reported and skipped.
#pragma once

#include <host/loading/resources.hpp>

#include <sdk/sdk.h>

#include <memory>
#include <string>
#include <vector>

namespace host::inline runtime {
class Host;
}

namespace host::inline loading {

struct Module {
    std::string path;          // the .so file
    std::string fileName;      // e.g. "Ostrevel.so"; the key
    PluginProperties properties;
    ResourceImage resources;
    void* library = nullptr;   // dlopen handle while loaded
    PluginMainProc entry = nullptr;
    void* globals = nullptr;   // the message's globals slot, kept across calls, unload and reload
    bool started = false;      // start-up answered 0
    bool loaded() const { return library != nullptr; }
    PluginRef ref() const { return reinterpret_cast<PluginRef>(const_cast<Module*>(this)); }
};

struct LoadProblem {
    std::string path;
    std::string reason;
};

class PluginManager {
public:
    explicit PluginManager(Host& host);
    ~PluginManager();

    // Examines every regular file of dir (sorted by name) and keeps the modules
    // that pass the checks; nothing is loaded yet. Problems are returned, not
    // thrown. Files already known (an earlier scan) are skipped.
    std::vector<LoadProblem> scan(const std::string& dir);
    // Adds one file (tests); false with a reason when it fails a check.
    bool addFile(const std::string& path, std::string& reason);

    const std::vector<std::unique_ptr<Module>>& modules() const { return modules_; }
    Module* byFileName(const std::string& fileName) const;
    // The module of a plug-in reference, or null when the reference is foreign.
    Module* byRef(PluginRef ref) const;

    // dlopen(RTLD_LOCAL) and look up the entry that the properties name.
    bool load(Module& module, std::string& error);
    // Loads every module not yet loaded; one that fails is reported and
    // dropped from the list, so the others still load.
    std::vector<LoadProblem> loadAll();
    // Calls the module's entry with a message whose head the host fills
    // (check word, plug-in reference, globals slot, basic services); the
    // globals slot is copied back into the module record after the call.
    // message may be null (a bare head is used). kBadParameter when the
    // module is not loaded.
    ErrorCode call(Module& module, const char* caller, const char* selector, HostMessage* message);

    // "SP Access"/"Unload" then dlclose; the globals slot stays with the host.
    // Nothing happens for a module that is not loaded.
    ErrorCode unload(Module& module);
    // dlopen again, then "SP Access"/"Reload" with the kept globals slot;
    // kFileError when the file no longer loads. Nothing happens when loaded.
    ErrorCode reload(Module& module);

private:
    Host& host_;
    std::vector<std::unique_ptr<Module>> modules_;
};

}  // namespace host::loading
