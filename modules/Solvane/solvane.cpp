#include "solvane.hpp"

#include "pattern.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/strings.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace solvane {

SymbolChoice& Symbol(PatternParameters& p, int k) { return k < 4 ? p.symbols1to4[k] : p.symbols5to6[k - 4]; }
const SymbolChoice& Symbol(const PatternParameters& p, int k) {
    return k < 4 ? p.symbols1to4[k] : p.symbols5to6[k - 4];
}

void WriteDefaults(void* block) {
    auto& p = *static_cast<PatternParameters*>(block);
    p.symbolCount = 0;
    for (int k = 0; k < kMaxSymbols; ++k) {
        Symbol(p, k).percent = k == 0 ? 100.0f : 0.0f;
        Symbol(p, k).entry = static_cast<int16_t>(k);
    }
    p.arrangement = 0;
    p.columnSpacing = p.rowSpacing = 8.503941;
    p.horizontalVariation = p.verticalVariation = 100.0;
    p.minHorizontalDistance = p.minVerticalDistance = 0.8503941;
    p.separateOverlaps = 1;
    p.fillGaps = 1;
    p.borderDistance = 0.8503941;
    p.avoidObstacles = 1;
    p.obstacleDistance = 0.8503941;
    p.fillLayerEntry = 0;
    p.fillLayerValue = 0;
}

namespace {

// A reference symbol as the run places it.
struct PatternSymbol {
    artkit::ReferenceSymbol reference;
    SymbolSize size;
};

ErrorCode ReadSymbols(const PatternParameters& p, std::vector<PatternSymbol>& symbols) {
    for (int k = 0; k < p.symbolCount; ++k) {
        ArtHandle group = nullptr;
        if (ErrorCode err = artkit::FindReferenceSymbol(artkit::SymbolNumbering::kUsableGroups, Symbol(p, k).entry, &group))
            return err;
        PatternSymbol symbol;
        if (ErrorCode err = artkit::ReadReferenceSymbol(group, symbol.reference)) return err;
        FloatRect bounds{};
        if (ErrorCode err = sArt->GetArtBounds(group, &bounds)) return err;
        symbol.size = {static_cast<double>(bounds.right) - bounds.left, static_cast<double>(bounds.top) - bounds.bottom};
        symbols.push_back(std::move(symbol));
    }
    return kNoErr;
}

ErrorCode LayerTitleOf(ArtHandle art, std::string& title, LayerHandle* layerOut = nullptr) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
    char text[kTextSize] = {};
    if (ErrorCode err = sLayer->GetLayerTitle(layer, text, static_cast<int32_t>(sizeof text))) return err;
    text[kTextSize - 1] = '\0';
    title = text;
    if (layerOut) *layerOut = layer;
    return kNoErr;
}

// The path's anchors as a ring with its stroke width.
ErrorCode ReadRing(ArtHandle path, Ring& ring, bool& closed) {
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &count)) return err;
    std::vector<PathSegment> segments(static_cast<std::size_t>(std::max<int16_t>(count, 0)));
    if (count > 0)
        if (ErrorCode err = sPath->GetPathSegments(path, 0, count, segments.data())) return err;
    int32_t isClosed = 0;
    if (ErrorCode err = sPath->GetPathClosed(path, &isClosed)) return err;
    PathStyle style{};
    if (ErrorCode err = sPathStyle->GetPathStyle(path, &style)) return err;
    std::vector<FloatPoint> anchors;
    anchors.reserve(segments.size() + 1);
    for (const PathSegment& s : segments) anchors.push_back(s.anchor);
    closed = isClosed != 0;
    ring = MakeRing(std::move(anchors), style.stroke.width, closed);
    return kNoErr;
}

int32_t AnchorCount(const Ring& ring) { return ring.Count(); }

// The members of a compound path, and the widest closed member of at least
// three anchors (the first of equal width), or null.
ErrorCode ReadCompound(ArtHandle compound, int32_t& members, ArtHandle& outer) {
    members = 0;
    outer = nullptr;
    float widest = 0.0f;
    ArtHandle child = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(compound, &child)) return err;
    while (child) {
        ++members;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(child, &type)) return err;
        if (type == kPathArt) {
            int32_t closed = 0;
            int16_t count = 0;
            if (ErrorCode err = sPath->GetPathClosed(child, &closed)) return err;
            if (ErrorCode err = sPath->GetPathSegmentCount(child, &count)) return err;
            FloatRect bounds{};
            if (ErrorCode err = sArt->GetArtBounds(child, &bounds)) return err;
            const float width = bounds.right - bounds.left;
            if (closed && count >= 3 && (!outer || width > widest)) {
                outer = child;
                widest = width;
            }
        }
        ArtHandle next = nullptr;
        if (ErrorCode err = sArt->GetArtSibling(child, &next)) return err;
        child = next;
    }
    return kNoErr;
}

class PatternRun {
public:
    PatternRun(PatternParameters& parameters, std::vector<PatternSymbol>& symbols, PatternCounts& counts)
        : p_(parameters), symbols_(symbols), counts_(counts) {}

    void Prepare() {
        std::array<float, 6> percent{};
        for (int k = 0; k < kMaxSymbols; ++k) percent[k] = Symbol(p_, k).percent;
        const int count = std::min<int>(p_.symbolCount, kMaxSymbols);
        context_.types = TypeTable(RoundedShares(percent, count), count);
        PatternSettings& s = context_.settings;
        s.diagonal = p_.arrangement == 1;
        const double factor = s.diagonal ? 0.8 : 0.95;
        p_.orthogonalLayout = static_cast<int16_t>(s.diagonal ? 0 : 1);
        s.columnSpacing = p_.columnSpacing;
        s.rowSpacing = p_.rowSpacing;
        s.horizontalVariation = p_.horizontalVariation * factor;
        s.verticalVariation = p_.verticalVariation * factor;
        s.minHorizontalDistance = p_.minHorizontalDistance;
        s.minVerticalDistance = p_.minVerticalDistance;
        s.borderDistance = p_.borderDistance;
        s.obstacleDistance = p_.obstacleDistance;
        s.separateOverlaps = p_.separateOverlaps > 0;
        s.fillGaps = p_.fillGaps > 0;
        s.avoidObstacles = p_.avoidObstacles != 0;
        context_.random.Seed(123);
        for (const PatternSymbol& symbol : symbols_) context_.sizes.push_back(symbol.size);
    }

    ErrorCode Run() {
        artkit::MatchGuard matches;
        int32_t matchCount = 0, segmentTotal = 0;
        if (ErrorCode err = artkit::CollectSelectedPathsNoDispose(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
        artkit::ArtSetGuard selected;
        int32_t count = 0;
        if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath | artkit::kArtKindCompound, &count, 0))
            return err;
        std::vector<ArtHandle> arts(static_cast<std::size_t>(std::max(count, 0)));
        for (int32_t i = 0; i < count; ++i)
            if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &arts[static_cast<std::size_t>(i)])) return err;
        if (context_.settings.avoidObstacles)
            if (ErrorCode err = GatherObstacles(arts)) return err;
        return WalkAreas(arts);
    }

    // Whether the run draws from symbol k (its share rounds to more than 0).
    bool Draws(int k) const {
        return std::find(context_.types.begin(), context_.types.end(), static_cast<int16_t>(k)) != context_.types.end();
    }

private:
    ErrorCode GatherObstacles(const std::vector<ArtHandle>& arts) {
        for (ArtHandle art : arts) {
            std::string title;
            LayerHandle layer = nullptr;
            if (ErrorCode err = LayerTitleOf(art, title, &layer)) return err;
            if (artkit::LayerTitleBeginsWith(layer, artkit::kMarkerLayerPrefix) || artkit::LayerTitleBeginsWith(layer, artkit::kSymbolLayerPrefix) ||
                title == p_.fillLayerTitle)
                continue;
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
            if (type != kPathArt) continue;
            Ring ring;
            bool closed = false;
            if (ErrorCode err = ReadRing(art, ring, closed)) return err;
            if (closed && AnchorCount(ring) < 3) continue;  // no outline to keep clear of
            context_.obstacles.push_back(std::move(ring));
            ++counts_.obstacles;
        }
        return kNoErr;
    }

    ErrorCode WalkAreas(const std::vector<ArtHandle>& arts) {
        int32_t pending = 0;
        ArtHandle outerMember = nullptr;
        bool haveOuter = false;
        for (ArtHandle art : arts) {
            std::string title;
            if (ErrorCode err = LayerTitleOf(art, title)) return err;
            if (title != p_.fillLayerTitle) continue;
            int16_t type = kUnknownArt;
            if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
            if (type == kCompoundPathArt) {
                if (ErrorCode err = ReadCompound(art, pending, outerMember)) return err;
                area_ = PatternArea{};
                haveOuter = false;
                continue;
            }
            if (type != kPathArt) continue;
            Ring ring;
            bool closed = false;
            if (ErrorCode err = ReadRing(art, ring, closed)) return err;
            const bool outline = closed && AnchorCount(ring) >= 3;
            if (pending > 0) {
                // A member of a compound path: an open member is counted off and skipped.
                if (outline && art != outerMember) {
                    area_.holes.push_back(std::move(ring));
                } else if (outline) {
                    area_.outer = std::move(ring);
                    haveOuter = true;
                    ++counts_.areas;
                }
                if (--pending == 0 && haveOuter)
                    if (ErrorCode err = ProcessArea()) return err;
                continue;
            }
            if (!outline) continue;
            area_ = PatternArea{};
            area_.outer = std::move(ring);
            ++counts_.areas;
            if (ErrorCode err = ProcessArea()) return err;
        }
        return kNoErr;
    }

    // A symbol with nothing to copy places nothing and is not counted.
    ErrorCode Output(int16_t k, double x, double y) {
        const PatternSymbol& symbol = symbols_[static_cast<std::size_t>(k)];
        const artkit::SymbolPlacement placement{.position = {static_cast<float>(x), static_cast<float>(y)},
                                        .turnDegrees = std::nullopt,
                                        .selectPaths = false};
        ArtHandle copy = nullptr;
        if (ErrorCode err = artkit::PlaceSymbolCopyFlat(symbol.reference, occurrences_, placement, &copy)) return err;
        if (copy != nullptr) ++counts_.symbols;
        return kNoErr;
    }

    ErrorCode ProcessArea() {
        PlaceGrid(context_, area_, grid_);
        if (context_.settings.separateOverlaps) counts_.remainingOverlaps += SeparateOverlaps(context_, grid_);
        ClearPlacements(context_, area_, grid_);
        if (ErrorCode err = artkit::FindOrInsertSymbolOccurrenceLayer(&occurrences_)) return err;
        for (const Placement& p : grid_.records)
            if (p.status > 0)
                if (ErrorCode err = Output(p.symbol, p.x, p.y)) return err;
        if (!context_.settings.fillGaps) return kNoErr;
        ErrorCode failure = kNoErr;
        FillGaps(context_, area_, grid_, [&](int16_t k, double x, double y) {
            failure = Output(k, x, y);
            return failure == kNoErr;
        });
        return failure;
    }

    PatternParameters& p_;
    std::vector<PatternSymbol>& symbols_;
    PatternCounts& counts_;
    PatternContext context_;
    PatternArea area_;
    PlacementGrid grid_;
    ArtHandle occurrences_ = nullptr;
};

}  // namespace

ErrorCode FillIrregularPattern(PatternParameters& parameters, PatternCounts* countsOut) {
    PatternCounts counts;
    if (countsOut) *countsOut = counts;
    // Without a symbol to draw from there is nothing to place; the run ends
    // before it reads the selection or makes anything.
    if (parameters.symbolCount <= 0) return kNotFound;
    std::vector<PatternSymbol> symbols;
    if (ErrorCode err = ReadSymbols(parameters, symbols)) return err;

    PatternRun run(parameters, symbols, counts);
    run.Prepare();
    const ErrorCode err = run.Run();
    if (countsOut) *countsOut = counts;
    if (err) return err;

    MessageLogEntry entry("Solvane");
    entry.AddLine("Anzahl generierter Symbole: %d", counts.symbols);
    entry.AddLine("Anzahl Flaechen: %d", counts.areas);
    entry.AddLine("Anzahl Hindernisse: %d", counts.obstacles);
    entry.AddLine("Anzahl Restueberdeckungen: %d", counts.remainingOverlaps);
    // What the symbols drawn from do not copy, each line once (two entries
    // may name the same symbol).
    std::vector<std::string> said;
    for (int k = 0; k < parameters.symbolCount; ++k) {
        if (!run.Draws(k)) continue;
        for (const std::string& line : artkit::UncopiedPartLines(symbols[static_cast<std::size_t>(k)].reference)) {
            if (std::find(said.begin(), said.end(), line) != said.end()) continue;
            said.push_back(line);
            entry.AddLineText(line.c_str());
        }
    }
    AppendMessageLogEntry(entry);
    return kNoErr;
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    auto* block = shell::ParameterBlockAs<PatternParameters>(message);
    if (!block) return kBadParameter;
    return FillIrregularPattern(*block);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Solvane",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 100,
    .filterStringBound = 200,
    .filterName = "Solvane Filter",
    .parameters = {.blockSize = sizeof(PatternParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Dellmor Plug-in Dialog",
                   .init = InitPatternDialog},
    .hooks = {.runParameterDialog = RunPatternDialog, .runFilter = RunFilter},
};

}  // namespace
}  // namespace solvane

SHELL_MODULE(solvane::kModule);
