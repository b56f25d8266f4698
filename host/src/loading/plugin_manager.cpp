// The plug-in manager: examines files without loading them, then loads,
// calls, unloads and reloads the modules that passed.
#include <host/loading/plugin_manager.hpp>

#include <host/loading/module_index.hpp>

#include <host/runtime/host.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace host::inline loading {

namespace {

constexpr const char* kExpectedKind = "SPEA";
constexpr int32_t kExpectedInterfaceVersion = 2;

std::string lastDlError() {
    const char* e = dlerror();
    return e ? e : "unknown dynamic loader error";
}

// dlopen with the module isolated from every other one, then the entry.
bool openModule(Module& module, std::string& error) {
    dlerror();
    void* library = dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = module.path + ": cannot load: " + lastDlError();
        return false;
    }
    dlerror();
    void* symbol = dlsym(library, module.properties.entryName.c_str());
    if (!symbol) {
        error = module.path + ": no entry '" + module.properties.entryName + "': " + lastDlError();
        dlclose(library);
        return false;
    }
    module.library = library;
    module.entry = reinterpret_cast<PluginMainProc>(symbol);
    return true;
}

void closeModule(Module& module) {
    if (module.library) dlclose(module.library);
    module.library = nullptr;
    module.entry = nullptr;
}

}  // namespace

PluginManager::PluginManager(Host& host) : host_(host) {}

// Modules still loaded here were not shut down by the runtime; their code goes
// away with the manager.
PluginManager::~PluginManager() {
    for (auto& m : modules_) closeModule(*m);
}

std::vector<LoadProblem> PluginManager::scan(const std::string& dir) {
    std::vector<LoadProblem> problems;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) {
        problems.push_back({dir, "cannot read the plug-ins folder: " + ec.message()});
        return problems;
    }
    for (const auto& entry : it) {
        std::error_code typeError;
        // The folder's index of names is the host's own file, not a module.
        if (entry.is_regular_file(typeError) && entry.path().filename() != kModuleIndexFile)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        if (byFileName(f.filename().string())) continue;  // a second scan keeps what it has
        std::string reason;
        if (!addFile(f.string(), reason)) problems.push_back({f.string(), reason});
    }
    return problems;
}

bool PluginManager::addFile(const std::string& path, std::string& reason) {
    auto module = std::make_unique<Module>();
    module->path = path;
    module->fileName = std::filesystem::path(path).filename().string();
    if (byFileName(module->fileName)) {
        reason = "a module of the file name " + module->fileName + " is already known";
        return false;
    }

    std::vector<uint8_t> section;
    if (!readResourceSection(path, section, reason)) return false;
    std::string error;
    auto image = decodeResourceImage(section, error);
    if (!image) {
        reason = path + ": damaged resources: " + error;
        return false;
    }
    const auto* bytes = image->pluginPropertyBytes();
    if (!bytes) {
        reason = path + ": no plug-in property list " + std::to_string(ResourceImage::kPluginPropertyId);
        return false;
    }
    auto properties = parsePluginProperties(*bytes, error);
    if (!properties) {
        reason = path + ": damaged plug-in property list: " + error;
        return false;
    }
    if (properties->kind != kExpectedKind) {
        reason = path + ": plug-in kind '" + properties->kind + "' is not '" + kExpectedKind + "'";
        return false;
    }
    if (properties->interfaceVersion != kExpectedInterfaceVersion) {
        reason = path + ": interface version " + std::to_string(properties->interfaceVersion) + " is not " +
                 std::to_string(kExpectedInterfaceVersion);
        return false;
    }
    if (properties->entryName.empty()) {
        reason = path + ": the plug-in property list names no entry";
        return false;
    }
    module->properties = std::move(*properties);
    module->resources = std::move(*image);
    modules_.push_back(std::move(module));
    return true;
}

Module* PluginManager::byFileName(const std::string& fileName) const {
    for (const auto& m : modules_)
        if (m->fileName == fileName) return m.get();
    return nullptr;
}

Module* PluginManager::byRef(PluginRef ref) const {
    if (!ref) return nullptr;
    for (const auto& m : modules_)
        if (m->ref() == ref) return m.get();
    return nullptr;
}

bool PluginManager::load(Module& module, std::string& error) {
    if (module.loaded()) return true;
    return openModule(module, error);
}

std::vector<LoadProblem> PluginManager::loadAll() {
    std::vector<LoadProblem> problems;
    for (auto it = modules_.begin(); it != modules_.end();) {
        std::string error;
        if (load(**it, error)) {
            ++it;
        } else {
            problems.push_back({(*it)->path, error});
            it = modules_.erase(it);
        }
    }
    return problems;
}

ErrorCode PluginManager::call(Module& module, const char* caller, const char* selector, HostMessage* message) {
    if (!module.loaded() || !caller || !selector) return kBadParameter;
    HostMessage plain{};
    HostMessage* m = message ? message : &plain;
    m->checkWord = kHostMessageCheck;
    m->plugin = module.ref();
    m->globals = module.globals;
    m->basic = host_.basicServices();
    const ErrorCode result = module.entry(caller, selector, m);
    module.globals = m->globals;
    return result;
}

ErrorCode PluginManager::unload(Module& module) {
    if (!module.loaded()) return kNoErr;
    HostMessage message{};
    const ErrorCode result = call(module, kCallerAccess, kSelectorUnload, &message);
    closeModule(module);
    return result;
}

ErrorCode PluginManager::reload(Module& module) {
    if (module.loaded()) return kNoErr;
    std::string error;
    if (!openModule(module, error)) return kFileError;
    HostMessage message{};
    return call(module, kCallerAccess, kSelectorReload, &message);
}

}  // namespace host::loading
