#include <host/runtime/stream_target.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>

namespace host::inline runtime {

namespace {

// Closes a descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Holds SIGPIPE back while bytes go to a pipe, so that a reader that quits
// answers the write with EPIPE, said as such, instead of ending the process;
// a SIGPIPE that the writes raised is taken away before the mask returns.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &before_) == 0;
        // One already waiting was not raised here: it is left to arrive.
        pendingBefore_ = held_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalHeld() {
        if (!held_) return;
        if (raised_ && !pendingBefore_) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    void raised() { raised_ = true; }

private:
    sigset_t pipe_{}, before_{};
    bool held_ = false, pendingBefore_ = false, raised_ = false;
};

}  // namespace

bool saveTargetOf(const std::string& path, std::string& target, std::string& error) {
    constexpr int kMostLinks = 40;  // as the system's own limit on a path's links
    std::string name = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = name;
            return true;
        }
        if (links == kMostLinks) {
            error = path + ": " + std::strerror(ELOOP);
            return false;
        }
        std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = 0;
        for (;;) {
            n = ::readlink(name.c_str(), text.data(), text.size());
            if (n < 0 || static_cast<size_t>(n) < text.size()) break;
            text.resize(text.size() * 2);  // the link grew meanwhile
        }
        if (n <= 0) {
            error = path + ": cannot read the link " + name + (n < 0 ? std::string(": ") + std::strerror(errno) : "");
            return false;
        }
        text.resize(static_cast<size_t>(n));
        // A descriptor's link in /proc names a pipe or socket ("pipe:[42]"),
        // no path: opening the link itself opens what it stands for, as
        // /dev/stdout does.
        if (text.front() != '/' && name.starts_with("/proc/") && text.find(":[") != std::string::npos &&
            text.back() == ']') {
            target = name;
            return true;
        }
        const size_t slash = name.rfind('/');
        name = text.front() == '/' || slash == std::string::npos ? text : name.substr(0, slash + 1) + text;
    }
}

bool isStreamTarget(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string streamTemporaryPattern(const std::string& target) {
    const char* folder = std::getenv("TMPDIR");
    std::string dir = folder && *folder == '/' ? folder : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() > 64) base.resize(64);
    return (dir == "/" ? std::string() : dir) + "/.plughost-" + base + ".XXXXXX";
}

bool copyToStreamTarget(const std::string& file, const std::string& target, std::string& error) {
    auto fail = [&](const std::string& what, int cause) {
        error = target + ": " + what + (cause ? std::string(": ") + std::strerror(cause) : std::string());
        return false;
    };
    Descriptor in, out;
    in.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return fail("cannot read the temporary file " + file, errno);
    // Without blocking: a FIFO that no process reads answers at once.
    out.fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out.fd < 0) {
        const int e = errno;
        struct stat st {};
        const bool known = ::stat(target.c_str(), &st) == 0;
        if (known && S_ISFIFO(st.st_mode) && e == ENXIO) return fail("the FIFO has no reader", 0);
        if (known && S_ISSOCK(st.st_mode)) return fail("a socket, not a file, device or FIFO", 0);
        return fail("cannot open", e);
    }
    struct stat st {};
    if (::fstat(out.fd, &st) != 0) return fail("cannot write", errno);
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return fail("is no longer a device or FIFO", 0);
    // Once open, the bytes wait for a slow reader as cp's would.
    const int flags = ::fcntl(out.fd, F_GETFL);
    if (flags < 0 || ::fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail("cannot write", errno);
    PipeSignalHeld held;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read the temporary file " + file, errno);
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno == EPIPE) {
                held.raised();
                return fail(S_ISFIFO(st.st_mode) ? "the reader of the FIFO closed it" : "the reader closed it", 0);
            }
            if (w < 0) return fail("cannot write", errno);
            done += w;
        }
    }
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) return fail("cannot write", errno);
    return true;
}

}  // namespace host::runtime
