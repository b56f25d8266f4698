// What the modules showed during a run, in order: dialogs with their item
// texts and result, alerts, error boxes, About boxes, message-log entries,
// script problems. The command line prints it; tests read it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::inline dialogs {

struct TranscriptEvent {
    enum class Kind { Dialog, Alert, ErrorBox, AboutBox, LogEntry, ScriptProblem, Note };
    Kind kind = Kind::Note;
    std::string title;                                  // dialog name, alert kind, log title
    std::vector<std::pair<std::string, std::string>> fields;  // item id or label -> text
    std::string result;                                 // e.g. the item that ended the dialog
    std::string text() const;                           // one readable block
    int32_t resourceId = 0;                             // dialogs: the dialog resource shown
    // Shown to be read, not to set anything: an alert, or a modal dialog
    // whose items are only texts, pictures, frames and buttons (error
    // boxes, notices, About boxes), whatever its name.
    bool notice = false;
    std::string message;  // a notice's texts, in item order, on one line
    // A person said no: a modal dialog ended by its cancel item, or a
    // question answered no.
    bool cancelled = false;
    // A script problem that refuses the script: the action does not fit the
    // dialog (an item it lacks, a value or an action the item cannot take).
    // The dialog was closed with its cancel item, so nothing ran on values
    // other than the script's; the command line ends with a usage error.
    bool refused = false;
    // The text of the field with that label (a dialog's item id), or null.
    const std::string* field(const std::string& label) const;
};

class Transcript {
public:
    void add(TranscriptEvent event) { events_.push_back(std::move(event)); }
    const std::vector<TranscriptEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    std::string text() const;  // all events, one block each
private:
    std::vector<TranscriptEvent> events_;
};

}  // namespace host::dialogs
