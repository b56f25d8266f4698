#include <sdk/kit/entry.hpp>
#include <sdk/kit/error.hpp>
#include <sdk/kit/report_scope.hpp>

#include <cstring>

namespace {

bool Equal(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The result code of the exception being handled.
ErrorCode CodeOfCurrentException() noexcept {
    try {
        throw;
    } catch (const ai::Error& e) {
        return e.Code();
    } catch (...) {
        return kUnexpectedException;
    }
}

template <class F>
ErrorCode Guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return CodeOfCurrentException();
    }
}

void DeleteObject(HostMessage* message, Plugin* plugin) noexcept {
    plugin->ReleaseAllSuites();
    plugin->DeletePluginObject(1);
    message->globals = nullptr;
}

ErrorCode Startup(const char* caller, const char* selector, HostMessage* message) {
    Plugin* plugin = nullptr;
    ErrorCode error = Guarded([&] {
        plugin = CreatePluginObject(message->plugin);
        return plugin != nullptr ? kNoErr : kOutOfMemory;
    });
    if (error != kNoErr) return error;
    message->globals = plugin;
    plugin->BeginHostCall(message);
    error = Guarded([&] { return plugin->RegisterAtStartup(message); });
    if (error == kNoErr) {
        // The object sees the start-up call once more as a message.
        error = Guarded([&] { return plugin->DispatchPluginMessage(caller, selector, message); });
        if (error == kMessageNotHandled) error = kNoErr;
    }
    if (error != kNoErr) DeleteObject(message, plugin);
    return error;
}

ErrorCode Shutdown(HostMessage* message, Plugin* plugin) {
    if (plugin == nullptr) return kNoErr;
    plugin->BeginHostCall(message);
    plugin->AcquireSuites();  // the shutdown step may need them; released below in any case
    const ErrorCode error = Guarded([&] { return plugin->ShutdownPlugin(message); });
    DeleteObject(message, plugin);
    return error;
}

ErrorCode Reload(HostMessage* message, Plugin* plugin) {
    if (plugin == nullptr) return kNoErr;
    Plugin* restored = nullptr;
    ErrorCode error = Guarded([&] {
        restored = RestorePluginObject(plugin);
        return restored != nullptr ? kNoErr : kBadParameter;
    });
    if (error != kNoErr) return error;
    message->globals = restored;
    restored->BeginHostCall(message);
    return Guarded([&] { return restored->ReloadPlugin(message); });
}

ErrorCode Message(const char* caller, const char* selector, HostMessage* message, Plugin* plugin) {
    if (plugin == nullptr) return Equal(caller, kCallerAccess) ? kNoErr : kMessageNotHandled;
    kit::ForgetSavedState(plugin);
    plugin->BeginHostCall(message);
    // Counted: normally the suites are held since start-up and this only
    // counts; a call that finds them released gets them for its duration.
    ErrorCode error = plugin->AcquireSuites();
    if (error != kNoErr) return error;
    error = Guarded([&] { return plugin->DispatchPluginMessage(caller, selector, message); });
    plugin->ReleaseSuites();
    // The module's code may go after this call; keep the object's data
    // where the reload can take them without touching the object.
    if (Equal(caller, kCallerAccess) && Equal(selector, kSelectorUnload)) kit::SaveForReload(plugin);
    return error;
}

// Makes a call's basic services current and puts the outer ones back.
class CurrentBasicScope {
public:
    explicit CurrentBasicScope(const BasicServices* basic) : outer_(kit::CurrentBasicServices()) {
        kit::SetCurrentBasicServices(basic);
    }
    ~CurrentBasicScope() { kit::SetCurrentBasicServices(outer_); }
    CurrentBasicScope(const CurrentBasicScope&) = delete;
    CurrentBasicScope& operator=(const CurrentBasicScope&) = delete;

private:
    const BasicServices* outer_;
};

ErrorCode RunEntry(const char* caller, const char* selector, void* message) {
    auto* head = static_cast<HostMessage*>(message);
    if (head == nullptr || head->checkWord != kHostMessageCheck || caller == nullptr || selector == nullptr)
        return kBadParameter;

    kit::ReportScope scope;
    CurrentBasicScope current(head->basic);
    auto* plugin = static_cast<Plugin*>(head->globals);

    ErrorCode error;
    if (Equal(caller, kCallerInterface) && Equal(selector, kSelectorStartup))
        error = Startup(caller, selector, head);
    else if (Equal(caller, kCallerInterface) && Equal(selector, kSelectorShutdown))
        error = Shutdown(head, plugin);
    else if (Equal(caller, kCallerAccess) && Equal(selector, kSelectorReload))
        error = Reload(head, plugin);
    else
        error = Message(caller, selector, head, plugin);

    kit::ReportErrorCode(head->basic, error);
    return error;
}

}  // namespace

const int kit::kEntryRoutine = 1;

extern "C" ErrorCode PluginMain(const char* caller, const char* selector, void* message) {
    try {
        return RunEntry(caller, selector, message);
    } catch (...) {
        return kUnexpectedException;
    }
}
