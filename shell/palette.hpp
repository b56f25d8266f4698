// The floating palette shell: a module whose whole user interface is one
// floating dialog, shown and hidden through an item of the window menu
// ("Tool Palettes" > "QOR Dialogs" > <item name> > the item), created when
// the host reports that the application has started, and kept where the
// user left it from one host run to the next (PalettePositionPrefs).
//
// A palette module is a template module (SHELL_MODULE) that names its
// PaletteDescription and takes the palette hooks:
//
//     void SetUpItems(DialogRef dialog);  // the palette's own items
//
//     constexpr shell::PaletteDescription kPalette{
//         .dialogName = "Darkune", .dialogResource = 16000, .itemName = "...",
//         .hideText = "Hide ...", .showText = "Show ...", .aboutTitle = "About Darkune",
//         .aboutText = "...", .defaultWidth = 212, .defaultHeight = 264, .setUpItems = SetUpItems};
//     constexpr shell::ModuleDescription kModule{
//         .pluginName = "Darkune", .suiteTable = shell::kDarkuneSuiteTable,
//         .globals = shell::PaletteGlobalsLayout(), .hooks = shell::kPaletteHooks, .palette = &kPalette};
//
// What the module holds while its palette exists: the dialog, one plug-in
// access reference on itself (the host keeps it loaded) and one acquisition
// of its suite table (the palette's procedures, which the dialog manager
// calls between host calls, find the suites held). The destroy procedure
// gives both back and stores the position.
//
// The palette modules' menu 700 (the fly-out menu) is in
// shell/resources/palette.rc (${CARTO_PALETTE_RESOURCES}).
#ifndef CARTO_SHELL_PALETTE_HPP
#define CARTO_SHELL_PALETTE_HPP

#include <shell/module.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace shell {

// The shared window sub-menu: the item that opens it and its group.
inline constexpr const char* kPaletteWindowGroup = "SDKWindowGroup";
inline constexpr const char* kPaletteWindowGroupText = "QOR Dialogs";
inline constexpr int32_t kPaletteFlyoutMenuId = 700;
// The name of the notifier of "AI Application Started Notifier".
inline constexpr const char* kPaletteStartedNotifierName = "notifierName";

// PalettePositionPrefs: five preferences under the dialog name as prefix.
inline constexpr const char* kDockGroupKey = "kADM_DPDockGroupStr";  // text, at most 63 characters read
inline constexpr const char* kDockCodeKey = "kADM_DPDockCodeStr";    // integer
inline constexpr const char* kLocationKey = "kADM_DPLocationStr";    // point: left, top
inline constexpr const char* kSizeKey = "kADM_DPSizeStr";            // point: width, height
inline constexpr const char* kVisibleKey = "kADM_DPVisibleStr";      // boolean, written and never read
inline constexpr int32_t kDefaultDockCode = 7168;
inline constexpr std::size_t kDockGroupBufferSize = 64;
// The stored top is moved up by this much before it is set: the dialog
// manager reports a floating dialog's frame below its title bar.
inline constexpr int32_t kTitleBarCompensation = 6;

// The palette's part of the globals block. The About item's handle is
// PluginGlobals::aboutMenuItem (where RegisterAboutMenuItem keeps it), so
// the palette's six fields are that one and these five.
struct PaletteGlobals : PluginGlobals {
    MenuItemHandle windowMenuItem;      // the show/hide item
    DialogRef paletteDialog;            // null until created and again after destruction
    PluginAccessRef pluginAccess;       // held on the module itself while the dialog exists
    const BasicServices* basicServices; // from the start-up message
    NotifierHandle startedNotifier;     // "AI Application Started Notifier"
};

// The globals layout of a palette module; Globals derives from PaletteGlobals.
template <class Globals = PaletteGlobals>
constexpr GlobalsLayout PaletteGlobalsLayout() {
    static_assert(std::is_base_of_v<PaletteGlobals, Globals>, "a palette module's globals derive from PaletteGlobals");
    return GlobalsLayoutOf<Globals>();
}

// What differs from palette to palette. Texts are the module's 8-bit texts.
struct PaletteDescription {
    const char* dialogName = nullptr;  // also the prefix of the position preferences
    int32_t dialogResource = 0;
    const char* itemName = nullptr;    // the window-menu item and its sub-menu group
    const char* hideText = nullptr;
    const char* showText = nullptr;
    const char* aboutTitle = nullptr;  // "About <module>"
    const char* aboutText = nullptr;   // the About box's notice
    int32_t defaultWidth = 0;          // the size used when none is stored (or never read)
    int32_t defaultHeight = 0;
    bool readSizeKey = true;           // false: the palette always opens with its default size
    // The fly-out button's notify procedure; null keeps the button's default handling.
    ItemNotifyProc flyoutNotify = nullptr;
    // The palette's own items, set up after the fly-out button and before the
    // position is read. May be null.
    void (*setUpItems)(DialogRef dialog) = nullptr;
};

// The palette's globals; null before start-up and after shutdown.
PaletteGlobals* PaletteGlobalsOf() noexcept;

namespace palette {

// ---- registration (start-up) -------------------------------------------------

// Keeps the basic services, registers the menu items (its result is the
// answer) and the started notifier (its result is ignored).
ErrorCode RegisterAtStartup(HostMessage* message);
// The About item (its result ignored), then the shared window sub-menu and
// the palette's own sub-menu when the host has none yet, then the palette's
// item (with update calls). 0 or the first failing menu call's error.
ErrorCode RegisterMenuItems(HostMessage* message);
ErrorCode RegisterNotifiers(HostMessage* message);

// ---- host calls ------------------------------------------------------------------

// "AI Menu" ("AI Go", "AI Update") and "AI Notifier" ("AI Notify"); 0 for anything else.
ErrorCode DispatchPluginMessage(const char* caller, const char* selector, void* message);
// The started notifier creates the palette. 0 always.
ErrorCode HandleNotify(NotifierMessage* message);
// Creates the floating dialog unless it exists already. 0 always.
ErrorCode CreatePalette(NotifierMessage* message);
// The window item shows a hidden palette and hides a visible one; the About
// item shows the About box. Without a palette the window item does nothing. 0 always.
ErrorCode HandleMenuGo(MenuMessage* message);
// The item reads the hide text while the palette is visible, the show text
// while hidden; without a palette it stays as it is. 0 always.
ErrorCode HandleMenuUpdate(MenuMessage* message);
// Destroys the palette (its destroy procedure stores the position).
void PrepareForShutdown(HostMessage* message);

// ---- dialog procedures -----------------------------------------------------------

// The common frame: application context, access reference, one more suite
// acquisition, destroy procedure, fly-out button, the palette's items, then
// dock group, dock code, location and size from the preferences (defaults
// when absent; the stored top moved up by 6) set as the dialog's bounds.
ErrorCode InitPalette(DialogRef dialog);
// Stores the five position preferences, forgets the dialog, gives back the
// access reference and the suite acquisition.
void DestroyPalette(DialogRef dialog);
// The fly-out button: on the tracker's action 2 the check marks of entries 1
// and 2 follow modifier bits 128 and 64; then the default tracking.
int32_t TrackPaletteMenu(ItemRef item, TrackerRef tracker);
// A check box that needs no handling: reads the notification's type only.
void CheckBoxNotify(ItemRef item, NotifierRef notifier);

}  // namespace palette

// The hooks of every palette module.
inline constexpr ModuleHooks kPaletteHooks{
    .registerAtStartup = palette::RegisterAtStartup,
    .dispatchPluginMessage = palette::DispatchPluginMessage,
    .prepareForShutdown = palette::PrepareForShutdown,
};

}  // namespace shell

#endif
