#include "quarvik.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace quarvik {
namespace {

constexpr int32_t kToleranceDecimals = 7;
constexpr int32_t kLockedOrHidden = kArtLocked | kArtHidden;

ErrorCode ReadSegments(ArtHandle art, int16_t count, std::vector<PathSegment>& segments) {
    segments.resize(static_cast<std::size_t>(std::max<int16_t>(count, 0)));
    if (count <= 0) return kNoErr;
    return sPath->GetPathSegments(art, 0, count, segments.data());
}

ErrorCode IsLockedOrHidden(ArtHandle art, bool& lockedOrHidden) {
    int32_t attrs = 0;
    const ErrorCode err = sArt->GetArtUserAttr(art, kLockedOrHidden, &attrs);
    lockedOrHidden = (attrs & kLockedOrHidden) != 0;
    return err;
}

ErrorCode Select(ArtHandle art) { return sArt->SetArtUserAttr(art, kArtSelected, kArtSelected); }

// The only selected path, or kSelectionInvalid when there is not exactly one
// (paths inside groups count too).
ErrorCode TheSelectedPath(ArtHandle& path) {
    path = nullptr;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;
    if (count != 1) return kSelectionInvalid;
    return sArtSet->IndexArtSet(selected.set, 0, &path);
}

// Selects the group's direct children that are paths and neither locked nor
// hidden; their number goes to selected.
ErrorCode SelectPathsOfGroup(ArtHandle group, int64_t& selected) {
    selected = 0;
    ArtHandle child = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(group, &child)) return err;
    while (child) {
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(child, &type)) return err;
        if (type == kPathArt) {
            bool skip = false;
            if (ErrorCode err = IsLockedOrHidden(child, skip)) return err;
            if (!skip) {
                if (ErrorCode err = Select(child)) return err;
                ++selected;
            }
        }
        if (ErrorCode err = sArt->GetArtSibling(child, &child)) return err;
    }
    return kNoErr;
}

// What a matching path selects by the mode.
class MatchSelector {
public:
    MatchSelector(int16_t mode, SelectCounts& counts) : mode_(mode), counts_(counts) {}

    ErrorCode Select(ArtHandle path) {
        if (mode_ == kSelectSamePaths) return SelectPath(path);
        if (mode_ == kSelectCompleteGroups) return SelectGroupOf(path);
        return kNoErr;
    }

private:
    // The path, unless its parent is a locked or hidden group (a layer's own
    // group included).
    ErrorCode SelectPath(ArtHandle path) {
        ArtHandle parent = nullptr;
        if (ErrorCode err = sArt->GetArtParent(path, &parent)) return err;
        if (parent) {
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(parent, &type)) return err;
            if (type == kGroupArt) {
                bool skip = false;
                if (ErrorCode err = IsLockedOrHidden(parent, skip)) return err;
                if (skip) return kNoErr;
            }
        }
        return SelectAndCount(path);
    }

    // Every path of the group that holds the path (a group inside a layer,
    // not the layer's own), counting the group and each path once per match;
    // the path alone when no such group holds it.
    ErrorCode SelectGroupOf(ArtHandle path) {
        ArtHandle parent = nullptr, grandparent = nullptr;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtParent(path, &parent)) return err;
        if (parent) {
            if (ErrorCode err = sArt->GetArtType(parent, &type)) return err;
            if (ErrorCode err = sArt->GetArtParent(parent, &grandparent)) return err;
        }
        if (!parent || type != kGroupArt || !grandparent) return SelectAndCount(path);

        bool skip = false;
        if (ErrorCode err = IsLockedOrHidden(parent, skip)) return err;
        if (skip) return kNoErr;
        // A group is walked once: further matches in it would select the same
        // paths again, so they only add the same counts (a group of many equal
        // symbols stays linear).
        auto known = groupPaths_.find(parent);
        if (known == groupPaths_.end()) {
            int64_t selected = 0;
            if (ErrorCode err = SelectPathsOfGroup(parent, selected)) return err;
            known = groupPaths_.emplace(parent, selected).first;
        }
        ++counts_.groups;
        counts_.paths += known->second;
        return kNoErr;
    }

    ErrorCode SelectAndCount(ArtHandle path) {
        if (ErrorCode err = quarvik::Select(path)) return err;
        ++counts_.paths;
        return kNoErr;
    }

    int16_t mode_;
    SelectCounts& counts_;
    std::unordered_map<ArtHandle, int64_t> groupPaths_;  // paths each walked group selected
};

}  // namespace

bool SameGeometry(const PathSegment* reference, const PathSegment* candidate, std::size_t count, float tolerance) {
    if (count == 0) return true;
    const float dx = reference[0].anchor.x - candidate[0].anchor.x;
    const float dy = reference[0].anchor.y - candidate[0].anchor.y;
    const auto close = [&](const FloatPoint& r, const FloatPoint& c) {
        return std::fabs(r.x - (c.x + dx)) < tolerance && std::fabs(r.y - (c.y + dy)) < tolerance;
    };
    for (std::size_t k = 0; k < count; ++k) {
        const PathSegment& r = reference[k];
        const PathSegment& c = candidate[k];
        if (!close(r.anchor, c.anchor) || !close(r.in, c.in) || !close(r.out, c.out)) return false;
    }
    return true;
}

ErrorCode SelectSameGeometry(const QuarvikParameters& parameters, SelectCounts* counts) {
    ArtHandle referencePath = nullptr;
    if (ErrorCode err = TheSelectedPath(referencePath)) return err;
    int16_t referenceCount = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(referencePath, &referenceCount)) return err;
    std::vector<PathSegment> reference;
    if (ErrorCode err = ReadSegments(referencePath, referenceCount, reference)) return err;

    artkit::ArtSetGuard all;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectArtByKind(&all.set, artkit::kArtKindPath, &count, 0)) return err;

    SelectCounts result;
    MatchSelector selector(parameters.mode, result);
    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(all.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        int16_t segmentCount = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &segmentCount)) return err;
        if (segmentCount != referenceCount) continue;
        bool skip = false;
        if (ErrorCode err = IsLockedOrHidden(art, skip)) return err;
        if (skip) continue;
        if (ErrorCode err = ReadSegments(art, segmentCount, segments)) return err;
        if (!SameGeometry(reference.data(), segments.data(), reference.size(), parameters.tolerance)) continue;
        const ErrorCode err = selector.Select(art);
        if (counts) *counts = result;
        if (err) return err;
    }

    MessageLogEntry entry("Quarvik");
    entry.SetLineCount("2");
    entry.AddLine("Anzahl selektierter Path- Objekte: %lld", static_cast<long long>(result.paths - 1));
    entry.AddLine("Anzahl selektierter Gruppen: %lld", static_cast<long long>(result.groups));
    AppendMessageLogEntry(entry);
    if (counts) *counts = result;
    return kNoErr;
}

void WriteDefaults(void* block) {
    auto* parameters = static_cast<QuarvikParameters*>(block);
    parameters->mode = kSelectSamePaths;
    parameters->tolerance = kDefaultTolerance;
}

ErrorCode RunParameterDialog(FilterMessage* message) {
    const shell::ParameterDialog& dialog = shell::ThisModule().parameters;
    if (ErrorCode err = shell::EnsureParameterBlock(message, dialog)) return err;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 1)) return err;
    if (count != 1) {
        if (sADMDialog)
            sADMDialog->Modal(message->d.plugin, "", kNoticeDialogId, kDialogModal, shell::InitNoticeDialog,
                              shell::ParameterBlock(message, static_cast<int32_t>(sizeof(QuarvikParameters))), 0);
        return kAlreadyReported;
    }
    return shell::RunParameterDialog(message, dialog);
}

ErrorCode InitDialog(DialogRef dialog) {
    QuarvikParameters parameters{kSelectSamePaths, kDefaultTolerance};
    if (const auto* block = shell::DialogBlock<QuarvikParameters>(dialog)) parameters = *block;

    if (ItemRef field = shell::DialogItem(dialog, kToleranceItem); field && sADMItem) {
        sADMItem->SetUnits(field, kUnitsMillimetres);
        sADMItem->SetPrecision(field, kToleranceDecimals);
        sADMItem->SetMinFloatValue(field, kSmallestTolerance);
        sADMItem->SetMaxFloatValue(field, kLargestTolerance);
    }
    shell::SetUpEditValue(dialog, kToleranceItem, parameters.tolerance);
    // The menu's item numbers count from 1.
    shell::SetUpPopup(dialog, kModeItem, kModeMenu, parameters.mode + 1);
    shell::HookItem(dialog, kDialogOK, ReadParameters);
    return kNoErr;
}

void ReadParameters(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<QuarvikParameters>(dialog);
    if (!block) return;
    block->mode = static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kModeItem)));
    if (ItemRef field = shell::DialogItem(dialog, kToleranceItem)) block->tolerance = sADMItem->GetFloatValue(field);
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    const auto* block = shell::ParameterBlockAs<QuarvikParameters>(message);
    if (!block) return kBadParameter;
    return SelectSameGeometry(*block);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Quarvik",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 100,
    .filterStringBound = 200,
    .filterName = "Quarvik Filter",
    .parameters = {.blockSize = sizeof(QuarvikParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Quarvik Plug-in Dialog",
                   .init = InitDialog},
    .hooks = {.runParameterDialog = RunParameterDialog, .runFilter = RunFilter},
};

}  // namespace
}  // namespace quarvik

SHELL_MODULE(quarvik::kModule);
