// The parameter dialog of the filters that need selected path segments:
// header-only, since it joins the shell's dialog with the selection routine
// of geometry/, two libraries that do not link each other.
#ifndef CARTO_SHELL_SELECTED_PATHS_DIALOG_HPP
#define CARTO_SHELL_SELECTED_PATHS_DIALOG_HPP

#include <geometry/selection.hpp>
#include <shell/filters.hpp>
#include <shell/shell.hpp>

namespace shell {

// The common parameter dialog only when the selection holds path segments;
// otherwise the error box, with its own texts ("Message", "Code"), as a
// notice and kCancelled, so that the filter does not run.
inline ErrorCode RunParameterDialogForSelectedPaths(FilterMessage* message) {
    MemHandle matches = nullptr;
    int32_t matchCount = 0, segmentTotal = 0;
    const ErrorCode err = CollectSelectedPaths(&matches, &matchCount, &segmentTotal, 0);
    DisposeHandleIfSet(matches);
    if (err != kNoErr || segmentTotal == 0) {
        if (sADMDialog) sADMDialog->Modal(message->d.plugin, "", kErrorDialogId, kDialogModal, InitNoticeDialog, nullptr, 0);
        return kCancelled;
    }
    return RunParameterDialog(message);
}

}  // namespace shell

#endif
