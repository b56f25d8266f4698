// Moving art whole in a document read from SVG, so that its file follows.
#pragma once

#include <host/model/document.hpp>

#include <vector>

namespace host::inline svg {

// Moves each piece whole by `by` (points, y up): its points, its text's anchor and
// everything it holds, as one piece (a symbol instance as
// Document::transform moves it). Art read from a file keeps the move in
// Art::moved (and notes beside what was read), so that the writer places its element anew by
// a translation before its own transform instead of writing its geometry
// anew: what the element refers to in its own coordinates (gradients and
// patterns in user space, clip paths, masks, a flowed text's shape) and the
// lines of a text move with it, and the geometry as read is kept wherever
// nothing else changed it since. The clones of moved art (<use>s of it, or of what holds it) move with it
// in the model, as their <use>s draw it, and each art moves once: pieces hold
// no art inside another.
void moveWhole(Document& document, const std::vector<Art*>& pieces, FloatPoint by);

}  // namespace host::svg
