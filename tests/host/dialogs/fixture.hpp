// A host with the resources of a made-up module, and the dialog suites
// held in module-level pointers, the way a module holds them, so that the
// tests' procedures can be plain C functions.
#pragma once

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>
#include <host/loading/resources.hpp>
#include <host/runtime/suite_server.hpp>
#include <host/dialogs/transcript.hpp>

#include <sdk/sdk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialog_test {

inline const ADMBasicSuite* sBasic = nullptr;
inline const ADMDialogSuite* sDialog = nullptr;
inline const ADMItemSuite* sItem = nullptr;
inline const ADMListSuite* sList = nullptr;
inline const ADMEntrySuite* sEntry = nullptr;
inline const ADMNotifierSuite* sNotifier = nullptr;
inline const ADMIconSuite* sIcon = nullptr;
inline const ADMTrackerSuite* sTracker = nullptr;
inline const ADMDialogGroupSuite* sGroup = nullptr;

inline host::DialogItemResource item(int32_t id, int32_t kind, std::string text = {}) {
    host::DialogItemResource r;
    r.id = id;
    r.kind = kind;
    r.text = std::move(text);
    return r;
}

inline host::MenuResource menu(int32_t id, std::vector<std::string> texts) {
    host::MenuResource m;
    m.id = id;
    int32_t n = 1;
    for (auto& t : texts) {
        host::MenuEntryResource e;
        e.id = n++;
        e.separator = t == "-";
        e.text = e.separator ? "" : t;
        m.entries.push_back(e);
    }
    return m;
}

// The made-up module's resources: a parameter dialog, the error box, a
// palette, menus and string lists, with texts as a German map maker writes them.
inline host::ResourceImage testImage() {
    host::ResourceImage img;

    host::DialogResource params;
    params.id = 16100;
    params.caption = "Select by same Geometry";
    params.width = 200;
    params.height = 115;
    params.items = {item(1, kItemButton, "OK"), item(2, kItemButton, "Cancel"),
                    item(2004, kItemStaticText, "Pruefgenauigkeit in mm:"), item(8, kItemEditText),
                    item(9, kItemPopupList), item(7, kItemCheckBox, " Maske?"), item(10, kItemEditText, "fest"),
                    item(12, kItemEditText, "Object Name")};
    params.items[7].maxLength = 20;
    params.items[6].enabled = false;  // item 10
    img.dialogs[params.id] = params;

    host::DialogResource error;
    error.id = 16051;
    error.caption = "Plug-in Error";
    error.width = 185;
    error.height = 92;
    error.items = {item(1, kItemButton, "OK"), item(2, kItemStaticText, "Message"), item(3, kItemStaticText, "Code"),
                   item(4, kItemIconFrame)};
    error.items[3].iconId = 16051;
    img.dialogs[error.id] = error;

    host::DialogResource palette;
    palette.id = 16000;
    palette.caption = "Felsbänder";
    palette.width = 212;
    palette.height = 264;
    palette.items = {item(kDialogMenuButton, kItemMenuButton), item(10, kItemPopupList), item(3, kItemButton, "Felsbänder erzeugen"),
                     item(40, kItemCheckBox, " Maske?"), item(32, kItemEditText), item(4, kItemButton, "Schliessen"),
                     item(5, kItemRadioButton, "links"), item(6, kItemRadioButton, "rechts")};
    palette.items[1].menuId = 801;  // the popup's entries come with the resource
    img.dialogs[palette.id] = palette;

    img.menus[801] = menu(801, {"komplett", "mit dem Zentrum", "mindestens mit einem Punkt"});
    img.menus[700] = menu(700, {"ALT Key is pressed", "CTRL key is pressed", "-", "Dialog Options...", "-",
                                "Hide something"});

    host::StringListResource errors;
    errors.id = 16050;
    errors.entries = {"<Mac strings begin at index 1>", "-108", "Zu wenig Speicher für Flächen", "", "Ω-Zeichen"};
    img.stringLists[errors.id] = errors;

    host::IconResource icon;
    icon.id = 16051;
    icon.kind = "icongroup";
    icon.name = "error";
    img.iconGroups[icon.id] = icon;
    return img;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = host.suites();
        sBasic = static_cast<const ADMBasicSuite*>(s.find(kADMBasicSuite, 2));
        sDialog = static_cast<const ADMDialogSuite*>(s.find(kADMDialogSuite, 10));
        sItem = static_cast<const ADMItemSuite*>(s.find(kADMItemSuite, 7));
        sList = static_cast<const ADMListSuite*>(s.find(kADMListSuite, 1));
        sEntry = static_cast<const ADMEntrySuite*>(s.find(kADMEntrySuite, 2));
        sNotifier = static_cast<const ADMNotifierSuite*>(s.find(kADMNotifierSuite, 2));
        sIcon = static_cast<const ADMIconSuite*>(s.find(kADMIconSuite, 1));
        sTracker = static_cast<const ADMTrackerSuite*>(s.find(kADMTrackerSuite, 2));
        sGroup = static_cast<const ADMDialogGroupSuite*>(s.find(kADMDialogGroupSuite, 1));
        ASSERT_TRUE(sBasic && sDialog && sItem && sList && sEntry && sNotifier && sIcon && sTracker && sGroup);
        host.dialogs().setResourceOverride(plugin, &image, "Testmodul");
    }

    void script(const std::string& json) {
        std::string error;
        ASSERT_TRUE(host.dialogs().loadScript(json, error)) << error;
    }

    std::vector<host::TranscriptEvent> events(host::TranscriptEvent::Kind kind) {
        std::vector<host::TranscriptEvent> out;
        for (const auto& e : host.transcript().events())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    host::Host host;
    host::ResourceImage image = testImage();
    PluginRef plugin = reinterpret_cast<PluginRef>(static_cast<uintptr_t>(0x5150));
};

}  // namespace dialog_test
