// The plug-ins folder's index of registered names (JSON).
#include <host/loading/module_index.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace host::inline loading {

namespace fs = std::filesystem;

namespace {

constexpr int kFormat = 1;

bool stamp(const fs::path& file, uint64_t& size, int64_t& modified) {
    std::error_code ec;
    size = fs::file_size(file, ec);
    if (ec) return false;
    const auto time = fs::last_write_time(file, ec);
    if (ec) return false;
    modified = static_cast<int64_t>(time.time_since_epoch().count());
    return true;
}

}  // namespace

std::set<std::string> ModuleIndex::holding(const std::string& kind, const std::string& name, bool qualified) const {
    std::set<std::string> wanted{name};
    if (qualified)
        for (size_t colon = name.find(':'); colon != std::string::npos; colon = name.find(':', colon + 1))
            wanted.insert(name.substr(colon + 1));
    std::set<std::string> found;
    for (const IndexedFile& f : files)
        for (const auto& [k, n] : f.names)
            if (k == kind && wanted.count(n)) found.insert(f.fileName);
    return found;
}

bool ModuleIndex::hasModuleThatFailed() const {
    for (const IndexedFile& f : files)
        if (!f.started && fs::path(f.fileName).extension() == ".so") return true;
    return false;
}

std::string moduleIndexText(const ModuleIndex& index) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const IndexedFile& f : index.files) {
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        for (const auto& [kind, name] : f.names) names.push_back({kind, name});
        files.push_back({{"file", f.fileName},
                         {"size", f.size},
                         {"modified", f.modified},
                         {"started", f.started},
                         {"names", std::move(names)}});
    }
    nlohmann::ordered_json doc = {{"format", kFormat}, {"files", std::move(files)}};
    // Names are kept as the modules gave them: bytes that are no UTF-8 are replaced, not refused.
    return doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::optional<ModuleIndex> parseModuleIndex(const std::string& text) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto format = doc.find("format");
    auto files = doc.find("files");
    if (format == doc.end() || *format != kFormat || files == doc.end() || !files->is_array()) return std::nullopt;
    ModuleIndex index;
    try {
        for (const auto& f : *files) {
            IndexedFile file;
            file.fileName = f.at("file").get<std::string>();
            file.size = f.at("size").get<uint64_t>();
            file.modified = f.at("modified").get<int64_t>();
            file.started = f.at("started").get<bool>();
            for (const auto& n : f.at("names")) {
                if (!n.is_array() || n.size() != 2) return std::nullopt;
                file.names.emplace_back(n[0].get<std::string>(), n[1].get<std::string>());
            }
            index.files.push_back(std::move(file));
        }
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return index;
}

std::optional<std::set<std::string>> indexedFolderFiles(const std::string& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::set<std::string> files;
    for (const auto& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        if (name != kModuleIndexFile) files.insert(std::move(name));
    }
    return files;
}

bool stampModuleIndex(const std::string& dir, ModuleIndex& index) {
    for (IndexedFile& f : index.files)
        if (!stamp(fs::path(dir) / f.fileName, f.size, f.modified)) return false;
    return true;
}

bool writeModuleIndex(const std::string& dir, const ModuleIndex& index, std::string& error) {
    const fs::path target = fs::path(dir) / kModuleIndexFile;
    const fs::path temporary = fs::path(dir) / (std::string(kModuleIndexFile) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << moduleIndexText(index);
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        error = "cannot write " + target.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::optional<ModuleIndex> readCurrentModuleIndex(const std::string& dir) {
    std::ifstream in(fs::path(dir) / kModuleIndexFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<ModuleIndex> index = parseModuleIndex(text.str());
    if (!index) return std::nullopt;
    // The same files, each as it was when the index was written.
    std::set<std::string> listed;
    for (const IndexedFile& f : index->files) listed.insert(f.fileName);
    if (listed.size() != index->files.size() || indexedFolderFiles(dir) != listed) return std::nullopt;
    for (const IndexedFile& f : index->files) {
        uint64_t size = 0;
        int64_t modified = 0;
        if (!stamp(fs::path(dir) / f.fileName, size, modified) || size != f.size || modified != f.modified)
            return std::nullopt;
    }
    return index;
}

}  // namespace host::loading
