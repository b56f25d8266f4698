/*
 * Registration suites: filters, menus, notifiers, live effects, file
 * formats, tools, the plug-in's own record and access to it.
 */
#ifndef SDK_REGISTRATION_H
#define SDK_REGISTRATION_H

#include <sdk/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Category and title of a filter's menu item, as length-prefixed strings. */
typedef struct FilterMenuData {
    const unsigned char* category;
    const unsigned char* title;
} FilterMenuData;

/* ---- "AI Filter Suite" 2 ---------------------------------------------- */

typedef struct FilterSuite {
    ErrorCode (*AddFilter)(PluginRef plugin, const char* name, const FilterMenuData* menuData, int32_t options,
                           FilterHandle* filter);
    ErrorCode (*GetFilterName)(FilterHandle filter, const char** name);
    ErrorCode (*GetFilterParameters)(FilterHandle filter, MemHandle* parameters);
    ErrorCode (*SetFilterParameters)(FilterHandle filter, MemHandle parameters);
    ErrorCode (*GetFilterMenuItem)(FilterHandle filter, MenuItemHandle* menuItem);
    ErrorCode (*GetFilterPlugin)(FilterHandle filter, PluginRef* plugin);
    ErrorCode (*CountFilters)(int32_t* count);
    ErrorCode (*GetNthFilter)(int32_t index, FilterHandle* filter);
} FilterSuite;

/* ---- "AI Menu Suite" 7/8/9 -------------------------------------------- */

enum { kMenuItemWantsUpdate = 0x1 };

/* Menu groups that the host has before any module starts. Filters' items go
 * into the filter group and live effects' into the effect group (the host
 * makes those items); "Tool Palettes" sits in the window menu. */
#define kHostMenuGroupAbout "About"
#define kHostMenuGroupFilter "Filter"
#define kHostMenuGroupEffect "Effect"
#define kHostMenuGroupWindow "Window"
#define kHostMenuGroupToolPalettes "Tool Palettes"

typedef struct MenuSuite {
    ErrorCode (*AddMenuItem)(PluginRef plugin, const char* name, const char* groupName, const char* text,
                             int32_t options, MenuItemHandle* item);
    ErrorCode (*AddMenuGroup)(const char* name, int32_t options, const char* nearGroup, MenuGroupHandle* group);
    ErrorCode (*AddMenuGroupAsSubMenu)(const char* name, int32_t options, MenuItemHandle parent,
                                       MenuGroupHandle* group);
    ErrorCode (*CountMenuGroups)(int32_t* count);
    ErrorCode (*GetNthMenuGroup)(int32_t index, MenuGroupHandle* group);
    ErrorCode (*GetMenuGroupName)(MenuGroupHandle group, const char** name);
    ErrorCode (*GetMenuItemName)(MenuItemHandle item, const char** name);
    ErrorCode (*GetItemText)(MenuItemHandle item, char* text, int32_t size);
    ErrorCode (*SetItemText)(MenuItemHandle item, const char* text);
    ErrorCode (*EnableItem)(MenuItemHandle item);
    ErrorCode (*DisableItem)(MenuItemHandle item);
    ErrorCode (*CheckItem)(MenuItemHandle item, int32_t checked);
    ErrorCode (*IsItemEnabled)(MenuItemHandle item, int32_t* enabled);
    ErrorCode (*IsItemChecked)(MenuItemHandle item, int32_t* checked);
    /* The host keeps the item enabled or checked following these conditions.
     * The host reads the seven values by position: the action (1: enable
     * while the conditions hold), two menu-item conditions, the art types of
     * which some must be selected (1 group, 2 path, 4 compound path), a
     * document condition, the art types of which none may be selected, a
     * second document condition; 1, 0, 0, 2, 0, 0, 0 enables the item while
     * a path is selected. */
    ErrorCode (*UpdateMenuItemAutomatically)(MenuItemHandle item, int32_t action, int32_t ifMenuItem,
                                             int32_t ifObject, int32_t ifDocument, int32_t ifNotObject,
                                             int32_t ifNotDocument, int32_t ifNotMenuItem);
    ErrorCode (*GetMenuItemPlugin)(MenuItemHandle item, PluginRef* plugin);
} MenuSuite;

/* ---- "AI Notifier Suite" 2 -------------------------------------------- */

typedef struct NotifierSuite {
    ErrorCode (*AddNotifier)(PluginRef plugin, const char* name, const char* type, NotifierHandle* notifier);
    ErrorCode (*SetNotifierActive)(NotifierHandle notifier, int32_t active);
    ErrorCode (*IsNotifierActive)(NotifierHandle notifier, int32_t* active);
} NotifierSuite;

/* ---- "AI Live Effect Suite" 4 ------------------------------------------ */

enum { kEffectInputGroup = 0x1, kEffectInputPath = 0x2, kEffectInputCompound = 0x4 };
enum { kPreEffect = 0x1, kPostEffect = 0x2 };

typedef struct LiveEffectData {
    PluginRef plugin;
    const char* name;
    const char* title;
    int32_t majorVersion;
    int32_t minorVersion;
    int32_t prefersAsInput; /* kEffectInput... bits */
    int32_t styleFilterFlags; /* kPreEffect or kPostEffect */
} LiveEffectData;

/* Category and title of an effect's menu item, zero-terminated. */
typedef struct LiveEffectMenuData {
    const char* category;
    const char* title;
    int32_t options;
} LiveEffectMenuData;

typedef struct LiveEffectSuite {
    ErrorCode (*AddLiveEffect)(const LiveEffectData* data, LiveEffectHandle* effect);
    ErrorCode (*AddLiveEffectMenuItem)(LiveEffectHandle effect, const char* name, const LiveEffectMenuData* menuData,
                                       MenuItemHandle* menuItem, MenuGroupHandle* menuGroup);
    ErrorCode (*GetLiveEffectName)(LiveEffectHandle effect, const char** name);
    ErrorCode (*GetLiveEffectTitle)(LiveEffectHandle effect, const char** title);
    /* Tells the host that the parameters in the edit message's dictionary changed. */
    ErrorCode (*UpdateParameters)(void* context);
    ErrorCode (*CountLiveEffects)(int32_t* count);
    ErrorCode (*GetNthLiveEffect)(int32_t index, LiveEffectHandle* effect);
} LiveEffectSuite;

/* ---- "AI File Format Suite" 10 ----------------------------------------- */

typedef struct FileFormatData {
    int32_t type;                 /* a four-character file type, 0 for any */
    const unsigned char* title;   /* length-prefixed */
    int32_t titleOrder;
    const char* extension;        /* without the dot */
} FileFormatData;

typedef struct FileFormatSuite {
    ErrorCode (*AddFileFormat)(PluginRef plugin, const char* name, const FileFormatData* data, int32_t options,
                               FileFormatHandle* fileFormat);
    ErrorCode (*GetFileFormatName)(FileFormatHandle fileFormat, const char** name);
    ErrorCode (*GetFileFormatOptions)(FileFormatHandle fileFormat, int32_t* options);
    ErrorCode (*SetFileFormatOptions)(FileFormatHandle fileFormat, int32_t options);
} FileFormatSuite;

/* ---- "AI Tool Suite" 10 ------------------------------------------------ */

typedef struct ToolData {
    const char* title;
    const char* tooltip;
    int32_t iconResourceId;
    ToolHandle sameGroupAs;   /* null: a group of its own */
    ToolHandle sameToolsetAs;
} ToolData;

typedef struct ToolSuite {
    ErrorCode (*AddTool)(PluginRef plugin, const char* name, const ToolData* data, int32_t options, ToolHandle* tool);
    ErrorCode (*GetToolName)(ToolHandle tool, const char** name);
    ErrorCode (*GetToolOptions)(ToolHandle tool, int32_t* options);
    ErrorCode (*SetToolOptions)(ToolHandle tool, int32_t options);
    ErrorCode (*GetSelectedTool)(ToolHandle* tool);
    ErrorCode (*SetSelectedTool)(ToolHandle tool);
    /* Shows the cursor with this resource id of the plug-in's resources. */
    ErrorCode (*SetToolCursor)(PluginRef plugin, int32_t cursorResourceId);
    /* The tool registered under name (the first one); kNotFound when none. */
    ErrorCode (*GetToolHandleFromName)(const char* name, ToolHandle* tool);
} ToolSuite;

/* ---- "AI Plugin Suite" 3, "SP Plug-ins Suite" 4, "SP Access Suite" 3 --- */

typedef struct PluginSuite {
    ErrorCode (*GetPluginName)(PluginRef plugin, char* name, int32_t size);
    ErrorCode (*GetPluginOptions)(PluginRef plugin, int32_t* options);
    ErrorCode (*SetPluginOptions)(PluginRef plugin, int32_t options);
} PluginSuite;

typedef struct PluginsSuite {
    ErrorCode (*SetPluginName)(PluginRef plugin, const char* name);
    ErrorCode (*GetPluginName)(PluginRef plugin, const char** name);
    ErrorCode (*GetPluginFilePath)(PluginRef plugin, char* path, int32_t size);
} PluginsSuite;

typedef struct AccessOpaque* PluginAccessRef;

typedef struct AccessSuite {
    /* Keeps the module loaded until the reference is released. */
    ErrorCode (*AcquirePlugin)(PluginRef plugin, PluginAccessRef* access);
    ErrorCode (*ReleasePlugin)(PluginAccessRef access);
    ErrorCode (*GetAccessInfo)(PluginAccessRef access, PluginRef* plugin);
} AccessSuite;

#ifdef __cplusplus
}
#endif
#endif
