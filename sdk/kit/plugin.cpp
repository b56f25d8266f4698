#include <sdk/kit/plugin.hpp>
#include <sdk/kit/report_scope.hpp>

#include <sdk/suite_names.h>

#include <cstdio>
#include <cstring>

namespace kit {
namespace {

const BasicServices* gCurrentBasic = nullptr;

struct BaseSuiteRow {
    const char* name;
    int32_t version;
};

constexpr BaseSuiteRow kBaseSuites[Plugin::kBaseSuiteCount] = {
    {kAccessSuite, 3}, {kPluginsSuite, 4}, {kNotifierSuite, 2}, {kContextSuite, 4}, {kADMBasicSuite, 10}};

bool Equal(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

const BasicServices* CurrentBasicServices() { return gCurrentBasic; }
void SetCurrentBasicServices(const BasicServices* basic) { gCurrentBasic = basic; }

void* AllocateHostBlock(const BasicServices* basic, std::size_t size) {
    if (basic == nullptr || basic->AllocateBlock == nullptr || size > 0x7FFFFFFF) return nullptr;
    void* block = nullptr;
    if (basic->AllocateBlock(static_cast<int32_t>(size), &block) != kNoErr) return nullptr;
    return block;
}

void FreeHostBlock(const BasicServices* basic, void* block) {
    if (basic != nullptr && basic->FreeBlock != nullptr && block != nullptr) basic->FreeBlock(block);
}

std::string ErrorCodeText(ErrorCode code) {
    const auto u = static_cast<uint32_t>(code);
    char chars[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                     static_cast<char>(u)};
    bool printable = true;
    for (char c : chars) printable = printable && c >= 0x20 && c <= 0x7E;
    char text[32];
    if (printable)
        std::snprintf(text, sizeof text, "'%c%c%c%c'", chars[0], chars[1], chars[2], chars[3]);
    else
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(code));
    return text;
}

bool IsReportable(ErrorCode code) {
    return code != kNoErr && code != kCancelled && code != kMessageNotHandled && code != kAlreadyReported;
}

void ReportErrorCode(const BasicServices* basic, ErrorCode code) {
    if (!IsReportable(code) || basic == nullptr || basic->AcquireSuite == nullptr) return;
    if (WasReported(code)) return;  // shown once in this host call is enough
    const void* suite = nullptr;
    int32_t version = 10;
    if (basic->AcquireSuite(kADMBasicSuite, version, &suite) != kNoErr || suite == nullptr) {
        version = 2;
        if (basic->AcquireSuite(kADMBasicSuite, version, &suite) != kNoErr || suite == nullptr) return;
    }
    const auto* adm = static_cast<const ADMBasicSuite*>(suite);
    const std::string text = "Error: " + ErrorCodeText(code);
    if (adm->ErrorAlert != nullptr) {
        adm->ErrorAlert(text.c_str());
        NoteReported(code);
    }
    if (basic->ReleaseSuite != nullptr) basic->ReleaseSuite(kADMBasicSuite, version);
}

ObjectPrefix* PrefixOf(Plugin* object) {
    if (object == nullptr) return nullptr;
    // By address only: the prefix sits right before the object in its block.
    auto* prefix = reinterpret_cast<ObjectPrefix*>(reinterpret_cast<unsigned char*>(static_cast<void*>(object)) -
                                                   sizeof(ObjectPrefix));
    return prefix->magic == kObjectPrefixMagic ? prefix : nullptr;
}

void SaveForReload(Plugin* object) {
    ObjectPrefix* prefix = PrefixOf(object);
    if (prefix == nullptr || prefix->save == nullptr) return;
    prefix->save(object, prefix->stateArea);
    prefix->saved = 1;
}

void ForgetSavedState(Plugin* object) {
    if (ObjectPrefix* prefix = PrefixOf(object)) prefix->saved = 0;
}

}  // namespace kit

// ---- Plugin ---------------------------------------------------------------

Plugin::Plugin(PluginRef pluginRef, const kit::SuiteTableEntry* moduleSuites)
    : fPluginRef(pluginRef),
      fPluginName{},
      fBasic(kit::CurrentBasicServices()),
      fSuiteNesting(0),
      fAppStartedNotifier(nullptr),
      fAccessSuite(nullptr),
      fPluginsSuite(nullptr),
      fNotifierSuite(nullptr),
      fContextSuite(nullptr),
      fADMBasicSuite(nullptr),
      fModuleSuites(moduleSuites) {}

Plugin::Plugin(const State& saved, const kit::SuiteTableEntry* moduleSuites)
    : fPluginRef(saved.pluginRef),
      fPluginName{},
      fBasic(saved.basic),
      fSuiteNesting(saved.suiteNesting),
      fAppStartedNotifier(saved.appStartedNotifier),
      fAccessSuite(saved.accessSuite),
      fPluginsSuite(saved.pluginsSuite),
      fNotifierSuite(saved.notifierSuite),
      fContextSuite(saved.contextSuite),
      fADMBasicSuite(saved.admBasicSuite),
      fModuleSuites(moduleSuites) {
    std::memcpy(fPluginName, saved.pluginName, kNameSize);
    fPluginName[kNameSize - 1] = '\0';
}

Plugin::~Plugin() = default;

Plugin::State Plugin::SaveState() const {
    State s{};
    s.pluginRef = fPluginRef;
    std::memcpy(s.pluginName, fPluginName, kNameSize);
    s.basic = fBasic;
    s.suiteNesting = fSuiteNesting;
    s.appStartedNotifier = fAppStartedNotifier;
    s.accessSuite = fAccessSuite;
    s.pluginsSuite = fPluginsSuite;
    s.notifierSuite = fNotifierSuite;
    s.contextSuite = fContextSuite;
    s.admBasicSuite = fADMBasicSuite;
    return s;
}

void Plugin::SetPluginName(const char* name) {
    std::memset(fPluginName, 0, kNameSize);
    if (name != nullptr) std::strncpy(fPluginName, name, kNameSize - 1);
}

void Plugin::DeletePluginObject(uint32_t flags) {
    const BasicServices* basic = fBasic != nullptr ? fBasic : kit::CurrentBasicServices();
    kit::ObjectPrefix* prefix = kit::PrefixOf(this);
    void* block = prefix != nullptr ? prefix->block : dynamic_cast<void*>(this);
    this->~Plugin();
    if (prefix != nullptr) prefix->magic = 0;
    if ((flags & 1u) != 0) kit::FreeHostBlock(basic, block);
}

void Plugin::BeginHostCall(HostMessage* message) {
    if (message != nullptr && message->basic != nullptr) fBasic = message->basic;
}

// ---- suites ---------------------------------------------------------------

ErrorCode Plugin::AcquireRow(const char* name, int32_t version, const void** location) {
    const void* suite = nullptr;
    ErrorCode error = fBasic->AcquireSuite(name, version, &suite);
    if (error == kNoErr && suite == nullptr) {
        fBasic->ReleaseSuite(name, version);
        error = kSuiteNotFound;
    }
    if (location != nullptr) std::memcpy(location, &suite, sizeof suite);
    return error;
}

void Plugin::ReleaseRows(int baseRows, const kit::SuiteTableEntry* moduleEnd) {
    // Module rows first, in reverse order, then the base suites.
    if (fModuleSuites != nullptr) {
        for (const kit::SuiteTableEntry* row = moduleEnd; row != fModuleSuites;) {
            --row;
            fBasic->ReleaseSuite(row->name, row->version);
            if (row->location != nullptr) {
                const void* none = nullptr;
                std::memcpy(row->location, &none, sizeof none);
            }
        }
    }
    const void** baseLocations[kBaseSuiteCount] = {
        reinterpret_cast<const void**>(&fAccessSuite), reinterpret_cast<const void**>(&fPluginsSuite),
        reinterpret_cast<const void**>(&fNotifierSuite), reinterpret_cast<const void**>(&fContextSuite),
        reinterpret_cast<const void**>(&fADMBasicSuite)};
    for (int i = baseRows; i > 0; --i) {
        fBasic->ReleaseSuite(kit::kBaseSuites[i - 1].name, kit::kBaseSuites[i - 1].version);
        const void* none = nullptr;
        std::memcpy(baseLocations[i - 1], &none, sizeof none);
    }
}

ErrorCode Plugin::AcquireSuites() {
    if (fSuiteNesting > 0) {
        ++fSuiteNesting;
        return kNoErr;
    }
    if (fBasic == nullptr || fBasic->AcquireSuite == nullptr || fBasic->ReleaseSuite == nullptr) return kBadParameter;
    const void** baseLocations[kBaseSuiteCount] = {
        reinterpret_cast<const void**>(&fAccessSuite), reinterpret_cast<const void**>(&fPluginsSuite),
        reinterpret_cast<const void**>(&fNotifierSuite), reinterpret_cast<const void**>(&fContextSuite),
        reinterpret_cast<const void**>(&fADMBasicSuite)};
    for (int i = 0; i < kBaseSuiteCount; ++i) {
        const ErrorCode error = AcquireRow(kit::kBaseSuites[i].name, kit::kBaseSuites[i].version, baseLocations[i]);
        if (error != kNoErr) {
            ReleaseRows(i, fModuleSuites);
            return error;
        }
    }
    if (fModuleSuites != nullptr) {
        for (const kit::SuiteTableEntry* row = fModuleSuites; row->name != nullptr; ++row) {
            const ErrorCode error = AcquireRow(row->name, row->version, row->location);
            if (error != kNoErr) {
                if (fADMBasicSuite != nullptr && fADMBasicSuite->ErrorAlert != nullptr) {
                    char text[400];
                    std::snprintf(text, sizeof text, "Error: %s, suite: %s, version: %ld!",
                                  kit::ErrorCodeText(error).c_str(), row->name, static_cast<long>(row->version));
                    fADMBasicSuite->ErrorAlert(text);
                    kit::NoteReported(error);
                }
                ReleaseRows(kBaseSuiteCount, row);
                return error;
            }
        }
    }
    fSuiteNesting = 1;
    BaseSuitesChanged();
    return kNoErr;
}

void Plugin::ReleaseSuites() {
    if (fSuiteNesting <= 0) return;
    if (--fSuiteNesting == 0) ReleaseHeldSuites();
}

void Plugin::ReleaseAllSuites() {
    if (fSuiteNesting <= 0) return;
    fSuiteNesting = 0;
    ReleaseHeldSuites();
}

void Plugin::ReleaseHeldSuites() {
    if (fBasic == nullptr || fBasic->ReleaseSuite == nullptr) return;
    const kit::SuiteTableEntry* end = fModuleSuites;
    if (end != nullptr)
        while (end->name != nullptr) ++end;
    ReleaseRows(kBaseSuiteCount, end);
    BaseSuitesChanged();
}

// ---- operations -------------------------------------------------------------

ErrorCode Plugin::RegisterAtStartup(HostMessage* message) {
    if (message != nullptr) BeginHostCall(message);
    ErrorCode error = AcquireSuites();
    if (error != kNoErr) return error;
    if (fPluginsSuite->SetPluginName == nullptr || fNotifierSuite->AddNotifier == nullptr) return kBadParameter;
    error = fPluginsSuite->SetPluginName(fPluginRef, fPluginName);
    if (error != kNoErr) return error;
    char notifierName[kNameSize + 32];
    std::snprintf(notifierName, sizeof notifierName, "%s App Started Notifier", fPluginName);
    return fNotifierSuite->AddNotifier(fPluginRef, notifierName, kNotifierApplicationStarted, &fAppStartedNotifier);
}

ErrorCode Plugin::HandleApplicationStarted(NotifierMessage*) { return kNoErr; }
ErrorCode Plugin::HandleNotify(NotifierMessage*) { return kNoErr; }
ErrorCode Plugin::HandleMenuGo(MenuMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleFilterGetParameters(FilterMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleFilterGo(FilterMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleLiveEffectEditParameters(LiveEffectEditMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleLiveEffectGo(LiveEffectGoMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleMenuUpdate(MenuMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleToolMessage(const char*, ToolMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleFileFormatMessage(const char*, FileFormatMessage*) { return kMessageNotHandled; }
ErrorCode Plugin::HandleOtherMessage(const char*, const char*, void*) { return kMessageNotHandled; }

ErrorCode Plugin::ShutdownPlugin(HostMessage*) {
    ReleaseAllSuites();
    return kNoErr;
}

ErrorCode Plugin::UnloadPlugin(HostMessage*) {
    ReleaseAllSuites();
    return kNoErr;
}

ErrorCode Plugin::ReloadPlugin(HostMessage* message) {
    if (message != nullptr) BeginHostCall(message);
    if (SuitesHeld()) return kNoErr;
    return AcquireSuites();
}

void Plugin::ReportError(ErrorCode code, const char*, const char*, void*) { kit::ReportErrorCode(fBasic, code); }

ErrorCode Plugin::DispatchPluginMessage(const char* caller, const char* selector, void* message) {
    using kit::Equal;
    if (Equal(caller, kCallerNotifier)) {
        auto* m = static_cast<NotifierMessage*>(message);
        if (Equal(m->type, kNotifierApplicationStarted)) {
            const ErrorCode error = HandleApplicationStarted(m);
            if (error != kNoErr) return error;
        }
        if (Equal(selector, kSelectorNotify)) return HandleNotify(m);
        return kMessageNotHandled;
    }
    if (Equal(caller, kCallerMenu)) {
        auto* m = static_cast<MenuMessage*>(message);
        if (Equal(selector, kSelectorGo)) return HandleMenuGo(m);
        if (Equal(selector, kSelectorUpdate)) return HandleMenuUpdate(m);
        return kMessageNotHandled;
    }
    if (Equal(caller, kCallerFilter)) {
        auto* m = static_cast<FilterMessage*>(message);
        if (Equal(selector, kSelectorGetParameters)) return HandleFilterGetParameters(m);
        if (Equal(selector, kSelectorGo)) return HandleFilterGo(m);
        return kMessageNotHandled;
    }
    if (Equal(caller, kCallerLiveEffect)) {
        if (Equal(selector, kSelectorEditEffectParameters))
            return HandleLiveEffectEditParameters(static_cast<LiveEffectEditMessage*>(message));
        if (Equal(selector, kSelectorGoLiveEffect))
            return HandleLiveEffectGo(static_cast<LiveEffectGoMessage*>(message));
        return kMessageNotHandled;
    }
    if (Equal(caller, kCallerAccess) && Equal(selector, kSelectorUnload))
        return UnloadPlugin(static_cast<HostMessage*>(message));
    if (Equal(caller, kCallerTool)) return HandleToolMessage(selector, static_cast<ToolMessage*>(message));
    if (Equal(caller, kCallerFileFormat))
        return HandleFileFormatMessage(selector, static_cast<FileFormatMessage*>(message));
    return HandleOtherMessage(caller, selector, message);
}
