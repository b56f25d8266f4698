// Moving the selection as a person drags it with the selection tool.
#pragma once

#include <host/runtime/host.hpp>

#include <cstddef>

namespace plughost {

// Moves the selected art of the host's document by `by` (points, y up) as
// one undoable action: the action opens before the first change
// (Host::beginUndoableAction), so Host::undoChanges brings back the artwork
// as it was, and stays open until the next one or Host::forgetUndo.
// Selected art and all art inside a selected group or compound path moves
// whole (paths with their handles, text with its anchor, a symbol instance
// with its content), each piece as host::moveWhole moves it (a container
// whose every member moves, as one piece), so that the saved file places
// its element anew and what it refers to moves with it; a partly selected
// path moves only its selected anchors (with their handles) and handles.
// Art that is locked or hidden, or sits on a locked or hidden layer, stays.
// Answers the number of art objects that moved (containers not counted).
size_t moveSelection(host::Host& host, FloatPoint by);

}  // namespace plughost
