/*
 * The entry contract: the basic-services table, the message records that
 * the host passes to PluginMain, and the caller and selector strings.
 */
#ifndef SDK_MESSAGES_H
#define SDK_MESSAGES_H

#include <sdk/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The table every message carries. Strings are compared by the host. */
typedef struct BasicServices {
    ErrorCode (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    ErrorCode (*ReleaseSuite)(const char* name, int32_t version);
    int32_t (*IsEqual)(const char* a, const char* b); /* non-zero when equal */
    ErrorCode (*AllocateBlock)(int32_t size, void** block);
    ErrorCode (*FreeBlock)(void* block);
    ErrorCode (*ReallocateBlock)(void* block, int32_t newSize, void** newBlock);
} BasicServices;

/* The head of every message. */
typedef struct HostMessage {
    uint32_t checkWord;        /* kHostMessageCheck */
    PluginRef plugin;          /* the module's own reference */
    void* globals;             /* kept by the host for the module between calls */
    const BasicServices* basic;
} HostMessage;

#define kHostMessageCheck 0x504D5347u /* 'PMSG' */

typedef struct FilterMessage {
    HostMessage d;
    FilterHandle filter;
    MemHandle parameters; /* kept by the host with the filter; the module may create it */
} FilterMessage;

typedef struct MenuMessage {
    HostMessage d;
    MenuItemHandle menuItem;
} MenuMessage;

typedef struct NotifierMessage {
    HostMessage d;
    NotifierHandle notifier;
    const char* type;
    void* notifyData;
} NotifierMessage;

/* File-format options. */
enum {
    kFileFormatOpen = 0x1,
    kFileFormatExport = 0x2,
    kFileFormatPlace = 0x4
};

typedef struct FileFormatMessage {
    HostMessage d;
    FileFormatHandle fileFormat;
    int32_t option;        /* kFileFormatOpen, kFileFormatExport or kFileFormatPlace */
    const char* filePath;  /* the file, as a path of this system (UTF-8) */
    FilePathHandle file;   /* the same file for the file-path service */
    MemHandle parameters;  /* kept by the host with the file format */
} FileFormatMessage;

typedef struct LiveEffectEditMessage {
    HostMessage d;
    LiveEffectHandle effect;
    DictionaryRef parameters; /* the effect instance's parameter dictionary */
    void* context;            /* hand back to UpdateParameters */
    int32_t isNew;            /* non-zero the first time the instance is edited */
} LiveEffectEditMessage;

typedef struct LiveEffectGoMessage {
    HostMessage d;
    LiveEffectHandle effect;
    DictionaryRef parameters;
    ArtHandle art; /* the input art; the effect changes it in place */
} LiveEffectGoMessage;

/* Both live-effect calls use the same leading fields. */
typedef LiveEffectEditMessage LiveEffectMessage;

typedef struct ToolMessage {
    HostMessage d;
    ToolHandle tool;
    FloatPoint cursor; /* document coordinates */
    float pressure;
    int32_t modifiers;
} ToolMessage;

/* Callers and selectors. */
#define kCallerInterface "SP Interface"
#define kSelectorStartup "Startup"
#define kSelectorShutdown "Shutdown"
#define kSelectorAbout "About"
#define kCallerAccess "SP Access"
#define kSelectorUnload "Unload"
#define kSelectorReload "Reload"
#define kCallerFilter "AI Filter"
#define kCallerMenu "AI Menu"
#define kCallerNotifier "AI Notifier"
#define kCallerFileFormat "AI File Format"
#define kCallerLiveEffect "AI Live Effect"
#define kCallerTool "AI Tool"
#define kSelectorGetParameters "AI Get Parameters"
#define kSelectorGo "AI Go"
#define kSelectorUpdate "AI Update"
#define kSelectorNotify "AI Notify"
#define kSelectorCheck "AI Check"
#define kSelectorEditEffectParameters "AI Live Effect Edit Parameters"
#define kSelectorGoLiveEffect "AI Live Effect Go Live"
#define kSelectorTrackCursor "AI Track Cursor"
#define kSelectorMouseDown "AI Mouse Down"
#define kSelectorMouseDrag "AI Mouse Drag"
#define kSelectorMouseUp "AI Mouse Up"
#define kSelectorSelectTool "AI Select"
#define kSelectorDeselectTool "AI Deselect"
#define kSelectorEditToolOptions "AI Edit Options"

/* Notifier types. */
#define kNotifierApplicationStarted "AI Application Started Notifier"
#define kNotifierApplicationShutdown "AI Application Shutdown Notifier"

/* The module's single export. */
typedef ErrorCode (*PluginMainProc)(const char* caller, const char* selector, void* message);

#ifdef __cplusplus
}
#endif
#endif
