#include "quenlor.hpp"

#include "diagram_builders.hpp"
#include "statistic_file.hpp"

#include <shell/file_formats.hpp>
#include <shell/filters.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <cstring>
#include <memory>

namespace quenlor {

namespace {

QuenlorGlobals* Globals() {
    return shell::GlobalsAs<QuenlorGlobals>();
}

// The notice that no statistic data has been imported.
void ShowNoDataNotice(HostMessage* message) {
    if (sADMDialog)
        sADMDialog->Modal(message->plugin, kNoDataDialogName, kNoDataDialogId, kDialogModal,
                          shell::InitNoticeDialog<151>, nullptr, 0);
}

// A new parameter block in the message, zero-filled.
ErrorCode NewParameterHandle(FilterMessage* message) {
    if (ErrorCode err = sMdMemory->NewHandle(static_cast<int32_t>(sizeof(DiagramParameters)), &message->parameters))
        return err;
    return message->parameters ? kNoErr : kOutOfMemory;
}

// The message's block, at least a record's size (grown with zeros when the
// host holds a smaller one); null when it cannot be had.
DiagramParameters* ParameterRecord(FilterMessage* message) {
    int32_t size = 0;
    if (sMdMemory->GetHandleSize(message->parameters, &size) != kNoErr) return nullptr;
    if (size < static_cast<int32_t>(sizeof(DiagramParameters)) &&
        sMdMemory->SetHandleSize(message->parameters, static_cast<int32_t>(sizeof(DiagramParameters))) != kNoErr)
        return nullptr;
    void* block = nullptr;
    if (sMdMemory->GetPointer(message->parameters, &block) != kNoErr) return nullptr;
    return static_cast<DiagramParameters*>(block);
}

ErrorCode RegisterAtStartup(HostMessage* message) {
    if (ErrorCode err = shell::RegisterFileFormat(message, kFormatName, kFormatName, kFormatExtension, kFormatOptions))
        return err;
    return shell::RegisterFilters(message);
}

// The file is read in "AI Go"; a successful read replaces the table.
ErrorCode FileFormatGetParameters(FileFormatMessage*) {
    return kNoErr;
}

ErrorCode FileFormatGo(FileFormatMessage* message) {
    QuenlorGlobals* globals = Globals();
    if (!globals) return kUnexpectedException;
    if (message->option == kFileFormatExport) {
        if (!globals->locationTable) {
            ShowNoDataNotice(&message->d);
            return kAlreadyReported;
        }
        return WriteStatisticData(*globals->locationTable, message->filePath);
    }
    if (message->option != kFileFormatOpen && message->option != kFileFormatPlace) return kNoErr;
    std::unique_ptr<LocationTable> table;
    if (ErrorCode err = ImportStatisticFile(message->filePath, message->option, table)) return err;
    if (table) {
        delete globals->locationTable;
        globals->locationTable = table.release();
        if (++globals->importSerial == 0) globals->importSerial = 1;
    }
    return kNoErr;
}

void PrepareForShutdown(HostMessage*) {
    if (QuenlorGlobals* globals = Globals()) {
        delete globals->locationTable;
        globals->locationTable = nullptr;
        globals->importSerial = 0;
    }
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Tirrow",
    .suiteTable = shell::kQuenlorTaviroSuiteTable,
    .filterCapacity = 10,
    .filterStringBound = 20,
    .filterName = kFilterName,
    .filterGoReturnsResult = true,
    .globals = shell::GlobalsLayoutOf<QuenlorGlobals>(),
    .parameters = {.blockSize = sizeof(DiagramParameters),
                   .writeDefaults = WriteDiagramDefaults,
                   .dialogName = kDialogName,
                   .init = nullptr},
    .hooks = {.registerAtStartup = RegisterAtStartup,
              .prepareForShutdown = PrepareForShutdown,
              .runParameterDialog = RunDiagramParameterDialog,
              .runFilter = RunDiagramFilter,
              .fileFormatGetParameters = FileFormatGetParameters,
              .fileFormatGo = FileFormatGo,
              .fileFormatCheck = shell::AnswerFileFormatCheck},
};

}  // namespace

LocationTable* CurrentLocationTable() {
    const QuenlorGlobals* globals = Globals();
    return globals ? globals->locationTable : nullptr;
}

ErrorCode RunDiagramParameterDialog(FilterMessage* message) {
    const QuenlorGlobals* globals = Globals();
    if (!globals) return kUnexpectedException;
    if (!sMdMemory) return kSuiteNotFound;

    if (!globals->locationTable) {
        // The block the following run gets draws nothing.
        if (!message->parameters) {
            if (ErrorCode err = NewParameterHandle(message)) return err;
        }
        if (DiagramParameters* record = ParameterRecord(message)) record->cancelled = 1;
        ShowNoDataNotice(&message->d);
        return kNoErr;
    }

    if (!message->parameters) {
        if (ErrorCode err = NewParameterHandle(message)) return err;
    }
    DiagramParameters* record = ParameterRecord(message);
    if (!record) return kOutOfMemory;
    if (record->mapScale == 0.0) {
        std::memset(record, 0, sizeof *record);
        WriteDiagramDefaults(record);
    }
    record->locationTable = globals->importSerial;
    record->cancelled = 0;
    record->importRequested = 0;

    // The main diagram dialog is not there yet: the run ends as a cancelled
    // one, keeps the record and writes no keys, and the filter draws nothing.
    record->cancelled = 1;
    return kNoErr;
}

}  // namespace quenlor

SHELL_MODULE(quenlor::kModule);
