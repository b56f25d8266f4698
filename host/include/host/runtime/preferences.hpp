// The host's application preferences: typed entries under "prefix/suffix"
// keys, persisted as JSON in one file (written through a temporary file and
// renamed). An empty path keeps them in memory only.
#pragma once

#include <sdk/sdk.h>

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace host::inline runtime {

class Preferences {
public:
    using Value = std::variant<int32_t, bool, double, std::string, IntPoint>;

    // warn, when given, hears once of a store that could not be saved (a
    // full or read-only file system): "preferences not saved: cannot write
    // PATH: cause". The entries stay for the run.
    explicit Preferences(std::string path = {}, std::function<void(const std::string&)> warn = {});
    // A missing file is an empty store; a file that cannot be read or is no
    // preferences file is refused (at most 16 MB of a regular file are read)
    // and then never written over.
    bool load(std::string& error);
    bool save(std::string& error) const;

    const Value* get(const std::string& prefix, const std::string& suffix) const;
    void put(const std::string& prefix, const std::string& suffix, Value value);  // saves when persistent
    const std::string& path() const { return path_; }
    const std::map<std::string, Value>& entries() const { return entries_; }

private:
    std::string path_;
    bool readOnly_ = false;  // the file could not be read: it is never replaced
    std::function<void(const std::string&)> warn_;
    bool warned_ = false;
    std::map<std::string, Value> entries_;
};

}  // namespace host::runtime
