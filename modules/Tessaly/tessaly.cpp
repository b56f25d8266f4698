// The run of adjust symbols (classifying the selection, building the track
// network, placing the symbols), its parameter dialog and the module's
// description for the template shell.
#include "tessaly.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <artkit/symbol_layer.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <vector>

namespace tessaly {
namespace {


FloatPoint CentreOf(const FloatRect& r) {
    return FloatPoint{static_cast<float>((static_cast<double>(r.left) + r.right) / 2.0),
                      static_cast<float>((static_cast<double>(r.top) + r.bottom) / 2.0)};
}

struct Selection {
    std::vector<ArtHandle> placeholders;
    std::vector<Placeholder> states;
    TrackNetwork network;
    std::vector<ArtHandle> deselected;  // in order, to select again when a capacity stops the run
    // At a capacity stop: the tracks and the segments the whole selection holds.
    int64_t allTracks = 0;
    int64_t allSegments = 0;
};

// Whether a selected path takes part: art on marker layers and on the
// symbol layers is never a placeholder or a track.
ErrorCode TakesPart(ArtHandle art, bool& takes) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
    takes = !artkit::IsMarkerLayer(layer) && !artkit::LayerTitleBeginsWith(layer, artkit::kSymbolLayerPrefix);
    return kNoErr;
}

// Counts the tracks of the whole set and the segments they would store
// (a closed track's copy of its first segment included), for the entry
// that says why a run stopped.
ErrorCode CountTracks(ArtSetHandle set, int32_t count, Selection& selection) {
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        bool takes = false;
        if (ErrorCode err = TakesPart(art, takes)) return err;
        if (!takes) continue;
        int16_t n = 0;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (closed != 0 && n == 4) continue;
        ++selection.allTracks;
        selection.allSegments += n + (closed != 0 && n > 0 ? 1 : 0);
    }
    return kNoErr;
}

// Classifies the selected paths and builds the tracks: each path is
// deselected; a closed path of four anchors is a placeholder, any other a
// track. The stores' limits are tested before a track is stored.
ErrorCode Classify(const TessalyParameters& parameters, const Capacities& capacities, Selection& selection) {
    artkit::ArtSetGuard set;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&set.set, artkit::kArtKindPath, &count, 0)) return err;
    if (count == 0) return kSelectionInvalid;

    std::vector<PathSegment> segments;
    std::vector<FloatPoint> points;
    int64_t stored = 0;  // segments in the segment store
    int32_t tracks = 0;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, 0)) return err;
        selection.deselected.push_back(art);
        bool takes = false;
        if (ErrorCode err = TakesPart(art, takes)) return err;
        if (!takes) continue;
        int16_t n = 0;
        int32_t closed = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
        if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        if (closed != 0 && n == 4) {
            FloatRect bounds{};
            if (ErrorCode err = sArt->GetArtBounds(art, &bounds)) return err;
            selection.placeholders.push_back(art);
            selection.states.push_back(Placeholder{CentreOf(bounds), 0.0, kNotAdjusted});
            continue;
        }
        // A track: its segments would go to positions stored .. stored + n - 1.
        const ErrorCode full = stored + n - 1 > capacities.lastSegmentPosition ? kSegmentStoreFull
                               : tracks + 1 > capacities.maxTracks         ? kTooManyTracks
                                                                           : kNoErr;
        if (full != kNoErr) {
            if (ErrorCode err = CountTracks(set.set, count, selection)) return err;
            return full;
        }
        segments.resize(static_cast<std::size_t>(std::max<int16_t>(n, 0)));
        if (n > 0)
            if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
        stored += n;
        ++tracks;
        if (n == 0) continue;
        FloatPoint boxMin = segments.front().anchor, boxMax = boxMin;
        for (const PathSegment& s : segments) {
            boxMin = FloatPoint{std::min(boxMin.x, s.anchor.x), std::min(boxMin.y, s.anchor.y)};
            boxMax = FloatPoint{std::max(boxMax.x, s.anchor.x), std::max(boxMax.y, s.anchor.y)};
        }
        if (closed != 0) {
            segments.push_back(segments.front());
            ++stored;
        }
        points.clear();
        FlattenTrack(segments, closed != 0, parameters.bezierTolerance, points);
        // No piece, no direction: such a track takes no placeholder.
        if (points.size() >= 2) selection.network.AddTrack(boxMin, boxMax, points);
    }
    return kNoErr;
}

}  // namespace

ErrorCode AdjustSymbols(const TessalyParameters& parameters, RunCounts* counts, Capacities capacities) {
    if (!sArt || !sArtSet || !sPath || !sLayer) return kSuiteNotFound;

    // The reference first: a stale entry or a missing layer changes nothing.
    ArtHandle reference = nullptr;
    if (ErrorCode err = artkit::FindReferenceSymbol(artkit::SymbolNumbering::kAllGroups, parameters.symbolEntry, &reference))
        return err;
    artkit::ReferenceSymbol symbol;
    if (ErrorCode err = artkit::ReadReferenceSymbol(reference, symbol)) return err;

    Selection selection;
    if (ErrorCode err = Classify(parameters, capacities, selection)) {
        if (err != kSegmentStoreFull && err != kTooManyTracks) return err;
        // A stop at a capacity: the selection as it was, and an entry that says why.
        for (ArtHandle art : selection.deselected)
            if (ErrorCode e = sArt->SetArtUserAttr(art, kArtSelected, kArtSelected)) return e;
        MessageLogEntry entry("Tessaly");
        if (err == kTooManyTracks) {
            entry.AddLine("Abbruch: mehr als %d Paths(Bahnen)", capacities.maxTracks);
            entry.AddLine("Anzahl Paths(Bahnen): %lld", static_cast<long long>(selection.allTracks));
        } else {
            entry.AddLine("Abbruch: mehr als %lld Segmente", static_cast<long long>(capacities.lastSegmentPosition + 1));
            entry.AddLine("Anzahl Segmente: %lld", static_cast<long long>(selection.allSegments));
        }
        entry.AddLine("Es wurden keine Symbole bewegt.");
        if (ErrorCode e = AppendMessageLogEntry(entry)) return e;
        return err;
    }
    ArtHandle occurrences = nullptr;
    if (ErrorCode err = artkit::FindOrInsertSymbolOccurrenceLayer(&occurrences)) return err;

    TrackNetwork& network = selection.network;
    FindJunctions(network);
    SnapToTrackPoints(network, selection.states, parameters.maxDistance);
    ProjectOntoPieces(network, selection.states, parameters.maxDistance);

    RunCounts made;
    made.tracks = static_cast<int32_t>(network.tracks.size());
    made.placeholders = static_cast<int32_t>(selection.states.size());
    for (std::size_t i = 0; i < selection.states.size(); ++i) {
        const Placeholder& p = selection.states[i];
        if (p.state == kNotAdjusted || p.state == kOnTrackPoint) {
            if (ErrorCode err = sArt->SetArtUserAttr(selection.placeholders[i], kArtSelected, kArtSelected))
                return err;
            continue;
        }
        artkit::SymbolPlacement placement;
        placement.position = p.position;
        placement.turnDegrees = p.angle;
        placement.selectPaths = p.state == kOnBranching;
        // A reference with nothing to copy places nothing, and the log says so.
        ArtHandle copy = nullptr;
        if (ErrorCode err = artkit::PlaceSymbolCopy(symbol, occurrences, placement, &copy)) return err;
        if (copy != nullptr) ++made.placed;
    }

    MessageLogEntry entry("Tessaly");
    entry.AddLine("Anzahl Paths(Bahnen): %d", made.tracks);
    entry.AddLine("Anzahl Symbole: %d", made.placeholders);
    entry.AddLine("davon werden bewegt: %d", made.placed);
    for (const std::string& line : artkit::UncopiedPartLines(symbol)) entry.AddLineText(line.c_str());
    if (ErrorCode err = AppendMessageLogEntry(entry)) return err;
    if (counts != nullptr) *counts = made;
    return kNoErr;
}

// ---- the dialog ------------------------------------------------------------------------

namespace {

void SetUpDistance(DialogRef dialog, int32_t id, double value) {
    if (ItemRef field = shell::DialogItem(dialog, id); field && sADMItem) {
        sADMItem->SetUnits(field, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(field, kMinFieldValue);
        sADMItem->SetMaxFloatValue(field, kMaxFieldValue);
        sADMItem->SetFloatValue(field, static_cast<float>(value));
    }
}

}  // namespace

ErrorCode InitTessalyDialog(DialogRef dialog) {
    const auto p = shell::DialogBlockOrDefaults<TessalyParameters>(dialog, WriteDefaults);
    artkit::SymbolLayerListing listing;
    if (ErrorCode err = artkit::EnsureSymbolReferenceLayer(artkit::kBoxWithTickForm, listing)) return err;
    shell::SetUpTextPopup(dialog, kSymbolPopup, kSymbolMenuId, listing.names, p.symbolEntry);
    SetUpDistance(dialog, kMaxDistanceItem, p.maxDistance);
    SetUpDistance(dialog, kToleranceItem, p.bezierTolerance);
    shell::HookItem(dialog, kDialogOK, ReadTessalyDialog);
    return kNoErr;
}

void ReadTessalyDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* p = shell::DialogBlock<TessalyParameters>(dialog);
    if (p == nullptr) return;
    if (ItemRef field = shell::DialogItem(dialog, kMaxDistanceItem)) p->maxDistance = sADMItem->GetFloatValue(field);
    if (ItemRef field = shell::DialogItem(dialog, kToleranceItem)) p->bezierTolerance = sADMItem->GetFloatValue(field);
    ItemRef popup = shell::DialogItem(dialog, kSymbolPopup);
    p->symbolEntry = static_cast<int16_t>(shell::ReadActiveEntryPosition(popup));
    shell::ReadActiveEntryText(popup, p->symbolName, sizeof p->symbolName);
}

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Tessaly",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 111,
    .filterStringBound = 222,
    .filterName = "Tessaly Filter",
    .parameters = {.blockSize = sizeof(TessalyParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = kDialogName,
                   .init = InitTessalyDialog},
    .hooks = {.runFilter = shell::RunOnParametersOrDefaults<
                  TessalyParameters, WriteDefaults,
                  [](const TessalyParameters& p) { return AdjustSymbols(p); }>},
};

}  // namespace
}  // namespace tessaly

SHELL_MODULE(tessaly::kModule);
