// The suite functions on their own: string lists, lists and entries, field
// values and units, icons, and references that are null, foreign or stale.
#include "fixture.hpp"

#include <cstring>
#include <tuple>

using namespace dialog_test;
using host::TranscriptEvent;

namespace {

TEST_F(DialogTest, EverySuiteIsServedUnderItsVersions) {
    const std::pair<const char*, int32_t> served[] = {
        {kADMBasicSuite, 2},    {kADMBasicSuite, 10}, {kADMDialogSuite, 10},   {kADMItemSuite, 7},
        {kADMListSuite, 1},     {kADMEntrySuite, 2},  {kADMNotifierSuite, 2}, {kADMIconSuite, 1},
        {kADMIconSuite, 2},     {kADMTrackerSuite, 2}, {kADMDialogGroupSuite, 1}};
    for (const auto& [name, version] : served) EXPECT_NE(host.suites().find(name, version), nullptr) << name;
    const void* table = nullptr;
    EXPECT_EQ(host.suites().acquire(kADMDialogSuite, 9, &table), kSuiteNotFound);
}

TEST_F(DialogTest, GetIndexStringConvertsAndBoundsTheText) {
    struct Case {
        int32_t list, index, size;
        ErrorCode result;
        const char* text;
    } cases[] = {
        {16050, 1, 256, kNoErr, "-108"},
        {16050, 0, 256, kNoErr, "<Mac strings begin at index 1>"},
        {16050, 2, 256, kNoErr, "Zu wenig Speicher f\xFCr Fl\xE4" "chen"},  // Windows-1252
        {16050, 2, 5, kNoErr, "Zu w"},                                     // size-1 bytes
        {16050, 2, 1, kNoErr, ""},
        {16050, 3, 256, kNoErr, ""},   // an empty entry ends a list; it is no error
        {16050, 4, 256, kNoErr, "?-Zeichen"},  // a character Windows-1252 lacks
        {16050, 5, 256, kNotFound, ""},
        {16050, -1, 256, kNotFound, ""},
        {16000, 1, 256, kNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.index) + "/" + std::to_string(c.size));
        char buf[256];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(sBasic->GetIndexString(plugin, c.list, c.index, buf, c.size), c.result);
        EXPECT_STREQ(buf, c.text);
        if (c.size < 256) {
            EXPECT_EQ(buf[c.size], 'X');  // nothing written past the buffer
        }
    }
    char buf[8] = "keep";
    EXPECT_EQ(sBasic->GetIndexString(plugin, 16050, 1, nullptr, 8), kBadParameter);
    EXPECT_EQ(sBasic->GetIndexString(plugin, 16050, 1, buf, 0), kBadParameter);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(sBasic->GetIndexString(reinterpret_cast<PluginRef>(uintptr_t{0x99}), 16050, 1, buf, 8), kBadParameter);
    EXPECT_STREQ(buf, "");
}

// Every function accepts null and foreign references and does nothing.
TEST_F(DialogTest, NullAndForeignReferencesAreHarmless) {
    for (uintptr_t raw : {uintptr_t{0}, uintptr_t{0x5150}, uintptr_t{0xDEADBEEF}}) {
        SCOPED_TRACE(raw);
        auto d = reinterpret_cast<DialogRef>(raw);
        auto i = reinterpret_cast<ItemRef>(raw);
        auto l = reinterpret_cast<ListRef>(raw);
        auto e = reinterpret_cast<EntryRef>(raw);
        auto n = reinterpret_cast<NotifierRef>(raw);
        auto t = reinterpret_cast<TrackerRef>(raw);
        auto ic = reinterpret_cast<IconRef>(raw);
        char buf[4] = "abc";
        EXPECT_EQ(sDialog->GetItem(d, 1), nullptr);
        EXPECT_EQ(sDialog->GetUserData(d), nullptr);
        EXPECT_STREQ(sDialog->GetDialogName(d), "");
        sDialog->GetText(d, buf, sizeof buf);
        EXPECT_STREQ(buf, "");
        sDialog->EndModal(d, 1, 0);
        sDialog->Destroy(d);
        sDialog->SetBoundsRect(d, nullptr);
        sDialog->GetBoundsRect(d, nullptr);
        EXPECT_EQ(sItem->GetDialog(i), nullptr);
        sItem->SetText(i, "x");
        sItem->SetText(i, nullptr);
        std::strcpy(buf, "abc");
        sItem->GetText(i, buf, sizeof buf);
        EXPECT_STREQ(buf, "");
        sItem->SetFloatValue(i, 1.0f);
        EXPECT_EQ(sItem->GetFloatValue(i), 0.0f);
        EXPECT_EQ(sItem->GetIntValue(i), 0);
        sItem->DefaultNotify(i, n);
        EXPECT_EQ(sItem->DefaultTrack(i, t), 0);
        EXPECT_EQ(sItem->GetList(i), nullptr);
        sItem->Enable(i, 1);
        EXPECT_EQ(sItem->IsEnabled(i), 0);
        sList->SetMenuID(l, 801);
        EXPECT_EQ(sList->NumberOfEntries(l), 0);
        EXPECT_EQ(sList->InsertEntry(l, 0), nullptr);
        EXPECT_EQ(sList->GetActiveEntry(l), nullptr);
        sList->RemoveEntry(l, 0);
        EXPECT_EQ(sEntry->GetID(e), 0);
        EXPECT_EQ(sEntry->GetIndex(e), -1);
        sEntry->Select(e, 1);
        sEntry->SetText(e, "x");
        std::strcpy(buf, "abc");
        sEntry->GetText(e, buf, sizeof buf);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(sNotifier->GetItem(n), nullptr);
        EXPECT_EQ(sNotifier->IsNotifierType(n, kNotifierUserChanged), 0);
        std::strcpy(buf, "abc");
        sNotifier->GetNotifierType(n, buf, sizeof buf);
        EXPECT_STREQ(buf, "");
        FloatPoint p{1, 1};
        sTracker->GetPoint(t, &p);
        EXPECT_EQ(p.x, 0.0f);
        sTracker->Abort(t);
        EXPECT_EQ(sIcon->GetWidth(ic), 0);
        EXPECT_EQ(sIcon->GetType(ic), kIconTypeUnknown);
        sIcon->Destroy(ic);
        EXPECT_EQ(sGroup->SetDialogGroupInfo(d, "x", 1), kBadParameter);
    }
    EXPECT_EQ(sBasic->GetPaletteLayoutBounds(nullptr), kBadParameter);
}

// Lists and entries, values and units, as an init procedure uses them.
ErrorCode InitLists(DialogRef d) {
    ListRef list = sItem->GetList(sDialog->GetItem(d, 9));
    EXPECT_EQ(sList->NumberOfEntries(list), 0);  // nothing until a menu is loaded
    sList->SetMenuID(list, 800);                 // a menu the module lacks: still empty
    EXPECT_EQ(sList->NumberOfEntries(list), 0);
    sList->SetMenuID(list, 801);
    EXPECT_EQ(sList->NumberOfEntries(list), 3);
    EXPECT_EQ(sEntry->GetIndex(sList->GetActiveEntry(list)), 0);  // a popup shows its first entry
    EXPECT_EQ(sEntry->GetIndex(sList->GetEntry(list, 3)), 2);     // by menu item number

    // Run-time entries: inserted at a position, numbered as the module says.
    EntryRef layer = sList->InsertEntry(list, 0);
    sEntry->SetID(layer, 0);
    sEntry->SetText(layer, "Geb\xE4ude");
    EXPECT_EQ(sEntry->GetIndex(layer), 0);
    EXPECT_EQ(sEntry->GetIndex(sList->GetEntry(list, 1)), 1);
    EntryRef last = sList->InsertEntry(list, 99);  // beyond the end: appended
    EXPECT_EQ(sEntry->GetIndex(last), 4);
    sList->RemoveEntry(list, 4);
    EXPECT_EQ(sEntry->GetIndex(last), -1);  // the removed entry's reference is dead
    sItem->SetIntValue(sDialog->GetItem(d, 9), 0);
    EXPECT_EQ(sList->GetActiveEntry(list), layer);
    char text[4];
    sItem->GetText(sDialog->GetItem(d, 9), text, sizeof text);  // a popup's text is its active entry's
    EXPECT_STREQ(text, "Geb");
    EXPECT_EQ(sList->GetItem(list), sDialog->GetItem(d, 9));

    // A degree field shows what it holds; changing units shows the held value anew.
    ItemRef field = sDialog->GetItem(d, 8);
    sItem->SetUnits(field, kUnitsDegrees);
    sItem->SetPrecision(field, 1);
    sItem->SetFloatValue(field, -45.25f);
    sItem->GetText(field, text, sizeof text);
    EXPECT_STREQ(text, "-45");
    EXPECT_EQ(sItem->GetTextLength(field), 5);
    sItem->SetUnits(field, kUnitsMillimetres);
    EXPECT_EQ(sItem->GetFloatValue(field), -45.25f);
    EXPECT_EQ(sItem->GetTextLength(field), 5);  // "-16.0"
    sItem->SetMinFloatValue(field, 0.0f);       // new limits clamp the value
    EXPECT_EQ(sItem->GetFloatValue(field), 0.0f);
    // Text set by the module is read as a number in the field's units.
    sItem->SetText(field, "10");
    EXPECT_FLOAT_EQ(sItem->GetFloatValue(field), 28.34647f);
    EXPECT_EQ(sItem->GetIntValue(field), 28);

    sItem->SetBooleanValue(sDialog->GetItem(d, 7), 1);
    EXPECT_EQ(sItem->GetIntValue(sDialog->GetItem(d, 7)), 1);
    EXPECT_EQ(sItem->GetList(sDialog->GetItem(d, 7)), nullptr);
    EXPECT_EQ(sItem->GetKind(sDialog->GetItem(d, 9)), kItemPopupList);
    EXPECT_EQ(sDialog->GetID(d), 16100);
    EXPECT_STREQ(sDialog->GetDialogName(d), "Listen");
    return kNoErr;
}

TEST_F(DialogTest, ListsEntriesAndFieldValues) {
    script(R"({"dialogs": [{"dialog": "Listen", "actions": [{"pick": 9, "text": "Gebäude"}]}]})");
    EXPECT_EQ(sDialog->Modal(plugin, "Listen", 16100, kDialogModal, InitLists, nullptr, 0), kDialogOK);
    auto d = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(*d[0].field("9"), "Gebäude");
    EXPECT_EQ(*d[0].field("8"), "10");
    EXPECT_TRUE(events(TranscriptEvent::Kind::ScriptProblem).empty());
}

TEST_F(DialogTest, IconsAboutBoxAndBeep) {
    IconRef icon = sIcon->GetFromResource(plugin, 16051, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(sIcon->GetWidth(icon), 16);
    EXPECT_EQ(sIcon->GetType(icon), kIconTypeIconGroup);
    sIcon->Destroy(icon);
    EXPECT_EQ(sIcon->GetWidth(icon), 0);
    EXPECT_EQ(sIcon->GetType(icon), kIconTypeUnknown);
    EXPECT_EQ(sIcon->GetFromResource(plugin, 1, 0), nullptr);

    // An icon of the same id as an icon group is a resource of its own, and
    // the one the icon service takes; a cursor is taken when nothing else has the id.
    host::ResourceImage both = image;
    both.icons[16051] = host::IconResource{16051, "icon", "tool", 24, 24};
    both.cursors[16001] = host::IconResource{16001, "cursor", "tool cursor", 32, 32};
    const PluginRef other = reinterpret_cast<PluginRef>(static_cast<uintptr_t>(0x5151));
    host.dialogs().setResourceOverride(other, &both, "Werkzeuge");
    for (const auto& [id, type, width] : {std::tuple{16051, kIconTypeIcon, 24}, std::tuple{16001, kIconTypeCursor, 32}}) {
        IconRef found = sIcon->GetFromResource(other, id, 0);
        EXPECT_EQ(sIcon->GetType(found), type) << id;
        EXPECT_EQ(sIcon->GetWidth(found), width) << id;
        sIcon->Destroy(found);
    }
    EXPECT_EQ(both.iconGroup(16051)->name, "error");

    sBasic->AboutBox(plugin, "About Darkune", "Felsb\xE4nder");
    sBasic->Beep();
    EXPECT_EQ(host.dialogs().beeps(), 1);
    auto about = events(TranscriptEvent::Kind::AboutBox);
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].title, "About Darkune");
    EXPECT_EQ(about[0].fields[0].second, "Felsbänder");
}

}  // namespace
