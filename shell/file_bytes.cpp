// Apart from the registration, so that reading a file does not bring the
// module's shell along.
#include <shell/file_formats.hpp>

#include <fstream>

namespace shell {

bool ReadFileBytes(const char* path, std::string& bytes) {
    bytes.clear();
    if (path == nullptr) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

}  // namespace shell
