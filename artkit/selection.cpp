#include <artkit/selection.hpp>

#include <shell/suites.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace artkit {

namespace {

constexpr ArtMatchSpec Selected(int16_t type) {
    return ArtMatchSpec{type, 0, kArtSelected, kArtSelected};
}

constexpr ArtMatchSpec Any(int16_t type) {
    return ArtMatchSpec{type, 0, 0, 0};
}

void DisposeMatches(MemHandle* matches) {
    if (*matches != nullptr && sMdMemory != nullptr) sMdMemory->DisposeHandle(*matches);
    *matches = nullptr;
}

ErrorCode GatherSelectedPaths(MemHandle* matches, int32_t* matchCount, int32_t* segmentTotal, int32_t firstOnly,
                              bool disposeOnError) {
    *matches = nullptr;
    if (sMatchingArt == nullptr || sPath == nullptr || sMdMemory == nullptr) return kSuiteNotFound;
    const std::array<ArtMatchSpec, 2> specs{Selected(kPathArt), Selected(kForeignPathArt)};
    int32_t count = 0;
    ErrorCode error = sMatchingArt->GetMatchingArt(specs.data(), static_cast<int16_t>(specs.size()), matches, &count);
    *matchCount = count;
    if (error != kNoErr) {
        if (disposeOnError) DisposeMatches(matches);
        return error;
    }
    if (count <= 0) {
        if (disposeOnError) DisposeMatches(matches);
        return kSelectionInvalid;
    }

    int64_t total = 0;
    const int32_t walk = firstOnly != 0 ? 1 : count;
    for (int32_t i = 0; i < walk; ++i) {
        int16_t segments = 0;
        ArtHandle art = MatchedArt(*matches, i);
        error = art != nullptr ? sPath->GetPathSegmentCount(art, &segments) : kIndexOutOfRange;
        if (error != kNoErr) {
            if (disposeOnError) DisposeMatches(matches);
            return error;
        }
        total += segments;
    }
    *segmentTotal = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    return kNoErr;
}

enum class Scope { Selected, Any };

ErrorCode GatherArtByKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose, Scope scope,
                          bool extended) {
    if (sArtSet == nullptr) return kSuiteNotFound;
    struct KindType {
        uint32_t flag;
        int16_t type;
    };
    static constexpr std::array<KindType, 6> kOrder{{{kArtKindPath, kPathArt},
                                                     {kArtKindPlaced, kPlacedArt},
                                                     {kArtKindRaster, kRasterArt},
                                                     {kArtKindGroup, kGroupArt},
                                                     {kArtKindCompound, kCompoundPathArt},
                                                     {kArtKindSymbol, kSymbolArt}}};
    std::array<ArtMatchSpec, kOrder.size()> specs{};
    int16_t used = 0;
    for (const KindType& kind : kOrder) {
        if (kind.flag == kArtKindSymbol && !extended) continue;
        if ((kinds & kind.flag) == 0) continue;
        specs[static_cast<std::size_t>(used++)] = scope == Scope::Selected ? Selected(kind.type) : Any(kind.type);
    }

    ErrorCode error = sArtSet->NewArtSet(set);
    if (error != kNoErr) return error;
    error = sArtSet->MatchingArtSet(specs.data(), used, *set);
    if (error != kNoErr) return error;
    error = sArtSet->CountArtSet(*set, count);
    if (error != kNoErr) return error;
    if (dispose != 0) error = sArtSet->DisposeArtSet(set);
    return error;
}

}  // namespace

ArtSetGuard::~ArtSetGuard() {
    if (set != nullptr && sArtSet != nullptr) sArtSet->DisposeArtSet(&set);
}

MatchGuard::~MatchGuard() {
    if (handle != nullptr && sMdMemory != nullptr) sMdMemory->DisposeHandle(handle);
}

ArtHandle MatchedArt(MemHandle matches, int32_t index) {
    if (matches == nullptr || index < 0 || sMdMemory == nullptr) return nullptr;
    int32_t size = 0;
    void* block = nullptr;
    if (sMdMemory->GetHandleSize(matches, &size) != kNoErr || sMdMemory->GetPointer(matches, &block) != kNoErr ||
        block == nullptr)
        return nullptr;
    if (static_cast<std::size_t>(index) >= static_cast<std::size_t>(size) / sizeof(ArtHandle)) return nullptr;
    return static_cast<ArtHandle*>(block)[index];
}

ErrorCode CollectSelectedPaths(MemHandle* matches, int32_t* matchCount, int32_t* segmentTotal, int32_t firstOnly) {
    return GatherSelectedPaths(matches, matchCount, segmentTotal, firstOnly, true);
}

ErrorCode CollectSelectedPathsNoDispose(MemHandle* matches, int32_t* matchCount, int32_t* segmentTotal,
                                        int32_t firstOnly) {
    return GatherSelectedPaths(matches, matchCount, segmentTotal, firstOnly, false);
}

ErrorCode CollectSelectionForRun(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t* segmentTotal) {
    int32_t matchCount = 0, segments = 0;
    {
        MatchGuard matches;
        const ErrorCode selected = CollectSelectedPathsNoDispose(&matches.handle, &matchCount, &segments, 0);
        if (segmentTotal != nullptr) *segmentTotal = segments;
        if (selected != kNoErr) return selected;
    }
    return CollectSelectedArtByKind(set, kinds, count, 0);
}

ErrorCode CollectSelectedArtByKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose) {
    return GatherArtByKind(set, kinds, count, dispose, Scope::Selected, false);
}

ErrorCode CollectArtByKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose) {
    return GatherArtByKind(set, kinds, count, dispose, Scope::Any, false);
}

ErrorCode CollectSelectedArtByExtendedKind(ArtSetHandle* set, uint32_t kinds, int32_t* count, int32_t dispose) {
    return GatherArtByKind(set, kinds, count, dispose, Scope::Selected, true);
}

}  // namespace artkit
