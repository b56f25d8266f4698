// Helpers shared by the resource and plug-in manager tests: a temporary
// folder, whole-file reads and writes, byte patching of module copies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace restest {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("carto-res-") + std::to_string(::getpid()) + "-" +
                           (info ? std::string(info->test_suite_name()) + "-" + info->name() : "x");
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Offset of the first occurrence of pattern in bytes, or npos.
inline size_t find(const std::vector<uint8_t>& bytes, const std::string& pattern) {
    auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end(),
                          [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

// Offset of the data of the plug-in property with the given (byte-reversed)
// key inside a file or image, e.g. "dnik" for 'kind'.
inline size_t propertyData(const std::vector<uint8_t>& bytes, const std::string& reversedKey) {
    const size_t at = find(bytes, "EBDA" + reversedKey);
    return at == std::string::npos ? at : at + 16;
}

}  // namespace restest
