#include "taviro.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/file_formats.hpp>
#include <shell/filters.hpp>
#include <shell/shell.hpp>
#include <shell/strings.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <sdk/kit/unicode_string.hpp>

#include <cstring>
#include <string>

namespace taviro {
namespace {

constexpr size_t kNameSize = 101;  // the reference object's name is read into this buffer
constexpr int32_t kNoticeDialogId = 16051;

// A host Unicode string for the names, disposed on every way out.
struct UnicodeStringGuard {
    UnicodeStringHandle handle = nullptr;
    ~UnicodeStringGuard() {
        if (handle && sUnicodeString) sUnicodeString->DisposeUnicodeString(handle);
    }
};

bool IsRenamedKind(int16_t type) {
    return type == kGroupArt || type == kPathArt || type == kCompoundPathArt || type == kSymbolArt;
}

// The first object of the symbol reference layer must be there and
// readable; its name and bounds are not used further. found is false, with
// result 0, when the layer or the object is missing.
ErrorCode ReadSymbolReference(bool& found) {
    found = false;
    LayerHandle layer = nullptr;
    const ErrorCode lookup = sLayer->GetLayerByTitle(&layer, kSymbolReferenceLayer);
    if (lookup == kNotFound || (lookup == kNoErr && layer == nullptr)) return kNoErr;
    if (lookup != kNoErr) return lookup;
    ArtHandle group = nullptr;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &group)) return err;
    ArtHandle first = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(group, &first)) return err;
    if (first == nullptr) return kNoErr;
    char name[kNameSize];
    if (ErrorCode err = sArt->GetArtName(first, name, static_cast<int32_t>(sizeof name), nullptr)) return err;
    FloatRect bounds{};
    if (ErrorCode err = sArt->GetArtBounds(first, &bounds)) return err;
    found = true;
    return kNoErr;
}

}  // namespace

ErrorCode ChangeNames(const RenameTable* table, ChangeNamesCounts* counts) {
    if (!sLayer || !sArt || !sArtSet || !sUnicodeString) return kSuiteNotFound;
    bool found = false;
    if (ErrorCode err = ReadSymbolReference(found)) return err;
    if (!found) return kNoErr;

    const int32_t stored = table ? table->StoredCount() : 0;

    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByExtendedKind(
            &selected.set, artkit::kArtKindPath | artkit::kArtKindSymbol | artkit::kArtKindGroup | artkit::kArtKindCompound, &count, 0))
        return err;

    UnicodeStringGuard hostName;
    if (ErrorCode err = sUnicodeString->NewUnicodeString(&hostName.handle)) return err;
    int32_t renamed = 0;
    ai::UnicodeString name;
    std::u16string newName;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (!IsRenamedKind(type)) continue;
        if (ErrorCode err = sArt->GetArtNameUnicode(art, hostName.handle, nullptr)) return err;
        if (ErrorCode err = ai::UnicodeString::FromHost(*sUnicodeString, hostName.handle, name)) return err;

        const int32_t rule = table ? table->FirstMatch(name.Utf16()) : -1;
        if (rule < 0) {
            if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, kArtSelected)) return err;
            continue;
        }
        ReplaceFirstText(name.Utf16(), table->OldText(rule), table->NewText(rule), newName);
        if (ErrorCode err = ai::UnicodeString(newName).ToHost(*sUnicodeString, hostName.handle)) return err;
        if (ErrorCode err = sArt->SetArtNameUnicode(art, hostName.handle)) return err;
        ++renamed;
        if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, 0)) return err;
    }

    MessageLogEntry entry("Change Names");
    entry.AddLine("Gespeicherte Objektnamen %d", stored);
    entry.AddLine("Ausgetauschte Objektnamen %d", renamed);
    entry.SetLineCount("2");
    ErrorCode result = AppendMessageLogEntry(entry);
    if (result == kAlreadyReported) result = kNoErr;
    if (counts) *counts = ChangeNamesCounts{stored, renamed};
    return result;
}

ErrorCode ReadRenameTableFile(const char* path, std::unique_ptr<RenameTable>& table) {
    std::string bytes;
    if (!shell::ReadFileBytes(path, bytes, kMaxRenameTableBytes)) return kFileError;
    if (shell::IsUtf16Text(bytes)) {
        MessageLogEntry entry(kRenameTableErrorTitle);
        entry.AddLine("Die Umbenennungstabelle wurde nicht gelesen:");
        entry.AddLine("No ANSI/ASCII, it's UNICODE or any UTF Format");
        entry.AddLine("Die Datei als Text (Tabstopp-getrennt) in ANSI (Windows-1252) speichern!");
        entry.SetLineCount("3");
        const ErrorCode logged = AppendMessageLogEntry(entry);
        return logged == kAlreadyReported ? kNoErr : logged;
    }
    table = std::make_unique<RenameTable>(RenameTable::Read(bytes));
    return kNoErr;
}

// ---- the parameter dialog ---------------------------------------------------

void WriteDefaults(void* block) {
    auto* p = static_cast<ChangeNamesParameters*>(block);
    std::memset(p, 0, sizeof *p);
    p->layerNames = 1;
    p->selectedObjectNames = 0;
}

ErrorCode InitDialog(DialogRef dialog) {
    const auto* block = shell::DialogBlock<ChangeNamesParameters>(dialog);
    if (sADMItem) {
        if (ItemRef layers = shell::DialogItem(dialog, kLayerNamesItem)) {
            sADMItem->SetBooleanValue(layers, block ? block->layerNames : 1);
            sADMItem->Activate(layers, 1);
        }
        if (ItemRef objects = shell::DialogItem(dialog, kSelectedObjectNamesItem)) {
            sADMItem->SetBooleanValue(objects, block ? block->selectedObjectNames : 0);
            sADMItem->Activate(objects, 1);
            sADMItem->SetNotifyProc(objects, shell::OnCheckboxEnableItem8);
        }
    }
    shell::HookItem(dialog, kDialogOK, StoreCheckBoxes);
    return kNoErr;
}

void StoreCheckBoxes(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<ChangeNamesParameters>(dialog);
    if (!block) return;
    if (ItemRef layers = shell::DialogItem(dialog, kLayerNamesItem))
        block->layerNames = sADMItem->GetBooleanValue(layers) != 0 ? 1 : 0;
    if (ItemRef objects = shell::DialogItem(dialog, kSelectedObjectNamesItem))
        block->selectedObjectNames = sADMItem->GetBooleanValue(objects) != 0 ? 1 : 0;
}

namespace {

TaviroGlobals* Globals() {
    return shell::GlobalsAs<TaviroGlobals>();
}

// Without a selected path (or only paths without segments) the dialog is
// not shown: the notice box is, and the filter is cancelled.
ErrorCode RunParameterDialog(FilterMessage* message) {
    MemHandle matches = nullptr;
    int32_t matchCount = 0;
    int32_t segments = 0;
    const ErrorCode err = artkit::CollectSelectedPaths(&matches, &matchCount, &segments, 0);
    shell::DisposeHandleIfSet(matches);
    if (err != kNoErr || segments == 0) {
        if (sADMDialog)
            sADMDialog->Modal(message->d.plugin, "Error Dialog", kNoticeDialogId, kDialogModal, shell::InitNoticeDialog,
                              nullptr, 0);
        return kCancelled;
    }
    return shell::RunParameterDialog(message);
}

ErrorCode RunFilter(FilterMessage*) {
    const TaviroGlobals* globals = Globals();
    return ChangeNames(globals ? globals->renameTable : nullptr);
}

ErrorCode RegisterAtStartup(HostMessage* message) {
    if (ErrorCode err = shell::RegisterFileFormat(message, kFormatName, kFormatMenuTitle, "txt", kFileFormatPlace))
        return err;
    return shell::RegisterFilters(message);
}

// Nothing to prepare: the table is made by "AI Go" and replaces the
// current one only when the file was read.
ErrorCode FileFormatGetParameters(FileFormatMessage*) {
    return kNoErr;
}

ErrorCode FileFormatGo(FileFormatMessage* message) {
    if (message->option != kFileFormatPlace) return kNoErr;
    TaviroGlobals* globals = Globals();
    if (!globals) return kUnexpectedException;
    std::unique_ptr<RenameTable> table;
    if (ErrorCode err = ReadRenameTableFile(message->filePath, table)) return err;
    delete globals->renameTable;
    globals->renameTable = table.release();
    return kNoErr;
}

void PrepareForShutdown(HostMessage*) {
    if (TaviroGlobals* globals = Globals()) {
        delete globals->renameTable;
        globals->renameTable = nullptr;
    }
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Ebbrin",
    .suiteTable = shell::kQuenlorTaviroSuiteTable,
    .filterCapacity = 10,
    .filterStringBound = 20,
    .filterName = "Diagrams",
    .filterGoReturnsResult = true,
    .globals = shell::GlobalsLayoutOf<TaviroGlobals>(),
    .parameters = {.blockSize = sizeof(ChangeNamesParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Ebbrin Plug-in Dialog",
                   .init = InitDialog},
    .hooks = {.registerAtStartup = RegisterAtStartup,
              .prepareForShutdown = PrepareForShutdown,
              .runParameterDialog = RunParameterDialog,
              .runFilter = RunFilter,
              .fileFormatGetParameters = FileFormatGetParameters,
              .fileFormatGo = FileFormatGo,
              .fileFormatCheck = shell::AnswerFileFormatCheck},
};

}  // namespace
}  // namespace taviro

SHELL_MODULE(taviro::kModule);
