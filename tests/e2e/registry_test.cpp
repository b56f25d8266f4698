// The registration suites as a module sees them: acquired by name and
// version, every handle checked, the host's own menu groups present.
#include "e2e_support.hpp"

#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/suite_server.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A host that knows the test plug-in's file (not loaded: the suites only
// need a valid plug-in reference).
class RegistrySuites : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(host.plugins().addFile(TEST_PLUGIN_SO, reason)) << reason;
        plugin = host.plugins().modules().front()->ref();
        filters = suite<FilterSuite>(kFilterSuite, 2);
        menus = suite<MenuSuite>(kMenuSuite, 8);
        notifiers = suite<NotifierSuite>(kNotifierSuite, 2);
        effects = suite<LiveEffectSuite>(kLiveEffectSuite, 4);
        formats = suite<FileFormatSuite>(kFileFormatSuite, 10);
        tools = suite<ToolSuite>(kToolSuite, 10);
        pluginSuite = suite<PluginSuite>(kPluginSuite, 3);
        pluginsSuite = suite<PluginsSuite>(kPluginsSuite, 4);
        access = suite<AccessSuite>(kAccessSuite, 3);
    }
    template <class T>
    const T* suite(const char* name, int32_t version) {
        const void* s = host.suites().find(name, version);
        EXPECT_NE(s, nullptr) << name << " " << version;
        return static_cast<const T*>(s);
    }
    static const unsigned char* pascal(const char* text) {
        static unsigned char buffers[4][256];
        static int next = 0;
        unsigned char* b = buffers[next++ % 4];
        b[0] = static_cast<unsigned char>(std::strlen(text));
        std::memcpy(b + 1, text, b[0]);
        return b;
    }

    host::Host host;
    PluginRef plugin = nullptr;
    const FilterSuite* filters = nullptr;
    const MenuSuite* menus = nullptr;
    const NotifierSuite* notifiers = nullptr;
    const LiveEffectSuite* effects = nullptr;
    const FileFormatSuite* formats = nullptr;
    const ToolSuite* tools = nullptr;
    const PluginSuite* pluginSuite = nullptr;
    const PluginsSuite* pluginsSuite = nullptr;
    const AccessSuite* access = nullptr;
};

TEST_F(RegistrySuites, EveryVersionIsServedAndOthersAreNot) {
    const std::pair<const char*, int32_t> served[] = {
        {kFilterSuite, 2},      {kMenuSuite, 7},     {kMenuSuite, 8},   {kMenuSuite, 9},
        {kNotifierSuite, 2},    {kLiveEffectSuite, 4}, {kFileFormatSuite, 10}, {kToolSuite, 10},
        {kPluginSuite, 3},      {kPluginsSuite, 4},  {kAccessSuite, 3}};
    for (const auto& [name, version] : served) {
        const void* s = nullptr;
        EXPECT_EQ(host.suites().acquire(name, version, &s), kNoErr) << name << " " << version;
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(host.suites().release(name, version), kNoErr);
    }
    const void* s = nullptr;
    EXPECT_EQ(host.suites().acquire(kMenuSuite, 6, &s), kSuiteNotFound);
    EXPECT_EQ(host.counters().suiteAcquisitions, 0);
}

TEST_F(RegistrySuites, HostMenuGroupsComeFirstAndModulesBuildTheirSubMenus) {
    int32_t count = 0;
    ASSERT_EQ(menus->CountMenuGroups(&count), kNoErr);
    const char* expected[] = {kHostMenuGroupAbout, kHostMenuGroupFilter, kHostMenuGroupEffect, kHostMenuGroupWindow,
                              kHostMenuGroupToolPalettes};
    ASSERT_EQ(count, 5);
    for (int32_t i = 0; i < count; ++i) {
        MenuGroupHandle g = nullptr;
        const char* name = nullptr;
        ASSERT_EQ(menus->GetNthMenuGroup(i, &g), kNoErr);
        ASSERT_EQ(menus->GetMenuGroupName(g, &name), kNoErr);
        EXPECT_STREQ(name, expected[i]);
    }
    MenuGroupHandle g = nullptr;
    EXPECT_EQ(menus->GetNthMenuGroup(count, &g), kIndexOutOfRange);
    EXPECT_EQ(menus->GetNthMenuGroup(-1, &g), kIndexOutOfRange);

    // The palettes' shared sub-menu, as the first palette module makes it.
    MenuItemHandle item = nullptr;
    ASSERT_EQ(menus->AddMenuItem(plugin, "SDKWindowGroup", kHostMenuGroupToolPalettes, "QOR Dialogs", 0, &item),
              kNoErr);
    MenuGroupHandle sub = nullptr;
    ASSERT_EQ(menus->AddMenuGroupAsSubMenu("SDKWindowGroup", 1, item, &sub), kNoErr);
    MenuItemHandle inSub = nullptr;
    EXPECT_EQ(menus->AddMenuItem(plugin, "Palette", "SDKWindowGroup", "Palette", kMenuItemWantsUpdate, &inSub),
              kNoErr);
    EXPECT_EQ(menus->AddMenuGroupAsSubMenu("Other", 0, item, &sub), kBadParameter);  // one sub-menu per item
    EXPECT_EQ(menus->AddMenuGroup("SDKWindowGroup", 0, nullptr, &sub), kBadParameter);  // names are unique
    EXPECT_EQ(menus->AddMenuGroup("New", 0, "No Such Group", &sub), kNotFound);
    EXPECT_EQ(menus->AddMenuItem(plugin, "x", "No Such Group", "x", 0, &item), kNotFound);
    EXPECT_EQ(item, nullptr);

    char text[8];
    ASSERT_EQ(menus->GetItemText(inSub, text, sizeof text), kNoErr);
    EXPECT_STREQ(text, "Palette");
    ASSERT_EQ(menus->SetItemText(inSub, "Hide a long palette name"), kNoErr);
    ASSERT_EQ(menus->GetItemText(inSub, text, sizeof text), kNoErr);  // cut to the buffer
    EXPECT_STREQ(text, "Hide a ");
}

TEST_F(RegistrySuites, ForeignNullAndWrongKindHandlesAreRefused) {
    FilterHandle filter = nullptr;
    ASSERT_EQ(filters->AddFilter(plugin, "F", nullptr, 0, &filter), kBadParameter);
    FilterMenuData menu{pascal("Cat"), pascal("Title")};
    ASSERT_EQ(filters->AddFilter(plugin, "F", &menu, 0, &filter), kNoErr);
    int dummy = 0;
    auto* foreignFilter = reinterpret_cast<FilterHandle>(&dummy);
    auto* filterAsItem = reinterpret_cast<MenuItemHandle>(filter);
    auto* foreignPlugin = reinterpret_cast<PluginRef>(&dummy);
    const char* name = nullptr;
    MemHandle parameters = nullptr;
    int32_t value = 0;
    NotifierHandle notifier = nullptr;
    ToolHandle tool = nullptr;
    char buffer[16];
    MenuItemHandle filterItem = nullptr;
    ASSERT_EQ(filters->GetFilterMenuItem(filter, &filterItem), kNoErr);
    const std::pair<const char*, ErrorCode> calls[] = {
        {"GetFilterName(null)", filters->GetFilterName(nullptr, &name)},
        {"GetFilterName(foreign)", filters->GetFilterName(foreignFilter, &name)},
        {"GetFilterParameters(foreign)", filters->GetFilterParameters(foreignFilter, &parameters)},
        {"SetFilterParameters(not a handle)",
         filters->SetFilterParameters(filter, reinterpret_cast<MemHandle>(&dummy))},
        {"AddFilter(foreign plug-in)", filters->AddFilter(foreignPlugin, "F", &menu, 0, &filter)},
        {"EnableItem(filter handle)", menus->EnableItem(filterAsItem)},
        {"IsItemEnabled(null)", menus->IsItemEnabled(nullptr, &value)},
        {"GetItemText(size 0)", menus->GetItemText(filterItem, buffer, 0)},
        {"AddNotifier(null type)", notifiers->AddNotifier(plugin, "n", nullptr, &notifier)},
        {"SetNotifierActive(foreign)", notifiers->SetNotifierActive(reinterpret_cast<NotifierHandle>(&dummy), 0)},
        {"GetLiveEffectName(foreign)", effects->GetLiveEffectName(reinterpret_cast<LiveEffectHandle>(&dummy), &name)},
        {"UpdateParameters(no context)", effects->UpdateParameters(&dummy)},
        {"GetFileFormatOptions(foreign)",
         formats->GetFileFormatOptions(reinterpret_cast<FileFormatHandle>(&dummy), &value)},
        {"SetSelectedTool(foreign)", tools->SetSelectedTool(reinterpret_cast<ToolHandle>(&dummy))},
        {"AddTool(foreign group)",
         [&] {
             ToolData data{"t", "tip", 0, reinterpret_cast<ToolHandle>(&dummy), nullptr};
             return tools->AddTool(plugin, "t", &data, 0, &tool);
         }()},
        {"GetPluginName(foreign)", pluginSuite->GetPluginName(foreignPlugin, buffer, sizeof buffer)},
        {"ReleasePlugin(foreign)", access->ReleasePlugin(reinterpret_cast<PluginAccessRef>(&dummy))},
    };
    for (const auto& [what, result] : calls) EXPECT_EQ(result, kBadParameter) << what;
    FilterHandle nth = nullptr;
    EXPECT_EQ(filters->GetNthFilter(1, &nth), kIndexOutOfRange);
    EXPECT_EQ(name, nullptr);  // outputs are cleared on refusal
    EXPECT_EQ(tool, nullptr);
}

TEST_F(RegistrySuites, FiltersKeepTheirMenuTextsAndAutomaticUpdate) {
    FilterHandle a = nullptr;
    FilterHandle b = nullptr;
    FilterMenuData menu{pascal("Data Harmonization"), pascal("Select Inside Areas")};
    ASSERT_EQ(filters->AddFilter(plugin, "Diagrams", &menu, 0, &a), kNoErr);
    ASSERT_EQ(filters->AddFilter(plugin, "Diagrams", &menu, 0, &b), kNoErr);  // names need not be unique
    EXPECT_NE(a, b);
    host::FilterRecord* record = host.registry().filter(a);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->category, "Data Harmonization");
    EXPECT_EQ(record->title, "Select Inside Areas");

    MenuItemHandle item = nullptr;
    ASSERT_EQ(filters->GetFilterMenuItem(a, &item), kNoErr);
    const char* itemName = nullptr;
    ASSERT_EQ(menus->GetMenuItemName(item, &itemName), kNoErr);
    EXPECT_STREQ(itemName, "Diagrams");
    // Enabled while a path is selected.
    ASSERT_EQ(menus->UpdateMenuItemAutomatically(item, 1, 0, 0, 2, 0, 0, 0), kNoErr);
    host::Document& doc = *host.document();
    host::Art* path = doc.newArt(kPathArt, kPlaceInsideOnTop, nullptr);
    int32_t enabled = -1;
    ASSERT_EQ(menus->IsItemEnabled(item, &enabled), kNoErr);
    EXPECT_EQ(enabled, 0);
    path->attrs |= kArtSelected;
    ASSERT_EQ(menus->IsItemEnabled(item, &enabled), kNoErr);
    EXPECT_EQ(enabled, 1);

    // The parameter handle a module sets is kept, and disposed of at shutdown.
    MemHandle h = nullptr;
    ASSERT_EQ(host.memory().newHandle(8, &h), kNoErr);
    ASSERT_EQ(filters->SetFilterParameters(a, h), kNoErr);
    MemHandle back = nullptr;
    ASSERT_EQ(filters->GetFilterParameters(a, &back), kNoErr);
    EXPECT_EQ(back, h);
    host.registry().disposeKeptHandles();
    EXPECT_EQ(host.counters().liveHandles, 0);
}

TEST_F(RegistrySuites, ToolsShareGroupsAndAreFoundByName) {
    ToolHandle first = nullptr;
    ToolHandle second = nullptr;
    const ToolHandle noTool = reinterpret_cast<ToolHandle>(static_cast<intptr_t>(-2));
    ToolData one{"Special Move", "tip", 16051, noTool, noTool};
    ASSERT_EQ(tools->AddTool(plugin, "Special Move", &one, 1, &first), kNoErr);
    ToolHandle found = nullptr;
    ASSERT_EQ(tools->GetToolHandleFromName("Special Move", &found), kNoErr);
    EXPECT_EQ(found, first);
    EXPECT_EQ(tools->GetToolHandleFromName("Nope", &found), kNotFound);
    ToolData two{"Range", "tip", 16052, first, first};
    ASSERT_EQ(tools->AddTool(plugin, "Range", &two, 1, &second), kNoErr);
    EXPECT_EQ(host.registry().tool(first)->group, host.registry().tool(second)->group);
    EXPECT_EQ(host.registry().tool(first)->toolset, host.registry().tool(second)->toolset);
    ToolData three{"Other", "tip", 0, nullptr, nullptr};
    ToolHandle third = nullptr;
    ASSERT_EQ(tools->AddTool(plugin, "Other", &three, 0, &third), kNoErr);
    EXPECT_NE(host.registry().tool(third)->group, host.registry().tool(first)->group);

    // The test plug-in carries no cursor resources.
    EXPECT_EQ(tools->SetToolCursor(plugin, 16001), kNotFound);
}

TEST_F(RegistrySuites, PluginNameOptionsAndAccess) {
    char name[64];
    ASSERT_EQ(pluginSuite->GetPluginName(plugin, name, sizeof name), kNoErr);
    EXPECT_STREQ(name, "TestPlugin");  // from the property list
    ASSERT_EQ(pluginsSuite->SetPluginName(plugin, "Renamed"), kNoErr);
    const char* set = nullptr;
    ASSERT_EQ(pluginsSuite->GetPluginName(plugin, &set), kNoErr);
    EXPECT_STREQ(set, "Renamed");

    int32_t options = 0;
    ASSERT_EQ(pluginSuite->SetPluginOptions(plugin, options | 2), kNoErr);
    ASSERT_EQ(pluginSuite->GetPluginOptions(plugin, &options), kNoErr);
    EXPECT_EQ(options, 2);

    PluginAccessRef a = nullptr;
    PluginAccessRef b = nullptr;
    ASSERT_EQ(access->AcquirePlugin(plugin, &a), kNoErr);
    ASSERT_EQ(access->AcquirePlugin(plugin, &b), kNoErr);
    EXPECT_EQ(host.registry().accessRefs(plugin), 2);
    PluginRef info = nullptr;
    ASSERT_EQ(access->GetAccessInfo(a, &info), kNoErr);
    EXPECT_EQ(info, plugin);
    EXPECT_EQ(access->ReleasePlugin(a), kNoErr);
    EXPECT_EQ(access->ReleasePlugin(a), kBadParameter);  // released already
    PluginAccessRef c = nullptr;
    ASSERT_EQ(access->AcquirePlugin(plugin, &c), kNoErr);
    EXPECT_NE(c, a);  // a released reference never comes back to life
    EXPECT_EQ(access->ReleasePlugin(a), kBadParameter);
    EXPECT_EQ(access->ReleasePlugin(c), kNoErr);
    EXPECT_EQ(access->ReleasePlugin(b), kNoErr);
    EXPECT_EQ(host.registry().liveAccessRefs(), 0);
}

TEST_F(RegistrySuites, LiveEffectsFileFormatsAndNotifiers) {
    LiveEffectData data{plugin, "Kestrin", "Kestrin", 1, 0, 7, kPostEffect};
    LiveEffectHandle effect = nullptr;
    ASSERT_EQ(effects->AddLiveEffect(&data, &effect), kNoErr);
    LiveEffectMenuData menu{"Data Harmonization", "Kestrin", 0};
    MenuItemHandle item = nullptr;
    ASSERT_EQ(effects->AddLiveEffectMenuItem(effect, "Kestrin", &menu, &item, nullptr), kNoErr);
    EXPECT_EQ(host.registry().menuItem(item)->groupName, kHostMenuGroupEffect);
    EXPECT_EQ(host.registry().liveEffect(effect)->category, "Data Harmonization");
    void* context = host.registry().openEditContext();
    EXPECT_EQ(effects->UpdateParameters(context), kNoErr);
    EXPECT_EQ(effects->UpdateParameters(context), kNoErr);
    EXPECT_EQ(host.registry().closeEditContext(context), 2);
    EXPECT_EQ(effects->UpdateParameters(context), kBadParameter);  // closed

    const unsigned char* title = pascal("Tab separated Excel text file");
    FileFormatData format{0, title, 0, "vro"};
    FileFormatHandle ff = nullptr;
    ASSERT_EQ(formats->AddFileFormat(plugin, "Tab separated Excel text file", &format, 7, &ff), kNoErr);
    int32_t options = 0;
    ASSERT_EQ(formats->GetFileFormatOptions(ff, &options), kNoErr);
    EXPECT_EQ(options, 7);
    EXPECT_EQ(host.registry().fileFormat(ff)->extension, "vro");

    NotifierHandle n = nullptr;
    ASSERT_EQ(notifiers->AddNotifier(plugin, "x", kNotifierApplicationStarted, &n), kNoErr);
    int32_t active = 0;
    ASSERT_EQ(notifiers->IsNotifierActive(n, &active), kNoErr);
    EXPECT_EQ(active, 1);
    ASSERT_EQ(notifiers->SetNotifierActive(n, 0), kNoErr);
    ASSERT_EQ(notifiers->IsNotifierActive(n, &active), kNoErr);
    EXPECT_EQ(active, 0);

    // Forgetting the plug-in drops all of it; its handles are then refused.
    host.registry().forgetPlugin(plugin);
    EXPECT_EQ(notifiers->IsNotifierActive(n, &active), kBadParameter);
    EXPECT_EQ(formats->GetFileFormatOptions(ff, &options), kBadParameter);
    EXPECT_EQ(menus->EnableItem(item), kBadParameter);
}

TEST(RegistryDisplayText, Utf8StaysAndWindows1252IsConverted) {
    EXPECT_EQ(host::displayText("Felsb\xc3\xa4nder"), "Felsb\xc3\xa4nder");
    EXPECT_EQ(host::displayText("Felsb\xe4nder"), "Felsb\xc3\xa4nder");
    EXPECT_EQ(host::displayText("plain"), "plain");
    EXPECT_EQ(host::displayText("cut \xc3"), "cut \xc3\x83");  // a lone lead byte is Windows-1252
}

}  // namespace
