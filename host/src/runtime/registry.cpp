// The registration records and the suites that fill them: "AI Filter Suite"
// 2, "AI Menu Suite" 7/8/9, "AI Notifier Suite" 2, "AI Live Effect Suite" 4,
// "AI File Format Suite" 10, "AI Tool Suite" 10, "AI Plugin Suite" 3,
// "SP Plug-ins Suite" 4 and "SP Access Suite" 3.
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/runtime/registry.hpp>
#include <host/loading/resources.hpp>
#include <host/runtime/suite_server.hpp>
#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <cstring>

namespace host::inline runtime {

namespace {

// A length-prefixed string as the module gave it.
std::string fromLengthPrefixed(const unsigned char* text) {
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text) + 1, text[0]);
}

// Copies text into a caller's buffer of size bytes, always terminated.
ErrorCode copyOut(const std::string& text, char* out, int32_t size) {
    if (!out || size <= 0) return kBadParameter;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return kNoErr;
}

// Takes a record out of its list into retired, where it stays until the
// registry goes: its address, which was a module's handle, is never given to
// another record, so a stale handle can never name a new one.
template <class T>
void retireRecord(std::vector<std::unique_ptr<T>>& records, const T* record,
                  std::vector<std::shared_ptr<void>>& retired) {
    auto it = std::find_if(records.begin(), records.end(), [&](const auto& p) { return p.get() == record; });
    if (it == records.end()) return;
    retired.push_back(std::shared_ptr<void>(std::move(*it)));
    records.erase(it);
}

}  // namespace

std::string displayText(const std::string& moduleText) {
    // Valid UTF-8 (plain ASCII included) is shown as it is.
    const auto* s = reinterpret_cast<const unsigned char*>(moduleText.data());
    const size_t n = moduleText.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return windows1252ToUtf8(moduleText);
        if (i + extra >= n + (extra ? 0 : 1)) return windows1252ToUtf8(moduleText);
        for (size_t k = 1; k <= extra; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return windows1252ToUtf8(moduleText);
        i += extra + 1;
    }
    return moduleText;
}

// ---------------------------------------------------------------------------

Registry::Registry(Host& host) : host_(host) {
    addGroupRecord(kHostMenuGroupAbout, 0, true);
    addGroupRecord(kHostMenuGroupFilter, 0, true);
    addGroupRecord(kHostMenuGroupEffect, 0, true);
    addGroupRecord(kHostMenuGroupWindow, 0, true);
    MenuGroupRecord* palettes = addGroupRecord(kHostMenuGroupToolPalettes, 0, true);
    palettes->nearGroup = kHostMenuGroupWindow;
}

Registry::~Registry() {
    // The handles must go back while the memory manager still exists; the
    // host destroys the registry before the memory manager.
    disposeKeptHandles();
}

bool Registry::isLive(const void* p, Kind kind) const {
    if (!p) return false;
    auto it = live_.find(p);
    return it != live_.end() && it->second == kind;
}

FilterRecord* Registry::filter(FilterHandle h) const {
    return isLive(h, Kind::Filter) ? reinterpret_cast<FilterRecord*>(h) : nullptr;
}
LiveEffectRecord* Registry::liveEffect(LiveEffectHandle h) const {
    return isLive(h, Kind::LiveEffect) ? reinterpret_cast<LiveEffectRecord*>(h) : nullptr;
}
FileFormatRecord* Registry::fileFormat(FileFormatHandle h) const {
    return isLive(h, Kind::FileFormat) ? reinterpret_cast<FileFormatRecord*>(h) : nullptr;
}
MenuItemRecord* Registry::menuItem(MenuItemHandle h) const {
    return isLive(h, Kind::MenuItem) ? reinterpret_cast<MenuItemRecord*>(h) : nullptr;
}
MenuGroupRecord* Registry::menuGroup(MenuGroupHandle h) const {
    return isLive(h, Kind::MenuGroup) ? reinterpret_cast<MenuGroupRecord*>(h) : nullptr;
}
NotifierRecord* Registry::notifier(NotifierHandle h) const {
    return isLive(h, Kind::Notifier) ? reinterpret_cast<NotifierRecord*>(h) : nullptr;
}
ToolRecord* Registry::tool(ToolHandle h) const {
    return isLive(h, Kind::Tool) ? reinterpret_cast<ToolRecord*>(h) : nullptr;
}

MenuGroupRecord* Registry::menuGroupByName(const std::string& name) const {
    for (const auto& g : groups_)
        if (g->name == name) return g.get();
    return nullptr;
}

Module* Registry::moduleOf(PluginRef plugin) const {
    if (!plugin) return nullptr;
    return host_.plugins().byRef(plugin);
}

bool Registry::knownPlugin(PluginRef plugin) const { return moduleOf(plugin) != nullptr; }

MenuGroupRecord* Registry::addGroupRecord(const std::string& name, int32_t options, bool hostGroup) {
    auto g = std::make_unique<MenuGroupRecord>();
    g->name = name;
    g->options = options;
    g->hostGroup = hostGroup;
    MenuGroupRecord* raw = g.get();
    groups_.push_back(std::move(g));
    live_[raw] = Kind::MenuGroup;
    return raw;
}

MenuItemRecord* Registry::addItemRecord(PluginRef plugin, const std::string& name, const std::string& group,
                                        const std::string& text, int32_t options) {
    auto item = std::make_unique<MenuItemRecord>();
    item->plugin = plugin;
    item->name = name;
    item->groupName = group;
    item->text = text;
    item->options = options;
    MenuItemRecord* raw = item.get();
    items_.push_back(std::move(item));
    live_[raw] = Kind::MenuItem;
    return raw;
}

void Registry::removeItem(MenuItemRecord* item) {
    if (!item) return;
    for (auto& g : groups_)
        if (g->parentItem == item) g->parentItem = nullptr;
    live_.erase(item);
    retireRecord(items_, item, retired_);
}

// ---- registration ---------------------------------------------------------

ErrorCode Registry::addFilter(PluginRef plugin, const char* name, const FilterMenuData* menuData, int32_t options,
                              FilterHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!knownPlugin(plugin) || !name || !menuData || !menuData->category || !menuData->title) return kBadParameter;
    auto f = std::make_unique<FilterRecord>();
    f->plugin = plugin;
    f->name = name;
    f->category = fromLengthPrefixed(menuData->category);
    f->title = fromLengthPrefixed(menuData->title);
    f->options = options;
    f->menuItem = addItemRecord(plugin, f->name, kHostMenuGroupFilter, f->title, 0);
    FilterRecord* raw = f.get();
    filters_.push_back(std::move(f));
    live_[raw] = Kind::Filter;
    *out = handle(raw);
    return kNoErr;
}

ErrorCode Registry::addMenuItem(PluginRef plugin, const char* name, const char* groupName, const char* text,
                                int32_t options, MenuItemHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!knownPlugin(plugin) || !name || !groupName) return kBadParameter;
    if (!menuGroupByName(groupName)) return kNotFound;
    *out = handle(addItemRecord(plugin, name, groupName, text ? text : name, options));
    return kNoErr;
}

ErrorCode Registry::addMenuGroup(const char* name, int32_t options, const char* nearGroup, MenuGroupHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!name || !*name) return kBadParameter;
    if (menuGroupByName(name)) return kBadParameter;  // group names are unique
    if (nearGroup && *nearGroup && !menuGroupByName(nearGroup)) return kNotFound;
    MenuGroupRecord* g = addGroupRecord(name, options, false);
    if (nearGroup) g->nearGroup = nearGroup;
    *out = handle(g);
    return kNoErr;
}

ErrorCode Registry::addMenuGroupAsSubMenu(const char* name, int32_t options, MenuItemHandle parent,
                                          MenuGroupHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    MenuItemRecord* item = menuItem(parent);
    if (!name || !*name || !item || item->subMenu) return kBadParameter;
    if (menuGroupByName(name)) return kBadParameter;
    MenuGroupRecord* g = addGroupRecord(name, options, false);
    g->parentItem = item;
    item->subMenu = g;
    *out = handle(g);
    return kNoErr;
}

ErrorCode Registry::addNotifier(PluginRef plugin, const char* name, const char* type, NotifierHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!knownPlugin(plugin) || !name || !type) return kBadParameter;
    auto n = std::make_unique<NotifierRecord>();
    n->plugin = plugin;
    n->name = name;
    n->type = type;
    NotifierRecord* raw = n.get();
    notifiers_.push_back(std::move(n));
    live_[raw] = Kind::Notifier;
    *out = handle(raw);
    return kNoErr;
}

ErrorCode Registry::addLiveEffect(const LiveEffectData* data, LiveEffectHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!data || !knownPlugin(data->plugin) || !data->name) return kBadParameter;
    auto e = std::make_unique<LiveEffectRecord>();
    e->plugin = data->plugin;
    e->name = data->name;
    e->title = data->title ? data->title : data->name;
    e->majorVersion = data->majorVersion;
    e->minorVersion = data->minorVersion;
    e->prefersAsInput = data->prefersAsInput;
    e->styleFilterFlags = data->styleFilterFlags;
    LiveEffectRecord* raw = e.get();
    effects_.push_back(std::move(e));
    live_[raw] = Kind::LiveEffect;
    *out = handle(raw);
    return kNoErr;
}

ErrorCode Registry::addLiveEffectMenuItem(LiveEffectHandle effect, const char* name,
                                          const LiveEffectMenuData* menuData, MenuItemHandle* item,
                                          MenuGroupHandle* group) {
    if (item) *item = nullptr;
    if (group) *group = nullptr;
    LiveEffectRecord* e = liveEffect(effect);
    if (!e || !name || !menuData) return kBadParameter;
    if (e->menuItem) return kBadParameter;  // one menu item per effect
    e->category = menuData->category ? menuData->category : "";
    std::string text = menuData->title ? menuData->title : e->title;
    e->menuItem = addItemRecord(e->plugin, name, kHostMenuGroupEffect, text, menuData->options);
    if (item) *item = handle(e->menuItem);
    return kNoErr;
}

ErrorCode Registry::addFileFormat(PluginRef plugin, const char* name, const FileFormatData* data, int32_t options,
                                  FileFormatHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!knownPlugin(plugin) || !name || !data) return kBadParameter;
    auto f = std::make_unique<FileFormatRecord>();
    f->plugin = plugin;
    f->name = name;
    f->title = data->title ? fromLengthPrefixed(data->title) : f->name;
    f->extension = data->extension ? data->extension : "";
    f->type = data->type;
    f->titleOrder = data->titleOrder;
    f->options = options;
    FileFormatRecord* raw = f.get();
    formats_.push_back(std::move(f));
    live_[raw] = Kind::FileFormat;
    *out = handle(raw);
    return kNoErr;
}

ErrorCode Registry::addTool(PluginRef plugin, const char* name, const ToolData* data, int32_t options,
                            ToolHandle* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!knownPlugin(plugin) || !name || !data) return kBadParameter;
    // No tool, given as null or as -2, starts a group (or toolset) of its own.
    const ToolHandle noTool = reinterpret_cast<ToolHandle>(static_cast<intptr_t>(-2));
    auto slot = [&](ToolHandle same, int32_t ToolRecord::*field, int32_t& result) -> bool {
        if (!same || same == noTool) {
            result = nextToolGroup_++;
            return true;
        }
        ToolRecord* other = tool(same);
        if (!other) return false;
        result = other->*field;
        return true;
    };
    auto t = std::make_unique<ToolRecord>();
    if (!slot(data->sameGroupAs, &ToolRecord::group, t->group) ||
        !slot(data->sameToolsetAs, &ToolRecord::toolset, t->toolset))
        return kBadParameter;
    t->plugin = plugin;
    t->name = name;
    t->title = data->title ? data->title : name;
    t->tooltip = data->tooltip ? data->tooltip : "";
    t->iconResourceId = data->iconResourceId;
    t->options = options;
    ToolRecord* raw = t.get();
    tools_.push_back(std::move(t));
    live_[raw] = Kind::Tool;
    *out = handle(raw);
    return kNoErr;
}

void Registry::forgetPlugin(PluginRef plugin) {
    auto disposeKept = [&](MemHandle& h) {
        if (h && host_.memory().isHandle(h)) host_.memory().disposeHandle(h);
        h = nullptr;
    };
    // Removes the records of the plug-in from one list, after a last look at each.
    auto drop = [&](auto& records, auto&& beforeRemoval) {
        for (auto it = records.begin(); it != records.end();) {
            if ((*it)->plugin == plugin) {
                beforeRemoval(**it);
                live_.erase(it->get());
                retired_.push_back(std::shared_ptr<void>(std::move(*it)));
                it = records.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(filters_, [&](FilterRecord& f) { disposeKept(f.parameters); });
    drop(formats_, [&](FileFormatRecord& f) { disposeKept(f.parameters); });
    drop(effects_, [](LiveEffectRecord&) {});
    drop(notifiers_, [](NotifierRecord&) {});
    drop(tools_, [&](ToolRecord& t) {
        if (selectedTool_ == &t) selectedTool_ = nullptr;
    });
    drop(access_, [](AccessRecord&) {});
    std::vector<MenuItemRecord*> items;
    for (auto& i : items_)
        if (i->plugin == plugin) items.push_back(i.get());
    for (MenuItemRecord* i : items) removeItem(i);
    if (cursor_.plugin == plugin) cursor_ = {};
}

void Registry::disposeKeptHandles() {
    for (auto& f : filters_) {
        if (f->parameters && host_.memory().isHandle(f->parameters)) host_.memory().disposeHandle(f->parameters);
        f->parameters = nullptr;
    }
    for (auto& f : formats_) {
        if (f->parameters && host_.memory().isHandle(f->parameters)) host_.memory().disposeHandle(f->parameters);
        f->parameters = nullptr;
    }
}

// ---- state ----------------------------------------------------------------

bool Registry::isEnabled(const MenuItemRecord& item, const Document* document) const {
    if (!item.autoUpdate || !(item.autoUpdate->action & 1)) return item.enabled;
    const auto& u = *item.autoUpdate;
    int32_t selectedKinds = 0;
    if (document) {
        document->walk([&](Art* art) {
            if ((art->attrs & kArtSelected) && art->type >= kGroupArt && art->type <= kCompoundPathArt)
                selectedKinds |= 1 << (art->type - 1);
        });
    }
    if (u.ifSelectedArt && !(selectedKinds & u.ifSelectedArt)) return false;
    if (u.ifNotSelectedArt && (selectedKinds & u.ifNotSelectedArt)) return false;
    return true;
}

std::string Registry::pluginName(PluginRef plugin) const {
    auto it = pluginStates_.find(plugin);
    if (it != pluginStates_.end() && it->second.name) return *it->second.name;
    if (Module* m = moduleOf(plugin)) return m->properties.pluginName;
    return {};
}

ErrorCode Registry::acquireAccess(PluginRef plugin, PluginAccessRef* out) {
    if (!out) return kBadParameter;
    *out = nullptr;
    if (!knownPlugin(plugin)) return kBadParameter;
    auto a = std::make_unique<AccessRecord>();
    a->plugin = plugin;
    AccessRecord* raw = a.get();
    access_.push_back(std::move(a));
    live_[raw] = Kind::Access;
    *out = reinterpret_cast<PluginAccessRef>(raw);
    return kNoErr;
}

ErrorCode Registry::releaseAccess(PluginAccessRef access) {
    if (!isLive(access, Kind::Access)) return kBadParameter;
    auto* raw = reinterpret_cast<AccessRecord*>(access);
    live_.erase(raw);
    retireRecord(access_, raw, retired_);
    return kNoErr;
}

ErrorCode Registry::accessInfo(PluginAccessRef access, PluginRef* plugin) const {
    if (!plugin) return kBadParameter;
    *plugin = nullptr;
    if (!isLive(access, Kind::Access)) return kBadParameter;
    *plugin = reinterpret_cast<AccessRecord*>(access)->plugin;
    return kNoErr;
}

int64_t Registry::accessRefs(PluginRef plugin) const {
    return std::count_if(access_.begin(), access_.end(), [&](const auto& a) { return a->plugin == plugin; });
}

void* Registry::openEditContext() {
    auto c = std::make_unique<EditContext>();
    EditContext* raw = c.get();
    editContexts_.push_back(std::move(c));
    live_[raw] = Kind::EditContext;
    return raw;
}

int32_t Registry::closeEditContext(void* context) {
    if (!isLive(context, Kind::EditContext)) return 0;
    auto* raw = static_cast<EditContext*>(context);
    int32_t updates = raw->updates;
    live_.erase(raw);
    retireRecord(editContexts_, raw, retired_);
    return updates;
}

ErrorCode Registry::updateParameters(void* context) {
    if (!isLive(context, Kind::EditContext)) return kBadParameter;
    ++static_cast<EditContext*>(context)->updates;
    return kNoErr;
}

// ---------------------------------------------------------------------------
// The suites. Each function finds the current host's registry; without a
// host every call answers kBadParameter.

namespace {

Registry* reg() {
    Host* h = Host::currentOrNull();
    return h ? &h->registry() : nullptr;
}

#define REGISTRY_OR_FAIL        \
    Registry* r = reg();        \
    if (!r) return kBadParameter

// ---- "AI Filter Suite" 2 ----

ErrorCode AddFilter(PluginRef plugin, const char* name, const FilterMenuData* menuData, int32_t options,
                    FilterHandle* filter) {
    REGISTRY_OR_FAIL;
    return r->addFilter(plugin, name, menuData, options, filter);
}
ErrorCode GetFilterName(FilterHandle filter, const char** name) {
    REGISTRY_OR_FAIL;
    FilterRecord* f = r->filter(filter);
    if (!name) return kBadParameter;
    *name = nullptr;
    if (!f) return kBadParameter;
    *name = f->name.c_str();
    return kNoErr;
}
ErrorCode GetFilterParameters(FilterHandle filter, MemHandle* parameters) {
    REGISTRY_OR_FAIL;
    FilterRecord* f = r->filter(filter);
    if (!parameters) return kBadParameter;
    *parameters = nullptr;
    if (!f) return kBadParameter;
    *parameters = f->parameters;
    return kNoErr;
}
ErrorCode SetFilterParameters(FilterHandle filter, MemHandle parameters) {
    REGISTRY_OR_FAIL;
    FilterRecord* f = r->filter(filter);
    if (!f) return kBadParameter;
    if (parameters && !r->host().memory().isHandle(parameters)) return kBadParameter;
    f->parameters = parameters;
    return kNoErr;
}
ErrorCode GetFilterMenuItem(FilterHandle filter, MenuItemHandle* menuItem) {
    REGISTRY_OR_FAIL;
    FilterRecord* f = r->filter(filter);
    if (!menuItem) return kBadParameter;
    *menuItem = nullptr;
    if (!f) return kBadParameter;
    *menuItem = Registry::handle(f->menuItem);
    return kNoErr;
}
ErrorCode GetFilterPlugin(FilterHandle filter, PluginRef* plugin) {
    REGISTRY_OR_FAIL;
    FilterRecord* f = r->filter(filter);
    if (!plugin) return kBadParameter;
    *plugin = nullptr;
    if (!f) return kBadParameter;
    *plugin = f->plugin;
    return kNoErr;
}
ErrorCode CountFilters(int32_t* count) {
    REGISTRY_OR_FAIL;
    if (!count) return kBadParameter;
    *count = static_cast<int32_t>(r->filters().size());
    return kNoErr;
}
ErrorCode GetNthFilter(int32_t index, FilterHandle* filter) {
    REGISTRY_OR_FAIL;
    if (!filter) return kBadParameter;
    *filter = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= r->filters().size()) return kIndexOutOfRange;
    *filter = Registry::handle(r->filters()[static_cast<size_t>(index)].get());
    return kNoErr;
}

const FilterSuite gFilterSuite = {AddFilter,         GetFilterName,   GetFilterParameters, SetFilterParameters,
                                  GetFilterMenuItem, GetFilterPlugin, CountFilters,        GetNthFilter};

// ---- "AI Menu Suite" 7, 8, 9 ----

ErrorCode AddMenuItem(PluginRef plugin, const char* name, const char* groupName, const char* text, int32_t options,
                      MenuItemHandle* item) {
    REGISTRY_OR_FAIL;
    return r->addMenuItem(plugin, name, groupName, text, options, item);
}
ErrorCode AddMenuGroup(const char* name, int32_t options, const char* nearGroup, MenuGroupHandle* group) {
    REGISTRY_OR_FAIL;
    return r->addMenuGroup(name, options, nearGroup, group);
}
ErrorCode AddMenuGroupAsSubMenu(const char* name, int32_t options, MenuItemHandle parent, MenuGroupHandle* group) {
    REGISTRY_OR_FAIL;
    return r->addMenuGroupAsSubMenu(name, options, parent, group);
}
ErrorCode CountMenuGroups(int32_t* count) {
    REGISTRY_OR_FAIL;
    if (!count) return kBadParameter;
    *count = static_cast<int32_t>(r->menuGroups().size());
    return kNoErr;
}
ErrorCode GetNthMenuGroup(int32_t index, MenuGroupHandle* group) {
    REGISTRY_OR_FAIL;
    if (!group) return kBadParameter;
    *group = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= r->menuGroups().size()) return kIndexOutOfRange;
    *group = Registry::handle(r->menuGroups()[static_cast<size_t>(index)].get());
    return kNoErr;
}
ErrorCode GetMenuGroupName(MenuGroupHandle group, const char** name) {
    REGISTRY_OR_FAIL;
    if (!name) return kBadParameter;
    *name = nullptr;
    MenuGroupRecord* g = r->menuGroup(group);
    if (!g) return kBadParameter;
    *name = g->name.c_str();
    return kNoErr;
}
ErrorCode GetMenuItemName(MenuItemHandle item, const char** name) {
    REGISTRY_OR_FAIL;
    if (!name) return kBadParameter;
    *name = nullptr;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    *name = i->name.c_str();
    return kNoErr;
}
ErrorCode GetItemText(MenuItemHandle item, char* text, int32_t size) {
    REGISTRY_OR_FAIL;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) {
        if (text && size > 0) text[0] = '\0';
        return kBadParameter;
    }
    return copyOut(i->text, text, size);
}
ErrorCode SetItemText(MenuItemHandle item, const char* text) {
    REGISTRY_OR_FAIL;
    MenuItemRecord* i = r->menuItem(item);
    if (!i || !text) return kBadParameter;
    i->text = text;
    return kNoErr;
}
ErrorCode EnableItem(MenuItemHandle item) {
    REGISTRY_OR_FAIL;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    i->enabled = true;
    return kNoErr;
}
ErrorCode DisableItem(MenuItemHandle item) {
    REGISTRY_OR_FAIL;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    i->enabled = false;
    return kNoErr;
}
ErrorCode CheckItem(MenuItemHandle item, int32_t checked) {
    REGISTRY_OR_FAIL;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    i->checked = checked != 0;
    return kNoErr;
}
ErrorCode IsItemEnabled(MenuItemHandle item, int32_t* enabled) {
    REGISTRY_OR_FAIL;
    if (!enabled) return kBadParameter;
    *enabled = 0;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    *enabled = r->isEnabled(*i, r->host().document()) ? 1 : 0;
    return kNoErr;
}
ErrorCode IsItemChecked(MenuItemHandle item, int32_t* checked) {
    REGISTRY_OR_FAIL;
    if (!checked) return kBadParameter;
    *checked = 0;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    *checked = i->checked ? 1 : 0;
    return kNoErr;
}
// The values are read by position (MenuItemRecord::AutoUpdate).
ErrorCode UpdateMenuItemAutomatically(MenuItemHandle item, int32_t action, int32_t second, int32_t third,
                                      int32_t fourth, int32_t fifth, int32_t sixth, int32_t seventh) {
    REGISTRY_OR_FAIL;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    i->autoUpdate = MenuItemRecord::AutoUpdate{action, second, third, fourth, fifth, sixth, seventh};
    return kNoErr;
}
ErrorCode GetMenuItemPlugin(MenuItemHandle item, PluginRef* plugin) {
    REGISTRY_OR_FAIL;
    if (!plugin) return kBadParameter;
    *plugin = nullptr;
    MenuItemRecord* i = r->menuItem(item);
    if (!i) return kBadParameter;
    *plugin = i->plugin;
    return kNoErr;
}

const MenuSuite gMenuSuite = {AddMenuItem,     AddMenuGroup,     AddMenuGroupAsSubMenu,
                              CountMenuGroups, GetNthMenuGroup,  GetMenuGroupName,
                              GetMenuItemName, GetItemText,      SetItemText,
                              EnableItem,      DisableItem,      CheckItem,
                              IsItemEnabled,   IsItemChecked,    UpdateMenuItemAutomatically,
                              GetMenuItemPlugin};

// ---- "AI Notifier Suite" 2 ----

ErrorCode AddNotifier(PluginRef plugin, const char* name, const char* type, NotifierHandle* notifier) {
    REGISTRY_OR_FAIL;
    return r->addNotifier(plugin, name, type, notifier);
}
ErrorCode SetNotifierActive(NotifierHandle notifier, int32_t active) {
    REGISTRY_OR_FAIL;
    NotifierRecord* n = r->notifier(notifier);
    if (!n) return kBadParameter;
    n->active = active != 0;
    return kNoErr;
}
ErrorCode IsNotifierActive(NotifierHandle notifier, int32_t* active) {
    REGISTRY_OR_FAIL;
    if (!active) return kBadParameter;
    *active = 0;
    NotifierRecord* n = r->notifier(notifier);
    if (!n) return kBadParameter;
    *active = n->active ? 1 : 0;
    return kNoErr;
}

const NotifierSuite gNotifierSuite = {AddNotifier, SetNotifierActive, IsNotifierActive};

// ---- "AI Live Effect Suite" 4 ----

ErrorCode AddLiveEffect(const LiveEffectData* data, LiveEffectHandle* effect) {
    REGISTRY_OR_FAIL;
    return r->addLiveEffect(data, effect);
}
ErrorCode AddLiveEffectMenuItem(LiveEffectHandle effect, const char* name, const LiveEffectMenuData* menuData,
                                MenuItemHandle* menuItem, MenuGroupHandle* menuGroup) {
    REGISTRY_OR_FAIL;
    return r->addLiveEffectMenuItem(effect, name, menuData, menuItem, menuGroup);
}
ErrorCode GetLiveEffectName(LiveEffectHandle effect, const char** name) {
    REGISTRY_OR_FAIL;
    if (!name) return kBadParameter;
    *name = nullptr;
    LiveEffectRecord* e = r->liveEffect(effect);
    if (!e) return kBadParameter;
    *name = e->name.c_str();
    return kNoErr;
}
ErrorCode GetLiveEffectTitle(LiveEffectHandle effect, const char** title) {
    REGISTRY_OR_FAIL;
    if (!title) return kBadParameter;
    *title = nullptr;
    LiveEffectRecord* e = r->liveEffect(effect);
    if (!e) return kBadParameter;
    *title = e->title.c_str();
    return kNoErr;
}
ErrorCode UpdateParameters(void* context) {
    REGISTRY_OR_FAIL;
    return r->updateParameters(context);
}
ErrorCode CountLiveEffects(int32_t* count) {
    REGISTRY_OR_FAIL;
    if (!count) return kBadParameter;
    *count = static_cast<int32_t>(r->liveEffects().size());
    return kNoErr;
}
ErrorCode GetNthLiveEffect(int32_t index, LiveEffectHandle* effect) {
    REGISTRY_OR_FAIL;
    if (!effect) return kBadParameter;
    *effect = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= r->liveEffects().size()) return kIndexOutOfRange;
    *effect = Registry::handle(r->liveEffects()[static_cast<size_t>(index)].get());
    return kNoErr;
}

const LiveEffectSuite gLiveEffectSuite = {AddLiveEffect,      AddLiveEffectMenuItem, GetLiveEffectName,
                                          GetLiveEffectTitle, UpdateParameters,      CountLiveEffects,
                                          GetNthLiveEffect};

// ---- "AI File Format Suite" 10 ----

ErrorCode AddFileFormat(PluginRef plugin, const char* name, const FileFormatData* data, int32_t options,
                        FileFormatHandle* fileFormat) {
    REGISTRY_OR_FAIL;
    return r->addFileFormat(plugin, name, data, options, fileFormat);
}
ErrorCode GetFileFormatName(FileFormatHandle fileFormat, const char** name) {
    REGISTRY_OR_FAIL;
    if (!name) return kBadParameter;
    *name = nullptr;
    FileFormatRecord* f = r->fileFormat(fileFormat);
    if (!f) return kBadParameter;
    *name = f->name.c_str();
    return kNoErr;
}
ErrorCode GetFileFormatOptions(FileFormatHandle fileFormat, int32_t* options) {
    REGISTRY_OR_FAIL;
    if (!options) return kBadParameter;
    *options = 0;
    FileFormatRecord* f = r->fileFormat(fileFormat);
    if (!f) return kBadParameter;
    *options = f->options;
    return kNoErr;
}
ErrorCode SetFileFormatOptions(FileFormatHandle fileFormat, int32_t options) {
    REGISTRY_OR_FAIL;
    FileFormatRecord* f = r->fileFormat(fileFormat);
    if (!f) return kBadParameter;
    f->options = options;
    return kNoErr;
}

const FileFormatSuite gFileFormatSuite = {AddFileFormat, GetFileFormatName, GetFileFormatOptions,
                                          SetFileFormatOptions};

// ---- "AI Tool Suite" 10 ----

ErrorCode AddTool(PluginRef plugin, const char* name, const ToolData* data, int32_t options, ToolHandle* tool) {
    REGISTRY_OR_FAIL;
    return r->addTool(plugin, name, data, options, tool);
}
ErrorCode GetToolName(ToolHandle tool, const char** name) {
    REGISTRY_OR_FAIL;
    if (!name) return kBadParameter;
    *name = nullptr;
    ToolRecord* t = r->tool(tool);
    if (!t) return kBadParameter;
    *name = t->name.c_str();
    return kNoErr;
}
ErrorCode GetToolOptions(ToolHandle tool, int32_t* options) {
    REGISTRY_OR_FAIL;
    if (!options) return kBadParameter;
    *options = 0;
    ToolRecord* t = r->tool(tool);
    if (!t) return kBadParameter;
    *options = t->options;
    return kNoErr;
}
ErrorCode SetToolOptions(ToolHandle tool, int32_t options) {
    REGISTRY_OR_FAIL;
    ToolRecord* t = r->tool(tool);
    if (!t) return kBadParameter;
    t->options = options;
    return kNoErr;
}
ErrorCode GetSelectedTool(ToolHandle* tool) {
    REGISTRY_OR_FAIL;
    if (!tool) return kBadParameter;
    *tool = Registry::handle(r->selectedTool());
    return kNoErr;
}
ErrorCode SetSelectedTool(ToolHandle tool) {
    REGISTRY_OR_FAIL;
    ToolRecord* t = r->tool(tool);
    if (!t) return kBadParameter;
    r->setSelectedTool(t);
    return kNoErr;
}
ErrorCode SetToolCursor(PluginRef plugin, int32_t cursorResourceId) {
    REGISTRY_OR_FAIL;
    Module* m = r->moduleOf(plugin);
    if (!m) return kBadParameter;
    if (!m->resources.cursor(cursorResourceId)) return kNotFound;
    r->setCursor({plugin, cursorResourceId});
    return kNoErr;
}
ErrorCode GetToolHandleFromName(const char* name, ToolHandle* tool) {
    REGISTRY_OR_FAIL;
    if (!tool) return kBadParameter;
    *tool = nullptr;
    if (!name) return kBadParameter;
    for (const auto& t : r->tools())
        if (t->name == name) {
            *tool = Registry::handle(t.get());
            return kNoErr;
        }
    return kNotFound;
}

const ToolSuite gToolSuite = {AddTool,         GetToolName,     GetToolOptions, SetToolOptions,
                              GetSelectedTool, SetSelectedTool, SetToolCursor,  GetToolHandleFromName};

// ---- "AI Plugin Suite" 3 ----

ErrorCode PluginGetName(PluginRef plugin, char* name, int32_t size) {
    REGISTRY_OR_FAIL;
    if (!r->knownPlugin(plugin)) {
        if (name && size > 0) name[0] = '\0';
        return kBadParameter;
    }
    return copyOut(r->pluginName(plugin), name, size);
}
ErrorCode PluginGetOptions(PluginRef plugin, int32_t* options) {
    REGISTRY_OR_FAIL;
    if (!options) return kBadParameter;
    *options = 0;
    if (!r->knownPlugin(plugin)) return kBadParameter;
    *options = r->pluginState(plugin).options;
    return kNoErr;
}
ErrorCode PluginSetOptions(PluginRef plugin, int32_t options) {
    REGISTRY_OR_FAIL;
    if (!r->knownPlugin(plugin)) return kBadParameter;
    r->pluginState(plugin).options = options;
    return kNoErr;
}

const PluginSuite gPluginSuite = {PluginGetName, PluginGetOptions, PluginSetOptions};

// ---- "SP Plug-ins Suite" 4 ----

ErrorCode PluginsSetName(PluginRef plugin, const char* name) {
    REGISTRY_OR_FAIL;
    if (!r->knownPlugin(plugin) || !name) return kBadParameter;
    r->pluginState(plugin).name = std::string(name);
    return kNoErr;
}
ErrorCode PluginsGetName(PluginRef plugin, const char** name) {
    REGISTRY_OR_FAIL;
    if (!name) return kBadParameter;
    *name = nullptr;
    if (!r->knownPlugin(plugin)) return kBadParameter;
    PluginState& state = r->pluginState(plugin);
    state.nameBuffer = r->pluginName(plugin);
    *name = state.nameBuffer.c_str();
    return kNoErr;
}
ErrorCode PluginsGetFilePath(PluginRef plugin, char* path, int32_t size) {
    REGISTRY_OR_FAIL;
    Module* m = r->moduleOf(plugin);
    if (!m) {
        if (path && size > 0) path[0] = '\0';
        return kBadParameter;
    }
    return copyOut(m->path, path, size);
}

const PluginsSuite gPluginsSuite = {PluginsSetName, PluginsGetName, PluginsGetFilePath};

// ---- "SP Access Suite" 3 ----

ErrorCode AcquirePlugin(PluginRef plugin, PluginAccessRef* access) {
    REGISTRY_OR_FAIL;
    return r->acquireAccess(plugin, access);
}
ErrorCode ReleasePlugin(PluginAccessRef access) {
    REGISTRY_OR_FAIL;
    return r->releaseAccess(access);
}
ErrorCode GetAccessInfo(PluginAccessRef access, PluginRef* plugin) {
    REGISTRY_OR_FAIL;
    return r->accessInfo(access, plugin);
}

const AccessSuite gAccessSuite = {AcquirePlugin, ReleasePlugin, GetAccessInfo};

#undef REGISTRY_OR_FAIL

}  // namespace

void registerRegistrationSuites(SuiteServer& server) {
    server.add(kFilterSuite, 2, &gFilterSuite);
    for (int32_t version : {7, 8, 9}) server.add(kMenuSuite, version, &gMenuSuite);
    server.add(kNotifierSuite, 2, &gNotifierSuite);
    server.add(kLiveEffectSuite, 4, &gLiveEffectSuite);
    server.add(kFileFormatSuite, 10, &gFileFormatSuite);
    server.add(kToolSuite, 10, &gToolSuite);
    server.add(kPluginSuite, 3, &gPluginSuite);
    server.add(kPluginsSuite, 4, &gPluginsSuite);
    server.add(kAccessSuite, 3, &gAccessSuite);
}

}  // namespace host::runtime
