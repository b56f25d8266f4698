// The parameter dialog of Adaption to one path, its two notices, and the
// module's description.
#include "adaption.hpp"

#include <artkit/layers.hpp>
#include <artkit/selection.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace adaption {
namespace {

// The notice about the layer count; its text is item 16056.
constexpr DialogInitProc InitLayerCountNotice = shell::InitNoticeDialog<kLayerCountNoticeItem>;

// The titles of the layers that hold selected paths, in the order their
// paths come, with the number of selected paths on each.
struct LayerCensus {
    std::vector<std::string> titles;
    std::vector<int32_t> counts;
};

ErrorCode TakeCensus(LayerCensus& census) {
    artkit::ArtSetGuard objects;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPath, &count, nullptr)) return err;
    char title[kLayerNameLength + 1];
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        if (ErrorCode err = artkit::GetLayerTitleOfArt(art, title, static_cast<int32_t>(sizeof title))) return err;
        std::size_t k = 0;
        while (k < census.titles.size() && census.titles[k] != title) ++k;
        if (k == census.titles.size()) {
            census.titles.emplace_back(title);
            census.counts.push_back(1);
        } else {
            ++census.counts[k];
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode InitAdaptionDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr || sADMList == nullptr ||
        sADMEntry == nullptr)
        return kNoErr;
    auto* block = shell::DialogBlock<AdaptionParameters>(dialog);
    AdaptionParameters record{};
    WriteDefaults(&record);
    if (block != nullptr) record = *block;

    if (ItemRef distance = shell::DialogItem(dialog, kDistanceItem)) {
        sADMItem->SetUnits(distance, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(distance, kMinDistance);
        sADMItem->SetMaxFloatValue(distance, kMaxDistance);
    }
    shell::SetUpEditValue(dialog, kDistanceItem, record.distance);
    ItemRef popup = shell::DialogItem(dialog, kLayerItem);
    ListRef list = popup != nullptr ? sADMItem->GetList(popup) : nullptr;
    if (popup != nullptr) sADMItem->SetNotifyProc(popup, shell::OnUserChanged);
    if (list != nullptr) sADMList->SetMenuID(list, kEmptyEntryMenu);

    LayerCensus census;
    if (ErrorCode err = TakeCensus(census)) {
        // Nothing selected: the notice about the layer count follows OK.
        if (err != kSelectionInvalid) return err;
        if (block != nullptr) block->status = 2;
        shell::HookItem(dialog, kDialogOK, OnAdaptionDialogOK);
        return kNoErr;
    }
    int32_t inserted = 0;
    for (std::size_t k = 0; k < census.titles.size(); ++k) {
        if (census.counts[k] != 1 || list == nullptr) continue;
        if (EntryRef entry = sADMList->InsertEntry(list, inserted)) {
            sADMEntry->SetText(entry, census.titles[k].c_str());
            sADMEntry->SetID(entry, inserted);
            ++inserted;
        }
    }
    int16_t status = 0;
    if (inserted > 0) {
        if (EntryRef chosen = sADMList->IndexEntry(list, record.layerEntry)) sADMEntry->Select(chosen, 1);
    } else {
        status = 1;
    }
    if (census.titles.size() < 2) status = 2;
    if (block != nullptr) block->status = status;
    shell::HookItem(dialog, kDialogOK, OnAdaptionDialogOK);
    return kNoErr;
}

void OnAdaptionDialogOK(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<AdaptionParameters>(dialog);
    if (block == nullptr) return;
    if (ItemRef distance = shell::DialogItem(dialog, kDistanceItem)) block->distance = sADMItem->GetFloatValue(distance);
    ItemRef layers = shell::DialogItem(dialog, kLayerItem);
    block->layerEntry = shell::ReadActiveEntry(layers);
    shell::ReadActiveEntryText(layers, block->layerName, sizeof block->layerName);
}

ErrorCode RunParameterDialog(FilterMessage* message) {
    const shell::ParameterDialog& dialog = shell::ThisModule().parameters;
    if (sADMDialog == nullptr) return kSuiteNotFound;
    if (ErrorCode err = shell::EnsureParameterBlock(message, dialog)) return err;
    auto* block = shell::ParameterBlockAs<AdaptionParameters>(message);
    if (block == nullptr) return kOutOfMemory;
    const AdaptionParameters saved = *block;
    bool cancelled = sADMDialog->Modal(message->d.plugin, dialog.dialogName, shell::kParameterDialogId, kDialogModal,
                                       InitAdaptionDialog, block, 0) != kDialogOK;
    // Fetch the block again: a dialog procedure may have moved it.
    block = shell::ParameterBlockAs<AdaptionParameters>(message);
    if (block == nullptr) return kOutOfMemory;
    if (!cancelled && block->status == 2) {
        sADMDialog->Modal(message->d.plugin, "", kLayerCountNotice, kDialogModal, InitLayerCountNotice, block, 0);
        cancelled = true;
    } else if (!cancelled && block->status == 1) {
        sADMDialog->Modal(message->d.plugin, "", kNoSingleLayerNotice, kDialogModal, shell::InitNoticeDialog, block, 0);
        cancelled = true;
    }
    if (!cancelled) return kNoErr;
    std::memcpy(block, &saved, sizeof saved);
    return kCancelled;
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    const auto* block = shell::ParameterBlockAs<AdaptionParameters>(message);
    if (block == nullptr) return kBadParameter;
    return AdaptSelection(*block);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Adaption",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Adaption Filter",
    .parameters = {.blockSize = sizeof(AdaptionParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Adaption Plug-in Dialog",
                   .init = InitAdaptionDialog},
    .hooks = {.runParameterDialog = RunParameterDialog, .runFilter = RunFilter},
};

}  // namespace
}  // namespace adaption

SHELL_MODULE(adaption::kModule);
