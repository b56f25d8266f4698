#include <host/runtime/temporary_files.hpp>

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace host {
namespace {

// Fixed room, so that the signal handler neither allocates nor locks.
constexpr int kSlots = 4;
constexpr size_t kPathRoom = 4096;

struct Slot {
    std::atomic<bool> taken{false};  // owned by a PendingTemporaryFile
    std::atomic<bool> ready{false};  // path holds a name to remove
    char path[kPathRoom];
};
Slot slots[kSlots];

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGXFSZ};

extern "C" void removeAndStop(int signal) {
    for (Slot& s : slots)
        if (s.ready.load()) ::unlink(s.path);
    // End as the signal ends a process without a handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void removeTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeAndStop;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int s : kSignals) {
        // A signal ignored from the start stays ignored: a shell starts a
        // background job with SIGINT ignored so that ^C does not reach it.
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
    // A reader that quits answers a write with EPIPE, which every write
    // checks and says, instead of ending the process without a word.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

PendingTemporaryFile::PendingTemporaryFile(const std::string& path) {
    if (path.size() >= kPathRoom) return;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].ready.store(true);
        slot_ = i;
        return;
    }
}

PendingTemporaryFile::~PendingTemporaryFile() {
    if (slot_ < 0) return;
    slots[slot_].ready.store(false);
    slots[slot_].taken.store(false);
}

}  // namespace host
