// ai::FilePath: a file-system path of this system (UTF-8, '/' separated)
// with the few queries the modules make: full path, file name, extension,
// parent folder. Conversions to and from ai::UnicodeString and to and from
// a host file-path handle.
#ifndef CARTO_SDK_KIT_FILE_PATH_HPP
#define CARTO_SDK_KIT_FILE_PATH_HPP

#include <sdk/kit/unicode_string.hpp>
#include <sdk/suites.h>

#include <string>
#include <string_view>

namespace ai {

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(const UnicodeString& path) : path_(path.ToUtf8()) {}
    static FilePath FromUtf8(std::string_view path) {
        FilePath p;
        p.path_ = std::string(path);
        return p;
    }

    bool IsEmpty() const { return path_.empty(); }
    const std::string& Utf8() const { return path_; }
    UnicodeString GetFullPath() const { return UnicodeString::FromUtf8(path_); }
    // The last component ("map.vro" of "/data/map.vro").
    UnicodeString GetFileName() const;
    // The last component without its extension ("map").
    UnicodeString GetFileNameNoExt() const;
    // The extension without the dot ("vro"); empty when there is none.
    UnicodeString GetFileExtension() const;
    // The path without its last component ("/data").
    FilePath GetParent() const;
    // Appends one component with a single separator.
    FilePath& AddComponent(const UnicodeString& component);

    friend bool operator==(const FilePath&, const FilePath&) = default;

    static ErrorCode FromHost(const FilePathSuite& suite, FilePathHandle handle, FilePath& out);
    ErrorCode ToHost(const FilePathSuite& suite, FilePathHandle handle) const;

private:
    std::string_view LastComponent() const;
    std::string path_;
};

}  // namespace ai

#endif
