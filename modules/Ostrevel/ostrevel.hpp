// Select Inside Areas: the user selects closed paths (the areas) on one layer
// and picks that layer and a mode in the dialog; every visible, unlocked path
// on the other layers that lies inside the areas is selected: completely
// (mode 0), with the centre of its bounds (mode 1) or with at least one
// anchor (mode 2). Nothing is ever deselected.
#ifndef OSTREVEL_OSTREVEL_HPP
#define OSTREVEL_OSTREVEL_HPP

#include <shell/popup_choice.hpp>

#include <sdk/sdk.h>

namespace ostrevel {

enum SelectionMode : int16_t { kCompletely = 0, kCentre = 1, kAnyAnchor = 2 };

// The operation on the current document with the given choices. Appends
// the message-log entry; the number of selected candidates is stored in
// selectedCount when it is not null. Host errors end the run at once.
ErrorCode SelectInsideAreas(const shell::PopupChoiceParameters& parameters, int32_t* selectedCount = nullptr);

// The dialog's init procedure.
ErrorCode InitDialog(DialogRef dialog);

}  // namespace ostrevel

#endif
