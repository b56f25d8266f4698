// Fennick: the special-move tools. "Special Move" drags the selected anchor
// points of the selected paths with a linear fall-off: an anchor at the
// press point follows the pointer fully, one at the radius R or farther
// stays. "Range for Special Move" sets R by dragging: the drag's length,
// kept in millimetres in the document's dictionary ("Radius Range"), so
// each document has its own.
//
// Every drag event first undoes what the earlier events of the same press
// did and then applies the whole move from the press point to the pointer,
// so the artwork follows the pointer and a drag back to the press point
// leaves it as it was. Each drag event appends one message-log entry.
#ifndef FENNICK_FENNICK_HPP
#define FENNICK_FENNICK_HPP

#include <shell/module.hpp>

#include <sdk/sdk.h>

#include <cstdint>

namespace fennick {

// The module's record of the globals block: the tools and the pointer.
struct FennickGlobals : shell::PluginGlobals {
    ToolHandle moveTool;
    ToolHandle rangeTool;
    ToolHandle spareTools[2];  // two more tool slots that stay empty
    FloatPoint pressPoint;     // set at every press
    FloatPoint dragPoint;      // set at every drag event
};

// Resources: the tools' title and tip list, icons and cursors.
inline constexpr int32_t kToolStringList = 16100;
inline constexpr int32_t kFirstToolIcon = 16051;  // 16051 the move tool, 16052 the range tool
inline constexpr int32_t kMoveCursor = 16001;
inline constexpr int32_t kRangeCursor = 16002;

// The dictionary entry of the radius, a real in millimetres, and the radius
// used when a document has none (or one that is not a finite number).
inline constexpr const char* kRadiusKey = "Radius Range";
inline constexpr double kDefaultRadiusMm = 20.0;
inline constexpr double kPointsPerMm = 2.834647;

// What one special-move event did.
struct MoveCount {
    int32_t paths = 0;     // paths with at least one selected anchor
    int32_t segments = 0;  // selected anchors, moved or not
};

// Start-up: the plug-in's option bit 2, the two tools (one toolbox group),
// the About item. The first error ends it; a tool icon that the module's
// resources lack gives kBadToolIcon.
ErrorCode RegisterAtStartup(HostMessage* message);
ErrorCode RegisterTools(HostMessage* message);
ErrorCode DispatchPluginMessage(const char* caller, const char* selector, void* message);

// The radius of the current document in points: "Radius Range" in
// millimetres, 20 mm when the entry is absent, not a real or not finite.
double ReadRadius(DictionaryRef dictionary);

// One special-move event on the current document, from the artwork as it
// stands: every selected anchor of the selected paths within the radius of
// press moves with its handles by (1 - d / R) of drag - press and gets its
// corner flag; the event's message-log entry is appended. The first host
// error ends it (what was written stays) and is returned.
ErrorCode SpecialMove(FloatPoint press, FloatPoint drag, MoveCount* count = nullptr);

// One range event: the selected paths' segments rewritten as they are, the
// radius |drag - press| stored in millimetres, the event's entry appended.
ErrorCode SetRange(FloatPoint press, FloatPoint drag);

}  // namespace fennick

#endif
