#include <host/runtime/input_file.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <new>

namespace host::inline runtime {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISFIFO(mode)) return "a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode)) return "a character device, not a regular file";
    if (S_ISBLK(mode)) return "a block device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

}  // namespace

std::string byteLimitText(size_t bytes) {
    if (bytes % (size_t{1} << 30) == 0 && bytes > 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (size_t{1} << 20) == 0 && bytes > 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

InputStatus openInputFile(const std::string& path, size_t maxBytes, std::string& cause, int* fdOut, size_t* sizeOut) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // flag does not matter for the regular files that are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        cause = std::strerror(e);
        return e == ENOENT ? InputStatus::Missing : InputStatus::Refused;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        cause = std::strerror(errno);
        ::close(fd);
        return InputStatus::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        cause = kindOf(st.st_mode);
        ::close(fd);
        return InputStatus::Refused;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        cause = "larger than " + byteLimitText(maxBytes);
        ::close(fd);
        return InputStatus::Refused;
    }
    if (sizeOut) *sizeOut = static_cast<size_t>(st.st_size);
    if (fdOut)
        *fdOut = fd;
    else
        ::close(fd);
    return InputStatus::Ok;
}

InputStatus readInputFileOrMissing(const std::string& path, size_t maxBytes, std::string& bytes, std::string& cause) {
    bytes.clear();
    int fd = -1;
    size_t size = 0;
    const InputStatus status = openInputFile(path, maxBytes, cause, &fd, &size);
    if (status != InputStatus::Ok) return status;
    try {
        bytes.reserve(size);
        // The size may have changed since: read to the end, held to the limit.
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                cause = std::strerror(errno);
                ::close(fd);
                bytes.clear();
                return InputStatus::Refused;
            }
            if (n == 0) break;
            if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
                cause = "larger than " + byteLimitText(maxBytes);
                ::close(fd);
                bytes.clear();
                return InputStatus::Refused;
            }
            bytes.append(chunk, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        bytes.clear();
        bytes.shrink_to_fit();
        cause = "out of memory";
        return InputStatus::Refused;
    }
    ::close(fd);
    return InputStatus::Ok;
}

bool readInputFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& cause) {
    return readInputFileOrMissing(path, maxBytes, bytes, cause) == InputStatus::Ok;
}

bool readInputStream(std::istream& in, size_t maxBytes, std::string& bytes, std::string& cause) {
    bytes.clear();
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const size_t n = static_cast<size_t>(in.gcount());
        if (n > maxBytes - bytes.size()) {
            bytes.clear();
            cause = "larger than " + byteLimitText(maxBytes);
            return false;
        }
        bytes.append(chunk, n);
    }
    if (in.bad()) {
        bytes.clear();
        cause = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace host::runtime
