// The parameter dialog of the filters that need selected path segments: the
// shell's dialog behind the selection routine. Header-only, so that the
// shell library does not link the art helpers.
#ifndef CARTO_ARTKIT_SELECTED_PATHS_DIALOG_HPP
#define CARTO_ARTKIT_SELECTED_PATHS_DIALOG_HPP

#include <artkit/selection.hpp>
#include <shell/filters.hpp>
#include <shell/shell.hpp>

namespace artkit {

// The common parameter dialog only when the selection holds path segments;
// otherwise the error box, with its own texts ("Message", "Code"), as a
// notice and kCancelled, so that the filter does not run.
inline ErrorCode RunParameterDialogForSelectedPaths(FilterMessage* message) {
    MemHandle matches = nullptr;
    int32_t matchCount = 0, segmentTotal = 0;
    const ErrorCode err = CollectSelectedPaths(&matches, &matchCount, &segmentTotal, 0);
    shell::DisposeHandleIfSet(matches);
    if (err != kNoErr || segmentTotal == 0) {
        if (sADMDialog)
            sADMDialog->Modal(message->d.plugin, "", shell::kErrorDialogId, kDialogModal, shell::InitNoticeDialog,
                              nullptr, 0);
        return kCancelled;
    }
    return shell::RunParameterDialog(message);
}

}  // namespace artkit

#endif
