#include "quenlor.hpp"

#include "diagram_builders.hpp"
#include "diagram_dialog.hpp"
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
            ShowDiagramNotice(message->d.plugin, kNoDataDialogId, kNoDataDialogName);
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
        ReleaseTriangleStore(globals->triangle);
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

}  // namespace quenlor

SHELL_MODULE(quenlor::kModule);
