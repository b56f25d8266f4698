// What the modules registered with the host: filters, live effects, file
// formats, menu items and groups, notifiers and tools, plus each module's
// name and options and the access references it holds on itself. The
// registration suites ("AI Filter Suite", "AI Menu Suite", ...) write here;
// the runtime and the command line read it.
//
// Handles given to modules are the addresses of the records; every suite
// function checks a handle against the live records and answers
// kBadParameter for a null or foreign one, kIndexOutOfRange for an index
// beyond the list and kNotFound for an unknown name. Strings are kept
// byte for byte as the module gave them (8-bit text); displayText() turns
// them into UTF-8 for people.
//
// Menu groups that exist before any module starts (in this order):
//   "About"          the host's About menu; the About helper hangs its
//                    "About SDK Plug-ins" sub-menu here
//   "Filter"         the filter menu: the host adds one item per filter,
//                    named like the filter, its text the filter's title
//   "Effect"         the effect menu: one item per live-effect menu item
//   "Window"         the window menu
//   "Tool Palettes"  in the window menu; the palettes' shared sub-menu
//                    "SDKWindowGroup" is added here by the first palette
// (kHostMenuGroup... in sdk/registration.h).
#pragma once

#include <sdk/sdk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace host::inline model {
class Document;
}
namespace host::inline loading {
struct Module;
}

namespace host::inline runtime {

class Host;
class SuiteServer;

struct MenuGroupRecord;

struct MenuItemRecord {
    // The menu suite's automatic update, read by position: the action (bit 1:
    // enable the item while the conditions hold, disable it otherwise), two
    // menu-item conditions, the art types of which some must be selected
    // (bits: 1 group, 2 path, 4 compound path; the modules pass 2 here for
    // "a path is selected"), a document condition, the art types of which
    // none may be selected, and a second document condition. The menu-item
    // and document conditions are kept but have no effect here (there is
    // always exactly one document).
    struct AutoUpdate {
        int32_t action = 0, ifMenuItem = 0, ifNotMenuItem = 0, ifSelectedArt = 0, ifDocument = 0,
                ifNotSelectedArt = 0, ifNotDocument = 0;
    };
    PluginRef plugin = nullptr;  // null for the host's own items
    std::string name;
    std::string groupName;
    std::string text;
    int32_t options = 0;  // kMenuItemWantsUpdate: the host sends "AI Update"
    bool enabled = true;
    bool checked = false;
    std::optional<AutoUpdate> autoUpdate;
    MenuGroupRecord* subMenu = nullptr;  // the group this item opens, if any
};

struct MenuGroupRecord {
    std::string name;
    int32_t options = 0;
    std::string nearGroup;               // AddMenuGroup's neighbour, if given
    MenuItemRecord* parentItem = nullptr;  // set for a sub-menu group
    bool hostGroup = false;
};

struct FilterRecord {
    PluginRef plugin = nullptr;
    std::string name;  // internal name; not unique across modules
    std::string category;
    std::string title;
    int32_t options = 0;
    MemHandle parameters = nullptr;  // kept with the filter between runs
    MenuItemRecord* menuItem = nullptr;
};

struct LiveEffectRecord {
    PluginRef plugin = nullptr;
    std::string name;
    std::string title;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t prefersAsInput = 0;    // kEffectInput... bits
    int32_t styleFilterFlags = 0;  // kPreEffect or kPostEffect
    std::string category;          // from the menu item, once added
    MenuItemRecord* menuItem = nullptr;
};

struct FileFormatRecord {
    PluginRef plugin = nullptr;
    std::string name;
    std::string title;  // the menu title (was length-prefixed)
    std::string extension;
    int32_t type = 0;
    int32_t titleOrder = 0;
    int32_t options = 0;             // kFileFormatOpen | kFileFormatExport | kFileFormatPlace
    MemHandle parameters = nullptr;  // kept with the format between calls
};

struct NotifierRecord {
    PluginRef plugin = nullptr;
    std::string name;
    std::string type;
    bool active = true;
};

struct ToolRecord {
    PluginRef plugin = nullptr;
    std::string name;
    std::string title;
    std::string tooltip;
    int32_t iconResourceId = 0;
    int32_t options = 0;
    int32_t group = 0;    // tools with the same number share a toolbox slot
    int32_t toolset = 0;
};

// What a module set about itself through the plug-in suites.
struct PluginState {
    std::optional<std::string> name;  // SetPluginName; otherwise the property list's name
    std::string nameBuffer;           // what GetPluginName(const char**) points at
    int32_t options = 0;
};

class Registry {
public:
    explicit Registry(Host& host);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // ---- records (registration order) ----
    const std::vector<std::unique_ptr<FilterRecord>>& filters() const { return filters_; }
    const std::vector<std::unique_ptr<LiveEffectRecord>>& liveEffects() const { return effects_; }
    const std::vector<std::unique_ptr<FileFormatRecord>>& fileFormats() const { return formats_; }
    const std::vector<std::unique_ptr<MenuItemRecord>>& menuItems() const { return items_; }
    const std::vector<std::unique_ptr<MenuGroupRecord>>& menuGroups() const { return groups_; }
    const std::vector<std::unique_ptr<NotifierRecord>>& notifiers() const { return notifiers_; }
    const std::vector<std::unique_ptr<ToolRecord>>& tools() const { return tools_; }

    // ---- checked handle lookups: null for a null, foreign or removed handle ----
    FilterRecord* filter(FilterHandle h) const;
    LiveEffectRecord* liveEffect(LiveEffectHandle h) const;
    FileFormatRecord* fileFormat(FileFormatHandle h) const;
    MenuItemRecord* menuItem(MenuItemHandle h) const;
    MenuGroupRecord* menuGroup(MenuGroupHandle h) const;
    NotifierRecord* notifier(NotifierHandle h) const;
    ToolRecord* tool(ToolHandle h) const;

    static FilterHandle handle(const FilterRecord* r) {
        return reinterpret_cast<FilterHandle>(const_cast<FilterRecord*>(r));
    }
    static LiveEffectHandle handle(const LiveEffectRecord* r) {
        return reinterpret_cast<LiveEffectHandle>(const_cast<LiveEffectRecord*>(r));
    }
    static FileFormatHandle handle(const FileFormatRecord* r) {
        return reinterpret_cast<FileFormatHandle>(const_cast<FileFormatRecord*>(r));
    }
    static MenuItemHandle handle(const MenuItemRecord* r) {
        return reinterpret_cast<MenuItemHandle>(const_cast<MenuItemRecord*>(r));
    }
    static MenuGroupHandle handle(const MenuGroupRecord* r) {
        return reinterpret_cast<MenuGroupHandle>(const_cast<MenuGroupRecord*>(r));
    }
    static NotifierHandle handle(const NotifierRecord* r) {
        return reinterpret_cast<NotifierHandle>(const_cast<NotifierRecord*>(r));
    }
    static ToolHandle handle(const ToolRecord* r) { return reinterpret_cast<ToolHandle>(const_cast<ToolRecord*>(r)); }

    MenuGroupRecord* menuGroupByName(const std::string& name) const;

    // ---- registration (the suites call these; so can tests) ----
    ErrorCode addFilter(PluginRef plugin, const char* name, const FilterMenuData* menuData, int32_t options,
                        FilterHandle* out);
    ErrorCode addMenuItem(PluginRef plugin, const char* name, const char* groupName, const char* text,
                          int32_t options, MenuItemHandle* out);
    ErrorCode addMenuGroup(const char* name, int32_t options, const char* nearGroup, MenuGroupHandle* out);
    ErrorCode addMenuGroupAsSubMenu(const char* name, int32_t options, MenuItemHandle parent, MenuGroupHandle* out);
    ErrorCode addNotifier(PluginRef plugin, const char* name, const char* type, NotifierHandle* out);
    ErrorCode addLiveEffect(const LiveEffectData* data, LiveEffectHandle* out);
    ErrorCode addLiveEffectMenuItem(LiveEffectHandle effect, const char* name, const LiveEffectMenuData* menuData,
                                    MenuItemHandle* item, MenuGroupHandle* group);
    ErrorCode addFileFormat(PluginRef plugin, const char* name, const FileFormatData* data, int32_t options,
                            FileFormatHandle* out);
    ErrorCode addTool(PluginRef plugin, const char* name, const ToolData* data, int32_t options, ToolHandle* out);

    // Drops everything that module registered (its start-up failed); the
    // parameter handles kept for its filters and formats are disposed of.
    void forgetPlugin(PluginRef plugin);
    // Disposes of the parameter handles the host keeps for filters and file
    // formats (at shutdown, so that nothing is left live).
    void disposeKeptHandles();

    // ---- state the runtime reads ----
    // Whether an item is enabled now: its automatic update evaluated against
    // the document's selection when it has one, else its own flag.
    bool isEnabled(const MenuItemRecord& item, const Document* document) const;
    ToolRecord* selectedTool() const { return selectedTool_; }
    void setSelectedTool(ToolRecord* tool) { selectedTool_ = tool; }
    struct Cursor {
        PluginRef plugin = nullptr;
        int32_t resourceId = 0;
    };
    const Cursor& cursor() const { return cursor_; }
    void setCursor(Cursor c) { cursor_ = c; }

    PluginState& pluginState(PluginRef plugin) { return pluginStates_[plugin]; }
    // The name a module goes by: the one it set, else its property list's.
    std::string pluginName(PluginRef plugin) const;

    // Access references ("SP Access Suite" AcquirePlugin/ReleasePlugin).
    ErrorCode acquireAccess(PluginRef plugin, PluginAccessRef* out);
    ErrorCode releaseAccess(PluginAccessRef access);
    ErrorCode accessInfo(PluginAccessRef access, PluginRef* plugin) const;
    int64_t accessRefs(PluginRef plugin) const;  // held on that module
    int64_t liveAccessRefs() const { return static_cast<int64_t>(access_.size()); }

    // Live-effect edit contexts: the runtime opens one around an
    // "AI Live Effect Edit Parameters" call; UpdateParameters counts on it.
    void* openEditContext();
    int32_t closeEditContext(void* context);  // the number of updates it saw
    ErrorCode updateParameters(void* context);

    // Whether plugin names a module of the host's plug-in manager.
    bool knownPlugin(PluginRef plugin) const;
    Module* moduleOf(PluginRef plugin) const;

    Host& host() const { return host_; }

private:
    MenuGroupRecord* addGroupRecord(const std::string& name, int32_t options, bool hostGroup);
    MenuItemRecord* addItemRecord(PluginRef plugin, const std::string& name, const std::string& group,
                                  const std::string& text, int32_t options);
    void removeItem(MenuItemRecord* item);

    Host& host_;
    std::vector<std::unique_ptr<FilterRecord>> filters_;
    std::vector<std::unique_ptr<LiveEffectRecord>> effects_;
    std::vector<std::unique_ptr<FileFormatRecord>> formats_;
    std::vector<std::unique_ptr<MenuItemRecord>> items_;
    std::vector<std::unique_ptr<MenuGroupRecord>> groups_;
    std::vector<std::unique_ptr<NotifierRecord>> notifiers_;
    std::vector<std::unique_ptr<ToolRecord>> tools_;
    // Every record address handed out, with its kind, so that a handle of
    // one kind is refused where another kind is expected.
    enum class Kind { Filter, LiveEffect, FileFormat, MenuItem, MenuGroup, Notifier, Tool, Access, EditContext };
    bool isLive(const void* p, Kind kind) const;
    std::unordered_map<const void*, Kind> live_;
    std::map<PluginRef, PluginState> pluginStates_;
    struct AccessRecord {
        PluginRef plugin = nullptr;
    };
    std::vector<std::unique_ptr<AccessRecord>> access_;
    struct EditContext {
        int32_t updates = 0;
    };
    std::vector<std::unique_ptr<EditContext>> editContexts_;
    std::vector<std::shared_ptr<void>> retired_;  // removed records, kept so that no address is reused
    ToolRecord* selectedTool_ = nullptr;
    Cursor cursor_;
    int32_t nextToolGroup_ = 1;
};

// Module text (8-bit) as UTF-8 for people: valid UTF-8 stays as it is,
// anything else is read as Windows-1252.
std::string displayText(const std::string& moduleText);

}  // namespace host::runtime
