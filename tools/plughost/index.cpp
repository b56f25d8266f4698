// plughost-index: starts every module of a plug-ins folder once and writes
// the folder's index of the names they registered (modules.index), so that
// plughost can start only the modules that a command names. The build runs
// it whenever a module of its folder changes. No preferences are read or
// written.
#include <host/loading/module_index.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/runtime.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: plughost-index PLUGINS_FOLDER\n";
        return 64;
    }
    const std::string dir = argv[1];
    const auto files = host::indexedFolderFiles(dir);
    if (!files) {
        std::cerr << "plughost-index: cannot read the folder " << dir << "\n";
        return 1;
    }
    host::HostOptions options;
    options.pluginsDir = dir;
    host::Host h(options);
    host::ModuleIndex index;
    {
        host::Runtime runtime(h);
        runtime.startup(dir);
        for (const std::string& name : *files) {
            host::IndexedFile& file = index.files.emplace_back();
            file.fileName = name;
            const host::Module* module = h.plugins().byFileName(name);
            file.started = module && module->started;
            if (file.started) file.names = runtime.registeredNames(*module);
        }
        runtime.shutdown();
    }
    std::string error;
    if (!host::stampModuleIndex(dir, index) || !host::writeModuleIndex(dir, index, error)) {
        std::cerr << "plughost-index: " << (error.empty() ? "a file of " + dir + " cannot be read" : error) << "\n";
        return 1;
    }
    return 0;
}
