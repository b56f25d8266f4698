// The dialog script against the dialogs of the modules that run, before
// anything runs: an entry that names none of their dialogs, or an action
// on an item that the dialog it names lacks, is refused. The dialogs are
// those of the modules' resources, by id and by the names the resources
// declare for them (what describe prints).
#include "session.hpp"
#include "suggest.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/loading/resources.hpp>

#include <algorithm>
#include <set>

namespace plughost {

namespace {

// The names a script's "module" may give a module: its file name, that name
// without ".so", its plug-in name.
bool moduleNamed(const host::Module& m, const std::string& name) {
    const std::string so = ".so";
    const bool bare = m.fileName.size() > so.size() &&
                      m.fileName.compare(m.fileName.size() - so.size(), so.size(), so) == 0 &&
                      m.fileName.substr(0, m.fileName.size() - so.size()) == name;
    return m.fileName == name || bare || m.properties.pluginName == name;
}

// A name as the script gave it, quoted: escaped and, past what a message
// can show, cut.
constexpr size_t kMostShownBytes = 120;
std::string quoted(const std::string& s) { return "\"" + escapedText(s, kMostShownBytes) + "\""; }

// "entry 2 (dialog "X", resource 16100)": where a problem is.
std::string entryName(size_t index, const host::DialogScriptEntry& e) {
    std::string what;
    if (e.dialog) what = "dialog " + quoted(*e.dialog);
    if (e.resource) what += (what.empty() ? "" : ", ") + std::string("resource ") + std::to_string(*e.resource);
    return "dialog script entry " + std::to_string(index) + " (" + what + ")";
}

}  // namespace

std::string checkDialogScript(host::Host& h, const std::vector<host::DialogScriptEntry>& entries,
                              const std::vector<PluginRef>& plugins) {
    struct Known {
        const host::Module* module;
        const host::DialogResource* dialog;
    };
    std::vector<Known> known;
    std::set<PluginRef> seen;
    for (PluginRef plugin : plugins) {
        if (!plugin || !seen.insert(plugin).second) continue;
        const host::Module* module = h.plugins().byRef(plugin);
        const host::ResourceImage* image = h.dialogs().resources(plugin);
        if (!module || !image) continue;
        for (const auto& [id, dialog] : image->dialogs) known.push_back({module, &dialog});
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const host::DialogScriptEntry& e = entries[i];
        if (e.kind != host::DialogScriptEntry::Kind::Dialog) continue;
        std::vector<Known> theirs;
        for (const Known& k : known)
            if (!e.module || moduleNamed(*k.module, *e.module)) theirs.push_back(k);
        std::vector<std::string> files;
        for (const Known& k : e.module ? theirs : known)
            if (std::find(files.begin(), files.end(), k.module->fileName) == files.end())
                files.push_back(k.module->fileName);
        std::string modules;
        for (const auto& f : files) modules += (modules.empty() ? "" : ", ") + f;
        if (theirs.empty()) {
            std::string running;
            for (const Known& k : known)
                if (running.find(k.module->fileName) == std::string::npos)
                    running += (running.empty() ? "" : ", ") + k.module->fileName;
            return entryName(i, e) + ": the module " + quoted(e.module.value_or("")) +
                   " shows none of the dialogs here (the modules: " + (running.empty() ? std::string("none") : running) +
                   ")";
        }
        // The dialogs it may name: the resource it gives, under the name it gives.
        std::vector<const host::DialogResource*> fits;
        for (const Known& k : theirs) {
            if (e.resource && k.dialog->id != *e.resource) continue;
            if (e.dialog && !e.dialog->empty() &&
                std::find(k.dialog->names.begin(), k.dialog->names.end(), *e.dialog) == k.dialog->names.end())
                continue;
            fits.push_back(k.dialog);
        }
        if (fits.empty()) {
            std::vector<std::string> names;
            std::string list;
            for (const Known& k : theirs) {
                std::string one;
                for (const auto& n : k.dialog->names) {
                    names.push_back(n);
                    one += (one.empty() ? "" : " or ") + quoted(n);
                }
                one += (one.empty() ? "resource " : " (resource ") + std::to_string(k.dialog->id) +
                       (k.dialog->names.empty() ? "" : ")");
                list += (list.empty() ? "" : ", ") + one;
            }
            // The entry's name was shown just before: said once.
            std::string what = e.dialog && !e.dialog->empty() ? "no dialog of that name" : "no dialog";
            if (e.resource) what += std::string(e.dialog && !e.dialog->empty() ? " with" : " of") + " resource " +
                                    std::to_string(*e.resource);
            std::string near;
            if (e.dialog && !e.dialog->empty())
                if (std::string n = nearest(*e.dialog, names); !n.empty()) near = "; did you mean " + quoted(n) + "?";
            return entryName(i, e) + ": " + what + " in " + modules + near + " (the dialogs: " + list + ")";
        }
        // Each action's item is in a dialog the entry may name.
        for (size_t a = 0; a < e.actions.size(); ++a) {
            const int32_t item = e.actions[a].item;
            const bool held = std::any_of(fits.begin(), fits.end(),
                                          [&](const host::DialogResource* d) { return d->item(item) != nullptr; });
            if (held) continue;
            std::string ids;
            for (const auto& it : fits.front()->items)
                if (it.id >= 0) ids += (ids.empty() ? "" : ", ") + std::to_string(it.id);
            return entryName(i, e) + ", action " + std::to_string(a) + " (" + e.actions[a].describe() +
                   "): the dialog has no item " + std::to_string(item) + " (its items: " + ids + ")";
        }
    }
    return {};
}

}  // namespace plughost
