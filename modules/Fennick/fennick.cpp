#include "fennick.hpp"

#include <artkit/selection.hpp>
#include <geometry/float_rounding.hpp>
#include <geometry/geometry.hpp>
#include <messagelog/message_log.hpp>
#include <shell/scoped.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <sdk/kit/about_plugins_helper.hpp>

#include <cmath>
#include <cstdint>

namespace fennick {

namespace {

constexpr int32_t kToolTextSize = 256;
// The plug-in option that start-up adds to what the host has.
constexpr int32_t kPluginOptionBit2 = 2;
// The tools track the cursor.
constexpr int32_t kToolTracksCursor = 1;
// "No tool": the first tool starts a group and a toolset of its own.
const ToolHandle kNoTool = reinterpret_cast<ToolHandle>(static_cast<intptr_t>(-2));

FennickGlobals* Globals() {
    return shell::GlobalsAs<FennickGlobals>();
}

ErrorCode RegisterMenuItems(HostMessage* message) {
    return shell::RegisterAboutMenuItem(message);
}

ErrorCode HandleMenuGo(MenuMessage* message) {
    const FennickGlobals* globals = Globals();
    if (globals != nullptr && message != nullptr && message->menuItem != nullptr &&
        message->menuItem == globals->aboutMenuItem)
        SDKAboutPluginsHelper().PopAboutBox(&message->d, "About Fennick", "Special Move und Range for Special Move");
    return kNoErr;
}

ErrorCode HandleToolTrackCursor(ToolMessage* message) {
    const FennickGlobals* globals = Globals();
    if (globals == nullptr || message == nullptr || sTool == nullptr) return kNoErr;
    const int32_t cursor = message->tool == globals->rangeTool ? kRangeCursor : kMoveCursor;
    // A cursor the host cannot find or show is no error.
    (void)sTool->SetToolCursor(message->d.plugin, cursor);
    return kNoErr;
}

ErrorCode HandleToolMouseDown(ToolMessage* message) {
    if (FennickGlobals* globals = Globals(); globals != nullptr && message != nullptr)
        globals->pressPoint = message->cursor;
    return kNoErr;
}

ErrorCode HandleToolMouseDrag(ToolMessage* message) {
    FennickGlobals* globals = Globals();
    if (globals == nullptr || message == nullptr) return kNoErr;
    // Back to the artwork as it was at the press: every event applies the whole move.
    if (ErrorCode error = sUndo->UndoChanges()) return error;
    globals->dragPoint = message->cursor;
    if (message->tool == globals->moveTool) return SpecialMove(globals->pressPoint, globals->dragPoint);
    if (message->tool == globals->rangeTool) return SetRange(globals->pressPoint, globals->dragPoint);
    return kNoErr;
}

// Every segment of every path of the set goes through visit(path, index,
// segment, state); the first error ends the walk.
template <class Visit>
ErrorCode ForEachSegment(ArtSetHandle set, int32_t count, Visit&& visit) {
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle path = nullptr;
        if (ErrorCode error = sArtSet->IndexArtSet(set, i, &path)) return error;
        int16_t segments = 0;
        if (ErrorCode error = sPath->GetPathSegmentCount(path, &segments)) return error;
        for (int16_t k = 0; k < segments; ++k) {
            PathSegment segment{};
            if (ErrorCode error = sPath->GetPathSegments(path, k, 1, &segment)) return error;
            int16_t state = kSegmentNotSelected;
            if (ErrorCode error = sPath->GetPathSegmentSelected(path, k, &state)) return error;
            if (ErrorCode error = visit(i, path, k, segment, state)) return error;
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode RegisterAtStartup(HostMessage* message) {
    if (message == nullptr || sPlugin == nullptr) return kUnexpectedException;
    int32_t options = 0;
    if (ErrorCode error = sPlugin->GetPluginOptions(message->plugin, &options)) return error;
    if (ErrorCode error = sPlugin->SetPluginOptions(message->plugin, options | kPluginOptionBit2)) return error;
    if (ErrorCode error = RegisterTools(message)) return error;
    return RegisterMenuItems(message);
}

ErrorCode RegisterTools(HostMessage* message) {
    FennickGlobals* globals = Globals();
    if (globals == nullptr || message == nullptr || sTool == nullptr || sADMBasic == nullptr || sADMIcon == nullptr)
        return kUnexpectedException;
    ToolHandle* handles[2] = {&globals->moveTool, &globals->rangeTool};
    char firstTitle[kToolTextSize] = {};
    for (int32_t i = 0; i < 2; ++i) {
        char title[kToolTextSize] = {};
        char tip[kToolTextSize] = {};
        if (ErrorCode error = sADMBasic->GetIndexString(message->plugin, kToolStringList, 2 * i + 1, title, kToolTextSize))
            return error;
        if (ErrorCode error = sADMBasic->GetIndexString(message->plugin, kToolStringList, 2 * i + 2, tip, kToolTextSize))
            return error;
        const int32_t iconId = kFirstToolIcon + i;
        // The tool names its icon by id; the icon object only shows that it is there.
        IconRef icon = sADMIcon->GetFromResource(message->plugin, iconId, 0);
        const int32_t iconType = sADMIcon->GetType(icon);
        if (icon != nullptr) sADMIcon->Destroy(icon);
        if (iconType == kIconTypeUnknown) return kBadToolIcon;

        ToolHandle group = kNoTool;
        if (i == 0) {
            shell::CopyCStringBounded(firstTitle, title, sizeof firstTitle);
        } else if (ErrorCode error = sTool->GetToolHandleFromName(firstTitle, &group)) {
            return error;
        }
        const ToolData data{title, tip, iconId, group, group};
        if (ErrorCode error = sTool->AddTool(message->plugin, title, &data, kToolTracksCursor, handles[i]))
            return error;
    }
    return kNoErr;
}

ErrorCode DispatchPluginMessage(const char* caller, const char* selector, void* message) {
    using shell::IsEqual;
    if (IsEqual(caller, kCallerMenu)) {
        if (IsEqual(selector, kSelectorGo)) return HandleMenuGo(static_cast<MenuMessage*>(message));
        return kNoErr;
    }
    if (IsEqual(caller, kCallerTool)) {
        ToolMessage* tool = static_cast<ToolMessage*>(message);
        if (IsEqual(selector, kSelectorTrackCursor)) return HandleToolTrackCursor(tool);
        if (IsEqual(selector, kSelectorMouseDown)) return HandleToolMouseDown(tool);
        if (IsEqual(selector, kSelectorMouseDrag)) return HandleToolMouseDrag(tool);
        return kNoErr;  // edit options, mouse up, select, deselect
    }
    return kNoErr;
}

double ReadRadius(DictionaryRef dictionary) {
    double millimetres = kDefaultRadiusMm;
    const DictKey key = sDictionary->Key(kRadiusKey);
    float stored = 0.0f;
    if (sDictionary->IsKnown(dictionary, key) != 0 && sDictionary->GetRealEntry(dictionary, key, &stored) == kNoErr &&
        std::isfinite(stored))
        millimetres = stored;
    return millimetres * kPointsPerMm;
}

ErrorCode SpecialMove(FloatPoint press, FloatPoint drag, MoveCount* count) {
    const double dx = static_cast<double>(drag.x) - press.x;
    const double dy = static_cast<double>(drag.y) - press.y;
    artkit::ArtSetGuard selection;
    int32_t paths = 0;
    if (ErrorCode error = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPath, &paths, 0)) return error;
    shell::ScopedDictionary document;
    if (ErrorCode error = sDocument->GetDocumentDictionary(&document.dictionary)) return error;
    const double radius = ReadRadius(document.dictionary);

    MoveCount moved;
    int32_t lastPath = -1;
    const ErrorCode error =
        ForEachSegment(selection.set, paths, [&](int32_t i, ArtHandle path, int16_t k, PathSegment segment,
                                                 int16_t state) -> ErrorCode {
            // Only an anchor that is selected itself takes part; a selected handle alone does not.
            if (state != kSegmentAnchorSelected) return kNoErr;
            ++moved.segments;
            if (i != lastPath) ++moved.paths;
            lastPath = i;
            const double d = ComputeDistance(press.x, press.y, segment.anchor.x, segment.anchor.y);
            if (radius > d) {
                const double f = (radius - d) / radius;
                for (FloatPoint* point : {&segment.in, &segment.anchor, &segment.out}) {
                    point->x = RoundToFloat(point->x + f * dx);
                    point->y = RoundToFloat(point->y + f * dy);
                }
                segment.corner = 1;
            }
            return sPath->SetPathSegments(path, k, 1, &segment);
        });
    if (error != kNoErr) return error;
    if (count != nullptr) *count = moved;
    MessageLogEntry entry("Special Move");
    entry.SetLineCount("2");
    entry.AddLine("Anzahl bewegter Paths: %d", static_cast<int>(moved.paths));
    entry.AddLine("Anzahl bewegter Punkte: %d", static_cast<int>(moved.segments));
    (void)AppendMessageLogEntry(entry);
    return kNoErr;
}

ErrorCode SetRange(FloatPoint press, FloatPoint drag) {
    artkit::ArtSetGuard selection;
    int32_t paths = 0;
    if (ErrorCode error = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPath, &paths, 0)) return error;
    // The selected paths are rewritten as they are.
    if (ErrorCode error = ForEachSegment(selection.set, paths,
                                         [](int32_t, ArtHandle path, int16_t k, PathSegment segment, int16_t) {
                                             return sPath->SetPathSegments(path, k, 1, &segment);
                                         }))
        return error;
    const double radius = ComputeDistance(press.x, press.y, drag.x, drag.y);
    const double millimetres = radius / kPointsPerMm;
    shell::ScopedDictionary document;
    if (ErrorCode error = sDocument->GetDocumentDictionary(&document.dictionary)) return error;
    if (ErrorCode error =
            sDictionary->SetRealEntry(document.dictionary, sDictionary->Key(kRadiusKey), static_cast<float>(millimetres)))
        return error;
    MessageLogEntry entry("Range for Special Move");
    entry.SetLineCount("1");
    entry.AddLine("Radius des Anwendungsbereiches: %5.2f", millimetres);
    (void)AppendMessageLogEntry(entry);
    return kNoErr;
}

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Fennick",
    .suiteTable = shell::kFennickSuiteTable,
    .globals = shell::GlobalsLayoutOf<FennickGlobals>(),
    .hooks = {.registerAtStartup = RegisterAtStartup, .dispatchPluginMessage = DispatchPluginMessage},
};

}  // namespace

}  // namespace fennick

SHELL_MODULE(fennick::kModule);
