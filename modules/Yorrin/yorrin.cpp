// Intersection by linear path objects: the operation on the document, the
// parameter dialog and the module's description for the shell.
#include "yorrin.hpp"

#include <artkit/layers.hpp>
#include <artkit/selected_paths_dialog.hpp>
#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstring>
#include <new>

namespace yorrin {
namespace {

enum : int32_t { kItemSplit = 7, kItemCutterLayer = 8, kItemPrecision = 9 };
constexpr int32_t kLayerMenuId = 800;
constexpr int32_t kPrecisionMenuId = 801;

// A target with its result, computed before anything is written.
struct Target {
    ArtHandle art = nullptr;
    std::vector<std::vector<PathSegment>> paths;  // one whole path, or the pieces
    int32_t crossings = 0;
};

ErrorCode ReadPath(ArtHandle art, std::vector<PathSegment>& segments, bool& closed) {
    int16_t n = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
    int32_t isClosed = 0;
    if (ErrorCode err = sPath->GetPathClosed(art, &isClosed)) return err;
    closed = isClosed != 0;
    segments.resize(static_cast<std::size_t>(std::max<int16_t>(n, 0)));
    if (n > 0)
        if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
    return kNoErr;
}

// Writes the target's result into duplicates placed directly above it, then
// disposes of the target. The first duplicate is made from the target and
// cut down to its own segments; every further one is made from that short
// first one, which carries the same style, name, attributes and dictionary,
// so that no piece starts as a copy of the whole target. A failure disposes
// of this target's duplicates, so that no half-written one remains.
ErrorCode WriteTarget(const Target& target, bool split) {
    std::vector<ArtHandle> made;
    auto fail = [&](ErrorCode err) {
        for (ArtHandle art : made) sArt->DisposeArt(art);  // the result is not used
        return err;
    };
    for (const std::vector<PathSegment>& path : target.paths) {
        ArtHandle duplicate = nullptr;
        ArtHandle source = made.empty() ? target.art : made.front();
        if (ErrorCode err = sArt->DuplicateArt(source, kPlaceAbove, target.art, &duplicate)) return fail(err);
        made.push_back(duplicate);
        if (split)
            if (ErrorCode err = sPath->SetPathClosed(duplicate, 0)) return fail(err);
        const auto n = static_cast<int16_t>(path.size());
        if (ErrorCode err = sPath->SetPathSegmentCount(duplicate, n)) return fail(err);
        if (ErrorCode err = sPath->SetPathSegments(duplicate, 0, n, path.data())) return fail(err);
    }
    if (ErrorCode err = sArt->DisposeArt(target.art)) return fail(err);
    return kNoErr;
}

}  // namespace

void WriteDefaults(void* block) {
    IntersectParameters defaults{};
    defaults.splitPaths = 1;
    defaults.bezierPrecision = 1;
    // The title is not written at creation: the block keeps its zeros.
    std::memcpy(block, &defaults, sizeof defaults.cutterLayerEntry);
    std::memcpy(static_cast<char*>(block) + offsetof(IntersectParameters, splitPaths), &defaults.splitPaths,
                sizeof defaults.splitPaths + sizeof defaults.bezierPrecision);
}

IntersectParameters ClampedParameters(const IntersectParameters& block) {
    IntersectParameters parameters = block;
    parameters.bezierPrecision = std::clamp(parameters.bezierPrecision, 1, 3);
    parameters.cutterLayerTitle[sizeof parameters.cutterLayerTitle - 1] = '\0';
    return parameters;
}

ErrorCode IntersectSelection(const IntersectParameters& block, RunSummary* summary) {
    const IntersectParameters parameters = ClampedParameters(block);
    const bool split = parameters.splitPaths != 0;
    const auto precision = static_cast<int16_t>(parameters.bezierPrecision);

    artkit::MatchGuard matches;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPaths(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;

    RunSummary result;
    std::vector<Target> changed;
    // Every result is computed before the first change, so that a failed
    // allocation leaves the document as it was.
    try {
        CutterSet cutters;
        std::vector<ArtHandle> targetArts;
        std::vector<PathSegment> segments;
        char title[shell::kLayerTitleSize];
        for (int32_t i = 0; i < count; ++i) {
            ArtHandle art = nullptr;
            if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
            if (ErrorCode err = artkit::GetLayerTitleOfArt(art, title, static_cast<int32_t>(sizeof title))) return err;
            bool closed = false;
            if (ErrorCode err = ReadPath(art, segments, closed)) return err;
            if (segments.size() < 2) continue;
            if (std::strcmp(title, parameters.cutterLayerTitle) == 0)
                cutters.AddCutter(segments, closed);
            else
                targetArts.push_back(art);
        }
        const PieceIndex index(cutters);
        for (ArtHandle art : targetArts) {
            bool closed = false;
            if (ErrorCode err = ReadPath(art, segments, closed)) return err;
            std::vector<TargetPoint> points = TargetPoints(segments, closed);
            const int32_t crossings = CutTarget(points, TargetBox(points), cutters, index, precision);
            if (crossings == 0) continue;
            Target target{art, {}, crossings};
            if (split)
                target.paths = SplitTarget(points, closed);
            else
                target.paths.push_back(WholeTarget(points, closed));
            // A path holds at most 32,767 segments: such a target stays.
            const bool fits = std::all_of(target.paths.begin(), target.paths.end(), [](const auto& path) {
                return path.size() <= static_cast<std::size_t>(kMaxPathSegments);
            });
            if (fits) {
                changed.push_back(std::move(target));
            } else {
                char name[256] = {};
                sArt->GetArtName(art, name, static_cast<int32_t>(sizeof name), nullptr);
                result.targetsTooLong.emplace_back(name);
            }
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    for (const Target& target : changed) {
        if (ErrorCode err = WriteTarget(target, split)) return err;
        result.crossings += target.crossings;
        ++result.targetsChanged;
    }
    changed.clear();

    MessageLogEntry entry("Intersection by linear Path Objects");
    entry.AddLine("Anzahl Schnittpunkte: %d", result.crossings);
    // A target whose result would hold more segments than a path can stays
    // as it is, named here.
    for (const std::string& name : result.targetsTooLong)
        entry.AddLineText(("unveraendert, mehr als 32767 Segmente: " + (name.empty() ? std::string("(ohne Namen)") : name))
                              .c_str());
    AppendMessageLogEntry(entry);
    if (summary) *summary = result;
    return kNoErr;
}

namespace {

void ReadIntersectDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<IntersectParameters>(dialog);
    if (block == nullptr) return;
    ItemRef layers = shell::DialogItem(dialog, kItemCutterLayer);
    block->cutterLayerEntry = static_cast<int16_t>(shell::ReadActiveEntryPosition(layers));
    shell::ReadActiveEntryText(layers, block->cutterLayerTitle, sizeof block->cutterLayerTitle);
    if (ItemRef box = shell::DialogItem(dialog, kItemSplit)) block->splitPaths = sADMItem->GetIntValue(box);
    block->bezierPrecision = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kItemPrecision)) + 1;
}

}  // namespace

ErrorCode InitIntersectDialog(DialogRef dialog) {
    if (sADMItem == nullptr) return kNoErr;
    IntersectParameters parameters{};
    if (const auto* block = shell::DialogBlock<IntersectParameters>(dialog))
        parameters = ClampedParameters(*block);
    else
        WriteDefaults(&parameters);
    shell::SetUpLayerPopup(dialog, kItemCutterLayer, kLayerMenuId, shell::LayerChoice::kWithSelectedArtAnyState,
                           parameters.cutterLayerEntry);
    if (ItemRef box = shell::DialogItem(dialog, kItemSplit)) sADMItem->SetBooleanValue(box, parameters.splitPaths != 0);
    shell::SetUpPopup(dialog, kItemPrecision, kPrecisionMenuId, parameters.bezierPrecision);
    shell::HookItem(dialog, kDialogOK, ReadIntersectDialog);
    return kNoErr;
}

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Yorrin",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Yorrin Filter",
    .parameters = {.blockSize = sizeof(IntersectParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Dellmor Plug-in Dialog",
                   .init = InitIntersectDialog},
    .hooks = {.runParameterDialog = artkit::RunParameterDialogForSelectedPaths,
              .runFilter = shell::RunOnParametersOrDefaults<
                  IntersectParameters, WriteDefaults,
                  [](const IntersectParameters& p) { return IntersectSelection(p); }>},
};

}  // namespace
}  // namespace yorrin

SHELL_MODULE(yorrin::kModule);
