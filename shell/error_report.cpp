// The error report and the About box.
#include <shell/shell.hpp>

#include <cstring>

namespace shell {

namespace {

constexpr std::size_t kListTextSize = 256;

// Reads one entry of the error list; false when the read fails. The text is
// always terminated.
bool ReadErrorListEntry(PluginRef plugin, int32_t index, char (&text)[kListTextSize]) {
    text[0] = '\0';
    const ErrorCode error =
        sADMBasic->GetIndexString(plugin, kErrorMessageListId, index, text, static_cast<int32_t>(kListTextSize));
    text[kListTextSize - 1] = '\0';
    return error == kNoErr;
}

// The value of a code text: a decimal number when it starts with "-" or a
// digit, otherwise its first four characters as a four-character code.
bool CodeTextValue(char (&text)[kListTextSize], int32_t* value) {
    if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) return TextToNumber(text, kListTextSize, value);
    const unsigned char* code = ToLengthPrefixed(text, kListTextSize);
    if (code == nullptr) return false;
    *value = CodeFromText(code, kListTextSize);
    return true;
}

void CodeToDisplayText(ErrorCode code, char* out, std::size_t size) {
    const uint32_t upper = static_cast<uint32_t>(code) >> 16;
    if (upper == 0 || upper == 0xFFFF) {
        NumberToText(code, out, size);
        return;
    }
    unsigned char text[5];
    CodeToText(code, text, sizeof text);
    ToZeroTerminated(text, sizeof text);
    CopyCStringBounded(out, reinterpret_cast<const char*>(text), size);
}

}  // namespace

bool FindErrorMessage(HostMessage* message, ErrorCode code, ErrorDialogRecord* record) {
    if (message == nullptr || record == nullptr || sADMBasic == nullptr || sADMBasic->GetIndexString == nullptr)
        return false;
    const PluginRef plugin = message->plugin;

    // Pairs of code text and message from entry 1; the search ends at a match,
    // at a failed or empty read, or at the bound.
    int32_t messageEntry = 0;
    int32_t entry = 1;
    for (; entry < kErrorMessageListBound; entry += 2) {
        char text[kListTextSize];
        if (!ReadErrorListEntry(plugin, entry, text) || text[0] == '\0') break;
        int32_t value = 0;
        if (CodeTextValue(text, &value) && value == code) {
            messageEntry = entry + 1;
            break;
        }
    }
    if (messageEntry == 0) {
        if (entry == 1) return false;  // not a single pair: no message to fall back on
        messageEntry = entry - 1;      // the last pair's message, that of "<Others>"
    }

    char text[kListTextSize];
    if (!ReadErrorListEntry(plugin, messageEntry, text)) return false;
    std::memset(record, 0, sizeof *record);
    CopyCStringBounded(record->message, text, sizeof record->message);
    CodeToDisplayText(code, record->code, sizeof record->code);
    return true;
}

void ReportErrorCode(HostMessage* message, ErrorCode code) {
    if (code == kNoErr || code == kCancelled) return;
    // Without the item suite the box could not show its texts.
    if (sADMBasic == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return;
    ErrorDialogRecord record;
    if (!FindErrorMessage(message, code, &record)) return;
    ShowErrorDialog(message, &record);
}

ErrorCode ShowErrorDialog(HostMessage* message, ErrorDialogRecord* record) {
    if (sADMDialog == nullptr || sADMDialog->Modal == nullptr) return kNoErr;
    sADMDialog->Modal(message->plugin, "Error Dialog", kErrorDialogId, kDialogModal, InitErrorDialog, record, 0);
    return kNoErr;
}

ErrorCode InitErrorDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    if (ItemRef ok = sADMDialog->GetItem(dialog, kDialogOK); ok != nullptr) sADMItem->SetNotifyProc(ok, PassToDefaultNotify);
    const auto* record = static_cast<const ErrorDialogRecord*>(sADMDialog->GetUserData(dialog));
    if (record == nullptr) return kNoErr;
    if (ItemRef text = sADMDialog->GetItem(dialog, 2); text != nullptr) sADMItem->SetText(text, record->message);
    if (ItemRef text = sADMDialog->GetItem(dialog, 3); text != nullptr) sADMItem->SetText(text, record->code);
    return kNoErr;
}

int32_t ShowAboutDialog(HostMessage* message) {
    if (sADMDialog == nullptr || sADMDialog->Modal == nullptr) return 0;
    return sADMDialog->Modal(message->plugin, "About Dialog", kAboutDialogId, kDialogModal, InitAboutDialog, nullptr, 0);
}

ErrorCode InitAboutDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    if (ItemRef ok = sADMDialog->GetItem(dialog, kDialogOK); ok != nullptr) sADMItem->SetNotifyProc(ok, PassToDefaultNotify);
    return kNoErr;
}

}  // namespace shell
