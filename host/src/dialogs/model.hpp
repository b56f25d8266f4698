// Inside of the dialog manager: dialogs, items, lists, entries and the
// opaque references handed to modules. A reference is a token (a number
// that is never reused and never dereferenced), looked up in a table, so a
// null, foreign or destroyed reference finds nothing and every suite
// function can answer a neutral value.
#pragma once

#include <host/dialogs/dialogs.hpp>
#include <host/loading/resources.hpp>
#include <host/dialogs/transcript.hpp>

#include <sdk/sdk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::inline dialogs {

namespace dlg {

struct Dialog;
struct Item;
struct List;

struct Entry {
    uintptr_t token = 0;
    List* list = nullptr;
    int32_t id = 0;
    std::string text;  // UTF-8
    bool enabled = true;
    bool separator = false;
    bool checked = false;
};

struct List {
    uintptr_t token = 0;
    Item* item = nullptr;
    int32_t menuId = 0;
    std::vector<std::unique_ptr<Entry>> entries;
    Entry* active = nullptr;
    int32_t indexOf(const Entry* entry) const;
};

struct Item {
    uintptr_t token = 0;
    Dialog* dialog = nullptr;
    int32_t id = 0;
    int32_t kind = kItemStaticText;
    std::string text;                 // UTF-8, as shown (numbers formatted)
    int32_t units = kUnitsNone;
    std::optional<float> minValue;    // held units
    std::optional<float> maxValue;
    int32_t precision = 2;
    std::optional<float> held;        // the number last set (held units); none: read the text
    bool on = false;                  // check boxes and radio buttons
    bool enabled = true;
    bool visible = true;
    int32_t group = 0;                // radio buttons
    int32_t iconId = 0;
    int32_t maxLength = 0;
    FloatRect bounds{0, 0, 0, 0};
    ItemNotifyProc notify = nullptr;
    ItemTrackProc track = nullptr;
    void* userData = nullptr;
    std::unique_ptr<List> list;       // popups, list boxes, menu buttons
    bool numeric() const;             // reads and types numbers
};

struct Dialog {
    uintptr_t token = 0;
    PluginRef plugin = nullptr;
    std::string name;      // UTF-8, what scripts name
    std::string rawName;   // as the module gave it
    int32_t resourceId = 0;
    int32_t style = kDialogModal;
    bool modal = true;
    std::string caption;  // UTF-8
    FloatRect bounds{0, 0, 0, 0};
    bool visible = false;
    void* userData = nullptr;
    DialogNotifyProc notify = nullptr;
    DialogDestroyProc destroy = nullptr;
    std::vector<std::unique_ptr<Item>> items;
    Item* activeItem = nullptr;
    int32_t defaultItem = kDialogOK;
    int32_t cancelItem = kDialogCancel;
    bool ended = false;
    int32_t result = 0;
    bool destroyed = false;
    std::string groupName;
    int32_t groupCode = 0;
    Item* item(int32_t id) const;
};

struct Notifier {
    uintptr_t token = 0;
    std::string type;
    Item* item = nullptr;
    Dialog* dialog = nullptr;
};

struct Tracker {
    uintptr_t token = 0;
    int32_t action = kTrackMouseDown;
    int32_t modifiers = 0;
    FloatPoint point{0, 0};
    bool aborted = false;
};

struct Icon {
    uintptr_t token = 0;
    int32_t id = 0;
    int32_t type = kIconTypeUnknown;  // kIconType... from the resource's kind
    int32_t width = 0;
    int32_t height = 0;
};

// ---- Text and numbers (values.cpp) ----

// UTF-8 to Windows-1252 (host/model/text_encoding.hpp): characters Windows-1252 lacks become '?'.
std::string toModuleText(std::string_view utf8);
// Windows-1252 (what modules write) to UTF-8.
std::string fromModuleText(std::string_view text);
// Copies a module text into buf: at most size-1 bytes, always terminated; nothing when size < 1.
void copyOut(std::string_view text, char* buf, int32_t size);
// Reads a module's zero-terminated text; null reads as empty.
std::string fromModuleText(const char* text);
// The first n characters of a UTF-8 text.
std::string truncateUtf8(std::string_view utf8, size_t n);
// Parses a typed number (blanks around, '.' or ',' as the decimal point).
std::optional<double> parseNumber(std::string_view text);
// Display value <-> held value of a field.
double toDisplay(int32_t units, double held);
double toHeld(int32_t units, double display);
// The display text of a held value with the field's decimals.
std::string formatNumber(int32_t units, int32_t precision, double held);
// Clamps to the item's limits.
double clampToLimits(const Item& item, double held);
// The value a typed number puts into a number field, before its limits:
// rounded to the field's decimals, in held units.
double typedToHeld(const Item& item, double typed);
// Whether typed has no more decimals than the field shows (the field would
// hold it as typed, not rounded to another value).
bool showsAsTyped(const Item& item, double typed);
// The field's limits as it shows them: "0.000 to 35.278", "at least 1",
// "at most 10", "any number".
std::string limitsText(const Item& item);
// Whether typing the field's text gives the number it holds (false when it
// holds more decimals than it shows).
bool typesBack(const Item& item);

// Item values as the suites read and write them.
float itemFloat(const Item& item);
void setItemFloat(Item& item, double held);
void setItemText(Item& item, std::string utf8);
std::string itemText(const Item& item);  // UTF-8, popups: the active entry
bool itemBool(const Item& item);
void setItemBool(Item& item, bool on);
// What the transcript shows for the item.
std::string shownValue(const Item& item);

}  // namespace dlg

struct DialogManager::State {
    explicit State(Host& h) : host(h) {}
    Host& host;

    // References.
    uintptr_t nextToken = 0x10000;
    uintptr_t newToken() { return nextToken += 0x10; }
    std::unordered_map<uintptr_t, dlg::Dialog*> dialogs;
    std::unordered_map<uintptr_t, dlg::Item*> items;
    std::unordered_map<uintptr_t, dlg::List*> lists;
    std::unordered_map<uintptr_t, dlg::Entry*> entries;
    std::unordered_map<uintptr_t, dlg::Notifier*> notifiers;
    std::unordered_map<uintptr_t, dlg::Tracker*> trackers;
    std::unordered_map<uintptr_t, std::unique_ptr<dlg::Icon>> icons;

    dlg::Dialog* dialog(DialogRef ref) const;
    dlg::Item* item(ItemRef ref) const;
    dlg::List* list(ListRef ref) const;
    dlg::Entry* entry(EntryRef ref) const;
    dlg::Notifier* notifier(NotifierRef ref) const;
    dlg::Tracker* tracker(TrackerRef ref) const;
    dlg::Icon* icon(IconRef ref) const;
    static DialogRef ref(const dlg::Dialog* d) { return d ? reinterpret_cast<DialogRef>(d->token) : nullptr; }
    static ItemRef ref(const dlg::Item* i) { return i ? reinterpret_cast<ItemRef>(i->token) : nullptr; }
    static ListRef ref(const dlg::List* l) { return l ? reinterpret_cast<ListRef>(l->token) : nullptr; }
    static EntryRef ref(const dlg::Entry* e) { return e ? reinterpret_cast<EntryRef>(e->token) : nullptr; }

    // Resources.
    std::map<PluginRef, std::pair<const ResourceImage*, std::string>> overrides;
    ResourceResolver resolver;
    const ResourceImage* resources(PluginRef plugin) const;
    std::string moduleNames(PluginRef plugin) const;  // what a script's "module" may say, '\n'-separated
    bool moduleMatches(PluginRef plugin, const std::string& name) const;

    // Scripts.
    std::vector<DialogScriptEntry> script;
    // The module's main dialog of this script's run: the first modal dialog
    // that opened with items a person sets. It opens once per run, so a
    // second entry for it is never applied.
    struct Opened {
        PluginRef plugin = nullptr;
        int32_t resourceId = 0;
        std::string name;
    };
    std::optional<Opened> mainDialog;
    bool entryNames(const DialogScriptEntry& e, PluginRef plugin, int32_t resourceId, const std::string& name) const;
    DialogScriptEntry* takeEntry(const dlg::Dialog& d);
    DialogScriptEntry* takeQuestion(const std::string& text);

    // Dialogs. Modal dialogs are owned by the Modal call that runs them;
    // floating ones here. Destroyed dialogs wait in the graveyard until no
    // procedure of theirs can still be running.
    std::vector<std::unique_ptr<dlg::Dialog>> floating;
    std::vector<std::unique_ptr<dlg::Dialog>> graveyard;
    int32_t depth = 0;       // procedures running
    int64_t liveModal = 0;
    int64_t beeps = 0;

    std::unique_ptr<dlg::Dialog> build(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                                       bool modal, std::string& problem);
    void unregister(dlg::Dialog& d);
    void unregister(dlg::List& l);
    void loadMenu(dlg::List& l, int32_t menuId);
    dlg::Entry* insertEntry(dlg::List& l, int32_t index);
    void removeEntry(dlg::List& l, int32_t index);
    void clearEntries(dlg::List& l);

    int32_t runModal(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, DialogInitProc init,
                     void* userData);
    DialogRef create(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, DialogInitProc init,
                     void* userData);
    void destroy(dlg::Dialog& d);
    void collectGarbage();

    // People's actions.
    void notifyUserChanged(dlg::Item& item);
    void defaultNotify(dlg::Item& item, const dlg::Notifier& n);
    int32_t defaultTrack(dlg::Item& item, const dlg::Tracker& t);
    bool track(dlg::Item& item, int32_t modifiers);  // true: the notification follows
    // Applies one action; false when the script does not fit the dialog (an
    // item it lacks, a value or an action the item cannot take): the
    // problem is then recorded as refused.
    bool apply(dlg::Dialog& d, const DialogScriptAction& action);
    void press(dlg::Dialog& d, int32_t itemId, int32_t modifiers);
    void selectRadio(dlg::Item& item);
    void problem(const dlg::Dialog* d, const std::string& text, bool refused = false);
    void record(const dlg::Dialog& d, const std::string& result);
    std::string title(const dlg::Dialog& d) const;

    // Observers of the command line (see DialogManager).
    DialogManager::ActionObserver floatingObserver;
    DialogManager::DescribeObserver describeObserver;
    DialogView view(const dlg::Dialog& d) const;  // dialog_describe.cpp
    void describeAndCancel(dlg::Dialog& d);

    // Alerts.
    void alert(const std::string& kind, const std::string& text, const std::string& result = {});
};

}  // namespace host::dialogs
