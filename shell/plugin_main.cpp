// The module's only export. SHELL_MODULE takes its address, which is what
// brings this object (and with it the template's lifecycle) into a module.
#include <shell/shell.hpp>

#include <exception>
#include <new>

namespace {

using namespace shell;

ErrorCode Dispatch(const char* caller, const char* selector, void* message) {
    const ModuleHooks& hooks = ThisModule().hooks;
    if (hooks.dispatchPluginMessage != nullptr) return hooks.dispatchPluginMessage(caller, selector, message);
    return DispatchTemplateMessage(caller, selector, message);
}

ErrorCode RunInterfaceCall(const char* selector, HostMessage* message) {
    if (IsEqual(selector, kSelectorStartup)) return HandleStartup(message);
    if (IsEqual(selector, kSelectorAbout)) return HandleAbout(message);
    if (IsEqual(selector, kSelectorShutdown)) return HandleShutdown(message);
    return kNoErr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller, const char* selector,
                                                                        void* message) {
    using namespace shell;
    auto* host = static_cast<HostMessage*>(message);
    if (host == nullptr || host->basic == nullptr || caller == nullptr || selector == nullptr) return kMessageNotHandled;
    sBasic = host->basic;

    if (IsEqual(caller, kCallerAccess)) {
        if (IsEqual(selector, kSelectorUnload)) return HandleUnload(host);
        if (IsEqual(selector, kSelectorReload)) return HandleReload(host);
        return kNoErr;
    }

    ErrorCode result = AcquireSuiteTable(sBasic);
    if (result == kNoErr) {
        // Nothing may unwind into the host: a failed allocation becomes
        // kOutOfMemory, anything else kUnexpectedException.
        try {
            result = IsEqual(caller, kCallerInterface) ? RunInterfaceCall(selector, host)
                                                       : Dispatch(caller, selector, message);
        } catch (const std::bad_alloc&) {
            result = kOutOfMemory;
        } catch (...) {
            result = kUnexpectedException;
        }
    }
    if (result != kNoErr && result != kAlreadyReported && result != kSuiteNotFound) ReportErrorCode(host, result);
    ReleaseSuiteTable(sBasic);
    return result;
}
