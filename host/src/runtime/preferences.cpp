#include <host/runtime/preferences.hpp>
#include <host/runtime/input_file.hpp>

#include <nlohmann/json.hpp>

#include <host/runtime/stream_target.hpp>
#include <host/runtime/temporary_files.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace host::inline runtime {

namespace {
// Removes a temporary file unless it was renamed into place (also when a
// signal stops the run meanwhile).
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::string path) : path_(std::move(path)), pending_(path_) {}
    ~TemporaryFileGuard() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void release() { path_.clear(); }

private:
    std::string path_;
    PendingTemporaryFile pending_;
};

std::string joinKey(const std::string& prefix, const std::string& suffix) { return prefix + "/" + suffix; }
}  // namespace

Preferences::Preferences(std::string path, std::function<void(const std::string&)> warn)
    : path_(std::move(path)), warn_(std::move(warn)) {}

bool Preferences::load(std::string& error) {
    entries_.clear();
    readOnly_ = false;
    if (path_.empty()) return true;
    std::string text;
    std::string cause;
    switch (readInputFileOrMissing(path_, kMaxPreferencesBytes, text, cause)) {
        case InputStatus::Missing: return true;  // no file yet
        case InputStatus::Refused:
            // Not a file that can be read (a device, a FIFO, a folder, too
            // large): it is left alone, never replaced by what this run keeps.
            error = "cannot read " + path_ + ": " + cause;
            readOnly_ = true;
            return false;
        case InputStatus::Ok: break;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "cannot read " + path_ + ": not a preferences file";
        readOnly_ = true;
        return false;
    }
    for (auto& [key, v] : j.items()) {
        if (!v.is_object() || !v.contains("type") || !v.contains("value")) continue;
        const std::string type = v["type"].is_string() ? v["type"].get<std::string>() : "";
        const auto& val = v["value"];
        if (type == "integer" && val.is_number_integer()) entries_[key] = val.get<int32_t>();
        else if (type == "boolean" && val.is_boolean()) entries_[key] = val.get<bool>();
        else if (type == "real" && val.is_number()) entries_[key] = val.get<double>();
        else if (type == "string" && val.is_string()) entries_[key] = val.get<std::string>();
        else if (type == "point" && val.is_array() && val.size() == 2 && val[0].is_number_integer() &&
                 val[1].is_number_integer())
            entries_[key] = IntPoint{val[0].get<int32_t>(), val[1].get<int32_t>()};
    }
    return true;
}

bool Preferences::save(std::string& error) const {
    if (path_.empty() || readOnly_) return true;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : entries_) {
        nlohmann::json e;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) e = {{"type", "integer"}, {"value", v}};
                else if constexpr (std::is_same_v<T, bool>) e = {{"type", "boolean"}, {"value", v}};
                else if constexpr (std::is_same_v<T, double>) e = {{"type", "real"}, {"value", v}};
                else if constexpr (std::is_same_v<T, std::string>) e = {{"type", "string"}, {"value", v}};
                else e = {{"type", "point"}, {"value", {v.h, v.v}}};
            },
            value);
        j[key] = e;
    }
    // A new file of a name no one else has (mkstemp: never a link planted
    // beside the store, never the file of another run saving at the same
    // time), renamed over the store when it is whole.
    const std::string text = j.dump(2) + "\n";
    // Through a symbolic link, the file it names is replaced, and the link stays.
    std::string file;
    if (!saveTargetOf(path_, file, error)) {
        error = "cannot write " + error;
        return false;
    }
    const std::filesystem::path target(file);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    TemporaryFileGuard guard(temp);
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path_ + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // The store keeps its permissions; a new one is the user's alone.
    struct stat st {};
    const mode_t mode = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777) : 0600;
    if (fchmod(fd, mode) != 0 || ::close(fd) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + path_ + ": " + std::strerror(errno);
        return false;
    }
    guard.release();
    return true;
}

const Preferences::Value* Preferences::get(const std::string& prefix, const std::string& suffix) const {
    auto it = entries_.find(joinKey(prefix, suffix));
    return it == entries_.end() ? nullptr : &it->second;
}

void Preferences::put(const std::string& prefix, const std::string& suffix, Value value) {
    entries_[joinKey(prefix, suffix)] = std::move(value);
    std::string error;
    if (!save(error) && !warned_ && warn_) {
        warned_ = true;
        warn_("preferences not saved: " + error);
    }
}

}  // namespace host::runtime
