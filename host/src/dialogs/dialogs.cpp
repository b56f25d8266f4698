// The dialog manager's core: building dialogs from resources, running modal
// dialogs from the script, floating dialogs, people's actions, and what the
// transcript records of them.
#include "model.hpp"

#include <host/runtime/host.hpp>
#include <host/loading/plugin_manager.hpp>

#include <algorithm>
#include <cmath>

namespace host::inline dialogs {

using namespace dlg;

namespace {

constexpr const char* kErrorDialogName = "Error Dialog";
constexpr const char* kAboutDialogName = "About Dialog";

// Keeps the count of running procedures, so that a dialog destroyed by one
// of its own procedures is freed only after that procedure returned.
struct ProcedureScope {
    explicit ProcedureScope(DialogManager::State& s) : state(s) { ++state.depth; }
    ~ProcedureScope() { --state.depth; }
    DialogManager::State& state;
};

std::string codeText(ErrorCode code) {
    auto u = static_cast<uint32_t>(code);
    bool printable = true;
    std::string four;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((u >> shift) & 0xFF);
        if (c < 32 || c > 126) printable = false;
        four += c;
    }
    return printable ? "'" + four + "'" : std::to_string(code);
}

}  // namespace

// ---- References ------------------------------------------------------------------

template <class T, class Map>
static T* lookup(const Map& map, const void* ref) {
    if (!ref) return nullptr;
    auto it = map.find(reinterpret_cast<uintptr_t>(ref));
    return it == map.end() ? nullptr : &*it->second;
}

Dialog* DialogManager::State::dialog(DialogRef r) const { return lookup<Dialog>(dialogs, r); }
Item* DialogManager::State::item(ItemRef r) const { return lookup<Item>(items, r); }
List* DialogManager::State::list(ListRef r) const { return lookup<List>(lists, r); }
Entry* DialogManager::State::entry(EntryRef r) const { return lookup<Entry>(entries, r); }
Notifier* DialogManager::State::notifier(NotifierRef r) const { return lookup<Notifier>(notifiers, r); }
Tracker* DialogManager::State::tracker(TrackerRef r) const { return lookup<Tracker>(trackers, r); }
Icon* DialogManager::State::icon(IconRef r) const { return lookup<Icon>(icons, r); }

// ---- Resources ---------------------------------------------------------------------

const ResourceImage* DialogManager::State::resources(PluginRef plugin) const {
    auto it = overrides.find(plugin);
    if (it != overrides.end()) return it->second.first;
    if (!plugin) return nullptr;
    if (resolver) return resolver(plugin);
    const Module* m = host.plugins().byRef(plugin);
    return m ? &m->resources : nullptr;
}

// ---- Building ------------------------------------------------------------------------

std::unique_ptr<Dialog> DialogManager::State::build(PluginRef plugin, const char* name, int32_t dialogId,
                                                    int32_t style, bool modal, std::string& problem) {
    const ResourceImage* image = resources(plugin);
    if (!image) {
        problem = "the module's resources are unknown";
        return nullptr;
    }
    const DialogResource* res = image->dialog(dialogId);
    if (!res) {
        problem = "the module has no dialog resource " + std::to_string(dialogId);
        return nullptr;
    }
    auto d = std::make_unique<Dialog>();
    d->token = newToken();
    d->plugin = plugin;
    d->rawName = name ? name : "";
    d->name = fromModuleText(d->rawName);
    d->resourceId = dialogId;
    d->style = style;
    d->modal = modal;
    d->caption = res->caption;
    d->bounds = FloatRect{0.0f, 0.0f, static_cast<float>(std::max(res->width, 0)),
                          static_cast<float>(std::max(res->height, 0))};
    for (const auto& r : res->items) {
        auto item = std::make_unique<Item>();
        item->token = newToken();
        item->dialog = d.get();
        item->id = r.id;
        item->kind = r.kind;
        item->units = r.units;
        item->minValue = r.minValue;
        item->maxValue = r.maxValue;
        item->precision = r.precision;
        item->enabled = r.enabled;
        item->visible = r.visible;
        item->group = r.group;
        item->iconId = r.iconId;
        item->maxLength = r.maxLength;
        item->bounds = r.bounds;
        if (r.defaultButton) d->defaultItem = r.id;
        if (r.kind == kItemPopupList || r.kind == kItemListBox || r.kind == kItemMenuButton) {
            item->list = std::make_unique<List>();
            item->list->token = newToken();
            item->list->item = item.get();
            lists[item->list->token] = item->list.get();
            item->text = r.text;
            if (r.menuId) loadMenu(*item->list, r.menuId);
        } else if (r.kind == kItemNumericEdit && parseNumber(r.text)) {
            // A numeric field's resource text is its initial value, in display units.
            setItemFloat(*item, toHeld(r.units, *parseNumber(r.text)));
        } else {
            item->text = r.text;
        }
        items[item->token] = item.get();
        d->items.push_back(std::move(item));
    }
    dialogs[d->token] = d.get();
    return d;
}

void DialogManager::State::unregister(List& l) {
    clearEntries(l);
    lists.erase(l.token);
}

void DialogManager::State::unregister(Dialog& d) {
    for (auto& i : d.items) {
        if (i->list) unregister(*i->list);
        items.erase(i->token);
    }
    dialogs.erase(d.token);
}

void DialogManager::State::clearEntries(List& l) {
    for (auto& e : l.entries) entries.erase(e->token);
    l.entries.clear();
    l.active = nullptr;
}

void DialogManager::State::loadMenu(List& l, int32_t menuId) {
    clearEntries(l);
    l.menuId = menuId;
    const ResourceImage* image = l.item && l.item->dialog ? resources(l.item->dialog->plugin) : nullptr;
    const MenuResource* menu = image ? image->menu(menuId) : nullptr;
    if (!menu) return;
    for (const auto& m : menu->entries) {
        Entry* e = insertEntry(l, static_cast<int32_t>(l.entries.size()));
        e->id = m.id;
        e->text = m.separator ? "-" : m.text;
        e->separator = m.separator;
        e->enabled = m.enabled && !m.separator;
        e->checked = m.checked;
    }
    // A popup always shows one of its entries.
    if (l.item && l.item->kind == kItemPopupList) {
        for (auto& e : l.entries) {
            if (e->enabled) {
                l.active = e.get();
                break;
            }
        }
    }
}

Entry* DialogManager::State::insertEntry(List& l, int32_t index) {
    auto size = static_cast<int32_t>(l.entries.size());
    if (index < 0 || index > size) index = size;
    auto e = std::make_unique<Entry>();
    e->token = newToken();
    e->list = &l;
    e->id = index;
    Entry* raw = e.get();
    entries[e->token] = raw;
    l.entries.insert(l.entries.begin() + index, std::move(e));
    return raw;
}

void DialogManager::State::removeEntry(List& l, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(l.entries.size())) return;
    Entry* e = l.entries[static_cast<size_t>(index)].get();
    if (l.active == e) l.active = nullptr;
    entries.erase(e->token);
    l.entries.erase(l.entries.begin() + index);
}

// ---- Modal dialogs ---------------------------------------------------------------------

std::string DialogManager::State::title(const Dialog& d) const {
    if (!d.name.empty()) return d.name;
    return "dialog " + std::to_string(d.resourceId) + (d.caption.empty() ? "" : " \"" + d.caption + "\"");
}

void DialogManager::State::problem(const Dialog* d, const std::string& text, bool refused) {
    TranscriptEvent e;
    e.kind = TranscriptEvent::Kind::ScriptProblem;
    e.refused = refused;
    e.title = d ? title(*d) + ": " + text : text;
    if (d) e.resourceId = d->resourceId;
    host.transcript().add(std::move(e));
}

namespace {

// Items a person sets something in; the others (texts, pictures, frames,
// buttons) only show or end the dialog.
bool setsSomething(const Item& item) {
    switch (item.kind) {
        case kItemEditText:
        case kItemNumericEdit:
        case kItemCheckBox:
        case kItemRadioButton:
        case kItemPopupList:
        case kItemListBox:
        case kItemMenuButton: return item.visible;
        default: return false;
    }
}

// The texts a notice shows, in item order, on one line.
std::string noticeMessage(const Dialog& d) {
    std::string text;
    for (const auto& i : d.items) {
        if (i->kind != kItemStaticText || !i->visible || i->text.empty()) continue;
        if (!text.empty()) text += ' ';
        for (char c : i->text) text += c == '\n' || c == '\r' ? ' ' : c;
    }
    return text;
}

}  // namespace

void DialogManager::State::record(const Dialog& d, const std::string& result) {
    TranscriptEvent e;
    e.title = title(d);
    e.resourceId = d.resourceId;
    e.result = result;
    if (d.modal) {
        e.notice = std::none_of(d.items.begin(), d.items.end(), [](const auto& i) { return setsSomething(*i); });
        if (e.notice) e.message = noticeMessage(d);
        e.cancelled = d.ended && d.result == d.cancelItem && d.cancelItem != d.defaultItem;
    }
    if (d.modal && d.name == kErrorDialogName) {
        e.kind = TranscriptEvent::Kind::ErrorBox;
        for (int32_t id : {2, 3})
            if (const Item* i = d.item(id)) e.fields.emplace_back(std::to_string(id), i->text);
    } else {
        e.kind = d.modal && d.name == kAboutDialogName ? TranscriptEvent::Kind::AboutBox : TranscriptEvent::Kind::Dialog;
        for (const auto& i : d.items) e.fields.emplace_back(std::to_string(i->id), shownValue(*i));
    }
    host.transcript().add(std::move(e));
}

int32_t DialogManager::State::runModal(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                                       DialogInitProc init, void* userData) {
    std::string why;
    std::unique_ptr<Dialog> d = build(plugin, name, dialogId, style, true, why);
    if (!d) {
        TranscriptEvent e;
        e.kind = TranscriptEvent::Kind::Note;
        e.title = (name && *name ? std::string(name) : "dialog " + std::to_string(dialogId)) + " not shown: " + why;
        e.resourceId = dialogId;
        e.result = "-1";
        host.transcript().add(std::move(e));
        return -1;
    }
    ++liveModal;
    d->userData = userData;
    d->visible = true;
    Dialog& dialog = *d;
    auto finish = [&](int32_t result, const std::string& shown) {
        record(dialog, shown);
        if (dialog.destroy) {
            ProcedureScope scope(*this);
            DialogDestroyProc proc = dialog.destroy;
            dialog.destroy = nullptr;
            proc(ref(&dialog));
        }
        unregister(dialog);
        --liveModal;
        // A procedure of this dialog may still be running (a modal dialog
        // opened from inside another one's procedure); the graveyard keeps
        // the memory until nothing runs.
        graveyard.push_back(std::move(d));
        collectGarbage();
        return result;
    };

    if (init) {
        ErrorCode err = kNoErr;
        {
            ProcedureScope scope(*this);
            err = init(ref(&dialog));
        }
        if (err != kNoErr) return finish(-1, "-1 (init procedure failed with " + codeText(err) + ")");
    }

    // The first dialog with something to set is the module's main dialog.
    if (!mainDialog && !dialog.ended &&
        std::any_of(dialog.items.begin(), dialog.items.end(), [](const auto& i) { return setsSomething(*i); }))
        mainDialog = Opened{dialog.plugin, dialog.resourceId, dialog.name};

    // Describing, a dialog that the script names runs as scripted (a dialog
    // that leads to the one to describe); any other is described.
    DialogScriptEntry* scripted = dialog.ended ? nullptr : takeEntry(dialog);
    if (!dialog.ended && !scripted && describeObserver) {
        describeAndCancel(dialog);
    } else if (!dialog.ended) {
        if (scripted && describeObserver) {
            DialogView v = view(dialog);
            v.scripted = *scripted;
            DescribeObserver observer = describeObserver;  // the observer may set another one
            observer(v);
        }
        if (DialogScriptEntry* entry = scripted) {
            for (size_t i = 0; i < entry->actions.size(); ++i) {
                if (dialog.ended) {
                    // Actions after the one that ended the dialog cannot be
                    // applied: nothing runs on the values it ended with.
                    problem(&dialog,
                            "the dialog had ended (" + std::string(dialog.result == dialog.cancelItem ? "Cancel" : "OK") +
                                " was pressed); " + std::to_string(entry->actions.size() - i) +
                                " action(s) not applied, from \"" + entry->actions[i].describe() +
                                "\"; the actions of an entry come before the button that ends its dialog",
                            true);
                    dialog.result = dialog.cancelItem;
                    break;
                }
                if (!apply(dialog, entry->actions[i])) {
                    // The script does not fit: the dialog is closed as Cancel
                    // closes it, so that nothing runs on values it did not ask for.
                    if (!dialog.ended) {
                        const Item* cancel = dialog.item(dialog.cancelItem);
                        if (cancel && cancel->enabled && cancel->visible) press(dialog, dialog.cancelItem, 0);
                        if (!dialog.ended) {
                            dialog.ended = true;
                            dialog.result = dialog.cancelItem;
                        }
                    }
                    break;
                }
            }
        }
    }
    if (!dialog.ended) {
        // What a person does last: OK, or Cancel when OK cannot be pressed.
        const Item* ok = dialog.item(dialog.defaultItem);
        if (ok && ok->enabled && ok->visible) {
            press(dialog, dialog.defaultItem, 0);
        } else {
            problem(&dialog, "OK (item " + std::to_string(dialog.defaultItem) + ") " +
                                 (ok ? "is disabled or hidden" : "does not exist") + "; pressing Cancel");
            const Item* cancel = dialog.item(dialog.cancelItem);
            if (cancel && cancel->enabled && cancel->visible) press(dialog, dialog.cancelItem, 0);
        }
        if (!dialog.ended) {
            problem(&dialog, "the dialog did not end when its buttons were pressed; the host closed it with item " +
                                 std::to_string(ok ? dialog.defaultItem : dialog.cancelItem));
            dialog.ended = true;
            dialog.result = ok ? dialog.defaultItem : dialog.cancelItem;
        }
    }
    int32_t result = dialog.result;
    return finish(result, std::to_string(result));
}

// ---- Floating dialogs ---------------------------------------------------------------------

DialogRef DialogManager::State::create(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                                       DialogInitProc init, void* userData) {
    std::string why;
    std::unique_ptr<Dialog> d = build(plugin, name, dialogId, style, false, why);
    if (!d) {
        TranscriptEvent e;
        e.kind = TranscriptEvent::Kind::Note;
        e.title = (name && *name ? std::string(name) : "dialog " + std::to_string(dialogId)) + " not created: " + why;
        e.resourceId = dialogId;
        host.transcript().add(std::move(e));
        return nullptr;
    }
    d->userData = userData;
    d->visible = true;
    Dialog* raw = d.get();
    floating.push_back(std::move(d));
    if (init) {
        ErrorCode err = kNoErr;
        {
            ProcedureScope scope(*this);
            err = init(ref(raw));
        }
        if (err != kNoErr) {
            TranscriptEvent e;
            e.kind = TranscriptEvent::Kind::Note;
            e.title = title(*raw) + " not created: its init procedure failed with " + codeText(err);
            e.resourceId = dialogId;
            host.transcript().add(std::move(e));
            if (!raw->destroyed) destroy(*raw);
            collectGarbage();
            return nullptr;
        }
    }
    if (raw->destroyed) {  // the init procedure destroyed it
        collectGarbage();
        return nullptr;
    }
    return ref(raw);
}

void DialogManager::State::destroy(Dialog& d) {
    if (d.destroyed) return;
    d.destroyed = true;
    if (d.destroy) {
        ProcedureScope scope(*this);
        DialogDestroyProc proc = d.destroy;
        d.destroy = nullptr;
        proc(ref(&d));
    }
    unregister(d);
    for (auto it = floating.begin(); it != floating.end(); ++it) {
        if (it->get() == &d) {
            graveyard.push_back(std::move(*it));
            floating.erase(it);
            break;
        }
    }
}

void DialogManager::State::collectGarbage() {
    if (depth == 0) graveyard.clear();
}

// ---- People's actions ----------------------------------------------------------------------

void DialogManager::State::notifyUserChanged(Item& item) {
    Notifier n;
    n.token = newToken();
    n.type = kNotifierUserChanged;
    n.item = &item;
    n.dialog = item.dialog;
    notifiers[n.token] = &n;
    {
        ProcedureScope scope(*this);
        if (item.notify)
            item.notify(ref(&item), reinterpret_cast<NotifierRef>(n.token));
        else
            defaultNotify(item, n);
    }
    notifiers.erase(n.token);
}

void DialogManager::State::defaultNotify(Item& item, const Notifier& n) {
    Dialog* d = item.dialog;
    if (!d || d->destroyed) return;
    if (d->notify) {
        ProcedureScope scope(*this);
        d->notify(ref(d), reinterpret_cast<NotifierRef>(n.token));
    }
    if (n.type != kNotifierUserChanged || !d->modal || d->ended) return;
    if (item.id == d->defaultItem || item.id == d->cancelItem) {
        d->ended = true;
        d->result = item.id;
    }
}

int32_t DialogManager::State::defaultTrack(Item&, const Tracker& t) {
    // The click completes when the button is released.
    return t.action == kTrackMouseUp ? 1 : 0;
}

bool DialogManager::State::track(Item& item, int32_t modifiers) {
    if (!item.track) return true;
    Tracker t;
    t.token = newToken();
    t.modifiers = modifiers;
    t.point = FloatPoint{(item.bounds.left + item.bounds.right) / 2, (item.bounds.top + item.bounds.bottom) / 2};
    trackers[t.token] = &t;
    int32_t answer = 0;
    for (int32_t action : {kTrackMouseDown, kTrackMouseDrag, kTrackMouseUp}) {
        t.action = action;
        ItemTrackProc proc = items.count(item.token) ? item.track : nullptr;
        if (!proc) break;
        ProcedureScope scope(*this);
        answer = proc(ref(&item), reinterpret_cast<TrackerRef>(t.token));
        if (t.aborted) break;
    }
    trackers.erase(t.token);
    return !t.aborted && answer != 0 && items.count(item.token);
}

void DialogManager::State::selectRadio(Item& item) { setItemBool(item, true); }

void DialogManager::State::press(Dialog& d, int32_t itemId, int32_t modifiers) {
    Item* item = d.item(itemId);
    if (!item) return;
    if (track(*item, modifiers)) notifyUserChanged(*item);
}

bool DialogManager::State::apply(Dialog& d, const DialogScriptAction& a) {
    using Verb = DialogScriptAction::Verb;
    Item* item = d.item(a.item);
    if (!item) {
        problem(&d, "item " + std::to_string(a.item) + " does not exist (" + a.describe() + ")", true);
        return false;
    }
    if (!item->enabled || !item->visible) {
        problem(&d,
                "item " + std::to_string(a.item) + " is " + (item->enabled ? "hidden" : "disabled") +
                    " when this action comes (" + a.describe() +
                    "); an action that enables or shows it must come first",
                true);
        return false;
    }
    // What the item cannot take as written refuses the script: a script
    // runs on its own values or not at all.
    auto refuse = [&](const std::string& why) {
        problem(&d, a.describe() + ": " + why, true);
        return false;
    };
    switch (a.verb) {
        case Verb::Set: {
            if (item->kind != kItemEditText && item->kind != kItemNumericEdit) {
                return refuse("only text and number fields can be typed into");
            }
            if (item->numeric()) {
                auto typed = parseNumber(a.value);
                if (!typed)
                    return refuse(item->units == kUnitsNone
                                      ? std::string("not a number")
                                      : "not a number (the field takes " + std::string(unitsName(item->units)) +
                                            ", typed without the unit)");
                const std::string units =
                    item->units == kUnitsNone ? std::string() : std::string(" ") + unitsName(item->units);
                const double held = typedToHeld(*item, *typed);
                if (!showsAsTyped(*item, *typed)) {
                    const int p = std::clamp(item->precision, 0, 15);
                    return refuse("the field takes " +
                                  (p == 0 ? std::string("whole numbers") : std::to_string(p) + " decimals") +
                                  " and would hold " + formatNumber(item->units, item->precision, held) + units);
                }
                const double clamped = clampToLimits(*item, held);
                if (formatNumber(item->units, item->precision, clamped) !=
                    formatNumber(item->units, item->precision, held))
                    return refuse("outside the field's limits: it takes " + limitsText(*item) + units);
                setItemFloat(*item, clamped);
            } else {
                std::string text = a.value;
                if (item->maxLength > 0) {
                    std::string cut = truncateUtf8(text, static_cast<size_t>(item->maxLength));
                    if (cut != text)
                        return refuse("longer than the " + std::to_string(item->maxLength) +
                                      " characters the field takes");
                }
                if (fromModuleText(toModuleText(text)) != text)
                    return refuse("holds characters that the module's 8-bit text cannot carry");
                setItemText(*item, text);
            }
            break;
        }
        case Verb::Check:
            if (item->kind == kItemCheckBox) {
                item->on = a.on;
            } else if (item->kind == kItemRadioButton) {
                if (!a.on) return refuse("a radio button is switched off by checking another one of its group");
                selectRadio(*item);
            } else {
                return refuse("only check boxes and radio buttons can be checked");
            }
            break;
        case Verb::Pick: {
            if (!item->list) {
                return refuse("only popups, list boxes and menu buttons have entries");
            }
            List& l = *item->list;
            Entry* chosen = nullptr;
            if (a.position) {
                if (*a.position >= 0 && *a.position < static_cast<int32_t>(l.entries.size()))
                    chosen = l.entries[static_cast<size_t>(*a.position)].get();
            } else {
                for (auto& e : l.entries)
                    if (!e->separator && e->text == *a.text) {
                        chosen = e.get();
                        break;
                    }
            }
            if (!chosen) {
                std::string known;
                for (size_t i = 0; i < l.entries.size(); ++i)
                    if (!l.entries[i]->separator)
                        known += (known.empty() ? "" : ", ") + std::to_string(i) + " \"" + l.entries[i]->text + "\"";
                return refuse("no such entry; the entries are " + (known.empty() ? std::string("none") : known));
            }
            if (chosen->separator || !chosen->enabled) {
                return refuse("the entry is " + std::string(chosen->separator ? "a separator" : "disabled"));
            }
            if (!track(*item, a.modifiers)) return true;
            if (!items.count(item->token) || !entries.count(chosen->token)) return true;
            l.active = chosen;
            notifyUserChanged(*item);
            return true;
        }
        case Verb::Press:
            if (item->kind == kItemStaticText || item->kind == kItemGroupBox) {
                return refuse("static texts and group boxes cannot be pressed");
            }
            if (!track(*item, a.modifiers)) return true;
            if (!items.count(item->token)) return true;
            if (item->kind == kItemCheckBox) item->on = !item->on;
            if (item->kind == kItemRadioButton) selectRadio(*item);
            notifyUserChanged(*item);
            return true;
    }
    notifyUserChanged(*item);
    return true;
}

void DialogManager::State::alert(const std::string& kind, const std::string& text, const std::string& result) {
    TranscriptEvent e;
    e.kind = TranscriptEvent::Kind::Alert;
    e.title = kind;
    e.fields.emplace_back("", text);
    e.result = result;
    e.notice = true;
    e.message = text;
    e.cancelled = result == "no";
    host.transcript().add(std::move(e));
}

// ---- DialogManager ----------------------------------------------------------------------------

DialogManager::DialogManager(Host& host) : host_(host), state_(std::make_unique<State>(host)) {}

DialogManager::~DialogManager() {
    // Modules may be gone by now: their procedures are not called.
    state_->floating.clear();
    state_->graveyard.clear();
}

void DialogManager::setResourceOverride(PluginRef plugin, const ResourceImage* image, const std::string& moduleName) {
    if (image)
        state_->overrides[plugin] = {image, moduleName};
    else
        state_->overrides.erase(plugin);
}

void DialogManager::clearResourceOverrides() { state_->overrides.clear(); }

void DialogManager::setResourceResolver(ResourceResolver resolver) { state_->resolver = std::move(resolver); }

const ResourceImage* DialogManager::resources(PluginRef plugin) const { return state_->resources(plugin); }

std::vector<FloatingDialogInfo> DialogManager::floatingDialogs() const {
    std::vector<FloatingDialogInfo> out;
    for (const auto& d : state_->floating) {
        if (d->destroyed) continue;
        out.push_back({State::ref(d.get()), d->name, d->resourceId, d->plugin, d->visible, d->bounds});
    }
    return out;
}

DialogRef DialogManager::findFloating(const std::string& name) const {
    for (const auto& d : state_->floating)
        if (!d->destroyed && d->name == name) return State::ref(d.get());
    return nullptr;
}

bool DialogManager::driveFloating(const std::string& name, std::string& error) {
    DialogRef ref = findFloating(name);
    Dialog* d = state_->dialog(ref);
    if (!d) {
        error = "no floating dialog named \"" + name + "\"";
        return false;
    }
    DialogScriptEntry* entry = state_->takeEntry(*d);
    if (!entry) {
        error = "the dialog script has no unused entry for \"" + name + "\"";
        return false;
    }
    std::vector<DialogScriptAction> actions = entry->actions;  // the script may be replaced by a procedure
    return driveFloating(ref, actions, error);
}

bool DialogManager::driveFloating(DialogRef ref, const std::vector<DialogScriptAction>& actions, std::string& error) {
    State& s = *state_;
    Dialog* d = s.dialog(ref);
    if (!d || d->modal) {
        error = "not a live floating dialog";
        return false;
    }
    if (!d->visible) {
        s.problem(d, "the palette is hidden; its items cannot be used");
        error = "the floating dialog \"" + d->name + "\" is hidden";
        return false;
    }
    {
        ProcedureScope scope(s);  // keeps the dialog's memory while its procedures run
        for (size_t i = 0; i < actions.size(); ++i) {
            if (d->destroyed) {
                s.problem(d, "the dialog was destroyed; " + std::to_string(actions.size() - i) +
                                 " action(s) not applied, from \"" + actions[i].describe() + "\"");
                break;
            }
            if (!s.apply(*d, actions[i])) break;  // refused: the rest is not applied
            if (s.floatingObserver) {
                ActionObserver observer = s.floatingObserver;  // the observer may set another one
                observer(actions[i]);
            }
        }
        if (!d->destroyed) s.record(*d, "");
    }
    s.collectGarbage();
    return true;
}

void DialogManager::destroyFloatingDialogs(PluginRef plugin) {
    State& s = *state_;
    for (;;) {
        auto it = std::find_if(s.floating.begin(), s.floating.end(),
                               [&](const auto& d) { return d->plugin == plugin && !d->destroyed; });
        if (it == s.floating.end()) break;
        s.destroy(**it);
    }
    s.collectGarbage();
}

void DialogManager::destroyAllFloatingDialogs() {
    State& s = *state_;
    while (!s.floating.empty()) s.destroy(*s.floating.front());
    s.collectGarbage();
}

int64_t DialogManager::beeps() const { return state_->beeps; }

int64_t DialogManager::liveDialogs() const {
    return state_->liveModal + static_cast<int64_t>(state_->floating.size());
}

}  // namespace host::dialogs
