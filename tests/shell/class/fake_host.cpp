#include "fake_host.hpp"

#include <sdk/suite_names.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fake {

Host* gHost = nullptr;

namespace {

std::string Decode(const unsigned char* lengthPrefixed) {
    if (lengthPrefixed == nullptr) return "<null>";
    return std::string(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
}

void Log(const std::string& event) { gHost->events.push_back(event); }

// ---- basic services --------------------------------------------------------------

const void* SuiteFor(const std::string& name, int32_t version);

ErrorCode AcquireSuite(const char* name, int32_t version, const void** suite) {
    *suite = nullptr;
    if (gHost->missingSuites.count(name) != 0) return kSuiteNotFound;
    const void* table = SuiteFor(name, version);
    if (table == nullptr) return kSuiteNotFound;
    *suite = table;
    ++gHost->held[name];
    gHost->acquired.push_back(std::string(name) + " " + std::to_string(version));
    return kNoErr;
}

ErrorCode ReleaseSuite(const char* name, int32_t) {
    auto it = gHost->held.find(name);
    if (it == gHost->held.end() || it->second == 0) {
        Log(std::string("unbalanced release ") + name);
        return kBadParameter;
    }
    --it->second;
    return kNoErr;
}

int32_t IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

ErrorCode AllocateBlock(int32_t size, void** block) {
    *block = nullptr;
    if (gHost->refuseBlocks) return kOutOfMemory;
    void* p = std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
    std::memset(p, 0xCD, static_cast<std::size_t>(size > 0 ? size : 1));
    gHost->liveBlocks.insert(p);
    *block = p;
    return kNoErr;
}

ErrorCode FreeBlock(void* block) {
    if (gHost->liveBlocks.erase(block) == 0) {
        Log("free of a foreign block");
        return kBadParameter;
    }
    std::free(block);
    return kNoErr;
}

ErrorCode ReallocateBlock(void*, int32_t, void**) { return kBadParameter; }

const BasicServices kBasic = {AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock};

// ---- plug-ins, access, notifiers, context ----------------------------------------------

ErrorCode SetPluginName(PluginRef, const char* name) {
    Log(std::string("SetPluginName ") + name);
    gHost->pluginNames.push_back(name);
    return gHost->Fails("SetPluginName");
}
ErrorCode GetPluginName(PluginRef, const char** name) {
    *name = gHost->pluginNames.empty() ? "" : gHost->pluginNames.back().c_str();
    return kNoErr;
}
ErrorCode GetPluginFilePath(PluginRef, char*, int32_t) { return kBadParameter; }
const PluginsSuite kPlugins = {SetPluginName, GetPluginName, GetPluginFilePath};

ErrorCode AcquirePlugin(PluginRef, PluginAccessRef*) { return kBadParameter; }
ErrorCode ReleasePlugin(PluginAccessRef) { return kBadParameter; }
ErrorCode GetAccessInfo(PluginAccessRef, PluginRef*) { return kBadParameter; }
const AccessSuite kAccess = {AcquirePlugin, ReleasePlugin, GetAccessInfo};

ErrorCode AddNotifier(PluginRef, const char* name, const char* type, NotifierHandle* notifier) {
    Log(std::string("AddNotifier ") + name + " / " + type);
    if (const ErrorCode e = gHost->Fails(std::string("AddNotifier ") + type)) return e;
    gHost->notifiers.push_back({name, type});
    *notifier = HandleOf<NotifierHandle>(&gHost->notifiers.back());
    return kNoErr;
}
ErrorCode SetNotifierActive(NotifierHandle, int32_t) { return kNoErr; }
ErrorCode IsNotifierActive(NotifierHandle, int32_t* active) {
    *active = 1;
    return kNoErr;
}
const NotifierSuite kNotifiers = {AddNotifier, SetNotifierActive, IsNotifierActive};

ErrorCode PushAppContext(PluginRef, AppContext*) { return kNoErr; }
ErrorCode PopAppContext(AppContext) { return kNoErr; }
const ContextSuite kContext = {PushAppContext, PopAppContext};

// ---- dialog manager basics ------------------------------------------------------------

void ErrorAlert(const char* text) {
    Log(std::string("ErrorAlert ") + text);
    gHost->errorAlerts.push_back(text);
}
void MessageAlert(const char* text) { Log(std::string("MessageAlert ") + text); }
int32_t QuestionAlert(const char*) { return 1; }
ErrorCode GetIndexString(PluginRef, int32_t listId, int32_t index, char* text, int32_t size) {
    if (size > 0) text[0] = '\0';
    if (listId != 16050 || index < 0 || static_cast<std::size_t>(index) >= gHost->titleList.size()) return kNotFound;
    const std::string& s = gHost->titleList[static_cast<std::size_t>(index)];
    const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
    return kNoErr;
}
void AboutBox(PluginRef, const char* title, const char* text) {
    Log(std::string("AboutBox ") + title);
    gHost->aboutBoxes.emplace_back(title, text);
}
ErrorCode GetPaletteLayoutBounds(FloatRect*) { return kNoErr; }
void Beep() {}
const ADMBasicSuite kADMBasic = {ErrorAlert, MessageAlert, QuestionAlert, GetIndexString,
                                 AboutBox,   GetPaletteLayoutBounds, Beep};

// ---- menus ----------------------------------------------------------------------------

ErrorCode AddMenuItem(PluginRef, const char* name, const char* groupName, const char* text, int32_t,
                      MenuItemHandle* item) {
    Log(std::string("AddMenuItem ") + name + " in " + groupName);
    if (const ErrorCode e = gHost->Fails(std::string("AddMenuItem ") + name)) return e;
    gHost->menuItems.push_back({name, groupName, text, {}});
    *item = HandleOf<MenuItemHandle>(&gHost->menuItems.back());
    return kNoErr;
}
ErrorCode AddMenuGroup(const char*, int32_t, const char*, MenuGroupHandle*) { return kBadParameter; }
ErrorCode AddMenuGroupAsSubMenu(const char* name, int32_t, MenuItemHandle parent, MenuGroupHandle* group) {
    Log(std::string("AddMenuGroupAsSubMenu ") + name + " under " + ObjectOf<MenuItem>(parent)->name);
    gHost->menuGroups.push_back({name, ObjectOf<MenuItem>(parent)});
    *group = HandleOf<MenuGroupHandle>(&gHost->menuGroups.back());
    return kNoErr;
}
ErrorCode CountMenuGroups(int32_t* count) {
    *count = static_cast<int32_t>(gHost->menuGroups.size());
    return kNoErr;
}
ErrorCode GetNthMenuGroup(int32_t index, MenuGroupHandle* group) {
    if (index < 0 || static_cast<std::size_t>(index) >= gHost->menuGroups.size()) return kIndexOutOfRange;
    *group = HandleOf<MenuGroupHandle>(&gHost->menuGroups[static_cast<std::size_t>(index)]);
    return kNoErr;
}
ErrorCode GetMenuGroupName(MenuGroupHandle group, const char** name) {
    *name = ObjectOf<MenuGroup>(group)->name.c_str();
    return kNoErr;
}
ErrorCode UpdateMenuItemAutomatically(MenuItemHandle item, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                      int32_t f, int32_t g) {
    if (item == nullptr) return kBadParameter;
    ObjectOf<MenuItem>(item)->autoUpdate = {a, b, c, d, e, f, g};
    return gHost->Fails("UpdateMenuItemAutomatically");
}

MenuSuite MakeMenus() {
    MenuSuite s{};
    s.AddMenuItem = AddMenuItem;
    s.AddMenuGroup = AddMenuGroup;
    s.AddMenuGroupAsSubMenu = AddMenuGroupAsSubMenu;
    s.CountMenuGroups = CountMenuGroups;
    s.GetNthMenuGroup = GetNthMenuGroup;
    s.GetMenuGroupName = GetMenuGroupName;
    s.UpdateMenuItemAutomatically = UpdateMenuItemAutomatically;
    return s;
}
const MenuSuite kMenus = MakeMenus();

// ---- filters and live effects -------------------------------------------------------------

ErrorCode AddFilter(PluginRef, const char* name, const FilterMenuData* menuData, int32_t options,
                    FilterHandle* filter) {
    Log(std::string("AddFilter ") + name + " / " + Decode(menuData->category) + " / " + Decode(menuData->title));
    if (const ErrorCode e = gHost->Fails("AddFilter")) return e;
    gHost->menuItems.push_back({name, "filters", Decode(menuData->title), {}});
    gHost->filters.push_back({name, Decode(menuData->category), Decode(menuData->title), options,
                              &gHost->menuItems.back()});
    *filter = HandleOf<FilterHandle>(&gHost->filters.back());
    return kNoErr;
}
ErrorCode GetFilterMenuItem(FilterHandle filter, MenuItemHandle* item) {
    *item = HandleOf<MenuItemHandle>(ObjectOf<Filter>(filter)->menuItem);
    return kNoErr;
}
FilterSuite MakeFilters() {
    FilterSuite s{};
    s.AddFilter = AddFilter;
    s.GetFilterMenuItem = GetFilterMenuItem;
    return s;
}
const FilterSuite kFilters = MakeFilters();

ErrorCode AddLiveEffect(const LiveEffectData* data, LiveEffectHandle* effect) {
    Log(std::string("AddLiveEffect ") + data->name);
    if (const ErrorCode e = gHost->Fails("AddLiveEffect")) return e;
    Effect record;
    record.name = data->name;
    record.title = data->title;
    record.major = data->majorVersion;
    record.minor = data->minorVersion;
    record.prefersAsInput = data->prefersAsInput;
    record.kind = data->styleFilterFlags;
    gHost->effects.push_back(record);
    *effect = HandleOf<LiveEffectHandle>(&gHost->effects.back());
    return kNoErr;
}
ErrorCode AddLiveEffectMenuItem(LiveEffectHandle effect, const char* name, const LiveEffectMenuData* menuData,
                                MenuItemHandle* menuItem, MenuGroupHandle* menuGroup) {
    Log(std::string("AddLiveEffectMenuItem ") + name + " / " + menuData->category + " / " + menuData->title);
    Effect* e = ObjectOf<Effect>(effect);
    e->menuName = name;
    e->category = menuData->category;
    e->menuGroupRequested = menuGroup != nullptr;
    gHost->menuItems.push_back({name, "effects", menuData->title, {}});
    e->menuItem = &gHost->menuItems.back();
    *menuItem = HandleOf<MenuItemHandle>(e->menuItem);
    return kNoErr;
}
ErrorCode UpdateParameters(void* context) {
    Log(std::string("UpdateParameters ") + (context == gHost ? "context" : "foreign context"));
    ++gHost->updateCalls;
    return kNoErr;
}
LiveEffectSuite MakeLiveEffects() {
    LiveEffectSuite s{};
    s.AddLiveEffect = AddLiveEffect;
    s.AddLiveEffectMenuItem = AddLiveEffectMenuItem;
    s.UpdateParameters = UpdateParameters;
    return s;
}
const LiveEffectSuite kLiveEffects = MakeLiveEffects();

// ---- memory handles ------------------------------------------------------------------------

ErrorCode NewHandle(int32_t size, MemHandle* handle) {
    *handle = nullptr;
    if (const ErrorCode e = gHost->Fails("NewHandle")) return e;
    gHost->memHandles.push_back({std::vector<unsigned char>(static_cast<std::size_t>(size), 0xCD)});
    *handle = HandleOf<MemHandle>(&gHost->memHandles.back());
    return kNoErr;
}
ErrorCode DisposeHandle(MemHandle) { return kNoErr; }
ErrorCode GetHandleSize(MemHandle handle, int32_t* size) {
    *size = static_cast<int32_t>(ObjectOf<MemBlock>(handle)->bytes.size());
    return kNoErr;
}
ErrorCode SetHandleSize(MemHandle handle, int32_t size) {
    ObjectOf<MemBlock>(handle)->bytes.resize(static_cast<std::size_t>(size), 0);
    return kNoErr;
}
ErrorCode GetPointer(MemHandle handle, void** pointer) {
    *pointer = ObjectOf<MemBlock>(handle)->bytes.data();
    return kNoErr;
}
const MdMemorySuite kMemory = {NewHandle, DisposeHandle, GetHandleSize, SetHandleSize, GetPointer};

// ---- dictionaries ----------------------------------------------------------------------------

DictKey Key(const char* text) {
    auto it = gHost->keys.insert(text).first;
    return reinterpret_cast<DictKey>(const_cast<std::string*>(&*it));
}
const std::string& KeyText(DictKey key) { return *reinterpret_cast<const std::string*>(key); }
const char* GetKeyString(DictKey key) { return KeyText(key).c_str(); }
ErrorCode AddRef(DictionaryRef) { return kNoErr; }
ErrorCode Release(DictionaryRef) { return kNoErr; }
int32_t IsKnown(DictionaryRef d, DictKey key) { return ObjectOf<Dictionary>(d)->entries.count(KeyText(key)) != 0; }
template <class T>
ErrorCode Get(DictionaryRef d, DictKey key, T* value) {
    auto& entries = ObjectOf<Dictionary>(d)->entries;
    auto it = entries.find(KeyText(key));
    if (it == entries.end()) return kNotFound;
    if (!std::holds_alternative<T>(it->second)) return kWrongType;
    *value = std::get<T>(it->second);
    return kNoErr;
}
ErrorCode GetIntegerEntry(DictionaryRef d, DictKey key, int32_t* value) { return Get(d, key, value); }
ErrorCode GetRealEntry(DictionaryRef d, DictKey key, float* value) { return Get(d, key, value); }
ErrorCode SetIntegerEntry(DictionaryRef d, DictKey key, int32_t value) {
    Log("SetIntegerEntry " + KeyText(key) + " " + std::to_string(value));
    ObjectOf<Dictionary>(d)->entries[KeyText(key)] = value;
    return kNoErr;
}
ErrorCode SetRealEntry(DictionaryRef d, DictKey key, float value) {
    Log("SetRealEntry " + KeyText(key) + " " + std::to_string(value));
    ObjectOf<Dictionary>(d)->entries[KeyText(key)] = value;
    return kNoErr;
}
ErrorCode CountEntries(DictionaryRef d, int32_t* count) {
    *count = static_cast<int32_t>(ObjectOf<Dictionary>(d)->entries.size());
    return kNoErr;
}
DictionarySuite MakeDictionaries() {
    DictionarySuite s{};
    s.Key = Key;
    s.GetKeyString = GetKeyString;
    s.AddRef = AddRef;
    s.Release = Release;
    s.IsKnown = IsKnown;
    s.GetIntegerEntry = GetIntegerEntry;
    s.SetIntegerEntry = SetIntegerEntry;
    s.GetRealEntry = GetRealEntry;
    s.SetRealEntry = SetRealEntry;
    s.CountEntries = CountEntries;
    return s;
}
const DictionarySuite kDictionaries = MakeDictionaries();

// ---- modal dialogs ------------------------------------------------------------------------------

struct DialogRecord {
    void* userData;
};
int32_t Modal(PluginRef, const char* name, int32_t dialogId, int32_t, DialogInitProc init, void* userData, int32_t) {
    Log(std::string("Modal ") + name + " " + std::to_string(dialogId));
    gHost->dialogsShown.push_back(name);
    DialogRecord dialog{userData};
    if (init != nullptr) init(HandleOf<DialogRef>(&dialog));
    return gHost->onModal ? gHost->onModal(userData) : kDialogOK;
}
void* GetUserData(DialogRef dialog) { return ObjectOf<DialogRecord>(dialog)->userData; }
ADMDialogSuite MakeDialogs() {
    ADMDialogSuite s{};
    s.Modal = Modal;
    s.GetUserData = GetUserData;
    return s;
}
const ADMDialogSuite kDialogs = MakeDialogs();

// ---- user, art ---------------------------------------------------------------------------------

int32_t Cancel() { return gHost->cancelled ? 1 : 0; }
UserSuite MakeUser() {
    UserSuite s{};
    s.Cancel = Cancel;
    return s;
}
const UserSuite kUser = MakeUser();

ErrorCode CheckArt(ArtHandle art) {
    if (art == nullptr || ObjectOf<Art>(art)->disposed) return kBadParameter;
    return kNoErr;
}
ErrorCode GetArtType(ArtHandle art, int16_t* type) {
    if (const ErrorCode e = CheckArt(art)) return e;
    *type = ObjectOf<Art>(art)->type;
    return kNoErr;
}
ErrorCode GetArtFirstChild(ArtHandle art, ArtHandle* child) {
    if (const ErrorCode e = CheckArt(art)) return e;
    const Art* a = ObjectOf<Art>(art);
    *child = a->children.empty() ? nullptr : HandleOf<ArtHandle>(a->children.front());
    return kNoErr;
}
ErrorCode GetArtSibling(ArtHandle art, ArtHandle* next) {
    if (const ErrorCode e = CheckArt(art)) return e;
    const Art* a = ObjectOf<Art>(art);
    *next = nullptr;
    if (a->parent == nullptr) return kNoErr;
    const auto& siblings = a->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), a);
    if (it != siblings.end() && std::next(it) != siblings.end()) *next = HandleOf<ArtHandle>(*std::next(it));
    return kNoErr;
}
ArtSuite MakeArt() {
    ArtSuite s{};
    s.GetArtType = GetArtType;
    s.GetArtFirstChild = GetArtFirstChild;
    s.GetArtSibling = GetArtSibling;
    return s;
}
const ArtSuite kArt = MakeArt();

// Suites the shell acquires but these tests never call.
void* const kEmptyTable[64] = {};

struct Served {
    const char* name;
    int32_t version;
    const void* table;
};
const Served kServed[] = {
    {kAccessSuite, 3, &kAccess},
    {kPluginsSuite, 4, &kPlugins},
    {kNotifierSuite, 2, &kNotifiers},
    {kContextSuite, 4, &kContext},
    {kADMBasicSuite, 10, &kADMBasic},
    {kADMBasicSuite, 2, &kADMBasic},
    {kMenuSuite, 9, &kMenus},
    {kMenuSuite, 8, &kMenus},
    {kMenuSuite, 7, &kMenus},
    {kUnicodeStringSuite, 6, kEmptyTable},
    {kBlocksSuite, 2, kEmptyTable},
    {kFilterSuite, 2, &kFilters},
    {kLiveEffectSuite, 4, &kLiveEffects},
    {kMdMemorySuite, 1, &kMemory},
    {kDictionarySuite, 6, &kDictionaries},
    {kDocumentSuite, 11, kEmptyTable},
    {kMatchingArtSuite, 5, kEmptyTable},
    {kPathSuite, 8, kEmptyTable},
    {kRealMathSuite, 1, kEmptyTable},
    {kLayerSuite, 11, kEmptyTable},
    {kArtSuite, 14, &kArt},
    {kArtSetSuite, 6, kEmptyTable},
    {kPathStyleSuite, 10, kEmptyTable},
    {kUserSuite, 6, &kUser},
    {kADMDialogSuite, 10, &kDialogs},
    {kADMItemSuite, 7, kEmptyTable},
    {kASLibSuite, 2, kEmptyTable},
    {kADMListSuite, 1, kEmptyTable},
    {kADMNotifierSuite, 2, kEmptyTable},
    {kADMEntrySuite, 2, kEmptyTable},
};

const void* SuiteFor(const std::string& name, int32_t version) {
    for (const Served& s : kServed)
        if (name == s.name && version == s.version) return s.table;
    return nullptr;
}

}  // namespace

Host::Host() { gHost = this; }

Host::~Host() {
    for (void* block : liveBlocks) std::free(block);
    if (gHost == this) gHost = nullptr;
}

int Host::HeldTotal() const {
    int total = 0;
    for (const auto& [name, count] : held) total += count;
    return total;
}

Art* Host::NewArt(int16_t type, Art* parent, const std::string& name) {
    arts.push_back({type, name, parent, {}, false});
    Art* art = &arts.back();
    if (parent != nullptr) parent->children.push_back(art);
    return art;
}

Dictionary* Host::NewDictionary() {
    dictionaries.emplace_back();
    return &dictionaries.back();
}

ErrorCode Host::Fails(const std::string& operation) const {
    auto it = failing.find(operation);
    return it == failing.end() ? kNoErr : it->second;
}

const BasicServices* Host::Basic() const { return &kBasic; }

}  // namespace fake
