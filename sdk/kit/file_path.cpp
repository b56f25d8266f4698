#include <sdk/kit/file_path.hpp>

#include <vector>

namespace ai {

std::string_view FilePath::LastComponent() const {
    std::string_view p(path_);
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

UnicodeString FilePath::GetFileName() const { return UnicodeString::FromUtf8(LastComponent()); }

UnicodeString FilePath::GetFileNameNoExt() const {
    std::string_view name = LastComponent();
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return UnicodeString::FromUtf8(name);
}

UnicodeString FilePath::GetFileExtension() const {
    const std::string_view name = LastComponent();
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return UnicodeString();
    return UnicodeString::FromUtf8(name.substr(dot + 1));
}

FilePath FilePath::GetParent() const {
    std::string_view p(path_);
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    if (slash == std::string_view::npos) return FilePath();
    return FromUtf8(slash == 0 ? std::string_view("/") : p.substr(0, slash));
}

FilePath& FilePath::AddComponent(const UnicodeString& component) {
    std::string part = component.ToUtf8();
    while (!part.empty() && part.front() == '/') part.erase(0, 1);
    if (part.empty()) return *this;
    if (!path_.empty() && path_.back() != '/') path_.push_back('/');
    path_ += part;
    return *this;
}

ErrorCode FilePath::FromHost(const FilePathSuite& suite, FilePathHandle handle, FilePath& out) {
    if (suite.GetAsPlatformPath == nullptr) return kBadParameter;
    // Paths are bounded by the system's own limit.
    std::vector<char> buffer(4097, '\0');
    const ErrorCode error = suite.GetAsPlatformPath(handle, buffer.data(), static_cast<int32_t>(buffer.size()));
    if (error != kNoErr) return error;
    buffer.back() = '\0';
    out = FromUtf8(buffer.data());
    return kNoErr;
}

ErrorCode FilePath::ToHost(const FilePathSuite& suite, FilePathHandle handle) const {
    if (suite.SetFromPlatformPath == nullptr) return kBadParameter;
    return suite.SetFromPlatformPath(handle, path_.c_str());
}

}  // namespace ai
