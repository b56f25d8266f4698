#include "pellitor.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <functional>
#include <new>
#include <vector>

namespace pellitor {
namespace {

// The work arrays of a run, sized once for the selection's largest path.
struct WorkArrays {
    std::vector<PathSegment> read;
    std::vector<PathSegment> written;
    std::vector<int16_t> readStates;
    std::vector<int16_t> writtenStates;
    std::vector<std::size_t> origin;
    std::vector<RepairSegment> repair;
    std::vector<FloatPoint> records;

    bool Allocate(std::size_t largestPath) {
        try {
            read.resize(largestPath);
            written.resize(largestPath);
            readStates.resize(largestPath);
            writtenStates.resize(largestPath);
            origin.resize(largestPath);
            repair.resize(largestPath);
            records.resize(largestPath + 3);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

// The selected paths of more than 2 anchors, in the set's order, and the
// largest anchor count among them.
ErrorCode CollectRepairablePaths(ArtSetHandle set, int32_t count, std::vector<ArtHandle>& paths,
                                 std::size_t& largest) {
    largest = 0;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        int16_t n = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
        if (n <= 2) continue;
        paths.push_back(art);
        largest = std::max(largest, static_cast<std::size_t>(n));
    }
    return kNoErr;
}

// The path's segments into the front of buffer; their number in *count.
ErrorCode ReadPath(ArtHandle path, std::vector<PathSegment>& buffer, std::size_t* count, bool* closed) {
    int16_t n = 0;
    int32_t isClosed = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &n)) return err;
    if (ErrorCode err = sPath->GetPathClosed(path, &isClosed)) return err;
    n = std::clamp<int16_t>(n, 0, static_cast<int16_t>(buffer.size()));
    if (n > 0)
        if (ErrorCode err = sPath->GetPathSegments(path, 0, n, buffer.data())) return err;
    *count = static_cast<std::size_t>(n);
    *closed = isClosed != 0;
    return kNoErr;
}

// The selection states of the path's first states.size() anchors.
ErrorCode ReadSelection(ArtHandle path, std::span<int16_t> states) {
    for (std::size_t k = 0; k < states.size(); ++k) {
        states[k] = kSegmentNotSelected;
        if (ErrorCode err = sPath->GetPathSegmentSelected(path, static_cast<int16_t>(k), &states[k])) return err;
    }
    return kNoErr;
}

ErrorCode WriteSelection(ArtHandle path, std::span<const int16_t> states) {
    for (std::size_t k = 0; k < states.size(); ++k)
        if (ErrorCode err = sPath->SetPathSegmentSelected(path, static_cast<int16_t>(k), states[k])) return err;
    return kNoErr;
}

// A path as read, or as it is to become: its segments and, when the anchors
// are not all in one selection state, each anchor's state (else empty: the
// host keeps a uniform selection by itself).
struct PathImage {
    std::span<const PathSegment> segments;
    std::span<const int16_t> states;
};

// Writes the path's new segments in one piece (its count first when that
// changes), then the anchors' selection states when they vary, and closes
// the path when asked. On a host error the path is put back as it was read,
// so it never stays emptied or shortened; the error is returned.
ErrorCode RewritePath(ArtHandle path, const PathImage& original, const PathImage& updated, bool close) {
    const auto oldCount = static_cast<int16_t>(original.segments.size());
    const auto newCount = static_cast<int16_t>(updated.segments.size());
    ErrorCode err = kNoErr;
    if (newCount != oldCount) err = sPath->SetPathSegmentCount(path, newCount);
    if (err == kNoErr) err = sPath->SetPathSegments(path, 0, newCount, updated.segments.data());
    if (err == kNoErr) err = WriteSelection(path, updated.states);
    if (err == kNoErr && close) err = sPath->SetPathClosed(path, 1);
    if (err != kNoErr) {
        sPath->SetPathSegmentCount(path, oldCount);
        sPath->SetPathSegments(path, 0, oldCount, original.segments.data());
        WriteSelection(path, original.states);
    }
    return err;
}

bool Uniform(std::span<const int16_t> states) {
    return std::adjacent_find(states.begin(), states.end(), std::not_equal_to<>()) == states.end();
}

ErrorCode MergeAndClosePath(ArtHandle path, const PellitorParameters& p, WorkArrays& work, RunCounts& counts) {
    std::size_t n = 0;
    bool closed = false;
    if (ErrorCode err = ReadPath(path, work.read, &n, &closed)) return err;
    if (n <= 2) return kNoErr;
    const std::span<const PathSegment> original(work.read.data(), n);
    std::size_t kept = 0;
    const MergeOutcome outcome = MergeAndClose(original, closed, p, work.written, &kept, work.origin);
    if (outcome.deleted == 0 && !outcome.closed) return kNoErr;

    // Each kept anchor keeps its own selection state.
    const std::span<int16_t> states(work.readStates.data(), n);
    if (ErrorCode err = ReadSelection(path, states)) return err;
    PathImage before{original, {}};
    PathImage after{std::span(work.written.data(), kept), {}};
    if (!Uniform(states)) {
        for (std::size_t i = 0; i < kept; ++i) work.writtenStates[i] = states[work.origin[i]];
        before.states = states;
        after.states = std::span(work.writtenStates.data(), kept);
    }
    if (ErrorCode err = RewritePath(path, before, after, outcome.closed)) return err;
    counts.deletedPoints += outcome.deleted;
    if (outcome.closed) ++counts.closedPaths;
    return kNoErr;
}

ErrorCode RebuildPath(ArtHandle path, const PellitorParameters& p, WorkArrays& work, RunCounts& counts) {
    std::size_t n = 0;
    bool closed = false;
    if (ErrorCode err = ReadPath(path, work.read, &n, &closed)) return err;
    if (n <= 2) return kNoErr;
    const std::span<int16_t> states(work.readStates.data(), n);
    if (ErrorCode err = ReadSelection(path, states)) return err;
    for (std::size_t k = 0; k < n; ++k) work.repair[k] = RepairSegment{work.read[k], states[k]};
    const int32_t rebuilt =
        RebuildHandles(std::span(work.repair.data(), n), closed, p, work.records, std::span(work.written.data(), n));
    if (rebuilt == 0) return kNoErr;
    const PathImage before{std::span(work.read.data(), n), {}};
    const PathImage after{std::span(work.written.data(), n), {}};
    if (ErrorCode err = RewritePath(path, before, after, false)) return err;
    counts.interpolatedPoints += rebuilt;
    return kNoErr;
}

}  // namespace

ErrorCode ImproveSelection(const PellitorParameters& block, RunCounts* result, std::size_t recordLimit) {
    if (sPath == nullptr || sArt == nullptr || sArtSet == nullptr) return kSuiteNotFound;
    const PellitorParameters p = ClampedForRun(block);

    artkit::ArtSetGuard selection;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPath, &count, 0)) return err;

    std::vector<ArtHandle> paths;
    std::size_t largest = 0;
    WorkArrays work;
    try {
        paths.reserve(static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (ErrorCode err = CollectRepairablePaths(selection.set, count, paths, largest)) return err;
    if (largest > recordLimit || !work.Allocate(largest)) return kOutOfMemory;

    RunCounts counts;
    for (ArtHandle path : paths)
        if (ErrorCode err = MergeAndClosePath(path, p, work, counts)) return err;
    if (p.rebuildMode != kRebuildNone)
        for (ArtHandle path : paths)
            if (ErrorCode err = RebuildPath(path, p, work, counts)) return err;

    MessageLogEntry entry("Improve Beziers and (Contour-)Lines");
    entry.AddLine("Anzahl geschlossener Paths: %d", counts.closedPaths);
    entry.AddLine("Anzahl geloeschter Punkte: %d", counts.deletedPoints);
    entry.AddLine("Anzahl interpolierter Punkte: %d", counts.interpolatedPoints);
    AppendMessageLogEntry(entry);
    if (result != nullptr) *result = counts;
    return kNoErr;
}

// ---- the dialog -------------------------------------------------------------------

namespace {

// Windows-1252 text of the hint item.
constexpr const char* kHint = "Hinweis: Via Lasso k\xF6nnen auch einzelne Punkte angesprochen werden!";

void SetUpCheckBox(DialogRef dialog, int32_t itemId, int16_t value, ItemNotifyProc proc, int32_t fieldId) {
    if (ItemRef box = shell::DialogItem(dialog, itemId)) {
        sADMItem->SetIntValue(box, value);
        sADMItem->Activate(box, 1);
        sADMItem->SetNotifyProc(box, proc);
    }
    if (ItemRef field = shell::DialogItem(dialog, fieldId)) sADMItem->Enable(field, value != 0);
}

void SetUpDistance(DialogRef dialog, int32_t itemId, float value) {
    ItemRef field = shell::DialogItem(dialog, itemId);
    if (field == nullptr) return;
    sADMItem->SetUnits(field, kUnitsMillimetres);
    sADMItem->SetMinFloatValue(field, 0.0f);
    sADMItem->SetMaxFloatValue(field, kMaxDistance);
    sADMItem->SetFloatValue(field, value);
    sADMItem->Activate(field, 1);
    sADMItem->SelectAll(field);
}

void SetUpNumber(DialogRef dialog, int32_t itemId, int32_t units, float high, float value) {
    ItemRef field = shell::DialogItem(dialog, itemId);
    if (field == nullptr) return;
    sADMItem->SetUnits(field, units);
    sADMItem->SetMinFloatValue(field, 0.0f);
    sADMItem->SetMaxFloatValue(field, high);
    sADMItem->SetFloatValue(field, value);
}

// A check box's notify procedure that enables the field FieldId with it.
template <int32_t FieldId>
void EnableFieldWithBox(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || item == nullptr || sADMItem == nullptr) return;
    if (ItemRef field = shell::DialogItem(sADMItem->GetDialog(item), FieldId))
        sADMItem->Enable(field, sADMItem->GetIntValue(item) != 0);
}

}  // namespace

ErrorCode InitPellitorDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    PellitorParameters defaults{};
    WriteDefaults(&defaults);
    const PellitorParameters* block = shell::DialogBlock<PellitorParameters>(dialog);
    const PellitorParameters& p = block != nullptr ? *block : defaults;

    if (ItemRef hint = shell::DialogItem(dialog, kHintItem)) sADMItem->SetText(hint, kHint);
    SetUpCheckBox(dialog, kCloseItem, p.closeOpenPaths, OnCloseCheckBox, kSnapWidthItem);
    SetUpDistance(dialog, kSnapWidthItem, p.snapWidth);
    SetUpCheckBox(dialog, kMergeItem, p.mergePoints, OnMergeCheckBox, kMergeDistanceItem);
    SetUpDistance(dialog, kMergeDistanceItem, p.mergeDistance);
    if (ItemRef mode = shell::DialogItem(dialog, kModeItem)) {
        sADMItem->SetNotifyProc(mode, shell::OnUserChanged);
        if (ListRef list = sADMItem->GetList(mode); list != nullptr && sADMList != nullptr) {
            sADMList->SetMenuID(list, kModeMenu);
            if (EntryRef entry = sADMList->GetEntry(list, p.rebuildMode); entry != nullptr && sADMEntry != nullptr)
                sADMEntry->Select(entry, 1);
        }
    }
    SetUpNumber(dialog, kDegreeItem, kUnitsNone, 1.0f, p.interpolationDegree);
    SetUpNumber(dialog, kAlphaItem, kUnitsDegrees, kMaxAlpha, p.alpha);
    shell::HookItem(dialog, kDialogOK, ReadPellitorDialog);
    return kNoErr;
}

void OnCloseCheckBox(ItemRef item, NotifierRef notifier) { EnableFieldWithBox<kSnapWidthItem>(item, notifier); }

void OnMergeCheckBox(ItemRef item, NotifierRef notifier) { EnableFieldWithBox<kMergeDistanceItem>(item, notifier); }

void ReadPellitorDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr) return;
    shell::PassToDefaultNotify(item, notifier);
    const DialogRef dialog = sADMItem->GetDialog(item);
    auto* p = shell::DialogBlock<PellitorParameters>(dialog);
    if (p == nullptr) return;
    auto intOf = [&](int32_t id, int32_t fallback) {
        ItemRef field = shell::DialogItem(dialog, id);
        return field != nullptr ? sADMItem->GetIntValue(field) : fallback;
    };
    auto floatOf = [&](int32_t id, float fallback) {
        ItemRef field = shell::DialogItem(dialog, id);
        return field != nullptr ? sADMItem->GetFloatValue(field) : fallback;
    };
    p->rebuildMode = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kModeItem)) + 1;
    p->closeOpenPaths = static_cast<int16_t>(intOf(kCloseItem, p->closeOpenPaths));
    p->snapWidth = floatOf(kSnapWidthItem, p->snapWidth);
    p->mergePoints = static_cast<int16_t>(intOf(kMergeItem, p->mergePoints));
    p->mergeDistance = floatOf(kMergeDistanceItem, p->mergeDistance);
    p->interpolationDegree = floatOf(kDegreeItem, p->interpolationDegree);
    p->alpha = floatOf(kAlphaItem, p->alpha);
}

// ---- the module ---------------------------------------------------------------------

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Pellitor",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 20008,
    .filterStringBound = 20016,
    .filterName = "Pellitor Filter",
    .parameters = {.blockSize = static_cast<int32_t>(sizeof(PellitorParameters)),
                   .writeDefaults = WriteDefaults,
                   .dialogName = kDialogName,
                   .init = InitPellitorDialog},
    .hooks = {.runFilter = shell::RunOnParametersOrDefaults<
                  PellitorParameters, WriteDefaults,
                  [](const PellitorParameters& p) { return ImproveSelection(p); }>},
};

}  // namespace
}  // namespace pellitor

SHELL_MODULE(pellitor::kModule);
