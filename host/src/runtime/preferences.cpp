#include <host/runtime/preferences.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace host::inline runtime {

namespace {
std::string joinKey(const std::string& prefix, const std::string& suffix) { return prefix + "/" + suffix; }
}  // namespace

Preferences::Preferences(std::string path) : path_(std::move(path)) {}

bool Preferences::load(std::string& error) {
    entries_.clear();
    if (path_.empty()) return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return true;  // no file yet
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path_ + ": not a preferences file";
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
    if (path_.empty()) return true;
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
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = temp + ": cannot write";
            return false;
        }
        out << j.dump(2) << "\n";
        if (!out) {
            error = temp + ": cannot write";
            return false;
        }
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        error = path_ + ": cannot replace";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

const Preferences::Value* Preferences::get(const std::string& prefix, const std::string& suffix) const {
    auto it = entries_.find(joinKey(prefix, suffix));
    return it == entries_.end() ? nullptr : &it->second;
}

void Preferences::put(const std::string& prefix, const std::string& suffix, Value value) {
    entries_[joinKey(prefix, suffix)] = std::move(value);
    std::string ignored;
    save(ignored);
}

}  // namespace host::runtime
