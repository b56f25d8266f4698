// Floating dialogs: created from resources, driven between host calls,
// destroyed with their destroy procedure; the fly-out menu with its track
// procedure; dock group and bounds.
#include "fixture.hpp"

#include <cstdio>
#include <cstring>

using namespace dialog_test;
using host::TranscriptEvent;

namespace {

struct PaletteLog {
    int inits = 0;
    int destroys = 0;
    int creates = 0;                 // presses of button 3
    std::vector<int32_t> trackActions;
    int32_t chosenEntry = 0;         // the fly-out entry last chosen
    DialogRef destroyedDialog = nullptr;
    FloatRect boundsAtDestroy{0, 0, 0, 0};
    std::string groupAtDestroy;
    int32_t codeAtDestroy = 0;
};
PaletteLog gLog;

void DestroyPalette(DialogRef d) {
    ++gLog.destroys;
    gLog.destroyedDialog = d;
    const char* group = nullptr;
    sGroup->GetDialogGroupInfo(d, &group, &gLog.codeAtDestroy);
    gLog.groupAtDestroy = group ? group : "(null)";
    sDialog->GetBoundsRect(d, &gLog.boundsAtDestroy);
}

int32_t TrackPaletteMenu(ItemRef item, TrackerRef tracker) {
    int32_t action = sTracker->GetAction(tracker);
    gLog.trackActions.push_back(action);
    if (action == kTrackMouseDrag) {
        ListRef list = sItem->GetList(item);
        sEntry->Check(sList->IndexEntry(list, 0), (sTracker->GetModifiers(tracker) & 128) != 0);
        sEntry->Check(sList->IndexEntry(list, 1), (sTracker->GetModifiers(tracker) & 64) != 0);
    }
    return sItem->DefaultTrack(item, tracker);
}

void OnFlyout(ItemRef item, NotifierRef notifier) {
    if (sNotifier->IsNotifierType(notifier, kNotifierUserChanged))
        gLog.chosenEntry = sEntry->GetID(sList->GetActiveEntry(sItem->GetList(item)));
}

void CreateRockBands(ItemRef item, NotifierRef notifier) {
    if (!sNotifier->IsNotifierType(notifier, kNotifierUserChanged)) return;
    ++gLog.creates;
    DialogRef d = sItem->GetDialog(item);
    char text[101];
    std::snprintf(text, sizeof text, "%d Felsb\xE4nder konnten nicht erzeugt werden",
                  sItem->GetBooleanValue(sDialog->GetItem(d, 40)) ? 2 : 1);
    sItem->SetText(sDialog->GetItem(d, 32), text);
}

void CloseSelf(ItemRef item, NotifierRef) { sDialog->Destroy(sItem->GetDialog(item)); }

ErrorCode InitPalette(DialogRef d) {
    ++gLog.inits;
    sDialog->SetDestroyProc(d, DestroyPalette);
    ItemRef flyout = sDialog->GetItem(d, kDialogMenuButton);
    if (ListRef list = sItem->GetList(flyout)) sList->SetMenuID(list, 700);
    sItem->SetTrackProc(flyout, TrackPaletteMenu);
    sItem->SetNotifyProc(flyout, OnFlyout);

    FloatRect layout;
    EXPECT_EQ(sBasic->GetPaletteLayoutBounds(&layout), kNoErr);
    FloatRect b;
    sDialog->GetBoundsRect(d, &b);
    float left = layout.right - (b.right - b.left);
    float top = layout.bottom - (b.bottom - b.top) - 6;
    FloatRect placed{left, top, left + 212, top + 264};
    sDialog->SetBoundsRect(d, &placed);
    sGroup->SetDialogGroupInfo(d, "QOR Dialogs", 7168);

    sItem->SetNotifyProc(sDialog->GetItem(d, 3), CreateRockBands);
    sItem->SetNotifyProc(sDialog->GetItem(d, 4), CloseSelf);
    sItem->SetText(sDialog->GetItem(d, 32), "");
    return kNoErr;
}

class PaletteTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        gLog = PaletteLog{};
    }
    DialogRef create() { return sDialog->Create(plugin, "Darkune", 16000, kDialogTabbedFloating, InitPalette, nullptr, 0); }
};

TEST_F(PaletteTest, CreatedDrivenAndDestroyed) {
    DialogRef d = create();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gLog.inits, 1);
    EXPECT_EQ(sDialog->IsVisible(d), 1);
    EXPECT_EQ(host.dialogs().findFloating("Darkune"), d);
    auto list = host.dialogs().floatingDialogs();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].resourceId, 16000);
    // Set at the bottom right of the layout area, 6 units up; reported below
    // its title bar, 6 units down, with the size it was set to.
    EXPECT_EQ(list[0].bounds.left, 1920.0f - 212);
    EXPECT_EQ(list[0].bounds.top, 1080.0f - 264);
    EXPECT_EQ(list[0].bounds.bottom, 1080.0f - 264 + 264);

    script(R"({"dialogs": [{"dialog": "Darkune", "actions": [{"check": 40, "on": true}, {"press": 3},
                                                           {"check": 6, "on": true}]}]})");
    std::string error;
    ASSERT_TRUE(host.dialogs().driveFloating("Darkune", error)) << error;
    EXPECT_EQ(gLog.creates, 1);
    auto shown = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Darkune");
    EXPECT_EQ(*shown[0].field("32"), "2 Felsbänder konnten nicht erzeugt werden");
    EXPECT_EQ(*shown[0].field("6"), "[x] rechts");
    EXPECT_EQ(*shown[0].field("5"), "[ ] links");
    EXPECT_EQ(*shown[0].field("10"), "komplett");  // the popup's resource menu, first entry shown
    // No entry left for a second drive.
    EXPECT_FALSE(host.dialogs().driveFloating("Darkune", error));
    EXPECT_FALSE(host.dialogs().driveFloating("Nirgends", error));

    // Palettes stay between host calls; a modal dialog does not end them.
    EXPECT_EQ(sDialog->Modal(plugin, "Error Dialog", 16051, kDialogModal, nullptr, nullptr, 0), kDialogOK);
    EXPECT_EQ(host.dialogs().findFloating("Darkune"), d);

    ItemRef field = sDialog->GetItem(d, 32);
    sDialog->Destroy(d);
    EXPECT_EQ(gLog.destroys, 1);
    EXPECT_EQ(gLog.destroyedDialog, d);
    EXPECT_EQ(gLog.groupAtDestroy, "QOR Dialogs");
    EXPECT_EQ(gLog.codeAtDestroy, 7168);
    EXPECT_EQ(gLog.boundsAtDestroy.right - gLog.boundsAtDestroy.left, 212.0f);
    EXPECT_EQ(host.dialogs().findFloating("Darkune"), nullptr);
    // The old references are harmless now.
    sDialog->Destroy(d);
    EXPECT_EQ(gLog.destroys, 1);
    EXPECT_EQ(sDialog->GetItem(d, 32), nullptr);
    sItem->SetText(field, "x");
    EXPECT_EQ(sItem->GetTextLength(field), 0);
    const char* group = "unchanged";
    EXPECT_EQ(sGroup->GetDialogGroupInfo(d, &group, nullptr), kBadParameter);
    EXPECT_STREQ(group, "");
    EXPECT_EQ(host.dialogs().liveDialogs(), 0);
}

// The fly-out menu: the track procedure sees down, drag and up with the
// script's modifiers; the chosen entry reaches the notify procedure.
TEST_F(PaletteTest, FlyoutMenuIsTrackedThenNotified) {
    DialogRef d = create();
    ASSERT_NE(d, nullptr);
    script(R"({"dialogs": [{"dialog": "Darkune", "actions": [
        {"pick": -5, "text": "Hide something", "modifiers": 128}, {"pick": -5, "position": 2}]}]})");
    std::string error;
    ASSERT_TRUE(host.dialogs().driveFloating("Darkune", error)) << error;
    EXPECT_EQ(gLog.trackActions, (std::vector<int32_t>{kTrackMouseDown, kTrackMouseDrag, kTrackMouseUp}));
    EXPECT_EQ(gLog.chosenEntry, 6);
    ListRef list = sItem->GetList(sDialog->GetItem(d, kDialogMenuButton));
    EXPECT_EQ(sEntry->IsChecked(sList->IndexEntry(list, 0)), 1);  // ALT
    EXPECT_EQ(sEntry->IsChecked(sList->IndexEntry(list, 1)), 0);  // CTRL
    // A separator cannot be chosen.
    auto problems = events(TranscriptEvent::Kind::ScriptProblem);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].title.find("separator"), std::string::npos);
    host.dialogs().destroyAllFloatingDialogs();
    EXPECT_EQ(gLog.destroys, 1);
}

TEST_F(PaletteTest, PaletteDestroyedByItsOwnButtonStopsTheScript) {
    ASSERT_NE(create(), nullptr);
    script(R"({"dialogs": [{"dialog": "Darkune", "actions": [{"press": 4}, {"press": 3}]}]})");
    std::string error;
    ASSERT_TRUE(host.dialogs().driveFloating("Darkune", error)) << error;
    EXPECT_EQ(gLog.destroys, 1);
    EXPECT_EQ(gLog.creates, 0);
    auto problems = events(TranscriptEvent::Kind::ScriptProblem);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].title.find("destroyed"), std::string::npos);
    EXPECT_TRUE(host.dialogs().floatingDialogs().empty());
}

TEST_F(PaletteTest, HiddenPaletteCannotBeUsedAndModuleShutdownDestroysIt) {
    DialogRef d = create();
    DialogRef other = sDialog->Create(reinterpret_cast<PluginRef>(uintptr_t{0x99}), "Fremd", 16000, kDialogFloating,
                                      nullptr, nullptr, 0);
    EXPECT_EQ(other, nullptr);  // that module has no resources here
    sDialog->Show(d, 0);
    script(R"({"dialogs": [{"dialog": "Darkune", "actions": [{"press": 3}]}]})");
    std::string error;
    EXPECT_FALSE(host.dialogs().driveFloating("Darkune", error));
    EXPECT_EQ(gLog.creates, 0);
    EXPECT_EQ(events(TranscriptEvent::Kind::ScriptProblem).size(), 1u);

    host.dialogs().destroyFloatingDialogs(reinterpret_cast<PluginRef>(uintptr_t{0x99}));
    EXPECT_EQ(gLog.destroys, 0);
    host.dialogs().destroyFloatingDialogs(plugin);
    EXPECT_EQ(gLog.destroys, 1);
}

// A floating dialog reports the rectangle it was set to moved down by its
// title bar, size kept; a palette that sets what it read back less 6 stays
// where it is. A modal dialog reports what it was set to.
TEST_F(PaletteTest, FloatingDialogReportsItsFrameBelowItsTitleBar) {
    DialogRef d = create();
    ASSERT_NE(d, nullptr);
    FloatRect set{100, 200, 312, 464};
    for (int run = 0; run < 3; ++run) {
        FloatRect b;
        sDialog->SetBoundsRect(d, &set);
        sDialog->GetBoundsRect(d, &b);
        EXPECT_EQ(b.left, 100.0f);
        EXPECT_EQ(b.top, 206.0f);
        EXPECT_EQ(b.right, 312.0f);
        EXPECT_EQ(b.bottom, 470.0f);
        set = FloatRect{b.left, b.top - 6, b.right, b.bottom - 6};
    }
    static FloatRect modalBounds;
    sDialog->Modal(plugin, "Error Dialog", 16051, kDialogModal,
                   [](DialogRef m) -> ErrorCode {
                       const FloatRect set{10, 20, 30, 40};
                       sDialog->SetBoundsRect(m, &set);
                       sDialog->GetBoundsRect(m, &modalBounds);
                       return kNoErr;
                   },
                   nullptr, 0);
    EXPECT_EQ(modalBounds.top, 20.0f);
    EXPECT_EQ(modalBounds.bottom, 40.0f);
}

ErrorCode InitPaletteFails(DialogRef d) {
    sDialog->SetDestroyProc(d, DestroyPalette);
    return kBadParameter;
}

TEST_F(PaletteTest, FailingInitCreatesNothing) {
    EXPECT_EQ(sDialog->Create(plugin, "Darkune", 16000, kDialogTabbedFloating, InitPaletteFails, nullptr, 0), nullptr);
    EXPECT_EQ(gLog.destroys, 1);  // what the init procedure set up is undone
    EXPECT_TRUE(host.dialogs().floatingDialogs().empty());
}

}  // namespace
