// Drives the kit's PluginMain the way the host does: fills each message's
// head, keeps the globals slot between calls, and offers one helper per
// host call the tests make.
#pragma once

#include "fake_host.hpp"
#include "test_module.hpp"

#include <sdk/kit/entry.hpp>

#include <gtest/gtest.h>

class ShellFixture : public ::testing::Test {
protected:
    fake::Host host;
    void* globals = nullptr;
    PluginRef ref = reinterpret_cast<PluginRef>(&host);

    void SetUp() override {
        gProbe = Probe{};
        host.titleList = {"<First Mac index is 1>", "Thematic Maps", "Regular Line Pattern"};
    }

    void TearDown() override {
        if (globals != nullptr) Shutdown();
    }

    HostMessage Head() { return HostMessage{kHostMessageCheck, ref, globals, host.Basic()}; }

    template <class M>
    ErrorCode Call(const char* caller, const char* selector, M& message) {
        HostMessage& head = reinterpret_cast<HostMessage&>(message);
        head = Head();
        const ErrorCode result = PluginMain(caller, selector, &message);
        globals = head.globals;
        return result;
    }

    ErrorCode Startup() {
        HostMessage m{};
        return Call(kCallerInterface, kSelectorStartup, m);
    }
    ErrorCode Shutdown() {
        HostMessage m{};
        return Call(kCallerInterface, kSelectorShutdown, m);
    }
    ErrorCode Unload() {
        HostMessage m{};
        return Call(kCallerAccess, kSelectorUnload, m);
    }
    ErrorCode Reload() {
        HostMessage m{};
        return Call(kCallerAccess, kSelectorReload, m);
    }
    ErrorCode Notify(NotifierHandle notifier, const char* type) {
        NotifierMessage m{};
        m.notifier = notifier;
        m.type = type;
        return Call(kCallerNotifier, kSelectorNotify, m);
    }
    ErrorCode ApplicationStarted() { return Notify(Object()->GetAppStartedNotifier(), kNotifierApplicationStarted); }
    ErrorCode GetParameters(FilterHandle filter, MemHandle& parameters) {
        FilterMessage m{};
        m.filter = filter;
        m.parameters = parameters;
        const ErrorCode result = Call(kCallerFilter, kSelectorGetParameters, m);
        parameters = m.parameters;
        return result;
    }
    ErrorCode Go(FilterHandle filter, MemHandle parameters) {
        FilterMessage m{};
        m.filter = filter;
        m.parameters = parameters;
        return Call(kCallerFilter, kSelectorGo, m);
    }
    ErrorCode MenuGo(MenuItemHandle item) {
        MenuMessage m{};
        m.menuItem = item;
        return Call(kCallerMenu, kSelectorGo, m);
    }

    // The class-form object in the globals slot.
    ClassPluginBase<TestAlgorithms>* Object() {
        return static_cast<ClassPluginBase<TestAlgorithms>*>(static_cast<Plugin*>(globals));
    }
    LiveEffectPluginBase<TestAlgorithms>* EffectObject() {
        return static_cast<LiveEffectPluginBase<TestAlgorithms>*>(static_cast<Plugin*>(globals));
    }

    FilterHandle FilterAt(std::size_t i) { return fake::HandleOf<FilterHandle>(&host.filters.at(i)); }
    NotifierHandle NotifierNamed(const std::string& name) {
        for (auto& n : host.notifiers)
            if (n.name == name) return fake::HandleOf<NotifierHandle>(&n);
        return nullptr;
    }
    MenuItemHandle MenuItemNamed(const std::string& name) {
        for (auto& item : host.menuItems)
            if (item.name == name) return fake::HandleOf<MenuItemHandle>(&item);
        return nullptr;
    }
};
