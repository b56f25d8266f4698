// Live effects in the document model. Art that carries live effects holds
// the art as drawn: modules that collect art see and change it. The effects
// run on a copy of it, and their output (Art::effectOutput) is what the art
// shows: what a saved file draws. The output belongs to the outermost art
// that carries effects; effects of art inside it have run on the copy first,
// so its output covers every path below it.
#pragma once

#include <host/model/document.hpp>

#include <cstdint>
#include <vector>

namespace host::inline model {

// The art itself when it is a path, else every path below it (members of
// compound paths included) in pre-order: the paths an EffectOutput lists.
void effectPaths(const Art& art, std::vector<const Art*>& out);
void effectPaths(Art& art, std::vector<Art*>& out);
std::vector<PathGeometry> effectPathGeometry(const Art& art);

// Whether art lies inside art that carries effects (its own don't count).
bool insideEffectArt(const Art& art);
// Art that carries effects and lies in no other such art: its effects' output
// is kept with it.
inline bool ownsEffectOutput(const Art& art) { return !art.effects().empty() && !insideEffectArt(art); }

// A hash of everything an effect run on art depends on: the kinds and paths
// of the art and everything below it, the effects there with their
// parameters, and the layer's title (effects pass over marker layers). Equal
// hashes: the output of the last run still holds.
uint64_t effectInputHash(const Art& art);

// What art shows of a path (the path or a member of art that owns an
// output): the output's path when the output lists it, else the path as drawn.
PathGeometry shownGeometry(const Art& path);

}  // namespace host::model
