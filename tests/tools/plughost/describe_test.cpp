// The dialog-script form of describe: every item in a comment, an action
// for each item a person can change, and a script the host can read.
#include "describe.hpp"

#include <host/runtime/host.hpp>

#include <gtest/gtest.h>

namespace {

host::DialogItemView item(int32_t id, int32_t kind, std::string text) {
    host::DialogItemView i;
    i.id = id;
    i.kind = kind;
    i.text = std::move(text);
    return i;
}

TEST(Describe, EveryItemInScriptForm) {
    host::DialogView v;
    v.name = "Probe Dialog";
    v.resourceId = 16100;
    v.caption = "Probe";
    v.defaultItem = 1;
    v.cancelItem = 2;
    v.items.push_back(item(1, kItemButton, "OK"));
    v.items.push_back(item(2, kItemButton, "Abbrechen"));
    v.items.push_back(item(3, kItemStaticText, "Toleranz [mm]:"));
    auto field = item(4, kItemNumericEdit, "0.50");
    field.units = kUnitsMillimetres;
    field.numeric = true;
    field.precision = 2;
    field.minimum = 0.01;
    field.maximum = 100;
    v.items.push_back(field);
    auto box = item(5, kItemCheckBox, "Gruppen");
    box.on = true;
    v.items.push_back(box);
    auto popup = item(6, kItemPopupList, "teilweise");
    popup.entries = {{"komplett", true, false}, {"-", false, true}, {"teilweise", true, false}};
    popup.active = 2;
    v.items.push_back(popup);
    auto radioOff = item(7, kItemRadioButton, "Orthogonal");
    v.items.push_back(radioOff);
    auto radioOn = item(8, kItemRadioButton, "Diagonal");
    radioOn.on = true;
    v.items.push_back(radioOn);
    auto name = item(9, kItemEditText, "Stra\u00dfe \"Nord\"");
    name.enabled = false;
    v.items.push_back(name);
    auto twins = item(10, kItemListBox, "a");
    twins.entries = {{"a", true, false}, {"a", true, false}};
    twins.active = 1;
    v.items.push_back(twins);
    auto none = item(11, kItemListBox, "");
    none.entries = {{"x", true, false}};
    v.items.push_back(none);

    const std::string text = plughost::describeDialogs("Probe.so, filter \"Probe\"", {{v, "Probe.so"}});
    EXPECT_EQ(text,
              "// Probe.so, filter \"Probe\"\n"
              "{\"dialogs\": [\n"
              "  // dialog resource 16100, caption \"Probe\", as its init left it\n"
              "  {\"dialog\": \"Probe Dialog\", \"resource\": 16100, \"module\": \"Probe.so\", \"actions\": [\n"
              "    // item 1: button \"OK\"\n"
              "    // item 2: button \"Abbrechen\"\n"
              "    // item 3: static \"Toleranz [mm]:\"\n"
              "    {\"set\": 4, \"value\": \"0.50\"},  // item 4: numeric, millimetres, 0.01 to 100.00, 2 decimals\n"
              "    {\"check\": 5, \"on\": true},  // item 5: checkbox \"Gruppen\", on\n"
              "    {\"pick\": 6, \"text\": \"teilweise\"},  // item 6: popup, entries 0 \"komplett\", 1 (separator), "
              "2 \"teilweise\"\n"
              "    // item 7: radio \"Orthogonal\", off\n"
              "    {\"check\": 8, \"on\": true},  // item 8: radio \"Diagonal\", on\n"
              "    // item 9: edit, value \"Stra\u00dfe \\\"Nord\\\"\" (disabled)\n"
              "    {\"pick\": 10, \"position\": 1},  // item 10: listbox, entries 0 \"a\", 1 \"a\"\n"
              "    // item 11: listbox, entries 0 \"x\"; none active\n"
              "    {\"press\": 1}  // OK: the dialog ends with these values\n"
              "  ]}\n"
              "]}\n");

    // The host reads it as it stands.
    host::Host h;
    std::string error;
    ASSERT_TRUE(h.dialogs().loadScript(text, error)) << error;
    ASSERT_EQ(h.dialogs().scriptEntries().size(), 1u);
    EXPECT_EQ(h.dialogs().scriptEntries()[0].actions.size(), 6u);

    const std::string empty = plughost::describeDialogs("Probe.so, filter \"Leer\"", {});
    EXPECT_EQ(empty, "// Probe.so, filter \"Leer\"\n// it shows no dialog\n{\"dialogs\": []}\n");
    ASSERT_TRUE(h.dialogs().loadScript(empty, error)) << error;
}

// A dialog that ran by the given script is printed with the script's own
// actions; a field holding more decimals than it shows gets no action. The
// host reads the whole script back with the same actions.
TEST(Describe, ScriptedDialogsAndFieldsThatDoNotTypeBack) {
    host::DialogView first;
    first.name = "Erster Dialog";
    first.resourceId = 16100;
    first.caption = "Erster";
    first.defaultItem = 1;
    first.items.push_back(item(1, kItemButton, "OK"));
    host::DialogScriptEntry entry;
    entry.dialog = "Erster Dialog";
    host::DialogScriptAction set;
    set.verb = host::DialogScriptAction::Verb::Set;
    set.item = 4;
    set.value = "2,5";
    host::DialogScriptAction pick;
    pick.verb = host::DialogScriptAction::Verb::Pick;
    pick.item = 5;
    pick.text = "Linien \"fein\"";
    host::DialogScriptAction byPosition;
    byPosition.verb = host::DialogScriptAction::Verb::Pick;
    byPosition.item = 6;
    byPosition.position = 2;
    host::DialogScriptAction check;
    check.verb = host::DialogScriptAction::Verb::Check;
    check.item = 7;
    check.on = false;
    host::DialogScriptAction press;
    press.item = 1;
    press.modifiers = 128;
    entry.actions = {set, pick, byPosition, check, press};
    first.scripted = entry;

    host::DialogView second;
    second.name = "Zweiter Dialog";
    second.resourceId = 16101;
    second.defaultItem = 1;
    second.items.push_back(item(1, kItemButton, "OK"));
    auto field = item(4, kItemNumericEdit, "0.18");
    field.units = kUnitsMillimetres;
    field.numeric = true;
    field.precision = 2;
    field.typesBack = false;
    second.items.push_back(field);

    const std::string text = plughost::describeDialogs("Probe.so, filter \"Probe\"", {{first, "Probe.so"}, {second, ""}});
    EXPECT_EQ(text,
              "// Probe.so, filter \"Probe\"\n"
              "{\"dialogs\": [\n"
              "  // dialog resource 16100, caption \"Erster\", as the script ran it\n"
              "  {\"dialog\": \"Erster Dialog\", \"resource\": 16100, \"module\": \"Probe.so\", \"actions\": [\n"
              "    {\"set\": 4, \"value\": \"2,5\"},\n"
              "    {\"pick\": 5, \"text\": \"Linien \\\"fein\\\"\"},\n"
              "    {\"pick\": 6, \"position\": 2},\n"
              "    {\"check\": 7, \"on\": false},\n"
              "    {\"press\": 1, \"modifiers\": 128}\n"
              "  ]},\n"
              "  // dialog resource 16101, as its init left it\n"
              "  {\"dialog\": \"Zweiter Dialog\", \"resource\": 16101, \"actions\": [\n"
              "    // item 1: button \"OK\"\n"
              "    // item 4: numeric, millimetres, 2 decimals, value \"0.18\", holding more decimals than it shows: "
              "no action, so that OK keeps them\n"
              "    {\"press\": 1}  // OK: the dialog ends with these values\n"
              "  ]}\n"
              "]}\n");

    host::Host h;
    std::string error;
    ASSERT_TRUE(h.dialogs().loadScript(text, error)) << error;
    ASSERT_EQ(h.dialogs().scriptEntries().size(), 2u);
    const auto& read = h.dialogs().scriptEntries()[0].actions;
    ASSERT_EQ(read.size(), entry.actions.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].describe(), entry.actions[i].describe()) << i;
    EXPECT_EQ(read[4].modifiers, 128);
    EXPECT_EQ(h.dialogs().scriptEntries()[1].actions.size(), 1u);
}

}  // namespace
