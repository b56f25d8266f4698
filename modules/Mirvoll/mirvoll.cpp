// The run of the regular line pattern: resolving the symbols, reading and
// flattening the selected paths, and placing the pattern along each.
#include "mirvoll.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <artkit/symbol_layer.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <array>

namespace mirvoll {
namespace {

// The layers whose art the pattern never walks: the reference symbols and
// the placed copies (a marker layer is walked like any other).
bool OnSymbolLayer(LayerHandle layer) {
    return artkit::LayerTitleBeginsWith(layer, artkit::kSymbolReferenceLayerTitle) ||
           artkit::LayerTitleBeginsWith(layer, artkit::kSymbolOccurrenceLayerTitle);
}

// The references of the three slots, resolved before anything is made.
// A slot that does not take part stays empty.
ErrorCode ResolveSymbols(const LinePatternParameters& parameters, const SlotDistances& distances,
                         std::array<artkit::ReferenceSymbol, 3>& symbols) {
    const int16_t entries[3] = {parameters.symbolEntry1, parameters.symbolEntry2, parameters.symbolEntry3};
    for (std::size_t slot = 0; slot < 3; ++slot) {
        if (slot > 0 && distances.d[slot] == 0.0) continue;
        ArtHandle group = nullptr;
        if (ErrorCode err = artkit::FindReferenceSymbol(artkit::SymbolNumbering::kAllGroups, entries[slot], &group)) return err;
        artkit::ReferenceSymbol& symbol = symbols[slot];
        if (ErrorCode err = artkit::ReadReferenceSymbol(group, symbol)) return err;
        // A first path child of a single anchor marks the symbol's point.
        if (!symbol.paths.empty() && symbol.paths.front().segments.size() == 1)
            symbol.origin = symbol.paths.front().segments.front().anchor;
    }
    return kNoErr;
}

struct RecordedPath {
    std::size_t firstPoint;
    std::size_t pointCount;
    float length;
};

// Reads and flattens the selected paths in the set's order.
ErrorCode ReadPaths(ArtSetHandle set, int32_t count, int64_t segmentStop, std::vector<PatternPoint>& points,
                    std::vector<RecordedPath>& paths, RunCounts& counts) {
    std::vector<PathSegment> segments;
    int64_t stored = 0;
    bool full = false;
    for (int32_t i = 0; i < count; ++i) {
        if (stored > segmentStop) full = true;
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (!full && type == kPathArt) {
            LayerHandle layer = nullptr;
            if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
            int16_t n = 0;
            if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
            if (!OnSymbolLayer(layer) && n >= 2) {
                int32_t closed = 0;
                if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
                segments.resize(static_cast<std::size_t>(n));
                if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
                if (closed != 0) segments.push_back(segments.front());
                stored += static_cast<int64_t>(segments.size());
                const std::size_t first = points.size();
                const float length = FlattenPatternPath(segments, points);
                paths.push_back(RecordedPath{first, points.size() - first, length});
                ++counts.paths;
                counts.segments += n;
            }
        }
        sUser->UpdateProgress(i + 1, count);
        if (sUser->Cancel() != 0) return kCancelled;
    }
    return kNoErr;
}

}  // namespace

ErrorCode PlacePattern(const LinePatternParameters& parameters, RunCounts* counts, int64_t segmentStop) {
    if (!sArt || !sArtSet || !sPath || !sUser || !sLayer || !sMdMemory) return kSuiteNotFound;

    MemHandle matches = nullptr;
    int32_t matchCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPaths(&matches, &matchCount, &segmentTotal, 0)) return err;
    sMdMemory->DisposeHandle(matches);
    artkit::ArtSetGuard selection;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPath, &count, 0)) return err;

    if (!DistancesUsable(parameters)) return kBadParameter;
    const SlotDistances distances = RunDistances(parameters);
    std::array<artkit::ReferenceSymbol, 3> symbols;
    if (ErrorCode err = ResolveSymbols(parameters, distances, symbols)) return err;

    RunCounts made;
    std::vector<PatternPoint> points;
    points.reserve(static_cast<std::size_t>(segmentTotal > 0 ? segmentTotal : 0) * 4);
    std::vector<RecordedPath> paths;
    if (ErrorCode err = ReadPaths(selection.set, count, segmentStop, points, paths, made)) return err;

    if (!paths.empty()) {
        ArtHandle occurrences = nullptr;
        if (ErrorCode err = artkit::FindOrInsertSymbolOccurrenceLayer(&occurrences)) return err;
        const PlacementHandler place = [&](const PatternPlacement& p) -> ErrorCode {
            artkit::SymbolPlacement placement;
            placement.position = p.position;
            placement.turnDegrees = p.angle;
            ArtHandle copy = nullptr;
            if (ErrorCode err =
                    artkit::PlaceSymbolCopy(symbols[static_cast<std::size_t>(p.slot)], occurrences, placement, &copy))
                return err;
            if (copy != nullptr) ++made.symbols;  // a reference with nothing to copy places nothing
            return kNoErr;
        };
        for (const RecordedPath& path : paths) {
            const SlotDistances d =
                ClosingDistances(distances, path.length, parameters.exactClosing, parameters.maxScalingPercent);
            const std::span<const PatternPoint> along(points.data() + path.firstPoint, path.pointCount);
            if (ErrorCode err = WalkPattern(along, d, place)) return err;
        }
    }

    MessageLogEntry entry("Regular Line Pattern");
    entry.AddLine("Anzahl verarbeiteter Paths: %d", made.paths);
    entry.AddLine("mit %d Segmenten", made.segments);
    entry.AddLine("Anzahl Symbole %d", made.symbols);
    for (std::size_t slot = 0; slot < 3; ++slot)
        if (slot == 0 || distances.d[slot] != 0.0)
            for (const std::string& line : artkit::UncopiedPartLines(symbols[slot])) entry.AddLineText(line.c_str());
    if (ErrorCode err = AppendMessageLogEntry(entry)) return err;
    if (counts != nullptr) *counts = made;
    return kNoErr;
}

}  // namespace mirvoll
