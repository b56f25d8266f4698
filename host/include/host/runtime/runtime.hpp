// The host's runtime: starts every module found in the plug-ins folder,
// broadcasts the application notifiers, drives the registered commands
// (filters, live effects, file formats, palettes, tools) as a person's
// choices in the application would, and shuts the modules down again. The
// command line and the end-to-end tests use it.
//
// Order of events:
// - startup(): the plug-in manager scans the folder; each module, in scan
//   order, is loaded and gets "SP Interface"/"Startup". A module that cannot
//   be loaded or whose start-up answers anything but 0 is reported (in the
//   returned problems) and left out: what it registered and any floating
//   dialog it made are dropped, and it is never called again. Then "AI
//   Application Started Notifier" goes to every notifier of that type ("AI
//   Notifier"/"AI Notify"), and "AI Menu"/"AI Update" to every menu item
//   that asked for updates.
// - shutdown(): "AI Application Shutdown Notifier" to its notifiers, then
//   "SP Interface"/"Shutdown" to each started module in scan order; floating
//   dialogs still open are destroyed and the parameter handles the host kept
//   for filters and formats are disposed of.
// - Every call goes through call(): an unloaded module is loaded back first
//   (plug-in manager reload), and message-log entries that the call added to
//   the document are put into the transcript as LogEntry events, before any
//   error box the same call showed (the shell reports errors after the
//   handler that wrote the entry has returned). Palette actions, which the
//   dialog manager runs outside any call, are followed the same way.
#pragma once

#include <host/dialogs/dialogs.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/runtime/registry.hpp>

#include <sdk/sdk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host::inline model {
class Document;
struct Art;
struct Dictionary;
}

namespace host::inline runtime {

class Host;

// One entry of a document's message log, texts as UTF-8.
struct LogEntry {
    int32_t number = 0;
    std::string title;
    std::string lineCount;           // the count as the module wrote it
    std::vector<std::string> lines;  // lines 1..count that exist
};

// The message log of a dictionary: entries 0 to "ActuellMessages", oldest
// first. An absent or negative "ActuellMessages" is an empty log; an entry
// without a title is skipped; a line count that is not a number, or above
// 1000, reads only the lines that exist up to 1000.
std::vector<LogEntry> readMessageLog(const Dictionary& dictionary);
// The number of the last entry ("ActuellMessages"), -1 when there is none.
int32_t lastLogEntryNumber(const Dictionary& dictionary);

// A result code as text: four characters when its upper 16 bits are neither
// all zeros nor all ones ('!sel' -> "!sel"), else the decimal number.
std::string errorCodeText(ErrorCode code);

// Replaces the document's selection: everything is deselected, then each
// spec in order: "all" selects all art that can be edited (not locked or
// hidden, on a visible unlocked layer), "none" deselects everything,
// "layer:TITLE" selects the editable art of the layer with that title,
// "name:TEXT" selects the editable art whose name is TEXT (a container
// with its editable members).
// A malformed spec, an unknown layer or a name that no art carries gives
// false with a reason ("no layer titled ...", "no art named ..."); nothing changes.
bool applySelection(Document& document, const std::vector<std::string>& specs, std::string& error);

// What an operation came to: the module's answer, or the host's reason for
// not calling the module at all (then code is non-zero and problem says why).
struct RunResult {
    ErrorCode code = kNoErr;
    std::string problem;
    bool refusedByHost() const { return !problem.empty(); }
};

class Runtime {
public:
    // The largest file that open and place hand to a module.
    static constexpr size_t kMaxFormatFileBytes = size_t{256} << 20;

    explicit Runtime(Host& host);
    ~Runtime();  // shuts down what is still running; destroy it before its host
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- life cycle ----
    std::vector<LoadProblem> startup();  // the host options' plug-ins folder
    std::vector<LoadProblem> startup(const std::string& pluginsDir);
    // The same for the modules of these file names only (the others are
    // examined but not loaded): start-up in scan order, then the notifier
    // and menu updates, as for all.
    std::vector<LoadProblem> startup(const std::string& pluginsDir, const std::set<std::string>& only);
    void shutdown();
    bool running() const { return running_; }
    const std::vector<Module*>& startedModules() const { return started_; }

    // Sends "AI Notifier"/"AI Notify" to every active notifier of type.
    void broadcast(const std::string& type, void* notifyData = nullptr);
    // Sends "AI Menu"/"AI Update" to every item registered with kMenuItemWantsUpdate.
    void updateMenus();
    // One call into a module (see above).
    ErrorCode call(Module& module, const char* caller, const char* selector, HostMessage* message);

    // Unloads a module's code; refused (kBadParameter) while it holds access
    // references on itself (a palette keeps its module loaded). Reload loads it
    // back; both keep the globals slot (plug-in manager).
    RunResult unloadModule(Module& module);
    RunResult reloadModule(Module& module);

    // ---- finding commands (names as UTF-8; module text is compared as displayText) ----
    // A filter by title or, failing that, by internal name; "File.so:NAME" or
    // "Plugin name:NAME" narrows it to one module. Null with a reason when there
    // is none or more than one (the reason lists the candidates).
    FilterRecord* findFilter(const std::string& name, std::string& error) const;
    LiveEffectRecord* findLiveEffect(const std::string& name, std::string& error) const;  // title or name
    FileFormatRecord* findFileFormat(const std::string& name, std::string& error) const;  // name or menu title
    ToolRecord* findTool(const std::string& name, std::string& error) const;              // name or title

    // ---- commands, on the host's current document ----
    // "AI Get Parameters" with the parameter handle kept for the filter, then,
    // only when that answered 0, "AI Go" with the same handle.
    RunResult runFilter(FilterRecord& filter);
    // Only the "AI Get Parameters" of runFilter (what describe shows).
    RunResult filterParameters(FilterRecord& filter);
    // Edits a new instance of the effect ("AI Live Effect Edit Parameters" on a
    // new parameter dictionary) and, after 0, attaches the instance to each
    // selected top-level art that the effect takes (its own copy of the
    // dictionary in Art::effects), then runs the effects (runLiveEffects).
    // When a target carries the effect already, the first such instance's
    // parameters are edited instead (isNew 0), and each target that carries
    // it gets its instance's parameters replaced rather than a second
    // instance; the effects then run again from the art as drawn. Refused
    // when nothing such is selected.
    RunResult applyLiveEffect(LiveEffectRecord& effect);
    // Runs the live effects again on every art whose art as drawn, effects or
    // parameters changed since they last ran (live_effects.hpp): the art is
    // copied to the top of its layer (a locked or hidden layer is opened for
    // the run), "AI Live Effect Go Live" goes to the effects of the copy's
    // members deepest first and then to its own, each in the order attached,
    // the copy's paths become the art's EffectOutput and the copy goes. An
    // effect whose module is not running, or a run that changes what the art
    // is made of, leaves the art shown as drawn (a note in the transcript says
    // which). The commands below that call modules end with it; a change the
    // command line makes itself (a move) calls it. Answers the first Go
    // answer that was not 0.
    ErrorCode runLiveEffects();
    // "AI Live Effect Edit Parameters" as applyLiveEffect would call it:
    // on a copy of the parameters of the first selected art that carries
    // the effect (isNew 0), else on a new instance's empty parameters
    // (isNew 1); nothing is applied, the art keeps its parameters and no
    // art is needed (what describe shows).
    RunResult editEffectParameters(LiveEffectRecord& effect);
    // "AI Check", a new document, then "AI Get Parameters" and "AI Go" with
    // kFileFormatOpen. A check answering 0 or 1 goes on; any other answer stops.
    RunResult openFile(FileFormatRecord& format, const std::string& path);
    // "AI Get Parameters" and "AI Go" with kFileFormatPlace into the current document.
    RunResult placeFile(FileFormatRecord& format, const std::string& path);
    // "AI Get Parameters" and "AI Go" with kFileFormatExport and the target path.
    // The three are refused when the format was not registered with that
    // option, open and place also when the file cannot be read or is larger
    // than kMaxFormatFileBytes. An export to an existing device or FIFO is
    // written to a file in the temporary folder and copied to it (see
    // stream_target.hpp). The handle
    // the module leaves in the message's parameters is kept with the format.
    RunResult exportFile(FileFormatRecord& format, const std::string& path);
    // "AI Menu"/"AI Go" for one item.
    RunResult chooseMenuItem(MenuItemRecord& item);
    // A floating dialog by its dialog name, or by the name or text of one of
    // its module's menu items (a palette's window-menu item).
    std::optional<FloatingDialogInfo> findPalette(const std::string& name, std::string& error) const;
    // The names a user gives palettes: each palette's window-menu item text
    // (its dialog name when its module has no such item).
    std::vector<std::string> paletteNames() const;
    // Shows the palette when it is hidden (its module's window item, "AI Go"),
    // applies every unused script entry that names its dialog (by dialog name
    // or resource id; DialogManager::driveFloating), then updates the menus.
    // Refused when the script has no entry for it.
    RunResult drivePalette(const FloatingDialogInfo& palette);
    // The same with these actions instead of the script's entries; refused
    // when the palette is gone.
    RunResult drivePalette(const FloatingDialogInfo& palette, const std::vector<DialogScriptAction>& actions);
    // The tool is selected ("AI Deselect" to the tool selected before, "AI
    // Select" to it), tracks the cursor at the first point, gets "AI Mouse
    // Down" there, "AI Mouse Drag" at each further point and "AI Mouse Up" at
    // the last. The press opens one undoable action (Host::beginUndoableAction)
    // that the release ends, so each drag event's UndoChanges goes back to the
    // artwork as it was at the press. Stops at the first event that does not
    // answer 0 (the release is still sent).
    RunResult dragTool(ToolRecord& tool, const std::vector<FloatPoint>& points);

    // Test hook: the nthCall-th call of the named suite function answers
    // code (Host::failSuiteCall), so that a test can provoke a host error
    // at any step of a module's run.
    void failSuiteCall(const std::string& function, int64_t nthCall, ErrorCode code);

    // The module of a record's plug-in reference, when it is started.
    Module* startedModule(PluginRef plugin) const;

    // What a started module registered, as (kind, name) pairs with the kinds
    // of module_index.hpp: every text by which the finders above can find it.
    std::vector<std::pair<std::string, std::string>> registeredNames(const Module& module) const;

private:
    std::vector<LoadProblem> startModules(const std::string& pluginsDir, const std::set<std::string>* only);
    RunResult fileFormatCalls(FileFormatRecord& format, int32_t option, const std::string& path, bool check);
    void syncLog(size_t transcriptMark);
    void showPalette(const FloatingDialogInfo& palette);
    RunResult drivePaletteOnce(const std::function<bool(std::string&)>& drive);
    ErrorCode runEffectsOn(Document& doc, Art& art, uint64_t input);
    ErrorCode editEffect(Module& module, LiveEffectRecord& effect, const std::shared_ptr<Dictionary>& parameters,
                         bool isNew);
    void keepFilterParameters(FilterRecord& filter, MemHandle parameters);

    Host& host_;
    bool running_ = false;
    std::vector<Module*> started_;
    uint64_t logDocument_ = 0;  // serial of the document whose log was last read
    int32_t loggedUpTo_ = -1;   // last entry already in the transcript
};

}  // namespace host::runtime
