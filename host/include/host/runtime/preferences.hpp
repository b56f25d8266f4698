// The host's application preferences: typed entries under "prefix/suffix"
// keys, persisted as JSON in one file (written through a temporary file and
// renamed). An empty path keeps them in memory only.
#pragma once

#include <sdk/sdk.h>

#include <map>
#include <string>
#include <variant>

namespace host::inline runtime {

class Preferences {
public:
    using Value = std::variant<int32_t, bool, double, std::string, IntPoint>;

    explicit Preferences(std::string path = {});
    bool load(std::string& error);  // a missing file is an empty store
    bool save(std::string& error) const;

    const Value* get(const std::string& prefix, const std::string& suffix) const;
    void put(const std::string& prefix, const std::string& suffix, Value value);  // saves when persistent
    const std::string& path() const { return path_; }
    const std::map<std::string, Value>& entries() const { return entries_; }

private:
    std::string path_;
    std::map<std::string, Value> entries_;
};

}  // namespace host::runtime
