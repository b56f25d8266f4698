// One host run of plughost: the host with its options, the progress line,
// and where each kind of message goes. Shared by the single commands and
// the batch.
#pragma once

#include "plughost.hpp"
#include "summary.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/runtime/runtime.hpp>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plughost {

// Where messages go: results to out, the rest to err, each line after the
// prefix (a batch step's "[3] "). Quiet keeps errors and summaries only,
// and what the modules showed to be read (alerts, error boxes, notices:
// every modal dialog that offers nothing to set), which then go to err.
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
    // Results go to standard error: standard output carries a saved document.
    void keepOutputForDocuments() { documentsOnOut_ = true; }
    // Flushes out and tells whether everything written to it arrived; the
    // first time it did not, says so ("cannot write standard output: WHY;
    // THEN").
    bool outputReached(const std::string& then = {});

private:
    void lines(std::ostream& to, const std::string& lead, const std::string& text);
    void flushOutput();
    void noteOutputCause();  // keeps the first cause out failed with
    bool documentsOnOut_ = false;
    bool outputLostSaid_ = false;
    int outCause_ = 0;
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

// After a step that ended in a host error (a module answering the code a
// host call gave it, or the memory error a run went on after): one error
// line naming the latest call since the refusal count stood at `since` that
// answered that code, with what it refused (the limit and the count, or the
// call and the cause). Nothing for success, cancel or a code no host call
// answered.
void reportHostRefusal(const host::Host& h, uint64_t since, const host::RunResult& result, Reporter& report);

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

// Why an operation that answered 'STOP' stopped, when nobody cancelled it:
// no dialog from the transcript's event fromEvent on ended with its cancel
// item, no question was answered no and the cancel check never answered
// yes. Then the stop is the module's own: "the module stopped ('STOP') with
// nothing selected, after its notice "..."; nothing was cancelled", with the
// selection the operation started from (when it works on one) and the texts
// of the last notice it showed. Empty when somebody cancelled.
std::string ownStop(host::Host& h, size_t fromEvent, std::optional<size_t> selected);

// What a command came to, as an exit status with its message: for 'STOP',
// ownStop when the module stopped on its own, else "cancelled ('STOP')".
int finish(const host::RunResult& result, Reporter& report, const std::string& ownStop = {});

// Whether the cancel check answered yes to a poll made after the count of
// polls stood at `since`. The user asked the operation to stop, so it is
// cancelled whatever the module answered after (many modules answer 0 with
// half their work done, or nothing done): nothing of it is saved.
bool cancelCheckAnsweredYes(const host::Host& h, int64_t since);
// A result the cancel check stopped: 'STOP' unless the module answered an
// error of its own, or the host refused a call.
bool stoppedByCancelCheck(const host::Host& h, int64_t since, const host::RunResult& result);
// Says that the run was cancelled by the cancel check, and what follows
// ("nothing is saved"); exit 2.
int finishCancelled(const host::Host& h, Reporter& report, const std::string& then);

// A placement that answered 0 but whose module reported in the message log
// that it could not read the file (an entry whose title ends in "Error", as
// the statistic data format writes with the file shown in a frame): the
// module holds no data, so what follows it would work without it. The
// problem names the file and the entry; empty when the placement read the
// file. fromEvent: the transcript's first event of the placement.
std::string placementFailure(const host::Host& h, size_t fromEvent, const std::string& file, const std::string& then);

// A dialog script against the dialogs of the modules that run (their
// dialog resources, by id and by the names the resources declare): the
// first entry that names none of them, or an action on an item that the
// dialog it names lacks, with "did you mean" for a mistyped name; empty
// when every entry fits. Question entries are not dialogs and pass.
std::string checkDialogScript(host::Host& h, const std::vector<host::DialogScriptEntry>& entries,
                              const std::vector<PluginRef>& plugins);

// Whether any script problem from the transcript's event fromEvent on
// refused the script (TranscriptEvent::refused).
bool scriptRefused(const host::Host& h, size_t fromEvent);

// Whether a file can be written: it names no folder, and the folder it
// would be written to (through symbolic links, the folder of the file they
// name) exists and can be written; false with the reason.
bool writableFolderFor(const std::string& file, std::string& error);

// Whether a file a command or a step reads can be opened: a regular file
// of at most maxBytes; false with "FILE: cause".
bool readableInput(const std::string& file, size_t maxBytes, std::string& error);
// Whether path names what standard output writes to (/dev/stdout, the file
// or pipe it was sent to).
bool isStandardOutput(const std::string& path);
// Whether the preferences file that --preferences names can be read (a
// missing one is an empty store, to be made); error says why not.
bool preferencesReadable(const Options& o, std::string& error);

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
