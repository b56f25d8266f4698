// Dialog scripts: reading the JSON, and handing entries to the dialogs and
// alerts that ask for them. A script comes from a file the user wrote, so
// every field is checked and a malformed script is refused as a whole.
#include "model.hpp"

#include <host/runtime/host.hpp>
#include <host/runtime/input_file.hpp>
#include <host/loading/plugin_manager.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace host::inline dialogs {

using nlohmann::json;

namespace {

bool readInt(const json& j, int32_t& out) {
    if (!j.is_number_integer()) return false;
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parseAction(const json& a, DialogScriptAction& action, std::string& error) {
    if (!a.is_object()) {
        error = "an action must be an object";
        return false;
    }
    static const char* const kVerbs[] = {"set", "check", "pick", "press"};
    int verbs = 0;
    for (int v = 0; v < 4; ++v) {
        if (!a.contains(kVerbs[v])) continue;
        ++verbs;
        action.verb = static_cast<DialogScriptAction::Verb>(v);
        if (!readInt(a[kVerbs[v]], action.item)) {
            error = std::string("\"") + kVerbs[v] + "\" needs an item id (integer)";
            return false;
        }
    }
    if (verbs != 1) {
        error = "an action needs exactly one of \"set\", \"check\", \"pick\", \"press\"";
        return false;
    }
    for (auto it = a.begin(); it != a.end(); ++it) {
        const std::string& key = it.key();
        if (key == "set" || key == "check" || key == "pick" || key == "press") continue;
        if (key == "value" && action.verb == DialogScriptAction::Verb::Set) {
            if (it->is_string()) {
                action.value = it->get<std::string>();
            } else if (it->is_number()) {
                action.value = it->dump();
            } else {
                error = "\"value\" must be a string or a number";
                return false;
            }
        } else if (key == "on" && action.verb == DialogScriptAction::Verb::Check) {
            if (!it->is_boolean()) {
                error = "\"on\" must be true or false";
                return false;
            }
            action.on = it->get<bool>();
        } else if (key == "position" && action.verb == DialogScriptAction::Verb::Pick) {
            int32_t p = 0;
            if (!readInt(*it, p)) {
                error = "\"position\" must be an integer";
                return false;
            }
            action.position = p;
        } else if (key == "text" && action.verb == DialogScriptAction::Verb::Pick) {
            if (!it->is_string()) {
                error = "\"text\" must be a string";
                return false;
            }
            action.text = it->get<std::string>();
        } else if (key == "modifiers") {
            if (!readInt(*it, action.modifiers)) {
                error = "\"modifiers\" must be an integer";
                return false;
            }
        } else {
            error = "unknown key \"" + key + "\" in this action";
            return false;
        }
    }
    if (action.verb == DialogScriptAction::Verb::Set && !a.contains("value")) {
        error = "\"set\" needs a \"value\"";
        return false;
    }
    if (action.verb == DialogScriptAction::Verb::Pick && action.position.has_value() == action.text.has_value()) {
        error = "\"pick\" needs either \"position\" or \"text\"";
        return false;
    }
    return true;
}

bool parseEntry(const json& e, DialogScriptEntry& entry, std::string& error) {
    if (!e.is_object()) {
        error = "an entry must be an object";
        return false;
    }
    if (e.contains("question")) {
        entry.kind = DialogScriptEntry::Kind::Question;
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (it.key() == "question") {
                if (!it->is_string()) {
                    error = "\"question\" must be a string";
                    return false;
                }
                entry.question = it->get<std::string>();
            } else if (it.key() == "answer") {
                if (it->is_boolean()) {
                    entry.answer = it->get<bool>();
                } else if (it->is_string() && (*it == "yes" || *it == "no")) {
                    entry.answer = *it == "yes";
                } else {
                    error = "\"answer\" must be \"yes\", \"no\", true or false";
                    return false;
                }
            } else {
                error = "unknown key \"" + it.key() + "\" in a question entry";
                return false;
            }
        }
        return true;
    }
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& key = it.key();
        if (key == "dialog") {
            if (!it->is_string()) {
                error = "\"dialog\" must be a string";
                return false;
            }
            entry.dialog = it->get<std::string>();
        } else if (key == "resource") {
            int32_t id = 0;
            if (!readInt(*it, id)) {
                error = "\"resource\" must be an integer";
                return false;
            }
            entry.resource = id;
        } else if (key == "module") {
            if (!it->is_string()) {
                error = "\"module\" must be a string";
                return false;
            }
            entry.module = it->get<std::string>();
        } else if (key == "actions") {
            if (!it->is_array()) {
                error = "\"actions\" must be an array";
                return false;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                DialogScriptAction action;
                if (!parseAction((*it)[i], action, error)) {
                    error = "action " + std::to_string(i) + ": " + error;
                    return false;
                }
                entry.actions.push_back(std::move(action));
            }
        } else {
            error = "unknown key \"" + key + "\"";
            return false;
        }
    }
    if (!entry.dialog && !entry.resource) {
        error = "an entry needs \"dialog\" or \"resource\" (or \"question\")";
        return false;
    }
    return true;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

bool parseDialogScriptAction(const std::string& text, DialogScriptAction& action, std::string& error) {
    json a;
    try {
        a = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        error = "not valid JSON: " + jsonSyntaxError(text, e.byte, e.what());
        return false;
    } catch (const json::exception& e) {
        error = "not valid JSON: " + jsonReaderError(e.what());
        return false;
    }
    action = DialogScriptAction{};
    return parseAction(a, action, error);
}

std::string jsonSyntaxError(const std::string& text, size_t byte, const std::string& what) {
    // byte counts the characters read, the faulty one included.
    const size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // The library's text after its own position: "...column N: syntax error ...".
    std::string reason = what;
    if (size_t column = reason.find("column "); column != std::string::npos) {
        if (size_t colon = reason.find(": ", column); colon != std::string::npos) reason = reason.substr(colon + 2);
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": " + reason;
}

std::string jsonReaderError(const std::string& what) {
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'"
    const size_t tag = what.find("] ");
    return what.rfind('[', 0) == 0 && tag != std::string::npos ? what.substr(tag + 2) : what;
}

std::string DialogScriptAction::describe() const {
    std::string target = "item " + std::to_string(item);
    switch (verb) {
        case Verb::Set: return "set " + target + " to " + quoted(value);
        case Verb::Check: return std::string(on ? "check " : "uncheck ") + target;
        case Verb::Pick:
            return "pick " + (position ? "position " + std::to_string(*position) : "entry " + quoted(*text)) +
                   " of " + target;
        case Verb::Press: return "press " + target;
    }
    return target;
}

std::string DialogScriptEntry::describe() const {
    std::string what;
    if (kind == Kind::Question) {
        what = "question " + quoted(question) + " answered " + (answer ? "yes" : "no");
    } else {
        if (dialog) what = "dialog " + quoted(*dialog);
        if (resource) what += (what.empty() ? "" : ", ") + std::string("resource ") + std::to_string(*resource);
        if (module) what += ", module " + quoted(*module);
        what += ", " + std::to_string(actions.size()) + " action" + (actions.size() == 1 ? "" : "s");
    }
    return what;
}

bool DialogManager::loadScript(const std::string& text, std::string& error) {
    json root;
    try {
        root = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        error = "the dialog script is not valid JSON: " + jsonSyntaxError(text, e.byte, e.what());
        return false;
    } catch (const json::exception& e) {
        error = "the dialog script is not valid JSON: " + jsonReaderError(e.what());
        return false;
    }
    if (!root.is_object() || !root.contains("dialogs") || !root["dialogs"].is_array()) {
        error = "the dialog script needs an object with a \"dialogs\" array";
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "dialogs") {
            error = "unknown key \"" + it.key() + "\" in the dialog script";
            return false;
        }
    }
    std::vector<DialogScriptEntry> entries;
    const json& list = root["dialogs"];
    for (size_t i = 0; i < list.size(); ++i) {
        DialogScriptEntry entry;
        if (!parseEntry(list[i], entry, error)) {
            error = "dialog script entry " + std::to_string(i) + ": " + error;
            return false;
        }
        entries.push_back(std::move(entry));
    }
    state_->script = std::move(entries);
    state_->mainDialog.reset();
    return true;
}

bool DialogManager::loadScriptFile(const std::string& path, std::string& error) {
    std::string text;
    std::string cause;
    if (!readInputFile(path, kMaxScriptBytes, text, cause)) {
        error = "cannot read the dialog script " + path + ": " + cause;
        return false;
    }
    if (!loadScript(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void DialogManager::clearScript() {
    state_->script.clear();
    state_->mainDialog.reset();
}

const std::vector<DialogScriptEntry>& DialogManager::scriptEntries() const { return state_->script; }

bool DialogManager::allScriptEntriesUsed() const {
    for (const auto& e : state_->script)
        if (!e.used) return false;
    return true;
}

std::vector<std::string> DialogManager::unusedScriptEntries() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < state_->script.size(); ++i)
        if (!state_->script[i].used) out.push_back("entry " + std::to_string(i) + " (" + state_->script[i].describe() + ")");
    return out;
}

void DialogManager::reportUnusedScriptEntries() {
    const State& s = *state_;
    for (size_t i = 0; i < s.script.size(); ++i) {
        const DialogScriptEntry& entry = s.script[i];
        if (entry.used) continue;
        TranscriptEvent e;
        e.kind = TranscriptEvent::Kind::ScriptProblem;
        const std::string what = "entry " + std::to_string(i) + " (" + entry.describe() + ")";
        // The main dialog opened and took its entry: a second one for it is
        // a script that did not run as written. A dialog that did not open,
        // or opened fewer times than it has entries (a notice that shows on
        // some input only), leaves a note.
        const auto& main = s.mainDialog;
        if (entry.kind == DialogScriptEntry::Kind::Dialog && main &&
            s.entryNames(entry, main->plugin, main->resourceId, main->name)) {
            e.refused = true;
            e.title = what + ": " + (main->name.empty() ? "the dialog" : quoted(main->name)) +
                      " is the module's main dialog, which opens once per run and took an earlier entry; a "
                      "second entry for it is not applied";
        } else {
            e.title = "unused " + what;
        }
        host_.transcript().add(std::move(e));
    }
}

bool DialogManager::State::entryNames(const DialogScriptEntry& e, PluginRef plugin, int32_t resourceId,
                                      const std::string& name) const {
    if (e.kind != DialogScriptEntry::Kind::Dialog) return false;
    if (e.dialog && *e.dialog != name) return false;
    if (e.resource && *e.resource != resourceId) return false;
    if (e.module && !moduleMatches(plugin, *e.module)) return false;
    return true;
}

DialogScriptEntry* DialogManager::State::takeEntry(const dlg::Dialog& d) {
    for (auto& e : script) {
        if (e.used || !entryNames(e, d.plugin, d.resourceId, d.name)) continue;
        e.used = true;
        return &e;
    }
    return nullptr;
}

DialogScriptEntry* DialogManager::State::takeQuestion(const std::string& text) {
    for (auto& e : script) {
        if (e.used || e.kind != DialogScriptEntry::Kind::Question) continue;
        if (!e.question.empty() && text.find(e.question) == std::string::npos) continue;
        e.used = true;
        return &e;
    }
    return nullptr;
}

bool DialogManager::State::moduleMatches(PluginRef plugin, const std::string& name) const {
    std::string names = moduleNames(plugin);
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find('\n', start);
        if (end == std::string::npos) end = names.size();
        if (names.compare(start, end - start, name) == 0 && end > start) return true;
        start = end + 1;
    }
    return false;
}

std::string DialogManager::State::moduleNames(PluginRef plugin) const {
    auto it = overrides.find(plugin);
    if (it != overrides.end()) return it->second.second;
    if (resolver) return {};
    const Module* m = host.plugins().byRef(plugin);
    if (!m) return {};
    std::string names = m->fileName + "\n" + m->properties.pluginName;
    const std::string so = ".so";
    if (m->fileName.size() > so.size() && m->fileName.compare(m->fileName.size() - so.size(), so.size(), so) == 0)
        names += "\n" + m->fileName.substr(0, m->fileName.size() - so.size());
    return names;
}

}  // namespace host::dialogs
