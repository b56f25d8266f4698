// Connect paths: the operation on the document, the parameter dialog and
// the module's description for the shell.
#include "skarven.hpp"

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
#include <string>

namespace skarven {
namespace {

enum : int32_t { kItemKeepSeparate = 7 };

// The selected open paths of at least two segments, in art-set order.
ErrorCode CollectPaths(ArtSetHandle set, int32_t count, std::vector<ConnectPath>& paths,
                       std::vector<ArtHandle>& arts) {
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set, i, &art)) return err;
        int16_t segmentCount = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &segmentCount)) return err;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (segmentCount >= 2 && closed == 0) {
            ConnectPath path;
            if (ErrorCode err = sArt->GetLayerOfArt(art, &path.look.layer)) return err;
            PathStyle style{};
            if (ErrorCode err = sPathStyle->GetPathStyle(art, &style)) return err;
            path.look.strokeWidth = style.stroke.width;
            path.look.strokeColor = style.stroke.color;
            path.segments.resize(static_cast<std::size_t>(segmentCount));
            if (ErrorCode err = sPath->GetPathSegments(art, 0, segmentCount, path.segments.data())) return err;
            path.box = AnchorBox(path.segments);
            paths.push_back(std::move(path));
            arts.push_back(art);
        }
        if (sUser->Cancel()) return kCancelled;
    }
    return kNoErr;
}

}  // namespace

void WriteDefaults(void* block) {
    const ConnectParameters defaults{1};
    std::memcpy(block, &defaults, sizeof defaults);
}

ErrorCode ConnectPaths(const ConnectParameters& parameters, RunSummary* summary) {
    artkit::MatchGuard matches;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPaths(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;

    const bool keepSeparate = parameters.keepSeparate != 0;
    std::vector<ConnectPath> paths;
    std::vector<ArtHandle> arts;
    ChainPlan plan;
    std::vector<PathSegment> buffer;
    // Everything the run needs is made before the first change, so that a
    // failed allocation leaves the document as it was.
    try {
        if (ErrorCode err = CollectPaths(selected.set, count, paths, arts)) return err;
        const ConnectNodes nodes = FormNodes(paths, keepSeparate);
        plan = PlanChains(paths, nodes, keepSeparate);
        int32_t longest = 0;
        for (const Chain& chain : plan.chains) longest = std::max(longest, chain.pointCount);
        buffer.reserve(static_cast<std::size_t>(longest));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    // Each chain left unjoined for the host's path limit is named by its
    // first and last path (names are read before any path goes).
    std::vector<std::string> unjoined;
    try {
        for (const Chain& chain : plan.tooLong) {
            auto name = [&](const Chain::Step& step) {
                char text[256] = {};
                sArt->GetArtName(arts[static_cast<std::size_t>(step.path)], text, static_cast<int32_t>(sizeof text),
                                 nullptr);
                return text[0] ? std::string(text) : std::string("(ohne Namen)");
            };
            unjoined.push_back("unveraendert, " + std::to_string(chain.steps.size()) +
                               " Paths, mehr als 32767 Segmente: " + name(chain.steps.front()) + " bis " +
                               name(chain.steps.back()));
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    RunSummary result;
    result.examined = static_cast<int32_t>(paths.size());
    result.protectedNodes = plan.protectedNodes;
    // Each chain goes into its last path, and the chain's other paths go at
    // once, so that an error on a later chain leaves no line twice.
    for (const Chain& chain : plan.chains) {
        BuildChainSegments(paths, chain, buffer);
        ArtHandle carrier = arts[static_cast<std::size_t>(chain.steps.back().path)];
        const auto n = static_cast<int16_t>(buffer.size());
        if (ErrorCode err = sPath->SetPathSegmentCount(carrier, n)) return err;
        if (ErrorCode err = sPath->SetPathSegments(carrier, 0, n, buffer.data())) return err;
        ++result.joined;
        for (std::size_t k = 0; k + 1 < chain.steps.size(); ++k) {
            sArt->DisposeArt(arts[static_cast<std::size_t>(chain.steps[k].path)]);  // the result is not used
            ++result.disposed;
        }
    }
    paths.clear();
    paths.shrink_to_fit();

    MessageLogEntry entry("Skarven");
    entry.AddLine("Anzahl verbundener Paths: %d", result.joined);
    entry.AddLine("Anzahl geschuetzter Knoten: %d", result.protectedNodes);
    entry.AddLine("Anzahl wegfallender Paths: %d", result.disposed + result.joined);
    entry.AddLine("Anzahl untersuchter Paths: %d", result.examined);
    for (const std::string& line : unjoined) entry.AddLineText(line.c_str());
    AppendMessageLogEntry(entry);
    if (summary) *summary = result;
    return kNoErr;
}

namespace {

void ReadConnectDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<ConnectParameters>(dialog);
    if (block == nullptr) return;
    if (ItemRef box = shell::DialogItem(dialog, kItemKeepSeparate)) block->keepSeparate = sADMItem->GetIntValue(box);
}

}  // namespace

ErrorCode InitConnectDialog(DialogRef dialog) {
    if (sADMItem == nullptr) return kNoErr;
    const auto parameters = shell::DialogBlockOrDefaults<ConnectParameters>(dialog, WriteDefaults);
    if (ItemRef box = shell::DialogItem(dialog, kItemKeepSeparate))
        sADMItem->SetBooleanValue(box, parameters.keepSeparate != 0);
    shell::HookItem(dialog, kDialogOK, ReadConnectDialog);
    return kNoErr;
}

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Skarven",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Skarven Filter",
    .parameters = {.blockSize = sizeof(ConnectParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Dellmor Plug-in Dialog",
                   .init = InitConnectDialog},
    .hooks = {.runParameterDialog = artkit::RunParameterDialogForSelectedPaths,
              .runFilter = shell::RunOnParametersOrDefaults<
                  ConnectParameters, WriteDefaults,
                  [](const ConnectParameters& p) { return ConnectPaths(p); }>},
};

}  // namespace
}  // namespace skarven

SHELL_MODULE(skarven::kModule);
