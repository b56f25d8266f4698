// The stand-in host application: one object that owns the open document,
// the memory manager, the loaded modules, the registrations, the dialog
// manager, preferences, user services and the transcript, and serves the
// suites to the modules. The suites' C functions reach it through
// Host::current(); one Host is current at a time.
#pragma once

#include <host/model/document.hpp>
#include <host/dialogs/transcript.hpp>

#include <sdk/sdk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host::inline loading {
class PluginManager;
}
namespace host::inline dialogs {
class DialogManager;
}

namespace host::inline runtime {

class MemoryManager;
class Registry;
class Preferences;
class SuiteServer;

// Live resources, so that a test can assert that a run left nothing behind.
struct Counters {
    int64_t liveHandles = 0;        // memory handles not yet disposed (module-made and host-made)
    int64_t liveBlocks = 0;         // blocks from the basic services not yet freed
    int64_t liveArtSets = 0;
    int64_t dictionaryRefs = 0;     // dictionary references handed to modules, not yet released
    int64_t suiteAcquisitions = 0;  // acquisitions not yet released
    int64_t textRanges = 0;
    int64_t unicodeStrings = 0;
    int64_t filePaths = 0;
};

// Cancel check and progress, scriptable for tests and the command line.
struct UserServices {
    int64_t cancelAfter = -1;  // the cancel check answers yes from its N-th poll (1-based); -1 never
    int64_t polls = 0;
    std::function<void(int32_t current, int32_t maximum, const std::string& text)> progress;
    std::string progressText;
};

// A test's forced failure of one suite function (Host::failSuiteCall).
struct SuiteFault {
    std::string function;  // the function's name in its suite struct, such as "NewArt"
    int64_t callsLeft = 0; // the call that fails when this reaches 1; 0: nothing armed
    ErrorCode code = kNoErr;
};

// A host call that answered an error: the suite function, its code and,
// where the host can say it, what it refused in words (the limit and the
// count, the value and why).
struct HostRefusal {
    const char* function = nullptr;  // its field name in the suite struct, such as "NewArt"
    ErrorCode code = kNoErr;
    std::string cause;  // empty: the code alone says it
};

struct HostOptions {
    std::string pluginsDir;       // where the plug-in manager looks for modules
    std::string preferencesFile;  // empty: no persistence
    // Where the host's warnings go (preferences that could not be saved);
    // none: they are dropped.
    std::function<void(const std::string&)> warn = nullptr;
    // The most art a document the host holds may take (Document::maxArt);
    // at most, and by default, Document::kMaxArt.
    size_t maxArt = Document::kMaxArt;
};

class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host whose suites are served (the most recently constructed live one).
    static Host& current();
    static Host* currentOrNull();

    const HostOptions& options() const { return options_; }

    // The open document; null when none is open.
    Document* document() { return document_.get(); }
    void setDocument(std::unique_ptr<Document> document);
    std::unique_ptr<Document> takeDocument();

    MemoryManager& memory() { return *memory_; }
    PluginManager& plugins() { return *plugins_; }
    Registry& registry() { return *registry_; }
    DialogManager& dialogs() { return *dialogs_; }
    Preferences& preferences() { return *preferences_; }
    // Why the preferences file could not be read (empty when it was, or did
    // not exist yet); such a store starts empty and is never written.
    const std::string& preferencesProblem() const { return preferencesProblem_; }
    SuiteServer& suites() { return *suites_; }
    Transcript& transcript() { return transcript_; }
    const Transcript& transcript() const { return transcript_; }
    UserServices& user() { return user_; }
    const UserServices& user() const { return user_; }
    Counters& counters() { return counters_; }

    // The basic-services table that every message carries.
    const BasicServices* basicServices() const;

    // Undo: a snapshot of the current document's artwork taken at the start
    // of an undoable action (a tool's press). undoChanges brings the artwork
    // back to it, as often as asked, until the next action or forgetUndo;
    // art handles of the art it replaces are dead afterwards. It does nothing
    // when there is no snapshot or the snapshot is of another document.
    void beginUndoableAction();
    ErrorCode undoChanges();
    void forgetUndo();
    void setUndoText(std::string undoText, std::string redoText);

    // Test hook: the nthCall-th call (from 1, counted from now) of the suite
    // function named function (its field name in the suite struct, such as
    // "SetPathSegments") answers code and does nothing; the calls before and
    // after it run as usual. The document suites (art, art set, matching
    // art, path, path style, layer, document, dictionary) and the memory
    // suites can be made to fail. Arming again replaces the fault;
    // nthCall <= 0 disarms it.
    void failSuiteCall(std::string function, int64_t nthCall, ErrorCode code);
    // The answer the suite function of that name gives for this call: the
    // armed code on the chosen call, else 0. Called by the suites.
    ErrorCode suiteCallFault(const char* function);
    // How many host calls answered the memory error (kOutOfMemory: memory,
    // or the document's limit on art) since the host was made.
    uint64_t outOfMemoryAnswers() const { return outOfMemoryAnswers_; }
    void noteOutOfMemory() { ++outOfMemoryAnswers_; }
    // Every error a suite function answered, in order of calls: how many
    // since the host was made, and the latest of each code (at most a
    // handful of codes occur). The suites name the cause of a refusal with
    // setRefusalCause before they answer; noteRefusal takes it.
    uint64_t refusalCount() const { return refusalCount_; }
    // The latest refusal with code, or of any code when code is kNoErr;
    // null when there was none since the count stood at `since`.
    const HostRefusal* latestRefusal(ErrorCode code, uint64_t since) const;
    void setRefusalCause(std::string cause) { refusalCause_ = std::move(cause); }
    void clearRefusalCause() {
        if (!refusalCause_.empty()) refusalCause_.clear();
    }
    void noteRefusal(const char* function, ErrorCode code);
    const std::string& undoText() const { return undoText_; }
    const std::string& redoText() const { return redoText_; }

private:
    HostOptions options_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<MemoryManager> memory_;
    std::unique_ptr<SuiteServer> suites_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<DialogManager> dialogs_;
    std::unique_ptr<Preferences> preferences_;
    std::string preferencesProblem_;
    uint64_t outOfMemoryAnswers_ = 0;
    uint64_t refusalCount_ = 0;
    struct NumberedRefusal {
        HostRefusal refusal;
        uint64_t number = 0;  // refusalCount_ after it
    };
    std::vector<NumberedRefusal> latestRefusals_;  // one per code
    std::string refusalCause_;
    std::unique_ptr<PluginManager> plugins_;
    Transcript transcript_;
    UserServices user_;
    Counters counters_;
    Host* previous_ = nullptr;
    std::unique_ptr<Document> undoSnapshot_;
    uint64_t undoDocument_ = 0;  // serial of the document the snapshot is of
    std::string undoText_;
    std::string redoText_;
    SuiteFault fault_;
};

}  // namespace host::runtime
