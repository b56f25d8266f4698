// One host run of plughost: the host with its options, the progress line,
// and where each kind of message goes. Shared by the single commands and
// the batch.
#pragma once

#include "plughost.hpp"
#include "summary.hpp"

#include <host/runtime/host.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/runtime/runtime.hpp>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace plughost {

// Where messages go: results to out, the rest to err, each line after the
// prefix (a batch step's "[3] "). Quiet keeps errors and summaries only,
// and the module's error boxes and alerts, which then go to err.
class Reporter {
public:
    Reporter(std::ostream& out, std::ostream& err, bool quiet) : out_(out), err_(err), quiet_(quiet) {}
    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    void result(const std::string& text);   // kept as written (lines end with '\n')
    void warning(const std::string& text);  // "plughost: warning: text"
    void note(const std::string& text);     // to err as written, unless quiet
    void error(const std::string& text);    // "plughost: text"
    void summary(const ChangeSummary& summary);
    // The transcript's events from `from` on: script problems as warnings, the rest as results.
    void transcript(const host::Transcript& transcript, size_t from);
    bool quiet() const { return quiet_; }

private:
    void lines(std::ostream& to, const std::string& lead, const std::string& text);
    std::ostream& out_;
    std::ostream& err_;
    bool quiet_;
    std::string prefix_;
};

// A progress line on a terminal, rewritten in place while an operation polls.
class ProgressLine {
public:
    explicit ProgressLine(std::ostream& err);
    ~ProgressLine() { finish(); }
    void show(int32_t current, int32_t maximum, const std::string& text);
    void finish();

private:
    std::ostream& err_;
    bool terminal_;
    bool shown_ = false;
};

// The host calls that answered the memory error (memory, or the document's
// limit on art) from the moment this was made or restarted.
class HostCallFailures {
public:
    explicit HostCallFailures(const host::Host& h) : h_(h), mark_(h.outOfMemoryAnswers()) {}
    size_t count() const { return static_cast<size_t>(h_.outOfMemoryAnswers() - mark_); }
    void restart() { mark_ = h_.outOfMemoryAnswers(); }

private:
    const host::Host& h_;
    uint64_t mark_;
};

// What an operation came to once its host calls are counted: a module that
// answered 0 although host calls failed meanwhile did not do all it
// reports, so the run fails (exit 1, nothing saved).
host::RunResult withHostCallFailures(host::RunResult result, size_t failed);

// An error for a name that names nothing ('no filter "X" ...', 'no palette
// "X" ...', also live effects, tools and file formats) with the name a user
// types (a menu title, a palette's window-menu item) nearest to X; other
// errors as they are.
std::string withSuggestion(const std::string& error, host::Host& h, const host::Runtime& runtime);

// The result of a step that ran out of memory in the host or in plughost.
host::RunResult outOfMemory();

// The host options of the command line's options (preferences file made
// ready); the host's warnings go to report.
host::HostOptions hostOptions(const Options& options, Reporter& report);

// What a command came to, as an exit status with its message.
int finish(const host::RunResult& result, Reporter& report);

// Whether the folder that a file would be written to exists and can be
// written; false with the reason.
bool writableFolderFor(const std::string& file, std::string& error);

// Whether a file of the plug-ins folder that did not load is worth a
// warning: it looks like a module (a shared object, a module that did not
// start) or it is the folder itself. Other files (notes, data) are named by
// list --verbose alone.
bool looksLikeModule(host::Host& h, const host::LoadProblem& problem);

// Whether the plug-ins folder exists; false with the reason.
bool pluginsFolderExists(const std::string& dir, std::string& error);

// The batch (batch.cpp): reads the script, checks it whole against the
// started modules, then runs its steps.
int runBatch(const Options& options, std::istream& in, Reporter& report, std::ostream& err);

}  // namespace plughost
