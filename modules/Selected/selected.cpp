#include "selected.hpp"

#include <artkit/selection.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/palette.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <cstdio>

namespace selected {

namespace {

// Paths, groups, compound paths and symbol instances.
constexpr uint32_t kCountedKinds = artkit::kArtKindPath | artkit::kArtKindGroup | artkit::kArtKindCompound | artkit::kArtKindSymbol;

bool SamePoint(FloatPoint a, FloatPoint b) {
    return a.x == b.x && a.y == b.y;
}

// Whether a path has a segment whose handles are not both exactly on its
// anchor; reads segment after segment up to the first such one.
ErrorCode HasCurvedSegment(ArtHandle path, int16_t segments, bool* curved) {
    *curved = false;
    for (int16_t k = 0; k < segments; ++k) {
        PathSegment segment{};
        if (ErrorCode error = sPath->GetPathSegments(path, k, 1, &segment)) return error;
        if (!SamePoint(segment.in, segment.anchor) || !SamePoint(segment.out, segment.anchor)) {
            *curved = true;
            return kNoErr;
        }
    }
    return kNoErr;
}

constexpr shell::PaletteDescription kPalette{
    .dialogName = "Aldwyn",
    .dialogResource = 16000,
    .itemName = "Inform Selected Dialog",
    .hideText = "Hide Aldwyn",
    .showText = "Show Aldwyn",
    .aboutTitle = "About Aldwyn",
    .aboutText = "Was die Auswahl enth\xE4lt",
    .defaultWidth = 262,
    .defaultHeight = 264,
    .flyoutNotify = shell::OnUserChanged,
    .setUpItems = SetUpPaletteItems,
};

constexpr shell::ModuleDescription kModule{
    .pluginName = "Aldwyn",
    .suiteTable = shell::kSelectedSuiteTable,
    .globals = shell::PaletteGlobalsLayout(),
    .hooks = shell::kPaletteHooks,
    .palette = &kPalette,
};

}  // namespace

ErrorCode CountSelection(SelectionCounts* result) {
    artkit::ArtSetGuard selection;
    int32_t count = 0;
    if (ErrorCode error = artkit::CollectSelectedArtByExtendedKind(&selection.set, kCountedKinds, &count, 0)) return error;

    SelectionCounts counts;
    ArtHandle lastCompound = nullptr;
    bool inCompound = false;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode error = sArtSet->IndexArtSet(selection.set, i, &art)) return error;
        int16_t type = kUnknownArt;
        if (ErrorCode error = sArt->GetArtType(art, &type)) return error;
        ArtHandle parent = nullptr;
        if (ErrorCode error = sArt->GetArtParent(art, &parent)) return error;
        if (parent == nullptr) ++counts.withoutParent;
        if (parent != lastCompound) inCompound = false;
        switch (type) {
            case kGroupArt: ++counts.groups; break;
            case kPathArt: {
                if (inCompound) ++counts.pathsInCompound;
                ++counts.paths;
                int16_t segments = 0;
                if (ErrorCode error = sPath->GetPathSegmentCount(art, &segments)) return error;
                counts.vertices += segments;
                int32_t closed = 0;
                if (ErrorCode error = sPath->GetPathClosed(art, &closed)) return error;
                if (closed != 0) ++counts.closedPaths;
                bool curved = false;
                if (ErrorCode error = HasCurvedSegment(art, segments, &curved)) return error;
                if (curved) ++counts.curvedPaths;
                break;
            }
            case kCompoundPathArt:
                inCompound = true;
                ++counts.compoundPaths;
                lastCompound = art;
                break;
            case kSymbolArt: ++counts.symbols; break;
            default: break;
        }
    }
    *result = counts;
    return kNoErr;
}

void FieldNumbers(const SelectionCounts& c, FieldNumber (&fields)[12]) {
    const FieldNumber numbers[12] = {
        {kTotalField, c.paths + c.compoundPaths + c.groups + c.symbols},
        {kPathsField, c.paths},
        {kOpenField, c.paths - c.closedPaths},
        {kClosedField, c.closedPaths},
        {kStraightField, c.paths - c.curvedPaths},
        {kBezierField, c.curvedPaths},
        {kCompoundField, c.compoundPaths},
        {kSymbolsField, c.symbols},
        {kGroupsField, c.groups},
        {kLayersField, c.withoutParent},
        {kVerticesField, c.vertices},
        {kInCompoundField, c.pathsInCompound},
    };
    for (int k = 0; k < 12; ++k) fields[k] = numbers[k];
}

void UpdateSelectionInfo(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || sADMItem == nullptr) return;
    if (sADMBasic != nullptr) sADMBasic->Beep();
    SelectionCounts counts;
    // A host error ends the update: the fields keep what they showed.
    if (CountSelection(&counts) != kNoErr) return;
    const DialogRef dialog = sADMItem->GetDialog(item);
    FieldNumber fields[12];
    FieldNumbers(counts, fields);
    for (const FieldNumber& field : fields) {
        if (ItemRef edit = shell::DialogItem(dialog, field.item); edit != nullptr) {
            sADMItem->SetUnits(edit, kUnitsNone);
            sADMItem->Enable(edit, 0);
        }
    }
    for (const FieldNumber& field : fields) {
        if (ItemRef edit = shell::DialogItem(dialog, field.item); edit != nullptr) {
            char text[16];
            std::snprintf(text, sizeof text, " %d", static_cast<int>(field.value));
            sADMItem->SetText(edit, text);
        }
    }
}

void SetUpPaletteItems(DialogRef dialog) {
    shell::HookItem(dialog, kUpdateButton, UpdateSelectionInfo);
}

}  // namespace selected

SHELL_MODULE(selected::kModule);
