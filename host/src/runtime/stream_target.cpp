#include <host/runtime/stream_target.hpp>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string_view>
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

// Which of the descriptors 0 to 2 were closed when the process started
// (holdStandardDescriptors), so that a write to one says it was closed.
bool closedAtStart[3] = {false, false, false};

bool allDigits(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

void holdStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        closedAtStart[fd] = true;
        // Opened the other way round, so that any use of it fails as a
        // closed descriptor's would, and no file the run opens takes it.
        const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

int descriptorTarget(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    std::string_view rest(path);
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
        if (rest.starts_with(folder)) {
            rest.remove_prefix(folder.size());
            return allDigits(rest) ? std::atoi(std::string(rest).c_str()) : -1;
        }
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    if (rest.starts_with(own)) {
        rest.remove_prefix(own.size());
        return allDigits(rest) ? std::atoi(std::string(rest).c_str()) : -1;
    }
    return -1;
}

std::string targetName(const std::string& path) {
    switch (descriptorTarget(path)) {
        case 0: return "standard input";
        case 1: return "standard output";
        case 2: return "standard error";
        default: return path;
    }
}

bool descriptorWritable(int fd, std::string& why) {
    if (fd >= 0 && fd <= 2 && closedAtStart[fd]) {
        why = "it is closed";
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        why = errno == EBADF ? "it is closed" : std::strerror(errno);
        return false;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        why = "it is open for reading only";
        return false;
    }
    return true;
}

std::string standardOutputProblem(int cause) {
    std::string why;
    if (!descriptorWritable(STDOUT_FILENO, why)) return why;
    if (cause) return std::strerror(cause);
    // The cause of a write long past is gone; a pipe whose reader quit
    // still tells it.
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode) && ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR))
        return std::strerror(EPIPE);
    return {};
}

bool saveTargetOf(const std::string& path, std::string& target, std::string& error) {
    constexpr int kMostLinks = 40;  // as the system's own limit on a path's links
    std::string name = path;
    for (int links = 0;; ++links) {
        // A descriptor's name (/dev/stdout, /proc/self/fd/1) is written
        // through the descriptor, where it points: its link is not followed.
        if (descriptorTarget(name) >= 0) {
            target = name;
            return true;
        }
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
        const size_t slash = name.rfind('/');
        name = text.front() == '/' || slash == std::string::npos ? text : name.substr(0, slash + 1) + text;
    }
}

bool isStreamTarget(const std::string& path) {
    if (descriptorTarget(path) >= 0) return true;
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

namespace {

// Writes the bytes of `in` to `out` in full; a reader that closes a pipe
// meanwhile is said, never a signal that ends the run.
bool copyAll(int in, int out, bool fifo, const std::string& file, const std::function<bool(const std::string&, int)>& fail) {
    PipeSignalHeld held;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read the temporary file " + file, errno);
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno == EPIPE) {
                held.raised();
                return fail(fifo ? "the reader of the FIFO closed it" : "the reader closed it", 0);
            }
            if (w < 0) return fail("cannot write", errno);
            done += w;
        }
    }
}

}  // namespace

bool copyToStreamTarget(const std::string& file, const std::string& target, std::string& error) {
    const std::string name = targetName(target);
    auto fail = [&](const std::string& what, int cause) {
        error = name + ": " + what + (cause ? std::string(": ") + std::strerror(cause) : std::string());
        return false;
    };
    Descriptor in, out;
    in.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return fail("cannot read the temporary file " + file, errno);
    // A descriptor the process holds is written where it points, at its
    // position (after what was written before, at the end when opened for
    // appending), as any program writes its standard output; what stdio
    // holds for it goes first.
    if (const int fd = descriptorTarget(target); fd >= 0) {
        std::string why;
        if (!descriptorWritable(fd, why)) return fail(why, 0);
        if (fd == STDOUT_FILENO && std::fflush(stdout) != 0) return fail("cannot write", errno);
        if (fd == STDERR_FILENO) std::fflush(stderr);
        return copyAll(in.fd, fd, false, file, fail);
    }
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
    if (!copyAll(in.fd, out.fd, S_ISFIFO(st.st_mode), file, fail)) return false;
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) return fail("cannot write", errno);
    return true;
}

}  // namespace host::runtime
