#include "solvane.hpp"

#include <artkit/marker_layer.hpp>
#include <artkit/symbol_occurrence.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace solvane {
namespace {

constexpr int32_t kShareEdits[kMaxSymbols] = {11, 13, 15, 17, 19, 21};
constexpr int32_t kSymbolPopups[kMaxSymbols] = {12, 14, 16, 18, 20, 22};
constexpr int32_t kRestItem = 23;
constexpr int32_t kArrangementPopup = 24;
constexpr int32_t kColumnItem = 26, kRowItem = 28, kHorizontalItem = 29, kVerticalItem = 30;
constexpr int32_t kMinHorizontalItem = 31, kMinVerticalItem = 32;
constexpr int32_t kFillLayerPopup = 7;
constexpr int32_t kBorderItem = 33;
constexpr int32_t kSeparateBox = 5, kFillGapsBox = 6, kObstacleBox = 8;
constexpr int32_t kObstacleDistanceItem = 34;
constexpr int32_t kFirstSymbolMenu = 801, kArrangementMenu = 810, kFillLayerMenu = 811;
constexpr int32_t kNoticeTextItem = 153;

constexpr float kMillimetre = 2.834647f;

void SetUpNumber(DialogRef dialog, int32_t id, int32_t units, int32_t decimals, float min, float max, float value) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (!item || !sADMItem) return;
    sADMItem->SetUnits(item, units);
    if (decimals >= 0) sADMItem->SetPrecision(item, decimals);
    sADMItem->SetMinFloatValue(item, min);
    sADMItem->SetMaxFloatValue(item, max);
    shell::SetUpEditValue(dialog, id, value);
}

void Enable(DialogRef dialog, int32_t id, bool on) {
    if (ItemRef item = shell::DialogItem(dialog, id); item && sADMItem) sADMItem->Enable(item, on ? 1 : 0);
}

float ItemValue(DialogRef dialog, int32_t id, float otherwise) {
    ItemRef item = shell::DialogItem(dialog, id);
    return item && sADMItem ? sADMItem->GetFloatValue(item) : otherwise;
}

void SetRest(DialogRef dialog, double rest) {
    if (ItemRef item = shell::DialogItem(dialog, kRestItem); item && sADMItem) {
        sADMItem->SetUnits(item, kUnitsNone);
        sADMItem->SetPrecision(item, 3);
        sADMItem->SetFloatValue(item, static_cast<float>(rest));
    }
}

// The titles of the layers with selected art, top first, but for marker
// layers and the symbol layers.
std::vector<std::string> FillLayerTitles() {
    std::vector<std::string> titles;
    if (!sLayer) return titles;
    LayerHandle layer = nullptr;
    for (ErrorCode err = sLayer->GetFirstLayer(&layer); err == kNoErr && layer;
         err = sLayer->GetNextLayer(layer, &layer)) {
        int32_t hasSelected = 0;
        sLayer->LayerHasSelectedArt(layer, &hasSelected);
        if (!hasSelected || artkit::LayerTitleBeginsWith(layer, artkit::kMarkerLayerPrefix) ||
            artkit::LayerTitleBeginsWith(layer, artkit::kSymbolLayerPrefix))
            continue;
        char title[kTextSize] = {};
        if (sLayer->GetLayerTitle(layer, title, static_cast<int32_t>(sizeof title)) != kNoErr) continue;
        title[kTextSize - 1] = '\0';
        titles.emplace_back(title);
    }
    return titles;
}

void ShowNotice(PluginRef plugin, int32_t id, PatternParameters* block) {
    if (sADMDialog)
        sADMDialog->Modal(plugin, "", id, kDialogModal, shell::InitNoticeDialog<kNoticeTextItem>, block, 0);
}

}  // namespace

ErrorCode InitPatternDialog(DialogRef dialog) {
    auto* block = shell::DialogBlock<PatternParameters>(dialog);
    PatternParameters defaults{};
    WriteDefaults(&defaults);
    PatternParameters& p = block ? *block : defaults;

    artkit::SymbolLayerListing listing;
    if (ErrorCode err = artkit::EnsureSymbolReferenceLayer(kPatternForm, listing)) return err;
    shell::SetUpTextPopup(dialog, kSymbolPopups[0], kFirstSymbolMenu, listing.names, Symbol(p, 0).entry);
    p.symbolCount = static_cast<int16_t>(std::min<std::size_t>(listing.names.size(), kMaxSymbols));

    shell::HookItem(dialog, kSymbolPopups[0], OnPercentChanged);
    shell::HookItem(dialog, kShareEdits[0], OnPercentChanged);
    SetUpNumber(dialog, kShareEdits[0], kUnitsNone, 3, 0.0f, 100.0f, Symbol(p, 0).percent);
    for (int k = 1; k < kMaxSymbols; ++k) {
        Enable(dialog, kShareEdits[k], false);
        Enable(dialog, kSymbolPopups[k], false);
        if (k >= p.symbolCount) Symbol(p, k).percent = 0.0f;
    }
    for (int k = 1; k < p.symbolCount; ++k) {
        shell::SetUpTextPopup(dialog, kSymbolPopups[k], 800 + k + 1, listing.names, Symbol(p, k).entry);
        shell::HookItem(dialog, kSymbolPopups[k], OnPercentChanged);
        shell::HookItem(dialog, kShareEdits[k], OnPercentChanged);
        SetUpNumber(dialog, kShareEdits[k], kUnitsNone, 3, 0.0f, 100.0f, Symbol(p, k).percent);
        Enable(dialog, kSymbolPopups[k], true);
        Enable(dialog, kShareEdits[k], true);
    }
    SetUpNumber(dialog, kRestItem, kUnitsNone, 3, -1000.0f, 1000.0f, 0.0f);

    // The menu's entry numbers count from 1.
    shell::SetUpPopup(dialog, kArrangementPopup, kArrangementMenu, p.arrangement + 1);
    SetUpNumber(dialog, kColumnItem, kUnitsMillimetres, -1, 0.1f * kMillimetre, 100 * kMillimetre,
                static_cast<float>(p.columnSpacing));
    SetUpNumber(dialog, kRowItem, kUnitsMillimetres, -1, 0.1f * kMillimetre, 100 * kMillimetre,
                static_cast<float>(p.rowSpacing));
    SetUpNumber(dialog, kHorizontalItem, kUnitsNone, -1, 0.0f, 100.0f, static_cast<float>(p.horizontalVariation));
    SetUpNumber(dialog, kVerticalItem, kUnitsNone, -1, 0.0f, 100.0f, static_cast<float>(p.verticalVariation));
    SetUpNumber(dialog, kMinHorizontalItem, kUnitsMillimetres, -1, 0.0f, 10 * kMillimetre,
                static_cast<float>(p.minHorizontalDistance));
    SetUpNumber(dialog, kMinVerticalItem, kUnitsMillimetres, -1, 0.0f, 10 * kMillimetre,
                static_cast<float>(p.minVerticalDistance));

    shell::SetUpTextPopup(dialog, kFillLayerPopup, kFillLayerMenu, FillLayerTitles(), p.fillLayerEntry);
    SetUpNumber(dialog, kBorderItem, kUnitsMillimetres, -1, 0.0f, 10 * kMillimetre,
                static_cast<float>(p.borderDistance));

    if (sADMItem) {
        if (ItemRef box = shell::DialogItem(dialog, kSeparateBox)) sADMItem->SetBooleanValue(box, p.separateOverlaps);
        if (ItemRef box = shell::DialogItem(dialog, kFillGapsBox)) sADMItem->SetBooleanValue(box, p.fillGaps);
        if (ItemRef box = shell::DialogItem(dialog, kObstacleBox)) sADMItem->SetBooleanValue(box, p.avoidObstacles);
    }
    shell::HookItem(dialog, kObstacleBox, OnObstacleBoxChanged);
    SetUpNumber(dialog, kObstacleDistanceItem, kUnitsMillimetres, -1, 0.0f, 10 * kMillimetre,
                static_cast<float>(p.obstacleDistance));
    Enable(dialog, kObstacleDistanceItem, p.avoidObstacles != 0);

    shell::HookItem(dialog, kDialogOK, ReadPatternDialog);
    return kNoErr;
}

void ReadPatternDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<PatternParameters>(dialog);
    if (!block) return;
    PatternParameters& p = *block;
    for (int k = 0; k < kMaxSymbols; ++k) {
        SymbolChoice& s = Symbol(p, k);
        s.percent = ItemValue(dialog, kShareEdits[k], s.percent);
        ItemRef popup = shell::DialogItem(dialog, kSymbolPopups[k]);
        s.entry = static_cast<int16_t>(shell::ReadActiveEntryPosition(popup));
        shell::ReadActiveEntryText(popup, s.name, sizeof s.name);
    }
    p.arrangement = static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kArrangementPopup)));
    p.columnSpacing = ItemValue(dialog, kColumnItem, static_cast<float>(p.columnSpacing));
    p.rowSpacing = ItemValue(dialog, kRowItem, static_cast<float>(p.rowSpacing));
    p.horizontalVariation = ItemValue(dialog, kHorizontalItem, static_cast<float>(p.horizontalVariation));
    p.verticalVariation = ItemValue(dialog, kVerticalItem, static_cast<float>(p.verticalVariation));
    p.minHorizontalDistance = ItemValue(dialog, kMinHorizontalItem, static_cast<float>(p.minHorizontalDistance));
    p.minVerticalDistance = ItemValue(dialog, kMinVerticalItem, static_cast<float>(p.minVerticalDistance));

    ItemRef layers = shell::DialogItem(dialog, kFillLayerPopup);
    p.fillLayerEntry = static_cast<int16_t>(shell::ReadActiveEntryPosition(layers));
    shell::ReadActiveEntryText(layers, p.fillLayerTitle, sizeof p.fillLayerTitle);
    p.borderDistance = ItemValue(dialog, kBorderItem, static_cast<float>(p.borderDistance));
    auto box = [&](int32_t id, int16_t otherwise) {
        ItemRef b = shell::DialogItem(dialog, id);
        return b ? static_cast<int16_t>(sADMItem->GetBooleanValue(b) != 0) : otherwise;
    };
    p.separateOverlaps = box(kSeparateBox, p.separateOverlaps);
    p.fillGaps = box(kFillGapsBox, p.fillGaps);
    p.avoidObstacles = box(kObstacleBox, p.avoidObstacles);
    p.obstacleDistance = ItemValue(dialog, kObstacleDistanceItem, static_cast<float>(p.obstacleDistance));
    p.fillLayerValue = layers ? sADMItem->GetIntValue(layers) : 0;

    // The sizes of the chosen groups, for the check after OK; a group that
    // cannot be read keeps the size stored before.
    for (int k = 0; k < std::min<int>(p.symbolCount, kMaxSymbols); ++k) {
        ArtHandle group = nullptr;
        FloatRect bounds{};
        if (artkit::FindReferenceSymbol(artkit::SymbolNumbering::kUsableGroups, Symbol(p, k).entry, &group) != kNoErr) continue;
        if (!sArt || sArt->GetArtBounds(group, &bounds) != kNoErr) continue;
        p.symbolWidth[k] = static_cast<double>(bounds.right) - bounds.left;
        p.symbolHeight[k] = static_cast<double>(bounds.top) - bounds.bottom;
    }
}

void OnPercentChanged(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || !item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<PatternParameters>(dialog);
    double sum = 0.0;
    for (int k = 0; k < kMaxSymbols; ++k) {
        const float value = ItemValue(dialog, kShareEdits[k], 0.0f);
        if (block) Symbol(*block, k).percent = value;
        sum += value;
    }
    SetRest(dialog, 100.0 - sum);
}

void OnObstacleBoxChanged(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || !item || !sADMItem) return;
    Enable(sADMItem->GetDialog(item), kObstacleDistanceItem, sADMItem->GetIntValue(item) != 0);
}

PatternCheck CheckPatternParameters(PatternParameters& p) {
    PatternCheck check;
    double sum = 0.0;
    for (int k = 0; k < kMaxSymbols; ++k) sum += Symbol(p, k).percent;
    // Shares of three decimals held as 32-bit floats rarely sum to exactly 100.
    check.shareNotice = std::abs(100.0 - sum) > 0.0005;

    p.maxSymbolWidth = p.maxSymbolHeight = 0.0;
    for (int k = 0; k < kMaxSymbols; ++k) {
        if (Symbol(p, k).percent == 0.0f) continue;
        p.maxSymbolWidth = std::max(p.maxSymbolWidth, p.symbolWidth[k]);
        p.maxSymbolHeight = std::max(p.maxSymbolHeight, p.symbolHeight[k]);
    }
    auto tooSmall = [&](double divisor) {
        return p.maxSymbolWidth + p.minHorizontalDistance + p.columnSpacing * p.horizontalVariation / divisor >
                   p.columnSpacing ||
               p.maxSymbolHeight + p.minVerticalDistance + p.rowSpacing * p.verticalVariation / divisor > p.rowSpacing;
    };
    check.spacingNotice = tooSmall(1000);
    check.spacingWarning = !check.Failed() && tooSmall(500);
    return check;
}

ErrorCode RunPatternDialog(FilterMessage* message) {
    const shell::ParameterDialog& dialog = shell::ThisModule().parameters;
    if (ErrorCode err = shell::EnsureParameterBlock(message, dialog)) return err;
    auto* block = shell::ParameterBlockAs<PatternParameters>(message);
    if (!block) return kBadParameter;
    const PatternParameters saved = *block;
    if (ErrorCode err = shell::RunParameterDialog(message, dialog)) return err;
    block = shell::ParameterBlockAs<PatternParameters>(message);
    if (!block) return kBadParameter;

    const PatternCheck check = CheckPatternParameters(*block);
    PluginRef plugin = message->d.plugin;
    if (check.shareNotice) ShowNotice(plugin, kShareNotice, block);
    if (check.spacingNotice) ShowNotice(plugin, kSpacingNotice, block);
    if (check.spacingWarning) ShowNotice(plugin, kSpacingWarning, block);
    if (check.Failed()) {
        *block = saved;
        return kCancelled;
    }
    return kNoErr;
}

}  // namespace solvane
