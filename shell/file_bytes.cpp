// Apart from the registration, so that reading a file does not bring the
// module's shell along.
#include <shell/file_formats.hpp>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace shell {

bool ReadFileBytes(const char* path, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    if (path == nullptr) return false;
    // Only a regular file: a device would never end, a FIFO would wait for a writer.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        // A file that grows while it is read is still held to the bound.
        if (static_cast<std::size_t>(in.gcount()) > maxBytes - bytes.size()) {
            bytes.clear();
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) bytes.clear();
    return !in.bad();
}

bool IsUtf16Text(std::string_view bytes) {
    if (bytes.size() < 2) return false;
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return true;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] == '\0') ++zeros[at % 2];
    const std::size_t pairs = bytes.size() / 2;
    return (zeros[0] == 0 && zeros[1] * 2 >= pairs) || (zeros[1] == 0 && zeros[0] * 2 >= pairs);
}

}  // namespace shell
