// Temporary files that a stopped process must not leave behind: a file
// written beside its destination and renamed into place is registered while
// it is written, and the signals that stop a command-line run (SIGTERM,
// SIGINT, SIGXFSZ for a file grown past the size limit) remove it before the
// process ends as the signal would have ended it. A signal that was ignored
// when the process started stays ignored. SIGPIPE is ignored: a write to a
// pipe whose reader quit answers EPIPE, and the write that failed says so.
#pragma once

#include <string>

namespace host {

// Installs the handlers (and ignores SIGPIPE); once per process, before
// anything is written.
void removeTemporaryFilesOnSignals();

// Holds a path in the registry for its lifetime (a few at a time; a path
// that does not fit the registry's fixed room is not held, and an unused
// temporary file is then left as before).
class PendingTemporaryFile {
public:
    explicit PendingTemporaryFile(const std::string& path);
    ~PendingTemporaryFile();
    PendingTemporaryFile(const PendingTemporaryFile&) = delete;
    PendingTemporaryFile& operator=(const PendingTemporaryFile&) = delete;

private:
    int slot_ = -1;
};

}  // namespace host
