#include "fake_host.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fake {

namespace {

FakeHost* gCurrent = nullptr;

struct HandleBox {
    std::vector<unsigned char> bytes;
};

struct FakeNotifier {
    std::string type;
    FakeItem* item;
};

HandleBox* BoxOf(MemHandle handle) {
    FakeHost& host = FakeHost::current();
    return host.liveHandles.count(handle) != 0 ? reinterpret_cast<HandleBox*>(handle) : nullptr;
}

FakeDialog* DialogOf(DialogRef dialog) { return reinterpret_cast<FakeDialog*>(dialog); }
FakeItem* ItemOf(ItemRef item) { return reinterpret_cast<FakeItem*>(item); }
FakeList* ListOf(ListRef list) { return reinterpret_cast<FakeList*>(list); }
FakeEntry* EntryOf(EntryRef entry) { return reinterpret_cast<FakeEntry*>(entry); }

void CopyOut(const std::string& text, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string FromLengthPrefixed(const unsigned char* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// ---- basic services ----------------------------------------------------

const void* ServedSuite(const std::string& name);

ErrorCode AcquireSuite(const char* name, int32_t version, const void** suite) {
    FakeHost& host = FakeHost::current();
    *suite = nullptr;
    if (auto failing = host.failAcquire.find({name, version}); failing != host.failAcquire.end()) return failing->second;
    if (host.withhold.count(name) != 0) return kSuiteNotFound;
    const void* served = ServedSuite(name);
    if (served == nullptr) return kSuiteNotFound;
    host.acquired.emplace_back(name, version);
    *suite = served;
    return kNoErr;
}

ErrorCode ReleaseSuite(const char* name, int32_t version) {
    FakeHost::current().released.emplace_back(name, version);
    return kNoErr;
}

int32_t IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

ErrorCode AllocateBlock(int32_t size, void** block) {
    FakeHost& host = FakeHost::current();
    *block = nullptr;
    if (host.failAllocateBlock != kNoErr) return host.failAllocateBlock;
    void* memory = std::malloc(static_cast<std::size_t>(size));
    if (memory == nullptr) return kOutOfMemory;
    std::memset(memory, 0xAB, static_cast<std::size_t>(size));  // stale bytes, as a real allocator may leave
    ++host.liveBlocks;
    *block = memory;
    return kNoErr;
}

ErrorCode FreeBlock(void* block) {
    if (block == nullptr) return kBadParameter;
    std::free(block);
    --FakeHost::current().liveBlocks;
    return kNoErr;
}

ErrorCode ReallocateBlock(void*, int32_t, void**) { return kBadParameter; }

const BasicServices kBasic{AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock};

// ---- memory ---------------------------------------------------------------

ErrorCode NewHandle(int32_t size, MemHandle* handle) {
    FakeHost& host = FakeHost::current();
    *handle = nullptr;
    if (host.failNewHandle != kNoErr) return host.failNewHandle;
    if (host.newHandleAnswersNull) return kNoErr;
    *handle = host.NewHandleFor(std::vector<unsigned char>(static_cast<std::size_t>(size), 0));
    return kNoErr;
}

ErrorCode DisposeHandle(MemHandle handle) {
    HandleBox* box = BoxOf(handle);
    if (box == nullptr) return kBadParameter;
    FakeHost::current().liveHandles.erase(handle);
    delete box;
    return kNoErr;
}

ErrorCode GetHandleSize(MemHandle handle, int32_t* size) {
    HandleBox* box = BoxOf(handle);
    if (box == nullptr) return kBadParameter;
    *size = static_cast<int32_t>(box->bytes.size());
    return kNoErr;
}

ErrorCode SetHandleSize(MemHandle handle, int32_t size) {
    HandleBox* box = BoxOf(handle);
    if (box == nullptr || size < 0) return kBadParameter;
    box->bytes.resize(static_cast<std::size_t>(size), 0);
    return kNoErr;
}

ErrorCode GetPointer(MemHandle handle, void** pointer) {
    HandleBox* box = BoxOf(handle);
    if (box == nullptr) return kBadParameter;
    *pointer = box->bytes.data();
    return kNoErr;
}

const MdMemorySuite kMemory{NewHandle, DisposeHandle, GetHandleSize, SetHandleSize, GetPointer};

// ---- dialog manager ----------------------------------------------------------

void ErrorAlert(const char* text) { FakeHost::current().alerts.emplace_back(text); }
void MessageAlert(const char* text) { FakeHost::current().alerts.emplace_back(text); }
int32_t QuestionAlert(const char*) { return 1; }

ErrorCode GetIndexString(PluginRef, int32_t listId, int32_t index, char* text, int32_t size) {
    FakeHost& host = FakeHost::current();
    ++host.stringReads;
    auto list = host.stringLists.find(listId);
    if (list == host.stringLists.end() || index < 0 || index >= static_cast<int32_t>(list->second.size()))
        return kNotFound;
    CopyOut(list->second[static_cast<std::size_t>(index)], text, size);
    return kNoErr;
}

const ADMBasicSuite kADMBasic{ErrorAlert, MessageAlert, QuestionAlert, GetIndexString, nullptr, nullptr, nullptr};

int32_t Modal(PluginRef, const char* name, int32_t dialogId, int32_t, DialogInitProc init, void* userData, int32_t) {
    FakeHost& host = FakeHost::current();
    host.lastDialog.reset();
    std::unique_ptr<FakeDialog> dialog = host.makeDialog(name != nullptr ? name : "", dialogId, userData);
    if (init != nullptr) init(reinterpret_cast<DialogRef>(dialog.get()));
    if (auto script = host.scripts.find(dialog->name); script != host.scripts.end() && script->second) script->second(*dialog);
    if (dialog->endedWith == 0) dialog->press(kDialogOK);
    if (dialog->endedWith == 0) dialog->endedWith = kDialogOK;
    ShownDialog record{dialog->name, dialogId, {}, dialog->endedWith};
    for (const auto& [id, item] : dialog->items) record.texts[id] = item->text;
    host.shown.push_back(record);
    host.lastDialog = std::move(dialog);
    return record.result;
}

ItemRef DialogGetItem(DialogRef dialog, int32_t itemId) {
    return reinterpret_cast<ItemRef>(DialogOf(dialog)->item(itemId));
}
void* DialogGetUserData(DialogRef dialog) { return DialogOf(dialog)->userData; }

ADMDialogSuite MakeDialogSuite() {
    ADMDialogSuite suite{};
    suite.Modal = Modal;
    suite.GetItem = DialogGetItem;
    suite.GetUserData = DialogGetUserData;
    return suite;
}
const ADMDialogSuite kADMDialog = MakeDialogSuite();

ADMItemSuite MakeItemSuite() {
    ADMItemSuite suite{};
    suite.GetDialog = [](ItemRef item) { return reinterpret_cast<DialogRef>(ItemOf(item)->dialog); };
    suite.GetID = [](ItemRef item) { return ItemOf(item)->id; };
    suite.GetKind = [](ItemRef item) { return ItemOf(item)->kind; };
    suite.SetNotifyProc = [](ItemRef item, ItemNotifyProc proc) { ItemOf(item)->notify = proc; };
    suite.GetNotifyProc = [](ItemRef item) { return ItemOf(item)->notify; };
    suite.DefaultNotify = [](ItemRef item, NotifierRef) {
        FakeItem* it = ItemOf(item);
        if (it->id == kDialogOK || it->id == kDialogCancel) it->dialog->endedWith = it->id;
    };
    suite.SetText = [](ItemRef item, const char* text) { ItemOf(item)->text = text; };
    suite.GetText = [](ItemRef item, char* text, int32_t size) { CopyOut(ItemOf(item)->text, text, size); };
    suite.GetTextLength = [](ItemRef item) { return static_cast<int32_t>(ItemOf(item)->text.size()); };
    suite.SetFloatValue = [](ItemRef item, float value) { ItemOf(item)->value = value; };
    suite.GetFloatValue = [](ItemRef item) { return ItemOf(item)->value; };
    suite.SetBooleanValue = [](ItemRef item, int32_t value) { ItemOf(item)->boolean = value; };
    suite.GetBooleanValue = [](ItemRef item) { return ItemOf(item)->boolean; };
    suite.Enable = [](ItemRef item, int32_t enable) { ItemOf(item)->enabled = enable != 0; };
    suite.IsEnabled = [](ItemRef item) { return ItemOf(item)->enabled ? 1 : 0; };
    suite.Activate = [](ItemRef item, int32_t active) { ItemOf(item)->active = active != 0; };
    suite.IsActive = [](ItemRef item) { return ItemOf(item)->active ? 1 : 0; };
    suite.SelectAll = [](ItemRef item) { ItemOf(item)->allSelected = true; };
    suite.GetList = [](ItemRef item) { return reinterpret_cast<ListRef>(ItemOf(item)->list.get()); };
    return suite;
}
const ADMItemSuite kADMItem = MakeItemSuite();

ADMListSuite MakeListSuite() {
    ADMListSuite suite{};
    suite.SetMenuID = [](ListRef list, int32_t menuId) {
        FakeList* l = ListOf(list);
        l->entries.clear();
        l->active = -1;
        auto menu = FakeHost::current().menus.find(menuId);
        if (menu == FakeHost::current().menus.end()) return;
        for (const FakeEntry& entry : menu->second) {
            l->entries.push_back(std::make_unique<FakeEntry>(entry));
            l->entries.back()->list = l;
        }
    };
    suite.NumberOfEntries = [](ListRef list) { return static_cast<int32_t>(ListOf(list)->entries.size()); };
    suite.GetEntry = [](ListRef list, int32_t entryId) -> EntryRef {
        for (auto& entry : ListOf(list)->entries)
            if (entry->id == entryId) return reinterpret_cast<EntryRef>(entry.get());
        return nullptr;
    };
    suite.IndexEntry = [](ListRef list, int32_t index) -> EntryRef {
        FakeList* l = ListOf(list);
        if (index < 0 || index >= static_cast<int32_t>(l->entries.size())) return nullptr;
        return reinterpret_cast<EntryRef>(l->entries[static_cast<std::size_t>(index)].get());
    };
    suite.GetActiveEntry = [](ListRef list) -> EntryRef {
        FakeList* l = ListOf(list);
        if (l->active < 0 || l->active >= static_cast<int32_t>(l->entries.size())) return nullptr;
        return reinterpret_cast<EntryRef>(l->entries[static_cast<std::size_t>(l->active)].get());
    };
    return suite;
}
const ADMListSuite kADMList = MakeListSuite();

ADMEntrySuite MakeEntrySuite() {
    ADMEntrySuite suite{};
    suite.GetID = [](EntryRef entry) { return EntryOf(entry)->id; };
    suite.SetID = [](EntryRef entry, int32_t id) { EntryOf(entry)->id = id; };
    suite.GetIndex = [](EntryRef entry) -> int32_t {
        FakeEntry* e = EntryOf(entry);
        for (std::size_t i = 0; i < e->list->entries.size(); ++i)
            if (e->list->entries[i].get() == e) return static_cast<int32_t>(i);
        return -1;
    };
    suite.Select = [](EntryRef entry, int32_t select) {
        FakeEntry* e = EntryOf(entry);
        for (std::size_t i = 0; i < e->list->entries.size(); ++i)
            if (e->list->entries[i].get() == e && select != 0) e->list->active = static_cast<int32_t>(i);
    };
    suite.GetText = [](EntryRef entry, char* text, int32_t size) { CopyOut(EntryOf(entry)->text, text, size); };
    return suite;
}
const ADMEntrySuite kADMEntry = MakeEntrySuite();

ADMNotifierSuite MakeNotifierSuite() {
    ADMNotifierSuite suite{};
    suite.GetItem = [](NotifierRef n) { return reinterpret_cast<ItemRef>(reinterpret_cast<FakeNotifier*>(n)->item); };
    suite.GetDialog = [](NotifierRef n) {
        return reinterpret_cast<DialogRef>(reinterpret_cast<FakeNotifier*>(n)->item->dialog);
    };
    suite.IsNotifierType = [](NotifierRef n, const char* type) {
        return reinterpret_cast<FakeNotifier*>(n)->type == type ? 1 : 0;
    };
    return suite;
}
const ADMNotifierSuite kADMNotifier = MakeNotifierSuite();

// ---- registration -----------------------------------------------------------

FilterSuite MakeFilterSuite() {
    FilterSuite suite{};
    suite.AddFilter = [](PluginRef, const char* name, const FilterMenuData* menu, int32_t options,
                         FilterHandle* filter) -> ErrorCode {
        FakeHost& host = FakeHost::current();
        if (host.failAddFilter != kNoErr) return host.failAddFilter;
        host.filters.push_back({name, FromLengthPrefixed(menu->category), FromLengthPrefixed(menu->title), options});
        *filter = reinterpret_cast<FilterHandle>(host.filters.size());
        return kNoErr;
    };
    suite.GetFilterMenuItem = [](FilterHandle filter, MenuItemHandle* item) -> ErrorCode {
        FakeHost& host = FakeHost::current();
        if (host.failGetMenuItem != kNoErr) return host.failGetMenuItem;
        *item = reinterpret_cast<MenuItemHandle>(filter);
        return kNoErr;
    };
    return suite;
}
const FilterSuite kFilter = MakeFilterSuite();

MenuSuite MakeMenuSuite() {
    MenuSuite suite{};
    suite.AddMenuItem = [](PluginRef, const char*, const char*, const char* text, int32_t,
                           MenuItemHandle* item) -> ErrorCode {
        FakeHost::current().menuItems.emplace_back(text);
        *item = reinterpret_cast<MenuItemHandle>(FakeHost::current().menuItems.size());
        return kNoErr;
    };
    suite.AddMenuGroup = [](const char*, int32_t, const char*, MenuGroupHandle* group) -> ErrorCode {
        *group = reinterpret_cast<MenuGroupHandle>(1);
        return kNoErr;
    };
    suite.AddMenuGroupAsSubMenu = [](const char*, int32_t, MenuItemHandle, MenuGroupHandle* group) -> ErrorCode {
        *group = reinterpret_cast<MenuGroupHandle>(1);
        return kNoErr;
    };
    suite.CountMenuGroups = [](int32_t* count) -> ErrorCode {
        *count = 0;
        return kNoErr;
    };
    suite.UpdateMenuItemAutomatically = [](MenuItemHandle, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                           int32_t f, int32_t g) -> ErrorCode {
        FakeHost::current().menuUpdates.push_back({a, b, c, d, e, f, g});
        return kNoErr;
    };
    return suite;
}
const MenuSuite kMenu = MakeMenuSuite();

LiveEffectSuite MakeLiveEffectSuite() {
    LiveEffectSuite suite{};
    suite.AddLiveEffectMenuItem = [](LiveEffectHandle effect, const char*, const LiveEffectMenuData*,
                                     MenuItemHandle*, MenuGroupHandle*) -> ErrorCode {
        ++FakeHost::current().liveEffectMenuRequests;
        return effect == nullptr ? kBadParameter : kNoErr;
    };
    return suite;
}
const LiveEffectSuite kLiveEffect = MakeLiveEffectSuite();

UserSuite MakeUserSuite() {
    UserSuite suite{};
    suite.NumberToText = [](float value, int16_t precision, unsigned char* text) -> ErrorCode {
        char buffer[256];
        const int n = std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(precision), static_cast<double>(value));
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n), 255);
        text[0] = static_cast<unsigned char>(length);
        std::memcpy(text + 1, buffer, length);
        return kNoErr;
    };
    suite.TextToNumber = [](const unsigned char* text, float* value) -> ErrorCode {
        const std::string s = FromLengthPrefixed(text);
        if (s.empty()) return kBadParameter;
        char* end = nullptr;
        const double parsed = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size()) return kBadParameter;
        *value = static_cast<float>(parsed);
        return kNoErr;
    };
    return suite;
}
const UserSuite kUser = MakeUserSuite();

// ---- art ------------------------------------------------------------------------

ArtRecord* ArtOf(ArtHandle art) {
    FakeHost& host = FakeHost::current();
    const auto index = reinterpret_cast<std::uintptr_t>(art);
    if (index == 0 || index > host.art.size()) return nullptr;
    return &host.art[index - 1];
}

std::vector<ArtHandle> Match(const ArtMatchSpec* specs, int16_t count) {
    FakeHost& host = FakeHost::current();
    host.matchRequests.emplace_back(specs, specs + std::max<int16_t>(count, 0));
    std::vector<ArtHandle> found;
    for (std::size_t i = 0; i < host.art.size(); ++i) {
        const ArtRecord& art = host.art[i];
        const uint32_t attrs = art.selected ? kArtSelected : 0;
        for (int16_t s = 0; s < count; ++s) {
            if (specs[s].type == art.type && (attrs & specs[s].whichAttrs) == specs[s].attrs) {
                found.push_back(host.artHandle(i));
                break;
            }
        }
    }
    return found;
}

MatchingArtSuite MakeMatchingArtSuite() {
    MatchingArtSuite suite{};
    suite.GetMatchingArt = [](const ArtMatchSpec* specs, int16_t count, MemHandle* matches,
                              int32_t* found) -> ErrorCode {
        const std::vector<ArtHandle> art = Match(specs, count);
        std::vector<unsigned char> bytes(art.size() * sizeof(ArtHandle));
        if (!art.empty()) std::memcpy(bytes.data(), art.data(), bytes.size());
        *matches = FakeHost::current().NewHandleFor(bytes);
        *found = static_cast<int32_t>(art.size());
        return kNoErr;
    };
    return suite;
}
const MatchingArtSuite kMatchingArt = MakeMatchingArtSuite();

PathSuite MakePathSuite() {
    PathSuite suite{};
    suite.GetPathSegmentCount = [](ArtHandle art, int16_t* count) -> ErrorCode {
        ArtRecord* record = ArtOf(art);
        if (record == nullptr) return kBadParameter;
        if (record->segmentError != kNoErr) return record->segmentError;
        *count = record->segments;
        return kNoErr;
    };
    return suite;
}
const PathSuite kPath = MakePathSuite();

using ArtSetBox = std::vector<ArtHandle>;

ArtSetSuite MakeArtSetSuite() {
    ArtSetSuite suite{};
    suite.NewArtSet = [](ArtSetHandle* set) -> ErrorCode {
        auto* box = new ArtSetBox();
        FakeHost::current().liveArtSets.insert(box);
        *set = reinterpret_cast<ArtSetHandle>(box);
        return kNoErr;
    };
    suite.DisposeArtSet = [](ArtSetHandle* set) -> ErrorCode {
        if (set == nullptr || FakeHost::current().liveArtSets.erase(*set) == 0) return kBadParameter;
        delete reinterpret_cast<ArtSetBox*>(*set);
        *set = nullptr;
        return kNoErr;
    };
    suite.CountArtSet = [](ArtSetHandle set, int32_t* count) -> ErrorCode {
        if (FakeHost::current().liveArtSets.count(set) == 0) return kBadParameter;
        *count = static_cast<int32_t>(reinterpret_cast<ArtSetBox*>(set)->size());
        return kNoErr;
    };
    suite.MatchingArtSet = [](const ArtMatchSpec* specs, int16_t count, ArtSetHandle set) -> ErrorCode {
        if (FakeHost::current().liveArtSets.count(set) == 0) return kBadParameter;
        *reinterpret_cast<ArtSetBox*>(set) = Match(specs, count);
        return kNoErr;
    };
    return suite;
}
const ArtSetSuite kArtSet = MakeArtSetSuite();

// Suites the fake serves without functions: their tables are all null.
alignas(8) const unsigned char kEmpty[2048] = {};

const void* ServedSuite(const std::string& name) {
    static const std::map<std::string, const void*> served{
        {kMdMemorySuite, &kMemory},       {kADMBasicSuite, &kADMBasic},     {kADMDialogSuite, &kADMDialog},
        {kADMItemSuite, &kADMItem},       {kADMListSuite, &kADMList},       {kADMEntrySuite, &kADMEntry},
        {kADMNotifierSuite, &kADMNotifier}, {kFilterSuite, &kFilter},       {kMenuSuite, &kMenu},
        {kLiveEffectSuite, &kLiveEffect}, {kUserSuite, &kUser},             {kMatchingArtSuite, &kMatchingArt},
        {kPathSuite, &kPath},             {kArtSetSuite, &kArtSet},
    };
    static const std::set<std::string> empty{
        kBlocksSuite,      kAccessSuite,         kPluginsSuite,      kArtSuite,         kLayerSuite,
        kDocumentSuite,    kDictionarySuite,     kSwatchListSuite,   kTextFrameSuite,   kUndoSuite,
        kContextSuite,     kPreferenceSuite,     kBlendStyleSuite,   kUnicodeStringSuite, kFilePathSuite,
        kNotifierSuite,    kFileFormatSuite,     kToolSuite,         kPluginSuite,      kADMIconSuite,
        kADMTrackerSuite,  kADMDialogGroupSuite, kRealMathSuite,     kFixedMathSuite,   kRandomSuite,
        kGroupSuite,       kFontSuite,           kSymbolSuite,       kMaskSuite,        kPathStyleSuite,
    };
    if (auto it = served.find(name); it != served.end()) return it->second;
    if (empty.count(name) != 0 || name.rfind("ATE ", 0) == 0) return kEmpty;
    return nullptr;
}

}  // namespace

// ---- FakeDialog and FakeHost ---------------------------------------------------

FakeItem* FakeDialog::item(int32_t itemId) {
    auto it = items.find(itemId);
    return it != items.end() ? it->second.get() : nullptr;
}

void FakeDialog::press(int32_t itemId) {
    FakeItem* target = item(itemId);
    if (target == nullptr) {
        if (itemId == kDialogOK || itemId == kDialogCancel) endedWith = itemId;
        return;
    }
    FakeNotifier notifier{kNotifierUserChanged, target};
    auto* ref = reinterpret_cast<NotifierRef>(&notifier);
    if (target->notify != nullptr) {
        target->notify(reinterpret_cast<ItemRef>(target), ref);
    } else {
        kADMItem.DefaultNotify(reinterpret_cast<ItemRef>(target), ref);
    }
}

void FakeDialog::type(int32_t itemId, const std::string& text) {
    if (FakeItem* target = item(itemId); target != nullptr) target->text = text;
}

void FakeDialog::tick(int32_t itemId, bool on) {
    if (FakeItem* target = item(itemId); target != nullptr) target->boolean = on ? 1 : 0;
    press(itemId);
}

void FakeDialog::pick(int32_t itemId, int32_t position) {
    if (FakeItem* target = item(itemId); target != nullptr && target->list != nullptr) target->list->active = position;
    press(itemId);
}

FakeHost::FakeHost() : previous_(gCurrent) {
    gCurrent = this;
}

FakeHost::~FakeHost() {
    for (MemHandle handle : liveHandles) delete reinterpret_cast<HandleBox*>(handle);
    for (void* set : liveArtSets) delete reinterpret_cast<ArtSetBox*>(set);
    gCurrent = previous_;
}

FakeHost& FakeHost::current() {
    if (gCurrent == nullptr) throw std::logic_error("no fake host");
    return *gCurrent;
}

const BasicServices* FakeHost::basic() const {
    return &kBasic;
}

MemHandle FakeHost::NewHandleFor(const std::vector<unsigned char>& bytes) {
    auto* box = new HandleBox{bytes};
    auto handle = reinterpret_cast<MemHandle>(box);
    liveHandles.insert(handle);
    return handle;
}

std::vector<unsigned char>* FakeHost::bytesOf(MemHandle handle) {
    return liveHandles.count(handle) != 0 ? &reinterpret_cast<HandleBox*>(handle)->bytes : nullptr;
}

std::unique_ptr<FakeDialog> FakeHost::makeDialog(const std::string& name, int32_t id, void* userData) {
    auto dialog = std::make_unique<FakeDialog>();
    dialog->name = name;
    dialog->id = id;
    dialog->userData = userData;
    if (auto resource = dialogResources.find(id); resource != dialogResources.end()) {
        for (const ItemSpec& spec : resource->second) {
            auto item = std::make_unique<FakeItem>();
            item->dialog = dialog.get();
            item->id = spec.id;
            item->kind = spec.kind;
            item->text = spec.text;
            if (spec.kind == kItemPopupList || spec.kind == kItemListBox) item->list = std::make_unique<FakeList>();
            dialog->items[spec.id] = std::move(item);
        }
    }
    return dialog;
}

}  // namespace fake
