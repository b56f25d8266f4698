// libFuzzer harness of the dialog-script reader: any bytes give a script
// or one error that says what is wrong, never a fault; a refused script
// leaves the loaded one as it was.
#include "check.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static host::Host host;
    host::DialogManager& dialogs = host.dialogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    FUZZ_CHECK(dialogs.loadScript(R"({"dialogs": [{"dialog": "Kept", "actions": [{"press": 1}]}]})", error));
    if (!dialogs.loadScript(text, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(dialogs.scriptEntries().size() == 1 && dialogs.scriptEntries()[0].dialog == "Kept");
    } else {
        for (const host::DialogScriptEntry& entry : dialogs.scriptEntries()) {
            (void)entry.describe();
            for (const host::DialogScriptAction& action : entry.actions) (void)action.describe();
        }
    }
    host::DialogScriptAction action;
    if (!host::parseDialogScriptAction(text, action, error)) FUZZ_CHECK(!error.empty());
    return 0;
}
