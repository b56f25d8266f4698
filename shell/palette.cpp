// The floating palette shell (see palette.hpp).
#include <shell/filters.hpp>
#include <shell/palette.hpp>
#include <shell/shell.hpp>

#include <sdk/kit/about_plugins_helper.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace shell {

namespace {

const PaletteDescription* ThisPalette() noexcept {
    return ThisModule().palette;
}

// A screen coordinate as a preference's whole number.
int32_t ToPreferenceInteger(double value) {
    if (!std::isfinite(value)) return 0;
    const double clamped = std::clamp(std::round(value), static_cast<double>(std::numeric_limits<int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(clamped);
}

// Pushes the host's application context for the plug-in and pops it again
// on every way out.
class AppContextScope {
public:
    explicit AppContextScope(PluginRef plugin) {
        if (sContext != nullptr) pushed_ = sContext->PushAppContext(plugin, &context_) == kNoErr;
    }
    ~AppContextScope() {
        if (pushed_ && sContext != nullptr) sContext->PopAppContext(context_);
    }
    AppContextScope(const AppContextScope&) = delete;
    AppContextScope& operator=(const AppContextScope&) = delete;

private:
    AppContext context_{};
    bool pushed_ = false;
};

// The stored position, or the defaults where nothing (or something of
// another kind) is stored.
struct PalettePosition {
    char dockGroup[kDockGroupBufferSize] = {};
    int32_t dockCode = kDefaultDockCode;
    IntPoint location{0, 0};
    IntPoint size{0, 0};
};

PalettePosition ReadPalettePosition(DialogRef dialog, const PaletteDescription& palette) {
    PalettePosition position;
    CopyCStringBounded(position.dockGroup, kPaletteWindowGroupText, sizeof position.dockGroup);
    FloatRect bounds{0, 0, 0, 0};
    sADMDialog->GetBoundsRect(dialog, &bounds);
    FloatRect layout{0, 0, 0, 0};
    if (sADMBasic != nullptr) sADMBasic->GetPaletteLayoutBounds(&layout);
    position.location = IntPoint{ToPreferenceInteger(static_cast<double>(layout.right) - (bounds.right - bounds.left)),
                                 ToPreferenceInteger(static_cast<double>(layout.bottom) - (bounds.bottom - bounds.top))};
    position.size = IntPoint{palette.defaultWidth, palette.defaultHeight};
    if (sPreference == nullptr) return position;

    const char* prefix = palette.dialogName;
    // An absent key leaves the default; a failed read may have written the
    // buffer, so the group name falls back as a whole.
    if (sPreference->GetStringPreference(prefix, kDockGroupKey, position.dockGroup,
                                         static_cast<int32_t>(sizeof position.dockGroup)) != kNoErr)
        CopyCStringBounded(position.dockGroup, kPaletteWindowGroupText, sizeof position.dockGroup);
    position.dockGroup[sizeof position.dockGroup - 1] = '\0';
    int32_t code = kDefaultDockCode;
    if (sPreference->GetIntegerPreference(prefix, kDockCodeKey, &code) == kNoErr) position.dockCode = code;
    IntPoint location = position.location;
    if (sPreference->GetPointPreference(prefix, kLocationKey, &location) == kNoErr) position.location = location;
    if (palette.readSizeKey) {
        IntPoint size = position.size;
        if (sPreference->GetPointPreference(prefix, kSizeKey, &size) == kNoErr) position.size = size;
    }
    return position;
}

}  // namespace

PaletteGlobals* PaletteGlobalsOf() noexcept {
    return static_cast<PaletteGlobals*>(Globals());
}

namespace palette {

ErrorCode RegisterAtStartup(HostMessage* message) {
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (globals == nullptr || message == nullptr) return kUnexpectedException;
    globals->basicServices = message->basic;
    const ErrorCode result = RegisterMenuItems(message);
    (void)RegisterNotifiers(message);
    return result;
}

ErrorCode RegisterMenuItems(HostMessage* message) {
    const PaletteDescription* palette = ThisPalette();
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (palette == nullptr || globals == nullptr) return kUnexpectedException;
    (void)RegisterAboutMenuItem(message);
    if (sMenu == nullptr) return kSuiteNotFound;

    int32_t groupCount = 0;
    if (ErrorCode error = sMenu->CountMenuGroups(&groupCount)) return error;
    bool sharedGroupPresent = false;
    bool ownGroupPresent = false;
    for (int32_t i = groupCount - 1; i >= 0; --i) {
        MenuGroupHandle group = nullptr;
        if (ErrorCode error = sMenu->GetNthMenuGroup(i, &group)) return error;
        const char* name = nullptr;
        if (ErrorCode error = sMenu->GetMenuGroupName(group, &name)) return error;
        if (IsEqual(name, kPaletteWindowGroup)) {
            sharedGroupPresent = true;
            break;
        }
        if (IsEqual(name, palette->itemName)) ownGroupPresent = true;
    }

    if (!sharedGroupPresent) {
        MenuItemHandle opener = nullptr;
        if (ErrorCode error = sMenu->AddMenuItem(message->plugin, kPaletteWindowGroup, kHostMenuGroupToolPalettes,
                                                 kPaletteWindowGroupText, 0, &opener))
            return error;
        MenuGroupHandle group = nullptr;
        if (ErrorCode error = sMenu->AddMenuGroupAsSubMenu(kPaletteWindowGroup, 1, opener, &group)) return error;
    }
    if (!ownGroupPresent) {
        MenuItemHandle opener = nullptr;
        if (ErrorCode error = sMenu->AddMenuItem(message->plugin, palette->itemName, kPaletteWindowGroup,
                                                 palette->itemName, 0, &opener))
            return error;
        MenuGroupHandle group = nullptr;
        if (ErrorCode error = sMenu->AddMenuGroupAsSubMenu(palette->itemName, 0, opener, &group)) return error;
    }
    return sMenu->AddMenuItem(message->plugin, palette->itemName, palette->itemName, palette->itemName,
                              kMenuItemWantsUpdate, &globals->windowMenuItem);
}

ErrorCode RegisterNotifiers(HostMessage* message) {
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (globals == nullptr) return kUnexpectedException;
    if (sNotifier == nullptr) return kSuiteNotFound;
    return sNotifier->AddNotifier(message->plugin, kPaletteStartedNotifierName, kNotifierApplicationStarted,
                                  &globals->startedNotifier);
}

ErrorCode DispatchPluginMessage(const char* caller, const char* selector, void* message) {
    if (IsEqual(caller, kCallerMenu)) {
        if (IsEqual(selector, kSelectorGo)) return HandleMenuGo(static_cast<MenuMessage*>(message));
        if (IsEqual(selector, kSelectorUpdate)) return HandleMenuUpdate(static_cast<MenuMessage*>(message));
        return kNoErr;
    }
    if (IsEqual(caller, kCallerNotifier) && IsEqual(selector, kSelectorNotify))
        return HandleNotify(static_cast<NotifierMessage*>(message));
    return kNoErr;
}

ErrorCode HandleNotify(NotifierMessage* message) {
    const PaletteGlobals* globals = PaletteGlobalsOf();
    if (globals != nullptr && message != nullptr && globals->startedNotifier != nullptr &&
        message->notifier == globals->startedNotifier)
        (void)CreatePalette(message);
    return kNoErr;
}

ErrorCode CreatePalette(NotifierMessage* message) {
    const PaletteDescription* palette = ThisPalette();
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (palette == nullptr || globals == nullptr || sADMDialog == nullptr) return kNoErr;
    // One palette per module: a second notification finds it made.
    if (globals->paletteDialog != nullptr) return kNoErr;
    globals->paletteDialog = sADMDialog->Create(message->d.plugin, palette->dialogName, palette->dialogResource,
                                                kDialogTabbedFloating, InitPalette, nullptr, 0);
    return kNoErr;
}

ErrorCode HandleMenuGo(MenuMessage* message) {
    const PaletteDescription* palette = ThisPalette();
    const PaletteGlobals* globals = PaletteGlobalsOf();
    if (palette == nullptr || globals == nullptr || message == nullptr || message->menuItem == nullptr) return kNoErr;
    if (message->menuItem == globals->windowMenuItem) {
        if (globals->paletteDialog != nullptr && sADMDialog != nullptr)
            sADMDialog->Show(globals->paletteDialog, sADMDialog->IsVisible(globals->paletteDialog) == 0 ? 1 : 0);
    } else if (message->menuItem == globals->aboutMenuItem) {
        SDKAboutPluginsHelper().PopAboutBox(&message->d, palette->aboutTitle, palette->aboutText);
    }
    return kNoErr;
}

ErrorCode HandleMenuUpdate(MenuMessage* message) {
    const PaletteDescription* palette = ThisPalette();
    const PaletteGlobals* globals = PaletteGlobalsOf();
    if (palette == nullptr || globals == nullptr || message == nullptr || globals->paletteDialog == nullptr ||
        sADMDialog == nullptr || sMenu == nullptr)
        return kNoErr;
    const bool visible = sADMDialog->IsVisible(globals->paletteDialog) != 0;
    sMenu->SetItemText(message->menuItem, visible ? palette->hideText : palette->showText);
    return kNoErr;
}

void PrepareForShutdown(HostMessage*) {
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (globals == nullptr || globals->paletteDialog == nullptr) return;
    if (sADMDialog != nullptr) sADMDialog->Destroy(globals->paletteDialog);  // runs DestroyPalette
    globals->paletteDialog = nullptr;
}

ErrorCode InitPalette(DialogRef dialog) {
    const PaletteDescription* palette = ThisPalette();
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (palette == nullptr || globals == nullptr || sADMDialog == nullptr) return kBadParameter;

    const PluginRef plugin = sADMDialog->GetPluginRef(dialog);
    AppContextScope context(plugin);
    if (sAccess != nullptr) sAccess->AcquirePlugin(plugin, &globals->pluginAccess);
    // Inside the host call that creates the dialog: only counts, and keeps the
    // suites held after that call until DestroyPalette.
    AcquireSuiteTable(globals->basicServices);
    sADMDialog->SetDestroyProc(dialog, DestroyPalette);

    if (ItemRef flyout = sADMDialog->GetItem(dialog, kDialogMenuButton); flyout != nullptr && sADMItem != nullptr) {
        if (palette->flyoutNotify != nullptr) sADMItem->SetNotifyProc(flyout, palette->flyoutNotify);
        if (ListRef list = sADMItem->GetList(flyout); list != nullptr && sADMList != nullptr)
            sADMList->SetMenuID(list, kPaletteFlyoutMenuId);
        sADMItem->SetTrackProc(flyout, TrackPaletteMenu);
    }
    if (palette->setUpItems != nullptr) palette->setUpItems(dialog);

    const PalettePosition position = ReadPalettePosition(dialog, *palette);
    const double left = position.location.h;
    const double top = static_cast<double>(position.location.v) - kTitleBarCompensation;
    const FloatRect bounds{static_cast<float>(left), static_cast<float>(top),
                           static_cast<float>(left + position.size.h), static_cast<float>(top + position.size.v)};
    sADMDialog->SetBoundsRect(dialog, &bounds);
    if (sADMDialogGroup != nullptr) sADMDialogGroup->SetDialogGroupInfo(dialog, position.dockGroup, position.dockCode);
    return kNoErr;
}

void DestroyPalette(DialogRef dialog) {
    const PaletteDescription* palette = ThisPalette();
    PaletteGlobals* globals = PaletteGlobalsOf();
    if (palette == nullptr || globals == nullptr) return;

    if (sADMDialog != nullptr && sPreference != nullptr) {
        const char* group = nullptr;
        int32_t code = 0;
        if (sADMDialogGroup != nullptr) sADMDialogGroup->GetDialogGroupInfo(dialog, &group, &code);
        FloatRect bounds{0, 0, 0, 0};
        sADMDialog->GetBoundsRect(dialog, &bounds);
        const int32_t visible = sADMDialog->IsVisible(dialog);
        const IntPoint location{ToPreferenceInteger(bounds.left), ToPreferenceInteger(bounds.top)};
        const IntPoint size{ToPreferenceInteger(static_cast<double>(bounds.right) - bounds.left),
                            ToPreferenceInteger(static_cast<double>(bounds.bottom) - bounds.top)};
        const char* prefix = palette->dialogName;
        // Write errors are ignored: the next run falls back to what it finds.
        sPreference->PutIntegerPreference(prefix, kDockCodeKey, code);
        sPreference->PutStringPreference(prefix, kDockGroupKey, group != nullptr ? group : "");
        sPreference->PutPointPreference(prefix, kLocationKey, &location);
        sPreference->PutPointPreference(prefix, kSizeKey, &size);
        sPreference->PutBooleanPreference(prefix, kVisibleKey, visible != 0 ? 1 : 0);
    }
    globals->paletteDialog = nullptr;
    if (globals->pluginAccess != nullptr && sAccess != nullptr) sAccess->ReleasePlugin(globals->pluginAccess);
    globals->pluginAccess = nullptr;
    ReleaseSuiteTable(globals->basicServices);
}

int32_t TrackPaletteMenu(ItemRef item, TrackerRef tracker) {
    if (sADMItem == nullptr) return 0;
    // Action 2 of the tracker (kTrackMouseDrag).
    if (sADMTracker != nullptr && sADMTracker->GetAction(tracker) == kTrackMouseDrag && sADMList != nullptr &&
        sADMEntry != nullptr) {
        const int32_t modifiers = sADMTracker->GetModifiers(tracker);
        if (ListRef list = sADMItem->GetList(item); list != nullptr) {
            if (EntryRef alt = sADMList->IndexEntry(list, 0); alt != nullptr)
                sADMEntry->Check(alt, (modifiers & 128) != 0 ? 1 : 0);
            if (EntryRef ctrl = sADMList->IndexEntry(list, 1); ctrl != nullptr)
                sADMEntry->Check(ctrl, (modifiers & 64) != 0 ? 1 : 0);
        }
    }
    return sADMItem->DefaultTrack(item, tracker);
}

void CheckBoxNotify(ItemRef, NotifierRef notifier) {
    (void)IsUserChanged(notifier);
}

}  // namespace palette

}  // namespace shell
