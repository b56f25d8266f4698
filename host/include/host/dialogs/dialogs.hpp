// The dialog manager: modal and floating dialogs built from the modules'
// dialog resources, driven by dialog scripts instead of a screen; alerts,
// About boxes and error boxes go to the host's transcript.
//
// Dialog scripts (JSON):
//   {"dialogs": [
//     {"dialog": "Quarvik Plug-in Dialog",           // or "resource": 16100 (or both)
//      "module": "Quarvik",                          // optional: file name or plug-in name
//      "actions": [{"set": 8, "value": "0.05"},      // typed in the units the field shows
//                  {"check": 40, "on": true},
//                  {"pick": 9, "position": 1},       // or "text": "komplett"
//                  {"press": 2, "modifiers": 128}]}, // "modifiers": optional, for track procedures
//     {"question": "", "answer": "no"}               // answers a question alert (text contains; "" any)
//   ]}
// Comments (// and /* */) are allowed, as in the scripts that plughost
// describe prints. Each modal dialog takes the first unused entry that names it; each action
// fires the item's notify procedure with "ADM User Changed Notifier" (the
// default notify of the dialog's OK and Cancel items ends a modal dialog,
// after the running procedure returns). Without an entry, or when the
// entry's actions leave the dialog open, the host presses OK. Problems go to
// the transcript as TranscriptEvent::Kind::ScriptProblem. An action that is
// not applied as written is a problem marked refused: an item the dialog
// lacks, or one disabled or hidden when the action comes; a value its field
// cannot take as written (not a number, too long, not 8-bit text, beyond the
// field's limits or with more decimals than it keeps: scripts are not
// clamped as a person's typing is); a popup entry that does not exist (the
// problem lists the entries); an action the item cannot take; actions after
// the one that ended the dialog. The later actions are then not applied and
// the dialog is closed as its Cancel closes it, so that nothing runs on
// values the script did not ask for. reportUnusedScriptEntries refuses a
// second entry for the main dialog (the first dialog with something to set,
// which opens once per run) and notes the other unused entries.
//
// Host choices where the contract leaves them open:
// - A question alert answers yes unless a script entry answers it.
// - Fields: millimetre fields show millimetres and hold points (2.834647
//   points per millimetre); degree, percent, point and unit-less fields
//   show what they hold. A typed value is rounded to the field's decimals,
//   then clamped to its limits; a script's value that either would change
//   is refused instead. Values that a module sets are clamped.
// - Popup lists activate their first selectable entry when a menu is loaded
//   into them; list boxes start with none active.
// - Modal dialogs whose resource is missing or whose init procedure fails
//   are not shown; Modal answers -1 and the transcript says why.
// - Floating dialogs are visible once created; 1 dialog unit = 1 screen
//   unit; a dialog starts at 0,0 with its resource's size; the palette
//   layout area is kPaletteLayoutBounds. A floating dialog set to a
//   rectangle reports it moved down by kFloatingTitleBarHeight (its title
//   bar), top and bottom alike, so its size is what was set.
// - The error box (modal "Error Dialog") is recorded as Kind::ErrorBox with
//   the texts of items 2 and 3; the modal "About Dialog" as Kind::AboutBox.
//   Every modal dialog that offers nothing to set (only texts, pictures,
//   frames and buttons), whatever its name, and every alert is marked a
//   notice in the transcript, with its texts on one line.
#pragma once

#include <sdk/sdk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::inline runtime {
class Host;
}
namespace host::inline loading {
struct ResourceImage;
}

namespace host::inline dialogs {

// One action of a dialog script.
struct DialogScriptAction {
    enum class Verb { Set, Check, Pick, Press };
    Verb verb = Verb::Press;
    int32_t item = 0;
    std::string value;                   // Set: what is typed (UTF-8)
    bool on = true;                      // Check
    std::optional<int32_t> position;     // Pick by position (from 0)
    std::optional<std::string> text;     // Pick by entry text (UTF-8, exact)
    int32_t modifiers = 0;               // handed to track procedures
    std::string describe() const;        // e.g. "set item 8 to \"12.5\""
};

// Reads one action of a dialog script from its JSON text ({"set": 3,
// "value": "1.5"}); false with the reason when it is not one.
bool parseDialogScriptAction(const std::string& json, DialogScriptAction& action, std::string& error);

// One entry of a dialog script: a dialog's actions, or the answer to a question alert.
struct DialogScriptEntry {
    enum class Kind { Dialog, Question };
    Kind kind = Kind::Dialog;
    std::optional<std::string> dialog;   // the name given to Modal/Create
    std::optional<int32_t> resource;     // the dialog resource id
    std::optional<std::string> module;   // the module's file name (with or without ".so") or plug-in name
    std::vector<DialogScriptAction> actions;
    std::string question;                // Question: the alert text must contain this ("" any)
    bool answer = true;                  // Question: yes
    bool used = false;
    std::string describe() const;        // e.g. "entry 2 (dialog \"Error Dialog\")"
};

// A floating dialog as the command line sees it.
struct FloatingDialogInfo {
    DialogRef dialog = nullptr;
    std::string name;
    int32_t resourceId = 0;
    PluginRef plugin = nullptr;
    bool visible = false;
    FloatRect bounds{0, 0, 0, 0};
};

// A dialog as a person meets it, item by item, for the command line's
// describe: texts as UTF-8, numbers in the units the field shows.
struct DialogItemView {
    int32_t id = 0;
    int32_t kind = 0;            // kItem...
    std::string text;            // what the item shows: a label, or a field's text
    int32_t units = kUnitsNone;  // fields
    std::optional<double> minimum;  // the field's limits, in the units it shows
    std::optional<double> maximum;
    int32_t precision = 0;       // decimals of number fields
    bool numeric = false;        // the field reads and types numbers
    bool typesBack = true;       // typing text gives the number the field holds
    bool on = false;             // check boxes and radio buttons
    bool enabled = true;
    bool visible = true;
    struct Entry {
        std::string text;
        bool enabled = true;
        bool separator = false;
    };
    std::vector<Entry> entries;  // popups, list boxes, menu buttons
    int32_t active = -1;         // the active entry's position, -1 none
};

struct DialogView {
    std::string name;
    int32_t resourceId = 0;
    std::string caption;
    PluginRef plugin = nullptr;
    bool modal = true;
    int32_t defaultItem = 0;
    int32_t cancelItem = 0;
    std::vector<DialogItemView> items;  // in resource order
    // Describing: the script entry the dialog ran by instead of being
    // described and cancelled.
    std::optional<DialogScriptEntry> scripted;
};

// A JSON syntax error as "line L, column C: reason", from the text, the
// number of bytes the parser had read and its message.
std::string jsonSyntaxError(const std::string& text, size_t byte, const std::string& what);
// Any other error of the JSON reader (a number beyond a double's range) as
// its reason alone, without the library's tag.
std::string jsonReaderError(const std::string& what);

// The name of an item kind as the resource scripts write it ("numeric", "popup", ...).
const char* itemKindName(int32_t kind);
// The name of a field's units as the resource scripts write them ("millimetres", ...).
const char* unitsName(int32_t units);

class DialogManager {
public:
    explicit DialogManager(Host& host);
    ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // ---- Dialog scripts ----
    // Replaces the script. On a malformed script returns false, says where in
    // error and keeps the previous script.
    bool loadScript(const std::string& json, std::string& error);
    bool loadScriptFile(const std::string& path, std::string& error);
    void clearScript();
    const std::vector<DialogScriptEntry>& scriptEntries() const;
    bool allScriptEntriesUsed() const;
    // Descriptions of the entries no dialog or alert took.
    std::vector<std::string> unusedScriptEntries() const;
    // Adds one ScriptProblem event per unused entry to the transcript.
    void reportUnusedScriptEntries();

    // ---- Resources ----
    // The resources of a module; by default the plug-in manager's module of
    // the reference. An override wins over the resolver (tests build dialogs
    // from an image of their own); null removes the override. moduleName is
    // what script entries' "module" matches for that reference.
    void setResourceOverride(PluginRef plugin, const ResourceImage* image, const std::string& moduleName = {});
    void clearResourceOverrides();
    using ResourceResolver = std::function<const ResourceImage*(PluginRef)>;
    void setResourceResolver(ResourceResolver resolver);  // empty: the plug-in manager
    const ResourceImage* resources(PluginRef plugin) const;

    // ---- Floating dialogs ----
    std::vector<FloatingDialogInfo> floatingDialogs() const;
    // The live floating dialog of that name (the first created), or null.
    DialogRef findFloating(const std::string& name) const;
    // Applies the first unused script entry that names the floating dialog
    // (by name or resource id) to it, as a person would between host calls,
    // and records the dialog's items afterwards. False with a reason when
    // there is no such dialog or no such entry.
    bool driveFloating(const std::string& name, std::string& error);
    // Applies actions to a live floating dialog and records it.
    bool driveFloating(DialogRef dialog, const std::vector<DialogScriptAction>& actions, std::string& error);
    // Called after each action applied to a floating dialog (the command
    // line reports what each press changed); empty: none.
    using ActionObserver = std::function<void(const DialogScriptAction&)>;
    void setFloatingActionObserver(ActionObserver observer);

    // ---- Describing ----
    // A live dialog's items as they stand; nullopt for a dead reference.
    std::optional<DialogView> describe(DialogRef dialog) const;
    // While an observer is set, every modal dialog is handed to it as its
    // init procedure left it and is then cancelled, as a person would close
    // it: its Cancel button pressed when it has an enabled one, else closed
    // with the cancel item's id. A dialog that the script has an unused
    // entry for is run by that entry instead, as without an observer, so a
    // script can lead to the dialogs that open only after another's OK; the
    // observer gets it too, with the entry in DialogView::scripted.
    using DescribeObserver = std::function<void(const DialogView&)>;
    void setDescribeModal(DescribeObserver observer);
    // Destroys (destroy procedures called) the floating dialogs of one module,
    // or all of them. The runtime calls these before it unloads modules: once
    // a module's code is gone its procedures cannot be called, so the
    // destructor of the manager drops what is left without calling them.
    void destroyFloatingDialogs(PluginRef plugin);
    void destroyAllFloatingDialogs();

    // The palette layout area (screen units, top < bottom).
    static constexpr FloatRect kPaletteLayoutBounds{0.0f, 0.0f, 1920.0f, 1080.0f};
    static constexpr float kFloatingTitleBarHeight = 6.0f;
    static constexpr double kPointsPerMillimetre = 2.834647;

    int64_t beeps() const;
    // Live dialogs (modal ones running and floating ones), so that a test can
    // assert that nothing was left behind.
    int64_t liveDialogs() const;

    // The suites' state (host/src/dialogs/ only).
    struct State;
    State& state() { return *state_; }

private:
    Host& host_;
    std::unique_ptr<State> state_;
};

}  // namespace host::dialogs
