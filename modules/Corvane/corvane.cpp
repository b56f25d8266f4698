#include "corvane.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/suites.hpp>

#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr int32_t kSymbolMenu = 800;
constexpr int32_t kModeMenu = 801;

// Whether the art's layer is a marker layer or one of the symbol layers,
// whose art is never a target.
ErrorCode OnSkippedLayer(ArtHandle art, bool& skipped) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
    skipped = artkit::IsMarkerLayer(layer) || artkit::LayerTitleBeginsWith(layer, artkit::kSymbolLayerPrefix);
    return kNoErr;
}

// Appends the path's target points for the mode. A path without anchors
// gives none in every mode.
ErrorCode AppendTargets(ArtHandle path, int16_t mode, std::vector<PathSegment>& segments,
                        std::vector<FloatPoint>& targets) {
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &count)) return err;
    if (count <= 0) return kNoErr;
    if (mode == kCentres) {
        FloatRect bounds{};
        if (ErrorCode err = sArt->GetArtBounds(path, &bounds)) return err;
        targets.push_back({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
        return kNoErr;
    }
    segments.resize(static_cast<std::size_t>(count));
    if (ErrorCode err = sPath->GetPathSegments(path, 0, count, segments.data())) return err;
    switch (mode) {
        case kStartPoints:
            targets.push_back(segments.front().anchor);
            break;
        case kEndPoints:
            targets.push_back(segments.back().anchor);
            break;
        case kBothEnds:
            targets.push_back(segments.front().anchor);
            targets.push_back(segments.back().anchor);
            break;
        case kEveryAnchor:
            for (const PathSegment& s : segments) targets.push_back(s.anchor);
            break;
        default:
            break;
    }
    return kNoErr;
}

ErrorCode CollectTargets(int16_t mode, std::vector<FloatPoint>& targets) {
    // The first gathering answers '!sel' when no path is selected.
    artkit::MatchGuard matches;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPathsNoDispose(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;
    targets.reserve(static_cast<std::size_t>(mode == kEveryAnchor ? segmentTotal : count * 2));

    std::vector<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        bool skipped = false;
        if (ErrorCode err = OnSkippedLayer(art, skipped)) return err;
        if (skipped || type != kPathArt) continue;
        if (ErrorCode err = AppendTargets(art, mode, segments, targets)) return err;
    }
    return kNoErr;
}

}  // namespace

ErrorCode PlaceSymbols(const shell::PopupChoiceParameters& parameters, int32_t* placedCount) {
    if (placedCount) *placedCount = 0;

    ArtHandle group = nullptr;
    if (ErrorCode err = artkit::FindReferenceSymbol(artkit::SymbolNumbering::kAllGroups, parameters.firstEntry, &group)) return err;
    artkit::ReferenceSymbol reference;
    if (ErrorCode err = artkit::ReadReferenceSymbol(group, reference)) return err;

    std::vector<FloatPoint> targets;
    if (ErrorCode err = CollectTargets(parameters.secondEntry, targets)) return err;

    ArtHandle occurrences = nullptr;
    if (ErrorCode err = artkit::FindOrInsertSymbolOccurrenceLayer(&occurrences)) return err;
    // A reference with nothing to copy places nothing, and the log says so.
    int32_t placed = 0;
    for (const FloatPoint& target : targets) {
        const artkit::SymbolPlacement placement{.position = target, .turnDegrees = std::nullopt, .selectPaths = false};
        ArtHandle copy = nullptr;
        if (ErrorCode err = artkit::PlaceSymbolCopy(reference, occurrences, placement, &copy)) return err;
        if (copy != nullptr) ++placed;
    }
    if (placedCount) *placedCount = placed;

    MessageLogEntry entry("Corvane");
    entry.AddLine("Anzahl plazierter Symbole: %d", placed);
    for (const std::string& line : artkit::UncopiedPartLines(reference)) entry.AddLineText(line.c_str());
    AppendMessageLogEntry(entry);
    return kNoErr;
}

ErrorCode InitCorvaneDialog(DialogRef dialog) {
    const auto* block = shell::DialogBlock<shell::PopupChoiceParameters>(dialog);
    const int16_t symbolEntry = block ? block->firstEntry : 0;
    const int16_t mode = block ? block->secondEntry : 0;

    shell::SetUpPopup(dialog, shell::kSecondChoiceItem, kModeMenu, mode);

    artkit::SymbolLayerListing listing;
    if (ErrorCode err = artkit::EnsureSymbolReferenceLayer(kPlaceSymbolsForm, listing)) return err;
    shell::SetUpTextPopup(dialog, shell::kFirstChoiceItem, kSymbolMenu, listing.names, symbolEntry);

    shell::HookItem(dialog, kDialogOK, shell::ReadPopupChoices);
    return kNoErr;
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    return PlaceSymbols(shell::PopupChoicesOf(message));
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Corvane",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 100,
    .filterStringBound = 200,
    .filterName = "Corvane Filter",
    .parameters = shell::PopupChoiceDialog(InitCorvaneDialog),
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace corvane

SHELL_MODULE(corvane::kModule);
