// The dialog manager's suites as the modules call them. Every function
// looks its references up first: a null, foreign or destroyed reference
// gives a neutral answer (null, 0, an empty text) and changes nothing.
// Module texts are Windows-1252; the host keeps UTF-8.
#include "model.hpp"

#include <host/runtime/host.hpp>
#include <host/runtime/suite_server.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace host::inline dialogs {

using namespace dlg;

namespace {

using State = DialogManager::State;

State* S() {
    Host* h = Host::currentOrNull();
    return h ? &h->dialogs().state() : nullptr;
}

Dialog* D(DialogRef r) {
    State* s = S();
    return s ? s->dialog(r) : nullptr;
}
Item* I(ItemRef r) {
    State* s = S();
    return s ? s->item(r) : nullptr;
}
List* L(ListRef r) {
    State* s = S();
    return s ? s->list(r) : nullptr;
}
Entry* E(EntryRef r) {
    State* s = S();
    return s ? s->entry(r) : nullptr;
}
Notifier* N(NotifierRef r) {
    State* s = S();
    return s ? s->notifier(r) : nullptr;
}
Tracker* T(TrackerRef r) {
    State* s = S();
    return s ? s->tracker(r) : nullptr;
}
Icon* Ic(IconRef r) {
    State* s = S();
    return s ? s->icon(r) : nullptr;
}

int32_t toInt(float v) {
    if (!std::isfinite(v)) return 0;
    double r = std::round(static_cast<double>(v));
    if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

// A field shows a held number anew after its units, decimals or limits changed.
void reshow(Item& i) {
    if (i.held) setItemFloat(i, *i.held);
}

// ---- ADM Basic Suite -----------------------------------------------------------------------

void BasicErrorAlert(const char* text) {
    if (State* s = S()) s->alert("Error", fromModuleText(text));
}
void BasicMessageAlert(const char* text) {
    if (State* s = S()) s->alert("Message", fromModuleText(text));
}
int32_t BasicQuestionAlert(const char* text) {
    State* s = S();
    if (!s) return 1;
    std::string t = fromModuleText(text);
    const DialogScriptEntry* e = s->takeQuestion(t);
    bool yes = e ? e->answer : true;
    s->alert("Question", t, yes ? "yes" : "no");
    return yes ? 1 : 0;
}
ErrorCode BasicGetIndexString(PluginRef plugin, int32_t listId, int32_t index, char* text, int32_t size) {
    if (!text || size < 1) return kBadParameter;
    text[0] = '\0';
    State* s = S();
    const ResourceImage* image = s ? s->resources(plugin) : nullptr;
    if (!image) return kBadParameter;
    const StringListResource* list = image->stringList(listId);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->entries.size()) return kNotFound;
    copyOut(toModuleText(list->entries[static_cast<size_t>(index)]), text, size);
    return kNoErr;
}
void BasicAboutBox(PluginRef, const char* title, const char* text) {
    State* s = S();
    if (!s) return;
    TranscriptEvent e;
    e.kind = TranscriptEvent::Kind::AboutBox;
    e.title = fromModuleText(title);
    e.fields.emplace_back("", fromModuleText(text));
    s->host.transcript().add(std::move(e));
}
ErrorCode BasicGetPaletteLayoutBounds(FloatRect* bounds) {
    if (!bounds) return kBadParameter;
    *bounds = DialogManager::kPaletteLayoutBounds;
    return kNoErr;
}
void BasicBeep() {
    State* s = S();
    if (!s) return;
    ++s->beeps;
    TranscriptEvent e;
    e.kind = TranscriptEvent::Kind::Note;
    e.title = "beep";
    s->host.transcript().add(std::move(e));
}

const ADMBasicSuite kBasic = {BasicErrorAlert,     BasicMessageAlert,           BasicQuestionAlert,
                              BasicGetIndexString, BasicAboutBox,               BasicGetPaletteLayoutBounds,
                              BasicBeep};

// ---- ADM Dialog Suite ------------------------------------------------------------------------

int32_t DialogModal(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, DialogInitProc init,
                    void* userData, int32_t) {
    State* s = S();
    return s ? s->runModal(plugin, name, dialogId, style, init, userData) : -1;
}
DialogRef DialogCreate(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, DialogInitProc init,
                       void* userData, int32_t) {
    State* s = S();
    return s ? s->create(plugin, name, dialogId, style, init, userData) : nullptr;
}
void DialogDestroy(DialogRef dialog) {
    State* s = S();
    Dialog* d = s ? s->dialog(dialog) : nullptr;
    if (!d || d->modal) return;  // a modal dialog ends through its buttons or EndModal
    s->destroy(*d);
    s->collectGarbage();
}
ItemRef DialogGetItem(DialogRef dialog, int32_t itemId) {
    Dialog* d = D(dialog);
    return d ? State::ref(d->item(itemId)) : nullptr;
}
void* DialogGetUserData(DialogRef dialog) {
    Dialog* d = D(dialog);
    return d ? d->userData : nullptr;
}
void DialogSetUserData(DialogRef dialog, void* userData) {
    if (Dialog* d = D(dialog)) d->userData = userData;
}
PluginRef DialogGetPluginRef(DialogRef dialog) {
    Dialog* d = D(dialog);
    return d ? d->plugin : nullptr;
}
const char* DialogGetDialogName(DialogRef dialog) {
    Dialog* d = D(dialog);
    return d ? d->rawName.c_str() : "";
}
int32_t DialogGetID(DialogRef dialog) {
    Dialog* d = D(dialog);
    return d ? d->resourceId : 0;
}
void DialogShow(DialogRef dialog, int32_t show) {
    if (Dialog* d = D(dialog)) d->visible = show != 0;
}
int32_t DialogIsVisible(DialogRef dialog) {
    Dialog* d = D(dialog);
    return d && d->visible ? 1 : 0;
}
void DialogEndModal(DialogRef dialog, int32_t itemId, int32_t) {
    Dialog* d = D(dialog);
    if (!d || !d->modal || d->ended) return;
    d->ended = true;
    d->result = itemId;
}
void DialogSetNotifyProc(DialogRef dialog, DialogNotifyProc proc) {
    if (Dialog* d = D(dialog)) d->notify = proc;
}
void DialogSetDestroyProc(DialogRef dialog, DialogDestroyProc proc) {
    if (Dialog* d = D(dialog)) d->destroy = proc;
}
void DialogGetBoundsRect(DialogRef dialog, FloatRect* bounds) {
    if (!bounds) return;
    Dialog* d = D(dialog);
    *bounds = d ? d->bounds : FloatRect{0, 0, 0, 0};
}
void DialogSetBoundsRect(DialogRef dialog, const FloatRect* bounds) {
    Dialog* d = D(dialog);
    if (!d || !bounds) return;
    d->bounds = *bounds;
    if (!d->modal) {
        // A floating dialog's frame sits below its title bar.
        d->bounds.top += DialogManager::kFloatingTitleBarHeight;
        d->bounds.bottom += DialogManager::kFloatingTitleBarHeight;
    }
}
void DialogSetText(DialogRef dialog, const char* text) {
    if (Dialog* d = D(dialog)) d->caption = fromModuleText(text);
}
void DialogGetText(DialogRef dialog, char* text, int32_t size) {
    Dialog* d = D(dialog);
    copyOut(d ? toModuleText(d->caption) : std::string(), text, size);
}
void DialogSetDefaultItemID(DialogRef dialog, int32_t itemId) {
    if (Dialog* d = D(dialog)) d->defaultItem = itemId;
}
void DialogSetCancelItemID(DialogRef dialog, int32_t itemId) {
    if (Dialog* d = D(dialog)) d->cancelItem = itemId;
}

const ADMDialogSuite kDialog = {
    DialogModal,        DialogCreate,        DialogDestroy,        DialogGetItem,          DialogGetUserData,
    DialogSetUserData,  DialogGetPluginRef,  DialogGetDialogName,  DialogGetID,            DialogShow,
    DialogIsVisible,    DialogEndModal,      DialogSetNotifyProc,  DialogSetDestroyProc,   DialogGetBoundsRect,
    DialogSetBoundsRect, DialogSetText,      DialogGetText,        DialogSetDefaultItemID, DialogSetCancelItemID};

// ---- ADM Item Suite --------------------------------------------------------------------------

DialogRef ItemGetDialog(ItemRef item) {
    Item* i = I(item);
    return i ? State::ref(i->dialog) : nullptr;
}
int32_t ItemGetID(ItemRef item) {
    Item* i = I(item);
    return i ? i->id : 0;
}
int32_t ItemGetKind(ItemRef item) {
    Item* i = I(item);
    return i ? i->kind : 0;
}
void ItemSetNotifyProc(ItemRef item, ItemNotifyProc proc) {
    if (Item* i = I(item)) i->notify = proc;
}
ItemNotifyProc ItemGetNotifyProc(ItemRef item) {
    Item* i = I(item);
    return i ? i->notify : nullptr;
}
void ItemDefaultNotify(ItemRef item, NotifierRef notifier) {
    State* s = S();
    if (!s) return;
    Item* i = s->item(item);
    Notifier* n = s->notifier(notifier);
    if (i && n) s->defaultNotify(*i, *n);
}
void ItemSetTrackProc(ItemRef item, ItemTrackProc proc) {
    if (Item* i = I(item)) i->track = proc;
}
int32_t ItemDefaultTrack(ItemRef item, TrackerRef tracker) {
    State* s = S();
    if (!s) return 0;
    Item* i = s->item(item);
    Tracker* t = s->tracker(tracker);
    return i && t ? s->defaultTrack(*i, *t) : 0;
}
void ItemSetText(ItemRef item, const char* text) {
    if (Item* i = I(item)) setItemText(*i, fromModuleText(text));
}
void ItemGetText(ItemRef item, char* text, int32_t size) {
    Item* i = I(item);
    copyOut(i ? toModuleText(itemText(*i)) : std::string(), text, size);
}
int32_t ItemGetTextLength(ItemRef item) {
    Item* i = I(item);
    return i ? static_cast<int32_t>(toModuleText(itemText(*i)).size()) : 0;
}
void ItemSetIntValue(ItemRef item, int32_t value) {
    if (Item* i = I(item)) setItemFloat(*i, value);
}
int32_t ItemGetIntValue(ItemRef item) {
    Item* i = I(item);
    return i ? toInt(itemFloat(*i)) : 0;
}
void ItemSetFloatValue(ItemRef item, float value) {
    if (Item* i = I(item)) setItemFloat(*i, value);
}
float ItemGetFloatValue(ItemRef item) {
    Item* i = I(item);
    return i ? itemFloat(*i) : 0.0f;
}
void ItemSetBooleanValue(ItemRef item, int32_t value) {
    if (Item* i = I(item)) setItemBool(*i, value != 0);
}
int32_t ItemGetBooleanValue(ItemRef item) {
    Item* i = I(item);
    return i && itemBool(*i) ? 1 : 0;
}
void ItemEnable(ItemRef item, int32_t enable) {
    if (Item* i = I(item)) i->enabled = enable != 0;
}
int32_t ItemIsEnabled(ItemRef item) {
    Item* i = I(item);
    return i && i->enabled ? 1 : 0;
}
void ItemShow(ItemRef item, int32_t show) {
    if (Item* i = I(item)) i->visible = show != 0;
}
int32_t ItemIsVisible(ItemRef item) {
    Item* i = I(item);
    return i && i->visible ? 1 : 0;
}
void ItemActivate(ItemRef item, int32_t active) {
    Item* i = I(item);
    if (!i || !i->dialog) return;
    if (active)
        i->dialog->activeItem = i;
    else if (i->dialog->activeItem == i)
        i->dialog->activeItem = nullptr;
}
int32_t ItemIsActive(ItemRef item) {
    Item* i = I(item);
    return i && i->dialog && i->dialog->activeItem == i ? 1 : 0;
}
void ItemSelectAll(ItemRef) {}  // the whole text is what a typed value replaces anyway
void ItemSetUnits(ItemRef item, int32_t units) {
    Item* i = I(item);
    if (!i || units < kUnitsNone || units > kUnitsPercent) return;
    i->units = units;
    reshow(*i);
}
int32_t ItemGetUnits(ItemRef item) {
    Item* i = I(item);
    return i ? i->units : kUnitsNone;
}
void ItemSetPrecision(ItemRef item, int32_t decimals) {
    Item* i = I(item);
    if (!i) return;
    i->precision = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
    reshow(*i);
}
void ItemSetMinFloatValue(ItemRef item, float value) {
    Item* i = I(item);
    if (!i || !std::isfinite(value)) return;
    i->minValue = value;
    reshow(*i);
}
void ItemSetMaxFloatValue(ItemRef item, float value) {
    Item* i = I(item);
    if (!i || !std::isfinite(value)) return;
    i->maxValue = value;
    reshow(*i);
}
ListRef ItemGetList(ItemRef item) {
    Item* i = I(item);
    return i ? State::ref(i->list.get()) : nullptr;
}
void ItemSetUserData(ItemRef item, void* data) {
    if (Item* i = I(item)) i->userData = data;
}
void* ItemGetUserData(ItemRef item) {
    Item* i = I(item);
    return i ? i->userData : nullptr;
}
void ItemSetPictureID(ItemRef item, int32_t iconId) {
    if (Item* i = I(item)) i->iconId = iconId;
}

const ADMItemSuite kItem = {
    ItemGetDialog,     ItemGetID,           ItemGetKind,         ItemSetNotifyProc,    ItemGetNotifyProc,
    ItemDefaultNotify, ItemSetTrackProc,    ItemDefaultTrack,    ItemSetText,          ItemGetText,
    ItemGetTextLength, ItemSetIntValue,     ItemGetIntValue,     ItemSetFloatValue,    ItemGetFloatValue,
    ItemSetBooleanValue, ItemGetBooleanValue, ItemEnable,        ItemIsEnabled,        ItemShow,
    ItemIsVisible,     ItemActivate,        ItemIsActive,        ItemSelectAll,        ItemSetUnits,
    ItemGetUnits,      ItemSetPrecision,    ItemSetMinFloatValue, ItemSetMaxFloatValue, ItemGetList,
    ItemSetUserData,   ItemGetUserData,     ItemSetPictureID};

// ---- ADM List Suite ----------------------------------------------------------------------------

void ListSetMenuID(ListRef list, int32_t menuId) {
    State* s = S();
    List* l = s ? s->list(list) : nullptr;
    if (l) s->loadMenu(*l, menuId);
}
int32_t ListGetMenuID(ListRef list) {
    List* l = L(list);
    return l ? l->menuId : 0;
}
int32_t ListNumberOfEntries(ListRef list) {
    List* l = L(list);
    return l ? static_cast<int32_t>(l->entries.size()) : 0;
}
EntryRef ListGetEntry(ListRef list, int32_t entryId) {
    List* l = L(list);
    if (!l) return nullptr;
    for (const auto& e : l->entries)
        if (e->id == entryId) return State::ref(e.get());
    return nullptr;
}
EntryRef ListIndexEntry(ListRef list, int32_t index) {
    List* l = L(list);
    if (!l || index < 0 || index >= static_cast<int32_t>(l->entries.size())) return nullptr;
    return State::ref(l->entries[static_cast<size_t>(index)].get());
}
EntryRef ListGetActiveEntry(ListRef list) {
    List* l = L(list);
    return l ? State::ref(l->active) : nullptr;
}
EntryRef ListInsertEntry(ListRef list, int32_t index) {
    State* s = S();
    List* l = s ? s->list(list) : nullptr;
    return l ? State::ref(s->insertEntry(*l, index)) : nullptr;
}
void ListRemoveEntry(ListRef list, int32_t index) {
    State* s = S();
    List* l = s ? s->list(list) : nullptr;
    if (l) s->removeEntry(*l, index);
}
ItemRef ListGetItem(ListRef list) {
    List* l = L(list);
    return l ? State::ref(l->item) : nullptr;
}

const ADMListSuite kList = {ListSetMenuID,      ListGetMenuID,   ListNumberOfEntries,
                            ListGetEntry,       ListIndexEntry,  ListGetActiveEntry,
                            ListInsertEntry,    ListRemoveEntry, ListGetItem};

// ---- ADM Entry Suite ---------------------------------------------------------------------------

int32_t EntryGetID(EntryRef entry) {
    Entry* e = E(entry);
    return e ? e->id : 0;
}
void EntrySetID(EntryRef entry, int32_t entryId) {
    if (Entry* e = E(entry)) e->id = entryId;
}
int32_t EntryGetIndex(EntryRef entry) {
    Entry* e = E(entry);
    return e && e->list ? e->list->indexOf(e) : -1;
}
void EntrySelect(EntryRef entry, int32_t select) {
    Entry* e = E(entry);
    if (!e || !e->list) return;
    if (select)
        e->list->active = e;
    else if (e->list->active == e)
        e->list->active = nullptr;
}
int32_t EntryIsSelected(EntryRef entry) {
    Entry* e = E(entry);
    return e && e->list && e->list->active == e ? 1 : 0;
}
void EntrySetText(EntryRef entry, const char* text) {
    if (Entry* e = E(entry)) e->text = fromModuleText(text);
}
void EntryGetText(EntryRef entry, char* text, int32_t size) {
    Entry* e = E(entry);
    copyOut(e ? toModuleText(e->text) : std::string(), text, size);
}
ListRef EntryGetList(EntryRef entry) {
    Entry* e = E(entry);
    return e ? State::ref(e->list) : nullptr;
}
void EntryEnable(EntryRef entry, int32_t enable) {
    if (Entry* e = E(entry)) e->enabled = enable != 0;
}
void EntryCheck(EntryRef entry, int32_t check) {
    if (Entry* e = E(entry)) e->checked = check != 0;
}
int32_t EntryIsChecked(EntryRef entry) {
    Entry* e = E(entry);
    return e && e->checked ? 1 : 0;
}

// An entry is active when it is the list's chosen one: Activate is Select.
const ADMEntrySuite kEntry = {EntryGetID,   EntrySetID,      EntryGetIndex,   EntrySelect,
                              EntryIsSelected, EntrySelect,  EntryIsSelected, EntrySetText,
                              EntryGetText, EntryGetList,    EntryEnable,     EntryCheck,
                              EntryIsChecked};

// ---- ADM Notifier Suite --------------------------------------------------------------------------

ItemRef NotifierGetItem(NotifierRef notifier) {
    State* s = S();
    Notifier* n = s ? s->notifier(notifier) : nullptr;
    return n && n->item && s->items.count(n->item->token) ? State::ref(n->item) : nullptr;
}
DialogRef NotifierGetDialog(NotifierRef notifier) {
    State* s = S();
    Notifier* n = s ? s->notifier(notifier) : nullptr;
    return n && n->dialog && s->dialogs.count(n->dialog->token) ? State::ref(n->dialog) : nullptr;
}
int32_t NotifierIsNotifierType(NotifierRef notifier, const char* type) {
    Notifier* n = N(notifier);
    return n && type && n->type == type ? 1 : 0;
}
void NotifierGetNotifierType(NotifierRef notifier, char* type, int32_t size) {
    Notifier* n = N(notifier);
    copyOut(n ? n->type : std::string(), type, size);
}

const ADMNotifierSuite kNotifier = {NotifierGetItem, NotifierGetDialog, NotifierIsNotifierType,
                                    NotifierGetNotifierType};

// ---- ADM Icon Suite -------------------------------------------------------------------------------

constexpr int32_t kDefaultIconSize = 16;  // pixels, for icons whose resource gives no size

IconRef IconGetFromResource(PluginRef plugin, int32_t iconId, int32_t) {
    State* s = S();
    const ResourceImage* image = s ? s->resources(plugin) : nullptr;
    // Icons, icon groups and cursors have ids of their own: the icon of that
    // id is taken, else its icon group, else its cursor.
    const IconResource* res = nullptr;
    if (image) res = image->icon(iconId);
    if (image && !res) res = image->iconGroup(iconId);
    if (image && !res) res = image->cursor(iconId);
    if (!res) return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->token = s->newToken();
    icon->id = iconId;
    icon->width = res->width > 0 ? res->width : kDefaultIconSize;
    icon->height = res->height > 0 ? res->height : kDefaultIconSize;
    icon->type = res->kind == "icon"        ? kIconTypeIcon
                 : res->kind == "icongroup" ? kIconTypeIconGroup
                 : res->kind == "cursor"    ? kIconTypeCursor
                                            : kIconTypeUnknown;
    auto token = icon->token;
    s->icons[token] = std::move(icon);
    return reinterpret_cast<IconRef>(token);
}
void IconDestroy(IconRef icon) {
    if (State* s = S(); s && icon) s->icons.erase(reinterpret_cast<uintptr_t>(icon));
}
int32_t IconGetWidth(IconRef icon) {
    Icon* i = Ic(icon);
    return i ? i->width : 0;
}
int32_t IconGetHeight(IconRef icon) {
    Icon* i = Ic(icon);
    return i ? i->height : 0;
}

int32_t IconGetType(IconRef icon) {
    Icon* i = Ic(icon);
    return i ? i->type : kIconTypeUnknown;
}

const ADMIconSuite kIcon = {IconGetFromResource, IconDestroy, IconGetWidth, IconGetHeight, IconGetType};

// ---- ADM Tracker Suite -----------------------------------------------------------------------------

void TrackerGetPoint(TrackerRef tracker, FloatPoint* point) {
    if (!point) return;
    Tracker* t = T(tracker);
    *point = t ? t->point : FloatPoint{0, 0};
}
int32_t TrackerGetAction(TrackerRef tracker) {
    Tracker* t = T(tracker);
    return t ? t->action : 0;
}
int32_t TrackerGetModifiers(TrackerRef tracker) {
    Tracker* t = T(tracker);
    return t ? t->modifiers : 0;
}
void TrackerAbort(TrackerRef tracker) {
    if (Tracker* t = T(tracker)) t->aborted = true;
}

const ADMTrackerSuite kTracker = {TrackerGetPoint, TrackerGetAction, TrackerGetModifiers, TrackerAbort};

// ---- ADM Dialog Group Suite -------------------------------------------------------------------------

ErrorCode GroupGetDialogGroupInfo(DialogRef dialog, const char** groupName, int32_t* positionCode) {
    Dialog* d = D(dialog);
    if (groupName) *groupName = d ? d->groupName.c_str() : "";
    if (positionCode) *positionCode = d ? d->groupCode : 0;
    return d ? kNoErr : kBadParameter;
}
ErrorCode GroupSetDialogGroupInfo(DialogRef dialog, const char* groupName, int32_t positionCode) {
    Dialog* d = D(dialog);
    if (!d) return kBadParameter;
    d->groupName = groupName ? groupName : "";
    d->groupCode = positionCode;
    return kNoErr;
}

const ADMDialogGroupSuite kDialogGroup = {GroupGetDialogGroupInfo, GroupSetDialogGroupInfo};

}  // namespace

void registerDialogSuites(SuiteServer& server) {
    server.add(kADMBasicSuite, 2, &kBasic);
    server.add(kADMBasicSuite, 10, &kBasic);
    server.add(kADMDialogSuite, 10, &kDialog);
    server.add(kADMItemSuite, 7, &kItem);
    server.add(kADMListSuite, 1, &kList);
    server.add(kADMEntrySuite, 2, &kEntry);
    server.add(kADMNotifierSuite, 2, &kNotifier);
    server.add(kADMIconSuite, 1, &kIcon);
    server.add(kADMIconSuite, 2, &kIcon);
    server.add(kADMTrackerSuite, 2, &kTracker);
    server.add(kADMDialogGroupSuite, 1, &kDialogGroup);
}

}  // namespace host::dialogs
