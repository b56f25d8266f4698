#include "darkune.hpp"

#include <artkit/layers.hpp>
#include <artkit/selection.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/palette.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace darkune {

namespace {

constexpr int32_t kMessageLineWidth = 51;
// The popups' menus and the entries chosen at start: "Lichtseite", "gross", "konvex".
constexpr int32_t kLightingMenu = 801;
constexpr int32_t kSizeMenu = 802;
constexpr int32_t kCavityMenu = 803;

// The preset widths (millimetres) by lighting and size; the light side
// fills widths 1 to 5 only.
constexpr std::array<std::array<double, 5>, 3> kLightPresets = {{
    {0.03, 0.04, 0.06, 0.08, 0.10},
    {0.05, 0.07, 0.09, 0.11, 0.14},
    {0.05, 0.07, 0.09, 0.12, 0.15},
}};
constexpr std::array<std::array<double, kWidthCount>, 3> kShadowPresets = {{
    {0.05, 0.06, 0.07, 0.09, 0.11, 0.12, 0.14, 0.15, 0.16, 0.18},
    {0.06, 0.07, 0.08, 0.10, 0.12, 0.13, 0.15, 0.17, 0.19, 0.21},
    {0.07, 0.08, 0.10, 0.11, 0.13, 0.15, 0.17, 0.19, 0.21, 0.23},
}};

constexpr const char* kBandTitles[6] = {
    "Lichtseite/klein", "Schattenseite/klein", "Lichtseite/mittel", "Schattenseite/mittel",
    "Lichttseite/gross", "Schattenseite/gross",
};

void SetItemValue(DialogRef dialog, int32_t itemId, double value) {
    if (ItemRef item = shell::DialogItem(dialog, itemId); item != nullptr) {
        sADMItem->SetUnits(item, kUnitsNone);
        sADMItem->SetFloatValue(item, static_cast<float>(value));
    }
}

void SetMessageLine(DialogRef dialog, const char* text) {
    if (ItemRef line = shell::DialogItem(dialog, kMessageLine); line != nullptr) sADMItem->SetText(line, text);
}

void BlankMessageLine(DialogRef dialog) {
    char blanks[kMessageLineWidth + 1];
    std::memset(blanks, ' ', kMessageLineWidth);
    blanks[kMessageLineWidth] = '\0';
    SetMessageLine(dialog, blanks);
}

// Disposes of the selection's match handle and art set on every way out.
struct SelectionGuard {
    MemHandle matches = nullptr;
    ArtSetHandle set = nullptr;
    ~SelectionGuard() {
        if (matches != nullptr && sMdMemory != nullptr) sMdMemory->DisposeHandle(matches);
        if (set != nullptr && sArtSet != nullptr) sArtSet->DisposeArtSet(&set);
    }
};

// The band layer, found or inserted above all layers, made current; its group.
ErrorCode PrepareBandLayer(const char* title, ArtHandle* layerGroup) {
    LayerHandle layer = nullptr;
    if (ErrorCode error = artkit::FindOrInsertLayer(title, nullptr, kPlaceAboveAll, &layer)) return error;
    if (ErrorCode error = sLayer->SetCurrentLayer(layer)) return error;
    return sArt->GetFirstArtOfLayer(layer, layerGroup);
}

// The palette constants and the module.
constexpr shell::PaletteDescription kPalette{
    .dialogName = "Darkune",
    .dialogResource = 16000,
    .itemName = "Felsb\xE4nder Dialog",
    .hideText = "Hide Felsb\xE4nder Dialog",
    .showText = "Show Felsb\xE4nder Dialog",
    .aboutTitle = "About Darkune",
    .aboutText = "Felsb\xE4nder aus punktgleichen Ober- und Unterkanten",
    .defaultWidth = 212,
    .defaultHeight = 264,
    .setUpItems = SetUpPaletteItems,
};

constexpr shell::ModuleDescription kModule{
    .pluginName = "Darkune",
    .suiteTable = shell::kDarkuneSuiteTable,
    .globals = shell::PaletteGlobalsLayout(),
    .hooks = shell::kPaletteHooks,
    .palette = &kPalette,
};

}  // namespace

const char* BandLayerTitle(int32_t lighting, int32_t size) {
    const int32_t light = std::clamp<int32_t>(lighting, 0, 1);
    const int32_t objectSize = std::clamp<int32_t>(size, 0, 2);
    return kBandTitles[light + 2 * objectSize];
}

int32_t LightCode(int32_t lighting) {
    return lighting == kShadowSide ? kShadowSideCode : kLightSideCode;
}

int32_t CavityCode(int32_t cavity) {
    switch (cavity) {
        case kConcave: return kConcaveCode;
        case kLinear: return kLinearCode;
        default: return kConvexCode;
    }
}

std::array<double, kWidthCount> PresetWidths(int32_t lighting, int32_t size) {
    const std::size_t row = static_cast<std::size_t>(std::clamp<int32_t>(size, kSmall, kLarge));
    if (lighting == kShadowSide) return kShadowPresets[row];
    std::array<double, kWidthCount> widths{};
    std::copy(kLightPresets[row].begin(), kLightPresets[row].end(), widths.begin());
    return widths;
}

std::array<double, kWidthCount> ScaledWidths(const BandChoices& choices) {
    std::array<double, kWidthCount> widths{};
    for (std::size_t k = 0; k < widths.size(); ++k) widths[k] = choices.widthEdits[k] * choices.scale / 100;
    return widths;
}

bool HasNegativeWidth(const BandChoices& choices) {
    if (choices.scale < 0) return true;
    const std::size_t used = choices.lighting == kShadowSide ? kWidthCount : 5;
    for (std::size_t k = 0; k < used; ++k)
        if (choices.widthEdits[k] < 0) return true;
    return false;
}

BandRun CreateBands(const BandChoices& choices) {
    BandRun run;
    const char* title = BandLayerTitle(choices.lighting, choices.size);
    ArtHandle layerGroup = nullptr;
    if ((run.error = PrepareBandLayer(title, &layerGroup)) != kNoErr) return run;

    SelectionGuard selection;
    int32_t matchCount = 0, segmentTotal = 0;
    if ((run.error = artkit::CollectSelectedPaths(&selection.matches, &matchCount, &segmentTotal, 0)) != kNoErr) return run;
    int32_t count = 0;
    if ((run.error = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPathsGroupsCompounds, &count, 0)) != kNoErr)
        return run;

    const std::array<double, kWidthCount> widths = ScaledWidths(choices);
    const int32_t lightCode = LightCode(choices.lighting);
    const int32_t cavityCode = CavityCode(choices.cavity);
    std::vector<PathSegment> segments;
    std::vector<FloatPoint> upper;
    std::vector<FloatPoint> lower;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if ((run.error = sArtSet->IndexArtSet(selection.set, i, &art)) != kNoErr) return run;
        int16_t type = 0;
        if ((run.error = sArt->GetArtType(art, &type)) != kNoErr) return run;
        if (type != kPathArt) continue;
        int16_t anchors = 0;
        if ((run.error = sPath->GetPathSegmentCount(art, &anchors)) != kNoErr) return run;
        if (anchors % 2 != 0 || anchors < 4) {
            ++run.failures;
            continue;
        }
        const int32_t n = anchors / 2;
        if (choices.mask && OutlinePointCount(n) > INT16_MAX) {
            ++run.failures;
            continue;
        }
        segments.resize(static_cast<std::size_t>(anchors));
        if ((run.error = sPath->GetPathSegments(art, 0, anchors, segments.data())) != kNoErr) return run;
        upper.resize(static_cast<std::size_t>(n));
        lower.resize(static_cast<std::size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            upper[static_cast<std::size_t>(k)] = segments[static_cast<std::size_t>(k)].anchor;
            lower[static_cast<std::size_t>(k)] = segments[static_cast<std::size_t>(2 * n - 1 - k)].anchor;
        }
        ArtHandle group = nullptr;
        if ((run.error = sArt->NewArt(kGroupArt, kPlaceInsideOnTop, layerGroup, &group)) != kNoErr) return run;
        (void)sArt->SetArtName(group, title);
        (void)GenerateRockBand(group, upper, lower, lightCode, cavityCode, widths, choices.mask);
        ++run.drawn;
    }
    return run;
}

BandChoices ReadBandChoices(DialogRef dialog) {
    BandChoices choices;
    choices.lighting = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kLightingPopup));
    choices.size = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kSizePopup));
    choices.cavity = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kCavityPopup));
    if (ItemRef scale = shell::DialogItem(dialog, kScaleEdit); scale != nullptr)
        choices.scale = sADMItem->GetFloatValue(scale);
    for (int32_t k = 0; k < kWidthCount; ++k) {
        ItemRef edit = shell::DialogItem(dialog, kFirstWidthEdit + k);
        choices.widthEdits[static_cast<std::size_t>(k)] = edit != nullptr ? sADMItem->GetFloatValue(edit) : 0.0;
    }
    if (ItemRef box = shell::DialogItem(dialog, kMaskBox); box != nullptr)
        choices.mask = sADMItem->GetBooleanValue(box) != 0;
    return choices;
}

void CreateRockBands(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || sADMItem == nullptr) return;
    // The dialog manager calls this outside any host call: nothing may unwind into it.
    try {
        const DialogRef dialog = sADMItem->GetDialog(item);
        const BandChoices choices = ReadBandChoices(dialog);
        BlankMessageLine(dialog);
        if (HasNegativeWidth(choices)) {
            SetMessageLine(dialog, kNegativeWidthText);
            return;
        }
        const BandRun run = CreateBands(choices);
        if (run.error == kNoErr && run.failures != 0) {
            char text[101];
            std::snprintf(text, sizeof text, kFailedBandsText, static_cast<int>(run.failures));
            SetMessageLine(dialog, text);
        }
    } catch (...) {
        // Out of memory: the run ends where it was, as after a host failure.
    }
}

void SetWidthPresets(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || sADMItem == nullptr) return;
    const DialogRef dialog = sADMItem->GetDialog(item);
    const int32_t lighting = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kLightingPopup));
    const int32_t size = shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kSizePopup));
    const std::array<double, kWidthCount> presets = PresetWidths(lighting, size);
    const bool shadow = lighting == kShadowSide;
    // The light side leaves the values of widths 6 to 10 as they are.
    for (int32_t k = 5; k < kWidthCount; ++k)
        if (ItemRef edit = shell::DialogItem(dialog, kFirstWidthEdit + k); edit != nullptr)
            sADMItem->Enable(edit, shadow ? 1 : 0);
    const int32_t filled = shadow ? kWidthCount : 5;
    for (int32_t k = 0; k < filled; ++k)
        SetItemValue(dialog, kFirstWidthEdit + k, presets[static_cast<std::size_t>(k)]);
}

void SetUpPaletteItems(DialogRef dialog) {
    if (sADMItem == nullptr) return;
    shell::SetUpPopup(dialog, kLightingPopup, kLightingMenu, 1);
    shell::SetUpPopup(dialog, kSizePopup, kSizeMenu, 3);
    shell::SetUpPopup(dialog, kCavityPopup, kCavityMenu, 3);
    if (ItemRef box = shell::DialogItem(dialog, kMaskBox); box != nullptr) {
        sADMItem->SetNotifyProc(box, shell::palette::CheckBoxNotify);
        sADMItem->SetBooleanValue(box, 0);
    }
    const std::array<double, kWidthCount> presets = PresetWidths(kLightSide, kLarge);
    for (int32_t k = 0; k < 5; ++k) SetItemValue(dialog, kFirstWidthEdit + k, presets[static_cast<std::size_t>(k)]);
    for (int32_t k = 5; k < kWidthCount; ++k)
        if (ItemRef edit = shell::DialogItem(dialog, kFirstWidthEdit + k); edit != nullptr) sADMItem->Enable(edit, 0);
    SetItemValue(dialog, kScaleEdit, 100);
    if (ItemRef line = shell::DialogItem(dialog, kMessageLine); line != nullptr) sADMItem->Activate(line, 0);
    BlankMessageLine(dialog);
    shell::HookItem(dialog, kCreateButton, CreateRockBands);
    shell::HookItem(dialog, kPresetButton, SetWidthPresets);
}

}  // namespace darkune

SHELL_MODULE(darkune::kModule);
